// Map layers in the running program, made through the map window's commands:
// a label field chosen in "Layer Symbology..." writes each point's label on
// the map and stays with the project; a point table charted as pies by the
// themes' facade shows each point's shares; a picture dataset becomes a layer
// drawn where its world file puts it, also after the project is opened
// again; the add-layer wizard's Help button and F1 open its help page.
#include "AppFixture.h"

#include "ekThemeFacade.h"
#include "ekThemePointPersister.h"
#include "kvDatasetFiles.h"
#include "kvDatasetFrames.h"
#include "kvDatasetManager.h"
#include "kvDatasetsInProgram.h"
#include "kvGis.h"
#include "kvKalvora.h"
#include "kvKalvoraTools.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraSettings.h"
#include "kvMainForm.h"
#include "kvMap.h"
#include "kvMapAddLayerWizard.h"
#include "kvMapEditorLayers.h"
#include "kvMapLayer.h"
#include "kvMapLayerProperties.h"
#include "kvMapWindow.h"
#include "kvObjectArchive.h"
#include "kvProjectContainer.h"
#include "kvProgramUrls.h"
#include "kvSource.h"
#include "kvSourcesInProgram.h"
#include "kvWizardControl.h"
#include "kvXYZPoints.h"
#include "TestUtils.h"
#include "MapTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Runs AStep on the next modal window of type T once it is shown.
template <class T> void MapLayerCmdOnModal(std::function<void(T *)> AStep, int ATries = 500)
{
    // Opening a modal window blocks its caller until it closes, so this is called before the
    // command that opens it. The timer then fires inside the window's own event loop. With the
    // default of 500 tries it looks 501 times, 20 ms apart, which is about ten seconds. After that
    // it gives up silently without running AStep, so callers check something the step should have
    // changed.
    QTimer::singleShot(20, qApp, [AStep = std::move(AStep), ATries]() mutable {
        // A modal window of another type does not match the cast and simply uses up a try. AStep
        // has to close the window itself, or the command that opened it does not return.
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            AStep(w);
            return;
        }
        // The lambda is mutable so that AStep can be moved on into the next timer instead of being
        // copied at each try.
        if (ATries > 0)
            MapLayerCmdOnModal<T>(std::move(AStep), ATries - 1);
    });
}

// Returns the first direct child that is a map with this display name. Children of other types are
// passed over, and a null AMaps or no match gives nullptr.
TekKvMap *MapLayerCmdFindMap(TekKvObject *AMaps, const QString &AName)
{
    for (int i = 0; AMaps && i < AMaps->Count(); ++i)
        if (auto *m = dynamic_cast<TekKvMap *>(AMaps->Children(i)); m && m->DisplayName() == AName)
            return m;
    return nullptr;
}

// The number of dark pixels (the letters of black labels) in a box of the picture.
int MapLayerCmdDarkPixels(const QImage &AImage, const QRect &ABox)
{
    int n = 0;
    // The box is cut to the picture because pixelColor is not valid outside it. A box wholly
    // outside becomes empty, the loops do not run and the count is 0.
    const QRect box = ABox & AImage.rect();
    // QRect's bottom() and right() are the last row and column inside the box, hence <= in both
    // loops.
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = AImage.pixelColor(x, y);
            // All three channels must be below 60, so a pure red or blue symbol is not counted,
            // nor are the lighter grey edges of smoothed letters.
            if (c.red() < 60 && c.green() < 60 && c.blue() < 60)
                ++n;
        }
    return n;
}

