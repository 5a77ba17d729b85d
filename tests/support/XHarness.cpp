/*
 * Drives a real X11 program in tests: it starts a private Xvfb, puts a window manager or a nested
 * Wayland desktop on the scene, runs the program with piped input and output, and looks at its
 * windows through separate Xlib connections. The display name is what ties these together, so a
 * server has to be up before a window manager, client or program is given its name; Session keeps
 * that order. Constructors of servers and desktops return only once their process has shown signs
 * of working and throw std::runtime_error otherwise. Nearly all waiting is polling against a
 * deadline, because the processes share no other signal.
 */
#include "tests/support/XHarness.h"
#include "tests/support/Process.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#if !defined(ORVUI_PATH) || !defined(ORVUI_APP_DEFAULTS)
#error "the build passes ORVUI_PATH and ORVUI_APP_DEFAULTS"
#endif

// Only a null result of getenv falls through to the built path, so a variable that is set but
// empty still counts. The pointer leads into the environment or to a literal, and the caller does
// not own it.
const char *ProgramPath() {
    // Another build of the program, to take reference pictures from.
    if (const char *other = getenv("ORVUI_TEST_PROGRAM"))
        return other;
    return ORVUI_PATH;
}

std::pair<std::string, std::string> InstalledAppDefaults() {
    // %N and %S stay in the value for Xt to fill in, with the application's class and the file
    // suffix, so the variable names a folder and a pattern instead of one file.
    return {"XFILESEARCHPATH", std::string(ORVUI_APP_DEFAULTS) + "/%N%S"};
}

namespace {

// A test that dies on SIGPIPE or on a harmless BadWindow tells nothing.
struct ProcessSetup {
    // The one object of this type is built during static initialisation, so both settings are in
    // place before a test opens a display or writes to a pipe.
    ProcessSetup() {
        signal(SIGPIPE, SIG_IGN);
        // Xlib's own handler would end the process. With this one a request on a vanished window
        // just fails, and calls that return a status give zero, which the polling code here reads
        // as "not yet" or "gone".
        XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    }
} processSetup;

// The line that holds a marker in a log, once it shows up.
std::string AwaitLogLine(const std::string &path, const std::string &marker, pid_t writer,
                         std::chrono::milliseconds bound) {
    // The file is opened anew and read from its start in each round, so a log that does not exist
    // yet is treated like an empty one and the marker is found wherever it stands.
    auto deadline = Clock::now() + bound;
    while (Clock::now() < deadline) {
        std::ifstream f(path);
        std::string line;
        while (std::getline(f, line))
            if (line.find(marker) != std::string::npos)
                return line;
        // A writer that has exited adds no more lines, so the wait ends here instead of at the
        // bound. WNOHANG keeps the check from blocking on one that still runs.
        if (waitpid(writer, nullptr, WNOHANG) == writer)
            break;
        std::this_thread::sleep_for(50ms);
    }
    return {};
}

} // namespace

// Field("width", 300) gives width:300 and a line feed. The value is written in decimal with its
// sign.
std::string Field(const std::string &key, int64 value) {
    return key + ":" + std::to_string(value) + "\n";
}

// The size counts bytes, not characters, so the payload may hold line feeds of its own and
// multi-byte text: key "text" with the bytes a, line feed, b gives the line text:3 and then those
// three bytes. The closing newline is optional and is not part of the count.
std::string Payload(const std::string &key, const std::string &bytes, bool newline) {
    return key + ":" + std::to_string(bytes.size()) + "\n" + bytes + (newline ? "\n" : "");
}

// Lets Xvfb pick a free display number and learns it through a pipe that the child has as
// descriptor 3. Servers of tests running side by side therefore do not collide, and the arrival of
// the number doubles as the sign that the server is up.
XServer::XServer(int width, int height) : width_(width), height_(height) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    int null = DevNull(O_RDWR);
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // Without -noreset the server would reset when its last client leaves, and resources or
    // monitors set by a short-lived tool would be lost before the next client connects.
    pid_ =
        Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
              MergedEnv({}, {}), null, null, null, fds[1]);
    close(null);
    // Our copy of the write end has to go. While it is open, a server that dies early does not
    // show as end of file, and the loop below would run for its full 20 seconds.
    close(fds[1]);
    std::string number;
    auto deadline = Clock::now() + 20s;
    while (Clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        // One byte at a time up to the line feed: for display 12 the bytes 1, 2 and line feed give
        // "12", and the name becomes ":12". The short poll lets the loop look at its deadline ten
        // times a second.
        if (poll(&p, 1, 100) > 0) {
            char c;
            ssize_t n = read(fds[0], &c, 1);
            if (n <= 0 || c == '\n')
                break;
            number += c;
        }
    }
    close(fds[0]);
    // A constructor that throws gets no destructor call, so the child has to be ended here by
    // hand. The other constructors that start a process follow the same rule.
    if (number.empty()) {
        Terminate(pid_);
        throw std::runtime_error("Xvfb did not start");
    }
    name_ = ":" + number;
}

// xrdb reads the file as its standard input. -nocpp takes the text literally, with no C
// preprocessor, and -merge adds to what earlier calls loaded. The tool is waited for, so the
// resources are on the root window before the caller starts a program that reads them.
void XServer::LoadResources(const std::string &resources) {
    TempDir dir;
    std::string file = dir.Write("resources", resources);
    int in = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    int null = DevNull(O_RDWR);
    pid_t pid =
        Spawn({"xrdb", "-display", name_, "-nocpp", "-merge"}, MergedEnv({}, {}), in, null, null);
    close(in);
    close(null);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        throw std::runtime_error("xrdb failed on " + name_);
}

XServer::~XServer() {
    Terminate(pid_);
}

// SIGKILL leaves the server no time to take leave of its clients, so they see their connection
// break. The child is collected at once, and pid_ at -1 turns a second call into nothing.
void XServer::Kill() {
    if (pid_ <= 0)
        return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

namespace {

// The root's children are redirected to some client: a window manager runs.
bool Redirected(Display *dpy) {
    // Only one client at a time can hold SubstructureRedirectMask on the root window, and taking
    // it is how a window manager takes over. all_event_masks joins the masks of all clients, so
    // another client's selection shows up here.
    XWindowAttributes a;
    return XGetWindowAttributes(dpy, DefaultRootWindow(dpy), &a) &&
           (a.all_event_masks & SubstructureRedirectMask);
}

// An EWMH window manager stores the id of a window of its own under this name on the root. The
// read asks for type WINDOW, and the server returns no items for a missing property or another
// type, so items == 1 checks presence and type together.
bool NamesCheckWindow(Display *dpy) {
    Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char *data = nullptr;
    bool found = XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW,
                                    &type, &format, &items, &after, &data) == Success &&
                 items == 1;
    if (data)
        XFree(data);
    return found;
}

// Focus goes to a newly mapped window and does not follow the pointer, whatever openbox settings
// the machine has. The constructor writes this to rc.xml in the private home and names the file on
// the command line.
const char kOpenboxRc[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <theme><name>Clearlooks</name><titleLayout>NLIMC</titleLayout></theme>
  <desktops><number>1</number></desktops>
</openbox_config>
)";

// A bar and the configuration wizard would only take time.
const char kI3Config[] = "font fixed\n";

// GNOME Shell needs logind on the system bus. Run inside dbus-run-session,
// this starts a second bus daemon to stand for the system bus, with
// python3-dbusmock's logind on it, then runs its arguments.
const char kLogindSessionScript[] = R"(set -e
dbus-daemon --session --nofork --print-address=3 3>"$XDG_RUNTIME_DIR/system-bus" &
for i in $(seq 100); do [ -s "$XDG_RUNTIME_DIR/system-bus" ] && break; sleep 0.05; done
DBUS_SYSTEM_BUS_ADDRESS=$(head -n 1 "$XDG_RUNTIME_DIR/system-bus")
export DBUS_SYSTEM_BUS_ADDRESS
/usr/bin/python3 -m dbusmock --system --template logind &
for i in $(seq 200); do
  dbus-send --system --print-reply --dest=org.freedesktop.login1 /org/freedesktop/login1 \
    org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1 && break
  sleep 0.05
done
exec "$@"
)";

// Runs GNOME Shell (its command line as arguments) and leaves the overview it
// opens at start, where a new window gets no keyboard, as a person does before
// they work: through the shell's own property. The file "ready" tells that it
// is done, "session-bus" where the shell's session bus is.
const char kGnomeShellScript[] = R"sh("$@" &
shell=$!
echo "$DBUS_SESSION_BUS_ADDRESS" > "$XDG_RUNTIME_DIR/session-bus"
overview() {
  dbus-send --session --print-reply --reply-timeout=1000 --dest=org.gnome.Shell \
    /org/gnome/Shell org.freedesktop.DBus.Properties.$1 string:org.gnome.Shell string:OverviewActive $2 2>/dev/null
}
seen=0
for i in $(seq 200); do
  case "$(overview Get | grep -o 'boolean [a-z]*')" in
  *true) seen=1; overview Set variant:boolean:false >/dev/null ;;
  *false) [ $seen = 1 ] && break ;;
  esac
  sleep 0.1
done
# The overview slides out for a quarter of a second, deaf to keys meanwhile.
sleep 0.5
: > "$XDG_RUNTIME_DIR/ready"
wait $shell
)sh";

// Saves a picture of the screen through the shell's screenshot interface,
// which answers only callers that own one of the names of its own tools.
const char kGnomeShellScreenshot[] = R"py(import dbus, sys
bus = dbus.SessionBus()
bus.request_name("org.gnome.Screenshot")
shell = bus.get_object("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot")
ok, _ = shell.Screenshot(False, False, sys.argv[1], dbus_interface="org.gnome.Shell.Screenshot")
sys.exit(0 if ok else 1)
)py";

// Prints a line for each window as the shell itself sees it: its WM_CLASS
// class, its application's id and 1 when it has the keyboard, by tabs. Its
// introspection interface answers the desktop portal.
const char kGnomeShellWindows[] = R"py(import dbus
bus = dbus.SessionBus()
bus.request_name("org.freedesktop.impl.portal.desktop.gnome")
shell = bus.get_object("org.gnome.Shell", "/org/gnome/Shell/Introspect")
for props in shell.GetWindows(dbus_interface="org.gnome.Shell.Introspect").values():
    print("%s\t%s\t%d" % (props.get("wm-class", ""), props.get("app-id", ""),
                          1 if props.get("has-focus") else 0))
)py";

// Cuts each line at its first and last tab, the form that kGnomeShellWindows prints: Foo, tab,
// foo.desktop, tab, 1 gives class Foo, id foo.desktop and focused. A line with fewer than two tabs
// is dropped, while empty fields are kept, so two tabs and a 0 give a window with neither class
// nor id.
std::vector<ShellWindow> ParseShellWindows(const std::string &out) {
    std::vector<ShellWindow> windows;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        size_t first = line.find('\t'), second = line.rfind('\t');
        if (first == std::string::npos || second == first)
            continue;
        windows.push_back({line.substr(0, first), line.substr(first + 1, second - first - 1),
                           line.substr(second + 1) == "1"});
    }
    return windows;
}

