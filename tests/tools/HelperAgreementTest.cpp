// The checker against the real helper on a real X server: for every fixture,
// the helper fails showing its dialog exactly when orvui-xlat reports an
// error, and with the code the error stands for.

#include "tests/tools/ShownWindow.h"
#include "tools/XlatCatalog.h"
#include "tools/XlatCheck.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class Xvfb {
public:
    Xvfb() {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        thePid = fork();
        if (thePid == 0) {
            close(fds[0]);
            int const null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            std::string const fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                   "-nolisten", "tcp", "-noreset", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The number and its newline come in two writes; closing before the
        // second one kills the server.
        std::string number;
        char c;
        pollfd p{fds[0], POLLIN, 0};
        while (poll(&p, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (!number.empty() && WaitForSocket(number))
            theDisplay = ":" + number;
    }
    ~Xvfb() {
        if (thePid > 0) {
            kill(thePid, SIGTERM);
            waitpid(thePid, nullptr, 0);
        }
    }
    std::string const &Display() const { return theDisplay; }

private:
    // Ready is when a client can connect, not when the number is known.
    static bool WaitForSocket(std::string const &number) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "/tmp/.X11-unix/X%s",
                      number.c_str());
        for (int i = 0; i != 100; ++i) {
            int const fd = socket(AF_UNIX, SOCK_STREAM, 0);
            bool const ok =
                connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
            close(fd);
            if (ok)
                return true;
            usleep(100000);
        }
        return false;
    }

    pid_t thePid = -1;
    std::string theDisplay;
};

std::string Field(char const *key, std::string const &payload) {
    return std::string(key) + ":" + std::to_string(payload.size()) + "\n" + payload + "\n";
}
std::string Number(char const *key, int64 value) {
    return std::string(key) + ":" + std::to_string(value) + "\n";
}

// Which dialog shows a text, and whether that dialog ends by itself.
enum class Dialog { Remind, Action, Progress };

struct Request {
    Dialog dialog;
    int64 autoSeconds; // countdown of a REMIND; a day or more never ends in the test
};

std::string RequestText(Request const &r, std::string const &dir, std::string const &title) {
    switch (r.dialog) {
    case Dialog::Remind:
        // The list runs out after a second and shows " immediately".
        return "REMIND:AUTO:XLATE\n" + Number("AUTOTIME", r.autoSeconds) +
               Number("REMINDTIME", 60) + Number("MAXREMINDTIME", 30) + Field("TITLE", title) +
               Field("MESSAGE", "Updates are waiting.") + Number("ACTIONCOUNT", 1) +
               Field("BUTTONTEXT", "Run") + Field("XLATEPATH", dir);
    case Dialog::Action:
        return "ACTIONUI:PREVIEW:CANCEL:AUTO:XLATE\n" + Number("AUTOTIME", 2) +
               Field("AUTOMESSAGE", "Restart in {x}") + Field("BUTTONTEXT", "Restart") +
               Field("TITLE", title) + Field("MESSAGE", "The computer restarts.") +
               Field("ACTIONPREVIEW", "shutdown -r") + Field("XLATEPATH", dir);
    case Dialog::Progress:
        break;
    }
    return "PROGRESS:XLATE\n" + Field("TITLE", title) + Field("MESSAGE", "Working.") +
           Field("XLATEPATH", dir);
}

// The answer of a dialog that ends by itself; empty for one that waits.
std::string Ending(Request const &r) {
    if (r.dialog == Dialog::Action)
        return "OK";
    if (r.dialog == Dialog::Remind && r.autoSeconds < 60)
        return "REMIND:0";
    return "";
}

Request RequestFor(XlatText const &t) {
    std::string const text = t.text;
    if (text == "Hide")
        return {Dialog::Progress, 0};
    if (text == "Cancel" || text == "Preview Action...")
        return {Dialog::Action, 0};
    if (t.use == XlatUse::Interval && t.seconds >= 86400)
        return {Dialog::Remind, t.seconds};
    return {Dialog::Remind, 3};
}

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
    std::string err;
    bool ended = false;
};

