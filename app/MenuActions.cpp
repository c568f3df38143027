/*
 * Decides what a menu item or toolbar button does. The Actions table gives each item its rights,
 * access rule, screen and properties, and run takes a row through those checks before it asks the
 * ScreenOpener for the screen or hands over to runSpecial. Most buttons lead to a menu row and so
 * share its checks, while two have an action of their own. The state of the program is reached
 * through the callbacks in host_, and the constructor fills in defaults for most of those left
 * empty.
 */
#include "app/MenuActions.h"

#include "db/Cliente.h"
#include "core/Lookups.h"
#include "app/MenuVisibility.h"
#include "core/ProgramState.h"
#include "db/SettingsFile.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

ScreenOpener::~ScreenOpener() = default;

namespace {

// Messaging: anyone, while the centre's settings offer messaging.
enum class Rights { Anyone, Teacher, Student, Messaging };

// A plain enum, so its values pass as the int that specialAvailable and runSpecial take.
// Dictations and Settings still open the row's screen, with a step added before or after; the
// values after them are carried out by runSpecial.
enum Special {
    OpenScreen,
    Slides,        // introduction slides in the Manual folder
    Dictations,    // the audio folder must be set, then the dictation course
    Settings,      // settings screen, then the refresh for the current user
    ChangeStudent, // splitter positions, key diskette, login, refresh (the window's routine)
    Exit,          // the window's exit sequence
    HelpBook,
    WebPage,
    ValuationButton,
    ChartsButton,
};

// A property value taken from the current user rather than written in the table.
const QVariant CurrentStudent = QStringLiteral("@nAlumnoActual");

// One menu item and the conditions for using it. Adding an item to the Actions table is enough for
// run, available and hasAction to know it.
struct ActionRow
{
    const char* array;
    int index;
    // Who may use the item at all. A refusal on these grounds is silent, unlike one by the access
    // column, which shows the denied message.
    Rights rights;
    const char* column;   // access column of ALUMNOS, nullptr: no access rule
    int course;           // course passed to Acces_Curs, 0: none
    const char* denied;   // message when the access rule denies
    Special special;
    // Must be set in each OpenScreen row, as available and run read it there without a null test.
    // The rows carried out by runSpecial leave it nullptr.
    const char* screen;
    // Copied in this order into the request, with the CurrentStudent marker replaced by the
    // student's number when the item is run.
    QList<QPair<QString, QVariant>> properties;
    // Handed on in the ScreenRequest; it has no effect in rows that runSpecial carries out.
    bool activar;
};

// These names stand before the Actions table because objects of one source file are initialised in
// the order they are written, and the table copies them while it is built.
const QString Curso = QStringLiteral("Curso");
const QString Leccion = QStringLiteral("Leccion");
const QString Alumno = QStringLiteral("Alumno");
const QString Caption = QStringLiteral("Caption");
const QString Comparar = QStringLiteral("chComparar");

// Used by the charts item of the menu and by the charts button, so both give the window the same
// caption.
const QString ChartCaption = QStringLiteral("Gráfica seguimiento por ejercicios");

// clang-format off
const QList<ActionRow> Actions = {
    {"mnuArchivos", 5, Rights::Teacher, nullptr, 0, nullptr, OpenScreen, "Clases", {}, true},
    {"mnuArchivos", 10, Rights::Anyone, nullptr, 0, nullptr, OpenScreen, "Alumnos", {}, true},
    {"mnuArchivos", 15, Rights::Teacher, nullptr, 0, nullptr, OpenScreen, "Cursos", {}, true},
    {"mnuArchivos", 20, Rights::Teacher, nullptr, 0, nullptr, OpenScreen, "Leccion", {}, true},
    {"mnuArchivos", 25, Rights::Teacher, nullptr, 0, nullptr, OpenScreen, "EJERCICI", {}, true},
    {"mnuArchivos", 65, Rights::Anyone, nullptr, 0, nullptr, OpenScreen, "Importar", {}, true},
    {"mnuArchivos", 70, Rights::Student, nullptr, 0, nullptr, OpenScreen, "ExportDatos", {}, true},
    {"mnuArchivos", 100, Rights::Anyone, nullptr, 0, nullptr, Exit, nullptr, {}, false},

    {"mnuAprendizaje", 15, Rights::Anyone, nullptr, 0, nullptr, Slides, nullptr, {}, false},
    {"mnuAprendizaje", 20, Rights::Anyone, "ACC_APREN", 1, "Acceso denegado al curso de aprendizaje", OpenScreen, "Lecciones", {{Curso, 1}}, true},
    {"mnuAprendizaje", 30, Rights::Anyone, "ACC_ALFA", 2, "Acceso denegado a los ejercicios alfanuméricos", OpenScreen, "Lecciones", {{Curso, 2}}, true},
    {"mnuAprendizaje", 40, Rights::Anyone, nullptr, 0, nullptr, OpenScreen, "Lecciones", {{Curso, 100}}, true},

    {"mnuVelocidad", 10, Rights::Anyone, "ACC_VELO", 3, "Acceso denegado al curso de velocidad", OpenScreen, "Lecciones", {{Curso, 3}}, true},
    {"mnuVelocidad", 20, Rights::Anyone, "ACC_EDITOR", 0, "Acceso denegado al editor de textos", OpenScreen, "EditText", {}, true},
    {"mnuVelocidad", 30, Rights::Anyone, "ACC_CONTROL", 0, "Acceso denegado a las pruebas de control", OpenScreen, "PruebasControl", {}, true},
    {"mnuVelocidad", 50, Rights::Anyone, nullptr, 0, nullptr, OpenScreen, "Lecciones", {{Curso, 200}}, true},
    {"mnuVelocidad", 60, Rights::Anyone, "ACC_DICTA", 4, "Acceso denegado al curso de dictados", Dictations, "Lecciones", {{Curso, 4}}, true},
    {"mnuVelocidad", 80, Rights::Anyone, nullptr, 0, nullptr, OpenScreen, "optimizares", {}, true},

    {"mnuPruebasAd", 10, Rights::Anyone, "ACC_BASE", 0, "Acceso denegado a las pruebas de base de datos", OpenScreen, "BaseDatos", {}, true},
    {"mnuPruebasAd", 20, Rights::Anyone, "ACC_ALBA", 0, "Acceso denegado a las pruebas de albaranes de venta", OpenScreen, "Albaran", {}, true},
    {"mnuPruebasAd", 30, Rights::Anyone, "ACC_NUMER", 0, "Acceso denegado a las pruebas numéricas", OpenScreen, "PruebasNumericas", {}, true},

    {"mnuSegui", 5, Rights::Anyone, nullptr, 0, nullptr, OpenScreen, "SeguiEjer", {}, true},
    {"mnuSegui", 10, Rights::Anyone, nullptr, 0, nullptr, OpenScreen, "DatosGrafSegui", {{Curso, 0}, {Alumno, CurrentStudent}}, true},
    {"mnuSegui", 15, Rights::Anyone, nullptr, 0, nullptr, OpenScreen, "SeguiCursos", {}, true},
    {"mnuSegui", 40, Rights::Anyone, nullptr, 0, nullptr, OpenScreen, "Valoracion", {{Curso, 0}, {Leccion, 0}, {Alumno, CurrentStudent}}, true},
    {"mnuSegui", 60, Rights::Anyone, nullptr, 0, nullptr, OpenScreen, "LisErrores", {{Curso, 0}, {Leccion, 0}, {Alumno, CurrentStudent}}, true},
    {"mnuSegui", 70, Rights::Anyone, nullptr, 0, nullptr, OpenScreen, "ErrLetras", {{Curso, 0}, {Leccion, 0}, {Alumno, CurrentStudent}}, true},
    {"mnuSegui", 80, Rights::Anyone, nullptr, 0, nullptr, OpenScreen, "errFilas", {{Curso, 0}, {Leccion, 0}, {Alumno, CurrentStudent}}, true},
    {"mnuSegui", 100, Rights::Teacher, nullptr, 0, nullptr, OpenScreen, "LisAlumnos", {}, true},
    {"mnuSegui", 107, Rights::Teacher, nullptr, 0, nullptr, OpenScreen, "LisRankingPPM", {}, true},
    {"mnuSegui", 120, Rights::Teacher, nullptr, 0, nullptr, OpenScreen, "Lisclases", {}, true},
    {"mnuSegui", 130, Rights::Teacher, nullptr, 0, nullptr, OpenScreen, "LisCursos", {}, true},
    {"mnuSegui", 140, Rights::Teacher, nullptr, 0, nullptr, OpenScreen, "LisLecciones", {}, true},
    {"mnuSegui", 150, Rights::Teacher, nullptr, 0, nullptr, OpenScreen, "LisEjercicios", {}, true},

    {"mnuSeguiAd", 10, Rights::Anyone, nullptr, 0, nullptr, OpenScreen, "LisBaseDatos", {}, true},
    {"mnuSeguiAd", 20, Rights::Anyone, nullptr, 0, nullptr, OpenScreen, "LisAlbaranes", {}, true},
    {"mnuSeguiAd", 30, Rights::Anyone, nullptr, 0, nullptr, OpenScreen, "LisPruebasNumericas", {}, true},

    {"mnuGrafico", 5, Rights::Anyone, nullptr, 0, nullptr, OpenScreen, "EvolucionGraf", {{Caption, ChartCaption}, {Comparar, 0}, {Curso, 0}, {Leccion, 0}, {Alumno, CurrentStudent}}, true},
    {"mnuGrafico", 10, Rights::Anyone, nullptr, 0, nullptr, OpenScreen, "GrafLecciones", {{Alumno, CurrentStudent}}, true},
    {"mnuGrafico", 15, Rights::Anyone, nullptr, 0, nullptr, OpenScreen, "GrafCursos", {}, true},
    {"mnuGrafico", 20, Rights::Anyone, nullptr, 0, nullptr, OpenScreen, "GrafErrores", {{Alumno, CurrentStudent}}, true},
    {"mnuGrafico", 25, Rights::Anyone, nullptr, 0, nullptr, OpenScreen, "GrafErrLetras", {{Alumno, CurrentStudent}}, true},
    {"mnuGrafico", 28, Rights::Anyone, nullptr, 0, nullptr, OpenScreen, "GrafErrFilas", {{Alumno, CurrentStudent}}, true},

    {"mnuGrafSeguiAdmin", 10, Rights::Anyone, nullptr, 0, nullptr, OpenScreen, "GrafBaseDatos", {}, true},
    {"mnuGrafSeguiAdmin", 20, Rights::Anyone, nullptr, 0, nullptr, OpenScreen, "GrafAlbVenta", {}, true},
    {"mnuGrafSeguiAdmin", 30, Rights::Anyone, nullptr, 0, nullptr, OpenScreen, "GrafPruebasNumericas", {}, true},

    {"mnuMensajes", 10, Rights::Messaging, nullptr, 0, nullptr, OpenScreen, "EnvMensa", {}, false},
    {"mnuMensajes", 20, Rights::Anyone, nullptr, 0, nullptr, OpenScreen, "ObtMensa", {}, true},

    {"mnuHerram", 10, Rights::Teacher, nullptr, 0, nullptr, Settings, "Configuracion", {}, true},
    {"mnuHerram", 15, Rights::Teacher, nullptr, 0, nullptr, OpenScreen, "NuevoCurso", {}, true},
    {"mnuHerram", 17, Rights::Teacher, nullptr, 0, nullptr, OpenScreen, "Optimizacion", {}, true},
    {"mnuHerram", 18, Rights::Teacher, nullptr, 0, nullptr, OpenScreen, "BorrarPAdmin", {}, true},
    {"mnuHerram", 35, Rights::Teacher, nullptr, 0, nullptr, OpenScreen, "CopiaSeg", {}, true},
    {"mnuHerram", 37, Rights::Teacher, nullptr, 0, nullptr, OpenScreen, "RecuperarCopia", {}, true},
    {"mnuHerram", 38, Rights::Teacher, nullptr, 0, nullptr, OpenScreen, "Importa50", {}, true},
    {"mnuHerram", 40, Rights::Anyone, nullptr, 0, nullptr, ChangeStudent, nullptr, {}, true},

    {"mnuAyuda", 6, Rights::Teacher, nullptr, 0, nullptr, OpenScreen, "Actualizar", {}, true},
    {"mnuAyuda", 20, Rights::Anyone, nullptr, 0, nullptr, HelpBook, nullptr, {}, false},
    {"mnuAyuda", 30, Rights::Anyone, nullptr, 0, nullptr, OpenScreen, "Tutorial", {}, true},
    {"mnuAyuda", 50, Rights::Anyone, nullptr, 0, nullptr, WebPage, nullptr, {}, false},
    {"mnuAyuda", 70, Rights::Anyone, nullptr, 0, nullptr, OpenScreen, "AcercaDe", {}, false},
    {"mnuAyuda", 100, Rights::Anyone, nullptr, 0, nullptr, OpenScreen, "Conflictos", {}, false},
};

// A toolbar button, either a pointer to a menu item or an action of its own.
struct ButtonRow
{
    const char* key;
    const char* array;  // nullptr: the button's own action
    int index;
    // Read only when array is nullptr; otherwise the menu row's own special value decides.
    Special special;
};

// A button that names a menu item inherits its rules: "Dictados" leads to mnuVelocidad 60, so it
// is subject to ACC_DICTA, course 4 and the test of the audio folder.
const QList<ButtonRow> Buttons = {
    {"Aprendizaje", "mnuAprendizaje", 20, OpenScreen},
    {"Alfanumerico", "mnuAprendizaje", 30, OpenScreen},
    {"Velocidad", "mnuVelocidad", 10, OpenScreen},
    {"Dictados", "mnuVelocidad", 60, OpenScreen},
    {"Editor", "mnuVelocidad", 20, OpenScreen},
    {"Control", "mnuVelocidad", 30, OpenScreen},
    {"Valoracion", nullptr, 0, ValuationButton},
    {"Graficas", nullptr, 0, ChartsButton},
    {"Ayuda", "mnuAyuda", 20, OpenScreen},
    {"Salir", "mnuArchivos", 100, OpenScreen},
};
// clang-format on

const ActionRow* findAction(const QString& array, int index)
{
    // The first match wins, so a second row for the same array and index would never be reached.
    // The pointer returned stays valid because the table is constant and lives as long as the
    // program.
    for (const ActionRow& row : Actions)
        if (row.index == index && array == QLatin1String(row.array))
            return &row;
    return nullptr;
}

const ButtonRow* findButton(const QString& key)
{
    // Keys are compared exactly, capitals included, so they must match those the toolbar reports.
    for (const ButtonRow& row : Buttons)
        if (key == QLatin1String(row.key))
            return &row;
    return nullptr;
}

QString installedFolder()
{
    // The folder that holds the installed settings file is taken as the program's folder; the
    // Manual folder is looked for beneath it.
    return QFileInfo(SettingsFile::InstalledPath()).absolutePath();
}

QString storedWebAddress()
{
    if (!oCliente)
        return QString();
    Recordset rs = oCliente->ObrirRecordset(QStringLiteral("SELECT WEB FROM PULSORIA"));
    // The text is copied out before the recordset is closed. A table without rows gives an empty
    // address, which webUrl then turns down.
    const QString web = rs.RecordCount() > 0 ? rs.Fields(QStringLiteral("WEB")).toString() : QString();
    rs.Close();
    return web;
}

bool configMessagingAvailable()
{
    if (!oCliente)
        return false;
    Recordset rs = oCliente->ObrirRecordset(QStringLiteral("SELECT DISKET,MENSAJERIA,MENSA_ALPRO FROM CONFIG"));
    // Eof is tested first, so no field is read without a row; an empty CONFIG means no messaging.
    return !rs.Eof()
           && MenuVisibility::messagingAvailable(rs.Fields(QStringLiteral("DISKET")).toBool(),
                                                 rs.Fields(QStringLiteral("MENSAJERIA")).toBool(),
                                                 rs.Fields(QStringLiteral("MENSA_ALPRO")).toBool());
}

bool openWithDesktop(const QString& target, bool isWeb)
{
    // A path goes through fromLocalFile because a plain QUrl would read characters such as "#" or
    // "%" in a file name as URL syntax. The result tells whether the desktop accepted the request.
    return QDesktopServices::openUrl(isWeb ? QUrl(target) : QUrl::fromLocalFile(target));
}

} // namespace

