/*
 * Starts the program under test with pipes on stdin and stdout and a temporary file for stderr,
 * feeds it a request and gathers its output and exit state into an Outcome. A test usually starts
 * an XServer first and passes its name through RunOptions, then writes the request, closes stdin,
 * looks at the windows through XClient and calls Finish. Write and Finish both empty the stdout
 * pipe into the same buffer while they wait, so a program that writes much cannot block for want
 * of a reader.
 */
#include "FaultHarness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <map>
#include <ostream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

const char *ProgramPath() {
    return ORVUI_PATH;
}

std::string Field(const std::string &key, long value) {
    return key + ":" + std::to_string(value) + "\n";
}

// The count covers the bytes alone, not the newline after them, so the bytes may hold newlines
// themselves: Payload("TITLE", "T") gives "TITLE:1\nT\n".
std::string Payload(const std::string &key, const std::string &bytes) {
    return key + ":" + std::to_string(bytes.size()) + "\n" + bytes + "\n";
}

namespace {

// A broken pipe is something the tests provoke; it must not end them.
struct IgnoreSigpipe {
    IgnoreSigpipe() { signal(SIGPIPE, SIG_IGN); }
} ignoreSigpipe;

// Rights are restored first, since a directory without write or search permission could not be
// emptied. The path goes into the shell between single quotes and so must not contain one.
void RemoveTree(const std::string &path) {
    std::string command = "chmod -R u+rwx '" + path + "' 2>/dev/null; rm -rf '" + path + "'";
    if (system(command.c_str()) != 0) {
        // Leaving a temporary directory behind is harmless.
    }
}

// Allows about two seconds (100 waits of 20 ms) after the first signal before resorting to
// SIGKILL. The guard matters because kill() takes 0 and negative numbers as process groups, and -1
// as every process it may signal.
void Terminate(pid_t pid, int sig) {
    if (pid <= 0)
        return;
    kill(pid, sig);
    for (int i = 0; i < 100; i++) {
        // Also true for -1, when there is no such child left to wait for.
        if (waitpid(pid, nullptr, WNOHANG) != 0)
            return;
        std::this_thread::sleep_for(20ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// The sanitizer build's program gets full stacks, so that the toolkit frames
// named in the suppressions are seen, and the suppressions themselves.
std::vector<std::pair<std::string, std::string>> Variables(const RunOptions &o) {
    std::vector<std::pair<std::string, std::string>> vars;
#ifdef ORV_SANITIZED_PROGRAM
    vars = {{"ASAN_OPTIONS", "abort_on_error=1:detect_leaks=1:fast_unwind_on_malloc=0"},
            {"LSAN_OPTIONS", std::string("suppressions=") + ORV_SOURCE_DIR +
                                 "/tests/lsan.supp:print_suppressions=0"}};
#endif
    for (const auto &kv : o.vars) {
        auto same = [&](const auto &v) { return v.first == kv.first; };
        // An entry of the test replaces a default or an earlier entry of the same name, so the
        // last one wins and each name stays unique.
        vars.erase(std::remove_if(vars.begin(), vars.end(), same), vars.end());
        vars.push_back(kv);
    }
    return vars;
}

std::vector<std::string> Environment(const RunOptions &o) {
    std::vector<std::pair<std::string, std::string>> vars = Variables(o);
    // Locale and display come from the test alone.
    static const char *const dropped[] = {"DISPLAY",  "LANG",        "LANGUAGE",  "LC_ALL",
                                          "LC_CTYPE", "LC_MESSAGES", "XAUTHORITY"};
    std::vector<std::string> env;
    for (char **e = environ; *e; e++) {
        std::string v = *e;
        std::string name = v.substr(0, v.find('='));
        // Inherited values that the test sets itself are left out, or the name would stand twice
        // in the environment.
        bool overridden =
            std::any_of(vars.begin(), vars.end(), [&](const auto &kv) { return kv.first == name; });
        if (!overridden &&
            std::find(std::begin(dropped), std::end(dropped), name) == std::end(dropped))
            env.push_back(v);
    }
    if (!o.display.empty())
        env.push_back("DISPLAY=" + o.display);
    env.push_back("LC_ALL=" + o.locale);
    for (const auto &kv : vars)
        env.push_back(kv.first + "=" + kv.second);
    return env;
}

} // namespace

TempDir::TempDir() {
    char pattern[] = "/tmp/orvfault.XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    // mkdtemp creates the directory with mode 0700.
    chmod(path_.c_str(), 0755); // readable by the unprivileged program too
}

TempDir::~TempDir() {
    RemoveTree(path_);
}

std::string TempDir::Write(const std::string &name, const std::string &bytes) const {
    std::string path = path_ + "/" + name;
    std::ofstream f(path, std::ios::binary);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    if (!f)
        throw std::runtime_error("cannot write " + path);
    return path;
}

// With -displayfd, Xvfb picks a free display itself and writes its number and a newline to that
// descriptor once it is ready. Reading that line thus yields the name and also waits for the
// start.
XServer::XServer() {
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
        // The read end may sit on descriptor 3 itself.
        close(fds[0]);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        // When the pipe already sits on 3, dup2 would change nothing and the close would take away
        // the very descriptor Xvfb is to write to.
        if (fds[1] != 3) {
            dup2(fds[1], 3);
            close(fds[1]);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               static_cast<char *>(nullptr));
        _exit(127);
    }
    // With the parent's copy closed, a failed exec or an early exit of Xvfb shows up as end of
    // file instead of using up the 20 seconds.
    close(fds[1]);
    std::string number;
    auto deadline = Clock::now() + 20s;
    while (Clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char c;
            if (read(fds[0], &c, 1) <= 0 || c == '\n')
                break;
            number += c;
        }
    }
    close(fds[0]);
    if (number.empty()) {
        Kill();
        throw std::runtime_error("Xvfb did not start");
    }
    name_ = ":" + number;
}

XServer::~XServer() {
    Kill();
}

void XServer::Kill() {
    Terminate(pid_, SIGKILL);
    // Makes a second call harmless, as when the destructor follows an explicit Kill: Terminate
    // ignores pids that are not positive.
    pid_ = -1;
}

std::ostream &operator<<(std::ostream &os, const Outcome &o) {
    os << "out=\"" << o.out << "\" status=" << o.status << " signal=" << o.signal
       << " timedOut=" << o.timedOut << " elapsed=" << o.elapsed.count() << "ms";
    if (!o.err.empty())
        os << "\n--- stderr (tail) ---\n"
           << o.err.substr(o.err.size() > 3000 ? o.err.size() - 3000 : 0);
    return os;
}

Program::Program(const RunOptions &options) {
    int in[2], out[2];
    // Close-on-exec keeps the parent's pipe ends out of the program. If it held the write end of
    // its own stdin, it would never see end of file there. The copies dup2 makes on 0 and 1 do not
    // carry the flag.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    char errPattern[] = "/tmp/orvfault-err.XXXXXX";
    int errFd = mkstemp(errPattern);
    if (errFd < 0)
        throw std::runtime_error("mkstemp failed");
    errPath_ = errPattern;
    std::vector<std::string> env = Environment(options);
    // These pointers lead into the strings of env, which must stay unchanged until the exec.
    // Building both before the fork leaves the child little to do.
    std::vector<char *> envp;
    for (auto &e : env)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);
    bool dropRights = options.asNobody && geteuid() == 0;
    if (dropRights)
        fchown(errFd, 65534, 65534);
    started_ = Clock::now();
    pid_ = fork();
    if (pid_ == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(errFd, 2);
        // An ignored signal stays ignored across exec, so without this the program would inherit
        // the harness's setting.
        signal(SIGPIPE, SIG_DFL);
        // The order counts: once setuid has given up root, the groups could no longer be changed.
        // Exit status 126 tells this failure from 127, a failed exec.
        if (dropRights && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(126);
        char *argv[] = {const_cast<char *>(ProgramPath()), nullptr};
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(errFd);
    inFd_ = in[1];
    outFd_ = out[0];
    // Non-blocking ends let Write turn to Drain when the pipe is full, and let Drain read until
    // nothing is left without getting stuck.
    fcntl(inFd_, F_SETFL, O_NONBLOCK);
    fcntl(outFd_, F_SETFL, O_NONBLOCK);
}

Program::~Program() {
    // Once the exit has been collected, the pid may belong to another process and must not be
    // signalled.
    if (!exited_)
        Terminate(pid_, SIGKILL);
    CloseStdin();
    CloseStdout();
    unlink(errPath_.c_str());
}

// The bound is checked when a write makes no progress, so a request that is read steadily may take
// longer than that.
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
        if (Clock::now() > deadline)
            return false;
        // The program may itself be stuck on a full stdout and read no further until someone
        // empties it.
        Drain(0);
        pollfd p{inFd_, POLLOUT, 0};
        poll(&p, 1, 50);
    }
    return done == bytes.size();
}

