#pragma once

// A fixture database with a row in every table a maintenance task empties or must keep, set as
// the program's database, and a second connection that plays another workstation.

#include "core/ProgramState.h"
#include "support/FixtureDatabase.h"
#include "db/Cliente.h"
#include "localisation/CIdioma.h"
#include "localisation/RecordingPresenter.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>

struct MaintenanceDatabase
{
    QTemporaryDir dir;
    QString path;
    Cliente cliente;
    CIdioma idioma;
    RecordingPresenter messages;

    explicit MaintenanceDatabase(int language = 0)
    {
        ResetProgramState();
        path = FixtureDatabase::createFixtureDatabase(dir.filePath(QStringLiteral("Pulsoria.MDB")));
        cliente.Iniciar();
        // Waiting for another workstation is not what the tests look at.
        cliente.setBusyTimeout(50);
        cliente.ObrirBD(path);
        idioma.setIdioma(language);
        oCliente = &cliente;
        oIdioma = &idioma;
        cRutaBD = path;
        cCarpetaCopia = dir.filePath(QStringLiteral("CopiaSeg"));
        nAlumnoActual = -1;
        for (const char* sql : {
                 "INSERT INTO EDITORTEXTE (Alumno, Comentari, Texte) VALUES (1, 'carta', 'Hola')",
                 "INSERT INTO EJER_LETRAS (Alumno, Curso, Leccion, Ejercicio, LETRA, Errores) "
                 "VALUES (1, 1, 1, 1, 'ñ', 2)",
                 "INSERT INTO INTRANET (EMISOR, Receptor, fecha, Texto) "
                 "VALUES (-1, 1, '2026-11-02T10:00:00', 'Bienvenida')",
                 "INSERT INTO PCONTROL (Codi, Alumno, Linea, Comentari, Texte) "
                 "VALUES (1, 1, 1, 'control', 'texto')",
                 "INSERT INTO Asistencia (Alumno, fecha) VALUES (1, '02/11/26')",
                 "INSERT INTO indletras (curlecejer, LETRA, cantidad) VALUES (10101, 'a', 2)",
                 "INSERT INTO ALUM_BD (fecha, Alumno, tiempo, PPM) VALUES ('02/11/26 9:00', 1, 60, 90)",
                 "INSERT INTO ALUM_ALB (fecha, Alumno, tiempo, PPM) VALUES ('02/11/26 09:00', 1, 60, 80)",
                 "INSERT INTO ALUM_PNUMER (fecha, Alumno, tiempo, PPM) VALUES ('02/11/26 09:00', 2, 60, 70)",
             })
            cliente.Execute(QString::fromUtf8(sql));
    }

    ~MaintenanceDatabase()
    {
        if (cliente.IsOpen())
            cliente.TancarBD();
        ResetProgramState();
    }

    // A change of the schema the program itself never makes (a trigger that refuses a delete).
    void alterSchema(const QString& sql)
    {
        const QString name = QStringLiteral("fixture-schema");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            db.open();
            QSqlQuery(db).exec(sql);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    int rows(const QString& table)
    {
        // The table names come from the tests' own lists.
        Recordset rs = cliente.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
        return rs.Fields(0).toInt();
    }

    // Rows of every table, for "nothing changed".
    QList<int> census(const QStringList& tables)
    {
        QList<int> counts;
        for (const QString& table : tables)
            counts << rows(table);
        return counts;
    }
};

// Every table of the fixture that holds rows.
inline const QStringList everyTable = {
    "EDITORTEXTE", "EJER_ALUM", "EJER_LETRAS", "INTRANET", "ALUMNOS", "PCONTROL", "ALUM_BD",
    "ALUM_ALB", "ALUM_PNUMER", "Asistencia", "indletras", "CURSOS", "LECCIONES", "EJERCICIOS",
    "CLASES", "CONFIG"};

// Another workstation in the middle of a write: holds the write lock while it lives.
class OtherWorkstation
{
public:
    explicit OtherWorkstation(const QString& path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        q.exec(QStringLiteral("UPDATE CONFIG SET Nombre='otra'"));
    }
    ~OtherWorkstation()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(name_);
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    OtherWorkstation(const OtherWorkstation&) = delete;
    OtherWorkstation& operator=(const OtherWorkstation&) = delete;

private:
    QString name_ = QStringLiteral("other-workstation");
};

// Runs the actions once the modal screen is up, as a user would after it opened.
inline void whenShown(const std::function<void()>& actions)
{
    QTimer::singleShot(0, [actions] {
        if (QWidget* modal = QApplication::activeModalWidget())
            QApplication::setActiveWindow(modal);
        actions();
    });
}
