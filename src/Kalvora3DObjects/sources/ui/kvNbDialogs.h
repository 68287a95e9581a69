#pragma once
// The cloud dialogs: the cloud source dialog (server, portal and served
// dataset of a cloud source), the selection of one entry of the service's
// table of contents and the client's login dialog.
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
struct TekNbLoginRequest;

// The login of the cloud client: the server shown read-only, the user name
// and the password (masked). Destroyed with a registry, it keeps the user
// name typed under its form key.
class TfNbClientLogin : public QDialog
{
    Q_OBJECT
public:
    explicit TfNbClientLogin(QWidget *AParent = nullptr);
    ~TfNbClientLogin() override;

    TqmRegistry *Registry() const { return FRegistry; }
    void SetRegistry(TqmRegistry *AValue) { FRegistry = AValue; }
    QString HostName() const;
    void SetHostName(const QString &AValue);
    QString UserName() const;
    // An empty text leaves the box as it is.
    void SetUserName(const QString &AValue);
    QString Password() const;
    void SetPassword(const QString &AValue);

    QLineEdit *eHostName = nullptr;
    QLineEdit *eUserName = nullptr;
    QLineEdit *ePassword = nullptr;
    QPushButton *bOK = nullptr;
    QPushButton *bCancel = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    TqmRegistry *FRegistry = nullptr;
    bool FPlaced = false;
};

// Runs the login dialog on the request (host, user name, password); on OK the
// request holds the user name and password entered.
bool RunNbClientLogin(TekNbLoginRequest *ARequest);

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
