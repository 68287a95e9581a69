// Point-list text exports of TGrid and the grid save dialogs.
#include "qmGrid.h"

#include "kvWaitCursor.h"
#include "qmGridFileIO.h"
#include "qmProgress.h"

#include <QCursor>
#include <QGuiApplication>
#include "kvUserQuestion.h"
#include <QFile>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// One handler shared by all grids. It is a local static, so it is constructed on first use and can
// be set at any time, even during start-up of other units. While it is empty, ExportDialog runs
// the standard dialog.
TGrid::TExportSaveDialogHandler &ExportSaveDialogHandler()
{
    static TGrid::TExportSaveDialogHandler handler;
    return handler;
}

using kv::TWaitCursor;

// Progress form for a text export: one step per line written.
class TExportProgress
{
public:
    TExportProgress(const QString &AFileName, std::int64_t ATotal, bool AShow) : FShow(AShow)
    {
        // The form counts in int, so a node total above INT_MAX is cut to INT_MAX instead of
        // wrapping to a negative number.
        if (FShow)
            fProgress->Initialize(QStringLiteral("Saving file: ") + AFileName,
                                  static_cast<int>(std::min<std::int64_t>(ATotal, INT_MAX)), 1000, true, true);
    }
    // Hiding in the destructor closes the form on every way out of the export, including an
    // exception from a failed write.
    ~TExportProgress()
    {
        if (FShow)
            fProgress->Hide();
    }
    // A copy would hide the form when it is destroyed, while the export is still running.
    TExportProgress(const TExportProgress &) = delete;
    TExportProgress &operator=(const TExportProgress &) = delete;
    // One line written; true when the user has pressed Stop.
    bool Step()
    {
        if (!FShow)
            return false;
        fProgress->UpdateStatus();
        return fProgress->Stopped();
    }

private:
    bool FShow = false;
};

// Right-aligns the number in AWidth characters: 12.5 with width 20 and 5 decimals gives
// "12.50000", 8 characters, after 12 spaces. A longer text is written whole, never cut.
void AppendFixed(std::string &AOut, double AValue, int AWidth, int ADecimals)
{
    // The largest double has 309 digits before the point; with sign, point and the 5 or 6 decimals
    // used here it stays below 400, so to_chars does not run out of room.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof(buf), AValue, std::chars_format::fixed, ADecimals);
    const auto len = static_cast<int>(res.ptr - buf);
    if (len < AWidth)
        AOut.append(static_cast<std::size_t>(AWidth - len), ' ');
    AOut.append(buf, res.ptr);
}

void AppendRightAligned(std::string &AOut, const char *AText, int AWidth)
{
    const auto len = static_cast<int>(std::strlen(AText));
    if (len < AWidth)
        AOut.append(static_cast<std::size_t>(AWidth - len), ' ');
    AOut.append(AText);
}

void AppendIntegerField(std::string &AOut, std::int64_t AValue, int AWidth)
{
    // An int64 takes at most 20 characters including its sign.
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof(buf), AValue);
    const auto len = static_cast<int>(res.ptr - buf);
    if (len < AWidth)
        AOut.append(static_cast<std::size_t>(AWidth - len), ' ');
    AOut.append(buf, res.ptr);
}

// Text collects in memory up to about 1 MiB before it is written, which keeps the number of file
// writes low.
constexpr std::size_t kFlushBytes = 1 << 20;

