/*
 * Implements a window in which the user edits one TekKvMovement: its name, its display settings
 * and its waypoints, shown as rows of a table. Fill copies the object into the widgets, and
 * ApplyToObject goes the other way once Check has accepted the table. Import fills the table
 * alone, while export reads the waypoints. The add, insert and delete buttons change the object
 * first and then refill the table through AfterListOperation. FMovement ties these together; it is
 * not owned, and a link object sets it to nil when the movement goes first. A marker sphere in the
 * scene follows the selected row.
 */
#include "kvMovementEditor.h"
#include "kvLog.h"
#include "kvErrors.h"

#include "kvAnsiCodec.h"
#include "kvCamera.h"
#include "kvFormatSettings.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraViewer.h"
#include "kvCameraServices.h"
#include "kvMessages.h"
#include "kvMovement.h"
#include "kvObjectUtils.h"
#include "dataset/kvCsvDataSet.h"
#include "qmRegistry.h"
#include "qmWidgetUtils.h"
#include "scene/kvGLLines.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

// The order carries meaning: the header labels are listed in it, RowIsBlank starts at colX to
// leave out the row number, and Nudge takes colX to colSpeed as one unbroken range of number
// columns. A new number column belongs inside that range and also in the list that Check walks
// through.
enum Col { colNo = 0, colX, colY, colZ, colSpeed, colText, colCount };

// The camera of the 3D viewer; nil without a viewer or camera.
TekKvCamera *ViewerCamera()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    TekKalvoraViewer *viewer = g ? g->KalvoraViewer() : nullptr;
    return viewer ? viewer->KvCamera() : nullptr;
}

// Asks the main form to keep the render clock running.

void ShowError(const QString &AText)
{
    MessageDlgOwnerCentered(nullptr, AText, TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

QString ConvertErrorText(const QString &AText)
{
    return QStringLiteral("'%1' is not a valid floating point value").arg(AText);
}

// Does nothing when the global object or its manager does not exist, so callers need no test of
// their own.
void AnnounceChange(TekKvMovement *AMovement)
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *mgr = g->KalvoraManager())
            mgr->ObjectChanged(AMovement);
}

QDoubleSpinBox *FloatEdit(QWidget *AParent, double AStep)
{
    auto *e = new QDoubleSpinBox(AParent);
    // The box rounds whatever is put into it, so a speed factor of 1.234 set by Fill is handed
    // back by ApplyToObject as 1.23.
    e->setDecimals(2);
    // The default range of the spin box is 0 to 99.99, which would clamp negative or larger values
    // as they are set.
    e->setRange(-1e9, 1e9);
    e->setSingleStep(AStep);
    return e;
}

} // namespace

// The editor forgets the object when the object goes first.
class TekMovementEditorLink : public TComponent
{
public:
    explicit TekMovementEditorLink(std::function<void()> AOnGone) : FOnGone(std::move(AOnGone)) {}
    // Called here, while the object is still a TekMovementEditorLink: once the base destructor
    // runs, virtual calls no longer reach the Notification below and FOnGone has already been
    // destroyed.
    ~TekMovementEditorLink() override { BeginDestroy(); }

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override
    {
        // AComponent is not compared, because SetMovement registers each link with a single
        // object. The callback must not reset FLink, as that would destroy this link while its own
        // Notification is still running.
        if (Operation == TOperation::opRemove && FOnGone)
            FOnGone();
        TComponent::Notification(AComponent, Operation);
    }

private:
    std::function<void()> FOnGone;
};

