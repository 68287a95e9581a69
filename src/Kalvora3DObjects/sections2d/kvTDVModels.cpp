/*
 * Reads the 2D resistivity sections of a dataset, keeps them as models made of cells, and carries
 * them through the project's XML and a binary cache. RefreshData is the main path: ReadModels
 * turns the rows into sections, then angles, elevations, vertical scale and meshes are brought up
 * to date in that order, and a complete read is written to the cache. When a project is opened,
 * LoadXML restores the settings and LoadCache the sections. Fitting, blanking and display settings
 * change the cells in place, and a mesh shows such a change after UpdateGeometry. The writing and
 * reading of records mirror each other field by field, with the file's version deciding the
 * layout.
 */
#include "kvTDVModels.h"

#include "kvObjectEditors.h"
#include "kvSceneUi.h"
#include "dataset/kvDataSet.h"
#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvClassRegistry.h"
#include "kvCylinderStacks.h"
#include "kvDatasetManager.h"
#include "kvFitSurfaceLinks.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvMaterialSettings.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmMath.h"
#include "qmProgress.h"
#include "qmTypes.h"
#include "qmXMLUtils.h"

#include <QDomDocument>
#include <QDomElement>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A column of a result set by a name that may be quoted; -1 when absent.
int FieldOf(TDataSet *AData, const QString &AName)
{
    // One pair of matching quotes is taken off, so "RHO", [RHO] and `RHO` all look for RHO, while
    // an unmatched quote stays part of the name. A name that is empty, or empty inside its quotes,
    // gives -1 without asking the data set.
    QString n = AName.trimmed();
    if (n.size() >= 2
        && ((n.front() == QLatin1Char('"') && n.back() == QLatin1Char('"'))
            || (n.front() == QLatin1Char('[') && n.back() == QLatin1Char(']'))
            || (n.front() == QLatin1Char('`') && n.back() == QLatin1Char('`'))))
        n = n.mid(1, n.size() - 2);
    return n.isEmpty() ? -1 : AData->FindFieldIndex(n);
}

// A number of the current row: false for a null or a text that is no number.
bool Number(TDataSet *AData, int AField, double &AValue)
{
    // A column that was not found (-1) counts as null, so callers need not test the index first.
    if (AField < 0 || AData->IsNull(AField))
        return false;
    const QVariant v = AData->Value(AField);
    bool ok = false;
    // AValue is written even when the conversion fails, so a caller may use it only after a true
    // result.
    AValue = v.toDouble(&ok);
    if (!ok)
        AValue = QLocale::c().toDouble(v.toString().trimmed(), &ok);
    // Text such as "nan" or "inf" can convert, but a value that is not finite would spoil the
    // ranges and the geometry, so it is refused.
    return ok && std::isfinite(AValue);
}

// A number that reads as 0 when null; raises for a text that is no number.
double NumberOrZero(TDataSet *AData, int AField, const char *AName)
{
    // A missing column and an unreadable text raise, while a null is a plain 0. In ReadModels the
    // exception costs the one row, not the whole read.
    if (AField < 0)
        throw kv::EKvError(QStringLiteral("Field '%1' not found").arg(QLatin1String(AName)));
    if (AData->IsNull(AField))
        return 0;
    double v = 0;
    if (!Number(AData, AField, v))
        throw kv::EKvError(QStringLiteral("'%1' is not a valid floating point value").arg(AData->AsString(AField)));
    return v;
}

// Holds a count read from the file against the bytes left before anything is sized by it, so a
// damaged count raises here instead of asking for a huge amount of memory. AMinSize must be a
// lower bound for the record; a value too large would refuse good files. The product is formed in
// 64 bits, where a 32-bit count times a record size cannot overflow.
void CheckCount(TekKvCacheFile *ACacheFile, qint64 ACount, qint64 AMinSize, const QString &AWhat)
{
    const qint64 left = QFileInfo(ACacheFile->FileNameFull()).size() - ACacheFile->StreamPosition();
    if (ACount < 0 || ACount * AMinSize > left)
        throw ECacheFileException(
            QStringLiteral("The sections cache claims %1 %2, more than it holds").arg(ACount).arg(AWhat));
}

// The fewest bytes of a base record (empty identifier), a section and a
// cell in a file of stream version AVersion.
qint64 BaseSize(int AVersion)
{
    // The parts are the empty identifier, two coordinates (8 bytes each after version 3, 4
    // before), the elevation and, after version 8, the count of sub-items. Version 19 gives 2 + 16
    // + 4 + 4 = 26, version 3 gives 2 + 8 + 4 = 14.
    return 2 + (AVersion > 3 ? 16 : 8) + 4 + (AVersion > 8 ? 4 : 0);
}
qint64 ModelSize(int AVersion)
{
    // The base record is followed by the 4-byte count of cells, so a section without cells takes
    // 30 bytes in version 19.
    return BaseSize(AVersion) + 4;
}
qint64 CellSize(int AVersion)
{
    // The terms follow TekKvTDVCell::SaveStream: three singles, the empty CellID, four singles and
    // the terrain elevation. Version 19 gives 26 + 12 + 2 + 16 + 4 = 60 bytes. A field added to
    // the record has to be added here under the same version test.
    return BaseSize(AVersion) + 3 * 4 + 2 + 4 * 4 + (AVersion > 18 ? 4 : 0);
}

// The base record of a part: identifier, position, no sub-items.
void WriteBase(TekKvCacheFile *f, const QString &AIDStr, double AEasting, double ANorthing, double AElevation)
{
    // The plan coordinates are doubles because a single is too coarse for them: near a northing of
    // 6,200,000 its steps are half a metre. The elevation is small enough for a single.
    f->WriteStr(AIDStr);
    f->WriteDbl(AEasting);
    f->WriteDbl(ANorthing);
    f->WriteSin(float(AElevation));
    f->WriteInt(0);
}

