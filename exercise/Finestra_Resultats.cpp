/*
 * Shows the figures of a run: exercise, time, keystrokes, speeds, errors and error coefficient.
 * The keystroke and error counts reported to the panel are stored and pass through recompute,
 * which refreshes the labels or, once the time limit has passed, tells the owner to stop the run.
 * The stopwatch supplies the seconds for the rates and signals the limit. The penalty should be
 * set before errors are reported, since it is applied as they arrive. Stopping the panel computes
 * the figures once more over the whole length of the run.
 */
#include "exercise/Finestra_Resultats.h"

#include "core/Rounding.h"
#include "core/TimeHelpers.h"
#include "exercise/Cronometro.h"
#include "exercise/FigureFormats.h"
#include "exercise/Formulas.h"
#include "exercise/TimeLimitOwner.h"
#include "localisation/CIdioma.h"
#include "widgets/LiveTextLabel.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>

namespace {

constexpr int twipsPerPixel = 15;  // 1440 twips per inch at 96 dots per inch
// Adding half a pixel before the integer division rounds to the nearest pixel for positions from
// zero up: 135 twips give 142 / 15 = 9.
int px(int twips) { return (twips + twipsPerPixel / 2) / twipsPerPixel; }

const QColor figureBackground(255, 255, 185);
constexpr int panelWidth = 11700;
constexpr int panelHeight = 705;
constexpr int headingTop = 75;
constexpr int valueTop = 330;
constexpr int valueHeight = 270;
// The wide error box reaches from 8400 to 9840 and would cover lbPenaliza at 9150; the narrow one
// ends at 9120 and leaves it free.
constexpr int errorsWide = 1440;
constexpr int errorsNarrow = 720;

// One column of the panel: heading, and the figure label below it.
struct Column
{
    const char* heading;
    const char* text;
    int headingLeft;
    const char* value;  // nullptr for the stopwatch's column
    int valueLeft;
    int valueWidth;
};

// The constructor pairs these rows by position with its arrays of label members, so a row added or
// moved here needs the same change in both arrays.
constexpr Column columns[] = {
    {"Label10", "Ejercicio", 135, "lbEjercicio", 135, 1140},
    {"Label1", "Tiempo", 1560, nullptr, 1530, 1275},
    {"Label2", "Pulsaciones", 3165, "lbPulsaciones", 3150, 1275},
    {"Label3", "PPM Brutas", 4815, "lbPPMBrutas", 4800, 1395},
    {"Label4", "PPM Netas", 6615, "lbPPMNetas", 6630, 1395},
    {"Label5", "Errores", 8400, "lbErrores", 8400, errorsWide},
    {"lbReal", "Real", 9195, "lbPenaliza", 9150, errorsNarrow},
    {"Label7", "Coef. Error %", 10185, "lbCoeficiente", 10185, 1350},
};

// Besides placing the lines, these are the column bounds that fitHeadings uses.
constexpr int separators[] = {1410, 2940, 4620, 6420, 8250, 10080};

QFont headingFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9);
    font.setBold(true);
    font.setItalic(true);
    return font;
}

QFont figureFont()
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSizeF(10.5);
    return font;
}

// Each heading spans its column, from separator to separator, and its font shrinks until the
// text fits: the headings of every language show whole ("PPM Brutas", "Coef. Error(%)").
void fitHeading(QLabel* heading, int leftTwips, int rightTwips)
{
    // The margins keep the text off the separator lines, which are 2 pixels wide. For the time
    // column, 1410 to 2940 twips, left is 94 + 3 = 97 and the width 196 - 97 - 2 = 97.
    const int left = px(leftTwips) + 3;
    const int width = px(rightTwips) - left - 2;
    heading->setGeometry(left, px(headingTop), width, px(valueTop - headingTop));
    heading->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // Each call starts again from the full 9 points, so a shorter text can grow back. The size
    // falls in half points and stops at 6, even if the text is still too wide.
    QFont font = headingFont();
    // Italic glyphs lean past their advance: a little room is kept.
    while (font.pointSizeF() > 6.0 && QFontMetrics(font).horizontalAdvance(heading->text()) + 4 > width)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    heading->setFont(font);
}

void setTextColour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

