// The toolbox window's item list: categories, adding twice, removing, actions.
#include "../../shared/GridGdal.h"
#include "CommandWalk.h"
#include "ekKalvoraToolBox.h"
#include "kvUserQuestion.h"
#include "qmTextEditor.h"

#include "TestUtils.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QDir>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes a 3 by 2 raster with cells of one unit, covering 0 to 3 in X and 0 to 2 in Y, and returns
// its path. The six values count up from ABase, so a base of 7 gives 7 to 12 and two files with
// different bases can be told apart by content.
QString Grid(const QTemporaryDir &ADir, const QString &AName, double ABase)
{
    gridgdal::TRaster r;
    r.NX = 3;
    r.NY = 2;
    r.GT[0] = 0;
    r.GT[1] = 1;
    r.GT[3] = 2;
    r.GT[5] = -1;
    r.Values = {ABase, ABase + 1, ABase + 2, ABase + 3, ABase + 4, ABase + 5};
    const QString p = ADir.filePath(AName);
    gridgdal::Write("GS7BG", p, r);
    return p;
}

// Reduces each row's text to its last path component, so the expected lists need no temporary
// folder in them. A heading such as "2D Grid Files" holds no slash and comes through unchanged.
QStringList Rows(QListWidget *AList)
{
    QStringList r;
    for (int i = 0; i < AList->count(); ++i)
        r << QFileInfo(AList->item(i)->text()).fileName();
    return r;
}

} // namespace

