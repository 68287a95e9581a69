/*
 * Implements the point digitizers, the measuring tool, the switching between tools and their
 * cursors. A click in the viewer reaches AddToolPoint, which appends to a point list; the list
 * then posts a message to the forms, and a tool's UpdateAll brings its markers and line in step
 * with the list. A double click either turns the points into an object through a dialog or, when
 * measuring, ends the tool. The digitizers live in a shared map and survive a tool change, while
 * the other tools are created anew by SetActiveTool.
 */
#include "kvKalvoraTools.h"

#include "kvErrors.h"
#include "kvFormatSettings.h"
#include "kvGLWrappers.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "kvKalvoraViewer.h"
#include "kvMessages.h"
#include "kvObjectUtils.h"
#include "kvUserQuestion.h"
#include "qmLogFile.h"
#include "qmRegistry.h"
#include "qmTypes.h"
#include "scene/kvGLLines.h"
#include "scene/kvGLPrimitives.h"

#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QSaveFile>

#include <cmath>
#include <map>

// ---- the digitized points ----------------------------------------------------------

TekKvDigiCoords::TekKvDigiCoords(unsigned AChangeMessage)
    : FChangeMessage(AChangeMessage),
      FCoords(std::make_unique<TqmCoords>(true)),
      FCoords3D(std::make_unique<TqmCoords>(false)),
      FCoordsHori(std::make_unique<TqmCoords>(false)),
      FCoordsVert(std::make_unique<TqmCoords>(false))
{
}

TekKvDigiCoords::~TekKvDigiCoords()
{
    // The typed lists only refer to the points of Coords.
    FCoords3D->Clear();
    FCoordsHori->Clear();
    FCoordsVert->Clear();
}

int TekKvDigiCoords::Count() const
{
    return FCoords->Count();
}

void TekKvDigiCoords::Changed()
{
    PostMessageToAllForms(FChangeMessage, 0, 0);
}

// Adds the point to the main list and, depending on the type, to one typed list that refers to the
// same point; gdtNone leaves it in the main list alone. The returned pointer is of use only until
// the point is deleted or the lists are cleared.
TqmCoord *TekKvDigiCoords::AddNew(double AEasting, double ANorthing, double AElevation, TekKvDigiType ADigiType)
{
    // The counter is not turned back by DeleteLast or Clear, so an ID is not reused: if point 3 is
    // deleted, the next one becomes 4.
    ++FLastID;
    TqmCoord *c = FCoords->AddNew(AEasting, ANorthing, AElevation);
    c->SetIDStr(QString::number(FLastID));
    switch (ADigiType) {
    case TekKvDigiType::gdt3D: FCoords3D->Add(c); break;
    case TekKvDigiType::gdtHori: FCoordsHori->Add(c); break;
    case TekKvDigiType::gdtVert: FCoordsVert->Add(c); break;
    case TekKvDigiType::gdtNone: break;
    }
    FModified = true;
    // Comes last, so that a form reacting to the message finds the lists and the modified flag up
    // to date.
    Changed();
    return c;
}

void TekKvDigiCoords::DeleteLast()
{
    // With nothing to delete there is nothing unsaved either; no message is posted.
    if (FCoords->IsEmpty()) {
        FModified = false;
        return;
    }
    TqmCoord *last = FCoords->Last();
    // The typed lists must let go of the point before the main list deletes it, or they would keep
    // a dangling pointer. A point of type gdtNone is found in none of them.
    for (TqmCoords *typed : {FCoords3D.get(), FCoordsHori.get(), FCoordsVert.get()}) {
        const int i = typed->IndexOf(last);
        if (i >= 0)
            typed->Delete(i);
    }
    FCoords->Delete(FCoords->Count() - 1);
    FModified = true;
    Changed();
}

// Empties the referring lists before the main one, for the same reason as in DeleteLast. The
// change message goes out even if the lists were already empty.
void TekKvDigiCoords::Clear()
{
    FCoords3D->Clear();
    FCoordsHori->Clear();
    FCoordsVert->Clear();
    FCoords->Clear();
    FModified = false;
    Changed();
}

