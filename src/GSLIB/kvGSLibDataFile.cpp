/*
 * Writes a point list as GSLIB text, five numbers per line, and reads such text back into a list.
 * Saving formats each number with kvgslib::E15 into a byte buffer that goes to the file in blocks.
 * Reading cuts each line with NextNumber and skips lines without a readable position or value. A
 * failed save raises an exception, while an input that cannot be opened gives false.
 */
#include "kvGSLibDataFile.h"

#include "kvErrors.h"
#include "kvGSLibFormat.h"
#include "qmTypes.h"

#include <QFile>
#include <QSaveFile>

#include <charconv>
#include <cstring>

void TekGSLibDataFile::SaveAs(const QString &AFileName) const
{
    // QSaveFile leaves an existing file of that name unchanged until commit(), so an exception
    // before that keeps the old data.
    QSaveFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly))
        throw kv::EKvError(QString("Cannot create the data file \"%1\"").arg(AFileName));
    QByteArray out = "GSLIB Datafile generate by Kalvora3D\r\n5\r\nX\r\nY\r\nZ\r\nValue\r\nVariance\r\n";
    if (FCoords) {
        out.reserve(out.size() + qsizetype(FCoords->Count()) * 110);
        for (const TqmCoord *c : *FCoords) {
            // A variance of zero or below, such as the -9999 that ReadFile stores for an absent
            // one, is written as the default.
            double var = c->Variance() > 0 ? c->Variance() : FDefaultVariance;
            char buf[40];
            const double v[5] = {c->Easting(), c->Northing(), c->Elevation(), c->Value(), var};
            for (int k = 0; k < 5; ++k) {
                out.append(buf, kvgslib::E15(v[k], buf));
                out.append(k < 4 ? ' ' : '\r');
            }
            out.append('\n');
            if (out.size() > (1 << 20)) {
                // After a failed write, commit() below fails as well, so leaving the loop here
                // still ends in the exception.
                if (f.write(out) < 0)
                    break;
                out.clear();
            }
        }
    }
    if (f.write(out) < 0 || !f.commit())
        throw kv::EKvError(QString("Cannot write the data file \"%1\"").arg(AFileName));
}

void TekGSLibDataFile::SaveGslibDataFile(const QString &FileName, TqmCoords *Coords)
{
    TekGSLibDataFile f;
    f.SetCoords(Coords);
    f.SaveAs(FileName);
}

namespace {
// Next number of a line from position p; false when none can be read.
bool NextNumber(const char *&p, const char *e, double &v)
{
    // Blanks, tabs, commas and either line end (CR LF or LF) part the numbers.
    auto parts = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ','; };
    while (p < e && parts(*p))
        ++p;
    if (p >= e)
        return false;
    const char *b = p;
    while (p < e && !parts(*p))
        ++p;
    const char *s = b;
    // std::from_chars accepts no leading plus sign.
    if (*s == '+')
        ++s;
    auto r = std::from_chars(s, p, v);
    // The whole item must be used up: "12abc" is refused although 12 could be read.
    return r.ec == std::errc() && r.ptr == p;
}
} // namespace

bool TekGSLibDataFile::ReadFile(TqmCoords *ACoords, const QString &AFileName)
{
    QFile f(AFileName);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return false;
    ACoords->Clear();
    f.readLine(); // title
    QByteArray countLine = f.readLine();
    // The first item counts, so "5 1 1" gives 5; text that is no number gives 0 and no name lines
    // are skipped.
    int n = countLine.simplified().split(' ').value(0).toInt();
    // The names of the variables; a count past the end of the file stops there.
    for (int i = 0; i < n && !f.atEnd(); ++i)
        f.readLine();
    while (!f.atEnd()) {
        QByteArray line = f.readLine();
        const char *p = line.constData();
        const char *e = p + line.size();
        double x, y, z, v;
        if (!NextNumber(p, e, x) || !NextNumber(p, e, y) || !NextNumber(p, e, z))
            continue;
        if (!NextNumber(p, e, v))
            continue;
        // With four declared variables a fifth number on the line is ignored and no variance is
        // set.
        if (n == 4) {
            ACoords->AddNew(x, y, z, v);
            continue;
        }
        double var;
        if (!NextNumber(p, e, var))
            var = -9999;
        ACoords->AddNew(x, y, z, v)->SetVariance(var);
    }
    return true;
}
