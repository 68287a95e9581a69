// The material editor on several materials, its pages and permissions; the
// label frames' enabling rule and write-back; the well dataset dialog's
// condition-text codec and its check of missing table names.
#include "kvLabelFrames.h"
#include "kvLabels.h"
#include "kvMaterialEditor.h"
#include "kvWellDatasetDialog.h"
#include "kvDatasetManager.h"
#include "kvKalvoraSettings.h"
#include "kvSourceADO.h"
#include "kvSqlConnection.h"
#include "scene/kvGLMaterial.h"

#include "TestAnswers.h"
#include "kvModalSteps.h"
#include "qmFontDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

#include <QGroupBox>

#include <gtest/gtest.h>

namespace {

// Three materials start with different looks and only the first in the list, a, is loaded into the
// controls. OK then copies that look over all three. b's texture mode differs on purpose: it would
// still read tmReplace if only the first material were written.
TEST(MaterialEditorTest, OkWritesTheFirstMaterialsLookIntoAllInListOrder)
{
    TGLMaterial a, b, c;
    a.SetBlendingMode(TBlendingMode::bmTransparency);
    a.FrontProperties().SetDiffuse(clRed);
    a.FrontProperties().SetDiffuseAlpha(0.25f);
    a.SetNoLighting(true);
    a.Texture().SetTextureMode(TGLTextureMode::tmBlend);
    b.Texture().SetTextureMode(TGLTextureMode::tmReplace);
    TfKalvoraMaterialEditor editor;
    editor.Materials().Add(&a);
    editor.Materials().Add(&b);
    editor.Materials().Add(&c);
    std::vector<TGLMaterial *> seen;
    int applied = 0;
    editor.OnApply = [&](TfKalvoraMaterialEditor *) { ++applied; };
    editor.InitControls();
    // The combo box works by position in its list: bmTransparency is entry 1. The alpha 0.25 has
    // an exact binary form, so it survives the step from float to double and can be compared
    // without a tolerance.
    EXPECT_EQ(editor.cbBlending->currentIndex(), 1);
    EXPECT_FALSE(editor.cbLighting->isChecked());
    EXPECT_DOUBLE_EQ(editor.seFrontAlpha->value(), 0.25);
    EXPECT_EQ(editor.PanelColor(1), clRed);
    editor.bOK->click();
    // OnApply fires once for the whole OK, not once for each of the three materials.
    EXPECT_EQ(applied, 1);
    for (TGLMaterial *m : {&a, &b, &c}) {
        EXPECT_EQ(m->BlendingMode(), TBlendingMode::bmTransparency);
        EXPECT_TRUE(m->NoLighting());
        EXPECT_FLOAT_EQ(m->FrontProperties().DiffuseAlpha(), 0.25f);
        EXPECT_EQ(m->Texture().TextureMode(), TGLTextureMode::tmBlend);
    }
}

// a and b disagree on the texture mode, so any write from the page left out by SetPages would turn
// b from tmReplace into tmBlend.
TEST(MaterialEditorTest, HiddenPagesAreNotWrittenAndPermissionsDisableTheirControls)
{
    TGLMaterial a, b;
    a.Texture().SetTextureMode(TGLTextureMode::tmBlend);
    b.Texture().SetTextureMode(TGLTextureMode::tmReplace);
    b.Texture().SetDisabled(false);
    TfKalvoraMaterialEditor editor;
    editor.Materials().Add(&a);
    editor.Materials().Add(&b);
    // The page set is chosen before InitControls fills the controls. The texture page is not among
    // the three, which is what protects b's texture below.
    editor.SetPages({TMaterialPages::mpGeneral, TMaterialPages::mpFront, TMaterialPages::mpBack});
    editor.InitControls();
    EXPECT_EQ(editor.PageControl()->count(), 3);
    editor.Apply();
    EXPECT_EQ(b.Texture().TextureMode(), TGLTextureMode::tmReplace);
    EXPECT_FALSE(b.Texture().Disabled());

    // Permissions can be withdrawn after InitControls and act on the controls at once. Colour and
    // alpha are separate: the first call locks the six colour buttons and panels but leaves the
    // alpha box usable until the second.
    editor.SetAllowColor(false);
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(editor.ColorButton(i)->isEnabled());
        EXPECT_FALSE(editor.ColorPanel(i)->isEnabled());
    }
    EXPECT_TRUE(editor.seFrontAlpha->isEnabled());
    editor.SetAllowAlpha(false);
    EXPECT_FALSE(editor.seFrontAlpha->isEnabled());
    EXPECT_FALSE(editor.seBackAlpha->isEnabled());
}

