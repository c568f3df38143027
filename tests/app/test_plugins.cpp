// The rarely used parts are plug-ins: the program starts without their libraries, each part's
// plug-in is found from the build folder and gives its part, and a missing one says in the
// user's language that the part is not installed while everything else goes on.
#include "analysis/ChartEngine.h"
#include "analysis/ChartWidget.h"
#include "core/ErrorSound.h"
#include "core/Plugins.h"
#include "core/ProgramState.h"
#include "core/SoundEngine.h"
#include "exercise/AudioPlayer.h"
#include "localisation/CIdioma.h"
#include "localisation/RecordingPresenter.h"
#include "maintenance/Actualizar.h"
#include "maintenance/FtpTransport.h"
#include "maintenance/PreviousDatabase.h"
#include "reports/OdtPackage.h"
#include "reports/OdtWriter.h"
#include "reports/WordDocument.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A plug-in taken for not installed while it lives.
struct Hidden
{
    explicit Hidden(const char* name) : name(name) { Plugins::setHidden(name, true); }
    ~Hidden() { Plugins::setHidden(name, false); }
    const char* name;
};

} // namespace

class TestPlugins : public QObject
{
    Q_OBJECT

    CIdioma idioma;

private slots:
    void init()
    {
        idioma.setIdioma(0);
        oIdioma = &idioma;
    }
    void cleanup() { oIdioma = nullptr; }

    void theProgramStartsWithoutTheirLibraries()
    {
        QProcess ldd;
        ldd.start(QStringLiteral("ldd"), {QStringLiteral(PULSORIA_PROGRAM)});
        QVERIFY(ldd.waitForFinished(30000));
        const QString libraries = QString::fromLocal8Bit(ldd.readAllStandardOutput());
        QVERIFY2(libraries.contains(QLatin1String("libQt6Widgets")), qPrintable(libraries));
        for (const char* library : {"libcurl", "libmdb", "libodfgen", "libQt6Charts", "libQt6Multimedia", "libzip", "libpq"})
            QVERIFY2(!libraries.contains(QLatin1String(library)), library);
    }

    void eachPartLoads()
    {
        QVERIFY(Plugins::load<ChartEngine>("charts"));
        QVERIFY(Plugins::load<SoundEngine>("sound"));
        QVERIFY(Plugins::load<FtpTransport>("ftp"));
        QVERIFY(Plugins::load<PreviousJetReader>("jet"));
        QVERIFY(Plugins::load<OdtWriter>("odt"));
        // Only the build folder's program looks in the build folder.
        QVERIFY(Plugins::folders().contains(QStringLiteral(PULSORIA_PLUGIN_DIR)));
    }

    void aMissingPartSaysSo_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("charts");
        QTest::newRow("Spanish") << 0 << QString::fromUtf8("Esta parte del programa no está instalada: los gráficos");
        QTest::newRow("Catalan") << 1 << QString::fromUtf8("Aquesta part del programa no està instal·lada: els gràfics");
        QTest::newRow("English") << 2 << QStringLiteral("This part of the program is not installed: the charts");
    }
    void aMissingPartSaysSo()
    {
        QFETCH(int, language);
        QFETCH(QString, charts);
        idioma.setIdioma(language);
        RecordingPresenter messages;
        {
            // A chart screen opens, with the words in the chart's place, and prints them.
            Hidden hidden("charts");
            ChartWidget chart;
            chart.setPoints({1, 2}, {QStringLiteral("a"), QStringLiteral("b")});
            auto* words = chart.findChild<QLabel*>(QStringLiteral("chartsNotInstalled"));
            QVERIFY(words);
            QVERIFY2(words->text().startsWith(charts), qPrintable(words->text()));
            QVERIFY(words->text().contains(QLatin1String("libpulsoria-charts.so")));
            QVERIFY(!chart.chart());
            QImage page(400, 300, QImage::Format_ARGB32);
            QPainter painter(&page);
            chart.paint(&painter, QRectF(0, 0, 400, 300));
        }
        {
            // The update screen says so and does not open.
            Hidden hidden("ftp");
            Actualizar screen;
            screen.Activar(true);
            QCOMPARE(messages.shown.size(), 1);
            QCOMPARE(messages.shown[0].text, Plugins::NotInstalledText(Plugins::Part::Update));
            QVERIFY(!screen.isVisible());
        }
        {
            // A word-processor document is not written, and the reason says why.
            Hidden hidden("odt");
            QTemporaryDir dir;
            QString why;
            QVERIFY(!OdtPackage::write(word::Document(), dir.filePath(QStringLiteral("a.odt")), &why));
            QCOMPARE(why, Plugins::NotInstalledText(Plugins::Part::WordDocument));
            QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("a.odt"))));
        }
        {
            // An Access file of the previous version cannot be read, and the import says why.
            Hidden hidden("jet");
            QByteArray image(64, '\0');
            image.replace(4, 15, QByteArrayLiteral("Standard Jet DB"));
            QString why;
            try {
                OpenJetBuffer(image);
            } catch (const PreviousDatabaseError& error) {
                why = error.Description();
            }
            QCOMPARE(why, Plugins::NotInstalledText(Plugins::Part::PreviousVersion));
        }
    }

    // Without sound, a dictation plays nothing and the user is told once in the program's run.
    void missingSoundIsToldOnce()
    {
        RecordingPresenter messages;
        Hidden hidden("sound");
        QObject owner;
        const std::unique_ptr<AudioPlayer> player = makeMediaAudioPlayer(&owner);
        player->open(QStringLiteral("/nowhere/dictado.mp3"));
        player->stop();
        prepareErrorSound();
        Sonar_Error();
        QVERIFY(!soundEngine());
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown[0].text, Plugins::NotInstalledText(Plugins::Part::Sound));
    }
};

QTEST_MAIN(TestPlugins)
#include "test_plugins.moc"
