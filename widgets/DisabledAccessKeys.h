#pragma once

class QWidget;

// Makes the access key (Alt+letter) of a greyed button of `screen` type nothing: with its
// button disabled Qt hands the key to the field with the focus as text, so a teacher pressing
// Alt+N out of habit on a screen already adding gets an "n" in the name. A key that some
// usable button of the screen also answers to, and a letter typed without Alt, go as before.
// Lasts as long as `screen`.
void SwallowDisabledAccessKeys(QWidget* screen);
