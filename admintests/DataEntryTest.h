#pragma once

#include "admintests/TestResultMembers.h"
#include "exercise/TimeLimitOwner.h"

#include <QDateTime>
#include <QDialog>
#include <QString>

#include <functional>
#include <map>

class CellOverlay;
class Finestra_Resultats;
class MonotonicClock;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QHBoxLayout;
class TypingBox;

// What sets one data-entry test apart from the others in the frame.
struct DataEntryKind
{
    const char* resultTable;     // one of the program's result tables
    const char* dateFormat;      // of the result's `fecha`
    const char* timeColumn;      // CONFIG column of the time limit
    const char* startCaption;    // Spanish captions of cmdIniciar
    const char* stopCaption;
    bool maskedOptions;          // penalty "000" with masks "999" and "99:99:99"
    bool capsLockTest;           // Caps Lock refuses the start
    bool errorKeyClass;          // error keys: the shared class; else Backspace only
    bool restoreHighlight;       // the model cell is highlighted again after a mismatch
};

// The frame of the data-entry tests: the student copies the model cells of grGrid1 into
// grGrid2 through an entry box laid over the cell being typed, while the results panel counts
// keystrokes and errors. Every stop of a run appends one result row; closing writes none.
//
// A test derives from it, gives its kind and fills the hooks below.
class DataEntryTest : public QDialog, public TimeLimitOwner
{
    Q_OBJECT

public:
    enum class State { Idle, Running };

    DataEntryTest(const DataEntryKind& kind, QWidget* parent, MonotonicClock* clock);
    ~DataEntryTest() override;

    // Preparar, then the screen runs modally (not when Preparar refused it).
    void Activar();
    // The start routine up to showing the screen; false when the screen refuses to open.
    virtual bool Preparar() = 0;

    void Final_Cronometro() override;

    State state() const { return m_state; }
    // The end time a stop writes (the current time unless a test sets another).
    void setEndTime(std::function<QDateTime()> now) { m_now = std::move(now); }

    QTableWidget* grGrid1 = nullptr;
    QTableWidget* grGrid2 = nullptr;
    TypingBox* txtInput = nullptr;
    QLineEdit* txtPenaliza = nullptr;
    QLineEdit* txtTiempo = nullptr;
    ::Finestra_Resultats* Finestra_Resultats = nullptr;
    QCheckBox* chResultados = nullptr;
    QPushButton* cmdIniciar = nullptr;
    QPushButton* cmdSalir = nullptr;
    QLabel* lbCurso = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lbAlumno = nullptr;
    QLabel* Label3 = nullptr;
    std::map<int, QLabel*> Label4;   // 7 penalty, 8 time
    QLabel* Label5 = nullptr;

public slots:
    void cmdIniciar_Click();
    void cmdSalir_Click();

protected:
    // The test's own preparation of a run; false refuses the start (nothing started).
    virtual bool prepareRun() { return true; }
    // Loads the first model and places the entry box.
    virtual void firstModel() = 0;
    // Lays the entry box over the cell to type and highlights the model cell.
    virtual void Situar_Entrada() = 0;
    // The committed text (the box's) matches the model cell.
    virtual bool Camp_Correcte() const = 0;
    // After a right commit: the next cell, or the next model. May stop the run.
    virtual void advance() = 0;
    // The model cell of the cell being typed (row, column of grGrid1).
    virtual QPoint modelCell() const = 0;
    // The entry cell being typed (row, column of grGrid2).
    virtual QPoint entryCell() const = 0;
    // The message shown when Caps Lock refuses the start.
    virtual QString capsLockMessage() const { return QString(); }
    // The start and stop captions in the current language.
    virtual QString captionIniciar() const = 0;
    virtual QString captionParar() const = 0;
    // Reads the option boxes for a run; false refuses the start (the box keeps the focus).
    virtual bool readRunOptions(double& penalty, QString& limit);
    // Buttons that are off during a run (listings and charts).
    virtual QList<QWidget*> idleOnlyButtons() const { return {}; }
    // Alignment of the committed texts in grGrid2.
    virtual Qt::Alignment entryAlignment() const { return Qt::AlignLeft | Qt::AlignVCenter; }
    // Called after a stop has written its row.
    virtual void runStopped() {}
    // Called when the screen closes.
    virtual void released() {}

    // Opens the listing (or the chart) of the test's results; back from it, Enter starts a run.
    void openResults(TestResultMember member, bool chart);

    // Shared steps of the start routines.
    void readOptions();
    void placeEntryBox(int row, int column);
    void highlightModel(bool on);
    // A rejected field: the emptied box framed in red, the rejected text as its grey hint.
    void showRejected(const QString& text);
    void clearRejected();
    // Ends the run: entry box hidden, panel off, one row written. Only acts while Running.
    void stopRun();
    void setGridWidths(QTableWidget* grid, int first, int second);
    QString spanishStart() const { return QString::fromUtf8(m_kind.startCaption); }
    QString spanishStop() const { return QString::fromUtf8(m_kind.stopCaption); }

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

    const DataEntryKind& m_kind;
    QWidget* m_options = nullptr;
    // Makes the model grid tall enough for its rows, without a horizontal scroll bar.
    void fitModelGrid();
    // A test's own button, in the row beside cmdIniciar.
    void addButton(QWidget* button);

    QHBoxLayout* m_buttons = nullptr;

private:
    void buildControls(MonotonicClock* clock);
    void startRun();
    void commit();
    void txtInput_KeyPress(int& KeyAscii);
    void Guardar_Resultado();

    State m_state = State::Idle;
    CellOverlay* m_overlay = nullptr;
    std::function<QDateTime()> m_now;
};
