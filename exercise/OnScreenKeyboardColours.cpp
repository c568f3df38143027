/*
 * Turns stored colour numbers into QColor values, singly or five at once from CONFIG.
 */
#include "exercise/OnScreenKeyboardColours.h"

#include "db/Cliente.h"
#include "db/Recordset.h"

QColor colourFromStored(const QVariant& value)
{
    bool ok = false;
    const qlonglong v = value.toLongLong(&ok);
    if (!ok || v < 0)
        return QColor(Qt::black);
    // 0x0000FF gives pure red and 0xFF0000 pure blue; higher bits are dropped.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

std::array<QColor, 5> fingerColoursFromConfig(Cliente& cliente)
{
    std::array<QColor, 5> colours;
    colours.fill(QColor(Qt::black));
    // The column order fixes the array index, so col_men must stay first.
    Recordset rs = cliente.ObrirRecordset(
        QStringLiteral("SELECT col_men, col_anu, col_med, col_ind, col_pul FROM CONFIG"));
    if (rs.RecordCount() > 0)
        for (int i = 0; i < 5; ++i)
            colours[i] = colourFromStored(rs.Fields(i).Value());
    rs.Close();
    return colours;
}
