#include "app/AboutBox.h"
#include "app/AdviceWindow.h"
#include "app/FolderChooser.h"
#include "core/ProgramState.h"
#include "app/TutorialLauncher.h"
#include "localisation/CIdioma.h"
#include "localisation/RecordingPresenter.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// The about box, the advice window, the folder chooser and the tutorial launcher.
class TestAboutDialogs : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CIdioma> idioma_;
    void language(int n)
    {
        idioma_ = std::make_unique<CIdioma>();
        idioma_->setIdioma(n);
        oIdioma = idioma_.get();
    }

private slots:
    void init()
    {
        ResetProgramState();
        cVersion = QStringLiteral("6.0");
        cTituloVersion = QStringLiteral("Versión 6.0");
    }
    void cleanup()
    {
        oIdioma = nullptr;
        idioma_.reset();
    }

    void aboutBoxInEachLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("languageLine");
        QTest::newRow("Spanish") << 0 << "Pulsoria Pro 6.0" << "ESPAÑOL";
        QTest::newRow("English") << 2 << "Pulsoria Pro 6.0 for Windows" << "ENGLISH ()";
    }
    void aboutBoxInEachLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, title);
        QFETCH(QString, languageLine);
        this->language(language);
        int webOpened = 0;
        AcercaDe box([&] { ++webOpened; });
        QCOMPARE(box.findChild<QLabel*>("Label1")->text(), title);
        QCOMPARE(box.Label7->text(), languageLine);
        if (language == 0)
            QCOMPARE(box.windowTitle(), QStringLiteral("Acerca de Pulsoria Pro Versión 6.0"));
        else
            QCOMPARE(box.windowTitle(), QStringLiteral("About Pulsoria Pro Versión 6.0"));
        box.show();
        QTest::mouseClick(box.lbInternet, Qt::LeftButton);
        QCOMPARE(webOpened, 1);
        QTest::mouseClick(box.cmdAceptar, Qt::LeftButton);
        QVERIFY(!box.isVisible());
    }

    void adviceHasTextInEveryLanguage()
    {
        for (int n : {0, 1, 2}) {
            language(n);
            Conflictos advice;
            QVERIFY(!advice.Label1->text().isEmpty());
            QVERIFY(!advice.Label2->text().isEmpty());
            QVERIFY(!advice.Label1->text().contains(QStringLiteral("MDAC")));
            QVERIFY(!advice.windowTitle().isEmpty());
        }
        language(2);
        Conflictos advice;
        QCOMPARE(advice.cmdSalir->text(), QStringLiteral("E&xit"));
    }

    void folderChooserResult_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("result");
        QTest::newRow("folder") << "/home/maria/audio" << "/home/maria/audio/";
        QTest::newRow("root") << "/" << "/";
        QTest::newRow("blanks") << "  /srv/a  " << "/srv/a/";
    }
    void folderChooserResult()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, result);
        QCOMPARE(Fondo::resultOf(chosen), result);
    }

    void folderChooserAcceptAndCancel()
    {
        QTemporaryDir dir;
        {
            Fondo fondo;
            fondo.setDirectory(dir.path());
            QTimer::singleShot(0, &fondo, [&] { fondo.done(QDialog::Accepted); });
            fondo.exec();
            QCOMPARE(fondo.cDirectorio, QDir(dir.path()).absolutePath() + QLatin1Char('/'));
        }
        {
            Fondo fondo;
            fondo.setDirectory(dir.path());
            QTimer::singleShot(0, &fondo, [&] { fondo.done(QDialog::Rejected); });
            fondo.exec();
            QVERIFY(fondo.cDirectorio.isEmpty());
        }
        QCOMPARE(Fondo().windowTitle(), QStringLiteral("Ubicación de los ficheros de sonido"));
    }

    void tutorialMissingSaysSo()
    {
        language(0);
        QTemporaryDir program;
        QStringList started;
        Tutorial tutorial(program.path(), [&](const QString& p, const QStringList&, const QString&) {
            started << p;
            return true;
        });
        RecordingPresenter boxes;
        QVERIFY(!tutorial.Activar());
        QVERIFY(started.isEmpty());
        QCOMPARE(boxes.shown.size(), 1);
        QVERIFY(boxes.shown[0].text.contains(QStringLiteral("no se encuentra el tutorial gráfico")));
        QCOMPARE(boxes.shown[0].title, QStringLiteral("Tutorial gráfico"));
    }

    void tutorialInstalledStartsWithoutShell()
    {
        QTemporaryDir program;
        QDir(program.path()).mkpath(QStringLiteral("TUTORIAL"));
        QFile exe(program.filePath(QStringLiteral("TUTORIAL/tutorial")));
        QVERIFY(exe.open(QIODevice::WriteOnly));
        exe.close();
        exe.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QStringList started;
        Tutorial tutorial(program.path(), [&](const QString& p, const QStringList& args, const QString& folder) {
            started << p << args << folder;
            return true;
        });
        RecordingPresenter boxes;
        QVERIFY(tutorial.Activar());
        QCOMPARE(started, (QStringList{program.filePath("TUTORIAL/tutorial"), program.filePath("TUTORIAL")}));
        QVERIFY(boxes.shown.isEmpty());
    }
};

QTEST_MAIN(TestAboutDialogs)
#include "test_about_dialogs.moc"
