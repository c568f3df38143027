// What a user reads about a database failure: the cause and the remedy in the three languages,
// never the engine's text; and the engine's codes that lead to those causes.
#include "core/DatabaseErrorMessage.h"
#include "support/FixtureDatabase.h"
#include "db/DatabaseError.h"
#include "db/outside/SchemaCheck.h"
#include "db/server/ServerConnection.h"
#include "db/server/ServerEngine.h"
#include "db/Statements.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// libpq's answers to PQping (PGPing).
enum Ping { PingOk = 0, PingReject = 1, PingNoResponse = 2 };

} // namespace

// Qt Test runs each private slot as a test, and one with a matching _data slot once for each row
// of its table. The tests of wording build their errors by hand. The tests of codes pass a
// driver's error, a ping answer or a real SQLite failure through the program's code and compare
// the resulting number, so a failure shows which half is broken.
class TestDatabaseErrorMessage : public QObject
{
    Q_OBJECT

private slots:
    void texts_data()
    {
        // The language is 0 for Spanish, 1 for Catalan and 2 for English. The last two columns
        // hold fragments, so the words around them may change freely, but their case and accents
        // must match.
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("idioma");
        QTest::addColumn<QString>("happened");
        QTest::addColumn<QString>("toDo");
        QTest::newRow("foreign file, Spanish") << int(DatabaseError::NotThisProgramsDatabase) << 0
                                               << "no es una base de datos de Pulsoria" << "Recupere una copia";
        QTest::newRow("damaged, Catalan") << int(DatabaseError::DatabaseDamaged) << 1 << "està malmès"
                                          << "Recuperi una còpia";
        QTest::newRow("damaged, English") << int(DatabaseError::DatabaseDamaged) << 2 << "is damaged"
                                          << "Restore a backup";
        QTest::newRow("full disk, English") << int(DatabaseError::DiskFull) << 2 << "The disk is full."
                                            << "Free some space";
        QTest::newRow("read-only, Catalan") << int(DatabaseError::ReadOnlyDatabase) << 1 << "només lectura"
                                            << "permís d'escriptura";
        QTest::newRow("locked, Spanish") << int(DatabaseError::RecordLocked) << 0 << "Otro puesto de trabajo"
                                         << "Espere un momento";
        QTest::newRow("unknown folder, English") << int(DatabaseError::InvalidPath) << 2 << "cannot be reached"
                                                 << "can be read and written";
        QTest::newRow("anything else, English") << int(DatabaseError::EngineError) << 2
                                                << "could not complete the operation" << "restore a backup";
        QTest::newRow("lost connection, English") << int(DatabaseError::ConnectionLost) << 2
                                                  << "connection to the data server was lost" << "try again";
        QTest::newRow("lost connection, Catalan") << int(DatabaseError::ConnectionLost) << 1
                                                  << "perdut la connexió" << "torni-ho a provar";
        QTest::newRow("server starting up, Spanish") << int(DatabaseError::ServerNotReady) << 0
                                                     << "todavía no responde" << "vuelva a intentarlo";
        // ServerStarting is a code apart from ServerNotReady in the row above: there the server
        // gives no answer yet, here it has just started and the text names a definite wait.
        QTest::newRow("a job right after the server started, English")
            << int(DatabaseError::ServerStarting) << 2 << "has just started" << "Wait half a minute";
        QTest::newRow("a job right after the server started, Catalan")
            << int(DatabaseError::ServerStarting) << 1 << "s'acaba de posar en marxa" << "Esperi mig minut";
        QTest::newRow("schema of an earlier release, English")
            << int(DatabaseError::ServerKeysMissing) << 2 << "earlier release" << "must open the program once";
        QTest::newRow("the owner's update meets a held table, Spanish")
            << int(DatabaseError::ServerUpdateHeld) << 0 << "una sola vez" << "todos los demás puestos";
        QTest::newRow("a counter at its end, English")
            << int(DatabaseError::CounterAtEnd) << 2 << "no more codes" << "opening the program once with that login";
        QTest::newRow("a counter at its end, Catalan")
            << int(DatabaseError::CounterAtEnd) << 1 << "no dona més codis" << "obrint el programa una vegada";
        // 7 lies outside 0 to 2, so the Spanish text is expected. The same code with language 2
        // gives "The disk is full." further up.
        QTest::newRow("language out of range is Spanish") << int(DatabaseError::DiskFull) << 7
                                                          << "El disco está lleno." << "Libere espacio";
    }
    void texts()
    {
        // The names and types fetched here must be those given to addColumn; a mismatch shows only
        // when the test runs.
        QFETCH(int, number);
        QFETCH(int, idioma);
        QFETCH(QString, happened);
        QFETCH(QString, toDo);
        // The description carries an engine's message and a statement on purpose: the last two
        // checks of this test look for both, and would prove nothing if the error held neither.
        const DatabaseError error(number, QStringLiteral("file is not a database [SELECT * FROM CONFIG]"));
        const QString text = DatabaseErrorText(error, idioma);
        QVERIFY2(text.contains(happened), qPrintable(text));
        QVERIFY2(text.contains(toDo), qPrintable(text));
        // The cause must come before the remedy. The two checks above have already found both
        // fragments, so neither position can be -1 here.
        QVERIFY(text.indexOf(happened) < text.indexOf(toDo));
        // The code closes the text in the same form in the three languages: an error numbered 12
        // would have to end in "(error 12)".
        QVERIFY(text.endsWith(QStringLiteral("(error %1)").arg(number)));
        QVERIFY(!text.contains(QLatin1String("SELECT")));
        QVERIFY(!text.contains(QLatin1String("file is not a database")));
    }

