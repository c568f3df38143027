// A student's data carried on a removable volume: the transfer file's name and pattern, the
// export (with and without removing the rows) and the import back, the seal against changed
// files, failures that must leave the database whole, and the drive choice without a volume.
#include "ModalHelper.h"
#include "TransferFixture.h"
#include "administration/DiscoLlave.h"
#include "administration/ExportDatos.h"
#include "administration/Importar.h"
#include "administration/StudentTransfer.h"
#include "administration/TransferFileChoice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {

// The blank sits within the first five characters and the accented letter after them, so the name
// becomes KX-ANA_P.MDB while the full spelling has to survive the trip through the tables.
const QString Ana = QStringLiteral("Ana Pérez");

// Exports the student with code 5, so a test must have added that row first. Returns the path of
// the written file; with removeRows true his rows leave the database in the same call.
QString exportAna(TransferFixture& db, const QString& root, bool removeRows)
{
    return StudentTransfer::Export(db.cliente, {5, Ana, root, removeRows}).path();
}

// Runs one statement straight in the transfer file, apart from the connection under test. Besides
// reading values it is used to alter a finished file, and there the returned row is ignored.
QVariantList inFile(const QString& file, const QString& sql, const QVariantList& values = {})
{
    return FixtureDatabase::queryRow(file, sql, values);
}

} // namespace

