#pragma once
// The app scheme's transport on Qt WebEngine: the custom scheme, registered
// as secure, answering as host/shell/app_scheme.h says. This Qt cannot set
// response headers on a scheme's reply, so the entry page carries the content
// security policy as a meta http-equiv element.
#include <QWebEngineUrlSchemeHandler>

#include "host/shell/app_scheme.h"

namespace fenwa {

// Declares the scheme; must run before the QApplication exists.
void declare_app_scheme();

class AppSchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  // `content` must outlive the handler.
  explicit AppSchemeHandler(const AppSchemeContent& content) : content_(content) {}
  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  const AppSchemeContent& content_;
};

}  // namespace fenwa
