/*
 * Builds the tabbed dialog that edits one vector theme and copies values between its controls and
 * the theme. SetKvVectorTheme attaches the theme and InitControls fills the form from it; most
 * settings go back only when ReadControls runs on Apply, OK or Refresh Data. ApplyClick then has
 * the theme update itself and tells the manager. FInitializing quiets many change handlers while
 * the form is filled, and FFieldChanged, FMustUpdatePoints and FPolygonsAsLinesClicked tell
 * ApplyClick what extra work is due. UpdateControls derives visible tabs and enabled controls from
 * the chosen dataset and the checked buttons.
 */
#include "kvVectorThemeEditor.h"

#include "dataset/kvCsvDataSet.h"
#include "dataset/kvDataSet.h"
#include "kvDatasetFrames.h"
#include "kvDatasetVectorTheme.h"
#include "kvFormatSettings.h"
#include "kvKalvoraGlobal.h"
#include "kvNodeGrid.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLabelFrames.h"
#include "kvLog.h"
#include "kvObjectEditors.h"
#include "kvSceneUi.h"
#include "kvSurface.h"
#include "kvUnitHandling.h"
#include "kvUserQuestion.h"
#include "kvVectorTheme.h"
#include "kvWaitCursor.h"
#include "kvXYZPointsPropertyForm.h"
#include "kvXYZPointsRender.h"
#include "qmRegistry.h"
#include "qmSymbolsEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextStream>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Stands as item 0 in the field lists once they are filled. ReadControls stores the current text
// of a list, so this text is what the theme gets as field name when no field is chosen.
const QString kNone = QStringLiteral("(none)");

// The spin box limits values to the range and rounds them to ADecimals when they are set.
// ReadControls takes the value from the box, so the theme gets the limited and rounded number
// back.
QDoubleSpinBox *EdFloat(QWidget *AParent, double AMin = -1e12, double AMax = 1e12, int ADecimals = 2)
{
    auto *e = new QDoubleSpinBox(AParent);
    e->setRange(AMin, AMax);
    e->setDecimals(ADecimals);
    return e;
}

QSpinBox *EdInt(QWidget *AParent, int AMin, int AMax)
{
    auto *e = new QSpinBox(AParent);
    e->setRange(AMin, AMax);
    return e;
}

// Reads with the program's decimal separator. Text that is not a number gives 0 with AOk false, so
// callers have to look at AOk to tell it from a real zero.
double ProgramNumber(const QString &AText, bool &AOk)
{
    double v = 0;
    AOk = TryStrToFloat(AText.trimmed(), v, ProgramFormatSettings().DecimalSeparator);
    return AOk ? v : 0.0;
}

// Selects the item of that text; the first item when it is missing.
void SelectOrFirst(QComboBox *ABox, const QString &AText)
{
    // The text must match exactly, including case. An empty box gets index -1, which means no
    // selection.
    const int i = ABox->findText(AText);
    ABox->setCurrentIndex(i >= 0 ? i : (ABox->count() > 0 ? 0 : -1));
}

QString AskCsvName(QWidget *AOwner, bool ASave, const QString &ATitle)
{
    TFileNameQuestion q;
    q.Save = ASave;
    q.Title = ATitle;
    q.NameFilters = {QStringLiteral("CSV File (*.csv)")};
    q.DefaultSuffix = ASave ? QStringLiteral("csv") : QString();
    q.ConfirmOverwrite = true;
    q.Owner = AOwner;
    // A cancelled question gives an empty name, and both callers take that as nothing to do.
    return AskFileName(q) ? q.FileName : QString();
}

const TFieldTypeSet kNumericTypes{TFieldType::ftSmallint, TFieldType::ftInteger, TFieldType::ftFloat,
                                  TFieldType::ftLargeint, TFieldType::ftWord,    TFieldType::ftSingle};
// Labels may also show text, so this set is the numeric one plus the two string types.
const TFieldTypeSet kLabelTypes{TFieldType::ftSmallint, TFieldType::ftInteger,   TFieldType::ftFloat,
                                TFieldType::ftLargeint, TFieldType::ftWord,      TFieldType::ftSingle,
                                TFieldType::ftString,   TFieldType::ftWideString};

} // namespace

TfKvVectorThemeEditor::TfKvVectorThemeEditor(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("fKvVectorThemeEditor"));
    setWindowTitle(QStringLiteral("Vector Theme"));
    // Closing the form also deletes it, so nobody has to own it. InstallVectorThemeUi relies on
    // this when it creates the editor without a parent.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Window);
    // The controls must exist before the stored values are applied, because the column widths go
    // straight into sgNodes.
    BuildControls();
    // Where the user left the form, and the node grid's column widths.
    try {
        if (TqmRegistry *reg = ProgramRegistry()) {
            reg->GetValue(this);
            reg->GetColWidths(this, QStringLiteral("NodesGrid"), sgNodes);
        }
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TfKvVectorThemeEditor"), QStringLiteral("placement: ") + e.Message());
    }
}

TfKvVectorThemeEditor::~TfKvVectorThemeEditor()
{
    // The placement is stored while the child widgets still exist. An exception that left the
    // destructor would end the program, so a registry error is logged here and the theme is still
    // told that its editor closes.
    try {
        if (TqmRegistry *reg = ProgramRegistry()) {
            reg->SetValue(this);
            reg->SetColWidths(this, QStringLiteral("NodesGrid"), sgNodes);
        }
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TfKvVectorThemeEditor"), QStringLiteral("placement: ") + e.Message());
    }
    if (FTheme)
        FTheme->OnBeforeEditorClose(this);
}

