/*
 * Checks the key code classifiers, the line end code, the caps lock query, simulated key presses
 * and the error sound. The classifiers are plain functions of a code and run from a table. The
 * other tests depend on shared state: nWinXP, the LockKeys instance and the SettingsFile folders
 * are set for a test and put back at its end, so that later tests start from the same values. The
 * focus test needs a real, active window.
 */
#include "core/ErrorSound.h"
#include "core/KeyHandling.h"
#include "core/LockKeys.h"
#include "core/ProgramState.h"
#include "support/LockKeysDouble.h"
#include "db/SettingsFile.h"

#include <QDataStream>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

namespace {

// A one-sample 8-bit mono WAV file.
void writeTinyWav(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QDataStream out(&file);
    // QDataStream writes big-endian by default, whereas the numbers in a RIFF file are
    // little-endian.
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The RIFF size counts what follows this field: 4 for "WAVE", 8 + 16 for the format chunk and
    // 8 + 1 for the data chunk, 37 in all. It changes with the number of samples.
    out << quint32(37);
    out.writeRawData("WAVEfmt ", 8);
    // The second 8000 is bytes per second: 8000 samples of one channel at one byte each.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(8000) << quint16(1)
        << quint16(8);
    out.writeRawData("data", 4);
    // Unsigned 8-bit samples have their midpoint at 128, so this single sample is silence.
    out << quint32(1) << quint8(128);
}

} // namespace

