// The text libraries against the usual tools for the same job: fmt for
// formatting, gettext for translation catalogues, iconv for locale text and
// between the UTF encodings; and the dialog's own texts, which have no rival.
// Each pair runs on the same input; the table at the end gives the ratios
// (ours / theirs, so below 1 is faster). Figures only, nothing is asserted.

#include "core/Buffer.h"
#include "files/FileLocation.h"
#include "format/FormatFile.h"
#include "format/FormatOverride.h"
#include "format/FormatPlusArguments.h"
#include "format/FormattedObject.h"
#include "format/TimeInterval.h"
#include "format/TimeIntervalFormatter.h"
#include "unicode/MBCSTextEncoding.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iconv.h>
#include <langinfo.h>
#include <libintl.h>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Run without a probe flag, main creates a work directory, fills the global strings, writes the
// same catalogue as a translation file and as a gettext .mo file, and checks that gettext finds
// it. It then registers the benchmarks under the names that PrintTable's rows look up, and
// Collector gathers one figure per name for that table. The globals must be complete before the
// benchmarks run, which just read them. For the fresh-process loads, FreshProcess starts this same
// program again with a probe flag, and the probe prints its time into a pipe.
char const cDomain[] = "orvbench";
constexpr int cCatalogEntries = 100000;
constexpr int cProbeRuns = 15;

// The dialog's kind of text with a count, and its German override.
char const cCountText[] = "{count} updates are ready to be installed on this computer.";
char const cCountGerman[] = "{count} Aktualisierungen sind zur Installation bereit.";

std::string gWorkDir;    // the generated catalogues
std::string gSelf;       // this program, for the fresh-process probes
std::string gGermanXlat; // the shipped German translation file, with cCountText added
std::string gCatalog;    // 100,000 entries in translation file form
std::vector<std::string> gKeys, gMissingKeys;

// The view borrows the string's bytes, so the string must outlive it and stay unchanged meanwhile.
UStringRef<UTF8> Ref(std::string const &s) {
    auto const *p = reinterpret_cast<UTF8::Unit const *>(s.data());
    return UStringRef<UTF8>(p, p + s.size());
}

// A file that cannot be opened gives an empty string, which main tests for.
std::string ReadFile(std::string const &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

void WriteFile(std::string const &path, std::string const &bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(2);
    }
}

// Plain words only, so the texts need no escaping in a .po file.
std::string Source(int i) {
    static char const *const words[] = {"install", "package", "update", "remove", "restart",
                                        "network", "printer", "driver", "policy", "inventory"};
    // The number keeps the texts distinct: 4242 gives "Please update the restart item number 4242
    // on this computer", from 4242 % 10 = 2 and 424 % 10 = 4.
    return std::string("Please ") + words[i % 10] + " the " + words[(i / 10) % 10] +
           " item number " + std::to_string(i) + " on this computer";
}
// Computed from the number alone, so that main and the probes can work out the expected
// translation without reading the catalogue. 100 gives "(3. Schritt", as 100 % 97 is 3.
std::string German(int i) {
    return "Bitte Eintrag " + std::to_string(i) + " auf diesem Computer bearbeiten (" +
           std::to_string(i % 97) + ". Schritt, Größe übernehmen)";
}

// The catalogue in both forms, in a shuffled order so the load has to sort.
void MakeCatalogues() {
    std::vector<int> order(cCatalogEntries);
    for (int i = 0; i != cCatalogEntries; ++i)
        order[i] = i;
    // The fixed seed gives the same order and the same lookup keys in every run, so that figures
    // of different runs can be compared. It must not be 0, from which the shifts below would yield
    // nothing but 0.
    uint64 state = 88172645463325252ull;
    for (int i = cCatalogEntries - 1; i > 0; --i) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        // The modulus i + 1 lets an entry stay in its place, as an even shuffle needs.
        std::swap(order[i], order[int(state % uint64(i + 1))]);
    }
    // The entry with the empty msgid is the catalogue's header. gettext takes the charset from it
    // to convert the translations to the locale's.
    std::string po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    gCatalog.clear();
    for (int i : order) {
        gCatalog += Source(i) + "\t" + German(i) + "\n";
        po += "msgid \"" + Source(i) + "\"\nmsgstr \"" + German(i) + "\"\n\n";
    }
    WriteFile(gWorkDir + "/catalog.xlat", gCatalog);
    WriteFile(gWorkDir + "/orvbench.po", po);
    // gettext builds the path from the bound directory, the language, LC_MESSAGES and the domain,
    // so the .mo file must bear the name in cDomain.
    std::string const dir = gWorkDir + "/locale/de/LC_MESSAGES";
    std::string const command = "mkdir -p '" + dir + "' && msgfmt -o '" + dir + "/orvbench.mo' '" +
                                gWorkDir + "/orvbench.po'";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "msgfmt failed\n");
        std::exit(2);
    }
    // Lookups walk a fixed random sample, so neither side runs from one cache line.
    for (int i = 0; i != 4096; ++i) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        // The generator runs on from the shuffle. Hits are drawn from 0 to 99999 and misses from
        // 100000 to 199999, which have the same wording but no entry, so a miss cannot be told by
        // the shape of its text.
        gKeys.push_back(Source(int(state % cCatalogEntries)));
        gMissingKeys.push_back(Source(cCatalogEntries + int(state % cCatalogEntries)));
    }
}

