/*
 * Collects the online surfaces, 3D grids and point objects of the scene as export items and writes
 * the chosen ones to files. The constructor takes the lists once; objects that go online later do
 * not appear in them. Each export method prepares its sub-folder and lets every item of the
 * matching kind pick a free file name and save itself. Grids without an extent are written as the
 * scene object holds them, while a grid with an extent, and points in either case, are read again
 * through a private copy of the dataset. The items keep plain pointers to the scene objects, which
 * therefore have to outlive the model.
 */
#include "kvFileExportModel.h"

#include "kvChem5.h"
#include "kvDatasetGrid.h"
#include "kvDatasetGrid3D.h"
#include "kvDatasetManager.h"
#include "kvDatasetTabular.h"
#include "kvErrors.h"
#include "kvGrid3D.h"
#include "kvKalvoraManager.h"
#include "kvLog.h"
#include "kvSQLDialects.h"
#include "kvSqlConnection.h"
#include "kvSurface.h"
#include "kvXYZPoints.h"
#include "qmGrid.h"
#include "qmUtilsCSV.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Three formats share ".grd", so exporting one object in two of them into the same folder gives
// the second file a counter. A value outside the enumeration yields an empty extension.
QString GridExportExtension(TGridExportFileFormat AFormat)
{
    switch (AFormat) {
    case TGridExportFileFormat::expSurferBin7:
    case TGridExportFileFormat::expSurferASCII:
    case TGridExportFileFormat::expVerticalMapper: return QStringLiteral(".grd");
    case TGridExportFileFormat::expArcASCII: return QStringLiteral(".asc");
    case TGridExportFileFormat::expCSV: return QStringLiteral(".csv");
    case TGridExportFileFormat::expSpace: return QStringLiteral(".txt");
    case TGridExportFileFormat::expTriplet: return QStringLiteral(".trp");
    case TGridExportFileFormat::expGRD3Binary: return QStringLiteral(".grd3");
    }
    return {};
}

QString PointExportExtension(TPointExportFileFormat AFormat)
{
    switch (AFormat) {
    case TPointExportFileFormat::pExpCSV: return QStringLiteral(".csv");
    case TPointExportFileFormat::pExpSpace: return QStringLiteral(".txt");
    case TPointExportFileFormat::pExpPoint: return QStringLiteral(".pnt");
    case TPointExportFileFormat::pExpTriplet: return QStringLiteral(".trp");
    }
    return {};
}

// Writes straight to AFileName, without the temporary file that the point export uses. The caller
// has to pass a name that is free, as FreeExportFileName returns it.
void SaveGridInExportFormat(TGrid &AGrid, TGridExportFileFormat AFormat, const QString &AFileName)
{
    switch (AFormat) {
    case TGridExportFileFormat::expSurferBin7: AGrid.SaveSurferBinary7(AFileName); break;
    case TGridExportFileFormat::expSurferASCII: AGrid.SaveSurferASCII(AFileName); break;
    case TGridExportFileFormat::expArcASCII: AGrid.SaveArcASCII(AFileName); break;
    case TGridExportFileFormat::expCSV: AGrid.SaveCSV(AFileName); break;
    case TGridExportFileFormat::expSpace: AGrid.SaveSpace(AFileName, false); break;
    case TGridExportFileFormat::expVerticalMapper: AGrid.SaveVerticalMapper(AFileName); break;
    case TGridExportFileFormat::expTriplet: AGrid.SaveTRP(AFileName, false); break;
    case TGridExportFileFormat::expGRD3Binary: AGrid.SaveGRD3Binary(AFileName); break;
    }
}

// Changes the two separators only: "A/B\C" becomes "A_B_C". Blanks stay here and are replaced by
// FreeExportFileName.
QString ExportFileNamePart(const QString &ADisplayName)
{
    QString name = ADisplayName;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return name;
}

