/*
 * Edits the chart definitions, header, footer and logo that logs are shown with, and previews them
 * for one chosen log at a time. KvLogs, LogCharts and LogChartType have to be set before Setup,
 * which fills the controls; the print type adds the header, footer and logo pages. Chart settings
 * go straight into the selected definition when a control changes, while footer and logo values
 * are copied by WriteBack and header texts also whenever the previewed log changes. Changes to the
 * chart list refill the preview data, rebuild one label per chart and then refresh settings and
 * commands, in that order. FInitializing marks the times when controls are filled by code, so that
 * those changes are not written back as user input.
 */
#include "kvLogsChartsEditor.h"
#include "qmWidgetUtils.h"
#include "qmChartEditor.h"

#include "kvCapabilities.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvLogChart.h"
#include "kvLogs.h"
#include "kvReportOutput.h"
#include "kvUserQuestion.h"
#include "qmColorScaleEditor.h"
#include "qmRegistry.h"

#include <QAction>
#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableWidget>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QFrame>
#include <QPainter>

#include <algorithm>

namespace {

// Works on its own copy of the text, so the caller's string keeps its semicolons: "A;B" comes back
// as "AB" and the stored text changes only when the shown one is written back.
QString LogChartsNoSemicolons(QString AText)
{
    AText.remove(QLatin1Char(';'));
    return AText;
}

// Builds a grid whose column 0 holds fixed row numbers and whose other cells are all given an
// empty item. Setup, ShowHeaderTexts and LoadColumn call item()->setText without a null check and
// depend on these items being there.
QTableWidget *LogChartsTextGrid(QWidget *AParent, const QString &AName, const QStringList &AHeader, int ARows)
{
    auto *g = new QTableWidget(ARows, int(AHeader.size()), AParent);
    g->setObjectName(AName);
    g->setHorizontalHeaderLabels(AHeader);
    g->verticalHeader()->setVisible(false);
    for (int r = 0; r < ARows; ++r) {
        auto *n = new QTableWidgetItem(QString::number(r + 1));
        // Without the editable and selectable flags the row number can't be changed or picked; it
        // is still drawn as enabled.
        n->setFlags(Qt::ItemIsEnabled);
        g->setItem(r, 0, n);
        for (int c = 1; c < int(AHeader.size()); ++c)
            g->setItem(r, c, new QTableWidgetItem);
    }
    g->horizontalHeader()->setStretchLastSection(true);
    g->setColumnWidth(0, 20);
    return g;
}

// A cell without an item reads as an empty string, so a column can be saved or copied without
// checking each cell first.
QString LogChartsCell(const QTableWidget *AGrid, int ARow, int AColumn)
{
    const QTableWidgetItem *i = AGrid->item(ARow, AColumn);
    return i ? i->text() : QString();
}

} // namespace

// The controls have to exist before the registry is read, because the column widths are looked up
// by the object names of the three grids. Renaming a grid loses the widths stored under its old
// name.
TfKvLogsChartsEditor::TfKvLogsChartsEditor(QWidget *AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("fKvLogsChartsEditor"));
    setWindowTitle(QStringLiteral("Log Charts Editor"));
    BuildControls();
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->GetValue(this);
        for (QTableWidget *g : {sgSeries, GridHeader, GridFooter})
            reg->GetColWidths(this, g->objectName(), g);
    }
}

// Stores the column widths under the same names the constructor reads. The chart list is used
// beyond this dialog, so its selection marks are taken off here. Exceptions are logged and
// stopped, since one that left a destructor would end the program.
TfKvLogsChartsEditor::~TfKvLogsChartsEditor()
{
    try {
        if (TqmRegistry *reg = ProgramRegistry()) {
            reg->SetValue(this);
            for (QTableWidget *g : {sgSeries, GridHeader, GridFooter})
                reg->SetColWidths(this, g->objectName(), g);
        }
        if (LogCharts)
            LogCharts->UnSelectAll();
    } catch (...) {
        LogCaught(QStringLiteral("TfKvLogsChartsEditor"), QStringLiteral("Destroy"));
    }
}

