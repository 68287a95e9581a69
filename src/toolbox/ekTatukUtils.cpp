/*
 * Keeps an owned list of map layers and repeats each change to it in the layer list of a GIS
 * viewer, which does the drawing. A file added to the map passes a duplicate check, gets a layer
 * chosen by its extension and is opened against the map's viewer. Only then does the map take it
 * over, so a file that fails to open never enters either list. Grid colouring rewrites a layer's
 * altitude zones as text lines, one for each symbol.
 */
#include "ekTatukUtils.h"

#include "kvLog.h"
#include "qmSymbols.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

// ---------------------------------------------------------------- map

TGIS_Viewer::TGIS_Viewer() : FOwnGis(std::make_unique<TkvGisViewer>()), FGis(FOwnGis.get()) {}

// FGis is set on both ways through, so the other methods use it unchecked. FOwnGis stays empty for
// a viewer passed in, which is therefore not freed with the map.
TGIS_Viewer::TGIS_Viewer(TkvGisViewer *AViewer) : FGis(AViewer ? AViewer : nullptr)
{
    if (!FGis) {
        FOwnGis = std::make_unique<TkvGisViewer>();
        FGis = FOwnGis.get();
    }
}

TGIS_Viewer::~TGIS_Viewer()
{
    // The GIS viewer may outlive the map (a canvas is destroyed after it):
    // it must not keep the layers freed here.
    FGis->Lock();
    for (const auto &l : FItems)
        FGis->Remove(l.get());
    FGis->Unlock();
}

TGIS_Layer *TGIS_Viewer::Add(std::unique_ptr<TGIS_Layer> ALayer)
{
    if (!ALayer)
        return nullptr;
    // FItems takes ownership and the viewer gets the bare pointer. ALayer is empty after the move,
    // hence the read from back().
    FItems.push_back(std::move(ALayer));
    TGIS_Layer *l = FItems.back().get();
    FGis->Add(l);
    return l;
}

void TGIS_Viewer::Delete(TGIS_Layer *ALayer)
{
    const int i = IndexOf(ALayer);
    if (i < 0)
        return;
    // The viewer lets go of the layer before erase() frees it, or it would hold a dangling
    // pointer.
    FGis->Remove(ALayer);
    FItems.erase(FItems.begin() + i);
}

int TGIS_Viewer::IndexOf(const TGIS_Layer *ALayer) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == ALayer)
            return int(i);
    return -1;
}

void TGIS_Viewer::Move(TGIS_Layer *ALayer, int ANewIndex)
{
    const int i = IndexOf(ALayer);
    if (i < 0)
        return;
    auto l = std::move(FItems[size_t(i)]);
    FItems.erase(FItems.begin() + i);
    // The index counts positions after the layer was taken out. With layers A, B, C, moving A to 5
    // is clamped to 2 and gives B, C, A.
    ANewIndex = std::clamp(ANewIndex, 0, int(FItems.size()));
    FItems.insert(FItems.begin() + ANewIndex, std::move(l));
    FGis->Move(FGis->IndexOf(ALayer), ANewIndex);
}

void TGIS_Viewer::InvalidateWholeMap()
{
    ++FRepaints;
    FGis->Update();
}

// ---------------------------------------------------------------- layers

bool SameFileName(const QString &A, const QString &B)
{
    // An empty name stands for no file, so it equals only another empty name and is not resolved
    // against the current directory.
    if (A.isEmpty() || B.isEmpty())
        return A == B;
    return QDir::cleanPath(QFileInfo(A).absoluteFilePath()) == QDir::cleanPath(QFileInfo(B).absoluteFilePath());
}

TGIS_LayerKind Tatuk_LayerKindForFile(const QString &AFileName)
{
    const QString ext = QFileInfo(AFileName).suffix().toLower();
    if (ext == QLatin1String("shp"))
        return TGIS_LayerKind::lkSHP;
    if (ext == QLatin1String("tab"))
        return TGIS_LayerKind::lkTAB;
    if (ext == QLatin1String("bmp"))
        return TGIS_LayerKind::lkBMP;
    if (ext == QLatin1String("jpg"))
        return TGIS_LayerKind::lkJPG;
    if (ext == QLatin1String("tif"))
        return TGIS_LayerKind::lkTIFF;
    if (ext == QLatin1String("asc") || ext == QLatin1String("grd"))
        return TGIS_LayerKind::lkGRD;
    if (ext == QLatin1String("dem"))
        return TGIS_LayerKind::lkDEM;
    if (ext == QLatin1String("ddf"))
        return TGIS_LayerKind::lkSDTS;
    return TGIS_LayerKind::lkUnknown;
}

