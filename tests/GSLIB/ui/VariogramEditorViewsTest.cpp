// The variogram editor's windows on a session: the main view's structures,
// nugget and fit rules, the advanced settings dialog's lag arithmetic and
// structure input, and the simulation previews, each reached through the
// editor's own buttons; the main view's placement and column widths kept.
#include "kvGSLibPrograms.h"
#include "kvGSLibSession.h"
#include "kvKalvoraGlobal.h"
#include "kvUserQuestion.h"
#include "kvVariogramChart.h"
#include "kvVariogramEditor.h"
#include "qmCustomChart.h"
#include "qmStringGrid.h"
#include "TestUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace {

class VariogramEditorViews : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        TekGSLibProgram::SetProgramFolder(kvtest::binDir());
        FPrev = SetMessageDlgHandler([](const QString &, TMsgDlgType, TMsgDlgButtons) { return TModalResult::mrOk; });
        FSession = std::make_unique<TekGSLibSession>(nullptr, FDir.path());
    }
    void TearDown() override
    {
        SetMessageDlgHandler(FPrev);
        TekGSLibProgram::SetProgramFolder(QString());
    }
    // Shows the editor (defaults on) and runs AStep while it is open.
    void WithEditor(TVariogramEditorController &AController, std::function<void(TTfGSLibVariogramEditorView *)> AStep)
    {
        QTimer::singleShot(0, [&AController, AStep] {
            TTfGSLibVariogramEditorView *v = AController.View();
            AStep(v);
            v->accept();
        });
        AController.ShowModal(true);
    }
    template <class T> static T *Child(QWidget *AParent, const char *AName)
    {
        T *w = AParent->findChild<T *>(AName);
        EXPECT_NE(w, nullptr) << AName;
        return w;
    }

    QTemporaryDir FDir;
    std::unique_ptr<TekGSLibSession> FSession;
    TMessageDlgHandler FPrev;
};

// A session whose data file cannot be written: "Datafile not found: " and
// the file's name, and no editor.
TEST_F(VariogramEditorViews, NoDataFileShowsTheErrorAndOpensNoEditor)
{
    // The working folder lies below a plain file, so nothing can be written there.
    const QString blocker = FDir.filePath(QStringLiteral("plain"));
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TekGSLibSession session(nullptr, blocker + QStringLiteral("/work"));
    TqmCoords points;
    points.AddNew(1, 2, 3);
    session.CoordsAddNew(&points);
    QStringList said;
    SetMessageDlgHandler([&](const QString &AText, TMsgDlgType, TMsgDlgButtons) {
        said << AText;
        return TModalResult::mrOk;
    });
    // An editor shown would wait for the user here (the run's time limit ends it).
    EXPECT_EQ(EditSessionVariogram(&session, nullptr), 0);
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].startsWith(QStringLiteral("Datafile not found: "))) << said[0].toStdString();
    EXPECT_TRUE(said[0].endsWith(QStringLiteral("GSLIBData.dat"))) << said[0].toStdString();
}

