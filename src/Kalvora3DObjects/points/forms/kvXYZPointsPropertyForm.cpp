/*
 * Runs the tabbed property dialog of XYZ point sets in two modes. With a single set, InitControls
 * fills the widgets, ReadControls writes them back and Apply starts the updates. In multi-edit
 * mode the first set of a list fills the widgets, and only the page in front is written to each
 * set. FInitializing silences handlers during filling, the "changed" flags tell Apply which larger
 * steps to run, and EnableDisable derives the state of the controls from the form and the set. The
 * colour scale and material editors are free functions, so that other point forms can call them.
 */
#include "kvXYZPointsPropertyForm.h"
#include "qmHelp.h"
#include "kvObjectEditors.h"

#include "kvAssociatedObjects.h"
#include "kvDatasetFrames.h"
#include "kvDatasetManager.h"
#include "kvDatasetTabular.h"
#include "kvEditor.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLabelFrames.h"
#include "kvLog.h"
#include "kvMaterialEditor.h"
#include "kvMessages.h"
#include "kvObjectInterfaces.h"
#include "kvSmallForms.h"
#include "kvSource.h"
#include "kvSubObjectPlaneForms.h"
#include "kvSubObjectsFrame.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "kvXYZPoints.h"
#include "kvXYZPointsRender.h"
#include "qmColorScaleEditor.h"
#include "qmRegistry.h"
#include "qmSymbolsEditor.h"
#include "dataset/kvCsvDataSet.h"
#include "kvFormatSettings.h"
#include "kvNodeGrid.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextStream>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Entry 0 of a filled field combo. ReadControls stores it like a field name and ExportNbFile
// compares with it, so the text is more than a caption.
const QString kNone = QStringLiteral("(none)");

QDoubleSpinBox *FloatEdit(QWidget *AParent, double AMin = -1e12, double AMax = 1e12, double AStep = 1,
                          int ADecimals = 2)
{
    auto *e = new QDoubleSpinBox(AParent);
    e->setRange(AMin, AMax);
    e->setSingleStep(AStep);
    e->setDecimals(ADecimals);
    return e;
}

QSpinBox *IntEdit(QWidget *AParent, int AMin, int AMax)
{
    auto *e = new QSpinBox(AParent);
    e->setRange(AMin, AMax);
    return e;
}

// Selects the item equal to AText, else the first item.
void SelectOrFirst(QComboBox *ACombo, const QString &AText)
{
    // MatchFixedString alone ignores case; the second flag keeps fields such as "Cl" and "CL"
    // apart.
    const int i = ACombo->findText(AText, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    ACombo->setCurrentIndex(i >= 0 ? i : (ACombo->count() > 0 ? 0 : -1));
}

// "(none)" followed by the names; the current text stays selected when present.
void FillFields(QComboBox *ACombo, const QStringList &ANames)
{
    const QString keep = ACombo->currentText();
    ACombo->clear();
    ACombo->addItem(kNone);
    ACombo->addItems(ANames);
    SelectOrFirst(ACombo, keep);
}

// The items after the first ("(none)").
QStringList ItemsAfterFirst(const QComboBox *ACombo)
{
    QStringList r;
    for (int i = 1; i < ACombo->count(); ++i)
        r << ACombo->itemText(i);
    return r;
}

// The point set's snap settings as the interpretation frame edits them.
class TSetSnappable final : public IekKvSnappable
{
public:
    // Keeps a plain pointer and owns nothing, so it must not outlive the set. Its setters write to
    // the set directly. The form holds one adapter for its own set, and ApplyToObjects makes a
    // short-lived one for each set of a multi-edit.
    explicit TSetSnappable(TekKvXYZPoints *ASet) : FSet(ASet) {}
    double GetSnapSTD() override { return FSet->SnapSTD; }
    void SetSnapSTD(double Value) override { FSet->SnapSTD = Value; }
    QString GetSnapPrefix() override { return FSet->SnapPrefix; }
    void SetSnapPrefix(const QString &Value) override { FSet->SnapPrefix = Value; }

private:
    TekKvXYZPoints *FSet;
};

// The position is the stored PointType and also the page number in pcShapes. EnableDisable and
// PointTypeChanged test 6 to 9 by number, so a new order would need changes there as well.
const char *const kPointTypes[] = {"Cube",  "Sphere", "Cylinder",        "Cone",    "Dodecahedron", "Icosahedron",
                                   "Plane", "Disk",   "Extrusion Solid", "Freeform"};
// The position is the value of TekXYZPointFitMode. Modes 1 to 3 need a surface and 4 to 6 an
// elevation; 2, 3, 5 and 6 use the top or bottom of a shape, which freeform shapes do not offer.
const char *const kFitCaptions[] = {
    "Use Point Elevation (no Fitting)", "Center Point To Surface",   "Top Point To Surface",
    "Bottom Point To Surface",          "Center Point To Elevation", "Top Point To Elevation",
    "Bottom Point To Elevation"};
// The position is the stored ProStyle and the case number in StyleGlyph. The last entry, "Visual"
// at 13, has no case of its own and gets the circle of the default branch.
const char *const kProStyles[] = {"Square",         "Circle",         "Triangle", "Down Triangle", "Cross",
                                  "Diagonal Cross", "Star",           "Diamond",  "Small Dot",     "Nothing",
                                  "Left Triangle",  "Right Triangle", "Hexagon",  "Visual"};
const char *const kProLineStyles[] = {"Solid", "Dash", "Dot", "Dash Dot", "Dash Dot Dot"};
// The position is cast to TekXYZLabelOffsetDir, so the order has to follow that enum.
const char *const kOffsetDirs[] = {"Up", "Down", "Left", "Right"};

// The marker glyph of a profile style, 4 pixels in size, at (6, 8) of a
// small picture, followed by nothing (the item text follows the icon).
QIcon StyleGlyph(int AStyle, const QColor &AColor)
{
    QPixmap pm(14, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    p.setBrush(AColor);
    // With this centre and a radius of 4, the square reaches from 2 to 10 across and from 4 to 12
    // down, which leaves a margin for the outline inside the 14 by 16 picture.
    const QPointF c(6, 8);
    const double r = 4;
    auto poly = [&](std::initializer_list<QPointF> APoints) { p.drawPolygon(QPolygonF(APoints)); };
    switch (AStyle) {
    case 0: p.drawRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r)); break;
    case 1: p.drawEllipse(c, r, r); break;
    case 2: poly({{c.x(), c.y() - r}, {c.x() + r, c.y() + r}, {c.x() - r, c.y() + r}}); break;
    case 3: poly({{c.x() - r, c.y() - r}, {c.x() + r, c.y() - r}, {c.x(), c.y() + r}}); break;
    case 4:
        p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
        p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
        break;
    case 5:
        p.drawLine(QPointF(c.x() - r, c.y() - r), QPointF(c.x() + r, c.y() + r));
        p.drawLine(QPointF(c.x() - r, c.y() + r), QPointF(c.x() + r, c.y() - r));
        break;
    case 6:
        p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
        p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
        p.drawLine(QPointF(c.x() - r, c.y() - r), QPointF(c.x() + r, c.y() + r));
        p.drawLine(QPointF(c.x() - r, c.y() + r), QPointF(c.x() + r, c.y() - r));
        break;
    case 7: poly({{c.x(), c.y() - r}, {c.x() + r, c.y()}, {c.x(), c.y() + r}, {c.x() - r, c.y()}}); break;
    case 8: p.drawEllipse(c, 1, 1); break;
    // Style 9, "Nothing", leaves the picture transparent. It still returns an icon of the same
    // size, so the text of the entry lines up with the others.
    case 9: break;
    case 10: poly({{c.x() - r, c.y()}, {c.x() + r, c.y() - r}, {c.x() + r, c.y() + r}}); break;
    case 11: poly({{c.x() + r, c.y()}, {c.x() - r, c.y() - r}, {c.x() - r, c.y() + r}}); break;
    case 12: {
        QPolygonF h;
        // Six corners in steps of 60 degrees, starting on the right: k = 0 gives (10, 8) and k = 1
        // gives about (8, 11.46).
        for (int k = 0; k < 6; ++k)
            h << QPointF(c.x() + r * std::cos(k * M_PI / 3), c.y() + r * std::sin(k * M_PI / 3));
        p.drawPolygon(h);
        break;
    }
    default: p.drawEllipse(c, r, r); break;
    }
    return QIcon(pm);
}

// A 28-pixel line in the pen style of a profile line style.
QIcon LineGlyph(int AStyle, const QColor &AColor)
{
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                          Qt::DashDotDotLine};
    QPixmap pm(32, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // The array has five styles, so the index is clamped: 7 would be drawn as 4, "Dash Dot Dot".
    p.setPen(QPen(AColor, 1, styles[std::clamp(AStyle, 0, 4)]));
    p.drawLine(2, 8, 30, 8);
    return QIcon(pm);
}

// Registry key for the last directories of the colour scale and symbol editors, which use separate
// value names below it.
const QString kGeneralKey = QStringLiteral("\\GeneralSettings");

// A number in the program's format; AOk false (and 0) when it is none.
double ProgramFloat(const QString &AText, bool &AOk)
{
    double v = 0;
    AOk = TryStrToFloat(AText, v, ProgramFormatSettings().DecimalSeparator);
    return AOk ? v : 0.0;
}

// An empty result means that the user cancelled, and the callers test for it before they read or
// write. The suffix is given for saving only; when opening, the name is taken as chosen.
QString AskCsvFile(QWidget *AOwner, bool ASave, const QString &ATitle)
{
    TFileNameQuestion q;
    q.Save = ASave;
    q.Title = ATitle;
    q.NameFilters = {QStringLiteral("CSV File (*.csv)")};
    q.DefaultSuffix = ASave ? QStringLiteral("csv") : QString();
    q.ConfirmOverwrite = true;
    q.Owner = AOwner;
    return AskFileName(q) ? q.FileName : QString();
}

} // namespace

// ---------------------------------------------------------------- construction

TfKvXYZPointsEditor::TfKvXYZPointsEditor(QWidget *AOwner, bool AMultiEditMode)
    : QDialog(AOwner), FMultiEditMode(AMultiEditMode)
{
    SetHelpContext(this, 10042);
    setObjectName(QStringLiteral("fKvXYZPointsEditor"));
    setWindowTitle(QStringLiteral("XYZ Points"));
    // Only the form of a single set deletes itself on closing. A multi-edit form lives on after it
    // is closed, so its creator has to manage its lifetime.
    if (!FMultiEditMode) {
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowFlag(Qt::Window);
    }
    BuildControls();
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->GetValue(this);
        // The node grid's column widths ("#" included) under "NodesGrid" below the form's key.
        try {
            // Needs sgNodes, so it runs after BuildControls. Widths that cannot be read are
            // logged, and the form opens with the ones it has.
            reg->GetColWidths(this, QStringLiteral("NodesGrid"), sgNodes);
        } catch (const kv::EKvError &e) {
            LogCaught(QStringLiteral("TfKvXYZPointsEditor"), e.Message());
        }
    }
    // An edit session can start or end while this form is open, and the handler lets EnableDisable
    // lock or release the controls at once. The lambda captures this, so the destructor has to
    // unregister the window.
    RegisterMessageWindow(this, [this](unsigned AMsg, quintptr, qintptr) {
        if (AMsg == KvMsgEditSessionStarted || AMsg == KvMsgEditSessionEnded)
            EnableDisable();
    });
    pcMain->setCurrentWidget(tsGeneral);
}

