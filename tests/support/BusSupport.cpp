/*
 * Runs a dbus-daemon in a temporary folder, puts mock services and tools on it, and opens unix
 * sockets that only listen. The processes go through one helper that gives each its own process
 * group, so the destructors can end a service together with its helpers. The bus has to come
 * first: its constructor learns the address from the daemon's output, and Environment hands that
 * address and the private home to whatever runs on the bus.
 */
#include "tests/support/BusSupport.h"
#include "tests/support/Process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// In a process group of its own, stdout to out (or /dev/null).
pid_t Start(const std::vector<std::string> &argv,
            const std::vector<std::pair<std::string, std::string>> &vars, int out) {
    int null = DevNull(O_RDWR);
    pid_t pid = Spawn(argv, MergedEnv(vars), null, out >= 0 ? out : null,
                      getenv("ORV_TEST_BUS_VERBOSE") ? 2 : null, -1, true);
    close(null);
    if (pid < 0)
        throw std::runtime_error("fork failed");
    return pid;
}

} // namespace

PrivateSessionBus::PrivateSessionBus() {
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    home_ = PrivateHome(dir_.Path());
    pid_ = Start({"dbus-daemon", "--session", "--nofork", "--print-address=1",
                  "--address=unix:path=" + dir_ / "bus"},
                 home_, fds[1]);
    // With our copy of the write end closed, a daemon that dies early gives end of file here
    // instead of a read that blocks forever.
    close(fds[1]);
    char c;
    // Stops at the newline, because the running daemon may keep the pipe open and end of file
    // would not come.
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        address_.push_back(c);
    close(fds[0]);
    if (address_.empty())
        throw std::runtime_error("dbus-daemon gave no address");
}

PrivateSessionBus::~PrivateSessionBus() {
    Terminate(pid_, true);
}

std::vector<std::pair<std::string, std::string>> PrivateSessionBus::Environment() const {
    auto vars = home_;
    vars.push_back({"DBUS_SESSION_BUS_ADDRESS", address_});
    return vars;
}

MockService::MockService(const PrivateSessionBus &bus, const std::string &templateFile,
                         const std::string &busName, const std::string &parameters) {
    pid_ = Start({"/usr/bin/python3", "-m", "dbusmock", "--session", "--template", templateFile,
                  "-p", parameters},
                 bus.Environment(), -1);
    if (RunOnBus(bus, {"gdbus", "wait", "--session", "--timeout", "20", busName}) != 0) {
        // A constructor that throws gets no destructor call, so the process is ended here.
        Terminate(pid_, true);
        throw std::runtime_error("the mock of " + busName + " did not appear");
    }
}

MockService::~MockService() {
    Terminate(pid_, true);
}

int RunOnBus(const PrivateSessionBus &bus, const std::vector<std::string> &argv) {
    pid_t pid = Start(argv, bus.Environment(), -1);
    int status = 0;
    // A signal can interrupt the wait before the tool has ended; only then is it repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Any death by signal gives 128, whichever signal it was.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// path_ is built from dir_, which works because dir_ is declared before it in the class.
ListeningSocket::ListeningSocket() : path_(dir_ / "bus") {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    // The structure starts zeroed and its last byte is left alone, so the path stays terminated.
    strncpy(sa.sun_path, path_.c_str(), sizeof sa.sun_path - 1);
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0 ||
        listen(fd_, 8) != 0)
        throw std::runtime_error("cannot listen on " + path_);
}

ListeningSocket::~ListeningSocket() {
    close(fd_);
}

int ListeningSocket::Accept(int timeoutMs) {
    pollfd p{fd_, POLLIN, 0};
    // Waiting in poll first keeps accept4 from blocking past the timeout. A poll that fails, for
    // instance when a signal interrupts it, also gives -1.
    if (poll(&p, 1, timeoutMs) != 1)
        return -1;
    return accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
}
