/*
 * Measures, for each borehole or 1D model, how much of its length consists of chosen lithologies
 * or resistivities, and publishes the result as a point object. CollectRows resolves the named
 * inputs and fills FRows, clipping every layer between the optional surfaces with
 * GetIntervalOverlap. ExecuteWellQCCalc then passes the rows through a CSV file into a database
 * table, and builds a source, a dataset and the points on top of it. The surface grids and their
 * flags are members shared by these steps, so the flags must be set before an overlap is computed.
 * FFieldList, FTypeList and the order of the CSV columns describe the same table and must change
 * together.
 */
#include "ekThemesWellQCModel.h"

#include "ekThemeFacade.h"
#include "ekThemesThickQCModel.h"
#include "kvDataset.h"
#include "kvDatabaseUtils.h"
#include "kvDatasetTabular.h"
#include "kvErrors.h"
#include "kvFenceRegion.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvLog.h"
#include "kvODVModels.h"
#include "kvSource.h"
#include "kvUserQuestion.h"
#include "kvWells.h"
#include "kvXYZPoints.h"
#include "qmMath.h"
#include "qmProgress.h"
#include "qmSymbols.h"
#include "qmTypes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTextStream>
#include <QUuid>

#include <algorithm>
#include <cfloat>

namespace {

// The predicate restricts the search to objects of type T, and the cast then gives the typed
// pointer. A null result passes through the cast as null.
template <class T> T *WellQCNamed(const QString &AName)
{
    return dynamic_cast<T *>(
        TekKalvoraManager::GetKvObject(AName, [](TekKvObject *o) { return dynamic_cast<T *>(o) != nullptr; }));
}

void WellQCRefuse(const QString &AText)
{
    WriteLog(QStringLiteral("Layer model QC: ") + AText);
    AskUser(AText, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
}

// Seventeen significant digits bring a double back unchanged. QString::number writes a decimal
// point whatever the locale, which matches the "." handed to the CSV import.
QString WellQCNumber(double AValue)
{
    return QString::number(AValue, 'g', 17);
}

} // namespace

namespace WellQC {

// Builds the remark from the settings alone, so it can be made without a run. The resistivity
// limits use the user's locale, unlike the numbers in the CSV file.
QString TCalcParams::GetRemarkText() const
{
    QString r;
    const QLocale locale;
    if (FWellMode) {
        QStringList quoted;
        // A symbol with a space, comma or quote is put in quotes with inner quotes doubled, so
        // that the comma-joined list stays unambiguous: 2_fine sand becomes "2_fine sand", while
        // 3_ML stays bare.
        for (const QString &s : FSymbolList)
            quoted << (s.contains(QLatin1Char(' ')) || s.contains(QLatin1Char(',')) || s.contains(QLatin1Char('"'))
                           ? QLatin1Char('"') + QString(s).replace(QLatin1Char('"'), QStringLiteral("\"\""))
                                 + QLatin1Char('"')
                           : s);
        r += QStringLiteral("Well QC from: ") + FWellName + QStringLiteral(" | ");
        r += QStringLiteral("Lithologies: ") + quoted.join(QLatin1Char(',')) + QStringLiteral(" | ");
    } else {
        r += QStringLiteral("Model QC from: ") + FModelName + QStringLiteral(" | ");
        r += QStringLiteral("Resistivity min: ") + locale.toString(FMinRes) + QStringLiteral(" | ");
        r += QStringLiteral("Resistivity max: ") + locale.toString(FMaxRes) + QStringLiteral(" | ");
    }
    if (!FUpperSurface.isEmpty())
        r += QStringLiteral("Upper Surface: ") + FUpperSurface + QStringLiteral(" | ");
    if (!FLowerSurface.isEmpty())
        r += QStringLiteral("Lower Surface: ") + FLowerSurface + QStringLiteral(" | ");
    if (!FRegionIn.isEmpty())
        r += QStringLiteral("Region: ") + FRegionIn + QStringLiteral(" | ");
    return r;
}

} // namespace WellQC

// The two lists are parallel: the type at an index belongs to the field at the same index.
TWellQCModel::TWellQCModel()
    : FUpperGrid2D(TGridValueType::gvtDouble),
      FLowerGrid2D(TGridValueType::gvtDouble),
      FFieldList{QStringLiteral("PointID"), QStringLiteral("ObjectID"),   QStringLiteral("X"),
                 QStringLiteral("Y"),       QStringLiteral("TotOverlap"), QStringLiteral("PctOverlap")},
      FTypeList{QStringLiteral(" INTEGER"), QStringLiteral(" VARCHAR(255)"), QStringLiteral(" DOUBLE"),
                QStringLiteral(" DOUBLE"),  QStringLiteral(" DOUBLE"),       QStringLiteral(" DOUBLE")}
{
}

// Returns the length of the interval left between the surfaces; an unused surface is replaced by
// an extreme value that clips nothing. With surfaces at 50 and 20, the interval 10 to 60 gives 50
// - 20 = 30, and 30 to 45 gives 15. Where the surfaces cross, the second case can return a
// negative number, which CollectRows filters out. Blank surface values are not recognised here, so
// the caller tests for them first.
double TWellQCModel::GetIntervalOverlap(double AE, double AN, double ABottom, double ATop) const
{
    const double u = FUpperConstrain ? FUpperGrid2D.GetValueAt(AE, AN, true) : DBL_MAX;
    const double l = FLowerConstrain ? FLowerGrid2D.GetValueAt(AE, AN, true) : -DBL_MAX;
    if (ATop <= u && ATop > l)
        return ATop - std::max(ABottom, l);
    if (ATop > u && u > ABottom)
        return u - std::max(ABottom, l);
    return 0;
}

// False means that a named input is missing and the user has been told. True says nothing about
// the number of rows, which can be zero.
bool TWellQCModel::CollectRows(const WellQC::TCalcParams &AParams)
{
    FRows.clear();
    // The flags are cleared first, as the grids are members and would otherwise still clip with
    // the surfaces of an earlier run. Each flag is set again only after its grid has loaded.
    FUpperConstrain = FLowerConstrain = false;
    if (!AParams.FUpperSurface.isEmpty()) {
        if (!TObjHandlingUtils::GetGrid(AParams.FUpperSurface, FUpperGrid2D)) {
            WellQCRefuse(QStringLiteral("The upper surface \"%1\" was not found").arg(AParams.FUpperSurface));
            return false;
        }
        FUpperConstrain = true;
    }
    if (!AParams.FLowerSurface.isEmpty()) {
        if (!TObjHandlingUtils::GetGrid(AParams.FLowerSurface, FLowerGrid2D)) {
            WellQCRefuse(QStringLiteral("The lower surface \"%1\" was not found").arg(AParams.FLowerSurface));
            return false;
        }
        FLowerConstrain = true;
    }
    const TqmCoords *region = nullptr;
    if (!AParams.FRegionIn.isEmpty()) {
        auto *r = WellQCNamed<TekKvFenceRegion>(AParams.FRegionIn);
        // Fewer than three nodes enclose no area, so such a region is refused like a missing one
        // instead of silently excluding every stack.
        if (!r || r->FenceNodes()->Count() < 3) {
            WellQCRefuse(QStringLiteral("The region \"%1\" was not found").arg(AParams.FRegionIn));
            return false;
        }
        region = r->FenceNodes();
    }
    // Wells and 1D models are handled through their common base from here on; only the test of a
    // single layer still depends on the mode.
    TekKvCylinderStacks *stacks = nullptr;
    TqmSymbols *symbols = nullptr;
    if (AParams.FWellMode) {
        TekKvWells *wells = TObjHandlingUtils::GetWells(AParams.FWellName);
        if (wells)
            symbols = wells->Symbols();
        stacks = wells;
    } else {
        stacks = WellQCNamed<TekKvODVModels>(AParams.FModelName);
    }
    if (!stacks) {
        WellQCRefuse(QStringLiteral("The %1 \"%2\" was not found")
                         .arg(AParams.FWellMode ? QStringLiteral("wells object") : QStringLiteral("1D-model object"),
                              AParams.FWellMode ? AParams.FWellName : AParams.FModelName));
        return false;
    }
    // The list comes back sorted ascending, which the binary search in the layer loop depends on.
    const std::vector<int> lithology = ThickQC::LithologyValuesOf(AParams.FSymbolList);
    fProgress->Initialize(QStringLiteral("Calculating layer overlaps ..."), stacks->StackCount(), 200,
                          stacks->StackCount() > 1000, false);
    struct HideProgress
    {
        ~HideProgress() { fProgress->Hide(); }
    } hideProgress;
    for (int s = 0; s < stacks->StackCount(); ++s) {
        fProgress->UpdateStatus();
        const TekKvCylinderStack *stack = stacks->Stacks(s);
        const TekKvCylinderLayerInfos *layers = stack ? stack->CylinderLayerInfos() : nullptr;
        // A stack without layers has no length, and the access to the last layer below needs at
        // least one.
        if (!layers || layers->Count() == 0)
            continue;
        const double e = stack->Easting();
        const double n = stack->Northing();
        if (region && !PointInPolygon(e, n, *region))
            continue;
        // A stack where a used surface is blank is left out altogether, since the blank marker
        // would otherwise be taken for an elevation.
        if ((FUpperConstrain && FUpperGrid2D.IsBlankValue(FUpperGrid2D.GetValueAt(e, n, true)))
            || (FLowerConstrain && FLowerGrid2D.IsBlankValue(FLowerGrid2D.GetValueAt(e, n, true))))
            continue;
        // Layer limits are depths, turned into elevations by subtracting them from z. The bottom
        // of the last layer is taken as the depth of the stack: z 80 and depth 30 give the
        // interval 50 to 80.
        const double z = stack->Elevation();
        const double depth = layers->Items(layers->Count() - 1)->Bottom;
        const double length = GetIntervalOverlap(e, n, z - depth, z);
        // Keeps the division below away from zero. It also ensures that the upper surface lies
        // above the lower one at this place, so the layer overlaps that follow do not turn
        // negative through crossed surfaces.
        if (length <= 0)
            continue;
        double sum = 0;
        for (int i = 0; i < layers->Count(); ++i) {
            const TekKvCylinderLayerInfo *l = layers->Items(i);
            bool counts = false;
            if (AParams.FWellMode) {
                const auto *w = dynamic_cast<const TekKvCylinderLayerWellInfo *>(l);
                // Without a symbol table, or for a layer of another type, the value is 0, and the
                // layer counts only when 0 is among the chosen lithologies.
                const int v = symbols && w ? symbols->GetValue(w->Code()) : 0;
                counts = std::binary_search(lithology.begin(), lithology.end(), v);
            } else if (const auto *m = dynamic_cast<const TekKvCylinderLayerODVInfo *>(l)) {
                // The lower limit is included and the upper one is not: with limits 60 and 100, a
                // layer of 60 counts and one of 100 does not. Adjoining ranges therefore never
                // count a layer twice.
                counts = m->Rho >= AParams.FMinRes && m->Rho < AParams.FMaxRes;
            }
            if (counts)
                sum += GetIntervalOverlap(e, n, z - l->Bottom, z - l->Top);
        }
        // A stack without a matching layer still gets a row, with 0 percent. The percentage refers
        // to the clipped length: 10 matching out of 40 gives 25.
        FRows.push_back({stack->IDStr(), e, n, sum, sum * 100 / length});
    }
    return true;
}

// Missing inputs and a failed working folder give a message and false, while a CSV file that
// cannot be written throws. Once the table is filled, each early return reports true, even when no
// point object was added.
bool TWellQCModel::ExecuteWellQCCalc(const WellQC::TCalcParams &AParams)
{
    if (!CollectRows(AParams))
        return false;
    TekKalvoraGlobal *g = KalvoraGlobal();
    const QString temp = g && !g->TempDirTemp().isEmpty() ? g->TempDirTemp() : QDir::tempPath();
    // The unique folder name keeps runs apart, because the file names inside it are fixed.
    const QString work = QDir(temp).filePath(QStringLiteral("LayerQC_") + QUuid::createUuid().toString(QUuid::Id128));
    if (!QDir().mkpath(work)) {
        WellQCRefuse(QStringLiteral("The working folder cannot be made: ") + work);
        return false;
    }
    // Removes the working folder on every exit, exceptions included. The database has to be moved
    // out of it before the function ends.
    struct CleanUp
    {
        QString Folder;
        ~CleanUp() { QDir(Folder).removeRecursively(); }
    } cleanUp{work};
    const QString csv = QStringLiteral("LayerQC"); // the importer adds ".csv"
    const QString db = QStringLiteral("LayerQC.sqlite");
    {
        // The block ends the life of the file object before the import opens the file by name.
        // QSaveFile puts the file in place only on commit, so a failed write leaves no partial
        // CSV.
        QSaveFile file(QDir(work).filePath(csv + QStringLiteral(".csv")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
            throw kv::EKvError(QStringLiteral("The file cannot be written: ") + file.fileName());
        QTextStream out(&file);
        out << FFieldList.join(QLatin1Char(';')) << '\n';
        int id = 0;
        for (const WellQC::TRow &r : FRows) {
            // Works on a copy, because replace changes the string in place and the row is const.
            // Only a semicolon or a quote would break the column layout, so other names stay
            // unquoted.
            QString objectId = r.ObjectID;
            if (objectId.contains(QLatin1Char(';')) || objectId.contains(QLatin1Char('"')))
                objectId =
                    QLatin1Char('"') + objectId.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
            out << ++id << ';' << objectId << ';' << WellQCNumber(r.X) << ';' << WellQCNumber(r.Y) << ';'
                << WellQCNumber(r.TotOverlap) << ';' << WellQCNumber(r.PctOverlap) << '\n';
        }
        // The stream buffers its text; without the flush the commit could miss the last rows.
        out.flush();
        if (!file.commit())
            throw kv::EKvError(QStringLiteral("The file cannot be written: ") + file.fileName());
    }
    TKalvoraDatabaseUtils::CreateAccessDatabase(work, db);
    TKalvoraDatabaseUtils::CreateTableInAccessDatabase(work, db, QStringLiteral("LayerQC"), FFieldList, FTypeList, true,
                                                       false);
    TKalvoraDatabaseUtils::ImportCSVFileToAccess(work, csv, db, QStringLiteral("LayerQC"), QStringLiteral(";"),
                                                 QStringLiteral("."), FTypeList);
    const QString saved = TKalvoraDatabaseUtils::MoveAndRenameFile(QDir(work).filePath(db));
    if (saved.isEmpty())
        return true;
    const QString name = QFileInfo(saved).completeBaseName();
    bool existing = false;
    // When the saved file already belongs to a source, the objects using that source are updated
    // and the run ends there, so the colour scale and remark of this run are not applied to them.
    TekKvSource *source = TFacadeSourceFactory().GetLocalDataSource(saved, existing);
    if (!source)
        return true;
    if (existing) {
        TFacadeSourceFactory().UpdateObjectUsedBySource(source);
        return true;
    }
    // PointID, numbered from 1 in the CSV, identifies the records, and the total overlap is the
    // value of the points. The percentage comes in further down as the colour field.
    auto *ds = dynamic_cast<TekKvDatasetTabular *>(
        TFacadeDatasetFactory().GetDatasetTabular(source, QStringLiteral("X"), QStringLiteral("Y"),
                                                  QStringLiteral("TotOverlap"), false, QStringLiteral("PointID")));
    if (!ds)
        return true;
    // Must be the table name used for the creation and the import above.
    ds->From = QStringLiteral("LayerQC");
    TekKvXYZPoints *points =
        TFacadeObjectFactory().GetXYZPointObject(AParams.FPointGroup, name, ds->DatasetName(), false);
    if (!points)
        return true;
    points->PointColorMode = 0;
    points->PointColorField = QStringLiteral("PctOverlap");
    points->ColorScale().Assign(&AParams.FColorScale);
    points->SetRemark(AParams.GetRemarkText());
    if (AParams.FWellMode) {
        points->LabelField = QStringLiteral("ObjectID");
        points->ProLabelVisible = true;
    }
    points->SetIsTopPlot(true);
    points->SetIsTopPlotLeft(true);
    points->UpdateOnline();
    points->RefreshData();
    if (TekKalvoraManager *m = g ? g->KalvoraManager() : nullptr) {
        m->RefreshTree();
        m->ObjectChanged(points);
    }
    return true;
}