void TfKvVectorThemeEditor::BuildControls()
{
    auto *layout = new QVBoxLayout(this);
    pcMain = new QTabWidget(this);
    layout->addWidget(pcMain);
    // The tab order is the order of these calls. RefreshDataClick selects the Data page by its
    // index 1, so a page added in front of it would change where that leads.
    auto page = [this](const char *ACaption) {
        auto *w = new QWidget(pcMain);
        pcMain->addTab(w, QString::fromLatin1(ACaption));
        return w;
    };
    // The lists start with this one item, which says that without a field the factor is used as it
    // stands. Filling a list later replaces it with the shorter kNone text.
    auto fieldList = [](QWidget *AParent) {
        auto *c = new QComboBox(AParent);
        c->addItem(QStringLiteral("(none = 1)"));
        return c;
    };

    // General
    {
        auto *f = new QFormLayout(page("General"));
        leName = new QLineEdit;
        sePointMaxDist = EdFloat(nullptr, 0, 1e12, 0);
        cbVisible = new QCheckBox(QStringLiteral("Visible"));
        f->addRow(QStringLiteral("Name:"), leName);
        f->addRow(QStringLiteral("Visible Distance:"), sePointMaxDist);
        f->addRow(cbVisible);
    }
    // Data
    {
        auto *v = new QVBoxLayout(page("Data"));
        frDataset = new TfrKalvoraDataset;
        v->addWidget(frDataset);
        v->addStretch();
        // A newly chosen dataset brings other fields and perhaps another shape type, so the lists
        // are refilled first and the controls then follow the shape. During InitControls both are
        // done there instead.
        connect(frDataset, &TfrKalvoraDataset::OnChange, this, [this] {
            if (!FInitializing) {
                UpdateFieldLists();
                UpdateControls();
            }
        });
    }
    // Geometry (point layers)
    {
        tsGeometryPoints = page("Geometry");
        auto *v = new QVBoxLayout(tsGeometryPoints);
        auto *g = new QGroupBox(QStringLiteral("3D Objects (slower)"));
        auto *gv = new QVBoxLayout(g);
        auto *row = new QFormLayout;
        cboPointType = new QComboBox;
        // The item's index is stored as PointType and compared with pskFreeform, so the order of
        // these names must match the point type constants. Adding or moving an item changes the
        // meaning of stored themes.
        cboPointType->addItems({QStringLiteral("Cube"), QStringLiteral("Sphere"), QStringLiteral("Cylinder"),
                                QStringLiteral("Cone"), QStringLiteral("Dodecahedron"), QStringLiteral("Icosahedron"),
                                QStringLiteral("Plane"), QStringLiteral("Disk"), QStringLiteral("Extrusion Solid"),
                                QStringLiteral("Freeform"), QStringLiteral("Pipe")});
        row->addRow(QStringLiteral("Point Type:"), cboPointType);
        cbPointsVisible = new QCheckBox(QStringLiteral("Visible"));
        row->addRow(cbPointsVisible);
        gv->addLayout(row);
        pcPointType = new QStackedWidget;
        auto *empty = new QWidget;
        auto *slices = new QWidget;
        auto *sf = new QFormLayout(slices);
        seSlices = EdInt(slices, 3, 100);
        sf->addRow(QStringLiteral("Slices:"), seSlices);
        auto *nodes = new QWidget;
        auto *nv = new QVBoxLayout(nodes);
        sgNodes = new QTableWidget(1, 3, nodes);
        sgNodes->setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("X"), QStringLiteral("Y")});
        sgNodes->setColumnWidth(0, 30);
        nv->addWidget(sgNodes);
        auto *nb = new QHBoxLayout;
        bNodesAdd = new QPushButton(QStringLiteral("Add"));
        bNodesInsert = new QPushButton(QStringLiteral("Insert"));
        bNodesDelete = new QPushButton(QStringLiteral("Delete"));
        bNodesImport = new QPushButton(QStringLiteral("Import..."));
        bNodesExport = new QPushButton(QStringLiteral("Export..."));
        for (QPushButton *b : {bNodesAdd, bNodesInsert, bNodesDelete, bNodesImport, bNodesExport})
            nb->addWidget(b);
        nv->addLayout(nb);
        connect(bNodesAdd, &QPushButton::clicked, this, [this] { NodesAdd(); });
        connect(bNodesInsert, &QPushButton::clicked, this, [this] { NodesInsert(); });
        connect(bNodesDelete, &QPushButton::clicked, this, [this] { NodesDelete(); });
        // ImportNodes changes only the grid; the theme gets the nodes when ReadControls runs. An
        // empty name means the question was cancelled, so that shows no error message.
        connect(bNodesImport, &QPushButton::clicked, this, [this] {
            const QString name = AskCsvName(this, false, QStringLiteral("Open CSV file"));
            if (!name.isEmpty() && !ImportNodes(name))
                AskUser(QStringLiteral("Could not import CSV file"), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        });
        connect(bNodesExport, &QPushButton::clicked, this, [this] {
            const QString name = AskCsvName(this, true, QStringLiteral("Export to CSV"));
            if (!name.isEmpty() && !ExportNodes(name))
                AskUser(QStringLiteral("Could not export CSV file"), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        });
        auto *freeform = new QGroupBox(QStringLiteral("Freeform Dataset"));
        auto *fv = new QVBoxLayout(freeform);
        frFreeform = new TfrKalvoraDataset;
        fv->addWidget(frFreeform);
        // The page order is used by number in the handler of cboPointType below, so the two must
        // change together.
        pcPointType->addWidget(empty);    // 0
        pcPointType->addWidget(slices);   // 1
        pcPointType->addWidget(nodes);    // 2
        pcPointType->addWidget(freeform); // 3
        gv->addWidget(pcPointType);
        v->addWidget(g);
        auto *dots = new QGroupBox(QStringLiteral("Simple Dots (faster)"));
        auto *df = new QFormLayout(dots);
        cbPointsSimpleVisible = new QCheckBox(QStringLiteral("Visible"));
        sePointsSimpleSize = EdInt(dots, 1, 100);
        df->addRow(cbPointsSimpleVisible);
        df->addRow(QStringLiteral("Size [pixels]:"), sePointsSimpleSize);
        v->addWidget(dots);
        connect(cboPointType, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
            // Sphere, Cylinder, Cone and Disk (1, 2, 3, 7) need a number of slices, Extrusion
            // Solid (8) needs nodes and Freeform (9) a dataset. The remaining types show the empty
            // page 0.
            const int p = AIndex == 1 || AIndex == 2 || AIndex == 3 || AIndex == 7 ? 1
                          : AIndex == 8                                            ? 2
                          : AIndex == 9                                            ? 3
                                                                                   : 0;
            pcPointType->setCurrentIndex(p);
        });
    }
    // Geometry (line and polygon layers)
    {
        tsGeometryLines = page("Geometry");
        auto *v = new QVBoxLayout(tsGeometryLines);
        gbPolygons = new QGroupBox(QStringLiteral("Polygons"));
        auto *pv = new QVBoxLayout(gbPolygons);
        cbPolygonsAsLines = new QCheckBox(QStringLiteral("Show Polygons As Lines"));
        cbPolygonTop = new QCheckBox(QStringLiteral("Show Polygon Top"));
        cbPolygonBottom = new QCheckBox(QStringLiteral("Show Polygon Bottom"));
        for (QCheckBox *c : {cbPolygonsAsLines, cbPolygonTop, cbPolygonBottom})
            pv->addWidget(c);
        // The click is remembered as well as shown, because ApplyClick switches the theme's detail
        // off before it updates the geometry when this option was touched.
        connect(cbPolygonsAsLines, &QCheckBox::toggled, this, [this] {
            if (!FInitializing) {
                UpdateControls();
                FPolygonsAsLinesClicked = true;
            }
        });
        v->addWidget(gbPolygons);
        gbLines = new QGroupBox(QStringLiteral("Lines"));
        auto *lv = new QVBoxLayout(gbLines);
        lUnitsWarning = new QLabel(QStringLiteral("(Not Recommended Since Units in XY and Z are Different)"));
        lv->addWidget(lUnitsWarning);
        rbLineFence = new QRadioButton(QStringLiteral("Show As Fence"));
        rbLineFence->setToolTip(QStringLiteral("Default unit is 1. Use Scale to increase the size"));
        rbLinePipe = new QRadioButton(QStringLiteral("Show As Pipe"));
        rbLineBox = new QRadioButton(QStringLiteral("Show As Box"));
        rbLineBox->setToolTip(QStringLiteral("Default diameter is 1. Use Scale to increase the size"));
        // This handler does not test FInitializing, so UpdateControls can also run half way
        // through InitControls. It must therefore cope with a form that is only partly filled. One
        // change of choice fires it twice, for the button that goes off and the one that goes on.
        for (QRadioButton *r : {rbLineFence, rbLinePipe, rbLineBox}) {
            lv->addWidget(r);
            connect(r, &QRadioButton::toggled, this, [this] { UpdateControls(); });
        }
        pnPipe = new QWidget;
        auto *pf = new QFormLayout(pnPipe);
        auto *radius = new QLabel(QStringLiteral("Radius:"));
        radius->setToolTip(QStringLiteral("Radius = Factor if (none) is chosen in Dataset Field"));
        pf->addRow(radius);
        // The range allows negative factors; AddVectorThemePipeTube uses the absolute value of the
        // radius it is given.
        sePipeRadius = EdFloat(pnPipe, -1e9, 1e9, 3);
        cboPipeRadiusField = fieldList(pnPipe);
        sePipeSlices = EdInt(pnPipe, 3, 100);
        pf->addRow(QStringLiteral("Factor:"), sePipeRadius);
        pf->addRow(QStringLiteral("Dataset Field:"), cboPipeRadiusField);
        pf->addRow(QStringLiteral("Slices:"), sePipeSlices);
        lv->addWidget(pnPipe);
        pnBox = new QWidget;
        auto *bf = new QFormLayout(pnBox);
        seFactorUp = EdFloat(pnBox, 0, 1e9, 3);
        seFactorDown = EdFloat(pnBox, 0, 1e9, 3);
        seFactorHorizontal = EdFloat(pnBox, 0, 1e9, 3);
        cbUp = fieldList(pnBox);
        cbDown = fieldList(pnBox);
        cbHorizontal = fieldList(pnBox);
        // The table copies the widget pointers, so it can be built only after the six controls
        // have been created.
        const std::pair<const char *, std::pair<QDoubleSpinBox *, QComboBox *>> rows[] = {
            {"Up:", {seFactorUp, cbUp}},
            {"Down:", {seFactorDown, cbDown}},
            {"Horizontal:", {seFactorHorizontal, cbHorizontal}}};
        for (const auto &r : rows) {
            auto *h = new QHBoxLayout;
            h->addWidget(new QLabel(QStringLiteral("Factor:")));
            h->addWidget(r.second.first);
            h->addWidget(new QLabel(QStringLiteral("Dataset Field:")));
            h->addWidget(r.second.second);
            bf->addRow(QString::fromLatin1(r.first), h);
        }
        lv->addWidget(pnBox);
        v->addWidget(gbLines);
        v->addStretch();
    }
    // Fit
    {
        auto *v = new QVBoxLayout(page("Fit"));
        auto *offset = new QGroupBox(QStringLiteral("Vertical Fit Offset Mode"));
        auto *of = new QFormLayout(offset);
        rbOffsetFixed = new QRadioButton(QStringLiteral("Fixed Value"));
        seFitOffsetZ = EdFloat(offset);
        rbOffsetParameter = new QRadioButton(QStringLiteral("Parameter"));
        cboOffsetZField = fieldList(offset);
        of->addRow(rbOffsetFixed, seFitOffsetZ);
        of->addRow(rbOffsetParameter, cboOffsetZField);
        v->addWidget(offset);
        auto *elevation = new QGroupBox(QStringLiteral("Point Elevation"));
        auto *ev = new QVBoxLayout(elevation);
        rbNoFit = new QRadioButton(QStringLiteral("Use Default Point Elevation (no fitting)"));
        rbBottomFit = new QRadioButton(QStringLiteral("Bottom Fit to"));
        rbCenterFit = new QRadioButton(QStringLiteral("Center Fit to"));
        rbTopFit = new QRadioButton(QStringLiteral("Top Fit to"));
        // Radio buttons with the same parent exclude each other. The group boxes on this page thus
        // give independent choices for offset, position, target and mode, which ReadControls
        // combines into one fit mode.
        for (QRadioButton *r : {rbNoFit, rbBottomFit, rbCenterFit, rbTopFit})
            ev->addWidget(r);
        v->addWidget(elevation);
        gbFitTo = new QGroupBox(QStringLiteral("Fit to"));
        auto *ff = new QFormLayout(gbFitTo);
        rbFitSurface = new QRadioButton(QStringLiteral("Surface:"));
        cboFitSurfaces = new QComboBox;
        rbFitElevation = new QRadioButton(QStringLiteral("Elevation:"));
        seFitElevation = EdFloat(gbFitTo);
        rbFitField = new QRadioButton(QStringLiteral("Field:"));
        cboFitField = fieldList(gbFitTo);
        ff->addRow(rbFitSurface, cboFitSurfaces);
        ff->addRow(rbFitElevation, seFitElevation);
        ff->addRow(rbFitField, cboFitField);
        v->addWidget(gbFitTo);
        auto *mode = new QGroupBox(QStringLiteral("Fit mode"));
        auto *mv = new QVBoxLayout(mode);
        rbCenterPointOnly = new QRadioButton(QStringLiteral("Center Point Only"));
        rbAllPoints = new QRadioButton(QStringLiteral("All Points"));
        mv->addWidget(rbCenterPointOnly);
        mv->addWidget(rbAllPoints);
        v->addWidget(mode);
        v->addStretch();
        // These buttons decide which of the other fit controls are enabled. InitControls sets them
        // one after another, so the handler waits until the whole fit mode is shown.
        for (QRadioButton *r : {rbOffsetFixed, rbOffsetParameter, rbNoFit, rbBottomFit, rbCenterFit, rbTopFit,
                                rbFitSurface, rbFitElevation, rbFitField, rbCenterPointOnly, rbAllPoints})
            connect(r, &QRadioButton::toggled, this, [this] {
                if (!FInitializing)
                    UpdateControls();
            });
    }
    // Scale
    {
        auto *f = new QFormLayout(page("Scale"));
        seScaleX = EdFloat(nullptr, -1e9, 1e9, 3);
        seScaleY = EdFloat(nullptr, -1e9, 1e9, 3);
        seScaleZ = EdFloat(nullptr, -1e9, 1e9, 3);
        cboScaleFieldX = fieldList(nullptr);
        cboScaleFieldY = fieldList(nullptr);
        cboScaleFieldZ = fieldList(nullptr);
        const std::pair<const char *, std::pair<QDoubleSpinBox *, QComboBox *>> rows[] = {
            {"X", {seScaleX, cboScaleFieldX}}, {"Y", {seScaleY, cboScaleFieldY}}, {"Z", {seScaleZ, cboScaleFieldZ}}};
        // The table holds the addresses of the label members, so the loop can create each label
        // and store it in its member. The scale mode handler below needs those members to change
        // the captions.
        QLabel **captions[] = {&lScaleFactorX, &lScaleFactorY, &lScaleFactorZ};
        int row = 0;
        for (const auto &r : rows) {
            auto *h = new QHBoxLayout;
            *captions[row] = new QLabel(QStringLiteral("Factor:"));
            (*captions[row])->setObjectName(QStringLiteral("lScaleFactor") + QString::fromLatin1(r.first));
            h->addWidget(*captions[row]);
            h->addWidget(r.second.first);
            h->addWidget(new QLabel(QStringLiteral("Dataset Field:")));
            h->addWidget(r.second.second);
            f->addRow(QString::fromLatin1(r.first), h);
            ++row;
        }
        auto *mode = new QGroupBox(QStringLiteral("Scale Mode"));
        auto *mv = new QVBoxLayout(mode);
        rbScaleAbsolute = new QRadioButton(QStringLiteral("Absolute (multiply value with scale factor)"));
        rbScaleRelative = new QRadioButton(QStringLiteral("Relative (set size relative to max size)"));
        mv->addWidget(rbScaleAbsolute);
        mv->addWidget(rbScaleRelative);
        f->addRow(mode);
        // A relative scale gives the largest size instead of a factor.
        connect(rbScaleRelative, &QRadioButton::toggled, this, [this](bool ARelative) {
            // Only the captions change. The number in the box stays as it is and is read as a
            // factor or as a largest size depending on the mode.
            for (QLabel *l : {lScaleFactorX, lScaleFactorY, lScaleFactorZ})
                l->setText(ARelative ? QStringLiteral("Max Size:") : QStringLiteral("Factor:"));
        });
    }
    // Material
    {
        auto *g = new QGroupBox(QStringLiteral("Properties"));
        auto *f = new QFormLayout(g);
        seAlpha = EdFloat(g, 0, 1, 2);
        seAlpha->setSingleStep(0.1);
        bAdvanced = new QPushButton(QStringLiteral("Advanced..."));
        f->addRow(QStringLiteral("Opacity:"), seAlpha);
        f->addRow(bAdvanced);
        rbSingleColor = new QRadioButton(QStringLiteral("Single Color"));
        bColor = new QPushButton(QStringLiteral("Color"));
        f->addRow(rbSingleColor, bColor);
        rbColorScale = new QRadioButton(QStringLiteral("Color Scale"));
        bColorScale = new QPushButton(QStringLiteral("Color Scale..."));
        f->addRow(rbColorScale, bColorScale);
        rbSymbol = new QRadioButton(QStringLiteral("Symbol"));
        bSymbols = new QPushButton(QStringLiteral("Symbols..."));
        f->addRow(rbSymbol, bSymbols);
        lColorField = new QLabel(QStringLiteral("Dataset Field:"));
        cboColorField = fieldList(g);
        f->addRow(lColorField, cboColorField);
        bShowLegend = new QPushButton(QStringLiteral("Show Legend"));
        f->addRow(bShowLegend);
        auto *v = new QVBoxLayout(page("Material"));
        v->addWidget(g);
        v->addStretch();
        connect(bColor, &QPushButton::clicked, this, [this] {
            // The question works on a copy, and FColor changes only when it is confirmed. The
            // theme gets the new colour from ReadControls, not here.
            TColor c = TColor(FColor);
            if (SceneUi() && SceneUi()->AskColor(c))
                FColor = unsigned(c);
        });
        // No FInitializing test is made here either, so filling the form may call ColorModeChanged
        // as soon as the colour mode is set. InitControls calls it once more at the end, when
        // everything is in place.
        for (QRadioButton *r : {rbSingleColor, rbColorScale, rbSymbol})
            connect(r, &QRadioButton::toggled, this, [this] { ColorModeChanged(); });
        connect(bColorScale, &QPushButton::clicked, this, [this] { ColorScaleClick(); });
        connect(bSymbols, &QPushButton::clicked, this, [this] { SymbolsClick(); });
        connect(bAdvanced, &QPushButton::clicked, this, [this] { AdvancedClick(); });
        // Unlike most controls of the form, this button acts on the theme at once and does not
        // wait for Apply.
        connect(bShowLegend, &QPushButton::clicked, this, [this] {
            if (FTheme)
                FTheme->SetLegendVisible(true);
        });
    }
    // Line
    {
        auto *f = new QFormLayout(page("Line"));
        cbLineVisible = new QCheckBox(QStringLiteral("Line Visible"));
        seLineWidth = EdFloat(nullptr, 1, 100, 0);
        cboLineType = new QComboBox;
        cboLineType->addItems({QStringLiteral("Lines"), QStringLiteral("Cubic Spline")});
        cbLineAntialised = new QCheckBox(QStringLiteral("Antialiased"));
        f->addRow(cbLineVisible);
        f->addRow(QStringLiteral("Line Width:"), seLineWidth);
        f->addRow(QStringLiteral("Line Type:"), cboLineType);
        f->addRow(cbLineAntialised);
    }
    // Labels
    {
        auto *v = new QVBoxLayout(page("Labels"));
        frLabels = new TfrKalvoraLabelTop;
        v->addWidget(frLabels);
        auto *f = new QFormLayout;
        cboLabelField = fieldList(nullptr);
        f->addRow(QStringLiteral("Label Field:"), cboLabelField);
        v->addLayout(f);
        v->addStretch();
        // The label field is enabled only while labels are visible, so the controls are brought up
        // to date when that box is clicked.
        frLabels->OnVisibleClick = [this](QObject *) { UpdateControls(); };
    }
    // Profile
    {
        auto *v = new QVBoxLayout(page("Profile"));
        auto *n1 = new QLabel(QStringLiteral(
            "NB: Limits of the vector theme on profiles are controlled by the individual profile settings. "));
        auto *n2 = new QLabel(QStringLiteral("Min. and max. elevation of the profile sets the vertical limit. While "
                                             "the max. buffer value of any object sets the horizontal limit."));
        n1->setWordWrap(true);
        n2->setWordWrap(true);
        cbVisibleOnProfile = new QCheckBox(QStringLiteral("Visible"));
        v->addWidget(n1);
        v->addWidget(n2);
        v->addWidget(cbVisibleOnProfile);
        v->addStretch();
    }
    // This loop has to stay behind the creation of all pages, since NumericLists returns the
    // member pointers as they are at that moment. The signal used is sent only when the user picks
    // an item, so refilling a list does not count as a change of field.
    for (QComboBox *c : NumericLists() + QList<QComboBox *>{cboLabelField})
        connect(c, &QComboBox::activated, this, [this] { FieldPicked(); });

    auto *buttons = new QHBoxLayout;
    bRefreshData = new QPushButton(QStringLiteral("Refresh Data..."));
    bApply = new QPushButton(QStringLiteral("Apply"));
    bClose = new QPushButton(QStringLiteral("Close"));
    bOK = new QPushButton(QStringLiteral("OK"));
    buttons->addWidget(bRefreshData);
    buttons->addStretch();
    for (QPushButton *b : {bApply, bClose, bOK})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(bApply, &QPushButton::clicked, this, [this] { ApplyClick(); });
    connect(bOK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(bClose, &QPushButton::clicked, this, [this] { close(); });
    connect(bRefreshData, &QPushButton::clicked, this, [this] { RefreshDataClick(); });
    pcMain->setCurrentIndex(0);
}

