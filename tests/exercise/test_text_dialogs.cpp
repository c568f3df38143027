/*
 * Drives the save and load dialogs through their real buttons and compares the outcome with the
 * rows in a temporary SQLite database. A test puts rows in place, queues a handler with
 * onModalDialog and then calls Activar(), which holds until the dialog closes; the handler must
 * therefore be queued first and must see to it that the dialog ends. Results are read from the
 * tables, from the fake screen and from the recorded messages. Database, language and current user
 * reach the dialogs through program-wide globals, which are set before each test and reset after
 * it.
 */
#include "core/ProgramState.h"
#include "support/FixtureDatabase.h"
#include "db/Cliente.h"
#include "exercise/CargarTexto.h"
#include "exercise/SalvarTexto.h"
#include "exercise/TextLoadTarget.h"
#include "localisation/CIdioma.h"
#include "localisation/MsgBoxCodes.h"
#include "localisation/RecordingPresenter.h"
#include "widgets/TxtBoxDB.h"

#include "ModalDialog.h"

#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Stands for the screen that opened the load dialog.
struct FakeTarget final : TextLoadTarget
{
    QString title;
    QString text;
    QStringList lines;
    // Counts titles handed over, so zero after a cancel or a delete shows that the screen was left
    // alone.
    int loads = 0;
    void LoadTitle(const QString& cTitulo) override
    {
        title = cTitulo;
        ++loads;
    }
    void LoadText(const QString& cTexte) override { text = cTexte; }
    void LoadLines(const QStringList& l) override { lines = l; }
};

// Copies the captions in row order, so a handler can keep the list as it was before its next click
// changes it.
QStringList listed(const CargarTexto* dialog)
{
    QStringList entries;
    for (int i = 0; i < dialog->lstTextos->count(); ++i)
        entries << dialog->lstTextos->item(i)->text();
    return entries;
}

} // namespace

// The save-text and load-text dialogs on the fixture database, for the editor (one row per
// text) and the control test (one row per line), with a fake screen to load into.
class TestTextDialogs : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    QString path_;
    Cliente cliente_;
    CIdioma idioma_;
    // Held by pointer so that each test starts with a new presenter, with no messages or queued
    // answers from the one before.
    std::unique_ptr<RecordingPresenter> messages_;

    // Returns the first column of the first row as a number. NULL becomes 0, which savedLines()
    // relies on when MAX finds no rows.
    int value(const QString& sql, const QVariantList& values = {})
    {
        return FixtureDatabase::queryRow(path_, sql, values).value(0).toInt();
    }
    void addLine(int alumno, int codi, int linea, const QString& comentari, const QString& texte)
    {
        cliente_.Execute(QStringLiteral("INSERT INTO PCONTROL (Codi, Alumno, Linea, Comentari, Texte) VALUES (?, ?, ?, ?, ?)"),
                         {codi, alumno, linea, comentari, texte});
    }
    void addEditorText(int alumno, const QString& comentari, const QString& texte)
    {
        cliente_.Execute(QStringLiteral("INSERT INTO EDITORTEXTE (Alumno, Comentari, Texte) VALUES (?, ?, ?)"),
                         {alumno, comentari, texte});
    }
    // Gives each line as text|comment, in order of line number from 1 up to the highest stored. An
    // empty line that was saved comes back as "|comment", so it can be told from a blank result.
    // With no rows the loop does not run and the list is empty.
    QStringList savedLines(int alumno, int codi)
    {
        QStringList lines;
        for (int linea = 1; linea <= value(QStringLiteral("SELECT MAX(Linea) FROM PCONTROL WHERE Alumno=? AND Codi=?"),
                                           {alumno, codi});
             ++linea) {
            lines << FixtureDatabase::queryRow(path_,
                                               QStringLiteral("SELECT Texte || '|' || Comentari FROM PCONTROL "
                                                              "WHERE Alumno=? AND Codi=? AND Linea=?"),
                                               {alumno, codi, linea})
                         .value(0)
                         .toString();
        }
        return lines;
    }

