#pragma once

#include "core/FailureClass.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

class Cliente;

// A student's data on a removable volume: the transfer file "KX-<name>.MDB" (an SQLite
// database of this program holding ALUMNOS, EJER_ALUM and EJER_LETRAS with the main tables'
// columns and the student's rows, sealed with a keyed MAC), its writing and its reading back.
namespace StudentTransfer {

// A failure of an export or import: its number, what the user is told (the class of the
// failure and the file or folder, or a sentence of its own), and whether a retry may help (a
// locked or missing file). The description is the detail for standard error.
class Error : public std::runtime_error
{
public:
    enum Kind { Other, PermissionDenied, NotFound };
    // Told by its class and place.
    Error(int number, FailureClass failureClass, const QString& place, const QString& description,
          Kind kind = Other)
        : std::runtime_error(description.toStdString()), number_(number), description_(description), kind_(kind),
          class_(failureClass), place_(place)
    {
    }
    // Told by a sentence of its own (already in the user's language).
    Error(int number, const QString& userText, const QString& description, Kind kind = Other)
        : std::runtime_error(description.toStdString()), number_(number), description_(description), kind_(kind),
          userText_(userText)
    {
    }
    int Number() const { return number_; }
    QString Description() const { return description_; }
    Kind kind() const { return kind_; }
    FailureClass failureClass() const { return class_; }
    QString place() const { return place_; }
    // What happened and what to do, naming the file or folder.
    QString UserText() const { return userText_.isEmpty() ? FailureSentence(class_, place_) : userText_; }

private:
    int number_;
    QString description_;
    Kind kind_;
    FailureClass class_ = FailureClass::Other;
    QString place_;
    QString userText_;
};

// Error numbers of file access, as users know them.
inline constexpr int FileNotFound = 53;
inline constexpr int PermissionDenied = 70;
inline constexpr int PathFileAccessError = 75;
inline constexpr int NotATransferFile = 3343;
inline constexpr int NoTransferKey = 3265;

// "KX-" + the first five characters of the name (blanks and characters a FAT name cannot hold
// become "_"), upper-cased, + ".MDB".
QString FileName(const QString& cNombreAlumno);
// "KX-" + 0 to 5 characters + ".MDB", case ignored.
bool IsTransferFileName(const QString& name);
// The transfer files of a volume's root (regular files only), by name; throws Error when the
// root cannot be read.
QStringList TransferFiles(const QString& root);
// The files of a volume's root whose names end in `suffix` (case ignored), by name; throws
// Error when the root cannot be read.
QStringList FilesEndingIn(const QString& root, const QString& suffix);

// Progress: called once per step of the work.
using Step = std::function<void()>;

// Writes the student's transfer file into `root` (old transfer files there are deleted first),
// then, with `removeRows`, deletes his ALUMNOS, EJER_ALUM and EJER_LETRAS rows from the main
// database in one transaction, only after the file is complete. Returns the file's path.
QString Export(Cliente& main, int code, const QString& cNombreAlumno, const QString& root,
               bool removeRows, const Step& step = {});

// The outcome of reading a transfer file.
struct Import
{
    int code = 0;           // the new student's code
    bool verified = false;  // the file's MAC matched
};

// Adds the transfer file's student as a new student with his results, in one transaction.
// `acceptUnverified` is asked when the file's MAC does not match (missing: refused). The file
// is read from a temporary copy, so a write-protected volume imports too.
Import ImportFile(Cliente& main, const QString& file, const std::function<bool()>& acceptUnverified,
                  const Step& step = {});

// The MAC of a transfer database's three tables under the main database's secret (made on
// first use). Throws Error when the main database has no table for the secret.
QByteArray Seal(Cliente& main, Cliente& transfer);

} // namespace StudentTransfer
