/*
 * Holds the working code of the basic data types: points and lists of points, axis-aligned boxes,
 * a history of boxes, value intervals, running statistics and field definitions. Point lists
 * reduce to a box through GetExtent and to figures through TqmValueStatistics, which is filled
 * anew for each request. Boxes are built up by starting them inverted at plus and minus 1e100,
 * widening them, and then zeroing those that stayed unpopulated. The AddNew methods create an
 * object, hand it to their list through Add and return it for further setup.
 */
#include "qmTypes.h"

#include "qmUtils.h"
#include "qmXMLUtils.h"

#include "kvAnsiCodec.h"

#include "kvUserQuestion.h"
#include <QSaveFile>
#include <QSet>
#include <QUuid>

#include <cmath>

// ================================================================ TqmCoord

TqmCoord::TqmCoord(const TqmCoord *ACoord)
{
    // A null source is allowed and copies nothing.
    if (ACoord)
        Assign(ACoord);
}

void TqmCoord::SetSTD(double s)
{
    // FSTD and FVariance describe the same spread, so both setters write both fields. Setting one
    // field alone would let them drift apart.
    FSTD = s;
    FVariance = s * s;
}

void TqmCoord::SetVariance(double v)
{
    FVariance = v;
    // The absolute value keeps the root from becoming NaN: a variance of -4 is stored as -4 with a
    // deviation of 2.
    FSTD = std::sqrt(std::fabs(v));
}

void TqmCoord::Assign(const TqmCoord *AValue)
{
    if (!AValue)
        return;
    // Copies the six numbers only; the ID string of this point stays as it was.
    FEasting = AValue->FEasting;
    FNorthing = AValue->FNorthing;
    FElevation = AValue->FElevation;
    FValue = AValue->FValue;
    FSTD = AValue->FSTD;
    FVariance = AValue->FVariance;
}

bool TqmCoord::IsEqual(const TqmCoord *AValue) const
{
    // The comparison is exact, without tolerance, and leaves out the ID string. A NaN in one of
    // the numbers makes a point unequal even to itself.
    return AValue && FEasting == AValue->FEasting && FNorthing == AValue->FNorthing && FElevation == AValue->FElevation
           && FValue == AValue->FValue && FSTD == AValue->FSTD && FVariance == AValue->FVariance;
}

// ================================================================ TqmCoords

TqmCoord *TqmCoords::AddNew(double AEasting, double ANorthing, double AElevation)
{
    auto *c = new TqmCoord(AEasting, ANorthing, AElevation, 0);
    Add(c);
    return c;
}

TqmCoord *TqmCoords::AddNew(double AEasting, double ANorthing, double AElevation, double AValue)
{
    auto *c = new TqmCoord(AEasting, ANorthing, AElevation, AValue);
    Add(c);
    return c;
}

TqmCoord *TqmCoords::AddNew(double AEasting, double ANorthing, double AElevation, double AValue, double AStdDev)
{
    // The longer overloads build on the shorter ones, so the point is already in the list when its
    // deviation is set. SetSTD also fills the variance: 2 gives 4.
    TqmCoord *c = AddNew(AEasting, ANorthing, AElevation, AValue);
    c->SetSTD(AStdDev);
    return c;
}

TqmCoord *TqmCoords::AddNew(double AEasting, double ANorthing, double AElevation, double AValue, double AStdDev,
                            const QString &AIDStr)
{
    TqmCoord *c = AddNew(AEasting, ANorthing, AElevation, AValue, AStdDev);
    c->SetIDStr(AIDStr);
    return c;
}

TqmCoord *TqmCoords::AddNew(double AEasting, double ANorthing, double AElevation, const QString &AIDStr)
{
    TqmCoord *c = AddNew(AEasting, ANorthing, AElevation, 0.0);
    c->SetIDStr(AIDStr);
    return c;
}

TqmCoord *TqmCoords::AddNew(double AEasting, double ANorthing, double AElevation, double AValue, const QString &AIDStr)
{
    TqmCoord *c = AddNew(AEasting, ANorthing, AElevation, AValue);
    c->SetIDStr(AIDStr);
    return c;
}

TqmCoord *TqmCoords::AddNew(const TqmCoord *AValue)
{
    // Makes a new point, ID string included, so the lists share no objects. The variance is not
    // passed on but derived again from the deviation. AValue must not be null.
    return AddNew(AValue->Easting(), AValue->Northing(), AValue->Elevation(), AValue->Value(), AValue->STD(),
                  AValue->IDStr());
}

void TqmCoords::Assign(const TqmCoords *ASource, bool AClear)
{
    // Clearing comes before the null test, so a null source with AClear set empties the list.
    // Without AClear the copies are appended.
    if (AClear)
        Clear();
    if (!ASource || ASource == this)
        return;
    for (const TqmCoord *c : *ASource)
        AddNew(c);
}