void UseLocale(char const *name) {
    // LC_ALL sets LC_NUMERIC too, so it has to come first. The locale holds for the whole process
    // and stays after a benchmark ends; those that depend on one therefore set it themselves.
    if (!std::setlocale(LC_ALL, name)) {
        std::fprintf(stderr, "locale %s is missing (scripts/install-deps.sh makes it)\n", name);
        std::exit(2);
    }
    // Figures are printed with a decimal point whatever the locale.
    std::setlocale(LC_NUMERIC, "C");
}

// ---- one-argument translated text -------------------------------------

void OrvOneArgument(benchmark::State &state) {
    // The set is built outside the timed loop, so its parsing does not count. The scope is
    // declared after it and thus ends first, while the set it refers to still exists.
    FormatOverrideSet const set(Ref(gGermanXlat));
    FormatOverrideScope const scope(set, GlobalFormatOverrideContext());
    uint64 n = 0;
    for (auto _ : state) {
        // Counts from 0 to 999 vary the number's length between one and three digits. Formatting
        // the count is part of the measured time, as it is on fmt's side.
        AutoUString<UTF8> const count = ObjectFormatter<uint64>()(n++ % 1000);
        AutoUString<UTF8> const text = MakeUString(
            FormatPlusArguments<1>(UFormat(CStringRef(cCountText), CStringRef(cCountText)), count));
        // Without a visible use of the result the compiler could drop the work being measured. The
        // other loops do the same.
        benchmark::DoNotOptimize(text.begin());
    }
}

void FmtOneArgument(benchmark::State &state) {
    unsigned n = 0;
    // fmt is handed the German sentence itself, so its time holds no search for a translation.
    for (auto _ : state) {
        std::string const text =
            fmt::format("{count} Aktualisierungen sind zur Installation bereit.",
                        fmt::arg("count", n++ % 1000));
        benchmark::DoNotOptimize(text.data());
    }
}

// The same with the format read at run time, as a translated format would be.
void FmtRuntimeOneArgument(benchmark::State &state) {
    unsigned n = 0;
    std::string const format = "{count} Aktualisierungen sind zur Installation bereit.";
    for (auto _ : state) {
        std::string const text = fmt::format(fmt::runtime(format), fmt::arg("count", n++ % 1000));
        benchmark::DoNotOptimize(text.data());
    }
}

// ---- clock text of a time interval ------------------------------------

void OrvClock(benchmark::State &state) {
    FormatOverrideSet const set(Ref(gGermanXlat));
    FormatOverrideScope const scope(set, GlobalFormatOverrideContext());
    int64 s = 0;
    for (auto _ : state) {
        // The seconds run from 0 to 86399 and start over, so the interval stays below a day.
        AutoUString<UTF8> const text =
            ObjectFormatter<TimeInterval>()(TimeInterval::second * (s++ % 86400));
        benchmark::DoNotOptimize(text.begin());
    }
}

