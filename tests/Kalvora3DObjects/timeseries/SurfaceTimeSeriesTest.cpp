// Surface time series over a table of four Surfer ASCII grids: the step list
// (all steps or a range whose first number is above 0), step grids against
// GDAL's reading, steps built and released while animating, pre-processed
// mode, the cache shown while the dataset is offline, and the project round
// trip.
#include "SurfaceTimeSeriesFixture.h"
#include "kvShadingReference.h"
#include "kvCacheManager.h"
#include "kvFilerEditor.h"
#include "kvKalvoraSettings.h"
#include "kvFormatSettings.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace tstest;

// All steps or a range: positions run from 0, the dataset's numbers are kept,
// and showing a position builds the grid of that entry's number.
TEST_F(SurfaceTimeSeriesTest, StepListKeepsDatasetNumbersForARange)
{
    struct Case
    {
        bool all;
        int first, last;
        std::vector<int> numbers;
    } cases[] = {
        {true, 0, 0, {0, 1, 2, 3}},
        {false, 0, 1, {0, 1}},
        {false, 2, 3, {2, 3}},
        {false, 1, 3, {1, 2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "first " << c.first << " last " << c.last);
        dataset->UseAllSteps = c.all;
        dataset->FirstStep = c.first;
        dataset->LastStep = c.last;
        TekKvSurfaceTimeSeries *s = NewSeries();
        ASSERT_EQ(s->GetNumberOfSteps(), int(c.numbers.size()));
        for (std::size_t i = 0; i < c.numbers.size(); ++i)
            EXPECT_EQ(s->StepList()[i]->StepIndex, c.numbers[i]);
        // The last position is shown with the last chosen step's grid.
        const int last = int(c.numbers.size()) - 1;
        s->ShowStep(last, true);
        TekSurfaceTimeStep *step = s->LoadedStep(last);
        ASSERT_NE(step, nullptr);
        ExpectStepValues(step->Grid(), c.numbers.back());
        // The cache holds the grid under its number.
        s->SaveCache();
        for (int n : c.numbers)
            EXPECT_FALSE(s->CacheGridFileName(n, false).isEmpty()) << n;
        delete s;
    }
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join(QLatin1Char('|')).toStdString();
}

// A step's grid holds what GDAL reads from the step file (blank where GDAL
// sees no data).
TEST_F(SurfaceTimeSeriesTest, StepGridEqualsGdalsReading)
{
    if (!kvtest::haveProgram(QStringLiteral("gdal_translate")))
        GTEST_SKIP() << "GDAL tools are not installed";
    TekKvSurfaceTimeSeries *s = NewSeries();
    ASSERT_EQ(s->GetNumberOfSteps(), kSteps);
    for (int step : {0, 2}) {
        const QString xyz = dir.filePath(QStringLiteral("step%1.xyz").arg(step));
        QString log;
        ASSERT_EQ(kvtest::runProgram(
                      QStringLiteral("gdal_translate"),
                      {QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("XYZ"), GridFile(step), xyz}, &log),
                  0)
            << log.toStdString();
        const QStringList lines = QString::fromUtf8(kvtest::readFile(xyz)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), kNx * kNy);
        std::unique_ptr<TGrid> g = s->StepGrid(step);
        ASSERT_TRUE(g);
        // GDAL lists rows from the north down.
        for (int k = 0; k < lines.size(); ++k) {
            const int x = k % kNx, y = kNy - 1 - k / kNx;
            const QStringList f = lines[k].simplified().split(QLatin1Char(' '));
            EXPECT_NEAR(f.value(0).toDouble(), g->MinX() + x * g->NodeSpacingX(), 1e-9);
            EXPECT_NEAR(f.value(1).toDouble(), g->MinY() + y * g->NodeSpacingY(), 1e-9);
            const double gdal = f.value(2).toDouble();
            if (TGrid::IsSurferBlankValue(gdal))
                EXPECT_TRUE(g->NodeIsBlank(x, y)) << x << "," << y;
            else
                EXPECT_NEAR(g->GetValue(x, y), gdal, 1e-4) << x << "," << y;
        }
    }
}

