/*
 * Runs the free text editor: a start empties the typing area and switches the results window on,
 * the keys typed are counted there as keystrokes and errors, and a stop disables the area and
 * opens printing, saving, loading and the transfer to the word processor. m_typing decides which
 * of the two the start button does. The area's selection is stored when it loses the focus,
 * because the font and size lists act on it after taking the focus. A loaded text comes back
 * through LoadTitle and LoadText, with this object as the dialog's target.
 */
#include "exercise/EditText.h"

#include "core/KeyHandling.h"
#include "core/Lookups.h"
#include "core/ProgramState.h"
#include "core/RtfText.h"
#include "db/Cliente.h"
#include "db/DatabaseError.h"
#include "db/Recordset.h"
#include "core/DatabaseErrorMessage.h"
#include "exercise/CargarTexto.h"
#include "exercise/EditorExport.h"
#include "exercise/EditorTextBox.h"
#include "exercise/Finestra_Resultats.h"
#include "exercise/SalvarTexto.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"
#include "reports/clsWord.h"
#include "widgets/NamedControls.h"
#include "widgets/ScreenRows.h"
#include "widgets/ScreenHelpers.h"
#include "widgets/ReturnKeyButton.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QComboBox>
#include <QFontDatabase>
#include <QIcon>
#include <QPalette>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

#include <functional>

namespace {

constexpr int defaultSize = 12;

// Takes the text property as a member pointer, so it is read only once the language object and its
// editor section are known to exist; without either, the Spanish text stands.
QString translated(const QString& spanish, QString (CEditor::*property)() const)
{
    if (!oIdioma || !oIdioma->frmEditor())
        return spanish;
    return oIdioma->Traduccio(spanish, (oIdioma->frmEditor()->*property)());
}

// The toolbar: key, Spanish tooltip, its text property, and a symbol for the button face.
struct ToolbarButton
{
    const char* key;
    const char* tooltip;
    QString (CEditor::*translation)() const;
    const char* face;
};

// Table order is button order from left to right. The keys link this table with Buttons and with
// the comparisons in buildControls and Toolbar1_ButtonClick, so a key must be changed in all of
// them.
const ToolbarButton toolbarButtons[] = {
    {"Negrita", "Letra negrita", &CEditor::Negrita, "N"},
    {"Italica", "Letra Italica", &CEditor::Italica, "K"},
    {"Subrayada", "Letra subrayada", &CEditor::Subrayada, "S"},
    {"Tachada", "Letra tachada", &CEditor::Tachada, "T"},
    {"Izquierda", "Margen a la izquierda", &CEditor::Izquierda, "⇤"},
    {"Centro", "Margen centrado", &CEditor::Centro, "↔"},
    {"Derecha", "Margen a la derecha", &CEditor::Derecha, "⇥"},
    {"Imprimir", "Imprimir texto", &CEditor::ImprimirTooltipText, "Imp"},
};

// True when every character of the selection (or the format at the caret) has the property.
bool wholeSelection(const QTextCursor& cursor, const std::function<bool(const QTextCharFormat&)>& has)
{
    if (!cursor.hasSelection())
        return has(cursor.charFormat());
    // A cursor's charFormat describes the character before it, so character n is read with the
    // cursor at n + 1: a selection from 4 to 7 is read at 5, 6 and 7. The probe is a cursor of its
    // own, so the user's selection stays put.
    QTextCursor probe(cursor.document());
    for (int position = cursor.selectionStart(); position < cursor.selectionEnd(); ++position) {
        probe.setPosition(position + 1);
        if (!has(probe.charFormat()))
            return false;
    }
    return true;
}

} // namespace

