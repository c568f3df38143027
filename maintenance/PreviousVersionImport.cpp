#include "maintenance/PreviousVersionImport.h"

#include "administration/ImportedRows.h"
#include "administration/StudentMark.h"
#include "core/DatabaseErrorMessage.h"
#include "core/LetterIndex.h"
#include "db/Recordset.h"
#include "db/SamePlace.h"
#include "db/Statements.h"
#include "db/Transaction.h"
#include "localisation/OwnMessages.h"
#include "maintenance/ImportTables.h"
#include "maintenance/ImportValues.h"
#include "maintenance/PasswordHashing.h"
#include "maintenance/PreviousDatabase.h"
#include "maintenance/StudentCodeRemap.h"
#include "core/FailureClass.h"
#include "localisation/OwnMessages.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <exception>
#include <memory>

namespace {

using Row = QList<PreviousValue>;
using K = ImportColumnKind;

QString name(const char* constant)
{
    return QString::fromLatin1(constant);
}

// An identifier of ImportTables, quoted for SQL text.
QString quoted(const char* constant)
{
    return Statements::quoted(name(constant));
}

int indexOf(const QList<PreviousColumn>& columns, const QString& wanted)
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A value of the source that this version refuses: the whole import stops, naming it.
ImportFailure rejected(const ImportedRows::Rejection& rejection)
{
    return ImportFailure(QStringLiteral("La base de datos de Pulsoria Pro 5.0 tiene un dato no válido (tabla %1, fila "
                                        "%2, campo %3: %4).\r\rNo se ha importado nada: corrija ese dato en la "
                                        "versión 5.0 y vuelva a importar.")
                             .arg(rejection.table, QString::number(rejection.row), rejection.column,
                                  ValueRules::Why(rejection, 0)));
}

void checkRow(const QString& table, const QStringList& columns, const QVariantList& values, qint64 row)
{
    if (const auto rejection = ImportedRows::Check(table, columns, values, row))
        throw rejected(*rejection);
}

// The target to this program alone, or why not in words for the teacher.
ExclusiveUse takeAlone(Cliente& cliente)
{
    try {
        return cliente.TakeExclusiveUse();
    } catch (const DatabaseError& error) {
        LogDatabaseError(error);
        if (error.Number() == DatabaseError::DatabaseInUse)
            throw ImportFailure(MsgText(Msg::ImportUsersInside));
        if (error.Number() == DatabaseError::LockFileUnusable)
            throw ImportFailure(MsgText(Msg::PresenceLockFileUnusable,
                                        QDir::toNativeSeparators(cliente.Path())));
        throw;
    }
}

void tell(const std::function<void(int)>& step, int value)
{
    if (step)
        step(value);
}

// Reads every row the selection gives; a failure inside `visit` (a write of the target) is
// thrown after the reader has let go of the table.
void eachRow(PreviousDatabase& source, const char* table, PreviousRows rows,
             const std::function<void(const Row&)>& visit)
{
    std::exception_ptr failure;
    source.Rows(name(table), rows, [&](const Row& row) {
        try {
            visit(row);
            return true;
        } catch (...) {
            failure = std::current_exception();
            return false;
        }
    });
    if (failure)
        std::rethrow_exception(failure);
}

// The source's students, in the order the copy reads them: names for the remap and the stored
// form of their passwords (which 5.0 kept in clear).
struct SourceStudents
{
    QList<StudentName> names;
    QStringList passwords;
};

// The students' rows are checked as they are read, before the slow hashing of their passwords
// (the password as it came); the copy checks every row again as it writes it.
SourceStudents readSourceStudents(PreviousDatabase& source, int threads)
{
    const QList<PreviousColumn> columns = source.Columns(name(ImportTables::StudentTable));
    const int code = indexOf(columns, name(ImportTables::StudentCode));
    const int who = indexOf(columns, name(ImportTables::StudentName));
    const int password = indexOf(columns, name(ImportTables::StudentPassword));
    QStringList checkedNames;
    QList<int> checked;
    QList<K> kinds;
    for (const ImportTable& table : ImportTables::copied())
        if (qstrcmp(table.name, ImportTables::StudentTable) == 0)
            for (const ImportColumn& column : table.columns)
                if (const int at = indexOf(columns, name(column.name)); at >= 0) {
                    checkedNames << columns[at].name;
                    checked << at;
                    kinds << column.kind;
                }
    SourceStudents students;
    QStringList clear;
    eachRow(source, ImportTables::StudentTable, PreviousRows::All, [&](const Row& row) {
        if (code >= 0 && !row[code].value.isNull())
            students.names.append({row[code].value.toLongLong(), who >= 0 ? row[who].value.toString() : QString()});
        clear << (password >= 0 ? row[password].value.toString() : QString()); // Null reads as empty
        QVariantList values;
        for (int i = 0; i < checked.size(); ++i)
            values << (kinds[i] == K::StudentPassword ? row[checked[i]].value : importedValue(row[checked[i]], kinds[i]));
        checkRow(name(ImportTables::StudentTable), checkedNames, values, clear.size());
    });
    try {
        students.passwords = hashPasswords(clear, threads);
    } catch (const std::runtime_error& error) {
        LogFailureDetail(QStringLiteral("previous-version import"), QString::fromLocal8Bit(error.what()));
        throw ImportFailure(MsgText(Msg::PreviousPasswordsNotHashed));
    }
    return students;
}

QList<StudentName> targetStudents(Cliente& cliente)
{
    // Table and column names come from the program's own constants (ImportTables).
    Recordset rs = cliente.ObrirRecordset(QStringLiteral("SELECT %1, %2 FROM %3")
                                              .arg(quoted(ImportTables::StudentCode), quoted(ImportTables::StudentName),
                                                   quoted(ImportTables::StudentTable)));
    QList<StudentName> students;
    for (; !rs.Eof(); rs.MoveNext())
        students.append({rs.Fields(0).toLongLong(), rs.Fields(1).toString()});
    rs.Close();
    return students;
}

// A column of the target that the copy writes.
struct TargetColumn
{
    QString name;
    K kind;
    int source; // index among the source's columns, -1 when the source lacks it
    bool notNull;
    QVariant fallback; // the declared default, for a Null going into a NOT NULL column
};

// The table's columns of ImportTables that the target has and that take a value from the
// source; the others are left to the target's defaults.
QList<TargetColumn> targetColumns(Cliente& cliente, const ImportTable& table, const QList<PreviousColumn>& source)
{
    struct Declared
    {
        bool notNull;
        QVariant fallback;
    };
    QHash<QString, Declared> declared;
    for (const TableColumn& column : cliente.ColumnsOf(name(table.name)))
        declared.insert(column.name.toCaseFolded(), {column.notNull, declaredDefault(column.defaultValue.toString())});
    if (declared.isEmpty())
        throw ImportFailure(MsgText(Msg::PreviousTargetTableMissing, name(table.name)));

    QList<TargetColumn> columns;
    for (const ImportColumn& column : table.columns) {
        const auto it = declared.constFind(name(column.name).toCaseFolded());
        if (it == declared.cend())
            continue;
        const int from = indexOf(source, name(column.name));
        // A password column is always written: never left to a source value in clear.
        if (from < 0 && column.kind != K::StudentPassword && column.kind != K::TeacherPassword)
            continue;
        columns.append({name(column.name), column.kind, from, it->notNull, it->fallback});
    }
    return columns;
}

int columnIndex(const QList<TargetColumn>& columns, const char* wanted)
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name(wanted), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

class Copy
{
public:
    Copy(Cliente& target, PreviousDatabase& source, const SourceStudents& students, const QVariant& teacherPassword)
        : target_(target), source_(source), students_(students), teacherPassword_(teacherPassword)
    {
    }

