#include "kvInterpolation.h"

#include "kvCapabilities.h"
#include "kvObjectEditors.h"
#include "kvSceneUi.h"
#include "kvClassRegistry.h"
#include "kvErrors.h"
#include "kvFilerEditor.h"
#include "kvFormatSettings.h"
#include "kvInterpolationRuns.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvObject.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"
#include "qmUtils.h"
#include "qmXMLUtils.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

const QString kNodeName = QStringLiteral("InterpolationSettings");

// Items joined with ";" after each one; an empty item or one with ";", a
// quote, a blank or a control character goes in double quotes with inner
// quotes doubled.
QString QuoteItem(const QString &AItem)
{
    bool quote = AItem.isEmpty(); // empty items would be dropped on reading
    for (const QChar c : AItem)
        if (c == QLatin1Char(';') || c == QLatin1Char('"') || c.isSpace() || c.unicode() < 32) {
            quote = true;
            break;
        }
    if (!quote)
        return AItem;
    QString s = AItem;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// Splits at ";" honouring double quotes; empty items are dropped.
QStringList SplitItems(const QString &AText)
{
    QStringList items;
    QString cur;
    bool inQuotes = false;
    bool wasQuoted = false;
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < AText.size() && AText.at(i + 1) == QLatin1Char('"')) {
                    cur += c;
                    ++i;
                } else
                    inQuotes = false;
            } else
                cur += c;
        } else if (c == QLatin1Char('"') && cur.isEmpty()) {
            inQuotes = true;
            wasQuoted = true;
        } else if (c == QLatin1Char(';')) {
            if (!cur.isEmpty() || wasQuoted)
                items << cur;
            cur.clear();
            wasQuoted = false;
        } else
            cur += c;
    }
    if (!cur.isEmpty() || wasQuoted)
        items << cur;
    return items;
}

QString Fmt(double AValue, const char *APattern)
{
    // "0.00", "0.0000" and "0" in the program-wide format.
    const QString p = QString::fromLatin1(APattern);
    const int dot = static_cast<int>(p.indexOf(QLatin1Char('.')));
    return FloatToStrFixed(AValue, dot < 0 ? 0 : static_cast<int>(p.size()) - dot - 1);
}

TekToolboxItemNamer &NamerSlot()
{
    static TekToolboxItemNamer slot;
    return slot;
}

TekInterpolationWizard &WizardSlot()
{
    static TekInterpolationWizard slot;
    return slot;
}

bool IsKrigingType(TekInterpolationType AType)
{
    return AType == TekInterpolationType::it2DKriging || AType == TekInterpolationType::it3DKriging;
}

QChar ProgramDecimalSep()
{
    return ProgramFormatSettings().DecimalSeparator;
}

// Rewrites the numbers written with AFrom as decimal separator in the text
// leaves below ANode with ATo (the kept kriging nodes hold numbers only).
void ConvertDecimalSep(QDomNode ANode, QChar AFrom, QChar ATo)
{
    if (AFrom == ATo)
        return;
    static const QString digits = QStringLiteral("^[+-]?[0-9]*%1[0-9]*([eE][+-]?[0-9]+)?$");
    const QRegularExpression number(digits.arg(QRegularExpression::escape(QString(AFrom))));
    for (QDomNode c = ANode.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (c.isText()) {
            QDomText t = c.toText();
            const QString v = t.data().trimmed();
            if (v.contains(QRegularExpression(QStringLiteral("[0-9]"))) && number.match(v).hasMatch())
                t.setData(QString(v).replace(AFrom, ATo));
        } else
            ConvertDecimalSep(c, AFrom, ATo);
    }
}

void ClearChildren(QDomElement AElement)
{
    while (!AElement.firstChild().isNull())
        AElement.removeChild(AElement.firstChild());
}

QString NodeText(const QDomElement &AElement)
{
    QString t;
    QTextStream ts(&t);
    AElement.save(ts, 0);
    return t;
}

const char *const kAlgorithmNodes[6] = {"Algorithm_2DIDW", "Algorithm_2DKriging", "Algorithm_2DNN",
                                        "Algorithm_3DIDW", "Algorithm_3DKriging", "Algorithm_3DNN"};
// The order in which the algorithm nodes are written.
const TekInterpolationType kWriteOrder[6] = {TekInterpolationType::it2DIDW, TekInterpolationType::it2DKriging,
                                             TekInterpolationType::it3DIDW, TekInterpolationType::it3DKriging,
                                             TekInterpolationType::it2DNN,  TekInterpolationType::it3DNN};

const TqmExtent *ProjectSceneExtent()
{
    TekKalvoraSettings *s = ProjectSettings();
    return s ? &s->SceneExtent() : nullptr;
}

} // namespace

QString GetInterpolationSettingsFileName(const QString &AGridFileName)
{
    const QFileInfo fi(AGridFileName);
    const QString suffix = fi.suffix();
    QString base = fi.fileName();
    if (!suffix.isEmpty())
        base.chop(suffix.size() + 1);
    const QString dir = fi.path();
    const QString name = base + suffix + QStringLiteral(".xml");
    if (AGridFileName.contains(QLatin1Char('/')) || AGridFileName.contains(QLatin1Char('\\')))
        return QDir(dir).filePath(name);
    return name;
}

QString GetInterpolationTypeName(TekInterpolationType AType)
{
    switch (AType) {
    case TekInterpolationType::it2DIDW: return QStringLiteral("2D Inverse Distance Weighting");
    case TekInterpolationType::it2DKriging: return QStringLiteral("2D Kriging (GSLib)");
    case TekInterpolationType::it2DNN: return QStringLiteral("2D Nearest Neighbor");
    case TekInterpolationType::it3DIDW: return QStringLiteral("3D Inverse Distance Weighting");
    case TekInterpolationType::it3DKriging: return QStringLiteral("3D Kriging (GSLib)");
    case TekInterpolationType::it3DNN: return QStringLiteral("3D Nearest Neighbor");
    }
    return QString();
}

void GetGridInterpolationSettings(const QString &AGridFileName, QStringList &AStrings)
{
    TekKalvoraInterpolation tmp(KalvoraGlobal() ? KalvoraGlobal()->TempDir() : QDir::tempPath());
    tmp.GetSettings(AGridFileName, AStrings);
}

void SetToolboxItemNamer(TekToolboxItemNamer ANamer)
{
    NamerSlot() = std::move(ANamer);
}

namespace {
TekToolboxItemFileNamer &FileNamerSlot()
{
    static TekToolboxItemFileNamer slot;
    return slot;
}
} // namespace

void SetToolboxItemFileNamer(TekToolboxItemFileNamer ANamer)
{
    FileNamerSlot() = std::move(ANamer);
}

QString ToolboxItemFileName(TekToolboxItem *AItem)
{
    return AItem && FileNamerSlot() ? FileNamerSlot()(AItem) : QString();
}

void SetInterpolationWizard(TekInterpolationWizard AWizard)
{
    WizardSlot() = std::move(AWizard);
}

bool InterpolationWizardInstalled()
{
    return bool(WizardSlot());
}

