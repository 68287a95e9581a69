#pragma once
// The frame that edits a 1D model dataset of a layer table, a CSV file or a
// text file of layer models: the extent and extra WHERE conditions, every
// n-th model, the layer table with its field or column map and, for GeoSoft
// files, an optional raw-data file with its column map; and the dialog "ODV
// Models Dataset (1D Geophysics)" that holds it. The frame works on copies of
// the dataset's references and maps and writes them back when its host reads
// the dataset or validates it.
#include "kvDatasetInfo.h"
#include "kvDatasetODV.h"
#include "kvDatasetODVFieldInfo.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TekKvSource;
class TfrKalvoraExtent;

using TODVPreviewEnabledEvent = std::function<void(bool AEnabled)>;

class TfekKalvoraODVDatasetFrame : public QWidget
{
    Q_OBJECT
public:
    explicit TfekKalvoraODVDatasetFrame(QWidget *AOwner = nullptr);
    ~TfekKalvoraODVDatasetFrame() override;

    // Stores the dataset (not owned) and fills the controls from it.
    void SetDatasetODV(TekKvDatasetODV *AValue);
    // Writes the controls into the dataset, marks its metadata for an update
    // and answers it (nullptr when none was set).
    TekKvDatasetODV *DatasetODV();
    TekKvSourceModeODV SourceMode() const { return FSourceMode; }

    // Writes the controls into the dataset, then checks them; False after the
    // first failed check, which it has reported.
    bool DoValidate();
    void PreviewDataEvent();
    void PreviewSQLEvent();
    // Deletes the raw-data source the frame added (not one the project had).
    void RollbackAddedDataSources();

    bool UseDOI = true;
    TODVPreviewEnabledEvent PreviewDataEnabled, PreviewSQLEnabled;

    const TekKvSubSourceInfo &LayerReference() const { return FSourceInfoLayers; }
    const TekKvSubSourceInfo &RawDataReference() const { return FRawDataSourceInfo; }
    const TekKvDatasetODVLayerFieldInfo &LayerFieldMap() const { return FFieldInfoLayers; }
    const TekKvDatasetODVDataColumnInfo &RawDataColumnMap() const { return FDataColumnInfo; }
    TekKvSource *RawDataSource() const { return FRawDataSource; }
    bool RawDataSourceExisted() const { return FRawSourceExisted; }

    TfrKalvoraExtent *frExtent;
    QCheckBox *cbExtentFixed;
    QPlainTextEdit *mSQLWhere;
    QSpinBox *seLoadEvery;
    QTabWidget *pcPages;
    QWidget *tsLayerData, *tsSelection, *tsFilters, *tsRawData;
    QLineEdit *eLayers;
    QLabel *lLayersTableName;
    QComboBox *cboLayersTableName;
    QPushButton *bSetFieldsLayers;
    QComboBox *cboEdition, *cboType, *cboSubType;
    QCheckBox *chkMoreThan, *chkLessThan;
    QSpinBox *seMoreThan, *seLessThan;
    QLineEdit *eRawData;
    QPushButton *bSelectRawDataFile, *bSetColumnsRawData, *bRawDataRemove;

    void bSetFieldsLayersClick();
    void cboLayersTableNameChange();
    void cbExtentFixedClick();
    void bSelectRawDataFileClick();
    void bSetColumnsRawDataClick();
    void bRawDataRemoveClick();
    // The GeoSoft raw-data source of a file: a registered one, else a new one
    // (nullptr for a file of another kind).
    TekKvSource *FindOrAddRawDataSource(const QString &APath);

private:
    void InitControls();
    void FillTableControls();
    void Refresh();
    void ReadControls();
    int EditionNumber() const;
    TqmExtent PreviewExtent() const;
    TekKvSource *ReferencedSource() const;

    TekKvDatasetODV *FDatasetODV = nullptr;
    TekKvSourceModeODV FSourceMode = TekKvSourceModeODV::smoNone;
    TekKvSource *FLayerSource = nullptr;
    TekKvSubSourceInfo FSourceInfoLayers;
    TekKvDatasetODVLayerFieldInfo FFieldInfoLayers;
    TekKvSubSourceInfo FRawDataSourceInfo;
    TekKvDatasetODVDataColumnInfo FDataColumnInfo;
    TekKvSource *FRawDataSource = nullptr;
    bool FRawSourceExisted = false;
    bool FFilling = false;
};

class TfKalvoraDatasetODVGenEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraDatasetODVGenEditor(QWidget *AOwner = nullptr);
    ~TfKalvoraDatasetODVGenEditor() override;

    void SetDatasetODV(TekKvDatasetODV *AValue);
    // The frame's dataset when its checks pass, else nullptr.
    TekKvDatasetODV *DatasetODV();

    TfekKalvoraODVDatasetFrame *Frame;
    QPushButton *bPreviewSQL, *bPreviewData, *bOK, *bCancel;

    void bOKClick();
    void bPreviewDataClick();
    void bPreviewSQLClick();

protected:
    // Closing without OK puts back what the previews and forms wrote into the
    // dataset and deletes a raw-data source the frame added.
    void done(int AResult) override;

private:
    struct TSnapshot;
    TekKvDatasetODV *FDatasetODV = nullptr;
    int FLoadEvery = 1;
    std::unique_ptr<TSnapshot> FSnapshot;
};
