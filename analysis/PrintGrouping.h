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
