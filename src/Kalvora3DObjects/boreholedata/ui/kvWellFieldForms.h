#pragma once
// The column-mapping forms of a wells dataset's four tables: for each role
// (well key, positions, depths, indexes, values) the user picks the table's
// column. A form starts from the dataset's stored map, or from the columns
// chosen last time, checks the choice on OK, hands the new map to its caller
// and remembers the columns. Closing it any other way changes nothing.
#include "kvDatasetWells.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class TekKvSource;

using TLayerFieldsUpdatedEvent = std::function<void(const TekKvDatasetWellsLayerFieldInfo &AFieldInfoLayers)>;
using TFilterFieldsUpdatedEvent = std::function<void(const TekKvDatasetWellsFilterFieldInfo &AFieldInfoFilters)>;
using TWaterLevelFieldsUpdatedEvent =
    std::function<void(const TekKvDatasetWellsWaterLevelsFieldInfo &AFieldInfoFilters)>;
using TInclinationFieldsUpdatedEvent =
    std::function<void(const TekKvDatasetWellsInclinationsFieldInfo &AFieldInfoFilters)>;

// The family's shared parts: OK and Close, the column lists, choosing and
// remembering columns under the form's settings section, the check of the
// roles and the form's placement.
class TfKvWellFieldsForm : public QDialog
{
    Q_OBJECT
public:
    ~TfKvWellFieldsForm() override;

    QPushButton *bOK = nullptr;
    QPushButton *bClose = nullptr;

    // The column lists of a table by the field types of its columns.
    static TFieldTypeSet TextTypes();
    static TFieldTypeSet NumberTypes();
    static TFieldTypeSet TimeTypes();

protected:
    TfKvWellFieldsForm(QWidget *AOwner, const QString &AObjectName, const QString &ACaption, const QString &ASection);

    struct TRole
    {
        QComboBox *Combo;
        QCheckBox *Check; // null: the role is required
        const char *Label;
    };
    // Each required role, and each optional one whose box is ticked, must have
    // a column; the first that has none gets the focus and the message.
    bool ValidateRoles(std::initializer_list<TRole> ARoles);

    // Builds the buttons row (AExtra, when given, at its left) and finishes
    // the layout; the subclass calls it last in its constructor, then Load().
    void FinishLayout(QLayout *AContent, bool AResizable, QPushButton *AExtra = nullptr);
    void Load();
    virtual void FillLists() = 0;
    virtual void SelectColumns() = 0;
    virtual void UpdateEnabled() = 0;
    virtual bool Validate() = 0;
    virtual void WriteMap() = 0;
    // A last check after the map was written; False keeps the form open.
    virtual bool Confirm() { return true; }
    // Hands the written map to the caller; nothing by default.
    virtual void CallBack() {}
    virtual void Store() = 0;

    QComboBox *NewCombo(QWidget *AParent);
    static void Fill(QComboBox *ACombo, const QStringList &AItems);
    // Selects the item equal to AColumn (letter case ignored); none when the
    // list does not hold it.
    static void SelectColumn(QComboBox *ACombo, const QString &AColumn);
    static bool HasChoice(const QComboBox *ACombo);
    // The chosen column; empty when none is chosen.
    static QString Chosen(const QComboBox *ACombo);
    // Where ACombo has no selection, the column remembered under AValueName.
    void SelectRemembered(QComboBox *ACombo, const QString &AValueName);
    bool RememberedBool(const QString &AValueName, bool ADefault) const;
    // The optional position group: its box as remembered (one value the
    // screens, water-level and inclination forms share), and when ticked the
    // remembered columns.
    void RestorePosition(QCheckBox *ACheck, QComboBox *AX, QComboBox *AY, const QString &AXName, const QString &AYName);
    static bool BothShown(const QComboBox *AX, const QComboBox *AY);
    // The boxes are enabled exactly while ACheck is ticked.
    static void EnableWith(const QCheckBox *ACheck, std::initializer_list<QComboBox *> ACombos);
    void Remember(const QString &AValueName, const QString &AValue);
    void RememberBool(const QString &AValueName, bool AValue);