// Writes AHeader, one line per non-blank node (layer by layer, row by row
// from MinY, column by column from MinX) built by ALine, then AFooter. The
// text goes to a temporary file that replaces AFileName when complete (also
// after Stop); a failure leaves an existing file as it was.
template <class Line>
void WriteNodeLines(const TGrid &AGrid, const QString &AFileName, bool AShowProgress, const std::string &AHeader,
                    const char *AFooter, Line ALine)
{
    TWaitCursor cursor;
    qmgrid::TReplaceFile file(AFileName);
    TExportProgress progress(AFileName, AGrid.NumNodes(), AShowProgress);
    std::string buf;
    buf.reserve(kFlushBytes + 256);
    buf += AHeader;
    bool stopped = false;
    const std::int32_t nx = AGrid.NumNodesX();
    const std::int32_t ny = AGrid.NumNodesY();
    // A 2D grid is walked as one layer with z = 0. The line builders get a cz for it as well, and
    // those for 2D leave it out.
    const std::int32_t nz = AGrid.Is3D() ? AGrid.NumNodesZ() : 1;
    const bool haveValues = AGrid.HasValues();
    // Without values in memory the loops are skipped and the file gets just the header and footer.
    for (std::int32_t z = 0; z < nz && !stopped && haveValues; ++z) {
        const double cz = AGrid.CellMidZ(z);
        for (std::int32_t y = 0; y < ny && !stopped; ++y) {
            const double cy = AGrid.CellMidY(y);
            for (std::int32_t x = 0; x < nx; ++x) {
                const double v = AGrid.GetValue(x, y, z);
                if (AGrid.IsBlankValue(v))
                    continue;
                // The builder adds no line end; it is appended here, so a builder may return
                // early.
                ALine(buf, AGrid.CellMidX(x), cy, cz, v);
                buf += "\r\n";
                // Counted per written line, so blank nodes do not advance the form and a grid with
                // blanks finishes below the total. The break leaves just the column loop; the
                // stopped flag ends the two outer ones.
                if (progress.Step()) {
                    stopped = true;
                    break;
                }
            }
            // Tested once per row, so the buffer can grow past the limit by up to one row of text.
            if (buf.size() >= kFlushBytes) {
                file.Write(buf);
                buf.clear();
            }
        }
    }
    // The footer is written after Stop too, so a shortened file still ends in the proper way.
    if (AFooter) {
        buf += AFooter;
        buf += "\r\n";
    }
    file.Write(buf);
    // Must follow the last Write, since this is the step that puts the finished file in place. An
    // exception before it skips the replacement.
    file.Commit();
}

} // namespace

// ---- Text exports ------------------------------------------------------------

void TGrid::SaveCSV(const QString &AFileName)
{
    SaveCSV(AFileName, false, true);
}

// Fields are separated by semicolons. In a 2D export the column headed Z holds the node value; in
// 3D it holds the height and Value comes fourth.
void TGrid::SaveCSV(const QString &AFileName, bool AShowProgress, bool AIncludeHeader)
{
    const bool is3D = Is3D();
    std::string header;
    if (AIncludeHeader)
        header = is3D ? "X;Y;Z;Value\r\n" : "X;Y;Z\r\n";
    WriteNodeLines(*this, AFileName, AShowProgress, header, nullptr,
                   [is3D](std::string &out, double x, double y, double z, double v) {
                       qmgrid::AppendGeneral(out, x);
                       out += ';';
                       qmgrid::AppendGeneral(out, y);
                       out += ';';
                       if (is3D) {
                           qmgrid::AppendGeneral(out, z);
                           out += ';';
                       }
                       qmgrid::AppendGeneral(out, v);
                   });
}

void TGrid::SaveSpace(const QString &AFileName, bool AShowProgress)
{
    const bool is3D = Is3D();
    // Matters for 3D only: a Byte or Word value of 3 is then written as "3", while a 2D export
    // writes "3.00000" for every value type.
    const bool integral = GridValueType() == TGridValueType::gvtByte || GridValueType() == TGridValueType::gvtWord;
    std::string header;
    // The header widths must equal the field widths used below, or the titles no longer stand
    // above their columns.
    AppendRightAligned(header, "X", 20);
    AppendRightAligned(header, "Y", 20);
    AppendRightAligned(header, "Z", 20);
    if (is3D)
        AppendRightAligned(header, "Value", 20);
    header += "\r\n";
    WriteNodeLines(*this, AFileName, AShowProgress, header, nullptr,
                   [is3D, integral](std::string &out, double x, double y, double z, double v) {
                       AppendFixed(out, x, 20, 5);
                       AppendFixed(out, y, 20, 5);
                       if (!is3D) {
                           AppendFixed(out, v, 20, 5);
                           return;
                       }
                       AppendFixed(out, z, 20, 5);
                       if (integral)
                           AppendIntegerField(out, static_cast<std::int64_t>(std::nearbyint(v)), 20);
                       else
                           AppendFixed(out, v, 20, 5);
                   });
}

