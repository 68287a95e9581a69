/*
 * Runs the window of a voxel edit session: its tabs hold the selector settings, and its commands
 * select, add, cut, join or import voxels. InitControls fills the controls from edit parameters
 * and ReadControls writes them back, so SelectWithin and Voxelate check the limits, call
 * ReadControls and only then call the model. FInitializing marks changes made by code, and the
 * handlers that would pass them to the model return early. UpdateControls derives the enabled
 * states and tab marks. Tool changes arrive as window messages, clicks and keys of the 3D view
 * through the Viewer methods.
 */
#include "kvVoxelsEditorForm.h"

#include "kvCommandReasons.h"
#include "kvCapabilities.h"
#include "kvEditor.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraTools.h"
#include "kvKalvoraViewer.h"
#include "kvMessages.h"
#include "kvObjectEditors.h"
#include "kvUserQuestion.h"
#include "kvVoxelSelectorsScene.h"
#include "qmActionShortcutsEditor.h"
#include "qmRecentFiles.h"
#include "qmRegistry.h"
#include "qmWidgetUtils.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>

namespace {

// The first three ids are received by the handler registered in the constructor; kMsgSaveEdits
// goes the other way, posted to the main form by "Save Edits".
constexpr unsigned kMsgToolChanged = 0x419;
constexpr unsigned kMsgDigiChanged = 0x41B;
constexpr unsigned kMsgRefreshForms = 0x7E9;
constexpr unsigned kMsgSaveEdits = 0x413;
// The outer limit of the coordinate and size fields. QDoubleSpinBox by itself stops at 99.99, far
// too low for map coordinates.
constexpr double kBig = 1e12;
// These texts are item 0 of their combo boxes. ComboName turns index 0 back into an empty name, so
// "(none)" never reaches the parameters, and choosing "(select)" in the file list opens the file
// dialog.
const QString kNone = QStringLiteral("(none)");
const QString kSelect = QStringLiteral("(select)");

// Makes a spin box without a parent; the layout it is added to gives it one. Range and decimals
// are set before the value, because setValue clamps and rounds to what is in force at that moment.
QDoubleSpinBox *Spin(double AMin, double AMax, double AStep, int ADecimals, double AValue)
{
    auto *e = new QDoubleSpinBox;
    e->setRange(AMin, AMax);
    e->setSingleStep(AStep);
    e->setDecimals(ADecimals);
    e->setValue(AValue);
    return e;
}

// The horizontal LOD field: its arrows double and halve (OnStep) instead of
// stepping.
class TLodSpin : public QDoubleSpinBox
{
public:
    // Only the inner line edit is read-only. A read-only spin box would also refuse the arrows,
    // which are the one way for the user to change this field.
    TLodSpin() { lineEdit()->setReadOnly(true); } // spin buttons only
    std::function<void(bool AUp)> OnStep;
    void stepBy(int ASteps) override
    {
        // The number of steps is dropped and only the direction is passed on, so a jump of ten
        // steps still doubles or halves once. The base class is not called, so the value changes
        // only through OnStep.
        if (OnStep && ASteps != 0)
            OnStep(ASteps > 0);
    }

protected:
    // Both arrows stay enabled at the ends of the range, since OnStep, not the range, decides what
    // the next value is.
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
};

// Selects the text in the combo box, or its first item ("(none)").
void SelectText(QComboBox *ABox, const QString &AText)
{
    // An empty text and a text that is not in the list both give -1 and so end at item 0. A caller
    // that must keep an unknown name has to add it to the box first, as SetName and InitControls
    // do.
    const int i = AText.isEmpty() ? -1 : ABox->findText(AText);
    ABox->setCurrentIndex(i < 0 ? 0 : i);
    ABox->setToolTip(ABox->currentText());
}

QString ComboName(const QComboBox *ABox)
{
    // Index 0 is the "(none)" item and -1 means no choice; both read as an empty name.
    return ABox->currentIndex() <= 0 ? QString() : ABox->currentText();
}

// The scene object of a picked GL object: the first owner up its parents
// that is a scene object.
TekKvObject *OwnerObject(TGLBaseSceneObject *APicked)
{
    // The walk starts at the picked object itself, so a scene object picked directly is its own
    // owner. A null pick skips the loop and gives null.
    for (TGLBaseSceneObject *o = APicked; o; o = o->Parent())
        if (auto *k = dynamic_cast<TekKvObject *>(o))
            return k;
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------- selector rows

TfrKvVoxelsEditorFormRow::TfrKvVoxelsEditorFormRow(TKind AKind, QWidget *AParent) : QFrame(AParent), FKind(AKind)
{
    // Builds the controls of one kind only; the members of the other kinds are not created here.
    // Code that handles rows of mixed kinds must therefore test the pointers, as EnableDisable
    // does, or go by the kind.
    setFrameShape(QFrame::StyledPanel);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(2, 2, 2, 2);
    cbActive = new QCheckBox(QStringLiteral("Active"));
    cbActive->setToolTip(QStringLiteral("Activate"));
    l->addWidget(cbActive);
    auto radio = [&](QWidget *AGroup, QHBoxLayout *AL, const QString &AText, const QString &AHint) {
        auto *r = new QRadioButton(AText, AGroup);
        r->setToolTip(AHint);
        AL->addWidget(r);
        return r;
    };
    // Each group gets a widget of its own because radio buttons exclude each other among siblings.
    // With a shared parent, choosing "X" would clear "Min".
    auto group = [&]() {
        auto *g = new QWidget;
        auto *gl = new QHBoxLayout(g);
        gl->setContentsMargins(0, 0, 0, 0);
        l->addWidget(g);
        return std::make_pair(g, gl);
    };
    if (AKind == rkCoord) {
        // The field steps by 10, shows one decimal and accepts negative limits.
        seValue = Spin(-kBig, kBig, 10, 1, 0);
        seValue->setToolTip(QStringLiteral("Limit value"));
        l->addWidget(seValue);
        auto [g1, l1] = group();
        rbMin = radio(g1, l1, QStringLiteral("Min"), QStringLiteral("Value is minimum"));
        rbMax = radio(g1, l1, QStringLiteral("Max"), QStringLiteral("Value is maximum"));
        rbMin->setChecked(true);
        auto [g2, l2] = group();
        rbX = radio(g2, l2, QStringLiteral("X"), QStringLiteral("Limit X (easting)"));
        rbY = radio(g2, l2, QStringLiteral("Y"), QStringLiteral("Limit Y (northing)"));
        rbZ = radio(g2, l2, QStringLiteral("Z"), QStringLiteral("Limit Z (elevation)"));
        rbX->setChecked(true);
        // The radio buttons and the "Active" box report through EnableDisable; the value field
        // needs its own link to OnChange.
        connect(seValue, &QDoubleSpinBox::valueChanged, this, [this] {
            if (OnChange)
                OnChange();
        });
    } else {
        auto [g1, l1] = group();
        const bool region = AKind == rkRegion;
        rbIn = radio(g1, l1, QStringLiteral("In"),
                     region ? QStringLiteral("Inside region") : QStringLiteral("Inside horizontal active area"));
        rbOut = radio(g1, l1, region ? QStringLiteral("Out") : QStringLiteral("Ou"),
                      region ? QStringLiteral("Outside region") : QStringLiteral("Outside horizontal active area"));
        // A region row has just In and Out. A surface row adds "No" to the horizontal group and a
        // second group for the vertical side, and it starts with no horizontal limit and the
        // surface as minimum.
        if (region)
            rbIn->setChecked(true);
        else {
            rbHNo = radio(g1, l1, QStringLiteral("No"), QStringLiteral("No horizontal limit"));
            rbHNo->setChecked(true);
            auto [g2, l2] = group();
            rbVMax = radio(g2, l2, QStringLiteral("Ma"), QStringLiteral("Surface is maximum"));
            rbVMin = radio(g2, l2, QStringLiteral("Mi"), QStringLiteral("Surface is minimum"));
            rbVNo = radio(g2, l2, QStringLiteral("No"), QStringLiteral("No vertical limit"));
            rbVMin->setChecked(true);
        }
        cbName = new QComboBox;
        cbName->setToolTip(region ? QStringLiteral("Region") : QStringLiteral("Surface"));
        cbName->setMinimumContentsLength(12);
        l->addWidget(cbName, 1);
        // The box may be too narrow for a long name, so the tool tip repeats the current one.
        connect(cbName, &QComboBox::currentIndexChanged, this, [this] {
            cbName->setToolTip(cbName->currentText());
            if (OnChange)
                OnChange();
        });
        // An empty name fills the list and leaves "(none)" selected.
        SetName(QString());
    }
    bRemove = new QPushButton(QStringLiteral("X"));
    bRemove->setToolTip(QStringLiteral("Remove"));
    bRemove->setMaximumWidth(28);
    l->addWidget(bRemove);
    l->addStretch();
    // Connected once every control exists.
    for (QRadioButton *r : findChildren<QRadioButton *>())
        connect(r, &QRadioButton::toggled, this, [this] { EnableDisable(); });
    connect(cbActive, &QCheckBox::toggled, this, [this] { EnableDisable(); });
    // The click comes from a button inside this row, so the row is deleted later, once the signal
    // has returned. Until then it is still in the layout and still counts in Rows().
    connect(bRemove, &QPushButton::clicked, this, [this] { deleteLater(); });
    EnableDisable();
}

bool TfrKvVoxelsEditorFormRow::Active() const
{
    return cbActive->isChecked();
}

void TfrKvVoxelsEditorFormRow::SetActive(bool AValue)
{
    cbActive->setChecked(AValue);
}

// Fills the list afresh from the objects that exist now and then selects AName. Only region and
// surface rows may call it, since a coordinate row has no name box.
void TfrKvVoxelsEditorFormRow::SetName(const QString &AName)
{
    // Clearing and filling would otherwise fire currentIndexChanged several times, and OnChange
    // with it, for names that are only passing through.
    const QSignalBlocker block(cbName);
    cbName->clear();
    cbName->addItem(kNone);
    const TekKvObjectType type = FKind == rkRegion ? TekKvObjectType::otFenceRegion : TekKvObjectType::otSurface;
    std::vector<TekKvObject *> objects;
    // The object type follows the row's kind: fence regions for a region row, surfaces for a
    // surface row.
    TekKalvoraManager::GetKvObjects(objects, [type](TekKvObject *o) { return o->ObjectType() == type; });
    for (TekKvObject *o : objects)
        cbName->addItem(o->DisplayName());
    if (!AName.isEmpty() && cbName->findText(AName) < 0)
        cbName->addItem(AName); // kept, so that a stored name is not lost
    SelectText(cbName, AName);
}

void TfrKvVoxelsEditorFormRow::InitFrom(const TekVoxelSelectorParam &AParam)
{
    // The checks below pick the parameter's class at run time. The class must fit the row's kind,
    // because each branch uses controls that only that kind has.
    SetActive(AParam.Active);
    if (auto *c = dynamic_cast<const TekVoxelSelectorParamCoord *>(&AParam)) {
        seValue->setValue(c->Value);
        // The checked button of an exclusive group ignores setChecked(false). Switching the
        // exclusion off for a moment clears all five buttons, so a stored "none" type shows as no
        // choice and WriteTo gives it back as "none".
        for (QRadioButton *r : {rbMin, rbMax, rbX, rbY, rbZ})
            r->setAutoExclusive(false), r->setChecked(false), r->setAutoExclusive(true);
        rbMin->setChecked(c->SelectorTypeR == TekVoxelSelectorCoordTypeR::sctRMin);
        rbMax->setChecked(c->SelectorTypeR == TekVoxelSelectorCoordTypeR::sctRMax);
        rbX->setChecked(c->SelectorTypeA == TekVoxelSelectorCoordTypeA::sctAX);
        rbY->setChecked(c->SelectorTypeA == TekVoxelSelectorCoordTypeA::sctAY);
        rbZ->setChecked(c->SelectorTypeA == TekVoxelSelectorCoordTypeA::sctAZ);
    } else if (auto *r = dynamic_cast<const TekVoxelSelectorParamRegion *>(&AParam)) {
        rbIn->setChecked(r->SelectorTypeH == TekVoxelSelectorRegionTypeH::srtHInside);
        rbOut->setChecked(r->SelectorTypeH == TekVoxelSelectorRegionTypeH::srtHOutside);
        SetName(r->RegionName());
    } else if (auto *s = dynamic_cast<const TekVoxelSelectorParamSurface *>(&AParam)) {
        // The order of these calls does not matter: false is ignored on the button that is
        // checked, and the one call with true moves the check to the right button.
        rbIn->setChecked(s->SelectorTypeH == TekVoxelSelectorSurfaceTypeH::sstHInside);
        rbOut->setChecked(s->SelectorTypeH == TekVoxelSelectorSurfaceTypeH::sstHOutside);
        rbHNo->setChecked(s->SelectorTypeH == TekVoxelSelectorSurfaceTypeH::sstHNone);
        rbVMax->setChecked(s->SelectorTypeV == TekVoxelSelectorSurfaceTypeV::sstVMax);
        rbVMin->setChecked(s->SelectorTypeV == TekVoxelSelectorSurfaceTypeV::sstVMin);
        rbVNo->setChecked(s->SelectorTypeV == TekVoxelSelectorSurfaceTypeV::sstVNone);
        SetName(s->SurfaceName());
    }
    // The checks above only reach EnableDisable when a button really changes, so it is called once
    // more for the case where nothing did.
    EnableDisable();
}

void TfrKvVoxelsEditorFormRow::WriteTo(TekVoxelSelectorParam &AParam) const
{
    // An inactive row is written in full as well, so its limit survives saving and comes back when
    // the row is turned on again.
    AParam.Active = Active();
    if (auto *c = dynamic_cast<TekVoxelSelectorParamCoord *>(&AParam)) {
        c->Value = seValue->value();
        using A = TekVoxelSelectorCoordTypeA;
        using R = TekVoxelSelectorCoordTypeR;
        // With no axis button checked the type becomes sctANone, the counterpart of the clearing
        // done in InitFrom.
        c->SelectorTypeA = rbZ->isChecked()   ? A::sctAZ
                           : rbY->isChecked() ? A::sctAY
                           : rbX->isChecked() ? A::sctAX
                                              : A::sctANone;
        c->SelectorTypeR = rbMax->isChecked() ? R::sctRMax : rbMin->isChecked() ? R::sctRMin : R::sctRNone;
    } else if (auto *r = dynamic_cast<TekVoxelSelectorParamRegion *>(&AParam)) {
        using H = TekVoxelSelectorRegionTypeH;
        r->SelectorTypeH = rbOut->isChecked() ? H::srtHOutside : rbIn->isChecked() ? H::srtHInside : H::srtHNone;
        // "(none)" is stored as an empty name.
        r->SetRegionName(ComboName(cbName));
    } else if (auto *s = dynamic_cast<TekVoxelSelectorParamSurface *>(&AParam)) {
        using H = TekVoxelSelectorSurfaceTypeH;
        using V = TekVoxelSelectorSurfaceTypeV;
        s->SelectorTypeH = rbOut->isChecked() ? H::sstHOutside : rbIn->isChecked() ? H::sstHInside : H::sstHNone;
        s->SelectorTypeV = rbVMax->isChecked() ? V::sstVMax : rbVMin->isChecked() ? V::sstVMin : V::sstVNone;
        s->SetSurfaceName(ComboName(cbName));
    }
}

void TfrKvVoxelsEditorFormRow::EnableDisable()
{
    const bool on = Active();
    // The three vertical buttons of a surface row are left out here because they depend on more
    // than "Active" and are set below. Null entries are controls this kind of row does not have.
    for (QWidget *w :
         std::initializer_list<QWidget *>{seValue, rbMin, rbMax, rbX, rbY, rbZ, rbIn, rbOut, rbHNo, cbName})
        if (w)
            w->setEnabled(on);
    // "Outside" takes no vertical limit, so the vertical buttons go off. "No vertical limit" needs
    // "Inside", since together with "No horizontal limit" the row would limit nothing. With
    // "Inside" all three can be chosen; with "No" only maximum and minimum.
    if (FKind == rkSurface) {
        rbVNo->setEnabled(on && rbIn->isChecked());
        rbVMax->setEnabled(on && !rbOut->isChecked());
        rbVMin->setEnabled(on && !rbOut->isChecked());
    }
    // OnChange is still empty while the constructor runs, as AddRow sets it afterwards. Later it
    // leads to the window's UpdateControls.
    if (OnChange)
        OnChange();
}

// ---------------------------------------------------------------- the window

TfKvVoxelsEditorForm::TfKvVoxelsEditorForm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("fKvVoxelsEditorForm"));
    setWindowTitle(QStringLiteral("Voxel Editor"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setModal(false);
    // Kept apart so that SetKvVoxels can build the title anew for each model, such as "Voxel
    // Editor: Pit 3", and not append one name to another.
    FBaseCaption = windowTitle();
    FHoriTimer = new QTimer(this);
    FVertTimer = new QTimer(this);
    // Starting a running timer starts its wait over, so a burst of changes gives one selector
    // update, 500 ms after the last change.
    for (QTimer *t : {FHoriTimer, FVertTimer}) {
        t->setSingleShot(true);
        t->setInterval(500);
    }
    connect(FHoriTimer, &QTimer::timeout, this, [this] {
        if (FKvVoxels)
            FKvVoxels->Edit_SelectorFreeformHoriUpdate();
    });
    connect(FVertTimer, &QTimer::timeout, this, [this] {
        if (FKvVoxels)
            FKvVoxels->Edit_SelectorFreeformVertUpdate();
    });
    // The actions come first, because BuildControls puts them in the tool bar and connects buttons
    // to them.
    BuildActions();
    BuildControls();
    // The plain captions are saved before UpdateControls adds a "*" to the tabs in use; it always
    // starts from these, so the marks do not pile up.
    for (int i = 0; i < pcSelectors->count(); ++i)
        FTabCaptions << pcSelectors->tabText(i);
    // The actions already exist here with their default shortcuts, which the stored ones can then
    // replace. Without a registry the window works with the defaults and has no recent files.
    if (TqmRegistry *reg = ProgramRegistry()) {
        FRecentFiles = std::make_unique<TqmRecentFiles>(reg->RootKeyName() + TqmRegistry::GetFormKeyName(this)
                                                        + QStringLiteral("\\RecentFiles"));
        reg->GetValue(this);
        // The shortcuts the user chose ("Edit Shortcuts...").
        reg->GetActionShortcuts(this, QStringLiteral("Shortcuts"), actions());
    }
    // This handler keeps using the window until the destructor calls UnregisterMessageWindow.
    RegisterMessageWindow(this, [this](unsigned AMsg, quintptr AWParam, qintptr) {
        if (AMsg == kMsgToolChanged)
            ToolChanged(static_cast<TekKvToolType>(AWParam));
        else if (AMsg == kMsgRefreshForms)
            UpdateControls();
        else if (AMsg == kMsgDigiChanged) {
            // Digitized points concern only the polygon of the active tool, so just that timer
            // starts. Each further point starts the wait over, and the selector is updated once
            // digitizing pauses for half a second.
            const TekKvToolType t = KalvoraGlobal() ? KalvoraGlobal()->ActiveToolType() : TekKvToolType::ttNone;
            if (t == TekKvToolType::ttGridPolyHori)
                FHoriTimer->start();
            else if (t == TekKvToolType::ttGridPolyVert)
                FVertTimer->start();
            UpdateControls();
        }
    });
}

// Opens or closes one data form; the check boxes of the window are its switches. The form type
// decides which box and which remembered flag belong to it, and anything that is neither the
// dataset nor the status form is treated as the attributes form.
template <typename TForm> void TfKvVoxelsEditorForm::ShowDataForm(QPointer<TForm> &AForm, bool AShow)
{
    // Closing runs the form's OnBeforeClose set below, which clears the flag. The form deletes
    // itself on close and the QPointer then turns null, so the next opening makes a new one.
    if (!AShow) {
        if (AForm)
            AForm->close();
        return;
    }
    // The box may be ticked with no model bound; there is then nothing to show.
    if (!FKvVoxels)
        return;
    // Which forms are open is remembered with the model: a form the user
    // closes is off, a form still open when the session ends opens again
    // with the next session.
    bool TekKvVoxels::*remembered = &TekKvVoxels::Edit_EditorFormAttribuVisible;
    if constexpr (std::is_same_v<TForm, TfKvVoxelsEditorFormDataset>)
        remembered = &TekKvVoxels::Edit_EditorFormDatasetVisible;
    else if constexpr (std::is_same_v<TForm, TfKvVoxelsEditorFormStatus>)
        remembered = &TekKvVoxels::Edit_EditorFormStatusVisible;
    // A form that is still open is used again: it is only shown and raised.
    if (!AForm) {
        AForm = new TForm(this);
        AForm->setAttribute(Qt::WA_DeleteOnClose);
        QCheckBox *box = cbAttributes;
        if constexpr (std::is_same_v<TForm, TfKvVoxelsEditorFormDataset>) {
            // The session's table: its cells take edits.
            AForm->SetAllowEdit(true);
            box = cbDataset;
        } else if constexpr (std::is_same_v<TForm, TfKvVoxelsEditorFormStatus>) {
            box = cbStatus;
        }
        AForm->SetKvVoxels(FKvVoxels);
        // The model is captured as a plain pointer of its own, so the flag is cleared on the model
        // the form was opened for, even if the window is bound to another one by then.
        TekKvVoxels *model = FKvVoxels;
        AForm->OnBeforeClose = [box, model, remembered](QObject *AClosing) {
            if (TekKalvoraEditor *editor = KalvoraEditor())
                editor->RemoveInterface(static_cast<QWidget *>(AClosing));
            model->*remembered = false;
            // Unticking the box with its signal on would call ShowDataForm again, which would try
            // to close the form that is closing already.
            QSignalBlocker block(box);
            box->setChecked(false);
        };
        // Registered here and taken off again in OnBeforeClose or in the window's destructor; the
        // list must not keep a form that is gone.
        if (TekKalvoraEditor *editor = KalvoraEditor())
            editor->AddInterface(AForm);
    }
    FKvVoxels->*remembered = true;
    AForm->show();
    AForm->raise();
    // The table shows the 3D selection from the start.
    if constexpr (std::is_same_v<TForm, TfKvVoxelsEditorFormDataset>)
        FKvVoxels->EditorUpdate_SelectionChanged();
}

// Brings back the data forms that were open when the model's last session ended. It works by
// ticking the boxes, so ShowDataForm does the opening just as it does for the user.
void TfKvVoxelsEditorForm::ReopenDataForms()
{
    if (!FKvVoxels)
        return;
    // The flags are copied before the first box is ticked, because ShowDataForm writes to these
    // same flags.
    const bool dataset = FKvVoxels->Edit_EditorFormDatasetVisible;
    const bool attributes = FKvVoxels->Edit_EditorFormAttribuVisible;
    const bool status = FKvVoxels->Edit_EditorFormStatusVisible;
    // A box that is disabled, for example because its form is not available, stays off, and its
    // form stays closed.
    for (auto [box, on] :
         {std::pair{cbDataset, dataset}, std::pair{cbAttributes, attributes}, std::pair{cbStatus, status}})
        if (on && box->isEnabled())
            box->setChecked(true);
}

TfKvVoxelsEditorForm::~TfKvVoxelsEditorForm()
{
    // The data forms go before anything else, since their OnBeforeClose holds pointers to check
    // boxes of this window. Each one is taken off the editor's list before it is deleted. A form
    // that was closed earlier gives null here.
    for (QWidget *w : {static_cast<QWidget *>(FDatasetForm.data()), static_cast<QWidget *>(FStatusForm.data()),
                       static_cast<QWidget *>(FParamsForm.data())})
        if (w) {
            if (TekKalvoraEditor *editor = KalvoraEditor())
                editor->RemoveInterface(w);
            delete w;
        }
    // The rows are child widgets and die after this destructor, when the window's own members are
    // already gone. Cutting their signals keeps their destroyed signal from calling back into it.
    for (QVBoxLayout *rows : FRowLayouts)
        for (int i = 0; rows && i < rows->count(); ++i)
            if (QWidget *w = rows->itemAt(i)->widget())
                disconnect(w, nullptr, this, nullptr);
    UnregisterMessageWindow(this);
    if (TekKalvoraEditor *editor = KalvoraEditor()) {
        editor->RemoveInterface(this);
        // The menu dies with this window, so the editor must not keep it. If another window has
        // set its own menu in the meantime, that one is left alone.
        if (editor->EditorActionsMenu() == pmActions)
            editor->SetEditorActionsMenu(nullptr);
    }
    // The session's last settings stay with the model and are saved with it.
    if (FKvVoxels && FEditParams)
        ReadControls(*FEditParams);
    // The values are read from the controls, which still exist in this destructor. The two
    // increments are stored under names of their own, and showEvent reads them back.
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->SetValue(this);
        reg->SetActionShortcuts(this, QStringLiteral("Shortcuts"), actions());
        reg->SetValue(this, QStringLiteral("IncrementXY"), seIncXY->value());
        reg->SetValue(this, QStringLiteral("IncrementZ"), seIncZ->value());
    }
}

void TfKvVoxelsEditorForm::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    // The other windows repeat this window's commands from its action menu.
    if (TekKalvoraEditor *editor = KalvoraEditor())
        editor->SetEditorActionsMenu(pmActions);
    if (TqmRegistry *reg = ProgramRegistry()) {
        // The old flag is saved and put back, not just set to false, so that a call made inside
        // another initialization does not end that one early.
        const bool was = FInitializing;
        FInitializing = true;
        // The current value serves as the default, so a first start without stored increments
        // keeps 100 for XY and 10 for Z.
        seIncXY->setValue(reg->GetValue(this, QStringLiteral("IncrementXY"), seIncXY->value()));
        seIncZ->setValue(reg->GetValue(this, QStringLiteral("IncrementZ"), seIncZ->value()));
        ApplyIncrements();
        FInitializing = was;
    }
    // A tool may have been active before the window appeared, and no message comes for it, so its
    // button is brought in step here.
    if (TekKalvoraGlobal *g = KalvoraGlobal(); g && g->ActiveToolType() != TekKvToolType::ttNone)
        ToolChanged(g->ActiveToolType());
}

