#include "kvGridDifferenceView.h"

#include "kvFenceRegion.h"
#include "kvFormatSettings.h"
#include "kvGridToolsProject.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvSurface.h"
#include "qmRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfKalvoraGridDifferenceView::TfKalvoraGridDifferenceView(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("fKalvoraGridDifferenceView"));
    setWindowTitle(QStringLiteral("Grid Difference Calculation"));
    auto *form = new QFormLayout;
    cbTop = new QComboBox;
    cbTop->setObjectName(QStringLiteral("cbTop"));
    cbBot = new QComboBox;
    cbBot->setObjectName(QStringLiteral("cbBot"));
    form->addRow(QStringLiteral("Top Surface:"), cbTop);
    form->addRow(QStringLiteral("Bottom Surface:"), cbBot);
    cbRegion = new QCheckBox(QStringLiteral("Region"));
    cbRegion->setObjectName(QStringLiteral("cbRegion"));
    cbRegionName = new QComboBox;
    cbRegionName->setObjectName(QStringLiteral("cbRegionName"));
    form->addRow(cbRegion, cbRegionName);
    mValues = new QPlainTextEdit;
    mValues->setObjectName(QStringLiteral("mValues"));
    mValues->setReadOnly(true);
    bCalculate = new QPushButton(QStringLiteral("Calculate"));
    bCalculate->setObjectName(QStringLiteral("bCalculate"));
    bClose = new QPushButton(QStringLiteral("Close"));
    bClose->setObjectName(QStringLiteral("bClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bCalculate);
    buttons->addWidget(bClose);
    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addWidget(new QLabel(QStringLiteral("Calculated values:")));
    top->addWidget(mValues);
    top->addLayout(buttons);
    for (QComboBox *c : {cbTop, cbBot, cbRegionName})
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            if (!FInitializing)
                UpdateControls();
        });
    connect(cbRegion, &QCheckBox::toggled, this, [this] {
        if (!FInitializing)
            UpdateControls();
    });
    connect(bCalculate, &QPushButton::clicked, this, &TfKalvoraGridDifferenceView::bCalculateClick);
    connect(bClose, &QPushButton::clicked, this, &QDialog::accept);
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(TqmRegistry::GetFormKeyName(this), this);
}

TfKalvoraGridDifferenceView::~TfKalvoraGridDifferenceView()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(TqmRegistry::GetFormKeyName(this), this);
}

void TfKalvoraGridDifferenceView::FormShow()
{
    FInitializing = true;
    for (QComboBox *c : {cbTop, cbBot, cbRegionName})
        c->clear();
    auto isSurface = [](TekKvObject *o) { return dynamic_cast<TekKvSurface *>(o) != nullptr; };
    auto isRegion = [](TekKvObject *o) { return dynamic_cast<TekKvFenceRegion *>(o) != nullptr; };
    TekKalvoraManager::GetKvObjects(cbTop, isSurface);
    TekKalvoraManager::GetKvObjects(cbBot, isSurface);
    TekKalvoraManager::GetKvObjects(cbRegionName, isRegion);
    if (KvGridDifference) {
        cbTop->setCurrentIndex(cbTop->findText(KvGridDifference->SurfaceNameTop, Qt::MatchFixedString));
        cbBot->setCurrentIndex(cbBot->findText(KvGridDifference->SurfaceNameBot, Qt::MatchFixedString));
        cbRegionName->setCurrentIndex(cbRegionName->findText(KvGridDifference->RegionName, Qt::MatchFixedString));
        cbRegion->setChecked(KvGridDifference->RegionActive && cbRegionName->currentIndex() >= 0);
    }
    FInitializing = false;
    UpdateControls();
}

void TfKalvoraGridDifferenceView::UpdateControls()
{
    cbRegionName->setEnabled(cbRegion->isChecked());
    const bool surfaces = cbTop->currentIndex() >= 0 && cbBot->currentIndex() >= 0;
    bCalculate->setEnabled(KvGridDifference && surfaces
                           && !(cbRegion->isChecked() && cbRegionName->currentIndex() < 0));
    for (QComboBox *c : {cbTop, cbBot})
        c->setToolTip(c->currentText());
}

void TfKalvoraGridDifferenceView::bCalculateClick()
{
    if (!KvGridDifference)
        return;
    KvGridDifference->SurfaceNameTop = cbTop->currentText();
    KvGridDifference->SurfaceNameBot = cbBot->currentText();
    KvGridDifference->RegionActive = cbRegion->isChecked();
    KvGridDifference->RegionName = cbRegionName->currentText();
    KvGridDifference->Execute();
    const QChar dot = QLatin1Char('.');
    mValues->appendPlainText(QStringLiteral("Area:      ") + FloatToStrFixed(KvGridDifference->Area(), 2, dot));
    mValues->appendPlainText(QStringLiteral("Volume:    ") + FloatToStrFixed(KvGridDifference->Volume(), 2, dot));
    mValues->appendPlainText(QStringLiteral("Thickness: ") + FloatToStrFixed(KvGridDifference->Thickness(), 2, dot));
}
