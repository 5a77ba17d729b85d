// Rough figures for the hot paths of the dialogs' texts. Printed, never
// asserted: the machine and the sanitizers decide the numbers.

#include "FormatTestSupport.h"

#include "core/Buffer.h"
#include "format/FormatOverride.h"
#include "format/TimeInterval.h"
#include "format/TimeIntervalFormatter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

// Gives the mean over all calls, with the loop's own cost included. The index is handed to the
// callable so that each call can work on a different value; calls must not be zero, as it is the
// divisor.
template <class F> double NanosecondsPerCall(int calls, F &&call) {
    auto const start = std::chrono::steady_clock::now();
    for (int i = 0; i != calls; ++i)
        call(i);
    std::chrono::duration<double, std::nano> const spent = std::chrono::steady_clock::now() - start;
    return spent.count() / calls;
}

TEST(formatBenchmark, CountdownTexts) {
    // A translation file of realistic size, with the sentence near the end.
    std::string file;
    // These 500 lines and the sentence below make the 501 lines named in the printout.
    for (int i = 0; i != 500; ++i)
        file +=
            "Text number " + std::to_string(i) + "\tTranslated text " + std::to_string(i) + "\n";
    char const sentence[] = "The 'Remind again' button will automatically activate in {x}";
    file += std::string(sentence) + "\tNoch {x}\n";

    int const calls = 2000;
    std::string lastText;
    // Each round builds a new set from the whole file and does one lookup, so the figure covers
    // both. Keeping the text also lets the check below confirm that the work was really done.
    double const parse = NanosecondsPerCall(50, [&](int) {
        FormatOverrideSet const set(U(file));
        lastText = S(set[U(sentence)]);
    });
    EXPECT_EQ(lastText, "Noch {x}");

    // The set holds views into the file's text, so the string must stay unchanged while the set
    // and scope live. The scope makes the sentence's translation visible to UFormat, which is
    // given no context here.
    FormatOverrideSet const set(U(file));
    FormatOverrideScope const scope(set, GlobalFormatOverrideContext());

    // The last call formats 86400 + 1999 seconds: one day and 33 * 60 + 19 seconds, hence "1 day,
    // 00:33:19".
    double const plain = NanosecondsPerCall(calls, [&](int i) {
        unsigned char area[64];
        Buffer out(Data(area, sizeof area));
        out << TimeInterval::second * (86400 + i);
        // The length is passed explicitly, so the text needs no terminating zero in the area.
        lastText.assign(reinterpret_cast<char const *>(area), out.WrittenLength());
    });
    EXPECT_EQ(lastText, "1 day, 00:33:19");

    // Covers the full path: format the interval, look up the sentence, fill in {x}. The interval
    // stays English because the file has no entry for its wording.
    double const translated = NanosecondsPerCall(calls, [&](int i) {
        AutoUString<UTF8> const remaining =
            ObjectFormatter<TimeInterval>()(TimeInterval::second * (86400 + i));
        lastText = S(MakeUString(FormatPlusArguments<1>(
            UFormat(CStringRef(sentence), CStringRef(sentence)), remaining)));
    });
    EXPECT_EQ(lastText, "Noch 1 day, 00:33:19");

    std::printf("parse of a %zu-byte, 501-line translation file: %.0f ns\n", file.size(), parse);
    std::printf("plain interval text:                          %.0f ns\n", plain);
    std::printf("translated countdown sentence:                %.0f ns\n", translated);
}

} // namespace
