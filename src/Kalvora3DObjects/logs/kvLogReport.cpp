// The printed report of one log: the page "Logs.Page1" of the report module
// filled with the page caption, the logo, a header table of three columns of
// three caption and text pairs, the print charts side by side (recorded as
// painter commands, so lines and texts stay sharp and searchable) and two
// footer lines.
#include "kvLogs.h"
#include "qmMetafile.h"

#include "kvErrors.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvReportModule.h"

#include <QDir>
#include <QFile>
#include <QPicture>

#include <cmath>

namespace {

// The report's picture files in the program's temporary folder.
QString reportFile(const QString &AName)
{
    const TekKalvoraGlobal *g = KalvoraGlobal();
    return QDir(g && !g->TempDir().isEmpty() ? g->TempDir() : QDir::tempPath()).filePath(AName);
}

QString logoFile()
{
    return reportFile(QStringLiteral("~LogoFile.png"));
}

// A metafile logo goes into the report as the program's own vector picture.
QString logoVectorFile()
{
    return reportFile(QStringLiteral("~LogoFile.pic"));
}

QString chartFile(int AIndex)
{
    return reportFile(QStringLiteral("LogChart%1.pic").arg(AIndex));
}

} // namespace

TekKvLogs::TLogChartRecorder &TekKvLogs::ChartRecorder()
{
    static TLogChartRecorder recorder;
    return recorder;
}

void TekKvLog::FillReport(TfKalvoraReportModule &AModule)
{
    if (!AModule.SetCurrentPage(QStringLiteral("Logs.Page1")))
        throw kv::EKvError(QStringLiteral("The report project has no page Logs.Page1"));
    AModule.SetReportText(QStringLiteral("txtHeader"), PrintHeader);

    // The logo in its box: filling it when stretched, else as large as fits
    // with its own proportions.
    const bool vector = KvLogs && !KvLogs->PrintLogoMetafile.isEmpty();
    const QString logo = vector ? logoVectorFile() : logoFile();
    try {
        if (QFile::exists(logo) && !QFile::remove(logo))
            throw kv::EKvError(QStringLiteral("cannot remove ") + logo);
        if (KvLogs && KvLogs->PrintLogoImage.width() > 0 && KvLogs->PrintLogoImage.height() > 0) {
            const TekKvLogs &l = *KvLogs;
            if (vector) {
                TqmMetafilePicture metafile;
                QString error;
                if (!metafile.Load(l.PrintLogoMetafile, &error))
                    throw kv::EKvError(QStringLiteral("cannot read the metafile logo: ") + error);
                if (!metafile.Picture().save(logo))
                    throw kv::EKvError(QStringLiteral("cannot write ") + logo);
            } else if (!l.PrintLogoImage.save(logo, "PNG")) {
                throw kv::EKvError(QStringLiteral("cannot write ") + logo);
            }
            if (QFile::exists(logo))
                if (TekReportMetafile *m =
                        ReportAddMetafile(l.PrintLogoLeft, l.PrintLogoTop, l.PrintLogoWidth, l.PrintLogoHeight, logo);
                    m && !l.PrintLogoStretch)
                    m->MatchSide = TekMatchSide::msInside;
        }
    } catch (const std::exception &e) {
        WriteLogLine(QStringLiteral("Log report logo: ") + QString::fromUtf8(e.what()));
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            g->ShowStatusText(QStringLiteral("Error adding logo to log report!"));
    }

    // The header table.
    constexpr double lineWidth = 2;
    for (double y : {3.0, 3.5, 4.0, 4.5})
        ReportAddHLine(2.0, y, 17.4, lineWidth);
    for (double x : {2.0, 7.8, 13.6, 19.4})
        ReportAddVLine(x, 3.0, 1.5, lineWidth);
    static const double captionX[] = {2.1, 7.9, 13.7}, textX[] = {3.6, 9.3, 15.1}, rowY[] = {3.1, 3.6, 4.1};
    for (int i = 0; i < 9; ++i) {
        const int c = i / 3, r = i % 3;
        ReportAddText(captionX[c], rowY[r], 5.0, false, 7, PrintHdrCaptions.value(i));
        ReportAddText(textX[c], rowY[r], 5.0, true, 7, PrintHdrTexts.value(i));
    }

    // The charts, prepared for this log, each recorded at 1000 pixels high.
    const int n = KvLogs ? KvLogs->ChartsPrint().Count() : 0;
    const double w = TekKvLog::ReportColumnWidth(n);
    if (n > 0) {
        PrepareChartsPrint();
        const TekKvLogs::TLogChartRecorder &record = TekKvLogs::ChartRecorder();
        const int heightPx = 1000;
        const int widthPx = int(std::nearbyint(1000.0 * w / 23.0));
        for (int i = 0; i < n; ++i) {
            const QString file = chartFile(i);
            QFile::remove(file);
            QPicture picture;
            if (!record || !record(*KvLogs->ChartsPrint().Items(i), widthPx, heightPx, picture))
                continue; // left out; its frame lines are still drawn
            // The frame the chart was recorded in, so that it fills its column.
            picture.setBoundingRect(QRect(0, 0, widthPx, heightPx));
            if (picture.save(file) && QFile::exists(file))
                ReportAddMetafile(i * w + 2.0, 4.7, w, 23.0, file);
        }
    }
    // The chart frame.
    ReportAddHLine(2.0, 4.7, 17.4, lineWidth);
    ReportAddHLine(2.0, 27.7, 17.4, lineWidth);
    for (int i = 0; i <= n; ++i)
        ReportAddVLine(i * w + 2.0, 4.7, 23.0, lineWidth);
    if (n < 3)
        ReportAddVLine(19.4, 4.7, 23.0, lineWidth);
    // The footer lines.
    if (KvLogs) {
        if (!KvLogs->PrintFtrTexts.isEmpty())
            AModule.SetReportText(QStringLiteral("txtFooter1"), KvLogs->PrintFtrTexts[0]);
        if (KvLogs->PrintFtrTexts.size() > 1)
            AModule.SetReportText(QStringLiteral("txtFooter2"), KvLogs->PrintFtrTexts[1]);
    }
}

void TekKvLog::RemoveReportFiles()
{
    QFile::remove(logoFile());
    const int n = KvLogs ? KvLogs->ChartsPrint().Count() : 0;
    for (int i = 0; i < n; ++i)
        QFile::remove(chartFile(i));
}
