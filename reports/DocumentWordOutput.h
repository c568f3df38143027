#pragma once

#include "reports/WordOutput.h"

// The program's word-processor output: the document is written with clsWord as an
// OpenDocument text and opened in the desktop's word processor once saved.
class DocumentWordOutput final : public WordOutput
{
public:
    bool write(ReportSource& source, Recordset& records, const QString& fileName, QString* error) override;
};
