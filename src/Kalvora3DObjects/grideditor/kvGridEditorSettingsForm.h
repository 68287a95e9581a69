#pragma once
// "3D Preview Settings": the look of the grid edit preview in the 3D view.
// For a surface the centre marker (cylinder and spheres) and the dots of the
// nodes that would change; for a 3D grid the material of the preview shape.
// Every change shows at once through the edited object's preview.
#include "kvColor.h"

#include <QDialog>

#include <functional>

class QDoubleSpinBox;
class QPushButton;
class QStackedWidget;
class TGLMaterial;
class TekKvObject;
class IekKvGridObject;
class TekColorPanel;

class TfKvGridEditorFormSettings : public QDialog
{
    Q_OBJECT
public:
    explicit TfKvGridEditorFormSettings(QWidget *AParent = nullptr);
    ~TfKvGridEditorFormSettings() override;

    // The edited surface or 3D grid: shows its page and hands a surface the
    // marker and dot settings.
    void SetEditedObject(TekKvObject *AObject);
    TekKvObject *EditedObject() const { return FEditedObject; }
    // The 3D grids' preview material (owned by the dialog).
    TGLMaterial &PreviewMaterial() { return *FMaterial; }
    bool Initializing() const { return FInitializing; }

    // Colour choices of the two swatches (the colour dialog by default).
    std::function<bool(TColor &AColor)> AskColor;
    void ChooseDotColor();
    void ChooseColor();
    void EditMaterial();

    QStackedWidget *pgPages;
    QDoubleSpinBox *seCylinderHeight, *seCylinderRadius, *seSphereRadius, *sePreviewDotSize, *seAlpha;
    TekColorPanel *pDotColor, *pColor;
    QPushButton *bDotColor, *bColor, *bMaterial, *bClose;

private:
    void PreviewChanged();
    void AlphaChanged();
    void ApplyToSurface();
    static QString RegistryKey();

    TekKvObject *FEditedObject = nullptr;
    IekKvGridObject *FGridObject = nullptr;
    std::unique_ptr<TGLMaterial> FMaterial;
    bool FInitializing = true;
};
