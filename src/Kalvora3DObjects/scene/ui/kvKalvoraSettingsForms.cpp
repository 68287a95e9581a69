/*
 * Builds a small dialog that edits the vertical scale held by a settings object.
 * SetKalvoraSettings copies the scale into the edit, and Apply copies it back; OK applies and
 * accepts, while Close rejects without applying. The program registry is handed the form at
 * construction and again at destruction.
 */
#include "kvKalvoraSettingsForms.h"
#include "qmHelp.h"
#include "kvDialogButtons.h"

#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "qmRegistry.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfKalvoraProjectSettingsEditorVScale::TfKalvoraProjectSettingsEditorVScale(QWidget *parent) : QDialog(parent)
{
    SetHelpContext(this, 10029);
    setObjectName(QStringLiteral("fKalvoraProjectSettingsEditorVScale"));
    setWindowTitle(QStringLiteral("Scene Settings"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Vertical Scale:"), this));
    seVerticalScale = new QDoubleSpinBox(this);
    seVerticalScale->setDecimals(6);
    seVerticalScale->setRange(1, 100); // values beyond are cropped when the edit is left
    seVerticalScale->setValue(1);
    row->addWidget(seVerticalScale);
    layout->addLayout(row);

    const TOkApplyCloseButtons buttons = CreateOkApplyCloseButtons(this);
    bOK = buttons.OK;
    bApply = buttons.Apply;
    bClose = buttons.Close;
    layout->addLayout(buttons.Layout);
    connect(bOK, &QPushButton::clicked, this, [this] {
        Apply();
        accept();
    });
    connect(bApply, &QPushButton::clicked, this, &TfKalvoraProjectSettingsEditorVScale::Apply);
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);

    // Comes last, so the child widgets exist when the registry gets the form.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
}

TfKalvoraProjectSettingsEditorVScale::~TfKalvoraProjectSettingsEditorVScale()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
}

void TfKalvoraProjectSettingsEditorVScale::SetKalvoraSettings(TekKalvoraSettings *value)
{
    FKalvoraSettings = value;
    // A null settings object leaves the edit as it was. The edit's range clamps the shown value,
    // so a scale of 250 appears as 100.
    if (FKalvoraSettings)
        seVerticalScale->setValue(FKalvoraSettings->VerticalScale());
}

void TfKalvoraProjectSettingsEditorVScale::Apply()
{
    // Takes in text still being typed, so value() matches it.
    seVerticalScale->interpretText();
    if (FKalvoraSettings)
        FKalvoraSettings->SetVerticalScale(seVerticalScale->value());
}
