/*
 * Reduces free text and paths to names fit for use in a file name; the dataset and source
 * functions both pass their text through CleanObjectName.
 */
#include "kvAddDataNames.h"

namespace kv::adddata {

QString CleanObjectName(const QString &AText)
{
    QString r;
    r.reserve(AText.size());
    for (const QChar c : AText) {
        if (c.category() == QChar::Other_Control || c == QLatin1Char('\\') || c == QLatin1Char('/'))
            continue;
        // Compared with the result, not the input, so "a./.b" gives "a.b".
        if (c == QLatin1Char('.') && !r.isEmpty() && r.back() == QLatin1Char('.'))
            continue;
        r += c;
    }
    r = r.trimmed();
    // Trims again after each dot: ". .a" becomes ".a", then "a".
    while (r.startsWith(QLatin1Char('.')))
        r = r.mid(1).trimmed();
    return r;
}

QString DatasetNameFromObjectName(const QString &AObjectName)
{
    QString r = CleanObjectName(AObjectName);
    r.replace(QLatin1Char(' '), QLatin1Char('_'));
    return r;
}

QString SourceNameFromPath(const QString &APath)
{
    QString p = APath;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return CleanObjectName(p.mid(p.lastIndexOf(QLatin1Char('/')) + 1));
}

} // namespace kv::adddata