// Walks one window through adding, selecting and removing. The row numbers used below rest on the
// nine rows checked first: headings at 0, 3, 5 and 7, and files at 1, 2, 4, 6 and 8.
TEST(ToolboxWindow, CategoriesAddingTwiceAndRemoving)
{
    QTemporaryDir dir;
    // A real message box would block the test, so each one is answered with OK. The setter returns
    // the previous handler, which is put back at the end because the setting outlives this test.
    auto old = SetMessageDlgHandler([](const QString &, TMsgDlgType, TMsgDlgButtons) { return TModalResult::mrOk; });
    TfKalvoraToolBox tb;
    const QString g1 = Grid(dir, "g1.grd", 1), g2 = Grid(dir, "g2.grd", 10);
    const QString csv = dir.filePath("pts.csv");
    kvtest::writeFile(csv, "ID;X;Y;Z;Value\n1;0;0;1;5\n");
    // The upper-case extension is deliberate input: the file must still land under "Jupiter Well
    // Database". Its content is no database, so listing it must not depend on opening it.
    const QString mdb = dir.filePath("wells.MDB");
    kvtest::writeFile(mdb, "not read");
    const QString inf = dir.filePath("p.inf");
    kvtest::writeFile(inf, "LOG END DEPTH: 1 2 3 4 5\n");
    kvtest::writeFile(dir.filePath("ignored.xyz"), "x");
    // The files go in by an order unlike the expected one. Categories come out in their own order,
    // while g2 stays ahead of g1 as added. The .xyz file has no category and leaves no row, which
    // gives 4 headings + 5 files = 9.
    for (const QString &f : {mdb, inf, csv, g2, g1, dir.filePath("ignored.xyz")})
        tb.AddFile(f, false);
    tb.PrepareShow();
    EXPECT_EQ(Rows(tb.ItemList()),
              QStringList({"2D Grid Files", "g2.grd", "g1.grd", "Text Files (*.csv, *.txt)", "pts.csv", "GeoProbe INF",
                           "p.inf", "Jupiter Well Database", "wells.MDB"}));
    // A text file is re-read, a grid is not added again.
    EXPECT_NE(tb.AddFile(csv, false), nullptr);
    // With false as second argument a grid that is already listed yields null, so a caller has to
    // be ready for a null result that is no read error.
    EXPECT_EQ(tb.AddFile(g1, false), nullptr);
    // With true the same grid yields an item again. The count of 9 after the refresh shows that
    // neither this call nor the re-read text file adds a row.
    EXPECT_NE(tb.AddFile(g1, true), nullptr);
    tb.RefreshItemList();
    EXPECT_EQ(tb.ItemList()->count(), 9);

    // Only probe logs selected: they can be exported.
    tb.ItemList()->item(6)->setSelected(true);
    // The enabled states are brought up to date by this call after each change of selection,
    // before they are checked.
    tb.UpdateActions();
    EXPECT_TRUE(tb.Action("aExport")->isEnabled());
    EXPECT_FALSE(tb.Action("aCalcWellQuality")->isEnabled());
    EXPECT_FALSE(tb.Action("aCalcWellQuality")->toolTip().isEmpty());
    // This adds g2 to the selection and leaves p.inf in it. The mix of a grid and a log turns
    // export off, but the colour scale needs just one grid among the selected rows and stays on.
    tb.ItemList()->item(1)->setSelected(true);
    tb.UpdateActions();
    EXPECT_FALSE(tb.Action("aExport")->isEnabled());
    EXPECT_TRUE(tb.Action("aItemColorScale")->isEnabled()) << "one continuous grid selected";

    // Remove two of five: the others keep their selection and check state.
    tb.ItemList()->clearSelection();
    tb.ItemList()->item(2)->setCheckState(Qt::Checked); // g1 shown
    tb.ItemList()->item(4)->setSelected(true);          // pts.csv kept selected
    tb.ItemList()->item(1)->setSelected(true);          // g2 removed
    tb.ItemList()->item(8)->setSelected(true);          // wells.MDB removed
    tb.UpdateActions();
    // Deselecting pts.csv after the last UpdateActions means the removal has to go by the
    // selection at the moment of the call. Rows 1 and 8 are left selected, and pts.csv must
    // survive.
    tb.ItemList()->item(4)->setSelected(false);
    tb.RemoveSelectedItems();
    // A heading goes with its last file: "Jupiter Well Database" disappears with wells.MDB, while
    // "2D Grid Files" stays because g1 is still below it.
    EXPECT_EQ(Rows(tb.ItemList()), QStringList({"2D Grid Files", "g1.grd", "Text Files (*.csv, *.txt)", "pts.csv",
                                                "GeoProbe INF", "p.inf"}));
    // g1 has moved up from row 2 to row 1, so its check mark must follow the item and not the row
    // number.
    EXPECT_EQ(tb.ItemList()->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(tb.Map().Count(), 1);
    SetMessageDlgHandler(old);
}

// Covers what a tool does after writing a file: FileSaved puts the result in the list and on the
// map, and FileHide takes it off the map again.
TEST(ToolboxWindow, WrittenFilesComeBackIntoTheList)
{
    QTemporaryDir dir;
    TfKalvoraToolBox tb;
    const QString g1 = Grid(dir, "in.grd", 1);
    // AddFile returns the common item type; the cast also proves that the .grd file was taken as a
    // grid.
    auto *src = dynamic_cast<TekToolboxItemGrid *>(tb.AddFile(g1, false));
    ASSERT_NE(src, nullptr);
    tb.PrepareShow();
    const QString out = Grid(dir, "out.grd", 100);
    tb.FileSaved(src, out);
    // The three rows are the grid heading, in.grd and out.grd, so the new file lands in row 2.
    EXPECT_EQ(tb.ItemList()->count(), 3);
    EXPECT_EQ(tb.ItemList()->item(2)->checkState(), Qt::Checked) << "the written file is shown";
    const QString pts = dir.filePath("written.csv");
    kvtest::writeFile(pts, "X;Y\n1;2\n");
    // A null source item is accepted, for output that stems from no listed item.
    tb.FileSaved(nullptr, pts);
    // A second category has appeared: row 3 is the text heading and row 4 the written file.
    auto *csv = dynamic_cast<TekToolboxItemCSV *>(tb.RowItem(4));
    ASSERT_NE(csv, nullptr);
    // A file reported through FileSaved counts as configured without the column editor being
    // opened, unlike one that comes in through AddFile.
    EXPECT_TRUE(csv->Configured());
    EXPECT_EQ(csv->Delimiter, u';');
    // The item is found by its path, here again with no source item. It is unchecked but keeps its
    // row.
    tb.FileHide(nullptr, out);
    EXPECT_EQ(tb.ItemList()->item(2)->checkState(), Qt::Unchecked);
}

#include "ekTatukDialogs.h"

TEST(ToolboxLayers, CoordinateSystemChoice)
{
    // Ok and Chosen are what the replaced dialog answers, and Assign is the argument under test.
    // Result is the expected return value and LayerAfter the system the layer must hold
    // afterwards.
    struct Case
    {
        bool Ok;
        int Chosen;
        bool Assign;
        int Result;
        int LayerAfter;
    } cases[] = {
        {false, 25832, true, -999, 4326}, // cancelled: never 0
        {true, 0, true, -999, 4326},      // no system chosen
        {true, 25832, false, 25832, 4326},
        {true, 25832, true, 25832, 25832},
    };
    for (const Case &c : cases) {
        // A fresh layer for each case keeps an assignment made in one from showing up in the next.
        TkvGisLayerPixel layer;
        layer.Epsg = 4326;
        int offered = 0;
        // The handler writes the chosen code even when it reports a cancel. In the first case
        // 25832 is written but false returned, so the function must give -999 and leave the layer
        // at 4326. The third case returns 25832 and still leaves the layer alone, because Assign
        // is false.
        auto old = SetSelectCSHandler([&](int current, int &epsg) {
            offered = current;
            epsg = c.Chosen;
            return c.Ok;
        });
        EXPECT_EQ(Tatuk_SelectCS_Layer(&layer, c.Assign), c.Result);
        EXPECT_EQ(layer.Epsg, c.LayerAfter);
        // The variable starts at 0, so 4326 here also proves that the handler was called.
        EXPECT_EQ(offered, 4326) << "the dialog starts on the layer's system";
        SetSelectCSHandler(old);
    }
}

TEST(ToolboxWindow, HelpPagesFromHelpIds)
{
    QTemporaryDir dir;
    // Three forms of a line are covered: plain, with blanks around the equals sign, and with
    // nothing after it. The page of 10308 is the one the window falls back to.
    kvtest::writeFile(dir.filePath("HelpIds.txt"),
                      "10308=https://example.org/toolbox\n10400 = https://example.org/grid\n10500=\n");
    TfKalvoraToolBox tb;
    tb.InitHelpIds(dir.path());
    EXPECT_EQ(tb.HelpURL(10400), "https://example.org/grid");
    EXPECT_EQ(tb.HelpURL(10500), "https://example.org/toolbox") << "an empty page falls back to the window's";
    // An id that the file does not list gets the same fallback as an empty page.
    EXPECT_EQ(tb.HelpURL(1), "https://example.org/toolbox");
    // Loading from a folder that does not exist drops the earlier entries. With the fallback page
    // gone too, even 10308 yields an empty string.
    tb.InitHelpIds(dir.filePath("none"));
    EXPECT_EQ(tb.HelpURL(10308), QString());
}

#include "qmGrid.h"

// Runs the export command twice with the same grid and changes just the file name the dialog
// answers: first a new file, then the source itself.
TEST(ToolboxWindow, GridExportWritesAnotherFormatAndNeverItsOwnFile)
{
    QTemporaryDir dir;
    QStringList messages;
    // Messages are collected as well as answered, so the exact list can be compared; a second,
    // unexpected message would fail the test too.
    auto oldMsg = SetMessageDlgHandler([&](const QString &t, TMsgDlgType, TMsgDlgButtons) {
        messages << t;
        return TModalResult::mrOk;
    });
    const QString src = Grid(dir, "src.grd", 7);
    const QString out = dir.filePath("out.asc");
    // The dialog handler captures this by reference, so assigning to it later changes the next
    // answer without a new handler.
    QString answer = out;
    // Takes the place of the save dialog. Returning true stands for accepting it, with the file
    // name and filter filled in as a user would.
    auto oldDlg = TGrid::SetExportSaveDialogHandler([&](TGrid::TExportSaveDialog &d) {
        EXPECT_EQ(d.Title, "Export 2D Grid");
        d.FileName = answer;
        d.FilterIndex = 3; // ArcInfo ASCII
        return true;
    });
    TfKalvoraToolBox tb;
    auto *item = dynamic_cast<TekToolboxItemGrid *>(tb.AddFile(src, false));
    ASSERT_NE(item, nullptr);
    tb.PrepareShow();
    tb.ItemList()->item(1)->setSelected(true);
    tb.UpdateActions();
    // A disabled QAction ignores trigger(), so without this check a wrong state would show up
    // later as a missing message or file.
    ASSERT_TRUE(tb.Action("aExport")->isEnabled());
    tb.Action("aExport")->trigger();
    EXPECT_EQ(messages, QStringList{"Export complete: " + out});
    // The export needs the values, but the listed item must not be left holding them; either a
    // header-only grid or one without values is accepted.
    EXPECT_TRUE(item->Grid()->HeaderOnly() || !item->Grid()->HasValues());
    // Both files are read back through GDAL, not through the program's own reader. The values 7 to
    // 12 are whole numbers, so the text format keeps them exactly and needs no tolerance.
    const gridgdal::TRaster a = gridgdal::Read(src), b = gridgdal::Read(out);
    ASSERT_EQ(a.Values.size(), b.Values.size());
    for (size_t i = 0; i < a.Values.size(); ++i)
        EXPECT_DOUBLE_EQ(a.Values[i], b.Values[i]) << i;
    // Its own file is refused.
    messages.clear();
    answer = src;
    // The bytes are kept before the second try, because a refusal that came after the file had
    // been opened for writing could already have damaged it.
    const QByteArray before = kvtest::readFile(src);
    tb.Action("aExport")->trigger();
    EXPECT_EQ(messages, QStringList{"Can not overwrite!"});
    EXPECT_EQ(kvtest::readFile(src), before);
    TGrid::SetExportSaveDialogHandler(oldDlg);
    SetMessageDlgHandler(oldMsg);
}

#include "kvGisViewerWnd.h"
#include "qmColorScale.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The extent of a raster as gdalinfo reports it (its corner coordinates).
TkvGisExtent GdalInfoExtent(const QString &AFile)
{
    // Runs the external program and picks the lower left and upper right corners from its JSON,
    // which for these north-up rasters are the minimum and maximum. If the program fails, an empty
    // extent is returned.
    QString out;
    if (kvtest::runProgram("gdalinfo", {"-json", AFile}, &out) != 0)
        return TkvGisExtent::Empty();
    const QJsonObject c = QJsonDocument::fromJson(out.toUtf8()).object().value("cornerCoordinates").toObject();
    const QJsonArray ll = c.value("lowerLeft").toArray(), ur = c.value("upperRight").toArray();
    return {ll.at(0).toDouble(), ll.at(1).toDouble(), ur.at(0).toDouble(), ur.at(1).toDouble()};
}

// Checks the four sides with EXPECT, not ASSERT, so one run reports each side that differs. AWhat
// tells the calls apart in the output.
void ExpectSameExtent(const TkvGisExtent &A, const TkvGisExtent &B, const char *AWhat)
{
    EXPECT_NEAR(A.XMin, B.XMin, 1e-9) << AWhat;
    EXPECT_NEAR(A.YMin, B.YMin, 1e-9) << AWhat;
    EXPECT_NEAR(A.XMax, B.XMax, 1e-9) << AWhat;
    EXPECT_NEAR(A.YMax, B.YMax, 1e-9) << AWhat;
}

// A grid of one value everywhere, so that its colour on the map is known.
QString FlatGrid(const QTemporaryDir &ADir, const QString &AName, const char *ADriver, double AX0, double AY0,
                 double AValue)
{
    gridgdal::TRaster r;
    r.NX = 10;
    r.NY = 10;
    // The origin is the upper left corner, and ten cells of 10 units run right and down from it.
    // With AX0 = 1000 and AY0 = 2100 the grid covers 1000 to 1100 in X and 2000 to 2100 in Y.
    r.GT[0] = AX0;
    r.GT[1] = 10;
    r.GT[3] = AY0;
    r.GT[5] = -10;
    r.Values.assign(100, AValue);
    r.Values[99] = AValue + 1; // a value range, for the grey scale
    const QString p = ADir.filePath(AName);
    gridgdal::Write(ADriver, p, r);
    return p;
}

// Finds the row by the item's full path and returns -1 if there is none. Heading rows have no
// item, hence the null test. Callers look the row up anew, since rows shift when files are added
// or removed.
int RowOf(TfKalvoraToolBox &ATb, const QString &AFile)
{
    for (int r = 0; r < ATb.ItemList()->count(); ++r)
        if (TekToolboxItem *i = ATb.RowItem(r); i && i->FileName() == AFile)
            return r;
    return -1;
}

// Renders the canvas at the moment of the call, so a colour read from the result reflects the
// current layers without waiting for a paint event.
QImage Picture(TkvGisViewerWnd *ACanvas)
{
    return ACanvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST(ToolboxMap, ShownItemsAreLayersOfTheCanvasWithGdalsExtent)
{
    // The extents are compared with what gdalinfo prints, so without that program the test is
    // skipped and not failed.
    if (!kvtest::haveProgram("gdalinfo"))
        GTEST_SKIP() << "needs gdalinfo";
    QTemporaryDir dir;
    auto old = SetMessageDlgHandler([](const QString &, TMsgDlgType, TMsgDlgButtons) { return TModalResult::mrOk; });
    TfKalvoraToolBox tb;
    tb.resize(900, 600);
    tb.show();
    // One grid for each of three GDAL formats. The third has a fractional origin, which would
    // expose rounding when the header is read or written.
    const struct
    {
        const char *Name, *Driver;
        double X0, Y0;
    } grids[] = {
        {"s7.grd", "GS7BG", 1000, 2100},
        {"sa.grd", "GSAG", 1050, 2050},
        {"arc.asc", "AAIGrid", 500000.5, 6100030.25},
    };
    QStringList files;
    for (const auto &g : grids)
        files << FlatGrid(dir, QString::fromLatin1(g.Name), g.Driver, g.X0, g.Y0, 5);
    for (const QString &f : files)
        ASSERT_NE(tb.AddFile(f, false), nullptr);
    const QString csv = dir.filePath("pts.csv");
    kvtest::writeFile(csv, "X;Y\n1000;2000\n1090.5;2095\n");
    tb.FileSaved(nullptr, csv); // listed configured and shown at once
    tb.PrepareShow();
    TkvGisViewer *canvas = tb.MapCanvas()->Viewer();
    // Adding the grids through AddFile lists them unchecked, so the text file is the single layer
    // so far.
    ASSERT_EQ(canvas->ItemCount(), 1) << "the written text file is shown";
    EXPECT_TRUE(canvas->Item(0)->IsVector());
    const TkvGisExtent pts = canvas->Item(0)->Extent();
    ExpectSameExtent(pts, {1000, 2000, 1090.5, 2095}, "points");

    // Checking a row adds the item's layer, with the extent GDAL reports.
    for (const QString &f : files) {
        SCOPED_TRACE(f.toStdString());
        const int row = RowOf(tb, f);
        // Row 0 is a heading and -1 means not found, so a valid file row is greater than 0.
        ASSERT_GT(row, 0);
        tb.ItemList()->item(row)->setCheckState(Qt::Checked);
        TekToolboxItem *item = tb.RowItem(row);
        ASSERT_TRUE(item->GISLayerVisible());
        // The highest index on the canvas is the top layer.
        EXPECT_EQ(canvas->Item(canvas->ItemCount() - 1), item->GISLayer()) << "a new layer goes on top";
        EXPECT_EQ(item->GISLayer()->Caption, QFileInfo(f).fileName());
        ExpectSameExtent(item->GISLayer()->Extent(), GdalInfoExtent(f), "layer extent");
    }
    EXPECT_EQ(canvas->ItemCount(), 4);

    // Unchecking takes the layer off the canvas; checking again puts it on top.
    const int row1 = RowOf(tb, files[0]);
    // Four layers were on: the points and three grids. Taking s7.grd off leaves three, and the
    // loop makes sure it is that one that went.
    tb.ItemList()->item(row1)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(tb.RowItem(row1)->GISLayerVisible());
    EXPECT_EQ(canvas->ItemCount(), 3);
    for (int i = 0; i < canvas->ItemCount(); ++i)
        EXPECT_NE(canvas->Item(i)->Caption, "s7.grd");
    // "Hide Map Layers" on a selection.
    tb.ItemList()->clearSelection();
    // Hiding arc.asc and the points leaves just sa.grd. Showing the same selection brings back
    // two, so the count is 3 and not 4: s7.grd was not selected and stays off.
    tb.ItemList()->item(RowOf(tb, files[2]))->setSelected(true);
    tb.ItemList()->item(RowOf(tb, csv))->setSelected(true);
    tb.UpdateActions();
    tb.Action("aItemHideSelected")->trigger();
    EXPECT_EQ(canvas->ItemCount(), 1);
    EXPECT_EQ(tb.ItemList()->item(RowOf(tb, csv))->checkState(), Qt::Unchecked);
    tb.Action("aItemShowSelected")->trigger();
    EXPECT_EQ(canvas->ItemCount(), 3);
    // The item editors of a later step are off and say why.
    EXPECT_FALSE(tb.Action("aItemProperties")->isEnabled());
    EXPECT_FALSE(tb.Action("aItemProperties")->toolTip().isEmpty());
    SetMessageDlgHandler(old);
}

// Checks the drawn picture as well as the layer list, by reading the colour of one point while
// layers are shown, moved, rebuilt and hidden.
TEST(ToolboxMap, OrderVisibilityAndZoomReachTheCanvas)
{
    QTemporaryDir dir;
    auto old = SetMessageDlgHandler([](const QString &, TMsgDlgType, TMsgDlgButtons) { return TModalResult::mrOk; });
    TfKalvoraToolBox tb;
    tb.resize(900, 600);
    tb.show();
    // Two overlapping grids and one apart; the values set their colours.
    const QString low = FlatGrid(dir, "low.grd", "GS7BG", 0, 100, 1);
    const QString high = FlatGrid(dir, "high.grd", "GS7BG", 50, 150, 1);
    const QString apart = FlatGrid(dir, "apart.grd", "GS7BG", 1000, 1100, 1);
    for (const QString &f : {low, high, apart})
        tb.AddFile(f, false);
    tb.PrepareShow();
    auto *lowItem = dynamic_cast<TekToolboxItemGrid *>(tb.RowItem(RowOf(tb, low)));
    auto *highItem = dynamic_cast<TekToolboxItemGrid *>(tb.RowItem(RowOf(tb, high)));
    ASSERT_TRUE(lowItem && highItem);
    // Different colours (colour values hold red in the low byte): the low grid red, the high one blue.
    for (auto [item, color] : {std::pair{lowItem, 0x0000FF}, std::pair{highItem, 0xFF0000}}) {
        // Two nodes of one colour at -100 and 100 enclose the grid values 1 and 2, so the whole
        // grid is painted in that colour. This is set before the layers are first shown.
        item->ColorScale()->ColorNodes().Clear();
        item->ColorScale()->ColorNodes().AddNew(-100, color);
        item->ColorScale()->ColorNodes().AddNew(100, color);
    }
    TkvGisViewerWnd *canvas = tb.MapCanvas();
    TkvGisViewer *gis = canvas->Viewer();

    // The first layer shown is shown whole.
    tb.ItemList()->item(RowOf(tb, low))->setCheckState(Qt::Checked);
    const TkvGisExtent v1 = gis->VisibleExtent();
    EXPECT_LE(v1.XMin, 0 + 1e-6);
    EXPECT_GE(v1.XMax, 100 - 1e-6);
    EXPECT_LE(v1.YMin, 0 + 1e-6);
    EXPECT_GE(v1.YMax, 100 - 1e-6);
    // The canvas rarely has the shape of the grid, so just one side of the view can match its 100
    // units; the other shows more.
    EXPECT_TRUE(std::abs(v1.Width() - 100) < 1e-6 || std::abs(v1.Height() - 100) < 1e-6) << "fitted to it";
    // A second does not move the view.
    tb.ItemList()->item(RowOf(tb, high))->setCheckState(Qt::Checked);
    const TkvGisExtent v2 = gis->VisibleExtent();
    EXPECT_NEAR(v2.XMin, v1.XMin, 1e-6);
    EXPECT_NEAR(v2.YMax, v1.YMax, 1e-6);
    EXPECT_NEAR(v2.Width(), v1.Width(), 1e-6);

    // In the overlap the top layer is seen.
    const QPointF overlap = gis->MapToScreen({75, 75});
    // The mask drops the alpha byte. Pixels hold red in the high byte, the reverse of the colour
    // values set above, so blue was set as 0xFF0000 and is read here as 0x0000FF.
    auto colorAt = [&](const QPointF &p) { return Picture(canvas).pixel(p.toPoint()) & 0xFFFFFF; };
    EXPECT_EQ(colorAt(overlap), 0x0000FFu) << "the high grid is on top";
    // The canvas's order is the map's.
    tb.Map().Move(highItem->GISLayer(), 0);
    EXPECT_EQ(tb.Map().IndexOf(highItem->GISLayer()), 0);
    EXPECT_EQ(gis->IndexOf(highItem->GISLayer()), 0);
    EXPECT_EQ(colorAt(overlap), 0xFF0000u) << "the low grid is on top now";

    // Rebuilding a layer keeps its place.
    tb.ItemList()->item(RowOf(tb, apart))->setCheckState(Qt::Checked);
    // The order before the rebuild is high 0, low 1, apart 2. The rebuilt layer must return to
    // index 1 and not go on top like a newly checked one. Its pointer is asked for again
    // afterwards, not kept across the call.
    lowItem->UpdateGISLayer(false);
    ASSERT_TRUE(lowItem->GISLayerVisible());
    EXPECT_EQ(gis->IndexOf(lowItem->GISLayer()), 1);
    EXPECT_EQ(gis->ItemCount(), 3);

    // A hidden layer is no longer drawn.
    tb.ItemList()->item(RowOf(tb, low))->setCheckState(Qt::Unchecked);
    EXPECT_EQ(colorAt(overlap), 0x0000FFu);
    tb.ItemList()->item(RowOf(tb, high))->setCheckState(Qt::Unchecked);
    // The third grid is still on the map, but it does not cover this point, so nothing is left to
    // draw here.
    EXPECT_EQ(colorAt(overlap), 0xFFFFFFu) << "background";
    SetMessageDlgHandler(old);
}

TEST(ToolboxMap, SelectedGridsAreFramed)
{
    QTemporaryDir dir;
    TfKalvoraToolBox tb;
    tb.resize(900, 600);
    tb.show();
    const QString a = FlatGrid(dir, "a.grd", "GS7BG", 0, 100, 1);
    const QString b = FlatGrid(dir, "b.grd", "GS7BG", 200, 300, 1);
    tb.AddFile(a, false);
    tb.AddFile(b, false);
    tb.PrepareShow();
    tb.ItemList()->item(RowOf(tb, a))->setCheckState(Qt::Checked);
    tb.ItemList()->item(RowOf(tb, b))->setCheckState(Qt::Checked);
    TkvGisViewer *gis = tb.MapCanvas()->Viewer();
    // Sets the view by hand so that both grids, 0 to 100 and 200 to 300, lie inside it with a
    // margin and the frame's edge is on screen.
    gis->SetVisibleExtent({-50, -50, 350, 350});
    auto *itemB = dynamic_cast<TekToolboxItemGrid *>(tb.RowItem(RowOf(tb, b)));
    // The frame runs through the grid's corner nodes: a point on its left edge.
    const QPoint edge =
        gis->MapToScreen({itemB->Grid()->MinX(), (itemB->Grid()->MinY() + itemB->Grid()->MaxY()) / 2}).toPoint();
    // Looks one pixel to either side of the edge as well, since rounding to whole pixels can put
    // the line next to the computed point.
    auto limeNear = [&] {
        const QImage img = Picture(tb.MapCanvas());
        for (int dx = -1; dx <= 1; ++dx)
            if ((img.pixel(edge + QPoint(dx, 0)) & 0xFFFFFF) == 0x00FF00u)
                return true;
        return false;
    };
    // Taken before the selection, this shows that the lime found later comes from the frame and
    // not from the grid's own colours.
    EXPECT_FALSE(limeNear());
    tb.ItemList()->item(RowOf(tb, b))->setSelected(true);
    EXPECT_TRUE(limeNear()) << "selecting the row frames the grid";
    tb.ItemList()->clearSelection();
    EXPECT_FALSE(limeNear());
}

TEST(ToolboxMap, ThreeDGridShowsItsMiddleNodeLayer)
{
    QTemporaryDir dir;
    TGrid g;
    // The nodes run from 0 to 90 in X, 0 to 45 in Y and 0 to 8 in Z, with 10, 10 and 9 of them, so
    // they stand 10, 5 and 1 apart. Each value is z * 100 + x, which makes the node layer readable
    // from the value.
    g.InitGrid(0, 0, 0, 90, 45, 8, 10, 10, 9, TGridValueType::gvtDouble);
    for (int z = 0; z < 9; ++z)
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                g.SetValue(x, y, z, z * 100 + x);
    const QString path = dir.filePath("block.grd3");
    g.SaveGRD3(path);
    TfKalvoraToolBox tb;
    auto *item = dynamic_cast<TekToolboxItemGrid *>(tb.AddFile(path, false));
    ASSERT_NE(item, nullptr);
    // The middle of nine node layers, 0 to 8, is 4. It is chosen on adding, before the item is
    // shown.
    EXPECT_EQ(item->SliceIndex(), 4);
    tb.PrepareShow();
    tb.ItemList()->item(RowOf(tb, path))->setCheckState(Qt::Checked);
    ASSERT_TRUE(item->GISLayerVisible());
    const QString slice = item->GISLayer()->Path;
    EXPECT_TRUE(QFileInfo(slice).fileName().startsWith("Slice_4_block_")) << slice.toStdString();
    // The slice as GDAL reads it: node layer 4, the grid's nodes in X and Y.
    const gridgdal::TRaster r = gridgdal::Read(slice);
    ASSERT_EQ(r.NX, 10);
    ASSERT_EQ(r.NY, 10);
    // Column 3 of node layer 4 holds 4 * 100 + 3 = 403. The values do not depend on y, so the
    // check is not affected by whether rows count from the top or the bottom.
    EXPECT_DOUBLE_EQ(r.At(3, 0), 403);
    // The extent reaches half a cell beyond the outer nodes: 5 in X gives -5 to 95, and 2.5 in Y
    // gives -2.5 to 47.5.
    ExpectSameExtent(item->GISLayer()->Extent(), {-5, -2.5, 95, 47.5}, "cells around the nodes");
    auto *pixel = static_cast<TkvGisLayerPixel *>(item->GISLayer());
    // The range is that of the slice, 400 to 409, and not of the whole block, which runs from 0 to
    // 809.
    EXPECT_DOUBLE_EQ(pixel->GridMin(), 400);
    EXPECT_DOUBLE_EQ(pixel->GridMax(), 409);
}

// Two 3D grids of one file name from different folders: each slice goes to a
// file of its own and shows its own grid's values.
TEST(ToolboxMap, SlicesOfSameNamedGridsFromTwoFoldersKeepApart)
{
    QTemporaryDir dir;
    QStringList paths;
    // The offset tells the two grids apart by value and also picks the folder. The file name is
    // the same in both, so a slice name built from it alone would collide.
    for (const int offset : {0, 5000}) {
        TGrid g;
        g.InitGrid(0, 0, 0, 90, 45, 8, 10, 10, 3, TGridValueType::gvtDouble);
        for (int z = 0; z < 3; ++z)
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 10; ++x)
                    g.SetValue(x, y, z, offset + z * 100 + x);
        const QString folder = dir.filePath(offset ? "second" : "first");
        QDir().mkpath(folder);
        paths << QDir(folder).filePath("block.grd3");
        g.SaveGRD3(paths.last());
    }
    TfKalvoraToolBox tb;
    std::vector<TekToolboxItemGrid *> items;
    for (const QString &p : paths) {
        items.push_back(dynamic_cast<TekToolboxItemGrid *>(tb.AddFile(p, false)));
        ASSERT_NE(items.back(), nullptr);
    }
    tb.PrepareShow();
    // Both slices are made before either file is read, so a second one written over the first
    // would be noticed.
    for (const QString &p : paths)
        tb.ItemList()->item(RowOf(tb, p))->setCheckState(Qt::Checked);
    ASSERT_TRUE(items[0]->GISLayerVisible() && items[1]->GISLayerVisible());
    // The middle of three node layers is 1, so column 3 reads 103 in the first grid and 5000 + 103
    // = 5103 in the second.
    const QString s0 = items[0]->GISLayer()->Path, s1 = items[1]->GISLayer()->Path;
    EXPECT_NE(s0, s1);
    // Each slice file as GDAL reads it: node layer 1 of its own grid.
    EXPECT_DOUBLE_EQ(gridgdal::Read(s0).At(3, 0), 103);
    EXPECT_DOUBLE_EQ(gridgdal::Read(s1).At(3, 0), 5103);
}

#include "ekToolboxCSVEditor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Plays the user's part on the next modal window once it is shown.
void AnswerNextModalOfCsvTest(std::function<void(QWidget *)> AAnswer, int ATries = 3000)
{
    // Has to be called before the action that opens the window, because that action blocks; the
    // timer then fires in the window's own event loop. It looks every 10 ms and starts itself
    // again until a modal window is up, giving up quietly after about 30 seconds. The answer must
    // close the window, or the blocked call does not return.
    QTimer::singleShot(10, qApp, [AAnswer = std::move(AAnswer), ATries]() mutable {
        if (QWidget *w = QApplication::activeModalWidget()) {
            AAnswer(w);
            return;
        }
        if (ATries > 0)
            AnswerNextModalOfCsvTest(std::move(AAnswer), ATries - 1);
    });
}

QStringList CsvComboItems(const QComboBox *ABox)
{
    QStringList r;
    for (int i = 0; i < ABox->count(); ++i)
        r << ABox->itemText(i);
    return r;
}

} // namespace

