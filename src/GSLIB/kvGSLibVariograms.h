/*
 * Holds variograms as a base class with a list of lags, and two derived classes that add either
 * search settings or a mathematical model. The virtual Assign, SaveXML and LoadXML let callers
 * treat both kinds alike, each override extending the base version. Settings are small value
 * classes embedded in their variogram, and the accessors return pointers into it, valid only as
 * long as the variogram lives. The setters check nothing, so validity tests such as
 * IsValidPowerScale are up to the caller.
 */
#pragma once
// Experimental variograms (lags and the direction and lag settings that
// produced them) and variogram models (nugget plus nested structures), their
// XML form in the project file and the stand-alone variogram model file.
#include "qmTypes.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <memory>
#include <vector>

// One point of a variogram: a distance and the variance found there, with a number.
class TekVarioLag
{
public:
    TekVarioLag() = default;
    TekVarioLag(int ANumber, double ALag, double AVariance) : FNumber(ANumber), FLag(ALag), FVariance(AVariance) {}
    int Number() const { return FNumber; }
    double Lag() const { return FLag; }
    double Variance() const { return FVariance; }
    void SetNumber(int v) { FNumber = v; }
    void SetLag(double v) { FLag = v; }
    void SetVariance(double v) { FVariance = v; }
    void SaveXML(QDomDocument &XMLDocument, QDomElement LagNode) const;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &LagNode, QChar AXMLDecimalSep);

private:
    int FNumber = 0;
    double FLag = 0;
    double FVariance = 0;
};

class TekVarioLagList : public TqmObjectList<TekVarioLag>
{
public:
    // The code that creates lags never deletes them, so their lifetime rests with the base list,
    // constructed here with true.
    TekVarioLagList() : TqmObjectList<TekVarioLag>(true) {}
    TekVarioLag *AddNew();
    TekVarioLag *AddNew(int ANumber, double ALag, double AVariance);
    // The cast makes a negative Index a huge unsigned one, so it lies past the end. Valid values
    // run from 0 to Count() - 1.
    TekVarioLag *GetItem(int Index) const { return Items().at(size_t(Index)); }
    // New lags with the source's distances and values, numbered 0.
    void Assign(const TekVarioLagList *ASource);
    void SaveXML(QDomDocument &XMLDocument, QDomElement ParentNode, const QString &NodeName) const;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ParentNode, const QString &NodeName,
                 QChar AXMLDecimalSep);
};

// Common part of both kinds: the lags and whether they are saved.
class TekVariogram
{
public:
    TekVariogram() = default;
    virtual ~TekVariogram() = default;
    // Copying is disabled so that it goes through the virtual Assign, where the derived class adds
    // its own data.
    TekVariogram(const TekVariogram &) = delete;
    TekVariogram &operator=(const TekVariogram &) = delete;
    TekVarioLagList *VarioLags() { return &FVarioLags; }
    const TekVarioLagList *VarioLags() const { return &FVarioLags; }
    bool SaveLags() const { return FSaveLags; }
    // Affects saving only; LoadXML reads the lags whatever the switch says.
    void SetSaveLags(bool v) { FSaveLags = v; }
    virtual void Assign(const TekVariogram *ASource);
    virtual void SaveXML(QDomDocument &XMLDocument, QDomElement ParentNode) const;
    virtual void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ParentNode, QChar AXMLDecimalSep);

private:
    TekVarioLagList FVarioLags;
    // TekVarioMod::SaveToFile turns this off for the length of its save.
    bool FSaveLags = true;
};

// The direction, tolerance, lag and trimming settings of an experimental variogram. It is plain
// data, so Assign can copy it as a whole.
class TekVarioExpSpecs
{
public:
    // The number fields have no initializers of their own, so a field added below must also be set
    // in InitDefaults.
    TekVarioExpSpecs() { InitDefaults(); }
    void InitDefaults();
    void Assign(const TekVarioExpSpecs *ASource);
    void SaveXML(QDomDocument &XMLDocument, QDomElement SpecsNode) const;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &SpecsNode, QChar AXMLDecimalSep);

    double Azimuth() const { return FAzimuth; }
    double AzimuthTolerance() const { return FAzimuthTolerance; }
    double HorizontalBandwidth() const { return FHorizontalBandwidth; }
    double Dip() const { return FDip; }
    double DipTolerance() const { return FDipTolerance; }
    double VerticalBandwidth() const { return FVerticalBandwidth; }
    int Lags() const { return FLags; }
    double LagSeparation() const { return FLagSeparation; }
    double LagTolerance() const { return FLagTolerance; }
    double TrimLow() const { return FTRimLow; }
    double TrimHigh() const { return FTrimHigh; }
    // Derived, not stored: the defaults give 20 * 100 = 2000. Changing the count or the separation
    // changes it.
    double MaxLagOffset() const { return FLags * FLagSeparation; }
    void SetAzimuth(double v) { FAzimuth = v; }
    void SetAzimuthTolerance(double v) { FAzimuthTolerance = v; }
    void SetHorizontalBandwidth(double v) { FHorizontalBandwidth = v; }
    void SetDip(double v) { FDip = v; }
    void SetDipTolerance(double v) { FDipTolerance = v; }
    void SetVerticalBandwidth(double v) { FVerticalBandwidth = v; }
    void SetLags(int v) { FLags = v; }
    void SetLagSeparation(double v) { FLagSeparation = v; }
    void SetLagTolerance(double v) { FLagTolerance = v; }
    void SetTrimLow(double v) { FTRimLow = v; }
    void SetTrimHigh(double v) { FTrimHigh = v; }
    // Changes only one of count and separation: the separation if there are lags, otherwise the
    // count. In that second case rounding can make MaxLagOffset() differ from D.
    void SetMaxLagOffset(double D);

