// The property form of point sets: what each control loads from and writes
// into the set, the flags that decide what an apply rebuilds, the node grid,
// the ID track bar, the multi-edit mode, "Properties..." opening the form,
// and document planes added through its sub-objects frame surviving a
// project save and load.
#include "kvObjectEditors.h"
#include "SceneObjectFixtures.h"
#include "ProjectTestSupport.h"
#include "XYZPointsTestSupport.h"

#include "TestAnswers.h"
#include "kvBaseProject.h"
#include "kvClassRegistry.h"
#include "kvFilerEditor.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLabelFrames.h"
#include "kvSmallForms.h"
#include "kvSubObjectPlanes.h"
#include "kvSubObjectsFrame.h"
#include "kvXYZPoints.h"
#include "kvXYZPointsPropertyForm.h"
#include "kvXYZPointsRender.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace xyztest;

namespace {

// Hands point sets to the property form and checks what passes between the two. The usual path is
// that SetKvXYZPoints fills the controls, the test changes some of them, Apply writes them back
// and the set's own fields are then read. ApplyToObjects stands in for Apply where the rebuild
// flags must be seen before Apply has cleared them. TFormFixture supplies a set with three points,
// IDs and field names, and its Answers member collects the messages that the form shows. The last
// test builds a whole base project instead, because it saves and reloads a file.
struct TFormFixture
{
    kvtest::TAnswers Answers;
    scenetest::SceneFixture Fx;
    TekKvXYZPoints *Set = nullptr;
    TFormFixture()
    {
        Set = new TekKvXYZPoints(Fx.RootObject);
        Fx.RootObject->AddChild(Set);
        Set->SetSilentDisplayName(QStringLiteral("Picks"));
        SetPoints(*Set, {{10, 20, 5}, {11, 21, 6}, {12, 22, 7}});
        // The IDs are out of order and one occurs twice, so a list of unique IDs has to be both
        // sorted and freed of duplicates to read A, B.
        Set->Point(0).IDStr = QStringLiteral("B");
        Set->Point(1).IDStr = QStringLiteral("A");
        Set->Point(2).IDStr = QStringLiteral("B");
        // The name thick is in both lists on purpose: numeric choices such as the path field and
        // the label choice are filled from different lists and can share a name.
        Set->FieldNamesNum = QStringList({"thick", "depth", "value"});
        Set->FieldNamesLabel = QStringList({"name", "thick"});
    }
};

// Picks an entry by its text. A failed ASSERT_GE leaves only this helper, so the calling test goes
// on with the old selection and reports its own failure as well. setCurrentIndex does not emit
// activated, so tests that need the handler of a user's pick emit that signal themselves.
void SetCombo(QComboBox *ACombo, const QString &AText)
{
    const int i = ACombo->findText(AText);
    ASSERT_GE(i, 0) << AText.toStdString();
    ACombo->setCurrentIndex(i);
}

// Puts a new item into the cell whether or not one was there. The table takes ownership of the
// item and deletes the one it replaces, so a pointer to an earlier item of this cell must not be
// kept.
void SetCell(QTableWidget *AGrid, int ARow, int ACol, const QString &AText)
{
    AGrid->setItem(ARow, ACol, new QTableWidgetItem(AText));
}

} // namespace

