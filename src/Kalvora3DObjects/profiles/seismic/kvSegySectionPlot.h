#pragma once
// The plotting surface a SEG-Y profile draws its section on: plot actors
// (variable density and wiggles) filled from the section, rendered for the
// whole section or a window of times and traces. The surface itself is a
// widget, so the user-interface library installs its factory; without one the
// profile makes no pictures.
#include <QImage>

#include <functional>
#include <memory>
#include <vector>

class TqmColorScale;

// The samples and axes handed to a plot actor.
struct TekSegyPlotData
{
    std::shared_ptr<std::vector<double>> Data;
    std::vector<double> PixelDepths;
    double MaxPixelDepth = 0;
    int N1 = 0;
    double F1 = 0;
    double D1 = 1;
    int N2 = 0;
    double F2 = 0;
    double D2 = 1;
    double MinValue = 0;
    double MaxValue = 0;
    double MeanValue = 0;
};

// The time and trace range of an actor.
struct TekSegyActorExtent
{
    double MinTWT = 0;
    double MaxTWT = 0;
    double MinTrace = 0;
    double MaxTrace = 0;
};

class IekSegySectionPlot
{
public:
    virtual ~IekSegySectionPlot() = default;
    // Adds a visible actor of style 1; the colour actor takes a copy of the
    // scale. Raises kv::EKvError for data the actor cannot plot.
    virtual TekSegyActorExtent AddColorActor(const TekSegyPlotData &AData, const TqmColorScale &AScale) = 0;
    virtual TekSegyActorExtent AddWiggleActor(const TekSegyPlotData &AData) = 0;
    virtual int ActorCount() const = 0;
    // The picture of the surface's size: the whole extent of the first actor,
    // or times ATMin..ATMax and traces ACdpMin..ACdpMax.
    virtual QImage RenderFull() = 0;
    virtual QImage RenderWindow(double ATMin, double ATMax, double ACdpMin, double ACdpMax) = 0;
    virtual void RemoveAllActors() = 0;
};

using TSegySectionPlotFactory = std::function<std::unique_ptr<IekSegySectionPlot>(int AWidth, int AHeight)>;
void SetSegySectionPlotFactory(TSegySectionPlotFactory AFactory);
// A surface of AWidth x AHeight pixels; nullptr while no factory is installed.
std::unique_ptr<IekSegySectionPlot> CreateSegySectionPlot(int AWidth, int AHeight);