// Writes a dot as decimal sign whatever the locale, since the semicolon separates the columns. An
// empty list gives just the heading line.
QString TekKvDigiCoords::CsvText() const
{
    QString text = QStringLiteral("X;Y;Z\r\n");
    const QChar dot = QLatin1Char('.');
    for (int i = 0; i < FCoords->Count(); ++i) {
        const TqmCoord *c = FCoords->GetItem(i);
        text += FloatToStrGeneral(c->Easting(), dot) + QLatin1Char(';') + FloatToStrGeneral(c->Northing(), dot)
                + QLatin1Char(';') + FloatToStrGeneral(c->Elevation(), dot) + QStringLiteral("\r\n");
    }
    return text;
}

// Saving also ends the digitizing: once the file is written the points are cleared and the forms
// are told. If anything fails the exception leaves the points and the modified flag as they were.
void TekKvDigiCoords::SaveToFile(const QString &AFileName)
{
    QSaveFile file(AFileName);
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write does
    // not damage an existing file. The chain stops at the first step that fails, and errorString()
    // then describes that step.
    if (!file.open(QIODevice::WriteOnly) || file.write(CsvText().toUtf8()) < 0 || !file.commit())
        throw kv::EKvError(QStringLiteral("Cannot write the file %1: %2").arg(AFileName, file.errorString()));
    FModified = false;
    Clear();
}

// One list serves the four object digitizers, so changing from one to another keeps the points
// clicked so far. Measuring has a list and a message of its own and leaves these points alone.
TekKvDigiCoords &SharedDigiCoords()
{
    static TekKvDigiCoords coords(KvMsgDigiCoordsChanged);
    return coords;
}

TekKvDigiCoords &MeasureDigiCoords()
{
    static TekKvDigiCoords coords(KvMsgMeasureChanged);
    return coords;
}

// ---- simple tools ---------------------------------------------------------------

TekKvToolInfo::TekKvToolInfo() : TekKvToolBase(TekKvToolType::ttInfo, 203)
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->ShowStatusText(QStringLiteral("Click object to show info"));
}

// Holds the functions that open the dialogs. The tools test each one before the call, so an unset
// function means that the action does nothing.
TekKvDigitizerDialogs &TekKvDigitizerDialogs::Instance()
{
    static TekKvDigitizerDialogs dialogs;
    return dialogs;
}

// ---- the point markers ------------------------------------------------------------

// The marker of one digitized point; its scene height follows the vertical scale.
class TekKvDigiSphere : public TekGLSphere
{
public:
    explicit TekKvDigiSphere(TComponent *AOwner = nullptr) : TekGLSphere(AOwner) {}
    QString ClassName() const override { return QStringLiteral("TekKvDigiSphere"); }
    double Easting() const { return SceneXToEasting(Position().x()); }
    double Northing() const { return SceneZToNorthing(Position().z()); }
    double Elevation() const { return SceneYToElevation(Position().y()); }
    void SetWorld(double AEasting, double ANorthing, double AElevation)
    {
        SetPosition(EastingToSceneX(AEasting), ElevationToSceneY(AElevation), NorthingToSceneZ(ANorthing));
    }
    // The elevation as digitized. It cannot be read back from the scene position after the
    // vertical scale has changed, because that position was computed with the old scale.
    double OrigElevation = 0;
    // Easting and northing are recovered from the current position; the elevation is taken from
    // the stored value and converted with the new scale.
    void UpdateVerticalScale() { SetWorld(Easting(), Northing(), OrigElevation); }
};

// ---- the digitizer -------------------------------------------------------------------

TekKvToolDigitizer::TekKvToolDigitizer(TekKvDigiCoords *ADigiCoords)
    : TekKvToolDigitizer(ADigiCoords, TekKvToolType::ttDigitizer, DigitizerCursorId, QStringLiteral("\\Tools\\Digi"),
                         16711680, QStringLiteral("Digitizer Tool"))
{
}

