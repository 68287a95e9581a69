// The dataset dialogs: the manager's list and chooser, the dataset editor's
// name checks and renames, and the grid-geometry frame's checks.
#include "kvDatasetFrames.h"
#include "kvDatasetGrid.h"
#include "kvDatasetGridTS.h"
#include "kvSourceRemote.h"
#include "kvDatasetManager.h"
#include "kvDatasetManagerEditor.h"
#include "kvKalvoraSettings.h"

#include "TestAnswers.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QTimer>

#include <functional>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// Answers the next input dialogs with the texts in turn (cancels when none is left).
class TDsdInputs
{
public:
    explicit TDsdInputs(QStringList ATexts) : FTexts(std::move(ATexts))
    {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto *d = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            if (!d || !d->isVisible())
                return;
            Prompts << d->textValue();
            if (FTexts.isEmpty()) {
                d->reject();
                return;
            }
            d->setTextValue(FTexts.takeFirst());
            d->accept();
        });
        FTimer.start();
    }
    QStringList Prompts; // the text each dialog offered

private:
    QStringList FTexts;
    QTimer FTimer;
};

// Cancels every "Dataset Editor" that opens, counting them.
class TDsdCancelEditors
{
public:
    TDsdCancelEditors()
    {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto *d = qobject_cast<TfDatasetEditor *>(QApplication::activeModalWidget());
            if (!d || !d->isVisible())
                return;
            Names << d->eName->text();
            d->reject();
        });
        FTimer.start();
    }
    QStringList Names; // the name each showed

private:
    QTimer FTimer;
};

class FakeClient final : public IekKvDatasetClient
{
public:
    QStringList Names;
    QStringList Renames;
    void GetUsedDatasets(QStringList &AList) override { AList << Names; }
    void ReloadDataset(const QString &) override {}
    void ReloadDatasets() override {}
    void RenameDataset(const QString &AOld, const QString &ANew) override
    {
        Renames << AOld + QStringLiteral("->") + ANew;
        Names.replaceInStrings(AOld, ANew);
    }
    bool UsesDataset(const QString &AName) override { return Names.contains(AName, Qt::CaseInsensitive); }
    QString ClientName() override { return QStringLiteral("fake"); }
    TComponent *Client() override { return nullptr; }
};

class DatasetDialogs : public ::testing::Test
{
protected:
    TekKalvoraDatasetManager manager;
    FakeClient client;
    void SetUp() override
    {
        ResetProjectSettings();
        RegisterDatasetClasses();
        SetKalvoraDatasetManager(&manager);
        manager.SetClientProvider([this](std::vector<IekKvDatasetClient *> &AList) { AList.push_back(&client); });
        const std::pair<const char *, TekKvDatasetType> made[] = {{"Terrain", TekKvDatasetType::dstGrid},
                                                                  {"Heads", TekKvDatasetType::dstGridTS},
                                                                  {"Base", TekKvDatasetType::dstGrid},
                                                                  {"Wells of group", TekKvDatasetType::dstGrid}};
        for (const auto &[name, type] : made)
            manager.AddNewDataset(type)->SetDatasetName(QString::fromLatin1(name));
        manager.GetDataset(QStringLiteral("Wells of group"))->SetDatasetSubType(TekKvDatasetSubType::dsstAttributeWell);
        client.Names << QStringLiteral("Terrain");
    }
    void TearDown() override
    {
        SetKalvoraDatasetManager(nullptr);
        ResetProjectSettings();
    }
    static QStringList Rows(const QTableWidget *ATable)
    {
        QStringList r;
        for (int i = 0; i < ATable->rowCount(); ++i)
            r << ATable->item(i, 0)->text();
        return r;
    }
};

