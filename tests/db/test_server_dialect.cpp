// Every SQL construct the program uses gives the same rows on both engines: this table runs on
// the shared file, and again on a PostgreSQL server in the server pass of scripts/test.
#include "core/TimeHelpers.h"
#include "db/Cliente.h"
#include "db/Transaction.h"
#include "support/FixtureDatabase.h"
#include "support/ServerSession.h"
#include "db/Statements.h"
#include "ErrorOf.h"

#include <QDate>
#include <QDateTime>
#include <QTemporaryDir>
#include <QtTest>

namespace {

qint64 lengthOf(QStringView text)
{
    return text.size();
}

// The program's conversion of stored times, as the follow-up sums use it.
qint64 secondsOf(QStringView text)
{
    return Hora_Segons(text);
}

// Rows as text: fields joined by "|", rows by ";", Null as "NULL", numbers without a needless
// decimal part (a server sums integers as numeric).
QString rowsOf(Recordset rs)
{
    QStringList rows;
    while (!rs.Eof()) {
        QStringList fields;
        for (int i = 0; i < rs.FieldCount(); ++i) {
            const QVariant v = rs.Fields(i).Value();
            if (v.isNull())
                fields << QStringLiteral("NULL");
            else if (v.typeId() == QMetaType::Double)
                fields << QString::number(v.toDouble(), 'g', 12);
            else
                fields << v.toString();
        }
        rows << fields.join(QLatin1Char('|'));
        rs.MoveNext();
    }
    return rows.join(QLatin1Char(';'));
}

} // namespace

class TestServerDialect : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    Cliente cliente_;

