/*
 * Checks the lookups that fetch single values from the database and those that find an entry in a
 * combo box or list widget. Functions such as Nom_Alumno and Buscar_Valor take no connection and
 * work through the global oCliente, while Llegir_Valor is handed one. So init resets the program
 * state, opens the fixture database and then points oCliente at the member, and cleanup undoes
 * this after each test. The course and lesson searches also depend on nAlumnoActual.
 */
#include "db/Cliente.h"
#include "core/Lookups.h"
#include "core/ProgramState.h"
#include "support/FixtureDatabase.h"

#include <QComboBox>
#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>

class TestLookups : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    Cliente cliente_;

    // Lets the refusal test prove that CONFIG kept its row, since one of its cases carries a
    // DELETE on that table.
    int configRows()
    {
        return cliente_.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM CONFIG")).Fields(0).toInt();
    }

private slots:
    void init()
    {
        ResetProgramState();
        cliente_.Iniciar(0);
        cliente_.ObrirBD(FixtureDatabase::createFixtureDatabase(dir_.filePath("Pulsoria.MDB")));
        oCliente = &cliente_;
    }
    void cleanup()
    {
        // Closes through the member and not through oCliente, which a test may have set to null.
        cliente_.TancarBD();
        ResetProgramState();
    }

    void studentNames_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("teacher 0") << 0 << "PROFESOR";
        QTest::newRow("teacher -1") << -1 << "PROFESOR";
        QTest::newRow("student 1") << 1 << "Ana Puig";
        QTest::newRow("apostrophe in the name") << 2 << "Joan d'Arc";
        QTest::newRow("no such student") << 99 << "";
    }
    void studentNames()
    {
        QFETCH(int, code);
        QFETCH(QString, name);
        QCOMPARE(Nom_Alumno(code), name);
    }

    void teacherNameNeedsNoDatabase()
    {
        // Codes of 0 and below name the teacher without a query, so this must work with no
        // connection.
        oCliente = nullptr;
        QCOMPARE(Nom_Alumno(0), QStringLiteral("PROFESOR"));
    }

    void findsSingleValues_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QVariant>("found");
        QTest::newRow("student name") << "ALUMNOS" << "CODIGO" << QVariant(1) << "NOMBRE"
                                      << QVariant("Ana Puig");
        QTest::newRow("course type, names in any case")
            << "cursos" << "Curso" << QVariant(5) << "tipo" << QVariant(1);
        // The field argument may begin with conditions of the form column=number joined by AND;
        // the value belongs to the last column named. This one reads as CURSO=5 AND CODIGO=1.
        QTest::newRow("lesson within a course")
            << "LECCIONES" << "CURSO=5 AND CODIGO" << QVariant(1) << "NOMBRE" << QVariant("Repaso");
        QTest::newRow("exercise within course and lesson")
            << "ejercicios" << "curso=1 and leccion=01 and ejercicio" << QVariant(2)
            << "comentario" << QVariant("asdf jklñ");
        QTest::newRow("text value with an apostrophe is bound")
            << "ALUMNOS" << "NOMBRE" << QVariant("Joan d'Arc") << "CODIGO" << QVariant(2);
        QTest::newRow("no row gives the empty text")
            << "ALUMNOS" << "CODIGO" << QVariant(99) << "NOMBRE" << QVariant(QString(""));
    }
    void findsSingleValues()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, expression);
        QFETCH(QVariant, found);
        const QVariant result = Buscar_Valor(table, field, value, expression);
        // A row that is not there gives an empty text, not a null, which is kept for a field that
        // is NULL in an existing row. The values are then compared as text, so their types are not
        // checked.
        QCOMPARE(result.isNull(), false);
        QCOMPARE(result.toString(), found.toString());
    }

    void nullFieldStaysNull()
    {
        cliente_.Execute(QStringLiteral("UPDATE ALUMNOS SET err_velo=NULL WHERE CODIGO=1"));
        QVERIFY(Buscar_Valor(QStringLiteral("ALUMNOS"), QStringLiteral("CODIGO"), 1,
                             QStringLiteral("ERR_VELO"))
                    .isNull());
    }

    void refusesNamesOutsideTheSchema_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expression");
        QTest::newRow("unknown table") << "ALUMNOZ" << "CODIGO" << "NOMBRE";
        QTest::newRow("statement in the table")
            << "ALUMNOS WHERE 1=1; DELETE FROM CONFIG;" << "CODIGO" << "NOMBRE";
        QTest::newRow("condition in the field") << "ALUMNOS" << "CODIGO OR 1" << "NOMBRE";
        QTest::newRow("text condition in the field")
            << "LECCIONES" << "NOMBRE='x' AND CODIGO" << "NOMBRE";
        QTest::newRow("sub-query in the expression")
            << "ALUMNOS" << "CODIGO" << "(SELECT Clave FROM CONFIG)";
        QTest::newRow("column of another table") << "ALUMNOS" << "CODIGO" << "COEFERROR";
        QTest::newRow("comment in the expression") << "ALUMNOS" << "CODIGO" << "NOMBRE --";
    }
    // Table and column names cannot be bound as SQL parameters the way the value is, so they are
    // checked against the schema. Each case must end in ItemNotFound; a normal return from
    // Buscar_Valor reaches QFAIL.
    void refusesNamesOutsideTheSchema()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QString, expression);
        try {
            Buscar_Valor(table, field, 1, expression);
            QFAIL("a name outside the schema was accepted");
        } catch (const DatabaseError& error) {
            QCOMPARE(error.Number(), DatabaseError::ItemNotFound);
        }
        QCOMPARE(configRows(), 1);
    }

    void readsAValueGivenAsText()
    {
        // The value arrives as text even though the column is compared with a number, here "2" for
        // lesson 2 of course 1.
        QCOMPARE(Llegir_Valor(cliente_, QStringLiteral("LECCIONES"),
                              QStringLiteral("CURSO=1 AND CODIGO"), QStringLiteral("2"),
                              QStringLiteral("NOMBRE"))
                     .toString(),
                 QStringLiteral("Fila superior"));
        QCOMPARE(Llegir_Valor(cliente_, QStringLiteral("CURSOS"), QStringLiteral("CURSO"),
                              QStringLiteral("5"), QStringLiteral("NOMBRE"))
                     .toString(),
                 QStringLiteral("Curso propio"));
    }

    // Unlike Buscar_Valor, which gives an empty text when no row matches, Llegir_Valor throws.
    void readingAMissingRowIsAnError()
    {
        try {
            Llegir_Valor(cliente_, QStringLiteral("CURSOS"), QStringLiteral("CURSO"),
                         QStringLiteral("9"), QStringLiteral("NOMBRE"));
            QFAIL("no error for a missing row");
        } catch (const DatabaseError& error) {
            QCOMPARE(error.Number(), DatabaseError::NoCurrentRecord);
        }
    }

    void findsTheStudentsCourseAndLessonInLists()
    {
        nAlumnoActual = 2; // course 1 "Aprendizaje", lesson 2 "Fila superior"
        QComboBox courses;
        // The match ignores case and surrounding blanks, so "  aprendizaje " at index 1 is the
        // student's course "Aprendizaje".
        courses.addItems({QStringLiteral("Alfanumérico"), QStringLiteral("  aprendizaje ")});
        QCOMPARE(Index_Curso_Alumno(&courses), 1);
        QListWidget courseList;
        courseList.addItems({QStringLiteral("APRENDIZAJE")});
        QCOMPARE(Index_Curso_Alumno(&courseList), 0);
        QListWidget lessons;
        lessons.addItems({QStringLiteral("Fila dominante"), QStringLiteral("FILA SUPERIOR")});
        QCOMPARE(Index_Leccion_Alumno(&lessons), 1);
        QComboBox otherLessons;
        otherLessons.addItems({QStringLiteral("Repaso")});
        QCOMPARE(Index_Leccion_Alumno(&otherLessons), -1);
        QComboBox empty;
        QCOMPARE(Index_Curso_Alumno(&empty), -1);
    }

    void teacherFindsNoCourseOrLesson()
    {
        nAlumnoActual = -1;
        QComboBox courses;
        // The empty entry is a trap: a teacher has no course, and a search for an empty name would
        // stop at index 0 instead of giving -1.
        courses.addItems({QString(), QStringLiteral("Aprendizaje")});
        QCOMPARE(Index_Curso_Alumno(&courses), -1);
        QCOMPARE(Index_Leccion_Alumno(&courses), -1);
    }

    void centreNameInCapitals()
    {
        // The blank at the end is part of the expected result. The steps that follow change CONFIG
        // for good, so their order matters: first the name as stored, then a NULL name, which
        // gives null, and last no row, which throws.
        QCOMPARE(Nom_Centre().toString(), QStringLiteral("ACADEMIA SOL "));
        cliente_.Execute(QStringLiteral("UPDATE CONFIG SET Nombre=NULL"));
        QVERIFY(Nom_Centre().isNull());
        cliente_.Execute(QStringLiteral("DELETE FROM CONFIG"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, Nom_Centre());
    }

    void findsEntriesByItemData()
    {
        QComboBox combo;
        QCOMPARE(Index_ItemData(3, &combo), -1);
        combo.addItem(QStringLiteral("a"), 7);
        combo.addItem(QStringLiteral("b"), 3);
        combo.addItem(QStringLiteral("c"), 3);
        // Two entries carry 3, and the first of them, at index 1, wins.
        QCOMPARE(Index_ItemData(3, &combo), 1);
        QCOMPARE(Index_ItemData(4, &combo), -1);
        QListWidget list;
        for (int data : {5, 6}) {
            auto* item = new QListWidgetItem(QString::number(data), &list);
            // QComboBox::addItem stores its data under Qt::UserRole, so the list items use the
            // same role.
            item->setData(Qt::UserRole, data);
        }
        QCOMPARE(Index_ItemData(6, &list), 1);
    }

    void defaultsAndMaxima()
    {
        // Only a null takes the default; an empty text is a value and is kept.
        QCOMPARE(Valor_Defecte(QVariant(), 0), QVariant(0));
        QCOMPARE(Valor_Defecte(QString(""), 0), QVariant(QString("")));
        QCOMPARE(Valor_Defecte(5, 0), QVariant(5));

        QCOMPARE(Valor_Maxim(3, 7), QVariant(7));
        QCOMPARE(Valor_Maxim(7.5, 3), QVariant(7.5));
        // Equal values: the first argument.
        QCOMPARE(Valor_Maxim(5, 5.0).typeId(), QMetaType::Int);
        QCOMPARE(Valor_Maxim(QStringLiteral("b"), QStringLiteral("a")), QVariant("b"));
        // Texts compare by character code.
        QCOMPARE(Valor_Maxim(QStringLiteral("B"), QStringLiteral("a")), QVariant("a"));
        // A null loses to a number, so a maximum can be built up from an empty start.
        QCOMPARE(Valor_Maxim(QVariant(), 1), QVariant(1));
    }
};

// The combo boxes and list widgets need a QApplication, which the guiless main does not create.
QTEST_MAIN(TestLookups)
#include "test_lookups.moc"
