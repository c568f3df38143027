#pragma once

// The keyboard goes back where it was when a screen closes: the window it was opened from is
// made active again, with the focus on the control that had it. Qt leaves that to the window
// manager, which gives the focus to the window the closing one belongs to; a screen that closes
// itself right after a box (the box going, then the screen) may leave it with no window at all,
// the main window drawn inactive and its access keys dead until Alt+Tab. Covers every dialog of
// the application once installed (app/main.cpp does it); a window made active meanwhile by anything else
// keeps the keyboard.
namespace FocusReturn {

void install();

} // namespace FocusReturn