// The window is unregistered first, so that no message reaches a form that is being taken down.
// The set is told about the closing in single mode only. Exceptions are logged here, since one
// leaving a destructor would end the program.
TfKvXYZPointsEditor::~TfKvXYZPointsEditor()
{
    try {
        UnregisterMessageWindow(this);
        if (TqmRegistry *reg = ProgramRegistry()) {
            reg->SetValue(this);
            reg->SetColWidths(this, QStringLiteral("NodesGrid"), sgNodes);
        }
        if (FSet && !FMultiEditMode)
            FSet->OnBeforeEditorClose(this);
    } catch (...) {
        LogCaught(QStringLiteral("TfKvXYZPointsEditor"), QStringLiteral("Destroy"));
    }
}

// All pages are made before the Build methods run, because those parent their widgets to them. The
// field combos are connected at the end, as they belong to several pages and share one handler.
void TfKvXYZPointsEditor::BuildControls()
{
    auto *layout = new QVBoxLayout(this);
    pcMain = new QTabWidget(this);
    pcMain->setUsesScrollButtons(false);
    layout->addWidget(pcMain);
    auto page = [this](QWidget *&APage, const char *ACaption, const char *AName) {
        APage = new QWidget(pcMain);
        APage->setObjectName(QString::fromLatin1(AName));
        pcMain->addTab(APage, QString::fromLatin1(ACaption));
    };
    page(tsGeneral, "General", "tsGeneral");
    page(tsData, "Data", "tsData");
    page(tsGeometry, "Geometry", "tsGeometry");
    page(tsFit, "Fit", "tsFit");
    page(tsScale, "Scale", "tsScale");
    page(tsMaterial, "Material", "tsMaterial");
    page(tsLine, "Line", "tsLine");
    page(tsLabels, "Labels", "tsLabels");
    page(tsProfile, "Profile", "tsProfile");
    page(tsInterpretation, "Interpretation", "tsInterpretation");
    BuildGeneral();
    BuildData();
    BuildGeometry();
    BuildFit();
    BuildScale();
    BuildMaterial();
    BuildLine();
    BuildLabels();
    BuildProfile();
    {
        auto *v = new QVBoxLayout(tsInterpretation);
        frInterpretation = new TfrInterpretationSettings(tsInterpretation);
        v->addWidget(frInterpretation);
        v->addStretch();
    }
    auto *buttons = new QHBoxLayout;
    bRefresh = new QPushButton(QStringLiteral("Refresh Data..."), this);
    buttons->addWidget(bRefresh);
    buttons->addStretch();
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    bApply = new QPushButton(QStringLiteral("Apply"), this);
    bClose = new QPushButton(QStringLiteral("Close"), this);
    for (QPushButton *b : {bOK, bApply, bClose})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    // Apply returns early when there is no set, so the button then just closes the form. close()
    // has to come last, because it starts the deletion of a single-set form.
    connect(bOK, &QPushButton::clicked, this, [this] {
        Apply();
        close();
    });
    connect(bApply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(bClose, &QPushButton::clicked, this, &QWidget::close);
    connect(bRefresh, &QPushButton::clicked, this, [this] { RefreshData(); });
    // In multi-edit mode the caption of "Apply" names the page in front, so each change of page
    // has to pass through EnableDisable, which updates it.
    connect(pcMain, &QTabWidget::currentChanged, this, [this] { EnableDisable(); });
    // Field combos: picking a field means the data must be read again.
    for (QComboBox *c : {cboScaleFieldX, cboScaleFieldY, cboScaleFieldZ, cboColorField, cboLinesPathID, cboOffsetZField,
                         cboLabelField})
        connect(c, qOverload<int>(&QComboBox::activated), this, [this] { FieldPicked(); });
}

void TfKvXYZPointsEditor::BuildGeneral()
{
    auto *f = new QFormLayout(tsGeneral);
    leName = new QLineEdit(tsGeneral);
    f->addRow(QStringLiteral("Name:"), leName);
    cbVisible = new QCheckBox(QStringLiteral("Visible"), tsGeneral);
    cbEditorBlocked = new QCheckBox(QStringLiteral("Not Editable"), tsGeneral);
    auto *h = new QHBoxLayout;
    h->addWidget(cbVisible);
    h->addWidget(cbEditorBlocked);
    h->addStretch();
    f->addRow(h);
    mRemark = new QPlainTextEdit(tsGeneral);
    mRemark->setMaximumHeight(60);
    f->addRow(QStringLiteral("Remark:"), mRemark);
    // Limits the remark to 255 characters, pasted text included. setPlainText raises textChanged
    // again, but the nested call finds exactly 255 characters and stops: a text of 300 is cut
    // once.
    connect(mRemark, &QPlainTextEdit::textChanged, this, [this] {
        if (mRemark->toPlainText().size() > 255) {
            QString t = mRemark->toPlainText();
            t.truncate(255);
            mRemark->setPlainText(t);
        }
    });
    lSimplifyRadius = new QLabel(QStringLiteral("Simplify Radius:"), tsGeneral);
    seSimplifyRadius = FloatEdit(tsGeneral, 0, 1e9);
    f->addRow(lSimplifyRadius, seSimplifyRadius);
    // A new radius makes the next Apply read the data again, just like a new field. valueChanged
    // also fires for setValue, hence the guard against the filling in InitControls.
    connect(seSimplifyRadius, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this] {
        if (!FInitializing)
            FFieldChanged = true;
    });
    bStatistics = new QPushButton(QStringLiteral("Statistics..."), tsGeneral);
    f->addRow(bStatistics);
    connect(bStatistics, &QPushButton::clicked, this, [this] {
        if (FSet)
            FSet->ShowStatistics();
    });
    frSubObjects = new TfrSubObjectsFrame(tsGeneral);
    f->addRow(frSubObjects);
    // Changed sub-objects make the next Apply call SetVisible_Detail_Off, as a new point type
    // does.
    frSubObjects->OnChange = [this] { FMustUpdatePoints = true; };
}

void TfKvXYZPointsEditor::BuildData()
{
    auto *v = new QVBoxLayout(tsData);
    auto *g = new QGroupBox(QStringLiteral("Tabular Dataset"), tsData);
    auto *gv = new QVBoxLayout(g);
    frDataset = new TfrKalvoraDataset(g);
    gv->addWidget(frDataset);
    v->addWidget(g);
    bExportNbFile = new QPushButton(QStringLiteral("Export Nb File"), tsData);
    v->addWidget(bExportNbFile, 0, Qt::AlignLeft);
    v->addStretch();
    // The combos are refilled only when the user changes the dataset. While the form is being
    // filled, the names saved with the set take precedence.
    connect(frDataset, &TfrKalvoraDataset::OnChange, this, [this] {
        if (!FInitializing)
            UpdateFieldNames();
    });
    connect(bExportNbFile, &QPushButton::clicked, this, [this] { ExportNbFile(); });
}

void TfKvXYZPointsEditor::BuildGeometry()
{
    auto *v = new QVBoxLayout(tsGeometry);
    auto *g3d = new QGroupBox(QStringLiteral("3D Objects (slower)"), tsGeometry);
    auto *f = new QFormLayout(g3d);
    cbPointsVisible = new QCheckBox(QStringLiteral("Visible"), g3d);
    f->addRow(cbPointsVisible);
    sePointMaxDist = FloatEdit(g3d, 0, 1e9);
    f->addRow(QStringLiteral("Max. Visible Distance:"), sePointMaxDist);
    cboPointType = new QComboBox(g3d);
    for (const char *t : kPointTypes)
        cboPointType->addItem(QString::fromLatin1(t));
    f->addRow(QStringLiteral("Point Type:"), cboPointType);
    pcShapes = new QStackedWidget(g3d);
    // One page for each entry of kPointTypes. Pages 1, 2, 3 and 7 get a slices box, 8 the node
    // grid and 9 the freeform dataset; the others stay empty but are needed to keep page and type
    // numbers equal.
    for (int i = 0; i < 10; ++i) {
        auto *p = new QWidget(pcShapes);
        auto *pf = new QFormLayout(p);
        pf->setContentsMargins(0, 0, 0, 0);
        // Points to the member that receives the spin box, not to a spin box, so one piece of code
        // can create the control and set the right member.
        QSpinBox **slices = i == 1   ? &seSphereSlices
                            : i == 2 ? &seCylinderSlices
                            : i == 3 ? &seConeSlices
                            : i == 7 ? &seDiskSlices
                                     : nullptr;
        if (slices) {
            *slices = IntEdit(p, 3, 64);
            pf->addRow(QStringLiteral("Slices:"), *slices);
        }
        if (i == 8) {
            // Column 0 holds the row number, 1 and 2 hold X and Y as text. ReadNodes and the CSV
            // functions rely on these positions.
            sgNodes = new QTableWidget(0, 3, p);
            sgNodes->setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("X"), QStringLiteral("Y")});
            sgNodes->verticalHeader()->setVisible(false);
            sgNodes->setColumnWidth(0, 30);
            pf->addRow(sgNodes);
            auto *bh = new QHBoxLayout;
            bNodesAdd = new QPushButton(QStringLiteral("Add"), p);
            bNodesInsert = new QPushButton(QStringLiteral("Insert"), p);
            bNodesDelete = new QPushButton(QStringLiteral("Delete"), p);
            bNodesImport = new QPushButton(QStringLiteral("Import..."), p);
            bNodesExport = new QPushButton(QStringLiteral("Export..."), p);
            for (QPushButton *b : {bNodesAdd, bNodesInsert, bNodesDelete, bNodesImport, bNodesExport})
                bh->addWidget(b);
            pf->addRow(bh);
            connect(bNodesAdd, &QPushButton::clicked, this, [this] { NodesAdd(); });
            connect(bNodesInsert, &QPushButton::clicked, this, [this] { NodesInsert(); });
            connect(bNodesDelete, &QPushButton::clicked, this, [this] { NodesDelete(); });
            // An empty name means cancelled and shows no message. ImportNodes returns false both
            // for a file without X or Y and for an exception, so the two cases end in the same
            // text.
            connect(bNodesImport, &QPushButton::clicked, this, [this] {
                const QString name = AskCsvFile(this, false, QStringLiteral("Open CSV file"));
                if (!name.isEmpty() && !ImportNodes(name))
                    AskUser(QStringLiteral("Could not import CSV file"), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            });
            connect(bNodesExport, &QPushButton::clicked, this, [this] {
                const QString name = AskCsvFile(this, true, QStringLiteral("Export to CSV"));
                if (!name.isEmpty() && !ExportNodes(name))
                    AskUser(QStringLiteral("Could not write \"%1\"").arg(name), TMsgDlgType::mtError,
                            {TMsgDlgBtn::mbOK});
            });
            // Column 0 is rewritten whenever the rows are numbered, so it does not count as a
            // change. Only an edit of X or Y by the user marks the outline as changed.
            connect(sgNodes, &QTableWidget::cellChanged, this, [this](int, int AColumn) {
                if (!FInitializing && AColumn > 0)
                    FGeometryChanged = true;
            });
        }
        if (i == 9) {
            frFreeform = new TfrKalvoraDataset(p);
            pf->addRow(QStringLiteral("Freeform:"), frFreeform);
        }
        pcShapes->addWidget(p);
    }
    f->addRow(pcShapes);
    v->addWidget(g3d);
    auto *gs = new QGroupBox(QStringLiteral("Simple Dots (faster)"), tsGeometry);
    auto *sf = new QFormLayout(gs);
    cbPointsSimpleVisible = new QCheckBox(QStringLiteral("Visible"), gs);
    sf->addRow(cbPointsSimpleVisible);
    sePointsSimpleSize = IntEdit(gs, 1, 100);
    sePointsSimpleSize->setValue(5);
    sf->addRow(QStringLiteral("Size [pixels]:"), sePointsSimpleSize);
    v->addWidget(gs);
    v->addWidget(
        new QLabel(QStringLiteral("Standard Settings (From High Performance to Many 3D Details)"), tsGeometry));
    auto *ph = new QHBoxLayout;
    bHideIn3D = new QPushButton(QStringLiteral("Hide in 3D "), tsGeometry);
    bPerformance = new QPushButton(QStringLiteral("Performance"), tsGeometry);
    bVisualDetails = new QPushButton(QStringLiteral("Visual Details "), tsGeometry);
    for (QPushButton *b : {bHideIn3D, bPerformance, bVisualDetails})
        ph->addWidget(b);
    v->addLayout(ph);
    v->addStretch();
    // activated reports the user's choice only, so InitControls has to call PointTypeChanged
    // itself.
    connect(cboPointType, qOverload<int>(&QComboBox::activated), this, [this] { PointTypeChanged(); });
    connect(bHideIn3D, &QPushButton::clicked, this, [this] { HideIn3D(); });
    connect(bPerformance, &QPushButton::clicked, this, [this] { Performance(); });
    connect(bVisualDetails, &QPushButton::clicked, this, [this] { VisualDetails(); });
}

