/*
 * Saves and restores the voxel editor settings, voxel materials and map bitmap settings as XML,
 * and finds a voxel's colour or symbol from its dataset record. Each SaveXML appends one named
 * child to the node it is given; the matching LoadXML looks that child up and passes the present
 * scalar values as defaults. SaveToFile and LoadFromFile wrap the editor settings in a document
 * whose root also carries the decimal separator. A material's lookups run between InitProvider,
 * which resolves the field index, and StopProvider, which gives the dataset's controls back.
 */
#include "kvVoxelEditParams.h"

#include "kvErrors.h"
#include "kvFormatSettings.h"
#include "qmXMLUtils.h"

#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QSaveFile>

namespace {

// Hands a list a factory for its concrete entry type T behind the base pointer. The entries are
// deleted through TekVoxelSelectorParam, so that base needs a virtual destructor.
template <typename T> TekVoxelSelectorParams::TCreateParamEvent Maker()
{
    return [] { return std::unique_ptr<TekVoxelSelectorParam>(new T); };
}

// The factory is set before AddNew runs, so the list knows its entry type when the first entries
// are made. A count of 1 adds one entry, 0 adds none. Meant for a new list: entries already there
// are not counted.
void Init(TekVoxelSelectorParams &AList, TekVoxelSelectorParams::TCreateParamEvent AEvent, int AMinCount)
{
    AList.OnCreateParamEvent = std::move(AEvent);
    AList.MinCount = AMinCount;
    for (int i = 0; i < AMinCount; ++i)
        AList.AddNew();
}

} // namespace

// ---------------------------------------------------------------- editor settings

TekKvVoxelEditParams::TekKvVoxelEditParams()
{
    Init(FFreeformFile, Maker<TekVoxelSelectorParamFreeformFile>(), 1);
    Init(FFreeformHori, Maker<TekVoxelSelectorParamFreeformHori>(), 1);
    Init(FFreeformVert, Maker<TekVoxelSelectorParamFreeformVert>(), 1);
    Init(FCoords, Maker<TekVoxelSelectorParamCoord>(), 0);
    Init(FRegions, Maker<TekVoxelSelectorParamRegion>(), 0);
    Init(FGrid3Ds, Maker<TekVoxelSelectorParamGrid3D>(), 1);
    Init(FVoxels, Maker<TekVoxelSelectorParamVoxels>(), 1);
    Init(FSurfaces, Maker<TekVoxelSelectorParamSurface>(), 0);
    // Starting values; LoadXML replaces them only if the settings contain a VoxParams element.
    FVoxParams.SetLodMaxHori(25);
    FVoxParams.SetLodMaxVert(1);
    FVoxParams.SetVoxMethod(TVoxlationMethod::ovmSplit);
    FVoxParams.SetTolerance(0.01);
}

// AParentNode is a copy of a handle to a shared DOM node, so appending to it changes the caller's
// document. With a null parent nothing is created.
void TekKvVoxelEditParams::SaveXML(QDomDocument &AXMLDocument, QDomElement AParentNode, const QString &ANodeName) const
{
    if (AParentNode.isNull())
        return;
    QDomElement n = AXMLDocument.createElement(ANodeName);
    AParentNode.appendChild(n);
    XMLWriteInteger(n, QStringLiteral("SelectedColor"), SelectedColor);
    XMLWriteInteger(n, QStringLiteral("SelectorColor"), SelectorColor);
    XMLWriteFloat(n, QStringLiteral("SelectorAlpha"), SelectorAlpha);
    // These element names are part of the file format and must match the table in LoadXML. A list
    // entered in only one of the two tables is lost on a save and load without any error.
    const std::pair<const char *, const TekVoxelSelectorParams *> lists[] = {
        {"SelectorParamsFreeformFile", &FFreeformFile},
        {"SelectorParamsFreeformHori", &FFreeformHori},
        {"SelectorParamsFreeformVert", &FFreeformVert},
        {"SelectorParamsCoords", &FCoords},
        {"SelectorParamsRegions", &FRegions},
        {"SelectorParamsGrid3Ds", &FGrid3Ds},
        {"SelectorParamsVoxels", &FVoxels},
        {"SelectorParamsSurfaces", &FSurfaces},
    };
    for (const auto &[name, list] : lists) {
        QDomElement c = AXMLDocument.createElement(QString::fromLatin1(name));
        n.appendChild(c);
        list->SaveXML(AXMLDocument, c);
    }
    QDomElement vp = AXMLDocument.createElement(QStringLiteral("VoxParams"));
    n.appendChild(vp);
    FVoxParams.SaveXML(AXMLDocument, vp);
}

