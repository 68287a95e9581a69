// The capability table: what exists is asked live, object classes answer from
// the class registry, and a bound command is disabled with the reason naming
// exactly what is missing, enabled again the moment it exists.
#include "kvCapabilities.h"
#include "kvClassRegistry.h"
#include "kvObjectEditors.h"

#include <QAction>

#include <gtest/gtest.h>

namespace {

// A private table with three declared keys. Declaring a key only gives it a description; none of
// the three counts as available until a test provides it or attaches a probe. Using its own table
// keeps these cases apart from the shared one behind KvCapabilities().
struct CapabilitiesTableScope
{
    TekKvCapabilities Table;
    CapabilitiesTableScope()
    {
        Table.Declare(QStringLiteral("A"), QStringLiteral("the first part"));
        Table.Declare(QStringLiteral("B"), QStringLiteral("the second part"));
        Table.Declare(QStringLiteral("C"), QStringLiteral("the third part"));
    }
};

} // namespace

TEST(Capabilities, ReasonsNameExactlyWhatIsMissing)
{
    CapabilitiesTableScope s;
    bool haveB = false;
    // The probe captures haveB by reference and is asked on each query, so the loop below can
    // switch B on and off without touching the table again.
    s.Table.SetProbe(QStringLiteral("B"), [&haveB] { return haveB; });
    s.Table.Provide(QStringLiteral("C"));
    struct Case
    {
        QStringList Needs;
        bool HaveB;
        const char *Reason;
    };
    // C is provided throughout and A never is, so only B varies. For {"A", "B"} the reason names
    // both parts while haveB is false and only the first part once it is true. Three missing parts
    // are joined with a comma and then "and", and an undeclared key appears under its own name
    // because it has no description.
    const Case cases[] = {
        {{"A"}, false, "Not available in this version: needs the first part"},
        {{"A", "B"}, false, "Not available in this version: needs the first part and the second part"},
        {{"A", "B"}, true, "Not available in this version: needs the first part"},
        {{"B", "C"}, false, "Not available in this version: needs the second part"},
        {{"B", "C"}, true, ""},
        {{"C"}, false, ""},
        {{"A", "B", "Unheard"},
         false,
         "Not available in this version: needs the first part, the second part and Unheard"},
    };
    for (const Case &c : cases) {
        haveB = c.HaveB;
        SCOPED_TRACE(c.Needs.join(QLatin1Char(',')).toStdString());
        EXPECT_EQ(s.Table.Reason(c.Needs), QString::fromLatin1(c.Reason));
        // An empty expected text starts with the terminating zero, so !*c.Reason is true exactly
        // when nothing should be missing. Missing and Reason must agree in every row.
        EXPECT_EQ(s.Table.Missing(c.Needs).isEmpty(), !*c.Reason);
    }
    // Passing false withdraws a key provided earlier. The last check also shows that asking about
    // an unknown key, as the loop did, does not declare it.
    s.Table.Provide(QStringLiteral("C"), false);
    EXPECT_FALSE(s.Table.Has(QStringLiteral("C")));
    EXPECT_FALSE(s.Table.Has(QStringLiteral("Unheard")));
    EXPECT_FALSE(s.Table.IsDeclared(QStringLiteral("Unheard")));
}

TEST(Capabilities, ObjectClassesAnswerFromTheClassRegistry)
{
    const TekKvCapabilities &table = KvCapabilities();
    TekKvObjectClassRegistry &classes = KvObjectClasses();
    for (const QString &cls : classes.ClassNames()) {
        const QString key = TekKvCapabilities::ClassKey(cls);
        // The two answers are compared with each other and not with a fixed value, so the check
        // holds whichever classes have a factory in the running program.
        EXPECT_EQ(table.Has(key), classes.CanCreate(cls)) << cls.toStdString();
        EXPECT_TRUE(table.IsDeclared(key)) << cls.toStdString();
    }
    const QString layer = TekKvCapabilities::ClassKey(QStringLiteral("TekKvFreeformLayer"));
    // The reason is only worth comparing while the class has no factory; with one, nothing would
    // be missing and the text would be empty.
    if (!classes.CanCreate(QStringLiteral("TekKvFreeformLayer")))
        EXPECT_EQ(table.Reason({layer}), QStringLiteral("Not available in this version: needs Layer objects"));
}

TEST(Capabilities, ABoundCommandIsDisabledWithTheReasonUntilItsCapabilityExists)
{
    TekKvCapabilities &table = KvCapabilities();
    // This test works on the shared table, so it uses a key of its own and withdraws it at the
    // end.
    const QString key = QStringLiteral("CapabilitiesTestPart");
    table.Declare(key, QStringLiteral("the test part"));
    QAction a(QStringLiteral("Do"));
    // Binding reports false while the key is missing, but it still takes effect: the action is
    // disabled, both tips carry the reason, and the needs are kept on the action for
    // KvReapplyBinding.
    EXPECT_FALSE(KvBindCommand(&a, {key}));
    EXPECT_FALSE(a.isEnabled());
    EXPECT_EQ(a.toolTip(), QStringLiteral("Not available in this version: needs the test part"));
    EXPECT_EQ(a.statusTip(), a.toolTip());
    EXPECT_EQ(KvCommandNeeds(&a), QStringList{key});
    // Other rules enable it; re-applying the binding disables it again.
    a.setEnabled(true);
    KvReapplyBinding(&a);
    EXPECT_FALSE(a.isEnabled());
    table.Provide(key);
    a.setEnabled(true);
    // Binding again once the key exists must return true and clear the old reason from both tips,
    // while leaving the enabled state set just before as it is.
    EXPECT_TRUE(KvBindCommand(&a, {key}));
    KvReapplyBinding(&a);
    EXPECT_TRUE(a.isEnabled());
    EXPECT_EQ(a.toolTip(), a.text()); // Qt's tool tip of an action without one
    EXPECT_TRUE(a.statusTip().isEmpty());
    table.Provide(key, false);
}