    void table(const ImportTable& table)
    {
        const QList<TargetColumn> columns = targetColumns(target_, table, source_.Columns(name(table.name)));
        const bool exercises = qstrcmp(table.name, ImportTables::ExerciseTable) == 0;
        const QString selection = table.courseFiveOnwards
                                      ? QStringLiteral(" WHERE %1>=?").arg(quoted(ImportTables::CourseColumn))
                                      : QString();
        const QVariantList selected = table.courseFiveOnwards ? QVariantList{ImportTables::FirstOwnCourse} : QVariantList{};
        if (exercises)
            // Table and column names come from the program's own constants (ImportTables). The index rows of the exercises deleted below.
            target_.Execute(QStringLiteral("DELETE FROM %1 WHERE %2>=?")
                                .arg(quoted(ImportTables::LetterIndexTable), quoted(ImportTables::LetterIndexKey)),
                            {letterIndexKey(ImportTables::FirstOwnCourse, 0, 0)});
        // Table and column names come from the program's own constants (ImportTables).
        target_.Execute(QStringLiteral("DELETE FROM %1").arg(quoted(table.name)) + selection, selected);

        const QString insert = insertStatement(table, columns);
        const bool students = qstrcmp(table.name, ImportTables::StudentTable) == 0;
        QStringList names;
        for (const TargetColumn& column : columns)
            names << column.name;
        int ordinal = 0;
        eachRow(source_, table.name, table.courseFiveOnwards ? PreviousRows::CourseFiveOnwards : PreviousRows::All,
                [&](const Row& row) {
                    if (students && ordinal >= students_.passwords.size())
                        throw changedSource();
                    const QVariantList values = rowValues(columns, row, students ? ordinal : -1);
                    checkRow(name(table.name), names, values, ordinal + 1);
                    target_.Execute(insert, values);
                    if (exercises)
                        index(columns, values);
                    ++ordinal;
                });
        if (students && ordinal != students_.passwords.size())
            throw changedSource();
    }

private:
    static ImportFailure changedSource()
    {
        return ImportFailure(MsgText(Msg::PreviousSourceChanged));
    }