// Creates the widgets first and connects them last, so the ranges and default values set on the
// way trigger none of the slots. The values of logs and charts come later, in Setup.
void TfKvLogsChartsEditor::BuildControls()
{
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *selected = new QGroupBox(QStringLiteral("Selected Chart Settings"), this);
    auto *sv = new QVBoxLayout(selected);
    sv->addWidget(new QLabel(QStringLiteral("Series:"), selected));
    sgSeries = new QTableWidget(0, 2, selected);
    sgSeries->setObjectName(QStringLiteral("SeriesGrid"));
    sgSeries->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("+/-")});
    sgSeries->verticalHeader()->setVisible(false);
    sgSeries->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Column 1 works as a link: its cells show "Add" or "Remove", and the cellClicked connection
    // below passes clicks on this column alone to ToggleSeries.
    ShowHandOverTextCells(sgSeries, 1);
    sv->addWidget(sgSeries);
    auto *vl = new QGroupBox(QStringLiteral("Vertical Line"), selected);
    auto *vf = new QFormLayout(vl);
    cbVerticalLine = new QCheckBox(QStringLiteral("Active"), vl);
    lVerticalLineValue = new QLabel(QStringLiteral("Value:"), vl);
    seVerticalLineValue = new QDoubleSpinBox(vl);
    seVerticalLineValue->setRange(0, 1e9);
    vf->addRow(cbVerticalLine);
    vf->addRow(lVerticalLineValue, seVerticalLineValue);
    sv->addWidget(vl);
    auto *fill = new QGroupBox(QStringLiteral("Fill"), selected);
    auto *fh = new QHBoxLayout(fill);
    cbFill = new QCheckBox(QStringLiteral("Active"), fill);
    bColorScale = new QPushButton(QStringLiteral("Colorscale..."), fill);
    fh->addWidget(cbFill);
    fh->addWidget(bColorScale);
    sv->addWidget(fill);
    left->addWidget(selected);
    auto *preview = new QGroupBox(QStringLiteral("Preview Log"), this);
    auto *pf = new QFormLayout(preview);
    cbPreviewID = new QComboBox(preview);
    pf->addRow(QStringLiteral("ID:"), cbPreviewID);
    left->addWidget(preview);
    layout->addLayout(left);

    auto *right = new QVBoxLayout;
    pcPages = new QTabWidget(this);
    tsCharts = new QWidget(pcPages);
    tsCharts->setObjectName(QStringLiteral("tsCharts"));
    auto *cv = new QVBoxLayout(tsCharts);
    pCharts = new QWidget(tsCharts);
    pCharts->setMinimumSize(500, 400);
    pCharts->setContextMenuPolicy(Qt::CustomContextMenu);
    FChartsLayout = new QHBoxLayout(pCharts);
    FChartsLayout->setContentsMargins(0, 0, 0, 0);
    FChartsLayout->setSpacing(0);
    lChartsHint = new QLabel(QStringLiteral("Right click here to add log charts"), pCharts);
    lChartsHint->setAlignment(Qt::AlignCenter);
    FChartsLayout->addWidget(lChartsHint);
    cv->addWidget(pCharts);
    pcPages->addTab(tsCharts, QStringLiteral("Charts"));
    tsHeader = new QWidget(pcPages);
    tsHeader->setObjectName(QStringLiteral("tsHeader"));
    auto *hv = new QVBoxLayout(tsHeader);
    auto *table = new QGroupBox(QStringLiteral("Header Table Captions And Texts (set for each log)"), tsHeader);
    auto *tv = new QVBoxLayout(table);
    GridHeader = LogChartsTextGrid(table, QStringLiteral("GridHeader"),
                                   {QStringLiteral("#"), QStringLiteral("Caption"), QStringLiteral("Text")}, 9);
    GridHeader->setColumnWidth(1, 100);
    tv->addWidget(GridHeader);
    hv->addWidget(table);
    auto *caption = new QGroupBox(QStringLiteral("Page Caption (set for each log)"), tsHeader);
    auto *cf = new QFormLayout(caption);
    eHeader = new QLineEdit(caption);
    cf->addRow(QStringLiteral("Text:"), eHeader);
    hv->addWidget(caption);
    pcPages->addTab(tsHeader, QStringLiteral("Header"));
    tsFooter = new QWidget(pcPages);
    tsFooter->setObjectName(QStringLiteral("tsFooter"));
    auto *fv = new QVBoxLayout(tsFooter);
    auto *lines = new QGroupBox(QStringLiteral("Footer Lines"), tsFooter);
    auto *lv = new QVBoxLayout(lines);
    GridFooter =
        LogChartsTextGrid(lines, QStringLiteral("GridFooter"), {QStringLiteral("#"), QStringLiteral("Text")}, 2);
    lv->addWidget(GridFooter);
    fv->addWidget(lines);
    fv->addStretch();
    pcPages->addTab(tsFooter, QStringLiteral("Footer"));
    tsLogo = new QWidget(pcPages);
    tsLogo->setObjectName(QStringLiteral("tsLogo"));
    auto *ov = new QVBoxLayout(tsLogo);
    auto *logo = new QGroupBox(QStringLiteral("Logo"), tsLogo);
    auto *of = new QFormLayout(logo);
    // Positions may start at 0 cm, but width and height are given a minimum of 1 cm, so the logo
    // can't be set to a size of zero. The upper limit is 100 cm for all four.
    auto logoBox = [logo](double AMinimum) {
        auto *b = new QDoubleSpinBox(logo);
        b->setDecimals(2);
        b->setSingleStep(0.1);
        b->setRange(AMinimum, 100);
        return b;
    };
    seLogoLeft = logoBox(0);
    seLogoTop = logoBox(0);
    seLogoWidth = logoBox(1);
    seLogoHeight = logoBox(1);
    cbLogoStretch = new QCheckBox(QStringLiteral("Stretch"), logo);
    of->addRow(QStringLiteral("Position From Left [cm]:"), seLogoLeft);
    of->addRow(QStringLiteral("Position From Top [cm]:"), seLogoTop);
    of->addRow(QStringLiteral("Width [cm]:"), seLogoWidth);
    of->addRow(QStringLiteral("Height [cm]:"), seLogoHeight);
    of->addRow(QString(), cbLogoStretch);
    imLogo = new QLabel(logo);
    imLogo->setObjectName(QStringLiteral("imLogo"));
    imLogo->setMinimumSize(200, 80);
    imLogo->setAlignment(Qt::AlignCenter);
    imLogo->setFrameShape(QFrame::StyledPanel);
    imLogo->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the click on the logo panel is picked up in eventFilter.
    imLogo->installEventFilter(this);
    of->addRow(imLogo);
    bLoadLogo = new QPushButton(QStringLiteral("Load Logo (*.wmf, *.emf)..."), logo);
    bLoadLogo->setObjectName(QStringLiteral("bLoadLogo"));
    of->addRow(bLoadLogo);
    of->addRow(new QLabel(QStringLiteral("\"Print Report...\" shows how the logo will look in the report."), logo));
    ov->addWidget(logo);
    ov->addStretch();
    pcPages->addTab(tsLogo, QStringLiteral("Logo"));
    right->addWidget(pcPages);
    auto *buttons = new QHBoxLayout;
    bClose = new QPushButton(QStringLiteral("Close"), this);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bOK->setDefault(true);
    bApply = new QPushButton(QStringLiteral("Apply"), this);
    bRefreshData = new QPushButton(QStringLiteral("Refresh Data..."), this);
    bPrintReport = new QPushButton(QStringLiteral("Print Report..."), this);
    for (QPushButton *b : {bClose, bOK, bApply, bRefreshData, bPrintReport})
        buttons->addWidget(b);
    right->addLayout(buttons);
    layout->addLayout(right, 1);

    pmCharts = new QMenu(this);
    // A disabled command says in its tip what it misses.
    pmCharts->setToolTipsVisible(true);
    // AAction is a reference to the member pointer, so the call fills in the member itself. The
    // action is added to the dialog as well as to the menu, which ties it to the window and not
    // just to the pop-up.
    auto action = [this](QAction *&AAction, const QString &AName, const QString &ACaption) {
        AAction = pmCharts->addAction(ACaption);
        AAction->setObjectName(AName);
        addAction(AAction);
    };
    action(aAdvancedSettings, QStringLiteral("aAdvancedSettings"), QStringLiteral("Advanced Chart Settings..."));
    action(aMoveLeft, QStringLiteral("aMoveLeft"), QStringLiteral("Move Selected Chart Left"));
    action(aMoveRight, QStringLiteral("aMoveRight"), QStringLiteral("Move Selected Chart Right"));
    pmCharts->addSeparator();
    action(aClearChart, QStringLiteral("aClearChart"), QStringLiteral("Clear Selected Chart..."));
    pmCharts->addSeparator();
    action(aAddChart, QStringLiteral("aAddChart"), QStringLiteral("Add Chart"));
    action(aRemoveChart, QStringLiteral("aRemoveChart"), QStringLiteral("Remove Selected Chart..."));
    pmCharts->addSeparator();
    action(aPrintChart, QStringLiteral("aPrintChart"), QStringLiteral("Print Selected Chart..."));
    action(aPrintReport, QStringLiteral("aPrintReport"), QStringLiteral("Print Report..."));

    // The pop-up menus of the header grid, the footer grid and the page caption.
    auto menuOn = [this](QWidget *AWidget, QMenu *&AMenu) {
        // The menu must be created before the connect, because the lambda below captures the
        // pointer's value at that moment. The custom policy also replaces the standard edit menu
        // of the page caption field.
        AMenu = new QMenu(this);
        AWidget->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(AWidget, &QWidget::customContextMenuRequested, this,
                [AWidget, AMenu](const QPoint &APos) { AMenu->popup(AWidget->mapToGlobal(APos)); });
    };
    auto entry = [this](QMenu *AMenu, QAction *&AAction, const QString &AName, const QString &ACaption) {
        AAction = AMenu->addAction(ACaption);
        AAction->setObjectName(AName);
        addAction(AAction);
    };
    menuOn(GridHeader, pmHeader);
    entry(pmHeader, aSaveCaptions, QStringLiteral("aSaveCaptions"), QStringLiteral("Save Captions In File..."));
    entry(pmHeader, aLoadCaptions, QStringLiteral("aLoadCaptions"), QStringLiteral("Load Captions From File..."));
    entry(pmHeader, aCaptionsAll, QStringLiteral("aCaptionsAll"), QStringLiteral("Use These Captions in All Logs..."));
    pmHeader->addSeparator();
    entry(pmHeader, aSaveTexts, QStringLiteral("aSaveTexts"), QStringLiteral("Save Texts In File..."));
    entry(pmHeader, aLoadTexts, QStringLiteral("aLoadTexts"), QStringLiteral("Load Texts From File..."));
    entry(pmHeader, aTextsAll, QStringLiteral("aTextsAll"), QStringLiteral("Use These Texts in All Logs..."));
    menuOn(GridFooter, pmFooter);
    entry(pmFooter, aSaveFooter, QStringLiteral("aSaveFooter"), QStringLiteral("Save Footer Lines In File..."));
    entry(pmFooter, aLoadFooter, QStringLiteral("aLoadFooter"), QStringLiteral("Load Footer Lines From File..."));
    menuOn(eHeader, pmCaption);
    entry(pmCaption, aHeaderAll, QStringLiteral("aHeaderAll"), QStringLiteral("Use This Header in All Logs..."));
    // Returns an empty name when the question is cancelled; both callers take that as "do
    // nothing".
    auto ask = [this](bool ASave) {
        TFileNameQuestion q;
        q.Save = ASave;
        q.Title = ASave ? QStringLiteral("Save") : QStringLiteral("Open");
        q.NameFilters = QStringList{QStringLiteral("Ini file (*.ini)")};
        q.DefaultSuffix = QStringLiteral("ini");
        q.ConfirmOverwrite = true;
        q.Owner = this;
        return AskFileName(q) ? q.FileName : QString();
    };
    // The slots below hold copies of saveTo and loadFrom, and these hold copies of ask. Captured
    // by reference they would point at locals that are gone once BuildControls returns.
    auto saveTo = [this, ask](QTableWidget *AGrid, int AColumn) {
        const QString f = ask(true);
        if (!f.isEmpty() && !SaveColumn(AGrid, AColumn, f))
            AskUser(QStringLiteral("Could not write %1").arg(f), TMsgDlgType::mtError,
                    TMsgDlgButtons{TMsgDlgBtn::mbOK});
    };
    auto loadFrom = [this, ask](QTableWidget *AGrid, int AColumn) {
        const QString f = ask(false);
        if (!f.isEmpty())
            LoadColumn(AGrid, AColumn, f);
    };
    // The column numbers are those of the grids: in the header grid 1 is the caption and 2 the
    // text, while the footer grid has its only text in column 1. UseInAllLogs goes by the same
    // header numbers.
    connect(aSaveCaptions, &QAction::triggered, this, [saveTo, this] { saveTo(GridHeader, 1); });
    connect(aLoadCaptions, &QAction::triggered, this, [loadFrom, this] { loadFrom(GridHeader, 1); });
    connect(aSaveTexts, &QAction::triggered, this, [saveTo, this] { saveTo(GridHeader, 2); });
    connect(aLoadTexts, &QAction::triggered, this, [loadFrom, this] { loadFrom(GridHeader, 2); });
    connect(aSaveFooter, &QAction::triggered, this, [saveTo, this] { saveTo(GridFooter, 1); });
    connect(aLoadFooter, &QAction::triggered, this, [loadFrom, this] { loadFrom(GridFooter, 1); });
    connect(aCaptionsAll, &QAction::triggered, this, [this] { UseInAllLogs(1); });
    connect(aTextsAll, &QAction::triggered, this, [this] { UseInAllLogs(2); });
    connect(aHeaderAll, &QAction::triggered, this, [this] { UseHeaderInAllLogs(); });

    connect(pCharts, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &APos) { pmCharts->popup(pCharts->mapToGlobal(APos)); });
    connect(aMoveLeft, &QAction::triggered, this, [this] { MoveSelectedChart(-1); });
    connect(aMoveRight, &QAction::triggered, this, [this] { MoveSelectedChart(1); });
    connect(aClearChart, &QAction::triggered, this, [this] { ClearSelectedChart(); });
    connect(aAddChart, &QAction::triggered, this, [this] { AddChart(); });
    connect(aRemoveChart, &QAction::triggered, this, [this] { RemoveSelectedChart(); });
    connect(aPrintReport, &QAction::triggered, this, [this] { PrintReport(); });
    connect(aPrintChart, &QAction::triggered, this, [this] { PrintSelectedChart(); });
    connect(aAdvancedSettings, &QAction::triggered, this, [this] { AdvancedChartSettings(); });
    connect(bPrintReport, &QPushButton::clicked, this, [this] { PrintReport(); });
    connect(bLoadLogo, &QPushButton::clicked, this, [this] { LoadLogoClick(); });
    connect(sgSeries, &QTableWidget::cellClicked, this, [this](int ARow, int AColumn) {
        if (AColumn == 1)
            ToggleSeries(ARow);
    });
    // The clicked signal of a check box comes from the user and not from setChecked. The two boxes
    // also have to refresh the commands, because they decide whether the value field and the
    // colour scale button are enabled.
    connect(cbVerticalLine, &QCheckBox::clicked, this, [this] {
        if (FInitializing)
            return;
        WriteChartSettings();
        UpdateActions();
    });
    connect(cbFill, &QCheckBox::clicked, this, [this] {
        if (FInitializing)
            return;
        WriteChartSettings();
        UpdateActions();
    });
    // Unlike clicked, valueChanged is also sent by setValue, so the guard matters here.
    // ShowChartSettings sets this value before the fill box; without the guard the fill state of
    // the chart shown before would be written into the newly selected one.
    connect(seVerticalLineValue, &QDoubleSpinBox::valueChanged, this, [this] {
        if (!FInitializing)
            WriteChartSettings();
    });
    connect(bColorScale, &QPushButton::clicked, this, [this] { ColorScaleClick(); });
    connect(cbPreviewID, &QComboBox::currentIndexChanged, this, [this] { PreviewChanged(); });
    // The edits go into the logs before the charts are prepared and the cache is saved, so both
    // see the new values. Refilling the preview list keeps the chosen ID if a log still has it.
    connect(bApply, &QPushButton::clicked, this, [this] {
        WriteBack();
        Repaint();
        FillPreviewList();
        if (KvLogs)
            KvLogs->SaveCache();
    });
    // Does the same as Apply but leaves the preview list alone, since the dialog closes right
    // after.
    connect(bOK, &QPushButton::clicked, this, [this] {
        WriteBack();
        Repaint();
        if (KvLogs)
            KvLogs->SaveCache();
        accept();
    });
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(bRefreshData, &QPushButton::clicked, this, [this] { RefreshDataClick(); });
}

