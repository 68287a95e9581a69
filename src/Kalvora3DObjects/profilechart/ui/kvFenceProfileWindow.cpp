#include "kvFenceProfileWindow.h"

#include "ekAnnotationEditor.h"
#include "ekKvFenceProfileAnnotationManager.h"
#include "kvKalvoraGlobal.h"
#include "kvMessages.h"
#include "kvKalvoraTools.h"
#include "kvObject.h"
#include "kvProfileNavigation.h"
#include "kvProfileSeriesDigi.h"
#include "kvUserQuestion.h"
#include "kvSceneUi.h"
#include "kvXYZPoints.h"
#include "kvProfileSeriesStacks.h"
#include "kvWells.h"
#include "qmCustomChartExport.h"
#include "qmRegistry.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>
#include <tuple>

namespace {

const QString kNeedsDrawing = QStringLiteral("Not available in this version: needs the profile chart's own drawing");
const QString kNeedsNavigation =
    QStringLiteral("Not available in this version: needs the profile window's navigation and zoom history");
const QString kNeedsDialog = QStringLiteral("Not available in this version: needs the profile dialog");
const QString kNeedsMouse =
    QStringLiteral("Not available in this version: needs digitizing and measuring in the profile chart");
const QString kNeedsPoints = QStringLiteral("Not available in this version: needs point sets in the profile");
const QString kNeedsEditing = QStringLiteral("Not available in this version: needs editing from the profile chart");

QString EscapedKeyPart(QString AName)
{
    AName.replace(QLatin1Char('\\'), QLatin1Char('_'));
    AName.replace(QLatin1Char('/'), QLatin1Char('_'));
    return AName;
}

} // namespace

TfKvFenceProfileWindow::TfKvFenceProfileWindow(TekKvFenceProfile *AProfile, QWidget *AParent)
    : QMainWindow(AParent), FProfile(AProfile)
{
    setObjectName(QStringLiteral("fKvFenceProfileWindow"));
    // Closing frees the window; the profile then holds no window.
    setAttribute(Qt::WA_DeleteOnClose, true);
    setWindowTitle(QStringLiteral("Profile Window"));
    setMinimumSize(600, 250);
    resize(992, 551);
    BuildLayout();
    BuildActions();
    BuildMenus();
    FOrthoTimer.setSingleShot(true);
    FOrthoTimer.setInterval(200);
    connect(&FOrthoTimer, &QTimer::timeout, this, [this] {
        if (!FProfile)
            return;
        FProfile->UpdateCrossings(false, true);
        FChart2->SetOrthogonalPos(FProfile->OrthoPos());
        FChart2->ResetScale();
    });

    RegisterMessageWindow(this, [this](unsigned AMsg, quintptr AWParam, qintptr) { HandleMessage(AMsg, AWParam); });
    if (TekKalvoraEditor *editor = KalvoraEditor())
        editor->AddInterface(this);

    FChart1->SetOrthogonal(false);
    FChart2->SetOrthogonal(true);
    FChart2->MainChart = FChart1;
    FChart1->SetProfile(FProfile);
    FChart2->SetProfile(FProfile);
    FClickedChart = FChart1;
    setWindowTitle(FProfile->DisplayName());
    FChart1->UpdateProfile();
    FChart2->ResetScale();
    FChart2->UpdateProfile();
    UpdateSlider();
    RefreshTopPlot();
    EnableDisable();
}

TfKvFenceProfileWindow::~TfKvFenceProfileWindow()
{
    UnregisterMessageWindow(this);
    if (TekKalvoraEditor *editor = KalvoraEditor())
        editor->RemoveInterface(this);
}

void TfKvFenceProfileWindow::HandleMessage(unsigned AMsg, quintptr AWParam)
{
    switch (AMsg) {
    case KvMsgToolChanged: ApplyTool(TekKvToolType(int(AWParam))); break;
    case KvMsgEnableDisable: EnableDisable(); break;
    case KvMsgDigiCoordsChanged:
    case KvMsgMeasureChanged:
        // Both charts show the changed points.
        for (TekKvFenceProfileChart *c : {FChart1, FChart2})
            if (TekKvProfileSeriesDigi *b = DigiSeriesOf(*c, AMsg == KvMsgMeasureChanged)) {
                b->UpdateCoordsFenceFromKvDigiCoords();
                b->UpdateSeries();
                c->replot();
            }
        EnableDisable();
        break;
    default: break;
    }
}

void TfKvFenceProfileWindow::ApplyTool(TekKvToolType ATool)
{
    using T = TekKvToolType;
    using C = TqmChartTool;
    C chart = C::ctDefault;
    QString action = QStringLiteral("aToolNone");
    switch (ATool) {
    case T::ttNone: action.clear(); break;
    case T::ttDefault: action = QStringLiteral("aToolDefault"); break;
    case T::ttDigitizer: chart = C::ctDigitizer; break;
    case T::ttXYZInsert: chart = C::ctXYZInsert; break;
    case T::ttXYZMove: chart = C::ctXYZMove; break;
    case T::ttGridMove: chart = C::ctGridMove; break;
    case T::ttGridMoveApply: chart = C::ctGridMoveApply; break;
    case T::ttGridPolyHori: chart = C::ctGridPolyHori; break;
    case T::ttGridPolyVert: chart = C::ctGridPolyVert; break;
    case T::ttGridEyeDropper: chart = C::ctEyeDropper; break;
    case T::ttGridEyeDropperGrid: chart = C::ctGridEyeDropper; break;
    case T::ttVoxelMoveFreeform: chart = C::ctVoxelMoveFreeform; break;
    case T::ttVoxelEyeDropperGrid: chart = C::ctVoxelEyeDropperGrid; break;
    case T::ttVoxelEyeDropperVoxels: chart = C::ctVoxelEyeDropperVoxels; break;
    case T::ttMeasure: chart = C::ctMeasure; break;
    case T::ttDigitizerProfile:
    case T::ttDigitizerRegion:
    case T::ttDigitizerMovement: chart = C::ctDigitizer; break;
    default: break;
    }
    if (ATool != T::ttNone)
        for (TekKvFenceProfileChart *c : {FChart1, FChart2})
            if (c->ChartTool() != chart)
                c->SetChartTool(chart);
    if (!action.isEmpty())
        if (QAction *a = Action(action))
            a->setChecked(true);
    FChart1->replot(QCustomPlot::rpQueuedReplot);
    FChart2->replot(QCustomPlot::rpQueuedReplot);
    EnableDisable();
}

