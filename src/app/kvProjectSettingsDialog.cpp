/*
 * Runs the modal dialog for the project's scene extent, vertical scale, terrain and fly-to
 * surfaces and inverse blanking. SetKalvoraSettings copies the settings into the controls, and
 * they are written back only by Apply, which both OK and Apply call. The extent frame holds a
 * pending value: EditClick changes just the frame, and Apply compares it with the stored extent to
 * decide whether the scene has to be moved first.
 */
#include "kvProjectSettingsDialog.h"
#include "qmHelp.h"

#include "kvAppDialogs.h"
#include "kvDialogButtons.h"
#include "kvEditor.h"
#include "kvExtentFrame.h"
#include "kvExtentMove.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLocationSearch.h"
#include "kvObject.h"
#include "qmMath.h"
#include "qmRegistry.h"
#include "qmTypes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace {

// Surface objects of the scene (object kind surface), in scene order.
std::vector<TekKvObject *> Surfaces()
{
    std::vector<TekKvObject *> list;
    TekKalvoraManager::GetKvObjects(list,
                                    [](TekKvObject *o) { return o->OwnObjectType() == TekKvObjectType::otSurface; });
    return list;
}

// A name that matches no surface leaves "(none)" selected, so the next Apply stores an empty name.
// When several surfaces share the name, the last one in the list is selected.
void FillSurfaces(QComboBox *ABox, const QString &ASelected)
{
    ABox->clear();
    ABox->addItem(QStringLiteral("(none)"));
    ABox->setCurrentIndex(0);
    for (TekKvObject *o : Surfaces()) {
        ABox->addItem(o->DisplayName(), QVariant::fromValue<void *>(o));
        if (o->DisplayName() == ASelected)
            ABox->setCurrentIndex(ABox->count() - 1);
    }
}

// Recognises "(none)" by its missing item data rather than its text, so a surface that happens to
// carry that name is still returned. The stored pointer is only tested for null, never
// dereferenced.
QString SelectedSurface(const QComboBox *ABox)
{
    return ABox->currentData().value<void *>() ? ABox->currentText() : QString();
}

} // namespace