void ReadBase(TekKvCacheFile *f, QString &AIDStr, double &AEasting, double &ANorthing, double &AElevation)
{
    AIDStr = f->ReadStr();
    // The width of the coordinates depends on the version; reading the wrong one would shift all
    // that follows in the stream.
    if (f->VersionRead() > 3) {
        AEasting = f->ReadDbl();
        ANorthing = f->ReadDbl();
    } else {
        AEasting = f->ReadSin();
        ANorthing = f->ReadSin();
    }
    AElevation = f->ReadSin();
    // The count is read from version 9 on and must be 0. The records of sub-items would stand next
    // in the stream, and with no reader for them here the fields after them could not be found.
    if (f->VersionRead() > 8 && f->ReadInt() != 0)
        throw ECacheFileException(
            QStringLiteral("A section part %1 carries sub-items, which sections do not read").arg(AIDStr));
}

QString ErrorMessage(const std::exception &e)
{
    // Errors of the program carry their text as a QString, which is taken as it is; other
    // exceptions have just the bytes of what().
    if (const auto *k = dynamic_cast<const kv::EKvError *>(&e))
        return k->Message();
    return QString::fromUtf8(e.what());
}

} // namespace

// ================================================================= cells

void TekKvTDVCell::SaveStream(TekKvCacheFile *f) const
{
    // The order is the file format: LoadStream takes the same fields in the same order. Visible
    // and Color are not stored; the colour comes back from Rho when the geometry is updated.
    WriteBase(f, QString(), Easting, Northing, Elevation);
    f->WriteSin(Rho);
    f->WriteSin(MidtCellElevation);
    f->WriteSin(OrigDepth);
    f->WriteStr(CellID);
    f->WriteSin(Distance);
    f->WriteSin(CellWidth);
    f->WriteSin(CellHeight);
    f->WriteSin(CellAngle);
    f->WriteSin(TerrainElevation);
}

void TekKvTDVCell::LoadStream(TekKvCacheFile *f)
{
    // Cells are saved with an empty identifier in the base record, so what is read here is
    // dropped; the cell's name is CellID further on.
    QString id;
    ReadBase(f, id, Easting, Northing, Elevation);
    Rho = f->ReadSin();
    MidtCellElevation = f->ReadSin();
    OrigDepth = f->ReadSin();
    CellID = f->ReadStr();
    Distance = f->ReadSin();
    CellWidth = f->ReadSin();
    CellHeight = f->ReadSin();
    CellAngle = f->ReadSin();
    // Files of the program's stream version 18 and before hold no terrain
    // elevation.
    TerrainElevation = f->VersionRead() > 18 ? f->ReadSin() : 0.0f;
}

void TekKvTDVCell::LoadXML(const QDomElement &n, QChar sep)
{
    // Each read has the present value as its default, so an element that is absent changes
    // nothing. The Kv names come first and the plain names after them, so where a file holds both,
    // Easting, Northing and Elevation win.
    Easting = XMLReadFloat(n, QStringLiteral("KvX"), Easting, sep);
    Northing = XMLReadFloat(n, QStringLiteral("KvY"), Northing, sep);
    Elevation = XMLReadFloat(n, QStringLiteral("KvZ"), Elevation, sep);
    Easting = XMLReadFloat(n, QStringLiteral("Easting"), Easting, sep);
    Northing = XMLReadFloat(n, QStringLiteral("Northing"), Northing, sep);
    Elevation = XMLReadFloat(n, QStringLiteral("Elevation"), Elevation, sep);
    Rho = float(XMLReadFloat(n, QStringLiteral("Rho"), Rho, sep));
    MidtCellElevation = float(XMLReadFloat(n, QStringLiteral("OrigElev"), MidtCellElevation, sep));
    OrigDepth = float(XMLReadFloat(n, QStringLiteral("OrigDepth"), OrigDepth, sep));
    Distance = float(XMLReadFloat(n, QStringLiteral("Distance"), Distance, sep));
    CellWidth = float(XMLReadFloat(n, QStringLiteral("CellWidth"), CellWidth, sep));
    CellHeight = float(XMLReadFloat(n, QStringLiteral("CellHeight"), CellHeight, sep));
    CellAngle = float(XMLReadFloat(n, QStringLiteral("CellAngle"), CellAngle, sep));
    CellID = XMLReadString(n, QStringLiteral("CellID"), CellID);
}

// ================================================================= one section: records

void TekKvTDVModel::SaveStream(TekKvCacheFile *f) const
{
    // A section has no position of its own, so zeros fill the base record, and LoadStream reads
    // them into locals that are not used.
    WriteBase(f, IDStr, 0, 0, 0);
    f->WriteInt(CellCount());
    for (const TekKvTDVCell &c : Cells)
        c.SaveStream(f);
}

void TekKvTDVModel::LoadStream(TekKvCacheFile *f)
{
    double e = 0, n = 0, z = 0;
    ReadBase(f, IDStr, e, n, z);
    const int count = f->ReadInt();
    // The check has to stand before the resize, which takes memory for the full count at once.
    CheckCount(f, count, CellSize(f->VersionRead()), QStringLiteral("cells"));
    Cells.resize(std::size_t(count));
    for (TekKvTDVCell &c : Cells)
        c.LoadStream(f);
}