TEST_F(DatasetDialogs, ManagerListsByTypeAndChoosesOne)
{
    TfKalvoraDatasetManagerEditor dlg;
    dlg.SetPreSelectDataset(QStringLiteral("Base"));
    // Attribute-well datasets are never listed.
    EXPECT_EQ(Rows(dlg.lvDatasets), QStringList({"Terrain", "Heads", "Base"}));
    EXPECT_EQ(dlg.DatasetName(), QStringLiteral("Base"));
    EXPECT_EQ(dlg.DatasetType(), TekKvDatasetType::dstNone); // the filter shows all types
    dlg.SetDatasetType(TekKvDatasetType::dstGridTS);
    EXPECT_EQ(Rows(dlg.lvDatasets), QStringList({"Heads"}));
    EXPECT_EQ(dlg.DatasetType(), TekKvDatasetType::dstGridTS);
    EXPECT_EQ(dlg.DatasetName(), QStringLiteral("Heads"));
    // In-use column and sorting.
    dlg.SetDatasetType(TekKvDatasetType::dstNone);
    EXPECT_EQ(dlg.lvDatasets->item(0, 3)->text(), QStringLiteral("Yes"));
    EXPECT_EQ(dlg.lvDatasets->item(2, 3)->text(), QStringLiteral("No"));
    dlg.SortByNameClick();
    EXPECT_EQ(Rows(dlg.lvDatasets), QStringList({"Base", "Heads", "Terrain"}));
    // The close button replaces OK and Cancel.
    dlg.SetShowCloseButton(true);
    EXPECT_FALSE(dlg.bOK->isVisibleTo(&dlg));
    EXPECT_TRUE(dlg.bClose->isVisibleTo(&dlg));
}

TEST_F(DatasetDialogs, ManagerDeletesOnlyWhatIsNotUsedAfterAsking)
{
    TfKalvoraDatasetManagerEditor dlg;
    dlg.SetPreSelectDataset(QStringLiteral("Terrain"));
    {
        kvtest::TAnswers answers(TModalResult::mrYes);
        dlg.DeleteClick();
        ASSERT_EQ(answers.Texts.size(), 1);
        EXPECT_EQ(answers.Texts[0], QStringLiteral("The dataset is in use and cannot be deleted!"));
    }
    dlg.SetPreSelectDataset(QStringLiteral("Base"));
    dlg.lvDatasets->selectRow(2);
    {
        kvtest::TAnswers answers(TModalResult::mrNo);
        dlg.DeleteClick();
        EXPECT_EQ(manager.Count(), 4);
        answers.SetAnswer(TModalResult::mrYes);
        dlg.DeleteClick();
        EXPECT_EQ(answers.Texts.size(), 2);
    }
    EXPECT_EQ(manager.GetDataset(QStringLiteral("Base")), nullptr);
    EXPECT_EQ(Rows(dlg.lvDatasets), QStringList({"Terrain", "Heads"}));
}

// Rename asks until the name is free and new: a clash is reported (OK types
// again, Cancel gives up), slashes are dropped, the same name asks again;
// the objects hear of the new name before the dataset takes it.
TEST_F(DatasetDialogs, ManagerRenamesUntilTheNameIsFreeAndTellsTheObjects)
{
    TfKalvoraDatasetManagerEditor dlg;
    dlg.SetPreSelectDataset(QStringLiteral("Terrain"));
    struct TCase
    {
        QStringList Typed;
        TModalResult Answer; // to the clash message
        const char *Result;  // the name afterwards
        int Messages;
    } cases[] = {
        {{"base", "Ter/ra\\in 2"}, TModalResult::mrOk, "Terrain 2", 1}, // clash, then a name without slashes
        {{"Terrain 2", "T3"}, TModalResult::mrOk, "T3", 0},             // the same name asks again
        {{"BASE"}, TModalResult::mrCancel, "T3", 1},                    // clash, given up
        {{}, TModalResult::mrOk, "T3", 0},                              // cancelled
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Result);
        kvtest::TAnswers answers(c.Answer);
        TDsdInputs inputs(c.Typed);
        dlg.RenameClick();
        EXPECT_EQ(answers.Texts.size(), c.Messages);
        if (c.Messages)
            EXPECT_EQ(answers.Texts[0], "The name: \"" + c.Typed[0] + "\" is used by other dataset");
        EXPECT_NE(manager.GetDataset(QString::fromLatin1(c.Result)), nullptr);
        EXPECT_EQ(dlg.DatasetName(), QString::fromLatin1(c.Result));
    }
    EXPECT_EQ(client.Renames, QStringList({"Terrain->Terrain 2", "Terrain 2->T3"}));
    EXPECT_TRUE(client.UsesDataset(QStringLiteral("T3")));
}

