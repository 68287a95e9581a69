// A map made with "New Map" in the program keeps the graticule settings set
// through its window's commands and dialog when the project is saved and
// opened again, and its window shows them switched on.
#include "AppFixture.h"

#include "kvKalvora.h"
#include "kvKalvoraManagerTree.h"
#include "kvMainForm.h"
#include "kvMap.h"
#include "kvMapGraticulesSettingsForm.h"
#include "kvMapWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <functional>
#include <memory>

namespace {
// Plays the user's part in the next modal graticule settings dialog.
void MapProjectAnswerGraticules(std::function<void(TMapGraticulesSettingsForm *)> ABody, int ATries = 250)
{
    QTimer::singleShot(20, qApp, [ABody = std::move(ABody), ATries]() mutable {
        QWidget *w = QApplication::activeModalWidget();
        if (auto *f = qobject_cast<TMapGraticulesSettingsForm *>(w)) {
            ABody(f);
            return;
        }
        if (auto *other = qobject_cast<QDialog *>(w)) {
            other->reject();
            return;
        }
        if (ATries > 0)
            MapProjectAnswerGraticules(std::move(ABody), ATries - 1);
    });
}

TekKvMap *MapProjectFindMap(TekKvObject *AMaps, const QString &AName)
{
    for (int i = 0; AMaps && i < AMaps->Count(); ++i)
        if (auto *m = dynamic_cast<TekKvMap *>(AMaps->Children(i)); m && m->DisplayName() == AName)
            return m;
    return nullptr;
}

class MapProjectCommands : public AppFixture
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
    std::unique_ptr<TfMain> main;
};
} // namespace

TEST_F(MapProjectCommands, GraticuleSettingsSurviveSavingAndOpeningTheProject)
{
    TekKvObject *maps = main->Kalvora()->KvRootMap();
    ASSERT_NE(maps, nullptr);
    TekKalvoraManagerTree *tree = main->KalvoraManager();
    tree->RefreshTree();
    tree->SelectNode(tree->NodeOfObject(maps));
    main->EnableDisable(false);
    QAction *newMap = main->Action(QStringLiteral("aKvObjectsNewMap"));
    ASSERT_NE(newMap, nullptr);
    ASSERT_TRUE(newMap->isEnabled()) << newMap->toolTip().toStdString();
    newMap->trigger();
    pump();
    TekKvMap *map = MapProjectFindMap(maps, QStringLiteral("New Map"));
    ASSERT_NE(map, nullptr);
    auto *window = dynamic_cast<TfKvMapWindow *>(map->MapWindow());
    ASSERT_NE(window, nullptr);

    bool answered = false;
    MapProjectAnswerGraticules([&](TMapGraticulesSettingsForm *f) {
        answered = true;
        f->seSpacing->setValue(250.5);
        f->seThickness->setValue(3);
        f->rbInside->setChecked(true);
        f->chkLeft->setChecked(false);
        f->chkWhiteBox->setChecked(false);
        f->btnOK->click();
    });
    QAction *settings = window->Action(QStringLiteral("aGraticulesSettings"));
    ASSERT_TRUE(settings && settings->isEnabled());
    settings->trigger();
    ASSERT_TRUE(answered);
    QAction *show = window->Action(QStringLiteral("aGraticulesVisible"));
    ASSERT_TRUE(show && show->isEnabled()) << (show ? show->toolTip().toStdString() : std::string());
    show->trigger();
    ASSERT_TRUE(map->MapGraticules()->GratuculeSettings()->Visible);

    const QString project = tmp.filePath(QStringLiteral("graticules.kvmod"));
    answer = TModalResult::mrOk;
    ASSERT_TRUE(main->SaveProjectAs(false, project)) << asked.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(main->OpenProject(project)) << asked.join(QLatin1Char('|')).toStdString();
    pump();

    TekKvMap *loaded = MapProjectFindMap(main->Kalvora()->KvRootMap(), QStringLiteral("New Map"));
    ASSERT_NE(loaded, nullptr);
    const TekKvMapGratuculeSettings &s = *loaded->MapGraticules()->GratuculeSettings();
    EXPECT_TRUE(s.Visible);
    EXPECT_DOUBLE_EQ(s.LineSpacing, 250.5);
    EXPECT_EQ(s.PenWidth, 3);
    EXPECT_FALSE(s.HasLabelPositionOutside);
    EXPECT_FALSE(s.HasLeftLabels);
    EXPECT_TRUE(s.HasRigthLabels);
    EXPECT_FALSE(s.HasWhiteBox);
    if (auto *w = dynamic_cast<TfKvMapWindow *>(loaded->MapWindow()); w && w->isVisible())
        EXPECT_TRUE(w->Action(QStringLiteral("aGraticulesVisible"))->isChecked());
}
