/*
 * Sorts number tables, copies their rows and compares variant items. Ordenar sorts row numbers
 * instead of rows, then brings the pairs over through Copiar_Fila, which Copiar_Rang uses too.
 */
#include "core/Collections.h"

#include <algorithm>
#include <numeric>

namespace {

bool isText(const QVariant& v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QChar;
}

} // namespace

bool sameItem(const QVariant& a, const QVariant& b)
{
    // QVariant's own == converts a numeric text, so 5 would equal "5" without this check.
    if (isText(a) != isText(b))
        return false;
    return isText(a) ? a.toString() == b.toString() : a == b;
}

int Ordenar(const NumberTable& source, int column, NumberTable& result)
{
    const int n = source.lastRow();
    if (n <= 0)
        return n < 0 ? 0 : n;
    QList<int> order(n);
    std::iota(order.begin(), order.end(), 1);
    // Stable, so equal values keep their input order.
    std::stable_sort(order.begin(), order.end(), [&](int left, int right) {
        return source(left, column) > source(right, column);
    });
    // Filled apart from result, so source and result may be the same table.
    NumberTable sorted(n);
    for (int k = 1; k <= n; ++k)
        Copiar_Fila(source, order.at(k - 1), sorted, k);
    result = sorted;
    return n;
}

void Copiar_Rang(const NumberTable& source, NumberTable& destination, int first, int last)
{
    // Resizing clears destination, so it must not be source itself. Rows 3..5 arrive as 1..3.
    destination.resize(last - first + 1);
    for (int row = first; row <= last; ++row)
        Copiar_Fila(source, row, destination, row - first + 1);
}

void Copiar_Fila(const NumberTable& source, int sourceRow, NumberTable& destination,
                 int destinationRow)
{
    destination(destinationRow, 1) = source(sourceRow, 1);
    destination(destinationRow, 2) = source(sourceRow, 2);
}