void TfKvXYZPointsEditor::BuildFit()
{
    auto *v = new QVBoxLayout(tsFit);
    auto *g = new QGroupBox(QStringLiteral("Fit Mode"), tsFit);
    auto *gv = new QVBoxLayout(g);
    for (int i = 0; i < 7; ++i) {
        rbFit[i] = new QRadioButton(QString::fromLatin1(kFitCaptions[i]), g);
        gv->addWidget(rbFit[i]);
        // Connected to clicked, not toggled: EnableDisable may check rbFit[0] itself, and toggled
        // would then call it again from within.
        connect(rbFit[i], &QRadioButton::clicked, this, [this] { EnableDisable(); });
    }
    v->addWidget(g);
    auto *f = new QFormLayout;
    lFitSurfaces = new QLabel(QStringLiteral("Fit to Surface:"), tsFit);
    cboFitSurfaces = new QComboBox(tsFit);
    f->addRow(lFitSurfaces, cboFitSurfaces);
    lFitElevation = new QLabel(QStringLiteral("Fit To Elevation:"), tsFit);
    seFitElevation = FloatEdit(tsFit);
    f->addRow(lFitElevation, seFitElevation);
    v->addLayout(f);
    auto *o = new QGroupBox(QStringLiteral("Vertical Fit Offset Mode (Value is in Elevation)"), tsFit);
    auto *og = new QGridLayout(o);
    // Radio buttons with the same parent exclude each other. A group box of their own keeps the
    // two offset modes independent of the seven fit modes.
    rbOffsetZModeFixed = new QRadioButton(QStringLiteral("Fixed Value"), o);
    seFitOffsetZ = FloatEdit(o);
    rbOffsetZModeParameter = new QRadioButton(QStringLiteral("Parameter"), o);
    cboOffsetZField = new QComboBox(o);
    cboOffsetZField->addItem(kNone);
    og->addWidget(rbOffsetZModeFixed, 0, 0);
    og->addWidget(seFitOffsetZ, 0, 1);
    og->addWidget(rbOffsetZModeParameter, 1, 0);
    og->addWidget(cboOffsetZField, 1, 1);
    v->addWidget(o);
    v->addStretch();
    for (QRadioButton *r : {rbOffsetZModeFixed, rbOffsetZModeParameter})
        connect(r, &QRadioButton::clicked, this, [this] { EnableDisable(); });
}

void TfKvXYZPointsEditor::BuildScale()
{
    auto *v = new QVBoxLayout(tsScale);
    auto *g = new QGroupBox(QStringLiteral("Scale Mode"), tsScale);
    auto *gv = new QVBoxLayout(g);
    rbScaleAbsolute = new QRadioButton(QStringLiteral("Absolute (multiply value with scale factor)"), g);
    rbScaleRelative = new QRadioButton(QStringLiteral("Relative (set size relative to max size)"), g);
    gv->addWidget(rbScaleAbsolute);
    gv->addWidget(rbScaleRelative);
    v->addWidget(g);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Factor:"), tsScale), 0, 1);
    lScaleField = new QLabel(QStringLiteral("Dataset Field:"), tsScale);
    grid->addWidget(lScaleField, 0, 2);
    // Creates one axis row, sets the two members through references and returns the caption label.
    // Only the Z label is kept, because flat shapes disable it.
    auto row = [this, grid](int ARow, const char *ACaption, QDoubleSpinBox *&AFactor, QComboBox *&AField) {
        auto *l = new QLabel(QString::fromLatin1(ACaption), tsScale);
        AFactor = FloatEdit(tsScale, -1e9, 1e9, 1, 5);
        AField = new QComboBox(tsScale);
        // Placeholder until the combo is filled with field names; FillFields and InitControls put
        // "(none)" in its place.
        AField->addItem(QStringLiteral("(none = 1)"));
        grid->addWidget(l, ARow, 0);
        grid->addWidget(AFactor, ARow, 1);
        grid->addWidget(AField, ARow, 2);
        return l;
    };
    row(1, "X:", seScaleX, cboScaleFieldX);
    row(2, "Y:", seScaleY, cboScaleFieldY);
    lScaleZ = row(3, "Z:", seScaleZ, cboScaleFieldZ);
    v->addLayout(grid);
    v->addStretch();
}

void TfKvXYZPointsEditor::BuildMaterial()
{
    auto *v = new QVBoxLayout(tsMaterial);
    auto *f = new QFormLayout;
    lAlpha = new QLabel(QStringLiteral("Opacity:"), tsMaterial);
    seAlpha = FloatEdit(tsMaterial, 0, 1, 0.1);
    f->addRow(lAlpha, seAlpha);
    v->addLayout(f);
    auto *g = new QGroupBox(QStringLiteral("Color"), tsMaterial);
    auto *gg = new QGridLayout(g);
    rbColorScale = new QRadioButton(QStringLiteral("Color Scale"), g);
    rbSingleColor = new QRadioButton(QStringLiteral("Single Color"), g);
    rbSymbols = new QRadioButton(QStringLiteral("Symbol"), g);
    pColor = new QFrame(g);
    pColor->setFrameShape(QFrame::Box);
    pColor->setMinimumSize(40, 20);
    // Makes the frame paint its Window palette colour, which is what SetSwatch changes.
    pColor->setAutoFillBackground(true);
    pColor->installEventFilter(this);
    bColor = new QPushButton(QStringLiteral("Color..."), g);
    bColorScale = new QPushButton(QStringLiteral("Color Scale..."), g);
    bSymbols = new QPushButton(QStringLiteral("Symbols..."), g);
    gg->addWidget(rbColorScale, 0, 0);
    gg->addWidget(bColorScale, 0, 1);
    gg->addWidget(rbSingleColor, 1, 0);
    gg->addWidget(bColor, 1, 1);
    gg->addWidget(pColor, 1, 2);
    gg->addWidget(rbSymbols, 2, 0);
    gg->addWidget(bSymbols, 2, 1);
    lColorField = new QLabel(QStringLiteral("Dataset Field:"), g);
    cboColorField = new QComboBox(g);
    cboColorField->addItem(QStringLiteral("(none = 1)"));
    gg->addWidget(lColorField, 3, 0);
    gg->addWidget(cboColorField, 3, 1, 1, 2);
    v->addWidget(g);
    auto *h = new QHBoxLayout;
    bLegend = new QPushButton(QStringLiteral("Show Legend"), tsMaterial);
    bMaterial = new QPushButton(QStringLiteral("Advanced..."), tsMaterial);
    h->addWidget(bLegend);
    h->addWidget(bMaterial);
    v->addLayout(h);
    v->addStretch();
    // The three buttons stand for the PointColorMode values 0, 1 and 2 in this order.
    for (QRadioButton *r : {rbColorScale, rbSingleColor, rbSymbols})
        connect(r, &QRadioButton::clicked, this, [this] { ColorModeChanged(); });
    connect(bColor, &QPushButton::clicked, this, [this] { ChooseColor(); });
    connect(bColorScale, &QPushButton::clicked, this, [this] { ColorScaleClick(); });
    connect(bSymbols, &QPushButton::clicked, this, [this] { SymbolsClick(); });
    connect(bMaterial, &QPushButton::clicked, this, [this] { MaterialClick(); });
    // Shows the legend on the set at once, without "Apply". EnableDisable hides it again when a
    // single colour is chosen.
    connect(bLegend, &QPushButton::clicked, this, [this] {
        if (FSet)
            FSet->SetLegendVisible(true);
    });
}

void TfKvXYZPointsEditor::BuildLine()
{
    auto *v = new QVBoxLayout(tsLine);
    cbLineVisible = new QCheckBox(QStringLiteral("Line Visible"), tsLine);
    v->addWidget(cbLineVisible);
    auto *g = new QGridLayout;
    rbLineColorScale = new QRadioButton(QStringLiteral("Color Scale"), tsLine);
    rbLineSingleColor = new QRadioButton(QStringLiteral("Single Color"), tsLine);
    bLineColor = new QPushButton(QStringLiteral("Color"), tsLine);
    pLineColor = new QFrame(tsLine);
    pLineColor->setFrameShape(QFrame::Box);
    pLineColor->setMinimumSize(40, 20);
    pLineColor->setAutoFillBackground(true);
    pLineColor->installEventFilter(this);
    g->addWidget(rbLineColorScale, 0, 0);
    g->addWidget(rbLineSingleColor, 1, 0);
    g->addWidget(bLineColor, 1, 1);
    g->addWidget(pLineColor, 1, 2);
    v->addLayout(g);
    auto *f = new QFormLayout;
    seLineWidth = FloatEdit(tsLine, 1, 100, 1, 1);
    f->addRow(QStringLiteral("Line Width:"), seLineWidth);
    cboLineType = new QComboBox(tsLine);
    // The position is stored as LinesSplineMode, 0 for straight lines and 1 for the spline.
    cboLineType->addItems({QStringLiteral("Lines"), QStringLiteral("Cubic Spline")});
    f->addRow(QStringLiteral("Line Type:"), cboLineType);
    cbLineAntialised = new QCheckBox(QStringLiteral("Antialiased"), tsLine);
    f->addRow(cbLineAntialised);
    cbLinesSeparate = new QCheckBox(QStringLiteral("Separate Line Path Segments"), tsLine);
    f->addRow(cbLinesSeparate);
    lLinesPathID = new QLabel(QStringLiteral("Path ID Field:"), tsLine);
    cboLinesPathID = new QComboBox(tsLine);
    cboLinesPathID->addItem(QStringLiteral("(none = 1)"));
    f->addRow(lLinesPathID, cboLinesPathID);
    cbLimitByID = new QCheckBox(QStringLiteral("Limit by ID"), tsLine);
    f->addRow(cbLimitByID);
    auto *th = new QHBoxLayout;
    lIDRange = new QLabel(QStringLiteral("ID range:"), tsLine);
    bIDPrev = new QPushButton(QStringLiteral("<"), tsLine);
    tbIDIndex = new QSlider(Qt::Horizontal, tsLine);
    bIDNext = new QPushButton(QStringLiteral(">"), tsLine);
    th->addWidget(lIDRange);
    th->addWidget(bIDPrev);
    th->addWidget(tbIDIndex, 1);
    th->addWidget(bIDNext);
    f->addRow(th);
    lIDValueCaption = new QLabel(QStringLiteral("ID value:"), tsLine);
    lIDValue = new QLabel(tsLine);
    f->addRow(lIDValueCaption, lIDValue);
    v->addLayout(f);
    v->addStretch();
    // The colour goes to the swatch and reaches the set through ReadControls. FColorChanged is not
    // raised, so the associated colour editor does not open for a line colour. An invalid colour
    // means that the dialog was cancelled.
    connect(bLineColor, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(kv::toQColor(Swatch(pLineColor)), this);
        if (c.isValid())
            SetSwatch(pLineColor, kv::fromQColor(c));
    });
    connect(cbLinesSeparate, &QCheckBox::clicked, this, [this] { SeparateChanged(); });
    connect(cbLimitByID, &QCheckBox::clicked, this, [this] { LimitByIDChanged(); });
    // The slider and both buttons end in SetIDIndex, which does the clamping: "<" at position 1
    // asks for 0 and stays at 1.
    connect(tbIDIndex, &QSlider::valueChanged, this, [this](int APosition) { SetIDIndex(APosition); });
    connect(bIDPrev, &QPushButton::clicked, this, [this] { SetIDIndex(tbIDIndex->value() - 1); });
    connect(bIDNext, &QPushButton::clicked, this, [this] { SetIDIndex(tbIDIndex->value() + 1); });
}