void InstallInterpolationMaker()
{
    TekKalvoraGlobal::SetInterpolationMaker(
        [](const QString &dir) { return std::make_shared<TekKalvoraInterpolation>(dir); });
    // The project's settings are the "InterpolationSettings" node of "Project.xml";
    // a project without one starts from the defaults.
    TekProjectSectionHandler h;
    h.Save = [](QDomDocument &doc, QDomElement &root, QStringList &) {
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            g->KalvoraInterpolation()->SaveXML(doc, root);
    };
    h.Load = [](QDomDocument &doc, const QDomElement &root, QChar) {
        TekKalvoraGlobal *g = KalvoraGlobal();
        if (!g)
            return;
        TekKalvoraInterpolation *settings = g->KalvoraInterpolation();
        if (XMLFindChildNode(root, kNodeName).isNull()) {
            const TekKalvoraInterpolation defaults(settings->Directory());
            settings->Assign(&defaults);
        } else {
            settings->LoadXML(doc, root);
        }
    };
    TfKalvoraFilerEditor::SetProjectSectionHandler(TekProjectSection::psInterpolation, std::move(h));
}

// ---------------------------------------------------------------------------

TekKalvoraInterpolation::TekKalvoraInterpolation(const QString &ADirectory)
    : FDirectory(ADirectory),
      FCoordsMargin(std::make_unique<TqmCoords>(true)),
      FCoordsAll(std::make_unique<TqmCoords>(false))
{
    QDomElement root = FKrigingNodes.createElement(QStringLiteral("Kriging"));
    FKrigingNodes.appendChild(root);
    root.appendChild(FKrigingNodes.createElement(QStringLiteral("K2")));
    root.appendChild(FKrigingNodes.createElement(QStringLiteral("K3")));
    FKrigingSep[0] = FKrigingSep[1] = ProgramDecimalSep();
    if (const TqmExtent *e = ProjectSceneExtent())
        GridExtent.Assign(e);
    // The kriging objects follow on first use (their layer may install its
    // maker after this object exists).
    for (const TekInterpolationType t : kWriteOrder)
        if (!IsKrigingType(t))
            Algorithm(t);
}

TekKalvoraInterpolation::~TekKalvoraInterpolation() = default;

std::unique_ptr<TekKvInterpolator> TekKalvoraInterpolation::MakeAlgorithm(TekInterpolationType AType)
{
    if (IsKrigingType(AType) && !KrigingInterpolatorsAvailable())
        return nullptr;
    std::unique_ptr<TekKvInterpolator> a = CreateInterpolator(this, AType);
    if (IsKrigingType(AType)) {
        // The variograms kept so far, in the separator they were kept with.
        const QDomElement kept = KrigingNode(AType == TekInterpolationType::it3DKriging);
        if (kept.hasChildNodes())
            a->LoadXML(FKrigingNodes, kept, FKrigingSep[AType == TekInterpolationType::it3DKriging ? 1 : 0]);
    }
    a->OnInterpolationStop = [this](TekKvInterpolator *ASender) {
        if (OnInterpolationStop)
            OnInterpolationStop(ASender);
    };
    a->OnFileSaved = [this](const QString &AFileName) {
        if (OnFileSaved && SourceToolboxItem)
            OnFileSaved(SourceToolboxItem, AFileName);
    };
    a->OnFileHide = [this](const QString &AFileName) {
        if (OnFileHide && SourceToolboxItem)
            OnFileHide(SourceToolboxItem, AFileName);
    };
    return a;
}

TekKvInterpolator *TekKalvoraInterpolation::Algorithm(TekInterpolationType AType)
{
    const int t = std::clamp(static_cast<int>(AType), 0, 5);
    if (!FAlgorithms[t])
        FAlgorithms[t] = MakeAlgorithm(static_cast<TekInterpolationType>(t));
    return FAlgorithms[t].get();
}

QDomElement TekKalvoraInterpolation::KrigingNode(bool A3D) const
{
    QDomElement node =
        FKrigingNodes.documentElement().firstChildElement(A3D ? QStringLiteral("K3") : QStringLiteral("K2"));
    const auto &a = FAlgorithms[A3D ? static_cast<int>(TekInterpolationType::it3DKriging)
                                    : static_cast<int>(TekInterpolationType::it2DKriging)];
    if (a) {
        // The object holds the variograms; the node follows it.
        ClearChildren(node);
        FKrigingSep[A3D ? 1 : 0] = ProgramDecimalSep();
        a->SaveXML(FKrigingNodes, node);
    }
    return node;
}

void TekKalvoraInterpolation::ShowWizard(bool AFinishIfPossible)
{
    if (!WizardSlot())
        throw kv::EKvError(QStringLiteral("The interpolation wizard is not available in this program"));
    struct TClear
    {
        TekKalvoraInterpolation &S;
        ~TClear()
        {
            S.FCoords.reset();
            S.FCoordsMargin->Clear();
            S.FCoordsAll = std::make_unique<TqmCoords>(false);
        }
    };
    {
        TClear clear{*this};
        WizardModalResult = WizardSlot()(*this, AFinishIfPossible);
    }
    if (OnAfterWizardClose)
        OnAfterWizardClose(this);
}

void TekKalvoraInterpolation::ShowEditor(TekKvObject *ASourceObject, bool AFinishIfPossible)
{
    SourceObject = ASourceObject;
    SourceDisplayName = ASourceObject ? ASourceObject->DisplayName() : QString();
    SourceClassName = ASourceObject ? ASourceObject->ClassName() : QString();
    SourceToolboxItem = nullptr;
    SourceToolboxItems.clear();
    InterpolationMode = TekInterpolationMode::imObject;
    ShowWizard(AFinishIfPossible);
}

void TekKalvoraInterpolation::ShowEditor(const std::vector<TekToolboxItem *> &ASourceToolboxItems,
                                         TekInterpolationFileEvent AOnFileSaved, TekInterpolationFileEvent AOnFileHide)
{
    if (ASourceToolboxItems.empty() || !ASourceToolboxItems.front())
        throw kv::EKvError(QStringLiteral("No toolbox item to interpolate"));
    SourceObject = nullptr;
    SourceToolboxItems = ASourceToolboxItems;
    SourceToolboxItem = ASourceToolboxItems.front();
    SourceDisplayName.clear();
    SourceClassName.clear();
    if (NamerSlot())
        NamerSlot()(SourceToolboxItem, SourceDisplayName, SourceClassName);
    OnFileSaved = std::move(AOnFileSaved);
    OnFileHide = std::move(AOnFileHide);
    InterpolationMode = TekInterpolationMode::imToolbox;
    ShowWizard(false);
}

void TekKalvoraInterpolation::ShowEditorSettings()
{
    SourceObject = nullptr;
    SourceToolboxItem = nullptr;
    SourceToolboxItems.clear();
    SourceDisplayName.clear();
    SourceClassName.clear();
    InterpolationMode = TekInterpolationMode::imSettings;
    DestinationMode = TekInterpolationDest::idSettings;
    ShowWizard(false);
}

