/*
 * Independent helpers for map layers that keep no state between calls. Those given a layer, viewer
 * or shape return early when it is null. The selection helpers ask the layer for the shapes in an
 * extent and then read or set each shape's selection flag. The two grid colourings write value
 * ranges as comma-separated text zones and then have the layer apply them, while the symbol
 * styling rebuilds the layer's list of parameter sections.
 */
#include "qmTatukUtils.h"

#include "kvFormatSettings.h"
#include "qmColorScale.h"
#include "qmSymbols.h"
#include "qmTypes.h"
#include "kvWaitCursor.h"

#include <QFile>
#include <QFileInfo>
#include <QUrlQuery>

// Names and masks alternate between the bars, and Tatuk_LayerFileFilterQt relies on these pairs. A
// new format needs its own pair and its mask in the first entry.
QString Tatuk_LayerFileFilter()
{
    return QStringLiteral("All Supported Formats|*.shp;*.tab;*.bmp;*.jpg;*.tif;*.ecw;*.grd;*.asc;*.dem;*.ddf|")
           + QStringLiteral("ESRI Shape File (*.shp)|*.shp|") + QStringLiteral("MapInfo Tab File (*.tab)|*.tab|")
           + QStringLiteral("Windows Bitmap (*.bmp)|*.bmp|") + QStringLiteral("JPEG Image (*.jpg)|*.jpg|")
           + QStringLiteral("Tagged Image File Format (*.tif)|*.tif|")
           + QStringLiteral("Enhanced Compression Wavelet (*.ecw)|*.ecw|")
           + QStringLiteral("Surfer Grid File(*.grd)|*.grd|") + QStringLiteral("ArcInfo ASCII File (*.asc)|*.asc|")
           + QStringLiteral("Digital Elevation Model (*.dem)|*.dem|")
           + QStringLiteral("Digital Elevation Model, STDS (*.ddf)|*.ddf");
}

QString Tatuk_LayerFileFilterQt()
{
    const QStringList parts = Tatuk_LayerFileFilter().split(QLatin1Char('|'));
    QStringList out;
    // Steps by pairs of name and masks. The test on i + 1 keeps a name without masks from reading
    // past the end.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString masks = parts[i + 1];
        masks.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString name = parts[i];
        // Names that already show their mask lose it here, so "ESRI Shape File (*.shp)" does not
        // end up with the mask twice. A name without a bracket is kept whole.
        const int paren = name.indexOf(QLatin1Char('('));
        if (paren >= 0)
            name = name.left(paren).trimmed();
        out << QStringLiteral("%1 (%2)").arg(name, masks);
    }
    return out.join(QStringLiteral(";;"));
}

// Any file of the set may be given, as only its folder and base name are used. Files that do not
// exist are skipped, and the result of a removal is not reported.
void Tatuk_DeleteShapeFiles(const QString &AFileName)
{
    const QFileInfo fi(AFileName);
    // Only the last suffix is cut, so "wells.v2.shp" gives the base "wells.v2".
    const QString base = fi.path() + QLatin1Char('/') + fi.completeBaseName();
    for (const char *ext : {".shp", ".shx", ".dbf", ".prj", ".shp.rtree"})
        if (QFile::exists(base + QLatin1String(ext)))
            QFile::remove(base + QLatin1String(ext));
}

// Returns 0 when there is no usable code. An address ending in "?service=WMS&crs=EPSG:4326" gives
// 4326, while "CRS=CRS:84" gives 0 because the text is no whole number.
int Tatuk_EPSGFromURL(const QString &AURL)
{
    const int q = AURL.indexOf(QLatin1Char('?'));
    const QUrlQuery query(q >= 0 ? AURL.mid(q + 1) : QString());
    auto param = [&](const QString &name) {
        // Parameter names are compared ignoring case, as web services do.
        for (const auto &item : query.queryItems(QUrl::FullyDecoded))
            if (item.first.compare(name, Qt::CaseInsensitive) == 0)
                return item.second;
        return QString();
    };
    // SRS wins when both are present. CRS is read only if SRS is missing or empty.
    QString v = param(QStringLiteral("SRS"));
    if (v.isEmpty())
        v = param(QStringLiteral("CRS"));
    if (v.isEmpty())
        return 0;
    if (v.startsWith(QLatin1String("EPSG:"), Qt::CaseInsensitive))
        v = v.mid(5);
    bool ok = false;
    const int code = v.toInt(&ok);
    return ok ? code : 0;
}