// Every row: a control changed in the form and what "Apply" leaves in the set.
TEST(XYZPointsPropertyForm, ApplyWritesEachControlIntoTheSet)
{
    using F = TfKvXYZPointsEditor;
    using S = TekKvXYZPoints;
    // One row of the table: Change works on the controls only and Holds reads the set only, so a
    // row passes only if Apply carried the value across. Name is printed when it fails.
    struct Case
    {
        const char *Name;
        std::function<void(F &)> Change;
        std::function<bool(S &)> Holds;
    };
    const Case cases[] = {
        {"name", [](F &f) { f.leName->setText("Renamed"); }, [](S &s) { return s.DisplayName() == "Renamed"; }},
        {"remark", [](F &f) { f.mRemark->setPlainText("note"); }, [](S &s) { return s.Remark() == "note"; }},
        {"not editable", [](F &f) { f.cbEditorBlocked->setChecked(true); }, [](S &s) { return s.EditorBlocked(); }},
        {"simplify", [](F &f) { f.seSimplifyRadius->setValue(2.5); }, [](S &s) { return s.SimplifyRadius == 2.5; }},
        {"max distance", [](F &f) { f.sePointMaxDist->setValue(1234); }, [](S &s) { return s.PointMaxDist == 1234; }},
        {"sphere slices", [](F &f) { f.seSphereSlices->setValue(12); }, [](S &s) { return s.SphereSlices == 12; }},
        {"cone slices", [](F &f) { f.seConeSlices->setValue(5); }, [](S &s) { return s.ConeSlices == 5; }},
        {"simple dots",
         [](F &f) {
             // Both controls are changed in one row, since visibility and size end up in the same
             // simple-points object and neither may undo the other.
             f.cbPointsSimpleVisible->setChecked(false);
             f.sePointsSimpleSize->setValue(9);
         },
         [](S &s) { return !s.GLPointsSimple()->Visible() && s.GLPointsSimple()->PointSize() == 9; }},
        {"fit", [](F &f) { f.rbFit[5]->setChecked(true); },
         [](S &s) { return s.PointFitMode == TekXYZPointFitMode::pfmTopElevation; }},
        {"fit elevation", [](F &f) { f.seFitElevation->setValue(-7.5); },
         [](S &s) { return s.FitToElevation == -7.5; }},
        {"offset value", [](F &f) { f.seFitOffsetZ->setValue(3.25); }, [](S &s) { return s.PointOffsetZ == 3.25; }},
        {"scale mode", [](F &f) { f.rbScaleRelative->setChecked(true); },
         [](S &s) { return s.PointScaleMode == TekXYZPointScaleMode::psmRelative; }},
        {"scale factors",
         [](F &f) {
             f.seScaleX->setValue(1.5);
             f.seScaleY->setValue(2.5);
             // A QDoubleSpinBox rounds what it is given to its number of decimals. The exact
             // comparison with 0.12345 therefore also demands that the Z box keeps at least five
             // of them, where 1.5 and 2.5 would pass with one.
             f.seScaleZ->setValue(0.12345);
         },
         [](S &s) { return s.PointScaleX == 1.5 && s.PointScaleY == 2.5 && s.PointScaleZ == 0.12345; }},
        {"scale field", [](F &f) { SetCombo(f.cboScaleFieldY, "depth"); },
         [](S &s) { return s.PointScaleFieldY == "depth"; }},
        {"colour mode", [](F &f) { f.rbColorScale->setChecked(true); }, [](S &s) { return s.PointColorMode == 0; }},
        {"colour field", [](F &f) { SetCombo(f.cboColorField, "value"); },
         [](S &s) { return s.PointColorField == "value"; }},
        {"opacity", [](F &f) { f.seAlpha->setValue(0.5); },
         [](S &s) { return s.Material().FrontProperties().DiffuseAlpha() == 0.5f; }},
        {"line visible", [](F &f) { f.cbLineVisible->setChecked(true); }, [](S &s) { return s.GLLines()->Visible(); }},
        {"line width rounded", [](F &f) { f.seLineWidth->setValue(2.6); }, [](S &s) { return s.LinesWidth == 3; }},
        {"line type", [](F &f) { f.cboLineType->setCurrentIndex(1); }, [](S &s) { return s.LinesSplineMode == 1; }},
        {"antialiased",
         [](F &f) {
             EXPECT_EQ(f.cbLineAntialised->text(), QStringLiteral("Antialiased"));
             f.cbLineAntialised->setChecked(false);
         },
         [](S &s) { return !s.LinesAntiAliased; }},
        {"path field", [](F &f) { SetCombo(f.cboLinesPathID, "thick"); },
         [](S &s) { return s.LinesIDField == "thick"; }},
        {"label field", [](F &f) { SetCombo(f.cboLabelField, "name"); }, [](S &s) { return s.LabelField == "name"; }},
        {"profile sizes",
         [](F &f) {
             f.seProHSize->setValue(7);
             f.seProVSize->setValue(8);
         },
         [](S &s) { return s.ProHSize == 7 && s.ProVSize == 8; }},
        {"profile style", [](F &f) { f.cboProStyle->setCurrentIndex(7); }, [](S &s) { return s.ProStyle == 7; }},
        {"profile line",
         [](F &f) {
             // The style is written by index, not by caption: entry 3 of the combo must arrive as
             // ProLineStyle 3, so the order of the entries is part of what the set stores.
             f.cbProLineVisible->setChecked(true);
             f.seProLineWidth->setValue(4);
             f.cboProLineStyle->setCurrentIndex(3);
         },
         [](S &s) { return s.ProLineVisible && s.ProLineWidth == 4 && s.ProLineStyle == 3; }},
        {"label height negated", [](F &f) { f.seProLabelHeight->setValue(14); },
         [](S &s) { return s.ProLabelHeight == -14; }},
        {"projection label",
         [](F &f) {
             // Heights and offsets are treated differently. The height 9 is stored as -9, while
             // the offset keeps the sign it was typed with, so -4 stays -4.
             f.cbProLabelProj->setChecked(true);
             f.seProLabelProjHeight->setValue(9);
             f.seProLabelProjOffset->setValue(-4);
         },
         [](S &s) { return s.ProLabelProj && s.ProLabelProjHeight == -9 && s.ProLabelProjOffset == -4; }},
        {"offset direction", [](F &f) { f.rbProLabelOffsetDir[3]->setChecked(true); },
         [](S &s) { return s.ProLabelOffsetDir == TekXYZLabelOffsetDir::podRight; }},
        {"orientation", [](F &f) { f.rbProLabelVertical->setChecked(true); },
         [](S &s) { return s.ProLabelOrientation == TekXYZLabelOrientation::ploVertical; }},
        {"top plot",
         [](F &f) {
             // Two separate values come from this pair of controls: the check box switches the top
             // plot on and the radio button chooses its side.
             f.cbIsTopPlot->setChecked(true);
             f.rbTopPlotLeft->setChecked(true);
         },
         [](S &s) { return s.IsTopPlot() && s.IsTopPlotLeft(); }},
        {"snap settings",
         [](F &f) {
             // These controls sit in a frame of their own inside the form. The form's Apply has to
             // reach into that frame too, or its values would be lost.
             f.frInterpretation->seSnapSTD->setValue(0.5);
             f.frInterpretation->leSnapPrefix->setText("K");
         },
         [](S &s) { return s.SnapSTD == 0.5 && s.SnapPrefix == "K"; }},
    };
    // Each row gets a new set and a new form, so a value left by one row cannot make a later one
    // pass.
    for (const Case &c : cases) {
        TFormFixture fx;
        TfKvXYZPointsEditor form;
        form.SetKvXYZPoints(fx.Set);
        // The change comes after SetKvXYZPoints, which fills the controls from the set and would
        // overwrite anything entered earlier.
        c.Change(form);
        form.Apply();
        EXPECT_TRUE(c.Holds(*fx.Set)) << c.Name;
    }
}

