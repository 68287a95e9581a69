/*
 * Builds a ready scene in the constructor of one class and takes it down in its destructor, so a
 * test only declares it and adds objects under the root. Grid values and surface elevations come
 * from functions the test passes in, so expected results can be worked out from the same
 * functions. What the objects report is collected in the manager and the message list. The
 * settings, message handler and loading flag are program-wide, so two of these must not be alive
 * at once.
 */
#pragma once
// A project with false coordinates, a small 3D grid and two surfaces around a
// pseudo well, shared by the pseudo-well tests.
#include "kvFilerEditor.h"
#include "kvFormatSettings.h"
#include "kvGrid3D.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvPseudoWell.h"
#include "kvSurface.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"

#include <QTemporaryDir>

#include <memory>

namespace pseudowelltest {

// A false origin that differs from the grid's corner at (1000, 2000), so mixing world and scene
// coordinates changes the result: the grid's west edge lies at scene x 500.
constexpr double kFalseEasting = 500;
constexpr double kFalseNorthing = 3000;

// Records the changed objects in the order of the calls, with repeats. The pointers are not owned.
class RecordingManager : public TekKalvoraManager
{
public:
    void RefreshTree() override { ++TreeRefreshes; }
    void ObjectChanged(TekKvObject *AObject) override { Changed.push_back(AObject); }
    int TreeRefreshes = 0;
    std::vector<TekKvObject *> Changed;
};

// Nodes from (1000, 2000, -100) with spacings 10, 10, 10: nx x ny x 21 layers
// up to elevation 100.
template <class F> std::unique_ptr<TGrid> MakeGrid3D(int ANx, int ANy, F AValue, TGridValueType AType)
{
    auto g = std::make_unique<TGrid>(AType);
    // 200 units of height at spacing 10 need 21 layers, both ends included.
    const int nz = 21;
    // The far corner uses the count minus one: 5 nodes reach from 1000 to 1040.
    g->InitGrid(1000, 2000, -100, 1000 + 10.0 * (ANx - 1), 2000 + 10.0 * (ANy - 1), 100, ANx, ANy, nz, AType);
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ANy; ++j)
            for (int i = 0; i < ANx; ++i)
                g->SetValue(i, j, k, AValue(i, j, k));
    // Comes after the loops, once all nodes have their values. AValue gets node indices, not
    // coordinates: (2, 0, 5) is the node at (1020, 2000, -50).
    g->UpdateValueProperties();
    return g;
}

// Can be neither copied nor moved, which the message handler relies on because it captures this.
class Project
{
public:
    Project()
    {
        FGlobal = std::make_unique<TekKalvoraGlobal>(QStringLiteral("Kalvora3DTest"), FTempRoot.path());
        ResetProjectSettings();
        ProjectSettings()->SetFalseEasting(kFalseEasting);
        ProjectSettings()->SetFalseNorthing(kFalseNorthing);
        ProjectSettings()->SetVerticalScale(1);
        KalvoraFilerEditor()->SetIsLoading(false);
        KalvoraFilerEditor()->SetKvMODVersionRead(TfKalvoraFilerEditor::KvMODVersionWrite);
        FGlobal->SetKalvoraManager(&Manager);
        FPreviousHandler = SetMessageDlgHandler([this](const QString &AText, TMsgDlgType, TMsgDlgButtons) {
            Messages << AText;
            return TModalResult::mrOk;
        });
        RegisterPseudoWellKvObjectClasses();
        Scene = std::make_unique<TekKalvora>(nullptr, true);
        FGlobal->SetKalvora(Scene.get());
        Root = new TekKvRootObject(Scene.get());
        Scene->RootObjects()->AddChild(Root);
    }
    ~Project()
    {
        // Undone before the members go, since the handler writes to Messages. The scene follows
        // while the manager is still set.
        SetMessageDlgHandler(FPreviousHandler);
        Scene.reset();
        FGlobal->SetKalvoraManager(nullptr);
        ResetProjectSettings();
        FGlobal.reset();
    }

    template <class F>
    TekKvGrid3D *AddGrid3D(const QString &AName, F AValue, TGridValueType AType = TGridValueType::gvtSingle)
    {
        auto *g = new TekKvGrid3D(Root);
        g->SetSilentDisplayName(AName);
        Root->AddChild(g);
        g->SetGrid(MakeGrid3D(5, 5, AValue, AType));
        return g;
    }

    // A surface over 900..1100 x 1900..2100 of elevation AFunc(x, y).
    template <class F> TekKvSurface *AddSurface(const QString &AName, TColor AColor, F AFunc)
    {
        auto *s = new TekKvSurface(Root);
        s->SetSilentDisplayName(AName);
        s->Color = AColor;
        Root->AddChild(s);
        auto g = std::make_unique<TGrid>(TGridValueType::gvtDouble);
        // 11 nodes over 200 units give spacing 20, the step used in the loop below; change both
        // together.
        g->InitGrid(900, 1900, 1100, 2100, 11, 11);
        for (int j = 0; j < 11; ++j)
            for (int i = 0; i < 11; ++i)
                g->SetValue(i, j, AFunc(900 + 20.0 * i, 1900 + 20.0 * j));
        g->UpdateValueProperties();
        s->SetGrid(std::move(g));
        return s;
    }

    // Sets no radius, so the well keeps its default one.
    TekKvPseudoWell *AddWell(double AEasting, double ANorthing, double AMinZ, double AMaxZ)
    {
        auto *w = new TekKvPseudoWell(Root);
        Root->AddChild(w);
        w->SetEasting(AEasting);
        w->SetNorthing(ANorthing);
        w->SetMinMaxZ(AMinZ, AMaxZ);
        return w;
    }

    QTemporaryDir FTempRoot;
    std::unique_ptr<TekKalvoraGlobal> FGlobal;
    RecordingManager Manager;
    std::unique_ptr<TekKalvora> Scene;
    TekKvRootObject *Root = nullptr;
    QStringList Messages;
    TMessageDlgHandler FPreviousHandler;
    TScopedDecimalSeparator FDecimal{QLatin1Char('.')};
};

} // namespace pseudowelltest
