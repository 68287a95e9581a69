#include "qmUtils.h"
#include "kvLog.h"

#include <QDesktopServices>
#include <QDir>
#include <QHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QProcess>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTextStream>
#include <QUrl>

#include <algorithm>
#include <cmath>

#include <malloc.h>
#include <pwd.h>
#include <unistd.h>

// ================================================================ text and numbers

QString RemoveChar(const QString &AText, QChar AChar)
{
    QString s = AText;
    s.remove(AChar);
    return s;
}

QString ReplaceFileNameChars(const QString &AText, QChar AReplaceChar, bool AStrip)
{
    static const QChar kChars[] = {u':', u'/', u'*', u'\\', u'?', u'>', u'<', u'|',
                                   u'&', u'"', u'[', u']',  u')', u'(', u'-'};
    QString s = AText;
    for (QChar c : kChars)
        s.replace(c, AReplaceChar);
    if (AStrip) {
        qsizetype i = 0;
        while (i < s.size() && s.at(i) == AReplaceChar)
            ++i;
        s.remove(0, i);
    }
    return s;
}

std::optional<double> TryStrToFloatAnySep(const QString &AText)
{
    QString t = AText;
    t.remove(QLatin1Char(' '));
    if (t.isEmpty())
        return 0.0;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    double v = 0;
    if (!TryStrToFloat(t, v, QLatin1Char('.')))
        return std::nullopt;
    return v;
}

double StrToFloatAnySep(const QString &AText)
{
    const std::optional<double> v = TryStrToFloatAnySep(AText);
    if (!v)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(AText));
    return *v;
}

bool ReadFloatAnySep(const QString &AText, double &AValue)
{
    QString t = AText;
    t.remove(QLatin1Char('\t'));
    const std::optional<double> v = TryStrToFloatAnySep(t);
    if (!v)
        return false;
    AValue = *v;
    return true;
}

void SplitToList(const QString &AText, QChar ASeparator, QStringList &AList)
{
    QString text = AText;
    if (ASeparator == QLatin1Char(' ')) {
        // Trim white space and control characters at both ends, then collapse
        // runs of spaces (tabs are no separators).
        qsizetype a = 0, b = text.size();
        while (a < b && text.at(a).unicode() <= 32)
            ++a;
        while (b > a && text.at(b - 1).unicode() <= 32)
            --b;
        text = text.mid(a, b - a);
        while (text.contains(QLatin1String("  ")))
            text.replace(QLatin1String("  "), QLatin1String(" "));
    }
    qsizetype start = 0;
    for (;;) {
        const qsizetype i = text.indexOf(ASeparator, start);
        if (i < 0)
            break;
        AList.append(text.mid(start, i - start));
        start = i + 1;
    }
    if (start < text.size())
        AList.append(text.mid(start));
}

QString GetSplitItem(const QString &AText, QChar ASeparator, int AIndex)
{
    QStringList parts;
    SplitToList(AText, ASeparator, parts);
    if (AIndex < 0 || AIndex >= parts.size())
        return QString();
    return parts.at(AIndex);
}

QString GetSplitKeyValue(const QString &AText, QChar ASeparator, const QString &AKey)
{
    QStringList parts;
    SplitToList(AText, ASeparator, parts);
    for (const QString &part : parts) {
        QStringList kv;
        SplitToList(part, QLatin1Char('='), kv);
        if (kv.size() == 2 && kv.at(0).compare(AKey, Qt::CaseInsensitive) == 0)
            return kv.at(1);
    }
    return QString();
}

QString ReadLnItem(QTextStream &AFile, int AIndex)
{
    return GetSplitItem(AFile.readLine(), QLatin1Char(' '), AIndex);
}

double ReadLnFloat(QTextStream &AFile, int AIndex, const TFormatSettings &AFormatSettings)
{
    return StrToFloat(ReadLnItem(AFile, AIndex), AFormatSettings.DecimalSeparator);
}

