// Format expansion: a program format, an optional override and up to seven
// arguments through MakeUString(FormatPlusArguments<N>), against an expansion
// written here from the rules (binding to the program format's names, the
// reserved names, lookup by lower bound, the order in which errors surface).

#include "format/FormatOverride.h"
#include "format/FormatPlusArguments.h"
#include "format/FormattedObject.h"
#include "fuzz/FormatModel.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace fuzzmodel;

template <size_t K, size_t N>
FormatPlusArguments<N> AddArguments(const FormatPlusArguments<K> &f,
                                    const std::vector<std::string> &args) {
    if constexpr (K == N)
        return f;
    else
        return AddArguments<K + 1, N>(FormatPlusArguments<K + 1>(f, Ref(args[K])), args);
}

template <size_t N>
AutoUString<UTF8> Make(const FormatPlusArguments<0> &f, const std::vector<std::string> &args) {
    FormatPlusArguments<N> full = AddArguments<0, N>(f, args);
    CHECK(full.Arguments().Length() == N);
    for (size_t i = 0; i < N; i++)
        CHECK(full.arguments[i].begin() == Ref(args[i]).begin());
    return MakeUString(full);
}

Outcome Run(const FormatPlusArguments<0> &f, const std::vector<std::string> &args,
            std::string &text) {
    try {
        AutoUString<UTF8> result;
        switch (args.size()) {
        case 0:
            result = Make<0>(f, args);
            break;
        case 1:
            result = Make<1>(f, args);
            break;
        case 2:
            result = Make<2>(f, args);
            break;
        case 3:
            result = Make<3>(f, args);
            break;
        case 4:
            result = Make<4>(f, args);
            break;
        case 5:
            result = Make<5>(f, args);
            break;
        case 6:
            result = Make<6>(f, args);
            break;
        default:
            result = Make<7>(f, args);
            break;
        }
        CHECK(result.NullTerminated());
        CHECK(*result.end() == 0);
        text.assign(reinterpret_cast<const char *>(result.begin()), result.size());
        return Outcome::Text;
    } catch (const BadFormatStringError &) {
        return Outcome::BadFormat;
    } catch (const ImproperFormatVariableName &) {
        return Outcome::ImproperName;
    } catch (const UndefinedFormatVariable &) {
        return Outcome::Undefined;
    } catch (const TooManyFormatArguments &) {
        return Outcome::TooMany;
    } catch (const TooFewFormatArguments &) {
        return Outcome::TooFew;
    }
}

// Argument placeholders of a format up to its first fault, for runs that give
// exactly as many arguments as the program format asks for.
size_t ArgumentPlaceholders(const std::string &base) {
    size_t count = 0;
    Walk(
        base, [](const std::string &) {},
        [&](const std::string &name) {
            if (!name.empty() && name[0] != '_')
                count++;
            return Outcome::Text;
        });
    return count;
}

// A translation line can carry the pair only without tabs and line ends.
bool FitsOneLine(const std::string &base, const std::string &override) {
    return !base.empty() && base.find_first_of("\t\r\n") == std::string::npos &&
           override.find_first_of("\t\r\n") == std::string::npos;
}

void CheckIntegers(uint64_t u, int64_t s) {
    AutoUString<UTF8> ut = ObjectFormatter<uint64>()(u);
    CHECK(Str(ut) == std::to_string(u));
    AutoUString<UTF8> st = ObjectFormatter<int64>()(s);
    std::string want = s < 0 ? "-" + std::to_string(uint64_t(0) - uint64_t(s)) : std::to_string(s);
    CHECK(Str(st) == want);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider in(data, size);
    int n = in.ConsumeIntegralInRange<int>(-1, 7); // -1: as many as the format asks for
    bool hasOverride = in.ConsumeBool();
    std::string base = in.ConsumeRandomLengthString(200);
    std::string override = in.ConsumeRandomLengthString(200);
    if (n < 0)
        n = int(std::min<size_t>(7, ArgumentPlaceholders(base)));
    std::vector<std::string> args;
    for (int i = 0; i < n; i++)
        args.push_back(in.ConsumeRandomLengthString(40));

    // The format choice: through a context holding the override as one
    // translation line when it fits on one, else built directly.
    std::string setText = base + "\t" + override;
    FormatOverrideSet set(Ref(setText));
    FormatOverrideContext context;
    std::unique_ptr<FormatOverrideScope> scope;
    FormatPlusArguments<0> chosen(Ref(base), Ref(base));
    const std::string &expectedFormat = hasOverride ? override : base;
    if (!hasOverride || FitsOneLine(base, override)) {
        if (hasOverride)
            scope.reset(new FormatOverrideScope(set, context));
        chosen = UFormat(Ref(base), Ref(base), context);
        CHECK(Str(chosen.format) == expectedFormat);
        CHECK(chosen.baseFormat.begin() == Ref(base).begin());
    } else {
        chosen = FormatPlusArguments<0>(Ref(base), Ref(override));
    }

    Bindings bindings;
    std::string want;
    Outcome expected = Bind(base, args, bindings);
    if (expected == Outcome::Text)
        expected = Expand(expectedFormat, bindings, want);
    std::string got;
    Outcome outcome = Run(chosen, args, got);
    if (outcome != expected || (outcome == Outcome::Text && got != want)) {
        fprintf(stderr, "got %s '%s', want %s '%s'\n", Name(outcome), got.c_str(), Name(expected),
                want.c_str());
        abort();
    }

    CheckIntegers(in.ConsumeIntegral<uint64_t>(), in.ConsumeIntegral<int64_t>());
    return 0;
}