    // What a file holds against the schema, in the language asked whatever the program's own
    // (Spanish here): the sentence it ends is in that language.
    void schemaProblemInTheLanguageAsked_data()
    {
        // The three rows describe the same problem and differ only in language. Whole sentences
        // are compared here, so a change to the wording must be made in this table too.
        QTest::addColumn<int>("idioma");
        QTest::addColumn<QString>("text");
        QTest::newRow("Spanish") << 0 << "La tabla ALUMNOS tiene una columna, NOTAS, que este programa no conoce.";
        QTest::newRow("Catalan") << 1 << "La taula ALUMNOS té una columna, NOTAS, que aquest programa no coneix.";
        QTest::newRow("English") << 2 << "The table ALUMNOS has a column, NOTAS, that this program does not know.";
    }
    void schemaProblemInTheLanguageAsked()
    {
        QFETCH(int, idioma);
        const SchemaProblem problem{SchemaProblem::Kind::UnknownColumn, QStringLiteral("ALUMNOS"), QStringLiteral("NOTAS")};
        // QTEST compares the result with the current row's value in the column "text", so that
        // column needs no QFETCH.
        QTEST(SchemaProblemText(problem, idioma), "text");
    }

    // A server refusing while it starts up or shuts down is one that answers in a moment, never
    // a refused login: from a statement's code or from what the server says when asked at once
    // after a connection failed.
    void serverAnswersBecomeCauses_data()
    {
        // The value of ping chooses the path: -1 means a statement failed and state holds the
        // server's five-character code; 0 or more means the connection itself failed, and only the
        // ping answer and the detail can tell the cause.
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("ping");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<int>("number");
        // This text contains no code, so the rows that use it are decided by the state or the ping
        // answer alone.
        const QString said = QStringLiteral("FATAL: ...");
        QTest::newRow("statement: starting up") << "57P03" << -1 << said << int(DatabaseError::ServerNotReady);
        // A shutdown that ends an open session counts as a lost connection, whereas a server that
        // is not yet taking sessions (57P03, above) counts as not ready. The two lead to different
        // sentences.
        QTest::newRow("statement: session ended by a shutdown") << "57P01" << -1 << said << int(DatabaseError::ConnectionLost);
        QTest::newRow("statement: wrong password") << "28P01" << -1 << said << int(DatabaseError::ServerLoginRefused);
        QTest::newRow("connection: starting up or shutting down") << QString() << int(PingReject) << said
                                                                  << int(DatabaseError::ServerNotReady);
        QTest::newRow("connection: nobody answers") << QString() << int(PingNoResponse) << said
                                                    << int(DatabaseError::ServerUnreachable);
        // A refusal is told by its cause: only the password's sends the user to check it.
        QTest::newRow("connection: refused, no code told") << QString() << int(PingOk) << said
                                                           << int(DatabaseError::ServerRefused);
        // When a connection fails the code comes inside the detail, after the severity: "FATAL:
        // 28P01: ...". The second line, LOCATION, is there for the checks on the description,
        // which must drop it.
        QTest::newRow("connection: wrong password")
            << QString() << int(PingOk)
            << QStringLiteral("FATAL:  28P01: password authentication failed for user \"pulsoria\"\nLOCATION:  auth_failed, auth.c:323")
            << int(DatabaseError::ServerLoginRefused);
        // Three rows share the code 28000 but do not expect the same cause: a directory's refusal
        // is one, a missing access rule and a role without login are another. The code alone
        // therefore cannot decide; the words after it have to be read.
        QTest::newRow("connection: a directory refused the login")
            << QString() << int(PingOk) << QStringLiteral("FATAL:  28000: LDAP authentication failed for user \"pulsoria\"")
            << int(DatabaseError::ServerDirectoryRefused);
        QTest::newRow("connection: no access rule for this address")
            << QString() << int(PingOk)
            << QStringLiteral("FATAL:  28000: no pg_hba.conf entry for host \"10.0.0.7\", user \"pulsoria\", database \"pulsoria\"")
            << int(DatabaseError::ServerAddressRefused);
        // The password may be right in this case too, so the row expects the same cause as a
        // missing access rule and not ServerLoginRefused.
        QTest::newRow("connection: a role that may not log in")
            << QString() << int(PingOk) << QStringLiteral("FATAL:  28000: role \"pulsoria\" is not permitted to log in")
            << int(DatabaseError::ServerAddressRefused);
        // The server did answer the ping, so this must not become ServerNotReady. It is also the
        // row whose own words are looked for in the user's text at the end of the test.
        QTest::newRow("connection: database not accepting connections")
            << QString() << int(PingOk)
            << QStringLiteral("FATAL:  55000: database \"pulsoria\" is not currently accepting connections")
            << int(DatabaseError::ServerRefused);
        QTest::newRow("connection: CONNECT taken away")
            << QString() << int(PingOk)
            << QStringLiteral("FATAL:  42501: permission denied for database \"pulsoria\"")
            << int(DatabaseError::ServerRefused);
    }
    void serverAnswersBecomeCauses()
    {
        QFETCH(QString, state);
        QFETCH(int, ping);
        QFETCH(QString, detail);
        QFETCH(int, number);
        // Rows for statements return inside this branch, before the check for libpq, so they still
        // run on a computer without that library.
        if (ping < 0) {
            // A statement's failure as the program's driver gives it (ServerResult): its own
            // words, the server's, the server's code.
            const QSqlError error(QStringLiteral("Unable to create query"), detail, QSqlError::StatementError, state);
            QCOMPARE(ServerEngine::postgresErrorFrom(error, QStringLiteral("SELECT 1")).Number(), number);
            return;
        }
        const ServerConnection server(QStringLiteral("postgresql://pulsoria@aula-server/pulsoria"));
        // QSKIP leaves only the current row, so each row for connections reports its own skip.
        if (!server.IsValid())
            QSKIP("libpq is not installed");
        // The detail and the ping answer are handed in from the row, so no server has to refuse
        // for real and the outcome does not depend on the network.
        const DatabaseError refused = server.ConnectionFailure(detail, ping);
        QCOMPARE(refused.Number(), number);
        // One line on standard error, the program's words first, without the server's LOCATION.
        QVERIFY2(!refused.Description().contains(QLatin1Char('\n')) && !refused.Description().contains(QLatin1String("LOCATION")),
                 qPrintable(refused.Description()));
        QVERIFY(refused.Description().startsWith(QLatin1String("The server ")));
        // Only a refused password sends the user to the password file; one the program does not
        // know is told in the server's own words.
        const QString told = DatabaseErrorText(refused, 2);
        // Comparing two truth values checks both directions: the password file must be mentioned
        // for these two causes and must be absent for the others. A directory's refusal counts
        // with the refused password; the row with the pg_hba.conf message expects false on both
        // sides.
        QCOMPARE(told.contains(QLatin1String("password file")),
                 number == DatabaseError::ServerLoginRefused || number == DatabaseError::ServerDirectoryRefused);
        // Of the rows that end in ServerRefused only the one with 55000 is checked for the
        // server's sentence; the others are held to the number and the checks above.
        if (number == DatabaseError::ServerRefused && detail.contains(QLatin1String("55000")))
            QVERIFY2(told.contains(QLatin1String("database \"pulsoria\" is not currently accepting connections")),
                     qPrintable(told));
    }

