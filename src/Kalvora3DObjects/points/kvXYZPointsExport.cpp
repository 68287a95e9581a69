// Point sets written to semicolon-separated text files (point list, cloud
// upload file, edit-table snapshot, selected points) and the import of a
// delimited text file as new interpretation points. Fields holding the
// separator, a quote or a line break are quoted; files are written under a
// temporary name and renamed, so a failed export leaves the old file.
#include "kvXYZPoints.h"
#include "kvXYZPointsEditState.h"

#include "kvAnsiCodec.h"
#include "kvErrors.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "qmUtilsCSV.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString Num(double AValue)
{
    return QString::number(AValue, 'g', 15);
}

// Line may be called any number of times, then Commit once. If an exception destroys the writer
// before Commit, QSaveFile discards its temporary file and the target keeps its former content.
class TLineWriter
{
public:
    explicit TLineWriter(const QString &AFileName) : FFile(AFileName)
    {
        // Opened without the Text flag, so the line ends that Line appends reach the disk
        // unchanged on every platform.
        if (!FFile.open(QIODevice::WriteOnly))
            throw kv::EKvError(QStringLiteral("Cannot create file ") + AFileName + QStringLiteral(": ")
                               + FFile.errorString());
    }
    void Line(const QString &AText)
    {
        // The text is converted first, because the check below compares byte counts and not
        // characters.
        const QByteArray b = kv::toAnsi(AText) + "\r\n";
        if (FFile.write(b) != b.size())
            throw kv::EKvError(QStringLiteral("Cannot write file ") + FFile.fileName());
    }
    void Commit()
    {
        // The target is replaced only here. QSaveFile also remembers earlier write errors and then
        // refuses the commit.
        if (!FFile.commit())
            throw kv::EKvError(QStringLiteral("Cannot write file ") + FFile.fileName());
    }

private:
    QSaveFile FFile;
};

// For free text such as IDs and remarks. The separator given here must be the one the callers join
// their fields with; output of Num needs no quoting because it never holds a semicolon.
QString Q(const QString &AText)
{
    return QuoteCSVField(AText, QLatin1Char(';'));
}

} // namespace

void TekKvXYZPoints::SaveToFileStandard(const QString &AFileName)
{
    TLineWriter w(AFileName);
    // The twelve names must stay in step with the twelve values written per point below, as
    // nothing checks one against the other.
    w.Line(QStringLiteral("ID;X;Y;Z;PointType;Quality;SnapID;SnapType;Selected;PointValue;PointValueSTD;Remark"));
    int errors = 0;
    for (const TekXYZPoint &p : FPoints) {
        // An EKvError from a single line is logged and counted, and the loop goes on with the next
        // point. Errors from creating or committing the file are not caught here and reach the
        // caller.
        try {
            w.Line(QStringList{Q(p.IDStr), Num(p.Easting), Num(p.Northing), Num(p.Elevation),
                               QString::number(p.PointType), QString::number(p.Quality), Q(p.SnapID),
                               QString::number(p.SnapType), p.Selected ? QStringLiteral("1") : QStringLiteral("0"),
                               Num(p.PointValue), Num(p.PointValueSTD), Q(p.Remark)}
                       .join(QLatin1Char(';')));
        } catch (const kv::EKvError &) {
            LogCaughtOnce(QStringLiteral("points"), QStringLiteral("point list export: line left out"));
            ++errors;
        }
    }
    w.Commit();
    if (errors > 0)
        AskUser(QString::number(errors) + QStringLiteral(" records could not be exported!"), TMsgDlgType::mtInformation,
                {TMsgDlgBtn::mbOK});
}

void TekKvXYZPoints::SaveNimboraFile(const QString &AFileName, const QString &AColorValueName)
{
    QString name = AColorValueName;
    // X, Y and Z are already taken by the coordinate columns, so a colour value called Z gets the
    // header X;Y;Z;Z_ and the names stay distinct. The comparison is case-sensitive.
    if (name == QLatin1String("X") || name == QLatin1String("Y") || name == QLatin1String("Z"))
        name += QLatin1Char('_');
    TLineWriter w(AFileName);
    // Every line before the data starts with a slash, which the second line declares as the
    // comment character. The settings listed must agree with the code below: Num writes the dot,
    // and the fields are joined with semicolons.
    w.Line(QStringLiteral("/Points exported from Kalvora3D. Use the following settings when uploading to Nimbora"));
    w.Line(QStringLiteral("/Comment character: /"));
    w.Line(QStringLiteral("/Null character: -9999"));
    w.Line(QStringLiteral("/Decimal separator: Dot(.)"));
    w.Line(QStringLiteral("/Data separator: Semicolon(;) "));
    w.Line(QStringLiteral("/Z Values are: Elevation"));
    w.Line(QStringLiteral("/X;Y;Z;") + Q(name));
    int errors = 0;
    for (const TekXYZPoint &p : FPoints) {
        try {
            w.Line(Num(p.Easting) + QLatin1Char(';') + Num(p.Northing) + QLatin1Char(';') + Num(p.Elevation)
                   + QLatin1Char(';') + Num(p.ValueColor));
        } catch (const kv::EKvError &) {
            LogCaughtOnce(QStringLiteral("points"), QStringLiteral("upload file export: line left out"));
            ++errors;
        }
    }
    w.Commit();
    if (errors > 0)
        AskUser(QString::number(errors) + QStringLiteral(" records could not be exported!"), TMsgDlgType::mtInformation,
                {TMsgDlgBtn::mbOK});
}

