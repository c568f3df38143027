/*
 * Adds a calculator display to the exercise screen's side area and keeps it in step with the run.
 * The display is emptied at a start, then follows the result of each judged key; scoring is
 * switched to its alphanumeric rules through the options.
 */
#include "exercise/Alfanumerico.h"

#include "exercise/KeystrokeScorer.h"
#include "keyboard/Cp1252.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>

Alfanumerico::Alfanumerico(QWidget* parent, MonotonicClock* clock)
    : ExerciseScreen(alfanumericoSettings(), parent, clock)
{
    // "CALCULADORA:" is Spanish in every language.
    Label2[0] = new QLabel(QStringLiteral("CALCULADORA:"), this);
    Label2[0]->setObjectName(QStringLiteral("Label2_0"));
    lbCalculadora = new QLabel(this);
    lbCalculadora->setObjectName(QStringLiteral("lbCalculadora"));
    lbCalculadora->setFrameStyle(QFrame::Box | QFrame::Sunken);
    lbCalculadora->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A fixed width: a long line shows its end, as a calculator does.
    lbCalculadora->setFixedWidth(240);
    QFont display(QStringLiteral("Courier New"));
    display.setStyleHint(QFont::Monospace);
    display.setPointSize(14);
    display.setBold(true);
    lbCalculadora->setFont(display);
    // Without this the label would let its parent's background through and the white set below
    // would not be painted.
    lbCalculadora->setAutoFillBackground(true);
    QPalette palette = lbCalculadora->palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 255));
    lbCalculadora->setPalette(palette);
    sideArea()->addWidget(Label2[0], 0, 0);
    sideArea()->addWidget(lbCalculadora, 1, 0);
    sideArea()->setRowStretch(2, 1);
}

void Alfanumerico::startPressed()
{
    lbCalculadora->clear();
}

void Alfanumerico::keyJudged(const KeystrokeResult& result)
{
    // Clearing comes before appending, so a result that asks for both leaves just the new
    // character on the display.
    if (result.clearsDisplay)
        lbCalculadora->clear();
    // `displayed` is a Windows-1252 code, turned into Unicode before it is shown; a code without a
    // character there adds nothing.
    if (result.displayed >= 32) {  // a line end shows nothing
        const QChar c = cp1252Char(result.displayed);
        if (!c.isNull())
            lbCalculadora->setText(lbCalculadora->text() + c);
    }
}

void Alfanumerico::adjustScoring(ScoringOptions& options) const
{
    options.alphanumeric = true;
}
