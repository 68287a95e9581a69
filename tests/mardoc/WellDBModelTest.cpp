// The well database model on SQLite files made by the sqlite3 program.
#include "MardocFixture.h"
#include "ekGeoWellDBAccess.h"
#include "ekGeoWellDBFactory.h"
#include "ekGeoWellPlotModel.h"
#include "kvUserQuestion.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mardoc;
using namespace mardoctest;

namespace {

// Replaces the message dialog handler for its own lifetime, so messages are recorded and answered
// with OK instead of waiting for a user. The handler captures this, so an instance must stay where
// it was built.
struct MessageCatcher
{
    QStringList Texts;
    TMessageDlgHandler Old;
    MessageCatcher()
    {
        Old = SetMessageDlgHandler([this](const QString &t, TMsgDlgType, TMsgDlgButtons) {
            Texts << t;
            return TModalResult::mrOk;
        });
    }
    // Putting the earlier handler back keeps later tests from calling into a destroyed object.
    ~MessageCatcher() { SetMessageDlgHandler(Old); }
};

struct Opened
{
    std::shared_ptr<IGeoWellDBInterface> Model;
    QString Message;
    bool Ok = false, Layers = false, Screen = false, Water = false;
};

// The outcome of OpenDB is not checked here; ValidateDB runs either way and fills the message and
// the flags, which start as false.
Opened OpenAndValidate(const QString &APath)
{
    Opened o;
    o.Model = TekGeoWellFactory().CreateWellDBModel(QStringLiteral("Access"));
    o.Model->OpenDB(true, APath);
    o.Ok = o.Model->ValidateDB(o.Message, o.Layers, o.Screen, o.Water);
    return o;
}

} // namespace

// Each row alters a fresh database with its SQL. A missing LITHSAMP, SCREEN or WATLEVEL table only
// clears its flag and adds a message line, whereas a missing BOREHOLE, or a LITHSAMP without a
// needed column, fails the whole database. The field message names four fields though only
// ROCKSYMBOL was dropped.
TEST(WellDBModel, ValidationVerdicts)
{
    QTemporaryDir tmp;
    QDir d(tmp.path());
    struct Case
    {
        const char *Name;
        const char *Sql;
        bool Ok, Layers, Screen, Water;
        const char *Message;
    } cases[] = {
        {"full", "", true, true, true, true, ""},
        {"noscreen", "DROP TABLE SCREEN;", true, true, false, true, "Missing Screen Table\r\n"},
        {"only-screen", "DROP TABLE LITHSAMP; DROP TABLE WATLEVEL;", true, false, true, false,
         "Missing Lithsamp Table\r\nMissing Watlevel Table\r\n"},
        {"lith-no-rock", "ALTER TABLE LITHSAMP DROP COLUMN ROCKSYMBOL;", false, false, true, true,
         "LITHSAMPtable is missing one or more required fields: BOREHOLENO SAMPLENO TOP ROCKSYMBOL \r\n"},
        {"no-borehole", "DROP TABLE BOREHOLE;", false, false, false, false, "Missing Borehole Table\r\n"},
    };
    for (const Case &c : cases) {
        const QString path =
            MakeJupiterDb(d, QString::fromLatin1(c.Name) + QStringLiteral(".sqlite"), QString::fromLatin1(c.Sql));
        const Opened o = OpenAndValidate(path);
        EXPECT_EQ(o.Ok, c.Ok) << c.Name;
        EXPECT_EQ(o.Message, QString::fromLatin1(c.Message)) << c.Name;
        // The flags are compared only for an accepted database, so the values in rejected rows are
        // not checked.
        if (c.Ok) {
            EXPECT_EQ(o.Layers, c.Layers) << c.Name;
            EXPECT_EQ(o.Screen, c.Screen) << c.Name;
            EXPECT_EQ(o.Water, c.Water) << c.Name;
        }
    }
}