QList<QComboBox *> TfKvVectorThemeEditor::NumericLists() const
{
    // All these boxes offer the same numeric fields. A new numeric field box belongs in this list,
    // as filling, refilling and the handler for a picked field all go through it.
    return {cboScaleFieldX, cboScaleFieldY, cboScaleFieldZ, cboColorField, cboPipeRadiusField,
            cbUp,           cbDown,         cbHorizontal,   cboFitField,   cboOffsetZField};
}

void TfKvVectorThemeEditor::SetKvVectorTheme(TekKvVectorTheme *ATheme)
{
    // Until a theme is set, filling, reading and applying return without doing anything. The
    // editor does not delete the theme; its destructor only notifies it.
    FTheme = ATheme;
    InitControls();
}

void TfKvVectorThemeEditor::FieldPicked()
{
    // The flag makes the next ApplyClick refresh the theme's data, because picking a field alone
    // does not bring its values into the points.
    FFieldChanged = true;
    if (!FInitializing)
        AskUser(QStringLiteral("When selecting a field you may need to refresh data"), TMsgDlgType::mtInformation,
                {TMsgDlgBtn::mbOK});
}

void TfKvVectorThemeEditor::UpdateFieldLists()
{
    // Without a dataset, or with one of another kind, the lists keep what they show, so the chosen
    // fields are not lost.
    auto *ds = dynamic_cast<TekKvDatasetVectorTheme *>(frDataset->Dataset());
    if (!ds)
        return;
    QStringList numeric, labels;
    ds->GetFieldNames(numeric, kNumericTypes);
    ds->GetFieldNames(labels, kLabelTypes);
    auto refill = [](QComboBox *ABox, const QStringList &ANames) {
        // The text is kept rather than the index, because the same field may stand at another
        // place in the new list. If fields A, B, C become B, C, a choice of C moves from item 3 to
        // item 2; a choice of A falls back to kNone.
        const QString keep = ABox->currentText();
        ABox->clear();
        ABox->addItem(kNone);
        ABox->addItems(ANames);
        SelectOrFirst(ABox, keep);
    };
    for (QComboBox *c : NumericLists())
        refill(c, numeric);
    refill(cboLabelField, labels);
}