TqmCoord *TqmCoords::GetCoord(const QString &AIDStr) const
{
    // A linear search that ignores case. With duplicate IDs the first one in list order is
    // returned.
    for (TqmCoord *c : Items())
        if (c->IDStr().compare(AIDStr, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

bool TqmCoords::IsEqual(const TqmCoords *AValue) const
{
    // Equal counts are checked first so that one index is valid in both lists. Points are compared
    // by position, so the same points in another order are not equal.
    if (!AValue || AValue->Count() != Count())
        return false;
    for (int i = 0; i < Count(); ++i)
        if (!Items()[std::size_t(i)]->IsEqual(AValue->Items()[std::size_t(i)]))
            return false;
    return true;
}

void TqmCoords::GetExtent(double &AMinEasting, double &AMaxEasting, double &AMinNorthing, double &AMaxNorthing,
                          double &AMinElevation, double &AMaxElevation) const
{
    if (IsEmpty()) {
        // An empty list gives a zero box, so the inverted start values below do not reach the
        // caller.
        AMinEasting = AMaxEasting = AMinNorthing = AMaxNorthing = AMinElevation = AMaxElevation = 0;
        return;
    }
    // Started inverted so that the first point replaces both ends; a single point gives equal
    // minimum and maximum.
    AMinEasting = AMinNorthing = AMinElevation = 1e100;
    AMaxEasting = AMaxNorthing = AMaxElevation = -1e100;
    for (const TqmCoord *c : Items()) {
        AMinEasting = std::min(AMinEasting, c->Easting());
        AMaxEasting = std::max(AMaxEasting, c->Easting());
        AMinNorthing = std::min(AMinNorthing, c->Northing());
        AMaxNorthing = std::max(AMaxNorthing, c->Northing());
        AMinElevation = std::min(AMinElevation, c->Elevation());
        AMaxElevation = std::max(AMaxElevation, c->Elevation());
    }
}

void TqmCoords::GetExtent(TqmExtent *AExtent) const
{
    if (!AExtent)
        return;
    // The variables follow the parameter order of the other overload, minimum before maximum for
    // each axis, which is also the order the TqmExtent constructor is given.
    double a, b, c, d, e, f;
    GetExtent(a, b, c, d, e, f);
    *AExtent = TqmExtent(a, b, c, d, e, f);
}

void TqmCoords::ReverseOrder()
{
    std::reverse(Items().begin(), Items().end());
}

void TqmCoords::RemoveDuplets(bool AEasting, bool ANorthing, bool AElevation)
{
    // The first point with a given key stays and later ones are dropped, so the remaining points
    // keep their order.
    QSet<QString> seen;
    seen.reserve(Count());
    std::vector<TqmCoord *> kept;
    std::vector<TqmCoord *> dropped;
    kept.reserve(Items().size());
    for (TqmCoord *c : Items()) {
        // The key joins the chosen coordinates as text, so points are duplicates when their
        // formatted numbers agree. The bars are added even for axes left out, which keeps 1 and 23
        // apart from 12 and 3. With no axis chosen all keys are "||" and only the first point
        // stays.
        QString key;
        if (AEasting)
            key += FloatToStrGeneral(c->Easting(), QLatin1Char('.'));
        key += QLatin1Char('|');
        if (ANorthing)
            key += FloatToStrGeneral(c->Northing(), QLatin1Char('.'));
        key += QLatin1Char('|');
        if (AElevation)
            key += FloatToStrGeneral(c->Elevation(), QLatin1Char('.'));
        if (seen.contains(key)) {
            dropped.push_back(c);
        } else {
            seen.insert(key);
            kept.push_back(c);
        }
    }
    // The list is switched to the kept points before anything is deleted, so it does not hold a
    // dead pointer. A list that does not own its objects leaves the dropped points alive.
    Items().swap(kept);
    if (OwnsObjects())
        for (TqmCoord *c : dropped)
            delete c;
}

template <typename KeyFn> void TqmCoords::SortBy(bool AAscending, KeyFn key)
{
    auto &items = Items();
    if (items.size() < 2)
        return;
    // The key is computed once per point and stored beside it, so a distance is not worked out
    // again in each comparison.
    std::vector<std::pair<double, TqmCoord *>> keyed;
    keyed.reserve(items.size());
    for (TqmCoord *c : items)
        keyed.emplace_back(key(c), c);
    // std::sort is not stable, so points with equal keys may change places. The keys must not be
    // NaN, which would break the ordering it relies on.
    if (AAscending)
        std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    else
        std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i] = keyed[i].second;
}

void TqmCoords::SortEasting(bool AAscending)
{
    SortBy(AAscending, [](const TqmCoord *c) { return c->Easting(); });
}

void TqmCoords::SortNorthing(bool AAscending)
{
    SortBy(AAscending, [](const TqmCoord *c) { return c->Northing(); });
}

void TqmCoords::SortDistance(bool AAscending, double APointEasting, double APointNorthing)
{
    // Distance in plan only; the overload with an elevation measures in space.
    SortBy(AAscending, [=](const TqmCoord *c) {
        return VectorLengthXY(c->Easting() - APointEasting, c->Northing() - APointNorthing);
    });
}

void TqmCoords::SortDistance(bool AAscending, double APointEasting, double APointNorthing, double APointElevation)
{
    SortBy(AAscending, [=](const TqmCoord *c) {
        // PointDistance takes its arguments in pairs, both eastings, both northings, then both
        // elevations, and not point by point.
        return PointDistance(APointEasting, c->Easting(), APointNorthing, c->Northing(), APointElevation,
                             c->Elevation());
    });
}

bool TqmCoords::GetMean(double &AEasting, double &ANorthing) const
{
    double z;
    return GetMean(AEasting, ANorthing, z);
}

bool TqmCoords::GetMean(double &AEasting, double &ANorthing, double &AElevation) const
{
    // Zeroed before summing, and also the result that goes with false for an empty list.
    AEasting = ANorthing = AElevation = 0;
    if (IsEmpty())
        return false;
    for (const TqmCoord *c : Items()) {
        AEasting += c->Easting();
        ANorthing += c->Northing();
        AElevation += c->Elevation();
    }
    const double n = Count();
    AEasting /= n;
    ANorthing /= n;
    AElevation /= n;
    return true;
}

double TqmCoords::GetLengthXY() const
{
    double len = 0;
    // Starts at the second point, so lists with no or one point have length 0. The last point is
    // not joined back to the first.
    for (std::size_t i = 1; i < Items().size(); ++i)
        len += VectorLengthXY(Items()[i]->Easting() - Items()[i - 1]->Easting(),
                              Items()[i]->Northing() - Items()[i - 1]->Northing());
    return len;
}

double TqmCoords::GetLengthXYZ() const
{
    double len = 0;
    for (std::size_t i = 1; i < Items().size(); ++i) {
        const TqmCoord *a = Items()[i - 1], *b = Items()[i];
        len += PointDistance(a->Easting(), b->Easting(), a->Northing(), b->Northing(), a->Elevation(), b->Elevation());
    }
    return len;
}

void TqmCoords::GetCoordAtDistance(double ADistance, double &AEasting, double &ANorthing) const
{
    const int n = Count();
    // With fewer than two points there is no segment and the outputs are left untouched, so the
    // caller must set them beforehand.
    if (n < 2)
        return;
    const auto &it = Items();
    // k: the first point whose cumulative plan length exceeds ADistance.
    double cum = 0;
    double cumS = 0;
    // Stays n when the whole line is no longer than ADistance.
    int k = n;
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            cum += VectorLengthXY(it[std::size_t(i)]->Easting() - it[std::size_t(i - 1)]->Easting(),
                                  it[std::size_t(i)]->Northing() - it[std::size_t(i - 1)]->Northing());
        if (cum > ADistance) {
            k = i;
            break;
        }
    }
    // s is the start of the segment to interpolate on. A negative distance gives k = 0 and is
    // moved up to the first segment; a distance at or past the end gives k = n and is moved back
    // to the last one, so that s + 1 is always a valid index.
    int s = k - 1;
    if (s < 0)
        s = 0;
    if (s > n - 2)
        s = n - 2;
    // Summed again up to s, because cum has already run past the start of the segment.
    for (int i = 1; i <= s; ++i)
        cumS += VectorLengthXY(it[std::size_t(i)]->Easting() - it[std::size_t(i - 1)]->Easting(),
                               it[std::size_t(i)]->Northing() - it[std::size_t(i - 1)]->Northing());
    const TqmCoord *a = it[std::size_t(s)], *b = it[std::size_t(s + 1)];
    const double segLen = VectorLengthXY(b->Easting() - a->Easting(), b->Northing() - a->Northing());
    // With points at eastings 0, 10 and 30, a distance of 15 gives s = 1, cumS = 10 and f = 5 / 20
    // = 0.25, hence easting 15. f is not limited to 0..1: a distance of 40 gives f = 1.5 and
    // easting 40, on the extension of the last segment.
    const double f = (ADistance - cumS) / segLen;
    AEasting = a->Easting() + (b->Easting() - a->Easting()) * f;
    ANorthing = a->Northing() + (b->Northing() - a->Northing()) * f;
}

namespace {
TqmValueStatistics statsOf(const TqmCoords *coords)
{
    // Each Value method builds its own statistics and walks the whole list. Where several figures
    // are needed, filling one TqmValueStatistics costs a single pass.
    TqmValueStatistics st;
    st.AddValues(coords);
    return st;
}
} // namespace

double TqmCoords::ValueSum() const
{
    return statsOf(this).Sum();
}
double TqmCoords::ValueMean() const
{
    return statsOf(this).Mean();
}
double TqmCoords::ValueMin() const
{
    return statsOf(this).Min();
}
double TqmCoords::ValueMax() const
{
    return statsOf(this).Max();
}
double TqmCoords::ValueVariance() const
{
    return statsOf(this).Variance();
}
double TqmCoords::ValueStdDev() const
{
    return statsOf(this).StdDev();
}

void TqmCoords::SaveXML(QDomDocument &XMLDocument, QDomElement ParentNode, const QString &NodeName) const
{
    Q_UNUSED(XMLDocument);
    QDomElement list = kv::xml::appendChild(ParentNode, NodeName);
    if (list.isNull())
        return;
    const QString coord = QStringLiteral("Coord");
    for (const TqmCoord *c : Items()) {
        QDomElement e = kv::xml::appendChild(list, coord);
        // Coordinates and value are written with three decimals, so finer digits do not survive
        // saving and loading. Deviation, variance and ID string are not written.
        XMLWriteFloatDecimals(e, QStringLiteral("Easting"), c->Easting(), 3);
        XMLWriteFloatDecimals(e, QStringLiteral("Northing"), c->Northing(), 3);
        XMLWriteFloatDecimals(e, QStringLiteral("Elevation"), c->Elevation(), 3);
        XMLWriteFloatDecimals(e, QStringLiteral("Value"), c->Value(), 3);
    }
}

void TqmCoords::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ParentNode, const QString &NodeName,
                        QChar AXMLDecimalSep)
{
    Q_UNUSED(XMLDocument);
    // Cleared before the node is looked up, so a missing node leaves an empty list and not the old
    // points.
    Clear();
    const QDomElement list = XMLFindChildNode(ParentNode, NodeName);
    if (list.isNull())
        return;
    // Child elements are taken whatever their tag name; a number that is absent falls back to 0.
    for (QDomElement e = list.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        auto *c = new TqmCoord();
        try {
            c->SetEasting(XMLReadFloat(e, QStringLiteral("Easting"), 0, AXMLDecimalSep));
            c->SetNorthing(XMLReadFloat(e, QStringLiteral("Northing"), 0, AXMLDecimalSep));
            c->SetElevation(XMLReadFloat(e, QStringLiteral("Elevation"), 0, AXMLDecimalSep));
            c->SetValue(XMLReadFloat(e, QStringLiteral("Value"), 0, AXMLDecimalSep));
        } catch (...) {
            // Until Add the list does not own the point, so it must be freed here when a read
            // throws. Points added before the failure stay in the list.
            delete c;
            throw;
        }
        Add(c);
    }
}

