// The "Well Dataset" dialog's "..." on the screens, water-level and
// inclination tabs: a file becomes the tab's source (a registered one when
// the project has it, else a new one of the file's kind, a CSV file with its
// format in the schema.ini beside it, read back by Python's INI reader); a
// source the dialog added goes again when it is replaced, removed or the
// dialog is cancelled; one the project had stays.
#include "kvWellDatasetDialog.h"

#include "kvKalvoraGlobal.h"
#include "kvSourceADO.h"
#include "kvSourceASCII.h"
#include "kvSourceDBX.h"
#include "kvSqlConnection.h"
#include "qmCSVFileFormatDialog.h"

#include "TestAnswers.h"
#include "TestUtils.h"

#include <QApplication>
#include <QCoreApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The keys of one section of an INI file as Python's reader sees them.
QString IniSection(const QString &AFile, const QString &ASection)
{
    // A separate process reads the file, so the check does not depend on the library's own INI
    // code. The result is the section's key=value pairs joined by semicolons.
    QProcess p;
    // optionxform=str keeps the letter case of the keys, which Python would otherwise lower, and
    // interpolation=None takes percent signs literally.
    p.start("/usr/bin/python3", {"-c",
                                 "import configparser,sys\n"
                                 "c=configparser.ConfigParser(interpolation=None)\n"
                                 "c.optionxform=str\n"
                                 "c.read(sys.argv[1], encoding='cp1252')\n"
                                 "print(';'.join(k+'='+v for k,v in c[sys.argv[2]].items()))",
                                 AFile, ASection});
    // waitForFinished also returns false when the program could not be started. The marker text
    // matches no expected section, so the comparison fails and shows the cause.
    if (!p.waitForFinished(30000))
        return "<python did not finish>";
    // Error output is appended to the result, so a missing file or section appears in the failed
    // comparison as Python's own message.
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed() + QString::fromUtf8(p.readAllStandardError());
}

// Answers the next CSV format dialog: a delimiter and decimal symbol, or
// Close when ADelimiter is empty.
void AnswerFormat(const QString &ADelimiter, const QString &ADecimal, bool *AShown)
{
    // Call this before the click that opens the dialog. The timer fires inside the dialog's own
    // event loop, after this function has returned; hence the strings are captured by copy, and
    // the flag behind AShown must live until then.
    QTimer::singleShot(0, [=] {
        auto *d = qobject_cast<TfCSVFileFormatDialog *>(QApplication::activeModalWidget());
        *AShown = d != nullptr;
        // Another dialog in this place is rejected, because it would otherwise block the test for
        // good.
        if (!d) {
            if (auto *other = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                other->reject();
            return;
        }
        if (ADelimiter.isEmpty()) {
            d->bCancel->click();
            return;
        }
        d->eSourceTypeCSVDelimiter->setText(ADelimiter);
        d->eSourceTypeCSVDecimalSeparator->setText(ADecimal);
        d->bOK->click();
    });
}

// Each test starts with a fresh folder, one registered source "Tables" on wells.mdb, the dataset
// "Wells" using it, and files that no source refers to yet. Tests compare source counts with the
// count at their start, so sources they add themselves must be counted in.
class WellDatasetFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The program instance gets a folder inside the temporary directory, which keeps its files
        // apart from those of a real user.
        Global.emplace(QStringLiteral("Kalvora3DTest"), Dir.path() + "/global");
        Database = Dir.filePath("wells.mdb");
        {
            TSqlConnection c;
            c.SetDatabaseName(Database);
            c.Open();
            c.ExecSQL("CREATE TABLE layers (id VARCHAR(10), x REAL, y REAL, top REAL, rock VARCHAR(5))");
        }
        {
            TSqlConnection c;
            c.SetDatabaseName(Dir.filePath("tilt.mdb"));
            c.Open();
            c.ExecSQL("CREATE TABLE tilt (id VARCHAR(10), dir REAL, angle REAL)");
        }
        SetKalvoraSourceManager(&Sources);
        auto access = std::make_unique<TekKvSourceAccess>();
        access->SetSourceName("Tables");
        access->SetSourceSubType(TekKvSourceSubType::sstAccess);
        access->SetSource(Database);
        Sources.Add(std::move(access));
        Dataset.SetDatasetName("Wells");
        Dataset.SetSourceName("Tables");
        // The two text files differ in their decimal symbol: 3,5 here and 2.5 in levels.txt. Each
        // therefore needs its own format section.
        kvtest::writeFile(Dir.filePath("screens.csv"), "id;no;top;bottom\nB1;1;3,5;4\n");
        kvtest::writeFile(Dir.filePath("levels.txt"), "id;level\nB1;2.5\n");
    }
    void TearDown() override
    {
        // Runs before the members are destroyed, so the global pointer never refers to a manager
        // that is gone.
        SetKalvoraSourceManager(nullptr);
        Global.reset();
    }
    // The file name must be set first, since the click asks for it at once. ATab counts the tabs
    // from 0: layers, screens, water levels, inclinations.
    void ChooseFile(TfKalvoraDatasetMardoc &ADialog, int ATab, const QString &AFile)
    {
        Answers.SetFileName(AFile);
        ADialog.frmWellDataset->bSelectFile[ATab]->click();
    }

    // Declared first and so destroyed last, after the sources and the dataset that refer to files
    // in the folder.
    QTemporaryDir Dir;
    // Optional because it needs the folder's path when it is built in SetUp, and TearDown must be
    // able to end it before the other members go.
    std::optional<TekKalvoraGlobal> Global;
    QString Database;
    TekKalvoraSourceManager Sources;
    TekKvDatasetWells Dataset;
    kvtest::TAnswers Answers;
};

