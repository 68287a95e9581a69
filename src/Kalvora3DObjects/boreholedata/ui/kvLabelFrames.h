#pragma once
// Frames that object editors embed to edit the style of their top labels and
// depth labels. They keep the font name and styles chosen in their font
// dialog until ReadControls writes everything back into the settings.
#include "kvColor.h"
#include "kvFontStyles.h"

#include <QFrame>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class TekKvLabelDepthSettings;
class TekKvLabelTopSettings;

// The colour button with its panel and the font button shared by both frames.
class TfrKalvoraLabelBase : public QFrame
{
    Q_OBJECT
public:
    explicit TfrKalvoraLabelBase(QWidget *AOwner = nullptr);
    std::function<void(QObject *ASender)> OnVisibleClick;

    QCheckBox *cbVisible = nullptr;
    QSpinBox *seMaxDist = nullptr;
    QDoubleSpinBox *seTextHeight = nullptr;
    QPushButton *bFont = nullptr;
    QPushButton *bColor = nullptr;
    QFrame *pColor = nullptr;
    QCheckBox *cbRotate = nullptr;
    TColor PanelColor() const { return FColor; }
    void SetPanelColor(TColor AColor);
    QString ChosenFontName() const { return FFontName; }
    TFontStyles ChosenFontStyles() const { return FFontStyles; }
    // The font the font dialog confirmed (name, styles and colour), as a click on "Font..." would.
    void TakeFont(const QFont &AFont, TColor AColor);

protected:
    // Every control inside the group boxes except "Visible" follows "Visible".
    virtual void ApplyEnablingRule();
    QList<QGroupBox *> FGroups;
    QString FFontName;
    TFontStyles FFontStyles;

private:
    void ChooseFont();
    void ChooseColor();
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;
    TColor FColor = clBlack;
};

class TfrKalvoraLabelTop : public TfrKalvoraLabelBase
{
    Q_OBJECT
public:
    explicit TfrKalvoraLabelTop(QWidget *AOwner = nullptr);
    TekKvLabelTopSettings *Settings = nullptr;

    void InitControls();
    void ReadControls();
    void SetEnable(bool AIsEnable);

    QCheckBox *cbEndNodesOnly = nullptr;
    QComboBox *cbHorizontal = nullptr;
    QComboBox *cbVertical = nullptr;
    QDoubleSpinBox *seScaleX = nullptr, *seScaleY = nullptr, *seScaleZ = nullptr;
    QDoubleSpinBox *seExtrusion = nullptr;
    QDoubleSpinBox *sePositionY = nullptr;
    QDoubleSpinBox *seOblique = nullptr;
    QSpinBox *seDirection = nullptr;
    QLabel *lDirection = nullptr;

protected:
    void ApplyEnablingRule() override;
};

class TfrKalvoraLabelDepth : public TfrKalvoraLabelBase
{
    Q_OBJECT
public:
    explicit TfrKalvoraLabelDepth(QWidget *AOwner = nullptr);
    TekKvLabelDepthSettings *Settings = nullptr;

    void InitControls();
    void ReadControls();

    QDoubleSpinBox *seOffset = nullptr;
};
