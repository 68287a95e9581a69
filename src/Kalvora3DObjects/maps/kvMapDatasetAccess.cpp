// The map layers' access to the program's datasets: grids, grid series and
// point datasets of the dataset manager. Installed at start-up in every
// program that links the maps.
#include "kvDataset.h"
#include "kvDatasetFiles.h"
#include "kvDatasetGrid.h"
#include "kvDatasetGrid3D.h"
#include "kvDatasetGridTS.h"
#include "kvDatasetManager.h"
#include "kvDatasetODV.h"
#include "kvDatasetInfo.h"
#include "kvDatasetTabular.h"
#include "kvDatasetWells.h"
#include "kvGis.h"
#include "kvLog.h"
#include "qmProgress.h"
#include "kvSqlConnection.h"
#include "kvDateTime.h"
#include "kvMapDataSources.h"
#include "qmGrid.h"
#include "qmTypes.h"

#include <QImage>

#include <optional>

namespace {
// Looks the name up afresh on each call, so nothing here holds a dataset between calls. A null
// result stands both for an unknown name and for a manager that is not there yet; callers test it
// once, or let dynamic_cast pass the null on.
TekKvDataset *Dataset(const QString &AName)
{
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    return dm ? dm->GetDataset(AName) : nullptr;
}

// The field a column becomes; none for currency, BCD, memo, blob and the like.
std::optional<TkvGisFieldType> FieldTypeOf(TFieldType AType)
{
    // An empty result makes GetTable leave the column out of the layer altogether. Dates, times
    // and timestamps all end as the one date type, and every integer width as the one number type.
    switch (AType) {
    case TFieldType::ftString:
    case TFieldType::ftWideString: return TkvGisFieldType::ftString;
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
    case TFieldType::ftWord:
    case TFieldType::ftLongWord:
    case TFieldType::ftShortint:
    case TFieldType::ftByte: return TkvGisFieldType::ftNumber;
    case TFieldType::ftBoolean: return TkvGisFieldType::ftBoolean;
    case TFieldType::ftFloat:
    case TFieldType::ftExtended:
    case TFieldType::ftSingle: return TkvGisFieldType::ftFloat;
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp: return TkvGisFieldType::ftDate;
    default: return std::nullopt;
    }
}

// The shared progress form over one layer build: shown for more than 10000
// steps, updated every 200, with its Stop button; hidden at the end.
class TProgressScope
{
public:
    // Steps are counted in the caller's units: rows for a table, wells or models for the other
    // two. A build of 10000 steps stays hidden, one of 10001 is shown.
    TProgressScope(const QString &ALayerName, int ATotal)
    {
        fProgress->Initialize(QStringLiteral("Refreshing map layer ") + ALayerName, ATotal, 200, ATotal > 10000, true);
    }
    // Runs on every way out of a build, including a stop or an exception, so the shared form
    // cannot stay on screen. Copying is deleted because the end of a copy would hide the form
    // while the build still runs.
    ~TProgressScope() { fProgress->Hide(); }
    TProgressScope(const TProgressScope &) = delete;
    TProgressScope &operator=(const TProgressScope &) = delete;
    // One step; True when the user stopped the build.
    bool Step()
    {
        fProgress->UpdateStatus();
        return fProgress->Stopped();
    }
};

// Stateless adapter from dataset names to map data. Each method finds the dataset, casts it to the
// class it can read and gives false or null when the cast fails. The three layer builders give
// true once the dataset is of their kind, even if no shape could be made, so true does not mean
// that the layer has shapes.
class TMapDatasets : public IekKvMapDatasets
{
public:
    bool DatasetExists(const QString &ADatasetName) override { return Dataset(ADatasetName) != nullptr; }

    bool DatasetOnline(const QString &ADatasetName) override
    {
        TekKvDataset *d = Dataset(ADatasetName);
        return d && d->GetOnLine();
    }

    int DatasetType(const QString &ADatasetName) override
    {
        TekKvDataset *d = Dataset(ADatasetName);
        return d ? static_cast<int>(d->DatasetType()) : 0;
    }

