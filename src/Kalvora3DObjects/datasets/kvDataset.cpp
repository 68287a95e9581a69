/*
 * Keeps a dataset's settings, its extents and a small preview picture, and moves them to and from
 * the project XML and the preview cache. The source is held by name only and looked up when
 * needed. Extent statements run against a database source, at once or in two steps, and their
 * first row ends up in FExtentSource through ApplyExtentValues. The preview is laid out in scene
 * coordinates, so the project settings must exist before a dataset is constructed. Read errors go
 * to the log and to a message, or during a full refresh to a shared error file.
 */
#include "kvDataset.h"

#include "kvDatasetDialogs.h"
#include "kvDatasetManager.h"

#include "kvCacheManager.h"
#include "kvFilerEditor.h"
#include "kvFormatSettings.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvNimboraException.h"
#include "kvNbTOCRecord.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"
#include "qmLogFile.h"
#include "qmXMLUtils.h"

#include "dataset/kvDataSet.h"
#include "kvSqlConnection.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <cmath>
#include <exception>

namespace {
const TqmExtent &SceneExtent()
{
    return ProjectSettings()->SceneExtent();
}

// Null while there is no global object, so each caller tests the result before writing.
TqmLogFile *ProgramLog()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    return g ? g->LogFile() : nullptr;
}

// Round half to even, as the preview coordinates ask. A point far outside the
// picture (or not a number) gets a pixel far outside it too, which the painter
// clips: converting such a value to int directly is undefined.
int RoundEven(double v)
{
    constexpr double kFar = 1e6;
    // Written as a negation so that a NaN, for which every comparison is false, is caught here too
    // and never reaches the conversion to int.
    if (!(v > -kFar))
        return -int(kFar);
    if (v > kFar)
        return int(kFar);
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(v));
}
} // namespace

// The fixed extent starts out from the scene's, and the preview starts as a blank picture rather
// than a null one, which the drawing methods and SaveCache rely on.
TekKvDataset::TekKvDataset() : FExtentFixed(&SceneExtent())
{
    ClearPreviewBitmap();
}

TekKvDataset::~TekKvDataset() = default;

// Nothing is cached, so a source that is renamed or removed is noticed at the next call. The
// result is null without a manager, without a name or when the manager knows no such source, and
// callers must test it.
TekKvSource *TekKvDataset::GetSource() const
{
    TekKalvoraSourceManager *m = KalvoraSourceManager();
    if (!m || FSourceName.isEmpty())
        return nullptr;
    return m->GetSource_Name(FSourceName);
}

bool TekKvDataset::InUse() const
{
    TekKalvoraDatasetManager *m = KalvoraDatasetManager();
    return m && m->GetDatasetInUse(FDatasetName);
}

bool TekKvDataset::GetOnLine() const
{
    TekKvSource *s = GetSource();
    return s && s->OnLine();
}

// clRed marks a source that is offline and clBlue one that is online but was found by its relative
// path. clNone covers two cases: no source at all, and an online source with nothing to point out.
TColor TekKvDataset::GetOnLineColor() const
{
    TekKvSource *s = GetSource();
    if (!s)
        return clNone;
    if (!s->OnLine())
        return clRed;
    return s->SourceFoundRelative() ? clBlue : clNone;
}

// The dialog is a hook filled in from elsewhere; with none installed the answer is false, the same
// as when the dialog itself returns false.
bool TekKvDataset::ShowEditor()
{
    const TekDatasetDialogs &d = DatasetDialogs();
    return d.ShowEditor && d.ShowEditor(this);
}

// The editor is looked up by ClassName(), so a class without a registered one simply gets false.
bool TekKvDataset::ShowConfigEditor()
{
    const TekDatasetConfigEditorFn editor = FindDatasetConfigEditor(ClassName());
    return editor && editor(this);
}

QString TekKvDataset::OnlineAsString() const
{
    TekKvSource *s = GetSource();
    return s ? s->OnlineAsString() : QStringLiteral("No Source");
}

// An extent that is not fixed is the scene's own object, so a changed scene takes effect with no
// update here. The caller gets a reference and must copy it to keep the present values.
const TqmExtent &TekKvDataset::GetExtent() const
{
    return FExtentIsFixed ? FExtentFixed : SceneExtent();
}

bool TekKvDataset::GetSourceInUse(const QString &ASourceName) const
{
    return FSourceName.compare(ASourceName, Qt::CaseInsensitive) == 0;
}

