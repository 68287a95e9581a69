/*
 * Dialog that blanks parts of one or more grids around or within a geometry and writes each result
 * to a file the user names. The caller fills the grid items and the geometry before the dialog is
 * shown; showEvent copies them into the controls. Execute checks the radius and the line's points
 * once, then handles the grids one after the other through BlankOne. The radio button ids double
 * as enum values, which ties the order of the buttons to the code that reads them.
 */
#include "ekKalvoraToolBoxGridBlankGeometry.h"
#include "qmHelp.h"

#include "ekToolboxGridEngines.h"
#include "ekToolboxToolDialogs.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"
#include "qmProgress.h"
#include "qmRegistry.h"
#include "qmTypes.h"

#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfKalvoraToolBoxGridBlankGeometry::TfKalvoraToolBoxGridBlankGeometry(QWidget *AParent)
    : QDialog(AParent), FItemsGrid(std::make_unique<TekToolboxItems>(false))
{
    setObjectName(QStringLiteral("fKalvoraToolBoxGridBlankGeometry"));
    setWindowTitle(QStringLiteral("Blank Grid  Using Geometry"));
    SetHelpContext(this, 10317);
    lbGridFiles = new QListWidget;
    lbGridFiles->setObjectName(QStringLiteral("lbGridFiles"));
    leGeometry = new QLineEdit;
    leGeometry->setObjectName(QStringLiteral("leGeometry"));
    leGeometry->setReadOnly(true);
    // Ids count up from 0 in the order of the entries. The geometry ids are cast to
    // TekBlankGeometryMode and id 0 of the second group is read as Inside, so reordering the texts
    // would change what gets blanked.
    auto group = [this](const char *ATitle, const char *AName, QButtonGroup *&AGroup,
                        std::initializer_list<const char *> AEntries) {
        auto *box = new QGroupBox(QString::fromLatin1(ATitle));
        box->setObjectName(QString::fromLatin1(AName));
        auto *l = new QVBoxLayout(box);
        AGroup = new QButtonGroup(this);
        int id = 0;
        for (const char *e : AEntries) {
            auto *rb = new QRadioButton(QString::fromLatin1(e));
            rb->setObjectName(QStringLiteral("rb") + QString::fromLatin1(e));
            AGroup->addButton(rb, id++);
            l->addWidget(rb);
        }
        return box;
    };
    QGroupBox *geo = group("Use Geometry As:", "rgGeometry", rgGeometry, {"Points", "Line", "Polygon"});
    QGroupBox *blank = group("Blank:", "rgBlank", rgBlank, {"Inside", "Outside"});
    rgGeometry->button(0)->setChecked(true);
    rgBlank->button(1)->setChecked(true);
    gbSettings = new QGroupBox(QStringLiteral("Settings"));
    gbSettings->setObjectName(QStringLiteral("gbSettings"));
    auto *sl = new QFormLayout(gbSettings);
    seRadius = new QDoubleSpinBox;
    seRadius->setObjectName(QStringLiteral("seRadius"));
    // The range starts at 0 so that the box can show that no radius has been entered;
    // bExecuteClick refuses that value unless the mode is Polygon.
    seRadius->setRange(0, 1e12);
    seRadius->setDecimals(4);
    sl->addRow(QStringLiteral("Radius:"), seRadius);
    bExecute = new QPushButton(QStringLiteral("Execute"));
    bExecute->setObjectName(QStringLiteral("bExecute"));
    bClose = new QPushButton(QStringLiteral("Close"));
    bClose->setObjectName(QStringLiteral("bClose"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Grid Files:"), lbGridFiles);
    form->addRow(QStringLiteral("Geometry:"), leGeometry);
    auto *choices = new QHBoxLayout;
    choices->addWidget(geo);
    choices->addWidget(blank);
    choices->addWidget(gbSettings);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bExecute);
    buttons->addWidget(bClose);
    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(choices);
    top->addLayout(buttons);
    // idClicked comes from user clicks and not from setChecked, which is why showEvent calls
    // RefreshControls itself.
    connect(rgGeometry, &QButtonGroup::idClicked, this, [this](int) { RefreshControls(); });
    connect(bExecute, &QPushButton::clicked, this, &TfKalvoraToolBoxGridBlankGeometry::bExecuteClick);
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
    // Stored values are read last, when the controls exist and hold their defaults. There may be
    // no registry, hence the test.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(TqmRegistry::GetFormKeyName(this), this);
}

// Saving works here because the child widgets are destroyed only after this body has run.
TfKalvoraToolBoxGridBlankGeometry::~TfKalvoraToolBoxGridBlankGeometry()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(TqmRegistry::GetFormKeyName(this), this);
}

