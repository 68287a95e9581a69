/*
 * Shows one model in a window with a layer chart beside a tab for the data chart and a tab for the
 * layer table. The model is handed over before the first show, which triggers Startup; that sets
 * the caption, gives the model to both charts and loads the layers. The layer rows travel from the
 * dataset through an owned data set into a table model, which copies them for the grid. Window
 * state and column widths are kept in the registry between windows. The install function at the
 * end registers how the window is opened or brought back to the front.
 */
#include "kvODVModelInspector.h"

#include "kvFormatSettings.h"
#include "qmHelp.h"
#include "kvObjectEditors.h"

#include "dataset/kvClientDataSet.h"
#include "dataset/kvDataSet.h"
#include "kvDatasetODV.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvODVChart.h"
#include "kvODVModels.h"
#include "kvODVPointDataEditor.h"
#include "kvSqlConnection.h"
#include "qmCustomChartExport.h"
#include "qmRegistry.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

// ---------------------------------------------------------------- layer table

namespace {

// Decides which columns TKvDataSetTableModel rounds to two decimals and aligns to the right;
// integer types are not among them and keep their plain text.
bool IsFloatType(TFieldType AType)
{
    return AType == TFieldType::ftFloat || AType == TFieldType::ftBCD || AType == TFieldType::ftExtended
           || AType == TFieldType::ftSingle;
}

} // namespace

// Takes a snapshot: later changes to the data set do not reach the table until this is called
// again. The reset calls enclose the whole refill, so views drop their old indexes and read the
// new columns and rows together.
void TKvDataSetTableModel::SetDataSet(TDataSet *ADataSet)
{
    beginResetModel();
    FFieldNames.clear();
    FFloat.clear();
    FRows.clear();
    if (ADataSet) {
        for (const TFieldDef &f : ADataSet->FieldDefs()) {
            FFieldNames << f.Name;
            FFloat.push_back(IsFloatType(f.DataType));
        }
        const int n = int(FFieldNames.size());
        // Reading moves the data set's own cursor, which is why it is put back on the first row
        // afterwards.
        for (ADataSet->First(); !ADataSet->Eof(); ADataSet->Next()) {
            QVariantList row;
            row.reserve(n);
            // A null field is stored as an empty QVariant, so that data() can show a blank cell
            // instead of 0.00.
            for (int i = 0; i < n; ++i)
                row << (ADataSet->IsNull(i) ? QVariant() : ADataSet->Value(i));
            FRows.push_back(std::move(row));
        }
        ADataSet->First();
    }
    endResetModel();
}

bool TKvDataSetTableModel::IsFloatField(int AColumn) const
{
    // A column out of range counts as not float, so callers need no check of their own.
    return AColumn >= 0 && AColumn < int(FFloat.size()) && FFloat[size_t(AColumn)];
}

int TKvDataSetTableModel::rowCount(const QModelIndex &AParent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return AParent.isValid() ? 0 : int(FRows.size());
}

int TKvDataSetTableModel::columnCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : int(FFieldNames.size());
}

QVariant TKvDataSetTableModel::data(const QModelIndex &AIndex, int ARole) const
{
    // A valid index has no negative row or column, so only the upper bounds are tested.
    if (!AIndex.isValid() || AIndex.row() >= int(FRows.size()) || AIndex.column() >= int(FFieldNames.size()))
        return {};
    const QVariant &v = FRows[size_t(AIndex.row())].at(AIndex.column());
    const bool isFloat = IsFloatField(AIndex.column());
    if (ARole == Qt::DisplayRole) {
        if (v.isNull())
            return QString();
        // Fixed notation writes no thousands separators, so the one dot to replace is the decimal
        // point: 1234.5 becomes "1234.50" and, with a comma as separator, "1234,50".
        return isFloat ? QString::number(v.toDouble(), 'f', 2)
                             .replace(QLatin1Char('.'), ProgramFormatSettings().DecimalSeparator)
                       : v.toString();
    }
    // Gives the stored value without the rounding of the display text.
    if (ARole == Qt::EditRole)
        return v;
    if (ARole == Qt::TextAlignmentRole && isFloat)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignTop));
    return {};
}

