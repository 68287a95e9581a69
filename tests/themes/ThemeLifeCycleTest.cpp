// Listener registries and the life cycle of theme views.
#include "ekThemeControllers.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A view that only records what it is told, so the tests can check which notifications reached it.
// Close holds the callback given by the wizard controller, which lets a test close the view as if
// the view did it itself.
struct FakeView : IThemeListeningView
{
    QUuid Id = QUuid::createUuid();
    QList<bool> Completed;
    QStringList Progress;
    int Fronted = 0, Shown = 0;
    TOnCloseView Close;
    // Counts the living views over all tests. Each test must bring it back to 0, or the checks in
    // the next one fail.
    static int Alive;
    FakeView() { ++Alive; }
    ~FakeView() override { --Alive; }
    QUuid ViewID() const override { return Id; }
    void CalculationComplete(bool v) override { Completed << v; }
    void CalculationProgress(const QString &v) override { Progress << v; }
};
int FakeView::Alive = 0;

} // namespace

TEST(ThemeListeners, FirstCallbackOfAKeyWinsAndRemovalIsSafe)
{
    TThemeListeners<TBooleanCallBack> l;
    // Keys in a known order: b's callback is called before a's.
    const QUuid b(1u, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), a(2u, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    QStringList calls;
    EXPECT_TRUE(l.Add(a, [&](bool v) { calls << (v ? QStringLiteral("a1 true") : QStringLiteral("a1 false")); }));
    EXPECT_FALSE(l.Add(a, [&](bool) { calls << QStringLiteral("a2"); }));
    EXPECT_TRUE(l.Add(b, [&](bool) { calls << QStringLiteral("b"); }));
    l.Notify(true);
    // a was added first, yet b is called first: the order follows the keys, not the adding. The
    // missing a2 shows that the refused Add left the first callback in place.
    EXPECT_EQ(calls, QStringList({QStringLiteral("b"), QStringLiteral("a1 true")}));

    // A listener removed by another one during the notification is not called.
    calls.clear();
    // With false as the third argument, Add on a key already taken succeeds and replaces the
    // callback. Both versions of b write the same text, so a single "b" below also proves that the
    // old one is gone.
    EXPECT_TRUE(l.Add(
        b,
        [&](bool) {
            calls << QStringLiteral("b");
            l.Remove(a);
        },
        false));
    l.Notify(false);
    EXPECT_EQ(calls, QStringList({QStringLiteral("b")}));
    EXPECT_EQ(l.Count(), 1);
    l.Remove(QUuid::createUuid()); // an unknown key changes nothing
    EXPECT_EQ(l.Count(), 1);
}

TEST(ThemeLifeCycle, ModalViewLeavesNoListenerEvenWhenItThrows)
{
    TThemeModelListeners model;
    // Both rounds share one model, so a listener left by the first round would raise the count to
    // 2 in the second.
    for (bool throws : {false, true}) {
        FakeView *seen = nullptr;
        auto make = [&] {
            auto v = std::make_unique<FakeView>();
            seen = v.get();
            return v;
        };
        // Runs while the view is up: its listener has to be registered before show is called, and
        // removed after it on the normal and the throwing path alike.
        auto show = [&](FakeView &v) {
            EXPECT_EQ(model.FThemeCalcCompleteListeners.Count(), 1);
            model.NotifyComplete(true);
            if (throws)
                throw std::runtime_error("view failed");
            return true;
        };
        if (throws)
            EXPECT_THROW((ShowThemeModalView<FakeView>(&model, make, show)), std::runtime_error);
        else
            EXPECT_TRUE((ShowThemeModalView<FakeView>(&model, make, show)));
        EXPECT_EQ(model.FThemeCalcCompleteListeners.Count(), 0);
        EXPECT_EQ(FakeView::Alive, 0) << "the view is freed";
        (void)seen;
    }
}

TEST(ThemeLifeCycle, ModelessWizardIsReusedAndClosingUnregisters)
{
    TThemeModelListeners model;
    std::vector<FakeView *> disposed;
    {
        // The disposer only stores the pointer, so the test can see when a closed view is handed
        // over and must delete it itself.
        TThemeModelessView<FakeView> wizard(&model, [&](FakeView *v) { disposed.push_back(v); });
        int made = 0;
        auto make = [&](TOnCloseView close) {
            ++made;
            auto *v = new FakeView();
            v->Close = close;
            return v;
        };
        auto show = [](FakeView &v) { ++v.Shown; };
        auto front = [](FakeView &v) { ++v.Fronted; };
        wizard.ShowWizardView(make, show, front);
        // The second call finds the open view, so make is not run again and front is called in
        // place of show.
        wizard.ShowWizardView(make, show, front);
        ASSERT_EQ(made, 1);
        FakeView *w = wizard.WizardView();
        EXPECT_EQ(w->Shown, 1);
        EXPECT_EQ(w->Fronted, 1);
        EXPECT_EQ(model.FThemeCalcCompleteListeners.Count(), 1);
        EXPECT_EQ(model.FThemeCalcProgressListeners.Count(), 1);
        model.NotifyProgress("2/5");
        EXPECT_EQ(w->Progress, QStringList{"2/5"});
        // Close is called through a member of the view, so the view must outlive the call. It is
        // passed to the disposer rather than deleted, and w stays valid until the delete below.
        w->Close(); // the wizard closes itself
        EXPECT_EQ(wizard.WizardView(), nullptr);
        EXPECT_EQ(model.FThemeCalcCompleteListeners.Count(), 0);
        EXPECT_EQ(model.FThemeCalcProgressListeners.Count(), 0);
        ASSERT_EQ(disposed.size(), 1u) << "freed after its closing, not inside it";
        delete disposed[0];
        // A wizard still open when the controller goes is freed with it.
        wizard.ShowWizardView(make, show, front);
        EXPECT_EQ(FakeView::Alive, 1);
    }
    // The disposer never deletes, so a count of 0 shows that the wizard's own destructor freed the
    // view that was still open.
    EXPECT_EQ(FakeView::Alive, 0);
    EXPECT_EQ(model.FThemeCalcCompleteListeners.Count(), 0);
}

TEST(ThemeLifeCycle, MissingFactoryOrControllerDoesNothing)
{
    struct Controller
    {
        int Shown = 0;
    };
    struct Factory
    {
        bool Give = true;
        std::shared_ptr<Controller> Get() { return Give ? std::make_shared<Controller>() : nullptr; }
    };
    int used = 0;
    auto get = [](Factory &f) { return f.Get(); };
    auto use = [&](Controller &) { ++used; };
    // With a null factory get must not run, since it would call Get on nothing. The later call
    // with Give off covers the other gap, a factory that returns no controller. Only the complete
    // pair reaches use, so used ends at 1.
    EXPECT_FALSE(StartTheme(std::shared_ptr<Factory>(), get, use));
    auto f = std::make_shared<Factory>();
    EXPECT_TRUE(StartTheme(f, get, use));
    f->Give = false;
    EXPECT_FALSE(StartTheme(f, get, use));
    EXPECT_EQ(used, 1);
}
