/*
 * Turns a field type into its name through a table indexed by ordinal.
 */
#include "kvFieldTypes.h"

QString FieldTypeName(TFieldType type)
{
    // The order must match the enumeration: ordinal 6 gives "ftFloat".
    static const char *const names[] = {
        "ftUnknown", "ftString",   "ftSmallint", "ftInteger",  "ftWord",     "ftBoolean",
        "ftFloat",   "ftCurrency", "ftBCD",      "ftDate",     "ftTime",     "ftDateTime",
        "ftBytes",   "ftAutoInc",  "ftBlob",     "ftMemo",     "ftWideString", "ftLargeint",
        "ftGuid",    "ftTimeStamp", "ftFMTBcd",  "ftWideMemo", "ftLongWord", "ftShortint",
        "ftByte",    "ftExtended", "ftSingle",
    };
    const auto i = static_cast<std::size_t>(type);
    // A negative ordinal becomes a huge index in the cast, so it too gets the null string.
    if (i >= sizeof(names) / sizeof(names[0]))
        return QString();
    return QString::fromLatin1(names[i]);
}
