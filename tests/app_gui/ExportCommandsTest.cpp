// The exports of the main window: "Export to Files..." writes the surfaces, 3D
// grids and point objects in every offered format (GDAL and the text readers
// read the same values back), and "Export Profiles..." writes the profiles'
// node CSV, their pictures and a presentation per profile that LibreOffice
// converts to a PDF holding each profile's name and legend.
#include "AppFixture.h"
#include "TestUtils.h"

#include "kvDatasetManager.h"
#include "kvDatasetTabular.h"
#include "kvDatasetsInProgram.h"
#include "kvExtentFrame.h"
#include "kvFenceProfile.h"
#include "kvFenceProfilesExportEditor.h"
#include "kvFileExportWizard.h"
#include "kvGrid3D.h"
#include "kvKalvora.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvMainForm.h"
#include "kvMap.h"
#include "kvProgramManagers.h"
#include "kvSource.h"
#include "kvSourceSpatiaLite.h"
#include "kvSourcesInProgram.h"
#include "kvSurface.h"
#include "kvWizardControl.h"
#include "kvXYZPoints.h"
#include "qmGrid.h"
#include "qmMetafile.h"
#include "qmRegistry.h"

#include <QStackedWidget>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTextStream>

#include <gdal.h>

#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace {

using ExportCommandsManagers = kvtest::TProgramManagers;

// A raster as GDAL reads it: size and the values from the north row down.
struct TGdalRaster
{
    // Nx is the number of columns and Ny the number of rows. Both come from the dataset, so the
    // bands in one file share them.
    int Nx = 0, Ny = 0;
    // Row by row without gaps: column i of row r is Values[r * Nx + i]. In a raster of 4 x 3, the
    // south-west value is at index 2 * 4 + 0 = 8.
    std::vector<double> Values;
    // True only when the band declares a no-data value. NoData means nothing while this is false,
    // because GDAL returns a number in that case too.
    bool HasNoData = false;
    double NoData = 0;
    // X0 and Y0 are the outer corner of the corner cell, not its node. The node lies half a cell
    // further in: with the west node at 1000 and cells of 10, X0 is 995.
    double X0 = 0, Dx = 0, Y0 = 0, Dy = 0; // the north-west corner and the cell size (Dy negative)
};

// Opens the file read-only and fills ARaster from one band. False means that GDAL could not open
// the file or could not read its values; in the second case the size and position are already
// filled in, so ARaster counts only after true.
bool ExportReadWithGdal(const QString &AFile, TGdalRaster &ARaster)
{
    // GDAL opens nothing before its drivers are registered. Calling this again for a later file
    // does no harm.
    GDALAllRegister();
    // GDAL takes file names as UTF-8 by default, on Windows as well, so the path is not passed in
    // the local 8-bit encoding.
    GDALDatasetH ds = GDALOpen(AFile.toUtf8().constData(), GA_ReadOnly);
    if (!ds)
        return false;
    ARaster.Nx = GDALGetRasterXSize(ds);
    ARaster.Ny = GDALGetRasterYSize(ds);
    // The six terms of GDAL's affine transform. The rotation terms t[2] and t[4] are not taken
    // over, so the position of a cell worked out from ARaster holds for north-up grids only.
    double t[6] = {};
    GDALGetGeoTransform(ds, t);
    ARaster.X0 = t[0];
    ARaster.Dx = t[1];
    ARaster.Y0 = t[3];
    ARaster.Dy = t[5];
    // A Vertical Mapper (Northwood) grid gives its shaded colours first and
    // the heights as its last band.
    const bool northwood =
        QString::fromLatin1(GDALGetDriverShortName(GDALGetDatasetDriver(ds))) == QLatin1String("NWT_GRD");
    // GDAL numbers bands from 1, so the band count is also the number of the last band.
    GDALRasterBandH band = GDALGetRasterBand(ds, northwood ? GDALGetRasterCount(ds) : 1);
    int has = 0;
    ARaster.NoData = GDALGetRasterNoDataValue(band, &has);
    ARaster.HasNoData = has != 0;
    // The buffer must have its full size before the read, which writes straight into data(). The
    // factors are widened before they are multiplied, so that a large raster does not overflow
    // int.
    ARaster.Values.resize(size_t(ARaster.Nx) * size_t(ARaster.Ny));
    // Window and buffer have the same size, so nothing is resampled. GDAL converts the band's own
    // type to double, and the two closing zeros mean values packed without gaps, as Values
    // expects.
    const CPLErr err = GDALRasterIO(band, GF_Read, 0, 0, ARaster.Nx, ARaster.Ny, ARaster.Values.data(), ARaster.Nx,
                                    ARaster.Ny, GDT_Float64, 0, 0);
    // The band belongs to the dataset and is gone after this call, so the outcome of the read is
    // kept in err beforehand.
    GDALClose(ds);
    return err == CE_None;
}

// The text lines of a file, without empty ones.
QStringList ExportLines(const QString &AFile)
{
    // A run of line-end characters counts as one separator, so CRLF and LF files give the same
    // lines and the line end after the last row adds no empty one.
    return QString::fromLatin1(kvtest::readFile(AFile))
        .split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
}

// Splits a line into its columns. Blanks may be repeated to align columns, so "1  2" gives two
// fields; with another separator an empty field stays, so "1;;3" gives three and the columns after
// the gap keep their index.
QStringList ExportFields(const QString &ALine, const QString &ASeparator)
{
    if (ASeparator == QLatin1String(" "))
        return ALine.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return ALine.split(ASeparator);
}