// The table is created in lower case but requested as BOREHOLE. The view lists the four columns
// that exist, spelled as in the file.
TEST(WellDBModel, LowerCaseTableCountsAndSimpleViewHasExistingFields)
{
    QTemporaryDir tmp;
    const QString path = QDir(tmp.path()).filePath("lower.sqlite");
    Sqlite3(path, "CREATE TABLE borehole (boreholeno TEXT PRIMARY KEY, xutm REAL, yutm REAL, elevation REAL);"
                  "INSERT INTO borehole VALUES ('B1', 1, 2, 3);");
    Opened o = OpenAndValidate(path);
    EXPECT_TRUE(o.Ok);
    o.Model->WellsViewSelector(TViewSelected::Simple);
    EXPECT_EQ(o.Model->ViewFields("BOREHOLE"), QStringList({"boreholeno", "xutm", "yutm", "elevation"}));
    QSqlTableModel *ds = nullptr;
    o.Model->DatasetBorehole(ds, "BOREHOLE", QString());
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->rowCount(), 1);
}

// The search text may match inside the well number: 'Brien finds O'Brien 1. Quotes count as text,
// so the last row finds no well instead of adding a condition to the query. The lists are compared
// in order, so sorting is checked too.
TEST(WellDBModel, SearchIsLiteralAndOrdered)
{
    QTemporaryDir tmp;
    const Opened o = OpenAndValidate(MakeJupiterDb(QDir(tmp.path())));
    struct Case
    {
        QString Search;
        QStringList Expected;
    } cases[] = {
        {"", {"201. 1234", "201. 2000", "O'Brien 1"}},
        {"20", {"201. 1234", "201. 2000"}},
        {"'Brien", {"O'Brien 1"}},
        {"x' OR '1'='1", {}},
    };
    for (const Case &c : cases) {
        QSqlTableModel *ds = nullptr;
        o.Model->DatasetBorehole(ds, "BOREHOLE", c.Search);
        ASSERT_NE(ds, nullptr);
        QStringList got;
        for (int r = 0; r < ds->rowCount(); ++r)
            got << ds->data(ds->index(r, 0)).toString();
        EXPECT_EQ(got, c.Expected) << c.Search.toStdString();
    }
}

TEST(WellDBModel, UniqueValueAndPlotQueries)
{
    QTemporaryDir tmp;
    const Opened o = OpenAndValidate(MakeJupiterDb(QDir(tmp.path())));
    // True means the value is still free, so a number already in the table gives false, also when
    // it contains a quote.
    EXPECT_FALSE(o.Model->ValidateUniqueValue("BOREHOLE", "BOREHOLENO", "201. 1234"));
    EXPECT_TRUE(o.Model->ValidateUniqueValue("BOREHOLE", "BOREHOLENO", "201. 9999"));
    EXPECT_FALSE(o.Model->ValidateUniqueValue("BOREHOLE", "BOREHOLENO", "O'Brien 1"));

    QSqlQuery *q = nullptr;
    o.Model->DatasetSeriesWaterLev(q, {"201. 1234"});
    ASSERT_NE(q, nullptr);
    int n = 0;
    // Counted by stepping, because Qt's SQLite driver cannot report the size of a result.
    while (q->next())
        ++n;
    EXPECT_EQ(n, 2) << "two intakes measured at the latest time";

    q = nullptr;
    o.Model->DatasetSeriesLayers(q, {"201. 1234"});
    ASSERT_NE(q, nullptr);
    auto layers = BuildLayerList(*q);
    ASSERT_TRUE(layers.has_value());
    ASSERT_EQ(layers->size(), 3u);
    EXPECT_EQ((*layers)[2].Rocksymbol, "gl");
}

