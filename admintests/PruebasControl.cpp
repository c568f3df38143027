/*
 * Runs a typing test in three states: Idle, Running and Correcting. During a run one entry box
 * moves down the first grid column; each committed line is stored in the grid, then in m_run
 * together with the panel's figures. Stopping leads straight into the correction, where a second
 * box walks down the errors column and each confirmed row updates m_run and the panel. The
 * summary, on screen or printed, is filled from m_run and the panel. The current grid cell is
 * shared state: the methods that place a box or work out a line act on the current row, so it must
 * be set before they are called.
 */
#include "admintests/PruebasControl.h"

#include "admintests/CellOverlay.h"
#include "admintests/ControlSummary.h"
#include "admintests/OptionBoxes.h"
#include "admintests/ResumenControl.h"
#include "analysis/ModalPresenter.h"
#include "core/KeyHandling.h"
#include "core/Lookups.h"
#include "core/ProgramState.h"
#include "core/TimeHelpers.h"
#include "db/Cliente.h"
#include "db/Recordset.h"
#include "exercise/CapsLockText.h"
#include "exercise/CargarTexto.h"
#include "exercise/FigureFormats.h"
#include "exercise/Finestra_Resultats.h"
#include "exercise/Formulas.h"
#include "exercise/KeyEventCodes.h"
#include "exercise/SalvarTexto.h"
#include "exercise/TypingBox.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"
#include "widgets/GridFit.h"
#include "widgets/GridHelpers.h"
#include "widgets/NamedControls.h"
#include "widgets/ScreenRows.h"
#include "widgets/ScreenHelpers.h"
#include "widgets/ReturnKeyButton.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextOption>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Row 0 holds the headings, so grid row n is also line n of m_run, which counts from 1.
constexpr int gridRows = 50;             // heading row and lines 1 to 49; grows past them
constexpr int lineBreakLength = 90;      // trimmed length at which a space ends the line
constexpr int maxErrorDigits = 5;
const QColor overThreshold(255, 200, 200);

// The Spanish text is returned as it stands while there is no language object or it has no texts
// for this screen, so callers need no null checks of their own. `property` is the CPruebas getter
// to read in the other case.
QString translated(const QString& spanish, QString (CPruebas::*property)() const)
{
    if (!oIdioma || !oIdioma->frmPruebas())
        return spanish;
    return oIdioma->Traduccio(spanish, (oIdioma->frmPruebas()->*property)());
}

QLineEdit* makeBox(const QString& name, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    return box;
}

// A typing box one line high: no wrap, no scroll bars.
TypingBox* makeCellBox(const QString& name, QWidget* parent)
{
    auto* box = new TypingBox(parent);
    box->setObjectName(name);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setFrameShape(QFrame::NoFrame);
    // QTextDocument's own margin is 4 pixels; 1 leaves more of the low grid row for the letters.
    box->document()->setDocumentMargin(1);
    return box;
}

} // namespace

PruebasControl::PruebasControl(QWidget* parent, MonotonicClock* clock) : QDialog(parent)
{
    setObjectName(QStringLiteral("PruebasControl"));
    buildControls(clock);
}

PruebasControl::~PruebasControl() = default;

