#include "administration/StudentTransfer.h"

#include "core/DatabaseErrorMessage.h"
#include "db/Cliente.h"
#include "db/SqliteSupport.h"
#include "db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <sodium.h>

#include <filesystem>

namespace StudentTransfer {

namespace {

// The tables a transfer file carries, in the order they are written and sealed.
const QStringList Tables = {QStringLiteral("ALUMNOS"), QStringLiteral("EJER_ALUM"), QStringLiteral("EJER_LETRAS")};
// The transfer file's table holding its MAC, and the main database's table of the secret.
const QString SealTable = QStringLiteral("KX_FIRMA");
const QString SecretTable = QStringLiteral("CLAVE_TRASPASO");
constexpr int SecretBytes = 32;

void advance(const Step& step, int times = 1)
{
    if (step)
        for (int i = 0; i < times; ++i)
            step();
}

Error fromDatabase(const DatabaseError& error)
{
    Error::Kind kind = Error::Other;
    if (error.Number() == DatabaseError::RecordLocked || error.Number() == DatabaseError::DatabaseInUse)
        kind = Error::PermissionDenied;
    else if (error.Number() == DatabaseError::FileNotFound)
        kind = Error::NotFound;
    return Error(error.Number(), error.Description(), kind);
}

bool hasTable(Cliente& cliente, const QString& table)
{
    const QStringList tables = cliente.Taules();
    return std::any_of(tables.cbegin(), tables.cend(),
                       [&](const QString& name) { return name.compare(table, Qt::CaseInsensitive) == 0; });
}

struct Column
{
    QString name;
    QString type;
};

// The columns of a table of the main database, in order, with their declared types.
QList<Column> columnsOf(Cliente& cliente, const QString& table)
{
    QList<Column> columns;
    for (const SqlDialect::Column& column : cliente.Columnes(table))
        columns.append({column.name, column.type});
    return columns;
}

// The main column of that name (case ignored), or empty.
QString mainColumn(const QList<Column>& columns, const QString& name)
{
    for (const Column& column : columns)
        if (column.name.compare(name, Qt::CaseInsensitive) == 0)
            return column.name;
    return QString();
}

// Inserts one row; the column names are the main table's own.
void insertRow(Cliente& cliente, const QString& table, const QStringList& names, const QVariantList& values)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted << SqliteSupport::quoted(name);
    QStringList marks;
    for (int i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    // `table` is one of Tables; the column names come from the main database's schema.
    cliente.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, quoted.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                    values);
}

QByteArray secretOf(Cliente& main)
{
    if (!hasTable(main, SecretTable))
        throw Error(NoTransferKey,
                    QStringLiteral("La base de datos del programa no tiene la tabla de la clave de traspaso de "
                                   "alumnos: actualice la base de datos para exportar o importar alumnos."));
    const auto stored = [&main] {
        // SecretTable is the program's own constant.
        Recordset rs = main.ObrirRecordset(QStringLiteral("SELECT Secreto FROM %1").arg(SecretTable));
        return rs.Eof() ? QByteArray() : rs.Fields(QStringLiteral("Secreto")).Value().toByteArray();
    };
    QByteArray secret = stored();
    if (secret.size() == SecretBytes)
        return secret;
    Transaction transaction(main);
    secret = stored();
    if (secret.size() != SecretBytes) {
        if (sodium_init() < 0)
            throw Error(Error::Other, QStringLiteral("libsodium could not be initialised"));
        secret.resize(SecretBytes);
        randombytes_buf(secret.data(), SecretBytes);
        // Table names come from the program's own constants above, never from a file.
        main.Execute(QStringLiteral("DELETE FROM %1").arg(SecretTable));
        main.Execute(QStringLiteral("INSERT INTO %1 (Secreto) VALUES (?)").arg(SecretTable), {secret});
    }
    transaction.Commit();
    return secret;
}

// One value, typed and length-prefixed, so no two different rows encode alike.
void encode(QByteArray& out, const QVariant& value)
{
    if (value.isNull()) {
        out += "N;";
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        out += 'I' + QByteArray::number(value.toLongLong()) + ';';
        return;
    case QMetaType::Double:
        out += 'R' + QByteArray::number(value.toDouble(), 'g', 17) + ';';
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        out += 'B' + QByteArray::number(bytes.size()) + ':' + bytes;
        return;
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        out += 'T' + QByteArray::number(text.size()) + ':' + text;
        return;
    }
    }
}

