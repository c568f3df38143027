#pragma once

#include "admintests/TestResultMembers.h"
#include "exercise/TimeLimitOwner.h"
#include "widgets/ShownOnlyCheckBox.h"

#include <QDateTime>
#include <QDialog>
#include <QString>

#include <functional>
#include <map>
#include <optional>

class CellOverlay;
class Finestra_Resultats;
class MonotonicClock;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QHBoxLayout;
class TextObject;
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
    const char* windowTitle;     // Spanish title of the screen
    const char* headingText;     // property of the test's text object that captions lbCurso
};

// The frame of the data-entry tests (Albaran, BaseDatos, PruebasNumericas): the student copies
// the model cells of grGrid1 into grGrid2 through an entry box laid over the cell being typed,
// while the results panel counts keystrokes and errors. Every stop of a run appends one result
// row; closing writes none. The frame holds the controls, the start of Preparar (title, student,
// captions in the current language), the captions of cmdIniciar, the entry box's moves, the run
// and its result row.
//
// A new test derives from it and supplies its kind (result table, captions, options), its text
// object, its grids and the hooks below: its model, where the field being typed is, the check
// of a committed field and the step after it.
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
    ShownOnlyCheckBox* chResultados = nullptr; // ticked: every run shows its results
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
    // The test's text object of the current language, or none.
    virtual const TextObject* texts() const = 0;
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
    // Centres the screen, gives it its title, the student's name and the current language's captions.
    void prepareFrame();
    void Traduccio();
    // The codes of the model records `sql` selects; false, after saying there is nothing to
    // copy, when there is none.
    bool loadModelCodes(QList<int>& codes, const QString& sql);
    void readOptions();
    // Lays the entry box over the entry cell and highlights the model cell.
    void Situar_Entrada();
    void placeEntryBox(int row, int column);
    void highlightModel(bool on);
    // A rejected field: the emptied box framed in red, the rejected text as its grey hint.
    void showRejected(const QString& text);
    void clearRejected();
    // Ends the run: entry box hidden, panel off, one row written. Only acts while Running.
    void stopRun();
    // Ends the run with a box that says why: the stopwatch and the figures stop before the box
    // shows, then the run stops as above.
    void stopRunAfter(const std::function<void()>& box);
    void setGridWidths(QTableWidget* grid, int first, int second);
    static void setBold(QTableWidgetItem* item, bool bold);
    // The start and stop captions in the current language.
    QString captionIniciar() const;
    QString captionParar() const;
    // `spanish`, or in another language the test's text `property`.
    QString translatedCaption(const QString& spanish, QStringView property) const;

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
    // The last of the test's own buttons beside cmdIniciar.
    QWidget* m_lastRowButton = nullptr;

private:
    void buildControls(MonotonicClock* clock);
    void startRun();
    void commit();
    void txtInput_KeyPress(int& KeyAscii);
    void Guardar_Resultado();

    State m_state = State::Idle;
    CellOverlay* m_overlay = nullptr;
    std::function<QDateTime()> m_now;
    // The moment a run ended, taken before the box that says so (the stop writes it as the end).
    std::optional<QDateTime> m_endedAt;
};
