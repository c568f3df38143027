#pragma once

#include <QChar>

#include <span>

// Row, hand and finger of each key of the Spanish keyboard, the default the error model passes
// to the keyboard object for every character. The order is the order of the error model's
// records, and so of every list it gives.
struct KeyChartEntry
{
    QChar lletra;
    int fila;  // 1 number row, 2 upper letter row, 3 home row, 4 bottom row
    int ma;    // 1 left, 2 right
    int dit;   // 1 little, 2 ring, 3 middle, 4 index, 5 thumb
};

std::span<const KeyChartEntry> defaultKeyChart();

// The keys the error model adds after the chart without asking the keyboard object.
inline constexpr char16_t spaceRightHalf[] = u"_DRET";
inline constexpr char16_t spaceLeftHalf[] = u"_ESQ";
