/*
 * Edits several fence profiles at once, with the first one as the model. SetProfiles stores the
 * list and InitControls fills the controls from its front element; nothing but the material editor
 * touches a profile's settings until ApplyClick. That runs ValidateInput, lets ReadControls copy
 * the controls to every listed profile, and then rebuilds geometry, tree, blanking and open
 * profile windows, in that order. FInitializing keeps programmatic filling from looking like user
 * edits, while FUpdateBlanking remembers that blanking has to be redone on the next Apply.
 */
#include "kvFenceProfilesEditor.h"
#include "qmFontDialog.h"
#include "qmHelp.h"

#include "kvFenceProfile.h"
#include "kvFormatSettings.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvLabelFrames.h"
#include "kvMaterialEditor.h"
#include "kvPanelClick.h"
#include "kvUserQuestion.h"
#include "qmRegistry.h"
#include "qmStringGrid.h"
#include "scene/kvGLMaterial.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// Set on the name cell of rows filled from a buffer info and holds its index in the profile's
// list. Code that reads the grid uses it to tell such rows from the header and the blank filler
// row.
constexpr int ProfilesBufferIndexRole = Qt::UserRole + 2;

// Used both for writing numbers into the grid and for parsing them back. The two must agree, or
// text such as "12,50" put there by the dialog itself would fail validation.
QChar ProfilesDecimalSeparator()
{
    return ProgramFormatSettings().DecimalSeparator;
}

// No value is passed, so the box starts at 0 or at the nearest limit: a range from 1 upwards
// starts at 1.
QDoubleSpinBox *ProfilesSpin(double AMin, double AMax, double AStep)
{
    auto *e = new QDoubleSpinBox;
    e->setRange(AMin, AMax);
    e->setSingleStep(AStep);
    e->setDecimals(2);
    return e;
}

// Styles are stored as a list of names, and a name that isn't in the list switches its style off.
// ProfilesFontStyles is the inverse and has to use the same four strings, or a style would be lost
// between loading and applying.
QFont ProfilesFont(const QString &AName, int ASize, const QStringList &AStyles)
{
    QFont f(AName, ASize);
    f.setBold(AStyles.contains(QStringLiteral("fsBold")));
    f.setItalic(AStyles.contains(QStringLiteral("fsItalic")));
    f.setUnderline(AStyles.contains(QStringLiteral("fsUnderline")));
    f.setStrikeOut(AStyles.contains(QStringLiteral("fsStrikeOut")));
    return f;
}

QStringList ProfilesFontStyles(const QFont &AFont)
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

// May return null; ApplyClick then still updates the profiles but skips the change notices and the
// tree refresh.
TekKalvoraManager *ProfilesManager()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    return g ? g->KalvoraManager() : nullptr;
}

} // namespace

TfKvFenceProfilesEditor::TfKvFenceProfilesEditor(QWidget *AParent) : QDialog(AParent)
{
    SetHelpContext(this, 10286);
    setObjectName(QStringLiteral("fKvFenceProfilesEditor"));
    FCaption = QStringLiteral("Multiple Profiles");
    setWindowTitle(FCaption);
    // The controls have to exist before the column widths are set. The fixed widths come first so
    // that those read from the registry can replace them.
    BuildControls();
    sgBuffers->setColumnWidth(0, 250);
    sgBuffers->setColumnWidth(1, 90);
    if (TqmRegistry *r = ProgramRegistry()) {
        r->GetValue(this);
        r->GetColWidths(this, QStringLiteral("BuffersGrid"), sgBuffers);
    }
    pcMain->setCurrentWidget(tsGeneral);
}

// Writes under the same grid name that the constructor reads. The grid is still alive at this
// point, as child widgets are deleted by the base class later.
TfKvFenceProfilesEditor::~TfKvFenceProfilesEditor()
{
    if (TqmRegistry *r = ProgramRegistry()) {
        r->SetValue(this);
        r->SetColWidths(this, QStringLiteral("BuffersGrid"), sgBuffers);
    }
}

