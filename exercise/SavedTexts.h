#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Cliente;

// The texts a user saved: the editor's in EDITORTEXTE (one row each, `Codi` given by the
// database), the control test's in PCONTROL (one row per line, `Codi` counted per user, `Linea`
// 1 … n, the same `Comentari` on every line). Only the user's own rows are ever read or
// deleted. Every failure throws DatabaseError.
namespace SavedTexts {

// Which table: the dialogs' `Tipus_Pantalla`.
enum Kind { EditorText = 1, ControlText = 2 };

struct Entry
{
    int codi = 0;
    QString comentari; // as stored
};

// One editor text; returns its `Codi`.
int SaveEditorText(Cliente& cliente, int alumno, const QString& comentari, const QString& texte);

// One control-test text under the user's highest `Codi` + 1 (1 for his first), every line in
// one transaction so that a failure stores none of them. Returns the number given; with no
// lines nothing is stored, and the number is still returned.
int SaveControlText(Cliente& cliente, int alumno, const QString& comentari, const QStringList& lines);

// The user's texts by comment (a control-test text through its line 1).
QList<Entry> List(Cliente& cliente, Kind kind, int alumno);

// The stored editor text; an empty text when the user has no such row.
QString EditorTextOf(Cliente& cliente, int alumno, int codi);

// The control-test text's lines in line order.
QStringList ControlLinesOf(Cliente& cliente, int alumno, int codi);

// Deletes the text (every line of a control-test text). Returns the number of rows removed.
int Delete(Cliente& cliente, Kind kind, int alumno, int codi);

} // namespace SavedTexts
