/*
 * Ties listed files and handed-over scene objects to a map layer, a row in the item list, an
 * editor and exports. Giving an item its file or object sets its layer name and, when that works,
 * marks it configured; switching it visible then calls the virtual UpdateGISLayer, which builds or
 * refreshes the layer. The viewer holds the layers, and an item keeps only a raw pointer that
 * doubles as its "visible" state, so the viewer must outlive the items. Grid items draw from a
 * file on disk, geometry and probe items from points in memory. Probe items also keep well fields
 * in a settings file and export their rows as CSV.
 */
#include "ekToolboxItems.h"

#include "kvClassRegistry.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvObject.h"
#include "kvFormatSettings.h"
#include "kvObjectEditors.h"
#include "kvSceneUi.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmTatukUtils.h"
#include "qmColorScale.h"
#include "qmGrid.h"
#include "qmSymbols.h"
#include "qmTypes.h"
#include "qmUtilsCSV.h"

#include <QDebug>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <QSettings>

#include <cmath>
#include <set>

// ---------------------------------------------------------------- base

TekToolboxItem::~TekToolboxItem()
{
    // Destroying an item takes its layer off the map, so the viewer set with SetGIS must still
    // exist at this point.
    FreeLayer();
}

void TekToolboxItem::FreeLayer()
{
    // The viewer frees the layer. Without a viewer the pointer is only dropped.
    if (FGISLayer && FGIS)
        FGIS->Delete(FGISLayer);
    // GISLayerVisible tests just this pointer, so it must be null as soon as the layer is gone.
    FGISLayer = nullptr;
}

void TekToolboxItem::SetFileName(const QString &AValue)
{
    // The layer name starts as the full file name; SetKvObject later puts a readable name there
    // for scene objects.
    FFileName = AValue;
    FGISLayerName = AValue;
}

bool TekToolboxItem::Selected() const
{
    // An item without a list or with row -1 counts as not selected.
    return FListBox && FListBoxIndex >= 0 && FListBox->RowSelected(FListBoxIndex);
}

void TekToolboxItem::SetSelected(bool AValue)
{
    if (FListBox && FListBoxIndex >= 0)
        FListBox->SetRowSelected(FListBoxIndex, AValue);
}

// Shows or hides the item by making or freeing its layer. Asking for the state it already has
// changes nothing on the map, but the row's check box is still brought into line.
void TekToolboxItem::SetGISLayerVisible(bool AValue)
{
    if (AValue && !FGISLayer) {
        // An item that lacks its settings gets its editor first. If it is still not configured
        // afterwards, no layer is made and the check box goes back to unchecked below.
        if (!FConfigured)
            ShowEditor();
        if (FConfigured) {
            UpdateGISLayer(true);
            if (FGIS) {
                // The map's extent must include the new layer before FullExtent can zoom to it.
                FGIS->RecalcExtent();
                // The first layer on the map is shown whole.
                if (FGIS->Count() == 1)
                    FGIS->FullExtent();
            }
        }
    } else if (!AValue && FGISLayer) {
        // The layer goes first, so that the redraw and the new map extent no longer count it.
        FreeLayer();
        if (FGIS) {
            FGIS->InvalidateWholeMap();
            FGIS->RecalcExtent();
        }
    }
    // The check box follows the layer that really exists, not AValue: a failed or declined build
    // leaves the row unchecked. The comparison avoids setting a box that is already right.
    if (FListBox && FListBoxIndex >= 0 && FListBox->RowChecked(FListBoxIndex) != (FGISLayer != nullptr))
        FListBox->SetRowChecked(FListBoxIndex, FGISLayer != nullptr);
}

bool TekToolboxItem::GetViewFileEnabled() const
{
    // The path is checked on disk at each call, so a file deleted meanwhile turns the viewer
    // command off.
    return !FFileName.isEmpty() && QFileInfo::exists(FFileName);
}

void TekToolboxItem::ViewFile()
{
    if (!QFileInfo::exists(FFileName))
        return;
    // Without a scene user interface the call does nothing.
    if (IekKvSceneUi *ui = SceneUi())
        ui->ShowTextFile(FFileName);
}

// ---------------------------------------------------------------- grid

TekToolboxItemGrid::TekToolboxItemGrid()
    : FColorScale(std::make_unique<TqmColorScale>()), FSymbols(std::make_unique<TqmSymbols>())
{
}

// Defined here because the header only forward-declares TGrid, TqmColorScale and TqmSymbols, and
// the unique_ptr members need the complete types to delete them.
TekToolboxItemGrid::~TekToolboxItemGrid() = default;

