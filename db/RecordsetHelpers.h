#pragma once

#include <QList>
#include <QStringList>

class Recordset;

// Field type code of a text field, the one the printouts use.
constexpr int adBSTR = 8;

// Makes `recordset` a new, empty, updatable in-memory table with these fields (in this order),
// ready for AddNew; this is the table a printout is built from and handed to the report
// output. Types and sizes are accepted for the callers that pass them; every field holds any
// value, as the printouts only store texts.
void Crear_Recordset(Recordset& recordset, const QStringList& names, const QList<int>& types = {},
                     const QList<int>& sizes = {});

// Deletes every row of a recordset (nothing for an empty one).
void Esborrar_Registres(Recordset& recordset);
