/*
 * Runs a modal wizard that lets the user order several 3D grids, limit each one by regions and
 * surfaces, and choose the output geometry, the merging rule and the destination. Leaving the
 * selection page copies the chosen grids into a set of parallel vectors, one slot per grid, which
 * the boundary page then edits through four shared combo boxes. Finish packs those vectors and the
 * remaining widget values into one parameter record and passes it to the execute callback. The
 * controller ties that callback to its model and routes the model's output and completion back to
 * the dialog while it is open.
 */
#include "kvGRIDMERGINGWizard.h"
#include "kvLog.h"

#include "ekFrameSelectOrderedList.h"
#include "kvErrors.h"
#include "kvFenceRegion.h"
#include "kvGrid3D.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvSimFrames.h"
#include "kvSurface.h"
#include "kvUserQuestion.h"
#include "kvWizardControl.h"
#include "qmGrid.h"
#include "qmHelp.h"
#include "qmRegistry.h"

#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Gets back a pointer that was stored in item data as void*. A variant without data, such as that
// of a combo box with no current entry, gives null.
template <class T> T *MergeObjectOf(const QVariant &AData)
{
    return static_cast<T *>(AData.value<void *>());
}

QListWidgetItem *MergeGridItem(TekKvGrid3D *AGrid)
{
    auto *item = new QListWidgetItem(AGrid->DisplayName());
    item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void *>(AGrid)));
    return item;
}

// Entry 0 is always "(none)" with a null pointer, and the objects follow from index 1. Refilling
// changes the current index and so emits currentIndexChanged; TakeSelection() sets FShowing around
// these calls for that reason.
void MergeFillBoundary(QComboBox *ABox, const std::vector<TekKvObject *> &AObjects)
{
    ABox->clear();
    ABox->addItem("(none)", QVariant::fromValue(static_cast<void *>(nullptr)));
    for (TekKvObject *o : AObjects)
        ABox->addItem(o->DisplayName(), QVariant::fromValue(static_cast<void *>(o)));
    ABox->setCurrentIndex(0);
}

void MergeSelectObject(QComboBox *ABox, const TekKvObject *AObject)
{
    // Starts at 1 because entry 0 holds a null pointer that must not be dereferenced. Objects are
    // matched by Uid, and a null object or one that is not in the list falls back to "(none)".
    for (int i = 1; i < ABox->count(); ++i)
        if (AObject && MergeObjectOf<TekKvObject>(ABox->itemData(i))->Uid() == AObject->Uid()) {
            ABox->setCurrentIndex(i);
            return;
        }
    ABox->setCurrentIndex(0);
}

} // namespace