// Add needs a type; a dataset whose dialog is cancelled (Add or Clone) is
// not left behind; Move changes the order the project keeps.
TEST_F(DatasetDialogs, ManagerAddsClonesAndMovesAndLeavesNothingOnCancel)
{
    TfKalvoraDatasetManagerEditor dlg;
    dlg.SetPreSelectDataset(QStringLiteral("Base"));
    kvtest::TAnswers answers;
    EXPECT_FALSE(dlg.aAdd->isEnabled());
    dlg.AddClick();
    EXPECT_EQ(answers.Texts.value(0), QStringLiteral("Select dataset type first"));
    EXPECT_EQ(manager.Count(), 4);
    TDsdCancelEditors cancel;
    dlg.SetDatasetType(TekKvDatasetType::dstGrid);
    ASSERT_TRUE(dlg.aAdd->isEnabled());
    dlg.AddClick();
    EXPECT_EQ(manager.Count(), 4);
    {
        TDsdInputs inputs({QStringLiteral("Base copy")});
        dlg.LocateDatasetName(QStringLiteral("base"));
        dlg.CloneClick();
        EXPECT_EQ(inputs.Prompts, QStringList({"Base"}));
    }
    EXPECT_EQ(manager.Count(), 4);
    EXPECT_EQ(manager.GetDataset(QStringLiteral("Base copy")), nullptr);
    EXPECT_EQ(cancel.Names, QStringList({"", "Base copy"})); // the new dataset, then the clone
    EXPECT_EQ(dlg.DatasetName(), QStringLiteral("Base"));
    // Moves in the whole list (the filter shows grids only).
    EXPECT_TRUE(dlg.aMoveUp->isEnabled());
    dlg.MoveClick(-1);
    EXPECT_EQ(manager.GetItem(1)->DatasetName(), QStringLiteral("Base"));
    EXPECT_EQ(dlg.DatasetName(), QStringLiteral("Base"));
    dlg.MoveClick(-1);
    EXPECT_EQ(manager.GetItem(0)->DatasetName(), QStringLiteral("Base"));
    EXPECT_FALSE(dlg.aMoveUp->isEnabled());
    EXPECT_TRUE(dlg.aMoveDown->isEnabled());
    // Used By lists the objects; an unused dataset lists none.
    answers.Texts.clear();
    dlg.UsedByClick();
    EXPECT_EQ(answers.Texts.value(0), QStringLiteral("Dataset: Base is used by: \n"));
    dlg.LocateDatasetName(QStringLiteral("Terrain"));
    EXPECT_FALSE(dlg.aDelete->isEnabled());
    dlg.UsedByClick();
    EXPECT_EQ(answers.Texts.value(1), QStringLiteral("Dataset: Terrain is used by: \n-> fake\n"));
}

// In select mode for one type the filter is fixed; OK without a selection
// warns and, confirmed, hands back no name.
TEST_F(DatasetDialogs, SelectModeKeepsToTheTypeAsked)
{
    TfKalvoraDatasetManagerEditor dlg;
    dlg.SetDatasetType(TekKvDatasetType::dstGridTS);
    dlg.SetAllowChangeSorting(false);
    EXPECT_FALSE(dlg.cbType->isEnabled());
    EXPECT_EQ(Rows(dlg.lvDatasets), QStringList({"Heads"}));
    dlg.lvDatasets->setCurrentCell(-1, -1);
    kvtest::TAnswers answers(TModalResult::mrCancel);
    dlg.OKClick();
    EXPECT_EQ(answers.Texts.value(0), QStringLiteral("No dataset is selected!"));
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    answers.SetAnswer(TModalResult::mrOk);
    dlg.OKClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.DatasetName(), QString());
}