// Loads the dialog from KvLogs and LogCharts and returns at once if either is missing.
// LogChartType must be set by then, because it decides which pages are shown and which values are
// loaded.
void TfKvLogsChartsEditor::Setup()
{
    if (!KvLogs || !LogCharts)
        return;
    KvLogs->GetFieldNames(FFieldNames);
    // Without a readable dataset the series the logs already hold are offered.
    if (FFieldNames.isEmpty())
        FFieldNames = KvLogs->SeriesNames;
    FInitializing = true;
    const bool print = LogChartType == TekKvLogChartType::lctPrint;
    pcPages->setTabVisible(pcPages->indexOf(tsHeader), print);
    pcPages->setTabVisible(pcPages->indexOf(tsFooter), print);
    pcPages->setTabVisible(pcPages->indexOf(tsLogo), print);
    // The selection is held twice, as FSelected and as the Selected mark of the chart definition.
    // Both have to change together: the commands and the settings follow FSelected, the mark
    // belongs to the definition handed to the painter.
    FSelected = nullptr;
    if (LogCharts->Count() > 0) {
        LogCharts->UnSelectAll();
        FSelected = LogCharts->Items(0);
        FSelected->Selected = true;
    }
    if (print) {
        // Stored footer lines beyond the grid's two rows are not shown, and rows without a stored
        // line are blanked so that no text from an earlier Setup stays behind.
        for (int i = 0; i < GridFooter->rowCount(); ++i)
            GridFooter->item(i, 1)->setText(i < KvLogs->PrintFtrTexts.size() ? KvLogs->PrintFtrTexts[i] : QString());
        seLogoLeft->setValue(KvLogs->PrintLogoLeft);
        seLogoTop->setValue(KvLogs->PrintLogoTop);
        seLogoWidth->setValue(KvLogs->PrintLogoWidth);
        seLogoHeight->setValue(KvLogs->PrintLogoHeight);
        cbLogoStretch->setChecked(KvLogs->PrintLogoStretch);
        ShowLogo();
    }
    FillPreviewList();
    FInitializing = false;
    PreviewChanged();
    AttachCharts();
    ShowChartSettings();
    UpdateActions();
}

