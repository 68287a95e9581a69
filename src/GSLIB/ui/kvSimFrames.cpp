/*
 * Builds the panels that simulation wizards embed, with helpers that list scene objects and show
 * program output. Each panel keeps its state in its own child widgets: a wizard fills them through
 * Initialize(), the user edits them, and the wizard reads them back through the public fields or
 * getters. The chart panel draws no data itself: a caller runs ClearAll(), adds graphs to cGrid
 * and then calls Update(), while the range fields act on the axes alone. The grid and group boxes
 * hold bare pointers to scene objects they do not own, so they must be refilled once those objects
 * are gone.
 */
#include "kvSimFrames.h"

#include "kvGrid3D.h"
#include "kvErrors.h"
#include "kvKalvoraManager.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "kvObject.h"
#include "kvVariogramChart.h"
#include "qmCustomChart.h"
#include "qmGrid.h"

#include <QCheckBox>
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
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Decimals and range come before the value because a new QDoubleSpinBox rounds to 2 decimals and
// stops at 99.99: with setValue() first, the 1000 wanted for seXMax would end as 99.99. Later
// setValue() calls obey the same limits and are rounded to 6 decimals.
QDoubleSpinBox *SimFrameDouble(QWidget *AParent, const char *AName, double AValue)
{
    auto *s = new QDoubleSpinBox(AParent);
    s->setObjectName(AName);
    s->setDecimals(6);
    s->setRange(-1e12, 1e12);
    s->setValue(AValue);
    return s;
}

// The lower limit of 1 keeps a node count from becoming zero or negative. The range is set first
// because a new QSpinBox stops at 99.
QSpinBox *SimFrameInt(QWidget *AParent, const char *AName, int AValue)
{
    auto *s = new QSpinBox(AParent);
    s->setObjectName(AName);
    s->setRange(1, 100000);
    s->setValue(AValue);
    return s;
}

} // namespace

// The child widgets belong to their Qt parents, so nothing is deleted by hand. The defaults
// describe 10 x 10 x 10 nodes with unit spacing and the minimum at the origin.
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

// Each grid travels as void* in the item data and CopySelected() casts it back to TekKvGrid3D*, so
// the cast here must start from that same type. Clearing first makes a second call replace the
// list instead of extending it.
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
    // An empty box gives an invalid QVariant and thus a null pointer, so having no selection and
    // having an object without a grid both leave the fields unchanged.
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
    // A name that is not in the list gives -1, and the present choice stays.
    const int i = cbGroupNode->findText(AName, Qt::MatchExactly);
    if (i >= 0)
        cbGroupNode->setCurrentIndex(i);
}

// The test for empty text is needed because QDir("") stands for the working directory, so exists()
// alone would accept a blank field.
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

// The group is handed on by its display name, not by the pointer kept in the item data; the name
// is empty when the box has no items.
QString TFrameGridDestination::GroupName() const
{
    return cbGroupNode->currentText();
}

std::vector<TekKvObject *> SimGroupNodes()
{
    std::vector<TekKvObject *> all, r;
    TekKalvoraManager::GetKvObjects(all);
    // The class name is compared as text, so an object that reports another class name is left out
    // even if it derives from TekKvObject. Walking backwards gives the last-to-first order without
    // a separate reversal.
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
    // repaint() paints immediately, whereas update() would wait for the event loop, which a
    // calculation running on this thread may hold up for a long time.
    AMemo->repaint();
}

// ---------------------------------------------------------------- chart frame

TFrameGridChart::TFrameGridChart(QWidget *AParent) : QWidget(AParent)
{
    setObjectName("FrameGridChart");
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    cGrid = NewVariogramChart(this, "cGrid");
    cGrid->LeftAxis()->setLabel("Percent");
    cGrid->BottomAxis()->setLabel("Resistivity");
    lay->addWidget(cGrid, 1);
    auto *row = new QHBoxLayout;
    auto *grpX = new QGroupBox("X-Axis Settings", this);
    auto *xl = new QFormLayout(grpX);
    seXMin = SimFrameDouble(grpX, "seXMin", 0);
    seXMax = SimFrameDouble(grpX, "seXMax", 1000);
    cbXLog = new QCheckBox("Log", grpX);
    cbXLog->setObjectName("cbXLog");
    xl->addRow("Min:", seXMin);
    xl->addRow("Max:", seXMax);
    xl->addRow(cbXLog);
    auto *grpY = new QGroupBox("Y-Axis Settings", this);
    auto *yl = new QFormLayout(grpY);
    seYMin = SimFrameDouble(grpY, "seYMin", 0);
    seYMax = SimFrameDouble(grpY, "seYMax", 100);
    yl->addRow("Min:", seYMin);
    yl->addRow("Max:", seYMax);
    bSave = new QPushButton("Save Chart...", this);
    bSave->setObjectName("bSave");
    row->addWidget(grpX);
    row->addWidget(grpY);
    row->addStretch();
    row->addWidget(bSave, 0, Qt::AlignBottom);
    lay->addLayout(row);
    // Each handler updates just its own axis, so editing an X limit leaves a Y range that a caller
    // set directly on the axis untouched.
    const auto xChanged = [this] {
        ApplyXRange();
        cGrid->replot();
    };
    const auto yChanged = [this] {
        ApplyYRange();
        cGrid->replot();
    };
    // Connected after the fields have their starting values, so building the panel triggers no
    // range change or redraw.
    connect(seXMin, &QDoubleSpinBox::valueChanged, this, xChanged);
    connect(seXMax, &QDoubleSpinBox::valueChanged, this, xChanged);
    connect(seYMin, &QDoubleSpinBox::valueChanged, this, yChanged);
    connect(seYMax, &QDoubleSpinBox::valueChanged, this, yChanged);
    connect(cbXLog, &QCheckBox::toggled, this, [this](bool AOn) {
        // Without the blocker, setting 0 would run xChanged while the axis is still in its old
        // mode.
        const QSignalBlocker block(seXMin);
        seXMin->setValue(0);
        // The range is made positive before the axis turns logarithmic, as a logarithm has no
        // place for 0. A maximum of 1000 gives 1 to 1000; the floors 1e-6 and 1e-3 cover a maximum
        // of zero or less.
        if (AOn)
            cGrid->BottomAxis()->setRange(std::max(seXMax->value() / 1000, 1e-6), std::max(seXMax->value(), 1e-3));
        TqmCustomChart::SetAxisLogarithmic(cGrid->BottomAxis(), AOn);
        ApplyXRange();
        cGrid->replot();
    });
    connect(bSave, &QPushButton::clicked, this, [this] { SaveClick(); });
}

