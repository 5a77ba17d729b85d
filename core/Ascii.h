#pragma once

#include "core/Buffer.h"
#include "core/DataFilter.h"
#include "core/Integers.h"

// A set of byte values: byte b is a member when bit (b mod 32) of word
// (b div 32) is set.
class ByteSet {
public:
    constexpr ByteSet() : words{} {}

    bool Contains(unsigned char b) const { return (words[b >> 5] >> (b & 31)) & 1u; }
    void Add(unsigned char b) { words[b >> 5] |= uint32(1) << (b & 31); }
    void Remove(unsigned char b) { words[b >> 5] &= ~(uint32(1) << (b & 31)); }
    // Adds every byte from low to high inclusive.
    void AddRange(unsigned char low, unsigned char high) {
        for (unsigned b = low; b <= high; ++b)
            Add(static_cast<unsigned char>(b));
    }
    // Requires i < 8.
    uint32 Word(unsigned i) const { return words[i]; }
    unsigned Count() const;

private:
    uint32 words[8];
};

// ASCII tables, character sets and case conversion. Bytes from 128 to 255 are
// never changed.
class Ascii {
public:
    static const unsigned char uppercaseTable[256];
    static const unsigned char lowercaseTable[256];

    // '0'..'9', 'A'..'Z', '_' and 'a'..'z'; built on first use.
    static const ByteSet &Alphanumeric_();
    // The same without '_'.
    static const ByteSet &Alphanumeric();

    static unsigned char LowerCase(unsigned char b) { return lowercaseTable[b]; }
    static unsigned char RaiseCase(unsigned char b) { return uppercaseTable[b]; }
    // Convert while both cursors have room; what does not fit stays in in.
    static void LowerCase(ConstBuffer &in, Buffer &out);
    static void RaiseCase(ConstBuffer &in, Buffer &out);

    class CaseLoweringFilter : public DataFilter {
    public:
        constexpr CaseLoweringFilter() {}
        using DataFilter::operator();
        void operator()(ConstBuffer &in, Buffer &out) const override;
    };

    class CaseRaisingFilter : public DataFilter {
    public:
        constexpr CaseRaisingFilter() {}
        using DataFilter::operator();
        void operator()(ConstBuffer &in, Buffer &out) const override;
    };

    static const CaseLoweringFilter lowerCase;
    static const CaseRaisingFilter raiseCase;
};
