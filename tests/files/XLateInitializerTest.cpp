#include "format/XLateInitializer.h"
#include "files/FileLocation.h"
#include "files/StoragePath.h"
#include "format/FormatOverride.h"
#include "format/FormatPlusArguments.h"

#include "TestFiles.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::string S(UStringRef<UTF8> text) {
    return std::string(reinterpret_cast<char const *>(text.begin()), text.size());
}

template <std::size_t N> std::string Expanded(FormatPlusArguments<N> const &fpa) {
    AutoUString<UTF8> const text = MakeUString(fpa);
    return std::string(reinterpret_cast<char const *>(text.begin()), text.size());
}

// Each candidate file translates "Cancel" to a text that names the file.
std::string Marker(std::string const &file) {
    return "Abbrechen (" + file + ")";
}

void Plant(TempDir const &dir, std::string const &relative) {
    if (relative.back() == '/') {
        dir.MakeDirectory(relative);
        return;
    }
    const std::string file = std::filesystem::path(relative).filename();
    dir.Write(relative,
              "# test\nCancel\t" + Marker(file) + "\n{count} actions\t{count} Aktionen\n");
}

// ---- The choice of file from a locale name, without the locale itself.

struct ChoiceCase {
    char const *name;
    std::vector<std::string> planted; // relative to the temporary directory; lib/ is the library
    char const *chosen;               // relative to the temporary directory; null for none
};

const ChoiceCase kChoiceCases[] = {
    {"de_DE.UTF-8", {"lib/de_DE.xlat", "lib/de.xlat"}, "lib/de_DE.xlat"},
    {"de_DE.UTF-8", {"lib/de.xlat"}, "lib/de.xlat"},
    {"de_DE.UTF-8", {"lib/de_DE.UTF-8.xlat"}, nullptr},
    {"de_DE.UTF-8", {}, nullptr},
    {"de_DE.ISO-8859-1", {"lib/de_DE.xlat"}, "lib/de_DE.xlat"},
    {"de_DE", {"lib/de.xlat"}, "lib/de.xlat"},
    {"de", {"lib/de.xlat"}, "lib/de.xlat"},
    {"de_DE@euro", {"lib/de_DE@euro.xlat", "lib/de.xlat"}, "lib/de_DE@euro.xlat"},
    {"de_DE@euro", {"lib/de.xlat"}, "lib/de.xlat"},
    {"C", {}, nullptr},
    {"C", {"lib/C.xlat"}, "lib/C.xlat"},
    {"", {"lib/.xlat"}, nullptr},
    {nullptr, {"lib/.xlat"}, nullptr},
    // A '.' or '_' at the start cuts nothing.
    {".de", {"lib/.de.xlat"}, "lib/.de.xlat"},
    {"_DE.UTF-8", {"lib/_DE.xlat", "lib/.xlat"}, "lib/_DE.xlat"},
    {"_DE.UTF-8", {"lib/.xlat"}, nullptr},
    // Any existing entry counts, whatever its kind.
    {"de_DE.UTF-8", {"lib/de_DE.xlat/", "lib/de.xlat"}, "lib/de_DE.xlat/"},
    // Names that could lead outside the library are taken as having no file.
    {"../secret", {"secret.xlat"}, nullptr},
    {"../secret_XX.UTF-8", {"secret.xlat"}, nullptr},
    {"../lib/de_DE", {"lib/de_DE.xlat"}, nullptr},
    {"sub/de", {"lib/sub/de.xlat"}, nullptr},
    {"..", {"lib/...xlat"}, nullptr},
    {".", {"lib/..xlat"}, nullptr},
    {"/abs/de", {"lib/abs/de.xlat", "lib//abs/de.xlat"}, nullptr},
};

TEST(files_ChooseXLateFile, ByLocaleName) {
    for (ChoiceCase const &c : kChoiceCases) {
        SCOPED_TRACE(std::string(c.name ? c.name : "(null)") + " with " +
                     std::to_string(c.planted.size()) + " planted");
        TempDir dir;
        dir.MakeDirectory("lib");
        for (std::string const &relative : c.planted)
            Plant(dir, relative);
        FileLocation const chosen = ChooseXLateFile(c.name, FileLocation((dir / "lib").c_str()));
        if (!c.chosen) {
            EXPECT_FALSE(chosen.IsSet()) << chosen.FullPathName();
            continue;
        }
        std::string expected = dir / c.chosen;
        if (expected.back() == '/')
            expected.pop_back();
        EXPECT_EQ(std::string(chosen.FullPathName()), expected);
    }
}

TEST(files_ChooseXLateFile, UnsetLibraryLooksNextToTheProcess) {
    // An unset library joins to a bare file name; nothing by that name here.
    EXPECT_FALSE(ChooseXLateFile("zz_ZZ.UTF-8", FileLocation()).IsSet());
}

// ---- The set-up itself, once per process: every case runs in a fresh one.

struct SetupCase {
    char const *locale;               // LC_ALL for the child
    std::vector<std::string> planted; // relative to the temporary directory
    bool setLibrary;                  // lib/ as the library location, else nothing set
    char const *translation;          // the file whose "Cancel" is expected, null for none
    bool localeKnown = true;          // setlocale accepts it
    char const *locpath = nullptr;    // LOCPATH relative to the temporary directory, which
                                      // then holds a locale locales/xx_YY of its own
};

void PrintTo(SetupCase const &c, std::ostream *out) {
    *out << "LC_ALL=" << c.locale;
    if (c.locpath)
        *out << " LOCPATH=" << c.locpath;
    for (std::string const &planted : c.planted)
        *out << " " << planted;
    *out << (c.setLibrary ? "" : " (no library)");
}

