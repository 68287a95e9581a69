// The dataset dialogs: the manager's list and chooser, the dataset editor's
// name checks and renames, and the grid-geometry frame's checks.
#include "kvDatasetFrames.h"
#include "kvDatasetGrid.h"
#include "kvDatasetGridTS.h"
#include "kvDatasetManager.h"
#include "kvDatasetManagerEditor.h"
#include "kvKalvoraSettings.h"

#include "TestAnswers.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

class FakeClient : public IekKvDatasetClient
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
    const Case refused[] = {{"", "Enter a dataset name!"},
                            {"  ", "Enter a dataset name!"},
                            {"BASE", "A dataset named BASE already exists!"},
                            {"heads", "A dataset named heads already exists!"}};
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
                            {"/", "Enter a dataset name!"},
                            {"Ba/se", "A dataset named Base already exists!"}};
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
        int nx, ny, nz;
        const char *message; // nullptr: valid
    };
    using G = TGridGeometryType;
    const Case cases[] = {
        {G::ggt2D, 0, 100, 0, 50, 0, 0, 11, 6, 1, nullptr},
        {G::ggt2D, 100, 100, 0, 50, 0, 0, 11, 6, 1, "Min X must be less that Max X!"},
        {G::ggt2D, 0, 100, 60, 50, 0, 0, 11, 6, 1, "Min Y must be less that Max Y!"},
        {G::ggt2D, 0, 100, 0, 50, 5, 5, 11, 6, 1, nullptr}, // Z is not checked in 2D
        {G::ggt3D, 0, 100, 0, 50, 5, 5, 11, 6, 3, "Min Z must be less that Max Z!"},
        {G::ggt2D, 0, 100, 0, 50, 0, 0, 1, 6, 1, "Set X node spacing!"},
        {G::ggt2D, 0, 100, 0, 50, 0, 0, 11, 1, 1, "Set Y node spacing!"},
        {G::ggt3D, 0, 100, 0, 50, 0, 10, 11, 6, 1, "Set Z node spacing!"},
        {G::ggt3D, 0, 100, 0, 50, 0, 10, 11, 6, 3, nullptr},
        // Both wrong: the extent is reported first.
        {G::ggt2D, 100, 0, 0, 50, 0, 0, 1, 6, 1, "Min X must be less that Max X!"},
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
        frame.SetGeometry(e, c.nx, c.ny, c.nz);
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
    frame.SetGeometry(TqmExtent(0, 100, 0, 50), 11, 6, 1);
    EXPECT_DOUBLE_EQ(frame.eSpacingX->value(), 10);
    frame.eSpacingX->setValue(4);
    TqmExtent e;
    frame.ReadExtent(e);
    EXPECT_EQ(frame.GetNodesX(), 26);
    EXPECT_EQ(frame.GetNodesY(), 6);
    EXPECT_EQ(frame.GetNodesZ(), 1);
    EXPECT_DOUBLE_EQ(e.MaxX(), 100);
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
}

} // namespace
