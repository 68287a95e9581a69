// Text, number, file and process utilities.
#include "qmWidgetUtils.h"

#include "QtPrinters.h"
#include "TestUtils.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

#include <atomic>

TEST(Utils, StrToFloatAnySepReadsEitherSeparatorAndRejectsMalformedText)
{
    struct Case
    {
        const char *text;
        bool ok;
        double value;
    };
    // Blanks around and inside a number are dropped, and empty text counts as 0. Two separators
    // are refused even when they differ, so "1,234.5" is not read as a number with a thousands
    // separator.
    const Case cases[] = {
        {"", true, 0},           {" 3,75 ", true, 3.75}, {"12,5", true, 12.5}, {"12.5", true, 12.5},
        {"-2.5e3", true, -2500}, {"1 234", true, 1234},  {"abc", false, 0},    {"1,234.5", false, 0},
        {"12abc", false, 0},     {"1.2.3", false, 0},    {"--1", false, 0},    {"+4", true, 4},
    };
    for (const Case &c : cases) {
        const QString t = QString::fromLatin1(c.text);
        // The three functions have to agree on each text: this one returns an empty optional on
        // failure, StrToFloatAnySep raises, and ReadFloatAnySep returns false.
        const std::optional<double> v = TryStrToFloatAnySep(t);
        EXPECT_EQ(v.has_value(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(*v, c.value) << c.text;
            EXPECT_DOUBLE_EQ(StrToFloatAnySep(t), c.value) << c.text;
        } else {
            EXPECT_THROW(StrToFloatAnySep(t), EConvertError) << c.text;
        }
        // The start value -7 occurs in no case, so it shows that a failed read leaves the caller's
        // variable untouched.
        double r = -7;
        EXPECT_EQ(ReadFloatAnySep(t, r), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(r, c.ok ? c.value : -7) << c.text;
    }
    double r = 0;
    // Tabs around the number are trimmed just like blanks.
    EXPECT_TRUE(ReadFloatAnySep(QStringLiteral("\t1,5\t"), r));
    EXPECT_DOUBLE_EQ(r, 1.5);
}

TEST(Utils, SplitToListTable)
{
    struct Case
    {
        const char *text;
        char sep;
        QStringList parts;
    };
    // An empty item counts at the start and in the middle, but a separator at the end adds none:
    // "a,b," gives two parts. With a blank as separator, runs of blanks act as one and those at
    // the ends vanish, while a tab is ordinary text.
    const Case cases[] = {
        {"a,,b", ',', {"a", "", "b"}},    {"a,b,", ',', {"a", "b"}},      {",a", ',', {"", "a"}}, {"", ',', {}},
        {"   a    b  ", ' ', {"a", "b"}}, {"a\tb c", ' ', {"a\tb", "c"}},
    };
    for (const Case &c : cases) {
        // The entry put in beforehand shows that SplitToList appends and does not clear the list.
        QStringList list{QStringLiteral("kept")};
        SplitToList(QString::fromLatin1(c.text), QLatin1Char(c.sep), list);
        EXPECT_EQ(list, QStringList{QStringLiteral("kept")} + c.parts) << c.text;
    }
    // The index counts from 0, so 2 is past the end of "a;b". An index outside the list gives an
    // empty string, not an exception.
    EXPECT_EQ(GetSplitItem(QStringLiteral("a;b"), QLatin1Char(';'), 2), QString());
    EXPECT_EQ(GetSplitItem(QStringLiteral("a;b"), QLatin1Char(';'), -1), QString());
    EXPECT_EQ(GetSplitItem(QStringLiteral("a;b"), QLatin1Char(';'), 1), QStringLiteral("b"));
    // The key is found without regard to case.
    EXPECT_EQ(GetSplitKeyValue(QStringLiteral("Host=x;PORT=1"), QLatin1Char(';'), QStringLiteral("port")),
              QStringLiteral("1"));
    // An item with a second equals sign is not taken as a key and value, so "a=b=c" yields
    // nothing.
    EXPECT_EQ(GetSplitKeyValue(QStringLiteral("a=b=c;d=e"), QLatin1Char(';'), QStringLiteral("a")), QString());
}

TEST(Utils, TextHelpers)
{
    // With true, replaced characters at the start are dropped but those at the end stay: "(a:b)"
    // becomes "a_b_" and not "_a_b_".
    EXPECT_EQ(ReplaceFileNameChars(QStringLiteral("(a:b)"), QLatin1Char('_'), true), QStringLiteral("a_b_"));
    // When the whole name consists of the replacement character, nothing is left, so a caller has
    // to expect an empty result.
    EXPECT_EQ(ReplaceFileNameChars(QStringLiteral("---"), QLatin1Char('-'), true), QString());
    EXPECT_EQ(ReplaceFileNameChars(QStringLiteral("a/b\\c"), QLatin1Char('_'), false), QStringLiteral("a_b_c"));
    EXPECT_EQ(RemoveChar(QStringLiteral("a.b.c"), QLatin1Char('.')), QStringLiteral("abc"));
    EXPECT_EQ(AddFileNameSuffix(QStringLiteral("a.grd"), QStringLiteral("_x")), QStringLiteral("a_x.grd"));
    // The dot belongs to the folder name, so the suffix goes to the end and not before ".v2".
    EXPECT_EQ(AddFileNameSuffix(QStringLiteral("dir.v2/a"), QStringLiteral("_x")), QStringLiteral("dir.v2/a_x"));
    // An empty name stays empty and does not turn into a file called "_x".
    EXPECT_EQ(AddFileNameSuffix(QString(), QStringLiteral("_x")), QString());
    EXPECT_EQ(GetVarianceFileName(QStringLiteral("/t/k.grd")), QStringLiteral("/t/k_Variance.grd"));
    EXPECT_TRUE(IsLocalHost(QStringLiteral("LocalHost")));
    EXPECT_FALSE(IsLocalHost(QStringLiteral("127.0.0.2")));
    EXPECT_EQ(GetWindowsVersion(), TqmWindowsVersion::wvUnknown);
}

TEST(Utils, NumberFormattingFollowsProgramSettings)
{
    // Pins the separators for this test, so that the expected texts do not depend on the locale of
    // the machine.
    TScopedFormatSettings pin(TFormatSettings::Invariant());
    // The number is grouped as it stands, with no division by 1024.
    EXPECT_EQ(FormatKB(1234567), QStringLiteral("1,234,567 K"));
    // Below one thousand a zero group is put in front, so 512 shows as "0,512".
    EXPECT_EQ(FormatKB(512), QStringLiteral("0,512 K"));
    EXPECT_EQ(FormatFPS(12.34), QStringLiteral("12.3 FPS"));
    {
        // Switches the program's decimal separator for this block. The thousands separator changes
        // to a dot with it, or the two could not be told apart.
        TScopedDecimalSeparator comma(QLatin1Char(','));
        EXPECT_EQ(FormatKB(1234567), QStringLiteral("1.234.567 K"));
        EXPECT_EQ(FormatFPS(12.34), QStringLiteral("12,3 FPS"));
        EXPECT_TRUE(IsNumberKey(QLatin1Char(','), QString(), true));
        EXPECT_FALSE(IsNumberKey(QLatin1Char('.'), QString(), true));
    }
    // The dot is accepted again, which shows that the end of the block brought the earlier
    // settings back.
    EXPECT_TRUE(IsNumberKey(QLatin1Char('.'), QString(), true));
    // The last argument tells whether a decimal separator may be typed; false leaves an integer
    // field.
    EXPECT_FALSE(IsNumberKey(QLatin1Char('.'), QString(), false));
    // Character 8 is the backspace, which has to pass or the user could not correct the input.
    EXPECT_TRUE(IsNumberKey(QChar(8), QString(), false));
    EXPECT_FALSE(IsNumberKey(QLatin1Char('a'), QString(), true));
    EXPECT_FALSE(IsNumberKey(QChar(0x0663), QString(), true)); // Arabic-Indic digit, above 255
    // These values are 3e-9 apart and count as equal; the pair below is 1e-8 apart and does not.
    EXPECT_TRUE(SameFloat8(1.000000001, 1.000000004));
    EXPECT_FALSE(SameFloat8(1.00000001, 1.00000002));
    EXPECT_DOUBLE_EQ(MaxFloat(1, 2), 2);
    EXPECT_DOUBLE_EQ(MinFloat(1, 2), 1);
    // NaN as the second value is passed on and not hidden behind the 1.
    EXPECT_TRUE(std::isnan(MaxFloat(1, std::nan(""))));
}

TEST(Utils, MakeFormatSettingsAdjustsThousandsSeparator)
{
    // The thousands separator is chosen opposite to the decimal separator, so the two never
    // coincide for comma and dot.
    EXPECT_EQ(MakeFormatSettings(QLatin1Char(',')).ThousandSeparator, QLatin1Char('.'));
    EXPECT_EQ(MakeFormatSettings(QLatin1Char('.')).ThousandSeparator, QLatin1Char(','));
    const TFormatSettings def = GetDefaultFormatSettings();
    EXPECT_EQ(def.DecimalSeparator, UserLocaleFormatSettings().DecimalSeparator);
    // Checked for a decimal comma only, as the user's locale decides which case applies on this
    // machine.
    if (def.DecimalSeparator == QLatin1Char(','))
        EXPECT_EQ(def.ThousandSeparator, QLatin1Char('.'));
}

TEST(Utils, ReadLnFloatAndItem)
{
    QString text = QStringLiteral("a  1,5 x\n2 3.5\n");
    // The stream works on the string through a pointer, so text has to outlive it.
    QTextStream in(&text);
    // Items count from 0 and the two blanks act as one separator, so item 1 is "1,5". The rest of
    // the line is consumed too, and the next call starts at "2 3.5".
    EXPECT_EQ(ReadLnItem(in, 1), QStringLiteral("1,5"));
    EXPECT_DOUBLE_EQ(ReadLnFloat(in, 1, MakeFormatSettings(QLatin1Char('.'))), 3.5);
    QString bad = QStringLiteral("1\n");
    QTextStream in2(&bad);
    // The line has a single item; asking for item 3 raises and does not return 0.
    EXPECT_THROW(ReadLnFloat(in2, 3, MakeFormatSettings(QLatin1Char('.'))), EConvertError);
}

TEST(Utils, DeleteFolderRefusesDangerousPathsAndReportsResult)
{
    EXPECT_FALSE(DeleteFolder(QString()));
    EXPECT_FALSE(DeleteFolder(QStringLiteral("   ")));
    // The root, the home folder and the parent of the home folder are refused in several
    // spellings, so the path has to be normalised before it is compared.
    EXPECT_FALSE(DeleteFolder(QStringLiteral("/")));
    EXPECT_FALSE(DeleteFolder(QStringLiteral("/./")));
    EXPECT_FALSE(DeleteFolder(QDir::homePath()));
    EXPECT_FALSE(DeleteFolder(QDir::homePath() + QStringLiteral("/")));
    EXPECT_FALSE(DeleteFolder(QDir::homePath() + QStringLiteral("/..")));
    // Makes sure that the refusals above really deleted nothing.
    EXPECT_TRUE(QDir::home().exists());

    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString folder = tmp.filePath(QStringLiteral("work"));
    // Nested folders with files on two levels show that the delete works through the whole tree.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub/deeper")));
    ASSERT_TRUE(kvtest::writeFile(folder + QStringLiteral("/sub/deeper/f.txt"), "x"));
    ASSERT_TRUE(kvtest::writeFile(folder + QStringLiteral("/g.txt"), "y"));
    // A path to a file gives false, and the file stays for the delete that follows.
    EXPECT_FALSE(DeleteFolder(folder + QStringLiteral("/g.txt"))); // no folder
    EXPECT_TRUE(DeleteFolder(folder));
    EXPECT_FALSE(QFileInfo::exists(folder));
    // False also means that there was nothing to delete, so a caller cannot read it as "the folder
    // is still there".
    EXPECT_FALSE(DeleteFolder(folder)); // already gone

    // A link to a folder: the link goes, the target stays.
    const QString target = tmp.filePath(QStringLiteral("target"));
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_TRUE(kvtest::writeFile(target + QStringLiteral("/keep.txt"), "k"));
    const QString link = tmp.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_TRUE(DeleteFolder(link));
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/keep.txt")));
}

TEST(Utils, FileHelpers)
{
    QTemporaryDir tmp;
    const QString src = tmp.filePath(QStringLiteral("a.bin"));
    QByteArray data(3000, 'a');
    // The two marked bytes lie far apart, so a replacement that stops early or handles the first
    // hit alone is noticed.
    data[5] = 'b';
    data[2500] = 'b';
    ASSERT_TRUE(kvtest::writeFile(src, data));
    EXPECT_EQ(GetSizeOfFile(src), 3000);
    // A missing file gives size 0, the same as an empty one; the invalid date below does tell that
    // the file is missing.
    EXPECT_EQ(GetSizeOfFile(tmp.filePath(QStringLiteral("missing"))), 0);
    EXPECT_TRUE(GetFileDateTime(src).isValid());
    EXPECT_FALSE(GetFileDateTime(tmp.filePath(QStringLiteral("missing"))).isValid());

    const QString dst = tmp.filePath(QStringLiteral("b.bin"));
    // The target exists already with other content, so the copy has to replace it completely.
    ASSERT_TRUE(kvtest::writeFile(dst, "old content that is longer than nothing"));
    EXPECT_TRUE(CopyFileOverwrite(src, dst));
    EXPECT_EQ(kvtest::readFile(dst), data);

    const QString rep = tmp.filePath(QStringLiteral("c.bin"));
    EXPECT_TRUE(CopyFileReplaceByte(src, 'b', 'z', rep));
    QByteArray expected = data;
    expected[5] = 'z';
    expected[2500] = 'z';
    EXPECT_EQ(kvtest::readFile(rep), expected);
    EXPECT_FALSE(CopyFileReplaceByte(tmp.filePath(QStringLiteral("missing")), 'b', 'z', rep));
    // The source was missing, and the earlier result must not be emptied by the failed call.
    EXPECT_EQ(kvtest::readFile(rep), expected);

    // The extension may be given with or without its dot. The file is created by the call, which
    // reserves the name and makes the second call return another one.
    const QString t1 = GetUniqueTempFileName(tmp.path(), QStringLiteral("grd"), QStringLiteral(".csv"));
    const QString t2 = GetUniqueTempFileName(tmp.path(), QStringLiteral("grd"), QStringLiteral("csv"));
    EXPECT_TRUE(QFileInfo::exists(t1));
    EXPECT_NE(t1, t2);
    EXPECT_TRUE(t1.endsWith(QStringLiteral(".csv")));
    EXPECT_TRUE(QFileInfo(t1).fileName().startsWith(QStringLiteral("grd")));
    const QString t3 = GetTempFileNameWithPrefix(QStringLiteral("kvt"));
    EXPECT_TRUE(QFileInfo::exists(t3));
    // No folder was passed for this file, so it is removed by hand and not left to the clean-up of
    // tmp.
    QFile::remove(t3);
    // In a folder that does not exist no file can be created, and the empty name reports that.
    EXPECT_EQ(GetUniqueTempFileName(tmp.filePath(QStringLiteral("no/such")), QStringLiteral("x"), QStringLiteral("y")),
              QString());

    // Masks: ".*" is every file, others by extension; sub-folders stay.
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("sub")));
    ASSERT_TRUE(kvtest::writeFile(tmp.filePath(QStringLiteral("noext")), "n"));
    DeleteFolderFilesExt(tmp.path(), QStringLiteral(".csv"));
    EXPECT_FALSE(QFileInfo::exists(t1));
    // The file a.bin has another extension and has to survive the first, selective delete.
    EXPECT_TRUE(QFileInfo::exists(src));
    DeleteFolderFiles(tmp.path());
    EXPECT_FALSE(QFileInfo::exists(src));
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QStringLiteral("noext"))));
    EXPECT_TRUE(QFileInfo::exists(tmp.filePath(QStringLiteral("sub"))));

    EXPECT_EQ(MoveToRecycleBin(tmp.filePath(QStringLiteral("missing")), 0), 0);
}