TekKvToolDigitizer::TekKvToolDigitizer(TekKvDigiCoords *ADigiCoords, TekKvToolType AType, std::int16_t ACursor,
                                       const QString &ASettingsKey, TColor ADefaultColor, const QString &ACaption)
    : TekKvToolBase(AType, ACursor),
      FSettingsKey(ASettingsKey),
      FDefaultColor(ADefaultColor),
      FDigiCoords(ADigiCoords),
      FColor(ADefaultColor),
      FDlgCaption(ACaption)
{
    // Must run before BuildNodes, which gives the line the loaded colour.
    LoadSettings();
    BuildNodes();
}

TekKvToolDigitizer::~TekKvToolDigitizer()
{
    // Each step has its own try block: a failed save must not keep the nodes from being removed,
    // and no exception may leave the destructor.
    try {
        SaveSettings();
    } catch (const std::exception &e) {
        WriteLogLine(QStringLiteral("Digitizer settings not saved: ") + QString::fromUtf8(e.what()));
    }
    try {
        // Detached first, so that the scene does not keep a pointer to a deleted node.
        if (FGLRootNode && FGLRootNode->Parent())
            FGLRootNode->Parent()->Remove(FGLRootNode);
        delete FGLRootNode;
    } catch (const std::exception &e) {
        WriteLogLine(QStringLiteral("Digitizer nodes not removed: ") + QString::fromUtf8(e.what()));
    }
}

// The markers get a parent node of their own, apart from the line, so that a marker's child index
// equals the index of its point. If there is no scene yet, the nodes are still built but stay
// unattached, and the update methods go on working with them.
void TekKvToolDigitizer::BuildNodes()
{
    FGLRootNode = new TGLDummyCube(nullptr);
    FGLSpheres = new TGLDummyCube(nullptr);
    FGLRootNode->AddChild(FGLSpheres);
    FGLLines = new TGLLines(nullptr);
    FGLLines->SetLineColor(kv::toQColor(FColor));
    FGLRootNode->AddChild(FGLLines);
    // Permanent helpers: clearing the project leaves them alone.
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvora *scene = g->Kalvora())
            if (scene->RootPerm())
                scene->RootPerm()->AddChild(FGLRootNode);
}

// The four object digitizers are built with the same key and so share one stored radius and
// colour. Since the destructor calls this, the tool that is destroyed last decides which values
// remain.
void TekKvToolDigitizer::SaveSettings()
{
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->SetValue(FSettingsKey, QStringLiteral("Radius"), FPointRadius);
        reg->SetValue(FSettingsKey, QStringLiteral("Color"), int(FColor));
    }
}

// Missing entries fall back to a radius of 20 and the tool's default colour. Without a registry
// the members keep their initial values.
void TekKvToolDigitizer::LoadSettings()
{
    if (TqmRegistry *reg = ProgramRegistry()) {
        FPointRadius = reg->GetValue(FSettingsKey, QStringLiteral("Radius"), 20.0);
        FColor = TColor(reg->GetValue(FSettingsKey, QStringLiteral("Color"), int(FDefaultColor)));
    }
}

void TekKvToolDigitizer::MouseDblClick()
{
    CreateObjectDlg();
}

void TekKvToolDigitizer::ShowEditor()
{
    if (const auto &show = TekKvDigitizerDialogs::Instance().ShowEditor)
        show(this);
}

int TekKvToolDigitizer::SphereCount() const
{
    return FGLSpheres->Count();
}

// The unchecked cast holds because UpdateSpheres is what fills this node, and it adds nothing but
// TekKvDigiSphere. Any other child would break both the cast and the match between marker and
// point index. AIndex must lie between 0 and SphereCount() - 1.
TekKvDigiSphere *TekKvToolDigitizer::Sphere(int AIndex) const
{
    return static_cast<TekKvDigiSphere *>(FGLSpheres->Children(AIndex));
}

