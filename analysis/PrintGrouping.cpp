#include "analysis/PrintGrouping.h"

#include "db/Recordset.h"
#include "db/RecordsetHelpers.h"
#include "widgets/GridHelpers.h"

#include <QTableWidget>

QList<QStringList> groupLettersByThree(QTableWidget* grid)
{
    QList<QStringList> records;
    const int rows = grid->rowCount() - 1;
    for (int r = 1; r <= rows; r += 3) {
        QStringList cells;
        for (int group = 0; group < 3; ++group) {
            const int row = r + group;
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
    Crear_Recordset(records, names, QList<int>(names.size(), adBSTR), {4, 7, 7, 4, 7, 7, 4, 7, 7});
    for (const QStringList& cells : groupLettersByThree(grid)) {
        records.AddNew();
        for (int i = 0; i < cells.size(); ++i)
            records.Fields(i) = cells[i];
        records.Update();
    }
    if (records.RecordCount() > 0)
        records.MoveFirst();
}