class TempDir {
public:
    TempDir() {
        char name[] = "/tmp/orvui-agree-XXXXXX";
        if (mkdtemp(name) != nullptr)
            thePath = name;
    }
    ~TempDir() {
        if (!thePath.empty())
            std::filesystem::remove_all(thePath);
    }
    std::string const &Path() const { return thePath; }

private:
    std::string thePath;
};

// The language part of a locale name, as the helper makes the file name.
std::string Language(std::string const &locale) {
    return locale.substr(0, locale.find('_'));
}

struct Running {
    pid_t pid = -1;
    int out = -1;
    std::string errPath;
    std::string title;
    Clock::time_point deadline;
};

Running Start(Probe const &p, std::string const &dir, std::string const &display,
              std::string const &title) {
    std::string const name = p.fileName.empty() ? Language(p.locale) + ".xlat" : p.fileName;
    std::ofstream(dir + "/" + name, std::ios::binary) << p.file;
    Running r;
    r.title = title;
    std::string const request = RequestText(p.request, dir, r.title);
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
        return r;
    r.errPath = dir + "/stderr";
    r.pid = fork();
    if (r.pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        int const err = open(r.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(err, 2);
        for (int fd : {in[0], in[1], out[0], out[1], err})
            close(fd);
        std::string const d = "DISPLAY=" + display, l = "LC_ALL=" + p.locale;
        char *env[] = {const_cast<char *>(d.c_str()), const_cast<char *>(l.c_str()),
                       const_cast<char *>("HOME=/tmp"), nullptr};
        char *argv[] = {const_cast<char *>(ORVUI_PROGRAM), nullptr};
        execve(ORVUI_PROGRAM, argv, env);
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    if (write(in[1], request.data(), request.size()) != ssize_t(request.size()))
        std::fprintf(stderr, "short write of the request\n");
    close(in[1]);
    r.out = out[0];
    r.deadline = Clock::now() + std::chrono::seconds(90);
    return r;
}

// A dialog that waits for the user has shown every text once its window is
// up; it is then ended by its process id.
void Finish(Probe &p, Running &r, std::string const &display) {
    std::string out;
    char buffer[4096];
    int status = 0;
    for (;;) {
        pollfd f{r.out, POLLIN, 0};
        if (poll(&f, 1, 100) == 1) {
            ssize_t const n = read(r.out, buffer, sizeof buffer);
            if (n > 0)
                out.append(buffer, std::size_t(n));
        }
        pid_t const done = waitpid(r.pid, &status, WNOHANG);
        if (done == r.pid) {
            ssize_t n;
            while ((n = read(r.out, buffer, sizeof buffer)) > 0)
                out.append(buffer, std::size_t(n));
            p.ended = true;
            break;
        }
        if (out.empty() && Ending(p.request).empty() && WindowShown(display, r.title)) {
            kill(r.pid, SIGKILL);
            waitpid(r.pid, &status, 0);
            break;
        }
        if (Clock::now() > r.deadline) {
            kill(r.pid, SIGKILL);
            waitpid(r.pid, &status, 0);
            break;
        }
    }
    close(r.out);
    std::ifstream err(r.errPath);
    std::stringstream text;
    text << err.rdbuf();
    p.err = text.str();
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    p.out = out;
}

// Runs the probes a few at a time on one server.
void RunAll(std::vector<Probe> &probes, std::string const &display) {
    std::size_t const batch = 12;
    for (std::size_t first = 0; first < probes.size(); first += batch) {
        std::size_t const last = std::min(first + batch, probes.size());
        std::vector<TempDir> dirs(last - first);
        std::vector<Running> running;
        for (std::size_t i = first; i != last; ++i)
            running.push_back(
                Start(probes[i], dirs[i - first].Path(), display, "Agent " + std::to_string(i)));
        for (std::size_t i = first; i != last; ++i)
            Finish(probes[i], running[i - first], display);
    }
}

bool HaveLocale(std::string const &name) {
    std::string const old = std::setlocale(LC_CTYPE, nullptr);
    bool const have = std::setlocale(LC_CTYPE, name.c_str()) != nullptr;
    std::setlocale(LC_CTYPE, old.c_str());
    return have;
}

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
        for (XlatFinding const &f : found)
            if (f.error)
                errors += f.message + "\n";
        bool const failed = p.out.rfind("TranslationError: ", 0) == 0;
        SCOPED_TRACE(p.name + " in " + p.locale + ": helper said '" + p.out + "' (stderr '" +
                     p.err + "'), check said:\n" + errors);
        EXPECT_EQ(failed, !errors.empty());
        if (failed) {
            EXPECT_TRUE(p.ended);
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

class HelperAgreement : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveLocale(cLocale))
            GTEST_SKIP() << cLocale << " missing";
        if (theServer.Display().empty())
            GTEST_SKIP() << "no Xvfb";
    }
    Xvfb theServer;
};

