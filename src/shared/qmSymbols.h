#pragma once
// Symbol lists: whole-number values and short codes mapped to a text and a
// colour (lithology codes, class values of byte/word grids, voxel attributes).
#include "kvErrors.h"
#include "kvColor.h"

#include "dataset/kvDataSet.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QDomDocument;
class QDomElement;

// A symbol file that cannot be written.
class ESymbolsFileError : public kv::EKvError
{
public:
    using kv::EKvError::EKvError;
};

enum class TqmSymbolFieldType : std::uint8_t { sftNone, sftValue, sftCode, sftText };

// Set of TqmSymbolFieldType; bit n stands for the member of ordinal n, so the
// set of value, code and text is the byte 14.
class TqmSymbolFieldTypes
{
public:
    constexpr TqmSymbolFieldTypes() = default;
    constexpr TqmSymbolFieldTypes(std::initializer_list<TqmSymbolFieldType> types)
    {
        for (TqmSymbolFieldType t : types)
            FBits |= bit(t);
    }
    static constexpr TqmSymbolFieldTypes FromByte(std::uint8_t bits)
    {
        TqmSymbolFieldTypes s;
        s.FBits = bits;
        return s;
    }
    constexpr std::uint8_t ToByte() const { return FBits; }
    constexpr bool Contains(TqmSymbolFieldType t) const { return (FBits & bit(t)) != 0; }
    constexpr void Include(TqmSymbolFieldType t) { FBits |= bit(t); }
    constexpr void Exclude(TqmSymbolFieldType t) { FBits &= static_cast<std::uint8_t>(~bit(t)); }
    constexpr bool operator==(const TqmSymbolFieldTypes &) const = default;

private:
    static constexpr std::uint8_t bit(TqmSymbolFieldType t)
    {
        return static_cast<std::uint8_t>(1u << static_cast<unsigned>(t));
    }
    std::uint8_t FBits = 0;
};

class TqmSymbol
{
public:
    TqmSymbol() = default;

    void Assign(const TqmSymbol *source);
    QString GetLegendText(TqmSymbolFieldTypes symbolFieldTypes) const;

    std::int32_t Value() const noexcept { return FValue; }
    void SetValue(std::int32_t value) noexcept { FValue = value; }
    const QString &Code() const noexcept { return FCode; }
    void SetCode(const QString &code) { FCode = code; }
    const QString &Text() const noexcept { return FText; }
    void SetText(const QString &text) { FText = text; }
    TColor Color() const noexcept { return FColor; }
    // Also splits the colour's low three bytes into the components.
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
    std::int32_t FValue = 0;
    QString FCode;
    QString FText;
    TColor FColor = clWhite;
    int FRed = 255;
    int FGreen = 255;
    int FBlue = 255;
};

// Owning, ordered list of symbols. Lookups answer from the first match.
class TqmSymbols
{
public:
    TqmSymbols() = default;
    TqmSymbols(const TqmSymbols &) = delete;
    TqmSymbols &operator=(const TqmSymbols &) = delete;

    int Count() const noexcept { return static_cast<int>(FItems.size()); }
    // Raises EListError for an index outside 0 .. Count - 1.
    TqmSymbol *Items(int index) const;
    TqmSymbol *operator[](int index) const { return Items(index); }

    void Clear() { FItems.clear(); }
    int Add(TqmSymbol *symbol);                // takes ownership
    void Insert(int index, TqmSymbol *symbol); // takes ownership; 0 .. Count
    TqmSymbol *Extract(TqmSymbol *symbol);     // nullptr when absent
    int Remove(TqmSymbol *symbol);             // frees; -1 when absent
    void Delete(int index);
    int IndexOf(const TqmSymbol *symbol) const;
    TqmSymbol *First() const { return FItems.empty() ? nullptr : FItems.front().get(); }
    TqmSymbol *Last() const { return FItems.empty() ? nullptr : FItems.back().get(); }
    TqmSymbol *AddNew(std::int32_t value, const QString &code, const QString &text, TColor color);

    void Assign(const TqmSymbols *source);
    bool ContainAllSymbols(const TqmSymbols *symbols) const;

