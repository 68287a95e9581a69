#pragma once
// Value types of the shared library: points and point lists, extents and the
// extent history, value intervals, running statistics and required-field
// definitions.
#include "qmMath.h"

#include "kvEnumSet.h"
#include "kvErrors.h"
#include "dataset/kvDataSet.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <algorithm>
#include <vector>

// A list of objects that owns them (frees them when they are deleted, removed
// or cleared, and with the list) unless created with AOwnsObjects false.
template <typename T> class TqmObjectList
{
public:
    explicit TqmObjectList(bool AOwnsObjects = true) : FOwnsObjects(AOwnsObjects) {}
    virtual ~TqmObjectList() { ClearItems(); }
    TqmObjectList(const TqmObjectList &) = delete;
    TqmObjectList &operator=(const TqmObjectList &) = delete;

    bool OwnsObjects() const { return FOwnsObjects; }
    int Count() const { return static_cast<int>(FItems.size()); }
    bool IsEmpty() const { return FItems.empty(); }

    // Raises EListError for an index outside 0 .. Count - 1.
    T *GetItem(int Index) const
    {
        if (Index < 0 || Index >= Count())
            throw EListError::IndexOutOfBounds(Index);
        return FItems[static_cast<std::size_t>(Index)];
    }
    T *operator[](int Index) const { return GetItem(Index); }

    // Appends the item (the list takes it over when owning); returns its index.
    int Add(T *AItem)
    {
        FItems.push_back(AItem);
        return Count() - 1;
    }
    void Insert(int Index, T *AItem)
    {
        if (Index < 0 || Index > Count())
            throw EListError::IndexOutOfBounds(Index);
        FItems.insert(FItems.begin() + Index, AItem);
    }
    void Delete(int Index)
    {
        T *item = GetItem(Index);
        FItems.erase(FItems.begin() + Index);
        if (FOwnsObjects)
            delete item;
    }
    // Removes the first occurrence; returns its former index or -1.
    int Remove(T *AItem) { return RemoveItem(AItem, true); }
    // Removes the first (AFromFront) or last occurrence; its index or -1.
    int RemoveItem(T *AItem, bool AFromFront)
    {
        const int i = AFromFront ? IndexOf(AItem) : LastIndexOf(AItem);
        if (i >= 0)
            Delete(i);
        return i;
    }
    // Takes the item out without freeing it.
    T *Extract(int Index)
    {
        T *item = GetItem(Index);
        FItems.erase(FItems.begin() + Index);
        return item;
    }
    int IndexOf(const T *AItem) const
    {
        const auto it = std::find(FItems.begin(), FItems.end(), AItem);
        return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
    }
    int LastIndexOf(const T *AItem) const
    {
        for (int i = Count() - 1; i >= 0; --i)
            if (FItems[static_cast<std::size_t>(i)] == AItem)
                return i;
        return -1;
    }
    void Exchange(int I, int J) { std::swap(FItems.at(I), FItems.at(J)); }
    virtual void Clear() { ClearItems(); }

    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

protected:
    std::vector<T *> &Items() { return FItems; }
    const std::vector<T *> &Items() const { return FItems; }
    void ClearItems()
    {
        std::vector<T *> items;
        items.swap(FItems);
        if (FOwnsObjects)
            for (T *item : items)
                delete item;
    }

private:
    std::vector<T *> FItems;
    bool FOwnsObjects;
};

// ---------------------------------------------------------------- points

class TqmExtent;
class QObject;

// A point in map coordinates with a value and its uncertainty.
class TqmCoord
{
public:
    TqmCoord() = default;
    explicit TqmCoord(const TqmCoord *ACoord); // copies the six numbers, not IDStr
    TqmCoord(double AEasting, double ANorthing, double AElevation, double AValue)
        : FEasting(AEasting), FNorthing(ANorthing), FElevation(AElevation), FValue(AValue)
    {
    }
    virtual ~TqmCoord() = default;