void TfKvVoxelsEditorForm::BuildActions()
{
    // Every action of the window is made here. An empty hint falls back to the text. addAction
    // makes the shortcut work in this window and puts the action into actions(), the list that the
    // shortcut editor and the registry calls use.
    auto make = [this](const char *AName, const QString &AText, const QString &AHint, const QKeySequence &AKey = {}) {
        auto *a = new QAction(AText, this);
        a->setObjectName(QString::fromLatin1(AName));
        a->setToolTip(AHint.isEmpty() ? AText : AHint);
        if (!AKey.isEmpty())
            a->setShortcut(AKey);
        addAction(a);
        return a;
    };
    // Stands for "no tool". The tool group is exclusive and cannot be cleared by unchecking, so
    // ToolChanged checks this action when no other fits.
    aToolNone = make("aToolNone", QStringLiteral("aToolNone"), QString());
    aToolDefault = make("aToolDefault", QStringLiteral("Default Pointer Tool"), QStringLiteral("Default Pointer Tool"),
                        QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_H));
    aToolVoxelsMoveFreeform =
        make("aToolVoxelsMoveFreeform", QStringLiteral("Move Freeform Tool"), QStringLiteral("Move freeform"));
    aToolVoxelsPolyVert = make("aToolVoxelsPolyVert", QStringLiteral("Digitize Vertical Polygon Tool"),
                               QStringLiteral("Digitize vertical polygon tool"));
    aToolVoxelsPolyHori = make("aToolVoxelsPolyHori", QStringLiteral("Digitize Horizontal Polygon Tool"),
                               QStringLiteral("Digitize horizontal polygon tool"));
    aToolVoxelsEyeDropperGrid = make("aToolVoxelsEyeDropperGrid", QStringLiteral("3D Grid Eye Dropper Tool"),
                                     QStringLiteral("3D grid eye dropper tool"));
    aToolVoxelsEyeDropperVoxels = make("aToolVoxelsEyeDropperVoxels", QStringLiteral("Voxels Eye Dropper Tool"),
                                       QStringLiteral("Voxels eye dropper tool"));
    aToolVoxelsInsert = make("aToolVoxelsInsert", QStringLiteral("Insert Tool"), QStringLiteral("Insert tool"));
    aToolVoxelsDelete = make("aToolVoxelsDelete", QStringLiteral("Delete Tool"), QStringLiteral("Delete tool"));
    aToolVoxelsSplit = make("aToolVoxelsSplit", QStringLiteral("Split Voxel Tool"), QStringLiteral("Split Tool"));
    aSelectWithinC = make("aSelectWithinC", QStringLiteral("Select Within Boundaries Using Center"),
                          QStringLiteral("Select voxels within boundaries using center"));
    aSelectWithinV = make("aSelectWithinV", QStringLiteral("Select Within Boundaries Using Volume"),
                          QStringLiteral("Select voxels within boundaries using volume"));
    aSelectAll = make("aSelectAll", QStringLiteral("Select All"), QStringLiteral("Select all voxels"));
    aSelectUnSelect =
        make("aSelectUnSelect", QStringLiteral("Unselect All"), QStringLiteral("Unselect all selected voxels"),
             QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_U));
    aSelectInverse =
        make("aSelectInverse", QStringLiteral("Inverse Selection"), QStringLiteral("Inverse the current selection"));
    aSelectDelete = make("aSelectDelete", QStringLiteral("Delete Selected"), QStringLiteral("Delete selected voxel"),
                         QKeySequence(Qt::Key_Delete));
    aEditVoxelateAdd = make("aEditVoxelateAdd", QStringLiteral("Add Voxels Within Selectors"),
                            QStringLiteral("Voxelate within preview volume"));
    aEditVoxelateCutOut = make("aEditVoxelateCutOut", QStringLiteral("Cut Out Voxels Within Selectors"),
                               QStringLiteral("Cut out volume"));
    aEditJoin = make("aEditJoin", QStringLiteral("Join Selected"), QStringLiteral("Join selected"));
    aSettings = make("aSettings", QStringLiteral("Settings..."), QStringLiteral("Settings"));
    aSettingsSave =
        make("aSettingsSave", QStringLiteral("Save Settings To File..."), QStringLiteral("Save settings to file"));
    aSettingsLoad =
        make("aSettingsLoad", QStringLiteral("Load Settings From File..."), QStringLiteral("Load settings from file"));
    aSettingsShortcuts =
        make("aSettingsShortcuts", QStringLiteral("Edit Shortcuts..."), QStringLiteral("Edit keyboard shortcuts"));
    aFileImportFromCSVSelector =
        make("aFileImportFromCSVSelector", QStringLiteral("Import Voxels From File Within Selector..."),
             QStringLiteral("Import voxels from file within selector"));
    aFileImportFromCSVAll = make("aFileImportFromCSVAll", QStringLiteral("Import All Voxels From File..."),
                                 QStringLiteral("Import all voxels from file with no selector check"));
    // Hidden here, so it does not show in the menu although it is added to pmActions below.
    aFileImportFromCSVAll->setVisible(false);
    aFileSaveEdits =
        make("aFileSaveEdits", QStringLiteral("Save Edits"), QString(), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_S));

    // Where the session manager repeats them (menus 2, tool bars 4,
    // editable shortcut 8, map windows 16, profile windows 32).
    const std::pair<QAction *, int> tags[] = {{aSelectAll, 54},
                                              {aSelectUnSelect, 54},
                                              {aSelectInverse, 54},
                                              {aSelectDelete, 54},
                                              {aToolDefault, 54},
                                              {aToolVoxelsMoveFreeform, 62},
                                              {aToolVoxelsPolyHori, 30},
                                              {aToolVoxelsPolyVert, 46},
                                              {aToolVoxelsEyeDropperGrid, 46},
                                              {aSettingsSave, 0},
                                              {aToolVoxelsEyeDropperVoxels, 46},
                                              {aSettingsLoad, 0}};
    // The numbers are sums of the values named above. 54 is 2 + 4 + 16 + 32: menus, tool bars, map
    // and profile windows. 62 adds 8 for the editable shortcut. 30 is 2 + 4 + 8 + 16 and leaves
    // out the profile windows; 46 is 2 + 4 + 8 + 32 and leaves out the map windows. 0 repeats the
    // action nowhere.
    for (const auto &[a, tag] : tags)
        SetActionTag(a, std::uint8_t(tag));

    // An action group is exclusive by default, so checking one tool unchecks the one before.
    auto *tools = new QActionGroup(this);
    const std::pair<QAction *, TekKvToolType> toolTypes[] = {
        {aToolDefault, TekKvToolType::ttDefault},
        {aToolVoxelsMoveFreeform, TekKvToolType::ttVoxelMoveFreeform},
        {aToolVoxelsPolyVert, TekKvToolType::ttGridPolyVert},
        {aToolVoxelsPolyHori, TekKvToolType::ttGridPolyHori},
        {aToolVoxelsEyeDropperGrid, TekKvToolType::ttVoxelEyeDropperGrid},
        {aToolVoxelsEyeDropperVoxels, TekKvToolType::ttVoxelEyeDropperVoxels},
        {aToolVoxelsInsert, TekKvToolType::ttVoxelInsert},
        {aToolVoxelsDelete, TekKvToolType::ttVoxelDelete},
        {aToolVoxelsSplit, TekKvToolType::ttVoxelSplit}};
    aToolNone->setCheckable(true);
    tools->addAction(aToolNone);
    // The handlers listen to triggered, not toggled. ToolChanged uses setChecked, which does not
    // emit triggered, so a tool change reported by a message does not set the tool a second time.
    connect(aToolNone, &QAction::triggered, this, [] { SetActiveTool(TekKvToolType::ttNone); });
    for (const auto &[a, t] : toolTypes) {
        a->setCheckable(true);
        tools->addAction(a);
        // The lambda lives longer than the local table, so it captures a copy of the type.
        const TekKvToolType type = t;
        connect(a, &QAction::triggered, this, [type] { SetActiveTool(type); });
    }
    aToolNone->setChecked(true);

    connect(aSelectAll, &QAction::triggered, this, [this] {
        if (FKvVoxels)
            FKvVoxels->Edit_SelectAll(true);
    });
    connect(aSelectUnSelect, &QAction::triggered, this, [this] {
        if (FKvVoxels)
            FKvVoxels->Edit_UnSelectAll(true);
    });
    connect(aSelectInverse, &QAction::triggered, this, [this] {
        if (FKvVoxels)
            FKvVoxels->Edit_InverseSelection(true);
    });
    connect(aSelectDelete, &QAction::triggered, this, [this] {
        if (FKvVoxels)
            FKvVoxels->Edit_DeleteSelected(true);
        // The deletion has emptied the selection, so the commands that need selected voxels must
        // go off.
        UpdateControls();
    });
    connect(aSelectWithinC, &QAction::triggered, this, [this] { SelectWithin(false); });
    connect(aSelectWithinV, &QAction::triggered, this, [this] { SelectWithin(true); });
    connect(aEditVoxelateAdd, &QAction::triggered, this, [this] { Voxelate(false); });
    connect(aEditVoxelateCutOut, &QAction::triggered, this, [this] { Voxelate(true); });
    connect(aEditJoin, &QAction::triggered, this, [this] {
        if (!FKvVoxels)
            return;
        // The join field is chosen in this window, so the controls are read into the model's
        // parameters before the join uses them.
        ReadControls(FKvVoxels->Edit_Params());
        FKvVoxels->Edit_JoinSelected();
        UpdateControls();
    });
    connect(aFileImportFromCSVSelector, &QAction::triggered, this, [this] { Import(true); });
    connect(aFileImportFromCSVAll, &QAction::triggered, this, [this] { Import(false); });
    connect(aFileSaveEdits, &QAction::triggered, this, [] { PostMessageToMainForm(kMsgSaveEdits, 0, 0); });
    connect(aSettings, &QAction::triggered, this, [this] { ShowSettingsDialog(); });
    connect(aSettingsSave, &QAction::triggered, this, [this] { SaveSettingsDialog(); });
    connect(aSettingsLoad, &QAction::triggered, this, [this] { LoadSettingsDialog(); });
    // The chosen shortcuts are stored at once on OK; the destructor stores them again with the
    // rest of the window's state.
    connect(aSettingsShortcuts, &QAction::triggered, this, [this] {
        TfActionShortcutsEditor editor(this);
        editor.SetActionList(actions());
        if (editor.exec() == QDialog::Accepted)
            if (TqmRegistry *reg = ProgramRegistry())
                reg->SetActionShortcuts(this, QStringLiteral("Shortcuts"), actions());
    });

    // Other windows show these commands too, through SetEditorActionsMenu. Selecting by center is
    // left to the tool bar and cutting out to its button; neither is in this menu.
    pmActions = new QMenu(this);
    for (QAction *a :
         {aToolDefault, aToolVoxelsMoveFreeform, aToolVoxelsPolyVert, aToolVoxelsPolyHori, aToolVoxelsEyeDropperGrid,
          aToolVoxelsEyeDropperVoxels, aToolVoxelsInsert, aToolVoxelsDelete, aToolVoxelsSplit})
        pmActions->addAction(a);
    pmActions->addSeparator();
    pmActions->addActions({aSelectWithinV, aSelectAll, aSelectUnSelect, aSelectInverse});
    pmActions->addSeparator();
    pmActions->addActions({aEditVoxelateAdd, aEditJoin, aSelectDelete});
    pmActions->addSeparator();
    pmActions->addActions({aSettingsSave, aSettingsLoad, aSettings, aSettingsShortcuts});
    pmActions->addSeparator();
    pmActions->addActions({aFileImportFromCSVSelector, aFileImportFromCSVAll, aFileSaveEdits});
}

