#include "exercise/txtMecanografia.h"

#include "core/Rounding.h"
#include "exercise/NextCharacterMark.h"

#include <QEvent>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QPlainTextEdit>
#include <QTimer>

#include <limits>

namespace {

constexpr int twipsPerPixel = 15;  // 1440 twips per inch at 96 dots per inch
constexpr int resizeMargin = (50 + twipsPerPixel / 2) / twipsPerPixel;
const QColor pacingColour(0, 128, 255);

QTextCharFormat plainFormat()
{
    QTextCharFormat format;
    format.setForeground(QColor(Qt::black));
    format.setFontWeight(QFont::Normal);
    format.setFontUnderline(false);
    return format;
}

QTextCharFormat markFormat(bool on)
{
    QTextCharFormat format;
    format.setFontWeight(on ? QFont::Bold : QFont::Normal);
    format.setFontUnderline(on);
    return format;
}

} // namespace

txtMecanografia::txtMecanografia(QWidget* parent) : QWidget(parent)
{
    txtTexte = new LineCacheTextEdit(this);
    txtTexte->setObjectName(QStringLiteral("txtTexte"));
    txtTexte->setReadOnly(true);
    // The selection is the highlight: the student's clicks must not move it.
    txtTexte->setTextInteractionFlags(Qt::NoTextInteraction);
    txtTexte->document()->setUndoRedoEnabled(false);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(9);
    txtTexte->setFont(font);
    txtTexte->installEventFilter(this);

    IntMetronomo = new QTimer(this);
    IntMetronomo->setObjectName(QStringLiteral("IntMetronomo"));
    connect(IntMetronomo, &QTimer::timeout, this, &txtMecanografia::IntMetronomo_Timer);
}

void txtMecanografia::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    txtTexte->setGeometry(0, 0, qMax(0, width() - resizeMargin), qMax(0, height() - resizeMargin));
}

bool txtMecanografia::eventFilter(QObject* watched, QEvent* event)
{
    // Keys typed into the model text are discarded.
    if (watched == txtTexte) {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::InputMethod:
        case QEvent::ShortcutOverride:
            event->accept();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void txtMecanografia::setText(const QString& value)
{
    m_model.setText(value);
    txtTexte->setPlainText(value);
    m_selStart = 0;
    m_selLength = 0;
    m_selectionMarked = false;
}

QTextCursor txtMecanografia::selectionCursor(int start, int length) const
{
    const int last = qMax(0, txtTexte->document()->characterCount() - 1);
    start = qBound(0, start, last);
    QTextCursor cursor(txtTexte->document());
    cursor.setPosition(start);
    cursor.setPosition(qMin(start + length, last), QTextCursor::KeepAnchor);
    return cursor;
}

void txtMecanografia::select(int start, int length)
{
    const QTextCursor cursor = selectionCursor(start, length);
    txtTexte->setTextCursor(cursor);
    m_selStart = cursor.selectionStart();
    m_selLength = length;
}

void txtMecanografia::formatRange(QTextCursor& cursor, int start, int length,
                                  const QTextCharFormat& format) const
{
    const int last = qMax(0, txtTexte->document()->characterCount() - 1);
    start = qBound(0, start, last);
    const int end = qMin(start + length, last);
    if (end <= start)
        return;
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(format);
}

void txtMecanografia::formatRange(int start, int length, const QTextCharFormat& format)
{
    QTextCursor cursor(txtTexte->document());
    formatRange(cursor, start, length, format);
}

void txtMecanografia::setSeguent_Posicio(int value)
{
    if (value == 1) {
        txtTexte->setUpdatesEnabled(false);
        formatRange(0, txtTexte->document()->characterCount(), plainFormat());
        select(0, 1);
        m_selectionMarked = false;
        txtTexte->setUpdatesEnabled(true);
    }
    m_model.setPosition(value);
}

int txtMecanografia::Seguent_lletra()
{
    const int code = m_model.expected();
    const int start = m_model.position() < 1 ? 0 : m_model.viewOffset();
    const bool mark = nextCharacterMarked();
    // Reading again at the same place leaves the view as it is: no format is touched.
    if (start == m_selStart && m_selLength == 1 && m_selectionMarked == mark)
        return code;
    // One edit: the line is laid out once, and no cursor measures a line while it changes.
    QTextCursor edit(txtTexte->document());
    edit.beginEditBlock();
    if (m_selectionMarked)
        formatRange(edit, m_selStart, m_selLength, markFormat(false));
    const QTextCursor selection = selectionCursor(start, 1);
    if (mark)
        formatRange(edit, selection.selectionStart(), 1, markFormat(true));
    edit.endEditBlock();
    txtTexte->setTextCursor(selection);
    m_selStart = selection.selectionStart();
    m_selLength = 1;
    m_selectionMarked = mark;
    return code;
}

void txtMecanografia::setMetronomo(bool value)
{
    if (Velocitat_Texte == 0.0f)
        return;
    m_pacing = value;
    m_pacingEnd = m_model.length();
    if (value) {
        m_pacingPosition = 0;
        const float interval = static_cast<float>(m_model.length()) * 1000.0f / Velocitat_Texte;
        const double ms = roundHalfEven(static_cast<double>(interval));
        // An interval beyond what the timer takes paces at its slowest.
        const int bounded = ms >= std::numeric_limits<int>::max()
                                ? std::numeric_limits<int>::max()
                                : static_cast<int>(qMax(0.0, ms));
        if (bounded > 0)
            IntMetronomo->start(bounded);
        else
            IntMetronomo->stop();
    } else {
        IntMetronomo->stop();
    }
}

void txtMecanografia::IntMetronomo_Timer()
{
    const int remembered = m_selStart;
    ++m_pacingPosition;
    if (m_pacingPosition > m_pacingEnd) {
        IntMetronomo->stop();
        return;
    }
    formatRange(m_pacingPosition - 1, 1, plainFormat());
    QTextCharFormat paced;
    paced.setForeground(pacingColour);
    paced.setFontWeight(QFont::Bold);
    paced.setFontUnderline(true);
    formatRange(m_pacingPosition, 1, paced);
    select(remembered, 1);
}

bool txtMecanografia::Bold() const
{
    return txtTexte->textCursor().charFormat().fontWeight() >= QFont::Bold;
}

void txtMecanografia::setBold(bool value)
{
    QTextCharFormat format;
    format.setFontWeight(value ? QFont::Bold : QFont::Normal);
    txtTexte->textCursor().mergeCharFormat(format);
}

bool txtMecanografia::Underline() const
{
    return txtTexte->textCursor().charFormat().fontUnderline();
}

void txtMecanografia::setUnderline(bool value)
{
    QTextCharFormat format;
    format.setFontUnderline(value);
    txtTexte->textCursor().mergeCharFormat(format);
}

bool txtMecanografia::Italica() const
{
    return txtTexte->textCursor().charFormat().fontItalic();
}

void txtMecanografia::setItalica(bool value)
{
    QTextCharFormat format;
    format.setFontItalic(value);
    txtTexte->textCursor().mergeCharFormat(format);
}

bool txtMecanografia::Tachada() const
{
    return txtTexte->textCursor().charFormat().fontStrikeOut();
}

void txtMecanografia::setTachada(bool value)
{
    QTextCharFormat format;
    format.setFontStrikeOut(value);
    txtTexte->textCursor().mergeCharFormat(format);
}

int txtMecanografia::Marge() const
{
    return static_cast<int>(txtTexte->document()->documentMargin());
}

void txtMecanografia::setMarge(int value)
{
    txtTexte->document()->setDocumentMargin(value);
    txtTexte->clearLineCache();
}
