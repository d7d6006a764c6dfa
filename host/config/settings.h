#pragma once
// Run-time settings: the base addresses of outside services, with the real
// services as defaults, each overridable through the environment so that the
// tests and the offline demo can point the host at local fakes.
#include <optional>
#include <string>

#include "host/desktop/update_channel.h"

namespace fenwa {

struct Settings {
  // Lyrics service: quick search and lyric request host; unified request host.
  std::string lyrics_base = "https://c.y.qq.com";            // FENWA_LYRICS_BASE
  std::string lyrics_api_base = "https://u.y.qq.com";        // FENWA_LYRICS_API_BASE
  // Update feed of this platform's channel, and the release page offered
  // when the system's package manager installs the updates.
  std::string update_feed_base =
      std::string("https://download.quelmint.com/fenwa/") + updater::kChannel;  // FENWA_UPDATE_FEED_BASE
  std::string update_release_page = "https://download.quelmint.com/fenwa/linux/";  // FENWA_UPDATE_RELEASE_PAGE
  unsigned update_check_delay_ms = 5000;                      // FENWA_UPDATE_CHECK_DELAY_MS
  // Scrobbling: the ListenBrainz API, the Last.fm API and Last.fm's page
  // where the user authorises a request token.
  std::string listenbrainz_base = "https://api.listenbrainz.org";   // FENWA_LISTENBRAINZ_BASE
  std::string lastfm_api_base = "https://ws.audioscrobbler.com";    // FENWA_LASTFM_API_BASE
  std::string lastfm_auth_page = "https://www.last.fm/api/auth/";   // FENWA_LASTFM_AUTH_PAGE
  // Handed to the UI as window.__FENWA__.settings when set.
  std::optional<std::string> token_service_base;             // FENWA_TOKEN_SERVICE_BASE
  std::optional<std::string> api_base;                       // FENWA_API_BASE
  std::optional<std::string> musickit_script_url;            // FENWA_MUSICKIT_SCRIPT_URL
  // How the web view composites its layers (FENWA_GPU_COMPOSITING=auto|on|off).
  // Compositing through OpenGL pays off with a GPU; without one (virtual
  // machines, remote desktops, containers) the software rasteriser spends more
  // CPU than drawing the page in software directly. `Auto` composites through
  // OpenGL only where a GPU render device exists.
  enum class GpuCompositing { Auto, On, Off };
  GpuCompositing gpu_compositing = GpuCompositing::Auto;

  static Settings from_environment();
};

}  // namespace fenwa