// Finds the position by comparing pointers, so it stays right after charts are moved or deleted as
// long as FSelected is renewed. It gives -1 for no selection as well as for no chart list, which
// lets callers test just the index before they use LogCharts.
int TfKvLogsChartsEditor::SelectedIndex() const
{
    if (!LogCharts)
        return -1;
    for (int i = 0; i < LogCharts->Count(); ++i)
        if (LogCharts->Items(i) == FSelected)
            return i;
    return -1;
}

// Switches the selection after saving the controls into the chart that is still selected; once
// FSelected has changed they would land in the wrong chart. It repaints the labels but doesn't
// rebuild them, because eventFilter calls it during a mouse press on one of them and AttachCharts
// would delete that label.
void TfKvLogsChartsEditor::SelectChart(int AIndex)
{
    if (!LogCharts || AIndex < 0 || AIndex >= LogCharts->Count())
        return;
    WriteChartSettings();
    LogCharts->UnSelectAll();
    FSelected = LogCharts->Items(AIndex);
    FSelected->Selected = true;
    PaintCharts();
    ShowChartSettings();
    UpdateActions();
}

// Builds the labels anew so that label i stands for chart i; PaintCharts and eventFilter rely on
// this match. It has to run after each change to the number of charts, and after the preview data
// is refreshed, because it paints at the end. The hint text appears when there are no charts.
void TfKvLogsChartsEditor::AttachCharts()
{
    for (QLabel *l : FChartLabels)
        delete l;
    FChartLabels.clear();
    const int n = LogCharts ? LogCharts->Count() : 0;
    lChartsHint->setVisible(n == 0);
    for (int i = 0; i < n; ++i) {
        auto *l = new QLabel(pCharts);
        l->setObjectName(QStringLiteral("LogChart%1").arg(i));
        l->setAlignment(Qt::AlignCenter);
        l->setMinimumWidth(60);
        l->installEventFilter(this);
        l->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(l, &QWidget::customContextMenuRequested, this,
                [this, l](const QPoint &APos) { pmCharts->popup(l->mapToGlobal(APos)); });
        FChartsLayout->addWidget(l, 1);
        FChartLabels.push_back(l);
    }
    PaintCharts();
}

// Asks the installed painter for a picture of each chart and shows "Chart 1", "Chart 2" and so on
// when there is no painter or it reports failure.
void TfKvLogsChartsEditor::PaintCharts()
{
    const TekKvLogs::TLogChartPainter &painter = TekKvLogs::ChartPainter();
    const int n = int(FChartLabels.size());
    if (n == 0)
        return;
    // The charts share the panel's width equally but get at least 60 pixels: 4 charts on 1000
    // pixels are 250 wide each, while 20 charts would come to 50 and are drawn at 60. The height
    // is at least 200.
    const int w = std::max(60, pCharts->width() / n), h = std::max(200, pCharts->height());
    // Checks both counts, as the chart list may have changed while the labels of the old list are
    // still in place.
    for (int i = 0; i < n && LogCharts && i < LogCharts->Count(); ++i) {
        QImage picture;
        QRect plot;
        if (painter && painter(*LogCharts->Items(i), w, h, picture, plot))
            FChartLabels[size_t(i)]->setPixmap(QPixmap::fromImage(picture));
        else
            FChartLabels[size_t(i)]->setText(QStringLiteral("Chart %1").arg(i + 1));
    }
}

