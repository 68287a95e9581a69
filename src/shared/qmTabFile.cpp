/*
 * Reads the control points of a raster .tab file and works out from them the map coordinates of
 * the four edges of the image. Open fills the point list from the text; the list yields the
 * smallest and largest coordinates and pixels, the pixel sizes are ratios of those spans, and the
 * edge methods extend from the outermost points to the image border. Nothing is cached, so an edge
 * call walks the points again and takes in points added since the last one.
 */
#include "qmTabFile.h"
#include "kvLog.h"

#include "qmUtils.h"

#include <kvAnsiCodec.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <exception>

QString GetTabFileName(const QString &AFileName)
{
    const QFileInfo info(AFileName);
    const QString suffix = info.suffix();
    // To QFileInfo a name like ".png" is all suffix. The second test treats it as a name without
    // extension, so it becomes ".png.tab" and not ".tab".
    if (suffix.isEmpty() || info.fileName() == QLatin1Char('.') + suffix) {
        QString base = AFileName;
        // "map." has an empty suffix too; its dot is cut first so the result is "map.tab" and not
        // "map..tab".
        if (base.endsWith(QLatin1Char('.')))
            base.chop(1);
        return base + QStringLiteral(".tab");
    }
    // Only the last suffix is replaced and the dot before it stays: "a.b.png" keeps its first 7 -
    // 3 = 4 characters, "a.b.", and becomes "a.b.tab".
    return AFileName.left(AFileName.size() - suffix.size()) + QStringLiteral("tab");
}

void TqmTabFileRasterPoints::Add(std::unique_ptr<TqmTabFileRasterPoint> APoint)
{
    FItems.push_back(std::move(APoint));
}

TqmTabFileRasterPoint *TqmTabFileRasterPoints::AddNew(double ACoordX, double ACoordY, double APixelX, double APixelY,
                                                      const QString &ALabelText)
{
    auto point = std::make_unique<TqmTabFileRasterPoint>();
    point->SetCoordX(ACoordX);
    point->SetCoordY(ACoordY);
    point->SetPixelX(APixelX);
    point->SetPixelY(APixelY);
    point->SetLabelText(ALabelText);
    // Taken before the move, which leaves point empty. The list stays the owner, so the returned
    // pointer must not be deleted and is dead after Clear.
    TqmTabFileRasterPoint *raw = point.get();
    Add(std::move(point));
    return raw;
}

namespace {

template <typename Get> double minOf(const std::vector<std::unique_ptr<TqmTabFileRasterPoint>> &AItems, Get AGet)
{
    double result = 1e101;
    for (const auto &p : AItems)
        result = std::min(result, AGet(*p));
    return result;
}

template <typename Get> double maxOf(const std::vector<std::unique_ptr<TqmTabFileRasterPoint>> &AItems, Get AGet)
{
    double result = -1e101;
    for (const auto &p : AItems)
        result = std::max(result, AGet(*p));
    return result;
}

// "(a,b)" -> a and b; false when the text does not hold two numbers.
bool readPair(const QString &AText, double &A, double &B)
{
    // The first character is dropped unchecked as the opening bracket. "(12.5,40)" becomes
    // "12.5,40)", with the comma at 4 and the bracket at 7, giving "12.5" and "40".
    const QString text = AText.mid(1);
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma < 0)
        return false;
    const qsizetype close = text.indexOf(QLatin1Char(')'), comma + 1);
    const QString first = text.left(comma);
    // A missing closing bracket is accepted; the rest of the text is then the second number.
    const QString second = close < 0 ? text.mid(comma + 1) : text.mid(comma + 1, close - comma - 1);
    const std::optional<double> a = TryStrToFloatAnySep(first);
    const std::optional<double> b = TryStrToFloatAnySep(second);
    // Blank parts are refused here whatever the parser returns for them. A and B are written only
    // when both numbers are good.
    if (!a || !b || first.trimmed().isEmpty() || second.trimmed().isEmpty())
        return false;
    A = *a;
    B = *b;
    return true;
}

} // namespace

