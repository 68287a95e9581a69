/*
 * Builds a dialog that writes a chart to the file whose name is typed or browsed for, in the
 * format given by the name's extension. That extension drives both halves: UpdateControls reads it
 * to enable the fields the format uses, and bExportClick reads it again to pick the writer. The
 * caller hands over the chart with SetChart before showing the dialog, because showEvent copies
 * the chart's size into the width and height fields. File name and JPEG quality are read from the
 * settings store in the constructor and written back in the destructor.
 */
#include "qmCustomChartExport.h"
#include "qmHelp.h"
#include "kvLog.h"

#include "qmCustomChart.h"
#include "qmRegistry.h"
#include "qmWidgetUtils.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSvgGenerator>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>
#include <cmath>

namespace {

QString programBaseName()
{
    // Only the last suffix is dropped, so "tool.v2.exe" gives "tool.v2". SettingsKey puts this
    // name first, which keeps the values of programs sharing the store apart.
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

// A vector file of the chart at its own size, for names typed with ".svg".
void saveChartToFileSVG(TqmCustomChart *chart, const QString &fileName)
{
    // A chart without a size yet is drawn at 400 x 300, since a drawing of zero width or height
    // would hold nothing.
    const int w = chart->width() > 0 ? chart->width() : 400;
    const int h = chart->height() > 0 ? chart->height() : 300;
    QSvgGenerator generator;
    generator.setFileName(fileName);
    generator.setSize(QSize(w, h));
    // View box and size use the same numbers, so one drawing unit is one chart pixel and toPainter
    // can lay out at w x h without scaling.
    generator.setViewBox(QRect(0, 0, w, h));
    generator.setTitle(chart->windowTitle());
    QCPPainter painter;
    if (!painter.begin(&generator))
        throw EChartException(QStringLiteral("Cannot write '%1'").arg(fileName).toStdString());
    chart->toPainter(&painter, w, h);
    painter.end();
    if (!QFileInfo::exists(fileName))
        throw EChartException(QStringLiteral("Cannot write '%1'").arg(fileName).toStdString());
}

// A new spin box holds 0, and setRange lifts that to min. Width and height therefore start at 10,
// until showEvent fills them from a chart.
QSpinBox *makeSpin(QWidget *parent, const char *name, int min, int max, int step)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(min, max);
    s->setSingleStep(step);
    return s;
}

} // namespace

