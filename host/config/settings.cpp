/*
 * Builds the settings by laying environment variables over the defaults declared in the struct. A
 * variable that is unset, empty or not understood leaves its default in place, so nothing here
 * reports an error.
 */
#include "host/config/settings.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace fenwa {
namespace {

// A variable set to the empty string counts as unset, so it cannot blank out a default address.
std::optional<std::string> env(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

// Base addresses are joined with paths that begin with "/".
std::string without_trailing_slash(std::string base) {
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

}  // namespace

Settings Settings::from_environment() {
  Settings settings;
  if (auto v = env("FENWA_LYRICS_BASE")) settings.lyrics_base = without_trailing_slash(*v);
  if (auto v = env("FENWA_LYRICS_API_BASE")) settings.lyrics_api_base = without_trailing_slash(*v);
  if (auto v = env("FENWA_UPDATE_FEED_BASE")) settings.update_feed_base = without_trailing_slash(*v);
  if (auto v = env("FENWA_UPDATE_RELEASE_PAGE")) settings.update_release_page = *v;
  if (auto v = env("FENWA_UPDATE_CHECK_DELAY_MS")) {
    unsigned ms = 0;
    auto [end, error] = std::from_chars(v->data(), v->data() + v->size(), ms);
    // The whole value must be a number that fits: "250" is taken, while "5s", "-1" and an
    // overflowing number keep the default delay.
    if (error == std::errc() && end == v->data() + v->size()) settings.update_check_delay_ms = ms;
  }
  if (auto v = env("FENWA_LISTENBRAINZ_BASE")) settings.listenbrainz_base = without_trailing_slash(*v);
  if (auto v = env("FENWA_LASTFM_API_BASE")) settings.lastfm_api_base = without_trailing_slash(*v);
  if (auto v = env("FENWA_LASTFM_AUTH_PAGE")) settings.lastfm_auth_page = *v;
  // These three have no default, so nullopt itself means "not set"; the text is passed on
  // unchanged.
  settings.token_service_base = env("FENWA_TOKEN_SERVICE_BASE");
  settings.api_base = env("FENWA_API_BASE");
  settings.musickit_script_url = env("FENWA_MUSICKIT_SCRIPT_URL");
  if (auto v = env("FENWA_GPU_COMPOSITING")) {
    // "auto" and unknown words match neither test and leave Auto.
    if (*v == "on") settings.gpu_compositing = GpuCompositing::On;
    if (*v == "off") settings.gpu_compositing = GpuCompositing::Off;
  }
  return settings;
}

}  // namespace fenwa