void TqmCoords::SaveCSV(const QString &AFileName) const
{
    QString text = QStringLiteral("X;Y;Z;Value\r\n");
    for (const TqmCoord *c : Items()) {
        // The decimal point is passed explicitly and the columns are split by semicolons, so
        // number and column separators cannot be confused.
        text += FloatToStrGeneral(c->Easting(), QLatin1Char('.'));
        text += QLatin1Char(';');
        text += FloatToStrGeneral(c->Northing(), QLatin1Char('.'));
        text += QLatin1Char(';');
        text += FloatToStrGeneral(c->Elevation(), QLatin1Char('.'));
        text += QLatin1Char(';');
        text += FloatToStrGeneral(c->Value(), QLatin1Char('.'));
        text += QStringLiteral("\r\n");
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
    // export leaves an existing file as it was.
    QSaveFile f(AFileName);
    const QByteArray bytes = kv::toAnsi(text);
    // The order matters: the short circuit stops at the first step that fails, so commit is not
    // reached after an incomplete write.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw kv::EKvError(QStringLiteral("Cannot write file %1: %2").arg(AFileName, f.errorString()));
}

QString TqmCoords::ExportDialog(QObject *AParent) const
{
    TFileNameQuestion q;
    q.Save = true;
    q.Title = QStringLiteral("Export to CSV");
    q.NameFilters = {QStringLiteral("CSV File (*.csv)")};
    q.DefaultSuffix = QStringLiteral("csv");
    q.Owner = AParent;
    // Cancelling returns an empty string. A failed write leaves as the exception from SaveCSV, so
    // a returned name means the file was written.
    if (!AskFileName(q))
        return QString();
    const QString fileName = q.FileName;
    SaveCSV(fileName);
    return fileName;
}

// ================================================================ TqmExtent

TqmExtent::TqmExtent(const TqmExtent *SourceExtent)
{
    if (SourceExtent)
        *this = *SourceExtent;
}

double TqmExtent::Diagonal() const
{
    return std::sqrt(Width() * Width() + Height() * Height());
}

double TqmExtent::Area() const
{
    // Both sides are tested because an inverted box has two negative sides, whose product would be
    // a large positive area.
    return (Width() > 0 && Height() > 0) ? Width() * Height() : 0.0;
}

double TqmExtent::Volume() const
{
    return (Width() > 0 && Height() > 0 && Depth() > 0) ? Width() * Height() * Depth() : 0.0;
}

void TqmExtent::Assign(const TqmExtent *Source)
{
    if (Source && Source != this)
        *this = *Source;
}

void TqmExtent::Clear()
{
    FMinX = FMaxX = FMinY = FMaxY = FMinZ = FMaxZ = 0;
}

void TqmExtent::SaveXML(QDomDocument &XMLDocument, QDomElement ParentNode, const QString &NodeName) const
{
    Q_UNUSED(XMLDocument);
    QDomElement e = kv::xml::appendChild(ParentNode, NodeName);
    if (e.isNull())
        return;
    // Written with four decimals, one more than the points of a TqmCoords list.
    XMLWriteFloatDecimals(e, QStringLiteral("MinX"), FMinX, 4);
    XMLWriteFloatDecimals(e, QStringLiteral("MaxX"), FMaxX, 4);
    XMLWriteFloatDecimals(e, QStringLiteral("MinY"), FMinY, 4);
    XMLWriteFloatDecimals(e, QStringLiteral("MaxY"), FMaxY, 4);
    XMLWriteFloatDecimals(e, QStringLiteral("MinZ"), FMinZ, 4);
    XMLWriteFloatDecimals(e, QStringLiteral("MaxZ"), FMaxZ, 4);
}

void TqmExtent::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ParentNode, const QString &NodeName,
                        QChar AXMLDecimalSep, const TqmExtent *ADefaultExtent)
{
    Q_UNUSED(XMLDocument);
    const QDomElement e = XMLFindChildNode(ParentNode, NodeName);
    if (e.isNull()) {
        // A missing node takes the default extent when there is one; otherwise the present values
        // stay.
        if (ADefaultExtent)
            Assign(ADefaultExtent);
        return;
    }
    // Read all six first so a bad number leaves the extent as it was.
    const double minX = XMLReadFloat(e, QStringLiteral("MinX"), FMinX, AXMLDecimalSep);
    // The present member is passed as the fallback, so a node that lacks one of the numbers keeps
    // the old value for it.
    const double maxX = XMLReadFloat(e, QStringLiteral("MaxX"), FMaxX, AXMLDecimalSep);
    const double minY = XMLReadFloat(e, QStringLiteral("MinY"), FMinY, AXMLDecimalSep);
    const double maxY = XMLReadFloat(e, QStringLiteral("MaxY"), FMaxY, AXMLDecimalSep);
    const double minZ = XMLReadFloat(e, QStringLiteral("MinZ"), FMinZ, AXMLDecimalSep);
    const double maxZ = XMLReadFloat(e, QStringLiteral("MaxZ"), FMaxZ, AXMLDecimalSep);
    *this = TqmExtent(minX, maxX, minY, maxY, minZ, maxZ);
}

