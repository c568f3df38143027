// The settings screen driven as a user would: the first run (proposed values, saving, leaving),
// the option rules, the teacher password, the logo and the settings file keys; then what the
// CONFIG row, the settings file and the program-wide values hold.
#include "AdminFixture.h"
#include "ModalHelper.h"
#include "administration/Alumnos.h"
#include "administration/CentreSettings.h"
#include "administration/LimitForm.h"
#include "administration/Configuracion.h"
#include "administration/TransferKey.h"
#include "administration/WorkstationKey.h"
#include "widgets/CmdSalir.h"
#include "widgets/TxtBoxDB.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>


namespace {

// Selecting the whole field first makes the typed keys replace what it holds, for example the
// proposed "001" in the penalty box. Keys are sent one by one, so the field treats them as it
// would a user's. Taking the focus also makes the field before it lose its own, which runs that
// field's rules on leaving. An empty text would change nothing: to clear a field, a test has to
// press Delete, as timeLimits does.
void type(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
}

// Reads the user's settings file afresh at each call, so a test sees what the screen has just
// written. A key that was not written reads as an empty string, which is how firstRunLeaving tells
// that RUTA was not stored.
QString ini(AdminFixture& db, const QString& key)
{
    return Llegir_INI(SettingsFile::UserPath(), QLatin1String(SettingsFile::Properties), key);
}

// Writes to the installed settings file, not the user's one that ini() reads. The first run
// proposes this value in the password box, so call it before the screen is opened; without it the
// box starts empty, as in emptyTeacherPasswordIsRefused.
void setInitialPassword(AdminFixture& db, const QString& value)
{
    SettingsFile::WriteProfileString(SettingsFile::InstalledPath(),
                                     QLatin1String(SettingsFile::Properties),
                                     QLatin1String(Passwords::InitialKey), value);
    Q_UNUSED(db);
}

// The key is the name of an option's CONFIG column, such as EJERCICIOS. The answer is the tick
// shown on the screen at that moment, which may not be stored yet.
bool optionTicked(SettingsScreen& screen, const QString& key)
{
    return screen.Consultar_Valor_Node(key);
}

// 0 means the program is still unconfigured. After a save it must be exactly 1: a second row would
// mean that the screen inserted where it should have updated.
int configRows(AdminFixture& db)
{
    return db.value(QStringLiteral("SELECT COUNT(*) FROM CONFIG")).toInt();
}

} // namespace

// The tests share one pattern. The user's steps are handed to whenShown before Activar is called,
// because Activar returns only once the screen has closed; the steps therefore have to end by
// closing it. What they see is copied into locals captured by reference and mostly compared after
// Activar, since a failing QCOMPARE or QVERIFY inside a lambda returns from the lambda alone. Each
// test builds its own AdminFixture, so no stored row passes from one to another. Slots ending in
// _data fill the table for the test of the same name.
class TestConfiguracion : public QObject
{
    Q_OBJECT

private slots:
    void firstRunProposesAndSaves();
    void firstRunOffersTheFirstStudent();
    void firstRunLeaving_data();
    void firstRunLeaving();
    void firstRunLogoStoresNothingUntilSaved();
    void emptyTeacherPasswordIsRefused();
    void coefficientUnticksExerciseSelection();
    void teacherPasswordKeptOrReplaced();
    void teacherPasswordOfAStudentIsRefused();
    void teacherPasswordBoxInTheLanguage_data();
    void teacherPasswordBoxInTheLanguage();
    void shippedPasswordIsNeverKept();
    void languageChoiceIsStoredAndExplained_data();
    void languageChoiceIsStoredAndExplained();
    void operatingSystemChoice();
    void fieldRulesOnLeaving();
    void locateModeAsksOnlyForTheFile();
    void timeLimits_data();
    void fitsASmallDesktop();
    void wholeOn1024x768();
    void timeLimits();
    void schoolTransferKey();
};

