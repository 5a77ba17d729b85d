// Drives the real orvui binary: a private Xvfb per test, optionally a window
// manager (or a Wayland compositor with its X server), the request on stdin,
// and presses through the server with XTest.
#pragma once

#include "core/Integers.h"
#include "tests/support/TempDir.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/types.h>

// Kept free of Xlib, whose None and Bool macros clash with GoogleTest.
struct _XDisplay;
using Window = unsigned long; // the XID of a window
using XWindow = Window;

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The program under test; the build passes its path.
const char *ProgramPath();
// The environment under which the toolkit reads the package's app-defaults as
// an installed package has them.
std::pair<std::string, std::string> InstalledAppDefaults();

// Request pieces: "KEY:value\n" and "KEY:<byte count>\n" followed by the bytes.
std::string Field(const std::string &key, int64 value);
std::string Payload(const std::string &key, const std::string &bytes, bool newline = true);

// Xvfb with -noreset, its display number chosen by the server (-displayfd).
class XServer {
public:
    XServer(int width = 1280, int height = 800);
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;
    const std::string &Name() const { return name_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Merges resources into the server's RESOURCE_MANAGER, as a session's xrdb does.
    // The server resets, forgetting them, when its last client leaves: keep one connected.
    void LoadResources(const std::string &resources);
    // Kills the server at once, as a crash of the display would.
    void Kill();

private:
    pid_t pid_ = -1;
    std::string name_;
    int width_, height_;
};

// A window as GNOME Shell's introspection tells of it: its WM_CLASS class, the
// application the shell matched it to ("orvui.desktop" by a desktop entry's
// StartupWMClass, else "window:N"), and whether it has the keyboard.
struct ShellWindow {
    std::string wmClass;
    std::string appId;
    bool focused = false;
};
// The app id of the first window of that class; empty when none is listed.
std::string AppOf(const std::vector<ShellWindow> &windows, const std::string &wmClass);

// A window manager in its own process group with a private home; ready once
// it redirects the root's children and, if it speaks EWMH, names its check window.
class WindowManager {
public:
    // openbox with a minimal configuration.
    explicit WindowManager(const XServer &server);
    // One of Names(); those of the big desktops (xfwm4, mutter, kwin_x11, marco,
    // muffin, gnome_shell) each get a session bus of their own.
    WindowManager(const XServer &server, const std::string &name);
    ~WindowManager();
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;
    static const std::vector<std::string> &Names();
    const std::string &Name() const { return name_; }
    // The installed package's version.
    static std::string Version(const std::string &name);
    // Whether it speaks EWMH at all.
    static bool Ewmh(const std::string &name);
    // GNOME Shell's session as a program in it has it: its session bus, its
    // private home and settings store (dconf), XDG_CURRENT_DESKTOP; empty for
    // the others.
    std::vector<std::pair<std::string, std::string>> SessionVars() const;
    // Runs a tool (gsettings set ...) in that session; its exit status, its
    // standard output into out.
    int RunInSession(const std::vector<std::string> &argv, std::string *out = nullptr) const;
    // GNOME Shell's windows (its data folder holds the package's desktop
    // entries and icons, as an installed package does); empty for the others.
    std::vector<ShellWindow> ShellWindows() const;

private:
    void Start(const std::string &display, const std::vector<std::string> &argv);
    std::string name_;
    TempDir home_;
    pid_t pid_ = -1;
};

// Runs a tool against a display and waits for it; its exit status.
int RunTool(const std::vector<std::string> &argv, const std::string &display);

// Splits the screen into side-by-side monitors of equal width (xrandr --setmonitor).
bool SplitIntoMonitors(const XServer &server, int count);
// As when the last of those monitors is unplugged: it is removed and the
// screen shrinks to the ones left, through a mode of that size on the server's
// one output. The pointer stays inside the smaller screen.
bool UnplugLastMonitor(const XServer &server, int count);

// As when a laptop's panel is closed while docked: the screen keeps its size,
// and its one monitor shows only [x, x + width) of it.
bool ShowOnlyPart(const XServer &server, int x, int width);

// weston with XWayland, as a window of a host Xvfb: its X11 back end gives the
// compositor a seat, which XWayland needs for XTest pointer events.
class WestonXwayland {
public:
    explicit WestonXwayland(const XServer &host);
    ~WestonXwayland();
    WestonXwayland(const WestonXwayland &) = delete;
    WestonXwayland &operator=(const WestonXwayland &) = delete;
    // The XWayland display; the compositor starts XWayland on the first connection.
    const std::string &Name() const { return name_; }

private:
    TempDir runtime_;
    pid_t pid_ = -1;
    std::string name_;
};

// GNOME Shell as a headless Wayland compositor with one virtual monitor and
// XWayland, in a session bus of its own, with a stand-in for logind (which it
// needs) on a private system bus; ready once it has left the overview it opens
// at start; its data folder holds the package's desktop entries and icons, as
// an installed package does. While it runs, XAUTHORITY in this process names
// XWayland's cookie, so that clients and programs started here connect.
class GnomeShellWayland {
public:
    GnomeShellWayland(int width, int height);
    ~GnomeShellWayland();
    GnomeShellWayland(const GnomeShellWayland &) = delete;
    GnomeShellWayland &operator=(const GnomeShellWayland &) = delete;
    // The XWayland display the shell names in its log.
    const std::string &Name() const { return name_; }
    // A PNG of the whole screen, as the shell composes it.
    bool Screenshot(const std::string &file);
    // The WM_CLASS class of the window the shell gives the keyboard, or empty:
    // the X side cannot tell (its focus reads PointerRoot).
    std::string FocusedClass();
    // Its windows, as its introspection tells of them.
    std::vector<ShellWindow> ShellWindows();
    // What a program of the person's session has: its bus, its runtime folder
    // and Wayland display, XDG_SESSION_TYPE=wayland.
    std::vector<std::pair<std::string, std::string>> SessionEnvironment() const;

private:
    // Runs a program on the shell's session bus; its exit status, -1 when it
    // did not exit; its standard output into out.
    int RunOnBus(const std::vector<std::string> &argv, std::string *out = nullptr);
    // Starts the shell; why it is not ready, or empty.
    std::string Launch(int width, int height);
    TempDir home_;
    pid_t pid_ = -1;
    std::string name_;
    std::string previousAuthority_;
    bool hadAuthority_ = false;
};

// A person at work in a native Wayland program (tests/support/wayland_person.py):
// a GTK window filling the monitor, with the person's keys and clicks through
// GNOME Shell's own virtual devices.
class NativePerson {
public:
    // session: the compositor's SessionEnvironment().
    explicit NativePerson(const std::vector<std::pair<std::string, std::string>> &session);
    // The compositor drives the person's input (GNOME Shell's remote desktop);
    // else only the window is there.
    bool Input() const { return input_; }
    ~NativePerson();
    NativePerson(const NativePerson &) = delete;
    NativePerson &operator=(const NativePerson &) = delete;
    // Clicks into the window; true once it has the keyboard.
    bool TakeKeyboard();
    // Types text at one key per interval, pause more after each blank; true
    // once the third key is typed.
    bool StartTyping(const std::string &text, std::chrono::milliseconds interval,
                     std::chrono::milliseconds pause);
    // Waits for the last key; true when it was typed.
    bool FinishTyping(std::chrono::seconds bound);
    void Press(const std::string &keysymName);
    bool SetFullScreen(bool on);
    // The keysym names of the keys the window received, in order.
    std::vector<std::string> Keys();
    // As the window last told: it has the keyboard, it is full screen; and
    // how often it lost the keyboard or full screen since it was started.
    bool Active() const { return active_; }
    bool FullScreen() const { return fullScreen_; }
    int KeyboardLosses() const { return keyboardLosses_; }
    int FullScreenLosses() const { return fullScreenLosses_; }
    // Reads what the window tells for a while, or until done() holds.
    bool Follow(std::chrono::milliseconds bound, const std::function<bool()> &done = nullptr);
    // The keysym names a text typed is, as the window records them.
    static std::vector<std::string> KeysOf(const std::string &text);

private:
    void Send(const std::string &command);
    // The next line starting with prefix, reading the others as they come;
    // empty after the bound.
    std::string Await(const std::string &prefix, std::chrono::milliseconds bound);
    bool ReadLine(std::string &line, std::chrono::milliseconds bound);
    void Note(const std::string &line);
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    std::string buffer_;
    bool input_ = false, active_ = false, fullScreen_ = false;
    int keyboardLosses_ = 0, fullScreenLosses_ = 0;
};

// KWin as a Wayland compositor on a virtual framebuffer with XWayland, in a
// session bus of its own. Run from a copy of its binary: the installed one
// carries a file capability, and a container without it may not exec it.
// Given a host server, KWin draws its output into a window there instead,
// where a picture of it can be taken.
class KWinWayland {
public:
    KWinWayland(int width, int height, const XServer *host = nullptr);
    ~KWinWayland();
    KWinWayland(const KWinWayland &) = delete;
    KWinWayland &operator=(const KWinWayland &) = delete;
    // The XWayland display, as KWin hands it to its session program.
    const std::string &Name() const { return name_; }
    // As GnomeShellWayland's.
    std::vector<std::pair<std::string, std::string>> SessionEnvironment() const;

private:
    TempDir home_;
    pid_t pid_ = -1;
    std::string name_;
};

struct Outcome {
    std::string out;                      // everything the program wrote on stdout
    int status = -1;                      // exit status, or -1 when killed by a signal
    int signal = 0;                       // the signal that ended it
    bool timedOut = false;                // the harness had to kill it
    bool lineBeforeExit = false;          // the line arrived while the process still ran
    std::string err;                      // stderr, for diagnostics
    std::chrono::milliseconds elapsed{0}; // from the start to the end
    // From the start to the line, as seen while the harness was reading; -1 without one.
    std::chrono::milliseconds lineAfter{-1};
};

std::ostream &operator<<(std::ostream &os, const Outcome &o);

// How the agent starts the program when the test writes the request itself:
// only the display and the locale come from the test.
struct RunOptions {
    RunOptions() = default;
    explicit RunOptions(std::string d, std::string l = "C")
        : display(std::move(d)), locale(std::move(l)) {}
    std::string display; // empty: no DISPLAY at all
    std::string locale = "C";
    std::vector<std::pair<std::string, std::string>> vars;
    bool asNobody = false; // drop root rights, so file permissions bite
};

class Program {
public:
    struct Env {
        std::string display; // empty: no DISPLAY at all
        std::vector<std::pair<std::string, std::string>> vars;
    };
    // The whole request goes in at once and stdin is closed.
    Program(const std::string &request, const Env &env);
    // Stdin stays open for Write.
    explicit Program(const RunOptions &options);
    ~Program();
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    // Writes all bytes unless the program stops reading before the bound;
    // false when not all of them went in.
    bool Write(const std::string &bytes, std::chrono::milliseconds bound = 60s);
    void CloseStdin();
    // The agent going away without reading the answer.
    void CloseStdout();
    pid_t Pid() const { return pid_; }
    bool Running();
    // Bytes written so far on stdout, without waiting.
    const std::string &OutputSoFar();
    // Waits for exit (killing it after the bound) and collects everything.
    Outcome Finish(std::chrono::milliseconds bound = 90s);

private:
    void Launch(const std::vector<std::string> &env, bool asNobody);
    void Drain(int timeoutMs);
    void Reap(bool block);
    pid_t pid_ = -1;
    int inFd_ = -1;
    int outFd_ = -1;
    Clock::time_point started_;
    bool exited_ = false;
    int waitStatus_ = 0;
    bool eof_ = false;
    bool lineBeforeExit_ = false;
    std::chrono::milliseconds lineAfter_{-1};
    std::string out_;
    std::string errPath_;
};

struct Geometry {
    int x = 0, y = 0; // relative to the parent, outer corner
    int width = 0, height = 0, border = 0;
    int rootX = 0, rootY = 0; // inner origin on the root window
    bool operator==(const Geometry &o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height &&
               border == o.border && rootX == o.rootX && rootY == o.rootY;
    }
};

// A bitmap of the pixels that differ from a region's dominant colour, cropped to them.
struct Ink {
    int width = 0, height = 0;
    int x = 0, y = 0; // where the cropped ink starts in the region looked at
    std::vector<bool> bits;
    bool Empty() const { return width == 0; }
    bool operator==(const Ink &o) const {
        return width == o.width && height == o.height && bits == o.bits;
    }
};

class XClient {
public:
    explicit XClient(const std::string &display);
    ~XClient();
    _XDisplay *Dpy() const { return dpy_; }
    void Close();