// The opposite direction to the test above: values are put into the set first and the controls
// must show them. The set is prepared before the form gets it, because the controls are filled at
// that moment.
TEST(XYZPointsPropertyForm, ControlsShowTheSet)
{
    TFormFixture fx;
    TekKvXYZPoints &s = *fx.Set;
    s.PointType = pskCone;
    s.PointMaxDist = 777;
    s.PointScaleFieldZ = QStringLiteral("value");
    // A field name that is missing from the set's numeric list has no entry to select. The combo
    // must then show its first entry and not stay empty or keep some other choice.
    s.PointScaleFieldX = QStringLiteral("not a field");
    s.PointOffsetZMode = TekXYZPointOffsetMode::pomParameter;
    s.PointOffsetZField = QStringLiteral("depth");
    // Label heights are negative in the set and positive in the form. Here -13 shows as 13, and
    // the apply test turns 14 into -14, so the sign must be flipped in both directions.
    s.ProLabelHeight = -13;
    s.ProLabelProjHeight = -6;
    s.LinesSplineMode = 5;
    s.SetIsTopPlotLeft(false);
    TfKvXYZPointsEditor form;
    form.SetKvXYZPoints(&s);
    EXPECT_EQ(form.leName->text(), QStringLiteral("Picks"));
    EXPECT_EQ(form.cboPointType->currentText(), QStringLiteral("Cone"));
    EXPECT_EQ(form.sePointMaxDist->value(), 777);
    EXPECT_EQ(form.cboScaleFieldZ->currentText(), QStringLiteral("value"));
    EXPECT_EQ(form.cboScaleFieldX->currentText(), QStringLiteral("(none)")); // absent: the first item
    EXPECT_TRUE(form.rbOffsetZModeParameter->isChecked());
    EXPECT_EQ(form.cboOffsetZField->currentText(), QStringLiteral("depth"));
    EXPECT_EQ(form.seProLabelHeight->value(), 13);
    EXPECT_EQ(form.seProLabelProjHeight->value(), 6);
    EXPECT_EQ(form.cboLineType->currentText(), QStringLiteral("Lines"));
    EXPECT_TRUE(form.rbTopPlotRight->isChecked());
    // The caption ends in a blank, and the comparison is exact, so trimming the text would fail
    // here.
    EXPECT_EQ(form.rbTopPlotRight->text(), QStringLiteral("Right "));
    // The set has two label fields, name and thick. The third entry is the one the form adds for
    // itself.
    EXPECT_EQ(form.cboLabelField->count(), 3);
    EXPECT_EQ(form.pcMain->currentWidget(), form.tsGeneral);
    QStringList tabs;
    for (int i = 0; i < form.pcMain->count(); ++i)
        tabs << form.pcMain->tabText(i);
    // Both the captions and their order are fixed here, so a page that is added, moved or renamed
    // needs this list changed with it.
    EXPECT_EQ(tabs, QStringList({"General", "Data", "Geometry", "Fit", "Scale", "Material", "Line", "Labels", "Profile",
                                 "Interpretation"}));
    EXPECT_EQ(form.tsProfile->objectName(), QStringLiteral("tsProfile"));
}

