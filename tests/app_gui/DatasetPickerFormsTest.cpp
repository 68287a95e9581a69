// The dataset picker in forms the object manager opens: the document
// plane's dialog (tabular datasets) and the SkyTEM animation's helicopter
// (freeform files); the voxel model's form is driven the same way on a
// Firebird voxel table (VoxelEditorProgramTest.cpp). In each, "Select..." chooses a dataset in the Dataset Manager,
// "Edit..." renames it in the dataset's own dialog and the picker follows, "Clear" removes the choice; what the form
// stores is the chosen dataset, and the object reads its data from it.
#include "AppFixture.h"
#include "DatasetPickerSteps.h"
#include "TestUtils.h"

#include "kvAnimationSkyTEM.h"
#include "kvAnimationSkyTEMEditor.h"
#include "kvCacheManager.h"
#include "kvDatasetFiles.h"
#include "kvDatasetManager.h"
#include "kvDatasetTabular.h"
#include "kvDatasetsInProgram.h"
#include "kvKalvora.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraSettings.h"
#include "kvMainForm.h"
#include "kvSource.h"
#include "kvSourcesInProgram.h"
#include "kvSqlConnection.h"
#include "kvSubObjectPlaneForms.h"
#include "kvSubObjectPlanes.h"
#include "kvSubObjectsFrame.h"
#include "kvXYZPoints.h"
#include "kvXYZPointsPropertyForm.h"
#include "scene/kvGLFreeForm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

QAction *DpfManagerMenuItem(QMainWindow &AWindow, const QStringList &APath)
{
    QMenu *menu = nullptr;
    for (QAction *m : AWindow.menuBar()->actions())
        if (m->text() == QLatin1String("Manager"))
            menu = m->menu();
    for (int i = 0; menu && i < APath.size(); ++i) {
        QAction *found = nullptr;
        for (QAction *a : menu->actions())
            if (a->text() == APath[i])
                found = a;
        if (!found)
            return nullptr;
        if (i == APath.size() - 1)
            return found;
        menu = found->menu();
    }
    return nullptr;
}

// A form with a dataset picker as the test drives it: how it is opened, where
// its picker is, how it is confirmed, what the object stores and whether the
// object read its data from the stored dataset.
struct TPickerCase
{
    const char *Name;
    const char *Dataset; // the dataset offered, of the picker's type
    std::function<QWidget *()> Open;
    std::function<TfrKalvoraDataset *(QWidget *)> Picker;
    std::function<void(QWidget *)> Confirm;
    std::function<QString()> Stored;
    std::function<bool()> Used;
};