// The package's desktop entries and icons in a desktop's data folder, where
// the shell's application list finds them as it finds an installed package's.
// It lists no entry whose Exec is not on the PATH: the program goes into
// dataHome/bin, which SpawnDesktop puts first on it.
void InstallDesktopEntries(const std::string &dataHome) {
    namespace fs = std::filesystem;
    const fs::path packaging = ORVUI_PACKAGING;
    // The parent folders come first: copying a directory creates the target itself but not the
    // levels above it, and the link needs its bin folder.
    fs::create_directories(fs::path(dataHome) / "icons");
    fs::create_directories(fs::path(dataHome) / "bin");
    const fs::path program = fs::path(dataHome) / "bin" / "orvui";
    fs::remove(program); // a second start of the desktop
    fs::create_symlink(ProgramPath(), program);
    // With overwrite_existing a second start in the same home replaces the entries of the first.
    // Without it the copy would throw on the first file that is already there.
    fs::copy(packaging / "applications", fs::path(dataHome) / "applications",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy(packaging / "icons" / "hicolor", fs::path(dataHome) / "icons" / "hicolor",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// Runs a tool in env and waits for it: its exit status, -1 when it did not
// exit; its standard output into out when given.
int RunCapturing(const std::vector<std::string> &argv, const std::vector<std::string> &env,
                 std::string *out) {
    // The tool reads from /dev/null and its error output is dropped. What it prints is appended to
    // *out, so text that the caller already has there stays in front.
    int null = DevNull(O_RDWR);
    int fds[2] = {-1, -1};
    if (out && pipe2(fds, O_CLOEXEC) != 0) {
        close(null);
        return -1;
    }
    pid_t pid = Spawn(argv, env, null, out ? fds[1] : null, null);
    close(null);
    if (out) {
        // Closing our write end lets end of file arrive once the tool is done. Reading comes
        // before waitpid because a tool that prints more than a pipe holds would otherwise block
        // on its output while we block on its exit.
        close(fds[1]);
        char buf[256];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0)
            out->append(buf, static_cast<size_t>(n));
        close(fds[0]);
    }
    int status = 0;
    // A tool killed by a signal and one that was not started both end up as -1. One wrapped in
    // timeout(1), as the GNOME queries are, reports running out of time as an ordinary nonzero
    // status.
    if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Starts a desktop's process in a group of its own, with its home, runtime
// directory and settings under home, none of our buses or displays but the
// display given, no accessibility bridge, its output into home/<log>.
pid_t SpawnDesktop(const std::vector<std::string> &argv, const std::string &home,
                   const std::string &log, const std::string &display = "") {
    // Programs expect the XDG runtime directory to be closed to other users, hence mode 0700. The
    // result of mkdir is not looked at, because on a second start in the same home the folder is
    // already there.
    std::string runtime = home + "/run";
    mkdir(runtime.c_str(), 0700);
    const char *path = getenv("PATH");
    std::vector<std::pair<std::string, std::string>> vars{
        {"HOME", home},
        {"XDG_CONFIG_HOME", home},
        {"XDG_CACHE_HOME", home},
        {"XDG_DATA_HOME", home},
        {"XDG_RUNTIME_DIR", runtime},
        {"NO_AT_BRIDGE", "1"},
        {"PATH", home + "/bin:" + (path ? path : "/usr/bin:/bin")}};
    // DISPLAY is on this list and also among vars when a display is given, which counts on
    // MergedEnv letting the given value win. Without a given display the desktop cannot fall back
    // on the one the tests run on.
    std::vector<std::string> remove{"DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS",
                                    "WAYLAND_DISPLAY", "DISPLAY", "XAUTHORITY"};
    if (!display.empty())
        vars.push_back({"DISPLAY", display});
    int null = DevNull(O_RDWR);
    int out = open((home + "/" + log).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The group of its own is the counterpart of Terminate(pid, true) in the callers: a bus
    // daemon, a script and the shell all run below this one process and have to end with it.
    // Without a log file the output goes to /dev/null.
    pid_t pid = Spawn(argv, MergedEnv(vars, remove), null, out >= 0 ? out : null,
                      out >= 0 ? out : null, -1, true);
    close(null);
    if (out >= 0)
        close(out);
    return pid;
}

} // namespace

// The names that the constructor's chain of cases accepts. A new manager needs an entry here and a
// case there, one in Version when its package has another name, and one in Ewmh when it sets no
// check window.
const std::vector<std::string> &WindowManager::Names() {
    static const std::vector<std::string> names{"openbox", "xfwm4",      "mutter",   "icewm",
                                                "i3",      "twm",        "kwin_x11", "marco",
                                                "muffin",  "gnome_shell"};
    return names;
}

// Start asks this to know whether it may wait for the check window. twm never sets one, so for it
// the redirected root has to be enough.
bool WindowManager::Ewmh(const std::string &name) {
    return name != "twm";
}

// Looks up the Debian package, whose name differs from the manager's in three cases. The text is
// judged, not the exit status: a package that is not installed, or a machine without dpkg, leaves
// the output empty and gives "?".
std::string WindowManager::Version(const std::string &name) {
    std::string package = name == "i3"            ? "i3-wm"
                          : name == "kwin_x11"    ? "kwin-x11"
                          : name == "gnome_shell" ? "gnome-shell"
                                                  : name;
    std::string cmd = "dpkg-query -W -f='${Version}' " + package + " 2>/dev/null";
    std::string out;
    if (FILE *f = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, f))
            out += buf;
        pclose(f);
    }
    return out.empty() ? "?" : out;
}

WindowManager::WindowManager(const XServer &server) : WindowManager(server, "openbox") {}

// Each case picks a command line and leaves starting and waiting to Start. Managers that want a
// session bus run inside dbus-run-session, which gives them one of their own that ends with them,
// and configuration files are written into the private home before the process starts.
WindowManager::WindowManager(const XServer &server, const std::string &name) : name_(name) {
    std::string home = home_.Path();
    if (name == "openbox") {
        Start(server.Name(),
              {"openbox", "--config-file", home_.Write("rc.xml", kOpenboxRc), "--sm-disable"});
    } else if (name == "xfwm4") {
        Start(server.Name(),
              {"dbus-run-session", "--", "xfwm4", "--compositor=off", "--sm-client-disable"});
    } else if (name == "mutter") {
        Start(server.Name(), {"dbus-run-session", "--", "mutter", "--x11", "--sm-disable"});
    } else if (name == "icewm") {
        Start(server.Name(), {"icewm"});
    } else if (name == "i3") {
        Start(server.Name(), {"i3", "-c", home_.Write("i3.config", kI3Config)});
    } else if (name == "twm") {
        Start(server.Name(), {"twm"});
    } else if (name == "kwin_x11") {
        Start(server.Name(), {"dbus-run-session", "--", "kwin_x11"});
    } else if (name == "marco") {
        Start(server.Name(), {"dbus-run-session", "--", "marco", "--no-composite", "--sm-disable"});
    } else if (name == "muffin") {
        Start(server.Name(), {"dbus-run-session", "--", "muffin", "--x11", "--sm-disable"});
    } else if (name == "gnome_shell") {
        // Installed before the first start, so that the shell finds the entries when it builds its
        // application list.
        InstallDesktopEntries(home);
        // As on Wayland (see GnomeShellWayland), a start may deadlock: once more then.
        for (int attempt = 0;; ++attempt) {
            std::string ready = home_.Path() + "/run/ready";
            // A file left by the previous attempt would end the wait below at once, before the new
            // shell has left its overview.
            unlink(ready.c_str());
            try {
                Start(server.Name(), {"dbus-run-session", "--", "sh",
                                      home_.Write("logind.sh", kLogindSessionScript), "sh",
                                      home_.Write("shell.sh", kGnomeShellScript), "gnome-shell",
                                      "--x11", "--sm-disable"});
                // Start has only proved that windows get mapped. The overview may still keep the
                // keyboard from them, so the script's marker file is waited for on top.
                auto deadline = Clock::now() + 30s;
                while (access(ready.c_str(), F_OK) != 0 && Clock::now() < deadline)
                    std::this_thread::sleep_for(50ms);
                if (access(ready.c_str(), F_OK) == 0)
                    break;
                // Start returned, so its process still runs and has to end before another attempt.
                // The throw lands in the catch just below, which swallows the first failure and
                // passes on the second, when attempt is 1.
                Terminate(pid_, true);
                throw std::runtime_error("gnome-shell did not leave its overview");
            } catch (const std::runtime_error &) {
                if (attempt == 1)
                    throw;
            }
        }
    } else {
        throw std::runtime_error("no such window manager: " + name);
    }
}

// Readiness has two stages under one deadline of 30 seconds: first the signs on the root window
// that some manager has taken over, then proof by a probe window that it really maps clients. The
// connection used for this is closed again before the result is judged.
void WindowManager::Start(const std::string &display, const std::vector<std::string> &argv) {
    pid_ = SpawnDesktop(argv, home_.Path(), "wm.log", display);
    Display *dpy = XOpenDisplay(display.c_str());
    if (!dpy)
        throw std::runtime_error("cannot open " + display);
    bool ready = false;
    auto deadline = Clock::now() + 30s;
    while (!ready && Clock::now() < deadline) {
        ready = Redirected(dpy) && (!Ewmh(name_) || NamesCheckWindow(dpy));
        if (!ready)
            std::this_thread::sleep_for(20ms);
    }
    // openbox names itself before it manages windows, and leaves a window mapped
    // in between unmapped for good: ready means a probe window got mapped, and a
    // probe that does not within a second is replaced.
    bool managing = false;
    while (ready && !managing && Clock::now() < deadline) {
        Window probe = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
        XSizeHints size{};
        size.flags = USPosition | USSize; // twm would have the user place it
        size.width = size.height = 10;
        XSetWMNormalHints(dpy, probe, &size);
        XMapWindow(dpy, probe);
        // After the sync the server has handled the map request, which it passes to the manager as
        // a redirected event. When the manager acts on it is open, hence the loop.
        XSync(dpy, False);
        auto retry = Clock::now() + 1s;
        while (!managing && Clock::now() < retry) {
            XWindowAttributes a;
            managing = XGetWindowAttributes(dpy, probe, &a) && a.map_state == IsViewable;
            if (!managing)
                std::this_thread::sleep_for(20ms);
        }
        // The probe goes whether it was mapped or not, so that no stray window is left among those
        // the tests search, and none takes part in the next try.
        XDestroyWindow(dpy, probe);
        XSync(dpy, False);
    }
    ready = ready && managing;
    XCloseDisplay(dpy);
    // The manager's output went into wm.log and not to the terminal, so the exception carries the
    // text along; it is usually the only clue why a manager refused to start.
    if (!ready) {
        Terminate(pid_, true);
        std::ifstream f(home_.Path() + "/wm.log");
        std::stringstream ss;
        ss << f.rdbuf();
        throw std::runtime_error(name_ + " did not take over the screen:\n" + ss.str());
    }
}

WindowManager::~WindowManager() {
    Terminate(pid_, true);
}

// An empty list means that this manager has no session to join, which RunInSession relies on.
// shell.sh writes the bus address before it creates the ready file, so the address is there once
// the constructor has returned.
std::vector<std::pair<std::string, std::string>> WindowManager::SessionVars() const {
    if (name_ != "gnome_shell")
        return {};
    std::ifstream f(home_.Path() + "/run/session-bus");
    std::string bus;
    std::getline(f, bus);
    const std::string home = home_.Path();
    // As SpawnDesktop gave them to the shell and its bus, whose dconf service writes there.
    return {{"DBUS_SESSION_BUS_ADDRESS", bus}, {"HOME", home},
            {"XDG_CONFIG_HOME", home},         {"XDG_CACHE_HOME", home},
            {"XDG_DATA_HOME", home},           {"XDG_RUNTIME_DIR", home + "/run"},
            {"XDG_CURRENT_DESKTOP", "GNOME"}};
}

// -1 stands for a manager without a session as well as for a tool that did not exit normally.
// DISPLAY is removed, so the tool can reach the session's bus but not the display the tests were
// started on.
int WindowManager::RunInSession(const std::vector<std::string> &argv, std::string *out) const {
    auto vars = SessionVars();
    if (vars.empty())
        return -1;
    return RunCapturing(argv, MergedEnv(vars, {"DISPLAY"}), out);
}

// The first window of that class decides. An empty result covers both no such window and a window
// that the shell ties to no application.
std::string AppOf(const std::vector<ShellWindow> &windows, const std::string &wmClass) {
    for (const ShellWindow &w : windows)
        if (w.wmClass == wmClass)
            return w.appId;
    return "";
}

// An empty list can mean no windows, a query that failed or took over 5 seconds, or a manager
// other than GNOME Shell.
std::vector<ShellWindow> WindowManager::ShellWindows() const {
    std::string out;
    if (RunInSession({"timeout", "5", "/usr/bin/python3", "-c", kGnomeShellWindows}, &out) != 0)
        return {};
    return ParseShellWindows(out);
}

int RunTool(const std::vector<std::string> &argv, const std::string &display) {
    return RunCapturing(argv, MergedEnv({{"DISPLAY", display}}, {}), nullptr);
}

// Lays equal monitors side by side. With 1920 by 1080 and two of them, each is 960 pixels and 960
// * 254 / 960 = 254 mm wide, and the second gets the geometry 960/254x1080/285+960+0. Division
// rounds down, so 1000 pixels in three parts leave one column in no monitor. The count has to be
// at least 1.
bool SplitIntoMonitors(const XServer &server, int count) {
    int width = server.Width() / count;
    for (int i = 0; i < count; ++i) {
        // Size in pixels and millimetres (96 dpi), then the position; no output behind it.
        std::string geometry = std::to_string(width) + "/" + std::to_string(width * 254 / 960) +
                               "x" + std::to_string(server.Height()) + "/" +
                               std::to_string(server.Height() * 254 / 960) + "+" +
                               std::to_string(i * width) + "+0";
        // The numbered names matter beyond this call: UnplugLastMonitor deletes the monitor by the
        // same name.
        if (RunTool({"xrandr", "--setmonitor", "orv-test-" + std::to_string(i), geometry, "none"},
                    server.Name()) != 0)
            return false;
    }
    return true;
}

namespace {

// A mode line of that size at 60 Hz on the server's one output; its name.
std::string AddMode(const XServer &server, int width, int height) {
    // After the name come the pixel clock in MHz and two rising rows of timings: visible size,
    // sync start, sync end and total. For 800 by 600 that is 800 * 600 * 60 / 1000000 = 28.8, then
    // 800 848 880 960 and 600 603 608 630.
    std::string mode = std::to_string(width) + "x" + std::to_string(height) + "_orv";
    // Xvfb takes any timings.
    std::vector<std::string> newMode{"xrandr",
                                     "--newmode",
                                     mode,
                                     std::to_string(width * height * 60 / 1000000.0),
                                     std::to_string(width),
                                     std::to_string(width + 48),
                                     std::to_string(width + 80),
                                     std::to_string(width + 160),
                                     std::to_string(height),
                                     std::to_string(height + 3),
                                     std::to_string(height + 8),
                                     std::to_string(height + 30)};
    // Two steps in a fixed order: the mode has to exist on the server before it can be attached to
    // the output, which Xvfb calls "screen". An empty name tells the caller that one of them
    // failed.
    if (RunTool(newMode, server.Name()) != 0 ||
        RunTool({"xrandr", "--addmode", "screen", mode}, server.Name()) != 0)
        return "";
    return mode;
}

} // namespace

// The count has to be the one given to SplitIntoMonitors, and at least 2 so that some screen
// remains. With 1920 pixels and three monitors the new width is 1920 / 3 * 2 = 1280, and
// orv-test-2 is the one that goes.
bool UnplugLastMonitor(const XServer &server, int count) {
    int width = server.Width() / count * (count - 1), height = server.Height();
    std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (RunTool({"xrandr", "--delmonitor", "orv-test-" + std::to_string(count - 1)},
                server.Name()) != 0)
        return false;
    // The monitor was only a named area, so deleting it leaves the screen as large as before. A
    // smaller mode together with a smaller framebuffer makes the area itself disappear.
    std::string mode = AddMode(server, width, height);
    return !mode.empty() && RunTool({"xrandr", "--output", "screen", "--mode", mode, "--fb", size},
                                    server.Name()) == 0;
}

// Unlike UnplugLastMonitor this keeps the framebuffer at its full size, so windows can still lie
// in a region that no monitor shows. For x = 400, width 800 and height 600 the monitor becomes
// 800/211x600/158+400+0.
bool ShowOnlyPart(const XServer &server, int x, int width) {
    std::string mode = AddMode(server, width, server.Height());
    if (mode.empty() ||
        RunTool({"xrandr", "--output", "screen", "--mode", mode, "--fb",
                 std::to_string(server.Width()) + "x" + std::to_string(server.Height())},
                server.Name()) != 0)
        return false;
    if (x == 0)
        return true;
    // Xvfb keeps its output at the origin; a monitor named for it can stand elsewhere.
    std::string geometry = std::to_string(width) + "/" + std::to_string(width * 254 / 960) + "x" +
                           std::to_string(server.Height()) + "/" +
                           std::to_string(server.Height() * 254 / 960) + "+" + std::to_string(x) +
                           "+0";
    return RunTool({"xrandr", "--setmonitor", "orv-test-part", geometry, "screen"},
                   server.Name()) == 0;
}

WestonXwayland::WestonXwayland(const XServer &host) {
    // The folder serves as XDG_RUNTIME_DIR, which programs expect to be open to its owner alone.
    chmod(runtime_.Path().c_str(), 0700);
    std::string log = runtime_.Path() + "/weston.log";
    int null = DevNull(O_RDWR);
    auto vars = PrivateHome(runtime_.Path());
    vars.insert(vars.end(), {{"DISPLAY", host.Name()}, {"XDG_RUNTIME_DIR", runtime_.Path()}});
    // Weston runs as a window on the host display, so the backend is named outright and variables
    // that point to another compositor are taken away. An idle time of 0 switches off the timeout
    // that would blank its screen during a long test.
    pid_ =
        Spawn({"weston", "--backend=x11-backend.so", "--xwayland", "--socket=wayland-orv",
               "--idle-time=0", "--width=" + std::to_string(host.Width()),
               "--height=" + std::to_string(host.Height()), "--log=" + log},
              MergedEnv(vars, {"WAYLAND_DISPLAY", "WAYLAND_SOCKET"}), null, null, null, -1, true);
    close(null);
    // Weston chooses the X display number itself, and its log is where that number is announced.
    const std::string marker = "xserver listening on display ";
    std::string line = AwaitLogLine(log, marker, pid_, 30s);
    if (line.empty()) {
        Terminate(pid_, true);
        throw std::runtime_error("weston did not offer an X display");
    }
    // What follows the marker is the display name, such as ":1". Whitespace at its end is trimmed
    // because XOpenDisplay takes the name as it stands. The cast is needed since isspace is
    // undefined for negative char values.
    name_ = line.substr(line.find(marker) + marker.size());
    while (!name_.empty() && isspace(static_cast<unsigned char>(name_.back())))
        name_.pop_back();
}

WestonXwayland::~WestonXwayland() {
    Terminate(pid_, true);
}

GnomeShellWayland::GnomeShellWayland(int width, int height) {
    // Launch overwrites XAUTHORITY for the whole process, so the old value is kept for the
    // destructor. A flag of its own tells a variable that was unset from one that was empty.
    if (const char *a = getenv("XAUTHORITY")) {
        hadAuthority_ = true;
        previousAuthority_ = a;
    }
    // GNOME Shell 43 now and then deadlocks in a child it forks while starting
    // (a script callback between fork and exec), and XWayland then takes no
    // client: another start gets past it (under a loaded machine, now and
    // then only the third).
    std::string why;
    // Each failed attempt is ended before the next one starts, as all of them use the same home
    // folder and the same socket name. Only the reason of the last failure reaches the exception.
    for (int attempt = 0; attempt < 3; ++attempt) {
        why = Launch(width, height);
        if (why.empty())
            return;
        Terminate(pid_, true);
    }
    throw std::runtime_error(why);
}

// Returns an empty string on success and the reason otherwise, and leaves ending the process to
// the constructor. The order is forced: the log gives the display name, the runtime folder the
// authority file, both are needed to connect, and only then is it worth waiting for the overview
// to close.
std::string GnomeShellWayland::Launch(int width, int height) {
    std::string runtime = home_.Path() + "/run";
    std::string ready = runtime + "/ready";
    unlink(ready.c_str());
    std::string logind = home_.Write("logind.sh", kLogindSessionScript);
    std::string script = home_.Write("shell.sh", kGnomeShellScript);
    std::string log = home_.Path() + "/shell.log";
    InstallDesktopEntries(home_.Path());
    // No display is passed on, so DISPLAY stays removed and the headless shell has nothing but its
    // virtual monitor, sized as the caller asked.
    pid_ = SpawnDesktop({"dbus-run-session", "--", "sh", logind, "sh", script, "gnome-shell",
                         "--wayland", "--headless", "--virtual-monitor",
                         std::to_string(width) + "x" + std::to_string(height),
                         "--wayland-display=wayland-orv", "--sm-disable"},
                        home_.Path(), "shell.log");
    const std::string marker = "Using public X11 display ";
    std::string line = AwaitLogLine(log, marker, pid_, 60s);
    if (line.empty()) {
        std::ifstream f(log);
        std::stringstream ss;
        ss << f.rdbuf();
        return "gnome-shell offered no X display:\n" + ss.str().substr(0, 4000);
    }
    // The log line goes on after the name, so from ":1, and more text" the second cut, at the
    // first comma, blank or line feed, leaves ":1".
    name_ = line.substr(line.find(marker) + marker.size());
    name_ = name_.substr(0, name_.find_first_of(", \n"));
    std::string authority;
    // XWayland admits only clients that hold its cookie, and the name of that file is known only
    // by its beginning. The search goes on for 100 rounds of 50 ms, about 5 seconds. If nothing
    // turns up the variable is set to an empty string, and the xdpyinfo check below decides.
    for (int i = 0; i < 100 && authority.empty(); ++i) {
        if (DIR *d = opendir(runtime.c_str())) {
            while (dirent *e = readdir(d))
                if (std::string(e->d_name).rfind(".mutter-Xwaylandauth.", 0) == 0)
                    authority = runtime + "/" + e->d_name;
            closedir(d);
        }
        if (authority.empty())
            std::this_thread::sleep_for(50ms);
    }
    // Set in this process and not just for a child, because the tests' own Xlib connections to the
    // shell need the cookie too.
    setenv("XAUTHORITY", authority.c_str(), 1);
    // Ready once XWayland takes a client, which the shell starts it for; asked
    // from a tool with a time limit, as the connection can hang.
    auto deadline = Clock::now() + 20s;
    bool answers = false;
    while (!answers && Clock::now() < deadline) {
        answers = RunTool({"timeout", "5", "xdpyinfo"}, name_) == 0;
        if (!answers)
            std::this_thread::sleep_for(100ms);
    }
    if (!answers)
        return "XWayland of gnome-shell took no client on " + name_;
    // The overview gets what is left of the same 20 seconds that the wait for XWayland has been
    // using.
    while (access(ready.c_str(), F_OK) != 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    if (access(ready.c_str(), F_OK) != 0)
        return "gnome-shell did not leave its overview";
    return "";
}

// The address is read from the file at each call, so it belongs to the attempt that succeeded and
// not to an earlier bus in the same home.
int GnomeShellWayland::RunOnBus(const std::vector<std::string> &argv, std::string *out) {
    std::ifstream f(home_.Path() + "/run/session-bus");
    std::string bus;
    std::getline(f, bus);
    return RunCapturing(argv, MergedEnv({{"DBUS_SESSION_BUS_ADDRESS", bus}}, {}), out);
}

// The shell writes the picture in its own process, and the script only passes the file name on.
// True means that the shell itself reported success within 10 seconds.
bool GnomeShellWayland::Screenshot(const std::string &file) {
    return RunOnBus({"timeout", "10", "/usr/bin/python3", "-c", kGnomeShellScreenshot, file}) == 0;
}

std::vector<ShellWindow> GnomeShellWayland::ShellWindows() {
    std::string out;
    if (RunOnBus({"timeout", "5", "/usr/bin/python3", "-c", kGnomeShellWindows}, &out) != 0)
        return {};
    return ParseShellWindows(out);
}

// Empty when no window has the keyboard, when the focused one has no class and when the query
// failed.
std::string GnomeShellWayland::FocusedClass() {
    for (const ShellWindow &w : ShellWindows())
        if (w.focused)
            return w.wmClass;
    return "";
}

GnomeShellWayland::~GnomeShellWayland() {
    // The shell has to be gone before its leftover mount is detached, and both happen before home_
    // is destroyed, since members go only after this body.
    Terminate(pid_, true);
    // A GTK program of the person's starts the portals, and the document
    // portal's FUSE mount in the runtime folder outlives it for a moment.
    RunTool({"fusermount3", "-u", "-z", home_.Path() + "/run/doc"}, "");
    // Puts the environment back as the constructor found it, so that a later test in the same
    // process does not present this shell's cookie to another server.
    if (hadAuthority_)
        setenv("XAUTHORITY", previousAuthority_.c_str(), 1);
    else
        unsetenv("XAUTHORITY");
}

// A Wayland session started in home: its bus, runtime folder and display.
static std::vector<std::pair<std::string, std::string>> WaylandSession(const std::string &home) {
    std::ifstream f(home + "/run/session-bus");
    std::string bus;
    std::getline(f, bus);
    // The order matters: NativePerson takes the home folder from the second entry, so
    // XDG_RUNTIME_DIR has to stay there and its value has to end in one folder below the home.
    return {{"DBUS_SESSION_BUS_ADDRESS", bus},
            {"XDG_RUNTIME_DIR", home + "/run"},
            {"WAYLAND_DISPLAY", "wayland-orv"},
            {"XDG_SESSION_TYPE", "wayland"}};
}

std::vector<std::pair<std::string, std::string>> GnomeShellWayland::SessionEnvironment() const {
    return WaylandSession(home_.Path());
}

NativePerson::NativePerson(const std::vector<std::pair<std::string, std::string>> &session) {
    // Expects the list as WaylandSession builds it. The home is the runtime folder without its
    // last part, so /tmp/h/run gives /tmp/h.
    auto vars = session;
    // The shell's home is the person's: GTK keeps its files there.
    std::string home = vars[1].second.substr(0, vars[1].second.rfind('/'));
    // GTK is held to Wayland in two ways, by naming the backend here and by removing DISPLAY and
    // XAUTHORITY below, so the program cannot slip onto XWayland unnoticed.
    vars.insert(vars.end(), {{"GDK_BACKEND", "wayland"},
                             {"NO_AT_BRIDGE", "1"},
                             {"HOME", home},
                             {"XDG_CONFIG_HOME", home},
                             {"XDG_CACHE_HOME", home},
                             {"XDG_DATA_HOME", home}});
    // Two pipes carry a protocol of text lines: commands go to the script's input, and events and
    // answers come from its output. Its error output is shown only when ORV_TEST_PERSON_VERBOSE is
    // set.
    int toChild[2], fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipes for the person's program");
    int null = DevNull(O_RDWR);
    pid_ = Spawn({"/usr/bin/python3", ORV_SUPPORT_DIR "/wayland_person.py"},
                 MergedEnv(vars, {"DISPLAY", "XAUTHORITY"}), toChild[0], fromChild[1],
                 getenv("ORV_TEST_PERSON_VERBOSE") ? 2 : null);
    close(null);
    // The child's ends are closed on our side. With the write end still open here, ReadLine would
    // not see end of file when the script dies.
    close(toChild[0]);
    close(fromChild[1]);
    in_ = toChild[1];
    out_ = fromChild[0];
    std::string ready = Await("ready", 30s);
    if (ready.empty()) {
        Terminate(pid_);
        throw std::runtime_error("the person's GTK program did not start on the compositor");
    }
    // Await matches a prefix, so a longer line that begins with "ready" also counts as started.
    // Only the bare word sets input_, which keeps the two kinds of start apart.
    input_ = ready == "ready";
}

NativePerson::~NativePerson() {
    // The request has to go out while the pipe is open. Closing it then shows the script end of
    // file, and Terminate deals with a process that is still there.
    Send("quit");
    close(in_);
    close(out_);
    Terminate(pid_);
}

// The result of write is not used: SIGPIPE is ignored in this process, so a script that has gone
// causes just a failed write, and the wait that follows reports it by coming back empty.
void NativePerson::Send(const std::string &command) {
    std::string line = command + "\n";
    ssize_t n = write(in_, line.data(), line.size());
    (void)n;
}

// Hands out one line at a time and keeps the rest: "active 1", line feed, "ty" gives "active 1"
// and leaves "ty" for the next call. Each line goes through Note before it is returned, so the
// state flags stay right even for lines that the caller throws away.
bool NativePerson::ReadLine(std::string &line, std::chrono::milliseconds bound) {
    auto deadline = Clock::now() + bound;
    for (;;) {
        // The buffer is looked at before the clock, so a bound of zero or less still yields a line
        // that has already arrived.
        std::size_t end = buffer_.find('\n');
        if (end != std::string::npos) {
            line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            Note(line);
            return true;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{out_, POLLIN, 0};
        // A timeout and an interrupted poll are treated alike, and the check at the top of the
        // loop decides whether time is left.
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char chunk[4096];
        ssize_t n = read(out_, chunk, sizeof chunk);
        // End of file or an error: the script will say nothing more, so the result is false before
        // the bound is up.
        if (n <= 0)
            return false;
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

// Follows the state from the script's event lines. Adding the old flag counts a loss only when
// there was something to lose: "active 1" followed by two lines "active 0" raises keyboardLosses_
// by 1, and an "active 0" at the very start adds nothing.
void NativePerson::Note(const std::string &line) {
    if (line == "active 1") {
        active_ = true;
    } else if (line == "active 0") {
        keyboardLosses_ += active_;
        active_ = false;
    } else if (line == "fullscreen 1") {
        fullScreen_ = true;
    } else if (line == "fullscreen 0") {
        fullScreenLosses_ += fullScreen_;
        fullScreen_ = false;
    }
}

// Lines with another beginning are consumed and lost, apart from what Note keeps of them, so
// answers have to be awaited in the order in which the script sends them. An empty string means
// the bound passed or the script has gone.
std::string NativePerson::Await(const std::string &prefix, std::chrono::milliseconds bound) {
    auto deadline = Clock::now() + bound;
    std::string line;
    while (ReadLine(line,
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())))
        if (line.rfind(prefix, 0) == 0)
            return line;
    return "";
}

// The condition is asked first, so a state that already holds returns at once. Reading goes in
// slices of at most 100 ms, so it is asked again even when no line arrives. Without a condition
// this merely keeps the flags up to date for the whole bound and returns false.
bool NativePerson::Follow(std::chrono::milliseconds bound, const std::function<bool()> &done) {
    auto deadline = Clock::now() + bound;
    std::string line;
    for (;;) {
        if (done && done())
            return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        ReadLine(line, std::min(left, std::chrono::milliseconds(100)));
    }
}

bool NativePerson::TakeKeyboard() {
    // A mutter virtual keyboard drops its very first keys while it comes up.
    Press("Shift_L");
    Send("click");
    return Follow(10s, [this] { return active_; });
}

// A command is one line, so line feeds in the text travel as a backslash and an n: the text a,
// line feed, b at 50 ms with no pause is sent as type 50 0 a\nb. The call returns at the answer
// "typing", while keys are still on their way, so that the test can act in between. FinishTyping
// waits for the end.
bool NativePerson::StartTyping(const std::string &text, std::chrono::milliseconds interval,
                               std::chrono::milliseconds pause) {
    std::string escaped;
    for (char c : text)
        escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
    Send("type " + std::to_string(interval.count()) + " " + std::to_string(pause.count()) + " " +
         escaped);
    return !Await("typing", 10s).empty();
}

bool NativePerson::FinishTyping(std::chrono::seconds bound) {
    return !Await("typed", bound).empty();
}

void NativePerson::Press(const std::string &keysymName) {
    Send("key " + keysymName);
}

// True once the script has reported the wanted state, not when the command went out. A window that
// is already in that state returns without waiting.
bool NativePerson::SetFullScreen(bool on) {
    Send(on ? "fullscreen" : "unfullscreen");
    return Follow(10s, [this, on] { return fullScreen_ == on; });
}

// Takes everything after "keys=", which is 5 characters long, and splits it at the commas: an
// answer ending in keys=a,space,b gives a, space and b. The field therefore has to be the last one
// on its line. No answer and no keys both give an empty list.
std::vector<std::string> NativePerson::Keys() {
    Send("state");
    std::string line = Await("state ", 10s);
    std::vector<std::string> keys;
    std::size_t at = line.find("keys=");
    if (at == std::string::npos)
        return keys;
    std::stringstream list(line.substr(at + 5));
    std::string key;
    while (std::getline(list, key, ','))
        keys.push_back(key);
    return keys;
}

// The list to compare Keys with: "a b" and a line feed give a, space, b, Return. Other characters
// are taken as their own names, which holds for letters and digits but not for punctuation, whose
// keysyms are called comma and the like. Typist::Keysyms applies the same mapping.
std::vector<std::string> NativePerson::KeysOf(const std::string &text) {
    std::vector<std::string> keys;
    for (char c : text)
        keys.push_back(c == ' ' ? "space" : c == '\n' ? "Return" : std::string(1, c));
    return keys;
}

KWinWayland::KWinWayland(int width, int height, const XServer *host) {
    // KWin runs from a private copy. A copy made through streams takes over the contents only, not
    // the mode bits or file capabilities of the installed program, so it has to be made executable
    // afterwards.
    std::string binary = home_.Path() + "/kwin_wayland";
    {
        // The inner block closes the output stream before the copy is run, since Linux refuses to
        // execute a file that is still open for writing.
        std::ifstream in("/usr/bin/kwin_wayland", std::ios::binary);
        std::ofstream out(binary, std::ios::binary);
        out << in.rdbuf();
        if (!in || !out)
            throw std::runtime_error("kwin_wayland is not installed");
    }
    chmod(binary.c_str(), 0755);
    // The session script writes the name to display.new and then renames it. A rename happens in
    // one step, so the polling loop below finds either no file or a complete name. The bus address
    // is written before that, so it is there as soon as the name is.
    std::string displayFile = home_.Path() + "/display";
    // The session program: says which display KWin gave it, then waits.
    std::string session = home_.Write(
        "session.sh", "#!/bin/sh\necho \"$DBUS_SESSION_BUS_ADDRESS\" > '" + home_.Path() +
                          "/run/session-bus'\necho \"$DISPLAY\" > '" + displayFile + ".new'\nmv '" +
                          displayFile + ".new' '" + displayFile + "'\nexec sleep 100000\n");
    chmod(session.c_str(), 0755);
    std::string log = home_.Path() + "/kwin.log";
    std::vector<std::string> argv{"dbus-run-session", "--", binary};
    if (host) {
        argv.insert(argv.end(), {"--x11-display", host->Name()});
    } else {
        argv.push_back("--virtual");
    }
    // KWin starts the script as its session and ends when the script does, which is why the script
    // finishes with a very long sleep.
    argv.insert(argv.end(),
                {"--xwayland", "--width", std::to_string(width), "--height", std::to_string(height),
                 "--socket", "wayland-orv", "--exit-with-session", session});
    pid_ = SpawnDesktop(argv, home_.Path(), "kwin.log");
    auto deadline = Clock::now() + 60s;
    while (name_.empty() && Clock::now() < deadline) {
        std::ifstream f(displayFile);
        std::getline(f, name_);
        if (name_.empty()) {
            // KWin has exited, so no name will come. Leaving the loop with an empty name leads to
            // the error below, which quotes the log.
            if (waitpid(pid_, nullptr, WNOHANG) == pid_)
                break;
            std::this_thread::sleep_for(50ms);
        }
    }
    // A name in the file does not yet prove that XWayland takes clients, so one connection is
    // opened and closed again as a test.
    Display *dpy = name_.empty() ? nullptr : XOpenDisplay(name_.c_str());
    if (!dpy) {
        Terminate(pid_, true);
        std::ifstream f(log);
        std::stringstream ss;
        ss << f.rdbuf();
        throw std::runtime_error("kwin_wayland offered no X display:\n" + ss.str().substr(0, 4000));
    }
    XCloseDisplay(dpy);
}

std::vector<std::pair<std::string, std::string>> KWinWayland::SessionEnvironment() const {
    return WaylandSession(home_.Path());
}

KWinWayland::~KWinWayland() {
    Terminate(pid_, true);
    // As GnomeShellWayland's: a native program of the person's starts the portals.
    RunTool({"fusermount3", "-u", "-z", home_.Path() + "/run/doc"}, "");
}

// Made for failure messages: each byte of the output stays visible, so ok and a line feed print as
// ok\n and a byte 255 as \xff. Reading it as unsigned char keeps bytes from 128 up out of the
// negative range. Signal, timeout and error text appear only when there is something to say, the
// last cut at 4000 bytes.
std::ostream &operator<<(std::ostream &os, const Outcome &o) {
    os << "stdout=\"";
    for (unsigned char c : o.out) {
        if (c == '\n')
            os << "\\n";
        else if (c < 32 || c >= 127)
            os << "\\x" << std::hex << int(c) << std::dec;
        else
            os << c;
    }
    os << "\" status=" << o.status;
    if (o.signal)
        os << " signal=" << o.signal;
    if (o.timedOut)
        os << " (killed after the bound)";
    if (!o.err.empty())
        os << "\nstderr:\n" << o.err.substr(0, 4000);
    return os;
}

namespace {

// The sanitizer build's program gets full stacks, so that the toolkit frames
// named in the suppressions are seen, and the suppressions themselves.
std::vector<std::pair<std::string, std::string>> SanitizerVars() {
    std::vector<std::pair<std::string, std::string>> vars;
#ifdef ORVUI_ASAN_OPTIONS
    vars.push_back({"ASAN_OPTIONS", ORVUI_ASAN_OPTIONS});
#endif
#ifdef ORVUI_LSAN_OPTIONS
    vars.push_back({"LSAN_OPTIONS", ORVUI_LSAN_OPTIONS});
#endif
    return vars;
}

// Locale and display come from the test alone.
std::vector<std::string> AgentEnvironment(const RunOptions &o) {
    // Builds the environment in layers. The sanitizer settings come first, a variable of the test
    // replaces an entry of the same name instead of standing beside it, and the display and the
    // locale from the options come last.
    auto vars = SanitizerVars();
    for (const auto &kv : o.vars) {
        auto same = [&](const auto &v) { return v.first == kv.first; };
        vars.erase(std::remove_if(vars.begin(), vars.end(), same), vars.end());
        vars.push_back(kv);
    }
    std::vector<std::string> remove{"DISPLAY",  "LANG",        "LANGUAGE",  "LC_ALL",
                                    "LC_CTYPE", "LC_MESSAGES", "XAUTHORITY"};
    if (!o.display.empty())
        vars.push_back({"DISPLAY", o.display});
    vars.push_back({"LC_ALL", o.locale});
    return MergedEnv(vars, remove);
}

} // namespace

// Sends a complete request and closes the program's input, so the program reads it to end of file.
// The surrounding locale stays in force here, unlike with RunOptions. An empty display means that
// DISPLAY is removed, not left as it was.
Program::Program(const std::string &request, const Env &env) {
    std::vector<std::pair<std::string, std::string>> vars;
#ifdef ORVUI_LSAN_OPTIONS
    vars.push_back({"LSAN_OPTIONS", ORVUI_LSAN_OPTIONS});
#endif
    vars.insert(vars.end(), env.vars.begin(), env.vars.end());
    std::vector<std::string> remove;
    if (env.display.empty())
        remove.push_back("DISPLAY");
    else
        vars.push_back({"DISPLAY", env.display});
    Launch(MergedEnv(vars, remove), false);
    // Blocking, so that the whole request goes in before stdin closes.
    fcntl(inFd_, F_SETFL, 0);
    // A write may take only part of a large request, so the position is kept and the rest is sent
    // in the next round.
    size_t done = 0;
    while (done < request.size()) {
        ssize_t n = write(inFd_, request.data() + done, request.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // the program stopped reading: that is its answer
        done += static_cast<size_t>(n);
    }
    CloseStdin();
}

// Leaves the program's input open: the test feeds it piece by piece with Write and ends it with
// CloseStdin.
Program::Program(const RunOptions &options) {
    Launch(AgentEnvironment(options), options.asNobody);
}

// Input and output are pipes, while error output goes to a temporary file. However much the
// program or a sanitizer writes there, it cannot block on it, and nobody has to read it before the
// end.
void Program::Launch(const std::vector<std::string> &env, bool asNobody) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    char tmpl[] = "/tmp/orvui-stderr-XXXXXX";
    int err = mkostemp(tmpl, O_CLOEXEC);
    if (err < 0)
        throw std::runtime_error("mkostemp failed");
    errPath_ = tmpl;
    // Only root can change its identity, so for any other user the flag has no effect and the
    // program runs as the user of the tests.
    bool dropRights = asNobody && geteuid() == 0;
    if (dropRights && fchown(err, 65534, 65534) != 0)
        throw std::runtime_error("fchown failed");
    // The pointer array is built before the fork, so the child has no memory to allocate. With
    // other threads about, such as a Typist's, the allocator's lock could be held at the moment of
    // the fork and would then stay locked in the child.
    std::vector<char *> envp;
    for (auto &e : env)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    started_ = Clock::now();
    pid_ = fork();
    if (pid_ == 0) {
        // The copies made by dup2 do not carry the close-on-exec flag and survive into the
        // program, while the original descriptors, opened with O_CLOEXEC, vanish at execve.
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err, 2);
        // An ignored signal stays ignored across execve, so what ProcessSetup arranged for the
        // tests has to be undone for the program.
        signal(SIGPIPE, SIG_DFL);
        // Groups go first and the user last, because after setuid the process no longer has the
        // right to change the other two. A failure ends the child with 126 and a failed execve
        // with 127, and both turn up as the status in Outcome.
        if (dropRights && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(126);
        char *argv[] = {const_cast<char *>(ProgramPath()), nullptr};
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    // The child's ends are closed here. As long as the write end were open in this process, outFd_
    // would not reach end of file when the program exits.
    close(in[0]);
    close(out[1]);
    close(err);
    inFd_ = in[1];
    outFd_ = out[0];
    // Write and Drain take turns on the two pipes, so neither may block. The flag belongs to one
    // end of a pipe, so the program's own ends keep their normal blocking behaviour.
    fcntl(inFd_, F_SETFL, O_NONBLOCK);
    fcntl(outFd_, F_SETFL, O_NONBLOCK);
}

Program::~Program() {
    // A program that has been collected must not be signalled again, since its number may belong
    // to another process by then. exited_ keeps the two cases apart.
    if (!exited_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    CloseStdin();
    CloseStdout();
    unlink(errPath_.c_str());
}

// Takes turns between writing and draining. A program that answers while it reads would otherwise
// fill its output pipe, stop reading and leave both sides stuck. True means that all bytes went
// in, not that the program has read them.
bool Program::Write(const std::string &bytes, std::chrono::milliseconds bound) {
    auto deadline = Clock::now() + bound;
    size_t done = 0;
    while (done < bytes.size() && inFd_ >= 0) {
        ssize_t n =
            write(inFd_, bytes.data() + done, std::min<size_t>(bytes.size() - done, 1 << 20));
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false; // the program closed its end, usually by exiting
        // The bound matters only when the pipe takes nothing. As long as bytes keep going in, the
        // loop goes on past it.
        if (Clock::now() > deadline)
            return false;
        Drain(0);
        pollfd p{inFd_, POLLOUT, 0};
        poll(&p, 1, 50);
    }
    return done == bytes.size();
}

// Setting the descriptor to -1 makes a second call, and the one in the destructor, harmless: the
// number may have been given to another file in the meantime.
void Program::CloseStdin() {
    if (inFd_ >= 0)
        close(inFd_);
    inFd_ = -1;
}

// eof_ is set as well, so Drain and Finish do not wait for output that can no longer be read. The
// program finds a broken pipe at its next write.
void Program::CloseStdout() {
    if (outFd_ >= 0)
        close(outFd_);
    outFd_ = -1;
    eof_ = true;
}

// The exit status can be collected only once, so exited_ guards against a second waitpid, which
// would fail. With block false this is a mere look.
void Program::Reap(bool block) {
    if (exited_)
        return;
    if (waitpid(pid_, &waitStatus_, block ? 0 : WNOHANG) == pid_)
        exited_ = true;
}

// Waits up to timeoutMs for the first bytes and then takes everything that is there until a read
// would block. Output only moves into out_ here, so each method that waits for the program has to
// come through this one.
void Program::Drain(int timeoutMs) {
    if (eof_ || outFd_ < 0) {
        // Nothing more can come; still keep a waiting caller from spinning.
        if (timeoutMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return;
    }
    pollfd p{outFd_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0)
        return;
    char buf[4096];
    for (;;) {
        ssize_t n = read(outFd_, buf, sizeof buf);
        if (n > 0) {
            // The moment of the first complete line is recorded once. If "ab" comes in one read
            // and "c" with a line feed in the next, the second read triggers it, and later lines
            // change nothing. Reap runs first so that exited_ tells whether the program was still
            // alive at that moment.
            bool hadLine = out_.find('\n') != std::string::npos;
            out_.append(buf, static_cast<size_t>(n));
            if (!hadLine && out_.find('\n') != std::string::npos) {
                Reap(false);
                lineBeforeExit_ = !exited_;
                lineAfter_ =
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started_);
            }
            continue;
        }
        // Only a result of 0 is the end of the stream. A negative one, normally EAGAIN, just means
        // that there is nothing more for now.
        if (n == 0)
            eof_ = true;
        break;
    }
}

bool Program::Running() {
    Reap(false);
    return !exited_;
}

const std::string &Program::OutputSoFar() {
    Drain(0);
    return out_;
}

// Waits for both the exit and the end of output, because either can come first: a program may
// close its output early, and text may still sit in the pipe after the exit. Elapsed time counts
// from Launch, not from this call.
Outcome Program::Finish(std::chrono::milliseconds bound) {
    Outcome o;
    auto deadline = Clock::now() + bound;
    while (Clock::now() < deadline) {
        Drain(50);
        Reap(false);
        if (exited_ && eof_)
            break;
        if (exited_)
            Drain(200), eof_ = true; // a grandchild could hold the pipe open
    }
    // Past the bound the program is killed, so the blocking Reap returns soon, and a last Drain
    // fetches what it had written. Such an outcome has timedOut set and, unless the program ended
    // in that very moment, signal 9.
    if (!exited_) {
        o.timedOut = true;
        kill(pid_, SIGKILL);
        Reap(true);
        Drain(0);
    }
    o.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started_);
    o.out = out_;
    o.lineBeforeExit = lineBeforeExit_;
    o.lineAfter = lineAfter_;
    if (WIFEXITED(waitStatus_))
        o.status = WEXITSTATUS(waitStatus_);
    else if (WIFSIGNALED(waitStatus_))
        o.signal = WTERMSIG(waitStatus_);
    // Read only after the program has ended, when its error text is complete. The file itself
    // stays until the destructor removes it.
    std::ifstream f(errPath_);
    std::stringstream ss;
    ss << f.rdbuf();
    o.err = ss.str();
    return o;
}

// An exit counts as breaking the silence, even without output. The look after the loop catches
// what happened during the last 50 ms of sleep.
bool StaysSilent(Program &p, std::chrono::milliseconds time) {
    auto end = Clock::now() + time;
    while (Clock::now() < end) {
        if (!p.OutputSoFar().empty() || !p.Running())
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return p.OutputSoFar().empty() && p.Running();
}

XClient::XClient(const std::string &display) {
    dpy_ = XOpenDisplay(display.c_str());
    if (!dpy_)
        throw std::runtime_error("cannot open display " + display);
    int ev, er, maj, min;
    // Checked once here because the pointer and key methods all rest on XTEST, which lets a client
    // produce input that looks to programs like that of real devices.
    if (!XTestQueryExtension(dpy_, &ev, &er, &maj, &min))
        throw std::runtime_error("no XTEST on " + display);
}

XClient::~XClient() {
    Close();
}

// The server destroys the windows that were created over this connection, among them those of
// OpenBusyWindow. Clearing dpy_ lets the destructor call this again without effect.
void XClient::Close() {
    if (dpy_)
        XCloseDisplay(dpy_);
    dpy_ = nullptr;
}

// The strings are captured by value, so the result may outlive the arguments. Session::Main uses
// the second argument to leave out the window named ORVagentPreview, which Preview finds by that
// name.
XClient::Match XClient::ByClass(const std::string &cls, const std::string &notName) {
    return [cls, notName](const ClassHint &h) {
        return h.cls == cls && (notName.empty() || h.name != notName);
    };
}

XClient::Match XClient::ByName(const std::string &name) {
    return [name](const ClassHint &h) { return h.name == name; };
}

// Searches the window tree depth first, because a window manager may have put a client inside
// frames of its own. A match ends its branch whether it is viewable or not. AwaitCreated passes
// false at the end to see windows that are not mapped yet.
void XClient::Walk(Window w, const Match &match, std::vector<Window> &found, bool viewableOnly) {
    XClassHint hint{};
    if (XGetClassHint(dpy_, w, &hint)) {
        ClassHint h{hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : ""};
        if (hint.res_name)
            XFree(hint.res_name);
        if (hint.res_class)
            XFree(hint.res_class);
        XWindowAttributes a;
        if (match(h)) {
            if (!viewableOnly || (XGetWindowAttributes(dpy_, w, &a) && a.map_state == IsViewable))
                found.push_back(w);
            return; // its own subwindows are no clients
        }
        // Some window managers (i3) name their frames too; the client is inside.
    }
    for (Window c : Children(w))
        Walk(c, match, found, viewableOnly);
}

// Reports the window as soon as it exists, mapped or not. Two or more matches count as not found,
// so the matcher has to be narrow enough. The result is set anew in each round and therefore holds
// the last look when the bound passes.
Window XClient::AwaitCreated(const Match &match, Program *alive, std::chrono::milliseconds bound) {
    Window found = None;
    WaitFor(
        [&] {
            std::vector<Window> all;
            Walk(DefaultRootWindow(dpy_), match, all, false);
            found = all.size() == 1 ? all[0] : None;
            return found != None;
        },
        bound, alive);
    return found;
}

std::vector<Window> XClient::FindClients(const Match &match) {
    std::vector<Window> found;
    Walk(DefaultRootWindow(dpy_), match, found);
    return found;
}

Window XClient::Root() {
    return DefaultRootWindow(dpy_);
}

// The order is that of XQueryTree, from the bottom of the stack to the top, which Widgets and
// IsAbove build on. A window that has gone gives an empty list, the same as one without children.
std::vector<Window> XClient::Children(Window w) {
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    std::vector<Window> out;
    if (XQueryTree(dpy_, w, &root, &parent, &kids, &n)) {
        out.assign(kids, kids + n);
        if (kids)
            XFree(kids);
    }
    return out;
}

// The shell has to hold exactly one child, the form. Anything else gives an empty list, which
// Await takes to mean that the window is not built yet.
std::vector<Window> XClient::Widgets(Window shell) {
    auto forms = Children(shell);
    if (forms.size() != 1)
        return {};
    // The toolkit realizes children last to first, so the stacking order is the reverse
    // of the creation order.
    auto kids = Children(forms[0]);
    return std::vector<Window>(kids.rbegin(), kids.rend());
}

// x and y are relative to the parent, which under most window managers is a frame. rootX and rootY
// come from translating the window's own origin, so they point inside the border and can be
// compared between windows. A window that has gone gives a default Geometry.
Geometry XClient::Geom(Window w) {
    Geometry g;
    Window root, child;
    int x, y;
    unsigned width, height, border, depth;
    if (!XGetGeometry(dpy_, w, &root, &x, &y, &width, &height, &border, &depth))
        return g;
    g.x = x;
    g.y = y;
    g.width = static_cast<int>(width);
    g.height = static_cast<int>(height);
    g.border = static_cast<int>(border);
    XTranslateCoordinates(dpy_, w, root, 0, 0, &g.rootX, &g.rootY, &child);
    return g;
}

std::string XClient::Title(Window w) {
    char *name = nullptr;
    std::string s;
    if (XFetchName(dpy_, w, &name) && name) {
        s = name;
        XFree(name);
    }
    return s;
}

// Empty unless the property is stored as UTF8_STRING in 8-bit items. The length is asked for in
// units of 4 bytes, so up to 256 KiB are read, and the count is used instead of a terminator,
// which keeps zero bytes.
std::string XClient::Utf8Property(Window w, const char *property) {
    Atom utf8 = XInternAtom(dpy_, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    std::string s;
    if (XGetWindowProperty(dpy_, w, XInternAtom(dpy_, property, False), 0, 1 << 16, False, utf8,
                           &type, &format, &count, &after, &data) == Success &&
        data && type == utf8 && format == 8)
        s.assign(reinterpret_cast<char *>(data), count);
    if (data)
        XFree(data);
    return s;
}

std::string XClient::LocaleTextProperty(Window w, const char *property, const char *locale,
                                        std::string *type) {
    // Decodes the property as a program running in the given locale would. Xlib converts by
    // LC_CTYPE, which belongs to the whole process, so it is switched for the conversion and put
    // back. With a locale that is not installed the text stays empty, but *type is still filled
    // in.
    std::string s;
    XTextProperty text{};
    if (!XGetTextProperty(dpy_, w, &text, XInternAtom(dpy_, property, False)))
        return s;
    if (type) {
        char *name = text.encoding ? XGetAtomName(dpy_, text.encoding) : nullptr;
        *type = name ? name : "";
        if (name)
            XFree(name);
    }
    // A copy is needed, because the next call of setlocale may overwrite the string that this one
    // returns.
    std::string saved = setlocale(LC_CTYPE, nullptr);
    if (setlocale(LC_CTYPE, locale)) {
        char **list = nullptr;
        int count = 0;
        // A positive result counts characters that could not be converted and still comes with a
        // list, so only negative values are failures. The parts are joined without a separator.
        if (XmbTextPropertyToTextList(dpy_, &text, &list, &count) >= Success && list) {
            for (int i = 0; i < count; ++i)
                s += list[i];
            XFreeStringList(list);
        }
    }
    setlocale(LC_CTYPE, saved.c_str());
    if (text.value)
        XFree(text.value);
    return s;
}

bool XClient::IsTransientFor(Window w, Window owner) {
    Window t = None;
    return XGetTransientForHint(dpy_, w, &t) && t == owner;
}

// Waits until the window has come to rest. There has to be exactly one match with widgets, and its
// geometry has to be the same in four looks in a row, the first plus three that raise still, which
// takes at least 300 ms. A change sets the count back to 0. If the program ends meanwhile the
// answer is None at once.
Window XClient::Await(const Match &match, Program *alive, std::chrono::milliseconds bound) {
    // Records the window itself, its widgets and everything two levels below a widget, so a list
    // that is still being laid out deep inside counts as movement too.
    auto snapshot = [this](Window w) {
        std::vector<Geometry> s{Geom(w)};
        for (Window c : Widgets(w)) {
            s.push_back(Geom(c));
            for (Window cc : Children(c))
                for (Window ccc : Children(cc))
                    s.push_back(Geom(ccc)); // the remind list inside its viewport
        }
        return s;
    };
    auto deadline = Clock::now() + bound;
    Window w = None;
    std::vector<Geometry> last;
    int still = 0;
    while (Clock::now() < deadline) {
        if (alive && !alive->Running())
            return None;
        auto found = FindClients(match);
        if (found.size() == 1 && !Widgets(found[0]).empty()) {
            auto now = snapshot(found[0]);
            if (found[0] == w && now == last) {
                if (++still >= 3)
                    return w;
            } else {
                still = 0;
            }
            w = found[0];
            last = now;
        }
        std::this_thread::sleep_for(100ms);
    }
    return None;
}

bool XClient::AwaitGone(const Match &match, std::chrono::milliseconds bound) {
    return WaitFor([&] { return FindClients(match).empty(); }, bound);
}

// The condition is asked once more after the program has ended and after the bound, so a change
// during the last sleep still counts. It may therefore run many times and must not depend on being
// called once.
bool XClient::WaitFor(const std::function<bool()> &pred, std::chrono::milliseconds bound,
                      Program *alive) {
    auto deadline = Clock::now() + bound;
    while (Clock::now() < deadline) {
        if (pred())
            return true;
        if (alive && !alive->Running())
            return pred();
        std::this_thread::sleep_for(50ms);
    }
    return pred();
}

void XClient::MovePointerTo(Window w) {
    Geometry g = Geom(w);
    XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), g.rootX + g.width / 2, g.rootY + g.height / 2,
                         CurrentTime);
    XSync(dpy_, False);
}

// x and y count from the window's inner corner. The pauses let the program handle the pointer's
// arrival before the press, and the press before the release. The events go to whatever lies on
// top at that point, so a covered window does not get the click.
void XClient::ClickAt(Window w, int x, int y) {
    Geometry g = Geom(w);
    XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), g.rootX + x, g.rootY + y, CurrentTime);
    XSync(dpy_, False);
    std::this_thread::sleep_for(30ms);
    XTestFakeButtonEvent(dpy_, 1, True, CurrentTime);
    XSync(dpy_, False);
    std::this_thread::sleep_for(30ms);
    XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
    XSync(dpy_, False);
}

void XClient::Click(Window w) {
    Geometry g = Geom(w);
    ClickAt(w, g.width / 2, g.height / 2);
}

// The modifier goes down first and comes up last; in another order the program would see a plain
// h. As with each key sent through XTEST, the window with the keyboard focus gets it.
void XClient::CtrlH() {
    KeyCode ctrl = XKeysymToKeycode(dpy_, XK_Control_L);
    KeyCode h = XKeysymToKeycode(dpy_, XK_h);
    XTestFakeKeyEvent(dpy_, ctrl, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, h, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, h, False, CurrentTime);
    XTestFakeKeyEvent(dpy_, ctrl, False, CurrentTime);
    XSync(dpy_, False);
}

// Takes a keysym name such as Return or a. The modifiers enclose the key. A capital letter needs
// shift set, because the keycode only tells which key is meant and "A" and "a" share one.
void XClient::PressKey(const std::string &keysym, bool shift, bool ctrl) {
    KeyCode key = XKeysymToKeycode(dpy_, XStringToKeysym(keysym.c_str()));
    KeyCode shiftKey = XKeysymToKeycode(dpy_, XK_Shift_L);
    KeyCode ctrlKey = XKeysymToKeycode(dpy_, XK_Control_L);
    if (ctrl)
        XTestFakeKeyEvent(dpy_, ctrlKey, True, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(dpy_, shiftKey, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, key, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, key, False, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(dpy_, shiftKey, False, CurrentTime);
    if (ctrl)
        XTestFakeKeyEvent(dpy_, ctrlKey, False, CurrentTime);
    XSync(dpy_, False);
}

// The key stays down for the whole display, not just for this client, until KeyUp is called with
// the same name. A missing KeyUp would colour all later input.
void XClient::KeyDown(const std::string &keysym) {
    XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, XStringToKeysym(keysym.c_str())), True,
                      CurrentTime);
    XSync(dpy_, False);
}

void XClient::KeyUp(const std::string &keysym) {
    XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, XStringToKeysym(keysym.c_str())), False,
                      CurrentTime);
    XSync(dpy_, False);
}

namespace {

// A plain top-level window standing for another program's, positioned and
// sized by its own request, taking the keyboard; not yet mapped.
Window CreatePlainTopLevel(Display *dpy, int x, int y, int width, int height, const char *name,
                           const char *cls, const char *title, long eventMask) {
    XSetWindowAttributes a{};
    a.background_pixel = WhitePixel(dpy, DefaultScreen(dpy));
    a.event_mask = eventMask;
    Window w = XCreateWindow(dpy, DefaultRootWindow(dpy), x, y, static_cast<unsigned>(width),
                             static_cast<unsigned>(height), 0, CopyFromParent, InputOutput,
                             CopyFromParent, CWBackPixel | CWEventMask, &a);
    // XClassHint has non-const members, but XSetClassHint only reads them, so casting the
    // constness away changes nothing.
    XClassHint hint{const_cast<char *>(name), const_cast<char *>(cls)};
    XSetClassHint(dpy, w, &hint);
    XStoreName(dpy, w, title);
    XWMHints hints{};
    // The input hint asks the window manager to give this window the keyboard; a manager may leave
    // out windows that do not set it.
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(dpy, w, &hints);
    XSizeHints size{};
    // Claiming that the user chose position and size makes window managers keep them instead of
    // placing the window by their own policy.
    size.flags = USPosition | USSize;
    size.x = x;
    size.y = y;
    size.width = width;
    size.height = height;
    XSetWMNormalHints(dpy, w, &size);
    return w;
}

} // namespace

KeyRecorder::KeyRecorder(const std::string &display, int x, int y, int width, int height) {
    dpy_ = XOpenDisplay(display.c_str());
    if (!dpy_)
        throw std::runtime_error("cannot open display " + display);
    window_ = CreatePlainTopLevel(dpy_, x, y, width, height, "person", "OrvTestPerson", "Person",
                                  KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    // A program that goes full screen says it takes the state.
    Atom deleteWindow = XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(dpy_, window_, &deleteWindow, 1);
    XMapWindow(dpy_, window_);
    XSync(dpy_, False);
    // Gives the window manager up to 15 seconds to map the window and does not throw when it fails
    // to. Calling Read meanwhile empties the queue and keeps key presses that arrive early.
    for (auto end = Clock::now() + 15s; Clock::now() < end;) {
        XWindowAttributes wa;
        if (XGetWindowAttributes(dpy_, window_, &wa) && wa.map_state == IsViewable)
            break;
        Read();
        std::this_thread::sleep_for(20ms);
    }
}

KeyRecorder::~KeyRecorder() {
    if (dpy_)
        XCloseDisplay(dpy_);
}

// XPending tells how many events can be had without waiting, so XNextEvent does not block here.
// Index 0 asks for the unshifted keysym: Shift with a is recorded as Shift_L and then a. Releases
// and all other events are dropped.
void KeyRecorder::Read() {
    while (XPending(dpy_)) {
        XEvent e;
        XNextEvent(dpy_, &e);
        if (e.type == KeyPress && e.xkey.window == window_) {
            KeySym sym = XLookupKeysym(&e.xkey, 0);
            const char *name = XKeysymToString(sym);
            presses_.push_back(name ? name : "?");
        }
    }
}

const std::vector<std::string> &KeyRecorder::Presses() {
    Read();
    return presses_;
}

// Reading has to come before the poll. Xlib may already have moved events from the socket into its
// own queue, where poll cannot see them, and the wait would then run to the bound for nothing.
bool KeyRecorder::AwaitPresses(size_t count, std::chrono::milliseconds bound) {
    auto deadline = Clock::now() + bound;
    for (;;) {
        Read();
        if (presses_.size() >= count)
            return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd fd{ConnectionNumber(dpy_), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()));
    }
}

std::vector<std::string> Typist::Keysyms(const std::string &text) {
    std::vector<std::string> keysyms;
    for (char c : text) {
        if (c == ' ')
            keysyms.push_back("space");
        else if (c == '\n')
            keysyms.push_back("Return");
        else
            keysyms.push_back(std::string(1, c));
    }
    return keysyms;
}

// Types from a thread with a connection of its own, so keys keep coming while the test does other
// things. The arguments are copied because they end with this call, before the thread does. If the
// display cannot be opened no key is sent.
Typist::Typist(const std::string &display, std::string text, std::chrono::milliseconds interval) {
    thread_ = std::thread([this, display, text, interval] {
        Display *dpy = XOpenDisplay(display.c_str());
        if (!dpy)
            return;
        // Each key is due at a planned time, not an interval after the previous one was sent, so
        // delays do not add up: at 50 ms the eleventh key is due 500 ms after the first however
        // long the syncs take.
        auto next = Clock::now();
        for (const std::string &keysym : Keysyms(text)) {
            std::this_thread::sleep_until(next);
            KeyCode key = XKeysymToKeycode(dpy, XStringToKeysym(keysym.c_str()));
            XTestFakeKeyEvent(dpy, key, True, CurrentTime);
            XTestFakeKeyEvent(dpy, key, False, CurrentTime);
            XSync(dpy, False);
            last_ = Clock::now();
            next += interval;
        }
        XCloseDisplay(dpy);
    });
}

Typist::~Typist() {
    Finish();
}

// The thread writes last_ without a lock, so it may be read only after the join. Later calls skip
// the join and return the same time.
Clock::time_point Typist::Finish() {
    if (!finished_) {
        finished_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    return last_;
}

// By X convention buttons 4 and 5 are the wheel's up and down, and one press with its release is
// one notch. The pointer stays over the window afterwards, which can leave a highlight behind;
// ParkPointer takes it away.
void XClient::Wheel(Window w, int button, bool shift) {
    MovePointerTo(w);
    std::this_thread::sleep_for(30ms);
    KeyCode shiftKey = XKeysymToKeycode(dpy_, XK_Shift_L);
    if (shift)
        XTestFakeKeyEvent(dpy_, shiftKey, True, CurrentTime);
    XTestFakeButtonEvent(dpy_, static_cast<unsigned>(button), True, CurrentTime);
    XTestFakeButtonEvent(dpy_, static_cast<unsigned>(button), False, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(dpy_, shiftKey, False, CurrentTime);
    XSync(dpy_, False);
}

// Sets the focus directly, past the window manager. The server refuses a window that is not
// viewable, the error handler swallows that, and the result is false once the wait is over.
bool XClient::Focus(Window w) {
    XSetInputFocus(dpy_, w, RevertToParent, CurrentTime);
    XSync(dpy_, False);
    return WaitFor([&] {
        Window focus = None;
        int revert = 0;
        XGetInputFocus(dpy_, &focus, &revert);
        return focus == w;
    });
}

// Returns at the first sight of a single match, looking every 2 ms, while Await holds out for a
// window at rest. Its widgets may still be missing or moving then.
Window XClient::AwaitViewable(const Match &match, std::chrono::milliseconds bound) {
    Window found = None;
    auto deadline = Clock::now() + bound;
    while (Clock::now() < deadline) {
        auto all = FindClients(match);
        if (all.size() == 1)
            return all[0];
        std::this_thread::sleep_for(2ms);
    }
    return found;
}

// True as soon as the window stands elsewhere than before. Whether it is exactly at x, y is not
// checked, since a window manager may shift it by its frame. A move to the present place therefore
// waits in vain and gives false.
bool XClient::MoveTo(Window w, int x, int y) {
    Geometry before = Geom(w);
    XMoveWindow(dpy_, w, x, y);
    XSync(dpy_, False);
    return WaitFor([&] {
        Geometry now = Geom(w);
        return now.rootX != before.rootX || now.rootY != before.rootY;
    });
}

// Sent to the window with an empty event mask, which delivers it to the client that created the
// window, in the way a window manager passes such requests on.
void XClient::SendProtocol(Window w, const char *protocol) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy_, protocol, False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy_, w, False, NoEventMask, &e);
    XSync(dpy_, False);
}

// Goes to the root window with the two substructure masks, which is where a window manager
// listens, while e.xclient.window names the window that is meant. The message has room for five
// values, so data must not hold more; those not given stay zero.
void XClient::AskWindowManager(Window w, const char *type, std::initializer_list<long> data) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(dpy_, type, False);
    e.xclient.format = 32;
    int i = 0;
    for (long d : data)
        e.xclient.data.l[i++] = d;
    XSendEvent(dpy_, DefaultRootWindow(dpy_), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync(dpy_, False);
}

void XClient::CloseByWindowManager(Window w) {
    // Source 2, from a pager: a direct user action.
    AskWindowManager(w, "_NET_CLOSE_WINDOW", {CurrentTime, 2});
}

namespace {

// Owns the image and frees it, so it is handed on by reference and not copied. Whoever calls At
// has to make sure first that img is set and that the point lies inside the picture.
struct Shot {
    XImage *img = nullptr;
    int width = 0, height = 0;
    ~Shot() {
        if (img)
            XDestroyImage(img);
    }
    unsigned long At(int x, int y) const { return XGetPixel(img, x, y); }
};

// Grabs the screen area of a window including its border, clipped to the screen.
void Grab(Display *dpy, int x, int y, int w, int h, Shot &s) {
    // An area that reaches over the edge is not cut down but refused: img stays null, and the
    // callers treat that as nothing to judge. The picture is taken from the root window, so it
    // shows what is really on the screen, including other windows on top.
    int sw = DisplayWidth(dpy, DefaultScreen(dpy)), sh = DisplayHeight(dpy, DefaultScreen(dpy));
    if (x < 0 || y < 0 || x + w > sw || y + h > sh || w <= 0 || h <= 0)
        return;
    s.img = XGetImage(dpy, DefaultRootWindow(dpy), x, y, static_cast<unsigned>(w),
                      static_cast<unsigned>(h), AllPlanes, ZPixmap);
    s.width = w;
    s.height = h;
}

} // namespace

bool XClient::DrawnInsensitive(Window w) {
    Geometry g = Geom(w);
    if (g.border < 1)
        return false;
    Shot s;
    // Takes the top row of the border, a strip one pixel high. Geometry's root position lies
    // inside the border, so the border width is subtracted on the left and above and added twice
    // to the width.
    Grab(dpy_, g.rootX - g.border, g.rootY - g.border, g.width + 2 * g.border, 1, s);
    if (!s.img)
        return false;
    // A solid border is one colour; the stipple alternates two along every row.
    for (int x = 1; x < s.width; ++x)
        if (s.At(x, 0) == s.At(x - 1, 0))
            return false;
    return true;
}

// Looks for a ring of one colour around the widget, set apart from it by a gap of another. At
// scale 2 the distances 1 and 2 form the gap and 3 to 6 the ring, six pixels in all on each side.
// False as well when this area does not fit on the screen.
bool XClient::FocusFramed(Window w, int scale) {
    Geometry g = Geom(w);
    const int reach = 3 * scale; // the gap of one pixel and the ring of two
    int x0 = g.rootX - g.border - reach, y0 = g.rootY - g.border - reach;
    int width = g.width + 2 * g.border + 2 * reach, height = g.height + 2 * g.border + 2 * reach;
    Shot s;
    Grab(dpy_, x0, y0, width, height, s);
    if (!s.img)
        return false;
    // Every pixel at a distance d outside the widget's outer edge, d = 1..reach.
    auto ring = [&](int d) {
        std::vector<unsigned long> px;
        int in = reach - d, right = width - 1 - in, bottom = height - 1 - in;
        for (int x = in; x <= right; ++x)
            px.push_back(s.At(x, in)), px.push_back(s.At(x, bottom));
        for (int y = in; y <= bottom; ++y)
            px.push_back(s.At(in, y)), px.push_back(s.At(right, y));
        return px;
    };
    // The most frequent colour of a set of pixels and its share.
    auto dominant = [](const std::vector<unsigned long> &px) {
        std::map<unsigned long, size_t> count;
        for (unsigned long p : px)
            ++count[p];
        auto best = std::max_element(count.begin(), count.end(), [](const auto &a, const auto &b) {
            return a.second < b.second;
        });
        return std::make_pair(best->first, static_cast<double>(best->second) / px.size());
    };
    std::vector<unsigned long> inner, band;
    for (int d = 1; d <= reach; ++d) {
        auto px = ring(d);
        auto &to = d <= scale ? inner : band;
        to.insert(to.end(), px.begin(), px.end());
    }
    auto gap = dominant(inner), frame = dominant(band);
    // Both bands need one colour on at least three quarters of their pixels, and the two have to
    // differ. Up to a quarter may thus be something else, such as a neighbour that reaches into
    // the area.
    return frame.first != gap.first && frame.second >= 0.75 && gap.second >= 0.75;
}

Ink XClient::InkOf(Window w) {
    Geometry g = Geom(w);
    return InkOf(w, 0, 0, g.width, g.height);
}

// The window may belong to another client, which the X server allows, so a program can find its
// window gone without having been asked.
void XClient::DestroyWindow(Window w) {
    XDestroyWindow(dpy_, w);
    XSync(dpy_, False);
}

void XClient::ParkPointer() {
    XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), 0, 0, CurrentTime);
    XSync(dpy_, False);
}