void TfKvVectorThemeEditor::InitControls()
{
    if (!FTheme)
        return;
    TekKvVectorTheme &t = *FTheme;
    TekKvXYZPoints &s = t.Set();
    // From here to the end of the filling, handlers that test this flag stay quiet. Without it the
    // dataset frame and the fit buttons would start updates from half-filled controls.
    FInitializing = true;
    kv::TWaitCursor wait;
    const TekKalvoraSettings *settings = ProjectSettings();
    // The warning is hidden only when project settings exist and accept the units. Without
    // settings it is shown.
    lUnitsWarning->setVisible(!(settings && settings->UnitHandling().VectorThemesOK()));
    cboFitSurfaces->clear();
    for (TekKvSurface *surface : TekKalvoraManager::GetKvObjectsOf<TekKvSurface>())
        cboFitSurfaces->addItem(surface->DisplayName());
    leName->setText(t.DisplayName());
    cbVisible->setChecked(t.Visible());
    sePointMaxDist->setValue(s.PointMaxDist);
    frDataset->InitControls(t.DatasetName(), TekKvDatasetType::dstVectorTheme);
    // Field lists.
    auto fill = [](QComboBox *ABox, const QStringList &ANames) {
        ABox->clear();
        ABox->addItem(kNone);
        ABox->addItems(ANames);
    };
    // The names stored with the theme are preferred, so the lists can be filled even when the
    // dataset cannot be read. If either stored list is empty, UpdateFieldLists refills both from
    // the dataset. This must come before the fields are selected further down, because
    // SelectOrFirst can only find names that are already listed.
    if (!s.FieldNamesNum.isEmpty())
        for (QComboBox *c : NumericLists())
            fill(c, s.FieldNamesNum);
    if (!s.FieldNamesLabel.isEmpty())
        fill(cboLabelField, s.FieldNamesLabel);
    if (s.FieldNamesNum.isEmpty() || s.FieldNamesLabel.isEmpty())
        UpdateFieldLists();
    // Geometry.
    cbPointsVisible->setChecked(s.PointVisible);
    // A stored type outside the list is brought to the nearest end: -1 becomes 0, and 20 becomes
    // 10, the last of the eleven items.
    cboPointType->setCurrentIndex(std::clamp(s.PointType, 0, cboPointType->count() - 1));
    seSlices->setValue(s.SphereSlices);
    cbPointsSimpleVisible->setChecked(t.GLPointsSimple()->Visible());
    sePointsSimpleSize->setValue(int(std::lround(t.GLPointsSimple()->PointSize())));
    cbPolygonsAsLines->setChecked(t.PolygonsAsLines);
    cbPolygonTop->setChecked(s.PointPolygonTop);
    cbPolygonBottom->setChecked(s.PointPolygonBottom);
    // A theme without a line geometry is shown as a fence, so one of the three buttons is checked.
    // For a line dataset ReadControls then stores it as a fence.
    rbLineFence->setChecked(t.LineGeometry == TekKvVectorLineGeometry::vlgFence
                            || t.LineGeometry == TekKvVectorLineGeometry::vlgNone);
    rbLinePipe->setChecked(t.LineGeometry == TekKvVectorLineGeometry::vlgPipe);
    rbLineBox->setChecked(t.LineGeometry == TekKvVectorLineGeometry::vlgBox);
    sePipeRadius->setValue(t.ThemePipeRadius);
    sePipeSlices->setValue(t.PipeSlices);
    seFactorUp->setValue(t.BoxUp);
    seFactorDown->setValue(t.BoxDown);
    seFactorHorizontal->setValue(t.BoxHorizontal);
    // Node grid.
    sgNodes->setRowCount(0);
    TqmCoords &nodes = s.ExtrusionNodes();
    // The cells hold text with one decimal, and ReadControls builds the nodes again from that
    // text.
    for (int k = 0; k < nodes.Count(); ++k) {
        sgNodes->insertRow(k);
        sgNodes->setItem(k, 1, new QTableWidgetItem(FloatToStrFixed(nodes[k]->Easting(), 1)));
        sgNodes->setItem(k, 2, new QTableWidgetItem(FloatToStrFixed(nodes[k]->Northing(), 1)));
    }
    // An empty row gives the user something to type into. It adds no node, since ReadControls
    // stops at an empty X cell.
    if (sgNodes->rowCount() == 0)
        sgNodes->insertRow(0);
    RenumberNodes();
    frFreeform->InitControls(s.FreeformDatasetName, TekKvDatasetType::dstFreeformFile);
    // Fit.
    using M = TekXYZPointFitMode;
    // One stored value is split over three groups of buttons. The mode pfmAllTopSurface, for
    // example, checks All Points, Top Fit and Surface, while pfmPointElevation checks only the
    // button for no fitting and leaves the target open. A new mode needs a place both here and in
    // ReadControls.
    const M m = s.PointFitMode;
    rbAllPoints->setChecked(m == M::pfmAllCenterSurface || m == M::pfmAllTopSurface || m == M::pfmAllBottomSurface);
    rbCenterPointOnly->setChecked(!rbAllPoints->isChecked());
    rbNoFit->setChecked(m == M::pfmPointElevation);
    rbCenterFit->setChecked(m == M::pfmCenterSurface || m == M::pfmCenterElevation || m == M::pfmCenterField
                            || m == M::pfmAllCenterSurface);
    rbTopFit->setChecked(m == M::pfmTopSurface || m == M::pfmTopElevation || m == M::pfmTopField
                         || m == M::pfmAllTopSurface);
    rbBottomFit->setChecked(m == M::pfmBottomSurface || m == M::pfmBottomElevation || m == M::pfmBottomField
                            || m == M::pfmAllBottomSurface);
    rbFitSurface->setChecked(m == M::pfmCenterSurface || m == M::pfmTopSurface || m == M::pfmBottomSurface
                             || m == M::pfmAllCenterSurface || m == M::pfmAllTopSurface || m == M::pfmAllBottomSurface);
    rbFitElevation->setChecked(m == M::pfmCenterElevation || m == M::pfmTopElevation || m == M::pfmBottomElevation);
    rbFitField->setChecked(m == M::pfmCenterField || m == M::pfmTopField || m == M::pfmBottomField);
    // A surface or field that is no longer in the list leaves the box without a selection. Falling
    // back to the first item, as SelectOrFirst does, would silently fit the theme to something
    // else.
    cboFitSurfaces->setCurrentIndex(cboFitSurfaces->findText(s.FitToSurfaceName));
    cboFitField->setCurrentIndex(cboFitField->findText(s.FitToFieldName));
    seFitElevation->setValue(s.FitToElevation);
    seFitOffsetZ->setValue(s.PointOffsetZ);
    SelectOrFirst(cboOffsetZField, s.PointOffsetZField);
    rbOffsetFixed->setChecked(s.PointOffsetZMode == TekXYZPointOffsetMode::pomFixed);
    rbOffsetParameter->setChecked(s.PointOffsetZMode == TekXYZPointOffsetMode::pomParameter);
    // Scale.
    rbScaleAbsolute->setChecked(s.PointScaleMode == TekXYZPointScaleMode::psmAbsolute);
    rbScaleRelative->setChecked(s.PointScaleMode == TekXYZPointScaleMode::psmRelative);
    seScaleX->setValue(s.PointScaleX);
    seScaleY->setValue(s.PointScaleY);
    seScaleZ->setValue(s.PointScaleZ);
    SelectOrFirst(cboScaleFieldX, s.PointScaleFieldX);
    SelectOrFirst(cboScaleFieldY, s.PointScaleFieldY);
    SelectOrFirst(cboScaleFieldZ, s.PointScaleFieldZ);
    SelectOrFirst(cboPipeRadiusField, t.PipeRadiusField);
    SelectOrFirst(cbUp, t.BoxUpField);
    SelectOrFirst(cbDown, t.BoxDownField);
    SelectOrFirst(cbHorizontal, t.BoxHorizontalField);
    // Material.
    seAlpha->setValue(s.Material().FrontProperties().DiffuseAlpha());
    // The opacity can be changed only while the material blends by transparency. The Advanced
    // editor can change the material, so its callback runs InitControls again.
    seAlpha->setEnabled(s.Material().BlendingMode() == TBlendingMode::bmTransparency);
    // The stored numbers are 0 for the colour scale, 1 for a single colour and 2 for symbols.
    // ReadControls writes the same numbers.
    rbColorScale->setChecked(s.PointColorMode == 0);
    rbSingleColor->setChecked(s.PointColorMode == 1);
    rbSymbol->setChecked(s.PointColorMode == 2);
    FColor = unsigned(s.PointColor);
    SelectOrFirst(cboColorField, s.PointColorField);
    // Line, labels, profile.
    cbLineVisible->setChecked(s.GLLines()->Visible());
    cbLineAntialised->setChecked(s.LinesAntiAliased);
    seLineWidth->setValue(s.LinesWidth);
    // The list has only two items, so each stored mode other than 0 is shown as the spline.
    cboLineType->setCurrentIndex(s.LinesSplineMode == 0 ? 0 : 1);
    // The frame gets the address of the theme's own settings, not of a copy. The pointer is set
    // before InitControls so that the frame fills itself from this theme.
    frLabels->Settings = &s.LabelSettings();
    frLabels->InitControls();
    SelectOrFirst(cboLabelField, s.LabelField);
    cbVisibleOnProfile->setChecked(t.VisibleOnProfile());
    // The flag is dropped before the two final updates, so that handlers work normally if those
    // updates change a button. The change flags are cleared last, because the form now equals the
    // theme and the next Apply has nothing extra to do.
    FInitializing = false;
    ColorModeChanged();
    UpdateControls();
    FFieldChanged = false;
    FPolygonsAsLinesClicked = false;
}

