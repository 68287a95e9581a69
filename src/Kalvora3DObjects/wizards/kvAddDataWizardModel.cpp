// The Add Data wizard's Model page: a whole model of a model database
// becomes surfaces (one per grid band), profile groups, point sets (one per
// digitised model) and solid layers between the surfaces of their grids.
#include "kvAddDataWizard.h"

#include "kvAddDataNames.h"
#include "kvDatasetGrid.h"
#include "kvDatasetManager.h"
#include "kvDatasetTabular.h"
#include "kvErrors.h"
#include "kvFreeformLayer.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvModelDB.h"
#include "kvObject.h"
#include "kvSqlConnection.h"
#include "kvSurface.h"
#include "kvWaitCursor.h"
#include "kvWizardControl.h"
#include "kvXYZPoints.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>

#include <exception>

namespace {

const QString kModelLog = QStringLiteral("TfKalvoraAddDataWizard");

// "a.b.c" -> "a.b" style: the file-name part of a text naming a grid file.
QString ModelImportFilePart(const QString &AText)
{
    // Backslashes become slashes first, because QFileInfo takes a backslash as a separator on
    // Windows alone. "C:\grids\top.v2.grd" gives "top.v2": the folders and the text after the last
    // dot go. When that leaves nothing, as for ".grd", the whole text with its slashes turned is
    // returned.
    QString t = AText;
    t.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString base = QFileInfo(t).completeBaseName();
    return base.isEmpty() ? t : base;
}

// The integer IDs of the statement's first column, by field name.
std::vector<int> ModelImportIDs(TModelDBQuery AQuery, const QStringList &ASQL, const QString &AField, int AModelID)
{
    // The column is found by the name in AField, so a "SELECT *" works whatever the order of its
    // columns. Rows where it is null are skipped, and a null query gives the same empty list as a
    // statement without rows. The statement must contain the :ModelID parameter.
    std::vector<int> ids;
    if (!AQuery)
        return ids;
    AQuery->SQL() = ASQL;
    AQuery->ParamByName(QStringLiteral("ModelID"), AModelID);
    AQuery->Open();
    for (; !AQuery->Eof(); AQuery->Next())
        if (!AQuery->FieldByName(AField).IsNull())
            ids.push_back(AQuery->FieldByName(AField).AsInteger());
    AQuery->Close();
    return ids;
}

} // namespace

// The palette repeats after 20 entries. Adding 20 between the two remainders keeps a negative
// index inside the table: -1 gives 19, and 25 gives 5. Red goes into the lowest byte and blue into
// the third, so entry 1 (222, 184, 135) becomes 0x87B8DE.
TColor GetModelGridColor(int AIndex)
{
    static const unsigned char rgb[20][3] = {
        {255, 0, 0},     {222, 184, 135}, {240, 255, 255}, {0, 128, 0},   {128, 128, 0},   {255, 255, 0}, {128, 0, 0},
        {128, 0, 128},   {255, 0, 255},   {0, 255, 255},   {0, 255, 0},   {210, 105, 30},  {0, 128, 128}, {0, 0, 128},
        {192, 220, 192}, {166, 202, 240}, {240, 248, 255}, {255, 140, 0}, {255, 239, 213}, {139, 0, 0}};
    const auto &c = rgb[((AIndex % 20) + 20) % 20];
    return TColor(c[0]) | (TColor(c[1]) << 8) | (TColor(c[2]) << 16);
}

// The page is returned without a parent, so the caller has to take it over; the combo box belongs
// to the page. The box stays empty here and gets its models in ModelEnter.
QWidget *TfKalvoraAddDataWizard::BuildModelPage()
{
    auto *page = new QWidget;
    auto *l = new QFormLayout(page);
    cbModelModel = new QComboBox(page);
    cbModelModel->setObjectName(QStringLiteral("cbModelModel"));
    l->addRow(QStringLiteral("Model ID:"), cbModelModel);
    return page;
}

void TfKalvoraAddDataWizard::ModelEnter()
{
    FillModels(cbModelModel);
}

