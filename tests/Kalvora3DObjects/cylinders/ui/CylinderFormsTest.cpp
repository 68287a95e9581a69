// The pseudo well's chart window against the grids at the well, and the
// property forms of vertical cylinders and pseudo wells through Apply, OK and
// closing.
#include "PseudoWellFixture.h"
#include "kvObjectEditors.h"
#include "kvCylinderForms.h"
#include "kvKalvoraGlobal.h"
#include "kvPseudoWellsForm.h"
#include "qmCustomChart.h"
#include "qmRegistry.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace pseudowelltest;

namespace {

double GridValue(int i, int, int k)
{
    return 10.0 * k + i;
}

// The label texts of an axis with text labels, by position.
QMap<double, QString> Labels(QCPAxis *AAxis)
{
    auto ticker = AAxis->ticker().dynamicCast<QCPAxisTickerText>();
    return ticker ? ticker->ticks() : QMap<double, QString>();
}

class CylinderForms : public ::testing::Test
{
protected:
    void SetUp() override { InstallCylinderForms(); }
    void TearDown() override
    {
        KvObjectEditors().RegisterOf<TekKvPseudoWell>(TekKvPseudoWell::ChartEditorKey(), nullptr);
        KvObjectEditors().RegisterOf<TekKvPseudoWell>(QStringLiteral("TekKvPseudoWell"), nullptr);
        KvObjectEditors().RegisterOf<TekKvCylinderZ>(QStringLiteral("TekKvCylinderZ"), nullptr);
    }
};

} // namespace

// The window draws one polygon per block where the grid has a value at the
// well, in its colour, labels the columns and the surface lines, and is the
// same window at the next showing with the well's new data.
TEST_F(CylinderForms, ChartWindowDrawsTheGridsAtTheWell)
{
    Project p;
    TekKvGrid3D *grid = p.AddGrid3D(QStringLiteral("Porosity"), GridValue);
    TekKvSurface *top =
        p.AddSurface(QStringLiteral("Top"), kv::rgbColor(0, 0, 200), [](double x, double) { return 0.1 * (x - 900); });
    TekKvPseudoWell *well = p.AddWell(1021, 2032, -35, 15);
    well->SetDisplayName(QStringLiteral("PW 7"));
    well->IsFirstTimeCreated = true;
    well->ShowOrUpdateChart();
    well->IsFirstTimeCreated = false;
    auto *form = dynamic_cast<TekKvPseudoWellsForm *>(well->WellsChart());
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("PW 7"));
    // Nodes at -30 .. 20 (Trunc(-3.5) = -3, Round(1.5) = 2).
    ASSERT_EQ(form->BlockSeries().size(), 6u);
    for (std::size_t b = 0; b < 6; ++b) {
        const double z = -30 + 10.0 * b;
        QCPCurve *curve = form->BlockSeries()[b];
        EXPECT_EQ(curve->name(), QStringLiteral("Porosity"));
        bool found = false;
        const QCPRange keys = curve->getKeyRange(found);
        const QCPRange values = curve->getValueRange(found);
        EXPECT_DOUBLE_EQ(keys.lower, 0.94);
        EXPECT_DOUBLE_EQ(keys.upper, 1.06);
        EXPECT_DOUBLE_EQ(values.lower, z - 5);
        EXPECT_DOUBLE_EQ(values.upper, z + 5);
        const double v = grid->Grid()->GetValueAt(1021, 2032, z, false);
        EXPECT_EQ(curve->brush().color(), kv::toQColor(grid->ColorScale()->GetColor(v))) << z;
        EXPECT_EQ(curve->pen().style(), Qt::NoPen);
    }
    QCPAxis *bottom = form->cGrid->BottomAxis();
    EXPECT_EQ(Labels(bottom).value(1), QStringLiteral("Porosity"));
    EXPECT_EQ(bottom->label(), QStringLiteral("(1021; 2032)"));
    EXPECT_DOUBLE_EQ(bottom->range().upper, 2);
    EXPECT_DOUBLE_EQ(form->cGrid->RightAxis()->range().lower, -35);
    EXPECT_DOUBLE_EQ(form->cGrid->LeftAxis()->range().upper, 15);
    EXPECT_EQ(form->cGrid->RightAxis()->label(), QStringLiteral("Elevation"));
    EXPECT_EQ(form->cGrid->LeftAxis()->label(), QStringLiteral("Surfaces"));
    double e = 0;
    ASSERT_TRUE(top->ElevationAt(1021, 2032, e, true));
    ASSERT_EQ(form->LineSeries().size(), 1u);
    QCPGraph *line = form->LineSeries()[0];
    EXPECT_EQ(line->pen().style(), Qt::DashLine);
    EXPECT_EQ(line->pen().color(), QColor(0, 0, 200));
    ASSERT_EQ(line->data()->size(), 3); // x = 0, 1, 2
    EXPECT_DOUBLE_EQ(line->data()->at(2)->value, e);
    EXPECT_EQ(Labels(form->cGrid->LeftAxis()).value(e), QStringLiteral("Top"));

    // Moved and shown again: the same window, the new column.
    well->SetEasting(1500); // off the grid and the surface
    well->ShowOrUpdateChart();
    EXPECT_EQ(well->WellsChart(), form);
    EXPECT_TRUE(form->BlockSeries().empty());
    EXPECT_TRUE(form->LineSeries().empty());
    EXPECT_EQ(Labels(bottom).value(1), QStringLiteral("Porosity")); // the empty column keeps its label
    // No surface line: one empty label far below keeps numbers off the left axis.
    EXPECT_EQ(Labels(form->cGrid->LeftAxis()), (QMap<double, QString>{{-9999, QString()}}));

    delete well;
}

