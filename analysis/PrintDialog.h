#pragma once

#include <QString>

#include <functional>
#include <memory>

class ImpInforme;
class QWidget;
class Recordset;
class Report;
class ReportSource;

// Runs the output dialog for a screen's print-out: the screen answers the call-backs, the
// recordset is the dialog's data, the caption is the dialog's own followed by the screen's.
void runPrintDialog(QWidget& screen, ReportSource& source, const Recordset& records);

// Tests answer the dialog in place of the user (nullptr: the dialog is shown).
void setPrintDialogHook(std::function<void(ImpInforme&)> hook);

// A layout of this folder's resources, loaded; throws when it is missing or faulty.
std::unique_ptr<Report> loadAnalysisReport(const QString& name);