    // Passes the dataset's own ordinal on unchanged, which holds only while the two enumerations
    // agree; the static assertions at the end of the file check that.
    int MapDataType(const QString &ADatasetName) override
    {
        TekKvDataset *d = Dataset(ADatasetName);
        return d ? static_cast<int>(d->GetMapDataType()) : 0;
    }

    std::unique_ptr<TGrid> GetGrid(const QString &ADatasetName) override
    {
        // dynamic_cast of a null pointer gives null, so an unknown name and a dataset of another
        // type take the same way out.
        auto *d = dynamic_cast<TekKvDatasetGrid *>(Dataset(ADatasetName));
        return d ? d->GetData() : nullptr;
    }

    std::unique_ptr<TGrid> GetGrid3D(const QString &ADatasetName) override
    {
        auto *d = dynamic_cast<TekKvDatasetGrid3D *>(Dataset(ADatasetName));
        return d ? d->GetData() : nullptr;
    }

    bool GetPoints(const QString &ADatasetName, TqmCoords &ACoords) override
    {
        TekKvDataset *d = Dataset(ADatasetName);
        if (!d || d->GetMapDataType() != TekKvMapDataType::mdtPoints)
            return false;
        // Both failing ways out come before ACoords is touched, so the caller's points survive a
        // False.
        std::unique_ptr<TqmCoords> points = d->GetData_Points();
        if (!points)
            return false;
        ACoords.Assign(points.get(), true);
        return true;
    }

    bool GetTable(const QString &ADatasetName, const QString &ALayerName, TkvGisLayerVector &ALayer) override
    {
        auto *d = dynamic_cast<TekKvDatasetTabular *>(Dataset(ADatasetName));
        if (!d)
            return false;
        std::unique_ptr<TSqlQuery> q = d->GetData(false);
        if (!q)
            return true; // the dataset reported why
        // Cleared only after the cast and the query have succeeded; the interface promises an
        // untouched layer when the dataset is not a point table.
        ALayer.ClearFields();
        std::vector<int> columns;
        for (int i = 0; i < q->FieldCount(); ++i) {
            const std::optional<TkvGisFieldType> type = FieldTypeOf(q->FieldType(i));
            if (!type)
                continue;
            // Text fields get a width of 256, number fields 10, and the others 0.
            const int width = *type == TkvGisFieldType::ftString ? 256 : (*type == TkvGisFieldType::ftNumber ? 10 : 0);
            ALayer.AddField(q->FieldName(i), *type, width);
            // Remembers the query index of each column that became a field, so the row loop sets
            // just the attributes that exist in the layer. With columns text, blob, float the list
            // is 0, 2.
            columns.push_back(i);
        }
        const int ix = q->FindFieldIndex(d->FieldNameX), iy = q->FindFieldIndex(d->FieldNameY);
        if (ix < 0 || iy < 0)
            return true;
        // Created after the early returns, so the form is not set up for a table without its X or
        // Y column.
        TProgressScope progress(ALayerName, d->RecordCount());
        q->DisableControls();
        for (q->First(); !q->Eof(); q->Next()) {
            // A stop keeps the shapes made so far; the layer is then partial, and the method still
            // gives true.
            if (progress.Step())
                break;
            const TField x = q->Fields(ix), y = q->Fields(iy);
            if (x.IsNull() || y.IsNull())
                continue;
            TkvGisShape *shape = ALayer.CreateShape(TkvGisShapeType::stPoint);
            shape->AddPart();
            shape->AddPoint(x.AsFloat(), y.AsFloat());
            for (int i : columns) {
                const TField f = q->Fields(i);
                // A null value is not written, so the attribute stays unset instead of becoming 0
                // or an empty text.
                if (!f.IsNull())
                    ALayer.SetField(shape, f.FieldName(), f.Value());
            }
        }
        q->EnableControls();
        return true;
    }