// AProject written again as AOlder with every layer's cache extent in the
// node of its own that projects held before ("CacheExtent" with XMin, YMin,
// XMax, YMax) instead of the four floats; ARewritten counts the layer nodes.
::testing::AssertionResult MapLayerCmdWithNestedCacheExtent(const QString &AProject, const QString &AOlder,
                                                            const QString &AFolder, int &ARewritten)
{
    ARewritten = 0;
    const TekContainerReadResult read = ReadProjectContainer(AProject, AFolder);
    // The captures come in the order MinX, MaxX, MinY, MaxY, which is not the order of the nested
    // node written below. Only whitespace may stand between the four elements.
    const QRegularExpression flat(
        QStringLiteral("<CacheExtentMinX>([^<]*)</CacheExtentMinX>\\s*<CacheExtentMaxX>([^<]*)</CacheExtentMaxX>\\s*"
                       "<CacheExtentMinY>([^<]*)</CacheExtentMinY>\\s*<CacheExtentMaxY>([^<]*)</CacheExtentMaxY>"));
    for (const QString &archive : read.Files) {
        const QString unpacked = archive + QStringLiteral(".d");
        QString out;
        // A file that unzip refuses stays as it was and still goes into the new container, because
        // read.Files is passed on whole at the end.
        if (kvtest::runProgram(QStringLiteral("unzip"),
                               {QStringLiteral("-o"), QStringLiteral("-P"), DefaultArchivePassword(), archive,
                                QStringLiteral("-d"), unpacked},
                               &out)
            != 0)
            continue; // no zip archive
        bool changed = false;
        // Only files at the top level of the archive are listed, which fits the -j given to zip
        // below: it stores names without folders.
        const QStringList entries = QDir(unpacked).entryList(QDir::Files);
        for (const QString &e : entries) {
            QFile f(QDir(unpacked).filePath(e));
            if (!f.open(QIODevice::ReadOnly))
                return ::testing::AssertionFailure() << "cannot read " << e.toStdString();
            QString text = QString::fromUtf8(f.readAll());
            f.close();
            int n = 0;
            // The search starts again from the beginning after each replacement. It ends because
            // the new node uses other element names and so no longer matches.
            for (QRegularExpressionMatch m = flat.match(text); m.hasMatch(); m = flat.match(text)) {
                // The arguments are reordered through the place markers: captures 1, 5, 2, 8
                // (MinX, MaxX, MinY, MaxY) become XMin 1, YMin 2, XMax 5, YMax 8. Passing all four
                // to one arg() call fills them in a single pass, so a captured text is not
                // searched for markers itself.
                text.replace(m.capturedStart(), m.capturedLength(),
                             QStringLiteral("<CacheExtent><XMin>%1</XMin><YMin>%3</YMin><XMax>%2</XMax><YMax>%4</YMax>"
                                            "</CacheExtent>")
                                 .arg(m.captured(1), m.captured(2), m.captured(3), m.captured(4)));
                ++n;
            }
            // An entry without such a node is not written back, so its bytes do not go through the
            // conversion to text and back.
            if (n == 0)
                continue;
            ARewritten += n;
            changed = true;
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text.toUtf8()) < 0)
                return ::testing::AssertionFailure() << "cannot write " << e.toStdString();
            f.close();
        }
        if (!changed)
            continue;
        QStringList args{QStringLiteral("-q"), QStringLiteral("-j"), QStringLiteral("-P"), DefaultArchivePassword(),
                         archive};
        for (const QString &e : entries)
            args << QDir(unpacked).filePath(e);
        // zip would update an archive that exists. With the old one removed, the new archive holds
        // just the entries listed in args, changed and unchanged alike.
        QFile::remove(archive);
        if (kvtest::runProgram(QStringLiteral("zip"), args, &out) != 0)
            return ::testing::AssertionFailure() << out.toStdString();
    }
    // The archives were rewritten under their old paths, so the unchanged list of files now leads
    // to the new contents.
    WriteProjectContainer(AOlder, read.Files);
    return ::testing::AssertionSuccess();
}

