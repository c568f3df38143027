#pragma once

#include <QList>
#include <QStringList>

class QTableWidget;
class Recordset;

// A letters grid printed three rows to a line: record i holds rows 3i+1, 3i+2 and 3i+3 (row 0
// is the heading), each as the texts of columns 0 to 2 as the grid shows them; a group without
// a row stays empty.
QList<QStringList> groupLettersByThree(QTableWidget* grid);

// The nine string fields LETRA_k, ERROR_k, TAN_k (k = 1 to 3) of a letters print recordset,
// filled from the grid as above.
void fillLettersRecordset(Recordset& records, QTableWidget* grid);

// The keyboard-row table of the documents (TITULO, ERRORES, TAN): SUPERIOR to INFERIOR from
// rows 1 to 4, columns 1 and 2 of `grid`, then TOTAL with `total` and `share`; the cursor on
// the first record.
void fillKeyboardRowsRecordset(Recordset& rows, QTableWidget* grid, const QString& total, const QString& share);

// The finger table of the documents (NOM_DIT, ERR_ESQ, TAN_ESQ, ERR_DRET, TAN_DRET): a record a
// name, from rows 1 on of columns 1 and 2 of the `left` and `right` hand grids.
void fillFingersRecordset(Recordset& fingers, const QStringList& names, QTableWidget* left, QTableWidget* right);
// The finger names of that table, little finger to thumb.
QStringList documentFingerNames();
