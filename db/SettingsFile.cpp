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

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString installedFolderOverride;
QString userFolderOverride;

// The file's lines; a file written on Windows (CR LF, ANSI code page) reads as well. Gives 0, or
// why the file could not be read: ENOENT when it is not there, another errno value when it is
// there and could not be read (EISDIR or EINVAL when it is no file: it is never opened then).
int readLines(const QString& file, QStringList& lines)
{
    const QByteArray name = QFile::encodeName(file);
    struct stat info {};
    if (name.isEmpty() || ::stat(name.constData(), &info) != 0)
        return name.isEmpty() || errno == ENOTDIR ? ENOENT : errno;
    if (!S_ISREG(info.st_mode))
        return S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno;
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return EIO;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return EINVAL;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return EIO;
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return 0;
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

// The value of `key` in `section` of the file's lines (see Llegir_INI).
QString valueIn(const QStringList& lines, const QString& section, const QString& key)
{
    const QString header = QLatin1Char('[') + section.trimmed().toUpper() + QLatin1Char(']');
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

// A key of PROPIEDADES, the user's copy first. With `failure`, a copy that is there and cannot
// be read ends the read there, told in it; without, it reads as empty.
QString readProperty(const QString& key, SettingsReadFailure* failure)
{
    for (const QString& copy : {SettingsFile::UserPath(), SettingsFile::InstalledPath()}) {
        QStringList lines;
        const int cause = readLines(copy, lines);
        if (cause != 0 && cause != ENOENT && failure) {
            if (failure->cause == 0)
                *failure = {copy, cause};
            return {};
        }
        const QString value = valueIn(lines, QLatin1String(SettingsFile::Properties), key);
        if (!value.trimmed().isEmpty())
            return value;
    }
    return {};
}

} // namespace

QString Llegir_INI(const QString& file, const QString& section, const QString& key)
{
    QStringList lines;
    if (readLines(file, lines) != 0)
        return {};
    return valueIn(lines, section, key);
}

bool SettingsFile::WriteProfileString(const QString& file, const QString& section,
                                      const QString& key, const QString& value)
{
    QStringList lines;
    if (const int cause = readLines(file, lines); cause != 0 && cause != ENOENT)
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
    return readProperty(key, nullptr);
}

QString SettingsFile::ReadProperty(const QString& key, SettingsReadFailure& failure)
{
    return readProperty(key, &failure);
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
