// The layer dialogs reached from the map window's layer manager ("Layer
// Properties...", "Layer Source Data..."): what they change shows in the map
// at once and survives saving and reloading the map; the world file question
// of a picture without one; the placeholder layer of an empty map.
#include "../scene/SceneObjectFixtures.h"
#include "kvObjectEditors.h"
#include "MapTestSupport.h"

#include "TestAnswers.h"
#include "TestUtils.h"
#include "kvBaseProject.h"
#include "kvCacheManager.h"
#include "kvDatasetFrames.h"
#include "kvDatasetGrid.h"
#include "kvDatasetManager.h"
#include "kvDateTime.h"
#include "kvFormatSettings.h"
#include "kvMapDataSources.h"
#include "kvFreeformLayer.h"
#include "kvGrid3D.h"
#include "kvKalvoraSettings.h"
#include "kvMap.h"
#include "kvMapEditorLayers.h"
#include "kvMapLayerGraphic.h"
#include "kvMapLayerGrid.h"
#include "kvMapLayerGridEditors.h"
#include "kvMapLayerSourceEditors.h"
#include "kvMapLayerVector.h"
#include "kvMapLayerVoxels.h"
#include "kvMapWindow.h"
#include "kvObjectEditors.h"
#include "kvRecordingSceneUi.h"
#include "kvSource.h"
#include "kvSourceADO.h"
#include "kvSurface.h"
#include "qmHelp.h"
#include "kvVoxelEditParams.h"
#include "qmColorScale.h"
#include "qmColorScaleEditor.h"
#include "qmColorScaleLegend.h"
#include "qmGrid.h"
#include "qmTatukAttributes.h"
#include "qmWorldFile.h"
#include "qmWorldFileEditor.h"
#include "qmXMLUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include <QAction>
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QDomDocument>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

using namespace maptest;

namespace {

// Runs AAction when the next modal dialog is up (the nested editors a layer
// dialog opens).
void WhenLayerDialogModalUp(std::function<void(QWidget *)> AAction)
{
    // The zero timer fires in the first event loop that runs after this call. That is the nested
    // loop of the modal dialog opened next, so arm it directly before the click that opens the
    // dialog; any wait in between would use it up early. If no modal widget is up when it fires,
    // AAction is dropped without a message, and the checks that depend on it have to notice.
    QTimer::singleShot(0, [AAction] {
        if (QWidget *w = QApplication::activeModalWidget())
            AAction(w);
    });
}

// Fixture for the dialog tests: a scene with a base project, temporary source and dataset managers
// set as the global ones, and a shown map with its window. The tests drive dialogs through
// ui.DialogAnswer for those run modally and through QApplication's top-level widgets for those
// that stay open, then compare the live map with a reloaded copy.
class MapLayerDialogs : public ::testing::Test
{
protected:
    // Answers message boxes in place of a user: one that offers Yes gets the current YesNo, any
    // other gets OK. The lambda reads YesNo when the question comes, so a test can change the
    // answer between two commands, and it does not matter that YesNo is declared after this
    // member.
    kvtest::TAnswers answers{[this](const QString &, TMsgDlgType, TMsgDlgButtons AButtons) {
        return AButtons.contains(TMsgDlgBtn::mbYes) ? YesNo : TModalResult::mrOk;
    }};
    TModalResult YesNo = TModalResult::mrYes;
    scenetest::SceneFixture fx;
    QTemporaryDir dir;
    TekKalvoraSourceManager sources;
    TekKalvoraDatasetManager datasets;
    // Held by pointer so that TearDown can destroy the map while the managers it was set up with
    // are still registered.
    std::unique_ptr<TekKvMap> map;
    // Borrowed from the map and not deleted here; null if the map's window is of another type.
    TfKvMapWindow *window = nullptr;
    // Takes the place of the user for modal dialogs: it hands the dialog to DialogAnswer and
    // counts the run in DialogsRun. Set DialogAnswer before triggering the command, since it is
    // called while the command is still running.
    TekKvRecordingSceneUi ui;

    void SetUp() override
    {
        // A skip here leaves SetUp at once and the test body does not run, but GoogleTest still
        // calls TearDown. TearDown therefore has to cope with a map that was not created.
        if (!haveGdalTools())
            GTEST_SKIP() << "GDAL command line tools are not installed";
        // The object classes, dataset classes and window factory are registered first, because the
        // project, the map and its window are created from here on.
        RegisterBaseKvObjectClasses();
        RegisterGrid3DKvObjectClasses();
        RegisterDatasetClasses();
        RegisterMapWindowFactory();
        // The extent's arguments are minimum and maximum X, then minimum and maximum Y: 3000 by
        // 2000 map units. The placeholder test expects an empty map to show exactly these bounds,
        // so changing them here changes that test too.
        CreateBaseProject(fx.Scene.get(), true, false, false, false, false, true,
                          TqmExtent(499000, 502000, 6199000, 6201000));
        // Cache files go to the temporary folder, which disappears with the fixture. The map and
        // every reloaded copy are given the same folder.
        datasets.CacheManager()->SetCacheFolder(dir.path());
        // The global managers point at members of this fixture, so TearDown has to clear them
        // before the members are destroyed.
        SetKalvoraSourceManager(&sources);
        SetKalvoraDatasetManager(&datasets);
        map = std::make_unique<TekKvMap>();
        map->SetDisplayName(QStringLiteral("Dialogs"));
        map->CacheManager()->SetCacheFolder(dir.path());
        map->SetEPSG(25832);
        window = dynamic_cast<TfKvMapWindow *>(map->MapWindow());
        map->SetIsNewObject(true);
        map->SetVisible(true);
    }
    void TearDown() override
    {
        // The map goes first, while the managers and the window registration are still in place.
        // Left to the member destructors, it would be destroyed after both globals had been set to
        // null.
        map.reset();
        // Puts a null entry under the map window's key, so that the window registration does not
        // carry over into tests that follow in the same process.
        KvObjectEditors().RegisterOf<TekKvMap>(KvMapWindowKey(), nullptr);
        SetKalvoraDatasetManager(nullptr);
        SetKalvoraSourceManager(nullptr);
    }

    // A grid dataset "Depth" of a Surfer grid (value i + 20 j at node i, j) and its layer.
    TekKvMapLayerGrid *AddGridLayer()
    {
        // The dataset has to exist before the layer, which finds it by the name "Depth". The cast
        // gives null both for a failed creation and for another layer class, so callers assert on
        // the result.
        AddGridDataset();
        return dynamic_cast<TekKvMapLayerGrid *>(map->CreateLayerDataset(QStringLiteral("Depth")));
    }
    void AddGridDataset()
    {
        // 20 by 10 nodes, 25 units apart, cover 500 by 250 map units from 500000, 6200000. The
        // values run from 0 at the lower left node to 19 + 20 * 9 = 199 at the upper right one;
        // later checks rely on both ends of that range.
        const QString grd = writeSurferGrid(dir.path(), 20, 10, 500000, 6200000, 25);
        TekKvSource *s = sources.AddNewSource(TekKvSourceType::stFile);
        s->SetSourceName(QStringLiteral("Depth file"));
        s->SetSourceSubType(TekKvSourceSubType::sstFileGRD);
        s->SetSource(grd);
        auto ds = std::make_unique<TekKvDatasetGrid>();
        ds->SetDatasetName(QStringLiteral("Depth"));
        // The dataset refers to its source by name, so this text has to equal the source name set
        // above.
        ds->SetSourceName(QStringLiteral("Depth file"));
        datasets.Add(std::move(ds));
    }
    // The layer manager with the layer selected.
    TfKvMapEditorLayers *ManagerOn(TekKvMapLayer *ALayer)
    {
        // The manager's actions work on the selected layer, so the first page is brought up and
        // the layer selected before a test asks for an action. Tests that create further layers or
        // remove them have to select again.
        TfKvMapEditorLayers *lm = window->ShowLayerManager();
        lm->Pages()->setCurrentIndex(0);
        lm->SelectLayer(ALayer);
        return lm;
    }
    // The map window's colour at a map position.
    QColor MapColorAt(double AX, double AY)
    {
        // Grabs the canvas as it is drawn now and looks up the pixel under the map position. A
        // position outside the view yields an invalid colour, so tests zoom to the data before
        // they ask. It reads the fixture's own window and cannot be used for a reloaded map.
        const QImage img = window->Canvas()->grab().toImage();
        return img.pixelColor(map->GIS()->MapToScreen({AX, AY}).toPoint());
    }
    // The map saved as project XML and loaded into a new map, its layers refreshed.
    std::unique_ptr<TekKvMap> Reloaded()
    {
        // Goes through an in-memory document, so what comes back is what SaveXML wrote and not
        // state shared with the first map. The original map, the managers and the scene stay alive
        // meanwhile, which lets reloaded layers find their datasets and objects again.
        QDomDocument doc;
        QDomElement node = doc.createElement(QStringLiteral("Object"));
        doc.appendChild(node);
        map->SaveXML(doc, node);
        auto loaded = std::make_unique<TekKvMap>();
        loaded->CacheManager()->SetCacheFolder(dir.path());
        loaded->LoadXML(doc, node);
        // Loading restores the settings; the refresh reads the layers' data again, so that
        // pictures and shapes can be compared as well.
        loaded->Layers()->RefreshData();
        return loaded;
    }
};

// The picture colour of a pixel layer at a map position.
QColor LayerDialogsPixelAt(TekKvMapLayer *ALayer, double AX, double AY)
{
    // A layer that holds no pixel picture, or no GIS layer at all, gives an invalid colour. Its
    // red part reads as 0, so checks such as "red above 200" fail instead of passing by accident.
    auto *p = dynamic_cast<TkvGisLayerPixel *>(ALayer->GISLayer());
    if (!p)
        return {};
    const TkvGisExtent &e = p->Extent();
    const QImage &img = p->Picture();
    // Turns the map position into a fraction of the extent and then into a pixel; rows count down
    // from the top, hence YMax - AY. For 500012.5, 6200012.5 in a 500 by 250 extent the fractions
    // are 0.025 and 0.95, which in a 20 by 10 picture is column 0, row 9. The right and bottom
    // edges themselves fall one pixel outside.
    return img.pixelColor(int((AX - e.XMin) / e.Width() * img.width()), int((e.YMax - AY) / e.Height() * img.height()));
}

// Colours equal within a few levels (the canvas and smoothing blend neighbours).
bool LayerDialogsColoursClose(const QColor &A, const QColor &B)
{
    // Each channel may differ by up to 4 levels: 250 and 254 count as equal, 250 and 255 do not.
    // Alpha is not compared.
    return std::abs(A.red() - B.red()) <= 4 && std::abs(A.green() - B.green()) <= 4
           && std::abs(A.blue() - B.blue()) <= 4;
}

} // namespace

