// The add-layer wizard of the map window walked page by page in the running
// program: each layer type goes from the type page over the page of its type
// (and, for a grid dataset, its colour scale, 3D grid slice or time step) to
// the summary, where Finish makes the layer that the map then draws; the
// colour bar shows what the colour scale editor applies; the slice and time
// step chosen on their pages are what the layer shows, and the time step page
// names the step's date and time; on the type page a click on a type's
// picture or note chooses it.
#include "AppFixture.h"

#include "kvDatasetFiles.h"
#include "kvDatasetFrames.h"
#include "kvDatasetGrid.h"
#include "kvDatasetGrid3D.h"
#include "kvDatasetGridTS.h"
#include "kvDatasetManager.h"
#include "kvDatasetsInProgram.h"
#include "kvDateTime.h"
#include "kvFormatSettings.h"
#include "kvGis.h"
#include "kvKalvora.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraSettings.h"
#include "kvMainForm.h"
#include "kvMap.h"
#include "kvMapAddLayerWizard.h"
#include "kvMapLayer.h"
#include "kvMapLayerGrid.h"
#include "kvMapWindow.h"
#include "kvSource.h"
#include "kvSourcesInProgram.h"
#include "kvWizardControl.h"
#include "kvXYZPoints.h"
#include "MapTestSupport.h"
#include "qmColorBar.h"
#include "qmColorScaleEditor.h"
#include "qmGrid.h"
#include "qmHelp.h"
#include "qmTatukDialogs.h"
#include "TestUtils.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QUrl>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

using TWizard = TfKvMapAddLayerWizard;

// Runs AStep on the next modal window of type T once it is shown.
template <class T> void AddLayerPagesOnModal(std::function<void(T *)> AStep, int ATries = 500)
{
    QTimer::singleShot(20, qApp, [AStep = std::move(AStep), ATries]() mutable {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            AStep(w);
            return;
        }
        if (ATries > 0)
            AddLayerPagesOnModal<T>(std::move(AStep), ATries - 1);
    });
}

// A WMS on 127.0.0.1 and a free port: GetMap answers a picture of the asked
// size in one colour.
class TAddLayerPagesWms : public QObject
{
public:
    static constexpr QRgb Colour = 0xff20a040;
    TAddLayerPagesWms()
    {
        FServer.listen(QHostAddress::LocalHost, 0);
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = FServer.nextPendingConnection()) {
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, this, [this, s] { Answer(s); });
            }
        });
    }
    QString Url() const
    {
        return QStringLiteral("http://127.0.0.1:%1/wms?SERVICE=WMS&VERSION=1.1.1&REQUEST=GetMap&LAYERS=topo"
                              "&SRS=EPSG:25832&FORMAT=image/png")
            .arg(FServer.serverPort());
    }

private:
    void Answer(QTcpSocket *ASocket)
    {
        FBuffer[ASocket] += ASocket->readAll();
        if (!FBuffer[ASocket].contains("\r\n\r\n"))
            return;
        const QByteArray line = FBuffer[ASocket].left(FBuffer[ASocket].indexOf("\r\n"));
        FBuffer.remove(ASocket);
        const QString target = QString::fromLatin1(line.split(' ').value(1));
        int w = 1, h = 1;
        for (const auto &i : QUrlQuery(target.mid(target.indexOf(u'?') + 1)).queryItems()) {
            if (i.first.compare(QLatin1String("WIDTH"), Qt::CaseInsensitive) == 0)
                w = std::clamp(i.second.toInt(), 1, 4096);
            if (i.first.compare(QLatin1String("HEIGHT"), Qt::CaseInsensitive) == 0)
                h = std::clamp(i.second.toInt(), 1, 4096);
        }
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(QColor::fromRgb(Colour));
        QByteArray body;
        QBuffer buf(&body);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        ASocket->write("HTTP/1.0 200 OK\r\nContent-Type: image/png\r\nContent-Length: "
                       + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        ASocket->flush();
        ASocket->disconnectFromHost();
    }

    QTcpServer FServer;
    QHash<QTcpSocket *, QByteArray> FBuffer;
};

bool AddLayerPagesDark(QRgb AColour)
{
    return qRed(AColour) < 60 && qGreen(AColour) < 60 && qBlue(AColour) < 60;
}

int AddLayerPagesGrey(QRgb AColour)
{
    return (qRed(AColour) + qGreen(AColour) + qBlue(AColour)) / 3;
}

