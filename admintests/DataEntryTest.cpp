/*
 * Drives a test in which fields shown in a model grid are typed into an entry grid. startRun()
 * switches to Running and calls firstModel(); from then on txtInput_KeyPress() counts keys, and
 * Enter leads to commit(), which checks the field and either rejects it or calls advance() and
 * places the box again. Derived classes supply the model, the cells and the comparison through
 * virtual methods. m_state guards the handlers, since a run can end by button, time limit or lack
 * of records. Stopping stores a result row; closing the screen does not.
 */
#include "admintests/DataEntryTest.h"

#include "admintests/CellOverlay.h"
#include "admintests/DataEntryResult.h"
#include "admintests/OptionBoxes.h"
#include "admintests/TestResultOpener.h"
#include "core/KeyHandling.h"
#include "core/Lookups.h"
#include "core/ProgramState.h"
#include "core/TimeHelpers.h"
#include "db/Cliente.h"
#include "db/Recordset.h"
#include "exercise/Finestra_Resultats.h"
#include "exercise/ResultSaveRetry.h"
#include "exercise/TypingBox.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"
#include "localisation/MsgBoxCodes.h"
#include "localisation/TextObject.h"
#include "widgets/GridFit.h"
#include "widgets/GridHelpers.h"
#include "widgets/NamedControls.h"
#include "widgets/ScreenRows.h"
#include "widgets/ScreenHelpers.h"
#include "widgets/ReturnKeyButton.h"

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
#include <QVBoxLayout>

namespace {

const QColor modelHighlight(255, 255, 185);
const QColor white(255, 255, 255);

QTableWidget* makeGrid(const QString& name, QWidget* parent)
{
    auto* grid = newGrid(name, parent);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    return grid;
}

} // namespace

DataEntryTest::DataEntryTest(const DataEntryKind& kind, QWidget* parent, MonotonicClock* clock)
    : QDialog(parent), m_kind(kind), m_now([] { return QDateTime::currentDateTime(); })
{
    buildControls(clock);
}

DataEntryTest::~DataEntryTest() = default;

void DataEntryTest::buildControls(MonotonicClock* clock)
{
    QHBoxLayout* top = buildScreenHeading(this, QStringLiteral("lbCurso"), QString(), lbCurso, Label1, lbAlumno);

    grGrid1 = makeGrid(QStringLiteral("grGrid1"), this);
    grGrid2 = makeGrid(QStringLiteral("grGrid2"), this);
    txtInput = new TypingBox(this);
    txtInput->setObjectName(QStringLiteral("txtInput"));
    txtInput->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtInput->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtInput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtInput->setFrameShape(QFrame::NoFrame);
    txtInput->document()->setDocumentMargin(1);
    // A field is mended in place: the movement keys move the caret and Delete deletes, neither
    // counted; Backspace is a key like the others.
    txtInput->setDeleteKeyEnabled(true);
    m_overlay = new CellOverlay(grGrid2, txtInput);
    // Direct, because the handler receives KeyAscii by reference and must set it to 0 before the
    // signal returns for the key to be swallowed.
    connect(txtInput, &TypingBox::KeyPress, this, &DataEntryTest::txtInput_KeyPress, Qt::DirectConnection);
    connect(txtInput, &TypingBox::KeyDown, this, [this](int&, int) { clearRejected(); }, Qt::DirectConnection);

    Finestra_Resultats = new ::Finestra_Resultats(this, clock);
    Finestra_Resultats->setObjectName(QStringLiteral("Finestra_Resultats"));

    m_options = new QFrame(this);
    m_options->setObjectName(QStringLiteral("fraOpciones"));
    Label3 = namedLabel(QStringLiteral("Label3"), QStringLiteral("OPCIONES"), m_options);
    Label4[7] = namedLabel(QStringLiteral("Label4_7"), QStringLiteral("Penalización"), m_options);
    Label4[8] = namedLabel(QStringLiteral("Label4_8"), QStringLiteral("Tiempo"), m_options);
    txtPenaliza = new QLineEdit(m_options);
    txtPenaliza->setObjectName(QStringLiteral("txtPenaliza"));
    txtTiempo = new QLineEdit(m_options);
    txtTiempo->setObjectName(QStringLiteral("txtTiempo"));
    Label4[7]->setBuddy(txtPenaliza);
    Label4[8]->setBuddy(txtTiempo);
    // Shown only: every run shows its results.
    chResultados = new ShownOnlyCheckBox(QStringLiteral("Presen&tar resultados"), true, m_options);
    chResultados->setObjectName(QStringLiteral("chResultados"));
    auto* options = new QGridLayout(m_options);
    options->addWidget(Label3, 0, 0, 1, 2);
    options->addWidget(Label4[7], 1, 0);
    options->addWidget(txtPenaliza, 1, 1);
    options->addWidget(Label4[8], 2, 0);
    options->addWidget(txtTiempo, 2, 1);
    options->addWidget(chResultados, 3, 0, 1, 2);

    Label5 = namedLabel(QStringLiteral("Label5"), QString(), this);
    Label5->setWordWrap(true);

    cmdIniciar = namedButton(QStringLiteral("cmdIniciar"), QString::fromUtf8(m_kind.startCaption), this);
    cmdSalir = namedButton(QStringLiteral("cmdSalir"), QStringLiteral("&Salir"), this);
    connect(cmdIniciar, &QPushButton::clicked, this, &DataEntryTest::cmdIniciar_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &DataEntryTest::cmdSalir_Click);

    txtPenaliza->setFixedWidth(60);
    txtTiempo->setFixedWidth(80);
    m_options->setFixedWidth(200);
    Label5->setFixedWidth(200);
    auto* side = new QVBoxLayout;
    side->addWidget(m_options);
    side->addStretch();
    side->addWidget(Label5);
    auto* model = new QHBoxLayout;
    model->addWidget(grGrid1, 1);
    model->addLayout(side);
    // The entry grid takes the whole width; the buttons go below it.
    m_buttons = buttonRow({cmdIniciar}, cmdSalir);
    m_lastRowButton = cmdIniciar;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Finestra_Resultats);
    layout->addLayout(model, 2);
    layout->addWidget(grGrid2, 3);
    layout->addLayout(m_buttons);
}