class DatasetPickerForms : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        InstallDatasetsInProgram();
        InstallSourcesInProgram();
        main = std::make_unique<TfMain>();
        finishStart(*main);
        main->NewProject(false);
        pump();
        ProjectSettings()->SceneExtent() = TqmExtent(500000, 501000, 6100000, 6101000);
        KalvoraDatasetManager()->CacheManager()->SetCacheFolder(tmp.path());
    }
    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != main.get() && w->isVisible())
                w->close();
        pump();
        main.reset();
        RemoveSourcesFromProgram();
        RemoveDatasetsFromProgram();
        AppFixture::TearDown();
    }
    // A database file with the statements run, as source ASource.
    void Database(const QString &ASource, std::initializer_list<QString> ASql)
    {
        const QString db = tmp.filePath(ASource + QStringLiteral(".sqlite"));
        {
            TSqlConnection c;
            c.SetDatabaseName(db);
            c.Open();
            for (const QString &sql : ASql)
                c.ExecSQL(sql);
        }
        TekKvSource *s = KalvoraSourceManager()->AddNewSource(TekKvSourceType::stAccess);
        s->SetSource(db);
        s->SetSourceSubType(TekKvSourceSubType::sstAccess);
        s->SetSourceName(ASource);
    }
    void SelectInTree(TekKvObject *AObject)
    {
        TekKalvoraManagerTree *tree = main->KalvoraManager();
        tree->RefreshTree();
        tree->SelectNode(tree->NodeOfObject(AObject));
        tree->Menus()->UpdateManagerActions();
        main->EnableDisable(true);
    }
    // "Object Properties..." of the object manager.
    QObject *Properties(TekKvObject *AObject)
    {
        SelectInTree(AObject);
        QAction *a = main->Action(QStringLiteral("aManagerObjectProperties"));
        EXPECT_TRUE(a && a->isEnabled());
        if (a)
            a->trigger();
        pump();
        return AObject->Editor();
    }
    // "New Object" of the object manager's Manager menu on the scene's root.
    void NewObject(const QStringList &APath)
    {
        SelectInTree(main->Kalvora()->KvRootObject());
        QAction *a = DpfManagerMenuItem(*main, QStringList{QStringLiteral("New Object")} + APath);
        ASSERT_NE(a, nullptr) << APath.join('>').toStdString();
        ASSERT_TRUE(a->isEnabled()) << a->toolTip().toStdString();
        a->trigger();
        pump();
    }

    // The document planes: the table of the point set's points with a picture
    // and the elevations of each; the set and its plane dialog.
    TPickerCase PlaneDocCase()
    {
        const QString png = tmp.filePath(QStringLiteral("log.png"));
        QImage picture(40, 80, QImage::Format_RGB32);
        picture.fill(Qt::red);
        picture.save(png);
        Database(QStringLiteral("Logs"),
                 {QStringLiteral("CREATE TABLE LOGS (ID TEXT, X REAL, Y REAL, Z REAL, TOP REAL, BOT REAL, FILE TEXT)"),
                  QStringLiteral("INSERT INTO LOGS VALUES ('P1', 500100, 6100100, 5, 30, 10, '%1')").arg(png),
                  QStringLiteral("INSERT INTO LOGS VALUES ('P2', 500300, 6100100, 5, 20, 0, '%1')").arg(png)});
        auto ds = std::make_unique<TekKvDatasetTabular>();
        ds->SetDatasetName(QStringLiteral("Logs"));
        ds->SetSourceName(QStringLiteral("Logs"));
        ds->From = QStringLiteral("LOGS");
        ds->FieldNameID = QStringLiteral("ID");
        ds->FieldNameX = QStringLiteral("X");
        ds->FieldNameY = QStringLiteral("Y");
        ds->FieldNameZ = QStringLiteral("Z");
        KalvoraDatasetManager()->Add(std::move(ds));
        auto *set = new TekKvXYZPoints;
        TekKalvoraManager::Scene()->KvRootObject()->Insert(0, set);
        set->SetDisplayName(QStringLiteral("Wells"));
        set->SetDatasetName(QStringLiteral("Logs"));
        set->UpdateOnline();
        set->RefreshData();
        points = set;
        TPickerCase c;
        c.Name = "document planes";
        c.Dataset = "Logs";
        c.Open = [this]() -> QWidget * {
            auto *form = dynamic_cast<TfKvXYZPointsEditor *>(Properties(points));
            if (!form)
                return nullptr;
            pointsForm = form;
            if (points->SubObjects()->Count() == 0) {
                form->frSubObjects->aAddPlaneDoc->trigger();
            } else {
                form->frSubObjects->clbSubObjects->setCurrentRow(0);
                form->frSubObjects->bEdit->click();
            }
            pump();
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<TfSubObjectPlaneDocEditor *>(w); d && d->isVisible())
                    return d;
            return nullptr;
        };
        c.Picker = [](QWidget *AForm) { return static_cast<TfSubObjectPlaneDocEditor *>(AForm)->frDataset; };
        c.Confirm = [this](QWidget *AForm) {
            auto *d = static_cast<TfSubObjectPlaneDocEditor *>(AForm);
            // The field lists come from the chosen dataset.
            d->cboURL->setCurrentIndex(d->cboURL->findText(QStringLiteral("FILE")));
            d->cboZMax->setCurrentIndex(d->cboZMax->findText(QStringLiteral("TOP")));
            d->cboZMin->setCurrentIndex(d->cboZMin->findText(QStringLiteral("BOT")));
            d->bOK->click();
            pump();
            if (pointsForm) {
                pointsForm->close();
                pump();
            }
        };
        c.Stored = [this] {
            auto *doc = dynamic_cast<TekSubObjectPlaneDoc *>(points->SubObjects()->Items(0));
            return doc ? doc->DatasetName() : QStringLiteral("<no plane>");
        };
        // The planes stand at the points after the set's "Refresh Data".
        c.Used = [this] {
            SelectInTree(points);
            QAction *refresh = main->Action(QStringLiteral("aManagerRefreshObject"));
            if (!refresh || !refresh->isEnabled())
                return false;
            refresh->trigger();
            pump();
            TekSubItems *items = points->PointSubItems(0);
            auto *plane =
                items && items->ItemCount() == 1 ? dynamic_cast<TekSubItemPlaneDoc *>(items->Item(0)) : nullptr;
            return plane && plane->ZMax == 30 && plane->ZMin == 10 && QFile::exists(plane->URL);
        };
        return c;
    }

    // The SkyTEM animation: its helicopter's mesh from a freeform file.
    TPickerCase SkyTEMCase()
    {
        const QString obj = tmp.filePath(QStringLiteral("heli.obj"));
        EXPECT_TRUE(QFile::copy(kvtest::sharedTestDataDir() + QStringLiteral("/real/obj/cube.obj"), obj));
        QFile::copy(kvtest::sharedTestDataDir() + QStringLiteral("/real/obj/cube.mtl"), tmp.filePath("cube.mtl"));
        TekKvSource *s = KalvoraSourceManager()->AddNewSource(TekKvSourceType::stFile);
        s->SetSourceName(QStringLiteral("Heli"));
        s->SetSourceSubType(TekKvSourceSubType::sstFileOBJ);
        s->SetSource(obj);
        auto ds = std::make_unique<TekKvDatasetFreeformFile>();
        ds->SetDatasetName(QStringLiteral("Helicopter"));
        ds->SetSourceName(QStringLiteral("Heli"));
        KalvoraDatasetManager()->Add(std::move(ds));
        TPickerCase c;
        c.Name = "SkyTEM helicopter";
        c.Dataset = "Helicopter";
        c.Open = [this]() -> QWidget * {
            if (!skytem) {
                NewObject({QStringLiteral("Animation"), QStringLiteral("SkyTEM Animation")});
                const auto made = TekKalvoraManager::GetKvObjectsOf<TekKvAnimationSkyTEM>();
                skytem = made.empty() ? nullptr : made[0];
                return skytem ? qobject_cast<QWidget *>(skytem->Editor()) : nullptr;
            }
            return qobject_cast<QWidget *>(Properties(skytem));
        };
        c.Picker = [](QWidget *AForm) { return static_cast<TfKvAnimationSkyTEMEditor *>(AForm)->frHeliDataset; };
        c.Confirm = [](QWidget *AForm) {
            static_cast<TfKvAnimationSkyTEMEditor *>(AForm)->bOK->click();
            pump();
        };
        c.Stored = [this] { return skytem->Helicopter()->DatasetName(); };
        // "Refresh Data..." of its editor loads the mesh.
        c.Used = [this] {
            auto *form = dynamic_cast<TfKvAnimationSkyTEMEditor *>(Properties(skytem));
            if (!form)
                return false;
            form->bRefreshData->click();
            pump();
            const bool loaded = skytem->Helicopter()->GLHelicopter()->MeshObjectCount() > 0;
            form->close();
            pump();
            return loaded;
        };
        return c;
    }

    std::unique_ptr<TfMain> main;
    TekKvXYZPoints *points = nullptr;
    QPointer<TfKvXYZPointsEditor> pointsForm;
    TekKvAnimationSkyTEM *skytem = nullptr;
};

} // namespace

