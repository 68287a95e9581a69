#include "ekThemesLSIDataFileEngines.h"

#include "ekKalvoraTheme.h"
#include "kvErrors.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvODVModels.h"
#include "kvSurface.h"
#include "kvXYZPoints.h"
#include "qmGrid.h"

#include <QFile>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

namespace {

template <class T> T *LSIEngineNamed(const QString &AName)
{
    return dynamic_cast<T *>(
        TekKalvoraManager::GetKvObject(AName, [](TekKvObject *o) { return dynamic_cast<T *>(o) != nullptr; }));
}

// The profile zones of the names; false when a name is not found.
struct TLSIEngineZones
{
    std::vector<std::unique_ptr<TekXYZProfileZone>> Stores;
    std::vector<const TekXYZProfileZone *> Zones;
};

bool LSIEngineZones(const TekKvXYZPoints *APoints, const QStringList &ANames, TLSIEngineZones &AZones)
{
    for (const QString &name : ANames) {
        auto store = std::make_unique<TekXYZProfileZone>();
        TqmCoords regionStore;
        TekXYZProfileZone *zone = nullptr;
        TqmCoords *region = nullptr;
        if (!const_cast<TekKvXYZPoints *>(APoints)->GetProfAndRegion(name, QString(), zone, region, *store, regionStore)
            || !zone)
            return false;
        AZones.Zones.push_back(zone);
        AZones.Stores.push_back(std::move(store));
    }
    return true;
}

bool LSIEngineWithin(double AX, double AY, const TLSIEngineZones &AZones)
{
    if (AZones.Zones.empty())
        return true;
    for (const TekXYZProfileZone *z : AZones.Zones)
        if (TekKvXYZPoints::IsPointWithinProfile(AX, AY, z))
            return true;
    return false;
}

} // namespace

void TDataFileEngines::GetXYZPoints(const QString &APointObjectName, TekKvXYZPoints *&AXYZPoints) const
{
    AXYZPoints = LSIEngineNamed<TekKvXYZPoints>(APointObjectName);
}

TekKvODVModels *TDataFileEngines::GetODVModels(const QString &AName)
{
    return LSIEngineNamed<TekKvODVModels>(AName);
}

QString TDataFileEngines::GetConstraintIndices(int AClusterID, const QString &AModelDataKey, TekKvXYZPoints *XYZPoints,
                                               double AMaxPointModelDist, double AOutRadius,
                                               const QStringList &AProfileDataKeyList, int AOutputEvery,
                                               std::vector<int> &PointObsIndices, std::vector<int> &ModelIndicesObs,
                                               std::vector<int> &ModelIndicesAll) const
{
    PointObsIndices.clear();
    ModelIndicesObs.clear();
    ModelIndicesAll.clear();
    TekKvODVModels *models = GetODVModels(AModelDataKey);
    if (!models || !XYZPoints)
        return QString();
    TLSIEngineZones zones;
    if (!LSIEngineZones(XYZPoints, AProfileDataKeyList, zones))
        return QStringLiteral("A chosen profile does not exist any more.");
    std::vector<int> candidates;
    for (int i = 0; i < models->StackCount(); ++i) {
        const TekKvODVModel *m = models->Model(i);
        if (LSIEngineWithin(m->Easting(), m->Northing(), zones) && (AClusterID == -1 || m->Cluster == AClusterID))
            candidates.push_back(i);
    }
    std::vector<char> covered(size_t(models->StackCount()), 0);
    for (int p = 0; p < XYZPoints->PointCount(); ++p) {
        const TekXYZPoint &pt = XYZPoints->Point(p);
        if (pt.OriginType == TThemeOrigin::porLSIODVModels || !LSIEngineWithin(pt.Easting, pt.Northing, zones))
            continue;
        // The nearest candidate; the earlier one on equal distances.
        int best = -1;
        double bestD2 = std::numeric_limits<double>::max();
        for (const int c : candidates) {
            const TekKvODVModel *m = models->Model(c);
            const double dx = m->Easting() - pt.Easting, dy = m->Northing() - pt.Northing;
            const double d2 = dx * dx + dy * dy;
            if (d2 < bestD2) {
                bestD2 = d2;
                best = c;
            }
        }
        const double d = std::sqrt(bestD2);
        if (best < 0)
            continue;
        if (d < AMaxPointModelDist) {
            PointObsIndices.push_back(p);
            ModelIndicesObs.push_back(best);
        }
        if (d < AOutRadius)
            covered[size_t(best)] = 1;
    }
    for (const int c : candidates)
        if (!covered[size_t(c)])
            ModelIndicesAll.push_back(c);
    if (PointObsIndices.size() < 2)
        return QStringLiteral("Not enough input. Please, add more points, and run SI again");
    if (AOutputEvery > 1) {
        std::vector<int> thinned;
        for (size_t i = 0; i < ModelIndicesAll.size(); i += size_t(AOutputEvery))
            thinned.push_back(ModelIndicesAll[i]);
        ModelIndicesAll.swap(thinned);
    }
    if (ModelIndicesAll.size() < 2)
        return QStringLiteral("No output. All models already have a point in the close vicinity.");
    return QString();
}

void TDataFileEngines::DropPointsWithoutTerrain(const TekKvXYZPoints *XYZPoints, std::vector<int> &PointObsIndices,
                                                std::vector<int> &ModelIndicesObs)
{
    TekKalvoraSettings *s = ProjectSettings();
    const QString terrain = s ? s->TerrainModelName() : QString();
    std::vector<int> points, models;
    for (size_t i = 0; i < PointObsIndices.size() && i < ModelIndicesObs.size(); ++i) {
        const TekXYZPoint &p = XYZPoints->Point(PointObsIndices[i]);
        double v = 0;
        if (GridValueAt(terrain, p.Easting, p.Northing, v)) {
            points.push_back(PointObsIndices[i]);
            models.push_back(ModelIndicesObs[i]);
        }
    }
    PointObsIndices.swap(points);
    ModelIndicesObs.swap(models);
}