void TekKvDataset::Assign(const TekKvDataset *Other)
{
    if (!Other || Other == this)
        return;
    FDatasetType = Other->FDatasetType;
    FDatasetSubType = Other->FDatasetSubType;
    FDatasetName = Other->FDatasetName;
    FSourceTypeSet = Other->FSourceTypeSet;
    FSourceSubTypeSet = Other->FSourceSubTypeSet;
    FSourceName = Other->FSourceName;
    FExtentIsFixed = Other->FExtentIsFixed;
    FRecordCount = Other->FRecordCount;
    FSrcMaxLimit = Other->FSrcMaxLimit;
    FSrcMaxLimited = Other->FSrcMaxLimited;
    // Takes the other's effective extent, not its stored one: if that dataset follows the scene,
    // the scene's present bounds are stored here. The preview and the cache file name are not
    // copied, so the two datasets do not come to share one cache file.
    FExtentFixed.Assign(&Other->GetExtent());
    FExtentSource.Assign(&Other->FExtentSource);
    FNbSettings.Assign(Other->FNbSettings);
}

// Blanks the preview in the scene's present proportions, so a new preview has to be drawn after
// this call; one drawn before it is lost.
void TekKvDataset::MetaDataUpdated()
{
    FMetaDataMustUpdate = false;
    ClearPreviewBitmap();
}

void TekKvDataset::SaveXML(QDomDocument &Doc, QDomElement &DatasetNode)
{
    TekKalvoraDatasetManager *m = KalvoraDatasetManager();
    // Done before any element is written, because SaveCache may change FCacheFileNameShort, which
    // is stored further down.
    if (m && !m->CacheManager()->CacheFileExists(FCacheFileNameShort))
        SaveCache();
    XMLWriteString(DatasetNode, QStringLiteral("ClassName"), ClassName());
    XMLWriteInteger(DatasetNode, QStringLiteral("DatasetType"), int(FDatasetType));
    XMLWriteInteger(DatasetNode, QStringLiteral("DatasetSubType"), int(FDatasetSubType));
    XMLWriteString(DatasetNode, QStringLiteral("DatasetName"), FDatasetName);
    XMLWriteString(DatasetNode, QStringLiteral("SourceName"), FSourceName);
    XMLWriteBool(DatasetNode, QStringLiteral("ExtentIsFixed"), FExtentIsFixed);
    XMLWriteBool(DatasetNode, QStringLiteral("MetaDataMustUpdate"), FMetaDataMustUpdate);
    XMLWriteString(DatasetNode, QStringLiteral("CacheFileNameShort"), FCacheFileNameShort);
    XMLWriteInteger(DatasetNode, QStringLiteral("RecordCount"), FRecordCount);
    XMLWriteInteger(DatasetNode, QStringLiteral("SrcMaxLimit"), FSrcMaxLimit);
    XMLWriteBool(DatasetNode, QStringLiteral("SrcMaxLimited"), FSrcMaxLimited);
    XMLWriteFloat(DatasetNode, QStringLiteral("ExtentBuffer"), FExtentBuffer);
    FExtentFixed.SaveXML(Doc, DatasetNode, QStringLiteral("Extent"));
    FExtentSource.SaveXML(Doc, DatasetNode, QStringLiteral("ExtentSource"));
    FNbSettings.SaveXML(Doc, DatasetNode, QStringLiteral("Nb_Settings"));
}