private slots:
    void init()
    {
        // The globals are reset before they are pointed at this test's objects, so nothing set by
        // an earlier test remains.
        ResetProgramState();
        path_ = FixtureDatabase::createFixtureDatabase(dir_.filePath(QStringLiteral("Pulsoria.MDB")));
        cliente_.Iniciar(0);
        cliente_.ObrirBD(path_);
        idioma_.setIdioma(0);
        // The dialogs are not handed a database or a language; they find them through these
        // pointers. Both objects are members of the test class and so outlive the dialogs, which
        // are local to the tests.
        oCliente = &cliente_;
        oIdioma = &idioma_;
        // User 1 is the one the dialogs work for. Rows that tests add for user 2 are there to show
        // that they are neither listed nor changed.
        nAlumnoActual = 1;
        messages_ = std::make_unique<RecordingPresenter>();
    }
    void cleanup()
    {
        messages_.reset();
        // The connection is closed before its file is removed, and init() then builds a new
        // database under the same name.
        cliente_.TancarBD();
        QFile::remove(path_);
        ResetProgramState();
    }

    void controlTextTakesTheUsersHighestNumberPlusOne_data()
    {
        QTest::addColumn<QList<int>>("ownNumbers");
        QTest::addColumn<int>("expected");
        QTest::newRow("first text") << QList<int>{} << 1;
        // The highest number is 4, so the new text gets 5. Filling the gap would give 2 and
        // counting the texts would give 3.
        QTest::newRow("after 1 and 4") << QList<int>{1, 4} << 5;
    }
    void controlTextTakesTheUsersHighestNumberPlusOne()
    {
        QFETCH(QList<int>, ownNumbers);
        QFETCH(int, expected);
        for (int codi : ownNumbers)
            addLine(1, codi, 1, QStringLiteral("viejo"), QStringLiteral("x"));
        // Were the highest number taken over all users, this 9 would make the new text number 10.
        addLine(2, 9, 1, QStringLiteral("de otro"), QStringLiteral("y"));

        SalvarTexto dialog;
        dialog.Tipus_Pantalla = 2;
        // 60 characters, of which the dialog keeps the first 50 in capitals, ending at the S of
        // "sesenta".
        dialog.Comentari = QStringLiteral("una prueba de control con un comentario largo de sesenta car");
        dialog.colLineas = {QStringLiteral("Primera línea"), QString(), QStringLiteral("Tercera")};
        onModalDialog<SalvarTexto>([](SalvarTexto* d) {
            QCOMPARE(d->txtComentari->Text(), QStringLiteral("UNA PRUEBA DE CONTROL CON UN COMENTARIO LARGO DE S"));
            // Typed over in mixed case and stored as typed: the capitals come from filling the box
            // when the dialog opens, not from saving.
            d->txtComentari->setText(QStringLiteral("Control de marzo"));
            d->cmdSalvar->click();
        });
        dialog.Activar();

        QVERIFY(dialog.Guardado());
        QCOMPARE(savedLines(1, expected),
                 (QStringList{QStringLiteral("Primera línea|Control de marzo"), QStringLiteral("|Control de marzo"),
                              QStringLiteral("Tercera|Control de marzo")}));
        QCOMPARE(messages_->shown.size(), 1);
        QCOMPARE(messages_->shown[0].text, QStringLiteral("El texto ha sido guardado"));
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM PCONTROL WHERE Alumno=2")), 1);
    }

    // colLineas stays empty, so there is no row to insert, yet the save counts as done and gives
    // the usual message.
    void controlTextWithoutLinesStoresNothingAndStillSaysSaved()
    {
        SalvarTexto dialog;
        dialog.Tipus_Pantalla = 2;
        dialog.Comentari = QStringLiteral("vacío");
        onModalDialog<SalvarTexto>([](SalvarTexto* d) { d->cmdSalvar->click(); });
        dialog.Activar();

        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM PCONTROL")), 0);
        QCOMPARE(messages_->shown.size(), 1);
        QCOMPARE(messages_->shown[0].text, QStringLiteral("El texto ha sido guardado"));
    }

    void aFailingLineStoresNoLineAndKeepsTheDialogOpen()
    {
        FixtureDatabase::queryRow(path_, QStringLiteral("CREATE TRIGGER refuse_line BEFORE INSERT ON PCONTROL WHEN NEW.Linea = 2 "
                                        "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        SalvarTexto dialog;
        dialog.Tipus_Pantalla = 2;
        dialog.Comentari = QStringLiteral("a medias");
        dialog.colLineas = {QStringLiteral("uno"), QStringLiteral("dos"), QStringLiteral("tres")};
        bool stillOpen = false;
        onModalDialog<SalvarTexto>([&stillOpen](SalvarTexto* d) {
            d->cmdSalvar->click();
            // Visibility is read between the two clicks: after the failed save, but before the
            // cancel that lets Activar() return.
            stillOpen = d->isVisible();
            d->cmdCancelar->click();
        });
        dialog.Activar();

        QVERIFY(stillOpen);
        QVERIFY(!dialog.Guardado());
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM PCONTROL")), 0);
        QCOMPARE(messages_->shown.size(), 1);
        // The mask drops the low four bits, which hold the choice of buttons, and leaves the icon
        // to compare.
        QCOMPARE(messages_->shown[0].style & 0xF0, vbCritical);
    }

    void emptyCommentIsRefusedAndCancelStoresNothing()
    {
        SalvarTexto dialog;
        dialog.Tipus_Pantalla = 1;
        // The text is filled in so that the comment is the only thing missing when Save is
        // clicked.
        dialog.Texte = QStringLiteral("<p>hola</p>");
        bool stillOpen = false;
        onModalDialog<SalvarTexto>([&stillOpen](SalvarTexto* d) {
            d->cmdSalvar->click();
            stillOpen = d->isVisible();
            d->cmdCancelar->click();
        });
        dialog.Activar();

        QVERIFY(stillOpen);
        QCOMPARE(messages_->shown.size(), 1);
        QCOMPARE(messages_->shown[0].text, QStringLiteral("Falta el comentario para salvar el texto"));
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM EDITORTEXTE")), 0);
    }

    // The comment is saved as CARTA because the box already shows it in capitals and the handler
    // does not retype it. The markup of the text must reach the table unchanged.
    void editorTextIsOneRowOfTheUser()
    {
        SalvarTexto dialog;
        dialog.Tipus_Pantalla = 1;
        dialog.Comentari = QStringLiteral("carta");
        dialog.Texte = QStringLiteral("<p><b>Hola</b></p>");
        // Enter in the comment moves on to the save button, and Enter there saves.
        onModalDialog<SalvarTexto>([](SalvarTexto* d) {
            QTest::keyClick(d->txtComentari->Text1, Qt::Key_Return);
            QTest::keyClick(d->cmdSalvar, Qt::Key_Return);
        });
        dialog.Activar();

        const QVariantList row = FixtureDatabase::queryRow(path_, QStringLiteral("SELECT Alumno, Comentari, Texte FROM EDITORTEXTE"));
        QCOMPARE(row, (QVariantList{1, QStringLiteral("CARTA"), QStringLiteral("<p><b>Hola</b></p>")}));
    }

    void controlTextLoadsItsLinesInOrder()
    {
        // Lines are inserted as 2, 1, 3, so the expected order can come only from the line number
        // and not from the order of insertion.
        addLine(1, 2, 2, QStringLiteral("dictado"), QStringLiteral("segunda"));
        addLine(1, 2, 1, QStringLiteral("dictado"), QStringLiteral("primera"));
        addLine(1, 2, 3, QStringLiteral("dictado"), QStringLiteral("tercera"));
        addLine(1, 1, 1, QStringLiteral("Carta"), QStringLiteral("otra"));
        // Same text number under another user. A number identifies a text only together with its
        // user, so this line must not turn up among the three loaded.
        addLine(2, 2, 1, QStringLiteral("ajeno"), QStringLiteral("no"));

        FakeTarget target;
        CargarTexto dialog(&target);
        dialog.Tipus_Pantalla = 2;
        QStringList entries;
        onModalDialog<CargarTexto>([&entries](CargarTexto* d) {
            entries = listed(d);
            d->lstTextos->setCurrentRow(1);
            d->cmdCargar->click();
        });
        dialog.Activar();

        QCOMPARE(entries, (QStringList{QStringLiteral("CARTA"), QStringLiteral("DICTADO")}));
        QCOMPARE(target.title, QStringLiteral("DICTADO"));
        QCOMPARE(target.lines, (QStringList{QStringLiteral("primera"), QStringLiteral("segunda"), QStringLiteral("tercera")}));
        QVERIFY(dialog.Cargado());
        QCOMPARE(TextLoadTarget::ControlTextHeadings(),
                 (QStringList{QStringLiteral("Texto"), QStringLiteral("Pulsaciones"), QStringLiteral("Errores")}));
    }

    void twoTextsUnderOneCommentEachLoadTheirOwn()
    {
        // Both comments read CARTA in the list, so the caption cannot tell the texts apart; each
        // row has to lead to its own record.
        addEditorText(1, QStringLiteral("Carta"), QStringLiteral("<p>primera</p>"));
        addEditorText(1, QStringLiteral("carta"), QStringLiteral("<p>segunda</p>"));
        addEditorText(2, QStringLiteral("Carta"), QStringLiteral("<p>ajena</p>"));

        for (int row : {0, 1}) {
            FakeTarget target;
            // Tipus_Pantalla is left at its initial value here, which must select the editor
            // texts.
            CargarTexto dialog(&target);
            QStringList entries;
            onModalDialog<CargarTexto>([&entries, row](CargarTexto* d) {
                entries = listed(d);
                d->lstTextos->setCurrentRow(row);
                d->cmdCargar->click();
            });
            dialog.Activar();
            QCOMPARE(entries, (QStringList{QStringLiteral("CARTA"), QStringLiteral("CARTA")}));
            QCOMPARE(target.title, QStringLiteral("CARTA"));
            QCOMPARE(target.text, row == 0 ? QStringLiteral("<p>primera</p>") : QStringLiteral("<p>segunda</p>"));
        }
    }

    void noTextsSaysSoWithTheUsersNameAndShowsNoDialog_data()
    {
        QTest::addColumn<int>("tipus");
        QTest::newRow("editor") << 1;
        QTest::newRow("control test") << 2;
    }
    void noTextsSaysSoWithTheUsersNameAndShowsNoDialog()
    {
        QFETCH(int, tipus);
        // User 2 has a text in both tables, so the dialog finds none only if it filters by the
        // current user, whichever table it reads.
        addEditorText(2, QStringLiteral("ajeno"), QStringLiteral("x"));
        addLine(2, 1, 1, QStringLiteral("ajeno"), QStringLiteral("x"));
        FakeTarget target;
        CargarTexto dialog(&target);
        dialog.Tipus_Pantalla = tipus;
        // If the dialog did open, the timer would note it and reject it, so the test would fail on
        // the flag instead of waiting for input.
        bool shown = false;
        // Runs only inside the dialog's own loop, and dies with the dialog.
        QTimer::singleShot(0, &dialog, [&shown, &dialog] {
            shown = true;
            dialog.reject();
        });
        dialog.Activar();

        QVERIFY(!shown);
        QCOMPARE(target.loads, 0);
        QCOMPARE(messages_->shown.size(), 1);
        QCOMPARE(messages_->shown[0].text, QStringLiteral("El usuario Ana Puig\rno tiene textos para cargar"));
        QCOMPARE(messages_->shown[0].style, vbCritical);
    }

    void deletingAControlTextRemovesEveryLineAndSelectsTheNext()
    {
        for (int linea = 1; linea <= 3; ++linea)
            addLine(1, 1, linea, QStringLiteral("alfa"), QStringLiteral("línea %1").arg(linea));
        addLine(1, 2, 1, QStringLiteral("beta"), QStringLiteral("otra"));
        // Answers are used up in order: the first click on Delete is refused and must leave the
        // list as it was, the second is confirmed.
        messages_->answers = {vbNo, vbYes};

        FakeTarget target;
        CargarTexto dialog(&target);
        dialog.Tipus_Pantalla = 2;
        QStringList afterNo;
        QStringList afterYes;
        bool loadEnabled = false;
        onModalDialog<CargarTexto>([&](CargarTexto* d) {
            d->cmdBorrar->click();
            afterNo = listed(d);
            d->cmdBorrar->click();
            afterYes = listed(d);
            // A row can be current in a QListWidget without being selected, so both are checked.
            // After ALFA goes, BETA must be selected and ready to load with no further click.
            loadEnabled = d->cmdCargar->isEnabled() && d->lstTextos->currentItem()
                          && d->lstTextos->currentItem()->isSelected();
            // With nothing selected there is nothing to load or delete, so both buttons must go
            // dead.
            d->lstTextos->clearSelection();
            QVERIFY(!d->cmdCargar->isEnabled());
            QVERIFY(!d->cmdBorrar->isEnabled());
            d->cmdCancelar->click();
        });
        dialog.Activar();

        QCOMPARE(afterNo, (QStringList{QStringLiteral("ALFA"), QStringLiteral("BETA")}));
        QCOMPARE(afterYes, QStringList{QStringLiteral("BETA")});
        QVERIFY(loadEnabled);
        // All three lines of text 1 must go, while the single line of text 2 stays.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM PCONTROL WHERE Codi=1")), 0);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM PCONTROL WHERE Codi=2")), 1);
        // vbDefaultButton2 makes No the default, so pressing Enter without reading deletes
        // nothing.
        QCOMPARE(messages_->shown[0].style, vbYesNo + vbQuestion + vbDefaultButton2);
        QCOMPARE(messages_->shown[0].title, QStringLiteral("Borrar texto"));
        QCOMPARE(target.loads, 0);
    }

    void captionsFollowTheLanguage()
    {
        idioma_.setIdioma(2);
        // The captions are checked without calling Activar(), so the save dialog must take them
        // from the current language while it is being built. The language is therefore set first.
        SalvarTexto save;
        QCOMPARE(save.windowTitle(), QStringLiteral("Save the text entered"));
        QCOMPARE(save.cmdSalvar->text(), QStringLiteral("&Save"));
        QCOMPARE(save.cmdCancelar->text(), idioma_.Cancelar());

        addEditorText(1, QStringLiteral("carta"), QStringLiteral("x"));
        FakeTarget target;
        CargarTexto load(&target);
        // The load dialog sets its title when activated, which replaces whatever the caller put
        // there.
        load.setWindowTitle(QStringLiteral("Caller's own"));
        QString title;
        onModalDialog<CargarTexto>([&title](CargarTexto* d) {
            title = d->windowTitle();
            d->cmdCancelar->click();
        });
        load.Activar();
        QCOMPARE(title, QStringLiteral("Load text"));
        QCOMPARE(load.Label2->text(), QStringLiteral("Text list"));
        QCOMPARE(target.loads, 0);
    }

    void deletingTheLastEntryClosesTheDialog()
    {
        addEditorText(1, QStringLiteral("única"), QStringLiteral("x"));
        messages_->answers = {vbYes};
        FakeTarget target;
        CargarTexto dialog(&target);
        // The handler only clicks Delete and never cancels. Activar() returns because removing the
        // only entry closes the dialog by itself.
        onModalDialog<CargarTexto>([](CargarTexto* d) { d->cmdBorrar->click(); });
        dialog.Activar();

        QVERIFY(!dialog.isVisible());
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM EDITORTEXTE")), 0);
        QCOMPARE(target.loads, 0);
    }
};

QTEST_MAIN(TestTextDialogs)
#include "test_text_dialogs.moc"
