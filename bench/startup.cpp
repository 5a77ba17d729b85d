// Start-up time and peak memory of a dialog program against a reference one
// (or two), run alternately on the same X server.
//
//   orv_startup --runs N --name NAME [--settle MS] [--env K=V]...
//               --stdin FILE -- PROGRAM ARGS... ::: REFERENCE ARGS...
//               [::: SECOND_REFERENCE ARGS...]
//
// A run starts a process with FILE on its standard input and waits for the
// first MapNotify of a top-level window (a child of the root, seen through
// SubstructureNotifyMask on the root). Start-up is the time from just before
// fork to that event. After a short settle, so that the first frame has been
// drawn, VmHWM is read from /proc and the process is killed: runs then never
// wait for the program's own exit pause. Run this on a server of its own,
// without a window manager, so that the map is the client's own request.
// With a second reference the three take turns going first, and its figures
// are printed as reference2_* and median_ratio2 / hwm_ratio2.

#include <X11/Xlib.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

double Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Program {
    std::vector<std::string> argv;
    std::string input; // empty: /dev/null
};

struct Sample {
    double startupMs = -1;
    long hwmKiB = -1;
};

long ReadHwm(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", int(pid));
    FILE *f = std::fopen(path, "r");
    if (!f)
        return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1)
            break;
    std::fclose(f);
    return kib;
}

void Drain(Display *display) {
    XSync(display, False);
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
    }
}

// Waits for the first top-level map, the process's end, or the deadline. A
// map of an override-redirect window is a popup, not the dialog.
bool WaitForMap(Display *display, Window root, pid_t pid, double deadline, double &when,
                int &status) {
    int const fd = ConnectionNumber(display);
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.event == root &&
                !event.xmap.override_redirect) {
                when = Now();
                return true;
            }
        }
        if (waitpid(pid, &status, WNOHANG) == pid)
            return false;
        double const left = deadline - Now();
        if (left <= 0)
            return false;
        pollfd p = {fd, POLLIN, 0};
        poll(&p, 1, int(std::min(left, 20.0)) + 1);
    }
}

Sample RunOnce(Display *display, Window root, Program const &program,
               std::vector<std::string> const &env, int settleMs) {
    Drain(display);
    std::vector<char *> args;
    for (auto const &a : program.argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);

    Sample sample;
    char answer[] = "/tmp/orv-startup-answer-XXXXXX";
    int const answerFd = mkstemp(answer);
    if (answerFd < 0) {
        std::perror("mkstemp");
        std::exit(2);
    }
    double const start = Now();
    pid_t const pid = fork();
    if (pid == 0) {
        int in = open(program.input.empty() ? "/dev/null" : program.input.c_str(), O_RDONLY);
        if (in < 0)
            _exit(127);
        dup2(in, 0);
        dup2(answerFd, 1);
        close(in);
        close(answerFd);
        for (auto const &e : env)
            putenv(const_cast<char *>(e.c_str()));
        execvp(args[0], args.data());
        _exit(127);
    }
    if (pid < 0) {
        std::perror("fork");
        std::exit(2);
    }
    double mapped = 0;
    int status = 0;
    if (WaitForMap(display, root, pid, start + 20000, mapped, status)) {
        sample.startupMs = mapped - start;
        usleep(useconds_t(settleMs) * 1000);
        sample.hwmKiB = ReadHwm(pid);
        kill(pid, SIGKILL);
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    } else {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        char line[512] = {};
        ssize_t const got = pread(answerFd, line, sizeof line - 1, 0);
        std::fprintf(stderr, "%s: no window (status %d): %s\n", args[0],
                     WIFEXITED(status) ? WEXITSTATUS(status) : -1, got > 0 ? line : "");
    }
    close(answerFd);
    unlink(answer);
    Drain(display);
    return sample;
}

