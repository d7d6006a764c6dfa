#pragma once
// window.__FENWA__.settings: the run-time settings the host hands the page.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "host/config/settings.h"
#include "host/platform/widevine.h"

namespace fenwa {

// What the page can play with: the window backend's web engine, the Widevine
// module the lookup found (whatever the engine) and whether the web view was
// given it.
struct PlaybackOffer {
  std::string web_engine;  // "chromium" or "webkitgtk"
  std::optional<WidevineCdm> cdm;
  bool cdm_given = false;
};

// The set service addresses; `webEngine`; `widevine`: whether the web view
// has a Widevine module to play full-length songs with; `widevineCdm`: the
// module found (`version`, `library`, `source`), absent when none was;
// `gpuCompositing`: whether the web view composites on the GPU, else it draws
// in software and the page draws its look the cheap way.
nlohmann::json page_settings(const Settings& settings, const PlaybackOffer& playback, bool gpu_compositing);

}  // namespace fenwa