void TfKvFenceProfileWindow::EditorStarting(TekKvObject *AEditedObject)
{
    FChart1->EditorStarting(AEditedObject);
    FChart2->EditorStarting(AEditedObject);
    EnableDisable();
    FChart1->replot(QCustomPlot::rpQueuedReplot);
    FChart2->replot(QCustomPlot::rpQueuedReplot);
}

void TfKvFenceProfileWindow::EditorStopping(TekKvObject *AEditedObject)
{
    FChart1->EditorStopping(AEditedObject);
    FChart2->EditorStopping(AEditedObject);
    EnableDisable();
    FChart1->replot(QCustomPlot::rpQueuedReplot);
    FChart2->replot(QCustomPlot::rpQueuedReplot);
}

QString TfKvFenceProfileWindow::SettingsKey() const
{
    return QStringLiteral("\\Profiles\\") + EscapedKeyPart(FProfile->DisplayName());
}

void TfKvFenceProfileWindow::BuildLayout()
{
    auto *all = new QWidget(this);
    auto *allLayout = new QVBoxLayout(all);
    allLayout->setContentsMargins(0, 0, 0, 0);
    FMainSplitter = new QSplitter(Qt::Vertical, all);
    allLayout->addWidget(FMainSplitter);

    FTopPlot = new QWidget(FMainSplitter);
    FTopPlot->setMinimumHeight(50);
    auto *topLayout = new QHBoxLayout(FTopPlot);
    topLayout->setContentsMargins(0, 0, 0, 0);
    FTopPlotChartLeft = new TqmCustomChart(FTopPlot);
    FTopPlotChartRight = new TqmCustomChart(FTopPlot);
    for (TqmCustomChart *c : {FTopPlotChartLeft, FTopPlotChartRight}) {
        c->legend->setVisible(false);
        c->Title()->setVisible(false);
        c->RightAxis()->setVisible(true);
    }
    FTopPlotChartRight->setFixedWidth(180);
    topLayout->addWidget(FTopPlotChartLeft, 1);
    topLayout->addWidget(FTopPlotChartRight);

    FChartSplitter = new QSplitter(Qt::Horizontal, FMainSplitter);
    // The main chart sits in a scroll box: with a fixed vertical scale the
    // chart keeps its size and the box scrolls.
    FScrollBox = new QScrollArea(FChartSplitter);
    FScrollBox->setWidgetResizable(true);
    FScrollBox->setFrameShape(QFrame::NoFrame);
    FScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *pChart1 = new QWidget;
    FPChart1 = pChart1;
    FScrollBox->setWidget(pChart1);
    auto *chart1Layout = new QVBoxLayout(pChart1);
    chart1Layout->setContentsMargins(0, 0, 0, 0);
    FChart1 = new TekKvFenceProfileChart(pChart1);
    FChart1->setObjectName(QStringLiteral("Chart1"));
    FChart1->SetTopPlotChart(FTopPlotChartLeft);
    chart1Layout->addWidget(FChart1, 1);
    FOrthoSlider = new QSlider(Qt::Horizontal, pChart1);
    FOrthoSlider->setFixedHeight(24);
    FOrthoSlider->setTickPosition(QSlider::NoTicks);
    FOrthoSlider->setRange(0, 100);
    chart1Layout->addWidget(FOrthoSlider);
    connect(FOrthoSlider, &QSlider::valueChanged, this, [this](int AValue) {
        if (FProfile) {
            FProfile->SetOrthoPos(AValue);
            FOrthoTimer.start();
            FChart1->replot(QCustomPlot::rpQueuedReplot);
        }
    });
    FPChart2 = new QWidget(FChartSplitter);
    auto *chart2Layout = new QVBoxLayout(FPChart2);
    chart2Layout->setContentsMargins(0, 0, 0, 24);
    FChart2 = new TekKvFenceProfileChart(FPChart2);
    FChart2->setObjectName(QStringLiteral("Chart2"));
    FChart2->SetTopPlotChart(FTopPlotChartRight);
    chart2Layout->addWidget(FChart2);
    FChartSplitter->setStretchFactor(0, 1);
    FChartSplitter->setSizes({812, 180});
    FMainSplitter->setStretchFactor(1, 1);
    FMainSplitter->setSizes({184, 367});
    setCentralWidget(all);

    // Each top plot keeps its plotting area over that of the chart below it.
    for (const auto &pair : {std::pair<TekKvFenceProfileChart *, TqmCustomChart *>{FChart1, FTopPlotChartLeft},
                             std::pair<TekKvFenceProfileChart *, TqmCustomChart *>{FChart2, FTopPlotChartRight}}) {
        TekKvFenceProfileChart *chart = pair.first;
        TqmCustomChart *top = pair.second;
        top->axisRect()->setAutoMargins(QCP::msTop | QCP::msBottom);
        connect(chart, &QCustomPlot::afterReplot, top, [chart, top] {
            const QMargins below = chart->axisRect()->margins();
            QMargins m = top->axisRect()->margins();
            if (m.left() == below.left() && m.right() == below.right())
                return;
            m.setLeft(below.left());
            m.setRight(below.right());
            top->axisRect()->setMargins(m);
            top->replot(QCustomPlot::rpQueuedReplot);
        });
    }
    for (TekKvFenceProfileChart *c : {FChart1, FChart2}) {
        c->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(c, &QWidget::customContextMenuRequested, this,
                [this, c](const QPoint &APos) { ShowContextMenu(c, c == FChart1 ? FPumChart1 : FPumChart2, APos); });
    }
}

QAction *TfKvFenceProfileWindow::Action(const QString &AName) const
{
    const auto it = FActions.find(AName);
    return it == FActions.end() ? nullptr : it->second;
}

QAction *TfKvFenceProfileWindow::AddAction(const QString &AName, const QString &ACaption, std::function<void()> AWork)
{
    auto *a = new QAction(ACaption, this);
    a->setObjectName(AName);
    FActions[AName] = a;
    if (AWork)
        connect(a, &QAction::triggered, this, [work = std::move(AWork)] { work(); });
    return a;
}

