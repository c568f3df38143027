/*
 * Builds the main window and links its menus, lists and status strips to the session of the
 * current user. Menu items, toolbar buttons and calls from code run through actions_, which opens
 * screens through opener_ or calls back into the window. Form_Load shows the window and queues
 * handOver, which passes control to the start-up steps; Refrescar_usuari then redraws everything
 * that depends on nAlumnoActual and lProfesor. Leaving goes through exitItem, and lSalidaHecha
 * records that it has been done. The constructor must create the widgets, the opener and the
 * actions in that order, since each needs the one before.
 */
#include "app/Principal.h"
#include "widgets/ElidedLabel.h"

#include "app/ExerciseLauncherScreens.h"
#include "app/ResultScreens.h"
#include "reports/DocumentWordOutput.h"

#include "administration/GuardarDisket.h"
#include "administration/Messaging.h"
#include "administration/Usuario.h"
#include "core/Backup.h"
#include "db/Cliente.h"
#include "core/CourseLauncher.h"
#include "core/DatabaseErrorMessage.h"
#include "app/CourseLists.h"
#include "app/ExitBackupProgress.h"
#include "app/MailIcon.h"
#include "app/MainMenu.h"
#include "app/MenuActions.h"
#include "app/MenuActionsScreens.h"
#include "app/MenuModel.h"
#include "app/MenuVisibility.h"
#include "core/ProgramState.h"
#include "widgets/ScreenHelpers.h"
#include "db/SettingsFile.h"
#include "app/Splash.h"
#include "app/StartAndExit.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"
#include "localisation/MsgBoxCodes.h"
#include "localisation/OwnMessages.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyle>
#include <QLabel>
#include <QMenuBar>
#include <QSet>
#include <QSplitter>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The actions keep a reference to this one opener; it forwards to whichever is installed.
class ForwardingOpener : public ScreenOpener
{
public:
    // Not owned. While it is null no screen exists and open() does nothing.
    ScreenOpener* target = nullptr;
    bool exists(const QString& screen) const override { return target && target->exists(screen); }
    void open(const ScreenRequest& request) override
    {
        if (target)
            target->open(request);
    }
};

// Twips of the list columns at load, first to last (one pixel is 15 twips at 96 dpi).
constexpr int ColumnTwips[] = {5000, 600, 550, 450, 450, 750, 750, 650};
// The same on a screen wider than 800 pixels, set at the first activation.
constexpr int LargeScreenColumnTwips[] = {4500, 1050, 1050, 800, 800, 1000, 1000, 900};

// The done-texts list's columns at their widths in twips, yet none narrower than its heading:
// the twips were chosen for another system's font, and "PPM Brutas" lost its first letter.
// What the figures' columns gain is taken from the exercise name's, so the list keeps its width.
void setFittedColumnWidths(QTreeWidget* list, const int (&twips)[8])
{
    const QHeaderView* header = list->header();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // The space a heading needs in the header's own font, with four header margins added so the
    // text does not touch the edges.
    const auto headingWidth = [&](int column) {
        return header->fontMetrics().horizontalAdvance(list->headerItem()->text(column)) + 4 * margin;
    };
    // Pixels by which columns 1 to 7 together exceed their planned widths; column 0 gives them
    // back below.
    int gained = 0;
    for (int column = 1; column < 8; ++column) {
        // Example: 600 twips are 40 pixels. If the heading needs 52, the column gets 52 and gained
        // grows by 12.
        const int width = std::max(twips[column] / 15, headingWidth(column));
        gained += width - twips[column] / 15;
        list->setColumnWidth(column, width);
    }
    // With 5000 twips and 12 pixels gained, the name column gets 333 - 12 = 321. It never goes
    // below its own heading, and in that case the columns together grow wider than planned.
    list->setColumnWidth(0, std::max(twips[0] / 15 - gained, headingWidth(0)));
}

// Makes a grey framed strip around one label. The label comes by reference: a null pointer is
// filled with a new label that carries labelName, while an existing one keeps its name and is
// moved into the frame by the layout.
QFrame* strip(QWidget* parent, const QString& name, QLabel*& label, const QString& labelName)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::StyledPanel);
    // A child widget does not paint its palette's Window colour by itself, so without this the
    // grey set below would not show.
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    frame->setPalette(palette);
    if (!label) {
        label = new QLabel(frame);
        label->setObjectName(labelName);
    }
    // A long name or centre is cut, never widening the window.
    ElideLabel(label);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(4, 1, 4, 1);
    layout->addWidget(label, 1);
    return frame;
}

