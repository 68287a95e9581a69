#pragma once
// The Add Data wizard's steps for a text file of blank-separated columns.
#include "WizardSupport.h"

#include "kvASCIISourceSettingsForm.h"

#include <QRadioButton>
#include <QSpinBox>

namespace wizardtest {

// From Local Source with a text file chosen: Source Settings with the file's
// settings (column names on the first line, blanks between the columns, a
// decimal dot), then the Object Type page.
inline void ThroughTextSourceSettings(const Driver &ADriver, const kvtest::TAnswers &AAnswers)
{
    ASSERT_TRUE(ADriver.Next()) << ADriver.W.LastMessage().toStdString();
    ASSERT_EQ(ADriver.Page(), TfKalvoraAddDataWizard::wpSourceSettings);
    OnNextDialog<TfrmASCIISourceSettingsForm>([](TfrmASCIISourceSettingsForm *f) {
        f->Frame()->seColNamesLine->setValue(1);
        f->Frame()->rbSpace->setChecked(true);
        f->Frame()->rbDot->setChecked(true);
        f->OKButton()->click();
    });
    ADriver.Click("bSourceSettings");
    ASSERT_TRUE(ADriver.Next()) << ADriver.W.LastMessage().toStdString() << AAnswers.Texts.join('\n').toStdString();
    ASSERT_EQ(ADriver.Page(), TfKalvoraAddDataWizard::wpObjectASCII);
}

} // namespace wizardtest
