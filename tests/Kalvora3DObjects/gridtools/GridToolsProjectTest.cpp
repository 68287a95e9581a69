// The project's grid adjustment tool after an adjustment: difference grids
// (adjusted minus unadjusted) and isopach grids (upper minus lower adjusted
// grid), named after their source grids.
#include "TestAnswers.h"
#include "kvGridToolsProject.h"
#include "qmGrid.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every node gets the same value, so a test can read one node and know the whole grid. The path is
// handed back so that writing the file and storing its name fit in one assignment.
QString gtpWriteFlat(const QString &APath, double AValue)
{
    TGrid g(TGridValueType::gvtDouble);
    g.InitGrid(0, 0, 10, 10, 3, 3);
    g.Fill(AValue);
    g.SaveSurferBinary7(APath);
    return APath;
}

} // namespace

TEST(GridAdjustmentProject, DifferenceAndIsopachGridsFollowTheAdjustedStack)
{
    QTemporaryDir dir;
    // The folder's own name holds the postfix: only the file name loses it.
    const QString folder = dir.filePath(QStringLiteral("model_Adjusted"));
    ASSERT_TRUE(QDir().mkpath(folder));
    TekKalvoraGridAdjustmentController c;
    // A reference into the controller's own list: grids added through it are the ones the later
    // runs work on.
    TekGTGridInfoAdjustList &infos = *c.GridInfosAdjust();
    const struct
    {
        const char *Name;
        double Source, Adjusted;
    } grids[] = {{"top", 10, 12}, {"middle", 5, 4}, {"base", 0, 0.5}};
    // The list runs from the top grid down to the base, and the isopachs rely on that order. Both
    // files of a grid must exist before a run, since the results are computed from them.
    for (const auto &g : grids) {
        TekGTGridInfoAdjust *i = infos.Add();
        i->DisplayName = QString::fromLatin1(g.Name);
        i->FileNameSrc = gtpWriteFlat(folder + u'/' + i->DisplayName + QStringLiteral(".grd"), g.Source);
        i->FileNameDst = gtpWriteFlat(folder + u'/' + i->DisplayName + QStringLiteral("_Adjusted.grd"), g.Adjusted);
    }
    TekGTAdjustSettings *matrix = c.GTAdjustController()->AdjustSettings();
    matrix->InitDefault(infos);
    // Its collected texts are printed when a run fails, so the failure shows what was reported.
    kvtest::TAnswers answers(TModalResult::mrYes);
    // A new controller holds no grids, so the run must return false.
    EXPECT_FALSE(TekKalvoraGridAdjustmentController().ExecuteDifference(false)) << "nothing adjusted yet";
    ASSERT_TRUE(c.ExecuteDifference(false)) << answers.Texts.join(u'|').toStdString();
    ASSERT_TRUE(c.ExecuteIsopach(false)) << answers.Texts.join(u'|').toStdString();
    struct TResult
    {
        const char *File;
        double Value;
    };
    // Differences: 12 - 10 = 2, 4 - 5 = -1, 0.5 - 0 = 0.5. Isopachs use the adjusted values and
    // carry the lower grid's name: 12 - 4 = 8 for middle and 4 - 0.5 = 3.5 for base. Unadjusted
    // sources would give 5 for both.
    const TResult results[] = {{"top_Difference.grd", 2},
                               {"middle_Difference.grd", -1},
                               {"base_Difference.grd", 0.5},
                               {"middle_Isopach.grd", 8},
                               {"base_Isopach.grd", 3.5}};
    for (const TResult &r : results) {
        const QString path = folder + u'/' + QString::fromLatin1(r.File);
        ASSERT_TRUE(QFileInfo::exists(path)) << r.File;
        // A text file, whose name is derived from the grid's path, must accompany each result.
        EXPECT_TRUE(QFileInfo::exists(TekGTMathEngine::GetTextFileName(path))) << r.File;
        EXPECT_DOUBLE_EQ(TGrid(path).GetValue(1, 1), r.Value) << r.File;
    }
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/top_Isopach.grd"))) << "the top grid has none";
    // Three stacked grids have two intervals between them.
    EXPECT_EQ(c.GridInfosIsopach()->Count(), 2);
    c.ClearGridInfos();
    EXPECT_FALSE(c.IsReadyDiff());
}
