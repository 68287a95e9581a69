// The region's property dialog: Apply writes each control into the region
// and Close writes nothing; the node grid keeps exact coordinates unless a
// cell is edited; validation stops Apply with the dialog's messages; CSV
// import; blanking switched off and on; the region opens it as its editor and
// lists its nodes in it again when they change.
#include "FenceTestSupport.h"
#include "kvObjectEditors.h"
#include "SceneObjectFixtures.h"
#include "TestAnswers.h"

#include "kvDatasetFrames.h"
#include "kvFenceRegionEditor.h"
#include "kvLabelFrames.h"
#include "kvLabels.h"
#include "qmStringGrid.h"
#include "scene/kvGLMaterial.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <functional>

using namespace fencetest;

namespace {

// Exercises the region dialog over a three-node polygon, from single controls through the node
// grid and its import to the way a region opens and refreshes its own dialog. SetUp builds the
// region in the fixture's scene, Open() puts a new dialog over it, and Nodes() copies the
// coordinates for exact comparison. Cell edits and imports wait in the dialog for Apply or OK,
// whereas Delete changes the region at once. Messages gather in the answers member over a whole
// test unless the test clears them.
class RegionEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        region = new TekKvFenceRegion(fx.RootObject);
        fx.RootObject->AddChild(region);
        region->SetDisplayName(QStringLiteral("Pit"));
        // The grid shows one decimal after opening, so 500000.123456 appears as 500000.1 and a
        // node read back from its cell would be visibly moved.
        SetNodes(*region, {{500000.123456, 6200000.654321}, {500100.5, 6200000.25}, {500100, 6200100.75}});
    }
    // A dialog over the region; freed by the test (or by closing it).
    QPointer<TfKvFenceRegionEditor> Open()
    {
        // The returned QPointer becomes null once the dialog is deleted, which is how the Close
        // test sees that the dialog has freed itself.
        auto *e = new TfKvFenceRegionEditor;
        e->SetKvFenceRegion(region);
        return e;
    }
    std::vector<std::pair<double, double>> Nodes() const
    {
        std::vector<std::pair<double, double>> n;
        for (int i = 0; i < region->FenceNodes()->Count(); ++i)
            n.emplace_back((*region->FenceNodes())[i]->Easting(), (*region->FenceNodes())[i]->Northing());
        return n;
    }
    kvtest::TAnswers answers;
    scenetest::SceneFixture fx;
    TekKvFenceRegion *region = nullptr;
};

TEST_F(RegionEditor, ApplyWritesEachControlAndCloseWritesNothing)
{
    using TEdit = std::function<void(TfKvFenceRegionEditor &)>;
    using TRead = std::function<QString()>;
    // One row of the table: edit changes a control, read fetches the matching region value as
    // text, and applied is that text after Apply. Text lets names, flags and numbers share one
    // table: a cleared check box reads "0" and 42.5 reads "42.5". To cover another control, add a
    // row whose applied value differs from the region's starting value.
    struct Field
    {
        const char *name;
        TEdit edit;
        TRead read;
        const char *applied;
    };
    const Field fields[] = {
        {"name", [](auto &e) { e.leName->setText(QStringLiteral("Quarry")); }, [this] { return region->DisplayName(); },
         "Quarry"},
        {"remark", [](auto &e) { e.mRemark->setPlainText(QStringLiteral("dug 1990")); },
         [this] { return region->Remark(); }, "dug 1990"},
        {"visible", [](auto &e) { e.cbVisible->setChecked(false); },
         [this] { return QString::number(region->Visible()); }, "0"},
        {"top", [](auto &e) { e.seTopElevation->setValue(42.5); }, [this] { return QString::number(region->Top()); },
         "42.5"},
        {"bottom", [](auto &e) { e.seBottomElevation->setValue(-12.25); },
         [this] { return QString::number(region->Bottom()); }, "-12.25"},
        {"wall visible", [](auto &e) { e.cbFenceVisible->setChecked(false); },
         [this] { return QString::number(region->FenceVisible()); }, "0"},
        {"outline", [](auto &e) { e.cbOutline->setChecked(false); },
         [this] { return QString::number(region->OutlineVisible()); }, "0"},
        {"hide crossing", [](auto &e) { e.cbHideCrossing->setChecked(true); },
         [this] { return QString::number(region->HideCrossing()); }, "1"},
        {"solid layer", [](auto &e) { e.cbSolidPolyline->setChecked(true); },
         [this] { return QString::number(region->SolidPolyline()); }, "1"},
        {"node drag", [](auto &e) { e.cbEnableHandles->setChecked(true); },
         [this] { return QString::number(region->HandlesVisible()); }, "1"},
        {"handle radius", [](auto &e) { e.seHandleSize->setValue(7.5); },
         [this] { return QString::number(region->HandlesSize()); }, "7.5"},
        {"opacity", [](auto &e) { e.seAlpha->setValue(0.25); },
         [this] { return QString::number(region->GLFreeform()->Material().FrontProperties().DiffuseAlpha()); }, "0.25"},
        {"colour", [](auto &e) { e.SetPanelColor(kv::fromQColor(QColor(255, 0, 0))); },
         [this] {
             // The colour is read back from the wall's material, where channels run from 0 to 1:
             // red 255 becomes 1, and the whole reads "1,0,0".
             const osg::Vec4 d = region->GLFreeform()->Material().FrontProperties().Diffuse();
             return QStringLiteral("%1,%2,%3").arg(d.r()).arg(d.g()).arg(d.b());
         },
         "1,0,0"},
        {"labels", [](auto &e) { e.frFenceLabels->cbVisible->setChecked(true); },
         [this] { return QString::number(region->LabelSettings()->Visible); }, "1"},
    };
    for (const Field &f : fields) {
        SCOPED_TRACE(f.name);
        // Read anew in each pass, because what earlier rows applied stays in the region: after the
        // first row it is already called "Quarry".
        const QString before = f.read();
        const auto nodes = Nodes();
        QPointer<TfKvFenceRegionEditor> e = Open();
        f.edit(*e);
        e->bClose->click();
        // Close leaves the deletion to a deferred event, and no event loop runs here to deliver
        // it. Without this call the pointer would not yet be null in the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(e.isNull()); // frees itself
        EXPECT_EQ(f.read(), before);
        e = Open();
        f.edit(*e);
        e->bApply->click();
        EXPECT_EQ(f.read(), QString::fromLatin1(f.applied));
        EXPECT_EQ(Nodes(), nodes); // Apply moves no node
        delete e;
    }
    // Texts is not cleared in this test, so this covers both dialogs of every row.
    EXPECT_TRUE(answers.Texts.isEmpty());
}