QString upper(const QString& text)
{
    return text.toUpper();
}

// The query must call its count TOTAL, the name the value is read by. A result without rows counts
// as 0.
int configCount(const QString& sql)
{
    Recordset rs = oCliente->ObrirRecordset(sql);
    const int total = rs.RecordCount() > 0 ? rs.Fields(QStringLiteral("TOTAL")).toInt() : 0;
    rs.Close();
    return total;
}

ForwardingOpener& forwarding(ScreenOpener* opener)
{
    // The cast is unchecked. It holds because the constructor stores a ForwardingOpener in opener_
    // and setScreenOpener changes its target, not the pointer.
    return *static_cast<ForwardingOpener*>(opener);
}

} // namespace

Principal::Principal(QWidget* parent) : QMainWindow(parent)
{
    installProgramExerciseScreens();
    installProgramResultScreens();
    // Static, so the address passed to install stays valid after the constructor returns.
    static DocumentWordOutput wordOutput;
    WordOutput::install(&wordOutput);
    setObjectName(QStringLiteral("Principal"));
    buildWindow();

    auto forwardingOpener = std::make_unique<ForwardingOpener>();
    // The callbacks capture this and run later, from inside a screen. Leaving passes false to
    // Sortir, which keeps the day's backup in the exit.
    ownOpener_ = std::make_unique<ProgramScreens>(this, [this] { mnuAyuda_Click(50); }, [this] { Sortir(false); },
                                                  [this] { hideMailIcons(); }, [this] { afterNewSchoolYear(); },
                                                  [this] { endSession(); });
    forwardingOpener->target = ownOpener_.get();
    // Ownership moves to the plain pointer opener_, which the destructor deletes.
    opener_ = forwardingOpener.release();

    MenuActionHost host;
    host.caption = [this] { return windowTitle(); };
    host.accesCurs = [](int course) { return Acces_Curs(course); };
    host.firstDoneText = [this](int& course, int& lesson) { return firstDoneText(course, lesson); };
    // After the settings screen: unless they ended the program (a first run abandoned).
    host.refrescarUsuari = [this] {
        // Refreshing after the exit has been done would read a database that exitItem's tancarBD
        // hook closes.
        if (!lSalidaHecha)
            Refrescar_usuari();
    };
    host.canviAlumne = [this] { changeStudent(); };
    host.sortir = [this] { exitItem(); };
    actions_ = std::make_unique<MenuActions>(*opener_, std::move(host));

    // The lambda looks actions_ up at each trigger, so menu clicks and the mnu..._Click methods
    // end in the same run().
    connect(menu_, &MainMenu::triggered, this, [this](const QString& array, int index) { actions_->run(array, index); });
    connect(menu_, &MainMenu::buttonClicked, this, &Principal::Toolbar1_ButtonClick);
    unload_ = [this] {
        hide();
        // Queued, so the program also ends when the exit comes before the event loop runs.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    };
    // The login is created anew for each session. Any result except Cancelled counts as logged in,
    // and false makes endSession leave the program.
    login_ = [this] {
        Usuario login(this);
        login.setDisplay(this);
        return login.Activar() != Usuario::Cancelled;
    };
    // Has to come last, because it asks actions_ which items are available and sets the state of
    // the widgets in menu_.
    disableMissingScreens();
}

Principal::~Principal()
{
    // The actions hold a reference to *opener_, so they go first; the other way round they would
    // refer to a deleted object for a moment.
    actions_.reset();
    delete opener_;
}

void Principal::buildWindow()
{
    resize(1024, 700);
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    addToolBar(Toolbar1);
    // Needs both the menu bar and the toolbar, which is why the toolbar is created first.
    menu_ = new MainMenu(menuBar(), Toolbar1, this);
    // Each array is looked up by the name used in the menu table and is keyed by index, so
    // mnuArchivos.value(10) is the item (mnuArchivos, 10).
    mnuOpcion = menu_->array(QStringLiteral("mnuOpcion"));
    mnuArchivos = menu_->array(QStringLiteral("mnuArchivos"));
    mnuAprendizaje = menu_->array(QStringLiteral("mnuAprendizaje"));
    mnuVelocidad = menu_->array(QStringLiteral("mnuVelocidad"));
    mnuPruebasAd = menu_->array(QStringLiteral("mnuPruebasAd"));
    mnuSegui = menu_->array(QStringLiteral("mnuSegui"));
    mnuSeguiAd = menu_->array(QStringLiteral("mnuSeguiAd"));
    mnuGrafico = menu_->array(QStringLiteral("mnuGrafico"));
    mnuGrafSeguiAdmin = menu_->array(QStringLiteral("mnuGrafSeguiAdmin"));
    mnuMensajes = menu_->array(QStringLiteral("mnuMensajes"));
    mnuHerram = menu_->array(QStringLiteral("mnuHerram"));
    mnuAyuda = menu_->array(QStringLiteral("mnuAyuda"));
    // These three are single controls, which the table stores with index -1.
    mnuOpcion7 = menu_->item(QStringLiteral("mnuOpcion7"), -1);
    mnuOpcion8 = menu_->item(QStringLiteral("mnuOpcion8"), -1);
    mnuOpcion6 = menu_->item(QStringLiteral("mnuOpcion6"), -1);

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);
    // The course list, the done-texts list, the last text, their headings and the status
    // captions belong to the course lists; the window places them.
    lists_ = new CourseLists(central);
    // The window's own members point at the widgets of lists_, so both sides change the same
    // objects and there is nothing to synchronise.
    lstCursos = lists_->lstCursos;
    lstTextos = lists_->lstTextos;
    txtUltimoTexto = lists_->txtUltimoTexto;
    Label1 = lists_->Label1;
    Estado = lists_->Estado;

    // Left column: heading and course list.
    auto* left = new QWidget(central);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(2);
    Picture3[0] = strip(left, QStringLiteral("Picture3_0"), Label1[0], QStringLiteral("Label1_0"));
    leftLayout->addWidget(Picture3[0]);
    leftLayout->addWidget(lstCursos, 1);

    // Right column: heading, done texts, text of the chosen exercise.
    auto* right = new QWidget(central);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(2);
    Picture3[1] = strip(right, QStringLiteral("Picture3_1"), Label1[1], QStringLiteral("Label1_1"));
    picBarraHorit = new QSplitter(Qt::Vertical, right);
    picBarraHorit->setObjectName(QStringLiteral("picBarraHorit"));
    picBarraHorit->addWidget(lstTextos);
    picBarraHorit->addWidget(txtUltimoTexto);
    picBarraHorit->setChildrenCollapsible(false);
    // Starting sizes in pixels. restoreBars replaces them when a usable pair was stored.
    picBarraHorit->setSizes({320, 260});
    rightLayout->addWidget(Picture3[1]);
    rightLayout->addWidget(picBarraHorit, 1);

    picBarra = new QSplitter(Qt::Horizontal, central);
    picBarra->setObjectName(QStringLiteral("picBarra"));
    picBarra->addWidget(left);
    picBarra->addWidget(right);
    picBarra->setChildrenCollapsible(false);
    // Extra width goes to the right column when the window grows, so the course list keeps its
    // size.
    picBarra->setStretchFactor(1, 1);
    picBarra->setSizes({260, 740});
    layout->addWidget(picBarra, 1);

    // Status panels, then the user and centre strips.
    auto* status = new QHBoxLayout;
    status->setSpacing(3);
    for (int i = 0; i < 3; ++i) {
        ctEstado[i] = strip(central, QStringLiteral("ctEstado_%1").arg(i), Estado[i], QStringLiteral("Estado_%1").arg(i));
        // The middle panel gets 3 parts of the width and the outer ones 2 each, so 3/7 and 2/7 of
        // the row.
        status->addWidget(ctEstado[i], i == 1 ? 3 : 2);
    }
    layout->addLayout(status);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(3);
    Picture3[2] = strip(central, QStringLiteral("Picture3_2"), Alumno[2], QStringLiteral("Alumno_2"));
    Picture3[3] = strip(central, QStringLiteral("Picture3_3"), Academia[0], QStringLiteral("Academia_0"));
    // The font can be changed only now, because strip has to provide the label first.
    QFont bold = Academia[0]->font();
    bold.setBold(true);
    Academia[0]->setFont(bold);
    bottom->addWidget(Picture3[2], 7);
    bottom->addWidget(Picture3[3], 5);
    // The array positions 1 and 2 are used as they stand, and a double click on either icon runs
    // the same item, (mnuMensajes, 20).
    for (int i : {1, 2}) {
        auto* icon = new MailIcon(i == 2, central);
        icon->setObjectName(QStringLiteral("Image1_%1").arg(i));
        connect(icon, &MailIcon::doubleClicked, this, [this] { mnuMensajes_Click(20); });
        Image1[i] = icon;
        bottom->addWidget(icon);
    }
    layout->addLayout(bottom);
    setCentralWidget(central);
}