// Takes the most frequent colour as background and everything else as ink, then returns the
// smallest box around the ink, relative to the area asked for, with its bits row by row. Ink in
// columns 3 to 5 and rows 1 to 2 gives x 3, y 1, width 3, height 2 and six bits.
Ink XClient::InkOf(Window w, int x, int y, int width, int height) {
    Geometry g = Geom(w);
    Shot s;
    Grab(dpy_, g.rootX + x, g.rootY + y, width, height, s);
    Ink ink;
    if (!s.img)
        return ink;
    std::map<unsigned long, int> count;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            ++count[s.At(x, y)];
    // On a tie the lower pixel value wins, since the map is sorted and only a larger count
    // replaces the best one. The choice is thus the same in each run.
    unsigned long bg = 0;
    int best = -1;
    for (auto &kv : count)
        if (kv.second > best)
            bg = kv.first, best = kv.second;
    // The limits start outside the area, so the first ink pixel sets all four. If x1 is still -1
    // afterwards the area has a single colour, and the result stays empty.
    int x0 = s.width, y0 = s.height, x1 = -1, y1 = -1;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (s.At(x, y) != bg) {
                x0 = std::min(x0, x), y0 = std::min(y0, y);
                x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    if (x1 < 0)
        return ink;
    ink.width = x1 - x0 + 1;
    ink.height = y1 - y0 + 1;
    ink.x = x0;
    ink.y = y0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            ink.bits.push_back(s.At(x, y) != bg);
    return ink;
}

std::vector<std::pair<uint32, int>> XClient::Colours(Window w, int x, int y, int width,
                                                     int height) {
    // Counts the pixels by colour, most frequent first. The mask keeps the 24 colour bits and
    // drops whatever the server puts above them. Colours with equal counts stay in ascending
    // order, as the map is sorted and the sort is stable. Empty when the area is not wholly on the
    // screen.
    Geometry g = Geom(w);
    Shot s;
    Grab(dpy_, g.rootX + x, g.rootY + y, width, height, s);
    std::map<uint32, int> count;
    if (s.img)
        for (int j = 0; j < s.height; ++j)
            for (int i = 0; i < s.width; ++i)
                ++count[static_cast<uint32>(s.At(i, j) & 0xffffff)];
    std::vector<std::pair<uint32, int>> sorted(count.begin(), count.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    return sorted;
}

// A pixel off the screen also gives 0 and cannot be told from black.
uint32 XClient::ColourAt(Window w, int x, int y) {
    auto c = Colours(w, x, y, 1, 1);
    return c.empty() ? 0 : c[0].first;
}

Window XClient::Await(const char *cls, Program &program, std::chrono::milliseconds bound) {
    return Await(ByClass(cls), &program, bound);
}

void XClient::SendDeleteWindow(Window w) {
    SendProtocol(w, "WM_DELETE_WINDOW");
}

// The window belongs to this connection and lives until Close. It is returned even if it did not
// become viewable within the wait, so a test that depends on that has to check it.
Window XClient::OpenBusyWindow(int x, int y, int width, int height) {
    Display *dpy = dpy_;
    Window w = CreatePlainTopLevel(dpy, x, y, width, height, "busy", "OrvTestBusy", "Busy", 0);
    XMapWindow(dpy, w);
    XSync(dpy, False);
    WaitFor([&] {
        XWindowAttributes wa;
        return XGetWindowAttributes(dpy, w, &wa) && wa.map_state == IsViewable;
    });
    return w;
}

// The 2 names a pager as the source, which stands for a direct action of the user. A request from
// an ordinary application could be held back by a window manager that guards against focus
// stealing.
void XClient::Activate(Window w) {
    AskWindowManager(w, "_NET_ACTIVE_WINDOW", {2, CurrentTime});
}

void XClient::SetFullScreen(Window w) {
    // Add, the state, no second state, from an application.
    AskWindowManager(
        w, "_NET_WM_STATE",
        {1, static_cast<long>(XInternAtom(dpy_, "_NET_WM_STATE_FULLSCREEN", False)), 0, 1});
}

// The leading 0 asks for the state to be removed, where SetFullScreen sends 1 to add it. The other
// values are the same.
void XClient::LeaveFullScreen(Window w) {
    AskWindowManager(
        w, "_NET_WM_STATE",
        {0, static_cast<long>(XInternAtom(dpy_, "_NET_WM_STATE_FULLSCREEN", False)), 0, 1});
}

// Reads the state that is recorded on the window, not its size, so a window that merely covers the
// screen does not count.
bool XClient::FullScreen(Window w) {
    auto state = Atoms(w, "_NET_WM_STATE");
    return std::find(state.begin(), state.end(), "_NET_WM_STATE_FULLSCREEN") != state.end();
}

bool XClient::Viewable(Window w) {
    XWindowAttributes a;
    return XGetWindowAttributes(dpy_, w, &a) && a.map_state == IsViewable;
}

// Climbs from the focused window towards the root, so the answer is also true when a window
// somewhere inside w holds the keyboard. None and PointerRoot are special values and not windows,
// and asking for their parents would be an error.
bool XClient::HasFocus(Window w) {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(dpy_, &focus, &revert);
    Window root = DefaultRootWindow(dpy_);
    while (focus != None && focus != PointerRoot && focus != root) {
        if (focus == w)
            return true;
        Window r, parent = None, *kids = nullptr;
        unsigned n = 0;
        if (!XQueryTree(dpy_, focus, &r, &parent, &kids, &n))
            return false;
        if (kids)
            XFree(kids);
        focus = parent;
    }
    return false;
}

// Climbs to the ancestor that sits directly below the root. Without a frame that is the window
// itself. None means that a window vanished on the way.
Window XClient::Frame(Window w) {
    Window root = DefaultRootWindow(dpy_);
    for (;;) {
        Window r, parent = None, *kids = nullptr;
        unsigned n = 0;
        if (!XQueryTree(dpy_, w, &r, &parent, &kids, &n))
            return None;
        if (kids)
            XFree(kids);
        if (parent == root || parent == None)
            return w;
        w = parent;
    }
}

// Only siblings have a stacking order, so the two frames are compared and not the clients inside
// them. If either is gone, or both windows share one frame, the answer is false.
bool XClient::IsAbove(Window a, Window b) {
    Window fa = Frame(a), fb = Frame(b);
    auto order = Children(DefaultRootWindow(dpy_)); // bottom to top
    auto ia = std::find(order.begin(), order.end(), fa);
    auto ib = std::find(order.begin(), order.end(), fb);
    return ia != order.end() && ib != order.end() && ia > ib;
}

std::vector<std::string> XClient::Atoms(Window w, const char *property) {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char *data = nullptr;
    std::vector<std::string> out;
    if (XGetWindowProperty(dpy_, w, XInternAtom(dpy_, property, False), 0, 64, False, XA_ATOM,
                           &type, &format, &items, &after, &data) == Success &&
        type == XA_ATOM && format == 32) {
        // Xlib returns 32-bit items as an array of longs, whatever the size of a long, and Atom is
        // an unsigned long, so the cast fits. At most 64 atoms are read.
        auto atoms = reinterpret_cast<Atom *>(data);
        for (unsigned long i = 0; i < items; ++i) {
            char *name = XGetAtomName(dpy_, atoms[i]);
            out.push_back(name ? name : "");
            if (name)
                XFree(name);
        }
    }
    if (data)
        XFree(data);
    return out;
}

// The wider result type keeps -1 free for a property that is missing or of another kind: a stored
// 0xFFFFFFFF comes back as 4294967295.
int64 XClient::Cardinal(Window w, const char *property) {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char *data = nullptr;
    int64 value = -1;
    if (XGetWindowProperty(dpy_, w, XInternAtom(dpy_, property, False), 0, 1, False, XA_CARDINAL,
                           &type, &format, &items, &after, &data) == Success &&
        type == XA_CARDINAL && format == 32 && items == 1)
        // Xlib hands 32-bit items over as longs, sign-extended.
        value = static_cast<int64>(reinterpret_cast<unsigned long *>(data)[0] & 0xFFFFFFFFul);
    if (data)
        XFree(data);
    return value;
}

// Reads a long property in pieces. The offset counts 32-bit units, the same as items, and after
// tells the bytes still to come: 150000 values are read at offsets 0, 65536 and 131072, the last
// piece with 18928. If a piece fails the result is empty and not a part of the list.
std::vector<uint32> XClient::Cardinals(Window w, const char *property) {
    std::vector<uint32> values;
    Atom name = XInternAtom(dpy_, property, False);
    long offset = 0;
    unsigned long after = 0;
    do {
        Atom type;
        int format;
        unsigned long items;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(dpy_, w, name, offset, 65536, False, XA_CARDINAL, &type, &format,
                               &items, &after, &data) != Success ||
            type != XA_CARDINAL || format != 32) {
            if (data)
                XFree(data);
            return {};
        }
        // Xlib hands 32-bit items over as longs, sign-extended.
        for (unsigned long i = 0; i < items; ++i)
            values.push_back(
                static_cast<uint32>(reinterpret_cast<unsigned long *>(data)[i] & 0xFFFFFFFFul));
        offset += static_cast<long>(items);
        XFree(data);
    } while (after > 0);
    return values;
}

// Returns the bytes as stored, whatever their encoding. LocaleTextProperty is the one that
// converts.
std::string XClient::Text(Window w, const char *property) {
    XTextProperty text{};
    std::string out;
    if (XGetTextProperty(dpy_, w, &text, XInternAtom(dpy_, property, False)) && text.value) {
        out.assign(reinterpret_cast<char *>(text.value), text.nitems);
        XFree(text.value);
    }
    return out;
}

// A window without hints, or with hints that leave the input field unset, counts as not accepting
// input.
bool XClient::AcceptsInput(Window w) {
    XWMHints *h = XGetWMHints(dpy_, w);
    bool input = h && (h->flags & InputHint) && h->input;
    if (h)
        XFree(h);
    return input;
}

bool XClient::Urgent(Window w) {
    XWMHints *h = XGetWMHints(dpy_, w);
    bool urgent = h && (h->flags & XUrgencyHint);
    if (h)
        XFree(h);
    return urgent;
}

void XClient::MovePointer(int rootX, int rootY) {
    XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), rootX, rootY, CurrentTime);
    XSync(dpy_, False);
}

