/*
 * Writes points and segments to a text file, and loads points or triangles from files of
 * space-separated records. Both Load methods go through ReadLines and RecordCount: the first line
 * announces the number of records, and lines with too few fields are skipped. They clear the old
 * content first, so a failed load leaves the object empty or partly filled.
 */
#include "ekTriangleFiles.h"

#include "kvErrors.h"
#include "kvFormatSettings.h"
#include "qmUtils.h"

#include <QFile>
#include <QSaveFile>

#include <memory>

namespace {

int StrictInt(const QString &AText)
{
    // toInt returns 0 on failure, which would pass for a real point number, so ok decides.
    bool ok = false;
    const int v = AText.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(AText));
    return v;
}

// The lines of a text file; kv::EKvError when it cannot be read.
QStringList ReadLines(const QString &AFileName)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw kv::EKvError(QStringLiteral("Cannot open file \"%1\". %2").arg(AFileName, f.errorString()));
    // A newline at the end of the file yields one extra empty line.
    QStringList lines = QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

// The count of records a file announces; -1 when its header has fewer than
// two fields (the file then gives nothing).
int RecordCount(const QStringList &ALines)
{
    if (ALines.isEmpty())
        return -1;
    QStringList fields;
    SplitToList(ALines.first(), QLatin1Char(' '), fields);
    if (fields.size() < 2)
        return -1;
    // A header "4 2 0" gives 4. A first field that is no integer throws instead of returning -1.
    return StrictInt(fields.first());
}

} // namespace

void TekTriFilePoly::Clear()
{
    FCoords.Clear();
    FSegments.Clear();
}

void TekTriFilePoly::AddCoord(double AX, double AY)
{
    auto *c = new TekTriCoord;
    c->X = AX;
    c->Y = AY;
    FCoords.Add(c);
}

// The end points are written as given. Text numbers the coordinates from 0 in the order they were
// added, so the first AddCoord is point 0.
void TekTriFilePoly::AddSegment(int AEndPoint1, int AEndPoint2)
{
    auto *s = new TekTriSegment;
    s->Point1 = AEndPoint1;
    s->Point2 = AEndPoint2;
    FSegments.Add(s);
}

QByteArray TekTriFilePoly::Text() const
{
    // The decimal point is fixed, so the file does not depend on the user's locale.
    const QChar point(QLatin1Char('.'));
    QString text;
    const QString eol = QStringLiteral("\r\n");
    text += QString::number(FCoords.Count()) + QStringLiteral(" 2 0") + eol;
    for (int i = 0; i < FCoords.Count(); ++i) {
        const TekTriCoord *c = FCoords[i];
        text += QString::number(i) + QLatin1Char(' ') + FloatToStrGeneral(c->X, point) + QLatin1Char(' ')
                + FloatToStrGeneral(c->Y, point) + eol;
    }
    // A closed triangle gives "3 0" here, then lines such as "0 0 1" for segment 0 from point 0 to
    // point 1.
    text += QString::number(FSegments.Count()) + QStringLiteral(" 0") + eol;
    for (int i = 0; i < FSegments.Count(); ++i) {
        const TekTriSegment *s = FSegments[i];
        text += QString::number(i) + QLatin1Char(' ') + QString::number(s->Point1) + QLatin1Char(' ')
                + QString::number(s->Point2) + eol;
    }
    text += QStringLiteral("0") + eol;
    return text.toLatin1();
}

void TekTriFilePoly::SaveAs(const QString &AFileName) const
{
    QSaveFile f(AFileName);
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file as
    // it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(Text()) < 0 || !f.commit())
        throw kv::EKvError(QStringLiteral("Cannot create file \"%1\". %2").arg(AFileName, f.errorString()));
}

void TekTriFileNode::Load(const QString &AFileName)
{
    Clear();
    const QStringList lines = ReadLines(AFileName);
    const int n = RecordCount(lines);
    const QChar point(QLatin1Char('.'));
    QStringList fields;
    // Stops at the announced count or the end of the file, whichever comes first. A skipped line
    // still uses up one of the n: with n = 4 and one short line among them, 3 points are stored.
    for (int i = 1; i <= n && i < lines.size(); ++i) {
        fields.clear();
        SplitToList(lines[i], QLatin1Char(' '), fields);
        if (fields.size() < 3)
            continue;
        // Held by unique_ptr until both numbers are read, so a conversion that throws does not
        // leak the point.
        auto c = std::make_unique<TekTriCoord>();
        c->X = StrToFloat(fields[1], point);
        c->Y = StrToFloat(fields[2], point);
        FCoords.Add(c.release());
    }
}

void TekTriFileEle::Load(const QString &AFileName)
{
    Clear();
    const QStringList lines = ReadLines(AFileName);
    const int n = RecordCount(lines);
    QStringList fields;
    for (int i = 1; i <= n && i < lines.size(); ++i) {
        fields.clear();
        SplitToList(lines[i], QLatin1Char(' '), fields);
        // A record needs its own number and three corners; further fields are ignored.
        if (fields.size() < 4)
            continue;
        auto e = std::make_unique<TekTriElement>();
        // Corner numbers are stored as the file gives them, without shifting their base.
        e->Point1 = StrictInt(fields[1]);
        e->Point2 = StrictInt(fields[2]);
        e->Point3 = StrictInt(fields[3]);
        FElements.Add(e.release());
    }
}