    // Folds the layer rows of each well into one point. A change of bore number closes the current
    // well and opens the next, so the rows of a well must follow one another; a number that
    // returns later makes a second point.
    bool GetWells(const QString &ADatasetName, const QString &ALayerName, TkvGisLayerVector &ALayer) override
    {
        auto *d = dynamic_cast<TekKvDatasetWells *>(Dataset(ADatasetName));
        if (!d)
            return false;
        ALayer.ClearFields();
        ALayer.AddField(QStringLiteral("BoreHoleNo"), TkvGisFieldType::ftString, 256);
        ALayer.AddField(QStringLiteral("XUTM"), TkvGisFieldType::ftFloat);
        ALayer.AddField(QStringLiteral("YUTM"), TkvGisFieldType::ftFloat);
        ALayer.AddField(QStringLiteral("Elevation"), TkvGisFieldType::ftFloat);
        ALayer.AddField(QStringLiteral("DrillDepth"), TkvGisFieldType::ftFloat);
        ALayer.AddField(QStringLiteral("NLayers"), TkvGisFieldType::ftNumber, 10);
        std::unique_ptr<TDataSet> data = d->GetData();
        if (!data || data->IsEmpty())
            return true;
        // The fields are bound once to the open data and read again on each row, so they must not
        // be used after it is released.
        const std::optional<TField> fNo = d->GetFieldBoreNo(data.get()), fX = d->GetFieldXUTM(data.get()),
                                    fY = d->GetFieldYUTM(data.get()), fElev = d->GetFieldElev(data.get()),
                                    fTop = d->GetFieldTop(data.get()), fBottom = d->GetFieldBottom(data.get());
        // Number, X, Y and top are required. Elevation and bottom are optional: without them the
        // well keeps its default elevation, or a depth of 0.
        if (!fNo || !fX || !fY || !fTop)
            return true;
        // The well being gathered. A null No means that none has been started, and Elevation keeps
        // -99.9 when the data gives no value.
        struct Well
        {
            QString No;
            double X = 0, Y = 0, Elevation = -99.9, Depth = 0;
            int Layers = 0;
            bool Valid = false;
        } well;
        // Writes the gathered well, if it is usable. It is called at each change of well and once
        // more after the loop, because no later row closes the last well.
        auto addWell = [&] {
            if (!well.Valid || well.No.isNull())
                return;
            TkvGisShape *shape = ALayer.CreateShape(TkvGisShapeType::stPoint);
            shape->AddPart();
            shape->AddPoint(well.X, well.Y);
            ALayer.SetField(shape, QStringLiteral("BoreHoleNo"), well.No);
            ALayer.SetField(shape, QStringLiteral("XUTM"), well.X);
            ALayer.SetField(shape, QStringLiteral("YUTM"), well.Y);
            ALayer.SetField(shape, QStringLiteral("Elevation"), well.Elevation);
            ALayer.SetField(shape, QStringLiteral("DrillDepth"), well.Depth);
            ALayer.SetField(shape, QStringLiteral("NLayers"), well.Layers);
        };
        TProgressScope progress(ALayerName, d->WellCount);
        data->DisableControls();
        for (data->First(); !data->Eof(); data->Next()) {
            const QString no = fNo->AsString();
            if (well.No.isNull() || no != well.No) {
                addWell();
                if (progress.Step()) {
                    // Emptying the well makes the addWell after the loop do nothing, so a stop
                    // does not leave a point with no layers counted.
                    well = Well();
                    break;
                }
                well = Well();
                // Set before the coordinates are read, so that after a failed read the well's
                // other rows are still recognised as its own: the failure is logged once and those
                // rows are skipped.
                well.No = no;
                try {
                    well.X = fX->AsFloat();
                    well.Y = fY->AsFloat();
                    if (fElev && !fElev->IsNull())
                        well.Elevation = fElev->AsFloat();
                    well.Valid = !fX->IsNull() && !fY->IsNull();
                } catch (const std::exception &) {
                    LogCaught(QStringLiteral("Map layer of wells ") + ADatasetName, QStringLiteral("well ") + no);
                    well.Valid = false;
                }
            }
            if (!well.Valid)
                continue;
            // Sums thicknesses, not the deepest bottom: layers 0 to 3 and 3 to 7.5 give 3 + 4.5 =
            // 7.5. A row without top or bottom adds no depth but still counts as a layer.
            if (!fTop->IsNull() && fBottom && !fBottom->IsNull())
                well.Depth += fBottom->AsFloat() - fTop->AsFloat();
            ++well.Layers;
        }
        addWell();
        data->EnableControls();
        return true;
    }

