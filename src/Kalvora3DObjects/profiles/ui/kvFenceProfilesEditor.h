#pragma once
// The settings of several profiles in one modal dialog ("Multiple Profiles"):
// the controls start from the first profile; Apply writes them into every
// profile. Wall elevations and top-plot limits are written only where their
// "Change" box is ticked (asking first when the profiles differ); the first
// profile's buffers, as edited in the grid, go to all of them. A failed check
// keeps the dialog open.
#include "kvColor.h"

#include <QDialog>
#include <QFont>

#include <vector>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TekKvFenceProfile;
class TfrKalvoraLabelTop;
class TqmStringGrid;

class TfKvFenceProfilesEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfKvFenceProfilesEditor(QWidget *AParent = nullptr);
    ~TfKvFenceProfilesEditor() override;

    const std::vector<TekKvFenceProfile *> &Profiles() const { return FProfiles; }
    // Keeps the list (not owned), appends " (" + count + ")" to the caption
    // and fills the controls from the first profile.
    void SetProfiles(const std::vector<TekKvFenceProfile *> &Value);
    void InitControls();
    bool ValidateInput();
    void ReadControls();
    void UpdateBlanking();
    // True when the checks passed and the profiles took the controls.
    bool ApplyClick();
    void OKClick();
    // "Current Group (n profiles): length" and "Project Total..." labels.
    void UpdateLengthLabels();

    QTabWidget *pcMain = nullptr;
    QWidget *tsGeneral = nullptr, *tsHandles = nullptr, *tsMaterial = nullptr, *tsLabels = nullptr,
            *tsBuffers = nullptr, *tsWindow = nullptr, *tsTitles = nullptr;
    QPushButton *bOK = nullptr, *bApply = nullptr, *bClose = nullptr;
    QCheckBox *cbBlankingActive = nullptr;
    QCheckBox *cbTopElevation = nullptr, *cbBottomElevation = nullptr;
    QDoubleSpinBox *seTopElevation = nullptr, *seBottomElevation = nullptr;
    QCheckBox *cbFenceVisible = nullptr, *cbRoundedBuffers = nullptr, *cbOutline = nullptr, *cbHideCrossing = nullptr,
              *cbSolidPolyline = nullptr, *cbSolidBuffer = nullptr;
    QLabel *lProfileLengthGroup = nullptr, *lProfileLengthProject = nullptr;
    QCheckBox *cbTopPlotVisible = nullptr, *cbTopPlotLeftLog = nullptr, *cbTopPlotRightLog = nullptr;
    QCheckBox *cbTopPlotLeftTop = nullptr, *cbTopPlotLeftBottom = nullptr, *cbTopPlotRightTop = nullptr,
              *cbTopPlotRightBottom = nullptr;
    QDoubleSpinBox *seTopPlotLeftTop = nullptr, *seTopPlotLeftBottom = nullptr, *seTopPlotRightTop = nullptr,
                   *seTopPlotRightBottom = nullptr;
    QCheckBox *cbEnableHandles = nullptr;
    QDoubleSpinBox *seHandleSize = nullptr;
    QDoubleSpinBox *seAlpha = nullptr;
    QPushButton *bColor = nullptr, *bMaterial = nullptr;
    QLabel *pColor = nullptr;
    TColor PanelColor() const { return FColor; }
    void SetPanelColor(TColor AColor);
    TfrKalvoraLabelTop *frFenceLabels = nullptr;
    TqmStringGrid *sgBuffers = nullptr;
    QDoubleSpinBox *seDefaultBuffer = nullptr;
    QPushButton *bDefaultBuffer = nullptr;
    QCheckBox *cbWinScaleFixed = nullptr;
    QDoubleSpinBox *seWinScaleValue = nullptr, *seWinScalePPU = nullptr;
    QCheckBox *cbWinShowNodes = nullptr, *cbWinShowCrossPro = nullptr, *cbWinShowScale = nullptr,
              *cbChartGridBottom = nullptr, *cbChartGridLeft = nullptr, *cbWinShowCrossReg = nullptr;
    QCheckBox *cbOrthoFixedBuffer = nullptr, *chOrthoVisible = nullptr;
    QDoubleSpinBox *seOrthoBufferFixed = nullptr;
    QCheckBox *cbAxeEasting = nullptr, *cbAxeNorthing = nullptr, *chLeftTitle = nullptr, *chBottomAxeTitle = nullptr,
              *cbTopPlotLeftTitle = nullptr, *cbTopPlotRightTitle = nullptr;
    QLineEdit *eTopTitle = nullptr, *eLeftTitle = nullptr, *eBottomTitle = nullptr, *eTopPlotLeftTitle = nullptr,
              *eTopPlotRightTitle = nullptr;
    QPushButton *bTitleFont = nullptr, *bAsixFont = nullptr;

private:
    void BuildControls();
    void EnableControls();
    void InitControlsBuffers();
    void ReadControlsBuffers(TekKvFenceProfile *AProfile);

    std::vector<TekKvFenceProfile *> FProfiles;
    TekKvFenceProfile *FKvFenceProfile = nullptr;
    bool FUpdateBlanking = false;
    bool FFireChanged = false;
    bool FInitializing = true;
    TColor FColor = 0;
    QFont FTitleFont;
    QFont FAxisFont;
    QString FCaption;
};
