/*
 * Edits a group of simple geometries, from the root's placement and material down to each object's
 * own shape settings, and registers editors for the decoration objects. InitControls loads the
 * root and rebuilds the grid; the selected row decides which object InitObjectControls and
 * ReadObjectControls work on. The shape pages are generated from one table, and their values
 * travel to and from the object as a small XML element. FFilling mutes the change handlers while
 * controls are loaded, and two flags record whether the root colour or opacity was really edited.
 * Adding, retyping or deleting an object takes effect at once, while other edits wait for Apply or
 * OK.
 */
#include "kvSimpleObjectsEditor.h"

#include "kvGenericEditors.h"

#include "kvDecorationWidgets.h"

#include "kvCoordsys.h"
#include "kvCoordsysEditor.h"
#include "kvDecorationUi.h"
#include "kvFormatSettings.h"
#include "kvImagePlaneEditors.h"
#include "kvImagePlanes.h"
#include "kvSigns.h"
#include "kvSignsEditor.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvLog.h"
#include "kvMaterialEditor.h"
#include "kvMaterialSettings.h"
#include "kvObjectEditors.h"
#include "kvSimpleObjects.h"
#include "qmRegistry.h"
#include "qmXMLUtils.h"
#include "kvSceneUi.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Rounds to the given number of decimals and clamps to the range, so a value outside it is changed
// as soon as it is shown.
QDoubleSpinBox *SimpleEdFloat(QWidget *AParent, double AMin = -1e9, double AMax = 1e9, int ADecimals = 3)
{
    auto *e = new QDoubleSpinBox(AParent);
    e->setRange(AMin, AMax);
    e->setDecimals(ADecimals);
    return e;
}

// The pages offered by the material editor, shared by the root and the single objects.
TMaterialPageSet SimpleEdMaterialPages()
{
    TMaterialPageSet pages;
    pages.insert(TMaterialPages::mpGeneral);
    pages.insert(TMaterialPages::mpFront);
    pages.insert(TMaterialPages::mpBack);
    return pages;
}

struct TSimpleEdField
{
    // One row of a settings page. XmlName must be the name that the primitive's SaveXML and
    // LoadXML use, because the value is found by it.
    const char *Caption;
    const char *XmlName;
    // Picks the widget in BuildSettingsPages as well as the casts in InitObjectControls and
    // ReadObjectControls, so a new type needs a branch in all three.
    int Type; // 0 float, 1 whole number, 2 part flag, 3 cap combo
};

// The settings page of each kind: captions and the XML names of the settings.
const std::vector<std::pair<QString, std::vector<TSimpleEdField>>> &SimpleEdKindFields()
{
    // Built once, on the first call. The kind names must equal the text that ObjectTypeAsString
    // returns, since pages and fields are looked up by it. The order sets the page index: Cube is
    // 0, Sphere 1, Torus 9. Kinds with an empty list still get a page, so that selecting them
    // shows a blank one instead of another kind's fields.
    static const std::vector<std::pair<QString, std::vector<TSimpleEdField>>> f = {
        {"Cube",
         {{"Width:", "CubeWidth", 0},
          {"Height:", "CubeHeight", 0},
          {"Depth:", "CubeDepth", 0},
          {"Top", "PartTop", 2},
          {"Bottom", "PartBottom", 2},
          {"Front", "PartFront", 2},
          {"Back", "PartBack", 2},
          {"Left", "PartLeft", 2},
          {"Right", "PartRight", 2}}},
        {"Sphere",
         {{"Radius:", "Radius", 0},
          {"Slices:", "Slices", 1},
          {"Stacks:", "Stacks", 1},
          {"Top:", "Top", 1},
          {"Bottom:", "Bottom", 1},
          {"Start:", "Start", 1},
          {"Stop:", "Stop", 1},
          {"Top Cap:", "TopCap", 3},
          {"Bottom Cap:", "BottomCap", 3}}},
        {"Cylinder",
         {{"Top Radius:", "TopRadius", 0},
          {"Bottom Radius:", "BottomRadius", 0},
          {"Height:", "Height", 0},
          {"Slices:", "Slices", 1},
          {"Stacks:", "Stacks", 1},
          {"Loops:", "Loops", 1},
          {"Sides", "PartSides", 2},
          {"Bottom", "PartBottom", 2},
          {"Top", "PartTop", 2}}},
        {"Dodecahedron", {}},
        {"Icosahedron", {}},
        {"Cone",
         {{"Bottom Radius:", "BottomRadius", 0},
          {"Height:", "Height", 0},
          {"Slices:", "Slices", 1},
          {"Stacks:", "Stacks", 1},
          {"Loops:", "Loops", 1},
          {"Sides", "PartSides", 2},
          {"Bottom", "PartBottom", 2}}},
        {"Plane", {{"Width:", "Width", 0}, {"Height:", "Height", 0}}},
        {"Disk",
         {{"Inner Radius:", "InnerRadius", 0},
          {"Outer Radius:", "OuterRadius", 0},
          {"Start Angle:", "StartAngle", 0},
          {"Sweep Angle:", "SweepAngle", 0},
          {"Slices:", "Slices", 1},
          {"Loops:", "Loops", 1}}},
        {"Frustrum",
         {{"Apex Height:", "ApexHeight", 0},
          {"Base Depth:", "BaseDepth", 0},
          {"Base Width:", "BaseWidth", 0},
          {"Height:", "Height", 0},
          {"Top", "PartTop", 2},
          {"Bottom", "PartBottom", 2},
          {"Front", "PartFront", 2},
          {"Back", "PartBack", 2},
          {"Left", "PartLeft", 2},
          {"Right", "PartRight", 2}}},
        {"Torus",
         {{"Major Radius:", "MajorRadius", 0},
          {"Minor Radius:", "MinorRadius", 0},
          {"Rings:", "Rings", 1},
          {"Sides:", "Sides", 1}}},
    };
    return f;
}

} // namespace