Finestra_Resultats::Finestra_Resultats(QWidget* parent, MonotonicClock* clock) : QWidget(parent)
{
    setFixedSize(px(panelWidth), px(panelHeight));
    QLabel** headings[] = {&Label10, &Label1, &Label2, &Label3, &Label4, &Label5, &lbReal, &Label7};
    // The null entry holds the place of the stopwatch, which is no label, so that the index stays
    // in step with columns.
    QLabel** values[] = {&lbEjercicio, nullptr, &lbPulsaciones, &lbPPMBrutas, &lbPPMNetas,
                         &lbErrores, &lbPenaliza, &lbCoeficiente};

    int i = 0;
    for (const Column& column : columns) {
        auto* heading = new QLabel(QString::fromUtf8(column.text), this);
        heading->setObjectName(QString::fromLatin1(column.heading));
        heading->setFont(headingFont());
        heading->setGeometry(px(column.headingLeft), px(headingTop), px(column.valueWidth),
                             px(valueTop - headingTop));
        *headings[i] = heading;
        if (column.value) {
            auto* value = new LiveTextLabel(this);
            value->setObjectName(QString::fromLatin1(column.value));
            value->setFrameStyle(QFrame::Box | QFrame::Plain);
            value->setAlignment(Qt::AlignCenter);
            value->setFont(figureFont());
            value->setAutoFillBackground(true);
            QPalette palette = value->palette();
            palette.setColor(QPalette::Window, figureBackground);
            value->setPalette(palette);
            // A fixed size keeps a new figure from asking the panel for a new layout.
            value->setGeometry(px(column.valueLeft), px(valueTop), px(column.valueWidth),
                               px(valueHeight));
            value->setFixedSize(px(column.valueWidth), px(valueHeight));
            *values[i] = value;
        } else {
            xCronometro = new Cronometro(this, clock);
            xCronometro->setObjectName(QStringLiteral("xCronometro"));
            xCronometro->setFont(figureFont());
            xCronometro->setBackColor(figureBackground);
            xCronometro->setGeometry(px(column.valueLeft), px(285), px(column.valueWidth),
                                     px(330));
        }
        ++i;
    }
    for (int left : separators) {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setGeometry(px(left), 0, 2, px(panelHeight));
    }
    // Hidden before fitHeadings runs, because that method gives "Errores" the full column only
    // while lbReal is hidden.
    lbReal->hide();
    lbPenaliza->hide();
    fitHeadings();
    paintFigures();

    // Connected last, when the labels that both slots write to exist. The first slot fixes the
    // final figures, the second passes the end of the time on to the owner.
    connect(xCronometro, &Cronometro::limitReached, this, &Finestra_Resultats::onLimitReached);
    connect(xCronometro, &Cronometro::Timer, this, &Finestra_Resultats::onTick);
}

void Finestra_Resultats::setTraduccio(CIdioma* traduccio)
{
    m_traduccio = traduccio;
    // Otherwise the headings keep the texts they already have, at first the Spanish ones from
    // columns.
    if (traduccio && traduccio->Idioma() > 0) {
        if (const ClassFinestra_Resultats* texts = traduccio->Class_Finestra_Resultats()) {
            Label10->setText(texts->Ejercicio());
            Label1->setText(texts->Tiempo());
            Label2->setText(texts->Pulsaciones());
            Label3->setText(texts->PPMBrutas());
            Label4->setText(texts->PPMNetas());
            Label5->setText(texts->Errores());
            lbReal->setText(texts->Real());
            Label7->setText(texts->CofError());
        }
    }
    // New texts have new widths, so the heading fonts must be fitted again.
    fitHeadings();
    xCronometro->setTraduccio(traduccio);
}

void Finestra_Resultats::setActivar(bool value)
{
    // Only a change from running to stopped counts as an ending; a repeated stop leaves the shown
    // figures alone.
    const bool ending = m_active && !value;
    m_active = value;
    // The final figures are taken before setEncendre switches the stopwatch off below, while it
    // still holds the time of the run.
    if (ending)
        finalFigures();
    if (value) {
        xCronometro->setCaption(QStringLiteral("00:00:00"));
        for (QLabel* label : {lbPulsaciones, lbPPMBrutas, lbPPMNetas, lbErrores, lbPenaliza,
                              lbCoeficiente})
            label->clear();
        m_pulsacions = 0;
        m_fallos = 0;
        m_reals = 0;
        m_gross = 0.0;
        m_net = 0.0;
        m_coefficient = 0.0;
        // If this stayed set from an earlier run, the first key reported would make recompute call
        // the owner and stop the new run.
        TiempoSuperado = false;
    }
    xCronometro->setEncendre(value);
}

