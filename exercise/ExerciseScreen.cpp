#include "exercise/ExerciseScreen.h"

#include "exercise/ErrorAnalysisInput.h"
#include "exercise/ResultScreenOpener.h"

#include "widgets/Botonera.h"
#include "db/Cliente.h"
#include "db/DatabaseError.h"
#include "core/DatabaseErrorMessage.h"
#include "core/ErrorLimits.h"
#include "core/ErrorSound.h"
#include "core/KeyHandling.h"
#include "core/Lookups.h"
#include "core/ProgramState.h"
#include "core/TextConversion.h"
#include "widgets/ElidedLabel.h"
#include "widgets/LiveTextLabel.h"
#include "widgets/NamedControls.h"
#include "widgets/ScreenHelpers.h"
#include "core/TimeHelpers.h"
#include "exercise/Errors_Puls.h"
#include "exercise/Finestra_Resultats.h"
#include "exercise/KeyEventCodes.h"
#include "exercise/KeystrokeScorer.h"
#include "exercise/OnScreenKeyboardColours.h"
#include "exercise/ResultSaveRetry.h"
#include "exercise/ResultSaving.h"
#include "exercise/TypingBox.h"
#include "exercise/OnScreenKeyboard.h"
#include "exercise/txtMecanografia.h"
#include "keyboard/Cp1252.h"
#include "keyboard/KeyboardLayoutTable.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"
#include "widgets/ReturnKeyButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString capsLockFirstText = QStringLiteral(
    "El teclado está activado en mayusculas \r\rPara empezar a realizar el ejercicio debe \r"
    "poner el teclado en minusculas ");
const QString capsLockAfterJudgingText = QStringLiteral(
    "El teclado tiene las mayúsculas activadas \rPara poder realizar el ejercicio debe tener "
    "el teclado en minusculas.");
const QString numLockText = QStringLiteral(
    "El bloque numérico no está activado \rPor favor, active el bloque numérico \r"
    "antes de empezar el ejercicio");
const QString noLessonText = QStringLiteral("No hay lecciones para este curso");
const QString noExerciseText = QStringLiteral("No hay ejercicios disponibles para esta leccion");
const QString coefficientText =
    QStringLiteral("Se ha superado el máximo de coeficiente de error\rDeberá repetir el ejercicio ");
const QString minimumSpeedText =
    QStringLiteral("En el ejercicio realizado no se ha llegado a las pulsaciones mínimas de ");
const QString lessonDoneText = QStringLiteral(
    "Ha finalizado el último ejercicio de la lección\r¿ Desea ver la valoración de la lección ?");

constexpr int messageCoefficient = 14;
constexpr int messageLessonDone = 15;
constexpr int messageNumLock = 16;
constexpr int messageNoLesson = 78;
constexpr int messageNoExercise = 79;

// Least size of a screen with the on-screen keyboard.
const QSize keyboardScreenSize(1000, 800);

// Finger colour of the on-screen keyboard when the centre left it empty.
const QColor paleYellow(255, 255, 185);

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

const KeyboardLayoutTable& keyboardOfLanguage()
{
    static const KeyboardLayoutTable reference;
    return oIdioma && oIdioma->Teclat() ? *oIdioma->Teclat() : reference;
}

QCheckBox* makeCheck(const QString& name, const QString& text, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

} // namespace

ExerciseScreen::ExerciseScreen(const ExerciseScreenSettings& settings, QWidget* parent,
                               MonotonicClock* clock)
    : QDialog(parent), m_settings(settings)
{
    setObjectName(QString::fromLatin1(settings.objectName));
    nColors.fill(paleYellow);
    buildControls(clock);
    m_scorer = std::make_unique<KeystrokeScorer>(txtMecanografia->model());

    // Form load.
    if (chAudio)
        chAudio->setVisible(lVerAudio);
    if (!m_settings.captionsAtOpening) {
        setCaption();
        Traduccio();
    }
}

ExerciseScreen::~ExerciseScreen() = default;

void ExerciseScreen::setRefrescarCursos(std::function<void()> refresh)
{
    refrescarCursos() = std::move(refresh);
}

QFont ExerciseScreen::copyFont()
{
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::Monospace);
    courier.setPointSize(10);
    return courier;
}

