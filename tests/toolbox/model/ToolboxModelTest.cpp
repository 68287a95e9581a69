// Map layer utilities, probe-log files and toolbox items without a window.
#include "ekTatukUtils.h"
#include "ekToolboxItems.h"
#include "kvUserQuestion.h"
#include "qmGeoProbeData.h"
#include "qmGrid.h"
#include "qmSymbols.h"

#include "TestUtils.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Collects dialog texts for as long as the object lives, answering each dialog with OK, then puts
// the previous handler back. The handler captures this, so the object has to stay at one address.
// Declare it before the object whose messages are wanted, because the parsers below report from
// their constructors.
struct Messages
{
    QStringList Texts;
    TMessageDlgHandler Old;
    Messages()
    {
        Old = SetMessageDlgHandler([this](const QString &t, TMsgDlgType, TMsgDlgButtons) {
            Texts << t;
            return TModalResult::mrOk;
        });
    }
    ~Messages() { SetMessageDlgHandler(Old); }
};

// Returns the full path it wrote, so a test can compare it with the path the tested code stores.
// The default text is enough where only the name and the existence of the file matter.
QString Touch(const QDir &ADir, const QString &AName, const QByteArray &AText = "x")
{
    const QString p = ADir.filePath(AName);
    kvtest::writeFile(p, AText);
    return p;
}

} // namespace

TEST(ToolboxLayers, LayerKindByExtension)
{
    QTemporaryDir tmp;
    const QDir d(tmp.path());
    struct Case
    {
        const char *Name;
        bool Layer;
        // Read only when Layer is true, so the rejected extensions leave it value-initialised.
        TGIS_LayerKind Kind;
    } cases[] = {
        {"MAP.SHP", true, TGIS_LayerKind::lkSHP},
        {"map.shp", true, TGIS_LayerKind::lkSHP},
        {"photo.tiff", false, {}},
        {"photo.tif", true, TGIS_LayerKind::lkTIFF},
        {"g.ASC", true, TGIS_LayerKind::lkGRD},
        {"t.ddf", true, TGIS_LayerKind::lkSDTS},
        {"x.adf", false, {}},
    };
    for (const Case &c : cases) {
        const QString p = Touch(d, QString::fromLatin1(c.Name));
        // Each file holds just "x", so the layer and its kind must come from the extension,
        // without parsing the content.
        auto layer = Tatuk_CreateLayerForFile(p);
        EXPECT_EQ(layer != nullptr, c.Layer) << c.Name;
        if (layer) {
            EXPECT_EQ(Tatuk_LayerKind(layer.get()), c.Kind) << c.Name;
            EXPECT_EQ(layer->Name, QString::fromLatin1(c.Name));
            EXPECT_EQ(layer->Path, p);
        }
    }
    // The extension is a known one, but the file was never written, so existence counts too.
    EXPECT_EQ(Tatuk_CreateLayerForFile(d.filePath("missing.shp")), nullptr);
}

TEST(ToolboxLayers, FileAddedOnceAndNamesAreExact)
{
    QTemporaryDir tmp;
    const QDir d(tmp.path());
    // Two readable grids (Arc ASCII text under the grid extension).
    const QByteArray grid = "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2\n3 4\n";
    // The two names differ only in case and the contents are identical, so nothing but the exact
    // path can tell them apart.
    const QString upper = Touch(d, "A.grd", grid), lower = Touch(d, "a.grd", grid);
    TGIS_Viewer v;
    EXPECT_FALSE(Tatuk_LayerFileLoaded(v, upper));
    EXPECT_NE(Tatuk_AddLayerFile(v, upper), nullptr);
    // A repeated add yields null and leaves the viewer as it was, which the count of 1 confirms.
    EXPECT_EQ(Tatuk_AddLayerFile(v, upper), nullptr);
    EXPECT_EQ(v.Count(), 1);
    EXPECT_FALSE(Tatuk_LayerFileLoaded(v, lower)) << "a.grd is another file";
    EXPECT_NE(Tatuk_AddLayerFile(v, lower), nullptr);
    EXPECT_EQ(v.Count(), 2);
}

