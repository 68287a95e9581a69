/*
 * Looks up a place online and moves the scene extent editor's rectangle onto it. SearchClick sends
 * the query of the visible tab, keeps the answer and fills the list; ChooseResult later maps the
 * clicked row back to the entry with the same position in the kept answer, so the list and the
 * answer must stay in the same order. FAddressResults tells which kind of answer the list shows,
 * JSON for parcels or XML for addresses, and FHasResults whether its rows are real hits.
 */
#include "kvLocationSearch.h"

#include "kvCoordUtils.h"
#include "kvExtentFrame.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvRestResources.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmRegistry.h"
#include "qmTypes.h"

#include <QDomDocument>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The default is used when the program has no registry, and also goes to GetValue as the fallback
// for the setting.
QString LocationSetting(const char *AName, const QString &ADefault)
{
    TqmRegistry *reg = ProgramRegistry();
    return reg ? reg->GetValue(QStringLiteral("\\GeneralSettings"), QString::fromLatin1(AName), ADefault) : ADefault;
}

QString LocationEnc(const QString &AValue)
{
    // Reserved characters such as "&" and "=" are encoded too, so typed text stays one parameter
    // of the query. The encoded result is plain ASCII, which is why fromLatin1 is enough.
    return QString::fromLatin1(QUrl::toPercentEncoding(AValue.trimmed()));
}

// A number of an answer written with "." whatever the locale.
double LocationNumber(const QString &AText)
{
    return AText.trimmed().toDouble();
}

} // namespace

QString TfrKvLocationSearch::AddressSearchUrl()
{
    return LocationSetting("URL_AddressSearch", QStringLiteral("https://nominatim.openstreetmap.org/search"));
}

QString TfrKvLocationSearch::ParcelSearchUrl()
{
    return LocationSetting("URL_ParcelSearch", QStringLiteral("https://api.dataforsyningen.dk/jordstykker"));
}

TfrKvLocationSearch::TfrKvLocationSearch(TfrKalvoraExtent *AExtent, int AMapEpsg, QWidget *AParent)
    : QGroupBox(QStringLiteral("Online Search for Location"), AParent), FExtent(AExtent), FMapEpsg(AMapEpsg)
{
    setObjectName(QStringLiteral("gbLocationSearch"));
    auto *layout = new QVBoxLayout(this);
    pcLocation = new QTabWidget(this);
    pcLocation->setObjectName(QStringLiteral("pcLocation"));
    auto *address = new QWidget(pcLocation);
    auto *addressLayout = new QVBoxLayout(address);
    addressLayout->addWidget(new QLabel(QStringLiteral("Address, Town or Area"), address));
    eAddress = new QLineEdit(address);
    eAddress->setObjectName(QStringLiteral("eAddress"));
    addressLayout->addWidget(eAddress);
    pcLocation->addTab(address, QStringLiteral("Address"));
    auto *other = new QWidget(pcLocation);
    auto *otherLayout = new QGridLayout(other);
    otherLayout->addWidget(new QLabel(QStringLiteral("\"Ejerlav\" and \"Matrikel\" (Denmark only) "), other), 0, 0, 1,
                           2);
    eEjerlav = new QLineEdit(other);
    eEjerlav->setObjectName(QStringLiteral("eEjerlav"));
    eMatrikel = new QLineEdit(other);
    eMatrikel->setObjectName(QStringLiteral("eMatrikel"));
    otherLayout->addWidget(eEjerlav, 1, 0);
    otherLayout->addWidget(eMatrikel, 1, 1);
    pcLocation->addTab(other, QStringLiteral("Other"));
    layout->addWidget(pcLocation);
    bSearch = new QPushButton(QStringLiteral("Search"), this);
    bSearch->setObjectName(QStringLiteral("bSearch"));
    layout->addWidget(bSearch, 0, Qt::AlignLeft);
    lstAdresses = new QListWidget(this);
    lstAdresses->setObjectName(QStringLiteral("lstAdresses"));
    // The itemEntered signal used for the hint below is sent only while mouse tracking is on.
    lstAdresses->setMouseTracking(true);
    layout->addWidget(lstAdresses, 1);

    connect(eAddress, &QLineEdit::textChanged, this, [this] { UpdateEnabledStates(); });
    connect(eEjerlav, &QLineEdit::textChanged, this, [this] { UpdateEnabledStates(); });
    connect(pcLocation, &QTabWidget::currentChanged, this, [this] { UpdateEnabledStates(); });
    connect(bSearch, &QPushButton::clicked, this, [this] { SearchClick(); });
    connect(lstAdresses, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *AItem) { ChooseResult(lstAdresses->row(AItem)); });
    // The hint of the list is the text of the item under the mouse.
    connect(lstAdresses, &QListWidget::itemEntered, this,
            [this](QListWidgetItem *AItem) { lstAdresses->setToolTip(AItem ? AItem->text() : QString()); });
    // No signal has fired yet, so the button's first state is set by hand: with empty fields it
    // starts disabled.
    UpdateEnabledStates();
}

