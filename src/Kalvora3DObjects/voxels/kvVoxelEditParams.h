#pragma once
// Settings of a voxel model that are not voxels themselves:
//   TekKvVoxelEditParams    the voxel editor's colours, the records of the
//                           eight selector kinds and the voxelation values,
//                           saved in the project and in settings files;
//   TekKvVoxelMaterial      how voxels are coloured (one colour, a colour
//                           scale over an attribute, or symbols over an
//                           attribute), with the colour of one voxel by ID;
//   TekKvVoxelMapBmpParams  resolution and pen of the map bitmap of a model.
#include "kvColor.h"
#include "kvVoxelSelectors.h"
#include "qmColorScale.h"
#include "qmSymbols.h"
#include "qmVoxels.h"

#include <QChar>
#include <QString>
#include <QStringList>

class QDomDocument;
class QDomElement;
class TekKvObject;

class TekKvVoxelEditParams
{
public:
    TekKvVoxelEditParams();
    TekKvVoxelEditParams(const TekKvVoxelEditParams &) = delete;
    TekKvVoxelEditParams &operator=(const TekKvVoxelEditParams &) = delete;

    TColor SelectedColor = 0xFFFF00;
    TColor SelectorColor = 0xFFFF00;
    double SelectorAlpha = 0.2;
    TekVoxelSelectorParams &SelectorParamsFreeformFile() { return FFreeformFile; }
    TekVoxelSelectorParams &SelectorParamsFreeformHori() { return FFreeformHori; }
    TekVoxelSelectorParams &SelectorParamsFreeformVert() { return FFreeformVert; }
    TekVoxelSelectorParams &SelectorParamsCoords() { return FCoords; }
    TekVoxelSelectorParams &SelectorParamsRegions() { return FRegions; }
    TekVoxelSelectorParams &SelectorParamsGrid3Ds() { return FGrid3Ds; }
    TekVoxelSelectorParams &SelectorParamsVoxels() { return FVoxels; }
    TekVoxelSelectorParams &SelectorParamsSurfaces() { return FSurfaces; }
    TqmVoxParams &VoxParams() { return FVoxParams; }
    // The profile (and its chart) whose window edits the voxels; references only, never stored.
    TekKvObject *EditedProfile = nullptr;
    void *EditedProfileChart = nullptr;

    void SaveXML(QDomDocument &AXMLDocument, QDomElement AParentNode, const QString &ANodeName) const;
    void LoadXML(const QDomDocument &AXMLDocument, const QDomElement &AParentNode, const QString &ANodeName,
                 QChar AXMLDecimalSep);
    // An XML file with the document element "Root", a "DecimalSep" child and
    // the node "VoxelEditorSettings". Raises EKvError when it cannot be written.
    void SaveToFile(const QString &AFileName) const;
    // Raises EKvError for a file that cannot be read or is not well-formed XML.
    void LoadFromFile(const QString &AFileName);

private:
    TekVoxelSelectorParams FFreeformFile;
    TekVoxelSelectorParams FFreeformHori;
    TekVoxelSelectorParams FFreeformVert;
    TekVoxelSelectorParams FCoords;
    TekVoxelSelectorParams FRegions;
    TekVoxelSelectorParams FGrid3Ds;
    TekVoxelSelectorParams FVoxels;
    TekVoxelSelectorParams FSurfaces;
    TqmVoxParams FVoxParams;
};

enum class TekVoxelMaterialMode { mmNone = 0, mmColor = 1, mmColorScale = 2, mmSymbols = 3 };

class TekKvVoxelMaterial
{
public:
    // AVoxels: the model's octree, whose table holds the attributes (not owned).
    explicit TekKvVoxelMaterial(TqmVoxels *AVoxels) : FVoxels(AVoxels) {}
    TekKvVoxelMaterial(const TekKvVoxelMaterial &) = delete;
    TekKvVoxelMaterial &operator=(const TekKvVoxelMaterial &) = delete;

    TekVoxelMaterialMode MaterialMode = TekVoxelMaterialMode::mmColor;
    double Alpha = 1.0;
    TColor Color = 0;
    TqmColorScale &ColorScale() { return FColorScale; }
    TqmSymbols &Symbols() { return FSymbols; }
    // The model's lists of all and of numeric attribute names (not owned).
    QStringList *FieldNamesAll = nullptr;
    QStringList *FieldNamesNum = nullptr;
    QString FieldNameColorScale;
    QString FieldNameSymbols;
    bool Initialized() const { return FInitialized; }

    // Brackets every run of lookups: finds the attribute of the mode and
    // holds the table's control updates back.
    void InitProvider();
    void StopProvider();
    // The colour of the voxel with that ID (one key search); clNone when the
    // mode gives none, the attribute is missing or the ID has no record.
    TColor ProvideColor(std::uint32_t AID);
    // The symbol of the voxel in symbols mode; nullptr otherwise.
    TqmSymbol *ProvideSymbol(std::uint32_t AID);

    void SaveXML(QDomDocument &AXMLDocument, QDomElement AParentNode, const QString &ANodeName) const;
    void LoadXML(const QDomDocument &AXMLDocument, const QDomElement &AParentNode, const QString &ANodeName,
                 QChar AXMLDecimalSep);

private:
    // The attribute value of the voxel; false without attribute, record or value.
    bool FieldValue(std::uint32_t AID, double &AValue);

    TqmVoxels *FVoxels;
    TqmColorScale FColorScale;
    TqmSymbols FSymbols;
    int FField = -1;
    bool FInitialized = false;
    bool FControlsDisabled = false;
};

class TekKvVoxelMapBmpParams
{
public:
    int Resolution = 2048; // pixels of the longer bitmap side
    int NodePenWidth = 0;
    TColor NodePenColor = 0xFFFFFF;
    void SaveXML(QDomDocument &AXMLDocument, QDomElement AParentNode, const QString &ANodeName) const;
    void LoadXML(const QDomDocument &AXMLDocument, const QDomElement &AParentNode, const QString &ANodeName);
};
