/*
 * Converts ASCII case by table lookup and builds the sets of letters and digits. The two tables
 * are filled by applying Upper or Lower to 0 through 255 in order, so a byte is its own index. The
 * filter objects and the cursor forms of LowerCase and RaiseCase all end in Convert.
 */
#include "core/Ascii.h"

namespace {

// Only 'a' to 'z' move: 'a' (97) gives 65, while a byte such as 200 returns itself.
constexpr unsigned char Upper(unsigned b) {
    return static_cast<unsigned char>(b >= 'a' && b <= 'z' ? b - 'a' + 'A' : b);
}
constexpr unsigned char Lower(unsigned b) {
    return static_cast<unsigned char>(b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b);
}

ByteSet MakeAlphanumeric(bool withUnderscore) {
    ByteSet set;
    set.AddRange('0', '9');
    set.AddRange('A', 'Z');
    set.AddRange('a', 'z');
    if (withUnderscore)
        set.Add('_');
    return set;
}

// Stops at the shorter side; a caller can go on with the rest of in by passing a fresh out.
void Convert(const unsigned char *table, ConstBuffer &in, Buffer &out) {
    // out is tested first, so the single-byte append cannot throw.
    while (!in.Exhausted() && !out.Exhausted())
        out << table[in.Get()];
}

} // namespace

// Constant tables, written out at compile time.
#define ORV_T4(F, b) F(b), F(b + 1), F(b + 2), F(b + 3)
// b arrives without parentheses, as in 64u + 16 + 4, which works because it is only added to.
#define ORV_T16(F, b) ORV_T4(F, b), ORV_T4(F, b + 4), ORV_T4(F, b + 8), ORV_T4(F, b + 12)
#define ORV_T64(F, b) ORV_T16(F, b), ORV_T16(F, b + 16), ORV_T16(F, b + 32), ORV_T16(F, b + 48)
#define ORV_T256(F) ORV_T64(F, 0u), ORV_T64(F, 64u), ORV_T64(F, 128u), ORV_T64(F, 192u)

const unsigned char Ascii::uppercaseTable[256] = {ORV_T256(Upper)};
const unsigned char Ascii::lowercaseTable[256] = {ORV_T256(Lower)};

#undef ORV_T256
#undef ORV_T64
#undef ORV_T16
#undef ORV_T4

unsigned ByteSet::Count() const {
    unsigned n = 0;
    for (unsigned b = 0; b < 256; ++b)
        n += Contains(static_cast<unsigned char>(b));
    return n;
}

const ByteSet &Ascii::Alphanumeric_() {
    static const ByteSet set = MakeAlphanumeric(true);
    return set;
}

const ByteSet &Ascii::Alphanumeric() {
    static const ByteSet set = MakeAlphanumeric(false);
    return set;
}

void Ascii::LowerCase(ConstBuffer &in, Buffer &out) {
    Convert(lowercaseTable, in, out);
}
void Ascii::RaiseCase(ConstBuffer &in, Buffer &out) {
    Convert(uppercaseTable, in, out);
}

const Ascii::CaseLoweringFilter Ascii::lowerCase;
const Ascii::CaseRaisingFilter Ascii::raiseCase;

void Ascii::CaseLoweringFilter::operator()(ConstBuffer &in, Buffer &out) const {
    Ascii::LowerCase(in, out);
}

void Ascii::CaseRaisingFilter::operator()(ConstBuffer &in, Buffer &out) const {
    Ascii::RaiseCase(in, out);
}
