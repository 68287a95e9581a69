// The grid editor window of a 3D grid or surface session as the user meets
// it: the mouse tools of the 3D view (which picked objects they take, where
// Move and Apply applies), the field and blend order choices of a vector
// theme read from its dataset, the Blend Multiple lines built from the
// vector page, and the 3D grid source of the "3D Grid" selection.
#include "Grid3DEditedGrid.h"
#include "Grid3DTestGrids.h"
#include "TestUtils.h"
#include "kvCapabilities.h"
#include "kvDatasetVectorTheme.h"
#include "kvEditor.h"
#include "kvGis.h"
#include "kvGrid3DEditWindows.h"
#include "kvGridEditorForm.h"
#include "kvKalvoraGlobal.h"
#include "kvSurface.h"
#include "kvUserQuestion.h"
#include "kvVectorTheme.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace grid3dtest;

namespace {

// A combo's entries, "|" between them.
std::string Entries(const QComboBox *ACombo)
{
    QStringList r;
    for (int i = 0; i < ACombo->count(); ++i)
        r << ACombo->itemText(i);
    return r.join(QLatin1Char('|')).toStdString();
}

TShiftState Ctrl()
{
    return TShiftState{TShiftStateItem::ssCtrl};
}

// The viewer's report of the mouse over a point, then its move event.
void MoveMouse(TfKvGridEditorForm *AForm, double AE, double AN, double AZ, TGLBaseSceneObject *APicked)
{
    KalvoraEditor()->MouseMoved(nullptr, AE, AN, AZ, true);
    AForm->ViewerMouseMove(TShiftState(), 10, 10, APicked);
}

} // namespace

// A 3D grid session with the Move and Apply tool: the tool follows the mouse
// over the scene but not over its own preview shapes, and a click applies at
// the centre the mouse has set (not at the clicked point, which lies on
// whatever was picked); nothing is taken from a click on the preview shape.
// The Move tool and Ctrl+click ignore the preview shape too.
TEST(Grid3DEditorWindowTools, MouseToolsTakeNoPointFromThePreviewShapes)
{
    TProject p;
    TekKvGrid3D *g = EditedGrid3D(p, false);
    ASSERT_NE(g, nullptr);
    // The terrain the mouse goes over.
    auto *terrain = new TekKvSurface(p.Root());
    p.Root()->AddChild(terrain);
    auto flat = std::make_unique<TGrid>(TGridValueType::gvtDouble);
    flat->InitGrid(900, 1900, 1200, 2200, 4, 4);
    terrain->SetGrid(std::move(flat));

    g->StartEditing();
    auto *form = qobject_cast<TfKvGridEditorForm *>(g->ShowEditorForm());
    ASSERT_NE(form, nullptr);
    // One node: a box of one node spacing set to 5.
    form->cbGeometry->setCurrentText(QStringLiteral("Box"));
    form->seSizeX[4]->setValue(8);
    form->seSizeY[4]->setValue(8);
    form->seSizeZ[4]->setValue(1.5);
    form->cbAlgorithm->setCurrentText(QStringLiteral("Set Value"));
    form->seSetValue->setValue(5);
    form->rbOverwriteAll->click();
    g->EditMoveTo(1000, 2000, -100);
    ASSERT_NE(g->EditPreviewObject(), nullptr) << "the box shows";
    auto *over = static_cast<TGLBaseSceneObject *>(terrain->GLTerrainRenderer());
    auto centre = [&] {
        return std::vector<double>{form->seCenterX->value(), form->seCenterY->value(), form->seCenterZ->value()};
    };
    auto changed = [&] {
        std::vector<std::vector<int>> nodes;
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 6; ++j)
                for (int i = 0; i < 8; ++i)
                    if (g->Grid()->GetValue(i, j, k) != 1.0)
                        nodes.push_back({i, j, k});
        return nodes;
    };

    // No vector theme: Blend Multiple has no line to add.
    EXPECT_FALSE(form->bBlendAdd->isEnabled());
    EXPECT_FALSE(form->bBlendAdd->toolTip().isEmpty());

    form->aToolGridMoveApply->trigger();
    ASSERT_EQ(KalvoraGlobal()->ActiveToolType(), TekKvToolType::ttGridMoveApply);
    for (TGLBaseSceneObject *shape : std::initializer_list<TGLBaseSceneObject *>{
             g->EditGLPreviewSphere(), g->EditGLPreviewBox(), g->EditGLPreviewCylinder()}) {
        SCOPED_TRACE(shape->ClassName().toStdString());
        MoveMouse(form, 1050, 2040, -94, shape);
        EXPECT_EQ(centre(), (std::vector<double>{1000, 2000, -100})) << "the tool stays off its own shapes";
    }
    MoveMouse(form, 1030, 2020, -96, over);
    EXPECT_EQ(centre(), (std::vector<double>{1030, 2020, -96}));
    // The click's point lies on the terrain behind; the edit goes where the
    // tool stands.
    form->ViewerMouseUp(Qt::LeftButton, TShiftState(), 10, 10, 1060, 2040, -98, over);
    EXPECT_EQ(changed(), (std::vector<std::vector<int>>{{3, 2, 2}}));
    EXPECT_EQ(centre(), (std::vector<double>{1030, 2020, -96}));
    MoveMouse(form, 1000, 2000, -100, over);
    form->ViewerMouseUp(Qt::LeftButton, TShiftState(), 10, 10, 1000, 2000, -100, g->EditPreviewObject());
    EXPECT_EQ(changed(), (std::vector<std::vector<int>>{{3, 2, 2}})) << "a click on the preview shape applies nothing";

    // The Move tool and Ctrl+click: the preview shape is never a target.
    form->aToolGridMove->trigger();
    ASSERT_EQ(KalvoraGlobal()->ActiveToolType(), TekKvToolType::ttGridMove);
    struct TCase
    {
        const char *Name;
        bool Ctrl, OnShape;
        std::vector<double> Centre;
    };
    const TCase cases[] = {
        {"move onto the shape", false, true, {1030, 2020, -96}},
        {"Ctrl+click on the shape", true, true, {1030, 2020, -96}},
        {"move over the terrain", false, false, {1010, 2010, -98}},
        {"Ctrl+click on the terrain", true, false, {1040, 2030, -94}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        form->ViewerMouseUp(Qt::LeftButton, c.Ctrl ? Ctrl() : TShiftState(), 10, 10, c.Centre[0], c.Centre[1],
                            c.Centre[2], c.OnShape ? g->EditPreviewObject() : over);
        EXPECT_EQ(centre(), (c.OnShape ? std::vector<double>{1000, 2000, -100} : c.Centre));
    }
    EXPECT_EQ(changed(), (std::vector<std::vector<int>>{{3, 2, 2}})) << "the Move tool applies nothing";
    g->StopEditing();
}