    double Easting() const { return FEasting; }
    double Northing() const { return FNorthing; }
    double Elevation() const { return FElevation; }
    double Value() const { return FValue; }
    double STD() const { return FSTD; }
    double Variance() const { return FVariance; }
    const QString &IDStr() const { return FIDStr; }
    void SetEasting(double v) { FEasting = v; }
    void SetNorthing(double v) { FNorthing = v; }
    void SetElevation(double v) { FElevation = v; }
    void SetValue(double v) { FValue = v; }
    // Also sets Variance to s * s.
    void SetSTD(double s);
    // Also sets STD to sqrt(|v|).
    void SetVariance(double v);
    void SetIDStr(const QString &s) { FIDStr = s; }

    // Copies the six numbers; IDStr stays.
    void Assign(const TqmCoord *AValue);
    // The six numbers exactly equal (IDStr not compared).
    bool IsEqual(const TqmCoord *AValue) const;

private:
    double FEasting = 0;
    double FNorthing = 0;
    double FElevation = 0;
    double FValue = 0;
    double FSTD = 0;
    double FVariance = 0;
    QString FIDStr;
};

// An ordered list of points: polyline, point set or query result.
class TqmCoords : public TqmObjectList<TqmCoord>
{
public:
    explicit TqmCoords(bool AOwnsObjects = true) : TqmObjectList<TqmCoord>(AOwnsObjects) {}

    using TqmObjectList<TqmCoord>::Add;
    TqmCoord *AddNew(double AEasting, double ANorthing, double AElevation);
    TqmCoord *AddNew(double AEasting, double ANorthing, double AElevation, double AValue);
    TqmCoord *AddNew(double AEasting, double ANorthing, double AElevation, double AValue, double AStdDev);
    TqmCoord *AddNew(double AEasting, double ANorthing, double AElevation, double AValue, double AStdDev,
                     const QString &AIDStr);
    TqmCoord *AddNew(double AEasting, double ANorthing, double AElevation, const QString &AIDStr);
    TqmCoord *AddNew(double AEasting, double ANorthing, double AElevation, double AValue, const QString &AIDStr);
    // Copies Easting, Northing, Elevation, Value, STD and IDStr.
    TqmCoord *AddNew(const TqmCoord *AValue);

    void Assign(const TqmCoords *ASource, bool AClear = true);
    TqmCoord *First() const { return IsEmpty() ? nullptr : Items().front(); }
    TqmCoord *Last() const { return IsEmpty() ? nullptr : Items().back(); }
    // First point whose IDStr equals AIDStr, case ignored; nullptr when none.
    TqmCoord *GetCoord(const QString &AIDStr) const;
    bool IsEqual(const TqmCoords *AValue) const;

    // All six 0 for an empty list.
    void GetExtent(double &AMinEasting, double &AMaxEasting, double &AMinNorthing, double &AMaxNorthing,
                   double &AMinElevation, double &AMaxElevation) const;
    void GetExtent(TqmExtent *AExtent) const;
    void ReverseOrder();
    // Deletes every point whose selected coordinates repeat (to 15 significant
    // digits) those of an earlier point.
    void RemoveDuplets(bool AEasting, bool ANorthing, bool AElevation);
    void SortEasting(bool AAscending);
    void SortNorthing(bool AAscending);
    void SortDistance(bool AAscending, double APointEasting, double APointNorthing);
    void SortDistance(bool AAscending, double APointEasting, double APointNorthing, double APointElevation);
    bool GetMean(double &AEasting, double &ANorthing) const;
    bool GetMean(double &AEasting, double &ANorthing, double &AElevation) const;
    double GetLengthXY() const;
    double GetLengthXYZ() const;
    // Plan position at a distance along the polyline; the first and last
    // segments extend beyond the ends. Unchanged outputs for < 2 points.
    void GetCoordAtDistance(double ADistance, double &AEasting, double &ANorthing) const;

    // Statistics of the values (TqmValueStatistics rules).
    double ValueSum() const;
    double ValueMean() const;
    double ValueMin() const;
    double ValueMax() const;
    double ValueVariance() const;
    double ValueStdDev() const;

