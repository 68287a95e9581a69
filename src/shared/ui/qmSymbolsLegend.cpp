/*
 * Shows a symbol list as a legend in a small tool window that stays on top, and lets the user
 * export it, print it or choose which parts of each symbol appear. The window keeps neither the
 * list nor the field choice itself: both live in the chart inside the scroll box, and the settings
 * dialog works on that same chart. The field choice is read from the registry when the window is
 * built, and written back after the settings dialog ends and again on destruction.
 */
#include "qmSymbolsLegend.h"
#include "qmHelp.h"

#include "qmCustomChartExport.h"
#include "qmRegistry.h"
#include "qmSymbolsChart.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

const QString kSymbolsLegendSharedRoot = QStringLiteral("Software\\Ekor\\Shared");

QString symbolsLegendProgramBaseName()
{
    // Only the last suffix is dropped: "viewer.exe" gives "viewer", and "viewer.2.exe" gives
    // "viewer.2".
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

} // namespace

TfSymbolsLegend::TfSymbolsLegend(QWidget *AOwner)
    : QWidget(AOwner, Qt::Tool | Qt::WindowStaysOnTopHint),
      FRegistry(std::make_unique<TqmRegistry>(kSymbolsLegendSharedRoot))
{
    SetHelpContext(this, 5018);
    setObjectName(QStringLiteral("fSymbolsLegend"));
    setWindowTitle(QStringLiteral("Symbols"));
    // The window deletes itself when closed, so it must be created with new, and pointers to it
    // are dead afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(200, 200);

    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area leaves the chart's size alone, so the chart can be taller than the view and
    // scroll; resizeEvent fits the width instead.
    ScrollBox->setWidgetResizable(false);
    ScrollBox->setStyleSheet(QStringLiteral("QScrollArea { background: white; border: 1px solid rgb(108,157,49); }"));
    ScrollBox->viewport()->setStyleSheet(QStringLiteral("background: white;"));
    // Created without a parent because setWidget below hands ownership to the scroll area.
    cSymbolsChart = new TqmSymbolsChart;
    cSymbolsChart->setObjectName(QStringLiteral("cSymbolsChart"));
    cSymbolsChart->SetColorSceme(TqmChartColorSceme::ccsWhite);
    cSymbolsChart->setBackground(Qt::white);
    ScrollBox->setWidget(cSymbolsChart);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ScrollBox);

    PopupMenu = new QMenu(this);
    PopupMenu->addAction(QStringLiteral("Export..."), this, [this] { ExportClick(); });
    PopupMenu->addAction(QStringLiteral("Print..."), this, [this] { PrintClick(); });
    PopupMenu->addAction(QStringLiteral("Settings..."), this, [this] { SettingsClick(); });
    cSymbolsChart->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in chart coordinates, while popup needs screen coordinates.
    connect(cSymbolsChart, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu->popup(cSymbolsChart->mapToGlobal(p)); });

    // The default size comes before the registry read; set after it, it would override a restored
    // size.
    resize(240, 300);
    FRegistry->GetValue(SettingsKey(), this);
    ReadLegendFields();
}

TfSymbolsLegend::~TfSymbolsLegend()
{
    // The chart is still alive here, since child widgets are deleted only later, in the QWidget
    // destructor.
    WriteLegendFields();
    FRegistry->SetValue(SettingsKey(), this);
}

QString TfSymbolsLegend::SettingsKey() const
{
    // The program name is part of this key, so each program keeps its own window settings under
    // the shared root. The legend fields use the form key alone and are therefore common to
    // programs with this root.
    return QLatin1Char('\\') + symbolsLegendProgramBaseName() + TqmRegistry::GetFormKeyName(this);
}

TqmSymbols *TfSymbolsLegend::Symbols() const
{
    return cSymbolsChart->Symbols();
}

void TfSymbolsLegend::SetSymbols(TqmSymbols *ASymbols)
{
    cSymbolsChart->SetSymbols(ASymbols);
}

void TfSymbolsLegend::UpdateLegend()
{
    cSymbolsChart->UpdateLegend();
}

void TfSymbolsLegend::ReadLegendFields()
{
    const QString key = TqmRegistry::GetFormKeyName(this);
    // Starts empty and gains one field per true value. With nothing stored, the defaults give code
    // and text without the numeric value.
    TqmSymbolFieldTypes fields;
    if (FRegistry->GetValue(key, QStringLiteral("LegendValue"), false))
        fields.Include(TqmSymbolFieldType::sftValue);
    if (FRegistry->GetValue(key, QStringLiteral("LegendCode"), true))
        fields.Include(TqmSymbolFieldType::sftCode);
    if (FRegistry->GetValue(key, QStringLiteral("LegendText"), true))
        fields.Include(TqmSymbolFieldType::sftText);
    cSymbolsChart->SetLegendFields(fields);
}