    // Works like GetWells, but first finds the columns for the dataset's source mode. A new model
    // starts when the model number or the integer X or Y differs from the previous row, so the
    // rows of a model must be adjacent.
    bool GetModels(const QString &ADatasetName, const QString &ALayerName, TkvGisLayerVector &ALayer) override
    {
        auto *d = dynamic_cast<TekKvDatasetODV *>(Dataset(ADatasetName));
        if (!d)
            return false;
        ALayer.ClearFields();
        ALayer.AddField(QStringLiteral("Ident"), TkvGisFieldType::ftString, 256);
        ALayer.AddField(QStringLiteral("Name"), TkvGisFieldType::ftString, 256);
        ALayer.AddField(QStringLiteral("XUTM"), TkvGisFieldType::ftFloat);
        ALayer.AddField(QStringLiteral("YUTM"), TkvGisFieldType::ftFloat);
        ALayer.AddField(QStringLiteral("Elevation"), TkvGisFieldType::ftFloat);
        ALayer.AddField(QStringLiteral("Model"), TkvGisFieldType::ftNumber, 10);
        ALayer.AddField(QStringLiteral("Position"), TkvGisFieldType::ftNumber, 10);
        ALayer.AddField(QStringLiteral("NLayers"), TkvGisFieldType::ftNumber, 10);
        std::unique_ptr<TDataSet> data = d->GetData(false);
        if (!data || data->IsEmpty())
            return true;
        TDataSet *q = data.get();
        // Both helpers turn an unusable column into -1, the mark for "not there" in the rest of
        // the method. An empty name is not looked up, and with 5 columns index 4 passes while 5
        // gives -1.
        auto field = [q](const QString &AName) { return AName.isEmpty() ? -1 : q->FindFieldIndex(AName); };
        auto column = [q](int AColumn) { return AColumn >= 0 && AColumn < q->FieldCount() ? AColumn : -1; };
        // The columns by the dataset's source mode.
        int fModel = -1, fPos = -1, fX = -1, fY = -1, fElev = -1, fIdent = -1, fName = -1;
        const TekKvSourceModeODV mode = d->SourceMode();
        if (mode == TekKvSourceModeODV::smoGerda) {
            fModel = field(QStringLiteral("MODEL"));
            fPos = field(QStringLiteral("POSITION"));
            fX = field(QStringLiteral("XUTM"));
            fY = field(QStringLiteral("YUTM"));
            fElev = field(QStringLiteral("ELEVATION"));
            fIdent = field(QStringLiteral("IDENT"));
            fName = field(QStringLiteral("NAME"));
        } else if (mode == TekKvSourceModeODV::smoNbPortal) {
            fPos = field(QStringLiteral("lineposition"));
            fX = field(d->NbSettings().X_Field());
            fY = field(d->NbSettings().Y_Field());
            fElev = field(QStringLiteral("elevation"));
        } else if (mode == TekKvSourceModeODV::smoGeoSoft && !d->UseLayerFieldInfo && d->LayerColumnInfo()) {
            const TekKvDatasetODVLayerColumnInfo &c = *d->LayerColumnInfo();
            // With grouping, the group key becomes the Model number and the model key the Position
            // within it. Without grouping the model key is the Model number and Position stays 0.
            // The field-name branch below follows the same rule.
            fModel = column(c.HasGrouping() ? c.ColGroupKey : c.ColModelKey);
            fPos = c.HasGrouping() ? column(c.ColModelKey) : -1;
            fX = column(c.ColXPosition);
            fY = column(c.ColYPosition);
            fElev = c.HasElevation() ? column(c.ColElevation) : -1;
        } else if (d->FieldInfoLayers()) {
            const TekKvDatasetODVLayerFieldInfo &f = *d->FieldInfoLayers();
            fModel = field(f.HasGrouping() ? f.FieldNameGroupKey : f.FieldNamePrimaryKey);
            fPos = f.HasGrouping() ? field(f.FieldNamePrimaryKey) : -1;
            fX = field(f.FieldNameXPosition);
            fY = field(f.FieldNameYPosition);
            fElev = field(f.FieldNameElevation);
        }
        if (fX < 0 || fY < 0)
            return true;
        // A missing column counts as null, and the test of the index comes first so that the query
        // is not asked about column -1.
        auto isNull = [q](int f) { return f < 0 || q->IsNull(f); };
        struct Model
        {
            QString Ident, Name;
            int Number = 0, Position = 0, Layers = 0;
            double X = 0, Y = 0, Elevation = -99.9;
            bool Valid = false;
        } model;
        auto addModel = [&] {
            if (!model.Valid)
                return;
            TkvGisShape *shape = ALayer.CreateShape(TkvGisShapeType::stPoint);
            shape->AddPart();
            shape->AddPoint(model.X, model.Y);
            ALayer.SetField(shape, QStringLiteral("Ident"), model.Ident);
            ALayer.SetField(shape, QStringLiteral("Name"), model.Name);
            ALayer.SetField(shape, QStringLiteral("Model"), model.Number);
            ALayer.SetField(shape, QStringLiteral("Position"), model.Position);
            ALayer.SetField(shape, QStringLiteral("XUTM"), model.X);
            ALayer.SetField(shape, QStringLiteral("YUTM"), model.Y);
            ALayer.SetField(shape, QStringLiteral("Elevation"), model.Elevation);
            ALayer.SetField(shape, QStringLiteral("NLayers"), model.Layers);
        };
        TProgressScope progress(ALayerName, d->ModelCount);
        q->DisableControls();
        // Needed because the last values start at 0: a first row with number, X and Y all 0 would
        // otherwise look like a continuation and start no model.
        bool first = true;
        int lastNumber = 0, lastX = 0, lastY = 0, number = 0;
        for (q->First(); !q->Eof(); q->Next()) {
            int ix = 0, iy = 0;
            try {
                // A null model number leaves the previous row's number in force, so such a row
                // stays with the current model unless its position changes.
                if (!isNull(fModel))
                    number = q->AsInteger(fModel);
                ix = isNull(fX) ? 0 : q->AsInteger(fX);
                iy = isNull(fY) ? 0 : q->AsInteger(fY);
            } catch (const std::exception &) {
                LogCaught(QStringLiteral("Map layer of 1D models ") + ADatasetName, QStringLiteral("row skipped"));
                // An unreadable row neither closes the current model nor counts as one of its
                // layers.
                continue;
            }
            if (first || number != lastNumber || ix != lastX || iy != lastY) {
                addModel();
                first = false;
                lastNumber = number;
                lastX = ix;
                lastY = iy;
                model = Model();
                try {
                    model.Ident = isNull(fIdent) ? QString() : q->AsString(fIdent);
                    model.Name = isNull(fName) ? QString() : q->AsString(fName);
                    model.Number = number;
                    model.Position = isNull(fPos) ? 0 : q->AsInteger(fPos);
                    model.X = q->AsFloat(fX);
                    model.Y = q->AsFloat(fY);
                    if (!isNull(fElev))
                        model.Elevation = q->AsFloat(fElev);
                    // Null coordinates leave the model invalid: its rows are read past without
                    // counting, and addModel drops it.
                    model.Valid = !isNull(fX) && !isNull(fY);
                } catch (const std::exception &) {
                    LogCaught(QStringLiteral("Map layer of 1D models ") + ADatasetName,
                              QStringLiteral("model %1").arg(number));
                    model.Valid = false;
                }
                if (progress.Step()) {
                    // As with wells, the model just started is dropped on a stop and the finished
                    // ones stay.
                    model = Model();
                    break;
                }
            }
            if (model.Valid)
                ++model.Layers;
        }
        addModel();
        q->EnableControls();
        return true;
    }

