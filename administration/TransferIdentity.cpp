#include "administration/TransferIdentity.h"

#include "administration/TransferMerge.h"
#include "db/Cliente.h"

#include <QHash>

namespace TransferIdentity {

namespace {

using StudentMark::Record;

const QString PasswordSetColumn = QStringLiteral("PasswordSet");

Record recordOf(const TransferFileHolder::Student& student)
{
    return {student.name, student.passwordRecord, student.registered};
}

TransferFileHolder::Student studentOf(const Record& record, const QString& mark)
{
    return {record.name, QVariant(), record.passwordRecord, record.registered, mark};
}

// Whether one of the file's records is the student of one of those kept here.
bool linked(const QList<Record>& fromFile, const QList<Record>& kept, const QString& mark)
{
    for (const Record& mine : fromFile)
        for (const Record& record : kept)
            if (TransferFileHolder::IsHisRecord(studentOf(mine, mark), studentOf(record, mark)))
                return true;
    return false;
}

// Whether the database keeps when each password was set (a server schema of an earlier release
// lacks the column until its owner opens it).
bool passwordDatesKept(Cliente& main)
{
    for (const TableColumn& column : main.ColumnsOf(QStringLiteral("ALUMNOS")))
        if (column.name.compare(PasswordSetColumn, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Every record kept of the student whose code it is: his row here, the one beside his mark and
// every one his mark has gone with.
QList<Record> keptOf(Cliente& main, int code)
{
    QList<Record> records = StudentMark::RecordsOf(main, code);
    Recordset row = main.ObrirRecordset(QStringLiteral("SELECT Nombre, Clave, Fecha_Alta FROM ALUMNOS WHERE CODIGO=?"), {code});
    if (!row.Eof())
        records.prepend({row.Fields(0).toString(), row.Fields(1).toString(), row.Fields(2).toString()});
    return records;
}

// The student whose row is that record exactly (name, registration date and password hash, whose
// salt is his alone; the first such student when earlier imports left several), among those
// who bear no mark where `unmarkedOnly`.
std::optional<int> byHisVeryRow(Cliente& main, const Record& record, bool unmarkedOnly)
{
    if (record.passwordRecord.isEmpty())
        return std::nullopt;
    const bool marksKept = unmarkedOnly && StudentMark::Kept(main);
    for (Recordset rs = main.ObrirRecordset(marksKept ? QStringLiteral("SELECT CODIGO, Nombre, Fecha_Alta FROM ALUMNOS WHERE Clave=? "
                                                                       "AND CODIGO NOT IN (SELECT Alumno FROM MARCA_ALUMNO) "
                                                                       "ORDER BY CODIGO")
                                                      : QStringLiteral("SELECT CODIGO, Nombre, Fecha_Alta FROM ALUMNOS WHERE Clave=? "
                                                                       "ORDER BY CODIGO"),
                                            {record.passwordRecord});
         !rs.Eof(); rs.MoveNext())
        if (rs.Fields(1).toString() == record.name && rs.Fields(2).toString() == record.registered)
            return rs.Fields(0).toInt();
    return std::nullopt;
}

// The unmarked student whose row is one of `records` exactly, the first of them that one is;
// the record found with him.
std::optional<std::pair<int, Record>> unmarkedRowOf(Cliente& main, const QList<Record>& records)
{
    QHash<QString, int> rows; // name, hash and date -> the first code
    const auto key = [](const QString& name, const QString& hash, const QString& date) {
        return QStringList{name, hash, date}.join(QChar(0));
    };
    const QString select = StudentMark::Kept(main)
                               ? QStringLiteral("SELECT CODIGO, Nombre, Clave, Fecha_Alta FROM ALUMNOS "
                                                "WHERE CODIGO NOT IN (SELECT Alumno FROM MARCA_ALUMNO) ORDER BY CODIGO")
                               : QStringLiteral("SELECT CODIGO, Nombre, Clave, Fecha_Alta FROM ALUMNOS ORDER BY CODIGO");
    for (Recordset rs = main.ObrirRecordset(select); !rs.Eof(); rs.MoveNext())
        rows.insert(key(rs.Fields(1).toString(), rs.Fields(2).toString(), rs.Fields(3).toString()), rs.Fields(0).toInt());
    for (const Record& record : records) {
        if (record.passwordRecord.isEmpty())
            continue;
        const auto at = rows.constFind(key(record.name, record.passwordRecord, record.registered));
        if (at != rows.cend())
            return std::pair{*at, record};
    }
    return std::nullopt;
}

// The student under `code`, and which of his two records holds.
Found foundAt(Cliente& main, int code, const InFile& file, bool takesFileRecord, const QList<Record>& keptOfMark)
{
    const QString mark = file.student.mark;
    Found found{code, false, file.student.passwordRecord, false, false, false};
    found.hisByRecords = linked(file.records(), keptOf(main, code) + keptOfMark, mark);
    const bool dates = passwordDatesKept(main);
    Recordset row = main.ObrirRecordset(dates ? QStringLiteral("SELECT Clave, PasswordSet FROM ALUMNOS WHERE CODIGO=?")
                                              : QStringLiteral("SELECT Clave FROM ALUMNOS WHERE CODIGO=?"),
                                        {code});
    if (row.Eof())
        return found;
    found.rowHere = true;
    found.takesFileRecord = takesFileRecord;
    const QString here = row.Fields(0).toString();
    // Another's file with her mark copied in never gives her its password, whatever its seal.
    found.takesFilePassword = !takesFileRecord && dates && found.hisByRecords && !file.student.passwordRecord.isEmpty()
                              && file.student.passwordRecord != here
                              && TransferMerge::Later(file.passwordSet, row.Fields(1).Value());
    if (!found.takesFileRecord && !found.takesFilePassword)
        found.passwordRecord = here;
    return found;
}

} // namespace

QList<Record> InFile::records() const
{
    return QList<Record>{recordOf(student)} + carried;
}

Match Find(Cliente& main, const InFile& file)
{
    const QString& mark = file.student.mark;
    const Record own = recordOf(file.student);
    const QList<Record> mine = file.records();
    Match match{mark, std::nullopt};
    if (!mark.isEmpty()) {
        if (const std::optional<int> code = StudentMark::StudentOf(main, mark)) {
            // A mark kept before records were kept beside the marks, of a student away since,
            // has nothing to tell her by: her file brings her back.
            const QList<Record> hers = keptOf(main, *code);
            if (file.vouched || hers.isEmpty() || linked(mine, hers, mark)) {
                match.found = foundAt(main, *code, file, false, {});
                return match;
            }
            // A mark that names another student here is no mark of his: he is looked for by his
            // row alone, and comes in as himself, never as her.
            match.mark.clear();
        } else {
            const QList<Record> kept = StudentMark::RecordsOfMark(main, mark);
            const bool keptAreHis = !kept.isEmpty() && (file.vouched || linked(mine, kept, mark));
            if (const auto row = unmarkedRowOf(main, keptAreHis ? mine + kept : mine)) {
                // His row is a record his mark went with before the one his file holds, which this
                // database kept too: the backup restored is older than the file.
                const bool older = !(row->second == own) && kept.contains(own);
                match.found = foundAt(main, row->first, file, older, kept);
                return match;
            }
            // His very row bears a mark of its own (a classmate's mark copied into his file): he
            // is that student, under the mark his row bears.
            if (const std::optional<int> code = byHisVeryRow(main, own, false)) {
                match.mark.clear();
                match.found = foundAt(main, *code, file, false, {});
            }
            return match;
        }
    }
    if (const std::optional<int> code = byHisVeryRow(main, own, false))
        match.found = foundAt(main, *code, file, false, {});
    return match;
}

void Keep(Cliente& main, int code, const QString& mark, const std::optional<Found>& found, const InFile& file)
{
    if (found && found->rowHere && (found->takesFileRecord || found->takesFilePassword)) {
        QStringList columns = {QStringLiteral("Clave=?")};
        QVariantList values = {file.student.passwordRecord};
        if (passwordDatesKept(main)) {
            columns << QStringLiteral("PasswordSet=?");
            values << file.passwordSet;
        }
        if (found->takesFileRecord) {
            columns << QStringLiteral("Nombre=?");
            values << file.student.name;
        }
        values << code;
        // The column names are the program's own, above.
        main.Execute(QStringLiteral("UPDATE ALUMNOS SET %1 WHERE CODIGO=?").arg(columns.join(QStringLiteral(", "))), values);
    }
    if (mark.isEmpty() || StudentMark::Of(main, code) != mark)
        return;
    // His file's record is one his mark has gone with; so are those it carries, where they are
    // his by what is kept of him here (or he is new here): never a classmate's put beside hers.
    StudentMark::Remember(main, mark, recordOf(file.student));
    if (!found || found->hisByRecords)
        for (const Record& record : file.carried)
            StudentMark::Remember(main, mark, record);
}

} // namespace TransferIdentity
