#include "administration/TransferRecords.h"

#include "administration/StudentMark.h"
#include "db/Cliente.h"
#include "db/Statements.h"
#include "db/Transaction.h"

#include <set>

namespace TransferRecords {

namespace {

const QStringList Tables = {QStringLiteral("ALUMNOS"), QStringLiteral("EJER_ALUM"), QStringLiteral("EJER_LETRAS")};

// How the rows of one of the file's tables go into the main table: the main column of each of
// the file's columns, matched by name (letter case ignored), none for a column the main table
// lacks, for CODIGO (the database gives codes) and for a result's Alumno (his code here is
// given instead). Matched once per table, not once per row.
struct RowAdder
{
    QString table;
    QStringList into;   // per column of the file's table; empty: not taken
    QString codeColumn; // where his code goes: CODIGO, or a result's Alumno

    RowAdder(Cliente& main, int t, const TableRows& file) : table(Tables[t])
    {
        const QList<TableColumn> columns = main.Columnes(table);
        const auto mainColumn = [&](const QString& name) {
            for (const TableColumn& column : columns)
                if (column.name.compare(name, Qt::CaseInsensitive) == 0)
                    return column.name;
            return QString();
        };
        codeColumn = mainColumn(t == 0 ? QStringLiteral("CODIGO") : QStringLiteral("Alumno"));
        for (const QString& name : file.columns) {
            const QString column = mainColumn(name);
            into << (column.compare(codeColumn, Qt::CaseInsensitive) == 0 ? QString() : column);
        }
    }

    // One row of the file: a Null left to the column's default, under `code` when it is above 0.
    void add(Cliente& main, const QVariantList& values, int code) const
    {
        QStringList names;
        QVariantList taken;
        for (qsizetype i = 0; i < into.size(); ++i) {
            if (into[i].isEmpty() || values.value(i).isNull())
                continue;
            names << into[i];
            taken << values.value(i);
        }
        if (code > 0) {
            names << codeColumn;
            taken << code;
        }
        InsertRow(main, table, names, taken);
    }
};

// A student's results in the main database.
TransferMerge::Results resultsOf(Cliente& main, int code)
{
    Recordset exercises = main.ObrirRecordset(QStringLiteral("SELECT * FROM EJER_ALUM WHERE ALUMNO=?"), {code});
    Recordset letters = main.ObrirRecordset(QStringLiteral("SELECT * FROM EJER_LETRAS WHERE ALUMNO=?"), {code});
    return {RowsOf(exercises), RowsOf(letters)};
}

} // namespace

TableRows RowsOf(Recordset& rs)
{
    TableRows table{rs.FieldNames(), {}};
    for (; !rs.Eof(); rs.MoveNext()) {
        QVariantList values;
        for (int i = 0; i < table.columns.size(); ++i)
            values << rs.Fields(i).Value();
        table.rows << values;
    }
    return table;
}

void InsertRow(Cliente& cliente, const QString& table, const QStringList& names, const QVariantList& values)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted << Statements::quoted(name);
    const QStringList marks(names.size(), QStringLiteral("?"));
    // `table` is one of the program's tables; the column names come from the program's schema.
    cliente.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                    values);
}

int AddStudent(Cliente& main, const FileRows& file, int code)
{
    RowAdder(main, 0, file.tables[0]).add(main, file.tables[0].rows.value(0), code);
    if (code <= 0) {
        Recordset id = main.ObrirRecordset(QStringLiteral("SELECT last_insert_rowid() AS CODIGO"));
        code = id.Fields(QStringLiteral("CODIGO")).toInt();
        if (StudentMark::Kept(main))
            StudentMark::Give(main, code, file.mark.isEmpty() ? StudentMark::New() : file.mark);
    }
    for (int t = 1; t < Tables.size(); ++t) {
        const RowAdder adder(main, t, file.tables[t]);
        for (const QVariantList& row : file.tables[t].rows)
            adder.add(main, row, code);
    }
    return code;
}

int MergeInto(Cliente& main, int code, const FileRows& file)
{
    const TransferMerge::Results here = resultsOf(main, code);
    const TransferMerge::Results incoming = file.results();
    const QList<TransferMerge::Exercise> later = TransferMerge::LaterIn(here, incoming);
    for (const TransferMerge::Exercise& exercise : later) {
        const auto [curso, leccion, ejercicio] = exercise;
        const QVariantList key{code, curso, leccion, ejercicio};
        main.Execute(QStringLiteral("DELETE FROM EJER_ALUM WHERE Alumno=? AND Curso=? AND Leccion=? AND Ejercicio=?"), key);
        main.Execute(QStringLiteral("DELETE FROM EJER_LETRAS WHERE Alumno=? AND Curso=? AND Leccion=? AND Ejercicio=?"), key);
    }
    const std::set<TransferMerge::Exercise> taken(later.cbegin(), later.cend());
    for (int t = 1; t < Tables.size(); ++t) {
        const RowAdder adder(main, t, file.tables[t]);
        const QList<TransferMerge::Exercise> exercises = TransferMerge::ExercisesOf(file.tables[t]);
        for (qsizetype row = 0; row < exercises.size(); ++row)
            if (taken.count(exercises[row]) > 0)
                adder.add(main, file.tables[t].rows[row], code);
    }
    if (TransferMerge::NewestIn(here, incoming)) {
        const TableRows& row = file.tables[0];
        main.Execute(QStringLiteral("UPDATE ALUMNOS SET Curso=?, Leccion=?, Ejercicio=? WHERE CODIGO=?"),
                     {row.value(0, QStringLiteral("Curso")), row.value(0, QStringLiteral("Leccion")),
                      row.value(0, QStringLiteral("Ejercicio")), code});
    }
    if (!file.mark.isEmpty() && StudentMark::Kept(main) && StudentMark::Of(main, code).isEmpty())
        StudentMark::Give(main, code, file.mark);
    return int(later.size());
}

bool RemoveStudent(Cliente& main, int code, const QList<int>& counts)
{
    Transaction transaction(main);
    const QStringList counted = {QStringLiteral("SELECT COUNT(*) FROM ALUMNOS WHERE CODIGO=?"),
                                 QStringLiteral("SELECT COUNT(*) FROM EJER_ALUM WHERE Alumno=?"),
                                 QStringLiteral("SELECT COUNT(*) FROM EJER_LETRAS WHERE Alumno=?")};
    for (int t = 0; t < counted.size(); ++t)
        if (main.ObrirRecordset(counted[t], {code}).Fields(0).toInt() != counts[t])
            return false;
    main.Execute(QStringLiteral("DELETE FROM ALUMNOS WHERE CODIGO=?"), {code});
    main.Execute(QStringLiteral("DELETE FROM EJER_ALUM WHERE Alumno=?"), {code});
    main.Execute(QStringLiteral("DELETE FROM EJER_LETRAS WHERE Alumno=?"), {code});
    transaction.Commit();
    return true;
}

} // namespace TransferRecords
