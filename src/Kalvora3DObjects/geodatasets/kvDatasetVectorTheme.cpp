/*
 * Reads one vector file, shape or TAB, into a layer and derives the rest from it: point
 * coordinates, field names, an attribute table, the preview picture and the metadata. The
 * five-argument GetData is the centre; the other readers call it and treat nullptr as "nothing to
 * show", because it has already reported the exceptions it caught. Metadata is refreshed as a side
 * effect of that read when it is marked as due, and UpdateMetaData sets that mark. Selection
 * happens through the layer's spatial and attribute filters, while the generated SQL text is for
 * display.
 */
#include "kvDatasetVectorTheme.h"

#include "kvDatasetDialogs.h"
#include "kvDatasetEditors.h"

#include "dataset/kvClientDataSet.h"
#include "dataset/kvDataSet.h"
#include "kvGis.h"
#include "kvKalvoraSettings.h"
#include "kvSQLDialects.h"
#include "kvSqlConnection.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmTypes.h"
#include "qmXMLUtils.h"

#include <cmath>

using SST = TekKvSourceSubType;

namespace {
// An EKvError carries its text as a QString and is returned unchanged; the what() of other
// exceptions is a narrow string and is decoded with the local 8-bit encoding.
QString ErrorText(const std::exception &AError)
{
    if (const auto *k = dynamic_cast<const kv::EKvError *>(&AError))
        return k->Message();
    return QString::fromLocal8Bit(AError.what());
}
// The attribute filter of a stored WHERE text: the user's condition as one
// expression. A ';', a comment or unbalanced parentheses would let the text
// be more than a condition on the file's rows, and raise ESourceError.
QString AttributeFilterOf(const QString &ASQLWhere)
{
    // An empty condition skips both checks and is returned as it is, so a theme without WHERE text
    // is not an error.
    const QString condition = SQLWhereCondition(ASQLWhere);
    if (!condition.isEmpty()
        && (!kv::sql::isSingleStatementWithoutComments(condition, false)
            || !kv::sql::hasBalancedParentheses(condition)))
        throw ESourceError(QStringLiteral("The WHERE text must be one condition without ';', comments or "
                                          "unbalanced parentheses: ")
                           + condition);
    return condition;
}
// Translates the layer's shape type into the one that is stored and shown. A type without a
// counterpart becomes stNull, and stPolylineBox is never a result.
TekKvShapeType ShapeTypeOf(TkvGisShapeType AType)
{
    switch (AType) {
    case TkvGisShapeType::stPoint: return TekKvShapeType::stPoint;
    case TkvGisShapeType::stArc: return TekKvShapeType::stPolyline;
    case TkvGisShapeType::stPolygon: return TekKvShapeType::stPolygon;
    default: return TekKvShapeType::stNull;
    }
}
} // namespace

QString ShapeTypeToString(TekKvShapeType AType)
{
    switch (AType) {
    case TekKvShapeType::stPoint: return QStringLiteral("Point");
    case TekKvShapeType::stPolyline: return QStringLiteral("Polyline");
    case TekKvShapeType::stPolygon: return QStringLiteral("Polygon");
    case TekKvShapeType::stPolylineBox: return QStringLiteral("Polyline Box");
    default: return QStringLiteral("Null");
    }
}

TekKvDatasetVectorTheme::TekKvDatasetVectorTheme()
{
    // GetData tests for the same two subtypes, so a new file format has to be added both here and
    // there.
    FDatasetType = TekKvDatasetType::dstVectorTheme;
    FSourceTypeSet = TekKvSourceTypeSet{TekKvSourceType::stFile};
    FSourceSubTypeSet = TekKvSourceSubTypeSet{SST::sstFileSHP, SST::sstFileTAB};
}

TekKvDatasetVectorTheme::~TekKvDatasetVectorTheme() = default;