TfKvMovementEditor::TfKvMovementEditor(QWidget *AParent) : QWidget(AParent, Qt::Window)
{
    setObjectName(QStringLiteral("fKvMovementEditor"));
    // The form frees itself after closing, so whoever opened it must not delete it again or go on
    // using a plain pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Movement Path"));

    auto *main = new QVBoxLayout(this);
    pcPages = new QTabWidget(this);
    main->addWidget(pcPages);

    // General
    tsGeneral = new QWidget(pcPages);
    tsGeneral->setObjectName(QStringLiteral("tsGeneral"));
    auto *general = new QFormLayout(tsGeneral);
    leName = new QLineEdit(tsGeneral);
    general->addRow(QStringLiteral("Name:"), leName);
    cbVisible = new QCheckBox(QStringLiteral("Visible"), tsGeneral);
    general->addRow(cbVisible);
    seSpeedFactor = FloatEdit(tsGeneral, 0.1);
    seSpeedFactor->setValue(1);
    general->addRow(QStringLiteral("Speed Factor:"), seSpeedFactor);
    seNodeSize = FloatEdit(tsGeneral, 1);
    general->addRow(QStringLiteral("Node Radius:"), seNodeSize);
    pcPages->addTab(tsGeneral, QStringLiteral("General"));

    // Handles
    tsHandles = new QWidget(pcPages);
    tsHandles->setObjectName(QStringLiteral("tsHandles"));
    auto *handles = new QFormLayout(tsHandles);
    cbHandleVisible = new QCheckBox(QStringLiteral("Enable Node Drag"), tsHandles);
    handles->addRow(cbHandleVisible);
    seHandleSize = FloatEdit(tsHandles, 1);
    handles->addRow(QStringLiteral("Handle Radius:"), seHandleSize);
    pcPages->addTab(tsHandles, QStringLiteral("Handles"));

    // Path
    tsPath = new QWidget(pcPages);
    tsPath->setObjectName(QStringLiteral("tsPath"));
    auto *path = new QVBoxLayout(tsPath);
    sgWayPoints = new QTableWidget(1, colCount, tsPath);
    sgWayPoints->setHorizontalHeaderLabels({QString(), QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"),
                                            QStringLiteral("Speed"), QStringLiteral("Text")});
    sgWayPoints->verticalHeader()->hide();
    sgWayPoints->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int c = 0; c < colCount; ++c)
        sgWayPoints->setColumnWidth(c, 80);
    sgWayPoints->setColumnWidth(colNo, 30);
    sgWayPoints->setColumnWidth(colText, 150);
    path->addWidget(sgWayPoints);

    auto *ops = new QHBoxLayout;
    auto *listBox = new QGroupBox(QStringLiteral("Waypoint List Operations"), tsPath);
    auto *listLayout = new QVBoxLayout(listBox);
    bAddNew = new QPushButton(QStringLiteral("Add New (last)"), listBox);
    bInsertBefore = new QPushButton(QStringLiteral("Insert Before"), listBox);
    bDeleteSelected = new QPushButton(QStringLiteral("Delete Selected"), listBox);
    listLayout->addWidget(bAddNew);
    listLayout->addWidget(bInsertBefore);
    listLayout->addWidget(bDeleteSelected);
    ops->addWidget(listBox);

    auto *editBox = new QGroupBox(QStringLiteral("Edit Waypoint"), tsPath);
    auto *editLayout = new QHBoxLayout(editBox);
    editLayout->addWidget(new QLabel(QStringLiteral("Increment"), editBox));
    seIncrement = FloatEdit(editBox, 1);
    seIncrement->setValue(10);
    editLayout->addWidget(seIncrement);
    bIncUp = new QPushButton(QStringLiteral("+"), editBox);
    bIncDown = new QPushButton(QStringLiteral("-"), editBox);
    editLayout->addWidget(bIncUp);
    editLayout->addWidget(bIncDown);
    ops->addWidget(editBox);

    auto *cameraBox = new QGroupBox(QStringLiteral("Camera Position"), tsPath);
    auto *cameraLayout = new QVBoxLayout(cameraBox);
    bCameraAddNew = new QPushButton(QStringLiteral("Add New (last )"), cameraBox);
    bCameraMoveTo = new QPushButton(QStringLiteral("Move To Selected"), cameraBox);
    cameraLayout->addWidget(bCameraAddNew);
    cameraLayout->addWidget(bCameraMoveTo);
    ops->addWidget(cameraBox);
    path->addLayout(ops);
    pcPages->addTab(tsPath, QStringLiteral("Path"));

    // Buttons
    auto *buttons = new QHBoxLayout;
    bImport = new QPushButton(QStringLiteral("Import..."), this);
    bExport = new QPushButton(QStringLiteral("Export..."), this);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    bApply = new QPushButton(QStringLiteral("Apply"), this);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    buttons->addWidget(bImport);
    buttons->addWidget(bExport);
    buttons->addStretch();
    buttons->addWidget(bOK);
    buttons->addWidget(bApply);
    buttons->addWidget(bClose);
    main->addLayout(buttons);
    // The file buttons sit below the tabs and belong to the Path page, so they are shown only
    // while that page is in front.
    auto showFileButtons = [this](int) {
        const bool onPath = pcPages->currentWidget() == tsPath;
        bImport->setVisible(onPath);
        bExport->setVisible(onPath);
    };
    connect(pcPages, &QTabWidget::currentChanged, this, showFileButtons);
    // Adding the tabs came before the connect, so the first state has to be set by hand. General
    // is in front at this point, which hides both buttons.
    showFileButtons(0);

    // The visible flag goes to the object at once, whereas the other fields of this page wait for
    // ApplyToObject. The clicked signal comes from the user and not from setChecked, and FFilling
    // keeps the handler quiet during Fill as well.
    connect(cbVisible, &QCheckBox::clicked, this, [this](bool on) {
        if (FMovement && !FFilling)
            FMovement->SetVisible(on);
    });
    connect(seNodeSize, &QDoubleSpinBox::valueChanged, this, [](double v) {
        // The line draws no node markers: nothing to show until the settings are applied.
        (void)v;
    });
    connect(bAddNew, &QPushButton::clicked, this, &TfKvMovementEditor::AddNewLast);
    connect(bInsertBefore, &QPushButton::clicked, this, &TfKvMovementEditor::InsertBefore);
    connect(bDeleteSelected, &QPushButton::clicked, this, &TfKvMovementEditor::DeleteSelected);
    connect(bIncUp, &QPushButton::clicked, this, &TfKvMovementEditor::NudgeUp);
    connect(bIncDown, &QPushButton::clicked, this, &TfKvMovementEditor::NudgeDown);
    connect(bCameraAddNew, &QPushButton::clicked, this, &TfKvMovementEditor::CameraAddNew);
    connect(bCameraMoveTo, &QPushButton::clicked, this, &TfKvMovementEditor::CameraMoveToSelected);
    connect(bImport, &QPushButton::clicked, this, &TfKvMovementEditor::ImportClick);
    connect(bExport, &QPushButton::clicked, this, &TfKvMovementEditor::ExportClick);
    connect(bOK, &QPushButton::clicked, this, &TfKvMovementEditor::OK);
    connect(bApply, &QPushButton::clicked, this, &TfKvMovementEditor::Apply);
    connect(bClose, &QPushButton::clicked, this, &QWidget::close);
    // This signal reports mouse clicks only. Code that moves the current cell itself, such as Fill
    // and CameraAddNew, therefore calls ShowMarker on its own.
    connect(sgWayPoints, &QTableWidget::cellClicked, this, [this](int, int) { ShowMarker(); });

    // The form sees every key first.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    installEventFilter(this);

    // Comes last because it reads column widths into the table and a value into the speed box,
    // which must both exist by now.
    LoadSettings();
}