void TfKvXYZPointsEditor::BuildLabels()
{
    auto *v = new QVBoxLayout(tsLabels);
    frLabels = new TfrKalvoraLabelTop(tsLabels);
    v->addWidget(frLabels);
    auto *f = new QFormLayout;
    lLabelField = new QLabel(QStringLiteral("Label Field:"), tsLabels);
    cboLabelField = new QComboBox(tsLabels);
    cboLabelField->addItem(QStringLiteral("(none = 1)"));
    f->addRow(lLabelField, cboLabelField);
    v->addLayout(f);
    v->addStretch();
    frLabels->OnVisibleClick = [this](QObject *) { EnableDisable(); };
}

void TfKvXYZPointsEditor::BuildProfile()
{
    auto *v = new QVBoxLayout(tsProfile);
    auto *top = new QHBoxLayout;
    auto *gp = new QGroupBox(QStringLiteral("Points"), tsProfile);
    auto *pf = new QFormLayout(gp);
    seProHSize = IntEdit(gp, 1, 20);
    seProVSize = IntEdit(gp, 1, 20);
    cboProStyle = new QComboBox(gp);
    for (const char *s : kProStyles)
        cboProStyle->addItem(QString::fromLatin1(s));
    cbSTDVisible = new QCheckBox(QStringLiteral("STD"), gp);
    cbProOutline = new QCheckBox(QStringLiteral("Outline"), gp);
    pf->addRow(QStringLiteral("Horiz. Size:"), seProHSize);
    pf->addRow(QStringLiteral("Vert. Size:"), seProVSize);
    pf->addRow(QStringLiteral("Style:"), cboProStyle);
    pf->addRow(cbSTDVisible);
    pf->addRow(cbProOutline);
    top->addWidget(gp);
    auto *gl = new QGroupBox(QStringLiteral("Line"), tsProfile);
    auto *lf = new QFormLayout(gl);
    cbProLineVisible = new QCheckBox(QStringLiteral("Visible"), gl);
    seProLineWidth = IntEdit(gl, 1, 20);
    cboProLineStyle = new QComboBox(gl);
    for (const char *s : kProLineStyles)
        cboProLineStyle->addItem(QString::fromLatin1(s));
    lf->addRow(cbProLineVisible);
    lf->addRow(QStringLiteral("Width:"), seProLineWidth);
    lf->addRow(QStringLiteral("Style:"), cboProLineStyle);
    top->addWidget(gl);
    v->addLayout(top);
    auto *glab = new QGroupBox(QStringLiteral("Labels"), tsProfile);
    auto *lg = new QGridLayout(glab);
    cbProLabel = new QCheckBox(QStringLiteral("Visible"), glab);
    cbProLabelbackVisible = new QCheckBox(QStringLiteral("Background"), glab);
    bProLabelColor = new QPushButton(QStringLiteral("Color..."), glab);
    pProLabelColor = new QFrame(glab);
    pProLabelColor->setFrameShape(QFrame::Box);
    pProLabelColor->setMinimumSize(40, 20);
    pProLabelColor->setAutoFillBackground(true);
    seProLabelHeight = IntEdit(glab, 1, 1000);
    seProLabelOffset = IntEdit(glab, -100000, 100000);
    lg->addWidget(cbProLabel, 0, 0);
    lg->addWidget(cbProLabelbackVisible, 0, 1);
    lg->addWidget(bProLabelColor, 1, 0);
    lg->addWidget(pProLabelColor, 1, 1);
    lg->addWidget(new QLabel(QStringLiteral("Height:"), glab), 2, 0);
    lg->addWidget(seProLabelHeight, 2, 1);
    lg->addWidget(new QLabel(QStringLiteral("Offset:"), glab), 3, 0);
    lg->addWidget(seProLabelOffset, 3, 1);
    // Direction, orientation and top plot axis are independent choices, so each gets its own group
    // box. In a common parent, checking one button would uncheck those of the other groups.
    auto *dir = new QGroupBox(QStringLiteral("Offset Direction"), glab);
    auto *dv = new QVBoxLayout(dir);
    for (int i = 0; i < 4; ++i) {
        rbProLabelOffsetDir[i] = new QRadioButton(QString::fromLatin1(kOffsetDirs[i]), dir);
        dv->addWidget(rbProLabelOffsetDir[i]);
    }
    lg->addWidget(dir, 0, 2, 4, 1);
    auto *orient = new QGroupBox(QStringLiteral("Orientation"), glab);
    auto *ov = new QVBoxLayout(orient);
    rbProLabelHorizontal = new QRadioButton(QStringLiteral("Horizontal"), orient);
    rbProLabelVertical = new QRadioButton(QStringLiteral("Vertical"), orient);
    ov->addWidget(rbProLabelHorizontal);
    ov->addWidget(rbProLabelVertical);
    lg->addWidget(orient, 0, 3, 4, 1);
    v->addWidget(glab);
    auto *gproj = new QGroupBox(QStringLiteral("Projection Distance Label"), tsProfile);
    auto *jf = new QHBoxLayout(gproj);
    cbProLabelProj = new QCheckBox(QStringLiteral("Visible"), gproj);
    seProLabelProjHeight = IntEdit(gproj, 1, 1000);
    seProLabelProjOffset = IntEdit(gproj, -100000, 100000);
    jf->addWidget(cbProLabelProj);
    jf->addWidget(new QLabel(QStringLiteral("Height:"), gproj));
    jf->addWidget(seProLabelProjHeight);
    jf->addWidget(new QLabel(QStringLiteral("Offset:"), gproj));
    jf->addWidget(seProLabelProjOffset);
    v->addWidget(gproj);
    auto *th = new QHBoxLayout;
    cbIsTopPlot = new QCheckBox(QStringLiteral("Show In Top Plot"), tsProfile);
    auto *axis = new QGroupBox(QStringLiteral("Top Plot Axis"), tsProfile);
    auto *ah = new QHBoxLayout(axis);
    rbTopPlotLeft = new QRadioButton(QStringLiteral("Left"), axis);
    rbTopPlotRight = new QRadioButton(QStringLiteral("Right "), axis);
    ah->addWidget(rbTopPlotLeft);
    ah->addWidget(rbTopPlotRight);
    th->addWidget(cbIsTopPlot);
    th->addWidget(axis);
    v->addLayout(th);
    v->addStretch();
    connect(cbProLabel, &QCheckBox::clicked, this, [this] { EnableDisable(); });
    connect(cbIsTopPlot, &QCheckBox::clicked, this, [this] { EnableDisable(); });
    connect(bProLabelColor, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(kv::toQColor(Swatch(pProLabelColor)), this);
        if (c.isValid())
            SetSwatch(pProLabelColor, kv::fromQColor(c));
    });
}

// ---------------------------------------------------------------- swatches

void TfKvXYZPointsEditor::SetSwatch(QFrame *AFrame, TColor AColor)
{
    // The palette paints the frame, while the kvColor property keeps the exact value. Swatch reads
    // the property, so the colour never has to be worked back from a QColor.
    QPalette p = AFrame->palette();
    p.setColor(QPalette::Window, kv::toQColor(AColor));
    AFrame->setPalette(p);
    AFrame->setProperty("kvColor", QVariant::fromValue<qint64>(qint64(AColor)));
    if (AFrame == pColor) {
        // The glyphs of the profile styles are drawn in the swatch colour.
        const QColor c = kv::toQColor(AColor);
        // Runs for the point colour only and needs the combos of the Profile page. They exist
        // because swatches are first set in InitControls, after all pages are built.
        for (int i = 0; i < cboProStyle->count(); ++i)
            cboProStyle->setItemIcon(i, StyleGlyph(i, c));
        for (int i = 0; i < cboProLineStyle->count(); ++i)
            cboProLineStyle->setItemIcon(i, LineGlyph(i, c));
    }
}

// A frame that has not been through SetSwatch has no kvColor property, and the conversion then
// gives 0.
TColor TfKvXYZPointsEditor::Swatch(QFrame *AFrame) const
{
    return TColor(AFrame->property("kvColor").value<qint64>());
}

void TfKvXYZPointsEditor::ChooseColor()
{
    // The swatch colour is offered as the first custom colour.
    QColorDialog::setCustomColor(0, kv::toQColor(Swatch(pColor)));
    // The result goes to the swatch alone. ReadControls stores it later, and FColorChanged makes
    // that method call the associated colour editor. A cancelled dialog leaves both as they were.
    QColorDialog dialog(kv::toQColor(Swatch(pColor)), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    SetSwatch(pColor, kv::fromQColor(dialog.selectedColor()));
    FColorChanged = true;
}

// The point swatch opens its dialog directly, while the line swatch clicks its button, so that the
// line dialog stays in one place. All other events have to go on to QDialog.
bool TfKvXYZPointsEditor::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AEvent->type() == QEvent::MouseButtonRelease) {
        if (AObject == pColor && pColor->isEnabled()) {
            ChooseColor();
            return true;
        }
        if (AObject == pLineColor && pLineColor->isEnabled()) {
            bLineColor->click();
            return true;
        }
    }
    return QDialog::eventFilter(AObject, AEvent);
}

// ---------------------------------------------------------------- filling

void TfKvXYZPointsEditor::SetKvXYZPoints(TekKvXYZPoints *ASet)
{
    FSet = ASet;
    // The form owns the adapter, which has to exist before InitControls passes it to the
    // interpretation frame.
    FSnappable = ASet ? std::make_unique<TSetSnappable>(ASet) : nullptr;
    InitControls();
}

// The first set fills the controls and acts as FSet. The list holds plain pointers, so the sets
// have to stay alive as long as the form uses them. An empty list leaves no set, and Apply then
// does nothing.
void TfKvXYZPointsEditor::SetKvXYZPointsList(const std::vector<TekKvXYZPoints *> &AList)
{
    FList = AList;
    setWindowTitle(QStringLiteral("Multiple XYZ Points (%1)").arg(AList.size()));
    SetKvXYZPoints(AList.empty() ? nullptr : AList.front());
}