QString TqmExtent::GetCSVLineXYZ(QChar ADelimiter) const
{
    // The first value is written ahead of the loop so that no delimiter stands at either end.
    // Unlike SaveCSV, no decimal separator is passed here.
    QString s = FloatToStrGeneral(FMinX);
    for (double v : {FMaxX, FMinY, FMaxY, FMinZ, FMaxZ}) {
        s += ADelimiter;
        s += FloatToStrGeneral(v);
    }
    return s;
}

void TqmExtent::MinMaxInit2D()
{
    // The inverted range lets the first ExpandToContain replace both ends. Z starts at 0 and not
    // inverted, so a later expansion keeps 0 inside the Z range.
    FMinX = FMinY = 1e100;
    FMaxX = FMaxY = -1e100;
    FMinZ = FMaxZ = 0;
}

void TqmExtent::MinMaxInit3D()
{
    FMinX = FMinY = FMinZ = 1e100;
    FMaxX = FMaxY = FMaxZ = -1e100;
}

void TqmExtent::ExpandToContain(const TqmExtent *AExtent)
{
    if (!AExtent)
        return;
    // An extent still at its inverted start values changes nothing here, as 1e100 never wins a
    // minimum nor -1e100 a maximum against ordinary coordinates.
    FMinX = std::min(FMinX, AExtent->FMinX);
    FMaxX = std::max(FMaxX, AExtent->FMaxX);
    FMinY = std::min(FMinY, AExtent->FMinY);
    FMaxY = std::max(FMaxY, AExtent->FMaxY);
    FMinZ = std::min(FMinZ, AExtent->FMinZ);
    FMaxZ = std::max(FMaxZ, AExtent->FMaxZ);
}