// While animating in normal mode only the shown step stays loaded; shown from
// a form (not animating) earlier steps stay; pre-processed mode builds every
// step hidden and only switches visibility.
TEST_F(SurfaceTimeSeriesTest, StepsBuiltOnDemandAndReleasedWhileAnimating)
{
    TekKvSurfaceTimeSeries *s = NewSeries();
    s->ColorScale()->InitPredefined(QStringLiteral("Terrain"));
    s->SurfaceBitmapMode = TekKvSurfaceBitmapMode::sbmColorScale;
    s->ResolColorScale = 64;
    s->Initialize();
    EXPECT_EQ(s->LoadedStepCount(), 0);
    EXPECT_EQ(s->VirtualNodeCount(), 128);
    EXPECT_EQ(s->VirtualTileSize(), 128);

    struct Move
    {
        int position;
        bool animating;
        std::vector<int> loaded, visible;
    } moves[] = {
        {0, true, {0}, {0}},
        {1, true, {1}, {1}},
        {1, true, {1}, {1}}, // the same step stays
        {3, true, {3}, {3}},
        {2, false, {2, 3}, {2, 3}}, // from a form: the earlier step stays
        {0, false, {0, 2, 3}, {0, 2, 3}},
        {9, true, {2, 3}, {2, 3}}, // beyond the end: the previous step is released
    };
    for (const Move &m : moves) {
        SCOPED_TRACE(::testing::Message() << "show " << m.position << (m.animating ? " animating" : ""));
        s->ShowStep(m.position, m.animating);
        std::vector<int> loaded, visible;
        for (int p = 0; p < 10; ++p)
            if (TekSurfaceTimeStep *t = s->LoadedStep(p)) {
                loaded.push_back(p);
                if (t->Visible())
                    visible.push_back(p);
                EXPECT_EQ(t->StepIndex, p);
            }
        EXPECT_EQ(loaded, m.loaded);
        EXPECT_EQ(visible, m.visible);
        EXPECT_EQ(s->GLTimeSteps()->Count(), int(m.loaded.size()));
    }
    TekSurfaceTimeStep *two = s->LoadedStep(2);
    ASSERT_NE(two, nullptr);
    ExpectStepValues(two->Grid(), 2);
    EXPECT_FALSE(two->GLTerrainRenderer()->TextureImage().isNull());
    EXPECT_NEAR(two->Easting(), 100, 1e-9);
    EXPECT_NEAR(two->Northing(), 200, 1e-9);
    s->HideLoadedSteps();
    EXPECT_FALSE(s->LoadedStep(2)->Visible());
    EXPECT_FALSE(s->LoadedStep(3)->Visible());
    s->ShowLoadedSteps();
    EXPECT_TRUE(s->LoadedStep(3)->Visible());
    // The object's extent is the union of the loaded steps' grids.
    EXPECT_NEAR(s->ExtentObject()->MinX(), 100, 1e-9);
    EXPECT_NEAR(s->ExtentObject()->MaxY(), 230, 1e-9);

    s->CleanUp();
    EXPECT_EQ(s->LoadedStepCount(), 0);
    EXPECT_EQ(s->GLTimeSteps()->Count(), 0);

    // Pre-processed: Initialize builds all, animation only hides the old step.
    s->PreProcessedMode = true;
    s->Initialize();
    EXPECT_TRUE(s->PreProcessed());
    ASSERT_EQ(s->LoadedStepCount(), kSteps);
    for (int p = 0; p < kSteps; ++p)
        EXPECT_FALSE(s->LoadedStep(p)->Visible()) << p;
    s->ShowStep(0, true);
    s->ShowStep(1, true);
    EXPECT_EQ(s->LoadedStepCount(), kSteps);
    EXPECT_FALSE(s->LoadedStep(0)->Visible());
    EXPECT_TRUE(s->LoadedStep(1)->Visible());
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join(QLatin1Char('|')).toStdString();
}