TEST(ToolboxCsvEditor, ColumnsAreOfferedByTheirKindWithTheDefaultNames)
{
    QTemporaryDir dir;
    // Numeric and Ids are the choices a box must offer, while X to ID are the names that must be
    // preselected. An empty string stands for no column.
    struct Case
    {
        const char *Text;
        QStringList Numeric, Ids;
        QString X, Y, Z, V, ID;
    } cases[] = {
        // The Part's first edge case: X and Y both on the first numeric column.
        {"ID;Easting;Northing;Elevation;Value\nA;1.5;2.5;3.5;4.5\nB;2.5;3.5;4.5;5.5\n",
         {"Easting", "Northing", "Elevation", "Value"},
         {"", "ID"},
         "Easting",
         "Easting",
         "",
         "Value",
         "ID"},
        // A text column is only an ID; an integer column is offered everywhere.
        {"Name;X;Y;Z;N\nA;1.5;2.5;3;7\nB;2;3;4;8\n",
         {"X", "Y", "Z", "N"},
         {"", "Name", "Z", "N"},
         "X",
         "Y",
         "Z",
         "",
         ""},
    };
    int n = 0;
    for (const Case &c : cases) {
        // Each case gets a file of its own, t1.csv and t2.csv, so nothing read for one can serve
        // the other.
        const QString file = dir.filePath(QStringLiteral("t%1.csv").arg(++n));
        kvtest::writeFile(file, c.Text);
        // The editor works on a bare item here; neither a toolbox window nor a map is needed to
        // fill its boxes.
        TekToolboxItemCSV item;
        item.SetFileName(file);
        TfToolboxCSVEditor editor;
        editor.ToolboxItemCSV = &item;
        editor.UpdateControls();
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(CsvComboItems(editor.cbX), c.Numeric);
        // Z has a blank entry ahead of the numeric columns and X has none, so Z can be left out
        // but X cannot. In the second case X and Y are missing from the ID list because 1.5 and
        // 2.5 are no integers, while Z and N qualify.
        EXPECT_EQ(CsvComboItems(editor.cbZ), QStringList{QString()} + c.Numeric);
        EXPECT_EQ(CsvComboItems(editor.cbID), c.Ids);
        EXPECT_EQ(editor.cbX->currentText(), c.X);
        EXPECT_EQ(editor.cbY->currentText(), c.Y);
        EXPECT_EQ(editor.cbZ->currentText(), c.Z);
        EXPECT_EQ(editor.cbValue->currentText(), c.V);
        EXPECT_EQ(editor.cbID->currentText(), c.ID);
    }
}

