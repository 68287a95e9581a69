/*
 * Derives world file names from image names and reads, writes and evaluates the six numbers of
 * such a file. Open and Save share one fixed line order, so what Save writes Open reads back, to
 * six decimals. The edge methods work on the numbers in memory alone and need the bitmap's pixel
 * size for the far edges. They leave out the rotation terms, so they hold for unrotated images.
 */
#include "qmWorldFile.h"

#include "qmUtils.h"

#include <kvAnsiCodec.h>
#include <kvFormatSettings.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

QString GetWorldFileName(const QString &AFileName)
{
    const QFileInfo info(AFileName);
    const QString ext = info.suffix().toLower();
    QString worldExt;
    if (ext == QLatin1String("jpg"))
        worldExt = QStringLiteral("jgw");
    else if (ext == QLatin1String("bmp"))
        worldExt = QStringLiteral("bpw");
    else if (ext == QLatin1String("tif"))
        worldExt = QStringLiteral("tfw");
    else if (ext == QLatin1String("ecw"))
        worldExt = QStringLiteral("eww");
    else
        return QString();
    // Only the suffix is cut off and the dot stays: "map.JPG" becomes "map.jgw".
    return AFileName.left(AFileName.size() - info.suffix().size()) + worldExt;
}

TqmWorldFile::TqmWorldFile()
{
    Clear();
}

TqmWorldFile::TqmWorldFile(const QString &AFileName)
{
    FFileName = AFileName;
    Open(AFileName);
}

void TqmWorldFile::Clear()
{
    FFileName.clear();
    FPixelSizeX = FRotationCol = FRotationRow = FPixelSizeY = 0.0;
    FTopLeftCenterX = FTopLeftCenterY = 0.0;
}

void TqmWorldFile::Open(const QString &AFileName)
{
    Clear();
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QStringList lines = kv::fromAnsi(file.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // Line n fills entry n, so this order must match the array in Save.
    double *fields[6] = {&FPixelSizeX, &FRotationCol, &FRotationRow, &FPixelSizeY, &FTopLeftCenterX, &FTopLeftCenterY};
    for (int n = 0; n < lines.size() && n < 6; ++n) {
        QStringList parts;
        SplitToList(lines[n], QLatin1Char(' '), parts);
        // A blank line still uses up its position; the numbers after it do not move up.
        if (parts.isEmpty())
            continue;
        double value = 0.0;
        if (ReadFloatAnySep(parts[0], value))
            *fields[n] = value;
    }
}

bool TqmWorldFile::Save(const QString &AFileName) const
{
    const double values[6] = {FPixelSizeX, FRotationCol, FRotationRow, FPixelSizeY, FTopLeftCenterX, FTopLeftCenterY};
    QString text;
    for (double v : values) {
        // Always ".": a world file with a decimal comma is unreadable elsewhere.
        text += FloatToStrFixed(v, 6, QLatin1Char('.'));
        text += QStringLiteral("\r\n");
    }
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(kv::toAnsi(text));
    // Also false when the write above failed.
    return file.commit();
}

double TqmWorldFile::GetMinXEdge() const
{
    // The stored point is a pixel centre, so the edge lies half a pixel away: centre 100.5 and
    // size 1 give 100, and 10 pixels reach 110.
    return FTopLeftCenterX - FPixelSizeX / 2.0;
}

double TqmWorldFile::GetMaxXEdge(int BitmapPixelWidth) const
{
    return GetMinXEdge() + BitmapPixelWidth * FPixelSizeX;
}

double TqmWorldFile::GetMaxYEdge() const
{
    // The Y size is normally negative because rows run downwards. Centre 199.5 and size -1 give
    // 200 here, and 10 rows lead down to 190.
    return FTopLeftCenterY - FPixelSizeY / 2.0;
}

double TqmWorldFile::GetMinYEdge(int BitmapPixelHeight) const
{
    return GetMaxYEdge() + BitmapPixelHeight * FPixelSizeY;
}
