// The New Project wizard's terrain from our cloud data service (kvnimbora on
// the test run's private PostgreSQL): the grid chosen in the cloud source
// dialog becomes the "Terrain" surface, read from the service with the nodes
// of the local file; an empty server address is refused; the default
// terrains start at the default extent, any other grid at its own window.
#include "AppFixture.h"
#include "../Kalvora3DObjects/wizards/CloudServiceFixture.h"

#include "kvBaseProject.h"
#include "kvCacheManager.h"
#include "kvDatasetManager.h"
#include "kvDatasetsInProgram.h"
#include "kvExtentFrame.h"
#include "kvKalvora.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvMainForm.h"
#include "kvNbDialogs.h"
#include "kvNewProjectWizard.h"
#include "kvSourceRemote.h"
#include "kvSourcesInProgram.h"
#include "kvSurface.h"
#include "kvWelcome.h"
#include "kvWizardControl.h"
#include "qmGrid.h"
#include "qmRegistry.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>

namespace {

// Runs AStep on the modal dialog of type T once it shows (the cloud dialogs
// talk to the service first).
template <typename T> void NpOnDialog(std::function<void(T *)> AStep, int ATriesLeft = 500)
{
    // The timer fires inside the modal dialog's own event loop, so this must be armed before the
    // call that opens the dialog. With the default of 500 the search runs up to 501 times, 20 ms
    // apart, and gives up after about ten seconds.
    QTimer::singleShot(20, [AStep, ATriesLeft] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = dynamic_cast<T *>(w); d && d->isVisible() && QApplication::activeModalWidget() == d) {
                // The step may close the dialog, so the walk over the collected widget pointers
                // ends right after it.
                AStep(d);
                return;
            }
        if (ATriesLeft > 0)
            NpOnDialog<T>(AStep, ATriesLeft - 1);
        else
            ADD_FAILURE() << "no dialog opened";
    });
}

// The served grid once more under each of these names.
const char *const kNpServedNames[] = {"DK_Terrain_NASA", "dk_terrain_12m", "DK_Terrain_15m incl. Bornholm",
                                      "DK_TERRAIN_50M INCL. BORNHOLM"};

// Adds the test run's one grid file to the service under AName, so entries made here differ in
// name but not in nodes or extent. True means the admin call returned 0; otherwise AError is there
// for its message.
bool NpServeGridAs(const QString &AName, QString &AError)
{
    const QJsonObject entry{{"DataType", "Grid2D"},
                            {"DataName", AName},
                            {"DataVersion", 1},
                            {"Description", "Terrain model"},
                            {"EPSG", 25832}};
    return cloudtest::runAdminOnEntry(QStringLiteral("add-grid"), entry, {cloudtest::service().GridFile}, &AError) == 0;
}

