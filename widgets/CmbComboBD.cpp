/*
 * Fills a combo box from a recordset and ties each entry to the key of its row. Loading starts
 * once both a field and a recordset have been given, in either order; the key names have to be set
 * before that, because the keys are read during the load. Each entry carries its last key part for
 * Clau, while m_positions maps the full key to the entry's index for Find. While m_filling is
 * true, changes in the box raise no events.
 */
#include "widgets/CmbComboBD.h"
#include "core/DatabaseErrorMessage.h"

#include "core/ProgramState.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"
#include "localisation/OwnMessages.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QScopedValueRollback>

#include <exception>

namespace {

// Between the parts of a full key, so that keys (1, 12) and (11, 2) stay apart.
const QChar keySeparator(0x1F);

const QColor disabledBackground(255, 255, 185);

enum LoadFailure { RepeatedKey, NullShownValue, DatabaseFailure };

// A key value as a whole number is written ("3", "-1"); any other value as its trimmed text.
QString valueText(const QVariant& value)
{
    // Whole numbers are written alike whatever their type: a double 3.0 and the text "003" both
    // give "3". A double 2.5 also converts to a whole number, but the comparison fails and it
    // stays "2.5".
    if (value.isNull())
        return QString();
    bool whole = false;
    const qlonglong number = value.toLongLong(&whole);
    if (whole && value.toDouble() == double(number))
        return QString::number(number);
    return value.toString().trimmed();
}

} // namespace

CmbComboBD::CmbComboBD(QWidget* parent)
    : QWidget(parent), Combo1(new QComboBox(this)), m_font(font())
{
    Combo1->setObjectName(QStringLiteral("Combo1"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 3, 0);
    layout->addWidget(Combo1);
    setFocusProxy(Combo1);
    connect(Combo1, &QComboBox::currentIndexChanged, this, &CmbComboBD::selectionChanged);
    connect(Combo1, &QComboBox::currentTextChanged, this, [this] {
        if (!m_filling)
            emit Change();
    });
}

bool CmbComboBD::setRecordset(const ::Recordset& recordset)
{
    m_recordset = recordset;
    if (recordset.IsNothing()) {
        // Clearing the box changes its current entry; the flag keeps that from reaching the host
        // and is restored on return.
        QScopedValueRollback filling(m_filling, true);
        Combo1->clear();
        m_positions.clear();
        m_loadError.clear();
        return true;
    }
    m_recordsetSet = true;
    return load();
}

bool CmbComboBD::setField(const QString& name)
{
    m_field = name;
    m_fieldSet = true;
    return load();
}

void CmbComboBD::setKey(int number, const QString& name)
{
    m_keys[number] = name;
    // The latest call fixes how many parts the full key has, so number the keys from 1 and set
    // them in rising order: setting 2 and then 1 would leave a one-part key.
    m_lastKey = number;
}

int CmbComboBD::Clau() const
{
    if (Combo1->currentIndex() < 0)
        return 0;
    // A last key that is not a whole number, such as "AB", also gives 0, the same as no selection.
    return Combo1->currentData().toString().toInt();
}

void CmbComboBD::Find(const Criteria& criteria)
{
    if (Combo1->count() == 0)
        return;
    int index = -1;
    // The search moves the recordset, so fullKey reads the row just found. A row that is not in
    // the list, or no match, gives -1 and clears the selection.
    if (m_recordset.FindFirst(criteria))
        index = m_positions.value(fullKey(), -1);
    Combo1->setCurrentIndex(index);
}

QString CmbComboBD::Text() const
{
    return Combo1->currentText();
}

void CmbComboBD::setEnabled(bool enabled)
{
    m_enabled = enabled;
    const QColor background = enabled ? QColor(Qt::white) : disabledBackground;
    QPalette palette = Combo1->palette();
    // All three groups get the colour, so the look does not depend on the window being active or
    // the box disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, background);
        palette.setColor(group, QPalette::Button, background);
    }
    Combo1->setPalette(palette);
    Combo1->setEnabled(enabled);
}

// Adds every row of the recordset, then returns it to its first row with no entry selected.
bool CmbComboBD::load()
{
    m_loadError.clear();
    if (!m_fieldSet || !m_recordsetSet || m_recordset.IsNothing())
        return true;
    QScopedValueRollback filling(m_filling, true);
    int row = 0;
    try {
        if (m_recordset.Bof() && m_recordset.Eof())
            return true;
        for (m_recordset.MoveFirst(); !m_recordset.Eof(); m_recordset.MoveNext()) {
            // Counted from 1 for the error message; it is still 0 when the database fails before
            // the first row is reached.
            ++row;
            const QVariant shown = m_recordset.Fields(m_field).Value();
            if (shown.isNull()) {
                failLoad(NullShownValue, row, m_field);
                break;
            }
            const QString key = fullKey();
            // Without key names every full key would be empty, so duplicates are checked only when
            // at least one key is set.
            if (m_lastKey > 0 && m_positions.contains(key)) {
                failLoad(RepeatedKey, row);
                break;
            }
            Combo1->addItem(shown.toString(), keyText(m_lastKey));
            if (m_lastKey > 0)
                m_positions.insert(key, Combo1->count() - 1);
        }
        // Also reached after a bad row has ended the loop; the entries added before it stay in the
        // list.
        m_recordset.MoveFirst();
    } catch (const DatabaseError& error) {
        failLoad(DatabaseFailure, row, DatabaseErrorText(error));
    }
    // Qt selects the first item added to an empty box, so the selection is removed here, with
    // m_filling still true to keep the host from hearing of it.
    Combo1->setCurrentIndex(-1);
    return m_loadError.isEmpty();
}

QString CmbComboBD::fullKey() const
{
    QStringList parts;
    for (int i = 1; i <= m_lastKey; ++i)
        parts << keyText(i);
    return parts.join(keySeparator);
}

QString CmbComboBD::keyText(int keyNumber) const
{
    if (keyNumber < 1)
        return QString();
    return valueText(m_recordset.Fields(m_keys[keyNumber]).Value());
}

// The detail is the field name for an empty value and the database's error text for a failed read.
// The stored message is what makes load return false.
void CmbComboBD::failLoad(int failure, int row, const QString& detail)
{
    const QString number = QString::number(row);
    switch (failure) {
    case RepeatedKey:
        m_loadError = MsgText(Msg::ListKeyRepeated, number);
        break;
    case NullShownValue:
        m_loadError = MsgText(Msg::ListFieldEmpty, number, detail);
        break;
    default:
        m_loadError = MsgText(Msg::ListNotLoaded, number) + QStringLiteral("\r\r") + detail;
        break;
    }
    MsgBox(m_loadError, vbCritical, MsgText(Msg::ListTitle));
}

void CmbComboBD::selectionChanged()
{
    if (!m_filling)
        emit RefrescarDades(Clau());
}
