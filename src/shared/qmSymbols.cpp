/*
 * Implements symbols and the owning, ordered list that finds them by number or by code. The text,
 * colour and value getters go through the two GetSymbol overloads, which scan from the front, so
 * with duplicates the earliest item answers and inserting or sorting can change the result. The
 * list frees its symbols on removal, clearing and assignment; Extract alone hands one back to the
 * caller.
 */
#include "qmSymbols.h"
#include "kvErrors.h"

#include <string>

namespace {

// Works on a single UTF-16 unit and leaves everything outside a to z as it is, so the result does
// not depend on the locale.
inline char16_t asciiUpper(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - (u'a' - u'A')) : c;
}

EListError indexError(int index)
{
    return EListError::IndexOutOfBounds(index);
}

} // namespace

bool SameSymbolCode(const QString &a, const QString &b)
{
    // Equal lengths are also what keeps b[i] in range in the loop below.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (asciiUpper(a[i].unicode()) != asciiUpper(b[i].unicode()))
            return false;
    return true;
}

// ---------------------------------------------------------------- symbol

void TqmSymbol::Assign(const TqmSymbol *source)
{
    if (source == nullptr || source == this)
        return;
    FValue = source->FValue;
    FCode = source->FCode;
    FText = source->FText;
    FColor = source->FColor;
    FRed = source->FRed;
    FGreen = source->FGreen;
    FBlue = source->FBlue;
}

// Joins the chosen parts in the fixed order value, code, text. Value 7, code "sa" and text "Sand"
// give "7_SA_Sand"; without the value, "SA_Sand".
QString TqmSymbol::GetLegendText(TqmSymbolFieldTypes types) const
{
    QString result;
    if (types.Contains(TqmSymbolFieldType::sftValue))
        result = QString::number(FValue);
    if (types.Contains(TqmSymbolFieldType::sftCode)) {
        if (!result.isEmpty())
            result += QLatin1Char('_');
        // Upper-cases a copy, so the stored code keeps its own case.
        QString code = FCode;
        for (QChar &c : code)
            c = QChar(asciiUpper(c.unicode()));
        result += code;
    }
    if (types.Contains(TqmSymbolFieldType::sftText)) {
        if (!result.isEmpty())
            result += QLatin1Char('_');
        result += FText;
    }
    return result;
}

// ---------------------------------------------------------------- list

TqmSymbol *TqmSymbols::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw indexError(index);
    return FItems[static_cast<size_t>(index)].get();
}

int TqmSymbols::Add(TqmSymbol *symbol)
{
    FItems.emplace_back(symbol);
    return Count() - 1;
}

void TqmSymbols::Insert(int index, TqmSymbol *symbol)
{
    // An index equal to Count is valid here and appends.
    if (index < 0 || index > Count())
        throw indexError(index);
    FItems.emplace(FItems.begin() + index, symbol);
}

TqmSymbol *TqmSymbols::Extract(TqmSymbol *symbol)
{
    const int i = IndexOf(symbol);
    if (i < 0)
        return nullptr;
    // Ownership must be given up before the erase, which would otherwise destroy the symbol being
    // returned.
    TqmSymbol *released = FItems[static_cast<size_t>(i)].release();
    FItems.erase(FItems.begin() + i);
    return released;
}

// Returns the index the symbol had; the pointer passed in is dangling afterwards if it was found.
int TqmSymbols::Remove(TqmSymbol *symbol)
{
    const int i = IndexOf(symbol);
    if (i >= 0)
        FItems.erase(FItems.begin() + i);
    return i;
}

void TqmSymbols::Delete(int index)
{
    // Called only for its range check, which throws before the erase can touch a bad position.
    Items(index);
    FItems.erase(FItems.begin() + index);
}

// Compares addresses, so an equal copy of a symbol is not found.
int TqmSymbols::IndexOf(const TqmSymbol *symbol) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == symbol)
            return static_cast<int>(i);
    return -1;
}

