// Translation files: a FormatOverrideSet parsed from arbitrary bytes against a
// line parser written here from the file rules, then the helper's own texts
// looked up, expanded with their arguments and converted to the locale's
// multibyte text as the dialogs do it, with the set active.

#include "format/FormatOverride.h"
#include "format/FormatPlusArguments.h"
#include "format/FormattedObject.h"
#include "format/TimeIntervalFormatter.h"
#include "fuzz/FormatModel.h"
#include "unicode/MBCSTextEncoding.h"
#include "unicode/UTFEncodedPoint.h"

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace fuzzmodel;

namespace {

const char *const kProgramTexts[] = {
    "Hide",
    "Cancel",
    "Preview Action...",
    "Remind Again",
    " immediately",
    " in 1 minute",
    " in 5 minutes",
    " in 10 minutes",
    " in 15 minutes",
    " in 30 minutes",
    " in 45 minutes",
    " in 1 hour",
    " in 2 hours",
    " in 4 hours",
    " in 6 hours",
    " in 8 hours",
    " in 16 hours",
    " in 1 day",
    " in 2 days",
    " in 3 days",
    " in 4 days",
    " in 5 days",
    "-",
    "0",
    "1",
    "2",
    "3",
    "4",
    "5",
    "6",
    "7",
    "8",
    "9",
    "1 day",
    "-1 day",
    "{days} days",
    "-{days} days",
    "{hours10}{hours1}:{miniutes10}{minutes1}:{seconds10}{seconds1}",
    "{days} days, {hours10}{hours1}:{miniutes10}{minutes1}:{seconds10}{seconds1}"};

const char kCountdown[] = "The 'Remind again' button will automatically activate in {x}";

typedef std::vector<std::pair<std::string, std::string>> Entries;

// Lines end at LF or CR; an entry has a tab that is not its first byte; the
// override follows the last tab.
Entries ReferenceParse(const std::string &text) {
    Entries entries;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); i++) {
        if (i < text.size() && text[i] != '\n' && text[i] != '\r')
            continue;
        std::string line = text.substr(start, i - start);
        size_t first = line.find('\t');
        if (first != std::string::npos && first > 0)
            entries.emplace_back(line.substr(0, first), line.substr(line.rfind('\t') + 1));
        start = i + 1;
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

const std::string *ReferenceLookup(const Entries &entries, const std::string &source) {
    auto it =
        std::lower_bound(entries.begin(), entries.end(), std::make_pair(source, std::string()));
    return it != entries.end() && it->first == source ? &it->second : nullptr;
}

void CheckLookup(const FormatOverrideSet &set, const Entries &entries, const std::string &source) {
    const std::string *want = ReferenceLookup(entries, source);
    try {
        std::string got = Str(set[Ref(source)]);
        CHECK(want && got == *want);
    } catch (const FormatOverrideNotFound &) {
        CHECK(!want);
    }
}

bool ValidUTF8(const std::string &s) {
    try {
        const unsigned char *p = reinterpret_cast<const unsigned char *>(s.data());
        const unsigned char *end = p + s.size();
        while (p < end) {
            uint32 size = UTFEncodedPoint<UTF8>::CodePointSize(*p);
            if (size > uint32(end - p))
                return false;
            UTFEncodedPoint<UTF8>::GetCodePoint(p, p + size);
            p += size;
        }
        return true;
    } catch (const InvalidTextEncoding &) {
        return false;
    }
}

// The widget text of a translated UTF-8 text in a UTF-8 locale: the same
// bytes, up to a NUL, and cut where the 3-bytes-per-character budget ends.
void CheckLocaleText(const std::string &utf8) {
    try {
        AutoUString<MBCSTextEncoding> mb = MakeMBCSString(Ref(utf8));
        CHECK(ValidUTF8(utf8));
        std::string got(mb.begin(), mb.size());
        CHECK(*mb.end() == 0);
        CHECK(utf8.compare(0, got.size(), got) == 0);
        std::string untilNul = utf8.substr(0, strlen(utf8.c_str()));
        bool wide = false; // a character of 4 bytes can exceed the budget
        for (unsigned char c : untilNul)
            wide |= c >= 0xF0;
        if (!wide)
            CHECK(got == untilNul);
    } catch (const InvalidTextEncoding &) {
        CHECK(!ValidUTF8(utf8));
    }
}

// One text of the helper: the override of text (or text itself) expanded with
// the given arguments, compared with the model, then made a widget text.
void CheckText(const std::string &text, const std::vector<std::string> &args) {
    FormatPlusArguments<0> f = UFormat(Ref(text), Ref(text));
    std::string chosen = Str(f.format);
    Bindings bindings;
    std::string want;
    Outcome expected = Bind(text, args, bindings);
    if (expected == Outcome::Text)
        expected = Expand(chosen, bindings, want);
    Outcome outcome = Outcome::Text;
    std::string got;
    try {
        AutoUString<UTF8> result =
            args.empty() ? MakeUString(f) : MakeUString(FormatPlusArguments<1>(f, Ref(args[0])));
        got = Str(result);
    } catch (const BadFormatStringError &) {
        outcome = Outcome::BadFormat;
    } catch (const ImproperFormatVariableName &) {
        outcome = Outcome::ImproperName;
    } catch (const UndefinedFormatVariable &) {
        outcome = Outcome::Undefined;
    } catch (const TooManyFormatArguments &) {
        outcome = Outcome::TooMany;
    } catch (const TooFewFormatArguments &) {
        outcome = Outcome::TooFew;
    }
    if (outcome != expected || (outcome == Outcome::Text && got != want)) {
        fprintf(stderr, "'%s': got %s '%s', want %s '%s'\n", text.c_str(), Name(outcome),
                got.c_str(), Name(expected), want.c_str());
        abort();
    }
    if (outcome == Outcome::Text)
        CheckLocaleText(got);
}

// An argument text made by the library under the translation; a faulty
// translated digit or template may make it fail, with a format error only.
bool Argument(AutoUString<UTF8> (*make)(), std::string &text) {
    try {
        text = Str(make());
        return true;
    } catch (const BadFormatStringError &) {
    } catch (const ImproperFormatVariableName &) {
    } catch (const UndefinedFormatVariable &) {
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    setlocale(LC_CTYPE, "C.UTF-8");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string text(reinterpret_cast<const char *>(data), size);
    FormatOverrideSet set(Ref(text));
    Entries entries = ReferenceParse(text);

    // The set holds the entries of the file, sorted, as views into the text.
    FormatBindings parsed = set.Entries();
    CHECK(parsed.Length() == entries.size());
    for (size_t i = 0; i < entries.size(); i++) {
        const FormatBinding &b = parsed[i];
        CHECK(b.first.begin() >= Ref(text).begin() && b.first.end() <= Ref(text).end());
        CHECK(b.second.begin() >= Ref(text).begin() && b.second.end() <= Ref(text).end());
        CHECK(Str(b.first) == entries[i].first && Str(b.second) == entries[i].second);
    }

    for (const char *t : kProgramTexts)
        CheckLookup(set, entries, t);
    CheckLookup(set, entries, kCountdown);
    for (size_t i = 0; i < entries.size() && i < 16; i++) {
        CheckLookup(set, entries, entries[i].first);
        CheckLookup(set, entries, entries[i].first + " ");
    }

    FormatOverrideScope scope(set, GlobalFormatOverrideContext());
    for (const char *t : kProgramTexts) {
        if (strchr(t, '{') == nullptr) // the templates take arguments, checked below
            CheckText(t, {});
    }
    // Texts of the agent that the file translates: without and with a count.
    std::string count;
    if (Argument([] { return ObjectFormatter<uint64>()(2); }, count)) {
        for (size_t i = 0; i < entries.size() && i < 8; i++) {
            CheckText(entries[i].first, {});
            CheckText(entries[i].first, {count});
        }
    }
    // The countdown sentence with its interval argument.
    std::string interval;
    if (Argument([] { return ObjectFormatter<TimeInterval>()(TimeInterval(90061000000)); },
                 interval))
        CheckText(kCountdown, {interval});
    Argument([] { return ObjectFormatter<TimeInterval>()(TimeInterval(-5000000)); }, interval);
    Argument([] { return ObjectFormatter<TimeInterval>()(TimeInterval(86400000000)); }, interval);
    Argument([] { return ObjectFormatter<int64>()(-1234567890); }, interval);
    return 0;
}
