#pragma once
// The online search for a location of the scene extent editor: addresses
// through a public geocoding web service (positions in WGS 84, converted to
// the map's coordinate system), and Danish land parcels (cadastral district
// and parcel number) through the national address and parcel web service
// (positions in EPSG 25832). Choosing a result centres the editor's extent on
// it and keeps its width and height.
#include <QGroupBox>
#include <QJsonArray>
#include <QString>

class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class TfKalvoraExtentEditor;
class TfrKalvoraExtent;

class TfrKvLocationSearch : public QGroupBox
{
    Q_OBJECT
public:
    // AMapEpsg: the EPSG code of the map viewer the extent is for (0: none).
    TfrKvLocationSearch(TfrKalvoraExtent *AExtent, int AMapEpsg, QWidget *AParent = nullptr);

    // The services' addresses (settings "URL_AddressSearch" and
    // "URL_ParcelSearch" under \GeneralSettings, public https defaults).
    static QString AddressSearchUrl();
    static QString ParcelSearchUrl();

    void UpdateEnabledStates();
    void SearchClick();
    // Centres the extent on the result of the row.
    void ChooseResult(int ARow);

    QTabWidget *pcLocation = nullptr;
    QLineEdit *eAddress = nullptr;
    QLineEdit *eEjerlav = nullptr;
    QLineEdit *eMatrikel = nullptr;
    QPushButton *bSearch = nullptr;
    QListWidget *lstAdresses = nullptr;

private:
    void ShowNoResults();
    void CentreOn(double AX, double AY);

    TfrKalvoraExtent *FExtent = nullptr;
    int FMapEpsg = 0;
    QString FAddressAnswer;
    QJsonArray FParcelAnswer;
    bool FAddressResults = false; // the list shows the address answer
    bool FHasResults = false;
};

// Adds the search to the editor, below its favourites.
void AddLocationSearch(TfKalvoraExtentEditor &AEditor, int AMapEpsg = 0);
