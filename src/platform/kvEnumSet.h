#pragma once
// A set of the values of an enumeration with at most 64 members, kept as bits
// (bit n for the member with ordinal n), as the font-style, field-type and
// cube-topology sets need it.
#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace kv {

template <typename E> class EnumSet
{
    static_assert(std::is_enum_v<E>, "EnumSet needs an enumeration");

public:
    constexpr EnumSet() = default;
    constexpr EnumSet(std::initializer_list<E> values)
    {
        for (E v : values)
            FBits |= bit(v);
    }
    static constexpr EnumSet fromBits(std::uint64_t bits)
    {
        EnumSet s;
        s.FBits = bits;
        return s;
    }

    constexpr bool contains(E v) const { return (FBits & bit(v)) != 0; }
    constexpr EnumSet &insert(E v)
    {
        FBits |= bit(v);
        return *this;
    }
    constexpr EnumSet &remove(E v)
    {
        FBits &= ~bit(v);
        return *this;
    }
    constexpr bool isEmpty() const { return FBits == 0; }
    constexpr std::uint64_t bits() const { return FBits; }
    constexpr void clear() { FBits = 0; }

    constexpr EnumSet operator|(EnumSet o) const { return fromBits(FBits | o.FBits); }
    constexpr EnumSet operator&(EnumSet o) const { return fromBits(FBits & o.FBits); }
    constexpr EnumSet operator-(EnumSet o) const { return fromBits(FBits & ~o.FBits); }
    constexpr EnumSet &operator|=(EnumSet o)
    {
        FBits |= o.FBits;
        return *this;
    }
    constexpr EnumSet &operator+=(E v) { return insert(v); }
    constexpr EnumSet &operator-=(E v) { return remove(v); }
    constexpr bool operator==(const EnumSet &o) const = default;

private:
    static constexpr std::uint64_t bit(E v)
    {
        return std::uint64_t(1) << static_cast<unsigned>(static_cast<std::underlying_type_t<E>>(v));
    }
    std::uint64_t FBits = 0;
};

} // namespace kv