    // The lists of a table of a database source, read by column types; a
    // cloud table source gives all its columns for every list, an ASCII file
    // source its one list. A read error is shown; the lists stay empty.
    void ReadSourceLists(TekKvSource *ASource, const QString &ATableName, QStringList &AText, QStringList &ANumber,
                         QStringList *ATime);

    TekKvDatasetWells *FDatasetWells = nullptr;
    QString FTableName;
    QStringList FTextList, FNumberList, FTimeList;

private:
    void bOKClick();
    QString FSection;
};

// A form of the family that edits its own copy of a column map, read from
// ASource, and on OK hands the copy to its caller's callback (when one is set).
template <class TInfo> class TfKvFieldMapForm : public TfKvWellFieldsForm
{
public:
    using TUpdatedEvent = std::function<void(const TInfo &)>;

    const TUpdatedEvent &FieldNamessUpdatedEvent() const { return FFieldNamesUpdatedEvent; }

protected:
    TfKvFieldMapForm(QWidget *AOwner, const QString &AObjectName, const QString &ACaption, const QString &ASection,
                     TekKvSource *ASource, TUpdatedEvent AUpdatedEvent)
        : TfKvWellFieldsForm(AOwner, AObjectName, ACaption, ASection),
          FSource(ASource),
          FFieldNameInfo(std::make_unique<TInfo>()),
          FFieldNamesUpdatedEvent(std::move(AUpdatedEvent))
    {
    }

    void CallBack() override
    {
        if (FFieldNamesUpdatedEvent)
            FFieldNamesUpdatedEvent(*FFieldNameInfo);
    }

    TekKvSource *FSource = nullptr;
    std::unique_ptr<TInfo> FFieldNameInfo;
    TUpdatedEvent FFieldNamesUpdatedEvent;
};

// "Fieldnames for Well Layers".
class TfrmKalvoraWellDatasetLayerFieldsForm : public TfKvFieldMapForm<TekKvDatasetWellsLayerFieldInfo>
{
    Q_OBJECT
public:
    TfrmKalvoraWellDatasetLayerFieldsForm(QWidget *AOwner, TekKvDatasetWells *ADatasetWells, const QString &ATableName,
                                          TLayerFieldsUpdatedEvent ALayerFieldsUpdatedEvent);
    ~TfrmKalvoraWellDatasetLayerFieldsForm() override;

    const TLayerFieldsUpdatedEvent &LayerFieldsUpdatedEvent() const { return FFieldNamesUpdatedEvent; }
    void SetLayerFieldsUpdatedEvent(TLayerFieldsUpdatedEvent AValue) { FFieldNamesUpdatedEvent = std::move(AValue); }

    QComboBox *cboWellKey, *cboLayerIndex, *cboElevation, *cboXPosition, *cboYPosition, *cboRockSymbol, *cboLayerTop,
        *cboLayerBottom, *cboDescription;
    QCheckBox *chUseLayerIndex, *chUseLayerBottom, *chUseDescription;

    void chOnChkClick() { UpdateEnabled(); }

protected:
    void FillLists() override;
    void SelectColumns() override;
    void UpdateEnabled() override;
    bool Validate() override;
    void WriteMap() override;
    void Store() override;
};

// "Fieldnames for Well Screens".
class TfrmKalvoraWellDatasetFilterFieldsFrame : public TfKvFieldMapForm<TekKvDatasetWellsFilterFieldInfo>
{
    Q_OBJECT
public:
    // Raises EKvError without a dataset or a callback.
    TfrmKalvoraWellDatasetFilterFieldsFrame(QWidget *AOwner, TekKvDatasetWells *ADatasetWells,
                                            TekKvSource *AFilterSource, const QString &ATableName,
                                            TFilterFieldsUpdatedEvent AFilterFieldsUpdatedEvent);
    ~TfrmKalvoraWellDatasetFilterFieldsFrame() override;

    QComboBox *cboWellKey, *cboLayerIndex, *cboLayerTop, *cboLayerBottom, *cboXPos, *cboYPos;
    QCheckBox *chkPosition;

    void chkPositionClick() { UpdateEnabled(); }

protected:
    void FillLists() override;
    void SelectColumns() override;
    void UpdateEnabled() override;
    bool Validate() override;
    void WriteMap() override;
    void Store() override;
};

