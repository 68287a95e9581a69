/*
 * Turns the rows of a chemistry query into 3D points, keeping a chemistry record beside each point
 * under the same index. RefreshData fetches the rows and ReadChem5Rows fills both arrays together,
 * while SetEnabled brings them back through the cache without running a query. Both then go
 * through AfterChem5Refresh, which must come after the points and records are in place. The cache
 * and XML hooks store the chemistry record behind its point, so their field order and indexes have
 * to agree with those of the base class. PointInfoText joins both halves again for display.
 */
#include "kvChem5.h"

#include "dataset/kvDataSet.h"
#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvClassRegistry.h"
#include "kvDatasetChem5.h"
#include "kvDatasetManager.h"
#include "kvDateTime.h"
#include "kvFormatSettings.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvObjectEditors.h"
#include "kvWaitCursor.h"
#include "qmProgress.h"
#include "qmXMLUtils.h"

#include <algorithm>

namespace {

// Gives null when there is no dataset manager, when the name is unknown, or when it belongs to a
// dataset of another type, so callers need one null test only.
TekKvDatasetChem5 *Chem5DatasetNamed(const QString &AName)
{
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    return dm ? dynamic_cast<TekKvDatasetChem5 *>(dm->GetDataset(AName)) : nullptr;
}

// A column of the current row as a number; false when it is missing, null or
// does not convert.
bool Chem5RowFloat(TDataSet &ARows, int AField, double &AValue)
{
    if (AField < 0 || ARows.IsNull(AField))
        return false;
    bool ok = false;
    // A failed conversion still overwrites AValue, with 0, so the result may be used only when
    // true comes back.
    AValue = ARows.Value(AField).toDouble(&ok);
    return ok;
}

// Unlike the numeric reader this accepts an empty text; only a missing column or a null fails, and
// AValue then stays as it was.
bool Chem5RowText(TDataSet &ARows, int AField, QString &AValue)
{
    if (AField < 0 || ARows.IsNull(AField))
        return false;
    AValue = ARows.Value(AField).toString();
    return true;
}

} // namespace

TekKvChem5::TekKvChem5(TComponent *AOwner) : TekKvXYZPoints(AOwner)
{
    FObjectType = TekKvObjectType::otXYZPointsChem5;
    FImageIndex = 23;
    FDisplayName = QStringLiteral("New Chem5 Water Chemistry");
    FEnabledSupported = true;
    MultiSamplesMode = TekMultiSamplesMode::msmNewest;
}

TekKvChem5::~TekKvChem5() = default;

// Returns a copy, so an index without a record yields start values rather than an error.
// SaveCacheRecordTail and PointInfoText rely on this when FChem5 is shorter than the point array.
TekChem5Point TekKvChem5::Chem5Point(int AIndex) const
{
    return AIndex >= 0 && size_t(AIndex) < FChem5.size() ? FChem5[size_t(AIndex)] : TekChem5Point();
}

// ---------------------------------------------------------------- persistence

void TekKvChem5::SaveXML(QDomDocument &XMLDocument, QDomElement N)
{
    TekKvXYZPoints::SaveXML(XMLDocument, N);
    XMLWriteString(N, QStringLiteral("Parameter"), FParameter);
    XMLWriteString(N, QStringLiteral("Description"), FDescription);
    XMLWriteInteger(N, QStringLiteral("MultiSamplesMode"), int(MultiSamplesMode));
}

void TekKvChem5::LoadXML(const QDomDocument &XMLDocument, const QDomElement &N)
{
    TekKvXYZPoints::LoadXML(XMLDocument, N);
    FParameter = XMLReadString(N, QStringLiteral("Parameter"), QString());
    FDescription = XMLReadString(N, QStringLiteral("Description"), QString());
    // The clamp keeps a stored number inside the enum: 7 becomes 2 (msmOldest) and -1 becomes 0
    // (msmAll). Without a stored value the current mode is the default.
    MultiSamplesMode = TekMultiSamplesMode(
        std::clamp(XMLReadInteger(N, QStringLiteral("MultiSamplesMode"), int(MultiSamplesMode)), 0, 2));
}

