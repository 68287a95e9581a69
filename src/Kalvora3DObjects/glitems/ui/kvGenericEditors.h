#pragma once
// The editors of the generic texts ("Generic Text Editor") and charts
// ("fKvGenericChartsEditor"), the position frame (positioning strategy and
// its fields) and the link frame ("External Links") they embed, and the
// "Item Information" window of one item.
#include "kvFontStyles.h"
#include "kvGenericItems.h"

#include <QDialog>
#include <QIcon>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class TfrKalvoraDataset;
class TfChartEditor;
class TqmCustomChart;
class TekKvDatasetTabular;
class TekKvGenericTexts;
class TekKvGenericCharts;
class TekKvGenericTextItemSettings;
class TekKvGenericTextContainerSettings;
class TekKvGenericChartItemSettings;

// The positioning strategy and its fields; builds the position engine.
class TfKvGenericPositionFrame : public QWidget
{
public:
    explicit TfKvGenericPositionFrame(QWidget *AParent = nullptr);
    void InitFieldNames(TekKvDatasetTabular *ADataset);
    void InitPositioningTypeControls(TekKvObjectType AType);
    void InitPositioningControls(const TKvPositionEnginePtr &AEngine);
    TKvPositionEnginePtr ReadPositioningControls() const;
    // The first failing check: its control and message. AFull adds the checks
    // of the text editor (surface, terrain, layer field and position).
    bool Validate(QWidget *&AControl, QString &AMessage, bool AFull) const;
    void EnableDisable();

    QComboBox *cbFitObjectType;
    QCheckBox *cbGeoFieldNames;
    QComboBox *cboFieldNameX, *cboFieldNameY;
    QCheckBox *cbZFieldName;
    QComboBox *cboFieldNameZ;
    QRadioButton *rbDepth, *rbElevation;
    QGroupBox *gbFitOptions;
    QGroupBox *gbGeo, *gbVertical, *gbLayer;
    QStackedWidget *pcFittingOptions;
    QWidget *tsEmpty, *tsFitSurface, *tsFitJupiterWell;
    QComboBox *cboFitSurfaceObjects;
    QComboBox *cboFitJupiterObject, *cboFitJupiterBoreholeNo;
    QCheckBox *cbFitJupiterLayerNo;
    QComboBox *cboFitJupiterLayerNo;
    QRadioButton *rbJupTop, *rbJupCenter, *rbJupBottom;

private:
    void StrategyChanged();
    bool FBusy = false;
};

// The link definitions of a container.
class TfKvGenericLinkFrame : public QWidget
{
public:
    explicit TfKvGenericLinkFrame(QWidget *AParent = nullptr);
    void InitFieldNames(TekKvDatasetTabular *ADataset);
    void InitUrlGrid(const std::vector<TUrlFieldItem> &AItems);
    void EnableDisable();

    std::function<void(const QString &, const QString &, TLinkStyle)> EventAddLinkFieldItem;
    std::function<void(int)> EventRemoveLinkFieldItem;

    QLineEdit *leLinkName;
    QComboBox *cboFieldNameUrl;
    QComboBox *cboLinkType;
    QTableWidget *sgUrlLinks;
    QPushButton *btnAddLink, *btnRemove;

private:
    QStringList FFieldNames;
};

// Shared by both editors: the buttons and the apply cycle.
class TfKvGenericEditorBase : public QDialog
{
public:
    explicit TfKvGenericEditorBase(QWidget *AOwner);
    QTabWidget *pcMain;
    QWidget *tsGeneral, *tsData, *tsGeometry, *tsPosition, *tsLink;
    QLineEdit *eName;
    QCheckBox *cbVisible;
    QDoubleSpinBox *seMaxDist;
    TfrKalvoraDataset *frDataset;
    TfKvGenericPositionFrame *frPosition;
    TfKvGenericLinkFrame *frLink;
    QPushButton *bOK, *bApply, *bRefreshData, *bClose;

protected:
    // A failed check: message, tab, focus; false.
    bool Fail(QWidget *ATab, QWidget *AFocus, const QString &AMessage);
    // Selects the stored field in a list, or shows it when offline.
    void SetFieldText(QComboBox *ABox, const QString &AName) const;
    TekKvDatasetTabular *OnlineDataset() const;
    QFormLayout *Page(QWidget *&APage, const QString &ACaption, const QString &AName);
    // Set while the controls are filled (the dataset frame's change is then
    // not a choice of the user).
    bool FIniting = false;
};

