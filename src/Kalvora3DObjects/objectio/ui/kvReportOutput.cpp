/*
 * Sends a list of report pages to a preview window, a printer or a PDF file. RunReport() asks for
 * the destination and passes it to ExecuteReport(), which shows that destination's own dialog;
 * preview and printer both end in PrintReportPages(), a file goes to the PDF renderer. Titles,
 * scales and permissions come from the shared report module. The pages are borrowed and must live
 * until the call returns, and an empty list raises EReportError before a dialog opens.
 */
#include "kvReportOutput.h"

#include "kvUserQuestion.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The margins are 0 because components are placed from the corner of the sheet, not from a
// printable area.
QPageLayout pageLayout(const TekReportPage *APage)
{
    const QPageSize size(QSizeF(APage->PageWidth, APage->PageHeight), QPageSize::Inch);
    return QPageLayout(size, APage->PageWidth > APage->PageHeight ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

// Paints the report's pages when the preview asks (its paintRequested
// signal). Connected by the signal's name: Print Support loads at its first
// use, and the address its stand-in would give for the signal is not the
// library's own.
class TekReportPreviewPainter : public QObject
{
    Q_OBJECT
public:
    TekReportPreviewPainter(const std::vector<const TekReportPage *> &APages, QObject *AParent)
        : QObject(AParent), FPages(APages)
    {
    }

public Q_SLOTS:
    // May run more than once for one preview, so it has to draw the complete report each time and
    // keep no state between calls.
    void Paint(QPrinter *APrinter) { PrintReportPages(*APrinter, FPages); }

private:
    // A reference, not a copy: the caller's list outlives this object, which the dialog owns and
    // which goes when the modal preview ends.
    const std::vector<const TekReportPage *> &FPages;
};

} // namespace

void PrintReportPages(QPrinter &APrinter, const std::vector<const TekReportPage *> &APages)
{
    if (APages.empty())
        throw EReportError(QStringLiteral("The report has no pages"));
    const TekReportSystem &system = KalvoraReportModule()->RvSystem;
    // Puts the origin at the corner of the paper rather than at the printer's printable area, in
    // line with the zero margins.
    APrinter.setFullPage(true);
    APrinter.setDocName(system.PrinterTitle);
    // Set before the painter begins so that the first sheet already has its size; later sheets get
    // theirs before newPage().
    APrinter.setPageLayout(pageLayout(APages.front()));
    QPainter painter;
    if (!painter.begin(&APrinter))
        throw EReportError(QStringLiteral("Could not start the printer"));
    const double scale = system.PrinterScale / 100.0;
    for (std::size_t i = 0; i < APages.size(); ++i) {
        if (i > 0) {
            APrinter.setPageLayout(pageLayout(APages[i]));
            APrinter.newPage();
        }
        const QRect paper = APrinter.pageLayout().fullRectPixels(APrinter.resolution());
        // Draw() takes its scale from this viewport. A 4960 by 7015 pixel sheet at a printer scale
        // of 50 gives 2480 by 3507, so the page comes out at half size in the top left corner.
        painter.setViewport(QRect(
            paper.topLeft(), QSize(static_cast<int>(paper.width() * scale), static_cast<int>(paper.height() * scale))));
        // Keeps logical and device units equal. Draw() already works in viewport units, so a
        // different window would scale the page a second time.
        painter.setWindow(painter.viewport());
        APages[i]->Draw(painter);
    }
    painter.end();
}

bool ExecuteReport(const std::vector<const TekReportPage *> &APages, TekReportDestination ADestination,
                   QWidget *AParent)
{
    if (APages.empty())
        throw EReportError(QStringLiteral("The report has no pages"));
    TfKalvoraReportModule *module = KalvoraReportModule();
    const TekReportSystem &system = module->RvSystem;
    switch (ADestination) {
    case TekReportDestination::rdPreview: {
        if (!system.AllowPreview)
            return false;
        // Declared before the dialog, which keeps a pointer to it, so that it is destroyed after
        // the dialog.
        QPrinter printer(QPrinter::HighResolution);
        QPrintPreviewDialog dialog(&printer, AParent);
        dialog.setWindowTitle(system.PreviewTitle);
        // QPrintPreviewDialog gives no access to its preview widget, so it is searched for among
        // the children by class name; without a match the zoom is just not set.
        for (QWidget *child : dialog.findChildren<QWidget *>())
            if (child->inherits("QPrintPreviewWidget")) {
                static_cast<QPrintPreviewWidget *>(child)->setZoomFactor(system.PreviewZoom / 100.0);
                break;
            }
        auto *painter = new TekReportPreviewPainter(APages, &dialog);
        // A connection by name is checked only at run time: renaming the slot would still compile
        // but leave the preview blank.
        QObject::connect(&dialog, SIGNAL(paintRequested(QPrinter *)), painter, SLOT(Paint(QPrinter *)));
        dialog.exec();
        // Closing the preview counts as done, whatever the user did in it.
        return true;
    }
    case TekReportDestination::rdPrinter: {
        if (!system.AllowPrinter)
            return false;
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageLayout(pageLayout(APages.front()));
        QPrintDialog dialog(&printer, AParent);
        dialog.setWindowTitle(system.SetupTitle);
        // setOptions() replaces the dialog's default options, so only those named here are
        // offered.
        QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintShowPageSize;
        if (system.AllowCopies && system.AllowCollation)
            options |= QAbstractPrintDialog::PrintCollateCopies;
        dialog.setOptions(options);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // Applied after the dialog, so that a setting the system forbids is overridden even if the
        // user chose it there.
        if (!system.AllowDuplex)
            printer.setDuplex(QPrinter::DuplexNone);
        if (!system.AllowCopies)
            printer.setCopyCount(1);
        PrintReportPages(printer, APages);
        return true;
    }
    case TekReportDestination::rdFile: {
        if (!system.AllowFile)
            return false;
        TFileNameQuestion question;
        question.Save = true;
        question.Title = system.SetupTitle;
        question.NameFilters = {
            QStringLiteral("%1 (%2)").arg(module->RvRenderPDF.DisplayName, module->RvRenderPDF.FileExtension)};
        question.DefaultSuffix = QStringLiteral("pdf");
        question.ConfirmOverwrite = true;
        question.Owner = AParent;
        // Cancelling the file question ends the run with false and nothing is written.
        if (!AskFileName(question))
            return false;
        module->RvRenderPDF.Render(question.FileName, APages, system.PrinterTitle);
        return true;
    }
    }
    return false;
}

TfReportOutputOptions::TfReportOutputOptions(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("ReportOutputOptions"));
    const TekReportSystem &system = KalvoraReportModule()->RvSystem;
    setWindowTitle(system.SetupTitle);
    auto *box = new QGroupBox(QStringLiteral("Report Destination"), this);
    auto *destinations = new QVBoxLayout(box);
    // A destination that is not allowed stays visible but disabled. The buttons share the group
    // box as parent, which makes them exclude each other.
    auto add = [&](const QString &AName, const QString &AText, bool AAllowed) {
        auto *b = new QRadioButton(AText, box);
        b->setObjectName(AName);
        b->setEnabled(AAllowed);
        destinations->addWidget(b);
        return b;
    };
    rbPrinter = add(QStringLiteral("rbPrinter"), QStringLiteral("Printer"), system.AllowPrinter);
    rbPreview = add(QStringLiteral("rbPreview"), QStringLiteral("Preview"), system.AllowPreview);
    rbFile = add(QStringLiteral("rbFile"), QStringLiteral("File"), system.AllowFile);
    // The order here is the order of preference, not of display: with preview disallowed, printer
    // is checked, and file only when both others are off.
    for (QRadioButton *b : {rbPreview, rbPrinter, rbFile})
        if (b->isEnabled()) {
            b->setChecked(true);
            break;
        }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // With no destination allowed the dialog can only be cancelled.
    buttons->button(QDialogButtonBox::Ok)
        ->setEnabled(rbPrinter->isEnabled() || rbPreview->isEnabled() || rbFile->isEnabled());
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *l = new QVBoxLayout(this);
    l->addWidget(box);
    l->addWidget(buttons);
}

// Preview is the answer for its own button and also when nothing is checked; ExecuteReport() tests
// the permission again.
TekReportDestination TfReportOutputOptions::Destination() const
{
    if (rbPrinter->isChecked())
        return TekReportDestination::rdPrinter;
    if (rbFile->isChecked())
        return TekReportDestination::rdFile;
    return TekReportDestination::rdPreview;
}

bool RunReport(const std::vector<const TekReportPage *> &APages, QWidget *AParent)
{
    // Tested here as well, so that the user is not asked for a destination when there is nothing
    // to put out.
    if (APages.empty())
        throw EReportError(QStringLiteral("The report has no pages"));
    TfReportOutputOptions setup(AParent);
    if (setup.exec() != QDialog::Accepted)
        return false;
    // False can still come from here, when the user cancels the printer or file dialog that
    // follows the setup.
    return ExecuteReport(APages, setup.Destination(), AParent);
}

#include "kvReportOutput.moc"