    struct ClassHint {
        std::string name, cls;
    };
    using Match = std::function<bool(const ClassHint &)>;
    static Match ByClass(const std::string &cls, const std::string &notName = "");
    static Match ByName(const std::string &name);

    // Viewable client windows (those with WM_CLASS) that match, in tree order.
    std::vector<Window> FindClients(const Match &match);
    // Waits until a matching client window exists, mapped or not (a window
    // manager may hold it back unmapped): 0 after the bound.
    Window AwaitCreated(const Match &match, Program *alive = nullptr,
                        std::chrono::milliseconds bound = 30s);
    // Waits until exactly one matching window is viewable and its layout holds still.
    Window Await(const Match &match, Program *alive = nullptr,
                 std::chrono::milliseconds bound = 30s);
    // Returns as soon as one matching window is viewable, without waiting for its layout.
    Window AwaitViewable(const Match &match, std::chrono::milliseconds bound = 30s);
    // Waits until no matching window is viewable.
    bool AwaitGone(const Match &match, std::chrono::milliseconds bound = 15s);

    std::vector<Window> Children(Window w);
    Window Root();
    // The widgets of a dialog: the shell's only child (the form) and its children.
    std::vector<Window> Widgets(Window shell);
    Geometry Geom(Window w);
    std::string Title(Window w);
    // The bytes of a UTF8_STRING property such as _NET_WM_NAME; empty when absent.
    std::string Utf8Property(Window w, const char *property);
    // A text property such as WM_NAME decoded with XmbTextPropertyToTextList in the given
    // locale (the harness's own locale is restored after). type gets the property's type.
    std::string LocaleTextProperty(Window w, const char *property, const char *locale,
                                   std::string *type = nullptr);
    bool IsTransientFor(Window w, Window owner);

