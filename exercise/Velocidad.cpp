#include "exercise/Velocidad.h"

#include "exercise/ErrorAnalysisInput.h"
#include "exercise/ResultScreenOpener.h"

#include "widgets/Botonera.h"
#include "db/Cliente.h"
#include "db/DatabaseError.h"
#include "core/ErrorLimits.h"
#include "core/ErrorSound.h"
#include "core/KeyHandling.h"
#include "core/Lookups.h"
#include "core/ProgramState.h"
#include "widgets/ElidedLabel.h"
#include "widgets/ScreenHelpers.h"
#include "core/TimeHelpers.h"
#include "exercise/Errors_Puls.h"
#include "exercise/Finestra_Resultats.h"
#include "exercise/KeystrokeScorer.h"
#include "exercise/ResultSaveRetry.h"
#include "exercise/ResultSaving.h"
#include "exercise/TypingBox.h"
#include "exercise/txtMecanografia.h"
#include "keyboard/Cp1252.h"
#include "keyboard/Teclat.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString capsLockText = QStringLiteral(
    "El teclado está activado en mayusculas \r\rPara empezar a realizar el ejercicio debe \r"
    "poner el teclado en minusculas ");
const QString coefficientText =
    QStringLiteral("Se ha superado el máximo de coeficiente de error\rDeberá repetir el ejercicio ");
const QString minimumSpeedText =
    QStringLiteral("En el ejercicio realizado no se ha llegado a las pulsaciones mínimas de ");
const QString lessonDoneText = QStringLiteral(
    "Ha finalizado el último ejercicio de la lección\r¿ Desea ver la valoración de la lección ?");
const QString noTimeLimit = QStringLiteral("0:00:00");

constexpr int messageCoefficient = 14;
constexpr int messageLessonDone = 15;

// The result screens (error analysis, speed chart, lesson valuation and the printout of the
// analysis) are opened through the opener the shell installs; a screen it does not know keeps
// its button hidden, and without the printout the print use of cmdImprimir is off.
bool printoutAvailable()
{
    return ResultScreenOpener::available(ResultScreen::ImprimirErrores);
}

std::function<void()>& refrescarCursos()
{
    static std::function<void()> refresh;
    return refresh;
}

const Teclat& keyboardOfLanguage()
{
    static const Teclat reference;
    return oIdioma && oIdioma->Teclat() ? *oIdioma->Teclat() : reference;
}

// The text of a property of the screen's text object in the current language, or the
// Spanish design text.
QString translated(const QString& spanish, QString (CVelocidad::*property)() const)
{
    if (!oIdioma || !oIdioma->frmVelocidad())
        return spanish;
    return oIdioma->Traduccio(spanish, (oIdioma->frmVelocidad()->*property)());
}

QLabel* makeLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QCheckBox* makeCheck(const QString& name, const QString& text, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

QPushButton* makeButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

} // namespace

Velocidad::Velocidad(QWidget* parent, MonotonicClock* clock) : QDialog(parent)
{
    setObjectName(QStringLiteral("Velocidad"));
    buildControls(clock);
    m_scorer = std::make_unique<KeystrokeScorer>(txtMecanografia->model());

    // Form load.
    chAudio->setVisible(lVerAudio);
    setWindowTitle(oIdioma ? oIdioma->Traduccio(QStringLiteral("Curso de velocidad"),
                                                oIdioma->frmVelocidad()
                                                    ? oIdioma->frmVelocidad()->Caption()
                                                    : QString())
                           : QStringLiteral("Curso de velocidad"));
    Traduccio();
}

Velocidad::~Velocidad() = default;

void Velocidad::setRefrescarCursos(std::function<void()> refresh)
{
    refrescarCursos() = std::move(refresh);
}