TEST_F(DatasetDialogs, EditorChecksNamesAndRenamesInTheObjects)
{
    TekKvDataset *terrain = manager.GetDataset(QStringLiteral("Terrain"));
    TfDatasetEditor dlg;
    dlg.SetDataset(terrain);
    EXPECT_EQ(dlg.eName->text(), QStringLiteral("Terrain"));
    struct Case
    {
        const char *name;
        const char *message;
    };
    const Case refused[] = {{"", "Name for dataset is missing!"},
                            {"  ", "Name for dataset is missing!"},
                            {"BASE", "Name: \"BASE\" is used by other dataset"},
                            {"heads", "Name: \"heads\" is used by other dataset"}};
    for (const Case &c : refused) {
        kvtest::TAnswers answers;
        dlg.eName->setText(QString::fromLatin1(c.name));
        EXPECT_FALSE(dlg.Validate());
        ASSERT_EQ(answers.Texts.size(), 1);
        EXPECT_EQ(answers.Texts[0], QString::fromLatin1(c.message));
    }
    // Its own name in another case is no clash; the rename reaches the objects.
    kvtest::TAnswers answers;
    dlg.eName->setText(QStringLiteral("TERRAIN"));
    EXPECT_TRUE(dlg.Validate());
    dlg.eName->setText(QStringLiteral("Terrain 2"));
    dlg.OKClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(terrain->DatasetName(), QStringLiteral("Terrain 2"));
    EXPECT_EQ(client.Renames, QStringList({"Terrain->Terrain 2"}));
    EXPECT_TRUE(answers.Texts.isEmpty());
}

// Slashes never reach a dataset name: a backslash is refused, a slash is
// dropped (and the name without it must be free).
TEST_F(DatasetDialogs, EditorRefusesBackslashesAndDropsSlashes)
{
    TekKvDataset *terrain = manager.GetDataset(QStringLiteral("Terrain"));
    TfDatasetEditor dlg;
    dlg.SetDataset(terrain);
    struct Case
    {
        const char *name;
        const char *message;
    };
    const Case refused[] = {{"a\\b", "Dataset name can not contain the character '\\'"},
                            {"Ter\\rain", "Dataset name can not contain the character '\\'"},
                            {"/", "Name for dataset is missing!"},
                            {"Ba/se", "Name: \"Base\" is used by other dataset"}};
    for (const Case &c : refused) {
        kvtest::TAnswers answers;
        dlg.eName->setText(QString::fromLatin1(c.name));
        dlg.OKClick();
        EXPECT_NE(dlg.result(), QDialog::Accepted) << c.name;
        ASSERT_EQ(answers.Texts.size(), 1) << c.name;
        EXPECT_EQ(answers.Texts[0], QString::fromLatin1(c.message));
        EXPECT_EQ(terrain->DatasetName(), QStringLiteral("Terrain"));
    }
    kvtest::TAnswers answers;
    dlg.eName->setText(QStringLiteral("Ter/rain/ 3"));
    dlg.OKClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(terrain->DatasetName(), QStringLiteral("Terrain 3"));
    EXPECT_EQ(client.Renames, QStringList({"Terrain->Terrain 3"}));
    EXPECT_TRUE(answers.Texts.isEmpty());
}

