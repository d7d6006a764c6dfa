/*
 * Serves the embedded UI files to the engine under the app scheme. A request passes a host and
 * method check, is looked up by path and is answered from memory. Only the entry page is rewritten
 * on the way, first with the script nonce and then with the policy element.
 */
#include "host/shell/qt/app_scheme.h"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <algorithm>

#include "host/shell/content_policy.h"

namespace fenwa {
namespace {

// Each character of the input is looked at once, so an ampersand written by an escape is not
// escaped again.
std::string html_attribute(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

// The job owns the buffer, since the engine reads it after this function has returned; QByteArray
// takes its own copy of the body.
void reply(QWebEngineUrlRequestJob* job, const std::string& mime, std::string body) {
  auto* buffer = new QBuffer(job);
  buffer->setData(QByteArray(body.data(), static_cast<qsizetype>(body.size())));
  buffer->open(QIODevice::ReadOnly);
  job->reply(QByteArray::fromStdString(mime), buffer);
}

}  // namespace

void declare_app_scheme() {
  QWebEngineUrlScheme scheme(kAppScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);
}

AppSchemeHandler::AppSchemeHandler(std::span<const EmbeddedFile> files, std::string content_security_policy,
                                   std::string nonce)
    : files_(files), policy_(std::move(content_security_policy)), nonce_(std::move(nonce)) {}

void AppSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  if (url.host() != "localhost" || job->requestMethod() != "GET") {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  const std::string path = url.path().toStdString();
  auto file = find_embedded(files_, path);
  if (!file) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  // Both paths lead to the entry page, so both have to carry the nonce and the policy.
  if (path == "/" || path == kEntryPage) {
    reply(job, file->mime, with_policy_meta(with_script_nonce(file->body, nonce_), policy_));
    return;
  }
  reply(job, file->mime, std::move(file->body));
}

std::string with_policy_meta(const std::string& html, const std::string& policy) {
  // A policy element covers only what follows it: before the first script or
  // style sheet, after the head's character set element.
  const std::string meta = "<meta http-equiv=\"Content-Security-Policy\" content=\"" + html_attribute(policy) + "\">";
  // npos is the largest value, so min picks whichever tag exists. With neither, the element goes
  // before the closing head tag, and without that at the very start.
  std::size_t at = std::min(html.find("<script"), html.find("<link"));
  if (at == std::string::npos) at = html.find("</head>");
  if (at == std::string::npos) at = 0;
  std::string out = html;
  out.insert(at, meta);
  return out;
}

}  // namespace fenwa
