// Graphs through the Add Data wizard, driven page by page (offscreen): a CSV
// table with schema.ini and a table of a database file (read as an Access
// kind) become a graphs object in "Data" whose X field and series are the
// choices and whose graphs and points per station equal a plain read of the
// CSV file and what sqlite3 counts; they stay so after the project is saved
// and opened again. X "(none)" gives an object without series, the ID and Z
// fields are required, and a failure at Finish leaves nothing behind.
#include "WizardSupport.h"

#include "../graphs/GraphsFixture.h"
#include "kvGraphs.h"

#include "TestUtils.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QListWidget>
#include <QTextStream>

#include <map>

namespace {

using W = TfKalvoraAddDataWizard;
using wizardtest::Driver;

// "station|series" -> number of points.
using TCounts = std::map<QString, int>;

// Shared ground for the tests below. CsvTable writes the input, ToGraphValues drives the wizard up
// to the page where X and the series are chosen, and two independent counts are then compared:
// CsvCounts or a sqlite3 query for what the source holds, GraphCounts for what the created object
// holds. Both sides use the same "station|series" key and leave out pairs without points, so the
// maps can be compared whole.
class GraphsWizard : public wizardtest::ProjectFixture
{
protected:
    // The override replaces the base version, so that one has to be called explicitly. The graphs
    // classes are registered here, before any test body opens a wizard or reopens a project.
    void SetUp() override
    {
        ProjectFixture::SetUp();
        RegisterGraphsKvObjectClasses();
    }
    // Wide enough for all stations of the CSV table, whose coordinates run from 1000.5 to 6000.
    TqmExtent Extent() const override { return TqmExtent(0, 10000, 0, 10000); }

