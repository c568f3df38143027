#pragma once

#include "exercise/LineCacheTextEdit.h"
#include "exercise/ModelText.h"

#include <QString>
#include <QTextLayout>
#include <QWidget>

class QTextCharFormat;
class QTextCursor;
class QTimer;

// Shows the model text of an exercise, read-only, with the next character to type selected
// (and bold and underlined under the one-Enter-per-line-end rule). Screens move the position
// as the student types; each read of `Seguent_lletra` moves the highlight there. The bold and
// underline, and the pacing highlight that can walk through the text at a steady rate, are
// marks the view draws over its lines: moving them edits no document.
class txtMecanografia : public QWidget
{
    Q_OBJECT

public:
    explicit txtMecanografia(QWidget* parent = nullptr);

    // Pacing rate: the pacing interval is length × 1000 ÷ this value ms; 0 disables pacing.
    float Velocitat_Texte = 0.0f;

    // Line feeds passed so far: the view offset is the text position less this number.
    int nRetardo() const { return m_model.retardo(); }
    void setnRetardo(int value) { m_model.setRetardo(value); }

    // Code (Windows-1252) of the character at the position, 0 outside the text; moves the
    // highlight to it.
    int Seguent_lletra();
    // Code of the character before the position (the first one's at position 1 or less).
    int Anterior_lletra() const { return m_model.previous(); }
    // Position counted from 1. Setting 1 clears every colour, bold and underline of the text
    // (a new run); the highlight moves at the next Seguent_lletra.
    int Seguent_Posicio() const { return m_model.position(); }
    void setSeguent_Posicio(int value);
    QString Text() const { return m_model.text(); }
    void setText(const QString& value);
    // The position has reached the last character (a line end counts two).
    bool Final_Text() const { return m_model.atEnd(); }
    // Starts or stops the pacing highlight; ignored while Velocitat_Texte is 0.
    void setMetronomo(bool value);

    // Formats of the view's current selection, marks included.
    bool Bold() const;
    void setBold(bool value);
    bool Underline() const;
    void setUnderline(bool value);
    bool Italica() const;
    void setItalica(bool value);
    bool Tachada() const;
    void setTachada(bool value);
    int Marge() const;
    void setMarge(int value);

    // The text and position the keystroke scorer works on.
    ModelText& model() { return m_model; }
    const ModelText& model() const { return m_model; }

    LineCacheTextEdit* txtTexte = nullptr;
    QTimer* IntMetronomo = nullptr;

public slots:
    // The pacing tick.
    void IntMetronomo_Timer();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QTextLayout::FormatRange> wantedMarks() const;
    void showMarks();
    void unmarkDocument(QTextCursor& edit);
    void markDocument();
    QTextCharFormat selectionFormat() const;
    void formatSelection(const QTextCharFormat& format);
    QTextCursor selectionCursor(int start, int length) const;
    void select(int start, int length);
    void formatRange(QTextCursor& cursor, int start, int length, const QTextCharFormat& format) const;
    void formatRange(int start, int length, const QTextCharFormat& format);

    ModelText m_model;
    bool m_pacing = false;
    int m_pacingPosition = 0;
    int m_pacingEnd = 0;
    int m_selStart = 0;
    int m_selLength = 0;
    bool m_selectionMarked = false;  // the selection carries the bold and underline mark
    int m_pacingMark = -1;           // the view offset of the paced character, -1 none
    // Marks that went into the document (the view could not draw them, or a screen formatted
    // the selection), to be taken out when they move on.
    QList<QTextLayout::FormatRange> m_marksInDocument;
    bool m_documentFormatted = false;  // a screen formatted the text since it was set
};