TEST(Utils, ShellOpenFileRefusesProgramsAndUnknownSchemes)
{
    QTemporaryDir tmp;
    const QString script = tmp.filePath(QStringLiteral("run.sh"));
    ASSERT_TRUE(kvtest::writeFile(script, "#!/bin/sh\ntouch pwned\n"));
    // The execute permission makes the script a program that could be started, not merely a text
    // file.
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(ShellOpenFile(script));
    // The path starts with a slash, so this forms a file URL with three slashes. It names the same
    // script and must be refused as well.
    EXPECT_FALSE(ShellOpenFile(QStringLiteral("file://") + script));
    EXPECT_FALSE(ShellOpenFile(tmp.filePath(QStringLiteral("missing.pdf"))));
    EXPECT_FALSE(ShellOpenFile(QStringLiteral("javascript:alert(1)")));
    EXPECT_FALSE(ShellOpenFile(QStringLiteral("smb://host/share")));
    EXPECT_FALSE(ShellOpenFile(QString()));
}

TEST(Utils, RunProcessAndWaitPassesArgumentsVerbatim)
{
    QTemporaryDir tmp;
    QString out;
    TRunProcessOptions opt;
    // Output points to a local string, which has to live until the call returns; the later calls
    // with opt fill it again.
    opt.Output = &out;
    TRunProcessStatus st;
    // A path with shell characters reaches the program as one argument.
    const QString tricky = QStringLiteral("a b; touch %1/pwned $(id) 'q'").arg(tmp.path());
    // The program is started directly with a list of arguments, so no shell splits the text or
    // expands $(id). The trim below removes the line end that echo adds.
    EXPECT_EQ(RunProcessAndWait(QStringLiteral("/bin/echo"), {tricky}, tmp.path(), opt, &st), 0);
    EXPECT_EQ(st, TRunProcessStatus::rpsFinished);
    EXPECT_EQ(out.trimmed(), tricky);
    // If a shell had read the text, the part after the semicolon would have created this file.
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QStringLiteral("pwned"))));

    // Exit code and working folder.
    EXPECT_EQ(RunProcessAndWait(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("pwd; exit 7")},
                                tmp.path(), opt, &st),
              7);
    // Both sides are resolved, because the temporary folder may be reached through a symbolic link
    // and pwd can then print another spelling.
    EXPECT_EQ(QFileInfo(out.trimmed()).canonicalFilePath(), QFileInfo(tmp.path()).canonicalFilePath());

    // The result is 1 when the start fails, which a program could also return as its exit code.
    // The status is what tells the two apart.
    EXPECT_EQ(RunProcessAndWait(tmp.filePath(QStringLiteral("no-such-program")), {}, QString(), {}, &st), 1);
    EXPECT_EQ(st, TRunProcessStatus::rpsFailedToStart);
    EXPECT_EQ(RunProcessAndWait(QStringLiteral("no-such-program-kv"), {}, QString(), {}, &st), 1);
    EXPECT_EQ(st, TRunProcessStatus::rpsFailedToStart);

    // Bare names: the program's own folder first, then the PATH.
    EXPECT_EQ(FindProgram(QStringLiteral("sh")), QStandardPaths::findExecutable(QStringLiteral("sh")));
    // The running test program serves as the example, as its own folder is certain to contain it
    // under its bare name.
    EXPECT_EQ(QFileInfo(FindProgram(QFileInfo(QCoreApplication::applicationFilePath()).fileName())).absoluteFilePath(),
              QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath());
    // Options and status may be left out, and the exit code still comes back.
    EXPECT_EQ(RunProcessAndWait(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")}), 3);
}

TEST(Utils, RunProcessAndWaitTimeOutAndAbort)
{
    TRunProcessStatus st;
    TRunProcessOptions timeout;
    // 200 ms against a sleep of an hour: the call can return early only by the time-out.
    timeout.TimeoutMs = 200;
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(RunProcessAndWait(QStringLiteral("/bin/sleep"), {QStringLiteral("3600")}, QString(), timeout, &st), 1);
    EXPECT_EQ(st, TRunProcessStatus::rpsTimedOut);
    // The limit is wide on purpose for slow machines; it proves that the sleep was cut, not that
    // the time-out is exact.
    EXPECT_LT(t.elapsed(), 120000 * kvtest::timeFactor()); // the hour's sleep was cut short

    int polls = 0;
    TRunProcessOptions abort;
    abort.PollIntervalMs = 20;
    // The callback is polled while the process runs and asks for the stop on its third call. It
    // changes polls by reference, so polls has to outlive the run.
    abort.Abort = [&] { return ++polls >= 3; };
    EXPECT_EQ(RunProcessAndWait(QStringLiteral("/bin/sleep"), {QStringLiteral("30")}, QString(), abort, &st), 1);
    EXPECT_EQ(st, TRunProcessStatus::rpsAborted);
    // After the callback has returned true it is not asked again.
    EXPECT_EQ(polls, 3);
}

TEST(Utils, ODBCDataSourcesFromIniFiles)
{
    QTemporaryDir tmp;
    const QString user = tmp.filePath(QStringLiteral("user.ini"));
    // The section "ODBC Data Sources" is a list and not a source itself, so it must not show up in
    // the result. The driver lines come with and without blanks around the equals sign.
    ASSERT_TRUE(kvtest::writeFile(user, "[ODBC Data Sources]\nzeta = x\n\n[zeta]\nDriver = FreeTDS\n"
                                        "[Alpha]\nDescription = a\nDriver=MDBTools\n"));
    ASSERT_TRUE(QDir(tmp.path()).mkdir(QStringLiteral("sys")));
    ASSERT_TRUE(kvtest::writeFile(tmp.filePath(QStringLiteral("sys/odbc.ini")), "[Alpha]\nDriver=FreeTDS\n"));
    // unixODBC takes the user's file from ODBCINI and the folder of the system-wide odbc.ini from
    // ODBCSYSINI, so the sources of the machine stay out of the test.
    qputenv("ODBCINI", user.toLocal8Bit());
    qputenv("ODBCSYSINI", tmp.filePath(QStringLiteral("sys")).toLocal8Bit());
    // 1 selects the user's sources. They come sorted, as zeta stands first in the file.
    EXPECT_EQ(GetODBCDataSources(1, QString()), (QStringList{QStringLiteral("Alpha"), QStringLiteral("zeta")}));
    // 3 takes user and system sources together. The user's Alpha has another driver and drops out,
    // so this Alpha is the system one.
    EXPECT_EQ(GetODBCDataSources(3, QStringLiteral("FreeTDS")),
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("zeta")}));
    // Without a driver filter Alpha is listed twice, once from each file, next to zeta.
    EXPECT_EQ(GetODBCDataSources(3, QString()).size(), 3);
    // 2 selects the system sources. Alpha there uses "FreeTDS", so the empty result shows that the
    // driver name is compared with case.
    EXPECT_EQ(GetODBCDataSources(2, QStringLiteral("freetds")), QStringList());
    // Where the unixODBC tool is installed, it has to know the same names from the same two files.
    if (kvtest::haveProgram(QStringLiteral("odbcinst"))) {
        QString out;
        kvtest::runProgram(QStringLiteral("odbcinst"), {QStringLiteral("-q"), QStringLiteral("-s")}, &out);
        for (const QString &n : GetODBCDataSources(3, QString()))
            EXPECT_TRUE(out.contains(QStringLiteral("[%1]").arg(n))) << qPrintable(out);
    }
    // The variables belong to the whole process and would otherwise redirect later tests as well.
    qunsetenv("ODBCINI");
    qunsetenv("ODBCSYSINI");
}

