#pragma once
// The data of one grid edit: the settings (which nodes, what to do with them,
// which limits), the node changes the grid editor engine computes from them
// (with the old values for undo), the entries of Blend Multiple and the files
// made of them (settings file, node-index export, multi-blend lines).
//
// Node changes keep coordinates and values in double precision, so undo puts
// back exactly the value a node had, also on double grids at large
// coordinates.
#include "qmGrid.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class QDomDocument;
class QDomElement;
class TekKvObject;
class IekGridEditProfileChart;

enum class TekGridEditGeometry {
    gegEllipsis,
    gegRectangle,
    gegCylinder,
    gegEllipsoid,
    gegBox,
    gegPolyHori,
    gegPolyVert,
    gegEyeDropper,
    gegVector,
    geg3DGrid
};
enum class TekGridEditAlgorithm {
    geaSetValue,
    geaAddValue,
    geaGaussian,
    geaSmooth,
    geaMulValue,
    geaBlendValue,
    geaBlendMultiple
};
enum class TekGridEditValueMode { gevmNone, gevmValue, gevmField };
enum class TekGridEditPipeMode { gepmNone, gepmPipe, gepmBox };

// A region that limits an edit to its inside or outside (region objects
// implement it).
class IekGridEditRegion
{
public:
    virtual ~IekGridEditRegion() = default;
    virtual bool PointWithin(double AX, double AY) const = 0;
};

// A surface that limits a 3D-grid edit from above or below (surface objects
// implement it). Called from worker threads too: must not change state.
class IekGridEditSurface
{
public:
    virtual ~IekGridEditSurface() = default;
    // False off the grid, on a blank node or without grid.
    virtual bool ElevationAt(double AX, double AY, double &AElevation) const = 0;
};

// The eye-dropper selection of 3D-grid edits.
class TekKvGrid3DEyeDropSettings
{
public:
    TekKvObject *SrcGrid3D = nullptr; // the picked 3D grid, not owned
    int EyeDropMode = 1;              // gedmAll (0 none, 1 all, 2 region grow)
    bool UseProfile = true;
    int GrowMode = 0; // face neighbours
    double Value = 0, ValueMin = 0, ValueMax = 0;
    double SeedEasting = 0, SeedNorthing = 0, SeedElevation = 0;
    int SeedIndexX = 0, SeedIndexY = 0, SeedIndexZ = 0;

    void Assign(const TekKvGrid3DEyeDropSettings &ASource) { *this = ASource; }
    void SaveXML(QDomDocument &AXMLDocument, QDomElement AParentNode, const QString &ANodeName) const;
    void LoadXML(const QDomElement &AParentNode, const QString &ANodeName, QChar AXMLDecimalSep);
};

// A pick of the "Pick Grid Nodes Tool" dialog (a form of the editor registry
// keyed "TekKvGrid3DPickRequest"): the 3D grid clicked, the place, and the
// settings the dialog fills when the user applies.
struct TekKvGrid3DPickRequest
{
    TekKvObject *Grid3D = nullptr;
    TekKvGrid3DEyeDropSettings *Settings = nullptr;
    double Easting = 0, Northing = 0, Elevation = 0;
    // The profile being edited with its chart open (the dialog then offers
    // "Use Profile Buffer"); nil when there is none.
    TekKvObject *Profile = nullptr;

    static QString Key() { return QStringLiteral("TekKvGrid3DPickRequest"); }
};

class TekKvGridVectorSettings
{
public:
    QString SrcName;
    TekKvObject *SrcObject = nullptr; // not owned
    bool Relative = false;
    TekGridEditPipeMode PipeMode = TekGridEditPipeMode::gepmPipe;
    double PipeBoxHoriz = 1.0;
    double PipeBoxUp = 1.0;
    double PipeBoxDown = 1.0;

    void Assign(const TekKvGridVectorSettings &ASource) { *this = ASource; }
    void SaveXML(QDomDocument &AXMLDocument, QDomElement AParentNode, const QString &ANodeName) const;
    void LoadXML(const QDomElement &AParentNode, const QString &ANodeName, QChar AXMLDecimalSep);
};

class TekKvGrid3DGridSettings
{
public:
    QString SrcName;
    TekKvObject *SrcObject = nullptr; // not owned
    bool UseUpperLimit = false;
    double UpperLimitValue = 0;
    bool UseLowerLimit = false;
    double LowerLimitValue = 0;

