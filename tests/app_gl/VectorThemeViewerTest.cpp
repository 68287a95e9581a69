// A vector theme of a real shape file (a river network, line features) made
// through New Object and its dialog, drawn in the viewer window: each fence
// is drawn while the camera is near it and left out when the camera is far,
// and with the Info Tool a click on a fence shows that feature's information
// (its ID and attribute value as ogrinfo reads them from the file). A
// profile's window shows the theme, and a freeform file beside it, in its
// backdrop while each one's "Visible" of the Profile page is ticked; so does
// a box of a simple-objects object.
#include "kvAppDialogs.h"
#include "kvCacheManager.h"
#include "kvCamera.h"
#include "kvDatasetFiles.h"
#include "kvDatasetFrames.h"
#include "kvDatasetManager.h"
#include "kvDatasetVectorTheme.h"
#include "kvFenceProfile.h"
#include "kvFenceProfileWindow.h"
#include "kvFreeform.h"
#include "kvFreeformEditors.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraSettings.h"
#include "kvKalvoraViewer.h"
#include "kvMainForm.h"
#include "kvProgramClasses.h"
#include "kvSimpleObjects.h"
#include "kvSimpleObjectsEditor.h"
#include "kvSource.h"
#include "kvUserQuestion.h"
#include "kvVectorTheme.h"
#include "kvVectorThemeEditor.h"
#include "kvViewerForm.h"

#include "TestUtils.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QOpenGLContext>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

void Pump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

struct TXY
{
    double X, Y;
};