    // The same for a window class, as the fault tests look for a dialog: 0 for none.
    Window Await(const char *cls, Program &program, std::chrono::milliseconds bound = 30s);

    // Window manager matters.
    // A plain top-level window standing for the user's work, mapped and viewable.
    Window OpenBusyWindow(int x, int y, int width, int height);
    // Asks the window manager to activate a window as a pager would.
    void Activate(Window w);
    // Asks the window manager to make a window full-screen (_NET_WM_STATE_FULLSCREEN),
    // as the application's own full-screen key would.
    void SetFullScreen(Window w);
    // Asks it to take the window out of full screen again.
    void LeaveFullScreen(Window w);
    // Whether the window is in the full-screen state.
    bool FullScreen(Window w);
    // The window is viewable: mapped, and so are its ancestors.
    bool Viewable(Window w);
    // The keyboard focus is on the window or inside it.
    bool HasFocus(Window w);
    // The window manager's frame: the ancestor that is a child of the root.
    Window Frame(Window w);
    // The frame of a is stacked above the frame of b.
    bool IsAbove(Window a, Window b);
    std::vector<std::string> Atoms(Window w, const char *property);
    // The first 32-bit item of a CARDINAL property, unsigned as the server
    // holds it (0xFFFFFFFF is all desktops); -1 when there is none.
    int64 Cardinal(Window w, const char *property);
    // Every 32-bit item of a CARDINAL property such as _NET_WM_ICON; empty without one.
    std::vector<uint32> Cardinals(Window w, const char *property);
    // A text property such as WM_CLIENT_MACHINE.
    std::string Text(Window w, const char *property);
    // WM_HINTS: whether it asks for input and whether it is flagged urgent.
    bool AcceptsInput(Window w);
    bool Urgent(Window w);
    void MovePointer(int rootX, int rootY);
    // A window manager's WM_DELETE_WINDOW message.
    void SendDeleteWindow(Window w);