QAction *TfKvFenceProfileWindow::AddLater(const QString &AName, const QString &ACaption, const QString &AReason)
{
    QAction *a = AddAction(AName, ACaption);
    FLater[AName] = AReason;
    a->setEnabled(false);
    a->setToolTip(AReason);
    a->setStatusTip(AReason);
    return a;
}

void TfKvFenceProfileWindow::SetChartTool(TqmChartTool ATool, const QString &AActionName)
{
    FChart1->SetChartTool(ATool);
    FChart2->SetChartTool(TqmChartTool::ctDefault);
    if (QAction *a = Action(AActionName))
        a->setChecked(true);
}

TekKvProfileSeries *TfKvFenceProfileWindow::ClickedBuilder() const
{
    return FClickedChart ? FClickedChart->MouseProfileSeries() : nullptr;
}

void TfKvFenceProfileWindow::BuildActions()
{
    // Tools: one checked at a time. The pointer, pan and zoom tools are the
    // chart's own; digitizing and measuring in the chart come later.
    auto *tools = new QActionGroup(this);
    tools->setExclusive(true);
    auto tool = [&](const QString &AName, const QString &ACaption, TqmChartTool ATool) {
        QAction *a = AddAction(AName, ACaption, [this, ATool, AName] {
            // The window's own tools: the program's tool is none meanwhile.
            SetActiveTool(TekKvToolType::ttNone);
            SetChartTool(ATool, AName);
        });
        a->setCheckable(true);
        tools->addAction(a);
        return a;
    };
    QAction *none = AddAction(QStringLiteral("aToolNone"), QString());
    none->setCheckable(true);
    none->setVisible(false);
    tools->addAction(none);
    QAction *pointer = AddAction(QStringLiteral("aToolDefault"), QStringLiteral("Default Pointer Tool"), [this] {
        SetActiveTool(TekKvToolType::ttDefault);
        ApplyTool(TekKvToolType::ttDefault);
    });
    pointer->setCheckable(true);
    pointer->setChecked(true);
    tools->addAction(pointer);
    AddLater(QStringLiteral("aToolMeasure"), QStringLiteral("Measure Tool"), kNeedsMouse);
    AddLater(QStringLiteral("aToolDigitizer"), QStringLiteral("Digitizer Tool"), kNeedsMouse);
    AddLater(QStringLiteral("aToolDigitizerProfile"), QStringLiteral("Profile Digitizer Tool"), kNeedsMouse);
    AddLater(QStringLiteral("aToolDigitizerRegion"), QStringLiteral("Region Digitizer Tool"), kNeedsMouse);
    AddLater(QStringLiteral("aToolDigitizerMovement"), QStringLiteral("Movement Path Digitizer Tool"), kNeedsMouse);
    tool(QStringLiteral("aToolPan"), QStringLiteral("Pan Tool"), TqmChartTool::ctPan)
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+J")));
    tool(QStringLiteral("aToolZoomIn"), QStringLiteral("Zoom In Tool"), TqmChartTool::ctZoomIn)
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+K")));
    tool(QStringLiteral("aToolZoomOut"), QStringLiteral("Zoom Out Tool"), TqmChartTool::ctZoomOut)
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+L")));

    QAction *surfaces = AddAction(QStringLiteral("aSurfacesOnly"), QStringLiteral("Surfaces Only"));
    surfaces->setCheckable(true);
    connect(surfaces, &QAction::toggled, this, [this](bool AOn) {
        FChart1->SetSurfacesOnly(AOn);
        EnableDisable();
    });
    AddAction(QStringLiteral("aRefreshProfile"), QStringLiteral("Refresh Profile"), [this] {
        FProfile->UpdateBitmapWin();
        RefreshProfileWindow();
    });
    QAction *top = AddAction(QStringLiteral("aTopPlotVisible"), QStringLiteral("aTopPlotVisible"));
    top->setToolTip(QStringLiteral("Show Top Chart"));
    top->setCheckable(true);
    connect(top, &QAction::triggered, this, [this](bool AOn) {
        FProfile->Settings().TopPlotVisible = AOn;
        RefreshTopPlot();
    });
    QAction *ortho = AddAction(QStringLiteral("aOrthoVisible"), QStringLiteral("Show Orthogonal Profile"));
    ortho->setCheckable(true);
    connect(ortho, &QAction::triggered, this, [this](bool AOn) {
        FProfile->SetOrthoVisible(AOn);
        FPChart2->setVisible(AOn);
        FOrthoSlider->setVisible(AOn);
    });
    AddAction(QStringLiteral("aViewAll"), QStringLiteral("View All"), [this] {
        FChart1->ResetScale();
        FChart2->ResetScale();
        FChart1->replot();
        FChart2->replot();
    });
    auto print = [this](TekKvFenceProfileChart *AChart) {
        AChart->BeforePrint();
        AChart->PrintPreview();
        AChart->AfterPrint();
        AChart->UpdateProfile();
    };
    AddAction(QStringLiteral("aPrintChart1"), QStringLiteral("Print Main Profile..."), [=, this] { print(FChart1); });
    AddAction(QStringLiteral("aPrintChart2"), QStringLiteral("Print Orthogonal Profile..."),
              [=, this] { print(FChart2); });
    auto exportChart = [this](TqmCustomChart *AChart, TekKvFenceProfileChart *AProfileChart) {
        if (AProfileChart)
            AProfileChart->BeforePrint();
        TfCustomChartExport dlg(this);
        dlg.SetChart(AChart);
        dlg.exec();
        if (AProfileChart) {
            AProfileChart->AfterPrint();
            AProfileChart->UpdateProfile();
        }
    };
    AddAction(QStringLiteral("aExportChart1"), QStringLiteral("Export Profile..."),
              [=, this] { exportChart(FChart1, FChart1); });
    AddAction(QStringLiteral("aExportChart2"), QStringLiteral("Export Profile..."),
              [=, this] { exportChart(FChart2, FChart2); });
    AddAction(QStringLiteral("aExportTopPlotLeft"), QStringLiteral("Export Chart to File"),
              [=, this] { exportChart(FTopPlotChartLeft, nullptr); });
    AddAction(QStringLiteral("aExportTopPlotRight"), QStringLiteral("Export Chart to File"),
              [=, this] { exportChart(FTopPlotChartRight, nullptr); });
    AddLater(QStringLiteral("aFileSaveEdits"), QStringLiteral("Save Edits"), kNeedsEditing)
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+S")));

    // Drawing options of the chart itself and the fixed scale come later.
    AddLater(QStringLiteral("aWinShowNodes"), QStringLiteral("Show Profile Nodes"), kNeedsDrawing);
    AddLater(QStringLiteral("aWinShowCrossPro"), QStringLiteral("Show Crossing Profiles"), kNeedsDrawing);
    AddLater(QStringLiteral("aWinShowCrossReg"), QStringLiteral("Show Crossing Regions"), kNeedsDrawing);
    AddLater(QStringLiteral("aWinShowScale"), QStringLiteral("Show Scale"), kNeedsDrawing);
    QAction *fixed = AddAction(QStringLiteral("aWinScaleFixed"), QStringLiteral("Fixed Vertical Scale"));
    fixed->setCheckable(true);
    connect(fixed, &QAction::triggered, this, [this](bool AOn) {
        FProfile->Settings().WinScaleFixed = AOn;
        UpdateFixedScale();
        EnableDisable();
    });
    AddLater(QStringLiteral("aUndoZoom"), QStringLiteral("Undo Zoom"), kNeedsNavigation);
    AddLater(QStringLiteral("aHistoryBack"), QStringLiteral("Back"), kNeedsNavigation);
    AddLater(QStringLiteral("aHistoryForward"), QStringLiteral("Forward"), kNeedsNavigation);
    AddLater(QStringLiteral("aOrthoFollowMouse"), QStringLiteral("Follow Mouse"), kNeedsNavigation);
    AddLater(QStringLiteral("aProfilePrevious"), QStringLiteral("Previous Profile"), kNeedsNavigation)
        ->setToolTip(QStringLiteral("Switch to the previous profile (") + kNeedsNavigation + QStringLiteral(")"));
    AddLater(QStringLiteral("aProfileNext"), QStringLiteral("Next Profile"), kNeedsNavigation)
        ->setToolTip(QStringLiteral("Switch to the next profile (") + kNeedsNavigation + QStringLiteral(")"));
    // Moving a straight profile (two nodes, handles shown).
    using N = TekKvProfileNaviType;
    const std::tuple<const char *, const char *, N> navigation[] = {
        {"aNavForward", "Forward", N::pntForward},
        {"aNavBack", "Back", N::pntBack},
        {"aNavSlideLeft", "Slide Left", N::pntLeft},
        {"aNavSlideRight", "Slide Right", N::pntRight},
        {"aNavUp", "Up", N::pntUp},
        {"aNavDown", "Down", N::pntDown},
        {"aNavRotateLeft", "Rotate Left", N::pntRotateLeft},
        {"aNavRotateRight", "Rotate Right", N::pntRotateRight},
        {"aNavCenterPosition", "Center At Position", N::pntCenterMouse},
        {"aNavCenterObject", "Center At Clicked Object", N::pntCenterObject},
        {"aNavExpandHoriz", "Expand Horizontally", N::pntExpandHorizPos},
        {"aNavShrinkHoriz", "Shrink Horizontally", N::pntExpandHorizNeg},
        {"aNavExpandVert", "Expand Vertically", N::pntExpandVertPos},
        {"aNavShrinkVert", "Shrink Vertically", N::pntExpandVertNeg},
    };
    for (const auto &[name, caption, navType] : navigation) {
        const auto type = navType;
        AddAction(QString::fromLatin1(name), QString::fromLatin1(caption), [this, type] { Navigate(type); });
    }
    AddAction(QStringLiteral("aAnnotationDraw"), QStringLiteral("Annotation Draw"), [this] {
        DrawNote();
    })->setToolTip(QStringLiteral("Add profile notes"));
    AddAction(QStringLiteral("aAnnotationDelete"), QStringLiteral("Annotation Delete"), [this] {
        if (ShowProfileNotesManager(this, FProfile))
            FProfile->RefreshProfileWindow();
    })->setToolTip(QStringLiteral("Delete and set visiblility on profile notes"));

    // Object commands: on the builder under the mouse of the clicked chart.
    AddAction(QStringLiteral("aProperties"), QStringLiteral("Properties..."), [this] {
        if (TekKvProfileSeries *b = ClickedBuilder(); b && b->KvObject())
            b->KvObject()->ShowEditorProfile();
    });
    AddAction(QStringLiteral("aObjectLegend"), QStringLiteral("Show Legend"), [this] {
        if (TekKvProfileSeries *b = ClickedBuilder(); b && b->KvObject())
            b->KvObject()->SetLegendVisible(true);
    });
    AddAction(QStringLiteral("aObjectInfo"), QStringLiteral("Object Info..."), [this] {
        if (TekKvProfileSeries *b = ClickedBuilder())
            b->ShowInfo();
        else
            FProfile->ShowInfo();
    });
    QAction *blanking = AddAction(QStringLiteral("aBlankingActive"), QStringLiteral("Blanking Active (3D)"));
    blanking->setCheckable(true);
    connect(blanking, &QAction::triggered, this, [this](bool AOn) { FProfile->SetBlankingActive(AOn); });
    auto stacksBuilder = [this] { return dynamic_cast<TekKvProfileSeriesCylinderStacks *>(ClickedBuilder()); };
    QAction *disabled = AddAction(QStringLiteral("aDisabled"), QStringLiteral("Disabled (excluded)"));
    disabled->setCheckable(true);
    connect(disabled, &QAction::triggered, this, [this, stacksBuilder] {
        TekKvProfileSeriesCylinderStacks *b = stacksBuilder();
        if (!b || !b->ClickedCylinderStack)
            return;
        TekKvCylinderStack *stack = b->ClickedCylinderStack;
        stack->SetDisabled(!stack->Disabled());
        if (TekKvCylinderStacks *stacks = b->KvCylinderStacks()) {
            stacks->ObjectChanged(stacks);
            FChart1->ObjectChanged(stacks);
            FChart2->ObjectChanged(stacks);
            FChart1->UpdateSeriesOrder();
            FChart2->UpdateSeriesOrder();
            stack->ShowIncExcEditor();
            stacks->CacheManager()->SetMustUpdateCache(true);
        }
    });
    AddAction(QStringLiteral("aDisabledRemark"), QStringLiteral("Data Remark"), [stacksBuilder] {
        if (TekKvProfileSeriesCylinderStacks *b = stacksBuilder(); b && b->ClickedCylinderStack)
            b->ClickedCylinderStack->ShowIncExcEditor();
    });
    QAction *hide = AddAction(QStringLiteral("aHideLabels"), QStringLiteral("Hide Labels"));
    hide->setCheckable(true);
    connect(hide, &QAction::triggered, this, [this, stacksBuilder] {
        TekKvProfileSeriesCylinderStacks *b = stacksBuilder();
        if (!b || !b->ClickedCylinderStack)
            return;
        b->ClickedCylinderStack->SetHideLabels(!b->ClickedCylinderStack->HideLabels());
        if (b->KvCylinderStacks())
            b->KvCylinderStacks()->CacheManager()->SetMustUpdateCache(true);
        if (FClickedChart)
            FClickedChart->replot();
    });
    AddAction(QStringLiteral("aJupiterGEUS_HTML"), QStringLiteral("Online Jupiter Well Report (HTML) ..."), [this] {
        if (auto *b = dynamic_cast<TekKvProfileSeriesWells *>(ClickedBuilder()))
            b->JupiterGEUS_HTML();
    });
    AddAction(QStringLiteral("aJupiterGEUS_PDF"), QStringLiteral("Online Jupiter Well Report (PDF) ..."), [this] {
        if (auto *b = dynamic_cast<TekKvProfileSeriesWells *>(ClickedBuilder()))
            b->JupiterGEUS_PDF();
    });
    AddAction(QStringLiteral("aODVInspect"), QStringLiteral("Inspect..."), [this] {
        if (auto *b = dynamic_cast<TekKvProfileSeriesODV *>(ClickedBuilder()))
            b->ShowInspector();
    });
    AddLater(QStringLiteral("aEditorShowMetaplane"), QStringLiteral("Show Image Plane Editor (Ctrl+DblClick)"),
             kNeedsPoints);
    AddLater(QStringLiteral("aEditorStart"), QStringLiteral("Start Edit Session"), kNeedsEditing);
    AddLater(QStringLiteral("aEditorStop"), QStringLiteral("Stop Edit Session"), kNeedsEditing);

    // The shared digitized points.
    AddAction(QStringLiteral("aDigiCreate"), QStringLiteral("Create Object From Digitized Points"), [] {
        TekKvToolDigitizer *t = ActiveDigitizerTool();
        if (!t || t->ToolType() == TekKvToolType::ttMeasure)
            t = SharedDigitizerTool(TekKvToolType::ttDigitizer);
        if (t)
            t->CreateObjectDlg();
    });
    AddAction(QStringLiteral("aDigiSave"), QStringLiteral("Save Digitized Points..."), [this] {
        TFileNameQuestion q;
        q.Save = true;
        q.Title = QStringLiteral("Export to CSV");
        q.NameFilters = QStringList{QStringLiteral("CSV File (*.csv)")};
        q.DefaultSuffix = QStringLiteral("csv");
        q.Owner = this;
        if (AskFileName(q))
            SharedDigiCoords().SaveToFile(q.FileName);
    });
    AddAction(QStringLiteral("aDigiDeleteLast"), QStringLiteral("Delete Last Digitized Point"), [this] {
        SharedDigiCoords().DeleteLast();
        EnableDisable();
    });
    AddAction(QStringLiteral("aDigiClear"), QStringLiteral("Clear Digitized Points..."), [this] {
        SharedDigiCoords().Clear();
        EnableDisable();
    });

    // Tool bars.
    auto bar = [this](const QString &AName, std::initializer_list<const char *> ANames) {
        QToolBar *tb = addToolBar(AName);
        tb->setObjectName(AName);
        for (const char *n : ANames) {
            if (QString::fromLatin1(n) == QLatin1String("-"))
                tb->addSeparator();
            else
                tb->addAction(Action(QString::fromLatin1(n)));
        }
        return tb;
    };
    bar(QStringLiteral("tbMain"),
        {"aToolDefault", "aToolMeasure", "-", "aToolDigitizerProfile", "aToolDigitizerRegion", "aToolDigitizerMovement",
         "aDigiClear", "-", "aToolPan", "aToolZoomIn", "aToolZoomOut", "aViewAll", "-", "aHistoryBack",
         "aHistoryForward", "-", "aOrthoVisible", "aTopPlotVisible"});
    FNavigateBar = bar(QStringLiteral("tbNavigate"), {"aNavForward", "aNavBack", "aNavSlideLeft", "aNavSlideRight",
                                                      "aNavRotateLeft", "aNavRotateRight", "aNavUp", "aNavDown"});
    bar(QStringLiteral("tbAnnotate"), {"aAnnotationDraw", "aAnnotationDelete"});
    bar(QStringLiteral("tbProfileSwitch"), {"aProfilePrevious", "aProfileNext", "aRefreshProfile"});
    Action(QStringLiteral("aRefreshProfile"))->setToolTip(QStringLiteral("Refresh Profile Data"));
}