// Runs each test on a fresh main window with a new project. The Add helpers write real files under
// tmp and load them as objects, Select and Command bring a menu command into the state a user
// would find, and the tests then play the user in the dialog through onDialog, with answer as the
// reply to questions and asked as the record of them.
class ExportCommands : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // The managers come before the main window, and the next line already needs the dataset
        // manager to point its cache at the test's temporary folder.
        managers = std::make_unique<ExportCommandsManagers>();
        KalvoraDatasetManager()->CacheManager()->SetCacheFolder(tempRoot.path());
        main = std::make_unique<TfMain>();
        finishStart(*main);
        main->NewProject(false);
        pump();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the window goes while the managers still exist, and the base
        // fixture is taken down last.
        main.reset();
        managers.reset();
        AppFixture::TearDown();
    }
    // The root under which the project's objects hang; helpers add their objects here.
    TekKvObject *Objects() const { return main->Kalvora()->KvRootObject(); }
    // A surface of 4 x 3 nodes from (1000, 2000), 10 m east and 20 m north
    // apart, the height 5 + i + 3 j at node (i, j), read from a grid file.
    TekKvSurface *AddSurface(const QString &AName)
    {
        // Held as double, so that the heights can be compared to within 1e-9 after an export.
        TGrid g(TGridValueType::gvtDouble);
        // The limits are node positions: 4 nodes over 30 m leave 3 steps of 10, and 3 nodes over
        // 40 m leave 2 steps of 20.
        g.InitGrid(1000, 2000, 1030, 2040, 4, 3);
        // Heights run from 5 at node (0, 0) to 14 at node (3, 2). They are not unique: nodes (3,
        // 0) and (0, 1) both hold 8, so a check has to look at positions as well as values.
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 4; ++i)
                g.SetValue(i, j, 5.0 + i + 3 * j);
        // AName becomes part of a file name as it stands, so it must not hold folder separators. A
        // test that needs such a name sets it as the display name afterwards.
        const QString file = tmp.filePath(AName + QStringLiteral(".grd"));
        g.SaveSurferASCII(file);
        QString error;
        // On failure the reason is in error and the result is null. The helper only reports this,
        // because a gtest ASSERT cannot be used in a function that returns a value; the caller has
        // to stop on null itself.
        TekKvSurface *s = CreateSurfaceFromGridFile(file, AName, nullptr, &error);
        EXPECT_NE(s, nullptr) << error.toStdString();
        return s;
    }
    // A 3D grid of 4 x 3 x 2 nodes, the value i + 10 j + 100 k.
    TekKvGrid3D *AddGrid3D(const QString &AName)
    {
        TGrid g(TGridValueType::gvtSingle);
        // The arguments are the low corner (500, 700, -60), the high corner (530, 720, -50) and
        // the node counts, which makes a step of 10 in all three directions.
        g.InitGrid(500, 700, -60, 530, 720, -50, 4, 3, 2, TGridValueType::gvtSingle);
        // The digits of a value name its node: 123 is i = 3, j = 2, k = 1. No two nodes share a
        // value, and whole numbers this small are exact in single precision.
        for (int k = 0; k < 2; ++k)
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 4; ++i)
                    g.SetValue(i, j, k, double(i + 10 * j + 100 * k));
        const QString file = tmp.filePath(AName + QStringLiteral(".grd3"));
        g.SaveGRD3Binary(file);
        QString error;
        TekKvGrid3D *grid = CreateGrid3DFromGridFile(file, AName, nullptr, &error);
        EXPECT_NE(grid, nullptr) << error.toStdString();
        // The grid has a cache manager of its own besides the dataset manager's, so its folder is
        // set here too, to keep cache files inside the test's temporary folder.
        if (grid)
            grid->CacheManager()->SetCacheFolder(tempRoot.path());
        return grid;
    }
    // Three points in a SpatiaLite table (made by sqlite3), as a point object.
    TekKvXYZPoints *AddPoints(const QString &AName)
    {
        const QString db = tmp.filePath(QStringLiteral("points.sqlite"));
        QString out;
        // sqlite3 runs its arguments in order within one session. The extension must be loaded
        // first, since the spatial functions in the later statements exist only in a session that
        // has loaded it; the table must exist before its geometry column, and the column before
        // its index.
        const int rc = kvtest::runProgram(
            QStringLiteral("sqlite3"),
            {db, QStringLiteral("SELECT load_extension('mod_spatialite');"),
             QStringLiteral("SELECT InitSpatialMetaData(1);"
                            "CREATE TABLE points (uid VARCHAR(255) PRIMARY KEY NOT NULL, z REAL, zstd REAL, "
                            "pointvalue REAL, pointvaluestd REAL, pointtype INTEGER, quality INTEGER, value REAL, "
                            "selected INTEGER DEFAULT 0, snaptype INTEGER, snapid VARCHAR(255), origintype INTEGER, "
                            "accepted INTEGER, remark VARCHAR(255), importdescription VARCHAR(255), "
                            "author VARCHAR(255), editdate DATETIME);"
                            "SELECT AddGeometryColumn('points', 'xypoint', 25832, 'POINT', 'XY');"
                            "SELECT CreateSpatialIndex('points', 'xypoint');"),
             QStringLiteral("INSERT INTO points (uid, z, pointtype, xypoint) VALUES "
                            "('a', 10.25, 1, GeomFromText('POINT(1005.5 2010.25)', 25832)),"
                            "('b', -3.5, 1, GeomFromText('POINT(1015 2020)', 25832)),"
                            "('c', 7, 2, GeomFromText('POINT(1025 2030.75)', 25832));")},
            &out);
        // Only reported, as this function returns a value. The steps below still run after a
        // failure, so this message is the one to read first when the points turn out to be
        // missing.
        EXPECT_EQ(rc, 0) << out.toStdString();
        // The source is registered under its name before the dataset that refers to it by that
        // name. Both are moved into their managers, which own them from then on.
        auto sl = std::make_unique<TekKvSourceSpatiaLite>();
        sl->SetSourceName(QStringLiteral("Interp"));
        sl->SetSourceSubType(TekKvSourceSubType::sstSpatiaLiteInterpretation);
        sl->SetSource(db);
        KalvoraSourceManager()->Add(std::move(sl));
        auto ds = std::make_unique<TekKvDatasetTabular>();
        ds->SetDatasetName(QStringLiteral("Picks"));
        ds->SetSourceName(QStringLiteral("Interp"));
        // SQLite ignores the case of table names, so this is the table "points" created above.
        ds->From = QStringLiteral("POINTS");
        ds->FieldNameUID = QStringLiteral("uid");
        // The table has no columns X and Y of its own; it stores the position as the geometry
        // xypoint. The height z is an ordinary column.
        ds->FieldNameX = QStringLiteral("X");
        ds->FieldNameY = QStringLiteral("Y");
        ds->FieldNameZ = QStringLiteral("z");
        // The point type serves as the ID here and is not unique: points a and b both have type 1.
        // It is uid that tells the points apart.
        ds->FieldNameID = QStringLiteral("pointtype");
        ds->EPSG = 25832;
        // A given extent of 900 to 1100 by 1900 to 2100, which holds all three points with room to
        // spare.
        ds->SetExtentIsFixed(true);
        ds->ExtentFixed() = TqmExtent(900, 1100, 1900, 2100);
        ds->UpdateEditable();
        KalvoraDatasetManager()->Add(std::move(ds));
        // The set finds its data by the dataset's name, so the dataset is registered first. The
        // name is set before the online state is updated, and the points are read last.
        auto *set = new TekKvXYZPoints(TekKalvoraManager::Scene());
        Objects()->AddChild(set);
        set->SetDisplayName(AName);
        set->SetDatasetName(QStringLiteral("Picks"));
        set->UpdateOnline();
        set->RefreshData();
        return set;
    }
    // Makes AObjects the selection of the object manager's tree; an empty list leaves nothing
    // selected.
    void Select(const std::vector<TekKvObject *> &AObjects)
    {
        TekKalvoraManagerTree *tree = main->KalvoraManager();
        // Objects made since the last refresh have no node yet, so the tree is rebuilt before
        // nodes are looked up.
        tree->RefreshTree();
        tree->ClearObjectSelection();
        // The first object replaces the selection and the later ones are added to it. Without this
        // switch only the last object would stay selected.
        bool add = false;
        for (TekKvObject *o : AObjects) {
            tree->SelectNode(tree->NodeOfObject(o), add);
            add = true;
        }
        // Comes last, so that the commands are enabled or disabled by the new selection. The tests
        // check isEnabled() straight after it.
        main->EnableDisable(false);
    }
    // Finds a command of the main window by its action name. An unknown name is reported with that
    // name and gives null.
    QAction *Command(const char *AName) const
    {
        QAction *a = main->Action(QString::fromLatin1(AName));
        EXPECT_NE(a, nullptr) << AName;
        return a;
    }

    // Members are destroyed in reverse order of declaration, so main goes before managers even
    // when SetUp ends early and TearDown's explicit order is not reached.
    std::unique_ptr<ExportCommandsManagers> managers;
    std::unique_ptr<TfMain> main;
};

// The grid files as GDAL reads them hold the surface's heights.
void ExpectSurfaceRaster(const QString &AFile, double ATolerance)
{
    SCOPED_TRACE(AFile.toStdString());
    TGdalRaster r;
    // An ASSERT in this helper leaves the helper only; the calling test goes on with its next
    // file.
    ASSERT_TRUE(ExportReadWithGdal(AFile, r));
    ASSERT_EQ(r.Nx, 4);
    ASSERT_EQ(r.Ny, 3);
    // GDAL's rows run from the north while j counts from the south, hence 2 - row. Row 0 starts
    // with 5 + 0 + 3 * 2 = 11 and row 2 ends with 5 + 3 + 0 = 8.
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(r.Values[size_t(row * 4 + i)], 5.0 + i + 3 * (2 - row), ATolerance) << i << "," << row;
    // gdalinfo finds the heights' range (the last band's, for a grid with colour bands first).
    QString info;
    // A second reading by a separate program: -mm makes gdalinfo compute the range from the cells
    // instead of repeating what the file's header says.
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("gdalinfo"), {QStringLiteral("-mm"), AFile}, &info), 0)
        << info.toStdString();
    const QRegularExpression minMax(QStringLiteral("Computed Min/Max=([-0-9.]+),([-0-9.]+)"));
    QRegularExpressionMatch last;
    // There is one match per band, and the loop keeps the last. That is the band
    // ExportReadWithGdal takes from a Northwood grid, and the only one in a grid with a single
    // band.
    for (auto it = minMax.globalMatch(info); it.hasNext();)
        last = it.next();
    ASSERT_TRUE(last.hasMatch()) << info.toStdString();
    // gdalinfo prints the range with three decimals, so a tolerance finer than 1e-3 would ask more
    // than the text holds. The range itself is that of AddSurface, 5 to 14.
    EXPECT_NEAR(last.captured(1).toDouble(), 5.0, std::max(ATolerance, 1e-3));
    EXPECT_NEAR(last.captured(2).toDouble(), 14.0, std::max(ATolerance, 1e-3));
}

