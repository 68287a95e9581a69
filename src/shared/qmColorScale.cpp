/*
 * Turns a number into a colour by looking it up in a list of nodes, each a value with a colour,
 * and edits, compares and stores such lists. TqmColorNodes owns the nodes and keeps them in the
 * order given; TqmColorScale adds a name and flags and works directly on the list's items.
 * GetColor needs ascending values, and adding, moving or loading nodes does not sort them, so Sort
 * must follow when the order is not certain. The settings and XML forms both hold a node count and
 * numbered pairs of colour and value.
 */
#include "qmColorScale.h"
#include "kvLog.h"
#include "kvErrors.h"

#include "kvSettings.h"
#include "qmXMLUtils.h"

#include <QDomDocument>
#include <QDomElement>

#include <algorithm>
#include <cmath>
#include <stdexcept>

// ---------------------------------------------------------------- nodes

TqmColorNode *TqmColorNodes::GetItem(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError::IndexOutOfBounds(qsizetype(index));
    return FItems[static_cast<size_t>(index)].get();
}

// The list takes ownership and deletes the node later, so the node must come from new and must not
// already be in a list.
int TqmColorNodes::Add(TqmColorNode *node)
{
    FItems.emplace_back(node);
    return Count() - 1;
}

void TqmColorNodes::Insert(int index, TqmColorNode *node)
{
    // An index equal to Count() is allowed here, unlike in GetItem, and appends the node.
    if (index < 0 || index > Count())
        throw EListError::IndexOutOfBounds(qsizetype(index));
    FItems.emplace(FItems.begin() + index, node);
}

TqmColorNode *TqmColorNodes::Extract(TqmColorNode *node)
{
    const int i = IndexOf(node);
    if (i < 0)
        return nullptr;
    // Ownership passes to the caller. Without the release, the erase below would delete the node
    // that is about to be returned.
    TqmColorNode *released = FItems[static_cast<size_t>(i)].release();
    FItems.erase(FItems.begin() + i);
    return released;
}

// Unlike Extract, this destroys the node, so the caller's pointer is dead afterwards. The result
// is the index it had, or -1 if it was not in the list.
int TqmColorNodes::Remove(TqmColorNode *node)
{
    const int i = IndexOf(node);
    if (i >= 0)
        FItems.erase(FItems.begin() + i);
    return i;
}

// Compares addresses, not values: an equal node at another address is not found.
int TqmColorNodes::IndexOf(const TqmColorNode *node) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == node)
            return static_cast<int>(i);
    return -1;
}

TqmColorNode *TqmColorNodes::AddNew(double value, TColor color)
{
    auto *node = new TqmColorNode(value, color);
    Add(node);
    return node;
}

void TqmColorNodes::Delete(int index)
{
    // Called for its range check alone; a bad index throws before anything is erased.
    GetItem(index);
    FItems.erase(FItems.begin() + index);
}

// toIndex is the node's final position, counted after it was taken out: with A B C D, Move(0, 2)
// gives B C A D. Both indexes are checked first, so a throw leaves the list untouched.
void TqmColorNodes::Move(int fromIndex, int toIndex)
{
    if (fromIndex == toIndex)
        return;
    GetItem(fromIndex);
    GetItem(toIndex);
    std::unique_ptr<TqmColorNode> node = std::move(FItems[static_cast<size_t>(fromIndex)]);
    FItems.erase(FItems.begin() + fromIndex);
    FItems.insert(FItems.begin() + toIndex, std::move(node));
}

// ---------------------------------------------------------------- scale

