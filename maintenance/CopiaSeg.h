#pragma once

#include "maintenance/BackupScreen.h"

// The backup screen: a compressed backup of the database into a file the teacher chooses
// (today's automatic backup by default). Spanish in every language; it says nothing itself:
// the backup routine reports a failure, and the screen then stays open.
//
//   CopiaSeg screen(parent);
//   screen.Activar();                 // modal
class CopiaSeg : public BackupScreen
{
    Q_OBJECT

public:
    explicit CopiaSeg(QWidget* parent = nullptr);

    void Activar();

private:
    void chooseFile();
    void makeBackup();
};
