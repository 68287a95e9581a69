/*
 * Implements what all data sets have in common: lookup of fields by name, cursor moves built from
 * a few primitives, searching, and conversion between field types. Calls on a TField go to its
 * TDataSet, whose public getters call virtual reads; the defaults fetch a QVariant with readValue
 * and pass it through the static variantTo* functions. Locate converts its key with convertValue,
 * which uses the same functions, so keys and field values follow one set of rules. The default
 * SetRecNo, Last and Prior need only First, Next, Eof, RecNo and RecordCount from a derived class.
 * Editing calls raise unless a derived class overrides them.
 */
#include "dataset/kvDataSet.h"

#include <cmath>
#include <limits>

namespace {

bool isTextType(TFieldType t)
{
    return kv::fieldtypes::Texts.contains(t);
}

QString trimmedText(const QVariant &v)
{
    return v.toString().trimmed();
}

// Reads the whole text as one number after trimming, so "1.5 " gives 1.5 while "1.5x" and blank
// text raise. The message quotes the text untrimmed.
double parseFloat(const QString &text)
{
    bool ok = false;
    const QString t = text.trimmed();
    const double d = t.toDouble(&ok); // QString::toDouble is locale-independent ('.')
    if (!ok || t.isEmpty())
        throw EDatabaseError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return d;
}

// Text such as "inf" or "nan" can parse as a double, so non-finite values are refused before the
// cast, which would be undefined for them.
qint64 roundToInteger(double d)
{
    // The bounds are 2^63 and -2^63 as doubles. The upper test includes equality because the
    // largest qint64 is 2^63 - 1; the lower one does not, because -2^63 itself fits.
    if (!std::isfinite(d) || d >= 9.2233720368547758e18 || d < -9.2233720368547758e18)
        throw EDatabaseError(QStringLiteral("'%1' is not a valid integer value").arg(d));
    // 2.5 becomes 2 and 3.5 becomes 4.
    return static_cast<qint64>(std::nearbyint(d)); // default rounding mode: halves to even
}

} // namespace

QString FieldTypeName(TFieldType type)
{
    // Indexed by the ordinal of TFieldType, so the names must stay in the order of the enum:
    // ftFloat has ordinal 6 and is the seventh entry. A new type needs its name at the matching
    // place.
    static const char *const names[] = {
        "ftUnknown",  "ftString",   "ftSmallint",   "ftInteger",  "ftWord",     "ftBoolean",   "ftFloat",
        "ftCurrency", "ftBCD",      "ftDate",       "ftTime",     "ftDateTime", "ftBytes",     "ftAutoInc",
        "ftBlob",     "ftMemo",     "ftWideString", "ftLargeint", "ftGuid",     "ftTimeStamp", "ftFMTBcd",
        "ftWideMemo", "ftLongWord", "ftShortint",   "ftByte",     "ftExtended", "ftSingle"};
    const unsigned i = unsigned(type);
    // An ordinal beyond the table gives a null QString instead of reading past its end.
    return i < sizeof(names) / sizeof(names[0]) ? QString::fromLatin1(names[i]) : QString();
}

EDatabaseError::EDatabaseError(const QString &message) : kv::EKvError(message) {}

// ---------------------------------------------------------------- TField

QString TField::FieldName() const
{
    // Asked of the data set on each call; the handle holds just a pointer and an index, so it is
    // cheap to copy and has no value of its own to go stale when the cursor moves.
    return m_ds->FieldName(m_index);
}
TFieldType TField::DataType() const
{
    return m_ds->FieldType(m_index);
}
bool TField::IsNull() const
{
    return m_ds->IsNull(m_index);
}
QVariant TField::Value() const
{
    return m_ds->Value(m_index);
}
QString TField::AsString() const
{
    return m_ds->AsString(m_index);
}
double TField::AsFloat() const
{
    return m_ds->AsFloat(m_index);
}
int TField::AsInteger() const
{
    return m_ds->AsInteger(m_index);
}
qint64 TField::AsLargeInt() const
{
    return m_ds->AsLargeInt(m_index);
}
bool TField::AsBoolean() const
{
    return m_ds->AsBoolean(m_index);
}
QDateTime TField::AsDateTime() const
{
    return m_ds->AsDateTime(m_index);
}
void TField::SetValue(const QVariant &value) const
{
    m_ds->SetValue(m_index, value);
}
void TField::SetNull() const
{
    m_ds->SetNull(m_index);
}
void TField::SetAsString(const QString &value) const
{
    m_ds->SetAsString(m_index, value);
}
void TField::SetAsFloat(double value) const
{
    m_ds->SetAsFloat(m_index, value);
}
void TField::SetAsInteger(int value) const
{
    m_ds->SetAsInteger(m_index, value);
}
void TField::SetAsLargeInt(qint64 value) const
{
    m_ds->SetAsLargeInt(m_index, value);
}
void TField::SetAsBoolean(bool value) const
{
    m_ds->SetAsBoolean(m_index, value);
}
void TField::SetAsDateTime(const QDateTime &value) const
{
    m_ds->SetAsDateTime(m_index, value);
}

