#pragma once
// "ODV Models Dataset (1D Geophysics)" for 1D models of a geophysics
// database: data type, sub type and edition (or a checked list of editions
// in the edition frame for a multi-edition import), extent and conditions.
#include "qmMath.h"
#include "qmTypes.h"

#include <QDialog>
#include <QWidget>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TDataSet;
class TfrKalvoraExtent;
class TekKvDatasetODV;

class TODVEditionFrame : public QWidget
{
public:
    explicit TODVEditionFrame(QWidget *AParent = nullptr);

    // AEditionDataset carries IDENT, DATATYPE, DATSUBTYPE, Edition and the
    // box MinX, MaxX, MinY, MaxY of each edition.
    void Initialize(bool AInitFromData, const QString &ADataType, const TArrayOfInteger &AEditionList,
                    TDataSet *AEditionDataset, const TqmExtent &ASceneExtent);
    bool ValidateEditions() const;
    // The editions of the checked listed entries, in list order.
    bool ReadEditions(TArrayOfInteger &AEditionArray, QString &ADataType, QString &ADataSubtype) const;

    QComboBox *cboType, *cboSubType;
    QRadioButton *rbAllInversions, *rbSmooth, *rbDiscrete, *rbAllEditions, *rbInSceneExtent;
    QLineEdit *eFilter;
    QPushButton *bSearch;
    QListWidget *cbbEditions;

private:
    struct TRow
    {
        QString Ident, DataType, DataSubType;
        int Edition = 0;
        bool InSceneExtent = false, Checked = false;
    };
    void UpdateDataTypes(bool AInitFromData, const QString &ADataType);
    void UpdateSubTypes();
    void UpdateEditionList();
    TRow *RowOf(const QString &AIdent);
    const TRow *RowOf(const QString &AIdent) const;

    std::vector<TRow> FRows;
    bool FInitializing = false;
};

class TfKalvoraDatasetODVEditor : public QDialog
{
public:
    explicit TfKalvoraDatasetODVEditor(QWidget *AParent = nullptr);
    ~TfKalvoraDatasetODVEditor() override;
    // Stores the dataset (not owned) and fills the dialog.
    void SetDatasetODV(TekKvDatasetODV *AValue);

    QGroupBox *gbModelSelection;
    QComboBox *cboDataType, *cboDataSubType, *cboEdition, *cbWB2DLayer;
    QLabel *l2DType, *lLayersTableName;
    QLineEdit *eLayersTableName;
    QPushButton *bRefresh;
    TfrKalvoraExtent *frExtent;
    QCheckBox *cbExtentFixed;
    QPlainTextEdit *mSQL;
    TODVEditionFrame *EditionFrame;
    QPushButton *bPreviewData, *bPreviewSQL, *bOK, *bCancel;

    void bOKClick();
    void bPreviewSQLClick();
    void bPreviewDataClick();
    void cboDataTypeClick();

protected:
    void done(int AResult) override;

private:
    void InitControls();
    void FillDataTypes();
    void FillSubTypes();
    void FillEditions();
    void Fill2DTypes();
    bool ValidateControls();
    void ReadControls();
    int GetEdition();
    TqmExtent PreviewExtent() const;

    TekKvDatasetODV *FDatasetODV = nullptr;
    std::unique_ptr<TDataSet> FDatasetTypes, FDatasetEditions;
    int FInitialEditionIndex = 0;
    // The dataset as it was opened: Cancel puts it back (the previews store
    // the checked editions in it).
    std::unique_ptr<TekKvDatasetODV> FOriginal;
    TqmExtent FOriginalExtent;
    bool FOriginalMetaDataMustUpdate = false;
};