void Velocidad::buildControls(MonotonicClock* clock)
{
    lbCurso = makeLabel(QStringLiteral("lbCurso"), QStringLiteral("VELOCIDAD"), this);
    QFont heading = lbCurso->font();
    heading.setPointSize(16);
    heading.setBold(true);
    lbCurso->setFont(heading);
    Image1 = makeLabel(QStringLiteral("Image1"), QString(), this);

    Label1 = makeLabel(QStringLiteral("Label1"), QStringLiteral("Alumno:"), this);
    lbAlumno = makeLabel(QStringLiteral("lbAlumno"), QString(), this);
    ElideLabel(lbAlumno); // a long name never pushes the screen off the desktop
    Label8 = makeLabel(QStringLiteral("Label8"), QStringLiteral("Lección:"), this);
    lbLeccion = makeLabel(QStringLiteral("lbLeccion"), QString(), this);
    Label9 = makeLabel(QStringLiteral("Label9"), QStringLiteral("Comentario:"), this);
    lbComentario = makeLabel(QStringLiteral("lbComentario"), QString(), this);

    txtMecanografia = new ::txtMecanografia(this);
    txtMecanografia->setObjectName(QStringLiteral("txtMecanografia"));
    txtCopia = new TypingBox(this);
    txtCopia->setObjectName(QStringLiteral("txtCopia"));
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::Monospace);
    courier.setPointSize(10);
    txtCopia->setFont(courier);
    txtCopia->setEnabled(false);

    Finestra_Resultats = new ::Finestra_Resultats(this, clock);
    Finestra_Resultats->setObjectName(QStringLiteral("Finestra_Resultats"));
    Botonera = new ::Botonera(this);
    Botonera->setObjectName(QStringLiteral("Botonera"));

    cmdIniciar = makeButton(QStringLiteral("cmdIniciar"), QStringLiteral("I&niciar"), this);
    cmdImprimir = makeButton(QStringLiteral("cmdImprimir"), QStringLiteral("&Imprimir"), this);
    cmdErrores = makeButton(QStringLiteral("cmdErrores"), QStringLiteral("Err&ores"), this);
    cmdGraficos = makeButton(QStringLiteral("cmdGraficos"), QStringLiteral("&Gráficas"), this);
    cmdValoracion =
        makeButton(QStringLiteral("cmdValoracion"), QStringLiteral("&Valoración lección"), this);
    cmdSalir = makeButton(QStringLiteral("cmdSalir"), QStringLiteral("&Salir"), this);
    cmdErrores->setVisible(ResultScreenOpener::available(ResultScreen::Errores));
    cmdGraficos->setVisible(ResultScreenOpener::available(ResultScreen::Graficos));
    cmdValoracion->setVisible(ResultScreenOpener::available(ResultScreen::Valoracion));

    chInterlinado = makeCheck(QStringLiteral("chInterlinado"),
                              QStringLiteral("&Interlineación automática"), this);
    chBloqueo = makeCheck(QStringLiteral("chBloqueo"), QStringLiteral("&Bloqueo de errores"), this);
    chSonido = makeCheck(QStringLiteral("chSonido"), QStringLiteral("S&onido mensaje de error"), this);
    chRitmo = makeCheck(QStringLiteral("chRitmo"), QStringLiteral("&Ritmo de escritura"), this);
    chRitmo->setVisible(false);
    Label4 = makeLabel(QStringLiteral("Label4"), QStringLiteral("Marca el ritmo de escritura"), this);
    Label4->setVisible(false);
    chResultados = makeCheck(QStringLiteral("chResultados"),
                             QStringLiteral("Presen&tar resultados"), this);
    chSeleccion = makeCheck(QStringLiteral("chSeleccion"),
                            QStringLiteral("Selección de e&jercicios"), this);
    chAudio = makeCheck(QStringLiteral("chAudio"), QStringLiteral("S&istema de &audio"), this);

    Label2[0] = makeLabel(QStringLiteral("Label2_0"),
                          QStringLiteral("No quiera correr demasiado, procure copiar los ejercicios "
                                         "a un ritmo cómodo y sin cometer muchos errores."),
                          this);
    Label2[0]->setWordWrap(true);
    Label3 = makeLabel(QStringLiteral("Label3"),
                       QStringLiteral("No se preocupe por la velocidad; se adquiere sola."), this);
    Label3->setWordWrap(true);

    // The last key pressed, in its frame.
    auto* lastKey = new QFrame(this);
    lastKey->setObjectName(QStringLiteral("shLletra"));
    lastKey->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label2[1] = makeLabel(QStringLiteral("Label2_1"), QStringLiteral("Última tecla pulsada"), lastKey);
    lbLletra = makeLabel(QStringLiteral("lbLletra"), QString(), lastKey);
    lbLletra->setAlignment(Qt::AlignCenter);
    QFont big = lbLletra->font();
    big.setPointSize(18);
    big.setBold(true);
    lbLletra->setFont(big);
    lbLletra->setMinimumHeight(36);
    auto* lastKeyLayout = new QVBoxLayout(lastKey);
    lastKeyLayout->addWidget(Label2[1]);
    auto* line = new QFrame(lastKey);
    line->setObjectName(QStringLiteral("linLletra"));
    line->setFrameShape(QFrame::HLine);
    lastKeyLayout->addWidget(line);
    lastKeyLayout->addWidget(lbLletra);

    shPausa = new QFrame(this);
    shPausa->setObjectName(QStringLiteral("shPausa"));
    shPausa->setFrameStyle(QFrame::Box | QFrame::Plain);
    lbPausa = makeLabel(QStringLiteral("lbPausa"), QStringLiteral("EN PAUSA ..."), shPausa);
    lbPausa->setAlignment(Qt::AlignCenter);
    QFont pauseFont = lbPausa->font();
    pauseFont.setPointSize(14);
    pauseFont.setBold(true);
    lbPausa->setFont(pauseFont);
    (new QVBoxLayout(shPausa))->addWidget(lbPausa);
    shPausa->setVisible(false);
    lbPausa->setVisible(false);

    // Arrangement: heading, who and what, the model text, the typing box, the panel, then the
    // options, the navigator with the advice, the last key and the buttons.
    auto* top = new QHBoxLayout;
    top->addWidget(lbCurso);
    top->addStretch();
    top->addWidget(shPausa);
    top->addStretch();
    top->addWidget(Image1);

    auto* who = new QGridLayout;
    who->addWidget(Label1, 0, 0);
    who->addWidget(lbAlumno, 0, 1);
    who->addWidget(Label8, 1, 0);
    who->addWidget(lbLeccion, 1, 1);
    who->addWidget(Label9, 2, 0);
    who->addWidget(lbComentario, 2, 1);
    who->setColumnStretch(1, 1);

    auto* options = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{chInterlinado, chBloqueo, chSonido,
                                                      chResultados, chSeleccion, chAudio,
                                                      chRitmo, Label4})
        options->addWidget(w);
    options->addStretch();

    auto* middle = new QVBoxLayout;
    middle->addWidget(Botonera, 0, Qt::AlignLeft);
    middle->addWidget(Label2[0]);
    middle->addWidget(Label3);
    middle->addStretch();

    auto* buttons = new QGridLayout;
    buttons->addWidget(cmdIniciar, 0, 0);
    buttons->addWidget(cmdImprimir, 0, 1);
    buttons->addWidget(cmdErrores, 1, 0);
    buttons->addWidget(cmdGraficos, 1, 1);
    buttons->addWidget(cmdValoracion, 2, 0);
    buttons->addWidget(cmdSalir, 2, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addLayout(options);
    bottom->addLayout(middle, 1);
    bottom->addWidget(lastKey);
    bottom->addLayout(buttons);

    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(who);
    main->addWidget(txtMecanografia, 2);
    main->addWidget(txtCopia, 2);
    main->addWidget(Finestra_Resultats, 0, Qt::AlignHCenter);
    main->addLayout(bottom);

    connect(cmdIniciar, &QPushButton::clicked, this, &Velocidad::cmdIniciar_Click);
    connect(cmdImprimir, &QPushButton::clicked, this, &Velocidad::cmdImprimir_Click);
    connect(cmdErrores, &QPushButton::clicked, this, &Velocidad::cmdErrores_Click);
    connect(cmdGraficos, &QPushButton::clicked, this, &Velocidad::cmdGraficos_Click);
    connect(cmdValoracion, &QPushButton::clicked, this, &Velocidad::cmdValoracion_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &Velocidad::cmdSalir_Click);
    connect(chSeleccion, &QCheckBox::toggled, this, &Velocidad::chSeleccion_Click);
    connect(Botonera, &::Botonera::ClickGeneral, this, &Velocidad::Mostrar_Exercici);
    connect(txtCopia, &TypingBox::KeyDown, this, &Velocidad::txtCopia_KeyDown, Qt::DirectConnection);
    connect(txtCopia, &TypingBox::KeyPress, this, &Velocidad::txtCopia_KeyPress,
            Qt::DirectConnection);
}

