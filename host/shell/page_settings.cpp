/*
 * Builds the JSON object the page reads as its run-time settings, from the host's configuration,
 * the playback lookup and the GPU choice.
 */
#include "host/shell/page_settings.h"

namespace fenwa {

nlohmann::json page_settings(const Settings& settings, const PlaybackOffer& playback, bool gpu_compositing) {
  nlohmann::json page = nlohmann::json::object();
  // An unset address leaves its key out instead of writing null, so the page can test for the
  // key's presence.
  if (settings.token_service_base) page["tokenServiceBase"] = *settings.token_service_base;
  if (settings.api_base) page["apiBase"] = *settings.api_base;
  if (settings.musickit_script_url) page["musicKitScriptUrl"] = *settings.musickit_script_url;
  page["webEngine"] = playback.web_engine;
  page["widevine"] = playback.cdm_given;
  page["gpuCompositing"] = gpu_compositing;
  // Independent of `widevine`: a module that was found but not given to the engine is still
  // described here.
  if (playback.cdm) {
    page["widevineCdm"] = {
        {"version", playback.cdm->version}, {"library", playback.cdm->library.string()}, {"source", playback.cdm->source}};
  }
  return page;
}

}  // namespace fenwa