    void Click(Window w);
    void ClickAt(Window w, int x, int y);
    void MovePointerTo(Window w);
    void CtrlH();
    // Presses and releases one key, named by its keysym ("Tab", "Return", "space"...),
    // with Shift or Ctrl held when asked.
    void PressKey(const std::string &keysym, bool shift = false, bool ctrl = false);
    // Presses a key without releasing it, as a hand resting on it; and lets it go.
    void KeyDown(const std::string &keysym);
    void KeyUp(const std::string &keysym);
    // Gives a top-level window the keyboard focus, as a click on it would under a
    // window manager, and waits until the server reports it.
    bool Focus(Window w);
    // Whether the dialog frames the widget as keyboard focus: a ring two pixels wide,
    // one pixel outside the widget's border, in a colour other than the background
    // it leaves in that pixel. Another widget may cover part of it where the dialog's
    // spacing is narrower than the ring, so most of it is enough. On a high-density
    // screen gap and ring are `scale` times as wide.
    bool FocusFramed(Window w, int scale = 1);
    // One notch of the mouse wheel over the middle of a window: button 4 turns it
    // up, 5 down, 6 and 7 sideways; shift held when asked.
    void Wheel(Window w, int button, bool shift = false);
    // Moves a top-level window as a user would drag it, and waits until it has moved.
    bool MoveTo(Window w, int x, int y);
    // The message a window manager sends when the user closes a window.
    void SendProtocol(Window w, const char *protocol);
    // Asks the running window manager to close the window (_NET_CLOSE_WINDOW).
    void CloseByWindowManager(Window w);

