#pragma once
// "Select Objects": lists a caller's scene objects by display name and lets
// the user pick one or, when allowed, a contiguous range of them.
#include <QDialog>
#include <QPixmap>

#include <memory>

class QPushButton;
class QWidget;
class TekKvObject;
class TekKvObjects;
class TqmStringGrid;

class TfKvSelectObjectsEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfKvSelectObjectsEditor(QWidget *parent = nullptr);
    ~TfKvSelectObjectsEditor() override;

    // The objects offered (not owned); the caller fills it before showing.
    TekKvObjects *Objects() const { return FKvObjects.get(); }
    // The objects picked (not owned), valid after OK.
    TekKvObjects *SelectedObjects() const { return FSelectedObjects.get(); }
    bool AllowMultiSelect() const { return FAllowMultiSelect; }
    void SetAllowMultiSelect(bool AValue);

    // Fills the grid from Objects (done when the dialog is shown).
    void FillGrid();
    // The object of a grid row; nullptr for the header or an empty row.
    TekKvObject *RowObject(int ARow) const;
    // Index of the type picture of an object: 1 profile, 0 region, -1 none.
    static int TypePictureIndex(const TekKvObject *AObject);
    // The type pictures (0 region, 1 profile).
    static QPixmap TypePicture(int AIndex);

    QWidget *pButtons;
    QPushButton *bOK, *bCancel;
    TqmStringGrid *sgObjects;

public slots:
    void bOKClick();
    void bCancelClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void sgObjectsDrawCell(int ACol, int ARow, const QRect &ARect, QPainter &ACanvas);

    std::unique_ptr<TekKvObjects> FKvObjects;
    std::unique_ptr<TekKvObjects> FSelectedObjects;
    bool FAllowMultiSelect = false;
};
