// Web feature services through GDAL's driver, against a loopback stub server
// that the test runs: features arrive as a layer, and a server that never
// answers ends in a time-out while the user interface thread keeps working.
#include "kvGisWeb.h"
#include "kvMap.h"
#include "kvMapLayerVector.h"
#include "kvUserQuestion.h"

#include <gtest/gtest.h>

#include "kvCacheManager.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>

namespace {

// A small WFS 1.0.0 server on 127.0.0.1 and a free port. Silent, it accepts
// connections and never answers.
class TStubWfs : public QObject
{
public:
    // Port 0 lets the system pick a free port, which Url() then reads back. The stub has no thread
    // of its own: it accepts and answers only while the thread that created it handles events, so
    // a call that blocked that thread would never get an answer.
    explicit TStubWfs(bool ASilent) : FSilent(ASilent)
    {
        FServer.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = FServer.nextPendingConnection()) {
                // Sockets become children of the stub and live until it is destroyed, so a pointer
                // used as a key in FBuffer is not reused by a later connection.
                s->setParent(this);
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { Answer(s); });
            }
        });
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/wfs").arg(FServer.serverPort()); }
    // The REQUEST parameter of each complete request, in order of arrival; an empty entry stands
    // for a request without one. The tests print the list on failure to show how far the exchange
    // got.
    QStringList Requests;

private:
    // Runs whenever bytes arrive on a socket. A header may come in pieces, so they are collected
    // per socket until the blank line that ends it; until then the method just returns and waits
    // for the next signal.
    void Answer(QTcpSocket *s)
    {
        FBuffer[s] += s->readAll();
        if (!FBuffer[s].contains("\r\n\r\n"))
            return;
        // Only the request line counts. From "GET /wfs?SERVICE=WFS&REQUEST=GetFeature HTTP/1.1"
        // the second word is the target, the part after the question mark is the query, and
        // request becomes "GetFeature".
        const QByteArray line = FBuffer[s].left(FBuffer[s].indexOf("\r\n"));
        FBuffer.remove(s);
        const QString target = QString::fromLatin1(line.split(' ').value(1));
        // Without a question mark indexOf gives -1, so the whole target is parsed as a query. No
        // REQUEST is found in "/wfs", and the answer is the service exception at the end.
        const QUrlQuery q(target.mid(target.indexOf(QLatin1Char('?')) + 1));
        QString request;
        for (const auto &i : q.queryItems())
            if (i.first.compare(QLatin1String("REQUEST"), Qt::CaseInsensitive) == 0)
                request = i.second;
        Requests << request;
        // The request is already recorded here. The connection stays open, so the client has to
        // wait instead of seeing an error at once.
        if (FSilent)
            return;
        QByteArray body;
        QByteArray type = "text/xml";
        if (request.compare(QLatin1String("GetCapabilities"), Qt::CaseInsensitive) == 0) {
            // Every operation is advertised at the stub's own address, so the follow-up requests
            // come back here. The trailing question mark lets the client append its parameters
            // directly.
            const QByteArray url = Url().toLatin1() + "?";
            body =
                "<?xml version=\"1.0\"?>\n<WFS_Capabilities version=\"1.0.0\" xmlns=\"http://www.opengis.net/wfs\" "
                "xmlns:ogc=\"http://www.opengis.net/ogc\"><Service><Name>WFS</Name><Title>stub</Title>"
                "<OnlineResource>"
                + url
                + "</OnlineResource></Service><Capability><Request>"
                  "<GetCapabilities><DCPType><HTTP><Get onlineResource=\""
                + url
                + "\"/></HTTP></DCPType></GetCapabilities>"
                  "<DescribeFeatureType><SchemaDescriptionLanguage><XMLSCHEMA/></"
                  "SchemaDescriptionLanguage><DCPType><HTTP>"
                  "<Get onlineResource=\""
                + url
                + "\"/></HTTP></DCPType></DescribeFeatureType>"
                  "<GetFeature><ResultFormat><GML2/></ResultFormat><DCPType><HTTP><Get onlineResource=\""
                + url
                + "\"/></HTTP></DCPType></GetFeature></Request></Capability><FeatureTypeList><Operations><Query/></"
                  "Operations>"
                  "<FeatureType><Name>wells</Name><Title>wells</Title><SRS>EPSG:25832</SRS>"
                  "<LatLongBoundingBox minx=\"8\" miny=\"55\" maxx=\"9\" maxy=\"56\"/></FeatureType></FeatureTypeList>"
                  "</WFS_Capabilities>\n";
        } else if (request.compare(QLatin1String("DescribeFeatureType"), Qt::CaseInsensitive) == 0) {
            // The element names geom and name must agree with those written in the GetFeature
            // answer, and the type name wells with the one in the capabilities, or the features
            // would not fit their schema.
            body = "<?xml version=\"1.0\"?>\n<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                   "xmlns:gml=\"http://www.opengis.net/gml\" elementFormDefault=\"qualified\">"
                   "<xsd:element name=\"wells\" type=\"wellsType\" substitutionGroup=\"gml:_Feature\"/>"
                   "<xsd:complexType name=\"wellsType\"><xsd:complexContent><xsd:extension "
                   "base=\"gml:AbstractFeatureType\">"
                   "<xsd:sequence><xsd:element name=\"geom\" type=\"gml:PointPropertyType\" minOccurs=\"0\"/>"
                   "<xsd:element name=\"name\" type=\"xsd:string\" minOccurs=\"0\"/></xsd:sequence>"
                   "</xsd:extension></xsd:complexContent></xsd:complexType></xsd:schema>\n";
        } else if (request.compare(QLatin1String("GetFeature"), Qt::CaseInsensitive) == 0) {
            body = "<?xml version=\"1.0\"?>\n<wfs:FeatureCollection xmlns:wfs=\"http://www.opengis.net/wfs\" "
                   "xmlns:gml=\"http://www.opengis.net/gml\">";
            // Point i gets number i + 1: for i = 1 the feature is wells.2, named W2, at
            // 510100.0,6210050.0. The fixed format with one decimal keeps large coordinates such
            // as 6210050 from being written with an exponent.
            const double pts[3][2] = {{510000, 6210000}, {510100, 6210050}, {510200, 6210100}};
            for (int i = 0; i < 3; ++i)
                body +=
                    QStringLiteral("<gml:featureMember><wells fid=\"wells.%1\"><geom><gml:Point srsName=\"EPSG:25832\">"
                                   "<gml:coordinates>%2,%3</gml:coordinates></gml:Point></geom><name>W%1</name>"
                                   "</wells></gml:featureMember>")
                        .arg(i + 1)
                        .arg(pts[i][0], 0, 'f', 1)
                        .arg(pts[i][1], 0, 'f', 1)
                        .toLatin1();
            body += "</wfs:FeatureCollection>\n";
        } else {
            body = "<ServiceExceptionReport><ServiceException>unknown</ServiceException></ServiceExceptionReport>";
        }
        // The length is taken from the finished body. Each answer closes its connection, and
        // disconnectFromHost first lets the pending bytes go out, so the client gets the whole
        // body.
        s->write("HTTP/1.0 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size())
                 + "\r\nConnection: close\r\n\r\n" + body);
        s->flush();
        s->disconnectFromHost();
    }

    QTcpServer FServer;
    QHash<QTcpSocket *, QByteArray> FBuffer;
    bool FSilent;
};

} // namespace

