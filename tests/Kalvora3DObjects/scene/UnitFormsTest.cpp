// Unit frame, add-unit form, unit dialog and the scene settings dialog.
#include "kvKalvoraSettings.h"
#include "kvKalvoraSettingsForms.h"
#include "kvUnitHandlingForms.h"

#include "qmUtils.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// Answers every message and remembers the last text.
struct MessageCatcher
{
    QString last;
    int count = 0;
    // The handler that was active before; the destructor puts it back, so catchers have to end in
    // the reverse order of their creation.
    TMessageDlgHandler old;
    MessageCatcher()
    {
        // The lambda holds a pointer to this object, so a catcher must stay where it was created
        // and must not be copied.
        old = SetMessageDlgHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            last = text;
            ++count;
            return TModalResult::mrOk;
        });
    }
    ~MessageCatcher() { SetMessageDlgHandler(old); }
};

} // namespace

TEST(UnitFrame, BindingFillsListsAndChoosingAUnitShowsItsFactor)
{
    TekKvUnitHandling units;
    TfrKalvoraUnitFrame frame;
    frame.SetUnitHandling(&units);
    // Binding the unit object fills the lists, with the base unit first.
    ASSERT_EQ(frame.cbXY->count(), 5);
    EXPECT_EQ(frame.cbXY->itemText(0), QStringLiteral("meter"));
    EXPECT_EQ(frame.cbArea->itemText(0), QStringLiteral("square meter"));
    EXPECT_EQ(frame.cbVolume->count(), 6);
    EXPECT_EQ(frame.eXYText->text(), QStringLiteral("m"));
    // Factor and label follow from the chosen unit and cannot be edited here.
    EXPECT_FALSE(frame.seXY->isEnabled());
    EXPECT_FALSE(frame.eVolText->isEnabled());

    frame.cbXY->setCurrentText(QStringLiteral("feet"));
    EXPECT_DOUBLE_EQ(frame.seXY->value(), 0.30480061);
    EXPECT_EQ(frame.eXYText->text(), QStringLiteral("ft"));
    frame.cbXY->setEditText(QStringLiteral("no such unit")); // typing: nothing changes
    EXPECT_DOUBLE_EQ(frame.seXY->value(), 0.30480061);
    // The box still holds the text that matches no unit, so a valid one is chosen again before
    // saving.
    frame.cbXY->setCurrentText(QStringLiteral("feet"));
    frame.cbLength->setCurrentText(QStringLiteral("kilometer"));
    frame.cbVolume->setCurrentText(QStringLiteral("liter"));

    // The choices reach the unit object here. The single XY choice sets both the X and the Y
    // factor.
    EXPECT_TRUE(frame.ValidateAndSave());
    EXPECT_DOUBLE_EQ(units.XFactor(), 0.30480061);
    EXPECT_DOUBLE_EQ(units.YFactor(), 0.30480061);
    EXPECT_DOUBLE_EQ(units.LengthFactor(), 1000);
    EXPECT_DOUBLE_EQ(units.VolumeFactor(), 0.001);
    EXPECT_EQ(units.XYName(), QStringLiteral("feet"));
    EXPECT_EQ(units.LengthLabel(), QStringLiteral("km"));
    EXPECT_EQ(units.VolumeLabel(), QStringLiteral("L"));

    // Rebinding keeps the chosen names.
    units.ExecuteAddUnit(TekKvUnitType::utLength, QStringLiteral("chain"), QStringLiteral("ch"), 20.1168);
    frame.SetUnitHandling(&units);
    // The new unit was added as a length, yet the XY list grows from 5 to 6: both lists draw on
    // the same catalogue.
    EXPECT_EQ(frame.cbXY->count(), 6);
    EXPECT_EQ(frame.cbXY->currentText(), QStringLiteral("feet"));
    EXPECT_EQ(frame.cbLength->currentText(), QStringLiteral("kilometer"));
}