// Callbacks left empty get a default here, so the rest of the class calls those without a test.
// accesCurs, canviAlumne, sortir and refrescarUsuari get none, and their users must allow for an
// empty one.
MenuActions::MenuActions(ScreenOpener& opener, MenuActionHost host) : opener_(opener), host_(std::move(host))
{
    // The defaults read the globals at each call, so a change of user takes effect without
    // building this object again.
    if (!host_.alumnoActual)
        host_.alumnoActual = [] { return nAlumnoActual; };
    if (!host_.profesor)
        host_.profesor = [] { return lProfesor; };
    if (!host_.rutaAudio)
        host_.rutaAudio = [] { return cRutaAudio; };
    if (!host_.caption)
        host_.caption = [] { return QStringLiteral("Pulsoria Pro"); };
    // True means the column forbids the exercise. The default looks up the global nAlumnoActual,
    // not host_.alumnoActual, so a host that supplies its own student number needs its own version
    // of this callback too.
    if (!host_.columnRestricts)
        host_.columnRestricts = [](const QString& column) {
            return Buscar_Valor(QStringLiteral("ALUMNOS"), QStringLiteral("CODIGO"), nAlumnoActual, column).toBool();
        };
    // Answering false makes the valuation and charts buttons behave like their menu items.
    if (!host_.firstDoneText)
        host_.firstDoneText = [](int&, int&) { return false; };
    if (!host_.messagingAvailable)
        host_.messagingAvailable = configMessagingAvailable;
    if (!host_.openExternal)
        host_.openExternal = openWithDesktop;
    if (!host_.programFolder)
        host_.programFolder = installedFolder;
    if (!host_.webAddress)
        host_.webAddress = storedWebAddress;
}

