#pragma once

#include "db/DatabaseError.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

struct RecordsetData;
class Recordset;

// One equality test of a find: field name (case ignored) and the value it must hold.
// A list of them is a conjunction: FindFirst({{"CURSO", 3}, {"LECCION", 2}}).
struct Criterion
{
    QString field;
    QVariant value;
};
using Criteria = QList<Criterion>;

// A field of the current row of a Recordset, by name or position.
// Null is an invalid QVariant (QVariant()); SQL NULL always reads as that.
class Field
{
public:
    QString Name() const;
    // The value of the current row, or of the edit buffer between AddNew/Edit and Update.
    // Throws NoCurrentRecord at EOF/BOF, RecordIsDeleted after Delete.
    QVariant Value() const;
    // Only between AddNew/Edit and Update (else UpdateWithoutEdit); a field without a column of
    // the recordset's table behind it (an expression, an alias) throws FieldNotUpdatable.
    void setValue(const QVariant& value);
    Field& operator=(const QVariant& value)
    {
        setValue(value);
        return *this;
    }
    // Copies the other field's value (rs.Fields("a") = other.Fields("b")), never the handle.
    Field& operator=(const Field& other)
    {
        setValue(other.Value());
        return *this;
    }
    Field(const Field&) = default;

    bool IsNull() const { return Value().isNull(); }
    // Conversions of the value; Null gives the empty text, 0 or false.
    QString toString() const { return Value().toString(); }
    int toInt() const { return Value().toInt(); }
    qlonglong toLongLong() const { return Value().toLongLong(); }
    double toDouble() const { return Value().toDouble(); }
    bool toBool() const { return Value().toBool(); }

private:
    friend class Recordset;
    Field(std::shared_ptr<RecordsetData> data, int index) : data_(std::move(data)), index_(index) {}
    std::shared_ptr<RecordsetData> data_;
    int index_;
};

// The rows of a query or table, as the program's screens walk and edit them.
//
// - Every row of the result is read when the recordset opens, so RecordCount() is complete
//   at once; the cursor starts on the first row (EOF and BOF both true when there is none).
// - A Recordset is a handle: copies share one cursor and one set of rows, like an object
//   reference; a default-constructed one is "Nothing".
// - Recordsets from Cliente::ObrirRecordset on one table (a table name, or a SELECT from one
//   table without DISTINCT, GROUP BY, UNION, joins or aggregates) are updatable: AddNew, Edit,
//   Update and Delete write that table at once, each value as a bound parameter. Other queries
//   are read-only (Updatable() false; writes throw NotUpdatable). A table of a server schema
//   set up by an earlier release, before every table had a key, is read-only too until the
//   owner of the data opens the program once (writes throw ServerKeysMissing).
// - A detached recordset (constructed from a field list) has no table behind it: rows are
//   added, edited and deleted in memory only (printouts build their data this way).
// - Moves follow the classic rules: MoveNext at EOF, MovePrevious at BOF, MoveFirst/MoveLast
//   on an empty recordset and Move(n) without a current row throw NoCurrentRecord; MoveNext
//   from the last row reaches EOF and MovePrevious from the first row reaches BOF.
// - After Delete there is no current row until the next move; MoveNext then lands on the row
//   that followed the deleted one.
// - After AddNew + Update the new row is appended at the end (MoveLast reaches it) and the
//   cursor returns to the row that was current before AddNew.
// - Engine errors throw DatabaseError with the engine's number (see DatabaseError.h).
//
// End-of-file and beginning-of-file are Eof() and Bof(): EOF is a macro of the C library.
class Recordset
{
public:
    // "Nothing": no rows, no fields; every operation but IsNothing() throws ObjectClosed.
    Recordset();
    // A detached, empty, open recordset with these fields (in this order), ready for AddNew.
    explicit Recordset(const QStringList& fieldNames);

    bool IsNothing() const;
    bool IsOpen() const;
    // True when AddNew/Edit/Delete may be used.
    bool Updatable() const;

    // Fields
    int FieldCount() const;
    QStringList FieldNames() const;
    bool HasField(const QString& name) const;
    // By name, case ignored; an unknown name throws ItemNotFound.
    Field Fields(const QString& name) const;
    // By position, 0 to FieldCount() - 1.
    Field Fields(int index) const;

    // Rows and cursor
    int RecordCount() const;
    bool Eof() const;
    bool Bof() const;
    void MoveFirst();
    void MoveNext();
    void MovePrevious();
    void MoveLast();
    // n rows forward (negative: backward) from the current row; past either end gives EOF or
    // BOF. Move(0) re-reads the current row from the database.
    void Move(int n);

    // Changes
    void AddNew();
    void Edit();
    // Writes the edit buffer. The row's fields then read as the table holds it (counters and
    // defaults included): it is read back when one of its fields is first read.
    void Update();
    // Drops the edit buffer of AddNew/Edit.
    void CancelUpdate();
    // Deletes the current row.
    void Delete();
    // 0 none, 1 editing (Edit), 2 adding (AddNew).
    int EditMode() const;
    // Pessimistic locking as requested by the edit bar. Every Update is one atomic write that
    // holds the database's write lock only while it runs; the flag is kept for callers that
    // read it back.
    bool LockEdits() const;
    void setLockEdits(bool on);

    // Moves to the first row whose fields equal every criterion (text compared without regard
    // to case, numbers by value, Null only equals Null). Returns true when found; otherwise
    // NoMatch() is true and the cursor stays where it was.
    bool FindFirst(const Criteria& criteria);
    bool NoMatch() const;

    // Releases the rows; any later use but IsNothing()/IsOpen() throws ObjectClosed.
    void Close();

private:
    friend class Cliente;
    friend class Field;
    explicit Recordset(std::shared_ptr<RecordsetData> data);
    // Runs the query on the named connection and reads every row (Cliente::ObrirRecordset).
    static Recordset open(const QString& connectionName, const QString& sqlOrTable,
                          const QVariantList& values);
    RecordsetData& data() const;
    std::shared_ptr<RecordsetData> d_;
};
