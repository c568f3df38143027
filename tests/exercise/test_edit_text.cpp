/*
 * Drives the free text editor screen through synthetic key events and button clicks, then checks
 * the typed text, the keystroke and error counters, the formatting, and what gets stored, printed
 * or exported. Before a test runs, init builds a fixture database and points the program's globals
 * at members of the test object; the test then calls open() and, where it needs typing, start(). A
 * dialog that blocks is answered by a handler registered before the click that opens it. Message
 * boxes and opened documents are recorded in members for the test to read back.
 */
#include "app/MenuActions.h"
#include "app/MenuActionsScreens.h"
#include "core/LockKeys.h"
#include "core/ProgramState.h"
#include "support/FixtureDatabase.h"
#include "support/LockKeysDouble.h"
#include "db/Cliente.h"
#include "exercise/CargarTexto.h"
#include "exercise/EditText.h"
#include "exercise/EditorExport.h"
#include "exercise/EditorTextBox.h"
#include "exercise/Finestra_Resultats.h"
#include "exercise/SalvarTexto.h"
#include "localisation/CIdioma.h"
#include "localisation/MsgBoxCodes.h"
#include "localisation/RecordingPresenter.h"
#include "reports/clsWord.h"
#include "widgets/TxtBoxDB.h"

#include "ModalDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QImage>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <memory>

namespace {

// One key press as the keyboard sends it: "<BS>", "<TAB>", "<ENTER>", "<CTRL-ENTER>", "<DEL>",
// "<LEFT>", "<SHIFT-LEFT>", or a character typed as it stands.
void press(QWidget* target, const QString& token)
{
    // The text field is what the event reports as typed. Delete and the arrows carry none, while
    // Backspace, Tab and Enter carry their control character, so a handler may look at either the
    // key or the text.
    struct Named
    {
        const char* token;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
    };
    static const Named named[] = {
        {"<BS>", Qt::Key_Backspace, Qt::NoModifier, "\b"},
        {"<TAB>", Qt::Key_Tab, Qt::NoModifier, "\t"},
        {"<ENTER>", Qt::Key_Return, Qt::NoModifier, "\r"},
        {"<CTRL-ENTER>", Qt::Key_Return, Qt::ControlModifier, "\r"},
        {"<DEL>", Qt::Key_Delete, Qt::NoModifier, ""},
        {"<LEFT>", Qt::Key_Left, Qt::NoModifier, ""},
        {"<SHIFT-LEFT>", Qt::Key_Left, Qt::ShiftModifier, ""},
    };
    // The whole token is compared first; otherwise "<BS>" would be typed as four separate
    // characters.
    for (const Named& n : named) {
        if (token == QLatin1String(n.token)) {
            QKeyEvent event(QEvent::KeyPress, n.key, n.modifiers, QString::fromLatin1(n.text));
            QApplication::sendEvent(target, &event);
            return;
        }
    }
    // Letters send the upper-case code because Qt's letter key codes equal the capitals, so "a"
    // goes out as Key_A with the text "a". Other characters go as Key_unknown and can be told
    // apart by their text alone. An empty token sends nothing.
    for (QChar c : token) {
        QKeyEvent event(QEvent::KeyPress, c.isLetter() ? c.toUpper().unicode() : Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &event);
    }
}

void type(QWidget* target, const QStringList& tokens)
{
    for (const QString& token : tokens)
        press(target, token);
}

// Flattens paragraphs and table cells in document order, joined by a bar, so that positions found
// with indexOf can be compared to prove which text comes first.
QString allText(const word::Document& document)
{
    QStringList parts;
    for (const word::Block& block : document.body) {
        if (block.paragraph)
            parts << block.paragraph->text();
        else if (block.table)
            for (const word::Row& row : block.table->rows)
                for (const word::Cell& cell : row.cells)
                    for (const word::Paragraph& p : cell.paragraphs)
                        parts << p.text();
    }
    return parts.join(QLatin1Char('|'));
}

} // namespace

