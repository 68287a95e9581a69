#pragma once
// Profile series builders: one per scene object shown in a profile chart.
// A builder cuts its object along the profile and fills chart series in
// profile coordinates: X the distance along the profile (on the orthogonal
// chart shifted by -MaxBuffer, so it runs from -MaxBuffer to +MaxBuffer), Y
// the elevation. It also hears the chart's mouse, edit-session and object
// notifications and writes the status text for what lies under the mouse.
#include "kvProfileChartSeries.h"

#include <Qt>

#include <memory>
#include <vector>

class TekKvFenceProfile;
class TekKvFenceSegment;
class TekKvObject;
class TekKvProfileChartCore;

// The chart series a builder made; it owns them and tells the chart when a
// series comes or goes.
class TekChartSeriesList
{
public:
    explicit TekChartSeriesList(TekKvProfileSeries *AOwner) : FOwner(AOwner) {}
    ~TekChartSeriesList() { Clear(); }
    TekChartSeriesList(const TekChartSeriesList &) = delete;
    TekChartSeriesList &operator=(const TekChartSeriesList &) = delete;

    int Count() const { return int(FItems.size()); }
    TekChartSeries *Items(int AIndex) const { return FItems.at(std::size_t(AIndex)).get(); }
    TekChartSeries *GetItem(int AIndex) const { return Items(AIndex); }
    // Takes the series and hands it to the builder's chart.
    template <typename T> T *Add(std::unique_ptr<T> ASeries)
    {
        T *s = ASeries.get();
        AddSeries(std::move(ASeries));
        return s;
    }
    // Frees every series (they leave the chart first).
    void Clear();

private:
    void AddSeries(std::unique_ptr<TekChartSeries> ASeries);
    TekKvProfileSeries *FOwner;
    std::vector<std::unique_ptr<TekChartSeries>> FItems;
};

class TekKvProfileSeries
{
public:
    TekKvProfileSeries();
    virtual ~TekKvProfileSeries();
    TekKvProfileSeries(const TekKvProfileSeries &) = delete;
    TekKvProfileSeries &operator=(const TekKvProfileSeries &) = delete;

    TekKvFenceProfile *Profile = nullptr;
    TekKvProfileChartCore *ProfileChart = nullptr;
    bool IsBelowMouse = false;

    TekKvObject *KvObject() const { return FKvObject; }
    // Keeps the object and its class and display name.
    virtual void SetKvObject(TekKvObject *AObject);
    const QString &ObjectClassName() const { return FObjectClassName; }
    const QString &ObjectName() const { return FObjectName; }
    TekChartSeriesList &ChartSeriesList() { return FChartSeriesList; }
    const TekChartSeriesList &ChartSeriesList() const { return FChartSeriesList; }
    bool Visible() const { return FVisible; }
    // True rebuilds the series, False empties them.
    virtual void SetVisible(bool AValue);

    // ---- mouse ----
    virtual void SeriesMouseDown(TekChartSeries *, int /*AValueIndex*/, Qt::MouseButton, Qt::KeyboardModifiers, int,
                                 int)
    {
    }
    // Opens the object's profile settings.
    virtual void SeriesCtrlDblClick(TekChartSeries *ASeries, int AValueIndex, Qt::MouseButton AButton,
                                    Qt::KeyboardModifiers AShift, int X, int Y);
    virtual void ChartMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int, double /*ADistance*/,
                                double /*AElevation*/)
    {
    }
    virtual void ChartMouseMove() {}
    virtual void ShowMouseStatus() {}
    virtual void ChartBoxSelect(Qt::MouseButton, Qt::KeyboardModifiers, int, int, double, double, double, double) {}
    virtual void DoMouseDeleteSelected() {}
    // Painted behind the series, clipped to the plotting rectangle.
    virtual void PaintOverlay(QPainter &, const IekChartAxisMap &) {}
    virtual int GetTransparency() { return 0; }

    // ---- series ----
    virtual void UpdateSeries() {}
    virtual void UpdateAfterResize(bool & /*AUpdated*/) {}
    // Empties every series (they stay).
    virtual void Clear();

    // ---- notifications ----
    virtual void ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName);
    virtual void ObjectChanged(TekKvObject *AKvObject);
    virtual void ShowInfo() {}
    virtual void BeforePrint() {}
    virtual void AfterPrint() {}
    virtual void EditorStarting(TekKvObject *) {}
    virtual void EditorStopping(TekKvObject *) {}
    // The drawing group of one of its series (1 drawn first, at the back; 0
    // none: after every group); AEdited is the object of the running edit
    // session.
    virtual int SeriesOrderGroup(const TekChartSeries *, const TekKvObject * /*AEdited*/) const { return 0; }
    // True for a series that is drawn over the wells and 1D models, whatever
    // its group (a solid layer moved to the front).
    virtual bool SeriesOverStacks(const TekChartSeries *) const { return false; }

protected:
    // The half-width of the band in which point-like items of the object are
    // shown: the orthogonal buffer on the orthogonal chart, else the
    // object's buffer or the default buffer.
    double GetBuffer() const;
    // The segments the builder cuts: the orthogonal segment alone on the
    // orthogonal chart, else every segment of the profile in node order.
    std::vector<const TekKvFenceSegment *> Segments() const;
    bool Orthogonal() const;
    // What profile distances are shifted by (MaxBuffer on the orthogonal chart).
    double XShift() const;
    void ShowStatusText(const QString &AText) const;

private:
    TekKvObject *FKvObject = nullptr;
    QString FObjectClassName;
    QString FObjectName;
    TekChartSeriesList FChartSeriesList;
    bool FVisible = true;
};

class TekKvProfileSeriesList
{
public:
    int Count() const { return int(FItems.size()); }
    TekKvProfileSeries *Items(int AIndex) const { return FItems.at(std::size_t(AIndex)).get(); }
    TekKvProfileSeries *GetItem(int AIndex) const { return Items(AIndex); }
    void Add(std::unique_ptr<TekKvProfileSeries> ABuilder) { FItems.push_back(std::move(ABuilder)); }
    void Delete(int AIndex) { FItems.erase(FItems.begin() + AIndex); }
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TekKvProfileSeries>> FItems;
};

// Where a point-like item lies on the profile.
struct TekProfilePlacement
{
    bool Placed = false;
    double X = 0;        // distance along the profile (shifted on the orthogonal chart)
    double Distance = 0; // signed distance from the profile
    int SegmentIndex = -1;
    bool AtBend = false;
};

// Places an item at (AEasting, ANorthing) on the first segment whose band of
// half-width ABuffer holds it: by projection onto the segment (its box
// widened by 0.5), or at a bend, on its outer side within ABuffer of the
// node. Segments of no length are skipped.
TekProfilePlacement PlaceOnProfile(const std::vector<const TekKvFenceSegment *> &ASegments, double AEasting,
                                   double ANorthing, double ABuffer, double AXShift);
