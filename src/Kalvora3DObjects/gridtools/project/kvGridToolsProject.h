#pragma once
// The project's grid tools: the grid adjustment controller with its difference
// and isopach grids, and the grid difference calculation between two surfaces.
// Both live for the whole run of the program and are saved with the project
// (the "GridAdjustmentController" node and the difference tool's keys under
// the project's root). Model only.
#include "kvGridTools.h"

#include <QString>
#include <QStringList>

#include <memory>

class QDomDocument;
class QDomElement;

class TekKalvoraGridAdjustmentController
{
public:
    TekKalvoraGridAdjustmentController();

    TekGTAdjustController *GTAdjustController() const { return FGTAdjustController.get(); }
    TekGTMathController *GTMathController() const { return FGTMathController.get(); }
    TekGTGridInfoAdjustList *GridInfosAdjust() { return &FGridInfosAdjust; }
    TekGTGridInfoMathList *GridInfosDiff() { return &FGridInfosDiff; }
    TekGTGridInfoMathList *GridInfosIsopach() { return &FGridInfosIsopach; }

    bool IsActiveDiff = true;
    bool IsActiveIsopach = true;
    QString PostfixAdjust = QStringLiteral("_Adjusted");
    QString PostfixDiff = QStringLiteral("_Difference");
    QString PostfixIsopach = QStringLiteral("_Isopach");
    bool IsReadyAdjust() const { return true; }
    bool IsReadyDiff() const { return FGridInfosAdjust.Count() > 0; }
    bool IsReadyIsopach() const { return FGridInfosAdjust.Count() > 0; }

    // The adjustable surfaces of the scene on online Surfer or ArcInfo ASCII
    // grid files, from the last in the scene tree to the first.
    void CollectAdjustGridInfos();
    // After a run of the engine: a surface for every adjusted grid, in a group
    // named after the surface's group with the postfix, next to that group.
    void CreateAdjustedSurfaces();
    // Reloads the surfaces that draw one of the files and blocks their editing.
    static void RefreshSurfacesOfFiles(const QStringList &AFileNames);
    // Difference grids: adjusted minus unadjusted, named after the source grid.
    bool ExecuteDifference(bool AShowOverwriteMsg);
    // Isopach grids: each pair of neighbouring adjusted grids, upper minus lower,
    // named after the lower grid's source (its name without the postfix).
    bool ExecuteIsopach(bool AShowOverwriteMsg);
    // Clears the grid lists of one opening of the dialog.
    void ClearGridInfos();

    void SaveXML(QDomDocument &AXMLDocument, QDomElement AParentNode) const;
    // Does nothing when the node "GridAdjustmentController" is missing.
    void LoadXML(const QDomDocument &AXMLDocument, const QDomElement &AParentNode);

private:
    std::unique_ptr<TekGTAdjustController> FGTAdjustController;
    std::unique_ptr<TekGTMathController> FGTMathController;
    TekGTGridInfoAdjustList FGridInfosAdjust;
    TekGTGridInfoMathList FGridInfosDiff;
    TekGTGridInfoMathList FGridInfosIsopach;
};

class TekKalvoraGridDifferenceController
{
public:
    QString SurfaceNameTop;
    QString SurfaceNameBot;
    bool RegionActive = false;
    QString RegionName;

    double Area() const { return FArea; }
    double Volume() const { return FVolume; }
    double Thickness() const { return FThickness; }

    // Area where the top surface lies above the bottom one, the volume between
    // them there and the mean thickness, inside the region when one is used.
    void Execute();

    // The four keys go directly under the given node (the project's root).
    void SaveXML(QDomDocument &AXMLDocument, QDomElement AParentNode) const;
    void LoadXML(const QDomDocument &AXMLDocument, const QDomElement &AParentNode);

private:
    double FArea = 0;
    double FVolume = 0;
    double FThickness = 0;
};

// The program's two tools (made on first use, freed at exit).
TekKalvoraGridAdjustmentController *KvGridAdjustmentController();
TekKalvoraGridDifferenceController *KvGridDifferenceController();

// Registers the two tools' parts of the project file, read and written after
// the interpolation settings.
void InstallGridToolsProjectSections();