TqmCoords *TekKalvoraInterpolation::Coords()
{
    if (!FCoords)
        FCoords = std::make_unique<TqmCoords>(true);
    return FCoords.get();
}

void TekKalvoraInterpolation::SetPointDataInfo(const QString &AValue)
{
    FPointDataInfo = AValue;
    if (AValue.isEmpty())
        return;
    QStringList parts;
    SplitToList(AValue, QLatin1Char(';'), parts);
    if (!parts.isEmpty())
        FValueMode = parts.at(0).mid(10);
    if (parts.size() > 1)
        FValueName = parts.at(1).mid(10);
}

void TekKalvoraInterpolation::Assign(const TekKalvoraInterpolation *ASource)
{
    if (!ASource || ASource == this)
        return;
    SourceObject = ASource->SourceObject;
    SourceDisplayName = ASource->SourceDisplayName;
    SourceClassName = ASource->SourceClassName;
    InterpolationMode = ASource->InterpolationMode;
    InterpolationType = ASource->InterpolationType;
    for (const bool is3D : {false, true}) {
        // The variograms go along; an own kriging object takes them over from
        // the source's object, or is made again from the copied node.
        const int t = static_cast<int>(is3D ? TekInterpolationType::it3DKriging : TekInterpolationType::it2DKriging);
        const QDomElement from = ASource->KrigingNode(is3D);
        QDomElement to = KrigingNode(is3D);
        ClearChildren(to);
        for (QDomNode c = from.firstChild(); !c.isNull(); c = c.nextSibling())
            to.appendChild(FKrigingNodes.importNode(c, true));
        FKrigingSep[is3D ? 1 : 0] = ASource->FKrigingSep[is3D ? 1 : 0];
        if (FAlgorithms[t] && ASource->FAlgorithms[t])
            FAlgorithms[t]->Assign(ASource->FAlgorithms[t].get());
        else
            FAlgorithms[t].reset();
    }
    for (const TekInterpolationType t : kWriteOrder)
        if (!IsKrigingType(t) && FAlgorithms[static_cast<int>(t)] && ASource->FAlgorithms[static_cast<int>(t)])
            FAlgorithms[static_cast<int>(t)]->Assign(ASource->FAlgorithms[static_cast<int>(t)].get());
    SourceToolboxItem = ASource->SourceToolboxItem;
    SourceToolboxItems = ASource->SourceToolboxItems;
    OnFileSaved = ASource->OnFileSaved;
    OnFileHide = ASource->OnFileHide;
    KrigingType = ASource->KrigingType;
    KrigingVariance = ASource->KrigingVariance;
    KrigingDebugLevel = ASource->KrigingDebugLevel;
    IDWExponent = ASource->IDWExponent;
    IDWSmooth = ASource->IDWSmooth;
    IDWMaxCount = ASource->IDWMaxCount;
    IDWQuadrantCount = ASource->IDWQuadrantCount;
    IDWAdaptive = ASource->IDWAdaptive;
    FPointDataInfo = ASource->FPointDataInfo;
    SearchRadX = ASource->SearchRadX;
    SearchRadY = ASource->SearchRadY;
    SearchRadZ = ASource->SearchRadZ;
    SearchAngle1 = ASource->SearchAngle1;
    SearchAngle2 = ASource->SearchAngle2;
    SearchAngle3 = ASource->SearchAngle3;
    SearchTrimLower = ASource->SearchTrimLower;
    SearchTrimUpper = ASource->SearchTrimUpper;
    SearchBlockX = ASource->SearchBlockX;
    SearchBlockY = ASource->SearchBlockY;
    SearchBlockZ = ASource->SearchBlockZ;
    SearchMinData = ASource->SearchMinData;
    SearchMaxData = ASource->SearchMaxData;
    SearchMaxOctant = ASource->SearchMaxOctant;
    GridExtent.Assign(&ASource->GridExtent);
    GridSpacingX = ASource->GridSpacingX;
    GridSpacingY = ASource->GridSpacingY;
    GridSpacingZ = ASource->GridSpacingZ;
    GridNumNodesX = ASource->GridNumNodesX;
    GridNumNodesY = ASource->GridNumNodesY;
    GridNumNodesZ = ASource->GridNumNodesZ;
    UseRegionConstraints = ASource->UseRegionConstraints;
    FRegionList.clear();
    for (const auto &r : ASource->FRegionList)
        FRegionList.push_back(std::make_unique<TekRegionConstraint>(*r));
    FileName = ASource->FileName;
    DatasetName = ASource->DatasetName;
    ObjectName = ASource->ObjectName;
    DestinationMode = ASource->DestinationMode;
    GroupNodeName = ASource->GroupNodeName;
    ReplaceName = ASource->ReplaceName;
}

bool TekKalvoraInterpolation::IdenticalTo(const TekKalvoraInterpolation *ASource) const
{
    if (!ASource)
        return false;
    const TekKalvoraInterpolation &s = *ASource;
    bool same =
        InterpolationType == s.InterpolationType && KrigingType == s.KrigingType && KrigingVariance == s.KrigingVariance
        && KrigingDebugLevel == s.KrigingDebugLevel && IDWExponent == s.IDWExponent && IDWSmooth == s.IDWSmooth
        && IDWMaxCount == s.IDWMaxCount && IDWQuadrantCount == s.IDWQuadrantCount && IDWAdaptive == s.IDWAdaptive
        && FPointDataInfo == s.FPointDataInfo && SearchRadX == s.SearchRadX && SearchRadY == s.SearchRadY
        && SearchRadZ == s.SearchRadZ && SearchAngle1 == s.SearchAngle1 && SearchAngle2 == s.SearchAngle2
        && SearchAngle3 == s.SearchAngle3 && SearchTrimLower == s.SearchTrimLower
        && SearchTrimUpper == s.SearchTrimUpper && SearchBlockX == s.SearchBlockX && SearchBlockY == s.SearchBlockY
        && SearchBlockZ == s.SearchBlockZ && SearchMinData == s.SearchMinData && SearchMaxData == s.SearchMaxData
        && SearchMaxOctant == s.SearchMaxOctant && GridExtent.MinX() == s.GridExtent.MinX()
        && GridExtent.MaxX() == s.GridExtent.MaxX() && GridExtent.MinY() == s.GridExtent.MinY()
        && GridExtent.MaxY() == s.GridExtent.MaxY() && GridSpacingX == s.GridSpacingX && GridSpacingY == s.GridSpacingY
        && GridSpacingZ == s.GridSpacingZ && GridNumNodesX == s.GridNumNodesX && GridNumNodesY == s.GridNumNodesY
        && GridNumNodesZ == s.GridNumNodesZ && FileName == s.FileName && DatasetName == s.DatasetName
        && ObjectName == s.ObjectName && DestinationMode == s.DestinationMode && ReplaceName == s.ReplaceName;
    if (same && IsKrigingType(InterpolationType)) {
        // The variogram models decide (the experimental variograms do not).
        const bool is3D = InterpolationType == TekInterpolationType::it3DKriging;
        same = NodeText(KrigingNode(is3D).firstChildElement(QStringLiteral("Model")))
               == NodeText(s.KrigingNode(is3D).firstChildElement(QStringLiteral("Model")));
    }
    return same;
}

