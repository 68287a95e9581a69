#pragma once
// Reads the C++ sources of the program and of its tests and finds every hook:
// a std::function data member of a class or struct (the members of the
// services structures, the events "On..." and the handlers kept behind a
// setter or a constructor), a free or static setter that takes a function
// (the notifiers, listeners and handlers of a unit: "SetPreviewChangedNotifier"),
// and a function that returns a reference to one ("GridEditorSymbolListener()").
// For each it counts where program code uses (calls or tests) it and where
// program code and test code set it.
//
// It reads the text, not the compiled program: comments and string literals
// are blanked, classes, their bases and the bodies of their functions are
// found by their braces, and the class a member name refers to is worked out
// from the receiver's declaration where more than one class has a hook of
// that name. A receiver whose type it cannot tell counts for every class with
// a hook of that name.
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace kvhooks {

enum class THookKind {
    hkMember, // a data member of a class: "TekKvXYZPoints::OnPointMouseMove"
    hkSetter, // a free or static function that stores a function: "TekKvSurface::SetPreviewChangedNotifier()"
    hkSlot    // a function that returns the stored function for assignment: "GridEditorSymbolListener()"
};

struct THook
{
    QString Id; // "Class::Member", "Class::Setter()", "Setter()", "Slot()"
    THookKind Kind = THookKind::hkMember;
    QString Class;    // empty for a free function
    QString Name;     // member or function name
    QString Declared; // "src/...:line"
    // Program code that calls or tests the hook (a setter counts as used).
    QStringList Uses;
    // Program code that sets it: an assignment, a member initialiser, an
    // aggregate of the class with a lambda, a setter that program code calls,
    // a default in its declaration or in the storage behind a setter.
    QStringList ProgramSets;
    QStringList TestSets;
    // A use that does without the hook: "if (H) return H(x); return Own(x);",
    // "H ? H(x) : Own(x)", "if (H) ... else ...". A hook with one is a
    // replaceable default, not a gap when nothing sets it.
    QStringList Fallbacks;

    bool Used() const { return !Uses.isEmpty(); }
    bool SetByProgram() const { return !ProgramSets.isEmpty(); }
    bool HasFallback() const { return !Fallbacks.isEmpty(); }
};

class THookScan
{
public:
    // The sources under each program root count as program code, those under
    // each test root as test code (".h" and ".cpp" files). Paths in the
    // results are relative to ABase.
    THookScan(const QString &ABase, const QStringList &AProgramRoots, const QStringList &ATestRoots);
    ~THookScan();
    THookScan(const THookScan &) = delete;
    THookScan &operator=(const THookScan &) = delete;

    const std::vector<THook> &Hooks() const { return FHooks; }
    const THook *Find(const QString &AId) const;
    // The std::function members of the structures whose name ends in
    // "Services", by structure.
    std::map<QString, QStringList> ServicesMembers() const;
    int FileCount() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
    std::vector<THook> FHooks;
};

} // namespace kvhooks