TEST(UnitFrame, ExistingUnitsShownReadOnlyWithAWarningForUnequalFactors)
{
    TekKvUnitHandling units;
    // The X and Y factors differ, although the frame has only one field for both; this is what
    // sets off the warning.
    units.SetXFactor(0.3048);
    units.SetYFactor(1);
    units.SetXYName(QStringLiteral("feet"));
    units.SetXYLabel(QStringLiteral("ft"));
    TfrKalvoraUnitFrame frame;
    frame.SetUnitHandling(&units);
    // The catcher has to be in place before InitWithExisting, which shows its message during the
    // call.
    MessageCatcher messages;
    frame.InitWithExisting();
    EXPECT_EQ(messages.last, QStringLiteral("There is a problem with the unit factors"));
    // The field shows the X factor as stored, 0.3048, and not the 0.30480061 that choosing "feet"
    // from the list would give.
    EXPECT_DOUBLE_EQ(frame.seXY->value(), 0.3048);
    EXPECT_EQ(frame.cbXY->currentText(), QStringLiteral("feet"));
    EXPECT_EQ(frame.eXYText->text(), QStringLiteral("ft"));
    EXPECT_FALSE(frame.cbXY->isEnabled());
    EXPECT_TRUE(frame.bAddUnits->isHidden());
}

TEST(AddUnitForm, AddsThroughTheEventAndStaysOpenOnADuplicate)
{
    TekKvUnitHandling units;
    // The form does not know the unit object; it passes type, name, label and factor to this
    // function. An exception thrown here for a duplicate name keeps the form open.
    TfrKalvoraAddUnitForm form(nullptr, [&](TekKvUnitType t, const QString &n, const QString &l, double f) {
        units.ExecuteAddUnit(t, n, l, f);
    });
    form.rbArea->setChecked(true);
    form.eName->setText(QStringLiteral("are"));
    form.eLabel->setText(QStringLiteral("a"));
    form.seFactor->setValue(100);
    EXPECT_TRUE(form.Add());
    double factor = 0;
    QString label;
    units.GetUnitFromNameAndType(TekKvUnitType::utArea, QStringLiteral("are"), factor, label);
    EXPECT_EQ(factor, 100);
    EXPECT_EQ(label, QStringLiteral("a"));

    MessageCatcher messages;
    form.show();
    // The fields still hold the values of the first call, so the same name is sent for the same
    // type again.
    form.bAddAndClose->click(); // "are" again
    EXPECT_EQ(messages.last, QStringLiteral("Duplicate names in unit lists are not allowed"));
    EXPECT_TRUE(form.isVisible());
    // Names have to be unique only within a type, so "are" is accepted as a volume.
    form.rbVolume->setChecked(true);
    form.bAddAndClose->click();
    EXPECT_FALSE(form.isVisible());
    // The result is Rejected even though a unit was added, so it cannot be used to tell whether
    // that happened.
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_TRUE(units.VolumeUnits().Contains(QStringLiteral("are")));
}

TEST(UnitForm, ShowsTheProjectsUnits)
{
    // The project settings are shared by the tests, so they are reset before the test and again at
    // its end.
    ResetProjectSettings();
    ProjectSettings()->UnitHandling().SetZFactor(0.914403);
    ProjectSettings()->UnitHandling().SetZName(QStringLiteral("yards"));
    // The values are set before the form is created, and it shows them without a further call.
    TekKalvoraUnitForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Project Unit Settings"));
    EXPECT_DOUBLE_EQ(form.Frame()->seZ->value(), 0.914403);
    EXPECT_EQ(form.Frame()->cbZ->currentText(), QStringLiteral("yards"));
    ResetProjectSettings();
}

TEST(SceneSettingsDialog, ApplySetsTheScaleEveryTimeAndCloseChangesNothing)
{
    TekKalvoraSettings settings;
    settings.SetVerticalScale(2);
    int told = 0;
    // Listeners are registered for the class, not for one settings object, and the identifier is
    // needed to remove this one.
    const int id = TekKalvoraSettings::AddVerticalScaleListener([&](double) { ++told; });
    TfKalvoraProjectSettingsEditorVScale dialog;
    dialog.SetKalvoraSettings(&settings);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Scene Settings"));
    EXPECT_EQ(dialog.seVerticalScale->value(), 2);
    dialog.bApply->click(); // the value already shown: still applied
    // Applying tells the listeners even though the scale was 2 before and is 2 after.
    EXPECT_EQ(told, 1);
    dialog.seVerticalScale->setValue(500); // cropped to the maximum
    dialog.bApply->click();
    // The box limits 500 to 100, and that is the value applied.
    EXPECT_EQ(settings.VerticalScale(), 100);
    dialog.seVerticalScale->setValue(7);
    dialog.bClose->click();
    EXPECT_EQ(settings.VerticalScale(), 100);
    // Two clicks on Apply give two calls; closing with an unapplied 7 in the box gives none.
    EXPECT_EQ(told, 2);
    // The listener refers to a local variable of this test, so it must be removed before the test
    // ends.
    TekKalvoraSettings::RemoveVerticalScaleListener(id);
}
