/*
 * Checks that voxels and their attributes survive CSV export and import, and that settings survive
 * XML. The CSV tests fill a model, let it write a file or read one prepared here, and compare the
 * text or the dataset records. Imported rows take their IDs from the model's ID source, not from
 * the file, and go through the region and void callbacks only when the third argument of ImportCSV
 * asks for it. The XML test saves two kinds of settings into one document and loads fresh objects
 * from the serialised text.
 */
#include "VoxelTestSupport.h"

#include "TestUtils.h"
#include "kvAnsiCodec.h"
#include "qmXMLUtils.h"

#include <QDomDocument>
#include <QTemporaryDir>

using voxeltest::Ids;
using voxeltest::TModel;

namespace {

// Writes through the dataset's current record, so the voxel's record has to be activated first;
// Edit and Post enclose the change. An invalid QVariant leaves the field without a value, which
// the export shows as an empty cell. A failed ASSERT_TRUE returns from this helper only, and the
// calling test goes on.
void SetAttributes(TModel &m, TqmVoxel *v, const QVariant &lith, const QVariant &value)
{
    ASSERT_TRUE(m.Voxels.ActivateVoxelRecord(v->ID()));
    TClientDataSet *ds = m.Voxels.ClientDataset();
    ds->Edit();
    ds->SetValue("Lith", lith);
    ds->SetValue("Value", value);
    ds->Post();
}

} // namespace

TEST(VoxelCsv, ExportWritesHeaderAndOneQuotedLinePerVoxel)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("voxels.csv");
    TModel m;
    SetAttributes(m, m.Add(1.5, 2.5, -3.25, 1, 2, 0.5), QStringLiteral("Sø; \"fin\""), 7);
    SetAttributes(m, m.Add(10, 20, 30, 1, 1, 1), QVariant(), 8);
    SetAttributes(m, m.Add(0.1, 0, 0, 0.2, 1, 1), QStringLiteral("Ler"), QVariant());
    m.Voxels.ExportCSV(path);
    // Read as raw bytes, so the CR LF line ends and the ANSI encoding of ø are checked as written.
    const QByteArray bytes = kvtest::readFile(path);
    const QString text = kv::fromAnsi(bytes);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 5); // header, 3 records, empty after the last CR LF
    EXPECT_EQ(lines[0], QStringLiteral("ID;X;Y;Z;DX;DY;DZ;Lith;Value"));
    // The Lith text holds a separator and quotes, so the cell is enclosed in quotes and each inner
    // quote is doubled. Ler two lines below needs neither and stays bare.
    EXPECT_EQ(lines[1], QStringLiteral("1;1.5;2.5;-3.25;1;2;0.5;\"Sø; \"\"fin\"\"\";7"));
    EXPECT_EQ(lines[2], QStringLiteral("2;10;20;30;1;1;1;;8"));
    EXPECT_EQ(lines[3], QStringLiteral("3;0.1;0;0;0.2;1;1;Ler;"));
    EXPECT_TRUE(lines[4].isEmpty());

    // An independent reader sees the same fields.
    if (kvtest::haveProgram(QStringLiteral("python3"))) {
        QString out;
        const QString script =
            QStringLiteral("import csv,sys\n"
                           "rows=list(csv.reader(open(sys.argv[1],encoding='cp1252',newline=''),delimiter=';'))\n"
                           "print(len(rows)); print(rows[1][7]); print(len(rows[1]))\n");
        ASSERT_EQ(kvtest::runProgram(QStringLiteral("python3"), {QStringLiteral("-c"), script, path}, &out), 0)
            << out.toStdString();
        // Four rows are the header and three records: the final CR LF opens no fifth row. The nine
        // fields below show that the semicolon inside the quotes does not split the Lith cell.
        EXPECT_EQ(out.trimmed().split(QLatin1Char('\n')).value(0).trimmed(), QStringLiteral("4"));
        EXPECT_EQ(out.trimmed().split(QLatin1Char('\n')).value(1).trimmed(), QStringLiteral("Sø; \"fin\""));
        EXPECT_EQ(out.trimmed().split(QLatin1Char('\n')).value(2).trimmed(), QStringLiteral("9"));
    }
}

