// The create-source wizard: which subtype sets it can serve, the pages it
// visits, the files it writes (a Surfer 7 grid that gdalinfo reads, a CSV
// header line), the memory estimate of 3D grids, and its refusals; the file
// type selector of GeoSoft files.
#include "TestAnswers.h"
#include "TestUtils.h"
#include "kvGridGeometryFrame.h"
#include "kvSourceCreateWizard.h"
#include "qmGrid.h"
#include "qmTypes.h"

#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
using SST = TekKvSourceSubType;

// Walks the wizard forward to its last page, noting the pages.
QList<int> ScwtWalk(TfKalvoraSourceCreateWizard &AWizard)
{
    // Starts with the page the wizard is on, so the wizard has to be shown before the walk.
    QList<int> pages{AWizard.currentId()};
    // A nextId of -1 marks the last page. The loop relies on next() moving on; a page that refused
    // to be left would be noted again and again.
    while (AWizard.nextId() != -1) {
        AWizard.next();
        pages << AWizard.currentId();
    }
    return pages;
}

TEST(SourceCreateWizard, CanCreateWhatTheSubtypesAllow)
{
    // Each case is a set of allowed subtypes. One that the wizard can write is enough, while CSV
    // text, OBJ and Access are not among them and an empty set offers nothing.
    struct TCase
    {
        TekKvSourceSubTypeSet Set;
        bool Can;
    } cases[] = {{{SST::sstFileGRD}, true},
                 {{SST::sstFileGRD3}, true},
                 {{SST::sstCSVCSV}, true},
                 {{SST::sstCSVTXT}, false},
                 {{SST::sstFileOBJ, SST::sstAccess}, false},
                 {{}, false}};
    for (const TCase &c : cases)
        EXPECT_EQ(CanCreateSource(TekKvSourceType::stNone, c.Set), c.Can);
}

TEST(SourceCreateWizard, VisitsOnlyThePagesOfTheChosenKind)
{
    using W = TfKalvoraSourceCreateWizard;
    struct TCase
    {
        bool Grid;
        SST Sub;
        QList<int> Pages;
    } cases[] = {
        {true,
         SST::sstFileGRD,
         {W::pgType, W::pgSubType, W::pgGridGeometry, W::pgGridValues2D, W::pgLocation, W::pgFinish}},
        {true,
         SST::sstFileGRD3,
         {W::pgType, W::pgSubType, W::pgGridGeometry, W::pgGridValues3D, W::pgLocation, W::pgFinish}},
        {false, SST::sstCSVCSV, {W::pgType, W::pgSubType, W::pgCSV, W::pgLocation, W::pgFinish}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(int(c.Sub));
        // A new wizard for each case, so no choice or visited page carries over from the one
        // before.
        W wizard;
        // QWizard enters its start page when it is first shown; before that there is no current
        // page.
        wizard.show();
        (c.Grid ? wizard.rbGridFile : wizard.rbCSVFile)->setChecked(true);
        // The subtype buttons are set on their own page, after the kind has been chosen.
        wizard.next();
        QRadioButton *sub = c.Sub == SST::sstFileGRD    ? wizard.rbGRD
                            : c.Sub == SST::sstFileGRD3 ? wizard.rbGRD3
                                                        : wizard.rbCSV;
        ASSERT_TRUE(sub->isEnabled());
        sub->setChecked(true);
        // Back to the first page, so that the walk below covers the whole path with both choices
        // already made.
        wizard.back();
        EXPECT_EQ(ScwtWalk(wizard), c.Pages);
        EXPECT_EQ(wizard.SourceSubType(), c.Sub);
        wizard.eLocation->setText(QStringLiteral("/tmp/x/new.txt"));
        // The extension is replaced, not appended.
        EXPECT_TRUE(wizard.Source().startsWith(QStringLiteral("/tmp/x/new.")));
        EXPECT_FALSE(wizard.Source().endsWith(QStringLiteral(".txt")));
        // Closing the wizard asks for confirmation. The answer has to be in place before reject(),
        // or the question would go to a real dialog.
        kvtest::TAnswers answers(TModalResult::mrYes);
        wizard.reject();
    }
}

TEST(SourceCreateWizard, ThreeDGridSizeFollowsTheValueType)
{
    TfKalvoraSourceCreateWizard wizard;
    wizard.show();
    // No kind is chosen here: the test relies on the grid file being preselected, and the page
    // check further down would fail if it were not.
    wizard.next();
    wizard.rbGRD3->setChecked(true);
    wizard.next(); // geometry: 10 x 10 x 10 nodes
    // Ten nodes on each axis make 1000 values, the basis of the sizes below.
    wizard.frGridGeometry->SetGeometry(TqmExtent(0, 90, 0, 90, 0, 90), 10, 10, 10);
    wizard.next();
    ASSERT_EQ(wizard.currentId(), TfKalvoraSourceCreateWizard::pgGridValues3D);
    // The size is 1000 nodes times the bytes of a value, shown in whole KB: 4000 bytes read as 4
    // KB, 1000 as 1 KB. For the integer types the maximum is one below the largest value of the
    // type, 254 and 65534.
    struct TCase
    {
        QRadioButton *Type;
        const char *Size;
        double Max;
    } cases[] = {{wizard.rbSingle, "File size: 4 KB", 3.4e38},
                 {wizard.rbDouble, "File size: 8 KB", 1.7e308},
                 {wizard.rbByte, "File size: 1 KB", 254},
                 {wizard.rbWord, "File size: 2 KB", 65534}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Size);
        c.Type->setChecked(true);
        EXPECT_EQ(wizard.lMemorySize->text(), QString::fromLatin1(c.Size));
        // A change of type must alter the limit but not the value that is set.
        EXPECT_EQ(wizard.seValue3D->value(), 0);
        EXPECT_DOUBLE_EQ(wizard.seValue3D->maximum(), c.Max);
    }
    wizard.rbByte->setChecked(true);
    wizard.seValue3D->setValue(300); // held within the byte range: 255 is the blank
    EXPECT_EQ(wizard.seValue3D->value(), 254);
    kvtest::TAnswers answers(TModalResult::mrYes);
    wizard.reject();
}