// The markers come first: the line is drawn through their positions, and the settings are applied
// to the markers that exist by then.
void TekKvToolDigitizer::UpdateAll()
{
    UpdateSpheres();
    UpdateLine();
    UpdateSettings();
}

// Matches the markers to the points by count. With equal counts every marker is moved to its
// point; otherwise markers are added or removed at the end and the rest stay where they are. That
// relies on the list growing and shrinking at its end, as AddNew and DeleteLast do.
void TekKvToolDigitizer::UpdateSpheres()
{
    const TqmCoords &points = FDigiCoords->Coords();
    const int n = points.Count();
    const int m = SphereCount();
    if (n == m) {
        for (int i = 0; i < n; ++i) {
            Sphere(i)->SetWorld(points[i]->Easting(), points[i]->Northing(), points[i]->Elevation());
            Sphere(i)->OrigElevation = points[i]->Elevation();
        }
    } else if (n > m) {
        // With 5 points and 3 markers this creates the markers 3 and 4. They take the current
        // radius and colour here, so UpdateSettings is not needed for new points.
        for (int i = m; i < n; ++i) {
            auto *s = new TekKvDigiSphere(nullptr);
            s->SetWorld(points[i]->Easting(), points[i]->Northing(), points[i]->Elevation());
            s->OrigElevation = points[i]->Elevation();
            s->SetRadius(FPointRadius);
            s->Material().FrontProperties().SetDiffuse(FColor);
            FGLSpheres->AddChild(s);
        }
    } else {
        // Runs backwards so that the remaining indexes stay valid: with 5 markers and 3 points it
        // removes 4, then 3. Each marker is detached before it is deleted.
        for (int i = m - 1; i >= n; --i) {
            TGLBaseSceneObject *s = FGLSpheres->Children(i);
            FGLSpheres->Remove(s);
            delete s;
        }
    }
}

// Rebuilds the whole line from the scene positions of the markers, not from the points, so the
// markers have to be up to date before the call.
void TekKvToolDigitizer::UpdateLine()
{
    FGLLines->ClearNodes();
    FGLLines->SetLineColor(kv::toQColor(FColor));
    for (int i = 0; i < SphereCount(); ++i)
        FGLLines->AddNode(Sphere(i)->Position());
}

void TekKvToolDigitizer::UpdateSettings()
{
    for (int i = 0; i < SphereCount(); ++i) {
        Sphere(i)->SetRadius(FPointRadius);
        Sphere(i)->Material().FrontProperties().SetDiffuse(FColor);
    }
}

void TekKvToolDigitizer::UpdateVerticalScale()
{
    for (int i = 0; i < SphereCount(); ++i)
        Sphere(i)->UpdateVerticalScale();
    // The line holds copies of the old marker positions and has to be rebuilt after they move.
    UpdateLine();
}

// Length of the whole line through the points, 0 for fewer than two. The project's unit handling
// does the sum when there are settings; otherwise the result is in the units of the coordinates
// themselves.
double TekKvToolDigitizer::GetLengthXYZ() const
{
    TekKalvoraSettings *settings = ProjectSettings();
    if (FDigiCoords->Count() < 2)
        return 0;
    return settings ? settings->UnitHandling().GetXYZLength(FDigiCoords->Coords())
                    : FDigiCoords->Coords().GetLengthXYZ();
}

// Distance from the last digitized point to the given position, 0 while there is no point. Without
// project settings it is the straight 3D distance: from (0, 0, 0) to (3, 4, 12) it is the root of
// 9 + 16 + 144, which is 13.
double TekKvToolDigitizer::GetLengthNext(double AEasting, double ANorthing, double AElevation) const
{
    const TqmCoord *last = FDigiCoords->Coords().Last();
    if (!last)
        return 0;
    if (TekKalvoraSettings *settings = ProjectSettings())
        return settings->UnitHandling().DistanceXYZTwoPoints(last->Easting(), last->Northing(), last->Elevation(),
                                                             AEasting, ANorthing, AElevation);
    return std::sqrt(std::pow(AEasting - last->Easting(), 2) + std::pow(ANorthing - last->Northing(), 2)
                     + std::pow(AElevation - last->Elevation(), 2));
}

