/*
 * Edits a grid item in place: a new slice, colour scale or symbol list goes to the item's map
 * layer while the dialog is open, which is why there is a Close button and no Cancel.
 * UpdateControls fills the pages from the item and copes with an item that has no grid. The slider
 * and the spin box mirror each other, and the spin box's handler is the one way an index gets into
 * the item. Two flags keep filling and mirroring from feeding back. The item is used unchecked, so
 * it must not be null and has to outlive the dialog.
 */
#include "ekToolboxGridEditor.h"

#include "ekToolboxItems.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmColorBar.h"
#include "qmColorScale.h"
#include "qmColorScaleEditor.h"
#include "qmGrid.h"
#include "qmRegistry.h"
#include "qmSymbolsEditor.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

TfToolboxGridEditor::TfToolboxGridEditor(TekToolboxItemGrid *AItem, QWidget *AParent) : QDialog(AParent), FItem(AItem)
{
    setObjectName(QStringLiteral("fToolboxGridEditor"));
    setWindowTitle(QStringLiteral("Grid File"));
    auto *l = new QVBoxLayout(this);
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("pcGrid"));
    auto *slice = new QWidget(tabs);
    auto *fs = new QFormLayout(slice);
    auto *indexRow = new QHBoxLayout();
    tbIndex = new QSlider(Qt::Horizontal, slice);
    tbIndex->setObjectName(QStringLiteral("tbIndex"));
    seIndex = new QSpinBox(slice);
    seIndex->setObjectName(QStringLiteral("seIndex"));
    indexRow->addWidget(tbIndex, 1);
    indexRow->addWidget(seIndex);
    fs->addRow(QStringLiteral("Index:"), indexRow);
    seElevation = new QDoubleSpinBox(slice);
    seElevation->setObjectName(QStringLiteral("seElevation"));
    // A spin box clamps to its range, which is 0 to 99.99 by default and would show an elevation
    // of -12.5 as 0. The box is for display only, so the range is simply made wide.
    seElevation->setRange(-1e12, 1e12);
    seElevation->setDecimals(3);
    seElevation->setReadOnly(true);
    fs->addRow(QStringLiteral("Elevation:"), seElevation);
    tabs->addTab(slice, QStringLiteral("Slice"));
    auto *cs = new QWidget(tabs);
    auto *lcs = new QVBoxLayout(cs);
    bColorScale = new QPushButton(QStringLiteral("Select/Edit Colorscale..."), cs);
    bColorScale->setObjectName(QStringLiteral("bColorScale"));
    ColorBar = new TqmColorBar(cs);
    ColorBar->setMinimumHeight(40);
    lcs->addWidget(bColorScale);
    lcs->addWidget(ColorBar, 1);
    tabs->addTab(cs, QStringLiteral("Colorscale"));
    auto *sy = new QWidget(tabs);
    auto *lsy = new QVBoxLayout(sy);
    bSymbols = new QPushButton(QStringLiteral("Symbols..."), sy);
    bSymbols->setObjectName(QStringLiteral("bSymbols"));
    lsy->addWidget(bSymbols);
    lsy->addStretch();
    tabs->addTab(sy, QStringLiteral("Symbols"));
    auto *info = new QWidget(tabs);
    auto *fi = new QFormLayout(info);
    mInfo = new QPlainTextEdit(info);
    mInfo->setObjectName(QStringLiteral("mInfo"));
    mInfo->setReadOnly(true);
    fi->addRow(QStringLiteral("Grid Info:"), mInfo);
    tabs->addTab(info, QStringLiteral("Info"));
    l->addWidget(tabs, 1);
    auto *buttons = new QHBoxLayout();
    bStatistics = new QPushButton(QStringLiteral("Statistics"), this);
    bStatistics->setObjectName(QStringLiteral("bStatistics"));
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("bClose"));
    buttons->addWidget(bStatistics);
    buttons->addStretch();
    buttons->addWidget(close);
    l->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(bStatistics, &QPushButton::clicked, this, &TfToolboxGridEditor::StatisticsClick);
    connect(bColorScale, &QPushButton::clicked, this, &TfToolboxGridEditor::ColorScaleClick);
    connect(bSymbols, &QPushButton::clicked, this, &TfToolboxGridEditor::SymbolsClick);
    // The slider does not write to the item itself but passes its value to the spin box, whose
    // signal runs IndexChanged. The flag tells that method that the slider already stands at the
    // value.
    connect(tbIndex, &QSlider::valueChanged, this, [this](int AValue) {
        FFromTrackBar = true;
        seIndex->setValue(AValue);
        FFromTrackBar = false;
    });
    connect(seIndex, &QSpinBox::valueChanged, this, &TfToolboxGridEditor::IndexChanged);
    resize(460, 380);
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(TqmRegistry::GetFormKeyName(this), this);
    // Called last because it needs the widgets of all pages. The signals are connected by now, and
    // FFilling keeps them from changing the item.
    UpdateControls();
}

TfToolboxGridEditor::~TfToolboxGridEditor()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(TqmRegistry::GetFormKeyName(this), this);
}

