// The viewer window's compass and the commands of its shortcut menu on what a
// click in the drawn view picks (profile handles, well layers) or on the
// object selected in the object manager (profiles), and the main window's
// "Reset camera position" and camera status text over the terrain surface.
#include "kvAppDialogs.h"
#include "kvCamera.h"
#include "kvCameraBookmarks.h"
#include "kvCameraDialogs.h"
#include "kvCylinderStacks.h"
#include "kvFenceProfile.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraSettings.h"
#include "kvKalvoraViewer.h"
#include "kvMainForm.h"
#include "kvObjectUtils.h"
#include "kvProgramClasses.h"
#include "dataset/kvClientDataSet.h"
#include "scene/kvGLCamera.h"
#include "kvSubObjectPlaneForms.h"
#include "kvSubObjectPlanes.h"
#include "kvSurface.h"
#include "kvViewerForm.h"
#include "kvWells.h"
#include "kvXYZPoints.h"
#include "kvXYZPointsRender.h"
#include "qmGrid.h"
#include "qmUtils.h"

#include "TestUtils.h"

#include <QAction>
#include <QDesktopServices>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDoubleSpinBox>
#include <QDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Takes the addresses the program hands to the desktop.
class ViewerCommandsUrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> Urls;
public slots:
    void Open(const QUrl &AUrl) { Urls << AUrl; }
};

constexpr double kE = 572000, kN = 6215000;

class ViewerCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterProgramClasses();
        oldModal = SetModalHandler([](QDialog &) { return int(QDialog::Rejected); });
        old = SetMessageDlgHandler([](const QString &, TMsgDlgType, TMsgDlgButtons) { return TModalResult::mrNo; });
        main = std::make_unique<TfMain>();
        main->LoadTimerTimer(); // its start, at once: not at a random moment of a slow run
        main->resize(1000, 760);
        main->show();
        main->NewProject(false);
        Pump();
        viewer = ViewerWindows(main->MdiArea()).value(0);
        ASSERT_NE(viewer, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer->KalvoraViewer()));
        Pump();
    }
    void TearDown() override
    {
        main.reset();
        SetMessageDlgHandler(old);
        SetModalHandler(oldModal);
    }
    static void Pump()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    TekKvCamera *Camera() const { return viewer->KalvoraViewer()->KvCamera(); }
    // Draws the view (objects decide their detail while drawing) and returns the last picture.
    QImage Draw()
    {
        QImage image;
        for (int i = 0; i < 3; ++i) {
            image = viewer->KalvoraViewer()->grabFramebuffer();
            Pump();
        }
        return image;
    }
    // Looks from 250 m south at a world point, and clicks on it.
    void LookAndClick(double AEasting, double ANorthing, double AElevation)
    {
        Camera()->GoToTarget(AEasting, ANorthing - 250, AElevation);
        Camera()->PointToTarget(AEasting, ANorthing, AElevation);
        Draw();
        QWidget *w = viewer->KalvoraViewer();
        const QPoint centre(w->width() / 2, w->height() / 2);
        // The pointer comes to the place first, as a user's does: the view's
        // info timer picks again where the mouse last moved, and a closing
        // menu sends the view a move to where the pointer is.
        lastClick = w->mapToGlobal(centre);
        QCursor::setPos(lastClick);
        QTest::mouseMove(w, centre);
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, centre);
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, centre);
        Pump();
    }
    // Looks at the centre of a profile's node handle as the view draws it
    // (a few pixels, resting on the wall's top edge), and clicks on it.
    void ClickHandle(TekKvFenceHandle *AHandle)
    {
        const osg::Vec3d p = AHandle->AbsolutePosition();
        const double topEdge = p.y() - AHandle->Radius();
        const double e = SceneXToEasting(p.x()), n = SceneZToNorthing(p.z());
        Camera()->GoToTarget(e, n - 250, SceneYToElevation(topEdge));
        Camera()->PointToTarget(e, n, SceneYToElevation(topEdge));
        Draw();
        LookAndClick(e, n, SceneYToElevation(topEdge + AHandle->DrawnRadius()));
    }
    QString PickedClass() const
    {
        TGLBaseSceneObject *p = viewer->KalvoraViewer()->PickedObject();
        return p ? p->ClassName() : QStringLiteral("none");
    }
    // Opens the shortcut menu as the view does (its actions are updated) and closes it.
    QMenu *Popup()
    {
        QMenu *menu = viewer->pumViewer();
        QTimer::singleShot(0, menu, [menu] { menu->close(); });
        // Where the view opens it: at the click.
        menu->exec(lastClick.isNull() ? viewer->KalvoraViewer()->mapToGlobal(QPoint(10, 10)) : lastClick);
        Pump();
        return menu;
    }
    void Select(TekKvObject *AObject)
    {
        TekKalvoraManagerTree *tree = main->KalvoraManager();
        tree->RefreshTree();
        tree->SelectNode(tree->NodeOfObject(AObject));
        Pump();
    }
    QAction *Command(const char *AName) const { return viewer->Action(QString::fromLatin1(AName)); }
    // Whether the shortcut menu lists the action.
    static bool InMenu(QMenu *AMenu, QAction *AAction) { return AMenu->actions().contains(AAction); }

    QTemporaryDir tempRoot;
    TekKalvoraGlobal global{QStringLiteral("Kalvora3DTest"), tempRoot.path()};
    std::unique_ptr<TfMain> main;
    TfViewer *viewer = nullptr;
    QPoint lastClick;
    TMessageDlgHandler old;
    TModalHandler oldModal;
};

} // namespace

