// The two small screens of the Tools menu: compaction on request and the purge of the
// administrative-test results.
#include "MaintenanceDatabase.h"

#include "app/MenuActionsScreens.h"
#include "maintenance/BorrarPAdmin.h"
#include "maintenance/Optimizacion.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

// The tables the purge must empty. purgeAnswer expects each other table in everyTable to keep its
// row count, whichever answer is given.
const QStringList adminTests = {"ALUM_ALB", "ALUM_BD", "ALUM_PNUMER"};

// Hashes the file's whole contents, so even a rewrite that kept the same rows would show up. A
// file that cannot be opened gives an empty array instead of a hash.
QByteArray digestOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Presses `button` once the screen is up and reports whether the screen was still open after
// it; an open screen is then closed with `close`.
template <typename Screen>
bool pressAndSee(Screen& screen, QPushButton* button, QPushButton* close)
{
    bool open = false;
    // The callback has to be registered before Activar, because it runs while Activar is in
    // progress. What it leaves in `open` is read only once Activar has returned.
    whenShown([&] {
        QTest::mouseClick(button, Qt::LeftButton);
        // mouseClick delivers the event synchronously, so the button's handler has finished by
        // now. Visibility must be read before the closing click, which would hide the difference.
        open = screen.isVisible();
        if (open)
            QTest::mouseClick(close, Qt::LeftButton);
    });
    screen.Activar();
    return open;
}

} // namespace

class TestCompactionAndPurge : public QObject
{
    Q_OBJECT

private slots:
    void screensAreRegistered()
    {
        ProgramScreens screens(nullptr, {});
        // The name is passed as the failure text, since the loop would otherwise not tell which
        // screen is unregistered.
        for (const char* name : {"NuevoCurso", "Optimizacion", "BorrarPAdmin"})
            QVERIFY2(screens.exists(QLatin1String(name)), name);
    }

    void aceptarCompactsAtOnce()
    {
        MaintenanceDatabase db;
        // 100 rows of 4000 characters put 400,000 characters in the table, enough for the file to
        // shrink noticeably once they are deleted and compacted.
        const QString filler(4000, u'x');
        for (int i = 0; i < 100; ++i)
            db.cliente.Execute("INSERT INTO EDITORTEXTE (Alumno, Texte) VALUES (1, ?)", {filler});
        db.cliente.Execute("DELETE FROM EDITORTEXTE");
        // Measured after the DELETE, so a smaller file at the end comes from the compaction and
        // not from removing the rows.
        const qint64 sizeBefore = QFileInfo(db.path).size();

        Optimizacion screen;
        QVERIFY(!pressAndSee(screen, screen.cmdAceptar, screen.cmdCancelar));
        QVERIFY(db.messages.shown.isEmpty());
        // The shared connection must be open again when the screen is done, and the row count
        // below shows that it still reads the surviving data.
        QVERIFY(db.cliente.IsOpen());
        QVERIFY(QFileInfo(db.path).size() < sizeBefore);
        QCOMPARE(db.rows("EJER_ALUM"), 2);
    }

    void cancelarLeavesTheDatabase()
    {
        MaintenanceDatabase db;
        // Taken before the screen is built, so the comparison covers its construction and display
        // as well as the Cancelar click.
        const QByteArray before = digestOf(db.path);
        Optimizacion screen;
        QVERIFY(!pressAndSee(screen, screen.cmdCancelar, screen.cmdCancelar));
        QCOMPARE(digestOf(db.path), before);
        QVERIFY(db.messages.shown.isEmpty());
    }

    void somebodyInsideGetsMessage85AndTheScreenCloses()
    {
        MaintenanceDatabase db;
        // Lives until the end of the test, so the second connection is still there when Aceptar is
        // pressed.
        OtherWorkstation other(db.path);
        Optimizacion screen;
        QVERIFY(!pressAndSee(screen, screen.cmdAceptar, screen.cmdCancelar));
        QCOMPARE(db.messages.shown.size(), 1);
        QCOMPARE(db.messages.shown[0].title, QString("Optimización de los ficheros"));
        QVERIFY(db.cliente.IsOpen());
    }

