// A private session bus for the tests, the services of the tests' own on it
// (python3-dbusmock, where Debian has no real service), and sockets that
// accept and then say nothing or what the test wants.
#pragma once

#include "tests/support/TempDir.h"

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// dbus-daemon --session --nofork --print-address, stopped with the object. It
// and what it starts on demand live in a home of their own.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;
    const std::string &Address() const { return address_; }
    const std::string &Dir() const { return dir_.Path(); }
    // The bus and its home, for what runs on it.
    std::vector<std::pair<std::string, std::string>> Environment() const;

private:
    pid_t pid_ = -1;
    TempDir dir_;
    std::vector<std::pair<std::string, std::string>> home_;
    std::string address_;
};

// `python3 -m dbusmock --template FILE -p PARAMETERS` on the bus; returns once
// the service owns its name.
class MockService {
public:
    MockService(const PrivateSessionBus &bus, const std::string &templateFile,
                const std::string &busName, const std::string &parameters = "{}");
    ~MockService();
    MockService(const MockService &) = delete;
    MockService &operator=(const MockService &) = delete;

private:
    pid_t pid_ = -1;
};

// Runs a tool (gdbus call ...) with the bus in its environment; its exit status.
int RunOnBus(const PrivateSessionBus &bus, const std::vector<std::string> &argv);

// A unix socket listening in a folder of its own; connections queue unanswered
// until the test accepts them.
class ListeningSocket {
public:
    ListeningSocket();
    ~ListeningSocket();
    ListeningSocket(const ListeningSocket &) = delete;
    ListeningSocket &operator=(const ListeningSocket &) = delete;
    std::string Address() const { return "unix:path=" + path_; }
    const std::string &Path() const { return path_; }
    // A connection within timeoutMs, or -1.
    int Accept(int timeoutMs);

private:
    int fd_ = -1;
    TempDir dir_;
    std::string path_;
};
