// The checker against the real helper on a real X server: for every fixture,
// the helper fails showing its dialog exactly when orvui-xlat reports an
// error, and with the code the error stands for.

#include "tests/support/Requests.h"
#include "tests/support/ShippedLanguages.h"
#include "tests/support/XHarness.h"
#include "tests/tools/ShownWindow.h"
#include "tools/XlatCatalog.h"
#include "tools/XlatCheck.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Which dialog shows a text, and whether that dialog ends by itself.
enum class Dialog { Remind, Action, Progress };

// RequestText and Ending look at autoSeconds for Remind alone; requests for the other two dialogs
// carry 0 there.
struct Request {
    Dialog dialog;
    int64 autoSeconds; // countdown of a REMIND; a day or more never ends in the test
};

// Builds the bytes the helper reads from its stdin. dir is the folder that holds the translation
// file, and title has to differ between runs that share a display, because Finish finds the window
// by it.
std::string RequestText(Request const &r, std::string const &dir, std::string const &title) {
    switch (r.dialog) {
    case Dialog::Remind: {
        // The list runs out after a second and shows " immediately".
        RemindRequest q;
        q.modifiers = ":AUTO:XLATE";
        q.autoTime = r.autoSeconds;
        q.remindTime = 60;
        q.maxRemindTime = 30;
        q.title = title;
        q.message = "Updates are waiting.";
        q.actionCount = 1;
        q.button = "Run";
        q.xlatePath = dir;
        return q.Bytes();
    }
    case Dialog::Action: {
        ActionRequest q;
        q.modifiers = ":PREVIEW:CANCEL:AUTO:XLATE";
        // Two seconds keep the run short: the Action dialog ends by its own countdown, which is
        // why Ending expects "OK" from it.
        q.autoTime = 2;
        q.autoMessage = "Restart in {x}";
        q.button = "Restart";
        q.title = title;
        q.message = "The computer restarts.";
        q.preview = "shutdown -r";
        q.xlatePath = dir;
        return q.Bytes();
    }
    // Progress is built after the switch, so that the function ends in a return whatever value the
    // dialog has.
    case Dialog::Progress:
        break;
    }
    ProgressRequest q;
    q.modifiers = ":XLATE";
    q.title = title;
    q.message = "Working.";
    q.xlatePath = dir;
    return q.Bytes();
}

// The answer of a dialog that ends by itself; empty for one that waits.
std::string Ending(Request const &r) {
    if (r.dialog == Dialog::Action)
        return "OK";
    // The limit of 60 lies below the 90 seconds that Start allows a run. A countdown of 3 ends in
    // time and answers "REMIND:0", while one of 86400 counts as a dialog that waits.
    if (r.dialog == Dialog::Remind && r.autoSeconds < 60)
        return "REMIND:0";
    // Finish takes the empty string as leave to stop at the sight of the window, and
    // ExpectAgreement then wants no output from a program that was still running.
    return "";
}

// Picks the dialog that brings the text to the screen, so that a fault in its translation can show
// up at all. "Hide" needs a Progress, "Cancel" and "Preview Action..." an Action, and the rest
// appear in a Remind.
Request RequestFor(XlatText const &t) {
    std::string const text = t.text;
    if (text == "Hide")
        return {Dialog::Progress, 0};
    if (text == "Cancel" || text == "Preview Action...")
        return {Dialog::Action, 0};
    // An interval of a day or more is on screen only if the countdown is that long, so the text's
    // own seconds are used. Shorter ones go with the rest and get 3 seconds.
    if (t.use == XlatUse::Interval && t.seconds >= 86400)
        return {Dialog::Remind, t.seconds};
    return {Dialog::Remind, 3};
}

// One run of the helper: the constructor sets what goes in, Finish fills in what came out, and
// ExpectAgreement compares that with the checker's view of the same file and locale.
struct Probe {
    Probe(std::string n, std::string f, std::string l, Request r, std::string fn = "")
        : name(std::move(n)), file(std::move(f)), locale(std::move(l)), request(r),
          fileName(std::move(fn)) {}

    std::string name;
    std::string file; // contents of the translation file
    std::string locale;
    Request request;
    std::string fileName; // empty: the language part of the locale
    // Filled by the run.
    std::string out;
    // Goes into the failure trace only; no expectation reads it.
    std::string err;
    // True if the program had ended by itself before the harness stepped in.
    bool ended = false;
};