struct TEditCase
{
    const char *Name;
    double X, Y, MinZ, MaxZ, Top, Bottom;
    int Slices;
    double Opacity;
    bool Valid;
};

// The fields reach the object through Apply; a Z range upside down is refused
// with a message and leaves the object as it was; OK closes only a valid form.
TEST_F(CylinderForms, VerticalCylinderFormAppliesItsFields)
{
    const TEditCase cases[] = {
        {"all fields", 1200.5, 2300.25, -20, 80, 6, 9, 24, 0.4, true},
        {"flat cylinder", 1000, 2000, 15, 15, 3, 3, 3, 1, true},
        {"max below min", 1000, 2000, 50, 10, 3, 3, 8, 1, false},
    };
    for (const TEditCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Project p;
        auto *cyl = new TekKvCylinderZ(p.Root);
        p.Root->AddChild(cyl);
        cyl->SetMinMaxZ(0, 100);
        cyl->ShowEditor();
        auto *form = dynamic_cast<TfKvCylinderZEditor *>(cyl->Editor());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle().left(17), QStringLiteral("Vertical Cylinder"));
        EXPECT_DOUBLE_EQ(form->seMaxZ->value(), 100);
        form->eName->setText(QStringLiteral("Marker"));
        form->seX->setValue(c.X);
        form->seY->setValue(c.Y);
        form->seMinZ->setValue(c.MinZ);
        form->seMaxZ->setValue(c.MaxZ);
        form->seTopRadius->setValue(c.Top);
        form->seBottomRadius->setValue(c.Bottom);
        form->seSlices->setValue(c.Slices);
        form->seOpacity->setValue(c.Opacity);
        form->SetPanelColor(kv::rgbColor(10, 200, 30));
        form->bApply->click();
        if (c.Valid) {
            EXPECT_TRUE(p.Messages.isEmpty());
            EXPECT_EQ(cyl->DisplayName(), QStringLiteral("Marker"));
            EXPECT_NEAR(cyl->Easting(), c.X, 1e-9);
            EXPECT_NEAR(cyl->Northing(), c.Y, 1e-9);
            EXPECT_DOUBLE_EQ(cyl->MinZ(), c.MinZ);
            EXPECT_DOUBLE_EQ(cyl->MaxZ(), c.MaxZ);
            EXPECT_DOUBLE_EQ(cyl->GLCylinder()->TopRadius(), c.Top);
            EXPECT_DOUBLE_EQ(cyl->GLCylinder()->BottomRadius(), c.Bottom);
            EXPECT_EQ(cyl->GLCylinder()->Slices(), c.Slices);
            const auto &front = cyl->GLCylinder()->Material().FrontProperties();
            EXPECT_NEAR(front.DiffuseAlpha(), c.Opacity, 1e-6);
            EXPECT_NEAR(front.Ambient().g(), 200 / 255.0, 1e-6);
            EXPECT_EQ(cyl->ProfileColor(), kv::rgbColor(10, 200, 30));
            ASSERT_FALSE(p.Manager.Changed.empty());
            EXPECT_EQ(p.Manager.Changed.back(), cyl);
        } else {
            EXPECT_EQ(p.Messages, QStringList{QStringLiteral("MaxZ must be greater than MinZ")});
            EXPECT_EQ(cyl->DisplayName(), QStringLiteral("New Vertical Cylinder"));
            EXPECT_DOUBLE_EQ(cyl->MinZ(), 0);
            EXPECT_DOUBLE_EQ(cyl->MaxZ(), 100);
        }
        QPointer<QObject> editor = cyl->Editor();
        form->bOK->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(editor.isNull(), c.Valid);
        EXPECT_EQ(cyl->Editor() == nullptr, c.Valid);
        cyl->CloseEditor();
    }
}

