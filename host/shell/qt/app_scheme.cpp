/*
 * Registers the app's custom scheme with Qt WebEngine and serves its requests from the embedded
 * content. The decision about a request is made by answer_app_request; the handler turns its
 * status into a job failure or a body.
 */
#include "host/shell/qt/app_scheme.h"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace fenwa {

void declare_app_scheme() {
  QWebEngineUrlScheme scheme(kAppScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);
}

void AppSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  const std::string method = job->requestMethod().toStdString();
  const std::string host = url.host().toStdString();
  const std::string path = url.path().toStdString();
  AppSchemeAnswer answer = answer_app_request(content_, {method, host, path});
  if (answer.status == 403) return job->fail(QWebEngineUrlRequestJob::RequestDenied);
  if (answer.status == 404) return job->fail(QWebEngineUrlRequestJob::UrlNotFound);
  // The engine reads the body after this method has returned, so the buffer is a child of the job
  // and goes with it.
  auto* buffer = new QBuffer(job);
  // This QByteArray constructor copies the bytes, which the buffer needs because `answer` ends
  // with this call.
  buffer->setData(QByteArray(answer.body.data(), static_cast<qsizetype>(answer.body.size())));
  buffer->open(QIODevice::ReadOnly);
  job->reply(QByteArray::fromStdString(answer.content_type), buffer);
}

}  // namespace fenwa
