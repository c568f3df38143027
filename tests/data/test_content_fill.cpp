// The database-filling tool of the build: it fills a copy of the schema-only database from a
// content folder, and bad content or a wrong base file stop it with a message naming the cause,
// leaving the output database as it was.

#include "db/Cliente.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Both are products of the build. The tool is run as a separate program, so the tests see what the
// build sees: exit code, error text and output file.
const QString fillTool = QStringLiteral(PULSORIA_DATA_DIR "/content/pulsoria_fill_content");
const QString schemaOnly = QStringLiteral(PULSORIA_DATA_DIR "/schema-only/Pulsoria.MDB");

// The extra lines stand directly before "text:", so each must end with its own line break. Passing
// extra and text in one arg() call fills both places at once, so a "%" sequence within one is not
// taken for a marker.
QString exercise(int number, const QString& text, const QString& extra = QString())
{
    return QStringLiteral("EXERCISE %1\ncomment: Ejercicio %1\ntiempo: 00:02:00\nvelocidad: 90\n"
                          "ppm: 40\n%2text:\n| %3\n\n")
        .arg(number)
        .arg(extra, text);
}

// The number fills all three %1 marks, so course number and type agree. The body goes in last and
// becomes the content of lesson 1, the only lesson.
QString course(int number, const QString& body)
{
    return QStringLiteral("COURSE %1\ntype: %1\nname: Curso %1\n\nLESSON 1\nname: Lección uno\n\n%2")
        .arg(number)
        .arg(body);
}

// A small content folder of the usual shape; `replace` swaps whole files for the failure cases.
void writeContent(const QString& folder, const QMap<QString, QString>& replace = {})
{
    QMap<QString, QString> files;
    // Two exercises on purpose: the first is marked for conversion, the second is not. The success
    // test counts on this difference and on the letters of "la sal".
    files["course1.txt"] = course(1, exercise(1, QStringLiteral("asdf jklñ"), QStringLiteral("convert: yes\n")) +
                                         exercise(2, QStringLiteral("la sal")));
    files["course2.txt"] = course(2, exercise(1, QStringLiteral("12 34 56")));
    files["course3.txt"] = course(3, exercise(1, QStringLiteral("Una frase corta.")));
    files["course4.txt"] = course(4, exercise(1, QStringLiteral("Un dictado."), QStringLiteral("mp3: d.mp3\n")));
    files["basedatos.tsv"] = QStringLiteral("codigo\tNombre\tDireccion\tC_POSTAL\tPoblacion\tTelefono\tNIF\n"
                                            "1\tAna Gil Sanz\tCalle Mayor, 1\t28001\tMadrid\t91 000 00 00\t12345678Z\n");
    files["articulos.tsv"] = QStringLiteral("CODIGO\tArticulo\tDefinicion\tPrecio\n1\tBOL-007\tBolígrafo azul\t2\n");
    // The two tabs in a row leave the ftp column empty.
    files["pulsoria.tsv"] = QStringLiteral("WEB\tftp\tEXE\nhttps://pulsoria.example.org/\t\t0\n");
    // Runs after the defaults are set, so a failure case changes one file and the rest stay valid;
    // the tool then has only that one reason to stop.
    for (auto it = replace.cbegin(); it != replace.cend(); ++it)
        files[it.key()] = it.value();
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        // The file is closed at the end of each pass, so everything is on disk before the tool is
        // started.
        QFile file(folder + QLatin1Char('/') + it.key());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(it.value().toUtf8());
    }
}

// An exit code of -1 stands for a crash, which keeps it apart from the 1 of an orderly refusal.
struct Run
{
    int exitCode;
    QString errors;
};

// Blocks until the tool ends; -1 switches off the usual 30-second limit, so a slow machine does
// not cut a run short. The arguments go in the order content folder, base, output.
Run runTool(const QString& content, const QString& base, const QString& output)
{
    QProcess tool;
    tool.start(fillTool, {content, base, output});
    tool.waitForFinished(-1);
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
            QString::fromUtf8(tool.readAllStandardError())};
}

} // namespace