void Finestra_Resultats::setPulsacions(qint64 value)
{
    m_pulsacions = value;
    recompute();
}

void Finestra_Resultats::setFallos(qint64 value)
{
    // The stored count already includes the penalty, and the coefficient and net rate are computed
    // from it. The real errors are derived back from it for their own box.
    m_fallos = penalisedErrors(value, m_penalty);
    if (m_penalty > 1.0)
        m_reals = realErrors(m_fallos, m_penalty);
    recompute();
}

void Finestra_Resultats::recompute()
{
    // Without an owner, the panel goes on showing figures even after the limit.
    if (m_owner && TiempoSuperado) {
        // The owner stops the run from here; a report made while it does so must not call
        // it a second time.
        if (m_callingOwner)
            return;
        m_callingOwner = true;
        m_owner->Final_Cronometro();
        m_callingOwner = false;
        return;
    }
    showCounts();

    // Rates need a time to divide by: they wait for the first whole second.
    const auto t = static_cast<qint64>(xCronometro->Temps_Segons());
    // Until then the rate labels stay blank, as setActivar left them.
    if (t == 0)
        return;
    showRates(t);
}

void Finestra_Resultats::showCounts()
{
    m_coefficient = errorCoefficient(m_pulsacions, m_fallos);
    lbPulsaciones->setText(formatCount(static_cast<double>(m_pulsacions)));
    lbErrores->setText(formatCount(static_cast<double>(m_fallos)));
    // Before the first key the coefficient has nothing to relate to, so its label is left as it
    // is.
    if (m_pulsacions > 0)
        lbCoeficiente->setText(formatCoefficient(m_coefficient));
    if (m_penalty > 1.0)
        lbPenaliza->setText(formatCount(static_cast<double>(m_reals)));
}

void Finestra_Resultats::showRates(qint64 seconds)
{
    // Both rates use the same seconds, which must not be zero; the callers check that.
    m_gross = grossKpm(m_pulsacions, seconds);
    m_net = netKpm(m_pulsacions, m_fallos, seconds);
    lbPPMBrutas->setText(formatRate(m_gross));
    lbPPMNetas->setText(formatRate(m_net));
}

void Finestra_Resultats::finalFigures()
{
    // The last key may lie long before the end: the rates of a run are those of the time it
    // lasted. A run ended by its limit lasted the limit, however long the warning stayed open.
    qint64 t = 0;
    // t is assigned inside the condition, and only when the limit was passed. A limit of
    // "00:05:00" gives 300 seconds even if the warning is closed at 00:05:20, and the caption is
    // set back to match. A limit worth zero seconds falls through to the measured time.
    if (xCronometro->TiempoSuperado && (t = Hora_Segons(xCronometro->Temps_Final())) > 0)
        xCronometro->setCaption(xCronometro->Temps_Final());
    else
        t = static_cast<qint64>(xCronometro->Temps_Segons());
    showCounts();
    // A run shorter than a second has no rates; the stored values become zero so that none remain
    // from the last key.
    if (t == 0) {
        m_gross = 0.0;
        m_net = 0.0;
        return;
    }
    showRates(t);
}

void Finestra_Resultats::onLimitReached()
{
    // The run ends at the limit: the warning is read beside the figures the stop keeps (and
    // stores), not beside the rates of the last key.
    if (!m_active)
        return;
    finalFigures();
    setPresentar_Resultats(true);
}

void Finestra_Resultats::onTick()
{
    // The flag is copied on each tick, but the figures are not refreshed: between keys the rates
    // stand still, and only a passed limit leads on to recompute and so to the owner.
    TiempoSuperado = xCronometro->TiempoSuperado;
    if (TiempoSuperado)
        recompute();
}

void Finestra_Resultats::setPresentar_Resultats(bool value)
{
    m_showFigures = value;
    paintFigures();
}

