// Stands in for the taskbar's thumbnail toolbar (thumb_bar_win.h), which
// belongs to the main window that this build's missing window backend would
// create and install: prepare() reports that nothing can be shown, so the
// buttons model keeps its state and draws nothing.
#include "host/desktop/taskbar_backend.h"

namespace fenwa::taskbar {
namespace {

class NoWindowButtons final : public MediaButtonsBackend {
 public:
  bool prepare() override { return false; }
  bool add_buttons(const ThumbButtons&) override { return false; }
  void update_buttons(const ThumbButtons&) override {}
  // The thumbnail toolbar shows buttons only, never the song.
  void update_now_playing(const NowPlaying&, bool) override {}
};

}  // namespace

std::unique_ptr<MediaButtonsBackend> make_platform_media_buttons() { return std::make_unique<NoWindowButtons>(); }

}  // namespace fenwa::taskbar
