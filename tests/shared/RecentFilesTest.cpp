// Most-recently-used file list in the settings store.
#include "qmRecentFiles.h"

#include "kvSettings.h"
#include "TestUtils.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

using namespace kvtest;

namespace {

// Runs the recent-files list against the settings store, under a key of its own that SetUp deletes
// before each test. Names go in through the list object and are checked in two ways: through
// List(), which leaves out files that no longer exist, and by reading NFiles and File0, File1 and
// so on straight from the store. Since missing files drop out, the tests create real ones with
// MakeFile.
const QString kRoot = QStringLiteral("Software\\Ekor\\Kalvora3D\\GeneralSettings\\RecentFiles_Test");

// The test framework builds a new object for each test, so the folder is fresh each time. The
// members exist before SetUp runs, so the key is deleted under a list object already built.
class RecentFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kv::SettingsStore store;
        store.DeleteKey(kRoot);
    }
    QString MakeFile(const QString &AName)
    {
        const QString path = FDir.filePath(AName);
        writeFile(path, "x");
        return path;
    }
    QStringList List()
    {
        QStringList l;
        FRecent.GetListRegistry(l);
        return l;
    }
    QTemporaryDir FDir;
    TqmRecentFiles FRecent{kRoot};
};

} // namespace

TEST_F(RecentFilesTest, InsertMovesExistingEntryToTopIgnoringCase)
{
    const QString a = MakeFile(QStringLiteral("a.kvm")), b = MakeFile(QStringLiteral("b.kvm")),
                  c = MakeFile(QStringLiteral("c.kvm"));
    FRecent.InsertFileName(a);
    FRecent.InsertFileName(b);
    FRecent.InsertFileName(c);
    EXPECT_EQ(List(), (QStringList{c, b, a}));
    FRecent.InsertFileName(a);
    EXPECT_EQ(List(), (QStringList{a, c, b}));

    // Another spelling of a listed name replaces that entry, at the top.
    const QString upper = MakeFile(QStringLiteral("B.KVM"));
    FRecent.InsertFileName(upper);
    EXPECT_EQ(List(), (QStringList{upper, a, c}));

    // Appending a name already listed moves it to the end; a stood between the other two.
    FRecent.AppendFileName(a);
    EXPECT_EQ(List().last(), a);
    FRecent.DeleteFileName(c);
    EXPECT_FALSE(List().contains(c));
}

TEST_F(RecentFilesTest, MissingFilesDropOutAndRegistryFollowsAtNextChange)
{
    const QString a = MakeFile(QStringLiteral("a.kvm")), b = MakeFile(QStringLiteral("b.kvm"));
    FRecent.InsertFileName(a);
    FRecent.InsertFileName(b);
    QFile::remove(a);
    EXPECT_EQ(List(), QStringList{b});
    kv::SettingsStore store;
    ASSERT_TRUE(store.OpenKey(kRoot, false));
    // Reading the list filtered out the deleted file but wrote nothing back, so the stored count
    // is still 2. The next insert brings it to 1.
    EXPECT_EQ(store.ReadInteger(QStringLiteral("NFiles")), 2);
    store.CloseKey();

    TqmRecentFiles other(kRoot); // a second object on the same key sees the change
    other.InsertFileName(b);
    ASSERT_TRUE(store.OpenKey(kRoot, false));
    EXPECT_EQ(store.ReadInteger(QStringLiteral("NFiles")), 1);
    EXPECT_EQ(store.ReadString(QStringLiteral("File0")), b);
}

TEST_F(RecentFilesTest, StoresAtMostTwentyOneNames)
{
    QStringList names;
    for (int i = 0; i < 25; ++i) {
        // Prepending keeps names in the order of the store, newest first, so names[i] matches File
        // i.
        names.prepend(MakeFile(QStringLiteral("f%1.kvm").arg(i)));
        FRecent.InsertFileName(names.first());
    }
    kv::SettingsStore store;
    ASSERT_TRUE(store.OpenKey(kRoot, false));
    // The count is stored before the cut: 21 read back + the new name.
    EXPECT_EQ(store.ReadInteger(QStringLiteral("NFiles")), 22);
    for (int i = 0; i <= 20; ++i)
        EXPECT_EQ(store.ReadString(QStringLiteral("File%1").arg(i)), names[i]);
    EXPECT_FALSE(store.ValueExists(QStringLiteral("File21")));
    store.CloseKey();
    // The stored count of 22 does no harm on reading: the entry without a value is left out and 21
    // names come back.
    EXPECT_EQ(List(), names.mid(0, 21));
}

TEST_F(RecentFilesTest, MenuListsFilesAndReportsClicks)
{
    QMenu menu;
    menu.addAction(QStringLiteral("stale"));
    // The menu is emptied even when there is nothing to add, which removes the stale entry.
    FRecent.AddToMenuItem(&menu);
    EXPECT_TRUE(menu.actions().isEmpty());

    const QString a = MakeFile(QStringLiteral("a.kvm")), b = MakeFile(QStringLiteral("b.kvm"));
    FRecent.InsertFileName(a);
    FRecent.InsertFileName(b);
    QObject *sender = nullptr;
    FRecent.SetOnReopenClick([&](QObject *s) { sender = s; });
    FRecent.AddToMenuItem(&menu);
    const QList<QAction *> items = menu.actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), b);
    EXPECT_EQ(items[1]->text(), a);
    items[1]->trigger();
    // The handler receives the clicked action itself, so it can tell which entry was chosen.
    EXPECT_EQ(sender, items[1]);

    // Actions that outlive the list object do nothing when clicked.
    QMenu later;
    {
        TqmRecentFiles shortLived(kRoot);
        shortLived.SetOnReopenClick([&](QObject *s) { sender = s; });
        shortLived.AddToMenuItem(&later);
    }
    // Cleared so that the click recorded above cannot be mistaken for a new one.
    sender = nullptr;
    ASSERT_FALSE(later.actions().isEmpty());
    later.actions().first()->trigger();
    EXPECT_EQ(sender, nullptr);
}

TEST_F(RecentFilesTest, UnopenableKeyGivesEmptyList)
{
    TqmRecentFiles none(QStringLiteral("Software\\Ekor\\Kalvora3D\\NoSuchKey_Recent"));
    // Filled beforehand to show that the caller's list is emptied, not left as it was, when the
    // key cannot be opened.
    QStringList l{QStringLiteral("old")};
    none.GetListRegistry(l);
    EXPECT_TRUE(l.isEmpty());
}