// ---------------------------------------------------------------- grid layer

TEST_F(MapLayerDialogs, GridLayerSmoothingAndColourScaleReachTheMapAndTheProject)
{
    TekKvMapLayerGrid *layer = AddGridLayer();
    // The texts of the message boxes raised so far are printed on failure, as they usually tell
    // why no layer was created.
    ASSERT_NE(layer, nullptr) << answers.Texts.join(u'\n').toStdString();
    // A fixed window size makes the sampled point independent of the default layout. With 500 map
    // units across at most 700 pixels, a cell of 25 units is up to 35 pixels wide, so its centre
    // lies well away from the neighbouring cells.
    window->resize(700, 500);
    const TqmExtent gridExtent(500000, 500500, 6200000, 6200250);
    map->ZoomToExtent(&gridExtent);
    // Half a cell of 25 units in from the lower left corner, which is the centre of the cell
    // holding value 0.
    const double minX = 500000 + 12.5, minY = 6200000 + 12.5; // the node of the lowest value
    // Taken before the dialog opens, as the reference that the flipped scale has to differ from.
    const QColor lowest = LayerDialogsPixelAt(layer, minX, minY);
    EXPECT_TRUE(LayerDialogsColoursClose(MapColorAt(minX, minY), lowest));
    TfKvMapEditorLayers *lm = ManagerOn(layer);
    QAction *props = lm->Action(QStringLiteral("aLayerProperties"));
    ASSERT_TRUE(props->isEnabled()) << props->toolTip().toStdString();
    std::vector<int> subSampsSeen;
    // Runs inside props->trigger() below and works on locals by reference, so they can be checked
    // once the command has returned.
    ui.DialogAnswer = [&](QObject *ADialog) {
        auto *dlg = qobject_cast<TfKvMapLayerGridEditor *>(ADialog);
        // EXPECT with an explicit return is used here because the lambda returns a value, and
        // GoogleTest's ASSERT macros compile only in functions returning void.
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return false;
        EXPECT_EQ(dlg->windowTitle(), "Grid Layer");
        EXPECT_EQ(HelpContextOf(dlg), 10272) << "F1 opens the dialog's page";
        EXPECT_TRUE(dlg->bColorScale->isEnabled()) << "a dataset layer has its own colour scale";
        // Smoothing 4: a quick picture at 1 at once, the smooth one half a second later.
        dlg->seColorScaleSubSamp->setValue(4);
        // Read straight after setValue, with no event loop in between, so it records the quick
        // setting of 1. The wait that follows handles events until the delayed change to 4
        // arrives; its result is ignored because the recorded pair {1, 4} shows a timeout anyway.
        subSampsSeen.push_back(layer->ColorScaleSubSamp());
        (void)QTest::qWaitFor([&] { return layer->ColorScaleSubSamp() == 4; }, 10000 * kvtest::timeFactor());
        subSampsSeen.push_back(layer->ColorScaleSubSamp());
        // The shared colour-scale editor: the scale flipped and confirmed.
        WhenLayerDialogModalUp([](QWidget *AEditor) {
            // Runs in the colour-scale editor's own event loop, which bColorScale opens below.
            // That click returns after bOK has closed the editor.
            auto *editor = qobject_cast<TfColorScaleEditor *>(AEditor);
            ASSERT_NE(editor, nullptr);
            editor->bFlip->click();
            editor->bOK->click();
        });
        dlg->bColorScale->click();
        // The smooth picture, then close.
        (void)QTest::qWaitFor([&] { return layer->ColorScaleSubSamp() == 4; }, 10000 * kvtest::timeFactor());
        // Closed after the wait for smoothing 4, because the reloaded layer is expected to have 4
        // and not the temporary 1.
        dlg->bClose->click();
        return true;
    };
    props->trigger();
    EXPECT_EQ(ui.DialogsRun, 1);
    EXPECT_EQ(subSampsSeen, (std::vector<int>{1, 4}));
    // The layer's picture is read anew, since the one sampled before the dialog has been replaced.
    // It is then compared with the canvas to show that the change reached the window as well as
    // the layer.
    const QColor flipped = LayerDialogsPixelAt(layer, minX, minY);
    EXPECT_NE(flipped, lowest);
    EXPECT_TRUE(LayerDialogsColoursClose(MapColorAt(minX, minY), flipped)) << "the flipped scale shows at once";

    const std::unique_ptr<TekKvMap> loaded = Reloaded();
    ASSERT_EQ(loaded->Layers()->Count(), 1);
    TekKvMapLayer *back = loaded->Layers()->Items(0);
    EXPECT_EQ(back->ColorScaleSubSamp(), 4);
    const QColor backColour = LayerDialogsPixelAt(back, minX, minY);
    EXPECT_TRUE(LayerDialogsColoursClose(backColour, flipped));
    // Comparing with the flipped colour alone would also accept a scale that came back wrong in
    // the same way on both sides, so the direction is checked too: value 0 must now be at the
    // light end.
    EXPECT_GT(backColour.red(), 200) << "the lowest value is light after the flip";
}

// ---------------------------------------------------------------- vector layer

