#pragma once
// The cloud data service's server methods as the client calls them: one
// proxy class per server class, one HTTP/JSON request per server method
// (POST <base>/<server class>/<method> with the parameters in wire order).
// The session token travels in the "X-Nb-Session" header, never in the URL.
// Outside loopback only https is spoken. The service names every statement
// it runs: an "ASQL" parameter carries a statement name, and the values
// travel bound beside it ("bind").
#include "kvErrors.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class TClientDataSet;
class QSslSocket;
struct TNbHttpAnswer;

// A failure of the transport or a refusal of the service (its own text).
class ENbTransportError : public kv::EKvError
{
public:
    using kv::EKvError::EKvError;
    ENbTransportError(const QString &AMessage, int AHttpStatus) : kv::EKvError(AMessage), FHttpStatus(AHttpStatus) {}
    // The service's HTTP status (0 when it did not answer or gave 200).
    int HttpStatus() const { return FHttpStatus; }

private:
    int FHttpStatus = 0;
};

// The rows of a "DatasetProvider" answer ({"fields": [...], "rows": [...]})
// as a client dataset. A whole-number value outside its field's range (an
// "integer" beyond 32 bits, a "largeint" beyond 64) or one that is no number
// raises ENbTransportError naming the field.
std::unique_ptr<TClientDataSet> NbRowsOfReply(const QJsonObject &AReply);

// The dates of answers by their text ("YYYY-MM-DDThh:mm:ss.zzz", the
// machine's zone). Making a date of the machine's zone costs the C library a
// look at the zone file (and Qt a lock that every thread shares); the dates
// of one dataset repeat within an answer and from answer to answer, so each
// text is made once. At most MaxDates are kept.
class TNbDateCache
{
public:
    static constexpr int MaxDates = 65536;
    // The date of the text as QDateTime::fromString(.., Qt::ISODateWithMs) gives it.
    QDateTime Get(const char *AText, qsizetype ALength);

private:
    QHash<qint64, QDateTime> FDates;
    qint64 FLastKey = 0;
    QDateTime FLast;
    bool FHasLast = false;
};

// The rows of a "DatasetProvider" answer read while it arrives: the rows go
// into the client dataset piece by piece, so that no more than a piece of the
// answer's text is held besides them. Finish raises ENbTransportError for an
// answer that is cut off or that the service ended with an error; values are
// checked as NbRowsOfReply checks them.
class TNbRowsReader
{
public:
    // ADates, when given, keeps the dates for later answers (it must outlive the reader).
    explicit TNbRowsReader(TNbDateCache *ADates = nullptr);
    ~TNbRowsReader();
    void Feed(const char *AData, qsizetype ASize);
    std::unique_ptr<TClientDataSet> Finish();

private:
    enum class TState { Open, Key, Colon, Value, AfterValue, Rows, AfterRow, Done };
    bool step();
    void skipSpace();
    // The end of the JSON value starting at APos (past it), or -1 when the
    // bytes so far do not hold all of it.
    qsizetype valueEnd(qsizetype APos) const;
    void takeFields(const QByteArray &AJson);
    // The row that starts at ABegin ('[') read in one pass, when the bytes
    // up to AEnd hold all of it: past its end, else nullptr (nothing taken).
    const char *takeRow(const char *ABegin, const char *AEnd);
    [[noreturn]] void malformed() const;

    QByteArray FBuf;
    qsizetype FPos = 0;
    // The bytes FBuf holds before a value or row that did not end is looked
    // at again.
    qsizetype FRetryAt = 0;
    TState FState = TState::Open;
    QString FKey;
    bool FComplete = false;
    QString FError;
    std::unique_ptr<TClientDataSet> FData;
    std::vector<int> FTypes; // TFieldType of each field
    QStringList FNames;
    // Each text field's value of the last row that had one.
    struct TLastText
    {
        QByteArray Utf8;
        QString Text;
        bool Set = false;
    };
    std::vector<TLastText> FLastTexts;
    // The values of the row being read (begin and end of each).
    std::vector<std::pair<const char *, const char *>> FSpans;
    TNbDateCache FOwnDates;
    TNbDateCache *FDates;
};

// Whether a host is this machine (where plain http is allowed).
bool NbIsLoopbackHost(const QString &AHost);

// One connection to the service: address, session and the HTTP client.
class TNbConnection
{
public:
    TNbConnection();
    ~TNbConnection();
    TNbConnection(const TNbConnection &) = delete;
    TNbConnection &operator=(const TNbConnection &) = delete;