QString FormatKB(qint64 AValue)
{
    const bool negative = AValue < 0;
    QString digits = QString::number(negative ? -AValue : AValue);
    while (digits.size() < 4)
        digits.prepend(QLatin1Char('0'));
    const QChar sep = ProgramFormatSettings().ThousandSeparator;
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += sep;
        out += digits.at(i);
    }
    if (negative)
        out.prepend(QLatin1Char('-'));
    return out + QStringLiteral(" K");
}

QString FormatMemorySize(qint64 AKiloBytes)
{
    const qint64 magnitude = AKiloBytes < 0 ? -AKiloBytes : AKiloBytes;
    if (magnitude < 1024)
        return QString::number(AKiloBytes) + QStringLiteral(" KB");
    const double mb = double(AKiloBytes) / 1024.0;
    if (std::fabs(mb) < 1024 - 0.05)
        return FloatToStrFixed(mb, 1) + QStringLiteral(" MB");
    return FloatToStrFixed(mb / 1024.0, 1) + QStringLiteral(" GB");
}

QString FormatFPS(double AValue)
{
    return FloatToStrFixed(AValue, 1) + QStringLiteral(" FPS");
}

namespace {
// "0.00000000" with halves rounded away from zero.
QString fixed8(double v)
{
    if (!std::isfinite(v))
        return FloatToStrFixed(v, 8, QLatin1Char('.'));
    const double scaled = v * 1e8;
    if (std::fabs(scaled) < 9e15) {
        const double r = std::round(scaled); // halves away from zero
        return FloatToStrFixed(r / 1e8, 8, QLatin1Char('.'));
    }
    return FloatToStrFixed(v, 8, QLatin1Char('.'));
}
} // namespace

bool SameFloat8(double A, double B)
{
    return fixed8(A) == fixed8(B);
}

double MaxFloat(double A, double B)
{
    return A >= B ? A : B;
}

double MinFloat(double A, double B)
{
    return A <= B ? A : B;
}

TFormatSettings MakeFormatSettings(QChar ADecimalSep)
{
    TFormatSettings fs = UserLocaleFormatSettings();
    if (!ADecimalSep.isNull())
        fs.DecimalSeparator = ADecimalSep;
    if (fs.DecimalSeparator == QLatin1Char('.'))
        fs.ThousandSeparator = QLatin1Char(',');
    else if (fs.DecimalSeparator == QLatin1Char(','))
        fs.ThousandSeparator = QLatin1Char('.');
    return fs;
}

TFormatSettings GetDefaultFormatSettings()
{
    return MakeFormatSettings(QChar());
}

bool IsNumberKey(QChar AKey, const QString &AText, bool AAllowDecimals)
{
    Q_UNUSED(AText);
    const char16_t c = AKey.unicode();
    if (c > 255)
        return false;
    if (c == 8 || c == u'-' || (c >= u'0' && c <= u'9'))
        return true;
    return AAllowDecimals && AKey == ProgramFormatSettings().DecimalSeparator;
}

// ================================================================ files and folders

bool CopyFileOverwrite(const QString &ASource, const QString &ATarget)
{
    QFile in(ASource);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(ATarget);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray buf;
    while (!in.atEnd()) {
        buf = in.read(1 << 20);
        if (buf.isEmpty() && in.error() != QFileDevice::NoError)
            return false;
        if (out.write(buf) != buf.size())
            return false;
    }
    if (in.error() != QFileDevice::NoError)
        return false;
    return out.commit();
}

qint64 GetSizeOfFile(const QString &AFileName)
{
    const QFileInfo fi(AFileName);
    if (!fi.exists() || !fi.isFile())
        return 0;
    return fi.size();
}

