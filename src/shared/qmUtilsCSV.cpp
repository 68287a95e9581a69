/*
 * Reads delimited text files as data sets and writes data sets back out as delimited text. Reading
 * goes through OpenCSVFileQuery, which checks the file name, records the delimiter and decimal
 * separator in a schema ini section named after the file, and only then opens the data set and
 * tests it for required fields. The field-name and coordinate readers are built on that call and
 * own the data set just for their own duration. Writing builds one quoted line per record and
 * saves them all through a single file that is committed at the end. Problems while opening a file
 * are shown to the user and reported as False, while a failure to create or commit an output file
 * is raised.
 */
#include "qmUtilsCSV.h"
#include "kvLog.h"

#include "kvUserQuestion.h"
#include "qmUtils.h"

#include "dataset/kvClientDataSet.h"
#include "dataset/kvCsvDataSet.h"
#include "kvAnsiCodec.h"
#include "kvFormatSettings.h"

#include <QFileInfo>
#include <QSaveFile>

namespace {

void showCsvError(const QString &AText)
{
    AskUser(AText, TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

void showInformation(const QString &AText)
{
    AskUser(AText, TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

// The suffix is the text after the last dot, in any case: "DATA.CSV" is checked, "data.csv.bak" is
// not.
bool isCheckedExtension(const QString &AFileName)
{
    const QString ext = QFileInfo(AFileName).suffix();
    return ext.compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0
           || ext.compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0;
}

// Opens the file as a table for the listing routines (messages shown).
std::unique_ptr<TDataSet> openForListing(const QString &AFileName, QChar ADelimiter, QChar ADecimalSeparator)
{
    std::unique_ptr<TDataSet> q;
    if (!OpenCSVFileQuery(AFileName, ADelimiter, ADecimalSeparator, q))
        return nullptr;
    return q;
}

} // namespace

void DataSetDisableControls(TDataSet *ADataSet)
{
    if (ADataSet)
        ADataSet->DisableControls();
}

// Counterpart of DataSetDisableControls; the two must be called in pairs, also when an exception
// ends the work between them. Null is accepted by both.
void DataSetEnableControls(TDataSet *ADataSet)
{
    if (ADataSet)
        ADataSet->EnableControls();
}

qint64 GetDataSetRecordCount(TDataSet *ADataSet)
{
    if (!ADataSet)
        return 0;
    const qint64 n = ADataSet->RecordCount();
    // For any data set other than a TClientDataSet the cursor is put back on the first record
    // after counting, so a caller in the middle of a loop over such a set would lose its place.
    if (!dynamic_cast<TClientDataSet *>(ADataSet))
        ADataSet->First();
    return n;
}

// Wording for the required-fields message; types without an entry give an empty text.
QString FieldTypeText(TFieldType AFieldType)
{
    switch (AFieldType) {
    case TFieldType::ftString: return QStringLiteral("Text");
    case TFieldType::ftInteger: return QStringLiteral("Integer (whole number)");
    case TFieldType::ftBoolean: return QStringLiteral("Boolean (yes/no)");
    case TFieldType::ftFloat: return QStringLiteral("Float (floating point value)");
    case TFieldType::ftDate: return QStringLiteral("Date");
    case TFieldType::ftTime: return QStringLiteral("Time");
    case TFieldType::ftDateTime: return QStringLiteral("Date and Time");
    default: return QString();
    }
}

// Names with another extension than csv or txt pass at once, without even a test that the file
// exists. For the checked ones a False result has always been preceded by a message.
bool CheckCSVFileName(const QString &AFileName)
{
    if (!isCheckedExtension(AFileName))
        return true;
    const QFileInfo fi(AFileName);
    if (!fi.exists()) {
        showCsvError(QStringLiteral("File does not exist: ") + AFileName);
        return false;
    }
    // Just the last path part is tested: "my-data/a.csv" passes, "data/my-a.csv" is refused.
    const QString name = fi.fileName();
    if (name.contains(QLatin1Char('-')) || name.contains(QLatin1Char(' ')) || name.contains(QLatin1Char('+'))) {
        showCsvError(QStringLiteral("Filename can not contain dash (\"-\") or space (\" \") or plus (\"+\")")
                     + QLatin1Char('\r') + AFileName);
        return false;
    }
    return true;
}

// Writes the file's section in the schema ini. A separator given by the caller and one left null
// are collected in separate lists, because they are written by separate calls with different
// arguments. The result is True in every case.
bool WriteCSVSchemaIni(const QString &AFileName, QChar ADelimiter, QChar ADecimalSeparator)
{
    const QString ini = kv::csvSchemaIniPath(AFileName);
    const QString section = QFileInfo(AFileName).fileName();
    const QChar programDecimal = ProgramFormatSettings().DecimalSeparator;
    // The default delimiter must differ from the decimal separator. With "," as program decimal
    // the defaults are "Delimited(;)" and ","; with "." they are "Delimited(,)" and ".".
    const QChar programList = programDecimal == QLatin1Char(',') ? QLatin1Char(';') : QLatin1Char(',');

    std::vector<std::pair<QString, QString>> always;
    std::vector<std::pair<QString, QString>> whenMissing;
    const auto format = [](QChar c) { return QStringLiteral("Delimited(") + c + QLatin1Char(')'); };
    if (!ADelimiter.isNull())
        always.emplace_back(QStringLiteral("Format"), format(ADelimiter));
    else
        whenMissing.emplace_back(QStringLiteral("Format"), format(programList));
    if (!ADecimalSeparator.isNull())
        always.emplace_back(QStringLiteral("DecimalSymbol"), QString(ADecimalSeparator));
    else
        whenMissing.emplace_back(QStringLiteral("DecimalSymbol"), QString(programDecimal));
    if (!always.empty())
        kv::setIniSectionValues(ini, section, always);
    if (!whenMissing.empty())
        kv::setIniSectionValues(ini, section, whenMissing, true);
    return true;
}

// A required field counts as found when one column matches both its name, ignoring case, and its
// set of accepted types; a column with the right name but another type is reported as missing.
// Without a data set or required fields there is nothing to check and the answer is True.
bool CheckCSVRequiredFields(const QString &AFileName, TDataSet *AQuery, const TqmFieldDefs *ARequiredFields)
{
    if (!AQuery || !ARequiredFields || ARequiredFields->IsEmpty())
        return true;
    QStringList missing;
    for (const TqmFieldDef *def : *ARequiredFields) {
        bool found = false;
        for (const TFieldDef &f : AQuery->FieldDefs())
            if (def->FieldTypeSet().contains(f.DataType)
                && f.Name.compare(def->FieldName(), Qt::CaseInsensitive) == 0) {
                found = true;
                break;
            }
        if (!found)
            missing << QStringLiteral("\r\"") + def->FieldName() + QLatin1Char('"') + QStringLiteral(" of type ")
                           + FieldTypeText(def->FieldType());
    }
    if (missing.isEmpty())
        return true;
    showInformation(QStringLiteral("Required fields not found in csv file: ") + AFileName + QLatin1Char('\r')
                    + missing.join(QString()));
    return false;
}

// On success AQuery owns a data set that stands on its first record with controls disabled. On
// False it is empty, whatever it held before, and a message has been shown.
bool OpenCSVFileQuery(const QString &AFileName, QChar ADelimiter, QChar ADecimalSeparator,
                      std::unique_ptr<TDataSet> &AQuery, const TqmFieldDefs *ARequiredFields)
{
    AQuery.reset();
    try {
        if (!CheckCSVFileName(AFileName))
            return false;
        // Has to come before the data set is created: the constructor receives just the file name,
        // so the two separators are passed on by way of the schema section.
        WriteCSVSchemaIni(AFileName, ADelimiter, ADecimalSeparator);
        std::unique_ptr<TDataSet> q;
        try {
            q = std::make_unique<TCsvDataSet>(AFileName);
        } catch (const EDatabaseError &e) {
            // Database errors are shown with their own message and not logged; other standard
            // exceptions reach the outer handler, which logs them as well.
            showCsvError(e.Message());
            return false;
        }
        if (!CheckCSVRequiredFields(AFileName, q.get(), ARequiredFields))
            return false;
        q->DisableControls();
        q->First();
        // The caller's pointer is filled only after all checks have passed, so a half-prepared
        // data set is never handed out.
        AQuery = std::move(q);
        return true;
    } catch (const std::exception &e) {
        LogCaught(QStringLiteral("qmUtilsCSV"), QStringLiteral("OpenCSVFileQuery"));
        showCsvError(QString::fromUtf8(e.what()));
        return false;
    }
}

bool GetCSVFieldNames(const QString &AFileName, QChar ADelimiter, QChar ADecimalSeparator, QStringList &AList,
                      TFieldTypeSet ATypes)
{
    const std::unique_ptr<TDataSet> q = openForListing(AFileName, ADelimiter, ADecimalSeparator);
    if (!q)
        return false;
    // Names are appended; whatever AList already holds stays.
    AList << kv::fieldNamesOfTypes(*q, ATypes);
    return true;
}

// Fills two lists from one opening of the file. The type sets are tested independently, so a
// column whose type is in both sets is added to both lists. Neither list is cleared first.
bool GetCSVFieldNames(const QString &AFileName, QChar ADelimiter, QChar ADecimalSeparator, QStringList &AList1,
                      TFieldTypeSet ATypes1, QStringList &AList2, TFieldTypeSet ATypes2)
{
    const std::unique_ptr<TDataSet> q = openForListing(AFileName, ADelimiter, ADecimalSeparator);
    if (!q)
        return false;
    for (const TFieldDef &f : q->FieldDefs()) {
        if (ATypes1.contains(f.DataType))
            AList1 << f.Name;
        if (ATypes2.contains(f.DataType))
            AList2 << f.Name;
    }
    return true;
}

// Adds one coordinate per record to ACoords, keeping those already there. False means the file
// could not be opened. A missing X or Y column, or a null ACoords, still gives True with nothing
// added, so callers cannot take True as proof that points were read.
bool ReadCSVCoords(const QString &AFileName, QChar ADelimiter, QChar ADecimalSeparator, const QString &AXFieldName,
                   const QString &AYFieldName, const QString &AZFieldName, const QString &AValueFieldName,
                   const QString &AStdDevFieldName, const QString &ALabelFieldName, TqmCoords *ACoords)
{
    std::unique_ptr<TDataSet> q;
    if (!OpenCSVFileQuery(AFileName, ADelimiter, ADecimalSeparator, q))
        return false;
    // An empty name means the caller does not want that column; it becomes -1, the same as an
    // absent column in the tests below.
    const auto column = [&](const QString &name) { return name.isEmpty() ? -1 : q->FindFieldIndex(name); };
    const int x = column(AXFieldName), y = column(AYFieldName), z = column(AZFieldName),
              value = column(AValueFieldName), std = column(AStdDevFieldName), label = column(ALabelFieldName);
    if (x < 0 || y < 0 || !ACoords)
        return true;
    for (q->First(); !q->Eof(); q->Next()) {
        // A point needs both X and Y. Nulls in the other columns do not drop the record: elevation
        // and value become 0.0 and the label an empty text.
        if (q->IsNull(x) || q->IsNull(y))
            continue;
        const QString id = label >= 0 && !q->IsNull(label) ? q->AsString(label) : QString();
        const double e = q->AsFloat(x);
        const double n = q->AsFloat(y);
        const double el = z >= 0 && !q->IsNull(z) ? q->AsFloat(z) : 0.0;
        const double v = value >= 0 && !q->IsNull(value) ? q->AsFloat(value) : 0.0;
        if (std >= 0) {
            // A null in an existing deviation column is replaced by 0.01. When there is no such
            // column, the AddNew overload without a deviation is used instead.
            const double s = q->IsNull(std) ? 0.01 : q->AsFloat(std);
            ACoords->AddNew(e, n, el, v, s, id);
        } else {
            ACoords->AddNew(e, n, el, v, id);
        }
    }
    return true;
}

bool ReadCSVCoords(const QString &AFileName, QChar ADelimiter, QChar ADecimalSeparator, const QString &AXFieldName,
                   const QString &AYFieldName, const QString &AZFieldName, const QString &AZStdDevFieldName,
                   TqmCoords *ACoords)
{
    // The empty value and label names leave those columns out, so each point gets value 0.0 and an
    // empty label.
    return ReadCSVCoords(AFileName, ADelimiter, ADecimalSeparator, AXFieldName, AYFieldName, AZFieldName, QString(),
                         AZStdDevFieldName, QString(), ACoords);
}

// ---------------------------------------------------------------- writing

QString QuoteCSVField(const QString &AText, QChar ASeparator)
{
    if (!AText.contains(ASeparator) && !AText.contains(QLatin1Char('"')) && !AText.contains(QLatin1Char('\r'))
        && !AText.contains(QLatin1Char('\n')))
        return AText;
    QString t = AText;
    // Inner quotes are doubled before the outer ones are added; the other way round the enclosing
    // quotes would be doubled too. Example: 5" pipe becomes "5"" pipe".
    t.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

QString GetDataSetHeaderLine(TDataSet *ADataSet, QChar ASeparator)
{
    QStringList names;
    if (ADataSet)
        for (const TFieldDef &f : ADataSet->FieldDefs())
            names << QuoteCSVField(f.Name, ASeparator);
    return names.join(ASeparator);
}

// Builds the line for the current record without moving the cursor. ALine is emptied first and set
// only when every field was converted, so a failure never leaves a partial line in it.
bool TryGetDataSetRecordLine(TDataSet *ADataSet, QChar ASeparator, QChar ADecimalSeparator, QString &ALine)
{
    ALine.clear();
    if (!ADataSet)
        return false;
    // A null ADecimalSeparator falls back to the one of the user's locale.
    const QChar dec = MakeFormatSettings(ADecimalSeparator).DecimalSeparator;
    QString line;
    try {
        const int n = ADataSet->FieldCount();
        for (int i = 0; i < n; ++i) {
            // The separator is added before the null test, so a null field still takes its place
            // and later columns stay aligned: 1, null, 3 with ";" gives "1;;3".
            if (i > 0)
                line += ASeparator;
            if (ADataSet->IsNull(i))
                continue;
            const TFieldType t = ADataSet->FieldType(i);
            QString text;
            // ADecimalSeparator applies to the floating-point types here; dates and times of day
            // follow the program-wide formats.
            if (t == TFieldType::ftFloat || t == TFieldType::ftSingle)
                text = FloatToStrGeneral(ADataSet->AsFloat(i), dec);
            else if (t == TFieldType::ftDateTime || t == TFieldType::ftTimeStamp)
                text = DateTimeToStr(ADataSet->AsDateTime(i));
            else if (t == TFieldType::ftDate)
                text = ADataSet->AsDateTime(i).date().toString(ProgramFormatSettings().ShortDateFormat);
            else if (t == TFieldType::ftTime)
                text = ADataSet->AsDateTime(i).time().toString(ProgramFormatSettings().LongTimeFormat);
            else
                text = ADataSet->AsString(i);
            // Quoting comes after conversion because a number may contain the separator itself:
            // 1.5 with "," for both separators is written as "1,5" in quotes.
            line += QuoteCSVField(text, ASeparator);
        }
    } catch (const std::exception &) {
        LogCaught(QStringLiteral("qmUtilsCSV"), QStringLiteral("TryGetDataSetRecordLine"));
        return false;
    }
    ALine = line;
    return true;
}

// Drops the success flag, so an empty result may mean a failure, no data set, or a record with a
// single empty field. Use TryGetDataSetRecordLine where that matters.
QString GetDataSetRecordLine(TDataSet *ADataSet, QChar ASeparator, QChar ADecimalSeparator)
{
    QString line;
    TryGetDataSetRecordLine(ADataSet, ASeparator, ADecimalSeparator, line);
    return line;
}

// Writes a header and all records, from the first one on, and returns how many records were left
// out because they could not be converted; a null data set gives 0 and no file. The cursor is left
// at the end of the data set, not at its former position.
int SaveDataSetToTextFile(TDataSet *ADataSet, const QString &AFileName, QChar ASeparator, QChar ADecimalSeparator)
{
    if (!ADataSet)
        return 0;
    ADataSet->First();
    // QSaveFile collects the output aside and replaces the target only in commit(), so an existing
    // file keeps its content if the export breaks off.
    QSaveFile out(AFileName);
    if (!out.open(QIODevice::WriteOnly))
        throw kv::EKvError(QStringLiteral("Cannot create file \"%1\". %2").arg(AFileName, out.errorString()));
    const QByteArray crlf("\r\n");
    out.write(kv::toAnsi(GetDataSetHeaderLine(ADataSet, ASeparator)) + crlf);
    int notSaved = 0;
    DataSetDisableControls(ADataSet);
    try {
        QString line;
        for (; !ADataSet->Eof(); ADataSet->Next()) {
            if (TryGetDataSetRecordLine(ADataSet, ASeparator, ADecimalSeparator, line))
                out.write(kv::toAnsi(line) + crlf);
            else
                ++notSaved;
        }
    } catch (...) {
        // Controls are enabled again on this path too before the exception travels on, and the
        // unfinished output is discarded.
        DataSetEnableControls(ADataSet);
        out.cancelWriting();
        throw;
    }
    DataSetEnableControls(ADataSet);
    if (!out.commit())
        throw kv::EKvError(QStringLiteral("Cannot write file \"%1\". %2").arg(AFileName, out.errorString()));
    // Reported after the commit, when the remaining records are already in the file.
    if (notSaved > 0)
        showInformation(QString::number(notSaved) + QStringLiteral(" records could not be saved!"));
    return notSaved;
}
