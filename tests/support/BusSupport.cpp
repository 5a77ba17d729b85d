#include "tests/support/BusSupport.h"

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

std::string MakeTempDir() {
    char dir[] = "/tmp/orvui-bus-XXXXXX";
    if (!mkdtemp(dir))
        throw std::runtime_error("mkdtemp failed");
    return dir;
}

// fork + exec in a process group of its own, stdout to out (or /dev/null).
pid_t Start(const std::vector<std::string> &argv, const std::string &busAddress, int out) {
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        setpgid(0, 0);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(out >= 0 ? out : null, 1);
        if (!getenv("ORV_TEST_BUS_VERBOSE"))
            dup2(null, 2);
        if (!busAddress.empty())
            setenv("DBUS_SESSION_BUS_ADDRESS", busAddress.c_str(), 1);
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

void Stop(pid_t pid) {
    if (pid <= 0)
        return;
    kill(-pid, SIGTERM);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

} // namespace

PrivateSessionBus::PrivateSessionBus() : dir_(MakeTempDir()) {
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    pid_ = Start({"dbus-daemon", "--session", "--nofork", "--print-address=1",
                  "--address=unix:path=" + dir_ + "/bus"},
                 "", fds[1]);
    close(fds[1]);
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        address_.push_back(c);
    close(fds[0]);
    if (address_.empty())
        throw std::runtime_error("dbus-daemon gave no address");
}

PrivateSessionBus::~PrivateSessionBus() {
    Stop(pid_);
    std::string rm = "rm -rf '" + dir_ + "'";
    if (system(rm.c_str()) != 0)
        perror("rm");
}

MockService::MockService(const PrivateSessionBus &bus, const std::string &templateFile,
                         const std::string &busName, const std::string &parameters) {
    pid_ = Start({"/usr/bin/python3", "-m", "dbusmock", "--session", "--template", templateFile,
                  "-p", parameters},
                 bus.Address(), -1);
    if (RunOnBus(bus, {"gdbus", "wait", "--session", "--timeout", "20", busName}) != 0) {
        Stop(pid_);
        throw std::runtime_error("the mock of " + busName + " did not appear");
    }
}

MockService::~MockService() {
    Stop(pid_);
}

int RunOnBus(const PrivateSessionBus &bus, const std::vector<std::string> &argv) {
    pid_t pid = Start(argv, bus.Address(), -1);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

ListeningSocket::ListeningSocket() : dir_(MakeTempDir()), path_(dir_ + "/bus") {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    strncpy(sa.sun_path, path_.c_str(), sizeof sa.sun_path - 1);
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0 ||
        listen(fd_, 8) != 0)
        throw std::runtime_error("cannot listen on " + path_);
}

ListeningSocket::~ListeningSocket() {
    close(fd_);
    unlink(path_.c_str());
    rmdir(dir_.c_str());
}

int ListeningSocket::Accept(int timeoutMs) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) != 1)
        return -1;
    return accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
}