// Puts the finished length and the step to the given position side by side, each with one decimal.
// Without project settings the unit is left blank.
QString TekKvToolDigitizer::LengthText(double AEasting, double ANorthing, double AElevation) const
{
    TekKalvoraSettings *settings = ProjectSettings();
    const QString unit = settings ? settings->UnitHandling().LengthLabel() : QString();
    return QStringLiteral("  Length: ") + FloatToStrFixed(GetLengthXYZ(), 1) + QLatin1Char(' ') + unit
           + QStringLiteral("  Next: ") + FloatToStrFixed(GetLengthNext(AEasting, ANorthing, AElevation), 1)
           + QLatin1Char(' ') + unit;
}

// Returns the new object, or null when there are too few points, no dialog is installed, or the
// dialog was cancelled or created nothing. Without AObjectType no type is handed to the dialog.
TekKvObject *TekKvToolDigitizer::CreateObjectDlg(std::optional<TekKvObjectType> AObjectType)
{
    if (FDigiCoords->Count() < 2) {
        AskUser(QStringLiteral("At least two points are required to create an object"), TMsgDlgType::mtInformation,
                {TMsgDlgBtn::mbOK});
        return nullptr;
    }
    const auto &create = TekKvDigitizerDialogs::Instance().CreateObject;
    if (!create)
        return nullptr;
    const TekKvCreateObjectResult result = create(this, AObjectType);
    if (result.Accepted && result.Created) {
        // Empties the tool's list, which for the object digitizers is the shared one, so the
        // points disappear for the other three as well.
        FDigiCoords->Clear();
        return result.Created;
    }
    return nullptr;
}

TekKvToolDigitizerKind::TekKvToolDigitizerKind(TekKvDigiCoords *ADigiCoords, TekKvToolType AType, TekKvObjectType AKind)
    : TekKvToolDigitizer(ADigiCoords, AType, DigitizerCursorId, QStringLiteral("\\Tools\\Digi"), 16711680,
                         QStringLiteral("Digitizer Tool")),
      FKind(AKind)
{
}

void TekKvToolDigitizerKind::MouseDblClick()
{
    // The points go only when an object was made from them: a cancelled
    // dialog keeps the user's clicks.
    CreateObjectDlg(FKind);
}

TekKvToolDigitizerProfile::TekKvToolDigitizerProfile(TekKvDigiCoords *ADigiCoords)
    : TekKvToolDigitizerKind(ADigiCoords, TekKvToolType::ttDigitizerProfile, TekKvObjectType::otFenceProfile)
{
}

TekKvToolDigitizerRegion::TekKvToolDigitizerRegion(TekKvDigiCoords *ADigiCoords)
    : TekKvToolDigitizerKind(ADigiCoords, TekKvToolType::ttDigitizerRegion, TekKvObjectType::otFenceRegion)
{
}

TekKvToolDigitizerMovement::TekKvToolDigitizerMovement(TekKvDigiCoords *ADigiCoords)
    : TekKvToolDigitizerKind(ADigiCoords, TekKvToolType::ttDigitizerMovement, TekKvObjectType::otMovement)
{
}

TekKvToolMeasure::TekKvToolMeasure(TekKvDigiCoords *ADigiCoords)
    : TekKvToolDigitizer(ADigiCoords, TekKvToolType::ttMeasure, 222, QStringLiteral("\\Tools\\Measure"), 65280,
                         QStringLiteral("Measure Tool"))
{
}

// A double click ends measuring instead of creating an object; SetActiveTool then also clears the
// measured points. The shared map still holds this tool while it is being replaced, so the object
// outlives the call.
void TekKvToolMeasure::MouseDblClick()
{
    SetActiveTool(TekKvToolType::ttDefault);
}

// ---- the active tool --------------------------------------------------------------

