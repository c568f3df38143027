// The lookup list on the fixture database: filling, keys (composite ones too), Clau, Find,
// RefrescarDades, and a clear error instead of a crash on a repeated key.
#include "widgets/CmbComboBD.h"
#include "db/Cliente.h"
#include "support/FixtureDatabase.h"
#include "localisation/RecordingPresenter.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <QtTest>

// All tests share one database, opened once in initTestCase(). A test that adds rows must
// therefore remove them again, as nullShownValueIsReported() does.
class TestCmbComboBD : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    Cliente cliente_;

    // The values are bound to the ? marks of the SQL in order; without them the query runs as it
    // stands.
    Recordset open(const QString& sql, const QVariantList& values = {})
    {
        return cliente_.ObrirRecordset(sql, values);
    }

    // The fill protocol of the screens: clear, key fields in order, shown field, recordset.
    bool fill(CmbComboBD& list, const QStringList& keys, const QString& field, const Recordset& rs)
    {
        // An empty recordset clears the list. Without this step a second load would meet the keys
        // of the first and stop, as the "loaded twice" case shows.
        list.setRecordset(Recordset());
        // The position in keys picks the setter, so at most three key fields can be given. They
        // are named in ascending order because the last one named decides how many count.
        const QList<void (CmbComboBD::*)(const QString&)> setters = {
            &CmbComboBD::setKey_1, &CmbComboBD::setKey_2, &CmbComboBD::setKey_3};
        for (int i = 0; i < keys.size(); ++i)
            (list.*setters.at(i))(keys.at(i));
        list.setField(field);
        // The key and shown fields must be set by now, since this call does the loading. It
        // returns false when a row could not be taken.
        return list.setRecordset(rs);
    }

    static QStringList entries(const CmbComboBD& list)
    {
        QStringList texts;
        for (int i = 0; i < list.Combo1->count(); ++i)
            texts << list.Combo1->itemText(i);
        return texts;
    }