// Captions -------------------------------------------------------------------------------

QString Velocidad::captionIniciar() const
{
    return translated(QStringLiteral("I&niciar"), &CVelocidad::BotonIniciar);
}
QString Velocidad::captionParar() const
{
    return translated(QStringLiteral("Pa&rar"), &CVelocidad::BotonParar);
}
QString Velocidad::captionPausa() const
{
    return translated(QStringLiteral("&Pausa"), &CVelocidad::BotonPausa);
}
QString Velocidad::captionReanudar() const
{
    return translated(QStringLiteral("&Reanudar"), &CVelocidad::BotonReanudar);
}
QString Velocidad::captionImprimir() const
{
    return oIdioma ? oIdioma->Traduccio(QStringLiteral("&Imprimir"), oIdioma->Imprimir())
                   : QStringLiteral("&Imprimir");
}

void Velocidad::Traduccio()
{
    Finestra_Resultats->setTraduccio(oIdioma);
    if (!oIdioma || oIdioma->Idioma() == 0 || !oIdioma->frmVelocidad())
        return;
    const CVelocidad* t = oIdioma->frmVelocidad();
    lbCurso->setText(t->Velocidad());
    Label8->setText(t->Leccion());
    Label9->setText(t->Comentario());
    Label1->setText(t->Alumno());
    Label2[1]->setText(t->UltimaTecla());
    Label2[0]->setText(t->NoQuiera());
    Label3->setText(t->NoSePreocupe());
    chInterlinado->setText(t->InterlineacionAuto());
    chBloqueo->setText(t->Bloqueo());
    chSeleccion->setText(t->SeleccionEjercicios());
    chResultados->setText(t->PresentarResultados());
    chSonido->setText(t->Sonido());
    cmdSalir->setText(oIdioma->Salir());
    cmdErrores->setText(t->BotonErrores());
    cmdGraficos->setText(t->BotonGraficos());
    cmdValoracion->setText(t->BotonValoracion());
    cmdImprimir->setText(oIdioma->Imprimir());
    cmdIniciar->setText(t->BotonIniciar());
}

