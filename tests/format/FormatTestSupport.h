#pragma once

#include "core/Exceptions.h"
#include "format/FormatOverride.h"
#include "format/FormatPlusArguments.h"
#include "format/UFormatIterator.h"
#include "unicode/UStringRef.h"

#include <cstring>
#include <string>

// A view of a text that the caller keeps alive.
inline UStringRef<UTF8> U(char const *text) {
    auto const *start = reinterpret_cast<UTF8::Unit const *>(text);
    return UStringRef<UTF8>(start, start + std::strlen(text));
}
inline UStringRef<UTF8> U(std::string const &text) {
    auto const *start = reinterpret_cast<UTF8::Unit const *>(text.data());
    return UStringRef<UTF8>(start, start + text.size());
}

inline std::string S(UStringRef<UTF8> text) {
    return std::string(reinterpret_cast<char const *>(text.begin()), text.size());
}

// The result text, or the name of the exception class that ended the call, so
// that case tables can hold both.
template <class F> std::string Outcome(F &&call) {
    try {
        return "=" + S(call());
    } catch (BadFormatStringError) {
        return "BadFormatStringError";
    } catch (ImproperFormatVariableName) {
        return "ImproperFormatVariableName";
    } catch (UndefinedFormatVariable) {
        return "UndefinedFormatVariable";
    } catch (TooManyFormatArguments) {
        return "TooManyFormatArguments";
    } catch (TooFewFormatArguments) {
        return "TooFewFormatArguments";
    } catch (NumberCannotBeFormatted) {
        return "NumberCannotBeFormatted";
    } catch (FormatOverrideNotFound) {
        return "FormatOverrideNotFound";
    } catch (DataOverflow const &) {
        return "DataOverflow";
    }
}
