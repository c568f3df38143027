// Fills one shipped database with the content of one language:
//
//   pulsoria_fill_content <content folder> <schema-only database> <output database>
//
// The schema-only file is copied beside the output, filled in one transaction (courses,
// lessons, exercises with their letter index, CONVEJER, PULSORIA, BASEDATOS, ARTICULOS) and
// only then renamed over the output, so a failed run leaves no half-filled database behind.
// The letter index is written by the program's own Indexar_Lletres, so the shipped index is
// the one the program would write itself.

#include "ContentFile.h"

#include "db/Cliente.h"
#include "core/LetterIndex.h"
#include "db/Transaction.h"
#include "keyboard/KeyboardLayoutTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <filesystem>

namespace {

// The position counts: run takes entry i as course i + 1 and refuses a file whose number or type
// differs.
const QStringList courseFiles = {QStringLiteral("course1.txt"), QStringLiteral("course2.txt"),
                                 QStringLiteral("course3.txt"), QStringLiteral("course4.txt")};
// Both the header each table file must carry and the order in which fillTables picks values by
// index, so a column moved here must move there too.
const QStringList basedatosColumns = {
    QStringLiteral("codigo"), QStringLiteral("Nombre"), QStringLiteral("Direccion"),
    QStringLiteral("C_POSTAL"), QStringLiteral("Poblacion"), QStringLiteral("Telefono"),
    QStringLiteral("NIF")};
const QStringList articulosColumns = {QStringLiteral("CODIGO"), QStringLiteral("Articulo"),
                                      QStringLiteral("Definicion"), QStringLiteral("Precio")};
const QStringList pulsoriaColumns = {QStringLiteral("WEB"), QStringLiteral("ftp"),
                                     QStringLiteral("EXE")};

// The content tables must start empty: the tool fills a schema-only file, never tops one up.
const QStringList contentTables = {
    QStringLiteral("CURSOS"),    QStringLiteral("LECCIONES"), QStringLiteral("EJERCICIOS"),
    QStringLiteral("CONVEJER"),  QStringLiteral("PULSORIA"),  QStringLiteral("BASEDATOS"),
    QStringLiteral("ARTICULOS"), QStringLiteral("indletras")};

// toInt gives 0 for text it cannot convert, such as "12.5", an empty value or a number too large
// for int; only ok tells that from a real 0. `what` serves the message alone.
int toNumber(const QString& text, const QString& what)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok)
        throw ContentError(QStringLiteral("%1: \"%2\" is not a whole number").arg(what, text));
    return n;
}

// Keyboards on which some character of the text is typed on another key than on the Spanish
// reference keyboard: for those the drill's letters are converted by the program.
QList<int> keyboardsConverting(const QString& text)
{
    QList<int> keyboards;
    KeyboardLayoutTable teclat;
    // Counting starts at 1, so keyboard 0 is never listed and gets no CONVEJER row.
    for (int k = 1; k < teclat.Num_Teclats(); ++k) {
        teclat.setTeclat(k);
        for (const QChar c : text) {
            const QString s(c);
            // Line ends are no part of the drill's letters and are passed over. One differing
            // character settles the matter, and leaving the loop there keeps each keyboard in the
            // list once.
            if (c != QLatin1Char('\r') && c != QLatin1Char('\n') && teclat.Substitucio_Lletra(s) != s) {
                keyboards << k;
                break;
            }
        }
    }
    return keyboards;
}

void checkEmpty(Cliente& cliente, const QString& base)
{
    // A table name cannot be bound as a value, so it is joined into the statement; the names come
    // only from the constant list above.
    for (const QString& table : contentTables) {
        Recordset rs = cliente.ObrirRecordset(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table);
        if (rs.Fields(QStringLiteral("n")).toInt() != 0)
            throw ContentError(QStringLiteral("%1: the base database already holds rows in %2").arg(base, table));
    }
}

