/*
 * Compares two views of the hooks with the list of allowed gaps: CheckSources takes what the
 * source scan found, CheckRuntime asks the hooks of a program that has started. Both look for two
 * opposite mistakes, a hook nobody sets and an entry no longer needed, and only collect the
 * findings as text; the caller decides what fails. An entry with ": " in it belongs to
 * CheckRuntime and any other to CheckSources, so none is judged by both.
 */
#include "kvHookCheck.h"

#include "TestUtils.h"

#include "kvFileNamesQuestion.h"
#include "kvFormHost.h"
#include "kvUserQuestion.h"
#include "qmProgress.h"

#include <QDir>

#include <set>

namespace kvhooks {

std::vector<TRuntimeHook> PlatformHooks()
{
    // The setters give back what they replace: put it back at once.
    return {
        {QStringLiteral("SetUserQuestionUi()"),
         [] {
             // The handler is read by taking it out. Until it is put back the hook is empty, and a
             // question asked in between would find no handler.
             TMessageDlgHandler ui = SetUserQuestionUi({});
             const bool set = bool(ui);
             SetUserQuestionUi(std::move(ui));
             return set;
         }},
        {QStringLiteral("SetFileNameUi()"),
         [] {
             TFileNameHandler ui = SetFileNameUi({});
             const bool set = bool(ui);
             SetFileNameUi(std::move(ui));
             return set;
         }},
        {QStringLiteral("SetFileNamesUi()"),
         [] {
             TFileNamesHandler ui = SetFileNamesUi({});
             const bool set = bool(ui);
             SetFileNamesUi(std::move(ui));
             return set;
         }},
        {QStringLiteral("SetFormHost()"), [] { return FormHost() != nullptr; }},
        {QStringLiteral("SetProgressWindowFactory()"),
         [] {
             TqmProgressWindowFactory f = SetProgressWindowFactory({});
             // Read before the move below, which may leave f empty.
             const bool set = bool(f);
             SetProgressWindowFactory(std::move(f));
             return set;
         }},
    };
}

namespace {

const TAllowance *Allowed(const std::vector<TAllowance> &AAllowed, const QString &AHook)
{
    for (const TAllowance &a : AAllowed)
        if (a.Hook == AHook)
            return &a;
    return nullptr;
}

// "Program: part" entries of a program.
QString ProgramPrefix(const QString &AProgram)
{
    return AProgram + QStringLiteral(": ");
}

} // namespace

TSourceFindings CheckSources(const THookScan &AScan, const std::vector<TAllowance> &AAllowed)
{
    TSourceFindings f;
    for (const THook &h : AScan.Hooks()) {
        if (!h.Used() || h.SetByProgram())
            continue;
        // Tested before the list, because such a hook needs no entry; one that names it is
        // reported as stale below.
        if (h.HasFallback()) {
            f.Defaults << h.Id + QStringLiteral(" (does without it at ") + h.Fallbacks.first() + QLatin1Char(')');
            continue;
        }
        if (Allowed(AAllowed, h.Id))
            continue;
        f.Unset << h.Id + QStringLiteral(" (declared ") + h.Declared + QStringLiteral(", used at ") + h.Uses.first()
                       + (h.TestSets.isEmpty()
                              ? QStringLiteral(", set by nothing)")
                              : QStringLiteral(", set only by tests: ") + h.TestSets.first() + QLatin1Char(')'));
    }
    for (const TAllowance &a : AAllowed) {
        if (a.Hook.contains(QStringLiteral(": ")))
            continue; // an entry of a program's walk
        const THook *h = AScan.Find(a.Hook);
        if (!h)
            f.Stale << a.Hook + QStringLiteral(": no such hook in the sources");
        else if (h->SetByProgram())
            f.Stale << a.Hook + QStringLiteral(": set by ") + h->ProgramSets.first();
        else if (h->HasFallback())
            f.Stale << a.Hook + QStringLiteral(": does without it at ") + h->Fallbacks.first();
        else if (!h->Used())
            f.Stale << a.Hook + QStringLiteral(": used by no program code");
    }
    return f;
}

TRuntimeFindings CheckRuntime(const QString &AProgram, const std::vector<TRuntimeHook> &AHooks,
                              const std::vector<TAllowance> &AAllowed)
{
    TRuntimeFindings f;
    const QString prefix = ProgramPrefix(AProgram);
    // A part the program does not run: the structure of "Structure::Member".
    auto partOf = [](const QString &AId) {
        // "TFoo::OnMove" gives "TFoo"; an id without "::", such as "SetFormHost()", stays whole.
        const int colons = AId.indexOf(QStringLiteral("::"));
        return colons < 0 ? AId : AId.left(colons);
    };
    std::set<QString> allowedSet;
    for (const TRuntimeHook &h : AHooks) {
        const bool set = h.IsSet();
        const bool allowed = Allowed(AAllowed, prefix + h.Id) || Allowed(AAllowed, prefix + partOf(h.Id));
        if (!set && !allowed)
            f.Unset << h.Id;
        if (!set && allowed) {
            // Both spellings are noted, since the entry may name the hook or its whole structure.
            // One unset member is enough to keep a structure's entry.
            allowedSet.insert(prefix + h.Id);
            allowedSet.insert(prefix + partOf(h.Id));
        }
    }
    for (const TAllowance &a : AAllowed)
        if (a.Hook.startsWith(prefix) && !allowedSet.count(a.Hook))
            f.Stale << a.Hook + QStringLiteral(": every hook of it is set");
    return f;
}

QString RepositoryRoot()
{
    // dataDir is tests/data, so the root is two folders up; absolutePath resolves the ".." parts.
    return QDir(kvtest::dataDir() + QStringLiteral("/../..")).absolutePath();
}

const THookScan &RepositoryScan()
{
    // Scanned on the first call and then kept, since reading all the sources takes time; changes
    // made to them while the process runs are not seen.
    static const THookScan scan(RepositoryRoot(), {RepositoryRoot() + QStringLiteral("/src")},
                                {RepositoryRoot() + QStringLiteral("/tests")});
    return scan;
}

QStringList HookTable(const THookScan &AScan)
{
    QStringList lines;
    for (const THook &h : AScan.Hooks()) {
        // The list of allowed hooks plays no part here: a hook that may stay unset is shown as
        // UNSET too.
        QString state;
        if (h.SetByProgram())
            state = QStringLiteral("set by ") + h.ProgramSets.join(QStringLiteral(", "));
        else if (!h.Used())
            state = QStringLiteral("used by no program code");
        else if (h.HasFallback())
            state = QStringLiteral("unset; does without it at ") + h.Fallbacks.first();
        else
            state = QStringLiteral("UNSET");
        lines << h.Id + QStringLiteral(" | ") + state;
    }
    return lines;
}

} // namespace kvhooks