TEST_F(VariogramEditorViews, MainViewStructuresNuggetAndFitRules)
{
    TVariogramEditorController c(nullptr, QString(), FSession.get());
    WithEditor(c, [&](TTfGSLibVariogramEditorView *v) {
        // Without data: one spherical structure of 100 and its model curve.
        EXPECT_EQ(v->windowTitle(), "Variogram Editor");
        EXPECT_EQ(v->StructureGrid()->RowCount(), 2);
        EXPECT_EQ(v->StructureGrid()->Cells(0, 1), "Spherical");
        EXPECT_EQ(v->Chart()->graphCount(), 3);
        EXPECT_EQ(v->Chart()->graph(0)->dataCount(), 0);
        EXPECT_GT(v->Chart()->graph(1)->dataCount(), 0);
        auto *show = Child<QPushButton>(v, "btnShowHide");
        EXPECT_EQ(show->text(), ">>");
        show->click();
        EXPECT_EQ(show->text(), "<<");
        auto *fit = Child<QPushButton>(v, "btnFit");
        EXPECT_TRUE(fit->isEnabled());

        // "Nugget:" at 0 gives 10; unchecked gives 0.
        auto *nugget = Child<QCheckBox>(v, "chkNugget");
        nugget->click();
        EXPECT_EQ(FSession->VarioMod()->VarioModSpecs()->Nugget(), 10);
        nugget->click();
        EXPECT_EQ(FSession->VarioMod()->VarioModSpecs()->Nugget(), 0);

        // Changing the contribution of the selected structure resets its
        // angles and ranges to the defaults.
        TekVarioModStructure *s = FSession->VarioMod()->Structures()->GetItem(0);
        s->SetHMax(123);
        s->SetAngle1(10);
        Child<QDoubleSpinBox>(v, "edtModContribution")->setValue(50);
        EXPECT_EQ(s->Contribution(), 50);
        EXPECT_EQ(s->HMax(), 2000);
        EXPECT_EQ(s->Angle1(), 90);

        // Cosine disables the fit; two structures disable it too.
        auto *type = Child<QComboBox>(v, "cbbModType");
        type->setCurrentText("Cosine");
        EXPECT_FALSE(fit->isEnabled());
        type->setCurrentText("Exponential");
        EXPECT_TRUE(fit->isEnabled());
        Child<QPushButton>(v, "btnAdd")->click();
        EXPECT_EQ(v->StructureGrid()->RowCount(), 3);
        EXPECT_FALSE(fit->isEnabled());
        // Delete with the title row selected does nothing; with a structure row it deletes.
        v->StructureGrid()->SetRow(0);
        Child<QPushButton>(v, "btnDelete")->click();
        EXPECT_EQ(FSession->VarioMod()->Structures()->Count(), 2);
        v->StructureGrid()->SetRow(2);
        Child<QPushButton>(v, "btnDelete")->click();
        EXPECT_EQ(FSession->VarioMod()->Structures()->Count(), 1);
    });
    // Opening again with a model: nothing recalculated, no structure added.
    WithEditor(c, [&](TTfGSLibVariogramEditorView *v) { EXPECT_EQ(v->StructureGrid()->RowCount(), 2); });
}

TEST_F(VariogramEditorViews, AdvancedDialogLagsAnisotropyAndPowerScale)
{
    TVariogramEditorController c(nullptr, QString(), FSession.get());
    WithEditor(c, [&](TTfGSLibVariogramEditorView *v) {
        Child<QPushButton>(v, "btnAdvanced")->click();
        TTfGSLibVariogramEditorAdvanced *a = c.AdvancedDialog();
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->windowTitle(), "Advanced Variogram Settings");
        // A second "Advanced..." keeps the one dialog.
        Child<QPushButton>(v, "btnAdvanced")->click();
        EXPECT_EQ(c.AdvancedDialog(), a);

        // "Use Value Pair Distance": 50 lags over 5000 give 100 and 50.
        QRadioButton *pair = nullptr, *lagTol = nullptr;
        for (QRadioButton *r : a->findChildren<QRadioButton *>()) {
            if (r->text() == "Use Value Pair Distance")
                pair = r;
            if (r->text() == "Use Lag and Tolerance")
                lagTol = r;
        }
        ASSERT_TRUE(pair && lagTol);
        pair->setChecked(true);
        Child<QSpinBox>(a, "edtExpLags")->setValue(50);
        Child<QDoubleSpinBox>(a, "edtLagTotalDistance")->setValue(5000);
        EXPECT_DOUBLE_EQ(Child<QDoubleSpinBox>(a, "edtExpLagSeparation")->value(), 100);
        EXPECT_DOUBLE_EQ(Child<QDoubleSpinBox>(a, "edtExpLagTolerance")->value(), 50);
        EXPECT_EQ(Child<QSpinBox>(a, "edtModLags")->value(), 50);
        lagTol->setChecked(true);
        Child<QSpinBox>(a, "edtExpLags")->setValue(30);
        EXPECT_DOUBLE_EQ(Child<QDoubleSpinBox>(a, "edtLagTotalDistance")->value(), 3000);
        EXPECT_DOUBLE_EQ(Child<QDoubleSpinBox>(a, "edtModLagSeparation")->value(), 100);
        // Nothing reaches the session before a calculation button.
        EXPECT_NE(FSession->VarioExp()->VarioExpSpecs()->Lags(), 30);
        Child<QPushButton>(a, "btnCalculate")->click();
        EXPECT_EQ(FSession->VarioExp()->VarioExpSpecs()->Lags(), 30);
        EXPECT_DOUBLE_EQ(FSession->VarioExp()->VarioExpSpecs()->LagSeparation(), 100);

        // Without anisotropy a new structure takes HMax for every range and no angles.
        Child<QComboBox>(a, "cbbModType")->setCurrentText("Spherical");
        Child<QDoubleSpinBox>(a, "edtModAHMax")->setValue(800);
        Child<QPushButton>(a, "btnAddNewStructure")->click();
        ASSERT_EQ(FSession->VarioMod()->Structures()->Count(), 2);
        const TekVarioModStructure *s = FSession->VarioMod()->Structures()->GetItem(1);
        EXPECT_EQ(s->HMax(), 800);
        EXPECT_EQ(s->HMin(), 800);
        EXPECT_EQ(s->HVert(), 800);
        EXPECT_EQ(s->Angle1(), 0);
        // The main view hears the change too.
        EXPECT_EQ(v->StructureGrid()->RowCount(), 3);

        // Power: the scale field only, 0 to 2.
        Child<QComboBox>(a, "cbbModType")->setCurrentText("Power");
        EXPECT_EQ(Child<QGroupBox>(a, "grpModRAnge")->title(), "Power Scale");
        EXPECT_EQ(Child<QDoubleSpinBox>(a, "edtModAHMax")->maximum(), kvPowerScaleMax);
        EXPECT_EQ(Child<QDoubleSpinBox>(a, "edtModAHMax")->minimum(), kvPowerScaleMin);
        // In 2D the trimming and the dips are off.
        EXPECT_FALSE(Child<QDoubleSpinBox>(a, "edtExpDip")->isEnabled());
        a->close();
        QApplication::processEvents();
        EXPECT_EQ(c.AdvancedDialog(), nullptr);
    });
}

