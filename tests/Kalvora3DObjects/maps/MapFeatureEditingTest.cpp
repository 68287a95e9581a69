// Feature editing in the map window: features added, moved and deleted with
// the window's commands and the mouse reach the shape file through Save Edits
// only (read back by ogrinfo); undo and redo restore each state; a read-only
// file opens for viewing; the feature editor dialog, the vertex CSV and the
// attribute windows.
#include "../scene/SceneObjectFixtures.h"
#include "MapTestSupport.h"
#include "TestAnswers.h"

#include "kvBaseProject.h"
#include "kvCacheManager.h"
#include "kvEarthSkyDome.h"
#include "kvFenceProfile.h"
#include "kvFenceRegion.h"
#include "kvFormatSettings.h"
#include "kvMap.h"
#include "kvMapAddLayerWizard.h"
#include "kvMapEditorLayers.h"
#include "kvMapFenceShapes.h"
#include "kvMapFeatureEditing.h"
#include "kvMapLayerVector.h"
#include "kvGisViewerWnd.h"
#include "kvMapWindow.h"
#include "kvObjectEditors.h"
#include "kvUserQuestion.h"
#include "kvWizardControl.h"
#include "kvXYZPoints.h"
#include "qmTatukAttributes.h"
#include "qmTatukFeatureEditor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <map>
#include <set>
#include <string>

using namespace maptest;

namespace {

// One feature as ogrinfo lists it: its NAME and the vertices of its rings.
struct TOgrFeatureRow
{
    // Doubles as the key of the map that FeatureEditOgrRows returns; it stays empty for a feature
    // whose listing has no NAME line.
    QString Name;
    // The vertices of all rings in one flat list, including the closing vertex that the file
    // repeats, so a square read back from the file has 5 entries while the layer in memory holds
    // 4.
    std::vector<TkvGisPoint> Points;
};

// Runs ogrinfo on the file and sorts its text into rows keyed by NAME. Two features with the same
// name end up as one row, the later one winning, so the size of the result counts features only
// while their names differ. Reading through a separate program shows what is really on disk, not
// what the map window holds in memory.
std::map<QString, TOgrFeatureRow> FeatureEditOgrRows(const QString &AShp)
{
    const QString out =
        run(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-q"), AShp});
    std::map<QString, TOgrFeatureRow> rows;
    TOgrFeatureRow row;
    // Matches one "x y" pair of the WKT text, so "500000 6200000,500080 6200000" gives two
    // matches. The comma between vertices cannot be part of a number, which keeps neighbouring
    // vertices apart.
    static const QRegularExpression number(QStringLiteral("(-?[0-9.]+) (-?[0-9.]+)"));
    // Files the feature collected so far and starts a blank one. It also runs at the first
    // OGRFeature line, when nothing has been collected yet; the test for points or a name keeps
    // that blank row out of the map.
    const auto flush = [&] {
        if (!row.Points.empty() || !row.Name.isEmpty())
            rows[row.Name] = row;
        row = {};
    };
    for (const QString &line : out.split(u'\n')) {
        // The listing indents its attribute and geometry lines, so the prefixes below match only
        // after trimming. Trimming also cuts the blank after "NAME (String) =" when the value is
        // empty; that line then matches no prefix and the name stays empty. The prefix is 16
        // characters long, hence mid(16).
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1String("OGRFeature")))
            flush();
        else if (t.startsWith(QLatin1String("NAME (String) = ")))
            row.Name = t.mid(16);
        else if (t.startsWith(QLatin1String("POLYGON"))) {
            auto it = number.globalMatch(t);
            while (it.hasNext()) {
                const auto m = it.next();
                row.Points.push_back({m.captured(1).toDouble(), m.captured(2).toDouble()});
            }
        }
    }
    // A feature is filed when the next one begins, so the last one has to be filed here or it
    // would be lost.
    flush();
    return rows;
}

// True if some vertex lies within the tolerance of the wanted point on both axes, taken
// separately. The default of a thousandth of a map unit absorbs the rounding of coordinates
// printed as text, yet is far finer than one screen pixel, so a vertex that landed on a
// neighbouring pixel does not pass.
bool FeatureEditHasPoint(const std::vector<TkvGisPoint> &APoints, const TkvGisPoint &AWanted, double ATolerance = 1e-3)
{
    for (const TkvGisPoint &p : APoints)
        if (std::fabs(p.X - AWanted.X) <= ATolerance && std::fabs(p.Y - AWanted.Y) <= ATolerance)
            return true;
    return false;
}

// One digest over the four parts of the shape file, read in a fixed order, so a write to any of
// them shows up as a different hash. The path must end in a dot and three letters, because the
// last four characters are cut off. A part that cannot be opened is skipped and adds nothing to
// the digest.
QByteArray FeatureEditFileHash(const QString &AShp)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    const QString base = AShp.left(AShp.size() - 4);
    for (const char *ext : {".shp", ".shx", ".dbf", ".prj"}) {
        QFile f(base + QLatin1String(ext));
        if (f.open(QIODevice::ReadOnly))
            h.addData(f.readAll());
    }
    return h.result();
}

// Fixture around a map window showing one shape file of four squares, sq0 to sq3. A test calls
// Open() itself, so it can first change permissions or point Shp at another file, and then
// ChooseLayer() to make the squares the layer being edited. Positions are given in map units and
// turned into pixels by Screen(). An ASSERT inside a helper ends that helper alone; the test body
// goes on after the recorded failure.
class MapFeatureEdits : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping here keeps the test body from running, but googletest still calls TearDown,
        // which therefore has to cope with a Map that was never created.
        if (!haveGdalTools())
            GTEST_SKIP() << "GDAL command line tools are not installed";
        ASSERT_TRUE(dir.isValid());
        RegisterMapWindowFactory();
        // Two by two squares with sides of 80 units and gaps of 20: sq0 at 500000, 6200000 in the
        // south-west, sq1 to its east, sq2 to its north, and sq3 to the north-east.
        Shp = writeSquaresShapefile(dir.path(), 2);
    }
    void TearDown() override
    {
        // The map goes while the window registration still exists. The registry is reached through
        // a global accessor and outlives the fixture, so the entry is then set back to null.
        Map.reset();
        KvObjectEditors().RegisterOf<TekKvMap>(KvMapWindowKey(), nullptr);
    }
    // Builds the map, asks it for its window, adds the shape file and fixes the view. Window and
    // Squares are plain pointers into objects that the fixture does not delete; they hold only as
    // long as the map and its loaded layer do.
    void Open()
    {
        Map = std::make_unique<TekKvMap>();
        Map->SetDisplayName(QStringLiteral("Edits"));
        // The cache folder is set before the window is requested and lies in the temporary
        // directory, so cached data goes away with the test.
        Map->CacheManager()->SetCacheFolder(dir.path());
        Map->SetEPSG(25832);
        Window = dynamic_cast<TfKvMapWindow *>(Map->MapWindow());
        ASSERT_NE(Window, nullptr);
        Map->SetIsNewObject(true);
        Map->SetVisible(true);
        Window->AddLayerFiles({Shp});
        Window->resize(900, 700);
        // Pending events are handled after the resize and again after the extent is set, so that
        // Screen() and MapOf() work from the final canvas size and view. A later change of the
        // view would move the pixels that the tests click on.
        QCoreApplication::processEvents();
        // Leaves 50 units of margin west and south of the squares and free ground east of 500180,
        // where the tests draw their new polygons without hitting an existing feature.
        Window->GIS()->SetVisibleExtent({499950, 6199950, 500450, 6200250});
        QCoreApplication::processEvents();
        // The shape file is the only layer at this point, so it is item 0. Reloading the layer
        // replaces the object, and this pointer has to be fetched again afterwards.
        Squares = dynamic_cast<TkvGisLayerVector *>(Window->GIS()->Item(0));
        ASSERT_NE(Squares, nullptr);
    }
    // The user picks the layer in the feature-editor toolbar's combo.
    void ChooseLayer()
    {
        auto *combo = Window->findChild<QComboBox *>(QStringLiteral("cboLayerSelected"));
        ASSERT_NE(combo, nullptr);
        combo->setFocus();
        // The combo starts at "(none)", so one Down reaches the first layer. A key press takes the
        // same route as a user's choice, which a plain setCurrentIndex would not do.
        QTest::keyClick(combo, Qt::Key_Down);
        ASSERT_EQ(Window->FeatureEditing()->SelectedLayer(), Squares) << combo->currentText().toStdString();
    }
    // Looks a command up by its object name; Trigger() treats a null result as a failure, whereas
    // tests that call Act() directly rely on the name existing.
    QAction *Act(const char *AName) const { return Window->Action(QString::fromLatin1(AName)); }
    // Runs a command the way its button would. A disabled command is a test failure, reported with
    // its tooltip, since QAction::trigger() on it would silently do nothing. The events handled at
    // the end let deferred work finish before the caller checks the outcome.
    void Trigger(const char *AName)
    {
        QAction *a = Act(AName);
        ASSERT_NE(a, nullptr) << AName;
        ASSERT_TRUE(a->isEnabled()) << AName << ": " << a->toolTip().toStdString();
        a->trigger();
        QCoreApplication::processEvents();
    }
    // Rounds to a whole pixel, because a mouse event in these tests carries integer positions.
    QPoint Screen(double AX, double AY) const { return Window->GIS()->MapToScreen({AX, AY}).toPoint(); }
    // The map position of the pixel that a click at these coordinates really hits. Tests compare
    // digitized or dragged vertices with this value and not with the requested one, which can be
    // off by up to half a pixel: a drag to 499980 puts the vertex at MapOf(499980, ...).X.
    TkvGisPoint MapOf(double AX, double AY) const { return Window->GIS()->ScreenToMap(Screen(AX, AY)); }
    void Click(double AX, double AY) { QTest::mouseClick(Window->Canvas(), Qt::LeftButton, {}, Screen(AX, AY)); }
    // As a mouse sends it: press, release, double click, release.
    void DoubleClick(double AX, double AY)
    {
        // This click sets the last vertex. The double click on the same pixel then ends the shape
        // and must not add another vertex, so three clicks and one DoubleClick() give four points.
        Click(AX, AY);
        QTest::mouseDClick(Window->Canvas(), Qt::LeftButton, {}, Screen(AX, AY));
        QTest::mouseRelease(Window->Canvas(), Qt::LeftButton, {}, Screen(AX, AY));
        QCoreApplication::processEvents();
    }
    // Press, two moves and release with the left button. What it does depends on the state of the
    // canvas: it moves a vertex of the feature being edited if it starts on one, and otherwise
    // draws a selection box or circle.
    void Drag(double AX, double AY, double AToX, double AToY)
    {
        QTest::mousePress(Window->Canvas(), Qt::LeftButton, {}, Screen(AX, AY));
        // A move to the halfway point comes first, so the gesture passes through an intermediate
        // position before it reaches its end.
        QTest::mouseMove(Window->Canvas(), Screen((AX + AToX) / 2, (AY + AToY) / 2));
        QTest::mouseMove(Window->Canvas(), Screen(AToX, AToY));
        QTest::mouseRelease(Window->Canvas(), Qt::LeftButton, {}, Screen(AToX, AToY));
    }
    // The first live feature with this NAME, or null. Deleted features stay in the layer's list
    // with IsDeleted set, so they have to be skipped here; this is why a null result serves the
    // tests as proof of a deletion.
    TkvGisShape *ShapeNamed(const QString &AName) const
    {
        for (int i = 0; i < Squares->ShapeCount(); ++i)
            if (!Squares->Shape(i)->IsDeleted
                && Squares->GetField(Squares->Shape(i), QStringLiteral("NAME")).toString() == AName)
                return Squares->Shape(i);
        return nullptr;
    }
    TkvGisEditor *Editor() const { return Window->Canvas()->Editor(); }

    // Stands in for the user in message boxes and file dialogs. It answers Yes unless a test sets
    // another answer, and Texts collects the messages, so a test clears it before counting. Being
    // declared first, it is destroyed last and outlives the map.
    kvtest::TAnswers answers{TModalResult::mrYes};
    QTemporaryDir dir;
    // The file that Open() loads. SetUp points it at the squares; a test may replace it before
    // calling Open().
    QString Shp;
    std::unique_ptr<TekKvMap> Map;
    TfKvMapWindow *Window = nullptr;
    TkvGisLayerVector *Squares = nullptr;
};

} // namespace