// Each run works in a temporary folder of its own, which is deleted with its files when the test
// function ends, so no case sees the output of another.
class TestContentFill : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests. If it fails, Qt Test skips them all, so a missing build product
    // is reported once, with its path.
    void initTestCase()
    {
        QVERIFY2(QFile::exists(fillTool), qPrintable(fillTool));
        QVERIFY2(QFile::exists(schemaOnly), qPrintable(schemaOnly));
    }

    void fillsCoursesIndexAndConversions()
    {
        QTemporaryDir dir;
        writeContent(dir.path());
        const QString output = dir.filePath(QStringLiteral("Pulsoria.MDB"));
        const Run run = runTool(dir.path(), schemaOnly, output);
        QCOMPARE(run.exitCode, 0);

        Cliente cliente;
        cliente.Iniciar(0);
        cliente.ObrirBD(output);
        QCOMPARE(cliente.ObrirRecordset(QStringLiteral("CURSOS")).RecordCount(), 4);
        // Five, because course 1 has two exercises and the other three courses one each.
        QCOMPARE(cliente.ObrirRecordset(QStringLiteral("EJERCICIOS")).RecordCount(), 5);
        Recordset text = cliente.ObrirRecordset(
            QStringLiteral("SELECT Texto, mp3 FROM EJERCICIOS WHERE Curso=? AND Leccion=? AND Ejercicio=?"), {4, 1, 1});
        QCOMPARE(text.Fields(QStringLiteral("Texto")).toString(), QStringLiteral("Un dictado."));
        QCOMPARE(text.Fields(QStringLiteral("mp3")).toString(), QStringLiteral("d.mp3"));
        // The key drill is converted for the United States keyboard ("ñ" lies on ";" there);
        // the word exercise is not, although it could be.
        QCOMPARE(cliente.ObrirRecordset(QStringLiteral("SELECT * FROM CONVEJER WHERE TECLADO=? AND CURSO=? "
                                                       "AND LECCION=? AND EJERCICIO=?"),
                                        {2, 1, 1, 1})
                     .RecordCount(),
                 1);
        // No course is named here, yet only course 1 has an exercise 2, so this looks at "la sal"
        // alone, on any keyboard.
        QCOMPARE(cliente.ObrirRecordset(QStringLiteral("SELECT * FROM CONVEJER WHERE EJERCICIO=?"), {2}).RecordCount(), 0);
        // 10102 is the key of course 1, lesson 1, exercise 2. Its text "la sal" has "l" at the
        // start and at the end, hence 2.
        Recordset index = cliente.ObrirRecordset(
            QStringLiteral("SELECT cantidad FROM indletras WHERE curlecejer=? AND LETRA=?"), {10102, QStringLiteral("l")});
        QCOMPARE(index.Fields(QStringLiteral("cantidad")).toInt(), 2);
        QCOMPARE(cliente.ObrirRecordset(QStringLiteral("BASEDATOS")).RecordCount(), 1);
        QCOMPARE(cliente.ObrirRecordset(QStringLiteral("ARTICULOS")).RecordCount(), 1);
        QCOMPARE(cliente.ObrirRecordset(QStringLiteral("PULSORIA")).RecordCount(), 1);
        cliente.TancarBD();
        QVERIFY(!QFile::exists(output + QStringLiteral(".building")));
    }

    void badInputStopsAndKeepsTheOutput_data()
    {
        // Name of the content file to replace; it stays empty when the base is at fault, and the
        // content is then not used.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("base"); // "schema", "text" (not a database) or "filled"
        QTest::addColumn<QString>("message");

        // Each of the thirteen is valid by itself and has its own number, so only the count, one
        // above the limit, can stop the tool.
        QString thirteen;
        for (int n = 1; n <= 13; ++n)
            thirteen += exercise(n, QStringLiteral("asdf"));
        QTest::newRow("thirteen exercises in a lesson")
            << "course1.txt" << course(1, thirteen) << "schema" << "1 to 12 exercises";
        QTest::newRow("exercise number 100")
            << "course2.txt" << course(2, exercise(100, QStringLiteral("12"))) << "schema" << "from 1 to 99";
        // The same text as in the default folder, but without the "mp3:" line.
        QTest::newRow("dictation without recording")
            << "course4.txt" << course(4, exercise(1, QStringLiteral("Un dictado."))) << "schema" << "needs its mp3";
        QTest::newRow("course file of another course")
            << "course3.txt" << course(2, exercise(1, QStringLiteral("12"))) << "schema" << "must hold course 3";
        // Takes a valid exercise and swaps only its time, so the format of that value is the one
        // thing wrong.
        QTest::newRow("time not hh:mm:ss")
            << "course3.txt" << course(3, exercise(1, QStringLiteral("Frase.")).replace("00:02:00", "2 min"))
            << "schema" << "hh:mm:ss";
        QTest::newRow("table with other columns")
            << "articulos.tsv" << "CODIGO\tNombre\n1\tX\n" << "schema" << "the header must read";
        QTest::newRow("price that is not a number")
            << "articulos.tsv" << "CODIGO\tArticulo\tDefinicion\tPrecio\n1\tA\tB\tdos\n" << "schema" << "not a whole number";
        QTest::newRow("base that is not a database of the program")
            << QString() << QString() << "text" << "";
        QTest::newRow("base that already holds content")
            << QString() << QString() << "filled" << "already holds rows in CURSOS";
    }
    void badInputStopsAndKeepsTheOutput()
    {
        QFETCH(QString, file);
        QFETCH(QString, content);
        QFETCH(QString, base);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QMap<QString, QString> replace;
        if (!file.isEmpty())
            replace[file] = content;
        writeContent(dir.path(), replace);
        const QString output = dir.filePath(QStringLiteral("Pulsoria.MDB"));
        // The fetched value is only a kind; from here on, base holds the path given to the tool,
        // which the error check needs as well.
        const QString baseKind = base;
        base = schemaOnly;
        if (baseKind == QLatin1String("text")) {
            base = dir.filePath(QStringLiteral("notes.MDB"));
            QFile notes(base);
            QVERIFY(notes.open(QIODevice::WriteOnly));
            notes.write("not a database");
        } else if (baseKind == QLatin1String("filled")) {
            base = dir.filePath(QStringLiteral("filled.MDB"));
            // The tool itself makes this base from the untouched default folder, so this first run
            // has to succeed. The second run then meets a database that already has courses.
            QCOMPARE(runTool(dir.path(), schemaOnly, base).exitCode, 0);
        }
        {
            QFile previous(output);
            QVERIFY(previous.open(QIODevice::WriteOnly));
            previous.write("previous database");
        }

        const Run run = runTool(dir.path(), base, output);
        // Exactly 1: a crash gives -1 and must not count as a refusal.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errors.contains(message), qPrintable(run.errors));
        // The error must also name the culprit: the content file when one was replaced, otherwise
        // the path of the base.
        QVERIFY2(run.errors.contains(file.isEmpty() ? base : file), qPrintable(run.errors));
        QFile kept(output);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // Compared byte by byte: a refused run may neither empty nor replace the earlier output.
        QCOMPARE(kept.readAll(), QByteArray("previous database"));
        QVERIFY(!QFile::exists(output + QStringLiteral(".building")));
    }
};

QTEST_GUILESS_MAIN(TestContentFill)
#include "test_content_fill.moc"
