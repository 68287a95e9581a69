// The object page of the Add Data wizard in portal mode: a kind in one box
// clears the kinds of the others, and grids (read in their own coordinates
// only) switch the coordinate choice off.
#include "kvAddDataWizard.h"

#include <QGroupBox>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

QRadioButton *Radio(const TfKalvoraAddDataWizard &AWizard, const char *AName)
{
    auto *r = AWizard.findChild<QRadioButton *>(QString::fromLatin1(AName));
    EXPECT_NE(r, nullptr) << AName;
    return r;
}

} // namespace

TEST(PortalWizardPages, AKindClearsTheOtherBoxesAndGridsSwitchTheCoordinatesOff)
{
    TfKalvoraAddDataWizard wizard(nullptr, true);
    const char *kinds[] = {"rbNbAEM",       "rbNbWellLogs", "rbNbWellsLith", "rbNbWellsStrat",
                           "rbNbXYZPoints", "rbNb3DGrid",   "rbNb2DGrid"};
    for (const char *k : kinds)
        ASSERT_NE(Radio(wizard, k), nullptr);
    EXPECT_TRUE(Radio(wizard, "rbNbPortalEPSG")->isChecked()) << "portal coordinates at start";
    EXPECT_TRUE(Radio(wizard, "rbNbAll")->isChecked()) << "no geographic filter at start";

    struct Case
    {
        const char *Click;
        bool EpsgEnabled;
    };
    for (const Case &c : {Case{"rbNbAEM", true}, Case{"rbNbWellsStrat", true}, Case{"rbNb2DGrid", false},
                          Case{"rbNbXYZPoints", true}, Case{"rbNb3DGrid", false}, Case{"rbNbWellLogs", true}}) {
        Radio(wizard, c.Click)->click();
        for (const char *k : kinds)
            EXPECT_EQ(Radio(wizard, k)->isChecked(), qstrcmp(k, c.Click) == 0) << c.Click << " / " << k;
        auto *epsg = wizard.findChild<QGroupBox *>(QStringLiteral("gbNbEpsg"));
        ASSERT_NE(epsg, nullptr);
        EXPECT_EQ(epsg->isEnabled(), c.EpsgEnabled) << c.Click;
        EXPECT_EQ(Radio(wizard, "rbNbPortalEPSG")->isEnabled(), c.EpsgEnabled) << c.Click;
        EXPECT_EQ(Radio(wizard, "rbNbOriginalEPSG")->isEnabled(), c.EpsgEnabled) << c.Click;
    }
}
