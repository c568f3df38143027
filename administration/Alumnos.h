#pragma once

#include "administration/StudentRecord.h"
#include "db/Recordset.h"

#include <QByteArray>
#include <QDialog>

#include <array>

class Botonera;
class BotonsBD;
class CmbComboBD;
class CmdSalir;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QPushButton;
class TxtBoxDB;

// The student records screen: the teacher browses, creates, edits and deletes students (a
// deleted student's rows in the other tables go with him, in one transaction); a logged-in
// student sees and edits only his own record; in the new-student mode (set NouAlumno before
// Activar) the screen starts a new record and hands back its code in CodiNouAlumno (-1 when
// none was created).
//
//   Alumnos screen(parent);
//   screen.NouAlumno = true;
//   screen.Activar();                 // modal
//   int code = screen.CodiNouAlumno;
class Alumnos : public QDialog
{
    Q_OBJECT

public:
    explicit Alumnos(QWidget* parent = nullptr);
    ~Alumnos() override;

    bool NouAlumno = false;
    int CodiNouAlumno = -1;

    // Opens the screen in its mode and shows it modally.
    void Activar();
    void Traduccio();

    // Elements 1 to 9 (0 unused): code, name, address, postal code, town, telephone,
    // registration date, exercise, password. 1 and 7 are never shown.
    std::array<TxtBoxDB*, 10> txtFields{};
    // Elements 0 to 10: the labels (1 name ... 5 telephone, 7 course, 8 lesson, 9 exercise,
    // 10 password; 0 and 6, of the code and the date, are never shown).
    std::array<QLabel*, 11> lblLabels{};
    QLabel* lbTitulo;
    QLabel* lbClase;
    CmbComboBD* cmbCursos;
    CmbComboBD* cmbLeccion;
    CmbComboBD* cmbClases;
    // Elements 1 to 9: the access restrictions.
    std::array<QCheckBox*, 10> chAcceso{};
    // Elements 1 to 4, one per course type.
    std::array<TxtBoxDB*, 5> txtCoeficiente{};
    std::array<TxtBoxDB*, 5> txtPenaliza{};
    QComboBox* cmbAcceso;
    QLabel* picFoto;
    QPushButton* cmdFoto;
    ::Botonera* Botonera;
    ::BotonsBD* BotonsBD;
    CmdSalir* cmdSalir1;
    QFileDialog* Dialeg;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void connectEvents();
    bool rights() const;

    void showRecord();
    void newRecordDefaults();
    void unlockForEditing();
    void lock();
    void repaintLimits();
    void setTextFieldsEnabled(bool enabled, int first = 1);
    void setRightsEnabled(bool enabled);
    void setListsEnabled(bool enabled);
    void fillLessons(int curso);
    void selectLists(int curso, int leccion, int clase);
    void putFields(const StudentRecord::StudentFields& fields);
    StudentRecord::StudentFields takeFields() const;
    void showPhoto(const QByteArray& bytes);

    void validateSave(bool* proceed);
    void refuseValue(const ValueRules::Rejection& refusal);
    void save();
    void afterSave();
    void cancelCheck(bool* proceed);
    void deleteStudent();
    void checkPassword();
    void choosePhoto();
    void finishNewStudent(int code);

    Recordset m_alumnos;
    Recordset m_cursos;
    Recordset m_clases;
    Recordset m_lecciones;
    QByteArray m_photo;
    bool m_photoChanged = false;
    bool m_focusFlag = false;
    bool m_saving = false;
    bool m_adding = false;
    bool m_hasClasses = true;
};
