// The copy of the previous version's database into this version's: table order and selections,
// values by target column, the hashed passwords, the letter index, the student-code remap, the
// settings row, and all-or-nothing on failure.
#include "MaintenanceDatabase.h"
#include "PreviousVersionSource.h"

#include "administration/Passwords.h"
#include "maintenance/ImportTables.h"
#include "maintenance/ImportValues.h"
#include "maintenance/PreviousVersionImport.h"
#include "maintenance/StudentCodeRemap.h"

#include <QImage>
#include <QBuffer>
#include <QSqlRecord>
#include <QtTest>

namespace {

// In the server pass the target's rows are on the server: read there through the program's own
// component (its schema's tables, without the server's own key column).
bool onServer()
{
    return !FixtureDatabase::testServer().isEmpty();
}

// Writes a row as "TABLE:v1|v2|..." like dump does for a file. Texts from the two passes are not
// compared with each other; a test takes one dump before the import and one after, both by the
// same route.
QString serverDump(const QString& path, const QStringList& skip)
{
    Cliente reader;
    reader.ObrirBD(path);
    QStringList out;
    for (const QString& table : reader.TableNames()) {
        QStringList lines;
        // Names from the database's own catalogue.
        for (Recordset rs = reader.ObrirRecordset(table); !rs.Eof(); rs.MoveNext()) {
            QStringList values;
            for (int i = 0; i < rs.FieldCount(); ++i) {
                const QString column = table.toUpper() + QLatin1Char('.') + rs.Fields(i).Name().toUpper();
                // A left-out value still puts "~" in its place, so the remaining values keep their
                // positions and a column too many or too few still shows as a difference.
                values << (skip.contains(column, Qt::CaseInsensitive) ? QStringLiteral("~") : rs.Fields(i).toString());
            }
            lines << table + QLatin1Char(':') + values.join(QLatin1Char('|'));
        }
        // The rows are read without an ORDER BY, so their order is the database's choice. Sorting
        // makes two dumps equal whenever the rows are, even if an import wrote them back in
        // another order.
        lines.sort();
        out << lines;
    }
    return out.join(QLatin1Char('\n'));
}

// Joins columns with "/" and rows with ";" and writes NULL as a word, exactly as fileRows does, so
// one expected string serves both the file pass and the server pass.
QString serverRows(const QString& path, const QString& sql, const QVariantList& values)
{
    Cliente reader;
    reader.ObrirBD(path);
    QStringList out;
    for (Recordset rs = reader.ObrirRecordset(sql, values); !rs.Eof(); rs.MoveNext()) {
        QStringList line;
        for (int i = 0; i < rs.FieldCount(); ++i)
            line << (rs.Fields(i).IsNull() ? QStringLiteral("NULL") : rs.Fields(i).toString());
        out << line.join(QLatin1Char('/'));
    }
    return out.join(QLatin1Char(';'));
}

// Every row of every table of a database file, sorted, as text; `skip` names "TABLE.column"
// values left out (salted hashes differ from one import to the next).
QString dump(const QString& path, const QStringList& skip = {})
{
    // From here on the function is the file pass: the table list comes from sqlite_master, which
    // the server does not have.
    if (onServer())
        return serverDump(path, skip);
    const QString name = QStringLiteral("dump");
    QStringList out;
    {
        // The inner braces matter: the QSqlDatabase and its queries must be gone before
        // removeDatabase below, or Qt warns that the connection is still in use and the queries on
        // it stop working.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.open();
        QStringList tables;
        QSqlQuery list(db);
        // SQLite's internal tables, such as sqlite_sequence where it exists, are left out, so a
        // counter that moved is not taken for a changed row.
        list.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
        while (list.next())
            tables << list.value(0).toString();
        for (const QString& table : tables) {
            QSqlQuery rows(db);
            // Names from the database's own catalogue.
            rows.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
            QStringList lines;
            while (rows.next()) {
                QStringList values;
                for (int i = 0; i < rows.record().count(); ++i) {
                    // Table and column are put together in upper case and matched without regard
                    // to case, so "ALUMNOS.CLAVE" in `skip` finds the column declared as Clave.
                    const QString column = table.toUpper() + QLatin1Char('.') + rows.record().fieldName(i).toUpper();
                    values << (skip.contains(column, Qt::CaseInsensitive) ? QStringLiteral("~")
                                                                            : rows.value(i).toString());
                }
                lines << table + QLatin1Char(':') + values.join(QLatin1Char('|'));
            }
            // Sorted table by table, so the lines of one table stay together and the tables keep
            // the name order of the query above.
            lines.sort();
            out << lines;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return out.join(QLatin1Char('\n'));
}

// The rows of a query on the file itself.
QString fileRows(const QString& path, const QString& sql, const QVariantList& values = {})
{
    const QString name = QStringLiteral("rows");
    QStringList out;
    {
        // A connection of its own on the file, apart from the one the fixture holds, so it sees
        // what the import has committed and nothing still pending elsewhere.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        // A statement that fails gives its error text as the result, so the QCOMPARE that asked
        // for the rows prints the reason beside the expected text.
        if (!q.exec())
            return q.lastError().text();
        while (q.next()) {
            QStringList line;
            // NULL is written as a word to tell it from an empty text. A row with 7, NULL and an
            // empty text gives "7/NULL/".
            for (int i = 0; i < q.record().count(); ++i)
                line << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            out << line.join(QLatin1Char('/'));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return out.join(QLatin1Char(';'));
}

// The rows of a query on the target, wherever it keeps them.
QString rows(const QString& path, const QString& sql, const QVariantList& values = {})
{
    // The same SQL goes to SQLite or to the server, so the queries in these tests have to keep to
    // what both understand, and their ORDER BY has to settle the row order whenever several rows
    // are expected.
    return onServer() ? serverRows(path, sql, values) : fileRows(path, sql, values);
}

// Encodes a real 2 by 2 picture in memory. The picture row below calls this twice, once for the
// value and once for what is expected, and relies on the same image giving the same bytes.
QByteArray png()
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The target of the tests: the fixture (students 1 Ana Puig and 2 Joan d'Arc) with more students,
// per-student rows of the tables not copied, a stale index row of an own course.
struct ImportFixture
{
    // Must stay the first member: members are initialised in the order they are declared, and the
    // path of `source` is built from db.dir.
    MaintenanceDatabase db;
    QString source = db.dir.filePath(QStringLiteral("PULSORIA50.MDB"));
    // Hashed once and kept. Because the hashes are salted, hashing the same word again would give
    // another text, and the tests compare the stored text with this very one.
    QString teacher = Passwords::Hash(QStringLiteral("mestre"));

    // `access`: the source is the Access file of the same tables and rows.
    explicit ImportFixture(bool access = false)
    {
        if (access)
            PreviousVersionSource::createAccess(source);
        else
            PreviousVersionSource::create(source);
        // Without a WHERE it sets each settings row, so this hash is the password in use that the
        // import has to carry over.
        db.cliente.Execute(QStringLiteral("UPDATE CONFIG SET Clave=?"), {teacher});
        // Codes 3 and 4 differ only in case and a trailing blank, so that name is ambiguous. In
        // Asistencia the day in `fecha` repeats the student's old code, which lets a test see
        // whose row moved: "07/10/26" began as student 7's. Code 0 is the teacher's and 99 belongs
        // to nobody. The index row 59999 lies in the range of course 5. With the two students
        // already there the table has 2 + 4 = 6.
        for (const char* sql : {
                 "INSERT INTO ALUMNOS (CODIGO, Nombre) VALUES (3, 'Pere'), (4, 'pere '), (5, 'Laia'), (7, 'Marc')",
                 "DELETE FROM Asistencia",
                 "INSERT INTO Asistencia (Alumno, fecha) VALUES (1, '01/10/26'), (2, '02/10/26'), (3, '03/10/26'), "
                 "(5, '05/10/26'), (7, '07/10/26'), (0, '00/10/26'), (99, '09/10/26')",
                 "INSERT INTO indletras (curlecejer, LETRA, cantidad) VALUES (59999, 'z', 4)",
             })
            db.cliente.Execute(QString::fromLatin1(sql));
    }

    PreviousVersionImport job(const QString& target = QString()) const
    {
        // Returned by value, so a test can change the source or the target before calling Run. The
        // teacher's password is passed as the stored hash, not in clear, and the wait for a busy
        // database is cut to 50 ms so that the busy case ends quickly.
        PreviousVersionImport import;
        import.source = source;
        import.target = target.isEmpty() ? db.path : target;
        import.teacherPassword = teacher;
        import.busyTimeoutMs = 50;
        return import;
    }

    // An empty answer means that Run ended without an ImportFailure. An exception of another type
    // is not caught here and fails the test that called it.
    QString failureOf(const PreviousVersionImport& import) const
    {
        try {
            import.Run();
        } catch (const ImportFailure& failure) {
            return failure.Description();
        }
        return QString();
    }
};

} // namespace

// Tests the parts first (column lists, value conversion, defaults, matching by name) and then
// whole imports. Each whole import builds its own ImportFixture, runs a job on it and reads the
// target back through rows or dump. The class has no fields, so nothing passes from one test to
// the next and they can run singly or in another order.
class TestPreviousVersionImport : public QObject
{
    Q_OBJECT

private:
    // Kept out of the slots so that Qt Test does not run it as a test. The _data slots call it,
    // and their tests then run twice, with `access` false and true.
    static void sourceKinds()
    {
        QTest::addColumn<bool>("access");
        QTest::newRow("SQLite source") << false;
        QTest::newRow("Access source") << true;
    }

private slots:
    // Compares names and order, not just the set of names: a column added to the schema, dropped
    // or moved without the same change in ImportTables fails here, before it can shift values in
    // an import.
    void tablesFollowTheSchema()
    {
        QTemporaryDir dir;
        const QString path = FixtureDatabase::createSchemaDatabase(dir.filePath(QStringLiteral("schema.db")));
        for (const ImportTable& table : ImportTables::copied()) {
            QStringList ours;
            for (const ImportColumn& column : table.columns)
                ours << QString::fromLatin1(column.name).toUpper();
            const QString schema = fileRows(path, QStringLiteral("SELECT upper(name) FROM pragma_table_info(?)"),
                                        {QString::fromLatin1(table.name)});
            QCOMPARE(ours.join(QLatin1Char(';')), schema);
        }
    }

    void valuesGoByTargetColumn_data()
    {
        using T = PreviousValue::Type;
        using K = ImportColumnKind;
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("expected");
        const auto at = [](int y, int mo, int d, int h, int mi, int s) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s)); };
        // Access keeps a bare time of day as a moment on 30 December 1899, its day zero, so
        // 00:01:30 on that day is a duration of 90 seconds.
        QTest::newRow("time of day") << int(T::DateTime) << QVariant(at(1899, 12, 30, 0, 1, 30)) << int(K::Duration)
                                     << QVariant(QStringLiteral("00:01:30"));
        // One whole day after day zero plus one hour: 24 + 1 = 25 hours. Taking just the time part
        // would give 01:00:00 and lose the day.
        QTest::newRow("25 hours") << int(T::DateTime) << QVariant(at(1899, 12, 31, 1, 0, 0)) << int(K::Duration)
                                  << QVariant(QStringLiteral("25:00:00"));
        QTest::newRow("time as text") << int(T::Text) << QVariant(QStringLiteral("00:05:00")) << int(K::Duration)
                                      << QVariant(QStringLiteral("00:05:00"));
        QTest::newRow("date") << int(T::DateTime) << QVariant(at(2005, 3, 4, 0, 0, 0)) << int(K::Date)
                              << QVariant(QStringLiteral("2005-03-04"));
        QTest::newRow("date and time") << int(T::DateTime) << QVariant(at(2005, 3, 4, 10, 11, 12)) << int(K::DateTime)
                                       << QVariant(QStringLiteral("2005-03-04T10:11:12"));
        QTest::newRow("yes") << int(T::YesNo) << QVariant(true) << int(K::Plain) << QVariant(1);
        QTest::newRow("no") << int(T::YesNo) << QVariant(false) << int(K::Plain) << QVariant(0);
        // An empty stamp becomes a single blank, not an empty text or a null; the settings tests
        // below expect the same blank in `copia`.
        QTest::newRow("empty backup stamp") << int(T::Text) << QVariant(QString()) << int(K::BackupStamp)
                                            << QVariant(QStringLiteral(" "));
        QTest::newRow("backup stamp") << int(T::Text) << QVariant(QStringLiteral("01/02/05 10:00")) << int(K::BackupStamp)
                                      << QVariant(QStringLiteral("01/02/05 10:00"));
        // The line ends become a single \n and the blanks and line ends around the text go, while
        // the break between the two words stays.
        QTest::newRow("model text") << int(T::Text) << QVariant(QStringLiteral(" Hola\r\nmundo\r\n")) << int(K::ModelText)
                                    << QVariant(QStringLiteral("Hola\nmundo"));
        QTest::newRow("picture") << int(T::Bytes) << QVariant(png()) << int(K::Picture) << QVariant(png());
        // The length is given because the data begins with a zero byte, at which a plain C string
        // would end. Bytes that cannot be read as an image come in as null rather than failing the
        // import.
        QTest::newRow("not a picture") << int(T::Bytes) << QVariant(QByteArray("\x00\xff", 2)) << int(K::Picture)
                                       << QVariant();
        QTest::newRow("null") << int(T::Null) << QVariant() << int(K::Duration) << QVariant();
        QTest::newRow("real") << int(T::Real) << QVariant(2.5) << int(K::Plain) << QVariant(2.5);
    }

    void valuesGoByTargetColumn()
    {
        QFETCH(int, type);
        QFETCH(QVariant, value);
        QFETCH(int, kind);
        QFETCH(QVariant, expected);
        const QVariant got = importedValue({PreviousValue::Type(type), value}, ImportColumnKind(kind));
        // Checked on its own because a null and an empty text both turn into an empty byte array,
        // which the next line could not tell apart.
        QCOMPARE(got.isNull(), expected.isNull());
        // Compared as bytes, so the type held does not matter: an int 1 and a 64-bit 1 both read
        // "1". Pictures are compared byte for byte.
        QCOMPARE(got.toByteArray(), expected.toByteArray());
    }

    // The input is the text of a column's DEFAULT as the schema declares it, so it has to be read
    // as an SQL literal.
    void declaredDefaults()
    {
        QCOMPARE(declaredDefault(QStringLiteral("0")), QVariant(0LL));
        // Inside an SQL text literal a doubled quote stands for one: the outer quotes go and
        // 'd''x' becomes d'x.
        QCOMPARE(declaredDefault(QStringLiteral("'d''x'")), QVariant(QStringLiteral("d'x")));
        // A column with no default and one declared DEFAULT NULL give the same answer, a null.
        QVERIFY(declaredDefault(QString()).isNull());
        QVERIFY(declaredDefault(QStringLiteral("NULL")).isNull());
    }

    void remapByName_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("imported");
        QTest::addColumn<QString>("expected");
        // "code=name" lists; expected "old>new" in old-code order.
        QTest::newRow("same name once") << "1=Ana Puig" << "7= ana PUIG " << "1>7";
        // A name found twice on either side gives no entry at all. Taking the first match could
        // hand one pupil's work to another of the same name.
        QTest::newRow("twice among the imported") << "1=Joan" << "8=Joan;9=JOAN" << "";
        QTest::newRow("twice among the current") << "3=Pere;4=pere " << "10=Pere" << "";
        QTest::newRow("no match") << "5=Laia" << "10=Pere" << "";
        // Both pairs have to be applied in one step. Moving 1's rows to 7 and then 7's rows to 1
        // would leave the rows of both students under code 1.
        QTest::newRow("swap") << "1=Marc;7=Ana" << "1=Ana;7=Marc" << "1>7;7>1";
        // Blank names never count as a match, even though the code is 6 on both sides; equal codes
        // alone say nothing about who the student is.
        QTest::newRow("no name") << "6= " << "6=" << "";
    }

    void remapByName()
    {
        QFETCH(QString, current);
        QFETCH(QString, imported);
        QFETCH(QString, expected);
        // Splits each item at its first "=" and takes all that follows as the name, blanks
        // included, so the trimming under test is left to studentCodeRemap. "7= ana PUIG " gives
        // code 7 and " ana PUIG ".
        const auto parse = [](const QString& list) {
            QList<StudentName> students;
            for (const QString& item : list.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                students.append({item.section(QLatin1Char('='), 0, 0).toLongLong(), item.section(QLatin1Char('='), 1)});
            return students;
        };
        const QHash<qint64, qint64> remap = studentCodeRemap(parse(current), parse(imported));
        // A QHash has no fixed order, so the old codes are sorted to make the text comparable.
        QList<qint64> olds = remap.keys();
        std::sort(olds.begin(), olds.end());
        QStringList got;
        for (qint64 old : olds)
            got << QStringLiteral("%1>%2").arg(old).arg(remap.value(old));
        QCOMPARE(got.join(QLatin1Char(';')), expected);
    }

    // The same tables and rows come in alike from either kind of source.
    void copiesTheTablesWithTheirSelections_data() { sourceKinds(); }

    void copiesTheTablesWithTheirSelections()
    {
        QFETCH(bool, access);
        ImportFixture f(access);
        f.job().Run();
        const QString& t = f.db.path;
        // Built-in courses stay, the source's built-in one does not come, own ones are replaced.
        QCOMPARE(rows(t, "SELECT Curso, Nombre FROM CURSOS ORDER BY Curso"),
                 QString::fromUtf8("1/Aprendizaje;2/Alfanumérico;5/Propio;6/Otro"));
        QCOMPARE(rows(t, "SELECT Curso, codigo, Nombre FROM LECCIONES ORDER BY 1, 2"),
                 QStringLiteral("1/1/Fila dominante;1/2/Fila superior;5/1/Primera;6/2/Segunda"));
        // The index keys checked next follow from these codes as course * 10000 + lesson * 100 +
        // exercise: 6/2/3 gives 60203. Letters are counted in lower case and blanks are not
        // counted, so "Hola mundo" has o twice and h once.
        QCOMPARE(rows(t, "SELECT Curso, Leccion, Ejercicio, Texto, tiempo, Velocidad FROM EJERCICIOS ORDER BY 1, 2, 3"),
                 QString::fromUtf8("1/1/1/asdf ñlkj/00:02:00/0;1/1/2/asdf jklñ asdf/00:02:00/0;1/2/1/qwer poiu/00:03:00/0;"
                                   "5/1/1/Hola mundo/00:01:30/1.5;6/2/3/abc/25:00:00/NULL"));
        // The copied exercises are indexed; the built-in ones' rows stay; stale own rows go.
        QCOMPARE(rows(t, "SELECT curlecejer, LETRA, cantidad FROM indletras ORDER BY 1, 2"),
                 QStringLiteral("10101/a/2;50101/a/1;50101/d/1;50101/h/1;50101/l/1;50101/m/1;50101/n/1;50101/o/2;"
                                "50101/u/1;60203/a/1;60203/b/1;60203/c/1"));
        // Extra source columns are skipped; missing ones and Nulls into NOT NULL take the default.
        QCOMPARE(rows(t, "SELECT CODIGO, Nombre, Fecha_Alta, Clase, Acc_Apren, Acc_Alfa, foto FROM ALUMNOS ORDER BY 1"),
                 QStringLiteral("1/Marc/NULL/2/0/0/NULL;7/ ana puig /2004-09-15/1/1/0/NULL;8/Joan d'Arc/NULL/1/0/0/NULL;"
                                "9/JOAN D'ARC/NULL/1/0/0/NULL;10/Pere/NULL/2/0/0/NULL"));
        // Student 7 here is Ana Puig as the target now numbers her. The date column keeps the day
        // alone, while the INTRANET check that follows expects the time of day as well.
        QCOMPARE(rows(t, "SELECT fecha, Alumno, tiempo, PPM, Errores FROM EJER_ALUM"),
                 QStringLiteral("2005-03-04/7/00:01:30/120/2.5"));
        QCOMPARE(rows(t, "SELECT CODIGO, EMISOR, Receptor, fecha, Texto, LEIDO FROM INTRANET"),
                 QStringLiteral("3/-1/7/2005-03-04T10:11:12/Hola/1"));
        QCOMPARE(rows(t, "SELECT Codi, Alumno, Texte FROM EDITORTEXTE"), QStringLiteral("4/7/{\\rtf1 Hola}"));
        QCOMPARE(rows(t, "SELECT Codi, Alumno, Texte FROM PCONTROL"), QStringLiteral("1/7/{\\rtf1 texto}"));
        QCOMPARE(rows(t, "SELECT Clase, Nombre FROM CLASES ORDER BY 1"), QStringLiteral("1/Primero B;2/Segundo"));
        QCOMPARE(rows(t, "SELECT Alumno, LETRA FROM EJER_LETRAS"), QStringLiteral("7/a"));
        QCOMPARE(rows(t, "SELECT WEB, ftp, EXE FROM PULSORIA"), QStringLiteral("www.example.org/NULL/0"));
    }

    void settingsAndPasswords_data() { sourceKinds(); }

    void settingsAndPasswords()
    {
        QFETCH(bool, access);
        ImportFixture f(access);
        f.job().Run();
        const QString& t = f.db.path;
        // Three bytes, the lowest first: 255, 255 and 185 make 255 + 65280 + 12124160 = 12189695.
        // The one arg below fills each %1 in the expected text with it.
        const QString colour = QString::number(255 + 255 * 256 + 185 * 65536);
        QCOMPARE(rows(t, "SELECT Nombre, tiempo, tie_bd, tie_alb, tie_prue, tie_pc, col_men, col_anu, col_med, "
                         "col_ind, col_pul, copia, BLOQUEO, disket FROM CONFIG ORDER BY rowid"),
                 QStringLiteral("Escuela Vieja/00:10:00/00:05:00/00:05:00/00:05:00/00:05:00/%1/%1/%1/%1/%1/ /1/0;"
                                "Segunda fila/NULL/NULL/NULL/NULL/NULL/0/NULL/NULL/NULL/NULL/ /0/0")
                     .arg(colour));
        // The teacher password of the database in use; the 5.0 one (in clear) is nowhere.
        QCOMPARE(rows(t, "SELECT Clave FROM CONFIG ORDER BY rowid"), f.teacher + QLatin1Char(';') + f.teacher);
        // The dump holds the values of each table, so the clear password would be found in
        // whatever column it had landed, not just in CONFIG.
        QVERIFY(dump(t).indexOf(QStringLiteral("maestro")) < 0);
        // The students' clear passwords are stored hashed; a Null one as the empty password.
        const QStringList hashes = rows(t, "SELECT Clave FROM ALUMNOS WHERE CODIGO IN (7, 8) ORDER BY CODIGO").split(';');
        // Also guards the lines below: a failed QCOMPARE leaves the test, so hashes[0] and
        // hashes[1] are read only when both are there.
        QCOMPARE(hashes.size(), 2);
        QVERIFY(Passwords::Verify(QStringLiteral("secreto"), hashes[0]));
        QVERIFY(Passwords::IsHash(hashes[1]));
        QVERIFY(Passwords::Verify(QString(), hashes[1]));
        QCOMPARE(rows(t, "SELECT COUNT(*) FROM ALUMNOS WHERE Clave IN ('secreto', 'b', 'c', 'd')"), QStringLiteral("0"));
    }

    // What libmdb gives cut or as text comes in whole from an Access file: a memo of more than
    // 16 KB, dates before 30 December 1899 and in the year 9999.
    void anAccessSourceComesInWhole()
    {
        // The fixture first writes an SQLite source; createAccess below then writes an Access file
        // to the same path, with rows changed by the callback.
        ImportFixture f;
        QString letter = QStringLiteral("{\\rtf1 ");
        // Each sentence carries the length at which it was added, so a piece lost, repeated or out
        // of place changes the text. The letters ñ and € go beyond ASCII, and the loop ends at
        // 40,000 characters or a little more.
        while (letter.size() < 40'000)
            letter += QStringLiteral("Querida familia: ñ € %1. ").arg(letter.size());
        letter += QLatin1Char('}');
        PreviousVersionSource::createAccess(f.source, {}, [&](QList<JetFile::Table>& tables) {
            for (JetFile::Table& table : tables) {
                if (table.name == QStringLiteral("EditorTexte"))
                    table.rows[0][3] = letter;
                // Before day zero the stored number is negative but its fraction still counts
                // forward within the day: 29 December at 06:00 is -1.25. Plain arithmetic on -1.25
                // would give 28 December at 18:00.
                if (table.name == QStringLiteral("Intranet"))
                    table.rows[0][3] = QDateTime(QDate(1899, 12, 29), QTime(6, 0));
                if (table.name == QStringLiteral("Ejer_alum")) {
                    table.rows[0][0] = QDateTime(QDate(1850, 7, 1), QTime(0, 0));
                    // The order counts: the first row gets its 1850 date, is copied, and then the
                    // copy alone takes the year 9999. Its field 4 becomes 2 so that the query
                    // below, ordered by Ejercicio, finds it second.
                    table.rows.append(table.rows[0]);
                    table.rows[1][0] = QDateTime(QDate(9999, 12, 31), QTime(0, 0));
                    table.rows[1][4] = 2;
                }
            }
        });
        f.job().Run();
        const QString& t = f.db.path;
        QCOMPARE(rows(t, "SELECT Texte FROM EDITORTEXTE"), letter);
        QCOMPARE(rows(t, "SELECT fecha FROM INTRANET"), QStringLiteral("1899-12-29T06:00:00"));
        QCOMPARE(rows(t, "SELECT fecha FROM EJER_ALUM ORDER BY Ejercicio"), QStringLiteral("1850-07-01;9999-12-31"));
    }

    void aSourceWithoutSettingsGivesASettingsRow()
    {
        ImportFixture f;
        // The table stays and loses its rows, which is not the same as a source without the table;
        // that one makes the import fail, as the PControl case below shows.
        PreviousVersionSource::run(f.source, {"DELETE FROM Config"});
        f.job().Run();
        QCOMPARE(rows(f.db.path, "SELECT Clave, col_men, tie_pc, copia FROM CONFIG"),
                 QStringLiteral("%1/%2/00:05:00/ ").arg(f.teacher).arg(255 + 255 * 256 + 185 * 65536));
    }

    void uncopiedStudentRowsFollowTheirStudent()
    {
        ImportFixture f;
        // Two more rows, told apart by `fecha`: x belongs to Marc and should move from 7 to 1, y
        // to one of the two called Pere and should go.
        f.db.cliente.Execute(QStringLiteral("INSERT INTO ALUM_BD (fecha, Alumno, tiempo) VALUES ('x', 7, 60), ('y', 3, 60)"));
        f.job().Run();
        // Ana (1) is 7 now and Marc (7) is 1; Joan (twice in the source), Pere (twice here),
        // Laia (not there) and the code nobody had lose their rows; the teacher's stay.
        QCOMPARE(rows(f.db.path, "SELECT Alumno, fecha FROM Asistencia ORDER BY fecha"),
                 QStringLiteral("0/00/10/26;7/01/10/26;1/07/10/26"));
        // A swap within one table: the fixture's own row goes from 1 to 7 while x goes from 7 to
        // 1, so neither may be caught by the other's move.
        QCOMPARE(rows(f.db.path, "SELECT Alumno, fecha FROM ALUM_BD ORDER BY fecha"),
                 QStringLiteral("7/02/11/26 9:00;1/x"));
        QCOMPARE(rows(f.db.path, "SELECT COUNT(*) FROM ALUM_ALB"), QStringLiteral("1"));
        QCOMPARE(rows(f.db.path, "SELECT COUNT(*) FROM ALUM_PNUMER"), QStringLiteral("0"));
    }

    void importingTwiceGivesTheSameTarget()
    {
        ImportFixture f;
        f.job().Run();
        const QString once = dump(f.db.path, {QStringLiteral("ALUMNOS.CLAVE")});
        // Now the target's students are already the source's, so Ana and Marc are found under the
        // codes they have. The rows that moved in the first run must not swap back in the second.
        f.job().Run();
        QCOMPARE(dump(f.db.path, {QStringLiteral("ALUMNOS.CLAVE")}), once);
    }

    void anotherTargetGetsTheTeacherPasswordInUse()
    {
        ImportFixture f;
        // A second database with a password of its own; the import must put in the one given by
        // the job, not keep what this file had.
        const QString other = FixtureDatabase::createFixtureDatabase(f.db.dir.filePath(QStringLiteral("Otra.MDB")));
        f.job(other).Run();
        QCOMPARE(rows(other, "SELECT Clave FROM CONFIG ORDER BY rowid LIMIT 1"), f.teacher);
        // The source's five students: 1, 7, 8, 9 and 10.
        QCOMPARE(rows(other, "SELECT COUNT(*) FROM ALUMNOS"), QStringLiteral("5"));
    }

    void aFailureLeavesTheTargetAsItWas_data()
    {
        QTest::addColumn<QString>("caseName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing source table") << "missing" << "PControl";
        // An empty `expected` is contained in any text, so for this case and the busy one the test
        // asks just that there is a message and that it has none of the engine's words.
        QTest::newRow("write refused at the last table") << "trigger" << "";
        QTest::newRow("busy target") << "busy" << "";
        QTest::newRow("source is the target") << "same" << "es el mismo";
        QTest::newRow("target not ours") << "foreign" << "no es una base de datos de Pulsoria Pro 6.0 en la que se pueda escribir";
        QTest::newRow("source not a database") << "text" << "no es una base de datos de Pulsoria Pro 5.0";
        QTest::newRow("source cut short") << "cut" << "está dañado o no es un archivo de este programa";
    }

    void aFailureLeavesTheTargetAsItWas()
    {
        QFETCH(QString, caseName);
        QFETCH(QString, expected);
        // A trigger, a lock and a foreign target made on the file itself: a file's own cases.
        if (onServer() && (caseName == "trigger" || caseName == "busy" || caseName == "foreign"))
            QSKIP("a case of the database file");
        ImportFixture f;
        PreviousVersionImport import = f.job();
        // Declared out here so that the other workstation's hold lasts through the import and not
        // merely to the end of the branch that makes it.
        std::unique_ptr<OtherWorkstation> other;
        if (caseName == "missing")
            PreviousVersionSource::create(import.source = f.db.dir.filePath("sin.mdb"), {"PControl"});
        else if (caseName == "trigger")
            f.db.alterSchema("CREATE TRIGGER refuse BEFORE INSERT ON PCONTROL BEGIN SELECT RAISE(ABORT, 'no'); END");
        else if (caseName == "same")
            import.source = f.db.path;
        else if (caseName == "foreign") {
            import.target = f.db.dir.filePath("ajena.mdb");
            PreviousVersionSource::run(import.target, {"CREATE TABLE CONFIG (Clave TEXT)"});
        } else if (caseName == "text") {
            // Sets the job's source and opens the same path. The QFile is closed, and its bytes
            // written out, at the end of this branch, before the import reads the file.
            QFile file(import.source = f.db.dir.filePath("texto.mdb"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("esto no es una base de datos");
        } else if (caseName == "cut") {
            // A copy that stopped half-way: its first page only.
            QFile file(import.source);
            // ReadWrite keeps what the file holds; WriteOnly alone would empty it, and resize
            // would then leave 4096 zero bytes instead of the real first page.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.resize(4096));
        }
        // Taken after the case has been set up, so the trigger's own change is no difference, and
        // before the other workstation takes hold of the database.
        const QString before = dump(f.db.path);
        if (caseName == "busy")
            other = std::make_unique<OtherWorkstation>(f.db.path);
        const QString failure = f.failureOf(import);
        // Let go before the second dump, which reads the same database.
        other.reset();
        QVERIFY2(!failure.isEmpty(), "no failure");
        QVERIFY2(failure.contains(expected), qPrintable(failure));
        // Never the engine's words.
        QVERIFY2(!failure.contains(QStringLiteral("malformed")) && !failure.contains(QStringLiteral("UNIQUE")),
                 qPrintable(failure));
        QCOMPARE(dump(f.db.path), before);
        // The database in use still works.
        QCOMPARE(f.db.rows(QStringLiteral("ALUMNOS")), 6);
    }

    // A value this version would choke on refuses the whole import, named for the teacher.
    void hostileRowsAreRefusedWhole_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("where");
        // The row in the message is its place in the source table, not the student's code: the
        // student with code 10 is in row 4, and the one with code 7 in row 1.
        QTest::newRow("student code -1") << "UPDATE Alumnos SET CODIGO=-1 WHERE CODIGO=10"
                                         << "tabla Alumnos, fila 4, campo CODIGO";
        QTest::newRow("student code 0") << "UPDATE Alumnos SET CODIGO=0 WHERE CODIGO=7"
                                        << "tabla Alumnos, fila 1, campo CODIGO";
        // One character past the bound of 50, so the bound itself is tested and not just some very
        // long name.
        QTest::newRow("51-character name") << QString("UPDATE Alumnos SET Nombre='%1' WHERE CODIGO=9").arg(QString(51, 'n'))
                                           << "tabla Alumnos, fila 3, campo Nombre: tiene más de 50 caracteres";
        // SQLite's printf repeats the character as many times as told, here 1024 * 1024 + 1 =
        // 1048577, so the statement stays short and the text is one byte over the bound.
        QTest::newRow("text of 1 MB and 1 byte")
            << QString("UPDATE EditorTexte SET Texte=printf('%.*c', %1, 'x')").arg(1024 * 1024 + 1)
            << "tabla EditorTexte, fila 1, campo Texte: ocupa más de 1 MB";
        QTest::newRow("date garbage") << "UPDATE Ejer_alum SET fecha='garbage'"
                                      << "tabla Ejer_alum, fila 1, campo fecha: no es una fecha";
        QTest::newRow("speed -5") << "UPDATE Ejer_alum SET PPM=-5" << "tabla Ejer_alum, fila 1, campo PPM: es negativo";
        QTest::newRow("10 MB password") << QString("UPDATE Alumnos SET Clave=printf('%.*c', %1, 'c') WHERE CODIGO=8")
                                               .arg(10 * 1024 * 1024)
                                        << "tabla Alumnos, fila 2, campo Clave: tiene más de 255 caracteres";
        // The rules of a transfer file's rows, where they fit a whole school's.
        QTest::newRow("speed Inf") << "UPDATE Ejer_alum SET Errores=9e999"
                                   << "tabla Ejer_alum, fila 1, campo Errores: no es un número finito";
        // The number does not even fit in 32 bits, and the message still names the range the field
        // allows.
        QTest::newRow("lesson 99999999999") << "UPDATE Ejer_Letras SET Leccion=99999999999"
                                            << "tabla Ejer_Letras, fila 1, campo Leccion: debe ser un número entero de 0 "
                                               "a 32767";
        // char(0) puts the null character inside the stored text when the statement runs, so the
        // statement itself holds none.
        QTest::newRow("a name with a null character") << "UPDATE Alumnos SET Nombre='Pe' || char(0) || 're' WHERE CODIGO=10"
                                                      << "tabla Alumnos, fila 4, campo Nombre: contiene un carácter nulo";
    }
    void hostileRowsAreRefusedWhole()
    {
        QFETCH(QString, change);
        QFETCH(QString, where);
        ImportFixture f;
        PreviousVersionSource::run(f.source, {change});
        const QString before = dump(f.db.path);
        const QString failure = f.failureOf(f.job());
        // Looks for table, row and field inside a longer message. The names are spelled as in the
        // source, which is where the teacher would have to look.
        QVERIFY2(failure.contains(where), qPrintable(failure));
        QVERIFY(failure.contains(QStringLiteral("No se ha importado nada")));
        QCOMPARE(dump(f.db.path), before);
    }

    void oversizedSourceIsNotRead()
    {
        ImportFixture f;
        PreviousVersionImport import = f.job();
        {
            // The braces around this close the file before the import opens it.
            QFile sparse(import.source = f.db.dir.filePath(QStringLiteral("enorme.mdb")));
            QVERIFY(sparse.open(QIODevice::WriteOnly));
            // Makes the file one byte larger than allowed by setting its length, without writing
            // the data, so the test stays quick.
            QVERIFY(sparse.resize(PreviousVersionImport::MaxSourceBytes + 1)); // holes only
        }
        const QString before = dump(f.db.path);
        const QString failure = f.failureOf(import);
        QVERIFY2(failure.contains(QStringLiteral("ocupa 2049 MB")), qPrintable(failure));
        QCOMPARE(dump(f.db.path), before);
    }
};

// Provides main with an application object, which Qt needs to load its database drivers. The class
// is declared in a .cpp file, so its generated moc code has to be included after it.
QTEST_MAIN(TestPreviousVersionImport)
#include "test_previous_version_import.moc"
