// Our cloud data service reads the rows of a small box in one result of at
// most --block-rows rows, and a box with more again row by row: whatever the
// block, every box gives all its rows, each once. The program as built, on
// loopback with the test run's PostgreSQL and the borehole fixture ("Jupiter
// test"), instances of their own with blocks on either side of the densest
// small box's rows, each answer against the fixture's rows of the box.
#include "CloudServiceFixture.h"
#include "WellsFixture.h"

#include "dataset/kvDataSet.h"
#include "kvNbClient.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace cloudblock {

// The area of the dataset's entry, and the side of a box well under a tenth
// of it (a small box, planned as the server sees fit).
constexpr double MinX = 500000, MaxX = 520000, MinY = 6100000, MaxY = 6120000;
constexpr double Side = 5000;

struct TBox
{
    double MinX, MaxX, MinY, MaxY;
};

// The small box of the fixture with the most layer rows.
TBox DensestBox()
{
    TBox best{MinX, MinX + Side, MinY, MinY + Side};
    size_t most = 0;
    for (double x = MinX; x + Side <= MaxX; x += 500)
        for (double y = MinY; y + Side <= MaxY; y += 500) {
            const size_t n = wellsfixture::ExpectedLayerRows(x, x + Side, y, y + Side).size();
            if (n > most) {
                most = n;
                best = {x, x + Side, y, y + Side};
            }
        }
    return best;
}

// The rows of an answer in the fixture's text of a layer row.
std::vector<std::string> LayerRows(TDataSet &AData)
{
    std::vector<std::string> rows;
    const int no = AData.FieldIndex(QStringLiteral("BOREHOLENO")), x = AData.FieldIndex(QStringLiteral("XUTM")),
              y = AData.FieldIndex(QStringLiteral("YUTM")), z = AData.FieldIndex(QStringLiteral("ELEVATION")),
              sample = AData.FieldIndex(QStringLiteral("SAMPLENO")), top = AData.FieldIndex(QStringLiteral("TOP")),
              bottom = AData.FieldIndex(QStringLiteral("BOTTOM")),
              rock = AData.FieldIndex(QStringLiteral("ROCKSYMBOL"));
    for (AData.First(); !AData.Eof(); AData.Next())
        rows.push_back(wellsfixture::LayerRowText(AData.AsString(no), AData.AsFloat(x), AData.AsFloat(y),
                                                  AData.AsFloat(z), AData.AsInteger(sample), AData.AsFloat(top),
                                                  AData.AsFloat(bottom), AData.AsString(rock))
                           .toStdString());
    return rows;
}

TEST(CloudBlocks, EverySmallBoxGivesAllItsRowsOnceWhateverTheBlock)
{
    KV_REQUIRE_CLOUD_SERVICE();
    const TBox dense = DensestBox();
    const size_t n = wellsfixture::ExpectedLayerRows(dense.MinX, dense.MaxX, dense.MinY, dense.MaxY).size();
    ASSERT_GE(n, 4u) << "the fixture has a small box of several layer rows";
    ASSERT_LT(Side * Side, (MaxX - MinX) * (MaxY - MinY) / 10) << "the boxes are small ones";
    // The densest box, a box beside it and one outside every borehole.
    const std::vector<TBox> boxes = {dense,
                                     {dense.MinX + Side / 2, dense.MaxX + Side / 2, dense.MinY, dense.MaxY},
                                     {MinX - 3 * Side, MinX - 2 * Side, MinY, MinY + Side}};
    // Blocks of one row, of one row fewer than the densest box's, of all of
    // them and of one more.
    for (const int block : {1, int(n) - 1, int(n), int(n) + 1}) {
        SCOPED_TRACE("block of " + std::to_string(block) + " rows");
        std::unique_ptr<QProcess> p;
        const cloudtest::Service s =
            cloudtest::startInstance({QStringLiteral("--block-rows"), QString::number(block)}, p);
        ASSERT_TRUE(s.Ok) << s.Error.toStdString();
        TekNbClient client(5000);
        client.MachineID = QStringLiteral("test-blocks");
        QString user = QStringLiteral("KvPublic"), password;
        ASSERT_TRUE(client.Login(s.Host, s.Port, user, password));
        // Each box twice: the second run is on the statements kept prepared.
        for (int run = 0; run < 2 * int(boxes.size()); ++run) {
            const TBox &b = boxes[size_t(run) % boxes.size()];
            SCOPED_TRACE("box at " + std::to_string(b.MinX) + ", " + std::to_string(b.MinY));
            const QVariantMap bind{{QStringLiteral("minx"), b.MinX},
                                   {QStringLiteral("maxx"), b.MaxX},
                                   {QStringLiteral("miny"), b.MinY},
                                   {QStringLiteral("maxy"), b.MaxY},
                                   {QStringLiteral("limit"), 0}};
            std::unique_ptr<TDataSet> rows;
            try {
                rows = client.GetQuery(QStringLiteral("Jupiter"), QStringLiteral("Jupiter test"), 1,
                                       QStringLiteral("Firebird"), QStringLiteral("Jupiter.WellLayers"), bind,
                                       TekNbQueryType::qtHardCoded);
            } catch (const NimboraException &e) {
                FAIL() << e.Message().toStdString();
            }
            ASSERT_TRUE(rows);
            const std::vector<std::string> got = LayerRows(*rows);
            std::set<std::string> want;
            for (const QString &r : wellsfixture::ExpectedLayerRows(b.MinX, b.MaxX, b.MinY, b.MaxY))
                want.insert(r.toStdString());
            EXPECT_EQ(got.size(), want.size()) << "each row once";
            EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), want);
        }
        client.Logoff();
        p->terminate();
        p->waitForFinished(10000);
    }
}

} // namespace cloudblock