// Every power scale the advanced dialog lets through is one vmodel accepts:
// the field stops short of 0 and 2, and each added structure gets a model curve.
TEST_F(VariogramEditorViews, PowerScaleTheDialogAcceptsIsOneTheProgramsRun)
{
    struct Case
    {
        double Typed, Stored;
    };
    const Case cases[] = {
        {0, kvPowerScaleMin}, {-1, kvPowerScaleMin},     {0.001, 0.001},      {1.5, 1.5}, {1.999, 1.999},
        {2, kvPowerScaleMax}, {2.0004, kvPowerScaleMax}, {7, kvPowerScaleMax}};
    TVariogramEditorController c(nullptr, QString(), FSession.get());
    WithEditor(c, [&](TTfGSLibVariogramEditorView *v) {
        Child<QPushButton>(v, "btnAdvanced")->click();
        TTfGSLibVariogramEditorAdvanced *a = c.AdvancedDialog();
        ASSERT_NE(a, nullptr);
        TekVarioModStructures *st = FSession->VarioMod()->Structures();
        for (const Case &k : cases) {
            SCOPED_TRACE(k.Typed);
            Child<QComboBox>(a, "cbbModType")->setCurrentText("Power");
            auto *scale = Child<QDoubleSpinBox>(a, "edtModAHMax");
            scale->setValue(k.Typed);
            EXPECT_DOUBLE_EQ(scale->value(), k.Stored);
            FSession->VarioMod()->VarioLags()->Clear();
            const int before = st->Count();
            Child<QPushButton>(a, "btnAddNewStructure")->click();
            ASSERT_EQ(st->Count(), before + 1);
            EXPECT_DOUBLE_EQ(st->GetItem(st->Count() - 1)->HMax(), k.Stored);
            // vmodel ran on the model and gave its lags back.
            EXPECT_GT(FSession->VarioMod()->VarioLags()->Count(), 0);
        }
        a->close();
        QApplication::processEvents();
    });
}