void TqmExtent::MinMaxFinalize2D()
{
    // To be called after the last expansion. An extent that was never filled becomes all zero, so
    // the 1e100 start values do not reach later sums.
    if (!Populated2D())
        Clear();
}

void TqmExtent::MinMaxFinalize3D()
{
    if (!Populated3D())
        Clear();
}

bool TqmExtent::MinMaxOK2D() const
{
    // Tells whether each start value has been replaced; the exact comparison works because the
    // same literals were assigned. Ask before finalizing, since a zeroed extent passes this test
    // too.
    return FMinX != 1e100 && FMaxX != -1e100 && FMinY != 1e100 && FMaxY != -1e100;
}

bool TqmExtent::MinMaxOK3D() const
{
    return MinMaxOK2D() && FMinZ != 1e100 && FMaxZ != -1e100;
}

void TqmExtent::AddBuffer(double ABufferX, double ABufferY)
{
    // The buffer is added on both sides, so 0..10 with a buffer of 2 becomes -2..12, four wider. A
    // negative buffer shrinks the box and can invert it.
    FMinX -= ABufferX;
    FMaxX += ABufferX;
    FMinY -= ABufferY;
    FMaxY += ABufferY;
}

void TqmExtent::AddBuffer(double ABufferX, double ABufferY, double ABufferZ)
{
    AddBuffer(ABufferX, ABufferY);
    FMinZ -= ABufferZ;
    FMaxZ += ABufferZ;
}

void TqmExtent::ExpandToBoundingSquare()
{
    // The lower left corner stays and only the shorter side grows: 0..10 by 0..4 becomes 0..10 by
    // 0..10. The result is not centred on the old box.
    if (Width() > Height())
        FMaxY = FMinY + Width();
    else if (Height() > Width())
        FMaxX = FMinX + Height();
}

namespace {
// Multiples of r below (floor) or above (ceil) v. A quotient within a
// billionth of a whole number counts as that number, so 0.3 / 0.1 stays 3.
double snapDown(double v, double r)
{
    // For v = 7.3 and r = 2 the quotient is 3.65, too far from 4 to count as whole, so it is
    // floored to 3 and gives 6; snapUp gives 8. r must not be zero.
    const double q = v / r;
    const double n = std::round(q);
    return (std::fabs(q - n) < 1e-9 ? n : std::floor(q)) * r;
}
double snapUp(double v, double r)
{
    const double q = v / r;
    const double n = std::round(q);
    return (std::fabs(q - n) < 1e-9 ? n : std::ceil(q)) * r;
}
} // namespace

void TqmExtent::RoundExtent2D(double ARoundValue)
{
    // An axis is rounded only when the step is smaller than its side: with step 5, 3..17 becomes
    // 0..20 but 3..6 stays. X and Y are decided separately.
    if (ARoundValue < Width()) {
        FMinX = snapDown(FMinX, ARoundValue);
        FMaxX = snapUp(FMaxX, ARoundValue);
    }
    if (ARoundValue < Height()) {
        FMinY = snapDown(FMinY, ARoundValue);
        FMaxY = snapUp(FMaxY, ARoundValue);
    }
}

bool TqmExtent::RoundExtent3D(double ARoundValueX, double ARoundValueY, double ARoundValueZ)
{
    // There is no size test here, so with step 5 a side of 3..6 becomes 0..10. The steps must not
    // be zero, as the snap functions divide by them.
    FMinX = snapDown(FMinX, ARoundValueX);
    FMaxX = snapUp(FMaxX, ARoundValueX);
    FMinY = snapDown(FMinY, ARoundValueY);
    FMaxY = snapUp(FMaxY, ARoundValueY);
    FMinZ = snapDown(FMinZ, ARoundValueZ);
    FMaxZ = snapUp(FMaxZ, ARoundValueZ);
    return true;
}

bool TqmExtent::PointWithin(double AX, double AY, bool AExcludeOnMax) const
{
    // Leaving out the upper border lets adjoining boxes share an edge without both claiming a
    // point: X = 10 belongs to 10..20 and not to 0..10.
    if (AExcludeOnMax)
        return FMinX <= AX && AX < FMaxX && FMinY <= AY && AY < FMaxY;
    return FMinX <= AX && AX <= FMaxX && FMinY <= AY && AY <= FMaxY;
}

bool TqmExtent::PointWithin(double AX, double AY, double AZ, bool AExcludeOnMax) const
{
    if (!PointWithin(AX, AY, AExcludeOnMax))
        return false;
    if (AExcludeOnMax)
        return FMinZ <= AZ && AZ < FMaxZ;
    return FMinZ <= AZ && AZ <= FMaxZ;
}

bool TqmExtent::ExtentWithin2D(const TqmExtent *O) const
{
    // O is the inner box. Shared borders are allowed, so an extent lies within itself.
    return O && O->FMinX >= FMinX && O->FMaxX <= FMaxX && O->FMinY >= FMinY && O->FMaxY <= FMaxY;
}