void TekKvDatasetVectorTheme::Assign(const TekKvDataset *Other)
{
    TekKvDataset::Assign(Other);
    // The cast yields null for a null pointer and for a dataset of another class; in both cases
    // just the base part has been handled. Self-assignment stops here too.
    const auto *o = dynamic_cast<const TekKvDatasetVectorTheme *>(Other);
    if (!o || o == this)
        return;
    ShapeType = o->ShapeType;
    Fields = o->Fields;
    From = o->From;
    SQLWhere = o->SQLWhere;
    ShapeCount = o->ShapeCount;
    FieldNameID = o->FieldNameID;
    FieldNameZ = o->FieldNameZ;
    ZIsDepth = o->ZIsDepth;
}

// A theme with 12 polygons gives "Shapes=12;Type=Polygon;" followed by the two base class parts.
QString TekKvDatasetVectorTheme::GetInfoString() const
{
    return QStringLiteral("Shapes=") + QString::number(ShapeCount) + QStringLiteral(";Type=")
           + ShapeTypeToString(ShapeType) + QLatin1Char(';') + GetInfoStringExtent() + GetInfoStringLimited();
}

void TekKvDatasetVectorTheme::SaveXML(QDomDocument &Doc, QDomElement &DatasetNode)
{
    TekKvDataset::SaveXML(Doc, DatasetNode);
    XMLWriteString(DatasetNode, QStringLiteral("Fields"), Fields);
    XMLWriteString(DatasetNode, QStringLiteral("From"), From);
    XMLWriteString(DatasetNode, QStringLiteral("SQLWhere"), SQLWhere);
    XMLWriteInteger(DatasetNode, QStringLiteral("ShapeCount"), ShapeCount);
    // The type is stored as its number, so the order of the TekKvShapeType enumerators is part of
    // the file format: inserting one in the middle would change the meaning of saved projects.
    XMLWriteInteger(DatasetNode, QStringLiteral("ShapeType"), int(ShapeType));
    XMLWriteString(DatasetNode, QStringLiteral("FieldNameID"), FieldNameID);
    XMLWriteString(DatasetNode, QStringLiteral("FieldNameZ"), FieldNameZ);
    XMLWriteBool(DatasetNode, QStringLiteral("ZIsDepth"), ZIsDepth);
}

void TekKvDatasetVectorTheme::LoadXML(const QDomDocument &Doc, const QDomElement &DatasetNode, QChar DecimalSep)
{
    TekKvDataset::LoadXML(Doc, DatasetNode, DecimalSep);
    // These three texts and the shape count fall back to empty and zero, not to their current
    // values, when a node is missing. An empty Fields text has the same effect as "*" in
    // GenerateSQL_Preview.
    Fields = XMLReadString(DatasetNode, QStringLiteral("Fields"), QString());
    From = XMLReadString(DatasetNode, QStringLiteral("From"), QString());
    SQLWhere = XMLReadString(DatasetNode, QStringLiteral("SQLWhere"), QString());
    ShapeCount = XMLReadInteger(DatasetNode, QStringLiteral("ShapeCount"), 0);
    const int t = XMLReadInteger(DatasetNode, QStringLiteral("ShapeType"), int(ShapeType));
    // The accepted range 0..4 is that of the enumerators stNull to stPolylineBox and must grow
    // with them. A stored 7, for example, becomes stNull instead of an invalid enum value.
    ShapeType = t >= 0 && t <= 4 ? TekKvShapeType(t) : TekKvShapeType::stNull;
    FieldNameID = XMLReadString(DatasetNode, QStringLiteral("FieldNameID"), FieldNameID);
    FieldNameZ = XMLReadString(DatasetNode, QStringLiteral("FieldNameZ"), FieldNameZ);
    ZIsDepth = XMLReadBool(DatasetNode, QStringLiteral("ZIsDepth"), ZIsDepth);
}

bool TekKvDatasetVectorTheme::ShowConfigEditor()
{
    return ShowDatasetEditor(this);
}

