/*
 * Stores, copies, compares and evaluates variograms and moves them to and from XML. Each object
 * writes its own fields into a node that its owner creates, and loading walks the same tree back,
 * so the element names in the paired save and load methods must stay equal. The derived variograms
 * first let the base class handle the lags and then add their own settings. Loading replaces lists
 * completely but keeps the current value of a setting whose node is absent. The model file wraps
 * the same model XML in a small document that also records the decimal separator.
 */
#include "kvGSLibVariograms.h"

#include "kvErrors.h"
#include "kvFormatSettings.h"
#include "qmMath.h"
#include "qmXMLUtils.h"

#include <QFile>
#include <QSaveFile>

#include <cmath>

namespace {
// Indexed by the numeric value of TekVarioStructureType, so the order must match the enum. A new
// type also needs the limits 5 and 4 in the loops and in LoadXML raised, and a case in
// Semivariance.
const char *const StructureNames[] = {"Spherical", "Exponential", "Gaussian", "Power", "Cosine"};

// A longest lag distance D: spread over the lags, or (without lags) the lag
// count that the separation gives, halves rounded to even.
void ApplyMaxLagOffset(double D, int &ALags, double &ALagSeparation)
{
    // D = 1000 with 20 lags gives a separation of 50. With no lags and a separation of 400, 1000 /
    // 400 = 2.5 rounds to 2 lags. If neither is positive, both stay as they are.
    if (ALags > 0)
        ALagSeparation = D / ALags;
    else if (ALagSeparation > 0)
        ALags = int(RoundHalfEven(D / ALagSeparation));
}
} // namespace

// ---------------------------------------------------------------- lags

void TekVarioLag::SaveXML(QDomDocument &, QDomElement LagNode) const
{
    XMLWriteInteger(LagNode, "Number", FNumber);
    // Distance and variance are written with two decimals, so a reloaded lag can differ slightly
    // from the one that was saved.
    XMLWriteFloatDecimals(LagNode, "Lag", FLag, 2);
    XMLWriteFloatDecimals(LagNode, "Variance", FVariance, 2);
}

void TekVarioLag::LoadXML(const QDomDocument &, const QDomElement &LagNode, QChar AXMLDecimalSep)
{
    // Each read gets the present value as its fallback, so an absent element leaves that field
    // alone.
    FNumber = XMLReadInteger(LagNode, "Number", FNumber);
    FLag = XMLReadFloat(LagNode, "Lag", FLag, AXMLDecimalSep);
    FVariance = XMLReadFloat(LagNode, "Variance", FVariance, AXMLDecimalSep);
}

TekVarioLag *TekVarioLagList::AddNew()
{
    // The new lag belongs to the list from here on; callers use the pointer only to fill it in.
    auto *lag = new TekVarioLag();
    Add(lag);
    return lag;
}

TekVarioLag *TekVarioLagList::AddNew(int ANumber, double ALag, double AVariance)
{
    auto *lag = new TekVarioLag(ANumber, ALag, AVariance);
    Add(lag);
    return lag;
}

void TekVarioLagList::Assign(const TekVarioLagList *ASource)
{
    // The list is emptied before the source is looked at, so a null source gives an empty list.
    Clear();
    if (!ASource)
        return;
    for (const TekVarioLag *l : *ASource)
        AddNew(0, l->Lag(), l->Variance());
}

void TekVarioLagList::SaveXML(QDomDocument &XMLDocument, QDomElement ParentNode, const QString &NodeName) const
{
    // The node is written even for an empty list.
    QDomElement node = XMLDocument.createElement(NodeName);
    ParentNode.appendChild(node);
    for (const TekVarioLag *l : Items()) {
        QDomElement lagNode = XMLDocument.createElement("Lag");
        node.appendChild(lagNode);
        l->SaveXML(XMLDocument, lagNode);
    }
}