// The order matters: widgets and handlers come first, and the grids, registry values and group
// nodes are loaded into them at the end. The selection vectors stay empty until TakeSelection()
// runs.
TfrmGRIDMERGINGWizardView::TfrmGRIDMERGINGWizardView(QWidget *AOwner, TOnExecuteGridMerge AOnExecuteCalculation,
                                                     TEmptyCallBack AOnCancelCalculation)
    : QDialog(AOwner),
      FID(NewViewKey()),
      FOnExecuteCalculation(std::move(AOnExecuteCalculation)),
      FOnCancelCalculation(std::move(AOnCancelCalculation))
{
    setObjectName("frmGRIDMERGINGWizardView");
    setWindowTitle("Sim Wizard: Grid Merge Wizard");
    setModal(true);
    auto *lay = new QVBoxLayout(this);
    SetHelpContext(this, 10397);
    FWizard = new TekWizardControl(this);
    FWizard->SetJumpButtonsVisible(true);
    FWizard->SetHelpButtonVisible(true);
    lay->addWidget(FWizard);

    auto *welcome = new QPlainTextEdit;
    welcome->setReadOnly(true);
    welcome->setPlainText("This wizard merges two or more 3D grids into one resulting 3D grid, each grid constrained "
                          "by layer boundaries (surfaces) and regions, for example soft data grids or region or "
                          "surface specific realizations.");
    FWizard->AddPage(
        welcome, "Welcome",
        "This theme wizard allows for merging of multiple 3D grid volumes into a single resulting 3D grid");

    // Grids selection: the ordered list of the chosen grids (first = highest priority).
    FSelectFrame = new TFrameSelectOrderedList;
    FSelectFrame->setObjectName("frmSelectGrids");
    auto *sel = FSelectFrame;
    const int selPage = FWizard->AddPage(sel, "Grids selection",
                                         "Select a list of grids to merge them together. The grids should have the "
                                         "same grids type and you can merge a minimum of two grids at the same time.");

    // Boundaries.
    auto *bounds = new QWidget;
    auto *bl = new QHBoxLayout(bounds);
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel("Select a grid:", bounds));
    lbGrids = new QListWidget(bounds);
    lbGrids->setObjectName("lbGrids");
    left->addWidget(lbGrids);
    bl->addLayout(left);
    auto *right = new QVBoxLayout;
    auto *regions = new QGroupBox("Region Boundaries", bounds);
    auto *rl = new QFormLayout(regions);
    cbInside = new QComboBox(regions);
    cbInside->setObjectName("cbInside");
    cbOutside = new QComboBox(regions);
    cbOutside->setObjectName("cbOutside");
    rl->addRow("Inside:", cbInside);
    rl->addRow("Outside:", cbOutside);
    auto *surfaces = new QGroupBox("Surface Boundaries", bounds);
    auto *ul = new QFormLayout(surfaces);
    cbBelow = new QComboBox(surfaces);
    cbBelow->setObjectName("cbBelow");
    cbAbove = new QComboBox(surfaces);
    cbAbove->setObjectName("cbAbove");
    ul->addRow("Below:", cbBelow);
    ul->addRow("Above:", cbAbove);
    auto *bCopy = new QPushButton("Copy settings to all", bounds);
    bCopy->setObjectName("bCopySettings");
    right->addWidget(regions);
    right->addWidget(surfaces);
    right->addWidget(bCopy);
    right->addStretch();
    bl->addLayout(right);
    FWizard->AddPage(bounds, "Grids boundaries",
                     "Define the boundaries for each grid (region and surface). You can copy the same boundaries "
                     "settings to all the grids by using Copy settings to all.");
    connect(lbGrids, &QListWidget::currentRowChanged, this, [this] { ShowBoundaries(); });
    // One slot serves all four boxes, since StoreBoundary() writes the four choices of the current
    // grid together.
    for (QComboBox *b : {cbInside, cbOutside, cbBelow, cbAbove})
        connect(b, &QComboBox::currentIndexChanged, this, [this] { StoreBoundary(); });
    connect(bCopy, &QPushButton::clicked, this, [this] {
        const int r = lbGrids->currentRow();
        // With no current row there is nothing to copy from. Otherwise the row is a valid index,
        // as the list and the vectors are filled in the same loop in TakeSelection().
        if (r < 0)
            return;
        // The source row is copied onto itself too, which changes nothing. The combo boxes need no
        // refresh, because they already show the row being copied.
        for (std::size_t i = 0; i < FSelectedGrids.size(); ++i) {
            FSelectedRegionInside[i] = FSelectedRegionInside[std::size_t(r)];
            FSelectedRegionOutside[i] = FSelectedRegionOutside[std::size_t(r)];
            FSelectedSurfaceAbove[i] = FSelectedSurfaceAbove[std::size_t(r)];
            FSelectedSurfaceBelow[i] = FSelectedSurfaceBelow[std::size_t(r)];
        }
    });

    FGridSettings = new TFrameGridSettings;
    FWizard->AddPage(FGridSettings, "Output Grid", "Destination Grid Parameters");

    auto *rules = new QGroupBox("Merging Rules:");
    auto *rul = new QVBoxLayout(rules);
    // The position in this array is the rule number that Parameters() passes on, from Priority = 0
    // to Normalize = 4, so reordering the names would change which rule is run. The names also
    // form the object names, such as rbSum.
    const char *names[] = {"Priority", "Sum", "Mean", "Multiply", "Normalize"};
    for (int i = 0; i < 5; ++i) {
        rbRules[i] = new QRadioButton(names[i], rules);
        rbRules[i]->setObjectName(QString("rb") + names[i]);
        rul->addWidget(rbRules[i]);
    }
    // One rule is checked from the start. The buttons share a parent, so Qt unchecks the others
    // when one is chosen and there is always exactly one answer.
    rbRules[0]->setChecked(true);
    rul->addStretch();
    FWizard->AddPage(rules, "Merging rules",
                     "Priority : will copy the values from the grids with the priority define by the order of the "
                     "grids in the Grids selection step. Sum : will create a grid with the sum of all grids values. "
                     "Multiply : will multiply the grids values. Mean : mean values of different grids. Normalize : "
                     "will normalize the grids value so the sum of grids is 1, this mode will create the same number "
                     "of grids as in input");

    FDestination = new TFrameGridDestination;
    const int destPage =
        FWizard->AddPage(FDestination, "Destination", "Select a folder where to save your simulation grid files.");

    mmFinish = new QPlainTextEdit;
    mmFinish->setObjectName("mmFinish");
    mmFinish->setReadOnly(true);
    const int finishPage =
        FWizard->AddPage(mmFinish, "Finish", "You are done and ready to start the grid merging operation. ");
    FWizard->SetPageEndsWizard(finishPage, true);

    // TakeSelection() does the work as well as the check: when it returns true the boundary page
    // and the proposed geometry are already filled in.
    FWizard->Events(selPage).Next = [this] {
        if (TakeSelection())
            return true;
        AskUser("Please select at least two grids and they should have the same grid type.", TMsgDlgType::mtInformation,
                {TMsgDlgBtn::mbOK});
        return false;
    };
    FWizard->Events(destPage).Next = [this] {
        if (!FDestination->Validate()) {
            AskUser("Please select a valid directory.", TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
            FDestination->FocusFailed();
            return false;
        }
        FillSummary();
        return true;
    };
    connect(FWizard, &TekWizardControl::FinishClicked, this, [this] {
        // FSelectedGrids is filled by TakeSelection(), so Finish does nothing until the selection
        // page has been passed at least once.
        if (!FOnExecuteCalculation || FSelectedGrids.empty())
            return;
        // An EKvError is logged, added to the output and shown, and the dialog stays open for
        // another try.
        try {
            FOnExecuteCalculation(Parameters());
        } catch (const kv::EKvError &e) {
            LogCaught(QStringLiteral("TfrmGRIDMERGINGWizardView"), QStringLiteral("Finish"));
            qWarning() << "Grid merging failed:" << e.Message();
            OnSTDTextChanged(e.Message());
            AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        }
    });
    connect(FWizard, &TekWizardControl::CancelClicked, this, [this] {
        if (FOnCancelCalculation)
            FOnCancelCalculation();
        reject();
    });

    std::vector<TekKvGrid3D *> online;
    // Grids that are not Online() are left out, both from the selection list and from the list
    // given to the grid settings frame.
    for (TekKvGrid3D *g : SimGridsLastToFirst())
        if (g->Online())
            online.push_back(g);
    TOrderedItems input;
    for (TekKvGrid3D *g : online) {
        input.Names << g->DisplayName();
        input.Objects.push_back(g);
    }
    FSelectFrame->Initialize(&input, 2, nullptr, true, true);
    FGridSettings->Initialize(online);
    QString folder;
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->GetValue(this);
        folder = reg->GetValue(this, "GridMergingFolder", QString());
    }
    FDestination->Initialize(SimGroupNodes(), folder);
    FDestination->SetGroupNodeByName("3D Grids");
    FWizard->SetActivePage(0);
    resize(760, 560);
}

