// ":XLATE" end to end: translation files written here, real locales, and what the
// dialogs then draw. Drawn texts are compared with the same text drawn by a widget
// of the same kind whose text needs no translation.
#include "DialogTest.h"

#include <algorithm>

namespace {

using Vars = std::vector<std::pair<std::string, std::string>>;

// LC_ALL outranks LANG and the single LC_* variables, so the named locale decides the encoding
// even if one of those is set as well.
Vars Locale(const std::string &name) {
    return {{"LC_ALL", name}, {"LANG", name}};
}

// Agent texts that a dialog shows as received must already be in the locale's encoding.
std::string Latin1(const std::string &utf8) {
    // Lead bytes C2 and C3 introduce U+0080 to U+00FF, the code points whose Latin-1 byte equals
    // their number. For "ä", C3 A4: (C3 & 03) << 6 is C0, A4 & 3F is 24, together E4.
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0xC2 && c <= 0xC3 && i + 1 < utf8.size()) {
            out += static_cast<char>(((c & 0x03) << 6) | (utf8[++i] & 0x3F));
        } else {
            // ASCII passes through here, and so do the bytes of longer sequences, unconverted. A
            // lead byte at the very end of the string lands here too, so the read of the next byte
            // stays within the text.
            out += static_cast<char>(c);
        }
    }
    return out;
}

// One request that must end with a translation error, with the locale and the translation file
// that bring it about.
struct Failure {
    const char *name;
    const char *locale;
    const char *file; // translation file name, or empty for none
    std::string contents;
    std::string request; // without XLATEPATH; the test adds it
    // The error line expected. It quotes the text as it was before translation, even where the
    // translation is what fails.
    std::string line;
    bool shownFirst; // the window is up before the failure
};

// GoogleTest finds this overload by argument-dependent lookup and names the case in its messages
// instead of dumping the object's bytes.
void PrintTo(const Failure &f, std::ostream *os) {
    *os << f.name;
}

// Leaves xlatePath alone, because the callers append an XLATEPATH field of their own to the
// returned bytes. Fields not named here, such as the remind times, keep the defaults of
// RemindRequest.
std::string Remind(const std::string &modifiers, int64 autoTime, const std::string &message,
                   int64 count, const std::string &button) {
    RemindRequest r;
    r.modifiers = modifiers;
    r.autoTime = autoTime;
    r.message = message;
    r.actionCount = count;
    r.button = button;
    return r.Bytes();
}

// The ACTION counterpart of Remind. autoMessage is the countdown sentence, whose {x} takes the
// interval.
std::string Action(const std::string &modifiers, int64 autoTime, const std::string &autoMessage,
                   const std::string &button) {
    ActionRequest r;
    r.modifiers = modifiers;
    r.autoTime = autoTime;
    r.autoMessage = autoMessage;
    r.button = button;
    return r.Bytes();
}

// Serves both as a key in translation files and as the text quoted in error lines, so it has to
// match the program's sentence exactly.
const std::string kSentence = "The 'Remind again' button will automatically activate in {x}";
// A lookup key as well: it must equal the program's own template letter for letter, spelling
// included, or the entries built from it below are not found.
const std::string kClock = "{hours10}{hours1}:{miniutes10}{minutes1}:{seconds10}{seconds1}";

