#pragma once
// SEG-Y profiles: profiles whose nodes and wall picture come from a SEG-Y
// dataset. The trace positions become the nodes (simplified on request), the
// section is plotted as variable density and/or wiggles, and the plot is the
// wall texture and the backdrop of the profile window. With dynamic zoom the
// profile plots just the window the chart shows, at the chart's pixel size.
#include "kvFenceProfile.h"
#include "kvSegySectionPlot.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TekDatasetHandle;
class TekKvDatasetSegy;
class TekSeisSection;
class TqmColorScale;

enum class TekSegyScaleMode { scmManual, scmAuto };

class TekKvFenceProfileSegy : public TekKvFenceProfile
{
public:
    static constexpr int CacheIndexNodesSegy = 3;

    explicit TekKvFenceProfileSegy(TComponent *AOwner = nullptr);
    ~TekKvFenceProfileSegy() override;
    QString ClassName() const override { return QStringLiteral("TekKvFenceProfileSegy"); }

    // ---- settings (persisted) ----
    TqmColorScale *ColorScale() const { return FColorScale.get(); }
    QString DatasetName() const;
    void SetDatasetName(const QString &Value);
    TekSegyScaleMode SegyScaleMode = TekSegyScaleMode::scmManual;
    double TopManual = 100;
    double BottomManual = -100;
    double SimplifyPrecision = 10;
    int BitmapResolution = 1024;
    bool ColorActive = true;
    bool WiggleActive = false;
    bool UseSegyElevation = false;
    double BandThickness = 100;

    // ---- results of the last read and plot (persisted, read only) ----
    double SegyMinTWT() const { return FSegyMinTWT; }
    double SegyMaxTWT() const { return FSegyMaxTWT; }
    double SegyMinCdp() const { return FSegyMinCdp; }
    double SegyMaxCdp() const { return FSegyMaxCdp; }
    double SegyMaxElev() const { return FSegyMaxElev; }
    double SegyMinValue() const { return FSegyMinValue; }
    double SegyMaxValue() const { return FSegyMaxValue; }
    double SegyMaxElevation() const { return FSegyMaxElevation; }
    double SegyMinElevation() const { return FSegyMinElevation; }

    // While set, every plot fits the colour scale to the section's values.
    bool JustCreated = false;
    // One node per trace of the file: position and scaled receiver group elevation.
    const TqmCoords &SegyNodes() const { return FSegyNodes; }
    // The section in memory: every TraceStep-th trace of the file with its
    // samples; emptied after the texture is made unless zoomed plots are on.
    const TekSeisSection &SeisSection() const { return *FSeisSection; }
    const std::vector<double> &PixelDepths() const { return FPixelDepths; }
    int MaxPixelDepth() const { return FMaxPixelDepth; }
    bool BitmapWinZoomable() const override { return true; }
    // The SEG-Y dataset of DatasetName; nullptr when there is none.
    TekKvDatasetSegy *SegyDataset() const;

    // ---- operations ----
    bool RefreshData() override;
    void UpdateNodes();
    void UpdateTopBottom();
    void ReadSegyNodes();
    // The plot of fence positions AMinX..AMaxX and elevations AMinY..AMaxY
    // at AWidth x AHeight pixels (all four 0: the whole section); a null
    // image when there is nothing to plot.
    QImage RenderSectionBitmap(double AMinX, double AMaxX, double AMinY, double AMaxY, int AWidth, int AHeight);
    QImage RenderFullBitmap();
    void UpdateTexture();
    void UpdateSegments() override;
    void UpdateBitmapWinZoom(double AMinX, double AMaxX, double AMinY, double AMaxY, int ABitWidth,
                             int ABitHeight) override;
    using TekKvFenceProfile::UpdateBitmapWinZoom;
    void SetBitmapWinZoomed(bool Value) override;
    void UpdateExtentObject() override;
    void UpdateExtentSource() override;
    void UpdateOnline() override;
    // The form "Segy Profile" (installed by the user-interface library).
    QObject *CreateEditor() override;

    // ---- persistence ----
    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;
    void SaveCache() override;
    void LoadCache() override;
    void SaveCacheFenceNodesSegy();

    // The number of traces a section is read with for a plot of about
    // APixels columns over the whole section: every trace while there are
    // fewer traces than twice the columns, else every n-th.
    static int TraceStepFor(int ATraceCount, double APixels);

private:
    // Reads the dataset: every trace header for the nodes, the samples of
    // every AStep-th trace into the section. False when nothing was read.
    bool ReadSection(TekKvDatasetSegy *ADataset, double APixels);

    std::unique_ptr<TekDatasetHandle> FDSSegy;
    std::unique_ptr<TqmColorScale> FColorScale;
    std::unique_ptr<TekSeisSection> FSeisSection;
    TqmCoords FSegyNodes;
    // Per trace of the file: the scaled receiver group elevation.
    std::vector<double> FTraceElevations;
    std::vector<double> FPixelDepths;
    int FMaxPixelDepth = 0;
    double FSegyMinTWT = 0, FSegyMaxTWT = 0;
    double FSegyMinCdp = 0, FSegyMaxCdp = 0;
    double FSegyMaxElev = 0;
    double FSegyMinValue = 0, FSegyMaxValue = 0;
    double FSegyMaxElevation = 0, FSegyMinElevation = 0;
    // The zoom window last plotted.
    double FZoomMinX = 0, FZoomMaxX = 0, FZoomMinY = 0, FZoomMaxY = 0;
    int FZoomWidth = 0, FZoomHeight = 0;
    bool FZoomValid = false;
    bool FUpdatingSource = false;
};

// A new SEG-Y profile on the dataset, in the group "Profiles" when it exists
// (else at the end of the scene's objects), named uniquely, read and plotted
// with its colour scale fitted to the section. Nullptr without a scene.
// ABeforeRead (when given) gets the profile before that one read, to apply
// its caller's settings; ARead (when given) tells whether the read succeeded.
TekKvFenceProfileSegy *CreateSegyProfile(const QString &ADisplayName, const QString &ADatasetName,
                                         const std::function<void(TekKvFenceProfileSegy *)> &ABeforeRead = {},
                                         bool *ARead = nullptr);

// Registers the SEG-Y profile class with the scene's class registry.
void RegisterSegyProfileKvObjectClasses();
