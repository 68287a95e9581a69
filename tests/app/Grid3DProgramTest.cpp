// 3D grids in the program: New Object makes an empty 3D grid whose property
// command says why it is off, and a 3D interpolation result becomes (then
// refreshes) a 3D grid object showing the written grid file.
#include "kvCacheManager.h"
#include "kvDatasetGrid.h"
#include "kvDatasetManager.h"
#include "kvGrid3D.h"
#include "kvInterpolation.h"
#include "kvInterpolationRuns.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvMainForm.h"
#include "kvProgramClasses.h"
#include "kvSource.h"
#include "qmGrid.h"

#include <QAction>
#include <QDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void WriteField(const QString &AFileName, double AOffset)
{
    TGrid g(TGridValueType::gvtSingle);
    g.InitGrid(500, 700, -60, 590, 760, -20, 10, 7, 5, TGridValueType::gvtSingle);
    for (int k = 0; k < 5; ++k)
        for (int j = 0; j < 7; ++j)
            for (int i = 0; i < 10; ++i)
                g.SetValue(i, j, k, AOffset + i + j * 10 + k * 100);
    g.SaveGRD3Binary(AFileName);
}

} // namespace

TEST(Grid3DProgram, NewObjectAndInterpolationResults)
{
    RegisterProgramClasses();
    const TModalHandler oldModal = SetModalHandler([](QDialog &) { return int(QDialog::Rejected); });
    QStringList asked;
    const TMessageDlgHandler old = SetMessageDlgHandler([&](const QString &text, TMsgDlgType, TMsgDlgButtons) {
        asked << text;
        return TModalResult::mrNo;
    });
    QTemporaryDir tempRoot;
    {
        TekKalvoraGlobal global{QStringLiteral("Kalvora3DTest"), tempRoot.path()};
        TfMain main;
        main.LoadTimerTimer();
        // Source and dataset managers as the program's start installs them.
        TekKalvoraSourceManager sources;
        TekKalvoraDatasetManager datasets;
        datasets.CacheManager()->SetCacheFolder(tempRoot.path());
        RegisterDatasetClasses();
        SetKalvoraSourceManager(&sources);
        SetKalvoraDatasetManager(&datasets);
        struct TRemove
        {
            ~TRemove()
            {
                SetKalvoraDatasetManager(nullptr);
                SetKalvoraSourceManager(nullptr);
            }
        } remove;
        TekKvObject *group = TekKalvoraManager::GetKvObject(QStringLiteral("3D Grids"));
        ASSERT_NE(group, nullptr);
        auto *tree = dynamic_cast<TekKalvoraManagerTree *>(KalvoraGlobal()->KalvoraManager());
        ASSERT_NE(tree, nullptr);
        tree->SelectNode(group->TreeNode());
        QAction *a = main.findChild<QAction *>(QStringLiteral("aKvObjectsNewGrid3D"));
        ASSERT_NE(a, nullptr);
        main.EnableDisable(true);
        EXPECT_TRUE(a->isEnabled()) << a->toolTip().toStdString();
        a->trigger();
        auto grids = TekKalvoraManager::GetKvObjectsOf<TekKvGrid3D>();
        ASSERT_EQ(grids.size(), 1u) << asked.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(grids[0]->Parent(), group);
        EXPECT_EQ(grids[0]->DisplayName(), QStringLiteral("New 3D Grid"));
        EXPECT_TRUE(grids[0]->Grid()->Empty());
        // Its property form is not in this build: the command is off and says so.
        tree->SelectNode(grids[0]->TreeNode());
        tree->Menus()->UpdateManagerActions();
        QAction *properties = tree->findChild<QAction *>(QStringLiteral("aManagerObjectProperties"));
        ASSERT_NE(properties, nullptr);
        EXPECT_FALSE(properties->isEnabled());
        EXPECT_EQ(properties->toolTip(),
                  QStringLiteral("Not available in this version: needs the 3D grid property form"));
        tree->SelectNode(group->TreeNode());
        tree->Menus()->UpdateManagerActions();
        EXPECT_TRUE(properties->isEnabled());

        // A new 3D result: a 3D grid object in "3D Grids" showing the file.
        const QString file = tempRoot.filePath(QStringLiteral("kriged.grd3"));
        WriteField(file, 0);
        TekKalvoraInterpolation settings(tempRoot.path());
        settings.FileName = file;
        settings.ObjectName = QStringLiteral("Kriged");
        settings.DatasetName = QStringLiteral("Kriged grid");
        ASSERT_NE(InterpolationResultObjects(), nullptr);
        InterpolationResultObjects()->Update3D(settings, false, {});
        EXPECT_EQ(settings.DestinationMode, TekInterpolationDest::idReplace);
        TekKvGrid3D *result = dynamic_cast<TekKvGrid3D *>(TekKalvoraManager::GetKvObject(QStringLiteral("Kriged")));
        ASSERT_NE(result, nullptr) << asked.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(result->Parent(), group);
        EXPECT_EQ(result->GridDatasetName(), QStringLiteral("Kriged grid"));
        ASSERT_EQ(result->Grid()->NumNodes(), 350);
        EXPECT_EQ(result->Grid()->GetValue(3, 2, 4), 423.0);
        const std::unique_ptr<TGrid> target =
            InterpolationResultObjects()->ReplaceTargetGrid(true, QStringLiteral("Kriged"));
        ASSERT_NE(target, nullptr);
        EXPECT_TRUE(target->SameGeometryAs(*result->Grid()));
        // The next run writes the same file again: the object shows the new values.
        WriteField(file, 1000);
        InterpolationResultObjects()->Update3D(settings, false, {});
        EXPECT_EQ(result->Grid()->GetValue(3, 2, 4), 1423.0);
        EXPECT_EQ(TekKalvoraManager::GetKvObjectsOf<TekKvGrid3D>().size(), 2u);
    }
    SetMessageDlgHandler(old);
    SetModalHandler(oldModal);
}
