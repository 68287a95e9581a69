// The locate layer search: the layer tests of 1D models and wells (strict
// limits, previous-layer rule, both directions, codes in any case), the
// lithology group runs, the points and their description handed to the
// point set, and the rows a point persister receives.
#include "ekThemesLLModel.h"

#include "TestAnswers.h"
#include "kvKalvoraGlobal.h"
#include "kvODVModels.h"
#include "kvWells.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A stack with layers (top depth, bottom depth, resistivity or code number).
template <class TInfo, class TStacks>
void LLAddStack(TStacks &AStacks, const QString &AId, double AE, double AN, double AZ,
                std::vector<std::tuple<float, float, QString>> ALayers)
{
    // The elevation and coordinates are set before the move, because s is empty after it. The
    // layers are then added through the pointer that AddStack returns, as the collection owns the
    // stack from there on.
    auto s = AStacks.CreateStack();
    s->SetIDStr(AId);
    s->SetEasting(AE);
    s->SetNorthing(AN);
    s->SetElevation(AZ);
    TekKvCylinderStack *stack = AStacks.AddStack(std::move(s));
    for (const auto &[top, bottom, value] : ALayers) {
        // The cast is unchecked, so TInfo must be the layer class that AStacks creates: the ODV
        // info with models, the well info with wells.
        auto *i = static_cast<TInfo *>(stack->CylinderLayerInfos()->Add(stack));
        i->Top = top;
        i->Bottom = bottom;
        // Only the branch for TInfo is compiled, as the two layer classes have different value
        // members. For a model the text becomes a number, "100" giving Rho 100; text that is no
        // number would give 0.
        if constexpr (std::is_same_v<TInfo, TekKvCylinderLayerWellInfo>)
            i->SetCode(value);
        else
            i->Rho = value.toFloat();
    }
}

// Holds what the last call handed over, while Calls adds up over calls. That separates a call
// without points (Calls 1, arrays empty) from no call at all.
struct LLReceived
{
    TArrayOfDouble X, Y, Z;
    QStringList IDs;
    TThemeOrigin Origin = TThemeOrigin::porManually;
    bool Accepted = false;
    QString Description;
    int Calls = 0;
};

// The callback keeps a reference to AInto, so AInto must outlive it.
TOnInsertAllPoints LLReceiver(LLReceived &AInto)
{
    return [&AInto](const TArrayOfDouble &AX, const TArrayOfDouble &AY, const TArrayOfDouble &AZ,
                    const TArrayOfDouble &ASTD, const QStringList *AIDs, TThemeOrigin AOrigin, bool AAccepted,
                    const QString &, const QString &ADescription) {
        EXPECT_TRUE(ASTD.empty());
        AInto.X = AX;
        AInto.Y = AY;
        AInto.Z = AZ;
        // The IDs come as a pointer that may be null; null is kept as an empty list.
        AInto.IDs = AIDs ? *AIDs : QStringList();
        AInto.Origin = AOrigin;
        AInto.Accepted = AAccepted;
        AInto.Description = ADescription;
        ++AInto.Calls;
    };
}

// Stands in for a point persister and keeps what the model writes, so that a test can compare
// whole rows.
struct LLRows : IPointPersister
{
    QStringList Rows;
    int Initialized = 0, Persisted = 0;
    void Initialize() override { ++Initialized; }
    // The model is expected to use the text overload. A call of this one leaves the word "numbers"
    // in Rows, which makes the row comparison fail.
    void AddPoint(double, double, double, double, double, double) override { Rows << "numbers"; }
    void AddPoint(const QString &X, const QString &Y, const QString &Z, const QString &ZSTD, const QString &V,
                  const QString &VSTD) override
    {
        // Empty texts keep their place between the semicolons, so a row without deviations reads
        // "1000;2000;40;;20;".
        Rows << QStringList{X, Y, Z, ZSTD, V, VSTD}.join(';');
    }
    void Persist() override { ++Persisted; }
};

} // namespace

