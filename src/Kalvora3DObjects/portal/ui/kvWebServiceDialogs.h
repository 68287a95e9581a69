#pragma once
// The windows of the SOAP web service: the login dialog, the status window of
// a download, the dialog that picks a project or a grid from a service's
// lists, and the editor of a web-service source.
#include "kvWebService.h"

#include <QDialog>
#include <QString>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class TekKvSourceWebService;

// A client whose login dialog and status window are the ones below.
std::unique_ptr<TekKvWebService> MakeKvWebService(QObject *AOwner = nullptr);
TWebServiceUi WebServiceDialogs();
// The login dialog on a request (registered as its key's dialog).
bool RunWebServiceLogin(TekWSLoginRequest *ARequest);

class TfWebServiceLogin : public QDialog
{
    Q_OBJECT
public:
    explicit TfWebServiceLogin(QWidget *AParent = nullptr);
    ~TfWebServiceLogin() override;

    void SetService(const QString &AValue);
    QString Service() const;
    // An empty text leaves the box as it is.
    void SetUserName(const QString &AValue);
    QString UserName() const;
    void SetPassword(const QString &AValue);
    QString Password() const;

    QLineEdit *eUserName = nullptr;
    QLineEdit *ePassword = nullptr;
    QLineEdit *eService = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;
};

class TfWebserviceProgress : public QDialog, public IWebServiceProgress
{
    Q_OBJECT
public:
    explicit TfWebserviceProgress(QWidget *AParent = nullptr);

    void Start(const QString &AService, const QString &AStatus, const QString &ATitle, const QString &AHint) override;
    void Update(int APosition, const QString &AStatus) override;
    bool Stopped() const override { return FStop; }
    void bCancelClick() { FStop = true; }

    QLabel *lLabel1 = nullptr;
    QLabel *lService = nullptr;
    QLabel *lStatus = nullptr;
    QLabel *lLabel2 = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QPushButton *bCancel = nullptr;

private:
    bool FStop = false;
};

enum class TekWSSelectMode { wsmNone, wsmProject, wsmDataSurface };

class TfWebServiceSelect : public QDialog
{
    Q_OBJECT
public:
    explicit TfWebServiceSelect(QWidget *AParent = nullptr);
    ~TfWebServiceSelect() override;

    TekWSSelectMode SelectMode() const { return FSelectMode; }
    void SetSelectMode(TekWSSelectMode AValue) { FSelectMode = AValue; }
    QString Service() const { return FService; }
    void SetService(const QString &AValue) { FService = AValue; }
    QString UserName() const { return FUserName; }
    void SetUserName(const QString &AValue) { FUserName = AValue; }
    QString Pwd() const { return FPwd; }
    void SetPwd(const QString &AValue) { FPwd = AValue; }
    void SetAllowSelectService(bool AValue);

    QString SelectedID() const;
    QString SelectedName() const;
    double SelectedMinX() const { return SelectedNumber(QStringLiteral("MinX")); }
    double SelectedMaxX() const { return SelectedNumber(QStringLiteral("MaxX")); }
    double SelectedMinY() const { return SelectedNumber(QStringLiteral("MinY")); }
    double SelectedMaxY() const { return SelectedNumber(QStringLiteral("MaxY")); }
    int SelectedCellsX() const { return int(SelectedNumber(QStringLiteral("CellsX"))); }
    int SelectedCellsY() const { return int(SelectedNumber(QStringLiteral("CellsY"))); }

    // Logs in and fills the list of the mode.
    void bRefreshListClick();
    void bOKClick();
    void DBGridTitleClick(int AColumn);
    // Fills the table from list entries (a bad entry raises; rows before it stay).
    void FillTable(const ArrayOfString &AEntries);

    QComboBox *cboService = nullptr;
    QLabel *lDownloadList = nullptr;
    QTableWidget *DBGrid = nullptr;
    QPushButton *bRefreshList = nullptr;
    QPushButton *bOK = nullptr;
    QPushButton *bCancel = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    int Column(const QString &AField) const;
    QString Cell(const QString &AField) const;
    double SelectedNumber(const QString &AField) const;
    void UpdateOK();
    void SaveColumnWidths();
    void RestoreColumnWidths();
    void Activate();

    QString FService;
    QString FUserName;
    QString FPwd;
    TekWSSelectMode FSelectMode = TekWSSelectMode::wsmNone;
    int FPrevSortColumn = 0;
    QStringList FFields;
    bool FActivated = false;
};

class TfKalvoraSourceWebServiceEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraSourceWebServiceEditor(QWidget *AParent = nullptr);
    ~TfKalvoraSourceWebServiceEditor() override;

    void SetKvSourceWebService(TekKvSourceWebService *ASource);
    void cboSourceChange();
    void bLoginClick();
    void bOKClick();

    QComboBox *cboSource = nullptr;
    QLineEdit *eUserName = nullptr;
    QLineEdit *ePassword = nullptr;
    QPushButton *bLogin = nullptr;
    QPushButton *bOK = nullptr;

private:
    TekKvSourceWebService *FKvSourceWebService = nullptr;
};