void TfKvFenceProfileWindow::BuildMenus()
{
    auto add = [this](QMenu *AMenu, std::initializer_list<const char *> ANames) {
        for (const char *n : ANames) {
            if (QString::fromLatin1(n) == QLatin1String("-"))
                AMenu->addSeparator();
            else
                AMenu->addAction(Action(QString::fromLatin1(n)));
        }
    };
    FPumChart1 = new QMenu(this);
    add(FPumChart1,
        {"aProperties", "aObjectLegend", "aObjectInfo", "aEditorShowMetaplane", "aODVInspect", "aBlankingActive", "-",
         "aEditorStart", "aEditorStop", "-", "aToolDefault", "aToolMeasure", "aToolDigitizer"});
    add(FPumChart1->addMenu(QStringLiteral("Digitizer")),
        {"aDigiCreate", "aDigiSave", "aDigiDeleteLast", "aDigiClear"});
    add(FPumChart1, {"-", "aToolPan", "aToolZoomIn", "aToolZoomOut", "aUndoZoom", "aWinScaleFixed", "-", "aHideLabels",
                     "aDisabled", "aDisabledRemark", "aJupiterGEUS_HTML", "aJupiterGEUS_PDF"});
    FNavigateMenu = FPumChart1->addMenu(QStringLiteral("Navigate Movable Profile"));
    add(FNavigateMenu, {"aNavCenterObject", "aNavCenterPosition", "-", "aNavForward",     "aNavBack",        "-",
                        "aNavSlideLeft",    "aNavSlideRight",     "-", "aNavUp",          "aNavDown",        "-",
                        "aNavRotateLeft",   "aNavRotateRight",    "-", "aNavExpandHoriz", "aNavShrinkHoriz", "-",
                        "aNavExpandVert",   "aNavShrinkVert"});
    add(FPumChart1->addMenu(QStringLiteral("Orthogonal Profile")), {"aOrthoVisible", "aOrthoFollowMouse"});
    add(FPumChart1->addMenu(QStringLiteral("Drawing")),
        {"aSurfacesOnly", "aWinShowNodes", "aWinShowCrossPro", "aWinShowCrossReg", "aWinShowScale"});
    add(FPumChart1, {"-", "aRefreshProfile", "aPrintChart1", "aExportChart1"});

    FPumChart2 = new QMenu(this);
    add(FPumChart2, {"aProperties", "aObjectLegend", "aObjectInfo", "aODVInspect", "aBlankingActive", "-",
                     "aEditorStart", "aEditorStop", "-", "aToolDefault"});
    add(FPumChart2->addMenu(QStringLiteral("Digitizer")),
        {"aDigiCreate", "aDigiSave", "aDigiDeleteLast", "aDigiClear"});
    add(FPumChart2, {"aOrthoVisible", "-", "aHideLabels", "aDisabled", "aDisabledRemark", "aJupiterGEUS_HTML",
                     "aJupiterGEUS_PDF", "-", "aRefreshProfile", "aPrintChart2", "aExportChart2"});

    for (auto [chart, name] :
         {std::pair{FTopPlotChartLeft, "aExportTopPlotLeft"}, std::pair{FTopPlotChartRight, "aExportTopPlotRight"}}) {
        auto *menu = new QMenu(this);
        menu->addAction(Action(QString::fromLatin1(name)));
        chart->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(chart, &QWidget::customContextMenuRequested, this,
                [menu, c = chart](const QPoint &APos) { menu->popup(c->mapToGlobal(APos)); });
    }
}