// Replaces where the forwarding opener sends its calls. opener_ itself must stay, since actions_
// refers to it. A null argument brings back the window's own ProgramScreens, and a given opener is
// not owned, so it must outlive its use here.
void Principal::setScreenOpener(ScreenOpener* opener)
{
    forwarding(opener_).target = opener ? opener : ownOpener_.get();
    // Another opener may know other screens, so the availability of the items is worked out again.
    disableMissingScreens();
}

// Replaces the default of hiding the window and quitting. An empty function is allowed: exitItem
// tests it and then unloads nothing.
void Principal::setUnloadHandler(std::function<void()> unload)
{
    unload_ = std::move(unload);
}

// The function must not be empty, because endSession calls it without a test and an empty
// std::function throws.
void Principal::setLogin(std::function<bool()> login)
{
    login_ = std::move(login);
}

void Principal::Traduccio()
{
    // For Spanish nothing is touched, so the captions set when the widgets were built stay. This
    // matters because principalText has no Spanish fallback.
    if (!oIdioma || oIdioma->Idioma() == 0)
        return;
    setWindowTitle(QStringLiteral("Pulsoria Pro ") + cVersion + QLatin1Char(' ') + oIdioma->Caption());
    menu_->Traduccio(*oIdioma);
    Label1[0]->setText(MenuModel::principalText(*oIdioma, "CursosRelacionados"));
    Label1[1]->setText(MenuModel::principalText(*oIdioma, "TextosRealizados"));
    // The order has to match the list's columns, as the headings are assigned by position.
    const char* columns[] = {"lstTextosNombre", "lstTextosFecha", "lstTextosTiempo", "lstTextosPuls",
                             "lstTextosErrores", "lstTextosPPMBrutas", "lstTextosPPMNetas", "lstTextosCoef"};
    QStringList headings;
    for (const char* column : columns)
        headings << MenuModel::principalText(*oIdioma, column);
    lstTextos->setHeaderLabels(headings);
    lstTextos->setToolTip(MenuModel::principalText(*oIdioma, "lstTextosToolTipText"));
}