TEST_F(MapLayerDialogs, VectorLayerTakesSymbolColoursByCodeAndKeepsThem)
{
    // The argument is the number of squares along one side: 2 gives 4 shapes, and 3 gives 9 in the
    // source dialog test.
    const QString shp = writeSquaresShapefile(dir.path(), 2);
    TekKvMapLayer *layer = map->CreateLayerExternal(shp);
    ASSERT_NE(layer, nullptr);
    // An unchecked cast: it relies on a shapefile being opened as a vector layer.
    auto *v = static_cast<TkvGisLayerVector *>(layer->GISLayer());
    // Symbols: code of the first square in green, any other code in blue.
    const QString code0 = v->GetField(v->Shape(0), QStringLiteral("CODE")).toString();
    const QString csv = dir.filePath(QStringLiteral("symbols.csv"));
    {
        // The braces close the file, which writes its buffered text to disk before the dialog
        // imports it. In the first row the code of square 0 goes with 0;255;0, the pure green
        // looked for on the map later.
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream(&f) << "VALUE;CODE;RED;GREEN;BLUE;TEXT\n1;" << code0 << ";0;255;0;First\n2;ZZZ;0;0;255;None\n";
    }
    // Brings the whole layer into view, so that the centre of the first square is on the canvas
    // when its colour is sampled.
    window->GIS()->FullExtent();
    const QPointF centre0 = {v->Shape(0)->Centroid().X, v->Shape(0)->Centroid().Y};

    TfKvMapEditorLayers *lm = ManagerOn(layer);
    ui.DialogAnswer = [&](QObject *ADialog) {
        auto *dlg = qobject_cast<TfKvMapLayerVectorEditor *>(ADialog);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return false;
        // Import needs both a symbol file and a match field. The button is checked with neither,
        // with the file alone and with both, so a condition that looks at just one of them is
        // caught.
        EXPECT_FALSE(dlg->bSymbolsImport->isEnabled()) << "nothing chosen";
        // Sets the name that the next file question returns, so it has to come before the click
        // that asks.
        answers.SetFileName(csv);
        dlg->bSymbolFile->click();
        EXPECT_FALSE(dlg->bSymbolsImport->isEnabled()) << "a symbol file but no match field";
        // The match field is chosen in "Select Vector Layer Field" among the layer's fields.
        EXPECT_TRUE(dlg->eVectorLayerField->isReadOnly());
        QStringList offered;
        QString title;
        WhenLayerDialogModalUp([&](QWidget *AModal) {
            auto *select = qobject_cast<TfTatukSelectField *>(AModal);
            // If some other modal dialog comes up, it is closed, so that its event loop ends and
            // the test fails on the empty title instead of hanging.
            if (!select) {
                AModal->close();
                return;
            }
            title = select->windowTitle();
            for (int i = 0; i < select->Fields()->count(); ++i)
                offered << select->Fields()->item(i)->text();
            // If the field is not offered, the dialog is accepted with its current choice, and the
            // checks on the offered names and the field text report the error.
            const auto found = select->Fields()->findItems(QStringLiteral("CODE"), Qt::MatchExactly);
            if (!found.isEmpty())
                select->Fields()->setCurrentItem(found.first());
            select->accept();
        });
        dlg->bVectorLayerField->click();
        EXPECT_EQ(title, QStringLiteral("Select Vector Layer Field"));
        EXPECT_TRUE(offered.contains(QStringLiteral("CODE"))) << offered.join(u'|').toStdString();
        EXPECT_EQ(dlg->eVectorLayerField->text(), QStringLiteral("CODE"));
        EXPECT_TRUE(dlg->bSymbolsImport->isEnabled());
        dlg->bSymbolsImport->click();
        dlg->bClose->click();
        return true;
    };
    lm->Action(QStringLiteral("aLayerProperties"))->trigger();
    EXPECT_EQ(ui.DialogsRun, 1);
    ASSERT_FALSE(answers.FileQuestions.isEmpty());
    EXPECT_EQ(answers.FileQuestions.last().Title, "Select Symbol File");
    // An exact comparison is possible here because the centre of a square lies inside an evenly
    // filled area, away from outlines and blended edges.
    EXPECT_EQ(MapColorAt(centre0.x(), centre0.y()), QColor(0, 255, 0));

    const std::unique_ptr<TekKvMap> loaded = Reloaded();
    ASSERT_EQ(loaded->Layers()->Count(), 1);
    const TkvGisLayer *back = loaded->Layers()->Items(0)->GISLayer();
    ASSERT_NE(back, nullptr);
    // Any section with the green will do, so the check does not depend on the order of the
    // sections or on extra ones in the list.
    bool green = false;
    for (const TkvGisParamSection &s : back->ParamsList)
        green = green || s.Color == QColor(0, 255, 0);
    EXPECT_TRUE(green) << "the symbol sections are kept with the layer";
}

// The commands that read all of a map's layers again or give a vector layer
// its symbol colours show the hourglass while they work and the default
// pointer after; the map is drawn again while the hourglass shows.
TEST_F(MapLayerDialogs, RefreshingTheLayersAndImportingSymbolsShowTheHourglass)
{
    const QString shp = writeSquaresShapefile(dir.path(), 2);
    TekKvMapLayer *layer = map->CreateLayerExternal(shp);
    ASSERT_NE(layer, nullptr);
    const QString csv = dir.filePath(QStringLiteral("symbols.csv"));
    {
        auto *v = static_cast<TkvGisLayerVector *>(layer->GISLayer());
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream(&f) << "VALUE;CODE;RED;GREEN;BLUE;TEXT\n1;"
                        << v->GetField(v->Shape(0), QStringLiteral("CODE")).toString()
                        << ";0;255;0;First\n2;ZZZ;0;0;255;None\n";
    }
    window->GIS()->FullExtent();
    // Handles events left over from creating the layer and zooming, so that they do not run inside
    // the first command and get recorded as its drawings.
    QCoreApplication::processEvents();

    // Each case is a complete way of starting a command as a user would. The loop below wraps each
    // in the same recording of the pointer.
    const struct
    {
        const char *Name;
        std::function<void()> Run;
    } cases[] = {
        {"Refresh From Data on the map's tool bar",
         [&] {
             auto *bar = window->findChild<QToolBar *>(QStringLiteral("tbMap"));
             // A failing ASSERT leaves this lambda but not the test. The loop then goes on, and
             // the case also fails for lack of a drawing under the hourglass.
             ASSERT_NE(bar, nullptr);
             QAction *refresh = nullptr;
             for (QAction *a : bar->actions())
                 if (a->objectName() == QLatin1String("aGeneralRefreshData"))
                     refresh = a;
             ASSERT_NE(refresh, nullptr);
             ASSERT_TRUE(refresh->isEnabled()) << refresh->toolTip().toStdString();
             auto *button = qobject_cast<QAbstractButton *>(bar->widgetForAction(refresh));
             ASSERT_NE(button, nullptr);
             // Clicks the tool button instead of triggering the action, so the way from the
             // visible button to the command is covered as well.
             button->click();
         }},
        {"Import of the vector layer dialog",
         [&] {
             TfKvMapEditorLayers *lm = ManagerOn(layer);
             ui.DialogAnswer = [&](QObject *ADialog) {
                 auto *dlg = qobject_cast<TfKvMapLayerVectorEditor *>(ADialog);
                 EXPECT_NE(dlg, nullptr);
                 if (!dlg)
                     return false;
                 answers.SetFileName(csv);
                 dlg->bSymbolFile->click();
                 WhenLayerDialogModalUp([](QWidget *AModal) {
                     auto *select = qobject_cast<TfTatukSelectField *>(AModal);
                     if (!select) {
                         AModal->close();
                         return;
                     }
                     const auto found = select->Fields()->findItems(QStringLiteral("CODE"), Qt::MatchExactly);
                     if (!found.isEmpty())
                         select->Fields()->setCurrentItem(found.first());
                     select->accept();
                 });
                 dlg->bVectorLayerField->click();
                 EXPECT_TRUE(dlg->bSymbolsImport->isEnabled());
                 dlg->bSymbolsImport->click();
                 dlg->bClose->click();
                 return true;
             };
             lm->Action(QStringLiteral("aLayerProperties"))->trigger();
             lm->close();
         }},
    };
    TkvGisViewer *gis = window->GIS();
    // Keeps the viewer's own drawing callback, which the recording wrapper has to call and which
    // is put back after each case. It is asserted to be set because calling an empty std::function
    // throws.
    const std::function<void()> draw = gis->OnChanged;
    ASSERT_TRUE(bool(draw));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // The pointer at every drawing the command asks for.
        std::vector<int> shapes;
        // Notes the override pointer at the moment of drawing, -1 if there is none, and then
        // passes the call on so that the map is still drawn.
        gis->OnChanged = [&] {
            const QCursor *cursor = QGuiApplication::overrideCursor();
            shapes.push_back(cursor ? int(cursor->shape()) : -1);
            draw();
        };
        c.Run();
        // The wrapper refers to shapes, which ends with this round of the loop, so the original
        // callback has to be back before then.
        gis->OnChanged = draw;
        // One drawing under the hourglass is enough, as others may come before or after it. A
        // command that draws nothing fails too, since the list is then empty.
        EXPECT_NE(std::find(shapes.begin(), shapes.end(), int(Qt::WaitCursor)), shapes.end())
            << "drawings: " << shapes.size();
        // Qt keeps override cursors on a stack, so null means that each hourglass set was also
        // taken off; one left over would also spoil the next case.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the default pointer after the command";
    }
}

// ---------------------------------------------------------------- layer source

