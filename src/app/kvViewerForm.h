#pragma once
// The "Camera Viewer" window: a child window of the main window holding one
// 3D view bound to a camera, with the view's shortcut menu, the "Viewer"
// menu, the mouse tool commands, the compass, wheel zoom and the freezing of
// views that are not active.
#include "kvToolBase.h"

#include <QMdiSubWindow>
#include <QPointer>

#include <functional>
#include <map>

class QAction;
class QActionGroup;
class QMenu;
class QTimer;
class TekKalvoraViewer;
class TekKvCamera;

class TfViewer : public QMdiSubWindow
{
    Q_OBJECT
public:
    explicit TfViewer(QWidget *AParent = nullptr);
    ~TfViewer() override;

    TekKalvoraViewer *KalvoraViewer() const { return FKalvoraViewer; }
    TekKvCamera *KvCamera() const;
    // Binds the view to the camera (nil unbinds).
    void SetKvCamera(TekKvCamera *ACamera);

    // The action of that name ("aToolDigitizer", "aViewerCameraProperties", ...).
    QAction *Action(const QString &AName) const;
    QMenu *pumViewer() const { return FPopup; }
    // The "Viewer" menu that the main window shows while this window is active.
    QMenu *ViewerMenu() const { return FViewerMenu; }

    // "   " and the camera name, the animation's screen text, or "   Camera Viewer".
    void UpdateCaption();
    void UpdateActions();
    // What activating the window does (also called by the main window).
    void DoFormActivate();
    void CheckToolAction(TekKvToolType AToolType);
    // Shows the near-plane values in the status text for a second.
    void NearPlaneStatus();

protected:
    void closeEvent(QCloseEvent *AEvent) override;
    void moveEvent(QMoveEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    QAction *Add(const QString &AName, const QString &ACaption, const QString &AHint = QString());
    void BuildActions();
    void BuildMenus();
    void FillBookmarkMenu(QMenu *AMenu);
    void HandleMessage(unsigned Msg, quintptr WParam);
    void KalvoraViewerMouseUp(Qt::MouseButton AButton);
    void ChangeNearPlane(bool AIncrease);
    // Draws the compass over the frame just drawn (the GL context is current).
    void KalvoraViewerPostRender();

    TekKalvoraViewer *FKalvoraViewer = nullptr;
    std::map<QString, QAction *> FActions;
    QActionGroup *FToolGroup = nullptr;
    QMenu *FPopup = nullptr;
    QMenu *FViewerMenu = nullptr;
    QMenu *FPopupBookmarks = nullptr;
    QMenu *FViewerBookmarks = nullptr;
    QTimer *FTimerFPS = nullptr;
    QTimer *FViewerUpdateTimer = nullptr;
    QTimer *FNearPlaneBiasTimer = nullptr;
    int FCadencerProgressId = -1;
};

// The number of texture units of the view's rendering context; below 0
// when it cannot be learnt (no valid context yet). Tests replace the query.
using TTextureUnitQuery = std::function<int(TekKalvoraViewer *AViewer)>;
TTextureUnitQuery SetTextureUnitQuery(TTextureUnitQuery AQuery);
int QueryTextureUnits(TekKalvoraViewer *AViewer);
// Learns the texture units once per program run and warns when there are
// fewer than 4.
void CheckTextureUnits(QWidget *AOwner, TekKalvoraViewer *AViewer);

// The viewer windows of the area, in window order.
QList<TfViewer *> ViewerWindows(class QMdiArea *AArea);
