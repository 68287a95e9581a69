/*
 * Shows a colour scale as a vertical bar in a small tool window that floats above other windows.
 * The scale is held by the bar, and the legend reaches it only through there. Showing the window
 * hooks a handler into the scale so that its updates redraw the bar, and closing unhooks it, so
 * set the scale before showing. Settings are read in the constructor and written in the destructor
 * under the same key.
 */
#include "qmColorScaleLegend.h"
#include "qmHelp.h"

#include "qmColorBar.h"
#include "qmColorScale.h"
#include "qmChartEditor.h"
#include "qmCustomChartExport.h"
#include "qmRegistry.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>

TfColorScaleLegend::TfColorScaleLegend(QWidget *AOwner)
    : QWidget(AOwner, Qt::Tool | Qt::WindowStaysOnTopHint),
      FRegistry(std::make_unique<TqmRegistry>(QStringLiteral("Software\\Ekor\\Shared")))
{
    SetHelpContext(this, 5018);
    // Has to be set before the settings are read further down, because the object name is the last
    // part of the registry key.
    setObjectName(QStringLiteral("fColorScaleLegend"));
    // An accepted close also deletes the legend, so create it with new and drop pointers to it
    // once it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Color Scale"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setMinimumSize(100, 200);
    // The minimum size wins over the width asked for here: 92 is raised to 100, giving 100 by 348.
    resize(92, 348);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FColorBar = new TqmColorBar(this);
    FColorBar->setObjectName(QStringLiteral("FColorBar"));
    FColorBar->SetVertical(true);
    layout->addWidget(FColorBar);

    aExport = new QAction(QStringLiteral("Export..."), this);
    aPrint = new QAction(QStringLiteral("Print..."), this);
    aChartEdit = new QAction(QStringLiteral("Edit Chart..."), this);
    aShowHideScaleName = new QAction(QStringLiteral("Colorscale Name"), this);
    aShowHideScaleName->setCheckable(true);
    aShowHideScaleName->setChecked(true);
    connect(aExport, &QAction::triggered, this, [this]() { aExportExecute(); });
    connect(aPrint, &QAction::triggered, this, [this]() { aPrintExecute(); });
    connect(aChartEdit, &QAction::triggered, this, [this]() { aChartEditExecute(); });
    connect(aShowHideScaleName, &QAction::triggered, this, [this]() { aShowHideScaleNameExecute(); });

    pumChart = new QMenu(this);
    pumChart->addAction(aExport);
    pumChart->addAction(aPrint);
    pumChart->addSeparator();
    QMenu *advanced = pumChart->addMenu(QStringLiteral("Advanced"));
    advanced->addAction(aShowHideScaleName);
    advanced->addAction(aChartEdit);
    // With this policy a right click arrives as a signal whose position is relative to the bar,
    // hence the mapping to screen coordinates before the popup.
    FColorBar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FColorBar, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { pumChart->popup(FColorBar->mapToGlobal(pos)); });

    // FormCreate
    FRegistry->GetValue(GetRegistryKeyName(), this);
    FColorBar->LeftAxis()->setTickLabelRotation(0);
    FColorBar->SetPixelMargins(13, 10, 2, 5);
    QCPGraph *point = FColorBar->AddPointSeries(QString(), clBlack);
    point->addData(0.0, 0.0);
}

// Saving here rather than in closeEvent also covers a legend that its owner deletes without
// closing it.
TfColorScaleLegend::~TfColorScaleLegend()
{
    // FormDestroy
    FRegistry->SetValue(GetRegistryKeyName(), this);
}

QString TfColorScaleLegend::GetRegistryKeyName() const
{
    // For a program file Viewer.exe and the name set in the constructor this gives
    // \Viewer\fColorScaleLegend. Only the last extension is cut, so My.Viewer.exe gives My.Viewer.
    return QStringLiteral("\\") + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
           + QStringLiteral("\\") + objectName();
}

TqmColorScale *TfColorScaleLegend::ColorScale() const
{
    return FColorBar->ColorScale();
}

void TfColorScaleLegend::SetColorScale(TqmColorScale *AScale)
{
    FColorBar->SetColorScale(AScale);
}

// Hands the bar the scale it already holds, as the signal that the contents behind the same
// pointer have changed.
void TfColorScaleLegend::ColorScaleUpdated()
{
    FColorBar->SetColorScale(FColorBar->ColorScale());
}

void TfColorScaleLegend::showEvent(QShowEvent *AEvent)
{
    QWidget::showEvent(AEvent);
    if (TqmColorScale *scale = ColorScale()) {
        // The handler outlives nothing: a legend freed without closing leaves
        // behind a handler that does nothing.
        QPointer<TfColorScaleLegend> self(this);
        scale->SetOnUpdate([self](TqmColorScale *) {
            if (self)
                self->ColorScaleUpdated();
        });
    }
}

void TfColorScaleLegend::closeEvent(QCloseEvent *AEvent)
{
    // Unhooked first, so scale changes made by the callback below no longer reach this window.
    // Without a scale there is nothing to unhook.
    if (TqmColorScale *scale = ColorScale())
        scale->SetOnUpdate({});
    // The legend is still whole at this point; deletion follows only after the event is accepted.
    if (FOnBeforeClose)
        FOnBeforeClose(this);
    AEvent->accept();
}

void TfColorScaleLegend::aExportExecute()
{
    // As a child of the legend the dialog stays above it, although the legend itself stays on top.
    // It works on the live bar, not on a copy.
    TfCustomChartExport dialog(this);
    dialog.SetChart(FColorBar);
    dialog.exec();
}

void TfColorScaleLegend::aPrintExecute()
{
    FColorBar->PrintPreview();
}

void TfColorScaleLegend::aChartEditExecute()
{
    TfChartEditor editor(this);
    editor.SetChart(FColorBar);
    editor.exec();
}

void TfColorScaleLegend::aShowHideScaleNameExecute()
{
    // Qt flips the check mark before it emits triggered, so this reads the new state.
    FColorBar->SetShowName(aShowHideScaleName->isChecked());
}