// Builds the tab that holds the rows of one kind and returns its page. The "Add" button comes back
// through AAddButton, and the layout is kept in FRowLayouts, where AddRow, Rows and LayoutRows
// look it up by kind.
QWidget *TfKvVoxelsEditorForm::BuildRowsTab(TfrKvVoxelsEditorFormRow::TKind AKind, QPushButton *&AAddButton,
                                            const QString &AHint)
{
    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget;
    auto *rows = new QVBoxLayout(inner);
    rows->setContentsMargins(1, 1, 1, 1);
    rows->setSpacing(0);
    AAddButton = new QPushButton(QStringLiteral("Add"));
    AAddButton->setToolTip(AHint);
    // "Add" and the stretch below it must stay the last two items of this layout, because AddRow
    // counts back from the end to find the place of a new row.
    rows->addWidget(AAddButton, 0, Qt::AlignLeft);
    rows->addStretch();
    scroll->setWidget(inner);
    outer->addWidget(scroll);
    FRowLayouts[AKind] = rows;
    // AddRow sets OnChange only after the row is built, so adding a row reports nothing by itself
    // and the window is refreshed here.
    connect(AAddButton, &QPushButton::clicked, this, [this, AKind] {
        AddRow(AKind);
        UpdateControls();
    });
    return page;
}