// One long editing session: add a polygon, abandon another, name the first, move a corner of sq0
// and delete sq3. The hash taken at the start must still hold after all of it, and only then are
// the edits saved and the file read back.
TEST_F(MapFeatureEdits, AddedMovedAndDeletedFeaturesReachTheFileOnlyOnSaveEdits)
{
    Open();
    const QByteArray before = FeatureEditFileHash(Shp);
    // Nothing can be edited before a layer is chosen.
    EXPECT_FALSE(Act("aEditSelect")->isEnabled());
    EXPECT_FALSE(Act("aEditAddFeature")->isEnabled());
    ChooseLayer();

    // A new polygon: three clicks and a double click for the last vertex.
    Trigger("aEditAddFeature");
    // Lies east of sq1, which ends at 500180, so no click touches an existing feature.
    const std::vector<std::pair<double, double>> corners{
        {500300, 6200000}, {500380, 6200000}, {500380, 6200080}, {500300, 6200080}};
    // Stops one short of the end, because the last corner is entered by the double click.
    for (std::size_t i = 0; i + 1 < corners.size(); ++i)
        Click(corners[i].first, corners[i].second);
    EXPECT_TRUE(Editor()->InEdit());
    EXPECT_TRUE(Act("aEditUndo")->isEnabled());
    DoubleClick(corners.back().first, corners.back().second);
    EXPECT_FALSE(Editor()->InEdit());
    EXPECT_FALSE(Act("aEditAddFeature")->isChecked());
    // Four squares plus the new polygon. New features are appended, so it has index 4.
    ASSERT_EQ(Squares->ShapeCount(), 5);
    TkvGisShape *added = Squares->Shape(4);
    // The ring is kept open in memory, 4 points for 4 corners. The file closes it, which is why 5
    // points are expected when it is read back further down.
    ASSERT_EQ(added->Points.size(), corners.size());
    for (std::size_t i = 0; i < corners.size(); ++i)
        EXPECT_TRUE(FeatureEditHasPoint(added->Points, MapOf(corners[i].first, corners[i].second))) << i;

    // A polygon stopped after two vertices is too small to keep.
    Trigger("aEditAddFeature");
    Click(500300, 6200150);
    Click(500380, 6200150);
    Trigger("aEditStop");
    // The rejected polygon is not taken out of the list but marked as deleted, so the count still
    // rises to 6 while nothing of it may reach the file.
    ASSERT_EQ(Squares->ShapeCount(), 6);
    EXPECT_TRUE(Squares->Shape(5)->IsDeleted);
    EXPECT_FALSE(Editor()->InEdit());

    // Its name typed into the feature window of the clicked feature.
    Click(500340, 6200040);
    EXPECT_EQ(Window->FeatureEditing()->SelectedShape(), added);
    Trigger("aSelectionAttrFeature");
    TfTatukAttributesFeatureEditor *fw = Window->FeatureEditing()->FeatureWindow();
    ASSERT_NE(fw, nullptr);
    EXPECT_TRUE(fw->AllowEdit());
    QTableWidget *fields = fw->ControlAttributes();
    ASSERT_EQ(fields->item(1, 0)->text(), QStringLiteral("NAME"));
    // Column 0 holds the field names and column 1 the values. Changing the cell's text from code
    // sets off the same change signal as typing does, and the layer has the new value at once,
    // without a separate apply step.
    fields->item(1, 1)->setText(QStringLiteral("new"));
    EXPECT_EQ(Squares->GetField(added, QStringLiteral("NAME")).toString(), QStringLiteral("new"));
    fw->close();
    // The command is checked only after the pending events have run, since closing the window may
    // be completed by them.
    QCoreApplication::processEvents();
    EXPECT_FALSE(Act("aSelectionAttrFeature")->isChecked());

    // sq0's south-west corner dragged to a new place.
    Trigger("aEditSelect");
    // With the select command active a click does more than select: it opens the feature for
    // editing and makes it the editor's current shape.
    Click(500040, 6200040);
    ASSERT_TRUE(Editor()->InEdit());
    EXPECT_EQ(Editor()->CurrentShape(), ShapeNamed(QStringLiteral("sq0")));
    EXPECT_TRUE(Act("aEditStop")->isEnabled());
    EXPECT_TRUE(Act("aEditRevert")->isEnabled()); // a layer of an external file
    // The press has to land on the vertex itself, here the south-west corner of sq0.
    Drag(500000, 6200000, 499980, 6199970);
    const TkvGisPoint moved = MapOf(499980, 6199970);
    EXPECT_TRUE(FeatureEditHasPoint(ShapeNamed(QStringLiteral("sq0"))->Points, moved));
    Trigger("aEditStop");
    EXPECT_FALSE(Editor()->InEdit());

    // sq3 deleted.
    Trigger("aEditSelect");
    Click(500140, 6200140);
    ASSERT_EQ(Editor()->CurrentShape(), ShapeNamed(QStringLiteral("sq3")));
    Trigger("aEditDelete");
    EXPECT_EQ(ShapeNamed(QStringLiteral("sq3")), nullptr);

    // Not a byte of the file has changed before Save Edits.
    EXPECT_EQ(FeatureEditFileHash(Shp), before);
    // The file still lists sq0 to sq3, although the layer in memory has lost sq3 and gained "new".
    EXPECT_EQ(FeatureEditOgrRows(Shp).size(), 4u);
    Trigger("aFileSaveEdits");

    const auto rows = FeatureEditOgrRows(Shp);
    // Four again, but not the same four: sq3 is gone and "new" has come, so the count alone would
    // prove nothing and the names are checked as well. Had the abandoned polygon been written, it
    // would appear as a fifth row.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows.count(QStringLiteral("sq3")), 0u);
    ASSERT_EQ(rows.count(QStringLiteral("sq0")), 1u);
    // Three checks on one square: the dragged corner is at its new place, the old corner is gone,
    // so the vertex was moved and not copied, and the opposite corner has not followed.
    EXPECT_TRUE(FeatureEditHasPoint(rows.at(QStringLiteral("sq0")).Points, moved));
    EXPECT_FALSE(FeatureEditHasPoint(rows.at(QStringLiteral("sq0")).Points, {500000, 6200000}));
    EXPECT_TRUE(FeatureEditHasPoint(rows.at(QStringLiteral("sq0")).Points, {500080, 6200080}));
    ASSERT_EQ(rows.count(QStringLiteral("sq1")), 1u);
    // A feature that nobody edited has to survive the rewriting of the file unchanged.
    EXPECT_TRUE(FeatureEditHasPoint(rows.at(QStringLiteral("sq1")).Points, {500100, 6200000}));
    ASSERT_EQ(rows.count(QStringLiteral("new")), 1u);
    // The ring of four corners, closed by repeating the first.
    EXPECT_EQ(rows.at(QStringLiteral("new")).Points.size(), 5u);
    for (const auto &c : corners)
        EXPECT_TRUE(FeatureEditHasPoint(rows.at(QStringLiteral("new")).Points, MapOf(c.first, c.second)));
}

// Records the outline after each of three edits, giving four states, then walks back to the first
// and forward to the last. The same shape object is read throughout, as undo and redo change its
// points in place.
TEST_F(MapFeatureEdits, UndoAndRedoRestoreEachStateOfTheFeature)
{
    Open();
    ChooseLayer();
    Trigger("aEditSelect");
    Click(500140, 6200040); // sq1
    TkvGisShape *sq1 = ShapeNamed(QStringLiteral("sq1"));
    ASSERT_EQ(Editor()->CurrentShape(), sq1);
    // Opening a feature for editing is not itself an undoable step, so both stacks start empty.
    EXPECT_FALSE(Act("aEditUndo")->isEnabled());
    EXPECT_FALSE(Act("aEditRedo")->isEnabled());
    std::vector<std::vector<TkvGisPoint>> states{sq1->Points};
    Drag(500100, 6200000, 500090, 6199990);
    states.push_back(sq1->Points);
    Drag(500180, 6200080, 500200, 6200100);
    states.push_back(sq1->Points);
    // Changes the order of the vertices and not their positions, so the outline looks the same on
    // screen. It counts as a change here because the comparison below respects order.
    Trigger("aEditWinding");
    states.push_back(sq1->Points);
    // Compares exactly and in order, without a tolerance: undo has to bring back the stored
    // values, not recomputed ones that are merely close.
    const auto same = [](const std::vector<TkvGisPoint> &a, const std::vector<TkvGisPoint> &b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].X != b[i].X || a[i].Y != b[i].Y)
                return false;
        return true;
    };
    // Makes sure that each edit had an effect. If a drag missed its vertex, two neighbouring
    // states would be equal and the undo checks would pass without testing anything.
    for (std::size_t i = 1; i < states.size(); ++i)
        EXPECT_FALSE(same(states[i - 1], states[i])) << "step " << i << " changed nothing";
    // With states 0 to 3 this undoes three times and expects states 2, 1 and 0. Afterwards undo
    // must be disabled, so no hidden extra step was recorded.
    for (std::size_t i = states.size() - 1; i > 0; --i) {
        Trigger("aEditUndo");
        EXPECT_TRUE(same(sq1->Points, states[i - 1])) << "undo to state " << i - 1;
    }
    EXPECT_FALSE(Act("aEditUndo")->isEnabled());
    for (std::size_t i = 1; i < states.size(); ++i) {
        Trigger("aEditRedo");
        EXPECT_TRUE(same(sq1->Points, states[i])) << "redo to state " << i;
    }
    EXPECT_FALSE(Act("aEditRedo")->isEnabled());
    // Cancel Changes To Feature: back to the file's outline, itself a step.
    Trigger("aEditRevert");
    EXPECT_TRUE(same(sq1->Points, states.front()));
    // Reverting does not throw the history away: one undo brings back the state reached after the
    // winding change.
    Trigger("aEditUndo");
    EXPECT_TRUE(same(sq1->Points, states.back()));
    // The extent follows the outline (the dragged corner reaches 500200).
    EXPECT_NEAR(sq1->Extent.XMax, MapOf(500200, 6200100).X, 1e-9);
}

