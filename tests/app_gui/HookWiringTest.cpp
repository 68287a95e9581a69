// Every hook the program calls is set by the program. The modelling program
// starts as its main starts it (the question box of its application object,
// its installers and start-up, its main window and the window's first
// activation); then every services structure and registry of hooks it holds
// is read, and the sources are scanned for every hook (the members of the
// services structures, the events and handlers of classes, the notifiers and
// listeners of units): each one program code uses is set by program code,
// unless the one allowance list says why it may stay unset. The check is
// shown to fail on planted hooks that are called and never set.
#include "AppFixture.h"

#include "kvApplication.h"
#include "kvHookCheck.h"
#include "kvMainForm.h"
#include "kvProgramStart.h"
#include "kvSceneHooks.h"
#include "kvUserQuestion.h"
#include "kvWelcome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <iostream>
#include <set>

using namespace kvhooks;

namespace {

class HookWiring : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // What the program itself installs, from nothing.
        oldQuestions = SetUserQuestionUi({});
        TKvApplication::InstallUserQuestions();
        StartKalvora3D();
        // Offscreen the window is not shown (its views draw with OpenGL); its
        // first activation runs as the program's does.
        main = StartWithNewProject();
        onDialog = {};
    }
    void TearDown() override
    {
        main.reset();
        StopKalvora3D();
        SetUserQuestionUi(oldQuestions);
        AppFixture::TearDown();
    }
    std::unique_ptr<TfMain> main;
    TMessageDlgHandler oldQuestions;
};

std::vector<TRuntimeHook> ProgramHooks()
{
    std::vector<TRuntimeHook> hooks = PlatformHooks();
    for (TRuntimeHook &h : SceneHooks())
        hooks.push_back(std::move(h));
    return hooks;
}

void WriteFile(const QString &APath, const char *AText)
{
    QDir().mkpath(QFileInfo(APath).absolutePath());
    QFile f(APath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << APath.toStdString();
    f.write(AText);
}

} // namespace

// The hooks the started program holds: every member of every services
// structure, the camera's handler, the scene's and the platform's services.
TEST_F(HookWiring, TheProgramSetsEveryHookItHoldsAtStart)
{
    const std::vector<TRuntimeHook> hooks = ProgramHooks();
    const TRuntimeFindings f = CheckRuntime(QStringLiteral("Kalvora3D"), hooks, AllowedUnsetHooks());
    EXPECT_TRUE(f.Unset.isEmpty()) << "unset after the start: " << f.Unset.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(f.Stale.isEmpty()) << f.Stale.join(QStringLiteral("; ")).toStdString();

    // The walk reads every member of every services structure in the
    // sources, and no member the sources do not have.
    std::set<QString> walked;
    for (const TRuntimeHook &h : hooks)
        walked.insert(h.Id);
    QStringList notWalked;
    std::set<QString> inSources;
    for (const auto &[structure, members] : RepositoryScan().ServicesMembers())
        for (const QString &m : members) {
            const QString id = structure + QStringLiteral("::") + m;
            inSources.insert(id);
            if (!walked.count(id))
                notWalked << id;
        }
    EXPECT_TRUE(notWalked.isEmpty()) << "members the walk does not read: "
                                     << notWalked.join(QStringLiteral(", ")).toStdString();
    QStringList unknown;
    for (const QString &id : walked)
        if (!id.endsWith(QLatin1String("()"))
            && id.section(QStringLiteral("::"), 0, 0).endsWith(QLatin1String("Services")) && !inSources.count(id))
            unknown << id;
    EXPECT_TRUE(unknown.isEmpty()) << "walked, but not in the sources: "
                                   << unknown.join(QStringLiteral(", ")).toStdString();
    ASSERT_GT(inSources.size(), 30u);
}

// Every hook program code uses is set by program code, or has its entry in
// the allowance list; every entry still names an unset hook. The table of
// every hook and what sets it goes to the test's output.
TEST(HookSources, EveryHookProgramCodeUsesIsSetByProgramCode)
{
    const THookScan &scan = RepositoryScan();
    ASSERT_GT(scan.FileCount(), 1000);
    ASSERT_GT(scan.Hooks().size(), 300u);
    const TSourceFindings f = CheckSources(scan, AllowedUnsetHooks());
    EXPECT_TRUE(f.Unset.isEmpty()) << "used, and set by no program code:\n"
                                   << f.Unset.join(QStringLiteral("\n")).toStdString();
    EXPECT_TRUE(f.Stale.isEmpty()) << "allowed, but:\n" << f.Stale.join(QStringLiteral("\n")).toStdString();
    for (const QString &line : HookTable(scan))
        std::cout << line.toStdString() << "\n";
    for (const QString &line : f.Defaults)
        std::cout << "replaceable default: " << line.toStdString() << "\n";
    // Each entry of the list says why.
    for (const TAllowance &a : AllowedUnsetHooks())
        EXPECT_GT(a.Reason.size(), 10) << a.Hook.toStdString();
}

