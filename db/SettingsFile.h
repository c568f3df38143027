#pragma once

#include <QString>

// The workstation settings file "Pulsoria.INI" (sections PROPIEDADES and BARRAS).
//
// Two copies matter: the installed, read-only one (<prefix>/share/pulsoria/Pulsoria.INI, the
// program folder's copy) and the user's one ($XDG_CONFIG_HOME/pulsoria/Pulsoria.INI, the
// current folder's copy). Every write goes to the user's copy; PROPIEDADES is read from the
// user's copy first, then from the installed one, so a path once chosen is not asked again.

// Reads one value: the section header is found by its trimmed, upper-cased line; from there the
// first line that starts with the key followed by "=" (blanks around either allowed, case
// ignored, also past later sections) is the key line, and the value is what follows the "=",
// trimmed. Comment lines (";" or "#") are skipped. Missing file, section or key or an unreadable
// file give an empty text; it never fails.
QString Llegir_INI(const QString& file, const QString& section, const QString& key);

// A copy of the settings file that is there and could not be read: its path and the system's
// cause (an errno value; EISDIR or EINVAL for something other than a file). A copy that is not
// there is no failure.
struct SettingsReadFailure
{
    QString path;
    int cause = 0; // 0: none
};

class SettingsFile
{
public:
    static constexpr auto FileName = "Pulsoria.INI";
    static constexpr auto Properties = "PROPIEDADES";
    static constexpr auto Bars = "BARRAS";

    // Writes key=value into a section the way profile strings are written: the key's line is
    // replaced in place; a missing key is added at the end of its section, a missing section
    // at the end of the file (created with its folder when missing). Every other line is kept.
    // The file is replaced through a temporary file, so a failure leaves it as it was, and is
    // readable by its user only (mode 0600). Returns false when the file could not be written.
    static bool WriteProfileString(const QString& file, const QString& section,
                                   const QString& key, const QString& value);

    // The program folder (db/ProgramFolder.h) and its copy of the file; empty texts when the
    // program folder is not found.
    static QString InstalledFolder();
    static QString InstalledPath();
    static QString UserPath();

    // A key of PROPIEDADES: the user's copy first, the installed copy when that gives nothing.
    static QString ReadProperty(const QString& key);
    // The same for a caller that must not take an unreadable copy for a missing one: a copy it
    // comes to that is there and cannot be read ends the read with an empty text, told in
    // `failure` (unless it already tells an earlier one).
    static QString ReadProperty(const QString& key, SettingsReadFailure& failure);
    // A key of any section of the user's copy (BARRAS is only kept there).
    static QString ReadUser(const QString& section, const QString& key);
    // Writes into the user's copy.
    static bool WriteUser(const QString& section, const QString& key, const QString& value);

    // The per-user setting written at every start and never read: the main window's caption,
    // trimmed, as key "Caption" of section "PULSORIAPRO" under the application name (the
    // program folder followed by "PULS", separators and ":" removed, upper-cased).
    static QString RegistryApplicationName();
    static void SaveCaptionSetting(const QString& caption);

    // Tests point the two copies elsewhere; empty texts restore the standard folders.
    static void setFolders(const QString& installedFolder, const QString& userFolder);
};
