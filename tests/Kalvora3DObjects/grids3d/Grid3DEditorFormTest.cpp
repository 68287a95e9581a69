// The "3D Grid" form's value limits: for a discrete grid the sliders run over
// the used symbols and the symbol choice sets both limits at once; for a
// continuous grid they run from 0 to 100 over the value range, cannot pass
// each other, and a grid of one value leaves the fields unbounded. The iso
// rows follow the grid's kind. "Variogram..." on the interpolation page says
// when the grid was not made by kriging.
#include "Grid3DTestGrids.h"
#include "kvGrid3DEditor.h"
#include "kvGrid3DEditorFrames.h"
#include "kvCapabilities.h"
#include "kvInterpolation.h"
#include "qmSymbolsEditor.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <limits>

using namespace grid3dtest;

TEST(Grid3DEditorForm, DiscreteGridLimitsFollowTheUsedSymbols)
{
    TProject p;
    auto *g = new TekKvGrid3D(p.Root());
    p.Root()->AddChild(g);
    // Twelve symbols, each used by one layer (values 10, 20, ..., 120).
    g->Symbols()->Clear();
    for (int s = 1; s <= 12; ++s)
        g->Symbols()->AddNew(s * 10, QString::number(s), QStringLiteral("S%1").arg(s), TColor(0x10 * s));
    g->SetGrid(MakeGrid(
        3, 2, 12, [](int, int, int k) { return double((k + 1) * 10); }, TGridValueType::gvtWord));
    g->LimitsValueMin = 2e99; // never set: the lowest used symbol shows
    g->LimitsValueMax = -2e99;
    TfKvGrid3DEditor form;
    form.SetKvGrid3D(g);
    ASSERT_TRUE(form.Discrete());
    EXPECT_EQ(form.tbNodesMin->maximum(), 11);
    EXPECT_EQ(form.tbNodesMax->maximum(), 11);
    EXPECT_DOUBLE_EQ(form.seNodesMin->value(), 10);
    EXPECT_DOUBLE_EQ(form.seNodesMax->value(), 120);
    EXPECT_EQ(form.bColorScale->text(), QStringLiteral("Symbols..."));
    // The third symbol: both sliders at 2, both limits its value, before any Apply.
    form.chkValuesLimit->setChecked(true);
    form.cboSymbol->setCurrentIndex(2);
    emit form.cboSymbol->activated(2);
    EXPECT_EQ(form.tbNodesMin->value(), 2);
    EXPECT_EQ(form.tbNodesMax->value(), 2);
    EXPECT_DOUBLE_EQ(g->LimitsValueMin, 30);
    EXPECT_DOUBLE_EQ(g->LimitsValueMax, 30);
    // Iso surfaces of a discrete grid are chosen by symbol.
    form.bAddIsoSurface->click();
    auto *row = form.findChild<TekKvGrid3DEditorIsoSurfaceSymbolFrame *>(QStringLiteral("IsoSymbol0"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->cboIsoSymbols->count(), 12);
    row->cboIsoSymbols->setCurrentIndex(4);
    EXPECT_DOUBLE_EQ(g->IsoSurfaces(0)->Value(), 50);
    p.Answers.Texts.clear();
    row->bVolume->click();
    ASSERT_EQ(p.Answers.Texts.size(), 1);
    EXPECT_TRUE(p.Answers.Texts[0].contains(QStringLiteral("Node Count: 6\r\n"))) << "the one layer of 3 x 2 nodes";
}

TEST(Grid3DEditorForm, ContinuousGridSlidersSpanTheValueRange)
{
    TProject p;
    auto *g = new TekKvGrid3D(p.Root());
    p.Root()->AddChild(g);
    g->SetGrid(MakeGrid(5, 4, 3, [](int i, int, int) { return 100.0 + 50 * i; })); // 100 to 300
    g->LimitsValueMin = 150;
    g->LimitsValueMax = 250;
    TfKvGrid3DEditor form;
    form.SetKvGrid3D(g);
    ASSERT_FALSE(form.Discrete());
    EXPECT_EQ(form.tbNodesMin->maximum(), 100);
    EXPECT_DOUBLE_EQ(form.seNodesMin->minimum(), 100);
    EXPECT_DOUBLE_EQ(form.seNodesMin->maximum(), 300);
    EXPECT_EQ(form.tbNodesMin->value(), 25);
    EXPECT_EQ(form.tbNodesMax->value(), 75);
    form.chkValuesLimit->setChecked(true);
    // Dragging "Min:" beyond "Max:" stops at "Max:".
    form.tbNodesMin->setValue(90);
    EXPECT_EQ(form.tbNodesMin->value(), 75);
    EXPECT_DOUBLE_EQ(form.seNodesMin->value(), 250);
    // A slider position gives its value.
    form.tbNodesMin->setValue(50);
    EXPECT_DOUBLE_EQ(form.seNodesMin->value(), 200);
    // Typing "Min:" above "Max:" becomes "Max:", at once in the object.
    form.seNodesMin->setValue(280);
    emit form.seNodesMin->editingFinished();
    EXPECT_DOUBLE_EQ(form.seNodesMin->value(), 250);
    EXPECT_DOUBLE_EQ(g->LimitsValueMin, 250);
    EXPECT_EQ(form.tbNodesMin->value(), 75);

    // One value everywhere: no bounds, sliders at 0.
    auto *flat = new TekKvGrid3D(p.Root());
    p.Root()->AddChild(flat);
    flat->SetGrid(MakeGrid(3, 3, 3, [](int, int, int) { return 7.0; }));
    TfKvGrid3DEditor other;
    other.SetKvGrid3D(flat);
    EXPECT_DOUBLE_EQ(other.seNodesMax->maximum(), std::numeric_limits<double>::max());
    EXPECT_EQ(other.tbNodesMin->value(), 0);
    EXPECT_EQ(other.tbNodesMax->value(), 0);
    // Continuous iso rows take a value.
    other.bAddIsoSurface->click();
    EXPECT_NE(other.findChild<TekKvGrid3DEditorIsoSurfaceValueFrame *>(QStringLiteral("IsoValue0")), nullptr);
}

TEST(Grid3DEditorForm, VariogramOfAGridNotMadeByKrigingIsNotAvailable)
{
    // The variogram windows are there; what the grid lacks is a kriging.
    const bool had = KvCapabilities().Has(QString::fromLatin1(kvcap::VariogramEditor));
    KvCapabilities().Provide(QString::fromLatin1(kvcap::VariogramEditor));
    struct TRestore
    {
        bool Had;
        ~TRestore() { KvCapabilities().Provide(QString::fromLatin1(kvcap::VariogramEditor), Had); }
    } restore{had};
    const struct
    {
        TekInterpolationType Type;
        bool NotAvailable;
    } cases[] = {{TekInterpolationType::it3DIDW, true},
                 {TekInterpolationType::it3DNN, true},
                 {TekInterpolationType::it3DKriging, false}};
    for (const auto &c : cases) {
        TProject p;
        auto grid = Ball(6, 5, 4);
        const QString file = p.Dir.filePath(QStringLiteral("ball.grd3"));
        grid->SaveGRD3Binary(file);
        TekKalvoraInterpolation settings(p.Dir.path());
        settings.InterpolationType = c.Type;
        settings.SaveXML(file);
        QString error;
        TekKvGrid3D *g = CreateGrid3DFromGridFile(file, QStringLiteral("Ball"), nullptr, &error);
        ASSERT_NE(g, nullptr) << error.toStdString();
        TfKvGrid3DEditor form;
        form.SetKvGrid3D(g);
        ASSERT_FALSE(form.bVariogram->isHidden()) << "settings lie beside the grid file";
        ASSERT_TRUE(form.bVariogram->isEnabled()) << form.bVariogram->toolTip().toStdString();
        p.Answers.Texts.clear();
        form.bVariogram->click();
        EXPECT_EQ(p.Answers.Texts.contains(QStringLiteral("Variogram not available")), c.NotAvailable)
            << int(c.Type) << ": " << p.Answers.Texts.join(QLatin1Char('|')).toStdString();
    }
}

// The surface limits page names its fields in plain English.
TEST(Grid3DEditorForm, SurfaceLimitTextsAreSpelledRight)
{
    TProject p;
    auto *g = new TekKvGrid3D(p.Root());
    p.Root()->AddChild(g);
    g->SetGrid(MakeGrid(3, 2, 4, [](int i, int j, int k) { return double(i + j + k); }));
    TfKvGrid3DEditor form;
    form.SetKvGrid3D(g);
    QStringList texts;
    for (const QLabel *l : form.findChildren<QLabel *>())
        texts << l->text();
    for (const QGroupBox *b : form.findChildren<QGroupBox *>())
        texts << b->title();
    for (const char *want :
         {"Upper Surface (Hides Voxels above this Surface)", "Depth Step Interval", "Offset in Depth"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(want))) << want;
    for (const char *wrong : {"Depht", "Voxles"})
        EXPECT_TRUE(texts.filter(QString::fromLatin1(wrong)).isEmpty()) << wrong;
}