// Builds the whole screen with Spanish captions. Traduccio later replaces them only when another
// language is current, so a control added here needs a caption of its own and, if it is to be
// translated, a line there too.
void PruebasControl::buildControls(MonotonicClock* clock)
{
    QHBoxLayout* top = buildScreenHeading(this, QStringLiteral("lbCurso"), QStringLiteral("PRUEBAS DE CONTROL"),
                                          lbCurso, Label1, lbAlumno);
    QHBoxLayout* title = buildTextTitleRow(this, Label9, txtTitulo);

    grTexto = newGrid(QStringLiteral("grTexto"), this);
    grTexto->setRowCount(gridRows);
    grTexto->setColumnCount(3);
    grTexto->horizontalHeader()->hide();
    grTexto->verticalHeader()->hide();
    // The text column takes the width the other two leave: the designed widths and the headings'
    // own are a little wider than the grid at 1024x768, so each line's first letters scrolled
    // out of sight whenever the errors column was current, as it is all through the correction.
    grTexto->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grTexto->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grTexto->setSelectionMode(QAbstractItemView::NoSelection);
    grTexto->installEventFilter(this);

    txtInput = makeCellBox(QStringLiteral("txtInput"), this);
    txtErrores = makeCellBox(QStringLiteral("txtErrores"), this);
    // A plain-text box has no alignment setting of its own, so it is set through the default
    // option of its document. The option is copied and changed, which keeps its other settings,
    // the no-wrap mode among them.
    QTextOption right = txtErrores->document()->defaultTextOption();
    right.setAlignment(Qt::AlignRight);
    txtErrores->document()->setDefaultTextOption(right);
    m_inputOverlay = new CellOverlay(grTexto, txtInput);
    m_errorsOverlay = new CellOverlay(grTexto, txtErrores);
    // The handlers take the key by reference and set it to 0 to swallow it. That works only when
    // they run inside the emit, before the box goes on with the key, hence the direct connections.
    connect(txtInput, &TypingBox::KeyDown, this, &PruebasControl::txtInput_KeyDown, Qt::DirectConnection);
    connect(txtInput, &TypingBox::KeyPress, this, &PruebasControl::txtInput_KeyPress, Qt::DirectConnection);
    connect(txtErrores, &TypingBox::KeyPress, this, &PruebasControl::txtErrores_KeyPress,
            Qt::DirectConnection);

    // The member has the same name as its class and hides it in here, so the class needs the
    // leading `::`.
    Finestra_Resultats = new ::Finestra_Resultats(this, clock);
    Finestra_Resultats->setObjectName(QStringLiteral("Finestra_Resultats"));

    Label2 = namedLabel(QStringLiteral("Label2"), QStringLiteral("Penali&zación"), this);
    txtPenaliza = makeBox(QStringLiteral("txtPenaliza"), this);
    Label2->setBuddy(txtPenaliza);
    Label3 = namedLabel(QStringLiteral("Label3"), QStringLiteral("&Tiempo"), this);
    txtTiempo = makeBox(QStringLiteral("txtTiempo"), this);
    Label3->setBuddy(txtTiempo);
    chResultados = new QCheckBox(QStringLiteral("Presentar resulta&dos"), this);
    chResultados->setObjectName(QStringLiteral("chResultados"));

    cmdIniciar = namedButton(QStringLiteral("cmdIniciar"), QStringLiteral("I&niciar"),
                            QStringLiteral("Empezar nuevo texto"), this);
    cmdCorregir = namedButton(QStringLiteral("cmdCorregir"), QStringLiteral("C&orregir errores"),
                             QStringLiteral("Corregir errores"), this);
    cmdResumen = namedButton(QStringLiteral("cmdResumen"), QStringLiteral("R&esumen ..."),
                            QStringLiteral("Presentar resumen"), this);
    cmdImprimir = namedButton(QStringLiteral("cmdImprimir"), QStringLiteral("Im&primir ..."),
                             QStringLiteral("Imprimir texto"), this);
    cmdSalvar = namedButton(QStringLiteral("cmdSalvar"), QStringLiteral("Salva&r ..."),
                           QStringLiteral("Salvar texto"), this);
    cmdCargar = namedButton(QStringLiteral("cmdCargar"), QStringLiteral("&Cargar ..."),
                           QStringLiteral("Cargar texto guardado"), this);
    cmdSalir = namedButton(QStringLiteral("cmdSalir"), QStringLiteral("&Salir"),
                          QStringLiteral("Salir del formulario"), this);
    connect(cmdIniciar, &QPushButton::clicked, this, &PruebasControl::cmdIniciar_Click);
    connect(cmdCorregir, &QPushButton::clicked, this, &PruebasControl::cmdCorregir_Click);
    connect(cmdResumen, &QPushButton::clicked, this, &PruebasControl::cmdResumen_Click);
    connect(cmdImprimir, &QPushButton::clicked, this, &PruebasControl::cmdImprimir_Click);
    connect(cmdSalvar, &QPushButton::clicked, this, &PruebasControl::cmdSalvar_Click);
    connect(cmdCargar, &QPushButton::clicked, this, &PruebasControl::cmdCargar_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &PruebasControl::cmdSalir_Click);
    // There is no text to correct, sum up, print or save yet. stopTest turns on the first two, and
    // cmdResumen_Click the other two.
    for (QPushButton* b : {cmdCorregir, cmdResumen, cmdImprimir, cmdSalvar})
        b->setEnabled(false);

    Aviso = new QFrame(this);
    Aviso->setObjectName(QStringLiteral("Aviso"));
    Aviso->setFrameShape(QFrame::Box);
    // Without this a child frame doesn't paint its Window colour, and the pale yellow set below
    // would not show.
    Aviso->setAutoFillBackground(true);
    QPalette notice = Aviso->palette();
    notice.setColor(QPalette::Window, QColor(255, 255, 225));
    Aviso->setPalette(notice);
    lbAviso = namedLabel(QStringLiteral("lbAviso"), QStringLiteral("Aviso"), Aviso);
    QFont bold = lbAviso->font();
    bold.setBold(true);
    lbAviso->setFont(bold);
    Label4[0] = namedLabel(QStringLiteral("Label4_0"),
                          QStringLiteral("Por favor compruebe los errores de cada línea. Pulse INTRO "
                                         "para confirmar los errores de una línea."),
                          Aviso);
    Label4[1] = namedLabel(QStringLiteral("Label4_1"),
                          QStringLiteral("Cuando termine la última línea el programa presentará "
                                         "automáticamente el resumen de PPM brutas, PPM netas y "
                                         "errores por línea."),
                          Aviso);
    for (auto& [index, label] : Label4)
        label->setWordWrap(true);
    Picture1 = new QToolButton(Aviso);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setText(QStringLiteral("×"));
    Picture1->setAutoRaise(true);
    // Closing the notice by mouse then leaves the focus where it was, in the error box during a
    // correction.
    Picture1->setFocusPolicy(Qt::NoFocus);
    connect(Picture1, &QToolButton::clicked, Aviso, &QWidget::hide);
    auto* noticeLayout = new QGridLayout(Aviso);
    noticeLayout->addWidget(lbAviso, 0, 0);
    noticeLayout->addWidget(Picture1, 0, 1, Qt::AlignRight);
    noticeLayout->addWidget(Label4[0], 1, 0, 1, 2);
    noticeLayout->addWidget(Label4[1], 2, 0, 1, 2);
    Aviso->hide();

    // The grid takes the whole width (its columns are as wide as the screen); options and
    // buttons go below it.
    auto* options = new QHBoxLayout;
    options->addWidget(Label2);
    options->addWidget(txtPenaliza);
    options->addSpacing(12);
    options->addWidget(Label3);
    options->addWidget(txtTiempo);
    options->addSpacing(12);
    options->addWidget(chResultados);
    options->addStretch();
    txtPenaliza->setFixedWidth(50);
    txtTiempo->setFixedWidth(80);
    QHBoxLayout* buttons =
        buttonRow({cmdIniciar, cmdCorregir, cmdResumen, cmdImprimir, cmdSalvar, cmdCargar}, cmdSalir);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Finestra_Resultats);
    layout->addLayout(title);
    layout->addWidget(grTexto, 1);
    layout->addWidget(Aviso);
    layout->addLayout(options);
    layout->addLayout(buttons);

    writeHeadings();
}