// Has no header line and closes with a line reading END. Fields are 18 wide with 6 decimals.
void TGrid::SaveTRP(const QString &AFileName, bool AShowProgress)
{
    const bool is3D = Is3D();
    WriteNodeLines(*this, AFileName, AShowProgress, std::string(), "END",
                   [is3D](std::string &out, double x, double y, double z, double v) {
                       AppendFixed(out, x, 18, 6);
                       AppendFixed(out, y, 18, 6);
                       AppendFixed(out, v, 18, 6);
                       if (is3D)
                           AppendFixed(out, z, 18, 6);
                   });
}

// ---- Export dialogs ------------------------------------------------------------

TGrid::TExportSaveDialogHandler TGrid::SetExportSaveDialogHandler(TExportSaveDialogHandler AHandler)
{
    // The previous handler is returned so that a caller can put it back afterwards. An empty
    // AHandler brings the standard dialog back.
    TExportSaveDialogHandler previous = std::move(ExportSaveDialogHandler());
    ExportSaveDialogHandler() = std::move(AHandler);
    return previous;
}

namespace {

// The standard save dialog for a "Desc|*.ext|Desc|*.ext|" filter text.
bool RunStandardSaveDialog(TGrid::TExportSaveDialog &ADialog)
{
    // Skipping empty parts drops the one after the closing bar. The rest alternates description
    // and pattern, so the 2D filter text gives 12 parts and 6 name filters. Just the descriptions
    // are passed on, as they already carry the pattern in brackets.
    const QStringList parts = ADialog.Filter.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    TFileNameQuestion q;
    q.Save = true;
    q.Title = ADialog.Title;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        q.NameFilters << parts[i];
    q.FilterIndex = ADialog.FilterIndex;
    q.DefaultSuffix = ADialog.DefaultExt;
    if (!AskFileName(q))
        return false;
    // ADialog changes only on acceptance. The chosen filter has to go back with the name, because
    // several formats share one extension.
    ADialog.FileName = q.FileName;
    ADialog.FilterIndex = q.FilterIndex;
    return true;
}

// True when both names lead to one existing file (device and inode, whatever
// links, "." or ".." steps or case of letters the names spell it with).
bool IsSameExistingFile(const QString &A, const QString &B)
{
    // With an error code, equivalent reports a missing file instead of throwing. The answer is
    // then false, so a name that does not exist yet is never refused.
    std::error_code error;
    const bool same = std::filesystem::equivalent(std::filesystem::path(QFile::encodeName(A).toStdString()),
                                                  std::filesystem::path(QFile::encodeName(B).toStdString()), error);
    return !error && same;
}

} // namespace

QString TGrid::ExportDialog2D()
{
    return ExportDialog2D(QString());
}

QString TGrid::ExportDialog2D(const QString &ADialogTitle)
{
    return ExportDialog2D(ADialogTitle, QString(), nullptr);
}

QString TGrid::ExportDialog2D(const QString &ADialogTitle, const QString &ABlockPromt, const QStringList *ABlockFiles)
{
    return ExportDialog(false, ADialogTitle, ABlockPromt, ABlockFiles);
}

QString TGrid::ExportDialog3D()
{
    return ExportDialog3D(QString());
}

QString TGrid::ExportDialog3D(const QString &ADialogTitle)
{
    return ExportDialog3D(ADialogTitle, QString(), nullptr);
}