TEST(ToolboxCsvEditor, RefreshRereadsWithTheNewDelimiterAndOkConfiguresTheItem)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("comma.csv"));
    kvtest::writeFile(file, "X,Y,Depth\n0,0,1\n10,0,2\n10,10,3\n");
    // The map outlives the item, which takes its layer off the map when it goes.
    TGIS_Viewer map;
    TekToolboxItemCSV item;
    item.SetFileName(file);
    TfToolboxCSVEditor editor;
    editor.ToolboxItemCSV = &item;
    editor.UpdateControls();
    EXPECT_EQ(CsvComboItems(editor.cbX), QStringList()) << "read with ';' the file has no numeric column";
    editor.eDelimiter->setText(QStringLiteral(","));
    // Refresh reads the file again with the comma and stores that in the item, but does not
    // configure it; that waits for UpdateItem.
    editor.RefreshClick();
    EXPECT_EQ(item.Delimiter, u',') << "Refresh keeps the format in the item";
    EXPECT_FALSE(item.Configured());
    EXPECT_EQ(CsvComboItems(editor.cbX), QStringList({"X", "Y", "Depth"}));
    editor.cbZ->setCurrentText(QStringLiteral("Depth"));
    // The button ids in the group are the values of the geometry enum, so the cast finds the
    // polygon's button.
    editor.rgGeometry->button(int(TekGeometryType::gtPolygon))->click();
    editor.UpdateItem();
    EXPECT_TRUE(item.Configured());
    // X was not touched in the editor: it was preselected by its name. The file has no value or ID
    // column, so those two names stay empty.
    EXPECT_EQ(item.FieldNameX, QStringLiteral("X"));
    EXPECT_EQ(item.FieldNameZ, QStringLiteral("Depth"));
    EXPECT_EQ(item.FieldNameV, QString());
    EXPECT_EQ(item.FieldNameID, QString());
    EXPECT_EQ(item.GeometryType(), TekGeometryType::gtPolygon);
    // The polygon goes through all rows.
    item.SetGIS(&map);
    item.UpdateGISLayer(true);
    auto *layer = dynamic_cast<TkvGisLayerVector *>(item.GISLayer());
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->ShapeCount(), 1);
    EXPECT_EQ(layer->Shape(0)->ShapeType, TkvGisShapeType::stPolygon);
    ASSERT_EQ(layer->Shape(0)->Points.size(), 3u);
    EXPECT_DOUBLE_EQ(layer->Shape(0)->Points[2].Y, 10);
}

