// The edit bar driven as a user would, on the fixture database: event sequences, buttons,
// messages, and what the table holds afterwards.
#include "widgets/Botonera.h"
#include "widgets/BotonsBD.h"
#include "db/Cliente.h"
#include "core/ProgramState.h"
#include "support/FixtureDatabase.h"
#include "localisation/CIdioma.h"
#include "localisation/RecordingPresenter.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A maintenance screen of classes reduced to what the bar talks to: it logs the events,
// refuses the validations it is told to, and writes its fields in ClickCmdActualizar.
struct ClassesScreen
{
    // The lambdas connected below capture this, and the bar is their context object, so the
    // connections end with the bar and the screen has to stay where it was built.
    BotonsBD bar;
    Botonera navigator;
    // The bar gets this same recordset, and the tests read the row through rs after the bar has
    // moved or saved it, so both must work on one cursor.
    Recordset rs;
    // Event names in the order they arrive. Tests compare the whole list, so an extra, missing or
    // swapped event fails.
    QStringList log;
    // Names of the Validate signals to refuse. A name stays here after use, so the refusal repeats
    // each time that signal comes.
    QStringList vetoes;
    // Key given to an added row. 3 is free, because init() leaves rows 1 and 2 in the table;
    // setting 1 or 2 makes the save collide.
    int newClase = 3;
    // Optional extra write made in the same handler as the row's fields. It is empty by default
    // and must be tested before the call, since calling an empty std::function throws.
    std::function<void()> alsoWrite;

    explicit ClassesScreen(const Recordset& recordset) : rs(recordset)
    {
        bar.setRecordset(rs);
        bar.setBotonera(&navigator);
        // The lambda keeps only the pointer, so the names passed in must outlive the connection,
        // as string literals do.
        auto note = [this](const char* name) { return [this, name] { log << QLatin1String(name); }; };
        auto validate = [this](const char* name) {
            return [this, name](bool* proceed) {
                log << QLatin1String(name);
                // The flag must arrive as true, so that a host which does nothing lets the action
                // go on. A failed QVERIFY returns from this lambda only: it marks the test as
                // failed but skips the refusal below.
                QVERIFY(*proceed);
                if (vetoes.contains(QLatin1String(name)))
                    *proceed = false;
            };
        };
        QObject::connect(&bar, &BotonsBD::ClickCmdNuevo, &bar, note("ClickCmdNuevo"));
        QObject::connect(&bar, &BotonsBD::ClickCmdEditar, &bar, note("ClickCmdEditar"));
        QObject::connect(&bar, &BotonsBD::ClickCmdCancelar, &bar, note("ClickCmdCancelar"));
        // This signal is raised after either answer to the delete question, so the flag is logged
        // with it: "ClickCmdBorrar(False)" means the row was kept.
        QObject::connect(&bar, &BotonsBD::ClickCmdBorrar, &bar, [this](bool deleted) {
            log << QStringLiteral("ClickCmdBorrar(%1)").arg(deleted ? "True" : "False");
        });
        QObject::connect(&bar, &BotonsBD::ValidateCmdActualizar, &bar, validate("ValidateCmdActualizar"));
        QObject::connect(&bar, &BotonsBD::ValidateCmdEditar, &bar, validate("ValidateCmdEditar"));
        QObject::connect(&bar, &BotonsBD::ValidateCmdCancelar, &bar, validate("ValidateCmdCancelar"));
        QObject::connect(&bar, &BotonsBD::ValidateCmdBorrar, &bar, validate("ValidateCmdBorrar"));
        // The handler sets fields but never saves them. The row reaches the table only if the bar
        // saves after this signal returns.
        QObject::connect(&bar, &BotonsBD::ClickCmdActualizar, &bar, [this] {
            log << QStringLiteral("ClickCmdActualizar");
            // Mode 2 means a row is being added. Only then is the key written, so an edited row
            // keeps its own Clase, and the two names show in the table which path the save took.
            if (rs.EditMode() == 2)
                rs.Fields(QStringLiteral("Clase")) = newClase;
            rs.Fields(QStringLiteral("Nombre")) = rs.EditMode() == 2 ? QStringLiteral("Nueva")
                                                                   : QStringLiteral("Cambiada");
            if (alsoWrite)
                alsoWrite();
        });
    }