// Each value is read with the present one as its fallback, so an element absent from the project
// leaves the member as it was. The cache part comes last because it needs the dataset name and the
// cache file name read before it.
void TekKvDataset::LoadXML(const QDomDocument &Doc, const QDomElement &DatasetNode, QChar DecimalSep)
{
    const int sub = XMLReadInteger(DatasetNode, QStringLiteral("DatasetSubType"), int(FDatasetSubType));
    // Any number other than 1 becomes dsstNone, so an unknown subtype never gets into the enum.
    FDatasetSubType = sub == 1 ? TekKvDatasetSubType::dsstAttributeWell : TekKvDatasetSubType::dsstNone;
    FDatasetName = XMLReadString(DatasetNode, QStringLiteral("DatasetName"), FDatasetName);
    FSourceName = XMLReadString(DatasetNode, QStringLiteral("SourceName"), FSourceName);
    FExtentIsFixed = XMLReadBool(DatasetNode, QStringLiteral("ExtentIsFixed"), FExtentIsFixed);
    FMetaDataMustUpdate = XMLReadBool(DatasetNode, QStringLiteral("MetaDataMustUpdate"), FMetaDataMustUpdate);
    FCacheFileNameShort = XMLReadString(DatasetNode, QStringLiteral("CacheFileNameShort"), FCacheFileNameShort);
    FRecordCount = XMLReadInteger(DatasetNode, QStringLiteral("RecordCount"), FRecordCount);
    FSrcMaxLimit = XMLReadInteger(DatasetNode, QStringLiteral("SrcMaxLimit"), FSrcMaxLimit);
    FSrcMaxLimited = XMLReadBool(DatasetNode, QStringLiteral("SrcMaxLimited"), FSrcMaxLimited);
    FExtentBuffer = XMLReadFloat(DatasetNode, QStringLiteral("ExtentBuffer"), FExtentBuffer, DecimalSep);
    const TqmExtent scene(&SceneExtent());
    FExtentFixed.LoadXML(Doc, DatasetNode, QStringLiteral("Extent"), DecimalSep, &scene);
    // A copy serves as the fallback, since LoadXML changes the very extent it is called on.
    const TqmExtent source(FExtentSource);
    FExtentSource.LoadXML(Doc, DatasetNode, QStringLiteral("ExtentSource"), DecimalSep, &source);
    FNbSettings.LoadXML(Doc, DatasetNode, QStringLiteral("Nb_Settings"));

    TekKalvoraDatasetManager *m = KalvoraDatasetManager();
    // Version 1 reads the preview through the cache list and version 0 takes over an older picture
    // file; for other numbers the preview stays as it is. Without a manager the current list
    // version is assumed.
    const int version = m ? m->CacheManager()->VersionRead() : TekKvCacheManager::CacheListVersion;
    if (version == 1) {
        LoadCache();
    } else if (version == 0) {
        // Projects from before the cache list kept their previews beside the
        // temporary files, named after the project and the dataset.
        TekKalvoraGlobal *g = KalvoraGlobal();
        TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
        if (g && filer) {
            QString name = g->TempDirCache() + QStringLiteral("/~ds_") + QFileInfo(filer->FileName()).completeBaseName()
                           + QLatin1Char('_') + FDatasetName;
            // Dots go before the extension is added: a project with the base name north.v2 and a
            // dataset Wells give a name ending in ~ds_northv2_Wells.bmp.
            name.remove(QLatin1Char('.'));
            name += QStringLiteral(".bmp");
            if (QFile::exists(name)) {
                QImage img;
                if (img.load(name, "BMP")) {
                    FPreviewBitmap = img.convertToFormat(QImage::Format_RGB32);
                    // The old file is deleted only after it has been read into memory; SaveCache
                    // below then writes the picture under its new cache name.
                    QFile::remove(name);
                } else {
                    FMetaDataMustUpdate = true;
                }
            } else {
                FMetaDataMustUpdate = true;
            }
        } else {
            FMetaDataMustUpdate = true;
        }
        // Runs whether or not an old picture was found. Without one, the preview held so far,
        // blank in a new dataset, is what gets stored, and FMetaDataMustUpdate tells that it is
        // out of date.
        SaveCache();
    }
    // Comes after the cache handling, so projects below version 10 ask for an update even when
    // their preview was loaded without trouble.
    if (TfKalvoraFilerEditor *filer = KalvoraFilerEditor(); filer && filer->KvMODVersionRead() < 10)
        FMetaDataMustUpdate = true;
}

void TekKvDataset::SaveCache()
{
    TekKalvoraDatasetManager *m = KalvoraDatasetManager();
    if (FPreviewBitmap.isNull() || !m)
        return;
    // The picture is written as JPG below, so a name ending in .bmp is dropped and
    // InitCacheFileNameShort is asked for one with .jpg.
    if (FCacheFileNameShort.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive))
        FCacheFileNameShort.clear();
    m->InitCacheFileNameShort(FCacheFileNameShort, QStringLiteral(".jpg"));
    TekKvCacheFile *entry = m->CacheManager()->GetCacheFile(FCacheFileNameShort, true);
    if (!entry)
        return;
    const QString file = entry->FileNameFull();
    if (QFile::exists(file))
        QFile::remove(file);
    // A failed write is only logged: the preview is still in memory, and SaveXML tries again if
    // the manager finds no cache file.
    if (!FPreviewBitmap.save(file, "JPG")) {
        if (TqmLogFile *log = ProgramLog())
            log->WriteError(
                QStringLiteral("Dataset %1: preview cache %2 could not be written").arg(FDatasetName, file));
    }
}