// Writes a full tail even for a point without a chemistry record, because a shorter one would
// shift everything read after it. Order and widths must match LoadCacheRecordTail exactly.
void TekKvChem5::SaveCacheRecordTail(TekKvCacheFile *cf, int AIndex) const
{
    const TekChem5Point c = Chem5Point(AIndex);
    cf->WriteSin(c.WellElevation);
    cf->WriteSin(c.ScreenTop);
    cf->WriteSin(c.ScreenBottom);
    cf->WriteStr(c.ScreenID);
    cf->WriteStr(c.SampleID);
    cf->WriteInt(c.AnalysesID);
    cf->WriteDbl(c.DateTime);
}

// Empties the array so that no record of an earlier load survives under a new point's index.
// Memory is only reserved and the size stays 0; the tail loaders grow the array. A negative count
// is taken as 0, since as size_t it would become huge.
void TekKvChem5::LoadCacheRecordsBegin(int ACount)
{
    FChem5.clear();
    FChem5.reserve(size_t(std::max(ACount, 0)));
}

void TekKvChem5::LoadCacheRecordTail(TekKvCacheFile *cf, int AIndex)
{
    TekChem5Point c;
    c.WellElevation = cf->ReadSin();
    c.ScreenTop = cf->ReadSin();
    c.ScreenBottom = cf->ReadSin();
    c.ScreenID = cf->ReadStr();
    c.SampleID = cf->ReadStr();
    c.AnalysesID = cf->ReadInt();
    c.DateTime = cf->ReadDbl();
    // Grows the array up to the index: index 3 in an empty array makes four records, the first
    // three holding start values until they are loaded.
    if (size_t(AIndex) >= FChem5.size())
        FChem5.resize(size_t(AIndex) + 1);
    FChem5[size_t(AIndex)] = std::move(c);
}

void TekKvChem5::LoadXMLPointsBegin(int ACount)
{
    LoadCacheRecordsBegin(ACount);
}

// Each element that is absent falls back to the start value of its field. Here the records are
// addressed by name, so unlike in the cache their order does not matter.
void TekKvChem5::LoadXMLPointTail(const QDomElement &E, int AIndex, QChar ADecimalSep)
{
    TekChem5Point c;
    c.WellElevation = float(XMLReadFloat(E, QStringLiteral("WellElevation"), c.WellElevation, ADecimalSep));
    c.ScreenTop = float(XMLReadFloat(E, QStringLiteral("ScreenTop"), c.ScreenTop, ADecimalSep));
    c.ScreenBottom = float(XMLReadFloat(E, QStringLiteral("ScreenBottom"), c.ScreenBottom, ADecimalSep));
    c.ScreenID = XMLReadString(E, QStringLiteral("ScreenID"), c.ScreenID);
    c.SampleID = XMLReadString(E, QStringLiteral("SampleID"), c.SampleID);
    c.AnalysesID = XMLReadInteger(E, QStringLiteral("AnalysesID"), c.AnalysesID);
    c.DateTime = XMLReadFloat(E, QStringLiteral("DateTime"), c.DateTime, ADecimalSep);
    // Checked before the cast to size_t, where a negative index would turn into a very large one.
    if (AIndex < 0)
        return;
    if (size_t(AIndex) >= FChem5.size())
        FChem5.resize(size_t(AIndex) + 1);
    FChem5[size_t(AIndex)] = std::move(c);
}

// ---------------------------------------------------------------- data