TEST(WellDBModel, EditIsWrittenAndRefusedWriteRollsBack)
{
    QTemporaryDir tmp;
    const QString path = MakeJupiterDb(QDir(tmp.path()));
    const Opened o = OpenAndValidate(path);
    QSqlTableModel *ds = nullptr;
    o.Model->DatasetTables(ds, "LITHSAMP", {"201. 1234"});
    ASSERT_NE(ds, nullptr);
    ASSERT_EQ(ds->rowCount(), 3);
    const int rock = ds->fieldIndex("ROCKSYMBOL");
    const int top = ds->fieldIndex("TOP");
    // Row 1 holds sample 2, so the test relies on rows coming in sample order. The edit stays in
    // the table model until PostDataset writes it.
    ASSERT_TRUE(ds->setData(ds->index(1, rock), "sl"));
    QString err;
    ASSERT_TRUE(o.Model->PostDataset(ds, err)) << err.toStdString();
    // A separate program reads the file, which shows the edit was committed and is not merely
    // visible in the model.
    EXPECT_EQ(Sqlite3(path, "SELECT ROCKSYMBOL FROM LITHSAMP WHERE BOREHOLENO='201. 1234' AND SAMPLENO=2"), "sl");

    // Two edits in one write, the second refused by the CHECK constraint: neither is kept.
    ASSERT_TRUE(ds->setData(ds->index(0, rock), "zz"));
    // Only this depth breaks the constraint; the symbol change in row 0 is valid by itself. Sample
    // 1 still reading ml afterwards therefore shows that both were undone together, while sl from
    // the earlier post survives.
    ASSERT_TRUE(ds->setData(ds->index(2, top), -5.0));
    EXPECT_FALSE(o.Model->PostDataset(ds, err));
    EXPECT_TRUE(err.contains("CHECK", Qt::CaseInsensitive)) << err.toStdString();
    EXPECT_EQ(Sqlite3(path, "SELECT SAMPLENO, TOP, ROCKSYMBOL FROM LITHSAMP WHERE BOREHOLENO='201. 1234' ORDER BY 1"),
              "1|0.0|ml\n2|3.0|sl\n3|5.0|gl");
    EXPECT_TRUE(ds->isDirty()) << "the refused edits stay pending, nothing is lost";
}

TEST(WellDBModel, FactoryAndFailedOpenTellTheUser)
{
    MessageCatcher m;
    // Model names compare with case: access gives a null pointer and a message, Access gives a
    // model.
    EXPECT_EQ(TekGeoWellFactory().CreateWellDBModel("access"), nullptr);
    ASSERT_EQ(m.Texts.size(), 1);
    EXPECT_EQ(m.Texts[0], "ModelType: access is not implemented in TekWellFactory.CreateWellDBModel");
    auto model = TekGeoWellFactory().CreateWellDBModel("Access");
    model->OpenDB(true, "/nonexistent/folder/x.sqlite");
    EXPECT_FALSE(model->IsOpen());
    ASSERT_EQ(m.Texts.size(), 2);
    EXPECT_TRUE(m.Texts[1].startsWith("Unable to connect to the database. Error reported :\r"));
}