// Holds a main form with a new project and the origin and size of its scene. Tests give positions
// as fractions of the scene, such as x0 + 0.3 * w, so they do not depend on the default extent in
// numbers.
class MapLayerCommands : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        InstallDatasetsInProgram();
        InstallSourcesInProgram();
        main = std::make_unique<TfMain>();
        main->NewProject(false);
        pump();
        // The extent is read after NewProject, since it belongs to the settings of the project
        // just made.
        const TqmExtent &scene = ProjectSettings()->SceneExtent();
        x0 = scene.MinX();
        y0 = scene.MinY();
        w = scene.MaxX() - scene.MinX();
        h = scene.MaxY() - scene.MinY();
    }
    void TearDown() override
    {
        // The form goes first, while datasets and sources are still installed. The whole teardown
        // runs in the reverse order of SetUp.
        main.reset();
        RemoveSourcesFromProgram();
        RemoveDatasetsFromProgram();
        AppFixture::TearDown();
    }
    // "New Map" on the maps node; its window shown without camera and light symbols.
    TfKvMapWindow *NewMapWindow(TekKvMap *&AMap)
    {
        // The command depends on the node chosen in the tree, so the tree is refreshed, the maps
        // node selected and the actions' states updated before the command is looked up.
        // Triggering a disabled QAction does nothing.
        TekKvObject *maps = main->Kalvora()->KvRootMap();
        TekKalvoraManagerTree *tree = main->KalvoraManager();
        tree->RefreshTree();
        tree->SelectNode(tree->NodeOfObject(maps));
        main->EnableDisable(false);
        QAction *newMap = main->Action(QStringLiteral("aKvObjectsNewMap"));
        EXPECT_TRUE(newMap && newMap->isEnabled());
        // EXPECT_TRUE does not leave the method, and ASSERT cannot be used in one that returns a
        // value, so the null case needs its own return.
        if (!newMap)
            return nullptr;
        newMap->trigger();
        pump();
        // The command gives back no map, so the new one is found by its default name. AMap is null
        // if there is none, and the window returned is then null too.
        AMap = MapLayerCmdFindMap(maps, QStringLiteral("New Map"));
        auto *window = AMap ? dynamic_cast<TfKvMapWindow *>(AMap->MapWindow()) : nullptr;
        if (window)
            ShowCanvas(AMap, window);
        return window;
    }
    static void ShowCanvas(TekKvMap *AMap, TfKvMapWindow *AWindow)
    {
        // A fixed size keeps the scale the same from run to run, which the pixel offsets used by
        // the tests rely on. Camera and light symbols are hidden because they could cover the
        // pixels that are looked at.
        AWindow->resize(800, 600);
        AWindow->Show();
        AMap->SetCamerasVisible(false);
        AMap->SetLightSourcesVisible(false);
        AMap->UpdateMapControls();
        pump();
    }
    // "Add Layer..." of the window, the wizard played by AChoose, then Next
    // to the last page and Finish.
    static void AddLayer(TfKvMapWindow *AWindow, std::function<void(TfKvMapAddLayerWizard *)> AChoose)
    {
        // The step is queued before the action is triggered, because trigger() returns only once
        // the wizard has closed.
        MapLayerCmdOnModal<TfKvMapAddLayerWizard>([AChoose = std::move(AChoose)](TfKvMapAddLayerWizard *wiz) {
            AChoose(wiz);
            // The number of pages limits the clicks, so the loop ends even if Next stays enabled
            // on the last page.
            for (int i = 0; i < wiz->Wizard->PageCount() && wiz->Wizard->NextButton()->isEnabled(); ++i)
                wiz->Wizard->NextButton()->click();
            wiz->Wizard->FinishButton()->click();
            // If Finish leaves the wizard open, it is cancelled here. Otherwise trigger() would
            // not return; this way the test goes on and fails at its check of the layer count.
            if (wiz->isVisible())
                wiz->reject();
        });
        QAction *add = AWindow->Action(QStringLiteral("aAddLayer"));
        ASSERT_TRUE(add && add->isEnabled());
        add->trigger();
        pump();
    }
    static QImage Canvas(TfKvMapWindow *AWindow)
    {
        // This changes the view, not just the picture: positions must be converted with
        // MapToScreen after this call. In labelPixels(map, Canvas(window)) that holds, because
        // arguments are evaluated before the function's body runs.
        AWindow->Action(QStringLiteral("aFullExtent"))->trigger();
        pump();
        return AWindow->Canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Saves the project, opens it again and shows the map's window.
    TfKvMapWindow *SaveAndReopen(const QString &AName, TekKvMap *&AMap)
    {
        const QString project = tmp.filePath(AName);
        answer = TModalResult::mrOk;
        EXPECT_TRUE(main->SaveProjectAs(false, project)) << asked.join(u'|').toStdString();
        EXPECT_TRUE(main->OpenProject(project)) << asked.join(u'|').toStdString();
        pump();
        // The map is looked up again because the pointer from before the reopening belongs to the
        // earlier project's objects. The name works as the key since it is saved with the project.
        AMap = MapLayerCmdFindMap(main->Kalvora()->KvRootMap(), QStringLiteral("New Map"));
        if (!AMap)
            return nullptr;
        AMap->SetVisible(true);
        auto *window = dynamic_cast<TfKvMapWindow *>(AMap->MapWindow());
        if (window)
            ShowCanvas(AMap, window);
        return window;
    }
    // A BMP of 40 x 20 pixels in four colours (red top left, green top right,
    // blue bottom left, yellow bottom right) with its world file over the
    // part (AFx0..AFx1, AFy0..AFy1) of the scene.
    QString WriteQuarterPicture(const QString &AName, double AFx0, double AFx1, double AFy0, double AFy1) const
    {
        // Row 0 of a QImage is the top, so rows 0 to 9 are the northern half. Four different
        // colours make a picture that is mirrored, turned or shifted show up in the tests.
        QImage img(40, 20, QImage::Format_RGB32);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x)
                img.setPixelColor(x, y,
                                  y < 10 ? (x < 20 ? QColor(255, 0, 0) : QColor(0, 255, 0))
                                         : (x < 20 ? QColor(0, 0, 255) : QColor(255, 255, 0)));
        // The fractions become map coordinates here: AFx0 = 0.3 gives a left edge at x0 + 0.3 * w.
        // The caller takes an empty result as failure.
        return maptest::savePictureWithWorldFile(img, tmp.filePath(AName + QStringLiteral(".bmp")), x0 + AFx0 * w,
                                                 x0 + AFx1 * w, y0 + AFy0 * h, y0 + AFy1 * h);
    }

    std::unique_ptr<TfMain> main;
    // Origin and size of the scene in map units, filled by SetUp once the project exists.
    double x0 = 0, y0 = 0, w = 1, h = 1;
};

} // namespace

