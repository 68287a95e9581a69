// Posted window messages: delivered later from the event loop, in order, to
// registered windows only; the main form alone gets main-form messages.
#include "kvMessages.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Received
{
    QString Window;
    unsigned Msg;
    quintptr W;
    qintptr L;
    bool operator==(const Received &o) const { return Window == o.Window && Msg == o.Msg && W == o.W && L == o.L; }
};

} // namespace

TEST(WindowMessages, PostedMessagesArriveLaterInOrder)
{
    std::vector<Received> got;
    QObject mainForm, other;
    RegisterMessageWindow(
        &mainForm,
        [&](unsigned m, quintptr w, qintptr l) {
            got.push_back({"main", m, w, l});
        },
        true);
    RegisterMessageWindow(&other, [&](unsigned m, quintptr w, qintptr l) { got.push_back({"other", m, w, l}); });

    const quintptr big = ~quintptr(0) - 5; // full pointer width survives
    PostMessageToAllForms(KV_WM_USER + 11, big, -7);
    PostMessageToMainForm(KV_WM_USER + 10, 0, 0);
    PostMessageToWindow(&other, KV_WM_USER + 6, 1, 2);
    EXPECT_TRUE(got.empty()); // nothing before the event loop runs
    QCoreApplication::processEvents();

    const std::vector<Received> want = {
        {"main", 0x40B, big, -7}, {"other", 0x40B, big, -7}, {"main", 0x40A, 0, 0}, {"other", 0x406, 1, 2}};
    EXPECT_EQ(got, want);
    UnregisterMessageWindow(&mainForm);
    UnregisterMessageWindow(&other);
}

TEST(WindowMessages, DestroyedOrUnregisteredWindowsGetNothing)
{
    int calls = 0;
    auto gone = std::make_unique<QObject>();
    QObject stays, unregistered;
    RegisterMessageWindow(
        gone.get(), [&](unsigned, quintptr, qintptr) { ++calls; }, true);
    RegisterMessageWindow(&unregistered, [&](unsigned, quintptr, qintptr) { ++calls; });
    RegisterMessageWindow(&stays, [&](unsigned, quintptr, qintptr) { calls += 100; });

    PostMessageToAllForms(0x419, 1, 0);
    gone.reset();                           // destroyed after posting, before delivery
    UnregisterMessageWindow(&unregistered); // unregistered after posting
    PostMessageToMainForm(0x40A, 0, 0);     // no main form any more
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 100);
    UnregisterMessageWindow(&stays);
}