    // Logs in; raises ENbTransportError with the service's message (wrong
    // password, no TLS, no answer).
    void Connect(const QString &AHost, int APort, const QString &AUser, const QString &APassword, int ATimeoutMs);
    void Disconnect();
    bool Connected() const { return !FToken.isEmpty(); }
    // https also on loopback (set by callers that trust a test certificate).
    void SetForceTls(bool AValue) { FForceTls = AValue; }
    // A PEM file of certificates to trust besides the system's.
    void SetCaCertificateFile(const QString &AFile) { FCaFile = AFile; }
    QString Host() const { return FHost; }
    // A request of this connection is waiting for or reading its answer.
    bool Busy() const { return FBusy > 0; }

    // One server method: the reply's "result" (and "out" values). Raises
    // ENbTransportError on failure.
    QJsonObject Call(const QString &AServerClass, const QString &AMethod, const QJsonArray &AParams,
                     const QVariantMap &ABind = {});
    // The rows prepared on a server class ("DatasetProvider"), all fetched.
    std::unique_ptr<TClientDataSet> FetchRows(const QString &AServerClass);
    // The bytes of a stream answer (GetGrid); the reply's announced size is
    // checked against AMaxBytes before anything is read into memory.
    QByteArray CallStream(const QString &AServerClass, const QString &AMethod, const QJsonArray &AParams,
                          qint64 AMaxBytes, qint64 &ASize);
    // A stream answer handed on as it arrives: ABegin with the announced
    // size (-1 when the service does not say), then ASink with every piece.
    // False when the service sent no stream (nothing selected). Raises
    // ENbTransportError on failure, also one that ASink raises to stop.
    bool CallStreamTo(const QString &AServerClass, const QString &AMethod, const QJsonArray &AParams, qint64 AMaxBytes,
                      const std::function<void(qint64 ASize)> &ABegin,
                      const std::function<void(const char *, qsizetype)> &ASink);

private:
    // ASink, when given, takes the body of a 200 answer as it arrives (the
    // result is then empty).
    QByteArray post(const QString &APath, const QJsonObject &ABody, bool AWithSession, qint64 AMaxBytes,
                    QByteArray *AContentType, const std::function<void(const char *, qsizetype)> &ASink = {},
                    const std::function<void(const TNbHttpAnswer &)> &ABegin = {});
    // The socket of the last answer when it is still open to the same
    // address (reused: one HTTP/1.1 connection kept alive), else a new one.
    QSslSocket *socketFor(bool ATls, bool &AReused);
    void dropSocket();

    // The HTTP of this connection runs in the caller's thread (its own event
    // loop waits for the answer): no further thread wakes for each request.
    std::unique_ptr<QSslSocket> FSocket;
    bool FSocketTls = false;
    QString FSocketHost;
    int FSocketPort = 0;
    QString FHost;
    int FPort = 0;
    QString FToken;
    int FTimeoutMs = 60000;
    bool FForceTls = false;
    QString FCaFile;
    int FBusy = 0;
    // The dates of this connection's answers.
    TNbDateCache FDates;
};

// Base of the proxies: the server class name and the connection.
class TNbServerMethodsClient
{
public:
    TNbServerMethodsClient(TNbConnection *AConnection, const QString &AServerClass)
        : FConnection(AConnection), FServerClass(AServerClass)
    {
    }
    QString ServerClass() const { return FServerClass; }

protected:
    QJsonObject call(const QString &AMethod, const QJsonArray &AParams, const QVariantMap &ABind = {})
    {
        return FConnection->Call(FServerClass, AMethod, AParams, ABind);
    }
    bool callBool(const QString &AMethod, const QJsonArray &AParams, const QVariantMap &ABind = {})
    {
        return call(AMethod, AParams, ABind).value(QStringLiteral("result")).toBool();
    }
    QString callText(const QString &AMethod, const QJsonArray &AParams)
    {
        return call(AMethod, AParams).value(QStringLiteral("result")).toString();
    }
    TNbConnection *FConnection;
    QString FServerClass;
};

class TNbServerMethodsDBXClient : public TNbServerMethodsClient
{
public:
    explicit TNbServerMethodsDBXClient(TNbConnection *C)
        : TNbServerMethodsClient(C, QStringLiteral("TNbServerMethodsDBX"))
    {
    }
    bool OpenSource(const QString &AClientID, const QString &ADataType, const QString &ADataName, int ADataVersion);
    bool PrepareQuery(const QString &AClientID, const QString &ASQL, int AQueryType, const QVariantMap &ABind);
    QString GetTableOrFieldNames(const QString &AClientID, const QString &ADataType, const QString &ADataName,
                                 int ADataVersion, const QString &ATableName);
};