void TekVarioLagList::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ParentNode, const QString &NodeName,
                              QChar AXMLDecimalSep)
{
    // Clearing first means that a missing node loads as an empty list instead of leaving old lags
    // behind.
    Clear();
    QDomElement node = XMLFindChildNode(ParentNode, NodeName);
    if (node.isNull())
        return;
    // Each child element counts as a lag, whatever its tag, and the lags keep document order.
    for (QDomElement c = node.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        AddNew()->LoadXML(XMLDocument, c, AXMLDecimalSep);
}

// ---------------------------------------------------------------- variogram base

void TekVariogram::Assign(const TekVariogram *ASource)
{
    // Unlike the list's own Assign, a null source changes nothing here.
    if (!ASource)
        return;
    FVarioLags.Clear();
    // Copies lag by lag because TekVarioLagList::Assign would reset the numbers to 0. The save
    // switch FSaveLags is not copied.
    for (const TekVarioLag *l : *ASource->VarioLags())
        FVarioLags.AddNew(l->Number(), l->Lag(), l->Variance());
}

void TekVariogram::SaveXML(QDomDocument &XMLDocument, QDomElement ParentNode) const
{
    // With the switch off there is no \"Lags\" node at all, which LoadXML reads back as an empty
    // list.
    if (FSaveLags)
        FVarioLags.SaveXML(XMLDocument, ParentNode, "Lags");
}

void TekVariogram::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ParentNode, QChar AXMLDecimalSep)
{
    FVarioLags.LoadXML(XMLDocument, ParentNode, "Lags", AXMLDecimalSep);
}

// ---------------------------------------------------------------- experimental

void TekVarioExpSpecs::InitDefaults()
{
    FAzimuth = 0;
    // A tolerance of 90 degrees to either side admits pairs in all directions, so the defaults
    // describe an omnidirectional variogram, limited by the bandwidths.
    FAzimuthTolerance = 90;
    FHorizontalBandwidth = 100000;
    FDip = 0;
    FDipTolerance = 90;
    FVerticalBandwidth = 100000;
    FLags = 20;
    FLagSeparation = 100;
    FLagTolerance = 0;
    // Limits this wide keep ordinary data values from being trimmed.
    FTRimLow = -1e21;
    FTrimHigh = 1e21;
}

void TekVarioExpSpecs::Assign(const TekVarioExpSpecs *ASource)
{
    // Plain memberwise copy, so a newly added field is covered without a change here. Null leaves
    // the settings unchanged.
    if (ASource)
        *this = *ASource;
}

void TekVarioExpSpecs::SetMaxLagOffset(double D)
{
    // With the default 20 lags, D = 3000 changes the separation to 150 and keeps the count.
    ApplyMaxLagOffset(D, FLags, FLagSeparation);
}

void TekVarioExpSpecs::SaveXML(QDomDocument &, QDomElement SpecsNode) const
{
    XMLWriteFloatDecimals(SpecsNode, "Azimuth", FAzimuth, 2);
    XMLWriteFloatDecimals(SpecsNode, "AzimuthTolerance", FAzimuthTolerance, 2);
    XMLWriteFloatDecimals(SpecsNode, "HorizontalBandwidth", FHorizontalBandwidth, 2);
    XMLWriteFloatDecimals(SpecsNode, "Dip", FDip, 2);
    XMLWriteFloatDecimals(SpecsNode, "DipTolerance", FDipTolerance, 2);
    XMLWriteFloatDecimals(SpecsNode, "VerticalBandwidth", FVerticalBandwidth, 2);
    // This \"Lags\" is the lag count inside \"Specs\"; the list of computed lags is a different
    // \"Lags\" node one level up.
    XMLWriteInteger(SpecsNode, "Lags", FLags);
    XMLWriteFloat(SpecsNode, "LagSeparation", FLagSeparation);
    XMLWriteFloat(SpecsNode, "LagTolerance", FLagTolerance);
    XMLWriteFloat(SpecsNode, "TrimLow", FTRimLow);
    XMLWriteFloat(SpecsNode, "TrimHigh", FTrimHigh);
}