// The language part of a locale name, as the helper makes the file name.
std::string Language(std::string const &locale) {
    // "de_DE.UTF-8" gives "de". Without a '_' find returns npos, and substr then gives the whole
    // name.
    return locale.substr(0, locale.find('_'));
}

// What Finish needs to know about a run that Start has begun. The unique_ptr makes it movable but
// not copyable.
struct Running {
    std::unique_ptr<Program> program;
    std::string title;
    Clock::time_point deadline;
};

// Begins a run and returns without waiting for it, so that several can overlap. dir has to outlive
// the run, since the request names it as the place of the translations.
Running Start(Probe const &p, TempDir const &dir, std::string const &display,
              std::string const &title) {
    // For the locale "de_DE.UTF-8" and no fileName this is "de.xlat".
    std::string const name = p.fileName.empty() ? Language(p.locale) + ".xlat" : p.fileName;
    dir.Write(name, p.file);
    Running r;
    r.title = title;
    r.program = std::make_unique<Program>(RunOptions{display, p.locale});
    // A short write is only reported; the run goes on, and the comparison in ExpectAgreement
    // judges the result.
    if (!r.program->Write(RequestText(p.request, dir.Path(), r.title)))
        std::fprintf(stderr, "short write of the request\n");
    r.program->CloseStdin();
    // The time counts from the start of this run, not from its turn in Finish, so waiting for
    // earlier runs of the batch uses it up as well.
    r.deadline = Clock::now() + 90s;
    return r;
}

// A dialog that waits for the user has shown every text once its window is
// up; it is then ended by the harness.
void Finish(Probe &p, Running &r, std::string const &display) {
    Program &program = *r.program;
    // Waits until the program ends, the deadline passes or, for a dialog without an ending of its
    // own, its window is up. Once there is output the window no longer counts: a helper that has
    // printed an error is given time to exit, so that ended comes out true. The X server is asked
    // last, and only for dialogs that wait.
    while (program.Running() && Clock::now() < r.deadline &&
           !(program.OutputSoFar().empty() && Ending(p.request).empty() &&
             WindowShown(display, r.title)))
        std::this_thread::sleep_for(100ms);
    // Has to be read before program.Finish, after which the program is no longer running in either
    // case.
    p.ended = !program.Running();
    Outcome const o = program.Finish(p.ended ? 10s : 0ms);
    p.err = o.err;
    p.out = o.out;
    // Drops one newline, so that the output can be compared exactly with "OK" or "REMIND:0". The
    // test for empty comes first because back() needs a character.
    if (!p.out.empty() && p.out.back() == '\n')
        p.out.pop_back();
}

// Runs the probes a few at a time on one server.
void RunAll(std::vector<Probe> &probes, std::string const &display) {
    std::size_t const batch = 12;
    for (std::size_t first = 0; first < probes.size(); first += batch) {
        // The last batch may be smaller: 30 probes run as 12, 12 and 6.
        std::size_t const last = std::min(first + batch, probes.size());
        // Declared before running, so that on leaving the loop body the programs are destroyed
        // first and the folders they read from after them.
        std::vector<TempDir> dirs(last - first);
        std::vector<Running> running;
        for (std::size_t i = first; i != last; ++i)
            running.push_back(
                Start(probes[i], dirs[i - first], display, "Agent " + std::to_string(i)));
        // Finish takes the runs one after another, but all of the batch are already under way, so
        // their countdowns overlap instead of adding up.
        for (std::size_t i = first; i != last; ++i)
            Finish(probes[i], running[i - first], display);
    }
}

bool HaveLocale(std::string const &name) {
    // Copied into a string because the next setlocale call may overwrite what the returned pointer
    // refers to.
    std::string const old = std::setlocale(LC_CTYPE, nullptr);
    bool const have = std::setlocale(LC_CTYPE, name.c_str()) != nullptr;
    std::setlocale(LC_CTYPE, old.c_str());
    return have;
}

// Gives the checker the probe's locale twice: as the LC_CTYPE of this process, which is put back
// afterwards, and by the name it uses in its messages.
std::vector<XlatFinding> CheckIn(std::string const &file, std::string const &locale) {
    std::string const old = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, locale.c_str());
    auto const *p = reinterpret_cast<UTF8::Unit const *>(file.data());
    std::vector<XlatFinding> found =
        CheckXlat(UStringRef<UTF8>(p, p + file.size()), locale.c_str());
    std::setlocale(LC_CTYPE, old.c_str());
    return found;
}

