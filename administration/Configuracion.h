#pragma once

#include "administration/SettingsScreen.h"

#include <QInputDialog>
#include <QString>

// The teacher's settings screen (SettingsScreen), which also serves start-up in its
// database-location mode: with Inicial set, Activar() tells that the database was not found,
// lets the user pick the file and leaves its full path in Path (empty when cancelled or not an
// .MDB file) without showing the screen and without reading the database.
//
//   Configuracion settings(mainWindow);
//   if (settings.Activar() == SettingsScreen::LeaveProgram) { /* first run abandoned */ }
class Configuracion : public SettingsScreen
{
    Q_OBJECT

public:
    explicit Configuracion(QWidget* parent = nullptr);

    // True selects the database-location mode for the next Activar().
    bool Inicial = false;
    // Result of the database-location mode.
    QString Path;
    // With Inicial set and the address of a data server that could not be used here, the
    // location mode lets the teacher correct that address instead (DialegServidor); the
    // address accepted is left here, the one given when cancelled.
    QString Servidor;
    QInputDialog* DialegServidor = nullptr;

    // The normal and first-run openings answer as SettingsScreen::Activar; the
    // database-location mode answers Cancelled and leaves its result in Path.
    int Activar();

private:
    QString locateDatabase();
    QString locateServer(const QString& current);
};
