/*
 * Feeds input to the X server through XTest and reads its window tree. Each call opens a
 * connection of its own, which the unique_ptr closes on every return path, so no connection is
 * shared between calls.
 */
#include "host/tests/shell_contract/pointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <memory>

namespace fenwa::testing {
namespace {

using Connection = std::unique_ptr<Display, decltype(&XCloseDisplay)>;

Connection connect() { return {XOpenDisplay(nullptr), &XCloseDisplay}; }

}  // namespace

bool click_screen_at(int x, int y) {
  const Connection display = connect();
  if (!display) return false;
  // Screen -1 is the one the pointer is on. The motion goes first, so that the press lands at the
  // new place.
  XTestFakeMotionEvent(display.get(), -1, x, y, CurrentTime);
  XTestFakeButtonEvent(display.get(), 1, True, CurrentTime);
  XTestFakeButtonEvent(display.get(), 1, False, CurrentTime);
  XFlush(display.get());
  return true;
}

void press_escape() {
  const Connection display = connect();
  if (!display) return;
  const KeyCode escape = XKeysymToKeycode(display.get(), XK_Escape);
  XTestFakeKeyEvent(display.get(), escape, True, CurrentTime);
  XTestFakeKeyEvent(display.get(), escape, False, CurrentTime);
  XFlush(display.get());
}

int shown_windows() {
  const Connection display = connect();
  if (!display) return 0;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display.get(), DefaultRootWindow(display.get()), &root, &parent, &children, &count)) return 0;
  int shown = 0;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    // Override-redirect windows, such as menus and tooltips, are not counted, nor are unmapped or
    // input-only ones.
    if (XGetWindowAttributes(display.get(), children[i], &attributes) && attributes.map_state == IsViewable &&
        attributes.c_class == InputOutput && !attributes.override_redirect) {
      ++shown;
    }
  }
  if (children) XFree(children);
  return shown;
}

}  // namespace fenwa::testing
