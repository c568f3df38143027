#pragma once

// A school in key-diskette mode where Ana Puig keeps her work on her stick, and the steps of her
// days there as she and the teacher take them.
#include "KeyDisketteSteps.h"
#include "TransferFixture.h"
#include "support/FileStatement.h"
#include "administration/Importar.h"
#include "administration/StudentTransfer.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

namespace {

const QString Ana = QStringLiteral("Ana Puig");
const QString AnasFile = QStringLiteral("KX-ANA_P.MDB");

const QString AnasRegistration = QStringLiteral("2026-09-14");

// One value a stick's file holds, read as the file it is (never on the school's server).
inline QVariant onFile(const QString& path, const QString& sql)
{
    const QString name = QStringLiteral("stick-file");
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery q(db);
        if (db.open() && q.exec(sql) && q.next())
            value = q.value(0);
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

// A stick's file changed as a student would with an SQLite editor (never on the school's server).
inline bool changeFile(const QString& path, const QString& sql, const QVariantList& values = {})
{
    return runOnFile(path, sql, values);
}

// A school in key-diskette mode where Ana Puig (exercises 1 to 3 of course 1, lesson 2) keeps
// her work on her stick: nothing of hers is on the workstation between her sessions. Sealed
// with the school's key unless given none.
struct StickSchool : TransferFixture
{
    QString stick;
    NoDisplay display;

    explicit StickSchool(const QByteArray& key = schoolKey()) : TransferFixture(0, key)
    {
        exec("UPDATE CONFIG SET disket=1");
        stick = mount(QStringLiteral("stick"));
        addStudent(5, Ana, QStringLiteral("ana"), QVariant());
        exec("UPDATE ALUMNOS SET Fecha_Alta=? WHERE CODIGO=5", {AnasRegistration});
        addResults(5);
        StudentTransfer::Export(cliente, {5, Ana, stick, true});
    }

    QString file(const QString& root) const { return QDir(root).filePath(AnasFile); }
    int students() { return value("SELECT COUNT(*) FROM ALUMNOS WHERE Nombre=?", {Ana}).toInt(); }

    // "Leer disco": she is in, and the database holds her once.
    int logIn()
    {
        if (loginFromDisk(display) != Usuario::LoggedIn)
            return 0;
        return students() == 1 ? nAlumnoActual : -1;
    }

    // "Leer disco" with that volume chosen in the drive list: the code of whoever came in.
    int logInFrom(const QString& root)
    {
        return loginFromDiskAt(display, root) == Usuario::LoggedIn ? nAlumnoActual : 0;
    }

    // The login list: her entry chosen and her password typed.
    int logInFromTheList(int code)
    {
        Usuario screen;
        screen.setDisplay(&display);
        QTimer::singleShot(0, &screen, [&] {
            screen.cmbAlumnos->setCurrentIndex(screen.cmbAlumnos->findData(code));
            screen.txtAlumno->setText(QStringLiteral("ana"));
            screen.cmdAceptar->click();
        });
        return screen.Activar() == Usuario::LoggedIn ? nAlumnoActual : 0;
    }

    // The teacher's File menu import of the stick (or of another volume).
    void teacherImports(const QString& root = QString())
    {
        nAlumnoActual = -1;
        lProfesor = true;
        onModal<Importar>([this, root](Importar* s) {
            VolumeList::select(s->Unitat, root.isEmpty() ? stick : root);
            QTest::mouseClick(s->cmdImportar, Qt::LeftButton);
        });
        Importar screen;
        screen.Activar();
        lProfesor = false;
    }

    // The exercises her stick's file holds, in order, and the letters with them.
    QString exercisesOn(const QString& root) const
    {
        return onFile(file(root), QStringLiteral("SELECT group_concat(Ejercicio) FROM "
                                                 "(SELECT Ejercicio FROM EJER_ALUM ORDER BY Ejercicio)"))
            .toString();
    }
    int lettersOn(const QString& root) const
    {
        return onFile(file(root), QStringLiteral("SELECT COUNT(*) FROM EJER_LETRAS")).toInt();
    }
    bool nothingOfHersHere() { return students() == 0 && value("SELECT COUNT(*) FROM EJER_ALUM").toInt() == 0; }
};

} // namespace