// A surface from a grid file: only Ctrl+click needs the surface's own
// terrain; the Move tool and Move and Apply take a click on anything in the
// view, and Move and Apply applies at the clicked point. Moving the mouse
// moves the tool over the surface's terrain only.
TEST(Grid3DEditorWindowTools, OnASurfaceOnlyCtrlClickAndTheMouseMoveNeedItsTerrain)
{
    TProject p;
    InstallGridEditorForm();
    auto *surface = new TekKvSurface(p.Root());
    p.Root()->AddChild(surface);
    auto grid = std::make_unique<TGrid>();
    grid->Open(kvtest::sharedTestDataDir() + QStringLiteral("/real/surfer/surfer-6-ascii-tiny.grd"));
    ASSERT_EQ(grid->NumNodesX(), 10);
    surface->SetGrid(std::move(grid));
    auto *other = new TekKvSurface(p.Root());
    p.Root()->AddChild(other);
    auto flat = std::make_unique<TGrid>(TGridValueType::gvtDouble);
    flat->InitGrid(-10, -10, 20, 20, 4, 4);
    other->SetGrid(std::move(flat));
    const double before = surface->Grid()->GetValue(4, 3);

    surface->StartEditing();
    auto *form = qobject_cast<TfKvGridEditorForm *>(surface->ShowEditorForm());
    ASSERT_NE(form, nullptr);
    form->cbGeometry->setCurrentText(QStringLiteral("Ellipsis"));
    form->seSizeX[0]->setValue(1.5);
    form->seSizeY[0]->setValue(1.5);
    form->cbAlgorithm->setCurrentText(QStringLiteral("Set Value"));
    form->seSetValue->setValue(7);
    form->rbOverwriteAll->click();
    surface->EditMoveTo(1, 1, 0);
    auto *own = static_cast<TGLBaseSceneObject *>(surface->GLTerrainRenderer());
    auto *behind = static_cast<TGLBaseSceneObject *>(other->GLTerrainRenderer());
    auto centre = [&] { return std::pair{form->seCenterX->value(), form->seCenterY->value()}; };

    form->ViewerMouseUp(Qt::LeftButton, Ctrl(), 10, 10, 5, 5, 0, behind);
    EXPECT_EQ(centre(), (std::pair{1.0, 1.0})) << "Ctrl+click takes points of the surface only";
    form->ViewerMouseUp(Qt::LeftButton, Ctrl(), 10, 10, 2, 2, 0, own);
    EXPECT_EQ(centre(), (std::pair{2.0, 2.0}));
    form->aToolGridMove->trigger();
    form->ViewerMouseUp(Qt::LeftButton, TShiftState(), 10, 10, 3, 6, 0, behind);
    EXPECT_EQ(centre(), (std::pair{3.0, 6.0})) << "the Move tool takes any clicked point";

    form->aToolGridMoveApply->trigger();
    MoveMouse(form, 6, 6, 0, behind);
    EXPECT_EQ(centre(), (std::pair{3.0, 6.0})) << "the tool follows the mouse over the surface only";
    MoveMouse(form, 5, 5, 0, own);
    EXPECT_EQ(centre(), (std::pair{5.0, 5.0}));
    form->ViewerMouseUp(Qt::LeftButton, TShiftState(), 10, 10, 4, 3, 0, behind);
    EXPECT_EQ(centre(), (std::pair{4.0, 3.0}));
    EXPECT_DOUBLE_EQ(surface->Grid()->GetValue(4, 3), 7) << "applied at the clicked point";
    EXPECT_NE(before, 7);
    surface->StopEditing();
}