    // Stations measured on several days: a date column, a run number, two
    // value columns with gaps; station S2 is measured again after S3.
    QString CsvTable()
    {
        // The column order here has to match Col1 to Col8 in schema.ini below, and the names are
        // the ones the tests pick in the combo boxes.
        QByteArray text = "Station;East;North;Level;Sampled;Run;Temp;Cond\n";
        struct Row
        {
            const char *Station;
            double East, North, Level;
            const char *Sampled;
            const char *Run, *Temp, *Cond;
        };
        // Each gap has a purpose. S1 lacks one Cond and one Temp in different rows, so each series
        // keeps two of three points. The second S3 row has values but neither date nor run, so it
        // gives no point for either choice of X. That leaves 2, 2 and 1 points per series for S1,
        // S2 and S3.
        const Row rows[] = {
            {"S1", 1000.5, 2000.25, 12.5, "2024-01-01", "1", "10.5", "100"},
            {"S1", 1000.5, 2000.25, 12.5, "2024-01-08", "2", "11.25", ""},
            {"S1", 1000.5, 2000.25, 12.5, "2024-01-15", "3", "", "130"},
            {"S2", 3000, 4000, 20, "2024-02-01", "1", "5", "50"},
            {"S3", 5000, 6000, 3.5, "2024-03-01", "1", "1", "2"},
            {"S3", 5000, 6000, 3.5, "", "", "2", "3"},
            {"S2", 3000, 4000, 20, "2024-02-11", "2", "7", "70"},
        };
        // QByteArray::number writes a double with six significant digits and a point as decimal
        // sign. 2000.25 just fits; a coordinate with more digits would be rounded in the file and
        // no longer equal the number checked later. An empty last value still leaves its
        // separator, so each line has eight cells.
        for (const Row &r : rows)
            text += QByteArray(r.Station) + ';' + QByteArray::number(r.East) + ';' + QByteArray::number(r.North) + ';'
                    + QByteArray::number(r.Level) + ';' + r.Sampled + ';' + r.Run + ';' + r.Temp + ';' + r.Cond + '\n';
        const QString file = work.filePath(QStringLiteral("stations.csv"));
        kvtest::writeFile(file, text);
        // The section name has to be the CSV file's name and the file has to lie in the same
        // folder for the text driver rules to apply. Sampled is declared as Date and Run as
        // Integer, which gives the two kinds of X the tests use.
        kvtest::writeFile(work.filePath(QStringLiteral("schema.ini")),
                          "[stations.csv]\r\nFormat=Delimited(;)\r\nDecimalSymbol=.\r\nColNameHeader=True\r\n"
                          "Col1=Station Text\r\nCol2=East Double\r\nCol3=North Double\r\nCol4=Level Double\r\n"
                          "Col5=Sampled Date\r\nCol6=Run Integer\r\nCol7=Temp Double\r\nCol8=Cond Double\r\n");
        return file;
    }
    // The points per station and series as a plain read of the file gives
    // them: rows with an X value and a Y value.
    TCounts CsvCounts(const QString &AFile, const QString &AX, const QStringList &AYs)
    {
        TCounts counts;
        QFile f(AFile);
        // EXPECT rather than ASSERT, since the ASSERT macros return without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QTextStream in(&f);
        const QStringList header = in.readLine().split(';');
        while (!in.atEnd()) {
            const QStringList cells = in.readLine().split(';');
            // The size test comes first so that a short line, such as a blank one, is skipped
            // before its cells are indexed.
            if (cells.size() != header.size() || cells[header.indexOf(AX)].isEmpty())
                continue;
            for (const QString &y : AYs)
                if (!cells[header.indexOf(y)].isEmpty())
                    ++counts[cells[0] + '|' + y];
        }
        return counts;
    }
    // Counts are assigned, not added up. If S2, which is measured again after S3, became two
    // graphs with one point each, the result would be 1 instead of the expected 2 and the
    // comparison would fail. Series without points are skipped because the expected maps have no
    // entry for them.
    static TCounts GraphCounts(const TekKvGraphs &AGraphs)
    {
        TCounts counts;
        for (int i = 0; i < AGraphs.GraphCount(); ++i)
            for (const TekKvGraphValues &v : AGraphs.Graphs(i)->GraphValuesList)
                if (v.Count() > 0)
                    counts[AGraphs.Graphs(i)->IDStr + '|' + v.SeriesName] = v.Count();
        return counts;
    }
    // The map is sorted by key, so the names come out in ascending order whatever the order in the
    // source: "S1|Cond" and "S1|Temp" give S1 once, then S2 follows.
    static QStringList Stations(const TCounts &ACounts)
    {
        QStringList s;
        for (const auto &[key, n] : ACounts)
            if (!s.contains(key.section('|', 0, 0)))
                s << key.section('|', 0, 0);
        return s;
    }
    // The CSV file through Local Source, Source Settings, CSV File "Graphs"
    // and the XYZ page titled "Graphs", with the position and ID fields.
    void ToGraphValues(Driver &d, kvtest::TAnswers &AAnswers, const QString &AFile)
    {
        d.ToCsvKind(AAnswers, AFile, "rbCSVKind4");
        ASSERT_EQ(d.Page(), W::wpObjectXYZ);
        EXPECT_EQ(d.Title(), "Graphs");
        EXPECT_EQ(d.W.Wizard()->Subtitle(W::wpObjectXYZ), "Configure dataset");
        d.Choose("cbX", "East");
        d.Choose("cbY", "North");
        d.Choose("cbZ", "Level");
        d.Choose("cbID", "Station");
        ASSERT_TRUE(d.Next()) << d.W.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpObjectGraphsValues);
        // The route of a CSV file has the extra "CSV File" step; the database test expects the
        // same list without it.
        EXPECT_EQ(d.W.Wizard()->Route(), QStringList({"Welcome", "Start", "Local Source", "Source Settings", "CSV File",
                                                      "Graphs", "Graph Values", "Finish"}));
    }
    // Adds to the selection one field at a time. The exact match has to find a single entry, so a
    // misspelt field stops here instead of leading to a graph with too few series.
    static void SelectY(Driver &d, const QStringList &AFields)
    {
        auto *list = d.Child<QListWidget>("lbGraphY");
        for (const QString &f : AFields) {
            const auto items = list->findItems(f, Qt::MatchExactly);
            ASSERT_EQ(items.size(), 1) << f.toStdString();
            items[0]->setSelected(true);
        }
    }
    // Gives null unless the project holds exactly one graphs object, so callers check the pointer
    // before using it.
    static TekKvGraphs *OnlyGraphs()
    {
        const auto graphs = Objects<TekKvGraphs>();
        EXPECT_EQ(graphs.size(), 1u);
        return graphs.size() == 1 ? graphs[0] : nullptr;
    }
    // The CSV table as graphs of Temp and Cond against AX, checked after
    // Finish and again after the project was saved and opened.
    void AddCsvGraphs(const char *AX, bool ADate)
    {
        const QString csv = CsvTable();
        const QStringList ys{"Temp", "Cond"};
        kvtest::TAnswers answers;
        {
            W wizard;
            Driver d(wizard);
            ToGraphValues(d, answers, csv);
            // "(none)", then every column of the table.
            auto *x = d.Child<QComboBox>("cbGraphX");
            ASSERT_EQ(x->count(), 9);
            EXPECT_EQ(x->currentText(), "(none)");
            EXPECT_EQ(d.Child<QListWidget>("lbGraphY")->count(), 8);
            d.Choose("cbGraphX", AX);
            SelectY(d, ys);
            d.Child<QCheckBox>("cbGraphDate")->setChecked(ADate);
            ASSERT_TRUE(d.Next());
            ASSERT_EQ(d.Page(), W::wpFinish);
            // Going back to the values keeps them.
            ASSERT_TRUE(wizard.BackClick());
            ASSERT_EQ(d.Page(), W::wpObjectGraphsValues);
            EXPECT_EQ(x->currentText(), AX);
            EXPECT_EQ(d.Child<QListWidget>("lbGraphY")->selectedItems().size(), ys.size());
            ASSERT_TRUE(d.Next());
            // No group is proposed for graphs: they go to "Data".
            EXPECT_EQ(d.Child<QComboBox>("cboGroup")->currentText(), "");
            // The slash is not kept in the name: "Stations/Run" is expected as "StationsRun" for
            // both the object and its dataset.
            ASSERT_TRUE(d.FinishAs(QStringLiteral("Stations/%1").arg(AX), answers));
        }
        EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('\n').toStdString();
        const QString name = QStringLiteral("Stations%1").arg(AX);
        const TCounts want = CsvCounts(csv, AX, ys);
        // Guards the comparison itself: an empty expected map would equal the counts of an object
        // without any points.
        ASSERT_EQ(Stations(want), QStringList({"S1", "S2", "S3"}));
        // Looks up the object and the dataset anew on each call, so the second run tests what was
        // read back from the saved project and not pointers from before it was reopened.
        auto check = [&] {
            TekKvGraphs *g = OnlyGraphs();
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->DisplayName(), name);
            auto *parent = dynamic_cast<TekKvObject *>(g->Parent());
            ASSERT_NE(parent, nullptr);
            EXPECT_EQ(parent->DisplayName(), "Data");
            EXPECT_EQ(g->DatasetName(), name);
            EXPECT_EQ(g->FieldNameX, AX);
            EXPECT_EQ(g->XIsDate, ADate);
            EXPECT_EQ(g->SeriesNames(), ys);
            for (const QString &y : ys)
                EXPECT_EQ(g->KvGraphChart().GetSeries(y)->Title, y);
            EXPECT_EQ(g->GraphCount(), Stations(want).size());
            EXPECT_EQ(GraphCounts(*g), want);
            // A station's position and its first X value as written.
            const TekKvGraph *s1 = g->GetGraph("S1");
            ASSERT_NE(s1, nullptr);
            EXPECT_DOUBLE_EQ(s1->Easting, 1000.5);
            EXPECT_DOUBLE_EQ(s1->Northing, 2000.25);
            EXPECT_DOUBLE_EQ(s1->Elevation, 12.5);
            ASSERT_FALSE(s1->GraphValuesList.empty());
            ASSERT_GT(s1->GraphValuesList[0].Count(), 0);
            // Dates are held as days since 1899-12-30, so 2024-01-01 becomes 45292. With Run as X
            // the first value is simply 1. The Y value of 10.5 below also shows that the first
            // series is Temp, as Cond starts at 100.
            const double x0 = ADate ? QDate(1899, 12, 30).daysTo(QDate(2024, 1, 1)) : 1.0;
            EXPECT_DOUBLE_EQ(s1->GraphValuesList[0].Items[0].X, x0);
            EXPECT_DOUBLE_EQ(s1->GraphValuesList[0].Items[0].Y, 10.5);
            auto *tab = dynamic_cast<TekKvDatasetTabular *>(Datasets().GetDataset(name));
            ASSERT_NE(tab, nullptr);
            EXPECT_EQ(tab->FieldNameID, "Station");
            EXPECT_EQ(tab->FieldNameZ, "Level");
            EXPECT_EQ(tab->From, "stations.csv");
        };
        check();
        SaveAndReopen();
        check();
    }
};

