#include "kvSimFrames.h"

#include "kvGrid3D.h"
#include "kvKalvoraManager.h"
#include "kvObject.h"
#include "qmGrid.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QDoubleSpinBox *SimFrameDouble(QWidget *AParent, const char *AName, double AValue)
{
    auto *s = new QDoubleSpinBox(AParent);
    s->setObjectName(AName);
    s->setDecimals(6);
    s->setRange(-1e12, 1e12);
    s->setValue(AValue);
    return s;
}

QSpinBox *SimFrameInt(QWidget *AParent, const char *AName, int AValue)
{
    auto *s = new QSpinBox(AParent);
    s->setObjectName(AName);
    s->setRange(1, 100000);
    s->setValue(AValue);
    return s;
}

} // namespace

TFrameGridSettings::TFrameGridSettings(QWidget *AParent) : QWidget(AParent)
{
    setObjectName("FrameGridSettings");
    auto *lay = new QVBoxLayout(this);
    auto *size = new QGroupBox("Grid Size", this);
    auto *sl = new QFormLayout(size);
    seGSWidth = SimFrameInt(size, "seGSWidth", 10);
    seGSHeight = SimFrameInt(size, "seGSHeight", 10);
    seGSDepth = SimFrameInt(size, "seGSDepth", 10);
    sl->addRow("Width (X):", seGSWidth);
    sl->addRow("Height (Y):", seGSHeight);
    sl->addRow("Depth (Z):", seGSDepth);
    auto *cell = new QGroupBox("Cell Size", this);
    auto *cl = new QFormLayout(cell);
    seCSX = SimFrameDouble(cell, "seCSX", 1);
    seCSY = SimFrameDouble(cell, "seCSY", 1);
    seCSZ = SimFrameDouble(cell, "seCSZ", 1);
    cl->addRow("X:", seCSX);
    cl->addRow("Y:", seCSY);
    cl->addRow("Z:", seCSZ);
    auto *world = new QGroupBox("World Coordinate Min", this);
    auto *wl = new QFormLayout(world);
    seWCX = SimFrameDouble(world, "seWCX", 0);
    seWCY = SimFrameDouble(world, "seWCY", 0);
    seWCZ = SimFrameDouble(world, "seWCZ", 0);
    wl->addRow("X:", seWCX);
    wl->addRow("Y:", seWCY);
    wl->addRow("Z:", seWCZ);
    auto *row = new QHBoxLayout;
    row->addWidget(size);
    row->addWidget(cell);
    row->addWidget(world);
    lay->addLayout(row);
    auto *copyRow = new QHBoxLayout;
    copyRow->addWidget(new QLabel("Use existing grid data (optional):", this));
    cbGrid = new QComboBox(this);
    cbGrid->setObjectName("cbGrid");
    auto *bCopy = new QPushButton("Copy", this);
    bCopy->setObjectName("bCopy");
    copyRow->addWidget(cbGrid, 1);
    copyRow->addWidget(bCopy);
    lay->addLayout(copyRow);
    lay->addStretch();
    connect(bCopy, &QPushButton::clicked, this, [this] { CopySelected(); });
}

void TFrameGridSettings::Initialize(const std::vector<TekKvGrid3D *> &AGrids)
{
    cbGrid->clear();
    for (TekKvGrid3D *g : AGrids)
        cbGrid->addItem(g->DisplayName(), QVariant::fromValue(static_cast<void *>(g)));
    if (cbGrid->count() > 0)
        cbGrid->setCurrentIndex(0);
}

void TFrameGridSettings::CopySelected()
{
    auto *g = static_cast<TekKvGrid3D *>(cbGrid->currentData().value<void *>());
    const TGrid *grid = g ? g->Grid() : nullptr;
    if (!grid)
        return;
    seGSWidth->setValue(grid->NumNodesX());
    seGSHeight->setValue(grid->NumNodesY());
    seGSDepth->setValue(grid->NumNodesZ());
    seWCX->setValue(grid->MinX());
    seWCY->setValue(grid->MinY());
    seWCZ->setValue(grid->MinZ());
    seCSX->setValue(grid->NodeSpacingX());
    seCSY->setValue(grid->NodeSpacingY());
    seCSZ->setValue(grid->NodeSpacingZ());
}

TFrameGridDestination::TFrameGridDestination(QWidget *AParent) : QWidget(AParent)
{
    setObjectName("FrameGridDestination");
    auto *df = new QFormLayout(this);
    auto *folderRow = new QHBoxLayout;
    deOutputDir = new QLineEdit(this);
    deOutputDir->setObjectName("deOutputDir");
    auto *bFolder = new QPushButton("...", this);
    folderRow->addWidget(deOutputDir, 1);
    folderRow->addWidget(bFolder);
    connect(bFolder, &QPushButton::clicked, this, [this] {
        const QString d = QFileDialog::getExistingDirectory(this, "Output Directory:", deOutputDir->text());
        if (!d.isEmpty())
            deOutputDir->setText(d);
    });
    leGridNamePrefix = new QLineEdit(this);
    leGridNamePrefix->setObjectName("leGridNamePrefix");
    cbGroupNode = new QComboBox(this);
    cbGroupNode->setObjectName("cbGroupNode");
    df->addRow("Output Directory:", folderRow);
    df->addRow("Output Grids Name Prefix (Optional):", leGridNamePrefix);
    df->addRow("Output Object Group Node:", cbGroupNode);
}

void TFrameGridDestination::Initialize(const std::vector<TekKvObject *> &AGroups, const QString &AFolder)
{
    cbGroupNode->clear();
    for (TekKvObject *g : AGroups)
        cbGroupNode->addItem(g->DisplayName(), QVariant::fromValue(static_cast<void *>(g)));
    if (cbGroupNode->count() > 0)
        cbGroupNode->setCurrentIndex(0);
    deOutputDir->setText(AFolder);
}

void TFrameGridDestination::SetGroupNodeByName(const QString &AName)
{
    const int i = cbGroupNode->findText(AName, Qt::MatchExactly);
    if (i >= 0)
        cbGroupNode->setCurrentIndex(i);
}

bool TFrameGridDestination::Validate() const
{
    return !deOutputDir->text().isEmpty() && QDir(deOutputDir->text()).exists();
}

void TFrameGridDestination::FocusFailed()
{
    deOutputDir->setFocus();
}

QString TFrameGridDestination::Folder() const
{
    return deOutputDir->text();
}

QString TFrameGridDestination::Prefix() const
{
    return leGridNamePrefix->text();
}

QString TFrameGridDestination::GroupName() const
{
    return cbGroupNode->currentText();
}

std::vector<TekKvObject *> SimGroupNodes()
{
    std::vector<TekKvObject *> all, r;
    TekKalvoraManager::GetKvObjects(all);
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->ClassName() == QLatin1String("TekKvObject")
            && !QStringList{"Layers", "Regions", "Lights"}.contains((*it)->DisplayName()))
            r.push_back(*it);
    return r;
}

std::vector<TekKvGrid3D *> SimGridsLastToFirst()
{
    std::vector<TekKvGrid3D *> g = TekKalvoraManager::GetKvObjectsOf<TekKvGrid3D>();
    std::reverse(g.begin(), g.end());
    return g;
}

void AppendSimOutput(QPlainTextEdit *AMemo, const QString &AText)
{
    AMemo->appendPlainText(AText);
    AMemo->verticalScrollBar()->setValue(AMemo->verticalScrollBar()->maximum());
    AMemo->repaint();
}