void Finestra_Resultats::paintFigures()
{
    // Figures are hidden by painting them in the colour of their background. The labels keep their
    // text, so Errors can still read its value while nothing is seen.
    const QColor colour = m_showFigures ? QColor(Qt::black) : figureBackground;
    for (QLabel* label : {lbPulsaciones, lbPPMBrutas, lbPPMNetas, lbErrores, lbCoeficiente})
        setTextColour(label, colour);
    xCronometro->setForeColor(colour);
}

QString Finestra_Resultats::Temps() const { return xCronometro->Caption(); }
void Finestra_Resultats::setTemps(const QString& value) { xCronometro->setCaption(value); }

// The label itself is the store: this gives the penalised count as shown, and 0 while the label is
// blank. setErrors changes only the text, which the next showCounts replaces from m_fallos.
double Finestra_Resultats::Errors() const { return readFigure(lbErrores->text()); }
void Finestra_Resultats::setErrors(double value) { lbErrores->setText(formatCount(value)); }

int Finestra_Resultats::Exercici() const
{
    // readFigure returns a double, so the number is rounded to a whole one instead of being cut
    // off.
    return static_cast<int>(roundHalfEvenToInt(readFigure(lbEjercicio->text())));
}

void Finestra_Resultats::setExercici(int value) { lbEjercicio->setText(QString::number(value)); }

// Writes the label only; m_net keeps the rate of the last calculation.
void Finestra_Resultats::setPPM_NETAS(double value) { lbPPMNetas->setText(formatRate(value)); }

void Finestra_Resultats::setCoeficient(double value)
{
    lbCoeficiente->setText(formatCoefficient(value));
}

bool Finestra_Resultats::Pausa() const { return xCronometro->Pausa(); }
void Finestra_Resultats::setPausa(bool value) { xCronometro->setPausa(value); }

void Finestra_Resultats::setPenalizacion(double value)
{
    // Applies to errors reported from now on; counts already stored are not recalculated.
    m_penalty = effectivePenalty(value);
    const bool showReal = m_penalty > 1.0;
    lbErrores->setFixedWidth(px(showReal ? errorsNarrow : errorsWide));
    // The visibility must be settled before fitHeadings, which reads it to decide how much room
    // "Errores" gets.
    lbReal->setVisible(showReal);
    lbPenaliza->setVisible(showReal);
    fitHeadings();
}

void Finestra_Resultats::fitHeadings()
{
    // Column bounds: the panel's edges and its separators; "Errores" shares its column with
    // "Real" when the penalty shows the real errors.
    constexpr int realLeft = 9150;
    QLabel* headings[] = {Label10, Label1, Label2, Label3, Label4, Label5, Label7};
    // Seven headings need eight bounds: heading i runs from bounds[i] to bounds[i + 1]. "Errores"
    // is number 5 and spans 8250 to 10080, or only to 9150 beside "Real".
    const int bounds[] = {0, separators[0], separators[1], separators[2], separators[3], separators[4],
                          separators[5], panelWidth};
    for (int i = 0; i < int(std::size(headings)); ++i) {
        // isVisibleTo tells whether the label would show with the panel, so the layout is also
        // right while the panel itself is not yet on screen.
        const int right = headings[i] == Label5 && lbReal->isVisibleTo(this) ? realLeft : bounds[i + 1];
        fitHeading(headings[i], bounds[i], right);
    }
    fitHeading(lbReal, realLeft, separators[5]);
}

QString Finestra_Resultats::Tiempo_Final() const { return xCronometro->Temps_Final(); }
// This is the text that finalFigures turns into seconds when a run ends by its limit.
void Finestra_Resultats::setTiempo_Final(const QString& value) { xCronometro->setTemps_Final(value); }

double Finestra_Resultats::Recalcular_PPM_Brutas(const QString& cTiempo, qint64 nPulsacions)
{
    // The leading :: selects the free function; without it the method would call itself without
    // end. The same holds for the two below, and none of the three touches the figures of the
    // panel.
    return ::Recalcular_PPM_Brutas(cTiempo, nPulsacions);
}

double Finestra_Resultats::Recalcular_PPM_Netas(const QString& cTiempo, qint64 nPulsacions,
                                               qint64 nErrors)
{
    return ::Recalcular_PPM_Netas(cTiempo, nPulsacions, nErrors);
}

double Finestra_Resultats::Recalcular_COEF(qint64 nPulsacions, qint64 nErrors)
{
    return ::Recalcular_COEF(nPulsacions, nErrors);
}
