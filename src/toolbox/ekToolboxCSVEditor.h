#pragma once
// The editor of a text-file item: which columns hold X, Y, Z, the value and
// the ID, the delimiter and decimal separator the file is read with, and the
// geometry its rows are drawn as. Confirming it configures the item.
#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class TekToolboxItemCSV;

class TfToolboxCSVEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfToolboxCSVEditor(QWidget *AParent = nullptr);
    ~TfToolboxCSVEditor() override;

    TekToolboxItemCSV *ToolboxItemCSV = nullptr;

    // Fills the column boxes from the item's file read with the item's format.
    void UpdateControls();
    // "Refresh": the format edits go into the item, the boxes are filled again.
    void RefreshClick();
    // "OK": the choices go into the item, which is configured and redrawn.
    void UpdateItem();
    // An item not configured yet takes the delimiter and decimal separator
    // its file is written with (done when the editor is first shown).
    void DetectFormat();

    QComboBox *cbX = nullptr, *cbY = nullptr, *cbZ = nullptr, *cbValue = nullptr, *cbID = nullptr;
    QLineEdit *eDelimiter = nullptr, *eDecimalSeparator = nullptr;
    QButtonGroup *rgGeometry = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    static void FillFieldCombo(QComboBox *ABox, const QStringList &ANames, bool AEmptyFirst, const QString &ACurrent,
                               const QString &ADefault);
    static void SelectFieldName(QComboBox *ABox, const QString &AName);
    bool FFilled = false;
};