TEST_F(VariogramEditorViews, SimulationPreviewsPaintTheirOwnRuns)
{
    TVariogramEditorController c(nullptr, QString(), FSession.get());
    WithEditor(c, [&](TTfGSLibVariogramEditorView *v) {
        FSession->VarioMod()->Structures()->GetItem(0)->SetHMax(300);
        Child<QPushButton>(v, "btnSimulation")->click();
        Child<QPushButton>(v, "btnSimulation")->click();
        ASSERT_EQ(c.SimulationDialogs().size(), 2u);
        auto it = c.SimulationDialogs().begin();
        TTfGSLibVariogramSimulationView *first = it->second;
        TTfGSLibVariogramSimulationView *second = std::next(it)->second;
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->windowTitle(), "Variogram Simulation (SGSIM)");
        // Each ran once at opening: a 100 x 100 grid of 1 x 1 cells over 0..100.
        const QString stats = first->StatisticsText();
        for (const char *line : {"X.Min: 0.0", "X.Max: 100.0", "X.Cell.Size: 1.0", "X.Cell.Num: 100.0", "Y.Max: 100.0"})
            EXPECT_TRUE(stats.contains(line)) << line << "\n" << stats.toStdString();
        // A larger scale in the second: only the second repaints.
        Child<QDoubleSpinBox>(second, "edtAreaScale")->setValue(1000);
        second->Simulate();
        EXPECT_TRUE(second->StatisticsText().contains("X.Max: 1000.0"));
        EXPECT_TRUE(second->StatisticsText().contains("X.Cell.Size: 10.0"));
        EXPECT_EQ(first->StatisticsText(), stats);
        first->close();
        QApplication::processEvents();
        EXPECT_EQ(c.SimulationDialogs().size(), 1u);
    });
}

// The label of a form row's field.
QWidget *RowLabel(QWidget *AField)
{
    auto *form = qobject_cast<QFormLayout *>(AField->parentWidget()->layout());
    return form ? form->labelForField(AField) : nullptr;
}

// A field that means nothing in the mode or with the setting chosen is greyed
// with its label: the preview's "Vertical Scale (Z):" and "Active Z:" outside
// 3D, the chart editor's "Min:" and "Max:" while the axis scales itself.
TEST_F(VariogramEditorViews, FieldsThatMeanNothingAreGreyedWithTheirLabels)
{
    for (const TekGSLibMode mode : {TekGSLibMode::gsli2D, TekGSLibMode::gsli3D}) {
        const bool is3D = mode == TekGSLibMode::gsli3D;
        SCOPED_TRACE(is3D ? "3D" : "2D");
        FSession->SetMode(mode);
        TVariogramEditorController c(nullptr, QString(), FSession.get());
        WithEditor(c, [&](TTfGSLibVariogramEditorView *v) {
            Child<QPushButton>(v, "btnSimulation")->click();
            ASSERT_EQ(c.SimulationDialogs().size(), 1u);
            TTfGSLibVariogramSimulationView *preview = c.SimulationDialogs().begin()->second;
            ASSERT_NE(preview, nullptr);
            EXPECT_EQ(preview->layout()->sizeConstraint(), QLayout::SetFixedSize);
            for (const char *name : {"edtVerticalScale", "seAtZ"}) {
                auto *field = Child<QDoubleSpinBox>(preview, name);
                QWidget *label = RowLabel(field);
                ASSERT_NE(label, nullptr) << name;
                EXPECT_EQ(field->isEnabled(), is3D) << name;
                EXPECT_EQ(label->isEnabled(), is3D) << name;
            }
            preview->close();
            QApplication::processEvents();
            if (is3D)
                return;
            // "Properties..." of the chart's pop-up menu opens the chart editor.
            bool edited = false;
            QTimer::singleShot(0, [&] {
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                ASSERT_NE(menu, nullptr);
                QAction *properties = nullptr;
                for (QAction *a : menu->actions())
                    if (a->text() == QLatin1String("Properties..."))
                        properties = a;
                ASSERT_NE(properties, nullptr);
                QTimer::singleShot(0, [&] {
                    auto *dlg = qobject_cast<TfGSLibVariogramChartEditor *>(QApplication::activeModalWidget());
                    ASSERT_NE(dlg, nullptr);
                    EXPECT_EQ(dlg->windowTitle(), "Variogram Chart Editor");
                    EXPECT_EQ(dlg->layout()->sizeConstraint(), QLayout::SetFixedSize);
                    for (const bool autoScale : {true, false, true}) {
                        for (const char *box : {"cbLeftAuto", "cbBottomAuto"})
                            Child<QCheckBox>(dlg, box)->setChecked(autoScale);
                        for (const char *name : {"seLeftMin", "seLeftMax", "seBottomMin", "seBottomMax"}) {
                            auto *field = Child<QDoubleSpinBox>(dlg, name);
                            QWidget *label = RowLabel(field);
                            ASSERT_NE(label, nullptr) << field->objectName().toStdString();
                            EXPECT_EQ(field->isEnabled(), !autoScale) << field->objectName().toStdString();
                            EXPECT_EQ(label->isEnabled(), !autoScale) << field->objectName().toStdString();
                        }
                    }
                    edited = true;
                    dlg->reject();
                });
                properties->trigger();
                menu->close();
            });
            emit v->Chart()->customContextMenuRequested(QPoint(10, 10));
            EXPECT_TRUE(edited);
        });
    }
}

} // namespace