// Aceptar is clicked twice in one showing: first with the proposed password, which must be
// refused, then with one of the teacher's own, which saves. The proposed values are read before
// anything is typed over them.
void TestConfiguracion::firstRunProposesAndSaves()
{
    AdminFixture db;
    setInitialPassword(db, QStringLiteral("GUARDIANES"));
    cCarpetaCopia = db.dir.filePath(QStringLiteral("CURSOS/CopiaSeg"));
    // Answers are used up in the order the boxes appear. The first No goes to the password
    // question raised by the first Aceptar, the second to the offer of a student after the
    // accepted one. An extra box in between would shift them, so the count of boxes is checked at
    // the end.
    db.messages.answers = {vbNo, vbNo}; // no password now; no student now
    Configuracion screen;
    QString proposedTime, proposedPenalty, shownPassword;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    bool refusedTheShippedPassword = false;
    whenShown([&] {
        proposedTime = screen.txtTieAlb->text();
        proposedPenalty = screen.txtPenaliza->text();
        shownPassword = screen.txtClave->text();
        echo = screen.txtClave->echoMode();
        type(screen.txtNombre, QStringLiteral("Academia l'Estel"));
        // The shipped password is proposed but never kept: one of the teacher's own is asked for.
        QTest::mouseClick(screen.cmdAceptar, Qt::LeftButton);
        // Has to be read between the two clicks: the second one closes the screen and creates the
        // row, after which a refusal could no longer be told from a save.
        refusedTheShippedPassword = screen.isVisible() && configRows(db) == 0;
        type(screen.txtClave, QStringLiteral("Estel-2026"));
        QTest::mouseClick(screen.cmdAceptar, Qt::LeftButton);
    });
    QCOMPARE(screen.Activar(), int(SettingsScreen::Saved));
    QVERIFY(refusedTheShippedPassword);
    QCOMPARE(proposedTime, QStringLiteral("00:05:00"));
    QCOMPARE(proposedPenalty, QStringLiteral("001"));
    QCOMPARE(shownPassword, QStringLiteral("GUARDIANES"));
    QCOMPARE(echo, QLineEdit::Password);

    // The indexes used below follow the order of this SELECT, from 0 for Nombre to 9 for col_men.
    // A new column belongs at the end of the list, or the comparisons after it shift.
    const QVariantList row = FixtureDatabase::queryRow(
        db.path, QStringLiteral("SELECT Nombre, Clave, PENALIZA, tiempo, PATH_AUDIO, BLOQUEO, "
                                "EJERCICIOS, MENSA_ALPRO, disket, col_men FROM CONFIG"));
    QCOMPARE(configRows(db), 1);
    QCOMPARE(row.value(0).toString(), QStringLiteral("Academia l'Estel"));
    // The stored password can't be compared as text, so it is checked with Verify, and in both
    // directions: the new one must open and the shipped one must not.
    QVERIFY(Passwords::Verify(QStringLiteral("Estel-2026"), row.value(1).toString()));
    QVERIFY(!Passwords::Verify(QStringLiteral("GUARDIANES"), row.value(1).toString()));
    // Nothing was typed in the penalty box or ticked among the options, so these are the proposed
    // values as they get stored; the "001" shown for the penalty becomes the number 1.
    QCOMPARE(row.value(2).toInt(), 1);
    QCOMPARE(row.value(3).toString(), QStringLiteral("00:05:00"));
    QCOMPARE(row.value(4).toString(), db.dir.filePath(QStringLiteral("AUDIO/")));
    QCOMPARE(row.value(5).toInt(), 1);
    QCOMPARE(row.value(6).toInt(), 0);
    QCOMPARE(row.value(7).toInt(), 1);
    QCOMPARE(row.value(8).toInt(), 0);
    QCOMPARE(row.value(9).toInt(), CentreSettings::PaleYellow);
    // A save must reach three places: the row, the program-wide values that the running program
    // uses, and the user's settings file, where RUTA holds the path of the database.
    QCOMPARE(cRutaAudio, db.dir.filePath(QStringLiteral("AUDIO/")));
    QCOMPARE(ini(db, QStringLiteral("RUTA")), db.path);

    QCOMPARE(db.messages.shown.size(), 2);
    QCOMPARE(db.messages.shown[0].style, 52);
    QCOMPARE(db.messages.shown[0].text, QStringLiteral("La clave del profesor no ha sido establecida\r¿ Desea entrar la clave ?"));
    QCOMPARE(db.messages.shown[1].style, 68);
    QVERIFY(db.messages.shown[1].text.contains(QStringLiteral("¿ Desea crear un alumno ahora ?")));
    // The shipped password may fill the masked box, but no message may spell it out.
    for (const auto& box : db.messages.shown)
        QVERIFY(!box.text.contains(QStringLiteral("GUARDIANES")));
}

// Accepts the offer of a first student, so a second modal screen opens while the settings screen
// is still finishing its save. One answer is enough here because the teacher's own password is
// typed before the first Aceptar, and no password question comes up.
void TestConfiguracion::firstRunOffersTheFirstStudent()
{
    AdminFixture db;
    setInitialPassword(db, QStringLiteral("GUARDIANES"));
    db.messages.answers = {vbYes};
    Configuracion screen;
    bool studentScreenShown = false;
    whenShown([&] {
        // These inner steps are queued before Aceptar is clicked, because that click opens the
        // student screen and comes back only when it has closed. Queued after the click, they
        // would come too late to close it.
        whenShown([&] {
            auto* students = qobject_cast<Alumnos*>(QApplication::activeModalWidget());
            // The cast gives null when some other window is the active one. The flag then stays
            // false and the test fails after Activar, without using a null pointer here.
            studentScreenShown = students != nullptr;
            if (students) {
                QCOMPARE(students->txtFields[2]->Enabled(), true);
                QTest::mouseClick(students->cmdSalir1->cmdSalir, Qt::LeftButton);
            }
        });
        type(screen.txtClave, QStringLiteral("propia"));
        QTest::mouseClick(screen.cmdAceptar, Qt::LeftButton);
    });
    QCOMPARE(screen.Activar(), int(SettingsScreen::Saved));
    QVERIFY(studentScreenShown);
    QCOMPARE(configRows(db), 1);
}

void TestConfiguracion::firstRunLeaving_data()
{
    QTest::addColumn<bool>("byWindow");
    QTest::newRow("Cancelar") << false;
    QTest::newRow("closing the window") << true;
}