namespace {
// True for paths that must never be deleted as a whole: the root, the home
// folder and every folder above it.
bool isProtectedFolder(const QString &absPath)
{
    const QString clean = QDir::cleanPath(absPath);
    if (clean.isEmpty() || clean == QDir::rootPath() || QDir(clean).isRoot())
        return true;
    QStringList homes{QDir::homePath()};
    const QString canonicalHome = QFileInfo(QDir::homePath()).canonicalFilePath();
    if (!canonicalHome.isEmpty())
        homes << canonicalHome;
    QStringList candidates{clean};
    const QString canonical = QFileInfo(clean).canonicalFilePath();
    if (!canonical.isEmpty())
        candidates << canonical;
    for (const QString &c : candidates) {
        if (c == QDir::rootPath())
            return true;
        for (const QString &h : homes) {
            const QString home = QDir::cleanPath(h);
            if (c == home || home.startsWith(c + QLatin1Char('/')))
                return true;
        }
    }
    return false;
}
} // namespace

bool DeleteFolder(const QString &AFolder)
{
    try {
        if (AFolder.trimmed().isEmpty())
            return false;
        const QString abs = QDir::cleanPath(QFileInfo(AFolder).absoluteFilePath());
        if (isProtectedFolder(abs))
            return false;
        const QFileInfo fi(abs);
        if (fi.isSymLink())
            return QFile::remove(abs);
        if (!fi.isDir())
            return false;
        return QDir(abs).removeRecursively();
    } catch (...) {
        LogCaught(QStringLiteral("qmUtils"), QStringLiteral("DeleteFolder"));
        return false;
    }
}

void DeleteFolderFiles(const QString &AFolder)
{
    DeleteFolderFilesExt(AFolder, QStringLiteral(".*"));
}

void DeleteFolderFilesExt(const QString &AFolder, const QString &AMask)
{
    QDir dir(AFolder);
    if (AFolder.isEmpty() || !dir.exists())
        return;
    // "*.*" means every file, as the Windows pattern does.
    const QString pattern = QStringLiteral("*") + AMask;
    QStringList filters;
    if (pattern != QLatin1String("*.*") && pattern != QLatin1String("*"))
        filters << pattern;
    const QFileInfoList files =
        dir.entryInfoList(filters, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &f : files)
        QFile::remove(f.absoluteFilePath());
}

int MoveToRecycleBin(const QString &APath, int AMode)
{
    Q_UNUSED(AMode);
    const QFileInfo fi(APath);
    if (!fi.exists() && !fi.isSymLink())
        return 0;
    const QString abs = fi.absoluteFilePath();
    if (fi.isDir() && isProtectedFolder(abs))
        return 1;
    return QFile::moveToTrash(abs) ? 0 : 1;
}

QDateTime GetFileDateTime(const QString &AFileName)
{
    const QFileInfo fi(AFileName);
    if (!fi.exists())
        return QDateTime();
    return fi.lastModified();
}

bool ShellOpenFile(const QString &AFileName)
{
    if (AFileName.trimmed().isEmpty())
        return false;
    const QUrl url(AFileName.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    QString localPath;
    if (scheme.size() > 1) { // one letter is a drive, not a scheme
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
            return QDesktopServices::openUrl(url);
        if (scheme != QLatin1String("file"))
            return false;
        localPath = url.toLocalFile();
    } else {
        localPath = AFileName;
    }
    const QFileInfo fi(localPath);
    if (!fi.exists())
        return false;
    if (fi.isFile()) {
        static const QSet<QString> kRunnable{
            QStringLiteral("exe"),      QStringLiteral("bat"),  QStringLiteral("cmd"),     QStringLiteral("com"),
            QStringLiteral("sh"),       QStringLiteral("bash"), QStringLiteral("desktop"), QStringLiteral("jar"),
            QStringLiteral("py"),       QStringLiteral("pl"),   QStringLiteral("run"),     QStringLiteral("bin"),
            QStringLiteral("appimage"), QStringLiteral("msi"),  QStringLiteral("vbs"),     QStringLiteral("ps1")};
        if (fi.isExecutable() || kRunnable.contains(fi.suffix().toLower()))
            return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absoluteFilePath()));
}