// The three tables of a transfer file, columns and rows in file order.
QByteArray canonical(Cliente& transfer)
{
    QByteArray out;
    for (const QString& table : Tables) {
        // `table` is one of the program's own table names.
        Recordset rs = transfer.ObrirRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
        encode(out, table);
        const QStringList names = rs.FieldNames();
        out += 'C' + QByteArray::number(names.size()) + ';';
        for (const QString& name : names)
            encode(out, name.toUpper());
        out += 'R' + QByteArray::number(rs.RecordCount()) + ';';
        for (; !rs.Eof(); rs.MoveNext())
            for (int i = 0; i < names.size(); ++i)
                encode(out, rs.Fields(i).Value());
    }
    return out;
}

QByteArray mac(const QByteArray& secret, const QByteArray& data)
{
    if (sodium_init() < 0)
        throw Error(Error::Other, QStringLiteral("libsodium could not be initialised"));
    unsigned char out[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(secret.constData()), secret.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(data.constData()), data.size());
    crypto_auth_hmacsha256_final(&state, out);
    return QByteArray(reinterpret_cast<const char*>(out), sizeof out).toHex();
}

QString rootFolder(const QString& root)
{
    const QFileInfo info(root);
    if (!info.isDir())
        throw Error(76, QStringLiteral("No se encuentra la unidad %1").arg(QDir::toNativeSeparators(root)), Error::NotFound);
    if (!info.isReadable() || !info.isExecutable())
        throw Error(PermissionDenied, QStringLiteral("Permiso denegado: %1").arg(QDir::toNativeSeparators(root)),
                    Error::PermissionDenied);
    return info.absoluteFilePath();
}

void renameOver(const QString& from, const QString& to)
{
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), error);
    if (error)
        throw Error(error == std::errc::permission_denied ? PermissionDenied : PathFileAccessError,
                    QString::fromStdString(error.message()),
                    error == std::errc::permission_denied ? Error::PermissionDenied : Error::Other);
}

} // namespace

QString FileName(const QString& cNombreAlumno)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    QString part = cNombreAlumno.left(5);
    for (QChar& c : part)
        if (c == QLatin1Char(' ') || c.unicode() < 0x20 || c.unicode() == 0x7F || forbidden.contains(c))
            c = QLatin1Char('_');
    return (QStringLiteral("KX-") + part + QStringLiteral(".MDB")).toUpper();
}

bool IsTransferFileName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^KX-.{0,5}\.MDB$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(name).hasMatch();
}

QStringList FilesEndingIn(const QString& root, const QString& suffix)
{
    const QDir dir(rootFolder(root));
    QStringList names;
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase))
        if (file.fileName().endsWith(suffix, Qt::CaseInsensitive))
            names << file.fileName();
    return names;
}

QStringList TransferFiles(const QString& root)
{
    QStringList names;
    for (const QString& name : FilesEndingIn(root, QStringLiteral(".MDB")))
        if (IsTransferFileName(name))
            names << name;
    return names;
}

QByteArray Seal(Cliente& main, Cliente& transfer)
{
    return mac(secretOf(main), canonical(transfer));
}

