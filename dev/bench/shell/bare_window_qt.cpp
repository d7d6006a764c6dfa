// The baseline of the Chromium backend: a minimal Qt WebEngine window loading
// a page, 1600 by 960 unless given a width and a height, with the engine
// settings fenwa-chromium uses (media plays without a gesture). Prints the
// DOMContentLoaded time (epoch ms) the page logs as "loaded N".
#include <unistd.h>

#include <QApplication>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <cstdio>
#include <cstdlib>

class Page : public QWebEnginePage {
 protected:
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int, const QString&) override {
    if (!message.startsWith("loaded ")) return;
    std::printf("%s\n", message.toUtf8().constData());
    std::fflush(stdout);
  }
};

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) return 2;
  // The flags fenwa-chromium sets on a machine without a GPU (the bench's Xvfb):
  // no media session service, software drawing and compositing.
  setenv("QTWEBENGINE_CHROMIUM_FLAGS",
         "--disable-features=MediaSessionService,HardwareMediaKeyHandling --disable-gpu --disable-gpu-compositing", 1);
  setenv("QT_QUICK_BACKEND", "software", 1);
  if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
  QApplication app(argc, argv);
  QWebEngineView view;
  view.setPage(new Page);
  view.settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
  view.resize(argc == 4 ? std::atoi(argv[2]) : 1600, argc == 4 ? std::atoi(argv[3]) : 960);
  view.setUrl(QUrl(argv[1]));
  view.show();
  return QApplication::exec();
}
