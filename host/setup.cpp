#include "host/setup.h"

#include <memory>

#include "host/commands/host_notices.h"
#include "host/db/library_store.h"
#include "host/desktop/taskbar.h"
#include "host/desktop/updater_commands.h"
#include "host/main_window_events.h"
#include "host/platform/atomic_file.h"
#include "host/shell/deep_link.h"
#include "host/platform/paths.h"
#include "host/platform/process_job.h"
#include "host/presence/presence_commands.h"
#include "host/scrobble/scrobble_commands.h"

namespace fenwa {

namespace {

// Temporary files of writes a crash interrupted, in every folder the host writes.
void clear_interrupted_writes() {
  try {
    for (const auto& folder : {paths::roaming_config_dir(), paths::local_data_dir(), paths::local_data_dir() / "lyrics"}) {
      remove_stale_temporary_files(folder);
    }
  } catch (const std::exception&) {
    // A folder that cannot be resolved holds nothing to remove.
  }
}

}  // namespace

std::string run_setup(Application& app, const WindowConfig& main_window) {
  AppState& state = app.state();
  Shell& shell = *state.shell;
  clear_interrupted_writes();
  try {
    bool reset = false;
    state.store = open_library_store(&reset);
    if (reset) state.notices.push_back(kLocalCacheResetNotice);
  } catch (const std::exception& error) {
    return error.what();
  }
  bind_helpers_to_host();
  if (shell.has_window(main_window.label)) {
    const WindowSize minimum = main_window.minimum_size.value_or(WindowSize{800, 600});
    restore_geometry(shell, main_window.label, minimum);
    shell.show(main_window.label);
    Runtime& runtime = *state.runtime;
    auto events = std::make_shared<MainWindowEvents>(
        shell, main_window.label, minimum,
        [&shell, &runtime](std::chrono::milliseconds delay, std::function<void()> task) {
          runtime.spawn_after(delay, [&shell, task = std::move(task)] { shell.post_to_main(task); });
        },
        hide_main_window_to_tray);
    shell.on_window_event(main_window.label, [events](WindowEvent event) { events->on_event(event); });
  }
  // The application handle: the media buttons get the seam itself, which
  // outlives them, and emit through it (nothing is installed without a main window).
  taskbar::install_media_buttons(shell);
  install_scrobbler(state);
  install_desktop_presence(state);
  updater::schedule_startup_update_check(state);
  if (const auto& links = app.components().startup_deep_links) shell.emit(kDeepLinkEvent, *links);
  return {};
}

}  // namespace fenwa