TEST_F(MapLayerDialogs, SourceDialogTakesAFileOfTheSameTypeOnly)
{
    // Two folders keep the shapefiles apart although both come from the same writer. They hold 4
    // and 9 squares, so the shape count tells which one the layer has loaded.
    const QString folder1 = dir.filePath(QStringLiteral("one")), folder2 = dir.filePath(QStringLiteral("two"));
    QDir().mkpath(folder1);
    QDir().mkpath(folder2);
    const QString shp = writeSquaresShapefile(folder1, 2);
    const QString other = writeSquaresShapefile(folder2, 3);
    TekKvMapLayer *layer = map->CreateLayerExternal(shp);
    ASSERT_NE(layer, nullptr);
    TfKvMapEditorLayers *lm = ManagerOn(layer);
    ASSERT_TRUE(lm->Action(QStringLiteral("aLayerData"))->isEnabled());

    // The cases run in order on one layer, each starting from what the last one left. The first
    // two must therefore leave the 4 shapes of the first file, and the third moves on to the 9 of
    // the other.
    struct Case
    {
        const char *name;
        QString chosen;
        bool ok;
        QString expectedFile;
        int expectedShapes;
        QStringList messages;
    } cases[] = {
        {"another type is refused",
         dir.filePath(QStringLiteral("x.tab")),
         true,
         shp,
         4,
         {"New source file must be of same type!"}},
        {"closing applies nothing", other, false, shp, 4, {}},
        {"a shape file of the same type is read", other, true, other, 9, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the expected messages and the single file question are
        // counted for this case alone.
        answers.Texts.clear();
        answers.FileQuestions.clear();
        ui.DialogAnswer = [&](QObject *ADialog) {
            auto *dlg = qobject_cast<TfKvMapLayerDataEditor *>(ADialog);
            EXPECT_NE(dlg, nullptr);
            if (!dlg)
                return false;
            EXPECT_EQ(dlg->PageControl->currentWidget(), dlg->tsExternal);
            EXPECT_FALSE(dlg->bOK->isHidden());
            const QString before = dlg->eExternalSource->text();
            answers.SetFileName(c.chosen);
            dlg->bExternalSource->click();
            if (!c.messages.isEmpty())
                EXPECT_EQ(dlg->eExternalSource->text(), before) << "the previous name comes back";
            (c.ok ? dlg->bOK : dlg->bClose)->click();
            // Reports how the dialog ended. The refused file ends with OK too: the field has gone
            // back to the old name by then, so confirming must leave the layer on its first file.
            return c.ok;
        };
        lm->Action(QStringLiteral("aLayerData"))->trigger();
        EXPECT_EQ(answers.Texts, c.messages);
        ASSERT_EQ(answers.FileQuestions.size(), 1);
        // The filter entry of the current file's type is preselected.
        const TFileNameQuestion &q = answers.FileQuestions.first();
        EXPECT_EQ(q.Title, "Select Source File");
        // The index counts from 1 and 0 stands for no preselection, hence the - 1 below. value()
        // gives an empty text for an index past the end, so a wrong index fails the check without
        // reading outside the list.
        ASSERT_GT(q.FilterIndex, 0);
        EXPECT_TRUE(q.NameFilters.value(q.FilterIndex - 1).contains(QLatin1String("*.shp")));
        // Both sides are made absolute, so the check does not depend on how the layer writes the
        // path.
        EXPECT_EQ(QFileInfo(layer->ExternalFileName()).absoluteFilePath(),
                  QFileInfo(c.expectedFile).absoluteFilePath());
        ASSERT_NE(layer->GISLayer(), nullptr);
        // The GIS layer is fetched anew in each case, because reading another file may replace the
        // object.
        EXPECT_EQ(static_cast<TkvGisLayerVector *>(layer->GISLayer())->ShapeCount(), c.expectedShapes);
    }
    const std::unique_ptr<TekKvMap> loaded = Reloaded();
    ASSERT_EQ(loaded->Layers()->Count(), 1);
    EXPECT_EQ(QFileInfo(loaded->Layers()->Items(0)->ExternalFileName()).absoluteFilePath(),
              QFileInfo(other).absoluteFilePath());
}

// Covers the dialog pages that need no file. The dialogs are built directly and not shown, which
// is enough because widget states and clicks work on hidden widgets too.
TEST_F(MapLayerDialogs, SourceDialogOfAWebLayerReloadsOnlyForANewAddress)
{
    TekKvMapLayerGraphicWMS layer(map.get());
    layer.SetURL(QStringLiteral("http://127.0.0.1:9/wms?SERVICE=WMS"));
    struct Case
    {
        const char *name;
        QString typed;
        QString expectedURL;
    } cases[] = {
        {"letter case only", QStringLiteral("HTTP://127.0.0.1:9/WMS?service=wms"),
         QStringLiteral("http://127.0.0.1:9/wms?SERVICE=WMS")},
        {"a new address", QStringLiteral("http://127.0.0.1:9/other?SERVICE=WMS"),
         QStringLiteral("http://127.0.0.1:9/other?SERVICE=WMS")},
    };
    // Both cases use the same layer. The first differs from the stored address in letter case
    // alone, and the stored spelling has to stay; the second then replaces that kept address.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TfKvMapLayerDataEditor dlg(&layer);
        EXPECT_EQ(dlg.PageControl->currentWidget(), dlg.tsWeb);
        EXPECT_TRUE(dlg.rbWebServiceTypeWMS->isChecked());
        EXPECT_FALSE(dlg.rbWebServiceTypeWMS->isEnabled());
        dlg.eWebURL->setText(c.typed);
        dlg.bApply->click();
        EXPECT_EQ(layer.URL(), c.expectedURL);
    }
    // Dataset and object layers show their source read-only, without OK and
    // Apply; the dataset in the dataset picker, which chooses no other.
    {
        // The dataset is registered under the name the layer below uses, so that the picker has a
        // real entry to show.
        auto grid = std::make_unique<TekKvDatasetGrid>();
        grid->SetDatasetName(QStringLiteral("Wells"));
        datasets.Add(std::move(grid));
    }
    for (TekKvMapLayerBase base : {TekKvMapLayerBase::mlbDataset, TekKvMapLayerBase::mlbObject}) {
        // Dataset name and object name are set in both rounds, so it is the layer base alone that
        // decides which page and which text appear.
        TekKvMapLayerVector l(map.get());
        l.SetMapLayerBase(base);
        l.SetDatasetName(QStringLiteral("Wells"));
        l.SetObjectDisplayName(QStringLiteral("Points"));
        TfKvMapLayerDataEditor dlg(&l);
        EXPECT_EQ(dlg.PageControl->currentWidget(),
                  base == TekKvMapLayerBase::mlbDataset ? dlg.tsDataset : dlg.tsObject);
        // isHidden() tells whether a widget was hidden explicitly. isVisible() would be no use
        // here, since it is false for every child of a dialog that is not shown.
        EXPECT_TRUE(dlg.bOK->isHidden());
        EXPECT_TRUE(dlg.bApply->isHidden());
        EXPECT_EQ(base == TekKvMapLayerBase::mlbDataset ? dlg.frDataset->GetDatasetName() : dlg.leObject->text(),
                  base == TekKvMapLayerBase::mlbDataset ? "Wells" : "Points");
        if (base == TekKvMapLayerBase::mlbDataset) {
            EXPECT_TRUE(dlg.frDataset->bSelect->isHidden());
            EXPECT_FALSE(dlg.frDataset->bSelect->isEnabled());
            EXPECT_TRUE(dlg.frDataset->bClear->isHidden());
        }
    }
}

// ---------------------------------------------------------------- world file

TEST_F(MapLayerDialogs, PictureWithoutWorldFileAsksAndTheEditorWritesIt)
{
    const QString folder = dir.filePath(QStringLiteral("pictures"));
    QDir().mkpath(folder);
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString first = QDir(folder).filePath(QStringLiteral("first.jpg"));
    const QString second = QDir(folder).filePath(QStringLiteral("second.jpg"));
    const QString third = QDir(folder).filePath(QStringLiteral("third.jpg"));
    for (const QString &f : {first, second, third})
        ASSERT_TRUE(img.save(f));
    // Places the first picture so that it loads without a question. A world file gives the centre
    // of the top left pixel: with pixels of 10 units, 500005 and 6200195 put the corner at 500000,
    // 6200200. The Y size is negative because rows run downwards.
    TqmWorldFile w;
    w.SetPixelSizeX(10);
    w.SetPixelSizeY(-10);
    w.SetTopLeftCenterX(500005);
    w.SetTopLeftCenterY(6200195);
    ASSERT_TRUE(w.Save(GetWorldFileName(first)));
    TekKvMapLayer *layer = map->CreateLayerExternal(first);
    ASSERT_NE(layer, nullptr) << answers.Texts.join(u'\n').toStdString();
    TfKvMapEditorLayers *lm = ManagerOn(layer);

    // The layer is pointed at a picture without world file: Yes opens the
    // world file editor, No leaves the layer unloaded.
    struct Case
    {
        const char *name;
        QString picture;
        TModalResult answer;
        bool worldFile;
    } cases[] = {{"Yes", second, TModalResult::mrYes, true}, {"No", third, TModalResult::mrNo, false}};
    // Yes runs first and leaves the layer loaded with the second picture, so the No case also
    // shows that a loaded layer is dropped when its new picture gets no world file.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's message answer reads this when the world file question comes.
        YesNo = c.answer;
        answers.Texts.clear();
        int editors = 0;
        // Called once for the source dialog and, after a Yes, once more for the world file editor,
        // so it first finds out which of the two it was given.
        ui.DialogAnswer = [&](QObject *ADialog) {
            if (auto *source = qobject_cast<TfKvMapLayerDataEditor *>(ADialog)) {
                answers.SetFileName(c.picture);
                source->bExternalSource->click();
                source->bOK->click();
                return true;
            }
            auto *editor = qobject_cast<TfWorldFileEditor *>(ADialog);
            EXPECT_NE(editor, nullptr);
            if (!editor)
                return false;
            ++editors;
            editor->LoadGraphic();
            // 800 by 400 units over 40 by 20 pixels make pixels of 20 units. Easting and northing
            // are the top left corner of the picture, not a pixel centre, as the extent checks
            // below show; the lower right corner follows as 501800, 6200100.
            editor->seWidth->setValue(800);
            editor->seHeight->setValue(400);
            editor->seEasting->setValue(501000);
            editor->seNorthing->setValue(6200500);
            editor->bSaveClick();
            return editor->result() == QDialog::Accepted;
        };
        // The command works on the selected layer, so it is selected again in each round.
        lm->SelectLayer(layer);
        lm->Action(QStringLiteral("aLayerData"))->trigger();
        // Exactly one message is expected, and it has to exist before first() is used below.
        ASSERT_EQ(answers.Texts.size(), 1);
        EXPECT_TRUE(answers.Texts.first().startsWith(
            QStringLiteral("Worldfile is missing for bitmap layer in map: Dialogs\r\rWorldfile: ")))
            << answers.Texts.first().toStdString();
        EXPECT_TRUE(answers.Texts.first().endsWith(QStringLiteral("Do you want to create a world file now?")));
        EXPECT_EQ(editors, c.worldFile ? 1 : 0);
        EXPECT_EQ(QFileInfo::exists(GetWorldFileName(c.picture)), c.worldFile);
        EXPECT_EQ(layer->GISLayer() != nullptr, c.worldFile);
        if (c.worldFile) {
            ASSERT_NE(layer->GISLayer(), nullptr);
            EXPECT_NEAR(layer->GISLayer()->Extent().XMin, 501000, 1e-6);
            EXPECT_NEAR(layer->GISLayer()->Extent().YMax, 6200500, 1e-6);
        }
    }
    // GDAL reads the picture where the editor put it.
    const QJsonObject corners =
        QJsonDocument::fromJson(run(QStringLiteral("gdalinfo"), {QStringLiteral("-json"), second}).toUtf8())
            .object()
            .value(QStringLiteral("cornerCoordinates"))
            .toObject();
    // gdalinfo works out the corners from the files on disk, so a world file that is wrong but
    // read back the same way by the program would still show up here.
    const QJsonArray ul = corners.value(QStringLiteral("upperLeft")).toArray();
    const QJsonArray lr = corners.value(QStringLiteral("lowerRight")).toArray();
    ASSERT_EQ(ul.size(), 2);
    EXPECT_NEAR(ul[0].toDouble(), 501000, 1e-6);
    EXPECT_NEAR(ul[1].toDouble(), 6200500, 1e-6);
    EXPECT_NEAR(lr[0].toDouble(), 501800, 1e-6);
    EXPECT_NEAR(lr[1].toDouble(), 6200100, 1e-6);
}

