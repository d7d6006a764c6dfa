// The tray icon on Windows: its popup menu, and the hidden window's procedure
// with the icon in the taskbar's tray (TrayWindow.*: needs a display, run
// under Xvfb by the suite, where Wine's explorer keeps the tray), and the
// song notices shown as the icon's balloon.
#include "host/desktop/tray_win.h"

#include <shellapi.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace fenwa::presence {
namespace {

// Follows the tray icon from the menu model to the native popup and from window messages back to
// the hooks. The TrayWindow tests start a real tray, find its hidden window by class and send it
// the messages the shell would send; SendMessageW returns only once they are handled, so results
// can be checked on the next line. Balloons depend on the tray's lifetime: they show between
// start() and the tray's destruction, and are refused outside it.
TrayMenu sample_menu() {
  return {"Song — Artist",
          {{1, "暂停", true}, {2, "上一首", false}, {0, "", true}, {4, "Hide Window", true}, {5, "退出", true}}};
}

TEST(TrayMenuWin, ThePopupHoldsTheItemsInOrderGreyedWhereDisabled) {
  HMENU menu = build_tray_menu(sample_menu());
  ASSERT_TRUE(menu);
  // The separator counts as an item, so positions in the popup match those in the model.
  ASSERT_EQ(GetMenuItemCount(menu), 5);
  const struct {
    UINT id;
    const wchar_t* label;
    bool greyed;
    bool separator;
  } expected[] = {{1, L"暂停", false, false}, {2, L"上一首", true, false}, {0, L"", false, true},
                  {4, L"Hide Window", false, false}, {5, L"退出", false, false}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    // Looked up by position, because a separator has no useful id to find it by.
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    EXPECT_EQ((state & MF_SEPARATOR) != 0, expected[i].separator);
    if (expected[i].separator) continue;
    EXPECT_EQ(GetMenuItemID(menu, i), expected[i].id);
    EXPECT_EQ((state & MF_GRAYED) != 0, expected[i].greyed);
    wchar_t label[64] = {};
    GetMenuStringW(menu, static_cast<UINT>(i), label, 64, MF_BYPOSITION);
    EXPECT_STREQ(label, expected[i].label);
  }
  // The menu was never attached to a window, so nothing else would free it.
  DestroyMenu(menu);

  const TrayMenu items = sample_menu();
  // 0 stands for no choice. Item 2 is disabled and 3 and 99 do not exist; the separator, id 0,
  // gives 0 although the model marks it enabled.
  for (const auto& [command, chosen] : std::vector<std::pair<int, int>>{{1, 1}, {2, 0}, {0, 0}, {3, 0}, {5, 5}, {99, 0}}) {
    EXPECT_EQ(enabled_item(items, command), chosen) << command;
  }
}

TEST(TrayWindow, TheIconIsAddedAndItsClicksAndMenuCommandsReachTheHooks) {
  std::vector<int> activated;
  int icon_clicks = 0;
  std::vector<bool> shown;
  TrayBackend::Hooks hooks;
  // The hooks refer to the locals above, which are declared before the tray and so outlive it.
  hooks.activate = [&](int id) { activated.push_back(id); };
  hooks.activate_icon = [&] { ++icon_clicks; };
  hooks.shown = [&](bool now) { shown.push_back(now); };
  auto tray = make_platform_tray();
  tray->start(sample_menu(), hooks);
  EXPECT_EQ(shown, (std::vector<bool>{true})) << "the tray took the icon";

  HWND window = FindWindowW(kTrayWindowClass, nullptr);
  ASSERT_TRUE(window);
  // The low word of lParam carries the event and the high word the icon's id, here 1.
  SendMessageW(window, kTrayCallbackMessage, 0, MAKELPARAM(NIN_SELECT, 1));
  EXPECT_EQ(icon_clicks, 1);
  for (const int command : {1, 2, 4, 77, 5}) SendMessageW(window, WM_COMMAND, MAKEWPARAM(command, 0), 0);
  EXPECT_EQ(activated, (std::vector<int>{1, 4, 5})) << "disabled and unknown items do nothing";

  // Replaces the whole menu, so a command left over from the old one is checked against the new
  // items and dropped.
  tray->set_menu({"Other — Song", {{1, "Play", true}}});
  SendMessageW(window, WM_COMMAND, MAKEWPARAM(4, 0), 0);
  EXPECT_EQ(activated.size(), 3u) << "the new menu has no item 4";

  // Explorer restarted: the icon goes in again, shown all along.
  SendMessageW(window, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  // The hook reports changes, not each adding of the icon, so the list still has its single entry.
  EXPECT_EQ(shown, (std::vector<bool>{true}));

  tray.reset();
  EXPECT_FALSE(FindWindowW(kTrayWindowClass, nullptr)) << "the window goes with the tray";
}

TEST(TrayWindow, SongNoticesAreTheIconsBalloonWhileTheIconIsInTheTray) {
  const SongNotice notice{"Morning Tide", "Mira Solen", {}};
  // The function is given no tray: it finds the running one itself, and its result tells whether
  // there was one to show the notice.
  EXPECT_FALSE(show_tray_balloon(notice, nullptr)) << "no tray yet";
  auto notifications = make_platform_notifications();
  notifications->show(notice);  // nowhere to show it: nothing happens
  auto tray = make_platform_tray();
  // No hooks are set here, so starting the tray must cope with empty ones.
  tray->start(sample_menu(), {});
  EXPECT_TRUE(show_tray_balloon(notice, nullptr));
  EXPECT_TRUE(show_tray_balloon({"Homeward", "", {}}, LoadIconW(nullptr, IDI_APPLICATION))) << "in place of the first";
  notifications->show({"Northbound", "Jun Arata", {}});
  tray.reset();
  EXPECT_FALSE(show_tray_balloon(notice, nullptr)) << "the tray is gone";
  // show() returns nothing, so this only checks that a notice after the tray's end passes quietly.
  notifications->show(notice);
}

}  // namespace
}  // namespace fenwa::presence