EditText::EditText(QWidget* parent, MonotonicClock* clock) : QDialog(parent)
{
    setObjectName(QStringLiteral("EditText"));
    setWindowTitle(translated(QStringLiteral(" Editor de Textos"), &CEditor::Caption));
    buildControls(clock);

    // If the read fails or CONFIG has no row, disket stays false and the save and load buttons
    // stay visible.
    bool disket = false;
    try {
        Recordset config = oCliente->ObrirRecordset(QStringLiteral("SELECT DISKET FROM CONFIG"));
        disket = !config.Eof() && config.Fields(QStringLiteral("disket")).toBool();
    } catch (const DatabaseError& error) {
        ShowDatabaseError(error, windowTitle());
    }
    cmdSalvar->setVisible(!disket);
    cmdCargar->setVisible(!disket);

    fillFonts();
    for (int size = 8; size <= 30; ++size)
        cmbTamany->addItem(QString::number(size));
    // The list starts at 8, so a size stands at index size - 8: 12 is at index 4.
    cmbTamany->setCurrentIndex(defaultSize - 8);
    // The lists' activated signal comes only from a choice by the user, not from setCurrentIndex,
    // so the handlers are called here to give the area its first font and size.
    cmbFuentes_Click();
    cmbTamany_Click();
    Traduccio();
}

EditText::~EditText() = default;

