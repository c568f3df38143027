#pragma once

#include "core/ZIP.h"
#include "db/Cliente.h"
#include "maintenance/BackupScreen.h"

class QTreeWidget;
class QTreeWidgetItem;

// The restore screen: puts an automatic backup (chosen by its weekday) or any backup file,
// archive or database, back in place of the database, which stays open throughout. Spanish in
// every language.
//
//   RecuperarCopia screen(parent);
//   screen.Activar();                 // modal
class RecuperarCopia : public BackupScreen
{
    Q_OBJECT

public:
    explicit RecuperarCopia(QWidget* parent = nullptr);

    void Activar();

    // The seven weekday folders, Monday first; each item's data (Qt::UserRole) is its day
    // number as text, "1" for Sunday to "7" for Saturday.
    QTreeWidget* oTree;

    // Bounds on the archive unpacked and the free space kept on the database's disk (tests
    // make them small).
    ZipLimits archiveLimits = BackupZipLimits;
    qint64 diskReserve = Cliente::DiskReserveBytes;

private:
    void chooseDay(QTreeWidgetItem* node);
    void chooseFile();
    void restore();
    bool confirmed();
    void step(int value);
    void fail(const QString& text, const QString& title);

    bool m_choosing = false;
};