// The cases with malformed UTF-8 expect number 1, the others 3. Where an interval template fails,
// the line quotes the sentence around the interval, not the template.
std::vector<Failure> Failures() {
    // Without a placeholder this message goes with a count of 1, so the cases using that count get
    // past it and fail at the text they are about.
    const std::string msg = "Updates are waiting.";
    return {
        {"LatinOneCannotShowTheFirstDelay", "de_DE.ISO-8859-1", "de_DE.xlat",
         " in 1 minute\t in 1 Minute \xe2\x82\xac\n", Remind(":XLATE", 0, msg, 1, "Run"),
         "TranslationError: 3  in 1 minute", false},
        {"CLocaleCannotShowTheFirstDelay", "C", "C.xlat",
         "# C\n in 1 minute\t in 1 Min\xc3\xbcte\n", Remind(":XLATE", 0, msg, 1, "Run"),
         "TranslationError: 3  in 1 minute", false},
        {"MalformedUtf8InATranslation", "de_DE.UTF-8", "de_DE.xlat",
         "Remind Again\tErneut \xff erinnern\n", Remind(":XLATE", 0, msg, 1, "Run"),
         "TranslationError: 1 Remind Again", false},
        {"MalformedUtf8InTheButtonText", "de_DE.UTF-8", "", "",
         Remind(":XLATE", 0, msg, 1, "Run \xff\xfe"), "TranslationError: 1 Run \xff\xfe", false},
        {"PlaceholderButCountOne", "de_DE.UTF-8", "", "",
         Remind(":XLATE", 0, "You have {n} updates.", 1, "Run"),
         "TranslationError: 3 You have {n} updates.", false},
        {"CountTwoButNoPlaceholder", "de_DE.UTF-8", "", "", Remind(":XLATE", 0, msg, 2, "Run"),
         "TranslationError: 3 " + msg, false},
        {"ButtonWithUnclosedBrace", "de_DE.UTF-8", "", "", Remind(":XLATE", 0, msg, 1, "Run {now"),
         "TranslationError: 3 Run {now", false},
        {"ActionButtonWithUnclosedBrace", "en_US.UTF-8", "", "", Action(":XLATE", 0, "", "OK {"),
         "TranslationError: 3 OK {", false},
        {"IntervalTemplateWithUnknownNameWhileBuilding", "de_DE.UTF-8", "de_DE.xlat",
         kClock + "\t{hours10}{hours1}:{minutes10}{minutes1}\n",
         Remind(":AUTO:XLATE", 30, msg, 1, "Run"), "TranslationError: 3 " + kSentence, false},
        // 86401 seconds start with "1 day, ..."; one second later "1 day" is used.
        {"IntervalTemplateWithUnknownNameAtTheFirstStep", "de_DE.UTF-8", "de.xlat",
         "1 day\t1 Tag {minutes10}\n", Remind(":AUTO:XLATE", 86401, msg, 1, "Run"),
         "TranslationError: 3 " + kSentence, true},
        {"ActionIntervalWithUnknownNameAtTheFirstStep", "de_DE.UTF-8", "de_DE.xlat",
         "1 day\t1 Tag {minutes10}\n", Action(":AUTO:XLATE", 86401, "Starts in {x}", "OK"),
         "TranslationError: 3 Starts in {x}", true},
    };
}

class TranslationFailure : public ::testing::TestWithParam<Failure> {};

// The failing text is reached either while the dialog is built or, for shownFirst, at a later
// countdown step. Both paths have to end with the same kind of error line.
TEST_P(TranslationFailure, EndsWithTheTranslationErrorLine) {
    const Failure &f = GetParam();
    // Declared before the session, so it is destroyed after it and the directory object outlives
    // the program's run.
    TempDir dir;
    // An empty file name writes nothing, but XLATEPATH still points to the directory: such a case
    // runs with a path that holds no translations.
    if (*f.file)
        dir.Write(f.file, f.contents);
    Session s(false);
    s.Start(f.request + Payload("XLATEPATH", dir.Path()), Locale(f.locale));
    // Has to be checked before Finish, while the window can still be found. With 86401 seconds the
    // failing template is needed one second after the start.
    if (f.shownFirst) {
        ASSERT_NE(s.Main(), 0u) << "the dialog should be up before the failing step\n"
                                << s.Finish();
    }
    ExpectError(s.Finish(), f.line);
}

// The names become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, TranslationFailure, ::testing::ValuesIn(Failures()),
                         [](const auto &info) { return std::string(info.param.name); });

// Without ":XLATE" the same texts are shown as sent.
TEST(Translation, WithoutXlateBracesAndCountsAreNoFailure) {
    Session s(false);
    s.Start(Remind("", 0, "You have {n} updates.", 1, "Run {now"));
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    auto w = s.x.Widgets(shell);
    // Without a countdown the order is message, action button, remind button, delay list. ":AUTO"
    // puts the countdown text at index 1 and moves the later ones up by one.
    ASSERT_EQ(w.size(), 4u);
    s.x.Click(w[1]);
    ExpectAnswer(s.Finish(), "RUNALL");
}

