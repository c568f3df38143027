/*
 * Checks how a menu item, named by array and index, or a toolbar button, named by key, turns into
 * a screen request, a host call or a refusal. make() wires MenuActions to a host whose callbacks
 * read the test object's fields and log into them, while a recording opener keeps the screen
 * requests. A test sets the fields, runs an item, then compares the returned bool with what was
 * opened, shown in a box or logged. The fields go back to known values in init(), which Qt Test
 * calls before each test function and each data row.
 */
#include "app/MenuActions.h"
#include "core/ProgramState.h"
#include "localisation/CIdioma.h"
#include "localisation/RecordingPresenter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Records what would open instead of opening it; only the listed screens exist.
class RecordingOpener : public ScreenOpener
{
public:
    // Answers exists(). A name left out of this list makes the items that need that screen
    // unavailable, which is how the missing-screen test works.
    QStringList existing;
    // Requests in the order they came, so tests can check both their number and the first or last
    // of them.
    QList<ScreenRequest> opened;
    bool exists(const QString& screen) const override { return existing.contains(screen); }
    void open(const ScreenRequest& request) override { opened.append(request); }
};

// Flattens a request into one line that a data row can hold: screen name, then name=value pairs in
// the order they were added, as in "Lecciones Curso=1". Since the order is kept, a change in the
// order of properties fails the comparison too.
QString describe(const ScreenRequest& request)
{
    QStringList parts{request.screen};
    for (const auto& property : request.properties)
        parts << property.first + QLatin1Char('=') + property.second.toString();
    // The suffix appears for the exception, a request with activar false, so "ObtMensa" alone
    // means activar was true and "EnvMensa (no Activar)" that it was not.
    if (!request.activar)
        parts << QStringLiteral("(no Activar)");
    return parts.join(QLatin1Char(' '));
}

// Screens the opener reports as existing after init(). A menu item that opens a new screen needs
// its name here, or its dispatch row finds the item unavailable.
const QStringList AllScreens = {
    "Clases", "Alumnos", "Cursos", "Leccion", "EJERCICI", "Importar", "ExportDatos", "Lecciones", "EditText",
    "PruebasControl", "optimizares", "BaseDatos", "Albaran", "PruebasNumericas", "SeguiEjer", "DatosGrafSegui",
    "SeguiCursos", "Valoracion", "LisErrores", "ErrLetras", "errFilas", "LisAlumnos", "LisRankingPPM",
    "Lisclases", "LisCursos", "LisLecciones", "LisEjercicios", "LisBaseDatos", "LisAlbaranes",
    "LisPruebasNumericas", "EvolucionGraf", "GrafLecciones", "GrafCursos", "GrafErrores", "GrafErrLetras",
    "GrafErrFilas", "GrafBaseDatos", "GrafAlbVenta", "GrafPruebasNumericas", "EnvMensa", "ObtMensa",
    "Configuracion", "NuevoCurso", "Optimizacion", "BorrarPAdmin", "CopiaSeg", "RecuperarCopia", "Importa50",
    "Actualizar", "Tutorial", "AcercaDe", "Conflictos"};

} // namespace

class TestMenuActions : public QObject
{
    Q_OBJECT

private:
    RecordingOpener opener_;
    // The current user as the host reports it. Rows use 0 for the teacher, who skips the access
    // checks, and 4 for a student; the messaging test also uses -1.
    int user_ = 0;
    // Teacher rights given to a student. They open the teacher items, but the ACC_ columns still
    // apply to that student.
    bool rights_ = false;
    QString audio_ = QStringLiteral("/audio");
    // Columns for which the host answers that access is restricted; a column missing from the list
    // allows access.
    QStringList restricted_;
    QList<int> closedCourses_;
    // Log of host calls in order: course checks with their number, the refresh, the change of
    // student and the exit. An empty log proves that a step was not reached.
    QStringList calls_;
    QStringList columnsRead_;
    QStringList external_;
    // Course and lesson handed out by firstDoneText. Course 0 stands for no text done yet, and the
    // callback then returns false.
    int firstCourse_ = 0;
    int firstLesson_ = 0;
    QString web_;
    QString programFolder_;
    bool messaging_ = true;