// Leaves twice in one showing. The first time the question is answered No and the screen must stay
// with what was typed; the second time Yes ends it with LeaveProgram. Cancelar and the window's
// own close must behave alike.
void TestConfiguracion::firstRunLeaving()
{
    QFETCH(bool, byWindow);
    AdminFixture db;
    setInitialPassword(db, QStringLiteral("GUARDIANES"));
    db.messages.answers = {vbNo, vbYes};
    Configuracion screen;
    bool stayed = false;
    QString keptName;
    auto leave = [&] {
        if (byWindow)
            screen.close();
        else
            QTest::mouseClick(screen.cmdCancelar, Qt::LeftButton);
    };
    whenShown([&] {
        type(screen.txtNombre, QStringLiteral("Centre"));
        leave();
        // Read between the two attempts, while the effect of the No can still be seen.
        stayed = screen.isVisible();
        keptName = screen.txtNombre->text();
        leave();
    });
    // Starts from a value other than -1, so that the -1 expected afterwards can only come from the
    // screen resetting it.
    nAlumnoActual = 4;
    QCOMPARE(screen.Activar(), int(SettingsScreen::LeaveProgram));
    QVERIFY(stayed);
    QCOMPARE(keptName, QStringLiteral("Centre"));
    QCOMPARE(nAlumnoActual, -1);
    QCOMPARE(db.messages.shown.size(), 2);
    QCOMPARE(db.messages.shown[0].text, QStringLiteral("¿ Desea salir del programa sin configurarlo ?"));
    QCOMPARE(db.messages.shown[0].style, 308);
    // Leaving without configuring must leave no trace, neither a CONFIG row nor a RUTA in the
    // settings file, so that the next start is a first run again.
    QCOMPARE(configRows(db), 0);
    QCOMPARE(ini(db, QStringLiteral("RUTA")), QString());
}

// Choosing a logo while there is no CONFIG row must not create one. The picture waits in the
// screen, survives a Cancelar answered No, and is stored with everything else on Aceptar.
void TestConfiguracion::firstRunLogoStoresNothingUntilSaved()
{
    AdminFixture db;
    setInitialPassword(db, QStringLiteral("GUARDIANES"));
    const QString logo = db.dir.filePath(QStringLiteral("logo.jpg"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(logo, "JPG"));
    // The first No answers the question on leaving, raised by Cancelar; the second turns down the
    // offer of a student after the save.
    db.messages.answers = {vbNo, vbNo};
    Configuracion screen;
    // A count can't be -1, so if the steps did not run the comparison with 0 fails and does not
    // pass by chance.
    int rowsAfterLogo = -1;
    whenShown([&] {
        // The steps for the file dialog are queued before cmdLogo is clicked, since the click does
        // not return until the dialog has closed.
        whenShown([&] {
            // The user types the file's name into the dialog and accepts it.
            auto* name = screen.Dialeg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // "fileNameEdit" is the object name inside Qt's own file dialog. A native dialog of
            // the platform has no such child, and the pointer would be null.
            QVERIFY(name);
            name->setText(logo);
            QTest::keyClick(name, Qt::Key_Return);
        });
        QTest::mouseClick(screen.cmdLogo, Qt::LeftButton);
        rowsAfterLogo = configRows(db);
        QTest::mouseClick(screen.cmdCancelar, Qt::LeftButton); // No: stay
        type(screen.txtClave, QStringLiteral("propia"));
        QTest::mouseClick(screen.cmdAceptar, Qt::LeftButton);
    });
    QCOMPARE(screen.Activar(), int(SettingsScreen::Saved));
    QCOMPARE(rowsAfterLogo, 0);
    QCOMPARE(configRows(db), 1);
    QFile file(logo);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Compared byte for byte with the file on disk: the picture is stored as it was chosen, not
    // decoded and compressed again.
    QCOMPARE(db.value(QStringLiteral("SELECT logo FROM CONFIG")).toByteArray(), file.readAll());
}

// With no initial password in the settings file the box starts empty. Answering No to the question
// about it does not let the save through: the screen stays open until a password is typed.
void TestConfiguracion::emptyTeacherPasswordIsRefused()
{
    AdminFixture db; // no initial password in the settings file
    // Used for boxes that have no answer of their own in the list, here the password question and
    // anything asked after the save.
    db.messages.fallbackAnswer = vbNo;
    Configuracion screen;
    bool stayed = false;
    whenShown([&] {
        QCOMPARE(screen.txtClave->text(), QString());
        QTest::mouseClick(screen.cmdAceptar, Qt::LeftButton);
        stayed = screen.isVisible();
        type(screen.txtClave, QStringLiteral("Nova"));
        QTest::mouseClick(screen.cmdAceptar, Qt::LeftButton);
    });
    QCOMPARE(screen.Activar(), int(SettingsScreen::Saved));
    QVERIFY(stayed);
    QCOMPARE(db.messages.shown[0].style, 52);
    QCOMPARE(db.messages.shown[0].text, QStringLiteral("La clave del profesor no ha sido establecida\r¿ Desea entrar la clave ?"));
    QVERIFY(Passwords::Verify(QStringLiteral("Nova"), db.value(QStringLiteral("SELECT Clave FROM CONFIG")).toString()));
}

// A maximum error coefficient and the exercise selection exclude each other: entering the first
// unticks the second on saving and says so in one message.
void TestConfiguracion::coefficientUnticksExerciseSelection()
{
    AdminFixture db;
    db.addConfig(QStringLiteral("Mestre"));
    // EJERCICIOS starts ticked so that its change to 0 can be seen. The copia value is set to show
    // that a save updates the row without wiping a column that this test does not touch on the
    // screen.
    db.exec(QStringLiteral("UPDATE CONFIG SET EJERCICIOS=1, copia='01/12/26 10:00'"));
    Configuracion screen;
    bool tickedBefore = false;
    whenShown([&] {
        tickedBefore = optionTicked(screen, QStringLiteral("EJERCICIOS"));
        // Two separators are typed in a row on purpose. The field must keep only one, so "2.,5"
        // ends up stored as 2.5.
        type(screen.txtCoeficiente, QStringLiteral("2.,5"));
        QTest::mouseClick(screen.cmdAceptar, Qt::LeftButton);
    });
    QCOMPARE(screen.Activar(), int(SettingsScreen::Saved));
    QVERIFY(tickedBefore);
    QCOMPARE(db.messages.shown.size(), 1);
    QCOMPARE(db.messages.shown[0].style, 48);
    QVERIFY(db.messages.shown[0].text.startsWith(QStringLiteral("Se ha entrado un coeficiente de error máximo")));
    const QVariantList row = FixtureDatabase::queryRow(db.path, QStringLiteral("SELECT EJERCICIOS, COEFERROR, copia FROM CONFIG"));
    QCOMPARE(row.value(0).toInt(), 0);
    QCOMPARE(row.value(1).toDouble(), 2.5);
    QCOMPARE(row.value(2).toString(), QStringLiteral("01/12/26 10:00"));
    QCOMPARE(configRows(db), 1);
}

// Runs twice on the same database. In the first pass the box is left empty and "Mestre" must still
// open; in the second "Nou" is typed and must replace it. Both saves must go through without a
// message.
void TestConfiguracion::teacherPasswordKeptOrReplaced()
{
    AdminFixture db;
    db.addConfig(QStringLiteral("Mestre"));
    for (const QString& typed : {QString(), QStringLiteral("Nou")}) {
        Configuracion screen;
        // The expected text is empty, so the variable starts with something else; otherwise the
        // check would pass even if the box had not been read.
        QString shown = QStringLiteral("unset");
        whenShown([&] {
            shown = screen.txtClave->text();
            if (!typed.isEmpty())
                type(screen.txtClave, typed);
            QTest::mouseClick(screen.cmdAceptar, Qt::LeftButton);
        });
        QCOMPARE(screen.Activar(), int(SettingsScreen::Saved));
        QCOMPARE(shown, QString()); // never shown
        const QString hash = db.value(QStringLiteral("SELECT Clave FROM CONFIG")).toString();
        QVERIFY(Passwords::Verify(typed.isEmpty() ? QStringLiteral("Mestre") : typed, hash));
    }
    QVERIFY(db.messages.shown.isEmpty());
}

// The empty password box says what it takes in the program's language, as its caption does.
void TestConfiguracion::teacherPasswordBoxInTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("placeholder");
    QTest::newRow("Spanish") << 0 << "Clave de entrada como profesor:" << "Nueva clave";
    QTest::newRow("Catalan") << 1 << "Clau d'entrada com a professor:" << "Nova clau";
    QTest::newRow("English") << 2 << "Teacher's password:" << "New password";
}

