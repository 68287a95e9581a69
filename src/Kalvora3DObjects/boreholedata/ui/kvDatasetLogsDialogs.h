#pragma once
// The dialogs of the logs dataset: "Logs Dataset" for logs of a geophysics
// database placed by a borehole database, and for logs read from a table the
// frame with FROM, extent and conditions, the "Logs Dataset" form that maps
// the columns, and the "Dataset Logs Tabular" dialog that hosts the frame.
#include "qmTypes.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TfrKalvoraExtent;
class TekKvDatasetLogs;
class TekKvSource;

class TfKalvoraDatasetLogsEditor : public QDialog
{
public:
    explicit TfKalvoraDatasetLogsEditor(QWidget *AParent = nullptr);
    ~TfKalvoraDatasetLogsEditor() override;

    // The dataset edited (not owned); its source is opened and the dialog
    // filled when it is set.
    void SetKvDatasetLogs(TekKvDatasetLogs *AValue);
    TekKvDatasetLogs *KvDatasetLogs() const { return FKvDatasetLogs; }
    TekKvSource *SourceJupiter() const { return FSourceJupiter; }

    TfrKalvoraExtent *frExtentGerda;
    QCheckBox *cbExtentFixedGerda;
    QPlainTextEdit *mSQLGerda;
    QLineEdit *eJupiterSourceGerda;
    QPushButton *bSource;
    QListWidget *lbLogType, *lbLogName, *lbLogInfos;
    QPushButton *bRefreshList, *bAdd, *bRemove, *bPreviewSQL, *bPreviewData, *bOK, *bCancel;

    void bJupiterSourceGerdaClick();
    void bRefreshListClick();
    void lbLogTypeClick();
    void bAddClick();
    void bRemoveClick();
    void bPreviewSQLClick();
    void bPreviewDataClick();
    void bOKClick();

protected:
    void done(int AResult) override;

private:
    void Fill();
    void UpdateButtons();
    void ShowJupiterSource();
    void LoadLogTypes(const QString &ASelect);
    void LoadLogNames(const QString &AName, const QString &ALogType);
    bool CheckJupiterSource(bool AMessages);
    QString CurrentLogType() const;
    QString CurrentLogName() const;
    TqmExtent PreviewExtent() const;

    TekKvDatasetLogs *FKvDatasetLogs = nullptr;
    TekKvSource *FSource = nullptr;
    TekKvSource *FSourceJupiter = nullptr;
    bool FInitializing = false;
};

class TfekKalvoraLogsDatasetFrame : public QWidget
{
public:
    explicit TfekKalvoraLogsDatasetFrame(QWidget *AParent = nullptr);

    // Writing stores the dataset and fills the frame.
    void SetDatasetLogs(TekKvDatasetLogs *AValue);
    // Writes the controls into the dataset, marks its metadata and answers
    // it (nullptr without a dataset).
    TekKvDatasetLogs *DatasetLogs();
    void SetEnableValueSelect(bool AValue) { FEnableValueSelect = AValue; }
    std::function<void(bool)> PreviewDataEnabled, PreviewSQLEnabled;

    bool DoValidate();
    void PreviewSQLEvent();
    void PreviewDataEvent();
    void bSetFieldsLayersClick();

    TfrKalvoraExtent *frExtentTabular;
    QCheckBox *cbExtentFixedTabular;
    QPlainTextEdit *mSQLTabular;
    QLineEdit *eFrom;
    QComboBox *cboTableName;
    QPushButton *bSetFieldsLayers;

private:
    void ReadBack();
    TqmExtent PreviewExtent() const;

    TekKvDatasetLogs *FKvDatasetLogs = nullptr;
    TekKvSource *FSource = nullptr;
    bool FEnableValueSelect = false;
};

class TfKalvoraDatasetLogsTabularFieldsEditor : public QDialog
{
public:
    TfKalvoraDatasetLogsTabularFieldsEditor(QWidget *AParent, TekKvDatasetLogs *ADatasetLogs, bool AEnableValueSelect);
    ~TfKalvoraDatasetLogsTabularFieldsEditor() override;

    QComboBox *cbX, *cbY, *cbElev, *cbID;
    QRadioButton *rbElevation, *rbDepth;
    QCheckBox *chUseID;
    QListWidget *lbAvailable, *lbValues;
    QPushButton *bAdd, *bRemove, *bOK, *bCancel;

    void bAddClick();
    void bRemoveClick();
    void bOKClick();

private:
    void Fill();
    TekKvDatasetLogs *FKvDatasetLogs;
    TekKvSource *FSource = nullptr;
    bool FEnableValueSelect;
};

class TfKalvoraDatasetLogsTabularEditor : public QDialog
{
public:
    TfKalvoraDatasetLogsTabularEditor(QWidget *AParent, TekKvDatasetLogs *ADatasetLogs);
    ~TfKalvoraDatasetLogsTabularEditor() override;

    TfekKalvoraLogsDatasetFrame *Frame;
    QPushButton *bPreviewData, *bPreviewSQL, *bOK, *bCancel;

    void bOKClick();

protected:
    void done(int AResult) override;

private:
    TekKvDatasetLogs *FDatasetLogs;
    // The dataset as it was opened: Cancel puts it back, since the frame and
    // the fields form write into the dataset while the dialog is open.
    std::unique_ptr<TekKvDatasetLogs> FOriginal;
    bool FOriginalMetaDataMustUpdate = false;
    TqmExtent FOriginalExtent;
};

// The dialog of the dataset's source kind, modally; True on OK.
bool ShowDatasetLogsConfigEditor(TekKvDatasetLogs *ADataset);