    // Builds a MenuActions over the current fields. The callbacks capture this and read the fields
    // when called, so a test may change user rights, the web address or the first text done after
    // make() and the same object sees the new value.
    MenuActions make()
    {
        MenuActionHost host;
        host.alumnoActual = [this] { return user_; };
        host.profesor = [this] { return rights_; };
        host.rutaAudio = [this] { return audio_; };
        host.caption = [] { return QStringLiteral("Pulsoria Pro 6.0 para Windows"); };
        // The read is logged before the answer, so accessRule() can tell a column that was
        // consulted and allowed from one that was not consulted at all.
        host.columnRestricts = [this](const QString& column) {
            columnsRead_ << column;
            return restricted_.contains(column);
        };
        host.accesCurs = [this](int course) {
            calls_ << QStringLiteral("Acces_Curs %1").arg(course);
            return !closedCourses_.contains(course);
        };
        // Both outputs are written even when the answer is false. With the reset values the caller
        // gets 0, 0 and false, which shows up as Curso=0 Leccion=0 in the requests.
        host.firstDoneText = [this](int& course, int& lesson) {
            course = firstCourse_;
            lesson = firstLesson_;
            return firstCourse_ > 0;
        };
        host.refrescarUsuari = [this] { calls_ << QStringLiteral("Refrescar_usuari"); };
        host.canviAlumne = [this] { calls_ << QStringLiteral("change of student"); };
        host.sortir = [this] { calls_ << QStringLiteral("exit"); };
        // Reports success for whatever it is given, so when run() returns false for a web page or
        // a document, the refusal was decided before this call. The prefix records which kind of
        // target was asked for.
        host.openExternal = [this](const QString& target, bool web) {
            external_ << (web ? QStringLiteral("web ") : QStringLiteral("file ")) + target;
            return true;
        };
        host.programFolder = [this] { return programFolder_; };
        host.webAddress = [this] { return web_; };
        host.messagingAvailable = [this] { return messaging_; };
        return MenuActions(opener_, host);
    }

private slots:
    // Sending is refused, even run by index, while the centre offers no messaging; reading stays.
    void sendingNeedsMessaging()
    {
        // init() has just set this to true; it is turned off here for both users of the loop.
        messaging_ = false;
        for (int user : {-1, 4}) {
            user_ = user;
            MenuActions actions = make();
            QVERIFY(!actions.run(QStringLiteral("mnuMensajes"), 10));
            QVERIFY(actions.run(QStringLiteral("mnuMensajes"), 20));
        }
        // Two users ran both items, four runs in all, and two requests remain: one reading screen
        // per user, none from the refused sending.
        QCOMPARE(opener_.opened.size(), 2);
        QCOMPARE(opener_.opened.first().screen, QStringLiteral("ObtMensa"));
    }

    // Without this reset, requests and log entries from one data row would still be there in the
    // next, and checks such as "exactly one screen opened" would count them.
    void init()
    {
        opener_ = RecordingOpener();
        opener_.existing = AllScreens;
        user_ = 0;
        rights_ = false;
        audio_ = QStringLiteral("/audio");
        restricted_.clear();
        closedCourses_.clear();
        calls_.clear();
        columnsRead_.clear();
        external_.clear();
        firstCourse_ = firstLesson_ = 0;
        messaging_ = true;
        web_.clear();
        // A folder without a manual or slides; the test that needs them puts a temporary folder in
        // its place.
        programFolder_ = QStringLiteral("/nonexistent");
    }

