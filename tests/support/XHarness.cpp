#include "tests/support/XHarness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

#if !defined(ORVUI_PATH) || !defined(ORVUI_APP_DEFAULTS)
#error "the build passes ORVUI_PATH and ORVUI_APP_DEFAULTS"
#endif

const char *ProgramPath() {
    // Another build of the program, to take reference pictures from.
    if (const char *other = getenv("ORVUI_TEST_PROGRAM"))
        return other;
    return ORVUI_PATH;
}

std::pair<std::string, std::string> InstalledAppDefaults() {
    return {"XFILESEARCHPATH", std::string(ORVUI_APP_DEFAULTS) + "/%N%S"};
}

namespace {

// A test that dies on SIGPIPE or on a harmless BadWindow tells nothing.
struct ProcessSetup {
    ProcessSetup() {
        signal(SIGPIPE, SIG_IGN);
        XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    }
} processSetup;

std::vector<std::string> MergedEnv(const std::vector<std::pair<std::string, std::string>> &vars,
                                   const std::vector<std::string> &remove) {
    std::map<std::string, std::string> env;
    for (char **e = environ; *e; ++e) {
        std::string s(*e);
        auto eq = s.find('=');
        if (eq != std::string::npos)
            env[s.substr(0, eq)] = s.substr(eq + 1);
    }
    for (auto &r : remove)
        env.erase(r);
    for (auto &v : vars)
        env[v.first] = v.second;
    std::vector<std::string> out;
    for (auto &kv : env)
        out.push_back(kv.first + "=" + kv.second);
    return out;
}

// fork + exec with the given descriptors in place of 0, 1, 2 (and 3 when extra >= 0).
pid_t Spawn(const std::vector<std::string> &argv, const std::vector<std::string> &env, int in,
            int out, int err, int extra = -1) {
    std::vector<char *> a, e;
    for (auto &s : argv)
        a.push_back(const_cast<char *>(s.c_str()));
    a.push_back(nullptr);
    for (auto &s : env)
        e.push_back(const_cast<char *>(s.c_str()));
    e.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        if (extra >= 0)
            dup2(extra, 3);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execve(a[0], a.data(), e.data());
        execvpe(a[0], a.data(), e.data());
        _exit(127);
    }
    return pid;
}

int DevNull(int flags) {
    return open("/dev/null", flags | O_CLOEXEC);
}

void Terminate(pid_t &pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(20ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

} // namespace

std::string Field(const std::string &key, int64 value) {
    return key + ":" + std::to_string(value) + "\n";
}

std::string Payload(const std::string &key, const std::string &bytes, bool newline) {
    return key + ":" + std::to_string(bytes.size()) + "\n" + bytes + (newline ? "\n" : "");
}

TempDir::TempDir() {
    char tmpl[] = "/tmp/orvui-test-XXXXXX";
    const char *p = mkdtemp(tmpl);
    if (!p)
        throw std::runtime_error("mkdtemp failed");
    path_ = p;
}

TempDir::~TempDir() {
    std::string cmd = "rm -rf '" + path_ + "'";
    if (system(cmd.c_str()) != 0)
        fprintf(stderr, "could not remove %s\n", path_.c_str());
}

std::string TempDir::Write(const std::string &name, const std::string &bytes) const {
    std::string file = path_ + "/" + name;
    std::ofstream f(file, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
}

XServer::XServer(int width, int height) : width_(width), height_(height) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    int null = DevNull(O_RDWR);
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_ = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"},
                 MergedEnv({}, {}), null, null, null, fds[1]);
    close(null);
    close(fds[1]);
    std::string number;
    auto deadline = Clock::now() + 20s;
    while (Clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char c;
            ssize_t n = read(fds[0], &c, 1);
            if (n <= 0 || c == '\n')
                break;
            number += c;
        }
    }
    close(fds[0]);
    if (number.empty()) {
        Terminate(pid_);
        throw std::runtime_error("Xvfb did not start");
    }
    name_ = ":" + number;
}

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
    Kill();
}

void XServer::Kill() {
    Terminate(pid_);
}