// Signals are connected at the very end, after the controls are created and given starting values.
// Adding the first tab already emits currentChanged, and a handler connected earlier would run
// UpdateLengthLabels before its labels exist.
void TfKvFenceProfilesEditor::BuildControls()
{
    auto *main = new QVBoxLayout(this);
    pcMain = new QTabWidget(this);
    main->addWidget(pcMain);
    // Takes the member pointer by reference and sets it, so that the page can be used both as the
    // parent of its layout and later for switching tabs.
    auto page = [this](QWidget *&APage, const char *AName, const char *ACaption) {
        APage = new QWidget;
        APage->setObjectName(QString::fromLatin1(AName));
        pcMain->addTab(APage, QString::fromLatin1(ACaption));
        return APage;
    };

    auto *g = new QVBoxLayout(page(tsGeneral, "tsGeneral", "General"));
    auto *note = new QLabel(QStringLiteral("Note:  Settings from first profile in the group!"));
    note->setAutoFillBackground(true);
    note->setBackgroundRole(QPalette::ToolTipBase);
    g->addWidget(note);
    cbBlankingActive = new QCheckBox(QStringLiteral("Blanking Active"));
    g->addWidget(cbBlankingActive);
    auto *gbFence = new QGroupBox(QStringLiteral("Fence"));
    auto *fl = new QGridLayout(gbFence);
    cbTopElevation = new QCheckBox(QStringLiteral("Change Top Elevation:"));
    cbBottomElevation = new QCheckBox(QStringLiteral("Change Bottom Elevation:"));
    seTopElevation = ProfilesSpin(-1e9, 1e9, 10);
    seBottomElevation = ProfilesSpin(-1e9, 1e9, 10);
    fl->addWidget(cbTopElevation, 0, 0);
    fl->addWidget(seTopElevation, 0, 1);
    fl->addWidget(cbBottomElevation, 1, 0);
    fl->addWidget(seBottomElevation, 1, 1);
    cbFenceVisible = new QCheckBox(QStringLiteral("Visible"));
    cbRoundedBuffers = new QCheckBox(QStringLiteral("Rounded Buffer Ends"));
    cbOutline = new QCheckBox(QStringLiteral("Outline"));
    cbHideCrossing = new QCheckBox(QStringLiteral("Hide Crossing"));
    cbSolidPolyline = new QCheckBox(QStringLiteral("Solid Layer At Polyline"));
    cbSolidBuffer = new QCheckBox(QStringLiteral("Solid Layer At Buffer"));
    // Rows 0 and 1 hold the two elevation lines, so the check boxes go to rows 2 to 7, each across
    // both columns.
    int row = 2;
    for (QCheckBox *c : {cbFenceVisible, cbRoundedBuffers, cbOutline, cbHideCrossing, cbSolidPolyline, cbSolidBuffer})
        fl->addWidget(c, row++, 0, 1, 2);
    g->addWidget(gbFence);
    auto *gbLength = new QGroupBox(QStringLiteral("Cumulative Profile Length Info"));
    auto *ll = new QVBoxLayout(gbLength);
    lProfileLengthGroup = new QLabel(QStringLiteral("Current Group:"));
    lProfileLengthProject = new QLabel(QStringLiteral("Project Total:"));
    ll->addWidget(lProfileLengthGroup);
    ll->addWidget(lProfileLengthProject);
    g->addWidget(gbLength);
    auto *gbTopPlot = new QGroupBox(QStringLiteral("Top Plot"));
    auto *tp = new QGridLayout(gbTopPlot);
    cbTopPlotVisible = new QCheckBox(QStringLiteral("Visible"));
    tp->addWidget(cbTopPlotVisible, 0, 0, 1, 5);
    tp->addWidget(new QLabel(QStringLiteral("Left")), 1, 1, 1, 2);
    tp->addWidget(new QLabel(QStringLiteral("Right")), 1, 3, 1, 2);
    tp->addWidget(new QLabel(QStringLiteral("Top:")), 2, 0);
    tp->addWidget(new QLabel(QStringLiteral("Bottom:")), 3, 0);
    // Each limit takes two grid columns, the gate box and its value: 1 and 2 for the left axis, 3
    // and 4 for the right. The "Left" and "Right" captions above span the same pairs.
    auto limit = [&](QCheckBox *&ABox, QDoubleSpinBox *&AEdit, int ARow, int ACol) {
        ABox = new QCheckBox(QStringLiteral("Change:"));
        AEdit = ProfilesSpin(-1e12, 1e12, 10);
        tp->addWidget(ABox, ARow, ACol);
        tp->addWidget(AEdit, ARow, ACol + 1);
    };
    limit(cbTopPlotLeftTop, seTopPlotLeftTop, 2, 1);
    limit(cbTopPlotLeftBottom, seTopPlotLeftBottom, 3, 1);
    limit(cbTopPlotRightTop, seTopPlotRightTop, 2, 3);
    limit(cbTopPlotRightBottom, seTopPlotRightBottom, 3, 3);
    cbTopPlotLeftLog = new QCheckBox(QStringLiteral("Log"));
    cbTopPlotRightLog = new QCheckBox(QStringLiteral("Log"));
    tp->addWidget(cbTopPlotLeftLog, 4, 1);
    tp->addWidget(cbTopPlotRightLog, 4, 3);
    g->addWidget(gbTopPlot);
    g->addStretch();

    auto *h = new QFormLayout(page(tsHandles, "tsHandles", "Handles"));
    cbEnableHandles = new QCheckBox(QStringLiteral("Enable Node Drag"));
    seHandleSize = ProfilesSpin(0, 1e7, 0.1);
    seHandleSize->setValue(0.1);
    h->addRow(cbEnableHandles);
    h->addRow(QStringLiteral("Handle Radius:"), seHandleSize);

    auto *m = new QFormLayout(page(tsMaterial, "tsMaterial", "Material"));
    seAlpha = ProfilesSpin(0, 1, 0.1);
    m->addRow(QStringLiteral("Opacity:"), seAlpha);
    auto *colorRow = new QHBoxLayout;
    bColor = new QPushButton(QStringLiteral("Color"));
    pColor = new QLabel;
    pColor->setMinimumSize(40, 20);
    pColor->setFrameShape(QFrame::Box);
    pColor->setAutoFillBackground(true);
    colorRow->addWidget(bColor);
    colorRow->addWidget(pColor);
    colorRow->addStretch();
    m->addRow(colorRow);
    bMaterial = new QPushButton(QStringLiteral("Advanced..."));
    m->addRow(bMaterial);

    auto *l = new QVBoxLayout(page(tsLabels, "tsLabels", "Labels"));
    frFenceLabels = new TfrKalvoraLabelTop(tsLabels);
    l->addWidget(frFenceLabels);
    l->addStretch();

    auto *b = new QVBoxLayout(page(tsBuffers, "tsBuffers", "Buffers"));
    sgBuffers = new TqmStringGrid;
    sgBuffers->SetColCount(2);
    // One header row and one blank row, the same layout that InitControlsBuffers gives a profile
    // without buffers.
    sgBuffers->SetRowCount(2);
    sgBuffers->SetFixedCols(0);
    sgBuffers->SetFixedRows(1);
    b->addWidget(sgBuffers, 1);
    auto *db = new QHBoxLayout;
    db->addWidget(new QLabel(QStringLiteral("Default Buffer Radius:")));
    seDefaultBuffer = ProfilesSpin(0, 1e12, 10);
    db->addWidget(seDefaultBuffer);
    bDefaultBuffer = new QPushButton(QStringLiteral("Set All Buffers To Default"));
    db->addWidget(bDefaultBuffer);
    b->addLayout(db);

    auto *w = new QVBoxLayout(page(tsWindow, "tsWindow", "Window"));
    auto *gbWindow = new QGroupBox(QStringLiteral("Window"));
    auto *wf = new QFormLayout(gbWindow);
    cbWinScaleFixed = new QCheckBox(QStringLiteral("Fixed Scale"));
    seWinScaleValue = ProfilesSpin(1, 1e6, 1);
    seWinScaleValue->setValue(5);
    seWinScalePPU = ProfilesSpin(0, 1e6, 0.1);
    seWinScalePPU->setValue(1);
    wf->addRow(cbWinScaleFixed);
    wf->addRow(QStringLiteral("Vertical Scale:"), seWinScaleValue);
    wf->addRow(QStringLiteral("Pixels Per Unit:"), seWinScalePPU);
    w->addWidget(gbWindow);
    auto *gbDrawing = new QGroupBox(QStringLiteral("Drawing"));
    auto *dl = new QVBoxLayout(gbDrawing);
    cbWinShowNodes = new QCheckBox(QStringLiteral("Show Profile Nodes"));
    cbWinShowCrossPro = new QCheckBox(QStringLiteral("Show Crossing Profiles"));
    cbWinShowScale = new QCheckBox(QStringLiteral("Show Scale"));
    cbChartGridBottom = new QCheckBox(QStringLiteral("Vertical Grid Lines"));
    cbChartGridLeft = new QCheckBox(QStringLiteral("Horizontal Grid Lines"));
    cbWinShowCrossReg = new QCheckBox(QStringLiteral("Show Crossing Regions"));
    for (QCheckBox *c :
         {cbWinShowNodes, cbWinShowCrossPro, cbWinShowScale, cbChartGridBottom, cbChartGridLeft, cbWinShowCrossReg})
        dl->addWidget(c);
    w->addWidget(gbDrawing);
    auto *gbOrtho = new QGroupBox(QStringLiteral("Orthogonal Profile and Buffer (Shown as the red dotted lines)"));
    auto *of = new QFormLayout(gbOrtho);
    cbOrthoFixedBuffer = new QCheckBox(QStringLiteral("Fixed Buffer"));
    seOrthoBufferFixed = ProfilesSpin(1, 1e9, 10);
    seOrthoBufferFixed->setValue(5);
    chOrthoVisible = new QCheckBox(QStringLiteral("Visible"));
    of->addRow(cbOrthoFixedBuffer);
    of->addRow(QStringLiteral("Buffer:"), seOrthoBufferFixed);
    of->addRow(chOrthoVisible);
    w->addWidget(gbOrtho);
    w->addStretch();

    auto *t = new QGridLayout(page(tsTitles, "tsTitles", "Axes and Titles"));
    bTitleFont = new QPushButton(QStringLiteral("Title Font..."));
    t->addWidget(bTitleFont, 0, 0);
    cbAxeEasting = new QCheckBox(QStringLiteral("Show Easting on Top Axis"));
    cbAxeNorthing = new QCheckBox(QStringLiteral("Show Northing on Top Axis"));
    eTopTitle = new QLineEdit;
    t->addWidget(new QLabel(QStringLiteral("Top Axis Title: ")), 1, 0);
    t->addWidget(eTopTitle, 1, 1);
    t->addWidget(cbAxeEasting, 2, 0, 1, 2);
    t->addWidget(cbAxeNorthing, 3, 0, 1, 2);
    chLeftTitle = new QCheckBox(QStringLiteral("Left Axis Title:"));
    eLeftTitle = new QLineEdit;
    chBottomAxeTitle = new QCheckBox(QStringLiteral("Bottom Axis Title:"));
    eBottomTitle = new QLineEdit;
    cbTopPlotLeftTitle = new QCheckBox(QStringLiteral("Top Plot Left Axis Title:"));
    eTopPlotLeftTitle = new QLineEdit;
    cbTopPlotRightTitle = new QCheckBox(QStringLiteral("Top Plot Right Axis Title:"));
    eTopPlotRightTitle = new QLineEdit;
    // The title rows follow the font button, the top title and the two axis boxes in rows 0 to 3.
    // The four pairs fill rows 4 to 7, which leaves row 8 for the axes font button and row 9 for
    // the stretch.
    row = 4;
    for (auto [box, edit] :
         {std::pair{chLeftTitle, eLeftTitle}, std::pair{chBottomAxeTitle, eBottomTitle},
          std::pair{cbTopPlotLeftTitle, eTopPlotLeftTitle}, std::pair{cbTopPlotRightTitle, eTopPlotRightTitle}}) {
        t->addWidget(box, row, 0);
        t->addWidget(edit, row++, 1);
    }
    bAsixFont = new QPushButton(QStringLiteral("Axes Font..."));
    t->addWidget(bAsixFont, row, 0);
    t->setRowStretch(row + 1, 1);

    auto *buttons = new QHBoxLayout;
    bOK = new QPushButton(QStringLiteral("OK"));
    bOK->setDefault(true);
    bApply = new QPushButton(QStringLiteral("Apply"));
    bClose = new QPushButton(QStringLiteral("Close"));
    buttons->addStretch();
    for (QPushButton *bt : {bOK, bApply, bClose})
        buttons->addWidget(bt);
    main->addLayout(buttons);

    connect(bOK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(bApply, &QPushButton::clicked, this, [this] { ApplyClick(); });
    connect(bClose, &QPushButton::clicked, this, [this] { reject(); });
    PanelActsAsButton(pColor, bColor);
    // A cancelled colour dialog returns an invalid colour, in which case the present one stays. A
    // new colour changes only FColor and the swatch, and reaches the profiles with Apply.
    connect(bColor, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(kv::toQColor(FColor), this);
        if (c.isValid())
            SetPanelColor(kv::fromQColor(c));
    });
    // The first profile's wall material only; unapplied edits are dropped.
    connect(bMaterial, &QPushButton::clicked, this, [this] {
        if (!FKvFenceProfile)
            return;
        // This acts on the profile directly, without waiting for Apply. The controls are reloaded
        // afterwards because colour, opacity and blending mode shown here come from the same
        // material; the next Apply then carries the colour and opacity to the other profiles.
        ShowMaterialEditor(&FKvFenceProfile->GLFreeform()->Material());
        InitControls();
    });
    connect(bTitleFont, &QPushButton::clicked, this, [this] {
        // Chart titles are drawn without effects.
        TqmFontDialog::Execute(this, FTitleFont, TqmFontDialog::fdSize);
    });
    connect(bAsixFont, &QPushButton::clicked, this,
            [this] { TqmFontDialog::Execute(this, FAxisFont, TqmFontDialog::fdSize); });
    // Fills the grid text only; the buffers themselves change with Apply. The flags are set
    // directly, so blanking is redone even if the cells already showed this value.
    connect(bDefaultBuffer, &QPushButton::clicked, this, [this] {
        const QString text = FloatToStrFixed(seDefaultBuffer->value(), 2, ProfilesDecimalSeparator());
        for (int r = 1; r < sgBuffers->RowCount(); ++r)
            if (const QTableWidgetItem *it = sgBuffers->item(r, 0); it && it->data(ProfilesBufferIndexRole).isValid())
                sgBuffers->SetCells(1, r, text);
        FUpdateBlanking = true;
        FFireChanged = true;
    });
    // InitControlsBuffers writes cells too, which emits the same signal. Without the guard, just
    // loading a profile would ask for blanking to be redone.
    connect(sgBuffers, &QTableWidget::cellChanged, this, [this] {
        if (!FInitializing) {
            FUpdateBlanking = true;
            FFireChanged = true;
        }
    });
    // These three boxes have an effect on blanking, so a click on one marks it for renewal. The
    // clicked signal comes from the user alone; setChecked in InitControls doesn't emit it.
    for (QCheckBox *c : {cbBlankingActive, cbSolidPolyline, cbRoundedBuffers})
        connect(c, &QCheckBox::clicked, this, [this] {
            if (!FInitializing)
                FUpdateBlanking = true;
        });
    // Here toggled is used rather than clicked, so that boxes set by InitControls also update the
    // fields that depend on them.
    for (QCheckBox *c : {cbTopElevation, cbBottomElevation, cbTopPlotLeftTop, cbTopPlotLeftBottom, cbTopPlotRightTop,
                         cbTopPlotRightBottom, cbEnableHandles, cbWinScaleFixed, cbOrthoFixedBuffer, cbAxeEasting,
                         cbAxeNorthing, chLeftTitle, chBottomAxeTitle, cbTopPlotLeftTitle, cbTopPlotRightTitle})
        connect(c, &QCheckBox::toggled, this, [this] { EnableControls(); });
    // Profiles may change while another page is shown, so the lengths are worked out again on each
    // return to the General page.
    connect(pcMain, &QTabWidget::currentChanged, this, [this] {
        if (pcMain->currentWidget() == tsGeneral)
            UpdateLengthLabels();
    });
}

