/*
 * Edits a coordinate-axes object through values held in the controls. SetKvCoordsys binds the
 * object and InitControls copies its settings into the controls. Apply checks the input, lets
 * ReadControls write it back and then calls UpdateSettings on the object, so nothing typed reaches
 * the object before Apply or OK. The axis and grid pages are built in loops, and an index from 0
 * to 2 ties a page to its axis or grid through AxisAt and GridAt. The object keeps a pointer to
 * its editor, so the destructor tells it before the dialog is gone.
 */
#include "kvCoordsysEditor.h"

#include "kvDecorationWidgets.h"

#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "qmRegistry.h"
#include "kvSceneUi.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Spin box for the real-valued settings, up to 1e12 with two decimals. Values pass through it on
// the way back to the object, so Apply rounds untouched settings too: 12.347 comes back as 12.35.
// A value below AMin is raised to AMin when it is shown.
QDoubleSpinBox *CoordsysEdFloat(QWidget *AParent, double AMin, double AStep)
{
    auto *e = new QDoubleSpinBox(AParent);
    e->setRange(AMin, 1e12);
    e->setDecimals(2);
    e->setSingleStep(AStep);
    return e;
}

} // namespace

TfKvCoordsysEditor::TfKvCoordsysEditor(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("fKvCoordsysEditor"));
    // Closing deletes the dialog, which is why the destructor stores the form's state and tells
    // the object. The dialog must be created with new, and a pointer to it is void after the
    // close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Coordinate System Tool"));
    setWindowFlag(Qt::Window);
    auto *layout = new QVBoxLayout(this);
    pcMain = new QTabWidget(this);
    layout->addWidget(pcMain);

    auto *general = new QWidget(pcMain);
    general->setObjectName(QStringLiteral("tsGeneral"));
    pcMain->addTab(general, QStringLiteral("General"));
    {
        auto *f = new QFormLayout(general);
        eName = new QLineEdit(general);
        f->addRow(QStringLiteral("Name:"), eName);
        cbVisible = new QCheckBox(QStringLiteral("Visible"), general);
        f->addRow(cbVisible);
        auto *g = new QGroupBox(QStringLiteral("Position"), general);
        auto *gf = new QFormLayout(g);
        seEasting = CoordsysEdFloat(g, -1e12, 100);
        seNorthing = CoordsysEdFloat(g, -1e12, 100);
        seElevation = CoordsysEdFloat(g, -1e12, 10);
        gf->addRow(QStringLiteral("Easting:"), seEasting);
        gf->addRow(QStringLiteral("Northing:"), seNorthing);
        gf->addRow(QStringLiteral("Elevation:"), seElevation);
        bSceneExtentLowerLeft = new QPushButton(QStringLiteral("Scene Extent Lower Left"), g);
        gf->addRow(bSceneExtentLowerLeft);
        f->addRow(g);
        connect(bSceneExtentLowerLeft, &QPushButton::clicked, this, [this] { SceneExtentLowerLeft(); });
    }

    auto *handle = new QWidget(pcMain);
    handle->setObjectName(QStringLiteral("tsHandle"));
    pcMain->addTab(handle, QStringLiteral("Handle"));
    {
        auto *f = new QFormLayout(handle);
        cbHandleVisible = new QCheckBox(QStringLiteral("Visible"), handle);
        f->addRow(cbHandleVisible);
        // The lower limit of 1 also acts on stored values: a radius of 0.4 is shown as 1.00, and
        // the next Apply writes 1 to the handle.
        seHandleRadius = CoordsysEdFloat(handle, 1, 1);
        f->addRow(QStringLiteral("Radius:"), seHandleRadius);
    }

    pcAxes = new QTabWidget(pcMain);
    pcAxes->setObjectName(QStringLiteral("tsAxes"));
    pcMain->addTab(pcAxes, QStringLiteral("Axes"));
    // The page order is the index order of AxisAt. Changing it here alone would write one axis's
    // settings to another.
    const char *axisNames[] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        TAxisControls &a = Axes[size_t(i)];
        a.Page = new QWidget(pcAxes);
        pcAxes->addTab(a.Page, QString::fromLatin1(axisNames[i]));
        auto *f = new QFormLayout(a.Page);
        a.cbVisible = new QCheckBox(QStringLiteral("Visible"), a.Page);
        f->addRow(a.cbVisible);
        a.seMinimum = CoordsysEdFloat(a.Page, -1e12, 100);
        a.seMaximum = CoordsysEdFloat(a.Page, -1e12, 100);
        a.seRadius = CoordsysEdFloat(a.Page, 0, 1);
        a.seHeadHeight = CoordsysEdFloat(a.Page, 0, 5);
        a.seHeadRadius = CoordsysEdFloat(a.Page, 0, 1);
        a.seSlices = new QSpinBox(a.Page);
        a.seSlices->setRange(2, 360);
        f->addRow(QStringLiteral("Minimum:"), a.seMinimum);
        f->addRow(QStringLiteral("Maximum:"), a.seMaximum);
        f->addRow(QStringLiteral("Radius:"), a.seRadius);
        f->addRow(QStringLiteral("Head Height:"), a.seHeadHeight);
        f->addRow(QStringLiteral("Head Radius:"), a.seHeadRadius);
        f->addRow(QStringLiteral("Slices:"), a.seSlices);
        auto *row = new QHBoxLayout;
        QFrame *panel = nullptr;
        // The callback takes the index and looks the panel up when clicked, because pColor is not
        // assigned until the panel has been constructed.
        panel = new TekDecorationColorPanel(a.Page, [this, i] { SelectColor(Axes[size_t(i)].pColor); });
        a.pColor = panel;
        auto *b = new QPushButton(QStringLiteral("Color..."), a.Page);
        connect(b, &QPushButton::clicked, this, [this, i] { SelectColor(Axes[size_t(i)].pColor); });
        row->addWidget(panel);
        row->addWidget(b);
        f->addRow(row);
    }

    pcGrids = new QTabWidget(pcMain);
    pcGrids->setObjectName(QStringLiteral("tsGrids"));
    pcMain->addTab(pcGrids, QStringLiteral("Grids"));
    const char *gridNames[] = {"XY", "XZ", "YZ"};
    // The captions use the user's axes, where Y is north and Z is up. The grids store scene steps,
    // where Y is up, so InitControls and ReadControls translate between the two.
    const char *spacing[3][2] = {{"Grid Spacing X:", "Grid Spacing Y:"},
                                 {"Grid Spacing X:", "Grid Spacing Z:"},
                                 {"Grid Spacing Y:", "Grid Spacing Z:"}};
    for (int i = 0; i < 3; ++i) {
        TGridControls &g = Grids[size_t(i)];
        auto *page = new QWidget(pcGrids);
        pcGrids->addTab(page, QString::fromLatin1(gridNames[i]));
        auto *f = new QFormLayout(page);
        g.cbVisible = new QCheckBox(QStringLiteral("Visible"), page);
        f->addRow(g.cbVisible);
        auto *row = new QHBoxLayout;
        g.pColor = new TekDecorationColorPanel(page, [this, i] { SelectColor(Grids[size_t(i)].pColor); });
        auto *b = new QPushButton(QStringLiteral("Color..."), page);
        connect(b, &QPushButton::clicked, this, [this, i] { SelectColor(Grids[size_t(i)].pColor); });
        row->addWidget(g.pColor);
        row->addWidget(b);
        f->addRow(row);
        g.seSpacing1 = CoordsysEdFloat(page, TekCordsysGrid::MinStep(), 10);
        g.seSpacing2 = CoordsysEdFloat(page, TekCordsysGrid::MinStep(), 10);
        f->addRow(QString::fromLatin1(spacing[i][0]), g.seSpacing1);
        f->addRow(QString::fromLatin1(spacing[i][1]), g.seSpacing2);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    bApply = new QPushButton(QStringLiteral("Apply"), this);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    // Enter triggers OK unless another push button has the focus, so it validates, applies and
    // closes in one go.
    bOK->setDefault(true);
    for (QPushButton *b : {bApply, bClose, bOK})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(bApply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(bOK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(bClose, &QPushButton::clicked, this, &QWidget::close);
    // Runs once the controls exist. The first tab is selected after it, so the dialog opens on
    // General.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
    pcMain->setCurrentIndex(0);
}

TfKvCoordsysEditor::~TfKvCoordsysEditor()
{
    // An exception that left a destructor would end the program, so it is logged here instead.
    try {
        if (TqmRegistry *reg = ProgramRegistry())
            reg->SetValue(this);
        // The object forgets its editor; when it is the one closing us (being
        // freed), it has done so already and is not called again.
        if (FKvCoordsys && FKvCoordsys->Editor() == this)
            FKvCoordsys->OnBeforeEditorClose(this);
    } catch (...) {
        LogCaught(QStringLiteral("TfKvCoordsysEditor"), QStringLiteral("Destroy"));
    }
}

// 0 is X, 1 is Y and other values give Z. The object pointer is followed without a test, so
// callers check it first, as InitControls and ReadControls do.
TekCordsysAxis *TfKvCoordsysEditor::AxisAt(int AIndex) const
{
    return AIndex == 0 ? FKvCoordsys->AxisX() : AIndex == 1 ? FKvCoordsys->AxisY() : FKvCoordsys->AxisZ();
}

// Follows the order of the grid pages, XY, XZ, YZ, and needs a bound object just as AxisAt does.
TekCordsysGrid *TfKvCoordsysEditor::GridAt(int AIndex) const
{
    return AIndex == 0 ? FKvCoordsys->GridXY() : AIndex == 1 ? FKvCoordsys->GridXZ() : FKvCoordsys->GridYZ();
}

// Fills the controls at once. With null they keep their former contents, and Apply then returns
// false.
void TfKvCoordsysEditor::SetKvCoordsys(TekKvCoordsys *AValue)
{
    FKvCoordsys = AValue;
    InitControls();
}

// Reloads the controls from the object on each show event, so edits that were not applied give way
// to the object's present state.
void TfKvCoordsysEditor::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    InitControls();
}

// Kept apart from InitControls so that a moved origin can refresh these three fields while edits
// on the other pages stay.
void TfKvCoordsysEditor::InitControlsPosition()
{
    if (!FKvCoordsys)
        return;
    seEasting->setValue(FKvCoordsys->Easting());
    seNorthing->setValue(FKvCoordsys->Northing());
    seElevation->setValue(FKvCoordsys->Elevation());
}

void TfKvCoordsysEditor::InitControls()
{
    TekKvCoordsys *o = FKvCoordsys;
    if (!o)
        return;
    eName->setText(o->DisplayName());
    cbVisible->setChecked(o->Visible());
    InitControlsPosition();
    cbHandleVisible->setChecked(o->Handle()->Visible());
    seHandleRadius->setValue(o->Handle()->Radius());
    for (int i = 0; i < 3; ++i) {
        const TekCordsysAxis *x = AxisAt(i);
        TAxisControls &a = Axes[size_t(i)];
        a.cbVisible->setChecked(x->Visible());
        a.seMinimum->setValue(x->Minimum());
        a.seMaximum->setValue(x->Maximum());
        a.seRadius->setValue(x->Radius());
        a.seHeadHeight->setValue(x->TopArrowHeadHeight());
        a.seHeadRadius->setValue(x->TopArrowHeadRadius());
        a.seSlices->setValue(x->Slices());
        SetDecorationPanelColor(a.pColor, x->Color());
    }
    for (int i = 0; i < 3; ++i) {
        const TekCordsysGrid *g = GridAt(i);
        TGridControls &c = Grids[size_t(i)];
        c.cbVisible->setChecked(g->Visible());
        // XY: east and north (scene X, Z); XZ: east and vertical (X, Y); YZ: north and vertical (Z, Y).
        c.seSpacing1->setValue(i == 2 ? g->StepZ : g->StepX);
        // For YZ (i = 2) with StepZ 50 and StepY 10, the boxes read 50 under "Grid Spacing Y:" and
        // 10 under "Grid Spacing Z:".
        c.seSpacing2->setValue(i == 0 ? g->StepZ : g->StepY);
        SetDecorationPanelColor(c.pColor, g->Color());
    }
}

// Stops at the first axis that fails. Its page and field are brought forward before the message,
// so the user returns straight to the value. Equal minimum and maximum pass.
bool TfKvCoordsysEditor::ValidateControls()
{
    for (int i = 0; i < 3; ++i) {
        TAxisControls &a = Axes[size_t(i)];
        if (a.seMinimum->value() > a.seMaximum->value()) {
            pcMain->setCurrentWidget(pcAxes);
            pcAxes->setCurrentIndex(i);
            a.seMinimum->setFocus();
            AskUser(QStringLiteral("Axis minimum is larger than axis maximum"), TMsgDlgType::mtInformation,
                    {TMsgDlgBtn::mbOK});
            return false;
        }
    }
    return true;
}

// Writes the controls to the object without checking them, so ValidateControls must have passed,
// as Apply ensures.
void TfKvCoordsysEditor::ReadControls()
{
    TekKvCoordsys *o = FKvCoordsys;
    if (!o)
        return;
    o->SetDisplayName(eName->text());
    o->SetVisible(cbVisible->isChecked());
    o->SetEasting(seEasting->value());
    o->SetNorthing(seNorthing->value());
    o->SetElevation(seElevation->value());
    o->Handle()->SetVisible(cbHandleVisible->isChecked());
    o->Handle()->SetRadius(seHandleRadius->value());
    for (int i = 0; i < 3; ++i) {
        TekCordsysAxis *x = AxisAt(i);
        const TAxisControls &a = Axes[size_t(i)];
        x->SetVisible(a.cbVisible->isChecked());
        x->SetMinimum(a.seMinimum->value());
        x->SetMaximum(a.seMaximum->value());
        x->SetRadius(a.seRadius->value());
        x->SetTopArrowHeadHeight(a.seHeadHeight->value());
        x->SetTopArrowHeadRadius(a.seHeadRadius->value());
        x->SetSlices(a.seSlices->value());
        x->SetColor(DecorationPanelColor(a.pColor));
    }
    for (int i = 0; i < 3; ++i) {
        TekCordsysGrid *g = GridAt(i);
        const TGridControls &c = Grids[size_t(i)];
        g->SetVisible(c.cbVisible->isChecked());
        // The spin box rounds to two decimals, which can also round its lower limit. Taking the
        // larger value here keeps the step from falling below MinStep whatever the box holds.
        const double s1 = std::max(TekCordsysGrid::MinStep(), c.seSpacing1->value());
        const double s2 = std::max(TekCordsysGrid::MinStep(), c.seSpacing2->value());
        // The exact reverse of the mapping in InitControls. The two must change together, or a
        // load followed by an Apply would swap steps.
        if (i == 0) {
            g->StepX = s1;
            g->StepZ = s2;
        } else if (i == 1) {
            g->StepX = s1;
            g->StepY = s2;
        } else {
            g->StepZ = s1;
            g->StepY = s2;
        }
        g->SetColor(DecorationPanelColor(c.pColor));
    }
    // Comes after the setters, since position, axis and grid values all have their new state by
    // then. The tree refresh and the change notice follow it.
    o->ClearExtents();
    if (TekKalvoraGlobal *gl = KalvoraGlobal())
        if (TekKalvoraManager *m = gl->KalvoraManager()) {
            m->RefreshTree();
            m->ObjectChanged(o);
        }
}

// True means the values were written. OKClick relies on this to keep the dialog open when the
// input is refused.
bool TfKvCoordsysEditor::Apply()
{
    if (!FKvCoordsys || !ValidateControls())
        return false;
    ReadControls();
    FKvCoordsys->UpdateSettings();
    return true;
}

void TfKvCoordsysEditor::OKClick()
{
    if (Apply())
        close();
}

// Fills the two fields and leaves the elevation alone; the object itself moves at the next Apply.
// Without project settings nothing happens.
void TfKvCoordsysEditor::SceneExtentLowerLeft()
{
    if (const TekKalvoraSettings *p = ProjectSettings()) {
        seEasting->setValue(p->SceneExtent().MinX());
        seNorthing->setValue(p->SceneExtent().MinY());
    }
}

// The panel changes when AskColor returns true, and the axis or grid takes the colour later, in
// ReadControls. Without a scene UI the click has no effect.
void TfKvCoordsysEditor::SelectColor(QFrame *APanel)
{
    TColor c = DecorationPanelColor(APanel);
    if ((SceneUi() && SceneUi()->AskColor(c)))
        SetDecorationPanelColor(APanel, c);
}