// Adds to both counters without resetting them, so run gets totals over the courses. It opens no
// transaction: the caller holds one around all the courses and tables.
void fillCourse(Cliente& cliente, const ContentCourse& course, int& exercises, int& conversions)
{
    cliente.Execute(QStringLiteral("INSERT INTO CURSOS (Curso, Nombre, tipo) VALUES (?,?,?)"),
                    {course.number, course.name, course.type});
    for (const ContentLesson& lesson : course.lessons) {
        cliente.Execute(QStringLiteral("INSERT INTO LECCIONES (Curso, codigo, Nombre) VALUES (?,?,?)"),
                        {course.number, lesson.number, lesson.name});
        for (const ContentExercise& e : lesson.exercises) {
            // A missing mp3 is stored as NULL, not as an empty string: an invalid QVariant binds
            // as NULL.
            cliente.Execute(
                QStringLiteral("INSERT INTO EJERCICIOS (Curso, Leccion, Ejercicio, Comentario, Texto, "
                               "tiempo, Velocidad, PPM, mp3) VALUES (?,?,?,?,?,?,?,?,?)"),
                {course.number, lesson.number, e.number, e.comment, e.text, e.tiempo, e.velocidad,
                 e.ppm, e.mp3.isEmpty() ? QVariant() : QVariant(e.mp3)});
            // Uses the same connection as the insert above, so the index entries and their
            // exercise are committed together or not at all.
            Indexar_Lletres(cliente, course.number, lesson.number, e.number, e.text);
            ++exercises;
            if (!e.convert)
                continue;
            // One row for each keyboard that types the text differently: a marked drill that
            // differs on keyboards 2 and 5 adds two rows and raises conversions by 2.
            for (const int k : keyboardsConverting(e.text)) {
                cliente.Execute(QStringLiteral("INSERT INTO CONVEJER (TECLADO, CURSO, LECCION, EJERCICIO) "
                                               "VALUES (?,?,?,?)"),
                                {k, course.number, lesson.number, e.number});
                ++conversions;
            }
        }
    }
}

// Inserts the rows of three table files and returns how many went into BASEDATOS and ARTICULOS;
// PULSORIA rows are left out of the count. readTableFile throws on a row with another number of
// values than the header, which keeps the row[n] accesses in range.
int fillTables(Cliente& cliente, const QDir& content)
{
    const ContentTable pulsoria =
        readTableFile(content.filePath(QStringLiteral("pulsoria.tsv")), pulsoriaColumns);
    for (const QStringList& row : pulsoria.rows)
        cliente.Execute(QStringLiteral("INSERT INTO PULSORIA (WEB, ftp, EXE) VALUES (?,?,?)"),
                        {row[0], row[1], toNumber(row[2], QStringLiteral("pulsoria.tsv"))});

    // Only codigo must be a whole number; the other six values are bound as the text read.
    const ContentTable people =
        readTableFile(content.filePath(QStringLiteral("basedatos.tsv")), basedatosColumns);
    for (const QStringList& row : people.rows)
        cliente.Execute(QStringLiteral("INSERT INTO BASEDATOS (codigo, Nombre, Direccion, C_POSTAL, "
                                       "Poblacion, Telefono, NIF) VALUES (?,?,?,?,?,?,?)"),
                        {toNumber(row[0], QStringLiteral("basedatos.tsv")), row[1], row[2], row[3],
                         row[4], row[5], row[6]});

    const ContentTable articles =
        readTableFile(content.filePath(QStringLiteral("articulos.tsv")), articulosColumns);
    for (const QStringList& row : articles.rows)
        cliente.Execute(QStringLiteral("INSERT INTO ARTICULOS (CODIGO, Articulo, Definicion, Precio) "
                                       "VALUES (?,?,?,?)"),
                        {toNumber(row[0], QStringLiteral("articulos.tsv")), row[1], row[2],
                         toNumber(row[3], QStringLiteral("articulos.tsv"))});
    return int(people.rows.size() + articles.rows.size());
}

