#pragma once
// Frames the dialogs of other parts embed: the dataset picker and the
// geometry of a regular 2D or 3D grid (extent, node counts and spacings).
#include "kvDataset.h"
#include "kvGridGeometryFrame.h"

#include <QFrame>
#include <QPixmap>

class QComboBox;
class QDoubleSpinBox;
class QEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;
class TqmExtent;

// The 16 by 16 icon of a dataset type: a tile in the type's colour with its
// letter (distinct for every type).
QPixmap DatasetTypeIcon(TekKvDatasetType AType);

class TfrKalvoraDataset : public QFrame
{
    Q_OBJECT
public:
    explicit TfrKalvoraDataset(QWidget *AParent = nullptr);

    TekKvDatasetType DatasetType() const { return FDatasetType; }
    void SetDatasetType(TekKvDatasetType AType);
    // The selected dataset, or nullptr.
    TekKvDataset *Dataset() const;
    // Lists the datasets of the type and selects the one of that name.
    void InitControls(const QString &ADatasetName, TekKvDatasetType ADatasetType);
    // The selected dataset's name; empty when none.
    QString GetDatasetName() const;
    // Opens the "Dataset Manager" to choose among the datasets of the type.
    void SelectClick();
    // Opens the chosen dataset's dialog (a rename there is followed).
    void EditClick();
    // Removes the choice.
    void ClearClick();
    // Which buttons apply (the frame's own enabled state first).
    void EnableDisable();
    // The chosen dataset comes from the cloud portal source.
    bool IsPortalDataset() const;
    // When on, a chosen picture must have a georeferenced extent: one chosen
    // without it (in the name box or through "Select...") is offered to be
    // georeferenced, and is not chosen when it stays without.
    void SetRequireGeoreference(bool AValue) { FRequireGeoreference = AValue; }
    bool RequireGeoreference() const { return FRequireGeoreference; }
    // When on, "Select..." offers the types of the set (the type picked
    // becomes DatasetType; dstNone after a cancel), and the name box lists
    // the datasets of every type of the set.
    void SetUseDatasetTypeSet(bool AValue) { FUseDatasetTypeSet = AValue; }
    void SetDatasetTypeSet(const TekKvDatasetTypeSet &ATypes) { FDatasetTypeSet = ATypes; }
    bool UseDatasetTypeSet() const { return FUseDatasetTypeSet; }
    const TekKvDatasetTypeSet &DatasetTypeSet() const { return FDatasetTypeSet; }

    QComboBox *cbDataset;
    QLineEdit *eOnline;
    QLineEdit *eInfo;
    QLineEdit *eSource;
    QPushButton *bSelect;
    QPushButton *bClear;
    QPushButton *bEdit;
    // The type of the chosen dataset (else the type the frame asks for) as a
    // 16 by 16 icon, shown only while the frame is enabled.
    QLabel *imgDataset;

signals:
    void OnChange();

protected:
    void changeEvent(QEvent *AEvent) override;

private:
    void FillList(const QString &ASelect);
    // True unless a picture without its place is chosen while the frame
    // requires one; such a picture is first offered to be georeferenced.
    bool HasRequiredGeoreference();
    void ShowDataset();
    TekKvDatasetType FDatasetType = TekKvDatasetType::dstNone;
    bool FRequireGeoreference = false;
    bool FUseDatasetTypeSet = false;
    TekKvDatasetTypeSet FDatasetTypeSet;
};
