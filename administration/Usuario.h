#pragma once

#include "db/Recordset.h"

#include <QDialog>
#include <QString>

#include <array>
#include <optional>

class LoginDisplay;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The login screen: admits the teacher or one student, writes the student's attendance row of
// the day and sets the program-wide user (nAlumnoActual, cNombreAlumno, lProfesor).
//
//   Usuario login(mainWindow);
//   login.setDisplay(mainWindowDisplay);
//   if (login.Activar() == Usuario::Cancelled) { /* Principal.Sortir(true): leave, no backup */ }
//
// In key-diskette mode a student may also come from a removable volume (`cmdDisco`): his key
// file selects him, or his transfer file is imported and he is logged in.
class Usuario : public QDialog
{
    Q_OBJECT

public:
    enum Result { Cancelled = 0, LoggedIn = 1 };

    explicit Usuario(QWidget* parent = nullptr);
    ~Usuario() override;

    // Runs the start routine: shows the screen modally, or logs the teacher in at once when
    // there is no student, the key-diskette mode is off and the school has set no teacher
    // password of its own. Cancelled means the user chose
    // Cancelar: nAlumnoActual is -1 and the caller ends the program without the backup.
    int Activar();

    // Code of the entry chosen at the last Aceptar (-1 for the teacher).
    int Alumno() const { return m_alumno; }

    // Where the session is shown; not owned.
    void setDisplay(LoginDisplay* display) { m_display = display; }

    void Traduccio();
    // Fills the student list with the students of a class (below 0: every student).
    void Omplir_Alumnes(int clase);
    // The session set-up after a login; closes the screen.
    void Iniciar_Sessio(int code, bool teacherPassword);
    // Imports the student of the transfer file on that volume (`file`, by its name in the root;
    // empty: the only one found) and logs him in; nothing when no file was imported. With a
    // password, the file's student must be opened by it (his own, or the teacher's, which gives
    // the teacher's rights as at the login), or nothing is imported.
    void Entrada_Disc(const QString& root, const QString& file = QString(),
                      const std::optional<QString>& password = std::nullopt);

    QLabel* lbClase;
    QComboBox* cmbClases;
    QLabel* Label1;
    QComboBox* cmbAlumnos;
    QLabel* Label2;
    QLineEdit* txtAlumno;
    QPushButton* cmdDisco;
    QPushButton* cmdAlumno;
    QPushButton* cmdAceptar;
    QPushButton* cmdCancelar;
    std::array<QLabel*, 2> lbVersion{};

protected:
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void aceptar();
    void cancelar();
    void nouAlumne();
    void leerDisco();
    bool diskMode() const;
    bool ownTeacherPassword() const;

    Recordset m_students;
    int m_alumno = -1;
    int m_result = Cancelled;
    bool m_finished = false;
    LoginDisplay* m_display = nullptr;
};