// Text files of the surface's nodes: X, Y and the height in each line.
void ExpectSurfaceText(const QString &AFile, const QString &ASeparator, bool AHeader, bool AEnd)
{
    SCOPED_TRACE(AFile.toStdString());
    QStringList lines = ExportLines(AFile);
    if (AHeader) {
        // takeFirst and takeLast must not be called on an empty list, so an empty file has to end
        // the check here.
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(ExportFields(lines.takeFirst(), ASeparator), (QStringList{"X", "Y", "Z"}));
    }
    if (AEnd) {
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.takeLast().trimmed(), QStringLiteral("END"));
    }
    // With the header and the END line taken off, one line per node is left: 4 * 3 = 12.
    ASSERT_EQ(lines.size(), 12);
    // The nodes met so far. The lines may come in any order, so the set shows whether a node was
    // written twice: a repeat would leave fewer than 12 entries.
    std::set<std::pair<int, int>> seen;
    for (const QString &line : lines) {
        const QStringList f = ExportFields(line, ASeparator);
        ASSERT_GE(f.size(), 3) << line.toStdString();
        const double x = f[0].toDouble(), y = f[1].toDouble(), z = f[2].toDouble();
        // The node is found back from its coordinates: (1020, 2040) gives i = 2 and j = 2, so the
        // height must be 5 + 2 + 6 = 13. Rounding matters, as a plain cast would turn 1.9999 into
        // 1.
        const int i = int(std::lround((x - 1000) / 10)), j = int(std::lround((y - 2000) / 20));
        EXPECT_NEAR(z, 5.0 + i + 3 * j, 1e-9) << line.toStdString();
        seen.insert({i, j});
    }
    EXPECT_EQ(seen.size(), 12u);
}

// Text files of the 3D grid's nodes: X, Y, Z and the value (a triplet file
// writes the value before Z).
void ExpectGrid3DText(const QString &AFile, const QString &ASeparator, bool AHeader, bool AEnd, bool AValueThird)
{
    SCOPED_TRACE(AFile.toStdString());
    QStringList lines = ExportLines(AFile);
    if (AHeader) {
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(ExportFields(lines.takeFirst(), ASeparator), (QStringList{"X", "Y", "Z", "Value"}));
    }
    if (AEnd) {
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.takeLast().trimmed(), QStringLiteral("END"));
    }
    // One line per node again, 4 * 3 * 2 = 24 of them.
    ASSERT_EQ(lines.size(), 24);
    // Compared as multisets, so the order of the lines is free but a value missing or written
    // twice shows. Since a value names its node, this covers the nodes too; the coordinates in the
    // lines are not compared.
    std::multiset<int> values;
    for (const QString &line : lines) {
        const QStringList f = ExportFields(line, ASeparator);
        ASSERT_GE(f.size(), 4) << line.toStdString();
        // In a triplet file the columns are X, Y, value, Z, so the value has index 2 instead of 3.
        // Reading the wrong column would give the elevations -60 and -50.
        values.insert(int(std::lround(f[AValueThird ? 2 : 3].toDouble())));
    }
    std::multiset<int> expected;
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 4; ++i)
                expected.insert(i + 10 * j + 100 * k);
    EXPECT_EQ(values, expected);
}

} // namespace