private slots:
    void initTestCase()
    {
        // Runs once before all the tests, so the two lessons added below are there for each of
        // them.
        cliente_.Iniciar(0);
        cliente_.ObrirBD(FixtureDatabase::createFixtureDatabase(dir_.filePath(QStringLiteral("Pulsoria.MDB"))));
        // Two lessons whose keys written side by side would both read "112".
        cliente_.Execute(QStringLiteral("INSERT INTO LECCIONES (Curso, codigo, Nombre) VALUES (?, ?, ?), (?, ?, ?)"),
                         {1, 12, QStringLiteral("Doce"), 11, 2, QStringLiteral("Once-dos")});
    }

    void fillsWithNothingSelected()
    {
        CmbComboBD list;
        Recordset rs = open(QStringLiteral("SELECT * FROM CURSOS ORDER BY Curso"));
        // Starting on the last row shows that the fill goes back to the first by itself. Otherwise
        // only "Curso propio" would be listed.
        rs.MoveLast();
        QVERIFY(fill(list, {QStringLiteral("Curso")}, QStringLiteral("Nombre"), rs));
        QCOMPARE(entries(list), (QStringList{"Aprendizaje", "Alfanumérico", "Curso propio"}));
        QCOMPARE(list.Combo1->currentIndex(), -1);
        // 0 stands for no selection, matching the combo's index of -1.
        QCOMPARE(list.Clau(), 0);
        // Loading leaves the caller's recordset on its first row, not past the end.
        QCOMPARE(rs.Fields(QStringLiteral("Curso")).toInt(), 1);
    }

    void userChoiceRaisesTheKey()
    {
        CmbComboBD list;
        fill(list, {QStringLiteral("Curso")}, QStringLiteral("Nombre"),
             open(QStringLiteral("SELECT * FROM CURSOS ORDER BY Curso")));
        QList<int> raised;
        connect(&list, &CmbComboBD::RefrescarDades, this, [&raised](int key) { raised << key; });
        // The End key selects the last entry the way a user would, without calling the list's own
        // methods.
        QTest::keyClick(list.Combo1, Qt::Key_End);
        QCOMPARE(list.Combo1->currentText(), QStringLiteral("Curso propio"));
        // The third entry sits at index 2 but has key 5, so Clau must give the key of the row and
        // not its position.
        QCOMPARE(list.Clau(), 5);
        QCOMPARE(raised, QList<int>{5});
    }

    // Find selects the entry of the found row, or none, and raises RefrescarDades when the
    // selection changes.
    void findSelectsTheRowsEntry_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<Criteria>("criteria");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("clau");
        const QString courses = QStringLiteral("SELECT * FROM CURSOS ORDER BY Curso");
        const QString lessons = QStringLiteral("SELECT * FROM LECCIONES ORDER BY Curso, codigo");
        QTest::newRow("one key") << courses << QStringList{"Curso"}
                                 << Criteria{{"Curso", 2}} << "Alfanumérico" << 2;
        // A failed search does not keep the old entry: the selection is emptied, Clau falls to 0
        // and the signal carries that 0.
        QTest::newRow("no match clears the selection")
            << courses << QStringList{"Curso"} << Criteria{{"Curso", 9}} << "" << 0;
        // The search needs both fields, but Clau returns only codigo: Curso 1 with codigo 2 gives
        // 2.
        QTest::newRow("composite key gives the last key field")
            << lessons << QStringList{"Curso", "codigo"}
            << Criteria{{"Curso", 1}, {"codigo", 2}} << "Fila superior" << 2;
        // Joined without a separator, 1 and 12 would equal 11 and 2. The two rows would then count
        // as a repeated key and the load would stop at the second.
        QTest::newRow("keys 1-12 and 11-2 stay apart (first)")
            << lessons << QStringList{"Curso", "codigo"}
            << Criteria{{"Curso", 1}, {"codigo", 12}} << "Doce" << 12;
        QTest::newRow("keys 1-12 and 11-2 stay apart (second)")
            << lessons << QStringList{"Curso", "codigo"}
            << Criteria{{"Curso", 11}, {"codigo", 2}} << "Once-dos" << 2;
    }
    void findSelectsTheRowsEntry()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, keys);
        QFETCH(Criteria, criteria);
        QFETCH(QString, selected);
        QFETCH(int, clau);
        RecordingPresenter presenter;
        CmbComboBD list;
        QVERIFY(fill(list, keys, QStringLiteral("Nombre"), open(sql)));
        // Selected before the signal is connected, so this change is not recorded. No case expects
        // the first entry, so Find has to change the selection each time.
        list.Combo1->setCurrentIndex(0);
        QList<int> raised;
        connect(&list, &CmbComboBD::RefrescarDades, this, [&raised](int key) { raised << key; });
        list.Find(criteria);
        QCOMPARE(list.Combo1->currentText(), selected);
        QCOMPARE(list.Clau(), clau);
        // Exactly one signal, raised with the same value that Clau returns afterwards.
        QCOMPARE(raised, QList<int>{clau});
        QVERIFY(presenter.shown.isEmpty());
    }

    void keyNamedLastDecides()
    {
        // Key_2 then Key_1: only key field 1 counts, for the full key and for Clau.
        CmbComboBD list;
        // Naming key 1 after key 2 drops "tipo" again. Find is given Curso alone and Clau returns
        // its value 5, which shows that only the first field is in use.
        list.setKey_2(QStringLiteral("tipo"));
        list.setKey_1(QStringLiteral("Curso"));
        list.setField(QStringLiteral("Nombre"));
        QVERIFY(list.setRecordset(open(QStringLiteral("SELECT * FROM CURSOS ORDER BY Curso"))));
        list.Find({{QStringLiteral("Curso"), 5}});
        QCOMPARE(list.Clau(), 5);
    }

    void emptyRecordsetLeavesAnEmptyList()
    {
        CmbComboBD list;
        QList<int> raised;
        // Connected before the fill, so a signal raised while loading would be caught too.
        connect(&list, &CmbComboBD::RefrescarDades, this, [&raised](int key) { raised << key; });
        // No rows is not an error: the load succeeds and the list is just empty.
        QVERIFY(fill(list, {QStringLiteral("Curso")}, QStringLiteral("Nombre"),
                     open(QStringLiteral("SELECT * FROM CURSOS WHERE Curso=?"), {99})));
        QCOMPARE(list.Combo1->count(), 0);
        QCOMPARE(list.Clau(), 0);
        // Nothing was selected before and nothing is found, so the selection does not change and
        // no signal is raised.
        list.Find({{QStringLiteral("Curso"), 1}});
        QCOMPARE(list.Clau(), 0);
        QVERIFY(raised.isEmpty());
    }

    void clearingEmptiesTheList()
    {
        CmbComboBD list;
        fill(list, {QStringLiteral("Curso")}, QStringLiteral("Nombre"),
             open(QStringLiteral("SELECT * FROM CURSOS ORDER BY Curso")));
        // The list must drop the old entries and their keys, so that Clau returns 0 again.
        list.setRecordset(Recordset());
        QCOMPARE(list.Combo1->count(), 0);
        QCOMPARE(list.Clau(), 0);
    }

    // A row the list cannot take stops the load with a message; the rows before it stay.
    void unloadableRowIsReportedNotFatal_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("loadTwice");
        QTest::addColumn<QStringList>("listed");
        // With Curso as the only key, the second lesson of course 1 repeats the key of the first.
        // The load stops there and keeps "Fila dominante".
        QTest::newRow("repeated key")
            << "SELECT * FROM LECCIONES ORDER BY Curso, codigo" << "Curso" << false
            << QStringList{"Fila dominante"};
        // The second load fails on its first row, because course 1 is already listed. The three
        // entries of the first load stay, without doubles.
        QTest::newRow("loaded twice without clearing")
            << "SELECT * FROM CURSOS ORDER BY Curso" << "Curso" << true
            << QStringList{"Aprendizaje", "Alfanumérico", "Curso propio"};
        // The key cannot be read even for the first row, so nothing is listed.
        QTest::newRow("unknown key field")
            << "SELECT * FROM CURSOS ORDER BY Curso" << "NoSuchField" << false << QStringList{};
    }
    void unloadableRowIsReportedNotFatal()
    {
        QFETCH(QString, sql);
        QFETCH(QString, key);
        QFETCH(bool, loadTwice);
        QFETCH(QStringList, listed);
        RecordingPresenter presenter;
        CmbComboBD list;
        Recordset rs = open(sql);
        bool loaded = fill(list, {key}, QStringLiteral("Nombre"), rs);
        // The second load runs only if the first one worked, so the failure checked below is the
        // one the case is about.
        if (loadTwice)
            loaded = loaded && list.setRecordset(rs);
        QVERIFY(!loaded);
        QCOMPARE(entries(list), listed);
        QVERIFY(!list.LoadError().isEmpty());
        // The user is told once, not once for each remaining row, and with the same text that
        // LoadError() keeps.
        QCOMPARE(presenter.shown.size(), 1);
        QCOMPARE(presenter.shown.first().text, list.LoadError());
    }

    void nullShownValueIsReported()
    {
        // An empty QVariant is bound as Null. The key 2 is valid, so only the missing name can
        // stop the load.
        cliente_.Execute(QStringLiteral("INSERT INTO CLASES (Clase, Nombre) VALUES (?, ?)"), {2, QVariant()});
        RecordingPresenter presenter;
        CmbComboBD list;
        QVERIFY(!fill(list, {QStringLiteral("Clase")}, QStringLiteral("Nombre"),
                      open(QStringLiteral("SELECT * FROM CLASES ORDER BY Clase"))));
        // Class 1 comes first in the order and was taken before the Null was met, so it stays.
        QCOMPARE(entries(list), QStringList{"Primero A"});
        QCOMPARE(presenter.shown.size(), 1);
        // Removes the row because the database is shared with the other tests.
        cliente_.Execute(QStringLiteral("DELETE FROM CLASES WHERE Clase=?"), {2});
    }

    void enabledPaintsTheList()
    {
        CmbComboBD list;
        // Enabled() starts as false while the combo itself is usable. The two agree only once
        // setEnabled has been called.
        QVERIFY(!list.Enabled());
        QVERIFY(list.Combo1->isEnabled());
        list.setEnabled(false);
        QVERIFY(!list.Combo1->isEnabled());
        // The background follows the state: pale yellow when disabled, white when enabled again.
        QCOMPARE(list.Combo1->palette().color(QPalette::Base), QColor(255, 255, 185));
        list.setEnabled(true);
        QVERIFY(list.Combo1->isEnabled());
        QCOMPARE(list.Combo1->palette().color(QPalette::Base), QColor(Qt::white));
    }

    void textSetByProgramChangesNothingShown()
    {
        CmbComboBD list;
        fill(list, {QStringLiteral("Curso")}, QStringLiteral("Nombre"),
             open(QStringLiteral("SELECT * FROM CURSOS ORDER BY Curso")));
        // Index 1 is "Alfanumérico". Text() must still return it after setText and Refresh, so the
        // text shown comes from the selected entry.
        list.Combo1->setCurrentIndex(1);
        list.setText(QStringLiteral("otra cosa"));
        list.Refresh();
        QCOMPARE(list.Text(), QStringLiteral("Alfanumérico"));
    }
};

// The test class is defined in this source file, so its moc code is included right after the
// generated main function.
QTEST_MAIN(TestCmbComboBD)
#include "test_cmbcombobd.moc"
