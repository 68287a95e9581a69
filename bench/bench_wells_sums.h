#pragma once
// The wells benchmarks' peer: the layer statement on a connection of its own
// through SQLite's C interface, every column of every row read as its stored
// type, and the checksums that tell whether the program read the same rows.
//
// Both sides add the same quantity per column, as whole numbers so that the
// sums do not depend on the order of the additions: a number in thousandths,
// a text as its UTF-16 code units (each unit's value plus one, so that the
// length counts too), a date-time as seconds from 1970-01-01 in the fields
// it shows (the plain side reads the stored text of the columns the program
// reads as dates). NULL adds nothing and is counted apart.
#include "kvAccessSql.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sqlite3.h>

namespace wellsums {

struct TSums
{
    QStringList Names; // upper case
    std::vector<long long> Sums;
    std::vector<long long> Nulls;
    long long Rows = 0;
    // The number of runs of equal values in the first column (the wells,
    // when the rows come ordered by well).
    long long FirstColumnRuns = 0;

    void Reset(const QStringList &ANames)
    {
        Names = ANames;
        Sums.assign(std::size_t(ANames.size()), 0);
        Nulls.assign(std::size_t(ANames.size()), 0);
        Rows = 0;
        FirstColumnRuns = 0;
    }
    long long Total() const
    {
        long long t = 0;
        for (const long long s : Sums)
            t += s;
        return t;
    }
};

inline long long Fixed(double AValue)
{
    return std::llround(AValue * 1000.0);
}

inline long long Units(const QString &AText)
{
    long long s = 0;
    for (const QChar c : AText)
        s += c.unicode() + 1;
    return s;
}

// The same for UTF-8: the UTF-16 code units its characters take.
inline long long Units(const unsigned char *AText, int ABytes)
{
    long long s = 0;
    for (int i = 0; i < ABytes;) {
        const unsigned c = AText[i];
        unsigned cp = c;
        int n = 1;
        if (c >= 0xF0 && i + 3 < ABytes) {
            cp = ((c & 0x07u) << 18) | ((AText[i + 1] & 0x3Fu) << 12) | ((AText[i + 2] & 0x3Fu) << 6)
                 | (AText[i + 3] & 0x3Fu);
            n = 4;
        } else if (c >= 0xE0 && i + 2 < ABytes) {
            cp = ((c & 0x0Fu) << 12) | ((AText[i + 1] & 0x3Fu) << 6) | (AText[i + 2] & 0x3Fu);
            n = 3;
        } else if (c >= 0xC0 && i + 1 < ABytes) {
            cp = ((c & 0x1Fu) << 6) | (AText[i + 1] & 0x3Fu);
            n = 2;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            s += (0xD800 + (cp >> 10)) + 1 + (0xDC00 + (cp & 0x3FF)) + 1;
        } else
            s += cp + 1;
        i += n;
    }
    return s;
}

// Seconds from 1970-01-01 (Julian day 2440588), so that millions of dates
// sum well inside 64 bits.
inline long long Seconds(long long AJulianDay, int ASecondOfDay)
{
    return (AJulianDay - 2440588) * 86400 + ASecondOfDay;
}

inline long long Seconds(const QDateTime &AValue)
{
    return Seconds(AValue.date().toJulianDay(), AValue.time().msecsSinceStartOfDay() / 1000);
}

// "yyyy-MM-dd", with " hh:mm[:ss]" or "Thh:mm[:ss]" after it; false for other text.
inline bool Seconds(const unsigned char *AText, int ABytes, long long &ASeconds)
{
    auto digits = [&](int AAt, int ACount, int &AValue) {
        if (AAt + ACount > ABytes)
            return false;
        AValue = 0;
        for (int i = AAt; i < AAt + ACount; ++i) {
            if (AText[i] < '0' || AText[i] > '9')
                return false;
            AValue = AValue * 10 + (AText[i] - '0');
        }
        return true;
    };
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!digits(0, 4, y) || ABytes < 10 || AText[4] != '-' || !digits(5, 2, mo) || AText[7] != '-' || !digits(8, 2, d))
        return false;
    if (ABytes > 10) {
        if ((AText[10] != ' ' && AText[10] != 'T') || !digits(11, 2, h) || ABytes < 16 || AText[13] != ':'
            || !digits(14, 2, mi))
            return false;
        if (ABytes > 16 && (AText[16] != ':' || !digits(17, 2, s)))
            return false;
    }
    const QDate date(y, mo, d);
    if (!date.isValid())
        return false;
    ASeconds = Seconds(date.toJulianDay(), (h * 60 + mi) * 60 + s);
    return true;
}