// The Hide label is needed only once the preview opens. The main window must therefore come up
// despite the bad entry, and the click on the preview button brings the error.
TEST(Translation, PreviewHideLabelThatCannotBeTranslatedEndsWithTheLine) {
    TempDir dir;
    // The literal is split after \xff because a hex escape takes in all hex digits that follow,
    // and the "b" of "blenden" is one.
    dir.Write("de_DE.xlat", "Hide\tAus\xff"
                            "blenden\n");
    Session s(false);
    ActionRequest r;
    r.modifiers = ":PREVIEW:XLATE";
    r.xlatePath = dir.Path();
    s.Start(r.Bytes(), Locale("de_DE.UTF-8"));
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    auto w = s.x.Widgets(shell);
    ASSERT_EQ(w.size(), 3u);
    s.x.Click(w[2]);
    ExpectError(s.Finish(), "TranslationError: 1 Hide");
}

// The English texts stay when no translation file is found.
struct Fallback {
    const char *name;
    // "EMPTYDIR" is a marker rather than a field: the test puts the path of a fresh directory in
    // its place.
    std::string xlatePath; // the XLATEPATH field as sent, or empty for none
};

void PrintTo(const Fallback &f, std::ostream *os) {
    *os << f.name;
}

class EnglishFallback : public ::testing::TestWithParam<Fallback> {};

TEST_P(EnglishFallback, RemindButtonKeepsItsEnglishLabel) {
    TempDir empty;
    // The directory exists only while the test runs, so its path cannot stand in the list of
    // parameters. Other values are sent unchanged.
    std::string field = GetParam().xlatePath == "EMPTYDIR" ? Payload("XLATEPATH", empty.Path())
                                                           : GetParam().xlatePath;
    Session s(false);
    // The action button shows the same words untranslated, as a reference.
    s.Start(Remind(":XLATE", 0, "Updates are waiting.", 1, "Remind Again") + field,
            Locale("de_DE.UTF-8"));
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    auto w = s.x.Widgets(shell);
    ASSERT_EQ(w.size(), 4u);
    Ink ok = s.x.InkOf(w[1]), remind = s.x.InkOf(w[2]);
    // Two blank captures would compare equal, so the next check means something only if this one
    // holds.
    EXPECT_FALSE(ok.Empty());
    EXPECT_TRUE(ok == remind) << "the remind button does not show \"Remind Again\"";
    s.x.Click(w[2]);
    // Remind sets no remind times, so the 7200 rests on the defaults.
    ExpectAnswer(s.Finish(), "REMIND:7200");
}

INSTANTIATE_TEST_SUITE_P(Paths, EnglishFallback,
                         ::testing::Values(Fallback{"DirectoryWithoutFile", "EMPTYDIR"},
                                           Fallback{"CountZero", "XLATEPATH:0\n"},
                                           Fallback{"NoField", ""}),
                         [](const auto &info) { return std::string(info.param.name); });

// A German file, the same entries for both German locales.
const std::string kGerman = "# German\n"
                            "Remind Again\tErneut erinnern\n"
                            "Cancel\tAbbrechen\n"
                            "Preview Action...\tAktionsvorschau...\n"
                            "Hide\tAusblenden\n"
                            " immediately\t sofort\n"
                            " in 1 minute\t in 1 Minute\n"
                            " in 5 minutes\t in 5 Minuten sch\xc3\xb6n\n" +
                            kSentence +
                            "\tDie Schaltfl\xc3\xa4"
                            "che wird in {x} ausgel\xc3\xb6st\n" +
                            kClock + "\t{hours10}{hours1} Std.\n";

// The two locales also differ in the file's name, with and without the country, so both spellings
// of the lookup are exercised.
struct GermanLocale {
    const char *locale;
    const char *file;
    bool latin1;
};

void PrintTo(const GermanLocale &g, std::ostream *os) {
    *os << g.locale;
}