TfKvMovementEditor::~TfKvMovementEditor()
{
    // The child widgets are deleted later, by the base class destructor, so the table and the
    // speed box can still be read here.
    SaveSettings();
    // SetMovement(nullptr) clears FMovement, so the pointer is kept aside for the notice below. If
    // the movement was destroyed first, the link has already set it to nil and no notice is sent.
    TekKvMovement *m = FMovement;
    SetMovement(nullptr);
    if (m)
        m->OnBeforeEditorClose(this);
}

void TfKvMovementEditor::KeepRendering()
{
    // The event filter comes through here on each key press it sees, so anything added must stay
    // cheap.
    PostMessageToMainForm(KvMsg::WakeRenderer, 0, 0);
}

void TfKvMovementEditor::LoadSettings()
{
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->GetValue(this);
        reg->GetColWidths(this, QStringLiteral("WaypointsGrid"), sgWayPoints);
        // The current value serves as the default, so without a stored entry the box keeps the 1
        // given by the constructor. A later SetMovement replaces it with the object's own factor.
        seSpeedFactor->setValue(reg->GetValue(this, QStringLiteral("SpeedFactor"), seSpeedFactor->value()));
    }
}

void TfKvMovementEditor::SaveSettings()
{
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->SetValue(this);
        reg->SetColWidths(this, QStringLiteral("WaypointsGrid"), sgWayPoints);
        reg->SetValue(this, QStringLiteral("SpeedFactor"), seSpeedFactor->value());
    }
}