TEST(Utils, SystemFacts)
{
    EXPECT_FALSE(GetWindowsUserName().isEmpty());
    QStringList names;
    GetRunningProcessNames(names);
    EXPECT_FALSE(names.isEmpty());
    const TMemoryStatus m = GetMemoryStatus();
    // The figures differ from machine to machine, so the test checks plausible bounds: some memory
    // exists, and the load is a percentage.
    EXPECT_GT(m.TotalPhys, 0u);
    EXPECT_LE(m.MemoryLoad, 100);
    EXPECT_GT(GetProcessMemoryCounters().WorkingSetSize, 0u);
    // There is no result to compare; the call just has to return without an exception.
    TrimWorkingSet();
}

TEST(Utils, ActionTagsCombosAndMessages)
{
    QAction a(nullptr);
    // No action at all gives 1, while an action without a tag gives 0, so the two cases can be
    // told apart.
    EXPECT_EQ(GetActionTag(nullptr), 1);
    EXPECT_EQ(GetActionTag(&a), 0);
    SetActionTag(&a, kActionTagShortcutEditable);
    EXPECT_EQ(GetActionTag(&a), 8);

    QComboBox c;
    c.setEditable(true);
    // The list is still empty here, and the text goes into the edit field as it is.
    ComboSelectText(&c, QStringLiteral("free"));
    EXPECT_EQ(c.currentText(), QStringLiteral("free"));
    c.addItems({QStringLiteral("one"), QStringLiteral("two")});
    ComboSelectText(&c, QStringLiteral("two"));
    EXPECT_EQ(c.currentIndex(), 1);
    // Now the list has items and "three" is not among them: the text is cleared and "two" does not
    // remain selected.
    ComboSelectText(&c, QStringLiteral("three"));
    EXPECT_EQ(c.currentText(), QString());

    QString seen;
    // The handler answers mrNo, which differs from the mrOk seen further down, so the result must
    // have come from here. It writes to seen by reference and has to be removed before seen goes
    // out of scope.
    auto old = SetMessageDlgHandler([&](const QString &text, TMsgDlgType, TMsgDlgButtons) {
        seen = text;
        return TModalResult::mrNo;
    });
    EXPECT_EQ(MessageDlgOwnerCentered(nullptr, QStringLiteral("Q?"), TMsgDlgType::mtConfirmation,
                                      TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}),
              TModalResult::mrNo);
    EXPECT_EQ(seen, QStringLiteral("Q?"));
    SetMessageDlgHandler(old);
    // Headless (offscreen) without a handler: answered at once.
    EXPECT_EQ(MessageDlgOwnerCentered(nullptr, QStringLiteral("note"), TMsgDlgType::mtInformation,
                                      TMsgDlgButtons{TMsgDlgBtn::mbOK}),
              TModalResult::mrOk);
}