// Planted faults: an event called and set only by a test, a services member
// called and set by nothing, found by the scan of a small source tree; a walked
// hook that the start leaves unset; and entries of the list that have become
// stale.
TEST(HookSources, APlantedHookCalledAndNeverSetFails)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WriteFile(dir.filePath(QStringLiteral("src/planted/kvPlanted.h")),
              "#include <functional>\n"
              "struct TekPlantedServices\n{\n    std::function<bool()> Ready;\n    std::function<void()> Done;\n};\n"
              "class TPlanted\n{\npublic:\n    void Fire();\n    std::function<void(TPlanted *)> OnPlanted;\n"
              "    std::function<void(TPlanted *)> OnWired;\n    std::function<void(TPlanted *)> OnOwnWay;\n};\n"
              "TekPlantedServices &PlantedServices();\n");
    WriteFile(dir.filePath(QStringLiteral("src/planted/kvPlanted.cpp")),
              "#include \"kvPlanted.h\"\n"
              "void TPlanted::Fire()\n{\n    if (OnPlanted)\n        OnPlanted(this);\n    if (OnWired)\n"
              "        OnWired(this);\n    if (OnOwnWay)\n        return OnOwnWay(this);\n    Fire();\n"
              "    if (PlantedServices().Ready && PlantedServices().Ready())\n        PlantedServices().Done();\n}\n");
    WriteFile(dir.filePath(QStringLiteral("src/planted/kvPlantedInstall.cpp")),
              "#include \"kvPlanted.h\"\n"
              "void Wire(TPlanted *APlanted)\n{\n    APlanted->OnWired = [](TPlanted *) {};\n"
              "    PlantedServices().Done = [] {};\n}\n");
    WriteFile(dir.filePath(QStringLiteral("tests/PlantedTest.cpp")),
              "#include \"kvPlanted.h\"\n"
              "void Planted(TPlanted &APlanted)\n{\n    APlanted.OnPlanted = [](TPlanted *) {};\n}\n");
    const THookScan scan(dir.path(), {dir.filePath(QStringLiteral("src"))}, {dir.filePath(QStringLiteral("tests"))});

    const TSourceFindings f = CheckSources(scan, {});
    ASSERT_EQ(f.Unset.size(), 2) << f.Unset.join(QStringLiteral("\n")).toStdString();
    EXPECT_TRUE(f.Unset[0].startsWith(QStringLiteral("TPlanted::OnPlanted ("))) << f.Unset[0].toStdString();
    EXPECT_TRUE(f.Unset[0].contains(QStringLiteral("set only by tests: tests/PlantedTest.cpp:4")))
        << f.Unset[0].toStdString();
    EXPECT_TRUE(f.Unset[1].startsWith(QStringLiteral("TekPlantedServices::Ready ("))) << f.Unset[1].toStdString();
    EXPECT_TRUE(f.Unset[1].contains(QStringLiteral("set by nothing"))) << f.Unset[1].toStdString();
    // The member set by program code and the one with a way of its own pass.
    const THook *wired = scan.Find(QStringLiteral("TPlanted::OnWired"));
    ASSERT_NE(wired, nullptr);
    EXPECT_EQ(wired->ProgramSets, QStringList{QStringLiteral("src/planted/kvPlantedInstall.cpp:4")});
    ASSERT_NE(scan.Find(QStringLiteral("TPlanted::OnOwnWay")), nullptr);
    EXPECT_TRUE(scan.Find(QStringLiteral("TPlanted::OnOwnWay"))->HasFallback());
    EXPECT_EQ(f.Defaults.size(), 1);
    EXPECT_EQ(scan.ServicesMembers().at(QStringLiteral("TekPlantedServices")),
              (QStringList{QStringLiteral("Done"), QStringLiteral("Ready")}));

    // Allowed with a reason they pass; an entry of a hook that is set, one of
    // a hook that does its work without it and one of no hook are stale.
    const std::vector<TAllowance> allowed{
        {QStringLiteral("TPlanted::OnPlanted"), QStringLiteral("planted"), QString()},
        {QStringLiteral("TekPlantedServices::Ready"), QStringLiteral("planted"), QString()},
        {QStringLiteral("TPlanted::OnWired"), QStringLiteral("planted"), QString()},
        {QStringLiteral("TPlanted::OnOwnWay"), QStringLiteral("planted"), QString()},
        {QStringLiteral("TPlanted::OnGone"), QStringLiteral("planted"), QString()}};
    const TSourceFindings a = CheckSources(scan, allowed);
    EXPECT_TRUE(a.Unset.isEmpty()) << a.Unset.join(QStringLiteral("\n")).toStdString();
    ASSERT_EQ(a.Stale.size(), 3) << a.Stale.join(QStringLiteral("\n")).toStdString();
    EXPECT_TRUE(a.Stale[0].startsWith(QStringLiteral("TPlanted::OnWired: set by")));
    EXPECT_TRUE(a.Stale[1].startsWith(QStringLiteral("TPlanted::OnOwnWay: does without it")));
    EXPECT_TRUE(a.Stale[2].startsWith(QStringLiteral("TPlanted::OnGone: no such hook")));

    // The walk of a started program: an unset hook fails unless the program
    // does not run its part; an entry for a part whose hooks are all set is stale.
    bool ready = false;
    const std::vector<TRuntimeHook> walked{{QStringLiteral("TekPlantedServices::Ready"), [&ready] { return ready; }},
                                           {QStringLiteral("TekPlantedServices::Done"), [] { return true; }}};
    EXPECT_EQ(CheckRuntime(QStringLiteral("Planted"), walked, {}).Unset,
              QStringList{QStringLiteral("TekPlantedServices::Ready")});
    const std::vector<TAllowance> part{
        {QStringLiteral("Planted: TekPlantedServices"), QStringLiteral("planted"), QString()}};
    EXPECT_TRUE(CheckRuntime(QStringLiteral("Planted"), walked, part).Unset.isEmpty());
    EXPECT_TRUE(CheckRuntime(QStringLiteral("Planted"), walked, part).Stale.isEmpty());
    ready = true;
    EXPECT_EQ(CheckRuntime(QStringLiteral("Planted"), walked, part).Stale.size(), 1);
}