// ================================================================= type editor

TfKvSimpleObjectTypeEditor::TfKvSimpleObjectTypeEditor(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("fKvSimpleObjectTypeEditor"));
    setWindowTitle(QStringLiteral("Add Simple Geometry"));
    setModal(true);
    auto *f = new QFormLayout(this);
    cboObjectType = new QComboBox(this);
    cboObjectType->setObjectName(QStringLiteral("cboObjectType"));
    // The names come from the object class, so the choice made here can be passed straight on to
    // AddNewObject.
    cboObjectType->addItems(TekKvSimpleObject::KindNames());
    f->addRow(QStringLiteral("Geometry Type"), cboObjectType);
    eObjectName = new QLineEdit(QStringLiteral("New Object"), this);
    eObjectName->setObjectName(QStringLiteral("eObjectName"));
    f->addRow(QStringLiteral("Geometry Name"), eObjectName);
    auto *row = new QHBoxLayout;
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    bCancel = new QPushButton(QStringLiteral("Cancel"), this);
    row->addStretch();
    row->addWidget(bOK);
    row->addWidget(bCancel);
    f->addRow(row);
    // The dialog changes nothing itself: callers test the result of exec() and then read the type
    // and the name.
    connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TfKvSimpleObjectTypeEditor::ObjectType() const
{
    return cboObjectType->currentText();
}

// A type that is not in the list selects the first entry, so ObjectType() doesn't become blank:
// findText gives -1 and index 0 is used.
void TfKvSimpleObjectTypeEditor::SetObjectType(const QString &AValue)
{
    const int i = cboObjectType->findText(AValue);
    cboObjectType->setCurrentIndex(i < 0 ? 0 : i);
}

QString TfKvSimpleObjectTypeEditor::ObjectName() const
{
    return eObjectName->text();
}

void TfKvSimpleObjectTypeEditor::SetObjectName(const QString &AValue)
{
    eObjectName->setText(AValue);
}

// ================================================================= editor