TEST(WebLayer, WfsFeaturesFromALoopbackServer)
{
    TStubWfs server(false);
    // While the layer is created, any message to the user counts as a failure. The old handler is
    // put back right after the call, before an ASSERT can leave the test early.
    TMessageDlgHandler old = SetMessageDlgHandler([](const QString &t, TMsgDlgType, TMsgDlgButtons) {
        ADD_FAILURE() << t.toStdString();
        return TModalResult::mrOk;
    });
    QTemporaryDir dir;
    TekKvMap map;
    map.CacheManager()->SetCacheFolder(dir.path());
    map.GIS()->SetEpsg(25832);
    TekKvMapLayer *layer = map.CreateLayerWeb(server.Url(), TekKvMapWebType::mwtWFS, QStringLiteral("Wells online"));
    SetMessageDlgHandler(old);
    ASSERT_NE(layer, nullptr) << server.Requests.join(QLatin1Char(',')).toStdString();
    auto *v = dynamic_cast<TkvGisLayerVector *>(layer->GISLayer());
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->ShapeCount(), 3) << server.Requests.join(QLatin1Char(',')).toStdString();
    // Shapes are counted from 0, so Shape(1) is the second point, W2, and Shape(2) is W3.
    EXPECT_DOUBLE_EQ(v->Shape(1)->Points[0].X, 510100);
    EXPECT_EQ(v->GetField(v->Shape(2), QStringLiteral("name")).toString(), QStringLiteral("W3"));
    EXPECT_EQ(layer->GetDisplayName(), QStringLiteral("Wells online"));
}