TEST_F(ViewerCommands, TheCompassIsDrawnOverEveryFrame)
{
    ASSERT_NE(Camera(), nullptr);
    // Where the compass points for a heading: the red (north) head and the
    // white (south) head, from the centre 40 pixels in from the top right.
    struct TCase
    {
        double Heading;
        QPoint Red, White;
    } cases[] = {{0, {0, -18}, {0, 18}}, {90, {-18, 0}, {18, 0}}, {180, {0, 18}, {0, -18}}};
    for (const TCase &c : cases) {
        Camera()->SetCompasAngle(c.Heading);
        const QImage image = Draw().scaled(viewer->KalvoraViewer()->size());
        const QPoint centre(image.width() - 40, 40);
        EXPECT_EQ(QColor(image.pixel(centre + c.Red)), QColor(Qt::red)) << c.Heading;
        EXPECT_EQ(QColor(image.pixel(centre + c.White)), QColor(Qt::white)) << c.Heading;
    }
}

TEST_F(ViewerCommands, InsertAndDeleteNodeOnAPickedProfileHandle)
{
    TqmCoords nodes;
    nodes.AddNew(kE, kN, 0);
    nodes.AddNew(kE + 400, kN, 0);
    TekKvFenceProfile *profile = CreateProfile(QStringLiteral("Section"), nodes, true, 50, -50, 50, -50, 50, -50);
    ASSERT_NE(profile, nullptr);
    profile->SetHandlesSize(12);
    profile->UpdateHandles();
    QAction *insert = Command("aViewerFenceInsertNode");
    QAction *remove = Command("aViewerFenceDeleteNode");
    ASSERT_TRUE(insert && remove);

    // The second node's handle, on the top edge of the wall.
    ClickHandle(profile->Handle(1));
    ASSERT_EQ(PickedClass(), QStringLiteral("TekKvFenceHandle"));
    QMenu *menu = Popup();
    EXPECT_TRUE(InMenu(menu, insert));
    EXPECT_TRUE(insert->isVisible());
    EXPECT_TRUE(remove->isVisible());
    ASSERT_TRUE(insert->isEnabled());
    insert->trigger();
    Pump();
    // A node half way before the picked one.
    ASSERT_EQ(profile->FenceNodes()->Count(), 3);
    EXPECT_DOUBLE_EQ((*profile->FenceNodes())[1]->Easting(), kE + 200);
    EXPECT_DOUBLE_EQ((*profile->FenceNodes())[2]->Easting(), kE + 400);

    // The first node's handle goes.
    ClickHandle(profile->Handle(0));
    ASSERT_EQ(PickedClass(), QStringLiteral("TekKvFenceHandle"));
    Popup();
    ASSERT_TRUE(remove->isEnabled());
    remove->trigger();
    Pump();
    ASSERT_EQ(profile->FenceNodes()->Count(), 2);
    EXPECT_DOUBLE_EQ((*profile->FenceNodes())[0]->Easting(), kE + 200);

    // Nothing picked: the node commands are not offered.
    LookAndClick(kE + 5000, kN + 5000, 3000);
    Popup();
    EXPECT_FALSE(insert->isVisible());
    EXPECT_FALSE(remove->isVisible());
}