TfCustomChartExport::TfCustomChartExport(QWidget *AOwner)
    : QDialog(AOwner), FRegistry(std::make_unique<TqmRegistry>(QStringLiteral("Software\\Ekor\\Shared")))
{
    SetHelpContext(this, 5012);
    // The settings key documented in the header ends in this name, so it is set before the first
    // SettingsKey call below.
    setObjectName(QStringLiteral("fCustomChartExport"));
    setWindowTitle(QStringLiteral("Export"));

    Label1 = new QLabel(QStringLiteral("Export to File:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    eFileName = new QLineEdit(this);
    eFileName->setObjectName(QStringLiteral("eFileName"));
    bBrowse = new QToolButton(this);
    bBrowse->setText(QStringLiteral("..."));
    gbSettings = new QGroupBox(QStringLiteral("Settings"), this);
    gbSettings->setObjectName(QStringLiteral("gbSettings"));
    lWidth = new QLabel(QStringLiteral("Width [pixels]:"), gbSettings);
    seWidth = makeSpin(gbSettings, "seWidth", 10, INT_MAX, 10);
    lHeight = new QLabel(QStringLiteral("Height [pixels]:"), gbSettings);
    seHeight = makeSpin(gbSettings, "seHeight", 10, INT_MAX, 10);
    lQuality = new QLabel(QStringLiteral("Quality [jpeg]:"), gbSettings);
    seQuality = makeSpin(gbSettings, "seQuality", 10, 100, 10);
    bExport = new QPushButton(QStringLiteral("Export"), this);
    bExport->setObjectName(QStringLiteral("bExport"));
    bClose = new QPushButton(QStringLiteral("Close"), this);
    bClose->setObjectName(QStringLiteral("bClose"));

    auto *grid = new QGridLayout(gbSettings);
    grid->addWidget(lWidth, 0, 0);
    grid->addWidget(seWidth, 0, 1);
    grid->addWidget(lHeight, 1, 0);
    grid->addWidget(seHeight, 1, 1);
    grid->addWidget(lQuality, 2, 0);
    grid->addWidget(seQuality, 2, 1);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(eFileName, 1);
    fileRow->addWidget(bBrowse);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bExport);
    buttons->addWidget(bClose);
    auto *main = new QVBoxLayout(this);
    main->addWidget(Label1);
    main->addLayout(fileRow);
    main->addWidget(gbSettings);
    main->addLayout(buttons);

    // Connected only after all controls exist, because UpdateControls touches the labels, spin
    // boxes and Export button without null checks.
    connect(eFileName, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
    connect(bBrowse, &QToolButton::clicked, this, [this] { BrowseClick(); });
    // When a writer throws, the close at the end of bExportClick is not reached. The dialog stays
    // open with its entries, and the user can correct the name and try again.
    connect(bExport, &QPushButton::clicked, this, [this] {
        // A write failure must not leave through the event loop: report it.
        try {
            bExportClick();
        } catch (const std::exception &e) {
            LogCaught(QStringLiteral("qmCustomChartExport"), QStringLiteral("TfCustomChartExport"));
            MessageDlgOwnerCentered(this, QString::fromLocal8Bit(e.what()), TMsgDlgType::mtError,
                                    TMsgDlgButtons{TMsgDlgBtn::mbOK});
        }
    });
    connect(bClose, &QPushButton::clicked, this, [this] { bCloseClick(); });

    // The layout's hint is widened to at least 360 pixels and keeps its own height: a hint of 300
    // x 220 becomes 360 x 220.
    setFixedSize(sizeHint().expandedTo(QSize(360, 0)));
    FRegistry->GetValue(SettingsKey(), this);
    DisableOEMConvert(eFileName);
    // Quality is stored as a floating-point number and is 80 when nothing is stored yet. It is
    // rounded to the nearest integer, and the spin box then clamps it to 10 .. 100, so a stored 5
    // shows as 10.
    seQuality->setValue(
        static_cast<int>(std::lround(FRegistry->GetValue(SettingsKey(), QStringLiteral("Quality"), 80.0))));
    eFileName->setText(FRegistry->GetValue(SettingsKey(), QStringLiteral("FileName"), QString()));
    // Setting an empty name on the empty edit emits no textChanged, so the enabled states are
    // worked out here explicitly.
    UpdateControls();
}

// The body runs before the child widgets are destroyed, so the controls can still be read. The
// values are kept however the dialog was closed, even if nothing was exported.
TfCustomChartExport::~TfCustomChartExport()
{
    FRegistry->SetValue(SettingsKey(), this);
    FRegistry->SetValue(SettingsKey(), QStringLiteral("Quality"), static_cast<double>(seQuality->value()));
    FRegistry->SetValue(SettingsKey(), QStringLiteral("FileName"), eFileName->text());
}

QString TfCustomChartExport::SettingsKey() const
{
    return QLatin1Char('\\') + programBaseName() + TqmRegistry::GetFormKeyName(this);
}

void TfCustomChartExport::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    // Each showing replaces typed sizes with the chart's current size. Without a chart the fields
    // keep what they hold.
    if (FChart) {
        seWidth->setValue(FChart->width());
        seHeight->setValue(FChart->height());
    }
    UpdateControls();
}

void TfCustomChartExport::UpdateControls()
{
    // Letter case and earlier dots do not matter: "Plot.v2.PNG" gives ".png". A name without a
    // suffix gives just ".", which matches no format and leaves Export disabled.
    const QString ext = QLatin1Char('.') + QFileInfo(eFileName->text()).suffix().toLower();
    // SVG is left out because it is written at the chart's own size, so the width and height
    // fields do not apply to it.
    const bool sized = ext == QLatin1String(".bmp") || ext == QLatin1String(".gif") || ext == QLatin1String(".png")
                       || ext == QLatin1String(".jpg") || ext == QLatin1String(".wmf");
    const bool quality = ext == QLatin1String(".jpg");
    lWidth->setEnabled(sized);
    seWidth->setEnabled(sized);
    lHeight->setEnabled(sized);
    seHeight->setEnabled(sized);
    lQuality->setEnabled(quality);
    seQuality->setEnabled(quality);
    bExport->setEnabled(sized || ext == QLatin1String(".svg"));
}

void TfCustomChartExport::BrowseClick()
{
    const QString name = QFileDialog::getSaveFileName(
        this, QStringLiteral("Export Profile"), eFileName->text(),
        QStringLiteral("Windows Bitmap (*.bmp);;JPEG Image (*.jpg);;Graphics Interchange Format (*.gif);;"
                       "Portable Network Graphics (*.png);;Windows Metafile (*.wmf)"));
    // An empty name means the file dialog was cancelled; the name typed before stays.
    if (name.isEmpty())
        return;
    QString fileName = name;
    // The format is known only from the name, so one without an extension becomes a bitmap: "plot"
    // turns into "plot.bmp".
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".bmp");
    eFileName->setText(fileName);
    UpdateControls();
}

void TfCustomChartExport::bExportClick()
{
    const QString fileName = eFileName->text();
    // A new file needs no question. For an existing one only Yes keeps this true, and No is the
    // default button.
    bool save = true;
    if (QFileInfo::exists(fileName))
        save = MessageDlgOwnerCentered(this, QStringLiteral("Overwrite existing file: ") + fileName,
                                       TMsgDlgType::mtConfirmation, TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo},
                                       TMsgDlgBtn::mbNo)
               == TModalResult::mrYes;
    if (save && FChart) {
        const QString ext = QLatin1Char('.') + QFileInfo(fileName).suffix().toLower();
        const int w = seWidth->value();
        const int h = seHeight->value();
        // The writers report failure by throwing, so reaching the test below with true means that
        // one of them returned normally. Only an extension without a writer clears it, which
        // suppresses the completion message.
        bool saved = true;
        if (ext == QLatin1String(".bmp"))
            FChart->SaveChartToFileBMP(fileName, w, h);
        else if (ext == QLatin1String(".jpg"))
            FChart->SaveChartToFileJPG(fileName, w, h, seQuality->value());
        else if (ext == QLatin1String(".gif"))
            FChart->SaveChartToFileGIF(fileName, w, h);
        else if (ext == QLatin1String(".png"))
            FChart->SaveChartToFilePNG(fileName, w, h);
        else if (ext == QLatin1String(".wmf"))
            FChart->SaveChartToFileWMF(fileName, w, h);
        else if (ext == QLatin1String(".svg"))
            saveChartToFileSVG(FChart, fileName);
        else
            saved = false;
        if (saved)
            MessageDlgOwnerCentered(this, QStringLiteral("Export complete: ") + fileName, TMsgDlgType::mtInformation,
                                    TMsgDlgButtons{TMsgDlgBtn::mbOK});
    }
    // Reached after a successful export, and also when overwriting was declined or no chart is
    // set.
    close();
}

void TfCustomChartExport::bCloseClick()
{
    close();
}