    // An Athena widget that is insensitive has its border drawn with a 2x2 stipple.
    bool DrawnInsensitive(Window w);
    Ink InkOf(Window w);
    // The same for a rectangle of the window, in its own coordinates.
    Ink InkOf(Window w, int x, int y, int width, int height);
    // The colours of a rectangle of a window in its own coordinates (negative ones
    // reach into its border), as 0xRRGGBB with their pixel counts, most frequent first.
    std::vector<std::pair<uint32, int>> Colours(Window w, int x, int y, int width, int height);
    uint32 ColourAt(Window w, int x, int y);
    // Puts the pointer in the screen's corner, away from any dialog.
    void ParkPointer();
    // Destroys another client's window, as a misbehaving client could.
    void DestroyWindow(Window w);
    // Waits until pred holds, polling; false after the bound.
    bool WaitFor(const std::function<bool()> &pred, std::chrono::milliseconds bound = 15s,
                 Program *alive = nullptr);

private:
    // A client message about w to the root, as EWMH asks of window managers.
    void AskWindowManager(Window w, const char *type, std::initializer_list<long> data);
    void Walk(Window w, const Match &match, std::vector<Window> &found, bool viewableOnly = true);
    _XDisplay *dpy_ = nullptr;
};

// The person's own program: a top-level window on a connection of its own
// (class OrvTestPerson) that records every key it receives.
class KeyRecorder {
public:
    KeyRecorder(const std::string &display, int x, int y, int width, int height);
    ~KeyRecorder();
    KeyRecorder(const KeyRecorder &) = delete;
    KeyRecorder &operator=(const KeyRecorder &) = delete;
    Window Id() const { return window_; }
    // The keysym names of the presses received so far, in order; reads what has
    // arrived without waiting.
    const std::vector<std::string> &Presses();
    // Waits for the presses to number at least count, woken by the connection.
    bool AwaitPresses(size_t count, std::chrono::milliseconds bound = 5s);

private:
    void Read();
    _XDisplay *dpy_ = nullptr;
    Window window_ = 0;
    std::vector<std::string> presses_;
};

// A person typing a text through XTest, one key every interval, on a thread and
// a connection of its own, so that the test can look at the screen meanwhile.
// Letters, digits, blanks (space) and line breaks (Return) only.
class Typist {
public:
    Typist(const std::string &display, std::string text, std::chrono::milliseconds interval);
    ~Typist();
    Typist(const Typist &) = delete;
    Typist &operator=(const Typist &) = delete;
    // Waits until every key is typed; when the last one went out.
    Clock::time_point Finish();
    // The keysym names the text types, in order.
    static std::vector<std::string> Keysyms(const std::string &text);

private:
    std::thread thread_;
    Clock::time_point last_;
    bool finished_ = false;
};

// Another program's windows coming and going as fast as the server allows: a
// chain of nested windows, made, given the keyboard focus at its innermost and
// destroyed, over and over on a connection of its own. Given a window to carry
// (a dialog, as a window manager restarting its frames would), each new chain
// takes it in before the old one goes. Requests about these windows fail at
// moments nobody can choose.
class WindowChurn {
public:
    WindowChurn(const std::string &display, Window carried = 0, int depth = 24);
    ~WindowChurn(); // stops, and leaves a carried window on the root
    WindowChurn(const WindowChurn &) = delete;
    WindowChurn &operator=(const WindowChurn &) = delete;
    int Rounds() const { return rounds_; }

private:
    void Run(std::string display, Window carried, int depth);
    std::atomic<bool> stop_{false};
    std::atomic<int> rounds_{0};
    std::thread thread_;
};

// Sleeps for the given time while checking that the program stays silent.
bool StaysSilent(Program &p, std::chrono::milliseconds time);

// WCAG 2.x contrast of two 0xRRGGBB colours: relative luminance of linear sRGB,
// (lighter + 0.05) / (darker + 0.05), from 1 to 21.
double ContrastRatio(uint32 a, uint32 b);
double RelativeLuminance(uint32 rgb);

// The real XSETTINGS daemon (xsettingsd) on a display, serving the settings of
// a configuration in its syntax (`Net/ThemeName "Adwaita-dark"`, `Xft/DPI 196608`);
// ready once the screen's selection has an owner that holds the settings.
class XSettingsDaemon {
public:
    XSettingsDaemon(const XServer &server, const std::string &config);
    ~XSettingsDaemon();
    XSettingsDaemon(const XSettingsDaemon &) = delete;
    XSettingsDaemon &operator=(const XSettingsDaemon &) = delete;
    // Writes a new configuration and reloads it with SIGHUP, as a settings panel
    // would; returns once the property holds the new settings.
    void Reload(const std::string &config);

private:
    // The serial of the settings property, or -1 when there is no owner.
    int64 Serial();
    TempDir dir_;
    std::string display_;
    pid_t pid_ = -1;
};

// The real settings portal (xdg-desktop-portal with its GTK back end) on a
// private session bus, its GSettings on the keyfile back end in a private
// configuration folder; ready once the portal answers a read. Without
// activateNow the bus starts the portal on the first question to it, which
// takes seconds, as in a session's first minute.
class SettingsPortal {
public:
    explicit SettingsPortal(const XServer &server, bool activateNow = true);
    ~SettingsPortal();
    SettingsPortal(const SettingsPortal &) = delete;
    SettingsPortal &operator=(const SettingsPortal &) = delete;
    // `gsettings set`, as a settings panel would; unless asked not to (which
    // leaves the portal alone), returns once the portal reads the new value in
    // the schema's own namespace.
    void Set(const std::string &schema, const std::string &key, const std::string &value,
             bool throughPortal = true);
    // What the portal's Read answers (gdbus' text), or the error.
    std::string Read(const std::string &space, const std::string &key);
    // The bus and the settings for a program started on it.
    std::vector<std::pair<std::string, std::string>> Vars() const;

private:
    // Runs a tool on the bus; its standard output and error.
    std::string Run(const std::vector<std::string> &argv);
    TempDir dir_;
    std::string display_;
    std::vector<std::pair<std::string, std::string>> home_;
    std::string address_;
    pid_t pid_ = -1;
};

// One private display, a window manager when asked (openbox unless named), and
// the program on it.
class Session {
public:
    explicit Session(bool windowManager, int width = 1280, int height = 800);
    // The screen split into side-by-side monitors before the window manager starts.
    Session(const std::string &windowManager, int width, int height, int monitors = 1);
    // A name in quotes would otherwise pick the first form, as a true.
    Session(const char *windowManager, int width, int height, int monitors = 1)
        : Session(std::string(windowManager), width, height, monitors) {}
    Program &Start(const std::string &request,
                   std::vector<std::pair<std::string, std::string>> vars = {});
    // The dialog's main window (class OrvUI or ORVProgress), once it is laid out.
    Window Main(const char *cls = "OrvUI");
    Window Preview();
    Outcome Finish(std::chrono::milliseconds bound = 90s);

    XServer server;
    std::unique_ptr<WindowManager> wm;
    XClient x;
    std::unique_ptr<Program> program;
    Clock::time_point started;
};

// The list inside the remind viewport (viewport -> clip -> list).
Window RemindList(XClient &x, Window viewport);