// Opening --------------------------------------------------------------------------------

void PruebasControl::Activar()
{
    Preparar();
    exec();
}

// Brings the screen up to date before it is shown: captions, student, column widths and options.
// Traduccio comes before the widths, so that the grid is fitted with the headings it will show.
void PruebasControl::Preparar()
{
    Centrar_Formulari(this);
    setWindowTitle(translated(QStringLiteral(" Pruebas de Control"), &CPruebas::Caption));
    Traduccio();
    lbAlumno->setText(Nom_Alumno(nAlumnoActual).toUpper());
    const double dpi = logicalDpiX();
    // Twips are 1/1440 inch: at 96 dpi, 9350 become about 623 pixels and 1000 about 67. These are
    // least widths; the text column still stretches over what is left.
    setLeastColumnWidths(grTexto, {twipsToPixels(9350, dpi), twipsToPixels(1000, dpi), twipsToPixels(1000, dpi)});
    fitGridColumns(grTexto);
    readOptions();
}

// Reads the CONFIG row into the option boxes and the test's settings. With no row each field reads
// as a null value, which gives penalty "000", time "00:00:00", no error threshold and all the
// switches off.
void PruebasControl::readOptions()
{
    Recordset config = oCliente->ObrirRecordset(QStringLiteral(
        "SELECT DISKET,PENALIZA,TIE_PC,COEFERROR,PC_RET,RESULTADOS,PC_BORRAR FROM CONFIG"));
    const bool hasRow = config.RecordCount() > 0;
    auto field = [&](const char* name) {
        return hasRow ? config.Fields(QString::fromLatin1(name)).Value() : QVariant();
    };
    // In key-diskette mode texts are neither saved nor loaded.
    const bool disket = field("DISKET").toBool();
    cmdSalvar->setVisible(!disket);
    cmdCargar->setVisible(!disket);
    nCoefError = field("COEFERROR").toDouble();
    // The screen can be prepared more than once, and the boxes then still have the masks of the
    // time before. They are taken off so that the new texts go in unfiltered, and install sets
    // them again below.
    txtPenaliza->setInputMask(QString());
    txtTiempo->setInputMask(QString());
    // Padded to the three places of the mask: 5 is shown as "005".
    txtPenaliza->setText(QStringLiteral("%1").arg(field("PENALIZA").toInt(), 3, 10, QLatin1Char('0')));
    txtTiempo->setText(
        Segons_Hora(Hora_Segons(Valor_Defecte(field("TIE_PC"), QStringLiteral("00:00:00")).toString())));
    OptionBoxBehaviour::install(txtTiempo, QStringLiteral("99:99:99"));
    OptionBoxBehaviour::install(txtPenaliza, QStringLiteral("999"));
    chResultados->setChecked(field("RESULTADOS").toBool());
    // lSaltLinia lets a space end a long line, and lEsborrar keeps Backspace out of the counts;
    // txtInput_KeyPress uses both. A null column counts as off.
    lSaltLinia = Valor_Defecte(field("PC_RET"), false).toBool();
    lEsborrar = Valor_Defecte(field("PC_BORRAR"), false).toBool();
    config.Close();
}

