/*
 * Turns a probe log's description file and the tab-separated tables beside it into columns of
 * numbers, and those into semicolon-separated export lines. Each description's Open reads its
 * tables first, because the data fixes how many columns exist. Headers are then put on those
 * columns, and the headers in turn select log types, names and units. The export calls rely on
 * that result: they find the depth column by its header and take the CSV titles from the log
 * names.
 */
#include "qmGeoProbeData.h"

#include "kvAnsiCodec.h"
#include "kvUserQuestion.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

namespace {

// Decodes as UTF-8 and accepts any line ending. A file that cannot be opened gives an empty list,
// just as an empty file does.
QStringList ReadLines(const QString &AFileName)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    // Pairs go first: if lone carriage returns were replaced before them, each CR LF would turn
    // into two line feeds and add a blank line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    // The newline that ends the last line leaves one empty string, which would otherwise count as
    // a data row.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A number with "." as decimal separator and "," as thousands separator.
bool ToNumber(const QString &AText, double &AValue)
{
    QString t = AText.trimmed();
    t.remove(u',');
    bool ok = false;
    AValue = QLocale::c().toDouble(t, &ok);
    return ok;
}

// Finds the first line that holds the key anywhere in it, matching case. Callers must test for -1
// before they index the list.
int KeyLine(const QStringList &ALines, const QString &AKey)
{
    for (int i = 0; i < ALines.size(); ++i)
        if (ALines[i].contains(AKey))
            return i;
    return -1;
}

QStringList Tokens(const QString &ALine)
{
    return ALine.trimmed().split(QRegularExpression(QStringLiteral(" +")), Qt::SkipEmptyParts);
}

// AToken counts from zero over the whole line. Where the line starts with the key, LOG, END and
// DEPTH: are tokens 0 to 2, so 3 is the first token after the key and 5 the third. Zero stands
// alike for a missing line, a missing token and text that is no number.
double DepthFrom(const QStringList &ALines, int AToken)
{
    const int i = KeyLine(ALines, QStringLiteral("LOG END DEPTH:"));
    if (i < 0)
        return 0;
    const QStringList t = Tokens(ALines[i]);
    double v = 0;
    if (AToken < t.size() && ToNumber(t[AToken], v))
        return v;
    return 0;
}

struct TTypeRow
{
    const char *Header, *LogType, *LogName, *LogUnit;
};

const TTypeRow kInfTypes[] = {
    {"FT", "DEPTH", "DEPTH_FT", "feet"},
    {"mS/M", "mS/M", "mS/M", "mS/M"},
    {"FT/MIN", "SPEED", "SPEED_FT", "ft/min"},
    {"T_MIN", "T", "T_MIN", ""},
    {"T_MAX", "T", "T_MAX", ""},
    {"PSI", "PRESSURE", "PRESSURE", "psi"},
    {"M", "DEPTH", "DEPTH_M", "m"},
    {"M/MIN", "SPEED", "SPEED_M", "m/min"},
    {"KPA", "KPA", "KPA", ""},
    {"C_MIN", "CONDUCTIVITY", "CONDUCTIVITY_MIN", ""},
    {"C_MAX", "CONDUCTIVITY", "CONDUCTIVITY_MAX", ""},
};
const TTypeRow kNfoTypes[] = {
    {"Depth_ft", "DEPTH", "DEPTH_FT", "feet"},
    {"EC_mS/m", "mS/M", "mS/M", "mS/M"},
    {"ROP_ft/min", "SPEED", "SPEED_FT", "ft/min"},
    {"Temp_Min_deg_C", "T", "T_MIN", ""},
    {"Temp_Max_deg_C", "T", "T_MAX", ""},
    {"Pressure_psi", "PRESSURE", "PRESSURE", "psi"},
    {"Depth_m", "DEPTH", "DEPTH_M", "m"},
    {"ROP_m/min", "SPEED", "SPEED_M", "m/min"},
    {"Pressure_kPa", "PRESSURE", "PRESSURE", "kpa"},
    {"C_MIN", "CONDUCTIVITY", "CONDUCTIVITY_MIN", ""},
    {"C_MAX", "CONDUCTIVITY", "CONDUCTIVITY_MAX", ""},
};

// N is deduced from the array, so table rows can be added without a count to keep in step. The
// first matching row wins. A column without a match keeps its type, name and unit, which are empty
// right after the data file's Open.
template <size_t N> void TypeColumns(TqmGeoProbeDataFile &AFile, const TTypeRow (&ATable)[N], bool AReportUnknown)
{
    for (int c = 0; c < AFile.Columns.Count(); ++c) {
        TqmGPColumn *col = AFile.Columns.Items(c);
        bool found = false;
        for (const TTypeRow &r : ATable)
            if (col->Header.compare(QLatin1String(r.Header), Qt::CaseInsensitive) == 0) {
                col->LogType = QLatin1String(r.LogType);
                col->LogName = QLatin1String(r.LogName);
                col->LogUnit = QLatin1String(r.LogUnit);
                found = true;
                break;
            }
        if (!found && AReportUnknown)
            AskUser(QStringLiteral("Unknown column type: ") + col->Header, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
}

QString Num(double AValue)
{
    // General format, up to 15 significant digits, "." and no grouping.
    QString s = QLocale::c().toString(AValue, 'g', 15);
    if (s.contains(u'e')) {
        // 1e-05 -> 1E-5
        const int e = s.indexOf(u'e');
        // The exponent loses its plus sign and leading zeros: 1e+20 gives mantissa 1 and exponent
        // 20, written as 1E20.
        QString mant = s.left(e);
        QString exp = s.mid(e + 1);
        const bool neg = exp.startsWith(u'-');
        exp.remove(0, (exp.startsWith(u'-') || exp.startsWith(u'+')) ? 1 : 0);
        while (exp.size() > 1 && exp.startsWith(u'0'))
            exp.remove(0, 1);
        s = mant + u'E' + (neg ? QStringLiteral("-") : QString()) + exp;
    }
    return s;
}

// 14 is the length of the key DETECTOR NAME:, so the cut fits a line that begins with the key.
QString DetectorLine(const QStringList &ALines)
{
    const int i = KeyLine(ALines, QStringLiteral("DETECTOR NAME:"));
    return i < 0 ? QString() : ALines[i].mid(14);
}

// The first part of an export line: well, position and depth, then the row's values.
QStringList ExportFields(const TqmGeoProbeDataFile &AFile, int ARow, int ADepthColumn, double AX, double AY,
                         const QString &AWellID)
{
    // Both indexes must be in range, as nothing checks them here. The depth is written twice, as Z
    // and again at its own place among the row's values, which keeps the fields in step with the
    // titles.
    const std::vector<double> &row = AFile.Values[size_t(ARow)];
    QStringList f{AWellID, Num(AX), Num(AY), Num(row[size_t(ADepthColumn)])};
    for (double v : row)
        f << Num(v);
    return f;
}

// The depth column of a data file, or -1 after telling the user.
int DepthColumn(const TqmGeoProbeDataFile &AFile, const char *AHeader, const char *AKind)
{
    const int z = AFile.GetColIndex(QString::fromLatin1(AHeader));
    if (z < 0)
        AskUser(QStringLiteral("Could not find depth in %1 file: ").arg(QLatin1String(AKind)) + AFile.FileName,
                TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    return z;
}

bool CheckExtension(const QString &AFileName, const char *AExt)
{
    if (QFileInfo(AFileName).suffix().compare(QLatin1String(AExt), Qt::CaseInsensitive) == 0)
        return true;
    AskUser(QStringLiteral("Invalid GeoProbe data file: ") + AFileName, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    return false;
}

// Log start and end times and the end depth (token ADepthToken of its line).
void ReadTimesAndDepth(const QStringList &ALines, int ADepthToken, const QString &AFileName, QDateTime &ATimeStart,
                       QDateTime &ATimeEnd, double &ADepthMeters)
{
    const int ts = KeyLine(ALines, QStringLiteral("LOG START TIME:"));
    const int te = KeyLine(ALines, QStringLiteral("LOG END TIME:"));
    ATimeStart = ts >= 0 ? GeoProbeTime(ALines[ts]) : QDateTime();
    ATimeEnd = te >= 0 ? GeoProbeTime(ALines[te]) : QDateTime();
    ADepthMeters = DepthFrom(ALines, ADepthToken);
    // Zero is DepthFrom's mark for no usable value, so a line that really says 0 brings the
    // warning too.
    if (ADepthMeters == 0)
        AskUser(QStringLiteral("LOG END DEPTH is missing in file: ") + AFileName, TMsgDlgType::mtWarning,
                {TMsgDlgBtn::mbOK});
}

} // namespace

// Takes ownership: the column must come from new, and the caller must not delete it.
int TqmGPColumns::Add(TqmGPColumn *AColumn)
{
    FItems.emplace_back(AColumn);
    return int(FItems.size()) - 1;
}

// The list owns the returned column. The pointer survives later additions, because only the list's
// own pointers move, and it ends with Clear.
TqmGPColumn *TqmGPColumns::AddNew(const QString &AHeader, const QString &ALogType, const QString &ALogName,
                                  const QString &ALogUnit, const QString &ALogDesc)
{
    auto *c = new TqmGPColumn{AHeader, ALogType, ALogName, ALogUnit, ALogDesc};
    Add(c);
    return c;
}

// Earlier rows and columns are dropped before the new file is looked for, so a missing file leaves
// the table empty with an empty FileName. TqmGeoProbeINF::Open tests that name to learn whether
// the table was there.
void TqmGeoProbeDataFile::Open(const QString &AFileName, bool AFirstLineIsHeader)
{
    Values.clear();
    Columns.Clear();
    Count = 0;
    FileName.clear();
    if (!QFileInfo::exists(AFileName))
        return;
    FileName = AFileName;
    QStringList lines = ReadLines(AFileName);
    if (AFirstLineIsHeader && !lines.isEmpty())
        HeaderString = lines.takeFirst();
    Count = int(lines.size());
    int nCols = 0;
    for (int i = 0; i < Count; ++i) {
        QStringList fields = lines[i].split(u'\t');
        if (!fields.isEmpty() && fields.last().isEmpty())
            fields.removeLast();
        // The first line alone sets the width. Values becomes a full block of zeros, so a short
        // later line can still be indexed by every column, and surplus fields are dropped.
        if (i == 0) {
            nCols = int(fields.size());
            Values.assign(size_t(Count), std::vector<double>(size_t(nCols), 0.0));
            for (int c = 0; c < nCols; ++c)
                Columns.AddNew({}, {}, {}, {}, {});
        }
        for (int j = 0; j < fields.size() && j < nCols; ++j) {
            // n/a keeps the stored 0 and goes on to the next field, while other text that is no
            // number ends the row. In five columns, 1.5, n/a, 3, x, 7 is kept as 1.5, 0, 3, 0, 0.
            if (fields[j] == QLatin1String("n/a"))
                continue;
            double v = 0;
            if (!ToNumber(fields[j], v))
                break;
            Values[size_t(i)][size_t(j)] = v;
        }
    }
}

int TqmGeoProbeDataFile::GetColIndex(const QString &AHeader) const
{
    for (int c = 0; c < Columns.Count(); ++c)
        if (Columns.Items(c)->Header.compare(AHeader, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// Names the columns that Open has made and adds none: surplus names are dropped, and surplus
// columns keep the header they had.
void NameGeoProbeColumns(TqmGeoProbeDataFile &AFile, const QString &AHeader, QChar ASeparator, bool ARemoveDots,
                         bool ABlankRuns)
{
    const QStringList names = ABlankRuns ? Tokens(AHeader) : AHeader.split(ASeparator);
    int col = 0;
    for (QString p : names) {
        // Split at the opening bracket, (FT) (C MIN) gives an empty piece, then FT) and C MIN),
        // which are cleaned to FT and C_MIN. With dots removed, Temp. Min (deg C) becomes
        // Temp_Min_deg_C, the spelling the type table uses.
        p.remove(u'(');
        p.remove(u')');
        if (ARemoveDots)
            p.remove(u'.');
        p = p.trimmed();
        p.replace(u' ', u'_');
        // The empty piece before the first bracket must not use up a column, or the names after it
        // would land one column too far right.
        if (p.isEmpty())
            continue;
        if (col < AFile.Columns.Count())
            AFile.Columns.Items(col)->Header = p;
        ++col;
    }
}

// Tokens are taken by position: month name in 4, day in 5, year in 6 and time in 7. A line with
// fewer than eight tokens gives a null time.
QDateTime GeoProbeTime(const QString &ALine)
{
    static const char *months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    const QStringList t = Tokens(ALine);
    if (t.size() < 8)
        return {};
    int month = 1;
    for (int m = 0; m < 12; ++m)
        if (t[4].compare(QLatin1String(months[m]), Qt::CaseInsensitive) == 0)
            month = m + 1;
    const QDate d(t[6].toInt(), month, t[5].toInt());
    // Hours are characters 0 and 1, minutes 3 and 4, so the hour needs two digits, as in 09:25.
    // Seconds in the text are ignored.
    const QTime tm(t[7].mid(0, 2).toInt(), t[7].mid(3, 2).toInt());
    if (!d.isValid() || !tm.isValid())
        return {};
    return QDateTime(d, tm);
}

void TqmGeoProbeINF::Open(const QString &AFileName)
{
    if (!CheckExtension(AFileName, "inf"))
        return;
    FileName = AFileName;
    const QStringList lines = ReadLines(AFileName);
    const QFileInfo fi(AFileName);
    // Only the last suffix is cut, so site.1.inf leads to site.1.dat and site.1.gas in the same
    // folder.
    const QString base = fi.absolutePath() + u'/' + fi.completeBaseName();
    DataFileDAT.Open(base + QStringLiteral(".dat"), false);
    DataFileGAS.Open(base + QStringLiteral(".gas"), false);
    const int di = KeyLine(lines, QStringLiteral("DATA FILE FORMAT:"));
    DataFileDAT.HeaderString =
        (di >= 0 && di + 1 < lines.size()) ? lines[di + 1] : QStringLiteral("(FT) (C MIN) (C MAX) (M) (M/MIN)");
    NameGeoProbeColumns(DataFileDAT, DataFileDAT.HeaderString, u'(', false, false);
    const int gi = KeyLine(lines, QStringLiteral("GAS FILE FORMAT:"));
    DataFileGAS.HeaderString = (gi >= 0 && gi + 1 < lines.size()) ? lines[gi + 1] : QString();
    NameGeoProbeColumns(DataFileGAS, DataFileGAS.HeaderString, u' ', false, true);
    if (!DataFileDAT.FileName.isEmpty())
        TypeColumns(DataFileDAT, kInfTypes, true);
    const int dn = KeyLine(lines, QStringLiteral("DETECTOR NAME:"));
    if (!DataFileGAS.FileName.isEmpty() && dn >= 0) {
        const QStringList det = Tokens(DetectorLine(lines));
        // Each detector owns two neighbouring columns: k = 0 takes 0 and 1, k = 1 takes 2 and 3.
        // Columns beyond the last detector get no log name here.
        for (int k = 0; k < det.size(); ++k)
            for (int c = 2 * k; c <= 2 * k + 1; ++c) {
                if (c >= DataFileGAS.Columns.Count())
                    break;
                TqmGPColumn *col = DataFileGAS.Columns.Items(c);
                col->LogType = det[k];
                // The detector's name replaces the header's first two characters: with detector
                // PID, A_MIN gives PID_MIN.
                col->LogName = det[k] + u'_' + col->Header.mid(2);
                col->LogUnit.clear();
                col->LogDesc.clear();
            }
    }
    ReadTimesAndDepth(lines, 5, AFileName, TimeStart, TimeEnd, DepthMeters);
}

// The order, fixed fields, then .dat, then .gas columns, must stay the same as in
// AddExportLinesCSV.
void TqmGeoProbeINF::AddExportHeaderCSV(QStringList &AStringList) const
{
    QString s = QStringLiteral("ID;X;Y;Z;");
    QStringList names;
    for (int c = 0; c < DataFileDAT.Columns.Count(); ++c)
        names << DataFileDAT.Columns.Items(c)->LogName;
    for (int c = 0; c < DataFileGAS.Columns.Count(); ++c)
        names << DataFileGAS.Columns.Items(c)->LogName;
    AStringList << s + names.join(u';');
}

void TqmGeoProbeINF::AddExportLinesCSV(QStringList &AStringList, double AX, double AY, const QString &AWellID) const
{
    const int z = DepthColumn(DataFileDAT, "M", "dat");
    if (z < 0)
        return;
    // The .dat table decides how many lines are written. Gas rows are paired with it by row index,
    // not by depth.
    for (int r = 0; r < DataFileDAT.Count; ++r) {
        QString line = ExportFields(DataFileDAT, r, z, AX, AY, AWellID).join(u';');
        if (DataFileGAS.Columns.Count() > 0) {
            line += u';';
            if (r < DataFileGAS.Count) {
                QStringList g;
                for (double v : DataFileGAS.Values[size_t(r)])
                    g << Num(v);
                line += g.join(u';');
            }
        }
        AStringList << line;
    }
}

void TqmGeoProbeNFO::Open(const QString &AFileName)
{
    if (!CheckExtension(AFileName, "nfo"))
        return;
    FileName = AFileName;
    const QStringList lines = ReadLines(AFileName);
    const QFileInfo fi(AFileName);
    DataFileMIP.Open(fi.absolutePath() + u'/' + fi.completeBaseName() + QStringLiteral(".mip"), true);
    NameGeoProbeColumns(DataFileMIP, DataFileMIP.HeaderString, u'\t', true, false);
    // Unknown headers are not reported here, because detector columns are not in the table and get
    // their type further down.
    TypeColumns(DataFileMIP, kNfoTypes, false);
    if (KeyLine(lines, QStringLiteral("DETECTOR NAME:")) >= 0) {
        const QStringList det = Tokens(DetectorLine(lines));
        for (int n = 0; n < det.size(); ++n) {
            QString name = det[n];
            name.remove(u'(');
            name.remove(u')');
            for (const char *suffix : {"_Min", "_Max"}) {
                // For the second detector, named FID, and _Max, the prefix is Detector_2_Max and
                // the log name becomes FID_MAX. Only the start of the header is compared, so it
                // may carry more text. The suffix in the prefix keeps detector 1 from matching
                // Detector_10.
                const QString prefix = QStringLiteral("Detector_") + QString::number(n + 1) + QLatin1String(suffix);
                for (int c = 0; c < DataFileMIP.Columns.Count(); ++c) {
                    TqmGPColumn *col = DataFileMIP.Columns.Items(c);
                    if (col->Header.left(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0) {
                        // The old header is lost here, and a detector's minimum and maximum
                        // columns now share one, so only LogName tells them apart.
                        col->Header = col->LogType = name;
                        col->LogName = name + QString::fromLatin1(suffix).toUpper();
                        col->LogUnit.clear();
                        col->LogDesc.clear();
                        break;
                    }
                }
            }
        }
    }
    ReadTimesAndDepth(lines, 3, AFileName, TimeStart, TimeEnd, DepthMeters);
}

void TqmGeoProbeNFO::AddExportHeaderCSV(QStringList &AStringList) const
{
    QStringList names;
    for (int c = 0; c < DataFileMIP.Columns.Count(); ++c)
        names << DataFileMIP.Columns.Items(c)->LogName;
    AStringList << QStringLiteral("ID;X;Y;Z;") + names.join(u';');
}

void TqmGeoProbeNFO::AddExportLinesCSV(QStringList &AStringList, double AX, double AY, const QString &AWellID) const
{
    const int z = DepthColumn(DataFileMIP, "Depth_m", "mip");
    if (z < 0)
        return;
    for (int r = 0; r < DataFileMIP.Count; ++r)
        AStringList << ExportFields(DataFileMIP, r, z, AX, AY, AWellID).join(u';');
}
