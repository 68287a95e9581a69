#pragma once
// Data types of table fields (query results, CSV columns, the in-memory table).
// Ordinals are stable: new members go to the end.
#include "kvEnumSet.h"

#include <QString>

enum class TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftWideString,
    ftLargeint,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
    ftWideMemo,
    ftLongWord,
    ftShortint,
    ftByte,
    ftExtended,
    ftSingle,
};

using TFieldTypeSet = kv::EnumSet<TFieldType>;

// The name of a field type as written in code ("ftFloat").
QString FieldTypeName(TFieldType type);