class MapAddLayerPages : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        if (!maptest::haveGdalTools())
            GTEST_SKIP() << "GDAL command line tools are not installed";
        InstallDatasetsInProgram();
        InstallSourcesInProgram();
        main = std::make_unique<TfMain>();
        main->NewProject(false);
        pump();
        const TqmExtent &scene = ProjectSettings()->SceneExtent();
        x0 = scene.MinX();
        y0 = scene.MinY();
        w = scene.MaxX() - scene.MinX();
        h = scene.MaxY() - scene.MinY();
        cell = 0.03 * std::min(w, h);
    }
    void TearDown() override
    {
        main.reset();
        RemoveSourcesFromProgram();
        RemoveDatasetsFromProgram();
        AppFixture::TearDown();
    }
    // "New Map" on the maps node; its window shown without camera and light symbols.
    TfKvMapWindow *NewMapWindow()
    {
        TekKvObject *maps = main->Kalvora()->KvRootMap();
        TekKalvoraManagerTree *tree = main->KalvoraManager();
        tree->RefreshTree();
        tree->SelectNode(tree->NodeOfObject(maps));
        main->EnableDisable(false);
        QAction *newMap = main->Action(QStringLiteral("aKvObjectsNewMap"));
        EXPECT_TRUE(newMap && newMap->isEnabled());
        if (!newMap)
            return nullptr;
        newMap->trigger();
        pump();
        for (int i = 0; maps && i < maps->Count(); ++i)
            if (auto *m = dynamic_cast<TekKvMap *>(maps->Children(i)))
                map = m;
        auto *window = map ? dynamic_cast<TfKvMapWindow *>(map->MapWindow()) : nullptr;
        if (!window)
            return nullptr;
        window->resize(800, 600);
        window->Show();
        map->SetCamerasVisible(false);
        map->SetLightSourcesVisible(false);
        map->UpdateMapControls();
        pump();
        return window;
    }
    // The map over the scene extent.
    QImage Canvas(TfKvMapWindow *AWindow)
    {
        map->ZoomToSceneExtent();
        pump();
        return AWindow->Canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The colour the map shows at a place given in parts of the scene.
    QRgb Seen(const QImage &AImage, double AFx, double AFy) const
    {
        const QPointF p = map->GIS()->MapToScreen({x0 + AFx * w, y0 + AFy * h});
        return AImage.pixel(int(p.x()), int(p.y()));
    }
    // A file source and its dataset in the program's managers.
    template <class D> void AddDataset(const QString &AName, TekKvSourceSubType ASubType, const QString &AFile)
    {
        TekKvSource *src = KalvoraSourceManager()->AddNewSource(TekKvSourceType::stFile);
        src->SetSourceName(AName + QStringLiteral(" file"));
        src->SetSourceSubType(ASubType);
        src->SetSource(AFile);
        auto ds = std::make_unique<D>();
        ds->SetDatasetName(AName);
        ds->SetSourceName(AName + QStringLiteral(" file"));
        KalvoraDatasetManager()->Add(std::move(ds));
    }
    // The grid "Depth": 20 x 10 nodes of the side cell from (0.2, 0.3) of the scene, its values
    // rising from 0 at the bottom left to 199 at the top right.
    void AddDepthGrid()
    {
        QDir(tmp.path()).mkpath(QStringLiteral("depth"));
        const QString grd =
            maptest::writeSurferGrid(tmp.filePath(QStringLiteral("depth")), 20, 10, x0 + 0.2 * w, y0 + 0.3 * h, cell);
        ASSERT_TRUE(QFileInfo::exists(grd));
        AddDataset<TekKvDatasetGrid>(QStringLiteral("Depth"), TekKvSourceSubType::sstFileGRD, grd);
    }
    // The 3D grid "Block": 6 x 4 nodes over the middle of the scene in three
    // horizontal slices, the values rising eastwards from 10, 20 and 30 from
    // the bottom.
    void AddBlock()
    {
        TGrid block(TGridValueType::gvtDouble);
        block.InitGrid(x0 + 0.2 * w, y0 + 0.3 * h, -90, x0 + 0.8 * w, y0 + 0.7 * h, -10, 6, 4, 3,
                       TGridValueType::gvtDouble);
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 6; ++i)
                    block.SetValue(i, j, k, 10.0 * (k + 1) + i);
        const QString file = tmp.filePath(QStringLiteral("block.grd3"));
        ASSERT_TRUE(block.SaveGRD3Binary(file, false));
        AddDataset<TekKvDatasetGrid3D>(QStringLiteral("Block"), TekKvSourceSubType::sstFileGRD3, file);
    }
    // The grid series "Heads": a table of four Surfer step grids over the
    // middle of the scene, step s rising eastwards from 10 (s + 1), six hours
    // apart from 1 May 2024.
    void AddHeads()
    {
        QDir(tmp.path()).mkpath(QStringLiteral("heads"));
        for (int s = 0; s < 4; ++s) {
            const double v = 10.0 * (s + 1);
            QString t = QStringLiteral("DSAA\n5 4\n%1 %2\n%3 %4\n%5 %6\n")
                            .arg(x0 + 0.2 * w, 0, 'f', 3)
                            .arg(x0 + 0.8 * w, 0, 'f', 3)
                            .arg(y0 + 0.3 * h, 0, 'f', 3)
                            .arg(y0 + 0.7 * h, 0, 'f', 3)
                            .arg(v)
                            .arg(v + 4);
            for (int y = 0; y < 4; ++y)
                t += QStringLiteral("%1 %2 %3 %4 %5\n").arg(v).arg(v + 1).arg(v + 2).arg(v + 3).arg(v + 4);
            ASSERT_TRUE(kvtest::writeFile(tmp.filePath(QStringLiteral("heads/step%1.grd").arg(s)), t.toUtf8()));
        }
        const QString table = tmp.filePath(QStringLiteral("heads/series.csv"));
        ASSERT_TRUE(
            kvtest::writeFile(tmp.filePath(QStringLiteral("heads/schema.ini")), "[series.csv]\nFormat=CSVDelimited\n"));
        ASSERT_TRUE(kvtest::writeFile(table, "FileName,Year,Month,Day,Hour,Minute,Second,MilliSecond,Text\n"
                                             "step0.grd,2024,5,1,0,0,0,0,May 1\n"
                                             "step1.grd,2024,5,1,6,0,0,0,May 1 6h\n"
                                             "step2.grd,2024,5,1,12,0,0,0,May 1 12h\n"
                                             "step3.grd,2024,5,1,18,0,0,0,May 1 18h\n"));
        TekKvSource *src = KalvoraSourceManager()->AddNewSource(TekKvSourceType::stCSV);
        src->SetSourceName(QStringLiteral("Heads table"));
        src->SetSourceSubType(TekKvSourceSubType::sstCSVCSV);
        src->SetSource(table);
        auto *ds =
            dynamic_cast<TekKvDatasetGridTS *>(KalvoraDatasetManager()->AddNewDataset(TekKvDatasetType::dstGridTS));
        ASSERT_NE(ds, nullptr);
        ds->SetDatasetName(QStringLiteral("Heads"));
        ds->SetSourceName(QStringLiteral("Heads table"));
    }
    // A BMP of 20 x 20 pixels in one colour with its world file over the
    // part (AFx0..AFx1, AFy0..AFy1) of the scene.
    QString WritePicture(const QString &AName, QRgb AColour, double AFx0, double AFx1, double AFy0, double AFy1) const
    {
        QImage img(20, 20, QImage::Format_RGB32);
        img.fill(QColor::fromRgb(AColour));
        return maptest::savePictureWithWorldFile(img, tmp.filePath(AName + QStringLiteral(".bmp")), x0 + AFx0 * w,
                                                 x0 + AFx1 * w, y0 + AFy0 * h, y0 + AFy1 * h);
    }

    // What the wizard showed on the way.
    struct TWalk
    {
        QStringList Titles;                  // of the pages shown, in order
        QStringList Subtitles;               // of those pages
        QStringList Route;                   // the route map on the last page
        bool FinishOnlyOnTheLastPage = true; // Finish disabled on every page before it
        QString Summary;                     // the summary of the finish page
    };
    // Notes the page the wizard shows.
    static void NotePage(TWizard *AWizard, TWalk &AWalk)
    {
        TekWizardControl *pages = AWizard->Wizard;
        AWalk.Titles << pages->Title(pages->ActivePage());
        AWalk.Subtitles << pages->Subtitle(pages->ActivePage());
        if (pages->ActivePage() != TWizard::wpFinish && pages->FinishButton()->isEnabled())
            AWalk.FinishOnlyOnTheLastPage = false;
    }
    // Next with the page noted after it.
    static void Next(TWizard *AWizard, TWalk &AWalk)
    {
        AWizard->Wizard->NextButton()->click();
        NotePage(AWizard, AWalk);
    }
    // "Add Layer..." of the window: the type chosen on the type page, Next,
    // AOnPages on every page after it (with the page shown), Next until the
    // summary, then Finish.
    void AddLayer(TfKvMapWindow *AWindow, QRadioButton *TWizard::*AType, TWalk &AWalk,
                  std::function<void(TWizard *, int)> AOnPages = {})
    {
        AddLayerPagesOnModal<TWizard>([&, AType, AOnPages](TWizard *wiz) {
            NotePage(wiz, AWalk);
            (wiz->*AType)->click();
            for (int i = 0; i < wiz->Wizard->PageCount() && wiz->Wizard->ActivePage() != TWizard::wpFinish; ++i) {
                Next(wiz, AWalk);
                if (AOnPages)
                    AOnPages(wiz, wiz->Wizard->ActivePage());
            }
            AWalk.Route = wiz->Wizard->Route();
            AWalk.Summary = wiz->mFinish->toPlainText();
            wiz->Wizard->FinishButton()->click();
            if (wiz->isVisible())
                wiz->reject();
        });
        QAction *add = AWindow->Action(QStringLiteral("aAddLayer"));
        ASSERT_TRUE(add && add->isEnabled());
        add->trigger();
        pump();
    }

    std::unique_ptr<TfMain> main;
    TekKvMap *map = nullptr;
    double x0 = 0, y0 = 0, w = 1, h = 1, cell = 0.03;
};

