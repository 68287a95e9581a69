#pragma once
// The one data-set interface of the program. Every table-shaped source of
// records is read (and, where it allows, written) through `TDataSet`:
// query results of the database layer, CSV and text files, and the in-memory
// table `TClientDataSet`.
//
// Model: a data set has a fixed list of fields (`FieldDefs`) and a cursor on
// one record at a time. Values of the current record are read and written by
// field index (fast) or by field name (looked up without regard to ASCII case).
// A field value is either null or a value of the field's type.
//
//   for (ds.First(); !ds.Eof(); ds.Next())
//       sum += ds.FieldByName("X").AsFloat();
//
// Conversions of the typed getters (the same for every data set):
//   - a null value reads as 0, 0.0, false, the empty text or an invalid date;
//   - numbers read as text with '.' and up to 15 significant digits; dates as
//     ISO 8601 text; Booleans as "True"/"False";
//   - text read as a number must be a whole valid number written with '.'
//     (leading and trailing blanks allowed), else EDatabaseError;
//   - a float read as an integer is rounded to the nearest (halves to even);
//   - text read as a Boolean: "True"/"False"/"Yes"/"No"/"1"/"0" (any case).
// Data sets that store values natively override the getters for speed; the
// results stay the same.
//
// Errors are `EDatabaseError` (a std::runtime_error): an unknown field name
// ("Field 'X' not found"), a field index out of range, a conversion that
// cannot be made, an edit of a read-only data set.
#include "kvErrors.h"
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <vector>

// Data type of a field. The order is fixed; never reorder (ordinals may be
// stored by callers).
enum class TFieldType : std::uint8_t {
    ftUnknown,
    ftString,
    ftSmallint, // 16-bit signed
    ftInteger,  // 32-bit signed
    ftWord,     // 16-bit unsigned
    ftBoolean,
    ftFloat, // double
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftAutoInc, // 32-bit signed, assigned by the source
    ftBlob,
    ftMemo,
    ftWideString,
    ftLargeint, // 64-bit signed
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
    ftWideMemo,
    ftLongWord, // 32-bit unsigned
    ftShortint, // 8-bit signed
    ftByte,     // 8-bit unsigned
    ftExtended,
    ftSingle, // float
};

// A set of field types (bit set over the ordinals).
class TFieldTypeSet
{
public:
    constexpr TFieldTypeSet() = default;
    constexpr TFieldTypeSet(std::initializer_list<TFieldType> types)
    {
        for (TFieldType t : types)
            m_bits |= bit(t);
    }
    constexpr bool contains(TFieldType t) const { return (m_bits & bit(t)) != 0; }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr TFieldTypeSet &insert(TFieldType t)
    {
        m_bits |= bit(t);
        return *this;
    }
    constexpr TFieldTypeSet &remove(TFieldType t)
    {
        m_bits &= ~bit(t);
        return *this;
    }
    constexpr TFieldTypeSet operator|(TFieldTypeSet o) const
    {
        TFieldTypeSet r;
        r.m_bits = m_bits | o.m_bits;
        return r;
    }
    constexpr TFieldTypeSet operator&(TFieldTypeSet o) const
    {
        TFieldTypeSet r;
        r.m_bits = m_bits & o.m_bits;
        return r;
    }
    constexpr bool operator==(const TFieldTypeSet &) const = default;

private:
    static constexpr std::uint64_t bit(TFieldType t) { return std::uint64_t(1) << unsigned(t); }
    std::uint64_t m_bits = 0;
};

// Named groups used by many callers.
namespace kv::fieldtypes {
constexpr TFieldTypeSet Integers{TFieldType::ftSmallint, TFieldType::ftInteger,  TFieldType::ftWord,
                                 TFieldType::ftAutoInc,  TFieldType::ftLargeint, TFieldType::ftLongWord,
                                 TFieldType::ftShortint, TFieldType::ftByte};
constexpr TFieldTypeSet Floats{TFieldType::ftFloat,  TFieldType::ftCurrency, TFieldType::ftBCD,
                               TFieldType::ftFMTBcd, TFieldType::ftExtended, TFieldType::ftSingle};
constexpr TFieldTypeSet Numbers = Integers | Floats;
constexpr TFieldTypeSet Texts{TFieldType::ftString, TFieldType::ftWideString, TFieldType::ftMemo,
                              TFieldType::ftWideMemo, TFieldType::ftGuid};
constexpr TFieldTypeSet DateTimes{TFieldType::ftDate, TFieldType::ftTime, TFieldType::ftDateTime,
                                  TFieldType::ftTimeStamp};
} // namespace kv::fieldtypes

// Name of a field type for diagnostics ("ftFloat").
QString FieldTypeName(TFieldType type);