// Runs the steps grids, profile groups, point sets and layers in that order and returns the object
// the wizard treats as created. An exception from a step ends the import at that point; objects
// made before it are not removed here.
TekKvObject *TfKalvoraAddDataWizard::ImportModel()
{
    kv::TWaitCursor wait;
    // A negative ID means that no model is chosen, which stops the import before any dataset or
    // object is made.
    const int model = ChosenID(cbModelModel, FModelIDs);
    if (model < 0)
        throw kv::EKvError(QStringLiteral("Select Model ID"));
    const int kind = FModelDBKind->checkedId(); // 3 All, 4 All Grids, 5 All XYZ Points
    // Shared between the steps: ImportModelGridBand adds one entry per surface it has read, and
    // ImportModelLayer looks surfaces up there by grid and band number. It lives for this one
    // import.
    TekImportGridInfos infos;
    // The grid and point steps set FCreatedObject when it is still null, so it must start empty
    // for the first surface or point set of this import to win.
    FCreatedObject = nullptr;
    FCreatedDatasets.clear();
    // Grids first, so that layers find the surfaces of their grids.
    if (kind == 3 || kind == 4) {
        // A query that could not be had leaves the list empty, and the loop below then does
        // nothing. The query is moved into the chosen function, so q must not be used after either
        // call.
        TekModelDBIDs grids;
        if (TModelDBQuery q = GetModelDBQuery()) {
            if (FUseModelType)
                ModelDBGetGridsWithLayerTypes(std::move(q), grids, model, FSelectedModelTypeIDs);
            else
                ModelDBGetGrids(std::move(q), grids, model);
        }
        // The colour follows the position in the list, not the grid's ID. Bands of one grid share
        // it, and the 21st grid gets the colour of the first again.
        for (int i = 0; i < grids.Count(); ++i)
            ImportModelGrid(grids.Items(i)->ID, GetModelGridColor(i), infos);
    }
    if (kind == 3) {
        TekModelDBIDs groups;
        if (TModelDBQuery q = GetModelDBQuery())
            ModelDBGetProfileGroups(std::move(q), groups, model);
        for (int i = 0; i < groups.Count(); ++i) {
            TekKvObject *group = CreateModelDBProfileGroup(groups.Items(i)->ID);
            FCreatedProfiles.push_back(group);
        }
    }
    if (kind == 3 || kind == 5) {
        TekModelDBIDs digi;
        if (TModelDBQuery q = GetModelDBQuery()) {
            if (FUseModelType)
                ModelDBGetDigiModelsWithLayerTypes(std::move(q), digi, model, FSelectedModelTypeIDs);
            else
                ModelDBGetDigiModels(std::move(q), digi, model);
        }
        for (int i = 0; i < digi.Count(); ++i)
            ImportModelDigiModel(digi.Items(i)->ID);
    }
    if (kind == 3) {
        // Only with the four layer tables (names as the catalogue has them,
        // compared whole: no pattern matching).
        auto *db = dynamic_cast<TekKvSourceDatabase *>(FTmpSource);
        // One missing table switches the layers off without a message, and the rest of the import
        // stands. With a source that is no database this starts as false, and the && below then
        // keeps the null db from being used.
        bool tables = db != nullptr;
        for (const char *t : {"Layer", "LayerType_List", "LayerParameter", "LayerParameterType_List"})
            tables = tables && !db->CheckedTableName(QString::fromLatin1(t)).isEmpty();
        if (tables) {
            QStringList sql;
            // The list must also hold at least one type, since empty parentheses after AND would
            // not be valid SQL; without types every layer of the model is taken. IDs 3 and 7 give
            // "( (L.LAYERTYPECODE = 3) OR (L.LAYERTYPECODE = 7) );".
            if (FUseModelType && FSelectedModelTypeIDs.Count() > 0) {
                sql << QStringLiteral("SELECT DISTINCT") << QStringLiteral("  L.LayerID") << QStringLiteral("FROM")
                    << QStringLiteral("  Layer L") << QStringLiteral("WHERE")
                    << QStringLiteral("  (L.ModelID = :ModelID)") << QStringLiteral("AND ") << QStringLiteral("( ");
                for (int i = 0; i < FSelectedModelTypeIDs.Count(); ++i) {
                    if (i > 0)
                        sql << QStringLiteral("OR");
                    sql << QStringLiteral(" (L.LAYERTYPECODE = %1)").arg(FSelectedModelTypeIDs.Items(i)->ID);
                }
                sql << QStringLiteral(");");
            } else {
                sql << QStringLiteral("SELECT") << QStringLiteral("  *") << QStringLiteral("FROM")
                    << QStringLiteral("  Layer") << QStringLiteral("WHERE")
                    << QStringLiteral("  (ModelID = :ModelID);");
            }
            // The IDs are collected and their query is closed before the first layer is made,
            // because ImportModelLayer opens queries of its own.
            for (int layer : ModelImportIDs(GetModelDBQuery(), sql, QStringLiteral("LayerID"), model))
                ImportModelLayer(layer, infos);
        }
    }
    if (TekKalvoraManager *m = KalvoraGlobal() ? KalvoraGlobal()->KalvoraManager() : nullptr)
        m->RefreshTree();
    // The profile group step adds to FCreatedProfiles without setting FCreatedObject itself, so a
    // model that gave groups but no surface or points takes its result from that list.
    if (!FCreatedObject && !FCreatedProfiles.empty())
        FCreatedObject = FCreatedProfiles.front();
    if (!FCreatedObject)
        throw kv::EKvError(QStringLiteral("The model %1 holds nothing that could be added").arg(model));
    return FCreatedObject;
}

