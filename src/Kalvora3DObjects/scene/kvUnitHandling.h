#pragma once
// The project's units: metres per horizontal and vertical coordinate unit, and
// factors, labels and names of the units that lengths, areas and volumes are
// reported in and radii are entered in. Catalogues of standard units, to
// which the user can add units for the session.
#include "kvErrors.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class TqmCoords;

enum class TekKvUnitType { utLength, utArea, utVolume };

struct TekKvUnit
{
    QString UnitLabel;
    double UnitFactor = 1; // metres, square metres or cubic metres per unit
};

// A unit catalogue: name -> unit, names compared case-sensitively, kept in the
// order the units were added.
class TekKvUnitCatalogue
{
public:
    bool Contains(const QString &name) const { return find(name) != nullptr; }
    const TekKvUnit *find(const QString &name) const;
    void Add(const QString &name, const TekKvUnit &unit) { FUnits.emplace_back(name, unit); }
    QStringList Names() const;
    int Count() const { return static_cast<int>(FUnits.size()); }

private:
    std::vector<std::pair<QString, TekKvUnit>> FUnits;
};

// Raised (with an empty message, after the user was told) when a unit name is
// already in its catalogue; it stops the caller's action.
class EDuplicateUnitName : public kv::EKvError
{
public:
    EDuplicateUnitName() : kv::EKvError(QString()) {}
};

class TekKvUnitHandling
{
public:
    TekKvUnitHandling();

    const TekKvUnitCatalogue &LengthUnits() const { return FLengthUnits; }
    const TekKvUnitCatalogue &AreaUnits() const { return FAreaUnits; }
    const TekKvUnitCatalogue &VolumeUnits() const { return FVolumeUnits; }

    bool StandardUnits() const { return FStandardUnits; }
    void SetStandardUnits(bool v) { FStandardUnits = v; }

    double XFactor() const { return FXFactor; }
    void SetXFactor(double v) { FXFactor = v; }
    double YFactor() const { return FYFactor; }
    void SetYFactor(double v) { FYFactor = v; }
    double ZFactor() const { return FZFactor; }
    void SetZFactor(double v) { FZFactor = v; }
    double LengthFactor() const { return FLengthFactor; }
    void SetLengthFactor(double v) { FLengthFactor = v; }
    double AreaFactor() const { return FAreaFactor; }
    void SetAreaFactor(double v) { FAreaFactor = v; }
    double VolumeFactor() const { return FVolumeFactor; }
    void SetVolumeFactor(double v) { FVolumeFactor = v; }
    double RadiusFactor() const { return FRadiusFactor; }
    void SetRadiusFactor(double v) { FRadiusFactor = v; }

    const QString &XYLabel() const { return FXYLabel; }
    void SetXYLabel(const QString &v) { FXYLabel = v; }
    const QString &ZLabel() const { return FZLabel; }
    void SetZLabel(const QString &v) { FZLabel = v; }
    const QString &LengthLabel() const { return FLengthLabel; }
    void SetLengthLabel(const QString &v) { FLengthLabel = v; }
    const QString &AreaLabel() const { return FAreaLabel; }
    void SetAreaLabel(const QString &v) { FAreaLabel = v; }
    const QString &VolumeLabel() const { return FVolumeLabel; }
    void SetVolumeLabel(const QString &v) { FVolumeLabel = v; }
    const QString &RadiusLabel() const { return FRadiusLabel; }
    void SetRadiusLabel(const QString &v) { FRadiusLabel = v; }

    const QString &XYName() const { return FXYName; }
    void SetXYName(const QString &v) { FXYName = v; }
    const QString &ZName() const { return FZName; }
    void SetZName(const QString &v) { FZName = v; }
    const QString &LengthName() const { return FLengthName; }
    void SetLengthName(const QString &v) { FLengthName = v; }
    const QString &AreaName() const { return FAreaName; }
    void SetAreaName(const QString &v) { FAreaName = v; }
    const QString &VolumeName() const { return FVolumeName; }
    void SetVolumeName(const QString &v) { FVolumeName = v; }
    const QString &RadiusName() const { return FRadiusName; }
    void SetRadiusName(const QString &v) { FRadiusName = v; }

    double ConvertXToMeter(double value) const { return value * FXFactor; }
    double ConvertYToMeter(double value) const { return value * FYFactor; }
    double ConvertZToMeter(double value) const { return value * FZFactor; }
    double ConvertXToActualUnit(double value) const { return value / FXFactor; }
    double ConvertYToActualUnit(double value) const { return value / FYFactor; }
    double ConvertZToActualUnit(double value) const { return value / FZFactor; }

    double DistanceXYZTwoPointsInMeters(double x1, double y1, double z1, double x2, double y2, double z2) const;
    double DistanceXYZTwoPoints(double x1, double y1, double z1, double x2, double y2, double z2) const;
    double DistanceXYTwoPoints(double x1, double y1, double x2, double y2) const;
    double GetXYLength(const TqmCoords &coords) const;
    double GetXYZLength(const TqmCoords &coords) const;
    double GetXYAreaConversionFactor() const { return FXFactor * FYFactor / FAreaFactor; }
    double GetVoxelVolumeFactor() const { return FXFactor * FYFactor * FZFactor / FVolumeFactor; }
    double GetRadiusConversionFactor() const { return FLengthFactor / FRadiusFactor; }
    bool VectorThemesOK() const;

    // Names of the catalogue, its base unit first.
    void GetUnitNames(TekKvUnitType type, QStringList &names) const;
    // Factor and label of a named unit; EListError for a name not in the catalogue.
    void GetUnitFromNameAndType(TekKvUnitType type, const QString &name, double &factor, QString &label) const;
    // Adds a user unit; a name already in the catalogue is told to the user and
    // raises EDuplicateUnitName.
    void ExecuteAddUnit(TekKvUnitType type, const QString &name, const QString &label, double factor);

    void SaveXML(QDomDocument &doc, QDomElement parentNode) const;
    void LoadXML(const QDomDocument &doc, const QDomElement &parentNode, QChar xmlDecimalSep);

private:
    TekKvUnitCatalogue *catalogue(TekKvUnitType type);
    const TekKvUnitCatalogue *catalogue(TekKvUnitType type) const;

    TekKvUnitCatalogue FLengthUnits;
    TekKvUnitCatalogue FAreaUnits;
    TekKvUnitCatalogue FVolumeUnits;
    bool FStandardUnits = true;
    double FXFactor = 1;
    double FYFactor = 1;
    double FZFactor = 1;
    double FLengthFactor = 1;
    double FAreaFactor = 1;
    double FVolumeFactor = 1;
    double FRadiusFactor = 1;
    QString FXYLabel, FZLabel, FLengthLabel, FAreaLabel, FVolumeLabel, FRadiusLabel;
    QString FXYName, FZName, FLengthName, FAreaName, FVolumeName, FRadiusName;
};