void Program::CloseStdin() {
    if (inFd_ >= 0)
        close(inFd_);
    inFd_ = -1;
}

void Program::CloseStdout() {
    if (outFd_ >= 0)
        close(outFd_);
    outFd_ = -1;
}

// Waits up to the timeout for output, then takes all that is there. With stdout closed it sleeps
// instead, so that the loop in Finish does not spin.
void Program::Drain(int timeoutMs) {
    if (outFd_ < 0) {
        if (timeoutMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return;
    }
    pollfd p{outFd_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0)
        return;
    char buffer[4096];
    ssize_t n;
    while ((n = read(outFd_, buffer, sizeof buffer)) > 0)
        out_.append(buffer, size_t(n));
    // Zero means every write end is closed; -1 is usually just an empty pipe, which stays open.
    if (n == 0)
        CloseStdout();
}

bool Program::Running() {
    // Collects the exit once and keeps its status for Finish; a further waitpid on the same pid
    // would fail.
    if (!exited_ && waitpid(pid_, &waitStatus_, WNOHANG) == pid_)
        exited_ = true;
    return !exited_;
}

Outcome Program::Finish(std::chrono::milliseconds bound) {
    Outcome o;
    // Counted from the start of the program, not from this call: with a bound of 60 s, a call made
    // 10 s after the start waits at most 50 s.
    auto deadline = started_ + bound;
    while (Running()) {
        if (Clock::now() > deadline) {
            o.timedOut = true;
            kill(pid_, SIGKILL);
            waitpid(pid_, &waitStatus_, 0);
            exited_ = true;
            break;
        }
        Drain(20);
    }
    o.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started_);
    // Whatever is left in the pipe arrived before the exit.
    while (outFd_ >= 0) {
        // Ends at end of file, or when 50 ms bring nothing new, since a process the program left
        // behind could hold the pipe open.
        size_t before = out_.size();
        Drain(50);
        if (outFd_ >= 0 && out_.size() == before)
            break;
    }
    o.out = out_;
    if (WIFEXITED(waitStatus_))
        o.status = WEXITSTATUS(waitStatus_);
    else if (WIFSIGNALED(waitStatus_))
        o.signal = WTERMSIG(waitStatus_);
    std::ifstream err(errPath_);
    std::stringstream ss;
    ss << err.rdbuf();
    o.err = ss.str();
    return o;
}