// Number fields serve sizes, colours, path IDs and offsets; labels may also come from text and
// date fields. A dataset that is missing, of another type or offline leaves the combos as they
// are, so the names saved with the set can still be chosen.
void TfKvXYZPointsEditor::UpdateFieldNames()
{
    auto *ds = dynamic_cast<TekKvDatasetTabular *>(frDataset->Dataset());
    if (!ds || !ds->GetOnLine())
        return;
    using F = TFieldType;
    QStringList numeric, labels;
    ds->GetFieldNames(numeric, TFieldTypeSet{F::ftSmallint, F::ftInteger, F::ftFloat});
    ds->GetFieldNames(labels, TFieldTypeSet{F::ftString, F::ftWideString, F::ftSmallint, F::ftInteger, F::ftFloat,
                                            F::ftDate, F::ftTime, F::ftDateTime, F::ftTimeStamp});
    for (QComboBox *c :
         {cboScaleFieldX, cboScaleFieldY, cboScaleFieldZ, cboColorField, cboLinesPathID, cboOffsetZField})
        FillFields(c, numeric);
    FillFields(cboLabelField, labels);
}

// Loads the form from FSet in steps whose order counts: surfaces and field lists are in place
// before a stored name is looked up in them. FInitializing stays true meanwhile, so that handlers
// do not take the filling for user input. It is cleared before the final EnableDisable. The
// changed flags for fields and geometry are reset, so refilling also drops those pending requests.
void TfKvXYZPointsEditor::InitControls()
{
    if (!FSet)
        return;
    FInitializing = true;
    kv::TWaitCursor wait;
    TekKvXYZPoints &s = *FSet;
    try {
        // 1. Unit label and surfaces.
        QString unit;
        if (TekKalvoraSettings *ps = ProjectSettings())
            unit = ps->UnitHandling().RadiusLabel();
        lSimplifyRadius->setText(QStringLiteral("Simplify Radius:") + QLatin1Char(' ') + unit);
        cboFitSurfaces->clear();
        try {
            std::vector<TekKvObject *> surfaces;
            // Only objects whose class name is TekKvSurface, in upper or lower case, can be fitted
            // to. A failure in this block is logged and leaves the list empty, but does not stop
            // the rest of the filling.
            TekKalvoraManager::GetKvObjects(surfaces, [](TekKvObject *o) {
                return o->ClassName().compare(QStringLiteral("TekKvSurface"), Qt::CaseInsensitive) == 0;
            });
            for (TekKvObject *o : surfaces)
                cboFitSurfaces->addItem(o->DisplayName());
        } catch (...) {
            LogCaught(QStringLiteral("TfKvXYZPointsEditor"), QStringLiteral("Surfaces"));
            cboFitSurfaces->clear();
        }
        // 2. General and data.
        leName->setText(s.DisplayName());
        cbVisible->setChecked(s.Visible());
        cbEditorBlocked->setChecked(s.EditorBlocked());
        sePointMaxDist->setValue(s.PointMaxDist);
        seSimplifyRadius->setValue(s.SimplifyRadius);
        mRemark->setPlainText(s.Remark().left(255));
        frSubObjects->SetSubObjectsHost(&s);
        frSubObjects->SetSubObjects(s.SubObjects());
        frDataset->InitControls(s.DatasetName(), TekKvDatasetType::dstTabular);
        // 3. Field lists.
        if (!s.FieldNamesNum.isEmpty())
            for (QComboBox *c :
                 {cboScaleFieldX, cboScaleFieldY, cboScaleFieldZ, cboColorField, cboLinesPathID, cboOffsetZField}) {
                // The names saved with the set are used, so the dataset need not be reachable. The
                // selection is made further down with SelectOrFirst.
                c->clear();
                c->addItem(kNone);
                c->addItems(s.FieldNamesNum);
            }
        if (!s.FieldNamesLabel.isEmpty()) {
            cboLabelField->clear();
            cboLabelField->addItem(kNone);
            cboLabelField->addItems(s.FieldNamesLabel);
        }
        // The dataset is asked only when none of the three saved lists has an entry. ReadControls
        // empties FieldNamesStr, so after an apply the other two lists decide.
        if (s.FieldNamesNum.isEmpty() && s.FieldNamesStr.isEmpty() && s.FieldNamesLabel.isEmpty())
            UpdateFieldNames();
        // 4. Geometry.
        cboPointType->setCurrentIndex(std::clamp(s.PointType, 0, cboPointType->count() - 1));
        cbPointsVisible->setChecked(s.GLPoints() && s.GLPoints()->Visible());
        seSphereSlices->setValue(s.SphereSlices);
        seCylinderSlices->setValue(s.CylinderSlices);
        seConeSlices->setValue(s.ConeSlices);
        seDiskSlices->setValue(s.DiskSlices);
        // Setting the count to 0 first removes the old cells, which would otherwise survive in the
        // rows that are kept. One row is always shown, so an empty outline can be typed in right
        // away.
        sgNodes->setRowCount(0);
        TqmCoords &nodes = s.ExtrusionNodes();
        sgNodes->setRowCount(std::max(1, nodes.Count()));
        for (int i = 0; i < nodes.Count(); ++i) {
            sgNodes->setItem(i, 1, new QTableWidgetItem(FloatToStrFixed(nodes.GetItem(i)->Easting(), 1)));
            sgNodes->setItem(i, 2, new QTableWidgetItem(FloatToStrFixed(nodes.GetItem(i)->Northing(), 1)));
        }
        RenumberNodes();
        frFreeform->InitControls(s.FreeformDatasetName, TekKvDatasetType::dstFreeformFile);
        cbPointsSimpleVisible->setChecked(s.GLPointsSimple() && s.GLPointsSimple()->Visible());
        // The point size is rounded to whole pixels for the spin box: 4.6 shows as 5. Without the
        // object the box keeps its value.
        if (s.GLPointsSimple())
            sePointsSimpleSize->setValue(int(std::lround(s.GLPointsSimple()->PointSize())));
        // 5. Fit.
        const int fit = int(s.PointFitMode);
        // A group of exclusive buttons cannot be left with none checked, so exclusivity is lifted
        // while each button is set. A mode outside 0 to 6 then checks none, and ReadControls keeps
        // the stored mode.
        for (int i = 0; i < 7; ++i) {
            rbFit[i]->setAutoExclusive(false);
            rbFit[i]->setChecked(i == fit);
            rbFit[i]->setAutoExclusive(true);
        }
        // A surface that no longer exists gives -1 and shows as no selection. Unlike the field
        // combos, this one does not fall back to the first entry, which would fit the points to a
        // different surface.
        cboFitSurfaces->setCurrentIndex(
            cboFitSurfaces->findText(s.FitToSurfaceName, Qt::MatchFixedString | Qt::MatchCaseSensitive));
        seFitElevation->setValue(s.FitToElevation);
        seFitOffsetZ->setValue(s.PointOffsetZ);
        SelectOrFirst(cboOffsetZField, s.PointOffsetZField);
        (s.PointOffsetZMode == TekXYZPointOffsetMode::pomParameter ? rbOffsetZModeParameter : rbOffsetZModeFixed)
            ->setChecked(true);
        // 6. Scale and material.
        (s.PointScaleMode == TekXYZPointScaleMode::psmRelative ? rbScaleRelative : rbScaleAbsolute)->setChecked(true);
        seScaleX->setValue(s.PointScaleX);
        seScaleY->setValue(s.PointScaleY);
        seScaleZ->setValue(s.PointScaleZ);
        SelectOrFirst(cboScaleFieldX, s.PointScaleFieldX);
        SelectOrFirst(cboScaleFieldY, s.PointScaleFieldY);
        SelectOrFirst(cboScaleFieldZ, s.PointScaleFieldZ);
        seAlpha->setValue(s.Material().FrontProperties().DiffuseAlpha());
        // Opacity has an effect to edit only while the material blends by transparency.
        // ReadColorControls writes the value even when the box is disabled.
        const bool blend = s.Material().BlendingMode() == TBlendingMode::bmTransparency;
        seAlpha->setEnabled(blend);
        lAlpha->setEnabled(blend);
        (s.PointColorMode == 0 ? rbColorScale : s.PointColorMode == 2 ? rbSymbols : rbSingleColor)->setChecked(true);
        SetSwatch(pColor, s.PointColor);
        SelectOrFirst(cboColorField, s.PointColorField);
        // setChecked and setCurrentIndex do not raise clicked or activated, so both handlers are
        // called by hand. FInitializing is still true, which keeps PointTypeChanged from marking
        // the geometry as changed.
        ColorModeChanged();
        PointTypeChanged();
        FGeometryChanged = false;
        // 7. Line.
        cbLineVisible->setChecked(s.GLLines() && s.GLLines()->Visible());
        SetSwatch(pLineColor, s.LinesColor);
        (s.LinesColorMode != 0 ? rbLineSingleColor : rbLineColorScale)->setChecked(true);
        seLineWidth->setValue(s.LinesWidth);
        // Any other stored value leaves the combo where it is.
        if (s.LinesSplineMode == 0 || s.LinesSplineMode == 1)
            cboLineType->setCurrentIndex(s.LinesSplineMode);
        cbLineAntialised->setChecked(s.LinesAntiAliased);
        cbLinesSeparate->setChecked(s.LinesSeparate);
        SelectOrFirst(cboLinesPathID, s.LinesIDField);
        // The std::set drops repeated IDs and sorts them as text, so "10" comes before "2". The
        // slider counts in this order.
        std::set<QString> ids;
        for (int i = 0; i < s.PointCount(); ++i)
            ids.insert(s.Point(i).IDStr);
        FUniqueIDs = QStringList(ids.begin(), ids.end());
        {
            // Blocked, because setRange and setValue would otherwise run SetIDIndex in the middle
            // of the setup. Positions count from 1 and the range ends at 2 or more: with one ID,
            // position 1 shows it and position 2 shows nothing.
            const QSignalBlocker block(tbIDIndex);
            tbIDIndex->setRange(1, std::max<int>(2, int(FUniqueIDs.size())));
            tbIDIndex->setValue(s.LinesLimitIDIndex);
        }
        cbLimitByID->setChecked(s.LinesLimitByID);
        // 8. Labels and profile.
        frLabels->Settings = &s.LabelSettings();
        frLabels->InitControls();
        SelectOrFirst(cboLabelField, s.LabelField);
        seProHSize->setValue(s.ProHSize);
        seProVSize->setValue(s.ProVSize);
        cboProStyle->setCurrentIndex(std::clamp(s.ProStyle, 0, cboProStyle->count() - 1));
        cbSTDVisible->setChecked(s.ProErrorBarVisible);
        cbProOutline->setChecked(s.ProOutline);
        cbProLineVisible->setChecked(s.ProLineVisible);
        seProLineWidth->setValue(s.ProLineWidth);
        cboProLineStyle->setCurrentIndex(std::clamp(s.ProLineStyle, 0, cboProLineStyle->count() - 1));
        cbProLabel->setChecked(s.ProLabelVisible);
        SetSwatch(pProLabelColor, s.ProLabelColor);
        // The set holds heights with the opposite sign: -12 shows as 12, and ReadProfileControls
        // turns it back into -12. A positive stored value falls below the minimum of the box and
        // shows as 1.
        seProLabelHeight->setValue(-s.ProLabelHeight);
        seProLabelOffset->setValue(s.ProLabelOffset);
        rbProLabelOffsetDir[std::clamp(int(s.ProLabelOffsetDir), 0, 3)]->setChecked(true);
        cbProLabelbackVisible->setChecked(s.ProLabelBackVisible);
        (s.ProLabelOrientation == TekXYZLabelOrientation::ploVertical ? rbProLabelVertical : rbProLabelHorizontal)
            ->setChecked(true);
        cbProLabelProj->setChecked(s.ProLabelProj);
        seProLabelProjHeight->setValue(-s.ProLabelProjHeight);
        seProLabelProjOffset->setValue(s.ProLabelProjOffset);
        cbIsTopPlot->setChecked(s.IsTopPlot());
        (s.IsTopPlotLeft() ? rbTopPlotLeft : rbTopPlotRight)->setChecked(true);
        // 9. Flags and handlers.
        FFieldChanged = false;
        FGeometryChanged = false;
        UpdateApplyCaption();
        // Runs while FInitializing is still true, so LimitByIDChanged sets the ID text and the
        // states of its controls but leaves the visibility of the points alone.
        SeparateChanged();
        frInterpretation->InitControls(FSnappable.get());
    } catch (...) {
        // If the flag stayed set, the handlers would ignore the user from then on. The exception
        // itself goes on to the caller.
        FInitializing = false;
        throw;
    }
    FInitializing = false;
    EnableDisable();
}

