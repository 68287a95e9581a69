#pragma once
// The SOAP web service that hands out projects and grids: the wire contract on
// the client side. SOAP 1.1 over HTTP POST, document/literal, "utf-8"; every
// operation, parameter and record element lives in the service namespace, and
// the SOAPAction of a call is that namespace followed by the operation name.
// Envelopes are written and read with Qt's XML classes.
//
// The credentials travel in the body of the call: an address that is not
// https is refused, except on this machine's loopback.
#include "kvErrors.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QDomDocument;
class QDomElement;
class QNetworkAccessManager;
class QNetworkReply;

// A failed call of the web service: no connection, a time-out, a refused
// address, an HTTP error or a SOAP fault; the text says which.
class EKvWebServiceError : public kv::EKvError
{
public:
    using kv::EKvError::EKvError;
};

using ArrayOfString = QStringList;

// Reply of KvProjGetProject.
struct WSKvProjectReturn
{
    QByteArray KvFileBytes;
    QString KvFileName;
    bool CanEdit = false;
    QString Result;
    int ResultCode = 0;
};

// Reply of KvGetGRID: a zip archive that holds the grid file.
struct WSKvGRIDReturn
{
    QByteArray KvGRIDBytes;
    QString KvGRIDFileName;
    QString KvGRIDName;
    QString ZippedTempFileName;
    bool CanEdit = false;
    QString Result;
    int ResultCode = 0;
};

// Reply of KvReturnKv3DVersion.
struct WSKvKv3DVersion
{
    QString VersionNumber;
    QString VersionName;
    QDateTime VersionDate;
    QString VersionMessage;
};

// Reply of KvGetProjectGroup (Name_ is the element "Name").
struct WSKvProjectGroupReturn
{
    QString Name_;
    QString ShortDesc;
    QString Descrip;
    QString Heading1;
    QString Heading2;
    double CenterLat = 0;
    double CenterLong = 0;
    double Zoom = 0;
    int Zoomlevel = 0;
    QString Username;
    QString Pwd;
    QString Result;
    int ResultCode = 0;
};

// An element of ArrayOfWSKvProjectMeta (Name_ is the element "Name").
struct WSKvProjectMeta
{
    int ProjID = 0;
    QString Name_;
    QString Descrip;
    QByteArray thumbimage;
    QString filename;
    QDateTime InsDate;
    QDateTime Datemodify;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    double latmin = 0, latmax = 0, longmin = 0, longmax = 0;
    int ResultCode = 0;
    QString Result;
};
using ArrayOfWSKvProjectMeta = QList<WSKvProjectMeta>;

// An element of ArrayOfWSKvVideoMeta (Name_ is the element "Name").
struct WSKvVideoMeta
{
    QString Name_;
    QString Descript;
    int IDVideo = 0;
    QDateTime KvDate;
    QDateTime KvDateModify;
};
using ArrayOfWSKvVideoMeta = QList<WSKvVideoMeta>;

// Reply of KvGetSingleVideo (Name_ is the element "Name").
struct WSGWVideoReturn
{
    QString Name_;
    QByteArray VideoBytes;
};

// An element of ArrayOfWSKvFlythrougs (Name_ is the element "Name").
struct WSKvFlythrougs
{
    QString Name_;
    QString Descript;
};
using ArrayOfWSKvFlythrougs = QList<WSKvFlythrougs>;

// Reply of KvGetKvObject.
struct WSKvObjectReturn
{
    QByteArray KvObjectsBytes;
    QString KvObjectsFilename;
    bool CanEdit = false;
    QString Result;
    int ResultCode = 0;
};

// One entry of the project list ("ID; Name; Description; Date; Size (KB); Role").
struct TWSProjectEntry
{
    int ID = 0;
    QString Name;
    QString Description;
    QDateTime Date;
    int SizeKB = 0;
    QString Role;
};

// One entry of the grid list.
struct TWSGridEntry
{
    int ID = 0;
    QString GUID;
    QString Name;
    QString Group;
    QString Description;
    QDateTime Date;
    QDateTime DateModify; // invalid when the text could not be read
    int Type = 0;
    QString FileName;
    double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
    int CellsX = 0, CellsY = 0;
    double CellSizeX = 0, CellSizeY = 0;
    QString Role;
};