// Compares each probe's run with what the checker says about its file.
void ExpectAgreement(std::vector<Probe> const &probes) {
    for (Probe const &p : probes) {
        std::vector<XlatFinding> const found = CheckIn(p.file, p.locale);
        std::string errors;
        // Warnings are left out: they do not stand for a failure of the helper.
        for (XlatFinding const &f : found)
            if (f.error)
                errors += f.message + "\n";
        // With 0 as the start position rfind can match only at the beginning, so this asks whether
        // the output starts with that word.
        bool const failed = p.out.rfind("TranslationError: ", 0) == 0;
        SCOPED_TRACE(p.name + " in " + p.locale + ": helper said '" + p.out + "' (stderr '" +
                     p.err + "'), check said:\n" + errors);
        // Holds both ways: a failure the checker missed and an error the helper did not mind each
        // break the test.
        EXPECT_EQ(failed, !errors.empty());
        if (failed) {
            EXPECT_TRUE(p.ended);
            // One malformed sequence among the errors is enough to expect code 1; without one the
            // code is 3. The 20 characters compared are the prefix of 18, the digit and the blank
            // after it, so a code such as 10 would not pass for 1.
            bool const malformed = errors.find("malformed UTF-8") != std::string::npos;
            EXPECT_EQ(p.out.substr(0, 20),
                      malformed ? "TranslationError: 1 " : "TranslationError: 3 ");
        } else {
            EXPECT_EQ(p.out, Ending(p.request));
            EXPECT_EQ(p.ended, !Ending(p.request).empty());
        }
    }
}

std::string const cLocale = "de_DE.UTF-8";

// Gives each test an X server of its own, and skips the test when the German locale that most
// probes run in is not installed.
class HelperAgreement : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveLocale(cLocale))
            GTEST_SKIP() << cLocale << " missing";
    }
    XServer theServer{1280, 1024};
};

// No expected result is written down here, as the checker supplies it. {zz} is an error where a
// text is expanded as a format, but a digit is put in as a plain value, so braces do no harm
// there.
TEST_F(HelperAgreement, EveryTextWithAForeignPlaceholder) {
    std::vector<Probe> probes;
    for (XlatText const &t : XlatCatalog())
        if (XlatShownByDialogs(t))
            probes.push_back({t.text, std::string(t.text) + "\tX{zz}Y\n", cLocale, RequestFor(t)});
    RunAll(probes, theServer.Name());
    ExpectAgreement(probes);
}

// One test per text, so that the runs spread over the test jobs.
class HelperAgreementFaults : public HelperAgreement,
                              public ::testing::WithParamInterface<char const *> {};

TEST_P(HelperAgreementFaults, EachKindOfFault) {
    char const *const text = GetParam();
    // The variants have no expected result, because it depends on the text: {x} is right for the
    // countdown sentence and wrong for "Hide". The last variant mixes names of several texts, so
    // it fails wherever one of them is not offered.
    struct Variant {
        char const *name;
        char const *translation;
    } const variants[] = {
        {"fine", "Fein"},
        {"unclosed", "Ab{c"},
        {"empty", "A{}"},
        {"reserved", "{_foo}"},
        {"malformed", "A\xFF"},
        {"truncated", "A\xE2\x80"},
        {"braces", "{_obrace}{_cbrace}{_tab}"},
        {"blankName", "{ x }"},
        {"sameNames", "{x}{days}{hours1}{sign}{0}"},
    };
    XlatText const *t = FindXlatText(
        UStringRef<UTF8>(reinterpret_cast<UTF8::Unit const *>(text),
                         reinterpret_cast<UTF8::Unit const *>(text) + std::strlen(text)));
    // Stops here, since RequestFor needs the catalog's entry to choose the dialog.
    ASSERT_NE(t, nullptr) << text;
    std::vector<Probe> probes;
    for (Variant const &v : variants)
        probes.push_back({std::string(text) + " / " + v.name,
                          std::string(text) + "\t" + v.translation + "\n", cLocale,
                          RequestFor(*t)});
    RunAll(probes, theServer.Name());
    ExpectAgreement(probes);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HelperAgreementFaults,
    ::testing::Values("Hide", "Cancel", "Preview Action...", " in 1 minute", " immediately",
                      "The 'Remind again' button will automatically activate in {x}",
                      "{hours10}{hours1}:{miniutes10}{minutes1}:{seconds10}{seconds1}",
                      "{days} days", "1 day", "0",
                      "{sign}{j}{i}{h}{g}{f}{e}{d}{c}{b}{a}{9}{8}{7}{6}{5}{4}{3}{2}{1}{0}"),
    [](::testing::TestParamInfo<char const *> const &info) {
        // Test names may hold only letters, digits and underscores, which the texts do not keep
        // to, so the position is used: Text0 is "Hide".
        return "Text" + std::to_string(info.index);
    });