// The language is given to the fixture before the screen is built. Both texts are read while the
// screen is showing, and it is then cancelled because there is nothing to save.
void TestConfiguracion::teacherPasswordBoxInTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, caption);
    QFETCH(QString, placeholder);
    AdminFixture db(language);
    db.addConfig(QStringLiteral("Mestre"));
    Configuracion screen;
    QString shownCaption, shownPlaceholder;
    whenShown([&] {
        shownCaption = screen.lbProfesor->text();
        shownPlaceholder = screen.txtClave->placeholderText();
        QTest::mouseClick(screen.cmdCancelar, Qt::LeftButton);
    });
    screen.Activar();
    QCOMPARE(shownCaption, caption);
    QCOMPARE(shownPlaceholder, placeholder);
}

// A teacher's password that is also a student's would make the login ambiguous, so Aceptar refuses
// it, empties the box and keeps the screen open. The stored password must still be the former one
// after Cancelar.
void TestConfiguracion::teacherPasswordOfAStudentIsRefused()
{
    AdminFixture db;
    db.addConfig(QStringLiteral("Mestre"));
    // The clash is with the thirteenth student. A check that stopped at the first ones would miss
    // it and let the save through.
    for (int code = 1; code <= 12; ++code)
        db.addStudent(code, QStringLiteral("Alumne %1").arg(code), QStringLiteral("clau%1").arg(code), QVariant());
    db.addStudent(13, QStringLiteral("Ana"), QStringLiteral("ana1"), QVariant());
    Configuracion screen;
    QString boxAfter = QStringLiteral("unset");
    int boxesOnLeavingTheField = -1;
    whenShown([&] {
        type(screen.txtClave, QStringLiteral("ana1"));
        // Checked once, on Aceptar: leaving the field checks nothing.
        screen.txtNombre->setFocus();
        boxesOnLeavingTheField = db.messages.shown.size();
        QTest::mouseClick(screen.cmdAceptar, Qt::LeftButton);
        boxAfter = screen.txtClave->text();
        QTest::mouseClick(screen.cmdCancelar, Qt::LeftButton);
    });
    QCOMPARE(screen.Activar(), int(SettingsScreen::Cancelled));
    QCOMPARE(boxAfter, QString());
    QCOMPARE(boxesOnLeavingTheField, 0);
    QCOMPARE(db.messages.shown.size(), 1);
    QCOMPARE(db.messages.shown[0].text, QStringLiteral("Hay otro usuario con la misma clave que el profesor\rPor favor valide la clave"));
    QVERIFY(Passwords::Verify(QStringLiteral("Mestre"), db.value(QStringLiteral("SELECT Clave FROM CONFIG")).toString()));
}