// Whatever keeps the file from being found, be it no manager, no entry or no file on disk, ends in
// FMetaDataMustUpdate, so the preview gets rebuilt instead of an error being raised.
void TekKvDataset::LoadCache()
{
    TekKalvoraDatasetManager *m = KalvoraDatasetManager();
    TekKvCacheFile *entry = m ? m->CacheManager()->GetCacheFile(FCacheFileNameShort, false) : nullptr;
    if (!entry || !QFile::exists(entry->FileNameFull())) {
        FMetaDataMustUpdate = true;
        return;
    }
    const QString file = entry->FileNameFull();
    // Blanked before reading, so a file that cannot be decoded leaves a white picture and not the
    // previous one.
    ClearPreviewBitmap();
    const QString ext = QFileInfo(file).suffix().toLower();
    if (ext == QLatin1String("bmp")) {
        QImage img;
        if (img.load(file, "BMP"))
            FPreviewBitmap = img.convertToFormat(QImage::Format_RGB32);
        // This turns a .bmp cache file into a .jpg one: the old file goes, and SaveCache drops the
        // old name and writes the picture in memory under a new one.
        QFile::remove(file);
        SaveCache();
    } else if (ext == QLatin1String("jpg")) {
        QImage img;
        // A JPG may load in another pixel format, for instance as grey levels. Converting it keeps
        // the preview in the RGB32 format that ClearPreviewBitmap creates, whatever its origin.
        if (img.load(file, "JPG"))
            FPreviewBitmap = img.convertToFormat(QImage::Format_RGB32);
        else
            FMetaDataMustUpdate = true;
    }
}

// A fixed extent without area gives an empty string, so "Extent=Scene" appears only when the scene
// is really followed.
QString TekKvDataset::GetInfoStringExtent() const
{
    if (!FExtentIsFixed)
        return QStringLiteral("Extent=Scene");
    const TqmExtent &e = FExtentFixed;
    if (e.MaxX() > e.MinX() && e.MaxY() > e.MinY())
        return QStringLiteral(" MinX=") + FloatToStrFixed(e.MinX(), 1) + QStringLiteral(" MaxX=")
               + FloatToStrFixed(e.MaxX(), 1) + QStringLiteral(" MinY=") + FloatToStrFixed(e.MinY(), 1)
               + QStringLiteral(" MaxY=") + FloatToStrFixed(e.MaxY(), 1);
    return QString();
}

QString TekKvDataset::GetInfoStringLimited() const
{
    return FSrcMaxLimited ? QStringLiteral(";LIMITED") : QString();
}

// The longer side of the scene gets 300 pixels and the other its share: a scene of 2000 by 1000
// gives 300 by 150. Equal sides, two zeros included, give 300 by 300.
void TekKvDataset::ClearPreviewBitmap()
{
    const TqmExtent &s = SceneExtent();
    const double w = s.Width();
    const double h = s.Height();
    int width = 300;
    int height = 300;
    if (w > h)
        height = int(std::trunc(h / w * 300));
    else if (w < h)
        width = int(std::trunc(w / h * 300));
    // A very long and narrow scene would round down to no pixels: 100000 by 100 gives 0.3, cut to
    // 0. A QImage with a zero side is null and could not be drawn on.
    width = std::max(width, 1);
    height = std::max(height, 1);
    FPreviewBitmap = QImage(width, height, QImage::Format_RGB32);
    FPreviewBitmap.fill(Qt::white);
}

// With MinX 1000, a scene width of 2000 and a picture 300 wide, easting 1500 gives 0.25 * 300 =
// 75. The result is not limited to the picture; eastings outside the scene give columns outside
// it. The test for zero width avoids a division by zero.
int TekKvDataset::PreviewX(double AEasting) const
{
    const TqmExtent &s = SceneExtent();
    if (s.Width() == 0)
        return 0;
    return RoundEven((AEasting - s.MinX()) / s.Width() * FPreviewBitmap.width());
}

// Picture rows count downwards while northings grow upwards, hence the subtraction from h. With
// MinY 0, a scene height of 1000 and 150 rows, northing 250 gives 37.5, rounded to 38, so row 112.
// MinY itself gives h, just below the last row.
int TekKvDataset::PreviewY(double ANorthing) const
{
    const TqmExtent &s = SceneExtent();
    const int h = FPreviewBitmap.height();
    if (s.Height() == 0)
        return h;
    return h - RoundEven((ANorthing - s.MinY()) / s.Height() * h);
}