TGridValueType TekToolboxItemGrid::ToolboxValueType()
{
    // The general setting "Internal 2D Grid Value Type" of the toolbox.
    const TekKalvoraGlobal *g = KalvoraGlobal();
    const TGridValueType t = g ? g->GridValueTypeTB() : TGridValueType::gvtDouble;
    // Maps every setting other than single to double, so grids are opened with one of just two
    // value types. Double also applies when there are no global settings.
    return t == TGridValueType::gvtSingle ? TGridValueType::gvtSingle : TGridValueType::gvtDouble;
}

// Opens the grid's header and prepares the default display. When the file cannot be opened the
// user is told, Grid() is null, and the configured flag stays as it was, so a new item remains
// unconfigured.
void TekToolboxItemGrid::SetFileName(const QString &AValue)
{
    TekToolboxItem::SetFileName(AValue);
    // The former grid is released before the new file is opened; after a failure the item never
    // shows data of the old file under the new name.
    FGrid.reset();
    try {
        // The second argument true reads the header only; node values are loaded when something
        // needs them.
        FGrid = std::make_unique<TGrid>(AValue, true, ToolboxValueType());
    } catch (const std::exception &e) {
        qWarning() << "Toolbox: opening the grid" << AValue << "failed:" << e.what();
        FGrid.reset();
        AskUser(QStringLiteral("Could not open the grid file ") + AValue + QStringLiteral(": ")
                    + QString::fromUtf8(e.what()),
                TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    if (FGrid->IsBlankValue(FGrid->MinValue()) || FGrid->IsBlankValue(FGrid->MaxValue())) {
        // Text formats store no value range in their header: read it once.
        try {
            // This full copy lives only inside the try block, so the memory for all nodes is
            // released once the range is copied. If reading fails, the range stays blank and the
            // item is still usable.
            TGrid full(AValue, false, ToolboxValueType());
            FGrid->SetMinValue(full.MinValue());
            FGrid->SetMaxValue(full.MaxValue());
        } catch (const std::exception &e) {
            qWarning() << "Toolbox: reading the values of" << AValue << "failed:" << e.what();
        }
    }
    // While a file is being replaced, the slice, symbols and colours the user chose are kept.
    if (!FIsReplacing) {
        // Starts at the middle slice by integer division: 11 nodes in Z give index 5, and 10 nodes
        // also give 5.
        if (FGrid->Is3D())
            FSliceIndex = FGrid->NumNodesZ() / 2;
        // Discrete grids are drawn with symbols per value, others with a colour scale. A scale
        // that already has nodes is left alone.
        if (FGrid->Discrete())
            FSymbols->InitPredefined(QStringLiteral("Jupiter Extended"));
        else if (FColorScale->ColorNodes().Count() == 0)
            FColorScale->InitGrayScale(FGrid->MinValue(), FGrid->MaxValue(), 15);
    }
    FConfigured = true;
}

QString TekToolboxItemGrid::Description() const
{
    if (!FGrid)
        return FFileName + QStringLiteral(" (not readable)");
    // The C locale gives a point as decimal sign whatever the system language. Numbers carry up to
    // 10 significant digits, so 1234567.25 appears in full.
    const QLocale c = QLocale::c();
    auto n = [&](double v) { return c.toString(v, 'g', 10); };
    // The .grd3 suffix counts too, so such a file is described with its Z size even when Is3D says
    // no. ExportDialog chooses its dialog by the same test.
    const bool is3D =
        FGrid->Is3D() || QFileInfo(FFileName).suffix().compare(QLatin1String("grd3"), Qt::CaseInsensitive) == 0;
    QString s = is3D ? QStringLiteral("3D grid %1 x %2 x %3 nodes")
                           .arg(FGrid->NumNodesX())
                           .arg(FGrid->NumNodesY())
                           .arg(FGrid->NumNodesZ())
                     : QStringLiteral("2D grid %1 x %2 nodes").arg(FGrid->NumNodesX()).arg(FGrid->NumNodesY());
    s += QStringLiteral(", X %1 - %2, Y %3 - %4")
             .arg(n(FGrid->MinX()), n(FGrid->MaxX()), n(FGrid->MinY()), n(FGrid->MaxY()));
    if (is3D)
        s += QStringLiteral(", Z %1 - %2").arg(n(FGrid->MinZ()), n(FGrid->MaxZ()));
    s += QStringLiteral(", values %1 - %2").arg(n(FGrid->MinValue()), n(FGrid->MaxValue()));
    return s;
}

void TekToolboxItemGrid::ExportDialog()
{
    if (!FGrid)
        return;
    // The item's own file is passed as the list of names the dialog must refuse as a target.
    const QStringList block{FFileName};
    QString written;
    const bool is3D =
        FGrid->Is3D() || QFileInfo(FFileName).suffix().compare(QLatin1String("grd3"), Qt::CaseInsensitive) == 0;
    try {
        if (!is3D) {
            // A 2D layer can be opened straight from the grid file, so it is off the map while the
            // dialog runs. It is put back only if it was shown before.
            const bool visible = GISLayerVisible();
            SetGISLayerVisible(false);
            written =
                FGrid->ExportDialog2D(QStringLiteral("Export 2D Grid"), QStringLiteral("Can not overwrite!"), &block);
            SetGISLayerVisible(visible);
        } else {
            written =
                FGrid->ExportDialog3D(QStringLiteral("Export 3D Grid"), QStringLiteral("Can not overwrite!"), &block);
        }
    } catch (const std::exception &e) {
        qWarning() << "Toolbox: exporting" << FFileName << "failed:" << e.what();
        AskUser(QString::fromUtf8(e.what()), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
    // The item keeps only the header in memory.
    if (!FGrid->HeaderOnly())
        FGrid->UnloadData();
    // An empty name means nothing was written, so no success message appears.
    if (!written.isEmpty() && QFileInfo::exists(written))
        AskUser(QStringLiteral("Export complete: ") + written, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

// Rebuilds the layer from the file, keeping its place in the drawing order and the visible part of
// the map. With ACanCreateNew false an existing layer is refreshed but none is created.
void TekToolboxItemGrid::UpdateGISLayer(bool ACanCreateNew)
{
    if (!FGIS)
        return;
    // This format gets no layer, whatever the answer. Yes only opens the export; the item keeps
    // pointing at the old file.
    if (FGrid && FGrid->GridFileFormat() == TGridFileFormat::gffVerticalMapper) {
        if (AskUser(QStringLiteral("The grid file seems to be a Vertical Mapper grid file: ") + FFileName
                        + QStringLiteral("\nThis file format has not yet been implemented in the Toolbox map.\n\n"
                                         "Do you want to convert the file to one of the supported formats now?"),
                    TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
            == TModalResult::mrYes) {
            ExportDialog();
            if (FGrid && !FGrid->HeaderOnly())
                FGrid->UnloadData();
        }
        return;
    }
    // Taken before the old layer is removed and restored at the end, so a rebuild, for instance
    // after a change of slice, does not move the user's view.
    const TkvGisExtent visible = FGIS->VisibleExtent();
    int oldPos = -1;
    if (FGISLayer) {
        oldPos = FGIS->IndexOf(FGISLayer);
        // Must come before the slice is written: the old layer may be showing the very slice file
        // that is rewritten below.
        FreeLayer();
        // Replacing a layer that was there is always allowed, even for a mere refresh.
        ACanCreateNew = true;
    }
    if (!ACanCreateNew || !QFileInfo::exists(FFileName) || !FGrid)
        return;
    auto layer = std::make_unique<TkvGisLayerPixel>();
    layer->Name = FGISLayerName;
    layer->Caption = QFileInfo(FFileName).fileName();
    // Without data the layer has no extent (it must not widen the map's).
    layer->SetExtent(TkvGisExtent::Empty());

    // Stays empty for 2D formats the map is not given and for a failed slice. The layer is then
    // added without data, and the item still counts as visible.
    QString dataFile;
    // Declared outside the try block because symbols may point to it until the layer has been
    // styled.
    TqmSymbols sliceSymbols;
    const TqmSymbols *symbols = FSymbols.get();
    {
        kv::TWaitCursor wait;
        if (!FGrid->Is3D()) {
            switch (FGrid->GridFileFormat()) {
            case TGridFileFormat::gffSurferASCII:
            case TGridFileFormat::gffSurferBin7:
            case TGridFileFormat::gffArcASCII: dataFile = FFileName; break;
            // Other 2D formats leave dataFile empty.
            default: break;
            }
        } else {
            try {
                // A separate header-only grid extracts the slice, so the item's own FGrid is not
                // touched.
                TGrid grid3(FFileName, true, ToolboxValueType());
                std::unique_ptr<TGrid> slice = grid3.ExtractGridSlice(FSliceIndex);
                // A null slice leaves dataFile empty, so the layer is added without data.
                if (slice) {
                    const TekKalvoraGlobal *g = KalvoraGlobal();
                    const QString folder = g && !g->TempDir().isEmpty() ? g->TempDir() : QDir::tempPath();
                    // Named per source folder too: grids of one file name in
                    // different folders get slice files of their own.
                    const QFileInfo source(FFileName);
                    const QString key = QString::fromLatin1(
                        QCryptographicHash::hash(source.absolutePath().toUtf8(), QCryptographicHash::Sha1)
                            .toHex()
                            .left(10));
                    // Slice 5 of "top.v2.grd3" becomes "Slice_5_top.v2_" plus ten hex digits of
                    // the folder's hash plus ".grd". Showing the same slice again rewrites the
                    // same file instead of adding another.
                    dataFile = QDir(folder).filePath(QStringLiteral("Slice_%1_").arg(FSliceIndex)
                                                     + source.completeBaseName() + u'_' + key + QStringLiteral(".grd"));
                    slice->SaveSurferBinary7(dataFile);
                    if (FGrid->Discrete()) {
                        // Only the symbols the slice uses.
                        std::set<qint64> used;
                        for (int y = 0; y < slice->NumNodesY(); ++y)
                            for (int x = 0; x < slice->NumNodesX(); ++x)
                                if (!slice->NodeIsBlank(x, y))
                                    used.insert(std::llround(slice->GetValue(x, y)));
                        for (int i = 0; i < FSymbols->Count(); ++i)
                            if (used.count(std::llround(FSymbols->Items(i)->Value()))) {
                                auto *s = new TqmSymbol();
                                s->Assign(FSymbols->Items(i));
                                sliceSymbols.Add(s);
                            }
                        symbols = &sliceSymbols;
                    }
                }
            } catch (const kv::EKvError &) {
                LogCaught(QStringLiteral("Toolbox grid item"), QStringLiteral("writing the slice of ") + FFileName);
                // The name was set before the write, so a partly written file could exist.
                // Clearing it keeps that file off the map.
                dataFile.clear();
            }
        }
        if (!dataFile.isEmpty() && QFileInfo::exists(dataFile)) {
            layer->Path = dataFile;
            // The layer must be open before symbols or colours are applied to it.
            if (Tatuk_OpenLayer(*FGIS, layer.get())) {
                if (FGrid->Discrete())
                    Tatuk_ApplySymbols(layer.get(), *symbols);
                else
                    Tatuk_ApplyColorScale(layer.get(), FColorScale.get());
            } else {
                // Opening may have changed the extent before it failed; it is emptied again so
                // that the layer does not widen the map's.
                layer->SetExtent(TkvGisExtent::Empty());
            }
        }
    }
    // The viewer takes the layer over; from here on the item holds only the raw pointer.
    FGISLayer = FGIS->Add(std::move(layer));
    if (oldPos >= 0)
        FGIS->Move(FGISLayer, oldPos);
    FGIS->InvalidateWholeMap();
    // Empty when the map showed nothing before, in which case there is no view to restore.
    if (!visible.IsEmpty())
        FGIS->SetVisibleExtent(visible);
}

// ---------------------------------------------------------------- misc grids

void TekToolboxItemTatukGrid::UpdateGISLayer(bool)
{
    // The flag is ignored: a layer is made whenever the file can be opened. ShowEditor calls this
    // too, which is how such an item becomes configured the first time it is switched on.
    if (!FGIS)
        return;
    const TkvGisExtent visible = FGIS->VisibleExtent();
    int oldPos = -1;
    if (FGISLayer) {
        oldPos = FGIS->IndexOf(FGISLayer);
        FreeLayer();
    }
    if (!QFileInfo::exists(FFileName))
        return;
    FGISLayer = Tatuk_AddLayerFile(*FGIS, FFileName);
    // A file that cannot be opened leaves the item without a layer and does not mark it
    // configured, so its check box is cleared.
    if (!FGISLayer)
        return;
    FGISLayer->Name = FGISLayerName;
    FGISLayer->Caption = QFileInfo(FFileName).fileName();
    FConfigured = true;
    if (oldPos >= 0)
        FGIS->Move(FGISLayer, oldPos);
    FGIS->InvalidateWholeMap();
    if (!visible.IsEmpty())
        FGIS->SetVisibleExtent(visible);
}

// ---------------------------------------------------------------- geometry

TekToolboxItemGeometry::TekToolboxItemGeometry() : FCoords(std::make_unique<TqmCoords>()) {}
TekToolboxItemGeometry::~TekToolboxItemGeometry() = default;

TqmCoords *TekToolboxItemGeometry::Coords()
{
    // Reads the points afresh on each call. The result belongs to the item, and its content is
    // replaced by the next read, so callers should not keep pointers to single points.
    ReadCoords();
    return FCoords.get();
}

bool TekToolboxItemGeometry::ReadCoords()
{
    // The base class has no source of points. It reports success with an empty list, and
    // UpdateGISLayer then shows an empty layer; derived classes fill the list.
    FCoords->Clear();
    return true;
}

namespace {

// The in-memory point, line or polygon layer of an item: made when missing
// (and allowed), emptied when there; nil without a layer.
TkvGisLayerVector *GeometryLayer(TGIS_Viewer *AGIS, TGIS_Layer *&ALayer, bool ACanCreateNew, const QString &AName,
                                 const QString &AFileName)
{
    // Reusing the layer keeps its place in the drawing order. The cast holds because the items
    // that call this get their layer only from the code below, which makes a vector layer.
    if (ALayer) {
        auto *v = static_cast<TkvGisLayerVector *>(ALayer);
        v->ClearShapes();
        v->SetMustSave(false);
        return v;
    }
    if (!ACanCreateNew)
        return nullptr;
    auto layer = std::make_unique<TkvGisLayerVector>();
    layer->Name = AName;
    layer->Caption = AFileName.isEmpty() ? QString() : QFileInfo(AFileName).fileName();
    layer->Viewer = &AGIS->Gis();
    // ALayer refers to the item's own pointer, so the item counts as visible from this assignment
    // on.
    ALayer = AGIS->Add(std::move(layer));
    return static_cast<TkvGisLayerVector *>(ALayer);
}

// Points become one shape each, while a line or polygon is one shape with a single part through
// all points in list order. Three points thus give three point shapes or one three-cornered
// polygon. The layer must have been emptied before, because shapes are added to what is there.
void AddShape(TkvGisLayerVector *ALayer, TkvGisShapeType AType, const std::vector<TkvGisPoint> &APoints)
{
    ALayer->SupportedShapes = {AType};
    ALayer->DefaultShapeType = AType;
    if (AType == TkvGisShapeType::stPoint) {
        for (const TkvGisPoint &p : APoints) {
            TkvGisShape *s = ALayer->CreateShape(AType);
            s->AddPart();
            s->AddPoint(p.X, p.Y);
        }
    } else if (!APoints.empty()) {
        // An empty list makes no line or polygon at all, not a shape without points.
        TkvGisShape *s = ALayer->CreateShape(AType);
        s->AddPart();
        for (const TkvGisPoint &p : APoints)
            s->AddPoint(p.X, p.Y);
    }
    // Comes after the points are added, since the extent is worked out from them.
    ALayer->RecalcExtent();
    // An in-memory layer has nothing to save.
    ALayer->SetMustSave(false);
}

} // namespace

void TekToolboxItemGeometry::UpdateGISLayer(bool ACanCreateNew)
{
    if (!FGIS)
        return;
    // The layer is emptied before the points are read, so a failed read leaves an empty layer on
    // the map, not outdated shapes.
    TkvGisLayerVector *layer = GeometryLayer(FGIS, FGISLayer, ACanCreateNew, FGISLayerName, FFileName);
    if (!layer)
        return;
    {
        kv::TWaitCursor wait;
        if (ReadCoords()) {
            std::vector<TkvGisPoint> points;
            points.reserve(size_t(FCoords->Count()));
            // Easting is the map's X and northing its Y.
            for (int i = 0; i < FCoords->Count(); ++i)
                points.push_back({FCoords->GetItem(i)->Easting(), FCoords->GetItem(i)->Northing()});
            const TkvGisShapeType type = FGeometryType == TekGeometryType::gtPoint  ? TkvGisShapeType::stPoint
                                         : FGeometryType == TekGeometryType::gtLine ? TkvGisShapeType::stArc
                                                                                    : TkvGisShapeType::stPolygon;
            AddShape(layer, type, points);
        }
    }
    FGIS->InvalidateWholeMap();
}

bool TekToolboxItemCSV::GetEditorEnabled() const
{
    // The key must match the one ShowEditor passes to the registry.
    return KvObjectEditors().Has(QStringLiteral("TekToolboxItemCSV"));
}

void TekToolboxItemCSV::ShowEditor()
{
    if (!QFileInfo::exists(FFileName)) {
        AskUser(QStringLiteral("File does not exist: ") + FFileName, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return;
    }
    KvObjectEditors().CreatePart<TekToolboxItemCSV>(QStringLiteral("TekToolboxItemCSV"), this);
}

bool TekToolboxItemCSV::ReadCoords()
{
    // Cleared first, so a missing file does not leave the points of an earlier read behind.
    FCoords->Clear();
    if (!QFileInfo::exists(FFileName))
        return false;
    try {
        return ReadCSVCoords(FFileName, Delimiter, DecimalSeperator, FieldNameX, FieldNameY, FieldNameZ, FieldNameV,
                             QString(), FieldNameID, FCoords.get());
    } catch (const std::exception &e) {
        // A read error is logged and returned as false without a message box, since this also runs
        // during map updates.
        qWarning() << "Toolbox: reading the points of" << FFileName << "failed:" << e.what();
        return false;
    }
}

TqmCoords *TekToolboxItemCSV::GetPointData(bool, QString &GetPointDataInfo)
{
    // A new list that the caller owns, separate from FCoords, so the points behind the map stay as
    // they are. It is returned even if the file is missing or unreadable, and is then possibly
    // empty but never null.
    auto *coords = new TqmCoords();
    if (QFileInfo::exists(FFileName)) {
        try {
            ReadCSVCoords(FFileName, Delimiter, DecimalSeperator, FieldNameX, FieldNameY, FieldNameZ, FieldNameV,
                          QString(), FieldNameID, coords);
        } catch (const std::exception &e) {
            qWarning() << "Toolbox: reading the points of" << FFileName << "failed:" << e.what();
        }
    }
    // Reports the column the values stand for: the value column, or the Z column when no value
    // column is chosen.
    GetPointDataInfo = FieldNameV.isEmpty() ? FieldNameZ : FieldNameV;
    return coords;
}

void TekToolboxItemKvObject::SetKvObject(TekKvObject *AValue)
{
    // The object is only referenced and must outlive the item or be replaced here before it goes.
    FKvObject = AValue;
    if (!AValue)
        return;
    const QString cls = AValue->ClassName();
    // The class name decides the geometry: a region is a polygon, a profile a line. A name with
    // neither leaves the type as it was, which is points for a new item.
    if (cls.contains(QLatin1String("Region")))
        FGeometryType = TekGeometryType::gtPolygon;
    else if (cls.contains(QLatin1String("Profile")))
        FGeometryType = TekGeometryType::gtLine;
    FGISLayerName = GetKvObjectTypeName(cls) + u'_' + AValue->DisplayName();
    FConfigured = true;
}

bool TekToolboxItemKvObject::ReadCoords()
{
    FCoords->Clear();
    if (!FKvObject)
        return false;
    // GetPointData hands over a list that is freed here. A null result counts as success without
    // points.
    std::unique_ptr<TqmCoords> copy(FKvObject->GetPointData());
    if (copy)
        for (int i = 0; i < copy->Count(); ++i)
            FCoords->AddNew(copy->GetItem(i));
    return true;
}

// ---------------------------------------------------------------- probe logs

QString TekToolboxItemProbe::IniFileName() const
{
    const QFileInfo fi(FFileName);
    // Only the last suffix is replaced: "/logs/B12.a.inf" gives "/logs/B12.a.ini".
    return fi.absolutePath() + u'/' + fi.completeBaseName() + QStringLiteral(".ini");
}

void TekToolboxItemProbe::LoadIni()
{
    if (!QFileInfo::exists(FFileName))
        return;
    // The log's base name stands in for a missing number or name, while missing coordinates keep
    // the values the item has now.
    const QString base = QFileInfo(FFileName).completeBaseName();
    QSettings ini(IniFileName(), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Well"));
    BoreHoleNo = ini.value(QStringLiteral("BoreHoleNo"), base).toString();
    BoreHoleName = ini.value(QStringLiteral("BoreHoleName"), base).toString();
    Easting = ini.value(QStringLiteral("Easting"), Easting).toDouble();
    Northing = ini.value(QStringLiteral("Northing"), Northing).toDouble();
    Elevation = ini.value(QStringLiteral("Elevation"), Elevation).toDouble();
}

void TekToolboxItemProbe::SaveIni()
{
    // No settings file is created for a log that does not exist.
    if (!QFileInfo::exists(FFileName))
        return;
    QSettings ini(IniFileName(), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Well"));
    ini.setValue(QStringLiteral("BoreHoleNo"), BoreHoleNo);
    ini.setValue(QStringLiteral("BoreHoleName"), BoreHoleName);
    ini.setValue(QStringLiteral("Easting"), Easting);
    ini.setValue(QStringLiteral("Northing"), Northing);
    ini.setValue(QStringLiteral("Elevation"), Elevation);
    // Writes the values to disk now, not at some later time.
    ini.sync();
}

bool TekToolboxItemProbe::ExportCSV(const QString &AFileName)
{
    QStringList lines;
    AddExport(lines);
    // QSaveFile replaces the target only on commit, so a failed export leaves an existing file
    // unchanged. A write error also makes commit return false.
    QSaveFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    return f.commit();
}

bool TekToolboxItemGrid::GetEditorEnabled() const
{
    return FGrid && QFileInfo::exists(FFileName) && KvObjectEditors().Has(QStringLiteral("TekToolboxItemGrid"));
}

void TekToolboxItemGrid::ShowEditor()
{
    if (!QFileInfo::exists(FFileName)) {
        AskUser(QStringLiteral("File does not exist: ") + FFileName, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return;
    }
    KvObjectEditors().CreatePart<TekToolboxItemGrid>(QStringLiteral("TekToolboxItemGrid"), this);
}

// Counts non-blank nodes by value class in one pass, then prints counts, shares and the bands
// around 0 as text lines.
QStringList ToolboxGridStatistics(const TGrid &AGrid)
{
    static constexpr double kBounds[18] = {-25, -20, -10, -5,  -2.5, -1, -0.5, -0.1, 0,
                                           0.1, 0.5, 1,   2.5, 5,    10, 20,   25,   100000};
    std::array<qint64, 18> counts{};
    qint64 total = 0;
    // A 2D grid may report no Z nodes; at least one layer is always read.
    const int nx = AGrid.NumNodesX(), ny = AGrid.NumNodesY(), nz = std::max(1, int(AGrid.NumNodesZ()));
    for (int x = 0; x < nx; ++x)
        for (int y = 0; y < ny; ++y)
            for (int z = 0; z < nz; ++z) {
                const double v = AGrid.GetValue(x, y, z);
                if (AGrid.IsBlankValue(v))
                    continue;
                ++total;
                // Finds the first bound above v, so class i holds values from bound i-1 up to but
                // not including bound i. For 0.3 that bound is 0.5 at index 10, the class "0.1 to
                // 0.5". Exactly 0 goes to class 9, "0 to 0.1".
                const double *b = std::upper_bound(std::begin(kBounds), std::end(kBounds), v);
                if (b != std::end(kBounds))
                    ++counts[size_t(b - std::begin(kBounds))];
            }
    const auto num = [](double AValue) { return FloatToStrGeneral(AValue); };
    const auto share = [total](qint64 ACount) {
        // A grid with only blank nodes gives 0 percent instead of a division by zero; 3 of 8 nodes
        // give 37.5.
        return FloatToStrFixed(total > 0 ? 100.0 * double(ACount) / double(total) : 0.0, 2) + QStringLiteral(" %");
    };
    const QString line(22, u'-');
    const auto classText = [&](int i) {
        // The first class has no lower bound to print, and the last is printed as open above 25.
        if (i == 0)
            return QStringLiteral("< ") + num(kBounds[0]);
        if (i == 17)
            return QStringLiteral("> ") + num(kBounds[16]);
        return num(kBounds[i - 1]) + QStringLiteral(" to ") + num(kBounds[i]);
    };
    QStringList r{QStringLiteral("Grid cells with value = ") + QString::number(total), line};
    for (int i = 0; i < 18; ++i)
        r << classText(i) + QStringLiteral(" = ") + QString::number(counts[size_t(i)]);
    r << line;
    for (int i = 0; i < 18; ++i)
        r << classText(i) + QStringLiteral(" = ") + share(counts[size_t(i)]);
    // The bands around 0: classes 8-9, 7-10, 6-11 and 5-12.
    for (int k = 0; k < 4; ++k) {
        // Each step adds one class on both sides: k = 0 sums classes 8 and 9, "-0.1 to 0.1", and k
        // = 3 sums classes 5 to 12, "-2.5 to 2.5". The lower label is the bound before the first
        // class, hence from - 1.
        const int from = 8 - k, to = 9 + k;
        qint64 n = 0;
        for (int i = from; i <= to; ++i)
            n += counts[size_t(i)];
        r << line
          << num(kBounds[from - 1]) + QStringLiteral(" to ") + num(kBounds[to]) + QStringLiteral(" = ") + share(n);
    }
    return r;
}

bool ProbeLogsHaveSameColumns(const std::vector<const TekToolboxItemProbe *> &AItems)
{
    QString last;
    for (size_t i = 0; i < AItems.size(); ++i) {
        const QString header = AItems[i]->ExportLines().value(0);
        // Comparing neighbours is enough, because equal pairs along the whole list make all
        // headers equal. No item or a single one gives true.
        if (i > 0 && header.compare(last, Qt::CaseInsensitive) != 0)
            return false;
        last = header;
    }
    return true;
}

bool ExportProbeLogsCSV(const std::vector<const TekToolboxItemProbe *> &AItems, const QString &AFileName,
                        QString &AError)
{
    AError.clear();
    // With nothing to export the result is false but AError stays empty, so a caller cannot rely
    // on the text alone to detect failure.
    if (AItems.empty())
        return false;
    if (!ProbeLogsHaveSameColumns(AItems)) {
        AError = QStringLiteral("All exported files must contain the same data columns when exporting to a single "
                                "file!\n\n");
        return false;
    }
    QStringList lines;
    for (size_t i = 0; i < AItems.size(); ++i) {
        QStringList own = AItems[i]->ExportLines();
        // Only the first log keeps its header. This relies on AddExport putting exactly one header
        // line first.
        if (i > 0 && !own.isEmpty())
            own.removeFirst();
        lines << own;
    }
    QSaveFile f(AFileName);
    // The steps run in order and stop at the first failure; without a commit the target file stays
    // as it was.
    if (!f.open(QIODevice::WriteOnly)
        || f.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8()) < 0 || !f.commit()) {
        AError = QStringLiteral("Cannot write the file ") + AFileName;
        return false;
    }
    return true;
}

namespace {
// Gives the file of the same base name with another suffix, or an empty string if there is none:
// "/logs/B12.inf" with ".gas" looks for "/logs/B12.gas".
QString Companion(const QString &AFile, const char *AExt)
{
    const QFileInfo fi(AFile);
    const QString p = fi.absolutePath() + u'/' + fi.completeBaseName() + QLatin1String(AExt);
    return QFileInfo::exists(p) ? p : QString();
}
} // namespace

void TekToolboxItemProbe::SetFileName(const QString &AValue)
{
    // Must come first, because LoadIni and SaveIni take their path from FFileName.
    TekToolboxItem::SetFileName(AValue);
    SetCompanions(AValue);
    // Loading before saving keeps the stored well fields; saving then writes out defaults for
    // those that were missing.
    LoadIni();
    SaveIni();
    FConfigured = true;
    OpenLog(AValue);
}

void TekToolboxItemProbe::UpdateGISLayer(bool ACanCreateNew)
{
    if (!FGIS)
        return;
    TkvGisLayerVector *layer = GeometryLayer(FGIS, FGISLayer, ACanCreateNew, FGISLayerName, FFileName);
    if (!layer)
        return;
    // Uses the coordinates as they are now, so call this again after the well has been moved.
    AddShape(layer, TkvGisShapeType::stPoint, {{Easting, Northing}});
    FGIS->InvalidateWholeMap();
}

bool TekToolboxItemProbe::GetEditorEnabled() const
{
    // The key comes from the derived class, so each kind of log can have its own editor.
    return KvObjectEditors().Has(EditorKey());
}

void TekToolboxItemProbe::ShowEditor()
{
    if (!QFileInfo::exists(FFileName)) {
        AskUser(QStringLiteral("File does not exist: ") + FFileName, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return;
    }
    // The editor is created for the common probe type, while the key picks the one for the
    // concrete class.
    KvObjectEditors().CreatePart<TekToolboxItemProbe>(EditorKey(), this);
}

void TekToolboxItemINF::SetCompanions(const QString &AFileName)
{
    FileNameGAS = Companion(AFileName, ".gas");
    FileNameDAT = Companion(AFileName, ".dat");
}

void TekToolboxItemINF::OpenLog(const QString &AFileName)
{
    // Replaces and frees the log opened before, so pointers obtained from GeoProbeINF do not
    // survive a new file name.
    FGeoProbeINF = std::make_unique<TqmGeoProbeINF>(AFileName);
}

void TekToolboxItemINF::AddExport(QStringList &ALines) const
{
    // Without an open log nothing is added, not even a header.
    if (!FGeoProbeINF)
        return;
    // The header has to come before the rows, because the merged export drops the first line of
    // later logs.
    FGeoProbeINF->AddExportHeaderCSV(ALines);
    FGeoProbeINF->AddExportLinesCSV(ALines, Easting, Northing, BoreHoleNo);
}

void TekToolboxItemNFO::SetCompanions(const QString &AFileName)
{
    FileNameMIP = Companion(AFileName, ".mip");
}

void TekToolboxItemNFO::OpenLog(const QString &AFileName)
{
    FGeoProbeNFO = std::make_unique<TqmGeoProbeNFO>(AFileName);
}

void TekToolboxItemNFO::AddExport(QStringList &ALines) const
{
    // Follows the same pattern as the INF item: no open log gives no lines, otherwise header
    // first, then rows with the well's position and number.
    if (!FGeoProbeNFO)
        return;
    FGeoProbeNFO->AddExportHeaderCSV(ALines);
    FGeoProbeNFO->AddExportLinesCSV(ALines, Easting, Northing, BoreHoleNo);
}

// ---------------------------------------------------------------- list

int TekToolboxItems::Add(TekToolboxItem *AItem)
{
    // An owning list takes the pointer over from here. Duplicates are not checked, so an item must
    // be added only once or it would be deleted twice.
    FItems.push_back(AItem);
    return int(FItems.size()) - 1;
}

void TekToolboxItems::Remove(TekToolboxItem *AItem)
{
    for (auto it = FItems.begin(); it != FItems.end(); ++it)
        if (*it == AItem) {
            // Taken out before it is deleted, so the list never holds a dangling pointer. The
            // return is needed because erase invalidates the iterator. An item that is not in the
            // list is left alone and not freed.
            FItems.erase(it);
            if (FOwnsObjects)
                delete AItem;
            return;
        }
}

void TekToolboxItems::Clear()
{
    // Deleting items also removes their layers, so an owning list must be cleared or destroyed
    // while the viewer still exists.
    if (FOwnsObjects)
        for (TekToolboxItem *i : FItems)
            delete i;
    FItems.clear();
}

TekToolboxItem *TekToolboxItems::GetToolboxItem(const QString &AFileName) const
{
    // Items without a file name, such as scene objects, are skipped and can never match.
    for (TekToolboxItem *i : FItems)
        if (!i->FileName().isEmpty() && SameFileName(i->FileName(), AFileName))
            return i;
    return nullptr;
}

TekToolboxItem *TekToolboxItems::GetToolboxItem(const TekKvObject *AKvObject) const
{
    // The cast passes over items of other kinds. A null argument finds the first scene-object item
    // that has no object set.
    for (TekToolboxItem *i : FItems)
        if (auto *k = dynamic_cast<TekToolboxItemKvObject *>(i); k && k->KvObject() == AKvObject)
            return i;
    return nullptr;
}