class German : public ::testing::TestWithParam<GermanLocale> {
protected:
    // Runs before each test body, so the file is in place when the first session starts. It is
    // UTF-8 for the Latin-1 locale too; only agent texts go through Shown.
    German() { dir.Write(GetParam().file, kGerman); }
    // Agent text as the locale shows it unconverted.
    std::string Shown(const std::string &utf8) const {
        return GetParam().latin1 ? Latin1(utf8) : utf8;
    }
    // The text drawn by a PROGRESS label, which shows its message as received.
    Ink LabelInk(const std::string &utf8) {
        // Starts a program of its own in the same locale, so that font and encoding match those of
        // the text it is compared with.
        ProgressRequest r;
        r.modifiers = ":XLATE";
        r.message = Shown(utf8);
        r.xlatePath = dir.Path();
        return ProgressMessageInk(r, Locale(GetParam().locale));
    }
    // A button's text as the accept button draws it, an agent text without entry.
    Ink ButtonInk(const std::string &utf8) {
        // Gives an empty Ink if no window or no button appears, which then fails the comparison
        // with a button that has text. The words passed in must not be keys of kGerman, or they
        // would be translated themselves.
        Session s(false);
        ActionRequest r;
        r.modifiers = ":XLATE";
        r.button = Shown(utf8);
        r.xlatePath = dir.Path();
        s.Start(r.Bytes(), Locale(GetParam().locale));
        Window shell = s.Main();
        if (!shell)
            return {};
        auto w = s.x.Widgets(shell);
        Ink ink = w.size() > 1 ? s.x.InkOf(w[1]) : Ink{};
        s.x.SendDeleteWindow(shell);
        s.Finish();
        return ink;
    }
    TempDir dir;
};

TEST_P(German, RemindDialogShowsTheTranslatedTexts) {
    Session s(false);
    RemindRequest r;
    r.modifiers = ":AUTO:XLATE";
    r.autoTime = 3000; // within the first hour the translated clock reads "00 Std."
    r.remindTime = 60;
    r.maxRemindTime = 500000;
    r.actionCount = 1;            // the message has no placeholder for a count
    r.button = "Erneut erinnern"; // no entry: drawn as the reference for the remind button
    r.xlatePath = dir.Path();
    s.Start(r.Bytes(), Locale(GetParam().locale));
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    auto w = s.x.Widgets(shell);
    ASSERT_EQ(w.size(), 5u);
    Window text3 = w[1], ok = w[2], remind = w[3], list = RemindList(s.x, w[4]);
    ASSERT_NE(list, 0u);
    Ink okInk = s.x.InkOf(ok), remindInk = s.x.InkOf(remind), countdown = s.x.InkOf(text3);
    Geometry g = s.x.Geom(list);
    // Takes the list to hold 17 rows of equal height. A change to remindTime or maxRemindTime
    // above can alter that number.
    int row = g.height / 17;
    // The second row, as far as the viewport shows it.
    Geometry clip;
    // Of the children of w[4], the viewport is the one with a child of its own, the list.
    for (Window c : s.x.Children(w[4]))
        if (!s.x.Children(c).empty())
            clip = s.x.Geom(c);
    // The viewport's lower edge in the list's own coordinates, reached by way of root coordinates.
    int visibleBottom = clip.rootY + clip.height - g.rootY;
    // Cut off at the viewport, since the rest of the row is not on screen. With rows of 20 and a
    // visible bottom of 36, it reads 14 pixel rows from y = 22.
    Ink second = s.x.InkOf(list, 0, row + 2, g.width, std::min(row, visibleBottom - row - 2));
    s.x.Click(remind);
    ExpectAnswer(s.Finish(), "REMIND:60");

    // The inks above were taken before the click ended the dialog. The references come only now,
    // because each LabelInk call runs another program.
    EXPECT_FALSE(okInk.Empty());
    EXPECT_TRUE(okInk == remindInk) << "the remind button does not read \"Erneut erinnern\"";
    EXPECT_TRUE(countdown == LabelInk("Die Schaltfl\xc3\xa4"
                                      "che wird in 00 Std. ausgel\xc3\xb6st"))
        << "the countdown does not show the translated sentence and clock";
    Ink delay = LabelInk(" in 5 Minuten sch\xc3\xb6n");
    EXPECT_TRUE(second == delay) << "the second list entry is not the translated delay: "
                                 << second.width << "x" << second.height << " against "
                                 << delay.width << "x" << delay.height << " (rows of " << row
                                 << " in a list of " << g.height << ")";
}