// The description is read once and passed on, as every band of the grid builds its dataset name
// and display name from it. A grid without bands adds nothing.
void TfKalvoraAddDataWizard::ImportModelGrid(int AGridID, TColor AColor, TekImportGridInfos &AInfos)
{
    const QString description = ModelDBText(QStringLiteral("SELECT\n  *\nFROM\n  Grid\nWHERE\n  (GridID = :GridID);"),
                                            {{QStringLiteral("GridID"), AGridID}}, QStringLiteral("Description"));
    TekModelDBIDs bands;
    if (TModelDBQuery q = GetModelDBQuery())
        ModelDBGetGridBands(std::move(q), bands, AGridID);
    for (int i = 0; i < bands.Count(); ++i)
        ImportModelGridBand(AGridID, bands.Items(i)->ID, description, AColor, AInfos);
}

// Makes one dataset and one surface for a band. The surface refers to its dataset by name, so the
// dataset is named and given its source and IDs first; the surface is then placed, read and
// finally entered in AInfos.
void TfKalvoraAddDataWizard::ImportModelGridBand(int AGridID, int ABandNo, const QString &AGridDescription,
                                                 TColor AColor, TekImportGridInfos &AInfos)
{
    const QString sql = QStringLiteral(
        "SELECT\n  *\nFROM\n  GridBand\nWHERE\n  (GridID = :GridID)\nAND\n  (GridBandNo = :GridBandNo);");
    const std::vector<std::pair<QString, int>> ids{{QStringLiteral("GridID"), AGridID},
                                                   {QStringLiteral("GridBandNo"), ABandNo}};
    const QString bandDescription = ModelDBText(sql, ids, QStringLiteral("Description"));
    const QString type = ModelDBText(sql, ids, QStringLiteral("ValueType"));
    // A band without a value type must become -1, because toInt() on an empty text gives 0, and 0
    // is one of the two accepted types. The return below comes before anything is created, so a
    // skipped band leaves no dataset behind.
    const int valueType = type.isEmpty() ? -1 : type.toInt();
    if (valueType != 0 && valueType != 1)
        return;
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    if (!dm)
        throw kv::EKvError(QStringLiteral("No project is open"));
    auto *d = dynamic_cast<TekKvDatasetGrid *>(dm->AddNewDataset(TekKvDatasetType::dstGrid));
    if (!d)
        throw kv::EKvError(QStringLiteral("The grid dataset could not be made"));
    // The bands of a grid share this base name, and so may grids with equal descriptions, hence
    // the call of GetUniqueName. The name actually given is read back from the dataset for the
    // list and the surface.
    QString base = kv::adddata::DatasetNameFromObjectName(ModelImportFilePart(AGridDescription));
    if (base.isEmpty())
        base = QStringLiteral("Grid");
    d->SetDatasetName(dm->GetUniqueName(base));
    FCreatedDatasets.push_back(d->DatasetName());
    d->SetSourceName(FTmpSourceName);
    // The three IDs say which band of the database this dataset stands for. They have to be in
    // place before RefreshData reads the grid.
    d->ModDBModelID = ChosenID(cbModelModel, FModelIDs);
    d->ModDBGridID = AGridID;
    d->ModDBBandID = ABandNo;
    auto *s = new TekKvSurface(FParentObject);
    FCreatedProfiles.push_back(s);
    if (!FCreatedObject)
        FCreatedObject = s;
    QString name = kv::adddata::CleanObjectName(AGridDescription);
    if (name.isEmpty())
        name = QStringLiteral("Grid %1").arg(AGridID);
    // Band 1 keeps the plain name, and ImportModelDigiModel relies on that when it looks a surface
    // up by its grid's description. Band 2 of "Top clay" is named "Top clay (band 2)".
    if (ABandNo != 1)
        name += QStringLiteral(" (band %1)").arg(ABandNo);
    s->SetSilentDisplayName(name);
    if (!bandDescription.isEmpty())
        s->SetRemark(bandDescription);
    s->Color = AColor;
    s->SetGridDatasetName(d->DatasetName());
    // Without a group the surface goes under "Surfaces" with no subgroup. With the group "North"
    // it goes under "North", in the subgroup "Surfaces_North". Points and layers follow the same
    // pattern with their own words.
    const QString box = kv::adddata::CleanObjectName(cboGroup->currentText());
    const QString surfaces = QStringLiteral("Surfaces");
    PlaceInSubGroup(s, box.isEmpty() ? surfaces : box, box.isEmpty() ? QString() : surfaces + QLatin1Char('_') + box);
    // The first band becomes the terrain when the project has none, unasked.
    if (ProjectSettings() && !TekKvFreeformLayer::GetSurface(ProjectSettings()->TerrainModelName()))
        ProjectSettings()->SetTerrainModelName(s->DisplayName());
    s->UpdateOnline();
    // A failed read, a missing grid and an empty grid all end the import. As the entry in AInfos
    // is made after this test, a layer can find only surfaces that hold data.
    if (!s->RefreshData() || !s->Grid() || s->Grid()->Empty())
        throw kv::EKvError(QStringLiteral("The grid %1, band %2 could not be read").arg(AGridID).arg(ABandNo));
    auto info = std::make_unique<TekImportGridInfo>();
    info->FKvSurface = s;
    info->FGridID = AGridID;
    info->FGridBandNo = ABandNo;
    AInfos.Add(std::move(info));
}

