// Registry forms: colour nodes and axis settings lists.
#include "qmColorScale.h"
#include "qmCustomChart.h"
#include "qmRegistry.h"

#include "kvSettings.h"

#include <gtest/gtest.h>

TEST(ColorScaleRegistryTest, NodesRoundTripAndNeedEveryValue)
{
    const QString key = QStringLiteral("Software\\Ekor\\Shared\\ColorTest\\Nodes");
    TqmColorScale s;
    s.InitPredefined("TEM Gates");
    s.ColorNodes()[1]->SetValue(15.123456789);
    s.ColorNodes().SaveColorsRegistry(key);

    kv::SettingsStore store;
    ASSERT_TRUE(store.OpenKey(key, false));
    EXPECT_EQ(store.ReadInteger("ColorCount"), 3);
    EXPECT_EQ(store.ReadInteger("Color2"), kv::rgbColor(0, 0, 255));
    store.CloseKey();

    TqmColorNodes nodes;
    nodes.LoadColorsRegistry(key, 3);
    ASSERT_EQ(nodes.Count(), 3);
    EXPECT_EQ(nodes[1]->Value(), 15.123456789);
    EXPECT_EQ(nodes[1]->Color(), kv::rgbColor(0, 255, 0));
    EXPECT_EQ(nodes[2]->Blue(), 255);

    // Asking for more nodes than stored leaves the list as it was.
    nodes.LoadColorsRegistry(key, 4);
    EXPECT_EQ(nodes.Count(), 3);
    // A missing key changes nothing.
    nodes.LoadColorsRegistry(QStringLiteral("Software\\Ekor\\Shared\\ColorTest\\None"), 1);
    EXPECT_EQ(nodes.Count(), 3);
    // A value of the wrong type reads as 0.
    ASSERT_TRUE(store.OpenKey(key, false));
    store.WriteString("Color0Value", "abc");
    store.CloseKey();
    nodes.LoadColorsRegistry(key, 2);
    ASSERT_EQ(nodes.Count(), 2);
    EXPECT_EQ(nodes[0]->Value(), 0);
    EXPECT_EQ(nodes[0]->Color(), kv::rgbColor(255, 0, 0));
}

TEST(ColorScaleRegistryTest, AxisSettingsListInTheRegistry)
{
    TqmRegistry reg(QStringLiteral("Software\\Ekor\\Shared\\AxisTest"));
    const QString key = QStringLiteral("\\Axes");
    TqmAxisSettingsList list;
    list.AddNew("Resistivity", 1, 1000, true, false);
    list.AddNew("Depth", -5, 250.5, false, true)->SetValuesFormat("0.0");
    list.SaveSettings(&reg, key);
    EXPECT_EQ(reg.GetValue(key, "Count", 0), 2);
    EXPECT_EQ(reg.GetValue(key + "1", "Name", QString()), "Depth");

    TqmAxisSettingsList loaded;
    loaded.AddNew("DEPTH", 0, 1, true, false); // updated in place, by name
    loaded.LoadSettings(&reg, key);
    ASSERT_EQ(loaded.Count(), 2);
    EXPECT_EQ(loaded.GetItem(0)->Name(), "DEPTH");
    EXPECT_EQ(loaded.GetItem(0)->Minimum(), -5);
    EXPECT_EQ(loaded.GetItem(0)->Maximum(), 250.5);
    EXPECT_FALSE(loaded.GetItem(0)->Logarithmic());
    EXPECT_FALSE(loaded.GetItem(0)->CanDelete());
    EXPECT_EQ(loaded.GetItem(0)->ValuesFormat(), "0E+0"); // not stored
    EXPECT_EQ(loaded.GetItem(1)->Name(), "Resistivity");
    EXPECT_EQ(loaded.GetItem(1)->Maximum(), 1000);
    EXPECT_TRUE(loaded.GetItem(1)->CanDelete()); // a new item takes the defaults

    // "Count" 2 with an empty name: only the other entry loads.
    reg.SetValue(key + "0", "Name", QString());
    TqmAxisSettingsList third;
    third.LoadSettings(&reg, key);
    ASSERT_EQ(third.Count(), 1);
    EXPECT_EQ(third.GetItem(0)->Name(), "Depth");
}
