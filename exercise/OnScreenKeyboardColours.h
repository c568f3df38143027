#pragma once

#include <QColor>
#include <QVariant>

#include <array>

class Cliente;

// A colour as the settings store it: a whole number 0xBBGGRR (red in the low byte). Null or
// anything unreadable is black, the colour of a finger never set.
QColor colourFromStored(const QVariant& value);

// The five finger colours of the on-screen keyboard from CONFIG (col_men, col_anu, col_med,
// col_ind, col_pul): little, ring, middle, index finger and thumb. All black without a row.
std::array<QColor, 5> fingerColoursFromConfig(Cliente& cliente);