void TfKvVoxelsEditorForm::BuildControls()
{
    auto *main = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    main->addLayout(top, 1);
    // The order in which the tabs are added matters: Freeform, Horizontal, Vertical, Coords,
    // Regions, 3D Grid, Voxels, Surfaces. The tabActive array in UpdateControls follows it, and
    // CheckHorizontalLimits opens "Horizontal" by its index 1.
    pcSelectors = new QTabWidget;
    top->addWidget(pcSelectors, 1);

    // Each pair sits in a group box of its own, so Inside and Outside exclude each other only
    // within that box.
    auto radioGroup = [](const QString &ATitle, QRadioButton *&AIn, QRadioButton *&AOut) {
        auto *g = new QGroupBox(ATitle);
        auto *l = new QHBoxLayout(g);
        AIn = new QRadioButton(QStringLiteral("Inside"));
        AOut = new QRadioButton(QStringLiteral("Outside"));
        AIn->setChecked(true);
        l->addWidget(AIn);
        l->addWidget(AOut);
        return g;
    };

    // "Freeform"
    {
        auto *page = new QWidget;
        auto *l = new QVBoxLayout(page);
        auto *row = new QHBoxLayout;
        cbFreeformActive = new QCheckBox(QStringLiteral("Active"));
        cbFreeformFile = new QComboBox;
        cbFreeformFile->setMinimumContentsLength(16);
        bFreeformFile = new QPushButton(QStringLiteral("..."));
        bFreeformFile->setMaximumWidth(30);
        row->addWidget(cbFreeformActive);
        row->addWidget(cbFreeformFile, 1);
        row->addWidget(bFreeformFile);
        l->addLayout(row);
        l->addWidget(radioGroup(QStringLiteral("Type"), rbFreeformInside, rbFreeformOutside));
        auto *pos = new QGroupBox(QStringLiteral("Position"));
        gbPosition = pos;
        auto *pl = new QGridLayout(pos);
        seIncXY = Spin(0, kBig, 10, 1, 100);
        seCenterX = Spin(-kBig, kBig, 100, 1, 0);
        seCenterY = Spin(-kBig, kBig, 100, 1, 0);
        seCenterZ = Spin(-kBig, kBig, 100, 1, 0);
        seIncZ = Spin(0, kBig, 1, 1, 10);
        const std::pair<QString, QDoubleSpinBox *> fields[] = {{QStringLiteral("XY Inc.:"), seIncXY},
                                                               {QStringLiteral("Center X:"), seCenterX},
                                                               {QStringLiteral("Center Y:"), seCenterY},
                                                               {QStringLiteral("Center Z:"), seCenterZ},
                                                               {QStringLiteral("Z Inc.:"), seIncZ}};
        // The fields take columns 0 and 1 of the grid, one per row. The move buttons use columns 2
        // to 4 of the same rows, laid out like a compass with N above, W and E at the sides and S
        // below.
        int r = 0;
        for (const auto &[caption, field] : fields) {
            pl->addWidget(new QLabel(caption), r, 0);
            pl->addWidget(field, r++, 1);
        }
        auto button = [&](QPushButton *&AButton, const QString &AText, const QString &AHint, int ARow, int ACol) {
            AButton = new QPushButton(AText);
            AButton->setToolTip(AHint);
            AButton->setMaximumWidth(40);
            pl->addWidget(AButton, ARow, ACol);
        };
        button(bNorth, QStringLiteral("N"), QStringLiteral("Move north using XY increment"), 0, 3);
        button(bWest, QStringLiteral("W"), QStringLiteral("Move west using XY increment"), 1, 2);
        button(bSouth, QStringLiteral("S"), QStringLiteral("Move south using XY increment"), 2, 3);
        button(bEast, QStringLiteral("E"), QStringLiteral("Move east using XY increment"), 1, 4);
        button(bUp, QStringLiteral("Up"), QStringLiteral("Move up using Z increment"), 3, 3);
        button(bDown, QStringLiteral("Dn"), QStringLiteral("Move down using Z increment"), 4, 3);
        l->addWidget(pos);
        auto *sr = new QHBoxLayout;
        // Size and Rotate share this builder: three fields side by side with the same step, where
        // X and Y start with one value and Z with another, 100, 100 and 4 for the size.
        auto triple = [&](const QString &ATitle, QWidget *&AGroup, QDoubleSpinBox *&AX, QDoubleSpinBox *&AY,
                          QDoubleSpinBox *&AZ, double AStep, double AXY, double AZv) {
            auto *g = new QGroupBox(ATitle);
            AGroup = g;
            auto *gl = new QFormLayout(g);
            AX = Spin(0, kBig, AStep, 1, AXY);
            AY = Spin(0, kBig, AStep, 1, AXY);
            AZ = Spin(0, kBig, AStep, 1, AZv);
            gl->addRow(QStringLiteral("X:"), AX);
            gl->addRow(QStringLiteral("Y:"), AY);
            gl->addRow(QStringLiteral("Z:"), AZ);
            sr->addWidget(g);
        };
        triple(QStringLiteral("Size"), gbSize, seSizeX, seSizeY, seSizeZ, 10, 100, 4);
        triple(QStringLiteral("Rotate"), gbRotate, seRotateX, seRotateY, seRotateZ, 15, 0, 0);
        // triple gives its fields the general upper limit, which is narrowed to a full turn here.
        for (QDoubleSpinBox *s : {seRotateX, seRotateY, seRotateZ})
            s->setMaximum(360);
        l->addLayout(sr);
        l->addStretch();
        pcSelectors->addTab(page, QStringLiteral("Freeform"));

        // While InitControls fills the window this returns at once; a stored "Active" would
        // otherwise update the selector before the file, position and size have been set.
        connect(cbFreeformActive, &QCheckBox::toggled, this, [this] {
            if (FInitializing)
                return;
            UpdateControls();
            if (FKvVoxels)
                FKvVoxels->Edit_SelectorFreeformFileUpdate();
        });
        // activated fires only when the user picks an item, and also when the item is already the
        // current one. So "(select)" opens the file dialog each time, and filling the list from
        // code does not.
        connect(cbFreeformFile, &QComboBox::activated, this, [this](int AIndex) { FreeformFileChosen(AIndex); });
        connect(bFreeformFile, &QPushButton::clicked, this, [this] { BrowseFreeformFile(); });
        for (QRadioButton *rb : {rbFreeformInside, rbFreeformOutside})
            connect(rb, &QRadioButton::toggled, this, [this] { SizeChanged(); });
        // A new increment only changes the step of the center fields. It moves nothing, so the
        // model is not told.
        connect(seIncXY, &QDoubleSpinBox::valueChanged, this, [this] { ApplyIncrements(); });
        connect(seIncZ, &QDoubleSpinBox::valueChanged, this, [this] { ApplyIncrements(); });
        for (QDoubleSpinBox *s : {seCenterX, seCenterY, seCenterZ})
            connect(s, &QDoubleSpinBox::valueChanged, this, [this] { CenterChanged(); });
        for (QDoubleSpinBox *s : {seSizeX, seSizeY, seSizeZ, seRotateX, seRotateY, seRotateZ})
            connect(s, &QDoubleSpinBox::valueChanged, this, [this] { SizeChanged(); });
        // North and south move along Y, east and west along X, up and down along Z. The sign gives
        // the direction.
        connect(bNorth, &QPushButton::clicked, this, [this] { Move(seCenterY, 1); });
        connect(bSouth, &QPushButton::clicked, this, [this] { Move(seCenterY, -1); });
        connect(bEast, &QPushButton::clicked, this, [this] { Move(seCenterX, 1); });
        connect(bWest, &QPushButton::clicked, this, [this] { Move(seCenterX, -1); });
        connect(bUp, &QPushButton::clicked, this, [this] { Move(seCenterZ, 1); });
        connect(bDown, &QPushButton::clicked, this, [this] { Move(seCenterZ, -1); });
    }
    // "Horizontal"
    {
        auto *page = new QWidget;
        auto *l = new QVBoxLayout(page);
        cbHoriActive = new QCheckBox(QStringLiteral("Active"));
        l->addWidget(cbHoriActive);
        l->addWidget(radioGroup(QStringLiteral("Type"), rbHoriInside, rbHoriOutside));
        auto *g = new QGroupBox(QStringLiteral("Vertical Boundaries"));
        auto *gl = new QFormLayout(g);
        seMaxZ = Spin(-kBig, kBig, 1, 2, 0);
        seMinZ = Spin(-kBig, kBig, 1, 2, 1);
        gl->addRow(QStringLiteral("Max Z:"), seMaxZ);
        gl->addRow(QStringLiteral("Min Z:"), seMinZ);
        l->addWidget(g);
        l->addStretch();
        pcSelectors->addTab(page, QStringLiteral("Horizontal"));
        connect(cbHoriActive, &QCheckBox::toggled, this, [this] {
            if (FInitializing)
                return;
            UpdateControls();
            if (FKvVoxels)
                FKvVoxels->Edit_SelectorFreeformHoriUpdate();
        });
        for (QDoubleSpinBox *s : {seMaxZ, seMinZ})
            connect(s, &QDoubleSpinBox::valueChanged, this, [this] { LimitChanged(FHoriTimer); });
        // Switching between Inside and Outside toggles both buttons and so calls this twice; the
        // timer joins the two into one update.
        for (QRadioButton *rb : {rbHoriInside, rbHoriOutside})
            connect(rb, &QRadioButton::toggled, this, [this] { LimitChanged(FHoriTimer); });
    }
    // "Vertical"
    {
        auto *page = new QWidget;
        auto *l = new QVBoxLayout(page);
        cbVertActive = new QCheckBox(QStringLiteral("Active"));
        l->addWidget(cbVertActive);
        l->addWidget(radioGroup(QStringLiteral("Type"), rbVertInside, rbVertOutside));
        auto *g = new QGroupBox(QStringLiteral("Vertical Boundaries"));
        auto *gl = new QFormLayout(g);
        seBuffer = Spin(0, kBig, 10, 1, 100);
        gl->addRow(QStringLiteral("Buffer:"), seBuffer);
        l->addWidget(g);
        l->addStretch();
        pcSelectors->addTab(page, QStringLiteral("Vertical"));
        connect(cbVertActive, &QCheckBox::toggled, this, [this] {
            if (FInitializing)
                return;
            UpdateControls();
            if (FKvVoxels)
                FKvVoxels->Edit_SelectorFreeformVertUpdate();
        });
        // The buffer belongs to the vertical polygon, so it starts that timer.
        connect(seBuffer, &QDoubleSpinBox::valueChanged, this, [this] { LimitChanged(FVertTimer); });
        for (QRadioButton *rb : {rbVertInside, rbVertOutside})
            connect(rb, &QRadioButton::toggled, this, [this] { LimitChanged(FVertTimer); });
    }
    pcSelectors->addTab(
        BuildRowsTab(TfrKvVoxelsEditorFormRow::rkCoord, bAddCoord, QStringLiteral("Add new coordinate limit")),
        QStringLiteral("Coords"));
    pcSelectors->addTab(
        BuildRowsTab(TfrKvVoxelsEditorFormRow::rkRegion, bAddRegion, QStringLiteral("Add new region limit")),
        QStringLiteral("Regions"));
    // "3D Grid" and "Voxels"
    auto pickPage = [&](QCheckBox *&AActive, QPlainTextEdit *&AMemo, const QString &ACaption) {
        auto *page = new QWidget;
        auto *l = new QVBoxLayout(page);
        AActive = new QCheckBox(QStringLiteral("Active"));
        AMemo = new QPlainTextEdit;
        AMemo->setReadOnly(true);
        AMemo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        l->addWidget(AActive);
        l->addWidget(AMemo, 1);
        pcSelectors->addTab(page, ACaption);
        return l;
    };
    pickPage(cbGrid3DActive, mGrid3DStatus, QStringLiteral("3D Grid"));
    QVBoxLayout *vl = pickPage(cbVoxelsActive, mVoxelsStatus, QStringLiteral("Voxels"));
    bSelectVoxels = new QPushButton(QStringLiteral("Select Voxels"));
    vl->addWidget(bSelectVoxels, 0, Qt::AlignLeft);
    connect(cbGrid3DActive, &QCheckBox::toggled, this, [this] {
        if (FInitializing)
            return;
        UpdateControls();
        if (FKvVoxels)
            FKvVoxels->Edit_SelectorGrid3DsUpdate();
    });
    connect(cbVoxelsActive, &QCheckBox::toggled, this, [this] {
        if (FInitializing)
            return;
        UpdateControls();
        if (FKvVoxels)
            FKvVoxels->Edit_SelectorVoxelsUpdate();
    });
    connect(bSelectVoxels, &QPushButton::clicked, this, [this] { SelectVoxelsOfPick(); });
    pcSelectors->addTab(
        BuildRowsTab(TfrKvVoxelsEditorFormRow::rkSurface, bAddSurface, QStringLiteral("Add new surface limit")),
        QStringLiteral("Surfaces"));

    // Right panel.
    auto *right = new QVBoxLayout;
    top->addLayout(right);
    {
        auto *g = new QGroupBox(QStringLiteral("Joining"));
        auto *gl = new QVBoxLayout(g);
        cbJoinField = new QComboBox;
        cbJoinField->addItem(kNone);
        bJoin = new QPushButton(QStringLiteral("Join Voxels"));
        gl->addWidget(cbJoinField);
        gl->addWidget(bJoin);
        right->addWidget(g);
        // The button triggers the action, so the button, the menu and a shortcut run the same
        // handler.
        connect(bJoin, &QPushButton::clicked, aEditJoin, &QAction::trigger);
    }
    {
        auto *g = new QGroupBox(QStringLiteral("Voxelation"));
        auto *gl = new QGridLayout(g);
        gl->addWidget(new QLabel(QStringLiteral("LOD Horizontal/Vertical:")), 0, 0, 1, 2);
        auto *lod = new TLodSpin;
        lod->setRange(0, kBig);
        // Five decimals are needed for the smallest value LodStep sets, 0.78125; with fewer the
        // field would round it.
        lod->setDecimals(5);
        lod->setValue(25);
        lod->OnStep = [this](bool AUp) { LodStep(AUp); };
        seLodHori = lod;
        seLodHori->setToolTip(QStringLiteral("Minimum horizontal node size"));
        seLodVert = Spin(0, kBig, 1, 5, 1);
        seLodVert->setToolTip(QStringLiteral("Minimum vertical node size"));
        // The user cannot change the vertical size directly; LodStep scales it together with the
        // horizontal one, and InitControls loads both.
        seLodVert->setReadOnly(true);
        seLodVert->setButtonSymbols(QAbstractSpinBox::NoButtons);
        gl->addWidget(seLodHori, 1, 0);
        gl->addWidget(seLodVert, 1, 1);
        rbFill = new QRadioButton(QStringLiteral("Fill"));
        rbSplit = new QRadioButton(QStringLiteral("Split"));
        // Checked before the toggled signals are connected below, because UpdateControls uses
        // buttons that do not exist yet at this point.
        rbSplit->setChecked(true);
        gl->addWidget(rbFill, 2, 0);
        gl->addWidget(rbSplit, 2, 1);
        cbJoinVoxels = new QCheckBox(QStringLiteral("Join Voxels"));
        cbJoinNodes = new QCheckBox(QStringLiteral("Join Nodes"));
        gl->addWidget(cbJoinVoxels, 3, 0);
        gl->addWidget(cbJoinNodes, 3, 1);
        bAddVoxels = new QPushButton(QStringLiteral("Add Voxels"));
        bCutVoxels = new QPushButton(QStringLiteral("Cut Voxels"));
        gl->addWidget(bAddVoxels, 4, 0);
        gl->addWidget(bCutVoxels, 4, 1);
        right->addWidget(g);
        for (QRadioButton *rb : {rbFill, rbSplit})
            connect(rb, &QRadioButton::toggled, this, [this] { UpdateControls(); });
        connect(bAddVoxels, &QPushButton::clicked, aEditVoxelateAdd, &QAction::trigger);
        connect(bCutVoxels, &QPushButton::clicked, aEditVoxelateCutOut, &QAction::trigger);
    }
    bUpdateExtent = new QPushButton(QStringLiteral("Update Selector Extent"));
    bUpdateExtent->setToolTip(QStringLiteral("Update selector limit"));
    right->addWidget(bUpdateExtent);
    // The same order as in SelectWithin: check the limits, read the controls into the parameters,
    // then limit the extent from them.
    connect(bUpdateExtent, &QPushButton::clicked, this, [this] {
        if (!FKvVoxels || !CheckHorizontalLimits())
            return;
        ReadControls(FKvVoxels->Edit_Params());
        CheckLimitExtent();
    });
    cbDataset = new QCheckBox(QStringLiteral("Dataset"));
    cbAttributes = new QCheckBox(QStringLiteral("Attributes"));
    right->addWidget(cbDataset);
    right->addWidget(cbAttributes);
    right->addStretch();

    // Bottom bar.
    auto *bottom = new QHBoxLayout;
    main->addLayout(bottom);
    bActions = new QPushButton(QStringLiteral("Actions..."));
    bottom->addWidget(bActions);
    // The menu repeats the window's actions, so their enabled states are brought up to date before
    // it opens.
    connect(bActions, &QPushButton::clicked, this, [this] {
        UpdateControls();
        pmActions->popup(bActions->mapToGlobal(QPoint(0, bActions->height())));
    });
    tbTools = new QToolBar;
    tbTools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tbTools->addActions({aToolDefault, aToolVoxelsMoveFreeform, aToolVoxelsPolyVert, aToolVoxelsPolyHori,
                         aToolVoxelsEyeDropperGrid, aToolVoxelsEyeDropperVoxels, aToolVoxelsInsert, aToolVoxelsDelete,
                         aToolVoxelsSplit});
    tbTools->addSeparator();
    tbTools->addActions({aSelectWithinC, aSelectWithinV, aSelectAll, aSelectUnSelect, aSelectInverse});
    tbTools->addSeparator();
    tbTools->addAction(aSelectDelete);
    bottom->addWidget(tbTools, 1);
    cbStatus = new QCheckBox(QStringLiteral("Status"));
    bottom->addWidget(cbStatus);
    // Ties the boxes to the capabilities the data forms need. ReopenDataForms passes over a box
    // that is disabled.
    KvBindCommand(cbDataset, {kvcap::VoxelForms});
    KvBindCommand(cbAttributes, {kvcap::VoxelAttributesForm});
    KvBindCommand(cbStatus, {kvcap::VoxelStatusForm});
    // Both the user's click and ReopenDataForms arrive here through toggled. Code that only wants
    // to correct the box must block its signals, as OnBeforeClose does.
    connect(cbStatus, &QCheckBox::toggled, this, [this](bool AOn) { ShowDataForm(FStatusForm, AOn); });
    connect(cbAttributes, &QCheckBox::toggled, this, [this](bool AOn) { ShowDataForm(FParamsForm, AOn); });
    connect(cbDataset, &QCheckBox::toggled, this, [this](bool AOn) { ShowDataForm(FDatasetForm, AOn); });
}

