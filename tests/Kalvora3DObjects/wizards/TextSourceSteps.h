#pragma once
// The Add Data wizard's steps for a text file of blank-separated columns.
#include "WizardSupport.h"

#include "kvASCIISourceSettingsForm.h"

#include <QRadioButton>
#include <QSpinBox>

namespace wizardtest {

// The answer to the text source's settings dialog when it comes: column names
// on the first line, blanks between the columns and, where ADecimalDot, a
// decimal dot.
inline void AnswerTextSourceSettings(bool ADecimalDot = true)
{
    OnNextDialog<TfrmASCIISourceSettingsForm>([ADecimalDot](TfrmASCIISourceSettingsForm *f) {
        f->Frame()->seColNamesLine->setValue(1);
        f->Frame()->rbSpace->setChecked(true);
        if (ADecimalDot)
            f->Frame()->rbDot->setChecked(true);
        f->OKButton()->click();
    });
}

// From Local Source with a text file chosen: Source Settings with the file's
// settings (column names on the first line, blanks between the columns, a
// decimal dot), then the Object Type page.
inline void ThroughTextSourceSettings(const Driver &ADriver, const kvtest::TAnswers &AAnswers)
{
    ASSERT_TRUE(ADriver.Next()) << ADriver.W.LastMessage().toStdString();
    ASSERT_EQ(ADriver.Page(), TfKalvoraAddDataWizard::wpSourceSettings);
    AnswerTextSourceSettings();
    ADriver.Click("bSourceSettings");
    ASSERT_TRUE(ADriver.Next()) << ADriver.W.LastMessage().toStdString() << AAnswers.Texts.join('\n').toStdString();
    ASSERT_EQ(ADriver.Page(), TfKalvoraAddDataWizard::wpObjectASCII);
}

} // namespace wizardtest
