#include "unicode/MBCSTextEncoding.h"

#include "unicode/BufferOf.h"

#include <cstdlib>
#include <cstring>
#include <langinfo.h>

static_assert(sizeof(wchar_t) == sizeof(UTF32::Unit),
              "the C library's wide characters must be 32-bit code points");

namespace {

// The C library reads up to a 0 unit, so a view that does not end in one is
// converted from a terminated copy rather than read past its end.
template <class E> UStringRef<E> Terminated(UStringRef<E> s, AutoUString<E> &copy) {
    if (s.NullTerminated())
        return s;
    copy = MakeUString(s);
    return copy;
}

// In a UTF-8 locale the C library would write back exactly the code points
// that the strict decoder accepts, byte for byte.
bool LocaleIsUTF8() {
    char const *codeset = nl_langinfo(CODESET);
    return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

// The whole text is checked, as the conversion through UTF-32 checks it; the
// copy ends at the first NUL, where the C library would stop.
AutoUString<MBCSTextEncoding> CopyValidUTF8(UStringRef<UTF8> s) {
    UTF8::Unit const *p = s.begin();
    UTF8::Unit const *const end = s.end();
    while ((p = SkipASCII(p, end)) != end) {
        std::ptrdiff_t const count = UTFEncodedPoint<UTF8>::CodePointSize(*p);
        if (end - p < count)
            throw InvalidTextEncoding();
        UTFEncodedPoint<UTF8>::GetCodePoint(p, p + count);
        p += count;
    }
    std::size_t const n = s.size();
    void const *const nul = n != 0 ? std::memchr(s.begin(), 0, n) : nullptr;
    std::size_t const count =
        nul ? std::size_t(static_cast<UTF8::Unit const *>(nul) - s.begin()) : n;
    char *start = new char[count + 1];
    if (count != 0)
        std::memcpy(start, s.begin(), count);
    start[count] = '\0';
    return AutoUString<MBCSTextEncoding>::Seize(
        UStringBody<MBCSTextEncoding>(MBCSTextEncoding(), start, start + count));
}

} // namespace

AutoUString<MBCSTextEncoding>
Transcoder<MBCSTextEncoding, UTF32>::operator()(UStringRef<UTF32> s) const {
    AutoUString<UTF32> copy;
    s = Terminated(s, copy);
    // Room for the locale's longest character per unit, so every text the
    // locale can represent converts whole instead of being cut.
    std::size_t const budget = std::size_t(s.size()) * MB_CUR_MAX;
    SizedAutoArray<char> array = CreateArray<char>(budget + 1);
    BufferOf<char> out(array);
    std::size_t const count =
        std::wcstombs(out.Position(), Reinterpret<wchar_t const *>(s.begin()), budget);
    if (count == static_cast<std::size_t>(-1))
        throw WideToMultiByteConvertError();
    out.Advance(count);
    out << '\0';
    char *start = array.Release();
    return AutoUString<MBCSTextEncoding>::Seize(
        UStringBody<MBCSTextEncoding>(MBCSTextEncoding(), start, start + count));
}

AutoUString<UTF32>
Transcoder<UTF32, MBCSTextEncoding>::operator()(UStringRef<MBCSTextEncoding> s) const {
    AutoUString<MBCSTextEncoding> copy;
    s = Terminated(s, copy);
    std::size_t const n = s.size();
    // n bytes never give more than n wide characters, so the 0 unit fits.
    SizedAutoArray<UTF32::Unit> array = CreateArray<UTF32::Unit>(n + 1);
    BufferOf<wchar_t> out(ArrayOf<wchar_t>(Reinterpret<wchar_t *>(array.Start()), n + 1));
    std::size_t const count = std::mbstowcs(out.Position(), s.begin(), n);
    if (count == static_cast<std::size_t>(-1))
        throw MultiByteToWideConvertError();
    out.Advance(count);
    out << L'\0';
    UTF32::Unit *start = array.Release();
    return AutoUString<UTF32>::Seize(UStringBody<UTF32>(UTF32(), start, start + count));
}

AutoUString<MBCSTextEncoding>
Transcoder<MBCSTextEncoding, UTF8>::operator()(UStringRef<UTF8> s) const {
    if (LocaleIsUTF8())
        return CopyValidUTF8(s);
    AutoUString<UTF32> const wide = Transcode(s, UTF32());
    return Transcode(UStringRef<UTF32>(wide), MBCSTextEncoding());
}

AutoUString<UTF8>
Transcoder<UTF8, MBCSTextEncoding>::operator()(UStringRef<MBCSTextEncoding> s) const {
    AutoUString<UTF32> const wide = Transcode(s, UTF32());
    return Transcode(UStringRef<UTF32>(wide), UTF8());
}

AutoUString<MBCSTextEncoding> MakeMBCSString(UStringRef<UTF8> s) {
    return Transcode(s, MBCSTextEncoding());
}

AutoUString<MBCSTextEncoding> MakeMBCSString(UStringRef<UTF32> s) {
    return Transcode(s, MBCSTextEncoding());
}

AutoUString<UTF8> MakeUTF8String(UStringRef<MBCSTextEncoding> s) {
    return Transcode(s, UTF8());
}

AutoUString<UTF8> MakeUTF8String(UStringRef<UTF32> s) {
    return Transcode(s, UTF8());
}

AutoUString<UTF32> MakeUTF32String(UStringRef<MBCSTextEncoding> s) {
    return Transcode(s, UTF32());
}

AutoUString<UTF32> MakeUTF32String(UStringRef<UTF32> s) {
    return Transcode(s, UTF32());
}