TEST(Utils, FlipReverseBitmap)
{
    // The red values 1 to 4 number the pixels row by row, so each flip can be read from single
    // pixels. The format has 24 bits per pixel, the one that the flip functions accept.
    QImage img(2, 2, QImage::Format_RGB888);
    img.setPixel(0, 0, qRgb(1, 0, 0));
    img.setPixel(1, 0, qRgb(2, 0, 0));
    img.setPixel(0, 1, qRgb(3, 0, 0));
    img.setPixel(1, 1, qRgb(4, 0, 0));
    // Both flags together turn the image by 180 degrees: 1 2 / 3 4 becomes 4 3 / 2 1.
    const QImage r = FlipReverseBitmap(true, true, img);
    EXPECT_EQ(qRed(r.pixel(0, 0)), 4);
    EXPECT_EQ(qRed(r.pixel(1, 0)), 3);
    EXPECT_EQ(qRed(r.pixel(0, 1)), 2);
    EXPECT_EQ(qRed(r.pixel(1, 1)), 1);
    // The first flag alone swaps the rows, so 3 moves to the top left.
    const QImage f = FlipReverseBitmap(true, false, img);
    EXPECT_EQ(qRed(f.pixel(0, 0)), 3);
    // The second flag alone mirrors the columns, so 2 moves to the top left.
    const QImage m = FlipReverseBitmap(false, true, img);
    EXPECT_EQ(qRed(m.pixel(0, 0)), 2);
    QImage v = img;
    // This one changes the image passed in and must match the flipped copy from above.
    FlipBitmapVertically(v);
    EXPECT_EQ(v, f);
    QImage rgb32(2, 2, QImage::Format_RGB32);
    rgb32.fill(Qt::red);
    // A plain try block is used because the text of the exception is checked too; FAIL is reached
    // if nothing is raised.
    try {
        FlipBitmapVertically(rgb32);
        FAIL();
    } catch (const EBitmapError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Can Flip/Reverse only 24-bit bitmap"));
    }
    // The refused image keeps its pixels.
    EXPECT_EQ(rgb32.pixel(0, 0), QColor(Qt::red).rgb());
}