void ExerciseScreen::buildControls(MonotonicClock* clock)
{
    lbCurso = namedLabel(QStringLiteral("lbCurso"), m_settings.courseLabel, this);
    QFont heading = lbCurso->font();
    heading.setPointSize(16);
    heading.setBold(true);
    lbCurso->setFont(heading);
    Image1 = namedLabel(QStringLiteral("Image1"), QString(), this);

    Label1 = namedLabel(QStringLiteral("Label1"), QStringLiteral("Alumno:"), this);
    lbAlumno = namedLabel(QStringLiteral("lbAlumno"), QString(), this);
    ElideLabel(lbAlumno); // a long name never pushes the screen off the desktop
    Label8 = namedLabel(QStringLiteral("Label8"), QStringLiteral("Lección:"), this);
    lbLeccion = namedLabel(QStringLiteral("lbLeccion"), QString(), this);
    Label9 = namedLabel(QStringLiteral("Label9"), QStringLiteral("Comentario:"), this);
    lbComentario = namedLabel(QStringLiteral("lbComentario"), QString(), this);

    txtMecanografia = new ::txtMecanografia(this);
    txtMecanografia->setObjectName(QStringLiteral("txtMecanografia"));
    txtCopia = new TypingBox(this);
    txtCopia->setObjectName(QStringLiteral("txtCopia"));
    txtCopia->setFont(copyFont());
    txtCopia->setEnabled(false);

    Finestra_Resultats = new ::Finestra_Resultats(this, clock);
    Finestra_Resultats->setObjectName(QStringLiteral("Finestra_Resultats"));
    Botonera = new ::Botonera(this);
    Botonera->setObjectName(QStringLiteral("Botonera"));

    if (m_settings.keyboard != OnScreenKeyboardRule::None) {
        teclat = new OnScreenKeyboard(this);
        teclat->setObjectName(QStringLiteral("teclat"));
        lbTecla = new LiveTextLabel(this);
        lbTecla->setObjectName(QStringLiteral("lbTecla"));
        lbTecla->setVisible(false);
        lbTecla->setMinimumSize(150, 40);
        Label3 = namedLabel(QStringLiteral("Label3"), QStringLiteral("Dedo a pulsar"), this);
    }

    cmdIniciar = namedButton(QStringLiteral("cmdIniciar"), QStringLiteral("I&niciar"), this);
    cmdImprimir = namedButton(QStringLiteral("cmdImprimir"), QStringLiteral("&Imprimir"), this);
    cmdErrores = namedButton(QStringLiteral("cmdErrores"), QStringLiteral("Err&ores"), this);
    cmdGraficos = namedButton(QStringLiteral("cmdGraficos"), QStringLiteral("&Gráficas"), this);
    cmdValoracion =
        namedButton(QStringLiteral("cmdValoracion"), QStringLiteral("&Valoración lección"), this);
    cmdSalir = namedButton(QStringLiteral("cmdSalir"), QStringLiteral("&Salir"), this);
    cmdErrores->setVisible(ResultScreenOpener::available(ResultScreen::Errores));
    cmdGraficos->setVisible(ResultScreenOpener::available(ResultScreen::Graficos));
    cmdValoracion->setVisible(ResultScreenOpener::available(ResultScreen::Valoracion));

    chInterlinado = makeCheck(QStringLiteral("chInterlinado"),
                              QStringLiteral("&Interlineación automática"), this);
    chBloqueo = makeCheck(QStringLiteral("chBloqueo"), QStringLiteral("&Bloqueo de errores"), this);
    chSonido = makeCheck(QStringLiteral("chSonido"), QStringLiteral("S&onido mensaje de error"), this);
    chSonido->setVisible(m_settings.soundShown);
    chResultados = makeCheck(QStringLiteral("chResultados"),
                             QStringLiteral("Presen&tar resultados"), this);
    chSeleccion = makeCheck(QStringLiteral("chSeleccion"),
                            QStringLiteral("Selección de e&jercicios"), this);
    if (m_settings.speedAdvice) {
        chRitmo = makeCheck(QStringLiteral("chRitmo"), QStringLiteral("&Ritmo de escritura"), this);
        chRitmo->setVisible(false);
        Label4 = namedLabel(QStringLiteral("Label4"), QStringLiteral("Marca el ritmo de escritura"), this);
        Label4->setVisible(false);
        chAudio = makeCheck(QStringLiteral("chAudio"), QStringLiteral("Sistema de &audio"), this);
        Label2[0] = namedLabel(QStringLiteral("Label2_0"),
                              QStringLiteral("No quiera correr demasiado, procure copiar los ejercicios "
                                             "a un ritmo cómodo y sin cometer muchos errores."),
                              this);
        Label2[0]->setWordWrap(true);
        Label3 = namedLabel(QStringLiteral("Label3"),
                           QStringLiteral("No se preocupe por la velocidad; se adquiere sola."), this);
        Label3->setWordWrap(true);
    }

    // The last key pressed, in its frame.
    auto* lastKey = new QFrame(this);
    lastKey->setObjectName(QStringLiteral("shLletra"));
    lastKey->setFrameStyle(QFrame::Box | QFrame::Plain);
    const int lastKeyIndex = m_settings.singleLastKeyCaption ? 0 : 1;
    Label2[lastKeyIndex] = namedLabel(m_settings.singleLastKeyCaption
                                         ? QStringLiteral("Label2")
                                         : QStringLiteral("Label2_1"),
                                     QStringLiteral("Última tecla pulsada"), lastKey);
    lbLletra = new LiveTextLabel(lastKey);
    lbLletra->setObjectName(QStringLiteral("lbLletra"));
    lbLletra->setAlignment(Qt::AlignCenter);
    QFont big = lbLletra->font();
    big.setPointSize(18);
    big.setBold(true);
    lbLletra->setFont(big);
    // A fixed size, room for the widest key, centred in the room the frame gives it: a new
    // key's text does not ask the screen for a new layout.
    const QFontMetrics bigMetrics(big);
    lbLletra->setFixedSize(qMax(36, bigMetrics.horizontalAdvance(QStringLiteral("WW"))),
                           qMax(36, bigMetrics.height()));
    auto* lastKeyRoom = new QWidget(lastKey);
    auto* lastKeyRoomLayout = new QVBoxLayout(lastKeyRoom);
    lastKeyRoomLayout->setContentsMargins(0, 0, 0, 0);
    lastKeyRoomLayout->addWidget(lbLletra, 0, Qt::AlignCenter);
    auto* lastKeyLayout = new QVBoxLayout(lastKey);
    lastKeyLayout->addWidget(Label2[lastKeyIndex]);
    lastKeyLayout->addWidget(lastKeyRoom);

    shPausa = new QFrame(this);
    shPausa->setObjectName(QStringLiteral("shPausa"));
    shPausa->setFrameStyle(QFrame::Box | QFrame::Plain);
    lbPausa = namedLabel(QStringLiteral("lbPausa"), QStringLiteral("EN PAUSA ..."), shPausa);
    QFont pauseFont = lbPausa->font();
    pauseFont.setBold(true);
    lbPausa->setFont(pauseFont);
    auto* pauseLayout = new QVBoxLayout(shPausa);
    pauseLayout->addWidget(lbPausa);
    shPausa->setVisible(false);
    lbPausa->setVisible(false);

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
        if (w)
            options->addWidget(w);
    options->addStretch();

    auto* middle = new QVBoxLayout;
    middle->addWidget(Botonera, 0, Qt::AlignLeft);
    if (m_settings.speedAdvice) {
        middle->addWidget(Label2[0]);
        middle->addWidget(Label3);
    }
    middle->addStretch();

    auto* buttons = new QGridLayout;
    buttons->addWidget(cmdIniciar, 0, 0);
    buttons->addWidget(cmdImprimir, 0, 1);
    buttons->addWidget(cmdErrores, 1, 0);
    buttons->addWidget(cmdGraficos, 1, 1);
    buttons->addWidget(cmdValoracion, 2, 0);
    buttons->addWidget(cmdSalir, 2, 1);

    m_sideArea = new QGridLayout;
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(options);
    bottom->addLayout(middle, 1);
    bottom->addLayout(m_sideArea);
    bottom->addWidget(lastKey);
    bottom->addLayout(buttons);

    m_textColumn = new QVBoxLayout;
    m_textColumn->addWidget(txtMecanografia, 2);
    m_textColumn->addWidget(txtCopia, 2);

    // Below its least size the screen scrolls rather than cut its controls.
    auto* main = new QVBoxLayout(scrollingContent(this));
    main->addLayout(top);
    main->addLayout(who);
    main->addLayout(m_textColumn, 4);
    main->addWidget(Finestra_Resultats, 0, Qt::AlignHCenter);
    if (teclat) {
        // The keyboard with the finger of the key due beside it.
        auto* finger = new QVBoxLayout;
        finger->addWidget(Label3);
        finger->addWidget(lbTecla);
        finger->addStretch();
        auto* keyboardRow = new QHBoxLayout;
        keyboardRow->addWidget(teclat, 1);
        keyboardRow->addLayout(finger);
        main->addLayout(keyboardRow, 3);
    }
    main->addLayout(bottom);

    connect(cmdIniciar, &QPushButton::clicked, this, &ExerciseScreen::cmdIniciar_Click);
    connect(cmdImprimir, &QPushButton::clicked, this, &ExerciseScreen::cmdImprimir_Click);
    connect(cmdErrores, &QPushButton::clicked, this, &ExerciseScreen::cmdErrores_Click);
    connect(cmdGraficos, &QPushButton::clicked, this, &ExerciseScreen::cmdGraficos_Click);
    connect(cmdValoracion, &QPushButton::clicked, this, &ExerciseScreen::cmdValoracion_Click);
    connect(cmdSalir, &QPushButton::clicked, this, &ExerciseScreen::cmdSalir_Click);
    connect(chSeleccion, &QCheckBox::toggled, this, &ExerciseScreen::chSeleccion_Click);
    connect(Botonera, &::Botonera::ClickGeneral, this, &ExerciseScreen::Carregar_Exercici);
    connect(txtCopia, &TypingBox::KeyDown, this, &ExerciseScreen::txtCopia_KeyDown,
            Qt::DirectConnection);
    connect(txtCopia, &TypingBox::KeyPress, this, &ExerciseScreen::txtCopia_KeyPress,
            Qt::DirectConnection);
}