// The permissions are removed before the layer is loaded, so the window knows from the start that
// the file cannot be changed. The test after this one covers the case where that happens later.
TEST_F(MapFeatureEdits, ReadOnlyFileOpensForViewingAndSaysSo)
{
    const QString base = Shp.left(Shp.size() - 4);
    // All four parts are made read-only, not just the .shp.
    for (const char *ext : {".shp", ".shx", ".dbf", ".prj"})
        QFile::setPermissions(base + QLatin1String(ext), QFileDevice::ReadOwner | QFileDevice::ReadUser);
    // Some file systems ignore the change. The permission bits are read back, and without effect
    // there is nothing to test.
    if (QFileInfo(Shp).permissions() & QFileDevice::WriteOwner)
        GTEST_SKIP() << "the file system keeps no permissions";
    Open();
    const QByteArray before = FeatureEditFileHash(Shp);
    ChooseLayer();
    auto *combo = Window->findChild<QComboBox *>(QStringLiteral("cboLayerSelected"));
    auto *status = Window->findChild<QLabel *>(QStringLiteral("lStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->text().contains(QStringLiteral("read-only"))) << status->text().toStdString();
    EXPECT_TRUE(combo->toolTip().contains(QStringLiteral("read-only")));
    for (const char *n : {"aEditSelect", "aEditAddFeature", "aEditAddFeatureEditor", "aEditDelete"})
        EXPECT_FALSE(Act(n)->isEnabled()) << n;
    // The features are still shown and selectable, and their window is read-only.
    Click(500040, 6200040);
    EXPECT_EQ(Window->FeatureEditing()->SelectedShape(), ShapeNamed(QStringLiteral("sq0")));
    Trigger("aSelectionAttrFeature");
    ASSERT_NE(Window->FeatureEditing()->FeatureWindow(), nullptr);
    EXPECT_FALSE(Window->FeatureEditing()->FeatureWindow()->AllowEdit());
    // A triggered command does nothing on the disabled layer.
    Act("aEditAddFeature")->setEnabled(true);
    Act("aEditAddFeature")->trigger();
    Click(500300, 6200000);
    EXPECT_EQ(Squares->ShapeCount(), 4);
    // Save Edits stays available even though no edit was possible, and it must leave the file's
    // bytes as they are.
    Trigger("aFileSaveEdits");
    EXPECT_EQ(FeatureEditFileHash(Shp), before);
}

// The edit starts on a writable file, so the commands are enabled and the deletion succeeds in
// memory. The change of permissions comes between the edit and the save, where only the save
// itself can notice it.
TEST_F(MapFeatureEdits, FileMadeReadOnlyAfterTheEditIsNotOverwrittenAndSaysSo)
{
    Open();
    ChooseLayer();
    Trigger("aEditSelect");
    Click(500040, 6200040);
    Trigger("aEditDelete");
    ASSERT_EQ(ShapeNamed(QStringLiteral("sq0")), nullptr);
    // Only the .shp is protected; the .dbf and .shx remain writable. The hash covers them too, so
    // a save that wrote some parts before it met the protected one would be caught.
    QFile::setPermissions(Shp, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    if (QFileInfo(Shp).permissions() & QFileDevice::WriteOwner)
        GTEST_SKIP() << "the file system keeps no permissions";
    const QByteArray before = FeatureEditFileHash(Shp);
    // Drops earlier messages, so that exactly one is expected from the save.
    answers.Texts.clear();
    Trigger("aFileSaveEdits");
    EXPECT_EQ(FeatureEditFileHash(Shp), before);
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_TRUE(answers.Texts.front().contains(QStringLiteral("read-only"))) << answers.Texts.front().toStdString();
    auto *layer = dynamic_cast<TekKvMapLayerVectorSHP *>(Map->Layers()->GetKvMapLayer(Squares));
    ASSERT_NE(layer, nullptr);
    // The refused save must not discard the user's work: the layer still counts its edits as
    // unsaved.
    EXPECT_TRUE(layer->HasPendingEdits());
}

// Uses the feature editor twice through the same command, first with no feature selected to create
// a polygon and then with sq2 selected to replace its vertices from a file.
TEST_F(MapFeatureEdits, FeatureEditorCreatesAndEditsFromTypedAndImportedVertices)
{
    Open();
    ChooseLayer();
    QAction *vertices = Act("aEditAddFeatureEditor");
    // The text of this command follows the selection: without a selected feature it offers a new
    // one, with one it offers to edit its vertices.
    EXPECT_EQ(vertices->text(), QStringLiteral("New Feature From Coordinates..."));
    // A new polygon from typed coordinates; the dialog starts with three vertices at 0, 0.
    QString caption;
    std::size_t startVertices = 0;
    // Queued before the command is triggered, because the dialog is modal and Trigger() does not
    // return until it closes. The lambda runs inside the dialog's own event loop, and its
    // references to local variables are valid since the test function is still waiting. This
    // pattern recurs wherever a dialog has to be operated.
    QTimer::singleShot(0, qApp, [&] {
        auto *d = qobject_cast<TfTatukFeatureEditor *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        caption = d->windowTitle();
        startVertices = d->TmpParts().at(0).size();
        QTableWidget *g = d->Vertexes();
        const double xy[3][2] = {{500300.04, 6200000}, {500380, 6200000}, {500340, 6200060}};
        // The cells take numbers in the user's locale, unlike the CSV files, so the text is
        // formatted with QLocale.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c)
                g->item(r, c)->setText(QLocale().toString(xy[r][c], 'f', 2));
        d->findChild<QPushButton *>(QStringLiteral("bApplyCreate"))->click();
        // Closing ends the modal loop; the feature was already created by the button before.
        d->findChild<QPushButton *>(QStringLiteral("bClose"))->click();
    });
    Trigger("aEditAddFeatureEditor");
    EXPECT_EQ(caption, QStringLiteral("Create Shape: Polygon"));
    EXPECT_EQ(startVertices, 3u);
    ASSERT_EQ(Squares->ShapeCount(), 5);
    TkvGisShape *made = Squares->Shape(4);
    // The three vertices offered by the dialog were overwritten by the three typed ones, so
    // nothing remains at 0, 0.
    ASSERT_EQ(made->Points.size(), 3u);
    // The grid shows one decimal, yet the second decimal that was typed must arrive in the
    // feature.
    EXPECT_DOUBLE_EQ(made->Points[0].X, 500300.04);
    EXPECT_DOUBLE_EQ(made->Points[2].Y, 6200060);

    // sq2's vertices exported, then a file of three vertices imported in their place.
    Click(500040, 6200140);
    ASSERT_EQ(Window->FeatureEditing()->SelectedShape(), ShapeNamed(QStringLiteral("sq2")));
    EXPECT_EQ(vertices->text(), QStringLiteral("Edit Feature Vertices..."));
    const QString exported = dir.filePath(QStringLiteral("sq2.csv"));
    const QString imported = dir.filePath(QStringLiteral("in.csv"));
    {
        QFile f(imported);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file has a third column, which the import has to ignore, and one coordinate with a
        // decimal point.
        f.write("x;y;z\n500000.5;6200100;1\n500050;6200150;2\n500000;6200180;3\n");
    }
    QTimer::singleShot(0, qApp, [&] {
        auto *d = qobject_cast<TfTatukFeatureEditor *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        caption = d->windowTitle();
        // Sets the path that the next file dialog returns, so it has to come before the click on
        // the button. The export goes first; after the import it would write the new vertices in
        // place of sq2's own.
        answers.SetFileName(exported);
        d->findChild<QPushButton *>(QStringLiteral("bExport"))->click();
        answers.SetFileName(imported);
        d->findChild<QPushButton *>(QStringLiteral("bImport"))->click();
        d->findChild<QPushButton *>(QStringLiteral("bApplyCreate"))->click();
        d->findChild<QPushButton *>(QStringLiteral("bClose"))->click();
    });
    Trigger("aEditAddFeatureEditor");
    EXPECT_EQ(caption, QStringLiteral("Edit Shape: Polygon"));
    QFile ex(exported);
    ASSERT_TRUE(ex.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(ex.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // A header and four corners: the closing vertex is not exported.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("X;Y"));
    EXPECT_TRUE(lines.contains(QStringLiteral("500000;6200100")));
    TkvGisShape *sq2 = ShapeNamed(QStringLiteral("sq2"));
    // Three points, not seven: the imported vertices replace the four existing ones and are not
    // appended to them.
    ASSERT_EQ(sq2->Points.size(), 3u);
    EXPECT_DOUBLE_EQ(sq2->Points[0].X, 500000.5);
    EXPECT_DOUBLE_EQ(sq2->Points[1].Y, 6200150);
    // The dialog changes the layer in memory and marks it as unsaved; writing the file is still
    // left to Save Edits.
    EXPECT_TRUE(Squares->MustSave());
}

// The feature editor shows vertices with one decimal but keeps their full
// values: an edit of one vertex leaves the others as they were in the file,
// and the export writes them whole.
TEST_F(MapFeatureEdits, FeatureEditorKeepsTheFullValuesOfTheVerticesItShowsRounded)
{
    Open();
    ChooseLayer();
    // Values with two and three decimals, chosen so that rounding to one decimal would alter four
    // of the six coordinates.
    const double xy[3][2] = {{500300.04, 6200000.26}, {500380.678, 6200000}, {500340, 6200060.449}};
    QTimer::singleShot(0, qApp, [&] {
        auto *d = qobject_cast<TfTatukFeatureEditor *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        QTableWidget *g = d->Vertexes();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c)
                g->item(r, c)->setText(QLocale().toString(xy[r][c], 'f', 3));
        d->findChild<QPushButton *>(QStringLiteral("bApplyCreate"))->click();
        d->findChild<QPushButton *>(QStringLiteral("bClose"))->click();
    });
    Trigger("aEditAddFeatureEditor");
    ASSERT_EQ(Squares->ShapeCount(), 5);
    TkvGisShape *made = Squares->Shape(4);
    ASSERT_EQ(made->Points.size(), 3u);

    // Lies inside the triangle: at 20 units above its base it spans roughly 500313 to 500367.
    Click(500340, 6200020);
    ASSERT_EQ(Window->FeatureEditing()->SelectedShape(), made);
    const QString exported = dir.filePath(QStringLiteral("triangle.csv"));
    QStringList shown;
    QTimer::singleShot(0, qApp, [&] {
        auto *d = qobject_cast<TfTatukFeatureEditor *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        QTableWidget *g = d->Vertexes();
        ASSERT_EQ(g->rowCount(), 3);
        // Collects the text before anything is edited, so it shows how the dialog itself formats
        // the stored values.
        for (int r = 0; r < 3; ++r)
            shown << g->item(r, 0)->text() + u'|' + g->item(r, 1)->text();
        // The export also precedes the edit and therefore has to contain the original 6200060.449.
        answers.SetFileName(exported);
        d->findChild<QPushButton *>(QStringLiteral("bExport"))->click();
        // One vertex edited; the others only looked at.
        g->item(2, 1)->setText(QLocale().toString(6200070.5, 'f', 1));
        d->findChild<QPushButton *>(QStringLiteral("bApplyCreate"))->click();
        d->findChild<QPushButton *>(QStringLiteral("bClose"))->click();
    });
    Trigger("aEditAddFeatureEditor");
    const QLocale l;
    // The stored values rounded to one decimal: 6200000.26 shows as 6200000.3, 500380.678 as
    // 500380.7 and 6200060.449 as 6200060.4.
    EXPECT_EQ(shown, QStringList({l.toString(500300.0, 'f', 1) + u'|' + l.toString(6200000.3, 'f', 1),
                                  l.toString(500380.7, 'f', 1) + u'|' + l.toString(6200000.0, 'f', 1),
                                  l.toString(500340.0, 'f', 1) + u'|' + l.toString(6200060.4, 'f', 1)}));
    ASSERT_EQ(made->Points.size(), 3u);
    // What the feature must hold after the edit. Only the Y of vertex 2 has changed. Had the
    // dialog read the untouched cells back, vertex 0 would now be at 500300.0, 6200000.3.
    const struct
    {
        int Vertex;
        double X, Y;
    } kept[] = {{0, 500300.04, 6200000.26}, {1, 500380.678, 6200000}, {2, 500340, 6200070.5}};
    for (const auto &k : kept) {
        EXPECT_DOUBLE_EQ(made->Points[std::size_t(k.Vertex)].X, k.X) << k.Vertex;
        EXPECT_DOUBLE_EQ(made->Points[std::size_t(k.Vertex)].Y, k.Y) << k.Vertex;
    }
    QFile ex(exported);
    ASSERT_TRUE(ex.open(QIODevice::ReadOnly));
    // The file has a decimal point whatever the locale, no group separators and no trailing zeros,
    // so 6200000 is written without decimals.
    EXPECT_EQ(QString::fromUtf8(ex.readAll()).split(u'\n', Qt::SkipEmptyParts),
              QStringList({"X;Y", "500300.04;6200000.26", "500380.678;6200000", "500340;6200060.449"}));
}

// "New Feature From Coordinates..." opens the feature editor where the user
// left it the last time.
TEST_F(MapFeatureEdits, FeatureEditorOpensWhereTheUserLeftIt)
{
    Open();
    ChooseLayer();
    const QPoint placed(20, 30);
    QSize sized;
    // Shows that the dialog really came up. Without it a lambda that failed early would leave
    // sized invalid, and the comparisons at the end would mean little.
    bool shown = false;
    QTimer::singleShot(0, qApp, [&] {
        auto *d = qobject_cast<TfTatukFeatureEditor *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        shown = true;
        d->move(placed);
        // Larger than the dialog's present size by 20 pixels each way, so it differs from the
        // default and cannot be refused for being below a minimum size.
        sized = d->size() + QSize(20, 20);
        d->resize(sized);
        // Closed without creating a feature: the position has to be remembered even if the dialog
        // is left unused.
        d->findChild<QPushButton *>(QStringLiteral("bClose"))->click();
    });
    Trigger("aEditAddFeatureEditor");
    ASSERT_TRUE(shown);
    QPoint pos;
    QSize size;
    QTimer::singleShot(0, qApp, [&] {
        auto *d = qobject_cast<TfTatukFeatureEditor *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        // Read inside the second dialog's event loop, when it has been placed and before it
        // closes.
        pos = d->pos();
        size = d->size();
        d->findChild<QPushButton *>(QStringLiteral("bClose"))->click();
    });
    Trigger("aEditAddFeatureEditor");
    EXPECT_EQ(pos, placed);
    EXPECT_EQ(size, sized);
}

// Feeds text straight to the reader, without a dialog or a file. The expected points matter for
// failures too: the vertices read before the bad line stay in the part, so a caller has to look at
// the result and not at whether points arrived.
TEST(MapFeatureEditorCsv, VertexFilesReadFromTheSecondLineAndStopAtTheFirstBadLine)
{
    struct Case
    {
        const char *Text;
        bool Ok;
        std::vector<TkvGisPoint> Points;
    } cases[] = {
        {"X;Y\n1;2\n3.5;-4\n", true, {{1, 2}, {3.5, -4}}},
        {"1;2\n3;4\n", true, {{3, 4}}}, // the first line is always the header
        {"X;Y\n", true, {}},            // a header alone
        {"X;Y\r\n1;2;9\r\n5;6\r\n", true, {{1, 2}, {5, 6}}},
        {"X;Y\n1;2\n7\n8;9\n", false, {{1, 2}}}, // fewer than two fields
        {"X;Y\n1;2\nA;3\n", false, {{1, 2}}},    // no number
        {"X;Y\n1,5;2\n", false, {}},             // the decimal sign is a point
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        // A fresh part for each case, so points left by one case cannot count in the next.
        TqmTmpPart part;
        EXPECT_EQ(TfTatukFeatureEditor::ReadVertexCsv(QString::fromLatin1(c.Text), part), c.Ok);
        ASSERT_EQ(part.size(), c.Points.size());
        for (std::size_t i = 0; i < part.size(); ++i) {
            EXPECT_EQ(part[i].X, c.Points[i].X);
            EXPECT_EQ(part[i].Y, c.Points[i].Y);
        }
    }
    // The writer adds the header line that the reader skips, so an exported file can be imported
    // again without losing its first vertex. Whole numbers come out without a decimal point.
    EXPECT_EQ(TfTatukFeatureEditor::VertexCsv({{512345.7, 6200000.25}, {-1, 0}}),
              QStringLiteral("X;Y\n512345.7;6200000.25\n-1;0\n"));
}

// Clicks with the default pointer on the features of the chosen layer: a plain
// click replaces the selection, Ctrl+click adds to it, a click on a selected
// feature deselects it, a click on empty map clears the selection unless Ctrl
// is held. The feature window follows the clicked feature.
TEST_F(MapFeatureEdits, ClicksSelectAddDeselectAndClearFeatures)
{
    Open();
    ChooseLayer();
    // The feature window is opened first, because the loop reads its shape after each click.
    Trigger("aSelectionAttrFeature");
    ASSERT_NE(Window->FeatureEditing()->FeatureWindow(), nullptr);
    // One click and the state expected after it. The rows form a sequence: each starts from the
    // selection that the one before it left, so inserting or reordering rows changes what the
    // later ones must expect.
    struct TClick
    {
        const char *What;
        double X, Y;
        bool Ctrl;
        std::set<std::string> Selected;
        const char *Clicked; // the feature the window then shows, nullptr for none
        int Dx = 0;          // pixels right of the point
    };
    // The point 500090, 6200090 lies in the 20 unit gap between the four squares and hits none of
    // them. In the last row 500080 is the east edge of sq0, so 4 pixels further right is outside
    // the polygon and is accepted only through the click tolerance.
    const TClick clicks[] = {
        {"a plain click selects sq0", 500040, 6200040, false, {"sq0"}, "sq0"},
        {"Ctrl+click adds sq1", 500140, 6200040, true, {"sq0", "sq1"}, "sq1"},
        {"a plain click on the selected sq1 deselects it alone", 500140, 6200040, false, {"sq0"}, nullptr},
        {"Ctrl+click adds sq3", 500140, 6200140, true, {"sq0", "sq3"}, "sq3"},
        {"Ctrl+click on empty map keeps the selection", 500090, 6200090, true, {"sq0", "sq3"}, nullptr},
        {"a plain click on sq2 replaces the selection", 500040, 6200140, false, {"sq2"}, "sq2"},
        {"Ctrl+click on the selected sq2 deselects it", 500040, 6200140, true, {}, nullptr},
        {"a plain click selects sq1 again", 500140, 6200040, false, {"sq1"}, "sq1"},
        {"a plain click on empty map clears the selection", 500090, 6200090, false, {}, nullptr},
        {"a click 4 pixels beside sq0 is a click on it", 500080, 6200040, false, {"sq0"}, "sq0", 4},
    };
    for (const TClick &c : clicks) {
        QTest::mouseClick(Window->Canvas(), Qt::LeftButton, c.Ctrl ? Qt::ControlModifier : Qt::NoModifier,
                          Screen(c.X, c.Y) + QPoint(c.Dx, 0));
        QCoreApplication::processEvents();
        // Gathers the flags of the shapes themselves; a set makes the comparison independent of
        // the order of selection.
        std::set<std::string> selected;
        for (int i = 0; i < Squares->ShapeCount(); ++i)
            if (Squares->Shape(i)->IsSelected)
                selected.insert(Squares->GetField(Squares->Shape(i), QStringLiteral("NAME")).toString().toStdString());
        EXPECT_EQ(selected, c.Selected) << c.What;
        TkvGisShape *clicked = c.Clicked ? ShapeNamed(QLatin1String(c.Clicked)) : nullptr;
        // The clicked feature and the selected set are separate things. After sq1 is deselected,
        // sq0 is still in the set, but there is no clicked feature and the window is empty.
        EXPECT_EQ(Window->FeatureEditing()->SelectedShape(), clicked) << c.What;
        EXPECT_EQ(Window->FeatureEditing()->FeatureWindow()->Shape(), clicked) << c.What;
    }
}

// Two layers side by side: clicks, boxes and circles select in the layer
// chosen in the combo only, and with "(none)" they select nothing. Each case
// starts with sq3 of both layers selected.
TEST_F(MapFeatureEdits, ClicksBoxesAndCirclesSelectInTheChosenLayerOnly)
{
    Open();
    // The helper is given a folder, so a folder of its own keeps the second set of files apart
    // from the first. The last argument moves these squares 200 units east of the others, to
    // 500200.
    QDir(dir.path()).mkdir(QStringLiteral("east"));
    Window->AddLayerFiles({writeSquaresShapefile(dir.filePath(QStringLiteral("east")), 2, 500200)});
    QCoreApplication::processEvents();
    ASSERT_EQ(Window->GIS()->ItemCount(), 2);
    TkvGisLayerVector *west = Squares;
    auto *east = dynamic_cast<TkvGisLayerVector *>(Window->GIS()->Item(1));
    ASSERT_NE(east, nullptr);
    auto *combo = Window->findChild<QComboBox *>(QStringLiteral("cboLayerSelected"));
    ASSERT_NE(combo, nullptr);
    // Goes to "(none)" with Home and then down until the wanted layer is selected. For a null
    // layer the condition is already met after Home, so "(none)" stays chosen. The loop is bounded
    // by the number of entries, so a layer missing from the combo ends in a failed check and not
    // in an endless loop.
    const auto choose = [&](TkvGisLayerVector *ALayer) {
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Home);
        for (int i = 1; i < combo->count() && Window->FeatureEditing()->SelectedLayer() != ALayer; ++i)
            QTest::keyClick(combo, Qt::Key_Down);
        QCoreApplication::processEvents();
    };
    const auto selectedOf = [](TkvGisLayerVector *ALayer) {
        std::set<std::string> names;
        for (int i = 0; i < ALayer->ShapeCount(); ++i)
            if (ALayer->Shape(i)->IsSelected)
                names.insert(ALayer->GetField(ALayer->Shape(i), QStringLiteral("NAME")).toString().toStdString());
        return names;
    };
    enum class TGesture { Click, Box, Circle };
    struct TGestureAt
    {
        TGesture Gesture;
        double X1, Y1, X2, Y2; // click point; box corners; circle centre and rim
    };
    struct TCase
    {
        const char *What;
        bool West, East; // the chosen layer (neither: "(none)")
        TGestureAt At;
        std::set<std::string> WestSelected, EastSelected;
    };
    // West squares: x 500000..500080 and 500100..500180; east: 500200..500280
    // and 500300..500380; y 6200000..6200080 and 6200100..6200180.
    const TGestureAt clickWest{TGesture::Click, 500040, 6200040, 0, 0};
    const TGestureAt clickEast{TGesture::Click, 500240, 6200040, 0, 0};
    // Runs from 500050 to 500250 and so reaches into sq0 and sq1 of the west layer and sq0 of the
    // east one. None of the outer squares lies completely inside, which shows that touching the
    // box is enough.
    const TGestureAt boxOverBoth{TGesture::Box, 500050, 6200060, 500250, 6200020};
    // The offset from centre to rim is 35 on both axes, a radius of about 49.5. That reaches from
    // 500140.5 to 500239.5, into sq1 of the west layer and sq0 of the east, but not to the upper
    // row, which starts 60 units above the centre.
    const TGestureAt circleOverBoth{TGesture::Circle, 500190, 6200040, 500225, 6200005};
    // For the layer that is not chosen, each row expects sq3, the selection it started with. The
    // second row is a click on empty ground as far as the west layer is concerned, so it clears
    // that layer and leaves the east one alone.
    const TCase cases[] = {
        {"a click on the chosen layer's feature", true, false, clickWest, {"sq0"}, {"sq3"}},
        {"a click on the other layer's feature", true, false, clickEast, {}, {"sq3"}},
        {"a click with no layer chosen", false, false, clickWest, {"sq3"}, {"sq3"}},
        {"a click with the east layer chosen", false, true, clickEast, {"sq3"}, {"sq0"}},
        {"a box over both layers, the east one chosen", false, true, boxOverBoth, {"sq3"}, {"sq0"}},
        {"a box over both layers, the west one chosen", true, false, boxOverBoth, {"sq0", "sq1"}, {"sq3"}},
        {"a box with no layer chosen", false, false, boxOverBoth, {"sq3"}, {"sq3"}},
        {"a circle over both layers, the west one chosen", true, false, circleOverBoth, {"sq1"}, {"sq3"}},
        {"a circle over both layers, the east one chosen", false, true, circleOverBoth, {"sq3"}, {"sq0"}},
        {"a circle with no layer chosen", false, false, circleOverBoth, {"sq3"}, {"sq3"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        choose(c.West ? west : c.East ? east : nullptr);
        ASSERT_EQ(Window->FeatureEditing()->SelectedLayer(), c.West ? west : c.East ? east : nullptr);
        // The starting selection is set directly on the shapes, after the layer was chosen, so
        // nothing that the choice does to the selection can carry over into the case.
        for (TkvGisLayerVector *v : {west, east})
            for (int i = 0; i < v->ShapeCount(); ++i)
                v->Shape(i)->IsSelected = v->GetField(v->Shape(i), QStringLiteral("NAME")).toString() == "sq3";
        const TGestureAt &g = c.At;
        const char *tool = g.Gesture == TGesture::Circle ? "aToolSelectCircle" : "aToolDefault";
        // Triggering a checkable action toggles it, so a tool that is already active is left as it
        // is.
        if (!Act(tool)->isChecked())
            Trigger(tool);
        if (g.Gesture == TGesture::Click)
            Click(g.X1, g.Y1);
        else
            Drag(g.X1, g.Y1, g.X2, g.Y2);
        QCoreApplication::processEvents();
        EXPECT_EQ(selectedOf(west), c.WestSelected);
        EXPECT_EQ(selectedOf(east), c.EastSelected);
    }

    // A box or a circle selects no clicked feature: the feature window that
    // showed the clicked one shows nothing after it.
    choose(west);
    Trigger("aSelectionAttrFeature");
    ASSERT_NE(Window->FeatureEditing()->FeatureWindow(), nullptr);
    for (TGesture g : {TGesture::Box, TGesture::Circle}) {
        SCOPED_TRACE(g == TGesture::Box ? "box" : "circle");
        if (!Act("aToolDefault")->isChecked())
            Trigger("aToolDefault");
        // Shows sq0 in the feature window first, otherwise the empty window expected below would
        // prove nothing.
        Click(500040, 6200040);
        ASSERT_EQ(Window->FeatureEditing()->FeatureWindow()->Shape(), ShapeNamed(QStringLiteral("sq0")));
        const char *tool = g == TGesture::Circle ? "aToolSelectCircle" : "aToolDefault";
        if (!Act(tool)->isChecked())
            Trigger(tool);
        // Both figures lie completely inside sq1 and cross none of its edges; the circle has a
        // radius of about 28 around 500130, 6200050. The feature around them must be selected all
        // the same.
        Drag(500130, 6200050, 500150, 6200030);
        QCoreApplication::processEvents();
        EXPECT_EQ(selectedOf(west), (std::set<std::string>{"sq1"}));
        EXPECT_EQ(Window->FeatureEditing()->SelectedShape(), nullptr);
        EXPECT_EQ(Window->FeatureEditing()->FeatureWindow()->Shape(), nullptr);
    }
}

// Follows one selection through its three views, the grid of the layer window, the features and
// the map, in both directions, and then through filters, a reload of the layer and the reopening
// of the window.
TEST_F(MapFeatureEdits, LayerWindowAndMapSelectionFollowEachOther)
{
    Open();
    // The layer manager's attribute table opens the layer window on its layer.
    Trigger("aMapLayers");
    TfKvMapEditorLayers *manager = Window->LayerManager();
    ASSERT_NE(manager, nullptr);
    auto *layerLayer = Map->Layers()->GetKvMapLayer(Squares);
    manager->SelectLayer(layerLayer);
    QAction *table = manager->Action(QStringLiteral("aEditAttributesLayer"));
    ASSERT_TRUE(table->isEnabled()) << table->toolTip().toStdString();
    table->trigger();
    QCoreApplication::processEvents();
    TfTatukAttributesDatasetEditor *lw = Window->FeatureEditing()->DatasetWindow();
    ASSERT_NE(lw, nullptr);
    // Opening the table from the layer manager has the same effect as the window's own command:
    // the command is ticked and the layer becomes the chosen one, although the combo was not
    // touched.
    EXPECT_TRUE(Act("aSelectionAttrDataset")->isChecked());
    EXPECT_EQ(Window->FeatureEditing()->SelectedLayer(), Squares);
    EXPECT_EQ(lw->LayerVector(), Squares);
    QTableWidget *grid = lw->Grid();
    ASSERT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), QStringLiteral("GIS_UID"));

    // Rows selected in the grid select exactly those features; the last is the selected one.
    const auto rowOf = [&](const QString &AName) {
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 1; c < grid->columnCount(); ++c)
                if (grid->item(r, c)->text() == AName)
                    return r;
        return -1;
    };
    // The flags add each row to the selection, so sq1 stays selected when sq3 follows.
    for (const char *n : {"sq1", "sq3"})
        grid->selectionModel()->select(grid->model()->index(rowOf(QLatin1String(n)), 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCoreApplication::processEvents();
    for (const char *n : {"sq0", "sq1", "sq2", "sq3"}) {
        const bool wanted = QLatin1String(n) == QLatin1String("sq1") || QLatin1String(n) == QLatin1String("sq3");
        EXPECT_EQ(ShapeNamed(QLatin1String(n))->IsSelected, wanted) << n;
    }
    EXPECT_EQ(lw->SelectedShape(), ShapeNamed(QStringLiteral("sq3")));
    EXPECT_EQ(Window->FeatureEditing()->SelectedShape(), ShapeNamed(QStringLiteral("sq3")));

    // "Filter: All Selected Shapes" keeps the two and selects them.
    lw->findChild<QAction *>(QStringLiteral("aFilterSelected"))->trigger();
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 2);
    // A filter on a field; an empty filter text unticks the box again.
    lw->FilterBox()->setChecked(false);
    lw->FilterEdit()->setText(QStringLiteral("CODE >= 2"));
    lw->FilterBox()->setChecked(true);
    EXPECT_EQ(grid->rowCount(), 2);
    lw->FilterBox()->setChecked(false);
    lw->FilterEdit()->clear();
    lw->FilterBox()->setChecked(true);
    EXPECT_FALSE(lw->FilterBox()->isChecked());
    EXPECT_EQ(grid->rowCount(), 4);

    // A click in the map marks the feature's row.
    Click(500040, 6200040);
    QCoreApplication::processEvents();
    const QModelIndexList marked = grid->selectionModel()->selectedRows();
    ASSERT_EQ(marked.size(), 1);
    EXPECT_EQ(marked.front().row(), rowOf(QStringLiteral("sq0")));
    // Refreshing the layer reads its features anew: the window shows the new ones.
    Trigger("aSelectionAttrFeature");
    ASSERT_NE(Window->FeatureEditing()->FeatureWindow(), nullptr);
    // The reload replaces the layer and its shapes. Squares and the pointers to its features are
    // stale from here on, which is why Squares is fetched again before it is used.
    Trigger("aGeneralRefreshData");
    QCoreApplication::processEvents();
    Squares = dynamic_cast<TkvGisLayerVector *>(Window->GIS()->Item(0));
    EXPECT_EQ(Window->FeatureEditing()->FeatureWindow()->Shape(), nullptr);
    EXPECT_EQ(Window->FeatureEditing()->FeatureWindow()->ControlAttributes()->rowCount(), 0);
    ASSERT_EQ(grid->rowCount(), 4);
    // The ids in the grid must belong to shapes of the new layer; rows left over from the old one
    // would find nothing.
    for (int r = 0; r < grid->rowCount(); ++r)
        EXPECT_NE(Squares->ShapeByUid(grid->item(r, 0)->text().toLongLong()), nullptr) << r;

    // A box drawn with the default pointer: the rows of the two features it reaches.
    QTest::mousePress(Window->Canvas(), Qt::LeftButton, {}, Screen(499990, 6200195));
    QTest::mouseMove(Window->Canvas(), Screen(500100, 6200150));
    QTest::mouseMove(Window->Canvas(), Screen(500195, 6200095));
    QTest::mouseRelease(Window->Canvas(), Qt::LeftButton, {}, Screen(500195, 6200095));
    QCoreApplication::processEvents();
    std::set<int> boxed;
    for (const QModelIndex &i : grid->selectionModel()->selectedRows())
        boxed.insert(i.row());
    EXPECT_EQ(boxed, (std::set<int>{rowOf(QStringLiteral("sq2")), rowOf(QStringLiteral("sq3"))}));

    // Closing the window unticks its command; its column widths come back with it.
    const int nameColumn = 1 + Squares->FieldIndex(QStringLiteral("NAME"));
    grid->setColumnWidth(nameColumn, 137);
    lw->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(Act("aSelectionAttrDataset")->isChecked());
    // After closing, the old pointer must not be used any more; the reopened window is asked for
    // anew.
    EXPECT_EQ(Window->FeatureEditing()->DatasetWindow(), nullptr);
    Trigger("aSelectionAttrDataset");
    lw = Window->FeatureEditing()->DatasetWindow();
    ASSERT_NE(lw, nullptr);
    EXPECT_EQ(lw->Grid()->columnWidth(nameColumn), 137);
    lw->close();
}

namespace {

// A map with the layer of the scene's profile group, one profile "North" in it.
class MapFeatureProfileLines : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The object classes and the window factory are registered before the project is created
        // and the map asks for its window.
        RegisterBaseKvObjectClasses();
        RegisterMapWindowFactory();
        CreateBaseProject(fx.Scene.get(), true, false, false, false, false, true,
                          TqmExtent(499000, 503000, 6199000, 6203000));
        TekKvObject *root = fx.Scene->KvRootObject();
        // The group is found by its display name among the root's children; if it is missing,
        // Group stays null and the check below stops the setup.
        for (int i = 0; i < root->Count(); ++i)
            if (auto *o = dynamic_cast<TekKvObject *>(root->Children(i)); o && o->DisplayName() == "Profiles")
                Group = o;
        ASSERT_NE(Group, nullptr);
        // New objects are handed to their parent with AddChild. The fixture keeps plain pointers
        // to them and deletes none itself.
        North = new TekKvFenceProfile(Group);
        Group->AddChild(North);
        North->SetDisplayName(QStringLiteral("North"));
        TqmCoords nodes;
        // A straight line of 200 units at northing 6200100, which the tests later click and drag.
        nodes.AddNew(500000, 6200100, 0);
        nodes.AddNew(500200, 6200100, 0);
        North->SetNodes(nodes);
        TekKvRootMap *maps = fx.Scene->KvRootMap();
        Map = new TekKvMap(maps);
        maps->AddChild(Map);
        Map->SetDisplayName(QStringLiteral("Plan"));
        Map->CacheManager()->SetCacheFolder(dir.path());
        Map->SetIsNewObject(true);
        Map->SetVisible(true);
        Window = dynamic_cast<TfKvMapWindow *>(Map->MapWindow());
        ASSERT_NE(Window, nullptr);
        Layer = Map->CreateLayerObject(Group);
        ASSERT_NE(Layer, nullptr);
        ASSERT_EQ(Layer->ClassName(), QStringLiteral("TekKvMapLayerVectorProfiles"));
        // Refills the layer combo. The layer was created on the map directly, not through a
        // command of the window, so without this call the key press below would not find it.
        Window->UpdateLegend();
        Window->resize(900, 700);
        QCoreApplication::processEvents();
        Window->GIS()->SetVisibleExtent({499950, 6199950, 500450, 6200250});
        QCoreApplication::processEvents();
        auto *combo = Window->findChild<QComboBox *>(QStringLiteral("cboLayerSelected"));
        ASSERT_NE(combo, nullptr);
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);
        ASSERT_EQ(Window->FeatureEditing()->SelectedLayer(), Layer->GISLayer());
    }
    // Only the window registration is undone here; the map is part of the scene and goes with it.
    void TearDown() override { KvObjectEditors().RegisterOf<TekKvMap>(KvMapWindowKey(), nullptr); }
    QPoint Screen(double AX, double AY) const { return Window->GIS()->MapToScreen({AX, AY}).toPoint(); }
    TkvGisPoint MapOf(double AX, double AY) const { return Window->GIS()->ScreenToMap(Screen(AX, AY)); }
    void Click(double AX, double AY) { QTest::mouseClick(Window->Canvas(), Qt::LeftButton, {}, Screen(AX, AY)); }
    void Trigger(const char *AName)
    {
        QAction *a = Window->Action(QString::fromLatin1(AName));
        ASSERT_NE(a, nullptr) << AName;
        ASSERT_TRUE(a->isEnabled()) << AName << ": " << a->toolTip().toStdString();
        a->trigger();
        QCoreApplication::processEvents();
    }

    kvtest::TAnswers answers{TModalResult::mrYes};
    scenetest::SceneFixture fx;
    QTemporaryDir dir;
    TekKvObject *Group = nullptr;
    TekKvFenceProfile *North = nullptr;
    TekKvMap *Map = nullptr;
    TfKvMapWindow *Window = nullptr;
    TekKvMapLayer *Layer = nullptr;
};

} // namespace

