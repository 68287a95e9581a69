#pragma once
// "Movement Path": the non-modal editor of one movement path object. Its
// settings, a table of the waypoints, list operations, nudging, recording the
// viewer camera's position, flying the camera to a waypoint, CSV import and
// export. While it is open the path's marker shows the selected waypoint.
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class TekKvMovement;
class TekMovementEditorLink;

class TfKvMovementEditor : public QWidget
{
    Q_OBJECT
public:
    explicit TfKvMovementEditor(QWidget *AParent = nullptr);
    ~TfKvMovementEditor() override;

    TekKvMovement *Movement() const { return FMovement; }
    // Binds the editor to the object and fills the controls.
    void SetMovement(TekKvMovement *AMovement);

    // Pages and controls, by the names the form gives them.
    QTabWidget *pcPages = nullptr;
    QWidget *tsGeneral = nullptr, *tsHandles = nullptr, *tsPath = nullptr;
    QLineEdit *leName = nullptr;
    QCheckBox *cbVisible = nullptr;
    QDoubleSpinBox *seSpeedFactor = nullptr, *seNodeSize = nullptr;
    QCheckBox *cbHandleVisible = nullptr;
    QDoubleSpinBox *seHandleSize = nullptr;
    QTableWidget *sgWayPoints = nullptr;
    QPushButton *bAddNew = nullptr, *bInsertBefore = nullptr, *bDeleteSelected = nullptr;
    QDoubleSpinBox *seIncrement = nullptr;
    QPushButton *bIncUp = nullptr, *bIncDown = nullptr;
    QPushButton *bCameraAddNew = nullptr, *bCameraMoveTo = nullptr;
    QPushButton *bImport = nullptr, *bExport = nullptr, *bOK = nullptr, *bApply = nullptr, *bClose = nullptr;

public slots:
    // Fills the controls from the object.
    void Fill();
    // Every data row's X, Y, Z and Speed read as numbers; else the message and False.
    bool Check();
    // Writes the controls and the table into the object.
    void ApplyToObject();
    bool OK();
    bool Apply();
    void AddNewLast();
    void InsertBefore();
    void DeleteSelected();
    void NudgeUp() { Nudge(true); }
    void NudgeDown() { Nudge(false); }
    void CameraAddNew();
    void CameraMoveToSelected();
    void ShowMarker();
    void ImportClick();
    void ExportClick();
    // The table from a CSV file (X, Y required; Z, SPEED, TEXT optional). False after the error message.
    bool ImportCSV(const QString &AFileName);
    // The object's waypoints to a CSV file "X;Y;Z;Speed;Text". False when it could not be written.
    bool ExportCSV(const QString &AFileName);

protected:
    void closeEvent(QCloseEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void Nudge(bool AUp);
    void AfterListOperation();
    void NumberRows();
    void SetRowCount(int ACount);
    QString CellText(int ARow, int ACol) const;
    void SetCellText(int ARow, int ACol, const QString &AText);
    // The cell as a number; shows the conversion error and answers False when it is none.
    bool ReadCell(int ARow, int ACol, double &AValue, bool AShowError) const;
    bool RowIsBlank(int ARow) const;
    int SelectedRow() const;
    void KeepRendering();
    void LoadSettings();
    void SaveSettings();

    TekKvMovement *FMovement = nullptr;
    std::unique_ptr<TekMovementEditorLink> FLink; // forgets the object when it is freed
    bool FFilling = false;
};
