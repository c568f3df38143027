// The data server restarted while a student types: the save that meets the stopped server says
// the connection was lost (never to restore a backup); once the server is back, Reintentar
// takes the program's inside mark again before it writes (and writes nothing while another
// program has the data alone), then stores the kept result. Runs in the server pass
// (pg_virtualenv), stopping and starting the throw-away server itself, with no other test running.
#include "db/Cliente.h"
#include "db/DatabaseError.h"
#include "db/ServerConnection.h"
#include "db/ServerPresence.h"
#include "db/Statements.h"
#include "data/FixtureDatabase.h"
#include "exercise/ResultSaveRetry.h"
#include "exercise/ResultSaving.h"
#include "localisation/OwnMessages.h"
#include "localisation/RecordingPresenter.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <memory>

namespace {

ExerciseResult attempt(int exercise)
{
    ExerciseResult r;
    r.fecha = QDate(2026, 12, 15);
    r.Alumno = 1;
    r.Curso = 3;
    r.Leccion = 1;
    r.Ejercicio = exercise;
    r.Texto = QStringLiteral("asdf jklñ");
    r.tiempo = QStringLiteral("00:01:00");
    r.PPM = 90;
    r.PPM_BRUTAS = 90;
    r.PPM_NETAS = 80;
    r.Errores = 1;
    r.Coef = 1.1;
    tError e;
    e.Definicio(QStringLiteral("ñ"), 3, 1, 1, 0);
    e.inc_error();
    r.letras = {e};
    return r;
}

// The pass's cluster, as pg_ctlcluster names it (version and name), found by the port libpq's
// environment gives; empty where there is none (not inside pg_virtualenv).
QStringList passCluster()
{
    QProcess list;
    list.start(QStringLiteral("pg_lsclusters"), {QStringLiteral("-h")});
    if (!list.waitForFinished(10000) || list.exitCode() != 0)
        return {};
    const QString port = qEnvironmentVariable("PGPORT", QStringLiteral("5432"));
    for (const QString& line : QString::fromLocal8Bit(list.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() >= 4 && fields.at(2) == port && fields.at(3) == QLatin1String("online"))
            return {fields.at(0), fields.at(1)};
    }
    return {};
}

bool clusterDoes(const QStringList& cluster, const QString& action)
{
    QStringList arguments = cluster;
    arguments << action;
    if (action == QLatin1String("stop"))
        arguments << QStringLiteral("-m") << QStringLiteral("fast");
    return QProcess::execute(QStringLiteral("pg_ctlcluster"), arguments) == 0;
}

// Another program with the data of `schema` alone (a restore elsewhere) while it lives.
class OtherProgramAlone
{
public:
    explicit OtherProgramAlone(const QString& schema)
    {
        const ServerPresence::Key key = ServerPresence::KeyOf(schema);
        QSqlDatabase db = ServerConnection(Cliente::Servidor()).Open(name_, QStringLiteral("public"), 5000);
        Statements::run(db, QStringLiteral("SELECT pg_advisory_lock(?, ?)"), {key.program, key.schema}).finish();
    }
    ~OtherProgramAlone()
    {
        Statements::forget(name_);
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            // Given back at once, not when the server has finished the session.
            QSqlQuery(db).exec(QStringLiteral("SELECT pg_advisory_unlock_all()"));
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }

private:
    QString name_ = QStringLiteral("other-alone-") + QUuid::createUuid().toString(QUuid::Id128);
};

// Whether another program would find somebody inside `schema`: its try of the exclusive lock,
// on a session of its own, is refused.
bool somebodyInside(const QString& schema)
{
    const ServerPresence::Key key = ServerPresence::KeyOf(schema);
    const QString name = QStringLiteral("other-program-") + QUuid::createUuid().toString(QUuid::Id128);
    bool refused = false;
    {
        QSqlDatabase db = ServerConnection(Cliente::Servidor()).Open(name, QStringLiteral("public"), 5000);
        QSqlQuery q = Statements::run(db, QStringLiteral("SELECT pg_try_advisory_lock(?, ?)"),
                                         {key.program, key.schema});
        refused = q.next() && !q.value(0).toBool();
        q.finish();
        Statements::forget(name);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return refused;
}

int stored(Cliente& cliente)
{
    return cliente.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM EJER_ALUM WHERE Curso=? AND Alumno=?"), {3, 1})
        .Fields(0)
        .toInt();
}

} // namespace

class TestServerRestart : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void resultSavedOnceTheServerIsBack()
    {
        if (FixtureDatabase::testServer().isEmpty())
            QSKIP("no test server (scripts/test runs this inside one)");
        const QStringList cluster = passCluster();
        if (cluster.isEmpty())
            QSKIP("the test server is not a cluster pg_ctlcluster can restart");
        const QString path = FixtureDatabase::createFixtureDatabase(dir_.filePath(QStringLiteral("reinicio.MDB")));
        const QString schema = ServerConnection::SchemaFor(path);
        Cliente cliente;
        cliente.ObrirBD(path);
        saveExerciseResult(cliente, attempt(1), 1);
        QCOMPARE(stored(cliente), 1);