void TfKvVectorThemeEditor::UpdateControls()
{
    // The shape comes from the dataset chosen in the form, not from the theme, so the pages follow
    // a new choice before it is applied. Without a vector dataset the shape is stNull: the line
    // page is shown, with both of its groups disabled.
    auto *ds = dynamic_cast<TekKvDatasetVectorTheme *>(frDataset->Dataset());
    const TekKvShapeType shape = ds ? ds->ShapeType : TekKvShapeType::stNull;
    const bool points = shape == TekKvShapeType::stPoint;
    pcMain->setTabVisible(pcMain->indexOf(tsGeometryPoints), points);
    pcMain->setTabVisible(pcMain->indexOf(tsGeometryLines), !points);
    const bool polygons = shape == TekKvShapeType::stPolygon;
    gbPolygons->setEnabled(polygons);
    // Top and bottom faces exist only on solids. A polygon layer shown as lines disables both
    // boxes and enables the line group below instead.
    cbPolygonTop->setEnabled(polygons && !cbPolygonsAsLines->isChecked());
    cbPolygonBottom->setEnabled(polygons && !cbPolygonsAsLines->isChecked());
    const bool lines = shape == TekKvShapeType::stPolyline || (polygons && cbPolygonsAsLines->isChecked());
    gbLines->setEnabled(lines);
    // A fence can be fitted only to a surface and by its centre, so the other modes and targets
    // are closed to it. Pipes and boxes may use them.
    rbAllPoints->setEnabled(lines && !rbLineFence->isChecked());
    rbFitElevation->setEnabled(lines && !rbLineFence->isChecked());
    rbFitField->setEnabled(lines && !rbLineFence->isChecked());
    seFitElevation->setEnabled(rbFitElevation->isChecked());
    cboFitField->setEnabled(rbFitField->isChecked());
    cboFitSurfaces->setEnabled(rbFitSurface->isChecked());
    // One target must be checked, as ReadControls derives the fit mode from it. Outside
    // InitControls the change calls this method again from the button's handler; the inner call
    // finds a target checked and goes on, so it does not repeat further.
    if (!rbFitSurface->isChecked() && !rbFitElevation->isChecked() && !rbFitField->isChecked())
        rbFitElevation->setChecked(true);
    // The button lies inside gbLines, so it also counts as disabled when that group was disabled
    // above. A pipe choice left over from another dataset therefore does not show its panel.
    pnPipe->setVisible(rbLinePipe->isChecked() && rbLinePipe->isEnabled());
    pnBox->setVisible(rbLineBox->isChecked() && rbLineBox->isEnabled());
    const bool freeformPoints = points && cboPointType->currentIndex() == pskFreeform;
    // Top and bottom fits are not offered for freeform points. A checked one is replaced before
    // the buttons are disabled, otherwise it would stay in force with no way to see why.
    if (freeformPoints && (rbTopFit->isChecked() || rbBottomFit->isChecked()))
        rbNoFit->setChecked(true);
    rbTopFit->setEnabled(!freeformPoints);
    rbBottomFit->setEnabled(!freeformPoints);
    seFitOffsetZ->setEnabled(rbOffsetFixed->isChecked());
    cboOffsetZField->setEnabled(rbOffsetParameter->isChecked());
    gbFitTo->setVisible(rbCenterFit->isChecked() || rbTopFit->isChecked() || rbBottomFit->isChecked());
    cboLabelField->setEnabled(frLabels->cbVisible->isChecked());
}