// The member order matters: global needs the path of dir, and model is declared last so that it is
// destroyed before the stacks its callback points to. Every test gets a new fixture, with three
// models and no wells.
class LocateLayerSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // M1: 100 / 20 / 80 ohm-m at 0-10, 10-14, 14-30 m; M2: no layer below 50; M3 one layer.
        LLAddStack<TekKvCylinderLayerODVInfo>(models, "M1", 1000, 2000, 50,
                                              {{0, 10, "100"}, {10, 14, "20"}, {14, 30, "80"}});
        LLAddStack<TekKvCylinderLayerODVInfo>(models, "M2", 1100, 2000, 40, {{0, 5, "90"}, {5, 20, "70"}});
        LLAddStack<TekKvCylinderLayerODVInfo>(models, "M3", 1200, 2000, 30, {{0, 8, "10"}});
        // The model finds its input by name through this callback. An unknown name leaves AStacks
        // as it came, which is how a missing object is played. The iterators point to the
        // fixture's own collections, so a test can add wells after SetUp.
        model = std::make_unique<TThemesLLModel>(
            [this](const QString &AName, std::unique_ptr<ISimpleStacksIterator> &AStacks) {
                if (AName == "Models")
                    AStacks = std::make_unique<TKvModelStacksIterator>(&models);
                else if (AName == "Wells")
                    AStacks = std::make_unique<TKvWellStacksIterator>(&wells);
            });
    }
    // Sets only the object and the target rule; the rest keeps the defaults of TLLODVSearch. The
    // tests count on two of them, searching from the top and taking Z at the layer's top.
    TLLODVSearch Below50() const
    {
        TLLODVSearch f;
        f.AODVObjectName = "Models";
        f.ATargetLayerResistivity = 50;
        f.ATargetLayerResIsbelow = true;
        return f;
    }
    QTemporaryDir dir;
    TekKalvoraGlobal global{QStringLiteral("Kalvora3DTest"), dir.path()};
    kvtest::TAnswers answers{TModalResult::mrOk};
    TekKvODVModels models;
    TekKvWells wells;
    std::unique_ptr<TThemesLLModel> model;
};

// Z is the stack's elevation minus the depth: M1's layer at 10-14 m under elevation 50 gives top
// 40, middle 38 and bottom 36. M2 has 90 and 70 ohm-m and so gives no point in any case.
TEST_F(LocateLayerSearch, ModelLayerFiltersPickTheFirstPassingLayerPerStack)
{
    const struct
    {
        const char *What;
        bool TopDown, UsePrev;
        bool PrevBelow;
        // PrevValue counts only with UsePrev. A minimum of -1 and a maximum of LLOpenMax leave the
        // thickness open.
        double PrevValue, Min, Max;
        TLLLayerValue Mode;
        const char *Points; // "id:z" of the points made
    } cases[] = {
        // M1's second layer (elevations 40 to 36) from either direction; M3's only layer is below 50.
        {"top down, top", true, false, false, 0, -1, LLOpenMax, TLLLayerValue::llTop, "M1:40 M3:30"},
        {"bottom up, bottom", false, false, false, 0, -1, LLOpenMax, TLLLayerValue::llBottom, "M1:36 M3:22"},
        {"middle", true, false, false, 0, -1, LLOpenMax, TLLLayerValue::llMiddle, "M1:38 M3:26"},
        // The previous layer (100) is above 60; a single layer stack gives nothing.
        {"previous above 60", true, true, false, 60, -1, LLOpenMax, TLLLayerValue::llTop, "M1:40"},
        {"previous above 150", true, true, false, 150, -1, LLOpenMax, TLLLayerValue::llTop, ""},
        // Thickness 4 equal to a limit fails; strictly inside passes.
        {"min equal", true, false, false, 0, 4, LLOpenMax, TLLLayerValue::llTop, "M3:30"},
        {"max equal", true, false, false, 0, -1, 4, TLLLayerValue::llTop, ""},
        {"inside", true, false, false, 0, 3.9, 4.1, TLLLayerValue::llTop, "M1:40"},
    };
    for (const auto &c : cases) {
        TLLODVSearch f = Below50();
        f.ASearchTopDown = c.TopDown;
        f.AUsePrevProps = c.UsePrev;
        f.APrevLayerResIsbelow = c.PrevBelow;
        f.APreviousLayerResistivity = c.PrevValue;
        f.ATargetLayerMinThickness = c.Min;
        f.ATargetLayerMaxThickness = c.Max;
        f.AResultXYZPointValue = c.Mode;
        LLReceived got;
        model->ExecuteODVThemeCalculation(f, nullptr, LLReceiver(got));
        // The receiver is called once even when no layer passes, so an empty result still arrives
        // as a call.
        ASSERT_EQ(got.Calls, 1) << c.What;
        QStringList points;
        // value() gives an empty text for an index out of range, so a missing ID shows as a wrong
        // point instead of stopping the test.
        for (size_t i = 0; i < got.Z.size(); ++i)
            points << got.IDs.value(int(i)) + ":" + QString::number(got.Z[i]);
        EXPECT_EQ(points.join(' '), QString::fromLatin1(c.Points)) << c.What;
        EXPECT_EQ(got.Origin, TThemeOrigin::porODVModelLayers);
        EXPECT_TRUE(got.Accepted);
    }
}