bool TfKvLogsChartsEditor::eventFilter(QObject *AObject, QEvent *AEvent)
{
    // A click on the logo panel loads a logo.
    if (AObject == imLogo && AEvent->type() == QEvent::MouseButtonRelease) {
        LoadLogoClick();
        return true;
    }
    // A double click on a chart opens its full settings.
    if (AEvent->type() == QEvent::MouseButtonDblClick
        && std::find(FChartLabels.begin(), FChartLabels.end(), AObject) != FChartLabels.end()
        && aAdvancedSettings->isEnabled()) {
        AdvancedChartSettings();
        return true;
    }
    // Takes any mouse button, so a right click also selects the chart its menu will act on. The
    // event is not consumed and goes on to the label. Pressing the chart that is already selected
    // changes nothing.
    if (AEvent->type() == QEvent::MouseButtonPress)
        for (size_t i = 0; i < FChartLabels.size(); ++i)
            if (AObject == FChartLabels[i]) {
                if (!LogCharts || LogCharts->Items(int(i)) != FSelected)
                    SelectChart(int(i));
                break;
            }
    return QDialog::eventFilter(AObject, AEvent);
}

// Fills the series list and the setting controls from FSelected. The earlier value of
// FInitializing is put back instead of false, because this also runs inside FillPreviewList, where
// the flag must stay set until the list is complete.
void TfKvLogsChartsEditor::ShowChartSettings()
{
    const bool was = FInitializing;
    FInitializing = true;
    // At least one row is kept even without any field names. It stays blank, and ToggleSeries
    // turns a click on it away: with no names, row 0 is already outside the list.
    const int rows = std::max(1, int(FFieldNames.size()));
    sgSeries->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        const QString name = r < FFieldNames.size() ? FFieldNames[r] : QString();
        sgSeries->setItem(r, 0, new QTableWidgetItem(name));
        QString state;
        if (!name.isEmpty() && FSelected)
            state = FSelected->SeriesExists(name) ? QStringLiteral("Remove") : QStringLiteral("Add");
        auto *item = new QTableWidgetItem(state);
        QFont f = item->font();
        f.setUnderline(true);
        item->setFont(f);
        item->setForeground(sgSeries->isEnabled() ? QColor(Qt::blue) : QColor(Qt::black));
        sgSeries->setItem(r, 1, item);
    }
    if (FSelected) {
        cbVerticalLine->setChecked(FSelected->VerticalLineActive);
        seVerticalLineValue->setValue(FSelected->VerticalLineValue);
        cbFill->setChecked(FSelected->FillActive);
    }
    FInitializing = was;
}

// Copies the three settings of the controls into the selected definition and repaints. It has to
// be called before FSelected is pointed at another chart.
void TfKvLogsChartsEditor::WriteChartSettings()
{
    if (!FSelected)
        return;
    FSelected->VerticalLineActive = cbVerticalLine->isChecked();
    FSelected->VerticalLineValue = seVerticalLineValue->value();
    FSelected->FillActive = cbFill->isChecked();
    PaintCharts();
}

// Lists the logs anew and goes back to the former choice, or to the first log if that ID is gone;
// without logs nothing is selected.
void TfKvLogsChartsEditor::FillPreviewList()
{
    if (!KvLogs)
        return;
    const bool was = FInitializing;
    FInitializing = true;
    // The wanted ID is copied before the list is cleared. Clearing and adding the first item each
    // change the current index and call PreviewChanged, which sets KvLogs->PreviewID to the first
    // log on the way.
    const QString keep = cbPreviewID->count() > 0 ? cbPreviewID->currentText() : KvLogs->PreviewID;
    cbPreviewID->clear();
    for (int i = 0; i < KvLogs->LogCount(); ++i)
        cbPreviewID->addItem(KvLogs->Logs(i)->IDStr);
    const int at = cbPreviewID->findText(keep);
    cbPreviewID->setCurrentIndex(at >= 0 ? at : (cbPreviewID->count() > 0 ? 0 : -1));
    FInitializing = was;
}

// Makes the log chosen in the list the previewed one and shows its texts and charts. With nothing
// chosen FPreviewLog becomes null, and KvLogs->PreviewID keeps its last value.
void TfKvLogsChartsEditor::PreviewChanged()
{
    if (!KvLogs)
        return;
    // The texts and settings on screen belong to the log shown so far, so they are saved before
    // FPreviewLog changes. While the list is being refilled this is left out, as those index
    // changes are not the user's.
    if (!FInitializing) {
        WriteHeaderTexts();
        WriteChartSettings();
    }
    FPreviewLog = cbPreviewID->currentIndex() >= 0 ? KvLogs->GetLog(cbPreviewID->currentText()) : nullptr;
    // The charts are prepared for the new log before the painting at the end, which would
    // otherwise show the data of the log before.
    RefreshPreviewCharts();
    if (FPreviewLog)
        KvLogs->PreviewID = FPreviewLog->IDStr;
    ShowHeaderTexts();
    ShowChartSettings();
    UpdateActions();
    PaintCharts();
}

// Has the previewed log prepare its charts for the kind being edited. Call it after the chart list
// or the series change and before painting; without a previewed log it does nothing.
void TfKvLogsChartsEditor::RefreshPreviewCharts()
{
    if (!FPreviewLog)
        return;
    if (LogChartType == TekKvLogChartType::lct3D)
        FPreviewLog->PrepareCharts3D();
    else
        FPreviewLog->PrepareChartsPrint();
}

// Applies to the print type alone. Entries missing in a log's lists are shown as empty cells, so a
// log with 4 captions leaves rows 5 to 9 blank instead of keeping those of the log before.
void TfKvLogsChartsEditor::ShowHeaderTexts()
{
    if (LogChartType != TekKvLogChartType::lctPrint || !FPreviewLog)
        return;
    const bool was = FInitializing;
    FInitializing = true;
    eHeader->setText(LogChartsNoSemicolons(FPreviewLog->PrintHeader));
    for (int i = 0; i < GridHeader->rowCount(); ++i) {
        GridHeader->item(i, 1)->setText(LogChartsNoSemicolons(
            i < FPreviewLog->PrintHdrCaptions.size() ? FPreviewLog->PrintHdrCaptions[i] : QString()));
        GridHeader->item(i, 2)->setText(
            LogChartsNoSemicolons(i < FPreviewLog->PrintHdrTexts.size() ? FPreviewLog->PrintHdrTexts[i] : QString()));
    }
    FInitializing = was;
}