void TfrKvLocationSearch::UpdateEnabledStates()
{
    const bool addressTab = pcLocation->currentIndex() == 0;
    // On the second tab eEjerlav alone decides. eMatrikel just narrows the search and may stay
    // empty.
    bSearch->setEnabled(addressTab ? !eAddress->text().isEmpty() : !eEjerlav->text().isEmpty());
}

// The notice is an ordinary row of the list, so FHasResults must be false for ChooseResult to
// ignore a click on it.
void TfrKvLocationSearch::ShowNoResults()
{
    FHasResults = false;
    lstAdresses->addItem(QStringLiteral("No results found"));
}

void TfrKvLocationSearch::SearchClick()
{
    const int timeout = KalvoraGlobal() ? KalvoraGlobal()->PortalOnlineTimeout() : 60000;
    if (pcLocation->currentIndex() == 1) {
        // The old answer is dropped before the request, so that after a failure no row can lead to
        // a position of the previous search.
        FParcelAnswer = QJsonArray();
        QString url = ParcelSearchUrl() + QStringLiteral("?ejerlavkode=") + LocationEnc(eEjerlav->text());
        // A parcel text shorter than two characters after trimming is left out and the search
        // covers the whole eEjerlav value: "7" is dropped, "7a" is sent.
        if (eMatrikel->text().trimmed().size() >= 2)
            url += QStringLiteral("&matrikelnr=") + LocationEnc(eMatrikel->text());
        url += QStringLiteral("&autocomplete&srid=25832");
        QString answer;
        bool got = false;
        {
            // The block ends the wait cursor and the request object before the list is filled.
            kv::TWaitCursor wait;
            TfRestResources rest(nullptr, timeout);
            got = rest.Get(url, answer);
        }
        lstAdresses->clear();
        FAddressResults = false;
        const QJsonDocument doc = QJsonDocument::fromJson(answer.toUtf8());
        // An answer that is valid JSON but no array, such as an error object, counts as a failure.
        // An empty array is read normally and ends in the same notice further down.
        if (!got || !doc.isArray()) {
            WriteLog(QStringLiteral("Parcel search %1: no answer that could be read").arg(url));
            ShowNoResults();
            return;
        }
        FParcelAnswer = doc.array();
        for (const QJsonValue &v : FParcelAnswer)
            lstAdresses->addItem(v.toObject().value(QStringLiteral("betegnelse")).toString());
        FHasResults = !FParcelAnswer.isEmpty();
        if (!FHasResults)
            ShowNoResults();
        return;
    }
    // Address hits are in longitude and latitude and need a target system, so without one the
    // request is not sent at all. The parcel branch above has returned before this test.
    if (FMapEpsg < 1) {
        AskUser(QStringLiteral("Please select a coordinate system for the map, before searching for an address."),
                TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return;
    }
    const QString url = AddressSearchUrl() + QStringLiteral("?q=") + LocationEnc(eAddress->text())
                        + QStringLiteral("&format=xml&polygon_geojson=1&addressdetails=1&limit=5");
    QString answer;
    bool got = false;
    {
        kv::TWaitCursor wait;
        TfRestResources rest(nullptr, timeout);
        got = rest.Get(url, answer);
    }
    // The answer's text is kept, not the positions: ChooseResult parses it again when a row is
    // clicked.
    FAddressAnswer = got ? answer : QString();
    FAddressResults = true;
    lstAdresses->clear();
    QDomDocument doc;
    if (!got || !doc.setContent(FAddressAnswer)) {
        WriteLog(QStringLiteral("Address search %1: no answer that could be read").arg(url));
        ShowNoResults();
        return;
    }
    // Each child element gets a row, even one without a display_name. Leaving some out here would
    // shift the rows against the elements that ChooseResult counts.
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        lstAdresses->addItem(e.attribute(QStringLiteral("display_name")));
    FHasResults = lstAdresses->count() > 0;
    if (!FHasResults)
        ShowNoResults();
}

void TfrKvLocationSearch::CentreOn(double AX, double AY)
{
    // Width and height are taken from the editor's present extent. With a width of 2000 and AX =
    // 500000 the new range is 499000 to 501000.
    const double w = FExtent->MaxX() - FExtent->MinX();
    const double h = FExtent->MaxY() - FExtent->MinY();
    FExtent->InitControls(TqmExtent(AX - w / 2, AX + w / 2, AY - h / 2, AY + h / 2));
}

void TfrKvLocationSearch::ChooseResult(int ARow)
{
    if (!FHasResults || ARow < 0)
        return;
    if (!FAddressResults) {
        if (ARow >= FParcelAnswer.size())
            return;
        const QJsonObject o = FParcelAnswer.at(ARow).toObject();
        auto number = [&o](const char *AName) {
            // The service's value is accepted as a JSON number or as text with a decimal point.
            const QJsonValue v = o.value(QString::fromLatin1(AName));
            return v.isDouble() ? v.toDouble() : LocationNumber(v.toString());
        };
        CentreOn(number("visueltcenter_x"), number("visueltcenter_y"));
        return;
    }
    QDomDocument doc;
    if (!doc.setContent(FAddressAnswer))
        return;
    QDomElement e = doc.documentElement().firstChildElement();
    // Walks the child elements in the way the list was filled, so row 0 is the first child.
    for (int i = 0; i < ARow && !e.isNull(); ++i)
        e = e.nextSiblingElement();
    if (e.isNull())
        return;
    double x = LocationNumber(e.attribute(QStringLiteral("lon")));
    double y = LocationNumber(e.attribute(QStringLiteral("lat")));
    try {
        // x and y are changed in place, from longitude and latitude (EPSG 4326) to the map's
        // system. If the conversion throws, the message is shown and the extent stays as it was.
        TKalvoraCoordUtils::TransformCoords(x, y, 4326, FMapEpsg);
    } catch (const kv::EKvError &err) {
        LogCaught(QStringLiteral("TfrKvLocationSearch"), QStringLiteral("TransformCoords: ") + err.Message());
        AskUser(err.Message(), TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return;
    }
    CentreOn(x, y);
}

void AddLocationSearch(TfKalvoraExtentEditor &AEditor, int AMapEpsg)
{
    auto *search = new TfrKvLocationSearch(AEditor.frSceneExtent, AMapEpsg, &AEditor);
    if (auto *layout = qobject_cast<QVBoxLayout *>(AEditor.layout()))
        // Above the OK / Apply / Close buttons.
        layout->insertWidget(layout->count() - 1, search);
    // Makes room for the added group box, so that the editor cannot be shrunk until the result
    // list is squeezed away.
    AEditor.setMinimumHeight(AEditor.minimumHeight() + 200);
}
