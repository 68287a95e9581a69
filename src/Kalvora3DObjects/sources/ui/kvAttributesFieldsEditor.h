#pragma once
// "Fields": which fields of a data set a table view shows. The point sets'
// attribute editor and the voxel data tables open it from "Visible Fields...".
#include <QDialog>
#include <QString>
#include <QStringList>

#include <vector>

class QListWidget;
class QListWidgetItem;
class QPushButton;

// One field of the data set whose columns are chosen.
struct TKvAttributeField
{
    QString Name;
    bool Visible = true;
};
using TKvAttributeFields = std::vector<TKvAttributeField>;

class TfKalvoraAttributesFieldsEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraAttributesFieldsEditor(QWidget *AParent = nullptr);
    ~TfKalvoraAttributesFieldsEditor() override;

    // The fields (not owned); the list is filled from them.
    void SetFields(TKvAttributeFields *AFields);
    TKvAttributeFields *Fields() const { return FFields; }
    // Names that stay hidden: listed, not selectable (not owned).
    void SetAllwaysHidden(const QStringList *ANames);

    // Lists every field, ticked when visible; the always hidden ones disabled.
    void FormShow();
    // A disabled item clicked: says which fields cannot be selected.
    void ListBoxClick(QListWidgetItem *AItem);
    // Each field's visibility becomes its item's tick.
    void WriteFields();
    // WriteFields, then closes with OK.
    void OKClick();
    QListWidget *List() const { return ListBox; }

    QListWidget *ListBox;
    QPushButton *bOK;
    QPushButton *bCancel;

protected:
    void showEvent(QShowEvent *AEvent) override;
    void done(int AResult) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    bool IsAllwaysHidden(const QString &AName) const;
    void SavePlacement();
    TKvAttributeFields *FFields = nullptr;
    const QStringList *FAllwaysHidden = nullptr;
};