TEST_F(ViewerCommands, ShowProfileWindowOpensTheSelectedProfilesWindow)
{
    TqmCoords nodes;
    nodes.AddNew(kE, kN, 0);
    nodes.AddNew(kE + 400, kN, 0);
    TekKvFenceProfile *profile = CreateProfile(QStringLiteral("Section"), nodes, false, 50, -50, 50, -50, 50, -50);
    ASSERT_NE(profile, nullptr);
    QAction *show = Command("aViewerShowProfileWindow");
    ASSERT_NE(show, nullptr);
    Popup();
    EXPECT_FALSE(show->isVisible()) << "no profile selected";

    Select(profile);
    QMenu *menu = Popup();
    EXPECT_TRUE(InMenu(menu, show));
    EXPECT_TRUE(show->isVisible());
    ASSERT_TRUE(show->isEnabled());
    EXPECT_TRUE(show->toolTip().isEmpty() || !show->toolTip().startsWith(QStringLiteral("Not available")));
    show->trigger();
    Pump();
    EXPECT_TRUE(profile->GetProfileWindowVisible());
    ASSERT_NE(profile->ProfileWindow(), nullptr);
    // Shown already: the command waits until the window is closed.
    Popup();
    EXPECT_FALSE(show->isEnabled());
}

TEST_F(ViewerCommands, HideLabelsAndWellReportsOnAPickedWellLayer)
{
    ViewerCommandsUrlCatcher desktop;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &desktop, "Open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &desktop, "Open");
    global.SetURL_GEUS_JupiterHTML(QStringLiteral("https://reports.example.org/well?id="));
    global.SetURL_GEUS_JupiterPDF(QStringLiteral("https://reports.example.org/pdf?id="));

    auto *wells = new TekKvWells;
    TekKalvoraManager::Scene()->KvRootObject()->Insert(0, wells);
    wells->SetDisplayName(QStringLiteral("Wells"));
    wells->Radius = 20;
    auto s = wells->CreateStack();
    s->SetIDStr(QStringLiteral("207. 3/a"));
    s->SetTopLabelText(QStringLiteral("207. 3/a"));
    s->SetEasting(kE);
    s->SetNorthing(kN);
    s->SetElevation(20);
    s->SetOrigElevation(20);
    for (int i = 0; i < 2; ++i) {
        auto *l = static_cast<TekKvCylinderLayerWellInfo *>(s->CylinderLayerInfos()->Add(s.get()));
        l->Top = float(i * 30);
        l->Bottom = float(i * 30 + 30);
        l->SetCode(i == 0 ? QStringLiteral("ML") : QStringLiteral("DS"));
        l->LayerNumber = std::uint16_t(i + 1);
    }
    TekKvWell *well = static_cast<TekKvWell *>(wells->AddStack(std::move(s)));
    wells->GLStacks()->SetVisible(true);
    wells->InvalidateMeshes();

    QAction *hide = Command("aViewerHideLabels");
    QAction *html = Command("aViewerJupiterGEUS_HTML");
    QAction *pdf = Command("aViewerJupiterGEUS_PDF");
    ASSERT_TRUE(hide && html && pdf);
    // The middle of the lower layer.
    LookAndClick(kE, kN, 20 - 45);
    int layer = -1;
    ASSERT_EQ(PickedCylinderStack(viewer->KalvoraViewer()->PickedObject(), layer), well) << PickedClass().toStdString();
    EXPECT_EQ(layer, 1);
    QMenu *menu = Popup();
    for (QAction *a : {hide, html, pdf}) {
        EXPECT_TRUE(InMenu(menu, a)) << a->objectName().toStdString();
        EXPECT_TRUE(a->isVisible()) << a->objectName().toStdString();
    }
    ASSERT_EQ(hide->isEnabled(), wells->HasVisibleLabels3D());
    EXPECT_FALSE(hide->isChecked());

    hide->trigger();
    Pump();
    EXPECT_TRUE(well->HideLabels());
    // The changed wells draw anew at once: the user clicks the well again, as
    // the shortcut menu acts on what was picked last.
    LookAndClick(kE, kN, 20 - 45);
    Popup();
    EXPECT_TRUE(hide->isChecked());
    hide->trigger();
    Pump();
    EXPECT_FALSE(well->HideLabels());

    // The reports: the address with the well's key, handed to the desktop as one address.
    LookAndClick(kE, kN, 20 - 45);
    html->trigger();
    pdf->trigger();
    Pump();
    ASSERT_EQ(desktop.Urls.size(), 2);
    EXPECT_EQ(desktop.Urls[0].toString(QUrl::FullyEncoded),
              QStringLiteral("https://reports.example.org/well?id=207.%203%2Fa"));
    EXPECT_EQ(desktop.Urls[1].toString(QUrl::FullyEncoded),
              QStringLiteral("https://reports.example.org/pdf?id=207.%203%2Fa"));

    // Wells of another kind of database have no national report.
    wells->SourceMode = TekKvSourceModeWells::smwGeneric;
    Popup();
    EXPECT_FALSE(html->isVisible());
    EXPECT_FALSE(pdf->isVisible());
    EXPECT_TRUE(hide->isVisible());
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

TEST_F(ViewerCommands, ResetCameraAndStatusTextUseTheTerrainSurface)
{
    // A terrain 120 m high on average: heights 100 to 140.
    auto grid = std::make_unique<TGrid>(TGridValueType::gvtDouble);
    grid->InitGrid(kE - 5000, kN - 5000, kE + 5000, kN + 5000, 3, 3);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            grid->SetValue(i, j, 100 + 10 * (i + j));
    auto *terrain = new TekKvSurface;
    TekKalvoraManager::Scene()->KvRootObject()->Insert(0, terrain);
    terrain->SetDisplayName(QStringLiteral("Terrain"));
    terrain->SetGrid(std::move(grid));
    ProjectSettings()->SetTerrainModelName(QStringLiteral("Terrain"));

    QAction *panic = main->Action(QStringLiteral("aPanic"));
    ASSERT_NE(panic, nullptr);
    panic->trigger();
    Pump();
    EXPECT_DOUBLE_EQ(Camera()->Elevation(), 120);
    EXPECT_DOUBLE_EQ(std::fmod(Camera()->CompasAngle(), 360), 0);

    // 50 m above the terrain at the middle of the grid (height 120 there).
    Camera()->SetEasting(kE);
    Camera()->SetNorthing(kN);
    Camera()->SetElevation(170);
    // The status text follows the camera on the view's timer: wait for it
    // (the limit only catches a hang).
    const auto statusLabel = [this]() -> QLabel * {
        for (QLabel *l : main->statusBar()->findChildren<QLabel *>())
            if (l->text().startsWith(QStringLiteral("X: ")))
                return l;
        return nullptr;
    };
    (void)QTest::qWaitFor([&] { return statusLabel() && statusLabel()->text().contains(QStringLiteral("Height: 50")); },
                          60000 * kvtest::timeFactor());
    ASSERT_NE(statusLabel(), nullptr);
    EXPECT_TRUE(statusLabel()->text().contains(QStringLiteral("Height: 50"))) << statusLabel()->text().toStdString();

    // Without the terrain surface the camera goes to elevation 0.
    ProjectSettings()->SetTerrainModelName(QStringLiteral("Missing"));
    panic->trigger();
    EXPECT_DOUBLE_EQ(Camera()->Elevation(), 0);
}

#include "ViewerCommandsTest.moc"

// "Save Camera Bookmark..." of the viewer's shortcut menu asks the name in
// the program's input box (Cancel keeps the list); the bookmark saved keeps
// the camera's pose and its entry in "Camera Bookmarks" brings the camera back.
TEST_F(ViewerCommands, SaveCameraBookmarkAsksItsNameAndItsEntryMovesTheCameraBack)
{
    TekKvCameraBookmarks *bookmarks = KvCameraBookmarks();
    ASSERT_NE(bookmarks, nullptr);
    bookmarks->Clear();
    QAction *save = Command("aViewerAddCameraBookmark");
    ASSERT_NE(save, nullptr);
    QMenu *menu = Popup();
    QMenu *list = nullptr;
    // The menu's own item for the command, with the menu's hint.
    QAction *item = nullptr;
    for (QAction *a : menu->actions()) {
        if (a->menu() && a->text() == QStringLiteral("Camera Bookmarks"))
            list = a->menu();
        if (a->objectName() == save->objectName())
            item = a;
    }
    ASSERT_NE(list, nullptr);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), save->text());
    EXPECT_EQ(item->statusTip(), QStringLiteral("Add a bookmark at current camera position"));
    ASSERT_TRUE(save->isEnabled()) << save->toolTip().toStdString();
    ASSERT_TRUE(item->isEnabled());

    // Answers the next name box with the text, or cancels it.
    const auto answerName = [](const QString &AName, bool AOk, QString *ACaption) {
        QTimer::singleShot(0, [=] {
            auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            if (!box)
                return;
            *ACaption = box->windowTitle();
            box->setTextValue(AName);
            AOk ? box->accept() : box->reject();
        });
    };
    QString caption;
    answerName(QStringLiteral("Lake"), false, &caption);
    item->trigger();
    Pump();
    EXPECT_EQ(caption, QStringLiteral("New Camera Bookmark"));
    EXPECT_EQ(bookmarks->Count(), 0);

    Camera()->GoToTarget(kE, kN - 300, 120);
    Camera()->PointToTarget(kE, kN, 0);
    const double e = Camera()->Easting(), n = Camera()->Northing(), z = Camera()->Elevation();
    caption.clear();
    answerName(QStringLiteral("Lake"), true, &caption);
    save->trigger();
    Pump();
    EXPECT_EQ(caption, QStringLiteral("New Camera Bookmark"));
    ASSERT_EQ(bookmarks->Count(), 1);
    EXPECT_EQ(bookmarks->First()->DisplayName, QStringLiteral("Lake"));
    EXPECT_NEAR(bookmarks->First()->Easting, e, 0.01);
    EXPECT_NEAR(bookmarks->First()->Northing, n, 0.01);
    EXPECT_NEAR(bookmarks->First()->Elevation, z, 0.01);

    Camera()->GoToTarget(kE + 500, kN + 500, 40);
    Pump();
    QAction *entry = nullptr;
    for (QAction *a : list->actions())
        if (a->text() == QStringLiteral("Lake"))
            entry = a;
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    Pump();
    EXPECT_NEAR(Camera()->Easting(), e, 0.01);
    EXPECT_NEAR(Camera()->Northing(), n, 0.01);
    bookmarks->Clear();
}