// ---------------------------------------------------------------- enabling

void TfKvXYZPointsEditor::EnableDisable()
{
    // States are worked out anew from the controls and the set on each call, so no caller has to
    // know what changed. Later steps override earlier ones: the edit session follows the fit
    // rules, and the multi-edit layout has the last word. A new rule has to be placed with that in
    // mind.
    if (!FSet)
        return;
    bStatistics->setEnabled(FSet->PointCount() > 0);
    // 2. Freeform shapes have no top or bottom to fit.
    const bool freeform = cboPointType->currentIndex() == 9;
    // The choice moves to mode 0 before these buttons are disabled. Otherwise a disabled button
    // would stay checked, and ReadControls would store its mode.
    if (freeform && (rbFit[2]->isChecked() || rbFit[3]->isChecked() || rbFit[5]->isChecked() || rbFit[6]->isChecked()))
        rbFit[0]->setChecked(true);
    for (int i : {2, 3, 5, 6})
        rbFit[i]->setEnabled(!freeform);
    // 3.
    const bool surface = rbFit[1]->isChecked() || rbFit[2]->isChecked() || rbFit[3]->isChecked();
    const bool elevation = rbFit[4]->isChecked() || rbFit[5]->isChecked() || rbFit[6]->isChecked();
    lFitSurfaces->setEnabled(surface);
    cboFitSurfaces->setEnabled(surface);
    lFitElevation->setEnabled(elevation);
    seFitElevation->setEnabled(elevation);
    seFitOffsetZ->setEnabled(rbOffsetZModeFixed->isChecked());
    cboOffsetZField->setEnabled(rbOffsetZModeParameter->isChecked());
    // 4.
    const bool proLabel = cbProLabel->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(cbProLabelbackVisible), static_cast<QWidget *>(seProLabelHeight),
                       static_cast<QWidget *>(seProLabelOffset), static_cast<QWidget *>(bProLabelColor),
                       static_cast<QWidget *>(pProLabelColor)})
        w->setEnabled(proLabel);
    for (QRadioButton *r : rbProLabelOffsetDir)
        r->setEnabled(proLabel);
    rbTopPlotLeft->setEnabled(cbIsTopPlot->isChecked());
    rbTopPlotRight->setEnabled(cbIsTopPlot->isChecked());
    // 5. An edit session of the set locks what the session depends on.
    const bool editing = FSet->Editing();
    bRefresh->setEnabled(!editing);
    leName->setEnabled(!editing);
    cbVisible->setEnabled(!editing);
    frDataset->bSelect->setEnabled(!editing);
    frDataset->cbDataset->setEnabled(!editing);
    // The recursive search reaches the labels, the group boxes and the widgets inside them, so the
    // whole page is locked.
    if (editing)
        for (QWidget *w : tsFit->findChildren<QWidget *>())
            w->setEnabled(false);
    else {
        // Undoes the lock for children and grandchildren of the page, which covers the group boxes
        // and their buttons. It also enables controls that the fit rules want disabled, so these
        // rules have to be applied again right after it.
        for (QWidget *w : tsFit->findChildren<QWidget *>())
            if (w->parentWidget() == tsFit || w->parentWidget()->parentWidget() == tsFit)
                w->setEnabled(true);
        // Steps 2 and 3 again decide the fit controls.
        for (int i : {2, 3, 5, 6})
            rbFit[i]->setEnabled(!freeform);
        lFitSurfaces->setEnabled(surface);
        cboFitSurfaces->setEnabled(surface);
        lFitElevation->setEnabled(elevation);
        seFitElevation->setEnabled(elevation);
        seFitOffsetZ->setEnabled(rbOffsetZModeFixed->isChecked());
        cboOffsetZField->setEnabled(rbOffsetZModeParameter->isChecked());
    }
    cbLinesSeparate->setEnabled(!editing);
    lLinesPathID->setEnabled(!editing && cbLinesSeparate->isChecked());
    cboLinesPathID->setEnabled(!editing && cbLinesSeparate->isChecked());
    lLabelField->setEnabled(!editing);
    cboLabelField->setEnabled(!editing);
    cbIsTopPlot->setVisible(!editing);
    // The parent is the "Top Plot Axis" box, which has no member of its own.
    rbTopPlotLeft->parentWidget()->setVisible(!editing);
    // 6. Colour mode.
    const bool scaleOrSymbol = rbColorScale->isChecked() || rbSymbols->isChecked();
    lColorField->setEnabled(scaleOrSymbol && !editing);
    cboColorField->setEnabled(scaleOrSymbol && !editing);
    bColor->setEnabled(rbSingleColor->isChecked());
    pColor->setEnabled(rbSingleColor->isChecked());
    bColorScale->setEnabled(rbColorScale->isChecked());
    bSymbols->setEnabled(rbSymbols->isChecked());
    bLegend->setEnabled(scaleOrSymbol);
    // Acts on the set at once, not on "Apply", and also when the form is merely being filled from
    // a set with a single colour.
    if (!scaleOrSymbol && FSet->LegendVisible())
        FSet->SetLegendVisible(false);
    // 7. Sets in the top plot have no 3D shapes to edit.
    const bool topPlot = cbIsTopPlot->isChecked();
    // Tabs are hidden, not removed, so their indexes and page pointers stay usable and they can be
    // shown again later.
    pcMain->setTabVisible(pcMain->indexOf(tsScale), !topPlot);
    pcMain->setTabVisible(pcMain->indexOf(tsGeometry), !topPlot);
    pcMain->setTabVisible(pcMain->indexOf(tsInterpretation), !topPlot);
    sePointMaxDist->setEnabled(!topPlot);
    cbEditorBlocked->setEnabled(!topPlot);
    bNodesAdd->setEnabled(!topPlot);
    frLabels->setEnabled(!topPlot);
    // 8. Multi-edit layout.
    if (FMultiEditMode) {
        // ApplyPage has no branch for these pages, so they are hidden when several sets are
        // edited. The field combos go as well, because ApplyPage writes no field names.
        for (QWidget *p : {tsData, tsFit, tsLine, tsLabels})
            pcMain->setTabVisible(pcMain->indexOf(p), false);
        bOK->setVisible(false);
        bRefresh->setVisible(false);
        leName->setEnabled(false);
        bStatistics->setEnabled(false);
        mRemark->setEnabled(false);
        bMaterial->setEnabled(false);
        frSubObjects->setVisible(false);
        for (QWidget *w : {static_cast<QWidget *>(cboScaleFieldX), static_cast<QWidget *>(cboScaleFieldY),
                           static_cast<QWidget *>(cboScaleFieldZ), static_cast<QWidget *>(lScaleField),
                           static_cast<QWidget *>(cboColorField), static_cast<QWidget *>(lColorField)})
            w->setVisible(false);
        rbSymbols->setEnabled(false);
        bSymbols->setEnabled(false);
        UpdateApplyCaption();
    }
}

// In multi-edit mode only one page is applied at a time, and the button says which. The minimum
// width makes room for the longer text. In single mode the button keeps its plain caption.
void TfKvXYZPointsEditor::UpdateApplyCaption()
{
    if (!FMultiEditMode)
        return;
    bApply->setMinimumWidth(200);
    bApply->setText(QStringLiteral("Apply Prop. for this Tab: ") + pcMain->tabText(pcMain->currentIndex()));
}

// ---------------------------------------------------------------- handlers

void TfKvXYZPointsEditor::FieldPicked()
{
    // The flag makes the next Apply read the data again; the message only informs the user.
    FFieldChanged = true;
    if (!FInitializing)
        AskUser(QStringLiteral("When selecting a field you may need to refresh data"), TMsgDlgType::mtInformation,
                {TMsgDlgBtn::mbOK});
}

// With no selection the index is -1, and the first page is shown. Types 6 and 7, plane and disk,
// are flat and lose the Z scale. Types 8 and 9 take their shape from the node grid or a dataset,
// so choosing one by hand marks the geometry as changed and Apply will build it.
void TfKvXYZPointsEditor::PointTypeChanged()
{
    const int t = cboPointType->currentIndex();
    pcShapes->setCurrentIndex(std::max(0, t));
    const bool flat = t == 6 || t == 7;
    lScaleZ->setEnabled(!flat);
    seScaleZ->setEnabled(!flat);
    cboScaleFieldZ->setEnabled(!flat);
    if (!FInitializing && (t == 8 || t == 9))
        FGeometryChanged = true;
    EnableDisable();
}

void TfKvXYZPointsEditor::ColorModeChanged()
{
    EnableDisable();
}

// A path ID and a limit by ID make sense only for separate segments. LimitByIDChanged is called in
// both cases, because its state depends on this box too.
void TfKvXYZPointsEditor::SeparateChanged()
{
    const bool on = cbLinesSeparate->isChecked();
    lLinesPathID->setEnabled(on);
    cboLinesPathID->setEnabled(on);
    cbLimitByID->setEnabled(on);
    LimitByIDChanged();
}

void TfKvXYZPointsEditor::LimitByIDChanged()
{
    // Both boxes have to be checked for the limit to work. Switching it on shows the ID at the
    // current position; switching it off clears the text, which ReadControls stores as
    // LinesLimitID.
    const bool on = cbLimitByID->isChecked() && cbLinesSeparate->isChecked();
    for (QWidget *w :
         {static_cast<QWidget *>(tbIDIndex), static_cast<QWidget *>(lIDRange), static_cast<QWidget *>(lIDValueCaption),
          static_cast<QWidget *>(lIDValue), static_cast<QWidget *>(bIDPrev), static_cast<QWidget *>(bIDNext)})
        w->setEnabled(on);
    if (on) {
        SetIDIndex(tbIDIndex->value());
        return;
    }
    lIDValue->clear();
    if (FSet && !FInitializing) {
        // Every point visible again at once.
        // (the lines follow on the next apply, when the limit is off)
        for (TekXYZPoint &p : FSet->Points())
            p.Visible = true;
        FSet->UpdatePointsSimple();
    }
}

// Moving the slider here would raise valueChanged and call this method again, so its signals are
// blocked. Positions count from 1 and the list from 0: with "A", "B" and "C", position 2 shows
// entry 1, "B". A position past the end of the list shows an empty text.
void TfKvXYZPointsEditor::SetIDIndex(int APosition)
{
    APosition = std::clamp(APosition, tbIDIndex->minimum(), tbIDIndex->maximum());
    if (tbIDIndex->value() != APosition) {
        const QSignalBlocker block(tbIDIndex);
        tbIDIndex->setValue(APosition);
    }
    lIDValue->setText(APosition >= 1 && APosition <= FUniqueIDs.size() ? FUniqueIDs.at(APosition - 1) : QString());
}

// Shows the 3D shapes up to a distance of 10000 and turns the dots off. Like the other two presets
// it changes the controls only, so the set follows on "Apply".
void TfKvXYZPointsEditor::VisualDetails()
{
    sePointMaxDist->setValue(10000);
    cbPointsVisible->setChecked(true);
    cbPointsSimpleVisible->setChecked(false);
}

void TfKvXYZPointsEditor::Performance()
{
    cbPointsVisible->setChecked(false);
    cbPointsSimpleVisible->setChecked(true);
    sePointsSimpleSize->setValue(5);
}

