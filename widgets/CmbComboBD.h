#pragma once

#include "db/Recordset.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QString>
#include <QWidget>

#include <array>

class QComboBox;

// Lookup list: a drop-down list filled from a recordset, showing one field per row and keeping
// each row's key, so a screen can let the user pick a class, course or lesson by name and read
// back its number.
//
// To fill or refill it: setRecordset(Recordset()) (clears), the key fields in order (setKey_1,
// then setKey_2 ...), setField, then setRecordset(rs). A row's full key is made of its values
// of key fields 1 to n (n = the key field named last); the key of an entry (`Clau`) is its
// value of key field n alone.
class CmbComboBD : public QWidget
{
    Q_OBJECT

public:
    explicit CmbComboBD(QWidget* parent = nullptr);

    // A recordset with rows fills the list from its first row to its last and leaves it on
    // its first row, no entry selected; "Nothing" (Recordset()) empties the list. Returns
    // false when the load stopped at a row it could not take (a full key that is already in
    // the list, a shown value that is Null); the rows before it stay listed, the user is told
    // and `LoadError` says why.
    ::Recordset Recordset() const { return m_recordset; }
    bool setRecordset(const ::Recordset& recordset);

    // The shown field; assigning it also loads when a recordset is set, so assign it first.
    QString Field() const { return m_field; }
    bool setField(const QString& name);

    void setKey_1(const QString& name) { setKey(1, name); }
    void setKey_2(const QString& name) { setKey(2, name); }
    void setKey_3(const QString& name) { setKey(3, name); }

    // The key of the selected entry; 0 with no entry selected or an empty list.
    int Clau() const;

    // Selects the entry of the first row meeting the criteria, or none when no row does.
    // Does nothing on an empty list.
    void Find(const Criteria& criteria);

    // Why the last load stopped; empty when it did not.
    QString LoadError() const { return m_loadError; }

    // Text of the list; assigning only keeps the value for the host.
    QString Text() const;
    void setText(const QString& text) { m_text = text; }

    // The last value a host gave (False on a new list, which is still usable until then).
    // Setting it enables or disables the list with its white or pale yellow background.
    // Deliberately hides QWidget::setEnabled: hosts call it on the list itself.
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    // Look values kept for the host only.
    QColor BackColor() const { return m_backColor; }
    void setBackColor(const QColor& colour) { m_backColor = colour; }
    QColor ForeColor() const { return m_foreColor; }
    void setForeColor(const QColor& colour) { m_foreColor = colour; }
    QFont Font() const { return m_font; }
    void setFont(const QFont& font) { m_font = font; }
    int BackStyle() const { return m_backStyle; }
    void setBackStyle(int style) { m_backStyle = style; }
    int BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int style) { m_borderStyle = style; }
    int Appearance() const { return 1; }
    void Refresh() {}

    QComboBox* const Combo1;

signals:
    // An entry was chosen, by the user or by `Find` (also when the selection was cleared);
    // `key` is `Clau`.
    void RefrescarDades(int key);
    // The text of the list changed.
    void Change();

private:
    void setKey(int number, const QString& name);
    bool load();
    QString fullKey() const;
    QString keyText(int keyNumber) const;
    void failLoad(int failure, int row, const QString& detail = QString());
    void selectionChanged();

    ::Recordset m_recordset;
    bool m_recordsetSet = false;
    QString m_field;
    bool m_fieldSet = false;
    std::array<QString, 4> m_keys{};
    int m_lastKey = 0;
    QHash<QString, int> m_positions;
    QString m_loadError;
    bool m_filling = false;

    QString m_text;
    bool m_enabled = false;
    QColor m_backColor{0, 0, 0};
    QColor m_foreColor{0, 0, 0};
    QFont m_font;
    int m_backStyle = 0;
    int m_borderStyle = 0;
};