// Makes one tabular dataset and one point set for a digitised model, in the same order as for a
// grid band: the dataset is complete before the points refer to it by name and read it.
void TfKalvoraAddDataWizard::ImportModelDigiModel(int ADigiModelID)
{
    const QString sql = QStringLiteral("SELECT\n  *\nFROM\n  DigiModel\nWHERE\n  (DigiModelID = :DigiModelID);");
    const std::vector<std::pair<QString, int>> id{{QStringLiteral("DigiModelID"), ADigiModelID}};
    QString name = kv::adddata::CleanObjectName(ModelDBText(sql, id, QStringLiteral("Name")));
    if (name.isEmpty())
        name = QStringLiteral("Digi model %1").arg(ADigiModelID);
    const QString description = ModelDBText(sql, id, QStringLiteral("Description"));
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    if (!dm)
        throw kv::EKvError(QStringLiteral("No project is open"));
    auto *d = dynamic_cast<TekKvDatasetTabular *>(dm->AddNewDataset(TekKvDatasetType::dstTabular));
    if (!d)
        throw kv::EKvError(QStringLiteral("The points dataset could not be made"));
    QString base = kv::adddata::DatasetNameFromObjectName(ModelImportFilePart(name));
    if (base.isEmpty())
        base = QStringLiteral("Tabular");
    d->SetDatasetName(dm->GetUniqueName(base));
    FCreatedDatasets.push_back(d->DatasetName());
    d->SetSourceName(FTmpSourceName);
    // The coordinate and ID columns are fixed for digitised points. Field list, table and
    // condition are emptied, so the model and digitised model IDs set below are what tells the
    // rows apart.
    d->FieldNameX = QStringLiteral("X");
    d->FieldNameY = QStringLiteral("Y");
    d->FieldNameZ = QStringLiteral("Z");
    d->FieldNameID = QStringLiteral("DigiPointID");
    d->Fields.clear();
    d->From.clear();
    d->SQLWhere.clear();
    d->ModDBModelID = ChosenID(cbModelModel, FModelIDs);
    d->ModDBDigiModelID = ADigiModelID;
    auto *p = new TekKvXYZPoints(FParentObject);
    FCreatedProfiles.push_back(p);
    if (!FCreatedObject)
        FCreatedObject = p;
    p->SetSilentDisplayName(name);
    if (!description.isEmpty())
        p->SetRemark(description);
    p->SetDatasetName(d->DatasetName());
    // The points take the colour of the surface of their grid.
    if (TModelDBQuery q = GetModelDBQuery()) {
        QString grid;
        // The grid's description is cleaned in the same way as the surface's name was, or the two
        // would not match. When no surface has that name, the points keep their default colour.
        if (ModelDBGetDigiModelGridDescription(*q, ADigiModelID, grid, d->ModDBModelID))
            if (TekKvSurface *s = TekKvFreeformLayer::GetSurface(kv::adddata::CleanObjectName(grid)))
                p->PointColor = s->Color;
    }
    const QString box = kv::adddata::CleanObjectName(cboGroup->currentText());
    const QString points = QStringLiteral("Points");
    PlaceInSubGroup(p, box.isEmpty() ? points : box, box.isEmpty() ? QString() : points + QLatin1Char('_') + box);
    if (!p->RefreshData())
        throw kv::EKvError(QStringLiteral("The points of the digitised model %1 could not be read").arg(name));
}