XClient::XClient(const std::string &display) {
    dpy_ = XOpenDisplay(display.c_str());
    if (!dpy_)
        throw std::runtime_error("cannot open display " + display);
}

XClient::~XClient() {
    Close();
}

void XClient::Close() {
    if (dpy_)
        XCloseDisplay(dpy_);
    dpy_ = nullptr;
}

namespace {

int IgnoreXErrors(Display *, XErrorEvent *) {
    return 0; // windows come and go while they are searched
}

// Searches the window and everything below it, because a window manager may have put the program's
// window inside a frame of its own.
void Walk(Display *dpy, Window w, const char *cls, std::vector<XWindow> &found) {
    XClassHint hint;
    if (XGetClassHint(dpy, w, &hint)) {
        bool match = hint.res_class && strcmp(hint.res_class, cls) == 0;
        XFree(hint.res_name);
        XFree(hint.res_class);
        XWindowAttributes a;
        if (match && XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable)
            found.push_back(w);
    }
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(dpy, w, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; i++)
            Walk(dpy, children[i], cls, found);
        if (children)
            XFree(children);
    }
}

} // namespace

std::vector<XWindow> XClient::Find(const char *cls) {
    // The handler belongs to the whole process, and errors arrive late. XSync brings in those of
    // this search before the old handler returns.
    auto old = XSetErrorHandler(IgnoreXErrors);
    std::vector<XWindow> found;
    Walk(dpy_, DefaultRootWindow(dpy_), cls, found);
    XSync(dpy_, False);
    XSetErrorHandler(old);
    return found;
}