// Times and the value range over every step.
// The information box of a step: its grid's figures, the numbers "0.0" in
// the program's number format.
TEST_F(SurfaceTimeSeriesTest, StepInformationInTheProgramsNumberFormat)
{
    TekKvSurfaceTimeSeries *s = NewSeries();
    s->Initialize();
    s->ShowStep(1, false);
    TekSurfaceTimeStep *step = s->LoadedStep(1);
    ASSERT_NE(step, nullptr);
    ASSERT_NE(step->Grid(), nullptr);
    const TGrid &g = *step->Grid();
    // Step 1 holds 100 + x + 10 y + 0.25 at node (x, y).
    const double minValue = 100.25, maxValue = 100 + (kNx - 1) + 10 * (kNy - 1) + 0.25;
    const QChar cr(13);
    for (const QChar separator : {QLatin1Char(','), QLatin1Char('.')}) {
        const TScopedDecimalSeparator format(separator);
        auto n1 = [separator](double v) { return QString::number(v, 'f', 1).replace(QLatin1Char('.'), separator); };
        const QString want =
            s->DisplayName() + cr + cr + "Columns: " + QString::number(kNx) + cr + "Rows: " + QString::number(kNy) + cr
            + "Cell size: " + n1(g.NodeSpacingX()) + cr + "Min value: " + n1(minValue) + cr
            + "Max value: " + n1(maxValue) + cr + "MinX - MaxX: " + n1(g.MinX()) + " - " + n1(g.MaxX()) + cr
            + "MinY - MaxY: " + n1(g.MinY()) + " - " + n1(g.MaxY()) + cr + "Source: " + g.FileName() + cr;
        EXPECT_EQ(step->InfoText(), want);
    }
}

TEST_F(SurfaceTimeSeriesTest, StartTimeIntervalAndValueRange)
{
    TekKvSurfaceTimeSeries *s = NewSeries();
    const double start = s->GetStartDateTime();
    EXPECT_NEAR(start, 45413.0, 1e-9); // 2024-05-01 as a day number
    EXPECT_NEAR(s->GetInterval(), 0.25, 1e-9);
    EXPECT_NEAR(s->MinValue(), NodeValue(0, 0, 0), 1e-4);
    EXPECT_NEAR(s->MaxValue(), NodeValue(3, kNx - 1, kNy - 1), 1e-4);
    // Without a dataset there are no steps and the range cannot be scanned.
    TekKvSurfaceTimeSeries *none = NewSeries();
    none->SetGridTSDatasetName(QStringLiteral("Nowhere"));
    EXPECT_EQ(none->GetNumberOfSteps(), 0);
    EXPECT_EQ(none->GetStartDateTime(), 0);
    EXPECT_EQ(none->GetInterval(), 0);
    none->ShowStep(0, true);
    EXPECT_EQ(none->LoadedStepCount(), 0);
    EXPECT_THROW(none->MinValue(), kv::EKvError);
    none->UpdateOnline();
    EXPECT_FALSE(none->Online());
}