TColor TqmColorScale::GetColor(double x) const noexcept
{
    // NaN would fail both end tests below and reach the search, so it gets 0, as an empty list
    // does.
    if (std::isnan(x))
        return 0;
    const auto &items = FColorNodes.FItems;
    const int count = static_cast<int>(items.size());
    if (count == 0)
        return 0;
    const TqmColorNode *first = items.front().get();
    const TqmColorNode *last = items.back().get();
    // Values at or beyond the ends take the end colour; nothing is extrapolated.
    if (x <= first->FValue)
        return first->FColor;
    if (x >= last->FValue)
        return last->FColor;

    // Narrow the search by bisection to a window of fewer than 5 nodes.
    int lo = 0;
    int hi = count - 1;
    // With ascending nodes, x stays at or above the value at lo and below the value at hi. For
    // values 0 to 10 in steps of 1 and x = 6.3, lo moves to 5, then hi to 7, and the scan below
    // picks node 6.
    while (hi - lo >= 5) {
        const int mid = lo + (hi - lo) / 2;
        const double v = items[static_cast<size_t>(mid)]->FValue;
        if (x >= v)
            lo = mid;
        else if (v > x)
            hi = mid;
        else
            break; // unordered node values (NaN): keep the window
    }
    // Nearest node in the window; the first of equally near nodes wins.
    double best = 1e100;
    int n = lo;
    for (int i = lo; i <= hi; ++i) {
        const double d = std::fabs(x - items[static_cast<size_t>(i)]->FValue);
        if (d < best) {
            best = d;
            n = i;
        }
    }
    int lowerIndex;
    int upperIndex;
    // The nearest node may lie on either side of x, and its value decides which neighbour
    // completes the pair. With values 0, 10, 20 and x = 14 the nearest is 10, below x, so the pair
    // is 10 and 20; for x = 17 the nearest is 20, and the pair is the same.
    if (items[static_cast<size_t>(n)]->FValue >= x) {
        lowerIndex = n - 1;
        upperIndex = n;
    } else {
        lowerIndex = n;
        upperIndex = n + 1;
    }
    // Only possible with nodes out of order; stay inside the list.
    lowerIndex = std::clamp(lowerIndex, 0, count - 1);
    upperIndex = std::clamp(upperIndex, 0, count - 1);
    const TqmColorNode *lower = items[static_cast<size_t>(lowerIndex)].get();
    const TqmColorNode *upper = items[static_cast<size_t>(upperIndex)].get();

    if (FDiscrete)
        return lower->FColor;

    const double span = upper->FValue - lower->FValue;
    // Two nodes of equal value would divide by zero; a = 0 gives the lower node's colour.
    const double a = (span == 0.0) ? 0.0 : (x - lower->FValue) / span;
    auto blend = [a](int lc, int uc) -> std::uint32_t {
        const double c = static_cast<double>(uc - lc) * a + static_cast<double>(lc);
        // Nodes out of order can put c beyond every integer (or make it not a
        // number), where the conversion below is undefined.
        if (!(std::fabs(c) < 9.0e18))
            return 0u;
        // The fraction is cut, not rounded: from 100 to 201 at a = 0.5, c is 150.5 and the channel
        // 150.
        return static_cast<std::uint32_t>(static_cast<std::int64_t>(std::trunc(c))) & 0xFFu;
    };
    const std::uint32_t r = blend(lower->FRed, upper->FRed);
    const std::uint32_t g = blend(lower->FGreen, upper->FGreen);
    const std::uint32_t b = blend(lower->FBlue, upper->FBlue);
    return static_cast<TColor>(r | (g << 8) | (b << 16));
}

void TqmColorScale::Assign(const TqmColorScale *source)
{
    // Assigning a scale to itself would clear the very nodes that are to be copied.
    if (source == nullptr || source == this)
        return;
    FDiscrete = source->FDiscrete;
    FLogarithmic = source->FLogarithmic;
    FShowLog = source->FShowLog;
    FName = source->FName;
    FColorNodes.Clear();
    // New nodes are made, so the two scales share none. FOnUpdate is neither copied nor called.
    for (const auto &node : source->FColorNodes.FItems)
        FColorNodes.AddNew(node->FValue, node->FColor);
}

void TqmColorScale::Sort()
{
    // Insertion sort: stable, and safe with values that do not compare.
    auto &items = FColorNodes.FItems;
    for (size_t i = 1; i < items.size(); ++i) {
        size_t j = i;
        // Only a strictly greater value moves, which keeps nodes of equal value in their order.
        while (j > 0 && items[j - 1]->FValue > items[j]->FValue) {
            std::swap(items[j - 1], items[j]);
            --j;
        }
    }
}

void TqmColorScale::Flip()
{
    auto &items = FColorNodes.FItems;
    // The colours are copied first, because writing them in place would overwrite those still
    // needed for the other half. The values stay where they are.
    std::vector<TColor> colors;
    colors.reserve(items.size());
    for (const auto &node : items)
        colors.push_back(node->FColor);
    const size_t n = items.size();
    // Writing FColor alone would leave FRed, FGreen and FBlue, which GetColor blends, at the old
    // colour.
    for (size_t i = 0; i < n; ++i)
        items[i]->SetColor(colors[n - 1 - i]);
}

