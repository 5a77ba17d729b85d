// Drives the installed-style program: exit statuses, output and the shipped files.

#include "ToolRun.h"
#include "format/FormatOverride.h"
#include "tests/support/ShippedLanguages.h"
#include "tests/support/TempDir.h"
#include "tools/XlatCatalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Without a display, as on a build machine: the glyph check needs none.
ToolRun Tool(std::string const &arguments) {
    // The tool's stderr is dropped, since no path is given for it, so tests that use this see only
    // the exit status and stdout.
    return RunXlat("env -u DISPLAY ", arguments);
}

// One file in a folder of its own.
class TempFile {
public:
    // Write creates the file and gives back its path, which the tests put into the tool's command
    // line.
    explicit TempFile(std::string const &contents) : thePath(theDir.Write("text", contents)) {}
    std::string const &Path() const { return thePath; }

private:
    // Has to stay before thePath: members are initialised in this order, and thePath is made by
    // calling theDir. The folder also has to live as long as the path is in use.
    TempDir theDir;
    std::string thePath;
};

bool HaveLocale(char const *name) {
    // The temporary puts the old locale back at the end of the statement, so this only asks
    // whether the locale exists. The tool is a process of its own and gets its locale through
    // --locale.
    return ScopedLocale(name).Ok();
}

std::size_t Count(std::string const &text, std::string const &part) {
    std::size_t n = 0;
    // Goes on one character after each match, so overlapping matches count too: "aa" is in "aaa"
    // twice.
    for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1))
        ++n;
    return n;
}

TEST(XlatTool, ErrorsExitOneWarningsExitZero) {
    TempFile const bad("Hide\tAus{\n");
    ToolRun const r = Tool("check " + bad.Path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, bad.Path() + ":1: error: column 9: '{' is never closed; write {_obrace} for a "
                                  "brace\n");

    // The first line has a misspelled text and the second a good one. A warning alone has to leave
    // the exit status at 0, so that a build does not stop for it.
    TempFile const warned("Cancle\tAbbrechen\nCancel\tAbbrechen\n");
    ToolRun const w = Tool("check " + warned.Path());
    EXPECT_EQ(w.status, 0);
    EXPECT_EQ(Count(w.out, ": warning: "), 1u) << w.out;
    EXPECT_NE(w.out.find(warned.Path() + ":1: warning: the helper never looks up 'Cancle'"),
              std::string::npos)
        << w.out;
}

TEST(XlatTool, SeveralFilesReportEach) {
    TempFile const good("Cancel\tAbbrechen\n");
    TempFile const bad("\n\nHide\t{x}\n");
    ToolRun const r = Tool("check " + good.Path() + " " + bad.Path());
    EXPECT_EQ(r.status, 1);
    // A file without findings is not mentioned at all, while the faulty one is reported under its
    // own path, with its two blank lines counted.
    EXPECT_EQ(r.out.find(good.Path()), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(bad.Path() + ":3: error:"), std::string::npos) << r.out;
}

TEST(XlatTool, UsageAndReadFailuresExitTwo) {
    EXPECT_EQ(Tool("").status, 2);
    EXPECT_EQ(Tool("check").status, 2);
    EXPECT_EQ(Tool("frobnicate").status, 2);
    EXPECT_EQ(Tool("check /nonexistent/de.xlat").status, 2);
    // A folder exists but cannot be read as a file, so this is a read failure of another kind than
    // the missing path above.
    EXPECT_EQ(Tool("check /tmp").status, 2);
    TempFile const good("Cancel\tAbbrechen\n");
    // The file is a good one here and in the next call, so status 2 can come only from the option:
    // first it lacks its value, then it names a locale that does not exist.
    EXPECT_EQ(Tool("check " + good.Path() + " --locale").status, 2);
    EXPECT_EQ(Tool("check " + good.Path() + " --locale xx_NOWHERE.UTF-8").status, 2);
    EXPECT_EQ(Tool("--help").status, 0);
}

TEST(XlatTool, TemplateIsAFileWithOnlyEmptyTranslations) {
    ToolRun const t = Tool("template");
    ASSERT_EQ(t.status, 0);
    // The template goes back into the tool as a translation file, which shows that its comments
    // are read as comments and its entries as entries.
    TempFile const file(t.out);
    ToolRun const r = Tool("check " + file.Path());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(Count(r.out, ": error: "), 0u) << r.out;
    EXPECT_EQ(Count(r.out, ": warning: empty translation"), XlatCatalog().Length()) << r.out;
    // As many lines as there are warnings about empty translations, so the tool reports nothing
    // else about the template.
    EXPECT_EQ(Count(r.out, "\n"), XlatCatalog().Length()) << r.out;
}

// The locale each shipped file is made for; empty for a file the table lacks.
std::string LocaleOf(std::string const &language) {
    for (ShippedLanguage const &l : kShippedLanguages)
        if (language == l.file)
            return std::string(l.locale) + ".UTF-8";
    return "";
}

// The files in xlat/, by their names without ".xlat".
std::vector<std::string> ShippedLanguages() {
    std::vector<std::string> languages;
    // A folder that cannot be opened gives an empty list. The loops over the list would then pass
    // without testing anything, but the comparison with the table fails.
    if (DIR *dir = opendir(ORV_XLAT_DIR)) {
        while (dirent *e = readdir(dir)) {
            std::string const name = e->d_name;
            // The size is tested first because size() - 5 would wrap around for a shorter name
            // such as "..". A file called just ".xlat" is left out too, as it names no language.
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".xlat") == 0)
                languages.push_back(name.substr(0, name.size() - 5));
        }
        closedir(dir);
    }
    return languages;
}