void PruebasControl::Traduccio()
{
    // Before the early return, so the panel is told the language even when this screen keeps its
    // Spanish captions.
    Finestra_Resultats->setTraduccio(oIdioma);
    if (!oIdioma || oIdioma->Idioma() == 0 || !oIdioma->frmPruebas())
        return;
    const CPruebas* t = oIdioma->frmPruebas();
    lbCurso->setText(t->Pruebas());
    Label9->setText(t->Comentario());
    Label1->setText(t->Alumno());
    chResultados->setText(t->Resultados());
    Label2->setText(t->Penalizacion());
    Label3->setText(t->Tiempo());
    lbAviso->setText(t->Aviso());
    cmdSalir->setText(oIdioma->Salir());
    cmdSalir->setToolTip(oIdioma->SalirToolTipText());
    cmdIniciar->setText(t->BotonIniciar());
    cmdIniciar->setToolTip(t->BotonInicialTooltipTex());
    cmdCargar->setText(t->Cargar());
    cmdCargar->setToolTip(t->CargarTooltipText());
    cmdSalvar->setText(t->Salvar());
    cmdSalvar->setToolTip(t->SalvarTooltipText());
    cmdImprimir->setText(t->ImprimirTexto());
    cmdImprimir->setToolTip(t->ImprimirTooltipText());
    cmdResumen->setText(t->Resumen());
    cmdResumen->setToolTip(t->ResumenTooltipText());
    cmdCorregir->setText(t->Corregir());
    cmdCorregir->setToolTip(t->CorregirTooltipText());
    Label4[0]->setText(t->Texte_1());
    Label4[1]->setText(t->Texte_2());
    writeHeadings();
}

void PruebasControl::writeHeadings()
{
    writeHeadings({translated(QStringLiteral("Texto"), &CPruebas::Text),
                   translated(QStringLiteral("Pulsaciones"), &CPruebas::Pulsacions),
                   translated(QStringLiteral("Errores"), &CPruebas::Errors)});
}

// Writes row 0 again and gives its cells their look. The current cell is noted first and put back
// when it lies below the headings, so a change of captions doesn't move the row being worked on. A
// list shorter than three leaves the remaining headings empty.
void PruebasControl::writeHeadings(const QStringList& texts)
{
    const int row = grTexto->currentRow();
    const int column = grTexto->currentColumn();
    for (int c = 0; c < 3; ++c)
        Escriure_Cela(grTexto, texts.value(c), c, 0);
    // A second pass, because after clearContents the items exist only once the first loop has
    // written the cells.
    for (int c = 0; c < 3; ++c) {
        QTableWidgetItem* item = grTexto->item(0, c);
        QFont font = item->font();
        font.setBold(true);
        item->setFont(font);
        item->setBackground(palette().button());
        item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    }
    if (row > 0)
        grTexto->setCurrentCell(row, column);
}

