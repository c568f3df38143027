// The rows of the program's lists and trees, drawn with the shell's style, show capital accents
// whole: the names in the message screens, in Catalan as a school meets them.
#include "administration/AdminFixture.h"
#include "administration/EnvMensa.h"
#include "administration/ObtMensa.h"
#include "app/ListRows.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QListWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Where a row's text leaves it: the ink of the text, centred in the row as the style draws it,
// against the row's own top and bottom (0 when it stays inside).
QString leftOut(const QAbstractItemView* view, const QRect& row, const QString& text)
{
    const QFontMetrics metrics(view->font());
    const QRect ink = metrics.tightBoundingRect(text);
    const int baseline = row.top() + (row.height() - metrics.height()) / 2 + metrics.ascent();
    QStringList out;
    if (baseline + ink.top() < row.top())
        out << QStringLiteral("%1 px above").arg(row.top() - baseline - ink.top());
    if (baseline + ink.bottom() > row.bottom())
        out << QStringLiteral("%1 px below").arg(baseline + ink.bottom() - row.bottom());
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestListRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ListRows::install(); }

    void namesShowTheirAccents()
    {
        AdminFixture db(1);
        db.addConfig(QStringLiteral("Mestre"));
        db.addStudent(1, QStringLiteral("Núria Ribó"), QStringLiteral("n"), 1);
        db.addStudent(2, QStringLiteral("Jordi Solà"), QStringLiteral("j"), 1);
        db.addStudent(3, QStringLiteral("Míriam Güell"), QStringLiteral("m"), 1);
        db.exec(QStringLiteral("INSERT INTO INTRANET (EMISOR, RECEPTOR, FECHA, TEXTO, LEIDO) "
                               "VALUES (1, -1, '2026-12-01T09:00:00', 'Bon dia', 0)"));
        nAlumnoActual = -1;

        EnvMensa sending;
        sending.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sending));
        QCOMPARE(sending.lstDisponibles->item(0)->text(), QStringLiteral("JORDI SOLÀ"));
        sending.lstEnviar->addItem(sending.lstDisponibles->item(0)->clone());
        for (const QListWidget* list : {sending.lstDisponibles, sending.lstEnviar})
            for (int row = 0; row < list->count(); ++row) {
                const QString text = list->item(row)->text();
                QVERIFY2(leftOut(list, list->visualItemRect(list->item(row)), text).isEmpty(),
                         qPrintable(text + QLatin1Char(' ') + leftOut(list, list->visualItemRect(list->item(row)), text)));
            }

        ObtMensa reading;
        QString said;
        QTimer::singleShot(0, [&] {
            const QTreeWidget* tree = reading.Mensajes;
            const QTreeWidgetItem* item = tree->topLevelItem(0);
            said = item ? item->text(0) + QLatin1Char('|') + leftOut(tree, tree->visualItemRect(item), item->text(0))
                        : QStringLiteral("no entry");
            reading.close();
        });
        QVERIFY(reading.Activar());
        QVERIFY2(said.startsWith(QStringLiteral("NÚRIA RIBÓ - ")) && said.endsWith(QLatin1Char('|')), qPrintable(said));
    }
};

QTEST_MAIN(TestListRows)
#include "test_list_rows.moc"