// Opening --------------------------------------------------------------------------------

void Velocidad::Activar()
{
    Preparar();
    exec();
}

void Velocidad::Preparar()
{
    Centrar_Formulari(this);
    lbAlumno->setText(Nom_Alumno(nAlumnoActual));
    lbComentario->clear();
    lbLeccion->clear();
    lbLletra->clear();
    lPrimeraVegada = true;
    oErrors = std::make_unique<Errors_Puls>();
    oErrors->setTeclat(keyboardOfLanguage());
    readOptions();
    openLesson();
    Mostrar_Exercici();
}

void Velocidad::readOptions()
{
    Recordset config = oCliente->ObrirRecordset(QStringLiteral("SELECT * FROM CONFIG"));
    const bool hasRow = config.RecordCount() > 0;
    auto flag = [&](const char* column) {
        return hasRow && config.Fields(QString::fromLatin1(column)).toBool();
    };

    Label2[1]->parentWidget()->setVisible(flag("ULT_TECLA"));
    chSonido->setChecked(flag("so_Error"));
    lControlPPM = flag("ejer_ppm");

    lSuperat = false;
    Limits_Error(3, nCoefMaxim, nPenalitzacio);

    if (hasRow) {
        chInterlinado->setChecked(flag("INTERLINEA"));
        chBloqueo->setChecked(flag("BLOQUEO"));
        chAudio->setChecked(flag("Audio"));
        lSeleccio = flag("EJERCICIOS");
        chSeleccion->setChecked(lSeleccio);
        chSeleccion->setEnabled(lSeleccio);
        chResultados->setChecked(flag("Resultados"));
        cTempsConfig = config.Fields(QStringLiteral("tiempo")).toString();
    }
    chSeleccion_Click();
    config.Close();
}

