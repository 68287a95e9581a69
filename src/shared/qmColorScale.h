#pragma once
// Colour scales: an ordered list of (value, colour) nodes that turns a number
// into a colour, either blended between the two nodes around the value or, for
// a discrete scale, the colour of the lower node. Colour files (.clr, .lvl)
// and the built-in scales live here as well.
#include "kvErrors.h"
#include "kvColor.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QDomDocument;
class QDomElement;
class QObject;

class TqmColorScale;

// A colour file that cannot be written.
class EColorScaleFileError : public kv::EKvError
{
public:
    using kv::EKvError::EKvError;
};

class TqmColorNode
{
public:
    TqmColorNode() = default;
    TqmColorNode(double value, TColor color) : FValue(value) { SetColor(color); }

    double Value() const noexcept { return FValue; }
    void SetValue(double value) noexcept { FValue = value; }
    TColor Color() const noexcept { return FColor; }
    // Also sets the three components from the colour's low three bytes.
    void SetColor(TColor color) noexcept
    {
        FColor = color;
        FRed = kv::redOf(color);
        FGreen = kv::greenOf(color);
        FBlue = kv::blueOf(color);
    }
    int Red() const noexcept { return FRed; }
    int Green() const noexcept { return FGreen; }
    int Blue() const noexcept { return FBlue; }

private:
    friend class TqmColorScale;

    double FValue = 0.0;
    TColor FColor = 0;
    int FRed = 0;
    int FGreen = 0;
    int FBlue = 0;
};

// Owning list of colour nodes.
class TqmColorNodes
{
public:
    TqmColorNodes() = default;
    TqmColorNodes(const TqmColorNodes &) = delete;
    TqmColorNodes &operator=(const TqmColorNodes &) = delete;

    int Count() const noexcept { return static_cast<int>(FItems.size()); }
    // Raises EListError for an index outside 0 .. Count - 1.
    TqmColorNode *GetItem(int index) const;
    TqmColorNode *Items(int index) const { return GetItem(index); }
    TqmColorNode *operator[](int index) const { return GetItem(index); }

    // Takes ownership; returns the index.
    int Add(TqmColorNode *node);
    void Insert(int index, TqmColorNode *node);
    // Takes the node out without freeing it; nullptr when absent.
    TqmColorNode *Extract(TqmColorNode *node);
    // Frees the node; returns its former index or -1.
    int Remove(TqmColorNode *node);
    int IndexOf(const TqmColorNode *node) const;
    TqmColorNode *First() const { return FItems.empty() ? nullptr : FItems.front().get(); }
    TqmColorNode *Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }
    TqmColorNode *AddNew(double value, TColor color);
    void Clear() { FItems.clear(); }
    void Delete(int index);
    void Move(int fromIndex, int toIndex);

    // Registry form under a key of the current user's settings (see the .cpp).
    void SaveColorsRegistry(const QString &keyName) const;
    void LoadColorsRegistry(const QString &keyName, int count);

private:
    friend class TqmColorScale;

    std::vector<std::unique_ptr<TqmColorNode>> FItems;
};

class TqmColorScale
{
public:
    using TNotifyEvent = std::function<void(TqmColorScale *sender)>;

    TqmColorScale() = default;
    TqmColorScale(const TqmColorScale &) = delete;
    TqmColorScale &operator=(const TqmColorScale &) = delete;

    // Colour of a value; never fails. Reads the scale only and allocates
    // nothing, so it may run on any thread while nobody changes the scale.
    TColor GetColor(double x) const noexcept;

    // Copies flags, name and nodes of the source; nullptr does nothing.
    void Assign(const TqmColorScale *source);
    // Frees all nodes; flags and name stay.
    void Clear() { FColorNodes.Clear(); }
    // Stable ascending sort of the nodes by value.
    void Sort();
    // Reverses the colours over the nodes; the values stay.
    void Flip();
    // Spreads the node values evenly from min to max; colours stay. A single
    // node gets min.
    void FitToMinMax(double minValue, double maxValue);
    // An even grey ramp named "Gray Scale"; stays empty when the range does
    // not increase or nodeCount is below 2.
    void InitGrayScale(double minValue, double maxValue, int nodeCount);
    bool IdenticalTo(const TqmColorScale *other) const;
    void FireUpdate();

    // XML form in a child element of the parent named nodeName.
    void SaveXML(QDomDocument &doc, QDomElement &parent, const QString &nodeName) const;
    void LoadXML(const QDomDocument &doc, const QDomElement &parent, const QString &nodeName, QChar decimalSep);

    // Built-in scales.
    void InitPredefined(const QString &scaleName);
    // Names in menu order for the running program.
    static void GetPredefinedNames(QStringList &list);
    // Names offered in a program of the given file name (without folder).
    static void GetPredefinedNames(QStringList &list, const QString &programFileName);

    // Colour files.
    void Open(QObject *parent = nullptr);         // file dialog, then Open(fileName)
    void Open(const QString &fileName);           // .clr or .lvl by extension
    void SaveAsDialog(QObject *parent = nullptr); // save dialog, then SaveAs(fileName)
    void SaveAs(const QString &fileName);         // .clr; raises EColorScaleFileError on failure
    void OpenCLR(const QString &fileName);
    void OpenLVL(const QString &fileName);

    TqmColorNodes &ColorNodes() noexcept { return FColorNodes; }
    const TqmColorNodes &ColorNodes() const noexcept { return FColorNodes; }
    const QString &LastDir() const noexcept { return FLastDir; }
    void SetLastDir(const QString &dir) { FLastDir = dir; }
    bool Discrete() const noexcept { return FDiscrete; }
    void SetDiscrete(bool value) noexcept { FDiscrete = value; }
    bool Logarithmic() const noexcept { return FLogarithmic; }
    void SetLogarithmic(bool value) noexcept { FLogarithmic = value; }
    bool ShowLog() const noexcept { return FShowLog; }
    void SetShowLog(bool value) noexcept { FShowLog = value; }
    const QString &Name() const noexcept { return FName; }
    double MinValue() const noexcept;
    double MaxValue() const noexcept;
    const TNotifyEvent &OnUpdate() const noexcept { return FOnUpdate; }
    void SetOnUpdate(TNotifyEvent handler) { FOnUpdate = std::move(handler); }

private:
    TqmColorNodes FColorNodes;
    QString FLastDir;
    bool FDiscrete = false;
    bool FLogarithmic = false;
    bool FShowLog = false;
    QString FName;
    TNotifyEvent FOnUpdate;
};

// Helpers of the level file reader, exposed for the editor and tests.
// Text of the third double-quoted field of a .lvl line.
QString GetQuotedField(const QString &line, int index);
// Integer of a colour token such as "R255" (quotes and capital R, G, B
// dropped); false when the rest is not an integer.
bool ParseColorComponent(const QString &token, int &value);
// Colour of a Surfer colour name (quotes dropped, letter case ignored); false
// ("No Surfer textual color match") when the name is not in the table.
bool GetSurferNamedColor(const QString &name, TColor &color);