    void purgeAnswer_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("emptied");
        QTest::newRow("No") << int(vbNo) << false;
        QTest::newRow("Yes") << int(vbYes) << true;
    }
    void purgeAnswer()
    {
        QFETCH(int, answer);
        QFETCH(bool, emptied);
        MaintenanceDatabase db;
        db.cliente.Execute("DELETE FROM ALUM_BD");  // an empty table is no obstacle
        // Counted after ALUM_BD is emptied, so that table stands at 0 beforehand and must stay at
        // 0 for both answers. Positions follow everyTable, which lets the loop below pair the two
        // lists by index.
        const QList<int> before = db.census(everyTable);
        // Queued before the click, because the confirmation is asked and answered inside it.
        db.messages.answers = {answer};
        BorrarPAdmin screen;
        const bool open = pressAndSee(screen, screen.cmdBorrar, screen.cmdCancelar);

        // Yes closes the screen by itself, whereas No leaves it open for pressAndSee to close.
        QCOMPARE(open, !emptied);
        QCOMPARE(db.messages.shown.size(), 1);
        QCOMPARE(db.messages.shown[0].text,
                 QString("¿ Está seguro de borrar todo el histórico \r de las pruebas administrativas ?"));
        QCOMPARE(db.messages.shown[0].style, 292);
        QCOMPARE(db.messages.shown[0].title, QString("Borrado de pruebas administrativas"));
        const QList<int> after = db.census(everyTable);
        for (int i = 0; i < everyTable.size(); ++i) {
            // With Yes, a table such as ALUM_PNUMER must count 0 and one outside adminTests its
            // earlier number; with No, `purged` is false throughout and no count may change.
            const bool purged = emptied && adminTests.contains(everyTable[i]);
            QCOMPARE(after[i], purged ? 0 : before[i]);
        }
    }

    void purgeRefusedByAnotherWorkstation()
    {
        MaintenanceDatabase db;
        const QList<int> before = db.census(everyTable);
        db.messages.answers = {vbYes};
        OtherWorkstation other(db.path);
        BorrarPAdmin screen;
        // Unlike the refused compaction, which closes its screen, the refused purge leaves it
        // open.
        QVERIFY(pressAndSee(screen, screen.cmdBorrar, screen.cmdCancelar));
        // The first message is the confirmation, answered Yes, and the second is the refusal, so
        // the other workstation is reported only after the user has agreed.
        QCOMPARE(db.messages.shown.size(), 2);
        QVERIFY(db.messages.shown[1].text.startsWith(
            "En estos momentos no es posible borrar las pruebas administrativas"));
        QCOMPARE(db.census(everyTable), before);
        QVERIFY(db.cliente.IsOpen());
    }

    // Optimizacion follows the language; BorrarPAdmin and its confirmation stay Spanish.
    void captionsInCatalan()
    {
        MaintenanceDatabase db(1);
        // Captions are checked without calling Activar, so the constructor must already have set
        // them.
        Optimizacion compaction;
        QCOMPARE(compaction.windowTitle(), QString("Optimització de resultats de l'alumne"));
        QVERIFY(compaction.Label1->text().startsWith("Aquest procés realitzarà"));
        QVERIFY(compaction.Label2->text().startsWith("No oblidi"));
        QCOMPARE(compaction.cmdCancelar->text(), db.idioma.Cancelar());
        // This tooltip is expected in Spanish even though the rest of the screen is in Catalan.
        QCOMPARE(compaction.cmdAceptar->toolTip(), QString("Empezar proceso de borrado"));

        // No keeps the purge screen open, which is why pressAndSee must return true below.
        db.messages.answers = {vbNo};
        BorrarPAdmin purge;
        QCOMPARE(purge.windowTitle(), QString("Borrado de pruebas administrativas"));
        QVERIFY(purge.lbBorrar->text().startsWith("Este proceso borrará todos los registros"));
        QCOMPARE(purge.cmdBorrar->text(), QString("&Borrar"));
        QVERIFY(pressAndSee(purge, purge.cmdBorrar, purge.cmdCancelar));
        QVERIFY(db.messages.shown[0].text.startsWith("¿ Está seguro de borrar"));
        QCOMPARE(db.messages.shown[0].title, QString("Borrado de pruebas administrativas"));
    }
};

QTEST_MAIN(TestCompactionAndPurge)
#include "test_compaction_and_purge.moc"
