// Shows each dialog on $DISPLAY (with its window manager running) and writes
// screenshots: ui_dialog_screens OUTDIR [XLATDIR [APPDEFAULTSDIR]]. With XLATDIR
// the German dialogs are shown as well, translated by the files there; with
// APPDEFAULTSDIR also the remind dialog in five more languages, in the fonts of
// those app-defaults. An untranslated ACTIONUI with texts beyond ASCII is
// shown in de_DE.UTF-8.
// The picture of the dialog on a high-density screen comes from a private 4K
// server.
#include "tests/support/Requests.h"
#include "tests/support/XHarness.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace {

// Read by all the helpers below: gDisplay is handed to each dialog program and to the screenshot
// command, so it must name the same server as the XClient passed beside it. HighDensity swaps it
// for a while for that reason.
std::string gDisplay, gOut;

// The window manager's frame around a client: its ancestor just below the root.
Window Frame(XClient &x, Window w) {
    Window root, parent, *kids = nullptr;
    unsigned n;
    for (;;) {
        // When the query fails, for example because the window has gone, the window reached so far
        // stands in for the frame.
        if (!XQueryTree(x.Dpy(), w, &root, &parent, &kids, &n))
            return w;
        // Xlib allocates the list of children anew in each round, and it is null for a window
        // without any.
        if (kids)
            XFree(kids);
        // Without reparenting the client is itself a child of the root and comes back in the first
        // round.
        if (parent == root)
            return w;
        w = parent;
    }
}

// Takes one picture of the smallest rectangle that holds the frames of all the clients, cropped
// out of the root window, so whatever lies between or over them is in it too.
void Shoot(XClient &x, std::vector<Window> clients, const std::string &name) {
    // Inverted limits, so that the first window replaces all four.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -(1 << 30), y1 = -(1 << 30);
    for (Window c : clients) {
        Geometry g = x.Geom(Frame(x, c));
        // The width leaves the border out, so it is added on both sides: a frame at 100 with
        // border 1 and width 400 spans 99 to 501, a crop of 402.
        x0 = std::min(x0, g.rootX - g.border);
        y0 = std::min(y0, g.rootY - g.border);
        x1 = std::max(x1, g.rootX + g.width + g.border);
        y1 = std::max(y1, g.rootY + g.height + g.border);
    }
    // A crop offset cannot lie left of or above the screen. A window from -20 to 380 is taken from
    // 0, 380 wide.
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    std::this_thread::sleep_for(300ms); // let the last expose be drawn
    std::string file = gOut + "/" + name;
    // The quotes keep a path with spaces in one piece for the shell, and +repage drops the crop's
    // offset from the picture.
    std::string cmd = "import -display " + gDisplay + " -window root -crop " +
                      std::to_string(x1 - x0) + "x" + std::to_string(y1 - y0) + "+" +
                      std::to_string(x0) + "+" + std::to_string(y0) + " +repage '" + file + "'";
    // Nothing in main catches this, so the first picture that fails ends the run.
    if (system(cmd.c_str()) != 0)
        throw std::runtime_error("import failed for " + file);
    printf("wrote %s\n", file.c_str());
}

// Never returns 0: without a window it gives the program 5 seconds to end, prints what it
// answered, and throws.
Window Await(XClient &x, Program &p, const XClient::Match &m, const char *what) {
    Window w = x.Await(m, &p);
    if (!w) {
        Outcome o = p.Finish(5s);
        fprintf(stderr, "no %s window: %s\n", what, o.out.c_str());
        throw std::runtime_error("dialog did not open");
    }
    return w;
}

// Closes the dialog the way a window manager would and waits for its end, so that the next dialog
// starts on an empty screen.
void End(XClient &x, Program &p, Window main) {
    x.CloseByWindowManager(main);
    Outcome o = p.Finish();
    printf("  answer: %s", o.out.c_str());
}

using Vars = std::vector<std::pair<std::string, std::string>>;

void Remind(XClient &x, const RemindRequest &r, const Vars &vars, const std::string &name) {
    Program p(r.Bytes(), {gDisplay, vars});
    Window w = Await(x, p, XClient::ByClass("OrvUI"), "remind");
    std::this_thread::sleep_for(1500ms); // one countdown step and one trimming step
    Shoot(x, {w}, name);
    End(x, p, w);
}

