// Settings store: file and group of a key path, typed values that keep their
// type in the file, type errors, names without regard to case.
#include "kvSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <functional>
#include <limits>

using kv::SettingsDataType;
using kv::SettingsStore;

namespace {
const QString kRoot = QStringLiteral("Software\\Ekor\\SettingsTest");
}

TEST(SettingsStoreTest, KeyPathMapsToFileAndGroups)
{
    const QString cfg = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    EXPECT_EQ(SettingsStore::fileForKey("Software\\Ekor\\Kalvora3D\\GeneralSettings"), cfg + "/Ekor/Kalvora3D.ini");
    EXPECT_EQ(SettingsStore::groupForKey("Software\\Ekor\\Kalvora3D\\GeneralSettings\\SceneExtentMove\\"),
              "GeneralSettings/SceneExtentMove");
    EXPECT_EQ(SettingsStore::groupForKey("Software\\Ekor\\Shared"), "");
    // Tests never write into the user's own folder.
    EXPECT_TRUE(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"));
    EXPECT_TRUE(cfg.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
}

TEST(SettingsStoreTest, EveryTypeSurvivesARoundTripThroughTheFile)
{
    {
        SettingsStore s;
        ASSERT_TRUE(s.OpenKey(kRoot + "\\RoundTrip", true));
        s.WriteString("Text", QString::fromUtf8("æøå, \"quoted\" = ; #x"));
        s.WriteInteger("Int", -123456);
        s.WriteInt64("Big", 4294967297LL);
        s.WriteInt64("Min64", std::numeric_limits<std::int64_t>::min());
        s.WriteBool("Flag", true);
        s.WriteFloat("Pi", 3.141592653589793);
        s.WriteFloat("Tiny", 5e-324);
        s.WriteBinaryData("State", QByteArray(1, '\x02'));
        s.CloseKey();
    }
    // A fresh QSettings on the file sees the tagged text.
    QSettings raw(SettingsStore::fileForKey(kRoot), QSettings::IniFormat);
    EXPECT_EQ(raw.value("RoundTrip/Int").toString(), "dword:-123456");
    EXPECT_EQ(raw.value("RoundTrip/Big").toString(), "qword:4294967297");
    EXPECT_EQ(raw.value("RoundTrip/Pi").toString(), "binary:182d4454fb210940");

    SettingsStore s;
    ASSERT_TRUE(s.OpenKey(kRoot + "\\RoundTrip", false));
    EXPECT_EQ(s.ReadString("Text"), QString::fromUtf8("æøå, \"quoted\" = ; #x"));
    EXPECT_EQ(s.ReadInteger("Int"), -123456);
    EXPECT_EQ(s.ReadInt64("Big"), 4294967297LL);
    EXPECT_EQ(s.ReadInt64("Min64"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(s.ReadInt64("Int"), -123456); // a 32-bit value reads as a 64-bit one
    EXPECT_TRUE(s.ReadBool("Flag"));
    EXPECT_EQ(s.ReadFloat("Pi"), 3.141592653589793);
    EXPECT_EQ(s.ReadFloat("Tiny"), 5e-324);
    EXPECT_EQ(s.ReadBinaryData("State", 1), QByteArray(1, '\x02'));
    EXPECT_EQ(s.GetDataType("Pi"), SettingsDataType::Binary);
    EXPECT_EQ(s.GetDataType("Missing"), SettingsDataType::None);
}

TEST(SettingsStoreTest, WrongTypeReadsRaise)
{
    SettingsStore s;
    ASSERT_TRUE(s.OpenKey(kRoot + "\\Types", true));
    s.WriteInteger("AnInt", 7);
    s.WriteString("AText", "7");
    s.WriteBinaryData("FourBytes", QByteArray(4, '\0'));
    s.WriteFloat("AFloat", 1.5);

    struct Case
    {
        const char *what;
        std::function<void()> read;
        const char *message;
    };
    const Case cases[] = {
        {"float from dword", [&] { s.ReadFloat("AnInt"); }, "Invalid data type for 'AnInt'"},
        {"float from 4 bytes", [&] { s.ReadFloat("FourBytes"); }, "Invalid data type for 'FourBytes'"},
        {"int from text", [&] { s.ReadInteger("AText"); }, "Invalid data type for 'AText'"},
        {"text from dword", [&] { s.ReadString("AnInt"); }, "Invalid data type for 'AnInt'"},
        {"int64 from binary", [&] { s.ReadInt64("AFloat"); }, "Invalid data type for 'AFloat'"},
        {"1 byte from 8", [&] { s.ReadBinaryData("AFloat", 1); }, "Failed to get data for 'AFloat'"},
    };
    for (const Case &c : cases) {
        try {
            c.read();
            ADD_FAILURE() << c.what;
        } catch (const ERegistryException &e) {
            EXPECT_EQ(e.Message(), c.message) << c.what;
        }
    }
}

TEST(SettingsStoreTest, NamesIgnoreCaseAndStoresShareWrites)
{
    SettingsStore a;
    SettingsStore b;
    ASSERT_TRUE(a.OpenKey(kRoot + "\\GeneralSettings", true));
    a.WriteInteger("NFiles", 3);
    ASSERT_TRUE(b.OpenKey(kRoot + "\\generalsettings", false));
    EXPECT_EQ(b.ReadInteger("nfiles"), 3);
    b.WriteInteger("NFILES", 4); // replaces the value of the stored spelling
    EXPECT_EQ(a.ReadInteger("NFiles"), 4);
    EXPECT_EQ(a.GetValueNames(), QStringList{"NFiles"});
    EXPECT_FALSE(b.OpenKey(kRoot + "\\NoSuchKey", false));
    EXPECT_FALSE(b.KeyIsOpen());
    ASSERT_TRUE(b.OpenKey(kRoot + "\\GENERALSETTINGS", false));
    EXPECT_TRUE(b.DeleteValue("nFiles"));
    EXPECT_FALSE(a.ValueExists("NFiles"));
}

TEST(SettingsStoreTest, ValuesWrittenByHandReadAsText)
{
    {
        QSettings raw(SettingsStore::fileForKey(kRoot), QSettings::IniFormat);
        raw.setValue("Hand/Folder", "/home/user/data");
    }
    SettingsStore s;
    ASSERT_TRUE(s.OpenKey(kRoot + "\\Hand", false));
    EXPECT_EQ(s.ReadString("Folder"), "/home/user/data");
    EXPECT_THROW(s.ReadInteger("Folder"), ERegistryException);
}

TEST(SettingsStoreTest, WritesReachTheFileOnFlushAndWhenTheStoreGoes)
{
    const QString key = QStringLiteral("Software\\Ekor\\SettingsFlushTest");
    const QString file = SettingsStore::fileForKey(key);
    auto fileText = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    {
        SettingsStore s;
        ASSERT_TRUE(s.OpenKey(key + "\\Flushed", true));
        s.WriteInteger("A", 11);
        s.CloseKey();
        SettingsStore other; // another store on the file sees the value at once
        ASSERT_TRUE(other.OpenKey(key + "\\Flushed", false));
        EXPECT_EQ(other.ReadInteger("A"), 11);
        s.Flush();
        EXPECT_TRUE(fileText().contains("A=dword:11")) << fileText().toStdString();

        ASSERT_TRUE(s.OpenKey(key + "\\Later", true));
        s.WriteString("B", "kept");
    }
    EXPECT_TRUE(fileText().contains("B=sz:kept")) << fileText().toStdString();
}

// A value written again as it is leaves the file alone (the whole file is
// written anew for any change); another value, or another type, is written.
TEST(SettingsStoreTest, TheSameValueAgainLeavesTheFileAsItIs)
{
    const QString key = QStringLiteral("Software\\Ekor\\SettingsSameValueTest");
    const QString file = SettingsStore::fileForKey(key);
    // The file is replaced by a new one (another inode) when it is written.
    auto id = [&] {
        struct stat st
        {
        };
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    SettingsStore s;
    ASSERT_TRUE(s.OpenKey(key + "\\Values", true));
    s.WriteBool("NewInstall", false);
    s.WriteString("Name", "kept");
    s.Flush();
    const ino_t first = id();
    ASSERT_NE(first, ino_t(0));
    s.WriteBool("NewInstall", false);
    s.WriteString("name", "kept"); // names ignore case
    s.Flush();
    EXPECT_EQ(id(), first) << "written again";
    struct TCase
    {
        const char *What;
        std::function<void()> Write;
        const char *Text;
    };
    for (const TCase &c : {TCase{"another value", [&] { s.WriteBool("NewInstall", true); }, "NewInstall="},
                           TCase{"another type", [&] { s.WriteInteger("Name", 1); }, "Name=dword:1"}}) {
        SCOPED_TRACE(c.What);
        const ino_t before = id();
        c.Write();
        s.Flush();
        EXPECT_NE(id(), before);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll().contains(c.Text));
    }
}