// ---------------------------------------------------------------- binding

void TfKvVoxelsEditorForm::SetKvVoxels(TekKvVoxels *AValue)
{
    // Set before InitControls, which asks the model for its field names. FEditParams points into
    // the model, so it is valid only as long as the model is. Binding null clears both pointers;
    // the commands then do nothing, and the destructor writes no settings back.
    FKvVoxels = AValue;
    FEditParams = AValue ? &AValue->Edit_Params() : nullptr;
    if (!AValue)
        return;
    setWindowTitle(FBaseCaption + QStringLiteral(": ") + AValue->DisplayName());
    InitControls(*FEditParams);
    UpdateControls();
}

void TfKvVoxelsEditorForm::InitFreeformFilePosition(double AEasting, double ANorthing, double AElevation)
{
    // The position comes from code here, so CenterChanged must not send it back to the model three
    // times, each time with only part of the new center in place.
    const bool was = FInitializing;
    FInitializing = true;
    seCenterX->setValue(AEasting);
    seCenterY->setValue(ANorthing);
    seCenterZ->setValue(AElevation);
    ApplyIncrements();
    FInitializing = was;
}

void TfKvVoxelsEditorForm::InitGrid3DsStatusText(const QStringList &ALines)
{
    mGrid3DStatus->setPlainText(ALines.join(QLatin1Char('\n')));
}

void TfKvVoxelsEditorForm::ReadNewVoxelFieldValues(TqmVoxelFieldValues &AFieldValues)
{
    // New voxels take the ticked values only while the attributes form is on screen. Otherwise the
    // list is left as it came.
    if (FParamsForm && FParamsForm->isVisible())
        FParamsForm->ReadControls(&AFieldValues);
}

void TfKvVoxelsEditorForm::InitVoxelsStatusText(const QStringList &ALines)
{
    mVoxelsStatus->setPlainText(ALines.join(QLatin1Char('\n')));
}

QStringList TfKvVoxelsEditorForm::RecentFiles() const
{
    QStringList files;
    // Without a registry there is no list, and the result is empty.
    if (FRecentFiles)
        FRecentFiles->GetListRegistry(files);
    return files;
}

// Rebuilds the file list and makes AFileName the current file if it exists on disk. Otherwise the
// current file name ends up empty and "(select)" is shown.
void TfKvVoxelsEditorForm::InitFreeformFileList(const QString &AFileName)
{
    FFreeformFileName.clear();
    const QSignalBlocker block(cbFreeformFile);
    cbFreeformFile->clear();
    cbFreeformFile->addItem(kSelect);
    if (!AFileName.isEmpty() && QFileInfo::exists(AFileName)) {
        FFreeformFileName = AFileName;
        // Inserted before the list is read below, so that the file appears in it and can be
        // selected.
        if (FRecentFiles)
            FRecentFiles->InsertFileName(AFileName);
    }
    int current = 0;
    for (const QString &f : RecentFiles()) {
        // The item shows the bare file name and carries the full path as its data, so files of the
        // same name in different folders stay apart.
        cbFreeformFile->addItem(QFileInfo(f).fileName(), f);
        if (f == FFreeformFileName)
            current = cbFreeformFile->count() - 1;
    }
    cbFreeformFile->setCurrentIndex(current);
    // Remembered so that BrowseFreeformFile can go back to it when the user cancels.
    FLastFileIndex = current;
}

void TfKvVoxelsEditorForm::FreeformFileChosen(int AIndex)
{
    // Item 0 is "(select)": it names no file and asks for one.
    if (AIndex <= 0) {
        BrowseFreeformFile();
        return;
    }
    FFreeformFileName = cbFreeformFile->itemData(AIndex).toString();
    FLastFileIndex = AIndex;
    if (FKvVoxels)
        FKvVoxels->Edit_SelectorFreeformFileUpdate();
}

void TfKvVoxelsEditorForm::BrowseFreeformFile()
{
    const QString patterns = QStringLiteral("*.3ds *.gts *.lwo *.ms3d *.nmf *.nurbs *.obj *.tin *.wrl *.glsm");
    TFileNameQuestion q;
    q.Title = QStringLiteral("Open freeform file");
    q.NameFilters << QStringLiteral("All formats (") + patterns + QStringLiteral(")");
    // Adds one filter per format after the common one. "*.3ds" loses its first two characters and
    // gives "3DS files (*.3ds)".
    for (const QString &p : patterns.split(QLatin1Char(' ')))
        q.NameFilters << p.mid(2).toUpper() + QStringLiteral(" files (") + p + QStringLiteral(")");
    if (!FFreeformFileName.isEmpty())
        q.Directory = QFileInfo(FFreeformFileName).absolutePath();
    q.Owner = this;
    const QString file = AskFileName(q) ? q.FileName : QString();
    // A cancelled dialog may have been opened by choosing "(select)", which is now the current
    // item. The box goes back to the earlier file, and the model is not touched.
    if (file.isEmpty()) {
        const QSignalBlocker block(cbFreeformFile);
        cbFreeformFile->setCurrentIndex(FLastFileIndex);
        return;
    }
    InitFreeformFileList(file);
    if (FKvVoxels)
        FKvVoxels->Edit_SelectorFreeformFileUpdate();
}

void TfKvVoxelsEditorForm::ApplyIncrements()
{
    // Move reads these steps, so they must follow the increment fields. showEvent,
    // InitFreeformFilePosition and the two fields call this for that reason.
    seCenterX->setSingleStep(seIncXY->value());
    seCenterY->setSingleStep(seIncXY->value());
    seCenterZ->setSingleStep(seIncZ->value());
}

