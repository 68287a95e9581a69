#pragma once
// A plot actor: one way of drawing a seismic section (n2 traces of n1 samples,
// trace after trace) into a picture for a window of traces and times.
#include "kvErrors.h"

#include <QString>

#include <memory>
#include <vector>

class QImage;

// Data a plot actor cannot work with (intervals not above 0, too few values).
class ESeisPlotError : public kv::EKvError
{
public:
    using kv::EKvError::EKvError;
};

class TekSPActor
{
public:
    TekSPActor() = default;
    TekSPActor(const TekSPActor &) = delete;
    TekSPActor &operator=(const TekSPActor &) = delete;
    virtual ~TekSPActor() = default;

    // The actor's key in the frame: its class name.
    virtual QString GetKey() const = 0;
    // Draws the view window into the canvas over the viewport's pixel size.
    virtual void Paint(QImage &ACanvas) = 0;
    // Takes the data (shared with the caller), the axes (samples from pF1 in
    // steps of pD1, traces from pF2 in steps of pD2) and shows the full extent.
    // pDepths (pixels per trace) and pMaxPixelDepths are used by the colour
    // actor. Raises ESeisPlotError for an interval not above 0, negative
    // counts or fewer values than pN1 x pN2.
    virtual void SetData(std::shared_ptr<std::vector<double>> pData, const std::vector<double> &pDepths,
                         double pMaxPixelDepths, int pN1, double pF1, double pD1, int pN2, double pF2, double pD2);
    // Pixel viewport and, for style 1, times xmin .. xmax and traces ymin ..
    // ymax (the other way round for any other style).
    void SetViewport(int x, int y, int width, int height, double xmin, double xmax, double ymin, double ymax);
    // Only the pixel size, the view window stays.
    void SetPixelSize(int width, int height);

    virtual int GetTraceSequenceNo(int PixX) const;
    virtual int GetTraceNo(int PixX) const;
    virtual int GetSampleNo(int PixY) const;
    virtual double GetTWT(int PixY) const;
    // The trace coordinate under a pixel column, on the nearest trace.
    double GetTraceAt(int PixX) const;

    void setVisible(bool AVisible) { FVisible = AVisible; }
    bool isVisible() const { return FVisible; }
    void setStyle(int AStyle) { FStyle = AStyle; }
    int style() const { return FStyle; }
    bool isImageOutdated() const { return FImageOutdated; }
    const std::shared_ptr<std::vector<double>> &getData() const { return FData; }

    double GetMaxTWT() const { return FF1 + FN1 * FD1; }
    double GetMaxTrace() const { return FF2 + FN2 * FD2; }
    // The value at trace coordinate x1_cdp and time x2_twt: the nearest
    // sample of the nearest trace (0 without data).
    double getDataAt(double x1_cdp, double x2_twt) const;
    int getTraceAt(double x1_cdp, double x2_twt) const;
    // The smallest / largest value of the data (NaN skipped; 0 without any).
    double getMinimumDataValue() const;
    double getMaximumDataValue() const;
    // Automatic gain control on the data; the other options are checked
    // only. False (after a message) when a parameter is out of range.
    bool applyGain(int panel, double tpow, double epow, double gpow, bool agc, bool gagc, double wagc, double trap,
                   double clip, double qclip, bool qbal, bool pbal, bool mbal, bool maxbal, double scale, double bias,
                   bool jon);

    int NumberOfSamples() const { return FN1; }
    int NumberOfTraces() const { return FN2; }
    double MinTWT() const { return FF1; }
    double MaxTWT() const { return GetMaxTWT(); }
    double MinTrace() const { return FF2; }
    double MaxTrace() const { return GetMaxTrace(); }
    double DTWT() const { return FD1; }
    double DTRACE() const { return FD2; }
    double BufferMinTWT() const { return FBufferMinTWT; }
    double BufferMaxTWT() const { return FBufferMaxTWT; }
    double BufferMinTrace() const { return FBufferMinTrace; }
    double BufferMaxTrace() const { return FBufferMaxTrace; }
    int PixelWidth() const { return FPixelWidth; }
    int PixelHeight() const { return FPixelHeight; }

    double MinPlotValue = 0;
    double MaxPlotValue = 0;
    double MeanPlotValue = 0;

protected:
    // Index of the nearest sample of the nearest trace, each limited to the data.
    qsizetype IndexAt(double x1_cdp, double x2_twt) const;

    std::shared_ptr<std::vector<double>> FData;
    int FN1 = 0;
    double FF1 = 0;
    double FD1 = 1;
    int FN2 = 0;
    double FF2 = 0;
    double FD2 = 1;
    double FBufferMinTWT = 0;
    double FBufferMaxTWT = 0;
    double FBufferMinTrace = 0;
    double FBufferMaxTrace = 0;
    int FPixelX = 0;
    int FPixelY = 0;
    int FPixelWidth = 0;
    int FPixelHeight = 0;
    int FStyle = 1;
    bool FVisible = true;
    bool FImageOutdated = true;
};
