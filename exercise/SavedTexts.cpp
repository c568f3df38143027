/*
 * Stores, lists, reads and deletes users' saved texts in two tables. An editor text is one row of
 * EDITORTEXTE, while a control text is a group of PCONTROL rows sharing student and Codi, ordered
 * by Linea. Both saves return the number that, together with the student, finds the text again in
 * the reading and deleting functions. Each save runs in one transaction, so its number and rows
 * stand or fall together.
 */
#include "exercise/SavedTexts.h"

#include "db/Cliente.h"
#include "db/Recordset.h"
#include "db/Transaction.h"

namespace {

// An empty line is stored as an empty text, never as Null.
QString textOf(const QString& line)
{
    // A null QString would be bound as SQL NULL, whereas the "" literal is empty but not null.
    return line.isNull() ? QStringLiteral("") : line;
}

} // namespace

namespace SavedTexts {

int SaveEditorText(Cliente& cliente, int alumno, const QString& comentari, const QString& texte)
{
    Transaction transaction(cliente);
    cliente.Execute(QStringLiteral("INSERT INTO EDITORTEXTE (Alumno, Comentari, Texte) VALUES (?, ?, ?)"),
                    {alumno, comentari, texte});
    // Inside the transaction the user's highest number is the row just added (the key only grows).
    Recordset added = cliente.ObrirRecordset(QStringLiteral("SELECT MAX(Codi) AS MAXIM FROM EDITORTEXTE WHERE Alumno=?"),
                                             {alumno});
    const int codi = added.Fields(QStringLiteral("MAXIM")).toInt();
    transaction.Commit();
    return codi;
}

int SaveControlText(Cliente& cliente, int alumno, const QString& comentari, const QStringList& lines)
{
    // The number and every line in one unit: a failure half-way stores no line at all.
    Transaction transaction(cliente);
    Recordset highest = cliente.ObrirRecordset(QStringLiteral("SELECT MAX(Codi) AS MAXIM FROM PCONTROL WHERE Alumno=?"),
                                               {alumno});
    // MAX without matching rows still yields one row, holding Null, so no Eof test is needed.
    // Numbering runs per student: the first text gets 1, and after a highest number of 4 the next
    // gets 5.
    const QVariant maxim = highest.Fields(QStringLiteral("MAXIM")).Value();
    const int codi = maxim.isNull() ? 1 : maxim.toInt() + 1;
    for (int linea = 1; linea <= lines.size(); ++linea) {
        cliente.Execute(QStringLiteral("INSERT INTO PCONTROL (Codi, Alumno, Linea, Comentari, Texte) VALUES (?, ?, ?, ?, ?)"),
                        {codi, alumno, linea, comentari, textOf(lines.at(linea - 1))});
    }
    transaction.Commit();
    return codi;
}

QList<Entry> List(Cliente& cliente, Kind kind, int alumno)
{
    // The comment is repeated on each line of a control text, so Linea=1 picks one row per text: a
    // text of 30 lines gives one entry. Codi settles the order of equal comments.
    Recordset rows = kind == ControlText
        ? cliente.ObrirRecordset(QStringLiteral("SELECT Codi, Comentari FROM PCONTROL WHERE Alumno=? AND Linea=1 "
                                                "ORDER BY Comentari, Codi"),
                                 {alumno})
        : cliente.ObrirRecordset(QStringLiteral("SELECT Codi, Comentari FROM EDITORTEXTE WHERE Alumno=? "
                                                "ORDER BY Comentari, Codi"),
                                 {alumno});
    QList<Entry> entries;
    entries.reserve(rows.RecordCount());
    for (; !rows.Eof(); rows.MoveNext())
        entries.append({rows.Fields(QStringLiteral("Codi")).toInt(), rows.Fields(QStringLiteral("Comentari")).toString()});
    return entries;
}

QString EditorTextOf(Cliente& cliente, int alumno, int codi)
{
    Recordset row = cliente.ObrirRecordset(QStringLiteral("SELECT Texte FROM EDITORTEXTE WHERE Alumno=? AND Codi=?"),
                                           {alumno, codi});
    // A null string means that this student has no such text.
    return row.Eof() ? QString() : row.Fields(QStringLiteral("Texte")).toString();
}

QStringList ControlLinesOf(Cliente& cliente, int alumno, int codi)
{
    Recordset rows = cliente.ObrirRecordset(QStringLiteral("SELECT Texte FROM PCONTROL WHERE Alumno=? AND Codi=? "
                                                           "ORDER BY Linea"),
                                            {alumno, codi});
    QStringList lines;
    lines.reserve(rows.RecordCount());
    for (; !rows.Eof(); rows.MoveNext())
        lines.append(rows.Fields(QStringLiteral("Texte")).toString());
    return lines;
}

// Returns the number of rows removed: the line count for a control text, at most 1 for an editor
// text, 0 when nothing matched. The student must be part of the condition, since control numbers
// start at 1 for each student and Codi alone would also hit other students' texts.
int Delete(Cliente& cliente, Kind kind, int alumno, int codi)
{
    if (kind == ControlText)
        return cliente.Execute(QStringLiteral("DELETE FROM PCONTROL WHERE Alumno=? AND Codi=?"), {alumno, codi});
    return cliente.Execute(QStringLiteral("DELETE FROM EDITORTEXTE WHERE Alumno=? AND Codi=?"), {alumno, codi});
}

} // namespace SavedTexts
