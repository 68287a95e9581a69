#include "ekTatukUtils.h"

#include "qmSymbols.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

TGIS_Layer *TGIS_Viewer::Add(std::unique_ptr<TGIS_Layer> ALayer)
{
    FItems.push_back(std::move(ALayer));
    return FItems.back().get();
}

void TGIS_Viewer::Delete(TGIS_Layer *ALayer)
{
    const int i = IndexOf(ALayer);
    if (i >= 0)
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
    ANewIndex = std::clamp(ANewIndex, 0, int(FItems.size()));
    FItems.insert(FItems.begin() + ANewIndex, std::move(l));
}

bool SameFileName(const QString &A, const QString &B)
{
    if (A.isEmpty() || B.isEmpty())
        return A == B;
    return QDir::cleanPath(QFileInfo(A).absoluteFilePath()) == QDir::cleanPath(QFileInfo(B).absoluteFilePath());
}

std::unique_ptr<TGIS_Layer> Tatuk_CreateLayerForFile(const QString &AFileName)
{
    const QFileInfo fi(AFileName);
    if (!fi.exists())
        return nullptr;
    const QString ext = fi.suffix().toLower();
    TGIS_LayerKind kind;
    if (ext == QLatin1String("shp"))
        kind = TGIS_LayerKind::lkSHP;
    else if (ext == QLatin1String("tab"))
        kind = TGIS_LayerKind::lkTAB;
    else if (ext == QLatin1String("bmp"))
        kind = TGIS_LayerKind::lkBMP;
    else if (ext == QLatin1String("jpg"))
        kind = TGIS_LayerKind::lkJPG;
    else if (ext == QLatin1String("tif"))
        kind = TGIS_LayerKind::lkTIFF;
    else if (ext == QLatin1String("asc") || ext == QLatin1String("grd"))
        kind = TGIS_LayerKind::lkGRD;
    else if (ext == QLatin1String("dem"))
        kind = TGIS_LayerKind::lkDEM;
    else if (ext == QLatin1String("ddf"))
        kind = TGIS_LayerKind::lkSDTS;
    else
        return nullptr;
    auto layer = std::make_unique<TGIS_Layer>(kind);
    layer->Path = fi.absoluteFilePath();
    layer->Name = fi.fileName();
    layer->Caption = fi.fileName();
    return layer;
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
    if (!layer)
        return nullptr;
    TGIS_Layer *l = AViewer.Add(std::move(layer));
    AViewer.RecalcExtent();
    AViewer.InvalidateWholeMap();
    return l;
}

QString Tatuk_ZoneLine(double ALow, double AHigh, int AColor, const QString &ALegend)
{
    const QLocale c = QLocale::c();
    auto num = [&](double v) {
        QString s = c.toString(v, 'g', QLocale::FloatingPointShortest);
        return s;
    };
    return num(ALow) + u',' + num(AHigh) + u',' + QString::number(AColor) + u',' + ALegend;
}

void Tatuk_ApplySymbols(TGIS_Layer *ALayer, const TqmSymbols &ASymbols)
{
    if (!ALayer || ASymbols.Count() < 2)
        return;
    ALayer->AltitudeMapZones.clear();
    ALayer->Lock();
    const TqmSymbolFieldTypes legend{TqmSymbolFieldType::sftValue, TqmSymbolFieldType::sftCode,
                                     TqmSymbolFieldType::sftText};
    for (int i = 0; i < ASymbols.Count(); ++i) {
        const TqmSymbol *s = ASymbols.Items(i);
        ALayer->AltitudeMapZones.insert(
            0, Tatuk_ZoneLine(s->Value() - 0.5, s->Value() + 0.5, int(s->Color()), s->GetLegendText(legend)));
    }
    ALayer->Unlock();
}