// A mode without an entry in the combo box shows as index -1. Apply has to read -1 as "leave the
// material's value alone"; converting it back to a mode would lose bmCustom, even though the user
// touched nothing.
TEST(MaterialEditorTest, AnOrdinalBeyondTheListIsKept)
{
    TGLMaterial a;
    a.SetBlendingMode(TBlendingMode::bmCustom);
    a.Texture().SetTextureMode(TGLTextureMode::tmAdd);
    TfKalvoraMaterialEditor editor;
    editor.Materials().Add(&a);
    editor.InitControls();
    EXPECT_EQ(editor.cbBlending->currentIndex(), -1);
    editor.Apply();
    EXPECT_EQ(a.BlendingMode(), TBlendingMode::bmCustom);
    EXPECT_EQ(a.Texture().TextureMode(), TGLTextureMode::tmAdd);
}

TEST(LabelFramesTest, VisibleRuleAndRotationAngle)
{
    // The frame keeps a plain pointer to the settings, so they are declared before it and outlive
    // it. InitControls loads them into the controls and ReadControls later writes the controls
    // back.
    TekKvLabelTopSettings s;
    s.Visible = true;
    s.Rotate = false;
    s.FontStyles = {TFontStyle::fsBold};
    s.Oblique = 15;
    TfrKalvoraLabelTop frame;
    frame.Settings = &s;
    frame.InitControls();
    // isHidden() is asked because the frame itself is never shown: it reports an explicit hide,
    // whereas isVisible() would be false for every child here.
    EXPECT_TRUE(frame.cbEndNodesOnly->isHidden());
    EXPECT_TRUE(frame.seDirection->isEnabled());
    // Rotate starts off, so this click turns it on. A label that turns by itself has no fixed
    // direction, so only the direction box goes grey and the extrusion box stays enabled.
    frame.cbRotate->click();
    EXPECT_FALSE(frame.seDirection->isEnabled());
    EXPECT_TRUE(frame.seExtrusion->isEnabled());
    int fired = 0;
    // The frame passes its check box as the sender, not itself, so a handler can tell which
    // control was clicked.
    frame.OnVisibleClick = [&](QObject *ASender) {
        EXPECT_EQ(ASender, frame.cbVisible);
        ++fired;
    };
    // Visible starts on, so the first click hides the labels and disables everything but the check
    // box itself, which must stay usable to turn them on again. The second click may not simply
    // enable all: the direction box still depends on Rotate.
    frame.cbVisible->click();
    EXPECT_EQ(fired, 1);
    for (QWidget *w : std::initializer_list<QWidget *>{frame.seExtrusion, frame.seMaxDist, frame.cbHorizontal,
                                                       frame.bFont, frame.cbRotate, frame.seDirection})
        EXPECT_FALSE(w->isEnabled());
    EXPECT_TRUE(frame.cbVisible->isEnabled());
    frame.cbVisible->click();
    EXPECT_TRUE(frame.seExtrusion->isEnabled());
    EXPECT_FALSE(frame.seDirection->isEnabled()); // still rotating toward the camera

    // Write-back keeps the hidden end-nodes state and the chosen font.
    frame.TakeFont(QFont(QStringLiteral("DejaVu Serif")), clRed);
    // ReadControls goes from the controls to the settings. The plain font taken just before
    // replaces the whole style set, so the bold set at the start is gone, while Oblique keeps its
    // 15 because the font does not touch it.
    frame.ReadControls();
    EXPECT_TRUE(s.EndNodesOnly);
    EXPECT_TRUE(s.Rotate);
    EXPECT_EQ(s.FontName, "DejaVu Serif");
    EXPECT_TRUE(s.FontStyles.isEmpty());
    EXPECT_EQ(s.Color, clRed);
    EXPECT_DOUBLE_EQ(s.Oblique, 15);
}

