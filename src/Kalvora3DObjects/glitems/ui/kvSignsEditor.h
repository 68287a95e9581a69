/*
 * Declares a dialog that holds a pointer to the edited signs object and public pointers to its
 * controls. SetKvSigns starts an editing session by loading the controls, and the click methods
 * end or continue it by writing them back. The controls are null until the constructor has created
 * them.
 */
#pragma once
// "Signs": the editor of a signs object: visible distance, symbol, the
// surface to stand on, plate, text and poles, and the tabular dataset with
// the field that gives each sign's text.
#include "kvColor.h"
#include "kvFontStyles.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TfrKalvoraDataset;
class TekKvSigns;

class TfKvSignsEditor : public QDialog
{
public:
    explicit TfKvSignsEditor(QWidget *AOwner = nullptr);
    ~TfKvSignsEditor() override;

    TekKvSigns *KvSigns() const { return FKvSigns; }
    void SetKvSigns(TekKvSigns *AValue);

    void InitControls();
    void FillTextFieldNames();
    bool ValidateControls();
    void ReadControls();
    void OKClick();
    void ApplyClick();
    void RefreshDataClick();

    QTabWidget *pcMain = nullptr;
    // The Data page, kept so that ValidateControls can bring it to the front.
    QWidget *tsData = nullptr;
    QLineEdit *eName = nullptr;
    QCheckBox *cbVisible = nullptr;
    QDoubleSpinBox *seMaxDist = nullptr;
    QComboBox *cbSymbolType = nullptr;
    QComboBox *cbSurface = nullptr;
    QCheckBox *cbFitActive = nullptr;
    QCheckBox *cbBackVisible = nullptr;
    QFrame *pBackColor = nullptr;
    QDoubleSpinBox *seTextHeight = nullptr, *seBackOffset = nullptr, *seScale = nullptr;
    QFrame *pFontColor = nullptr;
    QPushButton *bFont = nullptr;
    QCheckBox *cbPoleVisible = nullptr;
    QDoubleSpinBox *sePoleHeight = nullptr, *sePoleRadius = nullptr;
    TfrKalvoraDataset *frDataset = nullptr;
    QComboBox *cbTextField = nullptr;
    QPushButton *bRefreshData = nullptr, *bApply = nullptr, *bClose = nullptr, *bOK = nullptr;

private:
    void SelectColor(QFrame *APanel);
    void FontClick();

    TekKvSigns *FKvSigns = nullptr;
    // InitControls loads these, FontClick changes them and ReadControls stores them; no control
    // displays them.
    QString FFontName;
    TFontStyles FFontStyles;
};
