/*
 * Fills picture and grid map layers from a dataset or an external file and keeps their cached
 * extent in the project XML. An external refresh first makes sure that a picture needing a world
 * file has one, derived from a neighbouring .tab file or created by the user, and then leaves the
 * loading to the pixel base class. The ECW, ASC and GRD variants wrap that refresh with a decoder
 * test or a default colouring, while WMS just marks itself as a web layer. Two free functions at
 * the end find the image that a raster .tab file names.
 */
#include "kvMapLayerGraphic.h"

#include "kvMap.h"
#include "kvMapDataSources.h"
#include "kvObjectEditors.h"
#include "kvUserQuestion.h"
#include "qmTabFile.h"
#include "qmTatukUtils.h"
#include "qmWorldFile.h"
#include "qmXMLUtils.h"

#include <gdal_priv.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

void TekKvMapLayerGraphic::SaveXML(QDomDocument &XMLDocument, QDomElement LayerNode)
{
    // Goes straight to the root class and passes over the pixel base, so the extent is written
    // here as four separate floats.
    TekKvMapLayer::SaveXML(XMLDocument, LayerNode);
    XMLWriteFloat(LayerNode, QStringLiteral("CacheExtentMinX"), FCacheExtent.XMin);
    XMLWriteFloat(LayerNode, QStringLiteral("CacheExtentMaxX"), FCacheExtent.XMax);
    XMLWriteFloat(LayerNode, QStringLiteral("CacheExtentMinY"), FCacheExtent.YMin);
    XMLWriteFloat(LayerNode, QStringLiteral("CacheExtentMaxY"), FCacheExtent.YMax);
}

void TekKvMapLayerGraphic::LoadXML(const QDomDocument &XMLDocument, const QDomElement &LayerNode, QChar AXMLDecimalSep)
{
    // The base reads the node of its own that projects held before (all 0
    // without it); the floats, where written, give the extent.
    TekKvMapLayerPixelBase::LoadXML(XMLDocument, LayerNode, AXMLDecimalSep);
    FCacheExtent.XMin = XMLReadFloat(LayerNode, QStringLiteral("CacheExtentMinX"), FCacheExtent.XMin, AXMLDecimalSep);
    FCacheExtent.XMax = XMLReadFloat(LayerNode, QStringLiteral("CacheExtentMaxX"), FCacheExtent.XMax, AXMLDecimalSep);
    FCacheExtent.YMin = XMLReadFloat(LayerNode, QStringLiteral("CacheExtentMinY"), FCacheExtent.YMin, AXMLDecimalSep);
    FCacheExtent.YMax = XMLReadFloat(LayerNode, QStringLiteral("CacheExtentMaxY"), FCacheExtent.YMax, AXMLDecimalSep);
}

void TekKvMapLayerGraphic::RefreshDataDataset()
{
    IekKvMapDatasets *datasets = KvMapDatasets();
    if (!datasets)
        return;
    try {
        QImage picture;
        TkvGisExtent extent;
        // Fetched before anything is unloaded: when the dataset gives no picture, the layer keeps
        // what it shows.
        if (!datasets->GetPicture(FDatasetName, true, picture, extent))
            return;
        // The old GIS layer must be gone before InitGISLayer installs a new one. The viewer then
        // gets a plain pointer, as FGISLayer stays the owner.
        UnloadData();
        InitGISLayer();
        if (TkvGisLayerPixel *p = GISLayerPixel())
            p->SetPicture(picture, extent);
        AddGISLayerToViewer(FGISLayer.get());
    } catch (const std::exception &e) {
        UnloadAfterError(QStringLiteral("picture of ") + FDatasetName, e);
    }
}

void TekKvMapLayerGraphic::RefreshDataExternal()
{
    const QString file = GetExternalFileName();
    const QString ext = QFileInfo(file).suffix().toLower();
    // ASC and GRD files skip the world file test, and so does a missing file, which goes on to the
    // base refresh without a question to the user.
    if (QFileInfo::exists(file) && ext != QLatin1String("asc") && ext != QLatin1String("grd")
        && !CheckWorldFile(file)) {
        UnloadData();
        return;
    }
    TekKvMapLayerPixelBase::RefreshDataExternal();
}