// Captions -------------------------------------------------------------------------------

QString ExerciseScreen::translated(const QString& spanish,
                                   QString ExerciseScreenTexts::*member) const
{
    if (!oIdioma)
        return spanish;
    return oIdioma->Traduccio(spanish, m_settings.texts(*oIdioma).*member);
}

QString ExerciseScreen::captionIniciar() const
{
    return translated(QStringLiteral("I&niciar"), &ExerciseScreenTexts::BotonIniciar);
}
QString ExerciseScreen::captionParar() const
{
    return translated(QStringLiteral("Pa&rar"), &ExerciseScreenTexts::BotonParar);
}
QString ExerciseScreen::captionPausa() const
{
    return translated(QStringLiteral("&Pausa"), &ExerciseScreenTexts::BotonPausa);
}
QString ExerciseScreen::captionReanudar() const
{
    return translated(QStringLiteral("&Reanudar"), &ExerciseScreenTexts::BotonReanudar);
}
QString ExerciseScreen::captionImprimir() const
{
    return oIdioma ? oIdioma->Traduccio(QStringLiteral("&Imprimir"), oIdioma->Imprimir())
                   : QStringLiteral("&Imprimir");
}

void ExerciseScreen::setCaption()
{
    setWindowTitle(translated(m_settings.caption, &ExerciseScreenTexts::Caption));
}

