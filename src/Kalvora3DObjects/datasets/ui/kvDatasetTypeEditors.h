#pragma once
// The configuration dialogs of the table, voxel, vector-theme, picture and
// SEG-Y datasets. Each is shown modally on its dataset; OK writes the
// controls into the dataset, Cancel leaves it as it was.
#include <QDialog>
#include <QImage>
#include <QStringList>

#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class TekModelDBIDs;
class TfrKalvoraExtent;
class TqmExtent;
class TekKvDatasetTabular;
class TekKvDatasetVoxels;
class TekKvDatasetVectorTheme;
class TekKvDatasetGraphic;
class TekKvDatasetSegy;
class TekDSSetTabular;

// Base: window placement kept under the dialog's name, OK and Cancel.
class TfKalvoraDatasetTypeEditor : public QDialog
{
public:
    TfKalvoraDatasetTypeEditor(QWidget *AParent, const QString &AName, const QString &ACaption);
    ~TfKalvoraDatasetTypeEditor() override;

protected:
    class QFormLayout *Form() const { return FForm; }
    class QHBoxLayout *ExtraButtons() const { return FExtraButtons; }
    virtual bool Validate() { return true; }
    virtual void WriteDataset() = 0;

private:
    void bOKClick();
    class QFormLayout *FForm;
    class QHBoxLayout *FExtraButtons;
};

// "Tabular Dataset": how a point table reads its points. A model database
// shows its models and digitised models; any other source the field, table
// and condition builder.
class TfKalvoraDatasetTabularEditor : public TfKalvoraDatasetTypeEditor
{
public:
    explicit TfKalvoraDatasetTabularEditor(QWidget *AParent = nullptr);
    ~TfKalvoraDatasetTabularEditor() override;
    void SetKvDatasetTabular(TekKvDatasetTabular *ADataset);
    // Fills every control from the dataset.
    void InitControls();
    bool IsModelDatabasePage() const;
    // "Add": the table typed or chosen joins FROM once.
    void bAppendTableNameClick();
    // "Reset": tables and fields as the dataset stores them.
    void bResetTableNamesClick();
    // The WHERE memo's non-empty lines in the stored (delimited) form.
    QString StoredWhere() const;

    QStackedWidget *pcPages;
    QWidget *tsGeneric, *tsModelDB;
    QComboBox *cbX, *cbY, *cbZ, *cbID, *cbUID;
    QLineEdit *edFields, *edFrom;
    QComboBox *cboTableNames;
    QPushButton *bAppendTableName, *bResetTableNames;
    QRadioButton *rbZIsElevation, *rbZIsDepth;
    QComboBox *cboModelID, *cboDigiModelID;
    QCheckBox *cbExtentFixed;
    TfrKalvoraExtent *frExtent;
    QPlainTextEdit *mSQL;
    QSpinBox *seEPSG;
    QPushButton *bPreviewSQL, *bPreviewData;

protected:
    bool Validate() override;
    void WriteDataset() override;

private:
    void bPreviewSQLClick();
    void bPreviewDataClick();
    void FillFieldCombos();
    void FillModels();
    void FillDigiModels();
    void PreviewExtent(TqmExtent &AExtent) const;
    TekKvDatasetTabular *FDataset = nullptr;
    QStringList FTableNames;
    std::unique_ptr<TekModelDBIDs> FModelIDs, FDigiModelIDs;
    bool FFilling = false;
};

// The table names of a FROM text: split at commas and, outside double
// quotes, at blanks; quotes removed.
QStringList TabularSplitFrom(const QString &AFrom);
// The names joined by commas, a name with a blank, comma or quote in quotes.
QString TabularJoinFrom(const QStringList &ANames);