TEST_F(WellDatasetFiles, CsvFilesGetTheirFormatAndReplaceEachOther)
{
    TfKalvoraDatasetMardoc dialog;
    dialog.SetDatasetWells(&Dataset);
    // isVisibleTo() tells whether the button would show if the dialog did; the dialog is never
    // opened here, so isVisible() would be false in any case.
    EXPECT_FALSE(dialog.frmWellDataset->bSelectFile[0]->isVisibleTo(&dialog))
        << "layers come from the dataset's source";
    EXPECT_EQ(dialog.frmWellDataset->bSelectFile[1]->toolTip(), "Select screens local file");
    const int before = Sources.Count();

    bool shown = false;
    AnswerFormat(";", ",", &shown);
    ChooseFile(dialog, 1, Dir.filePath("screens.csv"));
    EXPECT_TRUE(shown);
    // AddedSource gives only a source the dialog itself created for that tab, and null when the
    // tab is empty or uses one of the project's sources.
    TekKvSource *first = dialog.frmWellDataset->AddedSource(1);
    ASSERT_NE(first, nullptr) << Answers.Texts.join('\n').toStdString();
    EXPECT_EQ(first->SourceName(), "screens.csv");
    EXPECT_EQ(first->GetSourceType(), TekKvSourceType::stCSV);
    EXPECT_EQ(first->SourceSubType(), TekKvSourceSubType::sstCSVCSV);
    EXPECT_EQ(Sources.Count(), before + 1);
    EXPECT_FALSE(dialog.frmWellDataset->ePath[1]->text().isEmpty());
    EXPECT_FALSE(dialog.frmWellDataset->cboTableName[1]->isEnabled()) << "a CSV file is its own table";
    EXPECT_TRUE(dialog.frmWellDataset->bAssignFields[1]->isEnabled());
    EXPECT_EQ(IniSection(Dir.filePath("schema.ini"), "screens.csv"), "Format=Delimited(;);DecimalSymbol=,");

    // A second file: the source made for the first goes; the format dialog
    // closed gives ";" and ".".
    AnswerFormat("", "", &shown);
    ChooseFile(dialog, 1, Dir.filePath("levels.txt"));
    EXPECT_TRUE(shown);
    // The first source has been deleted by now, so the old pointer serves only as an address to
    // look for and must not be followed.
    EXPECT_EQ(Sources.IndexOf(first), -1);
    ASSERT_NE(dialog.frmWellDataset->AddedSource(1), nullptr);
    EXPECT_EQ(dialog.frmWellDataset->AddedSource(1)->SourceSubType(), TekKvSourceSubType::sstCSVTXT);
    // One source came and one went: with a single source at the start the count runs 1, 2, 2 and,
    // after the removal below, 1 again.
    EXPECT_EQ(Sources.Count(), before + 1);
    EXPECT_EQ(IniSection(Dir.filePath("schema.ini"), "levels.txt"), "Format=Delimited(;);DecimalSymbol=.");
    EXPECT_EQ(IniSection(Dir.filePath("schema.ini"), "screens.csv"), "Format=Delimited(;);DecimalSymbol=,")
        << "the other file's section stays";

    // Removing it deletes it too.
    dialog.frmWellDataset->bRemoveSource[1]->click();
    EXPECT_EQ(Sources.Count(), before);
    EXPECT_TRUE(dialog.frmWellDataset->ePath[1]->text().isEmpty());
}