// The cached copies show the series while the dataset is offline, and a
// refresh then leaves the cache as it was.
TEST_F(SurfaceTimeSeriesTest, OfflineDatasetShowsFromCacheAndRefreshKeepsIt)
{
    dataset->UseAllSteps = false;
    dataset->FirstStep = 1;
    dataset->LastStep = 3;
    TekKvSurfaceTimeSeries *s = NewSeries();
    s->SaveCache();
    ASSERT_EQ(s->StepList().size(), 3u);
    EXPECT_EQ(s->CacheFirst(), 1);
    EXPECT_EQ(s->CacheLast(), 3);
    std::map<int, QByteArray> cached;
    for (int n = 1; n <= 3; ++n) {
        const QString f = s->CacheGridFileName(n, false);
        ASSERT_FALSE(f.isEmpty()) << n;
        cached[n] = kvtest::readFile(f);
        ASSERT_FALSE(cached[n].isEmpty());
    }
    EXPECT_TRUE(s->CacheGridFileName(0, false).isEmpty());
    const QString listFile =
        s->CacheManager()->GetCacheFile(TekKvSurfaceTimeSeries::StepListShortName(), false)->FileNameFull();
    const QByteArray list = kvtest::readFile(listFile);

    SetOffline();
    s->CleanUp();
    EXPECT_EQ(s->GetNumberOfSteps(), 3); // the list stays while offline
    s->ShowStep(2, true);
    ASSERT_NE(s->LoadedStep(2), nullptr);
    ExpectStepValues(s->LoadedStep(2)->Grid(), 3);

    EXPECT_TRUE(s->RefreshData());
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(kvtest::readFile(s->CacheGridFileName(n, false)), cached[n]) << n;
    EXPECT_EQ(kvtest::readFile(listFile), list);
    s->ShowStep(0, true);
    ExpectStepValues(s->LoadedStep(0)->Grid(), 1);

    // Online again but the table lost its rows: the known steps and the cache stay.
    ASSERT_TRUE(kvtest::writeFile(table, "FileName,Year,Month,Day,Hour,Minute,Second,MilliSecond,Text\n"));
    ASSERT_TRUE(dataset->GetOnLine());
    EXPECT_TRUE(s->RefreshData());
    EXPECT_EQ(kvtest::readFile(listFile), list);
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(kvtest::readFile(s->CacheGridFileName(n, false)), cached[n]) << n;
    EXPECT_EQ(s->StepList().size(), 3u);

    // A step whose cached grid is gone while offline is not built: while
    // animating the status bar tells it, from the form a message box does.
    ASSERT_TRUE(QFile::rename(table, table + QStringLiteral(".again")));
    ASSERT_TRUE(QFile::remove(s->CacheGridFileName(2, false)));
    s->CleanUp();
    answers.Texts.clear();
    s->ShowStep(1, true);
    EXPECT_EQ(s->LoadedStep(1), nullptr);
    EXPECT_TRUE(answers.Texts.isEmpty());
    EXPECT_TRUE(KalvoraGlobal()->StatusText().startsWith(QStringLiteral("Could not read grid")))
        << KalvoraGlobal()->StatusText().toStdString();
    s->ShowStep(1, false);
    EXPECT_EQ(s->LoadedStep(1), nullptr);
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_TRUE(answers.Texts[0].startsWith(QStringLiteral("Could not read grid")));
}