// Checks which changes make the form ask for new shapes or new data. ApplyToObjects writes the
// controls and leaves the flags standing so that they can be read; Apply finishes the job and
// leaves MustUpdatePoints false. Each step therefore ends with Apply before the next change is
// made.
TEST(XYZPointsPropertyForm, RebuildFlagsFollowWhatChanged)
{
    TFormFixture fx;
    TfKvXYZPointsEditor form;
    form.SetKvXYZPoints(fx.Set);
    // Renaming neither reads the data again nor drops the shapes.
    form.leName->setText(QStringLiteral("Other"));
    form.ApplyToObjects();
    EXPECT_FALSE(form.FieldChanged());
    EXPECT_FALSE(form.MustUpdatePoints());
    form.Apply();
    // The point type drops all shapes once; a second apply does not.
    form.cboPointType->setCurrentIndex(pskSphere);
    form.ApplyToObjects();
    EXPECT_TRUE(form.MustUpdatePoints());
    form.Apply();
    EXPECT_FALSE(form.MustUpdatePoints());
    // Nothing was changed since the last Apply. The form must compare with the value now in the
    // set, because raising the flag for each apply would rebuild all shapes without need.
    form.ApplyToObjects();
    EXPECT_FALSE(form.MustUpdatePoints());
    // So do the maximum distance and the 3D objects' visibility.
    form.sePointMaxDist->setValue(5);
    form.ApplyToObjects();
    EXPECT_TRUE(form.MustUpdatePoints());
    form.Apply();
    // The box is set to the opposite of what the set has now, which makes this a real change
    // whatever the default is.
    form.cbPointsVisible->setChecked(!fx.Set->GLPoints()->Visible());
    form.ApplyToObjects();
    EXPECT_TRUE(form.MustUpdatePoints());
    // Picking a field asks for a refresh and marks the data.
    form.Apply();
    form.cboColorField->setCurrentIndex(2);
    // Setting the index in code does not emit activated, and the message and the data flag hang on
    // that signal. It is emitted by hand to act like a user's pick.
    emit form.cboColorField->activated(2);
    EXPECT_TRUE(form.FieldChanged());
    EXPECT_TRUE(fx.Answers.Texts.contains(QStringLiteral("When selecting a field you may need to refresh data")));
}

