// Throughput figures for the conversions, printed for reading, never asserted.

#include "unicode/MBCSTextEncoding.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Returns the mean of the timed runs; the warm-up call is left out. Five runs taking 10 ms
// together give 0.002.
template <class F> double SecondsPerRun(int runs, F const &run) {
    run(); // warm-up
    auto const start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        run();
    std::chrono::duration<double> const elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / runs;
}

// Megabytes are decimal: 1,000,000 bytes in 0.001 s print as 1000.0 us and 1000.0 MB/s.
void Report(char const *what, std::size_t bytes, double seconds) {
    std::printf("%-36s %8zu bytes %9.1f us %8.1f MB/s\n", what, bytes, seconds * 1e6,
                bytes / seconds / 1e6);
}

} // namespace

TEST(unicodeBenchmark, ConversionThroughput) {
    std::vector<unsigned char> ascii, mixed;
    std::string const word = "Remind again in 5 minutes. ";
    std::string const accented = "Erinnerung in f\xC3\xBCnf Minuten \xE2\x82\xAC \xF0\x9F\x98\x80 ";
    // Whole sentences are appended until 1 MiB is reached, so no character is cut: 27 bytes at a
    // time end at 1,048,599.
    while (ascii.size() < (1u << 20))
        ascii.insert(ascii.end(), word.begin(), word.end());
    while (mixed.size() < (1u << 20))
        mixed.insert(mixed.end(), accented.begin(), accented.end());
    // Made once the vectors are full, as growing them could move the bytes these pointers name.
    UStringRef<UTF8> const asciiText(ascii.data(), ascii.data() + ascii.size());
    UStringRef<UTF8> const mixedText(mixed.data(), mixed.data() + mixed.size());
    int const runs = 5;

    // Holds the size of the last result, so the checks can tell that the whole text was converted.
    std::size_t units = 0;
    Report("UTF-8 -> UTF-32, ascii", ascii.size(),
           SecondsPerRun(runs, [&] { units = Transcode(asciiText, UTF32()).size(); }));
    // ASCII gives one code point per byte.
    EXPECT_EQ(ascii.size(), units);
    Report("UTF-8 -> UTF-32, mixed", mixed.size(),
           SecondsPerRun(runs, [&] { units = Transcode(mixedText, UTF32()).size(); }));
    AutoUString<UTF32> const wide = Transcode(mixedText, UTF32());
    // The rate counts UTF-8 bytes written, not UTF-32 bytes read, which keeps it comparable with
    // the opposite direction.
    Report("UTF-32 -> UTF-8, mixed", mixed.size(),
           SecondsPerRun(runs, [&] { units = Transcode(UStringRef<UTF32>(wide), UTF8()).size(); }));
    EXPECT_EQ(mixed.size(), units);
    Report("UTF-8 -> UTF-16, mixed", mixed.size(),
           SecondsPerRun(runs, [&] { units = UTFTranscode<UTF16>(mixedText).size(); }));

    // Copied, because a later setlocale call may overwrite the string it returned.
    std::string const saved = std::setlocale(LC_CTYPE, nullptr);
    // A failed setlocale leaves the locale as it was, so returning here needs no restore.
    ASSERT_NE(nullptr, std::setlocale(LC_CTYPE, "de_DE.UTF-8"));
    Report("MakeMBCSString, de_DE.UTF-8, mixed", mixed.size(),
           SecondsPerRun(runs, [&] { units = MakeMBCSString(mixedText).size(); }));
    EXPECT_EQ(mixed.size(), units);
    std::setlocale(LC_CTYPE, saved.c_str());
}