// Reads with the theme's own extent and stored condition. Fields and From are passed empty because
// the full overload does not use them.
std::unique_ptr<TkvGisLayerVector> TekKvDatasetVectorTheme::GetData(bool AIncludeShapes)
{
    return GetData(AIncludeShapes, GetExtent(), QString(), QString(), SQLWhere);
}

// Returns nullptr in silence when there is no source, the source does not open or its subtype is
// neither SHP nor TAB; a std::exception during the read is shown to the user first. The field list
// and FROM text are unnamed parameters because a file is read whole in columns and the filters do
// the selecting.
std::unique_ptr<TkvGisLayerVector> TekKvDatasetVectorTheme::GetData(bool AIncludeShapes, const TqmExtent &AExtent,
                                                                    const QString &, const QString &,
                                                                    const QString &ASQLWhere)
{
    TekKvSource *src = GetSource();
    if (!src)
        return nullptr;
    src->SetOpen(true);
    // The state is read back after SetOpen because a source that could not be opened is noticed
    // here and not by a return value.
    if (!src->GetOpen())
        return nullptr;
    if (src->SourceSubType() != SST::sstFileSHP && src->SourceSubType() != SST::sstFileTAB)
        return nullptr;
    kv::TWaitCursor wait;
    try {
        auto layer = std::make_unique<TkvGisLayerVector>();
        layer->Path = src->Source();
        if (AIncludeShapes) {
            // The filters are set before Open, so that opening reads the selected shapes instead
            // of the whole file. The spatial filter's order is minimum X, minimum Y, maximum X,
            // maximum Y.
            layer->UseSpatialFilter = true;
            layer->SpatialFilter = {AExtent.MinX(), AExtent.MinY(), AExtent.MaxX(), AExtent.MaxY()};
            layer->AttributeFilter = AttributeFilterOf(ASQLWhere);
        } else {
            // Only the structure: no feature passes.
            layer->AttributeFilter = QStringLiteral("FID < 0");
        }
        layer->Open();
        if (MetaDataMustUpdate()) {
            UpdateMetaDataFromLayer(layer.get());
            // The source extent is the whole file's.
            TkvGisLayerVector whole;
            // A second layer without filters is opened because the first holds just the selection:
            // its extent would shrink the source extent to the shapes that passed the filters.
            whole.Path = src->Source();
            whole.Open();
            UpdateExtentSourceFromLayer(&whole);
        }
        return layer;
    } catch (const std::exception &ex) {
        ShowGetDataError(src, ErrorText(ex));
        return nullptr;
    }
}

// Takes count, type and preview from a layer that is already open. The count is that of the layer,
// so it reflects the filters used for reading. A null layer leaves a count of zero and draws
// nothing.
void TekKvDatasetVectorTheme::UpdateMetaDataFromLayer(TkvGisLayerVector *ALayer)
{
    kv::TWaitCursor wait;
    MetaDataUpdated();
    ShapeCount = 0;
    if (!ALayer)
        return;
    // The first shape decides the type for the whole theme. Without shapes the previous type
    // stays.
    if (ALayer->ShapeCount() > 0)
        ShapeType = ShapeTypeOf(ALayer->Shape(0)->ShapeType);
    ShapeCount = ALayer->ShapeCount();
    DrawLayerPreview(ALayer, GetExtent());
}

// Paints the layer over the project's scene extent, not over AExtent; AExtent becomes the frame
// drawn on top, which shows where the selection lies in the scene.
void TekKvDatasetVectorTheme::DrawLayerPreview(TkvGisLayerVector *ALayer, const TqmExtent &AExtent)
{
    if (!ALayer)
        return;
    kv::TWaitCursor wait;
    const TqmExtent &scene = ProjectSettings()->SceneExtent();
    ALayer->Params.MarkerSize = 20;
    ALayer->Params.MarkerColor = Qt::black;
    TkvGisViewer viewer;
    viewer.Add(ALayer);
    const QImage picture = viewer.PaintExtent({scene.MinX(), scene.MinY(), scene.MaxX(), scene.MaxY()},
                                              PreviewBitmap().width(), PreviewBitmap().height(), Qt::white);
    // The viewer is local while the layer belongs to the caller and outlives it. The layer is
    // therefore taken out and its Viewer pointer reset, or it would go on pointing at a destroyed
    // viewer.
    viewer.Remove(ALayer);
    ALayer->Viewer = nullptr;
    TqmExtent whole(&scene);
    DrawPreviewGraphic(picture, whole);
    DrawPreviewFrame(ExtentToPreviewRect(AExtent));
}