namespace {
// The "Font" button of a label frame, answered as a user: the dialog has no
// size choice (the text height is the label's size), starts at the frame's
// font and the colour panel's colour, and hands the chosen colour back to the
// panel; underline and strike-out are label styles.
template <typename TFrame, typename TSettings> void ChooseLabelFontThroughTheDialog()
{
    TSettings s;
    s.Visible = true;
    s.FontName = QStringLiteral("DejaVu Sans");
    s.FontStyles = {TFontStyle::fsItalic};
    s.Color = clBlue;
    TFrame frame;
    frame.Settings = &s;
    frame.InitControls();
    // click() does nothing on a disabled button, so without this stop the dialog would never open
    // and the later checks would fail for an unclear reason.
    ASSERT_TRUE(frame.bFont->isEnabled());
    bool asked = false;
    // The steps are set up before the click because click() returns only after the modal dialog
    // has closed. The step answers false for a widget that is not the font dialog and true once it
    // has pressed OK.
    kvtest::TModalSteps steps({[&](QWidget *w) {
        auto *d = qobject_cast<TqmFontDialog *>(w);
        if (!d)
            return false;
        asked = true;
        EXPECT_FALSE(d->seSize->isVisible());
        EXPECT_TRUE(d->cbColor->isVisible());
        EXPECT_TRUE(d->chkUnderline->isVisible());
        EXPECT_TRUE(d->chkStrikeOut->isVisible());
        EXPECT_EQ(d->cbFontName->currentText(), QStringLiteral("DejaVu Sans"));
        EXPECT_EQ(d->cbFontStyle->currentText(), QStringLiteral("Italic"));
        EXPECT_EQ(d->cbColor->currentText(), QStringLiteral("Blue"));
        d->cbFontName->setCurrentText(QStringLiteral("DejaVu Serif"));
        // The style list replaces italic with bold, and the underline comes from its own check
        // box. Together they give the set {fsBold, fsUnderline} expected below, with no italic
        // left over.
        d->cbFontStyle->setCurrentIndex(d->cbFontStyle->findText(QStringLiteral("Bold")));
        d->chkUnderline->setChecked(true);
        d->cbColor->setCurrentIndex(d->cbColor->findText(QStringLiteral("Maroon")));
        d->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        return true;
    }});
    frame.bFont->click();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(steps.Done());
    // The chosen font is checked in the settings, so the frame must write its state back first.
    frame.ReadControls();
    EXPECT_EQ(s.FontName, QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(s.FontStyles, TFontStyles({TFontStyle::fsBold, TFontStyle::fsUnderline}));
    EXPECT_EQ(s.Color, kv::rgbColor(128, 0, 0)) << "the colour panel takes the font's colour";

    // Cancel leaves font and colour as they were.
    kvtest::TModalSteps cancel({[&](QWidget *w) {
        auto *d = qobject_cast<TqmFontDialog *>(w);
        if (!d)
            return false;
        // Colour and style are changed before the dialog is rejected; otherwise a frame that
        // ignored Cancel would pass unnoticed.
        d->cbColor->setCurrentIndex(d->cbColor->findText(QStringLiteral("Lime")));
        d->cbFontStyle->setCurrentIndex(0);
        d->reject();
        return true;
    }});
    frame.bFont->click();
    EXPECT_TRUE(cancel.Done());
    // Writing back again lets a wrongly kept choice reach the settings, where Lime would replace
    // the 128, 0, 0 of Maroon.
    frame.ReadControls();
    EXPECT_EQ(s.FontStyles, TFontStyles({TFontStyle::fsBold, TFontStyle::fsUnderline}));
    EXPECT_EQ(s.Color, kv::rgbColor(128, 0, 0));
}
} // namespace

TEST(LabelFramesTest, FontButtonOfTopLabels)
{
    ChooseLabelFontThroughTheDialog<TfrKalvoraLabelTop, TekKvLabelTopSettings>();
}

TEST(LabelFramesTest, FontButtonOfDepthLabels)
{
    ChooseLabelFontThroughTheDialog<TfrKalvoraLabelDepth, TekKvLabelDepthSettings>();
}

// A condition is quoted when it holds a space, comma or quote, and inner quotes are doubled: A = 1
// becomes "A = 1", while B=2 stays bare. Commas join the conditions, so a comma inside one, as in
// NAME = "x, y", must not split it.
TEST(WellDatasetDialogTest, ConditionLinesRoundTrip)
{
    const struct
    {
        QStringList Lines;
        QString Text;
    } cases[] = {
        {{}, ""},
        {{"A=1"}, "A=1"},
        {{"A = 1", "B=2"}, "\"A = 1\",B=2"},
        {{"NAME = \"x, y\""}, "\"NAME = \"\"x, y\"\"\""},
        {{"", "  ", "C<3"}, "C<3"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(WellsWhereLinesToText(c.Lines), c.Text);
        // Blank lines are dropped when encoding, so decoding can only give back the others: "", "
        // " and "C<3" come back as the single line C<3.
        QStringList kept;
        for (const QString &l : c.Lines)
            if (!l.trimmed().isEmpty())
                kept << l;
        EXPECT_EQ(WellsWhereTextToLines(c.Text), kept) << c.Text.toStdString();
    }
}

// The same dialog is refused twice, first without a table and then without a column map, and
// accepted once both are there. Refusals must leave the dataset as it was.
TEST(WellDatasetDialogTest, TablesOfTheSourceChecksAndWriteBack)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("wells.sqlite");
    {
        // The connection lives in its own block, so it is gone before the dialog reads the file.
        TSqlConnection c;
        c.SetDatabaseName(file);
        c.Open();
        c.ExecSQL("CREATE TABLE layers (id VARCHAR(10), x REAL, y REAL, top REAL, rock VARCHAR(5))");
        c.ExecSQL("CREATE TABLE screens (id VARCHAR(10), no INTEGER, top REAL, bottom REAL)");
    }
    TekKalvoraSourceManager sources;
    // The manager is registered through a global pointer to this local object, which is why the
    // pointer is cleared again at the end of the test.
    SetKalvoraSourceManager(&sources);
    auto access = std::make_unique<TekKvSourceAccess>();
    access->SetSourceName("Tables");
    access->SetSourceSubType(TekKvSourceSubType::sstAccess);
    access->SetSource(file);
    sources.Add(std::move(access));
    TekKvDatasetWells ds;
    ds.SetDatasetName("Wells");
    ds.SetSourceName("Tables");
    // The condition is stored encoded, in quotes because of its spaces; the dialog shows it
    // decoded as a plain line.
    ds.SQLWhere = WellsWhereLinesToText({"rock <> 'X'"});
    kvtest::TAnswers answers;
    // A program linking this library has the class and its dialog: the
    // dataset manager's "Configure..." reaches it for an online source.
    EXPECT_TRUE(TekKalvoraDatasetManager::DatasetClassRegistered(TekKvDatasetType::dstWells));
    EXPECT_TRUE(ds.GetConfigEditorEnabled());
    {
        TfKalvoraDatasetMardoc dialog;
        dialog.SetDatasetWells(&ds);
        // A generic dataset on a database: the layers tab, its tables listed.
        EXPECT_EQ(dialog.frmWellDataset->pcTables->currentIndex(), 0);
        EXPECT_TRUE(dialog.frmWellDataset->pcTables->isTabVisible(0));
        EXPECT_EQ(dialog.frmWellDataset->cboTableName[0]->count(), 2);
        EXPECT_EQ(dialog.frmWellDataset->mSQLWhere->toPlainText(), "rock <> 'X'");
        EXPECT_FALSE(dialog.frmWellDataset->bAssignFields[0]->isEnabled()) << "no table chosen";
        // No table chosen: refused with the message, nothing written.
        dialog.frmWellDataset->cboTableName[0]->setCurrentIndex(-1);
        // DatasetWells() is more than a getter: it checks the input, writes it to the dataset and
        // returns it, or reports a message and returns null.
        EXPECT_EQ(dialog.DatasetWells(), nullptr);
        ASSERT_EQ(answers.Texts.size(), 1);
        EXPECT_EQ(answers.Texts.first(), "Table or view name is missing");
        // A table but no column map: the layer check.
        dialog.frmWellDataset->cboTableName[0]->setCurrentText("layers");
        EXPECT_EQ(dialog.DatasetWells(), nullptr);
        EXPECT_EQ(answers.Texts.last(), "Field definitions for layers are missing");
        EXPECT_TRUE(ds.SourceInfoLayers()->TableName.isEmpty());
    }
    // With a column map the dialog writes its choices back.
    auto &L = *ds.FieldInfoLayers();
    // L refers to the dataset's own map, so these names are in place before the second dialog is
    // built.
    L.FieldNameWellKey = "id";
    L.FieldNameXPosition = "x";
    L.FieldNameYPosition = "y";
    L.FieldNameLayerTop = "top";
    L.FieldNameRockSymbol = "rock";
    {
        TfKalvoraDatasetMardoc dialog;
        dialog.SetDatasetWells(&ds);
        dialog.frmWellDataset->cboTableName[0]->setCurrentText("layers");
        // Three lines with an empty one in the middle: only the two conditions reach SQLWhere.
        dialog.frmWellDataset->mSQLWhere->setPlainText("rock <> 'X'\n\nid <> ''");
        dialog.frmWellDataset->cbExtentFixed->setChecked(true);
        dialog.frmWellDataset->seMinX->setValue(10);
        dialog.frmWellDataset->seMaxX->setValue(20);
        dialog.frmWellDataset->seMinY->setValue(30);
        dialog.frmWellDataset->seMaxY->setValue(40);
        // The flag is cleared after loading and right before accepting, so finding it set below
        // shows that the write-back raised it.
        ds.SetMetaDataMustUpdate(false);
        EXPECT_EQ(dialog.DatasetWells(), &ds);
    }
    EXPECT_EQ(ds.SourceInfoLayers()->SourceName, "Tables");
    EXPECT_EQ(ds.SourceInfoLayers()->TableName, "layers");
    EXPECT_EQ(WellsWhereTextToLines(ds.SQLWhere), QStringList({"rock <> 'X'", "id <> ''"}));
    EXPECT_TRUE(ds.ExtentIsFixed());
    EXPECT_EQ(ds.ExtentFixed().MaxY(), 40);
    EXPECT_TRUE(ds.MetaDataMustUpdate());
    SetKalvoraSourceManager(nullptr);
}

} // namespace