// ---- region list ----

QString TekKalvoraInterpolation::RegionListText() const
{
    QString out;
    for (const auto &r : FRegionList) {
        out += QuoteItem(r->RegionID.toString(QUuid::WithBraces).toUpper()) + QLatin1Char(';');
        out += QuoteItem(r->RegionName) + QLatin1Char(';');
        out += QString::number(r->RegionType) + QLatin1Char(';');
        out += FloatToStrGeneral(r->RegionValue, QLatin1Char('.')) + QLatin1Char(';');
    }
    return out;
}

void TekKalvoraInterpolation::SetRegionListText(const QString &AText, QChar ALegacyDecimalSep)
{
    if (AText.isEmpty())
        return;
    const QStringList items = SplitItems(AText);
    FRegionList.clear();
    for (qsizetype i = 0; i + 3 < items.size(); i += 4) {
        bool ok = false;
        const int type = items.at(i + 2).trimmed().toInt(&ok);
        if (!ok)
            continue;
        double value = -999;
        // "." first; texts of older versions used the writer's separator.
        if (!TryStrToFloat(items.at(i + 3), value, QLatin1Char('.'))
            && !TryStrToFloat(items.at(i + 3), value, ALegacyDecimalSep))
            continue;
        FRegionList.push_back(
            std::make_unique<TekRegionConstraint>(QUuid::fromString(items.at(i)), items.at(i + 1), type, value));
    }
}

void TekKalvoraInterpolation::AddRegionConstraint(const QUuid &ARegionID, const QString &ARegionName, int ARegionType,
                                                  double ARegionValue)
{
    for (const auto &r : FRegionList)
        if (r->RegionID == ARegionID)
            return;
    FRegionList.push_back(std::make_unique<TekRegionConstraint>(ARegionID, ARegionName, ARegionType, ARegionValue));
}

void TekKalvoraInterpolation::AddRegionConstraint(TekKvObject *ARegion, int ARegionType, double ARegionValue)
{
    if (ARegion)
        AddRegionConstraint(ARegion->Uid(), ARegion->DisplayName(), ARegionType, ARegionValue);
}

TekKvObject *TekKalvoraInterpolation::GetRegion(const TekRegionConstraint *ARegionConstraint)
{
    if (!ARegionConstraint)
        return nullptr;
    std::vector<TekKvObject *> regions;
    TekKalvoraManager::GetKvObjects(
        regions, [](TekKvObject *AObject) { return AObject->ClassName() == QLatin1String("TekKvFenceRegion"); });
    for (auto it = regions.rbegin(); it != regions.rend(); ++it)
        if ((*it)->Uid() == ARegionConstraint->RegionID && (*it)->Online())
            return *it;
    return nullptr;
}

void TekKalvoraInterpolation::ResynchronizeRegionConstraint()
{
    for (auto it = FRegionList.begin(); it != FRegionList.end();) {
        if (TekKvObject *region = GetRegion(it->get())) {
            (*it)->RegionName = region->DisplayName();
            ++it;
        } else
            it = FRegionList.erase(it);
    }
}

void TekKalvoraInterpolation::ResynchronizeRegionConstraint(
    const std::function<bool(const QUuid &, QString &)> &ALookup)
{
    for (auto it = FRegionList.begin(); it != FRegionList.end();) {
        QString name;
        if (ALookup && ALookup((*it)->RegionID, name)) {
            (*it)->RegionName = name;
            ++it;
        } else
            it = FRegionList.erase(it);
    }
}

// ---- persistence ----

void TekKalvoraInterpolation::SaveXML(QDomDocument &AXMLDocument, QDomElement AParentNode) const
{
    QDomElement n = AXMLDocument.createElement(kNodeName);
    AParentNode.appendChild(n);
    XMLWriteDecimalSep(n);
    XMLWriteInteger(n, QStringLiteral("InterpolationType"), static_cast<int>(InterpolationType));
    for (const TekInterpolationType t : kWriteOrder) {
        QDomElement an = AXMLDocument.createElement(QString::fromLatin1(kAlgorithmNodes[static_cast<int>(t)]));
        n.appendChild(an);
        if (const auto &a = FAlgorithms[static_cast<int>(t)]) {
            a->SaveXML(AXMLDocument, an);
            continue;
        }
        if (!IsKrigingType(t))
            continue;
        // Kept variograms, in the separator this node declares.
        const QDomElement kept = FKrigingNodes.documentElement().firstChildElement(
            t == TekInterpolationType::it3DKriging ? QStringLiteral("K3") : QStringLiteral("K2"));
        for (QDomNode c = kept.firstChild(); !c.isNull(); c = c.nextSibling())
            an.appendChild(AXMLDocument.importNode(c, true));
        ConvertDecimalSep(an, FKrigingSep[t == TekInterpolationType::it3DKriging ? 1 : 0], ProgramDecimalSep());
    }
    GridExtent.SaveXML(AXMLDocument, n, QStringLiteral("GridExtent"));
    XMLWriteFloatDecimals(n, QStringLiteral("GridSpacingX"), GridSpacingX, 4);
    XMLWriteFloatDecimals(n, QStringLiteral("GridSpacingY"), GridSpacingY, 4);
    XMLWriteFloatDecimals(n, QStringLiteral("GridSpacingZ"), GridSpacingZ, 4);
    XMLWriteInteger(n, QStringLiteral("GridNumCellsX"), GridNumNodesX);
    XMLWriteInteger(n, QStringLiteral("GridNumCellsY"), GridNumNodesY);
    XMLWriteInteger(n, QStringLiteral("GridNumCellsZ"), GridNumNodesZ);
    XMLWriteInteger(n, QStringLiteral("KrigingType"), KrigingType);
    XMLWriteBool(n, QStringLiteral("KrigingVariance"), KrigingVariance);
    XMLWriteFloatDecimals(n, QStringLiteral("IDWExponent"), IDWExponent, 2);
    XMLWriteFloat(n, QStringLiteral("IDWSmooth"), IDWSmooth);
    XMLWriteInteger(n, QStringLiteral("IDWMaxCount"), IDWMaxCount);
    XMLWriteInteger(n, QStringLiteral("IDWQuadrantCount"), IDWQuadrantCount);
    XMLWriteBool(n, QStringLiteral("IDWStdDev"), IDWStdDev);
    XMLWriteBool(n, QStringLiteral("IDWAdaptive"), IDWAdaptive);
    XMLWriteFloat(n, QStringLiteral("SearchRadX"), SearchRadX);
    XMLWriteFloat(n, QStringLiteral("SearchRadY"), SearchRadY);
    XMLWriteFloat(n, QStringLiteral("SearchRadZ"), SearchRadZ);
    XMLWriteString(n, QStringLiteral("FileName"), FileName);
    XMLWriteString(n, QStringLiteral("DatasetName"), DatasetName);
    XMLWriteString(n, QStringLiteral("ObjectName"), ObjectName);
    XMLWriteInteger(n, QStringLiteral("DestinationMode"), static_cast<int>(DestinationMode));
    XMLWriteString(n, QStringLiteral("GroupNodeName"), GroupNodeName);
    XMLWriteString(n, QStringLiteral("ReplaceName"), ReplaceName);
    XMLWriteString(n, QStringLiteral("SourceDisplayName"), SourceDisplayName);
    XMLWriteString(n, QStringLiteral("SourceClassName"), SourceClassName);
    XMLWriteString(n, QStringLiteral("PointDataInfo"), FPointDataInfo);
    XMLWriteFloat(n, QStringLiteral("SearchTrimLower"), SearchTrimLower);
    XMLWriteFloat(n, QStringLiteral("SearchTrimUpper"), SearchTrimUpper);
    XMLWriteInteger(n, QStringLiteral("SearchBlockX"), SearchBlockX);
    XMLWriteInteger(n, QStringLiteral("SearchBlockY"), SearchBlockY);
    XMLWriteInteger(n, QStringLiteral("SearchBlockZ"), SearchBlockZ);
    XMLWriteInteger(n, QStringLiteral("SearchMinData"), SearchMinData);
    XMLWriteInteger(n, QStringLiteral("SearchMaxData"), SearchMaxData);
    XMLWriteInteger(n, QStringLiteral("SearchMaxOctant"), SearchMaxOctant);
    XMLWriteFloat(n, QStringLiteral("SearchAngle1"), SearchAngle1);
    XMLWriteFloat(n, QStringLiteral("SearchAngle2"), SearchAngle2);
    XMLWriteFloat(n, QStringLiteral("SearchAngle3"), SearchAngle3);
    XMLWriteInteger(n, QStringLiteral("DataTransformType"), FDataTransform);
    XMLWriteBool(n, QStringLiteral("UseRegionConstraints"), UseRegionConstraints);
    XMLWriteString(n, QStringLiteral("RegionConstraints"), RegionListText());
}