QString PruebasControl::captionIniciar() const
{
    return translated(QStringLiteral("I&niciar"), &CPruebas::BotonIniciar);
}

QString PruebasControl::captionParar() const
{
    return translated(QStringLiteral("&Parar"), &CPruebas::BotonParar);
}

// Start and stop -------------------------------------------------------------------------

void PruebasControl::cmdIniciar_Click()
{
    // Tested before Caps Lock, so that a running test can be stopped while Caps Lock is on; only a
    // start is refused.
    if (m_state == State::Running) {
        stopTest();
        return;
    }
    if (Majuscules_Activades()) {
        MsgBox(capsLockText, vbCritical, windowTitle());
        return;
    }
    startTest();
}

// Starts a run on an emptied grid. The Running state and the current cell are set before the entry
// box is placed, and the panel is switched on only after its settings have been passed.
void PruebasControl::startTest()
{
    Aviso->hide();
    // Opening the summary in the middle of a correction enables cmdIniciar while the error box is
    // still over its row, so a new run has to remove that box itself.
    m_errorsOverlay->hide();
    m_run.start();
    clearGrid();
    cmdIniciar->setText(captionParar());
    m_state = State::Running;
    grTexto->setCurrentCell(1, 0);
    Situar_Texte();

    // Owner, limit and penalty first: the activation zeroes the panel and turns a penalty of 0
    // into 1.
    Finestra_Resultats->setObjecte_SuperarTemps(this);
    // displayText keeps the blanks of the mask as spaces, where text() would leave them out, so
    // digits typed after a blank keep their position.
    Finestra_Resultats->setTiempo_Final(timeLimitOfBox(txtTiempo->displayText()));
    Finestra_Resultats->setPenalizacion(penaltyOfBox(txtPenaliza->displayText()));
    Finestra_Resultats->setPresentar_Resultats(chResultados->isChecked());
    Finestra_Resultats->setActivar(true);

    for (QPushButton* b : {cmdResumen, cmdCorregir, cmdSalvar, cmdImprimir})
        b->setEnabled(false);
}

// Ends a run, by button or by time limit: switches the panel off, commits the unfinished line as
// commitLine would, but without opening another row, and goes on to the correction.
void PruebasControl::stopTest()
{
    // Left first: the panel may call Final_Cronometro back while it is switched off.
    m_state = State::Idle;
    // startTest passes the state of chResultados here; at the stop the results are asked for
    // whatever the box says.
    Finestra_Resultats->setPresentar_Resultats(true);
    Finestra_Resultats->setActivar(false);
    cmdIniciar->setText(captionIniciar());
    cmdResumen->setEnabled(true);
    cmdCorregir->setEnabled(true);

    // The row of the entry box counts, since the student may have clicked another cell meanwhile.
    // The current row serves only when the box isn't placed.
    const int row = m_inputOverlay->isPlaced() ? m_inputOverlay->row() : grTexto->currentRow();
    grTexto->setCurrentCell(row, 0);
    Escriure_Cela(grTexto, txtInput->Text(), 0, row);
    m_inputOverlay->hide();
    Calcular_Linia();
    // dropTrailingLine is called on every stop, being first in the condition. The figures
    // Calcular_Linia has just written are wiped only if a line was dropped and its text cell is
    // blank, as when the test is stopped right after Enter.
    if (m_run.dropTrailingLine() && Llegir_Cela(grTexto, 0, row).trimmed().isEmpty()) {
        Escriure_Cela(grTexto, QString(), 1, row);
        Escriure_Cela(grTexto, QString(), 2, row);
    }
    cmdCorregir_Click();
}

void PruebasControl::Final_Cronometro()
{
    // Makes a late or repeated call harmless: once stopTest has left Running, nothing is stopped
    // twice. It also matters below, where cmdIniciar_Click would start a test if none were
    // running.
    if (m_state != State::Running)
        return;
    Finestra_Resultats->setActivar(false);
    cmdIniciar_Click();
}

void PruebasControl::clearGrid()
{
    // This deletes the items, so the colour of painted rows goes along with the texts. The
    // headings go too and are written again below.
    grTexto->clearContents();
    grTexto->setRowCount(gridRows);
    writeHeadings();
}

void PruebasControl::ensureRow(int row)
{
    if (row >= grTexto->rowCount())
        grTexto->setRowCount(row + 1);
}