// Attaches the editor to a movement, or detaches it with nil. Detaching leaves the widgets as they
// are; attaching refills them from the object.
void TfKvMovementEditor::SetMovement(TekKvMovement *AMovement)
{
    // The old link goes first, so that a late notice about the previous movement cannot clear the
    // pointer to the new one.
    FLink.reset();
    FMovement = AMovement;
    if (FMovement) {
        // The link calls back into this form through the captured pointer. That holds because
        // FLink is a member and ends together with the form.
        FLink = std::make_unique<TekMovementEditorLink>([this] { FMovement = nullptr; });
        FLink->FreeNotification(FMovement);
        Fill();
    }
}

// ---- table helpers ----

QString TfKvMovementEditor::CellText(int ARow, int ACol) const
{
    const QTableWidgetItem *item = sgWayPoints->item(ARow, ACol);
    return item ? item->text() : QString();
}

// Creates the item when it is needed, because clearContents deletes the items. The flags are set
// at creation, so the row number stays read-only after each refill too.
void TfKvMovementEditor::SetCellText(int ARow, int ACol, const QString &AText)
{
    QTableWidgetItem *item = sgWayPoints->item(ARow, ACol);
    if (!item) {
        item = new QTableWidgetItem;
        if (ACol == colNo)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        sgWayPoints->setItem(ARow, ACol, item);
    }
    item->setText(AText);
}

void TfKvMovementEditor::SetRowCount(int ACount)
{
    sgWayPoints->setRowCount(ACount);
}

// Reads the trimmed cell text with the program's decimal separator. AValue may be used only after
// a true result; with AShowError the failure is also reported to the user.
bool TfKvMovementEditor::ReadCell(int ARow, int ACol, double &AValue, bool AShowError) const
{
    const QString text = CellText(ARow, ACol).trimmed();
    if (TryStrToFloat(text, AValue, ProgramFormatSettings().DecimalSeparator))
        return true;
    if (AShowError)
        ShowError(ConvertErrorText(text));
    return false;
}

bool TfKvMovementEditor::RowIsBlank(int ARow) const
{
    // The number column is left out because NumberRows fills it for empty rows as well; with it,
    // no numbered row would count as blank.
    for (int c = colX; c < colCount; ++c)
        if (!CellText(ARow, c).trimmed().isEmpty())
            return false;
    return true;
}

// Falls back to row 0 when no cell is current, so an operation without a selection acts on the
// first row. The result may still lie beyond the waypoints, which is why callers compare it with
// WaypointCount.
int TfKvMovementEditor::SelectedRow() const
{
    const int r = sgWayPoints->currentRow();
    return r >= 0 && r < sgWayPoints->rowCount() ? r : 0;
}

void TfKvMovementEditor::NumberRows()
{
    for (int r = 0; r < sgWayPoints->rowCount(); ++r)
        SetCellText(r, colNo, QString::number(r + 1));
}

// ---- fill, check, apply ----

