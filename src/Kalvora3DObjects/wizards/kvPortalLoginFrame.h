#pragma once
// The portal page of the Add Data wizard: the portals of the cloud data
// service that hold portal data, the last portal chosen and, when asked, the
// saved e-mail and password. A public portal needs no login; a private one
// is logged in to through the portal's web API.
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class TekKvPortalLoginFrame : public QWidget
{
    Q_OBJECT
public:
    explicit TekKvPortalLoginFrame(QWidget *AOwner = nullptr);
    ~TekKvPortalLoginFrame() override;

    // The cloud server asked for the portals (the program's setting when empty).
    void SetHostName(const QString &AHost, int APort);
    // Fills the portal list and the saved entries; raises NimboraException
    // when the cloud server cannot be reached.
    void Initialize();
    // Checks the entries and logs in to a private portal; True with the
    // portal's name and id, the user's right to unpublished items and
    // whether the portal is public.
    bool ValidateAndLogin(QString &APortal, int &APortalID, bool &ACanAccessUnpublished, bool &APublicPortal);
    void cbPortalChange();
    bool IsPublic() const { return FIsPublic; }
    const QStringList &PortalList() const { return FPortalList; }

    QLabel *lPortal = nullptr;
    QComboBox *cbPortal = nullptr;
    QLabel *lName = nullptr;
    QLineEdit *eEmail = nullptr;
    QLabel *lPassword = nullptr;
    QLineEdit *ePassword = nullptr;
    QLabel *lPublicInfo = nullptr;
    QCheckBox *chSavePwdReg = nullptr;

    // The key of the last portal in the program's settings.
    static QString LastPortalKey();

private:
    // The portal id of the selected item; -1 when none is selected.
    int SelectedPortalID() const;
    QString PublicFlag(int APortalID) const;

    QStringList FPortalList;         // id=name
    QStringList FPortalIsPublicList; // id=-1 (public) or id=other
    QString FHost;
    int FPort = 50567;
    bool FIsPublic = false;
};
