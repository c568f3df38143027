/*
 * Turns result grids into CSV text in two steps. csvGrid copies what a table widget shows into
 * plain strings, and gridsCsv joins those copies into one text, passing every value through
 * csvCell. There, figures are read in the locale they were shown in and rewritten for the
 * spreadsheet's locale, and quoting comes last, when the cell's final form is known. The separator
 * depends on the spreadsheet's locale alone.
 */
#include "reports/GridCsv.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTableWidget>

namespace {

QString cellOf(const QTableWidget& grid, int row, int column)
{
    // A table widget has no item for a cell that was never set, so null reads as empty text.
    const QTableWidgetItem* item = grid.item(row, column);
    return item ? item->text() : QString();
}

// The title of the frame a grid stands in, up to the screen.
QString frameTitle(const QWidget& grid, const QWidget* screen)
{
    for (const QWidget* w = grid.parentWidget(); w && w != screen; w = w->parentWidget())
        if (const auto* frame = qobject_cast<const QGroupBox*>(w))
            return frame->title();
    return QString();
}

// The number part of a figure as `shown` writes it, with its sign, whole digits (group
// separators dropped) and decimals; false for any other text.
bool readFigure(const QString& text, const QLocale& shown, QString& sign, QString& whole, QString& decimals)
{
    // Escaped because a separator such as "." would otherwise match any character in the pattern.
    const QString group = QRegularExpression::escape(shown.groupSeparator());
    const QString point = QRegularExpression::escape(shown.decimalPoint());
    // Groups must have exactly three digits. With "." for groups and "," for decimals, "1.080,50"
    // gives whole 1080 and decimals 50, while "12.34" does not match and stays text.
    const QRegularExpression figure(QStringLiteral("^([-+]?)(\\d{1,3}(?:%1\\d{3})+|\\d+)(?:%2(\\d+))?$").arg(group, point));
    const QRegularExpressionMatch match = figure.match(text);
    if (!match.hasMatch())
        return false;
    // A plus sign is accepted but dropped.
    sign = match.captured(1) == QLatin1String("-") ? QStringLiteral("-") : QString();
    whole = match.captured(2).remove(shown.groupSeparator());
    decimals = match.captured(3);
    return true;
}

} // namespace

CsvGrid csvGrid(const QTableWidget& grid, const QWidget* screen)
{
    CsvGrid result;
    result.caption = frameTitle(grid, screen);
    QList<int> columns;
    for (int c = 0; c < grid.columnCount(); ++c)
        if (!grid.isColumnHidden(c))
            columns.append(c);
    // isHidden tells whether the header itself was hidden; isVisible would also be false while the
    // screen is not showing.
    const bool ownHeader = !grid.horizontalHeader()->isHidden();
    int first = 0;
    if (ownHeader) {
        for (int c : columns) {
            const QTableWidgetItem* head = grid.horizontalHeaderItem(c);
            // A column without a header item is headed by its position in the grid, counted from 1
            // with hidden columns included.
            result.headings.append(head ? head->text().trimmed() : QString::number(c + 1));
        }
    } else if (grid.rowCount() > 0) {
        // The blanks after a heading only widened its column.
        for (int c : columns)
            result.headings.append(cellOf(grid, 0, c).trimmed());
        first = 1;
    }
    for (int r = first; r < grid.rowCount(); ++r) {
        if (grid.isRowHidden(r))
            continue;
        QStringList row;
        for (int c : columns)
            row.append(cellOf(grid, r, c));
        result.rows.append(row);
    }
    // Works back from the end and stops at the first row with content, so blank rows between
    // filled ones remain.
    while (!result.rows.isEmpty()
           && std::all_of(result.rows.last().begin(), result.rows.last().end(),
                          [](const QString& cell) { return cell.trimmed().isEmpty(); }))
        result.rows.removeLast();
    return result;
}

QChar csvSeparator(const QLocale& language)
{
    return language.decimalPoint() == QLatin1String(",") ? QLatin1Char(';') : QLatin1Char(',');
}

QString csvCell(const QString& text, const QLocale& language, const QLocale& shown)
{
    // A figure, alone or before a percent sign ("2,50 %"), in the language's plain form.
    QString trimmed = text.trimmed();
    // The percent sign is set aside with the blanks before it, then put back unchanged: "2,50 %"
    // is read as "2,50" with the suffix " %".
    QString suffix;
    static const QRegularExpression percent(QStringLiteral("\\s*%$"));
    const QRegularExpressionMatch hasPercent = percent.match(trimmed);
    if (hasPercent.hasMatch()) {
        suffix = hasPercent.captured(0);
        trimmed.chop(suffix.size());
    }
    // The single blank stored for an empty text is no content of the sheet.
    if (trimmed.isEmpty() && suffix.isEmpty())
        return QString();
    QString sign, whole, decimals;
    // Starts from the untrimmed text, so anything that is not a figure keeps its blanks.
    QString cell = text;
    // Shown in Spanish and written for English, "1.080,50" becomes "1080.50".
    if (readFigure(trimmed, shown, sign, whole, decimals))
        cell = sign + whole + (decimals.isEmpty() ? QString() : language.decimalPoint() + decimals) + suffix;
    const QChar separator = csvSeparator(language);
    if (!cell.contains(separator) && !cell.contains(QLatin1Char('"')) && !cell.contains(QLatin1Char('\n'))
        && !cell.contains(QLatin1Char('\r')))
        return cell;
    // Inner quotes are doubled before the outer ones are added; the other way round would double
    // those too.
    cell.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + cell + QLatin1Char('"');
}

QString gridsCsv(const QList<CsvGrid>& grids, const QLocale& language, const QLocale& shown)
{
    const QChar separator = csvSeparator(language);
    const QString lineEnd = QStringLiteral("\r\n");
    const auto line = [&](const QStringList& cells) {
        QStringList written;
        for (const QString& cell : cells)
            written.append(csvCell(cell, language, shown));
        return written.join(separator) + lineEnd;
    };
    QString csv(QChar(0xFEFF));
    for (int g = 0; g < grids.size(); ++g) {
        const CsvGrid& grid = grids[g];
        // Only grids after the first are preceded by an empty line and their caption; the first
        // one's caption is not written.
        if (g > 0)
            csv += lineEnd + line({grid.caption});
        csv += line(grid.headings);
        for (const QStringList& row : grid.rows)
            csv += line(row);
    }
    return csv;
}
