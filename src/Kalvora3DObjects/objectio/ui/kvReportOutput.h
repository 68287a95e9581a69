#pragma once
// Output of reports through the report system's settings: a preview window,
// the printer (after its setup dialog) or a PDF file asked of the user.
#include "kvReportModule.h"

#include <vector>

class QPrinter;
class QWidget;

enum class TekReportDestination { rdPreview, rdPrinter, rdFile };

// Runs the pages to the destination; false when the user cancelled or the
// destination is not allowed by the report system's settings. Raises
// EReportError when the output cannot be made.
bool ExecuteReport(const std::vector<const TekReportPage *> &APages, TekReportDestination ADestination,
                   QWidget *AParent = nullptr);

// Draws the pages on the printer, one sheet each, scaled by the report
// system's printer scale.
void PrintReportPages(QPrinter &APrinter, const std::vector<const TekReportPage *> &APages);