private:
    double FAzimuth, FAzimuthTolerance, FHorizontalBandwidth, FDip, FDipTolerance, FVerticalBandwidth;
    int FLags;
    double FLagSeparation, FLagTolerance, FTRimLow, FTrimHigh;
};

// Assign accepts either kind of variogram but takes the settings only from another TekVarioExp.
class TekVarioExp : public TekVariogram
{
public:
    TekVarioExpSpecs *VarioExpSpecs() { return &FVarioExpSpecs; }
    const TekVarioExpSpecs *VarioExpSpecs() const { return &FVarioExpSpecs; }
    void Assign(const TekVariogram *ASource) override;
    void SaveXML(QDomDocument &XMLDocument, QDomElement ParentNode) const override;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ParentNode, QChar AXMLDecimalSep) override;

private:
    TekVarioExpSpecs FVarioExpSpecs;
};

// The model's settings apart from its structures: direction, lag layout and nugget.
class TekVarioModSpecs
{
public:
    void Assign(const TekVarioModSpecs *ASource);
    void SaveXML(QDomDocument &XMLDocument, QDomElement SpecsNode) const;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &SpecsNode, QChar AXMLDecimalSep);
    // Azimuth, dip and nugget exactly equal.
    bool IdenticalTo(const TekVarioModSpecs *ASource) const;

    double Azimuth() const { return FAzimuth; }
    double Dip() const { return FDip; }
    int Lags() const { return FLags; }
    double LagSeparation() const { return FLagSeparation; }
    double Nugget() const { return FNugget; }
    // 20 * 500 = 10000 with the defaults.
    double MaxLagOffset() const { return FLags * FLagSeparation; }
    void SetAzimuth(double v) { FAzimuth = v; }
    void SetDip(double v) { FDip = v; }
    void SetLags(int v) { FLags = v; }
    void SetLagSeparation(double v) { FLagSeparation = v; }
    void SetNugget(double v) { FNugget = v; }
    // Follows the same rule as the experimental settings: the count is kept if positive, otherwise
    // it is worked out from the separation.
    void SetMaxLagOffset(double D);

private:
    double FAzimuth = 0;
    double FDip = 0;
    int FLags = 20;
    // The count and separation do not enter Semivariance or IdenticalTo.
    double FLagSeparation = 500;
    double FNugget = 0;
};

// The numeric values matter: they are stored in XML, index the table of names, and plus 1 give the
// programs' code, so vstCosine is 4 here and 5 there. Add new types at the end.
enum class TekVarioStructureType { vstSpherical, vstExponential, vstGaussian, vstPower, vstCosine };

// A power structure's scale is its exponent, which makes a valid variogram
// only strictly between 0 and 2; the variogram programs refuse anything else.
// These are the smallest and largest scales the editors offer (three
// decimals), and the smallest range of the other structure types.
inline constexpr double kvPowerScaleMin = 0.001;
// With three decimals this is the last value below the excluded limit of 2.
inline constexpr double kvPowerScaleMax = 1.999;
// Above 0 because a range of 0 has no curve: Semivariance then adds the full contribution at once.
inline constexpr double kvVarioRangeMin = 0.001;
// True when AScale is a power scale the variogram programs accept.
inline constexpr bool IsValidPowerScale(double AScale)
{
    // Both ends are excluded: 0.001 and 1.999 pass, 0 and 2 do not. NaN fails both comparisons and
    // is refused as well.
    return AScale > 0 && AScale < 2;
}

