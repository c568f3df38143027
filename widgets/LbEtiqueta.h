#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <array>

class QLabel;

// A caption drawn twice, the second copy grey and one pixel lower right, as a drop shadow.
class LbEtiqueta : public QWidget
{
    Q_OBJECT

public:
    explicit LbEtiqueta(QWidget* parent = nullptr);

    // Both labels show the caption.
    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);

    // Both labels take the font.
    QFont Font() const { return m_font; }
    void setFont(const QFont& font);

    // Kept for the host only.
    QColor BackColor() const { return m_backColor; }
    void setBackColor(const QColor& colour) { m_backColor = colour; }
    QColor ForeColor() const { return m_foreColor; }
    void setForeColor(const QColor& colour) { m_foreColor = colour; }
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    int Appearance() const { return m_appearance; }
    void setAppearance(int appearance) { m_appearance = appearance; }
    int BackStyle() const { return m_backStyle; }
    void setBackStyle(int style) { m_backStyle = style; }
    int BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int style) { m_borderStyle = style; }
    void Refresh() {}

    // Index 1 is the caption, index 2 its shadow; index 0 is unused.
    std::array<QLabel*, 3> lbEtiqueta{};

private:
    QString m_caption;
    QFont m_font;
    QColor m_backColor{0, 0, 0};
    QColor m_foreColor{0, 0, 0};
    bool m_enabled = false;
    int m_appearance = 1;
    int m_backStyle = 0;
    int m_borderStyle = 0;
};