bool MenuActions::hasAction(const QString& array, int index)
{
    // Tells only whether the table has a row, not whether the current user may run it.
    return findAction(array, index) != nullptr;
}

// Answers whether the program can carry the item out, not whether the user has the right to; run
// checks the rights afterwards.
bool MenuActions::available(const QString& array, int index) const
{
    const ActionRow* row = findAction(array, index);
    // An item without a row has no screen that could be lacking, so it counts as available. run
    // looks for the row itself and refuses such an item.
    if (!row)
        return true;
    // Settings needs its screen "Configuracion" to exist, while Exit names no screen and depends
    // on specialAvailable alone.
    if (row->special != OpenScreen)
        return specialAvailable(row->special) && (!row->screen || opener_.exists(QString::fromLatin1(row->screen)));
    return opener_.exists(QString::fromLatin1(row->screen));
}

bool MenuActions::buttonAvailable(const QString& key) const
{
    const ButtonRow* row = findButton(key);
    if (!row)
        return false;
    if (row->array)
        return available(QString::fromLatin1(row->array), row->index);
    // The same two screens that runSpecial opens for these buttons, and that their menu items open
    // when no text has been done.
    return opener_.exists(row->special == ValuationButton ? QStringLiteral("Valoracion")
                                                          : QStringLiteral("EvolucionGraf"));
}

