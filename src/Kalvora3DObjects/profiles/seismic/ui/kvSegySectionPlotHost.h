#pragma once
// The plot surface of SEG-Y profiles: a seismic plot frame on a borderless
// form that is never shown, sized to the picture wanted.
#include "kvSegySectionPlot.h"

#include <memory>

class QWidget;
class TTSPPlotFrame;

class TSegySectionPlotHost : public IekSegySectionPlot
{
public:
    TSegySectionPlotHost(int AWidth, int AHeight);
    ~TSegySectionPlotHost() override;

    TekSegyActorExtent AddColorActor(const TekSegyPlotData &AData, const TqmColorScale &AScale) override;
    TekSegyActorExtent AddWiggleActor(const TekSegyPlotData &AData) override;
    int ActorCount() const override;
    QImage RenderFull() override;
    QImage RenderWindow(double ATMin, double ATMax, double ACdpMin, double ACdpMax) override;
    void RemoveAllActors() override;
    TTSPPlotFrame *Frame() const { return FFrame; }

private:
    std::unique_ptr<QWidget> FForm;
    TTSPPlotFrame *FFrame = nullptr;
};

// Installs the plot surface and the "Segy Profile" form for SEG-Y profiles.
void InstallSegyProfileUi();
