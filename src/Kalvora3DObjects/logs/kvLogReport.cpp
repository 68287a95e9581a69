// The printed report of one log: a page laid out in centimetres with the
// page caption, the logo, a header table of three columns of three caption and text
// pairs, the print charts side by side (drawn as painter commands, so lines
// and texts stay sharp and searchable) and two footer lines.
#include "kvLogs.h"

#include "kvErrors.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

TekKvLogs::TLogChartRecorder &TekKvLogs::ChartRecorder()
{
    static TLogChartRecorder recorder;
    return recorder;
}

void TekKvLog::FillReport(QPainter &APainter, double ADotsPerCm)
{
    const double cm = ADotsPerCm;
    auto text = [&](double ALeft, double ATop, double AWidth, bool ABold, double ASize, const QString &AText) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSizeF(ASize);
        f.setBold(ABold);
        APainter.setFont(f);
        APainter.setPen(Qt::black);
        APainter.drawText(QRectF(ALeft * cm, ATop * cm, AWidth * cm, 1.0 * cm), Qt::AlignLeft | Qt::AlignTop, AText);
    };
    QPen line(Qt::black);
    line.setWidthF(0.02 * cm);
    auto hline = [&](double ALeft, double ATop, double ALength) {
        APainter.setPen(line);
        APainter.drawLine(QPointF(ALeft * cm, ATop * cm), QPointF((ALeft + ALength) * cm, ATop * cm));
    };
    auto vline = [&](double ALeft, double ATop, double ALength) {
        APainter.setPen(line);
        APainter.drawLine(QPointF(ALeft * cm, ATop * cm), QPointF(ALeft * cm, (ATop + ALength) * cm));
    };

    // The page caption.
    text(2.0, 1.6, 17.4, true, 14, PrintHeader);
    // The logo in its box: filling it when stretched, else as large as fits
    // with its own proportions, at the box's top left corner.
    if (KvLogs && !KvLogs->PrintLogoImage.isNull()) {
        try {
            const TekKvLogs &l = *KvLogs;
            const QImage &logo = l.PrintLogoImage;
            if (!(l.PrintLogoWidth > 0) || !(l.PrintLogoHeight > 0) || logo.width() <= 0 || logo.height() <= 0)
                throw kv::EKvError(QStringLiteral("the logo box or picture has no size"));
            QRectF box(l.PrintLogoLeft * cm, l.PrintLogoTop * cm, l.PrintLogoWidth * cm, l.PrintLogoHeight * cm);
            if (!l.PrintLogoStretch) {
                const double scale = std::min(box.width() / logo.width(), box.height() / logo.height());
                box.setSize(QSizeF(logo.width() * scale, logo.height() * scale));
            }
            APainter.drawImage(box, logo);
        } catch (const std::exception &e) {
            WriteLogLine(QStringLiteral("Log report logo: ") + QString::fromUtf8(e.what()));
            if (TekKalvoraGlobal *g = KalvoraGlobal())
                g->ShowStatusText(QStringLiteral("Error adding logo to log report!"));
        }
    }
    // The header table.
    for (double y : {3.0, 3.5, 4.0, 4.5})
        hline(2.0, y, 17.4);
    for (double x : {2.0, 7.8, 13.6, 19.4})
        vline(x, 3.0, 1.5);
    static const double captionX[] = {2.1, 7.9, 13.7}, textX[] = {3.6, 9.3, 15.1}, rowY[] = {3.1, 3.6, 4.1};
    for (int i = 0; i < 9; ++i) {
        const int c = i / 3, r = i % 3;
        text(captionX[c], rowY[r], 5.0, false, 7, i < PrintHdrCaptions.size() ? PrintHdrCaptions[i] : QString());
        text(textX[c], rowY[r], 5.0, true, 7, i < PrintHdrTexts.size() ? PrintHdrTexts[i] : QString());
    }
    // The charts, prepared for this log.
    const int n = KvLogs ? KvLogs->ChartsPrint().Count() : 0;
    const double w = TekKvLog::ReportColumnWidth(n);
    if (n > 0) {
        PrepareChartsPrint();
        const TekKvLogs::TLogChartRecorder &record = TekKvLogs::ChartRecorder();
        const int heightPx = 1000;
        const int widthPx = int(std::nearbyint(1000.0 * w / 23.0));
        for (int i = 0; i < n; ++i) {
            QPicture picture;
            if (!record || !record(*KvLogs->ChartsPrint().Items(i), widthPx, heightPx, picture))
                continue; // left out; its frame lines are still drawn
            APainter.save();
            APainter.translate((i * w + 2.0) * cm, 4.7 * cm);
            // A picture plays back scaled by the ratio of the two resolutions.
            const QPaintDevice *device = APainter.device();
            const double dpiX = device ? double(picture.logicalDpiX()) / device->logicalDpiX() : 1.0;
            const double dpiY = device ? double(picture.logicalDpiY()) / device->logicalDpiY() : 1.0;
            APainter.scale(w * cm / widthPx * dpiX, 23.0 * cm / heightPx * dpiY);
            APainter.drawPicture(0, 0, picture);
            APainter.restore();
        }
    }
    // The chart frame.
    hline(2.0, 4.7, 17.4);
    hline(2.0, 27.7, 17.4);
    for (int i = 0; i <= n; ++i)
        vline(i * w + 2.0, 4.7, 23.0);
    if (n < 3)
        vline(19.4, 4.7, 23.0);
    // The footer lines.
    if (KvLogs) {
        if (!KvLogs->PrintFtrTexts.isEmpty())
            text(2.0, 28.0, 17.4, false, 8, KvLogs->PrintFtrTexts[0]);
        if (KvLogs->PrintFtrTexts.size() > 1)
            text(2.0, 28.5, 17.4, false, 8, KvLogs->PrintFtrTexts[1]);
    }
}

void TekKvLog::WriteReportPdf(const QString &AFileName)
{
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly))
        throw kv::EKvError(QStringLiteral("Could not write %1: %2").arg(AFileName, file.errorString()));
    {
        QPdfWriter pdf(&file);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        pdf.setResolution(300);
        pdf.setTitle(PrintHeader.isEmpty() ? IDStr : PrintHeader);
        QPainter painter;
        if (!painter.begin(&pdf))
            throw kv::EKvError(QStringLiteral("Could not write %1").arg(AFileName));
        FillReport(painter, 300 / 2.54);
        painter.end();
    }
    if (!file.commit())
        throw kv::EKvError(QStringLiteral("Could not write %1: %2").arg(AFileName, file.errorString()));
}