// Draws a block of 2 by 2 pixels with X, Y as its upper left corner. Each pixel is checked by
// itself, as setPixel must not be called outside the image: in the last column or row the block
// shrinks, and a corner outside the picture draws nothing.
void TekKvDataset::DrawPreviewPoint(int X, int Y)
{
    const int w = FPreviewBitmap.width();
    const int h = FPreviewBitmap.height();
    if (X < 0 || X >= w || Y < 0 || Y >= h)
        return;
    const QRgb black = qRgb(0, 0, 0);
    FPreviewBitmap.setPixel(X, Y, black);
    if (X + 1 < w)
        FPreviewBitmap.setPixel(X + 1, Y, black);
    if (Y + 1 < h) {
        FPreviewBitmap.setPixel(X, Y + 1, black);
        if (X + 1 < w)
            FPreviewBitmap.setPixel(X + 1, Y + 1, black);
    }
}

// MaxY goes with the upper left corner because PreviewY turns the direction round; with MinY there
// the rectangle would have a negative height and count as empty. QRect includes both corner
// pixels.
QRect TekKvDataset::ExtentToPreviewRect(const TqmExtent &AExtent) const
{
    return QRect(QPoint(PreviewX(AExtent.MinX()), PreviewY(AExtent.MaxY())),
                 QPoint(PreviewX(AExtent.MaxX()), PreviewY(AExtent.MinY())));
}

void TekKvDataset::DrawPreviewFrame(const QRect &ARect)
{
    QPainter p(&FPreviewBitmap);
    p.setPen(QPen(Qt::blue, 1));
    // The frame runs one pixel outside the rectangle, so it does not cover the border of a graphic
    // drawn into it.
    const int l = ARect.left() - 1, t = ARect.top() - 1, r = ARect.right() + 1, b = ARect.bottom() + 1;
    const QPoint pts[5] = {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}};
    p.drawPolyline(pts, 5);
}

// Draws onto the preview as it stands, without blanking it. The points come after the frame and so
// lie on top of it where they meet.
void TekKvDataset::DrawPreviewPoints(const TqmCoords *ACoordinates, const TqmExtent &AExtent)
{
    if (!ACoordinates)
        return;
    DrawPreviewFrame(ExtentToPreviewRect(AExtent));
    for (int i = 0; i < ACoordinates->Count(); ++i) {
        const TqmCoord *c = ACoordinates->GetItem(i);
        DrawPreviewPoint(PreviewX(c->Easting()), PreviewY(c->Northing()));
    }
}

