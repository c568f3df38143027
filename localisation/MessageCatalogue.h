#pragma once

#include <QString>

#include <span>

// The numbered messages in Catalan and English. Texts carry a carriage return for each line
// break, "{1}" where the first insert goes and "{Nom_MDB}" where the language's database name
// goes. An empty title keeps the caller's; "{1}" as a title takes the first insert.
struct CatalogueMessage
{
    int code;
    const char* catalan;
    const char* english;
    const char* titleCatalan;
    const char* titleEnglish;
};

// Generated from messages.tsv, ordered by code.
std::span<const CatalogueMessage> messageCatalogue();

// The message of `code`, nullptr when the catalogue has none.
const CatalogueMessage* findCatalogueMessage(int code);

// Puts the inserts into a catalogue text or title (one pass, so an insert is never expanded).
QString expandCatalogueText(const char* text, const QString& insert1, const QString& nomMdb);