// Counts only among the shapes found in the viewer's current extent, so the result can change when
// the map is moved or zoomed.
int Tatuk_SelectedShapeCount(TkvGisViewer *AViewer, TkvGisLayerVector *ALayer)
{
    if (!AViewer || !ALayer)
        return 0;
    int n = 0;
    for (TkvGisShape *s : ALayer->FindInExtent(AViewer->Extent()))
        if (s->IsSelected)
            ++n;
    return n;
}

// Looks in the current view like the count above and takes the first match in the order the layer
// returns the shapes.
TkvGisShape *Tatuk_FirstSelectedShape(TkvGisViewer *AViewer, TkvGisLayerVector *ALayer)
{
    if (!AViewer || !ALayer)
        return nullptr;
    for (TkvGisShape *s : ALayer->FindInExtent(AViewer->Extent()))
        if (s->IsSelected)
            return s;
    return nullptr;
}

// Adds to the selection and clears nothing, so a caller wanting a fresh one must clear it first.
// Shapes outside the current view are not considered, even within the radius.
void Tatuk_SelectShapesInCircle(TkvGisViewer *AViewer, TkvGisLayerVector *ALayer, const TkvGisPoint &ACenter,
                                double ARadius)
{
    if (!AViewer || !ALayer)
        return;
    for (TkvGisShape *s : ALayer->FindInExtent(AViewer->Extent()))
        if (s->IsInsideCirclePartial(ACenter, ARadius))
            s->IsSelected = true;
    AViewer->Update();
}

// Searches the extent given rather than the view, and also adds to what is already selected.
void Tatuk_SelectShapesInExtent(TkvGisViewer *AViewer, TkvGisLayerVector *ALayer, const TkvGisExtent &AExtent)
{
    if (!AViewer || !ALayer)
        return;
    for (TkvGisShape *s : ALayer->FindInExtent(AExtent))
        s->IsSelected = true;
    AViewer->Update();
}

// Appends one coordinate list per part, in part order, and leaves earlier entries in place. Only X
// and Y come from the shape; the other two values are 0.
void Tatuk_ShapeToCoordsList(const TkvGisShape *AShape, TqmCoordsList &ACoordsList)
{
    if (!AShape)
        return;
    for (int part = 0; part < AShape->PartCount(); ++part) {
        auto *coords = new TqmCoords();
        for (int i = 0; i < AShape->PartSize(part); ++i)
            coords->AddNew(AShape->PartPoint(part, i).X, AShape->PartPoint(part, i).Y, 0, 0);
        ACoordsList.Add(coords);
    }
}

namespace {
// Zone texts separate their fields with commas, so numbers need a point as decimal sign whatever
// the user's locale.
QString Dot(double v)
{
    return FloatToStrGeneral(v, QLatin1Char('.'));
}
} // namespace

void Tatuk_ApplyGreyScale(TkvGisLayerPixel *ALayer, double AMin, double AMax)
{
    if (!ALayer)
        return;
    ALayer->Params.AltitudeMapZones.clear();
    const double d = (AMax - AMin) / 15;
    // Written as a negation so that a NaN step is refused as well as an empty or reversed range.
    if (!(d > 0))
        return;
    int grey = 0;
    // Fifteen steps give sixteen zones, the last one starting at AMax so that the maximum itself
    // gets a colour. For 0 to 150 the step is 10: the first zone is 0 to 10 in grey 0, the last
    // 150 to 160 in grey 15 * 17 = 255.
    for (int i = 0; i <= 15; ++i) {
        const double low = AMin + i * d;
        const double high = low + d;
        // Inserting at the front puts the highest zone first. The factor 65793 is 65536 + 256 + 1,
        // so it repeats the grey in all three colour bytes: 17 becomes 1118481, hexadecimal
        // 111111.
        ALayer->Params.AltitudeMapZones.insert(0, Dot(low) + QLatin1Char(',') + Dot(high) + QLatin1Char(',')
                                                      + QString::number(grey * 65793) + QLatin1Char(',')
                                                      + FloatToStrFixed(high, 2));
        grey = std::min(255, grey + 17);
    }
    ALayer->ApplyZones();
}

