// With the package's app-defaults, texts beyond ASCII that the fast font sets
// cover are drawn exactly as the shipped font sets draw them: every widget in
// the same place with the same ink, and nothing on standard error. The
// reference run gets the same font sets under names that are not the shipped
// ones (one more "*" at the end, which adds no font), so the resources decide.
#include "DialogTest.h"

#include <fstream>
#include <sstream>

namespace {

using Vars = std::vector<std::pair<std::string, std::string>>;

const std::string kMessage =
    "Ihr Administrator hat 3 Aktualisierungen f\xC3\xBCr diesen Computer geplant \xE2\x80\x93 "
    "f\xC3\xBChren Sie sie jetzt aus (Gr\xC3\xB6\xC3\x9F"
    "e 72 MB, 5 \xE2\x82\xAC).\nNeue Zeile \xC2\xBB"
    "Erneut\xC2\xAB \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xCE\x95\xCE\xBD";
const std::string kGerman = "Remind Again\tErneut erinnern\n"
                            "Cancel\tAbbrechen\n"
                            "Preview Action...\tAktionsvorschau \xE2\x80\x93 Gr\xC3\xB6\xC3\x9F"
                            "e\n"
                            "Hide\tAusblenden\n"
                            " in 1 hour\t in 1 Stunde \xC2\xBB"
                            "ab\xC2\xAB\n";

// The app-defaults with every font set renamed, not changed.
std::string RenamedAppDefaults(const TempDir &dir) {
    for (const char *cls : {"OrvUI", "ORVProgress"}) {
        std::ifstream in(std::string(ORV_APPDEFAULTS_DIR) + "/" + cls);
        std::ostringstream out;
        int renamed = 0;
        for (std::string line; std::getline(in, line);) {
            bool lastName = line.size() >= 2 && line.compare(line.size() - 2, 2, ",*") == 0;
            renamed += lastName;
            out << line << (lastName ? ",*" : "") << "\n";
        }
        EXPECT_GE(renamed, 2) << cls << ": every font set ends in \"*\"";
        dir.Write(cls, out.str());
    }
    return dir.Path() + "/%N%S";
}

struct Drawn {
    std::vector<Geometry> places;
    std::vector<Ink> inks;
    std::string err;
};

void Take(XClient &x, Window shell, Drawn &d, size_t skip) {
    std::vector<Window> w = x.Widgets(shell);
    for (size_t i = 0; i < w.size(); ++i) {
        d.places.push_back(x.Geom(w[i]));
        if (i != skip)
            d.inks.push_back(x.InkOf(w[i]));
    }
}

struct Case : NamedCase {
    std::string request;
    const char *cls;
    size_t countdown; // the widget whose text moves with the clock
    size_t previewAt; // the button that opens the preview, or 0
    size_t answerAt;
    const char *answer;
};

Drawn Show(const Case &c, const std::string &appDefaults) {
    Drawn d;
    Session s(false);
    s.Start(c.request, {{"LC_ALL", "de_DE.UTF-8"}, {"XFILESEARCHPATH", appDefaults}});
    Window shell = s.Main(c.cls);
    EXPECT_NE(shell, 0u);
    if (!shell) {
        d.err = s.Finish().err;
        return d;
    }
    Take(s.x, shell, d, c.countdown);
    std::vector<Window> w = s.x.Widgets(shell);
    if (c.previewAt && c.previewAt < w.size()) {
        s.x.Click(w[c.previewAt]);
        if (Window popup = s.Preview())
            Take(s.x, popup, d, size_t(-1));
        else
            ADD_FAILURE() << "no preview";
    }
    if (c.answerAt < w.size())
        s.x.Click(w[c.answerAt]);
    Outcome o = s.Finish();
    ExpectAnswer(o, c.answer);
    d.err = o.err;
    return d;
}

std::vector<Case> Cases(const std::string &xlatePath) {
    RemindRequest plain;
    plain.modifiers = ":AUTO";
    plain.autoTime = 600;
    plain.message = kMessage;
    plain.button = "Jetzt ausf\xC3\xBChren";
    RemindRequest translated = plain;
    translated.modifiers = ":AUTO:XLATE";
    translated.message = "Your administrator has scheduled updates \xE2\x80\x93 5 \xE2\x82\xAC.";
    translated.actionCount = 1; // a count above one needs a placeholder
    translated.xlatePath = xlatePath;
    ActionRequest action;
    action.modifiers = ":PREVIEW:CANCEL:XLATE";
    action.message = kMessage;
    action.preview = "Paket firefox-esr \xE2\x80\x93 Gr\xC3\xB6\xC3\x9F"
                     "e 72 MB\n\xD0\xA6\xD0\xB5\xD0\xBD\xD0\xB0 0 \xE2\x82\xAC";
    action.xlatePath = xlatePath;
    ProgressRequest progress;
    progress.message = kMessage;
    // REMIND: textmain, text3, ok, remind, viewport; ACTIONUI: textmain, ok, preview,
    // cancel; PROGRESS: text, Hide.
    return {
        {{"RemindWithoutXlate"}, plain.Bytes(), "OrvUI", 1, 0, 2, "RUNALL"},
        {{"RemindXlate"}, translated.Bytes(), "OrvUI", 1, 0, 2, "RUNALL"},
        {{"ActionXlateWithPreview"}, action.Bytes(), "OrvUI", size_t(-1), 2, 1, "OK"},
        {{"Progress"}, progress.Bytes(), "ORVProgress", size_t(-1), 0, 1, "OK"},
    };
}

TEST(FastFontSets, DrawWhatTheShippedFontSetsDraw) {
    TempDir translations, renamed;
    translations.Write("de.xlat", kGerman);
    const std::string reference = RenamedAppDefaults(renamed);
    for (const Case &c : Cases(translations.Path())) {
        SCOPED_TRACE(c.name);
        Drawn fast = Show(c, InstalledAppDefaults().second);
        Drawn shipped = Show(c, reference);
        // Xt's warnings ("Missing charsets in String to FontSet conversion").
        EXPECT_EQ(fast.err.find("Warning"), std::string::npos) << fast.err;
        EXPECT_EQ(shipped.err.find("Warning"), std::string::npos) << shipped.err;
        ASSERT_EQ(fast.places.size(), shipped.places.size());
        for (size_t i = 0; i < fast.places.size(); ++i) {
            const Geometry &a = fast.places[i], &b = shipped.places[i];
            EXPECT_TRUE(a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height)
                << "widget " << i << ": " << a.x << "," << a.y << " " << a.width << "x" << a.height
                << " against " << b.x << "," << b.y << " " << b.width << "x" << b.height;
        }
        ASSERT_EQ(fast.inks.size(), shipped.inks.size());
        for (size_t i = 0; i < fast.inks.size(); ++i) {
            EXPECT_FALSE(fast.inks[i].Empty()) << "ink " << i;
            EXPECT_TRUE(fast.inks[i] == shipped.inks[i] && fast.inks[i].x == shipped.inks[i].x &&
                        fast.inks[i].y == shipped.inks[i].y)
                << "ink " << i;
        }
    }
}

} // namespace
