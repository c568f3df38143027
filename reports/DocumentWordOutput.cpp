/*
 * Lets the report source write its records into a clsWord set to the program's language, then
 * returns the result of Salvar.
 */
#include "reports/DocumentWordOutput.h"

#include "core/ProgramState.h"
#include "reports/ReportSource.h"
#include "reports/clsWord.h"

bool DocumentWordOutput::write(ReportSource& source, Recordset& records, const QString& fileName,
                               QString* error)
{
    clsWord writer;
    writer.setTraduccio(oIdioma);
    writer.setVisible(true);
    source.Report_To_Word(writer, records);
    return writer.Salvar(fileName, error);
}