// Each block has a form of its own on the same set. What one block applies is still in the set
// when the next begins, so the second block first resets the point type and the fit mode.
TEST(XYZPointsPropertyForm, FitAndOffsetRules)
{
    TFormFixture fx;
    {
        // Freeform has no top or bottom: the fit falls back to the point elevation.
        fx.Set->PointFitMode = TekXYZPointFitMode::pfmTopSurface;
        TfKvXYZPointsEditor form;
        form.SetKvXYZPoints(fx.Set);
        form.cboPointType->setCurrentIndex(9);
        // The fallback runs as soon as the type is picked, before any apply: the radio buttons and
        // GeometryChanged are checked while the set itself still has the old mode.
        emit form.cboPointType->activated(9);
        EXPECT_TRUE(form.rbFit[0]->isChecked());
        EXPECT_FALSE(form.rbFit[2]->isEnabled());
        EXPECT_TRUE(form.GeometryChanged());
        form.Apply();
        EXPECT_EQ(fx.Set->PointFitMode, TekXYZPointFitMode::pfmPointElevation);
    }
    {
        // A mode without a radio checks none and is kept.
        fx.Set->PointType = pskCube;
        // No radio button stands for this mode. Apply must then leave the set's value alone;
        // taking the lack of a checked button for the first entry would silently change the fit.
        fx.Set->PointFitMode = TekXYZPointFitMode::pfmCenterField;
        TfKvXYZPointsEditor form;
        form.SetKvXYZPoints(fx.Set);
        for (QRadioButton *r : form.rbFit)
            EXPECT_FALSE(r->isChecked());
        form.Apply();
        EXPECT_EQ(fx.Set->PointFitMode, TekXYZPointFitMode::pfmCenterField);
    }
    {
        TfKvXYZPointsEditor form;
        form.SetKvXYZPoints(fx.Set);
        form.rbOffsetZModeParameter->setChecked(true);
        SetCombo(form.cboOffsetZField, QStringLiteral("depth"));
        form.Apply();
        EXPECT_EQ(fx.Set->PointOffsetZMode, TekXYZPointOffsetMode::pomParameter);
        EXPECT_EQ(fx.Set->PointOffsetZField, QStringLiteral("depth"));
        // Going back to a fixed offset also has to clear the field name in the set, even though
        // the combo was last set to depth. A name left behind would no longer belong to the mode.
        form.rbOffsetZModeFixed->setChecked(true);
        form.Apply();
        EXPECT_EQ(fx.Set->PointOffsetZMode, TekXYZPointOffsetMode::pomFixed);
        EXPECT_TRUE(fx.Set->PointOffsetZField.isEmpty());
    }
}

