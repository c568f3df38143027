#include "administration/TransferRecords.h"

#include "administration/StudentMark.h"
#include "db/Cliente.h"
#include "db/Statements.h"
#include "db/Transaction.h"

#include <algorithm>
#include <set>

namespace TransferRecords {

namespace {

// Rows written by one statement: few statements (every write first makes sure the program's
// mark of being inside stands), well inside both engines' limits on bound values (26 columns,
// or 4 values an exercise, at the most).
constexpr int RowsPerStatement = 50;

QString valueRows(int columns, int rows)
{
    const QString one = QLatin1Char('(') + QStringList(columns, QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    return QStringList(rows, one).join(QLatin1Char(','));
}

// Inserts `values` (rows of `names`' values, one after another) into `table`; the column names
// are the program schema's own.
void insertRows(Cliente& cliente, const QString& table, const QStringList& names, const QVariantList& values)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted << Statements::quoted(name);
    // `table` is one of the program's tables; the column names come from the program's schema.
    cliente.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                        .arg(table, quoted.join(QLatin1Char(',')), valueRows(int(names.size()), int(values.size() / std::max<qsizetype>(1, names.size())))),
                    values);
}

// How the rows of one of the file's tables go into the main table: the main column of each of
// the file's columns, matched by name (letter case ignored), none for a column the main table
// lacks, for CODIGO (the database gives codes) and for a result's Alumno (his code here is
// given instead). Matched once per table, not once per row; rows that fill the same columns in
// a row go in together (flush writes what is left).
class RowAdder
{
public:
    RowAdder(Cliente& main, int t, const TableRows& file) : main_(main), table_(Tables[t])
    {
        const QList<TableColumn> columns = main.ColumnsOf(table_);
        const auto mainColumn = [&](const QString& name) {
            for (const TableColumn& column : columns)
                if (column.name.compare(name, Qt::CaseInsensitive) == 0)
                    return column.name;
            return QString();
        };
        codeColumn_ = mainColumn(t == 0 ? QStringLiteral("CODIGO") : QStringLiteral("Alumno"));
        for (const QString& name : file.columns) {
            const QString column = mainColumn(name);
            into_ << (column.compare(codeColumn_, Qt::CaseInsensitive) == 0 ? QString() : column);
        }
    }

    // One row of the file: a Null left to the column's default, under `code` when it is above 0.
    void add(const QVariantList& values, int code)
    {
        QStringList names;
        QVariantList taken;
        for (qsizetype i = 0; i < into_.size(); ++i) {
            if (into_[i].isEmpty() || values.value(i).isNull())
                continue;
            names << into_[i];
            taken << values.value(i);
        }
        if (code > 0) {
            names << codeColumn_;
            taken << code;
        }
        if (names != names_ || rows_ == RowsPerStatement)
            flush();
        names_ = names;
        values_ << taken;
        ++rows_;
    }

    void flush()
    {
        if (rows_ > 0)
            insertRows(main_, table_, names_, values_);
        values_.clear();
        rows_ = 0;
    }

private:
    Cliente& main_;
    QString table_;
    QStringList into_;   // per column of the file's table; empty: not taken
    QString codeColumn_; // where his code goes: CODIGO, or a result's Alumno
    QStringList names_;  // the columns of the rows waiting
    QVariantList values_;
    int rows_ = 0;
};

// Deletes the student's rows of those exercises from EJER_ALUM and EJER_LETRAS, a batch of
// exercises per statement, each found by its key.
void deleteExercises(Cliente& main, int code, const QList<TransferMerge::Exercise>& exercises)
{
    for (qsizetype from = 0; from < exercises.size(); from += RowsPerStatement) {
        const qsizetype batch = std::min<qsizetype>(RowsPerStatement, exercises.size() - from);
        QVariantList values;
        for (qsizetype i = from; i < from + batch; ++i) {
            const auto [curso, leccion, ejercicio] = exercises[i];
            values << code << curso << leccion << ejercicio;
        }
        const QString which =
            QStringList(batch, QStringLiteral("(Alumno=? AND Curso=? AND Leccion=? AND Ejercicio=?)")).join(QStringLiteral(" OR "));
        // The table names are the program's own.
        for (const char* table : {"EJER_ALUM", "EJER_LETRAS"})
            main.Execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(QLatin1String(table), which), values);
    }
}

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
    insertRows(cliente, table, names, values);
}

