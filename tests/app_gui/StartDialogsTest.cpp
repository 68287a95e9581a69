// The welcome dialog and the About box.
#include "AppFixture.h"

#include "kvAbout.h"
#include "kvWelcome.h"
#include "qmRecentFiles.h"

#include "TestUtils.h"

#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

namespace {

class StartDialogs : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        for (int i = 1; i <= 4; ++i) {
            const QString f = tmp.filePath(QStringLiteral("p%1.kvmod").arg(i));
            kvtest::writeFile(f, "x");
            files << f;
        }
        recent.SetListRegistry({}); // a new user has none
    }
    TqmRecentFiles recent{QStringLiteral("Software\\Ekor\\Kalvora3DTest\\GeneralSettings\\RecentFiles_KvMOD")};
    QStringList files;
};

} // namespace

TEST_F(StartDialogs, WithoutRecentProjectsTheWizardIsChosen)
{
    TfWelcome w;
    w.SetRecentFiles(&recent);
    w.FillProjectList();
    EXPECT_EQ(w.ListBox->count(), 1);
    EXPECT_TRUE(w.ListBox->selectedItems().isEmpty());
    EXPECT_TRUE(w.rbNewProjectWizard->isChecked());
    bool browsed = false;
    w.BrowseForProject = [&](const QString &) {
        browsed = true;
        return QString();
    };
    EXPECT_TRUE(w.AcceptChoice());
    EXPECT_EQ(w.OptionIndex(), 0);
    EXPECT_FALSE(browsed);
}

TEST_F(StartDialogs, RecentProjectsAreOfferedMostRecentFirst)
{
    for (const QString &f : files)
        recent.InsertFileName(f);
    QFile::remove(files[0]); // gone files are not listed
    TfWelcome w;
    w.SetRecentFiles(&recent);
    w.FillProjectList();
    ASSERT_EQ(w.ListBox->count(), 4);
    EXPECT_EQ(w.ListBox->item(0)->text(), QStringLiteral("Browse for project..."));
    EXPECT_EQ(w.ListBox->currentRow(), 1);
    EXPECT_TRUE(w.rbOpenLocalProject->isChecked());
    EXPECT_TRUE(w.AcceptChoice());
    EXPECT_EQ(w.OptionIndex(), 2);
    EXPECT_EQ(QFileInfo(w.FileName()).fileName(), QStringLiteral("p4.kvmod"));

    // The wizard and back restores the list choice.
    w.ListBox->setCurrentRow(3);
    w.rbNewProjectWizard->setChecked(true);
    w.rbNewProjectWizardClick();
    EXPECT_FALSE(w.ListBox->isEnabled());
    w.rbOpenLocalProject->setChecked(true);
    w.rbOpenLocalProjectClick();
    EXPECT_EQ(w.ListBox->currentRow(), 3);

    // Delete removes the project from the list and the recent files; the last
    // item leaves nothing selected, and OK then browses.
    w.ListBoxDeleteSelected();
    EXPECT_EQ(w.ListBox->count(), 3);
    EXPECT_TRUE(w.ListBox->selectedItems().isEmpty());
    QStringList stored;
    recent.GetListRegistry(stored);
    EXPECT_EQ(stored.size(), 2);
    w.ListBox->setCurrentRow(0);
    w.ListBoxDeleteSelected(); // "Browse for project..." stays
    EXPECT_EQ(w.ListBox->count(), 3);
    w.ListBox->clearSelection();
    const QString chosen = files[3];
    w.BrowseForProject = [&](const QString &) { return chosen; };
    EXPECT_TRUE(w.AcceptChoice());
    EXPECT_EQ(w.FileName(), chosen);
    w.BrowseForProject = [](const QString &) { return QString(); };
    w.ListBox->setCurrentRow(0);
    EXPECT_FALSE(w.AcceptChoice()); // a cancelled file dialog keeps the welcome dialog open
}

// Each choice's icon stands beside its radio button with the same hint: a
// click on it checks the choice, a double click on the "Open Local Project"
// icon browses for a project and closes the dialog with OK.
TEST_F(StartDialogs, TheChoicesIconsActAsTheirRadioButtons)
{
    for (const QString &f : files)
        recent.InsertFileName(f);
    TfWelcome w;
    w.SetRecentFiles(&recent);
    w.show();
    ASSERT_EQ(w.ListBox->currentRow(), 1);
    for (const auto &[icon, button] :
         {std::pair{w.iNewProjectWizard, w.rbNewProjectWizard}, std::pair{w.iOpenLocalProject, w.rbOpenLocalProject}}) {
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->size(), QSize(16, 16));
        EXPECT_FALSE(icon->pixmap().isNull());
        EXPECT_EQ(icon->toolTip(), button->toolTip());
    }
    QTest::mouseClick(w.iNewProjectWizard, Qt::LeftButton);
    EXPECT_TRUE(w.rbNewProjectWizard->isChecked());
    EXPECT_FALSE(w.ListBox->isEnabled());
    QTest::mouseClick(w.iOpenLocalProject, Qt::LeftButton);
    EXPECT_TRUE(w.rbOpenLocalProject->isChecked());
    EXPECT_TRUE(w.ListBox->isEnabled());
    EXPECT_EQ(w.ListBox->currentRow(), 1) << "the project chosen before";
    QString browsedFrom;
    w.BrowseForProject = [&](const QString &AStart) {
        browsedFrom = AStart;
        return files[2];
    };
    QTest::mouseDClick(w.iOpenLocalProject, Qt::LeftButton);
    EXPECT_FALSE(browsedFrom.isEmpty()) << "the file dialog was shown";
    EXPECT_EQ(w.result(), int(QDialog::Accepted));
    EXPECT_EQ(w.OptionIndex(), 2);
    EXPECT_EQ(w.FileName(), files[2]);
}

TEST_F(StartDialogs, CancellingAsksFirst)
{
    TfWelcome w;
    answer = TModalResult::mrNo;
    EXPECT_FALSE(w.ConfirmCancel());
    EXPECT_TRUE(asked.last().startsWith(QStringLiteral("Cancelling can give inappropriate behavior")));
    EXPECT_TRUE(asked.last().endsWith(QStringLiteral("Do you want to Cancel anyway?")));
    answer = TModalResult::mrYes;
    EXPECT_TRUE(w.ConfirmCancel());
}

TEST_F(StartDialogs, AboutBoxShowsTheProgramVersion)
{
    global.SetAppTitle(QStringLiteral("Kalvora3D"));
    TfKalvoraAbout about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Kalvora3D"));
    EXPECT_EQ(about.lSubTitle->text(), QStringLiteral("3D Visualization of Geology and Geodata"));
    // The test program is not Kalvora3D: its own version and no message.
    EXPECT_EQ(about.lVersion->text(), GetProgramVersion());
    EXPECT_TRUE(about.lMessage->text().isEmpty());
    EXPECT_EQ(GetProgramVersion().count(QLatin1Char('.')), 3);
    int a = 1, b = 1, c = 1, d = 1;
    GetFileVersionParts(tmp.filePath(QStringLiteral("p1.kvmod")), a, b, c, d);
    EXPECT_EQ(a + b + c + d, 0);
}
