// The colour scale legend window: it follows its scale while shown and gives
// the scale's update slot up when closed.
#include "qmColorBar.h"
#include "qmColorScale.h"
#include "qmColorScaleLegend.h"

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// Adds to whatever the scale already holds, so it expects an empty scale, and lo below hi to keep
// the nodes ascending.
void Ramp(TqmColorScale &scale, double lo, double hi)
{
    scale.ColorNodes().AddNew(lo, kv::rgbColor(0, 0, 0));
    scale.ColorNodes().AddNew(hi, kv::rgbColor(255, 255, 255));
}

} // namespace

TEST(ColorScaleLegendTest, ShownLegendFollowsTheScaleAndClosingHandsTheSlotBack)
{
    TqmColorScale scale;
    Ramp(scale, 0, 100);
    // QPointer turns null when the window is destroyed, which lets the last check see the deletion
    // without touching freed memory.
    QPointer<TfColorScaleLegend> legend = new TfColorScaleLegend;
    EXPECT_EQ(legend->windowTitle(), QStringLiteral("Color Scale"));
    EXPECT_TRUE(legend->ColorBar()->Vertical());
    EXPECT_EQ(legend->ColorBar()->SeriesCount(), 1); // the single point (0, 0)
    legend->SetColorScale(&scale);
    QObject *closedSender = nullptr;
    legend->SetOnBeforeClose([&](QObject *sender) { closedSender = sender; });
    legend->show();
    ASSERT_TRUE(static_cast<bool>(scale.OnUpdate()));

    scale.ColorNodes()[1]->SetValue(400);
    // The bar picks up the changed node through the handler that the legend placed in the scale.
    scale.FireUpdate();
    EXPECT_EQ(legend->ColorBar()->MaxValue(), 400.0);

    legend->close();
    EXPECT_FALSE(static_cast<bool>(scale.OnUpdate()));
    // Closing only schedules the deletion, so the pointer is still valid here.
    EXPECT_EQ(closedSender, legend.data());
    // No event loop runs in the test, so the pending deletion has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(legend.isNull()); // freed after closing
}

TEST(ColorScaleLegendTest, SecondLegendTakesTheUpdateSlotOver)
{
    TqmColorScale scale;
    Ramp(scale, 0, 100);
    auto *first = new TfColorScaleLegend;
    auto *second = new TfColorScaleLegend;
    first->SetColorScale(&scale);
    // A scale holds one update handler, so the legend connected last receives the updates.
    // Deleting the first one must neither leave a dangling handler nor clear the second one's.
    second->SetColorScale(&scale);
    first->show();
    second->show();
    // The first legend is freed without closing: the slot must stay harmless.
    delete first;
    scale.ColorNodes()[0]->SetValue(-20);
    scale.FireUpdate();
    EXPECT_EQ(second->ColorBar()->MinValue(), -20.0);
    second->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(ColorScaleLegendTest, NameActionTogglesTheBarsNameAndKeyNamesTheForm)
{
    auto *legend = new TfColorScaleLegend;
    EXPECT_TRUE(legend->aShowHideScaleName->isChecked());
    EXPECT_TRUE(legend->ColorBar()->ShowName());
    // The action starts checked, so one trigger unchecks it and hides the name.
    legend->aShowHideScaleName->trigger();
    EXPECT_FALSE(legend->ColorBar()->ShowName());
    EXPECT_TRUE(legend->GetRegistryKeyName().startsWith(QStringLiteral("\\")));
    EXPECT_TRUE(legend->GetRegistryKeyName().endsWith(QStringLiteral("\\fColorScaleLegend")));
    delete legend;
}