void TfToolboxGridEditor::UpdateControls()
{
    // The range and value calls below emit valueChanged. If a new range ends at 4 while the slider
    // stands at 9, the slider jumps to 4, and without the flag IndexChanged would store that 4 in
    // the item before its own index is read.
    FFilling = true;
    TGrid *g = FItem->Grid();
    // A missing grid or a node count of 0 is taken as one layer, so the range becomes 0 to 0 and
    // does not end at -1. Twelve node layers give the indexes 0 to 11.
    const int layers = g ? std::max(1, int(g->NumNodesZ())) : 1;
    tbIndex->setRange(0, layers - 1);
    seIndex->setRange(0, layers - 1);
    tbIndex->setValue(FItem->SliceIndex());
    seIndex->setValue(FItem->SliceIndex());
    ColorBar->SetColorScale(FItem->ColorScale());
    if (g)
        ColorBar->SetMinMaxValue(g->MinValue(), g->MaxValue());
    seElevation->setValue(g ? g->CellMidZ(FItem->SliceIndex()) : 0.0);
    mInfo->clear();
    if (g) {
        QStringList lines;
        g->GetGridInfo(lines);
        mInfo->setPlainText(lines.join(u'\n'));
    }
    // A discrete grid is coloured by symbols, other grids by the colour scale. With a grid exactly
    // one of the two buttons is enabled, without one neither.
    const bool discrete = g && g->Discrete();
    bColorScale->setEnabled(g && !discrete);
    bSymbols->setEnabled(discrete);
    tbIndex->setEnabled(g && g->Is3D());
    seIndex->setEnabled(g && g->Is3D());
    FFilling = false;
}

void TfToolboxGridEditor::IndexChanged(int AValue)
{
    if (!FFilling) {
        // The index is stored before the layer is updated, so that the layer is made for the new
        // slice.
        FItem->SetSliceIndex(AValue);
        if (FItem->GISLayer())
            FItem->UpdateGISLayer(false);
        // An index entered in the spin box has to move the slider as well. Its signals are blocked
        // meanwhile, so it does not send the value back; the former blocking state is restored
        // rather than simply switched off.
        if (!FFromTrackBar) {
            const bool old = tbIndex->blockSignals(true);
            tbIndex->setValue(AValue);
            tbIndex->blockSignals(old);
        }
    }
    // Also runs while the controls are being filled. The elevation is looked up with the item's
    // index, not with AValue, which may be a passing value then.
    if (const TGrid *g = FItem->Grid())
        seElevation->setValue(g->CellMidZ(FItem->SliceIndex()));
}

void TfToolboxGridEditor::ColorScaleClick()
{
    TqmRegistry *reg = ProgramRegistry();
    const QString key = TekKalvoraGlobal::GeneralSettingsKey(), value = QStringLiteral("LastDirColorScale");
    TfColorScaleEditor editor(this);
    editor.SetColorScale(FItem->ColorScale());
    // The limits are those of the grid's values; without a grid the editor keeps its own.
    if (TGrid *g = FItem->Grid()) {
        editor.SetMinValue(g->MinValue());
        editor.SetMaxValue(g->MaxValue());
    }
    editor.SetLastDir(reg ? reg->GetValue(key, value, QDir::currentPath()) : QDir::currentPath());
    // Called from within exec(), so the colour bar and the map follow before the editor is closed.
    editor.SetOnApply([this](QObject *) {
        ColorBar->SetColorScale(FItem->ColorScale());
        ColorBar->update();
        FItem->UpdateGISLayer(false);
    });
    editor.exec();
    // The result of exec() is not looked at, so the folder is remembered after a cancelled edit
    // too. An empty folder is not stored and leaves the remembered one in place.
    if (reg && !editor.LastDir().isEmpty())
        reg->SetValue(key, value, editor.LastDir());
}

void TfToolboxGridEditor::SymbolsClick()
{
    TqmRegistry *reg = ProgramRegistry();
    // A value name of its own keeps the folder for symbol files apart from the one for colour
    // scales.
    const QString key = TekKalvoraGlobal::GeneralSettingsKey(), value = QStringLiteral("LastDirSymbols");
    TfSymbolsEditor editor(this);
    editor.SetSymbols(FItem->Symbols());
    editor.SetLastDir(reg ? reg->GetValue(key, value, QDir::currentPath()) : QDir::currentPath());
    editor.SetOnApply([this](QObject *) { FItem->UpdateGISLayer(false); });
    editor.exec();
    if (reg && !editor.LastDir().isEmpty())
        reg->SetValue(key, value, editor.LastDir());
}

void TfToolboxGridEditor::StatisticsClick()
{
    TGrid *g = FItem->Grid();
    if (!g)
        return;
    QStringList lines;
    try {
        // The cursor object lives inside the try block, so it is gone before either message is
        // shown: on success at the end of the block, on an error before the handler runs.
        kv::TWaitCursor wait;
        g->Open(FItem->FileName(), false);
        lines = ToolboxGridStatistics(*g);
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("Grid File"), QStringLiteral("reading the nodes of ") + FItem->FileName());
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    AskUser(lines.join(u'\n'), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}