double TqmTabFileRasterPoints::MinCoordX() const
{
    return minOf(FItems, [](const TqmTabFileRasterPoint &p) { return p.CoordX(); });
}
double TqmTabFileRasterPoints::MinCoordY() const
{
    return minOf(FItems, [](const TqmTabFileRasterPoint &p) { return p.CoordY(); });
}
double TqmTabFileRasterPoints::MinPixelX() const
{
    return minOf(FItems, [](const TqmTabFileRasterPoint &p) { return p.PixelX(); });
}
double TqmTabFileRasterPoints::MinPixelY() const
{
    return minOf(FItems, [](const TqmTabFileRasterPoint &p) { return p.PixelY(); });
}
double TqmTabFileRasterPoints::MaxCoordX() const
{
    return maxOf(FItems, [](const TqmTabFileRasterPoint &p) { return p.CoordX(); });
}
double TqmTabFileRasterPoints::MaxCoordY() const
{
    return maxOf(FItems, [](const TqmTabFileRasterPoint &p) { return p.CoordY(); });
}
double TqmTabFileRasterPoints::MaxPixelX() const
{
    return maxOf(FItems, [](const TqmTabFileRasterPoint &p) { return p.PixelX(); });
}
double TqmTabFileRasterPoints::MaxPixelY() const
{
    return maxOf(FItems, [](const TqmTabFileRasterPoint &p) { return p.PixelY(); });
}

double TqmTabFileRasterPoints::PixelSizeX() const
{
    const double span = MaxPixelX() - MinPixelX();
    // The empty test is needed beside the zero test: without points the span is -1e101 - 1e101,
    // which is not zero.
    if (FItems.empty() || span == 0.0)
        return 0.0;
    return (MaxCoordX() - MinCoordX()) / span;
}

double TqmTabFileRasterPoints::PixelSizeY() const
{
    const double span = MaxPixelY() - MinPixelY();
    if (FItems.empty() || span == 0.0)
        return 0.0;
    return (MaxCoordY() - MinCoordY()) / span;
}

TqmTabFile::TqmTabFile() = default;

TqmTabFile::TqmTabFile(const QString &AFileName)
{
    FFileName = AFileName;
    Open(AFileName);
}

void TqmTabFile::Clear()
{
    FRasterPoints.Clear();
}

void TqmTabFile::Open(const QString &AFileName)
{
    // The old points go before the file is opened, so a file that cannot be opened leaves an empty
    // list and raises no error. FFileName is not touched by Open.
    Clear();
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QStringList lines = kv::fromAnsi(file.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    static const QString typeLine = QStringLiteral("Type \"RASTER\"");
    // The control points are the label lines after the (first) type line;
    // a further type line adds no points of its own.
    qsizetype first = lines.size();
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].trimmed().compare(typeLine, Qt::CaseInsensitive) == 0) {
            first = i;
            break;
        }
    // Without a type line first equals lines.size(), so this loop does not run and the list stays
    // empty.
    for (qsizetype j = first + 1; j < lines.size(); ++j) {
        if (!lines[j].contains(QLatin1String("Label")))
            continue;
        try {
            QStringList parts;
            SplitToList(lines[j], QLatin1Char(' '), parts);
            if (parts.size() < 2)
                continue;
            double cx = 0, cy = 0, px = 0, py = 0;
            // The first part holds the map coordinates and the second the pixel position. The
            // label text is not kept.
            if (!readPair(parts[0], cx, cy) || !readPair(parts[1], px, py))
                continue;
            FRasterPoints.AddNew(cx, cy, px, py, QString());
        } catch (const std::exception &) {
            LogCaught(QStringLiteral("TqmTabFile"), QStringLiteral("Open"));
            // a line that cannot be read is skipped
        }
    }
}

double TqmTabFile::GetMinXEdge() const
{
    // Points at pixels 10 and 110 with X 520 and 720 give 2 units per pixel, so pixel 0 lies at
    // 520 - 10 * 2 = 500.
    return FRasterPoints.MinCoordX() - FRasterPoints.MinPixelX() * FRasterPoints.PixelSizeX();
}

double TqmTabFile::GetMaxXEdge(int BitmapPixelWidth) const
{
    return FRasterPoints.MaxCoordX() + (BitmapPixelWidth - FRasterPoints.MaxPixelX()) * FRasterPoints.PixelSizeX();
}

double TqmTabFile::GetMinYEdge(int BitmapPixelHeight) const
{
    // Pixel rows count downwards while map Y grows upwards, so the smallest Y pairs with the
    // largest row and the rows below it are subtracted.
    return FRasterPoints.MinCoordY() - (BitmapPixelHeight - FRasterPoints.MaxPixelY()) * FRasterPoints.PixelSizeY();
}

double TqmTabFile::GetMaxYEdge() const
{
    return FRasterPoints.MaxCoordY() + FRasterPoints.MinPixelY() * FRasterPoints.PixelSizeY();
}
