#pragma once
// "XYZ Points Attributes": the edit table of a point set as a grid. Cells of
// the attribute columns write the record and the point follows; every cell
// edit is logged (a change of Z as a move). The grid's row selection and the
// point selection follow each other. Which columns show, and their widths,
// are kept per field name in the settings ("Visible_<field>", "CW_<field>").
#include "kvXYZPoints.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <functional>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QTableView;

class TKvEditTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TKvEditTableModel(TekKvXYZPoints *ASet, QObject *AParent = nullptr);
    void Reset();
    int rowCount(const QModelIndex &AParent = {}) const override;
    int columnCount(const QModelIndex &AParent = {}) const override;
    QVariant data(const QModelIndex &AIndex, int ARole = Qt::DisplayRole) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation, int ARole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &AIndex) const override;
    bool setData(const QModelIndex &AIndex, const QVariant &AValue, int ARole = Qt::EditRole) override;
    bool AllowEdit = false;

private:
    TekKvXYZPoints *FSet;
};

class TfKvXYZPointsAttributesEditor : public QDialog, public IekXYZPointEditor
{
    Q_OBJECT
public:
    explicit TfKvXYZPointsAttributesEditor(TekKvXYZPoints *ASet, QWidget *AParent = nullptr);
    ~TfKvXYZPointsAttributesEditor() override;
    TekKvXYZPoints *KvXYZPoints() const { return FSet; }
    void SetAllowEdit(bool AValue);
    QTableView *Grid() const { return FGrid; }
    TKvEditTableModel *Model() const { return FModel; }
    QLabel *SelectedLabel() const { return FSelected; }
    // The grid's marked rows become the point selection.
    void SelectFromGrid();
    void SelectAllRows();
    // Opens "Visible Fields..." (modal); the chosen visibility is applied on OK.
    void EditVisibleFields();
    QAction *VisibleFieldsAction() const { return FVisibleFields; }
    // The grid's popup menu: the editing window's flagged actions, then
    // "Visible Fields...". Rebuilt each time it opens.
    QMenu *GridMenu();
    // Column visibility and widths to and from the settings.
    void ReadColumnSettings();
    void WriteColumnSettings();
    std::function<void(TfKvXYZPointsAttributesEditor *)> OnBeforeClose;

    void XYZPointAdded(TekKvXYZPoints *, const QString &) override;
    void XYZPointChanged(TekKvXYZPoints *, const QString &) override;
    void XYZPointDeleted(TekKvXYZPoints *, const QString &) override;
    void XYZSelectionChanged(TekKvXYZPoints *, const QStringList &AUIDs) override;
    void XYZPreviewChanged(QObject *, TekKvXYZPoints *, double, double, double) override {}
    void XYZPointMoved(TekKvXYZPoints *, const QString &) override;

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    TekKvXYZPoints *FSet;
    QTableView *FGrid = nullptr;
    TKvEditTableModel *FModel = nullptr;
    QLabel *FSelected = nullptr;
    QAction *FVisibleFields = nullptr;
    QMenu *FGridMenu = nullptr;
    bool FSyncing = false;
    bool FColumnsWritten = false;
};
