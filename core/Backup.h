#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <QList>

#include <functional>

class Cliente;
class QProgressBar;
struct DayArchivePrint;

// The backup of the database: the automatic backup of the day made at exit and the backup
// chosen on the backup screen.
//
// The copy is taken from the open database by the engine (a consistent snapshot written to a
// temporary file in the target folder, then renamed), so the database stays open throughout and
// a failure leaves it open and untouched. A target that is the live database, or another
// language's database beside it, is refused.

// What one call of Fer_Copia did.
struct BackupOutcome
{
    enum State {
        Made,        // the copy was made (and CONFIG copia stamped when CONFIG has a row)
        AlreadyMade,    // the backup of the day already exists: nothing was done
        Failed,      // nothing usable was made; Error says why (the user has been told)
        Stopped      // the user stopped it: nothing was made or changed, and nothing said
    };
    State state = Failed;
    QString file;  // the file written: the archive when compressing
    QString error;
    bool made() const { return state == Made; }
};

// The weekday folder names, Sunday first.
QString WeekdayFolderName(const QDate& date);

// The path of the backup of the day inside `backupFolder`: weekday folder, then the date as
// ddmmyy with ".zip" (compressed) or ".mdb". The per-language databases share the backup
// folder, so each gets its own name: the date alone for "Pulsoria.MDB", the date, "_" and the
// database's file name without extension for any other (`database`, a path or a bare name;
// empty counts as "Pulsoria.MDB"). Creates the backup folder and the weekday folder when they
// are missing, each like the folder it is made in (core/SharedFolders.h); where another account's
// folder, file or link stands at the weekday folder's name, the name is in a folder of the
// weekday's own beside it (core/DayBackupFolders.h). The first form uses today, cCarpetaCopia and cRutaBD.
QString Nom_Copia_Diaria(bool lComprimir);
QString Nom_Copia_Diaria(bool lComprimir, const QDate& date, const QString& backupFolder,
                         const QString& database = QString());

// What a backup of the day's name tells of its database: the part after the date, "" for
// "Pulsoria.MDB" (or empty), "_" and the file name without extension for any other database.
QString DayBackupSuffix(const QString& database);
// Whether `fileName` is named as a backup of the day of `database` (date, that database's
// suffix, ".zip" or ".mdb", case ignored); such a name's date, else an invalid date.
QDate DayBackupDate(const QString& fileName, const QString& database);
// The language mark (see db/LanguageMark.h) that a backup of the day's name gives:
// "150325_CATALA.zip" gives "CATALA.MDB", a bare "150325.zip" "Pulsoria.MDB"; empty for any
// other name.
QString DayBackupLanguageMark(const QString& fileName);

// Copies the open database into `cDestino` (a name ending in ".mdb"; empty: the backup of the
// day, made once a day). With `lComprimir` the copy is compacted and packed, with every other
// ".mdb" of its folder, into the archive of the same name ending in "zip", and the ".mdb" is
// removed. The backup of the day is compacted and packed alone in a work folder of its own
// (core/BackupWorkFolder.h) and its archive moved into place whole, whatever disks the work
// folder and the weekday folder are on, after the folders of killed jobs are cleared
// (RemoveBackupLeftovers); a weekday folder that cannot be made is told by the folder to blame,
// and a failure in the work folder by that folder. The weekday folder is held open from its
// check to the archive's rename. Another account's folder, file or link where the weekday folder
// or "TMP" belongs stops no backup: the archive goes into a folder of the weekday's own, the work
// into the weekday folder, and a box names what stood there. It is made once a day into
// `backupFolder` (see DayBackupMade), by one program of the school at a time: on a server its
// turn is the server's (ServerPresence::TakeDayBackupTurn), waited for while another program
// holds it, up to DayBackupTurnWaitMs, after which this one makes it unless the archive is there
// by then as one the school's data records (AlreadyMade), and a turn still held then fails, told
// as such; on a shared file the turn is a lock on the database (Cliente::TryDayBackupTurn),
// waited for while another exit makes the archive, within a bound: once the archive is there,
// nothing is made (AlreadyMade), and a turn still held at the bound is told. A later exit makes
// it where it is still missing. The archive put in place is recorded in the school's data
// (DAY_BACKUPS, core/DayArchive.h) with the stamp; a job that fails looks again, and says
// AlreadyMade when another exit's recorded archive is there by then. The progress bar, when
// given, runs from 0 to 10, and the window repaints as it
// goes. `stop`, when given, is asked as it goes whether the user wants to stop (the window
// then takes input too): stopped, nothing is left of the copy and nothing stamped (Stopped).
// After a copy CONFIG `copia` gets "dd/mm/yy hh:mm". A failure is shown to the user (critical
// box) and returned; the database is open afterwards whatever happens. A computer without
// descriptors to spare is told as such before anything is begun.
BackupOutcome Fer_Copia(const QString& cDestino, bool lComprimir, QProgressBar* oProgreso,
                        const std::function<bool()>& stop = {});

// The same with everything it depends on given (tests): the client whose open database is
// copied, the backup folder and the moment of the backup.
BackupOutcome Fer_Copia(Cliente& cliente, const QString& cDestino, bool lComprimir,
                        QProgressBar* oProgreso, const QString& backupFolder, const QDateTime& now,
                        const std::function<bool()>& stop = {});

// How long a backup of the day on a server waits for the turn another program holds. Tests
// shorten it (0: this again).
constexpr int DayBackupTurnWaitMs = 60000;
void setDayBackupTurnWaitMs(int ms);

// Whether the backup of the day of the open database is made already: its archive is in
// `backupFolder` (the weekday folder, or a folder of the weekday's own beside it:
// core/DayBackupFolders.h), where the restore screen offers it, as one the school's data records
// (core/DayArchive.h): a few reads, never the database inflated, and no folder made. CONFIG
// `copia` does not tell: the backup screen stamps it for a backup into any folder. In two halves
// for a caller that keeps the file work off the window's thread: the records, read on the
// client's thread, then whether the archive is there as one of them, file work only.
bool DayBackupMade(Cliente& cliente, const QString& backupFolder, const QDateTime& now);
QList<DayArchivePrint> DayBackupRecords(Cliente& cliente, const QDateTime& now);
bool DayBackupThere(const QString& backupFolder, const QString& database, const QDate& date,
                    const QList<DayArchivePrint>& recorded);

// Whether `archive` is a whole backup of the day of this program's (DayArchivePrintOf): a file
// of its own (not a link), bounded as the restore bounds an archive, whose one entry, the
// archive's name with ".mdb", begins as a database of this program. Which school's it is, only
// the records tell.
bool WholeDayBackup(const QString& archive);

// Whether the program's exit makes the backup of the day. On a shared file every exit does (its
// backup folder is below the database's folder, one for the school), and none may leave it. On
// a server only an exit with the teacher's rights does, into that workstation's backup folder,
// where the teacher's restore screen finds it: a student's exit never waits on a copy of the
// whole school. The teacher may leave it there; a later teacher's exit that day makes it.
bool DayBackupAtExit(bool server, bool teacherRights);

// Whether `target` (or the archive named after it) would overwrite the live database or a
// per-language database in the same folder.
bool ForbiddenTarget(const QString& target, const QString& liveDatabase);
