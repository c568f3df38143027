#include "analysis/ReportCaptions.h"

#include "core/ProgramState.h"
#include "localisation/CIdioma.h"
#include "reports/Report.h"

void replaceCaptions(Report& report, const QList<CaptionReplacement>& table)
{
    if (!oIdioma || oIdioma->Idioma() == 0)
        return;
    for (const CaptionReplacement& entry : table) {
        const QString text = entry.text ? entry.text() : QString();
        report.setControlCaption(entry.section, entry.control, entry.upperCase ? text.toUpper() : text);
    }
}
