// The profile's property dialog: the checks stop Apply in their order with
// their messages and keep the dialog open; Apply writes the settings (an
// empty title kept as one blank) and leaves untouched nodes exact; Reverse
// turns the grid; a KML export read back gives the nodes to two decimals; a
// file extension in capitals is refused; the CSV import reads X and Y; the
// buffer grid is checked and takes the default buffer.
#include "FenceTestSupport.h"
#include "SceneObjectFixtures.h"
#include "TestAnswers.h"

#include "kvFenceProfile.h"
#include "kvFenceProfileEditor.h"
#include "kvXYZPoints.h"
#include "qmStringGrid.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <functional>

using namespace fencetest;

namespace {

// Drives the profile dialog through its own widgets over a three-node profile and compares what
// the dialog shows with what reaches the profile. SetUp places the profile in the fixture's scene,
// Open() gives a fresh dialog over it, and Nodes() takes snapshots to compare before and after a
// click. Edits in the grid stay in the dialog until Apply or OK, while the Import button ends by
// handing its nodes over itself. Message texts and file questions are caught by the shared answers
// member, so a test clears Texts before an action whose messages it compares as a whole list.
class ProfileEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        profile = new TekKvFenceProfile(fx.RootObject);
        fx.RootObject->AddChild(profile);
        profile->SetDisplayName(QStringLiteral("Line"));
        // The first node has more decimals than the grid shows: 531103.123456 appears as
        // 531103.123. A node rebuilt from its cell text would therefore differ from the stored
        // one.
        SetNodes(*profile, {{531103.123456, 6217322.654321}, {532000.5, 6218000.25}, {533000, 6218500.75}});
    }
    // The QPointer turns null when the dialog is deleted, which lets a test ask whether a click
    // has closed it. The caller deletes the dialog.
    QPointer<TfKvFenceProfileEditor> Open()
    {
        auto *e = new TfKvFenceProfileEditor;
        e->SetKvFenceProfile(profile);
        return e;
    }
    // Copies the coordinates by value, so a snapshot stays as it was when Apply later changes the
    // nodes. Comparing two snapshots is exact, with no tolerance.
    std::vector<std::pair<double, double>> Nodes() const
    {
        std::vector<std::pair<double, double>> n;
        for (int i = 0; i < profile->FenceNodes()->Count(); ++i)
            n.emplace_back((*profile->FenceNodes())[i]->Easting(), (*profile->FenceNodes())[i]->Northing());
        return n;
    }
    // Declared before fx, so it is constructed first and destroyed last, and covers the building
    // and clearing of the scene.
    kvtest::TAnswers answers;
    scenetest::SceneFixture fx;
    TekKvFenceProfile *profile = nullptr;
};