// "Camera Properties..." of the viewer, then "New Orthogonal View..." of the
// camera dialog with "Set Top Down View" on a surface: the camera looks
// straight down on the middle of the surface's grid from the elevation the
// dialog gives, with the grid's width filling the view.
TEST_F(ViewerCommands, TopDownOrthogonalViewLooksDownOnTheSurfaceFromTheElevationGiven)
{
    auto grid = std::make_unique<TGrid>(TGridValueType::gvtDouble);
    grid->InitGrid(kE - 2000, kN - 1000, kE + 2000, kN + 1000, 5, 3);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 5; ++i)
            grid->SetValue(i, j, 30 + i);
    auto *terrain = new TekKvSurface;
    TekKalvoraManager::Scene()->KvRootObject()->Insert(0, terrain);
    terrain->SetDisplayName(QStringLiteral("Lowland"));
    terrain->SetGrid(std::move(grid));
    Camera()->GoToTarget(kE - 3000, kN + 2500, 150);

    QAction *properties = Command("aViewerCameraProperties");
    ASSERT_TRUE(properties && properties->isEnabled());
    properties->trigger();
    Pump();
    auto *editor = qobject_cast<QWidget *>(Camera()->Editor());
    ASSERT_NE(editor, nullptr);
    QPushButton *newOrtho = nullptr;
    for (QPushButton *b : editor->findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("New Orthogonal View..."))
            newOrtho = b;
    ASSERT_NE(newOrtho, nullptr);
    bool opened = false;
    QTimer::singleShot(0, [&opened] {
        auto *o = qobject_cast<TfKvCameraOrthogonalEditor *>(QApplication::activeModalWidget());
        if (!o)
            return;
        opened = true;
        o->cbTopDown->click();
        o->cboTerrains->setCurrentIndex(o->cboTerrains->findText(QStringLiteral("Lowland")));
        o->seTopDownElevation->setValue(900);
        o->bOK->click();
    });
    newOrtho->click();
    Pump();
    ASSERT_TRUE(opened);
    EXPECT_NEAR(Camera()->Easting(), kE, 0.01);
    EXPECT_NEAR(Camera()->Northing(), kN, 0.01);
    EXPECT_NEAR(Camera()->Elevation(), 900, 0.01) << "the elevation of the top-down box";
    EXPECT_NEAR(Camera()->VerticalAngle(), -89.9, 1e-6);
    EXPECT_EQ(Camera()->GLCamera()->CameraStyle(), TGLCameraStyle::csOrthogonal);
    EXPECT_DOUBLE_EQ(Camera()->GLCamera()->FocalLength(), 100.0 / 4000);
    Camera()->CloseEditor();
}