    // One row per item: array, index, user and the request as describe() writes it. Rows such as
    // "file 5" and "help 6" run as user 0 because a student without rights is refused there.
    // Curso=0 and Leccion=0 in the listings come from init(), which leaves no first text done.
    void dispatch_data()
    {
        QTest::addColumn<QString>("array");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("user");
        QTest::addColumn<QString>("opened");
        QTest::newRow("file 5") << "mnuArchivos" << 5 << 0 << "Clases";
        QTest::newRow("file 10") << "mnuArchivos" << 10 << 4 << "Alumnos";
        QTest::newRow("file 25") << "mnuArchivos" << 25 << 0 << "EJERCICI";
        QTest::newRow("file 70") << "mnuArchivos" << 70 << 4 << "ExportDatos";
        QTest::newRow("learning 20") << "mnuAprendizaje" << 20 << 4 << "Lecciones Curso=1";
        QTest::newRow("learning 30") << "mnuAprendizaje" << 30 << 4 << "Lecciones Curso=2";
        QTest::newRow("learning 40") << "mnuAprendizaje" << 40 << 4 << "Lecciones Curso=100";
        QTest::newRow("speed 10") << "mnuVelocidad" << 10 << 4 << "Lecciones Curso=3";
        QTest::newRow("speed 20") << "mnuVelocidad" << 20 << 4 << "EditText";
        QTest::newRow("speed 50") << "mnuVelocidad" << 50 << 4 << "Lecciones Curso=200";
        QTest::newRow("speed 60") << "mnuVelocidad" << 60 << 4 << "Lecciones Curso=4";
        QTest::newRow("speed 80") << "mnuVelocidad" << 80 << 4 << "optimizares";
        QTest::newRow("admin 20") << "mnuPruebasAd" << 20 << 4 << "Albaran";
        QTest::newRow("listings 10") << "mnuSegui" << 10 << 4 << "DatosGrafSegui Curso=0 Alumno=4";
        QTest::newRow("listings 40") << "mnuSegui" << 40 << 4 << "Valoracion Curso=0 Leccion=0 Alumno=4";
        QTest::newRow("listings 80") << "mnuSegui" << 80 << 4 << "errFilas Curso=0 Leccion=0 Alumno=4";
        QTest::newRow("listings 140") << "mnuSegui" << 140 << 0 << "LisLecciones";
        QTest::newRow("admin listings 30") << "mnuSeguiAd" << 30 << 0 << "LisPruebasNumericas";
        // chComparar is 0 here because firstDoneText returns false; toolbarValuationAndCharts()
        // covers the case where it becomes 1.
        QTest::newRow("charts 5") << "mnuGrafico" << 5 << 4
                                  << "EvolucionGraf Caption=Gráfica seguimiento por ejercicios chComparar=0 Curso=0 Leccion=0 Alumno=4";
        QTest::newRow("charts 28") << "mnuGrafico" << 28 << 4 << "GrafErrFilas Alumno=4";
        QTest::newRow("admin charts 20") << "mnuGrafSeguiAdmin" << 20 << 4 << "GrafAlbVenta";
        QTest::newRow("messages 10") << "mnuMensajes" << 10 << 4 << "EnvMensa (no Activar)";
        QTest::newRow("messages 20") << "mnuMensajes" << 20 << 4 << "ObtMensa";
        QTest::newRow("tools 35") << "mnuHerram" << 35 << 0 << "CopiaSeg";
        QTest::newRow("tools 38") << "mnuHerram" << 38 << 0 << "Importa50";
        QTest::newRow("help 6") << "mnuAyuda" << 6 << 0 << "Actualizar";
        QTest::newRow("help 30") << "mnuAyuda" << 30 << 4 << "Tutorial";
        QTest::newRow("help 70") << "mnuAyuda" << 70 << 4 << "AcercaDe (no Activar)";
        QTest::newRow("help 100") << "mnuAyuda" << 100 << 4 << "Conflictos (no Activar)";
    }
    void dispatch()
    {
        QFETCH(QString, array);
        QFETCH(int, index);
        QFETCH(int, user);
        QFETCH(QString, opened);
        user_ = user;
        // Not passed to MenuActions: constructing the recorder is enough for message boxes to land
        // in shown, so it has to exist before run().
        RecordingPresenter boxes;
        MenuActions actions = make();
        QVERIFY(actions.run(array, index));
        QCOMPARE(opener_.opened.size(), 1);
        QCOMPARE(describe(opener_.opened[0]), opened);
        QVERIFY(boxes.shown.isEmpty());
    }