// Runs at each showing, so the list is cleared first to avoid double entries. Row i of the list
// matches item i, which bExecuteClick relies on when it selects a row.
void TfKalvoraToolBoxGridBlankGeometry::showEvent(QShowEvent *AEvent)
{
    lbGridFiles->clear();
    for (int i = 0; i < FItemsGrid->Count(); ++i)
        lbGridFiles->addItem(FItemsGrid->Items(i)->FileName());
    leGeometry->setText(ItemGeometry ? ItemGeometry->DisplayName() : QString());
    // The geometry's own type overrides the choice restored from the registry. Its value must be
    // one of the button ids 0 to 2, since button() returns null for others.
    if (ItemGeometry)
        rgGeometry->button(static_cast<int>(ItemGeometry->GeometryType()))->setChecked(true);
    RefreshControls();
    QDialog::showEvent(AEvent);
}

void TfKalvoraToolBoxGridBlankGeometry::RefreshControls()
{
    const bool polygon = rgGeometry->checkedId() == static_cast<int>(TekBlankGeometryMode::bgmPolygon);
    gbSettings->setEnabled(!polygon);
    seRadius->setEnabled(!polygon);
}

// The item must have a grid, which the caller checks. False, for an empty file name or when no
// result file exists afterwards, ends the caller's loop.
bool TfKalvoraToolBoxGridBlankGeometry::BlankOne(TekToolboxItemGrid *AItem)
{
    const QString file = ToolboxAskResultFile(this, AItem->Grid()->Is2D(), {AItem});
    if (file.isEmpty())
        return false;
    const auto mode = static_cast<TekBlankGeometryMode>(rgGeometry->checkedId());
    const bool inside = rgBlank->checkedId() == 0;
    std::vector<TekPlanPoint> points;
    if (ItemGeometry && ItemGeometry->ReadCoords())
        for (int i = 0; i < ItemGeometry->Coords()->Count(); ++i) {
            const TqmCoord *c = (*ItemGeometry->Coords())[i];
            points.push_back({c->Easting(), c->Northing()});
        }
    {
        // This block ends the run object and frees the result grid before OnFileSaved is called.
        TekToolboxRunItems run({AItem});
        TGrid result;
        {
            TfProgress progress(this);
            // Hides the progress window when the scope is left, also when the blanking throws.
            // Being declared after progress, it is destroyed first, so its reference is still
            // valid.
            struct THide
            {
                TfProgress &P;
                ~THide() { P.Hide(); }
            } hide{progress};
            ToolboxBlankGridByGeometry(*AItem->Grid(), points, mode, inside, seRadius->value(), result, &progress);
        }
        ToolboxWriteResultGrid(result, file, OnFileHide);
    }
    if (OnFileSaved)
        OnFileSaved(AItem, file);
    return QFileInfo::exists(file);
}

void TfKalvoraToolBoxGridBlankGeometry::bExecuteClick()
{
    const auto mode = static_cast<TekBlankGeometryMode>(rgGeometry->checkedId());
    if (mode != TekBlankGeometryMode::bgmPolygon && seRadius->value() == 0) {
        seRadius->setFocus();
        ToolboxInform(QStringLiteral("Radius must be larger than zero"));
        return;
    }
    // The order of the tests matters: the geometry must exist before it is read, and be read
    // before its points are counted.
    if (mode == TekBlankGeometryMode::bgmLine
        && (!ItemGeometry || !ItemGeometry->ReadCoords() || ItemGeometry->Coords()->Count() < 2)) {
        ToolboxInform(QStringLiteral("The geometry must contain at least two points to form a line"));
        return;
    }
    // A kv::EKvError from one grid ends the loop, so the grids after it are not processed, while
    // results already written stay.
    try {
        for (int i = 0; i < FItemsGrid->Count(); ++i) {
            auto *g = dynamic_cast<TekToolboxItemGrid *>(FItemsGrid->Items(i));
            // Items that are no grid items, or have no grid loaded, are passed over without a
            // message.
            if (!g || !g->Grid())
                continue;
            lbGridFiles->setCurrentRow(i);
            if (!BlankOne(g))
                break;
        }
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TfKalvoraToolBoxGridBlankGeometry"), QStringLiteral("bExecuteClick"));
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
    ToolboxInform(QStringLiteral("Operation complete!"));
}