// The shipped password is refused on a configured database too, not just on the first run. The
// former password stays in force.
void TestConfiguracion::shippedPasswordIsNeverKept()
{
    AdminFixture db;
    setInitialPassword(db, QStringLiteral("GUARDIANES"));
    db.addConfig(QStringLiteral("Mestre"));
    db.messages.fallbackAnswer = vbNo;
    Configuracion screen;
    whenShown([&] {
        // The spaces around it must not get it past the comparison.
        type(screen.txtClave, QStringLiteral(" GUARDIANES "));
        QTest::mouseClick(screen.cmdAceptar, Qt::LeftButton);
        QTest::mouseClick(screen.cmdCancelar, Qt::LeftButton);
    });
    QCOMPARE(screen.Activar(), int(SettingsScreen::Cancelled));
    QCOMPARE(db.messages.shown.size(), 1);
    QCOMPARE(db.messages.shown[0].style, 52);
    QVERIFY(Passwords::Verify(QStringLiteral("Mestre"), db.value(QStringLiteral("SELECT Clave FROM CONFIG")).toString()));
}

void TestConfiguracion::languageChoiceIsStoredAndExplained_data()
{
    QTest::addColumn<int>("idioma");
    QTest::addColumn<QString>("notice");
    QTest::newRow("Catalan") << 1 << "L'idioma triat s'aplicarà la propera vegada";
    QTest::newRow("English") << 2 << "The chosen language will apply the next time";
    QTest::newRow("Spanish") << 0 << "El idioma elegido se aplicará la próxima vez";
}

// The choice takes effect as soon as it is made: IDIOMA is in the settings file although the
// screen is then closed with Cancelar. The notice comes in the language chosen, not in the one the
// program is running in.
void TestConfiguracion::languageChoiceIsStoredAndExplained()
{
    QFETCH(int, idioma);
    QFETCH(QString, notice);
    AdminFixture db;
    db.addConfig(QStringLiteral("Mestre"));
    Configuracion screen;
    whenShown([&] {
        QVERIFY(screen.cmbIdioma->count() >= 3);
        screen.cmbIdioma->setFocus();
        // Chosen as a user does: one arrow key from the neighbouring row.
        screen.cmbIdioma->setCurrentIndex(idioma == 0 ? 1 : idioma - 1);
        // For 0 the list is put on row 1 and Up is pressed; for 1 and 2 it is put on the row
        // before and Down is pressed. The single message expected below shows that placing the
        // list from code raises no notice and only the key does.
        QTest::keyClick(screen.cmbIdioma, idioma == 0 ? Qt::Key_Up : Qt::Key_Down);
        QTest::mouseClick(screen.cmdCancelar, Qt::LeftButton);
    });
    screen.Activar();
    QCOMPARE(ini(db, QStringLiteral("IDIOMA")), QString::number(idioma));
    QCOMPARE(db.messages.shown.size(), 1);
    QVERIFY2(db.messages.shown[0].text.startsWith(notice), qPrintable(db.messages.shown[0].text));
    // A carriage return is the line break of these messages, so the notice must have more than one
    // line.
    QVERIFY(db.messages.shown[0].text.contains(QChar(13)));
    // Its button reads in the same language as its text, whatever the program's language.
    QCOMPARE(db.messages.shown[0].buttonLanguage, idioma);
}

// Covers both directions: the program-wide values decide the row first shown, and a new choice is
// saved back to them and to the settings file.
void TestConfiguracion::operatingSystemChoice()
{
    AdminFixture db;
    db.addConfig(QStringLiteral("Mestre"));
    // These two are set before the screen is built, and together they must select row 1. Choosing
    // row 0 then has to leave lWin2000 true and bring nWinXP down to 0.
    lWin2000 = true;
    nWinXP = 1;
    Configuracion screen;
    int shownPosition = -1;
    whenShown([&] {
        shownPosition = screen.cmbSistema->currentIndex();
        screen.cmbSistema->setCurrentIndex(0);
        QTest::mouseClick(screen.cmdAceptar, Qt::LeftButton);
    });
    screen.Activar();
    QCOMPARE(shownPosition, 1);
    QCOMPARE(ini(db, QStringLiteral("WIN2000")), QStringLiteral("1"));
    QVERIFY(lWin2000);
    QCOMPARE(nWinXP, 0);

    // The same choice again writes no WIN2000, but RUTA every time.
    SettingsFile::WriteUser(QLatin1String(SettingsFile::Properties), QStringLiteral("WIN2000"), QStringLiteral("x"));
    // The marker "x" is not a value the screen would write, so finding it after this second save
    // proves that the unchanged choice was not written again.
    Configuracion again;
    whenShown([&] { QTest::mouseClick(again.cmdAceptar, Qt::LeftButton); });
    again.Activar();
    QCOMPARE(ini(db, QStringLiteral("WIN2000")), QStringLiteral("x"));
    QCOMPARE(ini(db, QStringLiteral("RUTA")), db.path);
}