// Runs the program against the test's cloud service. The helpers drive the wizard and its nested
// modal dialogs, and the extent the program remembers is put back after each test.
class NewProjectCloudTerrain : public AppFixture
{
protected:
    void SetUp() override
    {
        // Comes before any other setup: if the requirement ends SetUp here, main stays null and
        // TearDown has nothing to undo.
        KV_REQUIRE_CLOUD_SERVICE();
        AppFixture::SetUp();
        // Read before a wizard runs, because a finished wizard changes the extent offered next
        // time.
        rememberedExtent = NewProjectDefaultExtent();
        InstallDatasetsInProgram();
        InstallSourcesInProgram();
        KalvoraDatasetManager()->CacheManager()->SetCacheFolder(tmp.path());
        // Our service is the team's server, its port as the dialog remembers it.
        ProgramRegistry()->SetValue(QStringLiteral("\\fKalvoraSourceNimboraEditor"), QStringLiteral("NbPort"),
                                    cloudtest::service().Port);
        // Started last, once the managers, the cache folder and the port are in place.
        main = StartWithNewProject();
    }
    void TearDown() override
    {
        // A null main means SetUp did not get to its end.
        if (!main)
            return;
        // The main form goes first, while the dataset and source managers it works with still
        // exist. The extent is written after that, so nothing done on closing can overwrite it.
        main.reset();
        if (TqmRegistry *reg = ProgramRegistry()) {
            const QString key = TekKalvoraGlobal::GeneralSettingsKey() + QStringLiteral("\\NewProj\\");
            reg->SetValue(key, QStringLiteral("ExtentMinX"), rememberedExtent.MinX());
            reg->SetValue(key, QStringLiteral("ExtentMaxX"), rememberedExtent.MaxX());
            reg->SetValue(key, QStringLiteral("ExtentMinY"), rememberedExtent.MinY());
            reg->SetValue(key, QStringLiteral("ExtentMaxY"), rememberedExtent.MaxY());
        }
        RemoveSourcesFromProgram();
        RemoveDatasetsFromProgram();
        AppFixture::TearDown();
    }
    // File > New Project, the wizard kept open for the test, on its simple
    // terrain page.
    TfKalvoraNewProjectWizard *OpenOnTerrainPage()
    {
        TfKalvoraNewProjectWizard *shown = nullptr;
        // The hook hands the wizard out through a local variable held by reference, so it has to
        // be cleared before this method returns. Its result of -1 leaves the wizard open.
        onModeless = [&shown](QDialog &d) {
            shown = qobject_cast<TfKalvoraNewProjectWizard *>(&d);
            return -1;
        };
        QAction *item = nullptr;
        for (QAction *m : main->menuBar()->actions())
            if (m->menu() && m->text().remove(QLatin1Char('&')) == QLatin1String("File"))
                for (QAction *a : m->menu()->actions())
                    if (a->objectName() == QLatin1String("aFileNewProject"))
                        item = a;
        EXPECT_NE(item, nullptr);
        // Answers the question about saving the current project, which would otherwise stand
        // between the menu item and the wizard.
        answer = TModalResult::mrNo;
        if (item)
            item->trigger();
        onModeless = nullptr;
        if (!shown)
            return nullptr;
        // Two steps: Welcome to Terrain Source, then to the terrain page. These are EXPECT checks
        // because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(shown->Wizard()->GoNext());
        EXPECT_TRUE(shown->Wizard()->GoNext());
        EXPECT_EQ(shown->Wizard()->ActivePage(), int(TfKalvoraNewProjectWizard::wpSimpleTerrain));
        return shown;
    }
    // "..." on the page: the cloud source dialog offers the default server;
    // our service is chosen there, the served entry AEntry selected, then OK.
    static bool PickCloudGrid(TfKalvoraNewProjectWizard *AWizard, const QString &AEntry)
    {
        bool picked = false;
        // Both dialog steps are armed before the click that opens their dialog, since that click
        // does not return until the dialog closes. The lambdas share picked by reference and rely
        // on this.
        NpOnDialog<TfKalvoraSourceNimboraEditor>([&](TfKalvoraSourceNimboraEditor *AEditor) {
            AEditor->cboHostName->setCurrentText(cloudtest::service().Host);
            NpOnDialog<TfNbClientSelect>([&](TfNbClientSelect *ASelect) {
                QTableWidget *grid = ASelect->DBGrid;
                // The column is found by its header text, not its position. If there is none, -1
                // keeps the row loop from running and the entry counts as not found.
                int nameColumn = -1;
                for (int c = 0; c < grid->columnCount(); ++c)
                    if (grid->horizontalHeaderItem(c)->text() == QLatin1String("Name"))
                        nameColumn = c;
                for (int r = 0; nameColumn >= 0 && r < grid->rowCount(); ++r)
                    if (grid->item(r, nameColumn)->text() == AEntry) {
                        grid->selectRow(r);
                        picked = true;
                    }
                EXPECT_TRUE(picked) << "no entry " << AEntry.toStdString();
                // Without a match the dialog is still closed, by reject, so that the modal loops
                // end and the test fails instead of hanging.
                if (auto *ok = ASelect->findChild<QPushButton *>(QStringLiteral("bOK")))
                    picked ? ok->click() : ASelect->reject();
                else
                    ASelect->reject();
            });
            AEditor->bSelect->click();
            // The selection dialog has closed by now, so picked has its final value.
            if (picked)
                AEditor->bOK->click();
            else
                AEditor->reject();
        });
        AWizard->bCloud->click();
        // True says the row was found and selected; what the wizard made of it is for the caller
        // to check.
        return picked;
    }
    std::unique_ptr<TfMain> main;
    TqmExtent rememberedExtent;
};

} // namespace

