/*
 * Replaces a handle with a new detached recordset, leaving its other copies on their old rows, and
 * empties recordsets row by row.
 */
#include "db/RecordsetHelpers.h"

#include "db/Recordset.h"

void Crear_Recordset(Recordset& recordset, const QStringList& names, const QList<int>&,
                     const QList<int>&)
{
    recordset = Recordset(names);
}

void Esborrar_Registres(Recordset& recordset)
{
    if (recordset.RecordCount() <= 0)
        return;
    recordset.MoveFirst();
    while (!recordset.Eof()) {
        recordset.Delete();
        recordset.MoveNext();
    }
}