// Each field applies its rule when it loses the focus: an incomplete time goes back to 00:05:00, a
// coefficient is put in the program's own format, and a penalty raises a notice.
void TestConfiguracion::fieldRulesOnLeaving()
{
    AdminFixture db;
    db.addConfig(QStringLiteral("Mestre"));
    Configuracion screen;
    QString time, coefficient;
    whenShown([&] {
        type(screen.txtTiempo, QStringLiteral("123"));
        type(screen.txtCoeficiente, QStringLiteral("7,5"));
        type(screen.txtPenaliza, QStringLiteral("3"));
        // Typing in the next field already left the time and the coefficient. This last move of
        // the focus is what makes the penalty box apply its rule.
        screen.txtNombre->setFocus();
        time = screen.txtTiempo->text();
        coefficient = screen.txtCoeficiente->text();
        QTest::mouseClick(screen.cmdCancelar, Qt::LeftButton);
    });
    QCOMPARE(screen.Activar(), int(SettingsScreen::Cancelled));
    QCOMPARE(time, QStringLiteral("00:05:00"));
    QCOMPARE(coefficient, LimitForm::Format(7.5));
    QCOMPARE(db.messages.shown.size(), 1); // penalty notice
    QCOMPARE(db.messages.shown[0].style, 64);
    // Cancelled: nothing stored.
    QCOMPARE(db.value(QStringLiteral("SELECT tiempo FROM CONFIG")).toString(), QString());
}

// With Inicial set, Activar shows just a file dialog and not the settings screen. The three passes
// are Escape, a file with the wrong extension and the real database. The result is Cancelled in
// all of them, so the caller has to look at Path, which is filled only in the last.
void TestConfiguracion::locateModeAsksOnlyForTheFile()
{
    AdminFixture db;
    db.cliente.TancarBD(); // start-up has no database yet
    const QString wrong = db.dir.filePath(QStringLiteral("datos.txt"));
    // The temporary QFile closes at the end of the statement and leaves an empty file behind, so
    // the dialog is given a name that exists and the refusal is about the extension.
    QFile(wrong).open(QIODevice::WriteOnly);
    for (const QString& answer : {QString(), wrong, db.path}) {
        Configuracion screen;
        screen.Inicial = true;
        // The settings screen itself does not appear in this mode. The timer fires once the file
        // dialog's own event loop is running, when that dialog is the active modal window.
        QTimer::singleShot(0, [&] {
            const ModalsEndedOnFailure ending;
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Buscar archivo PULSORIA.MDB"));
            if (answer.isEmpty()) {
                QTest::keyClick(dialog, Qt::Key_Escape);
                return;
            }
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            name->setText(answer);
            QTest::keyClick(name, Qt::Key_Return);
        });
        QCOMPARE(screen.Activar(), int(SettingsScreen::Cancelled));
        QCOMPARE(screen.Path, answer == db.path ? db.path : QString());
        QVERIFY(!screen.isVisible());
    }
    QCOMPARE(db.messages.shown.size(), 4); // three "not found" notices, one wrong extension
    // Each pass gives one "not found" notice. Index 0 is the first pass; the second gives its
    // notice at 1 and the extension message at 2; the third ends at 3.
    QCOMPARE(db.messages.shown[2].text, QStringLiteral("El archivo ") + wrong + QStringLiteral(" no tiene la extension .MDB"));
}

// A time limit is a duration: typed or stored, a valid one is saved as "hh:mm:ss" (more hour
// digits past 99 hours), an invalid one is refused with a message and nothing is saved.
void TestConfiguracion::timeLimits_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("typed");  // empty: nothing typed; "<delete>": the field cleared
    QTest::addColumn<QString>("shown");  // after leaving the field
    QTest::addColumn<QVariant>("saved"); // null: refused
    // Zero is a valid limit and stays as typed, whereas the cleared field of the next row falls
    // back to 00:05:00. Clearing the box is therefore not the way to take the limit off.
    QTest::newRow("no limit typed") << QVariant() << "000000" << "00:00:00" << QVariant("00:00:00");
    QTest::newRow("cleared") << QVariant("00:02:00") << "<delete>" << "00:05:00" << QVariant("00:05:00");
    // The digits are set out as hours, minutes and seconds, so 007500 reads 00:75:00. The field
    // shows it unchanged when it is left; the refusal comes only on Aceptar, because minutes stop
    // at 59.
    QTest::newRow("75 minutes typed") << QVariant() << "007500" << "00:75:00" << QVariant();
    QTest::newRow("one hour digit typed") << QVariant() << "1:02:03" << "01:02:03" << QVariant("01:02:03");
    QTest::newRow("100 hours stored") << QVariant("100:00:00") << "" << "100:00:00" << QVariant("100:00:00");
    // A bad value already in the database blocks the save even if the user did not touch the
    // field.
    QTest::newRow("75 minutes stored") << QVariant("00:75:00") << "" << "00:75:00" << QVariant();
}

