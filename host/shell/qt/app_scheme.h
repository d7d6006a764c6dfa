#pragma once
// The app's own origin on Qt WebEngine: the custom scheme "app", registered
// as secure, serving the embedded UI files. This Qt cannot set response
// headers on a scheme's reply, so the entry page carries the content security
// policy as a meta http-equiv element, before any script or style sheet.
#include <QWebEngineUrlSchemeHandler>

#include <span>
#include <string>

#include "host/shell/embedded_files.h"

namespace fenwa {

inline constexpr const char* kAppScheme = "app";
inline constexpr const char* kAppOrigin = "app://localhost";

// Declares the scheme; must run before the QApplication exists.
void declare_app_scheme();

class AppSchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  AppSchemeHandler(std::span<const EmbeddedFile> files, std::string content_security_policy, std::string nonce);
  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  std::span<const EmbeddedFile> files_;
  std::string policy_;
  std::string nonce_;
};

// `html` with the policy as a meta element before its first script or style sheet.
std::string with_policy_meta(const std::string& html, const std::string& policy);

}  // namespace fenwa