    std::unique_ptr<TkvGisLayerVector> GetShapes(const QString &ADatasetName) override
    {
        // The reader is installed from a library above the maps, so it may be absent; calling an
        // empty std::function would throw.
        return KvMapShapesReader() ? KvMapShapesReader()(ADatasetName) : nullptr;
    }

    bool GetPicture(const QString &ADatasetName, bool AAskGeoreference, QImage &APicture,
                    TkvGisExtent &AExtent) override
    {
        auto *d = dynamic_cast<TekKvDatasetGraphic *>(Dataset(ADatasetName));
        if (!d || !d->GetOnLine())
            return false;
        // The place is searched for, and the user perhaps asked, only when the dataset has no
        // extent yet.
        if (!d->GetExtent().Populated2D())
            d->UpdateExtent(AAskGeoreference);
        if (!d->GetExtent().Populated2D())
            return false;
        const std::unique_ptr<QImage> picture = d->GetData();
        if (!picture || picture->isNull())
            return false;
        // Reading the picture may have read its georeference again.
        const TqmExtent &e = d->GetExtent();
        if (!e.Populated2D())
            return false;
        // Callers get one pixel format whatever the file held. The outputs are written only here,
        // after the last check, so a False leaves both alone.
        APicture = picture->convertToFormat(QImage::Format_ARGB32);
        // Both minima come first, then both maxima, unlike the argument order of
        // TekKvMapExtent::FitToExtent.
        AExtent = {e.MinX(), e.MinY(), e.MaxX(), e.MaxY()};
        return true;
    }

