#pragma once
// The mouse tools of the 3D viewer, the map and the profile windows.
//
// One tool is active at a time (held by the program-wide object). The five
// digitizing tools (plain digitizer, profile, region and movement-path
// digitizers and the measure tool) live for the whole program run and share
// two point lists: the digitized points and the measured points. Every other
// tool is made when it is selected and freed when another one is.
#include "kvColor.h"
#include "kvObjectInterfaces.h"
#include "kvToolBase.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCursor;
class TGLDummyCube;
class TGLLines;
class TqmCoord;
class TqmCoords;
class TekKvObject;
class TekKvDigiSphere;

// Window messages of the tools.
constexpr unsigned KvMsgToolChanged = 0x419;         // W: the new active tool's type
constexpr unsigned KvMsgDigiCoordsChanged = 0x41B;   // the shared digitized points changed
constexpr unsigned KvMsgMeasureChanged = 0x41C;      // the measured points changed
constexpr unsigned KvMsgObjectFromDigitized = 0x41D; // W: the object made from digitized points
constexpr unsigned KvMsgEnableDisable = 0x7E9;       // W: 1 also refills the editable objects

// Where a point was digitized.
enum class TekKvDigiType { gdtNone, gdt3D, gdtHori, gdtVert };

// A list of digitized points. Every change is announced with ChangeMessage to
// every window.
class TekKvDigiCoords
{
public:
    explicit TekKvDigiCoords(unsigned AChangeMessage);
    ~TekKvDigiCoords();
    TekKvDigiCoords(const TekKvDigiCoords &) = delete;
    TekKvDigiCoords &operator=(const TekKvDigiCoords &) = delete;

    bool Modified() const { return FModified; }
    int LastID() const { return FLastID; }
    unsigned ChangeMessage() const { return FChangeMessage; }
    // The points in digitizing order (owned), and by digitizing type (not owned).
    TqmCoords &Coords() const { return *FCoords; }
    TqmCoords &Coords3D() const { return *FCoords3D; }
    TqmCoords &CoordsHori() const { return *FCoordsHori; }
    TqmCoords &CoordsVert() const { return *FCoordsVert; }
    int Count() const;
    bool IsEmpty() const { return Count() == 0; }

    // Appends a point whose identifier text is the next LastID.
    TqmCoord *AddNew(double AEasting, double ANorthing, double AElevation, TekKvDigiType ADigiType);
    // Removes the last point; on an empty list only clears Modified (no message).
    void DeleteLast();
    void Clear();
    // The text of an export: "X;Y;Z" and one line per point.
    QString CsvText() const;
    // Writes CsvText to the file (through a temporary file), then empties the
    // list. Raises kv::EKvError when the file cannot be written (the points stay).
    void SaveToFile(const QString &AFileName);

private:
    void Changed();

    bool FModified = false;
    int FLastID = 0;
    unsigned FChangeMessage;
    std::unique_ptr<TqmCoords> FCoords;
    std::unique_ptr<TqmCoords> FCoords3D;
    std::unique_ptr<TqmCoords> FCoordsHori;
    std::unique_ptr<TqmCoords> FCoordsVert;
};

// The program's two point lists.
TekKvDigiCoords &SharedDigiCoords();
TekKvDigiCoords &MeasureDigiCoords();

// ---- tools ------------------------------------------------------------------

#define KV_SIMPLE_TOOL(Name, Type, CursorId)                                                                           \
    class Name : public TekKvToolBase                                                                                  \
    {                                                                                                                  \
    public:                                                                                                            \
        Name() : TekKvToolBase(TekKvToolType::Type, CursorId) {}                                                       \
    };