// The list entries: False (entry skipped) when it has too few fields (a
// project needs more than 5, a grid more than 17); an ID, size, type, cell
// count or date that cannot be read raises EConvertError.
bool ParseWSProjectEntry(const QString &AEntry, TWSProjectEntry &AResult);
bool ParseWSGridEntry(const QString &AEntry, TWSGridEntry &AResult);
// "d-m-yyyy" optionally followed by " hh:mm" or " hh:mm:ss"; invalid otherwise.
QDateTime ParseWSDate(const QString &AText);
// A number of a list entry: blanks and tabs removed, "," read as "."; empty
// or unreadable gives 0.
double ParseWSNumber(const QString &AText);

// True for https addresses with a host, and for http ones on the loopback.
bool KvIsSafeServiceUrl(const QString &AUrl);
// The last component of a file name a server gives (either separator), with
// surrounding blanks removed; empty when nothing usable is left ("..", ".").
QString KvServerFileNamePart(const QString &AName);

// Transfer progress of a call: sending (true) or receiving, bytes so far, total.
using TSoapProgressFn = std::function<void(bool ASending, qint64 ADone, qint64 ATotal)>;

class ServiceSoap
{
public:
    // The service namespace (ends with "/").
    static QString ServiceNamespace();
    // The document of one call: the envelope with the operation element and
    // its parameter elements, in the order given (names and texts).
    static QByteArray Envelope(const QString &AOperation, const QList<QPair<QString, QString>> &AParams);

    explicit ServiceSoap(const QString &AUrl = QString());
    ~ServiceSoap();
    ServiceSoap(const ServiceSoap &) = delete;
    ServiceSoap &operator=(const ServiceSoap &) = delete;

    QString Url() const { return FUrl; }
    void SetUrl(const QString &AUrl) { FUrl = AUrl; }
    int ConnectTimeOut() const { return FTimeout; }
    void SetConnectTimeOut(int AMilliseconds) { FTimeout = AMilliseconds; }
    void SetProgress(TSoapProgressFn AProgress) { FProgress = std::move(AProgress); }
    // Ends the running call (it then fails).
    void Disconnect();

    // The service's operations in the order of its description. Every call
    // raises EKvWebServiceError when it fails. The program itself calls
    // KvServiceAlive, KvValidateUser, KvProjGetProject, KvGetProjectList,
    // KvGetGRIDList, KvGetGRID and KvReturnKv3DVersion; the others complete
    // the service's interface.
    QString KvServiceAlive();
    QString KvServiceDBAlive();
    int KvValidateUser(const QString &Username, const QString &Pwd);
    WSKvProjectReturn KvProjGetProject(qint64 ProjID, const QString &Username, const QString &Pwd);
    ArrayOfString KvGetProjectList(const QString &Username, const QString &Pwd);
    WSKvProjectGroupReturn KvGetProjectGroup(const QString &Username, const QString &Pwd, int IDGroup);
    ArrayOfWSKvProjectMeta KvGetProjectMetaFromGroup(const QString &Username, const QString &Pwd, int IDGroup);
    QString KvReturnKvRunXML(int ProjID, const QString &Username, const QString &Pwd, const QString &FlythroughID);
    ArrayOfWSKvVideoMeta KvGetVideoMetaFromProject(int ProjID, const QString &Username, const QString &Pwd);
    WSGWVideoReturn KvGetSingleVideo(int VideoID, const QString &Username, const QString &Pwd);
    ArrayOfWSKvFlythrougs KvGetFlythroughsFromProject(int ProjID);
    ArrayOfString KvGetObjectList(const QString &Username, const QString &Pwd);
    WSKvObjectReturn KvGetKvObject(const QString &KvGUID, const QString &Username, const QString &Pwd);
    QString KvUploadKvObject(const QString &Username, const QString &Pwd, const QString &KvObjectName,
                             const QString &KvGroup, const QString &Description, const QByteArray &thumbimage,
                             int KvType, const QString &KvObjectFilename, const QByteArray &KvObject,
                             int KvObjectFileSizeKilobytes, const QString &EPGS, double xmin, double xmax, double ymin,
                             double ymax);
    ArrayOfString KvGetGRIDList(const QString &Username, const QString &Pwd);
    WSKvGRIDReturn KvGetGRID(const QString &KvGUID, double xmin, double xmax, double ymin, double ymax,
                             const QString &Username, const QString &Pwd);
    // None when the reply holds no record.
    std::optional<WSKvKv3DVersion> KvReturnKv3DVersion();

private:
    // The operation's result element of the reply held in ADoc (null when
    // the reply has none).
    QDomElement Call(const QString &AOperation, const QList<QPair<QString, QString>> &AParams, QDomDocument &ADoc);

    QString FUrl;
    int FTimeout = 60000;
    TSoapProgressFn FProgress;
    std::unique_ptr<QNetworkAccessManager> FManager;
    QNetworkReply *FRunning = nullptr;
};
