// The logs into a database of two tables for the cloud data service: the
// log positions and the values, one column per series of the first log.
// The tables' files are written in the instance's temporary folder and
// imported into a new database there, which the user then saves.
#include "kvLogs.h"

#include "kvDatabaseUtils.h"
#include "kvErrors.h"
#include "kvKalvoraGlobal.h"
#include "kvUserQuestion.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QTextStream>

namespace {

// QString::number ignores the user's locale, so the decimal mark stays a point and agrees with the
// "." that ExportTable passes to the import. Two decimals are kept: 3.14159 is written as 3.14.
QString LogsExportNumber(double AValue)
{
    return QString::number(AValue, 'f', 2);
}

// A field holding the separator, a quote or a line break is quoted.
QString LogsExportField(const QString &AText)
{
    if (!AText.contains(QLatin1Char(';')) && !AText.contains(QLatin1Char('"')) && !AText.contains(QLatin1Char('\n'))
        && !AText.contains(QLatin1Char('\r')))
        return AText;
    // Quotes inside the text are doubled before the outer pair goes on, so a reader can tell them
    // from the closing one: A;"B" becomes "A;""B""".
    QString t = AText;
    t.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// Writes a table file under a temporary name, renamed when whole.
void LogsExportWrite(const QString &AFileName, const std::function<void(QTextStream &)> &AWrite)
{
    // Leaving without a successful commit, also through an exception from AWrite, discards the
    // temporary file, so no half-written table ends up under AFileName.
    QSaveFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        throw kv::EKvError(QStringLiteral("Could not write %1: %2").arg(AFileName, f.errorString()));
    QTextStream out(&f);
    out.setEncoding(QStringConverter::Utf8);
    AWrite(out);
    // The stream buffers its text. Without this flush before the commit, the last rows could be
    // missing and a failed write would not show in the status.
    out.flush();
    if (out.status() != QTextStream::Ok || !f.commit())
        throw kv::EKvError(QStringLiteral("Could not write %1: %2").arg(AFileName, f.errorString()));
}

} // namespace

// Gives one name per series of the first log, in series order, so entry k is the column
// WriteLogValuesCSV fills from series k of each log. Matching is by position, not by name. Without
// logs the list is empty.
QStringList TekKvLogs::LogValuesColumnNames() const
{
    QStringList names;
    if (FLogs.empty())
        return names;
    // Names are kept here in upper case. Starting with the two fixed columns makes a series called
    // "Depth" come out as "Depth_2".
    QSet<QString> taken{QStringLiteral("LOG_ID"), QStringLiteral("DEPTH")};
    const std::vector<TekKvLogValues> &series = FLogs.front()->LogValuesList;
    for (int k = 0; k < int(series.size()); ++k) {
        QString name = series[size_t(k)].SeriesName;
        for (QChar &c : name)
            if (QStringLiteral(":/*\\?<>|&\"[]()-").contains(c))
                c = QLatin1Char('_');
        // The replacement above can leave underscores in front, which are dropped: "[Res] (ohm)"
        // becomes "Res_ _ohm_". If nothing remains, as with "--", the third series is called
        // "Series_3".
        while (name.startsWith(QLatin1Char('_')))
            name.remove(0, 1);
        if (name.trimmed().isEmpty())
            name = QStringLiteral("Series_%1").arg(k + 1);
        // Column names are unique (ignoring case), as a table needs them.
        const QString base = name;
        // The number is added to the base name, not to the last attempt, so "GR", "gr", "Gr"
        // become "GR", "gr_2", "Gr_3".
        for (int n = 2; taken.contains(name.toUpper()); ++n)
            name = QStringLiteral("%1_%2").arg(base).arg(n);
        taken.insert(name.toUpper());
        names << name;
    }
    return names;
}

// Both lists are replaced, not extended, so a caller can reuse them. Names, types, the header text
// and the fields of a row must keep the same order.
void TekKvLogs::WritePositionsCSV(const QString &AFileName, QStringList &AColNames, QStringList &AColTypes) const
{
    AColNames =
        QStringList{QStringLiteral("Log_Id"), QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Elevation")};
    AColTypes = QStringList{QStringLiteral(" VARCHAR(60)"), QStringLiteral(" DOUBLE"), QStringLiteral(" DOUBLE"),
                            QStringLiteral(" DOUBLE")};
    LogsExportWrite(AFileName, [this](QTextStream &AOut) {
        AOut << "Log_Id;X;Y;Elevation\n";
        for (const auto &log : FLogs)
            AOut << LogsExportField(log->IDStr) << ';' << LogsExportNumber(log->Easting) << ';'
                 << LogsExportNumber(log->Northing) << ';' << LogsExportNumber(log->Elevation) << '\n';
    });
}

// Writes one row per value, not per depth: two series measured at the same depth give two rows.
// With three series columns, the value 7.3 of the second series at depth 12.5 in log A is written
// as "A;12.50;;7.30;".
void TekKvLogs::WriteLogValuesCSV(const QString &AFileName, QStringList &AColNames, QStringList &AColTypes) const
{
    const QStringList columns = LogValuesColumnNames();
    const int o = int(columns.size());
    AColNames = QStringList{QStringLiteral("Log_Id"), QStringLiteral("Depth")} + columns;
    AColTypes = QStringList{QStringLiteral(" VARCHAR(60)"), QStringLiteral(" DOUBLE")};
    for (int k = 0; k < o; ++k)
        AColTypes << QStringLiteral(" DOUBLE");
    LogsExportWrite(AFileName, [&](QTextStream &AOut) {
        QStringList header;
        // Cleaning the names does not replace the separator, so a series name may still hold a
        // semicolon and needs quoting like any other field.
        for (const QString &c : AColNames)
            header << LogsExportField(c);
        AOut << header.join(QLatin1Char(';')) << '\n';
        for (const auto &log : FLogs) {
            const QString id = LogsExportField(log->IDStr);
            // Series beyond the first log's columns have no column to go to.
            const int series = std::min(o, int(log->LogValuesList.size()));
            for (int k = 0; k < series; ++k)
                for (const TekKvLogValue &v : log->LogValuesList[size_t(k)].Items) {
                    AOut << id << ';' << LogsExportNumber(v.Depth);
                    for (int c = 0; c < o; ++c) {
                        // The separator is written for empty columns too, which keeps the field
                        // count of each row equal to the header's.
                        AOut << ';';
                        if (c == k)
                            AOut << LogsExportNumber(v.Value);
                    }
                    AOut << '\n';
                }
        }
    });
}

// The table has to exist before the rows are imported. The separator and decimal mark given to the
// import must agree with what LogsExportField and LogsExportNumber write.
void TekKvLogs::ExportTable(const QStringList &AColNames, const QStringList &AColTypes, const QString &AFolder,
                            const QString &ADatabaseName, const QString &ATableName, bool APrimaryKey, bool AIndex)
{
    TKalvoraDatabaseUtils::CreateTableInAccessDatabase(AFolder, ADatabaseName, ATableName, AColNames, AColTypes,
                                                       APrimaryKey, AIndex);
    TKalvoraDatabaseUtils::ImportCSVFileToAccess(AFolder, ATableName, ADatabaseName, ATableName, QStringLiteral(";"),
                                                 QStringLiteral("."), AColTypes);
}

QString TekKvLogs::WriteNimboraDatabase(const QString &AFolder)
{
    const QString folder = QDir(AFolder).absolutePath();
    QDir dir(folder);
    if (!dir.exists() && !dir.mkpath(QStringLiteral(".")))
        throw kv::EKvError(QStringLiteral("Could not create the folder %1").arg(folder));
    // Leftovers of an earlier export go first, so the database starts empty. A file that is not
    // there makes remove return false, which is ignored.
    const QString database = NimboraDatabaseName();
    // Only the files of this export are removed, never the folder's others.
    for (const QString &name :
         {database, QStringLiteral("Positions.csv"), QStringLiteral("Log_Values.csv"), QStringLiteral("schema.ini")})
        QFile::remove(dir.filePath(name));
    TKalvoraDatabaseUtils::CreateAccessDatabase(folder, database);
    QStringList names, types;
    WritePositionsCSV(dir.filePath(QStringLiteral("Positions.csv")), names, types);
    // Positions has one row per log and gets the primary key. Log_Values repeats the log's id on
    // the row of each value, so it gets an index instead.
    ExportTable(names, types, folder, database, QStringLiteral("Positions"), true, false);
    WriteLogValuesCSV(dir.filePath(QStringLiteral("Log_Values.csv")), names, types);
    ExportTable(names, types, folder, database, QStringLiteral("Log_Values"), false, true);
    return dir.filePath(database);
}

void TekKvLogs::ExportNimboraFile()
{
    if (FLogs.empty()) {
        AskUser(QStringLiteral("There are no logs within the scene extent to export"), TMsgDlgType::mtInformation,
                TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return;
    }
    TekKalvoraGlobal *g = KalvoraGlobal();
    const QString temp = g ? g->TempDirTemp() : QString();
    // QDir takes an empty path as the current directory, so going on would remove and write files
    // there.
    if (temp.isEmpty())
        throw kv::EKvError(QStringLiteral("The program's temporary folder is not set"));
    TKalvoraDatabaseUtils::MoveAndRenameFile(WriteNimboraDatabase(temp));
}