// FColor is the value that ReadControls applies; the palette merely displays it. Opacity isn't
// part of it and is kept in seAlpha.
void TfKvFenceProfilesEditor::SetPanelColor(TColor AColor)
{
    FColor = AColor;
    QPalette pal = pColor->palette();
    pal.setColor(QPalette::Window, kv::toQColor(AColor));
    pColor->setPalette(pal);
}

// Copies the list of pointers but not the profiles, which must stay alive as long as the dialog
// works on them. The front element becomes the model, and three profiles give the title "Multiple
// Profiles (3)". With an empty list the controls keep their former contents and ApplyClick returns
// false.
void TfKvFenceProfilesEditor::SetProfiles(const std::vector<TekKvFenceProfile *> &Value)
{
    FProfiles = Value;
    FKvFenceProfile = FProfiles.empty() ? nullptr : FProfiles.front();
    setWindowTitle(FCaption + QStringLiteral(" (") + QString::number(FProfiles.size()) + QLatin1Char(')'));
    InitControls();
}

// Sets nothing but the enabled state, so a greyed field keeps its value and ReadControls can still
// read it. The top title is the one field with two gates: either of the axis boxes is enough.
void TfKvFenceProfilesEditor::EnableControls()
{
    seTopElevation->setEnabled(cbTopElevation->isChecked());
    seBottomElevation->setEnabled(cbBottomElevation->isChecked());
    seTopPlotLeftTop->setEnabled(cbTopPlotLeftTop->isChecked());
    seTopPlotLeftBottom->setEnabled(cbTopPlotLeftBottom->isChecked());
    seTopPlotRightTop->setEnabled(cbTopPlotRightTop->isChecked());
    seTopPlotRightBottom->setEnabled(cbTopPlotRightBottom->isChecked());
    seHandleSize->setEnabled(cbEnableHandles->isChecked());
    seWinScaleValue->setEnabled(cbWinScaleFixed->isChecked());
    seWinScalePPU->setEnabled(cbWinScaleFixed->isChecked());
    seOrthoBufferFixed->setEnabled(cbOrthoFixedBuffer->isChecked());
    eTopTitle->setEnabled(cbAxeEasting->isChecked() || cbAxeNorthing->isChecked());
    eLeftTitle->setEnabled(chLeftTitle->isChecked());
    eBottomTitle->setEnabled(chBottomAxeTitle->isChecked());
    eTopPlotLeftTitle->setEnabled(cbTopPlotLeftTitle->isChecked());
    eTopPlotRightTitle->setEnabled(cbTopPlotRightTitle->isChecked());
}

