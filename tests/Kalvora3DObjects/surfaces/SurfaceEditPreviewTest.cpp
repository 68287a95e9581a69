// The 3D preview of the grid editor tool on a surface being edited: the dots
// of the nodes to change at their new height, the change lines (every second
// one from 100 changes on), the tool at the edit centre standing on the
// surface, dragging a handle, and no editing offered without the window.
#include "kvObjectEditors.h"
#include "SceneObjectFixtures.h"
#include "TestAnswers.h"
#include "kvSurface.h"
#include "qmGrid.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A 50 x 50 grid, 10 m apart, at 20 m elevation.
std::unique_ptr<TGrid> Flat()
{
    auto g = std::make_unique<TGrid>(TGridValueType::gvtDouble);
    g->InitGrid(1000, 2000, 1490, 2490, 50, 50);
    for (int j = 0; j < 50; ++j)
        for (int i = 0; i < 50; ++i)
            g->SetValue(i, j, 20.0);
    g->UpdateValueProperties();
    return g;
}

TekEditNodeChanges Changes(int ACount, double AChange, bool ACanPreview)
{
    TekEditNodeChanges c;
    for (int k = 0; k < ACount; ++k) {
        TekEditNodeChange n;
        n.Change = AChange;
        n.CanPreview = ACanPreview;
        c.Add(n);
    }
    return c;
}

} // namespace

TEST(SurfaceEditPreview, ChangeLinesOfWhichChanges)
{
    struct TCase
    {
        int Count;
        double Change, Spacing, VerticalScale;
        bool CanPreview;
        int Lines;
        bool EvenOnly;
    };
    const TCase cases[] = {
        {99, 5, 10, 1, true, 99, false},  // below 100: every change
        {100, 5, 10, 1, true, 50, true},  // from 100 on: even indexes only
        {150, -5, 10, 1, true, 75, true}, // the size of the change counts, not its sign
        {20, 1, 10, 1, true, 0, false},   // 1 is not above 10 / 10
        {20, 1, 10, 2, true, 20, false},  // the vertical scale shrinks the limit to 0.5
        {20, 5, 10, 1, false, 0, false},  // changes that cannot be previewed get none
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Count);
        const std::vector<int> k =
            EditChangeLineIndexes(Changes(c.Count, c.Change, c.CanPreview), c.Spacing, c.VerticalScale);
        EXPECT_EQ(int(k.size()), c.Lines);
        if (c.EvenOnly)
            for (int i : k)
                EXPECT_EQ(i % 2, 0);
    }
}

TEST(SurfaceEditPreview, ToolStandsOnTheSurfaceAndDotsShowTheNewHeights)
{
    kvtest::TAnswers answers;
    scenetest::SceneFixture fx;
    ProjectSettings()->SetVerticalScale(2);
    auto *s = new TekKvSurface(fx.RootObject);
    fx.RootObject->AddChild(s);
    s->SetGrid(Flat());
    const int tempBefore = fx.Scene->RootTemp()->Count();
    s->StartEditing();
    ASSERT_NE(s->EditGLPreview(), nullptr);
    EXPECT_EQ(s->EditGLPreview()->Parent(), fx.Scene->RootTemp());

    TekGridEditorSettings *e = s->EditGetSettings();
    e->Geometry = TekGridEditGeometry::gegEllipsis;
    e->EllipsisRadiusX = e->EllipsisRadiusY = 25;
    e->Algorithm = TekGridEditAlgorithm::geaAddValue;
    e->AddValue = 3;
    s->Preview3D.CylinderHeight = 40;
    s->Preview3D.SphereRadius = 5;
    s->EditMoveTo(1250, 2250, 0);
    const int n = s->EditNodeChanges()->Count();
    ASSERT_GT(n, 10);
    // One dot per change that can be previewed, at its new height.
    int previewed = 0;
    for (int k = 0; k < n; ++k)
        previewed += s->EditNodeChanges()->Items(k).CanPreview ? 1 : 0;
    ASSERT_EQ(s->EditGLPoints()->PositionCount(), previewed);
    const TekEditNodeChange &first = s->EditNodeChanges()->Items(0);
    EXPECT_FLOAT_EQ(s->EditGLPoints()->PositionAt(0).y(), float(first.NodeGLYPreview));
    // The tool: at the centre, the cylinder at the surface's height times the
    // vertical scale, the spheres above and below it.
    const TekKalvoraSettings *ps = ProjectSettings();
    EXPECT_DOUBLE_EQ(s->EditGLPreviewRoot()->Position().x(), 1250 - ps->FalseEasting());
    EXPECT_DOUBLE_EQ(s->EditGLPreviewRoot()->Position().z(), ps->FalseNorthing() - 2250);
    EXPECT_DOUBLE_EQ(s->EditGLCylinder()->Position().y(), 40);
    EXPECT_DOUBLE_EQ(s->EditGLSphereTop()->Position().y(), 40 + 20 + 5);
    EXPECT_DOUBLE_EQ(s->EditGLSphereBottom()->Position().y(), 40 - 20 - 5);
    EXPECT_TRUE(s->EditGLSphereTop()->MouseMovable());
    // The change lines follow: each from the node's height to its new one.
    s->EditUpdateChangeLines();
    EXPECT_TRUE(s->EditGLLines()->Visible());
    const std::vector<int> lines = EditChangeLineIndexes(*s->EditNodeChanges(), 10, 2);
    ASSERT_EQ(s->EditGLLines()->PositionCount(), int(lines.size()) * 2);
    if (!lines.empty()) {
        const TekEditNodeChange &c = s->EditNodeChanges()->Items(lines[0]);
        EXPECT_FLOAT_EQ(s->EditGLLines()->PositionAt(0).y(), float(c.NodeGLY));
        EXPECT_FLOAT_EQ(s->EditGLLines()->PositionAt(1).y(), float(c.NodeGLYPreview));
    }
    EXPECT_EQ(s->EditSphereInfoText(),
              QStringLiteral("Grid Editor Tool (") + s->DisplayName() + QStringLiteral(")\r\rX: 1250.0\rY: 2250.0"));
    // Stopping frees the preview.
    s->StopEditing();
    EXPECT_EQ(s->EditGLPreview(), nullptr);
    EXPECT_EQ(fx.Scene->RootTemp()->Count(), tempBefore);
    ProjectSettings()->SetVerticalScale(1);
}