bool TqmExtent::ExtentWithin3D(const TqmExtent *O) const
{
    return ExtentWithin2D(O) && O->FMinZ >= FMinZ && O->FMaxZ <= FMaxZ;
}

bool TqmExtent::Overlaps2D(const TqmExtent *O) const
{
    if (!O)
        return false;
    // The common width and height must be above zero, so boxes that only touch do not overlap:
    // 0..10 and 10..20 give 10 - 10 = 0.
    return std::min(FMaxX, O->FMaxX) - std::max(FMinX, O->FMinX) > 0
           && std::min(FMaxY, O->FMaxY) - std::max(FMinY, O->FMinY) > 0;
}

bool TqmExtent::Overlaps3D(const TqmExtent *O) const
{
    return Overlaps2D(O) && std::min(FMaxZ, O->FMaxZ) - std::max(FMinZ, O->FMinZ) > 0;
}

void TqmExtent::GetOverlapExtent2D(const TqmExtent *O, TqmExtent *R) const
{
    if (!O || !R)
        return;
    // Boxes that lie apart give an inverted R, which the caller has to test. Each member of R
    // depends only on the same member of the inputs, so R may be one of them. Z is left alone.
    R->FMinX = std::max(FMinX, O->FMinX);
    R->FMinY = std::max(FMinY, O->FMinY);
    R->FMaxX = std::min(FMaxX, O->FMaxX);
    R->FMaxY = std::min(FMaxY, O->FMaxY);
}

void TqmExtent::GetOverlapExtent3D(const TqmExtent *O, TqmExtent *R) const
{
    if (!O || !R)
        return;
    GetOverlapExtent2D(O, R);
    R->FMinZ = std::max(FMinZ, O->FMinZ);
    R->FMaxZ = std::min(FMaxZ, O->FMaxZ);
}

void TqmExtent::GetOverlapExtent2D(const TqmExtent *O, TqmExtent *R, TekExtentOverlapType &T) const
{
    // Set first so that each early return reports no overlap. R may already have been written by
    // then, so T is what tells whether R counts.
    T = TekExtentOverlapType::eotNone;
    if (!O || !R || !Populated2D() || !O->Populated2D())
        return;
    GetOverlapExtent2D(O, R);
    if (!R->Populated2D())
        return;
    // The members are compared after R is written, so R must be an object other than this and O.
    if (O->FMinX == FMinX && O->FMaxX == FMaxX && O->FMinY == FMinY && O->FMaxY == FMaxY)
        T = TekExtentOverlapType::eotIdentical;
    else if (O->FMinX > FMinX && O->FMaxX < FMaxX && O->FMinY > FMinY && O->FMaxY < FMaxY)
        T = TekExtentOverlapType::eotFullInside;
    else if (O->FMinX < FMinX && O->FMaxX > FMaxX && O->FMinY < FMinY && O->FMaxY > FMaxY)
        T = TekExtentOverlapType::eotFullOutside;
    else
        T = TekExtentOverlapType::eotPartlyOverlap;
}

void TqmExtent::GetOverlapExtent3D(const TqmExtent *O, TqmExtent *R, TekExtentOverlapType &T) const
{
    T = TekExtentOverlapType::eotNone;
    if (!O || !R || !Populated3D() || !O->Populated3D())
        return;
    GetOverlapExtent3D(O, R);
    if (!R->Populated3D())
        return;
    // The names are seen from this extent: eotFullInside means O lies inside it. The tests are
    // strict on all six sides, so a box inside that shares one face is only a partial overlap.
    if (O->FMinX == FMinX && O->FMaxX == FMaxX && O->FMinY == FMinY && O->FMaxY == FMaxY && O->FMinZ == FMinZ
        && O->FMaxZ == FMaxZ)
        T = TekExtentOverlapType::eotIdentical;
    else if (O->FMinX > FMinX && O->FMaxX < FMaxX && O->FMinY > FMinY && O->FMaxY < FMaxY && O->FMinZ > FMinZ
             && O->FMaxZ < FMaxZ)
        T = TekExtentOverlapType::eotFullInside;
    else if (O->FMinX < FMinX && O->FMaxX > FMaxX && O->FMinY < FMinY && O->FMaxY > FMaxY && O->FMinZ < FMinZ
             && O->FMaxZ > FMaxZ)
        T = TekExtentOverlapType::eotFullOutside;
    else
        T = TekExtentOverlapType::eotPartlyOverlap;
}

bool TqmExtent::IdenticalTo2D(const TqmExtent *O, double ATolerance) const
{
    if (!O)
        return false;
    // Zero needs its own branch, because the strict comparison below would reject even equal
    // values.
    if (ATolerance == 0)
        return FMinX == O->FMinX && FMaxX == O->FMaxX && FMinY == O->FMinY && FMaxY == O->FMaxY;
    return std::fabs(FMinX - O->FMinX) < ATolerance && std::fabs(FMaxX - O->FMaxX) < ATolerance
           && std::fabs(FMinY - O->FMinY) < ATolerance && std::fabs(FMaxY - O->FMaxY) < ATolerance;
}

bool TqmExtent::IdenticalTo3D(const TqmExtent *O) const
{
    return IdenticalTo3D(O, 0, 0, 0);
}