    static QString insertStatement(const ImportTable& table, const QList<TargetColumn>& columns)
    {
        // Table and column names come from the program's own constants (ImportTables), only those the target has.
        if (columns.isEmpty())
            return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(table.name));
        QStringList names;
        QStringList marks;
        for (const TargetColumn& column : columns) {
            names << Statements::quoted(column.name);
            marks << QStringLiteral("?");
        }
        // The names come from the program's own constants; every value is a bound mark.
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(quoted(table.name), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    }

    QVariantList rowValues(const QList<TargetColumn>& columns, const Row& row, int student) const
    {
        QVariantList values;
        values.reserve(columns.size());
        for (const TargetColumn& column : columns) {
            QVariant value;
            if (column.kind == K::StudentPassword)
                value = students_.passwords.at(student);
            else if (column.kind == K::TeacherPassword)
                value = teacherPassword_;
            else if (column.source >= 0 && column.source < row.size())
                value = importedValue(row[column.source], column.kind);
            if (value.isNull() && column.notNull)
                value = column.fallback;
            values << value;
        }
        return values;
    }

    // The letter index of a copied exercise, so the targeted practice offers it.
    void index(const QList<TargetColumn>& columns, const QVariantList& values)
    {
        const int course = columnIndex(columns, ImportTables::ExerciseKeyColumns[0]);
        const int lesson = columnIndex(columns, ImportTables::ExerciseKeyColumns[1]);
        const int exercise = columnIndex(columns, ImportTables::ExerciseKeyColumns[2]);
        const int text = columnIndex(columns, ImportTables::ExerciseText);
        if (course < 0 || lesson < 0 || exercise < 0 || text < 0 || values[text].isNull())
            return;
        Indexar_Lletres(target_, values[course].toInt(), values[lesson].toInt(), values[exercise].toInt(),
                        values[text].toString());
    }

    Cliente& target_;
    PreviousDatabase& source_;
    const SourceStudents& students_;
    QVariant teacherPassword_;
};

// The rows of the uncopied per-student tables follow their student to his imported code; the
// rows of every other student go. Codes pass through a mark far below any code (the teacher's
// are 0 and below), so a swap (1 -> 7 while 7 -> 1) cannot chain.
void remapStudentRows(Cliente& cliente, const QHash<qint64, qint64>& remap)
{
    constexpr qint64 Mark = -(qint64(1) << 40);
    const QStringList present = cliente.TableNames();
    for (const char* table : ImportTables::StudentRowTables) {
        if (!present.contains(QLatin1String(table), Qt::CaseInsensitive))
            continue;
        const QString t = quoted(table);
        const QString student = quoted(ImportTables::StudentColumn);
        // Table and column names come from the program's own constants (ImportTables).
        const QString move = QStringLiteral("UPDATE %1 SET %2=? WHERE %2=?").arg(t, student);
        for (auto it = remap.cbegin(); it != remap.cend(); ++it)
            if (it.value() >= 1)
                cliente.Execute(move, {Mark - it.value(), it.key()});
        // Unmatched students' rows go; the moved ones come back from their marks (same constants).
        cliente.Execute(QStringLiteral("DELETE FROM %1 WHERE %2>=?").arg(t, student), {1});
        cliente.Execute(QStringLiteral("UPDATE %1 SET %2=?-%2 WHERE %2<=?").arg(t, student), {Mark, Mark - 1});
    }
    // The records the marks gone with them had gone with go too.
    StudentMark::ForgetRecordsWithoutMark(cliente);
}

// The first settings row gets the teacher password in use and the fixed values; a source whose
// settings were never saved gets a row of them, so the target never lacks its teacher password.
void writeSettings(Cliente& cliente, const QVariant& teacherPassword)
{
    QStringList columns{quoted(ImportTables::SettingsPassword)};
    QVariantList values{teacherPassword};
    for (const char* column : ImportTables::FingerColourColumns) {
        columns << quoted(column);
        values << ImportTables::FingerColour;
    }
    for (const char* column : ImportTables::TestTimeColumns) {
        columns << quoted(column);
        values << name(ImportTables::TestTime);
    }
    columns << quoted(ImportTables::SettingsBackupStamp);
    values << QStringLiteral(" ");
    const QString table = quoted(ImportTables::SettingsTable);
    // Table and column names come from the program's own constants (ImportTables). The first row, as the settings are read.
    if (cliente.Execute(QStringLiteral("UPDATE %1 SET %2=? WHERE rowid=(SELECT MIN(rowid) FROM %1)")
                            .arg(table, columns.join(QStringLiteral("=?,"))),
                        values)
        > 0)
        return;
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    // Table and column names come from the program's own constants (ImportTables).
    cliente.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                    values);
}

} // namespace

