#include "widgets/TxtBoxDB.h"

#include "keyboard/Cp1252.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace {

constexpr int KeyBackspace = 8;
constexpr int KeyEnter = 13;

bool isDigitCode(int code) { return code >= '0' && code <= '9'; }

// The typed-character code of a key event, as the field's hosts compare it; 0 for keys that
// type nothing (movement keys, shortcuts), which the field leaves to the line edit.
int typedCode(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Backspace:
        return KeyBackspace;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return KeyEnter;
    default:
        break;
    }
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return 0;
    const QString text = event.text();
    if (text.size() != 1 || !text.at(0).isPrint())
        return 0;
    return cp1252CodeOrQuestion(text.at(0));
}

void paintBase(QLineEdit* box, const QColor& colour)
{
    QPalette palette = box->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, colour);
    box->setPalette(palette);
}

} // namespace

const QColor TxtBoxDB::DisabledBackground{255, 255, 185};

TxtBoxDB::TxtBoxDB(QWidget* parent)
    : QWidget(parent), Text1(new QLineEdit(this))
{
    Text1->setObjectName(QStringLiteral("Text1"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(Text1);
    setFocusProxy(Text1);
    m_font = font();
    Text1->installEventFilter(this);
}

bool TxtBoxDB::IsEmpty() const
{
    return Text1->text().trimmed().isEmpty();
}

void TxtBoxDB::setEnabled(bool enabled)
{
    m_enabled = enabled;
    paintBase(Text1, enabled ? QColor(Qt::white) : DisabledBackground);
    Text1->setEnabled(enabled);
}

QString TxtBoxDB::Text() const
{
    return Text1->text();
}

void TxtBoxDB::setText(const QString& text)
{
    Text1->setText(text);
}

void TxtBoxDB::setNumeros(bool digitsOnly)
{
    m_digitsOnly = digitsOnly;
    // The key filter stops typed punctuation; the validator stops pasted or dropped text.
    if (digitsOnly) {
        Text1->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9]*")), Text1));
    } else {
        delete Text1->validator();
        Text1->setValidator(nullptr);
    }
}

void TxtBoxDB::setMaxLength(int length)
{
    m_maxLength = length;
    // 0 is "no limit" to the hosts; the line edit's own default is its largest limit.
    Text1->setMaxLength(length > 0 ? length : 32767);
}

bool TxtBoxDB::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != Text1)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        return filterKey(static_cast<QKeyEvent*>(event));
    case QEvent::FocusIn:
        Text1->selectAll();
        // A click places the cursor after the focus arrives; select again once it has.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
            QTimer::singleShot(0, Text1, &QLineEdit::selectAll);
        emit GotFocus();
        break;
    case QEvent::FocusOut:
        emit LostFocus();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// True when the key is consumed here rather than handed to the line edit.
bool TxtBoxDB::filterKey(QKeyEvent* event)
{
    const int typed = typedCode(*event);
    if (typed == 0)
        return false;
    int code = typed;
    emit KeyPress(&code);
    if (code == KeyEnter) {
        focusNextPrevChild(true);
        return true;
    }
    if (code == 0 || (m_digitsOnly && !isDigitCode(code) && code != KeyBackspace))
        return true;
    if (code == typed)
        return false;
    // The host turned the key into another one: type that one instead.
    if (code == KeyBackspace) {
        Text1->backspace();
    } else {
        const QChar replacement = cp1252Char(code);
        if (!replacement.isNull() && replacement.isPrint())
            Text1->insert(QString(replacement));
    }
    return true;
}