bool TekKvChem5::ReadChem5Rows(TDataSet &ARows, std::vector<TekXYZPoint> &APoints, std::vector<TekChem5Point> &AChem5)
{
    const auto col = [&ARows](const char *AName) { return ARows.FindFieldIndex(QString::fromLatin1(AName)); };
    // Column positions are looked up once, before the loop. A required column that the query lacks
    // gives -1, which makes every row unreadable and the result empty.
    const int fWell = col("WellID"), fX = col("X"), fY = col("Y"), fZ = col("Z"), fTop = col("Top"),
              fBottom = col("Bottom"), fScreen = col("ScreenID"), fSample = col("SampleID"), fID = col("ID"),
              fDate = col("Date");
    const QString none = QStringLiteral("(none)");
    const auto valueCol = [&ARows, &none](const QString &AField) {
        // -2: no field chosen; -1: a column the query does not have.
        return AField == none ? -2 : ARows.FindFieldIndex(AField);
    };
    // The two negative codes act differently below: -2 leaves the value at 1.0, while -1 fails in
    // Chem5RowFloat, so a chosen column that the query lacks drops every row.
    const int fScale[3] = {valueCol(PointScaleFieldX), valueCol(PointScaleFieldY), valueCol(PointScaleFieldZ)};
    const int fColor = valueCol(PointColorField);
    // Newest and oldest are treated alike here. No dates are compared, so the row order of the
    // query alone decides which sample is kept.
    const bool firstOnly = MultiSamplesMode != TekMultiSamplesMode::msmAll;
    QString lastWell, lastScreen;
    bool haveLast = false;
    bool stopped = false;
    for (; !ARows.Eof(); ARows.Next()) {
        double scale[3] = {1.0, 1.0, 1.0};
        double color = 1.0;
        QString well, screen, sample;
        double x = 0, y = 0, z = 0, top = 0, bottom = 0, id = 0;
        // The chain stops at the first failure, and the test of fDate comes before IsNull so that
        // a missing column is never asked for.
        bool ok = Chem5RowText(ARows, fWell, well) && Chem5RowFloat(ARows, fX, x) && Chem5RowFloat(ARows, fY, y)
                  && Chem5RowFloat(ARows, fZ, z) && Chem5RowFloat(ARows, fTop, top)
                  && Chem5RowFloat(ARows, fBottom, bottom) && Chem5RowText(ARows, fScreen, screen)
                  && Chem5RowText(ARows, fSample, sample) && Chem5RowFloat(ARows, fID, id) && fDate >= 0
                  && !ARows.IsNull(fDate);
        QDateTime date;
        if (ok) {
            date = ARows.AsDateTime(fDate);
            ok = date.isValid();
        }
        for (int k = 0; k < 3 && ok; ++k)
            if (fScale[k] != -2)
                ok = Chem5RowFloat(ARows, fScale[k], scale[k]);
        if (ok && fColor != -2)
            ok = Chem5RowFloat(ARows, fColor, color);
        // Compares with the last row accepted, not the last row read. If the first row of a screen
        // is unreadable, the next readable one takes its place. Only neighbouring rows are
        // compared, so rows of one well and screen must stand together.
        const bool repeat = firstOnly && haveLast && well == lastWell && screen == lastScreen;
        if (ok && !repeat) {
            TekXYZPoint p = CreatePoint();
            p.IDStr = well;
            p.Easting = x;
            p.Northing = y;
            // Top and bottom are depths below z, so this is the elevation of the screen's middle:
            // z 50, top 10 and bottom 14 give 40 - 2 = 38.
            p.Elevation = (z - top) - (bottom - top) / 2;
            p.OrigElevation = p.Elevation;
            p.ValueScaleX = float(scale[0]);
            p.ValueScaleY = float(scale[1]);
            p.ValueScaleZ = float(scale[2]);
            p.ValueColor = float(color);
            APoints.push_back(std::move(p));
            TekChem5Point c;
            c.WellElevation = float(z);
            c.ScreenTop = float(top);
            c.ScreenBottom = float(bottom);
            c.ScreenID = screen;
            c.SampleID = sample;
            // The ID was read as a double, which holds 32-bit integers exactly; the cast would cut
            // off a fraction.
            c.AnalysesID = std::int32_t(id);
            c.DateTime = kv::dateTimeToDays(date);
            AChem5.push_back(std::move(c));
            lastWell = well;
            lastScreen = screen;
            haveLast = true;
        }
        // Skipped rows count as progress too. Stop is tested after the row has been handled, so a
        // row already read is still kept.
        fProgress->UpdateStatus();
        if (fProgress->Stopped()) {
            stopped = true;
            break;
        }
    }
    return !stopped;
}

