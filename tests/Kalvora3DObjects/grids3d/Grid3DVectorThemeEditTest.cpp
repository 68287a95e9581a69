// The grid editor's vector-theme selection in a 3D grid edit session: the
// window lists the scene's vector themes, its vector commands are enabled,
// and a box along a theme's line feature sets the nodes inside the box.
#include "Grid3DEditedGrid.h"
#include "Grid3DTestGrids.h"
#include "kvCapabilities.h"
#include "kvGis.h"
#include "kvGrid3DEditWindows.h"
#include "kvGridEditorForm.h"
#include "kvVectorTheme.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QRadioButton>

#include <iterator>

#include <gtest/gtest.h>

using namespace grid3dtest;

// Drives the grid editor window through its widgets and checks what reaches the edit settings and
// the grid nodes. Both tests keep one order: add the themes under the project root, start the
// edit, show the window, pick the vector geometry, then work the controls. The first goes on to
// apply the edit and reads the nodes back; the second stays with the controls and watches the live
// settings object. Both end by stopping the edit and withdrawing the vector-theme capability,
// which is reached through a free function and not through the test's own project.
TEST(Grid3DVectorThemeEdit, BoxAlongALineFeatureSetsTheNodesInside)
{
    TProject p;
    TekKvGrid3D *g = EditedGrid3D(p, true);
    ASSERT_NE(g, nullptr);

    // A line along the node row y = 2020 at the elevation of layer 2 (-96).
    auto *theme = new TekKvVectorTheme(p.Root());
    p.Root()->AddChild(theme);
    theme->SetDisplayName(QStringLiteral("Faults"));
    TkvGisLayerVector layer;
    TkvGisShape *s = layer.CreateShape(TkvGisShapeType::stArc);
    s->AddPart();
    // The line overshoots the row: its nodes lie at x 1000 to 1070, the line runs from 995 to
    // 1075. The end nodes are therefore clearly inside the box and do not depend on how its ends
    // are treated.
    s->AddPoint(995, 2020);
    s->AddPoint(1075, 2020);
    theme->ThemeShapeType = TekKvShapeType::stPolylineBox;
    theme->Set().PointType = pskFreeform;
    theme->Set().PointFitMode = TekXYZPointFitMode::pfmCenterElevation;
    theme->Set().FitToElevation = -96;
    std::vector<TekXYZPoint> points;
    std::vector<TekVectorThemePoint> features;
    ASSERT_TRUE(
        theme->BuildPointsFromLayer(layer, TqmExtent(0, 1e6, 0, 1e6), QString(), QString(), nullptr, points, features));
    theme->SetFeatures(std::move(points), std::move(features));
    ASSERT_EQ(theme->FeatureCount(), 1);

    g->StartEditing();
    auto *form = qobject_cast<TfKvGridEditorForm *>(g->ShowEditorForm());
    ASSERT_NE(form, nullptr);
    const int vector = form->cbGeometry->findText(QStringLiteral("Vector Theme"));
    ASSERT_GE(vector, 0);
    form->cbGeometry->setCurrentIndex(vector);
    ASSERT_EQ(form->cbVectorTheme->count(), 1);
    EXPECT_EQ(form->cbVectorTheme->itemText(0), QStringLiteral("Faults"));
    EXPECT_TRUE(form->rbBox->isEnabled()) << form->rbBox->toolTip().toStdString();
    form->cbVectorTheme->setCurrentIndex(0);
    form->rbBox->setChecked(true);
    // The sizes stay below the node spacing of 10 across and 2 in height. The box spans at most y
    // 2017 to 2023 and elevation -97 to -95, so no neighbouring row or layer is touched.
    form->seVectorHoriz->setValue(3);
    form->seVectorUp->setValue(1);
    form->seVectorDown->setValue(1);
    TekGridEditorSettings &es = *g->EditSettings();
    form->ReadControls(es);
    ASSERT_EQ(es.VectorSettings.SrcObject, theme);
    es.Geometry = TekGridEditGeometry::gegVector;
    es.Algorithm = TekGridEditAlgorithm::geaSetValue;
    es.SetValue = 5;
    es.SetBlank = es.SetBlanks = es.SetBlanksOnly = false;
    // The settings were changed in code after ReadControls. Writing them back keeps the window and
    // the edit in agreement before EditApply.
    form->InitControls(es);
    g->EditApply();
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 6; ++j)
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(g->Grid()->GetValue(i, j, k), j == 2 && k == 2 ? 5.0 : 1.0) << i << ' ' << j << ' ' << k;
    g->StopEditing();
    KvCapabilities().Provide(QString::fromLatin1(kvcap::VectorThemes), false);
}