// Opening an mdb file runs three programs found through PATH and builds an SQLite file of the same
// base name beside it, which the later reads and edits use.
TEST(WellDBModel, AccessFileIsImportedAndNeverWritten)
{
    // Stand-ins for the mdbtools programs (nothing here can write an Access
    // file to read): they log their arguments and print what mdbtools prints.
    QTemporaryDir tmp;
    const QDir d(tmp.path());
    d.mkpath("bin");
    const QString log = d.filePath("args.log");
    // Logs one line per argument, prefixed with the program name, so a path split at a space would
    // show up as several lines. The log path sits in single quotes within the script and must not
    // contain one itself.
    const QString tables = "#!/bin/sh\nfor a in \"$@\"; do echo \"mdb-tables:$a\" >> '" + log
                           + "'; done\n"
                             "printf 'BOREHOLE\\nLITHSAMP\\n'\n";
    // The quoted EOS marker keeps the shell from running the backquoted names as commands.
    const QString schema =
        "#!/bin/sh\nfor a in \"$@\"; do echo \"mdb-schema:$a\" >> '" + log
        + "'; done\n"
          "cat <<'EOS'\n-- ----------------------------------------------------------\n"
          "-- MDB Tools - A library for reading MS Access database files\n\n"
          "CREATE TABLE `BOREHOLE`\n (\n\t`BOREHOLENO`\t\tvarchar,\n\t`XUTM`\t\tdouble,\n"
          "\t`YUTM`\t\tdouble,\n\t`ELEVATION`\t\tdouble\n);\n\n"
          "-- CREATE INDEXES ...\nCREATE TABLE `LITHSAMP`\n (\n\t`BOREHOLENO`\t\tvarchar,\n"
          "\t`SAMPLENO`\t\tint,\n\t`TOP`\t\tdouble,\n\t`BOTTOM`\t\tdouble,\n\t`ROCKSYMBOL`\t\tvarchar\n);\nEOS\n";
    // The last argument is taken as the table name: with five arguments eval sees last=${5}. The
    // values hold a semicolon, a doubled quote and a line starting with two dashes, so the
    // importer must not cut statements or drop comments inside a string.
    const QString exporter =
        "#!/bin/sh\nfor a in \"$@\"; do echo \"mdb-export:$a\" >> '" + log
        + "'; done\n"
          "eval last=\\${$#}\n"
          "if [ \"$last\" = BOREHOLE ]; then\n"
          "  echo \"INSERT INTO \\`BOREHOLE\\` (\\`BOREHOLENO\\`, \\`XUTM\\`, \\`YUTM\\`, \\`ELEVATION\\`) "
          "VALUES ('B; 1',500.5,601.5,42);\"\n"
          "else\n"
          "  echo \"INSERT INTO \\`LITHSAMP\\` (\\`BOREHOLENO\\`, \\`SAMPLENO\\`, \\`TOP\\`, \\`BOTTOM\\`, "
          "\\`ROCKSYMBOL\\`) VALUES ('B; 1',1,0,2,'it''s\n-- not a comment');\"\n"
          "fi\n";
    for (const auto &[name, text] :
         {std::pair{"mdb-tables", tables}, std::pair{"mdb-schema", schema}, std::pair{"mdb-export", exporter}}) {
        const QString p = d.filePath(QStringLiteral("bin/") + name);
        kvtest::writeFile(p, text.toUtf8());
        QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray oldPath = qgetenv("PATH");
    // The scripts come first in the search, and the old folders stay because the schema script
    // needs cat. The variable is process-wide, so it is restored right after opening.
    qputenv("PATH", QFile::encodeName(d.filePath("bin")) + ':' + oldPath);

    const QString mdb = d.filePath("wells; x 'y'.mdb");
    // The content need not be a real database, as no script reads it; it serves for the comparison
    // at the end.
    kvtest::writeFile(mdb, "access bytes");
    MessageCatcher m;
    Opened o = OpenAndValidate(mdb);
    qputenv("PATH", oldPath);
    EXPECT_TRUE(o.Ok) << o.Message.toStdString() << m.Texts.join("|").toStdString();
    EXPECT_TRUE(o.Model->OpenNote().contains("wells; x 'y'.sqlite"));
    // The path reached every program as one argument.
    const QStringList args = QString::fromUtf8(kvtest::readFile(log)).split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(args.contains("mdb-tables:" + mdb));
    EXPECT_TRUE(args.contains("mdb-schema:" + mdb));
    EXPECT_TRUE(args.contains("mdb-export:" + mdb));
    // Edits go to the imported file; the Access file stays as it was.
    QSqlTableModel *t = nullptr;
    o.Model->DatasetTables(t, "LITHSAMP", {"B; 1"});
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->rowCount(), 1);
    EXPECT_EQ(t->data(t->index(0, t->fieldIndex("ROCKSYMBOL"))).toString(), "it's\n-- not a comment");
    t->setData(t->index(0, t->fieldIndex("TOP")), 0.5);
    QString err;
    EXPECT_TRUE(o.Model->PostDataset(t, err)) << err.toStdString();
    // Releases this reference to the model before another program reads the file it wrote.
    o.Model.reset();
    EXPECT_EQ(Sqlite3(d.filePath("wells; x 'y'.sqlite"), "SELECT TOP FROM LITHSAMP"), "0.5");
    EXPECT_EQ(kvtest::readFile(mdb), QByteArray("access bytes"));
}