void TekKalvoraInterpolation::LoadXML(const QDomDocument &AXMLDocument, const QDomElement &AParentNode)
{
    const QDomElement n = XMLFindChildNode(AParentNode, kNodeName);
    if (n.isNull())
        return;
    const QChar sep = XMLReadDecimalSep(n);
    auto rf = [&](const char *k, double d) { return XMLReadFloat(n, QString::fromLatin1(k), d, sep); };
    auto ri = [&](const char *k, int d) { return XMLReadInteger(n, QString::fromLatin1(k), d); };
    auto rb = [&](const char *k, bool d) { return XMLReadBool(n, QString::fromLatin1(k), d); };
    auto rs = [&](const char *k, const QString &d) { return XMLReadString(n, QString::fromLatin1(k), d); };

    InterpolationType = static_cast<TekInterpolationType>(
        std::clamp(ri("InterpolationType", static_cast<int>(InterpolationType)), 0, 5));
    for (int t = 0; t < 6; ++t) {
        const QDomElement src = XMLFindChildNode(n, QString::fromLatin1(kAlgorithmNodes[t]));
        if (src.isNull())
            continue;
        if (FAlgorithms[t]) {
            FAlgorithms[t]->LoadXML(AXMLDocument, src, sep);
            continue;
        }
        if (!IsKrigingType(static_cast<TekInterpolationType>(t)))
            continue;
        // Kept (in the program-wide separator) until the kriging object is made.
        QDomElement target = FKrigingNodes.documentElement().firstChildElement(
            t == static_cast<int>(TekInterpolationType::it3DKriging) ? QStringLiteral("K3") : QStringLiteral("K2"));
        ClearChildren(target);
        for (QDomNode c = src.firstChild(); !c.isNull(); c = c.nextSibling())
            target.appendChild(FKrigingNodes.importNode(c, true));
        ConvertDecimalSep(target, sep, FKrigingSep[t == static_cast<int>(TekInterpolationType::it3DKriging) ? 1 : 0]);
    }
    GridExtent.LoadXML(AXMLDocument, n, QStringLiteral("GridExtent"), sep, ProjectSceneExtent());
    GridSpacingX = rf("GridSpacingX", GridSpacingX);
    GridSpacingY = rf("GridSpacingY", GridSpacingY);
    GridSpacingZ = rf("GridSpacingZ", GridSpacingZ);
    GridNumNodesX = ri("GridNumCellsX", GridNumNodesX);
    GridNumNodesY = ri("GridNumCellsY", GridNumNodesY);
    GridNumNodesZ = ri("GridNumCellsZ", GridNumNodesZ);
    KrigingType = std::clamp(ri("KrigingType", KrigingType), 0, 1);
    KrigingVariance = rb("KrigingVariance", KrigingVariance);
    IDWExponent = rf("IDWExponent", IDWExponent);
    IDWSmooth = rf("IDWSmooth", IDWSmooth);
    IDWMaxCount = ri("IDWMaxCount", IDWMaxCount);
    IDWQuadrantCount = ri("IDWQuadrantCount", IDWQuadrantCount);
    IDWStdDev = rb("IDWStdDev", IDWStdDev);
    IDWAdaptive = rb("IDWAdaptive", IDWAdaptive);
    SearchRadX = rf("SearchRadX", SearchRadX);
    SearchRadY = rf("SearchRadY", SearchRadY);
    SearchRadZ = rf("SearchRadZ", SearchRadZ);
    FileName = rs("FileName", FileName);
    DatasetName = rs("DatasetName", DatasetName);
    ObjectName = rs("ObjectName", ObjectName);
    DestinationMode =
        static_cast<TekInterpolationDest>(std::clamp(ri("DestinationMode", static_cast<int>(DestinationMode)), 0, 2));
    GroupNodeName = rs("GroupNodeName", GroupNodeName);
    ReplaceName = rs("ReplaceName", ReplaceName);
    SourceDisplayName = rs("SourceDisplayName", SourceDisplayName);
    SourceClassName = rs("SourceClassName", SourceClassName);
    SetPointDataInfo(rs("PointDataInfo", FPointDataInfo));
    SearchTrimLower = rf("SearchTrimLower", SearchTrimLower);
    SearchTrimUpper = rf("SearchTrimUpper", SearchTrimUpper);
    SearchBlockX = ri("SearchBlockX", SearchBlockX);
    SearchBlockY = ri("SearchBlockY", SearchBlockY);
    SearchBlockZ = ri("SearchBlockZ", SearchBlockZ);
    SearchMinData = ri("SearchMinData", SearchMinData);
    SearchMaxData = ri("SearchMaxData", SearchMaxData);
    SearchMaxOctant = ri("SearchMaxOctant", SearchMaxOctant);
    SearchAngle1 = rf("SearchAngle1", SearchAngle1);
    SearchAngle2 = rf("SearchAngle2", SearchAngle2);
    SearchAngle3 = rf("SearchAngle3", SearchAngle3);
    FDataTransform = std::clamp(ri("DataTransformType", FDataTransform), 0, 2);
    UseRegionConstraints = rb("UseRegionConstraints", UseRegionConstraints);
    SetRegionListText(rs("RegionConstraints", QString()), sep);
}