namespace {

// The five shared tools, by type.
std::map<TekKvToolType, std::shared_ptr<TekKvToolDigitizer>> &SharedTools()
{
    // The map's own reference is what keeps a digitizer alive while another tool is active.
    static std::map<TekKvToolType, std::shared_ptr<TekKvToolDigitizer>> tools;
    return tools;
}

// Returns a fresh tool on each call, and null for any type not listed.
std::shared_ptr<TekKvToolBase> NewTool(TekKvToolType AType)
{
    switch (AType) {
    case TekKvToolType::ttNone: return std::make_shared<TekKvToolNone>();
    case TekKvToolType::ttDefault: return std::make_shared<TekKvToolDefault>();
    case TekKvToolType::ttInfo: return std::make_shared<TekKvToolInfo>();
    case TekKvToolType::ttXYZInsert: return std::make_shared<TekKvToolXYZInsert>();
    case TekKvToolType::ttXYZMove: return std::make_shared<TekKvToolXYZMove>();
    case TekKvToolType::ttGridMove: return std::make_shared<TekKvToolGridMove>();
    case TekKvToolType::ttGridMoveApply: return std::make_shared<TekKvToolGridMoveApply>();
    case TekKvToolType::ttGridPolyHori: return std::make_shared<TekKvToolGridPolyHori>();
    case TekKvToolType::ttGridPolyVert: return std::make_shared<TekKvToolGridPolyVert>();
    case TekKvToolType::ttGridEyeDropper: return std::make_shared<TekKvToolGridEyeDropper>();
    case TekKvToolType::ttGridEyeDropperGrid: return std::make_shared<TekKvToolGridEyeDropperGrid>();
    case TekKvToolType::ttVoxelInsert: return std::make_shared<TekKvToolVoxelInsert>();
    case TekKvToolType::ttVoxelDelete: return std::make_shared<TekKvToolVoxelDelete>();
    case TekKvToolType::ttVoxelSplit: return std::make_shared<TekKvToolVoxelSplit>();
    case TekKvToolType::ttVoxelMoveFreeform: return std::make_shared<TekKvToolVoxelMoveFreeform>();
    case TekKvToolType::ttVoxelEyeDropperGrid: return std::make_shared<TekKvToolVoxelEyeDropperGrid>();
    case TekKvToolType::ttVoxelEyeDropperVoxels: return std::make_shared<TekKvToolVoxelEyeDropperVoxels>();
    case TekKvToolType::ttDigitizerCylinderZ: return std::make_shared<TekKvToolDigitizeCylinder>();
    case TekKvToolType::ttPseudoWell: return std::make_shared<TekKvToolDigitizePseudoWell>();
    default: return nullptr; // the shared digitizers
    }
}

} // namespace

// Has to agree with the types made in CreateDigitizerTools and erased in FreeDigitizerTools. A
// type named here but not made there would have SetActiveTool install an empty pointer.
bool IsDigitizerToolType(TekKvToolType AToolType)
{
    switch (AToolType) {
    case TekKvToolType::ttDigitizer:
    case TekKvToolType::ttMeasure:
    case TekKvToolType::ttDigitizerProfile:
    case TekKvToolType::ttDigitizerRegion:
    case TekKvToolType::ttDigitizerMovement: return true;
    default: return false;
    }
}

void CreateDigitizerTools()
{
    auto &tools = SharedTools();
    auto make = [&](TekKvToolType t, auto factory) {
        // Existing tools are kept, so repeated calls do no harm to a digitizer in use. The lookup
        // itself inserts an empty entry, which is filled at once.
        if (!tools[t])
            tools[t] = factory();
    };
    make(TekKvToolType::ttDigitizer, [] { return std::make_shared<TekKvToolDigitizer>(&SharedDigiCoords()); });
    make(TekKvToolType::ttDigitizerProfile,
         [] { return std::make_shared<TekKvToolDigitizerProfile>(&SharedDigiCoords()); });
    make(TekKvToolType::ttDigitizerRegion,
         [] { return std::make_shared<TekKvToolDigitizerRegion>(&SharedDigiCoords()); });
    make(TekKvToolType::ttDigitizerMovement,
         [] { return std::make_shared<TekKvToolDigitizerMovement>(&SharedDigiCoords()); });
    make(TekKvToolType::ttMeasure, [] { return std::make_shared<TekKvToolMeasure>(&MeasureDigiCoords()); });
}