TEST_F(LocateLayerSearch, DescriptionsPersisterRowsAndMissingObjects)
{
    TLLODVSearch f = Below50();
    f.ATargetLayerMinThickness = 2;
    f.AUsePrevProps = true;
    f.APrevLayerResIsbelow = false;
    f.APreviousLayerResistivity = 60;
    f.AResultXYZPointValue = TLLLayerValue::llMiddle;
    LLReceived got;
    // Goes up for a notification that carries true, and is read again after the later runs.
    int completions = 0;
    model->AddCalculationCompleteListener(QUuid::createUuid(), [&](bool AValue) { completions += AValue ? 1 : 0; });
    model->ExecuteODVThemeCalculation(f, nullptr, LLReceiver(got));
    EXPECT_EQ(got.Description, "Models: Models | Search from top | Z at Middle | Target layer value below: 50, Min "
                               "thick: 2 | Previous layer value above: 60");
    EXPECT_EQ(completions, 1);
    // With a persister every point is a row (resistivity as value) and nothing goes to the receiver.
    LLRows rows;
    LLReceived none;
    model->ExecuteODVThemeCalculation(Below50(), &rows, LLReceiver(none));
    EXPECT_EQ(none.Calls, 0);
    EXPECT_EQ(rows.Initialized, 1);
    EXPECT_EQ(rows.Persisted, 1);
    // M1's 10-14 m layer lies at 50 - 10 = 40 with 20 ohm-m, M3's only layer at 30 with 10.
    EXPECT_EQ(rows.Rows, QStringList({"1000;2000;40;;20;", "1200;2000;30;;10;"}));
    // A missing object: no output and no notification.
    TLLODVSearch missing = Below50();
    missing.AODVObjectName = "Nothing";
    model->ExecuteODVThemeCalculation(missing, nullptr, LLReceiver(none));
    EXPECT_EQ(none.Calls, 0);
    // The runs with the receiver and with the persister each notified once; the count must not
    // grow with the missing object.
    EXPECT_EQ(completions, 2);
}