TEST_F(NewProjectCloudTerrain, ServedGridBecomesTheTerrainWithTheNodesOfTheLocalFile)
{
    TfKalvoraNewProjectWizard *w = OpenOnTerrainPage();
    ASSERT_NE(w, nullptr);
    TekWizardControl *wiz = w->Wizard();
    // The cloud is the default choice, offered with the default terrain.
    ASSERT_TRUE(w->rbCloud->isEnabled()) << w->rbCloud->toolTip().toStdString();
    ASSERT_TRUE(w->rbCloud->isChecked());
    EXPECT_FALSE(w->eFileName->isEnabled());
    // Keeps the next comparison from passing on two empty strings.
    EXPECT_FALSE(global.URL_Ekor_Nimbora().isEmpty());
    EXPECT_EQ(w->eCloudServer->text(), global.URL_Ekor_Nimbora());
    EXPECT_EQ(w->eCloudName->text(), QStringLiteral("DK_Terrain_15m incl. Bornholm"));
    EXPECT_EQ(w->eCloudVersion->text(), QStringLiteral("1"));
    ASSERT_TRUE(PickCloudGrid(w, QStringLiteral("Terrain")))
        << asked.join(u'\n').toStdString() << dialogs.join(u',').toStdString();
    EXPECT_EQ(w->eCloudServer->text(), cloudtest::service().Host);
    EXPECT_EQ(w->eCloudName->text(), QStringLiteral("Terrain"));
    EXPECT_EQ(w->eCloudVersion->text(), QStringLiteral("1"));
    ASSERT_TRUE(wiz->GoNext()) << asked.join('\n').toStdString();
    ASSERT_EQ(wiz->ActivePage(), int(TfKalvoraNewProjectWizard::wpData));
    // 41 x 31 nodes: the grid's whole extent.
    EXPECT_DOUBLE_EQ(w->frExtent->MinX(), 502000);
    // 41 nodes make 40 spacings over 20000 m and 31 nodes make 30 over 15000 m, so the spacing is
    // 500 m both ways.
    EXPECT_DOUBLE_EQ(w->frExtent->MaxX(), 522000);
    EXPECT_DOUBLE_EQ(w->frExtent->MinY(), 6095000);
    EXPECT_DOUBLE_EQ(w->frExtent->MaxY(), 6110000);
    ASSERT_TRUE(wiz->GoNext());
    ASSERT_TRUE(wiz->GoNext());
    ASSERT_EQ(wiz->ActivePage(), int(TfKalvoraNewProjectWizard::wpFinish));
    wiz->FinishButton()->click();
    pump();

    const auto surfaces = TekKalvoraManager::GetKvObjectsOf<TekKvSurface>();
    ASSERT_EQ(surfaces.size(), 1u);
    TekKvSurface *terrain = surfaces[0];
    EXPECT_EQ(terrain->DisplayName(), QStringLiteral("Terrain"));
    EXPECT_EQ(ProjectSettings()->TerrainModelName(), QStringLiteral("Terrain"));
    // Follows the links by name: the surface names its dataset, and the dataset names its source.
    TekKvDataset *d = KalvoraDatasetManager()->GetDataset(terrain->GridDatasetName());
    ASSERT_NE(d, nullptr);
    auto *source = dynamic_cast<TekKvSourceNimbora *>(KalvoraSourceManager()->GetSource_Name(d->SourceName()));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->SourceType(), TekKvSourceType::stNbFile);
    EXPECT_EQ(source->SourceName(), QStringLiteral("Terrain"));
    EXPECT_EQ(source->DataName(), QStringLiteral("Terrain"));
    // The test chose only the host in the dialog; the port comes from the registry value written
    // in SetUp.
    EXPECT_EQ(source->Port(), cloudtest::service().Port);
    // The service sent the nodes of the scene extent: they equal the file's
    // at the same places.
    TGrid local;
    local.Open(cloudtest::service().GridFile, false);
    const TGrid *c = terrain->Grid();
    ASSERT_NE(c, nullptr);
    ASSERT_GT(c->NumNodesX(), 1);
    ASSERT_GT(c->NumNodesY(), 1);
    // The index conversion below needs equal spacings, or nodes of the two grids would not fall on
    // each other.
    ASSERT_DOUBLE_EQ(c->NodeSpacingX(), local.NodeSpacingX());
    ASSERT_DOUBLE_EQ(c->NodeSpacingY(), local.NodeSpacingY());
    int blanks = 0;
    for (int j = 0; j < c->NumNodesY(); ++j)
        for (int i = 0; i < c->NumNodesX(); ++i) {
            // Turns a node's position into the file's index, so the grid read may start anywhere
            // on the file's nodes. With 500 m spacing, a node at 503500 in a file starting at
            // 502000 gives 1500 / 500 = 3. Rounding matters: a quotient of 2.9999 would be cut to
            // 2.
            const int li = int(std::lround((c->MinX() + i * c->NodeSpacingX() - local.MinX()) / local.NodeSpacingX()));
            const int lj = int(std::lround((c->MinY() + j * c->NodeSpacingY() - local.MinY()) / local.NodeSpacingY()));
            ASSERT_EQ(c->NodeIsBlank(i, j), local.NodeIsBlank(li, lj)) << i << "," << j;
            blanks += c->NodeIsBlank(i, j);
            // Blank nodes are compared by their blank state alone; values are compared where there
            // is one.
            if (!c->NodeIsBlank(i, j))
                ASSERT_DOUBLE_EQ(c->GetValue(i, j), local.GetValue(li, lj)) << i << "," << j;
        }
    // Exactly one blank node must arrive, so the check of blanks above has been made on a real
    // one.
    EXPECT_EQ(blanks, 1);
}

