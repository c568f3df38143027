#pragma once

#include "admintests/TestResultMembers.h"

class QWidget;

// The result listing (TestResultListing) and the result chart (TestResultChart) of a data-entry
// test open each other, and the tests' own buttons open them, through this opener: no screen
// includes another to open it. The folder's own opener (admintests/TestResultOpener.cpp) knows
// both screens from the start; tests may install another.
enum class TestResultScreen { Listing, Chart };

struct TestResultRequest
{
    TestResultScreen screen = TestResultScreen::Listing;
    TestResultMember member = TestResultMember::BaseDatos;
    QWidget* parent = nullptr;
    // Opened by its twin: its own button back to the twin then closes it instead.
    bool fromTwin = false;
};

class TestResultOpener
{
public:
    virtual ~TestResultOpener();
    // Opens the screen modally and returns once it is closed.
    virtual void open(const TestResultRequest& request) = 0;

    // The installed opener, or the folder's own one when none is.
    static TestResultOpener& current();
    // Installs `opener` (not owned; nullptr restores the folder's own one).
    static void install(TestResultOpener* opener);
};