    // The server's name in every sentence shows each host with its own port.
    void serverNameShowsEachHostWithItsPort_data()
    {
        // The name shown is made of the hosts, with their ports, and the database. The login that
        // stands before the @ in an address is left out.
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("shown");
        // A port is shown only when the address gives one: none is filled in here, while the next
        // row keeps its 5433.
        QTest::newRow("one host") << "postgresql://pulsoria@aula-server/pulsoria" << "aula-server/pulsoria";
        QTest::newRow("one host and port") << "postgresql://pulsoria@aula-server:5433/pulsoria" << "aula-server:5433/pulsoria";
        QTest::newRow("two hosts, a port each") << "postgresql://127.0.0.1:55830,127.0.0.1:55831/pulsoria"
                                                << "127.0.0.1:55830,127.0.0.1:55831/pulsoria";
        // This is libpq's keyword form, where a single port holds for every host listed. It is
        // therefore repeated: hosts a and b with port 5433 show as "a:5433,b:5433".
        QTest::newRow("two hosts, one port") << "host=a,b port=5433 dbname=pulsoria" << "a:5433,b:5433/pulsoria";
    }
    void serverNameShowsEachHostWithItsPort()
    {
        QFETCH(QString, address);
        QFETCH(QString, shown);
        const ServerConnection server(address);
        if (!server.IsValid())
            QSKIP("libpq is not installed");
        QCOMPARE(server.DisplayName(), shown);
    }

