#include "kvMonitors.h"

#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerTree.h"
#include "kvObject.h"
#include "kvStatusPanels.h"
#include "qmRegistry.h"
#include "qmUtils.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

void RestorePlacement(QWidget *AForm)
{
    if (TqmRegistry *reg = ProgramRegistry()) {
        const int w = reg->GetValue(AForm, QStringLiteral("Width"), AForm->width());
        const int h = reg->GetValue(AForm, QStringLiteral("Height"), AForm->height());
        AForm->resize(w, h);
    }
}

void StorePlacement(QWidget *AForm)
{
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->SetValue(AForm, QStringLiteral("Width"), AForm->width());
        reg->SetValue(AForm, QStringLiteral("Height"), AForm->height());
    }
}

QLabel *Row(QFormLayout *AForm, const QString &ACaption)
{
    auto *value = new QLabel;
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AForm->addRow(ACaption, value);
    return value;
}

double Fraction(qint64 APart, qint64 AWhole)
{
    return AWhole > 0 ? double(APart) / double(AWhole) : 0.0;
}

} // namespace

// ---- memory monitor ---------------------------------------------------------------

TfKalvoraMemoryMonitor::TfKalvoraMemoryMonitor(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("fKalvoraMemoryMonitor"));
    setWindowTitle(QStringLiteral("Memory Monitor"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Tool, false);
    auto *layout = new QVBoxLayout(this);
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    auto *process = new QGroupBox(QStringLiteral("Process Virtual Memory Usage (%1)").arg(program), this);
    auto *pf = new QFormLayout(process);
    lTotalVirtual = Row(pf, QStringLiteral("Maximum:"));
    lAvailVirtual = Row(pf, QStringLiteral("Available:"));
    lWorkingSet = Row(pf, QStringLiteral("Used:"));
    ProcessBar = new TKvMonitorBar(process);
    pf->addRow(ProcessBar);
    auto *system = new QGroupBox(QStringLiteral("Physical System Memory (RAM)"), this);
    auto *sf = new QFormLayout(system);
    lTotalPhys = Row(sf, QStringLiteral("Total:"));
    lAvailPhys = Row(sf, QStringLiteral("Available:"));
    SystemBar = new TKvMonitorBar(system);
    sf->addRow(SystemBar);
    auto *page = new QGroupBox(QStringLiteral("Page File"), this);
    auto *gf = new QFormLayout(page);
    lTotalPageFile = Row(gf, QStringLiteral("Total:"));
    lAvailPageFile = Row(gf, QStringLiteral("Available:"));
    layout->addWidget(process);
    layout->addWidget(system);
    layout->addWidget(page);
    RestorePlacement(this);
    UpdateInfo();
}

TfKalvoraMemoryMonitor::~TfKalvoraMemoryMonitor()
{
    StorePlacement(this);
}

void TfKalvoraMemoryMonitor::UpdateInfo()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (!g)
        return;
    lTotalVirtual->setText(FormatKB(g->KBTotalVirtual()));
    lAvailVirtual->setText(FormatKB(g->KBAvailVirtual()));
    lWorkingSet->setText(FormatKB(g->KBWorkingSetSize()));
    lTotalPhys->setText(FormatKB(g->KBTotalPhys()));
    lAvailPhys->setText(FormatKB(g->KBAvailPhys()));
    lTotalPageFile->setText(FormatKB(g->KBTotalPageFile()));
    lAvailPageFile->setText(FormatKB(g->KBAvailPageFile()));
    ProcessBar->SetFraction(Fraction(g->KBWorkingSetSize(), g->KBTotalVirtual()), g->ProcessMemoryColor());
    SystemBar->SetFraction(Fraction(g->KBAvailPhys(), g->KBTotalPhys()), g->SystemMemoryColor());
}

void TfKalvoraMemoryMonitor::closeEvent(QCloseEvent *AEvent)
{
    if (OnBeforeClose)
        OnBeforeClose(this);
    QDialog::closeEvent(AEvent);
}

// ---- performance monitor -----------------------------------------------------------