void FreeDigitizerTools()
{
    auto &tools = SharedTools();
    TekKalvoraGlobal *g = KalvoraGlobal();
    // The active tool is released first, as the global object's reference would otherwise keep it
    // alive after the erase. When the last reference goes, the tool's destructor stores its
    // settings and takes its nodes out of the scene, so this belongs before the registry and the
    // scene are torn down.
    if (g && IsDigitizerToolType(g->ActiveToolType()))
        g->SetActiveTool(nullptr);
    for (TekKvToolType t :
         {TekKvToolType::ttDigitizer, TekKvToolType::ttDigitizerProfile, TekKvToolType::ttDigitizerRegion,
          TekKvToolType::ttDigitizerMovement, TekKvToolType::ttMeasure})
        tools.erase(t);
}

TekKvToolDigitizer *SharedDigitizerTool(TekKvToolType AToolType)
{
    auto &tools = SharedTools();
    // Uses find because the index operator would add an empty entry for an unknown type. The
    // result is null until CreateDigitizerTools has run, and for types that are not shared.
    const auto it = tools.find(AToolType);
    return it == tools.end() ? nullptr : it->second.get();
}

TekKvToolDigitizer *ActiveDigitizerTool()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    // Null also when the active tool is of another class.
    return g ? dynamic_cast<TekKvToolDigitizer *>(g->ActiveTool()) : nullptr;
}

// Switches tools in a fixed order: remember and release the old one, install the new one, drop
// stale measuring points, then tell the forms. Asking for the type that is already active keeps
// the same tool but still posts the messages.
void SetActiveTool(TekKvToolType AToolType)
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (!g)
        return;
    if (g->ActiveTool() && g->ActiveToolType() != AToolType) {
        g->SetPreviousToolType(g->ActiveToolType());
        // A shared digitizer stays alive in the shared list; every other tool goes.
        g->SetActiveTool(nullptr);
    }
    if (!g->ActiveTool()) {
        if (IsDigitizerToolType(AToolType)) {
            // The digitizers are created on first use, all of them together.
            if (!SharedDigitizerTool(AToolType))
                CreateDigitizerTools();
            g->SetActiveTool(SharedTools()[AToolType]);
        } else {
            g->SetActiveTool(NewTool(AToolType));
        }
    }
    // Measured points last only as long as the measuring tool is active. The test for an empty
    // list avoids a needless change message.
    if (AToolType != TekKvToolType::ttMeasure && !MeasureDigiCoords().IsEmpty())
        MeasureDigiCoords().Clear();
    // Skipped when NewTool knew no such type and no tool is active; the message to refresh enabled
    // states goes out in either case.
    if (g->ActiveTool())
        PostMessageToAllForms(KvMsgToolChanged, quintptr(g->ActiveToolType()), 0);
    PostMessageToAllForms(KvMsgEnableDisable, 0, 0);
}

// ---- cursors -----------------------------------------------------------------------