// The window manager and the client both take their display from server, so it has to be declared
// before them in the class. Members are built in the order of declaration and destroyed in
// reverse, which also takes the server down last.
Session::Session(bool windowManager, int width, int height)
    : server(width, height), wm(windowManager ? std::make_unique<WindowManager>(server) : nullptr),
      x(server.Name()) {
    // A pointer over a button would draw its highlight into what the tests look at.
    x.ParkPointer();
}

namespace {

std::unique_ptr<WindowManager> SplitAndManage(const XServer &server, const std::string &name,
                                              int monitors) {
    // Runs inside the initialiser list, between server and window manager, so that the manager
    // finds the monitors in place when it starts and does not have to react to a change.
    if (monitors > 1 && !SplitIntoMonitors(server, monitors))
        throw std::runtime_error("xrandr --setmonitor failed");
    // The window manager starts where a session starts: the pointer in the
    // first monitor, not astride the seam in the middle of the screen.
    if (Display *dpy = XOpenDisplay(server.Name().c_str())) {
        // XCloseDisplay syncs first, so the pointer has moved before the window manager is
        // started.
        XWarpPointer(dpy, None, DefaultRootWindow(dpy), 0, 0, 0, 0, 0, 0);
        XCloseDisplay(dpy);
    }
    return std::make_unique<WindowManager>(server, name);
}

} // namespace