TEST(ToolboxCsvEditor, CheckingATextFileAsksForItsColumnsAndCancelLeavesItUnchecked)
{
    QTemporaryDir dir;
    auto old = SetMessageDlgHandler([](const QString &, TMsgDlgType, TMsgDlgButtons) { return TModalResult::mrOk; });
    TfKalvoraToolBox tb;
    const QString csv = dir.filePath("pts.csv");
    kvtest::writeFile(csv, "ID;X;Y;Z\n1;5;6;1\n2;7;8;2\n");
    ASSERT_NE(tb.AddFile(csv, false), nullptr);
    tb.PrepareShow();
    QListWidget *list = tb.ItemList();
    ASSERT_EQ(list->count(), 2);
    // Cancelled: the row bounces back unchecked and nothing is drawn.
    bool asked = false;
    // Set up before the check mark, since checking an unconfigured text file opens the editor and
    // does not return until it is closed. The type of the window is recorded so that another
    // dialog cannot pass for the editor.
    AnswerNextModalOfCsvTest([&](QWidget *w) {
        asked = qobject_cast<TfToolboxCSVEditor *>(w) != nullptr;
        if (auto *d = qobject_cast<QDialog *>(w))
            d->reject();
    });
    list->item(1)->setCheckState(Qt::Checked);
    EXPECT_TRUE(asked);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(tb.Map().Count(), 0);
    // "Properties..." is the same editor; OK configures and the check shows the points.
    list->item(1)->setSelected(true);
    tb.UpdateActions();
    QAction *props = tb.Action(QStringLiteral("aItemProperties"));
    ASSERT_TRUE(props->isEnabled());
    // Just OK is pressed: the preselected X and Y are enough to configure the item.
    AnswerNextModalOfCsvTest([](QWidget *w) {
        if (auto *b = w->findChild<QPushButton *>(QStringLiteral("bOK")))
            b->click();
    });
    props->trigger();
    auto *item = dynamic_cast<TekToolboxItemCSV *>(tb.RowItem(1));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->Configured());
    // No answer is set up this time. A configured item must go straight to the map; an editor
    // opening here would block the test.
    list->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
    ASSERT_EQ(tb.Map().Count(), 1);
    auto *layer = dynamic_cast<TkvGisLayerVector *>(tb.Map().Items(0));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->ShapeCount(), 2);
    // A text file that is gone says so.
    QStringList messages;
    // The return value is dropped on purpose: it is the handler set above, while old still holds
    // the one from before the test.
    SetMessageDlgHandler([&](const QString &t, TMsgDlgType, TMsgDlgButtons) {
        messages << t;
        return TModalResult::mrOk;
    });
    QFile::remove(csv);
    // The item outlives its file. Opening the editor must end in the message, as no answer is
    // waiting for a dialog.
    item->ShowEditor();
    EXPECT_EQ(messages, QStringList{QStringLiteral("File does not exist: ") + csv});
    SetMessageDlgHandler(old);
}

