#pragma once

#include "maintenance/SchoolYearReset.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

// The new school year: after a confirmation, with nobody else inside, the data is backed up
// into the backup screen's default archive, every student's work is deleted (and, with the box
// ticked, every student), the database is compacted, the main window refreshed and the teacher
// told what was deleted, what was kept and where the backup is. Somebody inside, a backup that
// fails or a reset the database refuses changes nothing, says why and leaves the screen open.
class NuevoCurso : public QDialog
{
    Q_OBJECT

public:
    explicit NuevoCurso(QWidget* parent = nullptr);

    // The main window's part once the reset is done: empty its done-texts list and last-text
    // box and refresh it for the current user. Run once, after the current user is settled.
    void setRefrescarPrincipal(std::function<void()> refresh) { refrescarPrincipal_ = std::move(refresh); }

    // Shows the screen modally; returns when it has closed.
    void Activar();
    // Captions of the current language (Spanish stays for language 0).
    void Traduccio();

    QFrame* Frame1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QCheckBox* chAlumnos = nullptr;
    QProgressBar* Gauge = nullptr;
    QPushButton* cmdAceptar = nullptr;
    QPushButton* cmdCancelar = nullptr;

private:
    void cmdAceptar_Click();
    QString backUp();
    bool emptyTables(bool deleteStudents, SchoolYearReset::Emptied& emptied);
    void compact();
    void setWorking(bool working);
    static QString summary(const SchoolYearReset::Emptied& emptied, bool studentsDeleted, const QString& backup);

    std::function<void()> refrescarPrincipal_;
};