XWindow XClient::Await(const char *cls, Program &program, std::chrono::milliseconds bound) {
    auto deadline = Clock::now() + bound;
    XWindow last = 0;
    int width = -1, height = -1, stable = 0;
    while (Clock::now() < deadline && program.Running()) {
        std::vector<XWindow> found = Find(cls);
        if (found.size() == 1) {
            XWindowAttributes a;
            auto old = XSetErrorHandler(IgnoreXErrors);
            bool ok = XGetWindowAttributes(dpy_, found[0], &a);
            XSync(dpy_, False);
            XSetErrorHandler(old);
            if (ok && found[0] == last && a.width == width && a.height == height) {
                // The first sighting sets the values to compare with, and three equal looks must
                // follow: a window first seen in round 1 is returned in round 4 at the earliest,
                // some 300 ms later.
                if (++stable >= 3)
                    return last;
            } else {
                stable = 0;
            }
            last = found[0];
            // No real width is -1, so a failed query cannot count as standing still in the next
            // round.
            width = ok ? a.width : -1;
            height = ok ? a.height : -1;
        }
        std::this_thread::sleep_for(100ms);
    }
    return 0;
}

// The result runs row by row, with pixel (x, y) of the cropped area at y * width + x. Differing
// pixels at (3, 2) and (5, 4) give a 3 by 3 area of nine entries. A window of one colour gives an
// empty result and zero sizes.
std::vector<bool> XClient::Ink(XWindow w, int &width, int &height) {
    width = height = 0;
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy_, w, &a))
        return {};
    XImage *img =
        XGetImage(dpy_, w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!img)
        return {};
    std::map<unsigned long, int> count;
    for (int y = 0; y < a.height; y++)
        for (int x = 0; x < a.width; x++)
            count[XGetPixel(img, x, y)]++;
    unsigned long bg = 0;
    int best = -1;
    for (auto &kv : count)
        if (kv.second > best)
            bg = kv.first, best = kv.second;
    // The box starts inside out, so the first differing pixel sets all four edges, and x1 stays -1
    // if there is none.
    int x0 = a.width, y0 = a.height, x1 = -1, y1 = -1;
    for (int y = 0; y < a.height; y++)
        for (int x = 0; x < a.width; x++)
            if (XGetPixel(img, x, y) != bg) {
                x0 = std::min(x0, x), y0 = std::min(y0, y);
                x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    std::vector<bool> bits;
    if (x1 >= 0) {
        width = x1 - x0 + 1;
        height = y1 - y0 + 1;
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++)
                bits.push_back(XGetPixel(img, x, y) != bg);
    }
    XDestroyImage(img);
    return bits;
}

void XClient::SendDeleteWindow(XWindow w) {
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server sends the event to the client that created the window.
    XSendEvent(dpy_, w, False, NoEventMask, &e);
    XFlush(dpy_);
}
