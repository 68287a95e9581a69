// The layer stack walk over wells and 1D models: elevations of the layers,
// both walking directions, the value each kind gives and the bounds checks.
#include "ekThemeStacksIterator.h"

#include "TestAnswers.h"
#include "kvErrors.h"
#include "kvKalvoraGlobal.h"
#include "kvODVModels.h"
#include "kvWells.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A stack at the position with layers (top depth, bottom depth, code or resistivity).
template <class TInfo, class TStacks>
TekKvCylinderStack *StacksIteratorAdd(TStacks &AStacks, const QString &AId, double AE, double AN, double AZ,
                                      std::initializer_list<std::tuple<float, float, float>> ALayers)
{
    // CreateStack only makes the stack. AddStack takes it over by std::move, so from then on the
    // layers are added through the pointer AddStack returns, not through the emptied local.
    auto s = AStacks.CreateStack();
    s->SetIDStr(AId);
    s->SetEasting(AE);
    s->SetNorthing(AN);
    s->SetElevation(AZ);
    TekKvCylinderStack *stack = AStacks.AddStack(std::move(s));
    for (const auto &[top, bottom, value] : ALayers) {
        auto *i = static_cast<TInfo *>(stack->CylinderLayerInfos()->Add(stack));
        i->Top = top;
        i->Bottom = bottom;
        // The choice is made at compile time, and the branch not taken is not instantiated. A well
        // layer info therefore needs no Rho and a model layer info no SetCode. For wells the float
        // is cut to an integer first, so 11 becomes the code "11".
        if constexpr (std::is_same_v<TInfo, TekKvCylinderLayerWellInfo>)
            i->SetCode(QString::number(int(value)));
        else
            i->Rho = value;
    }
    return stack;
}

} // namespace

class StacksIterator : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Built after dir because it takes its path, and destroyed before it, so the directory
    // outlives the global object.
    TekKalvoraGlobal global{QStringLiteral("Kalvora3DTest"), dir.path()};
    kvtest::TAnswers answers{TModalResult::mrOk};
};

TEST_F(StacksIterator, WellsGiveElevationsAndCodesInBothDirections)
{
    TekKvWells wells;
    TKvWellStacksIterator empty(&wells);
    EXPECT_EQ(empty.CountStack(), 0);
    EXPECT_TRUE(empty.IsDoneStack());
    StacksIteratorAdd<TekKvCylinderLayerWellInfo>(wells, "W1", 1000, 2000, 25,
                                                  {{0, 4.5, 11}, {4.5, 9, 12}, {9, 20, 13}});
    StacksIteratorAdd<TekKvCylinderLayerWellInfo>(wells, "W2", 1100, 2100, 10, {{0, 2, 21}});
    TKvWellStacksIterator it(&wells);
    QStringList walk;
    // Layers are stored as depths and read as elevations, the stack's elevation minus the depth:
    // for W1 at 25 the second layer, 4.5 to 9 deep, reads 20.5/16.
    for (it.FirstStack(); !it.IsDoneStack(); it.NextStack()) {
        walk << it.GetStackID() + "@" + QString::number(it.GetStackX()) + "," + QString::number(it.GetStackY());
        for (it.FirstLayer(); !it.IsDoneLayer(); it.NextLayer()) {
            walk << QString::number(it.GetCurrentStackLayerTop()) + "/"
                        + QString::number(it.GetCurrentStackLayerBottom()) + ":" + it.GetCurrentStackLayerValuestring();
            // Wells carry their value as a code string; the float reader answers 0 for them
            // instead of raising.
            EXPECT_EQ(it.GetCurrentStackLayerValueFloat(), 0);
        }
    }
    EXPECT_EQ(walk.join(' '), "W1@1000,2000 25/20.5:11 20.5/16:12 16/5:13 W2@1100,2100 10/8:21");
    // From the bottom: layers 2, 1, 0 of the first well.
    it.SetIterateLayersFromTop(false);
    EXPECT_FALSE(it.GetIterateLayersFromTop());
    // The walk is started again after the direction changed: FirstStack returns to W1, and
    // FirstLayer now lands on its deepest layer, code 13.
    it.FirstStack();
    QStringList up;
    for (it.FirstLayer(); !it.IsDoneLayer(); it.NextLayer())
        up << it.GetCurrentStackLayerValuestring();
    EXPECT_EQ(up.join(','), "13,12,11");
}

TEST_F(StacksIterator, ModelsGiveResistivitiesAndReadersOutsideRaise)
{
    TekKvODVModels models;
    StacksIteratorAdd<TekKvCylinderLayerODVInfo>(models, "M1", 0, 0, 50, {{0, 10, 120.5f}, {10, 30, 8}});
    TKvModelStacksIterator it(&models);
    it.FirstStack();
    it.FirstLayer();
    EXPECT_DOUBLE_EQ(it.GetCurrentStackLayerValueFloat(), 120.5);
    EXPECT_TRUE(it.GetCurrentStackLayerValuestring().isEmpty());
    // The second layer ends 30 deep under a stack at 50, hence the bottom elevation of 20 below.
    it.NextLayer();
    EXPECT_FLOAT_EQ(it.GetCurrentStackLayerBottom(), 20);
    it.NextLayer();
    EXPECT_TRUE(it.IsDoneLayer());
    EXPECT_THROW(it.GetCurrentStackLayerTop(), kv::EKvError);
    it.NextStack();
    EXPECT_TRUE(it.IsDoneStack());
    // Caught by hand rather than with EXPECT_THROW because the message is compared too. It names
    // the concrete iterator class and the reader that was called.
    try {
        (void)it.GetStackID();
        ADD_FAILURE() << "no exception";
    } catch (const kv::EKvError &e) {
        EXPECT_EQ(e.Message(), "TKvModelStacksIterator.GetStackID Out of bounds");
    }
}
