/*
 * Shows how fast the 3D scene is drawn: a frame rate with a bar, and a table of the objects that
 * collect frame times. UpdateInfo fills the whole window on each call, the first one from the
 * constructor. It also refills the pointer list that the click handlers consult before they use an
 * object taken from a table cell. Closing the window deletes it, and the destructor stores its
 * size for the next one.
 */
#include "kvMonitors.h"
#include "qmHelp.h"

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
    // The form's present size is the fallback when nothing is stored. Size limits set before this
    // call still hold, so a stored width can't override a fixed width, and a small height is
    // raised to the minimum.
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

} // namespace

// ---- performance monitor -----------------------------------------------------------

TfKalvoraPerformanceMonitor::TfKalvoraPerformanceMonitor(QWidget *AParent) : QDialog(AParent)
{
    SetHelpContext(this, 10358);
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
        // The name cell carries the object's address as a void pointer. It is used only if the
        // list from the last UpdateInfo holds the same address.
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
        // The bar is full at 50 frames per second: 25 gives a fraction of 0.5, and 80 gives 1.6,
        // which is cut to 1.0.
        FPSBar->SetFraction(std::min(1.0, g->FPS() / 50.0), g->FPSColor());
        FKvObjects.clear();
        TekKalvoraManager::GetKvObjects(FKvObjects);
        std::vector<TekKvObject *> counted;
        for (auto it = FKvObjects.rbegin(); it != FKvObjects.rend(); ++it)
            if ((*it)->FPSCollect() && (*it)->Visible() && !(*it)->Hidden())
                counted.push_back(*it);
        const int n = int(counted.size());
        // A different number of objects drops all rows first, and their items and the selection go
        // with them. With an equal number the rows stay and setItem replaces the old items, so a
        // selection keeps its row number even if that row now names another object.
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
        // Reached only when all rows were filled. An exception on the way leaves the old count in
        // place for the next comparison.
        FPrevN = n;
    } catch (const std::exception &e) {
        WriteLogLine(QStringLiteral("Performance monitor: ") + QString::fromUtf8(e.what()));
    }
}

void TfKalvoraPerformanceMonitor::closeEvent(QCloseEvent *AEvent)
{
    // The hook runs while the window is still whole. WA_DeleteOnClose frees the window after the
    // close, so a listener that keeps a pointer to it must give it up here.
    if (OnBeforeClose)
        OnBeforeClose(this);
    QDialog::closeEvent(AEvent);
}
