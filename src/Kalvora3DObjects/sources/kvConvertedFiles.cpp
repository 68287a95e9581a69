/*
 * Maps a source file to its own folder of converted forms and gives the converters their helpers
 * for temporary names, renaming, line reading and name cleaning. A converter asks
 * ConvertedFileName for the target, writes under TemporaryNameFor of that target and ends with
 * CommitConvertedFile. The folder function and the home page are shared settings behind one mutex.
 */
#include "kvConvertedFiles.h"

#include "kvAnsiCodec.h"
#include "kvLog.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <mutex>

#include <unistd.h>

namespace kv::sources {

namespace {
std::mutex g_convertedFilesMutex;
std::function<QString()> g_dirFn;
QString g_homePage = QStringLiteral("https://www.kalvora3d.com");

QString withSlash(const QString &AFolder)
{
    return AFolder.endsWith(QLatin1Char('/')) ? AFolder : AFolder + QLatin1Char('/');
}
} // namespace

QString ConversionDir()
{
    // The function is copied under the lock and called after its release: the mutex is not
    // recursive, so a callback that used these settings itself would otherwise deadlock.
    std::function<QString()> fn;
    {
        std::lock_guard<std::mutex> lock(g_convertedFilesMutex);
        fn = g_dirFn;
    }
    QString dir = fn ? fn() : QString();
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("Kalvora3D_conv_%1").arg(::getuid()));
    return dir;
}

void SetConversionDirFn(std::function<QString()> AFn)
{
    std::lock_guard<std::mutex> lock(g_convertedFilesMutex);
    g_dirFn = std::move(AFn);
}

QString ConvertedFolder(const QString &ASourceFile)
{
    const QFileInfo fi(ASourceFile);
    if (!fi.isFile())
        return {};
    const QString abs = fi.absoluteFilePath();
    // The path's part of the key has a fixed length of 20 hex digits and comes first, so folders
    // of older states of this path are found by that prefix; size and time tell the states apart.
    const QString pathKey =
        QString::fromLatin1(QCryptographicHash::hash(abs.toUtf8(), QCryptographicHash::Sha1).toHex().left(20));
    const QString key =
        QStringLiteral("%1_%2_%3").arg(pathKey).arg(fi.size()).arg(fi.lastModified().toMSecsSinceEpoch());
    const QDir root(ConversionDir());
    if (!root.exists(key)) {
        // Conversions of an older state of the same file are stale.
        for (const QString &old : root.entryList({pathKey + QStringLiteral("_*")}, QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(root.filePath(old)).removeRecursively();
        if (!QDir().mkpath(root.filePath(key)))
            return {};
        QFile::setPermissions(root.filePath(key),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return withSlash(root.filePath(key));
}

QString ConvertedFileName(const QString &ASourceFile, const QString &ANewExtension)
{
    const QString folder = ConvertedFolder(ASourceFile);
    if (folder.isEmpty())
        return {};
    // completeBaseName cuts the last extension only: logs.2020.las with ".csv" gives
    // logs.2020.csv.
    return folder + QFileInfo(ASourceFile).completeBaseName() + ANewExtension;
}

QString TemporaryNameFor(const QString &AFinalPath)
{
    const QFileInfo fi(AFinalPath);
    // The name stays in the target's folder because rename(2) cannot cross file systems; the 12
    // random hex digits keep parallel conversions of one file apart.
    return fi.dir().filePath(QStringLiteral(".part-") + QUuid::createUuid().toString(QUuid::Id128).left(12)
                             + QLatin1Char('-') + fi.fileName());
}

bool CommitConvertedFile(const QString &ATemporary, const QString &AFinal)
{
    if (QFileInfo::exists(AFinal))
        QFile::remove(AFinal);
    // rename(2) replaces atomically; QFile::rename refuses an existing target.
    if (::rename(QFile::encodeName(ATemporary).constData(), QFile::encodeName(AFinal).constData()) != 0) {
        QFile::remove(ATemporary);
        return false;
    }
    return true;
}

bool FileNameHasDashOrBlank(const QString &APath)
{
    QString name = APath;
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        name = name.mid(cut + 1);
    return name.contains(QLatin1Char('-')) || name.contains(QLatin1Char(' '));
}

QStringList SplitAtBlanks(const QString &ALine, bool ATabsSeparate, bool AStripDoubleQuotes)
{
    QStringList out;
    QString cur;
    bool inWord = false;
    // Null while no quoted text is open, otherwise the character that must close it, so a ' inside
    // double quotes is plain text. An unclosed quote takes the rest of the line into its piece.
    QChar quote;
    for (QChar c : ALine) {
        if (!quote.isNull()) {
            if (c == quote) {
                quote = QChar();
                if (!(AStripDoubleQuotes && c == QLatin1Char('"')))
                    cur += c;
            } else {
                cur += c;
            }
            continue;
        }
        const bool sep = c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n')
                         || (ATabsSeparate && c == QLatin1Char('\t'));
        if (sep) {
            if (inWord) {
                out << cur;
                cur.clear();
                inWord = false;
            }
            continue;
        }
        // Set before the quote is looked at, so a stripped "" still gives an (empty) piece.
        inWord = true;
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            if (!(AStripDoubleQuotes && c == QLatin1Char('"')))
                cur += c;
            continue;
        }
        cur += c;
    }
    if (inWord)
        out << cur;
    return out;
}

QString CleanColumnName(const QString &AName, bool ARemoveLeading)
{
    static const QString bad = QStringLiteral(":/*\\?><|&\"[]()-");
    QString s = AName;
    for (QChar &c : s)
        if (bad.contains(c))
            c = QLatin1Char('_');
    if (ARemoveLeading) {
        qsizetype i = 0;
        while (i < s.size() && s[i] == QLatin1Char('_'))
            ++i;
        s = s.mid(i);
    }
    // The appended "_" also keeps the result from being empty: with ARemoveLeading "-Depth (m)"
    // becomes "Depth _m__" and "--" becomes "_".
    return s + QLatin1Char('_');
}

QString ConvertedDatabaseConnectHint()
{
    std::lock_guard<std::mutex> lock(g_convertedFilesMutex);
    return QStringLiteral("Problems with ACCESS databases can be resolved \n"
                          "by downloading the Access Database Engine \n"
                          "from the home page ")
           + g_homePage + QStringLiteral(", where it is found in the Download section.");
}

void SetProductHomePage(const QString &AUrl)
{
    std::lock_guard<std::mutex> lock(g_convertedFilesMutex);
    g_homePage = AUrl;
}

bool ReadAnsiLines(const QString &AFileName, QStringList &ALines, QString *AError)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (AError)
            *AError = f.errorString();
        return false;
    }
    QByteArray all = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (AError)
            *AError = f.errorString();
        return false;
    }
    QString text;
    if (all.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(all.constData() + 3, all.size() - 3);
    else
        text = kv::fromAnsi(all);
    // The raw bytes are released before the split makes another copy of the text.
    all.clear();
    ALines = text.split(QLatin1Char('\n'));
    // A final line break leaves an empty piece behind it that is no line, so "a\r\n\r\n" gives "a"
    // and one empty line, and an empty file gives an empty list.
    if (!ALines.isEmpty() && ALines.last().isEmpty())
        ALines.removeLast();
    for (QString &l : ALines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    return true;
}

} // namespace kv::sources