// Drawing on a layer made from scene objects creates an object in the scene: the sketched line is
// used up and the layer shows the line of the new profile in its place.
TEST_F(MapFeatureProfileLines, ALineDrawnOnTheProfilesLayerBecomesAProfileOfTheGroup)
{
    Trigger("aEditAddFeature");
    Click(500000, 6200000);
    Click(500100, 6200050);
    Click(500200, 6200000);
    // Follows a normal click on the same spot, so the third vertex comes from that click and the
    // double click merely ends the line. Three nodes are expected, not four.
    QTest::mouseDClick(Window->Canvas(), Qt::LeftButton, {}, Screen(500200, 6200000));
    QTest::mouseRelease(Window->Canvas(), Qt::LeftButton, {}, Screen(500200, 6200000));
    QCoreApplication::processEvents();
    ASSERT_EQ(Group->Count(), 2);
    auto *made = dynamic_cast<TekKvFenceProfile *>(Group->Children(0));
    ASSERT_NE(made, nullptr) << "inserted as the group's first child";
    EXPECT_EQ(made->DisplayName(), QStringLiteral("Profile"));
    EXPECT_EQ(made->Top(), 100);
    EXPECT_EQ(made->Bottom(), -100);
    EXPECT_TRUE(made->HandlesVisible());
    const TqmCoords &nodes = *made->FenceNodes();
    ASSERT_EQ(nodes.Count(), 3);
    const std::pair<double, double> clicked[] = {{500000, 6200000}, {500100, 6200050}, {500200, 6200000}};
    for (int i = 0; i < 3; ++i) {
        // Compared with the pixel's position and not with the requested coordinates. No tolerance
        // is needed beyond that of the double comparison, since no text file lies in between.
        EXPECT_DOUBLE_EQ(nodes[i]->Easting(), MapOf(clicked[i].first, clicked[i].second).X) << i;
        EXPECT_DOUBLE_EQ(nodes[i]->Northing(), MapOf(clicked[i].first, clicked[i].second).Y) << i;
        EXPECT_EQ(nodes[i]->Elevation(), 0) << i;
    }
    // The layer shows it as one of its own lines, linked with it; the drawn line is gone.
    auto *v = dynamic_cast<TkvGisLayerVector *>(Layer->GISLayer());
    // Counts the features that are not deleted and those linked to the new profile. Two live ones
    // are North and the new line; a third would be the sketch left behind. Shapes without a link
    // give null and are passed over.
    int linked = 0, live = 0;
    for (int i = 0; i < v->ShapeCount(); ++i)
        if (!v->Shape(i)->IsDeleted) {
            ++live;
            if (const TekKvMapFenceShape *link = FenceShapeOf(v->Shape(i)); link && link->Fence() == made)
                ++linked;
        }
    EXPECT_EQ(live, 2);
    EXPECT_EQ(linked, 1);
    // A second line gets a name of its own.
    Trigger("aEditAddFeature");
    Click(500000, 6200200);
    Click(500100, 6200200);
    QTest::mouseDClick(Window->Canvas(), Qt::LeftButton, {}, Screen(500100, 6200200));
    QTest::mouseRelease(Window->Canvas(), Qt::LeftButton, {}, Screen(500100, 6200200));
    QCoreApplication::processEvents();
    ASSERT_EQ(Group->Count(), 3);
    // The newest profile is again the first child, so index 0 is the second line.
    EXPECT_NE(dynamic_cast<TekKvObject *>(Group->Children(0))->DisplayName(), QStringLiteral("Profile"));
}