void FmtClock(benchmark::State &state) {
    int64 s = 0;
    for (auto _ : state) {
        // Starts from microseconds and divides, so that fmt's side also pays for breaking up an
        // interval: 3725 s become 3725000000 us, then 3725 s again and "01:02:05".
        int64 const us = (s++ % 86400) * 1000000;
        int64 const seconds = us / 1000000;
        std::string const text =
            fmt::format("{:02}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
        benchmark::DoNotOptimize(text.data());
    }
}

// ---- the countdown of a dialog -----------------------------------------

char const cCountdown[] = "The 'Remind again' button will automatically activate in {x}";

// What a dialog does once per language: read the shipped translation file.
void OrvLoadShipped(benchmark::State &state) {
    // Building and destroying the set both fall within the timed loop.
    for (auto _ : state) {
        FormatOverrideSet const set(Ref(gGermanXlat));
        benchmark::DoNotOptimize(set.Entries().begin());
    }
}

// The remaining time as the plain text of the program's own messages.
void OrvPlainInterval(benchmark::State &state) {
    int64 s = 0;
    for (auto _ : state) {
        unsigned char area[64];
        Buffer out(Data(area, sizeof area));
        // The modulus binds before the sum, so the interval runs from one day to a second short of
        // two, and the text has a day part as well as a time.
        out << TimeInterval::second * (86400 + s++ % 86400);
        benchmark::DoNotOptimize(area);
    }
}

// What the dialog does every second: the translated sentence around the
// translated remaining time.
void OrvCountdown(benchmark::State &state) {
    FormatOverrideSet const set(Ref(gGermanXlat));
    FormatOverrideScope const scope(set, GlobalFormatOverrideContext());
    int64 s = 0;
    for (auto _ : state) {
        // Two formatting steps: the interval becomes a text of its own first, which then fills the
        // one argument of the sentence. Both count.
        AutoUString<UTF8> const remaining =
            ObjectFormatter<TimeInterval>()(TimeInterval::second * (86400 + s++ % 86400));
        AutoUString<UTF8> const text = MakeUString(FormatPlusArguments<1>(
            UFormat(CStringRef(cCountdown), CStringRef(cCountdown)), remaining));
        benchmark::DoNotOptimize(text.begin());
    }
}

// ---- translation catalogue of 100,000 entries -------------------------

void OrvLoadText(benchmark::State &state) {
    for (auto _ : state) {
        // The text is already in memory, so this times the parsing; OrvLoadFile adds opening and
        // reading the file.
        FormatOverrideSet const set(Ref(gCatalog));
        benchmark::DoNotOptimize(set.Entries().begin());
    }
}

void OrvLoadFile(benchmark::State &state) {
    FileLocation const location((gWorkDir + "/catalog.xlat").c_str());
    for (auto _ : state) {
        FormatFile const file(location);
        benchmark::DoNotOptimize(file.overrides.Entries().begin());
    }
}

// Runs this program as a probe and takes the time it reports, so each
// measured load starts in a fresh process, as gettext's can only.
void FreshProcess(benchmark::State &state, char const *mode) {
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0)
            std::abort();
        pid_t const pid = fork();
        if (pid == 0) {
            // The probe prints its time to standard output, which is the pipe from here on and
            // stays so across execl.
            dup2(fds[1], 1);
            close(fds[0]);
            setenv("LC_ALL", "de_DE.UTF-8", 1);
            // For messages gettext prefers LANGUAGE to LC_ALL, so a value inherited from the
            // user's session could select another catalogue.
            unsetenv("LANGUAGE");
            execl(gSelf.c_str(), gSelf.c_str(), mode, gWorkDir.c_str(), nullptr);
            // Reached when execl fails. _exit leaves the output buffers copied from the parent
            // unflushed, where exit would print their content a second time.
            _exit(127);
        }
        // While the parent held the writing end open, read would wait forever for a child that
        // ends without printing.
        close(fds[1]);
        char reply[64] = {};
        // The last byte stays zero, so atof finds the end of the text. The probe's short line
        // leaves its buffer in one piece at exit, so one read is enough.
        ssize_t const got = read(fds[0], reply, sizeof reply - 1);
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        double const ns = got > 0 ? std::atof(reply) : -1;
        // Beside a missing or zero time this catches exit code 1, a wrong translation, and 127, a
        // program that did not start. One failed probe ends the benchmark, and Collector leaves a
        // run with an error out of the table.
        if (ns <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the probe failed");
            break;
        }
        // The library wants seconds. The time set here is the one reported, so starting the
        // process is not part of the figure.
        state.SetIterationTime(ns / 1e9);
    }
}
void OrvLoadFresh(benchmark::State &state) {
    FreshProcess(state, "--probe-orv");
}
void GettextLoadFresh(benchmark::State &state) {
    FreshProcess(state, "--probe-gettext");
}