void TekKvTDVModel::LoadXML(const QDomDocument &, const QDomElement &ModelNode, QChar sep)
{
    IDStr = XMLReadString(ModelNode, QStringLiteral("IDStr"), QString());
    const QDomElement cells = XMLFindChildNode(ModelNode, QStringLiteral("Cells"));
    if (cells.isNull())
        return;
    // The children are counted in a pass of their own, since the progress display wants its total
    // before the loading starts.
    int total = 0;
    for (QDomElement c = cells.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        ++total;
    fProgress->Initialize(QStringLiteral("Loading ") + FModels->DisplayName(), total, 200, true, true);
    try {
        for (QDomElement c = cells.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            TekKvTDVCell cell;
            cell.LoadXML(c, sep);
            Cells.push_back(cell);
            fProgress->UpdateStatus();
            // A stop keeps the cells read so far, the present one included.
            if (fProgress->Stopped())
                break;
        }
    } catch (...) {
        // The progress display is closed on the failing path too, and the exception goes on to the
        // caller.
        fProgress->Hide();
        throw;
    }
    fProgress->Hide();
}

// ================================================================= the object

TekKvTDVModels::TekKvTDVModels(TComponent *AOwner) : TekKvObject(AOwner), FDSTDV(std::make_unique<TekDatasetHandle>())
{
    FObjectType = TekKvObjectType::otTDV;
    FDisplayName = QStringLiteral("New TDV Models");
    FImageIndex = 15;
    FEnabledSupported = true;
    // The handle is registered with the base object here and has to be taken out again in the
    // destructor, before the unique_ptr frees it.
    DatasetHandles().Add(FDSTDV.get());
    CacheManager()->FileNamesShort().append(CacheName());
    FMaterial.SetBlendingMode(TBlendingMode::bmOpaque);
    FMaterial.SetNoLighting(true);
    // The common parent of the section meshes; AddModel relies on it, since a section hangs its
    // node under it when it is made.
    FGLModels = new TGLDummyCube(this);
    AddChild(FGLModels);
}

TekKvTDVModels::~TekKvTDVModels()
{
    // The sections go while the dummy cube still exists, because a mesh node leaves its parent as
    // it is deleted.
    FModels.clear(); // their meshes are children of GLModels
    DatasetHandles().Remove(FDSTDV.get());
}

TekKvDatasetTDV *TekKvTDVModels::Dataset() const
{
    // The dataset is looked up by name at each call and not kept, so a renamed or removed one
    // leaves no stale pointer here. The result is null without a manager, without a dataset of
    // that name, or when it is of another class; callers have to test it.
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    return dm ? dynamic_cast<TekKvDatasetTDV *>(dm->GetDataset(DatasetName())) : nullptr;
}

TekKvTDVModel *TekKvTDVModels::AddModel()
{
    // The list owns the section. The pointer returned stays good while more sections are added,
    // since growing the list moves the unique_ptrs and not the sections, but it ends with Clear or
    // the next read.
    FModels.push_back(std::make_unique<TekKvTDVModel>(this));
    return FModels.back().get();
}

int TekKvTDVModels::CellCount() const
{
    int n = 0;
    for (const auto &m : FModels)
        n += m->CellCount();
    return n;
}

void TekKvTDVModels::Clear()
{
    kv::TWaitCursor wait;
    FModels.clear();
}

IekKvElevationSurface *TekKvTDVModels::Surface(const QString &AName) const
{
    return FindFitSurface(AName, FindSurface);
}

// ---- reading ----

bool TekKvTDVModels::RefreshData()
{
    // Reads the sections again if the dataset is online and the object enabled; otherwise it
    // refreshes what is derived from the sections already held. True is returned for a complete
    // new read alone, so false does not have to mean an error: an offline dataset gives it too.
    if (!TekKvObject::RefreshData())
        return false;
    TekKvDatasetTDV *ds = Dataset();
    if (!ds)
        return false;
    ClearExtents();
    // ReadModels sets this to false when the user stops it. It is reset here so that an earlier
    // stopped read does not keep the cache from being written.
    FLastLoadComplete = true;
    bool reread = false;
    bool result = true;
    // The sections hold world positions, so a move of the scene extent only
    // needs their meshes again; they are re-read only from a dataset that
    // answers.
    if (ds->GetOnLine() && Enabled()) {
        std::unique_ptr<TDataSet> data;
        {
            kv::TWaitCursor wait;
            data = ds->GetData();
        }
        // The old sections are dropped once the dataset has delivered. If it gives no data they
        // stay on screen, and the result is false.
        if (data) {
            Clear();
            result = ReadModels(ds, data.get());
            reread = true;
        } else {
            result = false;
        }
    }
    // The order matters: the rectangles are built from CellAngle and Elevation, so both are
    // computed before UpdateGeometry. These steps also run when nothing was read.
    UpdateCellAngles();
    UpdateFit();
    UpdateVerticalScale();
    UpdateGeometry();
    UpdateExtentObject();
    // The cache holds the last complete read: a refresh that read nothing
    // (offline dataset, moved extent, failed or stopped read) keeps it.
    if (reread && result && FLastLoadComplete)
        SaveCache();
    if (reread && !FLastLoadComplete)
        AskUser(QStringLiteral("The load of %1 was stopped after %2 sections. The sections read are shown; the "
                               "sections saved with the project stay as they were.")
                    .arg(DisplayName())
                    .arg(ModelCount()),
                TMsgDlgType::mtWarning, TMsgDlgButtons{TMsgDlgBtn::mbOK});
    return reread && result && FLastLoadComplete;
}

// Columns of the rows, looked up once per read.
struct TekKvTDVModels::TFieldMap
{
    // An index of -1 means that the column is not there. Which indices are filled depends on
    // Tabular: X, Y, Value and Distance serve both kinds of source, the others one of them.
    bool Tabular = false;
    bool UseProfileCoords = false;
    int Value = -1, Distance = -1, AbsDepth = -1, X = -1, Y = -1, Z = -1, ID = -1;
    int Cell = -1, Depth = -1, Elevation = -1, Width = -1, Height = -1;
};

bool TekKvTDVModels::ReadModels(TekKvDatasetTDV *ADataset, TDataSet *d)
{
    bool result = true;
    // Both start values lie beyond the range of a float, in which Rho is kept, so the first cell
    // sets the minimum and the maximum.
    MinRho = 1e100;
    MaxRho = -1e100;
    // This start value differs from the empty identifier, so a source without an identifier field,
    // where current stays empty, still opens a section at its first row.
    QString previous = QStringLiteral("DummyID");
    QString current;
    TekKvTDVModel *model = nullptr;
    std::unique_ptr<TqmCoords> profile;
    FModels.clear();
    const TekKvDatasetTDVFieldInfo &M = *ADataset->DatasetTDVFieldInfo();
    TFieldMap F;
    F.Tabular = ADataset->SourceMode() == TekKvSourceModeTDV::smtTabular;
    // Profile coordinates are considered for tabular sources alone; the other sources bring XUTM
    // and YUTM in their rows.
    F.UseProfileCoords = F.Tabular && M.UseProfileCoords;
    const QString idField = F.Tabular ? M.FieldNameID : QStringLiteral("MODEL");
    d->First();
    // Every way out below has to call EnableControls again, the one through the exception
    // included.
    d->DisableControls();
    fProgress->Initialize(QStringLiteral("Refreshing ") + DisplayName(), ADataset->ModelCount, 1, true, true);
    try {
        // No identifier field is allowed and puts all rows in one section. A field that is named
        // but missing is an error, since the sections could not be told apart.
        const int fid = idField.trimmed().isEmpty() ? -1 : FieldOf(d, idField);
        if (!idField.trimmed().isEmpty() && fid < 0)
            throw kv::EKvError(QStringLiteral("Field '%1' not found").arg(idField));
        if (F.Tabular) {
            F.Value = FieldOf(d, M.FieldNameValue);
            F.Distance = FieldOf(d, M.FieldNameDistance);
            F.AbsDepth = FieldOf(d, TekKvDatasetTDV::Abs_Depth_Field());
            F.X = FieldOf(d, M.FieldNameX);
            F.Y = FieldOf(d, M.FieldNameY);
            F.Z = FieldOf(d, M.FieldNameZ);
            F.ID = fid;
        } else {
            F.Cell = FieldOf(d, QStringLiteral("CELL"));
            F.Distance = FieldOf(d, QStringLiteral("DISTANCE"));
            F.Depth = FieldOf(d, QStringLiteral("DEPTH"));
            F.Elevation = FieldOf(d, QStringLiteral("ELEVATION"));
            F.Value = FieldOf(d, QStringLiteral("RHO"));
            F.Width = FieldOf(d, QStringLiteral("CELLWIDTH"));
            F.Height = FieldOf(d, QStringLiteral("CELLHEIGHT"));
            F.X = FieldOf(d, QStringLiteral("XUTM"));
            F.Y = FieldOf(d, QStringLiteral("YUTM"));
        }
        for (; !d->Eof(); d->Next()) {
            if (fid >= 0)
                current = d->IsNull(fid) ? QString() : d->AsString(fid);
            // A section is a run of rows with the same identifier, so the rows must arrive
            // grouped: the identifiers A, A, B, A would give three sections. A null identifier
            // counts as empty.
            if (current != previous) {
                // The profile line is fetched once for a section and then serves all its rows.
                if (F.UseProfileCoords)
                    profile = ADataset->GetData_ProfileCoords(current);
                model = AddModel();
                model->IDStr = current;
                previous = current;
                fProgress->UpdateStatus();
                if (fProgress->Stopped()) {
                    FLastLoadComplete = false;
                    break;
                }
            }
            if (!model)
                continue;
            TekKvTDVCell cell;
            bool read = false;
            // A row that cannot be read is left out and the reading goes on. The log call is the
            // one meant for repeated errors, as a bad column can fail on every row.
            try {
                read = ReadCellRecord(F, d, profile.get(), cell);
            } catch (const std::exception &) {
                LogCaughtOnce(QStringLiteral("TekKvTDVModels"), QStringLiteral("ReadCellRecord"));
                read = false;
            }
            if (!read)
                continue;
            model->Cells.push_back(std::move(cell));
            MinRho = std::min(MinRho, double(model->Cells.back().Rho));
            MaxRho = std::max(MaxRho, double(model->Cells.back().Rho));
        }
    } catch (const std::exception &e) {
        // Errors outside the single rows, such as a missing identifier field, end up here. The
        // sections made so far stay, but the result false keeps them out of the cache.
        d->EnableControls();
        fProgress->Hide();
        LogCaught(QStringLiteral("TekKvTDVModels"), QStringLiteral("ReadModels"));
        AskUser(ErrorMessage(e), TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return false;
    }
    d->EnableControls();
    fProgress->Hide();
    return result;
}

bool TekKvTDVModels::ReadCellRecord(const TFieldMap &F, TDataSet *d, const TqmCoords *AProfileCoords,
                                    TekKvTDVCell &c) const
{
    // Fills c from the current row. False means that the row gives no cell, while the exceptions
    // for a non-tabular source are caught in ReadModels with the same effect. Elevation and
    // CellAngle are not set here; UpdateFit and UpdateCellAngles compute them for the whole
    // section.
    c = TekKvTDVCell();
    if (F.Tabular) {
        double value = 0, distance = 0, depth = 0, x = 0, y = 0;
        // Value, distance and depth are all required: a null or a text in one of them drops the
        // row instead of placing a cell at 0.
        if (!Number(d, F.Value, value) || !Number(d, F.Distance, distance) || !Number(d, F.AbsDepth, depth))
            return false;
        // Coordinates in the row are required only where no profile line supplies them.
        if (!F.UseProfileCoords && (!Number(d, F.X, x) || !Number(d, F.Y, y)))
            return false;
        c.CellID = QStringLiteral("None");
        c.Distance = float(distance);
        c.OrigDepth = float(depth);
        double z = 0;
        // The terrain elevation is optional; without it the cell keeps its default.
        if (F.Z >= 0 && Number(d, F.Z, z))
            c.TerrainElevation = float(z);
        c.Rho = float(value);
        if (F.ID >= 0 && !d->IsNull(F.ID))
            c.CellID = d->AsString(F.ID);
        if (F.UseProfileCoords) {
            if (!AProfileCoords || AProfileCoords->Count() == 0)
                return false; // no profile line for the model
            // The row has just the distance along the line, and the line turns it into easting and
            // northing, which are still 0 up to here.
            AProfileCoords->GetCoordAtDistance(double(c.Distance), x, y);
        }
        c.Easting = x;
        c.Northing = y;
        // Tabular rows tell nothing of a cell's size, so the object's fixed width and height are
        // used.
        c.CellWidth = float(FixedCellWidth);
        c.CellHeight = float(FixedCellHeigth);
        return true;
    }
    // CELL is tested by itself because an identifier is read as text, without NumberOrZero and its
    // test for a missing column.
    if (F.Cell < 0)
        throw kv::EKvError(QStringLiteral("Field 'CELL' not found"));
    c.CellID = d->IsNull(F.Cell) ? QString() : d->AsString(F.Cell);
    c.Distance = float(NumberOrZero(d, F.Distance, "DISTANCE"));
    c.OrigDepth = float(NumberOrZero(d, F.Depth, "DEPTH"));
    double elevation = 0;
    // ELEVATION may be missing, null or unreadable without harm to the row, unlike the numbers
    // around it.
    if (Number(d, F.Elevation, elevation))
        c.MidtCellElevation = float(elevation);
    c.Rho = float(NumberOrZero(d, F.Value, "RHO"));
    c.CellWidth = float(NumberOrZero(d, F.Width, "CELLWIDTH"));
    c.CellHeight = float(NumberOrZero(d, F.Height, "CELLHEIGHT"));
    c.Easting = NumberOrZero(d, F.X, "XUTM");
    c.Northing = NumberOrZero(d, F.Y, "YUTM");
    return true;
}

// ---- display ----

void TekKvTDVModels::UpdateFit()
{
    // Sets the elevation of the cells from the surface, the terrain elevation of the rows or the
    // bare depth. The meshes are not touched, so a caller that wants the result on screen calls
    // UpdateGeometry afterwards.
    IekKvElevationSurface *surface = nullptr;
    if (FitToSurface) {
        surface = Surface(FitToSurfaceName);
        if (!surface)
            return; // the cells stay where they are
    }
    TekKvDatasetTDV *ds = Dataset();
    // The rule for the elevation depends on the kind of source, so without the dataset the cells
    // keep the elevations they have, even where a surface was found.
    if (!ds)
        return;
    const bool tabular = ds->SourceMode() == TekKvSourceModeTDV::smtTabular;
    const bool hasZ = ds->DatasetTDVFieldInfo()->TDVHasElevation();
    for (auto &m : FModels)
        m->UpdateFit(surface, FitToSurface, tabular, hasZ);
}

void TekKvTDVModels::UpdateCellAngles()
{
    for (auto &m : FModels)
        m->UpdateCellAngles();
}

void TekKvTDVModels::UpdateGeometry()
{
    for (auto &m : FModels)
        m->UpdateGeometry();
}

void TekKvTDVModels::UpdateMaterial()
{
    for (auto &m : FModels)
        m->UpdateMaterial();
}

void TekKvTDVModels::UpdateVerticalScale()
{
    TekKvObject::UpdateVerticalScale();
    for (auto &m : FModels)
        m->UpdateVerticalScale();
}

bool TekKvTDVModels::ShownOnProfileBackdrop() const
{
    // Smooth sections are seen in the profile through its 3D backdrop; cell
    // sections are drawn by the profile itself.
    return Geometry == TekKvTDVGeometry::tgmMeshTriangles;
}

void TekKvTDVModels::SetLegendVisible(bool Value)
{
    TekKvObject::SetLegendVisible(Value);
    if (IekKvSceneUi *ui = SceneUi(); ui && Value)
        ui->ShowColorScaleLegend(this, &FColorScale);
}

// ---- the object's life ----

void TekKvTDVModels::SetEnabled(bool Value)
{
    SetEnabledFromCache(Value);
}

void TekKvTDVModels::ClearWhenDisabled()
{
    Clear();
}

void TekKvTDVModels::AfterEnabledFromCache()
{
    // No angles or elevations are computed here: both are part of the cell record in the cache.
    UpdateVerticalScale();
    UpdateGeometry();
}

void TekKvTDVModels::AfterLoadProject()
{
    TekKvObject::AfterLoadProject();
    // The fit comes before the geometry because the meshes are built from the elevations it sets.
    UpdateFit();
    UpdateVerticalScale();
    UpdateGeometry();
}

void TekKvTDVModels::UpdateOnline()
{
    TekKvObject::UpdateOnline();
    if (DatasetName().isEmpty())
        return;
    OnlineStateFromDataset(Dataset(), FOnline, FOnlineColor);
}

void TekKvTDVModels::UpdateExtentObject()
{
    UpdateExtentObjectInPlan(*this, FUpdatingExtent, [this](TqmExtent &e) {
        // Hidden cells count as well, so blanking does not shrink the extent. It is an extent in
        // plan, hence the fixed height 0.
        for (const auto &m : FModels)
            for (const TekKvTDVCell &c : m->Cells)
                e.ExpandToContain(c.Easting, c.Northing, 0);
    });
}

void TekKvTDVModels::UpdateExtentSource()
{
    UpdateExtentSourceFromDataset(*this, FUpdatingExtent, [this]() -> TekKvDataset * { return Dataset(); });
}

void TekKvTDVModels::ReloadDatasets()
{
    TekKvObject::ReloadDatasets();
    RefreshData();
}

void TekKvTDVModels::ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName)
{
    TekKvObject::ObjectNameChanged(AKvObject, AOldName, ANewName);
    FollowFitSurfaceRename(FitToSurfaceName, AKvObject, TekKvFitSurfaceMatch::fsmSurfaceClass, AOldName, ANewName);
}

void TekKvTDVModels::ObjectChanged(TekKvObject *AKvObject)
{
    TekKvObject::ObjectChanged(AKvObject);
    if (IsNamedFitSurface(AKvObject, TekKvFitSurfaceMatch::fsmSurfaceClass, FitToSurfaceName))
        UpdateFit(); // the meshes follow at the next geometry update
}

// ---- blanking: hidden cells leave the meshes ----

void TekKvTDVModels::Blank()
{
    TekKvObject::Blank();
    // Sets the starting state that the polygon and polyline forms below then change: all cells
    // hidden, or all visible when blanking is inverted. It wipes out what earlier polygons did, so
    // it has to come before them.
    for (auto &m : FModels)
        for (TekKvTDVCell &c : m->Cells)
            c.Visible = ProjectSettings()->BlankingInversed();
    UpdateGeometry();
}

void TekKvTDVModels::BlankUnBlank()
{
    TekKvObject::BlankUnBlank();
    for (auto &m : FModels)
        for (TekKvTDVCell &c : m->Cells)
            c.Visible = true;
    UpdateGeometry();
}

void TekKvTDVModels::Blank(QObject *Blanker, TqmCoords *PolygonCoords, bool ASetVisible)
{
    TekKvObject::Blank(Blanker, PolygonCoords, ASetVisible);
    if (!PolygonCoords)
        return;
    // Cells outside the polygon keep their state, so several polygons can be applied one after
    // another. The test uses the cell's centre in plan; width and depth play no part.
    for (auto &m : FModels)
        for (TekKvTDVCell &c : m->Cells)
            if (PointInPolygon(c.Easting, c.Northing, *PolygonCoords))
                c.Visible = ASetVisible;
    UpdateGeometry();
}

void TekKvTDVModels::Blank(QObject *Blanker, TqmCoords *PolylineCoords, bool ASetVisible, double ARadius,
                           bool RoundedPolylineEnds)
{
    TekKvObject::Blank(Blanker, PolylineCoords, ASetVisible, ARadius, RoundedPolylineEnds);
    if (!PolylineCoords)
        return;
    // A cell is within when its centre lies at most ARadius from the line in plan. The segments
    // are tried first and then the points; both loops end at the first hit.
    const int n = PolylineCoords->Count();
    for (auto &m : FModels)
        for (TekKvTDVCell &c : m->Cells) {
            const double x = c.Easting, y = c.Northing;
            bool within = false;
            for (int i = 0; i + 1 < n && !within; ++i) {
                const TqmCoord *a = (*PolylineCoords)[i];
                const TqmCoord *b = (*PolylineCoords)[i + 1];
                const double dx = b->Easting() - a->Easting(), dy = b->Northing() - a->Northing();
                const double len2 = dx * dx + dy * dy;
                // Two equal points in a row have no direction, and the division below would be by
                // zero.
                if (len2 <= 0)
                    continue;
                // The place of the foot point along the segment, 0 to 1. From (0, 0) to (10, 0)
                // with radius 2, the centre (4, 1.5) has t = 0.4 and distance 1.5 and is within;
                // (11, 0) has t = 1.1 and is left to the loop over the points.
                const double t = ((x - a->Easting()) * dx + (y - a->Northing()) * dy) / len2;
                if (t < 0 || t > 1)
                    continue;
                within = std::hypot(x - (a->Easting() + t * dx), y - (a->Northing() + t * dy)) <= ARadius;
            }
            // Circles round the inner points close the wedges that the segments leave open on the
            // outer side of a bend. The first and the last point get a circle only with rounded
            // ends: (11, 0) from the example above lies 1 from the end and counts just then.
            for (int i = 0; i < n && !within; ++i)
                if (RoundedPolylineEnds || (i > 0 && i < n - 1))
                    within = std::hypot(x - (*PolylineCoords)[i]->Easting(), y - (*PolylineCoords)[i]->Northing())
                             <= ARadius;
            if (within)
                c.Visible = ASetVisible;
        }
    UpdateGeometry();
}

TqmCoords *TekKvTDVModels::GetPointData(bool, QString &)
{
    // The points include hidden cells, with Rho as the value. The object keeps no hold on the
    // list, so it is left to the caller to delete.
    auto *points = new TqmCoords;
    for (const auto &m : FModels)
        for (const TekKvTDVCell &c : m->Cells)
            points->AddNew(c.Easting, c.Northing, c.Elevation, double(c.Rho));
    return points;
}

// ---- persistence ----

void TekKvTDVModels::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    TekKvObject::SaveXML(XMLDocument, ObjectNode);
    // A QDomElement is a handle to a shared node, so writing through the parameter passed by value
    // does change the document. The sections are not written here; SaveCache stores them.
    QDomElement &n = ObjectNode;
    FColorScale.SaveXML(XMLDocument, n, QStringLiteral("ColorsScale"));
    XMLWriteMaterial(XMLDocument, n, FMaterial, QStringLiteral("Material"));
    XMLWriteFloat(n, QStringLiteral("MinRho"), MinRho);
    XMLWriteFloat(n, QStringLiteral("MaxRho"), MaxRho);
    XMLWriteFloat(n, QStringLiteral("MaxDist"), MaxDist);
    XMLWriteString(n, QStringLiteral("FitToSurfaceName"), FitToSurfaceName);
    XMLWriteBool(n, QStringLiteral("FitToSurface"), FitToSurface);
    XMLWriteString(n, QStringLiteral("DatasetName"), DatasetName());
    XMLWriteInteger(n, QStringLiteral("Geometry"), int(Geometry));
    XMLWriteFloat(n, QStringLiteral("SmoothFactor"), SmoothFactor);
    XMLWriteFloat(n, QStringLiteral("ProPercentFill"), ProPercentFill);
    XMLWriteFloat(n, QStringLiteral("ProOpacity"), ProOpacity);
    XMLWriteBool(n, QStringLiteral("ShowAsBitmap"), ShowAsBitmap);
    XMLWriteBool(n, QStringLiteral("ShowAsRectangle"), ShowAsRectangle);
    XMLWriteFloat(n, QStringLiteral("MaxCount"), MaxCount);
    XMLWriteFloat(n, QStringLiteral("SearchRadiusX"), SearchRadiusX);
    XMLWriteFloat(n, QStringLiteral("SearchRadiusY"), SearchRadiusY);
    XMLWriteFloat(n, QStringLiteral("FixedCellWidth"), FixedCellWidth);
    XMLWriteFloat(n, QStringLiteral("FixedCellHeigth"), FixedCellHeigth);
}