TEST_F(RegionEditor, NodeGridShowsRoundedValuesAndKeepsExactOnesUnlessEdited)
{
    const auto exact = Nodes();
    QPointer<TfKvFenceRegionEditor> e = Open();
    // The header row and three nodes. Row 0 holds the titles, so grid row n is node n - 1 of the
    // region.
    ASSERT_EQ(e->sgNodes->RowCount(), 4);
    EXPECT_EQ(e->sgNodes->Cells(0, 0), QStringLiteral("#"));
    EXPECT_EQ(e->sgNodes->Cells(1, 0), QStringLiteral("X"));
    EXPECT_EQ(e->sgNodes->Cells(0, 3), QStringLiteral("3"));
    EXPECT_EQ(e->sgNodes->Cells(1, 1), QStringLiteral("500000.1"));
    EXPECT_EQ(e->sgNodes->Cells(2, 1), QStringLiteral("6200000.7"));
    e->bOK->click();
    // OK writes the settings, yet the rounded 6200000.7 in the grid must not replace the stored
    // 6200000.654321.
    EXPECT_EQ(Nodes(), exact);

    e = Open();
    // Column 2, row 2 is the Y of the second node, hence expected[1].second below. Its X and the
    // other nodes must stay exact.
    e->sgNodes->SetCells(2, 2, QStringLiteral("6200050.5"));
    EXPECT_TRUE(e->NeedsBlankingUpdate());
    e->bApply->click();
    auto expected = exact;
    expected[1].second = 6200050.5;
    EXPECT_EQ(Nodes(), expected);
    EXPECT_EQ(region->SegmentCount(), 3); // closed: the last node runs back to the first
    delete e;
}

