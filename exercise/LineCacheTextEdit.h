#pragma once

#include <QFont>
#include <QList>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QString>
#include <QTextBlock>

#include <map>

// A plain-text view that keeps each visible line block painted in a pixmap of its own and
// paints a block again only when its text, formats or selection changed. A key typed into a
// long text then costs the one or two lines it touched, and a scroll or a full repaint costs a
// copy of pixmaps, not a new drawing of every glyph in view. It paints what QPlainTextEdit
// paints for its plain use here (no block backgrounds, no placeholder, no overwrite cursor).
class LineCacheTextEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit LineCacheTextEdit(QWidget* parent = nullptr);

    // Drops every painted line, for a change the document does not report (its margin).
    void clearLineCache() { m_lines.clear(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct PaintedLine
    {
        QPixmap pixmap;
        QList<qint64> key;  // what was painted: geometry, pen, selections
        int pad = 0;        // rows above and below the line
    };

    void contentsChanged(int from, int charsRemoved, int charsAdded);
    void watchDocument();
    int overflowRoom();
    static void keepShapes(QTextBlock block, const QTextBlock& last);
    const PaintedLine& paintedBlock(const QTextBlock& block, const QRectF& rect,
                                const QList<QTextLayout::FormatRange>& selections, const QColor& pen);

    std::map<int, PaintedLine> m_lines;  // by block number
    int m_blockCount = 0;
    QFont m_overflowFont;  // the font m_overflowRoom was measured for
    int m_overflowRoom = 0;
    int m_linesPainted = 0;  // lines drawn anew in the current paint
    QTextDocument* m_watched = nullptr;
};