TEST_F(MapLayerCommands, ALabelFieldChosenInLayerSymbologyIsWrittenOnTheMapAndKeptWithTheProject)
{
    TekKvObject *root = main->Kalvora()->KvRootObject();
    auto *picks = new TekKvXYZPoints(root);
    root->AddChild(picks);
    picks->SetSilentDisplayName(QStringLiteral("Picks"));
    std::vector<TekXYZPoint> pts;
    // The points stand well inside the scene, so that the label boxes above and to the right of
    // them stay within the canvas.
    for (const auto &[id, fx, fy] : {std::tuple{"P1", 0.3, 0.4}, std::tuple{"P22", 0.7, 0.6}}) {
        TekXYZPoint p = picks->CreatePoint();
        p.IDStr = QString::fromLatin1(id);
        p.Easting = x0 + fx * w;
        p.Northing = y0 + fy * h;
        pts.push_back(p);
    }
    picks->SetPoints(std::move(pts));

    TekKvMap *map = nullptr;
    TfKvMapWindow *window = NewMapWindow(map);
    ASSERT_NE(window, nullptr);
    AddLayer(window, [](TfKvMapAddLayerWizard *wiz) {
        wiz->rbTypeObjectBased->click();
        // The space after the name matters: the item's text goes on after it, and an object called
        // "Picks2" would not match.
        for (int i = 0; i < wiz->clbObjects->count(); ++i)
            if (wiz->clbObjects->item(i)->text().startsWith(QStringLiteral("Picks ")))
                wiz->clbObjects->item(i)->setCheckState(Qt::Checked);
    });
    ASSERT_EQ(map->Layers()->Count(), 1) << asked.join(u'|').toStdString();
    // The box beside each point where its label stands: above to its right.
    const auto labelPixels = [&](TekKvMap *AMap, const QImage &AImage) {
        std::vector<int> n;
        // picks is captured by reference, so after it is set to the reopened project's points
        // further down, this same lambda reads those.
        for (const TekXYZPoint &p : picks->Points()) {
            const QPointF at = AMap->GIS()->MapToScreen({p.Easting, p.Northing});
            // Screen y grows downwards, so -26 is above the point. For a point at (200, 300) the
            // box covers x 206 to 265 and y 274 to 293, leaving out the point's own symbol near
            // its centre.
            n.push_back(MapLayerCmdDarkPixels(AImage, QRect(int(at.x()) + 6, int(at.y()) - 26, 60, 20)));
        }
        return n;
    };
    // This zero count is the baseline: it shows that nothing else dark lies in the boxes, so dark
    // pixels found later come from the labels.
    EXPECT_EQ(labelPixels(map, Canvas(window)), (std::vector<int>{0, 0})) << "no labels yet";

    // "Map Layers...", the layer chosen, "Layer Symbology...": label field ID.
    window->Action(QStringLiteral("aMapLayers"))->trigger();
    pump();
    TfKvMapEditorLayers *manager = window->LayerManager();
    ASSERT_NE(manager, nullptr);
    // The symbology command works on the layer selected in the manager, so the selection comes
    // before the action is checked and triggered.
    manager->SelectLayer(map->Layers()->Items(0));
    QStringList fields;
    // Capturing local variables by reference works because trigger() below does not return before
    // the dialog is closed, so they are still alive when the step runs.
    MapLayerCmdOnModal<TfKvGisLayerProperties>([&](TfKvGisLayerProperties *d) {
        for (int i = 0; i < d->LabelFieldCombo()->count(); ++i)
            fields << d->LabelFieldCombo()->itemText(i);
        // On a list that cannot be edited, setCurrentText changes nothing if the text is not among
        // the items. The check that fields contains "ID" tells that case apart from a label that
        // was chosen but not drawn.
        d->LabelFieldCombo()->setCurrentText(QStringLiteral("ID"));
        d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    QAction *symbology = manager->Action(QStringLiteral("aLayerSymbology"));
    ASSERT_TRUE(symbology && symbology->isEnabled());
    symbology->trigger();
    pump();
    // fields is also empty if the dialog did not appear at all, so this covers the step not having
    // run.
    ASSERT_TRUE(fields.contains(QStringLiteral("ID"))) << fields.join(u',').toStdString();
    manager->close();
    pump();
    for (const int n : labelPixels(map, Canvas(window)))
        EXPECT_GT(n, 10) << "each point's label is written beside it";

    // Saved and opened again: the labels are still there.
    TekKvMap *again = nullptr;
    TfKvMapWindow *reopened = SaveAndReopen(QStringLiteral("labels.kvmod"), again);
    ASSERT_NE(reopened, nullptr);
    ASSERT_EQ(again->Layers()->Count(), 1);
    ASSERT_NE(again->Layers()->Items(0)->GISLayer(), nullptr);
    EXPECT_EQ(again->Layers()->Items(0)->GISLayer()->Params.LabelField, QStringLiteral("ID"));
    // The old pointer belongs to the project that was replaced. The points are fetched by name
    // into the same variable, which labelPixels then uses.
    TObjHandlingUtils::GetXYXPoints(QStringLiteral("Picks"), picks);
    ASSERT_NE(picks, nullptr);
    for (const int n : labelPixels(again, Canvas(reopened)))
        EXPECT_GT(n, 10);
    reopened->hide();
}

// The screen theme's map layer, made through the facade as the theme makes
// it: the points of a table drawn as pies of two counts.
TEST_F(MapLayerCommands, APointTableChartedByTheFacadeShowsItsPiesOnTheMap)
{
    TekKvMap *map = nullptr;
    TfKvMapWindow *window = NewMapWindow(map);
    ASSERT_NE(window, nullptr);
    const QString file = tmp.filePath(QStringLiteral("screens.csv"));
    TCSVPointThemePersister out(file, QString(), QStringLiteral("Screens"), "X", "Y", "Z", "Z_STD", "V", "V_STD", false,
                                999999);
    out.Initialize();
    struct Point
    {
        // The pie's shares are V and VStd over their sum: 1 and 3 give a quarter for V, 2 and 2 a
        // half, 0 and 4 nothing.
        double Fx, Fy, V, VStd;
    } points[] = {{0.2, 0.5, 1, 3}, {0.5, 0.5, 2, 2}, {0.8, 0.5, 0, 4}};
    for (const Point &p : points)
        out.AddPoint(x0 + p.Fx * w, y0 + p.Fy * h, 10, 999999, p.V, p.VStd);
    out.Persist();
    ASSERT_NE(out.PointObject(), nullptr);
    // The two lists are separated by colons and run in parallel: field V is named Value and V_STD
    // is named Spread. The table is found by its dataset name, so it must have been persisted
    // before.
    TekKvMapLayer *layer = TFacadeMapFactory().AddXYZPointDatesetMapLayerPieChart(
        out.PointObject()->DatasetName(), QStringLiteral("New Map"), QStringLiteral("V:V_STD"),
        QStringLiteral("Value:Spread"), QStringLiteral("Z"), 2);
    ASSERT_NE(layer, nullptr) << asked.join(u'|').toStdString();
    // The facade was given the map by name only. This makes sure that the layer landed on the map
    // whose window is examined.
    ASSERT_TRUE(map->Layers()->IndexOf(layer) >= 0);
    // The point object of the table is not on the map: only the pies are.
    const QImage img = Canvas(window);
    // Chart colours follow the order of the fields: index 0 is V, index 1 is V_STD.
    const QColor first = KvGisChartColor(0), second = KvGisChartColor(1);
    struct Case
    {
        const char *What;
        int Index;
        // The expected colours follow from slices that start at twelve o'clock and run clockwise.
        // A quarter of V fills just the upper right, and a half fills the upper right and then the
        // lower right.
        QColor UpRight, DownRight, DownLeft, UpLeft;
    } cases[] = {
        {"a quarter V", 0, first, second, second, second},
        {"half and half", 1, first, first, second, second},
        {"no V", 2, second, second, second, second},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        const Point &p = points[c.Index];
        const QPoint at = map->GIS()->MapToScreen({x0 + p.Fx * w, y0 + p.Fy * h}).toPoint();
        // The samples lie 5 pixels off in both directions, about 7 from the centre. That is in the
        // middle of a quadrant, away from the slice borders, which run along the axes in these
        // cases.
        EXPECT_EQ(img.pixelColor(at + QPoint(5, -5)).rgb(), c.UpRight.rgb());
        EXPECT_EQ(img.pixelColor(at + QPoint(5, 5)).rgb(), c.DownRight.rgb());
        EXPECT_EQ(img.pixelColor(at + QPoint(-5, 5)).rgb(), c.DownLeft.rgb());
        EXPECT_EQ(img.pixelColor(at + QPoint(-5, -5)).rgb(), c.UpLeft.rgb());
    }
    window->hide();
}

// A picture dataset through "Add Layer...": each quarter of the picture where
// gdalinfo places it; after the project is saved and opened again, the same.
TEST_F(MapLayerCommands, APictureDatasetIsDrawnAtItsPlaceAndStaysThereInTheReopenedProject)
{
    const QString file = WriteQuarterPicture(QStringLiteral("aerial"), 0.3, 0.6, 0.4, 0.55);
    ASSERT_FALSE(file.isEmpty());
    // The dataset finds its file through the source's name, so "Aerial file" must be spelt the
    // same in both objects.
    TekKvSource *src = KalvoraSourceManager()->AddNewSource(TekKvSourceType::stFile);
    src->SetSourceName(QStringLiteral("Aerial file"));
    src->SetSourceSubType(TekKvSourceSubType::sstFileBMP);
    src->SetSource(file);
    auto aerial = std::make_unique<TekKvDatasetGraphic>();
    aerial->SetDatasetName(QStringLiteral("Aerial"));
    aerial->SetSourceName(QStringLiteral("Aerial file"));
    KalvoraDatasetManager()->Add(std::move(aerial));
    // Where GDAL puts the picture.
    QString info;
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("gdalinfo"), {file}, &info), 0) << info.toStdString();
    // The corners are taken from gdalinfo's report rather than from the numbers given to
    // WriteQuarterPicture, so the map is compared with GDAL's reading of the world file.
    const QRegularExpressionMatch ul =
        QRegularExpression(QStringLiteral("Upper Left\\s*\\(\\s*([-0-9.]+),\\s*([-0-9.]+)\\)")).match(info);
    const QRegularExpressionMatch lr =
        QRegularExpression(QStringLiteral("Lower Right\\s*\\(\\s*([-0-9.]+),\\s*([-0-9.]+)\\)")).match(info);
    ASSERT_TRUE(ul.hasMatch() && lr.hasMatch()) << info.toStdString();
    const double left = ul.captured(1).toDouble(), top = ul.captured(2).toDouble();
    const double right = lr.captured(1).toDouble(), bottom = lr.captured(2).toDouble();

    TekKvMap *map = nullptr;
    TfKvMapWindow *window = NewMapWindow(map);
    ASSERT_NE(window, nullptr);
    QStringList offered;
    AddLayer(window, [&](TfKvMapAddLayerWizard *wiz) {
        wiz->rbTypeDatasetBased->click();
        QComboBox *box = wiz->frDataset->cbDataset;
        for (int i = 0; i < box->count(); ++i)
            offered << box->itemText(i);
        // findText gives -1 if the dataset is not offered, which leaves nothing chosen. The
        // collected names then appear in the message of the failing layer count.
        box->setCurrentIndex(box->findText(QStringLiteral("Aerial")));
    });
    ASSERT_EQ(map->Layers()->Count(), 1) << offered.join(u',').toStdString() << asked.join(u'|').toStdString();
    EXPECT_EQ(map->Layers()->Items(0)->DatasetName(), QStringLiteral("Aerial"));
    const auto expectAtItsPlace = [&](TekKvMap *AMap, const QImage &AImage) {
        // ADx and ADy are screen pixels added after the conversion, with positive ADy pointing
        // down. floor picks the pixel that contains the position; a plain cast would round
        // negative values towards zero.
        const auto seen = [&](double AX, double AY, int ADx = 0, int ADy = 0) {
            const QPointF p = AMap->GIS()->MapToScreen({AX, AY});
            return AImage.pixelColor(int(std::floor(p.x())) + ADx, int(std::floor(p.y())) + ADy).rgb();
        };
        // A quarter of the width from an edge is the middle of that half: for left 0 and right 40,
        // qw is 10 and the samples lie at 10 and 30. These points are as far as possible from the
        // colour borders.
        const double qw = (right - left) / 4, qh = (top - bottom) / 4;
        const QRgb white = QColor(Qt::white).rgb();
        EXPECT_EQ(seen(left + qw, top - qh), QColor(255, 0, 0).rgb()) << "top left quarter";
        EXPECT_EQ(seen(right - qw, top - qh), QColor(0, 255, 0).rgb()) << "top right quarter";
        EXPECT_EQ(seen(left + qw, bottom + qh), QColor(0, 0, 255).rgb()) << "bottom left quarter";
        EXPECT_EQ(seen(right - qw, bottom + qh), QColor(255, 255, 0).rgb()) << "bottom right quarter";
        // The edge checks look 2 pixels inside and 3 outside, so the edge is tied down to a few
        // pixels while rounding in the drawing is allowed for.
        EXPECT_EQ(seen(left, top - qh, 2), QColor(255, 0, 0).rgb()) << "inside the left edge";
        EXPECT_EQ(seen(left, top - qh, -3), white) << "beyond the left edge";
        EXPECT_EQ(seen(right, bottom + qh, -2), QColor(255, 255, 0).rgb()) << "inside the right edge";
        EXPECT_EQ(seen(right, bottom + qh, 3), white) << "beyond the right edge";
        EXPECT_EQ(seen(right - qw, top, 0, 2), QColor(0, 255, 0).rgb()) << "inside the top edge";
        EXPECT_EQ(seen(right - qw, top, 0, -3), white) << "beyond the top edge";
        EXPECT_EQ(seen(left + qw, bottom, 0, -2), QColor(0, 0, 255).rgb()) << "inside the bottom edge";
        EXPECT_EQ(seen(left + qw, bottom, 0, 3), white) << "beyond the bottom edge";
    };
    {
        SCOPED_TRACE("made");
        expectAtItsPlace(map, Canvas(window));
    }
    TekKvMap *again = nullptr;
    TfKvMapWindow *reopened = SaveAndReopen(QStringLiteral("picture.kvmod"), again);
    ASSERT_NE(reopened, nullptr);
    ASSERT_EQ(again->Layers()->Count(), 1) << asked.join(u'|').toStdString();
    {
        SCOPED_TRACE("reopened");
        expectAtItsPlace(again, Canvas(reopened));
    }
    reopened->hide();

    // The layer keeps the place of its cached picture as four floats of its
    // node; a project that kept it in a node of its own opens with the
    // picture at the same place.
    if (!kvtest::haveProgram(QStringLiteral("unzip")) || !kvtest::haveProgram(QStringLiteral("zip")))
        GTEST_SKIP() << "zip and unzip are not installed";
    const QString older = tmp.filePath(QStringLiteral("older.kvmod"));
    int rewritten = 0;
    // The source is the project that SaveAndReopen saved above, so it holds the layer together
    // with its cached picture.
    ASSERT_TRUE(MapLayerCmdWithNestedCacheExtent(tmp.filePath(QStringLiteral("picture.kvmod")), older,
                                                 tmp.filePath(QStringLiteral("older")), rewritten));
    EXPECT_EQ(rewritten, 1) << "one layer node held the four floats";
    // Without its file the picture comes from the cache alone.
    for (const QString &f : QDir(tmp.path()).entryList({QStringLiteral("aerial.*")}, QDir::Files))
        ASSERT_TRUE(QFile::remove(tmp.filePath(f)));
    ASSERT_TRUE(main->OpenProject(older)) << asked.join(u'|').toStdString();
    pump();
    TekKvMap *old = MapLayerCmdFindMap(main->Kalvora()->KvRootMap(), QStringLiteral("New Map"));
    ASSERT_NE(old, nullptr);
    // These are the steps of SaveAndReopen without the saving, because saving would write the
    // project anew and the older form of the node would be lost.
    old->SetVisible(true);
    auto *oldWindow = dynamic_cast<TfKvMapWindow *>(old->MapWindow());
    ASSERT_NE(oldWindow, nullptr);
    ShowCanvas(old, oldWindow);
    ASSERT_EQ(old->Layers()->Count(), 1) << asked.join(u'|').toStdString();
    {
        SCOPED_TRACE("older project");
        expectAtItsPlace(old, Canvas(oldWindow));
    }
    oldWindow->hide();
}