// The free text editor driven by keys and clicks, with the fixture database behind it.
class TestEditText : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    QString path_;
    Cliente cliente_;
    CIdioma idioma_;
    LockKeysDouble locks_;
    // Holds the messages the screens report; tests read their text, style and title from its shown
    // list.
    std::unique_ptr<RecordingPresenter> messages_;
    // Owned here and rebuilt by open(), so a reference taken from open() is valid until the next
    // open() or cleanup().
    std::unique_ptr<EditText> screen_;
    // Paths handed to the document opener that init installs, in the order of the calls.
    QStringList opened_;

    // Stores the disket setting before the screen is built and prepared, so the new screen cannot
    // start from the old value. With disket true the Save and Load buttons are hidden, which is
    // why tests that click them pass false.
    EditText& open(bool disket = true)
    {
        cliente_.Execute(QStringLiteral("UPDATE CONFIG SET disket=?"), {disket ? 1 : 0});
        screen_ = std::make_unique<EditText>();
        screen_->Preparar();
        screen_->show();
        return *screen_;
    }
    // The start button is a toggle, so this must be called while the editor is stopped; a second
    // call would stop it and fail the check. A failed QVERIFY here returns from this helper alone,
    // and the calling test goes on with the failure recorded.
    void start()
    {
        screen_->cmdIniciar->click();
        QVERIFY(screen_->Escribiendo());
    }
    qint64 keystrokes() const { return screen_->Finestra_Resultats->Pulsacions(); }
    qint64 errors() const { return screen_->Finestra_Resultats->Fallos(); }
    QString text() const { return screen_->txtCopia->toPlainText(); }