void TfKvMovementEditor::Fill()
{
    if (!FMovement)
        return;
    FFilling = true;
    // Remembered before the table is emptied, and restored below only if that row still exists.
    const int selected = sgWayPoints->currentRow();
    leName->setText(FMovement->DisplayName());
    cbVisible->setChecked(FMovement->Visible());
    seSpeedFactor->setValue(FMovement->SpeedFactor());
    seNodeSize->setValue(FMovement->NodeSize());
    cbHandleVisible->setChecked(FMovement->HandleVisible());
    seHandleSize->setValue(FMovement->HandleRadius());

    const int n = FMovement->WaypointCount();
    sgWayPoints->clearContents();
    // A path without waypoints keeps one empty row to type into: 0 waypoints give 1 row, 3 give 3.
    // Check and ApplyToObject pass over that row because it is blank.
    SetRowCount(std::max(n, 1));
    for (int i = 0; i < n; ++i) {
        TekWaypoint *wp = FMovement->Waypoint(i);
        // The table holds one decimal: an easting of 1234.56 appears as 1234.6, and that text is
        // what ApplyToObject reads back.
        SetCellText(i, colX, FloatToStrFixed(wp->Easting(), 1));
        SetCellText(i, colY, FloatToStrFixed(wp->Northing(), 1));
        SetCellText(i, colZ, FloatToStrFixed(wp->Elevation(), 1));
        SetCellText(i, colSpeed, FloatToStrFixed(wp->Speed(), 1));
        SetCellText(i, colText, wp->Text());
    }
    if (selected >= 0 && selected < sgWayPoints->rowCount())
        sgWayPoints->setCurrentCell(selected, colX);
    NumberRows();
    FFilling = false;
    ShowMarker();
}

// Stops at the first number cell that cannot be read, brings the Path page to the front and names
// the row. It changes nothing in the object, so callers run it before they overwrite anything. The
// text column takes any content.
bool TfKvMovementEditor::Check()
{
    for (int r = 0; r < sgWayPoints->rowCount(); ++r) {
        if (RowIsBlank(r))
            continue; // the empty row of a path without waypoints
        for (int c : {colX, colY, colZ, colSpeed}) {
            double v;
            if (!ReadCell(r, c, v, false)) {
                pcPages->setCurrentWidget(tsPath);
                ShowError(QStringLiteral("Invalid waypoint value: ") + CellText(r, colNo) + QStringLiteral(" (row ")
                          + QString::number(r + 1) + QStringLiteral(")"));
                return false;
            }
        }
    }
    return true;
}

// Callers run Check first, because the waypoint list is emptied before the rows are read. The
// reads in the loop still test each cell, and a row that fails is left out instead of passing on
// unset numbers.
void TfKvMovementEditor::ApplyToObject()
{
    if (!FMovement)
        return;
    FMovement->SetDisplayName(leName->text());
    FMovement->SetVisible(cbVisible->isChecked());
    FMovement->SetSpeedFactor(seSpeedFactor->value());
    FMovement->SetNodeSize(seNodeSize->value());
    FMovement->SetHandleVisible(cbHandleVisible->isChecked());
    FMovement->SetHandleRadius(seHandleSize->value());
    // The waypoints are built anew from the table, so a waypoint property without a column is not
    // carried over by this method.
    FMovement->ClearWaypoints();
    for (int r = 0; r < sgWayPoints->rowCount(); ++r) {
        if (RowIsBlank(r))
            continue;
        double x, y, z, speed;
        if (!ReadCell(r, colX, x, true) || !ReadCell(r, colY, y, true) || !ReadCell(r, colZ, z, true)
            || !ReadCell(r, colSpeed, speed, true))
            continue;
        TekWaypoint *wp = FMovement->AddWaypoint();
        wp->SetEasting(x);
        wp->SetNorthing(y);
        wp->SetElevation(z);
        // The original elevation is set along with the elevation, as in the other places here that
        // position a waypoint.
        wp->SetOrigElevation(z);
        wp->SetSpeed(speed);
        wp->SetText(CellText(r, colText));
    }
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *mgr = g->KalvoraManager())
            mgr->RefreshTree();
    AnnounceChange(FMovement);
    FMovement->UpdateSettings();
    FMovement->UpdatePathLine();
}

bool TfKvMovementEditor::OK()
{
    if (!Check())
        return false;
    ApplyToObject();
    // The values must be applied before this call, since the destructor that follows the close
    // lets go of the movement. Deletion waits for the event loop, so the form still exists when
    // this method returns.
    close();
    return true;
}