bool TekKvChem5::RefreshData()
{
    // The qualified call goes straight to TekKvObject and bypasses whatever TekKvXYZPoints does on
    // refresh.
    TekKvObject::RefreshData();
    TekKvDatasetChem5 *ds = Chem5DatasetNamed(DatasetName());
    if (!ds)
        return false;
    ClearExtents();
    // While the scene extent is being moved, the old points go even if the dataset turns out to be
    // offline. Otherwise an offline dataset leaves them in place.
    if (TekKalvoraGlobal *g = KalvoraGlobal(); g && g->MovingSceneExtent()) {
        Clear();
        FChem5.clear();
    }
    bool result = false;
    if (ds->GetOnLine()) {
        Clear();
        FChem5.clear();
        std::unique_ptr<TDataSet> rows;
        // The argument is false for the newest mode and true for both others. A disabled object
        // opens no query and ends with no points.
        if (Enabled())
            rows = ds->GetData(MultiSamplesMode != TekMultiSamplesMode::msmNewest);
        if (rows) {
            kv::TWaitCursor wait;
            // A local guard, so the progress display is hidden however this block is left, an
            // exception included.
            struct THideProgress
            {
                ~THideProgress() { fProgress->Hide(); }
            } hide;
            FParameter = ds->Parameter;
            FDescription = ds->Description;
            rows->DisableControls();
            rows->First();
            fProgress->Initialize(QStringLiteral("Refreshing ") + DisplayName(), ds->AnalysesCount, 200,
                                  ds->AnalysesCount > 1000, true);
            std::vector<TekXYZPoint> points;
            std::vector<TekChem5Point> chem5;
            // The result is ignored on purpose of the contract in the header: after a Stop the
            // points read so far are shown and the refresh counts as done.
            ReadChem5Rows(*rows, points, chem5);
            rows->EnableControls();
            // Both arrays are replaced one after the other from vectors filled in step, which
            // keeps point i and record i together.
            SetPoints(std::move(points));
            FChem5 = std::move(chem5);
            result = true;
        }
    }
    AfterChem5Refresh();
    SaveCache();
    return result;
}

// Shared last step of refreshing and enabling. The value ranges are reset first, since the later
// updates work on the new points.
void TekKvChem5::AfterChem5Refresh()
{
    ResetMinMaxValues();
    UpdatePointsSimple();
    UpdateCommonSettings();
    UpdateCommonMaterial();
    UpdateGeometry();
    UpdateColors();
    UpdateFit();
}

// Disabling drops points and records from memory; enabling reads them from the cache. An unchanged
// value returns early, which avoids a needless reload.
void TekKvChem5::SetEnabled(bool Value)
{
    if (Value == Enabled())
        return;
    TekKvObject::SetEnabled(Value);
    TekKalvoraManager *m = KalvoraGlobal() ? KalvoraGlobal()->KalvoraManager() : nullptr;
    if (!Value) {
        Clear();
        FChem5.clear();
        UpdatePointsSimple();
        if (m)
            m->ObjectChanged(this);
        return;
    }
    // The object is already marked enabled here, but nothing is loaded and the manager is not
    // told; the prompt takes over.
    if (!UpgradedKvmod7()) {
        UpgradeRefreshPromt();
        return;
    }
    kv::TWaitCursor wait;
    // A read version of 0 is replaced by 1 before LoadCache, because point records are decoded
    // according to the version.
    if (CacheManager()->VersionRead() == 0)
        CacheManager()->SetVersionRead(1);
    LoadCache();
    AfterChem5Refresh();
    if (m)
        m->ObjectChanged(this);
}

