#pragma once
// A scene with one profile, a surface and wells for the profile chart tests.
//
// The profile runs east from (100, 100) to (700, 100), then north to
// (700, 400). The surface's grid spans 0..1000 east and 0..600 north at a
// node spacing of 10 with a curved surface, blank in the band 300 < x < 400.
#include "SceneObjectFixtures.h"
#include "kvFenceProfile.h"
#include "kvSurface.h"
#include "kvWells.h"
#include "qmGrid.h"

#include <cmath>
#include <vector>

namespace profiletest {

struct LayerSpec
{
    float Top;
    float Bottom;
    TColor Color;
    QString Code;
};

inline TekKvWell *AddWell(TekKvWells &AWells, const QString &AID, double AEasting, double ANorthing, double AElevation,
                          const std::vector<LayerSpec> &ALayers)
{
    auto s = AWells.CreateStack();
    s->SetIDStr(AID);
    s->SetTopLabelText(AID);
    s->SetEasting(AEasting);
    s->SetNorthing(ANorthing);
    s->SetElevation(AElevation);
    s->SetOrigElevation(float(AElevation));
    int number = 1;
    for (const LayerSpec &l : ALayers) {
        auto *i = static_cast<TekKvCylinderLayerWellInfo *>(s->CylinderLayerInfos()->Add(s.get()));
        i->Top = l.Top;
        i->Bottom = l.Bottom;
        i->Color = l.Color;
        i->SetCode(l.Code);
        i->LayerNumber = std::uint16_t(number++);
    }
    return static_cast<TekKvWell *>(AWells.AddStack(std::move(s)));
}

inline double SurfaceValue(double X, double Y)
{
    return 50 + 0.02 * X + 10 * std::sin(Y / 90.0);
}

inline std::unique_ptr<TGrid> SurfaceGrid()
{
    auto g = std::make_unique<TGrid>(TGridValueType::gvtDouble);
    g->InitGrid(0, 0, 1000, 600, 101, 61);
    for (int j = 0; j < 61; ++j)
        for (int i = 0; i < 101; ++i) {
            const double x = i * 10.0, y = j * 10.0;
            if (x > 300 && x < 400)
                g->SetValueBlank(i, j, 0);
            else
                g->SetValue(i, j, SurfaceValue(x, y));
        }
    g->UpdateValueProperties();
    return g;
}

class ProfileScene
{
public:
    ProfileScene()
    {
        TekKvObject *root = fx.RootObject;
        Profile = new TekKvFenceProfile(root);
        Profile->SetSilentDisplayName(QStringLiteral("Section A"));
        root->AddChild(Profile);
        Profile->SetTop(150);
        Profile->SetBottom(-50);
        TqmCoords nodes;
        nodes.AddNew(100, 100, 0);
        nodes.AddNew(700, 100, 0);
        nodes.AddNew(700, 400, 0);
        Profile->SetNodes(nodes);

        Surface = new TekKvSurface(root);
        Surface->SetSilentDisplayName(QStringLiteral("Terrain"));
        root->AddChild(Surface);
        Surface->SetGrid(SurfaceGrid());

        Wells = new TekKvWells(root);
        Wells->SetSilentDisplayName(QStringLiteral("Wells"));
        root->AddChild(Wells);
        // A: 50 north of the first segment; B: 20 east of the second; C: out
        // of every buffer; D: just outside the bend, 20 east and 20 south of it.
        WellA = AddWell(*Wells, QStringLiteral("A"), 300, 150, 80,
                        {{0, 10, 0x0000FF, QStringLiteral("ML")},
                         {10, 25, 0x00FF00, QStringLiteral("DS")},
                         {25, 60, 0xFF0000, QStringLiteral("GL")}});
        WellB = AddWell(*Wells, QStringLiteral("B"), 720, 300, 60,
                        {{5, 20, 0x00FFFF, QStringLiteral("ML")}, {20, 45, 0xFF00FF, QStringLiteral("ML")}});
        WellC = AddWell(*Wells, QStringLiteral("C"), 300, 500, 70, {{0, 30, 0x808000, QStringLiteral("DS")}});
        WellD = AddWell(*Wells, QStringLiteral("D"), 720, 80, 40, {{0, 15, 0x008080, QStringLiteral("GL")}});
    }

    scenetest::SceneFixture fx;
    TekKvFenceProfile *Profile = nullptr;
    TekKvSurface *Surface = nullptr;
    TekKvWells *Wells = nullptr;
    TekKvWell *WellA = nullptr, *WellB = nullptr, *WellC = nullptr, *WellD = nullptr;
};

// The map position at a distance along the profile above.
inline void PositionAt(double ADistance, double &AEasting, double &ANorthing)
{
    if (ADistance <= 600) {
        AEasting = 100 + ADistance;
        ANorthing = 100;
    } else {
        AEasting = 700;
        ANorthing = 100 + (ADistance - 600);
    }
}

} // namespace profiletest