bool TekKvXYZPoints::SaveEditDatasetFile(const QString &AFileName)
{
    // Null means there is no dataset to write; the method then returns false before any file is
    // touched.
    TSqlQuery *q = EditDataset();
    if (!q)
        return false;
    // The current record is remembered and set again after the export, so whoever shows or edits
    // the dataset finds the same row. A negative number is not restored.
    const qint64 keep = q->RecNo();
    SaveDataSetToTextFile(q, AFileName, QLatin1Char(';'), QLatin1Char('.'));
    if (keep >= 0)
        q->SetRecNo(keep);
    return true;
}

QString TekKvXYZPoints::ExportDialog(const QString &ADialogTitle, TekXYZPointExportType AExportType,
                                     const QString &AColorValueName)
{
    // An empty result covers a cancelled dialog, a missing edit dataset and a failed export alike;
    // a name comes back only after the chosen writer returned normally.
    TFileNameQuestion fq;
    fq.Save = true;
    fq.Title = ADialogTitle.isEmpty() ? QStringLiteral("Export XYZ Points") : ADialogTitle;
    fq.NameFilters = {QStringLiteral("CSV File (*.csv)")};
    fq.DefaultSuffix = QStringLiteral("csv");
    if (!AskFileName(fq))
        return {};
    const QFileInfo fi(fq.FileName);
    // Whatever follows the last dot is replaced, so points.v2.txt becomes points.v2.csv. The
    // returned name can therefore differ from the one picked.
    const QString fileName = fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".csv"));
    try {
        switch (AExportType) {
        case TekXYZPointExportType::petStandard: SaveToFileStandard(fileName); break;
        case TekXYZPointExportType::petEditDataset:
            // Without an open session nothing is written: no name comes back.
            if (!SaveEditDatasetFile(fileName))
                return {};
            break;
        case TekXYZPointExportType::petNimbora: SaveNimboraFile(fileName, AColorValueName); break;
        }
    } catch (const kv::EKvError &e) {
        // Errors end here: the user sees the message and the caller gets an empty name instead of
        // an exception.
        AskUser(e.Message(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return {};
    }
    return fileName;
}

void TekKvXYZPoints::SaveSelectedFile(const QString &AFileName)
{
    TqmCoords coords;
    // SelectedIndexes yields positions in FPoints, and the rows are added in the order it gives
    // them.
    for (int i : SelectedIndexes()) {
        const TekXYZPoint &p = FPoints[size_t(i)];
        coords.AddNew(p.Easting, p.Northing, p.Elevation, 0.0, p.IDStr);
    }
    coords.SaveCSV(AFileName);
}

QString TekKvXYZPoints::EditExportSelected()
{
    TqmCoords coords;
    for (int i : SelectedIndexes()) {
        const TekXYZPoint &p = FPoints[size_t(i)];
        coords.AddNew(p.Easting, p.Northing, p.Elevation, 0.0, p.IDStr);
    }
    // The dialog belongs to the coordinate list, which also does the writing. Success is judged by
    // the file being on disk afterwards; the name is returned whether or not it is there.
    const QString name = coords.ExportDialog();
    if (!name.isEmpty() && QFileInfo::exists(name))
        AskUser(QStringLiteral("Export complete: ") + name, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    return name;
}

int TekKvXYZPoints::ImportCSVFile(const QString &AFileName, QChar ADelimiter, QChar ADecimalSep, const QString &AX,
                                  const QString &AY, const QString &AZ, const QString &AZSTD)
{
    // The text (none) stands for a column that is not used and is turned into an empty column
    // name; other names pass unchanged.
    auto column = [](const QString &AName) { return AName == QLatin1String("(none)") ? QString() : AName; };
    // A rejected name gives 0, the same result as an import that adds no points, whereas an
    // unreadable file throws.
    if (!CheckCSVFileName(AFileName))
        return 0;
    // The file is parsed directly (no SQL); schema.ini beside it records its format.
    WriteCSVSchemaIni(AFileName, ADelimiter, ADecimalSep);
    TqmCoords coords;
    if (!ReadCSVCoords(AFileName, ADelimiter, ADecimalSep, column(AX), column(AY), column(AZ), column(AZSTD), &coords))
        throw kv::EKvError(QStringLiteral("The file could not be read: ") + AFileName);
    std::vector<double> e, n, z, s;
    // Without an STD column s stays empty; with one it gets an entry per row and so matches e, n
    // and z in length.
    const bool withSTD = !column(AZSTD).isEmpty();
    for (int i = 0; i < coords.Count(); ++i) {
        e.push_back(coords[i]->Easting());
        n.push_back(coords[i]->Northing());
        z.push_back(coords[i]->Elevation());
        if (withSTD)
            s.push_back(coords[i]->STD());
    }
    // The result is measured on the set itself, not on the rows read: 100 points before and 140
    // after give 40.
    const int before = PointCount();
    EditAddThemeAllPoints(e, n, z, s, nullptr, TThemeOrigin::porManually, true, QString(), QString());
    return PointCount() - before;
}