// Settings and the cached steps come back with the project, also with the
// dataset offline; the range's step numbers pair with the right grids.
TEST_F(SurfaceTimeSeriesTest, ProjectRoundTripWithOfflineDataset)
{
    dataset->UseAllSteps = false;
    dataset->FirstStep = 1;
    dataset->LastStep = 3;
    TekKvSurfaceTimeSeries *s = NewSeries();
    s->SetDisplayName(QStringLiteral("Heads over time"));
    s->SurfaceBitmapMode = TekKvSurfaceBitmapMode::sbmColorScale;
    s->ColorScaleSubSamp = 2;
    s->Color = 0x123456;
    s->BlankAreaMargin = 1;
    s->ResolColorScale = 128;
    s->PreProcessedMode = false;
    s->ShowStepText = true;
    s->PreProcessShades = true;
    s->ShadingBrightness = 55;
    s->ShadingContrast = 12.5;
    s->ShadingVectorX = -20.5;
    s->TerrainSettings.QualityDistance = 2345.5;
    s->TerrainSettings.CLODPrecision = 7;
    s->ProColor = 0x00FF00;
    s->ProLineWidth = 4;

    const QString project = dir.filePath(QStringLiteral("series.kvmod"));
    TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    ASSERT_TRUE(filer->Save(project, false)) << filer->LastError().toStdString();
    DeleteAllSceneObjects(fx.Scene.get());
    ASSERT_TRUE(TekKalvoraManager::GetKvObjectsOf<TekKvSurfaceTimeSeries>().empty());
    ASSERT_TRUE(QFile::rename(table, table + QStringLiteral(".away")));
    for (int st = 0; st < kSteps; ++st)
        QFile::remove(GridFile(st));
    ASSERT_TRUE(filer->Load(project)) << filer->LastError().toStdString();

    const auto loaded = TekKalvoraManager::GetKvObjectsOf<TekKvSurfaceTimeSeries>();
    ASSERT_EQ(loaded.size(), 1u) << answers.Texts.join(QLatin1Char('|')).toStdString();
    TekKvSurfaceTimeSeries *r = loaded[0];
    EXPECT_EQ(r->DisplayName(), QStringLiteral("Heads over time"));
    EXPECT_EQ(r->GridTSDatasetName(), QStringLiteral("Heads"));
    EXPECT_EQ(r->SurfaceBitmapMode, TekKvSurfaceBitmapMode::sbmColorScale);
    EXPECT_EQ(r->ColorScaleSubSamp, 2);
    EXPECT_EQ(r->Color, TColor(0x123456));
    EXPECT_EQ(r->BlankAreaMargin, 1);
    EXPECT_EQ(r->ResolColorScale, 128);
    EXPECT_TRUE(r->ShowStepText);
    EXPECT_TRUE(r->PreProcessShades);
    EXPECT_EQ(r->ShadingBrightness, 55);
    EXPECT_DOUBLE_EQ(r->ShadingContrast, 12.5);
    EXPECT_DOUBLE_EQ(r->ShadingVectorX, -20.5);
    EXPECT_DOUBLE_EQ(r->TerrainSettings.QualityDistance, 2345.5);
    EXPECT_EQ(r->TerrainSettings.CLODPrecision, 7);
    EXPECT_EQ(r->ProColor, TColor(0x00FF00));
    EXPECT_EQ(r->ProLineWidth, 4);
    EXPECT_EQ(r->CacheFirst(), 1);
    EXPECT_EQ(r->CacheLast(), 3);

    auto *ds = dynamic_cast<TekKvDatasetGridTS *>(KalvoraDatasetManager()->GetDataset(QStringLiteral("Heads")));
    ASSERT_NE(ds, nullptr);
    EXPECT_FALSE(ds->GetOnLine());
    r->UpdateOnline();
    EXPECT_FALSE(r->Online());
    ASSERT_EQ(r->GetNumberOfSteps(), 3);
    const std::vector<QString> texts{QStringLiteral("May 1 6h"), QStringLiteral("May 1 12h"),
                                     QStringLiteral("May 1 18h")};
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(r->StepList()[std::size_t(p)]->StepIndex, p + 1);
        EXPECT_EQ(r->StepList()[std::size_t(p)]->Text, texts[std::size_t(p)]);
    }
    EXPECT_NEAR(r->GetInterval(), 0.25, 1e-6);
    for (int p = 0; p < 3; ++p) {
        r->ShowStep(p, true);
        ASSERT_NE(r->LoadedStep(p), nullptr) << answers.Texts.join(QLatin1Char('|')).toStdString();
        ExpectStepValues(r->LoadedStep(p)->Grid(), p + 1);
    }
    EXPECT_EQ(KalvoraGlobal()->ScreenText(), QStringLiteral("May 1 18h"));
    EXPECT_EQ(r->VirtualNodeCount(), 128);
}

