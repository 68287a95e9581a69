/*
 * Shows process, physical and page file memory figures as text rows, two of the groups with a bar
 * below. The constructor builds the rows, restores the stored size and fills in the figures; later
 * updates need a call to UpdateInfo, which reads the program-wide object and passes fractions and
 * colours to the bars. Closing tells the owner first, then frees the window, whose destructor
 * stores its size.
 */
#include "kvMemoryMonitor.h"
#include "qmHelp.h"

#include "kvKalvoraGlobal.h"
#include "qmRegistry.h"
#include "qmUtils.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Only the size is kept, not the position. Without a registry the form stays at its current size.
void MemoryMonitorRestorePlacement(QWidget *AForm)
{
    if (TqmRegistry *reg = ProgramRegistry()) {
        const int w = reg->GetValue(AForm, QStringLiteral("Width"), AForm->width());
        const int h = reg->GetValue(AForm, QStringLiteral("Height"), AForm->height());
        AForm->resize(w, h);
    }
}

void MemoryMonitorStorePlacement(QWidget *AForm)
{
    if (TqmRegistry *reg = ProgramRegistry()) {
        reg->SetValue(AForm, QStringLiteral("Width"), AForm->width());
        reg->SetValue(AForm, QStringLiteral("Height"), AForm->height());
    }
}

QLabel *MemoryMonitorRow(QFormLayout *AForm, const QString &ACaption)
{
    // Created without a parent; addRow gives it to the widget the form layout sits on, which then
    // owns it.
    auto *value = new QLabel;
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AForm->addRow(ACaption, value);
    return value;
}

double MemoryMonitorFraction(qint64 APart, qint64 AWhole)
{
    // A total of zero or less yields an empty bar instead of a division by zero.
    return AWhole > 0 ? double(APart) / double(AWhole) : 0.0;
}

} // namespace

TKvMonitorBar::TKvMonitorBar(QWidget *AParent) : QWidget(AParent)
{
    setMinimumSize(120, 15);
}

void TKvMonitorBar::SetFraction(double AFraction, TColor AColor)
{
    // The finite test comes first because std::clamp would let NaN through. Infinity therefore
    // gives 0, not a full bar, while 1.3 becomes 1.
    FFraction = std::isfinite(AFraction) ? std::clamp(AFraction, 0.0, 1.0) : 0.0;
    FColor = AColor;
    update();
}

void TKvMonitorBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int y = height() / 2;
    p.setPen(QPen(QColor(0xE6, 0xE6, 0xE6), 9, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(5, y, width() - 5, y);
    // The line is inset 5 pixels at both ends, hence the 10. At width 120 and fraction 0.5 the
    // length is 55, drawn from x 5 to 60; a fraction that rounds to zero pixels draws nothing.
    const int length = int(std::lround((width() - 10) * FFraction));
    if (length > 0) {
        p.setPen(QPen(kv::toQColor(FColor), 9, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(5, y, 5 + length, y);
    }
}

// ---- memory monitor ---------------------------------------------------------------

TfKalvoraMemoryMonitor::TfKalvoraMemoryMonitor(QWidget *AParent) : QDialog(AParent)
{
    SetHelpContext(this, 10357);
    setObjectName(QStringLiteral("fKalvoraMemoryMonitor"));
    setWindowTitle(QStringLiteral("Memory Monitor"));
    // The dialog deletes itself on close, so it must be created with new, and holders of a pointer
    // must drop it by then.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Tool, false);
    auto *layout = new QVBoxLayout(this);
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    auto *process = new QGroupBox(QStringLiteral("Process Virtual Memory Usage (%1)").arg(program), this);
    process->setObjectName(QStringLiteral("gbProcess"));
    // Lets the group box hold the focus itself, which showEvent and bTrimClick rely on.
    process->setFocusPolicy(Qt::StrongFocus);
    auto *pf = new QFormLayout(process);
    lTotalVirtual = MemoryMonitorRow(pf, QStringLiteral("Maximum:"));
    lAvailVirtual = MemoryMonitorRow(pf, QStringLiteral("Available:"));
    lWorkingSet = MemoryMonitorRow(pf, QStringLiteral("Used:"));
    ProcessBar = new TKvMonitorBar(process);
    pf->addRow(ProcessBar);
    // Hands the heap's free memory back to the system.
    bTrim = new QPushButton(QStringLiteral("Trim"), process);
    bTrim->setObjectName(QStringLiteral("bTrim"));
    bTrim->setToolTip(QStringLiteral("Trim process memory (experimental)"));
    // Push buttons in a QDialog are auto-default, so without this Enter could trigger a trim.
    bTrim->setAutoDefault(false);
    pf->addRow(bTrim);
    gbProcess = process;
    connect(bTrim, &QPushButton::clicked, this, &TfKalvoraMemoryMonitor::bTrimClick);
    auto *system = new QGroupBox(QStringLiteral("Physical System Memory (RAM)"), this);
    auto *sf = new QFormLayout(system);
    lTotalPhys = MemoryMonitorRow(sf, QStringLiteral("Total:"));
    lAvailPhys = MemoryMonitorRow(sf, QStringLiteral("Available:"));
    SystemBar = new TKvMonitorBar(system);
    sf->addRow(SystemBar);
    auto *page = new QGroupBox(QStringLiteral("Page File"), this);
    auto *gf = new QFormLayout(page);
    lTotalPageFile = MemoryMonitorRow(gf, QStringLiteral("Total:"));
    lAvailPageFile = MemoryMonitorRow(gf, QStringLiteral("Available:"));
    layout->addWidget(process);
    layout->addWidget(system);
    layout->addWidget(page);
    MemoryMonitorRestorePlacement(this);
    // Needs the labels and bars created above, as it writes to them unchecked.
    UpdateInfo();
}

TfKalvoraMemoryMonitor::~TfKalvoraMemoryMonitor()
{
    // The widget base is still intact here, so width and height can be read.
    MemoryMonitorStorePlacement(this);
}

void TfKalvoraMemoryMonitor::UpdateInfo()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    // Without the program-wide object the rows and bars keep what they last showed.
    if (!g)
        return;
    lTotalVirtual->setText(FormatKB(g->KBTotalVirtual()));
    lAvailVirtual->setText(FormatKB(g->KBAvailVirtual()));
    lWorkingSet->setText(FormatKB(g->KBWorkingSetSize()));
    lTotalPhys->setText(FormatKB(g->KBTotalPhys()));
    lAvailPhys->setText(FormatKB(g->KBAvailPhys()));
    lTotalPageFile->setText(FormatKB(g->KBTotalPageFile()));
    lAvailPageFile->setText(FormatKB(g->KBAvailPageFile()));
    // The two bars measure different things: this one grows with the memory in use, the system bar
    // with the memory still available. With 4 GB available of 16 GB the system bar stands at 0.25.
    ProcessBar->SetFraction(MemoryMonitorFraction(g->KBWorkingSetSize(), g->KBTotalVirtual()), g->ProcessMemoryColor());
    SystemBar->SetFraction(MemoryMonitorFraction(g->KBAvailPhys(), g->KBTotalPhys()), g->SystemMemoryColor());
}

void TfKalvoraMemoryMonitor::bTrimClick()
{
    TrimWorkingSet();
    // Moves the focus off the button again. The figures are not reread here; they change at the
    // next UpdateInfo.
    gbProcess->setFocus();
}

void TfKalvoraMemoryMonitor::showEvent(QShowEvent *AEvent)
{
    QDialog::showEvent(AEvent);
    gbProcess->setFocus();
}

void TfKalvoraMemoryMonitor::closeEvent(QCloseEvent *AEvent)
{
    // Runs before the base handler, while the dialog is still whole, so the owner can read from it
    // and forget its pointer. The callback may be left empty.
    if (OnBeforeClose)
        OnBeforeClose(this);
    QDialog::closeEvent(AEvent);
}
