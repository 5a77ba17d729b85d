// Agent texts beyond ASCII in the user's locale. In a UTF-8 locale the dialogs draw
// them as characters with or without ":XLATE"; C and single-byte locales draw as
// they always did; window titles carry the text for any window manager.
#include "DialogTest.h"

#include <set>

namespace {

using Vars = std::vector<std::pair<std::string, std::string>>;

Vars Locale(const std::string &name) {
    return {{"LC_ALL", name}, {"LANG", name}};
}

// Latin-1 letters, a dash, the euro sign, Cyrillic and a CJK character.
const std::string kMessage = "Ça marche – Größe 72 MB, 5 € Привет 中文";
const std::string kButton = "Très bien – € Да 好";
const std::string kAutoPrefix = "Début – 5 € Старт 中 ";
const std::string kPreview = "Paket firefox-esr – Größe 72 MB\nЦена 0 €\n中文";
const std::string kTitle = "Mises à jour – Обновление 中";

uint64 Digest(const Ink &ink) {
    uint64 h = 1469598103934665603ull;
    auto mix = [&](uint64 v) { h = (h ^ v) * 1099511628211ull; };
    mix(static_cast<uint64>(ink.width));
    mix(static_cast<uint64>(ink.height));
    for (bool b : ink.bits)
        mix(b ? 1 : 0);
    return h;
}

struct Drawn {
    Ink message, button, preview;
    std::set<uint64> countdowns; // the countdown label as seen over a few seconds
    std::string netName, netIconName, wmName, wmIconName, wmType;
    std::string previewNetName, previewWmName;
};

// An ACTIONUI with a preview and a countdown, all texts non-ASCII. With watchSeconds the
// countdown is watched that long, else it is taken once, a moment after the window shows.
Drawn ShowAction(bool xlate, const std::string &locale, int watchSeconds) {
    TempDir noTranslations;
    ActionRequest r;
    r.modifiers = xlate ? ":PREVIEW:AUTO:XLATE" : ":PREVIEW:AUTO";
    r.autoTime = 600;
    // Translated, the countdown goes where the text's placeholder is; plain, after the text.
    r.autoMessage = kAutoPrefix + (xlate ? "{x}" : "");
    r.button = kButton;
    r.title = kTitle;
    r.message = kMessage;
    r.preview = kPreview;
    if (xlate)
        r.xlatePath = noTranslations.Path();
    Drawn d;
    Session s(false);
    s.Start(r.Bytes(), Locale(locale));
    Window shell = s.Main();
    EXPECT_NE(shell, 0u);
    if (!shell) {
        ADD_FAILURE() << s.Finish();
        return d;
    }
    auto w = s.x.Widgets(shell); // textmain, text3, ok, preview
    EXPECT_EQ(w.size(), 4u);
    if (w.size() != 4u)
        return d;
    d.message = s.x.InkOf(w[0]);
    d.button = s.x.InkOf(w[2]);
    if (watchSeconds > 0) {
        auto end = Clock::now() + std::chrono::seconds(watchSeconds);
        while (Clock::now() < end) {
            d.countdowns.insert(Digest(s.x.InkOf(w[1])));
            std::this_thread::sleep_for(100ms);
        }
    } else {
        std::this_thread::sleep_for(1500ms);
        d.countdowns.insert(Digest(s.x.InkOf(w[1])));
    }
    d.netName = s.x.Utf8Property(shell, "_NET_WM_NAME");
    d.netIconName = s.x.Utf8Property(shell, "_NET_WM_ICON_NAME");
    d.wmName = s.x.LocaleTextProperty(shell, "WM_NAME", locale.c_str(), &d.wmType);
    d.wmIconName = s.x.LocaleTextProperty(shell, "WM_ICON_NAME", locale.c_str());
    s.x.Click(w[3]);
    Window popup = s.Preview();
    EXPECT_NE(popup, 0u);
    if (popup) {
        auto pw = s.x.Widgets(popup); // textpopup, okx
        EXPECT_EQ(pw.size(), 2u);
        if (!pw.empty())
            d.preview = s.x.InkOf(pw[0]);
        d.previewNetName = s.x.Utf8Property(popup, "_NET_WM_NAME");
        d.previewWmName = s.x.LocaleTextProperty(popup, "WM_NAME", locale.c_str());
    }
    s.x.Click(w[2]);
    ExpectAnswer(s.Finish(), "OK");
    return d;
}

TEST(LocaleText, Utf8TextsWithoutXlateAreDrawnAsWithXlate) {
    Drawn translated = ShowAction(true, "de_DE.UTF-8", 5);
    Drawn plain = ShowAction(false, "de_DE.UTF-8", 0);
    ASSERT_FALSE(translated.message.Empty());
    ASSERT_FALSE(translated.button.Empty());
    ASSERT_FALSE(translated.preview.Empty());
    EXPECT_TRUE(plain.message == translated.message) << "message";
    EXPECT_TRUE(plain.button == translated.button) << "button";
    EXPECT_TRUE(plain.preview == translated.preview) << "preview";
    ASSERT_EQ(plain.countdowns.size(), 1u);
    EXPECT_EQ(translated.countdowns.count(*plain.countdowns.begin()), 1u)
        << "the countdown never looked the same with \":XLATE\"";
    for (const Drawn *d : {&translated, &plain}) {
        EXPECT_EQ(d->netName, kTitle);
        EXPECT_EQ(d->netIconName, kTitle);
        EXPECT_EQ(d->wmName, kTitle);
        EXPECT_EQ(d->wmIconName, kTitle);
        EXPECT_EQ(d->wmType, "COMPOUND_TEXT");
        EXPECT_EQ(d->previewNetName, kTitle);
        EXPECT_EQ(d->previewWmName, kTitle);
    }
}

// Titles of the other dialogs: STRING when the title is Latin-1, in every locale.
struct TitleCase : NamedCase {
    const char *locale;
    std::string modifiers;
    std::string title;    // as sent, in the locale's encoding
    std::string utf8;     // _NET_WM_NAME
    const char *type;     // of WM_NAME
    std::string wmLatin1; // WM_NAME's bytes when STRING
};

std::vector<TitleCase> TitleCases() {
    return {
        {"Utf8LocaleLatinTitle", "de_DE.UTF-8", "", "Mises à jour", "Mises à jour", "STRING",
         "Mises \xe0 jour"},
        {"Utf8LocaleCyrillicTitle", "de_DE.UTF-8", "", kTitle, kTitle, "COMPOUND_TEXT", ""},
        {"Utf8LocaleCyrillicTitleXlate", "de_DE.UTF-8", ":XLATE", kTitle, kTitle, "COMPOUND_TEXT",
         ""},
        {"Latin1Locale", "de_DE.ISO-8859-1", "",
         "Gr\xf6\xdf"
         "e",
         "Größe", "STRING",
         "Gr\xf6\xdf"
         "e"},
        {"CLocaleReadsLatin1", "C", "",
         "Gr\xf6\xdf"
         "e",
         "Größe", "STRING",
         "Gr\xf6\xdf"
         "e"},
        {"InvalidUtf8Title", "de_DE.UTF-8", "", "Bad \xff\xfe title \xc3", "Bad ?? title ?",
         "STRING", "Bad ?? title ?"},
    };
}

class Titles : public ::testing::TestWithParam<TitleCase> {};

TEST_P(Titles, CarryTheTitleForEveryWindowManager) {
    const TitleCase &c = GetParam();
    TempDir dir;
    for (const char *cls : {"OrvUI", "ORVProgress"}) {
        SCOPED_TRACE(cls);
        std::string request;
        if (std::string(cls) == "OrvUI") {
            RemindRequest r;
            r.modifiers = c.modifiers;
            r.title = c.title;
            r.actionCount = 1;
            if (!c.modifiers.empty())
                r.xlatePath = dir.Path();
            request = r.Bytes();
        } else {
            ProgressRequest r;
            r.modifiers = c.modifiers;
            r.title = c.title;
            if (!c.modifiers.empty())
                r.xlatePath = dir.Path();
            request = r.Bytes();
        }
        Session s(false);
        s.Start(request, Locale(c.locale));
        Window shell = s.Main(cls);
        ASSERT_NE(shell, 0u) << s.Finish();
        EXPECT_EQ(s.x.Utf8Property(shell, "_NET_WM_NAME"), c.utf8);
        EXPECT_EQ(s.x.Utf8Property(shell, "_NET_WM_ICON_NAME"), c.utf8);
        std::string type;
        std::string decoded = s.x.LocaleTextProperty(shell, "WM_NAME", "de_DE.UTF-8", &type);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(decoded, c.utf8);
        if (std::string(c.type) == "STRING") {
            EXPECT_EQ(s.x.LocaleTextProperty(shell, "WM_NAME", "de_DE.ISO-8859-1"), c.wmLatin1);
        }
        auto w = s.x.Widgets(shell);
        ASSERT_GE(w.size(), 2u);
        s.x.Click(w[1]);
        ExpectAnswer(s.Finish(), std::string(cls) == "OrvUI" ? "RUNALL" : "OK");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Titles, ::testing::ValuesIn(TitleCases()), CaseName());

// C and single-byte locales read bytes above 0x7F as Latin-1, as always: each case
// draws exactly the picture of the same letters sent as UTF-8 in a UTF-8 locale.
struct SameLetters : NamedCase {
    const char *locale;
    std::string message;
    std::string utf8; // the letters, as the reference draws them
};

const std::string kLatin1 = "Gr\xf6\xdf"
                            "e \xe0 \xc7"
                            "a - 72 MB, \xa7 5 \xb5s";
const std::string kLatin1AsUtf8 = "Gr\u00f6\u00dfe \u00e0 \u00c7a - 72 MB, \u00a7 5 \u00b5s";
const std::string kAscii = "Installing updates, please wait.";

std::vector<SameLetters> SameLetterCases() {
    return {
        {"Latin1InLatin1Locale", "de_DE.ISO-8859-1", kLatin1, kLatin1AsUtf8},
        {"Latin1InCLocale", "C", kLatin1, kLatin1AsUtf8},
        {"AsciiInCLocale", "C", kAscii, kAscii},
        {"AsciiInLatin1Locale", "de_DE.ISO-8859-1", kAscii, kAscii},
    };
}

class DrawsAsUtf8 : public ::testing::TestWithParam<SameLetters> {};

TEST_P(DrawsAsUtf8, ProgressMessage) {
    const SameLetters &c = GetParam();
    ProgressRequest r;
    r.message = c.message;
    Ink ink = ProgressMessageInk(r, Locale(c.locale));
    ASSERT_FALSE(ink.Empty());
    ProgressRequest reference;
    reference.message = c.utf8;
    Ink expected = ProgressMessageInk(reference, Locale("de_DE.UTF-8"));
    EXPECT_TRUE(ink == expected) << std::hex << "0x" << Digest(ink) << " against 0x"
                                 << Digest(expected);
    // Other letters draw another picture: the comparison can tell.
    reference.message = "Gro\u00dfe a C";
    EXPECT_FALSE(ink == ProgressMessageInk(reference, Locale("de_DE.UTF-8")));
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawsAsUtf8, ::testing::ValuesIn(SameLetterCases()), CaseName());

// Bytes that are no UTF-8 in any text field: the dialog opens and answers.
struct Invalid : NamedCase {
    std::string request;
    const char *cls;
    size_t answerWidget;
    const char *answer;
};

const std::string kBad = "Gr\xc3 \xff\xfe \xe2\x82 \xf0\x9f\x98 \xc0\xaf \xed\xa0\x80 end \xe4";

// The request with one of its texts replaced by kBad.
template <typename Request> std::string WithBad(Request r, std::string Request::*text) {
    r.*text = kBad;
    return r.Bytes();
}

std::vector<Invalid> InvalidCases() {
    RemindRequest remind;
    remind.modifiers = ":AUTO";
    remind.autoTime = 600;
    ActionRequest action;
    action.modifiers = ":PREVIEW:AUTO";
    action.autoTime = 600;
    const ProgressRequest progress;
    using R = RemindRequest;
    using A = ActionRequest;
    using P = ProgressRequest;
    // REMIND: textmain, text3, ok; ACTIONUI: textmain, text3, ok, preview; PROGRESS: text, Hide.
    return {
        {"RemindTitle", WithBad(remind, &R::title), "OrvUI", 2, "RUNALL"},
        {"RemindMessage", WithBad(remind, &R::message), "OrvUI", 2, "RUNALL"},
        {"RemindButton", WithBad(remind, &R::button), "OrvUI", 2, "RUNALL"},
        {"ActionTitle", WithBad(action, &A::title), "OrvUI", 2, "OK"},
        {"ActionMessage", WithBad(action, &A::message), "OrvUI", 2, "OK"},
        {"ActionButton", WithBad(action, &A::button), "OrvUI", 2, "OK"},
        {"ActionAutoMessage", WithBad(action, &A::autoMessage), "OrvUI", 2, "OK"},
        {"ActionPreview", WithBad(action, &A::preview), "OrvUI", 2, "OK"},
        {"ProgressTitle", WithBad(progress, &P::title), "ORVProgress", 1, "OK"},
        {"ProgressMessage", WithBad(progress, &P::message), "ORVProgress", 1, "OK"},
    };
}

class InvalidUtf8 : public ::testing::TestWithParam<Invalid> {};

TEST_P(InvalidUtf8, DialogOpensAndAnswers) {
    const Invalid &c = GetParam();
    Session s(false);
    s.Start(c.request, Locale("de_DE.UTF-8"));
    Window shell = s.Main(c.cls);
    ASSERT_NE(shell, 0u) << s.Finish();
    auto w = s.x.Widgets(shell);
    ASSERT_GT(w.size(), c.answerWidget);
    EXPECT_FALSE(s.x.InkOf(w[0]).Empty());
    if (std::string(c.name) == "ActionPreview") {
        s.x.Click(w[3]);
        Window popup = s.Preview();
        ASSERT_NE(popup, 0u) << s.Finish();
        auto pw = s.x.Widgets(popup);
        ASSERT_FALSE(pw.empty());
        EXPECT_FALSE(s.x.InkOf(pw[0]).Empty());
    }
    s.x.Click(w[c.answerWidget]);
    ExpectAnswer(s.Finish(), c.answer);
}

INSTANTIATE_TEST_SUITE_P(Cases, InvalidUtf8, ::testing::ValuesIn(InvalidCases()), CaseName());

} // namespace
