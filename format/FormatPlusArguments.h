#pragma once

// Choosing a format (the translation of the program's text, or a fallback)
// and binding argument texts to the placeholders of the program's text.

#include "core/ConstArrayOf.h"
#include "format/FormatExpression.h"
#include "format/FormattedString.h"
#include "unicode/UStringRef.h"

#include <array>
#include <cstddef>
#include <type_traits>

class FormatOverrideContext;

// The program's format has more argument placeholders than arguments given.
class TooManyFormatArguments {};
// Arguments are left over after the program's last placeholder.
class TooFewFormatArguments {};
// An integer has more digits than the integer text has slots.
class NumberCannotBeFormatted {};

// The view of a NUL-terminated text, without its NUL; s must outlive it.
UStringRef<UTF8> CStringRef(char const *s);

// A format choice plus N argument texts. Owns nothing.
template <std::size_t N> class FormatPlusArguments {
public:
    typedef std::array<UStringRef<UTF8>, N> ArgumentArray;

    FormatPlusArguments(UStringRef<UTF8> base, UStringRef<UTF8> chosen)
        : baseFormat(base), format(chosen), arguments() {
        static_assert(N == 0, "arguments are added one at a time");
    }

    // Adds one argument after the arguments of prior.
    template <std::size_t M, class = std::enable_if_t<M + 1 == N>>
    FormatPlusArguments(FormatPlusArguments<M> const &prior, UStringRef<UTF8> argument)
        : baseFormat(prior.baseFormat), format(prior.format), arguments() {
        for (std::size_t i = 0; i != M; ++i)
            arguments[i] = prior.arguments[i];
        arguments[M] = argument;
    }

    ConstArrayOf<UStringRef<UTF8>> Arguments() const {
        return ConstArrayOf<UStringRef<UTF8>>(arguments.data(), arguments.data() + N);
    }

    // The program's own text, whose placeholders name the arguments.
    UStringRef<UTF8> baseFormat;
    // The text to expand: an override of baseFormat or the fallback.
    UStringRef<UTF8> format;
    ArgumentArray arguments;
};

FormatPlusArguments<0> UFormat(UStringRef<UTF8> baseFormat, UStringRef<UTF8> fallback,
                               FormatOverrideContext const &context);
FormatPlusArguments<0> UFormat(UStringRef<UTF8> baseFormat, UStringRef<UTF8> fallback);

// Binds the values, in order, to the argument placeholders of baseFormat and
// sorts the bindings. bindings has exactly as many places as there are values.
void MakeFormatParameterBindings(UStringRef<UTF8> baseFormat, ConstArrayOf<UStringRef<UTF8>> values,
                                 ArrayOf<FormatBinding> bindings);

template <std::size_t N> AutoUString<UTF8> MakeUString(FormatPlusArguments<N> const &fpa) {
    FormattedString<N> formatted;
    formatted.format = fpa.format;
    MakeFormatParameterBindings(
        fpa.baseFormat, fpa.Arguments(),
        ArrayOf<FormatBinding>(formatted.bindings.data(), formatted.bindings.data() + N));
    return MakeUString(formatted);
}