void TfKvVectorThemeEditor::ReadControls()
{
    if (!FTheme)
        return;
    TekKvVectorTheme &t = *FTheme;
    TekKvXYZPoints &s = t.Set();
    // The old values must be taken before anything is written, as FMustUpdatePoints is found
    // further down by comparing them with the new ones.
    const int oldType = s.PointType;
    const bool oldVisible = s.PointVisible;
    const TekKvVectorLineGeometry oldGeometry = t.LineGeometry;
    t.SetDisplayName(leName->text());
    t.SetVisible(cbVisible->isChecked());
    s.PointMaxDist = sePointMaxDist->value();
    t.SetDatasetName(frDataset->GetDatasetName());
    s.FieldNamesNum.clear();
    // Item 0 is the entry for no field, so the names start at 1. All numeric lists have the same
    // content, so this one box can stand for the others.
    for (int i = 1; i < cboScaleFieldX->count(); ++i)
        s.FieldNamesNum << cboScaleFieldX->itemText(i);
    // Shapes.
    t.PolygonsAsLines = cbPolygonsAsLines->isChecked();
    s.PointPolygonTop = cbPolygonTop->isChecked();
    s.PointPolygonBottom = cbPolygonBottom->isChecked();
    s.PointVisible = cbPointsVisible->isChecked();
    s.PointType = cboPointType->currentIndex();
    // One box serves all four shapes with slices, so switching between them keeps the number.
    s.SphereSlices = s.CylinderSlices = s.DiskSlices = s.ConeSlices = seSlices->value();
    // The point type and this shape are a starting value. The dataset's shape replaces them below,
    // so they hold only for point layers or when no vector dataset is found.
    t.ThemeShapeType = TekKvShapeType::stPoint;
    t.GLPointsSimple()->SetVisible(cbPointsSimpleVisible->isChecked());
    t.GLPointsSimple()->SetPointSize(sePointsSimpleSize->value());
    t.ThemePipeRadius = sePipeRadius->value();
    t.PipeRadiusField = cboPipeRadiusField->currentText();
    t.PipeSlices = sePipeSlices->value();
    t.BoxUp = seFactorUp->value();
    t.BoxDown = seFactorDown->value();
    t.BoxHorizontal = seFactorHorizontal->value();
    t.BoxUpField = cbUp->currentText();
    t.BoxDownField = cbDown->currentText();
    t.BoxHorizontalField = cbHorizontal->currentText();
    // The geometry follows the dataset's shapes.
    if (auto *ds = dynamic_cast<TekKvDatasetVectorTheme *>(frDataset->Dataset())) {
        if (ds->ShapeType == TekKvShapeType::stPolygon) {
            t.ThemeShapeType = TekKvShapeType::stPolygon;
            s.PointType = t.PolygonsAsLines ? pskFreeform : pskExtrusionSolid;
        } else if (ds->ShapeType == TekKvShapeType::stPolyline) {
            t.ThemeShapeType = TekKvShapeType::stPolyline;
            s.PointType = pskFreeform;
        }
        // This applies to polylines and to polygons shown as lines, both of which were just given
        // pskFreeform. Solid polygons have pskExtrusionSolid and keep their line geometry
        // unchanged.
        if (ds->ShapeType != TekKvShapeType::stPoint && s.PointType == pskFreeform) {
            if (rbLineFence->isChecked()) {
                t.LineGeometry = TekKvVectorLineGeometry::vlgFence;
            } else if (rbLinePipe->isChecked()) {
                t.LineGeometry = TekKvVectorLineGeometry::vlgPipe;
                t.ThemeShapeType = TekKvShapeType::stPolyline;
                s.PointType = pskPipe;
            } else if (rbLineBox->isChecked()) {
                t.LineGeometry = TekKvVectorLineGeometry::vlgBox;
                t.ThemeShapeType = TekKvShapeType::stPolylineBox;
                s.PointType = pskFreeform;
            }
        }
    }
    // True when the theme changes to or from pipes, which is one of the cases that need new
    // points. A change from fence to box leaves it false, as neither side is a pipe.
    const bool fencePipe =
        (oldGeometry == TekKvVectorLineGeometry::vlgPipe) != (t.LineGeometry == TekKvVectorLineGeometry::vlgPipe);
    FMustUpdatePoints = oldType != s.PointType || oldVisible != s.PointVisible || fencePipe;
    // Extrusion nodes: rows from the first on until an empty X cell.
    s.ExtrusionNodes().Clear();
    // Rows with X and Y of (1, 2), (abc, 5), (3, 4), (empty, 6), (7, 8) give two nodes: the second
    // row is skipped as unreadable, and the fourth ends the list. A missing Y cell leaves okY
    // false, so that row is skipped too.
    for (int r = 0; r < sgNodes->rowCount(); ++r) {
        const QTableWidgetItem *ix = sgNodes->item(r, 1), *iy = sgNodes->item(r, 2);
        if (!ix || ix->text().trimmed().isEmpty())
            break;
        bool okX = false, okY = false;
        const double x = ProgramNumber(ix->text(), okX);
        const double y = iy ? ProgramNumber(iy->text(), okY) : 0;
        if (okX && okY)
            s.ExtrusionNodes().AddNew(x, y, 0);
    }
    s.FreeformDatasetName = frFreeform->GetDatasetName();
    // Fit mode (the last match wins).
    using M = TekXYZPointFitMode;
    const bool c = rbCenterFit->isChecked(), tp = rbTopFit->isChecked(), b = rbBottomFit->isChecked();
    // With no fitting chosen, c, tp and b are all false, so each later assignment puts back the
    // value it finds and this one stands. That is why the chains end in s.PointFitMode. With Top
    // Fit, Elevation and All Points the result is pfmTopElevation, because only surface fits have
    // a separate mode for all points.
    if (rbNoFit->isChecked())
        s.PointFitMode = M::pfmPointElevation;
    if (rbCenterPointOnly->isChecked() && rbFitSurface->isChecked())
        s.PointFitMode = c ? M::pfmCenterSurface : tp ? M::pfmTopSurface : b ? M::pfmBottomSurface : s.PointFitMode;
    if (rbAllPoints->isChecked() && rbFitSurface->isChecked())
        s.PointFitMode = c    ? M::pfmAllCenterSurface
                         : tp ? M::pfmAllTopSurface
                         : b  ? M::pfmAllBottomSurface
                              : s.PointFitMode;
    if (rbFitElevation->isChecked())
        s.PointFitMode = c    ? M::pfmCenterElevation
                         : tp ? M::pfmTopElevation
                         : b  ? M::pfmBottomElevation
                              : s.PointFitMode;
    if (rbFitField->isChecked())
        s.PointFitMode = c ? M::pfmCenterField : tp ? M::pfmTopField : b ? M::pfmBottomField : s.PointFitMode;
    s.FitToSurfaceName = cboFitSurfaces->currentText();
    s.FitToElevation = seFitElevation->value();
    s.FitToFieldName = cboFitField->currentText();
    s.PointOffsetZ = seFitOffsetZ->value();
    s.PointOffsetZField = cboOffsetZField->currentText();
    s.PointOffsetZMode =
        rbOffsetParameter->isChecked() ? TekXYZPointOffsetMode::pomParameter : TekXYZPointOffsetMode::pomFixed;
    // Scale.
    s.PointScaleMode =
        rbScaleRelative->isChecked() ? TekXYZPointScaleMode::psmRelative : TekXYZPointScaleMode::psmAbsolute;
    s.PointScaleX = seScaleX->value();
    s.PointScaleY = seScaleY->value();
    s.PointScaleZ = seScaleZ->value();
    s.PointScaleFieldX = cboScaleFieldX->currentText();
    s.PointScaleFieldY = cboScaleFieldY->currentText();
    s.PointScaleFieldZ = cboScaleFieldZ->currentText();
    // Material.
    s.Material().FrontProperties().SetDiffuse(TColor(FColor));
    s.Material().FrontProperties().SetDiffuseAlpha(seAlpha->value());
    // The single colour is the remaining case, so it also applies if none of the three buttons is
    // checked.
    s.PointColorMode = rbColorScale->isChecked() ? 0 : rbSymbol->isChecked() ? 2 : 1;
    s.PointColor = TColor(FColor);
    s.PointColorField = cboColorField->currentText();
    // Line, labels, profile.
    s.GLLines()->SetVisible(cbLineVisible->isChecked());
    s.LinesAntiAliased = cbLineAntialised->isChecked();
    // The box shows whole numbers only, and rounding keeps the stored width a whole number as
    // well.
    s.LinesWidth = std::round(seLineWidth->value());
    s.LinesSplineMode = cboLineType->currentIndex();
    frLabels->ReadControls();
    // The label object may not exist. The visibility is then passed on only through the frame's
    // own ReadControls above.
    if (s.GLLabels())
        s.GLLabels()->SetVisible(frLabels->cbVisible->isChecked());
    s.LabelField = cboLabelField->currentText();
    s.FieldNamesLabel.clear();
    for (int i = 1; i < cboLabelField->count(); ++i)
        s.FieldNamesLabel << cboLabelField->itemText(i);
    t.SetVisibleOnProfile(cbVisibleOnProfile->isChecked());
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *mgr = g->KalvoraManager())
            mgr->RefreshTree();
}