    void itemsWithoutActionDoNothing()
    {
        MenuActions actions = make();
        QVERIFY(!actions.run("mnuSegui", 90));   // separator
        QVERIFY(!actions.run("mnuSegui", 17));   // submenu
        QVERIFY(!actions.run("mnuHerram", 99));  // no such item
        QVERIFY(!actions.runButton("Separ_1"));
        QVERIFY(!actions.runButton("salir"));    // keys are exact
        QVERIFY(opener_.opened.isEmpty());
        // Proves that the lower-case "salir" did not reach the exit callback, which would have
        // logged "exit".
        QVERIFY(calls_.isEmpty());
    }

    void missingScreenIsUnavailableAndOpensNothing()
    {
        // Leaves a single screen in existence, so the lessons behind "mnuAprendizaje" 20 and the
        // "Velocidad" button cannot open.
        opener_.existing = {"AcercaDe"};
        MenuActions actions = make();
        QVERIFY(!actions.available("mnuAprendizaje", 20));
        QVERIFY(!actions.run("mnuAprendizaje", 20));
        QVERIFY(!actions.buttonAvailable("Velocidad"));
        QVERIFY(actions.available("mnuAyuda", 70));
        // Item 100 is the exit, which opens no screen and so stays available whatever the opener
        // holds.
        QVERIFY(actions.available("mnuArchivos", 100));
        QVERIFY(opener_.opened.isEmpty());
    }