KV_SIMPLE_TOOL(TekKvToolNone, ttNone, 0)
KV_SIMPLE_TOOL(TekKvToolDefault, ttDefault, 0)
KV_SIMPLE_TOOL(TekKvToolXYZInsert, ttXYZInsert, 208)
KV_SIMPLE_TOOL(TekKvToolXYZMove, ttXYZMove, 210)
KV_SIMPLE_TOOL(TekKvToolGridMove, ttGridMove, 202)
KV_SIMPLE_TOOL(TekKvToolGridMoveApply, ttGridMoveApply, 202)
KV_SIMPLE_TOOL(TekKvToolGridPolyHori, ttGridPolyHori, 211)
KV_SIMPLE_TOOL(TekKvToolGridPolyVert, ttGridPolyVert, 0)
KV_SIMPLE_TOOL(TekKvToolGridEyeDropper, ttGridEyeDropper, 0)
KV_SIMPLE_TOOL(TekKvToolGridEyeDropperGrid, ttGridEyeDropperGrid, 0)
KV_SIMPLE_TOOL(TekKvToolVoxelInsert, ttVoxelInsert, 219)
KV_SIMPLE_TOOL(TekKvToolVoxelDelete, ttVoxelDelete, 220)
KV_SIMPLE_TOOL(TekKvToolVoxelSplit, ttVoxelSplit, 221)
KV_SIMPLE_TOOL(TekKvToolVoxelMoveFreeform, ttVoxelMoveFreeform, 216)
KV_SIMPLE_TOOL(TekKvToolVoxelEyeDropperGrid, ttVoxelEyeDropperGrid, 217)
KV_SIMPLE_TOOL(TekKvToolVoxelEyeDropperVoxels, ttVoxelEyeDropperVoxels, 218)
KV_SIMPLE_TOOL(TekKvToolDigitizeCylinder, ttDigitizerCylinderZ, 209)
KV_SIMPLE_TOOL(TekKvToolDigitizePseudoWell, ttPseudoWell, 223)

#undef KV_SIMPLE_TOOL

// Shows "Click object to show info" when made.
class TekKvToolInfo : public TekKvToolBase
{
public:
    TekKvToolInfo();
};

// What the digitizer's dialogs answer (the program installs them; without
// them nothing is created and the settings stay).
struct TekKvCreateObjectResult
{
    bool Accepted = false;          // the dialog closed with OK
    TekKvObject *Created = nullptr; // the object it made
};
struct TekKvDigitizerDialogs
{
    // "Create Object From Digitized Points", preset to a kind when one is given.
    std::function<TekKvCreateObjectResult(class TekKvToolDigitizer *ATool, std::optional<TekKvObjectType> APreset)>
        CreateObject;
    // The settings dialog of a tool.
    std::function<void(class TekKvToolDigitizer *ATool)> ShowEditor;
    // A vertical cylinder (ttDigitizerCylinderZ) or a pseudo well
    // (ttPseudoWell) named ADisplayName at the first of the points; the
    // object, or nil.
    std::function<TekKvObject *(TekKvToolType AType, const QString &ADisplayName, const TqmCoords &ACoords)>
        CreateAtFirstPoint;
    // "Create Object From Digitized Points" on point lists given by the
    // caller (one object per list), preset to a kind, with the handles of the
    // new objects shown or hidden.
    std::function<void(TekKvObjectType APreset, const std::vector<const TqmCoords *> &ALists, bool AHandlesVisible)>
        CreateObjectsFromLists;
    static TekKvDigitizerDialogs &Instance();
};

// Clicks add points to its point list; spheres and a line show them.
class TekKvToolDigitizer : public TekKvToolBase
{
public:
    explicit TekKvToolDigitizer(TekKvDigiCoords *ADigiCoords);
    // Writes its settings and takes its scene nodes out of the scene.
    ~TekKvToolDigitizer() override;

    TekKvDigiCoords *DigiCoords() const { return FDigiCoords; }
    TGLDummyCube *GLRootNode() const { return FGLRootNode; }
    TGLDummyCube *GLSpheres() const { return FGLSpheres; }
    TGLLines *GLLines() const { return FGLLines; }
    int SphereCount() const;
    TekKvDigiSphere *Sphere(int AIndex) const;