    // "1".."4" click a button, "E<n>" sets Estat, "N" sets Registre_Nou.
    void act(const QString& action)
    {
        // "N" and "E" are tested first because whatever is left is taken as a button number: "4"
        // looks up the child named cmdBotons_4. A disabled button ignores the click, while
        // setEstat does not depend on the button being enabled.
        if (action == QLatin1String("N"))
            bar.Registre_Nou = true;
        else if (action.startsWith(QLatin1Char('E')))
            bar.setEstat(action.mid(1).toInt());
        else
            QTest::mouseClick(bar.findChild<QPushButton*>(QStringLiteral("cmdBotons_%1").arg(action)),
                              Qt::LeftButton);
    }

    // Usable buttons as "1110" and the caption of the third.
    QString buttons() const
    {
        // The bar numbers its buttons from 1. "1110 &Editar" is the idle state, with only Update
        // disabled; "0011 &Cancelar" is the editing state, with only Cancel and Update usable.
        QString usable;
        for (int i = 1; i <= 4; ++i)
            usable += bar.cmdBotons[i]->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return usable + QLatin1Char(' ') + bar.cmdBotons[3]->text();
    }

    QString current() const
    {
        // Fields can be read only on a current row, so the two end positions are tested before
        // reading.
        if (rs.Eof() || rs.Bof())
            return QStringLiteral("none");
        // There may be no readable row even when neither end flag is set. The error then means the
        // same as being past an end, so both give "none".
        try {
            return QStringLiteral("%1 %2").arg(rs.Fields(QStringLiteral("Clase")).toInt())
                .arg(rs.Fields(QStringLiteral("Nombre")).toString());
        } catch (const DatabaseError&) {
            return QStringLiteral("none");
        }
    }
};

} // namespace

// QtTest runs each private slot as a test, with init() and cleanup() around each one and around
// each row of a _data function. Every run therefore starts from the same two classes.
class TestBotonsBD : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    // Kept so that checks can read the database file by its path instead of through the recordset
    // being tested.
    QString path_;
    Cliente cliente_;
    CIdioma idioma_;

    // Sorted by Clase, so the screen opens on "1 Primero A", the row that edits and deletes act
    // on.
    Recordset classes()
    {
        return cliente_.ObrirRecordset(QStringLiteral("SELECT * FROM CLASES ORDER BY Clase"));
    }

    // Shows what was really stored, as edits still pending in the recordset do not count. It asks
    // for keys 1 to 3 one at a time and skips those not found: after deleting class 1 the result
    // is just "2 Segundo B". A row with a key above 3 would not be seen.
    QStringList classesInTable() const
    {
        QStringList rows;
        for (int clase = 1; clase <= 3; ++clase) {
            const QVariantList row = FixtureDatabase::queryRow(
                path_, QStringLiteral("SELECT Clase, Nombre FROM CLASES WHERE Clase=?"), {clase});
            if (!row.isEmpty())
                rows << QStringLiteral("%1 %2").arg(row.at(0).toInt()).arg(row.at(1).toString());
        }
        return rows;
    }