void TfKvVoxelsEditorForm::Move(QDoubleSpinBox *AField, double ASign)
{
    if (FInitializing)
        return;
    // Setting the value fires CenterChanged, which passes the move to the model. With an XY
    // increment of 100, "W" takes Center X from 500 to 400.
    AField->setValue(AField->value() + ASign * AField->singleStep());
}

void TfKvVoxelsEditorForm::CenterChanged()
{
    if (FInitializing)
        return;
    // A changed center has its own update of the position; size, rotation and type go through the
    // same call as a newly chosen file in SizeChanged.
    if (FKvVoxels)
        FKvVoxels->Edit_SelectorFreeformFileUpdatePosition();
    UpdateControls();
}

void TfKvVoxelsEditorForm::SizeChanged()
{
    // InitControls sets up to seven of the controls that lead here; without this check a load
    // would update the selector after each one.
    if (FInitializing)
        return;
    if (FKvVoxels)
        FKvVoxels->Edit_SelectorFreeformFileUpdate();
    UpdateControls();
}

void TfKvVoxelsEditorForm::LimitChanged(QTimer *ATimer)
{
    if (FInitializing || !FKvVoxels)
        return;
    // Limits that fail the check do not reach the parameters, and no update is started for them.
    if (!CheckHorizontalLimits())
        return;
    // The parameters are written at once and only the selector update waits, so a command started
    // within the half second already works with the new limits.
    ReadControls(FKvVoxels->Edit_Params());
    ATimer->start();
}

// ---------------------------------------------------------------- rows

TfrKvVoxelsEditorFormRow *TfKvVoxelsEditorForm::AddRow(TfrKvVoxelsEditorFormRow::TKind AKind)
{
    // The layout ends with "Add" and the stretch, so count() - 2 is the place just above "Add": 0
    // in an empty tab, 2 when there are two rows.
    QVBoxLayout *rows = FRowLayouts[AKind];
    auto *row = new TfrKvVoxelsEditorFormRow(AKind, rows->parentWidget());
    // The counter only goes up and is shared by the three kinds, so a name such as "FrameRegion4"
    // is not used again after its row is removed.
    ++FFrameCounter;
    // Indexed by the kind, so the order must follow the values of TKind.
    const char *prefix[] = {"FrameCoord", "FrameRegion", "FrameSurface"};
    row->setObjectName(QString::fromLatin1(prefix[AKind]) + QString::number(FFrameCounter));
    // Rows stack from the top; "Add" stays below the last one.
    rows->insertWidget(rows->count() - 2, row);
    // Set after the constructor, so building the row causes no refresh; the callers refresh once
    // when they are done.
    row->OnChange = [this] { UpdateControls(); };
    // A removed row leaves the layout after its destruction: refresh then.
    connect(row, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, [this] { UpdateControls(); }); });
    return row;
}

std::vector<TfrKvVoxelsEditorFormRow *> TfKvVoxelsEditorForm::Rows(TfrKvVoxelsEditorFormRow::TKind AKind) const
{
    // Collects the rows in the order shown. The "Add" button fails the cast to a row and the
    // stretch has no widget, so both drop out.
    std::vector<TfrKvVoxelsEditorFormRow *> out;
    QVBoxLayout *rows = FRowLayouts[AKind];
    // The layout is null until the tab of this kind has been built.
    if (!rows)
        return out;
    for (int i = 0; i < rows->count(); ++i)
        if (auto *r = qobject_cast<QWidget *>(rows->itemAt(i)->widget()))
            if (auto *row = dynamic_cast<TfrKvVoxelsEditorFormRow *>(r))
                out.push_back(row);
    return out;
}

// Removes all rows of one kind. They are deleted at once, not later, because InitControls adds the
// new rows straight after and an old row still in the layout would be counted with them. For the
// same reason it must not be called from a signal of one of these rows.
void TfKvVoxelsEditorForm::LayoutRows(TfrKvVoxelsEditorFormRow::TKind AKind)
{
    for (TfrKvVoxelsEditorFormRow *row : Rows(AKind)) {
        FRowLayouts[AKind]->removeWidget(row);
        delete row;
    }
}

// ---------------------------------------------------------------- parameters

void TfKvVoxelsEditorForm::InitControls(TekKvVoxelEditParams &AEditParams)
{
    const bool was = FInitializing;
    FInitializing = true;
    // A list without a first item leaves its tab as it is; the horizontal and vertical lists below
    // are treated the same way.
    if (auto *p = AEditParams.SelectorParamsFreeformFile().Item<TekVoxelSelectorParamFreeformFile>(0)) {
        cbFreeformActive->setChecked(p->Active);
        // This clears the current file name when the file is not on disk, which the next check
        // relies on.
        InitFreeformFileList(p->FileName);
        // A stored file that is gone is kept, so that saving does not drop it.
        if (FFreeformFileName.isEmpty())
            FFreeformFileName = p->FileName;
        InitFreeformFilePosition(p->CenterX, p->CenterY, p->CenterZ);
        seSizeX->setValue(p->SizeX);
        seSizeY->setValue(p->SizeY);
        seSizeZ->setValue(p->SizeZ);
        seRotateX->setValue(p->RotateX);
        seRotateY->setValue(p->RotateY);
        seRotateZ->setValue(p->RotateZ);
        (p->SelectorType == TekVoxelSelectorFreeformType::sftOutside ? rbFreeformOutside : rbFreeformInside)
            ->setChecked(true);
    }
    if (auto *p = AEditParams.SelectorParamsFreeformHori().Item<TekVoxelSelectorParamFreeformHori>(0)) {
        cbHoriActive->setChecked(p->Active);
        seMaxZ->setValue(p->MaxZ);
        seMinZ->setValue(p->MinZ);
        (p->SelectorType == TekVoxelSelectorFreeformType::sftOutside ? rbHoriOutside : rbHoriInside)->setChecked(true);
    }
    if (auto *p = AEditParams.SelectorParamsFreeformVert().Item<TekVoxelSelectorParamFreeformVert>(0)) {
        cbVertActive->setChecked(p->Active);
        seBuffer->setValue(p->Buffer);
        (p->SelectorType == TekVoxelSelectorFreeformType::sftOutside ? rbVertOutside : rbVertInside)->setChecked(true);
    }
    const std::pair<TfrKvVoxelsEditorFormRow::TKind, TekVoxelSelectorParams *> lists[] = {
        {TfrKvVoxelsEditorFormRow::rkCoord, &AEditParams.SelectorParamsCoords()},
        {TfrKvVoxelsEditorFormRow::rkRegion, &AEditParams.SelectorParamsRegions()},
        {TfrKvVoxelsEditorFormRow::rkSurface, &AEditParams.SelectorParamsSurfaces()}};
    // The rows are built anew in the order of the list, one per parameter, and ReadControls writes
    // them back in that order.
    for (const auto &[kind, list] : lists) {
        LayoutRows(kind);
        for (int i = 0; i < list->Count(); ++i)
            AddRow(kind)->InitFrom(*list->GetItem(i));
    }
    if (TekVoxelSelectorParam *p =
            AEditParams.SelectorParamsGrid3Ds().Count() > 0 ? AEditParams.SelectorParamsGrid3Ds().GetItem(0) : nullptr)
        cbGrid3DActive->setChecked(p->Active);
    if (TekVoxelSelectorParam *p =
            AEditParams.SelectorParamsVoxels().Count() > 0 ? AEditParams.SelectorParamsVoxels().GetItem(0) : nullptr)
        cbVoxelsActive->setChecked(p->Active);
    const TqmVoxParams &vp = AEditParams.VoxParams();
    seLodHori->setValue(vp.LodMaxHori());
    seLodVert->setValue(vp.LodMaxVert());
    // With any other method, the button chosen before stays checked.
    if (vp.VoxMethod() == TVoxlationMethod::ovmFill)
        rbFill->setChecked(true);
    else if (vp.VoxMethod() == TVoxlationMethod::ovmSplit)
        rbSplit->setChecked(true);
    cbJoinNodes->setChecked(vp.JoinNodes());
    cbJoinVoxels->setChecked(vp.JoinVoxels());
    cbJoinField->clear();
    // "(none)" must be the first item, since ComboName reads index 0 as no field.
    cbJoinField->addItem(kNone);
    if (FKvVoxels)
        cbJoinField->addItems(FKvVoxels->FieldNamesAll());
    // A stored field the model lacks is kept, so that reading does not drop it.
    if (!vp.Parameter().isEmpty() && cbJoinField->findText(vp.Parameter()) < 0)
        cbJoinField->addItem(vp.Parameter());
    SelectText(cbJoinField, vp.Parameter());
    FInitializing = was;
    // Called at the end, when the controls agree with each other. A stored rotation together with
    // "Split" is changed to "Fill" here.
    UpdateControls();
}

// Writes the window's state into the given parameters, the reverse of InitControls. The commands
// call it with the model's parameters before they run, SaveSettingsToFile with a temporary set,
// and the destructor to keep the last state.
void TfKvVoxelsEditorForm::ReadControls(TekKvVoxelEditParams &AEditParams)
{
    // Only the Outside button is asked, so anything else counts as Inside.
    auto type = [](QRadioButton *AOutside) {
        return AOutside->isChecked() ? TekVoxelSelectorFreeformType::sftOutside
                                     : TekVoxelSelectorFreeformType::sftInside;
    };
    if (auto *p = AEditParams.SelectorParamsFreeformFile().Item<TekVoxelSelectorParamFreeformFile>(0)) {
        p->Active = cbFreeformActive->isChecked();
        // Taken from the stored name, not from the combo box, which shows "(select)" for a file
        // that is gone.
        p->FileName = FFreeformFileName;
        p->CenterX = seCenterX->value();
        p->CenterY = seCenterY->value();
        p->CenterZ = seCenterZ->value();
        p->SizeX = seSizeX->value();
        p->SizeY = seSizeY->value();
        p->SizeZ = seSizeZ->value();
        p->RotateX = seRotateX->value();
        p->RotateY = seRotateY->value();
        p->RotateZ = seRotateZ->value();
        p->SelectorType = type(rbFreeformOutside);
    }
    if (auto *p = AEditParams.SelectorParamsFreeformHori().Item<TekVoxelSelectorParamFreeformHori>(0)) {
        p->Active = cbHoriActive->isChecked();
        p->MaxZ = seMaxZ->value();
        p->MinZ = seMinZ->value();
        p->SelectorType = type(rbHoriOutside);
    }
    if (auto *p = AEditParams.SelectorParamsFreeformVert().Item<TekVoxelSelectorParamFreeformVert>(0)) {
        p->Active = cbVertActive->isChecked();
        p->Buffer = seBuffer->value();
        p->SelectorType = type(rbVertOutside);
    }
    const std::pair<TfrKvVoxelsEditorFormRow::TKind, TekVoxelSelectorParams *> lists[] = {
        {TfrKvVoxelsEditorFormRow::rkCoord, &AEditParams.SelectorParamsCoords()},
        {TfrKvVoxelsEditorFormRow::rkRegion, &AEditParams.SelectorParamsRegions()},
        {TfrKvVoxelsEditorFormRow::rkSurface, &AEditParams.SelectorParamsSurfaces()}};
    // The lists are emptied and written again, so a removed row disappears from the parameters.
    // AddNew must give the class that belongs to the list, because WriteTo picks the controls by
    // that class. Inactive rows are written too.
    for (const auto &[kind, list] : lists) {
        list->Clear();
        for (TfrKvVoxelsEditorFormRow *row : Rows(kind))
            row->WriteTo(*list->AddNew());
    }
    if (AEditParams.SelectorParamsGrid3Ds().Count() > 0)
        AEditParams.SelectorParamsGrid3Ds().GetItem(0)->Active = cbGrid3DActive->isChecked();
    if (AEditParams.SelectorParamsVoxels().Count() > 0)
        AEditParams.SelectorParamsVoxels().GetItem(0)->Active = cbVoxelsActive->isChecked();
    TqmVoxParams &vp = AEditParams.VoxParams();
    vp.SetLodMaxHori(seLodHori->value());
    vp.SetLodMaxVert(seLodVert->value());
    // "(none)" is stored as an empty field name.
    vp.SetParameter(ComboName(cbJoinField));
    // Two buttons, two results: whatever is not "Fill" is stored as "Split".
    vp.SetVoxMethod(rbFill->isChecked() ? TVoxlationMethod::ovmFill : TVoxlationMethod::ovmSplit);
    vp.SetJoinNodes(cbJoinNodes->isChecked());
    vp.SetJoinVoxels(cbJoinVoxels->isChecked());
}

// ---------------------------------------------------------------- state

