// Text files of points binned into grids.
#include "ekToolboxGridEngines.h"

#include "qmGrid.h"
#include "qmProgress.h"
#include "qmUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cmath>
#include <limits>

namespace {

// Column positions of the header (case ignored), -1 when absent.
int textGridColumn(const QStringList &AHeader, const QString &AName)
{
    // Without this test an empty name would match the first blank header cell.
    if (AName.isEmpty())
        return -1;
    for (int i = 0; i < AHeader.size(); ++i)
        if (AHeader[i].trimmed().compare(AName.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A missing column (-1) and a row that is too short both give false, which makes the caller skip
// the line. The point is refused when another decimal mark is set, so "1.5" does not pass with ','
// chosen.
bool textGridNumber(const QStringList &AParts, int AIndex, QChar ADecimal, double &AValue)
{
    if (AIndex < 0 || AIndex >= AParts.size())
        return false;
    QString t = AParts[AIndex].trimmed();
    if (ADecimal != u'.') {
        if (t.contains(u'.'))
            return false;
        t.replace(ADecimal, u'.');
    }
    bool ok = false;
    AValue = t.toDouble(&ok);
    return ok && std::isfinite(AValue);
}

// One accepted line. In a 2D run Z is the value of the node and V stays 0; in a 3D run Z is a
// position and V is the value.
struct TTextGridPoint
{
    double X, Y, Z, V;
};

} // namespace

// "pts.v1.csv" becomes "pts.v1.grd", or "pts.v1.grd3" for 3D, in the same folder.
QString TextToGridOutputName(const QString &AFileName, bool A3D)
{
    const QFileInfo fi(AFileName);
    return fi.dir().filePath(fi.completeBaseName() + (A3D ? QStringLiteral(".grd3") : QStringLiteral(".grd")));
}

// Unreadable files return false with AMessage set, while unusable spacings throw
// EToolboxToolError. A stop by the user also returns false, but with AMessage empty and AGrid only
// partly filled. AGrid is left alone until points, spacings and node counts have passed their
// checks.
bool ToolboxTextFileToGrid(const QString &AFileName, const TekTextToGridSettings &ASettings, TGrid &AGrid,
                           QString &AMessage, TfProgress *AProgress, const QString &AProgressText)
{
    AMessage.clear();
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        AMessage = QStringLiteral("Cannot read ") + AFileName;
        return false;
    }
    QTextStream in(&f);
    QString line;
    QStringList parts;
    if (!in.readLineInto(&line)) {
        AMessage = QStringLiteral("No readable point in ") + AFileName;
        return false;
    }
    SplitToList(line, ASettings.Delimiter, parts);
    // Naming a value column is what selects a 3D grid.
    const bool is3D = !ASettings.FieldValue.isEmpty();
    const int ix = textGridColumn(parts, ASettings.FieldX), iy = textGridColumn(parts, ASettings.FieldY),
              iz = textGridColumn(parts, ASettings.FieldZ),
              iv = is3D ? textGridColumn(parts, ASettings.FieldValue) : -1;
    // One pass reads the points (the extent and the data passes read the same lines the same way).
    std::vector<TTextGridPoint> points;
    // The limits start inverted so that the first accepted point replaces them.
    double minX = 1e100, minY = 1e100, minZ = 1e100, maxX = -1e100, maxY = -1e100, maxZ = -1e100;
    std::int64_t lines = 0;
    while (in.readLineInto(&line)) {
        ++lines;
        parts.clear();
        SplitToList(line, ASettings.Delimiter, parts);
        TTextGridPoint p{0, 0, 0, 0};
        // A line that fails is dropped before the extent is updated, so it neither widens the grid
        // nor stops the run.
        if (!textGridNumber(parts, ix, ASettings.DecimalSeparator, p.X)
            || !textGridNumber(parts, iy, ASettings.DecimalSeparator, p.Y)
            || !textGridNumber(parts, iz, ASettings.DecimalSeparator, p.Z))
            continue;
        if (is3D) {
            // With the override on, the value column is not read, so lines with an unreadable
            // value still count.
            if (ASettings.OverrideValue)
                p.V = ASettings.OverrideWith;
            else if (!textGridNumber(parts, iv, ASettings.DecimalSeparator, p.V))
                continue;
        }
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
        minZ = std::min(minZ, p.Z);
        maxZ = std::max(maxZ, p.Z);
        points.push_back(p);
    }
    if (points.empty()) {
        AMessage = QStringLiteral("No readable point in ") + AFileName + QStringLiteral(": the file is skipped.");
        return false;
    }
    // Written as a negated comparison so that NaN is refused too. SpacingZ matters only in 3D.
    if (!(ASettings.SpacingX > 0) || !(ASettings.SpacingY > 0) || (is3D && !(ASettings.SpacingZ > 0)))
        throw EToolboxToolError(QStringLiteral("The grid spacing must be larger than 0"));
    // Nodes needed along one axis, both ends included: an extent of 100 with spacing 25 gives 5.
    // The range is tested before the cast, since a double that does not fit has no defined integer
    // result.
    auto count = [](double AExtent, double ASpacing) {
        const double n = std::nearbyint(AExtent / ASpacing + 1);
        if (!(n >= 1 && n < std::numeric_limits<std::int32_t>::max()))
            throw EToolboxToolError(QStringLiteral("The points span too many grid nodes for the spacing"));
        return static_cast<std::int32_t>(n);
    };
    const std::int32_t nx = count(maxX - minX, ASettings.SpacingX), ny = count(maxY - minY, ASettings.SpacingY);
    const std::int32_t nz = is3D ? count(maxZ - minZ, ASettings.SpacingZ) : 1;
    if (is3D) {
        AGrid = TGrid(ASettings.ValueType);
        // The far corner is derived from the node count, not from the largest coordinate, which
        // keeps the spacing exact. An extent of 110 with spacing 25 gives 5 nodes, the last at
        // 100.
        AGrid.InitGrid(minX, minY, minZ, minX + (nx - 1) * ASettings.SpacingX, minY + (ny - 1) * ASettings.SpacingY,
                       minZ + (nz - 1) * ASettings.SpacingZ, nx, ny, nz, true, ASettings.ValueType);
    } else {
        // A 2D grid is double whatever ValueType says.
        AGrid = TGrid(TGridValueType::gvtDouble);
        AGrid.InitGrid(minX, minY, minX + (nx - 1) * ASettings.SpacingX, minY + (ny - 1) * ASettings.SpacingY, nx, ny);
    }
    // Nodes that no point reaches stay blank.
    AGrid.FillBlanks();
    if (AProgress)
        AProgress->Initialize(AProgressText,
                              static_cast<int>(std::min<std::int64_t>(lines, std::numeric_limits<int>::max())), 1000,
                              true, true);
    // The node whose cell holds the point; half way goes to the upper node.
    auto node = [](double AValue, double AMin, double ASpacing) {
        // With minimum 0 and spacing 10, 14.9 goes to node 1 and 15 to node 2.
        return static_cast<std::int32_t>(std::floor((AValue - AMin) / ASpacing + 0.5));
    };
    std::int64_t done = 0;
    for (const TTextGridPoint &p : points) {
        const std::int32_t x = node(p.X, minX, ASettings.SpacingX), y = node(p.Y, minY, ASettings.SpacingY);
        const std::int32_t z = is3D ? node(p.Z, minZ, ASettings.SpacingZ) : 0;
        // count() rounds halves to even and node() rounds them up, so an index can be one past the
        // end: an extent of 87.5 with spacing 25 has 4 nodes, yet its last point gets index 4 and
        // is left out. When several points share a node, the last one in the file wins.
        if (AGrid.NodeIndexValid(x, y, z))
            AGrid.SetValue(x, y, z, is3D ? p.V : p.Z);
        // Progress and the stop request are handled once per 1000 points.
        if (AProgress && ++done % 1000 == 0) {
            AProgress->Update(static_cast<int>(std::min<std::int64_t>(done, std::numeric_limits<int>::max())));
            if (AProgress->Stopped())
                return false;
        }
    }
    return true;
}