void TekVarioExpSpecs::LoadXML(const QDomDocument &, const QDomElement &SpecsNode, QChar sep)
{
    // Absent elements keep the current values, which for a new object are those of InitDefaults.
    // The separator applies to the fractional numbers only; the lag count is read as an integer.
    FAzimuth = XMLReadFloat(SpecsNode, "Azimuth", FAzimuth, sep);
    FAzimuthTolerance = XMLReadFloat(SpecsNode, "AzimuthTolerance", FAzimuthTolerance, sep);
    FHorizontalBandwidth = XMLReadFloat(SpecsNode, "HorizontalBandwidth", FHorizontalBandwidth, sep);
    FDip = XMLReadFloat(SpecsNode, "Dip", FDip, sep);
    FDipTolerance = XMLReadFloat(SpecsNode, "DipTolerance", FDipTolerance, sep);
    FVerticalBandwidth = XMLReadFloat(SpecsNode, "VerticalBandwidth", FVerticalBandwidth, sep);
    FLags = XMLReadInteger(SpecsNode, "Lags", FLags);
    FLagSeparation = XMLReadFloat(SpecsNode, "LagSeparation", FLagSeparation, sep);
    FLagTolerance = XMLReadFloat(SpecsNode, "LagTolerance", FLagTolerance, sep);
    FTRimLow = XMLReadFloat(SpecsNode, "TrimLow", FTRimLow, sep);
    FTrimHigh = XMLReadFloat(SpecsNode, "TrimHigh", FTrimHigh, sep);
}

void TekVarioExp::Assign(const TekVariogram *ASource)
{
    TekVariogram::Assign(ASource);
    // A source of another kind, such as a model, passes on only its lags; the cast then gives null
    // and the settings here stay.
    if (auto *e = dynamic_cast<const TekVarioExp *>(ASource))
        FVarioExpSpecs.Assign(e->VarioExpSpecs());
}

void TekVarioExp::SaveXML(QDomDocument &XMLDocument, QDomElement ParentNode) const
{
    TekVariogram::SaveXML(XMLDocument, ParentNode);
    // \"Specs\" becomes a sibling of the \"Lags\" node that the base class has just written.
    QDomElement specs = XMLDocument.createElement("Specs");
    ParentNode.appendChild(specs);
    FVarioExpSpecs.SaveXML(XMLDocument, specs);
}

void TekVarioExp::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ParentNode, QChar AXMLDecimalSep)
{
    TekVariogram::LoadXML(XMLDocument, ParentNode, AXMLDecimalSep);
    QDomElement specs = XMLFindChildNode(ParentNode, "Specs");
    // Without a \"Specs\" node the old settings remain, although the lags have already been
    // replaced.
    if (!specs.isNull())
        FVarioExpSpecs.LoadXML(XMLDocument, specs, AXMLDecimalSep);
}

// ---------------------------------------------------------------- model

void TekVarioModSpecs::Assign(const TekVarioModSpecs *ASource)
{
    if (ASource)
        *this = *ASource;
}

void TekVarioModSpecs::SetMaxLagOffset(double D)
{
    // With the default 20 lags, D = 8000 gives a separation of 400.
    ApplyMaxLagOffset(D, FLags, FLagSeparation);
}

void TekVarioModSpecs::SaveXML(QDomDocument &, QDomElement SpecsNode) const
{
    XMLWriteFloat(SpecsNode, "Azimuth", FAzimuth);
    XMLWriteFloat(SpecsNode, "Dip", FDip);
    XMLWriteInteger(SpecsNode, "Lags", FLags);
    XMLWriteFloat(SpecsNode, "LagSeparation", FLagSeparation);
    XMLWriteFloat(SpecsNode, "Nugget", FNugget);
}

void TekVarioModSpecs::LoadXML(const QDomDocument &, const QDomElement &SpecsNode, QChar sep)
{
    FAzimuth = XMLReadFloat(SpecsNode, "Azimuth", FAzimuth, sep);
    FDip = XMLReadFloat(SpecsNode, "Dip", FDip, sep);
    FLags = XMLReadInteger(SpecsNode, "Lags", FLags);
    FLagSeparation = XMLReadFloat(SpecsNode, "LagSeparation", FLagSeparation, sep);
    FNugget = XMLReadFloat(SpecsNode, "Nugget", FNugget, sep);
}