void TfKvVectorThemeEditor::ApplyClick()
{
    if (!FTheme)
        return;
    // A fence cannot use the mode for all points, so the button is set right before ReadControls
    // turns it into the fit mode. Setting it afterwards would leave the old mode in the theme.
    if (rbLineFence->isChecked())
        rbCenterPointOnly->setChecked(true);
    ReadControls();
    TekKvVectorTheme &t = *FTheme;
    // Changed fields need the data read again, and this must follow ReadControls, which gives the
    // theme the new field names. The flag is cleared so that a second Apply does not repeat the
    // work.
    if (FFieldChanged) {
        t.RefreshData();
        FFieldChanged = false;
    }
    // FMustUpdatePoints is worked out anew by each ReadControls and needs no reset here, whereas
    // the click flag stays set until it is cleared.
    if (FMustUpdatePoints || FPolygonsAsLinesClicked) {
        t.SetVisible_Detail_Off();
        FPolygonsAsLinesClicked = false;
    }
    // The updates run on settings that are already complete. The manager is told last, so whoever
    // reacts to the change finds the finished theme.
    t.UpdateCommonSettings();
    t.UpdateLabelPositions();
    t.UpdateColors();
    t.UpdateCommonMaterial();
    t.UpdateFit();
    t.UpdateGeometry();
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *mgr = g->KalvoraManager())
            mgr->ObjectChanged(&t);
}