QString TGrid::ExportDialog3D(const QString &ADialogTitle, const QString &ABlockPromt, const QStringList *ABlockFiles)
{
    return ExportDialog(true, ADialogTitle, ABlockPromt, ABlockFiles);
}

// Asks for a name and format, then saves. Returns the chosen name, or an empty string when the
// dialog was cancelled, the file is one of ABlockFiles or the filter index is unknown. A null
// ABlockFiles refuses nothing; otherwise ABlockPromt is the message shown on refusal.
QString TGrid::ExportDialog(bool A3D, const QString &ADialogTitle, const QString &ABlockPromt,
                            const QStringList *ABlockFiles)
{
    TExportSaveDialog dialog;
    dialog.Title = ADialogTitle.isEmpty() ? QStringLiteral("Export Grid") : ADialogTitle;
    if (A3D) {
        dialog.Filter = QStringLiteral("Kalvora3D Grid File (*.grd3)|*.grd3|"
                                       "CSV File (*.csv)|*.csv|"
                                       "Space Separated (*.txt)|*.txt|");
        dialog.DefaultExt = QStringLiteral("grd3");
    } else {
        dialog.Filter = QStringLiteral("Surfer Binary Grid (*.grd)|*.grd|"
                                       "Surfer ASCII Grid (*.grd)|*.grd|"
                                       "ArcInfo ASCII Grid (*.asc)|*.asc|"
                                       "CSV File (*.csv)|*.csv|"
                                       "Space Separated (*.txt)|*.txt|"
                                       "Vertical Mapper Grid (*.grd)|*.grd|");
        dialog.DefaultExt = QStringLiteral("grd");
    }
    // Filter indexes count from 1, and their order in the filter text must match the case labels
    // of the switches below.
    dialog.FilterIndex = 1;
    const TExportSaveDialogHandler &handler = ExportSaveDialogHandler();
    const bool accepted = handler ? handler(dialog) : RunStandardSaveDialog(dialog);
    if (!accepted || dialog.FileName.isEmpty())
        return QString();

    const QString fileName = dialog.FileName;
    if (ABlockFiles) {
        for (const QString &blocked : *ABlockFiles) {
            if (IsSameExistingFile(blocked, fileName)) {
                qmgrid::ShowGridMessage(ABlockPromt, false);
                return QString();
            }
        }
    }

    // The node values have to be loaded before they can be exported. This waits until the name is
    // accepted, so a cancelled or refused export reads nothing.
    if (FHeaderOnly) {
        const QString source = FFileName; // Open clears FFileName before it reads
        Open(source, false);
    }

    const QString savedFileName = FFileName;
    // Puts the grid's own file name back on every exit, exceptions and the default branches
    // included, so exporting a copy does not rename the open grid. Name refers to savedFileName,
    // which is declared first and therefore outlives this object.
    struct TRestoreFileName
    {
        TGrid &Grid;
        const QString &Name;
        ~TRestoreFileName() { Grid.SetFileName(Name); }
    } restore{*this, savedFileName};

    if (A3D) {
        switch (dialog.FilterIndex) {
        case 1: SaveGRD3Binary(fileName, true); break;
        case 2: SaveCSV(fileName, true, true); break;
        case 3: SaveSpace(fileName, true); break;
        default: return QString();
        }
    } else {
        // The filter index decides the format, not the extension: indexes 1, 2 and 6 all offer
        // .grd but call three different writers.
        switch (dialog.FilterIndex) {
        case 1: SaveSurferBinary7(fileName); break;
        case 2: SaveSurferASCII(fileName); break;
        case 3: SaveArcASCII(fileName); break;
        case 4: SaveCSV(fileName, true, true); break;
        case 5: SaveSpace(fileName, true); break;
        case 6: SaveVerticalMapper(fileName); break;
        default: return QString();
        }
    }
    return fileName;
}