// One nested structure: a curve type, its contribution, three angles and three ranges. The type
// decides how HMax is read: a length for most types, the exponent for the power type.
class TekVarioModStructure
{
public:
    TekVarioModStructure() = default;
    virtual ~TekVarioModStructure() = default;
    void Assign(const TekVarioModStructure *ASource);
    void SaveXML(QDomDocument &XMLDocument, QDomElement StructureNode) const;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &StructureNode, QChar AXMLDecimalSep);
    QString StructureTypeAsString() const;
    // Leaves the type unchanged for an unknown name.
    void SetStructureTypeFromString(const QString &AString);
    // vstSpherical for an unknown name.
    static TekVarioStructureType GetStructureTypeFromString(const QString &AString);
    // Gives the name that the two FromString methods accept, so a type survives the trip to text
    // and back.
    static QString StructureTypeName(TekVarioStructureType AType);
    bool IdenticalTo(const TekVarioModStructure *ASource) const;
    // The code the programs use (type + 1).
    int GSLibCode() const { return int(FStructureType) + 1; }

    TekVarioStructureType StructureType() const { return FStructureType; }
    double Contribution() const { return FContribution; }
    double Angle1() const { return FAngle1; }
    double Angle2() const { return FAngle2; }
    double Angle3() const { return FAngle3; }
    double HMax() const { return FHMax; }
    double HMin() const { return FHMin; }
    double HVert() const { return FHVert; }
    // Changes the type alone. HMax stays, so after a switch to the power type a range such as the
    // default 100 is not a valid exponent and has to be set anew.
    void SetStructureType(TekVarioStructureType v) { FStructureType = v; }
    void SetContribution(double v) { FContribution = v; }
    void SetAngle1(double v) { FAngle1 = v; }
    void SetAngle2(double v) { FAngle2 = v; }
    void SetAngle3(double v) { FAngle3 = v; }
    void SetHMax(double v) { FHMax = v; }
    void SetHMin(double v) { FHMin = v; }
    void SetHVert(double v) { FHVert = v; }

private:
    TekVarioStructureType FStructureType = TekVarioStructureType::vstSpherical;
    double FContribution = 100;
    double FAngle1 = 0, FAngle2 = 0, FAngle3 = 0;
    // Equal HMax and HMin make a new structure isotropic in the plane of those two axes.
    double FHMax = 100, FHMin = 100, FHVert = 1;
};

// The structures of one model in order. Semivariance adds them up, so order does not matter there,
// but IdenticalTo compares them by position.
class TekVarioModStructures : public TqmObjectList<TekVarioModStructure>
{
public:
    // As with the lags, structures are created with new and left to the base list, so a pointer
    // from GetItem should not be deleted by the caller.
    TekVarioModStructures() : TqmObjectList<TekVarioModStructure>(true) {}
    TekVarioModStructure *GetItem(int Index) const { return Items().at(size_t(Index)); }
    void Assign(const TekVarioModStructures *ASource);
    void SaveXML(QDomDocument &XMLDocument, QDomElement ParentNode, const QString &NodeName) const;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ParentNode, const QString &NodeName,
                 QChar AXMLDecimalSep);
    bool IdenticalTo(const TekVarioModStructures *ASource) const;
};

// A variogram model whose curve follows entirely from the nugget and the structures; the inherited
// lags take no part in Semivariance.
class TekVarioMod : public TekVariogram
{
public:
    TekVarioModStructures *Structures() { return &FStructures; }
    const TekVarioModStructures *Structures() const { return &FStructures; }
    TekVarioModSpecs *VarioModSpecs() { return &FVarioModSpecs; }
    const TekVarioModSpecs *VarioModSpecs() const { return &FVarioModSpecs; }
    // Copies the structures as new objects, so the two models can then be edited independently.
    void Assign(const TekVariogram *ASource) override;
    void SaveXML(QDomDocument &XMLDocument, QDomElement VarioModNode) const override;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &VarioModNode, QChar AXMLDecimalSep) override;
    // The model file: root "Root" with "DecimalSep" and "VariogramModel"
    // (settings and structures, no lags). Raises kv::EKvError when the
    // file cannot be written or read.
    void SaveToFile(const QString &AFileName);
    // Elements missing from the file's \"Specs\" keep the values this object had before, so load
    // into a new object to get defaults for them.
    void LoadFromFile(const QString &AFileName);
    // Compares specs and structures only; the lags may differ.
    bool IdenticalTo(const TekVarioMod *ASource) const;
    // The model's semivariance at ADistance along each structure's major
    // axis: the nugget plus every structure (the programs' formulas; the
    // power structure takes HMax as its exponent). 0 at distance 0.
    double Semivariance(double ADistance) const;

private:
    TekVarioModStructures FStructures;
    TekVarioModSpecs FVarioModSpecs;
};