namespace {

// A vector theme of one line along the node row y = 2020 (at the elevation
// of layer 2) from a shape file with a numeric, a text and a date field,
// read through its dataset.
struct TFieldTheme
{
    TekKvVectorTheme *Theme = nullptr;

    explicit TFieldTheme(TProject &AProject)
    {
        const QString shp = AProject.Dir.filePath(QStringLiteral("faults.shp"));
        {
            TkvGisLayerVector layer;
            layer.AddField(QStringLiteral("ID"), TkvGisFieldType::ftString, 10);
            layer.AddField(QStringLiteral("Throw"), TkvGisFieldType::ftFloat);
            layer.AddField(QStringLiteral("Kind"), TkvGisFieldType::ftString, 20);
            layer.AddField(QStringLiteral("Mapped"), TkvGisFieldType::ftDate);
            TkvGisShape *s = layer.CreateShape(TkvGisShapeType::stArc);
            s->AddPart();
            s->AddPoint(995, 2020);
            s->AddPoint(1075, 2020);
            s->Values = {QStringLiteral("F1"), 42.5, QStringLiteral("normal"), QDate(2021, 3, 4)};
            layer.SaveShapeFile(shp);
        }
        auto source = std::make_unique<TekKvSourceFile>();
        source->SetSourceName(QStringLiteral("Files"));
        source->SetSourceType(TekKvSourceType::stFile);
        source->SetSourceSubType(TekKvSourceSubType::sstFileSHP);
        source->SetSource(shp);
        AProject.Sources.Add(std::move(source));
        auto ds = std::make_unique<TekKvDatasetVectorTheme>();
        ds->SetDatasetName(QStringLiteral("Faults"));
        ds->SetSourceName(QStringLiteral("Files"));
        ds->FieldNameID = QStringLiteral("ID");
        ds->SetExtentIsFixed(true);
        ds->ExtentFixed() = TqmExtent(0, 1e6, 0, 1e6);
        TekKvDatasetVectorTheme *dataset = ds.get();
        AProject.Datasets.Add(std::move(ds));

        Theme = new TekKvVectorTheme(AProject.Root());
        AProject.Root()->AddChild(Theme);
        Theme->SetDisplayName(QStringLiteral("Faults"));
        Theme->SetDatasetName(QStringLiteral("Faults"));
        Theme->ThemeShapeType = TekKvShapeType::stPolylineBox;
        Theme->Set().PointType = pskFreeform;
        Theme->Set().PointFitMode = TekXYZPointFitMode::pfmCenterElevation;
        Theme->Set().FitToElevation = -96;
        // The numeric fields the theme's property form keeps.
        Theme->Set().FieldNamesNum = QStringList{QStringLiteral("Throw")};
        std::unique_ptr<TkvGisLayerVector> layer = dataset->GetData(true);
        if (!layer)
            return;
        std::vector<TekXYZPoint> points;
        std::vector<TekVectorThemePoint> features;
        Theme->BuildPointsFromLayer(*layer, TqmExtent(0, 1e6, 0, 1e6), QStringLiteral("ID"), QString(), nullptr, points,
                                    features);
        Theme->SetFeatures(std::move(points), std::move(features));
    }
};

} // namespace