// Follows the node grid through its life: adding rows, applying them as an outline, writing and
// reading a file, and renumbering. Column 0 holds the row number, columns 1 and 2 the X and Y
// texts. The steps build on one another, so their order matters.
TEST(XYZPointsPropertyForm, NodeGridAndItsFiles)
{
    TFormFixture fx;
    QTemporaryDir dir;
    TfKvXYZPointsEditor form;
    form.SetKvXYZPoints(fx.Set);
    QTableWidget *g = form.sgNodes;
    EXPECT_EQ(g->rowCount(), 1); // one empty row without nodes
    form.NodesAdd();
    // The grid starts with one empty row, so two additions make three rows and the last is
    // numbered 3.
    form.NodesAdd();
    ASSERT_EQ(g->rowCount(), 3);
    EXPECT_EQ(g->item(2, 0)->text(), QStringLiteral("3"));
    // An empty cell ends the outline.
    SetCell(g, 0, 1, "1");
    SetCell(g, 0, 2, "2");
    // Row 1 gets a Y but no X. Apply stops at that row, so only the node (1, 2) is stored and the
    // complete row (3, 4) after the gap is left out.
    SetCell(g, 1, 2, "5");
    SetCell(g, 2, 1, "3");
    SetCell(g, 2, 2, "4");
    EXPECT_TRUE(form.GeometryChanged());
    form.Apply();
    ASSERT_EQ(fx.Set->ExtrusionNodes().Count(), 1);
    EXPECT_EQ(fx.Set->ExtrusionNodes().GetItem(0)->Easting(), 1);
    // Export writes "X;Y" and the rows that convert, with a point.
    SetCell(g, 1, 1, "2.5");
    const QString out = dir.filePath(QStringLiteral("nodes.csv"));
    ASSERT_TRUE(form.ExportNodes(out));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(f.readAll()), QStringLiteral("X;Y\n1;2\n2.5;5\n3;4\n"));
    // The file is closed before the import opens the same path again.
    f.close();
    // Import reads it back through the schema.ini beside it.
    QFile ini(dir.filePath(QStringLiteral("schema.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The section carries the name of the file it describes. It tells the reader that fields are
    // split at semicolons, that the decimal sign is a point and that the first line holds names,
    // so four lines of text give three rows.
    ini.write("[nodes.csv]\r\nFormat=Delimited(;)\r\nDecimalSymbol=.\r\nColNameHeader=True\r\n");
    ini.close();
    // The grid is emptied so that the three rows found afterwards can only come from the file.
    g->setRowCount(0);
    ASSERT_TRUE(form.ImportNodes(out));
    ASSERT_EQ(g->rowCount(), 3);
    // Import writes the value with two decimals: the file has 2.5 and the cell shows 2.50. Compare
    // the numbers and not the texts if the format is changed.
    EXPECT_EQ(g->item(1, 1)->text(), QStringLiteral("2.50"));
    EXPECT_EQ(g->item(1, 0)->text(), QStringLiteral("2"));
    form.Apply();
    EXPECT_EQ(fx.Set->ExtrusionNodes().Count(), 3);
    EXPECT_FALSE(form.ImportNodes(dir.filePath(QStringLiteral("missing.csv"))));
    // Delete and insert renumber.
    g->setCurrentCell(0, 1);
    form.NodesDelete();
    form.NodesInsert();
    ASSERT_EQ(g->rowCount(), 3);
    EXPECT_EQ(g->item(2, 0)->text(), QStringLiteral("3"));
}

// Covers the choice of a single ID for the lines. Positions on the bar count from 1 while the list
// counts from 0, so with the IDs A and B position 2 means B.
TEST(XYZPointsPropertyForm, IDTrackBarAndUnitLabel)
{
    TFormFixture fx;
    TfKvXYZPointsEditor form;
    form.SetKvXYZPoints(fx.Set);
    EXPECT_EQ(form.UniqueIDs(), QStringList({"A", "B"}));
    form.cbLinesSeparate->setChecked(true);
    // A click is used instead of setChecked because it also emits clicked, as a user's click
    // would.
    form.cbLimitByID->click();
    form.SetIDIndex(2);
    EXPECT_EQ(form.lIDValue->text(), QStringLiteral("B"));
    // One step back from position 2 gives position 1 and thus A. Apply then stores both the index
    // 1 and the text A in the set.
    form.bIDPrev->click();
    EXPECT_EQ(form.lIDValue->text(), QStringLiteral("A"));
    form.Apply();
    EXPECT_TRUE(fx.Set->LinesLimitByID);
    EXPECT_EQ(fx.Set->LinesLimitIDIndex, 1);
    EXPECT_EQ(fx.Set->LinesLimitID, QStringLiteral("A"));
    // One ID: the bar still runs from 1 to 2, and position 2 shows nothing.
    for (int i = 0; i < fx.Set->PointCount(); ++i)
        fx.Set->Point(i).IDStr = QStringLiteral("Only");
    // The IDs were changed behind the form's back, so the controls must be filled again before the
    // bar can know that one ID is left.
    form.InitControls();
    EXPECT_EQ(form.tbIDIndex->minimum(), 1);
    EXPECT_EQ(form.tbIDIndex->maximum(), 2);
    form.SetIDIndex(2);
    EXPECT_TRUE(form.lIDValue->text().isEmpty());
    // Switching the limit off shows every point again.
    fx.Set->Point(1).Visible = false;
    form.cbLimitByID->click();
    EXPECT_TRUE(fx.Set->Point(1).Visible);
    // Filled again and again, the radius label has one unit.
    form.InitControls();
    form.InitControls();
    const QString label = form.lSimplifyRadius->text();
    EXPECT_TRUE(label.startsWith(QStringLiteral("Simplify Radius: ")));
    // The unit has to be added to a fixed caption. Adding it to the label's current text would
    // make the text grow with each call of InitControls.
    EXPECT_EQ(label.count(QStringLiteral("Simplify Radius:")), 1);
    EXPECT_EQ(label, QStringLiteral("Simplify Radius: ") + ProjectSettings()->UnitHandling().RadiusLabel());
}

// In multi-edit mode one form works on a list of sets, and Apply writes only the page being shown.
// The second set starts with values unlike the first set's, which shows both that the shown page
// reaches it and that the other pages do not.
TEST(XYZPointsPropertyForm, MultiEditAppliesThePageShownToEverySet)
{
    TFormFixture fx;
    auto *second = new TekKvXYZPoints(fx.Fx.RootObject);
    fx.Fx.RootObject->AddChild(second);
    second->SetSilentDisplayName(QStringLiteral("Second"));
    second->PointScaleX = 99;
    second->ProHSize = 9;
    TfKvXYZPointsEditor form(nullptr, true);
    form.SetKvXYZPointsList({fx.Set, second});
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Multiple XYZ Points (2)"));
    // The first set of the list is the one that the form takes as its own and returns here.
    EXPECT_EQ(form.KvXYZPoints(), fx.Set);
    EXPECT_FALSE(form.pcMain->isTabVisible(form.pcMain->indexOf(form.tsData)));
    EXPECT_TRUE(form.bOK->isHidden());
    form.pcMain->setCurrentWidget(form.tsScale);
    EXPECT_EQ(form.bApply->text(), QStringLiteral("Apply Prop. for this Tab: Scale"));
    form.seScaleX->setValue(4.5);
    // Changes on pages that are not shown. The profile size must stay 9 in the second set and both
    // names must stay as they were, although the controls hold other values when Apply runs.
    form.seProHSize->setValue(3);
    form.leName->setText(QStringLiteral("Not applied"));
    form.Apply();
    for (TekKvXYZPoints *s : {fx.Set, second})
        EXPECT_EQ(s->PointScaleX, 4.5);
    EXPECT_EQ(second->ProHSize, 9);
    EXPECT_EQ(second->DisplayName(), QStringLiteral("Second"));
    EXPECT_EQ(fx.Set->DisplayName(), QStringLiteral("Picks"));
}

// Without a dataset to read from, the refresh has to stop before it touches the points. It also
// brings up the data page, where the missing dataset would be chosen.
TEST(XYZPointsPropertyForm, RefreshIsRefusedWithoutAnOnlineDataset)
{
    TFormFixture fx;
    TfKvXYZPointsEditor form;
    form.SetKvXYZPoints(fx.Set);
    form.bRefresh->click();
    EXPECT_EQ(form.pcMain->currentWidget(), form.tsData);
    // An assertion and not an expectation, because last() on an empty list is not allowed.
    ASSERT_FALSE(fx.Answers.Texts.isEmpty());
    EXPECT_EQ(fx.Answers.Texts.last(), QStringLiteral("Could not find tabular dataset!"));
    EXPECT_EQ(fx.Set->PointCount(), 3); // nothing read
}

TEST(XYZPointsPropertyForm, PropertiesOpensTheForm)
{
    TFormFixture fx;
    // The table of editor factories is shared by the whole test program. The entry found here is
    // kept and registered again at the end, so later tests see the editor they had before.
    const TekKvEditorFactory previous = KvObjectEditors().Factory(QStringLiteral("TekKvXYZPoints"));
    InstallXYZPointsPropertyForm();
    fx.Set->ShowEditor();
    // A QPointer turns null when its widget is deleted. That lets the test see that closing really
    // destroys the form, and it cannot be left pointing at freed memory.
    QPointer<TfKvXYZPointsEditor> form;
    // The form is found among the application's windows by its type and by the set it edits, so
    // forms of other sets are passed over.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = dynamic_cast<TfKvXYZPointsEditor *>(w); f && f->KvXYZPoints() == fx.Set)
            form = f;
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle().left(10), QStringLiteral("XYZ Points"));
    EXPECT_EQ(form->leName->text(), QStringLiteral("Picks"));
    // A second "Properties..." brings the same form up.
    fx.Set->ShowEditor();
    int count = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = dynamic_cast<TfKvXYZPointsEditor *>(w); f && f->KvXYZPoints() == fx.Set)
            ++count;
    EXPECT_EQ(count, 1);
    // The node grid starts with a narrow "#" column; the widths the user gives
    // its columns, "#" included, come back with the next form.
    EXPECT_EQ(form->sgNodes->columnWidth(0), 30);
    // Three different widths, so that columns swapped on saving or loading would be noticed.
    form->sgNodes->setColumnWidth(0, 44);
    form->sgNodes->setColumnWidth(1, 123);
    form->sgNodes->setColumnWidth(2, 77);
    form->close();
    QApplication::processEvents();
    // Deletion by deleteLater waits for an event that processEvents does not deliver outside a
    // running event loop. Sending the DeferredDelete events directly makes the form go away now,
    // before it is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form);
    fx.Set->ShowEditor();
    // The form found now is a new object, so the widths it shows were kept somewhere outside the
    // closed one.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = dynamic_cast<TfKvXYZPointsEditor *>(w); f && f->KvXYZPoints() == fx.Set)
            form = f;
    ASSERT_TRUE(form);
    EXPECT_EQ(form->sgNodes->columnWidth(0), 44);
    EXPECT_EQ(form->sgNodes->columnWidth(1), 123);
    EXPECT_EQ(form->sgNodes->columnWidth(2), 77);
    form->close();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form);
    KvObjectEditors().Register(QStringLiteral("TekKvXYZPoints"), previous);
}