// Reads the folder from the destination frame while the child widgets still exist; they are
// deleted later, in the base class destructor.
TfrmGRIDMERGINGWizardView::~TfrmGRIDMERGINGWizardView()
{
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->SetValue(this);
        reg->SetValue(this, "GridMergingFolder", FDestination->Folder());
    }
}

// Rebuilds the selection from scratch and proposes an output geometry. It returns false for fewer
// than two grids, for an entry without grid data, or when discrete and continuous grids are mixed.
// Each call resets the boundaries of all grids to null, so choices made earlier on the boundary
// page are lost when this runs again.
bool TfrmGRIDMERGINGWizardView::TakeSelection()
{
    // Keeps StoreBoundary() quiet while the list and the combo boxes are being refilled, when
    // their contents do not yet match the vectors.
    FShowing = true;
    FSelectedGrids.clear();
    FSelectedRegionInside.clear();
    FSelectedRegionOutside.clear();
    FSelectedSurfaceAbove.clear();
    FSelectedSurfaceBelow.clear();
    lbGrids->clear();
    TOrderedItems chosen;
    FSelectFrame->GetOutputList(chosen);
    for (void *object : chosen.Objects) {
        auto *g = static_cast<TekKvGrid3D *>(object);
        // The grid vector, the four boundary vectors and the list rows grow together, so one index
        // addresses the same grid in all of them. Null means no boundary.
        FSelectedGrids.push_back(g);
        FSelectedRegionInside.push_back(nullptr);
        FSelectedRegionOutside.push_back(nullptr);
        FSelectedSurfaceAbove.push_back(nullptr);
        FSelectedSurfaceBelow.push_back(nullptr);
        lbGrids->addItem(MergeGridItem(g));
    }
    std::vector<TekKvObject *> regions, surfaces;
    for (TekKvFenceRegion *r : TekKalvoraManager::GetKvObjectsOf<TekKvFenceRegion>())
        regions.push_back(r);
    for (TekKvSurface *s : TekKalvoraManager::GetKvObjectsOf<TekKvSurface>())
        surfaces.push_back(s);
    MergeFillBoundary(cbInside, regions);
    MergeFillBoundary(cbOutside, regions);
    MergeFillBoundary(cbBelow, surfaces);
    MergeFillBoundary(cbAbove, surfaces);
    FShowing = false;
    // Selecting the first row fires currentRowChanged, and ShowBoundaries() then loads that grid's
    // boundaries into the combo boxes.
    if (lbGrids->count() > 0)
        lbGrids->setCurrentRow(0);
    // Must come before front() and the loop below. The loop counts down with an unsigned index,
    // and with an empty vector size() - 1 would wrap round to a huge value.
    if (FSelectedGrids.size() < 2)
        return false;
    // The proposed output geometry: per axis the smallest spacing, the smallest
    // minimum and the largest maximum.
    const TGrid *first = FSelectedGrids.front()->Grid();
    if (!first)
        return false;
    double minV[3] = {first->MinX(), first->MinY(), first->MinZ()};
    double maxV[3] = {first->MaxX(), first->MaxY(), first->MaxZ()};
    double spacing[3] = {first->NodeSpacingX(), first->NodeSpacingY(), first->NodeSpacingZ()};
    bool sameType = true;
    for (std::size_t i = FSelectedGrids.size() - 1; i >= 1; --i) {
        const TGrid *g = FSelectedGrids[i]->Grid();
        if (!g)
            return false;
        const double gmin[3] = {g->MinX(), g->MinY(), g->MinZ()};
        const double gmax[3] = {g->MaxX(), g->MaxY(), g->MaxZ()};
        const double gsp[3] = {g->NodeSpacingX(), g->NodeSpacingY(), g->NodeSpacingZ()};
        for (int a = 0; a < 3; ++a) {
            minV[a] = std::min(minV[a], gmin[a]);
            maxV[a] = std::max(maxV[a], gmax[a]);
            spacing[a] = std::min(spacing[a], gsp[a]);
        }
        // A mismatch is only noted here, so the proposed geometry is still completed and written
        // to the settings page before false is returned.
        if (g->Discrete() != first->Discrete())
            sameType = false;
    }
    int counts[3];
    for (int a = 0; a < 3; ++a)
        counts[a] = spacing[a] > 0 ? int(std::nearbyint((maxV[a] - minV[a]) / spacing[a])) + 1 : 1;
    // Overwrites whatever the settings page held, including edits made there by hand. The maximum
    // is not stored; it follows from minimum, spacing and count.
    FGridSettings->seGSWidth->setValue(counts[0]);
    FGridSettings->seGSHeight->setValue(counts[1]);
    FGridSettings->seGSDepth->setValue(counts[2]);
    FGridSettings->seCSX->setValue(spacing[0]);
    FGridSettings->seCSY->setValue(spacing[1]);
    FGridSettings->seCSZ->setValue(spacing[2]);
    FGridSettings->seWCX->setValue(minV[0]);
    FGridSettings->seWCY->setValue(minV[1]);
    FGridSettings->seWCZ->setValue(minV[2]);
    return sameType;
}