void Principal::Form_Load()
{
    // The Spanish title comes first; Traduccio replaces it in another language, and after that the
    // title is saved, so what is stored is the final one.
    setWindowTitle(QStringLiteral("Pulsoria Pro ") + cVersion + QStringLiteral(" para Windows"));
    Traduccio();
    SettingsFile::SaveCaptionSetting(windowTitle());
    Sortir_Automatic = false;
    restoreBars();
    lstTextos->header()->setSectionResizeMode(QHeaderView::Interactive);
    for (int column = 3; column < 8; ++column)
        lstTextos->headerItem()->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    // Widths are measured from the heading texts, so this must follow Traduccio.
    setFittedColumnWidths(lstTextos, ColumnTwips);
    titulo::Unload();
    show();
    QApplication::processEvents();
    // Queued after processEvents, so handOver cannot run inside that call. It starts once control
    // is back in the event loop and the window has been shown.
    QTimer::singleShot(0, this, &Principal::handOver);
}

// Gives the start-up steps access to the window and the globals through small functions, so
// StartAndExit needs neither of them directly. The counts are queried when a hook is called, not
// here. loadFinished is emitted after those steps have returned.
void Principal::handOver()
{
    StartAndExitHooks hooks;
    hooks.configRows = [] { return configCount(QStringLiteral("SELECT COUNT(*) AS TOTAL FROM CONFIG")); };
    hooks.studentRows = [] { return configCount(QStringLiteral("SELECT COUNT(*) AS TOTAL FROM ALUMNOS")); };
    hooks.herram = [this](int index) { mnuHerram_Click(index); };
    hooks.refrescarUsuari = [this] { Refrescar_usuari(); };
    hooks.alumnoActual = [] { return nAlumnoActual; };
    hooks.setAlumnoActual = [](int code) { nAlumnoActual = code; };
    hooks.salidaHecha = [] { return lSalidaHecha; };
    StartAndExit(std::move(hooks)).handOver();
    emit loadFinished();
}

