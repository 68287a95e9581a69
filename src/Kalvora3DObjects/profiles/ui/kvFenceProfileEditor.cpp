/*
 * Builds the profile editor window, copies a profile into its controls and writes them back on
 * request. InitControls loads, ValidateInput checks and WriteControls stores; ApplyClick and
 * RefreshDataClick run the last two in that order and then update the profile's geometry, blanking
 * and views. FFilling marks changes made by the code itself, so that the change handlers ignore
 * them. FUpdateBlanking and FBitmapChanged remember user edits that need extra work at the next
 * apply. The methods reach the profile through KvFenceProfile(), which returns null once its guard
 * is gone, so they test it before use.
 */
#include "kvFenceProfileEditor.h"
#include "qmFontDialog.h"

#include "kvDatasetFrames.h"
#include "kvFenceProfile.h"
#include "kvFormatSettings.h"
#include "kvCoordUtils.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLabelFrames.h"
#include "kvLog.h"
#include "kvMaterialEditor.h"
#include "kvObjectEditors.h"
#include "kvSQLDialects.h"
#include "kvSourceADO.h"
#include "kvSqlConnection.h"
#include "kvUserQuestion.h"
#include "qmRegistry.h"
#include "qmStringGrid.h"
#include "qmTatukDialogs.h"
#include "scene/kvGLMaterial.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDomDocument>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Node cells keep the exact coordinate and the text it was shown as.
constexpr int ProfileExactRole = Qt::UserRole;
constexpr int ProfileShownRole = Qt::UserRole + 1;
// Buffer rows keep the index of their buffer entry.
constexpr int ProfileBufferIndexRole = Qt::UserRole + 2;

// Used both for writing cells and for reading them back. The two must agree, or a number the
// editor wrote itself would not parse.
QChar ProfileDecimalSeparator()
{
    return ProgramFormatSettings().DecimalSeparator;
}

// The box rounds to ADecimals and clamps to its range as soon as a value is set, and WriteControls
// stores what the box holds. An opacity of 0.333 is shown and written back as 0.33. The box has no
// parent here; the layout it is added to gives it one.
QDoubleSpinBox *ProfileSpin(double AMin, double AMax, double AStep, int ADecimals = 2)
{
    auto *e = new QDoubleSpinBox;
    e->setRange(AMin, AMax);
    e->setSingleStep(AStep);
    e->setDecimals(ADecimals);
    return e;
}

// The counterpart of ProfileFontStyles: both must use the same four style names. A name that is
// not among them is ignored.
QFont ProfileSettingsFont(const QString &AName, int ASize, const QStringList &AStyles)
{
    QFont f(AName, ASize);
    f.setBold(AStyles.contains(QStringLiteral("fsBold")));
    f.setItalic(AStyles.contains(QStringLiteral("fsItalic")));
    f.setUnderline(AStyles.contains(QStringLiteral("fsUnderline")));
    f.setStrikeOut(AStyles.contains(QStringLiteral("fsStrikeOut")));
    return f;
}

// A plain font gives an empty list, which ProfileSettingsFont turns back into a plain font.
QStringList ProfileFontStyles(const QFont &AFont)
{
    QStringList s;
    if (AFont.bold())
        s << QStringLiteral("fsBold");
    if (AFont.italic())
        s << QStringLiteral("fsItalic");
    if (AFont.underline())
        s << QStringLiteral("fsUnderline");
    if (AFont.strikeOut())
        s << QStringLiteral("fsStrikeOut");
    return s;
}

// An empty title is kept as one blank.
QString ProfileTitleText(const QString &AText)
{
    return AText.isEmpty() ? QStringLiteral(" ") : AText;
}

} // namespace

TfKvFenceProfileEditor::TfKvFenceProfileEditor(QWidget *AParent) : QWidget(AParent, Qt::Window)
{
    // Closing the window deletes it, so the destructor is the place where the layout is saved.
    // Nothing may use the editor after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("fKvFenceProfileEditor"));
    setWindowTitle(QStringLiteral("Profile"));
    // Must come first: the lines below and the registry read work on controls that are created
    // here.
    BuildControls();
    sgNodes->setColumnWidth(0, 40);
    sgNodes->setColumnWidth(1, 110);
    sgNodes->setColumnWidth(2, 110);
    sgBuffers->setColumnWidth(0, 250);
    sgBuffers->setColumnWidth(1, 90);
    // Read after the default widths are set, so that stored widths replace the defaults and a
    // first start keeps them.
    if (TqmRegistry *r = ProgramRegistry()) {
        r->GetValue(this);
        r->GetColWidths(this, QStringLiteral("NodesGrid"), sgNodes);
        r->GetColWidths(this, QStringLiteral("BuffersGrid"), sgBuffers);
    }
    // Set after the registry read, so the window opens on the General page whatever was selected
    // before.
    pcMain->setCurrentWidget(tsGeneral);
}

// The controls still exist at this point, because QWidget deletes its children only after this
// body has run. The profile is told of the closing only if it is still there.
TfKvFenceProfileEditor::~TfKvFenceProfileEditor()
{
    if (TqmRegistry *r = ProgramRegistry()) {
        r->SetValue(this);
        r->SetColWidths(this, QStringLiteral("NodesGrid"), sgNodes);
        r->SetColWidths(this, QStringLiteral("BuffersGrid"), sgBuffers);
    }
    if (TekKvFenceProfile *p = KvFenceProfile())
        p->OnBeforeEditorClose(this);
}

