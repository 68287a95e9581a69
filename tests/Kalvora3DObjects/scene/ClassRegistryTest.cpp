// Classes by stored name: current names, older names, display names, factories.
#include "kvClassRegistry.h"
#include "kvObject.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A family of classes as a loader sees them.
struct Thing
{
    explicit Thing(QString n, int a = 0) : Name(std::move(n)), Arg(a) {}
    virtual ~Thing() = default;
    QString Name;
    int Arg;
};

using ThingRegistry = TekKvClassRegistry<std::unique_ptr<Thing>, int>;

} // namespace

// Lookup ignores case and follows older names to the current class, whose factory then runs with
// the caller's argument.
TEST(ClassRegistry, CreatesEveryRegisteredClassByCurrentAndOlderNames)
{
    ThingRegistry r;
    // A class can be declared first and get its factory later, as TekA and TekB do, or bring its
    // display name along with the factory, as TekC does.
    r.DeclareClass(QStringLiteral("TekA"), QStringLiteral("A things"));
    r.DeclareClass(QStringLiteral("TekB"), QStringLiteral("B things"));
    r.RegisterClass(QStringLiteral("TekA"), [](int a) { return std::make_unique<Thing>(QStringLiteral("TekA"), a); });
    r.RegisterClass(QStringLiteral("TekB"), [](int a) { return std::make_unique<Thing>(QStringLiteral("TekB"), a); });
    r.RegisterClass(
        QStringLiteral("TekC"), [](int a) { return std::make_unique<Thing>(QStringLiteral("TekC"), a); },
        QStringLiteral("C things"));
    // An older name may carry a display name of its own. TekOldA has none and TekOlderB has one,
    // which matters for the DisplayName checks below.
    r.RegisterOlderName(QStringLiteral("TekOldA"), QStringLiteral("TekA"));
    r.RegisterOlderName(QStringLiteral("TekOlderB"), QStringLiteral("TekB"), QStringLiteral("Old B"));

    struct Case
    {
        const char *stored;
        const char *created;
    };
    // Each row is a stored name and the class it must create. "tekolderb" needs both rules at
    // once: it matches TekOlderB without regard to case, and that leads to TekB. The 7 must arrive
    // in Arg, which would stay 0 if the argument were lost.
    for (const Case c : {Case{"TekA", "TekA"}, Case{"teka", "TekA"}, Case{"TEKB", "TekB"}, Case{"TekC", "TekC"},
                         Case{"TekOldA", "TekA"}, Case{"tekolderb", "TekB"}}) {
        auto t = r.Create(QString::fromLatin1(c.stored), 7);
        ASSERT_TRUE(t) << c.stored;
        EXPECT_EQ(t->Name, QString::fromLatin1(c.created));
        EXPECT_EQ(t->Arg, 7);
    }
    // A name nobody declared gives null, not an exception; the exception is kept for declared
    // classes that have no factory.
    EXPECT_EQ(r.Create(QStringLiteral("TekNothing"), 1), nullptr);
    EXPECT_EQ(r.FindClass(QStringLiteral("TekNothing")), nullptr);
    EXPECT_EQ(r.DisplayName(QStringLiteral("tekc")), QStringLiteral("C things"));
    EXPECT_EQ(r.DisplayName(QStringLiteral("TekOlderB")), QStringLiteral("Old B"));
    // An older name does not inherit the display name of its class: TekOldA creates a TekA but is
    // not shown as "A things".
    EXPECT_EQ(r.DisplayName(QStringLiteral("TekOldA")), QStringLiteral("Unknown Type"));
    EXPECT_EQ(r.DisplayName(QStringLiteral("TekNothing")), QStringLiteral("Unknown Type"));
    // Only current names are listed; older names can be looked up but do not appear here.
    EXPECT_EQ(r.ClassNames(), (QStringList{QStringLiteral("TekA"), QStringLiteral("TekB"), QStringLiteral("TekC")}));
}

TEST(ClassRegistry, KnownClassWithoutFactoryIsAClearError)
{
    ThingRegistry r;
    r.DeclareClass(QStringLiteral("TekA"), QStringLiteral("A things"));
    EXPECT_TRUE(r.IsKnown(QStringLiteral("teka")));
    EXPECT_FALSE(r.CanCreate(QStringLiteral("teka")));
    try {
        r.Create(QStringLiteral("teka"), 0);
        // Reached only when Create returns normally, so a silent null counts as a failure as well.
        FAIL();
    } catch (const EClassNotRegistered &e) {
        // The error names the class as it was declared, not in the lower case it was asked for.
        EXPECT_EQ(e.ClassName(), QStringLiteral("TekA"));
        EXPECT_STREQ(e.what(), "Objects of class TekA cannot be created in this program");
    }
}