void TekKvTDVModels::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode)
{
    TekKvObject::LoadXML(XMLDocument, ObjectNode);
    const QChar sep = XMLDecimalSep();
    const QDomElement &n = ObjectNode;
    // A project without this node keeps the colour scale as it is.
    if (!XMLFindChildNode(n, QStringLiteral("ColorsScale")).isNull())
        FColorScale.LoadXML(XMLDocument, n, QStringLiteral("ColorsScale"), sep);
    XMLReadMaterial(XMLDocument, n, FMaterial, QStringLiteral("Material"), sep);
    // The present values serve as defaults here and below, so a setting that an older project
    // lacks keeps its initial value.
    MinRho = XMLReadFloat(n, QStringLiteral("MinRho"), MinRho, sep);
    MaxRho = XMLReadFloat(n, QStringLiteral("MaxRho"), MaxRho, sep);
    MaxDist = XMLReadFloat(n, QStringLiteral("MaxDist"), MaxDist, sep);
    FitToSurfaceName = XMLReadString(n, QStringLiteral("FitToSurfaceName"), FitToSurfaceName);
    FitToSurface = XMLReadBool(n, QStringLiteral("FitToSurface"), FitToSurface);
    SetDatasetName(XMLReadString(n, QStringLiteral("DatasetName"), DatasetName()));
    const int g = XMLReadInteger(n, QStringLiteral("Geometry"), int(Geometry));
    Geometry = g == 1 ? TekKvTDVGeometry::tgmMeshCells : TekKvTDVGeometry::tgmMeshTriangles; // a stored 0 draws smooth
    SmoothFactor = XMLReadFloat(n, QStringLiteral("SmoothFactor"), SmoothFactor, sep);
    ProPercentFill = XMLReadFloat(n, QStringLiteral("ProPercentFill"), ProPercentFill, sep);
    ProOpacity = XMLReadFloat(n, QStringLiteral("ProOpacity"), ProOpacity, sep);
    ShowAsBitmap = XMLReadBool(n, QStringLiteral("ShowAsBitmap"), ShowAsBitmap);
    ShowAsRectangle = XMLReadBool(n, QStringLiteral("ShowAsRectangle"), ShowAsRectangle);
    MaxCount = XMLReadFloat(n, QStringLiteral("MaxCount"), MaxCount, sep);
    SearchRadiusX = XMLReadFloat(n, QStringLiteral("SearchRadiusX"), SearchRadiusX, sep);
    SearchRadiusY = XMLReadFloat(n, QStringLiteral("SearchRadiusY"), SearchRadiusY, sep);
    FixedCellWidth = XMLReadFloat(n, QStringLiteral("FixedCellWidth"), FixedCellWidth, sep);
    FixedCellHeigth = XMLReadFloat(n, QStringLiteral("FixedCellHeigth"), FixedCellHeigth, sep);
    // The sections copy their material from FMaterial, which has just been read. Sections added
    // below take it over as they are made.
    UpdateMaterial();
    // The older layout kept the sections in the project.
    const QDomElement models = XMLFindChildNode(n, QStringLiteral("Models"));
    if (!models.isNull())
        for (QDomElement m = models.firstChildElement(); !m.isNull(); m = m.nextSiblingElement())
            AddModel()->LoadXML(XMLDocument, m, sep);
}