void TfKvVectorThemeEditor::OKClick()
{
    // The values are applied before the form closes, because closing it leads to its deletion.
    ApplyClick();
    close();
}

void TfKvVectorThemeEditor::RefreshDataClick()
{
    if (!FTheme)
        return;
    TekKvDataset *ds = frDataset->Dataset();
    // The null test has to come first. In either case the user is taken to the Data page with the
    // focus on the select button, and the theme stays as it was.
    if (!ds || !ds->GetOnLine()) {
        pcMain->setCurrentIndex(1);
        frDataset->bSelect->setFocus();
        AskUser(ds ? QStringLiteral("Selected tabular dataset is not available!")
                   : QStringLiteral("Could not find tabular dataset!"),
                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return;
    }
    // The theme must know the dataset and fields chosen in the form before it reads the data, or
    // it would refresh from the earlier choice.
    ReadControls();
    try {
        FTheme->RefreshData();
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TfKvVectorThemeEditor"), QStringLiteral("RefreshData"));
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
    // The flags are cleared before ApplyClick, which would otherwise read the data a second time.
    // InitControls comes in between to show the field names and values the theme has now. This
    // part also runs after an error was reported, so the form and the theme agree again.
    FFieldChanged = false;
    FPolygonsAsLinesClicked = false;
    InitControls();
    ApplyClick();
}

// ---------------------------------------------------------------- colours

void TfKvVectorThemeEditor::ColorModeChanged()
{
    // Both the colour scale and the symbols pick a look by a field's value, so they share the
    // field list and the legend.
    const bool byValue = rbColorScale->isChecked() || rbSymbol->isChecked();
    bColor->setEnabled(rbSingleColor->isChecked());
    bColorScale->setEnabled(rbColorScale->isChecked());
    bSymbols->setEnabled(rbSymbol->isChecked());
    bShowLegend->setEnabled(byValue);
    lColorField->setEnabled(byValue);
    cboColorField->setEnabled(byValue);
    // A single colour has nothing to explain in a legend, so it is hidden at once, without waiting
    // for Apply. This also happens when the form is opened on such a theme.
    if (!byValue && FTheme)
        FTheme->SetLegendVisible(false);
    UpdateControls();
}

void TfKvVectorThemeEditor::ColorScaleClick()
{
    if (!FTheme)
        return;
    // The limits are brought up to date before the editor opens, so that it starts from the
    // theme's present values.
    FTheme->DetermineMinMaxValues();
    RunXYZPointsColorScaleEditor(this, FTheme, QStringLiteral("\\GeneralSettings"), [this] {
        // The callback fills the whole form from the theme again, so entries that were not applied
        // yet are replaced by the theme's values.
        InitControls();
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            if (TekKalvoraManager *mgr = g->KalvoraManager())
                mgr->ObjectChanged(FTheme);
    });
}

void TfKvVectorThemeEditor::SymbolsClick()
{
    if (!FTheme)
        return;
    TqmRegistry *reg = ProgramRegistry();
    const QString key = QStringLiteral("\\GeneralSettings");
    TfSymbolsEditor editor(this);
    editor.setWindowTitle(QStringLiteral("Symbol List Editor"));
    // Without a registry the current directory is used, and the same directory is the default when
    // no folder was stored yet.
    editor.SetLastDir(reg ? reg->GetValue(key, QStringLiteral("LastDirSymbols"), QDir::currentPath())
                          : QDir::currentPath());
    // The editor gets the theme's own symbol list, so its work does not pass through ReadControls.
    editor.SetSymbols(&FTheme->Symbols());
    editor.exec();
    // The folder is stored whichever way the editor was closed, since the result of exec is not
    // looked at.
    if (reg)
        reg->SetValue(key, QStringLiteral("LastDirSymbols"), editor.LastDir());
}

void TfKvVectorThemeEditor::AdvancedClick()
{
    // The material is edited outside this form, so the callback reloads the form. Otherwise the
    // next Apply would write the old colour and opacity back over the new ones.
    if (FTheme)
        RunXYZPointsMaterialEditor(this, FTheme, [this] { InitControls(); });
}

// ---------------------------------------------------------------- node grid

void TfKvVectorThemeEditor::RenumberNodes()
{
    NodeGridRenumber(sgNodes);
}

void TfKvVectorThemeEditor::NodesAdd()
{
    // The new row goes to the end. It has no cells yet, which ReadControls takes for an empty X
    // and so for the end of the nodes.
    sgNodes->insertRow(sgNodes->rowCount());
    RenumberNodes();
}

void TfKvVectorThemeEditor::NodesInsert()
{
    // The row goes above the current one. Without a current row the index is -1, which becomes 0,
    // so the new row is placed first.
    sgNodes->insertRow(std::max(sgNodes->currentRow(), 0));
    RenumberNodes();
}

void TfKvVectorThemeEditor::NodesDelete()
{
    // Without a current row nothing is removed. The row numbers are written again because the rows
    // below a removed one move up.
    if (sgNodes->currentRow() >= 0)
        sgNodes->removeRow(sgNodes->currentRow());
    RenumberNodes();
}

bool TfKvVectorThemeEditor::ImportNodes(const QString &AFileName)
{
    try {
        return NodeGridReadCsv(sgNodes, AFileName);
    } catch (const kv::EKvError &) {
        // Reading may have stopped after some rows were changed, so the rows are numbered again.
        // The error goes to the log, and the caller shows the message when it gets false, whether
        // from the reader or from here.
        LogCaught(QStringLiteral("TfKvVectorThemeEditor"), QStringLiteral("ImportNodes"));
        RenumberNodes();
        return false;
    }
}

bool TfKvVectorThemeEditor::ExportNodes(const QString &AFileName) const
{
    // What is written is the grid as it stands on the form, including edits that were not applied
    // to the theme yet.
    return NodeGridWriteCsv(sgNodes, AFileName);
}

// ---------------------------------------------------------------- registration

void InstallVectorThemeUi()
{
    // The registered function makes a new editor for each call and attaches the theme before
    // handing it over, so the caller gets a filled form. The editor has no parent and is deleted
    // when it is closed.
    KvObjectEditors().RegisterOf<TekKvVectorTheme>(QStringLiteral("TekKvVectorTheme"),
                                                   [](TekKvVectorTheme *AObject) -> QObject * {
                                                       auto *e = new TfKvVectorThemeEditor;
                                                       e->SetKvVectorTheme(AObject);
                                                       return e;
                                                   });
}
