#pragma once
// The test display as a user sees it, through the X server's test extension
// and its window tree: a click there is a real one to the page under it.
namespace fenwa::testing {

// Clicks the primary button at (`x`, `y`) on the screen; false without a display.
bool click_screen_at(int x, int y);
// Presses and releases Escape, for whatever window has the keyboard.
void press_escape();
// How many top-level windows are shown now (the display has no window manager).
int shown_windows();

}  // namespace fenwa::testing