class TestKeyHandling : public QObject
{
    Q_OBJECT

private slots:
    // The four answers are independent columns, since one code can belong to several classes: 8 is
    // both an error and a movement, and 192 is both an accent and a capital. Codes 13, 27 and 32
    // belong to none.
    void classifiesCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("error");
        QTest::addColumn<bool>("movement");
        QTest::addColumn<bool>("accent");
        QTest::addColumn<bool>("capital");
        QTest::newRow("0") << 0 << true << false << false << false;
        QTest::newRow("8 backspace") << 8 << true << true << false << false;
        QTest::newRow("9 tab") << 9 << true << false << false << false;
        QTest::newRow("12") << 12 << true << false << false << false;
        QTest::newRow("13 enter") << 13 << false << false << false << false;
        QTest::newRow("14") << 14 << true << false << false << false;
        QTest::newRow("26") << 26 << true << false << false << false;
        QTest::newRow("27 escape") << 27 << false << false << false << false;
        QTest::newRow("28") << 28 << true << false << false << false;
        QTest::newRow("31") << 31 << true << false << false << false;
        QTest::newRow("32 blank") << 32 << false << false << false << false;
        QTest::newRow("33 page up") << 33 << false << true << false << false;
        QTest::newRow("34 page down") << 34 << false << true << false << false;
        // End is not a movement although its neighbours 34 and 36 are, so a single range test from
        // 33 to 40 would fail here.
        QTest::newRow("35 end") << 35 << false << false << false << false;
        QTest::newRow("36 home") << 36 << false << true << false << false;
        QTest::newRow("37 left") << 37 << false << true << false << false;
        QTest::newRow("40 down") << 40 << false << true << false << false;
        QTest::newRow("46 delete") << 46 << false << false << false << false;
        QTest::newRow("A") << 65 << false << false << false << true;
        QTest::newRow("Z") << 90 << false << false << false << true;
        QTest::newRow("a") << 97 << false << false << false << false;
        QTest::newRow("161 ¡") << 161 << false << false << false << false;
        QTest::newRow("168") << 168 << false << false << false << false;
        QTest::newRow("169 ©") << 169 << false << false << false << false;
        QTest::newRow("170 ª") << 170 << false << false << false << false;
        QTest::newRow("183 ·") << 183 << false << false << false << false;
        QTest::newRow("186 º") << 186 << false << false << false << false;
        QTest::newRow("189") << 189 << false << false << false << false;
        QTest::newRow("190") << 190 << false << false << false << false;
        // Counts as an accent without being a letter, and so is not a capital.
        QTest::newRow("191 ¿") << 191 << false << false << true << false;
        QTest::newRow("À") << 192 << false << false << true << true;
        // Letters with a tilde, and likewise Å, Ç and Ý, are neither accents nor capitals here.
        // The capitals beyond A to Z are the upper-case accented vowels, so a range test over the
        // whole block would not do.
        QTest::newRow("Ã") << 195 << false << false << false << false;
        QTest::newRow("Ä") << 196 << false << false << true << true;
        QTest::newRow("Å") << 197 << false << false << false << false;
        QTest::newRow("Ç") << 199 << false << false << false << false;
        QTest::newRow("È") << 200 << false << false << true << true;
        QTest::newRow("Ï") << 207 << false << false << true << true;
        QTest::newRow("Ñ") << 209 << false << false << false << false;
        QTest::newRow("Ò") << 210 << false << false << true << true;
        QTest::newRow("Õ") << 213 << false << false << false << false;
        QTest::newRow("Ö") << 214 << false << false << true << true;
        QTest::newRow("Ù") << 217 << false << false << true << true;
        QTest::newRow("Ü") << 220 << false << false << true << true;
        QTest::newRow("Ý") << 221 << false << false << false << false;
        QTest::newRow("à") << 224 << false << false << true << false;
        QTest::newRow("ã") << 227 << false << false << false << false;
        QTest::newRow("ä") << 228 << false << false << true << false;
        QTest::newRow("ç") << 231 << false << false << false << false;
        QTest::newRow("è") << 232 << false << false << true << false;
        QTest::newRow("ï") << 239 << false << false << true << false;
        QTest::newRow("ñ") << 241 << false << false << false << false;
        QTest::newRow("ò") << 242 << false << false << true << false;
        QTest::newRow("õ") << 245 << false << false << false << false;
        QTest::newRow("ö") << 246 << false << false << true << false;
        QTest::newRow("ù") << 249 << false << false << true << false;
        QTest::newRow("ü") << 252 << false << false << true << false;
        QTest::newRow("ý") << 253 << false << false << false << false;
    }
    void classifiesCodes()
    {
        QFETCH(int, code);
        QFETCH(bool, error);
        QFETCH(bool, movement);
        QFETCH(bool, accent);
        QFETCH(bool, capital);
        QCOMPARE(Tecla_Error(code), error);
        QCOMPARE(Tecla_Moviment(code), movement);
        QCOMPARE(Tecla_Accent(code), accent);
        QCOMPARE(Tecla_Majuscula(code), capital);
    }

    void lineEndCode_data()
    {
        QTest::addColumn<int>("winXP");
        QTest::addColumn<int>("code");
        QTest::newRow("0") << 0 << 13;
        QTest::newRow("1") << 1 << 10;
        QTest::newRow("2") << 2 << 0;
        QTest::newRow("-1") << -1 << 0;
    }
    void lineEndCode()
    {
        QFETCH(int, winXP);
        QFETCH(int, code);
        QCOMPARE(Codi_Intro(winXP), code);
        // The overload without an argument reads this global, so both forms must agree for the
        // same value: 0 gives 13, 1 gives 10 and the other values tried give 0.
        nWinXP = winXP;
        QCOMPARE(Codi_Intro(), code);
        nWinXP = 0;
    }

    void capsLockFromTheLockKeysService()
    {
        LockKeysDouble lamps;
        LockKeys::setInstance(&lamps);
        QVERIFY(!Majuscules_Activades());
        lamps.caps = true;
        QVERIFY(Majuscules_Activades());
        // The double is a local object, so the service must let go of its address before this
        // function returns.
        LockKeys::setInstance(nullptr);
    }

    void pressedTabMovesTheFocusOn()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* first = new QLineEdit(&window);
        auto* second = new QLineEdit(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        // Keyboard focus is given to a widget only in an active window, so the focus checks below
        // have to wait for this.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        first->setFocus();
        QTRY_VERIFY(first->hasFocus());

        Premer_Tecla(QStringLiteral("\t"));
        // Delivers key events still waiting in the queue, so that the focus and the text can be
        // checked at once.
        QCoreApplication::sendPostedEvents();
        QVERIFY(second->hasFocus());
        QCOMPARE(first->text(), QString());

        // Three characters go in and one comes out: a call presses the first character only.
        Premer_Tecla(QStringLiteral("xyz"));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(second->text(), QStringLiteral("x"));
    }

    void errorSoundNeverFails()
    {
        // There is little to compare here: the test passes when Sonar_Error returns normally,
        // first without the file and then twice in a row with it.
        QTemporaryDir installed;
        SettingsFile::setFolders(installed.path(), installed.filePath(QStringLiteral("user")));
        QCOMPARE(errorSoundPath(), installed.filePath(QStringLiteral("Audio/Ding.wav")));
        Sonar_Error(); // no file: silent
        // QFile does not create folders, so Audio must exist before the WAV file can be written.
        QVERIFY(QDir(installed.path()).mkdir(QStringLiteral("Audio")));
        writeTinyWav(errorSoundPath());
        Sonar_Error(); // a file and perhaps no sound device: silent too
        Sonar_Error();
        SettingsFile::setFolders(QString(), QString());
    }
};

QTEST_MAIN(TestKeyHandling)
#include "test_key_handling.moc"
