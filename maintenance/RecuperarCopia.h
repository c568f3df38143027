#pragma once

#include "core/ZIP.h"
#include "db/Cliente.h"
#include "maintenance/BackupScreen.h"

class QTreeWidget;
class QTreeWidgetItem;

// The restore screen: puts an automatic backup (chosen by its weekday) or any backup file,
// archive or database, back in place of the database, which stays open throughout. The restore
// runs on a thread of its own (a Cliente of its own, this program alone inside); the window
// repaints and its gauge moves meanwhile, while its controls are disabled and it cannot be
// closed. It unpacks and checks in a work folder of its own below the backup folder's "TMP" and
// removes only that: the chosen file, and anything else there, is never touched. Spanish in
// every language.
//
//   RecuperarCopia screen(parent);
//   screen.Activar();                 // modal
class QLabel;

class RecuperarCopia : public BackupScreen
{
    Q_OBJECT

public:
    explicit RecuperarCopia(QWidget* parent = nullptr);

    void Activar();

    // The seven weekday folders, Monday first; each item's data (Qt::UserRole) is its day
    // number as text, "1" for Sunday to "7" for Saturday.
    QTreeWidget* oTree;
    // Names a newer archive of the weekday that is not whole, passed over for the one offered.
    QLabel* lblDamaged = nullptr;

    // Bounds on the archive unpacked and the free space kept on the database's disk (tests
    // make them small).
    ZipLimits archiveLimits = BackupZipLimits;
    qint64 diskReserve = Cliente::DiskReserveBytes;

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void chooseDay(QTreeWidgetItem* node);
    void offerDay(int day);
    void chooseFile();
    void restore();
    // `shownWork` gets the folder the job worked in, told of a failure there.
    void restoreWith(Cliente& cliente, const QString& file, const QString& type, const QString& liveMark,
                     QString& copyMark, QString& shownWork);
    bool confirmed();
    void step(int value);
    void fail(const QString& text, const QString& title);
    void setBusy(bool busy);

    bool m_choosing = false;
    bool m_busy = false;
};
