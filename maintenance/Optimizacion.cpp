/*
 * Offers compaction of the database as a small screen: the base class receives the Spanish texts,
 * translation may replace them, and the accept button runs Compactar_BD. A database error is
 * reported under the screen's title before the screen closes.
 */
#include "maintenance/Optimizacion.h"

#include "core/Compaction.h"
#include "core/ProgramState.h"
#include "db/DatabaseError.h"
#include "localisation/CIdioma.h"
#include "maintenance/MaintenanceFailures.h"

#include <QLabel>
#include <QPushButton>

Optimizacion::Optimizacion(QWidget* parent)
    : DatabaseJobScreen(QStringLiteral("Optimizacion"), QStringLiteral("Optimización de resultados del alumno"),
                        QStyle::SP_DriveHDIcon,
                        QStringLiteral("Este proceso realizará una optimización de los ficheros "
                                       "que utiliza el programa Pulsoria Pro para Windows. De "
                                       "esta forma, conseguirá aumentar la rapidez de los "
                                       "listados."),
                        QStringLiteral("No olvide que si está utilizando Pulsoria Pro en red no "
                                       "puede haber nadie dentro del programa. En caso que "
                                       "hubiera algún alumno el proceso de optimización no se "
                                       "podría realizar."),
                        parent)
{
    finishLayout(nullptr);
    connect(cmdAceptar, &QPushButton::clicked, this, &Optimizacion::cmdAceptar_Click);
    // Called from this constructor's body, where virtual calls already reach this class's own
    // translateTexts.
    Traduccio();
}

void Optimizacion::translateTexts()
{
    // Without a catalogue section for this screen the pointer is null and the Spanish texts given
    // to the constructor stay.
    if (const COptimiza* t = oIdioma->frmOptimiza()) {
        setWindowTitle(t->Caption());
        Label1->setText(t->EsteProceso());
        Label2->setText(t->NoOlvide());
    }
}

// Somebody inside gets message 85 from Compactar_BD itself; the screen closes either way.
void Optimizacion::cmdAceptar_Click()
{
    // The error is caught here so that it does not leave a slot called by Qt's event handling.
    try {
        Compactar_BD();
    } catch (const DatabaseError& error) {
        ReportMaintenanceFailure(MaintenanceTask::Compaction, error, windowTitle());
    }
    accept();
}