// With the scroll bars off, a row outside the grid could not be reached, so the minimum height
// covers all rows plus the frame: 9 rows of 30 pixels and a frame of 1 need 272. Call it after the
// row count is set.
void DataEntryTest::fitModelGrid()
{
    grGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grGrid1->setMinimumHeight(grGrid1->verticalHeader()->defaultSectionSize() * grGrid1->rowCount()
                              + 2 * grGrid1->frameWidth());
}

void DataEntryTest::addButton(QWidget* button)
{
    // Inserts ahead of the last two items of the row, so those stay at its end however many
    // buttons are added.
    m_buttons->insertWidget(m_buttons->count() - 2, button);
    // Made after the frame's controls, it is taken back into its row's place, before Salir.
    setTabChain({m_lastRowButton, button});
    m_lastRowButton = button;
}

// exec() runs the dialog modally until it closes. When Preparar() returns false the screen is not
// opened.
void DataEntryTest::Activar()
{
    if (Preparar())
        exec();
}

void DataEntryTest::prepareFrame()
{
    Centrar_Formulari(this);
    setWindowTitle(translatedCaption(QString::fromUtf8(m_kind.windowTitle), u"Caption"));
    lbAlumno->setText(Nom_Alumno(nAlumnoActual).toUpper());
    Traduccio();
}

void DataEntryTest::Traduccio()
{
    Finestra_Resultats->setTraduccio(oIdioma);
    // Set before the early return below, because captionIniciar() has its own Spanish fallback and
    // must apply in that case too.
    cmdIniciar->setText(captionIniciar());
    const TextObject* t = texts();
    if (!oIdioma || oIdioma->Idioma() == 0 || !t)
        return;
    lbCurso->setText(t->byName(QString::fromLatin1(m_kind.headingText)));
    Label1->setText(t->byName(u"Alumno"));
    Label3->setText(t->byName(u"Opciones"));
    Label4[7]->setText(t->byName(u"Penalizacion"));
    Label4[8]->setText(t->byName(u"Tiempo"));
    chResultados->setText(t->byName(u"PresentarResultados"));
    Label5->setText(t->byName(u"Informacio"));
    cmdSalir->setText(oIdioma->Salir());
}

QString DataEntryTest::translatedCaption(const QString& spanish, QStringView property) const
{
    const TextObject* t = texts();
    if (!oIdioma || !t)
        return spanish;
    return oIdioma->Traduccio(spanish, t->byName(property));
}

QString DataEntryTest::captionIniciar() const
{
    return translatedCaption(QString::fromUtf8(m_kind.startCaption), u"BotonIniciar");
}

QString DataEntryTest::captionParar() const
{
    return translatedCaption(QString::fromUtf8(m_kind.stopCaption), u"BotonParar");
}