void EditText::buildControls(MonotonicClock* clock)
{
    QHBoxLayout* top = buildScreenHeading(this, QStringLiteral("Label3"), QStringLiteral("EDITOR DE TEXTOS"), Label3,
                                          Label1, lbAlumno);
    QHBoxLayout* title = buildTextTitleRow(this, Label9, txtTitulo);
    chResultados = new QCheckBox(QStringLiteral("Presen&tar resultados"), this);
    chResultados->setObjectName(QStringLiteral("chResultados"));
    // The member has the same name as its class and hides it; the leading :: reaches the class.
    Finestra_Resultats = new ::Finestra_Resultats(this, clock);
    Finestra_Resultats->setObjectName(QStringLiteral("Finestra_Resultats"));

    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    for (const ToolbarButton& b : toolbarButtons) {
        const QString key = QString::fromLatin1(b.key);
        QAction* action = Toolbar1->addAction(QString::fromUtf8(b.face));
        if (key == QLatin1String("Imprimir"))
            action->setIcon(QIcon::fromTheme(QStringLiteral("document-print")));
        action->setObjectName(key);
        action->setToolTip(QString::fromUtf8(b.tooltip));
        connect(action, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
        Buttons.insert(key, action);
        if (key == QLatin1String("Tachada"))
            Toolbar1->addSeparator();
        if (key == QLatin1String("Derecha"))
            Toolbar1->addSeparator();
    }
    // One font object serves the four letter buttons, so each trait is switched off before the
    // next is set; otherwise the italic face would be bold too.
    QFont face;
    face.setBold(true);
    Buttons[QStringLiteral("Negrita")]->setFont(face);
    face.setBold(false);
    face.setItalic(true);
    Buttons[QStringLiteral("Italica")]->setFont(face);
    face.setItalic(false);
    face.setUnderline(true);
    Buttons[QStringLiteral("Subrayada")]->setFont(face);
    face.setUnderline(false);
    face.setStrikeOut(true);
    Buttons[QStringLiteral("Tachada")]->setFont(face);

    cmbFuentes = new QComboBox(this);
    cmbFuentes->setObjectName(QStringLiteral("cmbFuentes"));
    cmbFuentes->setToolTip(QStringLiteral("Selección de fuentes"));
    cmbTamany = new QComboBox(this);
    cmbTamany->setObjectName(QStringLiteral("cmbTamany"));
    cmbTamany->setToolTip(QStringLiteral("Selección de fuentes"));

    txtCopia = new EditorTextBox(this);
    txtCopia->setObjectName(QStringLiteral("txtCopia"));
    txtCopia->setEnabled(false);
    txtCopia->installEventFilter(this);
    // Stopped, the area takes no keys, but the text stays as easy to read as while typing.
    QPalette readable = txtCopia->palette();
    readable.setColor(QPalette::Disabled, QPalette::Text, readable.color(QPalette::Active, QPalette::Text));
    txtCopia->setPalette(readable);

    cmdIniciar = namedButton(QStringLiteral("cmdIniciar"), QStringLiteral("I&niciar"),
                            QStringLiteral("Empezar nuevo texto"), this);
    cmdPulsaciones = namedButton(QStringLiteral("cmdPulsaciones"), QStringLiteral("Nue&vas pulsaciones"), QString(), this);
    cmdSalvar = namedButton(QStringLiteral("cmdSalvar"), QStringLiteral("Salva&r ..."), QStringLiteral("Salvar texto"), this);
    cmdCargar = namedButton(QStringLiteral("cmdCargar"), QStringLiteral("&Cargar ..."),
                           QStringLiteral("Cargar texto guardado"), this);
    cmdWord = namedButton(QStringLiteral("cmdWord"), QStringLiteral("Traspasar al &Word"),
                         QStringLiteral("Traspasar texto al Word"), this);
    cmdImprimir = namedButton(QStringLiteral("cmdImprimir"), QStringLiteral("&Imprimir texto ..."),
                             QStringLiteral("Imprimir texto"), this);
    cmdSalir = namedButton(QStringLiteral("cmdSalir"), QStringLiteral("&Salir"), QStringLiteral("Salir del formulario"), this);
    // There is no text to work on yet; loading stays available, as it can bring one in.
    for (QPushButton* b : {cmdPulsaciones, cmdSalvar, cmdWord, cmdImprimir})
        b->setEnabled(false);
    // The toolbar's print action does the same as cmdImprimir and has to be switched along with
    // it.
    Buttons[QStringLiteral("Imprimir")]->setEnabled(false);

    connect(cmdIniciar, &QPushButton::clicked, this, &EditText::cmdIniciar_Click);
    connect(cmdPulsaciones, &QPushButton::clicked, this, &EditText::cmdPulsaciones_Click);
    connect(cmdSalvar, &QPushButton::clicked, this, &EditText::cmdSalvar_Click);
    connect(cmdCargar, &QPushButton::clicked, this, &EditText::cmdCargar_Click);
    connect(cmdWord, &QPushButton::clicked, this, &EditText::cmdWord_Click);
    connect(cmdImprimir, &QPushButton::clicked, this, &EditText::cmdImprimir_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &QDialog::close);
    // KeyAscii is passed by reference and txtCopia_KeyPress may set it to 0, so the slot has to
    // run before the signal returns; a queued call would come too late.
    connect(txtCopia, &EditorTextBox::KeyPress, this, &EditText::txtCopia_KeyPress, Qt::DirectConnection);
    connect(cmbFuentes, &QComboBox::activated, this, &EditText::cmbFuentes_Click);
    connect(cmbTamany, &QComboBox::activated, this, &EditText::cmbTamany_Click);

    title->addWidget(chResultados);
    auto* formatting = new QHBoxLayout;
    formatting->addWidget(Toolbar1);
    formatting->addWidget(cmbFuentes, 1);
    formatting->addWidget(cmbTamany);
    formatting->addStretch();
    QHBoxLayout* buttons =
        buttonRow({cmdIniciar, cmdPulsaciones, cmdSalvar, cmdCargar, cmdWord, cmdImprimir}, cmdSalir);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Finestra_Resultats);
    layout->addLayout(title);
    layout->addLayout(formatting);
    layout->addWidget(txtCopia, 1);
    layout->addLayout(buttons);
    resize(900, 640);
}

// Picks Times New Roman in any letter case, else the first family. With no family at all the index
// is -1, which cmbFuentes_Click checks for.
void EditText::fillFonts()
{
    for (const QString& family : QFontDatabase::families())
        if (!family.trimmed().isEmpty())
            cmbFuentes->addItem(family);
    int chosen = 0;
    for (int i = 0; i < cmbFuentes->count(); ++i) {
        if (cmbFuentes->itemText(i).toUpper() == QLatin1String("TIMES NEW ROMAN")) {
            chosen = i;
            break;
        }
    }
    cmbFuentes->setCurrentIndex(cmbFuentes->count() > 0 ? chosen : -1);
}