// With a vector theme chosen, the Set, Add, Multiply, Blend and Blend
// Multiple field choices list the theme's numeric fields and Blend Order its
// date fields (the first chosen); a Set Value by field takes the feature's
// value, and "Add" writes a Blend Multiple line with the theme, its box and
// the order.
TEST(Grid3DEditorWindowTools, VectorThemeFieldsFeedTheValuesAndTheBlendLines)
{
    TProject p;
    TekKvGrid3D *g = EditedGrid3D(p, true);
    ASSERT_NE(g, nullptr);
    TFieldTheme theme(p);
    ASSERT_EQ(theme.Theme->FeatureCount(), 1);

    g->StartEditing();
    auto *form = qobject_cast<TfKvGridEditorForm *>(g->ShowEditorForm());
    ASSERT_NE(form, nullptr);
    form->cbGeometry->setCurrentText(QStringLiteral("Vector Theme"));
    form->cbVectorTheme->setCurrentText(QStringLiteral("Faults"));
    ASSERT_EQ(g->EditSettings()->VectorSettings.SrcObject, theme.Theme);
    const std::pair<const char *, QComboBox *> fields[] = {{"Set Value", form->cbSetField},
                                                           {"Add Value", form->cbAddField},
                                                           {"Multiply Value", form->cbMulField},
                                                           {"Blend Value", form->cbBlendField},
                                                           {"Blend Multiple", form->cbMultiField}};
    for (const auto &[page, combo] : fields) {
        SCOPED_TRACE(page);
        EXPECT_EQ(Entries(combo), "(none)|Throw") << "the theme's numeric fields";
        EXPECT_TRUE(combo->isEnabled());
    }
    EXPECT_EQ(Entries(form->cbBlendOrder), "(none)|Mapped") << "the dataset's date fields";
    EXPECT_EQ(form->cbBlendOrder->currentText().toStdString(), "Mapped");

    // Set Value from the feature's "Throw" in a box along the line.
    form->rbBox->click();
    form->seVectorHoriz->setValue(3);
    form->seVectorUp->setValue(1);
    form->seVectorDown->setValue(1);
    form->cbAlgorithm->setCurrentText(QStringLiteral("Set Value"));
    form->rbOverwriteAll->click();
    form->rbSetField->click();
    form->cbSetField->setCurrentText(QStringLiteral("Throw"));
    form->aEditApply->trigger();
    EXPECT_EQ(g->EditSettings()->SetField.toStdString(), "Throw");
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 6; ++j)
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(g->Grid()->GetValue(i, j, k), j == 2 && k == 2 ? 42.5 : 1.0) << i << ' ' << j << ' ' << k;
    // The field stays chosen when the window shows the settings again.
    form->InitControls(*g->EditSettings());
    EXPECT_EQ(form->cbSetField->currentText().toStdString(), "Throw");

    // A Blend Multiple line from the vector page.
    form->cbAlgorithm->setCurrentText(QStringLiteral("Blend Multiple"));
    form->rbMultiValue->click();
    form->seMultiValue->setValue(2);
    form->bBlendAdd->click();
    ASSERT_EQ(form->lbBlendMultiple->count(), 1);
    EXPECT_EQ(form->lbBlendMultiple->item(0)->text().toStdString(),
              "Vector=Faults;Type=Box;Width=3;Up=1;Down=1;Value=2;Order=Mapped");
    form->ReadControls(*g->EditSettings());
    const TekKvGridBlendSettings &rows = g->EditSettings()->GridBlendSettings;
    ASSERT_EQ(rows.Count(), 1);
    EXPECT_EQ(rows.Items(0)->VectorThemeName.toStdString(), "Faults");
    EXPECT_EQ(rows.Items(0)->PipeMode, TekGridEditPipeMode::gepmBox);
    EXPECT_DOUBLE_EQ(rows.Items(0)->BoxHalfWidth, 3);
    EXPECT_EQ(rows.Items(0)->BlendSortField.toStdString(), "Mapped");
    // Lines for the theme are added whatever the geometry.
    form->cbGeometry->setCurrentText(QStringLiteral("Ellipsoid"));
    form->cbAlgorithm->setCurrentText(QStringLiteral("Blend Multiple"));
    ASSERT_TRUE(form->bBlendAdd->isEnabled());
    form->bBlendAdd->click();
    ASSERT_EQ(form->lbBlendMultiple->count(), 2);
    EXPECT_TRUE(form->lbBlendMultiple->item(1)->text().startsWith(QStringLiteral("Vector=Faults;")));
    // The order field is read as a number of days.
    std::shared_ptr<const IekVectorThemeAttributes> attributes = theme.Theme->Attributes();
    ASSERT_NE(attributes, nullptr);
    double day = 0;
    ASSERT_TRUE(attributes->NumberById(QStringLiteral("F1"), QStringLiteral("Mapped"), day));
    EXPECT_DOUBLE_EQ(day, double(QDate(2021, 3, 4).toJulianDay()));
    g->StopEditing();
    KvCapabilities().Provide(QString::fromLatin1(kvcap::VectorThemes), false);
}