// With together false, the dialog is shot before the preview opens and the preview then goes alone
// into previewName. With together true, one picture holds both and previewName is not used.
void Action(XClient &x, const ActionRequest &r, const Vars &vars, const std::string &name,
            const std::string &previewName, bool together) {
    Program p(r.Bytes(), {gDisplay, vars});
    Window w = Await(x, p, XClient::ByClass("OrvUI", "ORVagentPreview"), "action");
    std::this_thread::sleep_for(1200ms);
    if (!together)
        Shoot(x, {w}, name);
    auto widgets = x.Widgets(w);
    // textmain, text3, ok, preview, ...
    if (widgets.size() > 3) {
        // The preview button is found by its place, the fourth widget; a dialog with fewer skips
        // this step.
        x.Click(widgets[3]);
        Window preview = Await(x, p, XClient::ByName("ORVagentPreview"), "preview");
        Geometry main = x.Geom(Frame(x, w));
        // Put below the main window's frame so that neither covers the other: a frame at 100,50
        // that is 300 high sends the preview to 140,360.
        x.MoveTo(preview, main.rootX + 40, main.rootY + main.height + 10);
        x.MovePointerTo(Frame(x, preview));
        if (together)
            Shoot(x, {w, preview}, name);
        else
            Shoot(x, {preview}, previewName);
    }
    End(x, p, w);
}

void Progress(XClient &x, const ProgressRequest &r, const std::string &name) {
    Program p(r.Bytes(), {gDisplay, {}});
    Window w = Await(x, p, XClient::ByClass("ORVProgress"), "progress");
    // No countdown to wait for here; the pause inside Shoot is the only time given to the drawing.
    Shoot(x, {w}, name);
    End(x, p, w);
}

// The agent's own texts in each language; the dialog's texts come from XLATDIR.
struct Language {
    // The locale goes into both LC_ALL and LANG, and the picture is a file name inside the output
    // directory.
    const char *locale, *picture, *title, *message, *button;
};

// Each row gives one picture. The Arabic and Hebrew messages carry Latin text inside right-to-left
// text, and the Thai one has hardly a space to break a line at.
const Language cLanguages[] = {
    {"el_GR.UTF-8", "remind-el.png", "Ενημερώσεις λογισμικού",
     "Ο διαχειριστής σας έχει προγραμματίσει {n} ενημερώσεις για αυτόν τον υπολογιστή. "
     "Εκτελέστε τις τώρα ή επιλέξτε πότε θα σας γίνει υπενθύμιση.",
     "Εκτέλεση τώρα"},
    {"ko_KR.UTF-8", "remind-ko.png", "소프트웨어 업데이트",
     "관리자가 이 컴퓨터에 업데이트 {n}개를 예약했습니다. 지금 실행하거나 다시 알림 시간을 "
     "선택하십시오.",
     "지금 실행"},
    {"zh_TW.UTF-8", "remind-zh_TW.png", "軟體更新",
     "您的系統管理員已為這台電腦排定 {n} 項更新。請立即執行，或選擇何時再次提醒您。", "立即執行"},
    {"cs_CZ.UTF-8", "remind-cs.png", "Aktualizace softwaru",
     "Správce naplánoval pro tento počítač {n} aktualizace. Spusťte je hned, nebo zvolte, kdy "
     "vám je máme připomenout.",
     "Spustit hned"},
    {"sv_SE.UTF-8", "remind-sv.png", "Programuppdateringar",
     "Din administratör har schemalagt {n} uppdateringar för den här datorn. Kör dem nu eller "
     "välj när du vill bli påmind.",
     "Kör nu"},
    {"ar_EG.UTF-8", "remind-ar.png", "تحديثات البرامج",
     "قام المسؤول بجدولة {n} تحديثات لهذا الكمبيوتر (Firefox 128). شغّلها الآن، أو اختر "
     "موعد التذكير.",
     "تشغيل الآن"},
    {"he_IL.UTF-8", "remind-he.png", "עדכוני תוכנה",
     "מנהל המערכת תזמן {n} עדכונים למחשב זה (Firefox 128). הפעל אותם עכשיו או בחר מתי "
     "להזכיר לך.",
     "הפעל עכשיו"},
    {"hi_IN.UTF-8", "remind-hi.png", "सॉफ़्टवेयर अपडेट",
     "आपके व्यवस्थापक ने इस कंप्यूटर के लिए {n} अपडेट निर्धारित किए हैं। उन्हें अभी चलाएँ, या चुनें कि "
     "आपको कब याद दिलाया जाए।",
     "अभी चलाएँ"},
    {"th_TH.UTF-8", "remind-th.png", "อัปเดตซอฟต์แวร์",
     "ผู้ดูแลระบบได้กำหนดการอัปเดต {n} รายการสำหรับคอมพิวเตอร์เครื่องนี้ "
     "เรียกใช้ตอนนี้หรือเลือกเวลาที่จะให้เตือนอีกครั้ง",
     "เรียกใช้ทันที"},
};

