// Simplification of a polyline text file and its preview mapping.
#include "ekToolboxGridEngines.h"

#include "qmPolySimplify.h"
#include "qmUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <cmath>

namespace {

// Only one decimal mark is accepted. With ',' set, "12,5" becomes "12.5" and reads as 12.5, while
// "12.5" is refused instead of being taken for a number in the other notation. Empty text, "nan"
// and "inf" also give false.
bool simplifyReadNumber(const QString &AText, QChar ADecimal, double &AValue)
{
    QString t = AText.trimmed();
    if (ADecimal != u'.') {
        if (t.contains(u'.'))
            return false;
        t.replace(ADecimal, u'.');
    }
    bool ok = false;
    AValue = t.toDouble(&ok);
    return ok && std::isfinite(AValue);
}

} // namespace

// Only the last extension is split off, so "line.v2.txt" becomes "line.v2_simp.txt" in the same
// folder. A name without an extension gets no trailing dot.
QString SimplifyPolylineOutputName(const QString &AFileName)
{
    const QFileInfo fi(AFileName);
    const QString suffix = fi.suffix().isEmpty() ? QString() : QStringLiteral(".") + fi.suffix();
    return fi.dir().filePath(fi.completeBaseName() + QStringLiteral("_simp") + suffix);
}

// Failures come back in Message, not as exceptions, and Success is set only after the last step.
// One unreadable coordinate ends the whole run, so a result with Success set covers every data
// line.
TekSimplifyResult ToolboxSimplifyPolylineFile(const QString &AFileName, const TekSimplifyFileSettings &ASettings)
{
    TekSimplifyResult res;
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        res.Message = QStringLiteral("Cannot read ") + AFileName;
        return res;
    }
    QTextStream in(&f);
    QString header;
    if (!in.readLineInto(&header)) {
        res.Message = QStringLiteral("Cannot read ") + AFileName;
        return res;
    }
    QStringList names;
    SplitToList(header, ASettings.Delimiter, names);
    // A column that is not found stays at -1. Each row then yields an empty text for it, so the
    // first data line stops with the conversion message.
    int ix = -1, iy = -1;
    for (int i = 0; i < names.size(); ++i) {
        const QString n = names[i].trimmed();
        // The ix < 0 test lets the first of several equally named columns win.
        if (ix < 0 && n.compare(ASettings.FieldX.trimmed(), Qt::CaseInsensitive) == 0)
            ix = i;
        if (iy < 0 && n.compare(ASettings.FieldY.trimmed(), Qt::CaseInsensitive) == 0)
            iy = i;
    }
    bool first = true;
    QStringList parts;
    QString line;
    while (in.readLineInto(&line)) {
        parts.clear();
        SplitToList(line, ASettings.Delimiter, parts);
        double x = 0, y = 0;
        const QString tx = ix >= 0 && ix < parts.size() ? parts[ix] : QString();
        if (!simplifyReadNumber(tx, ASettings.DecimalSeparator, x)) {
            res.Message = QStringLiteral("Error reading converting X Value ") + tx
                          + QStringLiteral(" to a number. Check your settings.");
            return res;
        }
        const QString ty = iy >= 0 && iy < parts.size() ? parts[iy] : QString();
        if (!simplifyReadNumber(ty, ASettings.DecimalSeparator, y)) {
            res.Message = QStringLiteral("Error reading converting Y Value ") + ty
                          + QStringLiteral(" to a number. Check your settings.");
            return res;
        }
        // The first point seeds the extent; starting from 0 would pull the origin into it. The
        // extent uses the values before rounding.
        if (first) {
            res.MinX = res.MaxX = x;
            res.MinY = res.MaxY = y;
            first = false;
        }
        res.MinX = std::min(res.MinX, x);
        res.MaxX = std::max(res.MaxX, x);
        res.MinY = std::min(res.MinY, y);
        res.MaxY = std::max(res.MaxY, y);
        // Halves go to the even neighbour.
        res.OrigX.push_back(static_cast<std::int32_t>(std::nearbyint(x)));
        res.OrigY.push_back(static_cast<std::int32_t>(std::nearbyint(y)));
    }
    // Fewer than three points have no inner point to drop, so they are passed on as they are.
    if (res.OrigX.size() >= 3) {
        std::vector<QPoint> orig(res.OrigX.size()), simple;
        for (std::size_t i = 0; i < orig.size(); ++i)
            orig[i] = QPoint(res.OrigX[i], res.OrigY[i]);
        // The return value is the number of points kept, and only that many entries of simple are
        // read.
        const int kept = TPolySimplify::PolySimplifyInt2D(ASettings.Precision, orig, simple);
        for (int i = 0; i < kept; ++i) {
            res.SimpleX.push_back(simple[static_cast<std::size_t>(i)].x());
            res.SimpleY.push_back(simple[static_cast<std::size_t>(i)].y());
        }
    } else {
        res.SimpleX = res.OrigX;
        res.SimpleY = res.OrigY;
    }
    res.Success = true;
    return res;
}

void ToolboxWriteSimplifiedPolyline(const QString &AFileName, const TekSimplifyResult &AResult)
{
    // QSaveFile writes to a temporary file and replaces the target in commit(), so an earlier
    // failure leaves an existing file as it was.
    QSaveFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        throw EToolboxToolError(QStringLiteral("Cannot write ") + AFileName);
    QTextStream out(&f);
    // Header and separator are fixed, whatever delimiter the source file used.
    out << "X;Y\n";
    for (std::size_t i = 0; i < AResult.SimpleX.size(); ++i)
        out << AResult.SimpleX[i] << ';' << AResult.SimpleY[i] << '\n';
    // The stream has its own buffer; without this flush its text could miss the commit.
    out.flush();
    if (!f.commit())
        throw EToolboxToolError(QStringLiteral("Cannot write ") + AFileName);
}

// AX and AY must have equal length. The extent is passed in, so two polylines drawn with the same
// extent share one scale.
std::vector<TekPreviewPoint> SimplifyPreviewPoints(const std::vector<std::int32_t> &AX,
                                                   const std::vector<std::int32_t> &AY, double AMinX, double AMaxX,
                                                   double AMinY, double AMaxY, int AWidth, int AHeight)
{
    std::vector<TekPreviewPoint> pts(AX.size());
    const double sx = AWidth > 0 ? (AMaxX - AMinX) / AWidth : 0;
    const double sy = AHeight > 0 ? (AMaxY - AMinY) / AHeight : 0;
    // The minimum is rounded like the stored points, so the leftmost point starts at offset 0.
    const double mx = std::nearbyint(AMinX), my = std::nearbyint(AMinY);
    for (std::size_t i = 0; i < AX.size(); ++i) {
        // Without extent along an axis (a zero scale) the points sit on the box's edge.
        const double h = sx > 0 ? std::nearbyint(std::abs(AX[i] - mx) / sx) : 0;
        const double v = sy > 0 ? std::nearbyint(std::abs(AY[i] - my) / sy) : 0;
        // Rounding can widen the points beyond the extent: 0.5 to 3.5 is stored as 0 to 4, which
        // at width 300 gives 400 and is cut to 300.
        pts[i].X = static_cast<std::int32_t>(std::min<double>(AWidth, h));
        // Pixel rows grow downwards, so the lowest Y lands on AHeight.
        pts[i].Y = static_cast<std::int32_t>(AHeight - std::min<double>(AHeight, v));
    }
    return pts;
}