    // The list node with one "Coord" per point ("Easting", "Northing",
    // "Elevation", "Value", 3 decimals).
    void SaveXML(QDomDocument &XMLDocument, QDomElement ParentNode, const QString &NodeName) const;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ParentNode, const QString &NodeName,
                 QChar AXMLDecimalSep);
    // "X;Y;Z;Value" and one line per point, "." separator, CR LF; raises
    // kv::EKvError when the file cannot be written.
    void SaveCSV(const QString &AFileName) const;
    // Asks for a file ("Export to CSV") and writes the CSV form; the chosen
    // name, or "" when cancelled.
    QString ExportDialog(QObject *AParent = nullptr) const;

private:
    template <typename KeyFn> void SortBy(bool AAscending, KeyFn key);
};

// A list of point lists.
class TqmCoordsList : public TqmObjectList<TqmCoords>
{
public:
    explicit TqmCoordsList(bool AOwnsObjects = true) : TqmObjectList<TqmCoords>(AOwnsObjects) {}
};

// ---------------------------------------------------------------- extents

enum class TekExtentOverlapType { eotNone, eotIdentical, eotFullInside, eotFullOutside, eotPartlyOverlap };

enum class TqmCubeTopology {
    ctoCenter,
    ctoWest,
    ctoNorth,
    ctoEast,
    ctoSouth,
    ctoUp,
    ctoDown,
    ctoNorthWest,
    ctoNorthEast,
    ctoSouthEast,
    ctoSouthWest,
    ctoUpWest,
    ctoUpNorth,
    ctoUpEast,
    ctoUpSouth,
    ctoDownWest,
    ctoDownNorth,
    ctoDownEast,
    ctoDownSouth,
    ctoUpNorthWest,
    ctoUpNorthEast,
    ctoUpSouthEast,
    ctoUpSouthWest,
    ctoDownNorthWest,
    ctoDownNorthEast,
    ctoDownSouthEast,
    ctoDownSouthWest,
};
using TqmCubeTopologySet = kv::EnumSet<TqmCubeTopology>;

// Axis-aligned box (X = Easting, Y = Northing, Z = Elevation).
class TqmExtent
{
public:
    TqmExtent() = default;
    // Copies SourceExtent's bounds, or all 0 for nullptr.
    explicit TqmExtent(const TqmExtent *SourceExtent);
    TqmExtent(double AMinX, double AMaxX, double AMinY, double AMaxY, double AMinZ = 0, double AMaxZ = 0)
        : FMinX(AMinX), FMaxX(AMaxX), FMinY(AMinY), FMaxY(AMaxY), FMinZ(AMinZ), FMaxZ(AMaxZ)
    {
    }
    TqmExtent(const TqmExtent &) = default;
    TqmExtent &operator=(const TqmExtent &) = default;
    virtual ~TqmExtent() = default;

    double MinX() const { return FMinX; }
    double MaxX() const { return FMaxX; }
    double MinY() const { return FMinY; }
    double MaxY() const { return FMaxY; }
    double MinZ() const { return FMinZ; }
    double MaxZ() const { return FMaxZ; }
    void SetMinX(double v) { FMinX = v; }
    void SetMaxX(double v) { FMaxX = v; }
    void SetMinY(double v) { FMinY = v; }
    void SetMaxY(double v) { FMaxY = v; }
    void SetMinZ(double v) { FMinZ = v; }
    void SetMaxZ(double v) { FMaxZ = v; }

    double Width() const { return FMaxX - FMinX; }
    double Height() const { return FMaxY - FMinY; }
    double Depth() const { return FMaxZ - FMinZ; }
    double Diagonal() const;
    double MidX() const { return FMinX + (FMaxX - FMinX) / 2; }
    double MidY() const { return FMinY + (FMaxY - FMinY) / 2; }
    double MidZ() const { return FMinZ + (FMaxZ - FMinZ) / 2; }
    double MaxExtentXY() const { return Height() > Width() ? Height() : Width(); }
    double Area() const;
    double Volume() const;

