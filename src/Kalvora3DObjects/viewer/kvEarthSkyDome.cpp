/*
 * Wraps the scene's sky dome as an object that can be selected, edited and hidden. The constructor
 * creates the inner dome and routes its mouse events to the handlers here, which work through the
 * object manager and its tree instead of opening windows directly, apart from the info message. A
 * flag set from outside can block changes of visibility for a time.
 */
#include "kvEarthSkyDome.h"

#include "kvEarthSkyDomeEditor.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManagerTree.h"

#include "qmWidgetUtils.h"

TekKvEarthSkyDome::TekKvEarthSkyDome(TComponent *AOwner) : TekKvObject(AOwner)
{
    FObjectType = TekKvObjectType::otEarthSkyDome;
    FDisplayName = QStringLiteral("New Sky Dome");
    FImageIndex = 5;

    FGLEarthSkyDome = new TekGLEarthSkyDome(this);
    AddChild(FGLEarthSkyDome);
    FGLEarthSkyDome->SetUp(osg::Vec3d(0, 0, -1));
    FGLEarthSkyDome->SetSunElevation(60);
    FGLEarthSkyDome->SetOptions(TEarthSkydomeOptions{TEarthSkydomeOption::esoFadeStarsWithSun});
    // The handlers capture this object, so the inner dome must not deliver mouse events once the
    // object is gone.
    FGLEarthSkyDome->OnMouseDblClick = [this](TGLBaseSceneObject *Sender) { DomeMouseDblClick(Sender); };
    FGLEarthSkyDome->OnMouseDown = [this](TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X,
                                          int Y) { DomeMouseDown(Sender, Button, Shift, X, Y); };
    FGLEarthSkyDome->OnMouseUp = [this](TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X,
                                        int Y) { DomeMouseUp(Sender, Button, Shift, X, Y); };
    FGLEarthSkyDome->OnMouseShowInfo = [this](TGLBaseSceneObject *Sender) { DomeMouseShowInfo(Sender); };
}

TekKvEarthSkyDome::~TekKvEarthSkyDome()
{
    // The editor refers to this object: it goes while the object is whole.
    CloseEditor();
}

void TekKvEarthSkyDome::SetVisible(bool AValue)
{
    // SetHiddenByMap changes the flag alone, not the visibility. A caller therefore has to hide
    // the dome before setting the flag, and clear the flag before showing the dome again; in the
    // other order both calls end up in the branch below.
    if (!FHiddenByMap) {
        TekKvObject::SetVisible(AValue);
        return;
    }
    if (AValue)
        MessageDlgOwnerCentered(
            nullptr,
            QStringLiteral("The background sky dome has been hidden temporarily to work around a mysterious error")
                + QChar(13)
                + QStringLiteral("The sky dome will be shown automatically when the map layer attributes table is "
                                 "closed"),
            TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

QObject *TekKvEarthSkyDome::CreateEditor()
{
    return new TfKvEarthSkyDomeEditor(this);
}

// Relies on the selection made by DomeMouseDown: without it the message would open the editor of
// whatever object was selected before.
void TekKvEarthSkyDome::DomeMouseDblClick(TGLBaseSceneObject *Sender)
{
    // The object manager opens the editor of the selected object.
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->PostMessage(KvMsgShowEditor);
}

void TekKvEarthSkyDome::DomeMouseDown(TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X,
                                      int Y)
{
    if (TekKvNode *node = TreeNode())
        node->SelectInOnObjectManager();
}

void TekKvEarthSkyDome::DomeMouseShowInfo(TGLBaseSceneObject *Sender)
{
    MessageDlgOwnerCentered(nullptr, DisplayName(), TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}