void PreviousVersionImport::Run(const std::function<void(int)>& step) const
{
    try {
        if (samePlace(source, target))
            throw ImportFailure(MsgText(Msg::PreviousSameFile));
        // Never read: a school's data of the previous version is far smaller.
        if (const qint64 size = QFileInfo(source).size(); size > MaxSourceBytes)
            throw ImportFailure(PreviousDatabase::TooLargeText(size));
        QString problem;
        if (const int refused = Cliente::CheckProgramDatabase(target, &problem); refused != 0) {
            LogFailureDetail(target, problem);
            const FailureClass failureClass = ClassOf(Failure::database(DatabaseError(refused, problem), target));
            throw ImportFailure(MsgText(Msg::PreviousTargetNotOurs, QDir::toNativeSeparators(target)) + QStringLiteral("\r\r")
                                + FailureSentence(failureClass, target));
        }
        const std::unique_ptr<PreviousDatabase> from = PreviousDatabase::Open(source);
        for (const ImportTable& table : ImportTables::copied())
            if (!from->HasTable(name(table.name)))
                throw ImportFailure(MsgText(Msg::PreviousTableMissing, name(table.name)));

        // Slow by design: done before the write lock is taken.
        tell(step, 0);
        const SourceStudents students = readSourceStudents(*from, hashThreads);

        Cliente cliente;
        cliente.setBusyTimeout(busyTimeoutMs);
        cliente.ObrirBD(target);
        // Every table is replaced: nobody else may be inside until the end.
        const ExclusiveUse alone = takeAlone(cliente);
        Transaction transaction(cliente);
        const QHash<qint64, qint64> remap = studentCodeRemap(targetStudents(cliente), students.names);
        Copy copy(cliente, *from, students, teacherPassword);
        int done = 0;
        for (const ImportTable& table : ImportTables::copied()) {
            tell(step, ++done);
            copy.table(table);
        }
        remapStudentRows(cliente, remap);
        writeSettings(cliente, teacherPassword);
        transaction.Commit();
        // The planner's statistics of the tables filled or emptied here.
        QStringList changed;
        for (const ImportTable& table : ImportTables::copied())
            changed << name(table.name);
        const QStringList present = cliente.TableNames();
        for (const char* table : ImportTables::StudentRowTables)
            if (present.contains(QLatin1String(table), Qt::CaseInsensitive))
                changed << QLatin1String(table);
        cliente.AnalyseTables(changed);
    } catch (const ImportFailure&) {
        throw;
    } catch (const PreviousDatabaseError& error) {
        throw ImportFailure(error.Description());
    } catch (const DatabaseError& error) {
        LogDatabaseError(error);
        // A repeated key comes with the source (two students with one code), not from the teacher.
        if (error.Number() == DatabaseError::DuplicateKey)
            throw ImportFailure(MsgText(Msg::ImportDuplicate, QDir::toNativeSeparators(source)));
        throw ImportFailure(DatabaseErrorText(error, runningLanguage()));
    } catch (const std::exception& error) {
        LogFailureDetail(QStringLiteral("previous-version import"), QString::fromLocal8Bit(error.what()));
        throw ImportFailure(MsgText(Msg::InternalFailure));
    }
}
