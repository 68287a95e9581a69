#pragma once
// The picker of portal data: the catalogue rows of one kind (model groups of
// surveys, grids, borehole files, log files or point files) in a grid with a
// type filter and a text search. OK gives the chosen row's identifier, name,
// description, data type and, for point files, its value kinds.
//
// Column 0 ("No") is the row's position in the data set, counted over every
// row, so that a filtered grid still picks the right data-set row.
#include "kvAddDataWizard.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDataSet;
class TqmStringGrid;

class TKvPortalDataSelectForm : public QDialog
{
    Q_OBJECT
public:
    TKvPortalDataSelectForm(QWidget *AOwner, TekObjectType AObjType, int AEpsg);
    ~TKvPortalDataSelectForm() override;

    // The catalogue rows (not owned); set before the dialog is shown.
    void SetDataset(TDataSet *AValue) { FDataset = AValue; }

    const QStringList &IDList() const { return FIDList; }
    void SetIDList(const QStringList &AValue) { FIDList = AValue; }
    TekObjectType ObjTypeSelected() const { return FObjTypeSelected; }
    QString Name() const { return FName; }
    QString Description() const { return FDescription; }
    QString DataType() const { return FDataType; }
    bool ZIsDepth() const { return FZIsDepth; }
    bool HasInt() const { return FHasInt; }
    bool HasString() const { return FHasString; }
    bool HasDouble() const { return FHasDouble; }

    // The handlers (also the tests' way in).
    void cbTypeChange();
    void bSearchClick();
    void sgSurveysSelectCell(int ACol, int ARow);
    void bOKClick();

    QLabel *lType = nullptr;
    QComboBox *cbType = nullptr;
    QLabel *lEpsg = nullptr;
    QLineEdit *eFilter = nullptr;
    QPushButton *bSearch = nullptr;
    TqmStringGrid *sgSurveys = nullptr;
    QLabel *lCellText = nullptr;
    QPushButton *bOK = nullptr;
    QPushButton *bCancel = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;
    void done(int AResult) override;

private:
    void UpdateGrid();
    void FillType();
    bool RowMatchesFilter(int ARow) const;
    void ShowEpsgInfo();
    void FormResize();
    // The column of the type filter of this kind.
    QString TypeKey() const;
    // The text of a field of the current row (a Boolean as "True"/"False").
    QString FieldText(const QString &AField) const;
    void FillRow(int ARow, qint64 ANo);
    bool IsGridKind() const;

    TDataSet *FDataset = nullptr;
    QStringList FIDList;
    TekObjectType FObjType;
    int FEpsg;
    TekObjectType FObjTypeSelected = TekObjectType::otNone;
    bool FZIsDepth = false;
    bool FHasInt = false;
    bool FHasString = false;
    bool FHasDouble = false;
    QString FName;
    QString FDescription;
    QString FDataType;
    bool FPlacementRestored = false;
};