// B1 has two clay layers in a row but gives one point, as the search stops at the first match: 20
// - 2 = 18. B2 has no clay and gives none.
TEST_F(LocateLayerSearch, WellCodesMatchInAnyCaseWithThePreviousLayer)
{
    LLAddStack<TekKvCylinderLayerWellInfo>(wells, "B1", 500, 600, 20,
                                           {{0, 2, "sand"}, {2, 5, "CLAY"}, {5, 6, "clay"}, {6, 9, "SAND"}});
    LLAddStack<TekKvCylinderLayerWellInfo>(wells, "B2", 510, 600, 10, {{0, 3, "gravel"}});
    TLLWellSearch f;
    f.AWellObjectName = "Wells";
    f.ATargetLayerCode = "Clay";
    LLReceived got;
    model->ExecuteWellThemeCalculation(f, nullptr, LLReceiver(got));
    ASSERT_EQ(got.Z.size(), 1u);
    EXPECT_EQ(got.Z[0], 18);
    EXPECT_EQ(got.IDs, QStringList{"B1"});
    EXPECT_EQ(got.Origin, TThemeOrigin::porWellLayers);
    EXPECT_EQ(got.Description, "Wells: Wells | Lith: Clay | Search from top | Z at Top");
    // From the bottom with the previous (lower) layer SAND: the 5-6 m clay.
    f.ASearchTopDown = false;
    // Seen from the bottom, the previous layer is the one beneath. SAND at 6-9 m is no target, the
    // clay at 5-6 m has it as its previous layer, and its bottom gives 20 - 6 = 14.
    f.AUsePrevProps = true;
    f.APreviousLayerCode = "sand";
    f.AResultMode = TLLLayerValue::llBottom;
    model->ExecuteWellThemeCalculation(f, nullptr, LLReceiver(got));
    ASSERT_EQ(got.Z.size(), 1u);
    EXPECT_EQ(got.Z[0], 14);
}

// Unlike the search for one code, which takes the 2-5 m layer alone, the group search joins both
// clays into a run from 2 to 6 m, 4 m thick with its middle at 4. The results are depths, not
// elevations.
TEST(LocateLayerGroupRun, AdjacentLayersOfTheGroupFormOneRun)
{
    const std::vector<TThemesLLModel::TLLLayer> well = {{0, 2, "SAND"}, {2, 5, "CLAY"}, {5, 6, "clay"}, {6, 9, "SAND"}};
    const struct
    {
        bool TopDown;
        double Min, Max;
        TLLLayerValue Mode;
        bool Found;
        double Depth;
    } cases[] = {
        {true, 3, LLOpenMax, TLLLayerValue::llTop, true, 2},
        {true, 3, LLOpenMax, TLLLayerValue::llMiddle, true, 4},
        {true, 3, LLOpenMax, TLLLayerValue::llBottom, true, 6},
        {false, 3, LLOpenMax, TLLLayerValue::llTop, true, 2},
        {false, 3, LLOpenMax, TLLLayerValue::llBottom, true, 6},
        // The run's total 4 is not less than 3, nor above 4.
        {true, -1, 3, TLLLayerValue::llTop, false, 0},
        {true, 4, LLOpenMax, TLLLayerValue::llTop, false, 0},
    };
    for (const auto &c : cases) {
        // A start value that is no result; the depth is compared only when a run was found.
        double depth = -99;
        EXPECT_EQ(TThemesLLModel::FindGroupRun(well, {"Clay"}, c.Min, c.Max, c.TopDown, c.Mode, depth), c.Found)
            << c.Min << " " << c.Max;
        if (c.Found)
            EXPECT_DOUBLE_EQ(depth, c.Depth) << int(c.Mode) << " " << c.TopDown;
    }
    // A run still open at the last layer is judged as well.
    double depth = 0;
    // No later layer ends the gravel run here, so it must be judged after the loop over the
    // layers: 7 - 1 = 6 m is above the minimum of 2, and its bottom is at 7.
    EXPECT_TRUE(TThemesLLModel::FindGroupRun({{0, 1, "SAND"}, {1, 7, "GRAVEL"}}, {"gravel", "clay"}, 2, LLOpenMax, true,
                                             TLLLayerValue::llBottom, depth));
    EXPECT_DOUBLE_EQ(depth, 7);
}