// The tests' table of languages is the files in xlat/, no more and no fewer.
TEST(ShippedTranslations, TheTestsTableListsEveryFileInXlat) {
    std::vector<std::string> languages = ShippedLanguages();
    std::vector<std::string> table;
    for (ShippedLanguage const &l : kShippedLanguages)
        table.push_back(l.file);
    // readdir gives the files in no fixed order, so both lists are sorted before they are
    // compared.
    std::sort(languages.begin(), languages.end());
    std::sort(table.begin(), table.end());
    EXPECT_EQ(languages, table);
    EXPECT_EQ(languages.size(), 28u);
}

// scripts/install-deps.sh keeps a list of its own: it makes every locale the tests need.
TEST(ShippedTranslations, InstallDepsMakesEachShippedLocale) {
    std::ifstream in(std::string(ORV_XLAT_DIR) + "/../scripts/install-deps.sh");
    ASSERT_TRUE(in) << "no scripts/install-deps.sh";
    std::stringstream text;
    text << in.rdbuf();
    // Every ll_CC in the script, wherever it stands ("de_DE.UTF-8", "pt_PT;").
    std::set<std::string> made;
    std::string word;
    // The added blank ends the last word, which would otherwise be lost if the script ended with
    // it.
    for (char const c : text.str() + " ") {
        // The cast is needed because isalpha is undefined for negative values, which a plain char
        // can have outside ASCII.
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            word += c;
            continue;
        }
        // From "de_DE.UTF-8" the dot ends "de_DE", which has five characters and '_' in the middle
        // and is kept. "UTF" is dropped for its length.
        if (word.size() == 5 && word[2] == '_')
            made.insert(word);
        word.clear();
    }
    for (ShippedLanguage const &l : kShippedLanguages)
        EXPECT_EQ(made.count(l.locale), 1u) << l.locale << " is not in scripts/install-deps.sh";
}

TEST(ShippedTranslations, EachPassesCheckInItsLocaleWithoutAnyFinding) {
    for (std::string const &language : ShippedLanguages()) {
        std::string const locale = LocaleOf(language);
        ASSERT_FALSE(locale.empty()) << language << " has no locale in this test";
        // A missing locale is a failure and no skip, but the loop goes on, so that one run names
        // all that are missing.
        if (!HaveLocale(locale.c_str())) {
            ADD_FAILURE() << locale << " missing: run scripts/install-deps.sh";
            continue;
        }
        ToolRun const r = Tool(std::string("check ") + ORV_XLAT_DIR + "/" + language +
                               ".xlat --locale " + locale);
        EXPECT_EQ(r.status, 0) << language;
        // Warnings would leave the status at 0, so the output has to be empty as well.
        EXPECT_EQ(r.out, "") << language;
    }
}

TEST(ShippedTranslations, EachTranslatesEveryDialogText) {
    for (std::string const &language : ShippedLanguages()) {
        std::ifstream in(std::string(ORV_XLAT_DIR) + "/" + language + ".xlat", std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        std::string const text = buffer.str();
        auto const *p = reinterpret_cast<UTF8::Unit const *>(text.data());
        // The texts are looked up through the library's own parser and not through the checker,
        // which has no finding for a text that a file leaves out.
        FormatOverrideSet const set(UStringRef<UTF8>(p, p + text.size()));
        for (XlatText const &t : XlatCatalog()) {
            if (t.use == XlatUse::Digit || t.use == XlatUse::Minus || t.use == XlatUse::Number)
                continue;
            auto const *s = reinterpret_cast<UTF8::Unit const *>(t.text);
            UStringRef<UTF8> const source(s, s + std::strlen(t.text));
            try {
                // The lookup throws when the file has no entry for the text, so a missing
                // translation is reported below as lacking, apart from one that is there but
                // empty.
                UStringRef<UTF8> const translation = set[source];
                EXPECT_FALSE(translation.empty()) << language << ": '" << t.text << "'";
                // The list shows its entries as they are, so they keep their indent.
                if (t.text[0] == ' ') {
                    // An empty translation has no first character to read; it yields 0 here, which
                    // differs from the blank and fails like a lost indent.
                    EXPECT_EQ(translation.empty() ? 0 : *translation.begin(), ' ')
                        << language << ": '" << t.text << "'";
                }
            } catch (FormatOverrideNotFound const &) {
                ADD_FAILURE() << language << " lacks '" << t.text << "'";
            }
        }
    }
}

// The Latin-script files keep to the legacy charset of their language.
TEST(ShippedTranslations, GermanFitsLatin1AndRussianDoesNot) {
    if (!HaveLocale("de_DE.ISO-8859-1"))
        GTEST_SKIP() << "locale de_DE.ISO-8859-1 missing (scripts/install-deps.sh makes it)";
    EXPECT_EQ(Tool(std::string("check ") + ORV_XLAT_DIR + "/de.xlat --locale de_DE.ISO-8859-1").out,
              "");
    // The counterpart to the German file: it shows that the clean result above comes from its
    // characters and not from a check that lets everything pass.
    ToolRun const ru =
        Tool(std::string("check ") + ORV_XLAT_DIR + "/ru.xlat --locale de_DE.ISO-8859-1");
    EXPECT_EQ(ru.status, 1);
    // Every entry but the two clock-only templates holds Cyrillic.
    EXPECT_EQ(Count(ru.out, "cannot represent"), 33u - 2u) << ru.out;
}

} // namespace
