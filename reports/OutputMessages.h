#pragma once

#include <QString>

// The output dialog's own texts about where a file goes, in the program's language (the
// message catalogue has no number for them). `%1` stands for the file or folder.
enum class OutputText {
    MissingFolder,    // an absolute folder that does not exist
    NetworkName,      // \\servidor\aula\x.txt
    OutsideDocuments, // a relative name climbing out of the documents folder
    SavedIn,          // the dialog's line after a file is written
    PdfInsteadTitle,  // the save dialog that replaces a missing printer
};

QString outputText(OutputText text, const QString& argument = QString());