// Every offered format of every kind, one run each into its own folder
// through the wizard's pages; an untouched wizard writes Surfer 7 grids,
// GRD3 3D grids and CSV points, and a second Finish gives new names.
TEST_F(ExportCommands, ExportToFilesWritesEveryKindInEachOfferedFormat)
{
    // AddPoints builds its database with this program. The test is skipped before anything has
    // been made.
    if (!kvtest::haveProgram(QStringLiteral("sqlite3")))
        GTEST_SKIP() << "sqlite3 is not installed";
    TekKvSurface *surface = AddSurface(QStringLiteral("Top Layer"));
    TekKvGrid3D *grid3D = AddGrid3D(QStringLiteral("Field"));
    TekKvXYZPoints *points = AddPoints(QStringLiteral("Picks"));
    // The Add helpers report a failure but return null all the same, so the test has to stop here
    // before it uses the pointers.
    ASSERT_TRUE(surface && grid3D && points);
    ASSERT_TRUE(points->GetOnline());
    main->KalvoraManager()->RefreshTree();

    QAction *command = Command("aFileExportFiles");
    ASSERT_TRUE(command->isEnabled()) << command->toolTip().toStdString();
    // Only a path so far: the folder is made inside the dialog, after the wizard has refused one
    // that does not exist.
    const QString out = tmp.filePath(QStringLiteral("out"));
    QStringList status;
    // Filled while the dialog is open and compared after it has closed. The handler returns int,
    // so it can use EXPECT but not ASSERT.
    QStringList offered2D, offered3D, offeredPoints;
    answer = TModalResult::mrYes; // the closing question
    onDialog = [&](QDialog &d) {
        auto *view = dynamic_cast<TfFileExportView *>(&d);
        if (!view) // the program's welcome

            return int(QDialog::Rejected);
        EXPECT_EQ(view->windowTitle(), QStringLiteral("Export to Files"));
        EXPECT_TRUE(view->bHelp->isEnabled());
        // Pairs each check list with the string list that receives its entries, so that one loop
        // records what the three pages offer.
        for (auto [list, names] : {std::pair{view->clGrids2D, &offered2D}, std::pair{view->clGrids3D, &offered3D},
                                   std::pair{view->clPoints, &offeredPoints}})
            for (int i = 0; i < list->count(); ++i)
                names->append(list->item(i)->text());
        TekWizardControl *w = view->Wizard;
        // A missing folder keeps the folder page.
        w->GoNext();
        // The folder is missing on purpose: GoNext must return false and tell the user to select a
        // folder.
        view->eOutputFolder->setText(tmp.filePath(QStringLiteral("nowhere")));
        EXPECT_FALSE(w->GoNext());
        EXPECT_EQ(asked.last(), QStringLiteral("Select output folder!"));
        QDir().mkpath(out);
        // The longest of the three format lists sets the number of runs, so that each format of
        // each kind gets its turn.
        const int runs =
            std::max({view->cbGrid2DFormat->count(), view->cbGrid3DFormat->count(), view->cbPointFormat->count()});
        // One run more than there are formats: the last one writes the first formats into folder 0
        // a second time, which must give new names and not replace files.
        for (int run = 0; run <= runs; ++run) {
            // Run "runs" uses the untouched boxes' first entries again, in the first folder.
            const QString folder = QDir(out).filePath(QString::number(run < runs ? run : 0));
            QDir().mkpath(folder);
            view->eOutputFolder->setText(folder);
            // The same wizard serves all runs, so it is set back to the folder page after the
            // previous Finish.
            w->SetActivePage(TfFileExportView::pgOutputFolder);
            while (w->ActivePage() < TfFileExportView::pgFinish) {
                const int page = w->ActivePage();
                // Relies on the page numbers of 2D grids, 3D grids and points following one
                // another. "Check All" is expected to work on these pages and to be disabled on
                // the others before Finish.
                if (page >= TfFileExportView::pg2DGrids && page <= TfFileExportView::pgPoints) {
                    EXPECT_TRUE(view->bCheckAll->isEnabled());
                    view->bCheckAll->click();
                    QComboBox *box = page == TfFileExportView::pg2DGrids   ? view->cbGrid2DFormat
                                     : page == TfFileExportView::pg3DGrids ? view->cbGrid3DFormat
                                                                           : view->cbPointFormat;
                    // A kind with fewer formats stays on its last one: with 4 entries, run 5 picks
                    // index min(5, 3) = 3 and writes that format again, into folder 5.
                    box->setCurrentIndex(run < runs ? std::min(run, box->count() - 1) : 0);
                } else {
                    EXPECT_FALSE(view->bCheckAll->isEnabled());
                }
                // A page that refuses to be left would keep this loop going for ever. Leaving it
                // lets the page check below report the problem.
                if (!w->GoNext())
                    break;
            }
            EXPECT_EQ(w->ActivePage(), TfFileExportView::pgFinish);
            EXPECT_TRUE(w->FinishButton()->isEnabled());
            w->FinishButton()->click();
            EXPECT_TRUE(view->bOpenTargetFolder->isEnabled());
        }
        for (int i = 0; i < view->lbStatus->count(); ++i)
            status << view->lbStatus->item(i)->text();
        EXPECT_EQ(w->CancelButton()->text(), QStringLiteral("Close"));
        // The wizard asks before it closes, and the answer was set to Yes before the command was
        // triggered.
        w->CancelButton()->click();
        EXPECT_EQ(asked.last(), QStringLiteral("Close the Export to Files wizard?"));
        return int(d.result());
    };
    command->trigger();
    ASSERT_TRUE(dialogs.contains(QStringLiteral("TfFileExportView"))) << dialogs.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(offered2D, QStringList{"Top Layer"});
    EXPECT_EQ(offered3D, QStringList{"Field"});
    EXPECT_EQ(offeredPoints, QStringList{"Picks"});
    // The lines up to index 11 are read below, so a shorter list must end the test here.
    ASSERT_GE(status.size(), 12);
    EXPECT_TRUE(status[0].startsWith(QStringLiteral("Export Started ")));
    EXPECT_EQ(status[1], QString(43, QLatin1Char('_')));
    // Two lines for each kind, its heading and its count. The lines between the blocks, at 4, 7
    // and 10, are not compared.
    EXPECT_EQ(status.mid(2, 2), (QStringList{"Exporting 2D Grids", "  1 Grids"}));
    EXPECT_EQ(status.mid(5, 2), (QStringList{"Exporting 3D Grids", "  1 Grids"}));
    EXPECT_EQ(status.mid(8, 2), (QStringList{"Exporting Points", "  1 Point Objects"}));
    EXPECT_TRUE(status[11].startsWith(QStringLiteral("Export Finished ")));

    // Builds the path of an exported file: file(1, "3D Grids", "Field.csv") is out/1/3D
    // Grids/Field.csv. The run number is also the index of the format in its box.
    auto file = [&](int ARun, const char *AKind, const char *AName) {
        return QDir(QDir(out).filePath(QString::number(ARun)))
            .filePath(QString::fromLatin1(AKind) + QLatin1Char('/') + QString::fromLatin1(AName));
    };
    // 2D grids: the binary formats through GDAL, the text formats read as text.
    ExpectSurfaceRaster(file(0, "2D Grids", "Top_Layer.grd"), 1e-9);
    // Formats 0, 1 and 5 all use the suffix .grd, which is why each run has a folder of its own.
    // The space in "Top Layer" becomes an underscore in the file name.
    ExpectSurfaceRaster(file(1, "2D Grids", "Top_Layer.grd"), 1e-9);
    ExpectSurfaceRaster(file(2, "2D Grids", "Top_Layer.asc"), 1e-9);
    ExpectSurfaceText(file(3, "2D Grids", "Top_Layer.csv"), QStringLiteral(";"), true, false);
    ExpectSurfaceText(file(4, "2D Grids", "Top_Layer.txt"), QStringLiteral(" "), true, false);
    // This format does not give the heights back exactly. The tolerance comes to about 0.00034,
    // still far below the difference of 1 between neighbouring nodes, so a shifted grid would
    // fail.
    ExpectSurfaceRaster(file(5, "2D Grids", "Top_Layer.grd"), 11.0 / 65534 * 2);
    ExpectSurfaceText(file(6, "2D Grids", "Top_Layer.trp"), QStringLiteral(" "), false, true);
    // The second untouched run: a new name beside the first file.
    ExpectSurfaceRaster(file(0, "2D Grids", "Top_Layer(1).grd"), 1e-9);
    // 3D grids.
    for (const char *name : {"Field.grd3", "Field(1).grd3"}) {
        TGrid g(file(0, "3D Grids", name), false, TGridValueType::gvtDouble);
        ASSERT_EQ(g.NumNodesX() * g.NumNodesY() * g.NumNodesZ(), 24);
        // Node (3, 2, 1) holds 3 + 20 + 100 = 123 and node (1, 2, 0) holds 1 + 20 = 21. Taken
        // together they show that the three axes were not swapped.
        EXPECT_EQ(g.GetValue(3, 2, 1), 123.0);
        EXPECT_EQ(g.GetValue(1, 2, 0), 21.0);
    }
    ExpectGrid3DText(file(1, "3D Grids", "Field.csv"), QStringLiteral(";"), true, false, false);
    ExpectGrid3DText(file(2, "3D Grids", "Field.txt"), QStringLiteral(" "), true, false, false);
    ExpectGrid3DText(file(3, "3D Grids", "Field.trp"), QStringLiteral(" "), false, true, true);
    // Points, from the point object's data source.
    const std::vector<std::tuple<double, double>> xy{{1005.5, 2010.25}, {1015, 2020}, {1025, 2030.75}};
    // One exported point file and how to read it: the run that wrote it, its separator, and
    // whether it has a header line and a closing END line.
    struct TPointFile
    {
        int Run;
        const char *Name;
        QString Separator;
        bool Header, End;
        int XColumn = 0; // without a header: the point file numbers its lines first
    };
    for (const TPointFile &pf :
         {TPointFile{0, "Picks.csv", ";", true, false}, TPointFile{1, "Picks.txt", " ", true, false},
          TPointFile{2, "Picks.pnt", " ", false, true, 1}, TPointFile{3, "Picks.trp", " ", false, true},
          TPointFile{0, "Picks(1).csv", ";", true, false}}) {
        SCOPED_TRACE(pf.Name);
        QStringList lines = ExportLines(file(pf.Run, "Points", pf.Name));
        // Without a header the columns are taken by position, with Y directly after X: 0 and 1, or
        // 1 and 2 for the point file with its line numbers.
        int xColumn = pf.XColumn, yColumn = pf.XColumn + 1;
        if (pf.Header) {
            ASSERT_FALSE(lines.isEmpty());
            const QStringList header = ExportFields(lines.takeFirst(), pf.Separator);
            // With a header the columns are found by name, wherever they stand. A missing name
            // gives -1, which the assertions below catch before it is used as an index.
            xColumn = int(header.indexOf(QStringLiteral("X")));
            yColumn = int(header.indexOf(QStringLiteral("Y")));
            ASSERT_GE(xColumn, 0) << header.join(QLatin1Char('|')).toStdString();
            ASSERT_GE(yColumn, 0);
        }
        if (pf.End) {
            ASSERT_FALSE(lines.isEmpty());
            EXPECT_EQ(lines.takeLast().trimmed(), QStringLiteral("END"));
        }
        ASSERT_EQ(lines.size(), 3);
        // The points are expected in the order in which they were inserted: a, b, c.
        for (int i = 0; i < 3; ++i) {
            const QStringList f = ExportFields(lines[i], pf.Separator);
            ASSERT_GT(f.size(), std::max(xColumn, yColumn));
            EXPECT_DOUBLE_EQ(f[xColumn].toDouble(), std::get<0>(xy[size_t(i)])) << lines[i].toStdString();
            EXPECT_DOUBLE_EQ(f[yColumn].toDouble(), std::get<1>(xy[size_t(i)])) << lines[i].toStdString();
        }
    }
    // No half-written files are left.
    for (int run = 0; run < 7; ++run)
        for (const char *kind : {"2D Grids", "3D Grids", "Points"})
            for (const QString &f : QDir(QDir(out).filePath(QString::number(run)))
                                        .entryList({QStringLiteral("*")}, QDir::Files | QDir::Hidden))
                EXPECT_FALSE(f.startsWith(QLatin1Char('~'))) << kind << f.toStdString();
}