// The command walk over the toolbox window: with a grid, a text file and a
// probe log listed, each selected in turn, every enabled command runs a
// handler and every tool without work names what is missing.
TEST(ToolboxWindow, EveryCommandRunsOrNamesWhatIsMissing)
{
    QTemporaryDir dir;
    auto old = SetMessageDlgHandler([](const QString &, TMsgDlgType, TMsgDlgButtons) { return TModalResult::mrOk; });
    TfKalvoraToolBox tb;
    const QString grid = Grid(dir, "g1.grd", 1);
    const QString csv = dir.filePath("pts.csv");
    kvtest::writeFile(csv, "ID;X;Y;Z;Value\n1;0;0;1;5\n");
    const QString inf = dir.filePath("p.inf");
    kvtest::writeFile(inf, "LOG END DEPTH: 1 2 3 4 5\n");
    for (const QString &f : {grid, csv, inf})
        tb.AddFile(f, false);
    tb.PrepareShow();
    TCommandWalk walk;
    tb.UpdateActions();
    // The first round has no row selected, so commands that need an item must be off and name what
    // they lack.
    walk.Check(QStringLiteral("toolbox"), QStringLiteral("nothing"), WalkCommandsOf(&tb));
    for (const QString &f : {grid, csv, inf}) {
        const int row = RowOf(tb, f);
        ASSERT_GE(row, 0) << f.toStdString();
        tb.ItemList()->setCurrentRow(row);
        // The walk reads the state of the commands, so they have to be updated for the new row
        // first.
        tb.UpdateActions();
        walk.Check(QStringLiteral("toolbox"), QFileInfo(f).fileName(), WalkCommandsOf(&tb));
    }
    EXPECT_TRUE(walk.Write(QDir(kvtest::binDir()).absoluteFilePath(QStringLiteral("../command-walk-toolbox.txt"))));
    // The faults are joined into the failure text, so one run names them together instead of
    // stopping at the first.
    EXPECT_TRUE(walk.Faults().isEmpty()) << walk.Faults().join(QLatin1Char('\n')).toStdString();
    SetMessageDlgHandler(old);
}