TEST(ToolboxLayers, SymbolZonesInReverseOrder)
{
    TqmSymbols symbols;
    for (int v : {1, 2, 3}) {
        auto *s = new TqmSymbol();
        s->SetValue(v);
        s->SetCode(QStringLiteral("c%1").arg(v));
        // Evaluated left to right this gives 255, 510 and 765, so the three symbols get distinct
        // colours.
        s->SetColor(0x0000FF * v % 0xFFFFFF);
        symbols.Add(s);
    }
    TGIS_Viewer map;
    TGIS_Layer *layer = map.Add(std::make_unique<TkvGisLayerPixel>());
    // A reference to the layer's own list, so it shows the zones made by the call that follows.
    const QStringList &zones = layer->Params.AltitudeMapZones;
    Tatuk_ApplySymbols(layer, symbols);
    ASSERT_EQ(zones.size(), 3);
    // A zone reaches half a unit to either side of its symbol value and the last symbol comes
    // first: value 3 gives 2.5 to 3.5 at index 0, value 1 gives 0.5 to 1.5 at index 2.
    EXPECT_TRUE(zones[0].startsWith("2.5,3.5,")) << zones[0].toStdString();
    EXPECT_TRUE(zones[2].startsWith("0.5,1.5,"));
    EXPECT_FALSE(map.Gis().IsLocked()) << "locked while the zones are made, unlocked after";

    TqmSymbols one;
    one.Add(new TqmSymbol());
    TkvGisLayerPixel keep;
    keep.Params.AltitudeMapZones << "old";
    // A list with a single symbol makes no zones, and the entries already on the layer survive.
    Tatuk_ApplySymbols(&keep, one);
    EXPECT_EQ(keep.Params.AltitudeMapZones, QStringList{"old"});
    EXPECT_EQ(Tatuk_ZoneLine(0.1, 1e-5, 255, "x"), "0.1,1e-05,255,x");
}

namespace {

// XYZ stands both as a column unit and as a month name, which exercises two separate fallbacks:
// the unit raises a message, the month does not.
const char *kInf = "GEOPROBE LOG\n"
                   "DATA FILE FORMAT:\n"
                   "(FT) (mS/M) (M) (M/MIN) (XYZ)\n"
                   "GAS FILE FORMAT:\n"
                   "  D1MIN   D1MAX  D2MIN D2MAX\n"
                   "DETECTOR NAME: PID FID\n"
                   "LOG START TIME: TUE OCT 05 2021 09:41:27\n"
                   "LOG END TIME: WED XYZ 06 2021 10:05\n"
                   "LOG END DEPTH: 41.0 FT 12.5 M\n";
// The second row has two unreadable fields that are treated differently: "n/a" counts as zero and
// reading goes on, while "abc" stops the row.
const char *kDat = "1.0\t20\t0.30\t0.5\t7\n2.0\tn/a\t0.61\tabc\t8\n";
const char *kGas = "1\t2\t3\t4\n";

} // namespace

TEST(ProbeLogs, InfFamilyColumnsTimesAndExport)
{
    QTemporaryDir tmp;
    const QDir d(tmp.path());
    const QString inf = Touch(d, "log1.inf", kInf);
    Touch(d, "log1.dat", kDat);
    Touch(d, "log1.gas", kGas);
    Messages m;
    // The constructor reads the .dat and .gas files with the same base name, so both must be on
    // disk before this line.
    TqmGeoProbeINF p(inf);
    EXPECT_EQ(m.Texts, QStringList{"Unknown column type: XYZ"});
    const auto &dat = p.DataFileDAT;
    ASSERT_EQ(dat.Count, 2);
    ASSERT_EQ(dat.Columns.Count(), 5);
    const char *headers[] = {"FT", "mS/M", "M", "M/MIN", "XYZ"};
    const char *names[] = {"DEPTH_FT", "mS/M", "DEPTH_M", "SPEED_M", ""};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(dat.Columns.Items(c)->Header, headers[c]);
        EXPECT_EQ(dat.Columns.Items(c)->LogName, names[c]);
    }
    EXPECT_EQ(dat.Values[1][1], 0.0) << "n/a reads as 0";
    EXPECT_EQ(dat.Values[1][2], 0.61);
    EXPECT_EQ(dat.Values[1][3], 0.0) << "the first bad field ends the line";
    // The file has 8 here, but reading stopped at "abc" one column earlier, so the value stays 0.
    EXPECT_EQ(dat.Values[1][4], 0.0);
    // The DETECTOR NAME line supplies the prefixes in order: D1 becomes PID and D2 becomes FID, so
    // D1MIN is PID_MIN and D2MAX is FID_MAX.
    EXPECT_EQ(p.DataFileGAS.Columns.Items(0)->LogName, "PID_MIN");
    EXPECT_EQ(p.DataFileGAS.Columns.Items(3)->LogName, "FID_MAX");
    // The log says 09:41:27; the seconds are dropped.
    EXPECT_EQ(p.TimeStart, QDateTime(QDate(2021, 10, 5), QTime(9, 41)));
    EXPECT_EQ(p.TimeEnd.date(), QDate(2021, 1, 6)) << "an unknown month is January";
    // Taken from the "12.5 M" part of the line, not from the 41.0 feet before it.
    EXPECT_EQ(p.DepthMeters, 12.5);

    QStringList lines;
    p.AddExportHeaderCSV(lines);
    p.AddExportLinesCSV(lines, 500.5, 6100000, "W1");
    ASSERT_EQ(lines.size(), 3);
    // The unknown column has an empty log name but keeps its place, hence the two semicolons in a
    // row.
    EXPECT_EQ(lines[0], "ID;X;Y;Z;DEPTH_FT;mS/M;DEPTH_M;SPEED_M;;PID_MIN;PID_MAX;FID_MIN;FID_MAX");
    // Z repeats the DEPTH_M value, here 0.3, and the gas row is joined to the .dat row of the same
    // index.
    EXPECT_EQ(lines[1], "W1;500.5;6100000;0.3;1;20;0.3;0.5;7;1;2;3;4");
    EXPECT_EQ(lines[2], "W1;500.5;6100000;0.61;2;0;0.61;0;0;") << "no gas row: only the separator";
}

