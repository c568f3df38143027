/*
 * Checks packing a folder's database files into a ZIP archive and unpacking them again, with real
 * files in temporary folders. The helpers above the class write and list files, and use libzip
 * directly to look into archives or to build ones that ZIP itself would not make. Unpacking is
 * held to all or nothing: after a ZipError the target folder has to show the same names and
 * contents as before. The tests therefore put files there first and then compare the whole
 * listing, hidden names included.
 */
#include "core/ZIP.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <limits>

#include <zip.h>

namespace {

// The file is closed when it goes out of scope, so the bytes are there for the next step. A failed
// QVERIFY marks the test as failed but returns from this helper only.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Names are sorted, so callers need not know the order inside the archive. An archive that cannot
// be opened gives one marker name, which no expected list contains.
QStringList entriesOf(const QString& archivePath)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &code);
    if (!archive)
        return {QStringLiteral("<unreadable>")};
    QStringList names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names << QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0));
    zip_discard(archive);
    names.sort();
    return names;
}

// An archive holding one entry under exactly this name, as a hostile archive would.
void makeArchiveWithEntry(const QString& archivePath, const QByteArray& entryName)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    QVERIFY(archive);
    // libzip does not copy the buffer and reads it only in zip_close, so it has to live until
    // then. The size less one leaves out the closing zero byte.
    static const char data[] = "payload";
    zip_source_t* source = zip_source_buffer(archive, data, sizeof data - 1, 0);
    // Once added, the source belongs to the archive and must not be freed here.
    QVERIFY(zip_file_add(archive, entryName.constData(), source, 0) >= 0);
    QVERIFY(zip_close(archive) == 0);
}