bool TfKvMovementEditor::Apply()
{
    if (!Check())
        return false;
    ApplyToObject();
    ShowMarker();
    return true;
}

// ---- list operations ----

void TfKvMovementEditor::AfterListOperation()
{
    if (!FMovement)
        return;
    FMovement->UpdateSettings();
    FMovement->UpdatePathLine();
    Fill();
    NumberRows();
    AnnounceChange(FMovement);
    KeepRendering();
}

void TfKvMovementEditor::AddNewLast()
{
    if (!FMovement)
        return;
    TekWaypoint *wp = FMovement->AddWaypoint();
    const int n = FMovement->WaypointCount();
    // The new waypoint is already counted, so its predecessor is at n - 2. It is placed three
    // handle radii away in both directions to keep the handles apart: with radius 10 and a last
    // point at 100, 200 it lands at 130, 230, at the same elevation. The first waypoint of a path
    // keeps the values AddWaypoint gave it.
    if (n > 1) {
        TekWaypoint *last = FMovement->Waypoint(n - 2);
        const double offset = 3 * FMovement->HandleRadius();
        wp->SetEasting(last->Easting() + offset);
        wp->SetNorthing(last->Northing() + offset);
        wp->SetElevation(last->Elevation());
        wp->SetOrigElevation(last->Elevation());
    }
    AfterListOperation();
}

void TfKvMovementEditor::InsertBefore()
{
    if (!FMovement || FMovement->WaypointCount() == 0)
        return;
    const int r = SelectedRow();
    // After an import the table can have more rows than the object has waypoints. With 2 waypoints
    // and 5 imported rows, for example, row index 4 has nothing to insert before.
    if (r >= FMovement->WaypointCount())
        return;
    FMovement->InsertWayPoint(FMovement->Waypoint(r));
    AfterListOperation();
}

void TfKvMovementEditor::DeleteSelected()
{
    if (!FMovement || FMovement->WaypointCount() == 0)
        return;
    const int r = SelectedRow();
    // The same bound as in InsertBefore: a row that has not been applied yet has no waypoint to
    // delete.
    if (r >= FMovement->WaypointCount())
        return;
    FMovement->DeleteWayPoint(FMovement->Waypoint(r));
    AfterListOperation();
}

// Adds the increment to the current cell, or subtracts it, and moves the waypoint along without
// rebuilding the list. With X at 12.5 and an increment of 10, minus writes 2.5 to the cell and
// then sets the easting to 2.5.
void TfKvMovementEditor::Nudge(bool AUp)
{
    if (!FMovement || !Check())
        return;
    const int r = SelectedRow();
    // This is -1 when no cell is current, which the range test below turns away together with the
    // number and text columns.
    const int c = sgWayPoints->currentColumn();
    if (c < colX || c > colSpeed)
        return; // only the number columns take a nudge
    double v;
    if (!ReadCell(r, c, v, true))
        return;
    v += AUp ? seIncrement->value() : -seIncrement->value();
    // The cell has to be written first, because the coordinates for the waypoint are read back
    // from the row.
    SetCellText(r, c, FloatToStrFixed(v, 2));
    // An imported row that is not applied yet has no waypoint, so only its cell changes.
    if (r < FMovement->WaypointCount()) {
        double x, y, z;
        if (ReadCell(r, colX, x, true) && ReadCell(r, colY, y, true) && ReadCell(r, colZ, z, true)) {
            TekWaypoint *wp = FMovement->Waypoint(r);
            wp->SetEasting(x);
            wp->SetNorthing(y);
            wp->SetElevation(z);
            wp->SetOrigElevation(z);
        }
    }
    FMovement->UpdatePathLine();
    ShowMarker();
    AnnounceChange(FMovement);
    KeepRendering();
}

// ---- camera ----