WindowManager::WindowManager(const XServer &server) {
    std::string rc = home_.Write("rc.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <theme><name>Clearlooks</name><titleLayout>NLIMC</titleLayout></theme>
  <desktops><number>1</number></desktops>
</openbox_config>
)");
    int null = DevNull(O_RDWR);
    pid_ = Spawn({"openbox", "--config-file", rc, "--sm-disable"},
                 MergedEnv({{"DISPLAY", server.Name()},
                            {"HOME", home_.Path()},
                            {"XDG_CONFIG_HOME", home_.Path()},
                            {"XDG_CACHE_HOME", home_.Path()}},
                           {}),
                 null, null, null);
    close(null);
    Display *dpy = XOpenDisplay(server.Name().c_str());
    if (!dpy)
        throw std::runtime_error("cannot open " + server.Name());
    Atom wmS0 = XInternAtom(dpy, "WM_S0", False);
    bool owned = false;
    auto deadline = Clock::now() + 20s;
    while (!owned && Clock::now() < deadline) {
        owned = XGetSelectionOwner(dpy, wmS0) != None;
        if (!owned)
            std::this_thread::sleep_for(20ms);
    }
    XCloseDisplay(dpy);
    if (!owned) {
        Terminate(pid_);
        throw std::runtime_error("openbox did not take WM_S0");
    }
}

WindowManager::~WindowManager() {
    Terminate(pid_);
}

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

Program::Program(const std::string &request, const Env &env) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    char tmpl[] = "/tmp/orvui-stderr-XXXXXX";
    int err = mkostemp(tmpl, O_CLOEXEC);
    errPath_ = tmpl;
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
    pid_ = Spawn({ProgramPath()}, MergedEnv(vars, remove), in[0], out[1], err);
    close(in[0]);
    close(out[1]);
    close(err);
    outFd_ = out[0];
    fcntl(outFd_, F_SETFL, O_NONBLOCK);
    size_t done = 0;
    while (done < request.size()) {
        ssize_t n = write(in[1], request.data() + done, request.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // the program stopped reading: that is its answer
        done += static_cast<size_t>(n);
    }
    close(in[1]);
}

