// A result saved on a server whose answer to the COMMIT never came back: the box says it may have
// been saved, and Retry asks the server before storing it again, on the exercise screens and on
// the data-entry tests alike; a save that simply failed keeps its result for Retry on both.
#include "FakeClock.h"
#include "admintests/BaseDatos.h"
#include "support/Classroom.h"
#include "support/FixtureDatabase.h"
#include "support/ProgramFixture.h"
#include "support/ServerSession.h"
#include "db/Cliente.h"
#include "db/server/ServerConnection.h"
#include "db/Statements.h"
#include "exercise/ResultSaveRetry.h"
#include "exercise/ResultSaving.h"
#include "localisation/MsgBoxCodes.h"
#include "localisation/OwnMessages.h"
#include "localisation/RecordingPresenter.h"

#include <QApplication>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// How long the program waits for an answer here, and how long the server takes over a COMMIT
// made slow: longer.
constexpr int AnswerBoundMs = 1500;
constexpr int SlowCommitSeconds = 4;

} // namespace

class TestUnansweredCommit : public QObject, protected ProgramFixture
{
    Q_OBJECT

    FakeClock clock_;

    QString schema() const { return ServerConnection::SchemaFor(path_); }
    void asOwner(const QString& sql)
    {
        const ServerSession owner(schema());
        Statements::execute(owner.db(), sql);
    }
    // Every COMMIT that stored a row of `table` keeps the server busy past the program's bound on
    // an answer (its request to stop included), then is kept, or refused when not `kept`.
    void makeCommitsSlow(const QString& table, bool kept)
    {
        asOwner(QStringLiteral("CREATE OR REPLACE FUNCTION slow_commit() RETURNS trigger LANGUAGE plpgsql AS $$ "
                               "BEGIN BEGIN PERFORM pg_sleep(%1); EXCEPTION WHEN query_canceled THEN NULL; END; %2 "
                               "RETURN NULL; END $$")
                    .arg(SlowCommitSeconds)
                    .arg(kept ? QString() : QStringLiteral("RAISE EXCEPTION 'refused';")));
        asOwner(QStringLiteral("CREATE CONSTRAINT TRIGGER slow_commit AFTER INSERT ON %1 DEFERRABLE INITIALLY DEFERRED "
                               "FOR EACH ROW EXECUTE FUNCTION slow_commit()")
                    .arg(table));
    }
    // Whether a COMMIT of this test's database is still at work on the server.
    bool commitAtWork()
    {
        const ServerSession owner(schema());
        Statements::Query q = Statements::run(owner.db(), QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE "
                                                                         "datname = current_database() AND state = 'active' "
                                                                         "AND query ILIKE 'COMMIT%' AND pid <> pg_backend_pid()"));
        const bool atWork = Statements::nextRow(q, owner.db(), QStringLiteral("pg_stat_activity")) && q.value(0).toInt() > 0;
        q.finish();
        return atWork;
    }
    int rowsOf(const QString& table) { return row(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).value(0).toInt(); }

private slots:
    void init()
    {
        if (FixtureDatabase::testServer().isEmpty())
            QSKIP("no test server (scripts/test runs this inside one)");
        openProgram({.recordMessages = false});
        // The program's bounds, shortened: an answer, and a wait for a table another holds.
        cliente_->TancarBD();
        cliente_->setAnswerBound(AnswerBoundMs);
        cliente_->setBusyTimeout(1000);
        cliente_->ObrirBD(path_);
        execute(QStringLiteral("UPDATE CONFIG SET PENALIZA=1, TIE_BD='00:00:00'"));
        execute(QStringLiteral("INSERT INTO BASEDATOS (codigo, Nombre, Direccion, C_POSTAL, Poblacion, Telefono, NIF) "
                               "VALUES (1, 'ANA PUIG', 'C/ Mayor, 1', '08001', 'BARCELONA', '931112233', '12345678Z')"));
    }

    void cleanup() { closeProgram(); }

    // The save's road, on each screen: its COMMIT's answer lost though the server kept it, or
    // lost and the COMMIT refused, or the save refused before its COMMIT (a table another
    // workstation holds). One box each, with Retry; Retry stores the result exactly once.
    void aSaveIsToldAsItStandsAndRetryStoresItOnce_data()
    {
        QTest::addColumn<bool>("dataEntry");
        QTest::addColumn<QString>("road");
        for (const bool dataEntry : {false, true}) {
            const char* screen = dataEntry ? "data-entry test" : "exercise";
            QTest::addRow("%s: the answer lost, the save kept", screen) << dataEntry << "kept";
            QTest::addRow("%s: the answer lost, the save refused", screen) << dataEntry << "refused";
            QTest::addRow("%s: a table held", screen) << dataEntry << "held";
        }
    }
    void aSaveIsToldAsItStandsAndRetryStoresItOnce()
    {
        QFETCH(bool, dataEntry);
        QFETCH(QString, road);
        const QString table = dataEntry ? QStringLiteral("ALUM_BD") : QStringLiteral("EJER_ALUM");
        const int before = rowsOf(table);
        std::optional<ServerSession> holder;
        if (road == QLatin1String("held")) {
            holder.emplace(schema());
            Statements::execute(holder->db(), QStringLiteral("BEGIN"));
            Statements::execute(holder->db(), QStringLiteral("LOCK TABLE %1 IN SHARE MODE").arg(table));
        } else {
            makeCommitsSlow(table, road == QLatin1String("kept"));
        }
        RecordingPresenter presenter;
        presenter.answers = {vbRetry};
        presenter.fallbackAnswer = vbCancel;
        presenter.whileShown = [&](const RecordingPresenter::Shown&) {
            if (presenter.shown.size() > 1)
                return;
            // The server as it stands once the COMMIT has ended, and put right.
            QTRY_VERIFY_WITH_TIMEOUT(!commitAtWork(), 30000);
            if (holder)
                Statements::execute(holder->db(), QStringLiteral("ROLLBACK"));
            else
                asOwner(QStringLiteral("DROP TRIGGER slow_commit ON %1").arg(table));
        };
        if (dataEntry) {
            BaseDatos screen(nullptr, &clock_);
            screen.setEndTime([] { return QDateTime(QDate(2004, 3, 5), QTime(9, 5)); });
            QVERIFY(screen.Preparar());
            screen.show();
            QApplication::setActiveWindow(&screen);
            screen.cmdIniciar->click();
            QCOMPARE(screen.state(), DataEntryTest::State::Running);
            clock_.advanceSeconds(30);
            screen.cmdIniciar->click();
            QCOMPARE(screen.state(), DataEntryTest::State::Idle);
        } else {
            QVERIFY(saveExerciseResultWithRetry(*cliente_, Classroom::typedAttempt(1, 1), 1, QStringLiteral("Velocidad")));
        }
        QCOMPARE(presenter.shown.size(), 1);
        const QString told = presenter.shown.first().text;
        const bool mayBeKept = road != QLatin1String("held");
        QVERIFY2(told.contains(MsgText(mayBeKept ? Msg::ResultMayBeSaved : Msg::ResultNotSaved)), qPrintable(told));
        QVERIFY2(told.contains(MsgText(mayBeKept ? Msg::RetryFindsOutSave : Msg::RetryOrCancelSave)), qPrintable(told));
        QCOMPARE(presenter.shown.first().style & 0xF, vbRetryCancel);
        QCOMPARE(rowsOf(table), before + 1);
    }
};

QTEST_MAIN(TestUnansweredCommit)
#include "test_unanswered_commit.moc"