namespace {
QString createUniqueFile(const QString &folder, const QString &prefix, const QString &extension)
{
    QString ext = extension;
    if (!ext.isEmpty() && !ext.startsWith(QLatin1Char('.')))
        ext.prepend(QLatin1Char('.'));
    QString safePrefix = prefix;
    safePrefix.replace(QLatin1Char('/'), QLatin1Char('_'));
    QTemporaryFile f(QDir(folder).filePath(safePrefix + QStringLiteral("XXXXXX") + ext));
    f.setAutoRemove(false);
    if (!f.open())
        return QString();
    const QString name = QFileInfo(f.fileName()).absoluteFilePath();
    f.close();
    return name;
}
} // namespace

QString GetTempFileNameWithPrefix(const QString &APrefix)
{
    return createUniqueFile(QDir::tempPath(), APrefix, QStringLiteral(".tmp"));
}

QString GetUniqueTempFileName(const QString &AFolder, const QString &APrefix, const QString &AExtension)
{
    const QString folder = AFolder.isEmpty() ? QDir::tempPath() : AFolder;
    return createUniqueFile(folder, APrefix, AExtension);
}

bool CopyFileReplaceByte(const QString &ASource, std::uint8_t AFrom, std::uint8_t ATo, const QString &ATarget)
{
    QFile in(ASource);
    if (!in.exists())
        return false;
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(ATarget);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const char from = static_cast<char>(AFrom), to = static_cast<char>(ATo);
    while (!in.atEnd()) {
        QByteArray block = in.read(1 << 16);
        if (block.isEmpty())
            break;
        std::replace(block.begin(), block.end(), from, to);
        if (out.write(block) != block.size())
            return false;
    }
    return out.commit();
}

QString AddFileNameSuffix(const QString &AFileName, const QString &ASuffix)
{
    if (AFileName.isEmpty())
        return QString();
    const qsizetype slash = std::max(AFileName.lastIndexOf(QLatin1Char('/')), AFileName.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = AFileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= slash)
        return AFileName + ASuffix;
    return AFileName.left(dot) + ASuffix + AFileName.mid(dot);
}

QString GetVarianceFileName(const QString &AFileName)
{
    return AddFileNameSuffix(AFileName, QStringLiteral("_Variance"));
}

// ================================================================ processes and system

int RunProcessAndWait(const QString &AProgram, const QStringList &AArguments, const QString &AWorkingFolder,
                      const TRunProcessOptions &AOptions, TRunProcessStatus *AStatus)
{
    auto status = [&](TRunProcessStatus s) {
        if (AStatus)
            *AStatus = s;
    };
    const QString program = FindProgram(AProgram);
    if (program.isEmpty()) {
        status(TRunProcessStatus::rpsFailedToStart);
        return 1;
    }
    QProcess p;
    p.setProgram(program);
    p.setArguments(AArguments);
    if (!AWorkingFolder.isEmpty())
        p.setWorkingDirectory(AWorkingFolder);
    if (AOptions.Output) {
        p.setProcessChannelMode(QProcess::MergedChannels);
        AOptions.Output->clear();
    } else {
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
    }
    if (AOptions.StandardInput.isEmpty())
        p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted(-1)) {
        status(TRunProcessStatus::rpsFailedToStart);
        return 1;
    }
    if (!AOptions.StandardInput.isEmpty()) {
        p.write(AOptions.StandardInput);
        p.closeWriteChannel();
    }
    QByteArray output;
    QElapsedTimer timer;
    timer.start();
    const int poll = std::max(1, AOptions.PollIntervalMs);
    TRunProcessStatus killed = TRunProcessStatus::rpsFinished;
    while (p.state() != QProcess::NotRunning) {
        int wait = poll;
        if (AOptions.TimeoutMs >= 0) {
            const qint64 left = AOptions.TimeoutMs - timer.elapsed();
            if (left <= 0) {
                killed = TRunProcessStatus::rpsTimedOut;
                break;
            }
            wait = static_cast<int>(std::min<qint64>(wait, left));
        }
        if (p.waitForFinished(wait))
            break;
        if (AOptions.Output)
            output += p.readAll();
        if (AOptions.Abort && AOptions.Abort()) {
            killed = TRunProcessStatus::rpsAborted;
            break;
        }
    }
    if (killed != TRunProcessStatus::rpsFinished) {
        p.kill();
        p.waitForFinished(5000);
    }
    if (AOptions.Output) {
        output += p.readAll();
        *AOptions.Output = QString::fromLocal8Bit(output);
    }
    if (killed != TRunProcessStatus::rpsFinished) {
        status(killed);
        return 1;
    }
    if (p.exitStatus() == QProcess::CrashExit) {
        status(TRunProcessStatus::rpsCrashed);
        return 1;
    }
    status(TRunProcessStatus::rpsFinished);
    return p.exitCode();
}

