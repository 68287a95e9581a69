/*
 * Lets the user edit and play one camera animation, which the window points to but does not own.
 * Fill copies the animation's values into the controls at construction, and Apply copies them
 * back. Start applies first and then hooks the animation's movement event, which feeds the
 * travelled-time label. That callback captures the window, so both closing and destruction unhook
 * it.
 */
#include "kvAnimationCameraEditor.h"
#include "qmHelp.h"

#include "kvAnimation.h"
#include "kvAnimationCameraSettingsEditor.h"
#include "kvCameraServices.h"
#include "kvDialogButtons.h"
#include "kvFormatSettings.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvMessages.h"
#include "qmRegistry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TfKvAnimationCameraEditor::TfKvAnimationCameraEditor(TekKvAnimationCamera *AAnimation)
    : QDialog(nullptr), FKvAnimationCamera(AAnimation)
{
    SetHelpContext(this, 10049);
    setObjectName(QStringLiteral("fKvAnimationCameraEditor"));
    setWindowTitle(QStringLiteral("Camera Animation"));
    // close() also frees the window, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    // The window follows the layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *top = new QFormLayout;
    leName = new QLineEdit(this);
    top->addRow(QStringLiteral("Name:"), leName);
    layout->addLayout(top);

    auto *player = new QGroupBox(QStringLiteral("Player"), this);
    auto *pl = new QGridLayout(player);
    pl->addWidget(new QLabel(QStringLiteral("Start Time [sec]:"), player), 0, 0);
    seStartTime = new QDoubleSpinBox(player);
    seStartTime->setRange(0, 1e9);
    seStartTime->setDecimals(2);
    pl->addWidget(seStartTime, 0, 1);
    cbRepeat = new QCheckBox(QStringLiteral("Repeat"), player);
    pl->addWidget(cbRepeat, 0, 2);
    bStart = new QPushButton(QStringLiteral("Start"), player);
    bStop = new QPushButton(QStringLiteral("Stop"), player);
    bPause = new QPushButton(QStringLiteral("Pause"), player);
    bResume = new QPushButton(QStringLiteral("Resume"), player);
    pl->addWidget(bStart, 1, 0);
    pl->addWidget(bStop, 1, 1);
    pl->addWidget(bPause, 1, 2);
    pl->addWidget(bResume, 1, 3);
    lTravelledTime = new QLabel(player);
    lTravelledTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lTravelledTime->setStyleSheet(QStringLiteral("color: navy"));
    pl->addWidget(lTravelledTime, 2, 0, 1, 4);
    layout->addWidget(player);

    bConfigureCamera = new QPushButton(QStringLiteral("Configure Camera"), this);
    layout->addWidget(bConfigureCamera);

    const TOkApplyCloseButtons buttons = CreateOkApplyCloseButtons(this);
    bOK = buttons.OK;
    bApply = buttons.Apply;
    bClose = buttons.Close;
    layout->addLayout(buttons.Layout);

    connect(bStart, &QPushButton::clicked, this, &TfKvAnimationCameraEditor::StartClick);
    connect(bStop, &QPushButton::clicked, this, [this] {
        if (FKvAnimationCamera)
            FKvAnimationCamera->Stop();
    });
    connect(bPause, &QPushButton::clicked, this, [this] {
        PostMessageToMainForm(KvMsg::WakeRenderer, 0, 0);
        if (FKvAnimationCamera)
            FKvAnimationCamera->Pause();
    });
    connect(bResume, &QPushButton::clicked, this, [this] {
        if (FKvAnimationCamera)
            FKvAnimationCamera->Resume();
    });
    // No null check is needed here, as the called function returns at once without an animation.
    // It is modal, so the click handler ends only when that dialog does.
    connect(bConfigureCamera, &QPushButton::clicked, this,
            [this] { ShowAnimationCameraSettingsEditor(FKvAnimationCamera, this); });
    connect(bOK, &QPushButton::clicked, this, [this] {
        // The controls have to be read before close(), which sets off the deletion of the window.
        Apply();
        close();
    });
    connect(bApply, &QPushButton::clicked, this, &TfKvAnimationCameraEditor::Apply);
    connect(bClose, &QPushButton::clicked, this, &QWidget::close);

    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
    // Runs after the registry step, so the animation's own values win in the controls that Fill
    // sets.
    Fill();
}

TfKvAnimationCameraEditor::~TfKvAnimationCameraEditor()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
    // A window can be destroyed without a close event, so the callback is cleared here too; left
    // in place it would point to a freed window.
    if (FKvAnimationCamera) {
        FKvAnimationCamera->OnMovementEvent = nullptr;
        FKvAnimationCamera->OnBeforeEditorClose(this);
    }
}

void TfKvAnimationCameraEditor::closeEvent(QCloseEvent *AEvent)
{
    // Closed, the editor reads out no more (the animation may go on).
    if (FKvAnimationCamera)
        FKvAnimationCamera->OnMovementEvent = nullptr;
    QDialog::closeEvent(AEvent);
}

void TfKvAnimationCameraEditor::Fill()
{
    if (!FKvAnimationCamera)
        return;
    leName->setText(FKvAnimationCamera->DisplayName());
    cbRepeat->setChecked(FKvAnimationCamera->RepeatMode());
    seStartTime->setValue(FKvAnimationCamera->CamMovStartTime());
}

void TfKvAnimationCameraEditor::Apply()
{
    if (!FKvAnimationCamera)
        return;
    // Takes over a number still being typed; otherwise value() could return the previous one.
    seStartTime->interpretText();
    FKvAnimationCamera->SetDisplayName(leName->text());
    FKvAnimationCamera->SetRepeatMode(cbRepeat->isChecked());
    FKvAnimationCamera->SetCamMovStartTime(seStartTime->value());
    // Lets the tree pick up a changed name; skipped while there is no global object or manager.
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->RefreshTree();
}

void TfKvAnimationCameraEditor::StartClick()
{
    if (!FKvAnimationCamera)
        return;
    PostMessageToMainForm(KvMsg::WakeRenderer, 0, 0);
    // Playback uses what the controls show, even if the user never pressed Apply.
    Apply();
    // Counting from now holds the first read-out back until more than 200 ms have passed.
    FEventTick = QDateTime::currentMSecsSinceEpoch();
    // Set before Start, so that no report made during the start is missed.
    FKvAnimationCamera->OnMovementEvent = [this](TekKvAnimation *, double ASeconds) { ShowTravelledTime(ASeconds); };
    FKvAnimationCamera->Start();
}

void TfKvAnimationCameraEditor::ShowTravelledTime(double ASeconds)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // With the last read-out at 1000 ms, a report at 1200 is dropped and one at 1201 is shown. The
    // tick moves only when the label does, so dropped reports do not delay the next read-out.
    if (now - FEventTick <= 200)
        return;
    lTravelledTime->setText(QStringLiteral("Travelled Time [Sec]: ") + FloatToStrFixed(ASeconds, 2));
    FEventTick = now;
}