// Nothing checked: the counts are 0, no grid folders are made and an empty
// "Points" folder is; with "Other Extent" the surface is cut to the extent
// from its data source.
TEST_F(ExportCommands, ExportToFilesWithNothingCheckedAndWithAnotherExtent)
{
    TekKvSurface *surface = AddSurface(QStringLiteral("Base"));
    ASSERT_NE(surface, nullptr);
    // A surface without data is offline and not offered; a disabled one is.
    auto *offline = new TekKvSurface;
    // It is given no dataset, so it has nothing to read.
    Objects()->AddChild(offline);
    offline->SetDisplayName(QStringLiteral("No Data"));
    surface->SetEnabled(false);
    main->KalvoraManager()->RefreshTree();
    QStringList offered;
    // One folder for each of the three Finish clicks, so that the results can be told apart. They
    // are made first, as the wizard does not accept a missing folder.
    const QString empty = tmp.filePath(QStringLiteral("empty")), cut = tmp.filePath(QStringLiteral("cut")),
                  skipped = tmp.filePath(QStringLiteral("skipped"));
    for (const QString &folder : {empty, cut, skipped})
        QDir().mkpath(folder);
    answer = TModalResult::mrYes;
    QStringList status;
    onDialog = [&](QDialog &d) {
        auto *view = dynamic_cast<TfFileExportView *>(&d);
        if (!view)
            return int(QDialog::Rejected);
        for (int i = 0; i < view->clGrids2D->count(); ++i)
            offered << view->clGrids2D->item(i)->text();
        view->eOutputFolder->setText(empty);
        // Goes straight to the last page and past the check lists, so nothing is checked in this
        // first export.
        view->Wizard->SetActivePage(TfFileExportView::pgFinish);
        view->FinishClick();
        // Copied now, before the two later exports write to the status list as well.
        for (int i = 0; i < view->lbStatus->count(); ++i)
            status << view->lbStatus->item(i)->text();
        view->eOutputFolder->setText(cut);
        view->rbOtherExtent->setChecked(true);
        // West to east, 995 to 1015 holds the nodes at 1000 and 1010 and leaves out 1020 and 1030.
        // South to north, 1995 to 2045 holds all three rows.
        view->frExtent->InitControls(TqmExtent(995, 1015, 1995, 2045));
        view->clGrids2D->item(0)->setCheckState(Qt::Checked);
        view->cbGrid2DFormat->setCurrentIndex(2); // ArcInfo ASCII
        view->FinishClick();
        // Its dataset gone, the surface is skipped without a file.
        std::unique_ptr<TekKvDataset> gone =
            KalvoraDatasetManager()->Extract(KalvoraDatasetManager()->GetDataset(surface->GridDatasetName()));
        EXPECT_NE(gone, nullptr);
        // The surface is still checked but its dataset has been taken out of the manager, so this
        // export has nothing to read from. The dataset is kept in gone and put back afterwards,
        // since the surface refers to it by name.
        view->eOutputFolder->setText(skipped);
        view->FinishClick();
        if (gone)
            KalvoraDatasetManager()->Add(std::move(gone));
        // Closing from the system menu asks; No keeps the wizard on its page.
        int finished = 0;
        // Counts how often the dialog really finishes: 0 after the question is answered with No, 1
        // after Yes.
        QObject::connect(view, &QDialog::finished, view, [&finished](int) { ++finished; });
        answer = TModalResult::mrNo;
        view->close();
        EXPECT_EQ(asked.last(), QStringLiteral("Close the Export to Files wizard?"));
        EXPECT_EQ(finished, 0);
        EXPECT_EQ(view->Wizard->ActivePage(), TfFileExportView::pgFinish);
        answer = TModalResult::mrYes;
        view->reject();
        EXPECT_EQ(finished, 1);
        return int(QDialog::Rejected);
    };
    Command("aFileExportFiles")->trigger();
    EXPECT_EQ(offered, QStringList{"Base"});
    ASSERT_GE(status.size(), 10);
    // The same layout as in a full export, with the counts at 3, 6 and 9.
    EXPECT_EQ(status[3], QStringLiteral("  0 Grids"));
    EXPECT_EQ(status[6], QStringLiteral("  0 Grids"));
    EXPECT_EQ(status[9], QStringLiteral("  0 Point Objects"));
    EXPECT_FALSE(QFileInfo::exists(QDir(empty).filePath(QStringLiteral("2D Grids"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(empty).filePath(QStringLiteral("3D Grids"))));
    EXPECT_TRUE(QDir(QDir(empty).filePath(QStringLiteral("Points"))).isEmpty());
    // QDir::isEmpty is also true for a folder that does not exist, so this holds whether or not
    // the folder was made; what counts is that it has no file in it.
    EXPECT_TRUE(QDir(QDir(skipped).filePath(QStringLiteral("2D Grids"))).isEmpty());
    // The nodes inside the extent (the dataset may widen it a little), each
    // with its height.
    TGdalRaster r;
    const QString cutFile = QDir(cut).filePath(QStringLiteral("2D Grids/Base.asc"));
    ASSERT_TRUE(ExportReadWithGdal(cutFile, r));
    // Two columns lie inside the extent and a third may come from the widening. Four would mean
    // that the surface was not cut at all.
    EXPECT_LT(r.Nx, 4);
    EXPECT_GE(r.Nx, 2);
    EXPECT_EQ(r.Ny, 3);
    for (int row = 0; row < r.Ny; ++row)
        for (int i = 0; i < r.Nx; ++i) {
            // The centre of a cell is its node, hence the half. Dy is negative, so y falls as row
            // grows. With X0 = 995 and Dx = 10, column 1 is at x = 1010, and at y = 2040 the
            // height must be 5 + 1 + 6 = 12. The check works from coordinates, so it holds for two
            // columns or three.
            const double x = r.X0 + (i + 0.5) * r.Dx, y = r.Y0 + (row + 0.5) * r.Dy;
            EXPECT_NEAR(r.Values[size_t(row * r.Nx + i)], 5.0 + (x - 1000) / 10 + 3 * (y - 2000) / 20, 1e-9)
                << x << "," << y;
        }
}

namespace {

// A Flat OPC package unpacked into a zip package (one file per part, with
// the content types) so that LibreOffice can open it.
bool ExportPackFlatOpc(const QString &AFlat, const QString &APackage, const QString &AWork)
{
    QDomDocument d;
    // Read without namespace processing, so tag and attribute names keep their "pkg:" prefix and
    // are looked up with it below.
    if (!d.setContent(kvtest::readFile(AFlat)))
        return false;
    QDir().mkpath(AWork);
    QString types = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                                   "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">");
    // Each child of the root is one part of the package. Its content type goes into the list, its
    // content into a file of its own.
    for (QDomElement p = d.documentElement().firstChildElement(); !p.isNull(); p = p.nextSiblingElement()) {
        const QString name = p.attribute(QStringLiteral("pkg:name"));
        types += QStringLiteral("<Override PartName=\"%1\" ContentType=\"%2\"/>")
                     .arg(name, p.attribute(QStringLiteral("pkg:contentType")));
        // A part holds either XML, as an element tree, or binary data such as a picture, as base64
        // text.
        const QDomElement content = p.firstChildElement();
        QByteArray bytes;
        if (content.tagName() == QLatin1String("pkg:xmlData")) {
            QString xml;
            QTextStream s(&xml);
            // The indent of -1 adds no white space. Indenting could put blanks into the text of
            // the slides.
            content.firstChildElement().save(s, -1);
            bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>" + xml.toUtf8();
        } else {
            // Line breaks inside the base64 text do no harm, because fromBase64 skips characters
            // outside its alphabet.
            bytes = QByteArray::fromBase64(content.text().toLatin1());
        }
        // Part names in a package begin with "/", so no separator is put between the folder and
        // the name.
        const QString target = AWork + name;
        QDir().mkpath(QFileInfo(target).path());
        if (!kvtest::writeFile(target, bytes))
            return false;
    }
    types += QStringLiteral("</Types>");
    // The format requires this list at the root of the package under exactly this name; without it
    // the zip file is not a valid Office document.
    if (!kvtest::writeFile(AWork + QStringLiteral("/[Content_Types].xml"), types.toUtf8()))
        return false;
    QString out;
    QProcess zip;
    // zip stores paths relative to its working directory, so the parts must be packed from inside
    // AWork to sit at the package's root. APackage therefore has to be an absolute path, and one
    // outside AWork so that the package is not packed into itself.
    zip.setWorkingDirectory(AWork);
    zip.start(QStringLiteral("zip"), {QStringLiteral("-X"), QStringLiteral("-r"), APackage, QStringLiteral(".")});
    // False when zip is not installed, takes longer than 60 seconds or ends with an error.
    return zip.waitForFinished(60000) && zip.exitCode() == 0;
}

} // namespace

// "Export Profiles..." on three selected profiles: the node CSV equals the
// profiles' nodes; pictures with the legend joined have the set size; the
// report gives one presentation per profile that LibreOffice converts with
// the profile's name and the legend's entries in it.
TEST_F(ExportCommands, ExportProfilesWritesTheNodeCsvPicturesAndAReportPerProfile)
{
    TekKvGrid3D *grid3D = AddGrid3D(QStringLiteral("Resistivity Model"));
    ASSERT_NE(grid3D, nullptr);
    TekKvRootMap *maps = TekKalvoraManager::Scene()->KvRootMap();
    auto *map = new TekKvMap(maps);
    maps->AddChild(map);
    map->SetDisplayName(QStringLiteral("Overview"));
    std::vector<TekKvFenceProfile *> profiles;
    // North lies far outside the 3D grid, which covers 500 to 530 by 700 to 720, while Middle and
    // South lie within it. The large and the fractional coordinates also test how the CSV writes
    // its numbers.
    const std::vector<std::vector<std::pair<double, double>>> nodes{
        {{512345.5, 6200000}, {512400, 6200100}}, {{500, 700}, {520, 710.25}, {530, 720}}, {{505, 705}, {525, 715}}};
    const QStringList names{"North", "Middle", "South"};
    for (size_t p = 0; p < nodes.size(); ++p) {
        TqmCoords line;
        for (const auto &[e, n] : nodes[p])
            line.AddNew(e, n, 0);
        profiles.push_back(CreateProfile(names[int(p)], line, false, 0, -100, 0, 0, 0, 0));
        ASSERT_NE(profiles.back(), nullptr);
    }
    // A vector of profile pointers does not convert to one of object pointers. The braces build a
    // new vector from the iterators and convert pointer by pointer.
    Select({profiles.begin(), profiles.end()});
    QAction *command = Command("aManagerProfilesExport");
    ASSERT_TRUE(command->isVisible());
    ASSERT_TRUE(command->isEnabled()) << command->toolTip().toStdString();

    const QString csv = tmp.filePath(QStringLiteral("nodes.csv"));
    const QString pictures = tmp.filePath(QStringLiteral("pictures"));
    const QString reports = tmp.filePath(QStringLiteral("reports"));
    QDir().mkpath(pictures);
    QDir().mkpath(reports);
    answer = TModalResult::mrYes;
    QStringList colours;
    onDialog = [&](QDialog &d) {
        auto *editor = dynamic_cast<TfKvFenceProfilesExportEditor *>(&d);
        if (!editor) // the program's welcome

            return int(QDialog::Rejected);
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("Export Profiles"));
        EXPECT_EQ(editor->cboExportType->currentText(), QStringLiteral("Power Point Report"));
        for (int i = 0; i < editor->cboReportColorScale->count(); ++i)
            colours << editor->cboReportColorScale->itemText(i);
        EXPECT_TRUE(editor->rbWmf->isEnabled());
        // The node CSV: without a name first, then written, then asked before it is replaced.
        editor->SetExportType(1);
        editor->bExport->click();
        EXPECT_EQ(asked.last(), QStringLiteral("Select output CSV file name!"));
        // A file that cannot be made is an error and leaves nothing behind.
        const QString unreachable = tmp.filePath(QStringLiteral("no/such/nodes.csv"));
        editor->eCsvFile->setText(unreachable);
        editor->bExport->click();
        EXPECT_TRUE(asked.last().startsWith(QStringLiteral("Cannot create file "))) << asked.last().toStdString();
        EXPECT_FALSE(QFileInfo::exists(unreachable));
        editor->eCsvFile->setText(csv);
        editor->bExport->click();
        EXPECT_EQ(asked.last(), QStringLiteral("Export complete"));
        // No to the overwrite question must leave the file alone. The answer is set back to Yes
        // afterwards, because the later exports depend on it.
        answer = TModalResult::mrNo;
        kvtest::writeFile(csv + QStringLiteral(".keep"), kvtest::readFile(csv));
        editor->bExport->click();
        EXPECT_EQ(asked.last(), QStringLiteral("Overwrite:") + csv);
        answer = TModalResult::mrYes;
        // Pictures: JPEG with prefix and postfix, the legend on the profile.
        editor->SetExportType(2);
        editor->eBitmapDir->setText(pictures);
        editor->rbJpg->setChecked(true);
        editor->rbFixedSize->setChecked(true);
        // This is the size of the finished picture: with the legend of 80 pixels on the profile,
        // the JPEG must still measure 1024 x 256.
        editor->seWidth->setValue(1024);
        editor->seHeight->setValue(256);
        editor->ePrefix->setText(QStringLiteral("A_"));
        editor->ePostfix->setText(QStringLiteral("_v2"));
        EXPECT_TRUE(editor->chUseColorLegend->isEnabled());
        editor->chUseColorLegend->setChecked(true);
        editor->rbLegendOnProfile->setChecked(true);
        editor->seLegendWidth->setValue(80);
        editor->bExport->click();
        EXPECT_EQ(asked.last(), QStringLiteral("Export complete"));
        // Again: one question names the existing pictures; No writes nothing.
        const QString north = QDir(pictures).filePath(QStringLiteral("A_North_v2.jpg"));
        // The time of the last change is kept, to show that the refused export did not write the
        // file again.
        const QDateTime written = QFileInfo(north).lastModified();
        answer = TModalResult::mrNo;
        editor->bExport->click();
        EXPECT_TRUE(asked.last().startsWith(QStringLiteral("Overwrite these existing files?\n\n")));
        EXPECT_TRUE(asked.last().contains(QDir::toNativeSeparators(north) + QLatin1Char('\n')));
        EXPECT_EQ(QFileInfo(north).lastModified(), written);
        answer = TModalResult::mrYes;
        // PNG at the fixed scale, the legend in a file of its own beside the picture.
        editor->rbPng->setChecked(true);
        editor->rbFixedScale->setChecked(true);
        EXPECT_FALSE(editor->seWidth->isEnabled());
        EXPECT_TRUE(editor->seScale->isEnabled());
        editor->rbLegendSeparate->setChecked(true);
        editor->bExport->click();
        EXPECT_EQ(asked.last(), QStringLiteral("Export complete"));
        // The fixed scale decides the size, so it is not known beforehand. The separate legend,
        // with "CS_" before the picture's name, is therefore compared with the chart: its set
        // width of 80 and the chart's own height.
        const QSize chartSize = QImageReader(QDir(pictures).filePath(QStringLiteral("A_North_v2.png"))).size();
        const QSize legendSize = QImageReader(QDir(pictures).filePath(QStringLiteral("CS_A_North_v2.png"))).size();
        EXPECT_TRUE(chartSize.isValid());
        EXPECT_EQ(legendSize, QSize(80, chartSize.height()));
        // Windows metafiles at the fixed size, without a legend (the legend
        // controls are off for them); libwmf reads them at that size.
        editor->rbWmf->setChecked(true);
        editor->rbFixedSize->setChecked(true);
        editor->seWidth->setValue(800);
        editor->seHeight->setValue(200);
        // Choosing WMF switches the legend off as well as disabling it, although it was checked
        // for the PNG export just before.
        EXPECT_FALSE(editor->chUseColorLegend->isEnabled());
        EXPECT_FALSE(editor->chUseColorLegend->isChecked());
        editor->bExport->click();
        EXPECT_EQ(asked.last(), QStringLiteral("Export complete"));
        for (const QString &name : names) {
            const QString wmf = QDir(pictures).filePath(QStringLiteral("A_") + name + QStringLiteral("_v2.wmf"));
            // Judged by the file's content, so another format under the suffix .wmf would fail.
            EXPECT_EQ(MetafileKindOf(kvtest::readFile(wmf)), TqmMetafileKind::mkWmf) << wmf.toStdString();
            EXPECT_FALSE(
                QFileInfo::exists(QDir(pictures).filePath(QStringLiteral("CS_A_") + name + QStringLiteral("_v2.wmf"))));
            const QString back = tmp.filePath(name + QStringLiteral(".png"));
            QString out;
            EXPECT_EQ(kvtest::runProgram(QStringLiteral("wmf2gd"),
                                         {QStringLiteral("-t"), QStringLiteral("png"), QStringLiteral("--maxwidth=800"),
                                          QStringLiteral("--maxheight=200"), QStringLiteral("--maxsize"),
                                          QStringLiteral("-o"), back, wmf},
                                         &out),
                      0)
                << out.toStdString();
            const QSize read = QImageReader(back).size();
            // One pixel either way is allowed for rounding between the metafile's units and
            // pixels.
            EXPECT_LE(std::abs(read.width() - 800), 1) << read.width();
            EXPECT_LE(std::abs(read.height() - 200), 1) << read.height();
        }
        editor->rbPng->setChecked(true);
        // The report from the installed template.
        editor->SetExportType(3);
        EXPECT_FALSE(editor->eTemplate->text().isEmpty());
        editor->eReportDir->setText(reports);
        editor->eReportLegendTitle->setText(QStringLiteral("Resistivity Ohmm"));
        editor->seMapPixels->setValue(1024);
        editor->bExport->click();
        EXPECT_EQ(asked.last(), QStringLiteral("Export complete"));
        return int(QDialog::Accepted);
    };
    command->trigger();
    ASSERT_TRUE(dialogs.contains(QStringLiteral("TfKvFenceProfilesExportEditor")))
        << dialogs.join(QLatin1Char(' ')).toStdString();
    // The 3D grid is the only object here whose colour scale the report offers.
    EXPECT_EQ(colours, QStringList{"Resistivity Model"});

    // The CSV holds the profiles' nodes, in order.
    QByteArray expected = "ID;X;Y\r\n";
    // The expected text is built from the nodes the profiles hold. With 15 digits 512345.5 and
    // 6200000 stay as they are; the default of 6 would give 512346 and 6.2e+06.
    for (TekKvFenceProfile *p : profiles)
        for (int i = 0; i < p->FenceNodes()->Count(); ++i) {
            const TqmCoord *c = (*p->FenceNodes())[i];
            expected += p->GetDisplayName().toLatin1() + ';' + QByteArray::number(c->Easting(), 'g', 15) + ';'
                        + QByteArray::number(c->Northing(), 'g', 15) + "\r\n";
        }
    EXPECT_EQ(kvtest::readFile(csv), expected);
    // The same line written out by hand, so that a profile holding wrong nodes cannot agree with
    // itself.
    EXPECT_TRUE(kvtest::readFile(csv).contains("North;512345.5;6200000\r\n"));

    // Pictures: prefix, name, postfix; the chart and the legend joined at the set size.
    for (const QString &name : names) {
        const QString file = QDir(pictures).filePath(QStringLiteral("A_") + name + QStringLiteral("_v2.jpg"));
        EXPECT_EQ(QImageReader(file).size(), QSize(1024, 256)) << file.toStdString();
    }

    // One presentation per profile, each converted by LibreOffice.
    const QString office = kvtest::haveProgram(QStringLiteral("libreoffice")) ? QStringLiteral("libreoffice")
                           : kvtest::haveProgram(QStringLiteral("soffice"))   ? QStringLiteral("soffice")
                                                                              : QString();
    // Checked before the skip below, so a machine without LibreOffice still tests that the reports
    // were written.
    for (const QString &name : names)
        ASSERT_TRUE(QFileInfo::exists(QDir(reports).filePath(name + QStringLiteral(".xml")))) << name.toStdString();
    if (office.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    // LibreOffice gets a home and a profile folder of its own, so that the user's settings or an
    // instance already running do not affect the conversion.
    const QString home = tmp.filePath(QStringLiteral("office-home"));
    QDir().mkpath(home);
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString work = tmp.filePath(QStringLiteral("pack-") + name);
        const QString package = tmp.filePath(name + QStringLiteral(".pptx"));
        ASSERT_TRUE(ExportPackFlatOpc(QDir(reports).filePath(name + QStringLiteral(".xml")), package, work));
        QProcess lo;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        lo.setProcessEnvironment(env);
        lo.start(office, {QStringLiteral("-env:UserInstallation=file://") + home + QStringLiteral("/lo"),
                          QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                          QStringLiteral("--outdir"), tmp.filePath(QStringLiteral("pdf")), package});
        // The wait is long because the first start also sets up the new profile folder. Whether
        // the conversion worked is judged by the PDF below, with LibreOffice's output as the
        // message.
        ASSERT_TRUE(lo.waitForFinished(180000 * kvtest::timeFactor()));
        const QString pdf = tmp.filePath(QStringLiteral("pdf/") + name + QStringLiteral(".pdf"));
        ASSERT_TRUE(QFileInfo::exists(pdf)) << QString::fromLocal8Bit(lo.readAll()).toStdString();
        QString text;
        ASSERT_EQ(kvtest::runProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, &text), 0);
        const QStringList words = text.simplified().split(QLatin1Char(' '));
        EXPECT_TRUE(words.contains(name)) << text.toStdString();
        // The legend's title and its value labels.
        EXPECT_TRUE(text.simplified().contains(QStringLiteral("Resistivity Ohmm"))) << text.toStdString();
        // Compared with whole words, so that "0" is not found inside "100".
        for (const char *label : {"0", "50", "100"})
            EXPECT_TRUE(words.contains(QString::fromLatin1(label))) << label << text.toStdString();
        // The pictures went in: three images on the page.
        QString images;
        ASSERT_EQ(kvtest::runProgram(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}, &images), 0);
        // pdfimages prints two heading lines before its list, so three images make at least five
        // lines.
        EXPECT_GE(images.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 5) << images.toStdString();
    }
}