class TNbServerMethodsADOClient : public TNbServerMethodsClient
{
public:
    explicit TNbServerMethodsADOClient(TNbConnection *C)
        : TNbServerMethodsClient(C, QStringLiteral("TNbServerMethodsADO"))
    {
    }
    // Server text "OpenSource_VersionMSSQL_TOC".
    bool OpenSource(const QString &AClientID, const QString &ADataType, const QString &ADataName, int ADataVersion,
                    int AQueryType);
    bool PrepareQuery(const QString &AClientID, const QString &ASQL, int AQueryType, const QVariantMap &ABind);
    QString GetTableOrFieldNames(const QString &AClientID, const QString &ADataType, const QString &ADataName,
                                 int ADataVersion, const QString &ATableName);
};

class TNbServerMethodsNbClient : public TNbServerMethodsClient
{
public:
    explicit TNbServerMethodsNbClient(TNbConnection *C)
        : TNbServerMethodsClient(C, QStringLiteral("TNbServerMethodsNb"))
    {
    }
    bool OpenSource(const QString &AClientID, const QString &ADataType, const QString &ADataName, int ADataVersion,
                    int AQueryType);
    bool PrepareQuery(const QString &AClientID, const QString &ASQL, int AQueryType, const QVariantMap &ABind);
    bool PrepareQueryPortalwVersioning(const QString &AClientID, const QString &ASQL, int AQueryType,
                                       const QString &AMethodCalling, int AVersion, const QVariantMap &ABind);
    QString GetGridPath(const QString &AClientID, const QString &ADataType, const QString &ADataName, int ADataVersion,
                        const QString &AGridGUID);
};

class TNbServerMethodsGRDClient : public TNbServerMethodsClient
{
public:
    explicit TNbServerMethodsGRDClient(TNbConnection *C)
        : TNbServerMethodsClient(C, QStringLiteral("TNbServerMethodsGRD"))
    {
    }
    bool OpenSource(const QString &AClientID, const QString &ADataType, const QString &ADataName, int ADataVersion);
    bool OpenSourcePortal(const QString &AClientID, const QString &ADataType, const QString &ADataName,
                          int ADataVersion, const QString &AGridPath);
    // The grid file's bytes clipped to the extent; AStreamSize goes out as
    // sent and comes back as the size. At most AMaxBytes are accepted.
    QByteArray GetGrid(const QString &AClientID, double AMinX, double AMaxX, double AMinY, double AMaxY,
                       qint64 &AStreamSize, qint64 AMaxBytes);
    // The same bytes handed to ASink as they arrive (ABegin first, with the
    // size); false when the service sent no stream.
    bool GetGridTo(const QString &AClientID, double AMinX, double AMaxX, double AMinY, double AMaxY, qint64 AMaxBytes,
                   const std::function<void(qint64)> &ABegin,
                   const std::function<void(const char *, qsizetype)> &ASink);
};

class TNbServerMethodsTOCClient : public TNbServerMethodsClient
{
public:
    explicit TNbServerMethodsTOCClient(TNbConnection *C)
        : TNbServerMethodsClient(C, QStringLiteral("TNbServerMethodsTOC"))
    {
    }
    bool PrepareQuery(const QString &AClientID, const QString &ASQL, const QVariantMap &ABind);
    bool PrepareQueryTOC(const QString &ADataType, const QString &ADataName, int ADataVersion, bool AFullTOCDataset,
                         const QString &AClientID, const QString &AUserGUID, int APortalID);
    QString GetPortalNames(const QString &AClientID);
    QString GetPortalsIsPublic(const QString &AClientID);
    QString GetPortalsWithPortalData(const QString &AClientID);
    QString Login(const QString &AClientID, int APortalID, const QString &AUserName, const QString &APassword);
    QString GetUserRole(const QString &AClientID, const QString &AUserID, int APortalID);
};

class TNbServerMethodsLOGClient : public TNbServerMethodsClient
{
public:
    explicit TNbServerMethodsLOGClient(TNbConnection *C)
        : TNbServerMethodsClient(C, QStringLiteral("TNbServerMethodsLOG"))
    {
    }
    bool PrepareQuery(const QString &AClientID, const QString &ASQL, const QVariantMap &ABind);
    void AddLogText(const QString &AClientID, const QString &AText);
};
