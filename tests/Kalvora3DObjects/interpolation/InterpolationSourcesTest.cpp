// The interpolation role of scene objects: objects with their own role keep
// it, point sets and stacks get one whose settings read the object's points and
// open the wizard on it (the stacks' settings live in their project XML), and
// a freed set's role is not handed to a new set.
#include "../points/XYZPointsTestSupport.h"
#include "kvCylinderStacks.h"
#include "kvInterpolation.h"
#include "kvInterpolationSources.h"
#include "kvKalvoraGlobal.h"
#include "kvObject.h"
#include "kvXYZPoints.h"
#include "qmTypes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class OwnRole : public TekKvObject, public IekKvInterpolation
{
public:
    void InterpShowWizard() override {}
    void InterpShowWizardFast() override {}
    TekKalvoraInterpolation *InterpInterpolation() override { return nullptr; }
    TekKvSource *InterpSource() override { return nullptr; }
    TekKvDataset *InterpDataset() override { return nullptr; }
    bool InterpCanAutoGetCoords() override { return false; }
    bool InterpCanAddMargin() override { return false; }
    TqmCoords *InterpCoordsMargin() override { return nullptr; }
    void InterpAddCoordsMargin(const TqmExtent *, const TqmExtent *, const QString &, const QString &) override {}
};

} // namespace

TEST(InterpolationSources, ObjectsWithoutARoleHaveNone)
{
    TekKvObject plain;
    OwnRole own;
    EXPECT_EQ(InterpolationSourceOf(nullptr), nullptr);
    EXPECT_EQ(InterpolationSourceOf(&plain), nullptr);
    EXPECT_EQ(InterpolationSourceOf(&own), static_cast<IekKvInterpolation *>(&own));
}

TEST(InterpolationSources, PointSetRoleReadsTheSetAndOpensTheWizardOnIt)
{
    QTemporaryDir temp;
    TekKalvoraGlobal global(QStringLiteral("Kalvora3DTest"), temp.path());
    TekKvXYZPoints set;
    set.SetDisplayName(QStringLiteral("Picks"));
    xyztest::SetPoints(set, {{100, 200, 5.5}, {150, 260, -2.25}, {175, 210, 8}});

    IekKvInterpolation *role = InterpolationSourceOf(&set);
    ASSERT_NE(role, nullptr);
    EXPECT_EQ(InterpolationSourceOf(&set), role); // one role per set
    EXPECT_TRUE(role->InterpCanAutoGetCoords());
    TekKalvoraInterpolation *settings = role->InterpInterpolation();
    ASSERT_NE(settings, nullptr);

    QString info;
    ASSERT_TRUE(settings->UpdateCoords(false, info));
    ASSERT_EQ(settings->Coords()->Count(), 3);
    EXPECT_DOUBLE_EQ(settings->Coords()->GetItem(1)->Value(), -2.25);
    EXPECT_TRUE(info.contains(QStringLiteral("Elevation")));

    // The wizard opens on the set's own settings with the set as source.
    TekKvObject *source = nullptr;
    TekKalvoraInterpolation *shown = nullptr;
    SetInterpolationWizard([&](TekKalvoraInterpolation &ASettings, bool) {
        source = ASettings.SourceObject;
        shown = &ASettings;
        return 1;
    });
    role->InterpShowWizard();
    SetInterpolationWizard(nullptr);
    EXPECT_EQ(source, &set);
    EXPECT_EQ(shown, settings);
    EXPECT_EQ(settings->SourceDisplayName, "Picks");
}

TEST(InterpolationSources, FreedSetsRoleIsNotReused)
{
    QTemporaryDir temp;
    TekKalvoraGlobal global(QStringLiteral("Kalvora3DTest"), temp.path());
    auto *first = new TekKvXYZPoints();
    InterpolationSourceOf(first)->InterpInterpolation()->IDWExponent = 5;
    delete first;
    // A new set (perhaps at the same address) starts from fresh settings.
    TekKvXYZPoints second;
    IekKvInterpolation *role = InterpolationSourceOf(&second);
    ASSERT_NE(role, nullptr);
    EXPECT_DOUBLE_EQ(role->InterpInterpolation()->IDWExponent, 2);
}

TEST(InterpolationSources, StacksKeepTheirSettingsInTheProjectXml)
{
    QTemporaryDir temp;
    TekKalvoraGlobal global(QStringLiteral("Kalvora3DTest"), temp.path());
    TekKvCylinderStacks stacks;
    stacks.SetDisplayName(QStringLiteral("Wells"));
    // Settings as a project gave them to the stacks.
    {
        TekKalvoraInterpolation read(temp.path());
        read.IDWExponent = 3.5;
        QDomDocument d;
        QDomElement parent = d.createElement(QStringLiteral("Object"));
        d.appendChild(parent);
        read.SaveXML(d, parent);
        QDomDocument kept;
        kept.appendChild(kept.importNode(parent.firstChildElement(), true));
        stacks.InterpolationDoc() = kept;
    }
    IekKvInterpolation *role = InterpolationSourceOf(&stacks);
    ASSERT_NE(role, nullptr);
    EXPECT_TRUE(role->InterpCanAutoGetCoords());
    EXPECT_FALSE(role->InterpCanAddMargin());
    EXPECT_DOUBLE_EQ(role->InterpInterpolation()->IDWExponent, 3.5);

    // What the wizard changes goes back into the XML the stacks save.
    TekKvObject *source = nullptr;
    SetInterpolationWizard([&](TekKalvoraInterpolation &ASettings, bool) {
        source = ASettings.SourceObject;
        ASettings.IDWExponent = 4.25;
        return 1;
    });
    role->InterpShowWizard();
    SetInterpolationWizard(nullptr);
    EXPECT_EQ(source, &stacks);
    TekKalvoraInterpolation again(temp.path());
    QDomDocument d;
    QDomElement parent = d.createElement(QStringLiteral("Object"));
    d.appendChild(parent);
    parent.appendChild(d.importNode(stacks.InterpolationDoc().documentElement(), true));
    again.LoadXML(d, parent);
    EXPECT_DOUBLE_EQ(again.IDWExponent, 4.25);
}