// Returns true when the picture can be placed on the map. May write a file beside the picture and
// may ask the user, so a refresh can stop here for an answer.
bool TekKvMapLayerGraphic::CheckWorldFile(const QString &AFileName)
{
    const QString world = GetWorldFileName(AFileName);
    if (world.isEmpty())
        return true; // a picture kind that carries its own georeference
    if (!QFileInfo::exists(world)) {
        // A raster ".tab" file beside the picture gives the world file.
        const QFileInfo wi(world);
        // completeBaseName drops just the last suffix: "a.b.tfw" leads to "a.b.tab".
        const QString tab = wi.path() + u'/' + wi.completeBaseName() + QStringLiteral(".tab");
        if (QFileInfo::exists(tab)) {
            try {
                TqmTabFile t(tab);
                const TqmTabFileRasterPoints &pts = t.RasterPoints();
                // A zero pixel size would give a world file that squeezes the picture into a line
                // or point, so such a .tab file is passed over.
                if (pts.Count() > 0 && pts.PixelSizeX() != 0 && pts.PixelSizeY() != 0) {
                    TqmWorldFile w;
                    w.SetPixelSizeX(pts.PixelSizeX());
                    // World files count rows downwards, hence the negative Y size. They also refer
                    // to the centre of the top left pixel, not its corner: with a pixel size of 2,
                    // MinCoordX 1000 and MaxCoordY 500 give the centre 1001, 499.
                    w.SetPixelSizeY(-pts.PixelSizeY());
                    w.SetTopLeftCenterX(pts.MinCoordX() + pts.PixelSizeX() / 2);
                    w.SetTopLeftCenterY(pts.MaxCoordY() - pts.PixelSizeY() / 2);
                    // A failed save is just logged; the existence test below then leads to the
                    // question.
                    if (!w.Save(world))
                        KvMapLog(QStringLiteral("Map layer: world file not written: ") + world);
                }
            } catch (const std::exception &e) {
                KvMapLog(QStringLiteral("Map layer: tab file %1 not read: %2").arg(tab, QString::fromUtf8(e.what())));
            }
        }
    }
    if (!QFileInfo::exists(world)) {
        const QString cr = QStringLiteral("\r");
        const QString text = QStringLiteral("Worldfile is missing for bitmap layer in map: ")
                             + (FKvMap ? FKvMap->DisplayName() : QString()) + cr + cr + QStringLiteral("Worldfile: ")
                             + world + cr + QStringLiteral("Map layer: ") + DisplayName() + cr + cr
                             + QStringLiteral("Do you want to create a world file now?");
        if (AskUser(text, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) == TModalResult::mrYes) {
            // Lives on the stack for this call; the registered dialog factory takes the picture's
            // file name from it.
            TekKvWorldFileRequest request{AFileName};
            KvObjectEditors().RunRequest<TekKvWorldFileRequest>(KvWorldFileEditorKey(), &request);
        }
    }
    // The disk decides, not the answer: a refusal or a dialog closed without saving gives false,
    // and the caller unloads the layer.
    return QFileInfo::exists(world);
}

bool TekKvMapLayerGraphicECW::DecoderAvailable()
{
    // GDAL knows its drivers only after registration; repeated calls do no harm.
    GDALAllRegister();
    return GetGDALDriverManager()->GetDriverByName("ECW") != nullptr;
}

bool TekKvMapLayerGraphicECW::GetOnline() const
{
    return DecoderAvailable() && TekKvMapLayerGraphic::GetOnline();
}

void TekKvMapLayerGraphicECW::RefreshDataExternal()
{
    if (DecoderAvailable())
        TekKvMapLayerGraphic::RefreshDataExternal();
    // Without a decoder the cached picture stays.
}

void TekKvMapLayerGraphicASC::RefreshDataExternal()
{
    TekKvMapLayerGraphic::RefreshDataExternal();
    TkvGisLayerPixel *p = GISLayerPixel();
    // Grey is a fallback for a grid without zones, so zones already set survive a refresh. It has
    // to follow the load, which supplies the grid's minimum and maximum.
    if (p && p->IsGrid() && p->Params.AltitudeMapZones.isEmpty())
        Tatuk_ApplyGreyScale(p, p->GridMin(), p->GridMax());
}