bool TqmExtent::IdenticalTo3D(const TqmExtent *O, double TX, double TY, double TZ) const
{
    if (!O)
        return false;
    if (TX == 0 && TY == 0 && TZ == 0)
        return FMinX == O->FMinX && FMaxX == O->FMaxX && FMinY == O->FMinY && FMaxY == O->FMaxY && FMinZ == O->FMinZ
               && FMaxZ == O->FMaxZ;
    // A difference equal to the tolerance still passes here, unlike in IdenticalTo2D. X, Y and Z
    // have separate tolerances.
    return std::fabs(FMinX - O->FMinX) <= TX && std::fabs(FMaxX - O->FMaxX) <= TX && std::fabs(FMinY - O->FMinY) <= TY
           && std::fabs(FMaxY - O->FMaxY) <= TY && std::fabs(FMinZ - O->FMinZ) <= TZ
           && std::fabs(FMaxZ - O->FMaxZ) <= TZ;
}

bool TqmExtent::Intersects(const float APlaneNormal[3], float APlaneD) const
{
    const float mins[3] = {float(FMinX), float(FMinY), float(FMinZ)};
    const float maxs[3] = {float(FMaxX), float(FMaxY), float(FMaxZ)};
    float nearD = APlaneD, farD = APlaneD;
    for (int i = 0; i < 3; ++i) {
        const float n = APlaneNormal[i];
        // Picks per axis the side that makes the plane equation smallest, and farV the side that
        // makes it largest, so two corners stand for all eight.
        const float nearV = n > 0 ? mins[i] : maxs[i];
        const float farV = n > 0 ? maxs[i] : mins[i];
        nearD += n * nearV;
        farD += n * farV;
    }
    // Even the smallest value is positive, so the whole box lies on the positive side. With normal
    // (1,0,0) and X from 0 to 10, a D of 5 gives 5 and no hit, while -5 gives -5 and 5 and the
    // plane cuts the box.
    if (nearD > 0)
        return false;
    // A negative largest value puts the box wholly on the other side. Zero counts as a hit, so
    // touching is enough.
    return farD >= 0;
}

bool TqmExtent::Intersects(const TqmLineXY &ALine) const
{
    // The borders run round the box and close at the first corner. The answer rests on these four
    // segments, and the crossing point itself is not used.
    const TqmLineXY borders[4] = {
        {{FMinX, FMinY}, {FMaxX, FMinY}},
        {{FMaxX, FMinY}, {FMaxX, FMaxY}},
        {{FMaxX, FMaxY}, {FMinX, FMaxY}},
        {{FMinX, FMaxY}, {FMinX, FMinY}},
    };
    for (const TqmLineXY &b : borders) {
        double x, y;
        bool hit = false;
        SegmentIntersection(ALine, b, true, true, x, y, hit);
        if (hit)
            return true;
    }
    return false;
}

bool TqmExtent::Intersects(double ACylinderX, double ACylinderY, double AMinZ, double AMaxZ, double ARadius) const
{
    Q_UNUSED(AMinZ);
    Q_UNUSED(AMaxZ);
    // A centre inside the box is a hit at once, which covers a small circle that stays clear of
    // all borders.
    if (PointWithin(ACylinderX, ACylinderY, false))
        return true;
    const TCoordDblXY c{ACylinderX, ACylinderY};
    // The first corner is repeated so that corners[i + 1] exists for the fourth side.
    const TCoordDblXY corners[5] = {{FMinX, FMinY}, {FMaxX, FMinY}, {FMaxX, FMaxY}, {FMinX, FMaxY}, {FMinX, FMinY}};
    // The comparison is strict, so a circle that just touches a side from outside is no hit.
    for (int i = 0; i < 4; ++i)
        if (DistanceToSegment(c, corners[i], corners[i + 1]) < ARadius)
            return true;
    return false;
}

void TqmExtent::GetOffsetExtent(TqmExtent *AOffsetExtent, TqmCubeTopology ACubeTopology) const
{
    if (!AOffsetExtent)
        return;
    *AOffsetExtent = *this;
    using C = TqmCubeTopology;
    bool west = false, east = false, north = false, south = false, up = false, down = false;
    // The position is split into single directions so that edge and corner neighbours are made of
    // one move per axis. The centre sets none and gives a plain copy.
    switch (ACubeTopology) {
    case C::ctoCenter: break;
    case C::ctoWest: west = true; break;
    case C::ctoNorth: north = true; break;
    case C::ctoEast: east = true; break;
    case C::ctoSouth: south = true; break;
    case C::ctoUp: up = true; break;
    case C::ctoDown: down = true; break;
    case C::ctoNorthWest: north = west = true; break;
    case C::ctoNorthEast: north = east = true; break;
    case C::ctoSouthEast: south = east = true; break;
    case C::ctoSouthWest: south = west = true; break;
    case C::ctoUpWest: up = west = true; break;
    case C::ctoUpNorth: up = north = true; break;
    case C::ctoUpEast: up = east = true; break;
    case C::ctoUpSouth: up = south = true; break;
    case C::ctoDownWest: down = west = true; break;
    case C::ctoDownNorth: down = north = true; break;
    case C::ctoDownEast: down = east = true; break;
    case C::ctoDownSouth: down = south = true; break;
    case C::ctoUpNorthWest: up = north = west = true; break;
    case C::ctoUpNorthEast: up = north = east = true; break;
    case C::ctoUpSouthEast: up = south = east = true; break;
    case C::ctoUpSouthWest: up = south = west = true; break;
    case C::ctoDownNorthWest: down = north = west = true; break;
    case C::ctoDownNorthEast: down = north = east = true; break;
    case C::ctoDownSouthEast: down = south = east = true; break;
    case C::ctoDownSouthWest: down = south = west = true; break;
    }
    // The shift is the box's own size, so the result adjoins this extent. For X 0..10 and Z 0..5,
    // ctoUpWest gives X -10..0 and Z 5..10. North is towards larger Y and up towards larger Z.
    if (west)
        AOffsetExtent->MoveX(-Width());
    if (east)
        AOffsetExtent->MoveX(Width());
    if (north)
        AOffsetExtent->MoveY(Height());
    if (south)
        AOffsetExtent->MoveY(-Height());
    if (up)
        AOffsetExtent->MoveZ(Depth());
    if (down)
        AOffsetExtent->MoveZ(-Depth());
}

