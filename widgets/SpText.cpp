#include "widgets/SpText.h"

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
    button->setAutoRepeat(true);
    button->setFixedSize(16, 11);
    return button;
}

} // namespace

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
    // Shortest text that reads back as the same number, as the runtime writes numbers.
    txtBox->setText(QString::number(leadingNumber(txtBox->Text()) + delta, 'g', 15));
}