TEST_F(DatasetPickerForms, SelectEditAndClearChooseTheDatasetTheObjectReads)
{
    const TPickerCase cases[] = {PlaneDocCase(), SkyTEMCase()};
    // Questions before a refresh or a rename are answered as a user who goes on.
    answer = TModalResult::mrYes;
    for (const TPickerCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString name = QString::fromLatin1(c.Dataset);
        const QString renamed = name + QStringLiteral(" 2");
        asked.clear();

        // "Select...": the Dataset Manager offers the picker's type only.
        QWidget *form = c.Open();
        ASSERT_NE(form, nullptr) << asked.join('|').toStdString();
        TfrKalvoraDataset *picker = c.Picker(form);
        ASSERT_NE(picker, nullptr);
        EXPECT_TRUE(picker->GetDatasetName().isEmpty());
        EXPECT_FALSE(picker->bEdit->isEnabled());
        EXPECT_FALSE(picker->bClear->isEnabled());
        ASSERT_TRUE(picker->bSelect->isEnabled()) << picker->bSelect->toolTip().toStdString();
        const TekKvDatasetType type = KalvoraDatasetManager()->GetDataset(name)->DatasetType();
        EXPECT_TRUE(DpfSelect(picker, name)) << "the manager offers the picker's type only";
        EXPECT_EQ(picker->DatasetType(), type);
        ASSERT_EQ(picker->GetDatasetName(), name);
        EXPECT_EQ(picker->eOnline->text(), QStringLiteral("Yes"));
        EXPECT_TRUE(picker->bEdit->isEnabled());
        EXPECT_TRUE(picker->bClear->isEnabled());
        c.Confirm(form);
        EXPECT_EQ(c.Stored(), name) << asked.join('|').toStdString();
        EXPECT_TRUE(c.Used()) << asked.join('|').toStdString();

        // "Edit...": the dataset renamed in its dialog; the picker follows.
        form = c.Open();
        ASSERT_NE(form, nullptr);
        picker = c.Picker(form);
        ASSERT_EQ(picker->GetDatasetName(), name) << "the form shows the stored dataset";
        DpfRename(picker, renamed);
        EXPECT_EQ(picker->GetDatasetName(), renamed);
        c.Confirm(form);
        EXPECT_EQ(c.Stored(), renamed);
        EXPECT_TRUE(c.Used()) << asked.join('|').toStdString();

        // "Clear": nothing chosen.
        form = c.Open();
        ASSERT_NE(form, nullptr);
        picker = c.Picker(form);
        picker->bClear->click();
        EXPECT_TRUE(picker->GetDatasetName().isEmpty());
        EXPECT_FALSE(picker->bEdit->isEnabled());
        c.Confirm(form);
        EXPECT_TRUE(c.Stored().isEmpty());
    }
}
