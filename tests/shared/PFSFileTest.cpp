// Well configuration of pfs files read through the built-in pfs reader.
#include "qmPFS.h"

#include "TestUtils.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Tests pfs reading at two levels. TPFSdllWrapper loads a file into a tree and hands out node
// pointers, looked up by name and a number starting at 1: target, section, keyword, parameter,
// value. TPFSFile answers questions about the wells of a file, as an extent or as datasets of
// layers, screens and wells, limited to a box given as minimum X, maximum X, minimum Y, maximum Y.
// Most inputs are fixtures in the dhi folder of the test data; the nesting test writes its own.
// Node pointers are used only between pfsLoadFile and pfsClose.
QString dhi(const char *name)
{
    return QDir(kvtest::dataDir()).filePath(QStringLiteral("dhi/") + QLatin1String(name));
}

// Bounds of -Big to Big take in the wells wherever they lie, so a test can look at the rows
// without the box filter playing a part.
const double Big = 1e300;

} // namespace

TEST(PFSReaderTest, TreeLookupsParametersAndQuotes)
{
    TPFSdllWrapper pfs;
    ASSERT_TRUE(pfs.OK());
    void *h = pfs.pfsLoadFile(QFile::encodeName(dhi("wells.pfs")).constData(), true);
    ASSERT_NE(h, nullptr);
    void *target = pfs.pfsTargetByNameNum(h, "WEL_CFG", 1);
    ASSERT_NE(target, nullptr);
    // Numbers start at 1 and count nodes of the same name; asking past the last one gives null,
    // not an error.
    EXPECT_EQ(pfs.pfsTargetByNameNum(h, "WEL_CFG", 2), nullptr);
    EXPECT_EQ(pfs.pfsTargetByNameNum(h, "WELLDATA", 1), nullptr); // not at the top
    void *wells = pfs.pfsSectionByNameNum(target, "WELLDATA", 1);
    ASSERT_NE(wells, nullptr);
    // A value takes three steps: the keyword within its section, the parameter within the keyword,
    // then the typed read of that parameter.
    EXPECT_EQ(pfs.pfsGetInt(pfs.pfsParamByNum(pfs.pfsKeywordByNameNum(wells, "NoWells", 1), 1)), 4);
    void *w2 = pfs.pfsSectionByNameNum(wells, "WELLNO_2", 1);
    ASSERT_NE(w2, nullptr);
    // A comma inside quotes belongs to the text; the quotes are not part of it.
    void *id = pfs.pfsKeywordByNameNum(w2, "ID", 1);
    EXPECT_STREQ(pfs.pfsGetString(pfs.pfsParamByNum(id, 1)), "On, the border");
    EXPECT_EQ(pfs.pfsParamByNum(id, 2), nullptr);
    EXPECT_FLOAT_EQ(pfs.pfsGetFloat(pfs.pfsParamByNum(pfs.pfsKeywordByNameNum(w2, "XCOR", 1), 1)), 501000.0f);
    EXPECT_EQ(pfs.pfsSectionByNameNum(wells, "WELLNO_3", 1), nullptr);
    EXPECT_EQ(pfs.pfsKeywordByNameNum(w2, "Missing", 1), nullptr);
    // Takes the address of the handle and sets it to null. The node pointers fetched above must
    // not be used after this.
    pfs.pfsClose(&h);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(pfs.pfsLoadFile("/no/such/file.pfs", true), nullptr);
}

TEST(PFSFileTest, OpenAndClose)
{
    TPFSFile f;
    EXPECT_FALSE(f.Open());
    // Success is read from Open() afterwards, as the failing path below shows.
    f.OpenFile(dhi("wells.pfs"));
    EXPECT_TRUE(f.Open());
    f.CloseFile();
    EXPECT_FALSE(f.Open());
    // A file that cannot be read is not reported open.
    f.OpenFile(QStringLiteral("/no/such/file.pfs"));
    EXPECT_FALSE(f.Open());
    // The 7s are markers: with no file open GetExtent returns false and leaves the first argument
    // as it was.
    double a = 7, b = 7, c = 7, d = 7;
    EXPECT_FALSE(f.GetExtent(a, b, c, d));
    EXPECT_EQ(a, 7);
}