// Reads the first column of the query into codes. An empty result shows the message and returns
// false, which tells the caller not to open the screen.
bool DataEntryTest::loadModelCodes(QList<int>& codes, const QString& sql)
{
    codes.clear();
    Recordset found = oCliente->ObrirRecordset(sql);
    while (!found.Eof()) {
        codes.append(found.Fields(0).toInt());
        found.MoveNext();
    }
    found.Close();
    if (!codes.isEmpty())
        return true;
    oIdioma->MessageBox(QStringLiteral("No hay registros para copiar\rNo se puede tener acceso a esta pantalla"), 16,
                        windowTitle(), 50);
    return false;
}

void DataEntryTest::readOptions()
{
    const QString timeColumn = QString::fromLatin1(m_kind.timeColumn);
    // The time column is one of the program's own constants (DataEntryKind).
    Recordset config = oCliente->ObrirRecordset(QStringLiteral("SELECT PENALIZA,") + timeColumn
                                                + QStringLiteral(" FROM CONFIG"));
    const bool hasRow = config.RecordCount() > 0;
    const QVariant penalty = hasRow ? config.Fields(QStringLiteral("PENALIZA")).Value() : QVariant();
    const QVariant time = hasRow ? config.Fields(timeColumn).Value() : QVariant();
    config.Close();

    // Masks left from an earlier call would filter the text set below, so they are removed first
    // and installed again afterwards.
    txtPenaliza->setInputMask(QString());
    txtTiempo->setInputMask(QString());
    // Going through seconds and back gives the limit one uniform form; a Null time column starts
    // from 00:00:00.
    const QString limit = Segons_Hora(Hora_Segons(Valor_Defecte(time, QStringLiteral("00:00:00")).toString()));
    if (m_kind.maskedOptions) {
        // Padded to three digits to fill the mask: 5 shows as 005, and a Null penalty as 000.
        txtPenaliza->setText(QStringLiteral("%1").arg(penalty.toInt(), 3, 10, QLatin1Char('0')));
        txtTiempo->setText(limit);
        OptionBoxBehaviour::install(txtPenaliza, QStringLiteral("999"));
        OptionBoxBehaviour::install(txtTiempo, QStringLiteral("99:99:99"));
    } else {
        txtPenaliza->setText(penalty.isNull() ? QString() : penalty.toString());
        txtTiempo->setMaxLength(8);
        txtTiempo->setText(limit);
        OptionBoxBehaviour::install(txtPenaliza);
        OptionBoxBehaviour::install(txtTiempo);
    }
}

void DataEntryTest::setGridWidths(QTableWidget* grid, int first, int second)
{
    // The designed widths are the least: a long field name still shows whole.
    const double dpi = logicalDpiX();
    setLeastColumnWidths(grid, {twipsToPixels(first, dpi), twipsToPixels(second, dpi)});
    fitGridColumns(grid);
}

void DataEntryTest::setBold(QTableWidgetItem* item, bool bold)
{
    QFont font = item->font();
    font.setBold(bold);
    item->setFont(font);
}

// The default reads both option boxes and accepts. An override that returns false cancels the
// start before anything has changed.
bool DataEntryTest::readRunOptions(double& penalty, QString& limit)
{
    penalty = penaltyOfBox(txtPenaliza->displayText());
    limit = timeLimitOfBox(txtTiempo->displayText());
    return true;
}

// Run --------------------------------------------------------------------------------------

void DataEntryTest::cmdIniciar_Click()
{
    if (m_state == State::Running)
        stopRun();
    else
        startRun();
}

// The checks come first, so a refused start leaves the buttons, boxes and panel as they were. The
// caps-lock test is skipped when the derived class gives no message.
void DataEntryTest::startRun()
{
    const QString caps = capsLockMessage();
    if (!caps.isEmpty() && Majuscules_Activades()) {
        MsgBox(caps, vbCritical, windowTitle());
        return;
    }
    double penalty = 0.0;
    QString limit;
    if (!readRunOptions(penalty, limit) || !prepareRun())
        return;

    // Must precede firstModel(), which may find no record and stop the run at once; stopRun()
    // ignores a run that is not marked Running.
    m_state = State::Running;
    cmdIniciar->setText(captionParar());
    Finestra_Resultats->setObjecte_SuperarTemps(this);
    Finestra_Resultats->setTiempo_Final(limit);
    Finestra_Resultats->setPenalizacion(penalty);
    Finestra_Resultats->setPresentar_Resultats(true);
    Finestra_Resultats->setActivar(true);
    for (QWidget* w : idleOnlyButtons())
        w->setEnabled(false);
    // The limit and penalty have already been handed to the panel, so the boxes are locked until
    // the run ends.
    txtPenaliza->setEnabled(false);
    txtTiempo->setEnabled(false);
    // Without a focus policy the grids can't take the keyboard from the entry box when clicked.
    grGrid1->setFocusPolicy(Qt::NoFocus);
    grGrid2->setFocusPolicy(Qt::NoFocus);
    firstModel();
}

