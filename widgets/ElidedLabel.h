#pragma once

class QLabel;

// Makes a one-line, plain-text label show a long text cut with "…" at its end instead of
// widening its window: the layout no longer asks for the text's width, and the label paints
// the part that fits. The label keeps its whole text (text(), tooltip). Safe to call twice.
void ElideLabel(QLabel* label);