// The scene-object table: 42 current classes in lookup order with their
// display names, then the older names.
TEST(KvObjectClasses, TableOfCurrentAndOlderNames)
{
    const QStringList names = KvObjectClasses().ClassNames();
    // Stops the test on a wrong count, because first() and last() must not be called on an empty
    // list.
    ASSERT_EQ(names.size(), 42);
    EXPECT_EQ(names.first(), QStringLiteral("TekKvObject"));
    EXPECT_EQ(names.last(), QStringLiteral("TekKvAttributeGroup"));

    struct Case
    {
        const char *stored;
        const char *cls;
        const char *display;
    };
    // The class follows the resolved name, but the display text belongs to the stored one.
    // TekKvTerrain resolves to TekKvSurface and still shows "Unknown Type", while TekKvFence
    // resolves to TekKvFenceProfile and has its own text "Fence". TekKvClusterGroup is a current
    // class without a display name.
    for (const Case c :
         {Case{"TekKvObject", "TekKvObject", "Group Object (branch node)"},
          Case{"tEKkVsURFACE", "TekKvSurface", "Surface"}, Case{"TekKvTerrain", "TekKvSurface", "Unknown Type"},
          Case{"TekKvTerrainTimeSeries", "TekKvSurfaceTimeSeries", "Unknown Type"},
          Case{"TekKv3DProfile", "TekKvFenceProfile", "Unknown Type"},
          Case{"TekKvBlankingRegion", "TekKvFenceRegion", "Unknown Type"},
          Case{"TekKvSolidLayer", "TekKvFreeformLayer", "Unknown Type"},
          Case{"TekKvFence", "TekKvFenceProfile", "Fence"}, Case{"TekKvWellsJupiter", "TekKvWells", "Unknown Type"},
          Case{"TekKvODVModels", "TekKvODVModels", "ODV Models (1D Geophysics)"},
          Case{"TekKvEarthSkyDome", "TekKvEarthSkyDome", "Earth Sky Dome (scene background)"},
          Case{"TekKvClusterGroup", "TekKvClusterGroup", "Unknown Type"},
          Case{"TekKvRootMap", "TekKvRootMap", "Maps"}}) {
        const TekKvObjectClass *cls = GetKvObjectClassByName(QString::fromLatin1(c.stored));
        ASSERT_NE(cls, nullptr) << c.stored;
        EXPECT_EQ(cls->ClassName, QString::fromLatin1(c.cls));
        EXPECT_EQ(GetKvObjectTypeName(QString::fromLatin1(c.stored)), QString::fromLatin1(c.display)) << c.stored;
    }
    EXPECT_EQ(GetKvObjectClassByName(QStringLiteral("TekKvSomethingElse")), nullptr);
    EXPECT_EQ(GetKvObjectTypeName(QStringLiteral("TekKvSomethingElse")), QStringLiteral("Unknown Type"));
    EXPECT_EQ(CreateKvObjectByClassName(QStringLiteral("TekKvSomethingElse"), nullptr), nullptr);
}

// Names with a factory give an object. TekKvTerrain, an older name of TekKvSurface, must throw
// instead of returning null, because its class is known but has no factory here.
TEST(KvObjectClasses, ClassesOfThisLibraryAreMadeByName)
{
    for (const char *name : {"TekKvObject", "tekkvrootobject", "TekKvRootMap", "TekKvClusterGroup"}) {
        std::unique_ptr<TekKvObject> object(CreateKvObjectByClassName(QString::fromLatin1(name), nullptr));
        ASSERT_TRUE(object) << name;
        // One of the names is written in lower case, so the class name of the new object is
        // compared without regard to case.
        EXPECT_EQ(object->ClassName().compare(QString::fromLatin1(name), Qt::CaseInsensitive), 0);
    }
    // Known, but built by a later library.
    EXPECT_THROW(CreateKvObjectByClassName(QStringLiteral("TekKvTerrain"), nullptr), EClassNotRegistered);
}