// Drives StudentTransfer directly and through the Importar, ExportDatos and DiscoLlave screens,
// over a fixture database and mounted folders that stand for volumes. Each slot ending in _data
// feeds its rows to the slot of the same name, which runs once per row. In the interactive cases
// Activar does not return until the screen closes, so the clicks are queued with onModal or a
// timer before it is called.
class TestStudentTransfer : public QObject
{
    Q_OBJECT

private slots:
    // The name is cut to five characters, upper-cased, and each blank, control or forbidden
    // character becomes an underscore. "LUIS x" is cut to "LUIS " and gives LUIS_; the five
    // characters of the FAT row give X and four underscores.
    void fileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("blank inside") << "ANA P" << "KX-ANA_P.MDB";
        QTest::newRow("short name") << "ANA" << "KX-ANA.MDB";
        QTest::newRow("blank fifth") << "LUIS x" << "KX-LUIS_.MDB";
        QTest::newRow("lower case") << "ana pérez" << "KX-ANA_P.MDB";
        QTest::newRow("teacher") << "PROFESOR" << "KX-PROFE.MDB";
        QTest::newRow("separator") << "a/b" << "KX-A_B.MDB";
        QTest::newRow("FAT forbidden") << "x:*?\"" << "KX-X____.MDB";
        QTest::newRow("control") << QString("a\tb") << "KX-A_B.MDB";
    }
    void fileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QCOMPARE(StudentTransfer::FileName(name), file);
        // A name that the export builds must also pass the pattern, or the import would not find
        // the file again.
        QVERIFY(StudentTransfer::IsTransferFileName(file));
    }

    // The pattern ignores case and must fit the whole name, so text before KX- or after .MDB rules
    // a file out. The part between may be empty, while the seven characters of TOOLONG are too
    // many.
    void patterns_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("matches");
        QTest::newRow("upper") << "KX-ANA.MDB" << true;
        QTest::newRow("lower") << "kx-ana_p.mdb" << true;
        QTest::newRow("no name") << "KX-.MDB" << true;
        QTest::newRow("too long") << "KX-TOOLONG.MDB" << false;
        QTest::newRow("suffix after") << "KX-A.MDB.bak" << false;
        QTest::newRow("other prefix") << "XKX-A.MDB" << false;
    }
    void patterns()
    {
        QFETCH(QString, name);
        QFETCH(bool, matches);
        QCOMPARE(StudentTransfer::IsTransferFileName(name), matches);
    }

    void onlyRegularFilesAreTransferFiles()
    {
        TransferFixture db;
        const QString root = db.mount("stick");
        // A folder with a perfectly matching name, to show that the name alone is not enough.
        QDir(root).mkpath("KX-DIR.MDB");
        // The temporary QFile closes at the end of the statement and leaves an empty file. It is
        // still listed, so TransferFiles goes by name and kind and does not look inside; the name
        // comes back in the case it has on the volume.
        QFile(QDir(root).filePath("kx-b.mdb")).open(QIODevice::WriteOnly);
        QFile(QDir(root).filePath("KX-A.MDB.bak")).open(QIODevice::WriteOnly);
        QCOMPARE(StudentTransfer::TransferFiles(root), QStringList{"kx-b.mdb"});
    }

    void roundTrip_data()
    {
        QTest::addColumn<bool>("removeRows");
        QTest::newRow("rows kept") << false;
        QTest::newRow("rows removed") << true;
    }
    // Takes a student out and back twice, once with his rows kept here and once with them removed.
    // The same file is then imported two times, which must leave one student with three results in
    // both cases.
    void roundTrip()
    {
        QFETCH(bool, removeRows);
        TransferFixture db;
        const QString root = db.mount("stick");
        db.addStudent(5, Ana, "clau", 2);
        // Acc_Velo is followed all the way: it is read as 1 in the file and again in the database
        // after the imports.
        db.exec("UPDATE ALUMNOS SET Acc_Velo=1, Curso=3 WHERE CODIGO=5");
        db.addResults(5);
        // A second student with a single result shows that the export picks and deletes by code:
        // his row must still be there afterwards.
        db.addStudent(6, "Otro", "x", 2);
        db.addResults(6, 1);
        // A message sent by the exported student. It is not part of the transfer and must remain
        // even when his own rows are deleted.
        db.exec("INSERT INTO INTRANET (EMISOR, RECEPTOR, TEXTO) VALUES (5, -1, 'hola')");
        // Another student's file on the same volume stays.
        QFile(QDir(root).filePath("KX-OTRO.MDB")).open(QIODevice::WriteOnly);

        const QString file = exportAna(db, root, removeRows);
        // The listing is sorted by name and must hold just the two transfer files, so a working
        // file left visible on the volume would fail here.
        QCOMPARE(QDir(root).entryList(QDir::Files), (QStringList{"KX-ANA_P.MDB", "KX-OTRO.MDB"}));
        QCOMPARE(file, QDir(root).filePath("KX-ANA_P.MDB"));
        QCOMPARE(Cliente::CheckDatabaseFile(file, nullptr, "ALUMNOS"), 0);
        // The student keeps his old code; the tables carry no key, index or counter.
        QCOMPARE(inFile(file, "SELECT CODIGO, Nombre, Acc_Velo FROM ALUMNOS"), (QVariantList{5, Ana, 1}));
        QCOMPARE(inFile(file, "SELECT COUNT(*) FROM EJER_ALUM WHERE Alumno=5").value(0).toInt(), 3);
        QCOMPARE(inFile(file, "SELECT COUNT(*) FROM EJER_LETRAS WHERE Alumno=5").value(0).toInt(), 3);
        // Covers each place where a key or counter would show: an index entry, the words PRIMARY
        // or DEFAULT in a stored CREATE statement, and the sqlite_sequence table that SQLite makes
        // for AUTOINCREMENT.
        QCOMPARE(inFile(file, "SELECT COUNT(*) FROM sqlite_master WHERE type='index' OR sql LIKE '%PRIMARY%' "
                              "OR sql LIKE '%DEFAULT%' OR name='sqlite_sequence'").value(0).toInt(), 0);
        QCOMPARE(inFile(file, "SELECT type FROM pragma_table_info('EJER_ALUM') WHERE name='PPM_NETAS'").value(0).toString(),
                 QString("REAL"));

        // Factor for the expected counts: with rows kept it is 1 and three results remain, with
        // rows removed it is 0 and so are the counts.
        const int left = removeRows ? 0 : 1;
        QCOMPARE(db.count("ALUMNOS", 5), left);
        QCOMPARE(db.count("EJER_ALUM", 5), 3 * left);
        QCOMPARE(db.count("EJER_LETRAS", 5), 3 * left);
        QCOMPARE(db.count("EJER_ALUM", 6), 1);
        QCOMPARE(db.value("SELECT COUNT(*) FROM INTRANET WHERE EMISOR=5").toInt(), 1);

        // The file's student is one student: the first import brings him back (under his own
        // code when his rows went with the export), the second finds him there and adds nothing.
        const auto first = StudentTransfer::ImportFile(db.cliente, file, {});
        // Importing the same file again must be harmless, so that a user who repeats the step does
        // not double his results.
        const auto second = StudentTransfer::ImportFile(db.cliente, file, {});
        QVERIFY(first.verified && second.verified);
        QCOMPARE(first.code, 5);
        QCOMPARE(second.code, 5);
        // If the rows stayed, the first import already recognises the student and adds 0; if they
        // went, he is new here and his 3 results are added.
        QCOMPARE(first.known, !removeRows);
        QCOMPARE(first.added, removeRows ? 3 : 0);
        QVERIFY(second.known);
        QCOMPARE(second.added, 0);
        QCOMPARE(db.value("SELECT COUNT(*) FROM ALUMNOS WHERE Nombre=?", {Ana}).toInt(), 1);
        QCOMPARE(db.value("SELECT Nombre FROM ALUMNOS WHERE CODIGO=5").toString(), Ana);
        QCOMPARE(db.value("SELECT Acc_Velo FROM ALUMNOS WHERE CODIGO=5").toInt(), 1);
        // The stored Clave is checked through Passwords::Verify against the password he had
        // before, so he can still log in after the trip.
        QVERIFY(Passwords::Verify("clau", db.value("SELECT Clave FROM ALUMNOS WHERE CODIGO=5").toString()));
        QCOMPARE(db.count("EJER_ALUM", 5), 3);
        QCOMPARE(db.count("EJER_LETRAS", 5), 3);
        QCOMPARE(db.value("SELECT PPM_NETAS FROM EJER_ALUM WHERE Alumno=5 AND Ejercicio=2").toDouble(), 98.5);
        QVERIFY(QFile::exists(file)); // the transfer file stays on the volume
    }

    // The teacher's code is -1. Even with removal asked for, his export carries no results and
    // leaves the students' rows alone, and the import must throw and leave the student count as it
    // was.
    void teacherExportsEmptyTablesThatNoImportTakes()
    {
        TransferFixture db;
        const QString root = db.mount("stick");
        db.addStudent(5, Ana, "clau", 2);
        db.addResults(5);
        const QString file = StudentTransfer::Export(db.cliente, {-1, "PROFESOR", root, true}).path();
        QCOMPARE(QFileInfo(file).fileName(), QString("KX-PROFE.MDB"));
        QCOMPARE(inFile(file, "SELECT COUNT(*) FROM EJER_ALUM").value(0).toInt(), 0);
        QCOMPARE(db.count("EJER_ALUM", 5), 3);
        // Counted after the export and just before the refused import, so the later comparison
        // measures the import alone.
        const int students = db.value("SELECT COUNT(*) FROM ALUMNOS").toInt();
        QVERIFY_THROWS_EXCEPTION(StudentTransfer::Error, StudentTransfer::ImportFile(db.cliente, file, {}));
        QCOMPARE(db.value("SELECT COUNT(*) FROM ALUMNOS").toInt(), students);
    }

    // One altered file goes through four roads: a direct call whose callback says no, the
    // automatic screen, a student at the menu, and the teacher, who alone may accept it. The
    // student count must stay 0 until that last step.
    void changedFileNeedsTeacherRights()
    {
        TransferFixture db;
        const QString root = db.mount("stick");
        db.addStudent(5, Ana, "clau", 2);
        db.exec("UPDATE ALUMNOS SET Acc_Velo=1 WHERE CODIGO=5");
        // Removing the rows leaves ALUMNOS empty, so any student found later can only have come
        // from the file.
        const QString file = exportAna(db, root, true);
        // Changes the file after it was sealed, so its contents no longer agree with the seal.
        FixtureDatabase::queryRow(file, "UPDATE ALUMNOS SET Acc_Velo=0");

        // The callback receives the error and answers whether to take the file in all the same;
        // false makes ImportFile throw.
        QVERIFY_THROWS_EXCEPTION(StudentTransfer::Error, StudentTransfer::ImportFile(db.cliente, file, [](const StudentTransfer::Error&) { return false; }));
        QCOMPARE(db.value("SELECT COUNT(*) FROM ALUMNOS").toInt(), 0);

        // Automatic (the login's road): refused with a clear box, no student.
        {
            Importar screen;
            QVERIFY(VolumeList::select(screen.Unitat, root));
            screen.Automatic = true;
            screen.Activar();
            QCOMPARE(screen.Alumno(), 0);
            QCOMPARE(db.messages.shown.size(), 1);
            QVERIFY(db.messages.shown.last().text.contains("modificado"));
        }
        // A student asking from the menu is refused too.
        nAlumnoActual = 7;
        {
            Importar screen;
            onModal<Importar>([](Importar* s) { QTest::mouseClick(s->cmdImportar, Qt::LeftButton); });
            // A refused import leaves the screen open, and Activar would then wait for ever. The
            // timer closes it after the click has been handled, and has to be set before Activar
            // is called.
            QTimer::singleShot(300, &screen, [&screen] { screen.close(); });
            screen.Activar();
            QVERIFY(!screen.Importado());
        }
        QCOMPARE(db.value("SELECT COUNT(*) FROM ALUMNOS").toInt(), 0);
        // The teacher is asked and may take it in.
        nAlumnoActual = -1;
        // The reply for the question that the teacher gets; without a Yes the changed file would
        // not come in.
        db.messages.answers = {vbYes};
        {
            Importar screen;
            onModal<Importar>([](Importar* s) { QTest::mouseClick(s->cmdImportar, Qt::LeftButton); });
            screen.Activar();
            QVERIFY(screen.Importado());
            QCOMPARE(screen.Alumno(), 0); // only the automatic run tells the code
        }
        // The value 0 is the altered one, which proves that the row came from the changed file.
        QCOMPARE(db.value("SELECT Acc_Velo FROM ALUMNOS").toInt(), 0);
    }

    void failedDeleteKeepsEveryRow()
    {
        TransferFixture db;
        const QString root = db.mount("stick");
        db.addStudent(5, Ana, "clau", 2);
        db.addResults(5);
        // The trigger fires for each row deleted, so EJER_LETRAS needs the results added above.
        // Whatever was deleted from the other tables before the abort must come back, since the
        // three counts below expect every row.
        db.raw("CREATE TRIGGER refuse BEFORE DELETE ON EJER_LETRAS BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");
        QVERIFY_THROWS_EXCEPTION(StudentTransfer::Error, exportAna(db, root, true));
        QCOMPARE(db.count("ALUMNOS", 5), 1);
        QCOMPARE(db.count("EJER_ALUM", 5), 3);
        QCOMPARE(db.count("EJER_LETRAS", 5), 3);

        // The automatic screen tells it and closes; the rows stay.
        ExportDatos screen;
        nAlumnoActual = 5;
        cNombreAlumno = Ana;
        // The volume is chosen by hand in the test, because the automatic run shows no screen on
        // which to pick it.
        QVERIFY(VolumeList::select(screen.Unitat, root));
        screen.Automatic = true;
        screen.Activar();
        QVERIFY(!screen.Exportado());
        QCOMPARE(db.messages.shown.size(), 1);
        // The database's own words stay on standard error; the user reads what it means.
        QVERIFY(!db.messages.shown.first().text.contains("disk I/O error"));
        QVERIFY(db.messages.shown.first().text.contains("siguen en este puesto de trabajo"));
        QCOMPARE(db.count("EJER_ALUM", 5), 3);
    }

    void failedImportAddsNothing()
    {
        TransferFixture db;
        const QString root = db.mount("stick");
        db.addStudent(5, Ana, "clau", 2);
        db.addResults(5);
        const QString file = exportAna(db, root, true);
        // Set up after addResults, which itself inserts into EJER_LETRAS and would be stopped by
        // it. The import fails at that table, and the student and results it may already have
        // written must be rolled back.
        db.raw("CREATE TRIGGER refuse BEFORE INSERT ON EJER_LETRAS BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        QVERIFY_THROWS_EXCEPTION(StudentTransfer::Error, StudentTransfer::ImportFile(db.cliente, file, {}));
        QCOMPARE(db.value("SELECT COUNT(*) FROM ALUMNOS").toInt(), 0);
        QCOMPARE(db.value("SELECT COUNT(*) FROM EJER_ALUM").toInt(), 0);
    }

    void writeProtectedVolumeImports()
    {
        TransferFixture db;
        const QString root = db.mount("stick");
        db.addStudent(5, Ana, "clau", 2);
        const QString file = exportAna(db, root, true);
        // Neither the file nor its folder can be written, so SQLite could not place a journal
        // beside it. The import has to manage by reading alone.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const auto imported = StudentTransfer::ImportFile(db.cliente, file, {});
        // Write permission returns before the checks, because a failing QVERIFY leaves the
        // function at once and the folder could then not be emptied.
        QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(imported.verified);
        QCOMPARE(db.count("ALUMNOS", imported.code), 1);
    }

    // Without the school's key (a fresh installation, or a database whose key table is missing)
    // the file goes unsealed: its three tables alone, taken back as they are.
    // A file as the previous release wrote it (no moment its password was set, no records beside
    // its mark), sealed with the school key, or unsealed where there is none, still brings its
    // student back under his own code: into his record here, or as himself where he is away.
    void aFileOfThePreviousReleaseComesIn_data()
    {
        QTest::addColumn<bool>("sealed");
        QTest::addColumn<bool>("rowsHere");
        QTest::newRow("sealed, his rows away") << true << false;
        QTest::newRow("sealed, his rows here") << true << true;
        QTest::newRow("unsealed, his rows away") << false << false;
    }
    // Builds the older layout by exporting with the present code and then stripping what that
    // layout lacks. In all three rows the result must be one student, code 5, with three results,
    // whether they were added back or already here.
    void aFileOfThePreviousReleaseComesIn()
    {
        QFETCH(bool, sealed);
        QFETCH(bool, rowsHere);
        // An empty key gives a database without a school key, and its export is then unsealed.
        const QByteArray key = sealed ? TransferFixture::schoolKey() : QByteArray();
        TransferFixture db(0, key);
        const QString root = db.mount("stick");
        db.addStudent(5, Ana, "clau", 2);
        db.addResults(5);
        const QString file = exportAna(db, root, !rowsHere);
        // From here the file loses the table and the column that the older layout did not have. A
        // sealed file needs a new seal afterwards, as the old one was made over other contents.
        inFile(file, "DROP TABLE KX_REGISTRO");
        inFile(file, "ALTER TABLE ALUMNOS DROP COLUMN PasswordSet");
        if (sealed) {
            QByteArray mac;
            {
                // A separate client opens the transfer file to compute the seal. It is closed
                // before inFile writes to the same file, so the two connections do not meet.
                Cliente transfer;
                transfer.ObrirBD(file, QStringLiteral("ALUMNOS"));
                mac = StudentTransfer::Mac(transfer, key);
                transfer.TancarBD();
            }
            // The old seal is deleted first, so KX_FIRMA holds one row: the new MAC and the check
            // code of the key that made it.
            inFile(file, "DELETE FROM KX_FIRMA");
            inFile(file, "INSERT INTO KX_FIRMA (MAC, CODIGO) VALUES (?, ?)", {QString::fromLatin1(mac), TransferKey::CheckCode(key)});
        }
        const StudentTransfer::Import imported = StudentTransfer::ImportFile(db.cliente, file, {});
        QCOMPARE(imported.code, 5);
        // An unsealed file is accepted but never reported as verified.
        QCOMPARE(imported.verified, sealed);
        QCOMPARE(imported.known, rowsHere);
        QCOMPARE(db.value("SELECT COUNT(*) FROM ALUMNOS").toInt(), 1);
        QCOMPARE(db.count("EJER_ALUM", 5), 3);
    }

    void withoutTheSchoolKeyTheFileGoesUnsealed_data()
    {
        QTest::addColumn<bool>("dropTable");
        QTest::newRow("no key stored") << false;
        QTest::newRow("no key table") << true;
    }
    // A missing key and a missing key table must end alike: the export succeeds, removes the rows,
    // and the file can be imported again.
    void withoutTheSchoolKeyTheFileGoesUnsealed()
    {
        QFETCH(bool, dropTable);
        TransferFixture db(0, QByteArray());
        const QString root = db.mount("stick");
        db.addStudent(5, Ana, "clau", 2);
        db.addResults(5);
        QFile(QDir(root).filePath("KX-OTRO.MDB")).open(QIODevice::WriteOnly);
        if (dropTable)
            db.raw("DROP TABLE CLAVE_TRASPASO");
        const QString file = exportAna(db, root, true);
        // Hidden files are listed too, so a leftover working file with a hidden name would also be
        // noticed.
        QCOMPARE(QDir(root).entryList(QDir::Files | QDir::Hidden), (QStringList{"KX-ANA_P.MDB", "KX-OTRO.MDB"}));
        // Ordering by rowid lists the tables as they were created. KX_FIRMA, which holds the seal,
        // must be absent, while KX_MARCA and KX_REGISTRO are written even without a key.
        QCOMPARE(inFile(file, "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid)")
                     .value(0).toString(),
                 QString("ALUMNOS EJER_ALUM EJER_LETRAS KX_MARCA KX_REGISTRO"));
        QCOMPARE(db.count("ALUMNOS", 5), 0);
        const auto imported = StudentTransfer::ImportFile(db.cliente, file, {});
        // No seal is a state of its own, apart from a broken one: the import passes with no
        // callback to ask and reports Unsealed.
        QCOMPARE(imported.seal, StudentTransfer::Seal::Unsealed);
        QCOMPARE(db.count("EJER_ALUM", imported.code), 3);
    }

    // Walks both screens as a user would, with two volumes to choose from: the student exports
    // with removal ticked, then the teacher brings him back.
    void interactiveExportAndImportScreens()
    {
        TransferFixture db;
        const QString root = db.mount("stick", "ALUMNOS");
        db.mount("other");
        db.addStudent(5, Ana, "clau", 2);
        db.addResults(5);
        nAlumnoActual = 5;
        cNombreAlumno = Ana;
        {
            ExportDatos screen;
            QCOMPARE(screen.Unitat->count(), 2);
            QCOMPARE(screen.Unitat->itemText(0), QString("ALUMNOS"));
            // Removal must start unticked, so that rows are deleted only when the user asks for
            // it.
            QVERIFY(!screen.chBorrar->isChecked());
            // Queued before Activar, which blocks while the screen is open. The box is ticked
            // before the click, because the click starts the export.
            onModal<ExportDatos>([root](ExportDatos* s) {
                VolumeList::select(s->Unitat, root);
                s->chBorrar->setChecked(true);
                QTest::mouseClick(s->cmdExportar, Qt::LeftButton);
            });
            screen.Activar();
            QVERIFY(screen.Exportado());
        }
        QVERIFY(db.messages.shown.isEmpty()); // no message after a successful export
        QCOMPARE(db.count("ALUMNOS", 5), 0);
        nAlumnoActual = -1;
        {
            Importar screen;
            onModal<Importar>([root](Importar* s) {
                VolumeList::select(s->Unitat, root);
                QTest::mouseClick(s->cmdImportar, Qt::LeftButton);
            });
            screen.Activar();
            QVERIFY(screen.Importado());
        }
        // The export removed his rows, so these three results can only have come back through the
        // import screen.
        QCOMPARE(db.value("SELECT COUNT(*) FROM EJER_ALUM").toInt(), 3);
    }

    // Two students' files on one stick: the File menu's import asks whom to bring in, brings
    // that one and says so; Cancelar brings nobody and leaves the screen open.
    void teacherChoosesWhomToImportFromASharedStick_data()
    {
        QTest::addColumn<QString>("chosen"); // as the list shows him; empty: Cancelar
        QTest::newRow("the first") << "ANA PÉREZ";
        QTest::newRow("the second") << "JORDI VILA";
        QTest::newRow("nobody") << "";
    }
    void teacherChoosesWhomToImportFromASharedStick()
    {
        QFETCH(QString, chosen);
        TransferFixture db;
        const QString root = db.mount("stick");
        db.addStudent(5, Ana, "clau", 2);
        // Three results for one student and two for the other, so the count after the import tells
        // whose file was taken.
        db.addResults(5, 3);
        db.addStudent(6, "Jordi Vila", "j", 2);
        db.addResults(6, 2);
        exportAna(db, root, true);
        StudentTransfer::Export(db.cliente, {6, "Jordi Vila", root, true});
        nAlumnoActual = -1;
        QStringList offered;
        bool stillOpen = false;
        // The first of two handlers: this click starts the import, which opens the choice dialog
        // that the next handler answers. Both must be waiting before Activar is called.
        onModal<Importar>([root](Importar* s) {
            VolumeList::select(s->Unitat, root);
            QTest::mouseClick(s->cmdImportar, Qt::LeftButton);
        });
        // Captures the test's locals by reference, which holds because Activar returns only after
        // the dialogs have closed. The names are collected here and compared later, once the
        // screens are gone.
        onModal<TransferFileChoice>([&](TransferFileChoice* choice) {
            for (int i = 0; i < choice->lstAlumnos->count(); ++i)
                offered << choice->lstAlumnos->item(i)->text();
            QVERIFY(!choice->txtClave); // the teacher is not asked a student's password
            if (chosen.isEmpty()) {
                QTest::mouseClick(choice->cmdCancelar, Qt::LeftButton);
                // Back on the import screen, which is left as the user leaves it.
                QTimer::singleShot(0, [&] {
                    auto* screen = qobject_cast<Importar*>(QApplication::activeModalWidget());
                    stillOpen = screen && screen->cmdImportar->isEnabled();
                    if (screen)
                        QTest::mouseClick(screen->cmdCancelar, Qt::LeftButton);
                });
                return;
            }
            // The text must match the list's upper-case form exactly; if nothing matches, value(0)
            // gives a null item instead of reading past the end.
            choice->lstAlumnos->setCurrentItem(choice->lstAlumnos->findItems(chosen, Qt::MatchExactly).value(0));
            QTest::mouseClick(choice->cmdAceptar, Qt::LeftButton);
        });
        Importar screen;
        screen.Activar();
        QCOMPARE(offered, (QStringList{"ANA PÉREZ", "JORDI VILA"}));
        QCOMPARE(screen.Importado(), !chosen.isEmpty());
        if (chosen.isEmpty()) {
            QVERIFY(stillOpen);
            QCOMPARE(db.value("SELECT COUNT(*) FROM ALUMNOS").toInt(), 0);
            QVERIFY(db.messages.shown.isEmpty());
            return;
        }
        const bool ana = chosen == QStringLiteral("ANA PÉREZ");
        const QString name = ana ? Ana : QStringLiteral("Jordi Vila");
        QCOMPARE(db.value("SELECT COUNT(*) FROM ALUMNOS").toInt(), 1);
        QCOMPARE(db.value("SELECT Nombre FROM ALUMNOS").toString(), name);
        QCOMPARE(db.value("SELECT COUNT(*) FROM EJER_ALUM").toInt(), ana ? 3 : 2);
        QCOMPARE(db.messages.shown.size(), 1);
        QCOMPARE(db.messages.shown.first().text,
                 QStringLiteral("Se han importado los datos de %1, del archivo «%2».")
                     .arg(name, ana ? QStringLiteral("KX-ANA_P.MDB") : QStringLiteral("KX-JORDI.MDB")));
    }

    // The volume is there but holds no transfer file: the automatic run shows one box, brings no
    // student and reports code 0.
    void importWithoutFileSays61()
    {
        TransferFixture db;
        db.mount("empty");
        Importar screen;
        screen.Automatic = true;
        screen.Activar();
        QCOMPARE(screen.Alumno(), 0);
        QCOMPARE(db.messages.shown.size(), 1);
        QVERIFY(db.messages.shown.first().text.startsWith("No se ha encontrado ningun archivo de tipo MDB"));
    }

    // A try that fails with the retried kind is repeated up to three times, four tries in all.
    // With 2 failures the third try succeeds, with 99 the fourth is the last, and an error of
    // another kind ends after the first.
    void retriesAreQueuedAndEnd_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("locked twice, then written") << 2 << int(StudentTransfer::Error::PermissionDenied) << 3 << true;
        QTest::newRow("locked for ever") << 99 << int(StudentTransfer::Error::PermissionDenied) << 4 << false;
        QTest::newRow("other failure: no retry") << 99 << int(StudentTransfer::Error::Other) << 1 << false;
    }
    void retriesAreQueuedAndEnd()
    {
        QFETCH(int, failures);
        QFETCH(int, kind);
        QFETCH(int, attempts);
        QFETCH(bool, succeeds);
        // The kind given here is the one worth trying again; an error of any other kind goes
        // straight to failed.
        TransferRetry retry(StudentTransfer::Error::PermissionDenied, 5);
        int tried = 0;
        int outcome = 0; // 1 succeeded, 2 failed
        retry.job = [&] {
            // Counts the try before comparing: with failures at 2, tries 1 and 2 throw and try 3
            // passes.
            if (++tried <= failures)
                throw StudentTransfer::Error(70, StudentTransfer::Reason::VolumeFault, "stick",
                                             StudentTransfer::Error::Kind(kind));
        };
        retry.succeeded = [&] { outcome = 1; };
        retry.failed = [&](const StudentTransfer::Error&) { outcome = 2; };
        // The first try runs inside this call, so the three callbacks must be set beforehand.
        retry.start();
        if (attempts > 1)
            QCOMPARE(tried, 1); // the next try waits for the event loop
        // Runs the event loop until one of the two end callbacks has set the outcome, which gives
        // the queued tries their chance.
        QTRY_VERIFY(outcome != 0);
        QCOMPARE(tried, attempts);
        QCOMPARE(outcome, succeeds ? 1 : 2);
    }

    void noVolumeAsks54()
    {
        TransferFixture db;
        // Yes looks for a volume again and, as there is still none, brings the second question; No
        // ends it. That makes the two boxes counted below, both shown by the constructor.
        db.messages.answers = {vbYes, vbNo};
        DiscoLlave disco;
        QCOMPARE(db.messages.shown.size(), 2);
        QCOMPARE(db.messages.shown.first().style, 52);
        QVERIFY(db.messages.shown.first().text.startsWith("No hay ningun disco en la unidad"));
        QCOMPARE(disco.Unitat->count(), 0);

        // A volume mounted: no question, and it is preselected.
        const QString root = db.mount("stick");
        DiscoLlave found;
        QCOMPARE(db.messages.shown.size(), 2);
        QCOMPARE(found.Unitat->currentData().toString(), root);
        // Cancelling must leave both results empty although a volume was preselected, so a caller
        // cannot mistake the preselection for a choice.
        onModal<DiscoLlave>([](DiscoLlave* s) { QTest::mouseClick(s->cmdCancelar, Qt::LeftButton); });
        found.exec();
        QVERIFY(found.cUnitatDisc.isEmpty());
        QVERIFY(found.chosenRoot().isEmpty());
    }
};

// Supplies main with the application object that the widgets need. The moc file is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestStudentTransfer)
#include "test_student_transfer.moc"
