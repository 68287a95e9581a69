// The toolbox window's item list: categories, adding twice, removing, actions.
#include "../../shared/GridGdal.h"
#include "ekKalvoraToolBox.h"
#include "kvUserQuestion.h"

#include "TestUtils.h"

#include <QAction>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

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

QStringList Rows(QListWidget *AList)
{
    QStringList r;
    for (int i = 0; i < AList->count(); ++i)
        r << QFileInfo(AList->item(i)->text()).fileName();
    return r;
}

} // namespace

TEST(ToolboxWindow, CategoriesAddingTwiceAndRemoving)
{
    QTemporaryDir dir;
    auto old = SetMessageDlgHandler([](const QString &, TMsgDlgType, TMsgDlgButtons) { return TModalResult::mrOk; });
    TfKalvoraToolBox tb;
    const QString g1 = Grid(dir, "g1.grd", 1), g2 = Grid(dir, "g2.grd", 10);
    const QString csv = dir.filePath("pts.csv");
    kvtest::writeFile(csv, "ID;X;Y;Z;Value\n1;0;0;1;5\n");
    const QString mdb = dir.filePath("wells.MDB");
    kvtest::writeFile(mdb, "not read");
    const QString inf = dir.filePath("p.inf");
    kvtest::writeFile(inf, "LOG END DEPTH: 1 2 3 4 5\n");
    kvtest::writeFile(dir.filePath("ignored.xyz"), "x");
    for (const QString &f : {mdb, inf, csv, g2, g1, dir.filePath("ignored.xyz")})
        tb.AddFile(f, false);
    tb.PrepareShow();
    EXPECT_EQ(Rows(tb.ItemList()),
              QStringList({"2D Grid Files", "g2.grd", "g1.grd", "Text Files (*.csv, *.txt)", "pts.csv", "GeoProbe INF",
                           "p.inf", "Jupiter Well Database", "wells.MDB"}));
    // A text file is re-read, a grid is not added again.
    EXPECT_NE(tb.AddFile(csv, false), nullptr);
    EXPECT_EQ(tb.AddFile(g1, false), nullptr);
    EXPECT_NE(tb.AddFile(g1, true), nullptr);
    tb.RefreshItemList();
    EXPECT_EQ(tb.ItemList()->count(), 9);

    // Only probe logs selected: they can be exported.
    tb.ItemList()->item(6)->setSelected(true);
    tb.UpdateActions();
    EXPECT_TRUE(tb.Action("aExport")->isEnabled());
    EXPECT_FALSE(tb.Action("aCalcWellQuality")->isEnabled());
    EXPECT_FALSE(tb.Action("aCalcWellQuality")->toolTip().isEmpty());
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
    tb.ItemList()->item(4)->setSelected(false);
    tb.RemoveSelectedItems();
    EXPECT_EQ(Rows(tb.ItemList()), QStringList({"2D Grid Files", "g1.grd", "Text Files (*.csv, *.txt)", "pts.csv",
                                                "GeoProbe INF", "p.inf"}));
    EXPECT_EQ(tb.ItemList()->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(tb.Map().Count(), 1);
    SetMessageDlgHandler(old);
}

TEST(ToolboxWindow, WrittenFilesComeBackIntoTheList)
{
    QTemporaryDir dir;
    TfKalvoraToolBox tb;
    const QString g1 = Grid(dir, "in.grd", 1);
    auto *src = dynamic_cast<TekToolboxItemGrid *>(tb.AddFile(g1, false));
    ASSERT_NE(src, nullptr);
    tb.PrepareShow();
    const QString out = Grid(dir, "out.grd", 100);
    tb.FileSaved(src, out);
    EXPECT_EQ(tb.ItemList()->count(), 3);
    EXPECT_EQ(tb.ItemList()->item(2)->checkState(), Qt::Checked) << "the written file is shown";
    const QString pts = dir.filePath("written.csv");
    kvtest::writeFile(pts, "X;Y\n1;2\n");
    tb.FileSaved(nullptr, pts);
    auto *csv = dynamic_cast<TekToolboxItemCSV *>(tb.RowItem(4));
    ASSERT_NE(csv, nullptr);
    EXPECT_TRUE(csv->Configured());
    EXPECT_EQ(csv->Delimiter, u';');
    tb.FileHide(nullptr, out);
    EXPECT_EQ(tb.ItemList()->item(2)->checkState(), Qt::Unchecked);
}

#include "ekTatukDialogs.h"

TEST(ToolboxLayers, CoordinateSystemChoice)
{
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
        TGIS_Layer layer(TGIS_LayerKind::lkGRD);
        layer.EPSG = 4326;
        int offered = 0;
        auto old = SetSelectCSHandler([&](int current, int &epsg) {
            offered = current;
            epsg = c.Chosen;
            return c.Ok;
        });
        EXPECT_EQ(Tatuk_SelectCS_Layer(&layer, c.Assign), c.Result);
        EXPECT_EQ(layer.EPSG, c.LayerAfter);
        EXPECT_EQ(offered, 4326) << "the dialog starts on the layer's system";
        SetSelectCSHandler(old);
    }
}

TEST(ToolboxWindow, HelpPagesFromHelpIds)
{
    QTemporaryDir dir;
    kvtest::writeFile(dir.filePath("HelpIds.txt"),
                      "10308=https://example.org/toolbox\n10400 = https://example.org/grid\n10500=\n");
    TfKalvoraToolBox tb;
    tb.InitHelpIds(dir.path());
    EXPECT_EQ(tb.HelpURL(10400), "https://example.org/grid");
    EXPECT_EQ(tb.HelpURL(10500), "https://example.org/toolbox") << "an empty page falls back to the window's";
    EXPECT_EQ(tb.HelpURL(1), "https://example.org/toolbox");
    tb.InitHelpIds(dir.filePath("none"));
    EXPECT_EQ(tb.HelpURL(10308), QString());
}

#include "qmGrid.h"

TEST(ToolboxWindow, GridExportWritesAnotherFormatAndNeverItsOwnFile)
{
    QTemporaryDir dir;
    QStringList messages;
    auto oldMsg = SetMessageDlgHandler([&](const QString &t, TMsgDlgType, TMsgDlgButtons) {
        messages << t;
        return TModalResult::mrOk;
    });
    const QString src = Grid(dir, "src.grd", 7);
    const QString out = dir.filePath("out.asc");
    QString answer = out;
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
    ASSERT_TRUE(tb.Action("aExport")->isEnabled());
    tb.Action("aExport")->trigger();
    EXPECT_EQ(messages, QStringList{"Export complete: " + out});
    EXPECT_TRUE(item->Grid()->HeaderOnly() || !item->Grid()->HasValues());
    const gridgdal::TRaster a = gridgdal::Read(src), b = gridgdal::Read(out);
    ASSERT_EQ(a.Values.size(), b.Values.size());
    for (size_t i = 0; i < a.Values.size(); ++i)
        EXPECT_DOUBLE_EQ(a.Values[i], b.Values[i]) << i;
    // Its own file is refused.
    messages.clear();
    answer = src;
    const QByteArray before = kvtest::readFile(src);
    tb.Action("aExport")->trigger();
    EXPECT_EQ(messages, QStringList{"Can not overwrite!"});
    EXPECT_EQ(kvtest::readFile(src), before);
    TGrid::SetExportSaveDialogHandler(oldDlg);
    SetMessageDlgHandler(oldMsg);
}
