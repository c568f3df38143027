#pragma once

// The desktop's request to close a window, asked while the program waits on the server. On X11
// it is a WM_DELETE_WINDOW message (the window manager's close button), which Qt's xcb plugin
// counts as the user's input and holds back while a wait lets only other events through
// (db/server/AnswerWait); after the wait nothing looks at what it held until the X server sends
// something more, and a box the caller shows meanwhile makes Qt drop the request (its window is
// blocked by the box). Installed by the shell once the application is made (the windowing
// platform is the shell's business: db/server knows only AnswerWait::setHeldCloseWatch), this
// takes each request such a wait held as it comes out afterwards and carries it out as a close
// asked during the wait (AnswerWait::closeAfterWait). Other platforms deliver the request as a close event, which the
// wait holds itself: nothing is installed there.
namespace HeldDesktopCloses {

void install();

} // namespace HeldDesktopCloses