// Loads the first profile only and does nothing when there is none. The "Change" boxes aren't
// touched, since they express what the user wants to overwrite and not a property of the profile.
void TfKvFenceProfilesEditor::InitControls()
{
    TekKvFenceProfile *p = FKvFenceProfile;
    if (!p)
        return;
    FInitializing = true;
    const TekKvFenceProfile::TSettings &s = p->Settings();
    cbBlankingActive->setChecked(p->BlankingActive());
    seTopElevation->setValue(p->Top());
    seBottomElevation->setValue(p->Bottom());
    cbFenceVisible->setChecked(p->FenceVisible());
    cbRoundedBuffers->setChecked(s.RoundedBuffers);
    cbOutline->setChecked(p->OutlineVisible());
    cbHideCrossing->setChecked(p->HideCrossing());
    cbSolidPolyline->setChecked(s.SolidPolyline);
    cbSolidBuffer->setChecked(s.SolidBuffer);
    cbTopPlotVisible->setChecked(s.TopPlotVisible);
    seTopPlotLeftTop->setValue(s.TopPlotLeftTop);
    seTopPlotLeftBottom->setValue(s.TopPlotLeftBottom);
    seTopPlotRightTop->setValue(s.TopPlotRightTop);
    seTopPlotRightBottom->setValue(s.TopPlotRightBottom);
    cbTopPlotLeftLog->setChecked(s.TopPlotLeftLog);
    cbTopPlotRightLog->setChecked(s.TopPlotRightLog);
    cbEnableHandles->setChecked(p->HandlesVisible());
    seHandleSize->setValue(p->HandlesSize());
    const TGLMaterial &m = p->GLFreeform()->Material();
    // The material's diffuse colour is split in two: red, green and blue go to the swatch, alpha
    // to the opacity field. ReadControls joins them again.
    const osg::Vec4 d = m.FrontProperties().Diffuse();
    SetPanelColor(kv::fromQColor(QColor::fromRgbF(d.r(), d.g(), d.b())));
    seAlpha->setValue(d.a());
    // Opacity can be edited only while the material blends by transparency. The blending mode
    // itself is changed through the advanced material editor.
    seAlpha->setEnabled(m.BlendingMode() == TBlendingMode::bmTransparency);
    seDefaultBuffer->setValue(p->GetDefaultBuffer());
    InitControlsBuffers();
    // The label frame works on whatever settings object it points to, so the pointer has to be set
    // before its controls are filled.
    frFenceLabels->Settings = p->LabelSettings();
    frFenceLabels->InitControls();
    cbWinScaleFixed->setChecked(s.WinScaleFixed);
    seWinScaleValue->setValue(s.WinScaleValue);
    seWinScalePPU->setValue(s.WinScalePPU);
    cbWinShowNodes->setChecked(s.WinShowNodes);
    cbWinShowCrossPro->setChecked(s.WinShowCrossPro);
    cbWinShowScale->setChecked(s.WinShowScale);
    cbChartGridBottom->setChecked(s.ChartGridBottom);
    cbChartGridLeft->setChecked(s.ChartGridLeft);
    cbWinShowCrossReg->setChecked(s.WinShowCrossReg);
    cbOrthoFixedBuffer->setChecked(s.OrthoFixedBuffer);
    seOrthoBufferFixed->setValue(s.OrthoBufferFixed);
    chOrthoVisible->setChecked(s.OrthoVisible);
    FTitleFont = ProfilesFont(s.TitleFontName, s.TitleFontSize, s.TitleFontStyles);
    FAxisFont = ProfilesFont(s.AxisFontName, s.AxisFontSize, s.AxisFontStyles);
    // The guard can end here: the slots that look at FInitializing belong to the buffer grid and
    // the three blanking boxes, all loaded by now. What follows triggers at most EnableControls.
    FInitializing = false;
    cbAxeEasting->setChecked(s.AxeEasting);
    cbAxeNorthing->setChecked(s.AxeNorthing);
    eTopTitle->setText(s.TopTitle);
    chLeftTitle->setChecked(s.UseLeftTitle);
    eLeftTitle->setText(s.LeftTitle);
    chBottomAxeTitle->setChecked(s.UseBottomTitle);
    eBottomTitle->setText(s.BottomTitle);
    cbTopPlotLeftTitle->setChecked(s.UseTopPlotLeftTitle);
    eTopPlotLeftTitle->setText(s.TopPlotLeftTitle);
    cbTopPlotRightTitle->setChecked(s.UseTopPlotRightTitle);
    eTopPlotRightTitle->setText(s.TopPlotRightTitle);
    EnableControls();
    UpdateLengthLabels();
}