    // Here SQLite itself produces the failures, which reach the test through Statements::run. Both
    // halves use the same file and their order matters: the read-only half needs it intact, the
    // second overwrites most of it.
    void engineCodesBecomeCauses()
    {
        QTemporaryDir dir;
        const QString path = FixtureDatabase::createFixtureDatabase(dir.filePath(QStringLiteral("Pulsoria.MDB")));
        // Gives the number of the error thrown, or 0 when the statement succeeds, so a statement
        // that wrongly goes through shows up as a failed comparison.
        auto errorOf = [](const QSqlDatabase& db, const QString& sql) {
            try {
                Statements::run(db, sql);
            } catch (const DatabaseError& e) {
                return e.Number();
            }
            return 0;
        };
        {
            // The inner block makes the handle go out of scope before removeDatabase is called; Qt
            // warns that the connection is still in use if a copy of it is alive.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("readonly"));
            db.setDatabaseName(path);
            // Connection options take effect only if set before open(). Opening succeeds, and the
            // refusal comes with the first statement that writes, whatever the permissions of the
            // file.
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            QVERIFY(db.open());
            QCOMPARE(errorOf(db, QStringLiteral("DELETE FROM ALUMNOS")), DatabaseError::ReadOnlyDatabase);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("readonly"));

        // Garbage over the middle of the file: the engine reports a damaged database.
        {
            // The file object lives only in this block: its destructor writes out what is buffered
            // and closes the file before SQLite opens it again.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            const qint64 size = file.size();
            // More than 8192 bytes guarantees that over 4096 are overwritten. With a file of 12288
            // bytes, 8192 are replaced, from offset 4096 to the end, and the length stays the
            // same.
            QVERIFY(size > 8192);
            // The start of the file, with SQLite's header, is left alone. It still passes for a
            // database, so the failure expected is damage and not a foreign file.
            file.seek(4096);
            file.write(QByteArray(size - 4096, '\x5a'));
        }
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damaged"));
            db.setDatabaseName(path);
            // Opening still succeeds because SQLite reads the pages only when a statement needs
            // them; the damage comes out in the query below.
            QVERIFY(db.open());
            QCOMPARE(errorOf(db, QStringLiteral("SELECT COUNT(*) FROM ALUMNOS")), DatabaseError::DatabaseDamaged);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("damaged"));
    }
};

// This main makes an application object without a user interface. The .moc file has to be included
// after it because the class with Q_OBJECT is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestDatabaseErrorMessage)
#include "test_database_error_message.moc"
