#pragma once
// The model database export: a wizard that opens a target model database
// (Firebird, or an SQLite file in the place of an Access file; Access files
// themselves are refused, nothing here writes them), takes the model's
// descriptive data, codes, coordinate system and area, lets the user tick the
// surfaces, point sets, solid layers and profile groups to export and the
// wells and 1D models whose data use is recorded, and on Finish appends one
// model with them to the target.
//
// The export only appends: it never updates or deletes a row. All rows of one
// Finish are written in one transaction on the target's connection; any error
// rolls the whole export back, so a failed export leaves the database as it
// was. Every new key is the largest key of its table plus one, read inside
// that transaction. Every value is bound; table and column names are the
// program's own.
#include "kvSqlConnection.h"
#include "qmTypes.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QVBoxLayout;
class QWidget;
class TekKvCylinderStacks;
class TekKvFreeformLayer;
class TekKvObject;
class TekKvSource;
class TekKvSourceDatabase;
class TekKvSurface;
class TekKvXYZPoints;
class TekWizardControl;
class TfrKalvoraExtent;
class TSqlConnection;

// One selection row of a page; the row owns none of its controls.
class TekExportGridInfo
{
public:
    TekKvSurface *KvSurface = nullptr;
    QCheckBox *InfoCheckBox = nullptr;
    QPlainTextEdit *InfoMemo = nullptr;
    int GridID = 0;
    int GridBandNo = 0;
    QString GridBandDesc;
    QString GetInterpMethodStr() const { return QStringLiteral("0"); }
    QString GetInterpParamsStr() const { return QString(); }
    void CheckBoxClick();
};

class TekExportXYZInfo
{
public:
    TekKvXYZPoints *KvXYZPoints = nullptr;
    QCheckBox *InfoCheckBox = nullptr;
    QPlainTextEdit *InfoMemo = nullptr;
    QLabel *InfoLabel = nullptr;
    QComboBox *InfoComboBox = nullptr;
    void CheckBoxClick();
};

class TekExportLayerInfo
{
public:
    TekKvFreeformLayer *KvFreeformLayer = nullptr;
    QCheckBox *InfoCheckBox = nullptr;
    QPlainTextEdit *InfoMemo = nullptr;
    QLabel *InfoTypeLabel = nullptr;
    QComboBox *InfoTypeCombo = nullptr;
    QLabel *InfoTopLabel = nullptr;
    QComboBox *InfoTopCombo = nullptr;
    QLabel *InfoBottomLabel = nullptr;
    QComboBox *InfoBottomCombo = nullptr;
    // 0 when "(select layer type)" or nothing is chosen, else the code.
    int LayerType() const;
    void CheckBoxClick();
};

class TekExportProfileGroupInfo
{
public:
    TekKvObject *KvGroupObject = nullptr;
    QCheckBox *InfoCheckBox = nullptr;
    QPlainTextEdit *InfoMemo = nullptr;
    // The group's direct children of exactly the profile class.
    int ProfileCount() const;
    void CheckBoxClick();
};

// A wells or 1D-model object whose data use is recorded (no memo).
class TekExportDataInfo
{
public:
    TekKvCylinderStacks *KvDataObject = nullptr;
    QCheckBox *InfoCheckBox = nullptr;
    void CheckBoxClick() {}
};

// An owning list of rows.
template <typename T> class TekExportInfoList
{
public:
    int Add(std::unique_ptr<T> AItem)
    {
        FItems.push_back(std::move(AItem));
        return int(FItems.size()) - 1;
    }
    T *Items(int AIndex) const { return FItems[size_t(AIndex)].get(); }
    int Count() const { return int(FItems.size()); }
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<T>> FItems;
};

class TekExportGridInfos : public TekExportInfoList<TekExportGridInfo>
{
public:
    // The first ticked row whose surface is named so (any case), nullptr when none.
    TekExportGridInfo *GetExportGridInfo(const QString &ADisplayName) const;
};
using TekExportXYZInfos = TekExportInfoList<TekExportXYZInfo>;
using TekExportLayerInfos = TekExportInfoList<TekExportLayerInfo>;
using TekExportProfileGroupInfos = TekExportInfoList<TekExportProfileGroupInfo>;
using TekExportDataInfos = TekExportInfoList<TekExportDataInfo>;

class TfKalvoraModelDBExport : public QDialog
{
    Q_OBJECT
public:
    enum TPage {
        wpWelcome,
        wpDatabase,
        wpModel,
        wpCoorSys,
        wpModelArea,
        wpGrids,
        wpDigiPoints,
        wpLayers,
        wpProfiles,
        wpData,
        wpFinish,
    };

    explicit TfKalvoraModelDBExport(QWidget *AParent = nullptr);
    ~TfKalvoraModelDBExport() override;

    TekWizardControl *Wizard() const { return FWizard; }
    // The button actions (also for tests).
    bool NextClick();
    bool FinishClick();
    // The target file as the open-file dialog of the Database page gives it.
    void SetFileName(const QString &AFileName);
    // The last message shown (information or error), for tests.
    QString LastMessage() const { return FLastMessage; }
    bool ExportComplete() const { return FExportComplete; }