TEST(SurfaceEditPreview, NoEditingWithoutTheGridEditorWindow)
{
    KvObjectEditors().Register(GridEditorWindowKey(), {});
    EXPECT_FALSE(TekKvSurface::GridEditorFormMissingReason().isEmpty());
    TekKvSurface s;
    s.SetGrid(Flat());
    EXPECT_FALSE(s.GetEditable());
    EXPECT_EQ(s.ShowEditorForm(), nullptr);
    // A window the program installs: made once for the surface and kept.
    struct Window : QObject, IekGridEditorWindow
    {
        void ReadControls(TekGridEditorSettings &) override {}
        void InitControls(const TekGridEditorSettings &) override {}
        void EnableDisable() override {}
        void SetNonPolygonGeometry() override {}
        void SetCenter(double, double, double) override {}
        QObject *WindowObject() override { return this; }
    };
    int made = 0;
    Window *window = nullptr;
    KvObjectEditors().Register(GridEditorWindowKey(), [&](TekKvObject *) -> QObject * {
        ++made;
        window = new Window;
        return window;
    });
    EXPECT_TRUE(TekKvSurface::GridEditorFormMissingReason().isEmpty());
    QObject *shown = s.ShowEditorForm();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(shown, window);
    EXPECT_EQ(s.ShowEditorForm(), shown);
    EXPECT_EQ(made, 1);
    KvObjectEditors().Register(GridEditorWindowKey(), {});
    delete window; // the surface's pointer to its window follows
}

TEST(SurfaceMapHooks, DisablingAsksWhenMapLayersGoAndMapTextureComesFromTheRenderer)
{
    kvtest::TAnswers answers(TModalResult::mrNo);
    scenetest::SceneFixture fx;
    auto *s = new TekKvSurface(fx.RootObject);
    fx.RootObject->AddChild(s);
    s->SetGrid(Flat());
    // No map layer depends on it: disabled without a question.
    int layers = 0;
    TekKvSurface::SetMapLayersOfSurfaceCounter([&](TekKvSurface *) { return layers; });
    s->SetEnabled(false);
    EXPECT_FALSE(s->Enabled());
    EXPECT_TRUE(answers.Texts.isEmpty());
    s->SetEnabled(true);
    // Two layers: asked; No keeps it enabled, Yes disables it.
    layers = 2;
    s->SetEnabled(false);
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_TRUE(answers.Texts[0].contains(QStringLiteral("PERMANENTLY deleted from the maps")));
    EXPECT_TRUE(s->Enabled());
    answers.SetAnswer(TModalResult::mrYes);
    s->SetEnabled(false);
    EXPECT_FALSE(s->Enabled());
    TekKvSurface::SetMapLayersOfSurfaceCounter({});
    s->SetEnabled(true);
    s->SetGrid(Flat());

    // Map mode: a refresh asks the renderer for the named map; the picture
    // lands where the renderer says and a missing map keeps the picture.
    QString askedName;
    int askedResolution = 0;
    bool mapExists = true;
    TekKvSurface::SetMapPictureRenderer([&](const QString &AName, int AResolution, QImage &AImage, double &AMinX,
                                            double &AMaxX, double &AMinY, double &AMaxY) {
        askedName = AName;
        askedResolution = AResolution;
        if (!mapExists)
            return false;
        AImage = QImage(64, 64, QImage::Format_ARGB32);
        AImage.fill(QColor(200, 30, 40));
        AMinX = 1000;
        AMaxX = 1490;
        AMinY = 2000;
        AMaxY = 2490;
        return true;
    });
    s->SurfaceBitmapMode = TekKvSurfaceBitmapMode::sbmMap;
    s->FromMapName = QStringLiteral("Overview");
    s->ResolMap = 256;
    s->UpdateSurfaceBitmap(true);
    EXPECT_EQ(askedName, QStringLiteral("Overview"));
    EXPECT_EQ(askedResolution, 256);
    EXPECT_DOUBLE_EQ(s->GraphicMapExtent().MaxX(), 1490);
    QImage shown = s->CurrentTexture();
    ASSERT_EQ(shown.width(), 256);
    // The grid's middle shows the map's colour.
    const TqmExtent &v = s->VirtualExtent();
    const int px = int((1245 - v.MinX()) / v.Width() * 256), py = 256 - int((2245 - v.MinY()) / v.Height() * 256);
    const QColor mid = shown.pixelColor(px, py);
    EXPECT_NEAR(mid.red(), 200, 3);
    EXPECT_NEAR(mid.green(), 30, 3);
    mapExists = false;
    s->UpdateSurfaceBitmap(true);
    EXPECT_EQ(s->CurrentTexture(), shown);
    TekKvSurface::SetMapPictureRenderer({});
}