    void Assign(const TekKvGrid3DGridSettings &ASource) { *this = ASource; }
    void SaveXML(QDomDocument &AXMLDocument, QDomElement AParentNode, const QString &ANodeName) const;
    void LoadXML(const QDomElement &AParentNode, const QString &ANodeName, QChar AXMLDecimalSep);
};

// One entry of Blend Multiple.
class TekKvGridBlendSetting
{
public:
    TekKvGridBlendSetting(const QString &AVectorThemeName, int AVectorThemeType, double ABlendValue,
                          const QString &ABlendValueField, const QString &ABlendSortField,
                          TekGridEditPipeMode APipeMode, double ABoxHalfWidth, double ABoxUp, double ABoxDown)
        : VectorThemeName(AVectorThemeName),
          VectorThemeType(AVectorThemeType),
          BlendValue(ABlendValue),
          BlendValueField(ABlendValueField),
          BlendSortField(ABlendSortField),
          PipeMode(APipeMode),
          BoxHalfWidth(ABoxHalfWidth),
          BoxUp(ABoxUp),
          BoxDown(ABoxDown)
    {
    }
    QString VectorThemeName;
    int VectorThemeType = -1;
    double BlendValue = -1.0;
    QString BlendValueField;
    QString BlendSortField;
    TekGridEditPipeMode PipeMode = TekGridEditPipeMode::gepmNone;
    double BoxHalfWidth = 0, BoxUp = 0, BoxDown = 0;
};

class TekKvGridBlendSettings
{
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TekKvGridBlendSetting *Items(int AIndex) const { return FItems.at(static_cast<size_t>(AIndex)).get(); }
    void Add(std::unique_ptr<TekKvGridBlendSetting> AItem) { FItems.push_back(std::move(AItem)); }
    void Clear() { FItems.clear(); }

    // Fills the list from the window's text lines (one entry per line). Every
    // line starts from the defaults (Value -1, Width/Up/Down 0, no pipe
    // mode): a key missing from a line never carries over from the line
    // before. Numbers in ADecimalSep.
    void ReadLines(const QStringList &ALines, QChar ADecimalSep);
    // The line of one entry ("Vector=...;Type=Box;Width=...;Value=...;Order=...").
    static QString MakeLine(const QString &AVectorName, TekGridEditPipeMode APipeMode, double AWidth, double AUp,
                            double ADown, bool AUseValue, double AValue, const QString &AField,
                            const QString &AOrderField, QChar ADecimalSep);
    // The multi-blend file: UTF-8 without byte-order mark, CR LF; raises
    // kv::EKvError when it cannot be written or read.
    static void SaveLines(const QString &AFileName, const QStringList &ALines);
    static QStringList LoadLines(const QString &AFileName);

private:
    std::vector<std::unique_ptr<TekKvGridBlendSetting>> FItems;
};

class TekGridEditorSettings
{
public:
    // The centre starts at the project scene extent's MinX/MinY.
    TekGridEditorSettings();
    TekGridEditorSettings(const TekGridEditorSettings &) = delete;
    TekGridEditorSettings &operator=(const TekGridEditorSettings &) = delete;

    // Every field but GridBlendSettings (which keeps its entries).
    void Assign(const TekGridEditorSettings *ASource);
    void SaveXML(QDomDocument &AXMLDocument, QDomElement AParentNode, const QString &ANodeName) const;
    void LoadXML(const QDomElement &AParentNode, const QString &ANodeName, QChar AXMLDecimalSep);
    // The settings file: root "Root" with "DecimalSep" and the settings.
    // Written through a temporary file; a file that is no XML raises before
    // any field changes.
    void SaveToFile(const QString &AFileName) const;
    void LoadFromFile(const QString &AFileName);
    // Makes this copy the settings of one Blend Multiple entry.
    void FillFromMultiBlend(const TekKvGridBlendSetting *ATmpGridBlendSetting);