// Makes a layer between surfaces that already exist; it reads no grid itself. The surfaces come
// from AInfos, so the grid step must have run before.
void TfKalvoraAddDataWizard::ImportModelLayer(int ALayerID, const TekImportGridInfos &AInfos)
{
    const QString sql = QStringLiteral("SELECT\n  *\nFROM\n  Layer\nWHERE\n  (LayerID = :LayerID);");
    const std::vector<std::pair<QString, int>> id{{QStringLiteral("LayerID"), ALayerID}};
    QString name = kv::adddata::CleanObjectName(ModelDBText(sql, id, QStringLiteral("Name")));
    if (name.isEmpty())
        name = QStringLiteral("Layer");
    const QString description = ModelDBText(sql, id, QStringLiteral("Description"));
    // The first top and the first bottom parameter with a grid band.
    TekImportGridInfo *top = nullptr;
    TekImportGridInfo *bottom = nullptr;
    // The flags are kept apart from the pointers because the lookup may find nothing. The first
    // suitable parameter settles the matter even then, and a later one is not tried in its place.
    bool topSeen = false, bottomSeen = false;
    if (TModelDBQuery q = GetModelDBQuery()) {
        q->SQL() = QStringLiteral("SELECT\n  *\nFROM\n  LayerParameter\nWHERE\n  (LayerID = :LayerID);")
                       .split(QLatin1Char('\n'));
        q->ParamByName(QStringLiteral("LayerID"), ALayerID);
        q->Open();
        for (; !q->Eof(); q->Next()) {
            // Rows without a grid or band are passed over before their code is looked at, so they
            // do not count as the first top or bottom.
            const TField grid = q->FieldByName(QStringLiteral("GridID"));
            const TField band = q->FieldByName(QStringLiteral("GridBandNo"));
            if (grid.IsNull() || band.IsNull())
                continue;
            const int code = q->FieldByName(QStringLiteral("LayerParameterTypeCode")).AsInteger();
            // Row order decides, not the code: if a row with code 9 and grid 4 comes before one
            // with code 1 and grid 7, grid 4 gives the top.
            if (!topSeen && (code == 1 || code == 9 || code == 12)) {
                topSeen = true;
                top = AInfos.GetImportGridInfo(grid.AsInteger(), band.AsInteger());
            }
            if (!bottomSeen && (code == 2 || code == 10 || code == 13)) {
                bottomSeen = true;
                bottom = AInfos.GetImportGridInfo(grid.AsInteger(), band.AsInteger());
            }
        }
        q->Close();
    }
    // A top surface is required, and without one no layer is made. This also happens when its band
    // was skipped for its value type. A missing bottom is allowed; the layer then keeps its
    // default colour.
    if (!top)
        return;
    auto *layer = new TekKvFreeformLayer(FParentObject);
    FCreatedProfiles.push_back(layer);
    layer->SetSilentDisplayName(name);
    if (!description.isEmpty())
        layer->SetRemark(description);
    const QString box = kv::adddata::CleanObjectName(cboGroup->currentText());
    const QString layers = QStringLiteral("Layers");
    PlaceInSubGroup(layer, box.isEmpty() ? layers : box, box.isEmpty() ? QString() : layers + QLatin1Char('_') + box);
    // Surfaces are linked by display name, which works because ImportModelGridBand has named them
    // by now.
    layer->SetTopSurfaceName(top->FKvSurface->DisplayName());
    if (bottom) {
        layer->SetBotSurfaceName(bottom->FKvSurface->DisplayName());
        layer->SetColor(bottom->FKvSurface->Color);
    }
    try {
        layer->UpdateMeshObjects();
    } catch (const std::exception &e) {
        // The layer stays; its walls are made again when its surfaces change.
        LogCaught(kModelLog, QStringLiteral("layer walls: ") + QString::fromUtf8(e.what()));
    }
}
