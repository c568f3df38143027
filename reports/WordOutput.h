#pragma once

#include <QString>

class ReportSource;
class Recordset;

// The word-processor output of the dialog `ImpInforme`: creates a writer `clsWord`, gives it the
// language, makes it visible, calls the screen's `Report_To_Word` with it and the recordset,
// saves the document under `fileName` and releases the writer. Installed by the part of the
// program that has the writer; while none is installed the dialog offers no word output.
class WordOutput
{
public:
    virtual ~WordOutput() = default;
    // False (with `error` set) when the document could not be written.
    virtual bool write(ReportSource& source, Recordset& records, const QString& fileName, QString* error) = 0;

    static WordOutput* current();
    // Not owned; nullptr removes it.
    static void install(WordOutput* output);
};