bool TfKvVoxelsEditorForm::SomeSelectorActive() const
{
    auto anyRow = [this](TfrKvVoxelsEditorFormRow::TKind AKind) {
        for (TfrKvVoxelsEditorFormRow *r : Rows(AKind))
            if (r->Active())
                return true;
        return false;
    };
    return cbFreeformActive->isChecked() || cbHoriActive->isChecked() || cbVertActive->isChecked()
           || anyRow(TfrKvVoxelsEditorFormRow::rkCoord) || anyRow(TfrKvVoxelsEditorFormRow::rkRegion)
           || cbGrid3DActive->isChecked() || cbVoxelsActive->isChecked() || anyRow(TfrKvVoxelsEditorFormRow::rkSurface);
}

// Brings enabled states, tab marks and reasons in line with the controls and the selection. It
// writes nothing to the model, so it can be called after any change, and also while FInitializing
// is set.
void TfKvVoxelsEditorForm::UpdateControls()
{
    const bool active = SomeSelectorActive();
    // Without a model nothing counts as selected.
    const int selected = FKvVoxels ? FKvVoxels->Voxels().VoxelDictSelected().Count() : 0;
    // With one selected voxel "Delete" is on and "Join" is off; joining takes at least two.
    aSelectDelete->setEnabled(selected > 0);
    aEditJoin->setEnabled(selected > 1);
    bJoin->setEnabled(selected > 1);
    const bool file = cbFreeformActive->isChecked();
    for (QWidget *w :
         {static_cast<QWidget *>(cbFreeformFile), static_cast<QWidget *>(bFreeformFile), gbPosition, gbSize, gbRotate})
        w->setEnabled(file);
    auto anyRow = [this](TfrKvVoxelsEditorFormRow::TKind AKind) {
        for (TfrKvVoxelsEditorFormRow *r : Rows(AKind))
            if (r->Active())
                return true;
        return false;
    };
    // One entry per tab, in the order in which BuildControls adds the tabs. A tab added or moved
    // there needs the same change here, or the "*" lands on the wrong caption.
    const bool tabActive[] = {file,
                              cbHoriActive->isChecked(),
                              cbVertActive->isChecked(),
                              anyRow(TfrKvVoxelsEditorFormRow::rkCoord),
                              anyRow(TfrKvVoxelsEditorFormRow::rkRegion),
                              cbGrid3DActive->isChecked(),
                              cbVoxelsActive->isChecked(),
                              anyRow(TfrKvVoxelsEditorFormRow::rkSurface)};
    // The second condition covers a call made before the constructor has saved the captions.
    for (int i = 0; i < pcSelectors->count() && i < FTabCaptions.size(); ++i)
        pcSelectors->setTabText(i, FTabCaptions[i] + (tabActive[i] ? QStringLiteral("*") : QString()));
    bSelectVoxels->setEnabled(cbVoxelsActive->isChecked());
    // "Split" is only offered for a file selector without rotation.
    const bool unrotated = seRotateX->value() == 0 && seRotateY->value() == 0 && seRotateZ->value() == 0;
    // Checking "Fill" unchecks "Split" and comes back into this method through toggled. The inner
    // call finds "Split" off, skips this block and so ends the recursion. When the rotation
    // returns to zero, "Split" can be chosen again but "Fill" stays checked.
    if (!unrotated && rbSplit->isChecked()) {
        const bool was = FInitializing;
        FInitializing = true;
        rbFill->setChecked(true);
        FInitializing = was;
    }
    rbSplit->setEnabled(unrotated);
    // Read after the block above, which may just have switched to "Fill". The cut command below
    // depends on the same button.
    cbJoinNodes->setEnabled(rbFill->isChecked());
    // Adding needs an active selector and an empty selection. With a selector on and three voxels
    // selected it is off, and the reason below asks to unselect them.
    aEditVoxelateAdd->setEnabled(active && selected == 0);
    bAddVoxels->setEnabled(aEditVoxelateAdd->isEnabled());
    aEditVoxelateCutOut->setEnabled(active && rbFill->isChecked());
    bCutVoxels->setEnabled(aEditVoxelateCutOut->isEnabled());
    KvBindCommand(aToolVoxelsEyeDropperGrid, {kvcap::GridPickDialog});
    KvBindCommand(aToolVoxelsEyeDropperVoxels, {kvcap::VoxelPickDialog});
    // What each disabled command waits for.
    const QString noSelector =
        QStringLiteral("Turn on a selector first (a file, plane, coordinate, region, grid, voxel or surface selector)");
    // Given last, when the enabled states are settled. The two voxelation commands have two
    // conditions, and a missing selector is named first.
    KvShowStateReason(aSelectDelete, QStringLiteral("Select voxels first"));
    KvShowStateReason(aEditJoin, QStringLiteral("Select two or more voxels first"));
    KvShowStateReason(aEditVoxelateAdd, active ? QStringLiteral("Unselect the selected voxels first") : noSelector);
    KvShowStateReason(aEditVoxelateCutOut, active ? QStringLiteral("Choose \"Fill\" first") : noSelector);
}

// Brings the window in step with the active tool, whoever changed it. For the polygon and eye
// dropper tools the controls are first loaded again from the model's parameters and the matching
// selector is then updated; control changes that no ReadControls has stored yet are replaced by
// that.
void TfKvVoxelsEditorForm::ToolChanged(TekKvToolType ATool)
{
    using T = TekKvToolType;
    // A tool without an action here leaves "no tool" checked.
    QAction *a = aToolNone;
    switch (ATool) {
    case T::ttDefault: a = aToolDefault; break;
    case T::ttGridPolyHori:
        if (FKvVoxels) {
            InitControls(FKvVoxels->Edit_Params());
            FKvVoxels->Edit_SelectorFreeformHoriUpdate();
        }
        a = aToolVoxelsPolyHori;
        break;
    case T::ttGridPolyVert:
        if (FKvVoxels) {
            InitControls(FKvVoxels->Edit_Params());
            FKvVoxels->Edit_SelectorFreeformVertUpdate();
        }
        a = aToolVoxelsPolyVert;
        break;
    case T::ttVoxelEyeDropperGrid:
        if (FKvVoxels) {
            InitControls(FKvVoxels->Edit_Params());
            FKvVoxels->Edit_SelectorGrid3DsUpdate();
        }
        a = aToolVoxelsEyeDropperGrid;
        break;
    case T::ttVoxelEyeDropperVoxels:
        if (FKvVoxels) {
            InitControls(FKvVoxels->Edit_Params());
            FKvVoxels->Edit_SelectorVoxelsUpdate();
        }
        a = aToolVoxelsEyeDropperVoxels;
        break;
    case T::ttVoxelInsert: a = aToolVoxelsInsert; break;
    case T::ttVoxelDelete: a = aToolVoxelsDelete; break;
    case T::ttVoxelSplit: a = aToolVoxelsSplit; break;
    case T::ttVoxelMoveFreeform: a = aToolVoxelsMoveFreeform; break;
    default: break;
    }
    // setChecked does not emit triggered, so the tool is not set again from here.
    if (!a->isChecked())
        a->setChecked(true);
}

// ---------------------------------------------------------------- checks and commands

bool TfKvVoxelsEditorForm::CheckHorizontalLimits()
{
    // The limits only matter while the horizontal selector is on. The maximum must be strictly
    // larger: 10 and 10 is refused, 10.01 and 10 passes.
    if (!cbHoriActive->isChecked() || seMaxZ->value() > seMinZ->value())
        return true;
    // Index 1 is the "Horizontal" tab. It is opened before the focus is set, so that the user sees
    // the field the message speaks of.
    pcSelectors->setCurrentIndex(1);
    seMaxZ->setFocus();
    AskUser(QStringLiteral("Max map polygon elevation must be larger than min elevation"), TMsgDlgType::mtInformation,
            {TMsgDlgBtn::mbOK});
    return false;
}

bool TfKvVoxelsEditorForm::CheckLodLimits()
{
    // Both fields allow 0 as their lowest value, so zero can be loaded from stored parameters and
    // has to be caught here.
    for (QDoubleSpinBox *s : {seLodHori, seLodVert})
        if (s->value() <= 0) {
            s->setFocus();
            AskUser(QStringLiteral("Max level of detail must be larger than zero"), TMsgDlgType::mtInformation,
                    {TMsgDlgBtn::mbOK});
            return false;
        }
    return true;
}