bool MenuActions::specialAvailable(int special) const
{
    // The change of user needs the window's login; every other action of the window's own
    // works on its own (a missing file is told when the item is used).
    return special != ChangeStudent || bool(host_.canviAlumne);
}

void MenuActions::deny(const QString& message)
{
    MsgBox(message, vbCritical, host_.caption());
}

// Applies the student's access rule and shows the denied message itself, so a caller has only to
// stop on false.
bool MenuActions::accessAllowed(const char* column, int course, const char* message)
{
    // The rules belong to a student's record: with a number below 1 there is none to look up, and
    // the item passes.
    if (!column || host_.alumnoActual() < 1)
        return true;
    bool allowed = !host_.columnRestricts(QString::fromLatin1(column));
    // The course is asked about only when the column lets the student through. ACC_EDITOR comes
    // with course 0, so its column decides alone, as it does for each item when the host gives no
    // accesCurs.
    if (allowed && course > 0 && host_.accesCurs)
        allowed = host_.accesCurs(course);
    if (!allowed)
        deny(QString::fromUtf8(message));
    return allowed;
}

// Returns false when a check stops the item. The checks go from silent ones to those that show a
// message, so a user without the right to an item is not told about a later obstacle.
bool MenuActions::run(const QString& array, int index)
{
    const ActionRow* row = findAction(array, index);
    // Must come before runSpecial, which calls canviAlumne without testing it and relies on
    // available having refused an empty one.
    if (!row || !available(array, index))
        return false;
    // Rights are checked here as well as by the menus: an action may be run by index.
    if (row->rights == Rights::Teacher
        && !MenuVisibility::mayUseTeacherItems(host_.alumnoActual(), host_.profesor()))
        return false;
    // Exporting data needs a student, that is, a number of 1 or more.
    if (row->rights == Rights::Student && host_.alumnoActual() < 1)
        return false;
    if (row->rights == Rights::Messaging && !host_.messagingAvailable())
        return false;
    if (!accessAllowed(row->column, row->course, row->denied))
        return false;

    // Tested after the access rule, so a student who is denied dictations hears of that and not of
    // the folder. A path made of spaces counts as unset, and the item stops even when there is no
    // language object to show the message.
    if (row->special == Dictations && host_.rutaAudio().trimmed().isEmpty()) {
        if (oIdioma)
            oIdioma->MessageBox(QStringLiteral("No se ha establecido la dirección del audio") + QChar(13) + QChar(13)
                                    + QStringLiteral("Por favor establezca la dirección del audio en la sección ")
                                    + QChar(13) + QStringLiteral("Ficheros de la configuración de la academia"),
                                vbCritical, host_.caption(), 62);
        return false;
    }
    // Dictations and Settings go on below because their rows name a screen to open like any other.
    if (row->special != OpenScreen && row->special != Dictations && row->special != Settings)
        return runSpecial(row->special);

    ScreenRequest request{QString::fromLatin1(row->screen), {}, row->activar};
    // The marker is resolved at this moment, not when the table is built. For student 7, mnuSegui
    // 10 sends Curso 0 and Alumno 7.
    for (const auto& property : row->properties)
        request.properties.append({property.first,
                                   property.second == CurrentStudent ? QVariant(host_.alumnoActual())
                                                                     : property.second});
    opener_.open(request);
    if (row->special == Settings && host_.refrescarUsuari)
        host_.refrescarUsuari();
    return true;
}