// Loads the boundaries of the current grid into the four combo boxes. A row of -1, which the list
// reports while it is being cleared, is ignored.
void TfrmGRIDMERGINGWizardView::ShowBoundaries()
{
    const int r = lbGrids->currentRow();
    if (r < 0 || std::size_t(r) >= FSelectedGrids.size())
        return;
    // Without this flag the first box to change would call StoreBoundary(), which would write the
    // other three boxes, still showing the previous grid, into the new grid's slots.
    FShowing = true;
    MergeSelectObject(cbInside, FSelectedRegionInside[std::size_t(r)]);
    MergeSelectObject(cbOutside, FSelectedRegionOutside[std::size_t(r)]);
    MergeSelectObject(cbBelow, FSelectedSurfaceBelow[std::size_t(r)]);
    MergeSelectObject(cbAbove, FSelectedSurfaceAbove[std::size_t(r)]);
    FShowing = false;
}

// Writes the four boxes into the slots of the current grid. It acts on changes by the user and
// returns early while the code itself is filling the boxes.
void TfrmGRIDMERGINGWizardView::StoreBoundary()
{
    const int r = lbGrids->currentRow();
    if (FShowing || r < 0 || std::size_t(r) >= FSelectedGrids.size())
        return;
    const std::size_t i = std::size_t(r);
    // The "(none)" entry carries a null pointer, so choosing it clears the boundary without a
    // special case.
    FSelectedRegionInside[i] = MergeObjectOf<TekKvFenceRegion>(cbInside->currentData());
    FSelectedRegionOutside[i] = MergeObjectOf<TekKvFenceRegion>(cbOutside->currentData());
    FSelectedSurfaceBelow[i] = MergeObjectOf<TekKvSurface>(cbBelow->currentData());
    FSelectedSurfaceAbove[i] = MergeObjectOf<TekKvSurface>(cbAbove->currentData());
}

