// Help buttons of dialogs the main window opens: the About box's "License
// Agreement..." and the "&Help" of the ASCII source settings that the Add
// Data wizard opens for a text file each open their page of the help ids the
// build installs beside the program (the browser replaced by a recorder).
#include "AppFixture.h"

#include "kvAddDataWizard.h"
#include "kvWizardControl.h"
#include "kvASCIISourceSettingsForm.h"
#include "kvDatasetsInProgram.h"
#include "kvKalvoraSettings.h"
#include "kvMainForm.h"
#include "kvProgramUrls.h"
#include "kvSourcesInProgram.h"
#include "kvWelcome.h"
#include "qmHelp.h"

#include "TestUtils.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

class HelpButtons : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        InstallDatasetsInProgram();
        InstallSourcesInProgram();
        main = std::make_unique<TfMain>();
        finishStart(*main);
        main->NewProject(false);
        pump();
    }
    void TearDown() override
    {
        main.reset();
        RemoveSourcesFromProgram();
        RemoveDatasetsFromProgram();
        SetWebOpener(oldOpener);
        AppFixture::TearDown();
    }
    static QString Page(const char *AName)
    {
        return HomePageAddress() + QStringLiteral("/wiki/") + QString::fromLatin1(AName);
    }

    std::unique_ptr<TfMain> main;
    QStringList opened;
    TWebOpener oldOpener = SetWebOpener([this](const QUrl &AUrl) {
        opened << AUrl.toString();
        return true;
    });
};

} // namespace

TEST_F(HelpButtons, LicenseAgreementOfTheAboutBoxOpensItsPage)
{
    QAction *about = main->Action(QStringLiteral("aHelpAbout"));
    ASSERT_NE(about, nullptr);
    bool shown = false;
    onDialog = [&](QDialog &d) {
        if (d.objectName() != QLatin1String("fKalvoraAbout"))
            return int(QDialog::Rejected);
        shown = true;
        QPushButton *license = nullptr;
        for (QPushButton *b : d.findChildren<QPushButton *>())
            if (b->text() == QLatin1String("License Agreement..."))
                license = b;
        EXPECT_NE(license, nullptr);
        if (license) {
            EXPECT_TRUE(license->isEnabled()) << license->toolTip().toStdString();
            license->click();
        }
        return int(QDialog::Accepted);
    };
    about->trigger();
    pump();
    EXPECT_TRUE(shown);
    EXPECT_EQ(opened, QStringList{Page("License_Agreement")});
}

TEST_F(HelpButtons, HelpOfTheAsciiSourceSettingsOpensItsPage)
{
    ProjectSettings()->SceneExtent() = TqmExtent(500000, 520000, 6100000, 6120000);
    const QString file = tmp.filePath(QStringLiteral("survey.xyz"));
    ASSERT_TRUE(kvtest::writeFile(file, "E N H\n500010 6100010 1.5\n500020 6100020 2.5\n"));
    bool settingsShown = false;
    QStringList openedThere;
    onDialog = [&](QDialog &d) {
        auto *w = dynamic_cast<TfKalvoraAddDataWizard *>(&d);
        if (!w)
            return int(QDialog::Rejected);
        w->NextClick();
        w->NextClick();
        w->SourceFilesChosen({file});
        if (!w->NextClick() || w->Wizard()->ActivePage() != TfKalvoraAddDataWizard::wpSourceSettings) {
            ADD_FAILURE() << "no source settings page: " << w->LastMessage().toStdString();
            return int(QDialog::Rejected);
        }
        QTimer::singleShot(0, [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *f = dynamic_cast<TfrmASCIISourceSettingsForm *>(top); f && f->isVisible()) {
                    settingsShown = true;
                    EXPECT_EQ(f->bHelp->text(), QStringLiteral("&Help"));
                    f->bHelp->click();
                    openedThere = opened;
                    EXPECT_TRUE(f->isVisible()) << "help leaves the dialog open";
                    f->bCancel->click();
                }
        });
        w->findChild<QAbstractButton *>(QStringLiteral("bSourceSettings"))->click();
        return int(QDialog::Rejected);
    };
    QAction *addData = main->Action(QStringLiteral("aKvObjectsAddDataWizard"));
    ASSERT_NE(addData, nullptr);
    main->EnableDisable(true);
    ASSERT_TRUE(addData->isEnabled()) << addData->toolTip().toStdString();
    addData->trigger();
    pump();
    EXPECT_TRUE(settingsShown);
    EXPECT_EQ(openedThere, QStringList{Page("ASCII_Source_Settings")});
}