private slots:
    void initTestCase()
    {
        const QString path = FixtureDatabase::createFixtureDatabase(dir_.filePath(QStringLiteral("Pulsoria.MDB")));
        cliente_.ObrirBD(path);
        QCOMPARE(cliente_.ClientServidor(), !FixtureDatabase::testServer().isEmpty());
        // Rows for the cases: letters that sort differently by case and accent, odd times.
        Transaction t(cliente_);
        for (const auto& [letra, errores] : QList<QPair<QString, int>>{{"a", 2}, {"B", 3}, {"á", 1}, {"_ESQ", 9}, {"a", 4}})
            cliente_.Execute(QStringLiteral("INSERT INTO EJER_LETRAS (Alumno, Curso, Leccion, Ejercicio, LETRA, Errores) "
                                            "VALUES (?, ?, ?, ?, ?, ?)"),
                             {1, 1, 1, 1, letra, errores});
        cliente_.Execute(QStringLiteral("INSERT INTO ALUMNOS (CODIGO, Nombre, Clase) VALUES (?, ?, ?)"), {3, "bernat", QVariant()});
        const QList<QPair<QVariant, int>> times{{"01:02:03", 1}, {QVariant(), 1}, {"100:00:00", 2}, {"0:5", 2}, {" 7:30:15", 2}};
        for (int i = 0; i < times.size(); ++i)
            cliente_.Execute(QStringLiteral("INSERT INTO EJER_ALUM (Alumno, Curso, Leccion, Ejercicio, tiempo, PPM, Errores) "
                                            "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                             {2, 1, times[i].second, 10 + i, times[i].first, 10, 0.5});
        t.Commit();
    }

    void sameRowsOnBothEngines_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("rows");
        QTest::newRow("key lookup") << "SELECT NOMBRE FROM ALUMNOS WHERE CODIGO=?" << QVariantList{2} << "Joan d'Arc";
        QTest::newRow("count") << "SELECT COUNT(*) AS TOTAL FROM EJERCICIOS WHERE CURSO=?" << QVariantList{1} << "3";
        QTest::newRow("max of nothing") << "SELECT MAX(EJERCICIO) AS MAXIM FROM EJER_ALUM WHERE ALUMNO=?"
                                        << QVariantList{99} << "NULL";
        QTest::newRow("sums") << "SELECT SUM(PPM), SUM(Errores), SUM(Coef) FROM EJER_ALUM WHERE Alumno=?"
                              << QVariantList{1} << "23|1|11.1";
        QTest::newRow("group by, order by") << "SELECT LETRA, SUM(ERRORES) AS TOTAL FROM EJER_LETRAS WHERE ALUMNO=? "
                                               "AND LETRA<>'_ESQ' AND LETRA<>'_DRET' GROUP BY LETRA ORDER BY LETRA"
                                            << QVariantList{1} << "B|3;a|6;á|1";
        QTest::newRow("distinct") << "SELECT DISTINCT(CURSO) FROM EJER_ALUM WHERE ALUMNO=? ORDER BY CURSO"
                                  << QVariantList{1} << "1";
        QTest::newRow("implicit join") << "SELECT a.EJERCICIO, b.COMENTARIO AS NOM_EJER FROM EJER_ALUM a, EJERCICIOS b "
                                          "WHERE a.ALUMNO=? AND a.CURSO=b.CURSO AND a.LECCION=b.LECCION "
                                          "AND a.EJERCICIO=b.EJERCICIO ORDER BY b.EJERCICIO"
                                       << QVariantList{1} << "1|asdf;2|asdf jklñ";
        QTest::newRow("inner join") << "SELECT a.NOMBRE FROM LECCIONES a INNER JOIN ALUMNOS b ON a.CODIGO=b.LECCION "
                                       "WHERE b.CODIGO=? AND a.CURSO=b.CURSO"
                                    << QVariantList{2} << "Fila superior";
        QTest::newRow("null or not in") << "SELECT CODIGO FROM ALUMNOS WHERE CLASE=? OR CLASE IS NULL "
                                           "OR CLASE NOT IN (SELECT CLASE FROM CLASES) ORDER BY CODIGO"
                                        << QVariantList{7} << "3";
        QTest::newRow("name without regard to case") << "SELECT CODIGO FROM ALUMNOS WHERE NOMBRE=?"
                                                     << QVariantList{"ANA PUIG"} << "1";
        QTest::newRow("order of names without case") << "SELECT NOMBRE FROM ALUMNOS WHERE CODIGO<>? ORDER BY NOMBRE"
                                                     << QVariantList{2} << "Ana Puig;bernat";
        QTest::newRow("quoted names") << "SELECT \"Nombre\" FROM \"CURSOS\" WHERE \"Curso\"=?" << QVariantList{5}
                                      << "Curso propio";
        QTest::newRow("arithmetic on a bound value") << "SELECT ?-Curso FROM CURSOS WHERE Curso=?"
                                                     << QVariantList{10, 5} << "5";
        QTest::newRow("yes/no bound as 0/1") << "SELECT COUNT(*) FROM CONFIG WHERE BLOQUEO=?" << QVariantList{true} << "1";
        QTest::newRow("aggregate over a join, grouped") << "SELECT a.Curso, a.Nombre, SUM(b.PPM), SUM(b.Errores) "
                                                           "FROM CURSOS a, EJER_ALUM b WHERE b.Alumno=? AND a.Curso=b.Curso "
                                                           "GROUP BY a.Curso, a.Nombre ORDER BY a.Curso"
                                                        << QVariantList{2} << "1|Aprendizaje|50|2.5";
        QTest::newRow("engine words inside a value stay") << "SELECT 'rowid, last_insert_rowid()' FROM CURSOS WHERE Curso=?"
                                                          << QVariantList{5} << "rowid, last_insert_rowid()";
        QTest::newRow("keyless rows in the order they came") << "SELECT LETRA FROM EJER_LETRAS WHERE Alumno=? ORDER BY rowid"
                                                             << QVariantList{1} << "a;B;á;_ESQ;a";
        QTest::newRow("a keyless table shows only its own columns") << "SELECT * FROM EJER_LETRAS WHERE Errores=?"
                                                                    << QVariantList{9} << "1|1|1|1|_ESQ|9";
    }
    void sameRowsOnBothEngines()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        QFETCH(QString, rows);
        QCOMPARE(rowsOf(cliente_.ObrirRecordset(sql, values)), rows);
    }

    // The follow-up sums' aggregate of stored times: the program's conversion on a file, the
    // server's function on the server; the same seconds either way.
    void timeSumsAgree()
    {
        cliente_.AddTextSum("SUMA_SEGONS", secondsOf);
        const qint64 expected1 = Hora_Segons(u"01:02:03");
        const qint64 expected2 = Hora_Segons(u"100:00:00") + Hora_Segons(u"0:5") + Hora_Segons(u" 7:30:15");
        QCOMPARE(rowsOf(cliente_.ObrirRecordset(
                     QStringLiteral("SELECT Leccion, SUMA_SEGONS(tiempo) FROM EJER_ALUM WHERE Alumno=? "
                                    "GROUP BY Leccion ORDER BY Leccion"),
                     {2})),
                 QStringLiteral("1|%1;2|%2").arg(expected1).arg(expected2));
        if (!cliente_.ClientServidor()) {
            cliente_.AddTextSum("SUMA_LLARGADA", lengthOf);
            QCOMPARE(cliente_.ObrirRecordset(QStringLiteral("SELECT SUMA_LLARGADA(Nombre) FROM CURSOS")).Fields(0).toInt(), 35);
        }
    }

    // Values the engines would keep differently are stored as the file keeps them.
    void boundValuesAreStoredAlike()
    {
        Transaction t(cliente_);
        cliente_.Execute(QStringLiteral("INSERT INTO INTRANET (EMISOR, Receptor, fecha, Texto, LEIDO) VALUES (?, ?, ?, ?, ?)"),
                         {1, 2, QDate(2026, 11, 2), QStringLiteral("hola"), false});
        const QString rows = rowsOf(cliente_.ObrirRecordset(
            QStringLiteral("SELECT fecha, LEIDO FROM INTRANET WHERE Texto=?"), {QStringLiteral("hola")}));
        t.Rollback();
        QCOMPARE(rows, QStringLiteral("2026-11-02|0"));
    }

    // Rows written through recordsets, on tables with a counter, a composite key and no key.
    void recordsetWritesFindTheirRow_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("keyField");
        QTest::newRow("counter (ALUMNOS)") << "ALUMNOS" << "Nombre";
        QTest::newRow("composite key (LECCIONES)") << "LECCIONES" << "Nombre";
        QTest::newRow("no key (EJER_LETRAS)") << "EJER_LETRAS" << "LETRA";
    }
    void recordsetWritesFindTheirRow()
    {
        QFETCH(QString, table);
        QFETCH(QString, keyField);
        Recordset rs = cliente_.ObrirRecordset(table);
        const int before = rs.RecordCount();
        rs.AddNew();
        rs.Fields(keyField) = QStringLiteral("nuevo");
        if (table == QLatin1String("LECCIONES")) {
            rs.Fields("Curso") = 9;
            rs.Fields("codigo") = 1;
        }
        rs.Update();
        rs.MoveLast();
        QCOMPARE(rs.Fields(keyField).toString(), QStringLiteral("nuevo"));
        if (table == QLatin1String("ALUMNOS"))
            QCOMPARE(rs.Fields("CODIGO").toInt(), 4); // the next number after 3
        // Edited twice (a server's row address moves with each write), then deleted.
        rs.Edit();
        rs.Fields(keyField) = QStringLiteral("editado");
        rs.Update();
        rs.Edit();
        rs.Fields(keyField) = QStringLiteral("otra vez");
        rs.Update();
        rs.Move(0);
        QCOMPARE(rs.Fields(keyField).toString(), QStringLiteral("otra vez"));
        QCOMPARE(cliente_.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=?").arg(table, keyField),
                                         {QStringLiteral("otra vez")}).Fields(0).toInt(), 1);
        rs.Delete();
        QCOMPARE(cliente_.ObrirRecordset(table).RecordCount(), before);
    }

    // A keyless row changed by another workstation (another connection) after this one read it:
    // written through the open recordset it lands, and deleted there it raises; never a write
    // that changes nothing and says nothing.
    void keylessRowWrittenAfterAnotherConnection()
    {
        cliente_.Execute(QStringLiteral("INSERT INTO EJER_LETRAS (Alumno, Curso, Leccion, Ejercicio, LETRA, Errores) "
                                        "VALUES (?, ?, ?, ?, ?, ?)"),
                         {7, 1, 1, 1, QStringLiteral("x"), 1});
        cliente_.Execute(QStringLiteral("INSERT INTO EJER_LETRAS (Alumno, Curso, Leccion, Ejercicio, LETRA, Errores) "
                                        "VALUES (?, ?, ?, ?, ?, ?)"),
                         {7, 1, 1, 2, QStringLiteral("y"), 1});
        Cliente other;
        other.ObrirBD(cliente_.Path());
        const QString mine = QStringLiteral("SELECT * FROM EJER_LETRAS WHERE Alumno=? ORDER BY Ejercicio");
        Recordset rs = cliente_.ObrirRecordset(mine, {7});
        QCOMPARE(rs.RecordCount(), 2);
        QCOMPARE(rs.FieldNames().size(), 6);
        QCOMPARE(other.Execute(QStringLiteral("UPDATE EJER_LETRAS SET Errores=? WHERE Alumno=?"), {5, 7}), 2);

        rs.Edit();
        rs.Fields("LETRA") = QStringLiteral("z");
        rs.Update();
        QCOMPARE(rowsOf(other.ObrirRecordset(QStringLiteral("SELECT LETRA, Errores FROM EJER_LETRAS WHERE Alumno=? "
                                                             "ORDER BY Ejercicio"),
                                             {7})),
                 QStringLiteral("z|5;y|5"));
        rs.MoveNext();
        rs.Delete();
        QCOMPARE(other.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM EJER_LETRAS WHERE Alumno=?"), {7}).Fields(0).toInt(), 1);

        // The row the other connection deleted: the write through the stale recordset raises.
        Recordset stale = cliente_.ObrirRecordset(mine, {7});
        QCOMPARE(other.Execute(QStringLiteral("DELETE FROM EJER_LETRAS WHERE Alumno=?"), {7}), 1);
        int number = 0;
        try {
            stale.Edit();
            stale.Fields("LETRA") = QStringLiteral("w");
            stale.Update();
        } catch (const DatabaseError& e) {
            number = e.Number();
        }
        QCOMPARE(number, DatabaseError::RecordIsDeleted);
        number = 0;
        try {
            stale.Delete();
        } catch (const DatabaseError& e) {
            number = e.Number();
        }
        QCOMPARE(number, DatabaseError::RecordIsDeleted);
    }

    // A schema made before every table had a key of its own on the server: its owner's open
    // gives the keyless tables theirs, and their rows are written by it.
    void anEarlierSchemaGetsItsKeysAtOpen()
    {
        if (!cliente_.ClientServidor())
            QSKIP("the server's own key of a keyless table");
        const QString path = cliente_.Path();
        const QString hasKey = QStringLiteral("SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = "
                                              "current_schema() AND table_name = 'ejer_letras' AND column_name = 'pulsoria_row'");
        cliente_.TancarBD();
        FixtureDatabase::queryRow(path, QStringLiteral("ALTER TABLE EJER_LETRAS DROP COLUMN pulsoria_row"));
        QCOMPARE(FixtureDatabase::queryRow(path, hasKey).value(0).toInt(), 0);
        cliente_.ObrirBD(path);
        QCOMPARE(FixtureDatabase::queryRow(path, hasKey).value(0).toInt(), 1);
        Recordset rs = cliente_.ObrirRecordset(QStringLiteral("SELECT * FROM EJER_LETRAS WHERE Alumno=? ORDER BY LETRA"), {1});
        QVERIFY(rs.Updatable());
        rs.Edit();
        rs.Fields("Errores") = 77;
        rs.Update();
        QCOMPARE(cliente_.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM EJER_LETRAS WHERE Errores=?"), {77}).Fields(0).toInt(), 1);
    }

    // The owner's update of such a schema meets a table another workstation is reading: the
    // open is refused as that update, which waits for the others to leave; then it goes on.
    void anEarlierSchemaWaitsForTheOthersToLeave()
    {
        if (!cliente_.ClientServidor())
            QSKIP("the server's own key of a keyless table");
        const QString path = cliente_.Path();
        cliente_.TancarBD();
        FixtureDatabase::queryRow(path, QStringLiteral("ALTER TABLE EJER_LETRAS DROP COLUMN pulsoria_row"));
        {
            const ServerSession other(ServerConnection::SchemaFor(path));
            Statements::execute(other.db(), QStringLiteral("BEGIN"));
            Statements::execute(other.db(), QStringLiteral("LOCK TABLE ejer_letras IN ACCESS SHARE MODE"));
            cliente_.setBusyTimeout(500);
            const int refused = errorOf([&] { cliente_.ObrirBD(path); });
            cliente_.setBusyTimeout(Cliente::BusyTimeoutMs);
            QCOMPARE(refused, DatabaseError::ServerUpdateHeld);
            QVERIFY(!cliente_.IsOpen());
        }
        cliente_.ObrirBD(path);
        QVERIFY(cliente_.IsOpen());
    }

    // A database made before the students' marks (a file, or a server schema): the program's open
    // makes their table, on a server under the login that owns the data, and it keeps marks.
    void anEarlierDatabaseGetsTheStudentsMarksAtOpen()
    {
        const QString path = cliente_.Path();
        cliente_.TancarBD();
        FixtureDatabase::queryRow(path, QStringLiteral("DROP TABLE MARCA_ALUMNO"));
        cliente_.ObrirBD(path);
        QVERIFY(cliente_.TableNames().contains(QStringLiteral("MARCA_ALUMNO"), Qt::CaseInsensitive));
        cliente_.Execute(QStringLiteral("INSERT INTO MARCA_ALUMNO (Alumno, Marca) VALUES (?, ?)"), {1, QStringLiteral("a")});
        int number = 0;
        try {
            cliente_.Execute(QStringLiteral("INSERT INTO MARCA_ALUMNO (Alumno, Marca) VALUES (?, ?)"), {2, QStringLiteral("a")});
        } catch (const DatabaseError& e) {
            number = e.Number();
        }
        QCOMPARE(number, DatabaseError::DuplicateKey);
    }

    // A marks' table made before it kept the student's record beside each mark, and a students'
    // table made before it kept when each password was set (a file, or a server schema): the
    // program's open adds those columns, on a server under the login that owns the data; the
    // marks kept stay, with no record beside them, and the database is the program's own again:
    // a backup of it passes the gate, definition for definition, and restores.
    void anEarlierMarksTableGetsTheRecordBesideEachMarkAtOpen()
    {
        const QString path = cliente_.Path();
        cliente_.TancarBD();
        for (const char* column : {"Nombre", "Clave", "Fecha_Alta"})
            FixtureDatabase::queryRow(path, QStringLiteral("ALTER TABLE MARCA_ALUMNO DROP COLUMN %1").arg(QLatin1String(column)));
        FixtureDatabase::queryRow(path, QStringLiteral("ALTER TABLE ALUMNOS DROP COLUMN PasswordSet"));
        FixtureDatabase::queryRow(path, QStringLiteral("INSERT INTO MARCA_ALUMNO (Alumno, Marca) VALUES (9, 'b')"));
        cliente_.ObrirBD(path);
        QStringList columns;
        for (const TableColumn& column : cliente_.ColumnsOf(QStringLiteral("MARCA_ALUMNO")))
            columns << column.name.toLower();
        QCOMPARE(columns, (QStringList{"alumno", "marca", "nombre", "clave", "fecha_alta"}));
        QCOMPARE(cliente_.ColumnsOf(QStringLiteral("ALUMNOS")).last().name.toLower(), QStringLiteral("passwordset"));
        QCOMPARE(rowsOf(cliente_.ObrirRecordset(QStringLiteral("SELECT Marca, Nombre, Clave, Fecha_Alta FROM MARCA_ALUMNO "
                                                                "WHERE Alumno=9"))),
                 QStringLiteral("b|NULL|NULL|NULL"));
        cliente_.Execute(QStringLiteral("UPDATE MARCA_ALUMNO SET Nombre=?, Clave=?, Fecha_Alta=? WHERE Alumno=9"),
                         {QStringLiteral("Bernat"), QStringLiteral("hash"), QStringLiteral("2026-09-14")});
        const QString backup = dir_.filePath(QStringLiteral("marcas.mdb"));
        QVERIFY(cliente_.CompactarBD(backup));
        cliente_.Execute(QStringLiteral("DELETE FROM MARCA_ALUMNO WHERE Alumno=9"));
        cliente_.RestoreDatabase(backup);
        QCOMPARE(rowsOf(cliente_.ObrirRecordset(QStringLiteral("SELECT Marca, Nombre, Clave, Fecha_Alta FROM MARCA_ALUMNO "
                                                                "WHERE Alumno=9"))),
                 QStringLiteral("b|Bernat|hash|2026-09-14"));
    }

    // A key kept by another row is refused with the program's number on both engines.
    void duplicateKeyIsRefused()
    {
        int number = 0;
        try {
            cliente_.Execute(QStringLiteral("INSERT INTO CURSOS (Curso, Nombre, tipo) VALUES (?, ?, ?)"), {1, "otro", 1});
        } catch (const DatabaseError& e) {
            number = e.Number();
        }
        QCOMPARE(number, DatabaseError::DuplicateKey);
    }

    // What the server's driver reads, each type as the program takes it, and the values bound
    // as the server's parameters (a "?" inside a quoted text is no placeholder).
    void serverTypesReadAsTheProgramTakesThem_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("value");
        const QByteArray bytes("\0\x01'\\\xff", 5);
        QTest::newRow("integer") << "SELECT ?::integer" << QVariantList{-42} << int(QMetaType::Int) << QVariant(-42);
        QTest::newRow("bigint") << "SELECT ?::bigint" << QVariantList{Q_INT64_C(9007199254740993)}
                                << int(QMetaType::LongLong) << QVariant(Q_INT64_C(9007199254740993));
        QTest::newRow("text") << "SELECT ?::text" << QVariantList{QStringLiteral("ñ'\"?\\")} << int(QMetaType::QString)
                              << QVariant(QStringLiteral("ñ'\"?\\"));
        QTest::newRow("yes/no") << "SELECT ?::boolean" << QVariantList{true} << int(QMetaType::Bool) << QVariant(true);
        QTest::newRow("date") << "SELECT ?::date" << QVariantList{QDate(2026, 2, 28)} << int(QMetaType::QDate)
                              << QVariant(QDate(2026, 2, 28));
        QTest::newRow("timestamp") << "SELECT ?::timestamp" << QVariantList{QDateTime(QDate(2026, 2, 28), QTime(23, 59, 58, 125))}
                                   << int(QMetaType::QDateTime)
                                   << QVariant(QDateTime(QDate(2026, 2, 28), QTime(23, 59, 58, 125)));
        QTest::newRow("bytes") << "SELECT ?::bytea" << QVariantList{bytes} << int(QMetaType::QByteArray) << QVariant(bytes);
        QTest::newRow("numeric") << "SELECT ?::numeric / 4" << QVariantList{QStringLiteral("50")} << int(QMetaType::Double)
                                 << QVariant(12.5);
        QTest::newRow("double") << "SELECT ?::double precision" << QVariantList{0.1} << int(QMetaType::Double)
                                << QVariant(0.1);
        QTest::newRow("null") << "SELECT ?::bigint" << QVariantList{QVariant()} << int(QMetaType::UnknownType) << QVariant();
        QTest::newRow("quoted question mark") << "SELECT '?' || ?::text" << QVariantList{QStringLiteral("!")}
                                              << int(QMetaType::QString) << QVariant(QStringLiteral("?!"));
    }
    void serverTypesReadAsTheProgramTakesThem()
    {
        if (!cliente_.ClientServidor())
            QSKIP("the server's types: server pass only");
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        QFETCH(int, type);
        QFETCH(QVariant, value);
        const QVariant read = cliente_.ObrirRecordset(sql, values).Fields(0).Value();
        QCOMPARE(read.typeId(), type);
        QCOMPARE(read, value);
    }
};

QTEST_GUILESS_MAIN(TestServerDialect)
#include "test_server_dialect.moc"
