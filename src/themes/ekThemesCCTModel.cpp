/*
 * Turns traces into thickness results in memory, passes them through a temporary CSV file and
 * database into a project point set, and can grid those points into a surface and a map layer.
 * ExecuteCCTCalc drives the run, and its order is fixed because each stage reads what the one
 * before left behind. CalculateThicknesses gathers surfaces, layers or codes once, then builds
 * small callbacks per trace and leaves the summing to CCTTraceThickness. TCCTModel holds just
 * constant names, so no computed state carries over between runs.
 */
#include "ekThemesCCTModel.h"

#include "ekThemeFacade.h"
#include "ekThemeResultDatabase.h"
#include "kvErrors.h"
#include "kvFormatSettings.h"
#include "kvInterpolation.h"
#include "kvInterpolationSources.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvSurface.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "kvXYZPoints.h"
#include "qmGrid.h"
#include "qmTypes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace {

// One chosen freeform layer: its surfaces and fixed bottom.
struct TCCTLayer
{
    std::unique_ptr<TGrid> Top, Bottom; // Bottom null: the fixed bottom applies
    double FixedBottom = 0;
};

// A surface of the run; null for an empty name, an empty grid for a name
// that names no enabled surface (its values count as blank).
std::unique_ptr<TGrid> CCTSurface(const QString &AName)
{
    // Callers rely on the difference between the two outcomes: a null limit surface skips no
    // point, while an empty one reads as blank everywhere and so skips every point.
    if (AName.isEmpty())
        return nullptr;
    auto g = std::make_unique<TGrid>(TGridValueType::gvtDouble);
    TObjHandlingUtils::GetGrid(AName, *g);
    return g;
}

// The value at the position (interpolated or of the containing node); false where blank.
bool CCTValueAt(const TGrid &AGrid, double AX, double AY, bool AInterpolated, double &AValue)
{
    if (AGrid.Empty())
        return false;
    AValue = AGrid.GetValueAt(AX, AY, AInterpolated);
    return !AGrid.IsBlankValue(AValue);
}

// The trace's vertices and, between two vertices, a point every AStepMetres
// along the segment (the facade's resampling); APolyline and AResampled are
// working lists kept between the traces.
void CCTResample(const TCoordsXYZ &ATrace, double AStepMetres, TqmCoords &APolyline, TqmCoords &AResampled,
                 TCoordsXYZ &AOut)
{
    AOut.clear();
    // A single point has no segment to divide, so it is handed on unchanged.
    if (ATrace.size() < 2) {
        AOut = ATrace;
        return;
    }
    // The working list still holds the previous trace; without clearing, the two traces would be
    // joined into one line.
    APolyline.Clear();
    for (const TCoordXYZ &c : ATrace)
        APolyline.AddNew(c.X, c.Y, c.Z);
    TObjHandlingUtils::GetResampleCoords(&AResampled, APolyline, AStepMetres, true);
    AOut.reserve(std::size_t(AResampled.Count()));
    for (int i = 0; i < AResampled.Count(); ++i) {
        const TqmCoord *c = AResampled.GetItem(i);
        AOut.push_back(TCoordXYZ{c->Easting(), c->Northing(), c->Elevation()});
    }
}

QString CCTNumber(double AValue)
{
    // Fifteen significant digits keep large coordinates intact: 1234567.891 stays as it is, where
    // the default of six would give 1.23457e+06. QString::number ignores the user's locale, so the
    // decimal sign is a point.
    return QString::number(AValue, 'g', 15);
}

} // namespace

// Text without an underscore is taken whole, so "12_a" and "12" both give 12. "_12" has an empty
// first part and returns false with ACode set to 0.
bool CCTLithologyCode(const QString &AText, int &ACode)
{
    const int underscore = AText.indexOf(QLatin1Char('_'));
    const QString first = underscore < 0 ? AText : AText.left(underscore);
    bool ok = false;
    ACode = first.trimmed().toInt(&ok);
    if (!ok)
        ACode = 0;
    return ok;
}