    // The target.
    void OpenTarget();
    bool IsTargetOpen() const;
    // The export steps, in their order (see the file comment); each runs on
    // the open target's connection inside the transaction of Finish and
    // raises on any error.
    int ExportModel();
    void ExportArea();
    void ExportGrids();
    void ExportDigiPoints();
    void ExportLayers();
    void ExportProfileGroups();
    void ExportIncExcData();

    // Rows, built when the wizard is shown.
    void BuildGridRows();
    void BuildXYZRows();
    void BuildLayerRows();
    void BuildProfileGroupRows();
    void BuildDataRows();
    void UpdateXYZGridLists();
    void UpdateLayerLists();
    void SaveRemarks();

    const TekExportGridInfos &GridInfos() const { return FGridInfos; }
    const TekExportXYZInfos &XYZInfos() const { return FXYZInfos; }
    const TekExportLayerInfos &LayerInfos() const { return FLayerInfos; }
    const TekExportProfileGroupInfos &ProfileGroupInfos() const { return FProfileGroupInfos; }
    const TekExportDataInfos &DataInfos() const { return FDataInfos; }

    // Controls the tests fill.
    QLineEdit *eFileName = nullptr;
    QPushButton *bFileName = nullptr;
    QLineEdit *eFbHost = nullptr;
    QSpinBox *sbFbPort = nullptr;
    QLineEdit *eFbUser = nullptr;
    QLineEdit *eFbPassword = nullptr;
    QLineEdit *eModelName = nullptr;
    QLineEdit *eLocation = nullptr;
    QLineEdit *eDescription = nullptr;
    QComboBox *cbPurpose = nullptr;
    QComboBox *cbTownNo = nullptr;
    QComboBox *cbEnvCen = nullptr;
    QComboBox *cbRegion = nullptr;
    QLineEdit *eModelGUID = nullptr;
    QPushButton *bModelGUID = nullptr;
    QDateEdit *deModelVersion = nullptr;
    QDateEdit *deModelFinish = nullptr;
    QLineEdit *eConsultant = nullptr;
    QLineEdit *eConsAddress = nullptr;
    QSpinBox *sbConsPostC = nullptr;
    QLineEdit *eConsEmail = nullptr;
    QLineEdit *eOwner = nullptr;
    QLineEdit *eOwnAddress = nullptr;
    QSpinBox *sbOwnPostC = nullptr;
    QLineEdit *eOwnEmail = nullptr;
    QLineEdit *eSoftware = nullptr;
    QLineEdit *eSWVersion = nullptr;
    QComboBox *cbCoorSys = nullptr;
    QSpinBox *sbUTMZone = nullptr;
    QComboBox *cbVerticalRef = nullptr;
    QRadioButton *rbCurrentExtent = nullptr;
    QRadioButton *rbOtherExtent = nullptr;
    TfrKalvoraExtent *frExtent = nullptr;
    QPlainTextEdit *mAreaDescription = nullptr;
    QPushButton *bCheckAll = nullptr;
    QPushButton *bUnCheckAll = nullptr;

protected:
    void closeEvent(QCloseEvent *AEvent) override;
    void reject() override;

private:
    void BuildPages();
    QWidget *BuildWelcomePage();
    QWidget *BuildDatabasePage();
    QWidget *BuildModelPage();
    QWidget *BuildCoorSysPage();
    QWidget *BuildAreaPage();
    QWidget *BuildRowsPage(QVBoxLayout *&ARows);
    void FormShow();
    bool DatabaseNext();
    bool ValidateExport();
    void ResetExportIDs();
    void FillLists();
    // Fills the box with "<code> <text>" of every row of the query on the
    // target after "(none)"; an error is logged and shown.
    void FillListFromQuery(QComboBox *ABox, const QString &AWhat, const QString &ASQL, const TSqlParams &AParams,
                           const QString &ACodeField, const QString &ATextField);
    void FillCodeList(QComboBox *ABox, int ACodeType);
    void FillPurposeList();
    void FillCoorSysList();
    void FillTownNoList();
    void SetCheck(int APage, bool AChecked);
    void UpdateCheckButtons();
    bool CloseQuery();
    void Inform(const QString &AText);
    void ShowError(const QString &AText);
    TSqlConnection &Target() const;
    static int CodeOf(const QComboBox *ABox);
    static QString TextCodeOf(const QComboBox *ABox);

    TekWizardControl *FWizard = nullptr;
    QVBoxLayout *FGridRows = nullptr;
    QVBoxLayout *FXYZRows = nullptr;
    QVBoxLayout *FLayerRows = nullptr;
    QVBoxLayout *FProfileRows = nullptr;
    QVBoxLayout *FDataRows = nullptr;
    TekExportGridInfos FGridInfos;
    TekExportXYZInfos FXYZInfos;
    TekExportLayerInfos FLayerInfos;
    TekExportProfileGroupInfos FProfileGroupInfos;
    TekExportDataInfos FDataInfos;
    std::unique_ptr<TekKvSource> FSource;
    TqmExtent FExtent;
    int FModelID = 0;
    int FPurposeID = 0;
    int FTownNoID = 0;
    int FEnvCenID = 0;
    int FRegionID = 0;
    int FCoorSysID = 0;
    QString FVerticalRefID;
    bool FExportComplete = false;
    QString FLastMessage;
};

// Provides the model database export and import to the capability table.
void InstallModelDatabaseTransfer();