Session::Session(const std::string &windowManager, int width, int height, int monitors)
    : server(width, height), wm(SplitAndManage(server, windowManager, monitors)), x(server.Name()) {
    x.ParkPointer();
}

// May be called again: the new program is started first, and then the assignment destroys the
// previous one, which kills it if it still runs. The reference is valid until the next call.
Program &Session::Start(const std::string &request,
                        std::vector<std::pair<std::string, std::string>> vars) {
    started = Clock::now();
    program = std::make_unique<Program>(request, Program::Env{server.Name(), std::move(vars)});
    return *program;
}

Window Session::Main(const char *cls) {
    return x.Await(XClient::ByClass(cls, "ORVagentPreview"), program.get());
}

Window Session::Preview() {
    return x.Await(XClient::ByName("ORVagentPreview"), program.get());
}

// Start has to come first, as there is no program to finish before it.
Outcome Session::Finish(std::chrono::milliseconds bound) {
    return program->Finish(bound);
}

// The thread starts while the object is still being built and uses stop_ and rounds_ at once, so
// those have to be declared ahead of thread_.
WindowChurn::WindowChurn(const std::string &display, Window carried, int depth)
    : thread_(&WindowChurn::Run, this, display, carried, depth) {}

WindowChurn::~WindowChurn() {
    // The flag is looked at once per round, so the join waits for the current round and for the
    // clearing up after the loop.
    stop_ = true;
    thread_.join();
}

