// The main window's "Blanking" menu: the scene-wide fence commands blank and
// unblank what lies inside the project's regions, the inversed setting flips
// it, and the child-blanking routines cover a polygon and a buffered polyline.
#include "AppFixture.h"

#include "kvFence.h"
#include "kvFenceCommands.h"
#include "kvFenceRegion.h"
#include "kvKalvora.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraSettings.h"
#include "kvMainForm.h"
#include "kvObject.h"
#include "kvObjectUtils.h"
#include "kvWelcome.h"
#include "qmTypes.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <vector>

namespace {

// An object made of child items that blanks them with the child routines.
class TBlankCmdCloud : public TekKvObject
{
public:
    using TekKvObject::TekKvObject;
    QString ClassName() const override { return QStringLiteral("TBlankCmdCloud"); }
    bool GetBlankable() override { return true; }
    void Blank() override
    {
        TekKvObject::Blank();
        const bool visible = ProjectSettings()->BlankingInversed();
        for (int i = 0; i < Count(); ++i)
            Children(i)->SetVisible(visible);
    }
    void BlankUnBlank() override
    {
        TekKvObject::BlankUnBlank();
        for (int i = 0; i < Count(); ++i)
            Children(i)->SetVisible(true);
    }
    void Blank(QObject *ABlanker, TqmCoords *APolygon, bool ASetVisible) override
    {
        TekKvObject::Blank(ABlanker, APolygon, ASetVisible);
        if (APolygon)
            BlankChildrenInPolygon(this, *APolygon, ASetVisible);
    }
};

// The test's own crossing-number check.
bool BlankCmdInside(double AX, double AY, const std::vector<std::pair<double, double>> &APolygon)
{
    bool inside = false;
    for (std::size_t i = 0, j = APolygon.size() - 1; i < APolygon.size(); j = i++) {
        const auto [xi, yi] = APolygon[i];
        const auto [xj, yj] = APolygon[j];
        if ((yi > AY) != (yj > AY) && AX < (xj - xi) * (AY - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

TGLBaseSceneObject *BlankCmdChildAt(TGLBaseSceneObject *AParent, double AEasting, double ANorthing)
{
    auto *c = new TGLDummyCube(AParent);
    AParent->AddChild(c);
    SetObjectAbsoluteEasting(c, AEasting);
    SetObjectAbsoluteNorthing(c, ANorthing);
    return c;
}

class BlankingCommands : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        main = StartWithNewProject();
        ASSERT_NE(main->Kalvora()->KvRootObject(), nullptr);
    }
    void TearDown() override
    {
        main.reset();
        AppFixture::TearDown();
    }
    // The command as the user reaches it: in the "Blanking" menu of the menu bar.
    void Trigger(const QString &AName)
    {
        QMenu *menu = nullptr;
        for (QAction *m : main->menuBar()->actions())
            if (m->menu() && m->text() == QLatin1String("Blanking"))
                menu = m->menu();
        ASSERT_NE(menu, nullptr);
        QAction *found = nullptr;
        for (QAction *a : menu->actions())
            if (a->objectName() == AName)
                found = a;
        ASSERT_NE(found, nullptr) << AName.toStdString();
        ASSERT_TRUE(found->isEnabled()) << found->toolTip().toStdString();
        found->trigger();
        pump();
    }
    TekKvFenceRegion *AddRegion(const std::vector<std::pair<double, double>> &ANodes)
    {
        TekKvObject *regions =
            TekKalvoraManager::GetKvObject(QStringLiteral("Regions"), {}, main->Kalvora()->KvRootObject());
        auto *r = new TekKvFenceRegion(regions);
        regions->AddChild(r);
        TqmCoords nodes;
        for (const auto &[x, y] : ANodes)
            nodes.AddNew(x, y, 0);
        r->SetNodes(nodes);
        return r;
    }
    std::unique_ptr<TfMain> main;
};

} // namespace

TEST_F(BlankingCommands, ActivateAndDeactivateAllBlankByTheRegionsExactly)
{
    const double x0 = ProjectSettings()->SceneExtent().MinX(), y0 = ProjectSettings()->SceneExtent().MinY();
    // A concave region and a triangle, away from each other.
    const std::vector<std::pair<double, double>> l = {{x0 + 100, y0 + 100}, {x0 + 900, y0 + 100}, {x0 + 900, y0 + 300},
                                                      {x0 + 300, y0 + 300}, {x0 + 300, y0 + 900}, {x0 + 100, y0 + 900}};
    const std::vector<std::pair<double, double>> t = {
        {x0 + 2000, y0 + 2000}, {x0 + 3000, y0 + 2000}, {x0 + 2500, y0 + 2800}};
    TekKvFenceRegion *r1 = AddRegion(l);
    TekKvFenceRegion *r2 = AddRegion(t);
    TekKvObject *points = TekKalvoraManager::GetKvObject(QStringLiteral("Points"), {}, main->Kalvora()->KvRootObject());
    auto *cloud = new TBlankCmdCloud(points);
    points->AddChild(cloud);
    std::vector<std::pair<double, double>> at;
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j)
            at.push_back({x0 + 37.5 + i * 77.3, y0 + 41.1 + j * 73.9});
    for (const auto &[x, y] : at)
        BlankCmdChildAt(cloud, x, y);
    main->KalvoraManager()->RefreshTree();

    Trigger(QStringLiteral("aBlankingActivateAll"));
    EXPECT_TRUE(r1->BlankingActive());
    EXPECT_TRUE(r2->BlankingActive());
    int hidden = 0;
    for (std::size_t k = 0; k < at.size(); ++k) {
        const bool inside =
            BlankCmdInside(at[k].first, at[k].second, l) || BlankCmdInside(at[k].first, at[k].second, t);
        // A region keeps what lies inside it and blanks the rest.
        EXPECT_EQ(cloud->Children(int(k))->Visible(), inside) << at[k].first - x0 << " " << at[k].second - y0;
        hidden += inside ? 1 : 0;
    }
    EXPECT_GT(hidden, 20);

    // Inversed: what lies inside is blanked.
    Trigger(QStringLiteral("aBlankingInversed"));
    EXPECT_TRUE(ProjectSettings()->BlankingInversed());
    EXPECT_TRUE(main->Action(QStringLiteral("aBlankingInversed"))->isChecked());
    for (std::size_t k = 0; k < at.size(); ++k) {
        const bool inside =
            BlankCmdInside(at[k].first, at[k].second, l) || BlankCmdInside(at[k].first, at[k].second, t);
        EXPECT_EQ(cloud->Children(int(k))->Visible(), !inside);
    }
    Trigger(QStringLiteral("aBlankingInversed"));
    EXPECT_FALSE(ProjectSettings()->BlankingInversed());
    EXPECT_FALSE(main->Action(QStringLiteral("aBlankingInversed"))->isChecked());
    EXPECT_TRUE(r1->BlankingActive());

    // A hidden fence with blanking on is shown again before its blanking goes.
    r2->SetVisible(false);
    Trigger(QStringLiteral("aBlankingDeActivateAll"));
    EXPECT_FALSE(r1->BlankingActive());
    EXPECT_FALSE(r2->BlankingActive());
    EXPECT_TRUE(r2->Visible());
    for (int k = 0; k < cloud->Count(); ++k)
        EXPECT_TRUE(cloud->Children(k)->Visible());
}

TEST_F(BlankingCommands, FenceCommandsWorkOnTheSelectedBranchOrTheWholeScene)
{
    const double x0 = ProjectSettings()->SceneExtent().MinX(), y0 = ProjectSettings()->SceneExtent().MinY();
    TekKvFenceRegion *r1 = AddRegion({{x0, y0}, {x0 + 10, y0}, {x0 + 10, y0 + 10}});
    TekKvFenceRegion *r2 = AddRegion({{x0 + 20, y0}, {x0 + 30, y0}, {x0 + 30, y0 + 10}});
    // A second group with one region of its own.
    TekKvObject *root = main->Kalvora()->KvRootObject();
    TekKvObject *layers = TekKalvoraManager::GetKvObject(QStringLiteral("Layers"), {}, root);
    auto *r3 = new TekKvFenceRegion(layers);
    layers->AddChild(r3);
    main->KalvoraManager()->RefreshTree();
    TekKalvoraManagerTree *tree = main->KalvoraManager();

    // The selected group's fences only.
    tree->ClearObjectSelection();
    tree->SelectNode(tree->NodeOfObject(layers), false);
    Trigger(QStringLiteral("aBlankingHideFences"));
    EXPECT_FALSE(r3->FenceVisible());
    EXPECT_TRUE(r1->FenceVisible());
    // A selection without any fence: every fence of the scene.
    tree->ClearObjectSelection();
    tree->SelectNode(tree->NodeOfObject(TekKalvoraManager::GetKvObject(QStringLiteral("Points"), {}, root)), false);
    Trigger(QStringLiteral("aBlankingHideFences"));
    EXPECT_FALSE(r1->FenceVisible());
    EXPECT_FALSE(r2->FenceVisible());
    Trigger(QStringLiteral("aBlankingShowFences"));
    for (TekKvFence *f : {static_cast<TekKvFence *>(r1), static_cast<TekKvFence *>(r2), static_cast<TekKvFence *>(r3)})
        EXPECT_TRUE(f->FenceVisible());
    std::vector<TekKvFence *> fences;
    GetFences(fences, false);
    EXPECT_EQ(fences.size(), 3u);

    // Refresh skips a fence whose blanking is suspended because it is hidden.
    tree->ClearObjectSelection();
    Trigger(QStringLiteral("aBlankingActivateAll"));
    r2->SetVisible(false);
    ASSERT_TRUE(r2->HiddenActive());
    Trigger(QStringLiteral("aBlankingRefreshBlanking"));
    EXPECT_TRUE(r1->BlankingActive());
    EXPECT_TRUE(r2->HiddenActive());
}

TEST_F(BlankingCommands, ChildRoutinesCoverThePolygonAndTheBufferedPolyline)
{
    TGLDummyCube parent;
    // Along a bent line (0,0) -> (100,0) -> (100,100), radius 10.
    struct Case
    {
        double X, Y;
        bool Square, Rounded;
    };
    const Case cases[] = {
        {50, 9, true, true},                             // beside the first segment
        {50, 11, false, false},                          // just outside it
        {-5, 0, false, true},                            // beyond the first node: the round end only
        {95, 95, true, true},                            // within the second segment's rectangle
        {100, 105, false, true},                         // beyond the last node: the round end only
        {100, 115, false, false}, {107, -7, true, true}, // the outer side of the bend, covered by the joint circle
        {108, -8, false, false},                         // outside the circle round the joint
    };
    std::vector<TGLBaseSceneObject *> children;
    for (const Case &c : cases)
        children.push_back(BlankCmdChildAt(&parent, c.X, c.Y));
    TqmCoords line;
    line.AddNew(0, 0, 0);
    line.AddNew(100, 0, 0);
    line.AddNew(100, 100, 0);
    for (bool rounded : {false, true}) {
        for (TGLBaseSceneObject *c : children)
            c->SetVisible(true);
        BlankChildrenAlongPolyline(&parent, line, false, 10, rounded);
        for (std::size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(!children[i]->Visible(), rounded ? cases[i].Rounded : cases[i].Square)
                << "case " << i << " rounded " << rounded;
    }
    // In a polygon: inside hidden, outside untouched.
    TqmCoords square;
    for (const auto &[x, y] : {std::pair{40.0, 0.0}, {60.0, 0.0}, {60.0, 20.0}, {40.0, 20.0}})
        square.AddNew(x, y, 0);
    for (TGLBaseSceneObject *c : children)
        c->SetVisible(true);
    BlankChildrenInPolygon(&parent, square, false);
    EXPECT_FALSE(children[0]->Visible());
    EXPECT_FALSE(children[1]->Visible());
    EXPECT_TRUE(children[2]->Visible());
}