    // The expected order is column first, course second. With ACC_VELO restricted, speed item 10
    // is refused and calls stays empty; with the column free, the log holds "Acces_Curs 3" and
    // closedCourse decides. A closedCourse of 0 closes none of the courses these rows ask about.
    void accessRule_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<bool>("rights");
        QTest::addColumn<QString>("restricted");
        QTest::addColumn<int>("closedCourse");
        QTest::addColumn<QString>("array");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("calls");
        QTest::newRow("teacher is never checked") << 0 << false << "ACC_VELO" << 3 << "mnuVelocidad" << 10 << "" << "";
        QTest::newRow("student allowed") << 4 << false << "" << 0 << "mnuVelocidad" << 10 << "" << "Acces_Curs 3";
        QTest::newRow("column denies, no course check") << 4 << false << "ACC_VELO" << 0 << "mnuVelocidad" << 10
                                                        << "Acceso denegado al curso de velocidad" << "";
        QTest::newRow("teacher rights still checked") << 4 << true << "ACC_APREN" << 0 << "mnuAprendizaje" << 20
                                                      << "Acceso denegado al curso de aprendizaje" << "";
        QTest::newRow("course not reached") << 4 << false << "" << 3 << "mnuVelocidad" << 10
                                            << "Acceso denegado al curso de velocidad" << "Acces_Curs 3";
        // Course 3 is closed, yet the editor opens and no course check is logged: it depends on
        // its column alone.
        QTest::newRow("editor: column only") << 4 << false << "" << 3 << "mnuVelocidad" << 20 << "" << "";
        QTest::newRow("numeric tests") << 4 << false << "ACC_NUMER" << 0 << "mnuPruebasAd" << 30
                                       << "Acceso denegado a las pruebas numéricas" << "";
        QTest::newRow("dictations denied") << 4 << false << "ACC_DICTA" << 0 << "mnuVelocidad" << 60
                                           << "Acceso denegado al curso de dictados" << "";
    }
    void accessRule()
    {
        QFETCH(int, user);
        QFETCH(bool, rights);
        QFETCH(QString, restricted);
        QFETCH(int, closedCourse);
        QFETCH(QString, array);
        QFETCH(int, index);
        QFETCH(QString, message);
        QFETCH(QString, calls);
        user_ = user;
        rights_ = rights;
        restricted_ = QStringList{restricted};
        closedCourses_ = {closedCourse};
        RecordingPresenter boxes;
        MenuActions actions = make();
        const bool ran = actions.run(array, index);
        // An empty message column means the item must run. The same test then picks between one
        // opened screen with no box, and no screen with one critical box titled with the host's
        // caption.
        QCOMPARE(ran, message.isEmpty());
        QCOMPARE(opener_.opened.size(), message.isEmpty() ? 1 : 0);
        if (message.isEmpty()) {
            QVERIFY(boxes.shown.isEmpty());
        } else {
            QCOMPARE(boxes.shown.size(), 1);
            QCOMPARE(boxes.shown[0].text, message);
            QCOMPARE(boxes.shown[0].style, vbCritical);
            QCOMPARE(boxes.shown[0].title, QStringLiteral("Pulsoria Pro 6.0 para Windows"));
        }
        QCOMPARE(calls_.join(QLatin1Char(',')), calls);
        // For the teacher, a successful run is not enough: the restricted column must not even
        // have been read.
        if (user < 1)
            QVERIFY(columnsRead_.isEmpty());
    }

    // Buttons go through the same checks as the menu items. "Control" is stopped by its column
    // with one box, while "Dictados" passes and gives the same request as speed item 60, with the
    // audio folder set by init().
    void toolbarRunsTheSameChecks()
    {
        user_ = 4;
        restricted_ = {"ACC_CONTROL"};
        RecordingPresenter boxes;
        MenuActions actions = make();
        QVERIFY(!actions.runButton("Control"));
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY(actions.runButton("Dictados"));
        QCOMPARE(describe(opener_.opened.last()), QStringLiteral("Lecciones Curso=4"));
        QVERIFY(actions.runButton("Salir"));
        QCOMPARE(calls_.last(), QStringLiteral("exit"));
    }

    // Items reserved for the teacher. Each is run by array and index, so the refusal has to come
    // from run() itself and not from a menu entry being hidden.
    void teacherItemsRefuseAStudentRunByIndex_data()
    {
        QTest::addColumn<QString>("array");
        QTest::addColumn<int>("index");
        QTest::newRow("classes") << "mnuArchivos" << 5;
        QTest::newRow("options") << "mnuHerram" << 10;
        QTest::newRow("restore") << "mnuHerram" << 37;
        QTest::newRow("student listing") << "mnuSegui" << 100;
        QTest::newRow("update") << "mnuAyuda" << 6;
    }
    void teacherItemsRefuseAStudentRunByIndex()
    {
        QFETCH(QString, array);
        QFETCH(int, index);
        user_ = 4;
        MenuActions actions = make();
        QVERIFY(!actions.run(array, index));
        QVERIFY(opener_.opened.isEmpty());
        // The existing MenuActions sees the new right through its callback. One request after the
        // second run also shows that the refused run left nothing behind.
        rights_ = true;
        QVERIFY(actions.run(array, index));
        QCOMPARE(opener_.opened.size(), 1);
    }

    void settingsRefreshAfterwards()
    {
        MenuActions actions = make();
        QVERIFY(actions.run("mnuHerram", 10));
        QCOMPARE(describe(opener_.opened[0]), QStringLiteral("Configuracion"));
        // Comparing the whole log proves a single refresh for the settings screen and no other
        // host call.
        QCOMPARE(calls_, QStringList{"Refrescar_usuari"});
        QVERIFY(actions.run("mnuHerram", 40));
        QCOMPARE(calls_.last(), QStringLiteral("change of student"));
    }

    void dictationsNeedTheAudioFolder()
    {
        CIdioma idioma;
        idioma.setIdioma(0);
        oIdioma = &idioma;
        user_ = 4;
        // Blanks count as no folder. The student passes the access rule, so the box that follows
        // is about the audio and not about denied access.
        audio_ = QStringLiteral("   ");
        RecordingPresenter boxes;
        MenuActions actions = make();
        QVERIFY(!actions.run("mnuVelocidad", 60));
        QVERIFY(opener_.opened.isEmpty());
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY(boxes.shown[0].text.startsWith(QStringLiteral("No se ha establecido la dirección del audio")));
        oIdioma = nullptr;
    }

    // Runs both buttons twice on one object, first with no text done and then with course 3,
    // lesson 7. The second pair must carry the new numbers and switch chComparar from 0 to 1.
    void toolbarValuationAndCharts()
    {
        user_ = 4;
        MenuActions actions = make();
        QVERIFY(actions.runButton("Valoracion"));
        QVERIFY(actions.runButton("Graficas"));
        firstCourse_ = 3;
        firstLesson_ = 7;
        QVERIFY(actions.runButton("Valoracion"));
        QVERIFY(actions.runButton("Graficas"));
        QStringList seen;
        for (const ScreenRequest& r : opener_.opened)
            seen << describe(r);
        QCOMPARE(seen, (QStringList{
                           "Valoracion Curso=0 Leccion=0 Alumno=4",
                           "EvolucionGraf Caption=Gráfica seguimiento por ejercicios chComparar=0 Curso=0 Leccion=0 Alumno=4",
                           "Valoracion Curso=3 Leccion=7 Alumno=4",
                           "EvolucionGraf Caption=Gráfica seguimiento por ejercicios chComparar=1 Curso=3 Leccion=7 Alumno=4"}));
    }

    void webAddress_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("url");
        QTest::newRow("bare host") << "www.pulsoria.example.org" << "http://www.pulsoria.example.org";
        QTest::newRow("https kept") << "https://pulsoria.example.org/" << "https://pulsoria.example.org/";
        QTest::newRow("http kept") << " http://x.example.org/a " << "http://x.example.org/a";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("file scheme refused") << "file:///etc/passwd" << "";
        QTest::newRow("javascript refused") << "javascript:alert(1)" << "";
    }
    void webAddress()
    {
        QFETCH(QString, stored);
        QFETCH(QString, url);
        QCOMPARE(MenuActions::webUrl(stored), url);
    }

    void helpWebOpensOnlyWebAddresses()
    {
        MenuActions actions = make();
        web_ = QStringLiteral("https://pulsoria.example.org/");
        QVERIFY(actions.run("mnuAyuda", 50));
        web_ = QStringLiteral("file:///etc/passwd");
        QVERIFY(!actions.run("mnuAyuda", 50));
        // A single entry: the refused address did not reach openExternal, which would have logged
        // it.
        QCOMPARE(external_, QStringList{"web https://pulsoria.example.org/"});
    }

    void helpBookAndSlides()
    {
        QTemporaryDir program;
        programFolder_ = program.path();
        CIdioma idioma;
        // Language 1 is Catalan, and it selects which slides are looked for: CATALA.PPT.
        idioma.setIdioma(1);
        oIdioma = &idioma;
        RecordingPresenter boxes;
        MenuActions actions = make();
        QVERIFY(!actions.run("mnuAyuda", 20));
        QVERIFY(!actions.run("mnuAprendizaje", 15));
        // One box for the missing manual and one for the missing slides, in the order they were
        // run.
        QCOMPARE(boxes.shown.size(), 2);
        QVERIFY(boxes.shown[1].text.contains(QStringLiteral("CATALA.PPT")));

        QDir(program.path()).mkpath(QStringLiteral("Manual"));
        // Empty files will do, since openExternal records the path without reading it.
        for (const QString& name : {QStringLiteral("Manual/manual.html"), QStringLiteral("Manual/CATALA.PPT")}) {
            QFile file(program.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(actions.run("mnuAyuda", 20));
        QVERIFY(actions.run("mnuAprendizaje", 15));
        QCOMPARE(external_, (QStringList{"file " + program.filePath("Manual/manual.html"),
                                         "file " + program.filePath("Manual/CATALA.PPT")}));
        oIdioma = nullptr;
    }
};

// The class with Q_OBJECT lives in a .cpp, so the moc output has to be included after it; without
// that its signal and slot code would be missing at link time.
QTEST_MAIN(TestMenuActions)
#include "test_menu_actions.moc"