TEST(PFSFileTest, ExtentOfWellsWithBothCoordinates)
{
    TPFSFile f(dhi("wells.pfs"));
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    ASSERT_TRUE(f.GetExtent(minX, maxX, minY, maxY));
    EXPECT_EQ(minX, 500000.0);
    EXPECT_EQ(maxX, 501000.0);
    EXPECT_EQ(minY, 6200000.0);
    EXPECT_EQ(maxY, 6201000.0);

    // The section exists but holds no wells, so the search for minimum and maximum leaves its
    // start values behind, 1e100 and -1e100. Callers must check the result before using the
    // numbers.
    TPFSFile g(dhi("no-wells.pfs"));
    EXPECT_FALSE(g.GetExtent(minX, maxX, minY, maxY));
    EXPECT_EQ(minX, 1e100);
    EXPECT_EQ(maxY, -1e100);

    // Without a WELLDATA section the call gives up earlier, before the start values are set, so
    // minX keeps its 3.
    TPFSFile h(dhi("no-welldata.pfs"));
    minX = 3;
    EXPECT_FALSE(h.GetExtent(minX, maxX, minY, maxY));
    EXPECT_EQ(minX, 3);

    // A well without YCOR is not counted.
    TPFSFile e(dhi("empty-filters.pfs"));
    ASSERT_TRUE(e.GetExtent(minX, maxX, minY, maxY));
    // Had the missing YCOR been taken as 0, the minimum would be 0 and not 20.
    EXPECT_EQ(minY, 20.0);
}

TEST(PFSFileTest, LayersOnePerWellInTheBox)
{
    TPFSFile f(dhi("wells.pfs"));
    // The box ends exactly on the second well: it is included.
    auto ds = f.GetDatasetLayers(500000, 501000, 6200000, 6201000);
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->FieldNames(),
              QStringList({"BOREHOLENO", "ELEVATION", "XUTM", "YUTM", "SAMPLENO", "TOP", "BOTTOM", "ROCKSYMBOL"}));
    ASSERT_EQ(ds->RecordCount(), 3);
    ds->First();
    EXPECT_EQ(ds->AsString(QStringLiteral("BOREHOLENO")), QStringLiteral("DK 1"));
    // ELEVATION is the ground level, while TOP and BOTTOM of the layer are depths below it; as an
    // elevation the bottom would be 30 - 40 = -10.
    EXPECT_EQ(ds->AsFloat(QStringLiteral("ELEVATION")), 30.0);
    EXPECT_EQ(ds->AsInteger(QStringLiteral("SAMPLENO")), 1);
    EXPECT_EQ(ds->AsFloat(QStringLiteral("TOP")), 0.0);
    EXPECT_EQ(ds->AsFloat(QStringLiteral("BOTTOM")), 40.0);
    ds->Next();
    // LEVEL 9999 still gives its layer.
    EXPECT_EQ(ds->AsString(QStringLiteral("BOREHOLENO")), QStringLiteral("On, the border"));

    // One unit short of the well at X 501000, which drops out: three rows become two.
    auto narrow = f.GetDatasetLayers(500000, 500999, 6200000, 6201000);
    EXPECT_EQ(narrow->RecordCount(), 2);
    TPFSFile none(dhi("no-welldata.pfs"));
    // Null means the file has no WELLDATA section. A section with zero wells gives a dataset with
    // no rows instead, so callers have to tell the two apart.
    EXPECT_EQ(none.GetDatasetLayers(-Big, Big, -Big, Big), nullptr);
    EXPECT_EQ(none.GetWellDataset(-Big, Big, -Big, Big), nullptr);
    EXPECT_EQ(none.GetDatasetFilters(-Big, Big, -Big, Big), nullptr);
    TPFSFile zero(dhi("no-wells.pfs"));
    auto empty = zero.GetWellDataset(-Big, Big, -Big, Big);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->RecordCount(), 0);
}