QString FindProgram(const QString &AProgram)
{
    if (AProgram.isEmpty())
        return QString();
    if (AProgram.contains(QLatin1Char('/'))) {
        const QFileInfo fi(AProgram);
        return fi.isFile() && fi.isExecutable() ? fi.absoluteFilePath() : QString();
    }
    if (QCoreApplication::instance()) {
        const QFileInfo own(QDir(QCoreApplication::applicationDirPath()).filePath(AProgram));
        if (own.isFile() && own.isExecutable())
            return own.absoluteFilePath();
    }
    return QStandardPaths::findExecutable(AProgram);
}

bool IsLocalHost(const QString &AHostName)
{
    return AHostName.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
           || AHostName == QLatin1String("127.0.0.1");
}

namespace {
// Data source sections of an odbc.ini file with the text of their "Driver" key.
QList<QPair<QString, QString>> readOdbcIni(const QString &path)
{
    QList<QPair<QString, QString>> out;
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    QTextStream in(&f);
    QString section;
    QString driver;
    bool inSection = false;
    auto flush = [&] {
        if (inSection && section.compare(QLatin1String("ODBC Data Sources"), Qt::CaseInsensitive) != 0
            && section.compare(QLatin1String("ODBC"), Qt::CaseInsensitive) != 0)
            out.append({section, driver});
    };
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            flush();
            section = line.mid(1, line.size() - 2).trimmed();
            driver.clear();
            inSection = true;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed().compare(QLatin1String("Driver"), Qt::CaseInsensitive) == 0)
            driver = line.mid(eq + 1).trimmed();
    }
    flush();
    return out;
}
} // namespace

