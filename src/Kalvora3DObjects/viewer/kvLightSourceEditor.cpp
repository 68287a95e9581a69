/*
 * Fills a dialog from one light and writes its fields back. Moving a brightness slider changes the
 * light at once through tbChange, while the other fields wait for Apply, which OK runs before
 * closing. Slider positions and diffuse components are related by a factor of 50 in both
 * directions. The light is a plain pointer that the methods test for null, and the destructor
 * tells the light that its editor is going away.
 */
#include "kvLightSourceEditor.h"
#include "kvDialogButtons.h"

#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvLightSource.h"
#include "qmRegistry.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

QDoubleSpinBox *NewCoordinateEdit(QWidget *AParent)
{
    auto *e = new QDoubleSpinBox(AParent);
    // Positions are shown in whole units, so Apply writes back what the field shows: an easting of
    // 1234.6 appears as 1235 and is stored as 1235.
    e->setDecimals(0);
    // A QDoubleSpinBox starts with a maximum of 99.99 and would clamp map coordinates without a
    // wider range.
    e->setRange(-1e12, 1e12);
    e->setSingleStep(100);
    return e;
}

QSlider *NewTrackBar(QWidget *AParent)
{
    auto *t = new QSlider(Qt::Horizontal, AParent);
    // At 50 steps per unit, 0 to 100 covers the diffuse range from 0 to 2.
    t->setRange(0, 100);
    t->setTickPosition(QSlider::TicksBelow);
    t->setTickInterval(10);
    return t;
}

} // namespace

TfKvLightSourceEditor::TfKvLightSourceEditor(TekKvLightSource *ALightSource)
    : QDialog(nullptr), FLightSource(ALightSource)
{
    setObjectName(QStringLiteral("fKvLightSourceEditor"));
    setWindowTitle(QStringLiteral("Light Source"));
    // The dialog must be created with new, because closing it deletes it.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto *top = new QFormLayout;
    leName = new QLineEdit(this);
    top->addRow(QStringLiteral("Name:"), leName);
    cbVisible = new QCheckBox(QStringLiteral("Visible"), this);
    top->addRow(QString(), cbVisible);
    cbShining = new QCheckBox(QStringLiteral("Shining"), this);
    top->addRow(QString(), cbShining);
    seRadius = new QDoubleSpinBox(this);
    seRadius->setDecimals(2);
    seRadius->setRange(0, 1e9);
    seRadius->setSingleStep(10);
    top->addRow(QStringLiteral("Radius:"), seRadius);
    layout->addLayout(top);

    auto *position = new QGroupBox(QStringLiteral("Position"), this);
    auto *pos = new QFormLayout(position);
    seX = NewCoordinateEdit(position);
    seY = NewCoordinateEdit(position);
    seZ = NewCoordinateEdit(position);
    pos->addRow(QStringLiteral("X:"), seX);
    pos->addRow(QStringLiteral("Y:"), seY);
    pos->addRow(QStringLiteral("Z:"), seZ);
    layout->addWidget(position);

    auto *brightness = new QGroupBox(QStringLiteral("Brightness"), this);
    auto *bright = new QGridLayout(brightness);
    tbRed = NewTrackBar(brightness);
    tbGreen = NewTrackBar(brightness);
    tbBlue = NewTrackBar(brightness);
    bright->addWidget(new QLabel(QStringLiteral("R"), brightness), 0, 0);
    bright->addWidget(tbRed, 0, 1);
    bright->addWidget(new QLabel(QStringLiteral("G"), brightness), 1, 0);
    bright->addWidget(tbGreen, 1, 1);
    bright->addWidget(new QLabel(QStringLiteral("B"), brightness), 2, 0);
    bright->addWidget(tbBlue, 2, 1);
    bReset = new QPushButton(QStringLiteral("Reset"), brightness);
    bright->addWidget(bReset, 3, 1, Qt::AlignRight);
    layout->addWidget(brightness);

    const TOkApplyCloseButtons buttons = CreateOkApplyCloseButtons(this);
    bOK = buttons.OK;
    bApply = buttons.Apply;
    bClose = buttons.Close;
    layout->addLayout(buttons.Layout);

    connect(bOK, &QPushButton::clicked, this, &TfKvLightSourceEditor::bOKClick);
    connect(bApply, &QPushButton::clicked, this, &TfKvLightSourceEditor::Apply);
    connect(bClose, &QPushButton::clicked, this, &TfKvLightSourceEditor::bCloseClick);
    connect(bReset, &QPushButton::clicked, this, &TfKvLightSourceEditor::bResetClick);
    for (QSlider *t : {tbRed, tbGreen, tbBlue})
        connect(t, &QSlider::valueChanged, this, &TfKvLightSourceEditor::tbChange);

    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
    // The sliders are already connected at this point, so Fill has to hold back their signals
    // itself.
    Fill();
}