void TfKvXYZPointsEditor::HideIn3D()
{
    cbPointsVisible->setChecked(false);
    cbPointsSimpleVisible->setChecked(false);
}

// ---------------------------------------------------------------- node grid

void TfKvXYZPointsEditor::RenumberNodes()
{
    // The old value is restored instead of writing false, because InitControls calls this while it
    // is still filling. Clearing the flag there would let the handlers take the rest of the
    // filling for user input.
    const bool was = FInitializing;
    FInitializing = true;
    NodeGridRenumber(sgNodes);
    FInitializing = was;
}

void TfKvXYZPointsEditor::NodesAdd()
{
    // A new row is empty and adds no node, so the geometry is not marked as changed yet; typing
    // into its cells does that through cellChanged.
    sgNodes->insertRow(sgNodes->rowCount());
    RenumberNodes();
}

void TfKvXYZPointsEditor::NodesInsert()
{
    // Without a current cell currentRow() is -1, and the new row goes to the top.
    sgNodes->insertRow(std::max(0, sgNodes->currentRow()));
    RenumberNodes();
}

void TfKvXYZPointsEditor::NodesDelete()
{
    if (sgNodes->currentRow() >= 0)
        sgNodes->removeRow(sgNodes->currentRow());
    RenumberNodes();
    // Removing a row does not raise cellChanged, so the flag is set by hand.
    FGeometryChanged = true;
}

bool TfKvXYZPointsEditor::ImportNodes(const QString &AFileName)
{
    try {
        // Each cell written by the import would raise cellChanged, so the flag masks them and
        // FGeometryChanged is raised once, after a successful read. FInitializing has to be reset
        // on the exception path too. An exception is logged and becomes false, so the caller
        // handles it like a file without X or Y.
        FInitializing = true;
        const bool read = NodeGridReadCsv(sgNodes, AFileName);
        FInitializing = false;
        if (read)
            FGeometryChanged = true;
        return read;
    } catch (...) {
        FInitializing = false;
        LogCaught(QStringLiteral("TfKvXYZPointsEditor"), QStringLiteral("ImportNodes"));
        return false;
    }
}

bool TfKvXYZPointsEditor::ExportNodes(const QString &AFileName) const
{
    return NodeGridWriteCsv(sgNodes, AFileName);
}

// Replaces the outline of the set with the rows of the grid. Reading stops at the first row with
// an empty X or Y, while a row whose text is no number is skipped. The rows (0, 0), (5, abc), (5,
// 5), an empty row and (0, 5) therefore give two nodes, (0, 0) and (5, 5).
void TfKvXYZPointsEditor::ReadNodes(TekKvXYZPoints &ASet) const
{
    TqmCoords &nodes = ASet.ExtrusionNodes();
    nodes.Clear();
    for (int r = 0; r < sgNodes->rowCount(); ++r) {
        const QTableWidgetItem *ix = sgNodes->item(r, 1), *iy = sgNodes->item(r, 2);
        const QString tx = ix ? ix->text().trimmed() : QString();
        const QString ty = iy ? iy->text().trimmed() : QString();
        if (tx.isEmpty() || ty.isEmpty())
            break;
        bool okX = false, okY = false;
        const double x = ProgramFloat(tx, okX);
        const double y = ProgramFloat(ty, okY);
        if (okX && okY)
            nodes.AddNew(x, y, 0, 0);
    }
}

// ---------------------------------------------------------------- applying

bool TfKvXYZPointsEditor::ShapesChange(const TekKvXYZPoints &ASet) const
{
    // Compares the controls with the set, so it has to be asked before ReadShapeControls copies
    // them; after that it would be false. A set without GLPoints is judged by its type alone.
    return cboPointType->currentIndex() != ASet.PointType
           || (ASet.GLPoints() && cbPointsVisible->isChecked() != ASet.GLPoints()->Visible());
}

// Either object may be absent, and its controls are then ignored. ApplyPage uses this for the
// General page as well as, through ReadShapeControls, for the Geometry page.
void TfKvXYZPointsEditor::ReadPointsVisibility(TekKvXYZPoints &ASet) const
{
    if (ASet.GLPoints())
        ASet.GLPoints()->SetVisible(cbPointsVisible->isChecked());
    if (ASet.GLPointsSimple()) {
        ASet.GLPointsSimple()->SetVisible(cbPointsSimpleVisible->isChecked());
        ASet.GLPointsSimple()->SetPointSize(sePointsSimpleSize->value());
    }
}

void TfKvXYZPointsEditor::ReadShapeControls(TekKvXYZPoints &ASet) const
{
    ASet.PointType = cboPointType->currentIndex();
    ASet.SphereSlices = seSphereSlices->value();
    ASet.CylinderSlices = seCylinderSlices->value();
    ASet.ConeSlices = seConeSlices->value();
    ASet.DiskSlices = seDiskSlices->value();
    ASet.FreeformDatasetName = frFreeform->GetDatasetName();
    ReadPointsVisibility(ASet);
}

void TfKvXYZPointsEditor::ReadColorControls(TekKvXYZPoints &ASet) const
{
    ASet.PointColor = Swatch(pColor);
    ASet.Material().FrontProperties().SetDiffuse(ASet.PointColor);
    // Set after the diffuse colour, so that the opacity box decides the final alpha.
    ASet.Material().FrontProperties().SetDiffuseAlpha(float(seAlpha->value()));
}

// Leaves out the scale fields, which ReadControls stores itself. Several sets can thus share
// factors while each keeps its own fields.
void TfKvXYZPointsEditor::ReadScaleControls(TekKvXYZPoints &ASet) const
{
    ASet.PointScaleMode =
        rbScaleRelative->isChecked() ? TekXYZPointScaleMode::psmRelative : TekXYZPointScaleMode::psmAbsolute;
    ASet.PointScaleX = seScaleX->value();
    ASet.PointScaleY = seScaleY->value();
    ASet.PointScaleZ = seScaleZ->value();
}

void TfKvXYZPointsEditor::ReadProfileControls(TekKvXYZPoints &ASet) const
{
    ASet.ProHSize = seProHSize->value();
    ASet.ProVSize = seProVSize->value();
    ASet.ProStyle = cboProStyle->currentIndex();
    ASet.ProErrorBarVisible = cbSTDVisible->isChecked();
    ASet.ProOutline = cbProOutline->isChecked();
    ASet.ProLineVisible = cbProLineVisible->isChecked();
    ASet.ProLineWidth = seProLineWidth->value();
    ASet.ProLineStyle = cboProLineStyle->currentIndex();
    ASet.ProLabelVisible = cbProLabel->isChecked();
    ASet.ProLabelColor = Swatch(pProLabelColor);
    // Back to the sign used by the set: 12 in the box is stored as -12.
    ASet.ProLabelHeight = -seProLabelHeight->value();
    ASet.ProLabelOffset = seProLabelOffset->value();
    for (int i = 0; i < 4; ++i)
        if (rbProLabelOffsetDir[i]->isChecked())
            ASet.ProLabelOffsetDir = TekXYZLabelOffsetDir(i);
    ASet.ProLabelBackVisible = cbProLabelbackVisible->isChecked();
    ASet.ProLabelOrientation =
        rbProLabelVertical->isChecked() ? TekXYZLabelOrientation::ploVertical : TekXYZLabelOrientation::ploHorizontal;
    ASet.ProLabelProj = cbProLabelProj->isChecked();
    ASet.ProLabelProjHeight = -seProLabelProjHeight->value();
    ASet.ProLabelProjOffset = seProLabelProjOffset->value();
    ASet.SetIsTopPlot(cbIsTopPlot->isChecked());
    ASet.SetIsTopPlotLeft(rbTopPlotLeft->isChecked());
}

// Writes all pages to the single set. Step 1 compares the controls with the old values, so it has
// to stay ahead of step 2, which overwrites them. The flags raised here are served by Apply.
void TfKvXYZPointsEditor::ReadControls()
{
    if (!FSet)
        return;
    TekKvXYZPoints &s = *FSet;
    // 1. What makes every shape be built anew.
    if (sePointMaxDist->value() != s.PointMaxDist || ShapesChange(s))
        FMustUpdatePoints = true;
    // 2. Every control.
    s.SetDisplayName(leName->text());
    s.SetVisible(cbVisible->isChecked());
    s.SetRemark(mRemark->toPlainText().left(255));
    s.SetEditorBlocked(cbEditorBlocked->isChecked());
    s.SimplifyRadius = seSimplifyRadius->value();
    s.SetDatasetName(frDataset->GetDatasetName());
    s.PointMaxDist = sePointMaxDist->value();
    ReadShapeControls(s);
    // No selection is stored as an empty name, so a missing surface does not turn into another
    // one.
    s.FitToSurfaceName = cboFitSurfaces->currentIndex() >= 0 ? cboFitSurfaces->currentText() : QString();
    s.FitToElevation = seFitElevation->value();
    s.PointOffsetZ = seFitOffsetZ->value();
    ReadScaleControls(s);
    s.PointScaleFieldX = cboScaleFieldX->currentText();
    s.PointScaleFieldY = cboScaleFieldY->currentText();
    s.PointScaleFieldZ = cboScaleFieldZ->currentText();
    ReadColorControls(s);
    // Reverse of the choice in InitControls: when neither the scale nor the symbols are chosen,
    // the mode is 1, a single colour.
    s.PointColorMode = rbColorScale->isChecked() ? 0 : rbSymbols->isChecked() ? 2 : 1;
    s.PointColorField = cboColorField->currentText();
    if (s.GLLines())
        s.GLLines()->SetVisible(cbLineVisible->isChecked());
    s.LinesColor = Swatch(pLineColor);
    s.LinesColorMode = rbLineColorScale->isChecked() ? 0 : 1;
    // The box accepts one decimal, but a whole width is stored: 2.5 becomes 3.
    s.LinesWidth = std::round(seLineWidth->value());
    s.LinesSplineMode = cboLineType->currentIndex();
    s.LinesAntiAliased = cbLineAntialised->isChecked();
    s.LinesSeparate = cbLinesSeparate->isChecked();
    s.LinesIDField = cboLinesPathID->currentText();
    s.LinesLimitByID = cbLimitByID->isChecked();
    // The position and the ID text are stored side by side. The text is empty while the limit is
    // off, because LimitByIDChanged clears it.
    s.LinesLimitIDIndex = tbIDIndex->value();
    s.LinesLimitID = lIDValue->text();
    s.LabelField = cboLabelField->currentText();
    ReadProfileControls(s);
    // The first entry is left out, so the list holds field names only and InitControls can fill
    // the combos from it without the dataset.
    s.FieldNamesNum = ItemsAfterFirst(cboScaleFieldX);
    s.FieldNamesStr.clear();
    s.FieldNamesLabel = ItemsAfterFirst(cboLabelField);
    // 3. The extrusion outline.
    ReadNodes(s);
    // 4. A fit radio that is checked sets the mode; none keeps it.
    for (int i = 0; i < 7; ++i)
        if (rbFit[i]->isChecked())
            s.PointFitMode = TekXYZPointFitMode(i);
    // 5. Offset.
    if (rbOffsetZModeFixed->isChecked()) {
        // A fixed offset drops the field name. In parameter mode the fixed value stays stored
        // beside the field, so it is there again when the user switches back.
        s.PointOffsetZMode = TekXYZPointOffsetMode::pomFixed;
        s.PointOffsetZField.clear();
    } else if (rbOffsetZModeParameter->isChecked()) {
        s.PointOffsetZMode = TekXYZPointOffsetMode::pomParameter;
        s.PointOffsetZField = cboOffsetZField->currentText();
    }
    // 6. A new colour may go to the associated objects.
    if (FColorChanged) {
        // The new colour is already in the set at this point. The swatch is loaded from the set
        // afterwards, so it shows the colour that the set ends up with.
        ShowAssociatedColorEditor(&s, false, true);
        SetSwatch(pColor, s.PointColor);
        FColorChanged = false;
    }
    // 7. Labels.
    frLabels->ReadControls();
    if (s.GLLabels())
        s.GLLabels()->SetVisible(frLabels->cbVisible->isChecked());
}