        QVERIFY(clusterDoes(cluster, QStringLiteral("stop")));
        RecordingPresenter presenter;
        presenter.answers = {vbRetry, vbRetry};
        presenter.fallbackAnswer = vbCancel;
        bool started = false;
        int storedMeanwhile = -1;
        std::unique_ptr<OtherProgramAlone> other;
        presenter.whileShown = [&](const RecordingPresenter::Shown&) {
            if (presenter.shown.size() == 1) {
                // The server is back, but a restore elsewhere has the data alone: the first
                // Reintentar cannot take the mark again and writes nothing.
                started = clusterDoes(cluster, QStringLiteral("start"));
                if (started)
                    other = std::make_unique<OtherProgramAlone>(schema);
            } else if (presenter.shown.size() == 2) {
                storedMeanwhile = FixtureDatabase::queryRow(path, QStringLiteral("SELECT COUNT(*) FROM EJER_ALUM WHERE Curso=3"))
                                      .value(0)
                                      .toInt();
                other.reset();
            }
        };
        const bool saved = saveExerciseResultWithRetry(cliente, attempt(2), 1, QStringLiteral("Velocidad"));
        if (!started)
            clusterDoes(cluster, QStringLiteral("start"));
        QVERIFY(started);
        QVERIFY(saved);

        // A box for the lost connection, with no advice to restore a backup; then one for the
        // program that had the data alone, while nothing was written.
        QCOMPARE(presenter.shown.size(), 2);
        QVERIFY2(presenter.shown.at(1).text.contains(QStringLiteral("(error %1)").arg(DatabaseError::DatabaseInUse)),
                 qPrintable(presenter.shown.at(1).text));
        QCOMPARE(storedMeanwhile, 1);
        const QString text = presenter.shown.first().text;
        QVERIFY2(text.contains(MsgText(Msg::ResultNotSaved)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("(error %1)").arg(DatabaseError::ConnectionLost)), qPrintable(text));
        for (int idioma = 0; idioma < 3; ++idioma)
            QVERIFY2(!text.contains(MsgTextIn(idioma, Msg::DatabaseOther, QString::number(DatabaseError::ConnectionLost))
                                        .section(QChar(13), 1)),
                     qPrintable(text));
        QVERIFY(!text.contains(QLatin1String("copia de seguridad")) && !text.contains(QLatin1String("backup")));

        // The row is on the server, for every connection, and the program is inside again.
        QCOMPARE(stored(cliente), 2);
        QCOMPARE(FixtureDatabase::queryRow(path, QStringLiteral("SELECT COUNT(*) FROM EJER_ALUM WHERE Curso=3 AND Ejercicio=2"))
                     .value(0)
                     .toInt(),
                 1);
        QVERIFY(somebodyInside(schema));
        cliente.TancarBD();
        QVERIFY(!somebodyInside(schema));
    }
};

QTEST_MAIN(TestServerRestart)
#include "test_server_restart.moc"