bool TekVarioModSpecs::IdenticalTo(const TekVarioModSpecs *ASource) const
{
    // Lag count and separation are left out, so two models that differ only in these compare as
    // identical.
    return ASource && FAzimuth == ASource->FAzimuth && FDip == ASource->FDip && FNugget == ASource->FNugget;
}

void TekVarioModStructure::Assign(const TekVarioModStructure *ASource)
{
    if (ASource)
        *this = *ASource;
}

void TekVarioModStructure::SaveXML(QDomDocument &, QDomElement StructureNode) const
{
    // Saved as the enum's number, 0 to 4, not as the name or GSLibCode(). Reordering the enum
    // would change the meaning of stored models.
    XMLWriteInteger(StructureNode, "StructureType", int(FStructureType));
    XMLWriteFloat(StructureNode, "Contribution", FContribution);
    XMLWriteFloat(StructureNode, "Angle1", FAngle1);
    XMLWriteFloat(StructureNode, "Angle2", FAngle2);
    XMLWriteFloat(StructureNode, "Angle3", FAngle3);
    XMLWriteFloat(StructureNode, "HMax", FHMax);
    XMLWriteFloat(StructureNode, "HMin", FHMin);
    XMLWriteFloat(StructureNode, "HVert", FHVert);
}

void TekVarioModStructure::LoadXML(const QDomDocument &, const QDomElement &StructureNode, QChar sep)
{
    int t = XMLReadInteger(StructureNode, "StructureType", int(FStructureType));
    // A number outside the enum, such as 7, is ignored and the type stays as it was (spherical for
    // a new structure); the other fields are still read.
    if (t >= 0 && t <= 4)
        FStructureType = TekVarioStructureType(t);
    FContribution = XMLReadFloat(StructureNode, "Contribution", FContribution, sep);
    FAngle1 = XMLReadFloat(StructureNode, "Angle1", FAngle1, sep);
    FAngle2 = XMLReadFloat(StructureNode, "Angle2", FAngle2, sep);
    FAngle3 = XMLReadFloat(StructureNode, "Angle3", FAngle3, sep);
    FHMax = XMLReadFloat(StructureNode, "HMax", FHMax, sep);
    FHMin = XMLReadFloat(StructureNode, "HMin", FHMin, sep);
    FHVert = XMLReadFloat(StructureNode, "HVert", FHVert, sep);
}

QString TekVarioModStructure::StructureTypeName(TekVarioStructureType AType)
{
    // AType must be one of the enum's values, since the index is not range-checked.
    return QString::fromLatin1(StructureNames[int(AType)]);
}

QString TekVarioModStructure::StructureTypeAsString() const
{
    return StructureTypeName(FStructureType);
}

void TekVarioModStructure::SetStructureTypeFromString(const QString &AString)
{
    for (int i = 0; i < 5; ++i)
        if (AString.compare(QLatin1String(StructureNames[i]), Qt::CaseInsensitive) == 0)
            FStructureType = TekVarioStructureType(i);
}

TekVarioStructureType TekVarioModStructure::GetStructureTypeFromString(const QString &AString)
{
    for (int i = 0; i < 5; ++i)
        if (AString.compare(QLatin1String(StructureNames[i]), Qt::CaseInsensitive) == 0)
            return TekVarioStructureType(i);
    return TekVarioStructureType::vstSpherical;
}

bool TekVarioModStructure::IdenticalTo(const TekVarioModStructure *s) const
{
    // Exact floating-point comparison: a contribution computed as 0.1 + 0.2 does not equal one
    // entered as 0.3.
    return s && FStructureType == s->FStructureType && FContribution == s->FContribution && FAngle1 == s->FAngle1
           && FAngle2 == s->FAngle2 && FAngle3 == s->FAngle3 && FHMax == s->FHMax && FHMin == s->FHMin
           && FHVert == s->FHVert;
}

