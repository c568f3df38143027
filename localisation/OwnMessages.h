#pragma once

// The messages this program adds to the numbered catalogue, in Spanish, Catalan and English.
// The texts live in own_messages.tsv; the build turns each key into a constant `Msg::Key`
// (OwnMessageKeys.h, generated), so an unknown key fails the build, and so does a call with
// another number of inserts than the texts have.
//
//     MsgBox(MsgText(Msg::ExportNoVolume), vbExclamation, windowTitle());
//     MsgText(Msg::BackupFailed, file)          // "{1}" of the texts becomes `file`
//     MsgCount(Msg::SchoolYearDeletedStudents, n)   // "1 alumno", "2 alumnos": {1} is n
//
// Line breaks in the texts are carriage returns, as in the numbered catalogue.
#include "localisation/OwnMessageKeys.h"

#include <QString>

#include <array>
#include <concepts>
#include <span>

struct OwnMessage
{
    const char* key;
    int inserts;
    const char* text[3]; // Spanish, Catalan, English
};

// Generated from own_messages.tsv, in file order (a key's index is its row here).
std::span<const OwnMessage> ownMessages();

// The language of the running program: 0 Spanish, 1 Catalan, 2 English. The program state
// installs where it comes from; until then, Spanish.
int runningLanguage();
void setRunningLanguageSource(int (*source)());

// Message `index` in `language` (anything but 1 or 2 is Spanish), "{n}" replaced by inserts[n-1]
// in one pass (an insert is never expanded again).
QString ownMessageText(int language, int index, std::span<const QString> inserts);

// The message in `language`.
template <int N, typename... Inserts>
    requires(sizeof...(Inserts) == N && (std::convertible_to<const Inserts&, QString> && ...))
QString MsgTextIn(int language, MsgKey<N> key, const Inserts&... inserts)
{
    const std::array<QString, N> values{QString(inserts)...};
    return ownMessageText(language, key.index, values);
}

// The message in the language of the running program.
template <int N, typename... Inserts>
    requires(sizeof...(Inserts) == N && (std::convertible_to<const Inserts&, QString> && ...))
QString MsgText(MsgKey<N> key, const Inserts&... inserts)
{
    return MsgTextIn(runningLanguage(), key, inserts...);
}

// A message that counts, in `language`: {1} is `count`, said by the row for one when it is 1 and
// by the other row for every other count (0 included, as Spanish, Catalan and English say it);
// the inserts that follow are {2}, {3} ...
template <int N, typename... Inserts>
    requires(N >= 1 && sizeof...(Inserts) == N - 1 && (std::convertible_to<const Inserts&, QString> && ...))
QString MsgCountIn(int language, MsgCountKey<N> key, qint64 count, const Inserts&... inserts)
{
    const std::array<QString, N> values{QString::number(count), QString(inserts)...};
    return ownMessageText(language, count == 1 ? key.one : key.other, values);
}

// The counting message in the language of the running program.
template <int N, typename... Inserts>
    requires(N >= 1 && sizeof...(Inserts) == N - 1 && (std::convertible_to<const Inserts&, QString> && ...))
QString MsgCount(MsgCountKey<N> key, qint64 count, const Inserts&... inserts)
{
    return MsgCountIn(runningLanguage(), key, count, inserts...);
}