// spread: 4096 random keys, so most lookups miss the processor's caches;
// hot: 64 keys, as a dialog asks for the same few texts.
void OrvLookup(benchmark::State &state, std::vector<std::string> const &keys, size_t mask) {
    FormatOverrideSet const set(Ref(gCatalog));
    FormatOverrideScope const scope(set, GlobalFormatOverrideContext());
    std::vector<UStringRef<UTF8>> refs;
    // Wrapped before the loop, so that the lookup alone is timed. The views point into the global
    // key lists, which do not change while benchmarks run.
    for (auto const &k : keys)
        refs.push_back(Ref(k));
    size_t i = 0;
    for (auto _ : state) {
        // The mask must be a power of two less one and below the number of keys: 4095 walks all
        // 4096 and starts over, 63 stays within the first 64. An & costs less than a division,
        // which would weigh on so short a measurement.
        UStringRef<UTF8> const key = refs[i++ & mask];
        benchmark::DoNotOptimize(GlobalFormatOverrideContext().Override(key, key).begin());
    }
}
void OrvLookupHit(benchmark::State &state) {
    OrvLookup(state, gKeys, 4095);
}
void OrvLookupHot(benchmark::State &state) {
    OrvLookup(state, gKeys, 63);
}
void OrvLookupMiss(benchmark::State &state) {
    OrvLookup(state, gMissingKeys, 4095);
}

void GettextLookup(benchmark::State &state, std::vector<std::string> const &keys, size_t mask) {
    // In the C locale dgettext returns the key without searching, and the figure would mean
    // nothing. The directory was bound in main.
    UseLocale("de_DE.UTF-8");
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(dgettext(cDomain, keys[i++ & mask].c_str()));
}
void GettextLookupHit(benchmark::State &state) {
    GettextLookup(state, gKeys, 4095);
}
void GettextLookupHot(benchmark::State &state) {
    GettextLookup(state, gKeys, 63);
}
void GettextLookupMiss(benchmark::State &state) {
    GettextLookup(state, gMissingKeys, 4095);
}

// ---- UTF-8 to the locale's multibyte text ------------------------------

// About 1 MB: mostly ASCII prose with German letters, as dialog texts are;
// the multilingual one has two-, three- and four-byte characters throughout.
std::string MixedText(bool multilingual) {
    static char const german[] =
        "Ihr Administrator hat 3 Aktualisierungen f\u00fcr diesen Computer geplant. "
        "Bitte schlie\u00dfen Sie alle ge\u00f6ffneten Programme, bevor Sie fortfahren; "
        "die \u00c4nderungen werden nach dem Neustart \u00fcbernommen.\n";
    static char const english[] =
        "Your administrator has scheduled updates for this computer. Save your work "
        "and choose when to be reminded, or run them now.\n";
    static char const world[] = "\u041e\u0431\u043d\u043e\u0432\u043b\u0435\u043d\u0438\u044f "
                                "\u66f4\u65b0\u7a0b\u5e8f \u30a2\u30c3\u30d7\u30c7\u30fc\u30c8 "
                                "\U0001F4BB \u20ac 12,50 \u2013 done\n";
    std::string text;
    // Whole blocks are added until 1048576 bytes are reached, so the text runs slightly over and
    // no character is cut in two.
    while (text.size() < (1u << 20)) {
        text += english;
        text += german;
        if (multilingual)
            text += world;
    }
    return text;
}