void Principal::restoreBars()
{
    const auto read = [](const char* key) {
        // A missing or unreadable value becomes 0, because toFloat returns 0 when it fails.
        return SettingsFile::ReadUser(QLatin1String(SettingsFile::Bars), QLatin1String(key)).toFloat();
    };
    nBarraVX = read("VERTICAL_X");
    nBarraVY = read("VERTICAL_Y");
    nBarraHX = read("HORIT_X");
    nBarraHY = read("HORIT_Y");
    // Both parts must be positive. With 260 and 0, for instance, the pair is ignored and the sizes
    // from buildWindow stay.
    if (nBarraVX > 0 && nBarraVY > 0)
        picBarra->setSizes({qRound(nBarraVX), qRound(nBarraVY)});
    if (nBarraHX > 0 && nBarraHY > 0)
        picBarraHorit->setSizes({qRound(nBarraHX), qRound(nBarraHY)});
}

void Principal::rememberBars()
{
    const QList<int> vertical = picBarra->sizes();
    const QList<int> horizontal = picBarraHorit->sizes();
    // A pane can report size 0, for example while it is hidden. Such a pair is skipped, and the
    // last good one stays for writeBars to store.
    if (vertical.size() == 2 && vertical[0] > 0 && vertical[1] > 0) {
        nBarraVX = vertical[0];
        nBarraVY = vertical[1];
    }
    if (horizontal.size() == 2 && horizontal[0] > 0 && horizontal[1] > 0) {
        nBarraHX = horizontal[0];
        nBarraHY = horizontal[1];
    }
}

void Principal::writeBars()
{
    // Takes the current sizes first, so a bar moved since the last call is written too.
    rememberBars();
    const QString section = QLatin1String(SettingsFile::Bars);
    SettingsFile::WriteUser(section, QStringLiteral("Vertical_X"), QString::number(nBarraVX));
    SettingsFile::WriteUser(section, QStringLiteral("Vertical_Y"), QString::number(nBarraVY));
    SettingsFile::WriteUser(section, QStringLiteral("Horit_X"), QString::number(nBarraHX));
    SettingsFile::WriteUser(section, QStringLiteral("Horit_Y"), QString::number(nBarraHY));
}

void Principal::changeStudent()
{
    // The teacher, whose code is below 1, has no student data to save. The save must come before
    // endSession, because the login there can put another user in place.
    if (nAlumnoActual >= 1)
        Guardar_Disket(this);
    endSession();
}

// Also called on its own when an export has removed the student's rows, in which case
// changeStudent's save is passed over. The bar positions are written before the login, since a
// cancelled login leads straight to the exit.
void Principal::endSession()
{
    writeBars();
    QApplication::processEvents();
    if (!login_()) {
        // True marks the exit as automatic. The return is needed, as a refresh after the exit
        // would work on a session that has ended.
        Sortir(true);
        return;
    }
    Refrescar_usuari();
}

void Principal::applyMenuPlan(const MenuUser& user)
{
    // The order matters: for a student with teacher rights the same item occurs twice and the
    // later change must win.
    for (const MenuStateChange& change : MenuVisibility::plan(user)) {
        QAction* action = menu_->item(change.array, change.index);
        // The plan may name an item the menu does not hold; it is skipped.
        if (!action)
            continue;
        if (change.property == MenuStateChange::Visible)
            action->setVisible(change.value);
        else
            action->setEnabled(change.value);
    }
    // The button's data holds its key from the toolbar table.
    for (QAction* button : menu_->buttons())
        if (!button->isSeparator())
            button->setEnabled(MenuVisibility::toolbarButtonEnabled(user, button->data().toString()));
    // Comes after the plan, because the plan knows nothing of screens and may just have enabled an
    // item that cannot be opened.
    disableMissingScreens();
}