void Velocidad::openLesson()
{
    Recordset lesson = oCliente->ObrirRecordset(
        QStringLiteral("SELECT NOMBRE FROM LECCIONES WHERE CURSO=? AND CODIGO=?"), {Curso, Leccion});
    lbLeccion->setText(QStringLiteral(" ") + QString::number(Leccion) + QStringLiteral(" - ")
                       + (lesson.RecordCount() > 0 ? lesson.Fields(0).toString() : QString()));
    lesson.Close();

    rsExercicis = oCliente->ObrirRecordset(
        QStringLiteral("SELECT * FROM EJERCICIOS WHERE CURSO=? AND LECCION=? ORDER BY EJERCICIO"),
        {Curso, Leccion});
    m_hasExercise = rsExercicis.RecordCount() > 0;
    // Exercise 0 or one the lesson does not have opens the lesson's first exercise.
    if (m_hasExercise && !rsExercicis.FindFirst({{QStringLiteral("EJERCICIO"), Ejercicio}}))
        rsExercicis.MoveFirst();
    Botonera->setRecordset(rsExercicis);
}

void Velocidad::Mostrar_Exercici()
{
    // An attempt under way belongs to the exercise shown so far: it ends unstored.
    if (m_running)
        cmdIniciar_Click();
    // Whatever was finished before belongs to another exercise (or to an earlier showing).
    m_resultPending = false;
    if (!m_hasExercise || rsExercicis.Eof() || rsExercicis.Bof()) {
        lbComentario->clear();
        txtMecanografia->setText(QString());
        txtCopia->clear();
        cmdIniciar->setEnabled(false);
        cmdImprimir->setEnabled(false);
        cmdErrores->setEnabled(false);
        return;
    }
    const int exercise = rsExercicis.Fields(QStringLiteral("Ejercicio")).toInt();
    lbComentario->setText(QStringLiteral(" ") + QString::number(exercise) + QStringLiteral(" - ")
                          + rsExercicis.Fields(QStringLiteral("Comentario")).toString());
    txtMecanografia->setText(rsExercicis.Fields(QStringLiteral("Texto")).toString());
    Finestra_Resultats->setExercici(exercise);
    cmdIniciar->setText(captionIniciar());
    txtCopia->clear();
    Finestra_Resultats->setPresentar_Resultats(false);
    Curso = rsExercicis.Fields(QStringLiteral("Curso")).toInt();
    Leccion = rsExercicis.Fields(QStringLiteral("Leccion")).toInt();
    Ejercicio = exercise;
    m_exerciseTime = rsExercicis.Fields(QStringLiteral("tiempo")).toString();
    nPPMMinim = lControlPPM ? rsExercicis.Fields(QStringLiteral("PPM")).toInt() : 0;
    Botons_Resultats(false);
}

void Velocidad::Botons_Resultats(bool flag)
{
    cmdIniciar->setEnabled(!flag && m_hasExercise);
    cmdErrores->setEnabled(flag);
    cmdImprimir->setEnabled(flag && printoutAvailable());
}

void Velocidad::chSeleccion_Click()
{
    Botonera->setEnabled(chSeleccion->isChecked());
}

void Velocidad::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    cmdIniciar->setFocus();
}

// Attempt --------------------------------------------------------------------------------