TEST(VoxelCsv, ImportCreatesNewVoxelsWithAttributesAndEmptyCellsStayEmpty)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("in.csv");
    // Columns in another order, an unknown column, an ID column that is not copied,
    // an empty attribute cell and a row with a missing coordinate.
    kvtest::writeFile(path, kv::toAnsi(QStringLiteral("ID;Z;Y;X;DX;DY;DZ;Value;Lith;Other\r\n"
                                                      "100;0.5;5;5;1;1;1;3;Sand;x\r\n"
                                                      "101;0.5;5;7;1;1;1;;;y\r\n"
                                                      "102;0.5;5;;1;1;1;9;Ler;z\r\n"
                                                      "103;0.5;5;9;1;1;1;4;\"Grus; fin\";w\r\n")));
    TModel m;
    // Starts far from the file's 100 to 103, so an ID copied from the file would show up.
    m.NextID = 500;
    QStringList status;
    m.Voxels.OnStatusText = [&](TqmVoxels *, const QString &s) { status << s; };
    int cycles = 0;
    m.Voxels.OnImportCycle = [&](TqmVoxels *) { ++cycles; };
    TqmVoxelList added;
    ASSERT_TRUE(m.Voxels.ImportCSV(path, added, false));
    // The row without X is dropped before it takes an ID, which leaves 500 to 502 without a gap
    // for the other three rows.
    EXPECT_EQ(Ids(added), (std::set<std::uint32_t>{500, 501, 502}));
    EXPECT_EQ(status.first(), QStringLiteral("Importing voxels"));
    EXPECT_EQ(status.last(), QStringLiteral("Imported voxels: 3"));
    EXPECT_EQ(cycles, 1);
    TClientDataSet *ds = m.Voxels.ClientDataset();
    ASSERT_TRUE(m.Voxels.ActivateVoxelRecord(500));
    EXPECT_EQ(ds->AsString("Lith"), QStringLiteral("Sand"));
    EXPECT_EQ(ds->AsInteger("Value"), 3);
    EXPECT_DOUBLE_EQ(ds->AsFloat("X"), 5);
    ASSERT_TRUE(m.Voxels.ActivateVoxelRecord(501));
    EXPECT_TRUE(ds->IsNull("Lith")); // not the previous row's value
    EXPECT_TRUE(ds->IsNull("Value"));
    ASSERT_TRUE(m.Voxels.ActivateVoxelRecord(502));
    EXPECT_EQ(ds->AsString("Lith"), QStringLiteral("Grus; fin"));
    EXPECT_DOUBLE_EQ(ds->AsFloat("X"), 9);
    EXPECT_FALSE(m.Voxels.ActivateVoxelRecord(100));
    // Two attribute columns of the file match fields, Lith and Value; the count does not grow with
    // the rows.
    EXPECT_EQ(m.Voxels.NewVoxelFieldValues().Count(), 2);

    // Export and import round trip: new IDs, same attributes.
    const QString round = dir.filePath("round.csv");
    m.Voxels.ExportCSV(round);
    TqmVoxelList added2;
    // The new copies lie exactly on the voxels they came from. The import takes them all the same,
    // since its third argument is false.
    ASSERT_TRUE(m.Voxels.ImportCSV(round, added2, false));
    EXPECT_EQ(Ids(added2), (std::set<std::uint32_t>{503, 504, 505}));
    ASSERT_TRUE(m.Voxels.ActivateVoxelRecord(505));
    EXPECT_EQ(ds->AsString("Lith"), QStringLiteral("Grus; fin"));
}

TEST(VoxelCsv, ImportWithSelectorsSkipsOutsideAndOccupiedRows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sel.csv");
    kvtest::writeFile(path, QByteArray("X;Y;Z;DX;DY;DZ\r\n"
                                       "5;5;0.5;1;1;1\r\n"    // inside, void
                                       "50;5;0.5;1;1;1\r\n"   // outside
                                       "2;2;0.5;1;1;1\r\n")); // inside, occupied
    TModel m;
    m.Add(2, 2, 0.5, 1, 1, 1);
    // The void callback below searches the tree, so the voxel added above must be in it before the
    // import starts.
    m.Voxels.UpdateTree();
    const TqmExtent region(0, 10, 0, 10, 0, 1);
    m.Voxels.OnPointInside = [region](double x, double y, double z, bool &in) {
        in = region.PointWithin(x, y, z, false);
    };
    m.Voxels.OnExtentIsVoid1 = [&m](const TqmExtent &e, bool &isVoid) {
        TqmVoxelDict r;
        m.Voxels.QueryVoxelsV_Extent(r, m.Voxels.RootNode(), e);
        isVoid = r.Count() == 0;
    };
    TqmVoxelList added;
    ASSERT_TRUE(m.Voxels.ImportCSV(path, added, true));
    // Of the three rows only 5;5;0.5 passes: 50 lies beyond the region's 10, and the row at
    // 2;2;0.5 coincides with the voxel already there.
    ASSERT_EQ(added.Count(), 1);
    EXPECT_DOUBLE_EQ(added.Items(0)->X(), 5);
    // Without selectors every complete row is taken.
    TqmVoxelList all;
    ASSERT_TRUE(m.Voxels.ImportCSV(path, all, false));
    EXPECT_EQ(all.Count(), 3);

    // No ID source: nothing is created.
    TModel noIds;
    noIds.Voxels.OnGetNextID = nullptr;
    TqmVoxelList none;
    // Rows that cannot get an ID are left out without failing the import, so true does not mean
    // that voxels were added.
    EXPECT_TRUE(noIds.Voxels.ImportCSV(path, none, false));
    EXPECT_EQ(none.Count(), 0);
}