// ---------------------------------------------------------------- TDataSet

TDataSet::~TDataSet() = default;

// Callers index FieldDefs() with size_t(field) right after this check. A negative index would turn
// into a huge one there, so both ends are tested.
void TDataSet::checkField(int field) const
{
    if (field < 0 || field >= FieldCount())
        throw EDatabaseError(QStringLiteral("Field index out of range: %1").arg(field));
}

void TDataSet::raiseReadOnly()
{
    throw EDatabaseError(QStringLiteral("Cannot modify a read-only data set"));
}

QString TDataSet::FieldName(int field) const
{
    checkField(field);
    return FieldDefs()[size_t(field)].Name;
}

TFieldType TDataSet::FieldType(int field) const
{
    checkField(field);
    return FieldDefs()[size_t(field)].DataType;
}

// A linear search in which the first match wins: with fields "A" and "a", either name finds index
// 0. Loops over many records do better to look the index up once and use the by-index getters.
int TDataSet::FindFieldIndex(const QString &name) const
{
    const TFieldDefs &defs = FieldDefs();
    for (size_t i = 0; i < defs.size(); ++i)
        if (defs[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int TDataSet::FieldIndex(const QString &name) const
{
    const int i = FindFieldIndex(name);
    if (i < 0)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    return i;
}

QStringList TDataSet::FieldNames() const
{
    QStringList names;
    for (const TFieldDef &d : FieldDefs())
        names << d.Name;
    return names;
}

// Steps forward from the first record: SetRecNo(3) is First and three calls of Next. A negative
// number stays on the first record, and one past the end stops at Eof. The cost grows with recNo,
// so data sets with random access override it.
void TDataSet::SetRecNo(qint64 recNo)
{
    First();
    for (qint64 i = 0; i < recNo && !Eof(); ++i)
        Next();
}

void TDataSet::Last()
{
    const qint64 n = RecordCount();
    if (n > 0)
        SetRecNo(n - 1);
}

// With the default SetRecNo each step back walks again from the first record, so reading a whole
// data set backwards takes quadratic time. On record 0 the cursor does not move.
void TDataSet::Prior()
{
    const qint64 r = RecNo();
    if (r > 0)
        SetRecNo(r - 1);
}

bool TDataSet::Locate(const QString &fieldName, const QVariant &value, TLocateOptions options)
{
    const int field = FieldIndex(fieldName);
    const TFieldType type = FieldType(field);
    const qint64 start = RecNo();
    // A QString key is compared as text whatever the type of the field, so the options apply there
    // too.
    const bool textCompare = isTextType(type) || value.typeId() == QMetaType::QString;
    const Qt::CaseSensitivity cs = options.CaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const QString key = value.toString();
    QVariant typedKey;
    // Converted once, before the cursor moves, so a key that cannot be converted raises with the
    // cursor still in place. The key takes on the precision of the field: 2.5 searched in an
    // ftInteger field becomes 2, and 0.1 searched in an ftSingle field becomes the nearest float,
    // as a stored value would.
    if (!textCompare && !value.isNull())
        typedKey = convertValue(value, type, fieldName);

    for (First(); !Eof(); Next()) {
        if (value.isNull()) {
            if (IsNull(field))
                return true;
            continue;
        }
        // Without this test a null would read as 0 or as empty text and match such a key.
        if (IsNull(field))
            continue;
        if (textCompare) {
            const QString s = AsString(field);
            if (options.PartialKey ? s.startsWith(key, cs) : s.compare(key, cs) == 0)
                return true;
        } else if (kv::fieldtypes::Floats.contains(type)) {
            // Exact equality, with no tolerance.
            if (AsFloat(field) == typedKey.toDouble())
                return true;
        } else if (kv::fieldtypes::Integers.contains(type)) {
            if (AsLargeInt(field) == typedKey.toLongLong())
                return true;
        } else if (Value(field) == typedKey) {
            // Types outside the groups above, such as Booleans and dates, compare as QVariants,
            // which relies on readValue giving the same QVariant type as convertValue does for the
            // field.
            return true;
        }
    }
    // A start of -1 means there was no current record; the loop has then already left the cursor
    // at Eof.
    if (start >= 0)
        SetRecNo(start);
    return false;
}

QString TDataSet::readString(int field) const
{
    // An ftSingle value travels as a double, and 15 digits would show the widening: 0.1 would read
    // as 0.100000001490116. Seven digits give "0.1". The null test keeps a null from being printed
    // as "0".
    if (FieldType(field) == TFieldType::ftSingle && !IsNull(field))
        return QString::number(AsFloat(field), 'g', 7);
    return variantToString(readValue(field));
}
double TDataSet::readFloat(int field) const
{
    return variantToFloat(readValue(field));
}
qint64 TDataSet::readLargeInt(int field) const
{
    return variantToLargeInt(readValue(field));
}
bool TDataSet::readBoolean(int field) const
{
    return variantToBoolean(readValue(field));
}
QDateTime TDataSet::readDateTime(int field) const
{
    return variantToDateTime(readValue(field));
}

// Goes through AsLargeInt so that a derived readLargeInt is used, and checks the range after
// rounding: 2147483647.6 rounds to 2147483648 and raises instead of wrapping.
int TDataSet::readInteger(int field) const
{
    const qint64 v = AsLargeInt(field);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw EDatabaseError(
            QStringLiteral("Value %1 of field '%2' is out of the integer range").arg(v).arg(FieldName(field)));
    return int(v);
}

void TDataSet::Append()
{
    raiseReadOnly();
}
void TDataSet::Insert()
{
    raiseReadOnly();
}
void TDataSet::Edit()
{
    raiseReadOnly();
}
void TDataSet::Post()
{
    raiseReadOnly();
}
// Does nothing rather than raise: a read-only data set has no edits to drop.
void TDataSet::Cancel() {}
void TDataSet::Delete()
{
    raiseReadOnly();
}
// Raises without looking at the index. The by-name setters resolve the name first, so an unknown
// name is reported as not found instead.
void TDataSet::writeValue(int, const QVariant &)
{
    raiseReadOnly();
}

// ---------------------------------------------------------------- conversions

QString TDataSet::variantToString(const QVariant &v)
{
    if (v.isNull())
        return QString();
    switch (v.typeId()) {
    // Fifteen digits hide binary noise, so 0.1 + 0.2 reads as "0.3", but the text may not convert
    // back to exactly the same double.
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::Float: return QString::number(double(v.toFloat()), 'g', 7);
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDateTime: return v.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::QDate: return v.toDate().toString(Qt::ISODate);
    case QMetaType::QTime: return v.toTime().toString(Qt::ISODateWithMs);
    default: return v.toString();
    }
}

double TDataSet::variantToFloat(const QVariant &v)
{
    if (v.isNull())
        return 0.0;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong: return v.toDouble();
    case QMetaType::Bool: return v.toBool() ? 1.0 : 0.0;
    case QMetaType::QString:
    case QMetaType::QByteArray: return parseFloat(v.toString());
    default: throw EDatabaseError(QStringLiteral("'%1' is not a valid floating point value").arg(v.toString()));
    }
}

qint64 TDataSet::variantToLargeInt(const QVariant &v)
{
    if (v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return roundToInteger(v.toDouble());
    case QMetaType::Bool: return v.toBool() ? 1 : 0;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString s = v.toString();
        bool ok = false;
        // Tried as an integer first, because a double holds whole numbers exactly only up to 2^53:
        // "9007199254740993" would lose its last digit. Text like "2.5" or "1e3" fails here and
        // goes through parseFloat, giving 2 and 1000.
        const qint64 i = s.trimmed().toLongLong(&ok);
        if (ok)
            return i;
        return roundToInteger(parseFloat(s));
    }
    default:
        bool ok = false;
        const qint64 i = v.toLongLong(&ok);
        if (!ok)
            throw EDatabaseError(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
        return i;
    }
}

// Text is stricter than numbers: the number 2 is true, but the text "2" raises.
bool TDataSet::variantToBoolean(const QVariant &v)
{
    if (v.isNull())
        return false;
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool();
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString s = trimmedText(v);
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
            || s.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1"))
            return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0
            || s.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0 || s == QLatin1String("0"))
            return false;
        throw EDatabaseError(QStringLiteral("'%1' is not a valid boolean value").arg(v.toString()));
    }
    default: return variantToFloat(v) != 0.0;
    }
}