// "Manage Camera Bookmarks..." of the viewer's menu: without a bookmark no
// button that works on one is enabled, and each says why ("Clear Camera
// Bookmarks..." neither); with one saved,
// "Rename" asks the new name and the list shows it, and the cells take no
// typing (the name changes through "Rename" only).
TEST_F(ViewerCommands, ManageCameraBookmarksOffersOnlyWhatWorksOnTheList)
{
    TekKvCameraBookmarks *bookmarks = KvCameraBookmarks();
    ASSERT_NE(bookmarks, nullptr);
    bookmarks->Clear();
    QAction *manage = Command("aViewerManageBookmarks");
    ASSERT_TRUE(manage && manage->isEnabled());
    struct TSeen
    {
        bool Opened = false, Rename = true, Delete = true, Editable = true;
        QString RenameTip, DeleteTip, Prompt;
        QStringList Names;
    };
    // Reads the dialog once it shows; renames the selected bookmark when asked to.
    const auto look = [](TSeen *ASeen, const QString &ANewName) {
        QTimer::singleShot(0, [=] {
            auto *editor = qobject_cast<TfKvCameraBookmarksEditor *>(QApplication::activeModalWidget());
            if (!editor)
                return;
            ASeen->Opened = true;
            ASeen->Rename = editor->bRename()->isEnabled();
            ASeen->RenameTip = editor->bRename()->toolTip();
            ASeen->Delete = editor->bDelete()->isEnabled();
            ASeen->DeleteTip = editor->bDelete()->toolTip();
            ASeen->Editable = editor->Grid()->editTriggers() != QAbstractItemView::NoEditTriggers;
            if (!ANewName.isEmpty() && ASeen->Rename) {
                QTimer::singleShot(0, [=] {
                    auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
                    if (!box)
                        return;
                    ASeen->Prompt = box->labelText();
                    box->setTextValue(ANewName);
                    box->accept();
                });
                editor->bRename()->click();
            }
            for (int r = 0; r < editor->Grid()->rowCount(); ++r)
                ASeen->Names << editor->Grid()->item(r, 0)->text();
            editor->accept();
        });
    };

    QAction *clear = Command("aViewerClearCameraBookmarks");
    ASSERT_NE(clear, nullptr);
    Popup();
    EXPECT_FALSE(clear->isEnabled()) << "nothing to clear";
    EXPECT_TRUE(clear->toolTip().contains(QStringLiteral("no camera bookmarks"))) << clear->toolTip().toStdString();

    TSeen empty;
    look(&empty, QString());
    manage->trigger();
    Pump();
    ASSERT_TRUE(empty.Opened);
    EXPECT_FALSE(empty.Rename);
    EXPECT_FALSE(empty.Delete);
    EXPECT_TRUE(empty.RenameTip.contains(QStringLiteral("no camera bookmarks"))) << empty.RenameTip.toStdString();
    EXPECT_TRUE(empty.DeleteTip.contains(QStringLiteral("no camera bookmarks"))) << empty.DeleteTip.toStdString();

    QTimer::singleShot(0, [] {
        if (auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget())) {
            box->setTextValue(QStringLiteral("Lake"));
            box->accept();
        }
    });
    Command("aViewerAddCameraBookmark")->trigger();
    Pump();
    ASSERT_EQ(bookmarks->Count(), 1);
    EXPECT_TRUE(clear->isEnabled()) << clear->toolTip().toStdString();

    TSeen one;
    look(&one, QStringLiteral("Harbour"));
    manage->trigger();
    Pump();
    ASSERT_TRUE(one.Opened);
    EXPECT_TRUE(one.Rename) << one.RenameTip.toStdString();
    EXPECT_TRUE(one.Delete);
    EXPECT_FALSE(one.Editable);
    EXPECT_EQ(one.Prompt, QStringLiteral("New Bookmark Name"));
    EXPECT_EQ(one.Names, QStringList{QStringLiteral("Harbour")});
    EXPECT_EQ(bookmarks->First()->DisplayName, QStringLiteral("Harbour"));
    bookmarks->Clear();
}