TEST_F(GraphsWizard, CsvTableWithADateXBecomesGraphsInDataWithTheFilesPoints)
{
    AddCsvGraphs("Sampled", true);
}

TEST_F(GraphsWizard, CsvTableWithANumberXBecomesGraphsInDataWithTheFilesPoints)
{
    AddCsvGraphs("Run", false);
}

TEST_F(GraphsWizard, DatabaseTableBecomesGraphsWhosePointsEqualWhatSqlite3Counts)
{
    // The expected counts come from the sqlite3 program, which also creates the database, so
    // without it the test is skipped and not failed.
    if (!kvtest::haveProgram(QStringLiteral("sqlite3")))
        GTEST_SKIP() << "the sqlite3 program is not installed";
    const QString db = work.filePath(QStringLiteral("meas.sqlite"));
    QString out;
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("sqlite3"), {db, QString::fromLatin1(graphsfixture::kCreate)}, &out), 0)
        << out.toStdString();
    kvtest::TAnswers answers;
    {
        W wizard;
        Driver d(wizard);
        d.ToLocalSource(answers, db);
        d.Click("rbAccessDatabase");
        ASSERT_TRUE(d.Next());
        ASSERT_EQ(d.Page(), W::wpSourceSettings);
        d.Click("rbAccessGenGraphs");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpObjectXYZ);
        EXPECT_EQ(d.Title(), "Graphs");
        d.Choose("cbTables", "MEAS");
        d.Click("bAddTable");
        d.Choose("cbX", "x");
        d.Choose("cbY", "y");
        d.Choose("cbZ", "z");
        d.Choose("cbID", "id");
        ASSERT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
        ASSERT_EQ(d.Page(), W::wpObjectGraphsValues);
        EXPECT_EQ(wizard.Wizard()->Route(), QStringList({"Welcome", "Start", "Local Source", "Source Settings",
                                                         "Graphs", "Graph Values", "Finish"}));
        d.Choose("cbGraphX", "t");
        SelectY(d, {"temp", "cond"});
        ASSERT_TRUE(d.Next());
        ASSERT_TRUE(d.FinishAs("Wells", answers));
    }
    TekKvGraphs *g = OnlyGraphs();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(dynamic_cast<TekKvObject *>(g->Parent())->DisplayName(), "Data");
    EXPECT_EQ(g->FieldNameX, "t");
    EXPECT_EQ(g->SeriesNames(), QStringList({"temp", "cond"}));
    TCounts want;
    // One query per series. sqlite3 separates columns with "|", so a row "W1|4" for temp would
    // become the entry "W1|temp" with 4. The comparison id <> '' also drops rows whose id is NULL,
    // and a station without a usable row gives no line at all, which matches how GraphCounts skips
    // empty series.
    for (const char *y : {"temp", "cond"})
        for (const QString &row : graphsfixture::Sqlite(
                 db, QStringLiteral("SELECT id, count(*) FROM MEAS WHERE id <> '' AND x IS NOT NULL AND y IS NOT NULL "
                                    "AND z IS NOT NULL AND t IS NOT NULL AND %1 IS NOT NULL GROUP BY id;")
                         .arg(QString::fromLatin1(y))))
            want[row.section('|', 0, 0) + '|' + y] = row.section('|', 1, 1).toInt();
    ASSERT_EQ(Stations(want), QStringList({"W1", "W2", "W3"}));
    EXPECT_EQ(g->GraphCount(), 3);
    EXPECT_EQ(GraphCounts(*g), want);
}

