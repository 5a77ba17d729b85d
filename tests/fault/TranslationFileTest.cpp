// Unusable translation files under ":XLATE": the dialog still comes up and
// answers, in English. "English" is judged by the pixels: the PROGRESS window
// (message and "Hide") must look exactly as with no translation file, and a
// usable file that translates "Hide" must make it look different.

#include "tests/support/Expect.h"
#include "tests/support/Requests.h"
#include "tests/support/XHarness.h"

#include <gtest/gtest.h>

#include <random>
#include <sys/stat.h>

namespace {

const char kLocale[] = "de_DE.UTF-8";
const char kGerman[] = "Hide\tAusblenden\n";

struct Look {
    Ink ink;
    bool operator==(const Look &o) const { return ink == o.ink; }
};

// One PROGRESS run with the directory as XLATEPATH, closed as a window
// manager closes it; the window's look is taken before the close.
Look ProgressLook(const std::string &dir, bool asNobody = false) {
    XServer server;
    RunOptions options{server.Name(), kLocale};
    options.asNobody = asNobody;
    Program p(options);
    ProgressRequest r;
    r.modifiers = ":XLATE";
    r.xlatePath = dir;
    EXPECT_TRUE(p.Write(r.Bytes()));
    p.CloseStdin();
    Look look;
    {
        XClient x(server.Name());
        // Reading fifty megabytes under the sanitizers, beside the rest of
        // the suite, has taken over a minute.
        XWindow w = x.Await("ORVProgress", p, 180s);
        EXPECT_NE(w, 0u) << p.Finish();
        if (w == 0)
            return look;
        look.ink = x.InkOf(w);
        x.SendDeleteWindow(w);
    }
    ExpectAnswer(p.Finish(60s), "CLOSED");
    return look;
}

// The two looks every case is held against, made once.
const Look &EnglishLook() {
    static Look look = [] {
        TempDir none;
        return ProgressLook(none.Path());
    }();
    return look;
}

const Look &GermanLook() {
    static Look look = [] {
        TempDir dir;
        dir.Write("de.xlat", kGerman);
        return ProgressLook(dir.Path());
    }();
    return look;
}

std::string Garbage(size_t size) {
    std::mt19937 random(20261216);
    std::string bytes(size, '\0');
    for (char &c : bytes)
        c = char(random());
    return bytes;
}

struct FileCase {
    const char *name;
    void (*make)(const TempDir &dir); // puts de.xlat (or what stands for it) in dir
    bool translated;                  // the file is usable and translates "Hide"
    bool asNobody;                    // so that permissions apply even under root
};

const FileCase kFiles[] = {
    {"BinaryGarbage", [](const TempDir &d) { d.Write("de.xlat", Garbage(256 << 10)); }, false,
     false},
    {"Empty", [](const TempDir &d) { d.Write("de.xlat", ""); }, false, false},
    {"Directory",
     [](const TempDir &d) {
         mkdir((d.Path() + "/de.xlat").c_str(), 0755);
         d.Write("de.xlat/Hide", kGerman);
     },
     false, false},
    {"Unreadable", [](const TempDir &d) { chmod(d.Write("de.xlat", kGerman).c_str(), 0); }, false,
     true},
    {"FiftyMegabytes",
     [](const TempDir &d) {
         std::string filler = "Some program text that is not shown\tEin Text\n";
         std::string bytes;
         bytes.reserve(50u << 20);
         while (bytes.size() < (50u << 20) - sizeof kGerman)
             bytes += filler;
         d.Write("de.xlat", bytes + kGerman);
     },
     true, false},
};

TEST(TranslationFile, ReferencesDiffer) {
    ASSERT_FALSE(EnglishLook().ink.Empty());
    ASSERT_FALSE(GermanLook().ink.Empty());
    EXPECT_FALSE(EnglishLook() == GermanLook()) << "a translated button must look different";
}

void PrintTo(const FileCase &c, std::ostream *os) {
    *os << c.name;
}

class TranslationFileCase : public ::testing::TestWithParam<FileCase> {};

TEST_P(TranslationFileCase, DialogShowsAndAnswers) {
    TempDir dir;
    GetParam().make(dir);
    Look look = ProgressLook(dir.Path(), GetParam().asNobody);
    ASSERT_FALSE(look.ink.Empty());
    if (GetParam().translated)
        EXPECT_TRUE(look == GermanLook());
    else
        EXPECT_TRUE(look == EnglishLook());
}

// The countdown answers by itself with the same file.
TEST_P(TranslationFileCase, CountdownAnswers) {
    TempDir dir;
    GetParam().make(dir);
    XServer server;
    RunOptions options{server.Name(), kLocale};
    options.asNobody = GetParam().asNobody;
    Program p(options);
    ActionRequest r;
    r.modifiers = ":CANCEL:AUTO:XLATE";
    r.autoTime = 2;
    r.autoMessage = "Accepted in {x}";
    r.xlatePath = dir.Path();
    ASSERT_TRUE(p.Write(r.Bytes()));
    p.CloseStdin();
    ExpectAnswer(p.Finish(180s), "OK"); // as the look's bound
}

INSTANTIATE_TEST_SUITE_P(EachKind, TranslationFileCase, ::testing::ValuesIn(kFiles),
                         [](const ::testing::TestParamInfo<FileCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