TEST_F(WellDatasetFiles, FileKindsAndSourcesTheProjectHas)
{
    // None of the files named in the table is created, so the kind must come from the file name's
    // ending, and upper and lower case count the same.
    struct Case
    {
        const char *File;
        TekKvSourceType Type;
        TekKvSourceSubType SubType;
    };
    const Case cases[] = {
        {"more.MDB", TekKvSourceType::stAccess, TekKvSourceSubType::sstAccess},
        {"more.accdb", TekKvSourceType::stAccess, TekKvSourceSubType::sstAccess},
        {"more.FDB", TekKvSourceType::stFirebird, TekKvSourceSubType::sstFirebird},
    };
    TfKalvoraDatasetMardoc dialog;
    dialog.SetDatasetWells(&Dataset);
    const int before = Sources.Count();
    for (const Case &c : cases) {
        // All three files go through the same tab of one dialog, so each new source must push out
        // the one before it.
        ChooseFile(dialog, 3, Dir.filePath(c.File));
        TekKvSource *s = dialog.frmWellDataset->AddedSource(3);
        ASSERT_NE(s, nullptr) << c.File;
        EXPECT_EQ(s->GetSourceType(), c.Type) << c.File;
        EXPECT_EQ(s->SourceSubType(), c.SubType) << c.File;
        EXPECT_EQ(s->SourceName(), c.File);
        EXPECT_EQ(Sources.Count(), before + 1) << "one source at a time";
        // The cast succeeds only for the Firebird case, which needs a host as well as a file; for
        // the Access files it gives null and the block is skipped.
        if (auto *fb = dynamic_cast<TekKvSourceFirebird *>(s)) {
            EXPECT_EQ(fb->HostName(), "127.0.0.1");
            EXPECT_EQ(fb->Database(), Dir.filePath(c.File));
        }
    }
    // A file of another kind adds nothing.
    Answers.Texts.clear();
    ChooseFile(dialog, 3, Dir.filePath("notes.dat"));
    // The refused file leaves the tab without an added source: the one made for more.FDB is gone
    // too, so the count is back at its start.
    EXPECT_EQ(dialog.frmWellDataset->AddedSource(3), nullptr);
    EXPECT_EQ(Sources.Count(), before);
    EXPECT_TRUE(Answers.Texts.value(0).startsWith("Not a database or CSV file"))
        << Answers.Texts.join('\n').toStdString();

    // The project's own database: its source is used, and stays when let go.
    ChooseFile(dialog, 2, Database);
    EXPECT_EQ(dialog.frmWellDataset->AddedSource(2), nullptr);
    EXPECT_EQ(Sources.Count(), before);
    EXPECT_EQ(dialog.frmWellDataset->ePath[2]->text(), Sources.GetSource_Name("Tables")->SourceDisplay());
    EXPECT_TRUE(dialog.frmWellDataset->cboTableName[2]->findText("layers") >= 0);
    dialog.frmWellDataset->bRemoveSource[2]->click();
    EXPECT_NE(Sources.GetSource_Name("Tables"), nullptr);
}

