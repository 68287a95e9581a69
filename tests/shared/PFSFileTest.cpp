// Well configuration of pfs files read through the built-in pfs reader.
#include "qmPFS.h"

#include "TestUtils.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString dhi(const char *name)
{
    return QDir(kvtest::dataDir()).filePath(QStringLiteral("dhi/") + QLatin1String(name));
}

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
    EXPECT_EQ(pfs.pfsTargetByNameNum(h, "WEL_CFG", 2), nullptr);
    EXPECT_EQ(pfs.pfsTargetByNameNum(h, "WELLDATA", 1), nullptr); // not at the top
    void *wells = pfs.pfsSectionByNameNum(target, "WELLDATA", 1);
    ASSERT_NE(wells, nullptr);
    EXPECT_EQ(pfs.pfsGetInt(pfs.pfsParamByNum(pfs.pfsKeywordByNameNum(wells, "NoWells", 1), 1)), 4);
    void *w2 = pfs.pfsSectionByNameNum(wells, "WELLNO_2", 1);
    ASSERT_NE(w2, nullptr);
    // A comma inside quotes belongs to the text; the quotes are not part of it.
    void *id = pfs.pfsKeywordByNameNum(w2, "ID", 1);
    EXPECT_STREQ(pfs.pfsGetString(pfs.pfsParamByNum(id, 1)), "On, the border");
    EXPECT_EQ(pfs.pfsParamByNum(id, 2), nullptr);
    EXPECT_FLOAT_EQ(pfs.pfsGetFloat(pfs.pfsParamByNum(pfs.pfsKeywordByNameNum(w2, "XCOR", 1), 1)),
                    501000.0f);
    EXPECT_EQ(pfs.pfsSectionByNameNum(wells, "WELLNO_3", 1), nullptr);
    EXPECT_EQ(pfs.pfsKeywordByNameNum(w2, "Missing", 1), nullptr);
    pfs.pfsClose(&h);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(pfs.pfsLoadFile("/no/such/file.pfs", true), nullptr);
}

TEST(PFSFileTest, OpenAndClose)
{
    TPFSFile f;
    EXPECT_FALSE(f.Open());
    f.OpenFile(dhi("wells.pfs"));
    EXPECT_TRUE(f.Open());
    f.CloseFile();
    EXPECT_FALSE(f.Open());
    // A file that cannot be read is not reported open.
    f.OpenFile(QStringLiteral("/no/such/file.pfs"));
    EXPECT_FALSE(f.Open());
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

    TPFSFile g(dhi("no-wells.pfs"));
    EXPECT_FALSE(g.GetExtent(minX, maxX, minY, maxY));
    EXPECT_EQ(minX, 1e100);
    EXPECT_EQ(maxY, -1e100);

    TPFSFile h(dhi("no-welldata.pfs"));
    minX = 3;
    EXPECT_FALSE(h.GetExtent(minX, maxX, minY, maxY));
    EXPECT_EQ(minX, 3);

    // A well without YCOR is not counted.
    TPFSFile e(dhi("empty-filters.pfs"));
    ASSERT_TRUE(e.GetExtent(minX, maxX, minY, maxY));
    EXPECT_EQ(minY, 20.0);
}
