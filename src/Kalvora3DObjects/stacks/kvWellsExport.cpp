// The loaded wells into a database of five tables (Borehole, Lithology,
// Screen, Inclination, Water_Level) for the cloud data service: one
// semicolon-separated file per table in the instance's temporary folder,
// each imported into a new database there, which the user then saves.
#include "kvWells.h"

#include "kvDatabaseUtils.h"
#include "kvDateTime.h"
#include "kvErrors.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "qmUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

namespace {

// The same type texts go to both the table creation and the CSV import. Each keeps its leading
// blank, and a table's list needs one entry per column in header order; nothing here checks the
// two lengths against each other.
const QString WellsExportVarchar = QStringLiteral(" VARCHAR(60)");
const QString WellsExportDouble = QStringLiteral(" DOUBLE");
const QString WellsExportInteger = QStringLiteral(" INTEGER");
const QString WellsExportDateTime = QStringLiteral(" DATETIME");

QString WellsExportNumber(double AValue)
{
    return QString::number(AValue, 'f', 2);
}

// A field of a row: quoted when it holds the separator, a quote or a line break.
QString WellsExportField(const QString &AText)
{
    // Most texts pass unchanged. A text such as a;"b" becomes "a;""b""", so its semicolon no
    // longer splits the row.
    if (!AText.contains(QLatin1Char(';')) && !AText.contains(QLatin1Char('"')) && !AText.contains(QLatin1Char('\n'))
        && !AText.contains(QLatin1Char('\r')))
        return AText;
    QString t = AText;
    // Inner quotes are doubled before the enclosing pair is added; in the other order the
    // enclosing quotes would be doubled too.
    t.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// Writes one table's file: the header, then the rows the writer gives; the
// file appears under its name only when it was written whole. Answers the
// rows written.
int WellsExportWrite(const QString &AFileName, const QString &AHeader, QStringList &AColNames, QStringList &AColTypes,
                     const QStringList &ATypes, const std::function<void(QTextStream &, int &)> &ARows)
{
    // The column names come from the header itself, so the created table and the file cannot
    // disagree on names or order. Both output lists are replaced, not appended to, which lets a
    // caller reuse them for one table after another.
    AColNames = AHeader.split(QLatin1Char(';'));
    AColTypes = ATypes;
    // QSaveFile collects the output in a temporary file and renames it on commit. When an error is
    // thrown before that, its destructor discards the partial output and a file already under the
    // name stays as it was.
    QSaveFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        throw kv::EKvError(QStringLiteral("Could not write %1: %2").arg(AFileName, f.errorString()));
    QTextStream out(&f);
    out.setEncoding(QStringConverter::Utf8);
    out << AHeader << '\n';
    int rows = 0;
    // The callback must raise the count itself for each row it writes; the header is not counted,
    // so 0 means a file with a header alone.
    ARows(out, rows);
    // The stream buffers its text, so it is flushed before the status test and the commit;
    // otherwise the last rows could be missing from the file and a failed write would go
    // unnoticed.
    out.flush();
    if (out.status() != QTextStream::Ok || !f.commit())
        throw kv::EKvError(QStringLiteral("Could not write %1: %2").arg(AFileName, f.errorString()));
    return rows;
}

} // namespace

int TekKvWells::WriteBoreholeCSV(const QString &AFileName, QStringList &AColNames, QStringList &AColTypes) const
{
    return WellsExportWrite(AFileName, QStringLiteral("Borehole_Id;X;Y;Elevation"), AColNames, AColTypes,
                            {WellsExportVarchar, WellsExportDouble, WellsExportDouble, WellsExportDouble},
                            [this](QTextStream &AOut, int &ARows) {
                                for (int i = 0; i < StackCount(); ++i) {
                                    const TekKvWell *w = Well(i);
                                    AOut << WellsExportField(w->IDStr()) << ';' << WellsExportNumber(w->Easting())
                                         << ';' << WellsExportNumber(w->Northing()) << ';'
                                         << WellsExportNumber(w->Elevation()) << '\n';
                                    ++ARows;
                                }
                            });
}

// Writes one row per layer. Top and Bottom are depths below the well's elevation and are turned
// into elevations here: at elevation 45.5 a layer from 2 to 5.25 gives 43.50 and 40.25. A well
// without layers adds no row.
int TekKvWells::WriteLithologyCSV(const QString &AFileName, QStringList &AColNames, QStringList &AColTypes) const
{
    return WellsExportWrite(AFileName, QStringLiteral("Borehole_Id;Top_Elevation;Bottom_Elevation;Symbol"), AColNames,
                            AColTypes, {WellsExportVarchar, WellsExportDouble, WellsExportDouble, WellsExportVarchar},
                            [this](QTextStream &AOut, int &ARows) {
                                for (int i = 0; i < StackCount(); ++i) {
                                    const TekKvWell *w = Well(i);
                                    const QString id = WellsExportField(w->IDStr());
                                    const TekKvCylinderLayerInfos *layers = w->CylinderLayerInfos();
                                    for (int l = 0; l < layers->Count(); ++l) {
                                        // The cast is not checked at run time; it relies on a
                                        // well's layers being TekKvCylinderLayerWellInfo objects.
                                        // Code() then fetches the text from the wells object's
                                        // code table, which must still be filled.
                                        const auto *info =
                                            static_cast<const TekKvCylinderLayerWellInfo *>(layers->Items(l));
                                        AOut << id << ';' << WellsExportNumber(w->Elevation() - info->Top) << ';'
                                             << WellsExportNumber(w->Elevation() - info->Bottom) << ';'
                                             << WellsExportField(info->Code()) << '\n';
                                        ++ARows;
                                    }
                                }
                            });
}

// Screens hold depths like layers do, so they are subtracted from the well's elevation in the same
// way. A well with several screens gives several rows under one Borehole_Id.
int TekKvWells::WriteScreenCSV(const QString &AFileName, QStringList &AColNames, QStringList &AColTypes) const
{
    return WellsExportWrite(AFileName, QStringLiteral("Borehole_Id;Screen_Number;Top_Elevation;Bottom_Elevation"),
                            AColNames, AColTypes,
                            {WellsExportVarchar, WellsExportInteger, WellsExportDouble, WellsExportDouble},
                            [this](QTextStream &AOut, int &ARows) {
                                for (int i = 0; i < StackCount(); ++i) {
                                    const TekKvWell *w = Well(i);
                                    const QString id = WellsExportField(w->IDStr());
                                    for (const TekKvWellFilterInfo &s : w->FilterInfos()) {
                                        AOut << id << ';' << s.FilterNumber << ';'
                                             << WellsExportNumber(w->Elevation() - s.Top) << ';'
                                             << WellsExportNumber(w->Elevation() - s.Bottom) << '\n';
                                        ++ARows;
                                    }
                                }
                            });
}

int TekKvWells::WriteInclinationCSV(const QString &AFileName, QStringList &AColNames, QStringList &AColTypes) const
{
    return WellsExportWrite(AFileName, QStringLiteral("Borehole_Id;Angle;Direction"), AColNames, AColTypes,
                            {WellsExportVarchar, WellsExportDouble, WellsExportDouble},
                            [this](QTextStream &AOut, int &ARows) {
                                for (int i = 0; i < StackCount(); ++i) {
                                    const TekKvWell *w = Well(i);
                                    // Only wells with both values at exactly zero are left out as
                                    // vertical; an angle of 0 with a direction of 90 still gives a
                                    // row. When all wells are skipped the result is 0 and no
                                    // Inclination table is made.
                                    if (w->IncAngle() == 0 && w->IncDirection() == 0)
                                        continue;
                                    AOut << WellsExportField(w->IDStr()) << ';' << WellsExportNumber(w->IncAngle())
                                         << ';' << WellsExportNumber(w->IncDirection()) << '\n';
                                    ++ARows;
                                }
                            });
}

int TekKvWells::WriteWaterLevelCSV(const QString &AFileName, QStringList &AColNames, QStringList &AColTypes) const
{
    return WellsExportWrite(
        AFileName, QStringLiteral("Borehole_Id;Intake_Number;Time_of_Measurement;Water_Level_Elevation"), AColNames,
        AColTypes, {WellsExportVarchar, WellsExportInteger, WellsExportDateTime, WellsExportDouble},
        [this](QTextStream &AOut, int &ARows) {
            for (int i = 0; i < StackCount(); ++i) {
                const TekKvWell *w = Well(i);
                const QString id = WellsExportField(w->IDStr());
                // Every stored level gets a row, not just the latest. A DateTime of 0 means no
                // time and leaves the field empty, as in W1;1;;12.30, while 1.5 days gives
                // 1899-12-31 12:00:00.
                for (const TekKvWellWaterLevelInfo &l : w->WaterLevelInfos()) {
                    // The date in the form the database import reads back.
                    const QString when =
                        l.DateTime == 0
                            ? QString()
                            : kv::daysToDateTime(l.DateTime).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                    // The level already carries an elevation, so unlike layers and screens it is
                    // written without subtracting it from the well's.
                    AOut << id << ';' << l.IntakeNo << ';' << when << ';' << WellsExportNumber(l.Elevation) << '\n';
                    ++ARows;
                }
            }
        });
}

void TekKvWells::ImportCSVTable(const QStringList &AColNames, const QStringList &AColTypes, const QString &AFolder,
                                const QString &ADatabaseName, const QString &ATableName, bool APrimaryKey, bool AIndex)
{
    // The table must exist before rows are imported into it. ATableName is passed to the import
    // twice, for the CSV file and for the table, so the file in AFolder has to be named after its
    // table.
    TKalvoraDatabaseUtils::CreateTableInAccessDatabase(AFolder, ADatabaseName, ATableName, AColNames, AColTypes,
                                                       APrimaryKey, AIndex);
    TKalvoraDatabaseUtils::ImportCSVFileToAccess(AFolder, ATableName, ADatabaseName, ATableName, QStringLiteral(";"),
                                                 QStringLiteral("."), AColTypes);
}

QString TekKvWells::WriteNimboraDatabase(const QString &AFolder, QString &AMessage)
{
    // Made absolute so that the later steps and the returned path do not depend on the current
    // directory.
    const QString folder = QDir(AFolder).absolutePath();
    const QString database = NimboraDatabaseName();
    QDir dir(folder);
    if (!dir.exists() && !dir.mkpath(QStringLiteral(".")))
        throw kv::EKvError(QStringLiteral("Could not create the folder %1").arg(folder));
    // Only the files this export writes are removed, never the folder's others.
    for (const QString &name :
         {database, QStringLiteral("Borehole.csv"), QStringLiteral("Lithology.csv"), QStringLiteral("Screen.csv"),
          QStringLiteral("Inclination.csv"), QStringLiteral("Water_Level.csv"), QStringLiteral("schema.ini")})
        QFile::remove(dir.filePath(name));
    TKalvoraDatabaseUtils::CreateAccessDatabase(folder, database);
    QStringList names, types;
    // Each writer refills names and types, so its import has to follow before the next writer
    // runs. Borehole alone asks for a primary key, having one row per well; in Lithology, Screen
    // and Water_Level a Borehole_Id can repeat.
    WriteBoreholeCSV(dir.filePath(QStringLiteral("Borehole.csv")), names, types);
    ImportCSVTable(names, types, folder, database, QStringLiteral("Borehole"), true, false);
    WriteLithologyCSV(dir.filePath(QStringLiteral("Lithology.csv")), names, types);
    ImportCSVTable(names, types, folder, database, QStringLiteral("Lithology"), false, true);
    using TWriter = int (TekKvWells::*)(const QString &, QStringList &, QStringList &) const;
    // These tables are made only when they have rows. The name serves as table name and as CSV
    // file name, so a new entry here also needs its CSV file in the removal list above.
    const struct
    {
        const char *Table;
        TWriter Writer;
        const char *Nothing;
    } optional[] = {
        {"Screen", &TekKvWells::WriteScreenCSV, "No screens to export. "},
        {"Inclination", &TekKvWells::WriteInclinationCSV, "No Inclinations to export. "},
        {"Water_Level", &TekKvWells::WriteWaterLevelCSV, "No water levels to export. "},
    };
    // Cleared first, since notes are appended below. Each note ends with a blank so that several
    // join into one text: "No screens to export. No Inclinations to export. ".
    AMessage.clear();
    for (const auto &t : optional) {
        const QString table = QString::fromLatin1(t.Table);
        const QString csv = dir.filePath(table + QStringLiteral(".csv"));
        if ((this->*t.Writer)(csv, names, types) > 0) {
            ImportCSVTable(names, types, folder, database, table, false, true);
        } else {
            // The writer has committed a file with only a header by now; it is deleted, and the
            // database gets no table of this name.
            QFile::remove(csv);
            AMessage += QString::fromLatin1(t.Nothing);
        }
    }
    return dir.filePath(database);
}

void TekKvWells::ExportNimboraFile()
{
    // Tested before the temporary folder is touched, so an export without wells leaves the files
    // of an earlier one in place.
    if (StackCount() == 0) {
        AskUser(QStringLiteral("There are no wells within the scene extent to export"), TMsgDlgType::mtInformation,
                TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return;
    }
    TekKalvoraGlobal *g = KalvoraGlobal();
    // A missing global object and an unset folder both end as an empty text and raise the same
    // error. Without this check an empty path would resolve to the current directory, and the
    // export would remove and write its files there.
    const QString temp = g ? g->TempDirTemp() : QString();
    if (temp.isEmpty())
        throw kv::EKvError(QStringLiteral("The program's temporary folder is not set"));
    QString message;
    const QString database = WriteNimboraDatabase(temp, message);
    if (!message.isEmpty())
        AskUser(message, TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
    // Comes last because the database must be complete before it is handed over; an error thrown
    // in an earlier step leaves this function before the user is offered a file.
    TKalvoraDatabaseUtils::MoveAndRenameFile(database);
}
