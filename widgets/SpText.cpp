/*
 * Joins a text field to two stacked arrow buttons. A click on either goes to step, which reads the
 * field's text as a number, adds 1 or -1 and writes the result back; the text is the only place
 * the number is kept.
 */
#include "widgets/SpText.h"

#include "core/LanguageLocale.h"
#include "core/TimeHelpers.h"
#include "widgets/TxtBoxDB.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* arrowButton(Qt::ArrowType arrow, const char* name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setArrowType(arrow);
    // Holding the arrow down repeats clicked, so the number keeps stepping.
    button->setAutoRepeat(true);
    button->setFixedSize(16, 11);
    return button;
}

} // namespace

// Spinner is declared before the buttons in the class and so is initialised first; they need it as
// their parent.
SpText::SpText(QWidget* parent)
    : QWidget(parent),
      txtBox(new TxtBoxDB(this)),
      Spinner(new QWidget(this)),
      upButton(arrowButton(Qt::UpArrow, "upButton", Spinner)),
      downButton(arrowButton(Qt::DownArrow, "downButton", Spinner))
{
    txtBox->setObjectName(QStringLiteral("txtBox"));
    Spinner->setObjectName(QStringLiteral("Spinner"));
    auto* arrows = new QVBoxLayout(Spinner);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    arrows->addWidget(upButton);
    arrows->addWidget(downButton);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(txtBox);
    layout->addWidget(Spinner);
    connect(upButton, &QToolButton::clicked, this, [this] { step(1); });
    connect(downButton, &QToolButton::clicked, this, [this] { step(-1); });
}

void SpText::step(int delta)
{
    // The number as the program's language writes it, else the leading number of the text;
    // written back in the shortest form that reads as the same number, in the language's form.
    QLocale locale = programLocale();
    // Keeps 999 plus 1 as "1000", without a thousands separator.
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    bool shown = false;
    double value = locale.toDouble(txtBox->Text().trimmed(), &shown);
    // "12 min" fails as a whole number, so 12 is taken and a down step leaves "11", dropping the
    // rest.
    if (!shown)
        value = leadingNumber(txtBox->Text());
    txtBox->setText(locale.toString(value + delta, 'g', 15));
}