// Whether the plan segments A-B and C-D cross.
bool SegmentsCross(TXY A, TXY B, TXY C, TXY D)
{
    auto side = [](TXY P, TXY Q, TXY R) { return (Q.X - P.X) * (R.Y - P.Y) - (Q.Y - P.Y) * (R.X - P.X); };
    const double d1 = side(A, B, C), d2 = side(A, B, D), d3 = side(C, D, A), d4 = side(C, D, B);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

// The longest segment of a feature's first part.
void LongestSegment(const TekVectorThemeFeature &AFeature, TXY &A, TXY &B)
{
    double longest = 0;
    for (int k = 0; k + 1 < AFeature.VertexCount(); ++k) {
        const TXY p{AFeature.Coords[2 * size_t(k)], AFeature.Coords[2 * size_t(k) + 1]};
        const TXY q{AFeature.Coords[2 * size_t(k) + 2], AFeature.Coords[2 * size_t(k) + 3]};
        if (std::hypot(q.X - p.X, q.Y - p.Y) > longest) {
            longest = std::hypot(q.X - p.X, q.Y - p.Y);
            A = p;
            B = q;
        }
    }
}

// Pixels of a profile backdrop that something was drawn into (the render
// leaves the rest transparent), between two elevations of a backdrop that
// runs from ATop down to ABottom.
int DrawnPixels(const QImage &AImage, double ATop, double ABottom, double AFrom, double ATo)
{
    if (AImage.isNull())
        return 0;
    const int y0 = std::clamp(int((ATop - ATo) / (ATop - ABottom) * AImage.height()), 0, AImage.height());
    const int y1 = std::clamp(int((ATop - AFrom) / (ATop - ABottom) * AImage.height()), 0, AImage.height());
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < AImage.width(); ++x)
            if (qAlpha(AImage.pixel(x, y)) > 200 && (AImage.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                ++n;
    return n;
}

class VectorThemeViewer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QOpenGLContext context;
        if (!context.create()) {
            if (QGuiApplication::platformName() != QLatin1String("xcb"))
                GTEST_SKIP() << "no OpenGL on the Qt platform \"" << QGuiApplication::platformName().toStdString()
                             << "\": these tests draw the view (run them under Xvfb with QT_QPA_PLATFORM=xcb)";
            FAIL() << "no OpenGL context on the display " << qgetenv("DISPLAY").toStdString();
        }
        if (!kvtest::haveProgram("ogrinfo"))
            GTEST_SKIP() << "ogrinfo is not installed";
        RegisterProgramClasses();
        ready = true;
        oldModal = SetModalHandler([](QDialog &) { return int(QDialog::Rejected); });
        old = SetMessageDlgHandler([this](const QString &AText, TMsgDlgType, TMsgDlgButtons) {
            messages << AText;
            return TModalResult::mrOk;
        });
        main = std::make_unique<TfMain>();
        main->LoadTimerTimer(); // its start, at once: not at a random moment of a slow run
        messages.clear();
        main->resize(1000, 760);
        main->show();
        main->NewProject(false);
        Pump();
        viewer = ViewerWindows(main->MdiArea()).value(0);
        ASSERT_NE(viewer, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer->KalvoraViewer()));
        // The project around the network (NAD83 / UTM zone 12N).
        ProjectSettings()->SetFalseEasting(433000);
        ProjectSettings()->SetFalseNorthing(4515000);
        ProjectSettings()->SceneExtent() = TqmExtent(420000, 450000, 4500000, 4530000);
        ProjectSettings()->UpdateFlyExtent();

        oldSources = KalvoraSourceManager();
        oldDatasets = KalvoraDatasetManager();
        datasets.CacheManager()->SetCacheFolder(tempRoot.path());
        SetKalvoraSourceManager(&sources);
        SetKalvoraDatasetManager(&datasets);
        auto source = std::make_unique<TekKvSourceFile>();
        source->SetSourceName(QStringLiteral("Rivers"));
        source->SetSourceType(TekKvSourceType::stFile);
        source->SetSourceSubType(TekKvSourceSubType::sstFileSHP);
        source->SetSource(shp);
        sources.Add(std::move(source));
        auto ds = std::make_unique<TekKvDatasetVectorTheme>();
        ds->SetDatasetName(QStringLiteral("Network"));
        ds->SetSourceName(QStringLiteral("Rivers"));
        ds->FieldNameID = QStringLiteral("GridID");
        // The shape type as the dataset's information holds it.
        ds->ShapeType = TekKvShapeType::stPolyline;
        ds->SetExtentIsFixed(true);
        ds->ExtentFixed() = TqmExtent(420000, 450000, 4500000, 4530000);
        datasets.Add(std::move(ds));
    }
    void TearDown() override
    {
        if (!ready)
            return;
        main.reset();
        SetKalvoraDatasetManager(oldDatasets);
        SetKalvoraSourceManager(oldSources);
        SetMessageDlgHandler(old);
        SetModalHandler(oldModal);
    }
    void Draw()
    {
        for (int i = 0; i < 4; ++i) {
            viewer->KalvoraViewer()->grabFramebuffer();
            Pump();
        }
    }
    TekKvCamera *Camera() const { return viewer->KalvoraViewer()->KvCamera(); }
    // Looks horizontally from a plan point at another at elevation 0.
    void Look(TXY AFrom, TXY ATo)
    {
        Camera()->GoToTarget(AFrom.X, AFrom.Y, 0);
        Camera()->PointToTarget(ATo.X, ATo.Y, 0);
        Draw();
    }
    // New Object, then its dialog: the network as fences 100 m high, drawn
    // within AVisible metres, coloured by the upstream elevation; the data
    // refreshed with these fields and the dialog closed with OK.
    TekKvVectorTheme *NewTheme(double AVisible)
    {
        auto *tree = main->KalvoraManager();
        tree->SelectNode(main->Kalvora()->KvRootObject()->TreeNode());
        main->EnableDisable(true);
        QAction *a = main->findChild<QAction *>(QStringLiteral("aKvObjectsNewVectorTheme"));
        if (!a || !a->isEnabled())
            return nullptr;
        a->trigger();
        const auto themes = TekKalvoraManager::GetKvObjectsOf<TekKvVectorTheme>();
        if (themes.size() != 1)
            return nullptr;
        TekKvVectorTheme *theme = themes[0];
        tree->SelectNode(theme->TreeNode());
        tree->Menus()->UpdateManagerActions();
        tree->findChild<QAction *>(QStringLiteral("aManagerObjectProperties"))->trigger();
        auto *form = dynamic_cast<TfKvVectorThemeEditor *>(theme->Editor());
        if (!form)
            return nullptr;
        form->leName->setText(QStringLiteral("Rivers"));
        form->frDataset->cbDataset->setCurrentIndex(form->frDataset->cbDataset->findText(QStringLiteral("Network")));
        form->UpdateControls();
        form->rbLineFence->setChecked(true);
        form->sePointMaxDist->setValue(AVisible);
        form->seScaleZ->setValue(100);
        form->rbColorScale->setChecked(true);
        form->cboColorField->setCurrentIndex(form->cboColorField->findText(QStringLiteral("uselev_m")));
        form->bRefreshData->click();
        form->bOK->click();
        Pump();
        return theme;
    }

    // Whether a feature should be drawn for a camera at a plan point looking
    // along a plan direction: a point of its extent (centre or corner) in
    // front of the camera nearer than the visible distance.
    static bool Near(const TekVectorThemeFeature &AFeature, TXY ACamera, TXY ALook, double AVisible)
    {
        const double cx = (double(AFeature.MinX) + double(AFeature.MaxX)) / 2,
                     cy = (double(AFeature.MinY) + double(AFeature.MaxY)) / 2;
        const TXY refs[] = {{cx, cy},
                            {AFeature.MinX, AFeature.MaxY},
                            {AFeature.MaxX, AFeature.MaxY},
                            {AFeature.MinX, AFeature.MinY},
                            {AFeature.MaxX, AFeature.MinY}};
        for (const TXY &r : refs) {
            const double dx = r.X - ACamera.X, dy = r.Y - ACamera.Y;
            if (dx * ALook.X + dy * ALook.Y > 0 && std::hypot(dx, dy) < AVisible)
                return true;
        }
        return false;
    }

    const QString shp = kvtest::sharedTestDataDir() + QStringLiteral("/real/shapefile/a001_network.shp");
    QTemporaryDir tempRoot;
    TekKalvoraGlobal global{QStringLiteral("Kalvora3DTest"), tempRoot.path()};
    TekKalvoraSourceManager sources;
    TekKalvoraDatasetManager datasets;
    TekKalvoraSourceManager *oldSources = nullptr;
    TekKalvoraDatasetManager *oldDatasets = nullptr;
    std::unique_ptr<TfMain> main;
    bool ready = false;
    TfViewer *viewer = nullptr;
    QStringList messages;
    TMessageDlgHandler old;
    TModalHandler oldModal;
};

} // namespace