void ExerciseScreen::Traduccio()
{
    Finestra_Resultats->setTraduccio(oIdioma);
    if (teclat)
        teclat->setTraduccio(oIdioma);
    if (!oIdioma || oIdioma->Idioma() == 0)
        return;
    const ExerciseScreenTexts t = m_settings.texts(*oIdioma);
    lbCurso->setText(t.Curso);
    Label8->setText(t.Leccion);
    Label9->setText(t.Comentario);
    Label1->setText(t.Alumno);
    Label2[m_settings.singleLastKeyCaption ? 0 : 1]->setText(t.UltimaTecla);
    if (m_settings.speedAdvice) {
        Label2[0]->setText(t.NoQuiera);
        Label3->setText(t.NoSePreocupe);
    }
    chInterlinado->setText(t.InterlineacionAuto);
    chBloqueo->setText(t.Bloqueo);
    chSeleccion->setText(t.SeleccionEjercicios);
    chResultados->setText(t.PresentarResultados);
    // The hidden sound box of the keyboard screens keeps its Spanish caption.
    if (m_settings.soundShown)
        chSonido->setText(t.Sonido);
    cmdSalir->setText(oIdioma->Salir());
    cmdErrores->setText(t.BotonErrores);
    cmdGraficos->setText(t.BotonGraficos);
    cmdValoracion->setText(t.BotonValoracion);
    cmdImprimir->setText(oIdioma->Imprimir());
    cmdIniciar->setText(t.BotonIniciar);
}

// Opening --------------------------------------------------------------------------------

void ExerciseScreen::Activar()
{
    if (Preparar())
        exec();
}