TEST_F(WellDatasetFiles, CancelDeletesTheAddedSourcesAndOkKeepsThem)
{
    const int before = Sources.Count();
    bool shown = false;
    {
        TfKalvoraDatasetMardoc dialog;
        dialog.SetDatasetWells(&Dataset);
        AnswerFormat(";", ".", &shown);
        ChooseFile(dialog, 2, Dir.filePath("levels.txt"));
        ChooseFile(dialog, 3, Dir.filePath("tilt.mdb"));
        ChooseFile(dialog, 1, Database);
        // Three files but only two new sources: levels.txt and tilt.mdb are new, while wells.mdb
        // is matched to "Tables". Cancel must remove exactly those two.
        EXPECT_EQ(Sources.Count(), before + 2);
        dialog.reject();
        EXPECT_EQ(Sources.Count(), before);
        EXPECT_NE(Sources.GetSource_Name("Tables"), nullptr);
    }
    // With OK the new source stays the water levels' source.
    auto &L = *Dataset.FieldInfoLayers();
    // OK also checks the layers tab, so the layers need a table and a full column map before the
    // inclinations can be accepted.
    L.FieldNameWellKey = "id";
    L.FieldNameXPosition = "x";
    L.FieldNameYPosition = "y";
    L.FieldNameLayerTop = "top";
    L.FieldNameRockSymbol = "rock";
    Dataset.SourceInfoLayers()->TableName = "layers";
    // The inclinations' columns are mapped beforehand as well, so the test need not go through the
    // column form.
    auto &I = *Dataset.FieldInfoInclinations();
    I.FieldNameWellKey = "id";
    I.FieldNameDirection = "dir";
    I.FieldNameAngle = "angle";
    TfKalvoraDatasetMardoc dialog;
    dialog.SetDatasetWells(&Dataset);
    ChooseFile(dialog, 3, Dir.filePath("tilt.mdb"));
    ASSERT_NE(dialog.frmWellDataset->AddedSource(3), nullptr);
    ASSERT_GE(dialog.frmWellDataset->cboTableName[3]->findText("tilt"), 0);
    // setCurrentIndex() does not emit activated(), the signal of a user's choice, so the table is
    // selected without opening its column form.
    dialog.frmWellDataset->cboTableName[3]->setCurrentIndex(dialog.frmWellDataset->cboTableName[3]->findText("tilt"));
    dialog.bOK->click();
    // Stops here if OK was refused, and prints the messages collected so far, which name the
    // reason.
    ASSERT_EQ(dialog.result(), QDialog::Accepted) << Answers.Texts.join('\n').toStdString();
    EXPECT_EQ(Sources.Count(), before + 1);
    EXPECT_EQ(Dataset.SourceInfoInclinations()->SourceName, "tilt.mdb");
    EXPECT_EQ(Dataset.SourceInfoInclinations()->TableName, "tilt");
}

// With a database as the dataset's source, a .txt file became a CSV source. Here the dataset
// itself reads a text file, so a file with the same ending becomes a text file source and gets
// another settings dialog.
TEST_F(WellDatasetFiles, TextFilesBesideATextFileDatasetAreTextFileSources)
{
    kvtest::writeFile(Dir.filePath("wells.txt"), "id x y\nB1 1 2\n");
    kvtest::writeFile(Dir.filePath("LEVELS.TXT"), "id level\nB1 2.5\n");
    auto ascii = std::make_unique<TekKvSourceASCII>();
    ascii->SetSourceName("Text");
    ascii->SetSourceSubType(TekKvSourceSubType::sstASCIIFile);
    ascii->SetSource(Dir.filePath("wells.txt"));
    Sources.Add(std::move(ascii));
    Dataset.SetSourceName("Text");
    TfKalvoraDatasetMardoc dialog;
    dialog.SetDatasetWells(&Dataset);
    // Counted after "Text" was added, so only what the dialog adds can change it.
    const int before = Sources.Count();
    // The text file's settings dialog opens for the new source; closing it
    // without OK takes the source away again.
    bool asked = false;
    TekKvSourceType seen = TekKvSourceType::stNone;
    QTimer::singleShot(0, [&] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            asked = true;
            // The type has to be read while the settings dialog is still open, since rejecting it
            // removes the new source from the list.
            seen = Sources.Last()->GetSourceType();
            d->reject();
        }
    });
    ChooseFile(dialog, 2, Dir.filePath("LEVELS.TXT"));
    // If no dialog opened, the timer is still waiting. It is run here, while the local variables
    // it captured by reference still exist.
    QCoreApplication::processEvents();
    ASSERT_TRUE(asked);
    EXPECT_EQ(seen, TekKvSourceType::stASCIIFile);
    EXPECT_EQ(Sources.Count(), before);
    EXPECT_EQ(dialog.frmWellDataset->AddedSource(2), nullptr);
    EXPECT_TRUE(dialog.frmWellDataset->ePath[2]->text().isEmpty());
}

} // namespace