TEST(PFSFileTest, ScreensAsElevationsAndAsRawDepths)
{
    TPFSFile f(dhi("wells.pfs"));
    auto filters = f.GetDatasetFilters(-Big, Big, -Big, Big);
    ASSERT_NE(filters, nullptr);
    EXPECT_EQ(filters->FieldNames(), QStringList({"BOREHOLENO", "SCREENNO", "TOP", "BOTTOM"}));
    // Only DK 1: the well with LEVEL 9999 and the one without screens give none.
    ASSERT_EQ(filters->RecordCount(), 2);
    filters->First();
    EXPECT_EQ(filters->AsString(QStringLiteral("BOREHOLENO")), QStringLiteral("DK 1"));
    EXPECT_EQ(filters->AsInteger(QStringLiteral("SCREENNO")), 1);
    // Screen depths are subtracted from the well's level of 30: 30 - 2 = 28 and 30 - 5 = 25. A
    // well without a usable level therefore cannot give a row here.
    EXPECT_EQ(filters->AsFloat(QStringLiteral("TOP")), 28.0);
    EXPECT_EQ(filters->AsFloat(QStringLiteral("BOTTOM")), 25.0);
    filters->Next();
    EXPECT_EQ(filters->AsInteger(QStringLiteral("SCREENNO")), 2);
    EXPECT_EQ(filters->AsFloat(QStringLiteral("TOP")), 20.0);

    auto wells = f.GetWellDataset(-Big, Big, -Big, Big);
    ASSERT_NE(wells, nullptr);
    EXPECT_EQ(wells->FieldNames(),
              QStringList({"ID", "XCOR", "YCOR", "WELLDEPTH1", "LEVEL", "FILTERNO", "TOP", "BOTTOM"}));
    // DK 1 two screens, the border well one screen, the last well one row without.
    ASSERT_EQ(wells->RecordCount(), 4);
    wells->First();
    EXPECT_EQ(wells->AsInteger(QStringLiteral("FILTERNO")), 1);
    // The same screen as above, now as the depths 2 and 5 found in the file, so the level does not
    // matter and the border well is listed too.
    EXPECT_EQ(wells->AsFloat(QStringLiteral("TOP")), 2.0);
    EXPECT_EQ(wells->AsFloat(QStringLiteral("BOTTOM")), 5.0);
    wells->Last();
    EXPECT_EQ(wells->AsString(QStringLiteral("ID")), QStringLiteral("No screens"));
    // -1 marks a row that stands for a well without screens; real screens are numbered from 1.
    EXPECT_EQ(wells->AsInteger(QStringLiteral("FILTERNO")), -1);
    EXPECT_EQ(wells->AsFloat(QStringLiteral("LEVEL")), 12.0);

    // "NoFilters" 0 gives no row at all.
    TPFSFile e(dhi("empty-filters.pfs"));
    // Starting the box at Y 10 shuts out the well at 0, so the empty result depends on the
    // remaining well alone.
    auto w = e.GetWellDataset(0, 100, 10, 100); // the well without YCOR lies at 0
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->RecordCount(), 0);
}

TEST(PFSReaderTest, DeepNestingAndRepeatedNames)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deep.pfs"));
    // Both the section A and the keyword N occur twice, to show that numbering follows file order
    // within the parent: the second N of the second A is 3.
    QByteArray text = "[WEL_CFG]\n[A]\nN = 1\nEndSect\n[A]\nN = 2\nN = 3\nEndSect\nEndSect\n";
    // Sections nested far deeper than any call stack holds, never closed.
    text.reserve(text.size() + 200000 * 4);
    // Handling one level per function call would exhaust the stack at this depth, so the reader
    // has to work through the nesting without recursion.
    for (int i = 0; i < 200000; ++i)
        text += "[S]\n";
    ASSERT_TRUE(kvtest::writeFile(path, text));
    TPFSdllWrapper pfs;
    void *h = pfs.pfsLoadFile(QFile::encodeName(path).constData(), true);
    ASSERT_NE(h, nullptr);
    void *target = pfs.pfsTargetByNameNum(h, "WEL_CFG", 1);
    void *second = pfs.pfsSectionByNameNum(target, "A", 2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(pfs.pfsSectionByNameNum(target, "A", 3), nullptr);
    EXPECT_EQ(pfs.pfsGetInt(pfs.pfsParamByNum(pfs.pfsKeywordByNameNum(second, "N", 2), 1)), 3);
    EXPECT_EQ(
        pfs.pfsGetInt(pfs.pfsParamByNum(pfs.pfsKeywordByNameNum(pfs.pfsSectionByNameNum(target, "A", 1), "N", 1), 1)),
        1);
    // WEL_CFG was closed before the first [S], which makes that section a target of its own at the
    // top level.
    void *deep = pfs.pfsTargetByNameNum(h, "S", 1);
    // Stops at the first missing level, leaving deep null so that the check below fails. A
    // thousand steps are enough to show that the nesting was kept.
    for (int i = 0; i < 1000 && deep; ++i)
        deep = pfs.pfsSectionByNameNum(deep, "S", 1);
    EXPECT_NE(deep, nullptr);
    // Releasing the tree meets the same 200000 levels as loading it, so this step is part of the
    // test.
    pfs.pfsClose(&h);
    EXPECT_EQ(h, nullptr);
}