TEST_F(GraphsWizard, XNoneMakesTheGraphsWithoutSeries)
{
    const QString csv = CsvTable();
    kvtest::TAnswers answers;
    W wizard;
    Driver d(wizard);
    ToGraphValues(d, answers, csv);
    // Y values chosen, X left at "(none)": they are not taken.
    SelectY(d, {"Temp"});
    ASSERT_TRUE(d.Next());
    ASSERT_TRUE(d.FinishAs("Plain", answers));
    TekKvGraphs *g = OnlyGraphs();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->FieldNameX, "(none)");
    EXPECT_TRUE(g->SeriesNames().isEmpty());
    // The table has three stations, but without an X field no graph is made for them; the object
    // and its dataset still exist.
    EXPECT_EQ(g->GraphCount(), 0);
    EXPECT_EQ(dynamic_cast<TekKvObject *>(g->Parent())->DisplayName(), "Data");
    EXPECT_NE(Datasets().GetDataset("Plain"), nullptr);
}

TEST_F(GraphsWizard, GraphsNeedAnIDAndAZField)
{
    const QString csv = CsvTable();
    kvtest::TAnswers answers;
    W wizard;
    Driver d(wizard);
    d.ToCsvKind(answers, csv, "rbCSVKind4");
    ASSERT_EQ(d.Page(), W::wpObjectXYZ);
    d.Choose("cbX", "East");
    d.Choose("cbY", "North");
    struct Case
    {
        const char *Z, *ID, *Message;
        // With both fields missing the ID is the one reported, so the first case also fixes the
        // order of the two checks.
        const char *Focus;
    } cases[] = {{"(none)", "(none)", "Select ID field", "cbID"},
                 {"(none)", "Station", "Select Z field", "cbZ"},
                 {"Level", "(none)", "Select ID field", "cbID"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Message);
        d.Choose("cbZ", c.Z);
        d.Choose("cbID", c.ID);
        // The number of messages before the click is kept, because the text alone could be left
        // over from an earlier step; only a growing list shows that this Next asked.
        const int asked = int(answers.Texts.size());
        EXPECT_FALSE(d.Next());
        EXPECT_EQ(d.Page(), W::wpObjectXYZ);
        EXPECT_EQ(wizard.LastMessage(), c.Message);
        ASSERT_GT(int(answers.Texts.size()), asked);
        EXPECT_EQ(answers.Texts.last(), c.Message);
        EXPECT_FALSE(d.FinishEnabled());
    }
    d.Choose("cbZ", "Level");
    d.Choose("cbID", "Station");
    EXPECT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
    EXPECT_EQ(d.Page(), W::wpObjectGraphsValues);
    // Points of the same table need neither.
    ASSERT_TRUE(wizard.BackClick());
    ASSERT_TRUE(wizard.BackClick());
    ASSERT_EQ(d.Page(), W::wpSourceCSV);
    d.Click("rbCSVKind0");
    ASSERT_TRUE(d.Next());
    ASSERT_EQ(d.Page(), W::wpObjectXYZ);
    EXPECT_EQ(d.Title(), "XYZ Points");
    d.Choose("cbX", "East");
    d.Choose("cbY", "North");
    d.Choose("cbZ", "(none)");
    d.Choose("cbID", "(none)");
    EXPECT_TRUE(d.Next()) << wizard.LastMessage().toStdString();
    EXPECT_EQ(d.Page(), W::wpFinish);
    // Changing the kind takes the graph values page out of the route again, which is why Next led
    // straight from the XYZ page to Finish.
    EXPECT_FALSE(wizard.Wizard()->PageEnabled(W::wpObjectGraphsValues));
}

