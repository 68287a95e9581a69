#pragma once
// The first step of the simulation wizards the tests start: the kind chosen
// in "Select Simulation Type".
#include "kvModalSteps.h"
#include "kvSGSIMWizard.h"

#include <QRadioButton>
#include <QString>

// Answers the next "Select Simulation Type" with the kind of that caption.
inline void ChooseSimulationKind(const QString &ACaption)
{
    kvtest::OnNextModal<TfrmGeneralSimTypeSelection>([ACaption](TfrmGeneralSimTypeSelection *d) {
        for (QRadioButton *r : d->findChildren<QRadioButton *>())
            if (r->text() == ACaption)
                r->setChecked(true);
        d->accept();
    });
}