    // Copies the bounds (nullptr is ignored).
    void Assign(const TqmExtent *Source);
    void Clear();
    void SaveXML(QDomDocument &XMLDocument, QDomElement ParentNode, const QString &NodeName) const;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ParentNode, const QString &NodeName,
                 QChar AXMLDecimalSep, const TqmExtent *ADefaultExtent = nullptr);
    QString GetCSVLineXYZ(QChar ADelimiter) const;

    void MinMaxInit2D();
    void MinMaxInit3D();
    void ExpandToContain(double AX, double AY, double AZ)
    {
        if (AX < FMinX)
            FMinX = AX;
        if (AX > FMaxX)
            FMaxX = AX;
        if (AY < FMinY)
            FMinY = AY;
        if (AY > FMaxY)
            FMaxY = AY;
        if (AZ < FMinZ)
            FMinZ = AZ;
        if (AZ > FMaxZ)
            FMaxZ = AZ;
    }
    void ExpandToContain(const TqmExtent *AExtent);
    void MinMaxFinalize2D();
    void MinMaxFinalize3D();
    bool MinMaxOK2D() const;
    bool MinMaxOK3D() const;
    void MoveX(double ADistance)
    {
        FMinX += ADistance;
        FMaxX += ADistance;
    }
    void MoveY(double ADistance)
    {
        FMinY += ADistance;
        FMaxY += ADistance;
    }
    void MoveZ(double ADistance)
    {
        FMinZ += ADistance;
        FMaxZ += ADistance;
    }
    void AddBuffer(double ABufferX, double ABufferY);
    void AddBuffer(double ABufferX, double ABufferY, double ABufferZ);
    void ExpandToBoundingSquare();
    // Snaps X and Y outwards to multiples of ARoundValue (Min down, Max up),
    // so the rounded extent always contains the original; an axis narrower
    // than ARoundValue stays as it is.
    void RoundExtent2D(double ARoundValue);
    // Per axis: Min down and Max up to multiples of the rounding value.
    bool RoundExtent3D(double ARoundValueX, double ARoundValueY, double ARoundValueZ);

    bool Populated2D() const { return Width() > 0 && Height() > 0; }
    bool Populated3D() const { return Populated2D() && Depth() > 0; }
    bool PointWithin(double AX, double AY, bool AExcludeOnMax = false) const;
    bool PointWithin(double AX, double AY, double AZ, bool AExcludeOnMax) const;
    bool ExtentWithin2D(const TqmExtent *AOtherExtent) const;
    bool ExtentWithin3D(const TqmExtent *AOtherExtent) const;
    bool Overlaps2D(const TqmExtent *AOtherExtent) const;
    bool Overlaps3D(const TqmExtent *AOtherExtent) const;
    void GetOverlapExtent2D(const TqmExtent *AOtherExtent, TqmExtent *AOverlapExtent) const;
    void GetOverlapExtent2D(const TqmExtent *AOtherExtent, TqmExtent *AOverlapExtent,
                            TekExtentOverlapType &AExtentOverlapType) const;
    void GetOverlapExtent3D(const TqmExtent *AOtherExtent, TqmExtent *AOverlapExtent) const;
    void GetOverlapExtent3D(const TqmExtent *AOtherExtent, TqmExtent *AOverlapExtent,
                            TekExtentOverlapType &AExtentOverlapType) const;
    bool IdenticalTo2D(const TqmExtent *AOtherExtent, double ATolerance = 0) const;
    bool IdenticalTo3D(const TqmExtent *AOtherExtent) const;
    bool IdenticalTo3D(const TqmExtent *AOtherExtent, double AToleranceX, double AToleranceY, double AToleranceZ) const;
    bool Intersects(const float APlaneNormal[3], float APlaneD) const;
    bool Intersects(const TqmLineXY &ALine) const;
    bool Intersects(double ACylinderX, double ACylinderY, double AMinZ, double AMaxZ, double ARadius) const;
    void GetOffsetExtent(TqmExtent *AOffsetExtent, TqmCubeTopology ACubeTopology) const;

private:
    double FMinX = 0;
    double FMaxX = 0;
    double FMinY = 0;
    double FMaxY = 0;
    double FMinZ = 0;
    double FMaxZ = 0;
};

// Back-and-forward history of map extents (at most MaxCount entries).
class TqmExtentHistory : public TqmObjectList<TqmExtent>
{
public:
    TqmExtentHistory() : TqmObjectList<TqmExtent>(true) {}