// Has the first profile bring its buffer list up to date, then shows one row per entry. Requires a
// profile; InitControls has checked that before calling.
void TfKvFenceProfilesEditor::InitControlsBuffers()
{
    TekKvFenceProfile *p = FKvFenceProfile;
    // The former state is saved because InitControls calls this with the guard already on. Setting
    // it to false at the end would lift the guard too early for the caller.
    const bool was = FInitializing;
    FInitializing = true;
    p->UpdateBufferInfos();
    const TekKvBufferInfos *infos = p->BufferInfosRead();
    // Row 0 is the header, and at least one row follows it: three buffers give 4 rows, none gives
    // 2 with the second left blank.
    sgBuffers->SetRowCount(1 + std::max(1, infos->Count()));
    sgBuffers->SetFixedRows(1);
    sgBuffers->SetCells(0, 0, QStringLiteral("Object"));
    sgBuffers->SetCells(1, 0, QStringLiteral("Buffer"));
    if (infos->Count() == 0) {
        sgBuffers->SetCells(0, 1, QString());
        sgBuffers->SetCells(1, 1, QString());
    }
    for (int i = 0; i < infos->Count(); ++i) {
        sgBuffers->SetCells(0, i + 1, infos->Items(i)->DisplayName());
        sgBuffers->SetCells(1, i + 1, FloatToStrFixed(infos->Items(i)->Buffer(), 2, ProfilesDecimalSeparator()));
        // Mind the argument order: item() takes row then column, while SetCells() takes column
        // then row.
        if (QTableWidgetItem *it = sgBuffers->item(i + 1, 0)) {
            it->setData(ProfilesBufferIndexRole, i);
            // The object name is for display, so only the radius in column 1 can be edited.
            it->setFlags(it->flags() & ~(Qt::ItemIsEditable | Qt::ItemIsSelectable));
        }
    }
    FInitializing = was;
}