const QString kTypeSubtitle = QStringLiteral("Select layer type");
const QString kFinishSubtitle = QStringLiteral("Click finish to create the layer");

} // namespace

// One layer of each type the wizard offers: the pages it walks with their
// titles and subtitles, the summary, and the layer drawn on the map.
TEST_F(MapAddLayerPages, EachLayerTypeWalksItsPagesAndTheLayerMadeIsDrawn)
{
    AddDepthGrid();
    TekKvObject *root = main->Kalvora()->KvRootObject();
    auto *picks = new TekKvXYZPoints(root);
    root->AddChild(picks);
    picks->SetSilentDisplayName(QStringLiteral("Picks"));
    std::vector<TekXYZPoint> pts;
    for (const double fx : {0.25, 0.5, 0.75}) {
        TekXYZPoint p = picks->CreatePoint();
        p.IDStr = QString::number(fx);
        p.Easting = x0 + fx * w;
        p.Northing = y0 + 0.85 * h;
        pts.push_back(p);
    }
    picks->SetPoints(std::move(pts));
    const QRgb red = qRgb(230, 20, 20);
    const QString picture = WritePicture(QStringLiteral("aerial"), red, 0.05, 0.15, 0.05, 0.15);
    ASSERT_FALSE(picture.isEmpty());
    TAddLayerPagesWms wms;

    TfKvMapWindow *window = NewMapWindow();
    ASSERT_NE(window, nullptr);

    const QString datasetNote = QStringLiteral("The map content is generated from a Kalvora3D dataset selected in "
                                               "the Dataset Manager. The dataset used in the layer may or may not be "
                                               "visible in 3D.");
    struct Case
    {
        const char *Kind;
        QRadioButton *TWizard::*Type;
        std::function<void(TWizard *, int)> OnPages;
        QStringList Titles;
        QString TypeSubtitle; // the subtitle of the page of the type
        QString Summary;
        QString LayerClass;
        const char *FirstQuestion; // what the wizard asks first; nullptr: nothing
        std::function<void(const QImage &, TekKvMapLayer *)> Drawn;
    } cases[] = {
        {"dataset based",
         &TWizard::rbTypeDatasetBased,
         [](TWizard *wiz, int APage) {
             if (APage == TWizard::wpTypeDatasetBased)
                 wiz->frDataset->cbDataset->setCurrentIndex(
                     wiz->frDataset->cbDataset->findText(QStringLiteral("Depth")));
         },
         {"Layer Type", "Dataset Based", "Colorscale", "Finish"},
         datasetNote,
         QStringLiteral("A layer based on this dataset will be added to the map:\n\"Depth\""),
         QStringLiteral("TekKvMapLayerGrid"),
         nullptr,
         [&](const QImage &AImage, TekKvMapLayer *) {
             EXPECT_NE(Seen(AImage, 0.2 + 10 * cell / w, 0.3 + 5 * cell / h), qRgb(255, 255, 255))
                 << "the grid's middle";
             EXPECT_EQ(Seen(AImage, 0.5, 0.25), qRgb(255, 255, 255)) << "below the grid";
         }},
        {"object based",
         &TWizard::rbTypeObjectBased,
         [](TWizard *wiz, int APage) {
             if (APage == TWizard::wpTypeObjectBased)
                 for (int i = 0; i < wiz->clbObjects->count(); ++i)
                     if (wiz->clbObjects->item(i)->text().startsWith(QStringLiteral("Picks ")))
                         wiz->clbObjects->item(i)->setCheckState(Qt::Checked);
         },
         {"Layer Type", "Object Based", "Finish"},
         QStringLiteral("The map content is generated directly from the geometry of 3D objects. This layer type is "
                        "available for object types that are editable or not based on a Kalvora3D dataset."),
         QStringLiteral("Layers based on these objects will be added to the map:\n\"Picks (XYZ Points)\""),
         QStringLiteral("TekKvMapLayerVectorXYZ"),
         nullptr,
         [&](const QImage &AImage, TekKvMapLayer *) {
             for (const double fx : {0.25, 0.5, 0.75}) {
                 const QPointF p = map->GIS()->MapToScreen({x0 + fx * w, y0 + 0.85 * h});
                 int marked = 0;
                 for (int dy = -3; dy <= 3; ++dy)
                     for (int dx = -3; dx <= 3; ++dx)
                         marked += AImage.pixel(int(p.x()) + dx, int(p.y()) + dy) != qRgb(255, 255, 255);
                 EXPECT_GT(marked, 4) << "a mark at the point at " << fx;
             }
         }},
        {"external file",
         &TWizard::rbTypeExternal,
         [&](TWizard *wiz, int APage) {
             if (APage != TWizard::wpTypeExternal)
                 return;
             wiz->eExternalExisting->setFocus();
             QTest::keyClicks(wiz->eExternalExisting, picture);
         },
         {"Layer Type", "External File", "Finish"},
         QStringLiteral("Background theme from external file. Data in external file layers are not visible as 3D "
                        "objects. Features in ESRI shape files may be edited in the map."),
         QStringLiteral("A layer for each of these files will be added to the map:\n../aerial.bmp\n"),
         QStringLiteral("TekKvMapLayerGraphicBMP"),
         nullptr,
         [&](const QImage &AImage, TekKvMapLayer *) {
             EXPECT_EQ(Seen(AImage, 0.1, 0.1), red) << "inside the picture";
             EXPECT_NE(Seen(AImage, 0.2, 0.1), red) << "beside it";
         }},
        {"web service",
         &TWizard::rbTypeWeb,
         [&](TWizard *wiz, int APage) {
             if (APage != TWizard::wpTypeWeb)
                 return;
             wiz->rbWebServiceTypeWMS->click();
             wiz->cboWebURL->setEditText(wms.Url());
         },
         {"Layer Type", "Web Service", "Finish"},
         QStringLiteral("Background theme from web source. Web Map Service (WMS) or Web Feature Service (WFS). Data in "
                        "web layers are not visible as 3D objects."),
         QStringLiteral("A WMS layer will be added from this URL:\n") + wms.Url(),
         QStringLiteral("TekKvMapLayerGraphicWMS"),
         // The map has no coordinate system yet: Next on the type page asks for it.
         "To use WMS/WFS the Coordinate System for the Map needs to be set.",
         [&](const QImage &AImage, TekKvMapLayer *ALayer) {
             ASSERT_NE(ALayer->GISLayer(), nullptr);
             // The service's picture over the scene, on top of the pictures and
             // the grid before it (under the points).
             EXPECT_EQ(Seen(AImage, 0.95, 0.5), TAddLayerPagesWms::Colour);
             EXPECT_EQ(Seen(AImage, 0.1, 0.1), TAddLayerPagesWms::Colour);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Kind);
        asked.clear();
        const int before = map->Layers()->Count();
        std::vector<const TekKvMapLayer *> earlier;
        for (int i = 0; i < before; ++i)
            earlier.push_back(map->Layers()->Items(i));
        bool systemAsked = false;
        if (c.FirstQuestion)
            AddLayerPagesOnModal<TfEpsgSelectDialog>([&](TfEpsgSelectDialog *d) {
                systemAsked = true;
                d->SetCode(25832);
                d->accept();
            });
        TWalk walk;
        AddLayer(window, c.Type, walk, c.OnPages);
        EXPECT_EQ(walk.Titles, c.Titles);
        ASSERT_EQ(walk.Subtitles.size(), c.Titles.size());
        EXPECT_EQ(walk.Subtitles.first(), kTypeSubtitle);
        EXPECT_EQ(walk.Subtitles[1], c.TypeSubtitle);
        EXPECT_EQ(walk.Subtitles.last(), kFinishSubtitle);
        EXPECT_EQ(walk.Route, c.Titles) << "the route map lists the pages walked";
        EXPECT_TRUE(walk.FinishOnlyOnTheLastPage);
        EXPECT_EQ(walk.Summary, c.Summary);
        ASSERT_EQ(map->Layers()->Count(), before + 1) << asked.join(u'|').toStdString();
        // The new layer: a picture or grid goes under the points and lines.
        TekKvMapLayer *made = nullptr;
        for (int i = 0; i < map->Layers()->Count(); ++i)
            if (std::find(earlier.begin(), earlier.end(), map->Layers()->Items(i)) == earlier.end())
                made = map->Layers()->Items(i);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->ClassName(), c.LayerClass);
        if (c.FirstQuestion) {
            ASSERT_FALSE(asked.isEmpty());
            EXPECT_TRUE(asked.first().startsWith(QLatin1String(c.FirstQuestion))) << asked.first().toStdString();
            EXPECT_TRUE(systemAsked);
            EXPECT_EQ(map->GIS()->Epsg(), 25832);
        } else {
            EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
        }
        c.Drawn(Canvas(window), made);
    }
    window->hide();
}