void DataEntryTest::stopRun()
{
    // A second call finds the state Idle and returns, so a run ended in two ways at once stores
    // one row.
    if (m_state != State::Running)
        return;
    // Changed before saving, because the save may open a retry box, and a key or time signal
    // arriving meanwhile must find the run over.
    m_state = State::Idle;
    m_overlay->hide();
    Finestra_Resultats->setActivar(false);
    cmdIniciar->setText(captionIniciar());
    for (QWidget* w : idleOnlyButtons())
        w->setEnabled(true);
    txtPenaliza->setEnabled(true);
    txtTiempo->setEnabled(true);
    grGrid1->setFocusPolicy(Qt::StrongFocus);
    grGrid2->setFocusPolicy(Qt::StrongFocus);
    // Comes after the panel is switched off and before runStopped(), so the row is built from the
    // figures of the run that has just ended.
    Guardar_Resultado();
    runStopped();
    // The entry box is gone: Space or Enter on the start button starts the next run.
    ReturnKeyButton::showFocus(cmdIniciar);
}

void DataEntryTest::stopRunAfter(const std::function<void()>& box)
{
    // The run is over with its last right entry: nothing stored may depend on how long the box
    // that says so stays open.
    if (m_state == State::Running) {
        Finestra_Resultats->setActivar(false);
        // Kept for Guardar_Resultado(): if the last field was right at 10:00 and the box is closed
        // at 10:05, the row says 10:00.
        m_endedAt = m_now();
    }
    box();
    // Called after the box closes; the state is still Running until then, which lets stopRun() do
    // its full work.
    stopRun();
}

// Entry point for the end of the time limit. A late call after the run has ended is ignored.
void DataEntryTest::Final_Cronometro()
{
    if (m_state != State::Running)
        return;
    Finestra_Resultats->setActivar(false);
    stopRun();
}

void DataEntryTest::Guardar_Resultado()
{
    DataEntryResult result;
    result.end = m_endedAt.value_or(m_now());
    // Cleared so that the next run, if stopped by the button, takes its own end time.
    m_endedAt.reset();
    result.alumno = nAlumnoActual;
    result.temps = Finestra_Resultats->Temps();
    result.pulsacions = Finestra_Resultats->Pulsacions();
    result.ppmBrutas = Finestra_Resultats->PPM_BRUTAS();
    result.ppmNetas = Finestra_Resultats->PPM_NETAS();
    result.fallos = Finestra_Resultats->Fallos();
    result.coeficient = Finestra_Resultats->Coeficient();
    // As an exercise's result: a failure (a dropped link among them) offers Retry, and a save
    // whose answer was lost is asked about before it is stored again.
    saveOnceWithRetry(
        *oCliente,
        [&] {
            // The result is built once outside this function, so a retry stores the same end time
            // and figures as the first attempt.
            appendDataEntryResult(*oCliente, QString::fromLatin1(m_kind.resultTable),
                                  QString::fromLatin1(m_kind.dateFormat), result);
        },
        windowTitle());
}

void DataEntryTest::openResults(TestResultMember member, bool chart)
{
    TestResultOpener::current().open(
        {chart ? TestResultScreen::Chart : TestResultScreen::Listing, member, this, false});
    // During a run the focus belongs to the entry box, so the start button takes it back in the
    // idle state alone.
    if (m_state == State::Idle)
        ReturnKeyButton::showFocus(cmdIniciar);
}

// The red frame and the old text are removed before the box is shown, so a new field starts blank.
void DataEntryTest::placeEntryBox(int row, int column)
{
    grGrid2->setCurrentCell(row, column);
    clearRejected();
    txtInput->clear();
    m_overlay->place(row, column);
}

void DataEntryTest::showRejected(const QString& text)
{
    txtInput->setPlaceholderText(text);
    txtInput->setStyleSheet(QStringLiteral("#txtInput { border: 2px solid rgb(255, 0, 0); }"));
}

void DataEntryTest::clearRejected()
{
    // Both the key-down and key-press handlers call this, so the usual case with nothing to clear
    // returns without restyling the box.
    if (txtInput->placeholderText().isEmpty() && txtInput->styleSheet().isEmpty())
        return;
    txtInput->setPlaceholderText(QString());
    txtInput->setStyleSheet(QString());
}