void TekVarioModStructures::Assign(const TekVarioModStructures *ASource)
{
    Clear();
    if (!ASource)
        return;
    for (const TekVarioModStructure *s : *ASource) {
        // Each structure is copied into a new object, so later edits in one list do not show in
        // the other.
        auto *c = new TekVarioModStructure();
        c->Assign(s);
        Add(c);
    }
}

void TekVarioModStructures::SaveXML(QDomDocument &XMLDocument, QDomElement ParentNode, const QString &NodeName) const
{
    QDomElement node = XMLDocument.createElement(NodeName);
    ParentNode.appendChild(node);
    for (const TekVarioModStructure *s : Items()) {
        QDomElement sn = XMLDocument.createElement("Structure");
        node.appendChild(sn);
        s->SaveXML(XMLDocument, sn);
    }
}

void TekVarioModStructures::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ParentNode,
                                    const QString &NodeName, QChar AXMLDecimalSep)
{
    // A missing node therefore means no structures, not the previous ones.
    Clear();
    QDomElement node = XMLFindChildNode(ParentNode, NodeName);
    if (node.isNull())
        return;
    for (QDomElement c = node.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        auto *s = new TekVarioModStructure();
        // The structure joins the list before it is read, so it is already held there while its
        // fields are filled.
        Add(s);
        s->LoadXML(XMLDocument, c, AXMLDecimalSep);
    }
}

bool TekVarioModStructures::IdenticalTo(const TekVarioModStructures *ASource) const
{
    if (!ASource || ASource->Count() != Count())
        return false;
    // Compares position by position: the same two structures in reverse order count as different,
    // although their sum is the same.
    for (int i = 0; i < Count(); ++i)
        if (!GetItem(i)->IdenticalTo(ASource->GetItem(i)))
            return false;
    return true;
}

double TekVarioMod::Semivariance(double ADistance) const
{
    // Only the size of the distance matters; -50 gives the same result as 50.
    const double h = std::abs(ADistance);
    if (h <= 0)
        return 0;
    // The nugget counts in full for the smallest distance above 0, so the curve jumps at the
    // origin.
    double g = FVarioModSpecs.Nugget();
    for (const TekVarioModStructure *st : FStructures) {
        // HMin, HVert and the angles play no part here.
        const double a = st->HMax(), c = st->Contribution();
        switch (st->StructureType()) {
        case TekVarioStructureType::vstSpherical: {
            // A range of 0 or less counts as already reached and adds the full contribution, which
            // also avoids dividing by zero.
            const double r = a > 0 ? h / a : 1;
            // With c = 100, a = 100 and h = 50, r is 0.5 and the term is 100 * 0.5 * 1.375 =
            // 68.75. From r = 1 on it is held at c, because the polynomial would fall again: at r
            // = 2 it gives -c.
            g += r >= 1 ? c : c * r * (1.5 - 0.5 * r * r);
            break;
        }
        // Here a is the practical range: at h = a the term has reached 1 - exp(-3), about 95% of
        // c. The Gaussian case has the same value there.
        case TekVarioStructureType::vstExponential: g += a > 0 ? c * (1 - std::exp(-3 * h / a)) : c; break;
        case TekVarioStructureType::vstGaussian: g += a > 0 ? c * (1 - std::exp(-3 * h * h / (a * a))) : c; break;
        // Here a is an exponent, not a length, so it is not tested: c = 2, a = 1.5 and h = 4 add 2
        // * 8 = 16. The term has no sill.
        case TekVarioStructureType::vstPower: g += c * std::pow(h, a); break;
        // The term oscillates instead of levelling off: it is 2c at h = a and back to 0 at h = 2a.
        case TekVarioStructureType::vstCosine: g += a > 0 ? c * (1 - std::cos(h / a * M_PI)) : c; break;
        }
    }
    return g;
}