    double PointRadius() const { return FPointRadius; }
    void SetPointRadius(double AValue) { FPointRadius = AValue; }
    TColor Color() const { return FColor; }
    void SetColor(TColor AValue) { FColor = AValue; }
    const QString &DlgCaption() const { return FDlgCaption; }

    virtual void SaveSettings();
    virtual void LoadSettings();
    // What a double click in a viewer does.
    virtual void MouseDblClick();

    void ShowEditor();
    void UpdateAll();
    void UpdateSpheres();
    void UpdateLine();
    void UpdateSettings();
    void UpdateVerticalScale() override;

    // Length of the digitized line and distance from its last point, in the
    // project's length unit.
    double GetLengthXYZ() const;
    double GetLengthNext(double AEasting, double ANorthing, double AElevation) const;
    // "  Length: 12.3 m  Next: 4.5 m" for the position under the mouse.
    QString LengthText(double AEasting, double ANorthing, double AElevation) const;

    // Offers to make an object of the points; the object, or nil.
    TekKvObject *CreateObjectDlg(std::optional<TekKvObjectType> AObjectType = std::nullopt);

protected:
    TekKvToolDigitizer(TekKvDigiCoords *ADigiCoords, TekKvToolType AType, std::int16_t ACursor,
                       const QString &ASettingsKey, TColor ADefaultColor, const QString &ACaption);
    QString FSettingsKey;
    TColor FDefaultColor;

private:
    void BuildNodes();

    TekKvDigiCoords *FDigiCoords;
    TGLDummyCube *FGLRootNode = nullptr;
    TGLDummyCube *FGLSpheres = nullptr;
    TGLLines *FGLLines = nullptr;
    double FPointRadius = 20;
    TColor FColor = 16711680;
    QString FDlgCaption;
};

// A digitizer whose double click makes one kind of object and then always
// clears the points (also after a cancel).
class TekKvToolDigitizerKind : public TekKvToolDigitizer
{
public:
    void MouseDblClick() override;

protected:
    TekKvToolDigitizerKind(TekKvDigiCoords *ADigiCoords, TekKvToolType AType, TekKvObjectType AKind);

private:
    TekKvObjectType FKind;
};

class TekKvToolDigitizerProfile : public TekKvToolDigitizerKind
{
public:
    explicit TekKvToolDigitizerProfile(TekKvDigiCoords *ADigiCoords);
};
class TekKvToolDigitizerRegion : public TekKvToolDigitizerKind
{
public:
    explicit TekKvToolDigitizerRegion(TekKvDigiCoords *ADigiCoords);
};
class TekKvToolDigitizerMovement : public TekKvToolDigitizerKind
{
public:
    explicit TekKvToolDigitizerMovement(TekKvDigiCoords *ADigiCoords);
};

class TekKvToolMeasure : public TekKvToolDigitizer
{
public:
    explicit TekKvToolMeasure(TekKvDigiCoords *ADigiCoords);
    // Back to the default tool (which empties the measured points).
    void MouseDblClick() override;
};

// Makes a tool of the type the active one (see the tool rules), tells every
// window (0x419 with the type, then 0x7E9).
void SetActiveTool(TekKvToolType AToolType);
// Creates the five shared tools that do not exist yet; frees them.
void CreateDigitizerTools();
void FreeDigitizerTools();
// The shared tool of a digitizing type (nil for other types or before creation).
TekKvToolDigitizer *SharedDigitizerTool(TekKvToolType AToolType);
// The active tool when it is one of the five shared ones.
TekKvToolDigitizer *ActiveDigitizerTool();
// True for the five shared digitizing types.
bool IsDigitizerToolType(TekKvToolType AToolType);

// The screen cursor of a tool cursor identifier (201..223), drawn by the
// program; the arrow for 0 and unknown identifiers.
QCursor ToolCursor(int ACursorId);
// The cursor identifier of the digitizer (a polyline): the digitizer tools of
// the views and the map windows, and the digitizer of the toolbox's map.
inline constexpr int DigitizerCursorId = 212;
// The viewer's services (adding points, double clicks, length text) go to
// these tools.
void InstallToolViewerServices();