QVariant TKvDataSetTableModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    if (ARole != Qt::DisplayRole)
        return {};
    if (AOrientation == Qt::Horizontal)
        return ASection >= 0 && ASection < int(FFieldNames.size()) ? QVariant(FFieldNames.at(ASection)) : QVariant();
    // Rows are numbered from 1 for the reader, while sections count from 0.
    return ASection + 1;
}

// ---------------------------------------------------------------- the window

TfKvODVModelInspector::TfKvODVModelInspector(QWidget *AOwner) : QWidget(AOwner, Qt::Window)
{
    SetHelpContext(this, 10360);
    setObjectName(QStringLiteral("fKvODVModelInspector"));
    // Closing deletes the window, so it has to be created with new and must not be used after it
    // was closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("ODV Model Inspector"));
    setMinimumSize(300, 300);
    resize(800, 500);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(splitter);

    cODVLayers = new TekKvODVLayerChart(splitter);
    cODVLayers->setObjectName(QStringLiteral("cODVLayers"));
    cODVLayers->setMinimumWidth(100);
    splitter->addWidget(cODVLayers);

    pcMain = new QTabWidget(splitter);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    splitter->addWidget(pcMain);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);

    tsData = new QWidget(pcMain);
    auto *dataLayout = new QVBoxLayout(tsData);
    cODVData = new TekKvODVDataChart(tsData);
    cODVData->setObjectName(QStringLiteral("cODVData"));
    dataLayout->addWidget(cODVData);
    pcMain->addTab(tsData, QStringLiteral("Data"));
    // The data chart as designed: time against apparent resistivity on
    // logarithmic axes; no zoom, no panning, no legend.
    QCPAxis *bottom = cODVData->BottomAxis();
    TqmCustomChart::SetAxisLogarithmic(bottom, true);
    bottom->setLabel(QStringLiteral("Time [sec]"));
    bottom->setNumberFormat(QStringLiteral("eb"));
    bottom->setNumberPrecision(0);
    // Both ends of the range have to be above zero, since a logarithmic axis cannot show zero or a
    // change of sign.
    bottom->setRange(1e-6, 0.01);
    QCPAxis *left = cODVData->LeftAxis();
    TqmCustomChart::SetAxisLogarithmic(left, true);
    left->setLabel(QStringLiteral("Rhoa"));
    left->setNumberFormat(QStringLiteral("f"));
    left->setNumberPrecision(2);
    left->setRange(1, 10000);
    cODVData->setInteractions(QCP::Interactions());
    cODVData->legend->setVisible(false);
    // Sends the chart's resize and double-click events through eventFilter.
    cODVData->installEventFilter(this);

    tsModel = new QWidget(pcMain);
    auto *modelLayout = new QVBoxLayout(tsModel);
    DBGridLayers = new QTableView(tsModel);
    DBGridLayers->setObjectName(QStringLiteral("DBGridLayers"));
    DBGridLayers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dsLayers = new TKvDataSetTableModel(this);
    modelLayout->addWidget(DBGridLayers);
    pcMain->addTab(tsModel, QStringLiteral("Model"));

    // Collects a burst of resizes into one call, because each start begins the 100 ms again:
    // resizes at 0, 40 and 80 ms lead to a single DoAfterResize at about 180 ms.
    ResizeTimer = new QTimer(this);
    ResizeTimer->setSingleShot(true);
    ResizeTimer->setInterval(100);
    connect(ResizeTimer, &QTimer::timeout, this, [this] {
        ResizeTimer->stop();
        cODVData->DoAfterResize();
    });

    aSettings = new QAction(QStringLiteral("Settings..."), this);
    aPrintData = new QAction(QStringLiteral("Print..."), this);
    aExportData = new QAction(QStringLiteral("Export..."), this);
    aPrintLayers = new QAction(QStringLiteral("Print..."), this);
    aExportLayers = new QAction(QStringLiteral("Export..."), this);
    connect(aSettings, &QAction::triggered, this, [this] { cODVData->ShowEditor(); });
    connect(aPrintData, &QAction::triggered, this, [this] { cODVData->PrintPreview(); });
    connect(aExportData, &QAction::triggered, this, [this] { ExportChart(cODVData); });
    connect(aPrintLayers, &QAction::triggered, this, [this] { cODVLayers->PrintPreview(); });
    connect(aExportLayers, &QAction::triggered, this, [this] { ExportChart(cODVLayers); });
    FDataMenu = new QMenu(this);
    FDataMenu->addActions({aSettings, aPrintData, aExportData});
    FLayersMenu = new QMenu(this);
    FLayersMenu->addActions({aPrintLayers, aExportLayers});
    cODVData->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cODVData, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &APos) { FDataMenu->popup(cODVData->mapToGlobal(APos)); });
    cODVLayers->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cODVLayers, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &APos) { FLayersMenu->popup(cODVLayers->mapToGlobal(APos)); });

    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(RegistryKey(), this);
    // Kept so that Startup can append the model's name and numbers to the plain title.
    FOldCaption = windowTitle();
}