    double CenterX = 0, CenterY = 0, CenterZ = 0;
    TekGridEditGeometry Geometry = TekGridEditGeometry::gegEllipsis;
    double EllipsisRadiusX = 500, EllipsisRadiusY = 500;
    double RectangleRadiusX = 500, RectangleRadiusY = 500;
    double EllipsoidRadiusX = 500, EllipsoidRadiusY = 500, EllipsoidRadiusZ = 50;
    double CylinderRadiusX = 500, CylinderRadiusY = 500, CylinderRadiusZ = 50;
    double BoxRadiusX = 500, BoxRadiusY = 500, BoxRadiusZ = 50;
    TekKvGrid3DEyeDropSettings EyeDropSettings;
    TekKvGridVectorSettings VectorSettings;
    TekKvGrid3DGridSettings Grid3DSettings;
    TekGridEditAlgorithm Algorithm = TekGridEditAlgorithm::geaGaussian;
    TekGridEditValueMode SetMode = TekGridEditValueMode::gevmValue;
    double SetValue = 0;
    QString SetField;
    bool SetBlank = false;
    bool SetBlanks = true;
    bool SetBlanksOnly = true;
    TekGridEditValueMode AddMode = TekGridEditValueMode::gevmValue;
    double AddValue = 0;
    QString AddField;
    TekGridEditValueMode MulMode = TekGridEditValueMode::gevmValue;
    double MulValue = 0;
    QString MulField;
    TekGridEditValueMode BlendMode = TekGridEditValueMode::gevmValue;
    double BlendValue = 0;
    QString BlendField;
    double GaussianVariance = 200, GaussianScale = 5000;
    double SmoothVariance = 200, SmoothScale = 5000;
    QString SurfaceBelowName, SurfaceAboveName, RegionInsideName, RegionOutsideName;
    TekKvObject *RegionInside = nullptr; // limit objects, not owned
    TekKvObject *RegionOutside = nullptr;
    TekKvObject *SurfaceAbove = nullptr;
    TekKvObject *SurfaceBelow = nullptr;
    double ValueAbove = 0, ValueBelow = 0;
    bool ValueAboveApply = false, ValueBelowApply = false;
    double ElevationAbove = 0, ElevationBelow = 0;
    bool ElevationAboveApply = false, ElevationBelowApply = false;
    bool ElevationLink = false;
    double ElevationIncrement = 0;
    TekKvObject *EditedProfile = nullptr;                  // not owned
    IekGridEditProfileChart *EditedProfileChart = nullptr; // not owned; it clears itself when it goes
    TekKvGridBlendSettings GridBlendSettings;
};

// One node change. Plain value type: a change list is one contiguous array.
struct TekEditNodeChange
{
    std::int32_t NodeIndexX = 0, NodeIndexY = 0, NodeIndexZ = 0;
    double NodeX = 0, NodeY = 0, NodeZ = 0;
    double NodeZPreview = 0;
    double NodeGLX = 0, NodeGLY = 0, NodeGLZ = 0;
    double NodeGLYPreview = 0;
    double NodeValue = 0; // value before the change; undo writes it back
    double Change = 0;    // added to the value, or the new value when FromBlank
    bool ToBlank = false;
    bool FromBlank = false;
    bool CanPreview = false;

    void Assign(const TekEditNodeChange *ASource)
    {
        if (ASource)
            *this = *ASource;
    }
};

// Growing the list leaves the new records for the fill to write (no zeroing
// pass over millions of records).
using TekEditNodeChangeVector = std::vector<TekEditNodeChange, TGridNoInitAllocator<TekEditNodeChange>>;

class TekEditNodeChanges
{
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }
    const TekEditNodeChange &Items(int AIndex) const { return FItems[static_cast<size_t>(AIndex)]; }
    TekEditNodeChange &Items(int AIndex) { return FItems[static_cast<size_t>(AIndex)]; }
    void Add(const TekEditNodeChange &AChange) { FItems.push_back(AChange); }
    void Clear() { FItems.clear(); }
    void Reserve(std::size_t ACount) { FItems.reserve(ACount); }
    void Assign(const TekEditNodeChanges *ASource);
    TekEditNodeChangeVector &Data() { return FItems; }
    const TekEditNodeChangeVector &Data() const { return FItems; }

    // "NodeName" with one "Value" per change (indexes, coordinates, values
    // with two decimals, blank flags); the node exists also for an empty list.
    void SaveXML(QDomDocument &AXMLDocument, QDomElement AParentNode, const QString &ANodeName) const;
    // "<position>;<ix>;<iy>;<iz>;" per change, CR LF; raises kv::EKvError
    // when the file cannot be written.
    void SaveToFile(const QString &AFileName) const;

private:
    TekEditNodeChangeVector FItems;
};