void EditText::Traduccio()
{
    // Comes before the early return, so the results window gets the language object even when this
    // screen keeps the Spanish texts set in buildControls.
    Finestra_Resultats->setTraduccio(oIdioma);
    if (!oIdioma || oIdioma->Idioma() == 0 || !oIdioma->frmEditor())
        return;
    const CEditor* t = oIdioma->frmEditor();
    Label3->setText(t->Editor());
    Label1->setText(t->Alumno());
    Label9->setText(t->Comentario());
    chResultados->setText(t->Resultados());
    // The start button has two captions, so a translation during a run must keep the one for
    // stopping.
    cmdIniciar->setText(m_typing ? t->BotonParar() : t->BotonIniciar());
    cmdIniciar->setToolTip(t->BotonInicialTooltipTex());
    cmdPulsaciones->setText(t->Pulsaciones());
    cmdPulsaciones->setToolTip(t->PulsacionesTooltipText());
    cmdSalvar->setText(t->Salvar());
    cmdSalvar->setToolTip(t->SalvarTooltipText());
    cmdCargar->setText(t->Cargar());
    cmdCargar->setToolTip(t->CargarTooltipText());
    cmdWord->setText(t->Word());
    cmdWord->setToolTip(t->WordTooltipText());
    cmdImprimir->setText(t->ImprimirTexto());
    cmdImprimir->setToolTip(t->ImprimirTooltipText());
    cmdSalir->setText(oIdioma->Salir());
    cmdSalir->setToolTip(oIdioma->SalirToolTipText());
    cmbFuentes->setToolTip(t->SeleccionFuentes());
    cmbTamany->setToolTip(t->SeleccionFuentes());
    for (const ToolbarButton& b : toolbarButtons)
        Buttons[QString::fromLatin1(b.key)]->setToolTip((t->*b.translation)());
}

QString EditText::captionIniciar() const
{
    return translated(QStringLiteral("I&niciar"), &CEditor::BotonIniciar);
}

QString EditText::captionParar() const
{
    return translated(QStringLiteral("&Parar"), &CEditor::BotonParar);
}

// Opening and leaving ---------------------------------------------------------------------

void EditText::Activar()
{
    Preparar();
    exec();
}

// Runs at each opening through Activar, so a changed Resultados setting counts from the next
// opening, unlike DISKET, which is read once in the constructor. A failed read or an empty CONFIG
// leaves the box unticked.
void EditText::Preparar()
{
    Centrar_Formulari(this);
    lbAlumno->setText(Nom_Alumno(nAlumnoActual).toUpper());
    bool results = false;
    try {
        Recordset config = oCliente->ObrirRecordset(QStringLiteral("SELECT RESULTADOS FROM CONFIG"));
        results = !config.Eof() && config.Fields(QStringLiteral("Resultados")).toBool();
    } catch (const DatabaseError& error) {
        ShowDatabaseError(error, windowTitle());
    }
    chResultados->setChecked(results);
    // Until the area next loses the focus, a font or size choice acts at the start of the text
    // with nothing selected.
    m_selStart = 0;
    m_selLength = 0;
}

bool EditText::event(QEvent* event)
{
    // Back from another window while typing, the text keeps the focus: on the start button a
    // stray blank would stop the run.
    if (event->type() == QEvent::WindowActivate && !m_typing)
        ReturnKeyButton::showFocus(cmdIniciar);
    return QDialog::event(event);
}

void EditText::closeEvent(QCloseEvent* event)
{
    Finestra_Resultats->setActivar(false);
    QDialog::closeEvent(event);
}

