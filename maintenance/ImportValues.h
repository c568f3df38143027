#pragma once

#include "maintenance/ImportTables.h"
#include "maintenance/PreviousDatabase.h"

#include <QVariant>

// The value a column of this version takes for a value of the previous version's database.
// Null stays Null (the caller puts a NOT NULL column's default in its place). The password
// kinds are not converted here: they never take the source's value as it is.
QVariant importedValue(const PreviousValue& value, ImportColumnKind kind);

// A column default as the schema states it ("0", "'texto'", NULL) turned into a value.
QVariant declaredDefault(const QString& declared);
