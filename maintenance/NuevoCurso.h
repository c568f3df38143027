#pragma once

#include "maintenance/DatabaseJobScreen.h"
#include "maintenance/SchoolYearReset.h"

#include <functional>

class QCheckBox;
class QProgressBar;

// The new school year: after a confirmation, with nobody else inside, the data is backed up
// into the backup screen's default archive, every student's work is deleted (and, with the box
// ticked, every student), the database is compacted, the main window refreshed and the teacher
// told what was deleted, what was kept and where the backup is. Somebody inside, a backup that
// fails or a reset the database refuses changes nothing, says why and leaves the screen open.
class NuevoCurso : public DatabaseJobScreen
{
    Q_OBJECT

public:
    explicit NuevoCurso(QWidget* parent = nullptr);

    // The main window's part once the reset is done: empty its done-texts list and last-text
    // box and refresh it for the current user. Run once, after the current user is settled.
    void setRefrescarPrincipal(std::function<void()> refresh) { refrescarPrincipal_ = std::move(refresh); }

    QCheckBox* chAlumnos = nullptr;
    QProgressBar* Gauge = nullptr;

protected:
    void translateTexts() override;

private:
    void cmdAceptar_Click();
    QString backUp();
    bool emptyTables(bool deleteStudents, SchoolYearReset::Emptied& emptied);
    void compact();
    void setWorking(bool working);
    static QString summary(const SchoolYearReset::Emptied& emptied, bool studentsDeleted, const QString& backup);

    std::function<void()> refrescarPrincipal_;
};