TEST(WebLayer, SilentServerEndsInATimeOutWhileEventsGoOn)
{
    TStubWfs server(true);
    // The time-out is set through a free function and outlasts this test, so it is set to 20 again
    // straight after the call, before any ASSERT.
    SetKvGisWebTimeoutSeconds(1);
    int ticks = 0;
    QTimer timer;
    // The timer belongs to this thread, so ticks can grow only if events are handled while
    // CreateLayerWeb waits. At 50 ms about 20 ticks fit into one second, but just one is required,
    // as timing varies between machines.
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(50);
    QStringList messages;
    TMessageDlgHandler old = SetMessageDlgHandler([&](const QString &t, TMsgDlgType, TMsgDlgButtons) {
        messages << t;
        return TModalResult::mrOk;
    });
    QTemporaryDir dir;
    TekKvMap map;
    map.CacheManager()->SetCacheFolder(dir.path());
    TekKvMapLayer *layer = map.CreateLayerWeb(server.Url(), TekKvMapWebType::mwtWFS, QStringLiteral("Dead service"));
    SetMessageDlgHandler(old);
    SetKvGisWebTimeoutSeconds(20);
    // Exactly one message is expected, and the checks below index messages[0], so a wrong count
    // must end the test here.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Could not open web service layer: Dead service\r\r")))
        << messages[0].toStdString();
    // Either GDAL's own HTTP time-out or ours ends the wait.
    EXPECT_TRUE(messages[0].contains(QStringLiteral("time"), Qt::CaseInsensitive)) << messages[0].toStdString();
    EXPECT_GT(ticks, 0); // the thread that waited kept handling events
    // The layer stays, empty, so that a later refresh can fill it.
    ASSERT_NE(layer, nullptr);
    EXPECT_NE(layer->GISLayer(), nullptr);
}

TEST(WebLayer, WorkThatOutlastsTheTimeOutIsAbandonedWithAnError)
{
    // The work sleeps 2.5 seconds against a limit of one and can still be running after the
    // exception. The flag is therefore shared and captured by value; a reference to a local could
    // be written after the test has returned.
    auto done = std::make_shared<std::atomic<bool>>(false);
    try {
        KvGisRunWithTimeout(
            [done] {
                QThread::msleep(2500);
                *done = true;
            },
            1);
        ADD_FAILURE() << "no time-out";
    } catch (const EKvGisError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Time-out"))) << e.Message().toStdString();
    }
    // Still false, because the call gave up at about one second and did not wait for the work to
    // finish.
    EXPECT_FALSE(*done);
    // Errors of the work itself pass through.
    EXPECT_THROW(KvGisRunWithTimeout([] { throw EKvGisError(QStringLiteral("bad")); }, 5), EKvGisError);
}

TEST(WebLayer, ServiceExceptionAnswersAndAddresses)
{
    const QString exceptionXml =
        QStringLiteral("<?xml version=\"1.0\"?><ServiceExceptionReport><ServiceException>Bad layer</ServiceException>"
                       "</ServiceExceptionReport>");
    // GetServiceException works on its argument in place: on false, the text has been replaced by
    // the message to show. The cases also fix how plain text is treated: 50 characters are taken
    // as an error message and kept whole, while 250 characters pass as an ordinary answer.
    struct Case
    {
        QString Answer;
        bool Passes;
        QString Message; // what is left of the answer
    } cases[] = {
        {QString(), true, QString()},
        {exceptionXml, false, QStringLiteral("Bad layer")},
        {QStringLiteral("<WMT_MS_Capabilities version=\"1.1.1\"/>"), true, QString()},
        {QString(50, u'x'), false, QString(50, u'x')},
        {QString(250, u'x'), true, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Answer.left(60).toStdString());
        QString text = c.Answer;
        EXPECT_EQ(TekKvMap::GetServiceException(text), c.Passes);
        // What a passing answer looks like afterwards is not checked.
        if (!c.Passes)
            EXPECT_EQ(text, c.Message);
    }
    // The address is changed in place. It already has a query, so the parameter is joined with an
    // ampersand.
    QString url = QStringLiteral("http://h/wms?REQUEST=GetMap");
    TekKvMap::ChangeToXMLServiceException(url);
    EXPECT_EQ(url, QStringLiteral("http://h/wms?REQUEST=GetMap&EXCEPTIONS=application/vnd.ogc.se_xml"));

    // The path and query are cut off, but a port stays part of the host.
    EXPECT_EQ(KvMapURLHost(QStringLiteral("https://maps.example.org/wms?x=1")), QStringLiteral("maps.example.org"));
    EXPECT_EQ(KvMapURLHost(QStringLiteral("http://127.0.0.1:8080")), QStringLiteral("127.0.0.1:8080"));
    for (const char *ok : {"http://h/wms", "HTTPS://h:8443/wms?a=b"})
        EXPECT_TRUE(KvMapIsWebAddress(QString::fromLatin1(ok))) << ok;
    // Rejected are other schemes, a missing scheme, an empty host and an empty address. The
    // scheme's case does not matter, as the HTTPS example above shows.
    for (const char *bad : {"ftp://h/wms", "file:///etc/passwd", "h/wms", "http:///nohost", "", "javascript:alert(1)"})
        EXPECT_FALSE(KvMapIsWebAddress(QString::fromLatin1(bad))) << bad;
}