void TDataFileEngines::WritePointData(const QString &AFileNameZs, const QString &AFileNameSTDs, bool AIsElevationMode,
                                      double AInputZSTD, const TekKvXYZPoints *XYZPoints,
                                      const std::vector<int> &APointIndexObs) const
{
    // The flag is the depth-mode flag: true means depths below the terrain.
    const bool depth = AIsElevationMode;
    TekKalvoraSettings *s = ProjectSettings();
    const QString terrain = s ? s->TerrainModelName() : QString();
    if (depth && terrain.isEmpty())
        return;
    QStringList zs, stds;
    for (const int i : APointIndexObs) {
        const TekXYZPoint &p = XYZPoints->Point(i);
        double value = p.Elevation;
        if (depth) {
            double t = 0;
            GridValueAt(terrain, p.Easting, p.Northing, t);
            value = t - p.Elevation;
        }
        zs << FormatNumber(value);
        stds << FormatNumber(AInputZSTD);
    }
    WriteLines(AFileNameZs, zs);
    WriteLines(AFileNameSTDs, stds);
}

void TDataFileEngines::WriteModelData(const QString &AFileName, const QString &AStackDataKey,
                                      const std::vector<int> &ModelIndices, const QStringList &GridNames) const
{
    TekKvODVModels *models = GetODVModels(AStackDataKey);
    if (!models)
        return;
    QStringList lines;
    for (const int i : ModelIndices) {
        const TekKvODVModel *m = models->Model(i);
        QStringList f{FormatNumber(m->Easting()), FormatNumber(m->Northing())};
        for (int l = 0; l < m->CylinderLayerInfos()->Count(); ++l) {
            const TekKvCylinderLayerODVInfo *layer = m->Layer(l);
            f << FormatNumber(m->Elevation() - layer->Top)
              << FormatNumber(double(std::log10(std::max(layer->Rho, std::numeric_limits<float>::min()))));
        }
        for (const QString &g : GridNames) {
            double v = 0;
            GridValueAt(g, m->Easting(), m->Northing(), v);
            f << FormatNumber(v);
        }
        f << FormatNumber(m->Elevation());
        lines << f.join(QLatin1Char(';'));
    }
    WriteLines(AFileName, lines);
}

void TDataFileEngines::WriteLimits(const QString &AFileName, const QString &AStackDataKey,
                                   const std::vector<int> &ModelIndices, const QString &AUpperLimitGridName,
                                   const QString &ALowerGridLimitName, double AZSTDLimit) const
{
    TekKvODVModels *models = GetODVModels(AStackDataKey);
    if (!models)
        return;
    const double big = std::numeric_limits<double>::max();
    QStringList lines;
    for (const int i : ModelIndices) {
        const TekKvODVModel *m = models->Model(i);
        double lower = -big, upper = big, v = 0;
        if (!ALowerGridLimitName.isEmpty() && GridValueAt(ALowerGridLimitName, m->Easting(), m->Northing(), v))
            lower = v;
        if (!AUpperLimitGridName.isEmpty() && GridValueAt(AUpperLimitGridName, m->Easting(), m->Northing(), v))
            upper = v;
        lines << FormatNumber(lower) + QLatin1Char(';') + FormatNumber(upper) + QLatin1Char(';')
                     + FormatNumber(AZSTDLimit);
    }
    WriteLines(AFileName, lines);
}

QString TDataFileEngines::FormatNumber(double AValue)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15G", AValue);
    QString s = QString::fromLatin1(buffer);
    const int e = s.indexOf(QLatin1Char('E'));
    if (e < 0)
        return s;
    // The exponent without "+" and leading zeros.
    QString exp = s.mid(e + 1);
    const bool negative = exp.startsWith(QLatin1Char('-'));
    if (exp.startsWith(QLatin1Char('+')) || negative)
        exp.remove(0, 1);
    while (exp.size() > 1 && exp.startsWith(QLatin1Char('0')))
        exp.remove(0, 1);
    return s.left(e) + QLatin1Char('E') + (negative ? QStringLiteral("-") : QString()) + exp;
}

bool TDataFileEngines::GridValueAt(const QString &ASurfaceName, double AEasting, double ANorthing, double &AValue)
{
    AValue = 0;
    if (ASurfaceName.isEmpty())
        return false;
    auto *s = LSIEngineNamed<TekKvSurface>(ASurfaceName);
    const TGrid *g = s ? s->Grid() : nullptr;
    if (!g || !g->HasValues())
        return false;
    if (AEasting < g->MinX() || AEasting > g->MaxX() || ANorthing < g->MinY() || ANorthing > g->MaxY())
        return false;
    const double v = g->GetValueAt(AEasting, ANorthing, true);
    if (std::isnan(v) || g->IsBlankValue(v))
        return false;
    AValue = v;
    return true;
}

void TDataFileEngines::WriteLines(const QString &AFileName, const QStringList &ALines)
{
    if (QFile::exists(AFileName) && !QFile::remove(AFileName))
        throw kv::EKvError(QStringLiteral("Cannot replace the file \"%1\".").arg(AFileName));
    QFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly))
        throw kv::EKvError(QStringLiteral("Cannot write the file \"%1\": %2").arg(AFileName, f.errorString()));
    QByteArray data;
    for (const QString &l : ALines)
        data += l.toLatin1() + "\r\n";
    if (f.write(data) != data.size())
        throw kv::EKvError(QStringLiteral("Cannot write the file \"%1\": %2").arg(AFileName, f.errorString()));
}
