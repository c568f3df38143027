#pragma once

#include <QByteArray>
#include <QtPlugin>

namespace word {
class Document;
}

// The XML streams of an OpenDocument text, made by the word-processor plug-in (libodfgen) so
// that the program itself does not load its libraries until a document is written.
// OdtPackage packs them.
class OdtWriter
{
public:
    struct Streams
    {
        QByteArray content;
        QByteArray styles;
        QByteArray meta;
        QByteArray manifest;
    };

    virtual ~OdtWriter() = default;
    virtual Streams streams(const word::Document& document) = 0;
};

#define OdtWriter_iid "org.pulsoria.OdtWriter/1"
Q_DECLARE_INTERFACE(OdtWriter, OdtWriter_iid)