    TqmSymbol *GetSymbol(std::int32_t value) const;
    TqmSymbol *GetSymbol(const QString &code) const;
    TColor GetColor(const QString &code, TColor defaultColor) const;
    TColor GetColor(std::int32_t value) const; // white when absent
    QString GetText(const QString &code) const;
    QString GetText(std::int32_t value) const;
    std::int32_t GetValue(const QString &code) const; // 0 when absent
    std::int32_t MinValue() const;
    std::int32_t MaxValue() const;
    void SortValue();

    // XML form: a child nodeName of the parent with one "Symbol" per item.
    void SaveXML(QDomDocument &doc, QDomElement &parent, const QString &nodeName) const;
    void LoadXML(const QDomDocument &doc, const QDomElement &parent, const QString &nodeName, QChar decimalSep);

    // CSV form "VALUE;CODE;RED;GREEN;BLUE;TEXT". OpenCSV returns false, with
    // the list unchanged, when the file cannot be read.
    bool OpenCSV(const QString &fileName);
    // Raises ESymbolsFileError when the file cannot be written.
    void SaveCSV(const QString &fileName) const;

    // Built-in tables.
    static void GetPredefinedNames(QStringList &list);
    static void GetPredefinedNames(QStringList &list, const QString &programFileName);
    void InitPredefined(const QString &symbolsName);

private:
    std::vector<std::unique_ptr<TqmSymbol>> FItems;
};

// Codes compare without regard to the case of the ASCII letters a to z only.
bool SameSymbolCode(const QString &a, const QString &b);

// The symbol list of one field of a dataset and the field's current symbol value.
class TekKvDatasetSymbol
{
public:
    TekKvDatasetSymbol() = default;
    TekKvDatasetSymbol(const TekKvDatasetSymbol &) = delete;
    TekKvDatasetSymbol &operator=(const TekKvDatasetSymbol &) = delete;

    TqmSymbols &Symbols() { return FSymbols; }
    const TqmSymbols &Symbols() const { return FSymbols; }
    // The live field the entry is bound to; not owned, may be empty.
    const std::optional<TField> &Field() const { return FField; }
    // Binding a field also takes its name; unbinding keeps the name.
    void SetField(const std::optional<TField> &field);
    std::int32_t SymbolValue() const { return FSymbolValue; }
    void SetSymbolValue(std::int32_t value) { FSymbolValue = value; }
    const QString &FieldName() const { return FFieldName; }
    void SetFieldName(const QString &name) { FFieldName = name; }

    void SaveXML(QDomDocument &doc, QDomElement &parent, const QString &nodeName) const;
    void LoadXML(const QDomDocument &doc, const QDomElement &parent, const QString &nodeName, QChar decimalSep);

private:
    TqmSymbols FSymbols;
    std::optional<TField> FField;
    std::int32_t FSymbolValue = 0;
    QString FFieldName;
};

// Owning list of dataset symbol entries.
class TekKvDatasetSymbols
{
public:
    TekKvDatasetSymbols() = default;
    TekKvDatasetSymbols(const TekKvDatasetSymbols &) = delete;
    TekKvDatasetSymbols &operator=(const TekKvDatasetSymbols &) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    // Raises EListError for an index outside 0 .. Count - 1.
    TekKvDatasetSymbol *Items(int index) const;
    TekKvDatasetSymbol *operator[](int index) const { return Items(index); }
    int Add(TekKvDatasetSymbol *entry); // takes ownership
    void Delete(int index);
    int Remove(TekKvDatasetSymbol *entry);
    void Clear() { FItems.clear(); }

    // Unbinds every entry (names kept).
    void ResetFields();
    // Removes and frees every entry without a field.
    void ClearNoField();
    // First entry of that field name (ASCII case ignored); nullptr when none.
    TekKvDatasetSymbol *GetDatasetSymbol(const QString &fieldName) const;

    void SaveXML(QDomDocument &doc, QDomElement &parent, const QString &nodeName) const;
    void LoadXML(const QDomDocument &doc, const QDomElement &parent, const QString &nodeName, QChar decimalSep);

private:
    std::vector<std::unique_ptr<TekKvDatasetSymbol>> FItems;
};