void TfKvMovementEditor::CameraAddNew()
{
    if (!FMovement)
        return;
    // Fill runs inside this call, so afterwards the last row belongs to the waypoint just added.
    // Without a camera it simply stays at the position AddNewLast chose.
    AddNewLast();
    const int last = sgWayPoints->rowCount() - 1;
    sgWayPoints->setCurrentCell(last, colX);
    if (TekKvCamera *camera = ViewerCamera()) {
        SetCellText(last, colX, FloatToStrFixed(camera->Easting(), 1));
        SetCellText(last, colY, FloatToStrFixed(camera->Northing(), 1));
        SetCellText(last, colZ, FloatToStrFixed(camera->Elevation(), 1));
        // Written without decimals, so the text reads the same with either decimal separator.
        // ImportCSV uses the same speed for records that have none.
        SetCellText(last, colSpeed, QStringLiteral("500"));
        // The camera values are only in the cells so far. Applying rebuilds the waypoints from the
        // whole table, so an unreadable cell in another row also holds this step back.
        if (Check())
            ApplyToObject();
    }
    FMovement->UpdatePathLine();
    FMovement->UpdateSettings();
    ShowMarker();
    AnnounceChange(FMovement);
}

// Takes the target from the cells and not from the waypoint, so it also works for imported or
// edited rows that are not applied yet.
void TfKvMovementEditor::CameraMoveToSelected()
{
    const int r = SelectedRow();
    double x, y, z;
    if (ReadCell(r, colX, x, true) && ReadCell(r, colY, y, true) && ReadCell(r, colZ, z, true))
        if (TekKvCamera *camera = ViewerCamera())
            camera->GoToTarget(x, y, z);
    KeepRendering();
}

// ---- marker ----

void TfKvMovementEditor::ShowMarker()
{
    if (!FMovement || !FMovement->GLMarker())
        return;
    TekGLSphere *marker = FMovement->GLMarker();
    marker->SetVisible(true);
    const int r = SelectedRow();
    // Ends quietly on an empty row, before ReadCell could put up an error message for it.
    if (CellText(r, colX).trimmed().isEmpty())
        return;
    double x, y, z;
    if (!ReadCell(r, colX, x, true) || !ReadCell(r, colY, y, true) || !ReadCell(r, colZ, z, true))
        return;
    // Elevation is the second scene axis and northing the third, so Y and Z change places. A row
    // with X 100, Y 200 and Z 30 passes 100, 30 and 200 to the conversions, in that order.
    marker->SetAbsolutePosition(osg::Vec3d(EastingToSceneX(x), ElevationToSceneY(z), NorthingToSceneZ(y)));
}

// ---- CSV ----

void TfKvMovementEditor::ImportClick()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Open CSV file"), QString(),
                                                      QStringLiteral("CSV File (*.csv)"));
    if (!file.isEmpty())
        ImportCSV(file);
}

