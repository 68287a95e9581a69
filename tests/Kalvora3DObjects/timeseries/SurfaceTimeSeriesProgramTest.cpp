// The surface time series in the program: New Object makes one and opens its
// property form; choosing the dataset there and loading a step shows it.
#include "SurfaceTimeSeriesFixture.h"
#include "kvAppDialogs.h"
#include "kvDatasetFrames.h"
#include "kvKalvoraManagerTree.h"
#include "kvMainForm.h"
#include "kvProgramClasses.h"
#include "kvProgramManagers.h"
#include "kvProgramWindow.h"
#include "kvSurfaceTimeSeriesEditor.h"
#include "kvUserQuestion.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>

// Drives the real main window from the menu action to the closed form. The dataset has to be
// registered before the action runs, because the form's list is searched for it by name.
TEST(SurfaceTimeSeriesProgram, NewObjectOpensItsFormWhichLoadsAStep)
{
    kvtest::TProgramAnswers answers(TModalResult::mrOk);
    QStringList &asked = answers.Asked;
    QTemporaryDir tempRoot;
    {
        // The inner block ends the window and its managers while the temporary folder and the
        // recorded answers still exist.
        kvtest::TProgramWindow program(tempRoot.path());
        TfMain &main = program.Main;
        ProjectSettings()->SceneExtent() = TqmExtent(0, 1000, 0, 1000);
        kvtest::TOwnManagers managers(tempRoot.path());
        TekKalvoraSourceManager &sources = managers.Sources;
        TekKalvoraDatasetManager &datasets = managers.Datasets;
        for (int s = 0; s < tstest::kSteps; ++s)
            tstest::SurfaceTimeSeriesTest::WriteStepGrid(tempRoot.filePath(QStringLiteral("step%1.grd").arg(s)), s);
        ASSERT_TRUE(
            kvtest::writeFile(tempRoot.filePath(QStringLiteral("schema.ini")), "[series.csv]\nFormat=CSVDelimited\n"));
        const QString table = tempRoot.filePath(QStringLiteral("series.csv"));
        ASSERT_TRUE(kvtest::writeFile(table, "FileName,Year,Month,Day,Hour,Minute,Second,MilliSecond,Text\n"
                                             "step0.grd,2024,5,1,0,0,0,0,a\nstep1.grd,2024,5,2,0,0,0,0,b\n"
                                             "step2.grd,2024,5,3,0,0,0,0,c\nstep3.grd,2024,5,4,0,0,0,0,d\n"));
        TekKvSource *src = sources.AddNewSource(TekKvSourceType::stCSV);
        src->SetSourceName(QStringLiteral("Series"));
        src->SetSourceSubType(TekKvSourceSubType::sstCSVCSV);
        src->SetSource(table);
        auto d = std::make_unique<TekKvDatasetGridTS>();
        d->SetDatasetName(QStringLiteral("Heads"));
        d->SetSourceName(QStringLiteral("Series"));
        // The range 1..3 gives three positions, 0..2, so position p stands for dataset step p + 1.
        // This offset is what the checks on the loaded step rely on.
        d->UseAllSteps = false;
        d->FirstStep = 1;
        d->LastStep = 3;
        // Ownership is handed over here, so the dataset is fully set up beforehand and d is not
        // used again.
        datasets.Add(std::move(d));

        TekKvObject *group = TekKalvoraManager::GetKvObject(QStringLiteral("Data"));
        ASSERT_NE(group, nullptr);
        auto *tree = dynamic_cast<TekKalvoraManagerTree *>(KalvoraGlobal()->KalvoraManager());
        ASSERT_NE(tree, nullptr);
        // The group is selected and the actions are refreshed before the trigger, since a disabled
        // QAction ignores trigger().
        tree->SelectNode(group->TreeNode());
        QAction *create = main.findChild<QAction *>(QStringLiteral("aKvObjectsNewSurfaceTimeSeries"));
        ASSERT_NE(create, nullptr);
        main.EnableDisable(true);
        ASSERT_TRUE(create->isEnabled()) << create->toolTip().toStdString();
        create->trigger();
        const auto all = TekKalvoraManager::GetKvObjectsOf<TekKvSurfaceTimeSeries>();
        ASSERT_EQ(all.size(), 1u) << asked.join(QLatin1Char('|')).toStdString();
        TekKvSurfaceTimeSeries *o = all[0];
        // Set before any step is loaded, so that cached grids go to the temporary folder.
        o->CacheManager()->SetCacheFolder(tempRoot.path());
        EXPECT_EQ(o->DisplayName(), QStringLiteral("New Surface Time Series"));
        // QPointer turns null by itself when the form is deleted; the check after OK depends on
        // that, where a plain pointer would dangle.
        QPointer<TfKvSurfaceTimeSeriesEditor> form = dynamic_cast<TfKvSurfaceTimeSeriesEditor *>(o->Editor());
        ASSERT_FALSE(form.isNull()) << "New Object opens the series' form";

        // Choosing the dataset gives the form the dataset's steps at once.
        QComboBox *c = form->frDatasetGridTS->cbDataset;
        // findText returns -1 for a missing name, which would select nothing. The choice reaches
        // the series at once, without Apply or OK.
        c->setCurrentIndex(c->findText(QStringLiteral("Heads")));
        EXPECT_EQ(o->GridTSDatasetName(), QStringLiteral("Heads"));
        // Three steps counted from 0 end at position 2.
        EXPECT_EQ(form->seStep->maximum(), 2);
        form->seStep->setValue(2);
        form->bLoadStep->click();
        ASSERT_NE(o->LoadedStep(2), nullptr) << asked.join(QLatin1Char('|')).toStdString();
        // Position 2 must hold dataset step 3, whose node (0, 0) is 300.25; a mix-up of position
        // and step number would give 200.25.
        tstest::SurfaceTimeSeriesTest::ExpectStepValues(o->LoadedStep(2)->Grid(), 3);
        // The transparent colour waits for its box, and says so.
        if (form->cbTransparentColor->isChecked())
            form->cbTransparentColor->click();
        // The box is unticked at this point whatever its state was before, so the click further
        // down ticks it again.
        EXPECT_FALSE(form->bTransparentColor->isEnabled());
        EXPECT_EQ(form->bTransparentColor->toolTip(),
                  QStringLiteral("Tick \"Apply Transparent Color\" to choose the colour"));
        form->cbTransparentColor->click();
        EXPECT_TRUE(form->bTransparentColor->isEnabled());
        EXPECT_TRUE(form->bTransparentColor->toolTip().isEmpty());
        form->bOK->click();
        // No event loop runs here, so a deletion requested with deleteLater would stay pending;
        // sending the DeferredDelete events by hand carries it out before the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isNull()) << "OK closes the form";
        // The series must have dropped its link as well, or it would keep pointing at a deleted
        // form.
        EXPECT_EQ(o->Editor(), nullptr);
    }
}