namespace {

// A 32 x 32 cursor: a cross-hair hot spot at (4, 4) and a small picture of
// the tool beside it.
QCursor DrawToolCursor(int AId)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Draws a shape twice, a 3 pixel white line under a 1 pixel black one, so that the cursor
    // shows on light and dark ground alike.
    auto outlined = [&p](const std::function<void()> &draw) {
        p.setPen(QPen(Qt::white, 3));
        draw();
        p.setPen(QPen(Qt::black, 1));
        draw();
    };
    outlined([&p] {
        p.drawLine(4, 0, 4, 8);
        p.drawLine(0, 4, 8, 4);
    });
    // Starts at 12 to stay clear of the cross-hair, which ends at 8. With a size of 16 its centre
    // is (20, 20), where the lines of the pictures below cross.
    const QRect box(12, 12, 16, 16);
    switch (AId) {
    case 203: // info
        outlined([&p, box] {
            p.drawEllipse(box);
            p.drawLine(20, 18, 20, 25);
            p.drawPoint(20, 15);
        });
        break;
    case 211: // polygon
        outlined([&p] { p.drawPolygon(QPolygon({{12, 26}, {18, 12}, {28, 16}, {26, 28}})); });
        break;
    case 212: // polyline
    case 209: outlined([&p] { p.drawPolyline(QPolygon({{12, 26}, {17, 14}, {23, 22}, {29, 12}})); }); break;
    case 222: // measure: a ruler
        outlined([&p] {
            // The ticks stand at x = 14, 17, 20, 23 and 26, inside the ruler that starts at 12 and
            // is 17 wide.
            p.drawRect(12, 20, 17, 6);
            for (int x = 14; x < 29; x += 3)
                p.drawLine(x, 20, x, 23);
        });
        break;
    case 208:
    case 219:
    case 223: // insert
        outlined([&p] {
            p.drawLine(20, 13, 20, 27);
            p.drawLine(13, 20, 27, 20);
        });
        break;
    case 220: // delete
        outlined([&p] {
            p.drawLine(14, 14, 26, 26);
            p.drawLine(26, 14, 14, 26);
        });
        break;
    case 221: // split
        outlined([&p, box] {
            p.drawRect(box);
            p.drawLine(20, 12, 20, 28);
        });
        break;
    default: // moves, pickers and the rest: a box with a cross
        outlined([&p, box] {
            p.drawRect(box.adjusted(2, 2, -2, -2));
            p.drawLine(20, 12, 20, 28);
            p.drawLine(12, 20, 28, 20);
        });
        break;
    }
    // Painting has to end before the pixmap is handed to the cursor.
    p.end();
    return QCursor(pm, 4, 4);
}

} // namespace

// Numbers outside 201 to 223 get the normal arrow. The others are drawn on first request and kept,
// so each picture is painted once. Pixmaps need a running GUI application, so this must not be
// called before there is one.
QCursor ToolCursor(int ACursorId)
{
    if (ACursorId < 201 || ACursorId > 223)
        return QCursor(Qt::ArrowCursor);
    static std::map<int, QCursor> cursors;
    auto it = cursors.find(ACursorId);
    if (it == cursors.end())
        it = cursors.emplace(ACursorId, DrawToolCursor(ACursorId)).first;
    return it->second;
}

// Gives the viewer its way into the tools through three functions, so that it needs no knowledge
// of the point lists. They look up the list or tool at each call and hold no pointer to one, which
// lets the digitizers be freed and created again without a new installation.
void InstallToolViewerServices()
{
    TekKalvoraViewerServices &s = TekKalvoraViewerServices::Instance();
    s.AddToolPoint = [](TekKvToolType ATool, double AEasting, double ANorthing, double AElevation) {
        // Every tool type other than measuring adds to the shared list.
        TekKvDigiCoords &coords = ATool == TekKvToolType::ttMeasure ? MeasureDigiCoords() : SharedDigiCoords();
        coords.AddNew(AEasting, ANorthing, AElevation, TekKvDigiType::gdt3D);
    };
    s.ToolDblClick = [](TekKvToolType ATool) {
        // Without a shared tool of this type the double click is ignored; nothing is created here.
        if (TekKvToolDigitizer *tool = SharedDigitizerTool(ATool))
            tool->MouseDblClick();
    };
    s.ToolLengthText = [](TekKvToolType ATool, double AEasting, double ANorthing, double AElevation) {
        TekKvToolDigitizer *tool = SharedDigitizerTool(ATool);
        return tool ? tool->LengthText(AEasting, ANorthing, AElevation) : QString();
    };
}
