#pragma once

#include <QString>

class Cliente;
class KeyboardLayoutTable;

// An exercise's model text for the keyboard layout in use: every character goes through the
// layout's accent substitution, and also through its letter substitution when table CONVEJER
// lists the exercise for that layout (looked up only for course, lesson and exercise >= 1).
QString Convertir_Texte(const QString& text, int course, int lesson, int exercise);
QString Convertir_Texte(Cliente& cliente, const KeyboardLayoutTable& keyboard, const QString& text,
                        int course, int lesson, int exercise);
