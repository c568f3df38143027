#include "exercise/txtMecanografia.h"

#include "core/Rounding.h"
#include "exercise/NextCharacterMark.h"

#include <QEvent>
#include <QKeyEvent>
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

QTextCharFormat pacedFormat()
{
    QTextCharFormat format;
    format.setForeground(pacingColour);
    format.setFontWeight(QFont::Bold);
    format.setFontUnderline(true);
    return format;
}

bool typesCharacter(const QKeyEvent& key)
{
    if (key.modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))
        return false;
    const QString text = key.text();
    return !text.isEmpty() && text.front().isPrint();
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
    // The student types into the screen's own box: the model text never takes the focus, so
    // Tab, Escape and the window's access keys always act on the screen.
    txtTexte->setFocusPolicy(Qt::NoFocus);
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
    // A character sent to the model text is discarded; a key that types none (Tab, Escape,
    // an access key) goes on to the screen.
    if (watched == txtTexte) {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (typesCharacter(*static_cast<QKeyEvent*>(event))) {
                event->accept();
                return true;
            }
            break;
        case QEvent::InputMethod:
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
    m_pacingMark = -1;
    m_selectionMarked = false;
    m_marksInDocument.clear();
    m_documentFormatted = false;
    txtTexte->setMarks({});
    txtTexte->setPlainText(value);
    m_selStart = 0;
    m_selLength = 0;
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

QList<QTextLayout::FormatRange> txtMecanografia::wantedMarks() const
{
    QList<QTextLayout::FormatRange> marks;
    if (m_pacingMark >= 0)
        marks.append({m_pacingMark, 1, pacedFormat()});
    if (m_selectionMarked)
        marks.append({m_selStart, 1, markFormat(true)});
    return marks;
}

// The marks are drawn by the view over its lines, so a key edits no document. Where the view
// cannot draw one (it would move the lines), it goes into the document as formats, and is
// taken out of it again when the marks move on.
void txtMecanografia::showMarks()
{
    const QList<QTextLayout::FormatRange> marks = wantedMarks();
    if (m_marksInDocument.isEmpty() && txtTexte->setMarks(marks))
        return;
    QTextCursor edit(txtTexte->document());
    edit.beginEditBlock();
    unmarkDocument(edit);
    if (!txtTexte->setMarks(marks)) {
        txtTexte->setMarks({});
        for (const QTextLayout::FormatRange& mark : marks)
            formatRange(edit, mark.start, mark.length, mark.format);
        m_marksInDocument = marks;
    }
    edit.endEditBlock();
}

void txtMecanografia::unmarkDocument(QTextCursor& edit)
{
    // What a mark set goes back to plain: black, not bold, not underlined.
    for (const QTextLayout::FormatRange& mark : std::as_const(m_marksInDocument)) {
        QTextCharFormat plain;
        if (mark.format.hasProperty(QTextFormat::ForegroundBrush))
            plain.setForeground(QColor(Qt::black));
        plain.setFontWeight(QFont::Normal);
        plain.setFontUnderline(false);
        formatRange(edit, mark.start, mark.length, plain);
    }
    m_marksInDocument.clear();
}

// Before a screen formats the selection itself, the marks become the document's formats, as
// they would have been had they been put there.
void txtMecanografia::markDocument()
{
    if (!m_marksInDocument.isEmpty())
        return;
    const QList<QTextLayout::FormatRange> marks = wantedMarks();
    if (marks.isEmpty())
        return;
    txtTexte->setMarks({});
    QTextCursor edit(txtTexte->document());
    edit.beginEditBlock();
    for (const QTextLayout::FormatRange& mark : marks)
        formatRange(edit, mark.start, mark.length, mark.format);
    edit.endEditBlock();
    m_marksInDocument = marks;
}

void txtMecanografia::setSeguent_Posicio(int value)
{
    if (value == 1) {
        // Colour, bold and underline go from the whole text; a text nobody formatted has none.
        m_pacingMark = -1;
        m_selectionMarked = false;
        if (m_documentFormatted || !m_marksInDocument.isEmpty()) {
            txtTexte->setUpdatesEnabled(false);
            formatRange(0, txtTexte->document()->characterCount(), plainFormat());
            m_marksInDocument.clear();
            m_documentFormatted = false;
            txtTexte->setUpdatesEnabled(true);
        }
        select(0, 1);
        showMarks();
    }
    m_model.setPosition(value);
}

int txtMecanografia::Seguent_lletra()
{
    const int code = m_model.expected();
    const int start = m_model.position() < 1 ? 0 : m_model.viewOffset();
    const bool mark = nextCharacterMarked();
    // Reading again at the same place leaves the view as it is.
    if (start == m_selStart && m_selLength == 1 && m_selectionMarked == mark)
        return code;
    const QTextCursor selection = selectionCursor(start, 1);
    m_selStart = selection.selectionStart();
    m_selLength = 1;
    m_selectionMarked = mark;
    showMarks();
    txtTexte->setTextCursor(selection);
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
    // The character paced before goes back to plain, the next one is coloured; beyond the
    // box's last character nothing is.
    const int last = txtTexte->document()->characterCount() - 1;
    m_pacingMark = m_pacingPosition < last ? m_pacingPosition : -1;
    showMarks();
    if (m_selLength != 1)
        select(remembered, 1);
}

QTextCharFormat txtMecanografia::selectionFormat() const
{
    const QTextCursor cursor = txtTexte->textCursor();
    QTextCharFormat format = cursor.charFormat();
    for (const QTextLayout::FormatRange& mark : txtTexte->marks())
        if (cursor.hasSelection() && mark.start == cursor.selectionStart())
            format.merge(mark.format);
    return format;
}

void txtMecanografia::formatSelection(const QTextCharFormat& format)
{
    markDocument();
    txtTexte->textCursor().mergeCharFormat(format);
    m_documentFormatted = true;
}

bool txtMecanografia::Bold() const
{
    return selectionFormat().fontWeight() >= QFont::Bold;
}

void txtMecanografia::setBold(bool value)
{
    QTextCharFormat format;
    format.setFontWeight(value ? QFont::Bold : QFont::Normal);
    formatSelection(format);
}

bool txtMecanografia::Underline() const
{
    return selectionFormat().fontUnderline();
}

void txtMecanografia::setUnderline(bool value)
{
    QTextCharFormat format;
    format.setFontUnderline(value);
    formatSelection(format);
}

bool txtMecanografia::Italica() const
{
    return selectionFormat().fontItalic();
}

void txtMecanografia::setItalica(bool value)
{
    QTextCharFormat format;
    format.setFontItalic(value);
    formatSelection(format);
}

bool txtMecanografia::Tachada() const
{
    return selectionFormat().fontStrikeOut();
}

void txtMecanografia::setTachada(bool value)
{
    QTextCharFormat format;
    format.setFontStrikeOut(value);
    formatSelection(format);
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