// Adds up fence lengths twice, once for the edited profiles and once for those of the whole
// project. The figures come from the profiles themselves, so unapplied edits don't show in them.
void TfKvFenceProfilesEditor::UpdateLengthLabels()
{
    double group = 0;
    for (const TekKvFenceProfile *p : FProfiles)
        group += p->GetLengthFence();
    const std::vector<TekKvFenceProfile *> all = TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfile>();
    double total = 0;
    for (const TekKvFenceProfile *p : all)
        total += p->GetLengthFence();
    const QChar sep = ProfilesDecimalSeparator();
    lProfileLengthGroup->setText(QStringLiteral("Current Group (") + QString::number(FProfiles.size())
                                 + QStringLiteral(" profiles): ") + FloatToStrFixed(group, 2, sep));
    lProfileLengthProject->setText(QStringLiteral("Project Total (") + QString::number(all.size())
                                   + QStringLiteral(" profiles): ") + FloatToStrFixed(total, 2, sep));
}

// Runs before anything is written, so returning false leaves every profile as it was. Unreadable
// buffer values are reported first, one per attempt, and then overwriting of differing limits has
// to be confirmed.
bool TfKvFenceProfilesEditor::ValidateInput()
{
    for (int r = 1; r < sgBuffers->RowCount(); ++r) {
        const QTableWidgetItem *it = sgBuffers->item(r, 0);
        double v = 0;
        // Rows without the index role are passed over, so a blank filler row isn't taken for a
        // wrong number. The row number in the message matches the grid, as the header is row 0.
        if (it && it->data(ProfilesBufferIndexRole).isValid()
            && !TryStrToFloat(sgBuffers->Cells(1, r).trimmed(), v, ProfilesDecimalSeparator())) {
            pcMain->setCurrentWidget(tsBuffers);
            AskUser(QStringLiteral("Invalid buffer radius value for object: ") + sgBuffers->Cells(0, r)
                        + QStringLiteral(" (row ") + QString::number(r) + QLatin1Char(')'),
                    TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            return false;
        }
    }
    using TGet = std::function<double(const TekKvFenceProfile *)>;
    // Ties a gate box and its field to the matching value of a profile and to the wording of the
    // question, so that one loop can handle all six limits.
    struct Gated
    {
        QCheckBox *Box;
        QDoubleSpinBox *Edit;
        TGet Value;
        const char *Prefix;
    };
    const Gated gated[] = {
        {cbTopElevation, seTopElevation, [](const TekKvFenceProfile *p) { return p->Top(); },
         "Are you sure that you want to set top elevation to "},
        {cbBottomElevation, seBottomElevation, [](const TekKvFenceProfile *p) { return p->Bottom(); },
         "Are you sure that you want to set bottom elevation to "},
        {cbTopPlotLeftTop, seTopPlotLeftTop, [](const TekKvFenceProfile *p) { return p->Settings().TopPlotLeftTop; },
         "Are you sure that you want to set TopPlot left top elevation to "},
        {cbTopPlotLeftBottom, seTopPlotLeftBottom,
         [](const TekKvFenceProfile *p) { return p->Settings().TopPlotLeftBottom; },
         "Are you sure that you want to set TopPlot left bottom elevation to "},
        {cbTopPlotRightTop, seTopPlotRightTop, [](const TekKvFenceProfile *p) { return p->Settings().TopPlotRightTop; },
         "Are you sure that you want to set TopPlot right top elevation to "},
        {cbTopPlotRightBottom, seTopPlotRightBottom,
         [](const TekKvFenceProfile *p) { return p->Settings().TopPlotRightBottom; },
         "Are you sure that you want to set TopPlot right bottom elevation to "},
    };
    // Asks only if the profiles differ among themselves, since that is when individual values
    // would be lost. Tops of 100, 100 and 80 with 50 entered bring up one question; three tops of
    // 100 bring up none, even though 50 replaces them. The comparison is between profiles, not
    // with the entered value.
    for (const Gated &g : gated) {
        if (!g.Box->isChecked() || FProfiles.size() < 2)
            continue;
        const double first = g.Value(FProfiles.front());
        for (std::size_t i = 1; i < FProfiles.size(); ++i)
            if (g.Value(FProfiles[i]) != first) {
                // Anything but Yes cancels the whole Apply, not just this one limit. After a Yes
                // the inner loop ends, so each limit is asked about once at most.
                if (AskUser(QString::fromLatin1(g.Prefix)
                                + FloatToStrFixed(g.Edit->value(), 2, ProfilesDecimalSeparator())
                                + QStringLiteral(" for all profiles?"),
                            TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
                    != TModalResult::mrYes)
                    return false;
                break;
            }
    }
    if (cbTopPlotLeftLog->isChecked() && seTopPlotLeftBottom->value() < 0)
        AskUser(QStringLiteral("Invalid log value"), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    if (cbTopPlotRightLog->isChecked() && seTopPlotRightBottom->value() < 0)
        AskUser(QStringLiteral("Invalid log value"), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    return true;
}

// The first profile takes its radii from the grid, and the others copy its finished list. This
// relies on the first being handled before the rest, which holds because ReadControls walks
// FProfiles from the front.
void TfKvFenceProfilesEditor::ReadControlsBuffers(TekKvFenceProfile *AProfile)
{
    if (AProfile == FKvFenceProfile) {
        TekKvBufferInfos *infos = AProfile->BufferInfos();
        for (int r = 1; r < sgBuffers->RowCount(); ++r) {
            const QTableWidgetItem *it = sgBuffers->item(r, 0);
            double v = 0;
            // After ValidateInput the text should parse; a row that doesn't is skipped and its
            // buffer keeps the old radius.
            if (!it || !it->data(ProfilesBufferIndexRole).isValid()
                || !TryStrToFloat(sgBuffers->Cells(1, r).trimmed(), v, ProfilesDecimalSeparator()))
                continue;
            const int i = it->data(ProfilesBufferIndexRole).toInt();
            // The index was stored when the grid was filled, so it is checked against the present
            // length of the list.
            if (i >= 0 && i < infos->Count())
                infos->Items(i)->SetBuffer(v);
        }
    } else {
        AProfile->BufferInfos()->Assign(FKvFenceProfile->BufferInfosRead());
    }
}

// Copies the controls into every profile but rebuilds nothing; ApplyClick does that afterwards.
// Apart from the six limits behind "Change" boxes and a font size that isn't given in points,
// fields are written without asking, so even an Apply without edits gives all profiles the first
// one's settings.
void TfKvFenceProfilesEditor::ReadControls()
{
    const QColor c = kv::toQColor(FColor);
    for (TekKvFenceProfile *p : FProfiles) {
        // A reference to the profile's own settings, so plain assignments take effect at once.
        // Values that have a setter on the profile go through that instead.
        TekKvFenceProfile::TSettings &s = p->Settings();
        p->SetOutlineVisible(cbOutline->isChecked());
        s.RoundedBuffers = cbRoundedBuffers->isChecked();
        p->SetHideCrossing(cbHideCrossing->isChecked());
        s.SolidPolyline = cbSolidPolyline->isChecked();
        s.SolidBuffer = cbSolidBuffer->isChecked();
        // The gate lets each profile keep its own elevation. Without it, the first profile's
        // value, rounded to the two decimals of the field, would be put on all of them.
        if (cbTopElevation->isChecked())
            p->SetTop(seTopElevation->value());
        if (cbBottomElevation->isChecked())
            p->SetBottom(seBottomElevation->value());
        p->SetFenceVisible(cbFenceVisible->isChecked());
        if (cbTopPlotLeftTop->isChecked())
            s.TopPlotLeftTop = seTopPlotLeftTop->value();
        if (cbTopPlotLeftBottom->isChecked())
            s.TopPlotLeftBottom = seTopPlotLeftBottom->value();
        if (cbTopPlotRightTop->isChecked())
            s.TopPlotRightTop = seTopPlotRightTop->value();
        if (cbTopPlotRightBottom->isChecked())
            s.TopPlotRightBottom = seTopPlotRightBottom->value();
        s.TopPlotLeftLog = cbTopPlotLeftLog->isChecked();
        s.TopPlotRightLog = cbTopPlotRightLog->isChecked();
        s.TopPlotVisible = cbTopPlotVisible->isChecked();
        p->SetHandlesVisible(cbEnableHandles->isChecked());
        p->SetHandlesSize(seHandleSize->value());
        // Only the diffuse colour and its alpha are shared; other material properties set in the
        // advanced editor remain with the first profile.
        p->GLFreeform()->Material().FrontProperties().SetDiffuse(
            osg::Vec4(float(c.redF()), float(c.greenF()), float(c.blueF()), float(seAlpha->value())));
        ReadControlsBuffers(p);
        // The frame is pointed at each profile's label settings in turn, so that the same control
        // contents are written to all of them.
        frFenceLabels->Settings = p->LabelSettings();
        frFenceLabels->ReadControls();
        s.WinScaleValue = seWinScaleValue->value();
        s.WinScalePPU = seWinScalePPU->value();
        p->SetWinScaleFixed(cbWinScaleFixed->isChecked());
        s.WinShowNodes = cbWinShowNodes->isChecked();
        s.WinShowCrossPro = cbWinShowCrossPro->isChecked();
        s.WinShowCrossReg = cbWinShowCrossReg->isChecked();
        s.WinShowScale = cbWinShowScale->isChecked();
        p->SetChartGridBottom(cbChartGridBottom->isChecked());
        p->SetChartGridLeft(cbChartGridLeft->isChecked());
        s.OrthoFixedBuffer = cbOrthoFixedBuffer->isChecked();
        s.OrthoBufferFixed = seOrthoBufferFixed->value();
        p->SetOrthoVisible(chOrthoVisible->isChecked());
        s.TitleFontName = FTitleFont.family();
        // QFont gives -1 as point size when the size was set in pixels. The stored size is then
        // kept instead of being replaced by a meaningless one.
        if (FTitleFont.pointSize() > 0)
            s.TitleFontSize = FTitleFont.pointSize();
        s.TitleFontStyles = ProfilesFontStyles(FTitleFont);
        s.AxisFontName = FAxisFont.family();
        if (FAxisFont.pointSize() > 0)
            s.AxisFontSize = FAxisFont.pointSize();
        s.AxisFontStyles = ProfilesFontStyles(FAxisFont);
        s.AxeEasting = cbAxeEasting->isChecked();
        s.AxeNorthing = cbAxeNorthing->isChecked();
        s.UseLeftTitle = chLeftTitle->isChecked();
        s.LeftTitle = eLeftTitle->text();
        s.UseBottomTitle = chBottomAxeTitle->isChecked();
        s.BottomTitle = eBottomTitle->text();
        s.TopTitle = eTopTitle->text();
        s.UseTopPlotLeftTitle = cbTopPlotLeftTitle->isChecked();
        s.TopPlotLeftTitle = eTopPlotLeftTitle->text();
        s.UseTopPlotRightTitle = cbTopPlotRightTitle->isChecked();
        s.TopPlotRightTitle = eTopPlotRightTitle->text();
    }
    // After the loop the frame still points at the last profile. It is set back to the first, the
    // one that the dialog displays.
    frFenceLabels->Settings = FKvFenceProfile ? FKvFenceProfile->LabelSettings() : nullptr;
    // This is the general default radius, under the same key that the profile generator sets to
    // half its spacing. Saving it doesn't alter the radii in the grid.
    if (TqmRegistry *r = ProgramRegistry())
        r->SetValue(TekKalvoraGlobal::GeneralSettingsKey(), QStringLiteral("DefaultBuffer"), seDefaultBuffer->value());
}

// Brings each profile to the state of the check box and clears the pending flag. Profiles that are
// already off, and should be, are left alone.
void TfKvFenceProfilesEditor::UpdateBlanking()
{
    for (TekKvFenceProfile *p : FProfiles) {
        if (cbBlankingActive->isChecked()) {
            // A profile that is already blanked is switched off first, so that switching it on is
            // a real change of state and takes the new buffers and settings into account.
            if (p->BlankingActive())
                p->SetBlankingActive(false);
            p->SetBlankingActive(true);
        } else if (p->BlankingActive()) {
            p->SetBlankingActive(false);
        }
    }
    FUpdateBlanking = false;
}

// Returns true once the edits have been written, and false for an empty list or a failed check.
// OKClick closes the dialog only on true.
bool TfKvFenceProfilesEditor::ApplyClick()
{
    if (FProfiles.empty() || !ValidateInput())
        return false;
    // Stays on until the matching call at the end. Nothing between the two returns early, and an
    // exit added there would have to switch it off as well.
    SetProfileBitmapRendering(true);
    ReadControls();
    FFireChanged = true;
    TekKalvoraManager *manager = ProfilesManager();
    // Runs after ReadControls has finished with all profiles, because the rebuilding works from
    // the values written there. The manager hears about each profile separately, while the tree is
    // refreshed just once after the loop.
    for (TekKvFenceProfile *p : FProfiles) {
        p->UpdateSegments();
        p->UpdateSettings();
        p->UpdateOrtho();
        p->UpdateFreeformLayers();
        if (FFireChanged && manager)
            manager->ObjectChanged(p);
    }
    if (manager)
        manager->RefreshTree();
    for (TekKvFenceProfile *p : FProfiles)
        if (p->GetProfileWindowVisible())
            p->RefreshProfileWindow();
    // Blanking is renewed only if a buffer, the blanking box or one of the related options was
    // touched since the last time. It comes after the rebuilding above, so it works with updated
    // profiles.
    if (FUpdateBlanking)
        UpdateBlanking();
    // Covers all profiles of the project, not just the edited ones: a window of another profile
    // may show crossings with a profile that has just changed. Those without a visible window are
    // skipped.
    for (TekKvFenceProfile *p : TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfile>())
        if (p->GetProfileWindowVisible()) {
            p->UpdateCrossings(true, true);
            p->RefreshProfileWindow();
        }
    FFireChanged = false;
    SetProfileBitmapRendering(false);
    return true;
}

void TfKvFenceProfilesEditor::OKClick()
{
    // A failed check keeps the dialog open, so that no edit is lost.
    if (ApplyClick())
        accept();
}
