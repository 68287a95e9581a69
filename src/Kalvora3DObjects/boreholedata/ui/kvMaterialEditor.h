#pragma once
// The "Advanced Material Properties" dialog, which edits the look of one or
// several materials together (the first fills the controls, OK and Apply
// write into all of them), and the "Multiple Objects Color" dialog, which
// gives one colour to an object and the objects associated with it.
#include "kvColor.h"
#include "kvEnumSet.h"
#include "kvMaterialSettings.h"

#include <QDialog>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;
class TGLMaterial;
class TekKvObject;

enum class TMaterialPages { mpGeneral, mpFront, mpBack, mpTexture };
using TMaterialPageSet = kv::EnumSet<TMaterialPages>;
TMaterialPageSet AllMaterialPages();

class TfKalvoraMaterialEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraMaterialEditor(QWidget *AOwner = nullptr);
    ~TfKalvoraMaterialEditor() override;

    TekKvMaterials &Materials() { return FMaterials; }
    TMaterialPageSet Pages() const { return FPages; }
    void SetPages(const TMaterialPageSet &AValue) { FPages = AValue; }
    std::function<void(TfKalvoraMaterialEditor *)> OnApply;
    bool AllowColor() const { return FAllowColor; }
    void SetAllowColor(bool AValue);
    bool AllowAlpha() const { return FAllowAlpha; }
    void SetAllowAlpha(bool AValue);

    // Fills the controls from the first material (nothing without one).
    void InitControls();
    // Writes the controls of the shown pages into every material, in list order.
    void ReadControls();
    // OK and Apply: ReadControls, then OnApply.
    void Apply();

    // The controls, for the object editors that enable or disable some.
    QTabWidget *PageControl() const { return FPagesWidget; }
    QWidget *Page(TMaterialPages APage) const { return FPage[int(APage)]; }
    QComboBox *cbBlending = nullptr;
    QCheckBox *cbLighting = nullptr;
    QCheckBox *cbIgnoreFog = nullptr;
    QComboBox *cbFrontPolygonMode = nullptr;
    QComboBox *cbBackPolygonMode = nullptr;
    QDoubleSpinBox *seFrontAlpha = nullptr;
    QDoubleSpinBox *seBackAlpha = nullptr;
    QComboBox *cbTextureMode = nullptr;
    QComboBox *cbImageAlpha = nullptr;
    QComboBox *cbMagFilter = nullptr;
    QCheckBox *cbTextureEnabled = nullptr;
    QPushButton *bOK = nullptr;
    QPushButton *bApply = nullptr;
    QPushButton *bClose = nullptr;
    // Front ambient, diffuse, emission, then the same for the back.
    QPushButton *ColorButton(int AIndex) const { return FColorButtons[AIndex]; }
    QFrame *ColorPanel(int AIndex) const { return FColorPanels[AIndex]; }
    TColor PanelColor(int AIndex) const { return FColors[AIndex]; }
    void SetPanelColor(int AIndex, TColor AColor);

protected:
    void showEvent(QShowEvent *AEvent) override;
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void ChooseColor(int AIndex);

    TekKvMaterials FMaterials;
    TMaterialPageSet FPages;
    bool FAllowColor = true;
    bool FAllowAlpha = true;
    QTabWidget *FPagesWidget = nullptr;
    QWidget *FPage[4] = {};
    QLabel *FAlphaLabels[2] = {};
    QPushButton *FColorButtons[6] = {};
    QFrame *FColorPanels[6] = {};
    TColor FColors[6] = {};
};

// Modal showings on one material: all pages with colours and opacity; the
// given pages; the given pages and colour permission; the given pages and an
// apply notification. True when the dialog closed with OK.
bool ShowMaterialEditor(TGLMaterial *AMaterial);
bool ShowMaterialEditor(TGLMaterial *AMaterial, const TMaterialPageSet &APages);
bool ShowMaterialEditor(TGLMaterial *AMaterial, const TMaterialPageSet &APages, bool AAllowColor);
bool ShowMaterialEditor(TGLMaterial *AMaterial, const TMaterialPageSet &APages,
                        std::function<void(TfKalvoraMaterialEditor *)> AOnApply);

class TfKalvoraMaterialAssociatedEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraMaterialAssociatedEditor(QWidget *AOwner = nullptr);
    ~TfKalvoraMaterialAssociatedEditor() override;

    TekKvObject *SourceObject = nullptr;
    TColor Color() const { return FColor; }
    bool AllowChange() const { return FAllowChange; }
    void SetAllowChange(bool AValue);

    // Fills the list of objects (the associated ones, or all that can be
    // associated); with ATakeColor the colour panel takes the source's colour.
    void FillList(bool ATakeColor);
    // Gives the panel's colour to every checked object.
    void ApplyColor();
    void SetColor(TColor AColor);

    QRadioButton *rbAssociated = nullptr;
    QRadioButton *rbAll = nullptr;
    QListWidget *lbObjects = nullptr;
    QPushButton *bColor = nullptr;
    QFrame *pColor = nullptr;
    QPushButton *bOK = nullptr;
    QPushButton *bApply = nullptr;
    QPushButton *bClose = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void ChooseColor();

    TColor FColor = clNone;
    bool FAllowChange = false;
    // The entries' objects, in list order (a scene object or a map layer's part).
    std::vector<void *> FEntries;
};
