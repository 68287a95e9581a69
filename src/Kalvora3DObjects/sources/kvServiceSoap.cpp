/*
 * Talks to a SOAP web service and reads the semicolon-separated list entries and file names that
 * go with it. A service method turns its arguments into name/value pairs and hands them to Call,
 * which wraps them with Envelope, posts them and blocks in a local event loop until the reply is
 * finished. Call throws EKvWebServiceError on failure, otherwise it returns the operation's Result
 * element inside a QDomDocument owned by the method. The Soap helpers then pick typed fields out
 * of that element and give empty or zero values for what is absent. FRunning links Call to
 * Disconnect, which can abort the request while the loop runs.
 */
#include "kvServiceSoap.h"

#include "kvLog.h"
#include "kvSignalConnect.h"

#include <QDomDocument>
#include <QDomElement>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamWriter>

namespace {

// Used for writing requests only. Replies are matched by local name, so their envelope namespace
// is not compared with this one.
const QString SoapEnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

QString SoapNumber(double AValue)
{
    // 17 significant digits are enough to bring a double back unchanged, and the decimal sign is a
    // point whatever the locale: 0.1 is sent as "0.10000000000000001".
    return QString::number(AValue, 'g', 17);
}

// The first child element of AParent with the local name (any namespace).
QDomElement SoapChild(const QDomElement &AParent, const QString &AName)
{
    // A null parent has no children, so lookups can be chained without testing each step.
    // localName() is empty for nodes parsed without namespace processing; there the part after the
    // last colon of the tag counts, so "soap:Body" matches "Body".
    for (QDomElement e = AParent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.localName() == AName || (e.localName().isEmpty() && e.tagName().section(QLatin1Char(':'), -1) == AName))
            return e;
    return {};
}

// A missing element and an empty one both give an empty text, so callers cannot tell them apart.
QString SoapText(const QDomElement &AParent, const QString &AName)
{
    return SoapChild(AParent, AName).text();
}

// Lenient, unlike StrictInt: a missing, malformed or overflowing number becomes 0. A ResultCode of
// 0 can therefore also mean that the field was not in the reply.
int SoapInt(const QDomElement &AParent, const QString &AName)
{
    return SoapText(AParent, AName).trimmed().toInt();
}

bool SoapBool(const QDomElement &AParent, const QString &AName)
{
    const QString t = SoapText(AParent, AName).trimmed();
    // These are the two XML Schema spellings of true, compared with case. Anything else, including
    // "True" or a missing element, reads as false.
    return t == QLatin1String("true") || t == QLatin1String("1");
}

QByteArray SoapBytes(const QDomElement &AParent, const QString &AName)
{
    // fromBase64 in its default mode skips characters outside the alphabet, so line breaks inside
    // the payload do no harm. A missing element gives an empty array.
    return QByteArray::fromBase64(SoapText(AParent, AName).toLatin1());
}

double SoapDouble(const QDomElement &AParent, const QString &AName)
{
    return SoapText(AParent, AName).trimmed().toDouble();
}

QDateTime SoapDateTime(const QDomElement &AParent, const QString &AName)
{
    // A missing or unreadable value gives an invalid QDateTime rather than an error. Text without
    // a zone offset is taken as local time.
    return QDateTime::fromString(SoapText(AParent, AName).trimmed(), Qt::ISODateWithMs);
}

// The elements of an array reply, each read by ARead.
template <typename T, typename F> QList<T> SoapRecords(const QDomElement &AResult, F ARead)
{
    QList<T> list;
    // The tag names of the children are not checked; each child element becomes one record. A null
    // AResult gives an empty list, the same as an array without entries.
    for (QDomElement e = AResult.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        list << ARead(e);
    return list;
}

// For fields an entry cannot do without: empty or non-numeric text raises EConvertError instead of
// turning into 0. AField serves only to name the field in the message.
int StrictInt(const QString &AText, const char *AField)
{
    bool ok = false;
    const int v = AText.toInt(&ok);
    if (!ok)
        throw EConvertError(
            QStringLiteral("'%1' is not a valid integer value (%2)").arg(AText, QString::fromLatin1(AField)));
    return v;
}

QStringList SplitEntry(const QString &AEntry)
{
    // Empty parts are kept because the parsers address fields by position: "7; ;x" gives "7", ""
    // and "x". Even an empty entry gives one part, so the parsers' size checks reject it.
    QStringList parts = AEntry.split(QLatin1Char(';'));
    for (QString &p : parts)
        p = p.trimmed();
    return parts;
}

} // namespace

// ---------------------------------------------------------------- list entries

QDateTime ParseWSDate(const QString &AText)
{
    // Day comes first, then month and year. The time is optional, and so are its seconds:
    // "5-3-2021 14:07" is 5 March 2021, 14:07:00.
    static const QRegularExpression re(
        QStringLiteral("^\\s*(\\d{1,2})-(\\d{1,2})-(\\d{2,4})(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?\\s*$"));
    const QRegularExpressionMatch m = re.match(AText);
    if (!m.hasMatch())
        return {};
    const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    // Groups that took no part in the match are empty and convert to 0, so a date without a time
    // becomes midnight.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // The pattern limits only the number of digits. Values such as "31-2-2021" or an hour of 25
    // get through it and are turned down here, with an invalid QDateTime as the answer.
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

// Accepts blanks as digit grouping and a comma as decimal sign: "1 234,5" becomes "1234.5". Text
// that is still no number gives 0.0 without an error, for example "1.234,5", which ends up with
// two points.
double ParseWSNumber(const QString &AText)
{
    QString t = AText;
    t.remove(QLatin1Char(' '));
    t.remove(QLatin1Char('\t'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0.0;
}

// Two kinds of failure: an entry with too few fields answers false, while one with enough fields
// but a bad number or date raises EConvertError. Callers have to handle both.
bool ParseWSProjectEntry(const QString &AEntry, TWSProjectEntry &AResult)
{
    const QStringList p = SplitEntry(AEntry);
    // Indexes 0 to 5 are read below, so six parts are needed; further parts are ignored.
    if (p.size() <= 5)
        return false;
    TWSProjectEntry r;
    r.ID = StrictInt(p[0], "ID");
    r.Name = p[1];
    r.Description = p[2];
    r.Date = ParseWSDate(p[3]);
    if (!r.Date.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(p[3]));
    r.SizeKB = StrictInt(p[4], "Size (KB)");
    r.Role = p[5];
    // Assigned last, so AResult keeps its old content when the entry is refused or a conversion
    // throws halfway.
    AResult = r;
    return true;
}

// Works like ParseWSProjectEntry, with the same split between answering false and throwing, but
// needs 18 fields.
bool ParseWSGridEntry(const QString &AEntry, TWSGridEntry &AResult)
{
    const QStringList p = SplitEntry(AEntry);
    if (p.size() <= 17)
        return false;
    TWSGridEntry r;
    r.ID = StrictInt(p[0], "ID");
    r.GUID = p[1];
    r.Name = p[2];
    r.Group = p[3];
    r.Description = p[4];
    r.Date = ParseWSDate(p[5]);
    if (!r.Date.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(p[5]));
    // Unlike Date above, this one may be empty or unreadable; DateModify is then invalid and the
    // entry is still accepted.
    r.DateModify = ParseWSDate(p[6]);
    r.Type = StrictInt(p[7], "Type");
    r.FileName = p[8];
    // Extents and cell sizes go through the lenient reader and become 0 when unreadable, whereas
    // the cell counts below must be whole numbers or the entry is refused with an exception.
    r.MinX = ParseWSNumber(p[9]);
    r.MaxX = ParseWSNumber(p[10]);
    r.MinY = ParseWSNumber(p[11]);
    r.MaxY = ParseWSNumber(p[12]);
    r.CellsX = StrictInt(p[13], "CellsX");
    r.CellsY = StrictInt(p[14], "CellsY");
    r.CellSizeX = ParseWSNumber(p[15]);
    r.CellSizeY = ParseWSNumber(p[16]);
    r.Role = p[17];
    AResult = r;
    return true;
}

// Decides whether Call may post to an address. The requests carry user name and password as plain
// text elements, so unencrypted http is accepted only for this machine itself: "localhost" or a
// loopback IP address. The host text is judged as written, without a name lookup; any other host
// name makes a null QHostAddress, which is not loopback.
bool KvIsSafeServiceUrl(const QString &AUrl)
{
    const QUrl u(AUrl);
    const QString scheme = u.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return !u.host().isEmpty();
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = u.host().toLower();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

// Cuts a name down to its last path component, with backslashes counted as separators on every
// platform: "..\data\a.grd" gives "a.grd". The result is empty when nothing usable remains, as
// after a trailing slash, so callers must be ready for that.
QString KvServerFileNamePart(const QString &AName)
{
    QString name = AName.trimmed();
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1).trimmed();
    // A drive letter left in front ("C:name") is no part of a name either.
    if (name.size() > 1 && name[1] == QLatin1Char(':'))
        name = name.mid(2);
    // Both would stand for a folder and not for a file, so they count as no name.
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

// ---------------------------------------------------------------- ServiceSoap

QString ServiceSoap::ServiceNamespace()
{
    return QStringLiteral(KV_WEBSERVICE_NAMESPACE);
}

QByteArray ServiceSoap::Envelope(const QString &AOperation, const QList<QPair<QString, QString>> &AParams)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    // Namespaces written before the first start element are declared on that element, here the
    // Envelope.
    w.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("xsi"));
    w.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema"), QStringLiteral("xsd"));
    w.writeNamespace(SoapEnvelopeNs, QStringLiteral("soap"));
    w.writeStartElement(SoapEnvelopeNs, QStringLiteral("Envelope"));
    w.writeStartElement(SoapEnvelopeNs, QStringLiteral("Body"));
    // Made the default namespace before the operation is written, so the operation and its
    // parameters appear without a prefix.
    w.writeDefaultNamespace(ServiceNamespace());
    w.writeStartElement(ServiceNamespace(), AOperation);
    // Parameters are written in the order of the list. writeTextElement escapes characters such as
    // "<" and "&", so callers pass raw text and must not escape it beforehand.
    for (const auto &param : AParams)
        w.writeTextElement(ServiceNamespace(), param.first, param.second);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

ServiceSoap::ServiceSoap(const QString &AUrl) : FUrl(AUrl), FManager(std::make_unique<QNetworkAccessManager>()) {}

ServiceSoap::~ServiceSoap() = default;

// Has an effect only while Call is waiting, so it has to be called from something the waiting loop
// runs, such as a timer, a button or the progress callback. abort() makes the reply emit
// finished(), which ends the loop; Call then goes on to its usual checks of the reply.
void ServiceSoap::Disconnect()
{
    if (FRunning)
        FRunning->abort();
}

// Sends one operation and waits for its answer. ADoc comes from the caller so that the parsed tree
// stays alive while the returned element is being read. That element is null when the response
// holds no Result; a missing response element throws instead.
QDomElement ServiceSoap::Call(const QString &AOperation, const QList<QPair<QString, QString>> &AParams,
                              QDomDocument &ADoc)
{
    if (FUrl.trimmed().isEmpty())
        throw EKvWebServiceError(QStringLiteral("No web service address given"));
    // Tested before the envelope is built, so no credentials are sent to an address that is turned
    // down.
    if (!KvIsSafeServiceUrl(FUrl))
        throw EKvWebServiceError(QStringLiteral("The web service address must start with https:// (%1)").arg(FUrl));
    QNetworkRequest request{QUrl(FUrl)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/xml; charset=utf-8"));
    // The operation name is appended directly, so any separator between the two must already end
    // the namespace text. The surrounding quotes are part of the header value in SOAP 1.1.
    request.setRawHeader("SOAPAction", '"' + (ServiceNamespace() + AOperation).toUtf8() + '"');
    // Limits the time without any data moving, not the length of the whole transfer, so a large
    // but steady download is not cut off. Zero or less sets no limit here.
    if (FTimeout > 0)
        request.setTransferTimeout(FTimeout);
    std::unique_ptr<QNetworkReply> reply(FManager->post(request, Envelope(AOperation, AParams)));
    // There is one slot for one running reply, so calls on the same object must not overlap, even
    // though the event loop below lets other code run.
    FRunning = reply.get();
    if (FProgress) {
        // The first argument of FProgress tells the direction: true for sending, false for
        // receiving. Qt reports a total of -1 when the size is not known.
        KvConnectSignal(reply.get(), "uploadProgress(qint64,qint64)", nullptr,
                        [this](qint64 ADone, qint64 ATotal) { FProgress(true, ADone, ATotal); });
        KvConnectSignal(reply.get(), "downloadProgress(qint64,qint64)", nullptr,
                        [this](qint64 ADone, qint64 ATotal) { FProgress(false, ADone, ATotal); });
    }
    QEventLoop loop;
    KvConnectSignal(reply.get(), "finished()", &loop, [&loop] { loop.quit(); });
    // A reply that is already finished will not emit finished() again, and the loop would then
    // never end. The signal is connected before this test for the same reason.
    if (!reply->isFinished())
        loop.exec();
    // Cleared before the first throw below; the reply is deleted when Call is left, and Disconnect
    // must not find a pointer to it.
    FRunning = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    // The attribute is absent, and so reads as 0, when no HTTP answer arrived at all, as with a
    // refused connection. Only the network error text can explain that case.
    if (status == 0)
        throw EKvWebServiceError(QStringLiteral("Web service %1: %2").arg(FUrl, reply->errorString()));
    QString parseError;
    // The body is parsed before the status is judged, because SOAP 1.1 sends faults with HTTP
    // status 500 and the fault text says more than the number. The argument true turns on
    // namespace processing, which fills the localName() that SoapChild compares. An unreadable
    // body with another status, such as an HTML page with 404, is reported by its status.
    if (!ADoc.setContent(body, true, &parseError)) {
        if (status != 200)
            throw EKvWebServiceError(
                QStringLiteral("Web service %1 answered with HTTP status %2").arg(FUrl).arg(status));
        throw EKvWebServiceError(QStringLiteral("Web service %1 sent no readable reply: %2").arg(FUrl, parseError));
    }
    // Without a Body, both this and the lookups that follow are null, and the call ends in the
    // "sent no answer" error or, before that, the status error.
    const QDomElement soapBody = SoapChild(ADoc.documentElement(), QStringLiteral("Body"));
    const QDomElement fault = SoapChild(soapBody, QStringLiteral("Fault"));
    if (!fault.isNull())
        throw EKvWebServiceError(SoapText(fault, QStringLiteral("faultstring")).trimmed());
    if (status != 200)
        throw EKvWebServiceError(QStringLiteral("Web service %1 answered with HTTP status %2").arg(FUrl).arg(status));
    // The reply elements are named after the operation: KvGetGRID is answered by
    // KvGetGRIDResponse, which holds KvGetGRIDResult.
    const QDomElement response = SoapChild(soapBody, AOperation + QStringLiteral("Response"));
    if (response.isNull())
        throw EKvWebServiceError(QStringLiteral("Web service %1 sent no answer to %2").arg(FUrl, AOperation));
    return SoapChild(response, AOperation + QStringLiteral("Result"));
}

QString ServiceSoap::KvServiceAlive()
{
    QDomDocument doc;
    return Call(QStringLiteral("KvServiceAlive"), {}, doc).text();
}

int ServiceSoap::KvValidateUser(const QString &Username, const QString &Pwd)
{
    QDomDocument doc;
    const QDomElement r = Call(QStringLiteral("KvValidateUser"),
                               {{QStringLiteral("Username"), Username}, {QStringLiteral("Pwd"), Pwd}}, doc);
    // An answer without a readable number comes back as 0, the same as a real 0 from the service.
    return r.text().trimmed().toInt();
}

WSKvProjectReturn ServiceSoap::KvProjGetProject(qint64 ProjID, const QString &Username, const QString &Pwd)
{
    QDomDocument doc;
    const QDomElement r = Call(QStringLiteral("KvProjGetProject"),
                               {{QStringLiteral("ProjID"), QString::number(ProjID)},
                                {QStringLiteral("Username"), Username},
                                {QStringLiteral("Pwd"), Pwd}},
                               doc);
    WSKvProjectReturn out;
    // If the Result element is missing, these reads leave empty texts, false and 0 and do not
    // throw. The file name is kept just as the server sent it; KvServerFileNamePart is not applied
    // here.
    out.KvFileBytes = SoapBytes(r, QStringLiteral("KvFileBytes"));
    out.KvFileName = SoapText(r, QStringLiteral("KvFileName"));
    out.CanEdit = SoapBool(r, QStringLiteral("CanEdit"));
    out.Result = SoapText(r, QStringLiteral("Result"));
    out.ResultCode = SoapInt(r, QStringLiteral("ResultCode"));
    return out;
}

namespace {
// Entries come back as sent, neither trimmed nor split, and empty ones are kept. A null result
// gives an empty list.
ArrayOfString SoapStrings(const QDomElement &AResult)
{
    ArrayOfString list;
    for (QDomElement e = AResult.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        list << e.text();
    return list;
}
} // namespace

ArrayOfString ServiceSoap::KvGetProjectList(const QString &Username, const QString &Pwd)
{
    QDomDocument doc;
    return SoapStrings(Call(QStringLiteral("KvGetProjectList"),
                            {{QStringLiteral("Username"), Username}, {QStringLiteral("Pwd"), Pwd}}, doc));
}

ArrayOfString ServiceSoap::KvGetGRIDList(const QString &Username, const QString &Pwd)
{
    QDomDocument doc;
    return SoapStrings(Call(QStringLiteral("KvGetGRIDList"),
                            {{QStringLiteral("Username"), Username}, {QStringLiteral("Pwd"), Pwd}}, doc));
}

WSKvGRIDReturn ServiceSoap::KvGetGRID(const QString &KvGUID, double xmin, double xmax, double ymin, double ymax,
                                      const QString &Username, const QString &Pwd)
{
    QDomDocument doc;
    const QDomElement r = Call(QStringLiteral("KvGetGRID"),
                               {{QStringLiteral("KvGUID"), KvGUID},
                                {QStringLiteral("xmin"), SoapNumber(xmin)},
                                {QStringLiteral("xmax"), SoapNumber(xmax)},
                                {QStringLiteral("ymin"), SoapNumber(ymin)},
                                {QStringLiteral("ymax"), SoapNumber(ymax)},
                                {QStringLiteral("Username"), Username},
                                {QStringLiteral("Pwd"), Pwd}},
                               doc);
    WSKvGRIDReturn out;
    out.KvGRIDBytes = SoapBytes(r, QStringLiteral("KvGRIDBytes"));
    out.KvGRIDFileName = SoapText(r, QStringLiteral("KvGRIDFileName"));
    out.KvGRIDName = SoapText(r, QStringLiteral("KvGRIDName"));
    out.ZippedTempFileName = SoapText(r, QStringLiteral("ZippedTempFileName"));
    out.CanEdit = SoapBool(r, QStringLiteral("CanEdit"));
    out.Result = SoapText(r, QStringLiteral("Result"));
    out.ResultCode = SoapInt(r, QStringLiteral("ResultCode"));
    return out;
}

// An empty optional means that the service answered but gave no Result element. Network errors and
// faults still throw, so callers have to deal with both.
std::optional<WSKvKv3DVersion> ServiceSoap::KvReturnKv3DVersion()
{
    QDomDocument doc;
    const QDomElement r = Call(QStringLiteral("KvReturnKv3DVersion"), {}, doc);
    if (r.isNull())
        return std::nullopt;
    WSKvKv3DVersion out;
    out.VersionNumber = SoapText(r, QStringLiteral("VersionNumber"));
    out.VersionName = SoapText(r, QStringLiteral("VersionName"));
    out.VersionDate = QDateTime::fromString(SoapText(r, QStringLiteral("VersionDate")).trimmed(), Qt::ISODate);
    out.VersionMessage = SoapText(r, QStringLiteral("VersionMessage"));
    return out;
}

// ---- the operations the program does not call itself ----------------------------

QString ServiceSoap::KvServiceDBAlive()
{
    QDomDocument doc;
    return Call(QStringLiteral("KvServiceDBAlive"), {}, doc).text();
}

WSKvProjectGroupReturn ServiceSoap::KvGetProjectGroup(const QString &Username, const QString &Pwd, int IDGroup)
{
    QDomDocument doc;
    const QDomElement r = Call(QStringLiteral("KvGetProjectGroup"),
                               {{QStringLiteral("Username"), Username},
                                {QStringLiteral("Pwd"), Pwd},
                                {QStringLiteral("IDGroup"), QString::number(IDGroup)}},
                               doc);
    WSKvProjectGroupReturn out;
    // The reply element is "Name", without the underscore of the member; the name must be spelled
    // as the service spells it or the field stays empty.
    out.Name_ = SoapText(r, QStringLiteral("Name"));
    out.ShortDesc = SoapText(r, QStringLiteral("ShortDesc"));
    out.Descrip = SoapText(r, QStringLiteral("Descrip"));
    out.Heading1 = SoapText(r, QStringLiteral("Heading1"));
    out.Heading2 = SoapText(r, QStringLiteral("Heading2"));
    out.CenterLat = SoapDouble(r, QStringLiteral("CenterLat"));
    out.CenterLong = SoapDouble(r, QStringLiteral("CenterLong"));
    out.Zoom = SoapDouble(r, QStringLiteral("Zoom"));
    out.Zoomlevel = SoapInt(r, QStringLiteral("Zoomlevel"));
    out.Username = SoapText(r, QStringLiteral("Username"));
    out.Pwd = SoapText(r, QStringLiteral("Pwd"));
    out.Result = SoapText(r, QStringLiteral("Result"));
    out.ResultCode = SoapInt(r, QStringLiteral("ResultCode"));
    return out;
}

ArrayOfWSKvProjectMeta ServiceSoap::KvGetProjectMetaFromGroup(const QString &Username, const QString &Pwd, int IDGroup)
{
    QDomDocument doc;
    const QDomElement r = Call(QStringLiteral("KvGetProjectMetaFromGroup"),
                               {{QStringLiteral("Username"), Username},
                                {QStringLiteral("Pwd"), Pwd},
                                {QStringLiteral("IDGroup"), QString::number(IDGroup)}},
                               doc);
    // ResultCode and Result are read for each record here, so an empty list carries no code of its
    // own.
    return SoapRecords<WSKvProjectMeta>(r, [](const QDomElement &e) {
        WSKvProjectMeta m;
        m.ProjID = SoapInt(e, QStringLiteral("ProjID"));
        m.Name_ = SoapText(e, QStringLiteral("Name"));
        m.Descrip = SoapText(e, QStringLiteral("Descrip"));
        m.thumbimage = SoapBytes(e, QStringLiteral("thumbimage"));
        m.filename = SoapText(e, QStringLiteral("filename"));
        m.InsDate = SoapDateTime(e, QStringLiteral("InsDate"));
        m.Datemodify = SoapDateTime(e, QStringLiteral("Datemodify"));
        m.xmin = SoapDouble(e, QStringLiteral("xmin"));
        m.xmax = SoapDouble(e, QStringLiteral("xmax"));
        m.ymin = SoapDouble(e, QStringLiteral("ymin"));
        m.ymax = SoapDouble(e, QStringLiteral("ymax"));
        m.latmin = SoapDouble(e, QStringLiteral("latmin"));
        m.latmax = SoapDouble(e, QStringLiteral("latmax"));
        m.longmin = SoapDouble(e, QStringLiteral("longmin"));
        m.longmax = SoapDouble(e, QStringLiteral("longmax"));
        m.ResultCode = SoapInt(e, QStringLiteral("ResultCode"));
        m.Result = SoapText(e, QStringLiteral("Result"));
        return m;
    });
}

// Returns the character data of the result. XML that the service sends as an escaped string comes
// back as markup again, while real child elements would lose their tags.
QString ServiceSoap::KvReturnKvRunXML(int ProjID, const QString &Username, const QString &Pwd,
                                      const QString &FlythroughID)
{
    QDomDocument doc;
    return Call(QStringLiteral("KvReturnKvRunXML"),
                {{QStringLiteral("ProjID"), QString::number(ProjID)},
                 {QStringLiteral("Username"), Username},
                 {QStringLiteral("Pwd"), Pwd},
                 {QStringLiteral("FlythroughID"), FlythroughID}},
                doc)
        .text();
}

ArrayOfWSKvVideoMeta ServiceSoap::KvGetVideoMetaFromProject(int ProjID, const QString &Username, const QString &Pwd)
{
    QDomDocument doc;
    const QDomElement r = Call(QStringLiteral("KvGetVideoMetaFromProject"),
                               {{QStringLiteral("ProjID"), QString::number(ProjID)},
                                {QStringLiteral("Username"), Username},
                                {QStringLiteral("Pwd"), Pwd}},
                               doc);
    return SoapRecords<WSKvVideoMeta>(r, [](const QDomElement &e) {
        WSKvVideoMeta v;
        v.Name_ = SoapText(e, QStringLiteral("Name"));
        v.Descript = SoapText(e, QStringLiteral("Descript"));
        v.IDVideo = SoapInt(e, QStringLiteral("IDVideo"));
        v.KvDate = SoapDateTime(e, QStringLiteral("KvDate"));
        v.KvDateModify = SoapDateTime(e, QStringLiteral("KvDateModify"));
        return v;
    });
}

WSGWVideoReturn ServiceSoap::KvGetSingleVideo(int VideoID, const QString &Username, const QString &Pwd)
{
    QDomDocument doc;
    const QDomElement r = Call(QStringLiteral("KvGetSingleVideo"),
                               {{QStringLiteral("VideoID"), QString::number(VideoID)},
                                {QStringLiteral("Username"), Username},
                                {QStringLiteral("Pwd"), Pwd}},
                               doc);
    // No result code is read for a video, so apart from exceptions, empty VideoBytes is the only
    // sign that nothing came.
    WSGWVideoReturn out;
    out.Name_ = SoapText(r, QStringLiteral("Name"));
    out.VideoBytes = SoapBytes(r, QStringLiteral("VideoBytes"));
    return out;
}

// Sends the project number alone, with no user name or password.
ArrayOfWSKvFlythrougs ServiceSoap::KvGetFlythroughsFromProject(int ProjID)
{
    QDomDocument doc;
    const QDomElement r =
        Call(QStringLiteral("KvGetFlythroughsFromProject"), {{QStringLiteral("ProjID"), QString::number(ProjID)}}, doc);
    return SoapRecords<WSKvFlythrougs>(r, [](const QDomElement &e) {
        WSKvFlythrougs f;
        f.Name_ = SoapText(e, QStringLiteral("Name"));
        f.Descript = SoapText(e, QStringLiteral("Descript"));
        return f;
    });
}

ArrayOfString ServiceSoap::KvGetObjectList(const QString &Username, const QString &Pwd)
{
    QDomDocument doc;
    return SoapStrings(Call(QStringLiteral("KvGetObjectList"),
                            {{QStringLiteral("Username"), Username}, {QStringLiteral("Pwd"), Pwd}}, doc));
}

WSKvObjectReturn ServiceSoap::KvGetKvObject(const QString &KvGUID, const QString &Username, const QString &Pwd)
{
    QDomDocument doc;
    const QDomElement r =
        Call(QStringLiteral("KvGetKvObject"),
             {{QStringLiteral("KvGUID"), KvGUID}, {QStringLiteral("Username"), Username}, {QStringLiteral("Pwd"), Pwd}},
             doc);
    WSKvObjectReturn out;
    out.KvObjectsBytes = SoapBytes(r, QStringLiteral("KvObjectsBytes"));
    out.KvObjectsFilename = SoapText(r, QStringLiteral("KvObjectsFilename"));
    out.CanEdit = SoapBool(r, QStringLiteral("CanEdit"));
    out.Result = SoapText(r, QStringLiteral("Result"));
    out.ResultCode = SoapInt(r, QStringLiteral("ResultCode"));
    return out;
}

// The file size is sent as the caller gives it and is not worked out from KvObject, so the two
// have to agree. Returns the service's answer as plain text.
QString ServiceSoap::KvUploadKvObject(const QString &Username, const QString &Pwd, const QString &KvObjectName,
                                      const QString &KvGroup, const QString &Description, const QByteArray &thumbimage,
                                      int KvType, const QString &KvObjectFilename, const QByteArray &KvObject,
                                      int KvObjectFileSizeKilobytes, const QString &EPGS, double xmin, double xmax,
                                      double ymin, double ymax)
{
    QDomDocument doc;
    // Both byte arrays travel as base64 text, which is plain ASCII and passes through fromLatin1
    // unchanged. It grows by a third: 3,000,000 bytes become 4,000,000 characters, held in memory
    // as a QString and again in the envelope before sending starts.
    return Call(QStringLiteral("KvUploadKvObject"),
                {{QStringLiteral("Username"), Username},
                 {QStringLiteral("Pwd"), Pwd},
                 {QStringLiteral("KvObjectName"), KvObjectName},
                 {QStringLiteral("KvGroup"), KvGroup},
                 {QStringLiteral("Description"), Description},
                 {QStringLiteral("thumbimage"), QString::fromLatin1(thumbimage.toBase64())},
                 {QStringLiteral("KvType"), QString::number(KvType)},
                 {QStringLiteral("KvObjectFilename"), KvObjectFilename},
                 {QStringLiteral("KvObject"), QString::fromLatin1(KvObject.toBase64())},
                 {QStringLiteral("KvObjectFileSizeKilobytes"), QString::number(KvObjectFileSizeKilobytes)},
                 {QStringLiteral("EPGS"), EPGS},
                 {QStringLiteral("xmin"), SoapNumber(xmin)},
                 {QStringLiteral("xmax"), SoapNumber(xmax)},
                 {QStringLiteral("ymin"), SoapNumber(ymin)},
                 {QStringLiteral("ymax"), SoapNumber(ymax)}},
                doc)
        .text();
}