// The pressing walk over the toolbox window: with a grid, a text file and a
// probe log listed, each selected in turn, every enabled command is pressed,
// its dialogs answered with Cancel and then with OK, and none throws or shows
// an error that is no refusal.
TEST(ToolboxCommandPress, EveryEnabledCommandOfEachItem)
{
    QTemporaryDir dir;
    TfKalvoraToolBox tb;
    const QString grid = Grid(dir, "g1.grd", 1);
    const QString csv = dir.filePath("pts.csv");
    kvtest::writeFile(csv, "ID;X;Y;Z;Value\n1;0;0;1;5\n");
    const QString inf = dir.filePath("p.inf");
    kvtest::writeFile(inf, "LOG END DEPTH: 1 2 3 4 5\n");
    for (const QString &f : {grid, csv, inf})
        tb.AddFile(f, false);
    tb.PrepareShow();
    tb.show();
    TCommandPress press;
    // Records the windows open before the first press, so the clean-up can tell them from those a
    // command opens.
    const QWidgetList before = QApplication::topLevelWidgets();
    // Runs after a press and closes visible windows that are new, apart from the toolbox and
    // menus, so one command's window does not stay open for the next. The commands are then
    // updated, since the press may have changed the list or the selection.
    press.AfterPress = [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != &tb && w->isVisible() && !before.contains(w) && !qobject_cast<QMenu *>(w))
                w->close();
        tb.UpdateActions();
    };
    for (const QString &f : {grid, csv, inf}) {
        const int row = RowOf(tb, f);
        // A pressed command may have taken the file out of the list, so a missing row is passed
        // over here and is no failure.
        if (row < 0)
            continue;
        tb.ItemList()->setCurrentRow(row);
        tb.UpdateActions();
        press.Press(QStringLiteral("toolbox"), QFileInfo(f).fileName(), WalkCommandsOf(&tb));
    }
    EXPECT_TRUE(press.Write(QDir(kvtest::binDir()).absoluteFilePath(QStringLiteral("../command-press-toolbox.txt"))));
    // With nothing pressed the fault list would be empty too, so this keeps an idle run from
    // passing.
    EXPECT_FALSE(press.Rows().empty());
    EXPECT_TRUE(press.Faults().isEmpty()) << press.Faults().join(QLatin1Char('\n')).toStdString();
}