// A new series writes the keys and values it starts with.
TEST_F(SurfaceTimeSeriesTest, NewSeriesDefaults)
{
    TekKvSurfaceTimeSeries s;
    EXPECT_EQ(s.DisplayName(), QStringLiteral("New Surface Time Series"));
    EXPECT_EQ(s.OwnObjectType(), TekKvObjectType::otSurfaceTimeSeries);
    EXPECT_TRUE(KvObjectClasses().CanCreate(QStringLiteral("TekKvSurfaceTimeSeries")));
    EXPECT_TRUE(KvObjectClasses().CanCreate(QStringLiteral("TekKvTerrainTimeSeries")));
    EXPECT_EQ(s.Resolution(), 256);
    QDomDocument doc;
    QDomElement n = doc.createElement(QStringLiteral("Object"));
    doc.appendChild(n);
    s.SaveXML(doc, n);
    const QStringList order{QStringLiteral("ColorScaleSubSamp"), QStringLiteral("BackColor"),
                            QStringLiteral("PreProcessedMode"),  QStringLiteral("GridTSDatasetName"),
                            QStringLiteral("QualityDistance"),   QStringLiteral("TerrainBitmapMode"),
                            QStringLiteral("Material"),          QStringLiteral("ShadingVectorZ"),
                            QStringLiteral("CacheFirst"),        QStringLiteral("ProLineWidth")};
    int last = -1;
    const QDomNodeList kids = n.childNodes();
    for (const QString &key : order) {
        int at = -1;
        for (int i = 0; i < kids.size(); ++i)
            if (kids.at(i).nodeName() == key)
                at = i;
        EXPECT_GT(at, last) << key.toStdString();
        last = at;
    }
    EXPECT_EQ(n.firstChildElement(QStringLiteral("QualityDistance")).text(), QStringLiteral("10000.00"));
    EXPECT_EQ(n.firstChildElement(QStringLiteral("ShadingVectorY")).text(), QStringLiteral("-100.0"));
    EXPECT_EQ(n.firstChildElement(QStringLiteral("ProLineWidth")).text(), QStringLiteral("2"));
    // An older key for the texture size of the mode read.
    QDomElement size = doc.createElement(QStringLiteral("GroundBitmapSize"));
    size.appendChild(doc.createTextNode(QStringLiteral("2048")));
    n.appendChild(size);
    TekKvSurfaceTimeSeries r;
    r.LoadXML(doc, n);
    EXPECT_EQ(r.ResolSingleColor, 2048);
    EXPECT_EQ(r.ResolColorScale, 1024);
}

} // namespace

namespace {

using namespace tstest;

// A cache of the earlier layout ("~<name>_Grid_<n>" files and "~<name>.xml"
// beside the project) of a range 1..2 becomes the current cache files on
// loading; the steps keep their numbers and show with the dataset offline.
TEST_F(SurfaceTimeSeriesTest, EarlierCacheLayoutIsConverted)
{
    const QString old = dir.filePath(QStringLiteral("old"));
    ASSERT_TRUE(QDir().mkpath(old));
    for (int n = 1; n <= 2; ++n)
        WriteStepGrid(old + QStringLiteral("/~Heads_Grid_%1").arg(n), n);
    ASSERT_TRUE(kvtest::writeFile(old + QStringLiteral("/~Heads.xml"),
                                  "<StepList><Step><DateTime>45413.25</DateTime><Text>first</Text></Step>"
                                  "<Step><DateTime>45413.5</DateTime><Text>second</Text></Step></StepList>"));
    SetOffline();
    TekKvSurfaceTimeSeries *s = NewSeries();
    s->SetSilentDisplayName(QStringLiteral("Heads"));
    QDomDocument doc;
    QDomElement n = doc.createElement(QStringLiteral("Object"));
    doc.appendChild(n);
    s->SaveXML(doc, n);
    n.firstChildElement(QStringLiteral("CacheFirst")).firstChild().setNodeValue(QStringLiteral("1"));
    n.firstChildElement(QStringLiteral("CacheLast")).firstChild().setNodeValue(QStringLiteral("2"));
    s->LoadXML(doc, n);
    ASSERT_EQ(s->CacheFirst(), 1);
    s->SetLocalDir(old);
    s->CacheManager()->SetVersionRead(0);
    s->LoadCache();

    ASSERT_EQ(s->StepList().size(), 2u);
    EXPECT_EQ(s->StepList()[0]->StepIndex, 1);
    EXPECT_EQ(s->StepList()[1]->StepIndex, 2);
    EXPECT_EQ(s->StepList()[1]->Text, QStringLiteral("second"));
    EXPECT_FALSE(QFile::exists(old + QStringLiteral("/~Heads_Grid_1")));
    for (int k = 1; k <= 2; ++k)
        EXPECT_FALSE(s->CacheGridFileName(k, false).isEmpty()) << k;
    EXPECT_TRUE(s->CacheManager()->CacheFileExists(TekKvSurfaceTimeSeries::StepListShortName()));
    EXPECT_NEAR(s->GetInterval(), 0.25, 1e-9);
    s->ShowStep(1, true);
    ASSERT_NE(s->LoadedStep(1), nullptr);
    ExpectStepValues(s->LoadedStep(1)->Grid(), 2);
}

} // namespace

