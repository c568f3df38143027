/*
 * Looks up names and single values in the database and finds entries in combo boxes and list
 * widgets. A free lookup first matches its table and column names against the schema, then builds
 * a query with bound values and reads the result under the alias VALOR. The student index
 * functions fetch a name and search the list for it; the item data ones compare numbers. Functions
 * without a Cliente parameter that query the database go through oCliente, which must be set by
 * then.
 */
#include "core/Lookups.h"

#include "db/Cliente.h"
#include "core/ProgramState.h"
#include "db/Statements.h"

#include <QComboBox>
#include <QListWidget>
#include <QRegularExpression>

#include <optional>

namespace {

Cliente& programCliente()
{
    return *oCliente;
}

int currentStudent()
{
    return nAlumnoActual;
}

// Being noreturn, it lets a function that returns a value end in a call to it, as column() does.
[[noreturn]] void refuse(const QString& what)
{
    throw DatabaseError(DatabaseError::ItemNotFound,
                        QStringLiteral("%1 is not a name of the program's database.").arg(what));
}

// A table of the open database and its columns, as the database spells them. Lookups accept
// only these names, so no caller text other than a known name ever reaches the SQL.
class TableSchema
{
public:
    // The schema is read again for each lookup. Case and outer blanks of the name do not matter,
    // and an unknown table is refused before its columns are asked for.
    TableSchema(Cliente& cliente, const QString& table)
    {
        for (const QString& name : cliente.TableNames())
            if (name.compare(table.trimmed(), Qt::CaseInsensitive) == 0)
                table_ = name;
        if (table_.isEmpty())
            refuse(table);
        for (const TableColumn& column : cliente.ColumnsOf(table_))
            columns_.append(column.name);
    }

    QString table() const { return Statements::quoted(table_); }