TEST_F(HelperAgreement, EveryTextWithAForeignPlaceholder) {
    std::vector<Probe> probes;
    for (XlatText const &t : XlatCatalog())
        if (XlatShownByDialogs(t))
            probes.push_back({t.text, std::string(t.text) + "\tX{zz}Y\n", cLocale, RequestFor(t)});
    RunAll(probes, theServer.Display());
    ExpectAgreement(probes);
}

// One test per text, so that the runs spread over the test jobs.
class HelperAgreementFaults : public HelperAgreement,
                              public ::testing::WithParamInterface<char const *> {};

TEST_P(HelperAgreementFaults, EachKindOfFault) {
    char const *const text = GetParam();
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
    ASSERT_NE(t, nullptr) << text;
    std::vector<Probe> probes;
    for (Variant const &v : variants)
        probes.push_back({std::string(text) + " / " + v.name,
                          std::string(text) + "\t" + v.translation + "\n", cLocale,
                          RequestFor(*t)});
    RunAll(probes, theServer.Display());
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
        return "Text" + std::to_string(info.index);
    });

// The smaller of two translations wins, in the checker as in the helper.
TEST_F(HelperAgreement, Duplicates) {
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
    RunAll(probes, theServer.Display());
    ExpectAgreement(probes);
}

TEST_F(HelperAgreement, CharactersOutsideTheLocale) {
    std::string const latin1 = "de_DE.ISO-8859-1";
    if (!HaveLocale(latin1))
        GTEST_SKIP() << latin1 << " missing";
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
    std::ifstream in(std::string(ORV_XLAT_DIR) + "/de.xlat", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    probes.back().file = s.str();
    RunAll(probes, theServer.Display());
    ExpectAgreement(probes);
}

// Every shipped file shows every dialog in its own locale.
class HelperAgreementShipped : public HelperAgreement,
                               public ::testing::WithParamInterface<char const *> {};

TEST_P(HelperAgreementShipped, ShowsEveryDialog) {
    std::string const l = GetParam();
    std::string const locale = l + ".UTF-8";
    std::string const language =
        l == "pt_BR" || l == "pt_PT" || l == "zh_CN" || l == "zh_TW" ? l : l.substr(0, 2);
    std::ifstream in(std::string(ORV_XLAT_DIR) + "/" + language + ".xlat", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    ASSERT_FALSE(s.str().empty()) << language;
    ASSERT_TRUE(HaveLocale(locale)) << locale << " missing: run scripts/install-deps.sh";
    std::vector<Probe> probes;
    for (Request const r :
         {Request{Dialog::Remind, 3}, Request{Dialog::Action, 0}, Request{Dialog::Progress, 0},
          Request{Dialog::Remind, 86400}, Request{Dialog::Remind, 183845}})
        probes.push_back({language, s.str(), locale, r, language + ".xlat"});
    RunAll(probes, theServer.Display());
    ExpectAgreement(probes);
}

INSTANTIATE_TEST_SUITE_P(Languages, HelperAgreementShipped,
                         ::testing::Values("de_DE", "fr_FR", "es_ES", "it_IT", "pt_BR", "nl_NL",
                                           "pl_PL", "ru_RU", "ja_JP", "zh_CN", "sv_SE", "da_DK",
                                           "nb_NO", "fi_FI", "cs_CZ", "sk_SK", "hu_HU", "ro_RO",
                                           "tr_TR", "el_GR", "uk_UA", "ko_KR", "zh_TW", "pt_PT"));

} // namespace