// Different display names can end in the same base: "Top Layer" and "Top_Layer" both give
// "Top_Layer", and the second one exported becomes "Top_Layer(1)". This works because the check
// looks at the disk, so each file has to be written before the name for the next one is asked for.
QString FreeExportFileName(const QString &AFolder, const QString &ADisplayName, const QString &AExtension)
{
    QString base = ExportFileNamePart(ADisplayName);
    base.replace(QLatin1Char(' '), QLatin1Char('_'));
    const QDir dir(AFolder);
    QString name = dir.filePath(base + AExtension);
    for (int counter = 1; QFileInfo::exists(name); ++counter)
        name = dir.filePath(base + QLatin1Char('(') + QString::number(counter) + QLatin1Char(')') + AExtension);
    return name;
}

QString PrepareExportFolder(const QString &AOutputFolder, const QString &ASubFolder)
{
    const QString path = QDir(AOutputFolder).filePath(ASubFolder);
    QDir sub(path);
    // Hidden and system entries count as content, so a folder that holds only such a file is kept.
    // The recursive removal is reached only for a folder found empty.
    if (sub.exists() && sub.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        sub.removeRecursively();
    // mkpath also succeeds when the folder is already there, which is the case for one that was
    // kept because it holds files.
    if (!QDir().mkpath(path))
        throw kv::EKvError(QStringLiteral("Cannot create folder ") + QDir::toNativeSeparators(path));
    return path;
}

namespace {

// A writer that must not leave a half-written file: it writes to a temporary
// name beside the target (same extension) and renames when done.
template <typename TWrite> void FileExportWriteThroughTemp(const QString &AFileName, TWrite AWrite)
{
    const QFileInfo target(AFileName);
    // For "Top_Layer.csv" this is "~Top_Layer.part.csv" in the same folder. Staying in that folder
    // keeps the final rename on one volume, and the kept suffix serves writers that look at the
    // extension.
    const QString temp = target.dir().filePath(QStringLiteral("~") + target.completeBaseName()
                                               + QStringLiteral(".part.") + target.suffix());
    // Clears what an interrupted earlier export may have left under this name.
    QFile::remove(temp);
    try {
        AWrite(temp);
    } catch (const kv::EKvError &) {
        // Logged here with the target name, then passed on after the partial file is gone, so the
        // caller still sees the failure.
        LogCaught(QStringLiteral("TFileExportModel"), QStringLiteral("write ") + AFileName);
        QFile::remove(temp);
        throw;
    }
    // A writer may return without having made a file; there is nothing to rename then and no
    // target appears.
    if (!QFileInfo::exists(temp))
        return;
    // QFile::rename does not overwrite. If the target has come into being since its name was
    // chosen, the rename fails, that file stays as it is and the temporary one is removed.
    if (!QFile::rename(temp, AFileName)) {
        QFile::remove(temp);
        throw kv::EKvError(QStringLiteral("Cannot write file ") + QDir::toNativeSeparators(AFileName));
    }
}

// The scene objects of the class (and derived ones) that are online, from
// the last to the first in tree order.
template <typename T, typename TAccept> std::vector<T *> FileExportOnlineObjects(TAccept AAccept)
{
    std::vector<T *> all = TekKalvoraManager::GetKvObjectsOf<T>();
    std::vector<T *> r;
    // The online test comes first, so AAccept is asked about online objects only.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->GetOnline() && AAccept(*it))
            r.push_back(*it);
    return r;
}

} // namespace

QString TFileExportItem::DisplayName() const
{
    TekKvObject *o = KvObject();
    return o ? o->GetDisplayName() : QString();
}

TekKvObject *TSurfaceExportItem::KvObject() const
{
    return FSurface;
}

// Without an extent the grid in the surface's memory is written; with one the grid dataset is read
// again for that area, so the two ways can differ in more than their bounds. Every path that
// returns an empty string leaves before anything is written.
QString TSurfaceExportItem::SaveFile(const QString &AFolder, TGridExportFileFormat AFormat,
                                     const TqmExtent *AExtent) const
{
    const QString fileName = FreeExportFileName(AFolder, DisplayName(), GridExportExtension(AFormat));
    if (!AExtent) {
        if (!FSurface->Grid())
            return {};
        SaveGridInExportFormat(*FSurface->Grid(), AFormat, fileName);
        return fileName;
    }
    TekKalvoraDatasetManager *datasets = KalvoraDatasetManager();
    // The cast also turns a dataset of another type into null, which is handled like a missing
    // one.
    auto *source =
        datasets ? dynamic_cast<TekKvDatasetGrid *>(datasets->GetDataset(FSurface->GridDatasetName())) : nullptr;
    if (!source)
        return {};
    // The extent is set on a local copy, so the dataset that the scene uses keeps its own extent
    // settings.
    TekKvDatasetGrid copy;
    copy.Assign(source);
    copy.SetExtentIsFixed(true);
    copy.ExtentFixed() = *AExtent;
    std::unique_ptr<TGrid> grid = copy.GetData(TGridValueType::gvtDouble);
    if (!grid)
        return {};
    SaveGridInExportFormat(*grid, AFormat, fileName);
    return fileName;
}

TekKvObject *TGrid3DExportItem::KvObject() const
{
    return FGrid3D;
}

// Follows the same two paths as TSurfaceExportItem::SaveFile, with the 3D grid dataset as the
// source when an extent is given. A change to the rules of one usually belongs in the other as
// well.
QString TGrid3DExportItem::SaveFile(const QString &AFolder, TGridExportFileFormat AFormat,
                                    const TqmExtent *AExtent) const
{
    const QString fileName = FreeExportFileName(AFolder, DisplayName(), GridExportExtension(AFormat));
    if (!AExtent) {
        if (!FGrid3D->Grid())
            return {};
        SaveGridInExportFormat(*FGrid3D->Grid(), AFormat, fileName);
        return fileName;
    }
    TekKalvoraDatasetManager *datasets = KalvoraDatasetManager();
    auto *source =
        datasets ? dynamic_cast<TekKvDatasetGrid3D *>(datasets->GetDataset(FGrid3D->GridDatasetName())) : nullptr;
    if (!source)
        return {};
    // As for surfaces, only this copy gets the fixed extent.
    TekKvDatasetGrid3D copy;
    copy.Assign(source);
    copy.SetExtentIsFixed(true);
    copy.ExtentFixed() = *AExtent;
    std::unique_ptr<TGrid> grid = copy.GetData();
    if (!grid)
        return {};
    SaveGridInExportFormat(*grid, AFormat, fileName);
    return fileName;
}

TekKvObject *TPointsExportItem::KvObject() const
{
    return FPoints;
}

// Unlike the grid items, this needs the dataset with and without an extent, since the records come
// from its query. The extent merely narrows that query.
QString TPointsExportItem::SaveFile(const QString &AFolder, TPointExportFileFormat AFormat,
                                    const TqmExtent *AExtent) const
{
    TekKalvoraDatasetManager *datasets = KalvoraDatasetManager();
    auto *source =
        datasets ? dynamic_cast<TekKvDatasetTabular *>(datasets->GetDataset(FPoints->DatasetName())) : nullptr;
    if (!source)
        return {};
    // The copy takes the extent and also supplies the X, Y and Z field names for the writers
    // below, so query and field names come from the same settings.
    TekKvDatasetTabular copy;
    copy.Assign(source);
    if (AExtent) {
        copy.SetExtentIsFixed(true);
        copy.ExtentFixed() = *AExtent;
    }
    std::unique_ptr<TSqlQuery> records = copy.GetData(false);
    if (!records)
        return {};
    // Chosen only once the query has delivered records, directly before writing.
    const QString fileName = FreeExportFileName(AFolder, DisplayName(), PointExportExtension(AFormat));
    const QChar point = QLatin1Char('.');
    // The records are read while the file is being written, so an error in the middle of the data
    // ends in the clean-up of FileExportWriteThroughTemp and no target file appears.
    FileExportWriteThroughTemp(fileName, [&](const QString &ATemp) {
        switch (AFormat) {
        case TPointExportFileFormat::pExpCSV:
            SaveDataSetToTextFile(records.get(), ATemp, QLatin1Char(';'), point);
            break;
        case TPointExportFileFormat::pExpSpace:
            SaveDataSetToTextFile(records.get(), ATemp, QLatin1Char(' '), point);
            break;
        // The point format is given the X and Y fields only; the triplet format below needs Z too.
        case TPointExportFileFormat::pExpPoint:
            SaveDataSetAsPointFile(records.get(), ATemp, point, copy.FieldNameX, copy.FieldNameY);
            break;
        case TPointExportFileFormat::pExpTriplet:
            SaveDataSetAsTripletFile(records.get(), ATemp, point, copy.FieldNameX, copy.FieldNameY, copy.FieldNameZ);
            break;
        }
    });
    return fileName;
}

// ---- the model ----------------------------------------------------------------------

TFileExportModel::TFileExportModel(TekKalvoraManager *AKalvoraManager)
{
    // The manager is only tested for null; the objects themselves come from the static
    // GetKvObjectsOf.
    if (!AKalvoraManager)
        throw kv::EKvError(QStringLiteral("KalvoraManager not assigned"));
    // The line stores the raw pointer before ownership moves into FItems. The item itself stays
    // where it is on the heap, so the pointer remains valid while FItems grows and for as long as
    // the model lives.
    auto add = [this](TFileExportLines &ALines, std::unique_ptr<TFileExportItem> AItem) {
        ALines.emplace_back(AItem->DisplayName(), AItem.get());
        FItems.push_back(std::move(AItem));
    };
    for (TekKvSurface *s : FileExportOnlineObjects<TekKvSurface>([](TekKvSurface *) { return true; }))
        add(FGrids2D, std::make_unique<TSurfaceExportItem>(s));
    for (TekKvGrid3D *g : FileExportOnlineObjects<TekKvGrid3D>([](TekKvGrid3D *) { return true; }))
        add(FGrids3D, std::make_unique<TGrid3DExportItem>(g));
    // Vector themes and water-chemistry points are points of another kind.
    for (TekKvXYZPoints *p : FileExportOnlineObjects<TekKvXYZPoints>([](TekKvXYZPoints *APoints) {
             // The two tests differ in reach: the cast also drops classes derived from TekKvChem5,
             // whereas the name comparison drops exactly the class called TekKvVectorTheme.
             return !dynamic_cast<TekKvChem5 *>(APoints) && APoints->ClassName() != QLatin1String("TekKvVectorTheme");
         }))
        add(FPoints, std::make_unique<TPointsExportItem>(p));
}

TFileExportModel::~TFileExportModel() = default;

// Exports the lines passed in, which are usually a selection from Grids2D(). An item that has
// nothing to write does not stop the loop; an exception does, and the files written before it
// stay.
void TFileExportModel::ExportSurfaces(const QString &AOutputFolder, const TFileExportLines &AGrids,
                                      TGridExportFileFormat AFormat, const TqmExtent *AExtent)
{
    // Leaves before the folder is prepared, so an export without surfaces creates no "2D Grids".
    if (AGrids.empty())
        return;
    const QString folder = PrepareExportFolder(AOutputFolder, QStringLiteral("2D Grids"));
    for (const TFileExportLine &line : AGrids)
        if (auto *item = dynamic_cast<TSurfaceExportItem *>(line.second))
            item->SaveFile(folder, AFormat, AExtent);
}

// The counterpart of ExportSurfaces, with the same rules for an empty list, foreign lines and
// exceptions.
void TFileExportModel::Export3DGrids(const QString &AOutputFolder, const TFileExportLines &AGrids,
                                     TGridExportFileFormat AFormat, const TqmExtent *AExtent)
{
    if (AGrids.empty())
        return;
    const QString folder = PrepareExportFolder(AOutputFolder, QStringLiteral("3D Grids"));
    for (const TFileExportLine &line : AGrids)
        if (auto *item = dynamic_cast<TGrid3DExportItem *>(line.second))
            item->SaveFile(folder, AFormat, AExtent);
}

// Has no early return for an empty list: the "Points" folder is prepared even if no line follows.
void TFileExportModel::ExportPoints(const QString &AOutputFolder, const TFileExportLines &APoints,
                                    TPointExportFileFormat AFormat, const TqmExtent *AExtent)
{
    const QString folder = PrepareExportFolder(AOutputFolder, QStringLiteral("Points"));
    for (const TFileExportLine &line : APoints)
        if (auto *item = dynamic_cast<TPointsExportItem *>(line.second))
            item->SaveFile(folder, AFormat, AExtent);
}