void TfKvFenceProfileWindow::ShowContextMenu(TekKvFenceProfileChart *AChart, QMenu *AMenu, const QPoint &APos)
{
    FClickedChart = AChart;
    AChart->BelowUpdate(APos.x(), APos.y());
    if (TekKvProfileSeries *b = AChart->MouseProfileSeries())
        b->SeriesMouseDown(AChart->MouseChartSeries(), AChart->MouseValueIndex(), Qt::RightButton, Qt::NoModifier,
                           APos.x(), APos.y());
    EnableDisable();
    AMenu->popup(AChart->mapToGlobal(APos));
}

void TfKvFenceProfileWindow::EnableDisable()
{
    if (!FProfile)
        return;
    const TekKvFenceProfile::TSettings &s = FProfile->Settings();
    auto A = [this](const char *AName) { return Action(QString::fromLatin1(AName)); };
    for (const char *n : {"aObjectLegend", "aHideLabels", "aDisabled", "aDisabledRemark", "aJupiterGEUS_HTML",
                          "aJupiterGEUS_PDF", "aODVInspect", "aEditorShowMetaplane", "aEditorStart", "aEditorStop"})
        A(n)->setVisible(false);
    A("aOrthoVisible")->setChecked(s.OrthoVisible);
    A("aTopPlotVisible")->setChecked(s.TopPlotVisible);
    A("aSurfacesOnly")->setChecked(FChart1->SurfacesOnly());
    const bool haveDigi = !SharedDigiCoords().IsEmpty();
    for (const char *n : {"aDigiCreate", "aDigiSave", "aDigiDeleteLast", "aDigiClear"})
        A(n)->setEnabled(haveDigi);

    // With the fixed vertical scale the chart is not zoomed.
    A("aWinScaleFixed")->setChecked(s.WinScaleFixed);
    for (const char *n : {"aToolPan", "aToolZoomIn", "aToolZoomOut"}) {
        A(n)->setEnabled(!s.WinScaleFixed);
        if (s.WinScaleFixed && A(n)->isChecked())
            A("aToolDefault")->trigger();
    }
    // Navigation only for a straight profile with its handles shown.
    const bool movable = FProfile->GetIsMovable();
    if (FNavigateBar)
        FNavigateBar->setVisible(movable);
    if (FNavigateMenu)
        FNavigateMenu->menuAction()->setVisible(movable);
    for (QAction *a : FNavigateMenu ? FNavigateMenu->actions() : QList<QAction *>())
        a->setEnabled(movable);
    double e = 0, n = 0;
    A("aNavCenterObject")->setEnabled(movable && FClickedChart && FClickedChart->GetMouseObjectCenter(e, n));

    TekKvProfileSeries *b = ClickedBuilder();
    TekKvObject *o = b ? b->KvObject() : nullptr;
    A("aProperties")
        ->setText(QStringLiteral("Object Properties...(") + (o ? o->DisplayName() : FProfile->DisplayName())
                  + QStringLiteral(")"));
    // Without a builder under the mouse the profile's own form would open.
    A("aProperties")->setEnabled(o != nullptr);
    A("aProperties")->setToolTip(o ? QString() : kNeedsDialog);
    A("aBlankingActive")->setVisible(!o);
    A("aBlankingActive")->setChecked(FProfile->BlankingActive());
    A("aODVInspect")->setEnabled(false);
    if (o) {
        A("aObjectLegend")->setVisible(o->GetLegendEnabled());
        if (auto *stacks = dynamic_cast<TekKvProfileSeriesCylinderStacks *>(b);
            stacks && stacks->ClickedCylinderStack) {
            TekKvCylinderStack *stack = stacks->ClickedCylinderStack;
            A("aHideLabels")->setVisible(true);
            A("aHideLabels")->setEnabled(stacks->KvCylinderStacks()->HasVisibleLabelsPro());
            A("aHideLabels")->setChecked(stack->HideLabels());
            A("aDisabled")->setVisible(true);
            A("aDisabled")->setChecked(stack->Disabled());
            A("aDisabledRemark")->setVisible(true);
            A("aDisabledRemark")->setEnabled(true);
        }
        if (auto *models = dynamic_cast<TekKvProfileSeriesODV *>(b); models && models->ClickedODVModel) {
            A("aODVInspect")->setVisible(true);
            A("aODVInspect")->setEnabled(models->InspectEnabled());
        }
        if (auto *wells = dynamic_cast<TekKvWells *>(o);
            wells && wells->SourceMode == TekKvSourceModeWells::smwJupiter) {
            A("aJupiterGEUS_HTML")->setVisible(true);
            A("aJupiterGEUS_PDF")->setVisible(true);
        }
    }
    // What needs later parts stays disabled with its reason.
    for (const auto &[name, reason] : FLater)
        if (QAction *a = Action(name)) {
            a->setEnabled(false);
            a->setToolTip(reason);
        }
}

