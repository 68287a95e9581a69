/*
 * Draws one line of edited nodes through the change nearest the edit centre as two curves, the
 * values before the edit and those after it. SetPreviewSources hands in the grid, the settings and
 * the change list, and UpdatePreview turns them into curves; choosing a direction button runs
 * UpdatePreview too. The sources are kept as plain pointers that the dialog does not own, so they
 * must stay alive until others are set. Setting them does not in itself redraw: UpdatePreview has
 * to follow.
 */
#include "kvGridEditorPreviewForm.h"

#include "kvColor.h"
#include "kvKalvoraGlobal.h"
#include "qmCustomChart.h"
#include "qmGrid.h"
#include "qmRegistry.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include <limits>

TfKvGridEditorPreviewForm::TfKvGridEditorPreviewForm(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("TfKvGridEditorPreviewForm"));
    setWindowTitle(QStringLiteral("Grid Tool Preview"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint);
    setModal(false);
    resize(360, 200);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FChart = new TqmCustomChart(this);
    FChart->SetColorSceme(TqmChartColorSceme::ccsWhite);
    FChart->setInteractions({});
    FChart->legend->setVisible(false);
    FChart->BottomAxis()->setTickLabels(false);
    FChart->axisRect()->setAutoMargins(QCP::msNone);
    FChart->axisRect()->setMargins(QMargins(1, 1, 1, 1));
    layout->addWidget(FChart);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 0, 4, 2);
    rbEW = new QRadioButton(QStringLiteral("W->E"), this);
    rbNS = new QRadioButton(QStringLiteral("S->N"), this);
    rbBT = new QRadioButton(QStringLiteral("B->T"), this);
    rbEW->setChecked(true);
    for (QRadioButton *b : {rbEW, rbNS, rbBT}) {
        buttons->addWidget(b);
        // toggled fires for the button that goes off as well as for the one that goes on; reacting
        // to the second alone gives one redraw per switch.
        connect(b, &QRadioButton::toggled, this, [this](bool AOn) {
            if (AOn)
                UpdatePreview();
        });
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    FBefore = FChart->AddLineSeries(QStringLiteral("Before"), clBlue);
    FAfter = FChart->AddLineSeries(QStringLiteral("After"), clRed);
    QPen dashed = FAfter->pen();
    dashed.setStyle(Qt::DashLine);
    FAfter->setPen(dashed);
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
}

TfKvGridEditorPreviewForm::~TfKvGridEditorPreviewForm()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
}

void TfKvGridEditorPreviewForm::closeEvent(QCloseEvent *AEvent)
{
    if (OnBeforeClose)
        OnBeforeClose();
    QDialog::closeEvent(AEvent);
}

void TfKvGridEditorPreviewForm::SetGrid(const TGrid *AGrid)
{
    FGrid = AGrid;
    const bool is3D = AGrid && AGrid->NumNodesZ() > 1;
    // A hidden "B->T" that stayed checked would select a direction in which a 2D grid has no
    // section, and both curves would be empty.
    if (!is3D && rbBT->isChecked())
        rbNS->setChecked(true);
    rbBT->setVisible(is3D);
}

void TfKvGridEditorPreviewForm::SetPreviewSources(const TGrid *AGrid, const TekGridEditorSettings *ASettings,
                                                  const TekEditNodeChanges *AChanges)
{
    if (AGrid != FGrid)
        SetGrid(AGrid);
    FSettings = ASettings;
    FChanges = AChanges;
}

void TfKvGridEditorPreviewForm::UpdatePreview()
{
    if (!FGrid || !FSettings || !FChanges)
        return;
    const bool is3D = FGrid->NumNodesZ() > 1;
    // The change nearest the centre; ties go to the first in list order and
    // changes 1e6 or farther away never count.
    int nearest = -1;
    double best = 1e6;
    for (int k = 0; k < FChanges->Count(); ++k) {
        const TekEditNodeChange &c = FChanges->Items(k);
        const double dx = c.NodeX - FSettings->CenterX, dy = c.NodeY - FSettings->CenterY;
        const double dz = is3D ? c.NodeZ - FSettings->CenterZ : 0;
        const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (d < best) {
            best = d;
            nearest = k;
        }
    }
    QVector<double> bx, by, ax, ay;
    if (nearest >= 0) {
        const TekEditNodeChange &n = FChanges->Items(nearest);
        // Example: the nearest change has node indices X 4 and Y 7. W->E keeps the changes with Y
        // index 7 and plots them over NodeX; S->N keeps those with X index 4 over NodeY. In a 3D
        // grid the Z index must match too.
        const int dir = rbEW->isChecked() ? 0 : rbNS->isChecked() ? 1 : 2;
        for (int k = 0; k < FChanges->Count(); ++k) {
            const TekEditNodeChange &c = FChanges->Items(k);
            bool on = false;
            double x = 0;
            if (dir == 0) {
                on = c.NodeIndexY == n.NodeIndexY && (!is3D || c.NodeIndexZ == n.NodeIndexZ);
                x = c.NodeX;
            } else if (dir == 1) {
                on = c.NodeIndexX == n.NodeIndexX && (!is3D || c.NodeIndexZ == n.NodeIndexZ);
                x = c.NodeY;
            } else {
                on = is3D && c.NodeIndexX == n.NodeIndexX && c.NodeIndexY == n.NodeIndexY;
                x = c.NodeZ;
            }
            if (!on)
                continue;
            // A 2D grid's node height is the surface; a 3D grid's is its value.
            const double before = is3D ? c.NodeValue : c.NodeZ;
            const double after = is3D ? c.NodeValue + c.Change : c.NodeZPreview;
            // The curves can differ in length: a node that was blank has no value to show before
            // the edit, and one without a preview has none after it.
            if (!c.FromBlank) {
                bx << x;
                by << before;
            }
            if (c.CanPreview) {
                ax << x;
                ay << after;
            }
        }
    }
    // false tells QCustomPlot that the points are not sorted, since they come in change list
    // order. With no change in reach the vectors are empty, which clears the old curves.
    FBefore->setData(bx, by, false);
    FAfter->setData(ax, ay, false);
    FChart->rescaleAxes();
    FChart->replot(QCustomPlot::rpQueuedReplot);
}
