#pragma once
// The dialogs of the 2D model dataset: the two frames that map the columns
// of the cell table and of the sections table with their small dialogs
// ("TDV Tabular Editor", "TDV Tabular UTM's Editor"), the source frame that
// chooses the tables and the optional sections source, and the "TDV Models
// Dataset (2D Geophysics)" dialog that hosts it with extent and conditions.
#include "qmTypes.h"

#include <QDialog>
#include <QStringList>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TfrKalvoraExtent;
class TekKvDatasetTDV;
class TekKvDatasetTDVFieldInfo;
class TekKvDatasetTDVProfileFieldInfo;
class TekKvSource;
class TekKvSubSourceInfo;

class TTDVDatasetFrame : public QWidget
{
public:
    explicit TTDVDatasetFrame(QWidget *AParent = nullptr);
    void Initialize(TekKvDatasetTDVFieldInfo *ADatasetTDVFieldInfo, const QStringList &AFieldNames);
    // Validates and, when valid, writes the controls into the map.
    bool ReadControls();
    void DisableAdditionalFields();

    QCheckBox *chkID, *chUTMs, *chkElevation;
    QComboBox *cbbID, *cbbX, *cbbY, *cbbElevation, *cbbValue, *cbbDistance, *cbbDepth;
    QLabel *lX, *lY;

private:
    void UpdateStates();
    TekKvDatasetTDVFieldInfo *FDatasetTDVFieldInfo = nullptr;
    QStringList FFieldNames;
};

class TTDVProfileUTMsFrame : public QWidget
{
public:
    explicit TTDVProfileUTMsFrame(QWidget *AParent = nullptr);
    void Initialize(TekKvDatasetTDVProfileFieldInfo *AInfo, const QStringList &AFieldNames);
    bool ReadControls();

    QCheckBox *chkID;
    QComboBox *cbbID, *cbbX, *cbbY;

private:
    TekKvDatasetTDVProfileFieldInfo *FProfileUTMFieldInfo = nullptr;
    QStringList FFieldNames;
};

// "TDV Tabular Editor" and "TDV Tabular UTM's Editor".
class TfKalvoraDatasetTDVTabularEditor : public QDialog
{
public:
    TfKalvoraDatasetTDVTabularEditor(QWidget *AParent, TekKvDatasetTDV *ADatasetTDV, const QStringList &AFieldNames);
    ~TfKalvoraDatasetTDVTabularEditor() override;
    TTDVDatasetFrame *Frame;
    QPushButton *bOK, *bCancel;
};

class TfKalvoraDatasetTDVProfileUTMsEditor : public QDialog
{
public:
    TfKalvoraDatasetTDVProfileUTMsEditor(QWidget *AParent, TekKvDatasetTDV *ADatasetTDV,
                                         const QStringList &AFieldNames);
    ~TfKalvoraDatasetTDVProfileUTMsEditor() override;
    TTDVProfileUTMsFrame *Frame;
    QPushButton *bOK, *bCancel;
};

class TfrmTDVDatasetSourceFrame : public QWidget
{
public:
    explicit TfrmTDVDatasetSourceFrame(QWidget *AParent = nullptr);
    ~TfrmTDVDatasetSourceFrame() override;

    void Initialize(TekKvDatasetTDV *ADatasetTDV, TekKvSource *ASource);
    bool DoValidate();
    // Deletes a sections source this frame created (Cancel of the host).
    void DropOwnSource();
    TekKvSource *ProfilesSource() const { return FProfilesSource; }

    void bSetFieldsLayersClick();
    void bSetFieldsProfilesClick();
    void bProfilesLocalClick();
    void bProfilesRemoveClick();

    QTabWidget *pcSources;
    QWidget *tsData, *tsProfiles;
    QLabel *lLayers, *lLayersTableName, *lProfilesTableName;
    QLineEdit *eLayers, *eProfiles;
    QComboBox *cboLayersTableName, *cboProfilesTableName;
    QPushButton *bSetFieldsLayers, *bSetFieldsProfiles, *bProfilesLocal, *bProfilesRemove;

private:
    void DropProfilesSource();
    void FillProfiles(TekKvSource *ASource);
    void UpdateProfiles();
    bool Fail(QWidget *APage, QWidget *AFocus, const QString &AText);

    TekKvDatasetTDV *FDatasetTDV = nullptr;
    TekKvSource *FSource = nullptr;
    std::unique_ptr<TekKvSubSourceInfo> FSourceInfoProfiles;
    TekKvSource *FProfilesSource = nullptr;
    bool FProfilesSourceUsingExisting = false;
};

class TfKalvoraDatasetTDVEditor : public QDialog
{
public:
    explicit TfKalvoraDatasetTDVEditor(QWidget *AParent = nullptr);
    ~TfKalvoraDatasetTDVEditor() override;
    // Stores the dataset (not owned) and fills the dialog.
    void SetDatasetTDV(TekKvDatasetTDV *AValue);

    TfrmTDVDatasetSourceFrame *Frame;
    TfrKalvoraExtent *frExtent;
    QCheckBox *cbExtentFixed;
    QPlainTextEdit *mSQLWhere;
    QPushButton *bPreviewData, *bPreviewSQL, *bOK, *bCancel;

    void bOKClick();
    void bPreviewSQLClick();
    void bPreviewDataClick();

protected:
    void done(int AResult) override;

private:
    TqmExtent PreviewExtent() const;
    TekKvDatasetTDV *FDatasetTDV = nullptr;
    // The dataset as it was opened: Cancel puts it back, since the field
    // dialogs and the checks write into the dataset while the dialog is open.
    std::unique_ptr<TekKvDatasetTDV> FOriginal;
    bool FOriginalMetaDataMustUpdate = false;
    TqmExtent FOriginalExtent;
};