// Keeps replacing a nest of windows and moves the carried window, or the keyboard focus if there
// is none, into the innermost one. A client that climbs from a window to the root thus meets
// parents that change or vanish under it.
void WindowChurn::Run(std::string display, Window carried, int depth) {
    Display *dpy = XOpenDisplay(display.c_str());
    if (!dpy)
        return;
    Window root = DefaultRootWindow(dpy);
    XSetWindowAttributes a;
    // Only this field is read, as CWOverrideRedirect is the only bit in the value mask. It keeps a
    // window manager from framing the nest.
    a.override_redirect = True;
    Window previous = None;
    while (!stop_) {
        Window top = XCreateWindow(dpy, root, 0, 0, 40, 40, 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWOverrideRedirect, &a);
        Window inner = top;
        // A depth of 3 gives the top window and two inside it. They are mapped before the top, so
        // the nest appears as a whole, and the innermost is viewable by the time it gets the
        // focus, which the server requires.
        for (int i = 1; i < depth; ++i) {
            inner = XCreateSimpleWindow(dpy, inner, 0, 0, 40, 40, 0, 0, 0);
            XMapWindow(dpy, inner);
        }
        XMapWindow(dpy, top);
        if (carried)
            XReparentWindow(dpy, carried, inner, 0, 0);
        else
            XSetInputFocus(dpy, inner, RevertToPointerRoot, CurrentTime);
        // The old nest goes only after the carried window has left it. Destroying a window
        // destroys everything inside, and the carried one would go with it.
        if (previous)
            XDestroyWindow(dpy, previous);
        XSync(dpy, False);
        previous = top;
        ++rounds_;
    }
    // Same rule at the end: the carried window goes back to the root before the last nest is
    // destroyed, and so outlives the churn.
    if (carried)
        XReparentWindow(dpy, carried, root, 0, 0);
    if (previous)
        XDestroyWindow(dpy, previous);
    XSync(dpy, False);
    XCloseDisplay(dpy);
}