// The pseudo-well form offers the enabled grids and surfaces with their
// stored checks, writes the handle, bar width and checks back, drops an
// object that is gone, and keeps the Z range for new wells when it closes,
// valid or not.
TEST_F(CylinderForms, PseudoWellFormChoicesHandleAndClosing)
{
    Project p;
    TekKvGrid3D *a = p.AddGrid3D(QStringLiteral("A"), GridValue);
    TekKvGrid3D *b = p.AddGrid3D(QStringLiteral("B"), GridValue);
    TekKvSurface *s = p.AddSurface(QStringLiteral("S"), 0, [](double, double) { return 3.0; });
    TekKvPseudoWell *well = p.AddWell(1021, 2032, -35, 15);
    well->List3DGridsUID = {a->UidString()};
    well->ListChecked3DGrids = {true};
    well->ShowEditor();
    auto *form = dynamic_cast<TfKvPseudoWellEditor *>(well->Editor());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle().left(11), QStringLiteral("Pseudo Well"));
    ASSERT_EQ(form->cb3DGrids.size(), 2u); // B (last in the scene) first
    EXPECT_EQ(form->cb3DGrids[0]->text(), QStringLiteral("B"));
    EXPECT_FALSE(form->cb3DGrids[0]->isChecked());
    EXPECT_TRUE(form->cb3DGrids[1]->isChecked());
    ASSERT_EQ(form->cb2DGrids.size(), 1u);
    EXPECT_FALSE(form->cb2DGrids[0]->isChecked());
    EXPECT_FALSE(form->pcData->isTabEnabled(form->pcData->indexOf(form->tsSLayers)));
    EXPECT_FALSE(form->pcData->tabToolTip(form->pcData->indexOf(form->tsSLayers)).isEmpty());

    form->cb3DGrids[0]->setChecked(true);
    form->cb2DGrids[0]->setChecked(true);
    form->cbHandleVisible->setChecked(false);
    form->seHandleSize->setValue(22);
    form->seBarWidth->setValue(30);
    form->bApply->click();
    EXPECT_EQ(well->List3DGridsUID, (QStringList{b->UidString(), a->UidString()}));
    EXPECT_EQ(well->ListChecked3DGrids, (std::vector<bool>{true, true}));
    EXPECT_EQ(well->List2DGridsUID, (QStringList{s->UidString()}));
    EXPECT_EQ(well->ListChecked2DGrids, (std::vector<bool>{true}));
    EXPECT_FALSE(well->HandlesVisible());
    EXPECT_DOUBLE_EQ(well->HandlesSize(), 22);
    EXPECT_EQ(well->BarWidth, 30);

    // A grid that is gone drops from the offer and from the stored choice.
    delete b;
    form->InitControls();
    ASSERT_EQ(form->cb3DGrids.size(), 1u);
    EXPECT_EQ(form->cb3DGrids[0]->text(), QStringLiteral("A"));
    form->bApply->click();
    EXPECT_EQ(well->List3DGridsUID, (QStringList{a->UidString()}));

    // "Show/Update Chart" applies and shows the chart of the checked objects.
    form->btShowChart->click();
    auto *chart = dynamic_cast<TekKvPseudoWellsForm *>(well->WellsChart());
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->isVisible());
    ASSERT_EQ(chart->Content().Columns.size(), 1u);
    EXPECT_EQ(chart->Content().Columns[0].Title, QStringLiteral("A"));
    EXPECT_EQ(chart->Content().Lines.size(), 1u);
    // "Save As Default" makes it the program's template.
    form->bSaveDefault->click();
    EXPECT_EQ(KalvoraGlobal()->DefaultPseudoWell(), well);

    // OK with the range upside down: the message, no change, and the form closes.
    form->seMinZ->setValue(40);
    form->seMaxZ->setValue(20);
    form->cb3DGrids[0]->setChecked(false);
    QPointer<QObject> editor = well->Editor();
    form->bOK->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(p.Messages, QStringList{QStringLiteral("MaxZ must be greater than MinZ")});
    EXPECT_TRUE(editor.isNull());
    EXPECT_DOUBLE_EQ(well->MinZ(), -35);
    // Closing stores the checks and the form's Z range for new wells.
    EXPECT_EQ(well->ListChecked3DGrids, (std::vector<bool>{false}));
    TqmRegistry *reg = ProgramRegistry();
    ASSERT_NE(reg, nullptr);
    EXPECT_DOUBLE_EQ(reg->GetValue(QStringLiteral("\\PseudoWell"), QStringLiteral("PseudoWellMinZ"), 0.0), 40);
    EXPECT_DOUBLE_EQ(reg->GetValue(QStringLiteral("\\PseudoWell"), QStringLiteral("PseudoWellMaxZ"), 0.0), 20);
    delete well;
}

