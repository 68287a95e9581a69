/*
 * Keeps a text log open between enabling and disabling, writing one flushed line per entry.
 * SetEnabled and Clear go through OpenFile and CloseFile, which add the header and footer. Errors
 * and warnings gain a prefix and a counter but share WriteString's path down to WriteRawLine, and
 * FLog is non-null only while a file is open.
 */
#include "qmLogFile.h"
#include "kvLog.h"

#include "kvAnsiCodec.h"
#include "kvErrors.h"
#include "kvFormatSettings.h"

#include <QDateTime>

TqmLogFile::TqmLogFile() = default;

TqmLogFile::~TqmLogFile()
{
    CloseFile();
}

void TqmLogFile::SetEnabled(bool AValue)
{
    if (AValue) {
        if (FEnabled)
            return;
        if (FFileName.isEmpty())
            return;
        FEnabled = OpenFile();
    } else {
        // Must precede clearing FEnabled, because CloseFile writes the footer only while the flag
        // is still set.
        CloseFile();
        FEnabled = false;
    }
}

bool TqmLogFile::OpenFile()
{
    auto f = std::make_unique<QFile>(FFileName);
    const QIODevice::OpenMode mode =
        FClearWhenOpening ? (QIODevice::WriteOnly | QIODevice::Truncate) : (QIODevice::WriteOnly | QIODevice::Append);
    if (!f->open(mode))
        return false;
    FLog = std::move(f);
    // Append mode skips the header, so reopening an existing log does not repeat it in the middle.
    if (FClearWhenOpening && !FHeader.isEmpty()) {
        try {
            WriteRawLine(FHeader);
        } catch (...) {
            LogCaught(QStringLiteral("TqmLogFile"), QStringLiteral("OpenFile"));
            FLog.reset();
            return false;
        }
    }
    return true;
}

void TqmLogFile::CloseFile()
{
    if (!FLog)
        return;
    try {
        if (FEnabled && !FFooter.isEmpty())
            WriteRawLine(FFooter);
    } catch (...) {
        LogCaught(QStringLiteral("TqmLogFile"), QStringLiteral("CloseFile"));
        // closing never fails
    }
    FLog->close();
    FLog.reset();
}

void TqmLogFile::WriteRawLine(const QString &ALine)
{
    const QByteArray bytes = kv::toAnsi(ALine) + "\r\n";
    // Flushing here makes a full disk show up on the entry that hit it, not on a later one.
    if (FLog->write(bytes) != bytes.size() || !FLog->flush())
        throw kv::EKvError(QStringLiteral("Cannot write to log file %1: %2").arg(FFileName, FLog->errorString()));
}

void TqmLogFile::WriteString(const QString &AText)
{
    WriteString(AText, TLoggingLevel::llAllways);
}

void TqmLogFile::WriteString(const QString &AText, TLoggingLevel ALevel)
{
    if (!FEnabled || !FLog)
        return;
    const QString line = DateTimeToStr(QDateTime::currentDateTime()) + QStringLiteral(": ") + AText;
    WriteRawLine(line);
    // At llNormal (1), an llLong (2) entry is already in the file but does not reach the callback.
    if (static_cast<int>(FLoggingLevel) >= static_cast<int>(ALevel) && FOnLogWriteString)
        FOnLogWriteString(this, line);
}

void TqmLogFile::WriteError(const QString &AText, TLoggingLevel ALevel)
{
    WriteString(FErrorPrefix + QLatin1Char(' ') + AText, ALevel);
    // Not reached when WriteString throws, so a failed write is neither counted nor announced.
    ++FErrorCount;
    if (FOnLogError)
        FOnLogError(this);
}

void TqmLogFile::WriteWarning(const QString &AText, TLoggingLevel ALevel)
{
    WriteString(FWarningPrefix + QLatin1Char(' ') + AText, ALevel);
    ++FWarningCount;
    if (FOnLogWarning)
        FOnLogWarning(this);
}

void TqmLogFile::Clear()
{
    const bool wasOpen = FLog != nullptr;
    CloseFile();
    if (wasOpen || FEnabled)
        OpenFile();
    FErrorCount = 0;
    FWarningCount = 0;
}