TfKvLightSourceEditor::~TfKvLightSourceEditor()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
    // Told from the destructor body, while this object is still a complete editor.
    if (FLightSource)
        FLightSource->OnBeforeEditorClose(this);
}

void TfKvLightSourceEditor::Fill()
{
    if (!FLightSource)
        return;
    // Without this flag, setting the red slider would call tbChange, which would write the old
    // green and blue positions into the light before they are read from it.
    FFilling = true;
    leName->setText(FLightSource->DisplayName());
    cbVisible->setChecked(FLightSource->Visible());
    cbShining->setChecked(FLightSource->Shining());
    seRadius->setValue(FLightSource->Radius());
    FillPosition();
    const osg::Vec4 diffuse = FLightSource->Diffuse();
    // Rounded to the nearest step: a component of 0.8 gives position 40. Values above 2 stop at
    // the slider's end.
    tbRed->setValue(int(std::lround(diffuse.r() * 50)));
    tbGreen->setValue(int(std::lround(diffuse.g() * 50)));
    tbBlue->setValue(int(std::lround(diffuse.b() * 50)));
    FFilling = false;
}

// Kept apart from Fill so that the position can be refreshed alone, leaving unapplied entries in
// the other fields untouched.
void TfKvLightSourceEditor::FillPosition()
{
    if (!FLightSource)
        return;
    seX->setValue(FLightSource->Easting());
    seY->setValue(FLightSource->Northing());
    seZ->setValue(FLightSource->Elevation());
}

void TfKvLightSourceEditor::tbChange()
{
    if (FFilling || !FLightSource)
        return;
    // Position 75 gives a component of 1.5. All three are sent together, since the light takes one
    // colour.
    FLightSource->SetDiffuse(tbRed->value() / 50.0, tbGreen->value() / 50.0, tbBlue->value() / 50.0);
}

void TfKvLightSourceEditor::bResetClick()
{
    // Position 50 is a component of 1. A slider that really changes emits valueChanged, so the
    // light follows through tbChange without Apply.
    tbRed->setValue(50);
    tbGreen->setValue(50);
    tbBlue->setValue(50);
}

void TfKvLightSourceEditor::Apply()
{
    if (!FLightSource)
        return;
    // Takes over text that is still being typed, so that value() below returns what the user sees.
    for (QDoubleSpinBox *e : {seRadius, seX, seY, seZ})
        e->interpretText();
    FLightSource->SetDisplayName(leName->text());
    FLightSource->SetVisible(cbVisible->isChecked());
    FLightSource->SetEasting(seX->value());
    FLightSource->SetNorthing(seY->value());
    FLightSource->SetElevation(seZ->value());
    FLightSource->SetShining(cbShining->isChecked());
    FLightSource->SetRadius(seRadius->value());
    FLightSource->SetDiffuse(tbRed->value() / 50.0, tbGreen->value() / 50.0, tbBlue->value() / 50.0);
    // Comes after the setters so that the tree picks up the new name and visibility.
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->RefreshTree();
    // Sent last, when easting and northing are both set.
    FLightSource->NotifyMoveXY();
}

void TfKvLightSourceEditor::bOKClick()
{
    Apply();
    close();
}

void TfKvLightSourceEditor::bCloseClick()
{
    // Entries that were not applied are dropped, but slider changes are already in the light and
    // stay.
    close();
}
