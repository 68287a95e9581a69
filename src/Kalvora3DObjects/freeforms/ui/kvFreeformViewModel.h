#pragma once
// The edited values of the solid layer dialog: a copy of the layer's
// editable settings, written back in one step when something differs from
// the layer or a sub-editor (colour scale, symbols, material) forced it; the
// walls are then rebuilt once.
#include "kvColor.h"
#include "kvFreeform.h"
#include "kvLayerWalls.h"
#include "kvSurface.h"

#include <QString>
#include <QStringList>

#include <memory>

class QObject;
class TekKvFreeformLayer;
class TqmColorScale;
class TqmSymbols;

class TFreeFormViewModel
{
public:
    // Copies every edited setting of the layer; AOwnerForm is the dialog,
    // told to the layer when the view model goes.
    TFreeFormViewModel(TekKvFreeformLayer *ALayer, QObject *AOwnerForm);
    ~TFreeFormViewModel();
    TFreeFormViewModel(const TFreeFormViewModel &) = delete;
    TFreeFormViewModel &operator=(const TFreeFormViewModel &) = delete;

    TekKvFreeformLayer *FreeFormLayer() const { return FLayer; }

    QString DisplayName, Remark;
    bool Visible = true;
    QString TopSurfaceName, BotSurfaceName;
    double InifiniteBottom = 0;
    TekLayerParts LayerParts;
    double ProfileOpacity = 1;
    TekKvFreeformColorMode ColorMode = TekKvFreeformColorMode::fcmColor;
    TColor Color = 0;
    double Alpha = 1;
    TekKvSurfaceAttributeMode AttributeMode = TekKvSurfaceAttributeMode::samColorScale;
    QString AttributeSurfaceName;
    QStringList AttributeSurfaceNames;
    TqmColorScale *AttributeColorScale() const { return FAttributeColorScale.get(); }
    TqmSymbols *AttributeSymbols() const { return FAttributeSymbols.get(); }

    // The layer's material blends transparently (the opacity means something).
    bool AlphaEnabled() const;
    bool HasActiveAttribute() const { return !AttributeSurfaceName.isEmpty(); }
    // True while a sub-editor's change waits for the next apply.
    bool ForceUpdate() const { return FForceUpdate; }

    // Smallest and largest value of the grid of the surface of that name; 0
    // without such a surface or grid.
    static double GetMinValue(const QString &ASurfaceName);
    static double GetMaxValue(const QString &ASurfaceName);
    // Appended as it stands (the layer drops duplicates when applied).
    void AddAttributeSurfaceName(const QString &AName);
    // Removed when listed; the active attribute grid goes with it.
    void RemoveAttributeSurfaceName(const QString &AName);
    // The material editor on the layer's material; the colour and opacity
    // then follow the material's front diffuse colour.
    void MaterialEditor();
    // The colour-scale and symbol editors applied their change.
    void OnApplyAttributeColorscaleHandler(QObject *ASender);
    void OnApplyAttributeSymbolsHandler(QObject *ASender);

    // Any edited value differs from the layer's.
    bool HasChanges() const;
    // Writes the values to the layer when they differ or an update is forced;
    // a new colour asks "Apply color in associated objects?". Then the walls
    // are rebuilt and the object manager is told. False when nothing was
    // written.
    bool ApplyChanges();

private:
    TekKvFreeformLayer *FLayer;
    QObject *FOwnerForm;
    bool FForceUpdate = false;
    std::unique_ptr<TqmColorScale> FAttributeColorScale;
    std::unique_ptr<TqmSymbols> FAttributeSymbols;
};