TEST_F(VectorThemeViewer, FencesDrawnNearTheCameraAndAClickShowsTheFeature)
{
    constexpr double kVisible = 700;
    TekKvVectorTheme *theme = NewTheme(kVisible);
    ASSERT_NE(theme, nullptr) << messages.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(theme->FeatureCount(), 12) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(theme->PointMaxDist, kVisible);
    ASSERT_GT(theme->FeatureTriangleCount(), 0);

    // The longest segment of the second feature; the camera 120 m off its
    // middle on a side from where no other fence stands in between.
    const int target = 1;
    const TekVectorThemeFeature &g = theme->Feature(target);
    TXY a{}, b{};
    double longest = 0;
    for (int k = 0; k + 1 < g.VertexCount(); ++k) {
        const TXY p{g.Coords[2 * size_t(k)], g.Coords[2 * size_t(k) + 1]};
        const TXY q{g.Coords[2 * size_t(k) + 2], g.Coords[2 * size_t(k) + 3]};
        if (std::hypot(q.X - p.X, q.Y - p.Y) > longest) {
            longest = std::hypot(q.X - p.X, q.Y - p.Y);
            a = p;
            b = q;
        }
    }
    ASSERT_GT(longest, 50);
    const TXY mid{(a.X + b.X) / 2, (a.Y + b.Y) / 2};
    const TXY normal{-(b.Y - a.Y) / longest, (b.X - a.X) / longest};
    TXY eye{};
    bool clear = false;
    for (double s : {1.0, -1.0}) {
        eye = {mid.X + s * 120 * normal.X, mid.Y + s * 120 * normal.Y};
        clear = true;
        for (int f = 0; f < theme->FeatureCount() && clear; ++f) {
            const TekVectorThemeFeature &o = theme->Feature(f);
            for (int k = 0; k + 1 < o.VertexCount() && clear; ++k)
                if (f != target || k != 0)
                    clear = !SegmentsCross(eye, {mid.X - 0.01 * (mid.X - eye.X), mid.Y - 0.01 * (mid.Y - eye.Y)},
                                           {o.Coords[2 * size_t(k)], o.Coords[2 * size_t(k) + 1]},
                                           {o.Coords[2 * size_t(k) + 2], o.Coords[2 * size_t(k) + 3]});
        }
        if (clear)
            break;
    }
    ASSERT_TRUE(clear) << "no free view on the segment";

    // Near: each feature drawn by its own distance and direction.
    Look(eye, mid);
    const TXY look{(mid.X - eye.X) / 120, (mid.Y - eye.Y) / 120};
    int drawn = 0;
    for (int f = 0; f < theme->FeatureCount(); ++f) {
        const bool near = Near(theme->Feature(f), eye, look, kVisible);
        EXPECT_EQ(theme->FeatureDetailVisible(f), near) << "feature " << f;
        drawn += near ? 1 : 0;
    }
    EXPECT_TRUE(theme->FeatureDetailVisible(target));
    EXPECT_GT(drawn, 0);
    EXPECT_LT(drawn, theme->FeatureCount()) << "the scene should have features beyond the distance";
    EXPECT_GT(theme->DrawnFeatureTriangleCount(), 0);
    EXPECT_LT(theme->DrawnFeatureTriangleCount(), theme->FeatureTriangleCount());

    // Far: 20 km south looking north, nothing is drawn.
    Look({433000, 4500500}, {433000, 4515000});
    for (int f = 0; f < theme->FeatureCount(); ++f)
        EXPECT_FALSE(theme->FeatureDetailVisible(f)) << "feature " << f;
    EXPECT_EQ(theme->DrawnFeatureTriangleCount(), 0);

    // Back near; the Info Tool from the main window, a click on the fence.
    Look(eye, mid);
    ASSERT_TRUE(theme->FeatureDetailVisible(target));
    QAction *info = nullptr;
    for (QAction *act : main->findChildren<QAction *>())
        if (act->text() == QLatin1String("Info Tool"))
            info = act;
    ASSERT_NE(info, nullptr);
    info->trigger();
    messages.clear();
    QWidget *w = viewer->KalvoraViewer();
    const QPoint centre(w->width() / 2, w->height() / 2);
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, centre);
    Pump();
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('|')).toStdString();

    // What ogrinfo reads for that feature.
    const QString id = theme->Point(target).IDStr;
    QString out;
    ASSERT_EQ(kvtest::runProgram("ogrinfo", {"-ro", "-al", "-q", "-where", "GridID=" + id, shp}, &out), 0)
        << out.toStdString();
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("uselev_m \\(Real\\) = ([-\\d.]+)")).match(out);
    ASSERT_TRUE(m.hasMatch()) << out.toStdString();
    const QString text = messages[0];
    EXPECT_TRUE(text.startsWith(QStringLiteral("Rivers\r\rID: ") + id + QStringLiteral("\rX: "))) << text.toStdString();
    EXPECT_TRUE(
        text.contains(QStringLiteral("\rColor Value (uselev_m): ") + QString::number(m.captured(1).toDouble(), 'f', 1)))
        << text.toStdString();
    EXPECT_EQ(id, QString::number(target + 1)) << "the second feature of the file has GridID 2";
}