TEST_F(GraphsWizard, AFailureAtFinishLeavesNothingHalfMade)
{
    // Z as depth without a terrain surface: the graphs cannot be placed.
    const QString csv = CsvTable();
    // Compared with a count taken beforehand, since the project may hold objects of its own before
    // the wizard runs.
    const int objectsBefore = int(TekKalvoraManager::GetKvObjectsOf<TekKvObject>().size());
    kvtest::TAnswers answers;
    W wizard;
    Driver d(wizard);
    d.ToCsvKind(answers, csv, "rbCSVKind4");
    d.Choose("cbX", "East");
    d.Choose("cbY", "North");
    d.Choose("cbZ", "Level");
    d.Choose("cbID", "Station");
    d.Click("rbZDepth");
    // The missing surface does not stop this page; the failure only shows at Finish, when the
    // graphs are built.
    ASSERT_TRUE(d.Next());
    d.Choose("cbGraphX", "Run");
    SelectY(d, {"Temp"});
    ASSERT_TRUE(d.Next());
    // A group name typed in by hand. Groups are objects too, so a "Measurements" group left behind
    // would raise the object count checked below.
    d.Child<QComboBox>("cboGroup")->setEditText("Measurements");
    d.Type("leObjectName", "Deep");
    EXPECT_FALSE(wizard.FinishClick());
    EXPECT_TRUE(wizard.LastMessage().startsWith("The data could not be added")) << wizard.LastMessage().toStdString();
    // The wizard stays on its last page after the failure, and the data source and dataset must be
    // gone as well as the object.
    EXPECT_EQ(d.Page(), W::wpFinish);
    EXPECT_TRUE(Objects<TekKvGraphs>().empty());
    EXPECT_EQ(int(TekKalvoraManager::GetKvObjectsOf<TekKvObject>().size()), objectsBefore);
    EXPECT_EQ(Sources().Count(), 0);
    EXPECT_EQ(Datasets().Count(), 0);
}

} // namespace
