#pragma once
// The cloud dialogs: the cloud source dialog (server, portal and served
// dataset of a cloud source) and the selection of one entry of the service's
// table of contents.
#include "kvSource.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TDataSet;
class TekKvSourceNimbora;
class TekNbClient;
class TqmRegistry;

class TfNbClientSelect : public QDialog
{
    Q_OBJECT
public:
    explicit TfNbClientSelect(QWidget *AParent = nullptr);
    ~TfNbClientSelect() override;

    TqmRegistry *Registry = nullptr;
    TekNbClient *NimboraClient = nullptr;
    QString DataType, DataName, SrcDriverName, UserGuid;
    int DataVersion = 0;
    int PortalID = -1;

    QTableWidget *DBGrid = nullptr;
    QLabel *lSelect = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;
    void done(int AResult) override;

private:
    void load();
    std::unique_ptr<TDataSet> FListing, FFull;
    std::vector<long long> FRows; // the full answer's row of each grid row
    bool FStartUp = true;
};

class TfKalvoraSourceNimboraEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraSourceNimboraEditor(QWidget *AParent = nullptr);
    ~TfKalvoraSourceNimboraEditor() override;

    void SetKvSourceNimbora(TekKvSourceNimbora *ASource) { FSource = ASource; }

    QLineEdit *eDataType = nullptr, *eDataName = nullptr, *eDataVersion = nullptr;
    QPushButton *bSelect = nullptr, *bLogin = nullptr, *bOK = nullptr;
    QComboBox *cboHostName = nullptr, *cbPortal = nullptr;
    QLineEdit *eUserName = nullptr, *ePassword = nullptr;
    QSpinBox *sePort = nullptr;
    QList<QWidget *> LoginControls; // the boxes and labels hidden on show

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    bool mainHost() const;
    bool geusHost() const;
    void hostChanged();
    void fillPortals();
    void initPortals();
    int portalId() const;
    bool portalIsPublic() const;
    void portalChanged();
    std::unique_ptr<TekNbClient> newClient() const;
    void testLogin();
    void selectSource();
    void accept() override;

    TekKvSourceNimbora *FSource = nullptr;
    QStringList FPortalList, FPortalPublicList;
    TekKvSourceType FTmpSourceType = TekKvSourceType::stNb;
    TekKvSourceSubType FTmpSourceSubType = TekKvSourceSubType::sstNb;
    QString FUserGuid = QStringLiteral("0");
};

// Shows the cloud source dialog for the source; True on OK.
bool ShowNimboraSourceEditor(TekKvSourceNimbora *ASource);