// A release on the well while its form is open fills the form again, so the
// position fields follow a drag.
TEST_F(CylinderForms, MouseUpOnTheWellRefillsItsOpenForm)
{
    Project p;
    TekKvPseudoWell *well = p.AddWell(1021, 2032, -35, 15);
    well->ShowEditor();
    auto *form = dynamic_cast<TfKvPseudoWellEditor *>(well->Editor());
    ASSERT_NE(form, nullptr);
    form->eName->setText(QStringLiteral("not applied"));
    well->SetEasting(1100);
    well->GLCylinder()->MouseUp(Qt::LeftButton, TShiftState(), 0, 0);
    EXPECT_DOUBLE_EQ(form->seX->value(), 1100);
    EXPECT_EQ(form->eName->text(), well->DisplayName());
    // A grid removed while the form is open is still stored by UID; freeing
    // the well closes its form first.
    TekKvGrid3D *grid = p.AddGrid3D(QStringLiteral("A"), GridValue);
    const QString uid = grid->UidString();
    form->InitControls();
    ASSERT_EQ(form->cb3DGrids.size(), 1u);
    form->cb3DGrids[0]->setChecked(true);
    delete grid;
    form->ShowLegend3DGridClick(0); // the grid is gone: nothing to show
    form->StoreChecks();
    EXPECT_EQ(well->List3DGridsUID, QStringList{uid});
    QPointer<QObject> editor = form;
    delete well;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editor.isNull());
}