void Velocidad::cmdIniciar_Click()
{
    lbLletra->clear();
    const bool start = cmdIniciar->text() == captionIniciar();
    if (start) {
        if (Majuscules_Activades()) {
            MsgBox(capsLockText, vbCritical, windowTitle());
            return;
        }
        oErrors = std::make_unique<Errors_Puls>();
        oErrors->setTeclat(keyboardOfLanguage());
        oLletres.clear();
        if (!lPrimeraVegada && m_resultPending && !resultCheck())
            return;
        startAttempt();
    } else {
        stopAttempt();
    }

    const bool stopped = !start;
    for (QPushButton* b : {cmdErrores, cmdGraficos, cmdValoracion})
        b->setEnabled(stopped);
    // While idle the button prints, which waits for the error analysis.
    cmdImprimir->setEnabled(!stopped || printoutAvailable());
    for (QCheckBox* c : {chInterlinado, chBloqueo, chRitmo, chSonido, chAudio, chResultados})
        c->setEnabled(stopped);
    chSeleccion->setEnabled(lSeleccio && stopped);
}

void Velocidad::startAttempt()
{
    lSuperat = false;
    lPrimeraVegada = false;
    m_resultPending = false;

    txtCopia->setEnabled(true);
    cmdIniciar->setText(captionParar());
    cmdImprimir->setText(captionPausa());

    txtMecanografia->setnRetardo(0);
    txtMecanografia->setSeguent_Posicio(1);
    txtMecanografia->Seguent_lletra();

    txtCopia->clear();
    txtCopia->setSelColor(Qt::black);
    txtCopia->setFocus();

    Finestra_Resultats->setActivar(true);
    Finestra_Resultats->setPresentar_Resultats(chResultados->isChecked());
    Finestra_Resultats->setTiempo_Final(runTimeLimit(cTempsConfig, m_exerciseTime));
    Finestra_Resultats->setPenalizacion(nPenalitzacio);
    Finestra_Resultats->setObjecte_SuperarTemps(this);

    txtMecanografia->Velocitat_Texte = static_cast<float>(Hora_Segons(m_exerciseTime));
    txtMecanografia->setMetronomo(chRitmo->isChecked());

    m_scorer->start(oErrors.get());
    m_running = true;
}

void Velocidad::stopAttempt()
{
    m_running = false;
    txtMecanografia->setnRetardo(0);
    txtMecanografia->setMetronomo(false);
    cmdImprimir->setText(captionImprimir());
    cmdIniciar->setText(captionIniciar());
    Finestra_Resultats->setActivar(false);
    Finestra_Resultats->setPresentar_Resultats(true);
    if (Finestra_Resultats->Pausa())
        Finestra_Resultats->setPausa(false);
    shPausa->setVisible(false);
    lbPausa->setVisible(false);
    txtCopia->setEnabled(false);
}

void Velocidad::txtCopia_KeyDown(int& KeyCode, int)
{
    if (Tecla_Moviment(KeyCode))
        KeyCode = 0;
}

void Velocidad::txtCopia_KeyPress(int& KeyAscii)
{
    if (!m_running || Finestra_Resultats->Pausa()) {
        KeyAscii = 0;
        return;
    }
    // Whatever was typed goes at the end of the text, where a wrong key shows in red.
    txtCopia->moveCursor(QTextCursor::End);
    txtCopia->setSelColor(Qt::black);
    const QChar shown = KeyAscii >= 32 ? cp1252Char(KeyAscii) : QChar();
    lbLletra->setText(shown.isNull() ? QString() : QString(shown));

    m_scorer->setOptions({chBloqueo->isChecked(), chInterlinado->isChecked(), lWin2000, nWinXP});
    const KeystrokeResult r = m_scorer->press(KeyAscii);
    int k = r.typed;
    // Control keys (Backspace, Tab, Escape, Ctrl+letter) are scored but leave no mark: the
    // typed text never loses or gains what the student did not type as a character.
    if (k > 0 && k < 32 && k != 13 && k != 10)
        k = 0;

    if (!r.correct && !chBloqueo->isChecked())
        txtCopia->setSelColor(QColor(255, 0, 0));
    Finestra_Resultats->setPulsacions(Finestra_Resultats->Pulsacions() + r.keystrokes);
    if (!r.correct && m_running) {
        Finestra_Resultats->setFallos(Finestra_Resultats->Fallos() + 1);
        if (chSonido->isChecked())
            Sonar_Error();
    }
    // The time limit may have ended the attempt while the key was counted: nothing more.
    if (!m_running) {
        KeyAscii = 0;
        return;
    }
    txtMecanografia->Seguent_lletra();
    if (r.finished) {
        // The last key goes into the box before the attempt is stored, so the stored text
        // has it.
        typeIntoBox(k);
        KeyAscii = 0;
        finishAttempt();
        return;
    }
    KeyAscii = k;
}