TfKvODVModelInspector::~TfKvODVModelInspector()
{
    // An exception that leaves a destructor ends the program, so a failure while storing is only
    // logged.
    try {
        if (TqmRegistry *reg = ProgramRegistry()) {
            reg->SetValue(RegistryKey(), this);
            SaveColumnWidths();
        }
    } catch (...) {
        LogCaught(QStringLiteral("TfKvODVModelInspector"), QStringLiteral("Destroy"));
    }
    // Has to come after SaveColumnWidths, which stores nothing once the grid has lost its model.
    DBGridLayers->setModel(nullptr);
}

QString TfKvODVModelInspector::RegistryKey()
{
    return QStringLiteral("\\fKvODVModelInspector\\");
}

QString TfKvODVModelInspector::ColumnWidthsKey()
{
    return RegistryKey() + QStringLiteral("DBGridLayers\\");
}

bool TfKvODVModelInspector::TabDataVisible() const
{
    // Pages are hidden and never removed, so indexOf still finds a hidden page.
    return pcMain->isTabVisible(pcMain->indexOf(tsData));
}

bool TfKvODVModelInspector::TabModelVisible() const
{
    return pcMain->isTabVisible(pcMain->indexOf(tsModel));
}

void TfKvODVModelInspector::showEvent(QShowEvent *AEvent)
{
    QWidget::showEvent(AEvent);
    // Later shows, for instance when the window is raised again, do not reload anything.
    if (FStartup)
        Startup();
}

void TfKvODVModelInspector::Startup()
{
    if (!FStartup)
        return;
    // Cleared before the model is tested, so the one chance is used up even without a model.
    // SetModel therefore has to come before the first show.
    FStartup = false;
    if (!FModel)
        return;
    setWindowTitle(FOldCaption + QStringLiteral(", Name: ") + FModel->ModelName + QStringLiteral(", Model: ")
                   + QString::number(FModel->ModelID) + QStringLiteral(", Position: ")
                   + QString::number(FModel->ModelPOS));
    cODVLayers->SetKvODVModel(FModel);
    cODVData->SetKvODVModel(FModel);
    LoadLayers();
}

void TfKvODVModelInspector::LoadLayers()
{
    pcMain->setTabVisible(pcMain->indexOf(tsModel), true);
    pcMain->setCurrentWidget(tsModel);
    // The order matters: the grid lets go of the table, the table drops its rows, and then the old
    // data set is freed.
    DBGridLayers->setModel(nullptr);
    dsLayers->SetDataSet(nullptr);
    FDatasetLayers.reset();
    auto *models = FModel ? FModel->ODVModels() : nullptr;
    // Without an online models object the Model page stays visible with an empty grid.
    if (!models || !models->Online())
        return;
    TekKvDatasetODV *dataset = models->Dataset();
    pcMain->setTabVisible(pcMain->indexOf(tsData), dataset && dataset->HasGerdaDataSupport());
    if (!dataset)
        return;
    std::unique_ptr<TDataSet> layers = dataset->GetData_Layers(FModel->ModelID, FModel->ModelPOS);
    if (!layers) {
        // No layer data set at all hides the page, unlike one without rows, which still shows its
        // column headings. Index 0 is the Data page.
        pcMain->setTabVisible(pcMain->indexOf(tsModel), false);
        pcMain->setCurrentIndex(0);
        return;
    }
    // Only a query that has rows is copied. An empty query or any other kind of data set is kept
    // as it was delivered.
    if (dynamic_cast<TSqlQuery *>(layers.get()) && !layers->IsEmpty()) {
        // A query's rows go into a table of our own that the grid shows.
        auto copy = std::make_unique<TClientDataSet>();
        // The field definitions have to be there before CreateDataSet, and the data set has to
        // exist before rows are appended. Values are matched by position, which works because both
        // sides have the same fields in the same order.
        copy->CopyFieldDefs(*layers);
        copy->CreateDataSet();
        for (layers->First(); !layers->Eof(); layers->Next()) {
            copy->Append();
            copy->AssignFieldsByPosition(*layers);
            copy->Post();
        }
        copy->First();
        FDatasetLayers = std::move(copy);
    } else
        FDatasetLayers = std::move(layers);
    dsLayers->SetDataSet(FDatasetLayers.get());
    DBGridLayers->setModel(dsLayers);
    // Widths can be set only once the model has given the grid its columns. They are stored by
    // field name, so a field "Depth" uses "CW_Depth" and keeps its width if the column order
    // changes; the current width serves as the default.
    if (TqmRegistry *reg = ProgramRegistry()) {
        const QStringList names = dsLayers->FieldNames();
        for (int i = 0; i < names.size(); ++i)
            DBGridLayers->setColumnWidth(
                i, reg->GetValue(ColumnWidthsKey(), QStringLiteral("CW_") + names[i], DBGridLayers->columnWidth(i)));
    }
}