TEST_F(MapLayerDialogs, RasterTabFileBesideAPictureGivesItsWorldFileWithoutAsking)
{
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::green);
    const QString picture = dir.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(img.save(picture));
    {
        // The table has the picture's base name and ties two pixels to map positions: (0,0) to
        // 500000, 6200200 and (40,20) to 500400, 6200000. That makes 400 / 40 = 10 units per pixel
        // across and 200 / 20 = 10 down. The block closes the file before the layer is created.
        QFile tab(dir.filePath(QStringLiteral("photo.tab")));
        ASSERT_TRUE(tab.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream(&tab) << "!table\n!version 300\nDefinition Table\n  File \"photo.jpg\"\n  Type \"RASTER\"\n"
                          << "  (500000,6200200) (0,0) Label \"Pt 1\",\n"
                          << "  (500400,6200000) (40,20) Label \"Pt 2\"\n";
    }
    answers.Texts.clear();
    TekKvMapLayer *layer = map->CreateLayerExternal(picture);
    ASSERT_NE(layer, nullptr);
    // Looks for the world file question alone; other messages would not fail this check.
    EXPECT_TRUE(answers.Texts.filter(QStringLiteral("Worldfile is missing")).isEmpty()) << "nothing asked";
    ASSERT_TRUE(QFileInfo::exists(GetWorldFileName(picture)));
    const QJsonObject corners =
        QJsonDocument::fromJson(run(QStringLiteral("gdalinfo"), {QStringLiteral("-json"), picture}).toUtf8())
            .object()
            .value(QStringLiteral("cornerCoordinates"))
            .toObject();
    const QJsonArray ul = corners.value(QStringLiteral("upperLeft")).toArray();
    const QJsonArray lr = corners.value(QStringLiteral("lowerRight")).toArray();
    ASSERT_EQ(ul.size(), 2);
    // The corners are the two control points themselves, which shows that the half pixel between
    // corner and pixel centre was allowed for when the world file was written.
    EXPECT_NEAR(ul[0].toDouble(), 500000, 1e-6);
    EXPECT_NEAR(ul[1].toDouble(), 6200200, 1e-6);
    EXPECT_NEAR(lr[0].toDouble(), 500400, 1e-6);
    EXPECT_NEAR(lr[1].toDouble(), 6200000, 1e-6);
}

// ---------------------------------------------------------------- placeholder

TEST_F(MapLayerDialogs, EmptyMapHoldsThePlaceholderLayerOnly)
{
    ASSERT_NE(map->DummyLayer(), nullptr) << "a shown empty map";
    EXPECT_EQ(map->GIS()->ItemCount(), 1);
    // With no real layer, the viewer's extent comes from the placeholder, and it has to equal the
    // project extent given in SetUp.
    const TkvGisExtent e = map->GIS()->Extent();
    EXPECT_DOUBLE_EQ(e.XMin, 499000);
    EXPECT_DOUBLE_EQ(e.XMax, 502000);
    EXPECT_DOUBLE_EQ(e.YMin, 6199000);
    EXPECT_DOUBLE_EQ(e.YMax, 6201000);
    TfKvMapEditorLayers *lm = window->ShowLayerManager();
    EXPECT_EQ(lm->LayerList()->topLevelItemCount(), 0) << "not listed";
    EXPECT_TRUE(map->EditingLayers());

    const QString shp = writeSquaresShapefile(dir.path(), 2);
    TekKvMapLayer *layer = map->CreateLayerExternal(shp);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(map->DummyLayer(), nullptr) << "a real layer replaces it";
    // Still 1, as before the layer was added: the placeholder has been taken out, not left beside
    // the shapefile.
    EXPECT_EQ(map->GIS()->ItemCount(), 1);
    for (const auto &g : map->GIS()->Groups)
        for (const QString &name : g.Layers)
            EXPECT_NE(name, QStringLiteral("KvMapDummyLayer")) << "never in a legend group";

    // The list was filled while the map was empty, so it is rebuilt before the new layer is
    // selected in it.
    lm->RefreshLists();
    lm->SelectLayer(layer);
    lm->Action(QStringLiteral("aLayerRemove"))->trigger();
    EXPECT_EQ(map->Layers()->Count(), 0);
    EXPECT_NE(map->DummyLayer(), nullptr) << "the emptied map holds it again";
    EXPECT_EQ(map->GIS()->ItemCount(), 1);
    // Closing schedules the window for deletion, so lm must not be used after this.
    // EditingLayers() is expected to turn false once the window is gone.
    lm->close();
    // The closed window goes with the deferred deletes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    (void)QTest::qWaitFor([&] { return !map->EditingLayers(); }, 10000 * kvtest::timeFactor());
    EXPECT_FALSE(map->EditingLayers());
}

// ---------------------------------------------------------------- 3D grid