// Builds both lists anew with one entry for each grid row, so a log that had 4 captions holds 9
// afterwards, the last ones empty.
void TfKvLogsChartsEditor::WriteHeaderTexts()
{
    if (LogChartType != TekKvLogChartType::lctPrint || !FPreviewLog)
        return;
    FPreviewLog->PrintHeader = eHeader->text();
    FPreviewLog->PrintHdrCaptions.clear();
    FPreviewLog->PrintHdrTexts.clear();
    for (int i = 0; i < GridHeader->rowCount(); ++i) {
        FPreviewLog->PrintHdrCaptions << LogChartsCell(GridHeader, i, 1);
        FPreviewLog->PrintHdrTexts << LogChartsCell(GridHeader, i, 2);
    }
}

// Copies everything on screen into KvLogs, the selected chart and the previewed log. Run it before
// anything that reads the logs, such as saving the cache, refreshing the data or printing.
void TfKvLogsChartsEditor::WriteBack()
{
    if (!KvLogs)
        return;
    // For 3D charts Setup doesn't load the footer and logo controls, so writing them back would
    // replace the stored report values with those of unfilled controls.
    if (LogChartType == TekKvLogChartType::lctPrint) {
        KvLogs->PrintFtrTexts.clear();
        for (int i = 0; i < GridFooter->rowCount(); ++i)
            KvLogs->PrintFtrTexts << LogChartsCell(GridFooter, i, 1);
        KvLogs->PrintLogoLeft = seLogoLeft->value();
        KvLogs->PrintLogoTop = seLogoTop->value();
        KvLogs->PrintLogoWidth = seLogoWidth->value();
        KvLogs->PrintLogoHeight = seLogoHeight->value();
        KvLogs->PrintLogoStretch = cbLogoStretch->isChecked();
    }
    WriteChartSettings();
    WriteHeaderTexts();
}

// For 3D the charts of the logs as a whole are updated through KvLogs; for print just the
// previewed log is prepared, as its charts are the ones on screen.
void TfKvLogsChartsEditor::Repaint()
{
    if (!KvLogs)
        return;
    if (LogChartType == TekKvLogChartType::lct3D)
        KvLogs->UpdateCharts3D();
    else if (FPreviewLog)
        FPreviewLog->PrepareChartsPrint();
    PaintCharts();
}

// Works out the state of each command and button from the selection, the chart's position and the
// two "Active" boxes. It holds no state of its own, so it has to be called after each change to
// one of these.
void TfKvLogsChartsEditor::UpdateActions()
{
    const bool has = FSelected != nullptr;
    const int at = SelectedIndex();
    const QString noChart = QStringLiteral("No chart is selected: click a chart to select it");
    // A command's state with what it misses while it is disabled.
    auto enable = [](QAction *AAction, bool AEnabled, const QString &AMissing) {
        AAction->setEnabled(AEnabled);
        AAction->setToolTip(AEnabled ? AAction->text() : AMissing);
        AAction->setStatusTip(AEnabled ? QString() : AMissing);
    };
    // The full chart settings, when the program installed their editor.
    if (KvBindCommand(aAdvancedSettings, {kvcap::LogChartSettingsEditor}))
        enable(aAdvancedSettings, has, noChart);
    enable(aPrintChart, has, noChart);
    enable(aClearChart, has, noChart);
    enable(aRemoveChart, has, noChart);
    enable(aAddChart, true, QString());
    // With 3 charts and the first one selected, at is 0: moving left is off with the tip about the
    // first chart, moving right is on because 0 < 2. Without a selection both tips ask for one.
    enable(aMoveLeft, has && at > 0, has ? QStringLiteral("The selected chart is the first one") : noChart);
    enable(aMoveRight, has && LogCharts && at < LogCharts->Count() - 1,
           has ? QStringLiteral("The selected chart is the last one") : noChart);
    const bool print = LogChartType == TekKvLogChartType::lctPrint;
    const bool charts = LogCharts && LogCharts->Count() > 0;
    const QString noCharts = QStringLiteral("The report has no charts: add one with \"Add Chart\"");
    aPrintReport->setVisible(print);
    enable(aPrintReport, print && charts, noCharts);
    bPrintReport->setVisible(print);
    bPrintReport->setEnabled(print && charts);
    bPrintReport->setToolTip(print && charts ? QString() : noCharts);
    sgSeries->setEnabled(has);
    sgSeries->setToolTip(has ? QString() : noChart);
    lVerticalLineValue->setEnabled(cbVerticalLine->isChecked());
    seVerticalLineValue->setEnabled(cbVerticalLine->isChecked());
    seVerticalLineValue->setToolTip(cbVerticalLine->isChecked()
                                        ? QString()
                                        : QStringLiteral("Tick \"Active\" of the vertical line to set its value"));
    bColorScale->setEnabled(cbFill->isChecked());
    bColorScale->setToolTip(cbFill->isChecked() ? QString()
                                                : QStringLiteral("Tick \"Active\" of the fill to choose its colours"));
}

// Saves the settings of the chart selected so far, then appends a new one with placeholder series
// and selects it. ShowChartSettings puts the new chart's own values into the controls afterwards.
void TfKvLogsChartsEditor::AddChart()
{
    if (!LogCharts)
        return;
    WriteChartSettings();
    TekKvLogChartDef *chart = LogCharts->AddNew();
    TekKvLogs::DummySeriesAdd(*chart);
    LogCharts->UnSelectAll();
    FSelected = chart;
    chart->Selected = true;
    RefreshPreviewCharts();
    AttachCharts();
    ShowChartSettings();
    UpdateActions();
}

void TfKvLogsChartsEditor::RemoveSelectedChart()
{
    const int at = SelectedIndex();
    if (at < 0
        || AskUser(QStringLiteral("Remove selected chart?"), TMsgDlgType::mtConfirmation,
                   TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbCancel})
               != TModalResult::mrYes)
        return;
    LogCharts->Delete(at);
    // The pointer refers to the deleted chart and is dropped at once. The first remaining chart
    // takes over the selection; after the last one is gone there is none, and the commands that
    // need a chart are disabled.
    FSelected = nullptr;
    if (LogCharts->Count() > 0) {
        FSelected = LogCharts->Items(0);
        FSelected->Selected = true;
    }
    RefreshPreviewCharts();
    AttachCharts();
    ShowChartSettings();
    UpdateActions();
}

