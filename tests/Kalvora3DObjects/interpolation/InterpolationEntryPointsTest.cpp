// The variogram editor of an interpolation job opens only for the kriging types.
#include "TestAnswers.h"
#include "kvInterpolation.h"
#include "kvObjectEditors.h"

#include <gtest/gtest.h>

namespace {

// The editor registry is shared beyond one test, and the handler registered below refers to a
// local vector. Putting an empty handler back in the destructor keeps that reference from staying
// registered, even if the test ends early.
struct TEditorGuard
{
    ~TEditorGuard()
    {
        KvObjectEditors().RegisterRunOf<TekVariogramRequest>(TekKalvoraInterpolation::VariogramEditorKey(), {});
    }
};

} // namespace

TEST(InterpolationEntryPoints, VariogramEditorOnlyForKriging)
{
    TEditorGuard guard;
    kvtest::TAnswers answers;
    TekKalvoraInterpolation s{QString()};
    std::vector<TekInterpolationType> opened;
    // Takes the place of a real editor: it notes the requested type and returns true.
    KvObjectEditors().RegisterRunOf<TekVariogramRequest>(TekKalvoraInterpolation::VariogramEditorKey(),
                                                         [&](TekVariogramRequest *ARequest) {
                                                             opened.push_back(ARequest->Type);
                                                             return true;
                                                         });
    // Kriging and other types alternate in 2D and 3D, so four calls must lead to two requests, in
    // call order.
    for (auto t : {TekInterpolationType::it2DIDW, TekInterpolationType::it2DKriging, TekInterpolationType::it3DNN,
                   TekInterpolationType::it3DKriging})
        s.ShowVariogramEditor(t);
    EXPECT_EQ(opened, (std::vector<TekInterpolationType>{TekInterpolationType::it2DKriging,
                                                         TekInterpolationType::it3DKriging}));
    // The types without a variogram are passed over silently, with no message.
    EXPECT_TRUE(answers.Texts.isEmpty());
}