namespace {

using kvtest::ShadedChannel;

std::vector<QImage> StepTextures(TekKvSurfaceTimeSeries *AS)
{
    std::vector<QImage> t;
    for (int p = 0; p < kSteps; ++p) {
        TekSurfaceTimeStep *step = AS->LoadedStep(p);
        t.push_back(step ? step->GLTerrainRenderer()->TextureImage() : QImage());
    }
    return t;
}

} // namespace

// Pre-processed with shades, every step's texture carries the shading of its
// grid (a plane rising 0.1 east and 1 north per metre) and the step draws
// without live shading; a blank node stays transparent. With the option off
// the rebuilt steps show the plain texture and shade live again.
TEST_F(SurfaceTimeSeriesTest, PreProcessedShadesAreBakedIntoTheStepTextures)
{
    TekKvSurfaceTimeSeries *s = NewSeries();
    s->SurfaceBitmapMode = TekKvSurfaceBitmapMode::sbmColor;
    s->Color = 0x5080C0; // red C0, green 80, blue 50
    s->Shading = true;
    s->ShadingVectorX = 40;
    s->ShadingVectorY = 60;
    s->ShadingVectorZ = -80;
    s->PreProcessedMode = true;
    s->PreProcessShades = false;
    s->Initialize();
    ASSERT_EQ(s->LoadedStepCount(), kSteps);
    for (int p = 0; p < kSteps; ++p)
        EXPECT_TRUE(s->LoadedStep(p)->GLTerrainRenderer()->Shading()) << p;
    const std::vector<QImage> plain = StepTextures(s);

    s->CleanUp();
    s->PreProcessShades = true;
    s->Initialize();
    ASSERT_EQ(s->LoadedStepCount(), kSteps);
    const std::vector<QImage> baked = StepTextures(s);
    const double f = ProjectSettings()->VerticalScale() * s->ShadingContrast / 128 / 0.1;
    const int n = s->VirtualNodeCount(), res = s->Resolution();
    for (int p = 0; p < kSteps; ++p) {
        SCOPED_TRACE(testing::Message() << "step " << p);
        EXPECT_FALSE(s->LoadedStep(p)->GLTerrainRenderer()->Shading());
        ASSERT_EQ(baked[std::size_t(p)].size(), plain[std::size_t(p)].size());
        int compared = 0, hidden = 0;
        for (int py = 0; py < res; ++py)
            for (int px = 0; px < res; ++px) {
                const QRgb was = plain[std::size_t(p)].pixel(px, py), got = baked[std::size_t(p)].pixel(px, py);
                const double u = (px + 0.5) / res * (n - 1), w = (res - py - 0.5) / res * (n - 1);
                if ((was & 0xFFFFFF) == 0) {
                    ASSERT_EQ(got & 0xFFFFFF, 0u) << px << "," << py;
                    hidden += u < kNx - 1 && w < kNy - 1;
                    continue;
                }
                ASSERT_NE(got & 0xFFFFFF, 0u) << px << "," << py;
                // Inside the plane, away from the edges and the blank node.
                if (u < 1 || w < 1 || u > kNx - 2 || w > kNy - 2 || p == 2)
                    continue;
                const int want[3] = {
                    ShadedChannel(qRed(was), -0.1 * f, -1.0 * f, 1, s->ShadingBrightness, 40, 60, -80),
                    ShadedChannel(qGreen(was), -0.1 * f, -1.0 * f, 1, s->ShadingBrightness, 40, 60, -80),
                    ShadedChannel(qBlue(was), -0.1 * f, -1.0 * f, 1, s->ShadingBrightness, 40, 60, -80)};
                EXPECT_NEAR(qRed(got), want[0], 1) << px << "," << py;
                EXPECT_NEAR(qGreen(got), want[1], 1) << px << "," << py;
                EXPECT_NEAR(qBlue(got), want[2], 1) << px << "," << py;
                EXPECT_NE(got, was);
                ++compared;
            }
        EXPECT_EQ(compared, p == 2 ? 0 : 8);
        // The blank node of step 2 is hidden inside the grid.
        EXPECT_EQ(hidden > 0, p == 2);
    }

    // An animation keeps the baked steps as they are and gives the shading
    // setting back.
    s->BeforeAnimation();
    EXPECT_FALSE(s->Shading);
    s->ShowStep(1, true);
    s->AfterAnimation();
    EXPECT_TRUE(s->Shading);
    EXPECT_EQ(s->LoadedStep(1)->GLTerrainRenderer()->TextureImage(), baked[1]);

    // A setting changed later reaches the steps built after a refresh: a
    // weaker shading darkens less.
    s->ShadingBrightness = 20;
    EXPECT_EQ(StepTextures(s), baked);
    ASSERT_TRUE(s->RefreshData());
    s->Initialize();
    const std::vector<QImage> weaker = StepTextures(s);
    for (int p = 0; p < kSteps; ++p) {
        ASSERT_FALSE(weaker[std::size_t(p)].isNull()) << p;
        EXPECT_GT(qRed(weaker[std::size_t(p)].pixel(3, 252)), qRed(baked[std::size_t(p)].pixel(3, 252)) + 15) << p;
    }
    s->ShadingBrightness = 70;

    s->CleanUp();
    s->PreProcessShades = false;
    s->Initialize();
    const std::vector<QImage> again = StepTextures(s);
    for (int p = 0; p < kSteps; ++p) {
        EXPECT_EQ(again[std::size_t(p)], plain[std::size_t(p)]) << p;
        EXPECT_TRUE(s->LoadedStep(p)->GLTerrainRenderer()->Shading()) << p;
    }
    // Shading off: pre-processed steps keep the plain texture.
    s->CleanUp();
    s->PreProcessShades = true;
    s->Shading = false;
    s->Initialize();
    EXPECT_EQ(StepTextures(s), plain);
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join(QLatin1Char('|')).toStdString();
}