// Typing -----------------------------------------------------------------------------------

void PruebasControl::Situar_Texte()
{
    const int row = grTexto->currentRow();
    txtInput->clear();
    txtInput->setSelColor(Qt::black);
    m_inputOverlay->place(row, 0);
}

void PruebasControl::txtInput_KeyDown(int& KeyCode, int)
{
    if (Tecla_Moviment(KeyCode))
        KeyCode = 0;
}

// Counts each key of a run and decides whether the box gets it; a KeyAscii left unchanged goes on
// to the box. Counting comes before the line-end tests, so Enter, or the space that ends a line,
// is a keystroke as well.
void PruebasControl::txtInput_KeyPress(int& KeyAscii)
{
    const int k = KeyAscii;
    if (m_state != State::Running) {
        KeyAscii = 0;
        return;
    }
    // The key that comes after the time is up is dropped uncounted. The stop opens the correction
    // and the summary is shown over it; when the summary closes, the focus goes back to the error
    // box.
    if (Finestra_Resultats->TiempoSuperado) {
        KeyAscii = 0;
        cmdIniciar_Click();
        cmdResumen_Click();
        return;
    }
    // Leaves before the counters: with lEsborrar on, Backspace is neither a keystroke nor an
    // error. With it off, it is counted and tested like other keys.
    if (k == 8 && lEsborrar)
        return;

    Finestra_Resultats->setPulsacions(Finestra_Resultats->Pulsacions() + 1);
    if (Tecla_Error(k))
        Finestra_Resultats->setFallos(Finestra_Resultats->Fallos() + 1);

    // The space stands in for Enter and isn't inserted. With 90 characters in the box, blanks at
    // both ends not counted, it commits the line; with 89 it is typed as usual.
    if (lSaltLinia && k == 32 && txtInput->Text().trimmed().size() >= lineBreakLength) {
        KeyAscii = 0;
        commitLine();
    } else if (k == 13) {
        KeyAscii = 0;
        commitLine();
    } else if (k == 9 || k == 10 || k == 27) {
        // Counted above; they never insert, move the focus or close the screen.
        KeyAscii = 0;
    }
}

// Stores the line, works out its figures and opens the next row. The text must be in the grid
// before Calcular_Linia, which reads it from there, and before Situar_Texte, which empties the
// box.
void PruebasControl::commitLine()
{
    const int row = m_inputOverlay->row();
    grTexto->setCurrentCell(row, 0);
    Escriure_Cela(grTexto, txtInput->Text(), 0, row);
    Calcular_Linia();
    ensureRow(row + 1);
    grTexto->setCurrentCell(row + 1, 0);
    m_inputOverlay->hide();
    Situar_Texte();
}

ControlPanelFigures PruebasControl::panelFigures() const
{
    ControlPanelFigures panel;
    panel.pulsacions = Finestra_Resultats->Pulsacions();
    panel.fallos = Finestra_Resultats->Fallos();
    panel.ppmBrutas = Finestra_Resultats->PPM_BRUTAS();
    panel.ppmNetas = Finestra_Resultats->PPM_NETAS();
    panel.coeficient = Finestra_Resultats->Coeficient();
    panel.temps = Finestra_Resultats->Temps();
    return panel;
}

