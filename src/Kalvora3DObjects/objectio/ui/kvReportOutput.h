#pragma once
// Output of reports through the report system's settings: a preview window,
// the printer (after its setup dialog) or a PDF file asked of the user.
#include "kvReportModule.h"

#include <QDialog>

#include <vector>

class QPrinter;
class QRadioButton;
class QWidget;

enum class TekReportDestination { rdPreview, rdPrinter, rdFile };

// The report system's output setup: the destinations it allows (printer,
// preview, file), the preview chosen when it is allowed.
class TfReportOutputOptions : public QDialog
{
    Q_OBJECT
public:
    explicit TfReportOutputOptions(QWidget *AParent = nullptr);
    TekReportDestination Destination() const;

    QRadioButton *rbPrinter = nullptr;
    QRadioButton *rbPreview = nullptr;
    QRadioButton *rbFile = nullptr;
};

// Runs the report as the report system does: its output setup, then the
// destination chosen there; false when the user cancelled. Raises
// EReportError when the output cannot be made.
bool RunReport(const std::vector<const TekReportPage *> &APages, QWidget *AParent = nullptr);

// Runs the pages to the destination; false when the user cancelled or the
// destination is not allowed by the report system's settings. Raises
// EReportError when the output cannot be made.
bool ExecuteReport(const std::vector<const TekReportPage *> &APages, TekReportDestination ADestination,
                   QWidget *AParent = nullptr);

// Draws the pages on the printer, one sheet each, scaled by the report
// system's printer scale.
void PrintReportPages(QPrinter &APrinter, const std::vector<const TekReportPage *> &APages);