// The smaller of two translations wins, in the checker as in the helper.
TEST_F(HelperAgreement, Duplicates) {
    // "A{" sorts before "Zu", so the first file fails. In the second "Ab" wins over "A{", because
    // 'b' is 0x62 and '{' is 0x7B, and the fault is never reached.
    std::vector<Probe> probes = {
        {"duplicate, faulty one wins",
         "Remind Again\tZu\nRemind Again\tA{\n",
         cLocale,
         {Dialog::Remind, 3}},
        {"duplicate, faulty one shadowed",
         "Remind Again\tA{\nRemind Again\tAb\n",
         cLocale,
         {Dialog::Remind, 3}},
    };
    RunAll(probes, theServer.Name());
    ExpectAgreement(probes);
}

TEST_F(HelperAgreement, CharactersOutsideTheLocale) {
    std::string const latin1 = "de_DE.ISO-8859-1";
    if (!HaveLocale(latin1))
        GTEST_SKIP() << latin1 << " missing";
    // U+00FC is part of Latin-1, while the quotes U+201E and U+201C and the Cyrillic letters are
    // not. The 172800 seconds are two days, so that the template with {days} comes up.
    std::vector<Probe> probes = {
        {"latin1 fits", " in 1 minute\t in 1 Min\xC3\xBCte\n", latin1, {Dialog::Remind, 3}},
        {"quotes do not",
         " in 1 minute\t \xE2\x80\x9E"
         "1\xE2\x80\x9C\n",
         latin1,
         {Dialog::Remind, 3}},
        {"cyrillic template",
         "{days} days\t{days} \xD0\xB4\xD0\xBD.\n",
         latin1,
         {Dialog::Remind, 172800}},
        {"german file", "", latin1, {Dialog::Remind, 3}},
    };
    // The contents of the shipped German file go into the last probe of the list, so that entry
    // has to stay last.
    std::ifstream in(std::string(ORV_XLAT_DIR) + "/de.xlat", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    probes.back().file = s.str();
    RunAll(probes, theServer.Name());
    ExpectAgreement(probes);
}

// Every shipped file shows every dialog in its own locale.
class HelperAgreementShipped : public HelperAgreement,
                               public ::testing::WithParamInterface<ShippedLanguage> {};

TEST_P(HelperAgreementShipped, ShowsEveryDialog) {
    std::string const locale = std::string(GetParam().locale) + ".UTF-8";
    std::string const language = GetParam().file;
    std::ifstream in(std::string(ORV_XLAT_DIR) + "/" + language + ".xlat", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    // A file that cannot be opened also reads as empty, and an empty file would agree with the
    // checker without testing anything.
    ASSERT_FALSE(s.str().empty()) << language;
    ASSERT_TRUE(HaveLocale(locale)) << locale << " missing: run scripts/install-deps.sh";
    std::vector<Probe> probes;
    // Between them the requests cover the three dialogs and both long countdowns: 86400 is exactly
    // one day, and 183845 is 2 days, 3 hours, 4 minutes and 5 seconds, which gives each part of
    // the interval a value of its own.
    for (Request const r :
         {Request{Dialog::Remind, 3}, Request{Dialog::Action, 0}, Request{Dialog::Progress, 0},
          Request{Dialog::Remind, 86400}, Request{Dialog::Remind, 183845}})
        probes.push_back({language, s.str(), locale, r, language + ".xlat"});
    RunAll(probes, theServer.Name());
    ExpectAgreement(probes);
}

INSTANTIATE_TEST_SUITE_P(Languages, HelperAgreementShipped, ::testing::ValuesIn(kShippedLanguages),
                         [](::testing::TestParamInfo<ShippedLanguage> const &info) {
                             return std::string(info.param.locale);
                         });

} // namespace