// Xt puts the application's class name in place of %N. The pattern has no language part, so the
// same app-defaults file serves each row.
void TranslatedReminds(XClient &x, const std::string &xlatDir, const std::string &appDefaults) {
    for (const Language &l : cLanguages) {
        RemindRequest r;
        r.modifiers = ":AUTO:XLATE";
        r.autoTime = 600;
        r.remindTime = 3600;
        r.actionCount = 3;
        r.title = l.title;
        r.message = l.message;
        r.button = l.button;
        r.xlatePath = xlatDir;
        Remind(x, r,
               {{"LC_ALL", l.locale}, {"LANG", l.locale}, {"XFILESEARCHPATH", appDefaults + "/%N"}},
               l.picture);
    }
}

// REMIND at scale 1 beside REMIND at scale 2, as a session that sets Xft.dpi
// to 192 shows it, on a private 4K screen with its own window manager.
void HighDensity(const RemindRequest &r, const std::string &name) {
    // Declared first and so destroyed last, after the window manager and the client that are
    // connected to it.
    XServer server(3840, 2160);
    XClient x(server.Name());
    // Loaded before any dialog starts, because a toolkit program reads the server's resources when
    // it opens the display.
    server.LoadResources("Xft.dpi: 192\n");
    WindowManager wm(server);
    x.ParkPointer();
    std::string display = gDisplay;
    // Remind and Shoot take the display from here, not from the client they are given.
    gDisplay = server.Name();
    // The first run fixes the scale through the environment; the second leaves it to Xft.dpi,
    // where 192 is twice the usual 96.
    Remind(x, r, {{"ORVUI_SCALE", "1"}}, "hidpi-1.png");
    Remind(x, r, {}, "hidpi-2.png");
    gDisplay = display;
    std::string one = gOut + "/hidpi-1.png", two = gOut + "/hidpi-2.png";
    // Joins the two side by side with their tops aligned. Each gets a white border of 16 pixels,
    // which leaves 32 between them.
    std::string cmd = "convert '" + one + "' '" + two +
                      "' -bordercolor white -border 16 -background white -gravity north +append '" +
                      gOut + "/" + name + "'";
    if (system(cmd.c_str()) != 0)
        throw std::runtime_error("convert failed for " + name);
    // Reached only after a successful join, so a failed one leaves both halves on disk.
    remove(one.c_str());
    remove(two.c_str());
    printf("wrote %s/%s\n", gOut.c_str(), name.c_str());
}

} // namespace