// "Select/Edit Colorscale...": Apply in the editor shows the edited scale in
// the page's colour bar at once, and the layer is drawn in it.
TEST_F(MapAddLayerPages, TheColourBarShowsWhatTheColourScaleEditorApplies)
{
    AddDepthGrid();
    TfKvMapWindow *window = NewMapWindow();
    ASSERT_NE(window, nullptr);
    struct TBar
    {
        QRgb Low = 0, High = 0;
    };
    const auto bar = [](TqmColorBar *ABar) {
        const QImage img = ABar->grab().toImage();
        // Along the middle line of the lying bar, near its two ends.
        const TqmChartRect area = ABar->ChartRect();
        const int y = (area.Top + area.Bottom) / 2;
        return TBar{img.pixel(area.Left + 3, y), img.pixel(area.Right - 4, y)};
    };
    TBar shown, applied, afterEditor;
    bool editorSeen = false;
    TWalk walk;
    AddLayer(window, &TWizard::rbTypeDatasetBased, walk, [&](TWizard *wiz, int APage) {
        if (APage == TWizard::wpTypeDatasetBased)
            wiz->frDataset->cbDataset->setCurrentIndex(wiz->frDataset->cbDataset->findText(QStringLiteral("Depth")));
        if (APage != TWizard::wpColorScale)
            return;
        ASSERT_TRUE(wiz->ColorBar->isVisible());
        shown = bar(wiz->ColorBar);
        AddLayerPagesOnModal<TfColorScaleEditor>([&](TfColorScaleEditor *editor) {
            editorSeen = true;
            editor->bFitToData->click();
            editor->bFlip->click();
            editor->bApply->click();
            QApplication::processEvents();
            applied = bar(wiz->ColorBar);
            editor->bOK->click();
        });
        wiz->bColorScale->click();
        afterEditor = bar(wiz->ColorBar);
    });
    ASSERT_TRUE(editorSeen);
    EXPECT_EQ(walk.Titles, QStringList({"Layer Type", "Dataset Based", "Colorscale", "Finish"}));
    // The gray scale from black to white, flipped by the editor.
    EXPECT_TRUE(AddLayerPagesDark(shown.Low)) << std::hex << shown.Low;
    EXPECT_GT(AddLayerPagesGrey(shown.High), 200) << std::hex << shown.High;
    EXPECT_GT(AddLayerPagesGrey(applied.Low), 200) << "Apply repainted the bar: " << std::hex << applied.Low;
    EXPECT_TRUE(AddLayerPagesDark(applied.High)) << std::hex << applied.High;
    EXPECT_EQ(afterEditor.Low, applied.Low);
    EXPECT_EQ(afterEditor.High, applied.High);
    // The grid drawn in the flipped scale: dark where its values are high
    // (top right), light where they are low (bottom left).
    ASSERT_EQ(map->Layers()->Count(), 1) << asked.join(u'|').toStdString();
    const QImage img = Canvas(window);
    // The nodes at the cell centres: the last one 19.5 (9.5) cells from the corner.
    const QRgb high = Seen(img, 0.2 + 19.3 * cell / w, 0.3 + 9.3 * cell / h);
    const QRgb low = Seen(img, 0.2 + 0.7 * cell / w, 0.3 + 0.7 * cell / h);
    EXPECT_LT(AddLayerPagesGrey(high), 60) << std::hex << high;
    EXPECT_GT(AddLayerPagesGrey(low), 180) << std::hex << low;
    window->hide();
}