// "Fieldnames for Water Levels".
class TfrmKalvoraWellDatasetWaterLevelFieldsFrame : public TfKvFieldMapForm<TekKvDatasetWellsWaterLevelsFieldInfo>
{
    Q_OBJECT
public:
    // Raises EKvError without a dataset or a callback.
    TfrmKalvoraWellDatasetWaterLevelFieldsFrame(QWidget *AOwner, TekKvDatasetWells *ADatasetWells, TekKvSource *ASource,
                                                const QString &ATableName,
                                                TWaterLevelFieldsUpdatedEvent AFieldsUpdatedEvent);
    ~TfrmKalvoraWellDatasetWaterLevelFieldsFrame() override;

    QComboBox *cboWaterLevel, *cboTimeOfMeasurement, *cboWellKey, *cboLevelIndex, *cboFilterIndex, *cboXPos, *cboYPos;
    QRadioButton *rbElevation, *rbDepth;
    QCheckBox *chkTimeOfMeasurement, *chkWaterLevelIndex, *chkFilterID, *chkPosition;

    void CallEnableDisableEvent() { UpdateEnabled(); }

protected:
    void FillLists() override;
    void SelectColumns() override;
    void UpdateEnabled() override;
    bool Validate() override;
    void WriteMap() override;
    void Store() override;
};

// The inclinations' form (its caption is its name, as it always was).
class TfrmKalvoraWellDatasetInclinationFieldsForm : public TfKvFieldMapForm<TekKvDatasetWellsInclinationsFieldInfo>
{
    Q_OBJECT
public:
    // Raises EKvError without a dataset or a callback.
    TfrmKalvoraWellDatasetInclinationFieldsForm(QWidget *AOwner, TekKvDatasetWells *ADatasetWells, TekKvSource *ASource,
                                                const QString &ATableName,
                                                TInclinationFieldsUpdatedEvent AFieldsUpdatedEvent);
    ~TfrmKalvoraWellDatasetInclinationFieldsForm() override;

    QComboBox *cboWellKey, *cboDirection, *cboAngle, *cboXPos, *cboYPos;
    QCheckBox *chkPosition;

    void chkPositionClick() { UpdateEnabled(); }

protected:
    void FillLists() override;
    void SelectColumns() override;
    void UpdateEnabled() override;
    bool Validate() override;
    void WriteMap() override;
    void Store() override;
};

class QListWidget;

// "Attribute Well Group Editor": the layers column map of attribute wells,
// with the lists of category and number attribute columns. OK checks the
// choice, hands the edited copy to the callback and remembers the columns;
// "Close" changes nothing.
class TDatasetAttribWellGroupEditor : public TfKvFieldMapForm<TekKvDatasetWellsLayerFieldInfo>
{
    Q_OBJECT
public:
    TDatasetAttribWellGroupEditor(QWidget *AOwner, TekKvDatasetWells *ADatasetWells, const QString &ATableName,
                                  TLayerFieldsUpdatedEvent ALayerFieldsUpdatedEvent);
    ~TDatasetAttribWellGroupEditor() override;

    QComboBox *cboWellKey, *cboLayerIndex, *cboXPosition, *cboYPosition, *cboElevation, *cboLayerTop, *cboLayerBottom;
    QCheckBox *chkUseLayerIndex, *chkUseElevation, *chkUseLayerBottom;
    QListWidget *lstInput, *lstNumber, *lstCategory;
    QPushButton *btnAddNumber, *btnDelNumber, *btnAddCategory, *btnDelCategory;

    void btnAddCategoryClick() { MoveSelected(lstInput, lstCategory); }
    void btnAddNumberClick() { MoveSelected(lstInput, lstNumber); }
    void btnDelCategoryClick() { MoveSelected(lstCategory, lstInput); }
    void btnDelNumberClick() { MoveSelected(lstNumber, lstInput); }

protected:
    void FillLists() override;
    void SelectColumns() override;
    void UpdateEnabled() override;
    bool Validate() override;
    void WriteMap() override;
    void Store() override;

private:
    // Appends the selected items of ASource to ATarget, in list order, and
    // deletes them from ASource; "Please select an object" when none is selected.
    static void MoveSelected(QListWidget *ASource, QListWidget *ATarget);
    static QStringList Items(const QListWidget *AList);
    QStringList FNumberFields;
};