void TekKvMapLayerGraphicGRD::RefreshDataExternal()
{
    TekKvMapLayerGraphic::RefreshDataExternal();
    TkvGisLayerPixel *p = GISLayerPixel();
    if (!p || !p->IsGrid() || !p->Params.AltitudeMapZones.isEmpty())
        return;
    if (UseColorScale && ColorScale())
        Tatuk_ApplyColorScale(p, ColorScale());
    else
        Tatuk_ApplyGreyScale(p, p->GridMin(), p->GridMax());
}

TekKvMapLayerGraphicWMS::TekKvMapLayerGraphicWMS(TekKvMap *AKvMap) : TekKvMapLayerGraphic(AKvMap)
{
    // The base class starts with mlbNone and mwtNone, so both fields are set here.
    FMapLayerBase = TekKvMapLayerBase::mlbWeb;
    FMapWebType = TekKvMapWebType::mwtWMS;
}

TKvMapRasterTab KvMapReadRasterTab(const QString &ATabFileName)
{
    TKvMapRasterTab result;
    QFile f(ATabFileName);
    // Accepts 1 to 2999 bytes. A missing file has size 0 and also ends here, with the result
    // untouched.
    if (f.size() < 1 || f.size() >= 3000 || !f.open(QIODevice::ReadOnly))
        return result;
    const QString text = QString::fromLatin1(f.readAll());
    if (!text.contains(QLatin1String("Type \"RASTER\"")))
        return result;
    result.Raster = true;
    // The first line naming a file names the image.
    QString line;
    for (const QString &l : text.split(QLatin1Char('\n')))
        if (l.contains(QLatin1String("File"))) {
            line = l.trimmed();
            break;
        }
    if (line.isEmpty()) {
        result.Problem = QStringLiteral("Could not find bitmap file name in tab file: ") + ATabFileName;
        return result;
    }
    // Cutting at the first blank keeps blanks inside the name: File "map one.tif" gives map
    // one.tif once the quotes are removed. A line without a blank gives an empty name, refused
    // below.
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    QString name = blank < 0 ? QString() : line.mid(blank).trimmed();
    name.remove(QLatin1Char('"'));
    // Done before the path test, so that looking for one kind of slash covers both.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QDir folder = QFileInfo(ATabFileName).absoluteDir();
    // The image must lie in the .tab file's own folder: anything with a path
    // (absolute, "..", sub-folders) is refused.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String("..") || name == QLatin1String(".")
        || QDir::isAbsolutePath(name) || name.contains(QLatin1Char(':'))) {
        result.Problem = QStringLiteral("Bitmap file for tab file must lie in the folder of the tab file: ") + name;
        return result;
    }
    const QString path = QDir::cleanPath(folder.absoluteFilePath(name));
    if (QFileInfo(path).absolutePath() != QDir::cleanPath(folder.absolutePath())) {
        result.Problem = QStringLiteral("Bitmap file for tab file must lie in the folder of the tab file: ") + name;
        return result;
    }
    // Tested before the extension, so a missing picture of any kind gets this message.
    // KvMapRasterTabImage recognises the text by its beginning; change both together.
    if (!QFileInfo(path).isFile()) {
        result.Problem = QStringLiteral("Bitmap file for tab file does not exist: ") + path;
        return result;
    }
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext != QLatin1String("bmp") && ext != QLatin1String("jpg") && ext != QLatin1String("tif")
        && ext != QLatin1String("ecw")) {
        result.Problem =
            QStringLiteral("Bitmaps added from tab file must be either *.bmp, *.jpg, *.tif, *.ecw: ") + path;
        return result;
    }
    result.Image = path;
    return result;
}

QString KvMapRasterTabImage(const QString &ATabFileName)
{
    const TKvMapRasterTab tab = KvMapReadRasterTab(ATabFileName);
    if (tab.Raster && tab.Problem.isEmpty())
        return tab.Image;
    // A name that is only missing on disk still names the image.
    static const QString missing = QStringLiteral("Bitmap file for tab file does not exist: ");
    // Cuts the message after its fixed beginning, which leaves the full path. Other problems, and
    // files that are not raster .tab files, give an empty string.
    return tab.Problem.startsWith(missing) ? tab.Problem.mid(missing.size()) : QString();
}