void TfKvLogsChartsEditor::ClearSelectedChart()
{
    const int at = SelectedIndex();
    if (at < 0
        || AskUser(QStringLiteral("Clear chart and restore chart settings to default values?"),
                   TMsgDlgType::mtConfirmation, TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbCancel})
               != TModalResult::mrYes)
        return;
    // A new chart with its placeholders takes the place of the cleared one.
    std::vector<std::unique_ptr<TekKvLogChartDef>> keep;
    const int n = LogCharts->Count();
    for (int i = 0; i < n; ++i)
        keep.push_back(i == at ? std::make_unique<TekKvLogChartDef>()
                               : std::make_unique<TekKvLogChartDef>(*LogCharts->Items(i)));
    TekKvLogs::DummySeriesAdd(*keep[size_t(at)]);
    LogCharts->Clear();
    for (auto &c : keep)
        LogCharts->Add(std::move(c));
    // The copies come from charts that may have been marked, so the marks are removed before one
    // is set. FSelected pointed into the emptied list and is taken again by its index.
    LogCharts->UnSelectAll();
    FSelected = LogCharts->Items(at);
    FSelected->Selected = true;
    RefreshPreviewCharts();
    AttachCharts();
    ShowChartSettings();
    UpdateActions();
}

// Swaps the selected chart with its neighbour, -1 for left and 1 for right. Moving the first chart
// left gives the target -1 and is refused. A missing chart list is caught by at < 0 before Count()
// is reached.
void TfKvLogsChartsEditor::MoveSelectedChart(int ADelta)
{
    const int at = SelectedIndex();
    const int to = at + ADelta;
    if (at < 0 || to < 0 || to >= LogCharts->Count())
        return;
    // The order is changed on copies, which are then moved back into the emptied list. This
    // replaces every chart object, so FSelected has to be fetched again at the new position.
    std::vector<std::unique_ptr<TekKvLogChartDef>> order;
    for (int i = 0; i < LogCharts->Count(); ++i)
        order.push_back(std::make_unique<TekKvLogChartDef>(*LogCharts->Items(i)));
    std::swap(order[size_t(at)], order[size_t(to)]);
    LogCharts->Clear();
    for (auto &c : order)
        LogCharts->Add(std::move(c));
    FSelected = LogCharts->Items(to);
    RefreshPreviewCharts();
    AttachCharts();
    UpdateActions();
}

// Adds the field of the clicked row to the selected chart, or removes it after a question if the
// chart has it already. ARow is checked against the field names and not the grid, because the grid
// may show a blank row without a name.
void TfKvLogsChartsEditor::ToggleSeries(int ARow)
{
    if (!FSelected || !KvLogs || !sgSeries->isEnabled() || ARow < 0 || ARow >= FFieldNames.size())
        return;
    const QString name = FFieldNames[ARow];
    if (FSelected->SeriesExists(name)) {
        if (AskUser(QStringLiteral("Remove data: ") + name, TMsgDlgType::mtConfirmation,
                    TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbCancel})
            != TModalResult::mrYes)
            return;
        TekKvLogs::RemoveSeries(*FSelected, name);
        RefreshPreviewCharts();
    } else {
        TekKvLogs::AddSeries(*FSelected, name);
        // The list of series names is brought up to date before the refresh, so that the data read
        // next can include the added series.
        KvLogs->UpdateSeriesNames();
        // The logs read the new series only from the dataset.
        if (KvLogs->UpdateOnAddSerie() && KvLogs->Dataset())
            RefreshDataClick();
        RefreshPreviewCharts();
    }
    ShowChartSettings();
    PaintCharts();
}

// Reads the data of the logs again, with the edits on screen written back first so that they are
// not lost. The charts are hidden and the button is off meanwhile; both are restored on the
// failing path too, before the exception is passed on.
void TfKvLogsChartsEditor::RefreshDataClick()
{
    if (!KvLogs)
        return;
    pCharts->setVisible(false);
    bRefreshData->setEnabled(false);
    try {
        WriteBack();
        KvLogs->RefreshData();
        Repaint();
        FillPreviewList();
        PreviewChanged();
    } catch (...) {
        LogCaught(QStringLiteral("TfKvLogsChartsEditor"), QStringLiteral("RefreshData"));
        pCharts->setVisible(true);
        bRefreshData->setEnabled(true);
        throw;
    }
    pCharts->setVisible(true);
    bRefreshData->setEnabled(true);
}

// Opens the colour scale editor on the selected chart's own scale, given by pointer, and offers
// the range of the chart's data as its limits.
void TfKvLogsChartsEditor::ColorScaleClick()
{
    if (!FSelected)
        return;
    TqmRegistry *reg = ProgramRegistry();
    const QString key = QStringLiteral("\\GeneralSettings");
    // The range is taken from the x values of the third series: points at 5, 2 and 9 give 2 to 9.
    // An empty chart, fewer than three series or a series without points leave both limits at 0.
    double lo = 0, hi = 0;
    if (!TekKvLogs::ChartIsEmpty(*FSelected) && FSelected->SeriesCount() >= 3) {
        const auto &points = FSelected->Series[2].Points;
        if (!points.empty()) {
            lo = hi = points.front().x();
            for (const QPointF &p : points) {
                lo = std::min(lo, p.x());
                hi = std::max(hi, p.x());
            }
        }
    }
    TfColorScaleEditor editor(this);
    editor.SetLastDir(reg ? reg->GetValue(key, QStringLiteral("LastDirColorScale"), QDir::currentPath())
                          : QDir::currentPath());
    editor.SetColorScale(&FSelected->FillColorScale());
    editor.SetMinValue(lo);
    editor.SetMaxValue(hi);
    editor.SetOnApply([this](QObject *) { PaintCharts(); });
    editor.exec();
    // The folder is remembered however the editor was closed.
    if (reg)
        reg->SetValue(key, QStringLiteral("LastDirColorScale"), editor.LastDir());
}

// Writes one column as Count and String1, String2 and so on, the form LoadColumn reads. Row 0 of
// the grid is stored as String1.
bool TfKvLogsChartsEditor::SaveColumn(QTableWidget *AGrid, int AColumn, const QString &AFileName) const
{
    // QSettings merges into an existing file, so the old one is removed first; otherwise entries
    // of an earlier save would stay beside the new ones.
    QFile::remove(AFileName);
    QSettings ini(AFileName, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("STRINGS"));
    ini.setValue(QStringLiteral("Count"), AGrid->rowCount());
    for (int r = 0; r < AGrid->rowCount(); ++r)
        ini.setValue(QStringLiteral("String%1").arg(r + 1), LogChartsCell(AGrid, r, AColumn));
    ini.endGroup();
    // The values reach the file at the latest here, so the status below covers a failed write and
    // the caller can report it.
    ini.sync();
    return ini.status() == QSettings::NoError;
}