double Median(std::vector<double> v) {
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    size_t const n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

[[noreturn]] void Usage() {
    std::fprintf(stderr, "usage: orv_startup --runs N --name NAME [--settle MS] [--env K=V]... "
                         "--stdin FILE -- PROGRAM ARGS... ::: REFERENCE ARGS... "
                         "[::: SECOND_REFERENCE ARGS...]\n");
    std::exit(2);
}

} // namespace

int main(int argc, char **argv) {
    int runs = 21, settleMs = 150;
    std::string name = "case";
    std::vector<std::string> env;
    std::vector<Program> programs(1); // the subject, then the references
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        std::string const option = argv[i];
        if (i + 1 >= argc)
            Usage();
        if (option == "--runs")
            runs = std::atoi(argv[++i]);
        else if (option == "--name")
            name = argv[++i];
        else if (option == "--settle")
            settleMs = std::atoi(argv[++i]);
        else if (option == "--env")
            env.push_back(argv[++i]);
        else if (option == "--stdin")
            programs[0].input = argv[++i];
        else
            Usage();
    }
    for (++i; i < argc; ++i) {
        if (std::strcmp(argv[i], ":::") == 0)
            programs.emplace_back();
        else
            programs.back().argv.push_back(argv[i]);
    }
    size_t const count = programs.size();
    if (count < 2 || count > 3 || runs < 1)
        Usage();
    for (auto const &p : programs)
        if (p.argv.empty())
            Usage();
    // All get the request; a reference that does not read it ignores it.
    for (auto &p : programs)
        p.input = programs[0].input;

    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open display\n");
        return 2;
    }
    Window const root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    signal(SIGPIPE, SIG_IGN);

    // One unmeasured run of each, so all start from a warm page cache.
    for (auto const &p : programs)
        RunOnce(display, root, p, env, 0);

    std::vector<double> times[3], hwm[3], ratios[3];
    int failures = 0;
    for (int run = 0; run != runs; ++run) {
        // Take turns going first, so drift in the machine's load hits all.
        Sample s[3];
        for (size_t k = 0; k != count; ++k) {
            size_t const which = (size_t(run) + k) % count;
            s[which] = RunOnce(display, root, programs[which], env, settleMs);
        }
        bool failed = false;
        for (size_t k = 0; k != count; ++k)
            failed |= s[k].startupMs < 0;
        if (failed) {
            ++failures;
            continue;
        }
        for (size_t k = 0; k != count; ++k) {
            times[k].push_back(s[k].startupMs);
            hwm[k].push_back(double(s[k].hwmKiB));
            ratios[k].push_back(s[0].startupMs / s[k].startupMs);
        }
    }
    XCloseDisplay(display);
    if (times[0].empty()) {
        std::fprintf(stderr, "%s: every run failed\n", name.c_str());
        return 1;
    }
    double const m0 = Median(times[0]), m1 = Median(times[1]);
    double const h0 = Median(hwm[0]), h1 = Median(hwm[1]);
    // One line per case, read by scripts/bench.sh.
    std::printf("%s runs=%zu failed=%d startup_ms=%.2f reference_ms=%.2f median_ratio=%.3f "
                "ratio_of_medians=%.3f min_ms=%.2f reference_min_ms=%.2f hwm_kib=%.0f "
                "reference_hwm_kib=%.0f hwm_ratio=%.3f",
                name.c_str(), times[0].size(), failures, m0, m1, Median(ratios[1]), m0 / m1,
                *std::min_element(times[0].begin(), times[0].end()),
                *std::min_element(times[1].begin(), times[1].end()), h0, h1, h0 / h1);
    if (count == 3) {
        double const m2 = Median(times[2]), h2 = Median(hwm[2]);
        std::printf(" reference2_ms=%.2f median_ratio2=%.3f reference2_min_ms=%.2f "
                    "reference2_hwm_kib=%.0f hwm_ratio2=%.3f",
                    m2, Median(ratios[2]), *std::min_element(times[2].begin(), times[2].end()), h2,
                    h0 / h2);
    }
    std::printf("\n");
    return failures ? 1 : 0;
}
