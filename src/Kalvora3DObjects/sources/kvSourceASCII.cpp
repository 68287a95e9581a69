#include "kvSourceASCII.h"

#include "kvAnsiCodec.h"
#include "kvConvertedFiles.h"
#include "kvLog.h"
#include "kvSourcePassword.h"
#include "kvSqlConnection.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "kvXmlNode.h"
#include "qmProgress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace kv::sources;

namespace {

const QString tInteger = QStringLiteral(" INTEGER");
const QString tDouble = QStringLiteral(" DOUBLE");
const QString tText60 = QStringLiteral(" VARCHAR(60)");
const QString tText255 = QStringLiteral(" VARCHAR(255)");

QString g_gdbConverter;

void info(const QString &AText)
{
    AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

// Opens a text file for reading: a missing file fails silently, an empty one
// with a message, an error of opening with its text.
bool openText(QFile &AFile)
{
    const QFileInfo fi(AFile.fileName());
    if (!fi.isFile())
        return false;
    if (fi.size() == 0) {
        info(fi.absoluteFilePath() + QStringLiteral(" is missing or empty!"));
        return false;
    }
    if (!AFile.open(QIODevice::ReadOnly)) {
        info(AFile.errorString());
        return false;
    }
    return true;
}

// The next line of the file (ANSI), without its line break; false at the end.
bool nextLine(QFile &AFile, QString &ALine)
{
    if (AFile.atEnd())
        return false;
    QByteArray raw = AFile.readLine();
    if (AFile.error() != QFileDevice::NoError)
        throw ESourceError(AFile.errorString());
    while (raw.endsWith('\n') || raw.endsWith('\r'))
        raw.chop(1);
    ALine = kv::fromAnsi(raw);
    return true;
}

// The header line text (see HeaderColumnNames); AOk false when unreadable.
QString headerLine(const QString &AFileName, int ANumber)
{
    if (ANumber <= 0)
        return {};
    QFile f(AFileName);
    if (!openText(f))
        return {};
    QString line, last;
    try {
        int n = 0;
        while (n < ANumber && nextLine(f, line)) {
            last = line;
            ++n;
        }
    } catch (const std::exception &e) {
        info(QStringLiteral("Cannot read file! ") + QString::fromUtf8(e.what()));
        return {};
    }
    return last;
}

// Splits at one character; quoted text stays together (quotes kept); line
// breaks also separate; blanks before a name are skipped; empty names dropped.
QStringList splitHeaderAt(const QString &ALine, QChar ASep)
{
    QStringList out;
    QString cur;
    QChar quote;
    auto flush = [&] {
        qsizetype i = 0;
        while (i < cur.size() && cur[i] == QLatin1Char(' '))
            ++i;
        const QString name = cur.mid(i);
        if (!name.isEmpty())
            out << name;
        cur.clear();
    };
    for (QChar c : ALine) {
        if (!quote.isNull()) {
            cur += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == ASep || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            flush();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            quote = c;
        cur += c;
    }
    flush();
    return out;
}

// The value without leading and trailing blanks, as a range.
void trimmedRange(const QString &AValue, qsizetype &ABegin, qsizetype &AEnd)
{
    ABegin = 0;
    AEnd = AValue.size();
    while (ABegin < AEnd && AValue[ABegin].isSpace())
        ++ABegin;
    while (AEnd > ABegin && AValue[AEnd - 1].isSpace())
        --AEnd;
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A whole number that fits a signed 32-bit integer.
bool isInt32(const QString &AValue)
{
    qsizetype i, end;
    trimmedRange(AValue, i, end);
    bool negative = false;
    if (i < end && (AValue[i] == QLatin1Char('+') || AValue[i] == QLatin1Char('-')))
        negative = AValue[i++] == QLatin1Char('-');
    if (i >= end)
        return false;
    qint64 v = 0;
    for (; i < end; ++i) {
        if (!isDigit(AValue[i]))
            return false;
        v = v * 10 + (AValue[i].unicode() - '0');
        if (v > 2147483648LL)
            return false;
    }
    return negative || v <= 2147483647LL;
}

// A floating-point number with the decimal separator: [sign] digits
// [sep digits] or [sign] sep digits, then an optional exponent.
bool isFloat(const QString &AValue, QChar ADecimalSep)
{
    qsizetype i, end;
    trimmedRange(AValue, i, end);
    if (i < end && (AValue[i] == QLatin1Char('+') || AValue[i] == QLatin1Char('-')))
        ++i;
    qsizetype digits = 0;
    while (i < end && isDigit(AValue[i])) {
        ++i;
        ++digits;
    }
    if (i < end && AValue[i] == ADecimalSep) {
        ++i;
        while (i < end && isDigit(AValue[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < end && (AValue[i] == QLatin1Char('e') || AValue[i] == QLatin1Char('E'))) {
        ++i;
        if (i < end && (AValue[i] == QLatin1Char('+') || AValue[i] == QLatin1Char('-')))
            ++i;
        qsizetype exp = 0;
        while (i < end && isDigit(AValue[i])) {
            ++i;
            ++exp;
        }
        if (exp == 0)
            return false;
    }
    return i == end;
}

// Part tables "Table1", "Table2", ... in the order of their numbers.
void sortPartTables(QStringList &ATables, const QString &AStem)
{
    auto number = [&](const QString &t) {
        bool ok = false;
        const int n = t.startsWith(AStem, Qt::CaseInsensitive) ? t.mid(AStem.size()).toInt(&ok) : 0;
        return ok ? n : 1 << 30;
    };
    std::stable_sort(ATables.begin(), ATables.end(),
                     [&](const QString &a, const QString &b) { return number(a) < number(b); });
}

// A column name as it stands in a column list: bracketed when it is no plain name.
QString listName(const QString &AName)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(AName).hasMatch() ? AName : QLatin1Char('[') + AName + QLatin1Char(']');
}

} // namespace

// ================================================================ file utilities

bool TKalvoraASCIIFileUtils::AnalyzeLines(const QString &AFileName, int ANumber, int &AColNameLine, QString &ANull,
                                          QString &AComment, QString &ADataSepChar, QString &ADecimalSep,
                                          bool &ALineIntersperced)
{
    QFile f(AFileName);
    if (!openText(f))
        return false;
    AColNameLine = 1;
    AComment.clear();
    ANull.clear();
    const QString ext = QFileInfo(AFileName).suffix().toLower();
    if (ext == QLatin1String("xyz")) {
        ADataSepChar.clear();
        ADecimalSep = QStringLiteral(".");
        ANull = QStringLiteral("*");
    } else if (ext == QLatin1String("csv") || ext == QLatin1String("txt")) {
        ADataSepChar = QStringLiteral(";");
        ADecimalSep = QStringLiteral(".");
        ANull.clear();
    }
    ALineIntersperced = false;
    try {
        QString line;
        for (int i = 0; i < ANumber && nextLine(f, line); ++i) {
            const QString l = line.toLower();
            if (l.startsWith(QLatin1String("/=")))
                AColNameLine = i;
            else if (l.startsWith(QLatin1Char('/')))
                AComment = QStringLiteral("/");
            else if (l.startsWith(QLatin1String("line")))
                ALineIntersperced = true;
        }
    } catch (const std::exception &e) {
        info(QStringLiteral("Cannot read file! ") + QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

bool TKalvoraASCIIFileUtils::ReadPreviewLines(const QString &AFileName, QStringList &ALines, int ANumber)
{
    QFile f(AFileName);
    if (!openText(f))
        return false;
    try {
        QString line;
        for (int i = 0; i < ANumber && nextLine(f, line); ++i)
            ALines << line.left(1024);
    } catch (const std::exception &e) {
        info(QStringLiteral("Cannot read file! ") + QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

QStringList TKalvoraASCIIFileUtils::HeaderColumnNames(const QString &AFileName, int AHeaderLineNumber,
                                                      const QString &AComment, const QString &ADataSep,
                                                      bool ALinesIntersperced, const QString &AIndexColName)
{
    QString line = headerLine(AFileName, AHeaderLineNumber);
    if (!AComment.isEmpty() && line.startsWith(AComment))
        line = line.mid(AComment.size());
    QStringList names = ADataSep.isEmpty() ? SplitAtBlanks(line, true) : splitHeaderAt(line, ADataSep[0]);
    if (names.isEmpty())
        return {AIndexColName};
    if (ALinesIntersperced)
        names.prepend(QStringLiteral("Line"));
    for (qsizetype i = 0; i < names.size(); ++i)
        for (qsizetype j = i + 1; j < names.size(); ++j)
            if (names[i].compare(names[j], Qt::CaseInsensitive) == 0)
                names[j] += QLatin1Char('_');
    QStringList out{AIndexColName};
    for (const QString &n : names)
        out << CleanColumnName(n, true);
    return out;
}

bool TKalvoraASCIIFileUtils::GetHeaderLineCount(const QString &AFileName, int AHeaderLineNumber,
                                                const QString &AComment, const QString &ADataSep,
                                                bool ALinesIntersperced, int &AHeaderLineColCount)
{
    const QStringList names =
        HeaderColumnNames(AFileName, AHeaderLineNumber, AComment, ADataSep, false, QStringLiteral("TempIndex"));
    Q_UNUSED(ALinesIntersperced); // the label column is no column of the file
    AHeaderLineColCount = int(names.size()) - 1;
    return true;
}

QStringList TKalvoraASCIIFileUtils::SplitDataLine(const QString &ALine, const QString &ADataSep)
{
    if (ADataSep.isEmpty())
        return SplitAtBlanks(ALine, true);
    QStringList values = ALine.split(ADataSep[0]);
    for (QString &v : values)
        if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
            v = v.mid(1, v.size() - 2);
    return values;
}

QString TKalvoraASCIIFileUtils::NarrowType(const QString &ACurrent, const QString &AValue, QChar ADecimalSep)
{
    QString t = ACurrent;
    if (t == tInteger) {
        if (isInt32(AValue))
            return t;
        t = tDouble;
    }
    if (t == tDouble) {
        if (isFloat(AValue, ADecimalSep))
            return t;
        t = tText60;
    }
    // Text columns widen when a value does not fit; values are never cut.
    if (t == tText60 && AValue.size() > 60)
        t = tText255;
    return t;
}

bool TKalvoraASCIIFileUtils::IsLineRecord(const QString &ALine)
{
    static const char *const words[] = {"line", "base", "tie", "test", "trend", "special", "random"};
    const QString l = ALine.toLower();
    for (const char *w : words)
        if (l.startsWith(QLatin1String(w)))
            return true;
    return false;
}

QString TKalvoraASCIIFileUtils::LineRecordLabel(const QString &ALine)
{
    const qsizetype blank = ALine.indexOf(QLatin1Char(' '));
    return blank < 0 ? ALine.trimmed() : ALine.mid(blank + 1).trimmed();
}

bool TKalvoraASCIIFileUtils::WriteCSV(const QString &AFileName, const QString &AToFile, const QString &AIndexColName,
                                      int AColNameLine, const QString &ANullValue, const QString &AComment,
                                      const QString &ADataSep, const QString &ADeciSep, bool ALinesIntersperced,
                                      QStringList &AColNames, QStringList &AColTypes, int AMaxCol, int &ATableCount)
{
    ATableCount = 0;
    AColNames = HeaderColumnNames(AFileName, AColNameLine, AComment, ADataSep, ALinesIntersperced, AIndexColName);
    AColTypes.clear();
    for (qsizetype i = 0; i < AColNames.size(); ++i)
        AColTypes << tInteger;
    const int C = int(AColNames.size()) - 1;
    if (C <= 0 || AMaxCol <= 0)
        return false;
    const int valueCount = C - (ALinesIntersperced ? 1 : 0);
    ATableCount = (C + AMaxCol - 1) / AMaxCol;
    const QChar dec = ADeciSep.isEmpty() ? QLatin1Char('.') : ADeciSep[0];

    QFile in(AFileName);
    if (!openText(in))
        return false;
    const qint64 size = std::max<qint64>(1, in.size());
    fProgress->Initialize(QStringLiteral("Reading data from ") + AFileName, 100, 1, true, false);
    struct HideProgress
    {
        ~HideProgress() { fProgress->Hide(); }
    } hide;
    int shown = -1;
    for (int part = 1; part <= ATableCount; ++part) {
        std::vector<int> cols{0};
        for (int k = (part - 1) * AMaxCol + 1; k <= std::min(C, part * AMaxCol); ++k)
            cols.push_back(k);
        for (int k : cols)
            AColTypes[k] = tInteger;
        QFile out(AToFile + QStringLiteral("tmp") + QString::number(part) + QStringLiteral(".csv"));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            info(QStringLiteral("Cannot write file! ") + out.errorString());
            return false;
        }
        {
            QStringList h;
            for (int k : cols)
                h << AColNames[k];
            out.write(h.join(QLatin1Char(';')).toUtf8() + '\n');
        }
        in.seek(0);
        int lineNo = 0;
        qint64 rowNo = 0;
        QString label = QStringLiteral("99999");
        QString line;
        QByteArray buffer;
        try {
            while (nextLine(in, line)) {
                ++lineNo;
                const int pct = int(((part - 1) * 100.0 + 100.0 * double(in.pos()) / double(size)) / ATableCount);
                if (pct != shown) {
                    shown = pct;
                    fProgress->Update(pct);
                }
                if (lineNo <= AColNameLine)
                    continue;
                if ((!AComment.isEmpty() && line.startsWith(AComment)) || line.trimmed().isEmpty())
                    continue;
                if (ALinesIntersperced && IsLineRecord(line)) {
                    label = LineRecordLabel(line);
                    continue;
                }
                const QStringList values = SplitDataLine(line, ADataSep);
                if (values.size() != valueCount) {
                    info(QStringLiteral("There are ") + QString::number(valueCount) + QStringLiteral(" columns. But ")
                         + QString::number(values.size()) + QStringLiteral(" data values are found in line ")
                         + QString::number(lineNo)
                         + QStringLiteral(". Make sure the number of column names and data count match!"));
                    out.write(buffer);
                    return false;
                }
                // Only the part's columns are built: the row number, the
                // label, then the values.
                const QString number = QString::number(++rowNo);
                const qsizetype first = ALinesIntersperced ? 2 : 1;
                bool firstCell = true;
                for (int k : cols) {
                    QString v = k == 0 ? number : (k < first ? label : values[k - first]);
                    if (k > 0 && v == ANullValue)
                        v.clear();
                    if (v.contains(QLatin1Char(';'))) {
                        info(QStringLiteral("The value %1 in line %2 holds a semicolon, which cannot be stored.")
                                 .arg(v)
                                 .arg(lineNo));
                        out.write(buffer);
                        return false;
                    }
                    if (k > 0 && !v.isEmpty())
                        AColTypes[k] = NarrowType(AColTypes[k], v, dec);
                    if (!firstCell)
                        buffer += ';';
                    firstCell = false;
                    buffer += v.toUtf8();
                }
                buffer += '\n';
                if (buffer.size() > 1 << 20) {
                    out.write(buffer);
                    buffer.clear();
                }
            }
        } catch (const std::exception &e) {
            info(QStringLiteral("Cannot read file! ") + QString::fromUtf8(e.what()));
            return false;
        }
        out.write(buffer);
        if (!out.flush() || out.error() != QFileDevice::NoError) {
            info(QStringLiteral("Cannot write file! ") + out.errorString());
            return false;
        }
    }
    return true;
}

void TKalvoraASCIIFileUtils::BuildColTypeCodes(const QStringList &AColTypes, TColTypeCodes &ACodes)
{
    ACodes.clear();
    bool unexpected = false;
    for (const QString &t : AColTypes) {
        if (t == tInteger)
            ACodes.push_back(TColTypeCode::ctInt);
        else if (t == tDouble)
            ACodes.push_back(TColTypeCode::ctFloat);
        else if (t == tText60 || t == tText255)
            ACodes.push_back(TColTypeCode::ctText);
        else if (t == QLatin1String(" DATETIME"))
            ACodes.push_back(TColTypeCode::ctDateTime);
        else if (t == QLatin1String(" GUID NOT NULL"))
            ACodes.push_back(TColTypeCode::ctGuid);
        else {
            ACodes.push_back(TColTypeCode::ctText);
            unexpected = true;
        }
    }
    if (unexpected)
        AskUser(QStringLiteral("TKalvoraASCIIFileUtils.BuildColTypeCodes called with unexpected input parameter"),
                TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
}

// ================================================================ settings

void TekKvSourceASCIISettings::SetHasValues(bool AValue)
{
    if (!AValue) {
        HeaderLineNumber = -1;
        DecimalDelimiter.clear();
    }
}

void TekKvSourceASCIISettings::InitializeForXYZ()
{
    DataDelimiter.clear();
    DecimalDelimiter = QStringLiteral(".");
    Comment = QStringLiteral("/");
    Null = QStringLiteral("*");
    IsLineIntersperced = true;
    HeaderLineNumber = 6;
}

void TekKvSourceASCIISettings::SaveXML(QDomDocument &, QDomElement &ASourceNode) const
{
    auto add = [&](const char *AName, const QString &AValue) {
        QDomElement e = kv::xml::appendChild(ASourceNode, QString::fromLatin1(AName));
        kv::xml::setText(e, AValue);
    };
    add("FDataDelimiter", DataDelimiter);
    add("FComment", Comment);
    add("FDecimalDelimiter", DecimalDelimiter);
    add("FNull", Null);
    add("FIsLineIntersperced", IsLineIntersperced ? QStringLiteral("True") : QStringLiteral("False"));
    add("FHeaderLineNumber", QString::number(HeaderLineNumber));
    add("FDBUser", DBUser);
    // A stored password that cannot be read here stays as it was until a new one is given.
    add("FDBPwd", DBPwd.isEmpty() ? (FPasswordUnreadable ? FStoredPwd : QString()) : ProtectPassword(DBPwd));
}

void TekKvSourceASCIISettings::LoadXML(QDomDocument &, const QDomElement &ASourceNode, QChar)
{
    auto get = [&](const char *AName, QString &AValue) {
        bool has = false;
        const QDomElement e = kv::xml::findChild(ASourceNode, QString::fromLatin1(AName));
        if (e.isNull())
            return false;
        const QString t = kv::xml::text(e, &has);
        AValue = t;
        return true;
    };
    QString t;
    get("FDataDelimiter", DataDelimiter);
    get("FComment", Comment);
    get("FDecimalDelimiter", DecimalDelimiter);
    get("FNull", Null);
    if (get("FIsLineIntersperced", t))
        IsLineIntersperced = t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1")
                             || t == QLatin1String("-1");
    if (get("FHeaderLineNumber", t)) {
        bool ok = false;
        const int n = t.trimmed().toInt(&ok);
        if (ok)
            HeaderLineNumber = n;
    }
    get("FDBUser", DBUser);
    if (get("FDBPwd", t)) {
        QString pwd;
        FPasswordUnreadable = t.isEmpty() ? false : UnprotectPassword(t, pwd) == TPasswordRead::prUnreadable;
        FStoredPwd = FPasswordUnreadable ? t : QString();
        DBPwd = pwd;
    }
}

// ================================================================ source

TekKvSourceASCII::TekKvSourceASCII()
{
    FSourceType = TekKvSourceType::stASCIIFile;
    FSourceSubType = TekKvSourceSubType::sstASCIIFile;
}

TekKvSourceASCII::~TekKvSourceASCII() = default;

bool TekKvSourceASCII::SelectAllFieldsAllowed() const
{
    // "SELECT *" over joined part tables would repeat the row-number column.
    return !FTableName.split(QLatin1Char(',')).contains(FTableNameDef + QLatin1Char('2'));
}

QString TekKvSourceASCII::DatabaseFileName() const
{
    return ConvertedFileName(GetSource(), QStringLiteral(".mdb"));
}

QString TekKvSourceASCII::GetConnectionString() const
{
    return QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=") + DatabaseFileName();
}

QString TekKvSourceASCII::ConnectFailureHint() const
{
    return ConvertedDatabaseConnectHint();
}

void TekKvSourceASCII::SetupConnection(TSqlConnection &AConnection, bool AReadOnly)
{
    const QString db = DatabaseFileName();
    if (db.isEmpty() || !QFileInfo::exists(db))
        throw ESQLError(QStringLiteral("Could not find file '%1'.").arg(db.isEmpty() ? GetSource() : db));
    AConnection.SetDriverName(QStringLiteral("QSQLITE"));
    AConnection.SetAccessSQL(true);
    AConnection.SetDatabaseName(db);
    AConnection.SetReadOnly(AReadOnly);
}

void TekKvSourceASCII::SetGdbConverter(const QString &APath)
{
    g_gdbConverter = APath;
}

QString TekKvSourceASCII::GdbConverter()
{
    if (!g_gdbConverter.isEmpty())
        return g_gdbConverter;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("gdbtoxyz"));
}

bool TekKvSourceASCII::RunGdbConverter(const QString &AXYZFile)
{
    const QString gdb = GetSource();
    const QString tmp = TemporaryNameFor(AXYZFile);
    fProgress->Initialize(QStringLiteral("Reading data from ") + gdb, 100, 1, true, true);
    QProcess p;
    // The password goes to the converter's standard input, never on its
    // command line (which every user of the machine can read).
    p.setProgram(GdbConverter());
    p.setArguments({QStringLiteral("fullconvert"), gdb, FSettings.DBUser, tmp});
    p.start();
    bool ok = p.waitForStarted(30000);
    QString errors;
    if (ok) {
        p.write(FSettings.DBPwd.toUtf8() + '\n');
        p.closeWriteChannel();
        QByteArray pending;
        while (p.state() != QProcess::NotRunning) {
            p.waitForReadyRead(100);
            pending += p.readAllStandardOutput();
            qsizetype nl;
            while ((nl = pending.indexOf('\n')) >= 0) {
                bool isNumber = false;
                const int v = pending.left(nl).trimmed().toInt(&isNumber);
                pending.remove(0, nl + 1);
                if (isNumber)
                    fProgress->Update(v);
            }
            QCoreApplication::processEvents();
            if (fProgress->Stopped()) {
                p.kill();
                p.waitForFinished(5000);
                break;
            }
        }
        errors = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        ok = !fProgress->Stopped() && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    } else {
        errors = p.errorString();
    }
    if (!errors.isEmpty())
        SourceLog(QStringLiteral("gdbtoxyz: ") + errors);
    if (ok)
        ok = CommitConvertedFile(tmp, AXYZFile);
    else
        QFile::remove(tmp);
    if (!ok) {
        fProgress->Hide();
        AskUser(QStringLiteral("Error on reading Geosoft .gdb file. Please make sure that you have Geosoft "
                               "Connect/Geosoft Release installed (from the Geosoft download page) and the right "
                               "user/password are used.")
                    + (errors.isEmpty() ? QString() : QStringLiteral("\n") + errors),
                TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
    return ok;
}

bool TekKvSourceASCII::Convert(const QString &AFileName, const QString &ADatabase)
{
    const QFileInfo dbInfo(ADatabase);
    const QString folder = dbInfo.absolutePath() + QLatin1Char('/');
    QStringList names, types;
    int count = 0;
    auto removeParts = [&] {
        for (int i = 1; i <= std::max(count, 1); ++i)
            QFile::remove(folder + QStringLiteral("tmp%1.csv").arg(i));
    };
    if (!TKalvoraASCIIFileUtils::WriteCSV(AFileName, folder, FIndexColName, FSettings.HeaderLineNumber, FSettings.Null,
                                          FSettings.Comment, FSettings.DataDelimiter, FSettings.DecimalDelimiter,
                                          FSettings.IsLineIntersperced, names, types, FTableMaxCol, count)) {
        removeParts();
        return false;
    }
    const QString tmpName = QFileInfo(TemporaryNameFor(ADatabase)).fileName();
    try {
        TKalvoraDatabaseUtils::CreateAccessDatabase(folder, tmpName);
        TKalvoraDatabaseUtils::CreateTablesInAccessDatabase(folder, tmpName, FTableNameDef, names, types, FTableMaxCol,
                                                            FIndexColName, count);
        TKalvoraDatabaseUtils::ImportCSVFileToMultiTableAccess(folder, QStringLiteral("tmp"), tmpName, FTableNameDef,
                                                               QStringLiteral(";"), FSettings.DecimalDelimiter, count,
                                                               types, false);
    } catch (const std::exception &e) {
        removeParts();
        QFile::remove(folder + tmpName);
        AskUser(QStringLiteral("Unable to read source with the chosen source settings. Error reported :\n")
                    + QString::fromUtf8(e.what()),
                TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
    removeParts();
    if (!CommitConvertedFile(folder + tmpName, ADatabase)) {
        AskUser(QStringLiteral("Unable to read source with the chosen source settings. Error reported :\n")
                    + QStringLiteral("Cannot store %1").arg(ADatabase),
                TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
    FColumNames = names;
    QStringList tables;
    for (int i = 1; i <= count; ++i)
        tables << FTableNameDef + QString::number(i);
    DeriveQueryParts(tables);
    return true;
}

void TekKvSourceASCII::DeriveQueryParts(const QStringList &ATables)
{
    FTableName = ATables.join(QLatin1Char(','));
    FSelectSortOrder = ATables.isEmpty() ? QString() : ATables.first() + QLatin1Char('.') + FIndexColName;
    QStringList cols;
    for (const QString &c : FColumNames)
        cols << (c == FIndexColName ? FSelectSortOrder : listName(c));
    FColumnSelectString = cols.join(QLatin1Char(','));
    QStringList joins;
    for (qsizetype i = 0; i + 1 < ATables.size(); ++i)
        joins << ATables[i] + QLatin1Char('.') + FIndexColName + QStringLiteral(" = ") + ATables[i + 1]
                     + QLatin1Char('.') + FIndexColName;
    FWhereJoin = joins.join(QStringLiteral(" AND "));
}

void TekKvSourceASCII::ReadQueryPartsFromDatabase(const QString &ADatabase)
{
    try {
        TSqlConnection c;
        c.SetDatabaseName(ADatabase);
        c.SetReadOnly(true);
        c.Open();
        QStringList tables = c.GetTableNames();
        sortPartTables(tables, FTableNameDef);
        QStringList names{FIndexColName};
        for (const QString &t : tables)
            for (const QString &f : c.GetFieldNames(t))
                if (f.compare(FIndexColName, Qt::CaseInsensitive) != 0)
                    names << f;
        FColumNames = names;
        DeriveQueryParts(tables);
    } catch (const std::exception &e) {
        SourceLog(QStringLiteral("ASCII source: ") + QString::fromUtf8(e.what()));
    }
}

void TekKvSourceASCII::SetOpen(bool AValue)
{
    if (!AValue) {
        TekKvSourceADO::SetOpen(false);
        return;
    }
    kv::TWaitCursor wait;
    struct HideProgress
    {
        ~HideProgress() { fProgress->Hide(); }
    } hide;
    if (FConnection->Connected()) {
        FIsOpen = true;
        return;
    }
    const QString db = DatabaseFileName();
    if (db.isEmpty()) {
        FIsOpen = false;
        return;
    }
    if (!QFileInfo::exists(db)) {
        QString file = GetSource();
        if (FSourceSubType == TekKvSourceSubType::sstTmpDB_GDB) {
            const QString xyz = QFileInfo(db).absolutePath() + QStringLiteral("/temp_xyz.xyz");
            if (!QFileInfo::exists(xyz) && !RunGdbConverter(xyz)) {
                FIsOpen = false;
                return;
            }
            file = xyz;
        }
        if (!Convert(file, db)) {
            FIsOpen = false;
            return;
        }
    } else if (FColumNames.isEmpty()) {
        ReadQueryPartsFromDatabase(db);
    }
    TekKvSourceADO::SetOpen(true);
}

void TekKvSourceASCII::GetTableNames(QStringList &AList)
{
    AList.clear();
    const bool wasOpen = GetOpen();
    if (!wasOpen)
        SetOpen(true);
    if (!GetOpen())
        return;
    QStringList tables = FConnection->GetTableNames();
    sortPartTables(tables, FTableNameDef);
    if (!tables.isEmpty())
        AList << tables.join(QLatin1Char(','));
    if (!wasOpen)
        SetOpen(false);
}

void TekKvSourceASCII::GetFieldNames(QStringList &AFieldNames, const TFieldTypeSet &AFieldTypes)
{
    SetOpen(true);
    if (!GetOpen() || FTableName.isEmpty())
        return;
    auto q = GetQuery();
    if (!q)
        return;
    q->SQL() << QStringLiteral("SELECT TOP 1 ") + FColumnSelectString + QStringLiteral(" FROM ") + FTableName
                    + QStringLiteral(" WHERE ") + FSelectSortOrder + QStringLiteral(" = 1 ");
    if (!FWhereJoin.isEmpty())
        q->SQL() << QStringLiteral(" AND ") + FWhereJoin;
    q->SQL() << QStringLiteral(";");
    q->Open();
    for (const TFieldDef &d : q->FieldDefs())
        if (AFieldTypes.contains(d.DataType) && !AFieldNames.contains(d.Name))
            AFieldNames << d.Name;
    q->Close();
}

bool TekKvSourceASCII::GetHeaderColumnCount(int &AColumnCount)
{
    return TKalvoraASCIIFileUtils::GetHeaderLineCount(GetSource(), FSettings.HeaderLineNumber, FSettings.Comment,
                                                      FSettings.DataDelimiter, FSettings.IsLineIntersperced,
                                                      AColumnCount);
}

void TekKvSourceASCII::SaveXML(QDomDocument &AXMLDocument, QDomElement &ASourceNode)
{
    TekKvSourceADO::SaveXML(AXMLDocument, ASourceNode);
    FSettings.SaveXML(AXMLDocument, ASourceNode);
}

void TekKvSourceASCII::LoadXML(QDomDocument &AXMLDocument, const QDomElement &ASourceNode, QChar AXMLDecimalSep)
{
    TekKvSourceADO::LoadXML(AXMLDocument, ASourceNode, AXMLDecimalSep);
    FSettings.LoadXML(AXMLDocument, ASourceNode, AXMLDecimalSep);
}

void TekKvSourceASCII::Assign(const TekKvSource *ASource)
{
    TekKvSourceADO::Assign(ASource);
    if (auto *o = dynamic_cast<const TekKvSourceASCII *>(ASource))
        FSettings = o->FSettings;
}

bool TekKvSourceASCII::ShowEditor(const TekKvSourceSubTypeSet &ASourceSubTypeSet)
{
    if (!QFileInfo(GetSource()).isFile()) {
        if (AskUser(GetSource() + QStringLiteral(" does not exist, do you want to change the path?"),
                    TMsgDlgType::mtInformation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
            != TModalResult::mrYes)
            return false;
        TFileNameQuestion q;
        q.Title = QStringLiteral("Open");
        q.NameFilters = {QStringLiteral("Text files (*.txt *.csv *.xyz *.dat)"), QStringLiteral("All files (*)")};
        if (AskFileName(q))
            SetSource(q.FileName);
    }
    if (!QFileInfo(GetSource()).isFile())
        return false;
    if (!runRegisteredEditor(ASourceSubTypeSet))
        return false;
    // The file is read with the new settings at the next open.
    SetOpen(false);
    const QString db = DatabaseFileName();
    if (!db.isEmpty())
        QFile::remove(db);
    FColumNames.clear();
    return true;
}