void TekVarioMod::Assign(const TekVariogram *ASource)
{
    TekVariogram::Assign(ASource);
    // An experimental source gives only its lags; specs and structures then stay unchanged.
    if (auto *m = dynamic_cast<const TekVarioMod *>(ASource)) {
        FVarioModSpecs.Assign(m->VarioModSpecs());
        FStructures.Assign(m->Structures());
    }
}

void TekVarioMod::SaveXML(QDomDocument &XMLDocument, QDomElement VarioModNode) const
{
    TekVariogram::SaveXML(XMLDocument, VarioModNode);
    QDomElement specs = XMLDocument.createElement("Specs");
    VarioModNode.appendChild(specs);
    FVarioModSpecs.SaveXML(XMLDocument, specs);
    FStructures.SaveXML(XMLDocument, VarioModNode, "Structures");
}

void TekVarioMod::LoadXML(const QDomDocument &XMLDocument, const QDomElement &VarioModNode, QChar AXMLDecimalSep)
{
    TekVariogram::LoadXML(XMLDocument, VarioModNode, AXMLDecimalSep);
    QDomElement specs = XMLFindChildNode(VarioModNode, "Specs");
    if (!specs.isNull())
        FVarioModSpecs.LoadXML(XMLDocument, specs, AXMLDecimalSep);
    // If \"Structures\" is missing the structures are emptied, whereas a missing \"Specs\" leaves
    // the specs alone.
    FStructures.LoadXML(XMLDocument, VarioModNode, "Structures", AXMLDecimalSep);
}

void TekVarioMod::SaveToFile(const QString &AFileName)
{
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction("xml", "version=\"1.0\" encoding=\"UTF-8\""));
    QDomElement root = doc.createElement("Root");
    doc.appendChild(root);
    // Recorded so that LoadFromFile can read the numbers under a different separator setting.
    XMLWriteChar(root, XMLDecimalSepNodeName(), ProgramFormatSettings().DecimalSeparator);
    QDomElement node = doc.createElement("VariogramModel");
    root.appendChild(node);
    SetSaveLags(false);
    // The destructor turns lag saving on again on each way out, including the exception below. It
    // sets true whatever the switch was before the call.
    struct Restore
    {
        TekVarioMod *M;
        ~Restore() { M->SetSaveLags(true); }
    } restore{this};
    SaveXML(doc, node);
    QSaveFile f(AFileName);
    // QSaveFile replaces the target only in commit(), so after a failure an existing file keeps
    // its old content.
    if (!f.open(QIODevice::WriteOnly) || f.write(doc.toByteArray(2)) < 0 || !f.commit())
        throw kv::EKvError(QString("Cannot write the variogram model file \"%1\"").arg(AFileName));
}

void TekVarioMod::LoadFromFile(const QString &AFileName)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw kv::EKvError(QString("Cannot open the variogram model file \"%1\"").arg(AFileName));
    QDomDocument doc;
    QString err;
    int line = 0;
    // Parsing finishes before the model is touched, so invalid XML leaves it unchanged.
    if (!doc.setContent(&f, &err, &line))
        throw kv::EKvError(QString("The variogram model file \"%1\" is not valid XML (line %2: %3)")
                               .arg(AFileName)
                               .arg(line)
                               .arg(err));
    QDomElement root = doc.documentElement();
    // The program's own separator is passed along as the fallback.
    QChar sep = XMLReadDecimalSep(root, ProgramFormatSettings().DecimalSeparator);
    QDomElement node = XMLFindChildNode(root, "VariogramModel");
    // Well-formed XML without this node changes nothing and raises no error. With it, a file from
    // SaveToFile also empties the model's lags, as it contains none.
    if (!node.isNull())
        LoadXML(doc, node, sep);
}

bool TekVarioMod::IdenticalTo(const TekVarioMod *ASource) const
{
    return ASource && FVarioModSpecs.IdenticalTo(ASource->VarioModSpecs())
           && FStructures.IdenticalTo(ASource->Structures());
}