namespace {

// Rows of two document pictures at the point "P1", by the point's world position.
std::unique_ptr<TClientDataSet> ViewerMetaPlaneRows(const QString &AFile)
{
    auto d = std::make_unique<TClientDataSet>();
    d->AddFieldDef(QStringLiteral("ID"), TFieldType::ftString, 20);
    for (const char *f : {"X", "Y", "Z", "TOP", "BOT"})
        d->AddFieldDef(QString::fromLatin1(f), TFieldType::ftFloat);
    d->AddFieldDef(QStringLiteral("FILE"), TFieldType::ftString, 200);
    d->CreateDataSet();
    for (int i = 0; i < 2; ++i) {
        d->Append();
        d->SetAsString(QStringLiteral("ID"), QStringLiteral("P1"));
        d->SetAsFloat(QStringLiteral("X"), kE + 40 * i);
        d->SetAsFloat(QStringLiteral("Y"), kN);
        d->SetAsFloat(QStringLiteral("Z"), 5);
        d->SetAsFloat(QStringLiteral("TOP"), 60);
        d->SetAsFloat(QStringLiteral("BOT"), 20);
        d->SetAsString(QStringLiteral("FILE"), AFile);
        d->Post();
    }
    return d;
}

std::vector<TfSubObjectPlaneDocItemEditor *> ShownDocumentEditors()
{
    std::vector<TfSubObjectPlaneDocItemEditor *> r;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *e = qobject_cast<TfSubObjectPlaneDocItemEditor *>(w); e && e->isVisible())
            r.push_back(e);
    return r;
}

} // namespace

