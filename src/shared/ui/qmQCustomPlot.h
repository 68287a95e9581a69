#pragma once
// QCustomPlot, to be included in place of <qcustomplot.h>. Its header
// includes the module header of Qt Print Support, which brings in every
// header of Qt Core, Qt Gui, Qt Widgets and Qt Print Support: about six
// seconds of compile time in each source that includes it. Of that module it
// uses the printer and its paint engine; those are included here, and the
// module header is skipped while QCustomPlot's header is read. Sources
// include what they use themselves, as everywhere.
#include <QtPrintSupport/QPrintEngine>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QWidget>

#ifndef QT_QTPRINTSUPPORT_MODULE_H
#define QT_QTPRINTSUPPORT_MODULE_H
#define QM_QCUSTOMPLOT_SKIPS_PRINTSUPPORT
#endif
#include <qcustomplot.h>
#ifdef QM_QCUSTOMPLOT_SKIPS_PRINTSUPPORT
#undef QT_QTPRINTSUPPORT_MODULE_H
#undef QM_QCUSTOMPLOT_SKIPS_PRINTSUPPORT
#endif