void TfSymbolsLegend::WriteLegendFields()
{
    const QString key = TqmRegistry::GetFormKeyName(this);
    const TqmSymbolFieldTypes fields = cSymbolsChart->LegendFields();
    // All three flags are written, false ones too; a missing code or text entry would read back as
    // true.
    FRegistry->SetValue(key, QStringLiteral("LegendValue"), fields.Contains(TqmSymbolFieldType::sftValue));
    FRegistry->SetValue(key, QStringLiteral("LegendCode"), fields.Contains(TqmSymbolFieldType::sftCode));
    FRegistry->SetValue(key, QStringLiteral("LegendText"), fields.Contains(TqmSymbolFieldType::sftText));
}

void TfSymbolsLegend::closeEvent(QCloseEvent *AEvent)
{
    TCloseAction action = TCloseAction::caFree;
    // The handler runs while the window and its chart still exist, so it can still use them or
    // drop its own pointer.
    if (FOnBeforeClose)
        FOnBeforeClose(this, action);
    // The window goes whatever the handler answered.
    setAttribute(Qt::WA_DeleteOnClose);
    AEvent->accept();
}

void TfSymbolsLegend::resizeEvent(QResizeEvent *AEvent)
{
    QWidget::resizeEvent(AEvent);
    // Only the width follows the view; the height stays as the chart has it.
    cSymbolsChart->resize(ScrollBox->viewport()->width(), cSymbolsChart->height());
}

void TfSymbolsLegend::ExportClick()
{
    TfCustomChartExport dlg(this);
    dlg.SetChart(cSymbolsChart);
    dlg.exec();
}

void TfSymbolsLegend::PrintClick()
{
    cSymbolsChart->PrintPreview();
}

void TfSymbolsLegend::SettingsClick()
{
    {
        // The inner block destroys the dialog, which saves its own settings, before the legend
        // fields are written. They are written however the dialog was closed, because Apply may
        // already have changed the chart.
        TfSymbolsLegendSettings dlg(this);
        dlg.SetSymbolsChart(cSymbolsChart);
        dlg.exec();
    }
    WriteLegendFields();
}

// ---------------------------------------------------------------- settings dialog

TfSymbolsLegendSettings::TfSymbolsLegendSettings(QWidget *AOwner)
    : QDialog(AOwner), FRegistry(std::make_unique<TqmRegistry>(kSymbolsLegendSharedRoot))
{
    SetHelpContext(this, 5022);
    setObjectName(QStringLiteral("fSymbolsLegendSettings"));
    setWindowTitle(QStringLiteral("Symbols Legend Settings"));
    auto *group = new QGroupBox(QStringLiteral("Legend Text Components"), this);
    cbValue = new QCheckBox(QStringLiteral("Symbol Numeric Value"), group);
    cbCode = new QCheckBox(QStringLiteral("Symbol Code"), group);
    cbText = new QCheckBox(QStringLiteral("Symbol Text"), group);
    auto *g = new QVBoxLayout(group);
    g->addWidget(cbValue);
    g->addWidget(cbCode);
    g->addWidget(cbText);
    bOK = new QPushButton(QStringLiteral("&OK"), this);
    bOK->setDefault(true);
    bApply = new QPushButton(QStringLiteral("Apply"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bOK);
    buttons->addWidget(bApply);
    auto *main = new QVBoxLayout(this);
    main->addWidget(group);
    main->addLayout(buttons);
    connect(bOK, &QPushButton::clicked, this, [this] { bOKClick(); });
    connect(bApply, &QPushButton::clicked, this, [this] { bApplyClick(); });
    setFixedSize(sizeHint());
    FRegistry->GetValue(QString(), this);
}

TfSymbolsLegendSettings::~TfSymbolsLegendSettings()
{
    FRegistry->SetValue(QString(), this);
}

void TfSymbolsLegendSettings::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    // Refilled at each show, so ticks left from an earlier showing without Apply are replaced by
    // the chart's current fields.
    ShowFields();
}

void TfSymbolsLegendSettings::ShowFields()
{
    if (!FSymbolsChart)
        return;
    const TqmSymbolFieldTypes f = FSymbolsChart->LegendFields();
    cbValue->setChecked(f.Contains(TqmSymbolFieldType::sftValue));
    cbCode->setChecked(f.Contains(TqmSymbolFieldType::sftCode));
    cbText->setChecked(f.Contains(TqmSymbolFieldType::sftText));
}

void TfSymbolsLegendSettings::bApplyClick()
{
    if (!FSymbolsChart)
        return;
    // Built from scratch, so an unticked box removes its field: ticking only code and text yields
    // just those two, and no ticks yield an empty set. The registry is not touched here;
    // SettingsClick saves the choice once the dialog ends.
    TqmSymbolFieldTypes f;
    if (cbValue->isChecked())
        f.Include(TqmSymbolFieldType::sftValue);
    if (cbCode->isChecked())
        f.Include(TqmSymbolFieldType::sftCode);
    if (cbText->isChecked())
        f.Include(TqmSymbolFieldType::sftText);
    FSymbolsChart->SetLegendFields(f);
}

void TfSymbolsLegendSettings::bOKClick()
{
    // Without a chart this does nothing, and the dialog still closes as accepted.
    bApplyClick();
    done(QDialog::Accepted);
}
