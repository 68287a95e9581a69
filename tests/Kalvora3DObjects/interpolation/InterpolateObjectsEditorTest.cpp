// "Interpolate Objects": checked objects that can be interpolated run their
// fast wizard in list order, the scene extent is handed over when asked, and
// everything else is skipped.
#include "kvInterpolateObjectsEditor.h"
#include "kvInterpolation.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "kvObject.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Stands in for an object with an interpolation job. Only the fast wizard leaves a trace: it
// appends the object's name to a log shared by all instances, which shows both who ran and in what
// order. Log and settings are held by reference, so they must be declared before the objects and
// outlive them.
class Interpolatable : public TekKvObject, public IekKvInterpolation
{
public:
    Interpolatable(const QString &AName, QStringList &ALog, TekKalvoraInterpolation &ASettings)
        : FLog(ALog), FSettings(ASettings)
    {
        SetDisplayName(AName);
    }
    void InterpShowWizard() override {}
    void InterpShowWizardFast() override { FLog << DisplayName(); }
    TekKalvoraInterpolation *InterpInterpolation() override { return &FSettings; }
    TekKvSource *InterpSource() override { return nullptr; }
    TekKvDataset *InterpDataset() override { return nullptr; }
    bool InterpCanAutoGetCoords() override { return true; }
    bool InterpCanAddMargin() override { return false; }
    TqmCoords *InterpCoordsMargin() override { return nullptr; }
    void InterpAddCoordsMargin(const TqmExtent *, const TqmExtent *, const QString &, const QString &) override {}

private:
    QStringList &FLog;
    TekKalvoraInterpolation &FSettings;
};

} // namespace

TEST(InterpolateObjectsEditor, RunsCheckedInterpolatableObjectsInOrder)
{
    QTemporaryDir temp;
    TekKalvoraGlobal global(QStringLiteral("Kalvora3DTest"), temp.path());
    // The four horizontal limits all differ, so a mixed-up limit would show in the checks on MinX
    // and MaxY.
    ProjectSettings()->SceneExtent() = TqmExtent(10, 20, 30, 40, -5, 5);
    TekKalvoraInterpolation sa(temp.path()), sc(temp.path()), sd(temp.path());
    for (TekKalvoraInterpolation *s : {&sa, &sc, &sd})
        s->GridExtent = TqmExtent(0, 1, 0, 1);
    QStringList log;
    Interpolatable a(QStringLiteral("A"), log, sa), c(QStringLiteral("C"), log, sc), d(QStringLiteral("D"), log, sd);
    // Has no interpolation interface. It is listed and checked like the others, yet must not stop
    // the run or appear in the log.
    TekKvObject plain;
    plain.SetDisplayName(QStringLiteral("B"));

    TfKalvoraInterpolateObjectsEditor editor;
    EXPECT_EQ(editor.windowTitle(), "Interpolate Objects");
    // Neither alphabetical nor creation order, so the log D, A can only come from following the
    // list.
    editor.SetObjects({&d, &plain, &c, &a});
    ASSERT_EQ(editor.ObjectList()->count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(editor.ObjectList()->item(i)->checkState(), Qt::Checked);
    EXPECT_EQ(editor.ObjectList()->item(1)->text(), "B");
    // Row 2 holds C, which could be interpolated; it is left out for its check mark alone.
    editor.ObjectList()->item(2)->setCheckState(Qt::Unchecked);
    editor.UseSceneExtent()->setChecked(true);
    editor.ExecuteButton()->click();
    EXPECT_EQ(log, QStringList({"D", "A"}));
    EXPECT_EQ(sa.GridExtent.MinX(), 10);
    EXPECT_EQ(sd.GridExtent.MaxY(), 40);
    EXPECT_EQ(sc.GridExtent.MaxX(), 1) << "an unchecked object keeps its extent";
    // After the run the current row is the last one, A.
    EXPECT_EQ(editor.ObjectList()->currentRow(), 3);

    // Without the box the extents stay.
    log.clear();
    editor.UseSceneExtent()->setChecked(false);
    // Only A is reset: D still has the scene extent from the first run, so A is the one that shows
    // whether an extent was handed over. This run calls Execute directly instead of clicking the
    // button.
    sa.GridExtent = TqmExtent(0, 1, 0, 1);
    editor.Execute();
    EXPECT_EQ(log, QStringList({"D", "A"}));
    EXPECT_EQ(sa.GridExtent.MaxX(), 1);
}