// The window of a profile laid along a river renders its backdrop with the
// theme's fences on the wall and a freeform file (a cube from an OBJ file)
// below them; each one's "Visible" on its dialog's Profile page, unticked,
// leaves it out of the backdrop the window renders next.
TEST_F(VectorThemeViewer, ProfileBackdropsShowTheThemeAndFreeformFilesWhileVisibleOnProfiles)
{
    TekKvVectorTheme *theme = NewTheme(100000);
    ASSERT_NE(theme, nullptr) << messages.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(theme->FeatureCount(), 12);
    TXY a{}, b{};
    LongestSegment(theme->Feature(1), a, b);
    ASSERT_GT(std::hypot(b.X - a.X, b.Y - a.Y), 50);
    const TXY mid{(a.X + b.X) / 2, (a.Y + b.Y) / 2};

    // The cube: 2 m of OBJ file scaled by 10, standing 40 m below the
    // fences' foot, by the middle of the profile.
    const QString objFile = tempRoot.filePath(QStringLiteral("cube.obj"));
    ASSERT_TRUE(QFile::copy(kvtest::sharedTestDataDir() + QStringLiteral("/real/obj/cube.obj"), objFile));
    QFile::copy(kvtest::sharedTestDataDir() + QStringLiteral("/real/obj/cube.mtl"), tempRoot.filePath("cube.mtl"));
    auto source = std::make_unique<TekKvSourceFile>();
    source->SetSourceName(QStringLiteral("Cube"));
    source->SetSourceType(TekKvSourceType::stFile);
    source->SetSourceSubType(TekKvSourceSubType::sstFileOBJ);
    source->SetSource(objFile);
    sources.Add(std::move(source));
    auto mesh = std::make_unique<TekKvDatasetFreeformFile>();
    mesh->SetDatasetName(QStringLiteral("Cube mesh"));
    mesh->SetSourceName(QStringLiteral("Cube"));
    datasets.Add(std::move(mesh));
    auto *tree = main->KalvoraManager();
    tree->SelectNode(main->Kalvora()->KvRootObject()->TreeNode());
    main->EnableDisable(true);
    QAction *newFreeform = main->findChild<QAction *>(QStringLiteral("aKvObjectsNewFreeformFile"));
    ASSERT_TRUE(newFreeform && newFreeform->isEnabled());
    newFreeform->trigger();
    const auto files = TekKalvoraManager::GetKvObjectsOf<TekKvFreeformFile>();
    ASSERT_EQ(files.size(), 1u);
    TekKvFreeformFile *cube = files[0];
    const auto properties = [&](TekKvObject *AObject) {
        tree->SelectNode(AObject->TreeNode());
        tree->Menus()->UpdateManagerActions();
        tree->findChild<QAction *>(QStringLiteral("aManagerObjectProperties"))->trigger();
        return AObject->Editor();
    };
    auto *cubeForm = dynamic_cast<TfKvFreeformFileEditor *>(properties(cube));
    ASSERT_NE(cubeForm, nullptr);
    cubeForm->frDataset->cbDataset->setCurrentIndex(
        cubeForm->frDataset->cbDataset->findText(QStringLiteral("Cube mesh")));
    cubeForm->seEasting->setValue(mid.X);
    cubeForm->seNorthing->setValue(mid.Y);
    cubeForm->seElevation->setValue(-40);
    cubeForm->cbUseGlobalVerticalScale->setChecked(false);
    cubeForm->seScale->setValue(10);
    cubeForm->bRefreshData->click();
    cubeForm->bOK->click();
    Pump();
    ASSERT_GT(cube->TriangleCount(), 0) << messages.join(QLatin1Char('|')).toStdString();

    // The profile and its window, through the object manager's command.
    TqmCoords nodes;
    nodes.AddNew(a.X, a.Y, 0);
    nodes.AddNew(b.X, b.Y, 0);
    constexpr double kTop = 150, kBottom = -150;
    TekKvFenceProfile *profile =
        CreateProfile(QStringLiteral("Along the river"), nodes, false, kTop, kBottom, kTop, kBottom, kTop, kBottom);
    ASSERT_NE(profile, nullptr);
    profile->Settings().MaxBuffer = 50;
    tree->RefreshTree();
    tree->SelectNode(profile->TreeNode());
    main->EnableDisable(true);
    QAction *show = main->Action(QStringLiteral("aManagerShowProfileWindow"));
    ASSERT_TRUE(show && show->isEnabled());
    show->trigger();
    Pump();
    auto *window = dynamic_cast<TfKvFenceProfileWindow *>(profile->ProfileWindow());
    ASSERT_NE(window, nullptr);
    QAction *refresh = window->Action(QStringLiteral("aRefreshProfile"));
    ASSERT_NE(refresh, nullptr);
    // The main view, 2 km south of the profile looking north, has drawn the
    // fences (each is drawn while near the camera of the main view).
    Look({mid.X, mid.Y - 2000}, mid);
    ASSERT_TRUE(theme->FeatureDetailVisible(1));
    const auto fences = [&] { return DrawnPixels(profile->BitmapWin(), kTop, kBottom, 0, 100); };
    const auto cubes = [&] { return DrawnPixels(profile->BitmapWin(), kTop, kBottom, -42, -18); };
    refresh->trigger();
    Pump();
    EXPECT_GT(fences(), 0) << "the theme's fences stand on the profile";
    EXPECT_GT(cubes(), 0) << "the cube stands on the profile";
    EXPECT_TRUE(theme->Visible() && cube->Visible()) << "shown again after the render";

    struct TCase
    {
        const char *What;
        std::function<void()> Untick;
        bool Fences, Cubes;
    };
    const TCase cases[] = {
        {"the theme unticked",
         [&] {
             auto *form = dynamic_cast<TfKvVectorThemeEditor *>(properties(theme));
             ASSERT_NE(form, nullptr);
             EXPECT_TRUE(form->cbVisibleOnProfile->isChecked());
             form->cbVisibleOnProfile->setChecked(false);
             form->bOK->click();
         },
         false, true},
        {"the freeform file unticked too",
         [&] {
             auto *form = dynamic_cast<TfKvFreeformFileEditor *>(properties(cube));
             ASSERT_NE(form, nullptr);
             EXPECT_TRUE(form->cbProfileVisible->isChecked());
             form->cbProfileVisible->setChecked(false);
             form->bOK->click();
         },
         false, false},
    };
    for (const TCase &c : cases) {
        c.Untick();
        Pump();
        refresh->trigger();
        Pump();
        EXPECT_EQ(fences() > 0, c.Fences) << c.What;
        EXPECT_EQ(cubes() > 0, c.Cubes) << c.What;
        EXPECT_TRUE(theme->Visible() && cube->Visible()) << c.What << ": still shown in the scene";
    }
}

