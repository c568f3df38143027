/*
 * Unrolls a compact table of key groups, while compiling, into one KeyChartEntry for each
 * character and hands out a read-only view of the result. The table is counted first, because the
 * array needs its size as a constant, then walked again to fill it. The order of the groups, and
 * of the characters within them, is therefore the order callers see.
 */
#include "exercise/DefaultKeyChart.h"

#include <array>

namespace {

// Consecutive keys that share row, hand and finger stand in one group.
struct Group
{
    const char16_t* keys;
    int fila;
    int ma;
    int dit;
};

constexpr Group groups[] = {
    {u"ºª1", 1, 1, 1},  {u"2", 1, 1, 2},      {u"3", 1, 1, 3},      {u"45", 1, 1, 4},
    {u"!", 1, 1, 1},    {u"·", 1, 1, 3},      {u"$%", 1, 1, 4},     {u"q", 2, 1, 1},
    {u"w", 2, 1, 2},    {u"eéèëê", 2, 1, 3},  {u"rt", 2, 1, 4},     {u"aáàäâ", 3, 1, 1},
    {u"s", 3, 1, 2},    {u"d", 3, 1, 3},      {u"fg", 3, 1, 4},     {u"z", 4, 1, 1},
    {u"x", 4, 1, 2},    {u"c", 4, 1, 3},      {u"vb", 4, 1, 4},     {u"<>", 4, 1, 1},
    {u"67", 1, 2, 4},   {u"8", 1, 2, 3},      {u"9", 1, 2, 2},      {u"0'¡", 1, 2, 1},
    {u"&/", 1, 2, 4},   {u"(", 1, 2, 3},      {u")", 1, 2, 2},      {u"=?¿", 1, 2, 1},
    {u"yuúùüû", 2, 2, 4}, {u"iíìïî", 2, 2, 3}, {u"oóòöô", 2, 2, 2}, {u"p`+^*", 2, 2, 1},
    {u"hj", 3, 2, 4},   {u"k", 3, 2, 3},      {u"l", 3, 2, 2},      {u"ñ´ç¨", 3, 2, 1},
    {u"nm", 4, 2, 4},   {u",", 4, 2, 3},      {u".", 4, 2, 2},      {u"-", 4, 2, 1},
    {u";", 4, 2, 3},    {u":", 4, 2, 2},      {u"_", 4, 2, 1},
};

constexpr std::size_t countKeys()
{
    std::size_t n = 0;
    for (const Group& g : groups)
        for (const char16_t* k = g.keys; *k; ++k)
            ++n;
    return n;
}

constexpr auto chart = [] {
    std::array<KeyChartEntry, countKeys()> entries{};
    std::size_t i = 0;
    // The group {u"45", 1, 1, 4} becomes two entries, 4 and 5, both with row 1, hand 1 and finger
    // 4.
    for (const Group& g : groups)
        for (const char16_t* k = g.keys; *k; ++k)
            entries[i++] = {QChar(*k), g.fila, g.ma, g.dit};
    return entries;
}();

static_assert(chart.size() == 87, "the default chart has 87 keys");

} // namespace

// The span points at static storage, so it stays valid for the whole program.
std::span<const KeyChartEntry> defaultKeyChart()
{
    return chart;
}