// Replaces the rows of the table with the records of the file. The movement itself is left alone
// until OK or Apply, so the user can look through the rows first.
bool TfKvMovementEditor::ImportCSV(const QString &AFileName)
{
    try {
        // The format is fixed, whatever separators the program uses, and matches what ExportCSV
        // writes.
        TCsvFormat fmt;
        fmt.Delimiter = QLatin1Char(';');
        fmt.DecimalSymbol = QLatin1Char('.');
        TCsvDataSet ds(AFileName, fmt);
        const int fx = ds.FindFieldIndex(QStringLiteral("X"));
        const int fy = ds.FindFieldIndex(QStringLiteral("Y"));
        // Tested before the table is cleared, so a file without X or Y leaves the present rows in
        // place.
        if (fx < 0 || fy < 0)
            throw kv::EKvError("missing columns");
        const int fz = ds.FindFieldIndex(QStringLiteral("Z"));
        const int fs = ds.FindFieldIndex(QStringLiteral("SPEED"));
        const int ft = ds.FindFieldIndex(QStringLiteral("TEXT"));
        sgWayPoints->clearContents();
        SetRowCount(0);
        int row = 0;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            // Read the record first, so a bad record adds no row.
            const double x = ds.AsFloat(fx);
            const double y = ds.AsFloat(fy);
            // Optional columns may be missing altogether or be empty in one record, and both cases
            // give the default. A record with just X 10 and Y 20 becomes 10, 20, elevation 0,
            // speed 500 and no text.
            const double z = fz >= 0 && !ds.IsNull(fz) ? ds.AsFloat(fz) : 0.0;
            const double speed = fs >= 0 && !ds.IsNull(fs) ? ds.AsFloat(fs) : 500.0;
            const QString text = ft >= 0 && !ds.IsNull(ft) ? ds.AsString(ft) : QString();
            SetRowCount(row + 1);
            SetCellText(row, colNo, QString::number(row + 1));
            SetCellText(row, colX, FloatToStrFixed(x, 2));
            SetCellText(row, colY, FloatToStrFixed(y, 2));
            SetCellText(row, colZ, FloatToStrFixed(z, 2));
            SetCellText(row, colSpeed, FloatToStrFixed(speed, 2));
            SetCellText(row, colText, text);
            ++row;
        }
        // A file with headings but no records would leave a table without rows, and with no place
        // to type.
        if (sgWayPoints->rowCount() == 0)
            SetRowCount(1);
        NumberRows();
        return true;
    } catch (const std::exception &) {
        LogCaught(QStringLiteral("TfKvMovementEditor"), QStringLiteral("ImportCSV"));
        // An error in the first record comes after the rows were removed, so the one empty row is
        // put back here as well. Rows read before a later bad record stay in the table.
        if (sgWayPoints->rowCount() == 0)
            SetRowCount(1);
        ShowError(QStringLiteral("Could not import CSV file") + QLatin1Char('\r')
                  + QStringLiteral("File must contain the columns \"X\" and \"Y\". The columns \"Z\", \"SPEED\", and "
                                   "\"TEXT\" are optional"));
        return false;
    }
}

void TfKvMovementEditor::ExportClick()
{
    if (!Check())
        return;
    QFileDialog dlg(this, QStringLiteral("Export to CSV"), QString(), QStringLiteral("CSV File (*.csv)"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(QStringLiteral("csv"));
    // The dialog asks before overwriting.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    if (!ExportCSV(dlg.selectedFiles().first()))
        ShowError(QStringLiteral("Could not write file: ") + dlg.selectedFiles().first());
}

// Takes its numbers from the waypoints, not from the rounded cell texts, and returns false when
// there is no movement or the file cannot be written.
bool TfKvMovementEditor::ExportCSV(const QString &AFileName)
{
    if (!FMovement)
        return false;
    QString out = QStringLiteral("X;Y;Z;Speed;Text\r\n");
    // A fixed dot keeps the numbers readable for ImportCSV even where the program shows a decimal
    // comma.
    const QChar dot = QLatin1Char('.');
    for (int i = 0; i < FMovement->WaypointCount(); ++i) {
        TekWaypoint *wp = FMovement->Waypoint(i);
        out += FloatToStrGeneral(wp->Easting(), dot) + QLatin1Char(';') + FloatToStrGeneral(wp->Northing(), dot)
               + QLatin1Char(';') + FloatToStrGeneral(wp->Elevation(), dot) + QLatin1Char(';')
               + FloatToStrGeneral(wp->Speed(), dot) + QLatin1Char(';') + wp->Text() + QStringLiteral("\r\n");
    }
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed export
    // leaves an existing file as it was.
    QSaveFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(kv::toAnsi(out));
    // A failed write above makes commit return false, so its result is not tested separately.
    return f.commit();
}

// ---- window ----

void TfKvMovementEditor::closeEvent(QCloseEvent *AEvent)
{
    if (FMovement && FMovement->GLMarker())
        FMovement->GLMarker()->SetVisible(false);
    QWidget::closeEvent(AEvent);
}

bool TfKvMovementEditor::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AEvent->type() == QEvent::KeyPress) {
        KeepRendering();
        const int key = static_cast<QKeyEvent *>(AEvent)->key();
        // Arrow keys stop here for the form and each widget filtered since construction, so they
        // do not move the current cell or step a spin box. Other keys go on to their widget after
        // the wake-up call.
        if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down)
            return true;
    }
    return QWidget::eventFilter(AWatched, AEvent);
}