// Definition of one field.
struct TFieldDef
{
    QString Name;
    TFieldType DataType = TFieldType::ftUnknown;
    int Size = 0;          // text length for ftString (0 = unlimited); unused otherwise
    bool Required = false; // no nulls allowed (checked by data sets that edit)

    bool operator==(const TFieldDef &) const = default;
};
using TFieldDefs = std::vector<TFieldDef>;

class EDatabaseError : public kv::EKvError
{
public:
    explicit EDatabaseError(const QString &message);
};

enum class TDataSetState : std::uint8_t { dsInactive, dsBrowse, dsEdit, dsInsert };

// Options of `Locate`.
struct TLocateOptions
{
    bool CaseInsensitive = false; // text compared without regard to case
    bool PartialKey = false;      // text matches when the field's text starts with the key
};

class TDataSet;

// Light handle on one field of a data set (no ownership; valid while the data
// set lives and its fields do not change). Reads and writes the current record.
class TField
{
public:
    TField(TDataSet *dataSet, int index) : m_ds(dataSet), m_index(index) {}

    int Index() const { return m_index; }
    QString FieldName() const;
    TFieldType DataType() const;

    bool IsNull() const;
    QVariant Value() const;
    QString AsString() const;
    double AsFloat() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    bool AsBoolean() const;
    QDateTime AsDateTime() const;

    void SetValue(const QVariant &value) const;
    void SetNull() const;
    void SetAsString(const QString &value) const;
    void SetAsFloat(double value) const;
    void SetAsInteger(int value) const;
    void SetAsLargeInt(qint64 value) const;
    void SetAsBoolean(bool value) const;
    void SetAsDateTime(const QDateTime &value) const;

private:
    TDataSet *m_ds;
    int m_index;
};

class TDataSet
{
public:
    TDataSet() = default;
    TDataSet(const TDataSet &) = delete;
    TDataSet &operator=(const TDataSet &) = delete;
    virtual ~TDataSet();

    // ---- structure ----
    virtual const TFieldDefs &FieldDefs() const = 0;
    int FieldCount() const { return int(FieldDefs().size()); }
    QString FieldName(int field) const;
    TFieldType FieldType(int field) const;
    // Index of the field with this name (ASCII case ignored); -1 when absent.
    int FindFieldIndex(const QString &name) const;
    // As FindFieldIndex, but raises "Field '<name>' not found".
    int FieldIndex(const QString &name) const;
    TField Fields(int field)
    {
        checkField(field);
        return TField(this, field);
    }
    TField FieldByName(const QString &name) { return TField(this, FieldIndex(name)); }
    // Field names in field order.
    QStringList FieldNames() const;

    // ---- state and navigation ----
    virtual TDataSetState State() const { return TDataSetState::dsBrowse; }
    virtual qint64 RecordCount() const = 0;
    bool IsEmpty() const { return RecordCount() == 0; }
    virtual void First() = 0;
    virtual void Next() = 0;
    // True after Next() moved past the last record, or when there is none.
    virtual bool Eof() const = 0;
    // Number of the current record, 0-based; -1 when there is none. Data sets
    // that can only go forward move to a record by going First and Next.
    virtual qint64 RecNo() const = 0;
    virtual void SetRecNo(qint64 recNo);
    virtual void Last();
    virtual void Prior();
    virtual bool Bof() const { return RecNo() <= 0; }

    // Moves to the first record, from the first, whose field holds the value
    // (compared as the field's type; text by the options); true when found.
    // When none is found the cursor stays where it was.
    virtual bool Locate(const QString &fieldName, const QVariant &value, TLocateOptions options = {});

    // Long loops: callers disable controls (attached views stop following the
    // cursor) and enable them again. Counted; nests.
    void DisableControls() { ++m_disableCount; }
    void EnableControls()
    {
        if (m_disableCount > 0)
            --m_disableCount;
    }
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // ---- values of the current record ----
    // By index (fast) and by name. A data set implements the protected
    // read*/write* functions below; these public forms only forward, so a
    // derived class never hides them.
    bool IsNull(int field) const { return readIsNull(field); }
    // The value as a QVariant of the field's type (QString, int, qint64, double,
    // bool, QDate/QTime/QDateTime, QByteArray); a null QVariant for null.
    QVariant Value(int field) const { return readValue(field); }
    QString AsString(int field) const { return readString(field); }
    double AsFloat(int field) const { return readFloat(field); }
    int AsInteger(int field) const { return readInteger(field); }
    qint64 AsLargeInt(int field) const { return readLargeInt(field); }
    bool AsBoolean(int field) const { return readBoolean(field); }
    QDateTime AsDateTime(int field) const { return readDateTime(field); }

