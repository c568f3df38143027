#pragma once

// What the Access reader's helper program tells the jet plug-in, and the bounds it runs under.
// libmdb loops without end on some damaged files (a catalogue's property block or long value
// that comes back on itself allocates until the machine swaps), so it runs only in the helper,
// never in the program: the helper reads a file image from its standard input under a bound of
// memory and of processor time set before it reads a byte, and writes records to its standard
// output, each a 32-bit little-endian length of what follows: a kind byte and a QDataStream
// payload.
//
//   pulsoria-jet-reader tables        a Table record per table of the file (Jet's system tables
//                                     left out), each followed by its Column records, or by
//                                     TableDamaged when its definition cannot be read; then End
//   pulsoria-jet-reader rows <table>  a Row record per row of the table, then End
// Either may end with a Failure record instead of End.

#include <QDataStream>

namespace JetRecords {

// The helper's file name; it is installed beside the plug-in.
inline constexpr char HelperName[] = "pulsoria-jet-reader";

enum class Kind : quint8 {
    Table = 'T',        // name
    Column = 'C',       // name, type (PreviousValue::Type)
    TableDamaged = 'D', // (none): the last table's definition cannot be read
    Row = 'R',          // a Value per column
    End = 'E',          // (none): all was read
    Failure = 'F',      // a Failure, then for BadDate: table, row (qint64), field
};

enum class Failure : quint8 { Unreadable = 1, Damaged, TableMissing, BadDate };

// A value's tag in a Row record, then: WholeNumber qint64, Real double, Text UTF-8 QByteArray,
// YesNo bool, DateTime the Julian day (qint64) and the milliseconds into it (qint64), Bytes
// QByteArray; nothing for Null.
enum class Tag : quint8 { Null = 0, WholeNumber, Real, Text, YesNo, DateTime, Bytes };

inline constexpr QDataStream::Version StreamVersion = QDataStream::Qt_6_0;

// A record's length and kind byte, before its payload.
inline constexpr int Header = 5;

// The bounds, from the size of the file read. The memory (address space) holds the helper and
// its libraries, the image it maps, and a row being written with its longest value in each of
// its forms (its pages, the text, the record growing); libmdb reads about 50 MB of a file a
// second, so its time bound leaves it more than twenty times what a file of that size takes.
// Past either the helper is killed and the file refused as damaged.
inline quint64 memoryBound(qint64 fileSize) { return (quint64(256) << 20) + 12 * quint64(fileSize); }
inline quint64 processorSeconds(qint64 fileSize) { return 5 + quint64(fileSize >> 20); }

// The longest record the plug-in takes: the values of a row are read from one page, bar its
// memo and OLE values, whose pages together are at most the file, and whose text at most
// doubles on its way to UTF-8 (a compressed Latin-1 character); a record longer than that
// reads pages twice over, which only damage does.
inline qint64 recordBound(qint64 fileSize) { return 2 * fileSize + (qint64(64) << 10); }

// How long the plug-in waits for the helper, all its waits together: the helper only ever
// works (it reads no file), so this is the bound of its processor time, and a machine loaded
// many times over.
inline qint64 waitMilliseconds(qint64 fileSize) { return 60'000 + 10'000 * qint64(processorSeconds(fileSize)); }

} // namespace JetRecords
