/*
 * Reads a well log text and offers it as a database table. ReadFile walks through the sections:
 * the well values and curve names go into fields, and the data section becomes a CSV file that
 * repeats the well name and position in each row. On connecting, loadCsv copies that file into an
 * SQLite database in memory. The sections must come in this order, since the data rows are built
 * from the fields filled before. The LAS file is read at each opening, but its data are not
 * converted again while the CSV file exists.
 */
#include "kvSourceLAS.h"

#include "dataset/kvCsvDataSet.h"
#include "kvAnsiCodec.h"
#include "kvConvertedFiles.h"
#include "kvSqlConnection.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmUtilsCSV.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sqlite3.h>

using namespace kv::sources;

namespace {

void error(const QString &AText)
{
    AskUser(AText, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
}

// Loads a semicolon-separated file (typed as its schema.ini says) into a
// table of an SQLite connection.
void loadCsv(TSqlConnection &c, const QString &AFile, const QString &ATable)
{
    TCsvFormat fmt;
    fmt.Delimiter = QLatin1Char(';');
    TCsvDataSet csv(AFile, fmt, true);
    QStringList cols, marks;
    // Types that are neither integer nor float become text. The binding of the values below makes
    // the same distinction and has to stay in step with it.
    for (const TFieldDef &d : csv.FieldDefs()) {
        QString type = QStringLiteral("TEXT");
        if (kv::fieldtypes::Integers.contains(d.DataType))
            type = QStringLiteral("INTEGER");
        else if (kv::fieldtypes::Floats.contains(d.DataType))
            type = QStringLiteral("REAL");
        cols << kv::sql::quoteIdentifier(d.Name) + QLatin1Char(' ') + type;
        marks << QStringLiteral("?");
    }
    c.ExecSQL(
        QStringLiteral("CREATE TABLE %1 (%2)").arg(kv::sql::quoteIdentifier(ATable), cols.join(QLatin1Char(','))));
    sqlite3 *db = c.SqliteHandle();
    const QByteArray ins = QStringLiteral("INSERT INTO %1 VALUES (%2)")
                               .arg(kv::sql::quoteIdentifier(ATable), marks.join(QLatin1Char(',')))
                               .toUtf8();
    // One statement is prepared and used again for each row, so SQLite parses the SQL once.
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, ins.constData(), -1, &st, nullptr) != SQLITE_OK)
        throw ESQLError(QString::fromUtf8(sqlite3_errmsg(db)));
    // Frees the statement when the function is left, also by an exception.
    struct Fin
    {
        sqlite3_stmt *s;
        ~Fin() { sqlite3_finalize(s); }
    } fin{st};
    // One transaction for all rows; otherwise SQLite would commit each insert by itself, which is
    // much slower.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    const int nf = csv.FieldCount();
    for (csv.First(); !csv.Eof(); csv.Next()) {
        // A statement that has been stepped must be reset before it takes new values. The old ones
        // need no clearing, as each column is bound again for every row.
        sqlite3_reset(st);
        for (int i = 0; i < nf; ++i) {
            if (csv.IsNull(i)) {
                // SQLite counts parameters from 1, the dataset its fields from 0.
                sqlite3_bind_null(st, i + 1);
                continue;
            }
            const TFieldType t = csv.FieldType(i);
            if (kv::fieldtypes::Integers.contains(t)) {
                sqlite3_bind_int64(st, i + 1, csv.AsLargeInt(i));
            } else if (kv::fieldtypes::Floats.contains(t)) {
                sqlite3_bind_double(st, i + 1, csv.AsFloat(i));
            } else {
                const QByteArray v = csv.AsString(i).toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the text, because v is gone before the
                // statement is stepped.
                sqlite3_bind_text(st, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
            }
        }
        if (sqlite3_step(st) != SQLITE_DONE) {
            // The message is fetched before the rollback, which would replace it with its own
            // result.
            const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw ESQLError(msg);
        }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

} // namespace

TekKvSourceLAS::TekKvSourceLAS()
{
    FSourceType = TekKvSourceType::stLasFile;
    FSourceSubType = TekKvSourceSubType::sstLasFile_ASCII;
}

TekKvSourceLAS::~TekKvSourceLAS() = default;

QString TekKvSourceLAS::CSVFileName() const
{
    return ConvertedFileName(GetSource(), QStringLiteral(".csv"));
}

QString TekKvSourceLAS::CSVTableName() const
{
    // The file name with its ending serves as the table name, and also as the section name in
    // schema.ini.
    return QFileInfo(CSVFileName()).fileName();
}

QString TekKvSourceLAS::GetConnectionString() const
{
    return QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=") + FolderPart(CSVFileName())
           + QStringLiteral(";User ID=;Password=;Persist Security Info=False;Extended Properties=Text;");
}

void TekKvSourceLAS::SetSource(const QString &AValue)
{
    TekKvSourceADO::SetSource(AValue);
    if (FileNameHasDashOrBlank(AValue))
        error(QStringLiteral("LAS filename can not contain dash (\"-\") and space (\" \")\n") + AValue);
}

// In "X .m 512345.50 : X COORDINATE" the search starts after the first period, skips the unit "m"
// and takes the text up to the colon, which gives "512345.50". Without a period the answer is
// empty; without a colon the value runs to the end of the line.
QString TekKvSourceLAS::WellLineValue(const QString &ALine)
{
    const qsizetype dot = ALine.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    qsizetype start = dot + 1;
    // A unit stands directly after the period and ends at the first blank;
    // it is no part of the value.
    while (start < ALine.size() && ALine[start] != QLatin1Char(' ') && ALine[start] != QLatin1Char('\t')
           && ALine[start] != QLatin1Char(':'))
        ++start;
    const qsizetype colon = ALine.indexOf(QLatin1Char(':'), start);
    return (colon < 0 ? ALine.mid(start) : ALine.mid(start, colon - start)).trimmed();
}

// An empty answer means that nothing is missing, and SetOpen relies on that to tell whether to
// raise an error.
QString TekKvSourceLAS::MissingWellValuesMessage(bool ANoX, bool ANoY, bool ANoNull) const
{
    QStringList missing, lines;
    if (ANoX) {
        missing << QStringLiteral("X");
        lines << QStringLiteral("    X   .m   512345.50 : X COORDINATE");
    }
    if (ANoY) {
        missing << QStringLiteral("Y");
        lines << QStringLiteral("    Y   .m   6212000.00 : Y COORDINATE");
    }
    if (ANoNull) {
        missing << QStringLiteral("NULL");
        lines << QStringLiteral("    NULL.       -999.25 : NULL VALUE");
    }
    if (missing.isEmpty())
        return {};
    // Two missing values read as "X and Y", three as "X, Y and NULL".
    const QString what = missing.size() == 1
                             ? missing[0]
                             : QStringList(missing.mid(0, missing.size() - 1)).join(QStringLiteral(", "))
                                   + QStringLiteral(" and ") + missing.last();
    QString text = QStringLiteral("The LAS file \"%1\" cannot be read: its ~Well section has no value for %2")
                       .arg(QFileInfo(GetSource()).fileName(), what);
    if (ANoX || ANoY)
        text += QStringLiteral(", so the position of the well is not known");
    text += QStringLiteral(".\n\nAdd %1 to the ~Well section of the file with the well's own %2, for example\n%3\n"
                           "and add the file again.")
                .arg(missing.size() == 1 ? QStringLiteral("a line") : QStringLiteral("a line for each"),
                     missing.size() == 1 ? QStringLiteral("value") : QStringLiteral("values"),
                     lines.join(QLatin1Char('\n')));
    return text;
}

// Enters with AIndex on the "~W" line and collects values until the next line with a tilde. The
// fields and the error text are set only there, so a section that runs to the end of the file
// gives false without a message.
bool TekKvSourceLAS::ReadWellSection(const QStringList &ALines, qsizetype &AIndex)
{
    QString x, y, null, well;
    for (++AIndex; AIndex < ALines.size(); ++AIndex) {
        const QString line = ALines[AIndex].trimmed();
        if (line.startsWith(QLatin1Char('~'))) {
            // The well name is the one value that may be missing; X, Y and NULL are required.
            FWell = well.isEmpty() ? QStringLiteral("Well") : well;
            if (!x.isEmpty())
                FX = x;
            if (!y.isEmpty())
                FY = y;
            FNull = null;
            FWellSectionError = MissingWellValuesMessage(x.isEmpty(), y.isEmpty(), null.isEmpty());
            --AIndex; // the caller reads the next section from this line
            return !x.isEmpty() && !y.isEmpty() && !null.isEmpty();
        }
        // Compares the start of the line only, in upper case, and a later match replaces an
        // earlier one.
        if (line.startsWith(QLatin1Char('X')))
            x = WellLineValue(line);
        else if (line.startsWith(QLatin1Char('Y')))
            y = WellLineValue(line);
        else if (line.startsWith(QLatin1String("NULL")))
            null = WellLineValue(line);
        else if (line.startsWith(QLatin1String("WELL")))
            well = WellLineValue(line);
    }
    return false;
}

bool TekKvSourceLAS::ReadCurveSection(const QStringList &ALines, qsizetype &AIndex)
{
    FDataCols.clear();
    for (++AIndex; AIndex < ALines.size(); ++AIndex) {
        const QString line = ALines[AIndex].trimmed();
        if (line.startsWith(QLatin1Char('~'))) {
            --AIndex;
            // Fewer than two curves are refused here, before the data section is reached.
            if (FDataCols.size() < 2) {
                error(QStringLiteral("Less than two Curve descriptions were found in the ~Curve section of the LAS "
                                     "file"));
                return false;
            }
            return true;
        }
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype dot = line.indexOf(QLatin1Char('.'));
        // The name is what stands before the first period: "DEPT.M : DEPTH" gives "DEPT". The
        // order of the names is the order of the values in a data line.
        FDataCols << (dot < 0 ? line : line.left(dot)).trimmed();
    }
    return false;
}

bool TekKvSourceLAS::ConvertDataSection(const QStringList &ALines, qsizetype AIndex)
{
    const QString target = CSVFileName();
    if (target.isEmpty())
        return false;
    // ANSI text, as the delimited-text reader reads it by default.
    QByteArray text = kv::toAnsi(QStringLiteral("Well;X;Y;") + FDataCols.join(QLatin1Char(';'))) + '\n';
    // The same for all rows of the file: well A at 500, 600 gives "A;500;600;", and the data line
    // "100.0 45.2" becomes "A;500;600;100.0;45.2".
    const QString prefix = FWell + QLatin1Char(';') + FX + QLatin1Char(';') + FY + QLatin1Char(';');
    for (qsizetype i = AIndex + 1; i < ALines.size(); ++i) {
        const QString &line = ALines[i];
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#')))
            continue;
        const QStringList values = SplitAtBlanks(line, false);
        // Nothing has been written yet, so a bad line ends the conversion without leaving a
        // partial CSV file.
        if (values.size() != FDataCols.size()) {
            AskUser(QStringLiteral("Could not read data in line number ") + QString::number(i + 1)
                        + QStringLiteral(": ") + line + QStringLiteral(". Make sure data are separated with spaces!"),
                    TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
            return false;
        }
        text += kv::toAnsi(prefix + values.join(QLatin1Char(';'))) + '\n';
    }
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write does
    // not leave a truncated file under the final name.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
        error(QStringLiteral("Cannot write %1").arg(target));
        return false;
    }
    // Records the semicolon as delimiter for this file, since loadCsv reads the file as its
    // schema.ini says.
    kv::setIniSectionValues(kv::csvSchemaIniPath(target), CSVTableName(),
                            {{QStringLiteral("Format"), QStringLiteral("Delimited(;)")}});
    return true;
}

bool TekKvSourceLAS::ReadFile()
{
    QStringList lines;
    if (!ReadAnsiLines(GetSource(), lines))
        return false;
    const QString csv = CSVFileName();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (line.startsWith(QLatin1String("~W"))) {
            if (!ReadWellSection(lines, i)) {
                // A CSV file from an earlier reading would otherwise pass the existence test in
                // SetOpen and hide the failure.
                QFile::remove(csv);
                return false;
            }
        } else if (line.startsWith(QLatin1String("~C"))) {
            if (!ReadCurveSection(lines, i)) {
                QFile::remove(csv);
                return false;
            }
            // The data are already converted. The check stands after the well and curve sections,
            // so those are still read and tested.
            if (QFileInfo::exists(csv))
                return true;
        } else if (line.startsWith(QLatin1String("~A"))) {
            return ConvertDataSection(lines, i);
        }
    }
    // True even if no data section was found; SetOpen looks for the CSV file itself.
    return true;
}

void TekKvSourceLAS::SetupConnection(TSqlConnection &AConnection, bool AReadOnly)
{
    const QString file = CSVFileName();
    if (file.isEmpty() || !QFileInfo(file).isFile())
        throw ESQLError(QStringLiteral("Could not find file '%1'.").arg(file.isEmpty() ? GetSource() : file));
    AConnection.SetDriverName(QStringLiteral("QSQLITE"));
    // The database lives only as long as the connection, so it has to be filled again after each
    // connect.
    AConnection.SetDatabaseName(QStringLiteral(":memory:"));
    AConnection.SetAccessSQL(true);
    // Must be writable whatever the caller asked for, because loadCsv creates and fills the table
    // through this connection.
    AConnection.SetReadOnly(false);
    Q_UNUSED(AReadOnly);
    const QString table = CSVTableName();
    // Captures copies of the two names and not this object, so the callback does not depend on the
    // source still being there or unchanged.
    AConnection.AfterConnect = [file, table](TSqlConnection &c) { loadCsv(c, file, table); };
}

void TekKvSourceLAS::SetOpen(bool AValue)
{
    if (!AValue) {
        TekKvSourceADO::SetOpen(false);
        return;
    }
    kv::TWaitCursor wait;
    // Cleared first, so that a message from an earlier attempt is not raised again.
    FWellSectionError.clear();
    // The result is not used: the error text and the existence of the CSV file decide below
    // whether the reading worked.
    ReadFile();
    // Has its own exception class, so a caller can tell missing well values from other reading
    // errors.
    if (!FWellSectionError.isEmpty())
        throw ELasWellSectionError(FWellSectionError);
    const QString csv = CSVFileName();
    if (csv.isEmpty() || !QFileInfo::exists(csv))
        throw ESourceError(QStringLiteral("Error reading LAS file"));
    // The column names are taken from the CSV file before the test for a live connection, so they
    // are refreshed in both cases.
    FHeaderSL.clear();
    GetCSVFieldNames(csv, QLatin1Char(';'), QLatin1Char('.'), FHeaderSL,
                     kv::fieldtypes::Texts | kv::fieldtypes::Numbers);
    if (FConnection->Connected()) {
        FIsOpen = true;
        return;
    }
    TekKvSourceADO::SetOpen(true);
}