// The "3D Grid" selection looks its source grid up by the settings' name:
// the limits are offered while the scene has that grid, not once it was
// renamed (the window's list keeps the name it had when the session began).
TEST(Grid3DEditorWindowTools, TheThreeDGridLimitsNeedTheNamedSourceGrid)
{
    TProject p;
    InstallGridEditorForm();
    InstallGrid3DEditWindows();
    auto grid = MakeGrid(8, 6, 4, [](int, int, int) { return 1.0; });
    const QString fa = p.Dir.filePath(QStringLiteral("a.grd3")), fb = p.Dir.filePath(QStringLiteral("b.grd3"));
    grid->SaveGRD3Binary(fa);
    grid->SaveGRD3Binary(fb);
    TekKvGrid3D *a = CreateGrid3DFromGridFile(fa, QStringLiteral("A"));
    TekKvGrid3D *b = CreateGrid3DFromGridFile(fb, QStringLiteral("B"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a->StartEditing();
    auto *form = qobject_cast<TfKvGridEditorForm *>(a->ShowEditorForm());
    ASSERT_NE(form, nullptr);
    form->cbGeometry->setCurrentText(QStringLiteral("3D Grid"));
    ASSERT_EQ(form->cbGeometry->currentText().toStdString(), "3D Grid");
    form->cbGrid3D->setCurrentText(QStringLiteral("B"));
    if (!form->cbUpperLimit->isChecked())
        form->cbUpperLimit->click();
    if (form->cbLowerLimit->isChecked())
        form->cbLowerLimit->click();
    struct TCase
    {
        const char *Name;
        QString Rename;
        TekKvObject *Source;
    };
    const TCase cases[] = {
        {"the grid of the list", QStringLiteral("B"), b},
        {"the grid renamed", QStringLiteral("B2"), nullptr},
        {"renamed back", QStringLiteral("B"), b},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        b->SetDisplayName(c.Rename);
        // Any change of a control previews the edit.
        form->cbLowerLimit->click();
        form->cbLowerLimit->click();
        EXPECT_EQ(a->EditSettings()->Grid3DSettings.SrcName.toStdString(), "B");
        EXPECT_EQ(a->EditSettings()->Grid3DSettings.SrcObject, c.Source);
        EXPECT_EQ(form->seUpperLimit->isEnabled(), c.Source != nullptr);
        EXPECT_EQ(form->seUpperLimit->toolTip().isEmpty(), c.Source != nullptr) << "a disabled limit says why";
        EXPECT_FALSE(form->seLowerLimit->isEnabled()) << "its check box is off";
    }
    a->StopEditing();
}
