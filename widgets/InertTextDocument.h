#pragma once

#include <QTextDocument>

// A rich text document that loads nothing a text names: no file, device, image, style sheet or
// URL. Texts come from other workstations and other users, so an <img src> or a style sheet
// link must neither read a local file into the document (or a printout) nor hang on a device.
// Every image is an empty one of one pixel: Qt reads an image's file itself when the document
// gives none, so an empty answer is not enough.
class InertTextDocument : public QTextDocument
{
public:
    explicit InertTextDocument(QObject* parent = nullptr);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};
