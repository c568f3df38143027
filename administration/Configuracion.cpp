/*
 * Puts a start-up mode in front of the settings screen, in which the user corrects a server
 * address or picks the database file. Activar chooses the path from Inicial and Servidor, and the
 * answer travels back through Servidor or Path, not through the return value. Without Inicial the
 * call goes straight to the base screen.
 */
#include "administration/Configuracion.h"

#include "core/FolderRules.h"
#include "core/ProgramState.h"
#include "localisation/CIdioma.h"
#include "localisation/OwnMessages.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

const QChar CR(13);

} // namespace

Configuracion::Configuracion(QWidget* parent) : SettingsScreen(parent)
{
    DialegServidor = new QInputDialog(this);
    DialegServidor->setObjectName(QStringLiteral("DialegServidor"));
}

int Configuracion::Activar()
{
    // This test must come before the plain Inicial one, which would also match and ask for a file
    // instead. Servidor is both the input and the result.
    if (Inicial && !Servidor.isEmpty()) {
        Traduccio();
        Servidor = locateServer(Servidor);
        return Cancelled;
    }
    if (Inicial) {
        Traduccio();
        Path = locateDatabase();
        // Cancelled is returned even when a file was picked, so the caller has to look at Path to
        // tell success from giving up.
        return Cancelled;
    }
    return SettingsScreen::Activar();
}

QString Configuracion::locateServer(const QString& current)
{
    const int idioma = oIdioma ? oIdioma->Idioma() : 0;
    DialegServidor->setWindowTitle(cTituloPrograma);
    DialegServidor->setLabelText(MsgTextIn(idioma, Msg::ServerAddressLabel));
    DialegServidor->setOkButtonText(MsgTextIn(idioma, Msg::ButtonOk));
    DialegServidor->setCancelButtonText(MsgTextIn(idioma, Msg::ButtonCancel));
    DialegServidor->setTextValue(current);
    if (DialegServidor->exec() != QDialog::Accepted)
        return current;
    // Blanks around the address are dropped, so accepting a field of blanks gives an empty string,
    // while cancelling gives back the old address untouched.
    return DialegServidor->textValue().trimmed();
}

QString Configuracion::locateDatabase()
{
    oIdioma->MessageBox(QStringLiteral("El archivo PULSORIA.MDB no se ha encontrado ") + CR
                            + QStringLiteral("Por favor introduzca el directorio donde se encuentra"),
                        48, cTituloPrograma, 2);

    Dialeg->setWindowTitle(QStringLiteral("Buscar archivo PULSORIA.MDB"));
    Dialeg->setFileMode(QFileDialog::ExistingFile);
    Dialeg->setAcceptMode(QFileDialog::AcceptOpen);
    // File names keep their Windows case ("Pulsoria.MDB"); the filter takes both.
    Dialeg->setNameFilter(QStringLiteral("Acces (*.mdb *.MDB *.Mdb)"));
    // Starts in the default data folder: its parent (~/.local) is hidden and never browsed to.
    const QString start = QFileInfo(FolderRules::DefaultDatabaseFolder()).isDir() ? FolderRules::DefaultDatabaseFolder()
                                                                                   : QDir::homePath();
    Dialeg->setDirectory(start);
    Dialeg->selectFile(QString());
    if (Dialeg->exec() != QDialog::Accepted || Dialeg->selectedFiles().isEmpty())
        return {};
    const QString chosen = Dialeg->selectedFiles().constFirst();
    // The name filter does not bind a name typed by hand, so the ending is checked again.
    // Upper-casing the last three letters lets "Pulsoria.mdb" and "PULSORIA.MDB" both pass.
    if (chosen.right(3).toUpper() != QLatin1String("MDB")) {
        oIdioma->MessageBox(QStringLiteral("El archivo ") + chosen.trimmed()
                                + QStringLiteral(" no tiene la extension .MDB"),
                            48, cTituloPrograma, 5, chosen.trimmed());
        return {};
    }
    return chosen;
}