void PruebasControl::Calcular_Linia()
{
    const int r = grTexto->currentRow();
    const ControlPanelFigures panel = panelFigures();

    m_run.Calcular_Linia(r, Llegir_Cela(grTexto, 0, r), panel);
    Escriure_Cela(grTexto, formatCount(static_cast<double>(panel.pulsacions)), 1, r);
    // Before the first keystroke of a test 0 is shown and m_run isn't asked for a line.
    const qint64 errors = panel.pulsacions > 0 ? m_run.linia(m_run.nTotalLinies()).Errors : 0;
    Escriure_Cela(grTexto, formatCount(static_cast<double>(errors)), 2, r);
    for (int c = 1; c < 3; ++c)
        grTexto->item(r, c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The test's running coefficient at this commit, not the line's own.
    if (nCoefError != 0.0 && panel.coeficient > nCoefError)
        paintRow(r);
    grTexto->setCurrentCell(r, 0);
}

void PruebasControl::paintRow(int row)
{
    for (int c = 0; c < 3; ++c) {
        // A cell never written has no item, and a background can only be set on an item.
        if (!grTexto->item(row, c))
            Escriure_Cela(grTexto, QString(), c, row);
        grTexto->item(row, c)->setBackground(overThreshold);
    }
}

// Brings the entry box back when a key is typed with the focus on the grid, over the current row.
// Row 0 and the two figure columns can't be edited.
void PruebasControl::Editar_Cela(int code, const QString& typed)
{
    const int row = grTexto->currentRow();
    if (row < 1 || grTexto->currentColumn() != 0)
        return;
    m_inputOverlay->hide();
    Situar_Texte();
    // The key itself is not counted.
    if (code > 32 || code < 0) {
        txtInput->setPlainText(typed.left(1));
        txtInput->setSelStart(1);
    } else {
        txtInput->setPlainText(Llegir_Cela(grTexto, 0, row));
        txtInput->setSelStart(100);
    }
}

// Correction -------------------------------------------------------------------------------

void PruebasControl::cmdCorregir_Click()
{
    for (QPushButton* b : {cmdCargar, cmdSalvar, cmdImprimir, cmdIniciar})
        b->setEnabled(false);
    Aviso->show();
    m_state = State::Correcting;
    grTexto->setCurrentCell(1, 2);
    Situar_Errors();
}

void PruebasControl::Situar_Errors()
{
    const int row = grTexto->currentRow();
    txtErrores->setPlainText(Llegir_Cela(grTexto, 2, row));
    m_errorsOverlay->place(row, 2);
    // Selected, so the first digit typed replaces the count shown, while Enter alone confirms it.
    txtErrores->selectAll();
}

void PruebasControl::txtErrores_KeyPress(int& KeyAscii)
{
    const int k = KeyAscii;
    if (k == 13) {
        KeyAscii = 0;
        confirmErrors();
        return;
    }
    if (k == 8)
        return;
    const bool digit = k >= '0' && k <= '9';
    // The length limit holds only without a selection, as a digit typed over selected text
    // replaces it. With "12345" selected, 7 gives "7"; with nothing selected it is refused.
    if (!digit || (txtErrores->SelLength() == 0 && txtErrores->Text().size() >= maxErrorDigits))
        KeyAscii = 0;
}

// Takes the count in the box as the errors of its row, works out the panel's figures again and
// moves to the next line, or to the summary after the last one.
void PruebasControl::confirmErrors()
{
    const int r = m_errorsOverlay->row();
    const QString typed = txtErrores->Text();
    Escriure_Cela(grTexto, typed, 2, r);
    grTexto->item(r, 2)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // An empty box counts 0; at most five digits reach it.
    m_run.corregir(r, typed.toLongLong());

    // The figures are for the whole test, so they use the errors of all lines, this correction
    // included; corregir must therefore come first. Time and keystrokes stay as the run left them.
    const qint64 e = m_run.sumErrors();
    const QString time = Finestra_Resultats->Temps();
    const qint64 keys = Finestra_Resultats->Pulsacions();
    Finestra_Resultats->setPPM_NETAS(Recalcular_PPM_Netas(time, keys, e));
    Finestra_Resultats->setCoeficient(Recalcular_COEF(keys, e));
    Finestra_Resultats->setErrors(static_cast<double>(e));

    // Hidden before the summary opens: cmdResumen_Click takes a placed error box to mean that the
    // correction isn't finished, and would keep cmdCargar off.
    m_errorsOverlay->hide();
    // With four lines, confirming row 3 goes on to row 4, and confirming row 4 ends the
    // correction.
    if (r + 1 > m_run.nTotalLinies()) {
        cmdResumen_Click();
        return;
    }
    grTexto->setCurrentCell(r + 1, 2);
    Situar_Errors();
}

void PruebasControl::cmdResumen_Click()
{
    // A correction still going on keeps the load back: a loaded text would replace the grid
    // under the error box.
    const bool correcting = m_errorsOverlay->isPlaced();
    for (QPushButton* b : {cmdSalvar, cmdImprimir, cmdIniciar})
        b->setEnabled(true);
    cmdCargar->setEnabled(!correcting);
    Aviso->hide();
    // The state becomes Idle even if lines are left to confirm. The correction can still go on,
    // since the error box handlers don't look at the state.
    if (m_state == State::Correcting)
        m_state = State::Idle;

    ResumenControl summary(this);
    Omplir_Resum(summary);
    showModal(summary);

    // The error box stays over its row; Enter there goes on with the correction.
    if (correcting)
        txtErrores->setFocus();
    else
        backFromScreen();
}

// Prints through a summary that is filled but not shown here: its own print command does the work,
// and its exit command follows.
void PruebasControl::cmdImprimir_Click()
{
    ResumenControl summary(this);
    Omplir_Resum(summary);
    summary.cmdImprimir_Click();
    summary.cmdSalir_Click();
    backFromScreen();
}

void PruebasControl::backFromScreen()
{
    // Enter then starts a new test, not the screen just closed.
    if (m_state == State::Idle)
        ReturnKeyButton::showFocus(cmdIniciar);
}

// Fills the summary for both showing and printing, so the two agree. It reads m_run and the panel
// as they are now; opened during a correction, it has the confirmed lines corrected and the others
// as first counted.
void PruebasControl::Omplir_Resum(ResumenControl& summary) const
{
    summary.lbAlumno->setText(QLatin1Char(' ') + lbAlumno->text());
    summary.Comentario = txtTitulo->text().trimmed();
    summary.oResultats = Finestra_Resultats;
    const int lines = m_run.nTotalLinies();
    for (int i = 1; i <= lines; ++i)
        summary.writeLine(i, summaryRowTexts(i, m_run.linia(i)));
    summary.setLineCount(lines);
    summary.Texto = copiedText(m_run);
    summary.totals = summaryTotals(m_run, panelFigures());
}

// Saved texts -------------------------------------------------------------------------------

void PruebasControl::cmdSalvar_Click()
{
    QStringList cells;
    // Takes the text column of every row below the headings, the unused blank ones included;
    // linesToSave makes the list to be saved out of them.
    for (int r = 1; r < grTexto->rowCount(); ++r)
        cells.append(Llegir_Cela(grTexto, 0, r));
    SalvarTexto dialog(this);
    dialog.colLineas = linesToSave(cells);
    dialog.setWindowTitle(QStringLiteral("Salvar texto de las pruebas de control"));
    dialog.Tipus_Pantalla = 2;
    const QString title = txtTitulo->text();
    dialog.Comentari = title.trimmed().isEmpty() ? QString() : title;
    dialog.Activar();
    backFromScreen();
}

void PruebasControl::cmdCargar_Click()
{
    CargarTexto dialog(this, this);
    dialog.setWindowTitle(QStringLiteral("Cargar texto de las pruebas de control"));
    dialog.Tipus_Pantalla = 2;
    dialog.Activar();
    backFromScreen();
}

void PruebasControl::LoadTitle(const QString& cTitulo)
{
    txtTitulo->setText(cTitulo);
}

void PruebasControl::LoadLines(const QStringList& lines)
{
    grTexto->clearContents();
    // At least the usual 50 rows, and one more than the lines because of the headings: 10 lines
    // leave 50 rows, 60 lines make 61.
    grTexto->setRowCount(std::max(gridRows, static_cast<int>(lines.size()) + 1));
    writeHeadings(ControlTextHeadings());
    // Line i goes to row i + 1, below the headings. The figure columns stay empty, as
    // clearContents has removed what they held.
    for (int i = 0; i < lines.size(); ++i)
        Escriure_Cela(grTexto, lines.at(i), 0, i + 1);
    grTexto->setCurrentCell(1, 0);
}

// Closing and events -----------------------------------------------------------------------

void PruebasControl::cmdSalir_Click()
{
    close();
}

void PruebasControl::closeEvent(QCloseEvent* event)
{
    Finestra_Resultats->setActivar(false);
    m_state = State::Idle;
    QDialog::closeEvent(event);
}

void PruebasControl::keyPressEvent(QKeyEvent* event)
{
    // Only cmdSalir and the close box close the screen.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void PruebasControl::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ReturnKeyButton::showFocus(cmdIniciar);
}

// Tab or Enter in the title box moves on to cmdIniciar. Characters typed on the grid during a run
// go to Editar_Cela, so typing can go on after a click has taken the focus from the entry box.
// Other events are left to the base class.
bool PruebasControl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == txtTitulo) {
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ReturnKeyButton::showFocus(cmdIniciar);
            return true;
        }
    } else if (watched == grTexto && m_state == State::Running) {
        const QList<int> codes = characterCodes(key->key(), key->modifiers(), key->text());
        // Keys without a character code, for which the list is empty, stay with the grid.
        if (!codes.isEmpty()) {
            Editar_Cela(codes.first(), key->text());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