// Reads at most as many lines as the grid has rows: a file with 9 captions fills just 2 lines of
// the footer. Cells whose key is missing keep their text, and a file without Count changes
// nothing.
void TfKvLogsChartsEditor::LoadColumn(QTableWidget *AGrid, int AColumn, const QString &AFileName)
{
    QSettings ini(AFileName, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("STRINGS"));
    const int count = ini.value(QStringLiteral("Count"), 0).toInt();
    for (int i = 1; i <= count && i <= AGrid->rowCount(); ++i) {
        const QString key = QStringLiteral("String%1").arg(i);
        if (ini.contains(key))
            AGrid->item(i - 1, AColumn)->setText(ini.value(key).toString());
    }
    ini.endGroup();
}

void TfKvLogsChartsEditor::UseInAllLogs(int AColumn)
{
    if (!KvLogs)
        return;
    const QString question = AColumn == 1 ? QStringLiteral("Use these header captions in all logs?")
                                          : QStringLiteral("Use these header texts in all logs?");
    if (AskUser(question, TMsgDlgType::mtConfirmation, TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
        != TModalResult::mrYes)
        return;
    for (int i = 0; i < KvLogs->LogCount(); ++i) {
        TekKvLog *log = KvLogs->Logs(i);
        // The previewed log is passed over because its values are in the grid already and reach it
        // through WriteHeaderTexts.
        if (log == FPreviewLog)
            continue;
        QStringList &list = AColumn == 1 ? log->PrintHdrCaptions : log->PrintHdrTexts;
        for (int r = 0; r < GridHeader->rowCount() && r < list.size(); ++r)
            list[r] = LogChartsCell(GridHeader, r, AColumn);
    }
}

// Gives the page caption on screen to the other logs after a question. The previewed log gets it
// from the same field when its texts are written back.
void TfKvLogsChartsEditor::UseHeaderInAllLogs()
{
    if (!KvLogs
        || AskUser(QStringLiteral("Use this caption in all logs?"), TMsgDlgType::mtConfirmation,
                   TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
               != TModalResult::mrYes)
        return;
    for (int i = 0; i < KvLogs->LogCount(); ++i)
        if (KvLogs->Logs(i) != FPreviewLog)
            KvLogs->Logs(i)->PrintHeader = eHeader->text();
}

// The picture goes into KvLogs as soon as it is chosen, without waiting for OK or Apply. A failed
// load is logged and shown as a message, and the panel then shows whatever picture KvLogs holds.
void TfKvLogsChartsEditor::LoadLogoClick()
{
    if (!KvLogs)
        return;
    TFileNameQuestion q;
    q.Save = false;
    q.Title = QStringLiteral("Open Windows Meta File");
    // Pictures (PNG, JPEG, SVG) are taken as well.
    q.NameFilters = QStringList{QStringLiteral("Windows Meta File (*.wmf *.emf)"),
                                QStringLiteral("Logo Picture (*.png *.jpg *.jpeg *.svg)")};
    q.DefaultSuffix = QStringLiteral("wmf");
    if (!AskFileName(q))
        return;
    try {
        KvLogs->LoadLogoImage(q.FileName);
    } catch (const std::exception &e) {
        LogCaught(objectName(), QStringLiteral("LoadLogo: ") + QString::fromUtf8(e.what()));
        AskUser(QString::fromUtf8(e.what()), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
    ShowLogo();
}

// Scales the stored picture to fit the panel without distorting it: a 400 x 400 picture in a 200 x
// 80 panel is drawn at 80 x 80. The stored picture keeps its full size.
void TfKvLogsChartsEditor::ShowLogo()
{
    if (!KvLogs || KvLogs->PrintLogoImage.isNull()) {
        imLogo->setPixmap(QPixmap());
        imLogo->setText(QStringLiteral("(no logo)"));
        return;
    }
    imLogo->setPixmap(QPixmap::fromImage(KvLogs->PrintLogoImage)
                          .scaled(imLogo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// The editor works on a temporary chart widget. Its result is assigned into the existing
// definition, so FSelected and the chart's place in the list stay valid, and the controls are
// refreshed because their values may have changed.
void TfKvLogsChartsEditor::AdvancedChartSettings()
{
    if (!FSelected)
        return;
    // The chart as it shows the previewed log, restyled in the chart settings
    // editor and read back into the chart's definition.
    TekKvLogChart chart;
    chart.resize(400, 800);
    chart.Assign(*FSelected);
    TfChartEditor editor(this);
    editor.SetChart(&chart);
    editor.exec();
    *FSelected = chart.ReadBack();
    ShowChartSettings();
    PaintCharts();
}

// Prints from a temporary chart and reads nothing back, so what happens in the preview leaves the
// definition as it was.
void TfKvLogsChartsEditor::PrintSelectedChart()
{
    if (!FSelected)
        return;
    // The print preview of the chart as it shows the previewed log.
    TekKvLogChart chart(this);
    chart.Assign(*FSelected);
    chart.resize(400, 800);
    chart.PrintPreview();
}

// Prints the report of the previewed log and does nothing for 3D charts or without such a log.
// WriteBack comes first, so the report contains edits that were not yet applied.
void TfKvLogsChartsEditor::PrintReport()
{
    if (LogChartType != TekKvLogChartType::lctPrint || !KvLogs)
        return;
    pcPages->setCurrentWidget(tsCharts);
    WriteBack();
    if (!FPreviewLog)
        return;
    // No selection frame on the printed charts.
    const int at = SelectedIndex();
    LogCharts->UnSelectAll();
    // The report project in its design state, filled for the log and run.
    TfKalvoraReportModule *module = KalvoraReportModule();
    module->RvProject.Reset();
    try {
        FPreviewLog->FillReport(*module);
        // The form drawn and the events posted so far delivered before the
        // report system's dialogs take over.
        repaint();
        QCoreApplication::sendPostedEvents();
        // The report system's output setup: preview, printer or PDF file.
        const TekReportPage *page = module->RvProject.FindPage(QStringLiteral("Logs.Page1"));
        RunReport({page}, this);
    } catch (const std::exception &e) {
        LogCaught(objectName(), QStringLiteral("PrintReport: ") + QString::fromUtf8(e.what()));
        AskUser(QStringLiteral("The report could not be printed: ") + QString::fromUtf8(e.what()), TMsgDlgType::mtError,
                {TMsgDlgBtn::mbOK});
    }
    // Runs after a successful report and after a caught failure alike. The log's report files are
    // removed once the report system has finished with them, and the shared report project is
    // reset so that the next report starts from its design state.
    FPreviewLog->RemoveReportFiles();
    module->SetCurrentPage(nullptr);
    module->RvProject.Reset();
    if (at >= 0) {
        FSelected = LogCharts->Items(at);
        FSelected->Selected = true;
    }
    PaintCharts();
}