TEST(ProbeLogs, NfoFamilyAndErrors)
{
    QTemporaryDir tmp;
    const QDir d(tmp.path());
    const QString nfo = Touch(d, "p.nfo", "DETECTOR NAME: (PID) XSD\nLOG END DEPTH: 7.25 m\n");
    Touch(d, "p.mip",
          "Depth (ft)\tDepth (m)\tDetector 1 Min.\tDetector_2_Max\tOther\n"
          "3.28\t1.0\t0.5\t1e-5\t9\n");
    Messages m;
    TqmGeoProbeNFO p(nfo);
    // Unlike the unknown unit in the .inf log, the column "Other" is accepted without a message.
    EXPECT_TRUE(m.Texts.isEmpty()) << m.Texts.join('|').toStdString();
    const auto &mip = p.DataFileMIP;
    ASSERT_EQ(mip.Columns.Count(), 5);
    EXPECT_EQ(mip.Columns.Items(0)->LogName, "DEPTH_FT");
    EXPECT_EQ(mip.Columns.Items(1)->Header, "Depth_m");
    // Detector numbers map to the names in the .nfo file, with the parentheses around PID removed.
    // Spaces and underscores in the headings are both accepted.
    EXPECT_EQ(mip.Columns.Items(2)->LogName, "PID_MIN");
    EXPECT_EQ(mip.Columns.Items(3)->LogName, "XSD_MAX");
    EXPECT_EQ(p.DepthMeters, 7.25);
    QStringList lines;
    p.AddExportLinesCSV(lines, 1, 2, "N");
    EXPECT_EQ(lines, QStringList{"N;1;2;1;3.28;1;0.5;1E-5;9"});

    m.Texts.clear();
    // The file exists and is a valid .nfo log, yet the .inf reader turns it down with a single
    // message.
    TqmGeoProbeINF wrong(nfo);
    EXPECT_EQ(m.Texts, QStringList{"Invalid GeoProbe data file: " + nfo});

    // Without a metre depth column nothing is exported.
    const QString feet = Touch(d, "f.nfo", "LOG END DEPTH: 3 m\n");
    Touch(d, "f.mip", "Depth (ft)\tOther\n3.28\t1\n");
    TqmGeoProbeNFO onlyFeet(feet);
    // Cleared after construction, so that only messages from the export itself are compared below.
    m.Texts.clear();
    QStringList none;
    onlyFeet.AddExportLinesCSV(none, 0, 0, "F");
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(m.Texts, QStringList{"Could not find depth in mip file: " + d.filePath("f.mip")});
}