void replaceFile(const QString& from, const QString& to)
{
    std::error_code error;
    // Unlike QFile::rename, this replaces an existing target. The error_code form reports failure
    // without throwing, so it can be turned into the ContentError that main knows how to print.
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(),
                            error);
    if (error)
        throw ContentError(QStringLiteral("cannot rename %1 to %2: %3")
                               .arg(from, to, QString::fromStdString(error.message())));
}

int run(const QString& contentFolder, const QString& schemaOnly, const QString& output)
{
    const QDir content(contentFolder);
    // Read every file first: bad content stops the run before any database is touched.
    QList<ContentCourse> courses;
    for (int i = 0; i < courseFiles.size(); ++i) {
        courses << readCourseFile(content.filePath(courseFiles[i]));
        // For example, course2.txt passes only with number 2 and type 2. In the message a single
        // arg fills both places marked %2.
        if (courses.last().number != i + 1 || courses.last().type != i + 1)
            throw ContentError(QStringLiteral("%1: must hold course %2 of type %2")
                                   .arg(content.filePath(courseFiles[i]))
                                   .arg(i + 1));
    }

    QString why;
    // Zero means the file is usable; otherwise `why` holds the reason.
    if (Cliente::CheckDatabaseFile(schemaOnly, &why) != 0)
        throw ContentError(QStringLiteral("%1: %2").arg(schemaOnly, why));
    // Beside the output, so the final rename stays within one folder and need not cross disks.
    const QString building = output + QStringLiteral(".building");
    // QFile::copy refuses to overwrite, so a work file left by an interrupted run would stop this
    // one.
    QFile::remove(building);
    QDir().mkpath(QFileInfo(output).absolutePath());
    if (!QFile::copy(schemaOnly, building))
        throw ContentError(QStringLiteral("cannot copy %1 to %2").arg(schemaOnly, building));

    int exercises = 0, conversions = 0, rows = 0;
    try {
        // Declared inside the try block so that, when something throws, its destructor closes the
        // database before the handler below deletes the files.
        Cliente cliente;
        cliente.Iniciar(0);
        cliente.ObrirBD(building);
        {
            // The check reads the copy but names the schema-only file, which is the one the user
            // passed and can correct.
            checkEmpty(cliente, schemaOnly);
            Transaction transaction(cliente);
            for (const ContentCourse& course : std::as_const(courses))
                fillCourse(cliente, course, exercises, conversions);
            rows = fillTables(cliente, content);
            transaction.Commit();
        }
        // The planner's statistics ship with the database, so its queries are planned well
        // from the first start.
        cliente.AnalyseDatabase();
        // Must come before the removals and the rename, which need the file closed.
        cliente.TancarBD();
        // The closed, kept journal and the mark of this build being inside the work file.
        QFile::remove(building + QStringLiteral("-journal"));
        QFile::remove(FilePresence::LockFile(building));
        // The last step that can fail: until it succeeds, an earlier output stays as it was.
        replaceFile(building, output);
    } catch (...) {
        // Removing a file that does not exist merely returns false, so this suits a failure at any
        // step. The error then goes on to main.
        QFile::remove(building);
        QFile::remove(building + QStringLiteral("-journal"));
        QFile::remove(FilePresence::LockFile(building));
        throw;
    }
    QTextStream(stdout) << output << ": " << exercises << " exercises, " << conversions
                        << " keyboard conversions, " << rows << " test records\n";
    return 0;
}

} // namespace

// Exit codes: 0 when the output is in place, 1 for a content or database error, 2 for a wrong
// number of arguments.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Four, because the program's own name counts as the first.
    if (args.size() != 4) {
        QTextStream(stderr) << "usage: pulsoria_fill_content <content folder> <schema-only database> "
                               "<output database>\n";
        return 2;
    }
    try {
        return run(args[1], args[2], args[3]);
    } catch (const ContentError& e) {
        QTextStream(stderr) << "pulsoria_fill_content: " << e.message() << "\n";
    } catch (const DatabaseError& e) {
        QTextStream(stderr) << "pulsoria_fill_content: database error " << e.Number() << ": "
                            << e.Description() << "\n";
    }
    return 1;
}