    bool GetGridSteps(const QString &ADatasetName, std::vector<TekKvMapGridStep> &ASteps, int &AFirst,
                      int &ALast) override
    {
        ASteps.clear();
        auto *d = dynamic_cast<TekKvDatasetGridTS *>(Dataset(ADatasetName));
        if (!d)
            return false;
        TekGridTimeStepList list;
        d->GetData(list);
        for (const auto &step : list)
            ASteps.push_back({step->StepIndex, kv::dateTimeToDays(step->DateTime)});
        // With all steps in use the range follows the grid count: 12 grids give 0 to 11, and none
        // gives 0 to -1, an empty range. Otherwise the dataset's own first and last step are
        // passed on as they are.
        if (d->UseAllSteps) {
            AFirst = 0;
            ALast = d->GridCount() - 1;
        } else {
            AFirst = d->FirstStep;
            ALast = d->LastStep;
        }
        return true;
    }

    std::unique_ptr<TGrid> GetGridStep(const QString &ADatasetName, int AStepIndex) override
    {
        auto *d = dynamic_cast<TekKvDatasetGridTS *>(Dataset(ADatasetName));
        if (!d)
            return nullptr;
        TekGridTimeStepList list;
        d->GetData(list);
        // Matches the step's own index, not its place in the list; an index that is not listed
        // gives null.
        for (const auto &step : list)
            if (step->StepIndex == AStepIndex)
                return d->GetData(*step);
        return nullptr;
    }
};

// Installs the access from a global object's constructor, so linking this code is enough. The
// dataset manager need not exist at that moment, as it is looked up on each call.
struct TInstall
{
    TMapDatasets Datasets;
    TInstall() { SetKvMapDatasets(&Datasets); }
    ~TInstall()
    {
        // Withdraws only its own object, so an access installed later by other code stays. This
        // runs before the member Datasets is destroyed, so the pointer does not outlive it.
        if (KvMapDatasets() == &Datasets)
            SetKvMapDatasets(nullptr);
    }
} gInstall;
// An enumerator inserted before either checked kind in just one of the two enumerations shifts its
// ordinal and stops the build.
static_assert(static_cast<int>(TekKvMapDatasetKind::GridTS) == static_cast<int>(TekKvMapDataType::mdtGridTS));
static_assert(static_cast<int>(TekKvMapDatasetKind::Shapes) == static_cast<int>(TekKvMapDataType::mdtShapes));
} // namespace