// An object's name that holds folder separators never leads a file out of the
// folder it is written to: Export to Files, the profile pictures and the
// profile reports name their files after the object, "/" and "\" made "_".
TEST_F(ExportCommands, ExportedFilesStayInTheirFolderWhateverTheObjectsName)
{
    struct TCase
    {
        QString Name;     // the object's display name
        QString FileBase; // the name its files take
    };
    // Only the separators are replaced: the dots of "../Beside" stay, and ".._Beside" is an
    // ordinary file name.
    const std::vector<TCase> cases{{QStringLiteral("../Beside"), QStringLiteral(".._Beside")},
                                   {QStringLiteral("Top/Layer"), QStringLiteral("Top_Layer")},
                                   {QStringLiteral("Base\\Layer"), QStringLiteral("Base_Layer")}};
    // One level below a folder of its own: a file that followed "../" would land in "files", where
    // the listing at the end would show it.
    const QString out = tmp.filePath(QStringLiteral("files/out"));
    const QString pictures = tmp.filePath(QStringLiteral("profiles/pictures"));
    const QString reports = tmp.filePath(QStringLiteral("profiles/reports"));
    for (const QString &folder : {out, pictures, reports})
        QDir().mkpath(folder);
    TekKvRootMap *maps = TekKalvoraManager::Scene()->KvRootMap();
    auto *map = new TekKvMap(maps);
    maps->AddChild(map);
    map->SetDisplayName(QStringLiteral("Overview"));
    std::vector<TekKvObject *> profiles;
    for (const TCase &c : cases) {
        // Made under a plain name, Surface0 to Surface2, because AddSurface uses it as a file
        // name. The name under test is set as the display name afterwards.
        TekKvSurface *surface = AddSurface(QStringLiteral("Surface%1").arg(profiles.size()));
        ASSERT_NE(surface, nullptr);
        surface->SetDisplayName(c.Name);
        TqmCoords line;
        line.AddNew(500, 700, 0);
        line.AddNew(520, 710, 0);
        profiles.push_back(CreateProfile(c.Name, line, false, 0, -100, 0, 0, 0, 0));
        ASSERT_NE(profiles.back(), nullptr);
    }
    main->KalvoraManager()->RefreshTree();
    answer = TModalResult::mrYes;
    onDialog = [&](QDialog &d) {
        auto *view = dynamic_cast<TfFileExportView *>(&d);
        if (!view)
            return int(QDialog::Rejected);
        view->eOutputFolder->setText(out);
        for (int i = 0; i < view->clGrids2D->count(); ++i)
            view->clGrids2D->item(i)->setCheckState(Qt::Checked);
        view->cbGrid2DFormat->setCurrentIndex(2); // ArcInfo ASCII
        view->Wizard->SetActivePage(TfFileExportView::pgFinish);
        view->FinishClick();
        view->reject();
        return int(QDialog::Rejected);
    };
    Command("aFileExportFiles")->trigger();

    Select(profiles);
    onDialog = [&](QDialog &d) {
        auto *editor = dynamic_cast<TfKvFenceProfilesExportEditor *>(&d);
        if (!editor)
            return int(QDialog::Rejected);
        editor->SetExportType(2);
        editor->eBitmapDir->setText(pictures);
        editor->rbPng->setChecked(true);
        editor->rbFixedSize->setChecked(true);
        // With prefix and postfix empty, the picture's name starts with the object's name, so a
        // leading "../" would take effect if it were kept.
        editor->ePrefix->clear();
        editor->ePostfix->clear();
        editor->bExport->click();
        EXPECT_EQ(asked.last(), QStringLiteral("Export complete"));
        editor->SetExportType(3);
        editor->eReportDir->setText(reports);
        editor->bExport->click();
        EXPECT_EQ(asked.last(), QStringLiteral("Export complete"));
        return int(QDialog::Accepted);
    };
    Command("aManagerProfilesExport")->trigger();

    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        EXPECT_TRUE(QFileInfo::exists(QDir(out).filePath(QStringLiteral("2D Grids/") + c.FileBase + ".asc")));
        EXPECT_TRUE(QFileInfo::exists(QDir(pictures).filePath(c.FileBase + QStringLiteral(".png"))));
        EXPECT_TRUE(QFileInfo::exists(QDir(reports).filePath(c.FileBase + QStringLiteral(".xml"))));
    }
    // Nothing beside or below the folders the files were written to.
    EXPECT_EQ(QDir(tmp.filePath(QStringLiteral("files"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"out"});
    // "Points" is there although the project has no point objects, and there is no folder for 3D
    // grids.
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{"2D Grids", "Points"}));
    EXPECT_EQ(QDir(tmp.filePath(QStringLiteral("profiles"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"pictures", "reports"}));
    // A name such as "Top/Layer" taken as a path would have made a subfolder "Top" in one of
    // these.
    for (const QString &folder : {QDir(out).filePath(QStringLiteral("2D Grids")), pictures, reports})
        EXPECT_TRUE(QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty()) << folder.toStdString();
}