void TfKvODVModelInspector::SaveColumnWidths()
{
    TqmRegistry *reg = ProgramRegistry();
    // A grid without the table has no columns to measure, so widths stored earlier are left alone.
    if (!reg || DBGridLayers->model() != dsLayers)
        return;
    const QStringList names = dsLayers->FieldNames();
    for (int i = 0; i < names.size(); ++i)
        reg->SetValue(ColumnWidthsKey(), QStringLiteral("CW_") + names[i], DBGridLayers->columnWidth(i));
}

void TfKvODVModelInspector::closeEvent(QCloseEvent *AEvent)
{
    // Exceptions must not travel through Qt's event handling. The error is logged and the window
    // closes all the same.
    if (OnBeforeClose) {
        try {
            OnBeforeClose();
        } catch (...) {
            LogCaught(QStringLiteral("TfKvODVModelInspector"), QStringLiteral("OnBeforeClose"));
        }
    }
    QWidget::closeEvent(AEvent);
}

bool TfKvODVModelInspector::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == cODVData) {
        // A resize only starts the timer and goes on to the chart, whereas a double click opens
        // the settings and is consumed by returning true.
        if (AEvent->type() == QEvent::Resize)
            ResizeTimer->start();
        else if (AEvent->type() == QEvent::MouseButtonDblClick) {
            aSettings->trigger();
            return true;
        }
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

void TfKvODVModelInspector::ExportChart(TqmCustomChart *AChart)
{
    TfCustomChartExport dialog(this);
    dialog.setWindowTitle(QStringLiteral("Export"));
    dialog.SetChart(AChart);
    dialog.exec();
}

// ---------------------------------------------------------------- installing

void InstallODVModelsUi()
{
    KvObjectEditors().RegisterPartOf<TekKvODVModel>(
        TekKvODVModel::InspectorKey(), [](TekKvODVModel *AModel, const TekKvApplyEvent &) -> QObject * {
            // The cast gives null when the model has no inspector yet, and then a new one is made.
            // Otherwise the existing window comes to the front and is returned.
            if (auto *open = qobject_cast<QWidget *>(AModel->Inspector())) {
                open->show();
                open->raise();
                open->activateWindow();
                return open;
            }
            // The model and the callback have to be set before show, because showing runs Startup.
            // The window has no parent and frees itself on closing. The callback holds a plain
            // pointer, so the model has to outlive the window.
            auto *inspector = new TfKvODVModelInspector;
            inspector->SetModel(AModel);
            inspector->OnBeforeClose = [AModel] { AModel->InspectorBeforeClose(); };
            AModel->SetInspector(inspector);
            inspector->show();
            return inspector;
        });
    // The dialog is only created here; running it and freeing it are left to the caller.
    KvObjectEditors().RegisterOf<TekKvODVModels>(
        TekKvODVModels::SampleIntervalDialogKey(),
        [](TekKvODVModels *) -> QObject * { return new TfKvODVModelsGetPointDataEditor; });
}
