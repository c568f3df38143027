#pragma once

#include <QList>

// The three data-entry tests whose results are listed and charted by date.
enum class TestResultMember { BaseDatos, Albaranes, PruebasNumericas };

// What sets one test's listing and chart apart from the others': the result table, the screens'
// names and captions, the grid's columns, the average row's label and the printed report.
// Spanish in every language.
struct TestResultKind
{
    const char* table;            // one of the program's result tables
    const char* listingName;      // class name of the listing screen
    const char* gridName;
    const char* listingCaption;
    const char* frameCaption;     // around the grid
    QList<int> widthsTwips;       // columns 0 to 6
    const char* averageLabel;     // first cell of the bold average row
    const char* reportLayout;
    const char* chartName;        // class name of the chart screen
    const char* chartCaption;
    const char* grossTitle;       // top title of the upper chart
    const char* netTitle;         // top title of the lower chart
};

const TestResultKind& testResultKind(TestResultMember member);