QDateTime TDataSet::variantToDateTime(const QVariant &v)
{
    if (v.isNull())
        return QDateTime();
    switch (v.typeId()) {
    case QMetaType::QDateTime: return v.toDateTime();
    case QMetaType::QDate: return QDateTime(v.toDate(), QTime(0, 0));
    // A time alone is placed on a fixed date, so converting it to ftTime gives the same time back,
    // while converting it to ftDate gives 1899-12-30.
    case QMetaType::QTime: return QDateTime(QDate(1899, 12, 30), v.toTime());
    case QMetaType::QString: {
        const QString s = trimmedText(v);
        QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(s, Qt::ISODate);
            if (d.isValid())
                dt = QDateTime(d, QTime(0, 0));
        }
        // Blank text ends here and raises; it is not treated as a null.
        if (!dt.isValid())
            throw EDatabaseError(QStringLiteral("'%1' is not a valid date and time").arg(s));
        return dt;
    }
    default: throw EDatabaseError(QStringLiteral("'%1' is not a valid date and time").arg(v.toString()));
    }
}

QVariant TDataSet::convertValue(const QVariant &value, TFieldType type, const QString &fieldName)
{
    if (value.isNull())
        return QVariant();
    // Checks the value after rounding and before it is narrowed to int: for ftShortint 127.4
    // becomes 127 and passes, while 127.5 becomes 128 and raises.
    auto rangeCheck = [&](qint64 v, qint64 lo, qint64 hi) {
        if (v < lo || v > hi)
            throw EDatabaseError(QStringLiteral("Value %1 is out of range for field '%2'").arg(v).arg(fieldName));
        return v;
    };
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftWideString:
    case TFieldType::ftMemo:
    case TFieldType::ftWideMemo:
    case TFieldType::ftGuid: return variantToString(value);
    case TFieldType::ftShortint: return int(rangeCheck(variantToLargeInt(value), -128, 127));
    case TFieldType::ftByte: return int(rangeCheck(variantToLargeInt(value), 0, 255));
    case TFieldType::ftSmallint: return int(rangeCheck(variantToLargeInt(value), -32768, 32767));
    case TFieldType::ftWord: return int(rangeCheck(variantToLargeInt(value), 0, 65535));
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc:
        return int(
            rangeCheck(variantToLargeInt(value), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    // Kept as qint64 because the upper half of the unsigned 32-bit range does not fit an int.
    case TFieldType::ftLongWord: return qint64(rangeCheck(variantToLargeInt(value), 0, 4294967295LL));
    case TFieldType::ftLargeint: return variantToLargeInt(value);
    case TFieldType::ftBoolean: return variantToBoolean(value);
    // Passing through float drops the digits an ftSingle field cannot hold, yet the result is
    // stored as a double like the other floating types.
    case TFieldType::ftSingle: return double(float(variantToFloat(value)));
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
    case TFieldType::ftExtended: return variantToFloat(value);
    case TFieldType::ftDate: return variantToDateTime(value).date();
    case TFieldType::ftTime: return variantToDateTime(value).time();
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp: return variantToDateTime(value);
    case TFieldType::ftBytes:
    case TFieldType::ftBlob: return value.toByteArray();
    case TFieldType::ftUnknown: break;
    }
    // Reached for ftUnknown, whose values pass through unconverted.
    return value;
}

// ---------------------------------------------------------------- helpers

namespace kv {

// An empty set gives an empty list, and so does a data set with no field of the wanted types.
QStringList fieldNamesOfTypes(const TDataSet &ds, TFieldTypeSet types)
{
    QStringList names;
    for (const TFieldDef &d : ds.FieldDefs())
        if (types.contains(d.DataType))
            names << d.Name;
    return names;
}

} // namespace kv