// Adds two planes with the form's own action, saves the project, empties the scene and loads it
// again. It does not use TFormFixture, since a base project with an objects group and registered
// classes is needed for the file. The classes are registered first because the set is created by
// its class name.
TEST(XYZPointsPropertyForm, PlanesAddedThroughTheFrameSurviveAProject)
{
    kvtest::TAnswers answers;
    scenetest::SceneFixture fx;
    RegisterBaseKvObjectClasses();
    RegisterXYZPointsKvObjectClasses();
    RegisterSubObjectPlaneClasses();
    CreateBaseProject(fx.Scene.get(), true, false, false, false, false, true,
                      TqmExtent(500000, 520000, 6100000, 6120000));
    TekKvObject *root = pointsformtest::ObjectsGroup(fx.Scene.get());
    ASSERT_NE(root, nullptr);
    auto *set = dynamic_cast<TekKvXYZPoints *>(CreateKvObjectByClassName(QStringLiteral("TekKvXYZPoints"), root));
    ASSERT_NE(set, nullptr);
    root->AddChild(set);
    {
        // The form lives only in this block. It has to be gone before the scene is emptied,
        // because that deletes the set it is working on.
        TfKvXYZPointsEditor form;
        form.SetKvXYZPoints(set);
        ASSERT_EQ(form.frSubObjects->parentWidget(), form.tsGeneral);
        form.frSubObjects->aAddPlaneDoc->trigger();
        // Adding a plane opens its editor as a window of its own. It is closed by object name so
        // that it does not stay open on a plane that is deleted later.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("fSubObjectPlaneDocEditor"))
                w->close();
        ASSERT_EQ(set->SubObjects()->Count(), 1);
        // Adding a plane alone marks the points for a rebuild; no Apply has been called yet.
        EXPECT_TRUE(form.MustUpdatePoints());
        auto *doc = dynamic_cast<TekSubObjectPlaneDoc *>(set->SubObjects()->Items(0));
        ASSERT_NE(doc, nullptr);
        doc->SetDisplayName(QStringLiteral("Logs"));
        doc->FieldURL = QStringLiteral("FILE");
        doc->FieldZMax = QStringLiteral("TOP");
        doc->ProfilePositionH = TekSubPlanePositionH::spphLeft;
        doc->GeometryOffsetH = 5;
        form.frSubObjects->aAddPlaneDoc->trigger();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("fSubObjectPlaneDocEditor"))
                w->close();
        ASSERT_EQ(set->SubObjects()->Count(), 2);
        // One plane is switched off and the other left on, so the reloaded flags must differ. A
        // loader that gave both the same default would fail.
        set->SubObjects()->Items(1)->SetActive(false);
    }
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("planes.kvmod"));
    TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    ASSERT_TRUE(filer->Save(file, false)) << filer->LastError().toStdString();
    // From here on set points to a deleted object. The sets are fetched again from the manager
    // after loading.
    DeleteAllSceneObjects(fx.Scene.get());
    ASSERT_TRUE(filer->Load(file)) << filer->LastError().toStdString();
    const auto sets = TekKalvoraManager::GetKvObjectsOf<TekKvXYZPoints>();
    ASSERT_EQ(sets.size(), 1u);
    TekSubObjects *subs = sets[0]->SubObjects();
    ASSERT_EQ(subs->Count(), 2);
    auto *doc = dynamic_cast<TekSubObjectPlaneDoc *>(subs->Items(0));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->DisplayName(), QStringLiteral("Logs"));
    EXPECT_EQ(doc->FieldURL, QStringLiteral("FILE"));
    EXPECT_EQ(doc->FieldZMax, QStringLiteral("TOP"));
    EXPECT_EQ(doc->ProfilePositionH, TekSubPlanePositionH::spphLeft);
    EXPECT_EQ(doc->GeometryOffsetH, 0);
    EXPECT_TRUE(doc->Active());
    EXPECT_FALSE(subs->Items(1)->Active());
    // The two planes must still be told apart after loading, so their IDs may not both fall back
    // to one value.
    EXPECT_NE(subs->Items(0)->SubObjectID(), subs->Items(1)->SubObjectID());
    // The reloaded set's form lists them.
    TfKvXYZPointsEditor form;
    form.SetKvXYZPoints(sets[0]);
    EXPECT_EQ(form.frSubObjects->clbSubObjects->count(), 2);
}