namespace {
QString SideCarTarget(const QString &AFileName)
{
    const QString suffix = QFileInfo(AFileName).suffix().toLower();
    if (suffix == QLatin1String("grd") || suffix == QLatin1String("grd3"))
        return GetInterpolationSettingsFileName(AFileName);
    const QFileInfo fi(AFileName);
    return QDir(fi.path()).filePath(fi.completeBaseName() + QStringLiteral(".xml"));
}
} // namespace

void TekKalvoraInterpolation::SaveXML(const QString &AFileName) const
{
    const QString target = SideCarTarget(AFileName);
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\"")));
    QDomElement root = doc.createElement(QStringLiteral("Interpolation"));
    doc.appendChild(root);
    SaveXML(doc, root);
    QSaveFile f(target);
    if (!f.open(QIODevice::WriteOnly) || f.write(doc.toByteArray(2)) < 0 || !f.commit())
        throw kv::EKvError(QStringLiteral("Cannot write \"%1\"").arg(target));
}

void TekKalvoraInterpolation::LoadXML(const QString &AFileName)
{
    const QString target = SideCarTarget(AFileName);
    QFile f(target);
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly))
        throw kv::EKvError(QStringLiteral("Cannot open \"%1\"").arg(target));
    QDomDocument doc;
    QString msg;
    int line = 0, col = 0;
    if (!doc.setContent(&f, &msg, &line, &col))
        throw kv::EKvError(QStringLiteral("\"%1\": %2 (line %3)").arg(target, msg).arg(line));
    LoadXML(doc, doc.documentElement());
}

// ---- points and transforms ----

void TekKalvoraInterpolation::RebuildCoordsAll()
{
    FCoordsAll = std::make_unique<TqmCoords>(false);
    if (FCoords)
        for (TqmCoord *c : *FCoords)
            FCoordsAll->Add(c);
    for (TqmCoord *c : *FCoordsMargin)
        FCoordsAll->Add(c);
}

bool TekKalvoraInterpolation::UpdateCoords(bool AShowDialog, QString &APointDataInfo)
{
    FCoordsAll = std::make_unique<TqmCoords>(false);
    FCoords.reset();
    FCoordsExtent.Clear();
    FCoordsMargin->Clear();
    FDataTransform = DataTransformNone;
    if (InterpolationMode == TekInterpolationMode::imSettings || !FPointReader)
        return false;
    std::unique_ptr<TqmCoords> pts = FPointReader(AShowDialog, APointDataInfo);
    if (!pts)
        return false;
    FCoords = std::move(pts);
    SetPointDataInfo(APointDataInfo);
    FCoords->GetExtent(&FCoordsExtent);
    return true;
}

void TekKalvoraInterpolation::AddNewCoordsMargin(const TqmCoords *ANewMarginCoords)
{
    const int active = FDataTransform;
    if (active != DataTransformNone)
        RemoveDataTransform();
    FCoordsMargin->Clear();
    if (ANewMarginCoords)
        for (const TqmCoord *c : *ANewMarginCoords)
            FCoordsMargin->AddNew(c);
    RebuildCoordsAll();
    if (active != DataTransformNone)
        ApplyDataTransform(active);
}

bool TekKalvoraInterpolation::ApplyDataTransform(int ATransform)
{
    if (FDataTransform != DataTransformNone)
        RemoveDataTransform();
    RebuildCoordsAll();
    const TMsgDlgButtons ok{TMsgDlgBtn::mbOK};
    if (ATransform == DataTransformLog10) {
        // Values <= 0 have no logarithm: the transform is refused rather than
        // replacing them with a made-up value.
        int i = 0;
        for (const TqmCoord *c : *FCoordsAll) {
            ++i;
            if (!(c->Value() > 0)) {
                AskUser(
                    QStringLiteral("Value <= 0 encountered at index [%1]. The Log10 transform needs values above 0.")
                        .arg(i),
                    TMsgDlgType::mtError, ok);
                return false;
            }
        }
        for (TqmCoord *c : *FCoordsAll)
            c->SetValue(std::log10(c->Value()));
        FDataTransform = DataTransformLog10;
        return true;
    }
    if (ATransform == DataTransformNormalScore) {
        if (FCoordsAll->IsEmpty()) {
            AskUser(QStringLiteral("No data"), TMsgDlgType::mtError, ok);
            return false;
        }
        if (!NormalScoreTransform)
            Inter2DKriging(); // the kriging layer gives the settings their transform
        if (!NormalScoreTransform) {
            AskUser(QStringLiteral("The normal score transform is not available."), TMsgDlgType::mtError, ok);
            return false;
        }
        QString msg;
        if (!NormalScoreTransform(FCoordsAll.get(), msg)) {
            if (!msg.isEmpty())
                AskUser(msg, TMsgDlgType::mtError, ok);
            return false;
        }
        FDataTransform = DataTransformNormalScore;
        return true;
    }
    return false;
}

void TekKalvoraInterpolation::RemoveDataTransform()
{
    FCoords.reset();
    QString info;
    if (!FValueMode.isEmpty())
        info = QStringLiteral("ValueMode=") + FValueMode + QStringLiteral(";ValueName=") + FValueName;
    UpdateCoords(false, info);
    RebuildCoordsAll();
    FDataTransform = DataTransformNone;
}

void TekKalvoraInterpolation::GetStatistics(QStringList &AStrings) const
{
    if (FCoords && !FCoords->IsEmpty()) {
        AStrings << QStringLiteral("Number of data: ") + QString::number(FCoords->Count());
        AStrings << QStringLiteral("Point Data Info: ") + FPointDataInfo;
    } else
        AStrings << QStringLiteral("No data selected!");
}