// "Voxel Dataset": the columns and table of a voxel table, or only the
// extent settings of a 3D grid file.
class TfKalvoraDatasetVoxelsEditor : public TfKalvoraDatasetTypeEditor
{
public:
    explicit TfKalvoraDatasetVoxelsEditor(QWidget *AParent = nullptr);
    void SetKvDatasetVoxels(TekKvDatasetVoxels *ADataset);
    TekKvDatasetVoxels *KvDatasetVoxels() const { return FDataset; }
    QStackedWidget *pcPages;
    QWidget *tsGeneric, *ts3DGrids;
    QComboBox *cbID, *cbX, *cbY, *cbZ, *cbDX, *cbDY, *cbDZ;
    QLineEdit *eFields, *eFrom;
    QPlainTextEdit *mSQL;
    QCheckBox *cbExtentFixed;
    TfrKalvoraExtent *frExtent;
    QPushButton *bPreviewSQL, *bPreviewData;
    // A 3D grid file: only the extent settings apply.
    bool IsGrid3D() const;

protected:
    bool Validate() override;
    void WriteDataset() override;

private:
    void bPreviewSQLClick();
    void bPreviewDataClick();
    // The controls into the column set (the names, fields, table and
    // condition unless the source is a 3D grid) and the extent settings
    // into the dataset.
    void ReadControls(TekDSSetTabular &ASet);
    TekKvDatasetVoxels *FDataset = nullptr;
};

// "Vector Theme Dataset": the fields, table, Z mode, extent and condition a
// shape or tab file is read with. Other sources leave the controls empty and
// OK writes nothing but the metadata flag.
class TfKalvoraDatasetVectorEditor : public TfKalvoraDatasetTypeEditor
{
public:
    explicit TfKalvoraDatasetVectorEditor(QWidget *AParent = nullptr);
    void SetKvDatasetVector(TekKvDatasetVectorTheme *ADataset);
    TekKvDatasetVectorTheme *KvDatasetVector() const { return FDataset; }
    // Fills the controls from the dataset (when the dialog is shown).
    void InitControls();
    // The source is a shape or a tab file.
    bool IsShapeOrTab() const;

    QStackedWidget *pcPages;
    QWidget *tsShape, *tsTab;
    QComboBox *cboFieldID, *cboFieldZ;
    QLineEdit *eFields, *eFrom;
    QRadioButton *rbZIsElevation, *rbZIsDepth;
    QCheckBox *cbExtentFixed;
    TfrKalvoraExtent *frExtent;
    QPlainTextEdit *mSQL;
    QPushButton *bPreviewSQL, *bPreviewData;

protected:
    bool Validate() override;
    void WriteDataset() override;
    void showEvent(QShowEvent *AEvent) override;
    void done(int AResult) override;

private:
    void bPreviewSQLClick();
    void bPreviewDataClick();
    // The memo's non-empty lines in the stored (delimited) form.
    QString StoredWhere() const;
    TekKvDatasetVectorTheme *FDataset = nullptr;
    bool FShown = false;
    bool FSourceOpened = false;
};

// "Graphic Dataset": the picture and the extent of the whole bitmap, which
// is typed only while the picture has no world file.
class TfKalvoraDatasetGraphicEditor : public TfKalvoraDatasetTypeEditor
{
public:
    explicit TfKalvoraDatasetGraphicEditor(QWidget *AParent = nullptr);
    void SetKvDatasetGraphic(TekKvDatasetGraphic *ADataset);
    TekKvDatasetGraphic *KvDatasetGraphic() const { return FDataset; }
    // "Worldfile Editor...": a saved world file becomes the picture's extent.
    void WorldFileEditorClick();
    QLabel *Image, *lExplain1, *lExplain2;
    TfrKalvoraExtent *frExtent;
    QPushButton *bWorldFileEditor;

protected:
    bool Validate() override;
    void WriteDataset() override;
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void InitControls();
    // The extent can be typed only while the picture has no world file.
    void UpdateExtentEditing();
    void ShowPicture();
    QString PictureFile() const;
    TekKvDatasetGraphic *FDataset = nullptr;
    QImage FPicture;
};

class TfKalvoraDatasetSegyEditor : public TfKalvoraDatasetTypeEditor
{
public:
    explicit TfKalvoraDatasetSegyEditor(QWidget *AParent = nullptr);
    void SetKvDatasetSegy(TekKvDatasetSegy *ADataset);
    TekKvDatasetSegy *KvDatasetSegy() const { return FDataset; }
    QCheckBox *cbExtentFixed;
    TfrKalvoraExtent *frExtent;

protected:
    bool Validate() override;
    void WriteDataset() override;

private:
    TekKvDatasetSegy *FDataset = nullptr;
};
