/*
 * Edits which series a data chart shows and how its axes are scaled, with the check boxes as a
 * working copy of the chart's settings. Showing the dialog copies the settings into the boxes;
 * Apply and OK copy them back and then call OnApply, while Close leaves them as they are. The
 * chart has to be set before the dialog is shown, because without one the boxes are not filled.
 */
#include "kvODVChartSettingsEditor.h"

#include "kvKalvoraGlobal.h"
#include "kvODVChart.h"
#include "qmAxisSettingsEditor.h"
#include "qmRegistry.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfKvODVChartSettingsEditor::TfKvODVChartSettingsEditor(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("fKvODVChartSettingsEditor"));
    setWindowTitle(QStringLiteral("ODV Data Chart Settings"));
    auto *layout = new QVBoxLayout(this);
    auto *gbShow = new QGroupBox(QStringLiteral("Show"), this);
    auto *show = new QVBoxLayout(gbShow);
    cbMeasured = new QCheckBox(QStringLiteral("Measured Response"), gbShow);
    cbForward = new QCheckBox(QStringLiteral("Forward Response"), gbShow);
    cbErrors = new QCheckBox(QStringLiteral("Errors"), gbShow);
    cbProportional = new QCheckBox(QStringLiteral("Proportional Double Log Axes"), gbShow);
    for (QCheckBox *c : {cbMeasured, cbForward, cbErrors, cbProportional})
        show->addWidget(c);
    layout->addWidget(gbShow);
    auto *gbAxes = new QGroupBox(QStringLiteral("Axes"), this);
    auto *axes = new QHBoxLayout(gbAxes);
    bAxesSettings = new QPushButton(QStringLiteral("Settings..."), gbAxes);
    axes->addWidget(bAxesSettings);
    axes->addStretch();
    layout->addWidget(gbAxes);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    bApply = new QPushButton(QStringLiteral("Apply"), this);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    for (QPushButton *b : {bApply, bClose, bOK})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    // Also fires when ShowSettings changes the box from code, not just on a click.
    connect(cbMeasured, &QCheckBox::toggled, this, [this] { UpdateErrors(); });
    connect(bApply, &QPushButton::clicked, this, [this] { ApplySettings(); });
    connect(bOK, &QPushButton::clicked, this, [this] {
        ApplySettings();
        accept();
    });
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(bAxesSettings, &QPushButton::clicked, this, [this] { bAxesSettingsClick(); });
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
}

TfKvODVChartSettingsEditor::~TfKvODVChartSettingsEditor()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
}

void TfKvODVChartSettingsEditor::showEvent(QShowEvent *AEvent)
{
    // Each show event reloads the boxes, so ticks that were not applied before the dialog was
    // hidden are dropped.
    ShowSettings();
    QDialog::showEvent(AEvent);
}

void TfKvODVChartSettingsEditor::ShowSettings()
{
    if (!FChart)
        return;
    const TekKvODVDataChartSettings *s = FChart->Settings();
    cbMeasured->setChecked(s->ShowMeasured);
    cbForward->setChecked(s->ShowForward);
    cbErrors->setChecked(s->ShowErrors);
    cbProportional->setChecked(s->Proportional);
    // Called directly because toggled is not emitted when setChecked leaves a box as it was: if
    // ShowMeasured is false and the box is already clear, nothing else would disable cbErrors.
    UpdateErrors();
}

void TfKvODVChartSettingsEditor::UpdateErrors()
{
    // Only the enabled state changes. A ticked Errors box stays ticked while disabled, and
    // ApplySettings still writes ShowErrors as true.
    cbErrors->setEnabled(cbMeasured->isChecked());
}

void TfKvODVChartSettingsEditor::ApplySettings()
{
    if (FChart) {
        TekKvODVDataChartSettings *s = FChart->Settings();
        s->ShowMeasured = cbMeasured->isChecked();
        s->ShowForward = cbForward->isChecked();
        s->ShowErrors = cbErrors->isChecked();
        s->Proportional = cbProportional->isChecked();
    }
    // Outside the chart test, so the callback runs even when there was no chart to write to.
    if (OnApply)
        OnApply();
}

void TfKvODVChartSettingsEditor::bAxesSettingsClick()
{
    if (!FChart)
        return;
    // The editor lives on the stack and exec blocks until it closes, so the captured dialog
    // outlives the callback.
    TfAxisSettingsEditor editor(this);
    editor.SetAxisSettingsList(FChart->Settings()->AxisSettingsList());
    editor.SetOnApply([this](QObject *) {
        if (OnApply)
            OnApply();
    });
    editor.exec();
}