TEST_F(MapLayerDialogs, Grid3DDialogStaysOpenOncePerLayerAndUpdatesOnRequest)
{
    auto *root = static_cast<TekKvObject *>(fx.Scene->KvRootObject());
    // The object is created with its parent and then added as a child, so the scene tree holds it
    // and nothing here deletes it.
    auto *g = new TekKvGrid3D(root);
    root->AddChild(g);
    g->SetDisplayName(QStringLiteral("Model"));
    auto grid = std::make_unique<TGrid>(TGridValueType::gvtSingle);
    grid->InitGrid(500000, 6200000, -100, 500300, 6200200, -90, 4, 3, 6, TGridValueType::gvtSingle);
    for (int k = 0; k < 6; ++k)
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 4; ++i)
                grid->SetValue(i, j, k, i + 10 * j + 100 * k);
    // Brings the grid's derived value data up to date after the single SetValue calls, before the
    // grid is handed to the object. The values differ in every slice k, for example 200 at the
    // first node of slice 2 and 300 in slice 3.
    grid->UpdateValueProperties();
    g->SetGrid(std::move(grid));
    auto *layer = dynamic_cast<TekKvMapLayerGrid3D *>(map->CreateLayerObject(g));
    ASSERT_NE(layer, nullptr);
    TfKvMapEditorLayers *lm = ManagerOn(layer);
    ASSERT_TRUE(lm->Action(QStringLiteral("aLayerProperties"))->isEnabled());

    lm->Action(QStringLiteral("aLayerProperties"))->trigger();
    // This dialog does not go through ui, so no DialogAnswer is set and the command returns with
    // the window still open.
    EXPECT_EQ(ui.DialogsRun, 0) << "not modal";
    EXPECT_TRUE(layer->EditorShown());
    TfKvMapLayerGrid3DEditor *dlg = nullptr;
    // The command gives no pointer to its window, so it is looked up among the visible top-level
    // widgets.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<TfKvMapLayerGrid3DEditor *>(w); d && d->isVisible())
            dlg = d;
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), "3D Grid Layer");
    EXPECT_EQ(HelpContextOf(dlg), 10273) << "F1 opens the dialog's page";
    for (const auto &[label, text] :
         {std::pair{"lStep", "Depth Step Interval:"}, std::pair{"lOffset", "Offset in Depth:"}}) {
        auto *l = dlg->findChild<QLabel *>(QString::fromLatin1(label));
        ASSERT_NE(l, nullptr) << label;
        EXPECT_EQ(l->text(), QString::fromLatin1(text));
    }
    lm->Action(QStringLiteral("aLayerProperties"))->trigger();
    int open = 0;
    // Adds 1 for each visible editor of this type. A second trigger must bring back the open
    // dialog and not add another.
    for (QWidget *w : QApplication::topLevelWidgets())
        open += qobject_cast<TfKvMapLayerGrid3DEditor *>(w) != nullptr && w->isVisible();
    EXPECT_EQ(open, 1) << "one dialog per layer";

    // Auto update off: the slice changes only with "Update Now".
    const int before = layer->GridSlice();
    dlg->chAutoUpdate->click();
    EXPECT_TRUE(dlg->bUpdate->isEnabled());
    // Picks a slice that differs from the current one, so that a change can be seen; both 2 and 3
    // exist among the six slices 0 to 5.
    const int target = before == 2 ? 3 : 2;
    // Moving the slider has to carry the spin box along at once, while the layer keeps its old
    // slice until the button is clicked.
    dlg->tbSliceIndex->setValue(target);
    EXPECT_EQ(dlg->seSliceIndex->value(), target);
    EXPECT_EQ(layer->GridSlice(), before);
    dlg->bUpdate->click();
    EXPECT_EQ(layer->GridSlice(), target);
    // The depth step interval is the offset's spin step.
    dlg->seStepInterval->setValue(5);
    EXPECT_DOUBLE_EQ(dlg->seDepthOffset->singleStep(), 5);

    // From here dlg is due for deletion and must not be used again; the layer's EditorShown() is
    // asked instead.
    dlg->close();
    // The closed window goes with the deferred deletes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    (void)QTest::qWaitFor([&] { return !layer->EditorShown(); }, 10000 * kvtest::timeFactor());
    EXPECT_FALSE(layer->EditorShown()) << "closing lets the layer open another";
    const std::unique_ptr<TekKvMap> loaded = Reloaded();
    ASSERT_EQ(loaded->Layers()->Count(), 1);
    EXPECT_EQ(dynamic_cast<TekKvMapLayerGrid3D *>(loaded->Layers()->Items(0))->GridSlice(), target);
}

// ---------------------------------------------------------------- voxels

namespace {
// A voxel map layer whose cut is a plain picture, counting its refreshes.
class TLayerDialogsVoxels : public TekKvMapLayerVoxels
{
public:
    using TekKvMapLayerVoxels::TekKvMapLayerVoxels;
    int Refreshes = 0;
    // Stands in for cutting a real voxel model: it counts the call and puts a plain 4 by 4 picture
    // in place, so the test can count refreshes without model data.
    void RefreshDataObject() override
    {
        ++Refreshes;
        UnloadData();
        auto pixel = std::make_unique<TkvGisLayerPixel>();
        QImage img(4, 4, QImage::Format_ARGB32);
        img.fill(Qt::yellow);
        pixel->SetPicture(img, {500000, 6200000, 500100, 6200100});
        // The plain pointer is taken before the move, which leaves pixel null. The layer then owns
        // the picture, and the viewer is given this pointer.
        TkvGisLayerPixel *raw = pixel.get();
        SetGISLayer(std::move(pixel));
        InitGISLayer();
        AddGISLayerToViewer(raw);
    }
    // There is no voxel object behind this layer, so it reports itself online; the test needs its
    // properties command enabled.
    bool GetOnline() const override { return true; }
};
} // namespace

TEST_F(MapLayerDialogs, VoxelDialogShowsUnlistedResolutionsAs2048AndAppliesAfterAPause)
{
    std::unique_ptr<TekKvMapLayer> own = std::make_unique<TLayerDialogsVoxels>(map.get());
    own->SetMapLayerBase(TekKvMapLayerBase::mlbObject);
    own->SetDisplayName(QStringLiteral("Voxels"));
    own->RefreshData();
    // Taken before Add, which gets own by reference and may empty it.
    auto *layer = static_cast<TLayerDialogsVoxels *>(own.get());
    ASSERT_GE(map->Layers()->Add(own), 0);
    TfKvMapEditorLayers *lm = ManagerOn(layer);
    ASSERT_TRUE(lm->Action(QStringLiteral("aLayerProperties"))->isEnabled());
    struct Case
    {
        int stored;
        const char *shown;
        int applied;
    } cases[] = {{3000, "2048", 2048}, {512, "512", 512}, {4096, "4096", 4096}};
    // 3000 is not a choice of the list, so the dialog shows 2048, and applying any other change
    // stores 2048 as well although the resolution was not touched. 512 and 4096 are listed and
    // come back unchanged.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        layer->MapBmpParams().Resolution = c.stored;
        // Starts at -1, so the later comparison with 0 also fails if the dialog was not opened at
        // all.
        int refreshesWhileTyping = -1;
        ui.DialogAnswer = [&](QObject *ADialog) {
            auto *dlg = qobject_cast<TfKvMapLayerVoxelsEditor *>(ADialog);
            EXPECT_NE(dlg, nullptr);
            if (!dlg)
                return false;
            EXPECT_EQ(dlg->windowTitle(), "Voxel Layer");
            EXPECT_EQ(dlg->cboBitmapResolution->currentText(), c.shown);
            const int before = layer->Refreshes;
            // Three changes with no event loop between them, so the delay timer cannot fire and
            // the count stays 0. Going through 2 before 3 also gives the later rounds a real
            // change, since the layer already has width 3 and elevation -12.5 by then.
            dlg->seOutlineWidth->setValue(2);
            dlg->seOutlineWidth->setValue(3);
            dlg->seSliceElevation->setValue(-12.5);
            refreshesWhileTyping = layer->Refreshes - before;
            // Applied 200 ms after the last change, once: the first refresh,
            // then a rest as long again in which no second one may come (a
            // slow machine can only make a second one come later, never make
            // the count wrong).
            (void)QTest::qWaitFor([&] { return layer->Refreshes - before >= 1; }, 10000 * kvtest::timeFactor());
            // Twice the delay of 200 ms: a second, separate refresh would have shown up by the end
            // of it.
            QTest::qWait(400);
            EXPECT_EQ(layer->Refreshes - before, 1);
            dlg->bClose->click();
            return true;
        };
        lm->Action(QStringLiteral("aLayerProperties"))->trigger();
        EXPECT_EQ(refreshesWhileTyping, 0);
        EXPECT_EQ(layer->MapBmpParams().Resolution, c.applied);
        EXPECT_EQ(layer->MapBmpParams().NodePenWidth, 3);
        EXPECT_DOUBLE_EQ(layer->Elevation(), -12.5);
    }
    const std::unique_ptr<TekKvMap> loaded = Reloaded();
    ASSERT_EQ(loaded->Layers()->Count(), 1);
    auto *back = dynamic_cast<TekKvMapLayerVoxels *>(loaded->Layers()->Items(0));
    ASSERT_NE(back, nullptr);
    // 4096 is what the last case left in the layer.
    EXPECT_EQ(back->MapBmpParams().Resolution, 4096);
    EXPECT_EQ(back->MapBmpParams().NodePenWidth, 3);
    EXPECT_DOUBLE_EQ(back->Elevation(), -12.5);
}

// ---------------------------------------------------------------- model group