void TekKvVoxelEditParams::LoadXML(const QDomDocument &AXMLDocument, const QDomElement &AParentNode,
                                   const QString &ANodeName, QChar AXMLDecimalSep)
{
    const QDomElement n = XMLFindChildNode(AParentNode, ANodeName);
    if (n.isNull())
        return;
    // The current value is the default, so the order of loading matters: settings loaded later
    // overlay the earlier ones.
    SelectedColor = XMLReadInteger(n, QStringLiteral("SelectedColor"), SelectedColor);
    SelectorColor = XMLReadInteger(n, QStringLiteral("SelectorColor"), SelectorColor);
    SelectorAlpha = XMLReadFloat(n, QStringLiteral("SelectorAlpha"), SelectorAlpha, AXMLDecimalSep);
    const std::pair<const char *, TekVoxelSelectorParams *> lists[] = {
        {"SelectorParamsFreeformFile", &FFreeformFile},
        {"SelectorParamsFreeformHori", &FFreeformHori},
        {"SelectorParamsFreeformVert", &FFreeformVert},
        {"SelectorParamsCoords", &FCoords},
        {"SelectorParamsRegions", &FRegions},
        {"SelectorParamsGrid3Ds", &FGrid3Ds},
        {"SelectorParamsVoxels", &FVoxels},
        {"SelectorParamsSurfaces", &FSurfaces},
    };
    for (const auto &[name, list] : lists) {
        const QDomElement c = XMLFindChildNode(n, QString::fromLatin1(name));
        // A list without an element keeps its entries, including those the constructor added.
        if (!c.isNull())
            list->LoadXML(AXMLDocument, c, AXMLDecimalSep);
    }
    const QDomElement vp = XMLFindChildNode(n, QStringLiteral("VoxParams"));
    if (!vp.isNull())
        FVoxParams.LoadXML(AXMLDocument, vp, AXMLDecimalSep);
}

void TekKvVoxelEditParams::SaveToFile(const QString &AFileName) const
{
    QDomDocument doc;
    doc.appendChild(
        doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = doc.createElement(QStringLiteral("Root"));
    doc.appendChild(root);
    // Stored on the root, outside the settings element, because LoadFromFile needs it before it
    // can read any fractional number such as SelectorAlpha.
    XMLWriteDecimalSep(root);
    SaveXML(doc, root, QStringLiteral("VoxelEditorSettings"));
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
    // open or write leaves an existing file as it was. The conditions run left to right, and
    // commit is reached only after a successful write.
    QSaveFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(doc.toByteArray(2)) < 0 || !f.commit())
        throw kv::EKvError(QStringLiteral("Cannot write the file %1: %2").arg(AFileName, f.errorString()));
}

void TekKvVoxelEditParams::LoadFromFile(const QString &AFileName)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw kv::EKvError(QStringLiteral("Cannot read the file %1: %2").arg(AFileName, f.errorString()));
    QDomDocument doc;
    QString msg;
    int line = 0, column = 0;
    // Only malformed XML is rejected here. A well-formed file without a VoxelEditorSettings
    // element loads without error and changes nothing.
    if (!doc.setContent(&f, &msg, &line, &column))
        throw kv::EKvError(QStringLiteral("%1 is not a settings file (line %2, column %3: %4)")
                               .arg(AFileName)
                               .arg(line)
                               .arg(column)
                               .arg(msg));
    const QDomElement root = doc.documentElement();
    // The program's own separator is the fallback for a root that names none.
    const QChar sep = XMLReadDecimalSep(root, ProgramFormatSettings().DecimalSeparator);
    LoadXML(doc, root, QStringLiteral("VoxelEditorSettings"), sep);
}

// ---------------------------------------------------------------- materials

void TekKvVoxelMaterial::InitProvider()
{
    // Cleared first so that an index from an earlier run cannot survive. It stays -1 in single
    // colour mode, without voxels or with an inactive dataset, and FieldValue then reports no
    // value.
    FField = -1;
    if ((MaterialMode == TekVoxelMaterialMode::mmColorScale || MaterialMode == TekVoxelMaterialMode::mmSymbols)
        && FVoxels) {
        TClientDataSet *ds = FVoxels->ClientDataset();
        // Repeated calls must not disable the controls again, because StopProvider enables them
        // only once.
        if (!FControlsDisabled) {
            ds->DisableControls();
            FControlsDisabled = true;
        }
        if (ds->Active())
            FField = ds->FindFieldIndex(MaterialMode == TekVoxelMaterialMode::mmColorScale ? FieldNameColorScale
                                                                                           : FieldNameSymbols);
    }
    FInitialized = true;
}

// Pairs with InitProvider and leaves the dataset alone if that call disabled nothing. FVoxels must
// stay the same between the two, since the controls are enabled on the dataset it points to now.
void TekKvVoxelMaterial::StopProvider()
{
    if (FControlsDisabled && FVoxels)
        FVoxels->ClientDataset()->EnableControls();
    FControlsDisabled = false;
    FInitialized = false;
}

// Activates the voxel's record before IsNull and AsFloat, which read the current record, so the
// dataset's position changes as a side effect. On false AValue is left untouched.
bool TekKvVoxelMaterial::FieldValue(std::uint32_t AID, double &AValue)
{
    if (FField < 0 || !FVoxels || !FVoxels->ActivateVoxelRecord(AID))
        return false;
    const TClientDataSet *ds = FVoxels->ClientDataset();
    if (ds->IsNull(FField))
        return false;
    AValue = ds->AsFloat(FField);
    return true;
}