void OrvMBCS(benchmark::State &state, char const *locale, bool multilingual) {
    UseLocale(locale);
    std::string const text = MixedText(multilingual);
    for (auto _ : state) {
        AutoUString<MBCSTextEncoding> const local = MakeMBCSString(Ref(text));
        benchmark::DoNotOptimize(local.begin());
    }
    // Both sides count the UTF-8 input, so their rates can be compared. The product needs 64 bits:
    // 2048 passes over 1 MB already exceed a 32-bit int.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// iconv's descriptor is opened once, as a program would keep it; the output
// is allocated per call like MakeMBCSString's.
void IconvMBCS(benchmark::State &state, char const *locale, bool multilingual) {
    UseLocale(locale);
    std::string text = MixedText(multilingual);
    // iconv_open takes the target first. CODESET names the charset of the locale just set, so
    // UseLocale has to come before.
    iconv_t const cd = iconv_open(nl_langinfo(CODESET), "UTF-8");
    if (cd == iconv_t(-1)) {
        state.SkipWithError("iconv_open failed");
        return;
    }
    for (auto _ : state) {
        // Each character has at least one byte in UTF-8 and at most MB_CUR_MAX in the locale, so
        // the product holds any result. The extra byte takes the terminating zero.
        size_t const budget = text.size() * MB_CUR_MAX;
        std::unique_ptr<char[]> out(new char[budget + 1]);
        // iconv moves both pointers and lowers both counts as it goes, so all four are set anew
        // for each pass; otherwise the second would find no input left.
        char *in = &text[0];
        size_t inLeft = text.size();
        char *o = out.get();
        size_t outLeft = budget;
        // Puts the descriptor back into its initial state, since it is kept from one pass to the
        // next.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // -1 marks an error, such as a character the target charset lacks; other results count the
        // characters converted irreversibly.
        if (iconv(cd, &in, &inLeft, &o, &outLeft) == size_t(-1)) {
            state.SkipWithError("iconv failed");
            break;
        }
        *o = 0;
        benchmark::DoNotOptimize(out.get());
    }
    iconv_close(cd);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// ---- between the UTF encodings ------------------------------------------

template <class To> void OrvFromUTF8(benchmark::State &state, bool multilingual) {
    std::string const text = MixedText(multilingual);
    for (auto _ : state) {
        AutoUString<To> const out = UTFTranscode<To>(Ref(text));
        benchmark::DoNotOptimize(out.begin());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void OrvUTF32ToUTF8(benchmark::State &state) {
    std::string const text = MixedText(true);
    // Prepared outside the loop, so that just the way back to UTF-8 is timed.
    AutoUString<UTF32> const wide = UTFTranscode<UTF32>(Ref(text));
    for (auto _ : state) {
        AutoUString<UTF8> const out = UTFTranscode<UTF8>(UStringRef<UTF32>(wide));
        benchmark::DoNotOptimize(out.begin());
    }
    // Counts the UTF-8 text although the input is UTF-32, to match IconvUTF.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// iconv between fixed encodings, its descriptor opened once; the output is
// allocated per call like the transcoders'. Bytes counted are the UTF-8 side.
void IconvUTF(benchmark::State &state, char const *to, char const *from, bool fromWide) {
    std::string const utf8 = MixedText(true);
    std::string input = utf8;
    if (fromWide) {
        AutoUString<UTF32> const wide = UTFTranscode<UTF32>(Ref(utf8));
        // iconv takes bytes, so the units are passed as they lie in memory, four bytes each. This
        // fits the name UTF-32LE on a little-endian machine.
        input.assign(reinterpret_cast<char const *>(wide.begin()), wide.size() * 4);
    }
    // The callers name the byte order, as in UTF-16LE. For plain UTF-16 glibc's iconv would also
    // write a byte order mark, which the transcoders' side is not asked for.
    iconv_t const cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) {
        state.SkipWithError("iconv_open failed");
        return;
    }
    for (auto _ : state) {
        // Four output bytes per input byte cover the worst case, ASCII to UTF-32, where one byte
        // becomes four.
        size_t const budget = input.size() * 4;
        std::unique_ptr<char[]> out(new char[budget + 4]);
        char *in = &input[0];
        size_t inLeft = input.size();
        char *o = out.get();
        size_t outLeft = budget;
        if (iconv(cd, &in, &inLeft, &o, &outLeft) == size_t(-1)) {
            state.SkipWithError("iconv failed");
            break;
        }
        benchmark::DoNotOptimize(out.get());
    }
    iconv_close(cd);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(utf8.size()));
}

// ---- the probes run in fresh processes ----------------------------------

// CPU time of this process, page faults of the mapping or reading included.
double CpuNs() {
    timespec t;
    // CPU time leaves out waiting for the disk or for other processes, which would blur a load
    // measured once per process.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e9 + t.tv_nsec;
}

int ProbeGettext(std::string const &dir) {
    // Takes the locale from LC_ALL, which FreshProcess sets before it starts the probe.
    std::setlocale(LC_ALL, "");
    std::string const key = Source(4242);
    // The key is built before the clock starts. gettext loads a catalogue at the first lookup in
    // it, so binding the directory and one lookup together make up the load.
    double const start = CpuNs();
    bindtextdomain(cDomain, (dir + "/locale").c_str());
    char const *text = dgettext(cDomain, key.c_str());
    double const ns = CpuNs() - start;
    // Compares the characters, not the pointers. Entry 4242 lies within the catalogue, so any
    // other text means that the load failed, and the exit code keeps its time from being used.
    if (German(4242) != text)
        return 1;
    std::printf("%.0f\n", ns);
    return 0;
}

int ProbeOrv(std::string const &dir) {
    std::setlocale(LC_ALL, "");
    std::string const key = Source(4242);
    std::string const path = dir + "/catalog.xlat";
    // Spans the same work as in ProbeGettext: load the file, put it in effect and look up one
    // text.
    double const start = CpuNs();
    FormatFile const file{FileLocation(path.c_str())};
    FormatOverrideScope const scope(file.overrides, GlobalFormatOverrideContext());
    UStringRef<UTF8> const text = GlobalFormatOverrideContext().Override(Ref(key), Ref(key));
    double const ns = CpuNs() - start;
    if (German(4242) != std::string(reinterpret_cast<char const *>(text.begin()), text.size()))
        return 1;
    std::printf("%.0f\n", ns);
    return 0;
}

// ---- the ratio table -----------------------------------------------------

// Keeps the median of each benchmark's repetitions while the console shows
// them as usual. The machine is shared, so the ratios use the process's CPU
// time; the fresh-process loads report their own CPU time as manual time.
class Collector : public benchmark::ConsoleReporter {
public:
    static double Time(Run const &run) {
        return run.run_name.time_type == "manual_time" ? run.GetAdjustedRealTime()
                                                       : run.GetAdjustedCPUTime();
    }
    void ReportRuns(std::vector<Run> const &runs) override {
        // The base class prints the console lines; without this call the run would show no
        // results.
        ConsoleReporter::ReportRuns(runs);
        for (Run const &run : runs) {
            // A failed benchmark gets no entry, and PrintTable then skips its row.
            if (run.error_occurred)
                continue;
            bool const median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // With a single repetition the library computes no median, so the one run stands for
            // it; this is the case with ORV_BENCH_REPS=1.
            bool const single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            // function_name is the name as registered, without suffixes such as "/repeats:5", so
            // PrintTable can look it up. Times come in the benchmark's own unit and the multiplier
            // is that unit per second: 2.5 ms become 2.5 * 1e9 / 1e3 = 2500000 ns.
            if (median || single)
                ns[run.run_name.function_name] =
                    Time(run) * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }
    std::map<std::string, double> ns;
};

std::string Figure(double ns) {
    char text[32];
    // 1234567 gives "1.23 ms", 1500 gives "1.50 us" and 85 gives "85 ns".
    if (ns >= 1e6)
        std::snprintf(text, sizeof text, "%.2f ms", ns / 1e6);
    else if (ns >= 1e3)
        std::snprintf(text, sizeof text, "%.2f us", ns / 1e3);
    else
        std::snprintf(text, sizeof text, "%.0f ns", ns);
    return text;
}

void PrintTable(std::map<std::string, double> const &ns) {
    struct Row {
        char const *what, *ours, *theirs;
        double goal; // largest acceptable ratio; 0 = no goal
    };
    static Row const rows[] = {
        {"one-argument translated text vs fmt::format", "orv/one-argument", "fmt/one-argument", 2},
        {"  the same vs fmt::format(runtime format)", "orv/one-argument",
         "fmt/one-argument-runtime", 0},
        {"clock text (TimeInterval) vs fmt::format", "orv/clock", "fmt/clock", 0},
        {"lookup in 100k entries, hit, 4096 keys spread", "orv/lookup-hit", "gettext/lookup-hit",
         2},
        {"lookup in 100k entries, hit, 64 hot keys", "orv/lookup-hot", "gettext/lookup-hot", 2},
        {"lookup in 100k entries, miss", "orv/lookup-miss", "gettext/lookup-miss", 0},
        {"load 100k entries, fresh process", "orv/load-fresh", "gettext/load-fresh", 0},
        {"MakeMBCSString 1 MB, de_DE.UTF-8", "orv/mbcs-utf8", "iconv/mbcs-utf8", 1},
        {"MakeMBCSString 1 MB, de_DE.ISO-8859-1", "orv/mbcs-latin1", "iconv/mbcs-latin1", 1},
        {"MakeMBCSString 1 MB multilingual, UTF-8", "orv/mbcs-utf8-multi", "iconv/mbcs-utf8-multi",
         1},
        {"UTF-8 to UTF-32, 1 MB multilingual", "orv/utf8-to-utf32-multi",
         "iconv/utf8-to-utf32-multi", 0},
        {"UTF-8 to UTF-16, 1 MB multilingual", "orv/utf8-to-utf16-multi",
         "iconv/utf8-to-utf16-multi", 0},
        {"UTF-32 to UTF-8, 1 MB multilingual", "orv/utf32-to-utf8-multi",
         "iconv/utf32-to-utf8-multi", 0},
    };
    std::printf("\n%-46s %12s %12s %8s %8s\n", "comparison (median CPU time)", "ours", "theirs",
                "ratio", "goal");
    for (Row const &row : rows) {
        auto const a = ns.find(row.ours), b = ns.find(row.theirs);
        // A filter on the command line or an error can leave a side without a figure, and a ratio
        // needs both.
        if (a == ns.end() || b == ns.end())
            continue;
        // 150 ns against 100 ns give 1.50x, which meets a goal of 2 and misses a goal of 1.
        double const ratio = a->second / b->second;
        char goal[32] = "-";
        if (row.goal > 0)
            std::snprintf(goal, sizeof goal, "<=%.1fx %s", row.goal,
                          ratio <= row.goal ? "met" : "MISSED");
        std::printf("%-46s %12s %12s %7.2fx %s\n", row.what, Figure(a->second).c_str(),
                    Figure(b->second).c_str(), ratio, goal);
    }
    // Benchmarks without a counterpart, printed with their time alone.
    for (char const *alone : {"orv/load-text", "orv/load-file", "orv/load-shipped-de",
                              "orv/interval-plain", "orv/countdown-de", "orv/utf8-to-utf32"}) {
        auto const a = ns.find(alone);
        if (a != ns.end())
            std::printf("%-46s %12s\n", alone, Figure(a->second).c_str());
    }
}

} // namespace

int main(int argc, char **argv) {
    // Probes branch off before any set-up: they use the catalogues of the process that started
    // them, and building their own would spoil the fresh start.
    if (argc == 3 && std::strcmp(argv[1], "--probe-gettext") == 0)
        return ProbeGettext(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--probe-orv") == 0)
        return ProbeOrv(argv[2]);

    char self[4096];
    // The link leads to the running program whatever argv[0] and the current directory are.
    // readlink adds no terminating zero, so the length is passed on.
    ssize_t const n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return 2;
    gSelf.assign(self, size_t(n));
    // mkdtemp writes the final name over the six X's, so this must be an array that can be written
    // to.
    char work[] = "/tmp/orv-libbench-XXXXXX";
    if (!mkdtemp(work))
        return 2;
    gWorkDir = work;
    // The environment wins over the directory compiled in, so the program can also run where the
    // sources lie elsewhere.
    char const *source = std::getenv("ORV_SOURCE_DIR");
    gGermanXlat = ReadFile(std::string(source ? source : ORV_SOURCE_DIR) + "/xlat/de.xlat");
    if (gGermanXlat.empty()) {
        std::fprintf(stderr, "xlat/de.xlat not found; set ORV_SOURCE_DIR\n");
        return 2;
    }
    // OrvOneArgument looks up this sentence, so it must be in the text before the benchmarks parse
    // it.
    gGermanXlat += std::string(cCountText) + "\t" + cCountGerman + "\n";
    MakeCatalogues();

    UseLocale("de_DE.UTF-8");
    unsetenv("LANGUAGE");
    bindtextdomain(cDomain, (gWorkDir + "/locale").c_str());
    // dgettext returns the key itself when it finds nothing. Without this test the gettext
    // benchmarks would time failed lookups and still look plausible.
    if (German(7) != dgettext(cDomain, Source(7).c_str())) {
        std::fprintf(stderr, "gettext does not find the generated catalogue\n");
        return 2;
    }

    int reps = 5;
    if (char const *r = std::getenv("ORV_BENCH_REPS"))
        reps = std::max(1, std::atoi(r));
    // Returns the registered benchmark, so that a caller can go on to set its unit. Just the
    // aggregates are reported, among them the median that Collector looks for.
    auto add = [&](char const *name, auto fn) {
        return benchmark::RegisterBenchmark(name, fn)->Repetitions(reps)->ReportAggregatesOnly(
            true);
    };
    add("orv/one-argument", OrvOneArgument);
    add("fmt/one-argument", FmtOneArgument);
    add("fmt/one-argument-runtime", FmtRuntimeOneArgument);
    add("orv/clock", OrvClock);
    add("fmt/clock", FmtClock);
    add("orv/lookup-hit", OrvLookupHit);
    add("gettext/lookup-hit", GettextLookupHit);
    add("orv/lookup-hot", OrvLookupHot);
    add("gettext/lookup-hot", GettextLookupHot);
    add("orv/lookup-miss", OrvLookupMiss);
    add("gettext/lookup-miss", GettextLookupMiss);
    add("orv/load-shipped-de", OrvLoadShipped);
    add("orv/interval-plain", OrvPlainInterval);
    add("orv/countdown-de", OrvCountdown);
    add("orv/load-text", OrvLoadText)->Unit(benchmark::kMillisecond);
    add("orv/load-file", OrvLoadFile)->Unit(benchmark::kMillisecond);
    // Each iteration starts a process, so the count is fixed at 15 instead of being searched for
    // by the library; three repetitions make 45 starts. ORV_BENCH_REPS has no effect here.
    benchmark::RegisterBenchmark("orv/load-fresh", OrvLoadFresh)
        ->UseManualTime()
        ->Iterations(cProbeRuns)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("gettext/load-fresh", GettextLoadFresh)
        ->UseManualTime()
        ->Iterations(cProbeRuns)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMicrosecond);
    add("orv/mbcs-utf8", [](benchmark::State &s) {
        OrvMBCS(s, "de_DE.UTF-8", false);
    })->Unit(benchmark::kMicrosecond);
    add("iconv/mbcs-utf8", [](benchmark::State &s) {
        IconvMBCS(s, "de_DE.UTF-8", false);
    })->Unit(benchmark::kMicrosecond);
    // Latin-1 is measured with the German and English text alone, as it has no Cyrillic, Chinese
    // or Japanese characters and iconv would stop with an error.
    add("orv/mbcs-latin1", [](benchmark::State &s) {
        OrvMBCS(s, "de_DE.ISO-8859-1", false);
    })->Unit(benchmark::kMicrosecond);
    add("iconv/mbcs-latin1", [](benchmark::State &s) {
        IconvMBCS(s, "de_DE.ISO-8859-1", false);
    })->Unit(benchmark::kMicrosecond);
    add("orv/mbcs-utf8-multi", [](benchmark::State &s) {
        OrvMBCS(s, "de_DE.UTF-8", true);
    })->Unit(benchmark::kMicrosecond);
    add("iconv/mbcs-utf8-multi", [](benchmark::State &s) {
        IconvMBCS(s, "de_DE.UTF-8", true);
    })->Unit(benchmark::kMicrosecond);
    add("orv/utf8-to-utf32", [](benchmark::State &s) {
        OrvFromUTF8<UTF32>(s, false);
    })->Unit(benchmark::kMicrosecond);
    add("orv/utf8-to-utf32-multi", [](benchmark::State &s) {
        OrvFromUTF8<UTF32>(s, true);
    })->Unit(benchmark::kMicrosecond);
    add("iconv/utf8-to-utf32-multi", [](benchmark::State &s) {
        IconvUTF(s, "UTF-32LE", "UTF-8", false);
    })->Unit(benchmark::kMicrosecond);
    add("orv/utf8-to-utf16-multi", [](benchmark::State &s) {
        OrvFromUTF8<UTF16>(s, true);
    })->Unit(benchmark::kMicrosecond);
    add("iconv/utf8-to-utf16-multi", [](benchmark::State &s) {
        IconvUTF(s, "UTF-16LE", "UTF-8", false);
    })->Unit(benchmark::kMicrosecond);
    add("orv/utf32-to-utf8-multi", OrvUTF32ToUTF8)->Unit(benchmark::kMicrosecond);
    add("iconv/utf32-to-utf8-multi", [](benchmark::State &s) {
        IconvUTF(s, "UTF-8", "UTF-32LE", true);
    })->Unit(benchmark::kMicrosecond);

    // Takes the library's own flags, such as a filter, out of the arguments; they apply to the
    // benchmarks registered above.
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    PrintTable(collector.ns);
    // Has to wait until the benchmarks are done, since the probes and OrvLoadFile read the
    // catalogues from there.
    std::system(("rm -rf '" + gWorkDir + "'").c_str());
    return 0;
}