int AddStudent(Cliente& main, const FileRows& file, int code)
{
    RowAdder student(main, 0, file.tables[0]);
    student.add(file.tables[0].rows.value(0), code);
    student.flush();
    if (code <= 0) {
        Recordset id = main.ObrirRecordset(QStringLiteral("SELECT last_insert_rowid() AS CODIGO"));
        code = id.Fields(QStringLiteral("CODIGO")).toInt();
        if (StudentMark::Kept(main))
            StudentMark::Give(main, code, file.mark.isEmpty() ? StudentMark::New() : file.mark);
    }
    for (int t = 1; t < Tables.size(); ++t) {
        RowAdder results(main, t, file.tables[t]);
        for (const QVariantList& row : file.tables[t].rows)
            results.add(row, code);
        results.flush();
    }
    return code;
}

int MergeInto(Cliente& main, int code, const FileRows& file)
{
    const TransferMerge::Results here = resultsOf(main, code);
    const TransferMerge::Results incoming = file.results();
    const QList<TransferMerge::Exercise> later = TransferMerge::LaterIn(here, incoming);
    deleteExercises(main, code, later);
    const std::set<TransferMerge::Exercise> taken(later.cbegin(), later.cend());
    for (int t = 1; t < Tables.size(); ++t) {
        RowAdder results(main, t, file.tables[t]);
        const QList<TransferMerge::Exercise> exercises = TransferMerge::ExercisesOf(file.tables[t]);
        for (qsizetype row = 0; row < exercises.size(); ++row)
            if (taken.count(exercises[row]) > 0)
                results.add(file.tables[t].rows[row], code);
        results.flush();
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

bool RemoveStudent(Cliente& main, int code, const QList<int>& counts, const StudentMark::Record& written)
{
    Transaction transaction(main);
    const QStringList counted = {QStringLiteral("SELECT COUNT(*) FROM ALUMNOS WHERE CODIGO=?"),
                                 QStringLiteral("SELECT COUNT(*) FROM EJER_ALUM WHERE Alumno=?"),
                                 QStringLiteral("SELECT COUNT(*) FROM EJER_LETRAS WHERE Alumno=?")};
    for (int t = 0; t < counted.size(); ++t)
        if (main.ObrirRecordset(counted[t], {code}).Fields(0).toInt() != counts[t])
            return false;
    // A name or password saved meanwhile is not in his file: it would go with his row.
    if (counts[0] > 0) {
        Recordset row = main.ObrirRecordset(QStringLiteral("SELECT Nombre, Clave, Fecha_Alta FROM ALUMNOS WHERE CODIGO=?"), {code});
        if (row.Eof() || row.Fields(0).toString() != written.name || row.Fields(1).toString() != written.passwordRecord
            || row.Fields(2).toString() != written.registered)
            return false;
    }
    // While he is away his mark keeps his record as he left, as his file holds it: what tells
    // his file from one with his mark copied in.
    StudentMark::KeepRecord(main, code, written);
    main.Execute(QStringLiteral("DELETE FROM ALUMNOS WHERE CODIGO=?"), {code});
    main.Execute(QStringLiteral("DELETE FROM EJER_ALUM WHERE Alumno=?"), {code});
    main.Execute(QStringLiteral("DELETE FROM EJER_LETRAS WHERE Alumno=?"), {code});
    transaction.Commit();
    return true;
}

} // namespace TransferRecords
