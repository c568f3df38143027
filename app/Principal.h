#pragma once

#include "administration/LoginDisplay.h"

#include <QMainWindow>
#include <QMap>

#include <array>
#include <functional>
#include <memory>

class CourseLists;
class MainMenu;
class MenuActions;
class QAction;
class QFrame;
class QLabel;
class QSplitter;
class QTextEdit;
class QToolBar;
class QTreeWidget;
class ScreenOpener;
struct MenuUser;

// The main window: menu bar, toolbar, the student's course list, the texts done in the chosen
// lesson with the text of the chosen exercise, and the status strips. Start-up creates it and
// runs Form_Load(), which shows it and hands over to the login (or, on a first run, to the
// settings). Every screen is opened from its menus or toolbar (app/MenuActions.h).
class Principal : public QMainWindow, public LoginDisplay
{
    Q_OBJECT

public:
    explicit Principal(QWidget* parent = nullptr);
    ~Principal() override;

    // The window's load: captions, splitter positions, list columns; removes the splash and
    // shows the window. The hand-over to the login (or, on a first run, to the settings) follows
    // as soon as the event loop runs, so start-up finishes showing the window first;
    // loadFinished() is emitted once it is done.
    void Form_Load();

    // Adapts the window to the current user (captions, lists, menus, toolbar), then lets the
    // received-messages screen open itself when unread messages are waiting.
    void Refrescar_usuari();

    // Leaves the program through the exit item; true: without the backup of the day.
    void Sortir(bool lNoEsfaCopia);
    // When true the exit item makes no backup.
    bool Sortir_Automatic = false;

    // Menu handlers by item index; they run the item's checks too.
    void mnuArchivos_Click(int index);
    void mnuAprendizaje_Click(int index);
    void mnuVelocidad_Click(int index);
    void mnuPruebasAd_Click(int index);
    void mnuSegui_Click(int index);
    void mnuSeguiAd_Click(int index);
    void mnuGrafico_Click(int index);
    void mnuGrafSeguiAdmin_Click(int index);
    void mnuMensajes_Click(int index);
    void mnuHerram_Click(int index);
    void mnuAyuda_Click(int index);
    void Toolbar1_ButtonClick(const QString& key);

    // Screens are opened through this opener (tests install one that records requests).
    // Not owned; nullptr restores the program's own.
    void setScreenOpener(ScreenOpener* opener);
    // What ends the program once the exit sequence is done (tests record it).
    void setUnloadHandler(std::function<void()> unload);
    // The login screen of the change of user; returns false when it was cancelled (tests
    // answer in the user's place).
    void setLogin(std::function<bool()> login);
    MenuActions& actions() { return *actions_; }

    // LoginDisplay
    void clearLists() override;
    void showSession(const QString& userLabel, const QString& centreName,
                     const QString& textsHeading) override;

    // Menu control arrays by index; the single top-level menus without index.
    QMap<int, QAction*> mnuOpcion, mnuArchivos, mnuAprendizaje, mnuVelocidad, mnuPruebasAd,
        mnuSegui, mnuSeguiAd, mnuGrafico, mnuGrafSeguiAdmin, mnuMensajes, mnuHerram, mnuAyuda;
    QAction* mnuOpcion7 = nullptr;
    QAction* mnuOpcion8 = nullptr;
    QAction* mnuOpcion6 = nullptr;
    QToolBar* Toolbar1 = nullptr;

    std::array<QLabel*, 2> Label1{};
    std::array<QFrame*, 4> Picture3{};
    std::array<QFrame*, 3> ctEstado{};
    std::array<QLabel*, 3> Estado{};
    std::array<QLabel*, 3> Alumno{};   // only element 2 exists
    std::array<QLabel*, 1> Academia{};
    // The mail icon (index 0 unused): shown when messages for the current user wait.
    std::array<QLabel*, 3> Image1{};
    QTreeWidget* lstCursos = nullptr;
    QTreeWidget* lstTextos = nullptr;
    QTextEdit* txtUltimoTexto = nullptr;
    // The two splitter bars: between the course list and the right-hand column, and between
    // the done-texts list and the last-text box.
    QSplitter* picBarra = nullptr;
    QSplitter* picBarraHorit = nullptr;

    // Splitter positions kept in the settings file (section BARRAS): the two pane sizes of
    // each bar, in pixels.
    float nBarraVX = 0, nBarraVY = 0, nBarraHX = 0, nBarraHY = 0;

signals:
    void loadFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    // The first activation lays the done-texts columns out for a large screen.
    void showEvent(QShowEvent* event) override;

private:
    void buildWindow();
    void Traduccio();
    void restoreBars();
    void rememberBars();
    void writeBars();
    void applyMenuPlan(const MenuUser& user);
    void disableMissingScreens();
    void changeStudent();
    // The student's rows left the database (his export removed them): back to the login, as at
    // a change of student, with nothing left to save for him.
    void endSession();
    void hideMailIcons();
    void showMailIcon(bool messagingAvailable);
    void handOver();
    void exitItem();
    bool firstDoneText(int& course, int& lesson) const;
    // After a new school year: the done texts go and the window follows the current user.
    void afterNewSchoolYear();

    MainMenu* menu_ = nullptr;
    CourseLists* lists_ = nullptr;
    std::unique_ptr<ScreenOpener> ownOpener_;
    ScreenOpener* opener_ = nullptr;
    std::unique_ptr<MenuActions> actions_;
    std::function<void()> unload_;
    std::function<bool()> login_;
    bool lActivat = false;
};