// The handles in the 3D view and the editor in the map would offer the same nodes twice, so the
// handles disappear during the edit and come back when it ends. The second half covers a profile
// whose handles were hidden before.
TEST_F(MapFeatureProfileLines, EditingAProfilesOutlineHidesItsHandlesUntilTheEditEnds)
{
    North->SetHandlesVisible(true);
    Trigger("aEditSelect");
    Click(500100, 6200100);
    ASSERT_TRUE(Window->Canvas()->Editor()->InEdit());
    EXPECT_FALSE(North->HandlesVisible()) << "hidden while the outline is edited in the map";
    // Drags the east end node, from 500200, 6200100 to 500250, 6200150.
    QTest::mousePress(Window->Canvas(), Qt::LeftButton, {}, Screen(500200, 6200100));
    QTest::mouseMove(Window->Canvas(), Screen(500250, 6200150));
    QTest::mouseRelease(Window->Canvas(), Qt::LeftButton, {}, Screen(500250, 6200150));
    Trigger("aEditStop");
    EXPECT_TRUE(North->HandlesVisible());
    // Still two nodes: the drag moved the end and inserted nothing. The profile object itself has
    // the new position once the edit is stopped.
    ASSERT_EQ(North->FenceNodes()->Count(), 2);
    EXPECT_DOUBLE_EQ((*North->FenceNodes())[1]->Easting(), MapOf(500250, 6200150).X);
    EXPECT_DOUBLE_EQ((*North->FenceNodes())[1]->Northing(), MapOf(500250, 6200150).Y);
    // With the handles hidden in 3D the edit asks first; No leaves it.
    North->SetHandlesVisible(false);
    answers.SetAnswer(TModalResult::mrNo);
    answers.Texts.clear();
    Trigger("aEditSelect");
    // The line now rises 50 units over 250, so halfway along, at 500125, it is at 6200125.
    Click(500125, 6200125); // on the moved line
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_EQ(answers.Texts.front(),
              QStringLiteral("Object handles are not visible in 3D. Do you want to edit anyway?"));
    EXPECT_FALSE(Window->Canvas()->Editor()->InEdit());
}