// "Text Editor..." of the item list shows the selected item's file in the
// program's text viewer (the scene's user-interface service of the toolbox
// program); the command waits for a file that exists.
TEST(ToolboxWindow, TextEditorCommandShowsTheItemsFileInTheTextViewer)
{
    QTemporaryDir dir;
    auto old = SetMessageDlgHandler([](const QString &, TMsgDlgType, TMsgDlgButtons) { return TModalResult::mrOk; });
    TfKalvoraToolBox tb;
    const QString csv = dir.filePath("wells.csv");
    kvtest::writeFile(csv, "ID;X;Y;Z\n1;5;6;1\n");
    ASSERT_NE(tb.AddFile(csv, false), nullptr);
    tb.PrepareShow();
    QListWidget *list = tb.ItemList();
    ASSERT_EQ(list->count(), 2);
    list->item(1)->setSelected(true);
    tb.UpdateActions();
    QAction *text = tb.Action(QStringLiteral("aItemTextEditor"));
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(text->isEnabled()) << text->toolTip().toStdString();
    QString shown, caption;
    // The text and name are copied while the viewer is open, as it may be gone once trigger()
    // returns. The close stands outside the test of the type, so a different modal window is
    // closed as well and the test then fails on the empty strings instead of hanging.
    AnswerNextModalOfCsvTest([&](QWidget *w) {
        if (auto *viewer = qobject_cast<TfTextEditor *>(w)) {
            shown = viewer->Memo->toPlainText();
            caption = viewer->FileName();
        }
        w->close();
    });
    text->trigger();
    EXPECT_EQ(caption, csv);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("ID;X;Y;Z"))) << shown.toStdString();
    // Once the file is gone the command is off.
    QFile::remove(csv);
    // The command learns of the missing file through this update, with the row still selected.
    tb.UpdateActions();
    EXPECT_FALSE(text->isEnabled());
    SetMessageDlgHandler(old);
}