// Escape reaches reject() without a close event, so the results window is switched off here as
// well. Closing a visible dialog passes through both, as QDialog's close handler calls reject().
void EditText::reject()
{
    Finestra_Resultats->setActivar(false);
    QDialog::reject();
}

// Start and stop -------------------------------------------------------------------------

void EditText::cmdIniciar_Click()
{
    if (m_typing)
        stopTyping();
    else
        startTyping();
}

void EditText::startTyping()
{
    // Refused before anything changes: the text of the last run and the buttons stay as they were.
    if (Majuscules_Activades()) {
        MsgBox(QStringLiteral("El teclado está activado en mayusculas \rPara empezar debe poner el teclado en minusculas "),
               vbCritical, windowTitle());
        return;
    }
    // Must precede the reading of the caret's format below, which would otherwise carry bold or
    // italic from the last text into the new one.
    Reset_txtCopia();
    m_typing = true;
    cmdIniciar->setText(captionParar());
    // A disabled widget cannot take the focus, so this comes before setFocus.
    txtCopia->setEnabled(true);
    // The new text goes on in the format at the caret: the chosen font and size.
    const QTextCharFormat format = txtCopia->currentCharFormat();
    // clear() can reset the format at the caret, hence the saved copy put back after it.
    txtCopia->clear();
    txtCopia->setCurrentCharFormat(format);
    txtCopia->setFocus();

    // The results window gets its settings before it is switched on. "00:00:00" is how the
    // stopwatch writes no limit.
    Finestra_Resultats->setObjecte_SuperarTemps(nullptr);
    Finestra_Resultats->setTiempo_Final(QStringLiteral("00:00:00"));
    Finestra_Resultats->setPresentar_Resultats(chResultados->isChecked());
    Finestra_Resultats->setActivar(true);

    setOutputEnabled(false);
    cmdPulsaciones->setEnabled(true);
}

// Keeps the text but takes it out of reach of the keyboard. Results are asked for from here on
// whatever chResultados says; the next start sets them from the box again.
void EditText::stopTyping()
{
    m_typing = false;
    txtCopia->setEnabled(false);
    cmdIniciar->setText(captionIniciar());
    Finestra_Resultats->setActivar(false);
    Finestra_Resultats->setPresentar_Resultats(true);
    setOutputEnabled(true);
    cmdPulsaciones->setEnabled(false);
}

// Loading is switched together with the output buttons because it would replace the text being
// typed.
void EditText::setOutputEnabled(bool enabled)
{
    for (QPushButton* b : {cmdImprimir, cmdSalvar, cmdCargar, cmdWord})
        b->setEnabled(enabled);
    Buttons[QStringLiteral("Imprimir")]->setEnabled(enabled);
}

void EditText::cmdPulsaciones_Click()
{
    // Off and on again restarts the results window while the text stays; the focus then returns to
    // the area so that typing can go on.
    Finestra_Resultats->setActivar(false);
    Finestra_Resultats->setActivar(true);
    txtCopia->setFocus();
}

// Typing -----------------------------------------------------------------------------------

void EditText::txtCopia_KeyPress(int& KeyAscii)
{
    // A key that Tecla_Error reports counts both as a keystroke and as an error: ten keys with two
    // errors add 10 and 2. The 0 goes back to the text box through the reference.
    Finestra_Resultats->setPulsacions(Finestra_Resultats->Pulsacions() + 1);
    if (Tecla_Error(KeyAscii)) {
        Finestra_Resultats->setFallos(Finestra_Resultats->Fallos() + 1);
        KeyAscii = 0;
    }
}