TEST_F(ProfileEditor, ChecksStopApplyInOrderAndKeepTheDialogOpen)
{
    using TEdit = std::function<void(TfKvFenceProfileEditor &)>;
    struct Case
    {
        const char *what;
        TEdit edit;
        QString message;
    };
    // A node message carries the row's number instead of the cell's text: "north" in row 2 gives
    // "2 (row 2)". The second case repeats the 500 of the last one, which alone gives the Left
    // axis message; with a blank cell added, the node message must come alone, so nodes are
    // checked before the plot limits.
    const Case cases[] = {
        {"node that is no number", [](auto &e) { e.sgNodes->SetCells(2, 2, QStringLiteral("north")); },
         QStringLiteral("Invalid node value: 2 (row 2)")},
        {"node before a bad top plot",
         [](auto &e) {
             e.sgNodes->SetCells(1, 3, QString());
             e.seTopPlotLeftBottom->setValue(500);
         },
         QStringLiteral("Invalid node value: 3 (row 3)")},
        {"log axis below zero",
         [](auto &e) {
             e.cbTopPlotRightLog->setChecked(true);
             e.seTopPlotRightBottom->setValue(-1);
         },
         QStringLiteral("Top and Bottom value of Right axis should be greater or equal to 0")},
        {"bottom above top", [](auto &e) { e.seTopPlotLeftBottom->setValue(500); },
         QStringLiteral("Top value should be greater than Bottom value on Left axis")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        answers.Texts.clear();
        const auto nodes = Nodes();
        QPointer<TfKvFenceProfileEditor> e = Open();
        // A valid change made along with the bad one. If the name were written before the checks
        // had passed, the profile would no longer be called "Line" below.
        e->leName->setText(QStringLiteral("Renamed"));
        c.edit(*e);
        // OK, unlike Apply, closes the dialog on success, so a dialog still there shows that the
        // check held it back.
        e->bOK->click();
        ASSERT_FALSE(e.isNull());
        EXPECT_EQ(answers.Texts, QStringList{c.message});
        EXPECT_EQ(profile->DisplayName(), QStringLiteral("Line"));
        EXPECT_EQ(Nodes(), nodes);
        delete e;
    }
    // Equal top-plot limits pass.
    answers.Texts.clear();
    QPointer<TfKvFenceProfileEditor> e = Open();
    e->seTopPlotLeftBottom->setValue(e->seTopPlotLeftTop->value());
    e->bApply->click();
    EXPECT_TRUE(answers.Texts.isEmpty());
    delete e;

    // A profile without nodes shows one empty row and names it in the message.
    profile->FenceNodes()->Clear();
    profile->UpdateSegments();
    e = Open();
    // The header row and one empty row. Its number cell is empty too, which is why the message
    // below has two blanks before "(row 1)".
    EXPECT_EQ(e->sgNodes->RowCount(), 2);
    answers.Texts.clear();
    e->bApply->click();
    EXPECT_EQ(answers.Texts, QStringList{QStringLiteral("Invalid node value:  (row 1)")});
    delete e;
}

TEST_F(ProfileEditor, ApplyWritesSettingsAndKeepsUntouchedNodesExact)
{
    const auto exact = Nodes();
    QPointer<TfKvFenceProfileEditor> e = Open();
    EXPECT_EQ(e->sgNodes->Cells(1, 1), QStringLiteral("531103.123"));
    e->seTopElevation->setValue(250);
    e->cbHideCrossing->setChecked(true);
    e->cbWinShowCrossReg->setChecked(true);
    e->chLeftTitle->setChecked(true);
    e->eLeftTitle->setText(QString());
    e->eBottomTitle->setText(QStringLiteral("Chainage"));
    e->bApply->click();
    // The first cell reads 531103.123, yet the profile must still hold 531103.123456 after Apply.
    EXPECT_EQ(Nodes(), exact);
    EXPECT_EQ(profile->Top(), 250);
    EXPECT_TRUE(profile->HideCrossing());
    EXPECT_TRUE(profile->Settings().WinShowCrossReg);
    EXPECT_TRUE(profile->Settings().UseLeftTitle);
    EXPECT_EQ(profile->Settings().LeftTitle, QStringLiteral(" "));
    EXPECT_EQ(profile->Settings().BottomTitle, QStringLiteral("Chainage"));
    EXPECT_DOUBLE_EQ(profile->Segment(0)->BeginX(), exact[0].first);

    // Reverse turns the grid; the profile takes it at Apply.
    e->bReverse->click();
    EXPECT_EQ(Nodes(), exact);
    e->bApply->click();
    const std::vector<std::pair<double, double>> reversed(exact.rbegin(), exact.rend());
    // The exact values travel with their rows: 531103.123456 is now the last node, still with all
    // its decimals.
    EXPECT_EQ(Nodes(), reversed);

    // Delete with a single node does nothing.
    SetNodes(*profile, {{1, 2}});
    // The nodes were changed from outside the dialog, so the controls are filled again before row
    // 1 is chosen and deleted.
    e->InitControls();
    e->sgNodes->SetRow(1);
    e->bDelete->click();
    EXPECT_EQ(profile->FenceNodes()->Count(), 1);
    delete e;
}

TEST_F(ProfileEditor, KmlExportReadBackGivesTheNodesToTwoDecimals)
{
    QTemporaryDir dir;
    const QString kml = dir.filePath(QStringLiteral("line.kml"));
    profile->WriteFenceNodesKML(kml, 25832, 4326);
    QPointer<TfKvFenceProfileEditor> e = Open();
    // The import is given the same 25832 as the export, so the coordinates come back in the
    // profile's own system. Called directly, it fills the grid, and the Apply below writes the
    // nodes.
    ASSERT_TRUE(e->ImportKML(kml, 25832));
    ASSERT_EQ(e->sgNodes->RowCount(), 4);
    e->bApply->click();
    const auto nodes = Nodes();
    ASSERT_EQ(nodes.size(), 3u);
    const std::pair<double, double> want[] = {{531103.12, 6217322.65}, {532000.5, 6218000.25}, {533000, 6218500.75}};
    for (int i = 0; i < 3; ++i) {
        // Half a step of the second decimal, 0.005, plus a little for floating point.
        EXPECT_NEAR(nodes[std::size_t(i)].first, want[i].first, 0.0051);
        EXPECT_NEAR(nodes[std::size_t(i)].second, want[i].second, 0.0051);
    }
    // A placemark inside a folder is not read.
    const QString nested = dir.filePath(QStringLiteral("nested.kml"));
    {
        // The inner block closes the file before the import opens it.
        QFile f(nested);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QTextStream(&f) << "<?xml version=\"1.0\"?><kml><Folder><Placemark><MultiGeometry><LineString><coordinates>"
                           "9 56 </coordinates></LineString></MultiGeometry></Placemark></Folder></kml>";
    }
    answers.Texts.clear();
    EXPECT_FALSE(e->ImportKML(nested, 25832));
    EXPECT_EQ(answers.Texts, QStringList{QStringLiteral(
                                 "Something went wrong in the import of the kml file, Please check the format.")});
    delete e;
}

TEST_F(ProfileEditor, ImportChoosesByTheExactExtension)
{
    QTemporaryDir dir;
    const QString upper = dir.filePath(QStringLiteral("NODES.CSV"));
    const QString lower = dir.filePath(QStringLiteral("nodes.csv"));
    // Both files have the same content, so the case of the extension is all that can change the
    // result. Where the file system ignores case, the second pass simply rewrites the first file.
    for (const QString &name : {upper, lower}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QTextStream(&f) << "X;Y\n500000.126;6200000\n500100;6200100.5\n";
    }
    QPointer<TfKvFenceProfileEditor> e = Open();
    // Sets the answer to the file question that the Import button is about to ask.
    answers.SetFileName(upper);
    e->bImport->click();
    ASSERT_FALSE(answers.FileQuestions.isEmpty());
    EXPECT_EQ(answers.FileQuestions.last().Title, QStringLiteral("Open CSV or KML file"));
    ASSERT_FALSE(answers.Texts.isEmpty());
    EXPECT_EQ(answers.Texts.first(), QStringLiteral("Unsupported filetype in TfKvFenceProfileEditor.bImportClick"));
    EXPECT_EQ(profile->FenceNodes()->Count(), 3);
    answers.Texts.clear();
    answers.SetFileName(lower);
    e->bImport->click();
    // The import ends with Refresh Data..., which gives the nodes to the profile.
    const std::vector<std::pair<double, double>> expected = {{500000.126, 6200000}, {500100, 6200100.5}};
    // The profile gets 500000.126 as the file has it, although the grid shows it rounded to
    // 500000.13.
    EXPECT_EQ(Nodes(), expected);
    EXPECT_EQ(e->sgNodes->Cells(1, 1), QStringLiteral("500000.13"));
    delete e;
}

} // namespace

