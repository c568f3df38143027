/*
 * Copies the texts of on-screen grids into recordsets for the printed documents. Each fill
 * function first defines the fields, then adds one record at a time with AddNew, field values and
 * Update. Grid row 0 is the heading throughout, so data starts at row 1.
 */
#include "analysis/PrintGrouping.h"

#include "db/Recordset.h"
#include "db/RecordsetHelpers.h"
#include "widgets/GridHelpers.h"

#include <QTableWidget>

QList<QStringList> groupLettersByThree(QTableWidget* grid)
{
    QList<QStringList> records;
    // The index of the last data row. With a heading and four characters it is 4: the first record
    // takes rows 1 to 3, the second takes row 4 and six empty texts, so each record has nine
    // cells.
    const int rows = grid->rowCount() - 1;
    for (int r = 1; r <= rows; r += 3) {
        QStringList cells;
        for (int group = 0; group < 3; ++group) {
            const int row = r + group;
            // Llegir_Cela takes the column before the row. Rows past the end are not read but give
            // empty texts.
            for (int column = 0; column < 3; ++column)
                cells.append(row <= rows ? Llegir_Cela(grid, column, row) : QString());
        }
        records.append(cells);
    }
    return records;
}

void fillLettersRecordset(Recordset& records, QTableWidget* grid)
{
    const QStringList names = {QStringLiteral("LETRA_1"), QStringLiteral("ERROR_1"), QStringLiteral("TAN_1"),
                               QStringLiteral("LETRA_2"), QStringLiteral("ERROR_2"), QStringLiteral("TAN_2"),
                               QStringLiteral("LETRA_3"), QStringLiteral("ERROR_3"), QStringLiteral("TAN_3")};
    // Names, types and sizes are parallel lists of nine entries, in the same order as the cells of
    // a group.
    Crear_Recordset(records, names, QList<int>(names.size(), adBSTR), {4, 7, 7, 4, 7, 7, 4, 7, 7});
    for (const QStringList& cells : groupLettersByThree(grid)) {
        records.AddNew();
        for (int i = 0; i < cells.size(); ++i)
            records.Fields(i) = cells[i];
        records.Update();
    }
    // An empty grid yields no records, and then there is no first one to go to.
    if (records.RecordCount() > 0)
        records.MoveFirst();
}

void fillKeyboardRowsRecordset(Recordset& rows, QTableWidget* grid, const QString& total, const QString& share)
{
    Crear_Recordset(rows, {QStringLiteral("TITULO"), QStringLiteral("ERRORES"), QStringLiteral("TAN")},
                    {adBSTR, adBSTR, adBSTR}, {4, 7, 7});
    // These names are fixed and are paired with grid rows 1 to 4 by position, so the grid must
    // list the keyboard rows in this order.
    const char* const rowNames[] = {"SUPERIOR", "DOMINANTE", "NORMAL", "INFERIOR"};
    for (int row = 1; row <= 4; ++row) {
        rows.AddNew();
        rows.Fields(0) = QString::fromLatin1(rowNames[row - 1]);
        rows.Fields(1) = Llegir_Cela(grid, 1, row);
        rows.Fields(2) = Llegir_Cela(grid, 2, row);
        rows.Update();
    }
    rows.AddNew();
    rows.Fields(0) = QStringLiteral("TOTAL");
    rows.Fields(1) = total;
    rows.Fields(2) = share;
    rows.Update();
    // Needs no check for records, since the four rows and the total are always added.
    rows.MoveFirst();
}

void fillFingersRecordset(Recordset& fingers, const QStringList& names, QTableWidget* left, QTableWidget* right)
{
    Crear_Recordset(fingers,
                    {QStringLiteral("NOM_DIT"), QStringLiteral("ERR_ESQ"), QStringLiteral("TAN_ESQ"),
                     QStringLiteral("ERR_DRET"), QStringLiteral("TAN_DRET")},
                    {adBSTR, adBSTR, adBSTR, adBSTR, adBSTR}, {4, 7, 7, 7, 7});
    // The name list decides how many rows are read; names[0] belongs to row 1 of both hand grids.
    for (int row = 1; row <= names.size(); ++row) {
        fingers.AddNew();
        fingers.Fields(0) = names[row - 1];
        fingers.Fields(1) = Llegir_Cela(left, 1, row);
        fingers.Fields(2) = Llegir_Cela(left, 2, row);
        fingers.Fields(3) = Llegir_Cela(right, 1, row);
        fingers.Fields(4) = Llegir_Cela(right, 2, row);
        fingers.Update();
    }
}

QStringList documentFingerNames()
{
    return {QStringLiteral("MEÑIQUE"), QStringLiteral("ANULAR"), QStringLiteral("MEDIO"), QStringLiteral("ÍNDICE"),
            QStringLiteral("PULGAR")};
}
