#pragma once

// What a test adds to a bound the README promises before it asserts it, so that the bound holds
// on a busy two-core CI machine: threads and processes there wait seconds for a processor (a
// mark's comeback, about 5 s by the program's bounds, was seen after 9.85 s). It fits where the
// fault a bound catches lies further out (a hang, a keepalive's 25 s, the 15 s bound on an
// answer past a 4 s reconnection); a bound that tells one try from two compares with the second
// instead, and a time that is no promise is measured in bench/, not asserted.
// Header-only: any test includes "support/BusyMachine.h".
namespace BusyMachine {

constexpr int MarginMs = 6000;

} // namespace BusyMachine
