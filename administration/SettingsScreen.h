#pragma once

#include "administration/CentreSettings.h"
#include "administration/TeacherPasswordCheck.h"

#include <QByteArray>
#include <QDialog>

#include <array>

class QColorDialog;
class TransferKeyPreview;
class QComboBox;
class QFileDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

// The teacher's settings screen in its normal and first-run openings: the centre's CONFIG row,
// the settings file keys RUTA and WIN2000 and the program-wide values they feed. The
// `Configuracion` form is this screen plus its database-location mode.
//
//   Configuracion settings(mainWindow);
//   switch (settings.Activar()) {
//   case SettingsScreen::LeaveProgram: /* first run abandoned: Principal.Sortir(false), end */
//   case SettingsScreen::Saved: case SettingsScreen::Cancelled: /* refresh the user display */
//   }
class SettingsScreen : public QDialog
{
    Q_OBJECT

public:
    enum Result { Cancelled = 0, Saved = 1, LeaveProgram = 2 };

    explicit SettingsScreen(QWidget* parent = nullptr);
    ~SettingsScreen() override;

    // Reads CONFIG (first-run values when it has no row), shows the screen modally and tells
    // how it was left. On a first run, leaving without saving ends the program: LeaveProgram
    // (nAlumnoActual is then -1).
    int Activar();
    void Traduccio();

    // The option list operations (see CentreSettings).
    void Load_Node(const QString& caption, bool ticked, const QString& key);
    bool Consultar_Valor_Node(const QString& key) const;
    void Establir_Valor_Node(const QString& key, bool value = false);

    QGroupBox* Frame4;
    std::array<QLabel*, 7> centreLabels{}; // Label1 to Label6 (0 unused)
    QLineEdit* txtNombre;
    QLineEdit* txtDireccion;
    QLineEdit* txtPoblacion;
    QLineEdit* txtProvincia;
    QLineEdit* txtTelefono;
    QLineEdit* txtEmail;
    QPushButton* cmdLogo;
    QLabel* imgFondo;
    QGroupBox* Frame1;
    QLabel* Label7;
    QLineEdit* txtDatos;
    QToolButton* cmdBase;
    QLabel* Label8;
    QLineEdit* txtSonidos;
    QToolButton* cmdSonidos;
    QGroupBox* Frame2;
    QLabel* lbProfesor;
    QLineEdit* txtClave;
    // The school's transfer key: typed the same on every workstation; its check code below.
    QLabel* lbClaveTraspaso;
    QLineEdit* txtClaveTraspaso;
    QLabel* lbCodigoTraspaso;
    QLabel* Label10;
    QLineEdit* txtCoeficiente;
    QLabel* Label12;
    QLineEdit* txtPenaliza;
    QLabel* Label13;
    QLineEdit* txtTiempo;
    QLabel* Label15;
    QLineEdit* txtTieBd;
    QLabel* Label16;
    QLineEdit* txtTieAlb;
    QLabel* Label17;
    QLineEdit* txtTiePrue;
    QLabel* Label18;
    QLineEdit* txtTiePC;
    QLabel* lbTeclado;
    QComboBox* cmbTeclado;
    QLabel* Label14;
    QComboBox* cmbIdioma;
    QLabel* Label9;
    QComboBox* cmbSistema;
    QTreeWidget* Opcions;
    QGroupBox* Frame5;
    QLabel* lbMenique;
    QLabel* lbAnular;
    QLabel* lbMedio;
    QLabel* lbIndice;
    QLabel* lbPulgar;
    // Elements 1 to 5 (0 unused): little, ring, middle, index finger, thumb.
    std::array<QFrame*, 6> shFondo{};
    std::array<QPushButton*, 6> cmdFondo{};
    QPushButton* cmdAceptar;
    QPushButton* cmdCancelar;
    QLabel* imgTitol;
    // File-open and folder dialogs, and the colour dialog.
    QFileDialog* Dialeg;
    QColorDialog* DialegColor;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void limitLengths();
    void connectEvents();
    void putFields(const CentreSettings::CentreFields& fields);
    CentreSettings::CentreFields takeFields() const;
    void selectKeyboard(int layout);
    int selectedKeyboardNumber() const;
    QList<QLineEdit*> timeFields() const;
    QList<QLineEdit*> enterFields() const;
    int colourOf(int element) const;
    void setColour(int element, int value);

    void aceptar();
    bool confirmLeaving();
    void cancelar();
    bool checkTeacherPassword();
    bool checkTransferKey();
    void showTransferKeyCode();
    void transferKeyTyped(const QString& typed);
    void penaltyLeft();
    void chooseDatabase();
    void chooseAudioFolder();
    void chooseLogo();
    void chooseLanguage(int idioma);
    void chooseColour(int element);
    void showLogo(const QByteArray& bytes);

    int m_rows = 0;
    bool m_firstRun = false;
    int m_result = Cancelled;
    bool m_closing = false;
    QString m_storedHash;
    QString m_shippedPassword; // the settings' first teacher password, never to be kept
    QString m_penaltyOnEntry;
    QByteArray m_logo;
    QByteArray m_transferKey; // this workstation's school key, empty when none
    QString m_schoolCode;     // the check code the database shows for the school's key
    TransferKeyPreview* m_keyPreview = nullptr;
    bool m_logoChosen = false;
    TeacherPasswordCheck::Check m_passwordCheck; // started when the password field is left
};