TfKvSimpleObjectsEditor::TfKvSimpleObjectsEditor(QWidget *AOwner)
    : QDialog(AOwner), FTempMaterial(std::make_unique<TGLMaterial>())
{
    setObjectName(QStringLiteral("fKvSimpleObjectsEditor"));
    // Closing destroys the dialog, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Simple Objects"));
    setWindowFlag(Qt::Window);
    auto *layout = new QVBoxLayout(this);
    pcMain = new QTabWidget(this);
    layout->addWidget(pcMain);

    // General: the root.
    auto *general = new QWidget(pcMain);
    general->setObjectName(QStringLiteral("tsGeneral"));
    pcMain->addTab(general, QStringLiteral("General"));
    {
        auto *f = new QFormLayout(general);
        eName = new QLineEdit(general);
        f->addRow(QStringLiteral("Name:"), eName);
        cbVisible = new QCheckBox(QStringLiteral("Visible"), general);
        f->addRow(cbVisible);
        auto *pos = new QGroupBox(QStringLiteral("Position"), general);
        auto *pf = new QFormLayout(pos);
        // World coordinates get a wider range than the default, which is meant for sizes and
        // offsets inside the group.
        seEasting = SimpleEdFloat(pos, -1e12, 1e12);
        seNorthing = SimpleEdFloat(pos, -1e12, 1e12);
        seElevation = SimpleEdFloat(pos, -1e12, 1e12);
        pf->addRow(QStringLiteral("Easting:"), seEasting);
        pf->addRow(QStringLiteral("Northing:"), seNorthing);
        pf->addRow(QStringLiteral("Elevation:"), seElevation);
        f->addRow(pos);
        auto *sc = new QGroupBox(QStringLiteral("Scale"), general);
        auto *sf = new QFormLayout(sc);
        seRootScale = SimpleEdFloat(sc);
        seRootScaleX = SimpleEdFloat(sc);
        seRootScaleY = SimpleEdFloat(sc);
        seRootScaleZ = SimpleEdFloat(sc);
        sf->addRow(QStringLiteral("Scale"), seRootScale);
        sf->addRow(QStringLiteral("Scale X:"), seRootScaleX);
        sf->addRow(QStringLiteral("Scale Y:"), seRootScaleY);
        sf->addRow(QStringLiteral("Scale Z:"), seRootScaleZ);
        f->addRow(sc);
        auto *ro = new QGroupBox(QStringLiteral("Rotation"), general);
        auto *rf = new QFormLayout(ro);
        seRootRotateX = SimpleEdFloat(ro, -3600, 3600);
        seRootRotateY = SimpleEdFloat(ro, -3600, 3600);
        seRootRotateZ = SimpleEdFloat(ro, -3600, 3600);
        rf->addRow(QStringLiteral("Rotate X:"), seRootRotateX);
        rf->addRow(QStringLiteral("Rotate Y:"), seRootRotateY);
        rf->addRow(QStringLiteral("Rotate Z:"), seRootRotateZ);
        f->addRow(ro);
        // The common scale is a shortcut that overwrites the three axis scales: entering 2 sets X,
        // Y and Z to 2. During loading it must stay quiet, because the axes have stored values of
        // their own.
        connect(seRootScale, &QDoubleSpinBox::valueChanged, this, [this](double v) {
            if (FFilling)
                return;
            seRootScaleX->setValue(v);
            seRootScaleY->setValue(v);
            seRootScaleZ->setValue(v);
        });
    }

    // Material: the template material.
    auto *material = new QWidget(pcMain);
    material->setObjectName(QStringLiteral("tsMaterial"));
    pcMain->addTab(material, QStringLiteral("Material"));
    {
        auto *f = new QFormLayout(material);
        auto *row = new QHBoxLayout;
        pRootColor = new TekDecorationColorPanel(material, [this] { RootColorClick(); });
        bRootColor = new QPushButton(QStringLiteral("Color"), material);
        row->addWidget(pRootColor);
        row->addWidget(bRootColor);
        f->addRow(row);
        seRootAlpha = SimpleEdFloat(material, 0, 1, 2);
        seRootAlpha->setSingleStep(0.1);
        f->addRow(QStringLiteral("Opacity:"), seRootAlpha);
        bRootAdvanced = new QPushButton(QStringLiteral("Advanced..."), material);
        f->addRow(bRootAdvanced);
        connect(bRootColor, &QPushButton::clicked, this, [this] { RootColorClick(); });
        connect(bRootAdvanced, &QPushButton::clicked, this, [this] { RootAdvancedClick(); });
        // Remembers that the user touched the opacity. ReadControls pushes it to the object only
        // then; values set while loading don't count.
        connect(seRootAlpha, &QDoubleSpinBox::valueChanged, this, [this] {
            if (!FFilling)
                FRootAlphaChanged = true;
        });
    }

    // Geometries.
    auto *geometries = new QWidget(pcMain);
    geometries->setObjectName(QStringLiteral("tsGeometries"));
    pcMain->addTab(geometries, QStringLiteral("Geometries"));
    {
        auto *h = new QHBoxLayout(geometries);
        auto *left = new QVBoxLayout;
        sgObjects = new QTableWidget(0, 2, geometries);
        sgObjects->setObjectName(QStringLiteral("sgObjects"));
        sgObjects->setHorizontalHeaderLabels({QStringLiteral("Type"), QStringLiteral("Name")});
        sgObjects->setColumnWidth(0, 120);
        sgObjects->setColumnWidth(1, 170);
        sgObjects->setSelectionBehavior(QAbstractItemView::SelectRows);
        sgObjects->setSelectionMode(QAbstractItemView::SingleSelection);
        // Cells can't be edited in place; a double click opens the type and name dialog instead.
        sgObjects->setEditTriggers(QAbstractItemView::NoEditTriggers);
        sgObjects->setContextMenuPolicy(Qt::ActionsContextMenu);
        left->addWidget(sgObjects);
        auto *buttons = new QHBoxLayout;
        bObjectsAdd = new QPushButton(QStringLiteral("Add..."), geometries);
        bObjectsEdit = new QPushButton(QStringLiteral("Edit..."), geometries);
        bObjectsEdit->setToolTip(QStringLiteral("Edit selected object"));
        bObjectsDelete = new QPushButton(QStringLiteral("Delete"), geometries);
        for (QPushButton *b : {bObjectsAdd, bObjectsEdit, bObjectsDelete})
            buttons->addWidget(b);
        left->addLayout(buttons);
        h->addLayout(left);
        connect(bObjectsAdd, &QPushButton::clicked, this, [this] { AddObject(); });
        connect(bObjectsEdit, &QPushButton::clicked, this, [this] { EditObject(); });
        connect(bObjectsDelete, &QPushButton::clicked, this, [this] { DeleteObject(); });
        connect(sgObjects, &QTableWidget::cellDoubleClicked, this, [this] { EditObject(); });
        // Loads the newly selected object. FillObjectsGrid sets FFilling while it rebuilds the
        // rows, because the selection then changes with the grid only half filled; it does this
        // work itself at the end.
        connect(sgObjects, &QTableWidget::itemSelectionChanged, this, [this] {
            if (FFilling)
                return;
            InitObjectControls();
            UpdateActions();
        });

        auto *pages = new QTabWidget(geometries);
        h->addWidget(pages);
        auto *g = new QWidget(pages);
        pages->addTab(g, QStringLiteral("General"));
        auto *f = new QFormLayout(g);
        cbObjectVisible = new QCheckBox(QStringLiteral("Visible"), g);
        f->addRow(cbObjectVisible);
        sePositionX = SimpleEdFloat(g);
        sePositionY = SimpleEdFloat(g);
        sePositionZ = SimpleEdFloat(g);
        f->addRow(QStringLiteral("Position X:"), sePositionX);
        f->addRow(QStringLiteral("Position Y:"), sePositionY);
        f->addRow(QStringLiteral("Position Z:"), sePositionZ);
        seObjectScale = SimpleEdFloat(g);
        seScaleX = SimpleEdFloat(g);
        seScaleY = SimpleEdFloat(g);
        seScaleZ = SimpleEdFloat(g);
        f->addRow(QStringLiteral("Scale"), seObjectScale);
        f->addRow(QStringLiteral("Scale X:"), seScaleX);
        f->addRow(QStringLiteral("Scale Y:"), seScaleY);
        f->addRow(QStringLiteral("Scale Z:"), seScaleZ);
        seRotateX = SimpleEdFloat(g, -3600, 3600);
        seRotateY = SimpleEdFloat(g, -3600, 3600);
        seRotateZ = SimpleEdFloat(g, -3600, 3600);
        f->addRow(QStringLiteral("Rotate X:"), seRotateX);
        f->addRow(QStringLiteral("Rotate Y:"), seRotateY);
        f->addRow(QStringLiteral("Rotate Z:"), seRotateZ);
        // Works like the root's common scale but is neither loaded from the object nor stored in
        // it; only the three axis values are.
        connect(seObjectScale, &QDoubleSpinBox::valueChanged, this, [this](double v) {
            if (FFilling)
                return;
            seScaleX->setValue(v);
            seScaleY->setValue(v);
            seScaleZ->setValue(v);
        });

        pcSettings = new QStackedWidget(pages);
        pages->addTab(pcSettings, QStringLiteral("Settings"));
        // Needs pcSettings, since the pages are added to it and their indices recorded.
        BuildSettingsPages();

        auto *m = new QWidget(pages);
        pages->addTab(m, QStringLiteral("Material"));
        auto *mf = new QFormLayout(m);
        auto *row = new QHBoxLayout;
        pObjectColor = new TekDecorationColorPanel(m, [this] { ObjectColorClick(); });
        bObjectColor = new QPushButton(QStringLiteral("Color"), m);
        row->addWidget(pObjectColor);
        row->addWidget(bObjectColor);
        mf->addRow(row);
        seObjectAlpha = SimpleEdFloat(m, 0, 1, 2);
        seObjectAlpha->setSingleStep(0.1);
        mf->addRow(QStringLiteral("Opacity:"), seObjectAlpha);
        bObjectAdvanced = new QPushButton(QStringLiteral("Advanced..."), m);
        mf->addRow(bObjectAdvanced);
        connect(bObjectColor, &QPushButton::clicked, this, [this] { ObjectColorClick(); });
        connect(bObjectAdvanced, &QPushButton::clicked, this, [this] { ObjectAdvancedClick(); });
    }

    // Profile.
    auto *profile = new QWidget(pcMain);
    profile->setObjectName(QStringLiteral("tsProfile"));
    pcMain->addTab(profile, QStringLiteral("Profile"));
    {
        auto *v = new QVBoxLayout(profile);
        cbVisibleOnProfile = new QCheckBox(QStringLiteral("Visible"), profile);
        v->addWidget(cbVisibleOnProfile);
        v->addStretch();
    }
    connect(pcMain, &QTabWidget::currentChanged, this, [this] { UpdateActions(); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    bApply = new QPushButton(QStringLiteral("Apply"), this);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    for (QPushButton *b : {bApply, bClose, bOK})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(bApply, &QPushButton::clicked, this, [this] { ApplyClick(); });
    connect(bOK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(bClose, &QPushButton::clicked, this, &QWidget::close);
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->GetValue(this);
        // The destructor saves the column widths under this same name; the two must stay equal for
        // the widths to be found again.
        reg->GetColWidths(this, QStringLiteral("ObjectsGrid"), sgObjects);
    }
    pcMain->setCurrentIndex(0);
    // No object is attached yet, so this starts the dialog with Edit and Delete disabled.
    UpdateActions();
}

TfKvSimpleObjectsEditor::~TfKvSimpleObjectsEditor()
{
    // Covers both the saving and the call to the object, because an exception that left a
    // destructor would end the program.
    try {
        if (TqmRegistry *reg = ProgramRegistry()) {
            reg->SetValue(this);
            reg->SetColWidths(this, QStringLiteral("ObjectsGrid"), sgObjects);
        }
        // The object may have been given another editor meanwhile; in that case it must not be
        // told that its editor is closing.
        if (FKvSimpleObjects && FKvSimpleObjects->Editor() == this)
            FKvSimpleObjects->OnBeforeEditorClose(this);
    } catch (...) {
        LogCaught(QStringLiteral("TfKvSimpleObjectsEditor"), QStringLiteral("Destroy"));
    }
}

// Turns the field table into one page per kind and fills two lookups: FSettingsPage gives the page
// index of a kind, FSettings its edit widgets with their XML names and types. Supporting another
// setting therefore takes only a table row, as long as its type exists.
void TfKvSimpleObjectsEditor::BuildSettingsPages()
{
    for (const auto &[kind, fields] : SimpleEdKindFields()) {
        auto *page = new QWidget(pcSettings);
        page->setObjectName(QStringLiteral("ts") + kind);
        auto *f = new QFormLayout(page);
        QGroupBox *parts = nullptr;
        QVBoxLayout *partsLayout = nullptr;
        std::vector<TSettingField> list;
        for (const TSimpleEdField &d : fields) {
            const QString caption = QString::fromLatin1(d.Caption);
            QWidget *edit = nullptr;
            if (d.Type == 2) {
                // The group box is created at the first part flag, so kinds without flags, such as
                // Sphere or Torus, get no empty "Parts" box.
                if (!parts) {
                    parts = new QGroupBox(QStringLiteral("Parts"), page);
                    partsLayout = new QVBoxLayout(parts);
                }
                auto *cb = new QCheckBox(caption, parts);
                partsLayout->addWidget(cb);
                edit = cb;
            } else if (d.Type == 3) {
                auto *cbo = new QComboBox(page);
                cbo->addItems({QStringLiteral("None"), QStringLiteral("Center"), QStringLiteral("Flat")});
                f->addRow(caption, cbo);
                edit = cbo;
            } else {
                // Whole numbers use the same spin box with one decimal, so a user can type 16.5;
                // ReadObjectControls rounds it. Lengths and angles get two decimals.
                auto *e = SimpleEdFloat(page, -1e9, 1e9, d.Type == 1 ? 1 : 2);
                f->addRow(caption, e);
                edit = e;
            }
            // The name joins kind and XML name, which keeps it unique when kinds share a setting:
            // seSphereSlices and seConeSlices. The prefix is the same for check boxes and combo
            // boxes.
            edit->setObjectName(QStringLiteral("se") + kind + QString::fromLatin1(d.XmlName));
            list.push_back({QString::fromLatin1(d.XmlName), d.Type, edit});
        }
        // Added after the loop, so the parts stand below the other fields wherever they are in the
        // table.
        if (parts)
            f->addRow(parts);
        FSettingsPage[kind] = pcSettings->addWidget(page);
        FSettings[kind] = std::move(list);
    }
}

// Finds the edit widget of one setting, for instance "Sphere" and "Radius". An unknown kind or
// name gives null, and the lookup by find adds no entry to the map.
QWidget *TfKvSimpleObjectsEditor::SettingField(const QString &AKind, const QString &AXmlName) const
{
    const auto it = FSettings.find(AKind);
    if (it == FSettings.end())
        return nullptr;
    for (const TSettingField &f : it->second)
        if (f.XmlName == AXmlName)
            return f.Edit;
    return nullptr;
}

void TfKvSimpleObjectsEditor::SetPanel(QFrame *APanel, TColor AColor)
{
    SetDecorationPanelColor(APanel, AColor);
}

TColor TfKvSimpleObjectsEditor::Panel(const QFrame *APanel) const
{
    return DecorationPanelColor(APanel);
}

// Attaching null leaves the controls as they were, since InitControls returns early.
void TfKvSimpleObjectsEditor::SetKvSimpleObjects(TekKvSimpleObjects *AValue)
{
    FKvSimpleObjects = AValue;
    InitControls();
}

// Loads the root's pages, then the grid. It also runs after an object is added, edited or deleted,
// and replaces whatever the root's controls held with the object's values.
void TfKvSimpleObjectsEditor::InitControls()
{
    TekKvSimpleObjects *o = FKvSimpleObjects;
    if (!o)
        return;
    FFilling = true;
    eName->setText(o->DisplayName());
    cbVisible->setChecked(o->Visible());
    seEasting->setValue(o->Easting());
    seNorthing->setValue(o->Northing());
    seElevation->setValue(o->Elevation());
    seRootScale->setValue(o->RootScale);
    // The scene has its height on the y axis, while the dialog calls the height Z. A stored scale
    // of (2, 4, 3) therefore appears as X 2, Y 3, Z 4.
    const osg::Vec3d s = o->Scale();
    seRootScaleX->setValue(s.x());
    seRootScaleY->setValue(s.z());
    seRootScaleZ->setValue(s.y());
    seRootRotateX->setValue(o->KvRotateX());
    seRootRotateY->setValue(o->KvRotateY());
    seRootRotateZ->setValue(o->KvRotateZ());
    const TGLMaterial &m = o->RootMaterial();
    SetPanel(pRootColor, DecorationColorOf(m.FrontProperties().Diffuse()));
    seRootAlpha->setValue(m.FrontProperties().DiffuseAlpha());
    // The opacity can be changed only while the root material blends by transparency.
    seRootAlpha->setEnabled(m.BlendingMode() == TBlendingMode::bmTransparency);
    cbVisibleOnProfile->setChecked(o->VisibleOnProfile());
    // Released before the grid is filled: FillObjectsGrid raises and clears the flag on its own,
    // so it can't be relied on to stay set across that call.
    FFilling = false;
    FillObjectsGrid();
    // Cleared last, because the values now shown are the object's own and must not be pushed back
    // as edits.
    FRootAlphaChanged = false;
    FRootColorChanged = false;
}

// Writes the root's settings only; the selected geometry is handled by ReadObjectControls, which
// the buttons call first.
void TfKvSimpleObjectsEditor::ReadControls()
{
    TekKvSimpleObjects *o = FKvSimpleObjects;
    if (!o)
        return;
    o->SetDisplayName(eName->text());
    o->SetVisible(cbVisible->isChecked());
    o->SetEasting(seEasting->value());
    o->SetNorthing(seNorthing->value());
    o->SetElevation(seElevation->value());
    o->RootScale = seRootScale->value();
    // Swaps Y and Z back, the reverse of InitControls: X 2, Y 3, Z 4 is passed as (2, 4, 3).
    o->SetScale(seRootScaleX->value(), seRootScaleZ->value(), seRootScaleY->value());
    o->SetKvRotateX(seRootRotateX->value());
    o->SetKvRotateY(seRootRotateY->value());
    o->SetKvRotateZ(seRootRotateZ->value());
    o->SetVisibleOnProfile(cbVisibleOnProfile->isChecked());
    // Colour and opacity are pushed only after a real edit, so changing just the name or position
    // leaves the materials untouched.
    if (FRootColorChanged)
        o->UpdateColor(Panel(pRootColor));
    if (FRootAlphaChanged)
        o->UpdateAlpha(seRootAlpha->value());
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *mgr = g->KalvoraManager()) {
            mgr->RefreshTree();
            mgr->ObjectChanged(o);
        }
}

// Rebuilds the list from the object and leaves no row selected; callers that want one use
// SelectRow afterwards.
void TfKvSimpleObjectsEditor::FillObjectsGrid()
{
    FFilling = true;
    sgObjects->clearContents();
    sgObjects->setRowCount(0);
    if (FKvSimpleObjects)
        for (int i = 0; i < FKvSimpleObjects->ItemCount(); ++i)
            if (TekKvSimpleObject *item = FKvSimpleObjects->Item(i)) {
                const int r = sgObjects->rowCount();
                sgObjects->insertRow(r);
                sgObjects->setItem(r, 0, new QTableWidgetItem(item->ObjectTypeAsString()));
                sgObjects->setItem(r, 1, new QTableWidgetItem(item->DisplayName));
                // Stores the item's index with the row, because null items are skipped and the two
                // can differ: with item 1 null, row 1 holds index 2.
                sgObjects->item(r, 0)->setData(Qt::UserRole, i);
            }
    sgObjects->setHorizontalHeaderLabels({QStringLiteral("Type"), QStringLiteral("Name")});
    FFilling = false;
    // Called by hand, since the selection handler was muted while the rows changed.
    InitObjectControls();
    UpdateActions();
}

// Maps the selected row to its object through the index stored in column 0. It gives null without
// an object, a selection or a first cell. The index holds only until the list of items changes, so
// the grid must be rebuilt after an addition or a deletion.
TekKvSimpleObject *TfKvSimpleObjectsEditor::SelectedObject() const
{
    if (!FKvSimpleObjects)
        return nullptr;
    const QList<QTableWidgetItem *> sel = sgObjects->selectedItems();
    if (sel.isEmpty())
        return nullptr;
    const QTableWidgetItem *first = sgObjects->item(sel.first()->row(), 0);
    return first ? FKvSimpleObjects->Item(first->data(Qt::UserRole).toInt()) : nullptr;
}

// A row outside the grid clears the selection, so callers may pass rowCount() - 1 for an empty
// grid, which is -1.
void TfKvSimpleObjectsEditor::SelectRow(int ARow)
{
    if (ARow < 0 || ARow >= sgObjects->rowCount())
        sgObjects->clearSelection();
    else
        sgObjects->selectRow(ARow);
    // Done even though a changed selection triggers the same work, because selecting a row that is
    // already selected sends no signal.
    InitObjectControls();
    UpdateActions();
}

// Loads the selected object into the right-hand pages. Without a selection, a scene object or a
// primitive it returns at once, and the controls keep what they last showed.
void TfKvSimpleObjectsEditor::InitObjectControls()
{
    TekKvSimpleObject *item = SelectedObject();
    TGLMeshSceneObject *p = item ? item->GLSceneObject() : nullptr;
    if (!p || !item->Primitive())
        return;
    FFilling = true;
    cbObjectVisible->setChecked(p->Visible());
    // Scene axes are turned into map axes: the dialog's Y is the negated scene z, and its Z is the
    // scene y. A scene position of (10, 5, -20) appears as X 10, Y 20, Z 5. The scale swaps the
    // same axes but keeps its sign.
    const osg::Vec3d pos = p->Position(), s = p->Scale();
    sePositionX->setValue(pos.x());
    sePositionY->setValue(-pos.z());
    sePositionZ->setValue(pos.y());
    seScaleX->setValue(s.x());
    seScaleY->setValue(s.z());
    seScaleZ->setValue(s.y());
    // Pitch, roll and turn stand for the rotations about X, Y and Z; ReadObjectControls must use
    // the same pairing.
    seRotateX->setValue(p->PitchAngle());
    seRotateY->setValue(p->RollAngle());
    seRotateZ->setValue(p->TurnAngle());
    // The kind settings travel through the kind's own XML.
    const QString kind = item->ObjectTypeAsString();
    pcSettings->setCurrentIndex(FSettingsPage[kind]);
    // A throwaway document: the primitive saves itself into it and the fields are filled by XML
    // name. This way the dialog needs no knowledge of the primitive classes.
    QDomDocument doc;
    QDomElement n = doc.createElement(QStringLiteral("SimpleObject"));
    doc.appendChild(n);
    item->Primitive()->SaveXML(doc, n);
    const QChar sep = ProgramFormatSettings().DecimalSeparator;
    // Each cast relies on the type with which BuildSettingsPages created the widget. A missing
    // part flag counts as on and a missing number as 0. The cap index is clamped to the three
    // entries of the combo box, so 7 would select "Flat".
    for (const TSettingField &f : FSettings[kind]) {
        if (f.Type == 2)
            static_cast<QCheckBox *>(f.Edit)->setChecked(XMLReadBool(n, f.XmlName, true));
        else if (f.Type == 3)
            static_cast<QComboBox *>(f.Edit)->setCurrentIndex(std::clamp(XMLReadInteger(n, f.XmlName, 0), 0, 2));
        else if (f.Type == 1)
            static_cast<QDoubleSpinBox *>(f.Edit)->setValue(XMLReadInteger(n, f.XmlName, 0));
        else
            static_cast<QDoubleSpinBox *>(f.Edit)->setValue(XMLReadFloat(n, f.XmlName, 0, sep));
    }
    const TGLMaterial &m = p->Material();
    SetPanel(pObjectColor, DecorationColorOf(m.FrontProperties().Diffuse()));
    seObjectAlpha->setValue(m.FrontProperties().DiffuseAlpha());
    // Follows the object's own blending mode, which may differ from the root's.
    seObjectAlpha->setEnabled(m.BlendingMode() == TBlendingMode::bmTransparency);
    FFilling = false;
}

// The reverse of InitObjectControls for the selected object. With nothing selected it writes
// nothing, so OK and Apply can call it without checking.
void TfKvSimpleObjectsEditor::ReadObjectControls()
{
    TekKvSimpleObject *item = SelectedObject();
    TGLMeshSceneObject *p = item ? item->GLSceneObject() : nullptr;
    if (!p || !item->Primitive())
        return;
    p->SetVisible(cbObjectVisible->isChecked());
    // Undoes the axis change made while loading: X 10, Y 20, Z 5 goes back as (10, 5, -20).
    p->SetPosition(sePositionX->value(), sePositionZ->value(), -sePositionY->value());
    p->SetScale(seScaleX->value(), seScaleZ->value(), seScaleY->value());
    p->SetPitchAngle(seRotateX->value());
    p->SetRollAngle(seRotateY->value());
    p->SetTurnAngle(seRotateZ->value());
    const QString kind = item->ObjectTypeAsString();
    QDomDocument doc;
    QDomElement n = doc.createElement(QStringLiteral("SimpleObject"));
    doc.appendChild(n);
    // Collects the page's fields in a new element, which the primitive then loads in one go. Whole
    // numbers are rounded to the nearest, halves away from zero: 16.4 gives 16 and 16.5 gives 17.
    for (const TSettingField &f : FSettings[kind]) {
        if (f.Type == 2)
            XMLWriteBool(n, f.XmlName, static_cast<QCheckBox *>(f.Edit)->isChecked());
        else if (f.Type == 3)
            XMLWriteInteger(n, f.XmlName, static_cast<QComboBox *>(f.Edit)->currentIndex());
        else if (f.Type == 1)
            XMLWriteInteger(n, f.XmlName, int(std::lround(static_cast<QDoubleSpinBox *>(f.Edit)->value())));
        else
            XMLWriteFloatDecimals(n, f.XmlName, static_cast<QDoubleSpinBox *>(f.Edit)->value(), -1);
    }
    // The primitive is told that decimals use a point, so the floats written above must keep to
    // that form too.
    item->Primitive()->LoadXML(doc, n, QLatin1Char('.'));
    TGLMaterial &m = p->Material();
    const TColor c = Panel(pObjectColor);
    // One colour serves diffuse and ambient on both faces, so the object looks alike from either
    // side and different face colours set through Advanced are evened out here.
    m.FrontProperties().SetDiffuse(c);
    m.FrontProperties().SetAmbient(c);
    m.BackProperties().SetDiffuse(c);
    m.BackProperties().SetAmbient(c);
    // Set after the colours, so the opacity field decides the final alpha on both faces.
    m.FrontProperties().SetDiffuseAlpha(float(seObjectAlpha->value()));
    m.BackProperties().SetDiffuseAlpha(float(seObjectAlpha->value()));
}

// Edit and Delete need a selected object; while they are disabled, the tool tip tells the user
// why.
void TfKvSimpleObjectsEditor::UpdateActions()
{
    const bool has = SelectedObject() != nullptr;
    const QString noObject = QStringLiteral("Select an object in the list first");
    for (QPushButton *b : {bObjectsEdit, bObjectsDelete}) {
        b->setEnabled(has);
        b->setToolTip(has ? QString() : noObject);
    }
}

// The object is created as soon as the dialog is accepted, without waiting for Apply.
void TfKvSimpleObjectsEditor::AddObject()
{
    if (!FKvSimpleObjects)
        return;
    TfKvSimpleObjectTypeEditor dlg(this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    FKvSimpleObjects->AddNewObject(dlg.ObjectType(), dlg.ObjectName());
    InitControls();
    // Selects the last row, which counts on the new object being appended to the end of the list.
    SelectRow(sgObjects->rowCount() - 1);
}

// Changes the type or the name of the selected object. A new name is simply stored, but an object
// can't change its type, so it is deleted and a new one is created; its position, settings and
// material are not carried over.
void TfKvSimpleObjectsEditor::EditObject()
{
    TekKvSimpleObject *item = SelectedObject();
    if (!item)
        return;
    TfKvSimpleObjectTypeEditor dlg(this);
    dlg.SetObjectType(item->ObjectTypeAsString());
    dlg.SetObjectName(item->DisplayName);
    if (dlg.exec() != QDialog::Accepted)
        return;
    if (dlg.ObjectType() != item->ObjectTypeAsString()) {
        // The item must not be used after this point. The type and the name for its successor come
        // from the dialog, not from the deleted object.
        delete item;
        FKvSimpleObjects->AddNewObject(dlg.ObjectType(), dlg.ObjectName());
        InitControls();
        SelectRow(sgObjects->rowCount() - 1);
        return;
    }
    // Remembered beforehand, because InitControls rebuilds the grid and loses the selection.
    const int row = sgObjects->currentRow();
    item->DisplayName = dlg.ObjectName();
    InitControls();
    SelectRow(row);
}

void TfKvSimpleObjectsEditor::DeleteObject()
{
    TekKvSimpleObject *item = SelectedObject();
    if (!item)
        return;
    delete item;
    // Rebuilding the grid is required, not cosmetic: the indices stored in the rows belong to the
    // list as it was before the deletion.
    InitControls();
}

// Needs no reloading, unlike Apply, because the dialog closes right after the values are written.
void TfKvSimpleObjectsEditor::OKClick()
{
    ReadObjectControls();
    ReadControls();
    close();
}

// The selected object is written first and the root second, so a pending root colour or opacity is
// applied after the object's own. The flags are then cleared, otherwise the next Apply would push
// the same root values again. Finally the object's page is reloaded to show what the object now
// holds.
void TfKvSimpleObjectsEditor::ApplyClick()
{
    ReadObjectControls();
    ReadControls();
    FRootAlphaChanged = false;
    FRootColorChanged = false;
    InitObjectControls();
}

void TfKvSimpleObjectsEditor::RootColorClick()
{
    TColor c = Panel(pRootColor);
    // Choosing the same colour again counts as no edit, so ReadControls won't push it.
    if (!(SceneUi() && SceneUi()->AskColor(c)) || c == Panel(pRootColor))
        return;
    SetPanel(pRootColor, c);
    FRootColorChanged = true;
    // A new colour marks the opacity as changed too, so UpdateAlpha follows UpdateColor with the
    // value shown in the dialog.
    FRootAlphaChanged = true;
}

// Only the panel changes here; ReadObjectControls writes the colour to the selected object.
void TfKvSimpleObjectsEditor::ObjectColorClick()
{
    TColor c = Panel(pObjectColor);
    if ((SceneUi() && SceneUi()->AskColor(c)))
        SetPanel(pObjectColor, c);
}

// Edits a copy of the root material, and the callback hands it over through UpdateMaterial. The
// copy is a member and not a local, so it still exists if the callback runs after this method has
// returned.
void TfKvSimpleObjectsEditor::RootAdvancedClick()
{
    if (!FKvSimpleObjects)
        return;
    AssignMaterialSettings(*FTempMaterial, FKvSimpleObjects->RootMaterial());
    ShowMaterialEditor(FTempMaterial.get(), SimpleEdMaterialPages(), [this](TfKalvoraMaterialEditor *) {
        FKvSimpleObjects->UpdateMaterial(*FTempMaterial);
        // Shows the new material and clears the two change flags, so an earlier colour or opacity
        // edit isn't pushed over it at the next Apply.
        InitControls();
    });
}

void TfKvSimpleObjectsEditor::ObjectAdvancedClick()
{
    TekKvSimpleObject *item = SelectedObject();
    if (!item || !item->GLSceneObject())
        return;
    // Unlike the root's material, the object's is edited directly, with no copy in between. The
    // page is then reloaded so that colour, opacity and its enabled state match.
    ShowMaterialEditor(&item->GLSceneObject()->Material(), SimpleEdMaterialPages(), true);
    InitObjectControls();
}

// ================================================================= installation

void InstallDecorationUi()
{
    InstallGenericItemsUi();
    KvObjectEditors().RegisterOf<TekKvSimpleObjects>(QStringLiteral("TekKvSimpleObjects"),
                                                     [](TekKvSimpleObjects *AObject) -> QObject * {
                                                         // Created without a parent; the dialog deletes
                                                         // itself on closing, so whoever receives it must not
                                                         // delete it again after that.
                                                         auto *e = new TfKvSimpleObjectsEditor;
                                                         e->SetKvSimpleObjects(AObject);
                                                         return e;
                                                     });
    KvObjectEditors().RegisterOf<TekKvCoordsys>(QStringLiteral("TekKvCoordsys"),
                                                [](TekKvCoordsys *AObject) -> QObject * {
                                                    auto *e = new TfKvCoordsysEditor;
                                                    e->SetKvCoordsys(AObject);
                                                    return e;
                                                });
    KvObjectEditors().RegisterOf<TekKvPlaneXY>(QStringLiteral("TekKvPlaneXY"), [](TekKvPlaneXY *AObject) -> QObject * {
        // The editor kind must fit the plane class: this one creates only the extent and elevation
        // fields, and InitControls fills them only for a TekKvPlaneXY.
        auto *e = new TfKvPlaneXYEditor;
        e->SetKvPlane(AObject);
        return e;
    });
    KvObjectEditors().RegisterOf<TekKvPlaneVertical>(QStringLiteral("TekKvPlaneVertical"),
                                                     [](TekKvPlaneVertical *AObject) -> QObject * {
                                                         // Creates the begin, end, top and bottom fields that
                                                         // InitControls expects for a TekKvPlaneVertical.
                                                         auto *e = new TfKvPlaneVerticalEditor;
                                                         e->SetKvPlane(AObject);
                                                         return e;
                                                     });
    KvObjectEditors().RegisterOf<TekKvSigns>(QStringLiteral("TekKvSigns"), [](TekKvSigns *AObject) -> QObject * {
        auto *e = new TfKvSignsEditor;
        // Attaching the object also loads the controls, so the dialog is already filled when it is
        // returned.
        e->SetKvSigns(AObject);
        return e;
    });
    KvObjectEditors().RegisterOf<TekKvPlane>(QStringLiteral("TekKvPlane"), [](TekKvPlane *AObject) -> QObject * {
        // The plain editor uses the position, rotation and size fields, which work through the
        // base class TekKvPlane alone.
        auto *e = new TfKvPlaneEditor;
        e->SetKvPlane(AObject);
        return e;
    });
}