    bool IsNull(const QString &name) const { return readIsNull(FieldIndex(name)); }
    QVariant Value(const QString &name) const { return readValue(FieldIndex(name)); }
    QString AsString(const QString &name) const { return readString(FieldIndex(name)); }
    double AsFloat(const QString &name) const { return readFloat(FieldIndex(name)); }
    int AsInteger(const QString &name) const { return readInteger(FieldIndex(name)); }
    qint64 AsLargeInt(const QString &name) const { return readLargeInt(FieldIndex(name)); }
    bool AsBoolean(const QString &name) const { return readBoolean(FieldIndex(name)); }
    QDateTime AsDateTime(const QString &name) const { return readDateTime(FieldIndex(name)); }

    // ---- editing (read-only data sets raise "Cannot modify a read-only data set") ----
    virtual bool CanModify() const { return false; }
    virtual void Append(); // new record at the end, in dsInsert
    virtual void Insert(); // new record before the current one, in dsInsert
    virtual void Edit();   // current record into dsEdit
    virtual void Post();   // store the edited or new record
    virtual void Cancel(); // drop the edits of the current record
    virtual void Delete(); // remove the current record

    // Setters work in dsEdit or dsInsert. The value is converted to the
    // field's type by the getters' rules; a null QVariant sets null.
    void SetValue(int field, const QVariant &value) { writeValue(field, value); }
    void SetNull(int field) { writeNull(field); }
    void SetAsString(int field, const QString &value) { writeString(field, value); }
    void SetAsFloat(int field, double value) { writeFloat(field, value); }
    void SetAsInteger(int field, int value) { writeInteger(field, value); }
    void SetAsLargeInt(int field, qint64 value) { writeLargeInt(field, value); }
    void SetAsBoolean(int field, bool value) { writeBoolean(field, value); }
    void SetAsDateTime(int field, const QDateTime &value) { writeDateTime(field, value); }

    void SetValue(const QString &name, const QVariant &value) { writeValue(FieldIndex(name), value); }
    void SetNull(const QString &name) { writeNull(FieldIndex(name)); }
    void SetAsString(const QString &name, const QString &value) { writeString(FieldIndex(name), value); }
    void SetAsFloat(const QString &name, double value) { writeFloat(FieldIndex(name), value); }
    void SetAsInteger(const QString &name, int value) { writeInteger(FieldIndex(name), value); }
    void SetAsLargeInt(const QString &name, qint64 value) { writeLargeInt(FieldIndex(name), value); }
    void SetAsBoolean(const QString &name, bool value) { writeBoolean(FieldIndex(name), value); }
    void SetAsDateTime(const QString &name, const QDateTime &value) { writeDateTime(FieldIndex(name), value); }

    // ---- conversions shared by all data sets (the rules at the top) ----
    // Converts a value to the given field type; raises EDatabaseError when it
    // cannot. A null QVariant stays null.
    static QVariant convertValue(const QVariant &value, TFieldType type, const QString &fieldName);
    static QString variantToString(const QVariant &value);
    static double variantToFloat(const QVariant &value);
    static qint64 variantToLargeInt(const QVariant &value);
    static bool variantToBoolean(const QVariant &value);
    static QDateTime variantToDateTime(const QVariant &value);

protected:
    // ---- what a data set implements ----
    // Every data set implements readIsNull and readValue (and checks the field
    // index, raising EDatabaseError). The typed reads default to converting
    // readValue; a data set that stores values natively overrides them.
    // Writable data sets implement writeValue (the typed writes default to it).
    virtual bool readIsNull(int field) const = 0;
    virtual QVariant readValue(int field) const = 0;
    virtual QString readString(int field) const;
    virtual double readFloat(int field) const;
    virtual int readInteger(int field) const;
    virtual qint64 readLargeInt(int field) const;
    virtual bool readBoolean(int field) const;
    virtual QDateTime readDateTime(int field) const;

    virtual void writeValue(int field, const QVariant &value);
    virtual void writeNull(int field) { writeValue(field, QVariant()); }
    virtual void writeString(int field, const QString &value) { writeValue(field, value); }
    virtual void writeFloat(int field, double value) { writeValue(field, value); }
    virtual void writeInteger(int field, int value) { writeValue(field, value); }
    virtual void writeLargeInt(int field, qint64 value) { writeValue(field, value); }
    virtual void writeBoolean(int field, bool value) { writeValue(field, value); }
    virtual void writeDateTime(int field, const QDateTime &value) { writeValue(field, value); }

    void checkField(int field) const;
    [[noreturn]] static void raiseReadOnly();

private:
    int m_disableCount = 0;
};

// ---- small helpers every caller needs ----
namespace kv {
// Field names whose type is in the set, in field order.
QStringList fieldNamesOfTypes(const TDataSet &ds, TFieldTypeSet types);
} // namespace kv