void Principal::disableMissingScreens()
{
    // Items whose enabled state the user's matrix decides keep it when their screen exists;
    // every other item with an action is enabled exactly when its screen exists.
    QSet<QString> decided;
    // Together these two users cover the teacher, student and teacher-rights columns, so an item
    // whose enabled state depends on the user is found whoever is logged in.
    for (const MenuUser& user : {MenuUser{false, false}, MenuUser{true, true}})
        for (const MenuStateChange& change : MenuVisibility::plan(user))
            if (change.property == MenuStateChange::Enabled)
                decided.insert(MenuModel::objectName(change.array, change.index));
    for (const MenuItemRow& row : MenuModel::items()) {
        const QString array = QString::fromLatin1(row.array);
        QAction* action = menu_->item(array, row.index);
        if (!action || !MenuActions::hasAction(array, row.index))
            continue;
        // Example: (mnuArchivos, 5) is in the plan, so an existing screen does not enable it again
        // for a student without rights. An item with an action outside the plan, such as one the
        // table never sets On or Off, simply follows its screen.
        const bool available = actions_->available(array, row.index);
        if (!available)
            action->setEnabled(false);
        else if (!decided.contains(MenuModel::objectName(array, row.index)))
            action->setEnabled(true);
    }
    // Buttons are only switched off here. One whose screen has become available again waits for
    // the next applyMenuPlan.
    for (QAction* button : menu_->buttons())
        if (!button->isSeparator() && !actions_->buttonAvailable(button->data().toString()))
            button->setEnabled(false);
}

// Redraws the window for the user in nAlumnoActual: reads the centre's settings, fills the strips
// and lists for teacher or student, then applies the menu plan and the mail icon. It can be called
// again at any time in a session, and the parts set here are set anew each time.
void Principal::Refrescar_usuari()
{
    MenuUser user;
    user.student = nAlumnoActual >= 1;
    user.teacherRights = lProfesor;
    const bool spanish = !oIdioma || oIdioma->Idioma() == 0;
    const CMenuArchivo* fileTexts = oIdioma && oIdioma->BarraMenu() ? oIdioma->BarraMenu()->Menu_Archivo() : nullptr;

    // The centre's name is read just for the teacher; the student branch leaves the centre strip
    // as it is.
    Recordset config = oCliente->ObrirRecordset(
        user.student ? QStringLiteral("SELECT DISKET,MENSAJERIA,MENSA_ALPRO FROM CONFIG")
                     : QStringLiteral("SELECT NOMBRE,DISKET,MENSAJERIA,MENSA_ALPRO FROM CONFIG"));
    QString centre;
    // Without a settings row the three flags stay false, and messagingAvailable then answers false
    // as well.
    if (config.RecordCount() > 0) {
        user.disket = config.Fields(QStringLiteral("DISKET")).toBool();
        user.mensajeria = config.Fields(QStringLiteral("MENSAJERIA")).toBool();
        user.mensaAlpro = config.Fields(QStringLiteral("MENSA_ALPRO")).toBool();
        if (!user.student)
            centre = upper(config.Fields(QStringLiteral("NOMBRE")).toString());
    }
    config.Close();

    if (!user.student) {
        for (QLabel* label : Estado)
            label->clear();
        clearLists();
        txtUltimoTexto->clear();
        Alumno[2]->setText(oIdioma ? oIdioma->Traduccio(QStringLiteral("PROFESOR"), upper(oIdioma->Profesor()))
                                   : QStringLiteral("PROFESOR"));
        Alumno[2]->setVisible(true);
        Academia[0]->setText(centre);
        Academia[0]->setVisible(true);
        Label1[0]->clear();
        Label1[1]->clear();
        lstCursos->setEnabled(false);
        txtUltimoTexto->setEnabled(false);
        // The same item has one caption for the teacher and another for a student, so this
        // replaces the text that Traduccio gave it.
        mnuArchivos.value(10)->setText(spanish || !fileTexts ? QStringLiteral("Alumnos ...") : fileTexts->Alumnos());
    } else {
        const CPrincipal* texts = oIdioma ? oIdioma->frmPrincipal() : nullptr;
        Label1[0]->setText(oIdioma && texts ? oIdioma->Traduccio(QStringLiteral("CURSOS REALIZADOS"), texts->CursosRelacionados())
                                            : QStringLiteral("CURSOS REALIZADOS"));
        Label1[1]->setText(oIdioma && texts ? oIdioma->Traduccio(QStringLiteral("TEXTOS REALIZADOS"), texts->TextosRealizados())
                                            : QStringLiteral("TEXTOS REALIZADOS"));
        lstCursos->setEnabled(true);
        Estado[0]->setText(QStringLiteral(" CURSO ACTUAL:"));
        Estado[1]->setText(QStringLiteral(" LECCIÓN ACTUAL:"));
        Estado[2]->setText(QStringLiteral(" EJERCCIO ACTUAL:"));
        txtUltimoTexto->setEnabled(true);
        mnuArchivos.value(10)->setText(spanish || !fileTexts ? QStringLiteral("Ficha del alumno ...")
                                                              : fileTexts->FichaDelAlumno());
        // Called once the headings and status labels are set and the list is enabled.
        Refrescar_Cursos();
    }
    // Uses the settings read above, so it cannot move before the query.
    applyMenuPlan(user);
    showMailIcon(MenuVisibility::messagingAvailable(user.disket, user.mensajeria, user.mensaAlpro));

    // Tested first, because an installed opener may not know this screen. It is requested at each
    // refresh, with Automatic set to tell it that no menu item was clicked.
    if (opener_->exists(QStringLiteral("ObtMensa")))
        opener_->open({QStringLiteral("ObtMensa"), {{QStringLiteral("Automatic"), true}}, true});
}

