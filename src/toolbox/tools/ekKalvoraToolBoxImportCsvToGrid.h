/*
 * Declares the import dialog: the caller reaches its list of text files through ItemsCSV() and can
 * be called back through OnFileSaved. The file list belongs to the dialog, while the widget
 * pointers start null and are plain pointers.
 */
#pragma once
// The toolbox's "Import CSV File To Grid" dialog: text files of points binned
// into grid files beside them, without interpolation.
#include "ekToolboxItems.h"

#include <QDialog>

#include <memory>

// Only pointers to these classes are held here, so their names are enough and the Qt widget
// headers stay out of the files that include this one.
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStatusBar;

class TfKalvoraToolBoxImportCsvToGrid : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraToolBoxImportCsvToGrid(QWidget *AParent = nullptr);
    ~TfKalvoraToolBoxImportCsvToGrid() override;

    // The dialog keeps ownership; the pointer must not be deleted or used after the dialog is
    // gone.
    TekToolboxItems *ItemsCSV() const { return FItemsCSV.get(); }
    TOnToolboxFileEvent OnFileSaved;

    void bExecuteClick();

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    bool Validate();
    void Refresh3D();
    bool Is3D() const;

    std::unique_ptr<TekToolboxItems> FItemsCSV;
    QLineEdit *eDelimiter = nullptr;
    QLineEdit *eDecimalSeparator = nullptr;
    QComboBox *cboFieldX = nullptr;
    QComboBox *cboFieldY = nullptr;
    QComboBox *cboFieldZ = nullptr;
    QComboBox *cboFieldV = nullptr;
    QListWidget *lbFiles = nullptr;
    QGroupBox *gbFormat = nullptr;
    QButtonGroup *FValueTypes = nullptr;
    QDoubleSpinBox *seSpacingX = nullptr;
    QDoubleSpinBox *seSpacingY = nullptr;
    QDoubleSpinBox *seSpacingZ = nullptr;
    QLabel *lSpacingZ = nullptr;
    QGroupBox *gbOverride = nullptr;
    QCheckBox *cbOverride = nullptr;
    QDoubleSpinBox *seOverride = nullptr;
    QStatusBar *StatusBar = nullptr;
    QPushButton *bExecute = nullptr;
    QPushButton *bClose = nullptr;
};