void TfKvFenceProfileWindow::UpdateFixedScale()
{
    const TekKvFenceProfile::TSettings &s = FProfile->Settings();
    if (!s.WinScaleFixed) {
        FScrollBox->setWidgetResizable(true);
        FChart2->setMinimumHeight(0);
        FChart2->setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    FChart1->ResetScale();
    FScrollBox->setWidgetResizable(false);
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    FChart1->GetBottomRange(x0, x1);
    FChart1->GetLeftRange(y0, y1);
    const double ry = y1 - y0, rx = x1 - x0;
    if (!(ry > 0) || !(rx > 0) || !(s.WinScaleValue > 0) || !(s.WinScalePPU > 0))
        return;
    const int h = int(std::lround(ry * s.WinScalePPU));
    const int w = int(std::lround(h * (rx / ry) / s.WinScaleValue));
    auto refresh = [this] {
        FPChart1->layout()->activate();
        FChart1->replot();
    };
    refresh();
    const QRect plot = FChart1->PlotRect();
    FPChart1->resize(w + plot.left() + (FChart1->width() - plot.right()),
                     h + int(std::lround(2.5 * plot.top())) + FOrthoSlider->height());
    refresh();
    if (FChart1->ChartHeight() == h && FChart1->ChartWidth() == w
        && std::abs(FChart1->GetVerticalScale() - s.WinScaleValue) <= 0.05)
        return;
    // Steps down to single pixels until the plotting area has the size wanted.
    for (int t : {400, 200, 100, 50, 30, 15, 5, 1}) {
        for (int guard = 0; std::abs(h - FChart1->ChartHeight()) > int(1.5 * t) && guard < 1000; ++guard) {
            FPChart1->resize(FPChart1->width(), FPChart1->height() + (FChart1->ChartHeight() < h ? t : -t));
            refresh();
        }
    }
    for (int t : {400, 200, 100, 50, 30, 15, 5, 1}) {
        for (int guard = 0; std::abs(w - FChart1->ChartWidth()) > int(1.5 * t) && guard < 1000; ++guard) {
            FPChart1->resize(FPChart1->width() + (FChart1->ChartWidth() < w ? t : -t), FPChart1->height());
            refresh();
        }
    }
    FChart2->setFixedHeight(FChart1->height());
}

bool TfKvFenceProfileWindow::Navigate(TekKvProfileNaviType AType)
{
    if (!NavigateProfile(*FProfile, AType, *FChart1, FChart2))
        return false;
    UpdateSlider();
    EnableDisable();
    return true;
}

void TfKvFenceProfileWindow::UpdateSlider()
{
    double lo = 0, hi = 0;
    FChart1->GetBottomRange(lo, hi);
    QSignalBlocker block(FOrthoSlider);
    FOrthoSlider->setRange(int(std::lround(lo)), int(std::lround(hi)));
    FOrthoSlider->setValue(int(std::lround(FProfile->OrthoPos())));
}

void TfKvFenceProfileWindow::RefreshTopPlot()
{
    const TekKvFenceProfile::TSettings &s = FProfile->Settings();
    Action(QStringLiteral("aTopPlotVisible"))->setChecked(s.TopPlotVisible);
    FTopPlot->setVisible(s.TopPlotVisible);
    for (TqmCustomChart *c : {FTopPlotChartLeft, FTopPlotChartRight}) {
        TqmCustomChart::SetAxisLogarithmic(c->LeftAxis(), s.TopPlotLeftLog && s.TopPlotLeftBottom > 0);
        c->LeftAxis()->setRange(s.TopPlotLeftBottom, s.TopPlotLeftTop);
        TqmCustomChart::SetAxisLogarithmic(c->RightAxis(), s.TopPlotRightLog && s.TopPlotRightBottom > 0);
        c->RightAxis()->setRange(s.TopPlotRightBottom, s.TopPlotRightTop);
    }
    FTopPlotChartRight->BottomAxis()->setRange(-FProfile->MaxBuffer(), FProfile->MaxBuffer());
    FTopPlotChartLeft->replot(QCustomPlot::rpQueuedReplot);
    FTopPlotChartRight->replot(QCustomPlot::rpQueuedReplot);
}

// ---- what the profile tells -----------------------------------------------------------

void TfKvFenceProfileWindow::ProfileObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName,
                                                      const QString &ANewName)
{
    FChart1->ObjectNameChanged(AKvObject, AOldName, ANewName);
    FChart2->ObjectNameChanged(AKvObject, AOldName, ANewName);
    if (AKvObject == FProfile)
        setWindowTitle(ANewName);
}