Program::~Program() {
    if (!exited_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (outFd_ >= 0)
        close(outFd_);
    unlink(errPath_.c_str());
}

void Program::Reap(bool block) {
    if (exited_)
        return;
    if (waitpid(pid_, &waitStatus_, block ? 0 : WNOHANG) == pid_)
        exited_ = true;
}

void Program::Drain(int timeoutMs) {
    if (eof_)
        return;
    pollfd p{outFd_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0)
        return;
    char buf[4096];
    for (;;) {
        ssize_t n = read(outFd_, buf, sizeof buf);
        if (n > 0) {
            bool hadLine = out_.find('\n') != std::string::npos;
            out_.append(buf, static_cast<size_t>(n));
            if (!hadLine && out_.find('\n') != std::string::npos) {
                Reap(false);
                lineBeforeExit_ = !exited_;
            }
            continue;
        }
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
    if (!exited_) {
        o.timedOut = true;
        kill(pid_, SIGKILL);
        Reap(true);
        Drain(0);
    }
    o.out = out_;
    o.lineBeforeExit = lineBeforeExit_;
    if (WIFEXITED(waitStatus_))
        o.status = WEXITSTATUS(waitStatus_);
    else if (WIFSIGNALED(waitStatus_))
        o.signal = WTERMSIG(waitStatus_);
    std::ifstream f(errPath_);
    std::stringstream ss;
    ss << f.rdbuf();
    o.err = ss.str();
    return o;
}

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
    if (!XTestQueryExtension(dpy_, &ev, &er, &maj, &min))
        throw std::runtime_error("no XTEST on " + display);
}

XClient::~XClient() {
    Close();
}

void XClient::Close() {
    if (dpy_)
        XCloseDisplay(dpy_);
    dpy_ = nullptr;
}

XClient::Match XClient::ByClass(const std::string &cls, const std::string &notName) {
    return [cls, notName](const ClassHint &h) {
        return h.cls == cls && (notName.empty() || h.name != notName);
    };
}

XClient::Match XClient::ByName(const std::string &name) {
    return [name](const ClassHint &h) { return h.name == name; };
}

void XClient::Walk(Window w, const Match &match, std::vector<Window> &found) {
    XClassHint hint{};
    if (XGetClassHint(dpy_, w, &hint)) {
        ClassHint h{hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : ""};
        if (hint.res_name)
            XFree(hint.res_name);
        if (hint.res_class)
            XFree(hint.res_class);
        XWindowAttributes a;
        if (match(h) && XGetWindowAttributes(dpy_, w, &a) && a.map_state == IsViewable)
            found.push_back(w);
        return; // a client's own subwindows are no clients
    }
    for (Window c : Children(w))
        Walk(c, match, found);
}

std::vector<Window> XClient::FindClients(const Match &match) {
    std::vector<Window> found;
    Walk(DefaultRootWindow(dpy_), match, found);
    return found;
}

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

std::vector<Window> XClient::Widgets(Window shell) {
    auto forms = Children(shell);
    if (forms.size() != 1)
        return {};
    // The toolkit realizes children last to first, so the stacking order is the reverse
    // of the creation order.
    auto kids = Children(forms[0]);
    return std::vector<Window>(kids.rbegin(), kids.rend());
}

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
    std::string saved = setlocale(LC_CTYPE, nullptr);
    if (setlocale(LC_CTYPE, locale)) {
        char **list = nullptr;
        int count = 0;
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

Window XClient::Await(const Match &match, Program *alive, std::chrono::milliseconds bound) {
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

void XClient::CtrlH() {
    KeyCode ctrl = XKeysymToKeycode(dpy_, XK_Control_L);
    KeyCode h = XKeysymToKeycode(dpy_, XK_h);
    XTestFakeKeyEvent(dpy_, ctrl, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, h, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, h, False, CurrentTime);
    XTestFakeKeyEvent(dpy_, ctrl, False, CurrentTime);
    XSync(dpy_, False);
}

void XClient::PressKey(const std::string &keysym, bool shift) {
    KeyCode key = XKeysymToKeycode(dpy_, XStringToKeysym(keysym.c_str()));
    KeyCode shiftKey = XKeysymToKeycode(dpy_, XK_Shift_L);
    if (shift)
        XTestFakeKeyEvent(dpy_, shiftKey, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, key, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, key, False, CurrentTime);
    if (shift)
        XTestFakeKeyEvent(dpy_, shiftKey, False, CurrentTime);
    XSync(dpy_, False);
}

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

bool XClient::MoveTo(Window w, int x, int y) {
    Geometry before = Geom(w);
    XMoveWindow(dpy_, w, x, y);
    XSync(dpy_, False);
    return WaitFor([&] {
        Geometry now = Geom(w);
        return now.rootX != before.rootX || now.rootY != before.rootY;
    });
}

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

void XClient::CloseByWindowManager(Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(dpy_, "_NET_CLOSE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = 2; // from a pager: a direct user action
    XSendEvent(dpy_, DefaultRootWindow(dpy_), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync(dpy_, False);
}

namespace {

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
    Grab(dpy_, g.rootX - g.border, g.rootY - g.border, g.width + 2 * g.border, 1, s);
    if (!s.img)
        return false;
    // A solid border is one colour; the stipple alternates two along every row.
    for (int x = 1; x < s.width; ++x)
        if (s.At(x, 0) == s.At(x - 1, 0))
            return false;
    return true;
}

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
    return frame.first != gap.first && frame.second >= 0.75 && gap.second >= 0.75;
}

Ink XClient::InkOf(Window w) {
    Geometry g = Geom(w);
    return InkOf(w, 0, 0, g.width, g.height);
}

void XClient::DestroyWindow(Window w) {
    XDestroyWindow(dpy_, w);
    XSync(dpy_, False);
}

void XClient::ParkPointer() {
    XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), 0, 0, CurrentTime);
    XSync(dpy_, False);
}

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
    unsigned long bg = 0;
    int best = -1;
    for (auto &kv : count)
        if (kv.second > best)
            bg = kv.first, best = kv.second;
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

Session::Session(bool windowManager, int width, int height)
    : server(width, height), wm(windowManager ? std::make_unique<WindowManager>(server) : nullptr),
      x(server.Name()) {
    // A pointer over a button would draw its highlight into what the tests look at.
    x.ParkPointer();
}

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

Outcome Session::Finish(std::chrono::milliseconds bound) {
    return program->Finish(bound);
}

Window RemindList(XClient &x, Window viewport) {
    for (Window c : x.Children(viewport)) {
        auto inner = x.Children(c);
        if (!inner.empty())
            return inner[0];
    }
    return 0;
}
