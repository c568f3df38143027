#pragma once

#include <QString>
#include <QVariant>

class Cliente;
class QComboBox;
class QListWidget;

// Single-value lookups and small helpers shared by nearly every screen. They read through the
// data-access component and never write. Database failures throw DatabaseError.
//
// Lists: a list control's "item data" of an entry is its Qt::UserRole value.

// Name of a student: "PROFESOR" for a code below 1 (no database access), the ALUMNOS name of
// a code of 1 or more, or the empty text when there is no such student.
QString Nom_Alumno(int code);
QString Nom_Alumno(Cliente& cliente, int code);

// The value of `expression` in the row of `table` whose `field` equals `value`, as stored
// (possibly Null); the empty text when no row matches. The value is always bound.
// `table` and `expression` must name a table and one of its columns; `field` names a column,
// and may carry leading equality conditions on whole numbers joined by AND
// ("CURSO=3 AND CODIGO"). Anything else is refused with DatabaseError::ItemNotFound.
QVariant Buscar_Valor(const QString& table, const QString& field, const QVariant& value,
                      const QString& expression);
QVariant Buscar_Valor(Cliente& cliente, const QString& table, const QString& field,
                      const QVariant& value, const QString& expression);

// As Buscar_Valor with the value given as the text of a number, through the given client; the
// row must exist (else DatabaseError::NoCurrentRecord).
QVariant Llegir_Valor(Cliente& cliente, const QString& table, const QString& field,
                      const QString& value, const QString& expression);

// Index of the list entry naming the current student's course / lesson (compared trimmed and
// upper-cased); -1 when no entry does, or when the current user has no student row (the
// teacher) or his course or lesson does not exist.
int Index_Curso_Alumno(const QComboBox* list);
int Index_Curso_Alumno(const QListWidget* list);
int Index_Leccion_Alumno(const QComboBox* list);
int Index_Leccion_Alumno(const QListWidget* list);

// The centre's name in upper case (Null stays Null), for report footers. Needs the CONFIG row.
QVariant Nom_Centre();
QVariant Nom_Centre(Cliente& cliente);

// Index of the first entry whose item data equals value, -1 when none does.
int Index_ItemData(int value, const QComboBox* list);
int Index_ItemData(int value, const QListWidget* list);

// The default when the value is Null, else the value.
QVariant Valor_Defecte(const QVariant& value, const QVariant& defaultValue);
// a when a >= b, else b (numbers by value, texts by character code).
QVariant Valor_Maxim(const QVariant& a, const QVariant& b);