bool EditText::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtCopia) {
        if (event->type() == QEvent::FocusIn)
            switchOffTabStops();
        else if (event->type() == QEvent::FocusOut) {
            // Choosing from the font or size list can take the focus from the area;
            // restoreSelection puts this selection back before the change is applied.
            m_selStart = txtCopia->SelStart();
            m_selLength = txtCopia->SelLength();
        }
    } else if (watched == txtTitulo && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter) {
            ReturnKeyButton::showFocus(cmdIniciar);
            // Returning true ends the event here, so the field and the dialog do not act on the
            // key as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Once the typing area has had the focus, Tab belongs to it: no control takes the focus by Tab.
void EditText::switchOffTabStops()
{
    if (m_tabStopsOff)
        return;
    // Stopping the run does not undo this, and the flag spares later focus changes the search.
    m_tabStopsOff = true;
    // The search goes through the whole tree below the dialog. Only the Tab bit is cleared, so a
    // control that also took the focus by click still does.
    for (QWidget* control : findChildren<QWidget*>())
        if (control->focusPolicy() & Qt::TabFocus)
            control->setFocusPolicy(Qt::FocusPolicy(control->focusPolicy() & ~Qt::TabFocus));
}

// Formatting -------------------------------------------------------------------------------

void EditText::Reset_txtCopia()
{
    // Only these four properties are set and merged, so font family and size remain. With a
    // selection the merge changes the selected text, not just the format at the caret.
    QTextCharFormat plain;
    plain.setFontWeight(QFont::Normal);
    plain.setFontItalic(false);
    plain.setFontUnderline(false);
    plain.setFontStrikeOut(false);
    txtCopia->mergeCurrentCharFormat(plain);
    txtCopia->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
}

// The letter buttons toggle the whole selection: if all of it has the trait it is removed,
// otherwise all of it gets it. With one letter of "ab" bold, the first click makes both bold and
// the second makes both normal.
void EditText::Toolbar1_ButtonClick(const QString& key)
{
    const QTextCursor cursor = txtCopia->textCursor();
    QTextCharFormat change;
    if (key == QLatin1String("Negrita"))
        change.setFontWeight(wholeSelection(cursor, [](const QTextCharFormat& f) { return f.fontWeight() >= QFont::Bold; })
                                 ? QFont::Normal
                                 : QFont::Bold);
    else if (key == QLatin1String("Italica"))
        change.setFontItalic(!wholeSelection(cursor, [](const QTextCharFormat& f) { return f.fontItalic(); }));
    else if (key == QLatin1String("Subrayada"))
        change.setFontUnderline(!wholeSelection(cursor, [](const QTextCharFormat& f) { return f.fontUnderline(); }));
    else if (key == QLatin1String("Tachada"))
        change.setFontStrikeOut(!wholeSelection(cursor, [](const QTextCharFormat& f) { return f.fontStrikeOut(); }));
    else if (key == QLatin1String("Izquierda"))
        txtCopia->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    else if (key == QLatin1String("Centro"))
        txtCopia->setAlignment(Qt::AlignHCenter);
    else if (key == QLatin1String("Derecha"))
        txtCopia->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    else if (key == QLatin1String("Imprimir"))
        cmdImprimir_Click();
    // Alignment and printing leave the format empty, so there is nothing to merge.
    if (change.propertyCount() > 0)
        txtCopia->mergeCurrentCharFormat(change);
}

// The positions date from the last time the area lost the focus, or from Preparar, which sets both
// to 0.
void EditText::restoreSelection()
{
    txtCopia->setSelection(m_selStart, m_selLength);
}

void EditText::cmbFuentes_Click()
{
    if (cmbFuentes->currentIndex() < 0)
        return;
    restoreSelection();
    QTextCharFormat change;
    change.setFontFamilies({cmbFuentes->currentText()});
    txtCopia->mergeCurrentCharFormat(change);
}

void EditText::cmbTamany_Click()
{
    restoreSelection();
    QTextCharFormat change;
    change.setFontPointSize(cmbTamany->currentText().toInt());
    txtCopia->mergeCurrentCharFormat(change);
}

// Output -----------------------------------------------------------------------------------

void EditText::cmdImprimir_Click()
{
    const QTextCursor cursor = txtCopia->textCursor();
    const bool selection = cursor.hasSelection();
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("oCfgPrinter"));
    dialog.setWindowTitle(QStringLiteral("Imprimir texto escrito"));
    dialog.setOption(QAbstractPrintDialog::PrintSelection, selection);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setPrintRange(selection ? QAbstractPrintDialog::Selection : QAbstractPrintDialog::AllPages);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Both must hold: the user's choice in the dialog and a selection that really exists.
    Imprimir_Texto(*txtCopia, printer, printer.printRange() == QPrinter::Selection && selection);
}