Window RemindList(XClient &x, Window viewport) {
    // Children of the viewport without windows of their own are passed over, and the first one
    // that has any yields its lowest child. 0, the same as None, when there is none.
    for (Window c : x.Children(viewport)) {
        auto inner = x.Children(c);
        if (!inner.empty())
            return inner[0];
    }
    return 0;
}

// Undoes the sRGB curve for each channel and weighs the three by how bright they look. The lambda
// masks the low byte, so shifting is enough: 0xff8000 shifted by 8 is 0xff80, of which 0x80 is
// used. White gives 1 and black 0.
double RelativeLuminance(uint32 rgb) {
    auto linear = [](uint32 v) {
        double c = static_cast<double>(v & 0xff) / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb >> 16) + 0.7152 * linear(rgb >> 8) + 0.0722 * linear(rgb);
}

// Black and white give (1 + 0.05) / (0 + 0.05) = 21, and two equal colours give 1. The order of
// the arguments does not matter.
double ContrastRatio(uint32 a, uint32 b) {
    double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

XSettingsDaemon::XSettingsDaemon(const XServer &server, const std::string &config)
    : display_(server.Name()) {
    std::string file = dir_.Write("xsettingsd.conf", config);
    int null = DevNull(O_RDWR);
    int log = open((dir_.Path() + "/xsettingsd.log").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    pid_ =
        Spawn({"xsettingsd", "-c", file}, MergedEnv({{"DISPLAY", display_}}, {}), null, log, log);
    close(null);
    close(log);
    auto deadline = Clock::now() + 20s;
    // A serial of 0 or more means that the daemon owns the selection and has published its
    // settings, which is the state programs need to find at their start.
    while (Serial() < 0 && Clock::now() < deadline) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
        std::this_thread::sleep_for(20ms);
    }
    if (Serial() < 0) {
        Terminate(pid_);
        std::ifstream f(dir_.Path() + "/xsettingsd.log");
        std::stringstream ss;
        ss << f.rdbuf();
        throw std::runtime_error("xsettingsd did not take the selection:\n" + ss.str());
    }
}

XSettingsDaemon::~XSettingsDaemon() {
    Terminate(pid_);
}

// Reads the serial number from the header of the published settings over a connection of its own.
// -1 stands for no display, no owner of the selection or no usable property. At least 12 bytes are
// asked for, the length of the header before the first setting.
int64 XSettingsDaemon::Serial() {
    Display *dpy = XOpenDisplay(display_.c_str());
    if (!dpy)
        return -1;
    int64 serial = -1;
    std::string name = "_XSETTINGS_S" + std::to_string(DefaultScreen(dpy));
    Window owner = XGetSelectionOwner(dpy, XInternAtom(dpy, name.c_str(), False));
    Atom settings = XInternAtom(dpy, "_XSETTINGS_SETTINGS", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    if (owner &&
        XGetWindowProperty(dpy, owner, settings, 0, 0x10000, False, AnyPropertyType, &type, &format,
                           &items, &after, &data) == Success &&
        data && format == 8 && items >= 12) {
        // The first byte tells the byte order of the rest. The loop always begins with the most
        // significant byte: for a little-endian 5, stored as 5 0 0 0 from byte 4 on, it reads
        // bytes 7, 6, 5 and 4 and gets 5.
        bool msb = data[0] == 1 || data[0] == 'B';
        uint32 v = 0;
        for (int i = 0; i < 4; i++)
            v = v << 8 | data[4 + (msb ? i : 3 - i)];
        serial = v;
    }
    if (data)
        XFree(data);
    XCloseDisplay(dpy);
    return serial;
}

// The daemon reads its file again on SIGHUP, and a changed serial shows that the new settings are
// out. The old serial is taken before the file is written, so even a quick reload is noticed.
void XSettingsDaemon::Reload(const std::string &config) {
    int64 before = Serial();
    dir_.Write("xsettingsd.conf", config);
    kill(pid_, SIGHUP);
    auto deadline = Clock::now() + 10s;
    while (Serial() == before && Clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    if (Serial() == before)
        throw std::runtime_error("xsettingsd did not reload");
}

SettingsPortal::SettingsPortal(const XServer &server, bool activateNow)
    : display_(server.Name()), home_(PrivateHome(dir_.Path())) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    int null = DevNull(O_RDWR);
    int log = open((dir_.Path() + "/bus.log").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    std::vector<std::pair<std::string, std::string>> vars;
    // The address of the bus is not known yet and address_ is still empty, so that entry is left
    // out here. The other variables are the ones that programs get from Vars later on.
    for (const auto &kv : Vars())
        if (kv.first != "DBUS_SESSION_BUS_ADDRESS")
            vars.push_back(kv);
    // The services it starts inherit its environment: the display and the private settings.
    pid_ = Spawn({"dbus-daemon", "--session", "--nofork", "--print-address=3"},
                 MergedEnv(vars, {"DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS"}), null,
                 log, log, fds[1], true);
    close(null);
    close(log);
    close(fds[1]);
    // The daemon prints its address on descriptor 3 once it is ready, and the line is read byte by
    // byte as with Xvfb's display number. The same deadline plus 20 seconds also bounds the wait
    // for the portal below.
    auto deadline = Clock::now() + 20s;
    while (Clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char c;
            if (read(fds[0], &c, 1) <= 0 || c == '\n')
                break;
            address_ += c;
        }
    }
    close(fds[0]);
    if (address_.empty()) {
        Terminate(pid_, true);
        throw std::runtime_error("dbus-daemon did not start");
    }
    if (!activateNow)
        return;
    // The first read activates the portal and its back end, which takes seconds.
    std::string answer;
    // The value of this key is printed with its type, so "uint32" in the answer marks a real
    // reply. Until then the text is an error message of gdbus, and the last one goes into the
    // exception.
    while (Clock::now() < deadline + 20s) {
        answer = Read("org.freedesktop.appearance", "color-scheme");
        if (answer.find("uint32") != std::string::npos)
            return;
        std::this_thread::sleep_for(100ms);
    }
    Terminate(pid_, true);
    std::ifstream f(dir_.Path() + "/bus.log");
    std::stringstream ss;
    ss << f.rdbuf();
    throw std::runtime_error("the settings portal did not answer: " + answer + "\n" + ss.str());
}

SettingsPortal::~SettingsPortal() {
    Terminate(pid_, true);
}

// The keyfile backend keeps the settings in a file under the private home. gsettings and the
// portal's back end are separate processes but see the same values that way, and the settings of
// the person running the tests stay out of it.
std::vector<std::pair<std::string, std::string>> SettingsPortal::Vars() const {
    auto vars = home_;
    vars.insert(vars.end(), {{"DBUS_SESSION_BUS_ADDRESS", address_},
                             {"DISPLAY", display_},
                             {"GSETTINGS_BACKEND", "keyfile"},
                             {"XDG_CURRENT_DESKTOP", "GNOME"}});
    return vars;
}

// Output and error text arrive in one string, and the exit status is dropped, so callers judge by
// the text. Reading to end of file before waitpid keeps a tool with much output from blocking.
std::string SettingsPortal::Run(const std::vector<std::string> &argv) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return "";
    int null = DevNull(O_RDWR);
    pid_t pid = Spawn(argv, MergedEnv(Vars(), {}), null, fds[1], fds[1]);
    close(null);
    close(fds[1]);
    std::string out;
    char buffer[512];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return out;
}

std::string SettingsPortal::Read(const std::string &space, const std::string &key) {
    return Run({"gdbus", "call", "--session", "--dest", "org.freedesktop.portal.Desktop",
                "--object-path", "/org/freedesktop/portal/desktop", "--method",
                "org.freedesktop.portal.Settings.Read", space, key});
}

void SettingsPortal::Set(const std::string &schema, const std::string &key,
                         const std::string &value, bool throughPortal) {
    Run({"gsettings", "set", schema, key, value});
    if (!throughPortal)
        return;
    // gdbus prints strings in single quotes and booleans bare between angle brackets, so
    // prefer-dark is looked for as 'prefer-dark' and true as <true>. Values of other types would
    // not be found in this form, so throughPortal is meant for these two.
    std::string want = "'" + value + "'";
    if (value == "true" || value == "false")
        want = "<" + value + ">";
    // gsettings only stores the value, and the portal picks it up in its own time. Waiting until
    // the portal itself repeats it means that a program started afterwards reads the new value.
    auto deadline = Clock::now() + 10s;
    while (Read(schema, key).find(want) == std::string::npos) {
        if (Clock::now() > deadline)
            throw std::runtime_error("the portal did not take " + schema + " " + key + " " + value);
        std::this_thread::sleep_for(50ms);
    }
}
