#pragma once
// The rows of the 3D grid property form that act on their item at once: a
// row per slice (visible box, index bar and field, position), the list of the
// slices of one orientation with "Show/Hide All" and "Add", and a row per iso
// surface (an iso value for continuous grids, a symbol for discrete ones,
// with its volume and its TIN export).
#include <QFrame>

#include <functional>
#include <utility>
#include <vector>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QVBoxLayout;
class TekGrid3DIsoSurface;
class TekGrid3DSlice;
class TekGrid3DSlices;
class TfKvGrid3DEditor;
class TqmSymbolsCombo;

class TfrGrid3DSliceFrame : public QFrame
{
public:
    explicit TfrGrid3DSliceFrame(QWidget *AParent = nullptr);

    TekGrid3DSlice *Grid3DSlice() const { return FSlice; }
    void SetGrid3DSlice(TekGrid3DSlice *ASlice) { FSlice = ASlice; }
    void InitControls();
    void ReadControls();
    bool SliceVisible() const;
    void SetSliceVisible(bool AValue);
    // Fired before the row frees itself (Remove).
    std::function<void(TfrGrid3DSliceFrame *)> OnBeforeFree;
    void Remove();

    QPushButton *iRemove = nullptr;
    QLabel *lSlicePosition = nullptr;
    QCheckBox *cbActive = nullptr;
    QSlider *tbSliceIndex = nullptr;
    QSpinBox *seSliceIndex = nullptr;

private:
    void IndexChanged();
    TekGrid3DSlice *FSlice = nullptr;
    bool FInitializing = false;
    bool FTrackChanging = false;
    bool FFieldChanging = false;
};

class TfrGrid3DSlicesFrame : public QFrame
{
public:
    explicit TfrGrid3DSlicesFrame(QWidget *AParent = nullptr);

    TekGrid3DSlices *Grid3DSlices() const { return FSlices; }
    void SetGrid3DSlices(TekGrid3DSlices *ASlices) { FSlices = ASlices; }
    // Rebuilds one row per slice of the list.
    void InitControls();
    void ReadControls();
    const std::vector<TfrGrid3DSliceFrame *> &Rows() const { return FRows; }
    void AddSlice();
    void ShowHideAll(bool AVisible);

    QCheckBox *chShowHideAll = nullptr;
    QPushButton *bAddSlice = nullptr;

private:
    void RowBeforeFree(TfrGrid3DSliceFrame *ARow);
    TekGrid3DSlices *FSlices = nullptr;
    QVBoxLayout *FRowsLayout = nullptr;
    std::vector<TfrGrid3DSliceFrame *> FRows;
};

// The parts both iso-surface rows share: visibility, remove, volume, export.
class TekKvGrid3DEditorIsoSurfaceFrame : public QFrame
{
public:
    TekKvGrid3DEditorIsoSurfaceFrame(QWidget *AOwner, TekGrid3DIsoSurface *AIsoSurface,
                                     TfKvGrid3DEditor *AGrid3DEditor);
    TekGrid3DIsoSurface *IsoSurface() const { return FIsoSurface; }
    // The volume text the "Volume" button shows.
    virtual QString VolumeText() const = 0;
    void ShowVolume() const;
    void Export();
    void Remove();
    void VisibleClicked();

    QPushButton *iRemove = nullptr;
    QCheckBox *cbVisible = nullptr;
    QPushButton *bVolume = nullptr;
    QPushButton *bExport = nullptr;

protected:
    TekGrid3DIsoSurface *FIsoSurface;
    TfKvGrid3DEditor *FGrid3DEditor;
    bool FInitializing = false;
};

class TekKvGrid3DEditorIsoSurfaceValueFrame : public TekKvGrid3DEditorIsoSurfaceFrame
{
public:
    TekKvGrid3DEditorIsoSurfaceValueFrame(QWidget *AOwner, TekGrid3DIsoSurface *AIsoSurface,
                                          TfKvGrid3DEditor *AGrid3DEditor);
    void InitForm();
    QString VolumeText() const override;
    void IncrementStepEdited();
    // "Slider Settings": the range and step of the value slider, kept with
    // the iso surface; the slider runs over that range from then on.
    void SliderSettings();
    // The values the slider runs over: the surface's own range once set,
    // else the grid's value range.
    std::pair<double, double> SliderRange() const;
    // The slider's position of a value and the value of a position.
    int SliderPosition(double AValue) const;
    double SliderValue(int APosition) const;

    QDoubleSpinBox *seValue = nullptr;
    QLineEdit *eIncrementStep = nullptr;
    QSlider *tbValue = nullptr;
    QPushButton *bSliderSettings = nullptr;

private:
    // Range and positions of the slider from the surface's settings.
    void UpdateSlider();
    int SliderSteps() const;
    bool FSliderMoving = false;
    bool FValueChanging = false;
};

class TekKvGrid3DEditorIsoSurfaceSymbolFrame : public TekKvGrid3DEditorIsoSurfaceFrame
{
public:
    TekKvGrid3DEditorIsoSurfaceSymbolFrame(QWidget *AOwner, TekGrid3DIsoSurface *AIsoSurface,
                                           TfKvGrid3DEditor *AGrid3DEditor);
    void InitForm();
    QString VolumeText() const override;
    void SymbolChosen();

    TqmSymbolsCombo *cboIsoSymbols = nullptr;
};