// Two reasons for a refusal, checked at different moments: a layer open in two maps is refused
// with a message when the command runs, while a region layer has its commands for adding disabled
// in advance.
TEST_F(MapFeatureProfileLines, ALayerAlsoOpenInAnotherMapIsNotEditedAndRegionsTakeNoNewFeatures)
{
    if (!haveGdalTools())
        GTEST_SKIP() << "GDAL command line tools are not installed";
    const QString shp = writeSquaresShapefile(dir.path(), 2);
    TekKvRootMap *maps = fx.Scene->KvRootMap();
    auto *other = new TekKvMap(maps);
    maps->AddChild(other);
    other->SetDisplayName(QStringLiteral("Other"));
    other->CacheManager()->SetCacheFolder(dir.path());
    // The file is opened in the other map first and then in this one, so both maps have a layer on
    // the same file.
    ASSERT_NE(other->CreateLayerExternal(shp), nullptr);
    Window->AddLayerFiles({shp});
    auto *combo = Window->findChild<QComboBox *>(QStringLiteral("cboLayerSelected"));
    // The layer just added is the last item of the viewer.
    TkvGisLayer *squares = Window->GIS()->Item(Window->GIS()->ItemCount() - 1);
    combo->setFocus();
    // The first pass presses Home to start from "(none)" and the later ones press Down, so the
    // entries are tried from the top whatever was chosen before.
    for (int i = 0; i < combo->count() && Window->FeatureEditing()->SelectedLayer() != squares; ++i)
        QTest::keyClick(combo, i == 0 ? Qt::Key_Home : Qt::Key_Down);
    ASSERT_EQ(Window->FeatureEditing()->SelectedLayer(), squares);
    answers.Texts.clear();
    // The command is enabled, or Trigger() would fail; it is the attempt that is refused. It must
    // not stay ticked, since no edit mode was entered.
    Trigger("aEditSelect");
    EXPECT_EQ(answers.Texts, QStringList{QStringLiteral("Can not edit layer also open in another map")});
    EXPECT_FALSE(Window->Action(QStringLiteral("aEditSelect"))->isChecked());

    // A region layer: its features can be edited, not added.
    auto *region = new TekKvFenceRegion(fx.Scene->KvRootObject());
    fx.Scene->KvRootObject()->AddChild(region);
    region->SetDisplayName(QStringLiteral("Pit"));
    TqmCoords outline;
    for (const auto &[x, y] : {std::pair{500100.0, 6200000.0}, {500200.0, 6200000.0}, {500200.0, 6200080.0}})
        outline.AddNew(x, y, 0);
    region->SetNodes(outline);
    TekKvMapLayer *regionLayer = Map->CreateLayerObject(region);
    ASSERT_NE(regionLayer, nullptr);
    Window->UpdateLegend();
    for (int i = 0; i < combo->count() && Window->FeatureEditing()->SelectedLayer() != regionLayer->GISLayer(); ++i)
        QTest::keyClick(combo, i == 0 ? Qt::Key_Home : Qt::Key_Down);
    ASSERT_EQ(Window->FeatureEditing()->SelectedLayer(), regionLayer->GISLayer());
    // Editing features and adding them are separate permissions, so a layer can be editable while
    // both commands for new features are disabled.
    ASSERT_TRUE(regionLayer->Editable());
    EXPECT_TRUE(Window->Action(QStringLiteral("aEditSelect"))->isEnabled());
    EXPECT_FALSE(Window->Action(QStringLiteral("aEditAddFeature"))->isEnabled());
    EXPECT_FALSE(Window->Action(QStringLiteral("aEditAddFeatureEditor"))->isEnabled());
}