// "&Help" and F1 in the add-layer wizard open the page of its help context.
TEST_F(MapLayerCommands, TheAddLayerWizardsHelpOpensItsPage)
{
    // The file has one "number=address" pair on each line. The entry for 1 is a different page, so
    // opening it instead of the wizard's own would be noticed.
    ASSERT_TRUE(kvtest::writeFile(tmp.filePath(QStringLiteral("HelpIds.txt")),
                                  "1=https://help.example/start\n10277=https://help.example/add-map-layer\n"));
    main->LoadHelpIds(tmp.path());
    QStringList opened;
    // This opener records the address in place of showing a page, and returns the previous opener
    // so that it can be put back.
    const TWebOpener old = SetWebOpener([&](const QUrl &AUrl) {
        opened << AUrl.toString();
        return true;
    });
    TekKvMap *map = nullptr;
    TfKvMapWindow *window = NewMapWindow(map);
    ASSERT_NE(window, nullptr);
    QStringList afterButton;
    MapLayerCmdOnModal<TfKvMapAddLayerWizard>([&](TfKvMapAddLayerWizard *wiz) {
        wiz->bHelp->click();
        // A copy is kept before F1 is sent, so the button's effect can be checked apart from the
        // key's. Afterwards opened should hold the page twice.
        afterButton = opened;
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        // The key goes to a radio button inside the wizard, not to the wizard itself. Qt passes a
        // key event that a widget ignores on to its parent, so this also covers F1 pressed while a
        // control has the focus. sendEvent delivers at once, so the event can live on the stack.
        QApplication::sendEvent(wiz->rbTypeWeb, &f1);
        wiz->reject();
    });
    window->Action(QStringLiteral("aAddLayer"))->trigger();
    pump();
    SetWebOpener(old);
    EXPECT_EQ(afterButton, QStringList{QStringLiteral("https://help.example/add-map-layer")});
    EXPECT_EQ(opened, (QStringList{QStringLiteral("https://help.example/add-map-layer"),
                                   QStringLiteral("https://help.example/add-map-layer")}));
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
    window->hide();
}

