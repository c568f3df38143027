#include "db/SettingsFile.h"

#include "db/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringList>

namespace {

QString installedFolderOverride;
QString userFolderOverride;

// The file's lines; a file written on Windows (CR LF, ANSI code page) reads as well.
bool readLines(const QString& file, QStringList& lines)
{
    QFile f(file);
    if (!QFileInfo(file).isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return true;
}

bool isSectionLine(const QString& line, const QString& section)
{
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))
           && t.mid(1, t.size() - 2).trimmed().compare(section.trimmed(), Qt::CaseInsensitive) == 0;
}

bool isKeyLine(const QString& line, const QString& key)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq >= 0 && line.left(eq).trimmed().compare(key.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

QString Llegir_INI(const QString& file, const QString& section, const QString& key)
{
    const QString header = QLatin1Char('[') + section.trimmed().toUpper() + QLatin1Char(']');
    QStringList lines;
    if (!readLines(file, lines))
        return {};
    qsizetype i = 0;
    while (i < lines.size() && lines[i].trimmed().toUpper() != header)
        ++i;
    for (++i; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (isKeyLine(line, key))
            return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
    }
    return {};
}

bool SettingsFile::WriteProfileString(const QString& file, const QString& section,
                                      const QString& key, const QString& value)
{
    QStringList lines;
    if (QFileInfo::exists(file) && !readLines(file, lines))
        return false; // never replace a file that could not be read
    const QString keyLine = key.trimmed() + QLatin1Char('=') + value;

    qsizetype start = -1;
    for (qsizetype i = 0; i < lines.size() && start < 0; ++i)
        if (isSectionLine(lines[i], section))
            start = i;
    if (start < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << QLatin1Char('[') + section.trimmed() + QLatin1Char(']') << keyLine;
    } else {
        qsizetype end = start + 1; // first line after the section
        while (end < lines.size() && !lines[end].trimmed().startsWith(QLatin1Char('[')))
            ++end;
        qsizetype found = -1;
        for (qsizetype i = start + 1; i < end && found < 0; ++i)
            if (isKeyLine(lines[i], key))
                found = i;
        if (found >= 0) {
            lines[found] = keyLine;
        } else {
            qsizetype last = end - 1; // after the section's last non-blank line
            while (last > start && lines[last].trimmed().isEmpty())
                --last;
            lines.insert(last + 1, keyLine);
        }
    }

    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // The user's settings may hold the update account's password: only the user reads them,
    // also a file an earlier release or an editor left readable by others.
    if (!out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    out.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return out.commit();
}

QString SettingsFile::InstalledFolder()
{
    return !installedFolderOverride.isEmpty() ? QDir::cleanPath(installedFolderOverride) : ProgramFolder::Current();
}

QString SettingsFile::InstalledPath()
{
    const QString folder = InstalledFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QLatin1String(FileName);
}

QString SettingsFile::UserPath()
{
    const QString folder =
        !userFolderOverride.isEmpty()
            ? userFolderOverride
            : QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                  + QStringLiteral("/pulsoria");
    return QDir::cleanPath(folder + QLatin1Char('/') + QLatin1String(FileName));
}

QString SettingsFile::ReadProperty(const QString& key)
{
    const QString user = Llegir_INI(UserPath(), QLatin1String(Properties), key);
    if (!user.trimmed().isEmpty())
        return user;
    return Llegir_INI(InstalledPath(), QLatin1String(Properties), key);
}

QString SettingsFile::ReadUser(const QString& section, const QString& key)
{
    return Llegir_INI(UserPath(), section, key);
}

bool SettingsFile::WriteUser(const QString& section, const QString& key, const QString& value)
{
    return WriteProfileString(UserPath(), section, key, value);
}

QString SettingsFile::RegistryApplicationName()
{
    QString name = QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) + QStringLiteral("PULS");
    name.remove(QLatin1Char('/'));
    name.remove(QLatin1Char('\\'));
    name.remove(QLatin1Char(':'));
    return name.toUpper();
}

void SettingsFile::SaveCaptionSetting(const QString& caption)
{
    QSettings settings(QStringLiteral("pulsoria"), RegistryApplicationName());
    const QString key = QStringLiteral("PULSORIAPRO/Caption");
    // Rewritten (and flushed to the disk) only when it changed, not at every start.
    if (settings.value(key).toString() != caption.trimmed())
        settings.setValue(key, caption.trimmed());
}

void SettingsFile::setFolders(const QString& installedFolder, const QString& userFolder)
{
    installedFolderOverride = installedFolder;
    userFolderOverride = userFolder;
}