namespace {

TEST_F(ProfileEditor, BufferGridDefaultsAndItsCheck)
{
    auto *points = new TekKvXYZPoints(fx.RootObject);
    fx.RootObject->AddChild(points);
    // The points are added and named before Open(), so the dialog lists them: a header and one
    // row, with the name in column 0 and the radius in column 1.
    points->SetSilentDisplayName(QStringLiteral("Samples"));
    QPointer<TfKvFenceProfileEditor> e = Open();
    ASSERT_EQ(e->sgBuffers->RowCount(), 2);
    EXPECT_EQ(e->sgBuffers->Cells(0, 1), QStringLiteral("Samples"));
    e->sgBuffers->SetCells(1, 1, QStringLiteral("wide"));
    answers.Texts.clear();
    e->bApply->click();
    EXPECT_EQ(answers.Texts, QStringList{QStringLiteral("Invalid buffer radius value: Samples (row 1)")});
    // The failed check also brings the buffers tab to the front, where the bad cell is.
    EXPECT_EQ(e->pcMain->currentWidget(), e->tsBuffers);
    e->seDefaultBuffer->setValue(33);
    // Writes the default into the row as text with two decimals, replacing "wide", so the next
    // Apply passes the check.
    e->bDefaultBuffer->click();
    EXPECT_EQ(e->sgBuffers->Cells(1, 1), QStringLiteral("33.00"));
    EXPECT_TRUE(e->NeedsBlankingUpdate());
    answers.Texts.clear();
    e->bApply->click();
    EXPECT_TRUE(answers.Texts.isEmpty());
    // A buffer is looked up by class name and display name together.
    const TekKvBufferInfo *info =
        profile->BufferInfosRead()->Find(QStringLiteral("TekKvXYZPoints"), QStringLiteral("Samples"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Buffer(), 33);
    EXPECT_EQ(profile->GetDefaultBuffer(), 33);
    delete e;
}

} // namespace