// Single colour mode ignores AID and needs no dataset. In the other modes a voxel without a record
// or value gets clNone.
TColor TekKvVoxelMaterial::ProvideColor(std::uint32_t AID)
{
    double v = 0;
    switch (MaterialMode) {
    case TekVoxelMaterialMode::mmColor: return Color;
    case TekVoxelMaterialMode::mmColorScale:
        if (FieldValue(AID, v))
            return FColorScale.GetColor(v);
        break;
    case TekVoxelMaterialMode::mmSymbols:
        // Symbols are looked up by whole number, with ties going to the even one: 2.5 gives 2 and
        // 3.5 gives 4. ProvideSymbol rounds the same way, so colour and symbol agree for a voxel.
        if (FieldValue(AID, v))
            return FSymbols.GetColor(std::int32_t(TqmVoxels::RoundHalfEven(v)));
        break;
    default: break;
    }
    return clNone;
}

// Returns null outside symbols mode and for voxels without a value, so callers must check. The
// mode is tested first, which avoids moving the dataset needlessly.
TqmSymbol *TekKvVoxelMaterial::ProvideSymbol(std::uint32_t AID)
{
    double v = 0;
    if (MaterialMode == TekVoxelMaterialMode::mmSymbols && FieldValue(AID, v))
        return FSymbols.GetSymbol(std::int32_t(TqmVoxels::RoundHalfEven(v)));
    return nullptr;
}

void TekKvVoxelMaterial::SaveXML(QDomDocument &AXMLDocument, QDomElement AParentNode, const QString &ANodeName) const
{
    if (AParentNode.isNull())
        return;
    QDomElement n = AXMLDocument.createElement(ANodeName);
    AParentNode.appendChild(n);
    // Stored as the enum's number, so reordering TekVoxelMaterialMode would change the meaning of
    // saved settings.
    XMLWriteInteger(n, QStringLiteral("MaterialMode"), int(MaterialMode));
    XMLWriteFloat(n, QStringLiteral("Alpha"), Alpha);
    XMLWriteInteger(n, QStringLiteral("Color"), Color);
    // Both field names, the scale and the symbols are written whatever the mode, so the settings
    // of the modes not in use survive a save.
    XMLWriteString(n, QStringLiteral("FieldNameColorScale"), FieldNameColorScale);
    XMLWriteString(n, QStringLiteral("FieldNameSymbols"), FieldNameSymbols);
    FColorScale.SaveXML(AXMLDocument, n, QStringLiteral("ColorsScale"));
    FSymbols.SaveXML(AXMLDocument, n, QStringLiteral("Symbols"));
}

void TekKvVoxelMaterial::LoadXML(const QDomDocument &AXMLDocument, const QDomElement &AParentNode,
                                 const QString &ANodeName, QChar AXMLDecimalSep)
{
    const QDomElement n = XMLFindChildNode(AParentNode, ANodeName);
    if (n.isNull())
        return;
    // A number that matches no named mode ends in ProvideColor's default branch and yields clNone.
    MaterialMode = TekVoxelMaterialMode(XMLReadInteger(n, QStringLiteral("MaterialMode"), int(MaterialMode)));
    Alpha = XMLReadFloat(n, QStringLiteral("Alpha"), Alpha, AXMLDecimalSep);
    Color = XMLReadInteger(n, QStringLiteral("Color"), Color);
    // Loading a name does not update FField; the new field takes effect at the next InitProvider.
    FieldNameColorScale = XMLReadString(n, QStringLiteral("FieldNameColorScale"), FieldNameColorScale);
    FieldNameSymbols = XMLReadString(n, QStringLiteral("FieldNameSymbols"), FieldNameSymbols);
    FColorScale.LoadXML(AXMLDocument, n, QStringLiteral("ColorsScale"), AXMLDecimalSep);
    FSymbols.LoadXML(AXMLDocument, n, QStringLiteral("Symbols"), AXMLDecimalSep);
}

// ---------------------------------------------------------------- map bitmap

void TekKvVoxelMapBmpParams::SaveXML(QDomDocument &AXMLDocument, QDomElement AParentNode,
                                     const QString &ANodeName) const
{
    if (AParentNode.isNull())
        return;
    QDomElement n = AXMLDocument.createElement(ANodeName);
    AParentNode.appendChild(n);
    XMLWriteInteger(n, QStringLiteral("Resolution"), Resolution);
    XMLWriteInteger(n, QStringLiteral("NodePenWidth"), NodePenWidth);
    XMLWriteInteger(n, QStringLiteral("NodePenColor"), NodePenColor);
}

// Takes no decimal separator because all three values are integers. A missing element or value
// keeps the current setting.
void TekKvVoxelMapBmpParams::LoadXML(const QDomDocument &, const QDomElement &AParentNode, const QString &ANodeName)
{
    const QDomElement n = XMLFindChildNode(AParentNode, ANodeName);
    if (n.isNull())
        return;
    Resolution = XMLReadInteger(n, QStringLiteral("Resolution"), Resolution);
    NodePenWidth = XMLReadInteger(n, QStringLiteral("NodePenWidth"), NodePenWidth);
    NodePenColor = XMLReadInteger(n, QStringLiteral("NodePenColor"), NodePenColor);
}