TEST(GridGeometryFrame, ValidationMessagesInOrder)
{
    struct Case
    {
        TGridGeometryType type;
        double minX, maxX, minY, maxY, minZ, maxZ;
        char zeroSpacing;    // the axis whose spacing is 0, or 0
        const char *message; // nullptr: valid
    };
    using G = TGridGeometryType;
    const Case cases[] = {
        {G::ggt2D, 0, 100, 0, 50, 0, 0, 0, nullptr},
        {G::ggt2D, 100, 100, 0, 50, 0, 0, 0, "Min X must be less than Max X!"},
        {G::ggt2D, 0, 100, 60, 50, 0, 0, 0, "Min Y must be less than Max Y!"},
        {G::ggt2D, 0, 100, 0, 50, 5, 5, 0, nullptr}, // Z is not checked in 2D
        {G::ggt3D, 0, 100, 0, 50, 5, 5, 0, "Min Z must be less than Max Z!"},
        {G::ggt2D, 0, 100, 0, 50, 0, 0, 'X', "Set X node spacing!"},
        {G::ggt2D, 0, 100, 0, 50, 0, 0, 'Y', "Set Y node spacing!"},
        {G::ggt2D, 0, 100, 0, 50, 0, 0, 'Z', nullptr}, // nor its spacing
        {G::ggt3D, 0, 100, 0, 50, 0, 10, 'Z', "Set Z node spacing!"},
        {G::ggt3D, 0, 100, 0, 50, 0, 10, 0, nullptr},
        // Both wrong: the extent is reported first.
        {G::ggt2D, 100, 0, 0, 50, 0, 0, 'X', "Min X must be less than Max X!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message ? c.message : "valid");
        TfrKalvoraGridGeometry frame;
        frame.SetGridGeometryType(c.type);
        TqmExtent e;
        e.SetMinX(c.minX);
        e.SetMaxX(c.maxX);
        e.SetMinY(c.minY);
        e.SetMaxY(c.maxY);
        e.SetMinZ(c.minZ);
        e.SetMaxZ(c.maxZ);
        frame.SetGeometry(e, 11, 6, 3);
        if (c.zeroSpacing) {
            QDoubleSpinBox *spacing = c.zeroSpacing == 'X'   ? frame.eSpacingX
                                      : c.zeroSpacing == 'Y' ? frame.eSpacingY
                                                             : frame.eSpacingZ;
            const QSignalBlocker block(spacing); // as if typed past the handlers
            spacing->setValue(0);
        }
        kvtest::TAnswers answers;
        EXPECT_EQ(frame.Validate(false), c.message == nullptr);
        EXPECT_TRUE(answers.Texts.isEmpty());
        EXPECT_EQ(frame.Validate(true), c.message == nullptr);
        if (c.message) {
            ASSERT_EQ(answers.Texts.size(), 1);
            EXPECT_EQ(answers.Texts[0], QString::fromLatin1(c.message));
        } else {
            EXPECT_TRUE(answers.Texts.isEmpty());
        }
    }
}

TEST(GridGeometryFrame, NodeCountsFollowTheSpacingOnRead)
{
    TfrKalvoraGridGeometry frame;
    frame.SetGridGeometryType(TGridGeometryType::ggt2D);
    frame.SetLockSpacingXY(false);
    frame.SetGeometry(TqmExtent(0, 100, 0, 50), 11, 6, 2);
    EXPECT_DOUBLE_EQ(frame.eSpacingX->value(), 10);
    frame.eSpacingX->setValue(4);
    TqmExtent e;
    frame.ReadExtent(e);
    EXPECT_EQ(frame.GetNodesX(), 26);
    EXPECT_EQ(frame.GetNodesY(), 6);
    EXPECT_EQ(frame.GetNodesZ(), 2);
    EXPECT_DOUBLE_EQ(e.MaxX(), 100);
}

// The rules of the frame as the user meets them: a spacing gives the node
// count (truncated), "Adjust" fits the spacing when the last node misses the
// maximum, the XY lock copies one spacing to the other, a typed node count
// stays, and the info shows the node total.
TEST(GridGeometryFrame, SpacingsNodesAndTheLockStayConsistent)
{
    TfrKalvoraGridGeometry frame;
    frame.SetGridGeometryType(TGridGeometryType::ggt2D);
    frame.InitControlsSpacing(TqmExtent(0, 1000, 0, 500, 0, 10), 300, 300, 5);
    EXPECT_EQ(frame.GetNodesX(), 4);
    EXPECT_EQ(frame.GetNodesY(), 2);
    // The spacings given stay, equal in X and Y: the last nodes fall short of
    // the maxima, so Adjust is offered.
    EXPECT_DOUBLE_EQ(frame.GetSpacingX(), 300);
    EXPECT_DOUBLE_EQ(frame.GetSpacingY(), 300);
    EXPECT_TRUE(frame.bAdjust->isEnabled());
    // With the lock on, a Y spacing apart from X's is not taken.
    frame.InitControlsSpacing(TqmExtent(0, 1000, 0, 500, 0, 10), 50, 50.0046, 5);
    EXPECT_DOUBLE_EQ(frame.GetSpacingY(), 50);
    EXPECT_EQ(frame.GetNodesY(), 11);
    frame.InitControlsSpacing(TqmExtent(0, 1000, 0, 500, 0, 10), 300, 300, 5);
    // The lock: X spacing 25 sets Y to 25 and both counts follow.
    frame.eSpacingX->setValue(25);
    EXPECT_DOUBLE_EQ(frame.eSpacingY->value(), 25);
    EXPECT_EQ(frame.GetNodesX(), 41);
    EXPECT_EQ(frame.GetNodesY(), 21);
    EXPECT_EQ(frame.lNodes->text(), QStringLiteral("Nodes: 861"));
    EXPECT_FALSE(frame.bAdjust->isEnabled());
    // A spacing that misses the maximum enables Adjust; Adjust keeps the counts.
    frame.SetLockSpacingXY(false);
    frame.eSpacingX->setValue(300);
    EXPECT_EQ(frame.GetNodesX(), 4);
    EXPECT_TRUE(frame.bAdjust->isEnabled());
    frame.bAdjust->click();
    EXPECT_EQ(frame.GetNodesX(), 4);
    EXPECT_NEAR(frame.eSpacingX->value(), 333.3333, 1e-9);
    // A typed node count stays, whatever the rounding of the spacing shown.
    frame.eNodesX->setValue(7);
    EXPECT_EQ(frame.GetNodesX(), 7);
    EXPECT_NEAR(frame.eSpacingX->value(), 166.6667, 1e-9);
    // A zero spacing typed becomes its default at once.
    frame.eSpacingY->setValue(0);
    EXPECT_DOUBLE_EQ(frame.eSpacingY->value(), 100);
    EXPECT_EQ(frame.GetNodesY(), 6);
    // The data extent button waits for a data extent.
    EXPECT_FALSE(frame.bDataExtent->isEnabled());
    frame.InitDataExtent(TqmExtent(10, 20, 30, 40));
    EXPECT_TRUE(frame.bDataExtent->isEnabled());
    frame.bDataExtent->click();
    EXPECT_DOUBLE_EQ(frame.eMinX->value(), 10);
    EXPECT_DOUBLE_EQ(frame.eMaxY->value(), 40);
}

TEST_F(DatasetDialogs, PickerListsTheTypeAndReportsChanges)
{
    TfrKalvoraDataset frame;
    int changes = 0;
    QObject::connect(&frame, &TfrKalvoraDataset::OnChange, [&] { ++changes; });
    frame.InitControls(QStringLiteral("Base"), TekKvDatasetType::dstGrid);
    EXPECT_EQ(frame.cbDataset->count(), 2); // Terrain and Base; not the attribute-well one
    EXPECT_EQ(frame.GetDatasetName(), QStringLiteral("Base"));
    EXPECT_EQ(frame.Dataset(), manager.GetDataset(QStringLiteral("Base")));
    EXPECT_EQ(changes, 1);
    frame.cbDataset->setCurrentIndex(0);
    EXPECT_EQ(frame.GetDatasetName(), QStringLiteral("Terrain"));
    EXPECT_EQ(changes, 2);
    frame.InitControls(QStringLiteral("Nothing"), TekKvDatasetType::dstGrid);
    EXPECT_EQ(frame.GetDatasetName(), QString());
    EXPECT_EQ(frame.Dataset(), nullptr);
    EXPECT_FALSE(frame.bEdit->isEnabled());
    EXPECT_FALSE(frame.bClear->isEnabled());
}

// The picker's icon shows the type of the chosen dataset (else the type it
// asks for), one distinct picture per type, and only while it is enabled.
TEST_F(DatasetDialogs, PickerShowsTheTypeIconOnlyWhileEnabled)
{
    TfrKalvoraDataset frame;
    frame.InitControls(QStringLiteral("Base"), TekKvDatasetType::dstGrid);
    EXPECT_EQ(frame.imgDataset->pixmap().toImage(), DatasetTypeIcon(TekKvDatasetType::dstGrid).toImage());
    EXPECT_EQ(frame.imgDataset->toolTip(), DatasetTypeToString(TekKvDatasetType::dstGrid));
    EXPECT_FALSE(frame.imgDataset->isHidden());
    frame.setEnabled(false);
    EXPECT_TRUE(frame.imgDataset->isHidden());
    EXPECT_FALSE(frame.bSelect->isEnabled());
    frame.setEnabled(true);
    EXPECT_FALSE(frame.imgDataset->isHidden());
    frame.InitControls(QString(), TekKvDatasetType::dstWells);
    EXPECT_EQ(frame.imgDataset->pixmap().toImage(), DatasetTypeIcon(TekKvDatasetType::dstWells).toImage());
    std::vector<QImage> seen;
    for (int t = 0; t <= int(TekKvDatasetType::dstVoxels); ++t) {
        const QImage icon = DatasetTypeIcon(TekKvDatasetType(t)).toImage();
        EXPECT_EQ(icon.size(), QSize(16, 16));
        for (const QImage &other : seen)
            EXPECT_NE(icon, other) << "type " << t;
        seen.push_back(icon);
    }
}

// "Select..." opens the Dataset Manager with its type fixed to the picker's:
// a grid is chosen there; Cancel keeps the choice; in type-set mode the type
// picked comes back, and dstNone after a cancel.
TEST_F(DatasetDialogs, PickerSelectsInTheManagerOfItsType)
{
    TfrKalvoraDataset frame;
    frame.InitControls(QStringLiteral("Base"), TekKvDatasetType::dstGrid);
    auto answer = [](std::function<void(TfKalvoraDatasetManagerEditor *)> AWork) {
        QTimer::singleShot(0, [AWork] {
            auto *d = qobject_cast<TfKalvoraDatasetManagerEditor *>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            AWork(d);
        });
    };
    QStringList listed;
    bool fixed = false;
    answer([&](TfKalvoraDatasetManagerEditor *d) {
        listed = Rows(d->lvDatasets);
        fixed = !d->cbType->isEnabled();
        d->LocateDatasetName(QStringLiteral("Terrain"));
        d->OKClick();
    });
    frame.SelectClick();
    EXPECT_EQ(listed, QStringList({"Terrain", "Base"}));
    EXPECT_TRUE(fixed);
    EXPECT_EQ(frame.GetDatasetName(), QStringLiteral("Terrain"));
    answer([](TfKalvoraDatasetManagerEditor *d) {
        d->LocateDatasetName(QStringLiteral("Base"));
        d->reject();
    });
    frame.SelectClick();
    EXPECT_EQ(frame.GetDatasetName(), QStringLiteral("Terrain"));

    frame.SetUseDatasetTypeSet(true);
    frame.SetDatasetTypeSet({TekKvDatasetType::dstGrid, TekKvDatasetType::dstGridTS});
    bool free = false;
    answer([&](TfKalvoraDatasetManagerEditor *d) {
        free = d->cbType->isEnabled();
        d->SetDatasetType(TekKvDatasetType::dstGridTS);
        d->OKClick();
    });
    frame.SelectClick();
    EXPECT_TRUE(free);
    EXPECT_EQ(frame.GetDatasetName(), QStringLiteral("Heads"));
    EXPECT_EQ(frame.DatasetType(), TekKvDatasetType::dstGridTS);
    answer([](TfKalvoraDatasetManagerEditor *d) { d->reject(); });
    frame.SelectClick();
    EXPECT_EQ(frame.DatasetType(), TekKvDatasetType::dstNone);
    EXPECT_EQ(frame.GetDatasetName(), QStringLiteral("Heads"));
}

// The picker shows the chosen dataset's source state, clears the choice on
// Clear, and a disabled frame takes no input.
TEST_F(DatasetDialogs, PickerShowsTheSourceStateAndClears)
{
    TfrKalvoraDataset frame;
    int changes = 0;
    QObject::connect(&frame, &TfrKalvoraDataset::OnChange, [&] { ++changes; });
    frame.InitControls(QStringLiteral("Terrain"), TekKvDatasetType::dstGrid);
    EXPECT_EQ(frame.eSource->text(), QStringLiteral("No source"));
    EXPECT_EQ(frame.eOnline->text(), QStringLiteral("N/A"));
    EXPECT_TRUE(frame.bEdit->isEnabled());
    EXPECT_TRUE(frame.bClear->isEnabled());
    changes = 0;
    frame.ClearClick();
    EXPECT_EQ(frame.GetDatasetName(), QString());
    EXPECT_EQ(frame.eSource->text(), QString());
    EXPECT_GE(changes, 1);
    EXPECT_FALSE(frame.bClear->isEnabled());
    EXPECT_NE(manager.GetDataset(QStringLiteral("Terrain")), nullptr); // only the choice goes
}

// A dataset of the cloud portal shows the portal's data and its own part of
// it; it can be edited but neither replaced nor cleared, and the buttons say
// why.
TEST_F(DatasetDialogs, PickerKeepsAPortalDatasetAndShowsItsPortalData)
{
    TekKalvoraSourceManager sources;
    SetKalvoraSourceManager(&sources);
    auto *portal = dynamic_cast<TekKvSourceNimbora *>(sources.AddNewSource(TekKvSourceType::stNbPostGreSQL));
    ASSERT_TRUE(portal);
    portal->SetSourceName(QStringLiteral("Portal"));
    portal->SetDataName(QStringLiteral("Aquifers"));
    TekKvDataset *d = manager.GetDataset(QStringLiteral("Base"));
    d->SetSourceName(QStringLiteral("Portal"));
    d->NbSettings().DataType = QStringLiteral("Grid");
    d->NbSettings().Name = QStringLiteral("Top");
    d->NbSettings().Description = QStringLiteral("Top of the aquifer");
    TfrKalvoraDataset frame;
    frame.InitControls(QStringLiteral("Base"), TekKvDatasetType::dstGrid);
    EXPECT_TRUE(frame.IsPortalDataset());
    EXPECT_EQ(frame.eSource->text(), QStringLiteral("Aquifers: Grid, Top"));
    EXPECT_EQ(frame.eSource->toolTip(), QStringLiteral("Desc: Top of the aquifer"));
    EXPECT_TRUE(frame.bEdit->isEnabled());
    EXPECT_FALSE(frame.bSelect->isEnabled());
    EXPECT_FALSE(frame.bClear->isEnabled());
    EXPECT_FALSE(frame.bSelect->toolTip().isEmpty());
    // Another dataset: the buttons apply again.
    frame.InitControls(QStringLiteral("Terrain"), TekKvDatasetType::dstGrid);
    EXPECT_FALSE(frame.IsPortalDataset());
    EXPECT_TRUE(frame.bSelect->isEnabled());
    EXPECT_TRUE(frame.bClear->isEnabled());
    SetKalvoraSourceManager(nullptr);
}

} // namespace