// The editor comes back where the user left it, with the structure grid's
// column widths.
TEST_F(VariogramEditorViews, MainViewKeepsItsPlacementAndStructureColumnWidths)
{
    QTemporaryDir home;
    TekKalvoraGlobal global{QStringLiteral("Kalvora3DTest"), home.path()};
    ASSERT_NE(ProgramRegistry(), nullptr);
    {
        TVariogramEditorController c(nullptr, QString(), FSession.get());
        WithEditor(c, [&](TTfGSLibVariogramEditorView *v) {
            v->move(120, 80);
            v->StructureGrid()->setColumnWidth(0, 140);
            v->StructureGrid()->setColumnWidth(3, 66);
        });
    }
    TVariogramEditorController again(nullptr, QString(), FSession.get());
    WithEditor(again, [&](TTfGSLibVariogramEditorView *v) {
        EXPECT_EQ(v->pos(), QPoint(120, 80));
        EXPECT_EQ(v->StructureGrid()->columnWidth(0), 140);
        EXPECT_EQ(v->StructureGrid()->columnWidth(3), 66);
    });
}

// "Advanced..." opens its dialog where the user left it, with the structure
// grid's column widths.
TEST_F(VariogramEditorViews, AdvancedDialogKeepsItsPlacementAndStructureColumnWidths)
{
    QTemporaryDir home;
    TekKalvoraGlobal global{QStringLiteral("Kalvora3DTest"), home.path()};
    ASSERT_NE(ProgramRegistry(), nullptr);
    const auto withAdvanced = [&](const std::function<void(TTfGSLibVariogramEditorAdvanced *)> &AStep) {
        TVariogramEditorController c(nullptr, QString(), FSession.get());
        WithEditor(c, [&](TTfGSLibVariogramEditorView *v) {
            Child<QPushButton>(v, "btnAdvanced")->click();
            TTfGSLibVariogramEditorAdvanced *a = c.AdvancedDialog();
            ASSERT_NE(a, nullptr);
            AStep(a);
            a->close();
            QApplication::processEvents();
        });
    };
    // A place on the screen, where a restored dialog is left.
    QPoint place;
    withAdvanced([&place](TTfGSLibVariogramEditorAdvanced *a) {
        const QRect screen = a->screen()->availableGeometry();
        place = QPoint(screen.left() + std::max(0, screen.width() - a->frameGeometry().width()) / 2, screen.top() + 90);
        a->move(place);
        auto *grid = Child<QTableWidget>(a, "sgModStructures");
        grid->setColumnWidth(0, 130);
        grid->setColumnWidth(5, 71);
        grid->setColumnWidth(7, 59);
    });
    withAdvanced([&place](TTfGSLibVariogramEditorAdvanced *a) {
        EXPECT_EQ(a->pos(), place);
        auto *grid = Child<QTableWidget>(a, "sgModStructures");
        EXPECT_EQ(grid->columnWidth(0), 130);
        EXPECT_EQ(grid->columnWidth(5), 71);
        EXPECT_EQ(grid->columnWidth(7), 59);
    });
}