// The source extent is cleared first, so a null or empty layer does not leave the old bounds
// behind. True means that the result has both width and height; a single point or a vertical line
// gives false.
bool TekKvDatasetVectorTheme::UpdateExtentSourceFromLayer(const TkvGisLayerVector *ALayer)
{
    TqmExtent &e = ExtentSource();
    e.Clear();
    if (!ALayer)
        return false;
    const TkvGisExtent le = ALayer->Extent();
    if (!le.IsEmpty()) {
        e.SetMinX(le.XMin);
        e.SetMaxX(le.XMax);
        e.SetMinY(le.YMin);
        e.SetMaxY(le.YMax);
    }
    ClearExtentSourceWithoutArea();
    return e.Width() > 0 && e.Height() > 0;
}

void TekKvDatasetVectorTheme::UpdateMetaData()
{
    // The mark makes GetData take its metadata branch. The layer itself is dropped after the read,
    // and the cache is saved just when the read succeeded, so a failed one does not overwrite it.
    SetMetaDataMustUpdate(true);
    if (std::unique_ptr<TkvGisLayerVector> layer = GetData(true))
        SaveCache();
}

// Reduces each shape that is not deleted to its centroid with elevation 0. A null layer gives an
// empty collection, whereas GetData_Points returns nullptr when the file cannot be read.
std::unique_ptr<TqmCoords> TekKvDatasetVectorTheme::LayerToCoords(const TkvGisLayerVector *ALayer) const
{
    kv::TWaitCursor wait;
    auto coords = std::make_unique<TqmCoords>();
    if (!ALayer)
        return coords;
    for (int i = 0; i < ALayer->ShapeCount(); ++i) {
        const TkvGisShape *s = ALayer->Shape(i);
        if (s->IsDeleted)
            continue;
        const TkvGisPoint c = s->Centroid();
        coords->AddNew(c.X, c.Y, 0.0);
    }
    return coords;
}

std::unique_ptr<TqmCoords> TekKvDatasetVectorTheme::GetData_Points()
{
    std::unique_ptr<TkvGisLayerVector> layer = GetData(true);
    if (!layer)
        return nullptr;
    return LayerToCoords(layer.get());
}

void TekKvDatasetVectorTheme::GetFieldNames(QStringList &AStrings, const TFieldTypeSet &AFieldTypes)
{
    kv::TWaitCursor wait;
    // The field definitions are enough here, so no shapes are requested.
    std::unique_ptr<TkvGisLayerVector> layer = GetData(false);
    if (!layer)
        return;
    using F = TFieldType;
    for (const TkvGisField &f : layer->Fields()) {
        bool match = false;
        switch (f.Type) {
        case TkvGisFieldType::ftString: match = AFieldTypes.contains(F::ftString); break;
        case TkvGisFieldType::ftNumber:
            // The file has one whole-number type, so asking for any of these three integer types
            // selects it.
            match = AFieldTypes.contains(F::ftSmallint) || AFieldTypes.contains(F::ftInteger)
                    || AFieldTypes.contains(F::ftWord);
            break;
        case TkvGisFieldType::ftFloat: match = AFieldTypes.contains(F::ftFloat); break;
        case TkvGisFieldType::ftBoolean: match = AFieldTypes.contains(F::ftBoolean); break;
        case TkvGisFieldType::ftDate: match = AFieldTypes.contains(F::ftDate); break;
        }
        // Names are appended to what the list already holds, and a name that is present is not
        // added twice.
        if (match && !AStrings.contains(f.Name))
            AStrings << f.Name;
    }
}