void Principal::showMailIcon(bool messagingAvailable)
{
    // Clears the icons first, so one left from the previous user does not stay when this user has
    // no messages.
    hideMailIcons();
    if (messagingAvailable && Messaging::HasMessages(*oCliente, nAlumnoActual))
        Image1[1]->setVisible(true);
}

void Principal::hideMailIcons()
{
    Image1[1]->setVisible(false);
    Image1[2]->setVisible(false);
}

void Principal::afterNewSchoolYear()
{
    lstTextos->clear();
    txtUltimoTexto->clear();
    // Runs after the two widgets are emptied, because its student branch does not itself clear
    // them.
    Refrescar_usuari();
}

void Principal::clearLists()
{
    lists_->clear();
}

void Principal::showSession(const QString& userLabel, const QString& centreName, const QString& textsHeading)
{
    Alumno[2]->setText(userLabel);
    Academia[0]->setText(centreName);
    Label1[1]->setText(textsHeading);
}

// Gives the course and lesson of the first done text. On false both arguments are left untouched,
// so the caller must test the result before using them.
bool Principal::firstDoneText(int& course, int& lesson) const
{
    // The visible list and the exercise records are tested separately, since first() on an empty
    // list is not allowed.
    if (lstTextos->topLevelItemCount() == 0 || lists_->aExercicis().isEmpty())
        return false;
    course = lists_->aExercicis().first().curso;
    lesson = lists_->aExercicis().first().leccion;
    return true;
}

void Principal::Sortir(bool lNoEsfaCopia)
{
    // The flag has to be set before the exit item runs, because exitItem reads it. It also keeps
    // its value afterwards.
    Sortir_Automatic = lNoEsfaCopia;
    mnuArchivos_Click(100);
}