// The slice of a 3D grid and the step of a grid series are chosen on their
// own pages: the time step page names the date and time of the chosen step,
// and the layer shows the slice or step chosen.
TEST_F(MapAddLayerPages, TheSliceAndTimeStepPagesChooseWhatTheLayerShows)
{
    AddBlock();
    AddHeads();
    TfKvMapWindow *window = NewMapWindow();
    ASSERT_NE(window, nullptr);
    const auto stepText = [](int AHour) { return DateTimeToStr(QDateTime(QDate(2024, 5, 1), QTime(AHour, 0))); };
    struct Case
    {
        const char *Dataset;
        QStringList Titles;
        int Chosen; // the slice or step chosen
        QString LayerClass;
    } cases[] = {
        {"Block",
         {"Layer Type", "Dataset Based", "Colorscale", "3D Grid Slice", "Finish"},
         1,
         QStringLiteral("TekKvMapLayerGrid3D")},
        {"Heads",
         {"Layer Type", "Dataset Based", "Colorscale", "Time Step", "Finish"},
         2,
         QStringLiteral("TekKvMapLayerGridTS")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Dataset);
        asked.clear();
        const int before = map->Layers()->Count();
        int sliceMax = -1, stepMin = -1, stepMax = -1;
        QStringList dateTimes;
        QString sliceSubtitle, stepSubtitle;
        TWalk walk;
        AddLayer(window, &TWizard::rbTypeDatasetBased, walk, [&](TWizard *wiz, int APage) {
            if (APage == TWizard::wpTypeDatasetBased)
                wiz->frDataset->cbDataset->setCurrentIndex(
                    wiz->frDataset->cbDataset->findText(QString::fromLatin1(c.Dataset)));
            if (APage == TWizard::wp3DGridSlice) {
                sliceMax = wiz->se3DGridSlice->maximum();
                sliceSubtitle = wiz->Wizard->Subtitle(APage);
                EXPECT_EQ(wiz->se3DGridSlice->minimum(), 0);
                wiz->se3DGridSlice->setValue(c.Chosen);
            }
            if (APage == TWizard::wpGridTSStep) {
                stepSubtitle = wiz->Wizard->Subtitle(APage);
                stepMin = wiz->seTimeStep->minimum();
                stepMax = wiz->seTimeStep->maximum();
                EXPECT_TRUE(wiz->lTimeStepDateTime->isVisible());
                dateTimes << wiz->lTimeStepDateTime->text();
                wiz->seTimeStep->setValue(c.Chosen);
                dateTimes << wiz->lTimeStepDateTime->text();
            }
        });
        EXPECT_EQ(walk.Titles, c.Titles);
        EXPECT_EQ(walk.Route, c.Titles);
        ASSERT_EQ(map->Layers()->Count(), before + 1) << asked.join(u'|').toStdString();
        TekKvMapLayer *layer = map->Layers()->Items(before);
        EXPECT_EQ(layer->ClassName(), c.LayerClass);
        if (auto *block = dynamic_cast<TekKvMapLayerGrid3D *>(layer)) {
            EXPECT_EQ(sliceMax, 2) << "three slices, numbered from 0";
            EXPECT_EQ(sliceSubtitle, QStringLiteral("Only one horizontal grid slice from the 3D Grid can be shown in "
                                                    "the map. Select the grid slice here.  Grid slices are numbered "
                                                    "from bottom to top."));
            EXPECT_EQ(block->GridSlice(), c.Chosen);
        } else if (auto *series = dynamic_cast<TekKvMapLayerGridTS *>(layer)) {
            EXPECT_EQ(stepMin, 0);
            EXPECT_EQ(stepMax, 3);
            EXPECT_EQ(stepSubtitle, QStringLiteral("Only one grid from the grid time series can be shown in the map. "
                                                   "Select the grid time step here."));
            EXPECT_EQ(dateTimes, QStringList({stepText(0), stepText(12)}));
            EXPECT_EQ(series->StepIndex(), c.Chosen);
        } else {
            ADD_FAILURE() << "no grid layer";
        }
        // The layer is drawn over the grid's place.
        const QImage img = Canvas(window);
        EXPECT_NE(Seen(img, 0.5, 0.5), qRgb(255, 255, 255));
        EXPECT_EQ(Seen(img, 0.1, 0.9), qRgb(255, 255, 255)) << "nothing beside the grid";
        map->DeleteLayer(layer);
        pump();
    }
    window->hide();
}

