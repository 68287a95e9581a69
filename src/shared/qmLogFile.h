#pragma once
// The program's text log: one line per entry, "<date> <time>: <text>", in the
// ANSI code page with CR LF line ends, flushed as it is written.
#include <QFile>
#include <QString>

#include <functional>
#include <memory>

enum class TLoggingLevel { llAllways, llNormal, llLong };

class TqmLogFile;
using TLogWriteStringEvent = std::function<void(TqmLogFile *Sender, const QString &ALine)>;

class TqmLogFile
{
public:
    using TNotifyEvent = std::function<void(TqmLogFile *Sender)>;

    TqmLogFile();
    virtual ~TqmLogFile();
    TqmLogFile(const TqmLogFile &) = delete;
    TqmLogFile &operator=(const TqmLogFile &) = delete;

    const QString &FileName() const { return FFileName; }
    // Takes effect the next time the log is enabled.
    void SetFileName(const QString &AFileName) { FFileName = AFileName; }
    bool Enabled() const { return FEnabled; }
    // True opens the file (stays False when that fails); False closes it.
    void SetEnabled(bool AValue);
    const QString &Header() const { return FHeader; }
    void SetHeader(const QString &v) { FHeader = v; }
    const QString &Footer() const { return FFooter; }
    void SetFooter(const QString &v) { FFooter = v; }
    const QString &ErrorPrefix() const { return FErrorPrefix; }
    void SetErrorPrefix(const QString &v) { FErrorPrefix = v; }
    const QString &WarningPrefix() const { return FWarningPrefix; }
    void SetWarningPrefix(const QString &v) { FWarningPrefix = v; }
    int ErrorCount() const { return FErrorCount; }
    int WarningCount() const { return FWarningCount; }
    bool ClearWhenOpening() const { return FClearWhenOpening; }
    void SetClearWhenOpening(bool v) { FClearWhenOpening = v; }
    TLoggingLevel LoggingLevel() const { return FLoggingLevel; }
    virtual void SetLoggingLevel(TLoggingLevel AValue) { FLoggingLevel = AValue; }

    const TLogWriteStringEvent &OnLogWriteString() const { return FOnLogWriteString; }
    void SetOnLogWriteString(TLogWriteStringEvent e) { FOnLogWriteString = std::move(e); }
    void SetOnLogError(TNotifyEvent e) { FOnLogError = std::move(e); }
    void SetOnLogWarning(TNotifyEvent e) { FOnLogWarning = std::move(e); }

    // WriteString(AText, llAllways).
    virtual void WriteString(const QString &AText);
    // Writes "<date time>: AText" when enabled (every level reaches the file);
    // OnLogWriteString gets the line when LoggingLevel >= ALevel. Raises
    // kv::EKvError when the open file cannot be written (a full disk).
    virtual void WriteString(const QString &AText, TLoggingLevel ALevel);
    // ErrorPrefix + " " + AText; counts and calls OnLogError also when disabled.
    virtual void WriteError(const QString &AText, TLoggingLevel ALevel = TLoggingLevel::llAllways);
    virtual void WriteWarning(const QString &AText, TLoggingLevel ALevel = TLoggingLevel::llAllways);
    // Closes and reopens the file (ClearWhenOpening applies), counts to 0.
    void Clear();

private:
    bool OpenFile();
    void CloseFile();
    void WriteRawLine(const QString &ALine);

    QString FFileName;
    bool FEnabled = false;
    QString FHeader;
    QString FFooter;
    std::unique_ptr<QFile> FLog;
    TLogWriteStringEvent FOnLogWriteString;
    TNotifyEvent FOnLogError;
    TNotifyEvent FOnLogWarning;
    QString FErrorPrefix;
    QString FWarningPrefix;
    int FErrorCount = 0;
    int FWarningCount = 0;
    bool FClearWhenOpening = true;
    TLoggingLevel FLoggingLevel = TLoggingLevel::llNormal;
};
