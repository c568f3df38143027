#pragma once

#include <QFileDialog>
#include <QString>

// The folder chooser of the settings screen (folder of the dictation recordings): a folder
// dialog that starts in the program's current folder. After it closes, cDirectorio holds the
// chosen folder followed by "/", or the empty text when the user cancelled or closed it.
//
//   Fondo fondo(this);
//   fondo.exec();
//   if (!fondo.cDirectorio.isEmpty()) txtAudio->setText(fondo.cDirectorio);
class Fondo : public QFileDialog
{
    Q_OBJECT

public:
    explicit Fondo(QWidget* parent = nullptr);

    QString cDirectorio;

    // The captions of the current language (the Spanish design texts stay for Spanish).
    void Traduccio();

    // The result form of a chosen folder: trimmed, then one "/" at its end.
    static QString resultOf(const QString& folder);

    void done(int result) override;
};
