// fenwa-token-service: hands out developer tokens signed with the maker's
// MusicKit key and serves the sign-in page. Settings: FENWA_TS_* from the
// environment, over the config file given by --config FILE or FENWA_TS_CONFIG.
// Access logs go to stdout as JSON lines, messages to stderr. SIGTERM or
// SIGINT stops it after the requests in progress.
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "host/token/token_service.h"

namespace {

std::optional<std::string> environment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

int usage() {
  std::cerr << "usage: fenwa-token-service [--config FILE]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::filesystem::path> config_file;
  if (argc == 3 && std::string(argv[1]) == "--config") {
    config_file = argv[2];
  } else if (argc != 1) {
    return usage();
  }

  // Only the signal thread below takes SIGTERM and SIGINT; every thread the
  // server starts inherits this mask.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  try {
    const fenwa::TokenServiceSettings settings = fenwa::TokenServiceSettings::load(environment, config_file);
    fenwa::TokenService service(settings, fenwa::Es256Key::from_file(settings.key_file), std::cout);
    const int port = service.bind();
    std::cerr << "fenwa-token-service listening on " << settings.listen_host << ":" << port << std::endl;

    std::atomic<bool> finished = false;
    std::thread signals([&service, &stop_signals, &finished] {
      int signal = 0;
      sigwait(&stop_signals, &signal);
      if (finished) return;
      std::cerr << "fenwa-token-service stopping (" << (signal == SIGTERM ? "SIGTERM" : "SIGINT") << ")" << std::endl;
      // A signal that comes before serving has begun would be lost: ask until run() has returned.
      while (!finished) {
        service.stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
    const bool served = service.run();
    finished = true;
    if (!served) {
      // Serving failed on its own: wake the signal thread so it can end.
      pthread_kill(signals.native_handle(), SIGTERM);
    }
    signals.join();
    return served ? 0 : 1;
  } catch (const std::exception& error) {
    std::cerr << "fenwa-token-service: " << error.what() << std::endl;
    return 1;
  }
}