TEST_F(MapLayerDialogs, ModelGroupDialogSlicesAtTheElevationOrBelowTheChosenSurface)
{
    RegisterSurfaceKvObjectClasses();
    RegisterFreeformLayerKvObjectClasses();
    AddGridDataset(); // the surfaces' source: they are online
    auto *root = static_cast<TekKvObject *>(fx.Scene->KvRootObject());
    // Builds a level surface: every node of the 21 by 11 grid has the same value. The grid is set
    // directly; the dataset name is there to make the surface count as online, so UpdateOnline()
    // comes after it.
    const auto flat = [&](const QString &AName, double AValue) {
        auto *s = new TekKvSurface(root);
        root->AddChild(s);
        s->SetDisplayName(AName);
        auto g = std::make_unique<TGrid>(TGridValueType::gvtDouble);
        g->InitGrid(500000, 6200000, 500200, 6200100, 21, 11);
        for (int j = 0; j < 11; ++j)
            for (int i = 0; i < 21; ++i)
                g->SetValue(i, j, AValue);
        g->UpdateValueProperties();
        s->SetGrid(std::move(g));
        s->SetGridDatasetName(QStringLiteral("Depth"));
        s->UpdateOnline();
        return s;
    };
    flat(QStringLiteral("Top"), 100);
    TekKvSurface *base = flat(QStringLiteral("Base"), 50);
    // A plain object that the test expects to count as a layer group once it holds a freeform
    // layer, as the ObjectType check below shows.
    auto *group = new TekKvObject(root);
    root->AddChild(group);
    group->SetDisplayName(QStringLiteral("Model"));
    auto *sand = new TekKvFreeformLayer(group);
    group->AddChild(sand);
    sand->SetSilentDisplayName(QStringLiteral("Sand"));
    // The layer finds its top and bottom surfaces by display name, so both texts have to match the
    // names given above.
    sand->SetTopSurfaceName(QStringLiteral("Top"));
    sand->SetBotSurfaceName(QStringLiteral("Base"));
    ASSERT_EQ(group->ObjectType(), TekKvObjectType::otLayerGroup);
    auto *layer = dynamic_cast<TekKvMapLayerModelGroup *>(map->CreateLayerObject(group));
    ASSERT_NE(layer, nullptr) << answers.Texts.join(u'\n').toStdString();
    TfKvMapEditorLayers *lm = ManagerOn(layer);
    lm->Action(QStringLiteral("aLayerProperties"))->trigger();
    TfKvMapLayerModelGroupEditor *dlg = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<TfKvMapLayerModelGroupEditor *>(w); d && d->isVisible())
            dlg = d;
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), "Layer Model Editor");
    EXPECT_TRUE(layer->EditorShown());
    EXPECT_FALSE(dlg->bUpdate->isEnabled()) << "auto update is on";

    // Elevation slice: the elevation typed is painted at once.
    const auto sandAt = [&] {
        // Reads one inner node of the classified slice; -1 stands for no classification and cannot
        // be mistaken for the 0.5 expected inside the sand.
        const TGrid *c = layer->Classification();
        return c ? c->GetValue(5, 5) : -1.0;
    };
    // The sand lies between the base at 50 and the top at 100, so 75 cuts through it and the later
    // 150 passes above it.
    dlg->seElevation->setValue(75);
    EXPECT_DOUBLE_EQ(layer->Elevation(), 75);
    EXPECT_DOUBLE_EQ(sandAt(), 0.5) << "inside the sand";
    dlg->seElevation->setValue(150);
    EXPECT_NE(sandAt(), 0.5) << "above the model";
    // The elevation step is the spin step of the elevation.
    dlg->seElevStep->setValue(5);
    EXPECT_DOUBLE_EQ(dlg->seElevation->singleStep(), 5);

    // Grid slice below the chosen surface.
    dlg->rbGridSlice->click();
    EXPECT_TRUE(dlg->cb2DGrid->isEnabled());
    EXPECT_FALSE(dlg->seElevation->isEnabled());
    ASSERT_EQ(dlg->cb2DGrid->count(), 2) << "the online surfaces";
    dlg->cb2DGrid->setCurrentText(QStringLiteral("Base"));
    // The offset counts downwards from the surface, so -10 on the base at 50 slices at 60, within
    // the sand between 50 and 100.
    dlg->seDepthOffset->setValue(-10); // 10 above the base: in the sand
    EXPECT_FALSE(layer->ElevationMode());
    // The chosen surface is kept by its unique id and not by the name shown in the list, and the
    // same id has to come back after reloading.
    EXPECT_EQ(layer->Slicing2DGridGUID(), base->Uid());
    EXPECT_DOUBLE_EQ(layer->DepthOffset(), -10);

    dlg->close();
    // The closed window goes with the deferred deletes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    (void)QTest::qWaitFor([&] { return !layer->EditorShown(); }, 10000 * kvtest::timeFactor());
    EXPECT_FALSE(layer->EditorShown());
    const std::unique_ptr<TekKvMap> loaded = Reloaded();
    ASSERT_EQ(loaded->Layers()->Count(), 1);
    auto *back = dynamic_cast<TekKvMapLayerModelGroup *>(loaded->Layers()->Items(0));
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->ElevationMode());
    EXPECT_EQ(back->Slicing2DGridGUID(), base->Uid());
    EXPECT_DOUBLE_EQ(back->DepthOffset(), -10);
}

// ---------------------------------------------------------------- external grid

TEST_F(MapLayerDialogs, ExternalGridColourZonesFollowTheColourScaleAndAreKept)
{
    const QString grd = writeSurferGrid(dir.path(), 20, 10, 500000, 6200000, 25);
    TekKvMapLayer *layer = map->CreateLayerExternal(grd);
    ASSERT_NE(layer, nullptr);
    // The same file that serves as a dataset elsewhere becomes a layer of this class when it is
    // added directly.
    EXPECT_EQ(layer->ClassName(), "TekKvMapLayerGraphicGRD");
    window->resize(700, 500);
    const TqmExtent gridExtent(500000, 500500, 6200000, 6200250);
    map->ZoomToExtent(&gridExtent);
    const double minX = 500000 + 12.5, minY = 6200000 + 12.5;
    const QColor before = MapColorAt(minX, minY);
    EXPECT_LT(before.red(), 40) << "grey zones: the lowest value dark";

    TfKvMapEditorLayers *lm = ManagerOn(layer);
    ASSERT_TRUE(lm->Action(QStringLiteral("aLayerProperties"))->isEnabled());
    ui.DialogAnswer = [&](QObject *ADialog) {
        auto *dlg = qobject_cast<TfKvMapLayerGRDEditor *>(ADialog);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return false;
        EXPECT_EQ(dlg->windowTitle(), "External Grid Layer");
        EXPECT_EQ(HelpContextOf(dlg), 10306) << "F1 opens the dialog's page";
        WhenLayerDialogModalUp([](QWidget *AEditor) {
            auto *editor = qobject_cast<TfColorScaleEditor *>(AEditor);
            ASSERT_NE(editor, nullptr);
            // The editor opens with the range of the file's data: 0 at the first node and 19 + 20
            // * 9 = 199 at the last.
            EXPECT_DOUBLE_EQ(editor->MinValue(), 0);
            EXPECT_DOUBLE_EQ(editor->MaxValue(), 199);
            // The scale is fitted to the data range before it is flipped, so that the light end
            // falls on the lowest value, which is the one sampled afterwards.
            editor->bFitToData->click();
            editor->bFlip->click();
            editor->bOK->click();
        });
        dlg->bColorScale->click();
        dlg->bClose->click();
        return true;
    };
    lm->Action(QStringLiteral("aLayerProperties"))->trigger();
    const QColor after = MapColorAt(minX, minY);
    EXPECT_GT(after.red(), 200) << "the flipped scale makes the lowest value light at once";

    const std::unique_ptr<TekKvMap> loaded = Reloaded();
    ASSERT_EQ(loaded->Layers()->Count(), 1);
    // Read from the layer's own picture, because the reloaded map has no part in the window that
    // MapColorAt looks at.
    EXPECT_GT(LayerDialogsPixelAt(loaded->Layers()->Items(0), minX, minY).red(), 200)
        << "the zones are kept with the layer";
}

// A Surfer grid added with a colour scale (as a theme adds its result grid)
// is coloured by that scale, not by the grey ramp, and keeps its colours.
TEST_F(MapLayerDialogs, ExternalGridAddedWithAColourScaleShowsItsColours)
{
    const QString grd = writeSurferGrid(dir.path(), 20, 10, 500000, 6200000, 25);
    TqmColorScale scale;
    // Removes whatever nodes a new scale starts with, so that the two below define it alone.
    scale.Clear();
    scale.ColorNodes().AddNew(0, kv::rgbColor(255, 0, 0));   // red at the lowest value
    scale.ColorNodes().AddNew(199, kv::rgbColor(0, 0, 255)); // blue at the highest
    // The scale is a local passed by address. The reload further down has to take the colours from
    // the project node, as no scale is passed there.
    TekKvMapLayer *layer = map->CreateLayerExternal(grd, QStringLiteral("Drawdown"), &scale);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->ClassName(), "TekKvMapLayerGraphicGRD");
    EXPECT_EQ(layer->GetDisplayName(), QStringLiteral("Drawdown"));
    window->resize(700, 500);
    const TqmExtent gridExtent(500000, 500500, 6200000, 6200250);
    map->ZoomToExtent(&gridExtent);
    const double minX = 500000 + 12.5, minY = 6200000 + 12.5;
    // Value 0 sits on the red node. Smoothing may mix in neighbours, whose values are 1, 20 and 21
    // and so still close to red, which is why limits are used and not exact colours.
    const QColor lowest = MapColorAt(minX, minY);
    EXPECT_GT(lowest.red(), 200) << "the scale's red, not the grey ramp's black";
    EXPECT_LT(lowest.blue(), 60);
    const std::unique_ptr<TekKvMap> loaded = Reloaded();
    ASSERT_EQ(loaded->Layers()->Count(), 1);
    EXPECT_GT(LayerDialogsPixelAt(loaded->Layers()->Items(0), minX, minY).red(), 200)
        << "the colours are kept with the layer";
}