private slots:
    // Language 0 is Spanish, which the expected captions and messages are written in. It is set
    // once, as the tests leave idioma_ unchanged.
    void initTestCase() { idioma_.setIdioma(0); }

    void init()
    {
        // The file has to exist before ObrirBD opens it. It must also be created afresh each time,
        // because the insert below would collide with a class 2 left by an earlier run.
        path_ = FixtureDatabase::createFixtureDatabase(dir_.filePath(QStringLiteral("Pulsoria.MDB")));
        cliente_.Iniciar(0);
        cliente_.ObrirBD(path_);
        cliente_.Execute(QStringLiteral("INSERT INTO CLASES (Clase, Nombre) VALUES (?, ?)"),
                         {2, QStringLiteral("Segundo B")});
        // oCliente is global and must point to the open client before a test builds its screen.
        oCliente = &cliente_;
    }
    // QtTest calls this after a failed test too. The screen is local to the test, so it and its
    // recordset are gone before the database closes.
    void cleanup()
    {
        oCliente = nullptr;
        cliente_.TancarBD();
    }

    void eventSequences_data()
    {
        // Each newRow streams its values in the order of these columns and with the same types.
        // "answers" are the replies to message boxes, and "navigatorGiven" tells whether the bar
        // has handed its recordset to the navigator. In the rows below that is true exactly where
        // the table changed.
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QStringList>("vetoes");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QStringList>("table");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("navigatorGiven");
        using Answers = QList<int>;
        // The table as init() leaves it, expected wherever nothing is saved or deleted.
        const QStringList untouched = {"1 Primero A", "2 Segundo B"};

        // The cursor must finish on the added row, not return to the row shown before New.
        QTest::newRow("new, then update")
            << QStringList{"1", "4"} << QStringList{} << Answers{}
            << QStringList{"ClickCmdNuevo", "ValidateCmdActualizar", "ClickCmdActualizar"}
            << "1110 &Editar" << QStringList{"1 Primero A", "2 Segundo B", "3 Nueva"} << "3 Nueva" << true;
        QTest::newRow("edit, then update")
            << QStringList{"3", "4"} << QStringList{} << Answers{}
            << QStringList{"ValidateCmdEditar", "ClickCmdEditar", "ValidateCmdActualizar", "ClickCmdActualizar"}
            << "1110 &Editar" << QStringList{"1 Cambiada", "2 Segundo B"} << "1 Cambiada" << true;
        QTest::newRow("edit, then cancel")
            << QStringList{"3", "3"} << QStringList{} << Answers{}
            << QStringList{"ValidateCmdEditar", "ClickCmdEditar", "ValidateCmdCancelar", "ClickCmdCancelar"}
            << "1110 &Editar" << untouched << "1 Primero A" << false;
        // After New the third button already reads Cancel, yet its first press runs the edit
        // events. Only the second press cancels.
        QTest::newRow("new, then edit request, then cancel")
            << QStringList{"1", "3", "3"} << QStringList{} << Answers{}
            << QStringList{"ClickCmdNuevo", "ValidateCmdEditar", "ClickCmdEditar", "ValidateCmdCancelar",
                           "ClickCmdCancelar"}
            << "1110 &Editar" << untouched << "1 Primero A" << false;
        // Setting Registre_Nou after the edit request makes the update add row 3 instead of
        // changing row 1.
        QTest::newRow("new, edit request and Registre_Nou add the row")
            << QStringList{"1", "3", "N", "4"} << QStringList{} << Answers{}
            << QStringList{"ClickCmdNuevo", "ValidateCmdEditar", "ClickCmdEditar", "ValidateCmdActualizar",
                           "ClickCmdActualizar"}
            << "1110 &Editar" << QStringList{"1 Primero A", "2 Segundo B", "3 Nueva"} << "3 Nueva" << true;
        QTest::newRow("delete answered No")
            << QStringList{"2"} << QStringList{} << Answers{vbNo}
            << QStringList{"ValidateCmdBorrar", "ClickCmdBorrar(False)"}
            << "1110 &Editar" << untouched << "1 Primero A" << false;
        // The bar does not move on to "2 Segundo B" after the delete, so there is no current row
        // even though the table still has one.
        QTest::newRow("delete answered Yes")
            << QStringList{"2"} << QStringList{} << Answers{vbYes}
            << QStringList{"ValidateCmdBorrar", "ClickCmdBorrar(True)"}
            << "1110 &Editar" << QStringList{"2 Segundo B"} << "none" << true;
        // The refusal comes before ClickCmdActualizar, so no field is written and the bar stays in
        // its editing state.
        QTest::newRow("update refused by the host")
            << QStringList{"1", "4"} << QStringList{"ValidateCmdActualizar"} << Answers{}
            << QStringList{"ClickCmdNuevo", "ValidateCmdActualizar"}
            << "0011 &Cancelar" << untouched << "1 Primero A" << false;
        // The refusal suppresses ClickCmdEditar but does not keep the bar idle: the third button
        // already acts as Cancel on the next press.
        QTest::newRow("edit refused: the next press cancels")
            << QStringList{"3", "3"} << QStringList{"ValidateCmdEditar"} << Answers{}
            << QStringList{"ValidateCmdEditar", "ValidateCmdCancelar", "ClickCmdCancelar"}
            << "1110 &Editar" << untouched << "1 Primero A" << false;
        QTest::newRow("cancel refused keeps editing")
            << QStringList{"3", "3"} << QStringList{"ValidateCmdCancelar"} << Answers{}
            << QStringList{"ValidateCmdEditar", "ClickCmdEditar", "ValidateCmdCancelar"}
            << "0011 &Cancelar" << untouched << "1 Primero A" << false;
        // With no answers listed, the test expects no message at all, so the host's refusal must
        // come before the question.
        QTest::newRow("delete refused asks nothing")
            << QStringList{"2"} << QStringList{"ValidateCmdBorrar"} << Answers{}
            << QStringList{"ValidateCmdBorrar"} << "1110 &Editar" << untouched << "1 Primero A" << false;
        // With no New or Edit before it, the update adds a row instead of changing the current
        // one, so class 1 keeps its name.
        QTest::newRow("Estat 4 while Update is disabled adds a row")
            << QStringList{"E4"} << QStringList{} << Answers{}
            << QStringList{"ValidateCmdActualizar", "ClickCmdActualizar"}
            << "1110 &Editar" << QStringList{"1 Primero A", "2 Segundo B", "3 Nueva"} << "3 Nueva" << true;
        QTest::newRow("Estat 1 and 3 press by program")
            << QStringList{"E1", "E3"} << QStringList{} << Answers{}
            << QStringList{"ClickCmdNuevo", "ValidateCmdEditar", "ClickCmdEditar"}
            << "0011 &Cancelar" << untouched << "1 Primero A" << false;
        // 0 and 5 lie just outside the valid range of 1 to 4.
        QTest::newRow("Estat out of range does nothing")
            << QStringList{"E0", "E5"} << QStringList{} << Answers{} << QStringList{}
            << "1110 &Editar" << untouched << "1 Primero A" << false;
    }
    void eventSequences()
    {
        QFETCH(QStringList, actions);
        QFETCH(QStringList, vetoes);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, events);
        QFETCH(QString, buttons);
        QFETCH(QStringList, table);
        QFETCH(QString, current);
        QFETCH(bool, navigatorGiven);
        // The presenter is not passed to the bar; it takes over the messages by existing, so it is
        // created before any action that may show one.
        RecordingPresenter presenter;
        presenter.answers = answers;
        ClassesScreen screen(classes());
        screen.bar.setTraduccio(&idioma_);
        screen.vetoes = vetoes;
        for (const QString& action : actions)
            screen.act(action);
        QCOMPARE(screen.log, events);
        QCOMPARE(screen.buttons(), buttons);
        QCOMPARE(classesInTable(), table);
        QCOMPARE(screen.current(), current);
        QCOMPARE(!screen.navigator.Recordset().IsNothing(), navigatorGiven);
        // One message for each prepared answer: this catches an unexpected box as well as a
        // question that was never asked.
        QCOMPARE(presenter.shown.size(), answers.size());
        // The flag must be down at the end of each sequence, including the one where "N" raised it
        // before the save.
        QVERIFY(!screen.bar.Registre_Nou);
    }

    void deleteQuestion()
    {
        RecordingPresenter presenter;
        // Answering No keeps the row, as only the wording and style of the question matter here.
        presenter.answers = {vbNo};
        ClassesScreen screen(classes());
        screen.bar.setTraduccio(&idioma_);
        screen.act(QStringLiteral("2"));
        QCOMPARE(presenter.shown.size(), 1);
        QCOMPARE(presenter.shown.first().text, QStringLiteral("¿ Esta seguro de borrar el registro ?"));
        QCOMPARE(presenter.shown.first().style, vbYesNo + vbQuestion);
        QCOMPARE(presenter.shown.first().title, QStringLiteral("Borrar registro"));
    }

    void modificarRefusesNewAndDelete_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::newRow("new") << "1" << "No tiene permiso para crear un nuevo registro";
        QTest::newRow("delete") << "2" << "No tiene permiso para borrar un registro";
    }
    // The permission is checked before any event is raised, so the host hears nothing, the bar
    // stays idle and both rows remain.
    void modificarRefusesNewAndDelete()
    {
        QFETCH(QString, button);
        QFETCH(QString, message);
        RecordingPresenter presenter;
        ClassesScreen screen(classes());
        screen.bar.setTraduccio(&idioma_);
        screen.bar.setModificar(true);
        screen.act(button);
        QVERIFY(screen.log.isEmpty());
        QCOMPARE(screen.buttons(), QStringLiteral("1110 &Editar"));
        QCOMPARE(presenter.shown.size(), 1);
        QCOMPARE(presenter.shown.first().text, message);
        QCOMPARE(presenter.shown.first().style, vbCritical);
        QCOMPARE(presenter.shown.first().title, QStringLiteral("Creación de registros"));
        QCOMPARE(classesInTable().size(), 2);
        // Editing is still allowed.
        screen.act(QStringLiteral("3"));
        QCOMPARE(screen.buttons(), QStringLiteral("0011 &Cancelar"));
    }

    void deletingTheOnlyRowLeavesTheBarIdle()
    {
        RecordingPresenter presenter;
        presenter.answers = {vbYes};
        // A recordset holding only class 2, so deleting it leaves no row to show even though the
        // table still has class 1.
        ClassesScreen screen(cliente_.ObrirRecordset(QStringLiteral("SELECT * FROM CLASES WHERE Clase=?"), {2}));
        screen.bar.setTraduccio(&idioma_);
        screen.act(QStringLiteral("2"));
        QCOMPARE(screen.rs.RecordCount(), 0);
        QCOMPARE(screen.buttons(), QStringLiteral("1110 &Editar"));
        QVERIFY(!screen.bar.cmdBotons[4]->isEnabled());
    }

    // A save the database refuses is undone, explained, and left on screen to mend or cancel.
    void failedSaveKeepsTheRecordBeingEdited()
    {
        RecordingPresenter presenter;
        ClassesScreen screen(classes());
        screen.bar.setTraduccio(&idioma_);
        screen.newClase = 2; // already taken
        screen.act(QStringLiteral("1"));
        screen.act(QStringLiteral("4"));
        // The last ClickCmdEditar comes from no press. The bar raises it itself when it returns to
        // editing after the failed save.
        QCOMPARE(screen.log, (QStringList{"ClickCmdNuevo", "ValidateCmdActualizar", "ClickCmdActualizar",
                                          "ClickCmdEditar"}));
        QCOMPARE(presenter.shown.size(), 1);
        QVERIFY(presenter.shown.first().text.startsWith(QStringLiteral("No se ha podido guardar el registro.")));
        // The fixed sentence is 36 characters long, so more than 40 means that text was added
        // after it.
        QVERIFY(presenter.shown.first().text.size() > 40); // the reason follows
        QCOMPARE(screen.buttons(), QStringLiteral("0011 &Cancelar"));
        QCOMPARE(classesInTable(), (QStringList{"1 Primero A", "2 Segundo B"}));
        // The pending addition is dropped and the cursor is back on class 1, although the buttons
        // still show editing.
        QCOMPARE(screen.rs.EditMode(), 0);
        QCOMPARE(screen.current(), QStringLiteral("1 Primero A"));
        // Mended and saved again: still an addition.
        screen.newClase = 3;
        // The recordset is no longer in add mode at this point, so the bar must remember that it
        // was adding. Otherwise this save would rename class 1.
        screen.act(QStringLiteral("4"));
        QCOMPARE(classesInTable(), (QStringList{"1 Primero A", "2 Segundo B", "3 Nueva"}));
        QCOMPARE(screen.buttons(), QStringLiteral("1110 &Editar"));
    }

    void failedSaveCanBeCancelled()
    {
        RecordingPresenter presenter;
        ClassesScreen screen(classes());
        screen.newClase = 1;
        screen.act(QStringLiteral("1"));
        screen.act(QStringLiteral("4"));
        // Clears the events of the failed save, so that only those of the cancel are compared.
        screen.log.clear();
        screen.act(QStringLiteral("3"));
        QCOMPARE(screen.log, (QStringList{"ValidateCmdCancelar", "ClickCmdCancelar"}));
        QCOMPARE(screen.buttons(), QStringLiteral("1110 &Editar"));
        QCOMPARE(classesInTable(), (QStringList{"1 Primero A", "2 Segundo B"}));
    }

    void failedSaveUndoesWhatTheHostWroteWithIt()
    {
        RecordingPresenter presenter;
        ClassesScreen screen(classes());
        // Class 1 already exists, so the save fails after the handler has made its extra write.
        screen.newClase = 1;
        // Runs inside ClickCmdActualizar through the same client, so the write belongs to the
        // transaction the bar has open for the save.
        screen.alsoWrite = [this] {
            cliente_.Execute(QStringLiteral("UPDATE CONFIG SET Nombre=?"), {QStringLiteral("Cambiado")});
        };
        screen.act(QStringLiteral("1"));
        screen.act(QStringLiteral("4"));
        QCOMPARE(presenter.shown.size(), 1);
        // The old name shows that the host's write was rolled back together with the row.
        QCOMPARE(FixtureDatabase::queryRow(path_, QStringLiteral("SELECT Nombre FROM CONFIG")).value(0).toString(),
                 QStringLiteral("Academia Sol "));
        // A transaction left open would take in whatever the client writes next.
        QVERIFY(!cliente_.InTransaction());
    }

    void savedWorkOfTheHostIsKeptWithTheRow()
    {
        ClassesScreen screen(classes());
        // The same extra write as in the failing case, but here the edit succeeds and both changes
        // must be committed.
        screen.alsoWrite = [this] {
            cliente_.Execute(QStringLiteral("UPDATE CONFIG SET Nombre=?"), {QStringLiteral("Cambiado")});
        };
        screen.act(QStringLiteral("3"));
        screen.act(QStringLiteral("4"));
        QCOMPARE(FixtureDatabase::queryRow(path_, QStringLiteral("SELECT Nombre FROM CONFIG")).value(0).toString(),
                 QStringLiteral("Cambiado"));
        QVERIFY(screen.rs.LockEdits());
    }

    void captionsFollowTheLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("idle");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("Spanish") << 0 << QStringList{"&Nuevo", "&Borrar", "&Editar", "&Actualizar"} << "&Cancelar";
        QTest::newRow("Catalan") << 1 << QStringList{"&Nou", "&Borrar", "&Editar", "&Actualitzar"}
                                 << QString::fromUtf8("&Cancel·lar");
        QTest::newRow("English") << 2 << QStringList{"&New", "&Delete", "&Edit", "Upd&ate"} << "&Cancel";
    }
    void captionsFollowTheLanguage()
    {
        QFETCH(int, language);
        QFETCH(QStringList, idle);
        QFETCH(QString, cancel);
        // A translator of its own, so that changing the language does not reach the tests that
        // share idioma_.
        CIdioma idioma;
        idioma.setIdioma(language);
        // The bar has no recordset or navigator here; captions and the state change must work
        // without them.
        BotonsBD bar;
        bar.setTraduccio(&idioma);
        // Buttons count from 1 and the list from 0, so button 3 is compared with idle.at(2).
        for (int i = 1; i <= 4; ++i)
            QCOMPARE(bar.cmdBotons[i]->text(), idle.at(i - 1));
        bar.setEstat(1);
        QCOMPARE(bar.cmdBotons[3]->text(), cancel);
        // Reset must bring back the idle caption after New has turned the third button into
        // Cancel.
        bar.Reset();
        QCOMPARE(bar.cmdBotons[3]->text(), idle.at(2));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc code has to be included here
// for the slots to be found.
QTEST_MAIN(TestBotonsBD)
#include "test_botonsbd.moc"
