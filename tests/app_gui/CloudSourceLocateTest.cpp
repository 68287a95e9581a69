// A cloud source located in the Source Manager for a dataset, as the main
// window's "Dataset Manager..." reaches it (a new grid dataset, its source
// chosen, the "Nimbora" filter, "Locate Source..."): the cloud source dialog
// starts with the dataset's kind of cloud data, so the service's selection
// offers only entries of that kind; locating the same entry again finds the
// source the project has and adds none. The service is our cloud data service
// (kvnimbora) on the test run's private PostgreSQL.
#include "AppFixture.h"
#include "../Kalvora3DObjects/wizards/CloudServiceFixture.h"

#include "kvCacheManager.h"
#include "kvDatasetGridEditors.h"
#include "kvDatasetManager.h"
#include "kvDatasetManagerEditor.h"
#include "kvDatasetsInProgram.h"
#include "kvMainForm.h"
#include "kvModalSteps.h"
#include "kvNbDialogs.h"
#include "kvSourceManagerEditor.h"
#include "kvSourceRemote.h"
#include "kvSourcesInProgram.h"
#include "qmRegistry.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

using kvtest::TModalSteps;

template <typename T> T *As(QWidget *AWidget)
{
    return qobject_cast<T *>(AWidget);
}

class CloudSourceLocate : public AppFixture
{
protected:
    void SetUp() override
    {
        KV_REQUIRE_CLOUD_SERVICE();
        AppFixture::SetUp();
        InstallDatasetsInProgram();
        InstallSourcesInProgram();
        InstallSourceDialogs(); // as the program's start-up does
        KalvoraDatasetManager()->CacheManager()->SetCacheFolder(tmp.path());
        // Our service is the team's server, its port as the cloud source dialog remembers it.
        ProgramRegistry()->SetValue(QStringLiteral("\\fKalvoraSourceNimboraEditor"), QStringLiteral("NbPort"),
                                    cloudtest::service().Port);
        main = std::make_unique<TfMain>();
        main->NewProject(false);
        pump();
    }
    void TearDown() override
    {
        if (!main)
            return;
        main.reset();
        RemoveSourcesFromProgram();
        RemoveDatasetsFromProgram();
        AppFixture::TearDown();
    }

    // "Locate Source..." with the "Nimbora" filter: the cloud source dialog on
    // our service, its "Select Source..." and the entry AEntry chosen, OK.
    // What the dialogs showed goes to AShown: the dialog's data type, the
    // selection's caption and the types of the entries it offered.
    static std::deque<TModalSteps::TStep> LocateCloudEntry(const QString &AEntry, QStringList &AShown)
    {
        return {[](QWidget *w) {
                    auto *manager = As<TfKalvoraSourceManagerEditor>(w);
                    if (!manager)
                        return false;
                    const int nimbora = manager->cboSourceType->findText(QStringLiteral("Nimbora"));
                    EXPECT_GE(nimbora, 0);
                    manager->cboSourceType->setCurrentIndex(nimbora);
                    emit manager->cboSourceType->activated(nimbora);
                    TModalSteps::Post(manager->bLocate);
                    return true;
                },
                [&AShown](QWidget *w) {
                    auto *editor = As<TfKalvoraSourceNimboraEditor>(w);
                    if (!editor)
                        return false;
                    AShown << editor->eDataType->text();
                    editor->cboHostName->setCurrentText(cloudtest::service().Host);
                    TModalSteps::Post(editor->bSelect);
                    return true;
                },
                [&AShown, AEntry](QWidget *w) {
                    auto *select = As<TfNbClientSelect>(w);
                    if (!select || select->DBGrid->rowCount() == 0)
                        return false;
                    AShown << select->findChild<QLabel *>(QStringLiteral("lSelect"))->text();
                    int typeColumn = -1, nameColumn = -1;
                    for (int c = 0; c < select->DBGrid->columnCount(); ++c) {
                        const QString header = select->DBGrid->horizontalHeaderItem(c)->text();
                        if (header == QLatin1String("Type"))
                            typeColumn = c;
                        if (header == QLatin1String("Name"))
                            nameColumn = c;
                    }
                    EXPECT_GE(typeColumn, 0);
                    EXPECT_GE(nameColumn, 0);
                    QStringList types;
                    int row = -1;
                    for (int r = 0; r < select->DBGrid->rowCount(); ++r) {
                        if (typeColumn >= 0 && !types.contains(select->DBGrid->item(r, typeColumn)->text()))
                            types << select->DBGrid->item(r, typeColumn)->text();
                        if (nameColumn >= 0 && select->DBGrid->item(r, nameColumn)->text() == AEntry)
                            row = r;
                    }
                    AShown << types.join(u',');
                    EXPECT_GE(row, 0) << "no entry " << AEntry.toStdString();
                    select->DBGrid->selectRow(std::max(row, 0));
                    TModalSteps::Post(select->findChild<QPushButton *>(QStringLiteral("bOK")));
                    return true;
                },
                [AEntry](QWidget *w) {
                    auto *editor = As<TfKalvoraSourceNimboraEditor>(w);
                    if (!editor || editor->eDataName->text() != AEntry)
                        return false;
                    TModalSteps::Post(editor->bOK);
                    return true;
                }};
    }

