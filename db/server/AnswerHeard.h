#pragma once

// The answer bounds (AnswerDeadline) are on the server's silence, not on the length of its
// answer: whoever reads an answer (ArrivingAnswer) tells them each time part of it arrives, and
// they count their bound again from then. So a long answer over a slow line is read to its end,
// while a server that goes silent, before its first word or in the middle, is given up on at
// its bound as before. A wait is still never without an end: an answer still arriving
// WholeBoundMs after the wait began is given up on (AnswerDeadline::GivenUp::Overrun: the
// server still at it past the wait's whole bound).
namespace AnswerHeard {

// The longest an answer that keeps arriving is waited for (a wait whose own bound is longer:
// that bound).
constexpr int WholeBoundMs = 10 * 60 * 1000;

// Part of an answer arrived on the session of `socket` (called on whichever thread reads it):
// the deadlines set on that session, by any thread, count their bound again from now. A deadline
// paused, or one whose long wait is asking the server, is left as it is.
void on(int socket);

} // namespace AnswerHeard