TEST_P(German, ActionDialogShowsTheTranslatedButtons) {
    Session s(false);
    ActionRequest r;
    r.modifiers = ":PREVIEW:CANCEL:XLATE";
    // "Abbrechen" occurs in the file only as a translation, not as a key, so the accept button
    // draws it as sent and serves as reference for the cancel button.
    r.button = "Abbrechen";
    r.xlatePath = dir.Path();
    s.Start(r.Bytes(), Locale(GetParam().locale));
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    auto w = s.x.Widgets(shell);
    ASSERT_EQ(w.size(), 4u);
    Ink ok = s.x.InkOf(w[1]), preview = s.x.InkOf(w[2]), cancel = s.x.InkOf(w[3]);
    EXPECT_FALSE(ok.Empty());
    EXPECT_TRUE(ok == cancel) << "the cancel button does not read \"Abbrechen\"";
    s.x.Click(w[2]);
    Window popup = s.Preview();
    ASSERT_NE(popup, 0u) << s.Finish();
    auto p = s.x.Widgets(popup);
    ASSERT_EQ(p.size(), 2u);
    Ink hide = s.x.InkOf(p[1]);
    // The cancel button of the main window is clicked with the preview still open, and must end
    // the program all the same.
    s.x.Click(w[3]);
    ExpectAnswer(s.Finish(), "CANCEL");
    EXPECT_TRUE(preview == ButtonInk("Aktionsvorschau..."));
    EXPECT_TRUE(hide == ButtonInk("Ausblenden"));
}

TEST_P(German, ImmediatelyIsTranslated) {
    Session s(false);
    RemindRequest r;
    r.modifiers = ":XLATE";
    // A maximum this short lets the list shrink while the test waits, until the entry for no delay
    // is the one left.
    r.maxRemindTime = 30;
    r.actionCount = 1;
    r.xlatePath = dir.Path();
    s.Start(r.Bytes(), Locale(GetParam().locale));
    Window shell = s.Main();
    ASSERT_NE(shell, 0u) << s.Finish();
    auto w = s.x.Widgets(shell);
    ASSERT_EQ(w.size(), 4u);
    Window list = RemindList(s.x, w[3]);
    // Taken before the wait, as the height against which the list must get shorter.
    int first = s.x.Geom(list).height;
    ASSERT_NE(ShorterListHeight(s, list, first), 0) << "the list never got shorter\n" << s.Finish();
    // The one entry is selected, drawn inverted; its text is what stands out of the bar.
    Geometry g = s.x.Geom(list);
    Ink entry = s.x.InkOf(list, 0, 0, g.width, g.height);
    s.x.Click(w[2]);
    ExpectAnswer(s.Finish(), "REMIND:0");
    Ink english = LabelInk(" immediately"), german = LabelInk(" sofort");
    EXPECT_NE(entry.width, 0);
    // The selection bar is as wide as the entry text plus margins.
    EXPECT_LT(std::abs(entry.width - german.width), std::abs(entry.width - english.width))
        << "entry " << entry.width << ", sofort " << german.width << ", immediately "
        << english.width;
}

INSTANTIATE_TEST_SUITE_P(Locales, German,
                         ::testing::Values(GermanLocale{"de_DE.UTF-8", "de_DE.xlat", false},
                                           GermanLocale{"de_DE.ISO-8859-1", "de.xlat", true}),
                         [](const auto &info) {
                             return std::string(info.param.latin1 ? "Latin1" : "Utf8");
                         });

// The count of a REMIND message takes the placeholder's place.
TEST(Translation, MessageShowsTheActionCount) {
    auto messageInk = [](const std::string &message, int64 count) {
        // A directory without files keeps translations out, so the count is the only thing that
        // changes the message.
        TempDir empty;
        RemindRequest r;
        r.modifiers = ":XLATE";
        r.message = message;
        r.actionCount = count;
        r.xlatePath = empty.Path();
        return FirstWidgetInk(r.Bytes(), Locale("de_DE.UTF-8"), "OrvUI", 4, "RUNALL");
    };
    Ink withCount = messageInk("Install {n} updates now.", 2);
    // The reference goes with a count of 1, because a message without placeholder is an error for
    // a count of 2.
    EXPECT_TRUE(withCount == messageInk("Install 2 updates now.", 1));
    // Shows that the comparison can tell a single digit apart; without it, equal inks would prove
    // little.
    EXPECT_FALSE(withCount == messageInk("Install 3 updates now.", 1));
}

} // namespace
