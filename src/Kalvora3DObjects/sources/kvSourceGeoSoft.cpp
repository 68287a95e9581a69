/*
 * Converts text files and drawings into files that can be opened, and reuses a converted file as
 * long as it exists. For the two XYZ sources, SetOpen looks for the database named by DBFileName;
 * if it is missing, the text is read into a semicolon-separated rows file, buildDatabase makes the
 * database from that, and TekKvSourceADO::SetOpen takes over. SetupConnection points a connection
 * at the result. The DXF source runs an external program instead and holds nothing open. Results
 * are built under temporary names and renamed last, because existence is the sign of a finished
 * conversion.
 */
#include "kvSourceGeoSoft.h"

#include "kvAnsiCodec.h"
#include "kvConvertedFiles.h"
#include "kvDatabaseUtils.h"
#include "kvSourceASCII.h"
#include "kvSqlConnection.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmProgress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace kv::sources;

namespace {

// Column types are plain strings that are compared whole and passed on to the table creation, so
// the leading blank belongs to them.
const QString tGeoSoftInteger = QStringLiteral(" INTEGER");
const QString tGeoSoftDouble = QStringLiteral(" DOUBLE");

void geoSoftInfo(const QString &AText)
{
    AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

QString dashWarning(const QString &APath)
{
    return QStringLiteral("GeoSoft XYZ filename can not contain dash (\"-\") and space (\" \")\n") + APath;
}

// A GeoSoft value as it is stored: "*" is missing, quote characters go.
QString cleanValue(const QString &AValue)
{
    // The asterisk means missing only when it is the whole value; "*12" is kept as it stands.
    if (AValue == QLatin1String("*"))
        return {};
    QString v = AValue;
    v.remove(QLatin1Char('\''));
    v.remove(QLatin1Char('"'));
    return v;
}

// The type of a GeoSoft column after one more value: floating-point numbers
// with "." (and missing values) keep it " DOUBLE", anything else makes it text.
QString narrow(const QString &ACurrent, const QString &AValue)
{
    // A missing value tells nothing about the type, so a column with no values at all stays a
    // double column.
    if (AValue.isEmpty())
        return ACurrent;
    // An integer type is judged as if it were double. The converters pass data columns only, which
    // start as double; the index column at position 0 is left out and keeps its integer type.
    return TKalvoraASCIIFileUtils::NarrowType(ACurrent == tGeoSoftInteger ? tGeoSoftDouble : ACurrent, AValue,
                                              QLatin1Char('.'));
}

// What the top of the file tells about its columns. Both GeoSoft converters demand as many values
// in a data line as there are names here, and put a LINE column before them when lineRecords is
// set.
struct TGeoSoftHeader
{
    QStringList names;        // as written in the file
    bool lineRecords = false; // the first data line is a line record
};

// Header of GeoSoft XYZ lines: comment lines up to the first other line; the
// names are the line before the last "/=" line, without its first character.
TGeoSoftHeader readHeader(const QStringList &ALines)
{
    static const char *const words[] = {"Line", "Base", "Tie", "Test", "Trend", "Special", "Random"};
    TGeoSoftHeader h;
    QString prev;
    for (const QString &line : ALines) {
        // A blank line has no slash either, so it ends the header like a data line does.
        if (!line.startsWith(QLatin1Char('/'))) {
            for (const char *w : words)
                if (line.startsWith(QLatin1String(w)))
                    h.lineRecords = true;
            break;
        }
        // With "/ X Y Z" followed by "/=====", prev holds "/ X Y Z", and cutting the slash leaves
        // X, Y and Z as names. A later "/=" line replaces names found earlier.
        if (line.startsWith(QLatin1String("/=")) && !prev.isEmpty())
            h.names = SplitAtBlanks(prev.mid(1), false);
        prev = line;
    }
    return h;
}

// The header lines of a file: its leading comment lines and the first other line.
bool readHeaderLines(QFile &AFile, QStringList &ALines)
{
    // Stops early so that a long survey file is not loaded just for its names. The first line
    // without a slash is still added to ALines, because readHeader needs it to see whether the
    // data begin with a line record.
    while (!AFile.atEnd()) {
        QByteArray raw = AFile.readLine();
        if (AFile.error() != QFileDevice::NoError)
            throw ESourceError(AFile.errorString());
        // Removes both characters of a Windows line end, which would otherwise stick to the last
        // name or value.
        while (raw.endsWith('\n') || raw.endsWith('\r'))
            raw.chop(1);
        const QString line = kv::fromAnsi(raw);
        ALines << line;
        if (!line.startsWith(QLatin1Char('/')))
            break;
    }
    return true;
}

// Writes semicolon-separated rows through a buffer.
class TRowWriter
{
public:
    // Creates the file or empties an existing one. Close must be called after the last row:
    // nothing flushes the buffer on destruction, so the rows still waiting in it would not reach
    // the file.
    explicit TRowWriter(const QString &APath) : FFile(APath)
    {
        if (!FFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw ESourceError(QStringLiteral("Cannot create %1: %2").arg(APath, FFile.errorString()));
    }
    void Write(const QStringList &ARow)
    {
        // Values are joined without quoting or escaping, which is why the converters run
        // checkNoSemicolon before they write a data row.
        FBuffer += ARow.join(QLatin1Char(';')).toUtf8();
        FBuffer += '\n';
        // The buffer goes out once it exceeds 1,048,576 bytes, which spares a file write for each
        // short row.
        if (FBuffer.size() > (1 << 20))
            Flush();
    }
    void Flush()
    {
        // A write that takes fewer bytes than offered counts as failed too, since the rows file
        // would be cut off.
        if (FFile.write(FBuffer) != FBuffer.size())
            throw ESourceError(QStringLiteral("Cannot write %1: %2").arg(FFile.fileName(), FFile.errorString()));
        FBuffer.clear();
    }
    void Close()
    {
        Flush();
        FFile.close();
    }

private:
    QFile FFile;
    QByteArray FBuffer;
};

// A semicolon inside a value would split it in two and shift the rest of the row by one column:
// "1;2" and "3" would read as three values. The conversion is stopped instead. ALine counts from
// one and is meant for the message.
void checkNoSemicolon(const QStringList &AValues, qint64 ALine)
{
    for (const QString &v : AValues)
        if (v.contains(QLatin1Char(';')))
            throw ESourceError(
                QStringLiteral("The value %1 in line %2 holds a semicolon, which cannot be stored.").arg(v).arg(ALine));
}

// Makes the database ADatabase from the rows file: a temporary database is
// filled and renamed into place. Raises on errors (nothing is left then).
void buildDatabase(const QString &ADatabase, const QString &ACSV, const QStringList &ANames, const QStringList &ATypes)
{
    // Expects ACSV in the same folder as ADatabase, because the import is given one folder for
    // both and just the stem of the rows file. ANames and ATypes must run parallel, one type for
    // each column in the order of the rows.
    const QFileInfo fi(ADatabase);
    const QString folder = fi.absolutePath() + QLatin1Char('/');
    const QString tmpName = QFileInfo(TemporaryNameFor(ADatabase)).fileName();
    const QString csvStem = QFileInfo(ACSV).completeBaseName();
    try {
        TKalvoraDatabaseUtils::CreateAccessDatabase(folder, tmpName);
        TKalvoraDatabaseUtils::CreateTableInAccessDatabase(folder, tmpName, QStringLiteral("Table1"), ANames, ATypes,
                                                           false, false);
        TKalvoraDatabaseUtils::ImportCSVFileToAccess(folder, csvStem, tmpName, QStringLiteral("Table1"),
                                                     QStringLiteral(";"), QStringLiteral("."), ATypes);
    } catch (...) {
        // A partly filled database is of no use, so it goes together with the rows file; the
        // exception travels on to the converter, which tells the user.
        QFile::remove(folder + tmpName);
        QFile::remove(ACSV);
        throw;
    }
    // After the import the rows file has served its purpose, so it is deleted whether or not the
    // rename below succeeds.
    QFile::remove(ACSV);
    // The final name appears only now, when the table is complete. SetOpen takes a file of that
    // name as a finished conversion.
    if (!CommitConvertedFile(folder + tmpName, ADatabase))
        throw ESourceError(QStringLiteral("Cannot store %1").arg(ADatabase));
}

// Opens the converted database as the ADO sources do.
void setupSqlite(TSqlConnection &AConnection, const QString &ADatabase, bool AReadOnly, const QString &ASource)
{
    // SQLite creates a missing file when it opens one for writing, which would give an empty
    // database without Table1. The check turns that into a clear message, which names the source
    // file when there is no database name.
    if (ADatabase.isEmpty() || !QFileInfo::exists(ADatabase))
        throw ESQLError(QStringLiteral("Could not find file '%1'.").arg(ADatabase.isEmpty() ? ASource : ADatabase));
    // The file is an SQLite database in spite of its .mdb ending, so the driver is set explicitly
    // and not derived from the name.
    AConnection.SetDriverName(QStringLiteral("QSQLITE"));
    AConnection.SetAccessSQL(true);
    AConnection.SetDatabaseName(ADatabase);
    AConnection.SetReadOnly(AReadOnly);
}

} // namespace

// ================================================================ GeoSoft XYZ

TekKvSourceGeoSoft::TekKvSourceGeoSoft()
{
    FSourceType = TekKvSourceType::stGeoSoft;
}

QString TekKvSourceGeoSoft::DBFileName() const
{
    // The name can be empty; SetOpen and setupSqlite both test for that before they use it.
    return ConvertedFileName(GetSource(), QStringLiteral(".mdb"));
}

QString TekKvSourceGeoSoft::GetConnectionString() const
{
    // SetupConnection does not use this text: it sets the driver and the file name itself.
    return QStringLiteral("Provider=Microsoft.Ace.OLEDB.12.0;Data Source=") + DBFileName();
}

QString TekKvSourceGeoSoft::ConnectFailureHint() const
{
    return ConvertedDatabaseConnectHint();
}

void TekKvSourceGeoSoft::SetupConnection(TSqlConnection &AConnection, bool AReadOnly)
{
    setupSqlite(AConnection, DBFileName(), AReadOnly, GetSource());
}

void TekKvSourceGeoSoft::SetSource(const QString &AValue)
{
    // The name is stored before it is checked, so a dash or a blank brings a message but does not
    // refuse the file.
    TekKvSourceADO::SetSource(AValue);
    if (FileNameHasDashOrBlank(AValue))
        AskUser(dashWarning(AValue), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
}

QString TekKvSourceGeoSoft::IndexColumn() const
{
    // The subtype must be set before the source is opened. It decides the name of the first column
    // here and the choice of converter in SetOpen, and an empty answer keeps the source closed.
    switch (FSourceSubType) {
    case TekKvSourceSubType::sstGeoSoft_WellLayers:
    case TekKvSourceSubType::sstGeoSoft_Logs: return QStringLiteral("LAYER_INDEX");
    case TekKvSourceSubType::sstGeoSoft_ODVLayers:
    case TekKvSourceSubType::sstGeoSoft_RawData: return QStringLiteral("MODEL_INDEX");
    default: return {};
    }
}

void TekKvSourceGeoSoft::ReadHeaderFromDatabase(const QString &ADatabase)
{
    // Uses a connection of its own, since FConnection is not connected yet at this point of
    // SetOpen. A failure is just logged and leaves FHeaderSL as it was, so missing column names do
    // not stop the opening.
    try {
        TSqlConnection c;
        c.SetDatabaseName(ADatabase);
        c.SetReadOnly(true);
        c.Open();
        FHeaderSL = c.GetFieldNames(TableName());
    } catch (const std::exception &e) {
        SourceLog(QStringLiteral("GeoSoft source: ") + QString::fromUtf8(e.what()));
    }
}

void TekKvSourceGeoSoft::SetOpen(bool AValue)
{
    if (!AValue) {
        TekKvSourceADO::SetOpen(false);
        return;
    }
    kv::TWaitCursor wait;
    // With a live connection there is nothing to convert, and the database in use is left alone.
    if (FConnection->Connected()) {
        FIsOpen = true;
        return;
    }
    const QString db = DBFileName();
    // Cleared first so that the early returns below leave the source marked as closed.
    FIsOpen = false;
    if (db.isEmpty() || IndexColumn().isEmpty())
        return;
    // Existence is the one test made here; a database that is present is used without reading the
    // text again.
    if (!QFileInfo::exists(db)) {
        // The two converters differ in numbering: well layers count from 1 within each well, the
        // other subtypes from 0 through the whole file.
        const bool ok =
            FSourceSubType == TekKvSourceSubType::sstGeoSoft_WellLayers ? ConvertWellLayers(db) : ConvertLineData(db);
        if (!ok)
            return;
    } else if (FHeaderSL.isEmpty()) {
        // The conversion fills FHeaderSL, so it is still empty when the database was made by
        // another source object or in an earlier run.
        ReadHeaderFromDatabase(db);
    }
    TekKvSourceADO::SetOpen(true);
}

// Reads the header lines first and then goes through the file again row by row, so the whole text
// is never held in memory. A column's type is known only after its last value, while the table
// needs the types when it is created. The rows therefore go to a file first, and the database is
// built from that afterwards.
bool TekKvSourceGeoSoft::ConvertLineData(const QString &ADatabase)
{
    const QString file = GetSource();
    QFile in(file);
    // QFileInfo gives size 0 for a missing file as well, so both cases end with this message.
    if (QFileInfo(file).size() == 0) {
        geoSoftInfo(QStringLiteral("Nothing to read!"));
        return false;
    }
    QStringList headerLines;
    try {
        if (!in.open(QIODevice::ReadOnly))
            throw ESourceError(in.errorString());
        readHeaderLines(in, headerLines);
    } catch (const std::exception &e) {
        geoSoftInfo(QStringLiteral("Cannot read header section of file ") + QString::fromUtf8(e.what()));
        return false;
    }
    const TGeoSoftHeader h = readHeader(headerLines);
    // The LINE column counts towards the limit but the index column does not: 255 names pass
    // without line records, 254 with them.
    if (h.names.isEmpty() || h.names.size() + (h.lineRecords ? 1 : 0) > 255) {
        SourceLog(QStringLiteral("GeoSoft source: no column names, or more than 255 columns, in ") + file);
        return false;
    }
    // The order is index, LINE if there are line records, then the names of the file. The rows
    // below are put together in the same order, and types has one entry for each of these columns.
    QStringList header{IndexColumn()};
    if (h.lineRecords)
        header << QStringLiteral("LINE");
    for (const QString &n : h.names)
        header << CleanColumnName(n, false);
    // Each column starts as double and is narrowed to text by the first value that does not fit.
    // This holds for LINE too, so a label that is no number makes that column text.
    QStringList types(header.size(), tGeoSoftDouble);
    types[0] = tGeoSoftInteger;

    const QString csv = QFileInfo(ADatabase).absolutePath() + QStringLiteral("/tmp.csv");
    fProgress->Initialize(QStringLiteral("Reading data from ") + file, 100, 1, true, false);
    // Hides the progress display on every way out of the method, including the return after an
    // error.
    struct HideProgress
    {
        ~HideProgress() { fProgress->Hide(); }
    } hide;
    try {
        // The header pass has already read past the first data line, so reading starts again at
        // the top.
        in.seek(0);
        // At least 1, because the size is the divisor of the percentage.
        const qint64 size = std::max<qint64>(1, in.size());
        TRowWriter out(csv);
        out.Write(header);
        qint64 lineNo = 0, rowNo = 0;
        int shown = -1;
        QString label;
        while (!in.atEnd()) {
            QByteArray raw = in.readLine();
            if (in.error() != QFileDevice::NoError)
                throw ESourceError(in.errorString());
            ++lineNo;
            // At position 500 of 2000 bytes this is 25. The display is updated only when the whole
            // number changes, and the start value of -1 makes the first line count as a change.
            const int pct = int(std::lround(100.0 * double(in.pos()) / double(size)));
            if (pct != shown) {
                shown = pct;
                fProgress->Update(pct);
            }
            while (raw.endsWith('\n') || raw.endsWith('\r'))
                raw.chop(1);
            const QString line = kv::fromAnsi(raw);
            // Comments and blank lines may stand among the data. They are counted in lineNo before
            // they are skipped, so the number in an error message matches the file.
            if (line.startsWith(QLatin1Char('/')) || line.trimmed().isEmpty())
                continue;
            // A line record makes no row; its label is repeated in the rows that follow until the
            // next record.
            if (TKalvoraASCIIFileUtils::IsLineRecord(line)) {
                label = TKalvoraASCIIFileUtils::LineRecordLabel(line);
                continue;
            }
            const QStringList values = SplitAtBlanks(line, false);
            // With too few or too many values it is unclear which column each belongs to, so the
            // whole conversion is given up.
            if (values.size() != h.names.size())
                throw ESourceError(QStringLiteral("The number of column names, does not match the number of values "
                                                  "in data line: %1. ")
                                       .arg(lineNo));
            // The index starts at 0 and runs on across line records, so it is unique within the
            // table.
            QStringList row{QString::number(rowNo++)};
            if (h.lineRecords)
                row << label;
            for (const QString &v : values)
                row << cleanValue(v);
            checkNoSemicolon(row, lineNo);
            // Looks at the cleaned values, since those are what gets stored. Starting at 1 skips
            // the index column.
            for (qsizetype k = 1; k < row.size(); ++k)
                types[k] = narrow(types[k], row[k]);
            out.Write(row);
        }
        // The import reads the rows from disk, so the buffer has to be written out and the file
        // closed first.
        out.Close();
        buildDatabase(ADatabase, csv, header, types);
    } catch (const std::exception &e) {
        QFile::remove(csv);
        // A database left under this name would be taken as a finished conversion at the next
        // opening.
        QFile::remove(ADatabase);
        AskUser(QStringLiteral("Cannot read datasection of file! ") + QString::fromUtf8(e.what()), TMsgDlgType::mtError,
                {TMsgDlgBtn::mbOK});
        TekKvSourceADO::SetOpen(false);
        return false;
    }
    // Set only after success, so the list describes a table that exists.
    FHeaderSL = header;
    return true;
}

// Works on the whole text in memory and numbers the layers of each well from 1. A new well is
// recognised by a line record or, in files without them, by a change in the column named Line.
bool TekKvSourceGeoSoft::ConvertWellLayers(const QString &ADatabase)
{
    const QString file = GetSource();
    QStringList lines;
    QString err;
    if (!ReadAnsiLines(file, lines, &err)) {
        geoSoftInfo(QStringLiteral("Cannot read header section of file ") + err);
        return false;
    }
    if (lines.isEmpty()) {
        geoSoftInfo(QStringLiteral("Nothing to read!"));
        return false;
    }
    const TGeoSoftHeader h = readHeader(lines);
    if (h.names.isEmpty() || h.names.size() + (h.lineRecords ? 1 : 0) > 255) {
        SourceLog(QStringLiteral("GeoSoft source: no column names, or more than 255 columns, in ") + file);
        return false;
    }
    // Position of the Line column among the values of a data line, or -1 without one; the first
    // match counts.
    int lineCol = -1;
    for (int i = 0; i < h.names.size(); ++i)
        if (h.names[i].compare(QLatin1String("Line"), Qt::CaseInsensitive) == 0) {
            lineCol = i;
            break;
        }
    // Without records and without the column nothing tells where one well ends and the next
    // begins, so the layers cannot be numbered.
    if (!h.lineRecords && lineCol < 0) {
        geoSoftInfo(QStringLiteral("Line Info is missing in file"));
        return false;
    }
    QStringList header{IndexColumn()};
    if (h.lineRecords)
        header << QStringLiteral("LINE");
    for (const QString &n : h.names)
        header << CleanColumnName(n, false);
    QStringList types(header.size(), tGeoSoftDouble);
    types[0] = tGeoSoftInteger;
    const QString csv = QFileInfo(ADatabase).absolutePath() + QStringLiteral("/tmp.csv");
    try {
        TRowWriter out(csv);
        out.Write(header);
        int counter = 1;
        QString label, previous;
        bool first = true;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString &line = lines[i];
            if (line.startsWith(QLatin1Char('/')) || line.trimmed().isEmpty())
                continue;
            // A line that begins with "line" in upper or lower case starts a new well, so the
            // numbering goes back to 1 even if the label is the same as before.
            if (line.toUpper().startsWith(QLatin1String("LINE"))) {
                label = TKalvoraASCIIFileUtils::LineRecordLabel(line);
                counter = 1;
                continue;
            }
            const QStringList values = SplitAtBlanks(line, false);
            if (values.size() != h.names.size())
                throw ESourceError(QStringLiteral("The number of column names, does not match the number of values "
                                                  "in data line: %1. ")
                                       .arg(i + 1));
            // Compares with the row before only, so the layers of a well must stand together:
            // wells A, A, B, A get the indexes 1, 2, 1, 1.
            if (!h.lineRecords) {
                const QString well = values[lineCol];
                if (first || well != previous)
                    counter = 1;
                previous = well;
                first = false;
            }
            QStringList row{QString::number(counter++)};
            if (h.lineRecords)
                row << label;
            for (const QString &v : values)
                row << cleanValue(v);
            checkNoSemicolon(row, i + 1);
            for (qsizetype k = 1; k < row.size(); ++k)
                types[k] = narrow(types[k], row[k]);
            out.Write(row);
        }
        out.Close();
        buildDatabase(ADatabase, csv, header, types);
    } catch (const std::exception &e) {
        QFile::remove(csv);
        AskUser(QStringLiteral("Cannot read datasection of file! ") + QString::fromUtf8(e.what()), TMsgDlgType::mtError,
                {TMsgDlgBtn::mbOK});
        return false;
    }
    FHeaderSL = header;
    return true;
}

// ================================================================ ERT XYZ

TekKvSourceERTXYZ::TekKvSourceERTXYZ()
{
    FSourceType = TekKvSourceType::stERTXYZ;
}

QString TekKvSourceERTXYZ::DBFileName() const
{
    return ConvertedFileName(GetSource(), QStringLiteral(".mdb"));
}

QString TekKvSourceERTXYZ::GetConnectionString() const
{
    return QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=") + DBFileName();
}

QString TekKvSourceERTXYZ::ConnectFailureHint() const
{
    return ConvertedDatabaseConnectHint();
}

void TekKvSourceERTXYZ::SetupConnection(TSqlConnection &AConnection, bool AReadOnly)
{
    setupSqlite(AConnection, DBFileName(), AReadOnly, GetSource());
}

void TekKvSourceERTXYZ::SetSource(const QString &AValue)
{
    TekKvSourceADO::SetSource(AValue);
    // As with GeoSoft files this is just a notice; the name has already been stored.
    if (FileNameHasDashOrBlank(AValue))
        geoSoftInfo(dashWarning(AValue));
}

bool TekKvSourceERTXYZ::ShowEditor(const TekKvSourceSubTypeSet &)
{
    // Offers a new path only when the present one is not an existing file. The answer is false in
    // every case, also after a new file has been chosen.
    if (!QFileInfo(GetSource()).isFile()
        && AskUser(GetSource() + QStringLiteral(" does not exist, do you want to change the path?"),
                   TMsgDlgType::mtInformation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
               == TModalResult::mrYes) {
        TFileNameQuestion q;
        q.Title = QStringLiteral("Open");
        q.NameFilters = {QStringLiteral("ERT XYZ files (*.xyz)"), QStringLiteral("All files (*)")};
        if (AskFileName(q))
            SetSource(q.FileName);
    }
    return false;
}

void TekKvSourceERTXYZ::SetOpen(bool AValue)
{
    if (!AValue) {
        TekKvSourceADO::SetOpen(false);
        return;
    }
    kv::TWaitCursor wait;
    if (FConnection->Connected()) {
        FIsOpen = true;
        return;
    }
    FIsOpen = false;
    const QString db = DBFileName();
    if (db.isEmpty())
        return;
    // The conversion runs only when there is no database yet, and the source stays closed if it
    // fails.
    if (!QFileInfo::exists(db) && !Convert(db))
        return;
    TekKvSourceADO::SetOpen(true);
}

// Comment lines come first, then one block of data, and the next comment line ends the reading.
// Unlike the GeoSoft converters this one does not look at the values to find the types.
bool TekKvSourceERTXYZ::Convert(const QString &ADatabase)
{
    const QString file = GetSource();
    const QString csv = QFileInfo(ADatabase).absolutePath() + QStringLiteral("/ertxyz.csv");
    QFile::remove(csv);
    QFile in(file);
    if (QFileInfo(file).size() == 0 || !in.open(QIODevice::ReadOnly)) {
        geoSoftInfo(QFileInfo(file).absoluteFilePath() + QStringLiteral(" is missing or empty!"));
        return false;
    }
    QStringList names, types;
    try {
        TRowWriter out(csv);
        QString namesLine;
        // A blank line among the data is an error, while blank lines at the end are allowed. The
        // blank is therefore just noted, and the error is raised when another data line follows
        // it.
        bool inData = false, pendingEmpty = false;
        qint64 lineNo = 0, rowNo = 0;
        while (!in.atEnd()) {
            QByteArray raw = in.readLine();
            if (in.error() != QFileDevice::NoError)
                throw ESourceError(in.errorString());
            ++lineNo;
            while (raw.endsWith('\n') || raw.endsWith('\r'))
                raw.chop(1);
            const QString line = kv::fromAnsi(raw);
            if (line.startsWith(QLatin1Char('/'))) {
                if (inData)
                    break; // the data end at the next comment
                // Each comment line replaces the one before, so the names come from the last
                // comment above the data.
                namesLine = line;
                continue;
            }
            if (line.trimmed().isEmpty()) {
                if (inData)
                    pendingEmpty = true;
                continue;
            }
            if (!inData) {
                if (namesLine.isEmpty())
                    throw ESourceError(QStringLiteral("No line with column names before the data"));
                // The names follow the "/" (written with or without a blank).
                names = QStringList{QStringLiteral("Num")} + SplitAtBlanks(namesLine.mid(1), true, true);
                // The names are known at the first data line, so the header row is written here,
                // once, with Num in front of the names from the file.
                out.Write(names);
                inData = true;
            }
            if (pendingEmpty)
                throw ESourceError(QStringLiteral("Empty line among the data before line %1").arg(lineNo));
            const QStringList values = SplitAtBlanks(line, true, true);
            // Num is not in the file, hence the minus one: "/ X Y Z" gives four names, and a data
            // line must have three values.
            if (values.size() != names.size() - 1)
                throw ESourceError(QStringLiteral("There are %1 column names but %2 values in line %3")
                                       .arg(names.size() - 1)
                                       .arg(values.size())
                                       .arg(lineNo));
            checkNoSemicolon(values, lineNo);
            // Num starts at 1, whereas the index of GeoSoft line data starts at 0.
            out.Write(QStringList{QString::number(++rowNo)} + values);
        }
        out.Close();
        // Has to come before the types are set: without data the names are empty, and there would
        // be no first type to assign.
        if (!inData)
            throw ESourceError(QStringLiteral("No data found"));
        // Every column but Num becomes double, whatever the values look like.
        types = QStringList(names.size(), tGeoSoftDouble);
        types[0] = tGeoSoftInteger;
        buildDatabase(ADatabase, csv, names, types);
    } catch (const std::exception &e) {
        QFile::remove(csv);
        AskUser(QStringLiteral("Unable to read source with the chosen source settings. Error reported :\n")
                    + QString::fromUtf8(e.what()),
                TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
    return true;
}

// ================================================================ DXF

namespace {
// Shared by all DXF sources; while it is empty, MeshConverter answers the default path.
QString g_meshConverter;
}

TekKvSourceDXF::TekKvSourceDXF()
{
    FSourceType = TekKvSourceType::stDXF;
}

void TekKvSourceDXF::SetMeshConverter(const QString &APath)
{
    g_meshConverter = APath;
}

QString TekKvSourceDXF::MeshConverter()
{
    if (!g_meshConverter.isEmpty())
        return g_meshConverter;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("meshconv"));
}

QString TekKvSourceDXF::OBJFileName() const
{
    return ConvertedFileName(GetSource(), QStringLiteral(".obj"));
}

void TekKvSourceDXF::ConversionDXF(const QString &AText)
{
    Q_UNUSED(AText);
}

void TekKvSourceDXF::SetOpen(bool AValue)
{
    if (!AValue)
        return; // closing leaves the converted mesh as it is
    const QString obj = OBJFileName();
    if (obj.isEmpty()) {
        FIsOpen = false;
        return;
    }
    // Open means here just that the mesh file is there; no file or connection is held. An existing
    // mesh is used without running the converter.
    FIsOpen = QFileInfo::exists(obj) || Convert(obj);
}

// Runs the converter and waits for it to end, so the caller is blocked for the whole conversion.
bool TekKvSourceDXF::Convert(const QString &AObjFile)
{
    FConversionBool = false;
    // The converter writes "<output>.obj"; it writes under a temporary name first.
    const QString tmp = TemporaryNameFor(AObjFile);
    // Cuts the four characters of ".obj", because the converter adds them again: for "a.obj" it is
    // given "a". This relies on the temporary name keeping that ending.
    const QString tmpStem = tmp.left(tmp.size() - 4);
    QProcess p;
    p.setProgram(MeshConverter());
    p.setArguments({GetSource(), QStringLiteral("-c"), QStringLiteral("obj"), QStringLiteral("-o"), tmpStem});
    // With both channels merged, error messages of the converter arrive in the same stream as its
    // normal output.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start();
    if (!p.waitForStarted(30000)) {
        SourceLog(QStringLiteral("DXF source: ") + MeshConverter() + QStringLiteral(": ") + p.errorString());
        return false;
    }
    QByteArray pending;
    while (p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(100);
        pending += p.readAll();
        qsizetype nl;
        // Passes on complete lines only. From "ab", a newline and "cd", the line "ab" is handed
        // over and "cd" waits for the rest of its line.
        while ((nl = pending.indexOf('\n')) >= 0) {
            ConversionDXF(QString::fromLocal8Bit(pending.left(nl)));
            pending.remove(0, nl + 1);
        }
        if (FConversionBool) {
            p.kill();
            p.waitForFinished(5000);
            break;
        }
    }
    // The exit code means something only after a normal exit, and even a code of 0 is not enough
    // without the output file.
    const bool ok =
        !FConversionBool && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && QFileInfo::exists(tmp);
    if (!ok) {
        SourceLog(QStringLiteral("DXF source: converting %1 failed: %2")
                      .arg(GetSource(), QString::fromLocal8Bit(pending).trimmed()));
        // The converter may have written part of the mesh before it failed.
        QFile::remove(tmp);
        return false;
    }
    // The mesh gets its final name last, so the existence test in SetOpen does not find a
    // half-written one.
    return CommitConvertedFile(tmp, AObjFile);
}
