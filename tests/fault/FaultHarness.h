// Runs the real orvui as the agent does, but with the hands of a saboteur:
// the request written piece by piece, either pipe end closed early, a private
// Xvfb that can be killed, and the windows looked at through the server.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Kept free of Xlib, whose macros clash with GoogleTest.
struct _XDisplay;
using XWindow = unsigned long;

const char *ProgramPath();

// "KEY:value\n" and "KEY:<count>\n" followed by the bytes.
std::string Field(const std::string &key, long value);
std::string Payload(const std::string &key, const std::string &bytes);

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &Path() const { return path_; }
    std::string Write(const std::string &name, const std::string &bytes) const;

private:
    std::string path_;
};

class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;
    const std::string &Name() const { return name_; }
    // Kills the server at once, as a crash of the display would.
    void Kill();

private:
    pid_t pid_ = -1;
    std::string name_;
};

struct Outcome {
    std::string out;       // all the program wrote on stdout
    int status = -1;       // exit status; -1 when a signal ended it
    int signal = 0;        // that signal
    bool timedOut = false; // the harness had to kill it
    std::chrono::milliseconds elapsed{0};
    std::string err; // stderr, for the failure message
};

std::ostream &operator<<(std::ostream &os, const Outcome &o);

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
    bool Running();
    // Waits for the exit, killing the program after the bound.
    Outcome Finish(std::chrono::milliseconds bound = 30s);

private:
    void Drain(int timeoutMs);
    pid_t pid_ = -1;
    int inFd_ = -1, outFd_ = -1;
    bool exited_ = false;
    int waitStatus_ = 0;
    std::string out_, errPath_;
    Clock::time_point started_;
};

// The view of the display that a person has: windows, their pixels, and the
// window manager's close message.
class XClient {
public:
    explicit XClient(const std::string &display);
    ~XClient();
    XClient(const XClient &) = delete;
    XClient &operator=(const XClient &) = delete;

    // The one viewable window of the class, once it has held still; 0 when
    // none shows up within the bound or the program ends first.
    XWindow Await(const char *cls, Program &program, std::chrono::milliseconds bound = 30s);
    // The pixels of a window that differ from its dominant colour, cropped.
    std::vector<bool> Ink(XWindow w, int &width, int &height);
    void SendDeleteWindow(XWindow w);
    // Closes the connection; needed before the server goes away, since Xlib
    // ends the process on a lost connection.
    void Close();

private:
    std::vector<XWindow> Find(const char *cls);
    _XDisplay *dpy_ = nullptr;
};