// The option goes through a project save and load (on, then off again), and
// the loaded series bakes its pre-processed steps only while it is on.
TEST_F(SurfaceTimeSeriesTest, PreProcessShadesThroughTheProject)
{
    const QString project = dir.filePath(QStringLiteral("shades.kvmod"));
    TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    TekKvSurfaceTimeSeries *s = NewSeries();
    s->Shading = true;
    s->PreProcessedMode = true;
    for (const bool shades : {true, false}) {
        SCOPED_TRACE(shades);
        s->PreProcessShades = shades;
        ASSERT_TRUE(filer->Save(project, false)) << filer->LastError().toStdString();
        DeleteAllSceneObjects(fx.Scene.get());
        ASSERT_TRUE(filer->Load(project)) << filer->LastError().toStdString();
        const auto loaded = TekKalvoraManager::GetKvObjectsOf<TekKvSurfaceTimeSeries>();
        ASSERT_EQ(loaded.size(), 1u);
        s = loaded[0];
        EXPECT_EQ(s->PreProcessShades, shades);
        EXPECT_TRUE(s->PreProcessedMode);
        s->Initialize();
        ASSERT_EQ(s->LoadedStepCount(), kSteps);
        for (int p = 0; p < kSteps; ++p)
            EXPECT_EQ(s->LoadedStep(p)->GLTerrainRenderer()->Shading(), !shades) << p;
    }
}