void TqmColorScale::FitToMinMax(double minValue, double maxValue)
{
    auto &items = FColorNodes.FItems;
    const size_t n = items.size();
    if (n == 0)
        return;
    // A single node has no interval, and the step below would divide by zero.
    if (n == 1) {
        items[0]->FValue = minValue;
        return;
    }
    // Spreads the nodes evenly whatever their spacing was: 5 nodes over 0 to 10 get 0, 2.5, 5, 7.5
    // and 10.
    const double step = (maxValue - minValue) / static_cast<double>(n - 1);
    for (size_t i = 0; i < n; ++i)
        items[i]->FValue = minValue + static_cast<double>(i) * step;
}

void TqmColorScale::InitGrayScale(double minValue, double maxValue, int nodeCount)
{
    // Cleared before the arguments are checked, so fewer than two nodes or a range that does not
    // rise leaves an empty scale.
    FColorNodes.Clear();
    FName = QStringLiteral("Gray Scale");
    if (nodeCount < 2)
        return;
    const double step = (maxValue - minValue) / static_cast<double>(nodeCount - 1);
    if (!(step > 0.0))
        return;
    // Grey increment: 255 / (n - 1) to the nearest integer, halves to even.
    const int inc = static_cast<int>(std::nearbyint(255.0 / static_cast<double>(nodeCount - 1)));
    int grey = 0;
    double v = minValue;
    for (int i = 0; i < nodeCount; ++i) {
        // 65793 is 1 + 256 + 65536, which puts the same grey in all three channels. Three nodes
        // give an increment of 128 and greys 0, 128 and 255, the last one capped.
        FColorNodes.AddNew(v, static_cast<TColor>(grey * 65793));
        v += step;
        grey = std::min(grey + inc, 255);
    }
}

bool TqmColorScale::IdenticalTo(const TqmColorScale *other) const
{
    if (other == nullptr)
        return false;
    const auto &a = FColorNodes.FItems;
    const auto &b = other->FColorNodes.FItems;
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i]->FColor != b[i]->FColor)
            return false;
        // Written as a negated test so that a NaN difference counts as unequal. Name and flags are
        // not compared.
        if (!(std::fabs(a[i]->FValue - b[i]->FValue) <= 0.01))
            return false;
    }
    return true;
}

void TqmColorScale::FireUpdate()
{
    if (FOnUpdate)
        FOnUpdate(this);
}

// Takes the first node, which is the smallest only in ascending order; an empty scale gives 0.0.
double TqmColorScale::MinValue() const noexcept
{
    const TqmColorNode *node = FColorNodes.First();
    return node ? node->FValue : 0.0;
}

double TqmColorScale::MaxValue() const noexcept
{
    const TqmColorNode *node = FColorNodes.Last();
    return node ? node->FValue : 0.0;
}

// ---------------------------------------------------------------- registry form

void TqmColorNodes::SaveColorsRegistry(const QString &keyName) const
{
    kv::SettingsStore store;
    if (!store.OpenKey(keyName, true))
        return;
    store.WriteInteger(QStringLiteral("ColorCount"), Count());
    for (int i = 0; i < Count(); ++i) {
        const TqmColorNode *node = FItems[static_cast<size_t>(i)].get();
        try {
            store.WriteFloat(QStringLiteral("Color%1Value").arg(i), node->Value());
            store.WriteInteger(QStringLiteral("Color%1").arg(i), node->Color());
        } catch (const std::exception &) {
            LogCaught(QStringLiteral("TqmColorNodes"), QStringLiteral("SaveColorsRegistry"));
            // a node that cannot be written is skipped
        }
    }
    store.CloseKey();
}