// Runs the statement and sums its columns; the seconds from the open to the
// last row, -1 on failure. ADateColumns names (upper case) the columns whose
// stored text the program reads as dates.
inline double PlainQuery(const QString &AFile, const QString &ASql, const QStringList &ADateColumns, TSums &ASums)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(AFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    kv::access::RegisterAccessFunctions(db);
    QElapsedTimer t;
    t.start();
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = ASql.toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "plain query: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return -1;
    }
    const int n = sqlite3_column_count(stmt);
    QStringList names;
    std::vector<char> isDate(std::size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        names << QString::fromUtf8(sqlite3_column_name(stmt, i)).toUpper();
        isDate[std::size_t(i)] = ADateColumns.contains(names.back()) ? 1 : 0;
    }
    ASums.Reset(names);
    long long *sums = ASums.Sums.data();
    long long *nulls = ASums.Nulls.data();
    QByteArray prevFirst;
    bool first = true;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_INTEGER: sums[i] += sqlite3_column_int64(stmt, i) * 1000; break;
            case SQLITE_FLOAT: sums[i] += Fixed(sqlite3_column_double(stmt, i)); break;
            case SQLITE_TEXT: {
                const unsigned char *text = sqlite3_column_text(stmt, i);
                const int bytes = sqlite3_column_bytes(stmt, i);
                long long seconds = 0;
                if (!isDate[std::size_t(i)])
                    sums[i] += Units(text, bytes);
                else if (Seconds(text, bytes, seconds))
                    sums[i] += seconds;
                else
                    ++nulls[i]; // text that is no date is read as none
                break;
            }
            case SQLITE_BLOB:
                sqlite3_column_blob(stmt, i);
                sums[i] += sqlite3_column_bytes(stmt, i);
                break;
            default: ++nulls[i]; break;
            }
        }
        if (n > 0) {
            const char *key = reinterpret_cast<const char *>(sqlite3_column_blob(stmt, 0));
            const int bytes = sqlite3_column_bytes(stmt, 0);
            if (first || prevFirst.size() != bytes
                || std::memcmp(prevFirst.constData(), key, std::size_t(bytes)) != 0) {
                ++ASums.FirstColumnRuns;
                prevFirst = QByteArray(key, bytes);
                first = false;
            }
        }
        ++ASums.Rows;
    }
    sqlite3_finalize(stmt);
    const double s = double(t.nsecsElapsed()) / 1e9;
    if (rc != SQLITE_DONE) {
        std::fprintf(stderr, "plain query: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return -1;
    }
    sqlite3_close(db);
    return s;
}

// Where the two sides differ, a line each; true when they agree.
inline bool Agree(const TSums &AOurs, const TSums &APeer, const char *AOursName)
{
    bool same = AOurs.Rows == APeer.Rows;
    if (!same)
        std::printf("  rows differ: %s %lld, plain query %lld\n", AOursName, AOurs.Rows, APeer.Rows);
    for (int i = 0; i < APeer.Names.size(); ++i) {
        const int j = AOurs.Names.indexOf(APeer.Names[i]);
        if (j < 0) {
            std::printf("  column %s: not read by the %s\n", qPrintable(APeer.Names[i]), AOursName);
            same = false;
            continue;
        }
        if (AOurs.Sums[std::size_t(j)] != APeer.Sums[std::size_t(i)]
            || AOurs.Nulls[std::size_t(j)] != APeer.Nulls[std::size_t(i)]) {
            std::printf("  column %s differs: %s sum %lld (%lld null), plain query %lld (%lld null)\n",
                        qPrintable(APeer.Names[i]), AOursName, AOurs.Sums[std::size_t(j)], AOurs.Nulls[std::size_t(j)],
                        APeer.Sums[std::size_t(i)], APeer.Nulls[std::size_t(i)]);
            same = false;
        }
    }
    return same;
}

} // namespace wellsums