    int HistoryIndex() const { return FHistoryIndex; }
    void SetHistoryIndex(int v) { FHistoryIndex = v; }
    int MaxCount() const { return FMaxCount; }
    void SetMaxCount(int v) { FMaxCount = v; }
    bool BackEnabled() const { return FHistoryIndex > 0; }
    bool ForwardEnabled() const { return FHistoryIndex < Count() - 1; }

    // Appends (the list takes it over), trims the front to MaxCount and makes
    // the last entry current; returns the index the list gave it.
    int Add(TqmExtent *AExtent);
    TqmExtent *AddNew(double AMinX, double AMaxX, double AMinY, double AMaxY);
    void Clear() override;
    // Raise EListError when there is no entry to move to.
    TqmExtent *GetBackExtent();
    TqmExtent *GetForwardExtent();

private:
    int FHistoryIndex = -1;
    int FMaxCount = 100;
};

// ---------------------------------------------------------------- intervals

// The half-open interval [Value1, Value2) mapped to Int.
class TqmInterval
{
public:
    double Value1() const { return FValue1; }
    double Value2() const { return FValue2; }
    int Int() const { return FInt; }
    void SetValue1(double v) { FValue1 = v; }
    void SetValue2(double v) { FValue2 = v; }
    void SetInt(int v) { FInt = v; }

private:
    double FValue1 = 0;
    double FValue2 = 0;
    int FInt = 0;
};

class TqmIntervals : public TqmObjectList<TqmInterval>
{
public:
    TqmIntervals() : TqmObjectList<TqmInterval>(true) {}
    TqmInterval *AddNew(double AValue1, double AValue2, int AInt);
    // Int of the first interval with Value1 <= AValue < Value2, else ABlankValue.
    int GetInt(double AValue, int ABlankValue) const;
};

// ---------------------------------------------------------------- statistics

class TqmValueStatistics
{
public:
    TqmValueStatistics();
    void Clear();
    void AddValue(double AValue)
    {
        if (FCount == 0 || AValue < FMin)
            FMin = AValue;
        if (FCount == 0 || AValue > FMax)
            FMax = AValue;
        ++FCount;
        FSum += AValue;
        FSumSquare += AValue * AValue;
    }
    void AddValues(const TqmCoords *ACoords);
    // Replaces one value by another; clears and invalidates when the range
    // would change (see the unit for the rule).
    void UpdateValue(double ANewValue, double AOldValue);

    bool Valid() const { return FValid; }
    // Setting False on valid statistics clears them first.
    void SetValid(bool AValue);
    double Sum() const { return FSum; }
    double SumSquare() const { return FSumSquare; }
    double Min() const { return FMin; }
    double Max() const { return FMax; }
    int Count() const { return FCount; }
    const QString &Key() const { return FKey; }
    double Mean() const;
    double Variance() const; // sample variance (n - 1); 0 for fewer than 2 values
    double StdDev() const;

private:
    bool FValid = true;
    double FSum = 0;
    double FSumSquare = 0;
    double FMin = 0;
    double FMax = 0;
    QString FKey;
    int FCount = 0;
};

// ---------------------------------------------------------------- field definitions

// A required column of a table file: its name and the data types accepted.
class TqmFieldDef
{
public:
    const QString &FieldName() const { return FFieldName; }
    TFieldType FieldType() const { return FFieldType; }
    TFieldTypeSet FieldTypeSet() const { return FFieldTypeSet; }
    void SetFieldName(const QString &v) { FFieldName = v; }
    void SetFieldType(TFieldType v) { FFieldType = v; }
    void SetFieldTypeSet(TFieldTypeSet v) { FFieldTypeSet = v; }

private:
    QString FFieldName;
    TFieldType FFieldType = TFieldType::ftUnknown;
    TFieldTypeSet FFieldTypeSet;
};

class TqmFieldDefs : public TqmObjectList<TqmFieldDef>
{
public:
    TqmFieldDefs() : TqmObjectList<TqmFieldDef>(true) {}
    TqmFieldDef *AddNew(const QString &AFieldName, TFieldType AFieldType, TFieldTypeSet AFieldTypeSet);
};