void TqmColorNodes::LoadColorsRegistry(const QString &keyName, int count)
{
    kv::SettingsStore store;
    if (!store.OpenKey(keyName, false))
        return;
    // All entries are checked before Clear(), so an incomplete set leaves the present nodes alone.
    // The count comes from the caller; the stored ColorCount is not read here.
    for (int i = 0; i < count; ++i) {
        if (!store.ValueExists(QStringLiteral("Color%1Value").arg(i))
            || !store.ValueExists(QStringLiteral("Color%1").arg(i))) {
            store.CloseKey();
            return;
        }
    }
    Clear();
    for (int i = 0; i < count; ++i) {
        double value = 0.0;
        TColor color = 0;
        try {
            value = store.ReadFloat(QStringLiteral("Color%1Value").arg(i));
        } catch (const std::exception &) {
            LogCaught(QStringLiteral("TqmColorNodes"), QStringLiteral("LoadColorsRegistry"));
            value = 0.0;
        }
        // Value and colour are read separately, so that a failure in one replaces only that one
        // with 0.
        try {
            color = store.ReadInteger(QStringLiteral("Color%1").arg(i));
        } catch (const std::exception &) {
            LogCaught(QStringLiteral("TqmColorNodes"), QStringLiteral("LoadColorsRegistry"));
            color = 0;
        }
        AddNew(value, color);
    }
    store.CloseKey();
}

// ---------------------------------------------------------------- XML form

void TqmColorScale::SaveXML(QDomDocument &doc, QDomElement &parent, const QString &nodeName) const
{
    if (parent.isNull())
        return;
    QDomElement node = doc.createElement(nodeName);
    // Appends without looking for an element of that name, so saving twice under one parent gives
    // two.
    parent.appendChild(node);
    XMLWriteString(node, QStringLiteral("Name"), FName);
    XMLWriteBool(node, QStringLiteral("Discrete"), FDiscrete);
    XMLWriteBool(node, QStringLiteral("Logarithmic"), FLogarithmic);
    XMLWriteBool(node, QStringLiteral("ShowLog"), FShowLog);
    XMLWriteInteger(node, QStringLiteral("ColorCount"), FColorNodes.Count());
    for (int i = 0; i < FColorNodes.Count(); ++i) {
        const TqmColorNode *n = FColorNodes.FItems[static_cast<size_t>(i)].get();
        XMLWriteInteger(node, QStringLiteral("CSColor%1").arg(i), n->Color());
        XMLWriteFloatDecimals(node, QStringLiteral("CSValue%1").arg(i), n->Value(), 5);
    }
}

void TqmColorScale::LoadXML(const QDomDocument &, const QDomElement &parent, const QString &nodeName, QChar decimalSep)
{
    const QDomElement node = XMLFindChildNode(parent, nodeName);
    if (node.isNull())
        return;
    // Everything is read first, so that a value that does not convert leaves
    // the scale as it was.
    const QString name = XMLReadString(node, QStringLiteral("Name"), QString());
    const bool discrete = XMLReadBool(node, QStringLiteral("Discrete"), FDiscrete);
    const bool logarithmic = XMLReadBool(node, QStringLiteral("Logarithmic"), FLogarithmic);
    const bool showLog = XMLReadBool(node, QStringLiteral("ShowLog"), FShowLog);
    int count = XMLReadInteger(node, QStringLiteral("ColorCount"), 0);
    if (count > 0) {
        // A stored node takes two elements of its own: a count beyond what
        // the document holds comes from a damaged or hostile file.
        int children = 0;
        // Counting stops at count, and the result is only an upper limit: 4 stored nodes make 5 +
        // 8 = 13 children, so a ColorCount of 1000000 drops to 13.
        for (QDomElement e = node.firstChildElement(); !e.isNull() && children < count; e = e.nextSiblingElement())
            ++children;
        count = std::min(count, children);
    }
    std::vector<std::pair<double, TColor>> nodes;
    if (count > 0) {
        nodes.reserve(static_cast<size_t>(std::min(count, 100000)));
        for (int i = 0; i < count; ++i) {
            const TColor color = XMLReadInteger(node, QStringLiteral("CSColor%1").arg(i), 0);
            // A missing value falls back to the node's index.
            const double value = XMLReadFloat(node, QStringLiteral("CSValue%1").arg(i), i, decimalSep);
            nodes.emplace_back(value, color);
        }
    }
    FName = name;
    FDiscrete = discrete;
    FLogarithmic = logarithmic;
    FShowLog = showLog;
    // Without stored nodes the present ones stay, though the name and flags have been replaced.
    if (count > 0) {
        FColorNodes.Clear();
        for (const auto &[value, color] : nodes)
            FColorNodes.AddNew(value, color);
    }
}