// Opening the window hides the dome and closing it shows the dome again. HiddenByMap marks that
// the map did the hiding, which Visible() by itself would not tell.
TEST_F(MapFeatureProfileLines, TheSkyDomeStaysHiddenWhileTheLayerWindowIsOpen)
{
    auto *dome = new TekKvEarthSkyDome(fx.Scene->KvRootObject());
    fx.Scene->KvRootObject()->AddChild(dome);
    dome->SetVisible(true);
    ASSERT_TRUE(dome->Visible());
    Trigger("aSelectionAttrDataset");
    ASSERT_NE(Window->FeatureEditing()->DatasetWindow(), nullptr);
    EXPECT_FALSE(dome->Visible());
    EXPECT_TRUE(dome->HiddenByMap());
    Window->FeatureEditing()->DatasetWindow()->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dome->Visible());
    EXPECT_FALSE(dome->HiddenByMap());
}

// Runs the dialog on a layer built in memory. The layer lives on the stack and is declared before
// the dialog, so it is still there when the dialog is destroyed.
TEST(MapSelectVectorLayerField, ListsTheLayersFieldsAndGivesTheChosenOne)
{
    TkvGisLayerVector layer;
    layer.AddField(QStringLiteral("NAME"), TkvGisFieldType::ftString, 20);
    layer.AddField(QStringLiteral("DEPTH"), TkvGisFieldType::ftFloat);
    layer.AddField(QStringLiteral("CODE"), TkvGisFieldType::ftNumber);
    TfTatukSelectField dialog(nullptr);
    dialog.SetLayerVector(&layer);
    const TkvGisField *chosen = nullptr;
    QStringList listed;
    QTimer::singleShot(0, qApp, [&] {
        for (int i = 0; i < dialog.Fields()->count(); ++i)
            listed << dialog.Fields()->item(i)->text();
        EXPECT_EQ(dialog.FieldInfo(), nullptr) << "nothing selected yet";
        // Row 1 is DEPTH, as the list keeps the order in which the fields were added.
        dialog.Fields()->setCurrentRow(1);
        dialog.findChild<QPushButton *>(QStringLiteral("bOK"))->click();
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    chosen = dialog.FieldInfo();
    EXPECT_EQ(listed, (QStringList{"NAME", "DEPTH", "CODE"}));
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->Name, QStringLiteral("DEPTH"));
    EXPECT_EQ(chosen->Type, TkvGisFieldType::ftFloat);
}

// Works on the table window alone, with one point in a layer in memory, and checks how values are
// shown and when a typed text is accepted.
TEST(MapLayerAttributeTable, RealNumbersShowTwoDecimalsAndEditsNeedLeaveAndAValidValue)
{
    TkvGisLayerVector layer;
    layer.Name = QStringLiteral("wells");
    layer.Caption = QStringLiteral("Wells");
    layer.AddField(QStringLiteral("NAME"), TkvGisFieldType::ftString, 20);
    layer.AddField(QStringLiteral("DEPTH"), TkvGisFieldType::ftFloat);
    layer.AddField(QStringLiteral("CODE"), TkvGisFieldType::ftNumber);
    TkvGisShape *s = layer.CreateShape(TkvGisShapeType::stPoint);
    s->AddPoint(10, 10);
    layer.RecalcExtent();
    layer.SetField(s, QStringLiteral("NAME"), QStringLiteral("B1"));
    layer.SetField(s, QStringLiteral("DEPTH"), 2.345678);
    layer.SetField(s, QStringLiteral("CODE"), qlonglong(7));
    TkvGisViewerWnd canvas;
    canvas.resize(200, 200);
    // The canvas is not shown, and a hidden widget gets no resize event, so the viewer is given
    // its size directly.
    canvas.Viewer()->SetSize(200, 200);
    canvas.Viewer()->Add(&layer);
    canvas.Viewer()->SetVisibleExtent({0, 0, 20, 20});
    TfTatukAttributesDatasetEditor table(nullptr);
    table.ShowAttributes(&layer, &canvas, true);
    EXPECT_EQ(table.windowTitle(), QStringLiteral("Layer Attributes: Wells"));
    QTableWidget *g = table.Grid();
    ASSERT_EQ(g->rowCount(), 1);
    // Column 0 is the id and column 1 the name, so column 2 is DEPTH: 2.345678 is shown as 2.35
    // while the field keeps its full value. Real numbers are aligned right, whole numbers are not.
    EXPECT_EQ(g->item(0, 2)->text(), QStringLiteral("2.35"));
    EXPECT_TRUE(g->item(0, 2)->textAlignment() & Qt::AlignRight);
    EXPECT_EQ(g->item(0, 3)->text(), QStringLiteral("7"));
    EXPECT_FALSE(g->item(0, 3)->textAlignment() & Qt::AlignRight);
    // Read-only unless allowed: a change of the cell leaves the feature alone.
    EXPECT_EQ(g->editTriggers(), QAbstractItemView::NoEditTriggers);
    // Setting the text from code passes by the edit triggers, so this tests that the window itself
    // refuses to store the value, not just that the cell cannot be opened.
    g->item(0, 3)->setText(QStringLiteral("9"));
    EXPECT_EQ(layer.GetField(s, QStringLiteral("CODE")).toLongLong(), 7);
    table.SetAllowEdit(true);
    EXPECT_NE(g->editTriggers(), QAbstractItemView::NoEditTriggers);
    // Kept is the value the layer must hold after the text was typed and Shown is what the cell
    // must display. The rows build on each other: "deep" is refused and falls back to the 4.5 of
    // the row before, and "1.5" is refused for a whole number and falls back to 12.
    struct Case
    {
        int Column;
        const char *Typed;
        QVariant Kept;
        const char *Shown;
    } cases[] = {
        {2, "4.5", 4.5, "4.50"},        {2, "deep", 4.5, "4.50"}, // no number: the value stays
        {3, "12", qlonglong(12), "12"}, {3, "1.5", qlonglong(12), "12"}, {1, "B 2", QStringLiteral("B 2"), "B 2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Typed);
        g->item(0, c.Column)->setText(QString::fromLatin1(c.Typed));
        const QString field = g->horizontalHeaderItem(c.Column)->text();
        EXPECT_EQ(layer.GetField(s, field), c.Kept);
        // A refused text must not stay in the cell, or the table would show a value that the layer
        // does not have.
        EXPECT_EQ(g->item(0, c.Column)->text(), QString::fromLatin1(c.Shown));
    }
    // With a comma as the user's decimal separator, real numbers are shown
    // and typed with the comma.
    {
        // The comma applies until the end of this block. Under it "6,25" is stored as 6.25,
        // whereas "7.5" is no valid number and leaves both the field and the cell as they were.
        TScopedDecimalSeparator comma(QLatin1Char(','));
        const Case commaCases[] = {{2, "6,25", 6.25, "6,25"}, {2, "7.5", 6.25, "6,25"}};
        for (const Case &c : commaCases) {
            SCOPED_TRACE(c.Typed);
            g->item(0, c.Column)->setText(QString::fromLatin1(c.Typed));
            EXPECT_EQ(layer.GetField(s, QStringLiteral("DEPTH")), c.Kept);
            EXPECT_EQ(g->item(0, c.Column)->text(), QString::fromLatin1(c.Shown));
        }
    }
    // The layer is a local variable, so the viewer has to let go of it before both are destroyed.
    canvas.Viewer()->Remove(&layer);
}

// Moves a corner of one feature and saves, then checks that the rewriting of the file changed
// nothing about its fields: neither their types, widths and decimals nor the values in them.
TEST_F(MapFeatureEdits, SavedEditsKeepTheFilesFieldDefinitionsAndValues)
{
    // A file of its own whose fields have explicit widths and decimals.
    const QString csv = dir.filePath(QStringLiteral("typed.csv"));
    {
        // The files are closed at the end of this block, so their text is on disk before ogr2ogr
        // reads it.
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "WKT,NAME,DEPTH,CODE\n"
            "\"POLYGON((500000 6200000,500080 6200000,500080 6200080,500000 6200080,500000 6200000))\",sq0,2.346,3\n"
            "\"POLYGON((500100 6200000,500180 6200000,500180 6200080,500100 6200080,500100 6200000))\",sq1,-7.5,4\n");
        // GDAL takes the column types from a .csvt file of the same name. Real(10.3) means a width
        // of 10 with 3 decimals; without this file the columns would not have these definitions.
        QFile t(dir.filePath(QStringLiteral("typed.csvt")));
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write("WKT,String(12),Real(10.3),Integer(5)\n");
    }
    // Replaces the squares before Open(), so the window loads this file. Its two polygons lie
    // where sq0 and sq1 would be, and the usual click positions fit.
    Shp = dir.filePath(QStringLiteral("typed.shp"));
    // The WKT column becomes the geometry and is not kept as an attribute, which leaves three
    // fields: NAME, DEPTH and CODE.
    run(QStringLiteral("ogr2ogr"),
        {QStringLiteral("-f"), QStringLiteral("ESRI Shapefile"), QStringLiteral("-a_srs"), QStringLiteral("EPSG:25832"),
         QStringLiteral("-oo"), QStringLiteral("GEOM_POSSIBLE_NAMES=WKT"), QStringLiteral("-oo"),
         QStringLiteral("KEEP_GEOM_COLUMNS=NO"), Shp, csv});
    // Extracts the field definitions from ogrinfo's summary. It runs the program anew at each
    // call, so the calls before and after the save see the file as it is at that time.
    const auto fieldLines = [this] {
        QStringList r;
        for (const QString &line :
             run(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-so"), QStringLiteral("-al"), Shp})
                 .split(u'\n'))
            if (line.contains(QStringLiteral(": String (")) || line.contains(QStringLiteral(": Real ("))
                || line.contains(QStringLiteral(": Integer")))
                r << line.trimmed();
        return r;
    };
    const QStringList before = fieldLines();
    ASSERT_EQ(before.size(), 3) << before.join(u'\n').toStdString();
    EXPECT_TRUE(before.contains(QStringLiteral("DEPTH: Real (10.3)"))) << before.join(u'\n').toStdString();
    Open();
    ChooseLayer();
    Trigger("aEditSelect");
    Click(500140, 6200040);
    Drag(500180, 6200080, 500190, 6200090);
    Trigger("aEditStop");
    Trigger("aFileSaveEdits");
    EXPECT_EQ(fieldLines().join(u'\n'), before.join(u'\n'));
    const QString all =
        run(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-q"), Shp});
    // The third decimal is still there, although the attribute table shows real numbers with two.
    EXPECT_TRUE(all.contains(QStringLiteral("DEPTH (Real) = 2.346"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("DEPTH (Real) = -7.5"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("CODE (Integer) = 4"))) << all.toStdString();
    const auto rows = FeatureEditOgrRows(Shp);
    ASSERT_EQ(rows.count(QStringLiteral("sq1")), 1u);
    // The values staying the same would also fit a save that wrote nothing, so the moved corner is
    // looked up in the file as well.
    EXPECT_TRUE(FeatureEditHasPoint(rows.at(QStringLiteral("sq1")).Points, MapOf(500190, 6200090)));
}

// EditorStarting() sets the combo to the layer of the object about to be edited but leaves the
// chosen layer alone; the two agree again after the next UpdateLegend().
TEST_F(MapFeatureProfileLines, APointSetsEditSessionMovesTheComboToItsLayer)
{
    RegisterXYZPointsKvObjectClasses();
    auto *points = new TekKvXYZPoints(fx.Scene->KvRootObject());
    fx.Scene->KvRootObject()->AddChild(points);
    points->SetDisplayName(QStringLiteral("Picks"));
    std::vector<TekXYZPoint> start(1);
    start[0].Easting = 500050;
    start[0].Northing = 6200050;
    points->SetPoints(std::move(start));
    TekKvMapLayer *pointLayer = Map->CreateLayerObject(points);
    ASSERT_NE(pointLayer, nullptr);
    Window->UpdateLegend();
    auto *combo = Window->findChild<QComboBox *>(QStringLiteral("cboLayerSelected"));
    EXPECT_EQ(Window->FeatureEditing()->SelectedLayer(), Layer->GISLayer());
    Window->EditorStarting(points);
    // The combo's entries carry the layer's name as their data, and this identifies the layer
    // apart from the displayed caption.
    EXPECT_EQ(combo->currentData().toString(), pointLayer->GISLayer()->Name);
    // Only the combo moved; the layer follows at its refill.
    EXPECT_EQ(Window->FeatureEditing()->SelectedLayer(), Layer->GISLayer());
    Window->UpdateLegend();
    EXPECT_EQ(Window->FeatureEditing()->SelectedLayer(), pointLayer->GISLayer());
    // An edited object without a layer in the map: "(none)".
    auto *other = new TekKvXYZPoints(fx.Scene->KvRootObject());
    fx.Scene->KvRootObject()->AddChild(other);
    // This object was added to the scene but no layer was created for it, so the combo has nothing
    // to point to.
    Window->EditorStarting(other);
    EXPECT_EQ(combo->currentIndex(), 0);
}

// Goes the whole way from an empty file to a saved feature: the wizard creates the shape file, a
// polygon is digitized in it and ogrinfo reads the result.
TEST_F(MapFeatureEdits, ANewEmptyPolygonShapeFileTakesADigitizedFeature)
{
    Open();
    const QString shp = dir.filePath(QStringLiteral("digitized.shp"));
    // "Add Layer...": a new empty shape file of polygons, named through its save dialog.
    QString summary;
    // Replaces the handler that answers file name questions and keeps the former one, which is put
    // back after the wizard has closed. Returning true stands for a confirmed dialog.
    auto oldFile = SetFileNameUi([&](TFileNameQuestion &q) {
        EXPECT_EQ(q.Title, QStringLiteral("New External Shape File"));
        EXPECT_TRUE(q.Save);
        q.FileName = shp;
        return true;
    });
    QTimer::singleShot(0, qApp, [&] {
        auto *w = qobject_cast<TfKvMapAddLayerWizard *>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        w->rbTypeExternal->click();
        w->Wizard->NextButton()->click();
        ASSERT_EQ(w->Wizard->ActivePage(), TfKvMapAddLayerWizard::wpTypeExternal);
        EXPECT_FALSE(w->eExternalNew->isEnabled()) << "an existing file is the default";
        w->rbExternalNew->click();
        w->rbShapePolygons->click();
        // The button opens the save dialog, which the handler above answers with the path of the
        // new file.
        w->findChild<QToolButton *>(QStringLiteral("bExternalNew"))->click();
        w->Wizard->NextButton()->click();
        ASSERT_EQ(w->Wizard->ActivePage(), TfKvMapAddLayerWizard::wpFinish);
        // Read on the last page, before Finish closes the wizard and creates the file.
        summary = w->mFinish->toPlainText();
        w->Wizard->FinishButton()->click();
    });
    Trigger("aAddLayer");
    SetFileNameUi(oldFile);
    EXPECT_EQ(summary, QStringLiteral("A shape file will be created and added to the map:\n../digitized.shp\n"));
    ASSERT_EQ(Window->GIS()->ItemCount(), 2);
    auto *digitized = dynamic_cast<TkvGisLayerVector *>(Window->GIS()->Item(1));
    ASSERT_NE(digitized, nullptr);
    EXPECT_EQ(digitized->ShapeCount(), 0);
    const QString before =
        run(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-so"), QStringLiteral("-al"), shp});
    // The file exists and has its geometry type before it contains a single feature.
    EXPECT_TRUE(before.contains(QStringLiteral("Geometry: Polygon"))) << before.toStdString();
    EXPECT_TRUE(before.contains(QStringLiteral("Feature Count: 0"))) << before.toStdString();

    // The new layer chosen in the combo, a polygon digitized, the edits saved.
    auto *combo = Window->findChild<QComboBox *>(QStringLiteral("cboLayerSelected"));
    ASSERT_NE(combo, nullptr);
    const int item = combo->findText(digitized->Caption);
    // Entry 0 is "(none)" and -1 means not found, so a usable index is greater than 0.
    ASSERT_GT(item, 0) << digitized->Caption.toStdString();
    combo->setCurrentIndex(item);
    // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user, so the
    // signal is sent by hand.
    emit combo->activated(item);
    ASSERT_EQ(Window->FeatureEditing()->SelectedLayer(), digitized);
    Trigger("aEditAddFeature");
    // Two clicks and a double click give three vertices, the fewest that make a polygon; the
    // session above shows that two are rejected.
    const std::vector<std::pair<double, double>> corners{{500300, 6200000}, {500380, 6200000}, {500380, 6200080}};
    Click(corners[0].first, corners[0].second);
    Click(corners[1].first, corners[1].second);
    DoubleClick(corners[2].first, corners[2].second);
    ASSERT_EQ(digitized->ShapeCount(), 1);
    Trigger("aFileSaveEdits");
    const QString info = run(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), shp});
    EXPECT_TRUE(info.contains(QStringLiteral("Feature Count: 1"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Type: String (32.0)"))) << info.toStdString();
    // Either of the two widths is accepted for this field.
    EXPECT_TRUE(info.contains(QStringLiteral("Comment: String (254.0)"))
                || info.contains(QStringLiteral("Comment: String (255.0)")))
        << info.toStdString();
    // This file has no NAME field, so its one feature is filed under an empty name and is kept
    // because it has points. That is why it is read through begin() and not by a key.
    const auto rows = FeatureEditOgrRows(shp);
    ASSERT_EQ(rows.size(), 1u) << info.toStdString();
    for (const auto &[x, y] : corners)
        EXPECT_TRUE(FeatureEditHasPoint(rows.begin()->second.Points, MapOf(x, y))) << x << " " << y;
}