// ---------------------------------------------------------------- colour scale legend

namespace {
// A freeform-layer map layer with a picture of its own.
class TLayerDialogsFreeform : public TekKvMapLayerFreeformLayer
{
public:
    using TekKvMapLayerFreeformLayer::TekKvMapLayerFreeformLayer;
    // Puts in a plain picture in place of a computed thickness, so that the legend command can be
    // tried without surfaces or a scene object.
    void RefreshDataObject() override
    {
        UnloadData();
        auto pixel = std::make_unique<TkvGisLayerPixel>();
        QImage img(4, 4, QImage::Format_ARGB32);
        img.fill(Qt::blue);
        pixel->SetPicture(img, {500000, 6200000, 500100, 6200100});
        TkvGisLayerPixel *raw = pixel.get();
        SetGISLayer(std::move(pixel));
        InitGISLayer();
        AddGISLayerToViewer(raw);
    }
    bool GetOnline() const override { return true; }
};
} // namespace

TEST_F(MapLayerDialogs, ColourScaleLegendOfAFreeformLayerOpensOnce)
{
    std::unique_ptr<TekKvMapLayer> own = std::make_unique<TLayerDialogsFreeform>(map.get());
    own->SetMapLayerBase(TekKvMapLayerBase::mlbObject);
    own->SetDisplayName(QStringLiteral("Sand thickness"));
    own->RefreshData();
    // Taken before Add, which receives own by reference.
    TekKvMapLayer *layer = own.get();
    ASSERT_GE(map->Layers()->Add(own), 0);
    TfKvMapEditorLayers *lm = ManagerOn(layer);
    QAction *legend = lm->Action(QStringLiteral("aLegend"));
    ASSERT_TRUE(legend->isEnabled());
    // Collects the visible legend windows anew at each call; closed ones that still wait for
    // deletion are left out.
    const auto shownLegends = [] {
        std::vector<TfColorScaleLegend *> r;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *l = qobject_cast<TfColorScaleLegend *>(w); l && l->isVisible())
                r.push_back(l);
        return r;
    };
    legend->trigger();
    // The second trigger comes while the first window is open and must bring up that one and not a
    // second.
    legend->trigger();
    const std::vector<TfColorScaleLegend *> shown = shownLegends();
    ASSERT_EQ(shown.size(), 1u) << "the layer's one legend window";
    EXPECT_EQ(shown.front()->windowTitle(), "Sand thickness");
    EXPECT_EQ(shown.front()->ColorScale(), layer->ColorScale());
    // The layer keeps a reference to its legend window, so it has to drop it when the window goes;
    // otherwise the next command would reach a deleted window.
    shown.front()->close();
    // The closed window goes with the deferred deletes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    (void)QTest::qWaitFor([&] { return layer->LegendWindow() == nullptr; }, 10000 * kvtest::timeFactor());
    EXPECT_EQ(layer->LegendWindow(), nullptr) << "closing makes the layer forget it";
    // Other layers have no colour scale legend.
    const QString shp = writeSquaresShapefile(dir.path(), 2);
    lm->SelectLayer(map->CreateLayerExternal(shp));
    // The same action object is asked again: its state follows the selected layer, and a shapefile
    // layer has no such legend.
    EXPECT_FALSE(legend->isEnabled());
}

// ---------------------------------------------------------------- grid time series

namespace {
// Three steps of a grid series, one day apart; step k holds k everywhere but
// one node (so every step has a range).
class TLayerDialogsSeries : public IekKvMapDatasets
{
public:
    // Counts the grids handed out, which lets the test tell how often the layer read a step.
    int StepsRead = 0;
    bool DatasetExists(const QString &) override { return true; }
    bool DatasetOnline(const QString &) override { return true; }
    int DatasetType(const QString &) override { return 0; }
    std::unique_ptr<TGrid> GetGrid(const QString &) override { return nullptr; }
    bool GetPoints(const QString &, TqmCoords &) override { return false; }
    // Reports the steps as index and day number, 45000 to 45002. AFirst and ALast are inclusive
    // indexes, so 0 and 2 mean three steps.
    bool GetGridSteps(const QString &, std::vector<TekKvMapGridStep> &ASteps, int &AFirst, int &ALast) override
    {
        ASteps.clear();
        for (int k = 0; k < 3; ++k)
            ASteps.push_back({k, 45000.0 + k});
        AFirst = 0;
        ALast = 2;
        return true;
    }
    // Builds a new grid at each call and gives it to the caller. Step 2, for example, holds 2 at
    // eleven nodes and 10 at the node 3, 2, so its range is 2 to 10; without that node, minimum
    // and maximum would be the same.
    std::unique_ptr<TGrid> GetGridStep(const QString &, int AStepIndex) override
    {
        ++StepsRead;
        auto g = std::make_unique<TGrid>(TGridValueType::gvtSingle);
        g->InitGrid(500000, 6200000, 500300, 6200200, 4, 3);
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 4; ++i)
                g->SetValue(i, j, AStepIndex);
        g->SetValue(3, 2, 10);
        g->UpdateValueProperties();
        return g;
    }
};
} // namespace

TEST_F(MapLayerDialogs, GridSeriesDialogShowsTheStepItOpensAtAndMovesThroughSteps)
{
    TLayerDialogsSeries series;
    IekKvMapDatasets *old = KvMapDatasets();
    SetKvMapDatasets(&series);
    // Puts the former dataset provider back when the test ends, also when an ASSERT leaves it
    // early. It is declared after series and so destroyed before it, which means the global does
    // not point at a dead object.
    struct TRestore
    {
        IekKvMapDatasets *Old;
        ~TRestore() { SetKvMapDatasets(Old); }
    } restore{old};
    std::unique_ptr<TekKvMapLayer> own = std::make_unique<TekKvMapLayerGridTS>(map.get());
    own->SetMapLayerBase(TekKvMapLayerBase::mlbDataset);
    own->SetDatasetName(QStringLiteral("Series"));
    own->SetDisplayName(QStringLiteral("Series"));
    // Reads the first step before the layer is added and its dialog opened; the count taken as
    // "before" below includes this read.
    own->RefreshData();
    auto *layer = static_cast<TekKvMapLayerGridTS *>(own.get());
    ASSERT_GE(map->Layers()->Add(own), 0);
    TfKvMapEditorLayers *lm = ManagerOn(layer);
    ASSERT_TRUE(lm->Action(QStringLiteral("aLayerProperties"))->isEnabled());

    int readAtOpening = -1;
    ui.DialogAnswer = [&](QObject *ADialog) {
        auto *dlg = qobject_cast<TfKvMapLayerGridTSEditor *>(ADialog);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return false;
        // Noted before the slider is moved, so it holds the reads caused by opening the dialog and
        // none from changing the step.
        readAtOpening = series.StepsRead;
        EXPECT_EQ(dlg->windowTitle(), "Grid Time Series Layer");
        EXPECT_EQ(HelpContextOf(dlg), 10271) << "F1 opens the dialog's page";
        EXPECT_EQ(dlg->tbStepIndex->maximum(), 2);
        EXPECT_EQ(dlg->eStepTime->text(), DateTimeToStr(kv::daysToDateTime(45000.0)));
        // One move of the slider has to update the spin box and the time text together; step 2 is
        // two days after step 0.
        dlg->tbStepIndex->setValue(2);
        EXPECT_EQ(dlg->seStepIndex->value(), 2);
        EXPECT_EQ(dlg->eStepTime->text(), DateTimeToStr(kv::daysToDateTime(45002.0)));
        dlg->bClose->click();
        return true;
    };
    const int before = series.StepsRead;
    // Ten units in from the lower left corner and so far from the node with 10: the value there is
    // the step index, 0 now and 2 after the dialog.
    const QColor atStep0 = LayerDialogsPixelAt(layer, 500000 + 10, 6200000 + 10);
    lm->Action(QStringLiteral("aLayerProperties"))->trigger();
    EXPECT_EQ(readAtOpening, before + 1) << "opening refreshes the layer once at its step";
    EXPECT_EQ(layer->StepIndex(), 2);
    EXPECT_NE(LayerDialogsPixelAt(layer, 500000 + 10, 6200000 + 10), atStep0) << "the map shows step 2";

    // The test's series is still the registered provider here, so the reloaded layer can read its
    // steps from it.
    const std::unique_ptr<TekKvMap> loaded = Reloaded();
    ASSERT_EQ(loaded->Layers()->Count(), 1);
    EXPECT_EQ(static_cast<TekKvMapLayerGridTS *>(loaded->Layers()->Items(0))->StepIndex(), 2);
}