TEST_F(RegionEditor, InvalidNodesStopApplyWithTheirMessage)
{
    struct Case
    {
        const char *what;
        std::function<void(TqmStringGrid &)> edit;
        QString message;
    };
    // Row counts include the header, so 3 rows mean two nodes and 5 rows add a fourth node. The
    // whole cell must be a number: "6200080x" is refused although it starts with one. The message
    // quotes the cell, so an empty one leaves two blanks before "(row 2)".
    const Case cases[] = {
        {"two rows", [](TqmStringGrid &g) { g.SetRowCount(3); },
         QStringLiteral("Polygon must consist of at least three coordinates")},
        {"letter after a number",
         [](TqmStringGrid &g) {
             g.SetRowCount(5);
             g.SetCells(1, 4, QStringLiteral("500050"));
             g.SetCells(2, 4, QStringLiteral("6200080x"));
         },
         QStringLiteral("Invalid polygon coordinate: 6200080x (row 4)")},
        {"empty cell", [](TqmStringGrid &g) { g.SetCells(1, 2, QString()); },
         QStringLiteral("Invalid polygon coordinate:  (row 2)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        answers.Texts.clear();
        const auto nodes = Nodes();
        QPointer<TfKvFenceRegionEditor> e = Open();
        // A valid edit beside the bad one: the name must still be "Pit" afterwards, as nothing is
        // written when a check fails.
        e->leName->setText(QStringLiteral("Renamed"));
        c.edit(*e->sgNodes);
        e->bOK->click();
        ASSERT_FALSE(e.isNull()); // stays open
        EXPECT_EQ(answers.Texts, QStringList{c.message});
        // The nodes tab has to be in front, so that the user sees the row the message names.
        EXPECT_EQ(e->pcMain->currentWidget(), e->tsNodes);
        EXPECT_EQ(region->DisplayName(), QStringLiteral("Pit"));
        EXPECT_EQ(Nodes(), nodes);
        delete e;
    }
}

TEST_F(RegionEditor, ImportFillsTheGridFromXAndYAndApplyTakesTheFileValues)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("outline.csv"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // X and Y stand behind an ID column, so the import has to find them by their titles and
        // not by position.
        QTextStream(&f) << "ID;X;Y\n1;501000.126;6201000.5\n2;501200;6201000\n3;501200.333;6201300.75\n"
                           "4;501000;6201300\n";
    }
    QPointer<TfKvFenceRegionEditor> e = Open();
    answers.SetFileName(file);
    e->bImport->click();
    ASSERT_EQ(e->sgNodes->RowCount(), 5);
    EXPECT_EQ(e->sgNodes->Cells(1, 1), QStringLiteral("501000.13"));
    EXPECT_EQ(e->sgNodes->Cells(2, 3), QStringLiteral("6201300.75"));
    EXPECT_EQ(e->sgNodes->Cells(0, 4), QStringLiteral("4"));
    EXPECT_EQ(Nodes().size(), 3u); // the region waits for Apply
    e->bApply->click();
    const std::vector<std::pair<double, double>> expected = {
        {501000.126, 6201000.5}, {501200, 6201000}, {501200.333, 6201300.75}, {501000, 6201300}};
    // The region takes 501000.126 from the file, not the 501000.13 shown in the grid.
    EXPECT_EQ(Nodes(), expected);

    // A file without numbers in X leaves the grid as it was.
    const QString bad = dir.filePath(QStringLiteral("broken.csv"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QTextStream(&f) << "X;Y\nnorth;6201000\n";
    }
    EXPECT_FALSE(e->ImportCSV(bad));
    // Texts was not cleared after the first import, so the last entry is the one that belongs to
    // this file.
    EXPECT_EQ(answers.Texts.last(), QStringLiteral("Could not import CSV file"));
    EXPECT_EQ(e->sgNodes->RowCount(), 5);
    delete e;
}

TEST_F(RegionEditor, BlankingCheckBoxLiftsAndRestoresTheBlanking)
{
    QPointer<TfKvFenceRegionEditor> e = Open();
    // click() acts like the user's click and emits clicked, which setChecked() would not do. It
    // toggles the box: on here, off at the second click.
    e->cbBlankingActive->click();
    e->bApply->click();
    EXPECT_TRUE(region->BlankingActive());
    e->cbBlankingActive->click();
    // Switching blanking off needs an update as well, since what was blanked has to be shown
    // again. The Apply that follows clears the flag.
    EXPECT_TRUE(e->NeedsBlankingUpdate());
    e->bApply->click();
    EXPECT_FALSE(region->BlankingActive());
    EXPECT_FALSE(e->NeedsBlankingUpdate());
    // Delete on a one-node region changes nothing but still re-applies.
    SetNodes(*region, {{500000, 6200000}});
    // Lists the single node set from outside, so that Delete meets a one-row grid.
    e->InitControls();
    e->bDelete->click();
    EXPECT_EQ(region->FenceNodes()->Count(), 1);
    EXPECT_TRUE(e->NeedsBlankingUpdate());
    delete e;
}

TEST_F(RegionEditor, RegionOpensTheDialogAndListsNewNodesInIt)
{
    EXPECT_EQ(region->CreateEditor(), nullptr); // nothing installed yet
    InstallFenceRegionEditor();
    region->ShowEditor();
    auto *e = dynamic_cast<TfKvFenceRegionEditor *>(region->Editor());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->KvFenceRegion(), region);
    EXPECT_EQ(e->leName->text(), QStringLiteral("Pit"));
    region->AddNode();
    // The region itself made its open dialog list the new node: a header and four nodes, without a
    // call to InitControls here.
    EXPECT_EQ(e->sgNodes->RowCount(), 5);
    e->sgNodes->SetRow(4);
    e->bDelete->click();
    // Delete takes the node out of the region right away, without Apply, and the grid follows.
    EXPECT_EQ(region->FenceNodes()->Count(), 3);
    EXPECT_EQ(e->sgNodes->RowCount(), 4);
    delete e;
    // The region must forget a deleted dialog, or Editor() would return a dangling pointer.
    EXPECT_EQ(region->Editor(), nullptr);
    // The registry outlives this test, so an empty entry undoes the installation. Otherwise the
    // opening check for no editor would fail if the test ran again in the same process.
    KvObjectEditors().RegisterOf<TekKvFenceRegion>(QStringLiteral("TekKvFenceRegion"), {});
}

} // namespace