void Velocidad::typeIntoBox(int code)
{
    if (code == 0)
        return;
    QTextCursor cursor = txtCopia->textCursor();
    cursor.movePosition(QTextCursor::End);
    if (code == 13 || code == 10) {
        cursor.insertBlock();
    } else {
        const QChar c = code > 0 ? cp1252Char(code) : QChar(u'?');
        QTextCharFormat format = cursor.charFormat();
        format.setForeground(txtCopia->SelColor());
        cursor.insertText(QString(c.isNull() ? QChar(u'?') : c), format);
    }
    txtCopia->setTextCursor(cursor);
}

void Velocidad::finishAttempt()
{
    Finestra_Resultats->setActivar(false);
    if (Guardar_Resultats()) {
        const PassVerdict verdict = passRule(Finestra_Resultats->PPM_BRUTAS(), nPPMMinim,
                                             Finestra_Resultats->Coeficient(), nCoefMaxim);
        lVelocitatOK = verdict.lVelocitatOK;
        lSuperat = verdict.lSuperat;
        m_resultPending = true;
    } else {
        lVelocitatOK = false;
        lSuperat = false;
    }
    cmdIniciar_Click();
    if (cmdErrores->isEnabled() && cmdErrores->isVisible())
        cmdErrores->setFocus();
    else
        cmdIniciar->setFocus();
}

void Velocidad::cmdImprimir_Click()
{
    if (cmdImprimir->text() == captionImprimir())
        return;  // the printout of the error analysis comes with that screen
    if (!Finestra_Resultats->Pausa()) {
        txtCopia->setEnabled(false);
        cmdImprimir->setText(captionReanudar());
        shPausa->setVisible(true);
        lbPausa->setVisible(true);
    } else {
        txtCopia->setEnabled(true);
        cmdImprimir->setText(captionPausa());
        shPausa->setVisible(false);
        lbPausa->setVisible(false);
        txtCopia->setFocus();
    }
    Finestra_Resultats->setPausa(!Finestra_Resultats->Pausa());
}

void Velocidad::Final_Cronometro()
{
    Finestra_Resultats->setActivar(false);
    lSuperat = false;
    if (m_running)
        cmdIniciar_Click();
}

// Result ---------------------------------------------------------------------------------

void Velocidad::Calcular_Errors()
{
    oMans[0] = oErrors->errors_ma(1);
    oMans[1] = oErrors->errors_ma(2);
    oFiles = oErrors->errors_files();
    oLletres.clear();
    oErrors->Errors_lletra(oLletres);
}

SpeedCourseResult Velocidad::resultOfAttempt() const
{
    SpeedCourseResult r;
    r.fecha = QDate::currentDate();
    r.Alumno = Alumno;
    r.Curso = Curso;
    r.Leccion = Leccion;
    r.Ejercicio = Ejercicio;
    // Line ends are stored as in the model texts.
    r.Texto = txtCopia->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    r.tiempo = Finestra_Resultats->Temps();
    r.PPM = Finestra_Resultats->Pulsacions();
    r.PPM_BRUTAS = Finestra_Resultats->PPM_BRUTAS();
    r.PPM_NETAS = Finestra_Resultats->PPM_NETAS();
    r.Errores = static_cast<double>(Finestra_Resultats->Fallos());
    r.Coef = Finestra_Resultats->Coeficient();
    r.manoIzquierda = oMans[0];
    r.manoDerecha = oMans[1];
    r.filas = oFiles;
    r.letras = oLletres;
    return r;
}

bool Velocidad::Guardar_Resultats()
{
    Calcular_Errors();
    return saveSpeedCourseResultWithRetry(*oCliente, resultOfAttempt(), nAlumnoActual, windowTitle());
}