// The marker keeps a file that cannot be read apart from an empty one.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Every name in a folder, hidden ones included.
QStringList listing(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestZip : public QObject
{
    Q_OBJECT

private slots:
    // Only a dot after the last slash starts an extension: a.b.mdb becomes a.b.zip, while
    // x.d/copia has none to replace and gets .zip added. An extension in capitals is replaced too,
    // so copia.ZIP gives copia.zip.
    void archiveName_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("archive");
        QTest::newRow("mdb") << "/b/Lunes/010226.mdb" << "/b/Lunes/010226.zip";
        QTest::newRow("upper-case ZIP") << "/b/copia.ZIP" << "/b/copia.zip";
        QTest::newRow("two dots") << "/b/a.b.mdb" << "/b/a.b.zip";
        QTest::newRow("no dot") << "copia" << "copia.zip";
        QTest::newRow("dotted folder") << "x.d/copia" << "x.d/copia.zip";
        QTest::newRow("dotted home folder") << "/home/a/.local/share/p/Lunes/010226.mdb"
                                            << "/home/a/.local/share/p/Lunes/010226.zip";
    }
    void archiveName()
    {
        QFETCH(QString, given);
        QFETCH(QString, archive);
        QCOMPARE(ZIP::NomArxiu(given), archive);
    }

    // The path given decides the folder and the archive's name, not the one file to pack. The .mdb
    // files of that folder go in, in either case of the extension, without their path; other
    // extensions and subfolders stay out.
    void packsEveryDatabaseFileOfTheFolderUnderBareNames()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("010226.mdb"), "first");
        writeFile(dir.filePath("OLD.MDB"), "left by an interrupted backup");
        writeFile(dir.filePath("x.tmp"), "work file");
        writeFile(dir.filePath("y.bak"), "old");
        QDir(dir.path()).mkdir("sub");
        writeFile(dir.filePath("sub/inner.mdb"), "not packed");

        const QString archive = ZIP().Comprimir(dir.filePath("010226.mdb"));
        QCOMPARE(archive, dir.filePath("010226.zip"));
        QCOMPARE(entriesOf(archive), (QStringList{"010226.mdb", "OLD.MDB"}));
    }

    void unpacksIntoTheFolder()
    {
        QTemporaryDir source;
        writeFile(source.filePath("a.mdb"), "alpha");
        writeFile(source.filePath("b.mdb"), "beta");
        ZIP().Comprimir(source.filePath("a.mdb"));

        QTemporaryDir target;
        writeFile(target.filePath("a.mdb"), "to be replaced");
        // The archive was written as a.zip, so where file names are case-sensitive this works only
        // if the name given is turned into the archive's name first.
        ZIP().Descomprimir(source.filePath("a.ZIP"), target.path());
        QFile a(target.filePath("a.mdb"));
        QVERIFY(a.open(QIODevice::ReadOnly));
        QCOMPARE(a.readAll(), QByteArray("alpha"));
        QVERIFY(QFile::exists(target.filePath("b.mdb")));
        QCOMPARE(listing(target.path()), (QStringList{"a.mdb", "b.mdb"}));  // nothing left over
    }

    // A database-sized file comes back byte for byte, deflated at the fast level, with progress
    // reported in order up to the whole.
    void packsFastAndWholeWithProgress()
    {
        QTemporaryDir source;
        QByteArray bytes;
        // A fixed seed makes the same bytes on each run. The index picks among sixteen characters,
        // about four bits of information a byte, so the file can shrink to roughly half. It is
        // taken from the upper bits because the low ones of such a generator repeat quickly.
        quint32 seed = 57;
        for (int i = 0; i < 3 * 1024 * 1024; ++i) {
            seed = seed * 1103515245u + 12345u;
            bytes.append(char("ABCDabcd0123 ,.\n\0"[(seed >> 16) % 16]));
        }
        writeFile(source.filePath("big.mdb"), bytes);
        QList<double> shares;
        const QString archive = ZIP().Comprimir(source.filePath("big.mdb"), [&](double share) { shares << share; });

        // Has to come first, since last() needs a list that is not empty. Equal neighbours pass
        // the order check, so the same share may be reported twice.
        QVERIFY(!shares.isEmpty());
        QVERIFY(std::is_sorted(shares.cbegin(), shares.cend()));
        QCOMPARE(shares.last(), 1.0);
        int code = 0;
        zip_t* zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code);
        QVERIFY(zip);
        zip_stat_t stat;
        QCOMPARE(zip_stat_index(zip, 0, 0, &stat), 0);
        // The method and the sizes read below are plain numbers inside stat and stay valid after
        // the archive is closed.
        zip_discard(zip);
        QCOMPARE(stat.comp_method, zip_uint16_t(ZIP_CM_DEFLATE));
        QVERIFY(stat.comp_size < stat.size);

        QTemporaryDir target;
        ZIP().Descomprimir(archive, target.path());
        QFile back(target.filePath("big.mdb"));
        QVERIFY(back.open(QIODevice::ReadOnly));
        QVERIFY(back.readAll() == bytes);
    }

    // All or nothing: when the third file cannot be replaced, the first two are not either.
    void aFailingEntryLeavesTheFolderAsItWas_data()
    {
        // Two obstacles for c.mdb: a file without write permission, and a folder where the file
        // should go.
        QTest::addColumn<bool>("readOnlyFile");
        QTest::newRow("read-only file") << true;
        QTest::newRow("folder of the same name") << false;
    }
    void aFailingEntryLeavesTheFolderAsItWas()
    {
        QFETCH(bool, readOnlyFile);
        QTemporaryDir source;
        writeFile(source.filePath("a.mdb"), "new alpha");
        writeFile(source.filePath("b.mdb"), "new beta");
        writeFile(source.filePath("c.mdb"), "new gamma");
        ZIP().Comprimir(source.filePath("a.mdb"));
        QCOMPARE(entriesOf(source.filePath("a.zip")), (QStringList{"a.mdb", "b.mdb", "c.mdb"}));

        QTemporaryDir target;
        writeFile(target.filePath("a.mdb"), "old alpha");
        writeFile(target.filePath("b.mdb"), "old beta");
        if (readOnlyFile) {
            writeFile(target.filePath("c.mdb"), "old gamma");
            // On Unix a rename over this file asks for rights on the folder, not on the file, so
            // the refusal cannot be left to the rename.
            QFile::setPermissions(target.filePath("c.mdb"), QFile::ReadOwner | QFile::ReadUser);
        } else {
            QDir(target.path()).mkdir("c.mdb");
        }
        QVERIFY_THROWS_EXCEPTION(ZipError, ZIP().Descomprimir(source.filePath("a.zip"), target.path()));
        QCOMPARE(contentOf(target.filePath("a.mdb")), QByteArray("old alpha"));
        QCOMPARE(contentOf(target.filePath("b.mdb")), QByteArray("old beta"));
        if (readOnlyFile)
            QCOMPARE(contentOf(target.filePath("c.mdb")), QByteArray("old gamma"));
        else
            QVERIFY(QFileInfo(target.filePath("c.mdb")).isDir());
        // Also shows that no work files are left in the target, hidden ones included.
        QCOMPARE(listing(target.path()), (QStringList{"a.mdb", "b.mdb", "c.mdb"}));
    }

    void hostileEntriesAreRefusedBeforeAnythingIsWritten_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::newRow("parent folder") << QByteArray("../evil.mdb");
        // Begins inside the target but climbs two levels after going down one, so it ends one
        // level above.
        QTest::newRow("parent inside") << QByteArray("data/../../evil.mdb");
        QTest::newRow("absolute") << QByteArray("/tmp/evil.mdb");
        // A backslash is an ordinary character in a Unix file name, yet the entry is refused there
        // as well, and so is the drive letter in the next row.
        QTest::newRow("backslash parent") << QByteArray("..\\evil.mdb");
        QTest::newRow("drive") << QByteArray("C:\\evil.mdb");
    }
    void hostileEntriesAreRefusedBeforeAnythingIsWritten()
    {
        QFETCH(QByteArray, entry);
        QTemporaryDir dir;
        const QString archive = dir.filePath("hostile.zip");
        makeArchiveWithEntry(archive, entry);
        // The target lies one level down, so that an entry with .. would land in dir, where the
        // last check looks for it.
        QDir(dir.path()).mkdir("target");
        QVERIFY_THROWS_EXCEPTION(ZipError, ZIP().Descomprimir(archive, dir.filePath("target")));
        QCOMPARE(QDir(dir.filePath("target")).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 0);
        QVERIFY(!QFile::exists(dir.filePath("evil.mdb")));
    }

    // No archive fills the disk: bounds checked on the declared sizes before anything is written,
    // an entry stopped once it writes more than it declared; refused, nothing left behind.
    void archivesBeyondTheirBoundsAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        // The expected ZipError::Kind as a number, or -1 when the archive has to unpack without an
        // exception.
        QTest::addColumn<int>("problem");
        QTest::addColumn<FailureClass>("failureClass"); // what the user is told when no bound is named
        QTest::newRow("within the bounds") << "fits" << -1 << FailureClass::Other;
        QTest::newRow("over the cap") << "cap" << int(ZipError::Kind::TooLarge) << FailureClass::Other;
        // Refused for its size, not damaged.
        QTest::newRow("growing more than 100:1") << "ratio" << int(ZipError::Kind::TooLarge) << FailureClass::Other;
        QTest::newRow("under-declared member") << "underDeclared" << int(ZipError::Kind::Damaged)
                                               << FailureClass::Damaged;
        QTest::newRow("no room left on the disk") << "noRoom" << int(ZipError::Kind::NoRoom) << FailureClass::DiskFull;
    }
    void archivesBeyondTheirBoundsAreRefused()
    {
        QFETCH(QString, kind);
        QFETCH(int, problem);
        QFETCH(FailureClass, failureClass);
        QTemporaryDir dir;
        // Varied bytes pack to about their own size; zeros to a thousandth of it.
        QByteArray varied(300'000, Qt::Uninitialized);
        // The top byte of each step is used, and the fixed seed gives the same content for each
        // row.
        quint32 seed = 7;
        for (char& c : varied)
            c = char((seed = seed * 1664525u + 1013904223u) >> 24);
        const QByteArray content = kind == QStringLiteral("ratio") ? QByteArray(300'000, '\0') : varied;
        const QString archive = dir.filePath("copia.zip");
        {
            int code = 0;
            zip_t* zip = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
            QVERIFY(zip);
            // The buffer is not copied: content has to stay unchanged until zip_close has written
            // the archive.
            zip_source_t* source = zip_source_buffer(zip, content.constData(), content.size(), 0);
            QVERIFY(zip_file_add(zip, "copia.mdb", source, 0) >= 0);
            QVERIFY(zip_close(zip) == 0);
        }
        if (kind == QStringLiteral("underDeclared")) {
            // Both headers say 1000 bytes: the archive is consistent, the member is not.
            QByteArray bytes = contentOf(archive);
            // The two signatures mark the entry's local header and its record in the central
            // directory. With one entry in the archive the first match is the right one.
            const qsizetype local = bytes.indexOf(QByteArray("PK\x03\x04", 4));
            const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
            // The uncompressed size stands 22 bytes into the local header and 24 into the central
            // record. The compressed data stays as it was, so the entry still unpacks to 300,000
            // bytes against the 1000 declared.
            qToLittleEndian(quint32(1000), bytes.data() + local + 22);
            qToLittleEndian(quint32(1000), bytes.data() + central + 24);
            writeFile(archive, bytes);
        }
        // A copy of the usual limits, changed in one value by the rows that need it. The cap of
        // 200,000 lies below the 300,000 bytes of the entry.
        ZipLimits limits = BackupZipLimits;
        if (kind == QStringLiteral("cap"))
            limits.total = 200'000;
        // Asks for more free space than a disk has. Half of the maximum leaves room to add a
        // file's size without overflowing.
        if (kind == QStringLiteral("noRoom"))
            limits.reserve = std::numeric_limits<qint64>::max() / 2;
        QDir(dir.path()).mkdir("target");
        const QString target = dir.filePath("target");
        // An older copy under the entry's name, so that the end of the test can tell replaced from
        // untouched.
        writeFile(target + "/copia.mdb", "the copy there before");

        int refused = -1;
        FailureClass told = FailureClass::Other;
        // The exception is caught by hand because both its kind and its failure class are
        // compared, and because the row within the bounds must not throw.
        try {
            ZIP().Descomprimir(archive, target, limits);
        } catch (const ZipError& error) {
            refused = int(error.kind());
            told = error.failureClass();
        }
        QCOMPARE(refused, problem);
        QCOMPARE(int(told), int(failureClass));
        // One name in either outcome: the unpacked file takes the place of the old one, and a
        // refusal leaves no partial file next to it.
        QCOMPARE(listing(target), QStringList{"copia.mdb"});
        // The new content when nothing was refused, otherwise the old copy unchanged.
        QCOMPARE(contentOf(target + "/copia.mdb"), problem < 0 ? content : QByteArray("the copy there before"));
    }

    void failuresAreReported()
    {
        QTemporaryDir dir;
        // A bare file name without a folder is refused; the next line names a folder that does not
        // exist.
        QVERIFY_THROWS_EXCEPTION(ZipError, ZIP().Comprimir(QStringLiteral("nofolder.mdb")));
        QVERIFY_THROWS_EXCEPTION(ZipError, ZIP().Comprimir(dir.filePath("missing/x.mdb")));
        QVERIFY_THROWS_EXCEPTION(ZipError, ZIP().Descomprimir(dir.filePath("none.zip"), dir.path()));
        // An archive that is not a ZIP file.
        writeFile(dir.filePath("bad.zip"), "not an archive");
        // The file exists and opens, so this failure comes from its content, unlike the missing
        // archive above.
        QVERIFY_THROWS_EXCEPTION(ZipError, ZIP().Descomprimir(dir.filePath("bad.zip"), dir.path()));
    }
};

QTEST_GUILESS_MAIN(TestZip)
#include "test_zip.moc"
