#pragma once
// The check that every hook the program calls is set by the program: the
// source scan (kvHookScan.h) over the program's and the tests' sources, the
// walk of the hooks a program holds once it has started as its main starts
// it, and the one list of the hooks that may stay unset, each with its reason
// (kvHookAllowance.cpp).
#include "kvHookScan.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace kvhooks {

// A hook that may stay unset, and why. The hook is a source hook's id
// ("TekKvXYZPoints::OnPointMouseMove", "TekKvSurface::SetPreviewChangedNotifier()")
// or, for the walk of one program, "<program>: <hook or structure>": the
// program does not run that part.
struct TAllowance
{
    QString Hook;
    QString Reason;
    QString Block; // the heading of the block of the list it stands in
};

// The one list.
const std::vector<TAllowance> &AllowedUnsetHooks();

// A hook read in a running program.
struct TRuntimeHook
{
    QString Id; // "Structure::Member" or "Setter()"
    std::function<bool()> IsSet;
};

// The hooks of the platform and shared user-interface libraries that every
// program links and that have no way of their own when unset: the question
// box, the file dialogs, the form host, the progress window.
std::vector<TRuntimeHook> PlatformHooks();

struct TSourceFindings
{
    // Hooks that program code uses and no program code sets (with how they
    // are used and whether only tests set them), not in the list.
    QStringList Unset;
    // Entries of the list that name no hook, or a hook that is set now, or
    // one that does without being set.
    QStringList Stale;
    // Hooks nothing sets that do their work another way when unset.
    QStringList Defaults;
};
TSourceFindings CheckSources(const THookScan &AScan, const std::vector<TAllowance> &AAllowed);

struct TRuntimeFindings
{
    QStringList Unset; // "<Id>" not set after the start and not allowed
    QStringList Stale; // "<program>: ..." entries whose hooks are all set
};
TRuntimeFindings CheckRuntime(const QString &AProgram, const std::vector<TRuntimeHook> &AHooks,
                              const std::vector<TAllowance> &AAllowed);

// The folder above src/ and tests/.
QString RepositoryRoot();
// The scan of the repository's src/ (program code) and tests/ (test code).
const THookScan &RepositoryScan();

// One line per hook: id, state, the program code that sets it.
QStringList HookTable(const THookScan &AScan);

} // namespace kvhooks