// Loads a limit, optionally types over it, leaves the field and saves. A null "saved" column means
// that the save must be refused: screen still open, focus back on the time, one message, and the
// stored value as it was.
void TestConfiguracion::timeLimits()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, typed);
    QFETCH(QVariant, saved);
    AdminFixture db;
    db.addConfig(QStringLiteral("Mestre"));
    // The value is bound as a parameter, so a null QVariant stores NULL and not an empty text.
    db.exec(QStringLiteral("UPDATE CONFIG SET tiempo=?"), {stored});
    Configuracion screen;
    QString shown;
    bool openAfterSave = false;
    bool focusOnTheTime = false;
    whenShown([&] {
        if (typed == QLatin1String("<delete>")) {
            screen.txtTiempo->setFocus();
            screen.txtTiempo->selectAll();
            QTest::keyClick(screen.txtTiempo, Qt::Key_Delete);
        } else if (!typed.isEmpty()) {
            type(screen.txtTiempo, typed);
        }
        // Done even when nothing was typed, so that "shown" is in each row the text after the
        // field has been left.
        screen.txtNombre->setFocus();
        shown = screen.txtTiempo->text();
        QTest::mouseClick(screen.cmdAceptar, Qt::LeftButton);
        openAfterSave = screen.isVisible();
        focusOnTheTime = screen.txtTiempo->hasFocus();
        // After a refusal the screen is still open and Activar would not return, so it has to be
        // cancelled here. After a save it is already closed.
        if (openAfterSave)
            QTest::mouseClick(screen.cmdCancelar, Qt::LeftButton);
    });
    const int result = screen.Activar();
    // QTEST looks up the expected value in the "shown" column by itself, which is why that column
    // is not fetched above.
    QTEST(shown, "shown");
    if (saved.isNull()) {
        QCOMPARE(result, int(SettingsScreen::Cancelled));
        QVERIFY(openAfterSave);
        QVERIFY(focusOnTheTime);
        QCOMPARE(db.messages.shown.size(), 1);
        QCOMPARE(db.messages.shown[0].text, CentreSettings::InvalidTimeText(shown, 0));
        QCOMPARE(db.value(QStringLiteral("SELECT tiempo FROM CONFIG")), stored);
    } else {
        QCOMPARE(result, int(SettingsScreen::Saved));
        QVERIFY(db.messages.shown.isEmpty());
        QCOMPARE(db.value(QStringLiteral("SELECT tiempo FROM CONFIG")).toString(), saved.toString());
    }
}

// Taller than a small desktop: the window stays inside its free area and the controls scroll,
// so Aceptar can still be reached.
void TestConfiguracion::fitsASmallDesktop()
{
    // Opens the screen on whatever desktop the test runs on, checks that its geometry lies inside
    // the free area, then scrolls to Aceptar as a user would have to on a small one.
    AdminFixture db;
    db.addConfig(QStringLiteral("Mestre"));
    Configuracion screen;
    bool inside = false, reached = false;
    whenShown([&] {
        const QRect area = screen.screen()->availableGeometry();
        inside = area.contains(screen.geometry());
        auto* scroll = screen.findChild<QScrollArea*>();
        scroll->ensureWidgetVisible(screen.cmdAceptar);
        // The button's rectangle is converted to the viewport's coordinates, since its own are
        // relative to its parent and can't be compared with the visible part.
        const QRect button(screen.cmdAceptar->mapTo(scroll->viewport(), QPoint()), screen.cmdAceptar->size());
        reached = scroll->viewport()->rect().contains(button);
        QTest::mouseClick(screen.cmdCancelar, Qt::LeftButton);
    });
    screen.Activar();
    QVERIFY(inside);
    QVERIFY(reached);
}

// On a 1024x768 desktop, below a title bar, the whole screen shows at once: every control at its
// least size, the options without a scroll bar, the buttons without scrolling.
void TestConfiguracion::wholeOn1024x768()
{
    AdminFixture db;
    db.addConfig(QStringLiteral("Mestre"));
    Configuracion screen;
    QSize least;
    bool optionsWhole = false;
    whenShown([&] {
        // The least size is asked of the inner widget that holds the controls, not of the
        // scrolling window, which could shrink further by hiding part of them.
        least = screen.findChild<QWidget*>(QStringLiteral("contenido"))->minimumSizeHint();
        // Shrinks the window to that least size before the options are measured, so the check is
        // made with the tightest layout allowed.
        screen.resize(least);
        const QTreeWidget* options = screen.Opcions;
        // If the last top-level row lies inside the viewport, those above it fit as well and no
        // scroll bar is needed.
        optionsWhole = options->viewport()->rect().contains(
            options->visualItemRect(options->topLevelItem(options->topLevelItemCount() - 1)));
        QTest::mouseClick(screen.cmdCancelar, Qt::LeftButton);
    });
    screen.Activar();
    // The height allowed is 768 - 32 = 736, which leaves 32 pixels for the title bar. On failure
    // the message gives the size measured.
    QVERIFY2(least.width() <= 1024 && least.height() <= 768 - 32,
             qPrintable(QStringLiteral("%1x%2").arg(least.width()).arg(least.height())));
    QVERIFY(optionsWhole);
}

// Supplies main() with a QApplication, which the widgets need. The last test is defined below it,
// which works because the class already declares the slot. The .moc include that follows is
// required because a Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestConfiguracion)
#include "test_configuracion.moc"

