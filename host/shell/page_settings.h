#pragma once
// window.__FENWA__.settings: the run-time settings the host hands the page.
#include <nlohmann/json.hpp>

#include "host/config/settings.h"

namespace fenwa {

// The set service addresses, and `widevine`: whether the web view has a
// Widevine module to play full-length songs with.
nlohmann::json page_settings(const Settings& settings, bool widevine);

}  // namespace fenwa