    std::unique_ptr<TfMain> main;
};

} // namespace

TEST_F(CloudSourceLocate, ACloudSourceForADatasetServesItsKindAndIsNotAddedTwice)
{
    QStringList first, second;
    int sourcesAfterFirst = -1;
    QString cloudName;
    std::deque<TModalSteps::TStep> steps{[](QWidget *w) {
                                             auto *datasets = As<TfKalvoraDatasetManagerEditor>(w);
                                             if (!datasets)
                                                 return false;
                                             datasets->cbType->setCurrentIndex(
                                                 datasets->cbType->findText(QStringLiteral("Grid")));
                                             emit datasets->cbType->activated(datasets->cbType->currentIndex());
                                             TModalSteps::Post(datasets->bAdd);
                                             return true;
                                         },
                                         [](QWidget *w) {
                                             auto *editor = As<TfDatasetEditor>(w);
                                             if (!editor)
                                                 return false;
                                             TModalSteps::Post(editor->bSource);
                                             return true;
                                         }};
    for (auto &s : LocateCloudEntry(QStringLiteral("Terrain"), first))
        steps.push_back(std::move(s));
    // Located once: the source is there; the same entry located again.
    steps.push_back([&](QWidget *w) {
        auto *manager = As<TfKalvoraSourceManagerEditor>(w);
        if (!manager || manager->Source() == nullptr)
            return false;
        sourcesAfterFirst = KalvoraSourceManager()->Count();
        cloudName = manager->SourceName();
        return true;
    });
    for (auto &s : LocateCloudEntry(QStringLiteral("Terrain"), second))
        steps.push_back(std::move(s));
    // The source the project has is the one chosen; the dataset is not kept.
    steps.push_back([&](QWidget *w) {
        auto *manager = As<TfKalvoraSourceManagerEditor>(w);
        if (!manager || asked.isEmpty())
            return false;
        EXPECT_EQ(manager->SourceName(), cloudName);
        TModalSteps::Post(manager->bCancel);
        return true;
    });
    steps.push_back([](QWidget *w) {
        auto *editor = As<TfDatasetEditor>(w);
        if (!editor)
            return false;
        TModalSteps::Post(editor->bCancel);
        return true;
    });
    steps.push_back([](QWidget *w) {
        auto *datasets = As<TfKalvoraDatasetManagerEditor>(w);
        if (!datasets)
            return false;
        TModalSteps::Post(datasets->bClose);
        return true;
    });

    QAction *command = main->Action(QStringLiteral("aFileDatasetManager"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled()) << command->toolTip().toStdString();
    TModalSteps user(std::move(steps));
    command->trigger();
    pump();
    ASSERT_TRUE(user.Done()) << user.Seen.join('|').toStdString() << " | " << asked.join('|').toStdString();

    // The grid dataset's kind of cloud data from the start; the service
    // offered nothing else.
    const QStringList shown{QStringLiteral("Grid2D"), QStringLiteral("Select Nimbora source data of type: Grid2D"),
                            QStringLiteral("Grid2D")};
    EXPECT_EQ(first, shown);
    EXPECT_EQ(second, shown);
    EXPECT_EQ(sourcesAfterFirst, 1);
    ASSERT_EQ(KalvoraSourceManager()->Count(), 1) << "the same entry is not added twice";
    auto *cloud = dynamic_cast<TekKvSourceNimbora *>(KalvoraSourceManager()->Items(0));
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(cloud->DataType(), QStringLiteral("Grid2D"));
    EXPECT_EQ(cloud->DataName(), QStringLiteral("Terrain"));
    EXPECT_EQ(cloud->SourceType(), TekKvSourceType::stNbFile);
    EXPECT_EQ(cloud->SourceSubType(), TekKvSourceSubType::sstNbFileGRD);
    EXPECT_EQ(asked, QStringList{QStringLiteral("Source already exist: ") + cloudtest::service().Host});
}
