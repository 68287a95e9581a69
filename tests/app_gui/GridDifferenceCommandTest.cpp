// "Grid Difference Calculation..." of the main window's Toolbox menu: the
// area, volume and mean thickness between two surfaces, optionally in a region.
#include "AppFixture.h"

#include "kvFenceRegion.h"
#include "kvGridDifferenceView.h"
#include "kvGridToolsProject.h"
#include "kvKalvora.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerTree.h"
#include "kvMainForm.h"
#include "kvSurface.h"
#include "qmGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The command of the main window's menu, found by its name.
QAction *gridDifferenceMenuCommand(QMainWindow &AWindow, const QString &AMenu, const QString &AName)
{
    for (QAction *m : AWindow.menuBar()->actions())
        if (m->text() == AMenu && m->menu())
            for (QAction *a : m->menu()->actions())
                if (a->objectName() == AName)
                    return a;
    return nullptr;
}

class GridDifferenceCommand : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        main = std::make_unique<TfMain>();
        main->NewProject(false);
        pump();
    }
    void TearDown() override
    {
        main.reset();
        AppFixture::TearDown();
    }
    // A flat surface of 100 x 100 nodes spaced 1 at the height AZ.
    void AddFlatSurface(const QString &AName, double AZ)
    {
        auto grid = std::make_unique<TGrid>(TGridValueType::gvtDouble);
        grid->InitGrid(0, 0, 99, 99, 100, 100);
        grid->Fill(AZ);
        auto *s = new TekKvSurface;
        TekKalvoraManager::Scene()->KvRootObject()->Insert(0, s);
        s->SetDisplayName(AName);
        s->SetGrid(std::move(grid));
        main->KalvoraManager()->RefreshTree();
    }
    void AddRegion(const QString &AName, double AMax)
    {
        auto *r = new TekKvFenceRegion;
        TekKalvoraManager::Scene()->KvRootObject()->Insert(0, r);
        r->SetDisplayName(AName);
        for (const auto &[x, y] : {std::pair{-0.5, -0.5}, {AMax, -0.5}, {AMax, AMax}, {-0.5, AMax}})
            r->FenceNodes()->AddNew(x, y, 0);
        main->KalvoraManager()->RefreshTree();
    }
    std::unique_ptr<TfMain> main;
};

} // namespace

TEST_F(GridDifferenceCommand, CalculateAppendsAreaVolumeAndThicknessOfTheChosenSurfaces)
{
    AddFlatSurface(QStringLiteral("Ten"), 10);
    AddFlatSurface(QStringLiteral("Four"), 4);
    AddRegion(QStringLiteral("Quarter"), 49.5);
    QAction *cmd =
        gridDifferenceMenuCommand(*main, QStringLiteral("Toolbox"), QStringLiteral("aToolboxGridToolsDifference"));
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->text(), QStringLiteral("Grid Difference Calculation..."));
    ASSERT_TRUE(cmd->isEnabled()) << cmd->toolTip().toStdString();

    struct TCase
    {
        const char *Top, *Bot;
        bool Region;
        QStringList Lines;
    };
    const TCase cases[] = {
        {"Ten", "Four", false, {"Area:      10000.00", "Volume:    60000.00", "Thickness: 6.00"}},
        {"Four", "Ten", false, {"Area:      0.00", "Volume:    0.00", "Thickness: 0.00"}},
        {"Ten", "Four", true, {"Area:      2500.00", "Volume:    15000.00", "Thickness: 6.00"}},
    };
    for (const TCase &c : cases) {
        QStringList memo;
        bool calculateWithoutSurface = true;
        onDialog = [&](QDialog &d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Grid Difference Calculation"));
            auto *top = d.findChild<QComboBox *>(QStringLiteral("cbTop"));
            auto *bot = d.findChild<QComboBox *>(QStringLiteral("cbBot"));
            auto *region = d.findChild<QCheckBox *>(QStringLiteral("cbRegion"));
            auto *calc = d.findChild<QPushButton *>(QStringLiteral("bCalculate"));
            top->setCurrentIndex(-1);
            calculateWithoutSurface = calc->isEnabled();
            top->setCurrentIndex(top->findText(QString::fromLatin1(c.Top)));
            bot->setCurrentIndex(bot->findText(QString::fromLatin1(c.Bot)));
            region->setChecked(c.Region);
            auto *regionName = d.findChild<QComboBox *>(QStringLiteral("cbRegionName"));
            if (c.Region) {
                regionName->setCurrentIndex(-1);
                EXPECT_FALSE(calc->isEnabled()) << "the region is ticked but none is chosen";
                regionName->setCurrentIndex(regionName->findText(QStringLiteral("Quarter")));
            }
            calc->click();
            calc->click(); // a second calculation appends three more lines
            memo = d.findChild<QPlainTextEdit *>(QStringLiteral("mValues"))->toPlainText().split(u'\n');
            return int(QDialog::Accepted);
        };
        cmd->trigger();
        pump();
        EXPECT_FALSE(calculateWithoutSurface);
        ASSERT_EQ(memo.size(), 6) << c.Top << "/" << c.Bot;
        EXPECT_EQ(memo.mid(0, 3), c.Lines) << c.Top << "/" << c.Bot << (c.Region ? " in the region" : "");
        EXPECT_EQ(memo.mid(3, 3), c.Lines);
    }
    // The choices stay with the program's tool (and its project).
    EXPECT_EQ(KvGridDifferenceController()->SurfaceNameTop, QStringLiteral("Ten"));
    EXPECT_EQ(KvGridDifferenceController()->RegionName, QStringLiteral("Quarter"));
    EXPECT_TRUE(KvGridDifferenceController()->RegionActive);
}