void TekKalvoraInterpolation::ExportCoords()
{
    const QString name = Coords()->ExportDialog();
    if (!name.isEmpty() && QFileInfo::exists(name))
        AskUser(QStringLiteral("Export complete: ") + name, TMsgDlgType::mtInformation,
                TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

// ---- texts ----

void TekKalvoraInterpolation::GetSummary(QStringList &AStrings, const TqmCoords *ACoords,
                                         const TqmCoords * /*ACoordsMargin*/) const
{
    static const char *names[] = {
        "2D Algorithm: Inverse Distance Weighted", "2D Algorithm: Kriging", "2D Algorithm: Nearest Neighbor",
        "3D Algorithm: Inverse Distance Weighted", "3D Algorithm: Kriging", "3D Algorithm: Nearest Neighbor"};
    AStrings << QString::fromLatin1(names[static_cast<int>(InterpolationType)]);
    if (InterpolationMode != TekInterpolationMode::imSettings) {
        if (ACoords) {
            AStrings << QStringLiteral("Number of data: ") + QString::number(ACoords->Count());
            AStrings << QStringLiteral("Point Data Info: ") + FPointDataInfo;
        }
        AStrings << (PartialUpdate ? QStringLiteral("Partial interpolation and file update")
                                   : QStringLiteral("Full interpolation and file replace"));
    }
    if (DestinationMode == TekInterpolationDest::idNew) {
        AStrings << QString() << QStringLiteral("File name: ") + FileName;
        if (InterpolationMode == TekInterpolationMode::imObject) {
            AStrings << QStringLiteral("New dataset name: ") + DatasetName;
            AStrings << QStringLiteral("New object name: ") + ObjectName;
        }
    } else if (DestinationMode == TekInterpolationDest::idReplace
               && InterpolationMode == TekInterpolationMode::imObject) {
        AStrings << QString();
        AStrings << (PartialUpdate ? QStringLiteral("Updates file: ") : QStringLiteral("Replaces file: ")) + FileName;
        AStrings << QStringLiteral("Updates Object: ") + ReplaceName;
    }
    AStrings << QString();
    AStrings << QStringLiteral("Search X: ") + Fmt(SearchRadX, "0.00");
    AStrings << QStringLiteral("Search Y: ") + Fmt(SearchRadY, "0.00");
    if (Is3D())
        AStrings << QStringLiteral("Search Z: ") + Fmt(SearchRadZ, "0.00");
    AStrings << QStringLiteral("X: ") + Fmt(GridExtent.MinX(), "0.0000") + QStringLiteral(" - ")
                    + Fmt(GridExtent.MaxX(), "0.0000");
    AStrings << QStringLiteral("Y: ") + Fmt(GridExtent.MinY(), "0.0000") + QStringLiteral(" - ")
                    + Fmt(GridExtent.MaxY(), "0.0000");
    if (Is3D())
        AStrings << QStringLiteral("Z: ") + Fmt(GridExtent.MinZ(), "0.0000") + QStringLiteral(" - ")
                        + Fmt(GridExtent.MaxZ(), "0.0000");
    AStrings << QStringLiteral("Nodes X: ") + QString::number(GridNumNodesX);
    AStrings << QStringLiteral("Nodes Y: ") + QString::number(GridNumNodesY);
    if (Is3D())
        AStrings << QStringLiteral("Nodes Z: ") + QString::number(GridNumNodesZ);
    const TGridValueType vt = KalvoraGlobal() ? KalvoraGlobal()->GridValueTypeKv() : TGridValueType::gvtSingle;
    int bytes = 0;
    if (vt == TGridValueType::gvtSingle)
        bytes = 4;
    else if (vt == TGridValueType::gvtDouble)
        bytes = 8;
    if (bytes > 0) {
        double nodes = static_cast<double>(GridNumNodesX) * GridNumNodesY;
        if (Is3D())
            nodes *= GridNumNodesZ;
        // In the unit that suits the size ("0,040 K" read as a fraction of a kilobyte).
        AStrings << QStringLiteral("Memory: ")
                        + FormatMemorySize(static_cast<qint64>(std::llround(nodes * bytes / 1024.0)));
    }
}

void TekKalvoraInterpolation::GetSettings(const QString &AGridFileName, QStringList &AStrings)
{
    if (!QFileInfo::exists(GetInterpolationSettingsFileName(AGridFileName))) {
        AStrings << QStringLiteral("Unknown");
        return;
    }
    LoadXML(AGridFileName);
    AStrings << QStringLiteral("Interpolation Type: ") + GetInterpolationTypeName(InterpolationType);
    AStrings << QStringLiteral("Source Object Name: ") + SourceDisplayName;
    AStrings << QStringLiteral("Source Object Type: ") + GetKvObjectTypeName(SourceClassName);
    AStrings << QStringLiteral("Point Data Info: ") + FPointDataInfo;
    auto f2 = [](double v) { return Fmt(v, "0.00"); };
    if (InterpolationType == TekInterpolationType::it2DKriging
        || InterpolationType == TekInterpolationType::it3DKriging) {
        AStrings << QStringLiteral("Kriging Type: ")
                        + (KrigingType == KrigingTypeSK ? QStringLiteral("Simple Kriging")
                                                        : QStringLiteral("Ordinary Kriging"));
        AStrings << QStringLiteral("Search Radius X: ") + f2(SearchRadX)
                 << QStringLiteral("Search Radius Y: ") + f2(SearchRadY)
                 << QStringLiteral("Search Radius Z: ") + f2(SearchRadZ)
                 << QStringLiteral("Search Angle 1: ") + f2(SearchAngle1)
                 << QStringLiteral("Search Angle 2: ") + f2(SearchAngle2)
                 << QStringLiteral("Search Angle 3: ") + f2(SearchAngle3)
                 << QStringLiteral("Trim Lower: ") + f2(SearchTrimLower)
                 << QStringLiteral("Trim Upper: ") + f2(SearchTrimUpper);
        AStrings << QStringLiteral("Block X: ") + QString::number(SearchBlockX)
                 << QStringLiteral("Block Y: ") + QString::number(SearchBlockY)
                 << QStringLiteral("Block Z: ") + QString::number(SearchBlockZ)
                 << QStringLiteral("Min Data: ") + QString::number(SearchMinData)
                 << QStringLiteral("Max Data: ") + QString::number(SearchMaxData)
                 << QStringLiteral("Max per Octant: ") + QString::number(SearchMaxOctant);
        AStrings << (KrigingVariance ? QStringLiteral("Variance Grid: Yes") : QStringLiteral("Variance Grid: No"));
    } else {
        AStrings << QStringLiteral("Search Radius X: ") + f2(SearchRadX)
                 << QStringLiteral("Search Radius Y: ") + f2(SearchRadY)
                 << QStringLiteral("Search Radius Z: ") + f2(SearchRadZ)
                 << QStringLiteral("Exponent: ") + f2(IDWExponent) << QStringLiteral("Smooth: ") + f2(IDWSmooth)
                 << QStringLiteral("Max.Count: ") + f2(IDWMaxCount)
                 << QStringLiteral("Quadrant Count: ") + f2(IDWQuadrantCount);
    }
}

// ---- variogram editor and statistics ----

QString TekKalvoraInterpolation::VariogramEditorMissingReason()
{
    if (KvObjectEditors().Has(VariogramEditorKey()))
        return QString();
    return QStringLiteral("The variogram editor window is not part of this version of the program.");
}

void TekKalvoraInterpolation::ShowVariogramEditor(TekInterpolationType AInterpolationType)
{
    if (AInterpolationType != TekInterpolationType::it2DKriging
        && AInterpolationType != TekInterpolationType::it3DKriging)
        return;
    RebuildCoordsAll();
    if (!KvObjectEditors().Has(VariogramEditorKey())) {
        AskUser(VariogramEditorMissingReason(), TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return;
    }
    TekVariogramRequest ask{this, AInterpolationType};
    KvObjectEditors().RunRequest(VariogramEditorKey(), &ask);
}

void TekKalvoraInterpolation::ShowVariogramsOfGrid(const QString &AInterpolationFile)
{
    if (AInterpolationFile.isEmpty())
        return;
    TekKalvoraInterpolation settings(KalvoraGlobal() ? KalvoraGlobal()->TempDir() : QDir::tempPath());
    settings.LoadXML(AInterpolationFile);
    if (settings.InterpolationType != TekInterpolationType::it2DKriging
        && settings.InterpolationType != TekInterpolationType::it3DKriging) {
        AskUser(QStringLiteral("Variogram not available"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return;
    }
    settings.ShowVariogramChart(settings.InterpolationType);
}

void TekKalvoraInterpolation::ShowVariogramChart(TekInterpolationType AInterpolationType)
{
    if (AInterpolationType != TekInterpolationType::it2DKriging
        && AInterpolationType != TekInterpolationType::it3DKriging)
        return;
    if (!KvObjectEditors().Has(VariogramChartKey())) {
        AskUser(VariogramEditorMissingReason(), TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return;
    }
    TekVariogramRequest ask{this, AInterpolationType};
    KvObjectEditors().RunRequest(VariogramChartKey(), &ask);
}

void TekKalvoraInterpolation::ShowStatistics()
{
    if (IekKvSceneUi *ui = SceneUi(); ui && FCoords)
        ui->ShowCoordsStatistics(FCoords.get());
}

// ---------------------------------------------------------------- fitted to the data

namespace {

// The step of 1, 2, 2.5 or 5 times a power of ten nearest AValue from below
// (AUp: from above).
double RoundStep(double AValue, bool AUp)
{
    if (!(AValue > 0) || !std::isfinite(AValue))
        return 0;
    const double decade = std::pow(10.0, std::floor(std::log10(AValue)));
    const double steps[] = {1, 2, 2.5, 5, 10};
    double best = AUp ? 10 * decade : decade;
    if (AUp) {
        for (double s : steps)
            if (s * decade >= AValue * (1 - 1e-12)) {
                best = s * decade;
                break;
            }
    } else {
        for (double s : steps)
            if (s * decade <= AValue * (1 + 1e-12))
                best = s * decade;
    }
    return best;
}

} // namespace

TekInterpolationDataFit FitInterpolationToData(const TqmCoords &APoints)
{
    TekInterpolationDataFit fit;
    const int n = APoints.Count();
    if (n < 2)
        return fit;
    double minX = std::numeric_limits<double>::max(), maxX = -minX, minY = minX, maxY = -minX, minZ = minX,
           maxZ = -minX;
    // Places: the points that share an easting and northing (samples along a well).
    std::vector<std::pair<double, double>> places;
    places.reserve(std::size_t(n));
    for (const TqmCoord *c : APoints) {
        minX = std::min(minX, c->Easting());
        maxX = std::max(maxX, c->Easting());
        minY = std::min(minY, c->Northing());
        maxY = std::max(maxY, c->Northing());
        minZ = std::min(minZ, c->Elevation());
        maxZ = std::max(maxZ, c->Elevation());
        places.emplace_back(c->Easting(), c->Northing());
    }
    std::sort(places.begin(), places.end());
    const auto distinct = std::distance(places.begin(), std::unique(places.begin(), places.end()));
    const double width = maxX - minX, height = maxY - minY, depth = maxZ - minZ;
    if (distinct < 2 || !(std::max(width, height) > 0))
        return fit;
    // Each place's own square; points along a line share its length.
    const double area = width * height;
    const double spacing =
        area > 0 ? std::sqrt(area / double(distinct)) : std::max(width, height) / double(distinct - 1);
    fit.DataSpacingXY = spacing;
    fit.SpacingXY = RoundStep(spacing / 5, false);
    fit.SearchRadXY = RoundStep(3 * spacing, true);
    // In Z: the points of one place lie this far apart on average; points
    // that each have a place of their own spread over the depth as in XY.
    const double perPlace = double(n) / double(distinct);
    double dz = 0;
    if (depth > 0)
        dz = perPlace >= 2 ? depth / (perPlace - 1) : depth / std::max(1.0, std::cbrt(double(n)) - 1);
    fit.DataSpacingZ = dz;
    fit.SpacingZ = depth > 0 ? RoundStep(std::max(dz, depth / 50), false) : 0;
    fit.SearchRadZ = depth > 0 ? RoundStep(3 * dz, true) : 0;
    // The extent of the points, widened to whole spacings.
    auto down = [](double AValue, double AStep) { return AStep > 0 ? std::floor(AValue / AStep) * AStep : AValue; };
    auto up = [](double AValue, double AStep) { return AStep > 0 ? std::ceil(AValue / AStep) * AStep : AValue; };
    double x0 = down(minX, fit.SpacingXY), x1 = up(maxX, fit.SpacingXY);
    double y0 = down(minY, fit.SpacingXY), y1 = up(maxY, fit.SpacingXY);
    // A line of points still gets a grid across it.
    if (x1 - x0 < fit.SpacingXY) {
        x0 -= fit.SpacingXY;
        x1 += fit.SpacingXY;
    }
    if (y1 - y0 < fit.SpacingXY) {
        y0 -= fit.SpacingXY;
        y1 += fit.SpacingXY;
    }
    double z0 = minZ, z1 = maxZ;
    if (fit.SpacingZ > 0) {
        z0 = down(minZ, fit.SpacingZ);
        z1 = up(maxZ, fit.SpacingZ);
    }
    fit.Extent = TqmExtent(x0, x1, y0, y1, z0, z1);
    fit.Valid = fit.SpacingXY > 0 && fit.SearchRadXY > 0;
    return fit;
}

bool TekKalvoraInterpolation::HasStartingGridAndSearch() const
{
    return FileName.isEmpty() && ReplaceName.isEmpty() && DestinationMode == TekInterpolationDest::idNew
           && GridSpacingX == 50 && GridSpacingY == 50 && GridSpacingZ == 50 && SearchRadX == 500 && SearchRadY == 500
           && SearchRadZ == 50;
}

bool TekKalvoraInterpolation::FitGridAndSearchToData(const TqmCoords &APoints)
{
    const TekInterpolationDataFit fit = FitInterpolationToData(APoints);
    if (!fit.Valid)
        return false;
    GridExtent.SetMinX(fit.Extent.MinX());
    GridExtent.SetMaxX(fit.Extent.MaxX());
    GridExtent.SetMinY(fit.Extent.MinY());
    GridExtent.SetMaxY(fit.Extent.MaxY());
    GridSpacingX = GridSpacingY = fit.SpacingXY;
    SearchRadX = SearchRadY = fit.SearchRadXY;
    GridNumNodesX = int(std::lround(fit.Extent.Width() / fit.SpacingXY)) + 1;
    GridNumNodesY = int(std::lround(fit.Extent.Height() / fit.SpacingXY)) + 1;
    // Points without depth keep the Z of the grid.
    if (fit.SpacingZ > 0) {
        GridExtent.SetMinZ(fit.Extent.MinZ());
        GridExtent.SetMaxZ(fit.Extent.MaxZ());
        GridSpacingZ = fit.SpacingZ;
        SearchRadZ = fit.SearchRadZ;
        GridNumNodesZ = int(std::lround((fit.Extent.MaxZ() - fit.Extent.MinZ()) / fit.SpacingZ)) + 1;
    }
    return true;
}
