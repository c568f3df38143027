#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class CIdioma;
class MonotonicClock;
class QLabel;
class QTimer;

// "hh:mm:ss" of a number of seconds.
QString stopwatchText(qint64 seconds);

// The stopwatch of an exercise: shows the elapsed time "hh:mm:ss", ticks every second, can be
// paused (the paused span is not counted) and warns once the time limit is reached.
// Time is measured on a monotonic clock, so a run across midnight or a clock change counts
// right.
class Cronometro : public QWidget
{
    Q_OBJECT

public:
    explicit Cronometro(QWidget* parent = nullptr, MonotonicClock* clock = nullptr);

    // The limit has been reached; set by the tick that reaches it, cleared by a start.
    bool TiempoSuperado = false;

    // The localisation object through which the limit warning is shown.
    void setTraduccio(CIdioma* traduccio) { m_traduccio = traduccio; }

    // True starts from 00:00:00 (and clears TiempoSuperado); False stops the ticking and
    // leaves the time shown.
    bool Encendre() const { return m_running; }
    void setEncendre(bool value);

    QString Caption() const;
    void setCaption(const QString& text);

    QColor BackColor() const;
    void setBackColor(const QColor& colour);
    QColor ForeColor() const;
    void setForeColor(const QColor& colour);

    // Elapsed time up to now (whether or not the stopwatch runs); each read also refreshes
    // the time shown.
    double Temps_Segons();
    double Temps_Minuts();
    double Temps_Hores();

    bool Pausa() const { return m_paused; }
    void setPausa(bool value);

    // The limit, "hh:mm:ss" (more hour digits past 99 hours); "00:00:00" is none. A duration
    // ("0:05:00", "5:00", "100:00:00") is written "hh:mm:ss"; any other text is no limit, so a
    // broken limit never ends a run at once.
    QString Temps_Final() const { return stopwatchText(m_limitSeconds); }
    void setTemps_Final(const QString& value);

    QLabel* lbTimer = nullptr;
    QTimer* Timer1 = nullptr;

signals:
    // Raised by the tick that finds the limit reached, before its warning opens: the run is
    // over at that moment, and its owner shows it so while the warning is read.
    void limitReached();
    // Raised at the end of every tick.
    void Timer();

public slots:
    // The one-second tick.
    void Timer1_Timer();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    qint64 elapsedSeconds() const;
    QString refresh();
    void updateTicking();
    void warnLimit();

    MonotonicClock* m_clock;
    CIdioma* m_traduccio = nullptr;
    bool m_running = false;
    bool m_paused = false;
    bool m_started = false;
    bool m_warning = false;
    qint64 m_startMs = 0;
    qint64 m_pauseStartMs = 0;
    qint64 m_limitSeconds = 0;  // 0: no limit
};