void TfKvFenceProfileWindow::ProfileObjectChanged(TekKvObject *AKvObject)
{
    FChart1->ObjectChanged(AKvObject);
    FChart2->ObjectChanged(AKvObject);
}

void TfKvFenceProfileWindow::ProfileObjectDeleting(TekKvObject *AKvObject)
{
    FChart1->ObjectDeleting(AKvObject);
    FChart2->ObjectDeleting(AKvObject);
    EnableDisable();
}

void TfKvFenceProfileWindow::ProfileObjectVisibleChanged(TekKvObject *AKvObject)
{
    FChart1->ObjectVisibleChanged(AKvObject);
    FChart2->ObjectVisibleChanged(AKvObject);
}

void TfKvFenceProfileWindow::DrawNote()
{
    if (!FProfile)
        return;
    // The whole chart control in profile coordinates, and its picture.
    const int w = FChart1->width(), h = FChart1->height();
    const double left = FChart1->xAxis->pixelToCoord(0), right = FChart1->xAxis->pixelToCoord(w);
    const double top = FChart1->yAxis->pixelToCoord(0), bottom = FChart1->yAxis->pixelToCoord(h);
    const QImage picture = FChart1->toPixmap(w, h).toImage();
    if (!DrawProfileNote(this, FProfile, picture, bottom, top, left, right).isEmpty())
        FProfile->RefreshProfileWindow();
}

