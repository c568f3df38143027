/*
 * Settles the program folder and the starter at construction, so that a launch only has to check
 * the file, start it and, when either step fails, show one message.
 */
#include "app/TutorialLauncher.h"

#include "core/ProgramState.h"
#include "db/SettingsFile.h"
#include "localisation/CIdioma.h"
#include "localisation/MessagePresenter.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

Tutorial::Tutorial(QString programFolder, Starter starter)
    : programFolder_(std::move(programFolder)), starter_(std::move(starter))
{
    // The members are tested, not the parameters, which have already been moved from.
    if (programFolder_.isEmpty())
        programFolder_ = QFileInfo(SettingsFile::InstalledPath()).absolutePath();
    if (!starter_)
        starter_ = [](const QString& program, const QStringList& arguments, const QString& folder) {
            return QProcess::startDetached(program, arguments, folder);
        };
}

QString Tutorial::installedTutorial() const
{
    return QDir(programFolder_).filePath(QStringLiteral("TUTORIAL/tutorial"));
}

bool Tutorial::Activar()
{
    const QFileInfo program(installedTutorial());
    // The starter runs only for an existing executable file; when it returns false, control falls
    // through to the same message as for a missing program.
    if (program.isFile() && program.isExecutable()
        && starter_(program.absoluteFilePath(), {}, program.absolutePath()))
        return true;

    const QString folder = QDir::toNativeSeparators(program.absolutePath());
    const QString text = QStringLiteral("En la carpeta ") + folder + QStringLiteral(" no se encuentra el tutorial gráfico")
                         + QChar(13) + QStringLiteral("Por favor revise donde se encuentra el tutorial gráfico");
    // Without a localisation object the Spanish text is shown as built above.
    if (oIdioma)
        oIdioma->MessageBox(text, vbCritical, Caption(), 73, folder);
    else
        MsgBox(text, vbCritical, Caption());
    return false;
}