private slots:
    void init()
    {
        ResetProgramState();
        path_ = FixtureDatabase::createFixtureDatabase(dir_.filePath(QStringLiteral("Pulsoria.MDB")));
        cliente_.Iniciar(0);
        cliente_.ObrirBD(path_);
        idioma_.setIdioma(0);
        // The globals are raw pointers to members of this object, so they have to be set again
        // after ResetProgramState and before a screen is built.
        oCliente = &cliente_;
        oIdioma = &idioma_;
        nAlumnoActual = 1;
        // Caps Lock on would make the editor refuse to start, so it is forced off here, whatever
        // the previous test left in the double.
        locks_.caps = false;
        LockKeys::setInstance(&locks_);
        messages_ = std::make_unique<RecordingPresenter>();
        opened_.clear();
        // Returning true reports the document as opened, while the path is merely noted and no
        // outside program is launched.
        clsWord::setDocumentOpener([this](const QString& file) {
            opened_.append(file);
            return true;
        });
    }
    void cleanup()
    {
        // The screen goes first, while the presenter, the lock keys and the database it may use
        // still exist. The database is closed before its file is removed, since some platforms
        // refuse to delete an open file.
        screen_.reset();
        messages_.reset();
        LockKeys::setInstance(nullptr);
        cliente_.TancarBD();
        QFile::remove(path_);
        ResetProgramState();
    }

    void keysCountAndOnlyTypedTextReachesTheArea_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("keystrokes");
        QTest::addColumn<int>("errors");
        // Four keys are pressed and all four count, Backspace being the one error. The b stays, so
        // the c lands after it and gives "abc".
        QTest::newRow("Backspace is an error and erases nothing")
            << QStringList{"a", "b", "<BS>", "c"} << QStringLiteral("abc") << 4 << 1;
        QTest::newRow("Tab is an error and inserts nothing") << QStringList{"<TAB>"} << QString() << 1 << 1;
        QTest::newRow("Enter starts a paragraph") << QStringList{"a", "<ENTER>", "b"} << QStringLiteral("a\nb") << 3 << 0;
        QTest::newRow("Ctrl+Enter is an error") << QStringList{"a", "<CTRL-ENTER>"} << QStringLiteral("a") << 2 << 1;
        // Seven tokens, seven keystrokes: characters outside plain ASCII must count and be
        // inserted like the rest.
        QTest::newRow("middle dot and ordinals are typed text")
            << QStringList{"l", "·", "l", " ", "n", "º", "ª"} << QStringLiteral("l·l nºª") << 7 << 0;
        // Left puts the cursor between a and b, and Delete then removes the b. Neither key is
        // counted, so the total stays at the 2 typed letters.
        QTest::newRow("Delete erases and is not counted")
            << QStringList{"a", "b", "<LEFT>", "<DEL>"} << QStringLiteral("a") << 2 << 0;
    }
    void keysCountAndOnlyTypedTextReachesTheArea()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, expected);
        QFETCH(int, keystrokes);
        QFETCH(int, errors);
        open();
        start();
        type(screen_->txtCopia, keys);
        QCOMPARE(text(), expected);
        // The fetched columns are local variables that hide the helpers of the same name, hence
        // the explicit this.
        QCOMPARE(this->keystrokes(), qint64(keystrokes));
        QCOMPARE(this->errors(), qint64(errors));
    }

    void tabNoLongerMovesTheFocusOnceTheAreaHadIt()
    {
        EditText& s = open();
        // Focus is given only inside an active window, so the window must be active before any
        // focus check means something.
        QApplication::setActiveWindow(&s);
        QVERIFY(QTest::qWaitForWindowActive(&s));
        QVERIFY(s.cmdSalir->focusPolicy() & Qt::TabFocus);
        start();
        // Focus may arrive through the event loop after the click, so the check is retried instead
        // of made once.
        QTRY_VERIFY(s.txtCopia->hasFocus());
        // Other controls drop out of the Tab chain once the area has had the focus; without that,
        // Tab would leave the area instead of being handled there as a key.
        QVERIFY(!(s.cmdSalir->focusPolicy() & Qt::TabFocus));
        QVERIFY(!(s.txtTitulo->focusPolicy() & Qt::TabFocus));
        QTest::keyClick(s.txtCopia, Qt::Key_Tab);
        QVERIFY(s.txtCopia->hasFocus());
    }

    void tabAndEnterInTheTitleGoToTheStartButton()
    {
        EditText& s = open();
        QApplication::setActiveWindow(&s);
        QVERIFY(QTest::qWaitForWindowActive(&s));
        // The second round types into the same title. setFocus without a reason does not select
        // the old text, so the word is appended and the final title is "CartaCarta"; this also
        // shows that neither Tab nor Enter put a character into it.
        for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
            s.txtTitulo->setFocus();
            QTest::keyClicks(s.txtTitulo, QStringLiteral("Carta"));
            QTest::keyClick(s.txtTitulo, key);
            QVERIFY(s.cmdIniciar->hasFocus());
        }
        QCOMPARE(s.txtTitulo->text(), QStringLiteral("CartaCarta"));
    }

    void newKeystrokesKeepTheTextAndStoppingAndStartingEmptiesIt()
    {
        EditText& s = open();
        start();
        // Five keys with one error, so both counters are above zero before the reset and the zeros
        // below prove something.
        type(s.txtCopia, {"h", "o", "<BS>", "l", "a"});
        s.cmdPulsaciones->click();
        QCOMPARE(text(), QStringLiteral("hola"));
        QCOMPARE(keystrokes(), qint64(0));
        QCOMPARE(errors(), qint64(0));
        QVERIFY(s.Finestra_Resultats->Activar());

        // The editor is writing at this point, so this click stops it. The text survives the stop
        // and is emptied by the next start.
        s.cmdIniciar->click();
        QVERIFY(!s.Escribiendo());
        QCOMPARE(s.cmdIniciar->text(), QStringLiteral("I&niciar"));
        QVERIFY(!s.Finestra_Resultats->Activar());
        QVERIFY(!s.txtCopia->isEnabled());
        // Save and Load are hidden here because open() defaults to disket true, but the enabled
        // flag is separate from visibility and can still be checked.
        for (QPushButton* b : {s.cmdImprimir, s.cmdSalvar, s.cmdCargar, s.cmdWord})
            QVERIFY(b->isEnabled());
        QVERIFY(!s.cmdPulsaciones->isEnabled());
        QCOMPARE(text(), QStringLiteral("hola"));

        start();
        QCOMPARE(s.cmdIniciar->text(), QStringLiteral("&Parar"));
        QCOMPARE(text(), QString());
        for (QPushButton* b : {s.cmdImprimir, s.cmdSalvar, s.cmdCargar, s.cmdWord})
            QVERIFY(!b->isEnabled());
    }

    void capsLockKeepsTheEditorIdle()
    {
        EditText& s = open();
        // Set after the screen is open, so the state has to be read at the click. start() is not
        // used because it demands that writing begins.
        locks_.caps = true;
        s.cmdIniciar->click();
        QVERIFY(!s.Escribiendo());
        QVERIFY(!s.txtCopia->isEnabled());
        QCOMPARE(messages_->shown.size(), 1);
        // The comparison is exact, including the carriage return between the sentences and the
        // trailing blank.
        QCOMPARE(messages_->shown[0].text,
                 QStringLiteral("El teclado está activado en mayusculas \rPara empezar debe poner el teclado en minusculas "));
        QCOMPARE(messages_->shown[0].style, vbCritical);
        QCOMPARE(messages_->shown[0].title, QStringLiteral(" Editor de Textos"));
    }

    void openingState_data()
    {
        QTest::addColumn<bool>("disket");
        QTest::newRow("key diskette") << true;
        QTest::newRow("no key diskette") << false;
    }
    void openingState()
    {
        QFETCH(bool, disket);
        EditText& s = open(disket);
        // The hidden state equals the flag itself: true hides both buttons, false leaves both in
        // view.
        QCOMPARE(s.cmdSalvar->isHidden(), disket);
        QCOMPARE(s.cmdCargar->isHidden(), disket);
        QCOMPARE(s.windowTitle(), QStringLiteral(" Editor de Textos"));
        QCOMPARE(s.lbAlumno->text(), QStringLiteral("ANA PUIG"));
        QVERIFY(s.chResultados->isChecked());
        QCOMPARE(s.cmbTamany->count(), 23);
        QCOMPARE(s.cmbTamany->currentText(), QStringLiteral("12"));
        QVERIFY(s.cmbFuentes->count() > 0);
        // The font may not be installed on the machine running the test. In that case findText
        // gives -1 and the first entry of the list is expected instead.
        const int times = s.cmbFuentes->findText(QStringLiteral("Times New Roman"), Qt::MatchFixedString);
        QCOMPARE(s.cmbFuentes->currentIndex(), times < 0 ? 0 : times);
        // Loading is possible straight away, while the buttons that work on a text or on running
        // counters wait until there is one.
        QVERIFY(s.cmdIniciar->isEnabled() && s.cmdCargar->isEnabled());
        for (QPushButton* b : {s.cmdPulsaciones, s.cmdSalvar, s.cmdWord, s.cmdImprimir})
            QVERIFY(!b->isEnabled());
    }

    void formattingActsOnTheSelectionTheAreaHadBeforeTheList()
    {
        EditText& s = open();
        start();
        // The cursor ends after d, and two Shift+Left steps select "cd". Bold therefore touches
        // those two letters and leaves "ab" alone.
        type(s.txtCopia, {"a", "b", "c", "d", "<SHIFT-LEFT>", "<SHIFT-LEFT>"});
        s.Buttons[QStringLiteral("Negrita")]->trigger();
        // The list takes the focus: the area's selection is remembered and put back.
        QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
        QApplication::sendEvent(s.txtCopia, &out);
        // Wipes the live selection on purpose. If the size still reaches "cd" afterwards, it came
        // from the selection remembered at the focus loss.
        s.txtCopia->setSelection(0, 0);
        s.cmbTamany->setCurrentText(QStringLiteral("20"));
        // setCurrentText does not emit activated, which Qt reserves for a choice by the user, so
        // the signal is sent by hand.
        emit s.cmbTamany->activated(s.cmbTamany->currentIndex());

        // charFormat describes the character before the cursor: position 1 reads the a, which kept
        // weight and size, and position 4 reads the d, which must be bold and 20 points.
        QTextCursor probe(s.txtCopia->document());
        probe.setPosition(1);
        QVERIFY(probe.charFormat().fontWeight() < QFont::Bold);
        QCOMPARE(probe.charFormat().fontPointSize(), 12.0);
        probe.setPosition(4);
        QCOMPARE(probe.charFormat().fontWeight(), int(QFont::Bold));
        QCOMPARE(probe.charFormat().fontPointSize(), 20.0);

        // Inverting a wholly bold selection clears it.
        s.txtCopia->setSelection(2, 2);
        s.Buttons[QStringLiteral("Negrita")]->trigger();
        probe.setPosition(4);
        QVERIFY(probe.charFormat().fontWeight() < QFont::Bold);
        s.Buttons[QStringLiteral("Centro")]->trigger();
        QCOMPARE(s.txtCopia->document()->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignHCenter);
        // The reset also has to undo paragraph alignment, which is kept in the block and not in
        // the characters.
        s.Reset_txtCopia();
        QCOMPARE(s.txtCopia->document()->firstBlock().blockFormat().alignment() & Qt::AlignLeft, Qt::AlignLeft);
    }

    void saveProposesTheTextWhenTheTitleIsBlank()
    {
        EditText& s = open(false);
        // Starting and stopping at once leaves an empty text with the Save button enabled, which
        // is the way to reach the refusal message.
        start();
        s.cmdIniciar->click();
        s.cmdSalvar->click();
        QCOMPARE(messages_->shown.size(), 1);
        QCOMPARE(messages_->shown[0].text, QStringLiteral("No se ha entrado texto para guardar\rNo se puede guardar"));

        start();
        // Splitting on an empty string yields one token per character plus an empty one at each
        // end, and press() ignores those two.
        type(s.txtCopia, QString(QStringLiteral("querido amigo: te escribo desde la playa de la concha")).split(QString()));
        s.cmdIniciar->click();
        // A title made of blanks counts as no title, so the proposal has to come from the text.
        s.txtTitulo->setText(QStringLiteral("   "));
        QString proposed;
        // Registered before the click because the click does not return until the dialog closes.
        // By then the handler has filled the captured variable.
        onModalDialog<SalvarTexto>([&proposed](SalvarTexto* d) {
            proposed = d->txtComentari->Text();
            d->cmdSalvar->click();
        });
        s.cmdSalvar->click();
        // The proposal is the text in capitals cut at 50 characters: the sentence has 53, so
        // "concha" is left as "CON".
        QCOMPARE(proposed, QStringLiteral("QUERIDO AMIGO: TE ESCRIBO DESDE LA PLAYA DE LA CON"));
        const QVariantList row = FixtureDatabase::queryRow(path_, QStringLiteral("SELECT Alumno, Comentari, Texte FROM EDITORTEXTE"));
        QCOMPARE(row.value(0).toInt(), 1);
        QCOMPARE(row.value(1).toString(), proposed);
        QVERIFY(row.value(2).toString().contains(QStringLiteral("querido amigo")));
        // The row must hold marked-up text, since plain words would lose the formatting on the
        // next load.
        QVERIFY(Qt::mightBeRichText(row.value(2).toString()));
    }

    void loadReplacesTitleAndTextWithItsFormatting()
    {
        EditText& s = open(false);
        cliente_.Execute(QStringLiteral("INSERT INTO EDITORTEXTE (Alumno, Comentari, Texte) VALUES (1, ?, ?)"),
                         {QStringLiteral("Carta"), QStringLiteral("<html><body><p align=\"center\"><b>Hola</b> mundo</p></body></html>")});
        // The b tag inside this rich-text row is literal text, so it must come out as typed
        // characters and not switch on bold.
        cliente_.Execute(QStringLiteral("INSERT INTO EDITORTEXTE (Alumno, Comentari, Texte) VALUES (1, ?, ?)"),
                         {QStringLiteral("antiguo"), QStringLiteral("{\\rtf1\\ansi texto <b> viejo}")});
        // Row 1 of the list is "Carta" and row 0 is "antiguo". Loading one over the other shows
        // that title and text are replaced, not appended.
        for (int row : {1, 0}) {
            onModalDialog<CargarTexto>([row](CargarTexto* d) {
                d->lstTextos->setCurrentRow(row);
                d->cmdCargar->click();
            });
            s.cmdCargar->click();
        }
        QCOMPARE(s.txtTitulo->text(), QStringLiteral("ANTIGUO"));
        QCOMPARE(text(), QStringLiteral("texto <b> viejo"));
        onModalDialog<CargarTexto>([](CargarTexto* d) {
            d->lstTextos->setCurrentRow(1);
            d->cmdCargar->click();
        });
        s.cmdCargar->click();
        QCOMPARE(s.txtTitulo->text(), QStringLiteral("CARTA"));
        QCOMPARE(text(), QStringLiteral("Hola mundo"));
        QTextCursor probe(s.txtCopia->document());
        // Position 2 reads the o of "Hola", inside the bold part; position 7 reads the u of
        // "mundo", outside it.
        probe.setPosition(2);
        QCOMPARE(probe.charFormat().fontWeight(), int(QFont::Bold));
        probe.setPosition(7);
        QVERIFY(probe.charFormat().fontWeight() < QFont::Bold);
        QCOMPARE(s.txtCopia->document()->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignHCenter);
        for (QPushButton* b : {s.cmdImprimir, s.cmdWord, s.cmdSalvar})
            QVERIFY(b->isEnabled());
        // After a load the area is enabled although writing has not started, a state that typing
        // and stopping does not produce.
        QVERIFY(s.txtCopia->isEnabled());
        QVERIFY(!s.Escribiendo());
    }

    // A rich-text row of the previous version loads as its words; the row stays as stored.
    void previousVersionRowLoadsAsWords()
    {
        EditText& s = open(false);
        // The font table must leave no words behind, each \par ends a paragraph, and \'f3 is the
        // hexadecimal code of ó. The last \par must not add an empty third block, so two are
        // expected.
        const QString stored = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 "
                                              "Hola mundo\\par Adi\\'f3s\\par }");
        cliente_.Execute(QStringLiteral("INSERT INTO EDITORTEXTE (Alumno, Comentari, Texte) VALUES (1, 'antiguo', ?)"),
                         {stored});
        onModalDialog<CargarTexto>([](CargarTexto* d) {
            d->lstTextos->setCurrentRow(0);
            d->cmdCargar->click();
        });
        s.cmdCargar->click();
        QCOMPARE(s.txtCopia->document()->blockCount(), 2);
        QCOMPARE(s.txtCopia->document()->firstBlock().text(), QStringLiteral("Hola mundo"));
        QCOMPARE(s.txtCopia->document()->lastBlock().text(), QStringLiteral("Adiós"));
        // Loading only reads: the converted words must not be written back over the stored row.
        QCOMPARE(FixtureDatabase::queryRow(path_, QStringLiteral("SELECT Texte FROM EDITORTEXTE")).value(0).toString(),
                 stored);
    }

    void aCancelledLoadLeavesTheTextAsItWas()
    {
        EditText& s = open(false);
        // Gives the dialog a row it could load, so that an unchanged text is due to the cancel.
        cliente_.Execute(QStringLiteral("INSERT INTO EDITORTEXTE (Alumno, Comentari, Texte) VALUES (1, 'otro', '<p>otro</p>')"));
        start();
        type(s.txtCopia, {"a", "b", "<SHIFT-LEFT>"});
        s.Buttons[QStringLiteral("Negrita")]->trigger();
        s.cmdIniciar->click();
        onModalDialog<CargarTexto>([](CargarTexto* d) { d->cmdCancelar->click(); });
        s.cmdCargar->click();
        QCOMPARE(text(), QStringLiteral("ab"));
        // Position 2 reads the b, the letter made bold before the cancel, so formatting is checked
        // as well as words.
        QTextCursor probe(s.txtCopia->document());
        probe.setPosition(2);
        QCOMPARE(probe.charFormat().fontWeight(), int(QFont::Bold));
    }

    void storedTextsReadNoLocalFile()
    {
        EditText& s = open();
        const QString secret = dir_.filePath(QStringLiteral("secret.txt"));
        QFile file(secret);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("private");
        file.close();
        // arg replaces both occurrences of %1, so the same file is named once as a picture and
        // once as a style sheet.
        s.LoadText(QStringLiteral("<html><body><img src=\"%1\"><link rel=\"stylesheet\" href=\"%1\"></body></html>")
                       .arg(QUrl::fromLocalFile(secret).toString()));
        // Asks the document for the file directly, under the two resource types, so the result
        // does not depend on whether the layout needed it.
        const QVariant loaded = s.txtCopia->document()->resource(QTextDocument::StyleSheetResource, QUrl::fromLocalFile(secret));
        QVERIFY(!loaded.toByteArray().contains("private"));
        const QVariant direct = s.txtCopia->document()->resource(QTextDocument::ImageResource, QUrl::fromLocalFile(secret));
        QVERIFY(!direct.toByteArray().contains("private"));
    }

    // A printout takes nothing from files the text names (the document class of the box: see
    // widgets_test_inert_text_document). A plain document shows what a load would put in.
    void printingLoadsNothingTheTextNames_data()
    {
        QTest::addColumn<bool>("selection");
        QTest::newRow("selection") << true;
        QTest::newRow("whole text") << false;
    }
    void printingLoadsNothingTheTextNames()
    {
        QFETCH(bool, selection);
        EditText& s = open();
        // The width is the marker: a PDF that embeds this picture contains "/Width 400" in its
        // image entry.
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const QString file = dir_.filePath(QStringLiteral("foto.png"));
        QVERIFY(picture.save(file));
        const QString html = QStringLiteral("<p>uno <img src=\"%1\"> dos</p><p>tres</p>").arg(file);
        // Prints to a PDF and returns its bytes. A file that cannot be read gives an empty array,
        // which the later "%PDF" check rejects, so a failed print cannot pass as one without the
        // picture.
        const auto printed = [this](const std::function<void(QPrinter&)>& print) {
            QPrinter printer(QPrinter::ScreenResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(dir_.filePath(QStringLiteral("texto.pdf")));
            print(printer);
            QFile pdf(printer.outputFileName());
            return pdf.open(QIODevice::ReadOnly) ? pdf.readAll() : QByteArray();
        };
        // The control case: an ordinary QTextDocument does load and print the picture. Without it,
        // the missing marker below could just mean that the search text is wrong.
        QTextDocument plain;
        plain.setHtml(QStringLiteral("<p>uno <img src=\"%1\"> dos</p>").arg(file));
        QVERIFY(printed([&](QPrinter& p) { plain.print(&p); }).contains("/Width 400"));

        s.LoadText(html);
        // In a QTextDocument a picture takes one character, so "uno", blank, picture, blank and
        // "dos" make 9 and the selection spans the picture.
        if (selection)
            s.txtCopia->setSelection(0, 9);
        const QByteArray pdf = printed([&](QPrinter& p) { Imprimir_Texto(*s.txtCopia, p, selection); });
        QVERIFY(pdf.startsWith("%PDF"));
        QVERIFY(!pdf.contains("/Width 400"));
    }

    void exportWritesHeadingUserCaptionAndTheFormattedText()
    {
        const QString file = dir_.filePath(QStringLiteral("texto.html"));
        QFile html(file);
        QVERIFY(html.open(QIODevice::WriteOnly));
        html.write("<html><body><p>Uno <b>negrita</b></p></body></html>");
        html.close();
        clsWord word;
        QVERIFY(Traspasar_Word(word, 1, file));
        const QString all = allText(word.document());
        const qsizetype title = all.indexOf(QStringLiteral("EDITOR DE TEXTOS"));
        // Compared without case because the name may be written in capitals, as on the editor's
        // own label.
        const qsizetype user = all.indexOf(QStringLiteral("Ana Puig"), Qt::CaseInsensitive);
        const qsizetype caption = all.indexOf(QStringLiteral("Texto escrito en el editor de textos"));
        const qsizetype typed = all.indexOf(QStringLiteral("Uno negrita"));
        QVERIFY(title >= 0);
        QVERIFY(user > title);
        QVERIFY(caption > user);
        QVERIFY(typed > caption);
        // The typed text must end the document as a paragraph; the pointer is followed unchecked,
        // so a table in last place would break the test here.
        const word::Paragraph& last = *word.document().body.last().paragraph;
        QCOMPARE(last.runs.last().text, QStringLiteral("negrita"));
        QVERIFY(last.runs.last().format.bold);
        QVERIFY(!last.runs.first().format.bold);
        QVERIFY(word.Visible());
    }

    void exportOpensTheDocumentAndLeavesNoTextFile()
    {
        EditText& s = open();
        start();
        type(s.txtCopia, {"h", "o", "l", "a"});
        // The export button is disabled while writing, so the editor is stopped first.
        s.cmdIniciar->click();
        // The temporary directory is shared with other programs and runs, so the listing is
        // compared with itself before and after instead of being expected empty.
        const QStringList before = QDir::temp().entryList({QStringLiteral("pulsoria-editor-*")});
        s.cmdWord->click();
        QCOMPARE(opened_.size(), 1);
        QVERIFY(QFile::exists(opened_.first()));
        QCOMPARE(QDir::temp().entryList({QStringLiteral("pulsoria-editor-*")}), before);
        QVERIFY(!QFile::exists(QStringLiteral("tmpPuls.rtf")));
    }

    void leavingStopsThePanel()
    {
        EditText& s = open();
        start();
        // Leaves while still writing, so it is the exit that must stop the panel. The screen
        // object outlives the click because the test owns it, and can still be asked.
        s.cmdSalir->click();
        QVERIFY(!s.isVisible());
        QVERIFY(!s.Finestra_Resultats->Activar());
    }

    void speedTwentyAndTheToolbarOpenTheEditor()
    {
        // No database screen is opened here; the registry and the menu logic alone must agree that
        // the editor can be reached from both entries.
        ProgramScreens screens(nullptr, {});
        QVERIFY(screens.exists(QStringLiteral("EditText")));
        MenuActionHost host;
        MenuActions actions(screens, host);
        QVERIFY(actions.available(QStringLiteral("mnuVelocidad"), 20));
        QVERIFY(actions.buttonAvailable(QStringLiteral("Editor")));
    }
};

// The screens are widgets, so the main function has to create a QApplication and not just a core
// application.
QTEST_MAIN(TestEditText)
#include "test_edit_text.moc"