// The dialog keeps its settings: closed on the report it stores the JPEG type
// and the fixed size, so the next opening shows JPEG on the images page (and
// the report chosen). "Export and Close" without a CSV file says so and closes.
TEST_F(ExportCommands, ExportProfilesKeepsItsSettingsAndExportAndCloseCloses)
{
    TqmCoords line;
    line.AddNew(500, 700, 0);
    line.AddNew(520, 710, 0);
    TekKvFenceProfile *profile = CreateProfile(QStringLiteral("P1"), line, false, 0, -100, 0, 0, 0, 0);
    ASSERT_NE(profile, nullptr);
    Select({profile});
    QAction *command = Command("aManagerProfilesExport");
    ASSERT_TRUE(command->isEnabled()) << command->toolTip().toStdString();
    // Counts the openings of the export dialog only, since the handler sees the program's welcome
    // too. It also tells the handler which opening it is playing.
    int opened = 0;
    bool jpegChosen = false, pngChosen = false;
    QString typeShown;
    onDialog = [&](QDialog &d) {
        auto *editor = dynamic_cast<TfKvFenceProfilesExportEditor *>(&d);
        if (!editor) // the program's welcome
            return int(QDialog::Rejected);
        ++opened;
        if (opened == 1) {
            editor->SetExportType(2);
            editor->rbPng->setChecked(true);
            editor->SetExportType(3);
            // PNG was chosen a moment ago, but on the report page the dialog answers with image
            // type 2 and size mode 1, and these are what it stores on closing.
            EXPECT_EQ(editor->ImageType(), 2);
            EXPECT_EQ(editor->SizeMode(), 1);
            return int(QDialog::Accepted);
        }
        // Read before anything is changed, so these are the values the dialog restored.
        jpegChosen = editor->rbJpg->isChecked();
        pngChosen = editor->rbPng->isChecked();
        typeShown = editor->cboExportType->currentText();
        editor->SetExportType(1);
        editor->eCsvFile->clear();
        editor->bExportClose->click();
        EXPECT_EQ(asked.last(), QStringLiteral("Select output CSV file name!"));
        // The missing file name is reported, and the dialog closes as accepted all the same.
        EXPECT_EQ(editor->result(), int(QDialog::Accepted));
        return editor->result();
    };
    command->trigger();
    command->trigger();
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(jpegChosen);
    EXPECT_FALSE(pngChosen);
    EXPECT_EQ(typeShown, QStringLiteral("Power Point Report"));
}