// Marks the model cell first, then lays the box over the entry cell, which also gives it the
// focus. Both positions come from the derived class, so its current row must be set before this
// call.
void DataEntryTest::Situar_Entrada()
{
    const QPoint model = modelCell();
    grGrid1->setCurrentCell(model.x(), model.y());
    highlightModel(true);
    const QPoint entry = entryCell();
    placeEntryBox(entry.x(), entry.y());
}

void DataEntryTest::highlightModel(bool on)
{
    const QPoint cell = modelCell();
    QTableWidgetItem* item = grGrid1->item(cell.x(), cell.y());
    // A background belongs to an item, and a cell that was not written yet has none.
    if (!item) {
        item = new QTableWidgetItem;
        grGrid1->setItem(cell.x(), cell.y(), item);
    }
    item->setBackground(on ? modelHighlight : white);
}

void DataEntryTest::txtInput_KeyPress(int& KeyAscii)
{
    // Copied because KeyAscii is set to 0 to swallow a key, while the tests below still need its
    // code.
    const int k = KeyAscii;
    clearRejected();
    if (m_state != State::Running) {
        KeyAscii = 0;
        return;
    }
    // The first key after the limit ends the run and is neither counted nor inserted.
    if (Finestra_Resultats->TiempoSuperado) {
        KeyAscii = 0;
        stopRun();
        return;
    }
    // Counted before the key is sorted out, so Enter, Tab and Backspace add to the total like
    // letters.
    Finestra_Resultats->setPulsacions(Finestra_Resultats->Pulsacions() + 1);
    // The kind chooses the rule: either Tecla_Error() decides, or Backspace (8) alone counts as an
    // error.
    const bool error = m_kind.errorKeyClass ? Tecla_Error(k) : k == 8;
    if (error)
        Finestra_Resultats->setFallos(Finestra_Resultats->Fallos() + 1);
    // The state is read again after the panel has been updated; if the run has ended by then, the
    // key is dropped and Enter commits nothing.
    if (m_state != State::Running) {
        KeyAscii = 0;
        return;
    }
    if (k == 13) {
        KeyAscii = 0;
        commit();
    } else if (k == 9 || k == 10 || k == 27) {
        // Counted; they never insert, move the focus or close the screen.
        KeyAscii = 0;
    }
}

void DataEntryTest::commit()
{
    // Done before advance(), because modelCell() follows the current position and would afterwards
    // name the next field, leaving this one coloured.
    highlightModel(false);
    const QPoint cell = entryCell();
    QTableWidgetItem* item = grGrid2->item(cell.x(), cell.y());
    if (!item) {
        item = new QTableWidgetItem;
        item->setTextAlignment(entryAlignment());
        grGrid2->setItem(cell.x(), cell.y(), item);
    }
    // Written before the check, so a rejected text also stays in the grid cell until the next
    // commit replaces it.
    item->setText(txtInput->Text());
    if (!Camp_Correcte()) {
        // One error per rejected field, however many letters differ, on top of any counted while
        // typing.
        Finestra_Resultats->setFallos(Finestra_Resultats->Fallos() + 1);
        // The student sees why the box emptied: it is framed in red, with the rejected text as
        // its hint until the next key.
        showRejected(txtInput->Text());
        txtInput->clear();
        if (m_kind.restoreHighlight && m_state == State::Running)
            highlightModel(true);
        return;
    }
    advance();
    // advance() may have ended the run for lack of records. stopRun() has then hidden the box, and
    // placing it again would invite typing into an idle screen.
    if (m_state != State::Running)
        return;
    m_overlay->hide();
    Situar_Entrada();
}

// Closing ----------------------------------------------------------------------------------

void DataEntryTest::cmdSalir_Click()
{
    close();
}

void DataEntryTest::closeEvent(QCloseEvent* event)
{
    // Closing during a run writes no row.
    Finestra_Resultats->setActivar(false);
    // Set directly and not through stopRun(), which would call Guardar_Resultado(). With the state
    // Idle, a late time signal or key is ignored too.
    m_state = State::Idle;
    m_overlay->hide();
    cmdIniciar->setText(captionIniciar());
    released();
    QDialog::closeEvent(event);
}

void DataEntryTest::keyPressEvent(QKeyEvent* event)
{
    // Only cmdSalir and the close box close the screen.
    if (event->key() == Qt::Key_Escape) {
        // QDialog would answer Escape by rejecting the dialog, so the key is accepted here and
        // goes no further.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DataEntryTest::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs after the base handler, so that Enter or Space starts the first run as soon as the
    // screen appears.
    ReturnKeyButton::showFocus(cmdIniciar);
}