// The vector page of the window: choosing a theme or the pipe or box takes
// effect in the edit at once, and pipe, box and their sizes are offered only
// for themes whose lines they widen; "Rel" is not offered to Blend Multiple,
// which weighs every node itself.
TEST(Grid3DVectorThemeEdit, ThePipeAndBoxControlsFollowTheChosenTheme)
{
    TProject p;
    TekKvGrid3D *g = EditedGrid3D(p, true);
    ASSERT_NE(g, nullptr);
    struct Case
    {
        const char *Name;
        TekKvShapeType Shape;
        int PointType;
        bool Widened;
    };
    // Shape and point type decide together: stPolyline appears twice, widened with pskPipe and not
    // with pskCube. The themes get no features, so the controls must follow from these two
    // settings alone.
    const Case cases[] = {
        {"Beams", TekKvShapeType::stPolylineBox, pskFreeform, true},
        {"Pipes", TekKvShapeType::stPolyline, pskPipe, true},
        {"Blocks", TekKvShapeType::stPolygon, pskExtrusionSolid, false},
        {"Lines", TekKvShapeType::stPolyline, pskCube, false},
    };
    for (const Case &c : cases) {
        auto *theme = new TekKvVectorTheme(p.Root());
        p.Root()->AddChild(theme);
        theme->SetDisplayName(QString::fromLatin1(c.Name));
        theme->ThemeShapeType = c.Shape;
        theme->Set().PointType = c.PointType;
    }
    g->StartEditing();
    auto *form = qobject_cast<TfKvGridEditorForm *>(g->ShowEditorForm());
    ASSERT_NE(form, nullptr);
    form->cbGeometry->setCurrentIndex(form->cbGeometry->findText(QStringLiteral("Vector Theme")));
    ASSERT_EQ(form->cbVectorTheme->count(), int(std::size(cases)));
    // A reference to the live settings: the checks below call neither ReadControls nor
    // InitControls, so a value seen here was put there by the control's own reaction.
    TekGridEditorSettings &es = *g->EditSettings();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        form->cbVectorTheme->setCurrentIndex(form->cbVectorTheme->findText(QString::fromLatin1(c.Name)));
        EXPECT_EQ(es.VectorSettings.SrcName, QString::fromLatin1(c.Name)) << "the chosen theme is the edit's";
        EXPECT_EQ(form->rbPipe->isEnabled(), c.Widened);
        EXPECT_EQ(form->rbBox->isEnabled(), c.Widened);
        if (!c.Widened) {
            EXPECT_FALSE(form->rbBox->toolTip().isEmpty()) << "a disabled control says why";
            EXPECT_FALSE(form->seVectorHoriz->isEnabled());
            continue;
        }
        // click() acts like the user and emits clicked, which setChecked() would not. It does
        // nothing on a disabled button, which is why the themes that are not widened have left the
        // loop above.
        form->rbBox->click();
        EXPECT_EQ(es.VectorSettings.PipeMode, TekGridEditPipeMode::gepmBox);
        for (QDoubleSpinBox *e : {form->seVectorHoriz, form->seVectorUp, form->seVectorDown})
            EXPECT_TRUE(e->isEnabled());
        form->rbPipe->click();
        EXPECT_EQ(es.VectorSettings.PipeMode, TekGridEditPipeMode::gepmPipe);
        for (QDoubleSpinBox *e : {form->seVectorHoriz, form->seVectorUp, form->seVectorDown})
            EXPECT_FALSE(e->isEnabled()) << "the sizes are the box's";
    }
    // The last theme chosen is "Lines", which is not widened, so "Rel" is available independently
    // of the pipe and box.
    EXPECT_TRUE(form->cbVectorRel->isEnabled());
    form->cbAlgorithm->setCurrentIndex(form->cbAlgorithm->findText(QStringLiteral("Blend Multiple")));
    EXPECT_FALSE(form->cbVectorRel->isEnabled());
    EXPECT_FALSE(form->cbVectorRel->toolTip().isEmpty());
    form->cbAlgorithm->setCurrentIndex(form->cbAlgorithm->findText(QStringLiteral("Set Value")));
    EXPECT_TRUE(form->cbVectorRel->isEnabled());
    g->StopEditing();
    KvCapabilities().Provide(QString::fromLatin1(kvcap::VectorThemes), false);
}