// The list owns the returned symbol; the pointer serves for further changes.
TqmSymbol *TqmSymbols::AddNew(std::int32_t value, const QString &code, const QString &text, TColor color)
{
    auto *symbol = new TqmSymbol;
    symbol->SetValue(value);
    symbol->SetCode(code);
    symbol->SetText(text);
    symbol->SetColor(color);
    Add(symbol);
    return symbol;
}

void TqmSymbols::Assign(const TqmSymbols *source)
{
    // Must come before Clear, or assigning a list to itself would empty it.
    if (source == this)
        return;
    Clear();
    if (source == nullptr)
        return;
    // Makes new symbols, so the two lists share none.
    for (const auto &s : source->FItems)
        AddNew(s->Value(), s->Code(), s->Text(), s->Color());
}

// Compares values only; codes, texts and colours may differ. A null or empty list counts as
// contained.
bool TqmSymbols::ContainAllSymbols(const TqmSymbols *symbols) const
{
    if (symbols == nullptr)
        return true;
    for (const auto &s : symbols->FItems)
        if (GetSymbol(s->Value()) == nullptr)
            return false;
    return true;
}

TqmSymbol *TqmSymbols::GetSymbol(std::int32_t value) const
{
    for (const auto &s : FItems)
        if (s->Value() == value)
            return s.get();
    return nullptr;
}

TqmSymbol *TqmSymbols::GetSymbol(const QString &code) const
{
    for (const auto &s : FItems)
        if (SameSymbolCode(s->Code(), code))
            return s.get();
    return nullptr;
}

TColor TqmSymbols::GetColor(const QString &code, TColor defaultColor) const
{
    const TqmSymbol *s = GetSymbol(code);
    return s ? s->Color() : defaultColor;
}

TColor TqmSymbols::GetColor(std::int32_t value) const
{
    const TqmSymbol *s = GetSymbol(value);
    return s ? s->Color() : clWhite;
}

QString TqmSymbols::GetText(const QString &code) const
{
    const TqmSymbol *s = GetSymbol(code);
    return s ? s->Text() : QStringLiteral("Symbol not found (code = ") + code + QLatin1Char(')');
}

QString TqmSymbols::GetText(std::int32_t value) const
{
    const TqmSymbol *s = GetSymbol(value);
    return s ? s->Text() : QStringLiteral("Symbol not found (value = ") + QString::number(value) + QLatin1Char(')');
}

// A result of 0 can also be the value of a symbol that was found.
std::int32_t TqmSymbols::GetValue(const QString &code) const
{
    const TqmSymbol *s = GetSymbol(code);
    return s ? s->Value() : 0;
}

std::int32_t TqmSymbols::MinValue() const
{
    if (FItems.empty())
        return 0;
    // Starting from an item rather than 0 keeps the result a value of the list: 3 and 7 give 3.
    std::int32_t m = FItems.front()->Value();
    for (const auto &s : FItems)
        m = std::min(m, s->Value());
    return m;
}

std::int32_t TqmSymbols::MaxValue() const
{
    if (FItems.empty())
        return 0;
    std::int32_t m = FItems.front()->Value();
    for (const auto &s : FItems)
        m = std::max(m, s->Value());
    return m;
}

void TqmSymbols::SortValue()
{
    // Stable insertion sort by ascending value.
    for (size_t i = 1; i < FItems.size(); ++i) {
        size_t j = i;
        // The strict comparison stops at equal values, which keeps their order and so which
        // duplicate a lookup finds. For 3, 1, 2 the 1 moves ahead of 3, then the 2 passes 3 and
        // stops at 1.
        while (j > 0 && FItems[j]->Value() < FItems[j - 1]->Value()) {
            // Swaps the owning pointers, not the symbols, so pointers held by callers stay valid.
            std::swap(FItems[j - 1], FItems[j]);
            --j;
        }
    }
}