TEST(VoxelCsv, ImportRefusesFilesWithoutCoordinateColumns)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.csv");
    kvtest::writeFile(path, QByteArray("X;Y;Z;DX;DY;dz\r\n1;1;1;1;1;1\r\n")); // dz, not DZ
    TModel m;
    TqmVoxelList added;
    QString error;
    EXPECT_FALSE(m.Voxels.ImportCSV(path, added, false, &error));
    // A missing column is refused without a message, while a missing file sets one. Only the
    // return value tells failure in both cases.
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(m.Voxels.ImportCSV(dir.filePath("missing.csv"), added, false, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(added.Count(), 0);
    EXPECT_EQ(m.Voxels.ClientDataset()->RecordCount(), 0);
}

TEST(VoxelXml, SettingsAndParametersRoundTrip)
{
    QDomDocument doc;
    QDomElement root = doc.createElement("Root");
    doc.appendChild(root);
    TqmVoxels vx;
    // The values differ from the defaults, such as 4 against 1 and 10 against 25, so a load that
    // did nothing would fail.
    vx.SetMaxVoxelCount(4);
    vx.SetRootRatio(10);
    vx.SetCenterX(512000.5);
    vx.SetCenterY(6200000.25);
    vx.SetCenterZ(-12.5);
    vx.SetFieldNameDZ(QStringLiteral("Thickness"));
    vx.SaveXML(doc, root, QStringLiteral("Voxels"));
    TqmVoxParams p;
    p.SetLodMaxHori(12.5);
    p.SetLodMaxVert(0.5);
    p.SetVoxMethod(TVoxlationMethod::ovmFill);
    p.SetJoinNodes(true);
    p.SetTolerance(0.02);
    p.SetParameter(QStringLiteral("Lith"));
    QDomElement pn = doc.createElement("VoxParams");
    root.appendChild(pn);
    p.SaveXML(doc, pn);

    QDomDocument back;
    ASSERT_TRUE(back.setContent(doc.toString()));
    const QDomElement broot = back.documentElement();
    TqmVoxels vy;
    vy.LoadXML(back, broot, QStringLiteral("Voxels"), QLatin1Char('.'));
    EXPECT_EQ(vy.MaxVoxelCount(), 4);
    EXPECT_EQ(vy.RootRatio(), 10);
    EXPECT_DOUBLE_EQ(vy.CenterX(), 512000.5);
    EXPECT_DOUBLE_EQ(vy.CenterY(), 6200000.25);
    EXPECT_DOUBLE_EQ(vy.CenterZ(), -12.5);
    EXPECT_EQ(vy.FieldNameDZ(), QStringLiteral("Thickness"));
    EXPECT_EQ(vy.FieldNameX(), QStringLiteral("X"));
    TqmVoxParams q;
    q.LoadXML(back, broot.firstChildElement("VoxParams"), QLatin1Char('.'));
    EXPECT_DOUBLE_EQ(q.LodMaxHori(), 12.5);
    EXPECT_DOUBLE_EQ(q.LodMaxVert(), 0.5);
    EXPECT_EQ(q.VoxMethod(), TVoxlationMethod::ovmFill);
    EXPECT_TRUE(q.JoinNodes());
    EXPECT_FALSE(q.JoinVoxels());
    EXPECT_DOUBLE_EQ(q.Tolerance(), 0.02);
    EXPECT_EQ(q.Parameter(), QStringLiteral("Lith"));
    // The method is stored as the number of its enumerator, so renumbering TVoxlationMethod would
    // change the meaning of saved files.
    EXPECT_EQ(broot.firstChildElement("VoxParams").firstChildElement("VoxMethod").text(), QStringLiteral("1"));

    // Missing nodes keep the defaults.
    TqmVoxParams d;
    // firstChildElement returns a null element for an unknown name, so this load finds nothing to
    // read.
    d.LoadXML(back, broot.firstChildElement("NoSuchNode"), QLatin1Char('.'));
    EXPECT_DOUBLE_EQ(d.LodMaxHori(), 25.0);
    EXPECT_DOUBLE_EQ(d.LodMaxVert(), 1.0);
    EXPECT_EQ(d.VoxMethod(), TVoxlationMethod::ovmSplit);
    EXPECT_DOUBLE_EQ(d.Tolerance(), 0.01);
    TqmVoxels vz;
    vz.LoadXML(back, broot, QStringLiteral("Missing"), QLatin1Char('.'));
    EXPECT_EQ(vz.MaxVoxelCount(), 1);
    EXPECT_EQ(vz.RootRatio(), 25);
    TqmVoxParams e;
    e.Assign(&q);
    e.Assign(nullptr);
    EXPECT_EQ(e.Parameter(), QStringLiteral("Lith"));
}