// Called when the destination page is left, once its folder has been validated. It replaces the
// whole text, so output from an earlier run is removed.
void TfrmGRIDMERGINGWizardView::FillSummary()
{
    mmFinish->setPlainText(
        QStringList{"Destination folder: " + FDestination->Folder(), "Prefix name: " + FDestination->Prefix()}.join(
            '\n'));
}

TGridMergeParameters TfrmGRIDMERGINGWizardView::Parameters() const
{
    TGridMergeParameters p;
    p.Grids = FSelectedGrids;
    // Starts from 4, the Normalize rule, and the loop tests just the first four buttons. With Mean
    // checked, i = 2 replaces the 4; with Normalize checked, nothing does.
    p.OverlapsedRule = 4;
    for (int i = 0; i < 4; ++i)
        if (rbRules[i]->isChecked())
            p.OverlapsedRule = i;
    p.GridSizeX = FGridSettings->seGSWidth->value();
    p.GridSizeY = FGridSettings->seGSHeight->value();
    p.GridSizeZ = FGridSettings->seGSDepth->value();
    p.GridWorldMinX = FGridSettings->seWCX->value();
    p.GridWorldMinY = FGridSettings->seWCY->value();
    p.GridWorldMinZ = FGridSettings->seWCZ->value();
    p.GridCellSizeX = FGridSettings->seCSX->value();
    p.GridCellSizeY = FGridSettings->seCSY->value();
    p.GridCellSizeZ = FGridSettings->seCSZ->value();
    p.Folder = FDestination->Folder();
    p.Prefix = FDestination->Prefix();
    p.Group = FDestination->GroupName();
    // These four vectors have the same length and order as Grids, with null where a grid has no
    // such boundary.
    p.RegionsInside = FSelectedRegionInside;
    p.RegionsOutside = FSelectedRegionOutside;
    p.SurfacesAbove = FSelectedSurfaceAbove;
    p.SurfacesBelow = FSelectedSurfaceBelow;
    return p;
}

// Ends the exec() loop in ShowWizardView() for either outcome; the flag is not read.
void TfrmGRIDMERGINGWizardView::OnCalculationComplete(bool)
{
    reject();
}

void TfrmGRIDMERGINGWizardView::OnSTDTextChanged(const QString &AText)
{
    AppendSimOutput(mmFinish, AText);
}

// Shows the dialog modally and returns once it is closed. The callbacks capture the controller,
// which must therefore outlive the dialog; the view is local to this call, so that holds as long
// as the controller is not destroyed meanwhile.
bool TGRIDMERGINGController::ShowWizardView(QObject *AOwner)
{
    auto view = std::make_unique<TfrmGRIDMERGINGWizardView>(
        qobject_cast<QWidget *>(AOwner), [this](const TGridMergeParameters &p) { FModel.ExecuteCalculation(p); },
        [this] { ConfirmAbort(); });
    FWizardView = view.get();
    TfrmGRIDMERGINGWizardView *v = FWizardView;
    // Runs when the inner scope ends, also when an exception passes through. It removes the
    // callbacks that capture the view and resets the model's grid to null, all before the view is
    // deleted, because the model lives on in the controller.
    struct TMergeCleanUp
    {
        TGRIDMERGINGController *C;
        TfrmGRIDMERGINGWizardView *V;
        ~TMergeCleanUp()
        {
            C->FModel.RemoveCalculationCompleteListener(V->ID());
            C->FModel.SetOnStdTextChanged(nullptr);
            C->FModel.SetGrid3D(nullptr);
            C->FWizardView = nullptr;
        }
    };
    bool ok = false;
    {
        TMergeCleanUp cleanUp{this, v};
        FModel.AddCalculationCompleteListener(v->ID(), [v](bool s) { v->OnCalculationComplete(s); });
        FModel.SetOnStdTextChanged([v](const QString &t) { v->OnSTDTextChanged(t); });
        ok = v->exec() == QDialog::Accepted;
    }
    return ok;
}

// Only an OK answer reaches the model; with any other the merge is not cancelled.
void TGRIDMERGINGController::ConfirmAbort()
{
    if (AskUser("Would you like to abort the grid merging operation ?", TMsgDlgType::mtConfirmation,
                {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel})
        == TModalResult::mrOk)
        FModel.CancelSimulation(true);
}