TGIS_LayerKind Tatuk_LayerKind(const TGIS_Layer *ALayer)
{
    if (!ALayer)
        return TGIS_LayerKind::lkUnknown;
    // A pixel layer without a path falls through to the extension test, where the empty suffix
    // gives lkUnknown.
    if (ALayer->IsVector() && ALayer->Path.isEmpty())
        return TGIS_LayerKind::lkVector;
    return Tatuk_LayerKindForFile(ALayer->Path);
}

std::unique_ptr<TGIS_Layer> Tatuk_CreateLayerForFile(const QString &AFileName)
{
    const QFileInfo fi(AFileName);
    if (!fi.exists())
        return nullptr;
    std::unique_ptr<TGIS_Layer> layer;
    switch (Tatuk_LayerKindForFile(AFileName)) {
    case TGIS_LayerKind::lkSHP:
    case TGIS_LayerKind::lkTAB: layer = std::make_unique<TkvGisLayerVector>(); break;
    case TGIS_LayerKind::lkBMP:
    case TGIS_LayerKind::lkJPG:
    case TGIS_LayerKind::lkTIFF:
    case TGIS_LayerKind::lkGRD:
    case TGIS_LayerKind::lkDEM:
    case TGIS_LayerKind::lkSDTS: layer = std::make_unique<TkvGisLayerPixel>(); break;
    default: return nullptr;
    }
    // The absolute path keeps the layer independent of later changes of the current directory.
    layer->Path = fi.absoluteFilePath();
    layer->Name = fi.fileName();
    layer->Caption = fi.fileName();
    return layer;
}

bool Tatuk_OpenLayer(TGIS_Viewer &AViewer, TGIS_Layer *ALayer)
{
    if (!ALayer)
        return false;
    // Vector layers are read into the map's coordinate system.
    ALayer->Viewer = &AViewer.Gis();
    // Only GIS errors become False; other exceptions reach the caller. The layer stays the
    // caller's in either case.
    try {
        ALayer->Open();
        return true;
    } catch (const EKvGisError &) {
        LogCaught(QStringLiteral("Toolbox map"), QStringLiteral("opening ") + ALayer->Path);
        return false;
    }
}

bool Tatuk_LayerFileLoaded(const TGIS_Viewer &AViewer, const QString &AFileName)
{
    for (int i = 0; i < AViewer.Count(); ++i)
        if (SameFileName(AViewer.Items(i)->Path, AFileName))
            return true;
    return false;
}

TGIS_Layer *Tatuk_AddLayerFile(TGIS_Viewer &AViewer, const QString &AFileName)
{
    if (Tatuk_LayerFileLoaded(AViewer, AFileName))
        return nullptr;
    auto layer = Tatuk_CreateLayerForFile(AFileName);
    if (!layer || !Tatuk_OpenLayer(AViewer, layer.get()))
        return nullptr;
    TGIS_Layer *l = AViewer.Add(std::move(layer));
    AViewer.RecalcExtent();
    AViewer.InvalidateWholeMap();
    return l;
}

QString Tatuk_ZoneLine(double ALow, double AHigh, int AColor, const QString &ALegend)
{
    // The C locale writes a decimal point, so a number cannot bring in a comma of its own: 0.5,
    // 1.5, 255 and "Sand" give "0.5,1.5,255,Sand".
    const QLocale c = QLocale::c();
    auto num = [&](double v) { return c.toString(v, 'g', QLocale::FloatingPointShortest); };
    return num(ALow) + u',' + num(AHigh) + u',' + QString::number(AColor) + u',' + ALegend;
}

void Tatuk_ApplySymbols(TGIS_Layer *ALayer, const TqmSymbols &ASymbols)
{
    if (!ALayer || ASymbols.Count() < 2)
        return;
    // Locked, the map does not repaint while the zones are half made.
    TkvGisViewer *viewer = ALayer->Viewer;
    if (viewer)
        viewer->Lock();
    QStringList &zones = ALayer->Params.AltitudeMapZones;
    zones.clear();
    const TqmSymbolFieldTypes legend{TqmSymbolFieldType::sftValue, TqmSymbolFieldType::sftCode,
                                     TqmSymbolFieldType::sftText};
    for (int i = 0; i < ASymbols.Count(); ++i) {
        const TqmSymbol *s = ASymbols.Items(i);
        // Each zone reaches half a unit to both sides, so neighbouring whole values meet without a
        // gap: 1 covers 0.5 to 1.5 and 2 covers 1.5 to 2.5. Inserting at 0 puts the last symbol
        // first.
        zones.insert(0, Tatuk_ZoneLine(s->Value() - 0.5, s->Value() + 0.5, int(s->Color()), s->GetLegendText(legend)));
    }
    if (ALayer->IsPixel())
        static_cast<TkvGisLayerPixel *>(ALayer)->ApplyZones();
    if (viewer)
        viewer->Unlock();
}
