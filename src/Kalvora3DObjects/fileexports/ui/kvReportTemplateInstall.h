#pragma once
// The default profile report template: installed with the program (in its
// folder, "Templates/Ekor_ReportTemplate.xml") and copied to the template
// folder under the public documents when that has none.
#include <QString>

// The template file the program brings; empty when it is missing.
QString ProgramReportTemplateFile();
// Copies the program's template to the default template file when that does
// not exist; returns the default template file (empty without one).
QString InstallDefaultReportTemplate();
