/*
 * Expands a format in two passes that share one scanner. Walk cuts the text into literals and
 * placeholders and hands them to callbacks, where any Outcome other than Text ends the scan and
 * becomes its result. Bind runs over the base format and pairs its names with the arguments in
 * order; Expand then writes the chosen format, which may be a different one, from those pairs.
 * Bind must succeed before Expand is called, because its faults take precedence. After a failure
 * the bindings or the output may be partly filled.
 */
#pragma once

// Format expansion written from the rules, independent of the library: the
// oracle of the format and translation fuzzers.

#include "unicode/UStringRef.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace fuzzmodel {

// Variadic, so that a condition with commas outside parentheses, as in a template argument list,
// still arrives whole.
#define CHECK(...)                                                                                 \
    do {                                                                                           \
        if (!(__VA_ARGS__)) {                                                                      \
            fprintf(stderr, "check failed: %s (line %d)\n", #__VA_ARGS__, __LINE__);               \
            abort();                                                                               \
        }                                                                                          \
    } while (0)

enum class Outcome { Text, BadFormat, ImproperName, Undefined, TooMany, TooFew };

// The enumerator's value is the index, so the array must keep the order of Outcome.
inline const char *Name(Outcome o) {
    static const char *const names[] = {"text",
                                        "BadFormatStringError",
                                        "ImproperFormatVariableName",
                                        "UndefinedFormatVariable",
                                        "TooManyFormatArguments",
                                        "TooFewFormatArguments"};
    return names[int(o)];
}

// The result refers to the bytes of s, which must stay alive and unchanged while it is in use.
inline UStringRef<UTF8> Ref(const std::string &s) {
    const unsigned char *p = reinterpret_cast<const unsigned char *>(s.data());
    return UStringRef<UTF8>(p, p + s.size());
}

inline std::string Str(UStringRef<UTF8> r) {
    return std::string(reinterpret_cast<const char *>(r.begin()), r.size());
}

const std::pair<const char *, const char *> kReserved[] = {{"_cbrace", "}"},  {"_cr", "\r"},
                                                           {"_crlf", "\r\n"}, {"_lf", "\n"},
                                                           {"_obrace", "{"},  {"_tab", "\t"}};

// Without a match value keeps its old content; Bind passes none, since it only needs to know
// whether the name exists.
inline bool Reserved(const std::string &name, std::string *value = nullptr) {
    for (const auto &r : kReserved)
        if (name == r.first) {
            if (value)
                *value = r.second;
            return true;
        }
    return false;
}

// Spelled-out ASCII ranges keep the locale out of it and refuse bytes from 0x80 up.
inline bool NameByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Calls placeholder(name) for each placeholder and literal(text) for each
// literal, left to right; BadFormat when a '{' has no later '}'.
template <class Literal, class Placeholder>
inline Outcome Walk(const std::string &format, Literal literal, Placeholder placeholder) {
    // p is the first byte not yet handed out. For "x{a}{" the callbacks see literal x and
    // placeholder a before the open brace gives BadFormat, so their effects remain.
    size_t p = 0;
    while (p < format.size()) {
        size_t b = format.find('{', p);
        if (b == std::string::npos)
            b = format.size();
        if (b != p) {
            literal(format.substr(p, b - p));
            p = b;
            continue;
        }
        size_t c = format.find('}', b + 1);
        if (c == std::string::npos)
            return Outcome::BadFormat;
        Outcome o = placeholder(format.substr(b + 1, c - b - 1));
        if (o != Outcome::Text)
            return o;
        p = c + 1;
    }
    return Outcome::Text;
}

typedef std::vector<std::pair<std::string, std::string>> Bindings;

inline Outcome Bind(const std::string &base, const std::vector<std::string> &args,
                    Bindings &bindings) {
    size_t next = 0;
    Outcome o = Walk(
        base, [](const std::string &) {},
        [&](const std::string &name) {
            if (name.empty())
                return Outcome::ImproperName;
            // Reserved names are settled here and use up no argument.
            if (name[0] == '_')
                return Reserved(name) ? Outcome::Text : Outcome::Undefined;
            for (size_t i = 1; i < name.size(); i++)
                if (!NameByte(static_cast<unsigned char>(name[i])))
                    return Outcome::ImproperName;
            if (next == args.size())
                return Outcome::TooMany;
            // A repeated name takes a further argument: "{a}{a}" with x and y binds a twice, and
            // Expand chooses between the two.
            bindings.emplace_back(name, args[next++]);
            return Outcome::Text;
        });
    if (o != Outcome::Text)
        return o;
    if (next != args.size())
        return Outcome::TooFew;
    return Outcome::Text;
}

// The format may drop, repeat or reorder the bound names. Spelling is not checked again: "{a-b}"
// is ImproperName in Bind but Undefined here, as no binding can match it.
inline Outcome Expand(const std::string &format, const Bindings &bindings, std::string &out) {
    return Walk(
        format, [&](const std::string &text) { out += text; },
        [&](const std::string &name) {
            if (name.empty())
                return Outcome::ImproperName;
            std::string value;
            if (name[0] == '_') {
                if (!Reserved(name, &value))
                    return Outcome::Undefined;
                out += value;
                return Outcome::Text;
            }
            // Of several bindings of one name the smallest value counts.
            bool found = false;
            // The order is by bytes, so "10" wins over "9". found is needed because value starts
            // out empty and nothing compares less than that.
            for (const auto &b : bindings)
                if (b.first == name && (!found || b.second < value)) {
                    value = b.second;
                    found = true;
                }
            if (!found)
                return Outcome::Undefined;
            out += value;
            return Outcome::Text;
        });
}

} // namespace fuzzmodel
