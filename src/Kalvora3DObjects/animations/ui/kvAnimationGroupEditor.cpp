/*
 * Edits a group animation's settings and drives its playback from a dialog. The constructor builds
 * and connects the widgets, then copies the group's values into them with FFilling set, so that
 * filling does not count as an edit. A later edit runs Changed, which only reveals the Apply
 * button; Apply writes the fields to the group and hides the button again. The callbacks given to
 * the group capture the dialog, so the destructor takes them back.
 */
#include "kvAnimationGroupEditor.h"
#include "qmHelp.h"

#include "kvAnimationGroup.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "qmRegistry.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Does nothing when there is no global object or no manager.
void GroupEditorRefreshTree()
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->RefreshTree();
}
} // namespace

TTekKvAnimationGroupEditor::TTekKvAnimationGroupEditor(TekKvAnimationGroup *AAnimation)
    : QDialog(nullptr), FKvAnimationGroup(AAnimation)
{
    SetHelpContext(this, 10423);
    setObjectName(QStringLiteral("TekKvAnimationGroupEditor"));
    // close() also deletes the dialog, so it has to be created with new, and closing is what runs
    // the restoring destructor.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    // Keeps the dialog at its size hint, so it grows and shrinks as the Apply button is shown and
    // hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto *animation = new QGroupBox(QStringLiteral("Animation"), this);
    auto *af = new QFormLayout(animation);
    leName = new QLineEdit(animation);
    af->addRow(QStringLiteral("Name "), leName);
    seInterval = new QSpinBox(animation);
    seInterval->setRange(1, 1000000);
    af->addRow(QStringLiteral("Interval [ms]"), seInterval);
    cbDisplayCaption = new QCheckBox(QStringLiteral("Show Object's Name in 3D Windows"), animation);
    af->addRow(cbDisplayCaption);
    layout->addWidget(animation);

    auto *player = new QGroupBox(QStringLiteral("Player"), this);
    auto *pl = new QVBoxLayout(player);
    cbRepeat = new QCheckBox(QStringLiteral("Repeat"), player);
    pl->addWidget(cbRepeat);
    auto *row = new QHBoxLayout;
    bPlay = new QPushButton(QStringLiteral("Play"), player);
    bPause = new QPushButton(QStringLiteral("Pause"), player);
    bReset = new QPushButton(QStringLiteral("Reset"), player);
    row->addWidget(bPlay);
    row->addWidget(bPause);
    row->addWidget(bReset);
    pl->addLayout(row);
    tbProgress = new QSlider(Qt::Horizontal, player);
    tbProgress->setEnabled(false);
    tbProgress->setTickPosition(QSlider::TicksAbove);
    pl->addWidget(tbProgress);
    layout->addWidget(player);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    bApply = new QPushButton(QStringLiteral("Apply"), this);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    buttons->addWidget(bApply);
    buttons->addWidget(bClose);
    layout->addLayout(buttons);

    connect(bPlay, &QPushButton::clicked, this, [this] {
        if (FKvAnimationGroup)
            FKvAnimationGroup->Start();
    });
    connect(bPause, &QPushButton::clicked, this, [this] {
        if (FKvAnimationGroup)
            FKvAnimationGroup->Pause();
    });
    connect(bReset, &QPushButton::clicked, this, [this] {
        if (FKvAnimationGroup)
            FKvAnimationGroup->Reset();
    });
    connect(bApply, &QPushButton::clicked, this, &TTekKvAnimationGroupEditor::Apply);
    connect(bClose, &QPushButton::clicked, this, &QWidget::close);
    connect(leName, &QLineEdit::textEdited, this, &TTekKvAnimationGroupEditor::Changed);
    connect(seInterval, &QSpinBox::valueChanged, this, &TTekKvAnimationGroupEditor::Changed);
    connect(cbRepeat, &QCheckBox::toggled, this, &TTekKvAnimationGroupEditor::Changed);
    connect(cbDisplayCaption, &QCheckBox::toggled, this, &TTekKvAnimationGroupEditor::Changed);

    // Read before the fill below, so the group's own values are written last.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);

    // Remember what was visible, build the showing order, hide the objects.
    FFilling = true;
    // Saved before the next call hides the children; the other way round the saved state would be
    // all hidden.
    FKvAnimationGroup->SaveVisibleChildrenIndices();
    FKvAnimationGroup->SetAllhildrenInvisible();
    leName->setText(FKvAnimationGroup->DisplayName());
    cbRepeat->setChecked(FKvAnimationGroup->RepeatMode());
    seInterval->setValue(FKvAnimationGroup->AnimationInterval());
    cbDisplayCaption->setChecked(FKvAnimationGroup->DisplayCaptionOn3D());
    setWindowTitle(QStringLiteral("Animation Group: ") + FKvAnimationGroup->GroupName());
    bApply->hide();
    // Slider positions are child indices: 5 children give 0 to 4, and an empty group gives 0 to 0
    // instead of a maximum of -1.
    tbProgress->setRange(0, std::max(0, FKvAnimationGroup->TotalChildren() - 1));
    FKvAnimationGroup->OnObjectShowed = [this](int AIndex) { tbProgress->setValue(AIndex); };
    // From then on the button handlers, Apply and the destructor find a null pointer and leave the
    // group alone.
    FKvAnimationGroup->OnDestroying = [this] { FKvAnimationGroup = nullptr; };
    FFilling = false;
}

TTekKvAnimationGroupEditor::~TTekKvAnimationGroupEditor()
{
    if (FKvAnimationGroup) {
        // Dropped first so that the calls below no longer move the slider.
        FKvAnimationGroup->OnObjectShowed = nullptr;
        // The group looks as it did when the editor opened.
        FKvAnimationGroup->Reset();
        FKvAnimationGroup->Pause();
        // Everything is hidden before the saved indices are loaded, so that objects shown by the
        // player do not stay visible.
        FKvAnimationGroup->SetAllhildrenInvisible();
        FKvAnimationGroup->LoadVisibleChildrenIndices();
        FKvAnimationGroup->OnDestroying = nullptr;
        FKvAnimationGroup->OnBeforeEditorClose(this);
        GroupEditorRefreshTree();
    }
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
}

void TTekKvAnimationGroupEditor::Changed()
{
    // setValue and setChecked emit their signals for changes made in code too, hence the test.
    if (!FFilling)
        bApply->show();
}

void TTekKvAnimationGroupEditor::Apply()
{
    if (!FKvAnimationGroup)
        return;
    // Takes in a number still being typed. This may run Changed and show Apply, which the hide at
    // the end undoes.
    seInterval->interpretText();
    FKvAnimationGroup->SetDisplayName(leName->text());
    FKvAnimationGroup->SetRepeatMode(cbRepeat->isChecked());
    FKvAnimationGroup->SetAnimationInterval(seInterval->value());
    FKvAnimationGroup->SetDisplayCaptionOn3D(cbDisplayCaption->isChecked());
    GroupEditorRefreshTree();
    bApply->hide();
}
