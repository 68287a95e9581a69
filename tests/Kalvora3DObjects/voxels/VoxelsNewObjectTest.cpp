// Voxel models are made from the object manager's New Object menu: the
// command is enabled, makes an empty model under the selected group and opens
// the "Voxels" form, through which the model gets its voxel dataset.
#include "kvAppDialogs.h"
#include "kvDatasetManager.h"
#include "kvDatasetVoxels.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerTree.h"
#include "kvMainForm.h"
#include "kvProgramClasses.h"
#include "kvUserQuestion.h"
#include "kvVoxels.h"
#include "kvVoxelsEditor.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(VoxelsNewObject, NewObjectMenuMakesAModelThatTakesAVoxelDataset)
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
        TekKalvoraDatasetManager datasets;
        TekKalvoraDatasetManager *before = KalvoraDatasetManager();
        SetKalvoraDatasetManager(&datasets);
        struct TRestore
        {
            TekKalvoraDatasetManager *Manager;
            ~TRestore() { SetKalvoraDatasetManager(Manager); }
        } restore{before};
        auto ds = std::make_unique<TekKvDatasetVoxels>();
        ds->SetDatasetName(QStringLiteral("Geology voxels"));
        datasets.Add(std::move(ds));

        auto *tree = dynamic_cast<TekKalvoraManagerTree *>(KalvoraGlobal()->KalvoraManager());
        ASSERT_NE(tree, nullptr);
        TekKvObject *group = TekKalvoraManager::Scene()->KvRootObject();
        ASSERT_NE(group, nullptr);
        ASSERT_NE(group->TreeNode(), nullptr);
        tree->SelectNode(group->TreeNode());
        QAction *a = main.findChild<QAction *>(QStringLiteral("aKvObjectsNewVoxels"));
        ASSERT_NE(a, nullptr);
        main.EnableDisable(true);
        EXPECT_TRUE(a->isEnabled()) << a->toolTip().toStdString();
        a->trigger();
        const auto models = TekKalvoraManager::GetKvObjectsOf<TekKvVoxels>();
        ASSERT_EQ(models.size(), 1u) << asked.join(QLatin1Char('|')).toStdString();
        TekKvVoxels *model = models[0];
        EXPECT_EQ(model->Parent(), group);
        EXPECT_EQ(model->DisplayName(), QStringLiteral("New Voxels"));
        EXPECT_EQ(model->Voxels().VoxelDict().Count(), 0);

        auto *form = dynamic_cast<TfKvVoxelsEditor *>(model->Editor());
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("Voxels"))) << form->windowTitle().toStdString();
        ASSERT_EQ(form->cbDataset->count(), 1);
        form->cbDataset->setCurrentIndex(-1);
        EXPECT_FALSE(form->Apply()); // no dataset chosen: the form stays as it is
        EXPECT_EQ(asked.last(), QStringLiteral("Select a voxel dataset"));
        form->cbDataset->setCurrentIndex(0);
        form->leName->setText(QStringLiteral("Geology"));
        EXPECT_TRUE(form->Apply());
        EXPECT_EQ(model->DatasetName(), QStringLiteral("Geology voxels"));
        EXPECT_EQ(model->DisplayName(), QStringLiteral("Geology"));
        // The dataset has no source: a refresh keeps the (empty) model.
        EXPECT_TRUE(model->RefreshData());
        EXPECT_EQ(model->Voxels().VoxelDict().Count(), 0);
    }
    SetMessageDlgHandler(old);
    SetModalHandler(oldModal);
}