bool ExerciseScreen::Preparar()
{
    Centrar_Formulari(this);
    // The keyboard needs more room than the screens without it; the window, title bar
    // included, stays inside the desktop's free area.
    if (!Pantalla_Petita())
        fitWindowToScreen(this, teclat ? size().expandedTo(keyboardScreenSize) : size());
    if (m_settings.captionsAtOpening)
        setCaption();
    const QString name = Nom_Alumno(nAlumnoActual);
    lbAlumno->setText(m_settings.upperCaseStudent ? name.toUpper() : name);
    lbComentario->clear();
    lbLeccion->clear();
    lbLletra->clear();
    lPrimeraVegada = true;
    readOptions();
    if (m_settings.captionsAtOpening)
        Traduccio();  // after the colours, so the keys take them
    oErrors = std::make_unique<Errors_Puls>();
    oErrors->setTeclat(keyboardOfLanguage());
    lSuperat = false;
    Limits_Error(m_settings.courseType, nCoefMaxim, nPenalitzacio);
    if (!openLesson())
        return false;
    if (lbTecla) {
        lbTecla->clear();
        lbTecla->setVisible(true);
        teclat->setLabel_ProximDit(lbTecla);
    }
    Carregar_Exercici();
    opening();
    return true;
}

void ExerciseScreen::readOptions()
{
    Recordset config = oCliente->ObrirRecordset(QStringLiteral("SELECT * FROM CONFIG"));
    const bool hasRow = config.RecordCount() > 0;
    auto flag = [&](const char* column) {
        return hasRow && config.Fields(QString::fromLatin1(column)).toBool();
    };

    findChild<QFrame*>(QStringLiteral("shLletra"))->setVisible(flag("ULT_TECLA"));
    chSonido->setChecked(flag("so_Error"));
    // The sound is loaded as the screen opens, not at the first wrong key.
    if (chSonido->isChecked() || m_settings.soundShown)
        prepareErrorSound();
    lControlPPM = m_settings.minimumSpeed && flag("ejer_ppm");

    if (teclat) {
        static const char* const colourColumns[5] = {"col_men", "col_anu", "col_med", "col_ind",
                                                     "col_pul"};
        for (int i = 0; i < 5; ++i) {
            const QVariant stored =
                hasRow ? config.Fields(QString::fromLatin1(colourColumns[i])).Value() : QVariant();
            nColors[i] = stored.isNull() || stored.toString().trimmed().isEmpty()
                             ? paleYellow
                             : colourFromStored(stored);
        }
        if (m_settings.keyboard == OnScreenKeyboardRule::ColouredAtOpening)
            passColoursToKeyboard();
    }

    if (hasRow) {
        chInterlinado->setChecked(flag("INTERLINEA"));
        chBloqueo->setChecked(flag("BLOQUEO"));
        if (chAudio)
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

void ExerciseScreen::passColoursToKeyboard()
{
    teclat->setColor_Menique(nColors[0]);
    teclat->setColor_Anular(nColors[1]);
    teclat->setColor_Medio(nColors[2]);
    teclat->setColor_Indice(nColors[3]);
    teclat->setColor_Pulgar(nColors[4]);
}

bool ExerciseScreen::openLesson()
{
    const bool refuse = m_settings.missingLesson == MissingLessonRule::RefuseWithMessage;
    Recordset lesson = oCliente->ObrirRecordset(
        QStringLiteral("SELECT NOMBRE FROM LECCIONES WHERE CURSO=? AND CODIGO=?"), {Curso, Leccion});
    const bool hasLesson = lesson.RecordCount() > 0;
    const QString lessonName = hasLesson ? lesson.Fields(0).toString() : QString();
    lesson.Close();
    if (!hasLesson && refuse) {
        oIdioma->MessageBox(noLessonText, vbExclamation, windowTitle(), messageNoLesson);
        return false;
    }
    lbLeccion->setText(QStringLiteral(" ") + QString::number(Leccion) + QStringLiteral(" - ")
                       + lessonName);

    rsExercicis = oCliente->ObrirRecordset(
        QStringLiteral("SELECT * FROM EJERCICIOS WHERE CURSO=? AND LECCION=? ORDER BY EJERCICIO"),
        {Curso, Leccion});
    m_hasExercise = rsExercicis.RecordCount() > 0;
    if (!m_hasExercise && refuse) {
        oIdioma->MessageBox(noExerciseText, vbExclamation, windowTitle(), messageNoExercise);
        return false;
    }
    // Exercise 0 or one the lesson does not have opens the lesson's first exercise.
    if (m_hasExercise && !rsExercicis.FindFirst({{QStringLiteral("EJERCICIO"), Ejercicio}}))
        rsExercicis.MoveFirst();
    Botonera->setRecordset(rsExercicis);
    return true;
}

QString ExerciseScreen::commentLine(int exercise, const QString& comment) const
{
    if (m_settings.comment == CommentForm::Compact)
        return QString::number(exercise) + QLatin1Char('-') + comment;
    return QStringLiteral(" ") + QString::number(exercise) + QStringLiteral(" - ") + comment;
}

QVariant ExerciseScreen::exerciseField(const QString& column) const
{
    if (!m_hasExercise || rsExercicis.Eof() || rsExercicis.Bof())
        return {};
    return rsExercicis.Fields(column).Value();
}

void ExerciseScreen::Carregar_Exercici()
{
    // An attempt under way belongs to the exercise shown so far: it ends unstored.
    if (m_running) {
        m_showingAnother = true;
        cmdIniciar_Click();
        m_showingAnother = false;
    }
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
    const int course = rsExercicis.Fields(QStringLiteral("Curso")).toInt();
    const int lesson = rsExercicis.Fields(QStringLiteral("Leccion")).toInt();
    lbComentario->setText(commentLine(exercise, rsExercicis.Fields(QStringLiteral("Comentario")).toString()));
    const QString texto = rsExercicis.Fields(QStringLiteral("Texto")).toString();
    txtMecanografia->setText(m_settings.convertModelText
                                 ? Convertir_Texte(texto, course, lesson, exercise)
                                 : texto);
    // The pacing rate: the exercise's own, except on the speed course, whose rhythm option
    // paces the text over the exercise's time (set at the start).
    if (!m_settings.speedAdvice)
        txtMecanografia->Velocitat_Texte =
            rsExercicis.Fields(QStringLiteral("Velocidad")).toDouble();
    Finestra_Resultats->setExercici(exercise);
    if (teclat)
        teclat->setLletra_Visible(false);
    cmdIniciar->setText(captionIniciar());
    txtCopia->clear();
    Finestra_Resultats->setPresentar_Resultats(false);
    Curso = course;
    Leccion = lesson;
    Ejercicio = exercise;
    m_exerciseTime = rsExercicis.Fields(QStringLiteral("tiempo")).toString();
    nPPMMinim = lControlPPM ? rsExercicis.Fields(QStringLiteral("PPM")).toInt() : 0;
    Estat_Botons(false);
}

void ExerciseScreen::Estat_Botons(bool flag)
{
    cmdIniciar->setEnabled(!flag && m_hasExercise);
    cmdErrores->setEnabled(flag);
    cmdImprimir->setEnabled(flag && printoutAvailable());
}

void ExerciseScreen::chSeleccion_Click()
{
    Botonera->setEnabled(chSeleccion->isChecked());
}

void ExerciseScreen::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ReturnKeyButton::showFocus(cmdIniciar);
}

// Attempt --------------------------------------------------------------------------------

void ExerciseScreen::cmdIniciar_Click()
{
    lbLletra->clear();
    startPressed();
    const bool start = cmdIniciar->text() == captionIniciar();
    if (start) {
        if (m_settings.startLock == StartLockRule::CapsLockFirst && Majuscules_Activades()) {
            MsgBox(capsLockFirstText, vbCritical, windowTitle());
            return;
        }
        // A refused start keeps the last run's letters for the error analysis, except on the
        // keypad screen, which renews them before judging.
        const bool renewFirst = m_settings.startLock != StartLockRule::CapsLockAfterJudging;
        if (renewFirst)
            newErrorModel();
        if (!lPrimeraVegada && m_resultPending && !resultCheck())
            return;
        if (startLockRefuses())
            return;
        if (!renewFirst)
            newErrorModel();
        runStarting();
        startAttempt();
    } else {
        stopAttempt();
        runStopped(m_showingAnother);
    }

    const bool stopped = !start;
    for (QPushButton* b : {cmdErrores, cmdGraficos, cmdValoracion})
        b->setEnabled(stopped);
    // While idle the button prints, which waits for the error analysis.
    cmdImprimir->setEnabled(!stopped || printoutAvailable());
    for (QCheckBox* c : {chInterlinado, chBloqueo, chRitmo, chSonido, chAudio, chResultados})
        if (c)
            c->setEnabled(stopped);
    chSeleccion->setEnabled(lSeleccio && stopped);
    // The typing box is off now: Space or Enter starts the next run (a completed run then
    // moves the focus on to its errors).
    if (stopped)
        ReturnKeyButton::showFocus(cmdIniciar);
}

void ExerciseScreen::newErrorModel()
{
    oErrors = std::make_unique<Errors_Puls>();
    oErrors->setTeclat(keyboardOfLanguage());
    oLletres.clear();
}

// The lock key tested once the last run was judged: true when it refuses the start (said).
bool ExerciseScreen::startLockRefuses()
{
    switch (m_settings.startLock) {
    case StartLockRule::CapsLockFirst:
        return false;
    case StartLockRule::CapsLockAfterJudging:
        if (!teclat->BLOQ_MAY())
            return false;
        MsgBox(capsLockAfterJudgingText, vbCritical, windowTitle());
        return true;
    case StartLockRule::NumLockAfterJudging:
        // The judged run is done with even when the keypad is off.
        lSuperat = false;
        lPrimeraVegada = false;
        if (teclat->BLOQ_NUM())
            return false;
        oIdioma->MessageBox(numLockText, vbExclamation, windowTitle(), messageNumLock);
        return true;
    }
    return false;
}

void ExerciseScreen::startAttempt()
{
    lSuperat = false;
    lPrimeraVegada = false;
    m_resultPending = false;

    txtCopia->setEnabled(true);
    cmdIniciar->setText(captionParar());
    cmdImprimir->setText(captionPausa());

    txtMecanografia->setnRetardo(0);
    txtMecanografia->setSeguent_Posicio(1);
    const int first = txtMecanografia->Seguent_lletra();
    if (teclat) {
        if (m_settings.keyboard == OnScreenKeyboardRule::KeypadColouredAtStart) {
            passColoursToKeyboard();
            teclat->setTeclat_Numeric(true);
        }
        teclat->setLletra_Visible(true);
        teclat->setProxima_lletra(first);
    }

    txtCopia->clear();
    txtCopia->setSelColor(Qt::black);
    txtCopia->setFocus();

    Finestra_Resultats->setActivar(true);
    Finestra_Resultats->setPresentar_Resultats(chResultados->isChecked());
    Finestra_Resultats->setTiempo_Final(runTimeLimit(cTempsConfig, m_exerciseTime));
    Finestra_Resultats->setPenalizacion(nPenalitzacio);
    Finestra_Resultats->setObjecte_SuperarTemps(this);

    // "1:30:00" is an hour and a half, whatever places the stored text's digits stand in.
    if (m_settings.speedAdvice)
        txtMecanografia->Velocitat_Texte =
            static_cast<float>(durationSeconds(m_exerciseTime).value_or(Hora_Segons(m_exerciseTime)));
    txtMecanografia->setMetronomo(chRitmo && chRitmo->isChecked());

    m_scorer->start(oErrors.get());
    m_running = true;
}

void ExerciseScreen::stopAttempt()
{
    m_running = false;
    // The error analysis shows the run that ended here, stored or not.
    Calcular_Errors();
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
    if (teclat)
        teclat->setLletra_Visible(false);
}

void ExerciseScreen::txtCopia_KeyDown(int& KeyCode, int)
{
    if (Tecla_Moviment(KeyCode))
        KeyCode = 0;
}

void ExerciseScreen::txtCopia_KeyPress(int& KeyAscii)
{
    if (!m_running || Finestra_Resultats->Pausa()) {
        KeyAscii = 0;
        return;
    }
    // Whatever was typed goes at the end of the text, where a wrong key shows in red.
    txtCopia->moveCursor(QTextCursor::End);
    txtCopia->setSelColor(Qt::black);
    lbLletra->setText(lastKeyShown(KeyAscii, txtCopia->typedCharacter()));

    ScoringOptions options{chBloqueo->isChecked(), chInterlinado->isChecked(), lWin2000, nWinXP};
    adjustScoring(options);
    m_scorer->setOptions(options);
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
    keyJudged(r);
    const int next = txtMecanografia->Seguent_lletra();
    if (r.finished) {
        // The last key goes into the box before the attempt is stored, so the stored text
        // has it.
        typeIntoBox(k);
        KeyAscii = 0;
        finishAttempt();
        return;
    }
    if (teclat)
        teclat->setProxima_lletra(next);
    KeyAscii = k;
}

void ExerciseScreen::typeIntoBox(int code)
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

void ExerciseScreen::finishAttempt()
{
    Finestra_Resultats->setActivar(false);
    if (teclat)
        teclat->setLletra_Visible(false);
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
        ReturnKeyButton::showFocus(cmdErrores);
    else
        ReturnKeyButton::showFocus(cmdIniciar);
}

void ExerciseScreen::cmdImprimir_Click()
{
    if (cmdImprimir->text() == captionImprimir()) {
        openResultScreen(ResultScreen::ImprimirErrores);
        return;
    }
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

void ExerciseScreen::pauseRun()
{
    if (m_running && cmdImprimir->text() == captionPausa())
        cmdImprimir_Click();
}

void ExerciseScreen::Final_Cronometro()
{
    Finestra_Resultats->setActivar(false);
    if (teclat)
        teclat->setLletra_Visible(false);
    lSuperat = false;
    if (m_running)
        cmdIniciar_Click();
}

// Result ---------------------------------------------------------------------------------

void ExerciseScreen::Calcular_Errors()
{
    oMans[0] = oErrors->errors_ma(1);
    oMans[1] = oErrors->errors_ma(2);
    oFiles = oErrors->errors_files();
    oLletres.clear();
    oErrors->Errors_lletra(oLletres);
}

ExerciseResult ExerciseScreen::resultOfAttempt() const
{
    ExerciseResult r;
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

bool ExerciseScreen::Guardar_Resultats()
{
    Calcular_Errors();
    return saveExerciseResultWithRetry(*oCliente, resultOfAttempt(), nAlumnoActual, windowTitle());
}

bool ExerciseScreen::resultCheck()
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

bool ExerciseScreen::Seguent_Exercici(bool& moved)
{
    rsExercicis.MoveNext();
    moved = !rsExercicis.Eof();
    if (!moved) {
        // Stay on the last exercise, so the screen still shows one until it closes.
        rsExercicis.MoveLast();
        return false;
    }
    Carregar_Exercici();
    return true;
}

// Result buttons and closing ---------------------------------------------------------------

void ExerciseScreen::openResultScreen(ResultScreen screen)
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
    // Back from the screen it opened, Enter starts the next run, not the screen again.
    if (!m_running)
        ReturnKeyButton::showFocus(cmdIniciar);
}

void ExerciseScreen::Omplir_Errores(ErrorAnalysisInput& errores) const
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
    errores.lbEjercicio =
        m_settings.analysisExerciseLine == AnalysisExerciseLine::NumberThenComment
            ? QStringLiteral(" ") + QString::number(Ejercicio) + QStringLiteral(" - ")
                  + lbComentario->text()
            : lbComentario->text();
    const auto fingers = [](const tDef_Ma& m) {
        return m.nMenique + m.nAnular + m.nMedio + m.nIndice + m.nPulgar;
    };
    errores.HiHaErrors = fingers(oMans[0]) + fingers(oMans[1]) >= 1;
    errores.mans = oMans;
    errores.files = oFiles;
    errores.lletres = oLletres;
    errores.oResultats = Finestra_Resultats;
}

void ExerciseScreen::cmdErrores_Click()
{
    openResultScreen(ResultScreen::Errores);
}

void ExerciseScreen::cmdGraficos_Click()
{
    openResultScreen(ResultScreen::Graficos);
}

void ExerciseScreen::cmdValoracion_Click()
{
    openResultScreen(ResultScreen::Valoracion);
}

void ExerciseScreen::cmdSalir_Click()
{
    leaving();
    Finestra_Resultats->setActivar(false);
    m_running = false;
    accept();
    // Leaving never waits on the data: the lists are refreshed once the screen has gone, and
    // lists that cannot be read then are the main window's to refresh once the data answers.
    if (const std::function<void()> refresh = refrescarCursos())
        QTimer::singleShot(0, qApp, [refresh] {
            try {
                refresh();
            } catch (const DatabaseError& e) {
                LogDatabaseError(e);
            }
        });
}

void ExerciseScreen::closeEvent(QCloseEvent* event)
{
    leaving();
    Finestra_Resultats->setActivar(false);
    m_running = false;
    QDialog::closeEvent(event);
}

void ExerciseScreen::keyPressEvent(QKeyEvent* event)
{
    // The screen closes through its exit button or the window's close box, never by Escape.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