// The type chosen in the dialog outlives it without an export: the first opening picks the CSV
// file and closes, and the second shows that page with the same file name and exports to it
// without choosing again.
TEST_F(ExportCommands, ExportProfilesExportsByTheTypeChosenWhenLastClosed)
{
    TqmCoords line;
    line.AddNew(500, 700, 0);
    line.AddNew(520, 710.5, 0);
    TekKvFenceProfile *profile = CreateProfile(QStringLiteral("P1"), line, false, 0, -100, 0, 0, 0, 0);
    ASSERT_NE(profile, nullptr);
    Select({profile});
    QAction *command = Command("aManagerProfilesExport");
    ASSERT_TRUE(command->isEnabled()) << command->toolTip().toStdString();
    const QString csv = tmp.filePath(QStringLiteral("again.csv"));
    int opened = 0;
    QString typeShown;
    // Starts at a value no page has, so the comparison with 0 fails if the second opening never
    // happens.
    int pageShown = -1;
    onDialog = [&](QDialog &d) {
        auto *editor = dynamic_cast<TfKvFenceProfilesExportEditor *>(&d);
        if (!editor) // the program's welcome
            return int(QDialog::Rejected);
        ++opened;
        if (opened == 1) {
            // The user picks the CSV file and closes without exporting.
            editor->cboExportType->setCurrentIndex(0);
            // Qt emits activated only when the user picks an entry, not for setCurrentIndex, so
            // the signal is sent by hand to play the user's choice.
            emit editor->cboExportType->activated(0);
            editor->eCsvFile->setText(csv);
            editor->bClose->click();
            return editor->result();
        }
        typeShown = editor->cboExportType->currentText();
        pageShown = editor->pages->currentIndex();
        EXPECT_EQ(editor->eCsvFile->text(), csv);
        editor->bExport->click();
        return int(QDialog::Accepted);
    };
    command->trigger();
    // Closing must only remember the settings, not write the file.
    EXPECT_FALSE(QFileInfo::exists(csv));
    command->trigger();
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(typeShown, QStringLiteral("CSV File"));
    EXPECT_EQ(pageShown, 0);
    EXPECT_EQ(asked.last(), QStringLiteral("Export complete"));
    EXPECT_EQ(kvtest::readFile(csv), QByteArray("ID;X;Y\r\nP1;500;700\r\nP1;520;710.5\r\n"));
}

// The two export windows keep their place the way every form of the program
// keeps it: "FormLeft", "FormTop", "FormWidth" and "FormHeight" under the
// form's key, and come back there when opened again.
TEST_F(ExportCommands, ExportWindowsKeepTheirPlacementAsEveryForm)
{
    TqmCoords line;
    line.AddNew(500, 700, 0);
    line.AddNew(520, 710, 0);
    TekKvFenceProfile *profile = CreateProfile(QStringLiteral("P1"), line, false, 0, -100, 0, 0, 0, 0);
    ASSERT_NE(profile, nullptr);
    AddSurface(QStringLiteral("Top Layer"));
    main->KalvoraManager()->RefreshTree();
    // The windows under test: the command that opens each, the registry key of its form and the
    // place it is moved to. The places differ, so one window's values cannot pass for the other's.
    const struct
    {
        const char *Command;
        // The doubled backslash is one backslash in the key. Written singly, "\f" would be a form
        // feed.
        const char *FormKey;
        QPoint Place;
    } cases[] = {{"aManagerProfilesExport", "\\fKvFenceProfilesExportEditor", QPoint(131, 77)},
                 {"aFileExportFiles", "\\fFileExportView", QPoint(143, 61)}};
    answer = TModalResult::mrYes; // a closing question
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Command);
        if (QString::fromLatin1(c.Command) == QLatin1String("aManagerProfilesExport"))
            Select({profile});
        QAction *command = Command(c.Command);
        ASSERT_TRUE(command->isEnabled()) << command->toolTip().toStdString();
        int opened = 0;
        QPoint shown;
        QSize size;
        onDialog = [&](QDialog &d) {
            if (!dynamic_cast<TfKvFenceProfilesExportEditor *>(&d) && !dynamic_cast<TfFileExportView *>(&d))
                return int(QDialog::Rejected); // the program's welcome
            // The first opening moves the window and notes the size it came with; the second only
            // looks where it appears.
            if (++opened == 1) {
                d.move(c.Place);
                size = d.size();
            } else {
                shown = d.pos();
            }
            // The dialog is cancelled, so the test also shows that the placement is stored without
            // an OK.
            return int(QDialog::Rejected);
        };
        command->trigger();
        // Read between the two openings, so storing the place and returning to it are tested
        // separately. The default of -1 cannot equal an expected value, so a missing entry fails.
        TqmRegistry *reg = ProgramRegistry();
        ASSERT_NE(reg, nullptr);
        const QString key = QString::fromLatin1(c.FormKey);
        EXPECT_EQ(reg->GetValue(key, QStringLiteral("FormLeft"), -1), c.Place.x());
        EXPECT_EQ(reg->GetValue(key, QStringLiteral("FormTop"), -1), c.Place.y());
        EXPECT_EQ(reg->GetValue(key, QStringLiteral("FormWidth"), -1), size.width());
        EXPECT_EQ(reg->GetValue(key, QStringLiteral("FormHeight"), -1), size.height());
        command->trigger();
        EXPECT_EQ(opened, 2);
        EXPECT_EQ(shown, c.Place);
    }
}