TfKalvoraPerformanceMonitor::TfKalvoraPerformanceMonitor(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("fKalvoraPerformanceMonitor"));
    setWindowTitle(QStringLiteral("3D Performance Monitor"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(373);
    setMinimumHeight(300);
    auto *layout = new QVBoxLayout(this);
    auto *general = new QGroupBox(QStringLiteral("General Performance (current 3D viewer)"), this);
    auto *gf = new QFormLayout(general);
    lFPS = Row(gf, QStringLiteral("Frames Per Second:"));
    FPSBar = new TKvMonitorBar(general);
    gf->addRow(FPSBar);
    Grid = new QTableWidget(0, 2, this);
    Grid->setHorizontalHeaderLabels({QStringLiteral("Object"), QStringLiteral("Time [ms]")});
    Grid->verticalHeader()->hide();
    Grid->setColumnWidth(0, 232);
    Grid->setColumnWidth(1, 76);
    Grid->verticalHeader()->setDefaultSectionSize(20);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(general);
    layout->addWidget(Grid, 1);
    connect(Grid, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column != 0 || row < 0 || row >= Grid->rowCount())
            return;
        auto *o = static_cast<TekKvObject *>(Grid->item(row, 0)->data(Qt::UserRole).value<void *>());
        TekKalvoraGlobal *g = KalvoraGlobal();
        auto *tree = g ? dynamic_cast<TekKalvoraManagerTree *>(g->KalvoraManager()) : nullptr;
        if (o && tree && std::find(FKvObjects.begin(), FKvObjects.end(), o) != FKvObjects.end())
            if (TekKvNode *node = tree->NodeOfObject(o))
                node->SelectInOnObjectManager();
    });
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row < 0 || row >= Grid->rowCount())
            return;
        auto *o = static_cast<TekKvObject *>(Grid->item(row, 0)->data(Qt::UserRole).value<void *>());
        if (o && std::find(FKvObjects.begin(), FKvObjects.end(), o) != FKvObjects.end())
            o->ShowEditor();
    });
    RestorePlacement(this);
    UpdateInfo();
}

TfKalvoraPerformanceMonitor::~TfKalvoraPerformanceMonitor()
{
    StorePlacement(this);
}

void TfKalvoraPerformanceMonitor::UpdateInfo()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (!g)
        return;
    try {
        lFPS->setText(FormatFPS(g->FPS()));
        FPSBar->SetFraction(std::min(1.0, g->FPS() / 50.0), g->FPSColor());
        FKvObjects.clear();
        TekKalvoraManager::GetKvObjects(FKvObjects);
        std::vector<TekKvObject *> counted;
        for (auto it = FKvObjects.rbegin(); it != FKvObjects.rend(); ++it)
            if ((*it)->FPSCollect() && (*it)->Visible() && !(*it)->Hidden())
                counted.push_back(*it);
        const int n = int(counted.size());
        if (n != FPrevN)
            Grid->setRowCount(0);
        Grid->setRowCount(n);
        for (int row = 0; row < n; ++row) {
            TekKvObject *o = counted[size_t(row)];
            auto *name = new QTableWidgetItem(o->DisplayName());
            name->setData(Qt::UserRole, QVariant::fromValue<void *>(o));
            auto *time = new QTableWidgetItem(QString::number(o->FPSTickCounts()));
            time->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            time->setForeground(o->FPSTickCounts() >= 50 ? Qt::red : Qt::black);
            time->setFlags(time->flags() & ~Qt::ItemIsSelectable);
            Grid->setItem(row, 0, name);
            Grid->setItem(row, 1, time);
        }
        FPrevN = n;
    } catch (const std::exception &e) {
        WriteLogLine(QStringLiteral("Performance monitor: ") + QString::fromUtf8(e.what()));
    }
}

void TfKalvoraPerformanceMonitor::closeEvent(QCloseEvent *AEvent)
{
    if (OnBeforeClose)
        OnBeforeClose(this);
    QDialog::closeEvent(AEvent);
}