// Returns 2 for wrong usage, 1 when no window manager turns up, and 0 once all pictures are
// written.
int main(int argc, char **argv) {
    if (argc < 2 || !getenv("DISPLAY")) {
        fprintf(stderr, "usage: DISPLAY=... %s OUTDIR [XLATDIR [APPDEFAULTSDIR]]\n", argv[0]);
        return 2;
    }
    gDisplay = getenv("DISPLAY");
    gOut = argv[1];
    XClient x(gDisplay);
    // By convention a window manager owns this selection for screen 0 while it runs. Waiting for
    // an owner lets it be started just before this program.
    Atom wm = XInternAtom(x.Dpy(), "WM_S0", False);
    if (!x.WaitFor([&] { return XGetSelectionOwner(x.Dpy(), wm) != None; }, 20s)) {
        fprintf(stderr, "no window manager on %s\n", gDisplay.c_str());
        return 1;
    }

    // Used again for the palettes, the high-density picture and the German dialog, so the times
    // and the action count set here carry over to those.
    RemindRequest remind;
    remind.modifiers = ":AUTO";
    remind.autoTime = 600;
    remind.remindTime = 3600;
    remind.message = "Your administrator has scheduled 3 updates for this computer. Run them "
                     "now, or choose when to be reminded.";
    remind.actionCount = 3;
    Remind(x, remind, {}, "remind.png");
    // The palettes, chosen as an administrator or the desktop would.
    for (const char *scheme : {"dark", "high-contrast", "high-contrast-dark"}) {
        // Lives for one round, which is long enough: Remind returns only after the dialog that
        // reads the file has ended.
        TempDir dir;
        std::string resources =
            dir.Write("resources", std::string("OrvUI.colorScheme: ") + scheme + "\n");
        Remind(x, remind, {{"XENVIRONMENT", resources}}, std::string("remind-") + scheme + ".png");
    }
    HighDensity(remind, "hidpi.png");

    ActionRequest action;
    action.modifiers = ":PREVIEW:CANCEL:REMIND:AUTO";
    action.autoTime = 300;
    // The trailing space matters, because the interval is put directly after the text: 300 seconds
    // read "in 00:05:00".
    action.autoMessage = "Firefox will be installed automatically in ";
    Action(x, action, {}, "actionui.png", "preview.png", false);

    // Untranslated texts beyond ASCII, shown as the UTF-8 locale's characters.
    {
        Vars utf8{{"LC_ALL", "de_DE.UTF-8"}, {"LANG", "de_DE.UTF-8"}};
        ActionRequest u;
        u.modifiers = ":PREVIEW:CANCEL:REMIND:AUTO";
        u.autoTime = 300;
        u.autoMessage = "Mise à jour automatique – démarrage dans ";
        u.button = "Très bien";
        // Latin, Cyrillic and Chinese in one title, so a single line needs glyphs for all three.
        u.title = "Mises à jour – Обновления – 更新";
        u.message = "Ça marche – Größe 72 MB, Preis 0 €. Обновление готово к установке. "
                    "更新已准备就绪。";
        u.preview =
            "Paket firefox-esr 128.3 – Größe 72 MB\nПакет: firefox-esr\n软件包：firefox-esr";
        Action(x, u, utf8, "utf8-actionui.png", "utf8-preview.png", false);
    }

    ProgressRequest progress;
    progress.message = "Installing updates, please wait.\nThis window closes by itself.";
    Progress(x, progress, "progress.png");

    if (argc > 2) {
        Vars german{{"LC_ALL", "de_DE.UTF-8"}, {"LANG", "de_DE.UTF-8"}};
        remind.modifiers = ":AUTO:XLATE";
        remind.xlatePath = argv[2];
        remind.title = "Software-Aktualisierungen";
        remind.button = "Jetzt ausführen";
        remind.message = "Ihr Administrator hat {n} Aktualisierungen für diesen Computer "
                         "geplant. Führen Sie sie jetzt aus oder wählen Sie, wann Sie erinnert "
                         "werden möchten.";
        Remind(x, remind, german, "remind-de.png");
        action.modifiers = ":PREVIEW:CANCEL:REMIND:AUTO:XLATE";
        action.xlatePath = argv[2];
        action.button = "Installieren";
        action.title = "Firefox installieren";
        action.message = "Firefox 128 kann jetzt auf diesem Computer installiert werden.";
        // A translated message says with a placeholder where the interval goes, instead of having
        // it added at the end.
        action.autoMessage = "Firefox wird automatisch installiert in {x}";
        action.preview = "Paket firefox-esr 128.3\nGröße 72 MB\nNeustart nötig: nein";
        Action(x, action, german, "actionui-de.png", "", true);
    }
    if (argc > 3)
        TranslatedReminds(x, argv[2], argv[3]);
    return 0;
}