    // Hands back the schema's own spelling, quoted, and not the caller's text.
    QString column(const QString& name) const
    {
        for (const QString& column : columns_)
            if (column.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                return Statements::quoted(column);
        refuse(name);
    }

private:
    QString table_;
    QStringList columns_;
};

// The WHERE clause of a lookup's field text: a column, optionally preceded by equality
// conditions on whole numbers joined by AND ("CURSO=3 AND CODIGO"). The numbers become bound
// values like the looked-up value that follows the last column.
struct WhereClause
{
    QString sql;
    QVariantList values;
};

// "CURSO=3 AND CODIGO" splits in two: the first part gives CURSO=? with 3 bound, the last gives
// CODIGO=?, whose value the caller must append. The values thus keep the order of the question
// marks.
WhereClause whereClause(const TableSchema& schema, const QString& field)
{
    static const QRegularExpression andWord(QStringLiteral("\\s+AND\\s+"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression condition(
        QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*=\\s*([+-]?\\d+)\\s*$"));
    const QStringList parts = field.split(andWord);
    WhereClause where;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        // Each part before the last must be a name, an equals sign and a whole number; another
        // operator or a quoted text is refused.
        const QRegularExpressionMatch match = condition.match(parts.at(i));
        if (!match.hasMatch())
            refuse(field);
        where.sql += schema.column(match.captured(1)) + QStringLiteral("=? AND ");
        where.values.append(match.captured(2).toLongLong());
    }
    where.sql += schema.column(parts.last()) + QStringLiteral("=?");
    return where;
}

Recordset openLookup(Cliente& cliente, const QString& table, const QString& field,
                     const QVariant& value, const QString& expression)
{
    const TableSchema schema(cliente, table);
    WhereClause where = whereClause(schema, field);
    where.values.append(value);
    // The expression goes through column() as well, so it must be a plain column name. One arg
    // call fills all three places, so a percent sign inside a name is not taken for a place
    // marker.
    return cliente.ObrirRecordset(QStringLiteral("SELECT %1 AS VALOR FROM %2 WHERE %3")
                                      .arg(schema.column(expression), schema.table(), where.sql),
                                  where.values);
}

// A value written into the SQL unquoted was a number: bind it as one.
QVariant numberOrText(const QString& text)
{
    // "12" is bound as a whole number, "1.5" as a real one and "abc" as the text it is. Whole
    // numbers are tried first because a double cannot hold every 64-bit value exactly.
    bool ok = false;
    const qlonglong whole = text.trimmed().toLongLong(&ok);
    if (ok)
        return whole;
    const double real = text.trimmed().toDouble(&ok);
    return ok ? QVariant(real) : QVariant(text);
}

// These overloads hide the difference between the two list kinds, so the search templates below
// serve both.
QString entryText(const QComboBox* list, int i)
{
    return list->itemText(i);
}

QString entryText(const QListWidget* list, int i)
{
    return list->item(i)->text();
}

QVariant entryData(const QComboBox* list, int i)
{
    return list->itemData(i);
}

QVariant entryData(const QListWidget* list, int i)
{
    // A combo box's itemData reads Qt::UserRole by default, so both kinds keep their number under
    // the same role.
    return list->item(i)->data(Qt::UserRole);
}

template <typename List>
int indexOfName(const List* list, const std::optional<QString>& name)
{
    // A missing name differs from an empty one, which could match a blank entry.
    if (!name)
        return -1;
    const QString target = name->toUpper().trimmed();
    for (int i = 0; i < list->count(); ++i)
        if (entryText(list, i).toUpper().trimmed() == target)
            return i;
    return -1;
}

// Name of the current student's course or lesson; none for a user without a student row
// (the teacher), whose lists then start without a selection.
std::optional<QString> studentName(const QString& sql)
{
    Recordset rs = programCliente().ObrirRecordset(sql, {currentStudent()});
    if (rs.RecordCount() == 0)
        return std::nullopt;
    return rs.Fields(QStringLiteral("NOMBRE")).toString();
}

std::optional<QString> studentCourseName()
{
    return studentName(QStringLiteral("SELECT a.NOMBRE FROM CURSOS a INNER JOIN ALUMNOS b "
                                      "ON a.CURSO=b.CURSO WHERE b.CODIGO=?"));
}

std::optional<QString> studentLessonName()
{
    // The course is compared besides the lesson code, so a lesson with the same code in another
    // course is not taken.
    return studentName(QStringLiteral("SELECT a.NOMBRE FROM LECCIONES a INNER JOIN ALUMNOS b "
                                      "ON a.CODIGO=b.LECCION WHERE b.CODIGO=? AND a.CURSO=b.CURSO"));
}

template <typename List>
int indexOfItemData(int value, const List* list)
{
    for (int i = 0; i < list->count(); ++i) {
        const QVariant data = entryData(list, i);
        // An entry without data would read as 0 through toInt, and a search for 0 would stop at
        // it.
        if (data.isValid() && data.toInt() == value)
            return i;
    }
    return -1;
}

// The stored type decides, not the content: a text of digits is no number here.
bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

} // namespace

QString Nom_Alumno(int code)
{
    // Answered before programCliente() is used, so the teacher's name needs no database.
    if (code < 1)
        return QStringLiteral("PROFESOR");
    return Nom_Alumno(programCliente(), code);
}

QString Nom_Alumno(Cliente& cliente, int code)
{
    if (code < 1)
        return QStringLiteral("PROFESOR");
    Recordset rs = cliente.ObrirRecordset(
        QStringLiteral("SELECT NOMBRE FROM ALUMNOS WHERE CODIGO=?"), {code});
    // An unknown code gives an empty name and no error.
    return rs.RecordCount() > 0 ? rs.Fields(QStringLiteral("NOMBRE")).toString() : QString();
}

QVariant Buscar_Valor(const QString& table, const QString& field, const QVariant& value,
                      const QString& expression)
{
    return Buscar_Valor(programCliente(), table, field, value, expression);
}

QVariant Buscar_Valor(Cliente& cliente, const QString& table, const QString& field,
                      const QVariant& value, const QString& expression)
{
    Recordset rs = openLookup(cliente, table, field, value, expression);
    // No matching row gives an empty text, while a row whose column is Null passes that Null on.
    if (rs.RecordCount() == 0)
        return QString();
    return rs.Fields(QStringLiteral("VALOR")).Value();
}

QVariant Llegir_Valor(Cliente& cliente, const QString& table, const QString& field,
                      const QString& value, const QString& expression)
{
    // Unlike Buscar_Valor, this turns numeric text into a number before binding and reads the
    // field without testing for a row first.
    return openLookup(cliente, table, field, numberOrText(value), expression)
        .Fields(QStringLiteral("VALOR"))
        .Value();
}

int Index_Curso_Alumno(const QComboBox* list)
{
    return indexOfName(list, studentCourseName());
}

int Index_Curso_Alumno(const QListWidget* list)
{
    return indexOfName(list, studentCourseName());
}

int Index_Leccion_Alumno(const QComboBox* list)
{
    return indexOfName(list, studentLessonName());
}

int Index_Leccion_Alumno(const QListWidget* list)
{
    return indexOfName(list, studentLessonName());
}

QVariant Nom_Centre()
{
    return Nom_Centre(programCliente());
}

QVariant Nom_Centre(Cliente& cliente)
{
    Recordset rs = cliente.ObrirRecordset(QStringLiteral("SELECT NOMBRE FROM CONFIG"));
    const QVariant name = rs.Fields(QStringLiteral("NOMBRE")).Value();
    // Null stays Null and does not become an empty text.
    return name.isNull() ? QVariant() : QVariant(name.toString().toUpper());
}

int Index_ItemData(int value, const QComboBox* list)
{
    return indexOfItemData(value, list);
}

int Index_ItemData(int value, const QListWidget* list)
{
    return indexOfItemData(value, list);
}

QVariant Valor_Defecte(const QVariant& value, const QVariant& defaultValue)
{
    // Only Null is replaced; a 0 or an empty text "" is kept.
    return value.isNull() ? defaultValue : value;
}

QVariant Valor_Maxim(const QVariant& a, const QVariant& b)
{
    // A comparison with Null is never true, so b is returned.
    if (a.isNull() || b.isNull())
        return b;
    // Two numbers are compared by value and two texts by character code: 9 and 10 give 10, but "9"
    // and "10" give "9". With 5 and "3" the text wins. On a tie a is returned.
    const bool aNumber = isNumber(a);
    const bool bNumber = isNumber(b);
    bool aAtLeastB = false;
    if (aNumber && bNumber)
        aAtLeastB = a.toDouble() >= b.toDouble();
    else if (!aNumber && !bNumber)
        aAtLeastB = a.toString().compare(b.toString(), Qt::CaseSensitive) >= 0;
    else
        aAtLeastB = !aNumber; // a number is less than a text
    return aAtLeastB ? a : b;
}