// Lets the model limit the extent of its selectors and reports a failure to the user. It works on
// the stored parameters, so the callers run ReadControls first.
bool TfKvVoxelsEditorForm::CheckLimitExtent()
{
    if (FKvVoxels && FKvVoxels->Edit_SelectorsLimitExtent(true))
        return true;
    AskUser(QStringLiteral("Extent could not be limited"), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    return false;
}

// Selects by volume or by center. The order counts: the checks refuse bad limits, ReadControls
// stores the controls, the extent is limited from the stored values, and only then does the model
// select.
void TfKvVoxelsEditorForm::SelectWithin(bool AVolume)
{
    if (!FKvVoxels || !CheckHorizontalLimits())
        return;
    ReadControls(FKvVoxels->Edit_Params());
    if (!CheckLimitExtent())
        return;
    if (AVolume)
        FKvVoxels->Edit_SelectUsingSelectorsV(true);
    else
        FKvVoxels->Edit_SelectUsingSelectorsC(true);
    UpdateControls();
}

// Adds or cuts voxels. It follows the order of SelectWithin, with a check of the level of detail
// in front because the node sizes must be larger than zero.
void TfKvVoxelsEditorForm::Voxelate(bool ACut)
{
    if (!FKvVoxels || !CheckLodLimits() || !CheckHorizontalLimits())
        return;
    ReadControls(FKvVoxels->Edit_Params());
    if (!CheckLimitExtent())
        return;
    if (ACut)
        FKvVoxels->Edit_Cutout();
    else
        FKvVoxels->Edit_Voxelate();
    UpdateControls();
}

void TfKvVoxelsEditorForm::Import(bool AUseSelectors)
{
    if (!FKvVoxels)
        return;
    // An import of all voxels looks at no selector, so neither the limits nor the extent may stop
    // it.
    if (AUseSelectors && !CheckHorizontalLimits())
        return;
    ReadControls(FKvVoxels->Edit_Params());
    if (AUseSelectors && !CheckLimitExtent())
        return;
    FKvVoxels->Edit_ShowImportEditor(AUseSelectors);
    UpdateControls();
}

void TfKvVoxelsEditorForm::SelectVoxelsOfPick()
{
    // The selector set can be missing, and then nothing has been picked.
    if (!FKvVoxels || !FKvVoxels->Edit_SelectorSet())
        return;
    // The voxels the voxel eye dropper collected that belong to this model.
    std::vector<std::uint32_t> ids;
    TqmVoxelDict &own = FKvVoxels->Voxels().VoxelDict();
    // Ids are only looked up within one model, and a voxel picked in another model can carry the
    // same id. Comparing the pointers settles it: if the other model's voxel 7 was picked and this
    // model has a voxel 7 too, the two pointers differ and the id is left out.
    for (TqmVoxel *v : FKvVoxels->Edit_SelectorSet()->Voxels().PickedVoxels())
        if (v && own.GetVoxel(v->ID()) == v)
            ids.push_back(v->ID());
    FKvVoxels->Edit_SelectVoxels(ids, true);
    UpdateControls();
}

// Doubles or halves both node sizes, which keeps their ratio. From 25 and 1, five steps down give
// 12.5, 6.25, 3.125, 1.5625 and 0.78125, with the vertical size at 0.03125. A further step down
// leaves both as they are.
void TfKvVoxelsEditorForm::LodStep(bool AUp)
{
    const bool was = FInitializing;
    FInitializing = true;
    const double h = seLodHori->value(), v = seLodVert->value();
    if (AUp) {
        seLodHori->setValue(h * 2);
        seLodVert->setValue(v * 2);
    } else if (h >= 1.5625) {
        seLodHori->setValue(h / 2);
        seLodVert->setValue(v / 2);
    } else
        seLodHori->setValue(0.78125);
    FInitializing = was;
}

void TfKvVoxelsEditorForm::SaveSettingsToFile(const QString &AFileName)
{
    // A temporary set is filled from the controls, so the file holds what the window shows, and
    // saving works without a model and leaves the model's parameters alone.
    TekKvVoxelEditParams params;
    ReadControls(params);
    params.SaveToFile(AFileName);
}

void TfKvVoxelsEditorForm::LoadSettingsFromFile(const QString &AFileName)
{
    TekKvVoxelEditParams params;
    // If loading throws, InitControls is not reached and the window keeps its settings. After a
    // successful load only the controls have changed; the model's parameters follow with the next
    // ReadControls.
    params.LoadFromFile(AFileName);
    InitControls(params);
}

void TfKvVoxelsEditorForm::SaveSettingsDialog()
{
    // Settings that the commands would refuse are not saved either.
    if (!CheckHorizontalLimits() || !CheckLodLimits())
        return;
    TFileNameQuestion q;
    q.Save = true;
    q.Title = QStringLiteral("Save Settings");
    q.NameFilters << QStringLiteral("XML File (*.xml)");
    q.DefaultSuffix = QStringLiteral("xml");
    q.Owner = this;
    if (!AskFileName(q))
        return;
    const QString file = q.FileName;
    // Errors of the type EKvError are shown to the user and end here; other exceptions pass
    // through.
    try {
        SaveSettingsToFile(file);
    } catch (const kv::EKvError &e) {
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

void TfKvVoxelsEditorForm::LoadSettingsDialog()
{
    TFileNameQuestion q;
    q.Title = QStringLiteral("Open Settings");
    q.NameFilters << QStringLiteral("XML File (*.xml)");
    q.Owner = this;
    if (!AskFileName(q))
        return;
    const QString file = q.FileName;
    try {
        LoadSettingsFromFile(file);
    } catch (const kv::EKvError &e) {
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

void TfKvVoxelsEditorForm::ShowSettingsDialog()
{
    if (!FKvVoxels)
        return;
    // A reference into the model's parameters: "Apply" and "OK" write through it, and the color
    // and opacity chosen in the dialog stay local until then.
    TekKvVoxelEditParams &p = FKvVoxels->Edit_Params();
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("fKvVoxelsEditorFormSettings"));
    dialog.setWindowTitle(QStringLiteral("Voxel Editor Settings"));
    auto *l = new QVBoxLayout(&dialog);
    auto *g = new QGroupBox(QStringLiteral("Selector Material"));
    auto *gl = new QHBoxLayout(g);
    auto *opacity = Spin(0, 1, 0.1, 2, p.SelectorAlpha);
    auto *panel = new QPushButton;
    QColor color = kv::toQColor(p.SelectorColor);
    // The button next to the opacity serves as the color sample, painted again after each choice.
    // The lambdas here capture locals by reference, which works because exec() below does not
    // return before the dialog is finished.
    auto paint = [&] { panel->setStyleSheet(QStringLiteral("background-color: %1").arg(color.name())); };
    paint();
    auto *bColor = new QPushButton(QStringLiteral("Color..."));
    gl->addWidget(new QLabel(QStringLiteral("Opacity:")));
    gl->addWidget(opacity);
    gl->addWidget(panel);
    gl->addWidget(bColor);
    l->addWidget(g);
    auto pick = [&] {
        const QColor c = QColorDialog::getColor(color, &dialog);
        // A cancelled color dialog returns an invalid color, and the earlier one is kept.
        if (c.isValid()) {
            color = c;
            paint();
        }
    };
    connect(panel, &QPushButton::clicked, &dialog, pick);
    connect(bColor, &QPushButton::clicked, &dialog, pick);
    auto *buttons = new QDialogButtonBox;
    auto *bOK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    auto *bApply = buttons->addButton(QStringLiteral("Apply"), QDialogButtonBox::ApplyRole);
    buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    l->addWidget(buttons);
    // Stores the color and opacity and then updates the three freeform selectors so that they show
    // them. "Close" after "Apply" does not take the change back.
    auto apply = [&] {
        p.SelectorColor = kv::fromQColor(color);
        p.SelectorAlpha = opacity->value();
        FKvVoxels->Edit_SelectorFreeformFileUpdate();
        FKvVoxels->Edit_SelectorFreeformHoriUpdate();
        FKvVoxels->Edit_SelectorFreeformVertUpdate();
    };
    connect(bApply, &QPushButton::clicked, &dialog, apply);
    connect(bOK, &QPushButton::clicked, &dialog, [&] {
        apply();
        dialog.accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(&dialog);
    dialog.exec();
    // The dialog is a local object and still exists here, so its state can be stored after it has
    // closed, whichever button closed it.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(&dialog);
}

// ---------------------------------------------------------------- viewer events

void TfKvVoxelsEditorForm::RunVoxelTool(Qt::MouseButton AButton, TShiftState AShift, double AEasting, double ANorthing,
                                        double AElevation)
{
    // Only a plain left click edits; with Ctrl held, or with another button, the voxels stay as
    // they are.
    if (!FKvVoxels || AButton != Qt::LeftButton || AShift.contains(TShiftStateItem::ssCtrl))
        return;
    const TekKvToolType tool = KalvoraGlobal() ? KalvoraGlobal()->ActiveToolType() : TekKvToolType::ttNone;
    // The picked object and the point together give the voxel; a click beside the model gives null
    // and changes nothing.
    TqmVoxel *v = FKvVoxels->Edit_PickedVoxel(FPickedObject, AEasting, ANorthing, AElevation);
    if (!v)
        return;
    switch (tool) {
    // The new voxel goes to the side of the face clicked last, whose normal ViewerMouseUp has
    // stored.
    case TekKvToolType::ttVoxelInsert: FKvVoxels->Edit_ToolInsert(v, FPickedNormal); break;
    case TekKvToolType::ttVoxelDelete: FKvVoxels->Edit_ToolDelete(v); break;
    case TekKvToolType::ttVoxelSplit: FKvVoxels->Edit_ToolSplit(v); break;
    default: return;
    }
    // The edit may have changed the number of selected voxels, and the view must show the result.
    // Tools that edit nothing have already returned above.
    UpdateControls();
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->RefreshCurrentViewer();
}

void TfKvVoxelsEditorForm::ViewerMouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y, double AEasting,
                                         double ANorthing, double AElevation, TGLBaseSceneObject *APickedObject)
{
    // Kept before the checks below can return, because the Space key works on the object of the
    // last release, even if that release ended a drag.
    FPickedObject = APickedObject;
    if (!FKvVoxels)
        return;
    // A release more than 2 pixels from the press ended a drag of the camera, not a click.
    if (TekKalvoraViewer *viewer = KalvoraGlobal() ? KalvoraGlobal()->KalvoraViewer() : nullptr) {
        const QPoint down = viewer->LastMouseDown();
        // Each axis is tested by itself. Pressed at (100, 100), a release at (102, 98) still
        // counts as a click and one at (103, 100) does not.
        if (std::abs(X - down.x()) > 2 || std::abs(Y - down.y()) > 2)
            return;
    }
    // The clicked face: the voxel face nearest to the picked point.
    if (TqmVoxel *v = FKvVoxels->Edit_PickedVoxel(APickedObject, AEasting, ANorthing, AElevation))
        FPickedNormal = TekKvVoxels::Edit_FaceNormal(*v, AEasting, ANorthing, AElevation);
    const TekKvToolType tool = KalvoraGlobal() ? KalvoraGlobal()->ActiveToolType() : TekKvToolType::ttNone;
    switch (tool) {
    case TekKvToolType::ttVoxelInsert:
    case TekKvToolType::ttVoxelDelete:
    case TekKvToolType::ttVoxelSplit: RunVoxelTool(Button, Shift, AEasting, ANorthing, AElevation); break;
    case TekKvToolType::ttVoxelMoveFreeform:
        // The freeform selector moves to the clicked point; no voxel needs to be hit.
        FKvVoxels->Edit_SelectorFreeformFileMoveTo(AEasting, ANorthing, AElevation);
        break;
    case TekKvToolType::ttVoxelEyeDropperGrid: {
        // A pick in the 3D view belongs to no profile, so a profile left in the parameters by an
        // earlier pick is cleared before the editor opens. The voxel eye dropper does the same.
        FKvVoxels->Edit_Params().EditedProfile = nullptr;
        FKvVoxels->Edit_Params().EditedProfileChart = nullptr;
        TekKvObject *owner = OwnerObject(APickedObject);
        // The picked object may be a part of the grid, so the test is made on the scene object
        // that owns it. Other kinds of objects are ignored.
        if (owner && owner->ObjectType() == TekKvObjectType::otGrid3D)
            FKvVoxels->Edit_SelectorGrid3DsShowEditor(owner, AEasting, ANorthing, AElevation);
        UpdateControls();
        break;
    }
    case TekKvToolType::ttVoxelEyeDropperVoxels: {
        FKvVoxels->Edit_Params().EditedProfile = nullptr;
        FKvVoxels->Edit_Params().EditedProfileChart = nullptr;
        // The picked model may be another one than the model being edited: the voxel is looked up
        // in the picked model, and the result goes to the selector of the edited one. The voxel's
        // own coordinates are passed, not the clicked point.
        if (auto *model = dynamic_cast<TekKvVoxels *>(OwnerObject(APickedObject)))
            if (TqmVoxel *v = model->Edit_PickedVoxel(APickedObject, AEasting, ANorthing, AElevation))
                FKvVoxels->Edit_SelectorVoxelsShowEditor(model, v->X(), v->Y(), v->Z());
        UpdateControls();
        break;
    }
    default: break;
    }
}

void TfKvVoxelsEditorForm::ViewerKeyDown(int AKey, TShiftState Shift)
{
    // A held key repeats, and each repeat would insert, delete or split again. The flag lets one
    // press do one edit until ViewerKeyUp clears it.
    if (AKey != Qt::Key_Space || FSpaceDown)
        return;
    FSpaceDown = true;
    TekKalvoraEditor *editor = KalvoraEditor();
    // With nothing picked yet there is no object to work on.
    if (!editor || !FPickedObject)
        return;
    // Space stands for a click with the button last released in the view.
    TekKalvoraViewer *viewer = KalvoraGlobal() ? KalvoraGlobal()->KalvoraViewer() : nullptr;
    // If the right button was released last, RunVoxelTool does nothing, just as for a right click.
    const Qt::MouseButton button = viewer ? viewer->LastMouseUpButton() : Qt::LeftButton;
    // The point is the editor's current mouse position, while the object and the face normal come
    // from the last release.
    RunVoxelTool(button, Shift, editor->MouseCoordKv[0], editor->MouseCoordKv[1], editor->MouseCoordKv[2]);
}

void TfKvVoxelsEditorForm::ViewerKeyUp(int, TShiftState)
{
    // Ends the hold that ViewerKeyDown began, so the next press of Space edits again.
    FSpaceDown = false;
}

// Space pressed while this window has the focus works as it does in the view. A focused control
// that uses Space itself, such as a check box, takes the key before it gets here.
void TfKvVoxelsEditorForm::keyPressEvent(QKeyEvent *AEvent)
{
    if (AEvent->key() == Qt::Key_Space && !AEvent->isAutoRepeat()) {
        ViewerKeyDown(AEvent->key(), ShiftStateFromQt(AEvent->modifiers(), Qt::NoButton));
        return;
    }
    QDialog::keyPressEvent(AEvent);
}

void TfKvVoxelsEditorForm::keyReleaseEvent(QKeyEvent *AEvent)
{
    // Auto-repeat can send release events as well; letting them through would clear FSpaceDown
    // while the key is still held.
    if (!AEvent->isAutoRepeat())
        ViewerKeyUp(AEvent->key(), ShiftStateFromQt(AEvent->modifiers(), Qt::NoButton));
    QDialog::keyReleaseEvent(AEvent);
}

// ---------------------------------------------------------------- installation

void InstallVoxelsEditorForm()
{
    KvObjectEditors().RegisterOf<TekKvVoxels>(TekKvVoxels::EditWindowKey(), [](TekKvVoxels *AKvVoxels) -> QObject * {
        auto *form = new TfKvVoxelsEditorForm(nullptr);
        // Closing by itself does not delete the window, whose pointer is handed to the caller
        // below.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        // Bound before it is shown, so the window appears with its title and settings filled in.
        form->SetKvVoxels(AKvVoxels);
        form->show();
        if (TekKalvoraEditor *editor = KalvoraEditor()) {
            editor->AddInterface(form);
            // The viewer, map and profile windows build their editor menus from it.
            editor->SetEditorActionsMenu(form->pmActions);
        }
        // Comes last, because the data forms need the bound model and are added to the editor's
        // list after the window itself.
        form->ReopenDataForms();
        return form;
    });
    // Gives the model access to the shared digitized points, the vertical or the horizontal
    // polygon. The pointers lead to the shared lists themselves, so they follow later digitizing.
    TekKvVoxels::SetDigitizedPoints([](bool AVertical) -> const TqmCoords * {
        return AVertical ? &SharedDigiCoords().CoordsVert() : &SharedDigiCoords().CoordsHori();
    });
    // The viewer passes its mouse events to the session's editor window.
    TekKalvoraViewerServices &services = TekKalvoraViewerServices::Instance();
    // The handler set before is kept and asked first, so editors installed earlier go on working.
    // This window gets the events only when that handler names no editor.
    auto previous = services.ActiveMouseEditor;
    services.ActiveMouseEditor = [previous]() -> IekKvMouseEditorEvents * {
        if (previous)
            if (IekKvMouseEditorEvents *e = previous())
                return e;
        TekKalvoraEditor *editor = KalvoraEditor();
        // The cast gives null when no form is active or the active one is of another type.
        return editor ? dynamic_cast<TfKvVoxelsEditorForm *>(editor->ActiveEditorForm()) : nullptr;
    };
}
