/*
 * Builds the page's settings object: an address that is not set leaves its key out instead of
 * giving null, while widevine is always present.
 */
#include "host/shell/page_settings.h"

namespace fenwa {

nlohmann::json page_settings(const Settings& settings, bool widevine) {
  nlohmann::json page = nlohmann::json::object();
  if (settings.token_service_base) page["tokenServiceBase"] = *settings.token_service_base;
  if (settings.api_base) page["apiBase"] = *settings.api_base;
  if (settings.musickit_script_url) page["musicKitScriptUrl"] = *settings.musickit_script_url;
  page["widevine"] = widevine;
  return page;
}

}  // namespace fenwa