void TekKvDataset::DrawPreviewGraphic(const QImage &AGraphic, const TqmExtent &AExtent)
{
    // The graphic goes where its own extent lies, or over the whole scene if that extent has no
    // area. If neither has one, the target stays empty and no graphic is drawn.
    QRect target;
    if (AExtent.Width() > 0 && AExtent.Height() > 0)
        target = ExtentToPreviewRect(AExtent);
    else if (SceneExtent().Width() > 0 && SceneExtent().Height() > 0)
        target = ExtentToPreviewRect(SceneExtent());
    // A new canvas takes the place of the old preview, so nothing drawn earlier shows through,
    // unlike in DrawPreviewPoints.
    QImage canvas(FPreviewBitmap.size(), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    if (!target.isEmpty() && !AGraphic.isNull()) {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(target, AGraphic);
    }
    FPreviewBitmap = canvas;
    DrawPreviewFrame(target);
}

// The values come in the order MinX, MaxX, MinY, MaxY, and a null pointer means that the bound is
// not known and stays untouched. With AKeepPrevious the extent can only grow: bounds 100 to 200
// joined with 80 to 150 become 80 to 200.
void TekKvDataset::ApplyExtentValues(const double *AValues[4], bool AKeepPrevious)
{
    TqmExtent &e = FExtentSource;
    if (!AKeepPrevious)
        e.Clear();
    if (AValues[0])
        e.SetMinX(AKeepPrevious ? std::min(e.MinX(), *AValues[0]) : *AValues[0]);
    if (AValues[1])
        e.SetMaxX(AKeepPrevious ? std::max(e.MaxX(), *AValues[1]) : *AValues[1]);
    if (AValues[2])
        e.SetMinY(AKeepPrevious ? std::min(e.MinY(), *AValues[2]) : *AValues[2]);
    if (AValues[3])
        e.SetMaxY(AKeepPrevious ? std::max(e.MaxY(), *AValues[3]) : *AValues[3]);
    // A point at easting 5000 gets 5000 to 5001. Without this, ClearExtentSourceWithoutArea would
    // throw the extent away for having no width. Joined extents are left as they come out.
    if (!AKeepPrevious) {
        // A single point gets a 1-unit extent.
        if (e.MinX() > 0 && std::abs(e.MaxX() - e.MinX()) < 0.001)
            e.SetMaxX(e.MinX() + 1);
        if (e.MinY() > 0 && std::abs(e.MaxY() - e.MinY()) < 0.001)
            e.SetMaxY(e.MinY() + 1);
    }
}

// The order must match the indexes that ApplyExtentValues gives to its four values.
static const char *const ExtentFieldNames[4] = {"MINX", "MAXX", "MINY", "MAXY"};

void TekKvDataset::ExtentSourceFromDataSet(QSqlQuery &AData, bool AKeepPrevious)
{
    if (!AData.isActive())
        return;
    // A query that already stands on a row is read there; one that has not been stepped yet is
    // moved to its first row. No row at all means that nothing was found, which clears the extent
    // unless the previous one is to be kept.
    if (AData.isSelect() && AData.at() < 0 && !AData.first()) {
        if (!AKeepPrevious)
            FExtentSource.Clear();
        return;
    }
    const QSqlRecord rec = AData.record();
    double values[4] = {};
    const double *given[4] = {};
    for (int k = 0; k < 4; ++k) {
        const int i = rec.indexOf(QLatin1String(ExtentFieldNames[k]));
        bool ok = false;
        // A column that is missing, NULL or not a number leaves a null pointer. The NULL test
        // matters because a NULL would otherwise pass for a coordinate of 0.
        if (i >= 0 && !AData.isNull(i))
            values[k] = AData.value(i).toDouble(&ok);
        given[k] = ok ? &values[k] : nullptr;
    }
    ApplyExtentValues(given, AKeepPrevious);
}

void TekKvDataset::ExtentSourceFromDataSet(TDataSet &AData, bool AKeepPrevious)
{
    double values[4] = {};
    const double *given[4] = {};
    try {
        // An empty result leaves all four pointers null, so ApplyExtentValues below then clears
        // the extent, or leaves it alone when the previous one is kept.
        if (!AData.IsEmpty()) {
            AData.First();
            for (int k = 0; k < 4; ++k) {
                const int i = AData.FindFieldIndex(QLatin1String(ExtentFieldNames[k]));
                if (i >= 0 && !AData.Fields(i).IsNull()) {
                    values[k] = AData.Fields(i).AsFloat();
                    given[k] = &values[k];
                }
            }
        }
    } catch (const std::exception &ex) {
        const auto *kvErr = dynamic_cast<const kv::EKvError *>(&ex);
        const QString message = kvErr ? kvErr->Message() : QString::fromLocal8Bit(ex.what());
        if (TqmLogFile *log = ProgramLog())
            log->WriteError(
                QStringLiteral("Dataset %1: reading the source extent failed: %2").arg(FDatasetName, message));
        AskUser(message, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        // Leaves before ApplyExtentValues, so a reading that broke off half-way does not put some
        // of its bounds into FExtentSource.
        return;
    }
    ApplyExtentValues(given, AKeepPrevious);
}

// Runs the statement and reads its first row in one go, blocking until both are done. The extent
// is cleared before anything can fail, so without AKeepPrevious bounds from an earlier source
// never outlast a failed statement.
void TekKvDataset::UpdateExtentSource(TekKvSource *ASource, const QString &ASQL, bool AKeepPrevious)
{
    if (!AKeepPrevious)
        FExtentSource.Clear();
    if (ASQL.isEmpty() || !ASource)
        return;
    try {
        // Database sources (Access, CSV, ODBC, Firebird, SQL Server, Oracle,
        // SpatiaLite); other source types run nothing.
        if (auto *db = dynamic_cast<TekKvSourceDatabase *>(ASource)) {
            if (std::unique_ptr<TSqlQuery> q = db->GetQuery()) {
                q->SQL().append(ASQL);
                q->Open();
                ExtentSourceFromDataSet(*q, AKeepPrevious);
            }
        }
    } catch (const std::exception &ex) {
        const auto *kvErr = dynamic_cast<const kv::EKvError *>(&ex);
        const QString message = kvErr ? kvErr->Message() : QString::fromLocal8Bit(ex.what());
        if (TqmLogFile *log = ProgramLog())
            log->WriteError(QStringLiteral("Dataset %1: extent statement failed: %2").arg(FDatasetName, message));
        AskUser(message, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
    ClearExtentSourceWithoutArea();
}

namespace {
void ReportExtentError(const QString &ADataset, const std::exception &AError)
{
    const auto *kvErr = dynamic_cast<const kv::EKvError *>(&AError);
    const QString message = kvErr ? kvErr->Message() : QString::fromLocal8Bit(AError.what());
    if (TqmLogFile *log = ProgramLog())
        log->WriteError(QStringLiteral("Dataset %1: extent statement failed: %2").arg(ADataset, message));
    AskUser(message, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
}
} // namespace

// First of two steps, which lets the caller do other work while the statement runs. A returned
// query is still delivering rows and must be handed to CompleteExtentSource; null means that there
// is nothing left to do, because the extent was read here, the statement failed or there was none
// to run.
std::unique_ptr<TSqlQuery> TekKvDataset::StartExtentSource(TekKvSource *ASource, const QString &ASQL)
{
    FExtentSource.Clear();
    auto *db = dynamic_cast<TekKvSourceDatabase *>(ASource);
    if (ASQL.isEmpty() || !db)
        return nullptr;
    try {
        if (std::unique_ptr<TSqlQuery> q = db->GetQuery()) {
            q->SQL().append(ASQL);
            q->SetUnidirectional(true);
            q->SetFirstStepAhead(true);
            q->Open();
            if (q->Streaming())
                return q;
            // A query that does not stream has its result at hand, so the extent is read here and
            // the second step falls away.
            ExtentSourceFromDataSet(*q, false);
        }
    } catch (const std::exception &ex) {
        ReportExtentError(FDatasetName, ex);
    }
    ClearExtentSourceWithoutArea();
    return nullptr;
}

// Accepts the null that StartExtentSource may return, so its result can be passed on untested. The
// query is owned here and closes with the end of the call.
void TekKvDataset::CompleteExtentSource(std::unique_ptr<TSqlQuery> AQuery)
{
    if (!AQuery)
        return;
    try {
        // The row fetched ahead must have arrived before the query is touched. An error met while
        // fetching is reported from here in the same way as one from the first step.
        AQuery->WaitForReadAhead();
        ExtentSourceFromDataSet(*AQuery, false);
    } catch (const std::exception &ex) {
        ReportExtentError(FDatasetName, ex);
    }
    ClearExtentSourceWithoutArea();
}

void TekKvDataset::ClearExtentSourceWithoutArea()
{
    // Negated comparisons, so that a NaN width or height clears the extent as well. One side
    // without length is enough.
    if (!(FExtentSource.Width() > 0) || !(FExtentSource.Height() > 0))
        FExtentSource.Clear();
}

void TekKvDataset::EndSQLStatement(QStringList &ASQLLines)
{
    if (!ASQLLines.isEmpty())
        ASQLLines.last().append(QLatin1Char(';'));
}

// Builds a single line with four fields. The lines "SELECT X" and "  FROM W;" with the tag Points
// on an Access_Nb source become "SQL;Points;Access_Nb;SELECT X FROM W;". For stNb and
// stNbPostGreSQL the third field stays empty.
QString TekKvDataset::SQLLogLine(const QStringList &ASQLLines, const QString &ATag) const
{
    TekKvSource *s = GetSource();
    if (!s)
        return QString();
    QString sourceText;
    switch (s->SourceType()) {
    case TekKvSourceType::stNbAccess: sourceText = QStringLiteral("Access_Nb"); break;
    case TekKvSourceType::stNbFirebird: sourceText = QStringLiteral("Firebird_Nb"); break;
    case TekKvSourceType::stNbMSSQL: sourceText = QStringLiteral("MSSQL_Nb"); break;
    case TekKvSourceType::stNbFile: sourceText = QStringLiteral("File_Nb"); break;
    case TekKvSourceType::stNbOracle: sourceText = QStringLiteral("Oracle_Nb"); break;
    case TekKvSourceType::stNb:
    case TekKvSourceType::stNbPostGreSQL: break;
    default: sourceText = s->TypeAsString(); break;
    }
    QStringList parts;
    for (const QString &l : ASQLLines)
        parts.append(l.trimmed());
    return QStringLiteral("SQL;") + ATag + QLatin1Char(';') + sourceText + QLatin1Char(';')
           + parts.join(QLatin1Char(' '));
}

void TekKvDataset::LogSQL(const QStringList &ASQLLines, const QString &ATag) const
{
    TqmLogFile *log = ProgramLog();
    // The source is tested here as well because SQLLogLine gives an empty string without one,
    // which would leave a blank line in the log.
    if (!log || !log->Enabled() || !GetSource())
        return;
    log->WriteString(SQLLogLine(ASQLLines, ATag));
}

QString TekKvDataset::GetDataErrorText(const TekKvSource *ASource, const QString &AErrorMessage) const
{
    QString text = QStringLiteral("Error reading dataset: ") + FDatasetName;
    if (ASource)
        text += QStringLiteral(", Source: ") + ASource->Source();
    if (!AErrorMessage.isEmpty())
        text += QStringLiteral(", Error: ") + AErrorMessage;
    return text;
}

namespace {

// The cloud-service error being handled by the caller's catch, if that is one.
const NimboraException *CloudErrorInFlight()
{
    // Works only when called, directly or through other functions, from a catch block; elsewhere
    // there is no current exception and the answer is null. Rethrowing is the way to learn the
    // type of an exception known only by its pointer.
    const std::exception_ptr e = std::current_exception();
    if (!e)
        return nullptr;
    try {
        std::rethrow_exception(e);
    } catch (const NimboraException &n) {
        return &n; // the exception object lives as long as the caller's handler
    } catch (const std::exception &) {
        return nullptr; // reported by the caller's dialog
    } catch (...) {
        LogCaught(QStringLiteral("TekKvDataset"), QStringLiteral("read error of no known kind"));
        return nullptr;
    }
}

} // namespace

// Returns true only once the error is in the refresh file. In every other case, including a file
// that cannot be opened, the result is false and the caller shows its dialog, so the error is not
// lost.
bool TekKvDataset::CollectRefreshError(const QString &AErrorMessage)
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (!g || !g->RefreshingAllData() || g->TempFileRefreshErrors().isEmpty())
        return false;
    const TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    // One line per error, such as "north.prj | Reading wells: timeout" for the project file, the
    // current status text and the message.
    const QString text = QFileInfo(filer ? filer->FileName() : QString()).fileName() + QStringLiteral(" | ")
                         + g->StatusText() + QStringLiteral(": ") + AErrorMessage;
    QFile f(g->TempFileRefreshErrors());
    if (!f.open(QIODevice::Append | QIODevice::Text))
        return false;
    f.write(text.toUtf8() + '\n');
    f.close();
    if (TqmLogFile *log = ProgramLog())
        log->WriteString(QStringLiteral("Nimbora error: ") + text);
    return true;
}

// Meant to be called from within a catch block, as the kind of error is taken from the exception
// being handled. Called elsewhere, it logs the text and shows the dialog.
void TekKvDataset::ShowGetDataError(const TekKvSource *ASource, const QString &AErrorMessage)
{
    // While all data is refreshed, the cloud service's errors are gathered
    // for the one list at the end instead of a dialog each.
    if (const NimboraException *cloud = CloudErrorInFlight()) {
        // The exception's own message is used only when the caller gave none.
        if (CollectRefreshError(AErrorMessage.isEmpty() ? cloud->Message() : AErrorMessage))
            return;
    }
    const QString text = GetDataErrorText(ASource, AErrorMessage);
    if (TqmLogFile *log = ProgramLog())
        log->WriteString(text);
    AskUser(text, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

// Widens the extent by the buffer on all four sides before the node limit is applied, so the
// buffer counts towards the limit: 0 to 1000 with a buffer of 50 becomes -50 to 1050. The work is
// done on a copy, and AExtent stays as it was.
TqmExtent TekKvDataset::CloudGridExtent(const TqmExtent &AExtent, double ABuffer, const QString &AGridInfo, bool A3D)
{
    TqmExtent fit(AExtent.MinX() - ABuffer, AExtent.MaxX() + ABuffer, AExtent.MinY() - ABuffer,
                  AExtent.MaxY() + ABuffer);
    FitExtentToGridNodeLimit(fit, FSrcMaxLimit, AGridInfo, A3D, FSrcMaxLimited);
    return fit;
}

// Takes over the bounds the grid reports for its nodes. ClearExtentSourceWithoutArea is not called
// here, so an extent without width or height stays as given.
void TekKvDataset::ExtentSourceFromGridNodes(const TGrid &AGrid)
{
    ExtentSource().Clear();
    TqmExtent nodes;
    AGrid.GetExtentNodes(&nodes);
    ExtentSource().SetMinX(nodes.MinX());
    ExtentSource().SetMaxX(nodes.MaxX());
    ExtentSource().SetMinY(nodes.MinY());
    ExtentSource().SetMaxY(nodes.MaxY());
}