// Writes one page to one set, as the multi-edit counterpart of ReadControls; a page without a
// branch changes nothing. As in ReadControls, comparisons come before the values are overwritten.
// FMustUpdatePoints is raised here but not lowered, so one set that needs new shapes makes Apply
// renew those of the whole list.
void TfKvXYZPointsEditor::ApplyPage(TekKvXYZPoints &ASet, QWidget *APage)
{
    if (APage == tsGeneral) {
        if (sePointMaxDist->value() != ASet.PointMaxDist)
            FMustUpdatePoints = true;
        ASet.SetVisible(cbVisible->isChecked());
        ASet.SetEditorBlocked(cbEditorBlocked->isChecked());
        ASet.PointMaxDist = sePointMaxDist->value();
        ReadPointsVisibility(ASet);
    } else if (APage == tsMaterial) {
        ReadColorControls(ASet);
        // Only the two plain modes are set for several sets at once.
        if (rbColorScale->isChecked())
            ASet.PointColorMode = 0;
        else if (rbSingleColor->isChecked())
            ASet.PointColorMode = 1;
    } else if (APage == tsScale) {
        ReadScaleControls(ASet);
    } else if (APage == tsProfile) {
        ReadProfileControls(ASet);
    } else if (APage == tsGeometry) {
        if (ShapesChange(ASet))
            FMustUpdatePoints = true;
        ReadShapeControls(ASet);
        ReadNodes(ASet);
    }
}

// Copies the controls but leaves the updates to Apply and RefreshData. Single mode writes all
// pages, multi-edit only the one in front, so entries on other pages are not written until their
// page is applied.
void TfKvXYZPointsEditor::ApplyToObjects()
{
    if (!FSet)
        return;
    if (!FMultiEditMode) {
        ReadControls();
        frInterpretation->ReadControls();
    } else {
        QWidget *page = pcMain->currentWidget();
        for (TekKvXYZPoints *s : FList) {
            ApplyPage(*s, page);
            if (page == tsInterpretation) {
                // The form's own adapter belongs to the first set. The settings are therefore read
                // out of the frame and written through a temporary adapter for each set.
                TSetSnappable snap(s);
                double snapSTD = 0;
                QString prefix;
                frInterpretation->ReadSettings(snapSTD, prefix);
                snap.SetSnapSTD(snapSTD);
                snap.SetSnapPrefix(prefix);
            }
        }
    }
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (g->KalvoraManager())
            g->KalvoraManager()->RefreshTree();
}

// The message to the main form is posted even when there is no manager to tell.
void TfKvXYZPointsEditor::ChangedInManager(TekKvXYZPoints *ASet)
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (g->KalvoraManager())
            g->KalvoraManager()->ObjectChanged(ASet);
    PostMessageToMainForm(2025, 1, 0);
}

// Data is read before the other steps, so that geometry, labels, colours and fit work on the new
// points. A flag is cleared once its step has run, so applying again without changes repeats only
// the common updates.
void TfKvXYZPointsEditor::Apply()
{
    if (!FSet)
        return;
    ApplyToObjects();
    if (!FMultiEditMode) {
        TekKvXYZPoints &s = *FSet;
        if (FFieldChanged) {
            s.RefreshData();
            FFieldChanged = false;
        }
        if (FMustUpdatePoints)
            s.SetVisible_Detail_Off();
        if (FGeometryChanged) {
            s.UpdateGeometry();
            FGeometryChanged = false;
        }
        s.UpdateCommonSettings();
        s.UpdateLabelPositions();
        s.UpdateColors();
        s.UpdateCommonMaterial();
        s.UpdateFit();
        ChangedInManager(&s);
    } else {
        // The flags must not be cleared inside the loop, or only the first set would be renewed.
        // Reading data, placing labels and fitting are left out, because their pages are hidden in
        // this mode.
        for (TekKvXYZPoints *s : FList) {
            if (FMustUpdatePoints)
                s->SetVisible_Detail_Off();
            if (FGeometryChanged)
                s->UpdateGeometry();
            s->UpdateCommonSettings();
            s->UpdateColors();
            s->UpdateCommonMaterial();
            ChangedInManager(s);
        }
        FGeometryChanged = false;
    }
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->RefreshCurrentViewer();
    // Cleared for both modes at the end, after the last set has used it.
    FMustUpdatePoints = false;
}

// Tells the user about the failure itself, so the caller only has to stop. The Data page is
// brought to the front before its button gets the focus, and the message follows.
bool TfKvXYZPointsEditor::CheckDataset()
{
    auto fail = [this](const QString &AText) {
        pcMain->setCurrentWidget(tsData);
        frDataset->bSelect->setFocus();
        AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    };
    TekKvDataset *ds = frDataset->Dataset();
    if (!ds)
        return fail(QStringLiteral("Could not find tabular dataset!"));
    if (!ds->GetOnLine())
        return fail(QStringLiteral("Selected tabular dataset is not available!"));
    return true;
}

// The controls are applied first, because the refresh is to use the dataset and fields just
// chosen. InitControls then reloads the form, which picks up what depends on the points, such as
// the list of IDs for the slider. When the check fails, the set is left as it was.
void TfKvXYZPointsEditor::RefreshData()
{
    if (FSet && CheckDataset()) {
        ApplyToObjects();
        FSet->RefreshData();
        FFieldChanged = false;
        FGeometryChanged = false;
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            g->RefreshCurrentViewer();
        ChangedInManager(FSet);
        InitControls();
    }
    EnableDisable();
}

// ---------------------------------------------------------------- editors

void RunXYZPointsColorScaleEditor(QWidget *AParent, TekKvXYZPoints *ASet, const QString &ARegistryKey,
                                  const std::function<void()> &AAfterApply)
{
    // Has to run before the minimum and maximum are handed to the editor below.
    ASet->DetermineMinMaxValues();
    TqmRegistry *reg = ProgramRegistry();
    TfColorScaleEditor editor(AParent);
    editor.setWindowTitle(QStringLiteral("Color Scale Editor"));
    editor.SetLastDir(reg ? reg->GetValue(ARegistryKey, QStringLiteral("LastDirColorScale"), QDir::currentPath())
                          : QDir::currentPath());
    editor.SetColorScale(&ASet->ColorScale());
    editor.SetMinValue(ASet->MinValueColor());
    editor.SetMaxValue(ASet->MaxValueColor());
    // AAfterApply is captured by reference. That holds because exec() blocks until the editor is
    // closed, and the editor ends with this function. Applying a scale also switches the set to
    // mode 0, so the new scale is what colours the points.
    editor.SetOnApply([ASet, &AAfterApply](QObject *) {
        ASet->PointColorMode = 0;
        ASet->UpdateColors();
        AAfterApply();
    });
    editor.exec();
    // Saved whatever way the editor was closed, since the result of exec() is not looked at.
    if (reg)
        reg->SetValue(ARegistryKey, QStringLiteral("LastDirColorScale"), editor.LastDir());
}

// The editor gets a pointer to the set's own material and so works on it in place. Each apply
// updates the set first and then runs the callback, which can refill a form from the new state.
// The callback is held by reference, which the blocking exec() allows.
void RunXYZPointsMaterialEditor(QWidget *AParent, TekKvXYZPoints *ASet, const std::function<void()> &AAfterApply)
{
    TMaterialPageSet pages;
    pages.insert(TMaterialPages::mpGeneral);
    pages.insert(TMaterialPages::mpFront);
    pages.insert(TMaterialPages::mpBack);
    TfKalvoraMaterialEditor editor(AParent);
    editor.Materials().Add(&ASet->Material());
    editor.SetPages(pages);
    editor.SetAllowColor(false);
    editor.OnApply = [ASet, &AAfterApply](TfKalvoraMaterialEditor *) {
        ASet->UpdateCommonMaterial();
        AAfterApply();
    };
    editor.exec();
}

void TfKvXYZPointsEditor::ColorScaleClick()
{
    if (!FSet)
        return;
    // Runs on each apply inside the editor, when FSet already has the new scale. In multi-edit the
    // other sets get a copy of it and are switched to mode 0 as well. FSet is part of the list and
    // is skipped, as it needs no copy of its own scale.
    RunXYZPointsColorScaleEditor(this, FSet, kGeneralKey, [this] {
        InitControls();
        ChangedInManager(FSet);
        if (FMultiEditMode)
            for (TekKvXYZPoints *s : FList)
                if (s != FSet) {
                    s->ColorScale().Assign(&FSet->ColorScale());
                    s->PointColorMode = 0;
                    s->UpdateColors();
                    ChangedInManager(s);
                }
    });
}

void TfKvXYZPointsEditor::SymbolsClick()
{
    if (!FSet)
        return;
    TqmRegistry *reg = ProgramRegistry();
    TfSymbolsEditor editor(this);
    editor.setWindowTitle(QStringLiteral("Symbol List Editor"));
    // Without a registry the editor starts in the current directory. With one, the last directory
    // is read before the editor runs and saved after it.
    editor.SetLastDir(reg ? reg->GetValue(kGeneralKey, QStringLiteral("LastDirSymbols"), QDir::currentPath())
                          : QDir::currentPath());
    // The editor is given the set's own symbol list, not a copy made here.
    editor.SetSymbols(&FSet->Symbols());
    editor.exec();
    if (reg)
        reg->SetValue(kGeneralKey, QStringLiteral("LastDirSymbols"), editor.LastDir());
}

// InitControls shows the new opacity and enables its box when the blending mode now allows it. It
// also replaces entries that were not applied yet.
void TfKvXYZPointsEditor::MaterialClick()
{
    if (FSet)
        RunXYZPointsMaterialEditor(this, FSet, [this] { InitControls(); });
}

void TfKvXYZPointsEditor::ExportNbFile()
{
    if (!FSet)
        return;
    // The entry "(none)" is not a field, so "ColorValue" is passed on in its place.
    const QString field = cboColorField->currentText();
    FSet->ExportDialog(QStringLiteral("Export Nimbora File"), TekXYZPointExportType::petNimbora,
                       field == kNone ? QStringLiteral("ColorValue") : field);
}

// The form is filled before it is returned, and showing it is left to the caller.
void InstallXYZPointsPropertyForm()
{
    KvObjectEditors().RegisterOf<TekKvXYZPoints>(QStringLiteral("TekKvXYZPoints"),
                                                 [](TekKvXYZPoints *ASet) -> QObject * {
                                                     auto *form = new TfKvXYZPointsEditor;
                                                     form->SetKvXYZPoints(ASet);
                                                     return form;
                                                 });
}

// Installs a handler that passes a position from the plane document to the object being edited.
// The cast gives null for objects that are not point sets, and these are ignored; classes derived
// from TekKvXYZPoints are accepted as well.
void InstallPlaneDocPointInsert()
{
    SetPlaneDocInsertHandler([](TekKvObject *AEdited, double AEasting, double ANorthing, double AElevation) {
        if (auto *set = dynamic_cast<TekKvXYZPoints *>(AEdited))
            set->EditSetMouseSnapPosition(nullptr, nullptr, AEasting, ANorthing, AElevation);
    });
}