// The school's transfer key: optional (the key-diskette mode goes without one), 10 characters or
// more, its check code following the typing; kept derived on this workstation only, in a file
// its user alone can read, with only the check code in the database; an empty box keeps it.
void TestConfiguracion::schoolTransferKey()
{
    // Three showings follow: the key is first set, after a short one is refused; the screen is
    // then saved with the box empty; and finally it is opened from another user's folder on the
    // same database.
    AdminFixture db;
    db.addConfig(QStringLiteral("Mestre"));
    // The spaces around it are deliberate: the search of the database file below looks for the
    // trimmed text, which would be found within the untrimmed one too.
    const QString typed = QStringLiteral("  Clau del centre 2026 ");
    {
        Configuracion screen;
        QString codeBefore, codeWhileShort, codeTyped;
        bool openAfterShortKey = false;
        whenShown([&] {
            codeBefore = screen.lbCodigoTraspaso->text();
            // The options are found by the key kept in their UserRole data, not by position or
            // caption, so this does not depend on their order or language.
            for (int i = 0; i < screen.Opcions->topLevelItemCount(); ++i)
                if (screen.Opcions->topLevelItem(i)->data(0, Qt::UserRole).toString() == QStringLiteral("disket"))
                    screen.Opcions->topLevelItem(i)->setCheckState(0, Qt::Checked);
            // Five characters, below the minimum of 10: the code stays at "…" and Aceptar must
            // refuse with a message and leave the screen open.
            type(screen.txtClaveTraspaso, QStringLiteral("corta"));
            codeWhileShort = screen.lbCodigoTraspaso->text();
            QTest::mouseClick(screen.cmdAceptar, Qt::LeftButton);
            openAfterShortKey = screen.isVisible();
            type(screen.txtClaveTraspaso, typed);
            // The code is not ready when typing ends. This wait keeps the event loop running, for
            // up to 20 seconds, until the "…" is replaced; reading the label at once would give
            // the placeholder.
            QTRY_VERIFY_WITH_TIMEOUT(screen.lbCodigoTraspaso->text() != QStringLiteral("…"), 20000);
            codeTyped = screen.lbCodigoTraspaso->text();
            QTest::mouseClick(screen.cmdAceptar, Qt::LeftButton);
        });
        QCOMPARE(screen.Activar(), int(SettingsScreen::Saved));
        QVERIFY(openAfterShortKey);
        QCOMPARE(codeBefore, QStringLiteral("Sin clave"));
        QCOMPARE(codeWhileShort, QStringLiteral("…"));
        // Fixed salt and limits: the same text gives this code on every workstation, for good.
        QCOMPARE(codeTyped, QStringLiteral("L3XH-CGU9"));
        QCOMPARE(db.messages.shown.size(), 1);
        QVERIFY(db.messages.shown[0].text.contains(QStringLiteral("al menos 10 caracteres")));
        QCOMPARE(screen.txtClaveTraspaso->echoMode(), QLineEdit::Password);
    }
    QCOMPARE(db.value(QStringLiteral("SELECT disket FROM CONFIG")).toInt(), 1);
    // The check code is reached by two ways that must agree: worked out from the key kept on this
    // workstation, and read as the school's code through the database.
    const QByteArray key = TransferKey::School(db.cliente);
    QCOMPARE(TransferKey::CheckCode(key), QStringLiteral("L3XH-CGU9"));
    QCOMPARE(TransferKey::SchoolCode(db.cliente), QStringLiteral("L3XH-CGU9"));
    // The database file is searched as raw bytes, so the typed text and the key, plain or in
    // hexadecimal, would be found in whatever table they had been written.
    QFile file(db.path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    QVERIFY(!stored.contains(typed.trimmed().toUtf8()));
    QVERIFY(!stored.contains(key) && !stored.contains(key.toHex()));
    // An exact comparison, so any right given to the group or to others fails it. Qt reports the
    // owner's rights a second time as the User ones when the running user owns the file, hence the
    // four flags.
    QCOMPARE(QFile::permissions(WorkstationKey::Path()),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);

    // Cleared so that the empty list expected below speaks of the second showing alone.
    db.messages.shown.clear();
    Configuracion again;
    QString shown;
    whenShown([&] {
        shown = again.lbCodigoTraspaso->text();
        QTest::mouseClick(again.cmdAceptar, Qt::LeftButton);
    });
    QCOMPARE(again.Activar(), int(SettingsScreen::Saved));
    QCOMPARE(shown, TransferKey::CheckCode(key));
    // Saving with the box empty must leave the same key, not an empty one or one derived from an
    // empty text.
    QCOMPARE(TransferKey::School(db.cliente), key);
    QVERIFY(db.messages.shown.isEmpty());

    // Another workstation on the same database has no key, and is shown the school's.
    QTemporaryDir otherUser;
    // Only the user's folder changes; the installed folder and the database stay. The key was kept
    // on the first user's side and is missing here, while the check code in the database can still
    // be shown.
    SettingsFile::setFolders(db.dir.filePath(QStringLiteral("installed")), otherUser.path());
    Configuracion elsewhere;
    whenShown([&] {
        shown = elsewhere.lbCodigoTraspaso->text();
        QTest::mouseClick(elsewhere.cmdCancelar, Qt::LeftButton);
    });
    elsewhere.Activar();
    QCOMPARE(shown, QStringLiteral("Sin clave; la del centro es L3XH-CGU9"));
}
