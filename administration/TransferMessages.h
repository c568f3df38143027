#pragma once

#include <QString>
#include <QStringList>

// What the roads of a student's transfer file tell the user (export, import, the key-diskette
// save and login, the school's transfer key in the settings): what happened and what to do, in
// Spanish, Catalan or English. Folders and files are named as the user sees them.
namespace TransferMessages {

enum class Text {
    // Export; every one of them but StudentMissing ends saying the student's data stayed here.
    NoVolume,          // no volume to choose
    VolumeMissing,     // %1 volume
    VolumeReadOnly,    // %1 volume
    VolumeFull,        // %1 volume
    VolumeWriteFailed, // %1 file
    CheckFailed,       // %1 file
    OtherFilesLeft,    // %1 file left, %2 volume
    NoSchoolKey,
    StudentMissing,
    ChangedMeanwhile,
    DatabaseFailure,   // %1 the database's own explanation
    // Import.
    FileMissing,       // %1 file
    FileUnreadable,    // %1 file
    TooLarge,          // %1 file, %2 its size in MB, %3 the limit in MB
    NotTransferFile,   // %1 file
    NoStudentInFile,   // %1 file
    Modified,          // %1 file
    OtherKey,          // %1 file, %2 the file's check code, %3 this workstation's
    NoSchoolKeyHere,   // %1 file
    EarlierVersion,    // %1 file
    BadRow,            // %1 file, %2 table, %3 row, %4 field, %5 why
    ImportDatabaseFailure, // %1 the database's own explanation
    // The teacher's question before taking in a file that did not verify.
    ImportAnyway,
    // The key-diskette save that reached no volume.
    NotSaved,
    // The settings screen.
    KeyCaption,        // label of the key box
    KeyPlaceholder,
    KeyTip,            // tooltip of the key box
    KeyCode,           // tooltip of the check code beside it
    KeyNone,
    KeyTooShort,       // %1 the shortest length
    KeyNeededForDisket,
    KeyNotStored,
};

// The text in `language` (0 Spanish, 1 Catalan, 2 English; anything else Spanish) with the
// arguments put in.
QString Get(Text text, int language, const QStringList& arguments = {});
// The same in the language of the running program.
QString Get(Text text, const QStringList& arguments = {});
// The language of the running program (0 when none is loaded).
int Language();

} // namespace TransferMessages