// Online state is reset before the lookup, so a dataset that no longer exists shows as offline
// with an invalid colour. With no dataset name the earlier state is left alone.
void TekKvChem5::UpdateOnline()
{
    if (DatasetName().isEmpty())
        return;
    // Reset before the lookup, so a dataset that is not found shows as offline with an invalid
    // colour. Without a dataset name the earlier state stays.
    FOnline = false;
    FOnlineColor = QColor();
    if (TekKvDatasetChem5 *ds = Chem5DatasetNamed(DatasetName())) {
        FOnline = ds->GetOnLine();
        const TColor c = ds->GetOnLineColor();
        FOnlineColor = c == clNone ? QColor() : kv::toQColor(c);
    }
}

// An editor registered under this class name wins; otherwise the TekKvObject default is used.
QObject *TekKvChem5::CreateEditor()
{
    if (KvObjectEditors().Has(ClassName()))
        return KvObjectEditors().Create(ClassName(), this);
    return TekKvObject::CreateEditor();
}

// ---------------------------------------------------------------- information

QString TekKvChem5::PointInfoText(int AIndex)
{
    const TekXYZPoint &p = Point(AIndex);
    const TekChem5Point c = Chem5Point(AIndex);
    const QChar cr(QLatin1Char('\r'));
    auto f1 = [](double v) { return FloatToStrFixed(v, 1); };
    QString t = DisplayName() + cr + cr;
    t += QStringLiteral("Parameter: ") + FParameter + cr;
    t += QStringLiteral("Description: ") + FDescription + cr;
    t += QStringLiteral("Date: ") + DateTimeToStr(kv::daysToDateTime(c.DateTime)) + cr + cr;
    t += QStringLiteral("WellID: ") + p.IDStr + cr;
    t += QStringLiteral("ScreenID: ") + c.ScreenID + cr;
    t += QStringLiteral("SampleID: ") + c.SampleID + cr;
    t += QStringLiteral("AnalysesID: ") + QString::number(c.AnalysesID) + cr + cr;
    t += QStringLiteral("X: ") + f1(p.Easting) + cr;
    t += QStringLiteral("Y: ") + f1(p.Northing) + cr;
    t += QStringLiteral("Z: ") + f1(p.Elevation) + cr;
    // Mean of the two screen depths: 10 and 14 show 12.0. The floats are widened first so that the
    // sum is formed in double.
    t += QStringLiteral("Depth: ") + f1((double(c.ScreenTop) + double(c.ScreenBottom)) / 2) + cr;
    t += QStringLiteral("Screen Top: ") + f1(c.ScreenTop) + cr;
    t += QStringLiteral("Screen Bottom: ") + f1(c.ScreenBottom);
    QStringList values;
    if (PointColorMode == 0)
        values << QStringLiteral("Color Value (") + PointColorField + QStringLiteral("): ") + f1(p.ValueColor);
    const osg::Vec3d shape = PointScaling(p);
    // Scene axes run easting, elevation, northing, so the Y scale pairs with shape.z() and the Z
    // scale with shape.y().
    const struct
    {
        const QString &Field;
        const char *Caption;
        double Scale, Factor;
    } scales[] = {{PointScaleFieldX, "X Scale Value (", shape.x(), PointScaleX},
                  {PointScaleFieldY, "Y Scale Value (", shape.z(), PointScaleY},
                  {PointScaleFieldZ, "Z Scale Value (", shape.y(), PointScaleZ}};
    // Dividing takes the scale factor out again: a shape size of 6 with factor 3 shows 2.0. A
    // factor of 0 shows 0.0 instead of dividing.
    for (const auto &s : scales)
        if (s.Field != QLatin1String("(none)"))
            values << QString::fromLatin1(s.Caption) + s.Field + QStringLiteral("): ")
                          + f1(s.Factor != 0 ? s.Scale / s.Factor : 0.0);
    if (!values.isEmpty())
        t += QString(cr) + cr + values.join(cr);
    return t;
}

// ---------------------------------------------------------------- registration

void RegisterChem5KvObjectClass()
{
    // The key is the same text that ClassName() returns, which CreateEditor uses to look up the
    // editor.
    RegisterKvObjectClass(QStringLiteral("TekKvChem5"),
                          [](TComponent *o) -> TekKvObject * { return new TekKvChem5(o); });
}
