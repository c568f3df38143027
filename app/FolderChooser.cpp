/*
 * A folder dialog that leaves its result as text in cDirectorio. The constructor sets the options
 * and the Spanish captions, then Traduccio replaces the captions when another language is loaded.
 * done writes the result on acceptance and empties it otherwise.
 */
#include "app/FolderChooser.h"

#include "core/ProgramState.h"
#include "localisation/CIdioma.h"

#include <QDir>

Fondo::Fondo(QWidget* parent) : QFileDialog(parent)
{
    setObjectName(QStringLiteral("Fondo"));
    // The program's own dialog, so captions and tests behave alike on every desktop.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::ShowDirsOnly, true);
    setFileMode(QFileDialog::Directory);
    setAcceptMode(QFileDialog::AcceptOpen);
    setDirectory(QDir::currentPath());
    setWindowTitle(QStringLiteral("Ubicación de los ficheros de sonido"));
    setLabelText(QFileDialog::LookIn, QStringLiteral("Unidades disponibles:"));
    setLabelText(QFileDialog::FileName, QStringLiteral("Carpetas disponibles:"));
    setLabelText(QFileDialog::Accept, QStringLiteral("&Aceptar"));
    setLabelText(QFileDialog::Reject, QStringLiteral("&Cancelar"));
    Traduccio();
}

void Fondo::Traduccio()
{
    // Language 0 is Spanish, whose captions the constructor has already set.
    if (!oIdioma || oIdioma->Idioma() == 0 || !oIdioma->frmFondo())
        return;
    setWindowTitle(oIdioma->frmFondo()->Caption());
    setLabelText(QFileDialog::LookIn, oIdioma->frmFondo()->UnidadesDisp());
    setLabelText(QFileDialog::FileName, oIdioma->frmFondo()->CarpetasDisp());
    setLabelText(QFileDialog::Accept, oIdioma->Aceptar());
    setLabelText(QFileDialog::Reject, oIdioma->Cancelar());
}

QString Fondo::resultOf(const QString& folder)
{
    // Backslashes of a Windows path become "/" first, so the test for a final separator needs to
    // know one form. "/audio " gives "/audio/", and "/" stays "/".
    QString path = QDir::fromNativeSeparators(folder.trimmed());
    if (path.isEmpty())
        return QString();
    // A root already ends in its separator: no second one.
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

void Fondo::done(int result)
{
    if (result == QDialog::Accepted) {
        // With nothing selected, the folder being shown counts as the choice.
        const QStringList chosen = selectedFiles();
        cDirectorio = resultOf(chosen.isEmpty() ? directory().absolutePath() : chosen.first());
    } else {
        cDirectorio.clear();
    }
    // Called after cDirectorio is set, because it ends exec and emits the dialog's signals, whose
    // receivers may read the result.
    QFileDialog::done(result);
}
