#ifndef ORV_UNICODE_MBCSTEXTENCODING_H
#define ORV_UNICODE_MBCSTEXTENCODING_H

// Conversion between Unicode text and the C library's multibyte text in the
// current LC_CTYPE locale. UTF-32 is the pivot: the C library's wide
// characters are taken to be UTF-32 code points.

#include "unicode/UStringRef.h"
#include "unicode/UTFInputAdapter.h"

// The locale cannot represent a character of the text.
class WideToMultiByteConvertError {};
// The text is not valid multibyte text in the locale.
class MultiByteToWideConvertError {};

template <> class Transcoder<MBCSTextEncoding, UTF32> {
public:
    AutoUString<MBCSTextEncoding> operator()(UStringRef<UTF32> s) const;
};

template <> class Transcoder<UTF32, MBCSTextEncoding> {
public:
    AutoUString<UTF32> operator()(UStringRef<MBCSTextEncoding> s) const;
};

template <> class Transcoder<MBCSTextEncoding, UTF8> {
public:
    AutoUString<MBCSTextEncoding> operator()(UStringRef<UTF8> s) const;
};

template <> class Transcoder<UTF8, MBCSTextEncoding> {
public:
    AutoUString<UTF8> operator()(UStringRef<MBCSTextEncoding> s) const;
};

AutoUString<MBCSTextEncoding> MakeMBCSString(UStringRef<UTF8> s);
AutoUString<MBCSTextEncoding> MakeMBCSString(UStringRef<UTF32> s);
AutoUString<UTF8> MakeUTF8String(UStringRef<MBCSTextEncoding> s);
AutoUString<UTF8> MakeUTF8String(UStringRef<UTF32> s);
AutoUString<UTF32> MakeUTF32String(UStringRef<MBCSTextEncoding> s);
AutoUString<UTF32> MakeUTF32String(UStringRef<UTF32> s);

#endif