QStringList GetODBCDataSources(int AHives, const QString &ADriverFilter)
{
    QStringList names;
    auto add = [&](const QString &path) {
        for (const auto &dsn : readOdbcIni(path))
            if (ADriverFilter.isEmpty() || dsn.second.contains(ADriverFilter, Qt::CaseSensitive))
                names << dsn.first;
    };
    if (AHives & 1) {
        QString user = qEnvironmentVariable("ODBCINI");
        if (user.isEmpty())
            user = QDir::homePath() + QStringLiteral("/.odbc.ini");
        add(user);
    }
    if (AHives & 2) {
        QString sysDir = qEnvironmentVariable("ODBCSYSINI");
        if (sysDir.isEmpty())
            sysDir = QStringLiteral("/etc");
        add(QDir(sysDir).filePath(QStringLiteral("odbc.ini")));
    }
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

QString GetWindowsUserName()
{
    QString name = qEnvironmentVariable("USER");
    if (name.trimmed().isEmpty()) {
        if (const passwd *pw = getpwuid(geteuid()))
            name = QString::fromLocal8Bit(pw->pw_name);
    }
    return name.trimmed();
}

TqmWindowsVersion GetWindowsVersion()
{
    return TqmWindowsVersion::wvUnknown;
}

void GetRunningProcessNames(QStringList &AList)
{
    QDir proc(QStringLiteral("/proc"));
    QList<qint64> pids;
    for (const QString &e : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = e.toLongLong(&ok);
        if (ok)
            pids << pid;
    }
    std::sort(pids.begin(), pids.end());
    for (qint64 pid : pids) {
        const QString base = QStringLiteral("/proc/%1/").arg(pid);
        QString name = QFileInfo(QFile::symLinkTarget(base + QStringLiteral("exe"))).fileName();
        if (name.isEmpty()) {
            QFile f(base + QStringLiteral("comm"));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            name = QString::fromLocal8Bit(f.readAll()).trimmed();
        }
        if (!name.isEmpty())
            AList << name;
    }
}

bool IsRemoteSession()
{
    return qEnvironmentVariableIsSet("SSH_CONNECTION") || qEnvironmentVariableIsSet("SSH_CLIENT")
           || qEnvironmentVariableIsSet("SSH_TTY") || qEnvironmentVariableIsSet("XRDP_SESSION");
}

namespace {
// "Key:   1234 kB" lines of a /proc file, in bytes.
QHash<QString, quint64> readProcKb(const QString &path)
{
    QHash<QString, quint64> values;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw kv::EKvError(QStringLiteral("Cannot read %1: %2").arg(path, f.errorString()));
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QList<QByteArray> parts = line.mid(colon + 1).simplified().split(' ');
        if (parts.isEmpty())
            continue;
        bool ok = false;
        const quint64 v = parts.at(0).toULongLong(&ok);
        if (!ok)
            continue;
        const bool kb = parts.size() > 1 && parts.at(1) == "kB";
        values.insert(QString::fromLatin1(line.left(colon)), kb ? v * 1024 : v);
    }
    return values;
}
} // namespace

TMemoryStatus GetMemoryStatus()
{
    const auto v = readProcKb(QStringLiteral("/proc/meminfo"));
    TMemoryStatus s;
    s.TotalPhys = v.value(QStringLiteral("MemTotal"));
    s.AvailPhys = v.value(QStringLiteral("MemAvailable"), v.value(QStringLiteral("MemFree")));
    s.TotalPageFile = v.value(QStringLiteral("SwapTotal"));
    s.AvailPageFile = v.value(QStringLiteral("SwapFree"));
    if (s.TotalPhys == 0)
        throw kv::EKvError(QStringLiteral("Cannot read the memory status"));
    s.MemoryLoad = static_cast<int>((s.TotalPhys - std::min(s.AvailPhys, s.TotalPhys)) * 100 / s.TotalPhys);
    return s;
}

TProcessMemoryCounters GetProcessMemoryCounters()
{
    const auto v = readProcKb(QStringLiteral("/proc/self/status"));
    TProcessMemoryCounters c;
    c.WorkingSetSize = v.value(QStringLiteral("VmRSS"));
    c.PeakWorkingSetSize = v.value(QStringLiteral("VmHWM"));
    c.PagefileUsage = v.value(QStringLiteral("VmData"));
    return c;
}

void TrimWorkingSet()
{
    malloc_trim(0);
}

// ================================================================ text size

int GetTextHeight(const QString &AText, const QFont &AFont)
{
    const QFontMetrics fm(AFont);
    return AText.contains(QLatin1Char('\n')) ? fm.boundingRect(QRect(), 0, AText).height() : fm.height();
}

int GetTextWidth(const QString &AText, const QFont &AFont)
{
    return QFontMetrics(AFont).horizontalAdvance(AText);
}

// ================================================================ bitmaps

QImage FlipReverseBitmap(bool AFlip, bool AReverse, const QImage &ASource)
{
    if (ASource.format() != QImage::Format_RGB888 && ASource.format() != QImage::Format_BGR888)
        throw EBitmapError(QStringLiteral("Can Flip/Reverse only 24-bit bitmap"));
    if (!AFlip && !AReverse)
        return ASource.copy();
    return ASource.mirrored(AReverse, AFlip);
}

void FlipBitmapVertically(QImage &ABitmap)
{
    ABitmap = FlipReverseBitmap(true, false, ABitmap);
}
