/*
 * Measures a run as the difference between two clock readings, the one taken at the start and the
 * present one, so the one-second timer only drives the display and a late tick adds no error. A
 * pause stores a reading of its own, and the resume moves the start forward by the span between
 * them. Start and pause both end in updateTicking, which switches the timer. Each tick refreshes
 * the label, compares the whole seconds with the limit and, once it is reached, signals, warns and
 * then raises Timer.
 */
#include "exercise/Cronometro.h"

#include "core/TimeHelpers.h"
#include "exercise/MonotonicClock.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"
#include "widgets/LiveTextLabel.h"

#include <QLabel>
#include <QTimer>

namespace {

constexpr int tickMs = 1000;
constexpr int twipsPerPixel = 15;  // 1440 twips per inch at 96 dots per inch
const QString noLimit = QStringLiteral("00:00:00");

} // namespace

// The hours are not wrapped: 3725 gives 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5, so
// "01:02:05", while 360000 gives "100:00:00".
QString stopwatchText(qint64 seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

Cronometro::Cronometro(QWidget* parent, MonotonicClock* clock)
    : QWidget(parent), m_clock(clock ? clock : &MonotonicClock::steady())
{
    lbTimer = new LiveTextLabel(this);
    lbTimer->setText(noLimit);
    lbTimer->setObjectName(QStringLiteral("lbTimer"));
    lbTimer->setFrameStyle(QFrame::Box | QFrame::Plain);
    lbTimer->setAlignment(Qt::AlignCenter);
    // Without this the label would not paint its Window colour, and setBackColor would change
    // nothing on screen.
    lbTimer->setAutoFillBackground(true);
    lbTimer->move(24 / twipsPerPixel, 24 / twipsPerPixel);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(tickMs);
    connect(Timer1, &QTimer::timeout, this, &Cronometro::Timer1_Timer);
}

void Cronometro::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Adding half the divisor rounds to the nearest pixel: (50 + 7) / 15 = 3. The qMax below keeps
    // a widget smaller than that from asking for a negative size.
    const int margin = (50 + twipsPerPixel / 2) / twipsPerPixel;
    lbTimer->resize(qMax(0, width() - margin), qMax(0, height() - margin));
}

void Cronometro::setEncendre(bool value)
{
    m_running = value;
    if (value) {
        TiempoSuperado = false;
        lbTimer->setText(noLimit);
        m_startMs = m_clock->nowMs();
        m_started = true;
        // Started while paused: the paused span begins with the run, not before it.
        if (m_paused)
            m_pauseStartMs = m_startMs;
    }
    updateTicking();
}

void Cronometro::setPausa(bool value)
{
    // A repeated True keeps the first pause reading and a repeated False moves nothing. A run
    // begun at 1000 ms, paused at 5000 and resumed at 8000 gets the start 4000, so at 9000 it has
    // lasted 5 seconds.
    const qint64 now = m_clock->nowMs();
    if (value && !m_paused)
        m_pauseStartMs = now;
    else if (!value && m_paused)
        m_startMs += now - m_pauseStartMs;
    m_paused = value;
    updateTicking();
}

void Cronometro::updateTicking()
{
    if (m_running && !m_paused)
        Timer1->start();
    else
        Timer1->stop();
}

qint64 Cronometro::elapsedSeconds() const
{
    // Before the first start m_startMs is 0, and the clock's whole reading would pass for elapsed
    // time.
    if (!m_started)
        return 0;
    // While paused the time stands still, so a reading never goes back after the resume.
    const qint64 now = m_paused ? m_pauseStartMs : m_clock->nowMs();
    return qMax<qint64>(0, now - m_startMs) / 1000;
}

QString Cronometro::refresh()
{
    const QString text = stopwatchText(elapsedSeconds());
    lbTimer->setText(text);
    return text;
}

double Cronometro::Temps_Segons()
{
    refresh();
    return static_cast<double>(elapsedSeconds());
}

double Cronometro::Temps_Minuts()
{
    refresh();
    return static_cast<double>(elapsedSeconds()) / 60.0;
}

double Cronometro::Temps_Hores()
{
    refresh();
    return static_cast<double>(elapsedSeconds()) / 3600.0;
}

QString Cronometro::Caption() const
{
    return lbTimer->text();
}

void Cronometro::setCaption(const QString& text)
{
    lbTimer->setText(text);
}

QColor Cronometro::BackColor() const
{
    return lbTimer->palette().color(QPalette::Window);
}

void Cronometro::setBackColor(const QColor& colour)
{
    QPalette palette = lbTimer->palette();
    palette.setColor(QPalette::Window, colour);
    lbTimer->setPalette(palette);
}

QColor Cronometro::ForeColor() const
{
    return lbTimer->palette().color(QPalette::WindowText);
}

void Cronometro::setForeColor(const QColor& colour)
{
    QPalette palette = lbTimer->palette();
    palette.setColor(QPalette::WindowText, colour);
    lbTimer->setPalette(palette);
}

void Cronometro::setTemps_Final(const QString& value)
{
    m_limitSeconds = durationSeconds(value).value_or(0);
}

void Cronometro::Timer1_Timer()
{
    // A tick that falls due while the limit warning is open is dropped: the warning is not
    // shown twice and `Timer` follows its closing.
    if (m_warning)
        return;
    refresh();
    // Tests for at least the limit, since a delayed tick can jump over the exact second. The tick
    // does not stop the run itself: if no slot does, the next one finds the limit reached and
    // warns again.
    if (m_limitSeconds > 0 && elapsedSeconds() >= m_limitSeconds) {
        TiempoSuperado = true;
        emit limitReached();
        warnLimit();
    }
    emit Timer();
}

void Cronometro::warnLimit()
{
    const QString limit = Temps_Final();
    const QString text = QStringLiteral("Se ha superado el tiempo establecido de ") + limit;
    const QString title = QStringLiteral("Tiempo superado");
    m_warning = true;
    if (m_traduccio)
        m_traduccio->MessageBox(text, vbExclamation, title, 90, limit);
    else
        MsgBox(text, vbExclamation, title);
    m_warning = false;
}