TfKalvoraProjectSettingsEditor::TfKalvoraProjectSettingsEditor(QWidget *AParent) : QDialog(AParent)
{
    SetHelpContext(this, 10029);
    setObjectName(QStringLiteral("fKalvoraProjectSettingsEditor"));
    setWindowTitle(QStringLiteral("Project Settings"));
    auto *layout = new QVBoxLayout(this);
    frSceneExtent = new TfrKalvoraExtent(this);
    frSceneExtent->gbMapping->setTitle(QStringLiteral("Scene Extent"));
    frSceneExtent->SetAllowChange(false);
    frSceneExtent->bGetDefault->hide();
    layout->addWidget(frSceneExtent);
    bEdit = new QPushButton(QStringLiteral("Edit..."), this);
    auto *editRow = new QHBoxLayout;
    editRow->addStretch();
    editRow->addWidget(bEdit);
    layout->addLayout(editRow);
    auto *form = new QFormLayout;
    seVerticalScale = new QDoubleSpinBox(this);
    // The spin box clamps and rounds what it is given, and Apply writes the result back: a stored
    // 0.5 becomes 1, and 2.346 becomes 2.35.
    seVerticalScale->setRange(1, std::numeric_limits<double>::max());
    seVerticalScale->setDecimals(2);
    cbTerrainModel = new QComboBox(this);
    cbFlyToSurface = new QComboBox(this);
    cbInverseBlanking = new QCheckBox(QStringLiteral("Inverse Blanking"), this);
    form->addRow(QStringLiteral("Vertical Scale:"), seVerticalScale);
    form->addRow(QStringLiteral("Terrain Model Surface:"), cbTerrainModel);
    form->addRow(QStringLiteral("Animated FlyTo Surface:"), cbFlyToSurface);
    form->addRow(cbInverseBlanking);
    // The coordinate system row is there but hidden: the scene takes no
    // system of its own yet.
    lEPSG = new QLabel(QStringLiteral("Coordinate System (EPSG)"), this);
    eEPSG = new QLineEdit(this);
    bEPSG = new QPushButton(QStringLiteral("..."), this);
    auto *epsgRow = new QHBoxLayout;
    epsgRow->addWidget(eEPSG);
    epsgRow->addWidget(bEPSG);
    form->addRow(lEPSG, epsgRow);
    for (QWidget *w : std::initializer_list<QWidget *>{lEPSG, eEPSG, bEPSG})
        w->hide();
    layout->addLayout(form);
    const TOkApplyCloseButtons buttons = CreateOkApplyCloseButtons(this);
    layout->addLayout(buttons.Layout);
    // The dialog stays open when Apply returns false, so a declined extent move keeps the entries.
    connect(buttons.OK, &QPushButton::clicked, this, [this] {
        if (Apply())
            accept();
    });
    connect(buttons.Apply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(buttons.Close, &QPushButton::clicked, this, &QDialog::reject);
    connect(bEdit, &QPushButton::clicked, this, &TfKalvoraProjectSettingsEditor::EditClick);
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
}

TfKalvoraProjectSettingsEditor::~TfKalvoraProjectSettingsEditor()
{
    // Runs however the dialog was closed, so this state is saved even when the project settings
    // were not applied.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
}

// Keeps the pointer without taking ownership, so the settings must outlive the dialog. With null
// the controls stay as they are and Apply returns false, which means OK does not close the dialog.
void TfKalvoraProjectSettingsEditor::SetKalvoraSettings(TekKalvoraSettings *AValue)
{
    FSettings = AValue;
    if (!FSettings)
        return;
    frSceneExtent->InitControls(FSettings->SceneExtent());
    TekKalvoraEditor *editor = KalvoraEditor();
    // An edit session locks only the extent; the other settings can still be changed.
    if (editor && editor->Editing()) {
        frSceneExtent->setEnabled(false);
        bEdit->setEnabled(false);
        frSceneExtent->gbMapping->setTitle(QStringLiteral("Scene Extent (can not be changed while editing)"));
    }
    seVerticalScale->setValue(FSettings->VerticalScale());
    FillSurfaces(cbTerrainModel, FSettings->TerrainModelName());
    FillSurfaces(cbFlyToSurface, FSettings->FlyToTerrainName());
    cbInverseBlanking->setChecked(FSettings->BlankingInversed());
}

// Compares whole units, so small fractions do not trigger a scene move: 1000.4 against a stored
// 1000 is unchanged, while 1000.6 rounds to 1001 and counts as a change.
bool TfKalvoraProjectSettingsEditor::ExtentChanged() const
{
    if (!FSettings)
        return false;
    const TqmExtent &e = FSettings->SceneExtent();
    return RoundHalfEven(frSceneExtent->MinX()) != RoundHalfEven(e.MinX())
           || RoundHalfEven(frSceneExtent->MaxX()) != RoundHalfEven(e.MaxX())
           || RoundHalfEven(frSceneExtent->MinY()) != RoundHalfEven(e.MinY())
           || RoundHalfEven(frSceneExtent->MaxY()) != RoundHalfEven(e.MaxY());
}

void TfKalvoraProjectSettingsEditor::EditClick()
{
    if (!FSettings || !CanMoveSceneExtent())
        return;
    TfKalvoraExtentEditor editor(this);
    AddLocationSearch(editor);
    editor.frSceneExtent->InitControls(*frSceneExtent);
    // Applying inside the extent editor updates the frame at once, so cancelling that editor
    // afterwards does not take it back.
    editor.OnApply = [this](TfKalvoraExtentEditor *AEditor) { frSceneExtent->InitControls(*AEditor->frSceneExtent); };
    if (ExecModal(editor) == QDialog::Accepted)
        frSceneExtent->InitControls(*editor.frSceneExtent);
}

bool TfKalvoraProjectSettingsEditor::Apply()
{
    if (!FSettings)
        return false;
    const bool changed = ExtentChanged();
    if (changed) {
        TqmExtent extent(frSceneExtent->MinX(), frSceneExtent->MaxX(), frSceneExtent->MinY(), frSceneExtent->MaxY());
        // Declining returns before any setter runs, so the scale and surface choices are not
        // stored either.
        if (!ConfirmSceneExtentMove(extent))
            return false;
        TfKalvoraExtentMoveEditor move(this);
        move.SetMinX(extent.MinX());
        move.SetMaxX(extent.MaxX());
        move.SetMinY(extent.MinY());
        move.SetMaxY(extent.MaxY());
        ExecModal(move);
        RestoreAfterStoppedExtentMove();
    }
    // Read from the settings after the move dialog has closed, not from the frame, so the false
    // origin follows the extent actually stored. With a stored minimum X of 500000 the false
    // easting becomes 500000, also when the extent did not change.
    FSettings->SetFalseEasting(FSettings->SceneExtent().MinX());
    FSettings->SetFalseNorthing(FSettings->SceneExtent().MinY());
    FSettings->SetVerticalScale(seVerticalScale->value());
    FSettings->SetTerrainModelName(SelectedSurface(cbTerrainModel));
    FSettings->SetFlyToTerrainName(SelectedSurface(cbFlyToSurface));
    FSettings->SetBlankingInversed(cbInverseBlanking->isChecked());
    // Brings the frame back in line with the stored extent, so pressing OK after Apply finds no
    // change and does not start a second move.
    frSceneExtent->InitControls(FSettings->SceneExtent());
    return true;
}

void ShowProjectSettingsDialog()
{
    TfKalvoraProjectSettingsEditor dialog(QApplication::activeWindow());
    dialog.SetKalvoraSettings(ProjectSettings());
    ExecModal(dialog);
}
