#pragma once
// Project settings: the false origin and vertical scale that define scene
// coordinates, the scene and fly extents, extent favourites, the model GUID,
// terrain-model surfaces, inverse blanking, the coordinate system code, the
// interpretation-point type and quality names and the project's units.
//
// Scene coordinates (scene X east, scene Y up, scene Z south):
//   X = Easting - FalseEasting        Easting   = X + FalseEasting
//   Y = Elevation * VerticalScale     Elevation = Y / VerticalScale
//   Z = FalseNorthing - Northing      Northing  = FalseNorthing - Z
#include "kvUnitHandling.h"
#include "qmTypes.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TekKvExtentFavorite
{
public:
    QString DisplayName;
    TqmExtent &Extent() { return FExtent; }
    const TqmExtent &Extent() const { return FExtent; }

private:
    TqmExtent FExtent;
};

class TekKvExtentFavorites
{
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TekKvExtentFavorite *Items(int index) const { return FItems.at(static_cast<std::size_t>(index)).get(); }
    int Add(std::unique_ptr<TekKvExtentFavorite> item);
    void Clear() { FItems.clear(); }

    // "ExtentFavorites" with one "ExtentFavorite" (DisplayName, Extent) per item.
    void SaveXML(QDomDocument &doc, QDomElement parentNode) const;
    // Empties the list first; a favourite without "Extent" takes defaultExtent.
    void LoadXML(const QDomDocument &doc, const QDomElement &parentNode, QChar xmlDecimalSep,
                 const TqmExtent &defaultExtent);
    // One line per favourite: name;MinX;MaxX;MinY;MaxY;MinZ;MaxZ.
    void ToStringList(QStringList &lines) const;
    // Reads lines name;MinX;MaxX;MinY;MaxY (Z bounds 0). A line that does not
    // read stops the import with a message; favourites read before it stay.
    // False when it stopped.
    bool FromStringList(const QStringList &lines);

private:
    std::vector<std::unique_ptr<TekKvExtentFavorite>> FItems;
};

class TekKalvoraSettings
{
public:
    TekKalvoraSettings();

    TekKalvoraSettings(const TekKalvoraSettings &) = delete;
    TekKalvoraSettings &operator=(const TekKalvoraSettings &) = delete;

    double VerticalScale() const { return FVerticalScale; }
    // Stores the scale, then tells every listener (the object manager re-places
    // the objects, the main form refreshes its scale box); no comparison with
    // the old value.
    void SetVerticalScale(double value);
    double FalseEasting() const { return FFalseEasting; }
    void SetFalseEasting(double v) { FFalseEasting = v; }
    double FalseNorthing() const { return FFalseNorthing; }
    void SetFalseNorthing(double v) { FFalseNorthing = v; }

    TqmExtent &SceneExtent() { return FSceneExtent; }
    const TqmExtent &SceneExtent() const { return FSceneExtent; }
    const TqmExtent &FlyExtent() const { return FFlyExtent; }
    bool UseFlyExtent() const { return FUseFlyExtent; }
    TekKvExtentFavorites &ExtentFavorites() { return FExtentFavorites; }
    const TekKvExtentFavorites &ExtentFavorites() const { return FExtentFavorites; }

    const QString &ModelGUID() const { return FModelGUID; }
    void SetModelGUID(const QString &v) { FModelGUID = v; }
    const QString &FlyToTerrainName() const { return FFlyToTerrainName; }
    void SetFlyToTerrainName(const QString &v) { FFlyToTerrainName = v; }
    const QString &TerrainModelName() const { return FTerrainModelName; }
    void SetTerrainModelName(const QString &v) { FTerrainModelName = v; }
    bool BlankingInversed() const { return FBlankingInversed; }
    void SetBlankingInversed(bool v) { FBlankingInversed = v; }
    QStringList &PointTypeDefinitions() { return FPointTypeDefinitions; }
    QStringList &PointQualityDefinitions() { return FPointQualityDefinitions; }
    TekKvUnitHandling &UnitHandling() { return FUnitHandling; }
    const TekKvUnitHandling &UnitHandling() const { return FUnitHandling; }
    int EPSG() const { return FEPSG; }
    void SetEPSG(int v) { FEPSG = v; }

    // Scene <-> world.
    double EastingToSceneX(double easting) const { return easting - FFalseEasting; }
    double SceneXToEasting(double x) const { return x + FFalseEasting; }
    double ElevationToSceneY(double elevation) const { return elevation * FVerticalScale; }
    double SceneYToElevation(double y) const { return y / FVerticalScale; }
    double NorthingToSceneZ(double northing) const { return FFalseNorthing - northing; }
    double SceneZToNorthing(double z) const { return FFalseNorthing - z; }

    void GenerateNewModelGUID();
    // Shows the "Scene Settings" dialog (vertical scale) modally.
    void ShowEditorVScale();
    // FlyExtent = SceneExtent widened on every side by twice its larger size
    // (only for a scene extent with width and height above 0).
    void UpdateFlyExtent();

    // Element "Settings" under the parent.
    void SaveXML(QDomDocument &doc, QDomElement parentNode);
    void LoadXML(const QDomDocument &doc, const QDomElement &parentNode, QChar xmlDecimalSep);

    // Listeners of SetVerticalScale, called in the order they were added.
    using VerticalScaleListener = std::function<void(double)>;
    static int AddVerticalScaleListener(VerticalScaleListener listener);
    static void RemoveVerticalScaleListener(int id);

    static QStringList DefaultPointTypeDefinitions();
    static QStringList DefaultPointQualityDefinitions();

private:
    double FVerticalScale = 1;
    double FFalseEasting = 0;
    double FFalseNorthing = 0;
    TqmExtent FSceneExtent;
    TqmExtent FFlyExtent;
    bool FUseFlyExtent = true;
    TekKvExtentFavorites FExtentFavorites;
    QString FModelGUID;
    QString FFlyToTerrainName;
    QString FTerrainModelName;
    bool FBlankingInversed = false;
    QStringList FPointTypeDefinitions;
    QStringList FPointQualityDefinitions;
    TekKvUnitHandling FUnitHandling;
    int FEPSG = 0;
};

// What a user does with data outside the scene extent: the text that names
// the command moving the extent and where it is reached.
QString SceneExtentMoveAdvice();

// The project settings of the running program (always present).
TekKalvoraSettings *ProjectSettings();
// Replaces the project settings by fresh ones (before a project is opened anew).
void ResetProjectSettings();