// Creates the pages in tab order and connects the signals last. Widgets are made without a parent
// and get one when their layout or tab takes them, so a control that is left out of every layout
// would have no owner.
void TfKvFenceProfileEditor::BuildControls()
{
    auto *main = new QVBoxLayout(this);
    pcMain = new QTabWidget(this);
    main->addWidget(pcMain);
    // Takes the member pointer by reference and sets it, then returns the same page so that the
    // layout can be built on it in one expression.
    auto page = [this](QWidget *&APage, const char *AName, const char *ACaption) {
        APage = new QWidget;
        APage->setObjectName(QString::fromLatin1(AName));
        pcMain->addTab(APage, QString::fromLatin1(ACaption));
        return APage;
    };

    // General
    auto *g = new QVBoxLayout(page(tsGeneral, "tsGeneral", "General"));
    auto *names = new QFormLayout;
    leName = new QLineEdit;
    names->addRow(QStringLiteral("Name:"), leName);
    mRemark = new QPlainTextEdit;
    mRemark->setMaximumHeight(60);
    names->addRow(QStringLiteral("Remark:"), mRemark);
    g->addLayout(names);
    cbVisible = new QCheckBox(QStringLiteral("Visible"));
    cbBlankingActive = new QCheckBox(QStringLiteral("Blanking Active"));
    g->addWidget(cbVisible);
    g->addWidget(cbBlankingActive);
    auto *gbFence = new QGroupBox(QStringLiteral("Fence"));
    auto *fence = new QFormLayout(gbFence);
    seTopElevation = ProfileSpin(-1e9, 1e9, 10);
    seBottomElevation = ProfileSpin(-1e9, 1e9, 10);
    fence->addRow(QStringLiteral("Top Elevation:"), seTopElevation);
    fence->addRow(QStringLiteral("Bottom Elevation:"), seBottomElevation);
    cbFenceVisible = new QCheckBox(QStringLiteral("Visible"));
    cbRoundedBuffers = new QCheckBox(QStringLiteral("Rounded Buffer Ends"));
    cbOutline = new QCheckBox(QStringLiteral("Outline"));
    cbHideCrossing = new QCheckBox(QStringLiteral("Hide Crossing"));
    cbSolidPolyline = new QCheckBox(QStringLiteral("Solid Layer At Polyline"));
    cbSolidBuffer = new QCheckBox(QStringLiteral("Solid Layer At Buffer"));
    for (QCheckBox *c : {cbFenceVisible, cbRoundedBuffers, cbOutline, cbHideCrossing, cbSolidPolyline, cbSolidBuffer})
        fence->addRow(c);
    g->addWidget(gbFence);
    auto *gbTopPlot = new QGroupBox(QStringLiteral("Top Plot"));
    auto *tp = new QGridLayout(gbTopPlot);
    cbTopPlotVisible = new QCheckBox(QStringLiteral("Visible"));
    cbTopPlotVisible->setObjectName(QStringLiteral("cbTopPlotVisible"));
    tp->addWidget(cbTopPlotVisible, 0, 0, 1, 3);
    tp->addWidget(new QLabel(QStringLiteral("Left")), 1, 1);
    tp->addWidget(new QLabel(QStringLiteral("Right")), 1, 2);
    tp->addWidget(new QLabel(QStringLiteral("Top:")), 2, 0);
    tp->addWidget(new QLabel(QStringLiteral("Bottom:")), 3, 0);
    seTopPlotLeftTop = ProfileSpin(-1e12, 1e12, 10);
    seTopPlotLeftBottom = ProfileSpin(-1e12, 1e12, 10);
    seTopPlotRightTop = ProfileSpin(-1e12, 1e12, 10);
    seTopPlotRightBottom = ProfileSpin(-1e12, 1e12, 10);
    tp->addWidget(seTopPlotLeftTop, 2, 1);
    tp->addWidget(seTopPlotRightTop, 2, 2);
    tp->addWidget(seTopPlotLeftBottom, 3, 1);
    tp->addWidget(seTopPlotRightBottom, 3, 2);
    cbTopPlotLeftLog = new QCheckBox(QStringLiteral("Log"));
    cbTopPlotRightLog = new QCheckBox(QStringLiteral("Log"));
    for (QCheckBox *c : {cbTopPlotLeftLog, cbTopPlotRightLog})
        c->setToolTip(QStringLiteral("Logarithm based 10 on axis"));
    tp->addWidget(cbTopPlotLeftLog, 4, 1);
    tp->addWidget(cbTopPlotRightLog, 4, 2);
    g->addWidget(gbTopPlot);
    g->addStretch();

    // Nodes
    auto *n = new QHBoxLayout(page(tsNodes, "tsNodes", "Nodes"));
    auto *nl = new QVBoxLayout;
    sgNodes = new TqmStringGrid;
    // One fixed column for the node number and one fixed row for the headings. Nodes therefore
    // start at grid row 1, and node i sits in row i + 1.
    sgNodes->SetColCount(3);
    sgNodes->SetRowCount(2);
    sgNodes->SetFixedCols(1);
    sgNodes->SetFixedRows(1);
    nl->addWidget(sgNodes, 1);
    auto *lengthRow = new QHBoxLayout;
    lengthRow->addWidget(new QLabel(QStringLiteral("Profile Length:")));
    lProfileLength = new QLabel;
    lengthRow->addWidget(lProfileLength);
    lengthRow->addStretch();
    nl->addLayout(lengthRow);
    n->addLayout(nl, 1);
    auto *nb = new QVBoxLayout;
    bAdd = new QPushButton(QStringLiteral("Add"));
    bInsert = new QPushButton(QStringLiteral("Insert"));
    bDelete = new QPushButton(QStringLiteral("Delete"));
    bImport = new QPushButton(QStringLiteral("Import..."));
    bExportCSV = new QPushButton(QStringLiteral("Export csv..."));
    bExportKML = new QPushButton(QStringLiteral("Export kml..."));
    bReverse = new QPushButton(QStringLiteral("Reverse"));
    for (QPushButton *b : {bAdd, bInsert, bDelete, bImport, bExportCSV, bExportKML, bReverse})
        nb->addWidget(b);
    nb->addStretch();
    n->addLayout(nb);

    // Handles
    auto *h = new QFormLayout(page(tsHandles, "tsHandles", "Handles"));
    cbEnableHandles = new QCheckBox(QStringLiteral("Enable Movement "));
    h->addRow(cbEnableHandles);
    seHandleSize = ProfileSpin(0, 1e7, 0.1);
    lHandleSize = new QLabel(QStringLiteral("Handle Radius:"));
    h->addRow(lHandleSize, seHandleSize);

    // Material
    auto *m = new QVBoxLayout(page(tsMaterial, "tsMaterial", "Material"));
    auto *gbDataset = new QGroupBox(QStringLiteral("Bitmap Dataset"));
    auto *d = new QVBoxLayout(gbDataset);
    frDatasetGraphic = new TfrKalvoraDataset;
    d->addWidget(frDatasetGraphic);
    m->addWidget(gbDataset);
    auto *gbMaterial = new QGroupBox(QStringLiteral("Properties"));
    auto *p = new QFormLayout(gbMaterial);
    seAlpha = ProfileSpin(0, 1, 0.1);
    lAlpha = new QLabel(QStringLiteral("Opacity:"));
    p->addRow(lAlpha, seAlpha);
    auto *colorRow = new QHBoxLayout;
    bColor = new QPushButton(QStringLiteral("Color"));
    pColor = new QLabel;
    pColor->setMinimumSize(40, 20);
    pColor->setFrameShape(QFrame::Box);
    // Without this the label would not paint its palette's window colour, which is how
    // SetPanelColor shows the chosen colour.
    pColor->setAutoFillBackground(true);
    // A QLabel has no clicked signal, so eventFilter watches it to make the colour field work like
    // the button beside it.
    pColor->installEventFilter(this);
    colorRow->addWidget(bColor);
    colorRow->addWidget(pColor);
    colorRow->addStretch();
    p->addRow(colorRow);
    bMaterial = new QPushButton(QStringLiteral("Advanced..."));
    p->addRow(bMaterial);
    m->addWidget(gbMaterial);
    auto *gbBitmap = new QGroupBox(QStringLiteral("Bitmap Position"));
    auto *bp = new QFormLayout(gbBitmap);
    seBitmapTop = ProfileSpin(-1e12, 1e12, 10);
    seBitmapLeft = ProfileSpin(-1e12, 1e12, 1000);
    seBitmapRigth = ProfileSpin(-1e12, 1e12, 1000);
    seBitmapBottom = ProfileSpin(-1e12, 1e12, 10);
    bp->addRow(QStringLiteral("Top"), seBitmapTop);
    bp->addRow(QStringLiteral("Left"), seBitmapLeft);
    bp->addRow(QStringLiteral("Right"), seBitmapRigth);
    bp->addRow(QStringLiteral("Bottom"), seBitmapBottom);
    // The step for the arrow buttons belongs to the editor, not to the profile: neither
    // InitControls nor WriteControls touches it.
    seBitmapMove = ProfileSpin(0, 1e12, 10);
    seBitmapMove->setValue(10);
    bp->addRow(QStringLiteral("Move"), seBitmapMove);
    auto *arrows = new QHBoxLayout;
    bBitmapUp = new QPushButton(QStringLiteral("\u2191"));
    bBitmapDown = new QPushButton(QStringLiteral("\u2193"));
    bBitmapLeft = new QPushButton(QStringLiteral("\u2190"));
    bBitmapRight = new QPushButton(QStringLiteral("\u2192"));
    // While this is checked, each arrow click applies the whole form at once. Unchecked, the
    // arrows only change the numbers.
    cbBitmapAuto = new QCheckBox(QStringLiteral("Auto"));
    cbBitmapAuto->setChecked(true);
    for (QWidget *w : std::initializer_list<QWidget *>{bBitmapUp, bBitmapDown, bBitmapLeft, bBitmapRight, cbBitmapAuto})
        arrows->addWidget(w);
    bp->addRow(arrows);
    m->addWidget(gbBitmap);
    m->addStretch();

    // Labels
    auto *l = new QVBoxLayout(page(tsLabels, "tsLabels", "Labels"));
    frFenceLabels = new TfrKalvoraLabelTop(tsLabels);
    l->addWidget(frFenceLabels);
    l->addStretch();

    // Buffers
    auto *b = new QVBoxLayout(page(tsBuffers, "tsBuffers", "Buffers"));
    sgBuffers = new TqmStringGrid;
    sgBuffers->SetColCount(2);
    sgBuffers->SetRowCount(2);
    // No column is fixed here. InitControlsBuffers makes the names in column 0 read-only cell by
    // cell.
    sgBuffers->SetFixedCols(0);
    sgBuffers->SetFixedRows(1);
    b->addWidget(sgBuffers, 1);
    auto *db = new QHBoxLayout;
    db->addWidget(new QLabel(QStringLiteral("Default Buffer Radius:")));
    seDefaultBuffer = ProfileSpin(0, 1e12, 10);
    db->addWidget(seDefaultBuffer);
    bDefaultBuffer = new QPushButton(QStringLiteral("Set All Buffers To Default"));
    db->addWidget(bDefaultBuffer);
    db->addStretch();
    b->addLayout(db);

    // Window
    auto *w = new QVBoxLayout(page(tsWindow, "tsWindow", "Window"));
    auto *gbWindow = new QGroupBox(QStringLiteral("Window"));
    auto *wf = new QFormLayout(gbWindow);
    cbWinVisible = new QCheckBox(QStringLiteral("Visible"));
    cbWinVisible->setObjectName(QStringLiteral("cbWinVisible"));
    cbWinScaleFixed = new QCheckBox(QStringLiteral("Fixed Scale"));
    wf->addRow(cbWinVisible);
    wf->addRow(cbWinScaleFixed);
    seWinScaleValue = ProfileSpin(1, 1e6, 1);
    seWinScalePPU = ProfileSpin(0, 1e6, 0.1);
    lWinScaleValue = new QLabel(QStringLiteral("Vertical Scale:"));
    lWinScalePPU = new QLabel(QStringLiteral("Pixels Per Unit:"));
    wf->addRow(lWinScaleValue, seWinScaleValue);
    wf->addRow(lWinScalePPU, seWinScalePPU);
    w->addWidget(gbWindow);
    auto *gbDrawing = new QGroupBox(QStringLiteral("Drawing"));
    auto *df = new QVBoxLayout(gbDrawing);
    cbWinShowNodes = new QCheckBox(QStringLiteral("Profile Nodes"));
    cbWinShowCrossPro = new QCheckBox(QStringLiteral("Crossing Profiles"));
    cbWinShowScale = new QCheckBox(QStringLiteral("Scale"));
    cbChartGridBottom = new QCheckBox(QStringLiteral("Vertical Grid Lines"));
    cbChartGridLeft = new QCheckBox(QStringLiteral("Horizontal Grid Lines"));
    cbWinShowCrossReg = new QCheckBox(QStringLiteral("Crossing Regions"));
    cbWinCameraBitmap = new QCheckBox(QStringLiteral("Camera Bitmap"));
    cbWinCameraBitmap->setToolTip(QStringLiteral("Draw Vector themes and other 3D objects. Uses largest buffer"));
    // Hidden and disabled, yet still loaded by InitControls and stored by WriteControls, so the
    // profile's value passes through an edit unchanged. The check set here lasts only until a
    // profile is loaded.
    cbWinCameraBitmap->setVisible(false);
    cbWinCameraBitmap->setEnabled(false);
    cbWinCameraBitmap->setChecked(true);
    for (QCheckBox *c : {cbWinShowNodes, cbWinShowCrossPro, cbWinShowScale, cbChartGridBottom, cbChartGridLeft,
                         cbWinShowCrossReg, cbWinCameraBitmap})
        df->addWidget(c);
    w->addWidget(gbDrawing);
    auto *gbNav = new QGroupBox(QStringLiteral("Navigation (Movable profiles with two nodes)"));
    auto *nf = new QFormLayout(gbNav);
    seWinOffset = ProfileSpin(0, 1e9, 10);
    seWinSlide = ProfileSpin(0, 1e9, 10);
    seWinRotate = ProfileSpin(-180, 180, 5);
    seWinElevate = ProfileSpin(0, 1e9, 5);
    seWinExpandHoriz = ProfileSpin(0, 1e9, 50);
    seWinExpandVert = ProfileSpin(0, 1e9, 5);
    nf->addRow(QStringLiteral("Offset (Fwrd/Back):"), seWinOffset);
    nf->addRow(QStringLiteral("Slide (Left/Right):"), seWinSlide);
    nf->addRow(QStringLiteral("Rotate (Left/Right):"), seWinRotate);
    nf->addRow(QStringLiteral("Elevate (Up/Dn):"), seWinElevate);
    nf->addRow(QStringLiteral("Expand Horiz.:"), seWinExpandHoriz);
    nf->addRow(QStringLiteral("Expand Vert.:"), seWinExpandVert);
    w->addWidget(gbNav);
    auto *gbOrtho = new QGroupBox(QStringLiteral("Orthogonal Profile and Buffer (Shown as the red dotted lines)"));
    auto *of = new QFormLayout(gbOrtho);
    cbOrthoVisible = new QCheckBox(QStringLiteral("Visible"));
    cbOrthoFixedBuffer = new QCheckBox(QStringLiteral("Fixed Buffer"));
    seOrthoBufferFixed = ProfileSpin(1, 1e9, 10);
    lOrthoBufferFixed = new QLabel(QStringLiteral("Buffer:"));
    of->addRow(cbOrthoVisible);
    of->addRow(cbOrthoFixedBuffer);
    of->addRow(lOrthoBufferFixed, seOrthoBufferFixed);
    w->addWidget(gbOrtho);
    w->addStretch();

    // Axes and titles
    auto *t = new QVBoxLayout(page(tsTitles, "tsTitles", "Axes and Titles"));
    auto *gbMainTitle = new QGroupBox(QStringLiteral("Main Title"));
    auto *mt = new QHBoxLayout(gbMainTitle);
    bTitleFont = new QPushButton(QStringLiteral("Title Font..."));
    mt->addWidget(bTitleFont);
    mt->addStretch();
    t->addWidget(gbMainTitle);
    auto *gbTitles = new QGroupBox(QStringLiteral("Axes Titles"));
    auto *tf = new QGridLayout(gbTitles);
    eTopTitle = new QLineEdit;
    cbAxeEasting = new QCheckBox(QStringLiteral("Show Easting on Top Axis"));
    cbAxeNorthing = new QCheckBox(QStringLiteral("Show Northing on Top Axis"));
    tf->addWidget(new QLabel(QStringLiteral("Top Axis Title: ")), 0, 0);
    tf->addWidget(eTopTitle, 0, 1);
    tf->addWidget(cbAxeEasting, 1, 0, 1, 2);
    tf->addWidget(cbAxeNorthing, 2, 0, 1, 2);
    chLeftTitle = new QCheckBox(QStringLiteral("Left Axis Title:"));
    eLeftTitle = new QLineEdit;
    chBottomTitle = new QCheckBox(QStringLiteral("Bottom Axis Title:"));
    eBottomTitle = new QLineEdit;
    cbTopPlotLeftTitle = new QCheckBox(QStringLiteral("Top Plot Left Axis Title:"));
    eTopPlotLeftTitle = new QLineEdit;
    cbTopPlotRightTitle = new QCheckBox(QStringLiteral("Top Plot Right Axis Title:"));
    eTopPlotRightTitle = new QLineEdit;
    // Rows 0 to 2 hold the top axis title and its two check boxes. The four pairs take rows 3 to
    // 6, and the font button lands in row 7. The increment stands in the second call so that box
    // and edit share a row.
    int row = 3;
    for (auto [box, edit] :
         {std::pair{chLeftTitle, eLeftTitle}, std::pair{chBottomTitle, eBottomTitle},
          std::pair{cbTopPlotLeftTitle, eTopPlotLeftTitle}, std::pair{cbTopPlotRightTitle, eTopPlotRightTitle}}) {
        tf->addWidget(box, row, 0);
        tf->addWidget(edit, row++, 1);
    }
    bAxisFont = new QPushButton(QStringLiteral("Axes Font..."));
    tf->addWidget(bAxisFont, row, 0);
    t->addWidget(gbTitles);
    t->addStretch();

    // Buttons
    auto *buttons = new QHBoxLayout;
    bRefreshData = new QPushButton(QStringLiteral("Refresh Data..."));
    bOK = new QPushButton(QStringLiteral("OK"));
    bOK->setDefault(true);
    bApply = new QPushButton(QStringLiteral("Apply"));
    bClose = new QPushButton(QStringLiteral("Close"));
    buttons->addStretch();
    for (QPushButton *bt : {bOK, bApply, bClose, bRefreshData})
        buttons->addWidget(bt);
    main->addLayout(buttons);

    connect(bOK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(bApply, &QPushButton::clicked, this, [this] { ApplyClick(); });
    connect(bClose, &QPushButton::clicked, this, [this] { close(); });
    connect(bRefreshData, &QPushButton::clicked, this, [this] { RefreshDataClick(); });
    connect(bAdd, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(bInsert, &QPushButton::clicked, this, [this] { InsertClick(); });
    connect(bDelete, &QPushButton::clicked, this, [this] { DeleteClick(); });
    connect(bReverse, &QPushButton::clicked, this, [this] { ReverseClick(); });
    connect(bImport, &QPushButton::clicked, this, [this] { ImportClick(); });
    connect(bExportCSV, &QPushButton::clicked, this, [this] { ExportCSVClick(); });
    connect(bExportKML, &QPushButton::clicked, this, [this] { ExportKMLClick(); });
    connect(bColor, &QPushButton::clicked, this, [this] { ColorClick(); });
    connect(bMaterial, &QPushButton::clicked, this, [this] { MaterialClick(); });
    connect(bDefaultBuffer, &QPushButton::clicked, this, [this] { DefaultBuffersClick(); });
    connect(bTitleFont, &QPushButton::clicked, this, [this] { FontClick(true); });
    connect(bAxisFont, &QPushButton::clicked, this, [this] { FontClick(false); });
    connect(bBitmapUp, &QPushButton::clicked, this, [this] { MoveBitmap(0, 1); });
    connect(bBitmapDown, &QPushButton::clicked, this, [this] { MoveBitmap(0, -1); });
    connect(bBitmapLeft, &QPushButton::clicked, this, [this] { MoveBitmap(-1, 0); });
    connect(bBitmapRight, &QPushButton::clicked, this, [this] { MoveBitmap(1, 0); });
    // The signal also fires when code sets a cell, so only changes made outside a fill count as
    // edits that need new blanking.
    connect(sgNodes, &QTableWidget::itemChanged, this, [this] {
        if (!FFilling)
            FUpdateBlanking = true;
    });
    // Goes to a handler of its own because an edited buffer may have to be copied to other rows.
    connect(sgBuffers, &QTableWidget::cellChanged, this, [this](int ARow, int ACol) { BufferCellChanged(ARow, ACol); });
    // These options affect the blanking. The clicked signal comes from user clicks and not from
    // setChecked, so loading a profile does not raise it.
    for (QCheckBox *c : {cbBlankingActive, cbSolidPolyline, cbRoundedBuffers})
        connect(c, &QCheckBox::clicked, this, [this] {
            if (!FFilling)
                FUpdateBlanking = true;
        });
    // Here toggled is used on purpose: it also fires when InitControls changes a box, so the
    // dependent controls follow either way.
    for (QCheckBox *c : {cbEnableHandles, cbWinScaleFixed, cbOrthoFixedBuffer, cbAxeEasting, cbAxeNorthing, chLeftTitle,
                         chBottomTitle, cbTopPlotLeftTitle, cbTopPlotRightTitle})
        connect(c, &QCheckBox::toggled, this, [this] { EnableControls(); });
    // Acts on the profile at once and does not wait for Apply. WriteControls therefore leaves this
    // box out.
    connect(cbWinVisible, &QCheckBox::clicked, this, [this](bool AOn) {
        if (TekKvFenceProfile *pr = KvFenceProfile(); pr && !FFilling)
            pr->SetProfileWindowVisible(AOn);
    });
    // Only notes the change. The data is read again when the user agrees to it in WriteControls or
    // presses Refresh Data.
    connect(frDatasetGraphic, &TfrKalvoraDataset::OnChange, this, [this] {
        if (!FFilling)
            FBitmapChanged = true;
    });
}

// The raw pointer is handed out only while the guard is set. Use this method and not
// FKvFenceProfile, since the window can stay open after its profile is gone.
TekKvFenceProfile *TfKvFenceProfileEditor::KvFenceProfile() const
{
    return FProfileGuard ? FKvFenceProfile : nullptr;
}

// The guard must be set before InitControls, which reaches the profile through it. With a null
// Value the controls keep what they showed.
void TfKvFenceProfileEditor::SetKvFenceProfile(TekKvFenceProfile *Value)
{
    FKvFenceProfile = Value;
    FProfileGuard = Value ? Value->BlankerObject() : nullptr;
    InitControls();
}

// FColor is the value that WriteControls stores; the label only displays it. Change the colour
// through this method so that the two stay equal.
void TfKvFenceProfileEditor::SetPanelColor(TColor AColor)
{
    FColor = AColor;
    QPalette pal = pColor->palette();
    pal.setColor(QPalette::Window, kv::toQColor(AColor));
    pColor->setPalette(pal);
}

// Loads the whole profile into the controls and thereby drops any edit not yet applied. It also
// resets the two change flags, so a caller that wants one set must do so afterwards.
void TfKvFenceProfileEditor::InitControls()
{
    TekKvFenceProfile *pr = KvFenceProfile();
    if (!pr)
        return;
    // Stays set until the last control is filled, so that the change handlers take nothing below
    // for a user edit.
    FFilling = true;
    const TekKvFenceProfile::TSettings &s = pr->Settings();
    leName->setText(pr->DisplayName());
    cbVisible->setChecked(pr->Visible());
    cbBlankingActive->setChecked(pr->BlankingActive());
    mRemark->setPlainText(pr->Remark());
    seTopElevation->setValue(pr->Top());
    seBottomElevation->setValue(pr->Bottom());
    cbFenceVisible->setChecked(pr->FenceVisible());
    cbRoundedBuffers->setChecked(s.RoundedBuffers);
    cbOutline->setChecked(pr->OutlineVisible());
    cbHideCrossing->setChecked(pr->HideCrossing());
    cbSolidPolyline->setChecked(s.SolidPolyline);
    cbSolidBuffer->setChecked(s.SolidBuffer);
    cbTopPlotVisible->setChecked(s.TopPlotVisible);
    seTopPlotLeftTop->setValue(s.TopPlotLeftTop);
    seTopPlotLeftBottom->setValue(s.TopPlotLeftBottom);
    seTopPlotRightTop->setValue(s.TopPlotRightTop);
    seTopPlotRightBottom->setValue(s.TopPlotRightBottom);
    cbTopPlotLeftLog->setChecked(s.TopPlotLeftLog);
    cbTopPlotRightLog->setChecked(s.TopPlotRightLog);
    // This call and the one for the buffers save and restore FFilling instead of clearing it, so
    // the rest of the load is still covered when they return.
    InitControlsNodes();
    cbEnableHandles->setChecked(pr->HandlesVisible());
    seHandleSize->setValue(pr->HandlesSize());
    const TGLMaterial &m = pr->GLFreeform()->Material();
    // One material value feeds two controls: red, green and blue go to the colour field, alpha to
    // the opacity box. WriteControls joins them again.
    const osg::Vec4 diffuse = m.FrontProperties().Diffuse();
    SetPanelColor(kv::fromQColor(QColor::fromRgbF(diffuse.r(), diffuse.g(), diffuse.b())));
    seAlpha->setValue(diffuse.a());
    // The opacity can be edited only in the transparency blending mode. The mode itself is changed
    // in the material editor, and MaterialClick reloads the controls after it.
    seAlpha->setEnabled(m.BlendingMode() == TBlendingMode::bmTransparency);
    lAlpha->setEnabled(seAlpha->isEnabled());
    frDatasetGraphic->InitControls(pr->GraphicDatasetName(), TekKvDatasetType::dstGraphic);
    // Left and right both 0 count as no position set, and the bitmap is then offered the whole
    // fence. With a length of 1200, top 100 and bottom -100 the boxes show left 0, right 1200, top
    // 100 and bottom -100.
    if (s.BitmapLeft == 0 && s.BitmapRigth == 0) {
        seBitmapBottom->setValue(pr->Bottom());
        seBitmapTop->setValue(pr->Top());
        seBitmapLeft->setValue(0);
        seBitmapRigth->setValue(pr->GetLengthFence());
    } else {
        seBitmapBottom->setValue(s.BitmapBottom);
        seBitmapTop->setValue(s.BitmapTop);
        seBitmapLeft->setValue(s.BitmapLeft);
        seBitmapRigth->setValue(s.BitmapRigth);
    }
    // The frame needs its settings before its own InitControls runs. WriteControls has them read
    // back through the frame's ReadControls.
    frFenceLabels->Settings = pr->LabelSettings();
    frFenceLabels->InitControls();
    seDefaultBuffer->setValue(pr->GetDefaultBuffer());
    InitControlsBuffers();
    cbWinVisible->setChecked(pr->GetProfileWindowVisible());
    cbWinScaleFixed->setChecked(s.WinScaleFixed);
    seWinScaleValue->setValue(s.WinScaleValue);
    seWinScalePPU->setValue(s.WinScalePPU);
    cbWinShowNodes->setChecked(s.WinShowNodes);
    cbWinShowCrossPro->setChecked(s.WinShowCrossPro);
    cbWinShowScale->setChecked(s.WinShowScale);
    cbChartGridBottom->setChecked(s.ChartGridBottom);
    cbChartGridLeft->setChecked(s.ChartGridLeft);
    cbWinShowCrossReg->setChecked(s.WinShowCrossReg);
    cbWinCameraBitmap->setChecked(s.WinCameraBitmap);
    seWinOffset->setValue(s.WinOffset);
    seWinSlide->setValue(s.WinSlide);
    seWinRotate->setValue(s.WinRotate);
    seWinElevate->setValue(s.WinElevate);
    seWinExpandHoriz->setValue(s.WinExpandHoriz);
    seWinExpandVert->setValue(s.WinExpandVert);
    cbOrthoVisible->setChecked(s.OrthoVisible);
    cbOrthoFixedBuffer->setChecked(s.OrthoFixedBuffer);
    seOrthoBufferFixed->setValue(s.OrthoBufferFixed);
    // No control on the page shows the fonts. They wait in these two members, where FontClick
    // changes them and WriteControls picks them up.
    FTitleFont = ProfileSettingsFont(s.TitleFontName, s.TitleFontSize, s.TitleFontStyles);
    FAxisFont = ProfileSettingsFont(s.AxisFontName, s.AxisFontSize, s.AxisFontStyles);
    eTopTitle->setText(s.TopTitle);
    cbAxeEasting->setChecked(s.AxeEasting);
    cbAxeNorthing->setChecked(s.AxeNorthing);
    chLeftTitle->setChecked(s.UseLeftTitle);
    eLeftTitle->setText(s.LeftTitle);
    chBottomTitle->setChecked(s.UseBottomTitle);
    eBottomTitle->setText(s.BottomTitle);
    cbTopPlotLeftTitle->setChecked(s.UseTopPlotLeftTitle);
    eTopPlotLeftTitle->setText(s.TopPlotLeftTitle);
    cbTopPlotRightTitle->setChecked(s.UseTopPlotRightTitle);
    eTopPlotRightTitle->setText(s.TopPlotRightTitle);
    // Called directly because toggled fires only on a change: a box that already had the right
    // state would not have updated its dependent controls.
    EnableControls();
    FFilling = false;
    // Controls and profile now agree, so nothing is pending.
    FUpdateBlanking = false;
    FBitmapChanged = false;
}

// Only greys controls out. Their values remain, and WriteControls stores them even while they are
// disabled.
void TfKvFenceProfileEditor::EnableControls()
{
    const bool handles = cbEnableHandles->isChecked();
    seHandleSize->setEnabled(handles);
    lHandleSize->setEnabled(handles);
    const bool fixed = cbWinScaleFixed->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{seWinScaleValue, seWinScalePPU, lWinScaleValue, lWinScalePPU})
        w->setEnabled(fixed);
    seOrthoBufferFixed->setEnabled(cbOrthoFixedBuffer->isChecked());
    lOrthoBufferFixed->setEnabled(cbOrthoFixedBuffer->isChecked());
    // The top axis title is for the coordinate axis, so either of the two coordinate boxes is
    // enough to enable it.
    eTopTitle->setEnabled(cbAxeEasting->isChecked() || cbAxeNorthing->isChecked());
    eLeftTitle->setEnabled(chLeftTitle->isChecked());
    eBottomTitle->setEnabled(chBottomTitle->isChecked());
    eTopPlotLeftTitle->setEnabled(cbTopPlotLeftTitle->isChecked());
    eTopPlotRightTitle->setEnabled(cbTopPlotRightTitle->isChecked());
}

// Shows the nodes the profile holds, with three decimals. The length below the grid also comes
// from the profile, so it does not follow cell edits until they are applied and loaded again.
void TfKvFenceProfileEditor::InitControlsNodes()
{
    TekKvFenceProfile *pr = KvFenceProfile();
    if (!pr)
        return;
    // The old value is put back at the end, because this method runs both inside InitControls and
    // possibly on its own.
    const bool wasFilling = FFilling;
    FFilling = true;
    const TqmCoords *nodes = pr->FenceNodes();
    std::vector<std::pair<double, double>> rows;
    rows.reserve(std::size_t(nodes->Count()));
    for (int i = 0; i < nodes->Count(); ++i)
        rows.emplace_back((*nodes)[i]->Easting(), (*nodes)[i]->Northing());
    FillNodeRows(rows, 3);
    lProfileLength->setText(FloatToStrFixed(pr->GetLengthFence(), 3, ProfileDecimalSeparator()));
    FFilling = wasFilling;
}

// Replaces all node rows of the grid without touching the profile. ADecimals affects only the
// text, since each cell keeps its exact value as well.
void TfKvFenceProfileEditor::FillNodeRows(const std::vector<std::pair<double, double>> &ARows, int ADecimals)
{
    const bool wasFilling = FFilling;
    FFilling = true;
    // The grid keeps at least one row below the heading: five nodes give six rows, and no nodes
    // give two, the second one blank.
    sgNodes->SetRowCount(1 + std::max<int>(1, int(ARows.size())));
    sgNodes->SetFixedRows(1);
    // The remaining row may still hold the text of an earlier fill, so it is cleared.
    if (ARows.empty()) {
        sgNodes->SetCells(1, 1, QString());
        sgNodes->SetCells(2, 1, QString());
    }
    for (std::size_t i = 0; i < ARows.size(); ++i) {
        SetNodeCell(1, int(i) + 1, ARows[i].first, ADecimals);
        SetNodeCell(2, int(i) + 1, ARows[i].second, ADecimals);
    }
    NumberNodeRows();
    // NumberNodeRows has just numbered row 1 too. Without a node there is nothing to count, so the
    // number is removed again.
    if (ARows.empty())
        sgNodes->SetCells(0, 1, QString());
    FFilling = wasFilling;
}

// Rewrites headings and numbers from the current row count. Call it after a row was inserted
// directly into the grid, as InsertClick does.
void TfKvFenceProfileEditor::NumberNodeRows()
{
    const bool wasFilling = FFilling;
    FFilling = true;
    sgNodes->SetCells(0, 0, QStringLiteral("Node"));
    sgNodes->SetCells(1, 0, QStringLiteral("Easting"));
    sgNodes->SetCells(2, 0, QStringLiteral("Northing"));
    for (int row = 1; row < sgNodes->RowCount(); ++row)
        sgNodes->SetCells(0, row, QString::number(row));
    FFilling = wasFilling;
}

void TfKvFenceProfileEditor::SetNodeCell(int ACol, int ARow, double AValue, int ADecimals)
{
    const QString text = FloatToStrFixed(AValue, ADecimals, ProfileDecimalSeparator());
    sgNodes->SetCells(ACol, ARow, text);
    // The item is fetched after the text is set, and the data is skipped if there is none.
    if (QTableWidgetItem *it = sgNodes->item(ARow, ACol)) {
        it->setData(ProfileExactRole, AValue);
        it->setData(ProfileShownRole, text);
    }
}

// Gives the exact number for an untouched cell and parses the text of an edited one. This way,
// applying an unchanged form does not round the nodes to the decimals shown.
bool TfKvFenceProfileEditor::ReadNodeCell(int ACol, int ARow, double &AValue) const
{
    const QString text = sgNodes->Cells(ACol, ARow);
    if (const QTableWidgetItem *it = sgNodes->item(ARow, ACol)) {
        const QVariant shown = it->data(ProfileShownRole);
        // A cell still showing 1234.568 returns 1234.56789. If the user typed 1234.57, the text
        // differs from the stored copy and 1234.57 is parsed. An empty cell fails and returns
        // false.
        if (shown.isValid() && shown.toString() == text) {
            AValue = it->data(ProfileExactRole).toDouble();
            return true;
        }
    }
    return TryStrToFloat(text.trimmed(), AValue, ProfileDecimalSeparator());
}

// Brings the profile's buffer list up to date and shows one row for each entry. Each row carries
// the index of its entry, which links the grid to the list when cells are edited, checked and
// stored.
void TfKvFenceProfileEditor::InitControlsBuffers()
{
    TekKvFenceProfile *pr = KvFenceProfile();
    if (!pr)
        return;
    const bool wasFilling = FFilling;
    FFilling = true;
    // Must run before the list is read: the row count and the indexes below have to match the
    // updated entries.
    pr->UpdateBufferInfos();
    const TekKvBufferInfos *infos = pr->BufferInfosRead();
    sgBuffers->SetRowCount(1 + std::max(1, infos->Count()));
    sgBuffers->SetFixedRows(1);
    sgBuffers->SetCells(0, 0, QStringLiteral("Object"));
    sgBuffers->SetCells(1, 0, QStringLiteral("Buffer"));
    if (infos->Count() == 0) {
        sgBuffers->SetCells(0, 1, QString());
        sgBuffers->SetCells(1, 1, QString());
    }
    for (int i = 0; i < infos->Count(); ++i) {
        const TekKvBufferInfo *info = infos->Items(i);
        sgBuffers->SetCells(0, i + 1, info->DisplayName());
        sgBuffers->SetCells(1, i + 1, FloatToStrFixed(info->Buffer(), 2, ProfileDecimalSeparator()));
        // The index sits on the name cell in column 0, so code that starts from a buffer cell has
        // to look there for it.
        if (QTableWidgetItem *it = sgBuffers->item(i + 1, 0)) {
            it->setData(ProfileBufferIndexRole, i);
            // The name comes from the linked object and is not edited here. The user can change
            // only the radius.
            it->setFlags(it->flags() & ~(Qt::ItemIsEditable | Qt::ItemIsSelectable));
        }
    }
    FFilling = wasFilling;
}

// Unlike node cells, buffer cells keep no exact number. The text with its two decimals is the
// value.
bool TfKvFenceProfileEditor::ReadBufferCell(int ARow, double &AValue) const
{
    return TryStrToFloat(sgBuffers->Cells(1, ARow).trimmed(), AValue, ProfileDecimalSeparator());
}

// Copies an edited radius to every row whose entry has the same link. If rows 1 and 3 share a
// link, typing 50 in row 1 also writes 50 in row 3.
void TfKvFenceProfileEditor::BufferCellChanged(int ARow, int ACol)
{
    // Ignores cells set by code, the name column and the heading row.
    if (FFilling || ACol != 1 || ARow < 1)
        return;
    FUpdateBlanking = true;
    TekKvFenceProfile *pr = KvFenceProfile();
    if (!pr)
        return;
    const TekKvBufferInfos *infos = pr->BufferInfosRead();
    const QTableWidgetItem *it = sgBuffers->item(ARow, 0);
    if (!it || !it->data(ProfileBufferIndexRole).isValid())
        return;
    // The index dates from the last fill, so it is checked against the current list. An entry with
    // a null link shares its buffer with no other, and there is nothing to copy.
    const int index = it->data(ProfileBufferIndexRole).toInt();
    if (index < 0 || index >= infos->Count() || infos->Items(index)->BufferLinkID().isNull())
        return;
    // Objects that share a link share the buffer.
    const QUuid link = infos->Items(index)->BufferLinkID();
    // The text is copied as typed, without parsing. A wrong number spreads too and is reported
    // later by ValidateInput.
    const QString text = sgBuffers->Cells(1, ARow);
    // Each SetCells below raises cellChanged again. Without the flag, the copied rows would call
    // this handler in turn and start copying back.
    FFilling = true;
    for (int row = 1; row < sgBuffers->RowCount(); ++row) {
        const QTableWidgetItem *other = sgBuffers->item(row, 0);
        if (row == ARow || !other || !other->data(ProfileBufferIndexRole).isValid())
            continue;
        const int i = other->data(ProfileBufferIndexRole).toInt();
        if (i >= 0 && i < infos->Count() && infos->Items(i)->BufferLinkID() == link)
            sgBuffers->SetCells(1, row, text);
    }
    FFilling = false;
}

// The page is changed first, so that the faulty value is in view behind the message. A null APage
// leaves the current page.
void TfKvFenceProfileEditor::ShowError(QWidget *APage, const QString &AText)
{
    if (APage)
        pcMain->setCurrentWidget(APage);
    AskUser(AText, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
}

// Stops at the first problem, shows it and returns false. Run it before WriteControls, which
// reports nothing and just leaves out rows it cannot read.
bool TfKvFenceProfileEditor::ValidateInput()
{
    for (int row = 1; row < sgNodes->RowCount(); ++row) {
        double x = 0, y = 0;
        if (!ReadNodeCell(1, row, x) || !ReadNodeCell(2, row, y)) {
            ShowError(tsNodes, QStringLiteral("Invalid node value: ") + sgNodes->Cells(0, row)
                                   + QStringLiteral(" (row ") + QString::number(row) + QLatin1Char(')'));
            return false;
        }
    }
    for (int row = 1; row < sgBuffers->RowCount(); ++row) {
        const QTableWidgetItem *it = sgBuffers->item(row, 0);
        if (!it || !it->data(ProfileBufferIndexRole).isValid())
            continue; // the empty row of a profile without buffers
        double v = 0;
        if (!ReadBufferCell(row, v)) {
            ShowError(tsBuffers, QStringLiteral("Invalid buffer radius value: ") + sgBuffers->Cells(0, row)
                                     + QStringLiteral(" (row ") + QString::number(row) + QLatin1Char(')'));
            return false;
        }
    }
    // On a logarithmic axis only negative limits are refused; 0 passes. The check is made whether
    // or not the top plot is visible.
    if (cbTopPlotLeftLog->isChecked() && (seTopPlotLeftTop->value() < 0 || seTopPlotLeftBottom->value() < 0)) {
        ShowError(tsGeneral, QStringLiteral("Top and Bottom value of Left axis should be greater or equal to 0"));
        return false;
    }
    if (cbTopPlotRightLog->isChecked() && (seTopPlotRightTop->value() < 0 || seTopPlotRightBottom->value() < 0)) {
        ShowError(tsGeneral, QStringLiteral("Top and Bottom value of Right axis should be greater or equal to 0"));
        return false;
    }
    // Equal limits pass, so an axis left at 0 and 0 does not block the form.
    if (seTopPlotLeftBottom->value() > seTopPlotLeftTop->value()) {
        ShowError(tsGeneral, QStringLiteral("Top value should be greater than Bottom value on Left axis"));
        return false;
    }
    if (seTopPlotRightBottom->value() > seTopPlotRightTop->value()) {
        ShowError(tsGeneral, QStringLiteral("Top value should be greater than Bottom value on Right axis"));
        return false;
    }
    // The bitmap position matters only with a dataset chosen. Here the limits must differ: a top
    // of 100 with a bottom of 100 is refused, as the picture would have no height.
    if (!frDatasetGraphic->GetDatasetName().isEmpty()) {
        if (seBitmapBottom->value() >= seBitmapTop->value()) {
            ShowError(tsMaterial, QStringLiteral("Bitmap top position must be greater than bottom position"));
            seBitmapTop->setFocus();
            return false;
        }
        if (seBitmapLeft->value() >= seBitmapRigth->value()) {
            ShowError(tsMaterial, QStringLiteral("Bitmap right position must be greater than left position"));
            seBitmapRigth->setFocus();
            return false;
        }
    }
    return true;
}

// Copies the controls into the profile without checking them. Two boxes are missing here on
// purpose: blanking is switched by UpdateBlanking, and the visibility of the profile window by its
// own click handler. Geometry and views are not updated here; the caller does that afterwards.
// RefreshDataClick passes false, since it reads the data again anyway and the question would be
// pointless.
void TfKvFenceProfileEditor::WriteControls(bool AAskBitmapRefresh)
{
    TekKvFenceProfile *pr = KvFenceProfile();
    if (!pr)
        return;
    TekKvFenceProfile::TSettings &s = pr->Settings();
    pr->SetDisplayName(leName->text());
    pr->SetVisible(cbVisible->isChecked());
    pr->SetOutlineVisible(cbOutline->isChecked());
    s.RoundedBuffers = cbRoundedBuffers->isChecked();
    pr->SetHideCrossing(cbHideCrossing->isChecked());
    s.SolidPolyline = cbSolidPolyline->isChecked();
    s.SolidBuffer = cbSolidBuffer->isChecked();
    // The remark is cut to its first 255 characters; longer text is dropped without a message.
    pr->SetRemark(mRemark->toPlainText().left(255));
    s.TopPlotVisible = cbTopPlotVisible->isChecked();
    s.TopPlotLeftTop = seTopPlotLeftTop->value();
    s.TopPlotLeftBottom = seTopPlotLeftBottom->value();
    s.TopPlotRightTop = seTopPlotRightTop->value();
    s.TopPlotRightBottom = seTopPlotRightBottom->value();
    s.TopPlotLeftLog = cbTopPlotLeftLog->isChecked();
    s.TopPlotRightLog = cbTopPlotRightLog->isChecked();
    pr->SetTop(seTopElevation->value());
    pr->SetBottom(seBottomElevation->value());
    pr->SetFenceVisible(cbFenceVisible->isChecked());
    // The node list is rebuilt from the grid, always with elevation 0. Node objects taken from the
    // list before this call must not be used after it.
    TqmCoords *nodes = pr->FenceNodes();
    nodes->Clear();
    for (int row = 1; row < sgNodes->RowCount(); ++row) {
        double x = 0, y = 0;
        // ReadNodeCell returns the exact value of untouched cells, so storing unchanged rows keeps
        // their full precision.
        if (ReadNodeCell(1, row, x) && ReadNodeCell(2, row, y))
            nodes->AddNew(x, y, 0);
    }
    pr->SetHandlesVisible(cbEnableHandles->isChecked());
    pr->SetHandlesSize(seHandleSize->value());
    // The opacity becomes the alpha of the diffuse colour. Both are written together, as
    // InitControls took them from the same value.
    TGLMaterial &m = pr->GLFreeform()->Material();
    const QColor c = kv::toQColor(FColor);
    m.FrontProperties().SetDiffuse(
        osg::Vec4(float(c.redF()), float(c.greenF()), float(c.blueF()), float(seAlpha->value())));
    pr->SetGraphicDatasetName(frDatasetGraphic->GetDatasetName());
    // The default radius is a setting of the program, not of this profile, so it goes to the
    // registry. Existing buffers change only through the rows below.
    if (TqmRegistry *r = ProgramRegistry())
        r->SetValue(TekKalvoraGlobal::GeneralSettingsKey(), QStringLiteral("DefaultBuffer"), seDefaultBuffer->value());
    TekKvBufferInfos *infos = pr->BufferInfos();
    for (int row = 1; row < sgBuffers->RowCount(); ++row) {
        const QTableWidgetItem *it = sgBuffers->item(row, 0);
        double v = 0;
        if (!it || !it->data(ProfileBufferIndexRole).isValid() || !ReadBufferCell(row, v))
            continue;
        // The row's stored index chooses the entry, not its place in the grid. The bounds check
        // covers a list that has changed since the grid was filled.
        const int i = it->data(ProfileBufferIndexRole).toInt();
        if (i >= 0 && i < infos->Count())
            infos->Items(i)->SetBuffer(v);
    }
    frFenceLabels->ReadControls();
    s.WinScaleValue = seWinScaleValue->value();
    s.WinScalePPU = seWinScalePPU->value();
    s.WinShowNodes = cbWinShowNodes->isChecked();
    s.WinShowCrossPro = cbWinShowCrossPro->isChecked();
    s.WinShowScale = cbWinShowScale->isChecked();
    s.WinShowCrossReg = cbWinShowCrossReg->isChecked();
    s.WinCameraBitmap = cbWinCameraBitmap->isChecked();
    s.WinOffset = seWinOffset->value();
    s.WinSlide = seWinSlide->value();
    s.WinRotate = seWinRotate->value();
    s.WinElevate = seWinElevate->value();
    s.WinExpandHoriz = seWinExpandHoriz->value();
    s.WinExpandVert = seWinExpandVert->value();
    s.OrthoFixedBuffer = cbOrthoFixedBuffer->isChecked();
    s.OrthoBufferFixed = seOrthoBufferFixed->value();
    pr->SetWinScaleFixed(cbWinScaleFixed->isChecked());
    pr->SetChartGridBottom(cbChartGridBottom->isChecked());
    pr->SetChartGridLeft(cbChartGridLeft->isChecked());
    pr->SetOrthoVisible(cbOrthoVisible->isChecked());
    s.BitmapLeft = seBitmapLeft->value();
    s.BitmapRigth = seBitmapRigth->value();
    s.BitmapBottom = seBitmapBottom->value();
    s.BitmapTop = seBitmapTop->value();
    // Asked only if the dataset was changed and the caller allows it. The dataset name and the
    // bitmap position are already stored by now. After a No the flag stays set, and the next Apply
    // asks again.
    if (AAskBitmapRefresh && FBitmapChanged
        && AskUser(QStringLiteral("Bitmap must be refreshed from dataset to apply bitmap changes. Refresh now?"),
                   TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
               == TModalResult::mrYes) {
        pr->RefreshData();
        FBitmapChanged = false;
    }
    s.TitleFontName = FTitleFont.family();
    // Qt reports -1 as the point size of a font that was set in pixels. The old size is kept then,
    // so that no invalid size is stored.
    s.TitleFontSize = FTitleFont.pointSize() > 0 ? FTitleFont.pointSize() : s.TitleFontSize;
    s.TitleFontStyles = ProfileFontStyles(FTitleFont);
    s.AxisFontName = FAxisFont.family();
    s.AxisFontSize = FAxisFont.pointSize() > 0 ? FAxisFont.pointSize() : s.AxisFontSize;
    s.AxisFontStyles = ProfileFontStyles(FAxisFont);
    s.AxeEasting = cbAxeEasting->isChecked();
    s.AxeNorthing = cbAxeNorthing->isChecked();
    s.UseLeftTitle = chLeftTitle->isChecked();
    s.UseBottomTitle = chBottomTitle->isChecked();
    s.UseTopPlotLeftTitle = cbTopPlotLeftTitle->isChecked();
    s.UseTopPlotRightTitle = cbTopPlotRightTitle->isChecked();
    // The titles are stored even when their boxes are unchecked, so switching one on again brings
    // back the old text.
    s.TopTitle = ProfileTitleText(eTopTitle->text());
    s.LeftTitle = ProfileTitleText(eLeftTitle->text());
    s.BottomTitle = ProfileTitleText(eBottomTitle->text());
    s.TopPlotLeftTitle = ProfileTitleText(eTopPlotLeftTitle->text());
    s.TopPlotRightTitle = ProfileTitleText(eTopPlotRightTitle->text());
    // The name and the visibility may have changed, and the object tree shows the profile.
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *mgr = g->KalvoraManager())
            mgr->RefreshTree();
}

// Brings the profile's blanking in line with the check box. The callers run it only when
// FUpdateBlanking is set, because a plain change of colour or title does not call for it.
void TfKvFenceProfileEditor::UpdateBlanking()
{
    TekKvFenceProfile *pr = KvFenceProfile();
    if (!pr)
        return;
    if (cbBlankingActive->isChecked()) {
        // Blanking that is already on is switched off and on again, so that it starts anew with
        // the changed nodes and buffers.
        if (pr->BlankingActive())
            pr->SetBlankingActive(false);
        pr->SetBlankingActive(true);
    } else if (pr->BlankingActive()) {
        pr->SetBlankingActive(false);
    }
    FUpdateBlanking = false;
}

// Checks, stores and then updates the profile and its window. Returns false if the check failed or
// the profile is gone; OKClick closes the window only on true.
bool TfKvFenceProfileEditor::ApplyClick()
{
    TekKvFenceProfile *pr = KvFenceProfile();
    if (!pr)
        return false;
    const bool valid = ValidateInput();
    if (valid) {
        WriteControls(true);
        // The controls have just replaced the nodes, so the segments are updated before the steps
        // that follow.
        pr->UpdateSegments();
        pr->UpdateSettings();
        pr->UpdateOrtho();
        pr->UpdateFreeformLayers();
        // The window may exist without being visible. Its bitmap is updated in both cases, while
        // the refresh further down is done only for a visible window.
        if (pr->ProfileWindow())
            pr->UpdateBitmapWin();
        // Comes after the segments and buffers are up to date, so that the blanking does not start
        // with the old shape.
        if (FUpdateBlanking)
            UpdateBlanking();
        pr->UpdateChartSettings();
        if (pr->GetProfileWindowVisible())
            pr->RefreshProfileWindow();
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            if (TekKalvoraManager *mgr = g->KalvoraManager())
                mgr->ObjectChanged(pr);
    }
    return valid;
}

void TfKvFenceProfileEditor::OKClick()
{
    // A failed check keeps the dialog open, so that no edit is lost.
    if (ApplyClick())
        close();
}

// Like Apply, but with the data read again without a question. If the check fails, nothing is
// stored or refreshed.
void TfKvFenceProfileEditor::RefreshDataClick()
{
    TekKvFenceProfile *pr = KvFenceProfile();
    if (!pr || !ValidateInput())
        return;
    WriteControls(false);
    // Segments first, then the data: the nodes may have changed in the grid, and the refresh
    // should find the new course of the profile.
    pr->UpdateSegments();
    pr->RefreshData();
    pr->UpdateSettings();
    if (FUpdateBlanking)
        UpdateBlanking();
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *mgr = g->KalvoraManager())
            mgr->ObjectChanged(pr);
    // The data has just been read, so a changed dataset needs no question at the next Apply.
    FBitmapChanged = false;
}

// Works on the profile directly, not on the grid, and then loads all controls from it again.
void TfKvFenceProfileEditor::AddClick()
{
    TekKvFenceProfile *pr = KvFenceProfile();
    if (!pr)
        return;
    pr->AddNode();
    InitControls();
    // Set after InitControls, which clears the flag. The other way round, the new node would not
    // reach the blanking.
    FUpdateBlanking = true;
}

// With nodes in the profile, the node is inserted there and the controls are loaded again. Without
// any, only a blank grid row is added for the user to fill in.
void TfKvFenceProfileEditor::InsertClick()
{
    TekKvFenceProfile *pr = KvFenceProfile();
    if (!pr)
        return;
    // Grid row r stands for node r - 1, and no selection counts as row 1. With three nodes, row 2
    // gives index 1, while row 5 would give 4 and is limited to 2, the last node.
    const int row = std::max(1, sgNodes->Row());
    if (pr->FenceNodes()->Count() == 0) {
        FFilling = true;
        sgNodes->InsertRow(row, QString());
        FFilling = false;
        // The inserted row has no number yet, and the rows after it have moved down by one.
        NumberNodeRows();
    } else {
        // A row below the nodes inserts before the last node.
        pr->InsertNode(std::min(row - 1, pr->FenceNodes()->Count() - 1));
        InitControls();
    }
    FUpdateBlanking = true;
}

// The last remaining node cannot be deleted. The selected grid row is one higher than the index of
// its node because of the heading.
void TfKvFenceProfileEditor::DeleteClick()
{
    TekKvFenceProfile *pr = KvFenceProfile();
    if (!pr)
        return;
    if (pr->FenceNodes()->Count() > 1) {
        pr->DeleteNode(sgNodes->Row() - 1);
        InitControls();
    }
    FUpdateBlanking = true;
}

// Reverses only the grid; the profile follows at the next Apply. All rows are read before any is
// written, so an unreadable cell leaves the grid as it was.
void TfKvFenceProfileEditor::ReverseClick()
{
    std::vector<std::pair<double, double>> rows;
    for (int row = 1; row < sgNodes->RowCount(); ++row) {
        double x = 0, y = 0;
        if (!ReadNodeCell(1, row, x) || !ReadNodeCell(2, row, y)) {
            ShowError(tsNodes, QStringLiteral("Invalid node value: ") + sgNodes->Cells(0, row)
                                   + QStringLiteral(" (row ") + QString::number(row) + QLatin1Char(')'));
            return;
        }
        rows.emplace_back(x, y);
    }
    std::reverse(rows.begin(), rows.end());
    // The exact values go back in with the rows, so reversing twice gives the same coordinates and
    // not rounded ones.
    FillNodeRows(rows, 3);
    FUpdateBlanking = true;
}

void TfKvFenceProfileEditor::ImportClick()
{
    TFileNameQuestion q;
    q.Title = QStringLiteral("Open CSV or KML file");
    q.NameFilters = {QStringLiteral("All Supported Formats (*.kml *.csv)"), QStringLiteral("CSV File (*.csv)"),
                     QStringLiteral("KML File (*.kml)")};
    q.Owner = this;
    if (AskFileName(q)) {
        // The extension is compared exactly.
        const QString suffix = QFileInfo(q.FileName).suffix();
        if (suffix == QLatin1String("csv")) {
            ImportCSV(q.FileName);
        } else if (suffix == QLatin1String("kml")) {
            // KML coordinates are in degrees, so the user chooses the system they are converted
            // to, with the project's own as the starting choice. A result of 0 or less means no
            // choice, and the file is not read.
            const int epsg = TTatukUtils::Tatuk_SelectCS_Epsg(this, ProjectSettings() ? ProjectSettings()->EPSG() : 0);
            if (epsg > 0)
                ImportKML(q.FileName, epsg);
        } else {
            AskUser(QStringLiteral("Unsupported filetype in TfKvFenceProfileEditor.bImportClick"),
                    TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        }
    }
    FUpdateBlanking = true;
    // The import methods only fill the grid. This call checks the new rows, stores them in the
    // profile and reads its data again.
    RefreshDataClick();
}

// Reads the columns X and Y of the file through a query. FillNodeRows runs after a failure too, so
// the grid then holds the rows read up to the error, or one blank row if there were none.
bool TfKvFenceProfileEditor::ImportCSV(const QString &AFileName)
{
    std::vector<std::pair<double, double>> rows;
    bool ok = true;
    try {
        TekKvSourceCSV source;
        source.SetSource(AFileName);
        source.SetOpen(true);
        std::unique_ptr<TSqlQuery> query = source.GetQuery();
        // The table name comes from the file name and may contain blanks or other special
        // characters, so it has to be quoted.
        query->SQL() = {QStringLiteral("SELECT * FROM ") + SQLQuoteName(&source, source.FileTableName())};
        query->Open();
        for (query->First(); !query->Eof(); query->Next())
            rows.emplace_back(query->AsFloat(QStringLiteral("X")), query->AsFloat(QStringLiteral("Y")));
    } catch (const std::exception &e) {
        LogCaught(QStringLiteral("Profile editor"), QStringLiteral("ImportCSV: ") + QString::fromUtf8(e.what()));
        ok = false;
    }
    // Two decimals are shown, but the cells keep the numbers as read.
    FillNodeRows(rows, 2);
    FUpdateBlanking = true;
    if (!ok)
        AskUser(QStringLiteral("Could not import CSV file"), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    return ok;
}

// Reads one line string and converts its points from EPSG:4326 to AEpsg. The result is true only
// if the coordinates element was found and every tuple in it could be read.
bool TfKvFenceProfileEditor::ImportKML(const QString &AFileName, int AEpsg)
{
    std::vector<std::pair<double, double>> rows;
    bool ok = false;
    try {
        QFile file(AFileName);
        QDomDocument doc;
        if (file.open(QIODevice::ReadOnly) && doc.setContent(&file)) {
            // Follows one fixed path and takes the first match at each level, with the Placemark
            // directly below the root element. A missing level gives a null element, and so do all
            // steps after it, so one test at the end is enough.
            const QDomElement coords = doc.documentElement()
                                           .firstChildElement(QStringLiteral("Placemark"))
                                           .firstChildElement(QStringLiteral("MultiGeometry"))
                                           .firstChildElement(QStringLiteral("LineString"))
                                           .firstChildElement(QStringLiteral("coordinates"));
            if (!coords.isNull()) {
                ok = true;
                // Tuples are separated by any white space.
                for (const QString &tuple :
                     coords.text().trimmed().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
                    // KML writes longitude, latitude and an optional height. The tuple 5.1,52.3,0
                    // gives x 5.1 and y 52.3, and the height is ignored. A missing second part
                    // reads as an empty text, which fails the conversion.
                    const QStringList v = tuple.split(QLatin1Char(','));
                    bool okX = false, okY = false;
                    double x = v.value(0).toDouble(&okX), y = v.value(1).toDouble(&okY);
                    // One bad tuple ends the reading. The points before it are still put into the
                    // grid, together with the message below.
                    if (!okX || !okY) {
                        ok = false;
                        break;
                    }
                    // Changes x and y in place, so the row added next holds the converted values.
                    TKalvoraCoordUtils::TransformCoords(x, y, 4326, AEpsg);
                    rows.emplace_back(x, y);
                }
            }
        }
    } catch (const std::exception &e) {
        LogCaught(QStringLiteral("Profile editor"), QStringLiteral("ImportKML: ") + QString::fromUtf8(e.what()));
        ok = false;
    }
    FillNodeRows(rows, 2);
    FUpdateBlanking = true;
    if (!ok)
        AskUser(QStringLiteral("Something went wrong in the import of the kml file, Please check the format."),
                TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    return ok;
}

// The grid is not passed on: the profile exports the nodes it holds, so cell edits have to be
// applied first to be included.
void TfKvFenceProfileEditor::ExportCSVClick()
{
    if (TekKvFenceProfile *pr = KvFenceProfile())
        pr->ExportFenceNodesDialogCSV();
}

void TfKvFenceProfileEditor::ExportKMLClick()
{
    TekKvFenceProfile *pr = KvFenceProfile();
    if (!pr)
        return;
    // The choice names the system the profile's nodes are in. The target is fixed to 4326, because
    // KML uses geographic coordinates.
    const int epsg = TTatukUtils::Tatuk_SelectCS_Epsg(this, ProjectSettings() ? ProjectSettings()->EPSG() : 0);
    if (epsg > 0) // a cancelled choice exports nothing
        pr->ExportFenceNodesDialogKML(epsg, 4326);
}

// Puts the default radius into each row that has a buffer entry. Only the grid changes;
// WriteControls stores the values later.
void TfKvFenceProfileEditor::DefaultBuffersClick()
{
    const QString text = FloatToStrFixed(seDefaultBuffer->value(), 2, ProfileDecimalSeparator());
    // Keeps BufferCellChanged from running for each row. All rows get the same text, so there is
    // nothing to copy between linked ones, but the blanking flag must then be set by hand below.
    FFilling = true;
    for (int row = 1; row < sgBuffers->RowCount(); ++row) {
        const QTableWidgetItem *it = sgBuffers->item(row, 0);
        if (it && it->data(ProfileBufferIndexRole).isValid())
            sgBuffers->SetCells(1, row, text);
    }
    FFilling = false;
    FUpdateBlanking = true;
}

// The arguments are directions of -1, 0 or 1, multiplied by the step. Both edges move by the same
// amount, so the size is kept: with step 10, the up arrow turns bottom -100 and top 100 into -90
// and 110.
void TfKvFenceProfileEditor::MoveBitmap(double ADeltaX, double ADeltaY)
{
    const double step = seBitmapMove->value();
    if (ADeltaY != 0) {
        seBitmapBottom->setValue(seBitmapBottom->value() + ADeltaY * step);
        seBitmapTop->setValue(seBitmapTop->value() + ADeltaY * step);
    }
    if (ADeltaX != 0) {
        seBitmapLeft->setValue(seBitmapLeft->value() + ADeltaX * step);
        seBitmapRigth->setValue(seBitmapRigth->value() + ADeltaX * step);
    }
    // Applies the whole form, not only the position, so other pending edits are checked and stored
    // with it.
    if (cbBitmapAuto->isChecked())
        ApplyClick();
}

void TfKvFenceProfileEditor::ColorClick()
{
    const QColor c = QColorDialog::getColor(kv::toQColor(FColor), this);
    // A cancelled dialog returns an invalid colour, and the old one stays. A new one reaches the
    // profile only with WriteControls.
    if (c.isValid())
        SetPanelColor(kv::fromQColor(c));
}

// The dialog gets the member font itself, and no result is read afterwards. The change waits in
// that member until WriteControls stores it.
void TfKvFenceProfileEditor::FontClick(bool ATitle)
{
    // The chart fonts have no colour of their own.
    TqmFontDialog::Execute(this, ATitle ? FTitleFont : FAxisFont, TqmFontDialog::fdSize | TqmFontDialog::fdEffects);
}

// Releasing a mouse button on the colour field opens the colour dialog. True ends the handling of
// that event; all others take the normal way.
bool TfKvFenceProfileEditor::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AObject == pColor && AEvent->type() == QEvent::MouseButtonRelease) {
        ColorClick();
        return true;
    }
    return QWidget::eventFilter(AObject, AEvent);
}

// The material editor works on the profile's own material, not on a copy, so its changes do not
// wait for Apply. The controls are loaded again afterwards, because colour, opacity and blending
// mode may have changed.
void TfKvFenceProfileEditor::MaterialClick()
{
    TekKvFenceProfile *pr = KvFenceProfile();
    if (!pr)
        return;
    ShowMaterialEditor(&pr->GLFreeform()->Material());
    InitControls();
}

// Registers the function that makes an editor for a profile. Run it before the first profile is to
// be edited.
void InstallFenceProfileEditor()
{
    KvObjectEditors().RegisterOf<TekKvFenceProfile>(QStringLiteral("TekKvFenceProfile"),
                                                    [](TekKvFenceProfile *AProfile) -> QObject * {
                                                        // Made without a parent. The window deletes itself
                                                        // when it is closed, so whoever receives the pointer
                                                        // must not keep it beyond that.
                                                        auto *form = new TfKvFenceProfileEditor;
                                                        form->SetKvFenceProfile(AProfile);
                                                        return form;
                                                    });
}
