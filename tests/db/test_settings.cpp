// The settings file: the program's own line reader and the profile-string writer.
#include "db/ProgramFolder.h"
#include "db/SettingsFile.h"
#include "support/FewDescriptors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <optional>

#include <sys/stat.h>

// Runs the settings code against real files in temporary folders and compares what it returns, and
// the bytes it leaves on disk, with fixed expectations. Most tests come in pairs: a _data function
// fills a table, and Qt Test calls the slot of the same name once for each row, which fetches the
// columns by name. Plain files go through one shared folder, dir_, where a row's file replaces the
// one before it. Tests of the user's and the installed copy point SettingsFile at folders of their
// own with setFolders, whose setting outlasts the call, so they clear it at the end.
class TestSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;

    // Returns the path of a fresh file holding exactly these bytes. The file is closed when the
    // function returns, so the content is flushed before the caller opens it. Failure goes to
    // qFatal because QVERIFY expands to a plain return, which a function with a result cannot use.
    QString writeFile(const QByteArray& content)
    {
        const QString path = dir_.filePath(QStringLiteral("Pulsoria.INI"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write the settings file");
        f.write(content);
        return path;
    }

    // Opened without the Text flag, so line ends come back as stored. The marker text keeps a file
    // that could not be opened apart from one that is empty.
    QByteArray readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private slots:
    // An expected "" covers both an empty value and nothing found: QCOMPARE takes a null and an
    // empty QString as equal, so these rows do not tell the two apart.
    void llegirIni_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        const QByteArray plain = "[PROPIEDADES]\nRUTA=/srv/cursos/Pulsoria.MDB\nIDIOMA=1\n";
        QTest::newRow("plain value") << plain << "PROPIEDADES" << "RUTA" << "/srv/cursos/Pulsoria.MDB";
        // Here the request is the untidy side: a section in lower case and a key with blanks
        // around it must still find IDIOMA=1.
        QTest::newRow("second key") << plain << "propiedades" << " idioma " << "1";
        QTest::newRow("header in lower case with blanks around")
            << QByteArray("  [propiedades]  \nIDIOMA=2\n") << "PROPIEDADES" << "IDIOMA" << "2";
        // Blanks are dropped around the header line but count inside the brackets. "[ PROPIEDADES
        // ]" is thus another section, the wanted one never begins, and IDIOMA=2 is not reached.
        QTest::newRow("blanks inside the brackets are not the header")
            << QByteArray("[ PROPIEDADES ]\nIDIOMA=2\n") << "PROPIEDADES" << "IDIOMA" << "";
        QTest::newRow("key line in lower case")
            << QByteArray("[PROPIEDADES]\nidioma=2\n") << "PROPIEDADES" << "IDIOMA" << "2";
        QTest::newRow("blank before the equals sign")
            << QByteArray("[PROPIEDADES]\nRUTA = /a/b\n") << "PROPIEDADES" << "RUTA" << "/a/b";
        QTest::newRow("blanks and tabs around key, equals sign and value")
            << QByteArray("[PROPIEDADES]\n\tIDIOMA\t=  1 \n") << "PROPIEDADES" << "IDIOMA" << "1";
        QTest::newRow("blanks with Windows line ends")
            << QByteArray("[PROPIEDADES]\r\nRUTA = /srv/x.MDB \r\nIDIOMA = 2\r\n") << "PROPIEDADES" << "IDIOMA" << "2";
        // Only the first equals sign divides key from value, so "RUTA = /a=b/c" gives "/a=b/c" and
        // not "/a".
        QTest::newRow("an equals sign inside the value is kept")
            << QByteArray("[PROPIEDADES]\nRUTA = /a=b/c\n") << "PROPIEDADES" << "RUTA" << "/a=b/c";
        QTest::newRow("comment lines are skipped")
            << QByteArray("[PROPIEDADES]\n;RUTA=/old\n# RUTA = /older\nRUTA=/new\n") << "PROPIEDADES" << "RUTA"
            << "/new";
        QTest::newRow("a comment mentioning the key does not win")
            << QByteArray("[PROPIEDADES]\n; set IDIOMA to 1 for Catalan\nIDIOMA=2\n") << "PROPIEDADES"
            << "IDIOMA" << "2";
        QTest::newRow("only a commented key")
            << QByteArray("[PROPIEDADES]\n;RUTA=/old\n") << "PROPIEDADES" << "RUTA" << "";
        QTest::newRow("duplicate keys: the first wins")
            << QByteArray("[PROPIEDADES]\nIDIOMA=1\nIDIOMA=2\n") << "PROPIEDADES" << "IDIOMA" << "1";
        // "RUTA /a" begins with the key but is passed over, and the search goes on to the next
        // line, giving "/b".
        QTest::newRow("key without equals sign is no key line")
            << QByteArray("[PROPIEDADES]\nRUTA /a\nRUTA=/b\n") << "PROPIEDADES" << "RUTA" << "/b";
        QTest::newRow("line with only the key")
            << QByteArray("[PROPIEDADES]\nRUTA\n") << "PROPIEDADES" << "RUTA" << "";
        QTest::newRow("key plus equals sign only")
            << QByteArray("[PROPIEDADES]\nRUTA=\n") << "PROPIEDADES" << "RUTA" << "";
        QTest::newRow("missing key") << plain << "PROPIEDADES" << "WIN2000" << "";
        QTest::newRow("missing section") << plain << "BARRAS" << "HORIT_X" << "";
        // The search starts at the header, so a matching key above it stays invisible even when
        // the section itself lacks that key.
        QTest::newRow("lines before the header are not searched")
            << QByteArray("RUTA=/before\n[PROPIEDADES]\nIDIOMA=1\n") << "PROPIEDADES" << "RUTA" << "";
        QTest::newRow("BARRAS first, RUTA missing in PROPIEDADES")
            << QByteArray("[BARRAS]\nHORIT_X=120\n[PROPIEDADES]\nIDIOMA=1\n") << "PROPIEDADES" << "RUTA" << "";
        // The wanted header only marks where the search starts; a later header does not end it.
        // Asked for HORIT_X in BARRAS, the reader passes [OTRA] and returns its 77. The writer
        // does stop at the section's end, as its own rows show.
        QTest::newRow("the search runs past the next section")
            << QByteArray("[BARRAS]\nVERTICAL_X=5\n[OTRA]\nHORIT_X=77\n") << "BARRAS" << "HORIT_X" << "77";
        QTest::newRow("key inside another key's value")
            << QByteArray("[PROPIEDADES]\nRUTA=/home/idioma/Pulsoria.MDB\nIDIOMA=2\n") << "PROPIEDADES" << "IDIOMA"
            << "2";
        // The whole name before the equals sign has to match, so XRUTA=1234 is skipped and RUTA
        // gives "/a".
        QTest::newRow("key inside another key's name")
            << QByteArray("[PROPIEDADES]\nXRUTA=1234\nRUTA=/a\n") << "PROPIEDADES" << "RUTA" << "/a";
        QTest::newRow("blanks around the line")
            << QByteArray("[PROPIEDADES]\n   IDIOMA=2   \n") << "PROPIEDADES" << "IDIOMA" << "2";
        QTest::newRow("Windows line ends")
            << QByteArray("[PROPIEDADES]\r\nRUTA=C:\\PULSORIA\\Pulsoria.MDB\r\n") << "PROPIEDADES" << "RUTA"
            << "C:\\PULSORIA\\Pulsoria.MDB";
        // The byte f3 is ó in the Windows ANSI code page for Western Europe, and followed by n it
        // is not valid UTF-8. The row fails if the reader decodes the file as UTF-8. The escape
        // ends before the n, which is no hex digit.
        QTest::newRow("ANSI text") << QByteArray("[PROPIEDADES]\nRUTA=/aula/Versi\xf3n\n") << "PROPIEDADES"
                                   << "RUTA" << QString::fromUtf8("/aula/Versión");
        QTest::newRow("empty file") << QByteArray() << "PROPIEDADES" << "RUTA" << "";
    }
    void llegirIni()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(Llegir_INI(writeFile(content), section, key), expected);
    }

    // A path that does not exist and a path that is a folder both read as empty text, with no
    // error for the caller of Llegir_INI to see.
    void unreadableFiles()
    {
        QCOMPARE(Llegir_INI(dir_.filePath(QStringLiteral("missing.INI")), QStringLiteral("PROPIEDADES"),
                            QStringLiteral("RUTA")),
                 QString());
        QCOMPARE(Llegir_INI(dir_.path(), QStringLiteral("PROPIEDADES"), QStringLiteral("RUTA")), QString());
        // Writing has to report the failure through its result, since a folder cannot take the
        // file's content.
        QVERIFY(!SettingsFile::WriteProfileString(dir_.path(), QStringLiteral("PROPIEDADES"),
                                                  QStringLiteral("RUTA"), QStringLiteral("/x")));
    }

    // The value is no column: writer() stores "/v" in every row, which is why each expected text
    // holds RUTA=/v.
    void writer_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("after");
        // The null QByteArray, as opposed to an empty one, is what makes writer() choose a path
        // whose folders do not exist yet.
        QTest::newRow("new file") << QByteArray() << "PROPIEDADES" << "RUTA" << QByteArray("[PROPIEDADES]\nRUTA=/v\n");
        // The key's line is written anew in the caller's spelling, so "ruta = /old" becomes
        // "RUTA=/v" on the same spot. The header keeps its lower case and the other lines stay
        // byte for byte.
        QTest::newRow("replaced in place, case ignored")
            << QByteArray("[propiedades]\nidioma=1\nruta = /old\n[BARRAS]\nHORIT_X=3\n") << "PROPIEDADES" << "RUTA"
            << QByteArray("[propiedades]\nidioma=1\nRUTA=/v\n[BARRAS]\nHORIT_X=3\n");
        // The new line goes after the last filled line of the section, before the blank line that
        // separates it from [BARRAS], so the spacing between sections survives.
        QTest::newRow("key added at the end of its section")
            << QByteArray("[PROPIEDADES]\nIDIOMA=1\n\n[BARRAS]\nHORIT_X=3\n") << "PROPIEDADES" << "RUTA"
            << QByteArray("[PROPIEDADES]\nIDIOMA=1\nRUTA=/v\n\n[BARRAS]\nHORIT_X=3\n");
        // The last line has no line end. The writer must supply it first, or the new text would be
        // glued to HORIT_X=3; then come a blank line and the new section.
        QTest::newRow("section added at the end")
            << QByteArray("; comment\n[BARRAS]\nHORIT_X=3") << "PROPIEDADES" << "RUTA"
            << QByteArray("; comment\n[BARRAS]\nHORIT_X=3\n\n[PROPIEDADES]\nRUTA=/v\n");
        QTest::newRow("same key in another section untouched")
            << QByteArray("[BARRAS]\nRUTA=keep\n[PROPIEDADES]\n") << "PROPIEDADES" << "RUTA"
            << QByteArray("[BARRAS]\nRUTA=keep\n[PROPIEDADES]\nRUTA=/v\n");
        QTest::newRow("key only matched before the equals sign")
            << QByteArray("[PROPIEDADES]\nXRUTA=1\nOTRA=RUTA\n") << "PROPIEDADES" << "RUTA"
            << QByteArray("[PROPIEDADES]\nXRUTA=1\nOTRA=RUTA\nRUTA=/v\n");
    }
    void writer()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QByteArray, after);
        // In the null row there is no file yet, so the permission change below has nothing to act
        // on and its result is not checked. The writer has to create both folders and the file.
        const QString path = before.isNull() ? dir_.filePath(QStringLiteral("new/folder/Pulsoria.INI"))
                                             : writeFile(before);
        // One that others could read (as an earlier release or an editor left it) is theirs no more.
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                   | QFileDevice::ReadOther);
        QVERIFY(SettingsFile::WriteProfileString(path, section, key, QStringLiteral("/v")));
        QCOMPARE(readFile(path), after);
        // The user's settings may hold the update account's password: the user's alone.
        struct stat written{};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &written), 0);
        // The mask removes the file type and keeps the permission and special bits: a regular
        // file's 0100600 becomes 0600. Files that existed were set to 0644 just before, so this
        // shows the writer narrows an old file's mode as well as a new one's.
        QCOMPARE(written.st_mode & 07777, mode_t(0600));
        if (!before.contains("XRUTA")) // that line is the reader's first match, by its rules
            QCOMPARE(Llegir_INI(path, section, key), QStringLiteral("/v"));
    }

    // Saves through SettingsFile and reads back through a separately opened QSettings, so the
    // organisation, application name and key under which the caption is stored are all pinned. The
    // blanks at both ends must be gone, those inside kept.
    void captionSetting()
    {
        SettingsFile::SaveCaptionSetting(QStringLiteral("  Pulsoria Pro 6.0 - Ana  "));
        const QString name = SettingsFile::RegistryApplicationName();
        QVERIFY(name.endsWith(QLatin1String("PULS")));
        QVERIFY(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char(':')));
        QCOMPARE(name, name.toUpper());
        QSettings settings(QStringLiteral("pulsoria"), name);
        QCOMPARE(settings.value(QStringLiteral("PULSORIAPRO/Caption")).toString(), QStringLiteral("Pulsoria Pro 6.0 - Ana"));
    }

    void propertiesReadUserCopyFirst()
    {
        QTemporaryDir installed, user;
        SettingsFile::setFolders(installed.path(), user.path());
        QVERIFY(SettingsFile::WriteProfileString(SettingsFile::InstalledPath(), QStringLiteral("PROPIEDADES"),
                                                 QStringLiteral("IDIOMA"), QStringLiteral("1")));
        QVERIFY(SettingsFile::WriteProfileString(SettingsFile::InstalledPath(), QStringLiteral("PROPIEDADES"),
                                                 QStringLiteral("RUTA"), QStringLiteral("/installed/Pulsoria.MDB")));
        // No user's copy has been written yet, so the value comes from the installed one.
        QCOMPARE(SettingsFile::ReadProperty(QStringLiteral("RUTA")), QStringLiteral("/installed/Pulsoria.MDB"));
        QVERIFY(SettingsFile::WriteUser(QStringLiteral("PROPIEDADES"), QStringLiteral("RUTA"),
                                        QStringLiteral("/mine/Pulsoria.MDB")));
        QCOMPARE(SettingsFile::ReadProperty(QStringLiteral("RUTA")), QStringLiteral("/mine/Pulsoria.MDB"));
        // The fallback works key by key, not file by file: the user's copy exists by now but holds
        // only RUTA, so IDIOMA still comes from the installed copy.
        QCOMPARE(SettingsFile::ReadProperty(QStringLiteral("IDIOMA")), QStringLiteral("1"));
        QCOMPARE(Llegir_INI(SettingsFile::InstalledPath(), QStringLiteral("PROPIEDADES"), QStringLiteral("RUTA")),
                 QStringLiteral("/installed/Pulsoria.MDB")); // writes never reach the installed copy
        SettingsFile::setFolders(QString(), QString());
    }

    // A copy that is there and cannot be read is told, with its cause, to a caller that asks,
    // and ends the read there: the installed copy is not taken in place of the user's. A copy
    // that is not there is no failure. Without the question, both read as before.
    void unreadableCopyIsNotAMissingOne_data()
    {
        QTest::addColumn<QString>("user");      // the user's copy: "file", "none", "folder", "no descriptor"
        QTest::addColumn<QString>("installed"); // the installed copy: "file", "none", "folder"
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("failedCopy"); // "user", "installed" or "" for none
        QTest::addColumn<int>("cause");
        // Once the user's copy has given the value, the folder in the installed copy's place must
        // not be reported as a failure.
        QTest::newRow("user's copy") << "file" << "folder" << "/mine" << "" << 0;
        QTest::newRow("installed copy, no user's") << "none" << "file" << "/installed" << "" << 0;
        QTest::newRow("neither there") << "none" << "none" << "" << "" << 0;
        // The installed copy is readable and holds "/installed", yet the expected value is empty:
        // the failure on the user's copy ends the read.
        QTest::newRow("user's copy a folder") << "folder" << "file" << "" << "user" << int(EISDIR);
        QTest::newRow("installed copy a folder") << "none" << "folder" << "" << "installed" << int(EISDIR);
        QTest::newRow("no descriptor left") << "no descriptor" << "file" << "" << "user" << int(EMFILE);
    }
    void unreadableCopyIsNotAMissingOne()
    {
        QFETCH(QString, user);
        QFETCH(QString, installed);
        QFETCH(QString, read);
        QFETCH(QString, failedCopy);
        QFETCH(int, cause);
        QTemporaryDir installedDir, userDir;
        SettingsFile::setFolders(installedDir.path(), userDir.path());
        // For "folder" a directory is made under the settings file's own name, so opening it to
        // read fails with EISDIR. "no descriptor" gets a normal file like "file" does, since that
        // row fails only because of the limit set later.
        const auto make = [](const QString& kind, const QString& path, const QString& value) {
            if (kind == "folder")
                QVERIFY(QDir().mkpath(path));
            else if (kind != "none")
                QVERIFY(SettingsFile::WriteProfileString(path, QStringLiteral("PROPIEDADES"), QStringLiteral("RUTA"),
                                                         value));
        };
        make(user, SettingsFile::UserPath(), QStringLiteral("/mine"));
        make(installed, SettingsFile::InstalledPath(), QStringLiteral("/installed"));
        const QString key = QStringLiteral("RUTA");

        // Must start out with an empty path and cause 0, as the rows without a failure compare
        // against exactly that after the read.
        SettingsReadFailure failure;
        QString value;
        {
            // Held in an optional so that the shortage exists in one row only, and in an inner
            // block so that it is lifted straight after the read. Both copies are made before it,
            // because writing them needs descriptors too.
            std::optional<FewDescriptors> few;
            if (user == "no descriptor")
                few.emplace(0);
            value = SettingsFile::ReadProperty(key, failure);
        }
        QCOMPARE(value, read);
        QCOMPARE(failure.cause, cause);
        QCOMPARE(failure.path, failedCopy == "user"        ? SettingsFile::UserPath()
                               : failedCopy == "installed" ? SettingsFile::InstalledPath()
                                                           : QString());
        // An earlier failure is the one kept.
        SettingsReadFailure earlier{QStringLiteral("/earlier"), EACCES};
        // In the folder rows this read fails again, and still the record keeps "/earlier" and
        // EACCES. A caller can therefore pass one record through several reads and find the first
        // failure in it.
        SettingsFile::ReadProperty(key, earlier);
        QCOMPARE(earlier.path, QStringLiteral("/earlier"));
        QCOMPARE(earlier.cause, int(EACCES));
        // Not asked, a copy that cannot be read is passed by.
        if (user != "no descriptor")
            QCOMPARE(SettingsFile::ReadProperty(key),
                     user == "file" ? QStringLiteral("/mine") : installed == "file" ? QStringLiteral("/installed") : QString());
        SettingsFile::setFolders(QString(), QString());
    }

    // The program folder is found from the program's own folder: an installation (bin/ and its
    // data folder), a build tree (data/ beside the program), both, or neither.
    void programFolderLookup_data()
    {
        QTest::addColumn<QStringList>("files"); // below the fixture's top; the program is in bin/
        QTest::addColumn<QString>("expected");  // below the top, "" for none found
        // The installed path is relative to bin/, so cleanPath folds any ".." away: a relative
        // path of ../share/x would give share/x. The rows can then use it below the fixture's top.
        const QString installed = QDir::cleanPath(QStringLiteral("bin/") + ProgramFolder::InstalledRelativePath());
        const QString database = QStringLiteral("/Pulsoria.MDB");
        QTest::newRow("installed") << QStringList{installed + database, installed + "/Pulsoria.INI"} << installed;
        QTest::newRow("build tree") << QStringList{"bin/data" + database} << "bin/data";
        // With both present the installation wins over the build tree.
        QTest::newRow("both") << QStringList{installed + database, "bin/data" + database} << installed;
        QTest::newRow("neither") << QStringList{"bin/pulsoria", "share/other/Pulsoria.MDB"} << "";
        // The database is what identifies the folder; a settings file alone is not enough.
        QTest::newRow("settings without the database") << QStringList{installed + "/Pulsoria.INI"} << "";
        // Creating a file x below Pulsoria.MDB turns that name into a folder, which must not pass
        // for the database.
        QTest::newRow("database name taken by a folder") << QStringList{installed + database + "/x"} << "";
    }
    void programFolderLookup()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, expected);
        QTemporaryDir top;
        // Made for every row, because the lookup starts from bin and some rows put no file in it.
        QDir().mkpath(top.filePath(QStringLiteral("bin")));
        for (const QString& file : files) {
            QVERIFY(QDir().mkpath(QFileInfo(top.filePath(file)).absolutePath()));
            QFile f(top.filePath(file));
            // Opening for writing is enough to create the file; it stays empty, so the lookup has
            // to go by the file's presence and not by its content.
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QString found = ProgramFolder::From(top.filePath(QStringLiteral("bin")));
        // The empty case is handled apart because filePath of an empty name would give the top
        // folder instead of nothing.
        QCOMPARE(found, expected.isEmpty() ? QString() : QDir::cleanPath(top.filePath(expected)));
    }
};

// Provides a main with a QCoreApplication only, so the tests run without a display.
QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