void TfKvFenceProfileWindow::RefreshProfileWindow()
{
    FChart1->UpdateProfile();
    FChart2->UpdateProfile();
    EnableDisable();
}

bool TfKvFenceProfileWindow::MainChartPixel(double AFencePos, double AElevation, double &X, double &Y)
{
    if (!FChart1 || FChart1->PlotRect().width() <= 0 || FChart1->PlotRect().height() <= 0)
        return false;
    X = FChart1->xAxis->coordToPixel(AFencePos);
    Y = FChart1->yAxis->coordToPixel(AElevation);
    return true;
}

void TfKvFenceProfileWindow::ProfileChartSettingsChanged()
{
    for (TekKvFenceProfileChart *c : {FChart1, FChart2})
        if (c) {
            static_cast<TekKvProfileChartCore *>(c)->UpdateTitlesAndFonts(); // public in the core
            c->replot(QCustomPlot::rpQueuedReplot);
        }
}

bool TfKvFenceProfileWindow::MainChartAxisRange(double &AMinX, double &AMaxX, double &AMinY, double &AMaxY)
{
    if (!FChart1 || FChart1->PlotRect().width() <= 0 || FChart1->PlotRect().height() <= 0)
        return false;
    AMinX = FChart1->xAxis->range().lower;
    AMaxX = FChart1->xAxis->range().upper;
    AMinY = FChart1->yAxis->range().lower;
    AMaxY = FChart1->yAxis->range().upper;
    return true;
}

int TfKvFenceProfileWindow::DigitizedPointCount(bool AOrtho) const
{
    TekKvFenceProfileChart *chart = AOrtho ? FChart2 : FChart1;
    if (!chart)
        return 0;
    TekKvProfileSeriesDigi *b = DigiSeriesOf(*chart, false);
    return b ? b->CoordsFence().Count() : 0;
}

void TfKvFenceProfileWindow::RepaintMainChart()
{
    if (FChart1)
        FChart1->replot(QCustomPlot::rpQueuedReplot);
}

// ---- the form -----------------------------------------------------------------------

void TfKvFenceProfileWindow::showEvent(QShowEvent *AEvent)
{
    QMainWindow::showEvent(AEvent);
    if (TqmRegistry *reg = ProgramRegistry()) {
        const QString key = SettingsKey();
        const int w = reg->GetValue(key, QStringLiteral("Width"), 0);
        const int h = reg->GetValue(key, QStringLiteral("Height"), 0);
        if (w > 0 && h > 0)
            setGeometry(reg->GetValue(key, QStringLiteral("Left"), x()), reg->GetValue(key, QStringLiteral("Top"), y()),
                        w, h);
    }
    const TekKvFenceProfile::TSettings &s = FProfile->Settings();
    FPChart2->setVisible(s.OrthoVisible);
    FOrthoSlider->setVisible(s.OrthoVisible);
    if (s.WinOrthoSliderLeft > 0)
        FChartSplitter->setSizes({std::max(1, width() - s.WinOrthoSliderLeft), s.WinOrthoSliderLeft});
    if (s.WinTopPlotSliderTop > 0)
        FMainSplitter->setSizes({s.WinTopPlotSliderTop, std::max(1, height() - s.WinTopPlotSliderTop)});
    if (s.WinScaleFixed)
        UpdateFixedScale();
    EnableDisable();
}

void TfKvFenceProfileWindow::closeEvent(QCloseEvent *AEvent)
{
    if (TqmRegistry *reg = ProgramRegistry()) {
        const QString key = SettingsKey();
        reg->SetValue(key, QStringLiteral("Left"), x());
        reg->SetValue(key, QStringLiteral("Top"), y());
        reg->SetValue(key, QStringLiteral("Width"), width());
        reg->SetValue(key, QStringLiteral("Height"), height());
    }
    FProfile->Settings().WinOrthoSliderLeft = FPChart2->width();
    FProfile->Settings().WinTopPlotSliderTop = FTopPlot->height();
    FProfile->ProfileWindowBeforeClose();
    QMainWindow::closeEvent(AEvent);
}

void TfKvFenceProfileWindow::keyPressEvent(QKeyEvent *AEvent)
{
    if (AEvent->key() == Qt::Key_Escape) {
        Action(QStringLiteral("aToolDefault"))->trigger();
        return;
    }
    // Space inserts a point of the edited point set at the mouse (once per press).
    if (AEvent->key() == Qt::Key_Space && !AEvent->isAutoRepeat()) {
        IekKvSceneUi *ui = SceneUi();
        auto *points = ui ? dynamic_cast<TekKvXYZPoints *>(ui->EditedObject()) : nullptr;
        TekKvFenceProfileChart *chart = FChart1->underMouse() ? FChart1 : FChart2->underMouse() ? FChart2 : nullptr;
        if (points && chart) {
            if (points->EditSettings().NewPointFastProfile)
                chart->DoMouseInsertPoint();
            else if (TekKalvoraGlobal *g = KalvoraGlobal())
                g->ShowStatusText(QStringLiteral(
                    "Insert new points using space bar in profile window is not enabled for this object"));
            return;
        }
    }
    QMainWindow::keyPressEvent(AEvent);
}