void TekKvDatasetVectorTheme::GenerateSQL_Preview(const TqmExtent &e, QStringList &AList, const QString &AFields,
                                                  const QString &AFrom, const QString &ASQLWhere)
{
    // Whole numbers are written as integers because QString::number on a double switches to
    // exponent form for large values: 1234567.0 would become "1.23457e+06".
    auto num = [](double v) { return QString::number(qint64(v)); };
    AList.clear();
    const QString f = AFields.trimmed();
    AList << QStringLiteral("SELECT")
          << (f.isEmpty() || f == QLatin1String("*") ? QStringLiteral("  *") : QStringLiteral("  ") + AFields)
          << QStringLiteral("FROM") << QStringLiteral("  ") + AFrom << QStringLiteral("WHERE")
          << QStringLiteral("  (X >= ") + num(std::floor(e.MinX())) + QLatin1Char(')') << QStringLiteral("    AND")
          << QStringLiteral("  (X <= ") + num(std::ceil(e.MaxX())) + QLatin1Char(')') << QStringLiteral("    AND")
          << QStringLiteral("  (Y >= ") + num(std::floor(e.MinY())) + QLatin1Char(')') << QStringLiteral("    AND")
          << QStringLiteral("  (Y <= ") + num(std::ceil(e.MaxY())) + QLatin1Char(')');
    SQLAddWhereText(AList, ASQLWhere, true);
    TekKvDataset::EndSQLStatement(AList);
}

void TekKvDatasetVectorTheme::PreviewSQL(const TqmExtent &AExtent, const QString &AFields, const QString &AFrom,
                                         const QString &ASQLWhere)
{
    try {
        QStringList l;
        GenerateSQL_Preview(AExtent, l, AFields, AFrom, ASQLWhere);
        AskUser(l.join(QLatin1Char('\n')), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    } catch (const std::exception &ex) {
        AskUser(ErrorText(ex), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

std::unique_ptr<TClientDataSet> TekKvDatasetVectorTheme::LayerToDataSet(const TkvGisLayerVector &ALayer)
{
    auto rows = std::make_unique<TClientDataSet>();
    const std::vector<TkvGisField> &fields = ALayer.Fields();
    for (const TkvGisField &f : fields) {
        // Text is the fallback, so dates and booleans become string columns. Whole numbers use the
        // 64-bit type, which holds values beyond the 32-bit range.
        TFieldType type = TFieldType::ftString;
        if (f.Type == TkvGisFieldType::ftNumber)
            type = TFieldType::ftLargeint;
        else if (f.Type == TkvGisFieldType::ftFloat)
            type = TFieldType::ftFloat;
        rows->AddFieldDef(f.Name, type);
    }
    // The columns must be defined before the table is created, and in the order of the field list,
    // because the loop below addresses them by that index.
    rows->CreateDataSet();
    for (int i = 0; i < ALayer.ShapeCount(); ++i) {
        const TkvGisShape *shape = ALayer.Shape(i);
        rows->Append();
        for (int c = 0; c < static_cast<int>(fields.size()); ++c)
            rows->SetValue(c, ALayer.GetField(shape, fields[c].Name));
        rows->Post();
    }
    // Goes back to the first row, since appending leaves the cursor at the end.
    rows->First();
    return rows;
}

void TekKvDatasetVectorTheme::PreviewData(const TqmExtent &AExtent, const QString &AFields, const QString &AFrom,
                                          const QString &ASQLWhere)
{
    // Errors of the read were already shown by GetData; the try block below covers building the
    // table and showing it.
    std::unique_ptr<TkvGisLayerVector> layer = GetData(true, AExtent, AFields, AFrom, ASQLWhere);
    if (!layer)
        return;
    try {
        std::unique_ptr<TClientDataSet> rows = LayerToDataSet(*layer);
        ShowDatasetViewer(*rows);
    } catch (const std::exception &ex) {
        ShowGetDataError(GetSource(), ErrorText(ex));
    }
}