TEST(Capabilities, AnEditorIsALookupByClassName)
{
    TekKvObjectEditors &editors = KvObjectEditors();
    const QString cls = QStringLiteral("TekKvFreeformLayer");
    const QString key = TekKvObjectEditors::CapabilityKey(cls);
    // The editor registry is shared too, so the factory found here is kept and put back on the
    // last line.
    const TekKvEditorFactory previous = editors.Factory(cls);
    // An empty factory removes the entry. The capability goes with it, and Create then returns
    // null instead of failing.
    editors.Register(cls, {});
    EXPECT_FALSE(KvCapabilities().Has(key));
    EXPECT_EQ(KvCapabilities().Reason({key}),
              QStringLiteral("Not available in this version: needs the property form of Layer objects"));
    EXPECT_EQ(editors.Create(cls, nullptr), nullptr);
    QObject form;
    // Only the address matters here: the factory below stores the pointer and the test compares
    // it, which shows that Create hands its argument through unchanged.
    TekKvObject *asked = reinterpret_cast<TekKvObject *>(&form);
    TekKvObject *got = nullptr;
    // The factory captures locals of this test by reference, so it must be replaced before the
    // test returns.
    editors.Register(cls, [&](TekKvObject *AObject) -> QObject * {
        got = AObject;
        return &form;
    });
    EXPECT_TRUE(KvCapabilities().Has(key));
    EXPECT_TRUE(KvCapabilities().Reason({key}).isEmpty());
    EXPECT_EQ(editors.Create(cls, asked), &form);
    EXPECT_EQ(got, asked);
    editors.Register(cls, previous);
}

namespace {
// Two types with the same layout, so only the type given at registration can tell their parts
// apart.
struct TCapPartA
{
    int Value = 0;
};
struct TCapPartB
{
    int Value = 0;
};
} // namespace

// The form of a part that is not a scene object is found by its key too: it is
// made only for a part of the type it was registered for, gets the apply event
// of the caller, and makes the key a capability; removing it takes both away.
TEST(Capabilities, APartsFormIsALookupByKeyForItsOwnTypeOnly)
{
    TekKvObjectEditors editors;
    const QString key = QStringLiteral("TCapPartA");
    QObject form;
    TCapPartA *made = nullptr;
    int applied = 0;
    // Records the part it was given and fires the apply event only when the caller passed one,
    // since an empty std::function would throw when called.
    editors.RegisterPartOf<TCapPartA>(key, [&](TCapPartA *APart, const TekKvApplyEvent &AOnApply) -> QObject * {
        made = APart;
        if (AOnApply)
            AOnApply();
        return &form;
    });
    EXPECT_TRUE(editors.Has(key));
    TCapPartA a;
    TCapPartB b;
    const struct
    {
        const char *Case;
        // Each call is wrapped so that it runs inside the loop, after made and applied have been
        // reset.
        std::function<QObject *()> Create;
        QObject *Form;
        int Applied;
    } cases[] = {
        {"its type, with an apply event", [&] { return editors.CreatePart<TCapPartA>(key, &a, [&] { ++applied; }); },
         &form, 1},
        {"its type, no apply event", [&] { return editors.CreatePart<TCapPartA>(key, &a); }, &form, 0},
        {"another type", [&] { return editors.CreatePart<TCapPartB>(key, &b); }, nullptr, 0},
        {"no part", [&] { return editors.CreatePart<TCapPartA>(key, nullptr); }, nullptr, 0},
        {"another key", [&] { return editors.CreatePart<TCapPartA>(QStringLiteral("TCapPartB"), &a); }, nullptr, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        made = nullptr;
        applied = 0;
        EXPECT_EQ(c.Create(), c.Form);
        // When no form is expected, made must still be null: a wrong type, a null part or another
        // key has to be turned down before the factory runs.
        EXPECT_EQ(made, c.Form ? &a : nullptr);
        EXPECT_EQ(applied, c.Applied);
    }
    editors.RegisterPartOf<TCapPartA>(key, {});
    EXPECT_FALSE(editors.Has(key));
    EXPECT_EQ(editors.CreatePart<TCapPartA>(key, &a), nullptr);
    // A window's key is the class name and the window name joined by a dot.
    EXPECT_EQ(TekKvObjectEditors::WindowKey(QStringLiteral("TekKvPseudoWell"), QStringLiteral("Chart")),
              QStringLiteral("TekKvPseudoWell.Chart"));
}