bool MenuActions::runButton(const QString& key)
{
    const ButtonRow* row = findButton(key);
    if (!row)
        return false;
    // Going through run, and not straight to the screen, keeps a button from getting round the
    // checks of its menu item.
    if (row->array)
        return run(QString::fromLatin1(row->array), row->index);
    if (!buttonAvailable(key))
        return false;
    return runSpecial(row->special);
}

// Carries out the actions that are not just a screen from the table. Callers check availability
// first; false means that nothing was started.
bool MenuActions::runSpecial(int special)
{
    switch (special) {
    case Exit:
        // Without an exit routine nothing happens, yet the item still counts as handled.
        if (host_.sortir)
            host_.sortir();
        return true;
    case ChangeStudent:
        host_.canviAlumne();
        return true;
    case Slides: {
        const QString folder = QDir(host_.programFolder()).filePath(QStringLiteral("Manual"));
        // Each language may have its own presentation; with no language object the Spanish file
        // name is used.
        const QString file = oIdioma ? oIdioma->Traduccio(QStringLiteral("tutor.ppt"), oIdioma->Nom_Tutorial())
                                     : QStringLiteral("tutor.ppt");
        const QString path = QDir(folder).filePath(file);
        // isFile is false for a missing path and for a folder of that name, so both lead to the
        // message below.
        if (QFileInfo(path).isFile())
            return host_.openExternal(path, false);
        MsgBox(QStringLiteral("No se ha encontrado el archivo ") + file.toUpper() + QStringLiteral(" ") + QChar(13)
                   + QStringLiteral("en la carpeta ") + QDir::toNativeSeparators(folder) + QChar(13) + QChar(13)
                   + QStringLiteral("No se podrá ejecutar la opción de iniciación del ordenador"),
               vbCritical, host_.caption());
        return false;
    }
    case HelpBook: {
        const QString path = QDir(host_.programFolder()).filePath(helpBookFile());
        // The result is that of the desktop, so a file that exists but cannot be opened gives
        // false without a message.
        if (QFileInfo(path).isFile())
            return host_.openExternal(path, false);
        if (oIdioma)
            oIdioma->MessageBox(QStringLiteral("No se ha localizado el libro de ayuda"), vbCritical, host_.caption(), 77);
        return false;
    }
    case WebPage: {
        // webUrl returns an empty text for whatever is not a usable web address, so nothing else
        // from the database reaches the desktop.
        const QString url = webUrl(host_.webAddress());
        if (url.isEmpty())
            return false;
        return host_.openExternal(url, true);
    }
    case ValuationButton:
    case ChartsButton: {
        int course = 0;
        int lesson = 0;
        // firstDoneText fills course and lesson through its references. When it finds nothing, the
        // menu item is run instead, with Curso 0 and Leccion 0 from its row.
        if (!host_.firstDoneText(course, lesson))
            return special == ValuationButton ? run(QStringLiteral("mnuSegui"), 40)
                                              : run(QStringLiteral("mnuGrafico"), 5);
        ScreenRequest request;
        if (special == ValuationButton) {
            request.screen = QStringLiteral("Valoracion");
        } else {
            request.screen = QStringLiteral("EvolucionGraf");
            // Comparar is 1 here, where the menu row of the same chart sends 0.
            request.properties = {{Caption, ChartCaption}, {Comparar, 1}};
        }
        // Added to what is there already: the chart sends Caption, Comparar, Curso, Leccion and
        // Alumno, the order of its menu row, and the valuation sends just the last three.
        request.properties += {{Curso, course}, {Leccion, lesson}, {Alumno, host_.alumnoActual()}};
        opener_.open(request);
        return true;
    }
    // OpenScreen, Dictations and Settings have no routine here, as run opens their screens itself.
    default:
        return false;
    }
}

QString MenuActions::webUrl(const QString& stored)
{
    const QString text = stored.trimmed();
    if (text.isEmpty())
        return QString();
    const bool hasScheme = text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
                           || text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    // Another scheme ("file://", "ftp://") is never turned into a web address.
    if (!hasScheme && text.contains(QLatin1String("://")))
        return QString();
    // Strict mode makes a malformed address invalid, where the tolerant default would try to
    // repair it.
    const QUrl url(hasScheme ? text : QStringLiteral("http://") + text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return QString();
    return url.toString();
}

QString MenuActions::helpBookFile()
{
    // Relative to the program's folder, which runSpecial puts in front of it.
    return QStringLiteral("Manual/manual.html");
}

QString MenuActions::slidesFolder()
{
    // The Slides case of runSpecial spells this folder name out itself, so a change has to be made
    // in both places.
    return QStringLiteral("Manual");
}