// Character-type data for a locale that the tests make themselves.
char const kLocaleData[] = "/usr/lib/locale/C.utf8/LC_CTYPE";

const SetupCase kSetupCases[] = {
    {"de_DE.UTF-8", {"lib/de_DE.xlat", "lib/de.xlat"}, true, "de_DE.xlat"},
    {"de_DE.UTF-8", {"lib/de.xlat"}, true, "de.xlat"},
    {"de_DE.UTF-8", {}, true, nullptr},
    {"de_DE.ISO-8859-1", {"lib/de_DE.xlat", "lib/de.xlat"}, true, "de_DE.xlat"},
    {"C", {"lib/de.xlat"}, true, nullptr},
    {"C", {"lib/C.xlat"}, true, "C.xlat"},
    // Not a locale of this system: setlocale gives no name.
    {"zz_ZZ.UTF-8", {"lib/zz_ZZ.xlat", "lib/zz.xlat"}, true, nullptr, false},
    // Neither library nor storage location set.
    {"de_DE.UTF-8", {"lib/de_DE.xlat", "ORVLib/de_DE.xlat"}, false, nullptr},
    // Chosen because it exists, but unreadable as a file: no fall-back to de.xlat.
    {"de_DE.UTF-8", {"lib/de_DE.xlat/", "lib/de.xlat"}, true, nullptr},
    // A locale of the tests' own, to show that such a locale is taken up...
    {"xx_YY", {"lib/xx_YY.xlat"}, true, "xx_YY.xlat", true, "locales"},
    // ...while one named "." (found in LOCPATH itself) has no translation file,
    // even though the join would name lib/..xlat.
    {".", {"lib/..xlat", "lib/.xlat"}, true, nullptr, true, "locales/xx_YY"},
};

// Set by the child's checks; read by its last exit action.
int gChildFailure = 0;
std::string const *gLocale = nullptr;

void Fail(int code, std::string const &what) {
    if (gChildFailure == 0) {
        gChildFailure = code;
        std::fprintf(stderr, "[%s] %s\n", gLocale ? gLocale->c_str() : "", what.c_str());
    }
}

// Runs after the installed scope and file are gone, before the context is.
void CheckContextAtExit() {
    UStringRef<UTF8> const fallback = CStringRef("Cancel");
    if (GlobalFormatOverrideContext().Override(CStringRef("Cancel"), fallback).begin() !=
        fallback.begin())
        Fail(7, "the scope is still in the context after its file was freed");
    std::fflush(stderr);
    _exit(gChildFailure);
}

void RunSetupCase(SetupCase const &c) {
    const std::string locale = c.locale;
    gLocale = &locale;
    {
        TempDir dir;
        dir.MakeDirectory("lib");
        for (std::string const &relative : c.planted)
            Plant(dir, relative);
        if (c.locpath) {
            dir.MakeDirectory("locales/xx_YY");
            std::filesystem::copy_file(kLocaleData, dir / "locales/xx_YY/LC_CTYPE");
            setenv("LOCPATH", (dir / c.locpath).c_str(), 1);
        }
        setenv("LC_ALL", c.locale, 1);
        if (c.setLibrary)
            StoragePath::SetLibLocation(FileLocation((dir / "lib/").c_str()));
        GlobalFormatOverrideContext();
        std::atexit(CheckContextAtExit);

        XLateInitializer &first = XLateInitializer::The();

        char const *now = std::setlocale(LC_CTYPE, nullptr);
        const std::string wanted = c.localeKnown ? locale : "C";
        if (!now || wanted != now)
            Fail(2, std::string("LC_CTYPE is ") + (now ? now : "(null)"));

        const std::string expected = c.translation ? Marker(c.translation) : "Cancel";
        if (S(GlobalFormatOverrideContext().Override(CStringRef("Cancel"), CStringRef("Cancel"))) !=
            expected)
            Fail(3, "Override of Cancel is not " + expected);
        if (Expanded(UFormat(CStringRef("Cancel"), CStringRef("Cancel"))) != expected)
            Fail(4, "UFormat of Cancel is not " + expected);
        const std::string counted = c.translation ? "3 Aktionen" : "3 actions";
        if (Expanded(FormatPlusArguments<1>(
                UFormat(CStringRef("{count} actions"), CStringRef("{count} actions")),
                CStringRef("3"))) != counted)
            Fail(5, "UFormat of {count} actions is not " + counted);

        // Once per process: a second call finds the same object and loads nothing new.
        std::filesystem::remove_all(dir / "lib");
        Plant(dir, "lib/de.xlat");
        Plant(dir, "lib/C.xlat");
        if (&XLateInitializer::The() != &first)
            Fail(6, "a second instance");
        if (S(GlobalFormatOverrideContext().Override(CStringRef("Cancel"), CStringRef("Cancel"))) !=
            expected)
            Fail(6, "the second call changed the translation");
    }
    // The temporary directory is gone; the file stays installed until exit.
    std::exit(100);
}

class files_XLateInitializerDeathTest : public ::testing::TestWithParam<SetupCase> {};

TEST_P(files_XLateInitializerDeathTest, InstallsTheLocalesFileOnce) {
    if (GetParam().locpath && access(kLocaleData, R_OK) != 0)
        GTEST_SKIP() << kLocaleData << " is missing: no data for a locale of the tests' own";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunSetupCase(GetParam()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Locales, files_XLateInitializerDeathTest,
                         ::testing::ValuesIn(kSetupCases));

} // namespace