TEST_F(NewProjectCloudTerrain, AnEmptyServerAddressIsRefused)
{
    // Cleared before the wizard opens, because the page takes its server text from this setting.
    global.SetURL_Ekor_Nimbora(QString());
    TfKalvoraNewProjectWizard *w = OpenOnTerrainPage();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->rbCloud->isChecked());
    EXPECT_TRUE(w->eCloudServer->text().isEmpty());
    // Drops earlier questions, so the list compared below holds just what this Next asked.
    asked.clear();
    EXPECT_FALSE(w->Wizard()->GoNext());
    EXPECT_EQ(w->Wizard()->ActivePage(), int(TfKalvoraNewProjectWizard::wpSimpleTerrain));
    EXPECT_EQ(asked, QStringList{QStringLiteral("Select grid from Nimbora service!")});
    w->CloseWithoutQuestion();
    pump();
}

TEST_F(NewProjectCloudTerrain, DefaultTerrainsStartAtTheDefaultExtent)
{
    // The entries must be on the service before the selection dialog lists them.
    for (const char *n : kNpServedNames) {
        QString why;
        ASSERT_TRUE(NpServeGridAs(QString::fromLatin1(n), why)) << why.toStdString();
    }
    struct TCase
    {
        const char *Name;
        double MinX, MaxX, MinY, MaxY;
    };
    // The first four windows are 10 km squares starting at 567000, well east of the served grid,
    // which ends at 522000. They can therefore not come from the grid's own extent. The last case
    // must leave that default again.
    const TCase cases[] = {
        {"DK_Terrain_NASA", 567000, 577000, 6210000, 6220000},
        {"dk_terrain_12m", 567000, 577000, 6210000, 6220000},
        {"DK_Terrain_15m incl. Bornholm", 567000, 577000, 6210000, 6220000},
        {"DK_TERRAIN_50M INCL. BORNHOLM", 567000, 577000, 6210000, 6220000},
        {"Terrain", 502000, 522000, 6095000, 6110000},
    };
    TfKalvoraNewProjectWizard *w = OpenOnTerrainPage();
    ASSERT_NE(w, nullptr);
    // One wizard goes through all the cases, so a choice must also replace what the one before it
    // set.
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // A different extent before each choice.
        w->frExtent->InitControls(TqmExtent(1, 2, 3, 4));
        ASSERT_TRUE(PickCloudGrid(w, QString::fromLatin1(c.Name)));
        ASSERT_TRUE(w->Wizard()->GoNext()) << asked.join('\n').toStdString();
        EXPECT_DOUBLE_EQ(w->frExtent->MinX(), c.MinX);
        EXPECT_DOUBLE_EQ(w->frExtent->MaxX(), c.MaxX);
        EXPECT_DOUBLE_EQ(w->frExtent->MinY(), c.MinY);
        EXPECT_DOUBLE_EQ(w->frExtent->MaxY(), c.MaxY);
        // Back to the terrain page, where the next case finds the button that opens the cloud
        // dialog.
        ASSERT_TRUE(w->Wizard()->GoBack());
        ASSERT_EQ(w->Wizard()->ActivePage(), int(TfKalvoraNewProjectWizard::wpSimpleTerrain));
    }
    w->CloseWithoutQuestion();
    pump();
}