TEST(ToolboxItems, ProbeItemWritesItsSettingsFile)
{
    QTemporaryDir tmp;
    const QDir d(tmp.path());
    const QString inf = Touch(d, "Hole 7.inf", kInf);
    Touch(d, "Hole 7.dat", kDat);
    Messages m;
    TekToolboxItemINF item;
    // Setting the name is all it takes to find the .dat file and write the .ini file that is read
    // back below.
    item.SetFileName(inf);
    EXPECT_TRUE(item.Configured());
    EXPECT_EQ(item.FileNameGAS, QString());
    EXPECT_EQ(item.FileNameDAT, d.filePath("Hole 7.dat"));
    QSettings ini(d.filePath("Hole 7.ini"), QSettings::IniFormat);
    // The borehole number defaults to the file name without its extension, space included.
    EXPECT_EQ(ini.value("Well/BoreHoleNo").toString(), "Hole 7");
    EXPECT_EQ(ini.value("Well/Easting").toDouble(), 0.0);
}

TEST(ToolboxItems, GridItemsOpenHeadersAndFileIdentityIsExact)
{
    QTemporaryDir tmp;
    const QDir d(tmp.path());
    struct Case
    {
        const char *Name;
        int NZ;
        TGridValueType Type;
        // The middle slice, NZ / 2 in whole numbers: 9 gives 4, 3 gives 1 and 1 gives 0.
        int Slice;
        bool Symbols;
    } cases[] = {
        {"nine.grd3", 9, TGridValueType::gvtSingle, 4, false},
        {"one.grd3", 1, TGridValueType::gvtSingle, 0, false},
        {"codes.grd3", 3, TGridValueType::gvtByte, 1, true},
    };
    for (const Case &c : cases) {
        TGrid g;
        g.InitGrid(0, 0, 0, 10, 10, 8, 3, 3, c.NZ, c.Type);
        // Only the centre node of each slice is set, with values 1 to NZ, which are whole numbers
        // that also fit the byte grid.
        for (int z = 0; z < c.NZ; ++z)
            g.SetValue(1, 1, z, z + 1);
        const QString path = d.filePath(QString::fromLatin1(c.Name));
        g.SaveGRD3Binary(path);
        TekToolboxItemGrid item;
        item.SetFileName(path);
        ASSERT_NE(item.Grid(), nullptr) << c.Name;
        EXPECT_EQ(item.SliceIndex(), c.Slice) << c.Name;
        // Of these grids only the byte one comes back with symbols.
        EXPECT_EQ(item.Symbols()->Count() > 0, c.Symbols) << c.Name;
        EXPECT_TRUE(item.Description().contains(QStringLiteral("3 x 3 x %1 nodes").arg(c.NZ)))
            << item.Description().toStdString();
    }
    TekToolboxItems items;
    auto *a = new TekToolboxItemJupiter();
    // No such file is written, so the lookup below works on the stored name alone.
    a->SetFileName(d.filePath("A.GRD"));
    items.Add(a);
    EXPECT_EQ(items.GetToolboxItem(d.filePath("A.GRD")), a);
    EXPECT_EQ(items.GetToolboxItem(d.filePath("a.grd")), nullptr);
}

TEST(ToolboxItems, VerticalMapperGridGetsNoLayerButAnOffer)
{
    QTemporaryDir tmp;
    TGrid g;
    g.InitGrid(0, 0, 10, 10, 3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            g.SetValue(x, y, x + y);
    const QString path = QDir(tmp.path()).filePath("vm.grd");
    g.SaveVerticalMapper(path);
    QStringList asked;
    // Answers No, so the offer is recorded but declined. The handler refers to the local list and
    // must be replaced before the test ends.
    auto old = SetMessageDlgHandler([&](const QString &t, TMsgDlgType, TMsgDlgButtons) {
        asked << t;
        return TModalResult::mrNo;
    });
    TGIS_Viewer map;
    TekToolboxItemGrid item;
    item.SetGIS(&map);
    item.SetFileName(path);
    ASSERT_NE(item.Grid(), nullptr);
    if (item.Grid()->GridFileFormat() != TGridFileFormat::gffVerticalMapper) {
        // GTEST_SKIP returns from the test at once, so the handler has to be restored first.
        SetMessageDlgHandler(old);
        GTEST_SKIP() << "the grid library does not recognise its Vertical Mapper file on reading";
    }
    // Asking for the layer triggers the question; after the No the item stays hidden and the map
    // stays empty.
    item.SetGISLayerVisible(true);
    EXPECT_FALSE(item.GISLayerVisible());
    EXPECT_EQ(map.Count(), 0);
    // Guards the index below, and also shows that the question is put only once.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith("The grid file seems to be a Vertical Mapper grid file: " + path));
    SetMessageDlgHandler(old);
}