// The type page: the wizard opens on it with object based layers chosen and
// only the type page, the object page and the summary on its route; a click
// on a type's picture or on its note chooses that type, and the route follows.
TEST_F(MapAddLayerPages, TheTypePageChoosesByPictureOrNoteAndTheRouteFollows)
{
    TfKvMapWindow *window = NewMapWindow();
    ASSERT_NE(window, nullptr);
    QString title, subtitle;
    QStringList first;
    bool objectBased = false, backEnabled = true, finishEnabled = true;
    struct Click
    {
        const char *Target; // the picture or note clicked
        const char *Chosen; // the radio button checked after it
        QStringList Route;  // the route map after it
    };
    const Click clicks[] = {
        {"iTypeExternal", "rbTypeExternal", {"Layer Type", "External File", "Finish"}},
        {"lTypeWeb", "rbTypeWeb", {"Layer Type", "Web Service", "Finish"}},
        {"lTypeDatasetBased", "rbTypeDatasetBased", {"Layer Type", "Dataset Based", "Finish"}},
        {"iTypeObjectBased", "rbTypeObjectBased", {"Layer Type", "Object Based", "Finish"}},
    };
    QStringList chosen;
    QList<QStringList> routes;
    bool jumpsShown = false, routeClickable = true;
    int afterLast = -1, afterStart = -1;
    QStringList opened;
    const TWebOpener oldOpener = SetWebOpener([&](const QUrl &AUrl) {
        opened << AUrl.toString();
        return true;
    });
    AddLayerPagesOnModal<TWizard>([&](TWizard *wiz) {
        TekWizardControl *pages = wiz->Wizard;
        title = pages->Title(pages->ActivePage());
        subtitle = pages->Subtitle(pages->ActivePage());
        first = pages->Route();
        objectBased = wiz->rbTypeObjectBased->isChecked();
        backEnabled = pages->BackButton()->isEnabled();
        finishEnabled = pages->FinishButton()->isEnabled();
        // The frame's jump and help buttons; a route map that takes no clicks.
        jumpsShown = pages->ToStartButton()->isVisibleTo(wiz) && pages->ToLastButton()->isVisibleTo(wiz)
                     && pages->HelpButton()->isVisibleTo(wiz);
        routeClickable = pages->RouteMapClickable();
        pages->ToLastButton()->click();
        afterLast = pages->ActivePage();
        pages->ToStartButton()->click();
        afterStart = pages->ActivePage();
        pages->HelpButton()->click();
        for (const Click &c : clicks) {
            auto *target = wiz->findChild<QLabel *>(QString::fromLatin1(c.Target));
            if (!target) {
                chosen << QStringLiteral("no ") + QString::fromLatin1(c.Target);
                continue;
            }
            QTest::mouseClick(target, Qt::LeftButton);
            for (QRadioButton *b : wiz->findChildren<QRadioButton *>())
                if (b->objectName().startsWith(QLatin1String("rbType")) && b->isChecked())
                    chosen << b->objectName();
            routes << pages->Route();
        }
        wiz->reject();
    });
    window->Action(QStringLiteral("aAddLayer"))->trigger();
    pump();
    SetWebOpener(oldOpener);
    EXPECT_TRUE(jumpsShown) << "To Start Page, To Last Page and Help";
    EXPECT_FALSE(routeClickable);
    EXPECT_NE(afterLast, int(TWizard::wpType)) << "To Last Page goes on from the type page";
    EXPECT_EQ(afterStart, int(TWizard::wpType));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral("/Add_Layer_Wizard"))) << opened[0].toStdString();
    EXPECT_EQ(title, QStringLiteral("Layer Type"));
    EXPECT_EQ(subtitle, kTypeSubtitle);
    EXPECT_TRUE(objectBased);
    EXPECT_EQ(first, QStringList({"Layer Type", "Object Based", "Finish"}));
    EXPECT_FALSE(backEnabled);
    EXPECT_FALSE(finishEnabled);
    QStringList expectChosen;
    QList<QStringList> expectRoutes;
    for (const Click &c : clicks) {
        expectChosen << QString::fromLatin1(c.Chosen);
        expectRoutes << c.Route;
    }
    EXPECT_EQ(chosen, expectChosen);
    EXPECT_EQ(routes, expectRoutes);
    EXPECT_EQ(map->Layers()->Count(), 0);
    window->hide();
}