void EditText::cmdWord_Click()
{
    // Declared outside the inner block so that it outlives the temporary file.
    clsWord oWord;
    {
        // A private file of our own, never a fixed name in a shared folder; removed as soon as
        // the writer has copied it, before the document is opened.
        QTemporaryFile file(QDir::tempPath() + QStringLiteral("/pulsoria-editor-XXXXXX.html"));
        if (!file.open())
            return;
        file.write(txtCopia->toHtml().toUtf8());
        // Closing flushes the text to disk before the path is handed on; the file itself is
        // removed only when the object goes.
        file.close();
        Traspasar_Word(oWord, nAlumnoActual, QFileInfo(file).absoluteFilePath());
    }
    // Released unsaved and visible: the writer opens the document in the word processor.
}

void EditText::cmdSalvar_Click()
{
    // The test uses the plain text because toHtml() returns a document frame even for an empty
    // area.
    const QString plain = txtCopia->toPlainText();
    if (plain.isEmpty()) {
        oIdioma->MessageBox(QStringLiteral("No se ha entrado texto para guardar\rNo se puede guardar"), vbCritical,
                            windowTitle(), 45);
        return;
    }
    SalvarTexto dialog(this);
    dialog.Tipus_Pantalla = 1;
    // With a blank title the whole plain text goes along as the comment.
    dialog.Comentari = txtTitulo->text().trimmed().isEmpty() ? plain : txtTitulo->text();
    dialog.Texte = txtCopia->toHtml();
    dialog.Activar();
}

void EditText::cmdCargar_Click()
{
    // The first argument is the load target and the second the parent; this screen is both. When
    // Activar returns, a chosen text has already come in through LoadTitle and LoadText.
    CargarTexto dialog(this, this);
    dialog.Tipus_Pantalla = 1;
    dialog.Activar();
    // Judged by what the area now holds, not by whether a load took place: after a cancel an
    // earlier text keeps the buttons on. Blanks alone count as no text.
    const bool hasText = !txtCopia->toPlainText().trimmed().isEmpty();
    for (QPushButton* b : {cmdImprimir, cmdWord, cmdSalvar})
        b->setEnabled(hasText);
    Buttons[QStringLiteral("Imprimir")]->setEnabled(hasText);
    txtCopia->setEnabled(hasText);
}

void EditText::LoadTitle(const QString& cTitulo)
{
    txtTitulo->setText(cTitulo);
}

// RTF is tested first, then HTML, and the rest is taken as plain text. The leading "<" is required
// as well as mightBeRichText, so a line such as "a <b> c" is shown with its tag rather than
// formatted.
void EditText::LoadText(const QString& cTexte)
{
    // Reset only once a text is really loaded: a cancelled load leaves the selected part of
    // the current text as it was.
    Reset_txtCopia();
    // Our texts are HTML documents; an RTF row of the previous version ("{\rtf1 …") shows its
    // words, whatever tags they may hold. The stored row stays as it is.
    if (isRtf(cTexte))
        txtCopia->setPlainText(rtfPlainText(cTexte));
    else if (cTexte.trimmed().startsWith(QLatin1Char('<')) && Qt::mightBeRichText(cTexte))
        txtCopia->setHtml(cTexte);
    else
        txtCopia->setPlainText(cTexte);
}