class TfKvGenericTextEditor : public TfKvGenericEditorBase
{
public:
    explicit TfKvGenericTextEditor(QWidget *AOwner = nullptr);
    ~TfKvGenericTextEditor() override;
    void SetContainer(TekKvGenericTexts *AContainer);
    void SetSettings(const TekKvGenericTextItemSettings &AItem, const TekKvGenericTextContainerSettings &AContainer);
    TekKvGenericTextItemSettings &ItemSettings() { return *FItem; }
    TekKvGenericTextContainerSettings &ContainerSettings() { return *FContainer; }
    void InitControls();
    void EnableDisable();
    bool ValidateControls();
    void ReadControls();
    void OKClick();
    void ApplyClick();
    void RefreshDataClick();

    QCheckBox *cbBackVisible;
    QFrame *pBackColor, *pFontColor;
    QDoubleSpinBox *seTextHeight, *seBackOffset, *seScale;
    QPushButton *bFont;
    QComboBox *cbTextField;

private:
    void DatasetChanged();
    TekKvGenericTexts *FTexts = nullptr;
    std::unique_ptr<TekKvGenericTextItemSettings> FItem;
    std::unique_ptr<TekKvGenericTextContainerSettings> FContainer;
};

class TfKvGenericChartsEditor : public TfKvGenericEditorBase
{
public:
    explicit TfKvGenericChartsEditor(QWidget *AOwner = nullptr);
    ~TfKvGenericChartsEditor() override;
    void SetContainer(TekKvGenericCharts *AContainer);
    void InitControls();
    void EnableDisable();
    bool ValidateControls();
    void ReadControls();
    void OKClick();
    void ApplyClick();
    void RefreshDataClick();
    void AddSeriesClick();
    void RemoveSeriesClick();
    void RebuildSeriesTree();
    void PaintPreview();
    // "Advanced Chart Settings...": the chart editor on the template chart;
    // the title and the series' colours it sets are taken back on closing.
    void AdvancedChartSettings();
    TfChartEditor *ChartEditor() const;

    QDoubleSpinBox *seHeight, *seWidth, *seScale, *seOffset;
    QComboBox *cbPrimary, *cbSecondary;
    QTreeWidget *tvSeries;
    QLabel *lPreview;
    QPushButton *bAddSeries, *bRemoveSeries;
    QComboBox *cbSeriesType;
    QLineEdit *eItemName;
    QComboBox *cbYField, *cbXType, *cbXField;
    QLineEdit *eXText;
    QAction *aAdvancedChartSettings;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void DatasetChanged();
    void TakeChartSettings();
    TekKvGenericCharts *FCharts = nullptr;
    QPointer<TfChartEditor> FChartEditor;
    std::unique_ptr<TqmCustomChart> FChartPlot;
    std::unique_ptr<TekKvGenericChartItemSettings> FItem;
};

// "Item Information": name, position, the item's lines and its links; a
// click on "Open" opens the link.
class TfKvGenericItemInfoDlg : public QDialog
{
public:
    TfKvGenericItemInfoDlg(QWidget *AOwner, TekKvGenericItemTemplate *AItem);
    QLineEdit *leItemName, *leItemPosition;
    QListWidget *lbInformation;
    QTableWidget *sgLinks;
    QPushButton *bClose;
    void LinkClicked(int ARow, int AColumn);

private:
    std::vector<const TUrlLinkItem *> FLinks;
};

// The icon of a link style in the link grids, and the size it is drawn at.
QIcon GenericLinkStyleIcon(TLinkStyle AStyle);
inline QSize GenericLinkIconSize()
{
    return {16, 16};
}

// Registers the two editors and the information window, and installs the
// generic charts' painter.
void InstallGenericItemsUi();
