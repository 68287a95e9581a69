/*
 * Edits a time series animation, controls its playback and picks the objects that take part. Fill
 * loads the fields and hooks the progress slider to the animation through callbacks; Apply writes
 * the fields and the ticked object names back. A separate time scale window can follow the
 * animation's date, and this dialog creates and deletes it. All these callbacks capture the
 * dialog, so they must be cleared before it goes: Unbind and HideTimeScale do that when it closes
 * and again in the destructor.
 */
#include "kvAnimationTimeSeriesEditor.h"
#include "qmHelp.h"

#include "kvAnimationCameraSettingsEditor.h"
#include "kvAnimationTimeSeries.h"
#include "kvDialogButtons.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraTimeScale.h"
#include "kvLog.h"
#include "kvObjectInterfaces.h"
#include "qmRegistry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

TfKvAnimationTimeSeriesEditor::TfKvAnimationTimeSeriesEditor(TekKvAnimationTimeSeries *AAnimation)
    : QDialog(nullptr), FKvAnimationTimeSeries(AAnimation)
{
    SetHelpContext(this, 10112);
    setObjectName(QStringLiteral("fKvAnimationTimeSeriesEditor"));
    setWindowTitle(QStringLiteral("Time Series Animation"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    pcPages = new QTabWidget(this);
    layout->addWidget(pcPages);

    auto *general = new QWidget(pcPages);
    auto *gl = new QVBoxLayout(general);
    auto *top = new QFormLayout;
    leName = new QLineEdit(general);
    top->addRow(QStringLiteral("Name:"), leName);
    bConfigureCamera = new QPushButton(QStringLiteral("Configure Camera"), general);
    top->addRow(bConfigureCamera);
    seDelayFrames = new QSpinBox(general);
    seDelayFrames->setRange(0, 1000000);
    top->addRow(QStringLiteral("Delay Frames:"), seDelayFrames);
    seShowEvery = new QSpinBox(general);
    // Starts at 1, as a step of 0 would make no sense for showing every n-th one.
    seShowEvery->setRange(1, 1000000);
    seShowEvery->setValue(1);
    top->addRow(QStringLiteral("Show Every:"), seShowEvery);
    gl->addLayout(top);

    auto *player = new QGroupBox(QStringLiteral("Player"), general);
    auto *pl = new QGridLayout(player);
    bStart = new QPushButton(QStringLiteral("Start"), player);
    bStop = new QPushButton(QStringLiteral("Stop"), player);
    bPause = new QPushButton(QStringLiteral("Pause"), player);
    bResume = new QPushButton(QStringLiteral("Resume"), player);
    bReset = new QPushButton(QStringLiteral("Reset"), player);
    bViewTimeScale = new QPushButton(QStringLiteral("View Time Scale"), player);
    // The six buttons take columns 0 to 5 of the first row. Below them the check box takes column
    // 0 and the slider spans the remaining five, so another button means a wider span.
    int col = 0;
    for (QPushButton *b : {bStart, bStop, bPause, bResume, bReset, bViewTimeScale})
        pl->addWidget(b, 0, col++);
    cbRepeat = new QCheckBox(QStringLiteral("Repeat"), player);
    pl->addWidget(cbRepeat, 1, 0);
    tbProgress = new QSlider(Qt::Horizontal, player);
    tbProgress->setEnabled(false);
    tbProgress->setTickPosition(QSlider::TicksAbove);
    // Only a starting range; the callbacks set in Fill adapt the maximum to the number of steps.
    tbProgress->setRange(0, 100);
    pl->addWidget(tbProgress, 1, 1, 1, 5);
    gl->addWidget(player);

    auto *stop = new QGroupBox(QStringLiteral("Stop Animation When:"), general);
    auto *sl = new QVBoxLayout(stop);
    cbStopCamera = new QCheckBox(QStringLiteral("Camera Animation Stops"), stop);
    cbStopTimeSeries = new QCheckBox(QStringLiteral("Time Series Stops"), stop);
    sl->addWidget(cbStopCamera);
    sl->addWidget(cbStopTimeSeries);
    gl->addWidget(stop);

    auto *progress = new QGroupBox(QStringLiteral("Animation Progress:"), general);
    auto *prl = new QGridLayout(progress);
    // Radio buttons with the same parent exclude each other, so no button group is needed.
    rbMaxPerformance = new QRadioButton(QStringLiteral("Max. Performance"), progress);
    rbInterval = new QRadioButton(QStringLiteral("Fixed Interval (ms)"), progress);
    seInterval = new QSpinBox(progress);
    seInterval->setRange(1, 1000000);
    seInterval->setSingleStep(100);
    prl->addWidget(rbMaxPerformance, 0, 0);
    prl->addWidget(rbInterval, 1, 0);
    prl->addWidget(seInterval, 1, 1);
    gl->addWidget(progress);
    pcPages->addTab(general, QStringLiteral("General"));

    auto *series = new QWidget(pcPages);
    auto *tl = new QVBoxLayout(series);
    tl->addWidget(new QLabel(QStringLiteral("Time series objects (double click name to edit):"), series));
    sgTimeSeries = new QTableWidget(series);
    // The registry calls for the column widths are given this name, when reading as well as when
    // writing.
    sgTimeSeries->setObjectName(QStringLiteral("TimeSeriesGrid"));
    sgTimeSeries->setColumnCount(3);
    sgTimeSeries->setHorizontalHeaderLabels(
        {QStringLiteral("Index"), QStringLiteral("Include"), QStringLiteral("Object Name")});
    sgTimeSeries->verticalHeader()->hide();
    sgTimeSeries->verticalHeader()->setDefaultSectionSize(20);
    sgTimeSeries->setColumnWidth(0, 50);
    sgTimeSeries->setColumnWidth(1, 50);
    sgTimeSeries->setColumnWidth(2, 240);
    // The names in the third column are used to look objects up, so they must not be edited in
    // place. It also leaves the double click free for opening an editor.
    sgTimeSeries->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tl->addWidget(sgTimeSeries);
    pcPages->addTab(series, QStringLiteral("Time Series"));

    const TOkApplyCloseButtons buttons = CreateOkApplyCloseButtons(this);
    bOK = buttons.OK;
    bApply = buttons.Apply;
    bClose = buttons.Close;
    layout->addLayout(buttons.Layout);

    connect(bConfigureCamera, &QPushButton::clicked, this,
            [this] { ShowAnimationCameraSettingsEditor(FKvAnimationTimeSeries, this); });
    // Emitted only when the state changes, so Fill sets the enabled state itself once more.
    connect(rbInterval, &QRadioButton::toggled, seInterval, &QWidget::setEnabled);
    connect(bStart, &QPushButton::clicked, this, [this] {
        if (!FKvAnimationTimeSeries)
            return;
        // The fields are applied first, so playback uses what the dialog shows.
        Apply();
        FKvAnimationTimeSeries->Start();
        raise();
    });
    connect(bStop, &QPushButton::clicked, this, [this] {
        if (FKvAnimationTimeSeries)
            FKvAnimationTimeSeries->Stop();
    });
    connect(bPause, &QPushButton::clicked, this, [this] {
        if (FKvAnimationTimeSeries)
            FKvAnimationTimeSeries->Pause();
    });
    connect(bResume, &QPushButton::clicked, this, [this] {
        if (FKvAnimationTimeSeries)
            FKvAnimationTimeSeries->Resume();
    });
    // Ignored while the animation runs or is paused; it has to be stopped first.
    connect(bReset, &QPushButton::clicked, this, [this] {
        if (FKvAnimationTimeSeries && !FKvAnimationTimeSeries->Running() && !FKvAnimationTimeSeries->Paused())
            FKvAnimationTimeSeries->Reset();
    });
    connect(bViewTimeScale, &QPushButton::clicked, this, &TfKvAnimationTimeSeriesEditor::ShowTimeScale);
    // A click anywhere in the Include cell flips its tick. The cells are not user-checkable, so
    // the table does not flip it a second time. The animation learns of it with Apply.
    connect(sgTimeSeries, &QTableWidget::cellClicked, this, [this](int ARow, int AColumn) {
        if (AColumn != 1)
            return;
        if (QTableWidgetItem *item = sgTimeSeries->item(ARow, 1))
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    // Opens the editor of the object with that display name, if one is found. The grid is then
    // rebuilt, with the ticks taken from the animation's own list.
    connect(sgTimeSeries, &QTableWidget::cellDoubleClicked, this, [this](int ARow, int AColumn) {
        if (AColumn != 2)
            return;
        if (QTableWidgetItem *item = sgTimeSeries->item(ARow, 2))
            if (TekKvObject *o = TekKalvoraManager::GetKvObject(item->text()))
                o->ShowEditor();
        FillGrid();
    });
    connect(bOK, &QPushButton::clicked, this, [this] {
        HideTimeScale();
        Apply();
        close();
    });
    connect(bApply, &QPushButton::clicked, this, &TfKvAnimationTimeSeriesEditor::Apply);
    connect(bClose, &QPushButton::clicked, this, [this] {
        HideTimeScale();
        close();
    });

    if (TqmRegistry *reg = ProgramRegistry()) {
        // Read after the default column widths were set, so that stored widths can replace them.
        reg->GetValue(this);
        reg->GetColWidths(this, sgTimeSeries->objectName(), sgTimeSeries);
    }
    Fill();
}

TfKvAnimationTimeSeriesEditor::~TfKvAnimationTimeSeriesEditor()
{
    // The time scale is a child of this dialog and would otherwise be deleted by the base class,
    // when the members its callback uses are already gone.
    HideTimeScale();
    // Needed besides closeEvent, because a dialog that is deleted directly gets no close event.
    Unbind();
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->SetValue(this);
        reg->SetColWidths(this, sgTimeSeries->objectName(), sgTimeSeries);
    }
    if (FKvAnimationTimeSeries)
        FKvAnimationTimeSeries->OnBeforeEditorClose(this);
}

// Clears the three callbacks that capture this dialog. Calling it twice does no harm, and both
// closeEvent and the destructor call it.
void TfKvAnimationTimeSeriesEditor::Unbind()
{
    if (!FKvAnimationTimeSeries)
        return;
    FKvAnimationTimeSeries->OnAnimationStarted = nullptr;
    FKvAnimationTimeSeries->OnAnimationStepShowed = nullptr;
    FKvAnimationTimeSeries->OnTimeScaleDateTime = nullptr;
}

// With WA_DeleteOnClose the deletion follows later from the event loop. Unbinding here stops the
// callbacks at once, not only when the destructor runs.
void TfKvAnimationTimeSeriesEditor::closeEvent(QCloseEvent *AEvent)
{
    Unbind();
    QDialog::closeEvent(AEvent);
}

void TfKvAnimationTimeSeriesEditor::Fill()
{
    TekKvAnimationTimeSeries *a = FKvAnimationTimeSeries;
    if (!a)
        return;
    leName->setText(a->DisplayName());
    seDelayFrames->setValue(a->DelayFrames());
    seShowEvery->setValue(a->ShowEvery());
    cbRepeat->setChecked(a->RepeatMode());
    cbStopCamera->setChecked(a->StopSignalCamera());
    cbStopTimeSeries->setChecked(a->StopSignalTimeSeries());
    rbMaxPerformance->setChecked(a->AnimationTimerMode() == TAnimationTimerMode::atmMaxPerformance);
    rbInterval->setChecked(a->AnimationTimerMode() == TAnimationTimerMode::atmInterval);
    seInterval->setValue(a->AnimationInterval());
    // Covers the case in which rbInterval was unchecked before and stays so: no toggled signal
    // comes, and the field would remain enabled.
    seInterval->setEnabled(rbInterval->isChecked());
    FillGrid();
    a->OnAnimationStarted = [this](TekKvAnimationTimeSeries *, int ASteps) { tbProgress->setMaximum(ASteps - 1); };
    // AStep counts from 0 and the slider shows the steps done: of 10 steps, the first sets it to 1
    // and the last, with AStep 9, to 10. The maximum is corrected before the value, since a slider
    // clamps values above its maximum.
    a->OnAnimationStepShowed = [this](TekKvAnimationTimeSeries *, int ASteps, int AStep) {
        if (tbProgress->maximum() != ASteps)
            tbProgress->setMaximum(ASteps);
        tbProgress->setValue(AStep + 1);
    };
}

// Lists all objects that offer the time series interface, whether included or not. Without an
// animation the grid stays empty.
void TfKvAnimationTimeSeriesEditor::FillGrid()
{
    // Removes the old rows together with their items, which the table owns.
    sgTimeSeries->setRowCount(0);
    if (!FKvAnimationTimeSeries)
        return;
    std::vector<TekKvObject *> objects;
    TekKalvoraManager::GetKvObjects(objects,
                                    [](TekKvObject *o) { return dynamic_cast<IekKvTimeSeries *>(o) != nullptr; });
    const QStringList &names = FKvAnimationTimeSeries->TimeSeriesNames();
    sgTimeSeries->setRowCount(int(objects.size()));
    for (int r = 0; r < int(objects.size()); ++r) {
        const QString name = objects[std::size_t(r)]->DisplayName();
        // Rows count from 0, but the user sees numbers from 1.
        sgTimeSeries->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
        auto *include = new QTableWidgetItem;
        // Enabled but not user-checkable, which leaves flipping the tick to the cellClicked
        // handler. Adding Qt::ItemIsUserCheckable would make a click on the box flip it twice.
        include->setFlags(Qt::ItemIsEnabled);
        include->setCheckState(names.contains(name) ? Qt::Checked : Qt::Unchecked);
        sgTimeSeries->setItem(r, 1, include);
        sgTimeSeries->setItem(r, 2, new QTableWidgetItem(name));
    }
}

void TfKvAnimationTimeSeriesEditor::Apply()
{
    TekKvAnimationTimeSeries *a = FKvAnimationTimeSeries;
    if (!a)
        return;
    // Numbers still being typed are taken over before value() is read.
    for (QSpinBox *e : {seDelayFrames, seShowEvery, seInterval})
        e->interpretText();
    a->SetDisplayName(leName->text());
    a->SetDelayFrames(seDelayFrames->value());
    a->SetShowEvery(seShowEvery->value());
    a->SetRepeatMode(cbRepeat->isChecked());
    a->SetStopSignalCamera(cbStopCamera->isChecked());
    a->SetStopSignalTimeSeries(cbStopTimeSeries->isChecked());
    a->SetAnimationTimerMode(rbInterval->isChecked() ? TAnimationTimerMode::atmInterval
                                                     : TAnimationTimerMode::atmMaxPerformance);
    // Stored in both modes, so the interval is kept while maximum performance is selected.
    a->SetAnimationInterval(seInterval->value());
    // Built from the ticked rows in grid order. A name in the old list without a row drops out:
    // with A and B stored and only A in the grid and ticked, A is left.
    QStringList names;
    for (int r = 0; r < sgTimeSeries->rowCount(); ++r)
        if (sgTimeSeries->item(r, 1)->checkState() == Qt::Checked)
            names << sgTimeSeries->item(r, 2)->text();
    // TimeSeriesNames returns a reference, so this replaces the animation's whole list, also with
    // an empty one when nothing is ticked.
    a->TimeSeriesNames() = names;
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->RefreshTree();
}

// Null until ShowTimeScale has created a window, and again after HideTimeScale.
TfKalvoraTimeScale *TfKvAnimationTimeSeriesEditor::TimeScale() const
{
    return FTimeScale.data();
}

void TfKvAnimationTimeSeriesEditor::ShowTimeScale()
{
    // Removes an earlier window first, so there is at most one and the button can be pressed
    // repeatedly.
    HideTimeScale();
    if (!FKvAnimationTimeSeries)
        return;
    auto *scale = new TfKalvoraTimeScale(this);
    FTimeScale = scale;
    // When the window closes by itself, the animation stops sending it dates.
    scale->OnClosing = [this](TfKalvoraTimeScale *) {
        if (FKvAnimationTimeSeries)
            FKvAnimationTimeSeries->OnTimeScaleDateTime = nullptr;
    };
    // Filled in by the call below; they start at 0 so that they hold defined values in any case.
    double start = 0, stop = 0;
    FKvAnimationTimeSeries->TimeScaleRange(start, stop);
    // The limits are set before the date, so the start date already falls within the new range.
    scale->SetMinMaxDateTime(start, stop);
    scale->SetDateTime(start);
    FKvAnimationTimeSeries->OnTimeScaleDateTime = [this](double ADate) {
        if (FTimeScale)
            FTimeScale->SetDateTime(ADate);
    };
    scale->show();
}

// Safe to call without a window: it then only clears the date callback, which happens before
// anything is deleted.
void TfKvAnimationTimeSeriesEditor::HideTimeScale()
{
    if (FKvAnimationTimeSeries)
        FKvAnimationTimeSeries->OnTimeScaleDateTime = nullptr;
    if (!FTimeScale)
        return;
    // The destructor calls this method too, and an exception leaving a destructor would end the
    // program, so it is logged here.
    try {
        TfKalvoraTimeScale *scale = FTimeScale;
        // The member is cleared and OnClosing removed before the delete, so nothing that runs
        // during the deletion can reach the dying window through this dialog.
        FTimeScale = nullptr;
        scale->OnClosing = nullptr;
        delete scale;
    } catch (...) {
        LogCaught(QStringLiteral("TfKvAnimationTimeSeriesEditor"), QStringLiteral("HideTimeScale"));
    }
}