bool Velocidad::resultCheck()
{
    m_resultPending = false;
    bool moved = false;
    const QString x = lbComentario->text().trimmed().toUpper();
    switch (nextStart({lVelocitatOK, lSuperat}, lSuperat && Seguent_Exercici(moved))) {
    case NextStart::NextExercise:
        return true;
    case NextStart::LessonFinished:
        if (oIdioma->MessageBox(lessonDoneText, vbYesNo + vbInformation, windowTitle(),
                                messageLessonDone)
            == vbYes)
            cmdValoracion_Click();
        cmdSalir_Click();
        return false;
    case NextStart::RepeatCoefficient:
        oIdioma->MessageBox(coefficientText + x, vbCritical, windowTitle(), messageCoefficient, x);
        return true;
    case NextStart::RepeatSpeed:
        MsgBox(minimumSpeedText + QString::number(nPPMMinim) + QStringLiteral(" PPM\rDeberá repetir el ejercicio ") + x,
               vbCritical, windowTitle());
        return true;
    }
    return true;
}

bool Velocidad::Seguent_Exercici(bool& moved)
{
    rsExercicis.MoveNext();
    moved = !rsExercicis.Eof();
    if (!moved) {
        // Stay on the last exercise, so the screen still shows one until it closes.
        rsExercicis.MoveLast();
        return false;
    }
    Mostrar_Exercici();
    return true;
}

// Result buttons and closing ---------------------------------------------------------------

void Velocidad::openResultScreen(ResultScreen screen)
{
    ResultScreenOpener* opener = ResultScreenOpener::current();
    if (!opener || !opener->exists(screen))
        return;
    ResultScreenRequest request;
    request.screen = screen;
    request.alumno = Alumno;
    request.curso = Curso;
    request.leccion = Leccion;
    request.ejercicio = Ejercicio;
    request.errors = oErrors.get();
    ErrorAnalysisInput errores;
    Omplir_Errores(errores);
    request.analysis = &errores;
    request.parent = this;
    opener->open(request);
}

void Velocidad::Omplir_Errores(ErrorAnalysisInput& errores) const
{
    errores.nCurso = Curso;
    errores.nLeccion = Leccion;
    errores.nEjercicio = Ejercicio;
    errores.cEjercicio_1 = txtMecanografia->Text().trimmed();
    errores.cEjercicio_2 = txtCopia->toPlainText().trimmed();
    errores.lbCurso = QStringLiteral(" ") + QString::number(Curso) + QStringLiteral(" - ")
                      + (CursoAdicional.isEmpty() ? lbCurso->text() : CursoAdicional);
    errores.lbLeccion = QStringLiteral(" ") + lbLeccion->text();
    errores.lbAlumno = QStringLiteral(" ") + QString::number(nAlumnoActual) + QStringLiteral(" - ")
                       + lbAlumno->text();
    errores.lbEjercicio = lbComentario->text();
    const auto fingers = [](const tDef_Ma& m) {
        return m.nMenique + m.nAnular + m.nMedio + m.nIndice + m.nPulgar;
    };
    errores.HiHaErrors = fingers(oMans[0]) + fingers(oMans[1]) >= 1;
    errores.mans = oMans;
    errores.files = oFiles;
    errores.lletres = oLletres;
    errores.oResultats = Finestra_Resultats;
}

void Velocidad::cmdErrores_Click()
{
    openResultScreen(ResultScreen::Errores);
}

void Velocidad::cmdGraficos_Click()
{
    openResultScreen(ResultScreen::Graficos);
}

void Velocidad::cmdValoracion_Click()
{
    openResultScreen(ResultScreen::Valoracion);
}

void Velocidad::cmdSalir_Click()
{
    Finestra_Resultats->setActivar(false);
    m_running = false;
    if (refrescarCursos())
        refrescarCursos()();
    accept();
}

void Velocidad::closeEvent(QCloseEvent* event)
{
    Finestra_Resultats->setActivar(false);
    m_running = false;
    QDialog::closeEvent(event);
}

void Velocidad::keyPressEvent(QKeyEvent* event)
{
    // The screen closes through its exit button or the window's close box, never by Escape.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
