/*
 * Replaces the designed captions of a report from a table whose texts are functions, evaluated
 * only when the table is applied.
 */
#include "analysis/ReportCaptions.h"

#include "core/ProgramState.h"
#include "localisation/CIdioma.h"
#include "reports/Report.h"

void replaceCaptions(Report& report, const QList<CaptionReplacement>& table)
{
    if (!oIdioma || oIdioma->Idioma() == 0)
        return;
    for (const CaptionReplacement& entry : table) {
        // An entry without a text function empties its caption.
        const QString text = entry.text ? entry.text() : QString();
        report.setControlCaption(entry.section, entry.control, entry.upperCase ? text.toUpper() : text);
    }
}

std::function<QString()> trimmedLanguageText(QString (CIdioma::*text)() const)
{
    // oIdioma is read when the text is asked for, not when the table is built, so the text follows
    // the current language. It must not be null by then; replaceCaptions checks that before
    // evaluating any entry.
    return [text] { return (oIdioma->*text)().trimmed(); };
}

QList<CaptionReplacement> lessonHeaderCaptions(const QString& section, const QString& titleControl,
                                               const QString& screenCaption)
{
    return {
        {section, titleControl, [screenCaption] { return screenCaption; }, true},
        {section, QStringLiteral("lbAlumno"), trimmedLanguageText(&CIdioma::Alumno), true},
        {section, QStringLiteral("lbCurso"), trimmedLanguageText(&CIdioma::Curso), true},
        {section, QStringLiteral("lbLeccion"), trimmedLanguageText(&CIdioma::Leccion), true},
    };
}