void Tatuk_ApplyColorScale(TkvGisLayerPixel *ALayer, const TqmColorScale *AColorScale)
{
    // A zone spans two neighbouring nodes, so fewer than two give none, and the layer keeps its
    // present zones.
    if (!ALayer || !AColorScale || AColorScale->ColorNodes().Count() < 2)
        return;
    QStringList &zones = ALayer->Params.AltitudeMapZones;
    zones.clear();
    zones.insert(0, QString());
    const TqmColorNodes &nodes = AColorScale->ColorNodes();
    for (int i = 1; i < nodes.Count(); ++i) {
        const double v0 = nodes[i - 1]->Value(), v1 = nodes[i]->Value();
        // Each zone takes its lower node's colour, so the last node only closes the range. Nodes
        // at 0, 50 and 100 give two zones, with 50 to 100 ahead of 0 to 50.
        zones.insert(0, Dot(v0) + QLatin1Char(',') + Dot(v1) + QLatin1Char(',')
                            + QString::number(static_cast<qint64>(nodes[i - 1]->Color())) + QLatin1Char(',')
                            + FloatToStrFixed(v0, 2) + QStringLiteral(" to ") + FloatToStrFixed(v1, 2));
    }
    ALayer->ApplyZones();
}

void Tatuk_ApplySymbols(TkvGisLayerVector *ALayer, const TqmSymbols *ASymbols, const QString &AFieldName,
                        bool AOnlyUsed, bool AMatchByValue)
{
    // The hourglass while the shapes are matched and the map drawn again.
    const kv::TWaitCursor wait;
    if (!ALayer || !ASymbols || ASymbols->Count() < 2)
        return;
    // The first shape not deleted decides for the whole layer which kind of legend the sections
    // get.
    TkvGisShapeType t = TkvGisShapeType::stUnknown;
    for (int i = 0; i < ALayer->ShapeCount(); ++i)
        if (!ALayer->Shape(i)->IsDeleted) {
            t = ALayer->Shape(i)->ShapeType;
            break;
        }
    ALayer->ParamsList.clear();
    const int field = ALayer->FieldIndex(AFieldName);
    for (int k = 0; k < ASymbols->Count(); ++k) {
        const TqmSymbol *sym = ASymbols->Items(k);
        TkvGisParamSection sec;
        sec.Field = AFieldName;
        sec.MatchByValue = AMatchByValue;
        // Holds the text to compare with: the symbol's whole number written out, or its code.
        sec.Match = AMatchByValue ? QString::number(sym->Value()) : sym->Code();
        if (AOnlyUsed) {
            bool used = false;
            // Stops at the first shape that matches. A symbol no shape uses costs a pass over all
            // shapes, and with a negative field index no symbol counts as used.
            for (int i = 0; i < ALayer->ShapeCount() && !used && field >= 0; ++i) {
                const TkvGisShape *s = ALayer->Shape(i);
                // A shape may hold fewer values than the layer has fields, so the size is tested
                // before the value is read.
                used = !s->IsDeleted && field < static_cast<int>(s->Values.size())
                       && SectionMatches(sec, s->Values[field]);
            }
            if (!used)
                continue;
        }
        sec.Color = kv::toQColor(sym->Color());
        sec.Legend = sym->GetLegendText({TqmSymbolFieldType::sftCode, TqmSymbolFieldType::sftText});
        sec.AreaLegend = t == TkvGisShapeType::stPolygon;
        sec.MarkerLegend = t == TkvGisShapeType::stPoint;
        ALayer->ParamsList.push_back(sec);
    }
    if (ALayer->Viewer)
        ALayer->Viewer->Update();
}

void Tatuk_SetLegendByShapeType(TkvGisLayer *ALayer)
{
    // The cast gives null for a null layer as well as for one that is not a vector layer, so one
    // test covers both.
    auto *v = dynamic_cast<TkvGisLayerVector *>(ALayer);
    if (!v || v->ShapeCount() == 0)
        return;
    // Only switches a legend on and leaves the other switches as they are. The first shape stands
    // for the whole layer.
    switch (v->Shape(0)->ShapeType) {
    case TkvGisShapeType::stPoint:
    case TkvGisShapeType::stMultiPoint: v->Params.MarkerShowLegend = true; break;
    case TkvGisShapeType::stArc: v->Params.LineShowLegend = true; break;
    case TkvGisShapeType::stPolygon: v->Params.AreaShowLegend = true; break;
    default: break;
    }
}