void Principal::exitItem()
{
    // Leaving never waits on a server that no longer answers: asked once, briefly; one that is
    // silent is left, the steps below that need it are not tried, and one box says so.
    const bool serverLeft = !lSalidaHecha && oCliente && !oCliente->PrepareToLeave();
    StartAndExitHooks hooks;
    hooks.alumnoActual = [] { return nAlumnoActual; };
    hooks.salidaHecha = [] { return lSalidaHecha; };
    hooks.setSalidaHecha = [](bool done) { lSalidaHecha = done; };
    // The program leaves whatever the data does: a step that cannot read it (a server gone) is
    // said, and the exit goes on.
    hooks.guardarDisket = [this] {
        try {
            Guardar_Disket(this);
        } catch (const DatabaseError& e) {
            ShowDatabaseError(e, QStringLiteral("Pulsoria Pro"));
        }
    };
    hooks.backupOfDay = [this] { BackupOfDayWithProgress(this); };
    hooks.onServer = [] { return oCliente && oCliente->ClientServidor(); };
    hooks.teacherRights = [] { return MenuVisibility::mayUseTeacherItems(nAlumnoActual, lProfesor); };
    hooks.tancarBD = [] {
        if (oCliente) {
            try {
                // Failing here is only logged, because the statistics are not needed to leave, and
                // the database is closed below in either case.
                oCliente->OptimiseDatabase(); // keeps the planner's statistics in step with the data
            } catch (const DatabaseError& e) {
                LogDatabaseError(e);
            }
            oCliente->TancarBD();
        }
    };
    hooks.unload = [this] {
        // Tested when the hook runs, so a handler installed by setUnloadHandler is the one used.
        if (unload_)
            unload_();
    };
    if (serverLeft) {
        // The backup is named only to a user whose exit makes it.
        const bool backupMissed = !Sortir_Automatic && DayBackupAtExit(true, hooks.teacherRights());
        // With the server left, both steps that need it are taken out before exitSequence starts:
        // one hook is null, the other a function that does nothing.
        hooks.guardarDisket = nullptr;
        hooks.backupOfDay = [] {};
        MsgBox(MsgText(backupMissed ? Msg::ExitWithoutServer : Msg::ExitWithoutServerNoBackup),
               vbOKOnly + vbExclamation, cTituloPrograma);
    }
    // The hooks are moved away here, so nothing after this line may use them; teacherRights was
    // therefore called earlier.
    StartAndExit(std::move(hooks)).exitSequence(Sortir_Automatic);
}

void Principal::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The wider columns are set at the first showing only, so widths the user has dragged survive
    // when the window is hidden and shown again.
    if (lActivat)
        return;
    lActivat = true;
    if (Pantalla_Petita())
        return;
    // Here 4500 twips give the name column 300 pixels and 1050 give the next one 70, before the
    // headings are fitted.
    setFittedColumnWidths(lstTextos, LargeScreenColumnTwips);
}

void Principal::closeEvent(QCloseEvent* event)
{
    // Closing the window runs the same item as the menu's exit. If the exit is already done it is
    // not run a second time.
    if (!lSalidaHecha)
        mnuArchivos_Click(100);
    // The flag is read again, because the item above may have set it. While it is still false the
    // close is refused and the window stays open.
    if (lSalidaHecha)
        event->accept();
    else
        event->ignore();
}

// These handlers let code run an item as if it had been clicked. Each names its own array, and the
// index is the one from the menu table, so 100 here is "Salir".
void Principal::mnuArchivos_Click(int index) { actions_->run(QStringLiteral("mnuArchivos"), index); }
void Principal::mnuAprendizaje_Click(int index) { actions_->run(QStringLiteral("mnuAprendizaje"), index); }
void Principal::mnuVelocidad_Click(int index) { actions_->run(QStringLiteral("mnuVelocidad"), index); }
void Principal::mnuPruebasAd_Click(int index) { actions_->run(QStringLiteral("mnuPruebasAd"), index); }
void Principal::mnuSegui_Click(int index) { actions_->run(QStringLiteral("mnuSegui"), index); }
void Principal::mnuSeguiAd_Click(int index) { actions_->run(QStringLiteral("mnuSeguiAd"), index); }
void Principal::mnuGrafico_Click(int index) { actions_->run(QStringLiteral("mnuGrafico"), index); }
void Principal::mnuGrafSeguiAdmin_Click(int index) { actions_->run(QStringLiteral("mnuGrafSeguiAdmin"), index); }
void Principal::mnuMensajes_Click(int index) { actions_->run(QStringLiteral("mnuMensajes"), index); }
void Principal::mnuHerram_Click(int index) { actions_->run(QStringLiteral("mnuHerram"), index); }
void Principal::mnuAyuda_Click(int index) { actions_->run(QStringLiteral("mnuAyuda"), index); }
// Takes the button's key, not a position, so reordering the toolbar does not change what a button
// runs.
void Principal::Toolbar1_ButtonClick(const QString& key) { actions_->runButton(key); }
