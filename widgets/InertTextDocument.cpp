/*
 * Answers each request by its type alone, ignoring the name: a transparent pixel, an empty style
 * sheet or empty bytes.
 */
#include "widgets/InertTextDocument.h"

#include <QImage>

InertTextDocument::InertTextDocument(QObject* parent) : QTextDocument(parent)
{
}

QVariant InertTextDocument::loadResource(int type, const QUrl&)
{
    if (type == ImageResource) {
        QImage nothing(1, 1, QImage::Format_ARGB32);
        nothing.fill(Qt::transparent);
        return nothing;
    }
    if (type == StyleSheetResource)
        return QString();
    return QByteArray();
}
