// The result listings as they open on a 1024x768 desktop (CTest gives this test one): every
// column in sight beside the scroll bar, no text of it cut, the window inside the desktop.
#include "app/MenuActionsScreens.h"
#include "support/ProgramFixture.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

namespace {

// What a shown grid hides: each column cut by the viewport or too narrow for a text of it.
QStringList hiddenParts(const QTableWidget& grid)
{
    QStringList hidden;
    const int viewport = grid.viewport()->width();
    // The view draws a cell's text inside a margin either side.
    const int margins = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1);
    for (int c = 0; c < grid.columnCount(); ++c) {
        const int left = grid.columnViewportPosition(c);
        if (left < 0 || left + grid.columnWidth(c) > viewport)
            hidden << QStringLiteral("column %1 at %2+%3 of %4").arg(c).arg(left).arg(grid.columnWidth(c)).arg(viewport);
        for (int r = 0; r < grid.rowCount(); ++r) {
            const QTableWidgetItem* item = grid.item(r, c);
            if (item && QFontMetrics(item->font()).horizontalAdvance(item->text()) + margins > grid.columnWidth(c))
                hidden << QStringLiteral("\"%1\" in column %2").arg(item->text()).arg(c);
        }
    }
    return hidden;
}

} // namespace

class TestListingColumns : public QObject, protected ProgramFixture
{
    Q_OBJECT

private slots:
    void init()
    {
        openProgram();
        // Wide figures: four digits and two decimals, a coefficient of 6,25.
        execute(QStringLiteral("UPDATE EJER_ALUM SET PPM_BRUTAS=1234.56, PPM_NETAS=1198.75, Errores=123, Coef=6.25"));
        execute(QStringLiteral("UPDATE ALUMNOS SET Nombre='MARÍA DEL CARMEN FERNÁNDEZ DE LA TORRE' WHERE CODIGO=1"));
        // The table names are the program's result tables, given here.
        for (const char* table : {"ALUM_BD", "ALUM_ALB", "ALUM_PNUMER"})
            execute(QStringLiteral("INSERT INTO %1 (fecha, Alumno, tiempo, PPM, PPM_BRUTAS, PPM_NETAS, Errores, Coef_Err) "
                                   "VALUES ('05/03/04 09:30', 1, 3600, 16000, 0, 0, 1000, 0)")
                        .arg(QLatin1String(table)));
    }
    void cleanup() { closeProgram(); }

    void everyColumnShowsWhole_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("grid");
        QTest::newRow("ranking") << "LisRankingPPM" << "grAlumnos";
        QTest::newRow("database tests") << "LisBaseDatos" << "grBaseDatos";
        QTest::newRow("delivery notes") << "LisAlbaranes" << "grAlbaranes";
        QTest::newRow("numeric tests") << "LisPruebasNumericas" << "grPruebasNumer";
        QTest::newRow("classes") << "Lisclases" << "grClases";
        QTest::newRow("exercise follow-up") << "SeguiEjer" << "grEjercicios";
    }

    void everyColumnShowsWhole()
    {
        QFETCH(QString, screen);
        QFETCH(QString, grid);
        const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(desktop.size(), QSize(1024, 768));
        QStringList hidden{QStringLiteral("not opened")};
        QRect window;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (auto* shown = dialog->findChild<QTableWidget*>(grid)) {
                // The window settles inside the desktop once the window system has framed it;
                // one that never does fails on its place below.
                static_cast<void>(QTest::qWaitFor([&] { return desktop.contains(dialog->frameGeometry()); }, 5000));
                hidden = hiddenParts(*shown);
                window = dialog->frameGeometry();
            }
            dialog->done(QDialog::Rejected);
        });
        ProgramScreens screens(nullptr, [] {});
        screens.open({screen, {{QStringLiteral("Alumno"), 1}, {QStringLiteral("Curso"), 1}, {QStringLiteral("Leccion"), 1}}, true});
        QCOMPARE(hidden.join(QStringLiteral("; ")), QString());
        QVERIFY2(desktop.contains(window), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(window.x()).arg(window.y())
                                                           .arg(window.width()).arg(window.height())));
    }
};

QTEST_MAIN(TestListingColumns)
#include "test_listing_columns.moc"