QString Export(Cliente& main, int code, const QString& cNombreAlumno, const QString& root, bool removeRows,
               const Step& step)
{
    try {
        const QString folder = rootFolder(root);
        const QByteArray secret = secretOf(main);
        const QString target = QDir(folder).filePath(FileName(cNombreAlumno));
        if (QFileInfo(target).absolutePath() != folder)
            throw Error(PathFileAccessError, QStringLiteral("Nombre de archivo no válido"));

        for (const QString& old : TransferFiles(folder))
            if (!QFile::remove(QDir(folder).filePath(old)))
                throw Error(PermissionDenied, QStringLiteral("Permiso denegado: %1").arg(old), Error::PermissionDenied);

        QList<Recordset> sources;
        sources << main.ObrirRecordset(QStringLiteral("SELECT * FROM ALUMNOS WHERE CODIGO=?"), {code});
        advance(step);
        sources << main.ObrirRecordset(QStringLiteral("SELECT * FROM EJER_ALUM WHERE ALUMNO=?"), {code});
        advance(step);
        sources << main.ObrirRecordset(QStringLiteral("SELECT * FROM EJER_LETRAS WHERE ALUMNO=?"), {code});
        advance(step, 2);

        // Only the main tables' columns and declared types: no key, index, default or counter.
        QStringList statements;
        for (const QString& table : Tables) {
            QStringList definitions;
            for (const Column& column : columnsOf(main, table))
                definitions << SqliteSupport::quoted(column.name) + QLatin1Char(' ') + column.type;
            statements << QStringLiteral("CREATE TABLE %1 (%2)").arg(table, definitions.join(QStringLiteral(", ")));
        }
        statements << QStringLiteral("CREATE TABLE %1 (MAC TEXT)").arg(SealTable);

        QTemporaryFile temporary(QDir(folder).filePath(QStringLiteral(".kx-XXXXXX.tmp")));
        if (!temporary.open())
            throw Error(PermissionDenied, QStringLiteral("Permiso denegado: %1").arg(QDir::toNativeSeparators(folder)),
                        Error::PermissionDenied);
        temporary.close();
        Cliente::CrearBD(temporary.fileName(), statements);
        advance(step, 5);
        {
            Cliente transfer;
            transfer.ObrirBD(temporary.fileName(), QStringLiteral("ALUMNOS"));
            Transaction transaction(transfer);
            for (int t = 0; t < Tables.size(); ++t) {
                Recordset& rs = sources[t];
                const QStringList names = rs.FieldNames();
                for (; !rs.Eof(); rs.MoveNext()) {
                    QVariantList values;
                    for (int i = 0; i < names.size(); ++i)
                        values << rs.Fields(i).Value();
                    insertRow(transfer, Tables[t], names, values);
                }
                advance(step);
            }
            // Table names come from the program's own constants above, never from a file.
            transfer.Execute(QStringLiteral("INSERT INTO %1 (MAC) VALUES (?)").arg(SealTable),
                             {QString::fromLatin1(mac(secret, canonical(transfer)))});
            transaction.Commit();
            transfer.TancarBD();
        }
        // A temporary file is private to its owner; the transfer file is an ordinary one.
        QFile::setPermissions(temporary.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                        | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        renameOver(temporary.fileName(), target);
        temporary.setAutoRemove(false);
        advance(step, 5);

        if (removeRows) {
            // Only once the file is complete; all three or none.
            Transaction transaction(main);
            main.Execute(QStringLiteral("DELETE FROM ALUMNOS WHERE CODIGO=?"), {code});
            main.Execute(QStringLiteral("DELETE FROM EJER_ALUM WHERE Alumno=?"), {code});
            main.Execute(QStringLiteral("DELETE FROM EJER_LETRAS WHERE Alumno=?"), {code});
            transaction.Commit();
        }
        return target;
    } catch (const DatabaseError& error) {
        throw fromDatabase(error);
    }
}

Import ImportFile(Cliente& main, const QString& file, const std::function<bool()>& acceptUnverified, const Step& step)
{
    try {
        QTemporaryDir work;
        const QString copy = work.filePath(QStringLiteral("transfer.mdb"));
        if (!QFileInfo::exists(file))
            throw Error(FileNotFound, QStringLiteral("No se encuentra el archivo %1").arg(QDir::toNativeSeparators(file)),
                        Error::NotFound);
        // A save into the file cut short leaves its journal beside it; a copy without the
        // journal would be read half-written. Rolled back where the volume allows, else said.
        if (Cliente::CheckDatabaseFile(file, nullptr, QStringLiteral("ALUMNOS"), Cliente::Access::ReadOnly)
            == DatabaseError::NotClosedProperly)
            throw Error(DatabaseError::NotClosedProperly,
                        DatabaseErrorText(DatabaseError(DatabaseError::NotClosedProperly, file)));
        if (!work.isValid() || !QFile::copy(file, copy))
            throw Error(PathFileAccessError,
                        QStringLiteral("No se puede leer el archivo %1").arg(QDir::toNativeSeparators(file)));
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        advance(step, 3);

        QString problem;
        if (Cliente::CheckDatabaseFile(copy, &problem, QStringLiteral("ALUMNOS")) != 0)
            throw Error(NotATransferFile, QStringLiteral("El archivo %1 no es un archivo de datos de alumno de este programa.")
                                              .arg(QFileInfo(file).fileName()));
        Cliente transfer;
        transfer.ObrirBD(copy, QStringLiteral("ALUMNOS"));
        advance(step);

        QList<Recordset> sources;
        // Table names come from the program's own constants above, never from a file.
        for (const QString& table : Tables)
            sources << transfer.ObrirRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
        advance(step);
        if (sources[0].RecordCount() == 0)
            throw Error(NotATransferFile, QStringLiteral("El archivo %1 no contiene los datos de ningún alumno.")
                                              .arg(QFileInfo(file).fileName()));

        Import result;
        const QByteArray expected = Seal(main, transfer);
        if (hasTable(transfer, SealTable)) {
            // Table names come from the program's own constants above, never from a file.
            Recordset seal = transfer.ObrirRecordset(QStringLiteral("SELECT MAC FROM %1").arg(SealTable));
            const QByteArray stored = seal.RecordCount() == 1 ? seal.Fields(0).toString().toLatin1() : QByteArray();
            result.verified = stored.size() == expected.size()
                              && sodium_memcmp(stored.constData(), expected.constData(), expected.size()) == 0;
        }
        if (!result.verified && !(acceptUnverified && acceptUnverified()))
            throw Error(NotATransferFile,
                        QStringLiteral("El archivo %1 no ha sido creado por este programa o ha sido modificado: "
                                       "no se importarán los datos.")
                            .arg(QFileInfo(file).fileName()));

        QList<QList<Column>> mainColumns;
        for (const QString& table : Tables)
            mainColumns << columnsOf(main, table);

        Transaction transaction(main);
        for (int t = 0; t < Tables.size(); ++t) {
            Recordset& rs = sources[t];
            const QStringList names = rs.FieldNames();
            for (; !rs.Eof(); rs.MoveNext()) {
                QStringList columns;
                QVariantList values;
                for (int i = 0; i < names.size(); ++i) {
                    const QString column = mainColumn(mainColumns[t], names[i]);
                    if (column.isEmpty() || column.compare(QLatin1String("CODIGO"), Qt::CaseInsensitive) == 0
                        || (t > 0 && column.compare(QLatin1String("ALUMNO"), Qt::CaseInsensitive) == 0))
                        continue;
                    const QVariant value = rs.Fields(i).Value();
                    if (value.isNull())
                        continue; // the column's own default
                    columns << column;
                    values << value;
                }
                if (t > 0) {
                    columns << mainColumn(mainColumns[t], QStringLiteral("Alumno"));
                    values << result.code;
                }
                insertRow(main, Tables[t], columns, values);
                if (t == 0) {
                    Recordset id = main.ObrirRecordset(QStringLiteral("SELECT last_insert_rowid() AS CODIGO"));
                    result.code = id.Fields(QStringLiteral("CODIGO")).toInt();
                }
            }
            advance(step);
        }
        transaction.Commit();
        transfer.TancarBD();
        advance(step, 4);
        return result;
    } catch (const DatabaseError& error) {
        throw fromDatabase(error);
    }
}

} // namespace StudentTransfer