void TFrameGridChart::Initialize()
{
    ClearAll();
}

// Clearing the plottables deletes the graphs, so pointers got from addGraph() are dead afterwards.
// Axis ranges and the logarithmic setting are kept.
void TFrameGridChart::ClearAll()
{
    cGrid->clearPlottables();
    cGrid->legend->setVisible(true);
    cGrid->SetColorSceme(TqmChartColorSceme::ccsWhite);
    cGrid->LeftAxis()->setLabel("Percent");
    cGrid->BottomAxis()->setLabel("Values");
}

void TFrameGridChart::ApplyXRange()
{
    // A logarithmic axis starts at 0 in the field; the axis itself cannot
    // show 0, so it keeps the smallest positive extent of the data there.
    if (cbXLog->isChecked()) {
        const double lo = cGrid->BottomAxis()->range().lower > 0 ? cGrid->BottomAxis()->range().lower : 0.1;
        // The minimum field is not read in this mode. Taking the smaller value leaves at least one
        // decade in view: with a range of 1 to 1000, lowering the maximum to 5 gives min(1, 0.5),
        // so 0.5 to 5. Raising it to 1000 again keeps 0.5; the lower end is set afresh when the
        // box is toggled.
        cGrid->BottomAxis()->setRange(std::min(lo, seXMax->value() / 10), seXMax->value());
    } else
        cGrid->BottomAxis()->setRange(seXMin->value(), seXMax->value());
}

void TFrameGridChart::ApplyYRange()
{
    cGrid->LeftAxis()->setRange(seYMin->value(), seYMax->value());
}

// Callers that want another range than the fields give must set it on the axis after this call.
void TFrameGridChart::Update()
{
    ApplyXRange();
    ApplyYRange();
    cGrid->replot();
}

void TFrameGridChart::SaveChart(const QString &AFileName, const QString &AFilter)
{
    const int w = cGrid->width(), h = cGrid->height();
    // The start of the filter text decides the format and the suffix of AFileName is not looked
    // at. Text that matches none of the tests is written as JPEG at quality 100.
    if (AFilter.startsWith("GIF"))
        cGrid->SaveChartToFileGIF(AFileName, w, h);
    else if (AFilter.startsWith("Bitmap"))
        cGrid->SaveChartToFileBMP(AFileName, w, h);
    else if (AFilter.startsWith("PCW"))
        cGrid->SaveChartToFilePCX(AFileName, w, h);
    else if (AFilter.startsWith("PNG"))
        cGrid->SaveChartToFilePNG(AFileName, w, h);
    else
        cGrid->SaveChartToFileJPG(AFileName, w, h, 100);
}

void TFrameGridChart::SaveClick()
{
    const QString filters = "JPEG File (*.jpg);;GIF File (*.gif);;Bitmap (*.bmp);;PCW File (*.pcw);;PNG File (*.png)";
    QString chosen = "JPEG File (*.jpg)";
    QFileDialog dlg(this, "Save current grid to image file", QDir::currentPath(), filters);
    dlg.setObjectName("dlgSaveChart");
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix("jpg");
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.selectNameFilter(chosen);
    // Keeps the default suffix in step with the chosen filter: "GIF File (*.gif)" is cut after
    // "*." to "gif)" and then before the bracket to "gif". The suffix is added when the user types
    // a name without one.
    connect(&dlg, &QFileDialog::filterSelected, &dlg,
            [&dlg](const QString &AFilter) { dlg.setDefaultSuffix(AFilter.section("*.", 1).section(')', 0, 0)); });
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    // A failed write is logged and shown here, since an exception must not travel out through the
    // Qt signal that called this slot.
    try {
        SaveChart(dlg.selectedFiles().first(), dlg.selectedNameFilter());
    } catch (const kv::EKvError &e) {
        WriteLog(QString("Save Chart could not write the image: %1").arg(e.Message()));
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}