// The map orders traces by ID, and the results follow that order. A trace without points gives no
// result, whereas one that misses every unit still gives a result with thickness 0. Missing grids
// or layers raise an error instead of returning false.
bool TCCTModel::CalculateThicknesses(const TCCTParams &AParams, std::vector<TCCTResult> &AResults) const
{
    AResults.clear();
    TekKvXYZPoints *points = nullptr;
    TObjHandlingUtils::GetXYXPoints(AParams.ATracePointsName, points);
    std::map<QString, TCoordsXYZ> traces;
    if (!points || !points->GetParticlePoints(traces))
        return false;
    const TekKalvoraSettings *settings = ProjectSettings();
    // Must outlive the loop below, since units may refer to it when there are no project settings.
    const TekKvUnitHandling fallbackUnits;
    const TekKvUnitHandling &units = settings ? settings->UnitHandling() : fallbackUnits;
    const std::unique_ptr<TGrid> upper = CCTSurface(AParams.AUpperGridName);
    const std::unique_ptr<TGrid> lower = CCTSurface(AParams.ALowerGridName);
    const bool onTerrain = AParams.AZFromTerrain && !AParams.ATerrainName.isEmpty();
    const std::unique_ptr<TGrid> terrain = onTerrain ? CCTSurface(AParams.ATerrainName) : nullptr;

    // The units.
    std::vector<TCCTLayer> layers;
    TGrid grid3D(TGridValueType::gvtDouble);
    std::vector<int> codes;
    double step = 0;
    if (AParams.A3DGridMode) {
        if (!TObjHandlingUtils::GetGrid3D(AParams.AInput3DGrid, grid3D))
            throw kv::EKvError(QStringLiteral("The 3D grid \"%1\" is not in the project").arg(AParams.AInput3DGrid));
        // A tenth of the smallest cell, in metres.
        step = TObjHandlingUtils::GetMinGridDimension(AParams.AInput3DGrid) / 10;
        for (const QString &text : AParams.ALayerList) {
            int code = 0;
            if (!CCTLithologyCode(text, code)) {
                const QString first = text.section(QLatin1Char('_'), 0, 0);
                AskUser(QStringLiteral("Could not convert first part of ") + first + QStringLiteral(" to integer"),
                        TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            }
            codes.push_back(code);
        }
        // insideGrid looks codes up with a binary search, which needs them ascending.
        std::sort(codes.begin(), codes.end());
    } else {
        for (const QString &name : AParams.ALayerList) {
            TCCTLayer l;
            l.Top = std::make_unique<TGrid>(TGridValueType::gvtDouble);
            auto bottom = std::make_unique<TGrid>(TGridValueType::gvtDouble);
            bool hasBottom = false;
            if (!TObjHandlingUtils::GetLayerGrids(name, *l.Top, *bottom, hasBottom, l.FixedBottom))
                throw kv::EKvError(QStringLiteral("The layer \"%1\" or its upper surface is missing").arg(name));
            // Bottom stays null otherwise, which makes insideLayers fall back to FixedBottom.
            if (hasBottom)
                l.Bottom = std::move(bottom);
            layers.push_back(std::move(l));
        }
    }

    TCoordsXYZ resampled;
    TqmCoords polyline, resampledCoords;
    AResults.reserve(traces.size());
    for (const auto &entry : traces) {
        const TCoordsXYZ *trace = &entry.second;
        if (trace->empty())
            continue;
        // Codes can change between two vertices, so the grid is sampled along the segments as
        // well. In layer mode just the original trace points are tested.
        if (AParams.A3DGridMode) {
            CCTResample(*trace, step, polyline, resampledCoords, resampled);
            trace = &resampled;
        }
        const TCoordsXYZ &p = *trace;
        auto distance = [&p, &units](int A, int B) {
            return units.DistanceXYZTwoPoints(p[A].X, p[A].Y, p[A].Z, p[B].X, p[B].Y, p[B].Z);
        };
        // Blank limits exclude the point. With the upper surface at 10 and the lower at -5, Z = 10
        // and Z = -5 are both skipped and 9.9 is kept. A skipped point counts as outside, so it
        // also ends a stretch inside a unit.
        auto skip = [&p, &upper, &lower](int B) {
            double v = 0;
            if (upper && (!CCTValueAt(*upper, p[B].X, p[B].Y, false, v) || p[B].Z - v >= 0))
                return true;
            return lower && (!CCTValueAt(*lower, p[B].X, p[B].Y, false, v) || p[B].Z - v <= 0);
        };
        // One match is enough, so overlapping layers do not count a stretch twice. Top and bottom
        // themselves belong to the layer; where either surface is blank, that layer is passed over
        // and the next one tried.
        auto insideLayers = [&p, &layers](int B) {
            for (const TCCTLayer &l : layers) {
                double top = 0;
                if (!CCTValueAt(*l.Top, p[B].X, p[B].Y, true, top))
                    continue;
                double bottom = l.FixedBottom;
                if (l.Bottom && !CCTValueAt(*l.Bottom, p[B].X, p[B].Y, true, bottom))
                    continue;
                if (top >= p[B].Z && p[B].Z >= bottom)
                    return true;
            }
            return false;
        };
        auto insideGrid = [&p, &grid3D, &codes](int B) {
            const double v = grid3D.GetValueAt(p[B].X, p[B].Y, p[B].Z, false);
            // Has to come before the rounding, as lround has no defined result for infinity or
            // NaN.
            if (grid3D.IsBlankValue(v) || !std::isfinite(v))
                return false;
            return std::binary_search(codes.begin(), codes.end(), int(std::lround(v)));
        };
        const int n = int(p.size());
        TCCTResult r;
        r.ID = entry.first;
        r.X = p[0].X;
        r.Y = p[0].Y;
        r.Z = p[0].Z;
        // With five points 10 apart and the second and third inside, the sum is 5 on entering, 10
        // between them and 5 on leaving, 20 in all. The leaving half is added one step late, so if
        // the trace ended at the fourth point the sum would be 15.
        r.Thickness = AParams.A3DGridMode ? CCTTraceThickness(n, insideGrid, skip, distance)
                                          : CCTTraceThickness(n, insideLayers, skip, distance);
        double t = 0;
        // Where the terrain is blank the result keeps the Z of the trace's first point, without
        // the offset. With terrain at 52.5 and an offset of 0.5, Z becomes 53.
        if (terrain && CCTValueAt(*terrain, r.X, r.Y, false, t))
            r.Z = t + AParams.AZOffset;
        AResults.push_back(r);
    }
    return true;
}

void TCCTModel::WriteResultCSV(const QString &AFileName, const std::vector<TCCTResult> &AResults) const
{
    QFile::remove(AFileName);
    QFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        throw kv::EKvError(QStringLiteral("Could not write %1: %2").arg(AFileName, f.errorString()));
    QTextStream out(&f);
    // The column names and their order match the field list ExecuteCCTCalc gives to
    // ThemeBuildResultDatabase; change both together.
    out << QStringList{FFieldPrimKey, FFieldID, FFieldX, FFieldY, FFieldZ, FFieldValue}.join(QLatin1Char(';')) << '\n';
    for (size_t i = 0; i < AResults.size(); ++i) {
        const TCCTResult &r = AResults[i];
        // The row index serves as the primary key, starting at 0 and unique within the file.
        out << i << ';' << r.ID << ';' << CCTNumber(r.X) << ';' << CCTNumber(r.Y) << ';' << CCTNumber(r.Z) << ';'
            << CCTNumber(r.Thickness) << '\n';
    }
    // Both buffers are emptied here so that a failed write, such as on a full disk, raises an
    // error; the destructors would let it pass silently.
    out.flush();
    if (out.status() != QTextStream::Ok || !f.flush())
        throw kv::EKvError(QStringLiteral("Could not write %1: %2").arg(AFileName, f.errorString()));
}

void TCCTModel::ExecuteCCTCalc(const TCCTParams &AParams)
{
    const kv::TWaitCursor wait;
    std::vector<TCCTResult> results;
    if (!CalculateThicknesses(AParams, results))
        return;
    TekKalvoraGlobal *g = KalvoraGlobal();
    const QString folder = g && !g->TempDirTemp().isEmpty() ? g->TempDirTemp() : QDir::tempPath();
    // ThemeBuildResultDatabase receives the folder and FDBName rather than this path, so the file
    // name has to stay in step with them.
    const QString csv = QDir(folder).filePath(FDBName + QStringLiteral(".csv"));
    QString database;
    // Holds references, so the destructor sees the database path assigned later. Being declared
    // after both strings, it is destroyed before them, and being set up before the CSV is written,
    // it also removes a half-written file when an error is thrown.
    struct TCCTCleanUp
    {
        const QString &Csv;
        const QString &Database;
        ~TCCTCleanUp()
        {
            QFile::remove(Csv);
            if (!Database.isEmpty())
                QFile::remove(Database);
        }
    } cleanUp{csv, database};

    WriteResultCSV(csv, results);
    // Names and types pair up by position, so a new column needs an entry in both lists.
    database = ThemeBuildResultDatabase(
        TThemeResultTable{folder,
                          FDBName,
                          FTableName,
                          {FFieldPrimKey, FFieldID, FFieldX, FFieldY, FFieldZ, FFieldValue},
                          {QStringLiteral(" INTEGER"), QStringLiteral(" VARCHAR(60)"), QStringLiteral(" DOUBLE"),
                           QStringLiteral(" DOUBLE"), QStringLiteral(" DOUBLE"), QStringLiteral(" DOUBLE")}});
    TThemeResultPoints target;
    target.Table = FTableName;
    target.FieldX = FFieldX;
    target.FieldY = FFieldY;
    target.FieldZ = FFieldZ;
    target.FieldID = FFieldID;
    target.Group = AParams.AResultGroup;
    target.ColorField = FFieldValue;
    target.ColorScale = AParams.AColorScale;
    target.Remark = AParams.ARemark;
    const TThemeKeptResult kept = ThemeKeepResultDatabase(database, target);
    // Without a point set there is nothing to grid, so surface, tree refresh and map layer are all
    // left out.
    if (!kept.Points)
        return;

    TekKalvoraManager *manager = g ? g->KalvoraManager() : nullptr;
    if (!AParams.AGridName.isEmpty()) {
        IekKvInterpolation *source = InterpolationSourceOf(kept.Points);
        TekKalvoraInterpolation *ip = source ? source->InterpInterpolation() : nullptr;
        if (!ip)
            throw kv::EKvError(QStringLiteral("The result points cannot be interpolated"));
        ip->InterpolationType = TekInterpolationType::it2DNN;
        // Selects the thickness column as the value to interpolate, the same one that colours the
        // points.
        ip->SetPointDataInfo(QStringLiteral("ValueMode=ColorValue;ValueName=") + FFieldValue);
        ip->SearchRadX = AParams.AGridRadius;
        ip->SearchRadY = AParams.AGridRadius;
        ip->GridSpacingX = AParams.ACellSize;
        ip->GridSpacingY = AParams.ACellSize;
        ip->FileName = QDir(AParams.AGridFileDir).filePath(AParams.AGridName + QStringLiteral(".grd"));
        ip->ObjectName = AParams.AGridName;
        ip->DatasetName = AParams.AGridName;
        ip->GroupNodeName = AParams.AGridGroup;
        ip->DestinationMode = TekInterpolationDest::idNew;
        // Everything set on ip above has to be in place before this call.
        source->InterpShowWizardFast();
        TObjHandlingUtils::SetVisibility(false, AParams.AGridName, TObjHandlingUtils::ClassOf<TekKvSurface>());
    }
    if (manager)
        manager->RefreshTree();
    // The layer shows the surface's grid file, so it needs a grid name as well as a map name, and
    // the path must equal the FileName given to the interpolation.
    if (!AParams.AMapName.isEmpty() && !AParams.AGridName.isEmpty())
        TFacadeMapFactory().AddorReplaceGridMapLayer(
            AParams.AMapName, AParams.AGridName + QStringLiteral(".grd"),
            QDir(AParams.AGridFileDir).filePath(AParams.AGridName + QStringLiteral(".grd")), AParams.AColorScale);
}