// "Show Meta Plane Editor (Ctrl+DblClick)" on a point of the selected set
// that holds placed documents opens their editors; beside the points, or with
// another object selected, it is not offered.
TEST_F(ViewerCommands, MetaPlaneEditorOpensTheDocumentsOfThePickedPoint)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("log.png"));
    QImage red(40, 80, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(png));
    TekSubObjectTableProvider provider;
    provider.GetTable = [&png](const QString &AName, TekSubObjectTable &ATable) {
        if (AName != QStringLiteral("Logs"))
            return false;
        ATable.Data = ViewerMetaPlaneRows(png);
        ATable.FieldNameID = QStringLiteral("ID");
        ATable.FieldNameX = QStringLiteral("X");
        ATable.FieldNameY = QStringLiteral("Y");
        ATable.FieldNameZ = QStringLiteral("Z");
        return true;
    };
    const TekSubObjectTableProvider before = SubObjectTableProvider();
    SetSubObjectTableProvider(provider);

    auto *set = new TekKvXYZPoints;
    TekKalvoraManager::Scene()->KvRootObject()->Insert(0, set);
    set->SetDisplayName(QStringLiteral("Picks"));
    std::vector<TekXYZPoint> points;
    for (int i = 0; i < 2; ++i) {
        TekXYZPoint p = set->CreatePoint();
        p.IDStr = QStringLiteral("P%1").arg(i + 1);
        p.Easting = kE + 400 * i;
        p.Northing = kN;
        p.Elevation = 5;
        p.OrigElevation = 5;
        p.ValueScaleX = p.ValueScaleY = p.ValueScaleZ = 1;
        points.push_back(p);
    }
    // Drawn as a cloud of large dots: the view picks the point under the mouse.
    set->GLPointsSimple()->SetVisible(true);
    set->GLPointsSimple()->SetPointSize(12);
    set->SetPoints(std::move(points));
    ASSERT_EQ(set->GLPointsSimple()->PointCount(), 2);
    auto owned = std::make_unique<TekSubObjectPlaneDoc>(set);
    TekSubObjectPlaneDoc *doc = owned.get();
    set->SubObjects()->Add(std::move(owned));
    doc->SetDatasetName(QStringLiteral("Logs"));
    doc->FieldURL = QStringLiteral("FILE");
    doc->FieldZMax = QStringLiteral("TOP");
    doc->FieldZMin = QStringLiteral("BOT");
    set->SubObjects()->RefreshData();
    ASSERT_NE(set->PointSubItems(0), nullptr);

    QAction *meta = Command("aEditorShowMetaPlane");
    ASSERT_NE(meta, nullptr);
    Select(set);
    LookAndClick(kE, kN, 5);
    ASSERT_EQ(set->PointIndexOfPicked(viewer->KalvoraViewer()->PickedObject()), 0) << PickedClass().toStdString();
    QMenu *menu = Popup();
    EXPECT_TRUE(InMenu(menu, meta));
    EXPECT_TRUE(meta->isVisible());
    ASSERT_TRUE(meta->isEnabled()) << meta->toolTip().toStdString();
    meta->trigger();
    Pump();
    const std::vector<TfSubObjectPlaneDocItemEditor *> shown = ShownDocumentEditors();
    ASSERT_EQ(shown.size(), 2u);
    for (TfSubObjectPlaneDocItemEditor *e : shown)
        EXPECT_EQ(e->Item()->SubItemsHost(), static_cast<IekSubItemsHost *>(set->SubItemsHost(QStringLiteral("P1"))));

    // Beside every point: shown for the set, but not enabled.
    LookAndClick(kE + 200, kN + 3000, 5);
    Popup();
    EXPECT_TRUE(meta->isVisible());
    EXPECT_FALSE(meta->isEnabled());
    // Another object selected: not shown.
    Select(TekKalvoraManager::Scene()->KvRootObject());
    Popup();
    EXPECT_FALSE(meta->isVisible());
    for (TfSubObjectPlaneDocItemEditor *e : shown)
        e->close();
    SetSubObjectTableProvider(before);
}
