#pragma once

#include <QList>
#include <QVariant>
#include <QtGlobal>

#include <array>

// A table of whole numbers with data rows 1..n and columns 1 and 2, as the targeted practice
// keeps (exercise key, count or score) pairs. Row 0 and column 0 exist and hold 0, so loops
// written from 1 read as they are meant.
class NumberTable
{
public:
    NumberTable() = default;
    // Rows 0..lastRow, every cell 0 (the previous contents are discarded).
    explicit NumberTable(int lastRow) { resize(lastRow); }

    void resize(int lastRow) { rows_ = QList<std::array<qint32, 3>>(lastRow + 1, {0, 0, 0}); }
    // Upper bound of the rows: n for data rows 1..n; -1 for a table never sized.
    int lastRow() const { return static_cast<int>(rows_.size()) - 1; }

    qint32& operator()(int row, int column) { return rows_[row][column]; }
    qint32 operator()(int row, int column) const { return rows_.at(row).at(column); }

    bool operator==(const NumberTable& other) const = default;

private:
    QList<std::array<qint32, 3>> rows_;
};

// Items of a collection are equal when both are numbers of the same value or both are texts
// with the same characters (case counts); a number never equals a text.
template <typename T>
bool sameItem(const T& a, const T& b)
{
    return a == b;
}
bool sameItem(const QVariant& a, const QVariant& b);

template <typename T>
qsizetype indexOfItem(const QList<T>& list, const T& item)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (sameItem(list.at(i), item))
            return i;
    return -1;
}

// Removes from a, for every item of b, the first item equal to it (at most one per item of b).
template <typename T>
QList<T>& Diferencia(QList<T>& a, const QList<T>& b)
{
    for (const T& item : b) {
        const qsizetype at = indexOfItem(a, item);
        if (at >= 0)
            a.removeAt(at);
    }
    return a;
}

// Appends to a every item of b it lacks; a value repeated in b is appended once.
template <typename T>
QList<T>& Unio(QList<T>& a, const QList<T>& b)
{
    for (const T& item : b)
        if (indexOfItem(a, item) < 0)
            a.append(item);
    return a;
}

// Sorts rows 1..n of source on column (1 or 2), largest first, into result (rows 0..n).
// Rows with equal values keep their order. Returns n; for n <= 0 result is left untouched.
int Ordenar(const NumberTable& source, int column, NumberTable& result);

// destination = rows first..last of source, as rows 1 onwards.
void Copiar_Rang(const NumberTable& source, NumberTable& destination, int first, int last);

// Copies both columns of one row.
void Copiar_Fila(const NumberTable& source, int sourceRow, NumberTable& destination,
                 int destinationRow);
