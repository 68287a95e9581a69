// Line profiles of 1D model positions: the positions live in the cache, the
// nodes follow them (simplified or not), and a refresh needs an online dataset.
#include "FenceTestSupport.h"
#include "SceneObjectFixtures.h"
#include "TestAnswers.h"
#include "kvBaseProject.h"
#include "kvClassRegistry.h"
#include "kvFenceProfileData.h"
#include "kvFilerEditor.h"
#include "kvKalvoraManager.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A wavy line of positions 25 m apart, off a straight course by a few metres.
void LinePositions(int ACount, TqmCoords &c)
{
    // The sine keeps the first half within 3 m of a straight course. Past the middle the northing
    // also gains 8 m per step: with 40 positions the offset jumps to 168 m at i = 21, a bend that
    // simplifying has to keep.
    for (int i = 0; i < ACount; ++i)
        c.AddNew(500000.37 + 25.0 * i, 6100000.61 + 3.0 * std::sin(i * 0.7) + (i > ACount / 2 ? 8.0 * i : 0), 0);
}

} // namespace

// Feeds positions in with SetDataNodes and calls UpdateNodes after each change of positions or
// tolerance, since the checks read the fence nodes it produces.
TEST(FenceProfileData, NodesFollowThePositionsSimplifiedOrNot)
{
    TekKvFenceProfileDataODV profile;
    EXPECT_EQ(profile.SimplifyPrecision(), 10);
    TqmCoords positions;
    LinePositions(40, positions);
    profile.SetDataNodes(positions);

    // A tolerance of 0 turns simplifying off, giving one node per position with exactly equal
    // coordinates.
    profile.SetSimplifyPrecision(0);
    profile.UpdateNodes();
    ASSERT_EQ(profile.FenceNodes()->Count(), positions.Count());
    for (int i = 0; i < positions.Count(); ++i) {
        EXPECT_EQ((*profile.FenceNodes())[i]->Easting(), positions[i]->Easting());
        EXPECT_EQ((*profile.FenceNodes())[i]->Northing(), positions[i]->Northing());
    }

    // The default tolerance: fewer nodes, every position within the
    // tolerance of the simplified line.
    profile.SetSimplifyPrecision(10);
    profile.UpdateNodes();
    const TqmCoords &nodes = *profile.FenceNodes();
    // Stops here if the line collapsed, because the first and last nodes are read next. Both ends
    // must survive simplifying.
    ASSERT_GE(nodes.Count(), 2);
    EXPECT_LT(nodes.Count(), positions.Count());
    EXPECT_EQ(nodes[0]->Easting(), positions[0]->Easting());
    EXPECT_EQ(nodes[nodes.Count() - 1]->Northing(), positions[positions.Count() - 1]->Northing());

    // Two positions stay as they are.
    TqmCoords two;
    // The tolerance is still 10 here. A line of two positions has no inner point to drop, and the
    // new positions replace the earlier 40.
    two.AddNew(1, 2, 0);
    two.AddNew(30, 40, 0);
    profile.SetDataNodes(two);
    profile.UpdateNodes();
    EXPECT_EQ(profile.FenceNodes()->Count(), 2);
}

// Saves and reloads a line with its positions, then checks that a failed refresh leaves the nodes
// alone.
TEST(FenceProfileData, ProjectRoundTripKeepsThePositionsAndRefreshNeedsAnOnlineDataset)
{
    kvtest::TAnswers answers;
    scenetest::SceneFixture fx;
    RegisterBaseKvObjectClasses();
    RegisterFenceKvObjectClasses();
    CreateBaseProject(fx.Scene.get(), true, false, false, false, false, true,
                      TqmExtent(499000, 520000, 6090000, 6120000));
    TekKvObject *root = fencetest::ObjectsRoot(fx.Scene.get());
    ASSERT_NE(root, nullptr);
    auto *profile = dynamic_cast<TekKvFenceProfileDataODV *>(
        CreateKvObjectByClassName(QStringLiteral("TekKvFenceProfileDataODV"), root));
    ASSERT_NE(profile, nullptr);
    root->AddChild(profile);
    profile->SetSilentDisplayName(QStringLiteral("Line 104"));
    profile->SetNodesDataSetName(QStringLiteral("Models"));
    profile->SetODVGroupName(QStringLiteral("104"));
    // Differs from the default of 10, so reading 0 after the load proves that the value was
    // stored. It also keeps all 7 positions as nodes.
    profile->SetSimplifyPrecision(0);
    TqmCoords positions;
    LinePositions(7, positions);
    profile->SetDataNodes(positions);
    profile->UpdateNodes();

    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("lines.kvmod"));
    TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    ASSERT_TRUE(filer->Save(file, false)) << filer->LastError().toStdString();
    DeleteAllSceneObjects(fx.Scene.get());
    ASSERT_TRUE(filer->Load(file)) << filer->LastError().toStdString();

    const auto loaded = TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfileDataODV>();
    ASSERT_EQ(loaded.size(), 1u) << answers.Texts.join(QLatin1Char('|')).toStdString();
    TekKvFenceProfileDataODV *p = loaded[0];
    EXPECT_EQ(p->DisplayName(), QStringLiteral("Line 104"));
    EXPECT_EQ(p->NodesDataSetName(), QStringLiteral("Models"));
    EXPECT_EQ(p->ODVGroupName(), QStringLiteral("104"));
    EXPECT_EQ(p->SimplifyPrecision(), 0);
    ASSERT_EQ(p->DataNodes()->Count(), positions.Count());
    for (int i = 0; i < positions.Count(); ++i) {
        // Exact comparison: the positions must come back without any rounding, just like fence
        // nodes.
        EXPECT_EQ((*p->DataNodes())[i]->Easting(), positions[i]->Easting());
        EXPECT_EQ((*p->DataNodes())[i]->Northing(), positions[i]->Northing());
    }
    // Nodes and positions are separate lists, so the nodes are checked on their own after loading.
    ASSERT_EQ(p->FenceNodes()->Count(), positions.Count());

    // No such dataset: the refresh gives False and the nodes stay.
    TqmCoords other;
    other.AddNew(1, 1, 0);
    other.AddNew(2, 2, 0);
    other.AddNew(3, 3, 0);
    // Only the positions are replaced and UpdateNodes is not called, so the two lists now differ
    // on purpose: 3 positions against 7 nodes. Had the failed refresh rebuilt the nodes, the count
    // would be 3 and the first easting 1.
    p->SetDataNodes(other);
    EXPECT_FALSE(p->RefreshData());
    EXPECT_EQ(p->FenceNodes()->Count(), positions.Count());
    EXPECT_EQ((*p->FenceNodes())[0]->Easting(), positions[0]->Easting());
}
