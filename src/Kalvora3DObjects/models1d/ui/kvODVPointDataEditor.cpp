/*
 * Asks for one number, the vertical sample interval, and remembers it in the registry. The
 * constructor fills the spin box from the stored interval and the destructor writes the current
 * one back, so the value lasts from one dialog to the next.
 */
#include "kvODVPointDataEditor.h"
#include "qmHelp.h"

#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvODVModels.h"
#include "qmRegistry.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

TfKvODVModelsGetPointDataEditor::TfKvODVModelsGetPointDataEditor(QWidget *AOwner) : QDialog(AOwner)
{
    SetHelpContext(this, 10237);
    setObjectName(QStringLiteral("fKvODVModelsGetPointDataEditor"));
    setWindowTitle(QStringLiteral("Select Resistivity XYZ Point Data"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    seSampleInterval = new QDoubleSpinBox(this);
    seSampleInterval->setDecimals(4);
    // Equal to the smallest step that four decimals can show, so the interval can never be zero or
    // negative.
    seSampleInterval->setMinimum(0.0001);
    seSampleInterval->setMaximum(std::numeric_limits<double>::max());
    form->addRow(new QLabel(QStringLiteral("Vertical Sample Interval:"), this), seSampleInterval);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(bOK);
    buttons->addWidget(bCancel);
    layout->addLayout(buttons);
    connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The size hint is right only after all rows and buttons are in the layout.
    setFixedSize(sizeHint());
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(TekKvODVModels::SampleIntervalKey(), this);
    // Comes after the general restore, so the stored interval has the last word.
    SetSampleInterval(TekKvODVModels::StoredSampleInterval());
}

TfKvODVModelsGetPointDataEditor::~TfKvODVModelsGetPointDataEditor()
{
    // Runs after Cancel too. Exceptions are logged, since none may leave a destructor.
    try {
        if (TqmRegistry *reg = ProgramRegistry()) {
            reg->SetValue(TekKvODVModels::SampleIntervalKey(), this);
            reg->SetValue(TekKvODVModels::SampleIntervalKey(), QStringLiteral("SampleInterval"), SampleInterval());
        }
    } catch (...) {
        LogCaught(QStringLiteral("TfKvODVModelsGetPointDataEditor"), QStringLiteral("Destroy"));
    }
}

double TfKvODVModelsGetPointDataEditor::SampleInterval() const
{
    return seSampleInterval->value();
}

void TfKvODVModelsGetPointDataEditor::SetSampleInterval(double AValue)
{
    // The spin box rounds to four decimals and keeps to its range, so 0 becomes 0.0001.
    seSampleInterval->setValue(AValue);
}