void TekKvTDVModels::SaveModelsStream(TekKvCacheFile *f) const
{
    f->WriteInt(ModelCount());
    for (const auto &m : FModels)
        m->SaveStream(f);
}

void TekKvTDVModels::LoadModelsStream(TekKvCacheFile *f)
{
    const int count = f->ReadInt();
    // In a file of version 19 a section takes at least 30 bytes, so a count of 1000 needs 30,000
    // bytes still to come.
    CheckCount(f, count, ModelSize(f->VersionRead()), QStringLiteral("sections"));
    fProgress->Initialize(QStringLiteral("Loading ") + DisplayName(), count, 1, true, true);
    try {
        for (int i = 0; i < count; ++i) {
            // A stop is looked at between sections, so a section is read whole or not begun; those
            // already read stay.
            fProgress->UpdateStatus();
            if (fProgress->Stopped())
                break;
            AddModel()->LoadStream(f);
        }
    } catch (...) {
        // A damaged file raises from within the loop; the progress display is closed before the
        // exception goes on.
        fProgress->Hide();
        throw;
    }
    fProgress->Hide();
}

void TekKvTDVModels::SaveCache()
{
    TekKvObject::SaveCache();
    TekKvCacheFile *f = CacheManager()->GetCacheFile(CacheName(), true);
    TekKvCacheStreamGuard guard(f);
    f->StreamCreate();
    // The header as the program writes it, with this file's layout version.
    f->WriteBytes(TekKvCacheFile::Magic.constData(), TekKvCacheFile::Magic.size());
    // The record readers choose their layout by the version in the header, so a change to the
    // fields written by SaveStream needs a new CacheVersion and a matching test in the readers.
    f->WriteWor(CacheVersion);
    f->WriteStr(ClassName());
    SaveModelsStream(f);
    f->StreamFree();
}