// The vertical-scale box of the main window's tool bar draws the 3D backdrop
// of an open profile window again, at the new scale: the backdrop grows as
// tall again against its length as the scale grows, and still shows the
// theme's fences where they stand.
TEST_F(VectorThemeViewer, TheVerticalScaleBoxDrawsTheOpenProfileBackdropsAgain)
{
    TekKvVectorTheme *theme = NewTheme(100000);
    ASSERT_NE(theme, nullptr) << messages.join(QLatin1Char('|')).toStdString();
    TXY a{}, b{};
    LongestSegment(theme->Feature(1), a, b);
    const TXY mid{(a.X + b.X) / 2, (a.Y + b.Y) / 2};
    TqmCoords nodes;
    nodes.AddNew(a.X, a.Y, 0);
    nodes.AddNew(b.X, b.Y, 0);
    constexpr double kTop = 150, kBottom = -150;
    TekKvFenceProfile *profile =
        CreateProfile(QStringLiteral("Along the river"), nodes, false, kTop, kBottom, kTop, kBottom, kTop, kBottom);
    ASSERT_NE(profile, nullptr);
    profile->Settings().MaxBuffer = 50;
    auto *tree = main->KalvoraManager();
    tree->RefreshTree();
    tree->SelectNode(profile->TreeNode());
    main->EnableDisable(true);
    QAction *show = main->Action(QStringLiteral("aManagerShowProfileWindow"));
    ASSERT_TRUE(show && show->isEnabled());
    show->trigger();
    Pump();
    auto *window = dynamic_cast<TfKvFenceProfileWindow *>(profile->ProfileWindow());
    ASSERT_NE(window, nullptr);
    Look({mid.X, mid.Y - 2000}, mid);
    window->Action(QStringLiteral("aRefreshProfile"))->trigger();
    Pump();
    const QSize before = profile->BitmapWin().size();
    ASSERT_FALSE(before.isEmpty());
    ASSERT_GT(DrawnPixels(profile->BitmapWin(), kTop, kBottom, 0, 100), 0);
    const double scale = ProjectSettings()->VerticalScale();

    auto *box = main->findChild<QComboBox *>(QStringLiteral("cboVerticalScale"));
    ASSERT_NE(box, nullptr);
    box->setEditText(QString::number(3 * scale));
    Pump();
    ASSERT_DOUBLE_EQ(ProjectSettings()->VerticalScale(), 3 * scale);
    const QSize after = profile->BitmapWin().size();
    EXPECT_EQ(after.width(), before.width());
    EXPECT_NEAR(double(after.height()) / before.height(), 3.0, 0.05)
        << before.height() << " pixels high before, " << after.height() << " after";
    EXPECT_GT(DrawnPixels(profile->BitmapWin(), kTop, kBottom, 0, 100), 0) << "the fences at the new scale";
}