// A new map window without digitized points and without an earlier view
// shows why its history and digitizer commands are disabled, while the
// commands that work show their hints; once points are digitized the
// digitizer commands work and show their own hints again.
TEST_F(MapLayerCommands, DisabledMapCommandsSayWhatTheyWaitFor)
{
    // The digitized points are shared and not part of the window, so points left from elsewhere
    // would enable the commands that should be disabled here.
    SharedDigiCoords().Clear();
    TekKvMap *map = nullptr;
    TfKvMapWindow *window = NewMapWindow(map);
    ASSERT_NE(window, nullptr);
    pump();
    const struct
    {
        const char *Name;
        const char *Reason;
    } waiting[] = {
        {"aToolForward", "Go back to an earlier view first: there is no later view"},
        {"aDigiClear", "There are no digitized points"},
        {"aDigiSave", "There are no digitized points"},
    };
    for (const auto &c : waiting) {
        QAction *a = window->Action(QString::fromLatin1(c.Name));
        ASSERT_NE(a, nullptr) << c.Name;
        EXPECT_FALSE(a->isEnabled()) << c.Name;
        // The tooltip of a disabled command carries the reason, so the state and the text are
        // checked together.
        EXPECT_EQ(a->toolTip(), QString::fromLatin1(c.Reason)) << c.Name;
    }
    QAction *full = window->Action(QStringLiteral("aFullExtent"));
    ASSERT_TRUE(full && full->isEnabled());
    EXPECT_EQ(full->toolTip(), QStringLiteral("Zoom to full extent"));
    // Points digitized: the digitizer commands work, with their hints.
    SharedDigiCoords().AddNew(x0 + w / 4, y0 + h / 4, 0, TekKvDigiType::gdt3D);
    SharedDigiCoords().AddNew(x0 + w / 2, y0 + h / 2, 0, TekKvDigiType::gdt3D);
    pump();
    QAction *clear = window->Action(QStringLiteral("aDigiClear"));
    EXPECT_TRUE(clear->isEnabled());
    EXPECT_EQ(clear->toolTip(), QStringLiteral("Clear digitized points"));
    EXPECT_TRUE(window->Action(QStringLiteral("aDigiSave"))->isEnabled());
    // Cleared through the command: the reason comes back.
    clear->trigger();
    pump();
    EXPECT_FALSE(clear->isEnabled());
    EXPECT_EQ(clear->toolTip(), QStringLiteral("There are no digitized points"));
}