void TekKvTDVModels::LoadCache()
{
    TekKvObject::LoadCache();
    TekKvCacheManager *cm = CacheManager();
    if (cm->VersionRead() == 0) {
        SaveCache(); // the project recorded no cache: keep what the project held
        return;
    }
    // A disabled object holds no sections, in step with ClearWhenDisabled, so its cache is left
    // unread here.
    if (cm->VersionRead() != 1 || !Enabled())
        return;
    TekKvCacheFile *f = cm->GetCacheFile(CacheName(), false);
    if (!f || !QFileInfo::exists(f->FileNameFull()))
        return;
    TekKvCacheStreamGuard guard(f);
    f->StreamOpen();
    // The header stands before the sections and has to be read first; the record readers then ask
    // the file for its version.
    f->ReadHeader();
    // LoadModelsStream appends, so sections that LoadXML took from an older project are removed
    // first and do not appear twice.
    FModels.clear();
    LoadModelsStream(f);
    f->StreamFree();
}

// ================================================================= creation

TekKvTDVModels *CreateTDVModelsObject(TekKvObject *AParent, const QString &ADatasetName, const QString &ADisplayName,
                                      const std::function<void(TekKvTDVModels *)> &ABeforeRead, bool *ARead)
{
    // Without a parent given, the object goes under the scene's root; without a scene it is made
    // with no owner, and the caller alone holds it.
    TekKvObject *parent = AParent;
    if (!parent)
        if (TekKalvora *scene = TekKalvoraManager::Scene())
            parent = scene->KvRootObject();
    auto *o = new TekKvTDVModels(parent);
    if (parent)
        parent->AddChild(o);
    if (!ADisplayName.trimmed().isEmpty())
        o->SetSilentDisplayName(ADisplayName.trimmed());
    // The name has to be set before Dataset() is asked, which looks the dataset up by it.
    o->SetDatasetName(ADatasetName);
    if (TekKvDatasetTDV *ds = o->Dataset()) {
        const TekKvSourceModeTDV mode = ds->SourceMode();
        // Sources of these two kinds bring no terrain elevation, so their cells would hang below
        // elevation 0 by their depth. If the project's terrain model can be found, they are fitted
        // to it instead.
        const bool noTerrainZ =
            mode == TekKvSourceModeTDV::smtGerda
            || (mode == TekKvSourceModeTDV::smtTabular && !ds->DatasetTDVFieldInfo()->TDVHasElevation());
        const QString terrain = ProjectSettings()->TerrainModelName();
        const bool terrainExists = FindFitSurface(terrain, o->FindSurface) != nullptr;
        if (noTerrainZ && terrainExists) {
            o->FitToSurface = true;
            o->FitToSurfaceName = terrain;
        }
    }
    // A new object colours by the program's resistivity scale.
    if (o->ColorScale()->ColorNodes().Count() == 0)
        o->ColorScale()->InitPredefined(QStringLiteral("TEM Mean Resistivity"));
    // The caller's settings come after the defaults above, so that they win, and before the read,
    // so that the first meshes are built with them.
    if (ABeforeRead)
        ABeforeRead(o);
    o->UpdateOnline();
    // The object is returned and stays in the tree even when this read fails, for instance with an
    // offline dataset; ARead is how a caller learns of it.
    const bool read = o->RefreshData();
    if (ARead)
        *ARead = read;
    return o;
}

QObject *TekKvTDVModels::CreateEditor()
{
    // An editor registered under the class name goes first; without one the base class decides.
    if (KvObjectEditors().Has(QStringLiteral("TekKvTDVModels")))
        return KvObjectEditors().Create(QStringLiteral("TekKvTDVModels"), this);
    return TekKvObject::CreateEditor();
}

void RegisterTDVModelsKvObjectClasses()
{
    // The name registered here is the key by which the class can be made again, so it has to stay
    // the same for stored projects to load.
    RegisterKvObjectClass(QStringLiteral("TekKvTDVModels"),
                          [](TComponent *o) -> TekKvObject * { return new TekKvTDVModels(o); });
}