// A simple-objects object made through New Object, with one box of 20 m
// standing by the middle of a profile 60 m below the fences' foot, is drawn
// into the backdrop the profile's window renders while "Visible" of the
// editor's Profile page is ticked, and left out once it is unticked (the box
// stays shown in the scene).
TEST_F(VectorThemeViewer, ProfileBackdropsShowSimpleObjectsWhileVisibleOnProfiles)
{
    TXY a{}, b{};
    {
        TekKvVectorTheme *theme = NewTheme(100000);
        ASSERT_NE(theme, nullptr) << messages.join(QLatin1Char('|')).toStdString();
        LongestSegment(theme->Feature(1), a, b);
        // Only the simple objects are to draw into the backdrop.
        theme->SetVisibleOnProfile(false);
    }
    const TXY mid{(a.X + b.X) / 2, (a.Y + b.Y) / 2};
    auto *tree = main->KalvoraManager();
    tree->SelectNode(main->Kalvora()->KvRootObject()->TreeNode());
    main->EnableDisable(true);
    QAction *create = main->findChild<QAction *>(QStringLiteral("aKvObjectsNewSimpleObjects"));
    ASSERT_TRUE(create && create->isEnabled());
    create->trigger();
    const auto all = TekKalvoraManager::GetKvObjectsOf<TekKvSimpleObjects>();
    ASSERT_EQ(all.size(), 1u);
    TekKvSimpleObjects *objects = all[0];
    auto *form = dynamic_cast<TfKvSimpleObjectsEditor *>(objects->Editor());
    ASSERT_NE(form, nullptr) << "New Object opens the editor";
    bool answered = false;
    QTimer::singleShot(0, [&answered] {
        auto *d = dynamic_cast<TfKvSimpleObjectTypeEditor *>(QApplication::activeModalWidget());
        if (!d)
            return;
        answered = true;
        d->cboObjectType->setCurrentIndex(d->cboObjectType->findText(QStringLiteral("Cube")));
        d->eObjectName->setText(QStringLiteral("Box"));
        d->bOK->click();
    });
    form->bObjectsAdd->click();
    ASSERT_TRUE(answered);
    form->seScaleX->setValue(20);
    form->seScaleY->setValue(20);
    form->seScaleZ->setValue(20);
    form->bApply->click();
    form->pcMain->setCurrentIndex(0);
    form->seEasting->setValue(mid.X);
    form->seNorthing->setValue(mid.Y);
    form->seElevation->setValue(-60);
    EXPECT_TRUE(form->cbVisibleOnProfile->isChecked()) << "new objects show on profiles";
    form->bOK->click();
    Pump();
    ASSERT_EQ(objects->ItemCount(), 1);

    TqmCoords nodes;
    nodes.AddNew(a.X, a.Y, 0);
    nodes.AddNew(b.X, b.Y, 0);
    constexpr double kTop = 150, kBottom = -150;
    TekKvFenceProfile *profile =
        CreateProfile(QStringLiteral("By the box"), nodes, false, kTop, kBottom, kTop, kBottom, kTop, kBottom);
    ASSERT_NE(profile, nullptr);
    profile->Settings().MaxBuffer = 50;
    tree->RefreshTree();
    tree->SelectNode(profile->TreeNode());
    main->EnableDisable(true);
    QAction *show = main->Action(QStringLiteral("aManagerShowProfileWindow"));
    ASSERT_TRUE(show && show->isEnabled());
    show->trigger();
    Pump();
    auto *window = dynamic_cast<TfKvFenceProfileWindow *>(profile->ProfileWindow());
    ASSERT_NE(window, nullptr);
    QAction *refresh = window->Action(QStringLiteral("aRefreshProfile"));
    ASSERT_NE(refresh, nullptr);
    Look({mid.X, mid.Y - 2000}, mid);
    const auto box = [&] { return DrawnPixels(profile->BitmapWin(), kTop, kBottom, -72, -48); };
    const auto elsewhere = [&] { return DrawnPixels(profile->BitmapWin(), kTop, kBottom, 0, 150); };
    refresh->trigger();
    Pump();
    EXPECT_GT(box(), 0) << "the box stands on the profile";
    EXPECT_EQ(elsewhere(), 0) << "nothing else is drawn";
    EXPECT_TRUE(objects->Visible()) << "shown again after the render";

    tree->SelectNode(objects->TreeNode());
    tree->Menus()->UpdateManagerActions();
    tree->findChild<QAction *>(QStringLiteral("aManagerObjectProperties"))->trigger();
    form = dynamic_cast<TfKvSimpleObjectsEditor *>(objects->Editor());
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->cbVisibleOnProfile->isChecked());
    form->cbVisibleOnProfile->setChecked(false);
    form->bOK->click();
    Pump();
    refresh->trigger();
    Pump();
    EXPECT_EQ(box(), 0) << "unticked: the box is left out";
    EXPECT_TRUE(objects->Visible()) << "still shown in the scene";
}
