#pragma once

#include <QString>

// The plain message a typing screen shows when Caps Lock is on at a start.
inline const QString capsLockText = QStringLiteral(
    "El teclado está activado en mayusculas \r\rPara empezar a realizar el ejercicio debe \r"
    "poner el teclado en minusculas ");