TEST(SourceCreateWizard, WritesASurferGridThatGdalReads)
{
    // The file is judged by an outside reader, so without that program the test is skipped, not
    // failed.
    if (QStandardPaths::findExecutable(QStringLiteral("gdalinfo")).isEmpty())
        GTEST_SKIP() << "gdalinfo is not installed";
    QTemporaryDir dir;
    TfKalvoraSourceCreateWizard wizard;
    wizard.show();
    wizard.next();
    wizard.rbGRD->setChecked(true);
    wizard.next();
    // 11 by 6 nodes over 100 by 50 units give a spacing of 10 both ways, as the nodes lie on the
    // borders: 100 / (11 - 1) and 50 / (6 - 1).
    wizard.frGridGeometry->SetGeometry(TqmExtent(1000, 1100, 2000, 2050), 11, 6, 1);
    wizard.next();
    wizard.rbValue2D->setChecked(true);
    wizard.seValue2D->setValue(-7.5); // negative values are accepted
    wizard.next();
    // The wrong extension is intended: the grid has to appear as made.grd.
    wizard.eLocation->setText(dir.filePath(QStringLiteral("made.dat")));
    wizard.next();
    kvtest::TAnswers answers;
    // On failure the collected dialog texts are printed, which usually name the reason.
    ASSERT_TRUE(wizard.FinishClick()) << answers.Texts.join('|').toStdString();
    const QString file = dir.filePath(QStringLiteral("made.grd"));
    QProcess p;
    // With -stats the program reads the values themselves, not only the header.
    p.start(QStringLiteral("gdalinfo"), {QStringLiteral("-stats"), file});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(info.contains(QStringLiteral("GS7BG"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Size is 11, 6"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("STATISTICS_MINIMUM=-7.5"))) << info.toStdString();
    // Minimum and maximum are equal, so the chosen value was written to the nodes throughout.
    EXPECT_TRUE(info.contains(QStringLiteral("STATISTICS_MAXIMUM=-7.5"))) << info.toStdString();
    // Success must come without a message.
    EXPECT_TRUE(answers.Texts.isEmpty());
}

TEST(SourceCreateWizard, RefusesAMissingLocationAndTheFixedColumns)
{
    TfKalvoraSourceCreateWizard wizard;
    wizard.show();
    wizard.rbCSVFile->setChecked(true);
    // Goes to the last page without filling in a location, so that only FinishClick can notice the
    // gap.
    while (wizard.nextId() != -1)
        wizard.next();
    kvtest::TAnswers answers(TModalResult::mrNo);
    EXPECT_FALSE(wizard.FinishClick());
    // value(0) gives an empty string when no message came, so the check fails cleanly instead of
    // reading past the end of the list.
    EXPECT_EQ(answers.Texts.value(0), QStringLiteral("Source location is missing!"));
    // The refusal also leads the user back to the page where the location is entered.
    EXPECT_EQ(wizard.currentId(), TfKalvoraSourceCreateWizard::pgLocation);
    // The first and the last of the fixed columns, rows 0 to 3.
    for (int row : {0, 3}) {
        wizard.sgColumns->setCurrentCell(row, 0);
        wizard.bDeleteColumn->click();
    }
    // The first text is the location message from above; two refused deletions add two more.
    EXPECT_EQ(answers.Texts.mid(1), QStringList({"Can not delete default columns", "Can not delete default columns"}));
    EXPECT_EQ(wizard.sgColumns->rowCount(), 7);
    // The first row that may be deleted. Afterwards YourValue2 stands in row 4, so the later rows
    // have moved up.
    wizard.sgColumns->setCurrentCell(4, 0);
    wizard.bDeleteColumn->click();
    EXPECT_EQ(wizard.sgColumns->item(4, 0)->text(), QStringLiteral("YourValue2"));
    // Closing asks; No keeps the wizard open.
    answers.Texts.clear();
    wizard.reject();
    EXPECT_EQ(answers.Texts.value(0), QStringLiteral("Cancel creation of new source?"));
    EXPECT_TRUE(wizard.isVisible());
    // The same question again, now answered with Yes, must close the window.
    answers.SetAnswer(TModalResult::mrYes);
    wizard.reject();
    EXPECT_FALSE(wizard.isVisible());
}

TEST(SourceSubTypeSelector, AsksUntilAKindIsChosen)
{
    TfrmKalvoraSourceSubTypeSelectorForm form;
    kvtest::TAnswers answers;
    // With nothing chosen the form only reports it, and the subtype stays at none.
    form.OKClick();
    EXPECT_EQ(answers.Texts.value(0), QStringLiteral("Please, select a file type"));
    EXPECT_EQ(form.SourceSubType(), SST::sstNone);
    form.rbODV->setChecked(true);
    form.OKClick();
    EXPECT_EQ(form.SourceSubType(), SST::sstGeoSoft_ODVLayers);
    // The dialog counts as accepted only after the second OK, when a kind is set.
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

} // namespace