// ================================================================ TqmExtentHistory

int TqmExtentHistory::Add(TqmExtent *AExtent)
{
    // The base class is named because a plain Add would call this method again.
    const int index = TqmObjectList<TqmExtent>::Add(AExtent);
    // The oldest extents go first. The second test ends the loop on an empty list even if
    // FMaxCount is negative.
    while (Count() > FMaxCount && Count() > 0)
        Delete(0);
    // The newest extent becomes the current one, wherever the position stood before.
    FHistoryIndex = Count() - 1;
    return index;
}

TqmExtent *TqmExtentHistory::AddNew(double AMinX, double AMaxX, double AMinY, double AMaxY)
{
    auto *e = new TqmExtent(AMinX, AMaxX, AMinY, AMaxY, 0, 0);
    Add(e);
    return e;
}

void TqmExtentHistory::Clear()
{
    ClearItems();
    // -1 means there is no current extent, the same value Add computes for an empty list.
    FHistoryIndex = -1;
}

TqmExtent *TqmExtentHistory::GetBackExtent()
{
    // Checked before the index moves, so a refused call leaves the position as it was.
    if (!BackEnabled())
        throw EListError::IndexOutOfBounds(FHistoryIndex - 1);
    --FHistoryIndex;
    return GetItem(FHistoryIndex);
}

TqmExtent *TqmExtentHistory::GetForwardExtent()
{
    if (!ForwardEnabled())
        throw EListError::IndexOutOfBounds(FHistoryIndex + 1);
    ++FHistoryIndex;
    return GetItem(FHistoryIndex);
}

// ================================================================ TqmIntervals

TqmInterval *TqmIntervals::AddNew(double AValue1, double AValue2, int AInt)
{
    auto *i = new TqmInterval();
    i->SetValue1(AValue1);
    i->SetValue2(AValue2);
    i->SetInt(AInt);
    Add(i);
    return i;
}

int TqmIntervals::GetInt(double AValue, int ABlankValue) const
{
    // The upper end is excluded, so with 0..5 and 5..10 the value 5 belongs to the second
    // interval. Where intervals overlap the first in list order wins; a value in a gap gets
    // ABlankValue.
    for (const TqmInterval *i : *this)
        if (i->Value1() <= AValue && AValue < i->Value2())
            return i->Int();
    return ABlankValue;
}

// ================================================================ TqmValueStatistics

TqmValueStatistics::TqmValueStatistics() : FKey(QUuid::createUuid().toString(QUuid::WithBraces).toUpper())
{
    // Clear does not touch FKey, so the object keeps the key made here however often it is
    // refilled.
    Clear();
}

void TqmValueStatistics::Clear()
{
    // Clear also marks the statistics valid, so code that wants them invalid must set FValid after
    // calling it.
    FValid = true;
    FSum = FSumSquare = FMin = FMax = 0;
    FCount = 0;
}

void TqmValueStatistics::AddValues(const TqmCoords *ACoords)
{
    // Each call starts over, so values from an earlier list are not mixed in, and a null list
    // leaves empty but valid statistics.
    Clear();
    if (!ACoords)
        return;
    for (const TqmCoord *c : *ACoords)
        AddValue(c->Value());
}

void TqmValueStatistics::UpdateValue(double ANewValue, double AOldValue)
{
    // Running sums cannot tell the next smallest or largest value once an extreme is replaced or
    // passed. The statistics are then emptied and marked invalid until they are filled again. With
    // 2, 5 and 9, changing 9 to 7 does this.
    if (FCount > 1 && (ANewValue < FMin || ANewValue > FMax || AOldValue == FMin || AOldValue == FMax)) {
        Clear();
        FValid = false;
        return;
    }
    // One value takes the place of another, so FCount stays. With 2, 5 and 9, changing 5 to 6
    // moves the sum from 16 to 17 and the squares from 110 to 121.
    FSum = FSum - AOldValue + ANewValue;
    FSumSquare = FSumSquare - AOldValue * AOldValue + ANewValue * ANewValue;
}

void TqmValueStatistics::SetValid(bool AValue)
{
    // Only the step from valid to invalid empties the totals. Setting the flag back to true does
    // not bring them back.
    if (FValid && !AValue)
        Clear();
    FValid = AValue;
}

double TqmValueStatistics::Mean() const
{
    return FCount <= 0 ? 0.0 : FSum / FCount;
}

double TqmValueStatistics::Variance() const
{
    if (FCount < 2)
        return 0.0;
    // Sample variance from the running totals, dividing by n - 1, hence the guard above. For 2, 5
    // and 9 it is (110 - 256 / 3) / 2, about 12.33.
    return (FSumSquare - FSum * FSum / FCount) / (FCount - 1);
}

double TqmValueStatistics::StdDev() const
{
    if (FCount < 2)
        return 0.0;
    const double v = Variance();
    // For nearly equal values rounding can make the variance slightly negative; that gives 0 here
    // and not NaN.
    return v > 0 ? std::sqrt(v) : 0.0;
}

// ================================================================ TqmFieldDefs

TqmFieldDef *TqmFieldDefs::AddNew(const QString &AFieldName, TFieldType AFieldType, TFieldTypeSet AFieldTypeSet)
{
    // The definition is filled in before Add, so the list does not receive a half-set one.
    auto *d = new TqmFieldDef();
    d->SetFieldName(AFieldName);
    d->SetFieldType(AFieldType);
    d->SetFieldTypeSet(AFieldTypeSet);
    Add(d);
    return d;
}
