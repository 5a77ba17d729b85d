/*
 * Builds environments for child processes, starts them, and ends them without leaving zombies.
 * MergedEnv and PrivateHome supply variables, Spawn puts the given descriptors in place and
 * executes the program, and Terminate stops and reaps what Spawn returned. RunInChild instead
 * forks to run a function of the caller's and waits for its result.
 */
#include "tests/support/Process.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

std::vector<std::string> MergedEnv(const std::vector<std::pair<std::string, std::string>> &vars,
                                   const std::vector<std::string> &remove) {
    std::map<std::string, std::string> env;
    for (char **e = environ; *e; ++e) {
        std::string s(*e);
        auto eq = s.find('=');
        if (eq != std::string::npos)
            env[s.substr(0, eq)] = s.substr(eq + 1);
    }
    // Removal comes before setting, so a name in both lists ends up set.
    for (auto &r : remove)
        env.erase(r);
    for (auto &v : vars)
        env[v.first] = v.second;
    std::vector<std::string> out;
    for (auto &kv : env)
        out.push_back(kv.first + "=" + kv.second);
    return out;
}

pid_t Spawn(const std::vector<std::string> &argv, const std::vector<std::string> &env, int in,
            int out, int err, int extra, bool group) {
    // The pointer arrays are built before the fork, so the child allocates nothing before exec;
    // another thread could have held the allocator's lock at the fork.
    std::vector<char *> a, e;
    for (auto &s : argv)
        a.push_back(const_cast<char *>(s.c_str()));
    a.push_back(nullptr);
    for (auto &s : env)
        e.push_back(const_cast<char *>(s.c_str()));
    e.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        if (group)
            setpgid(0, 0);
        if (extra >= 0)
            dup2(extra, 3);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execve(a[0], a.data(), e.data());
        // Reached only if execve failed, since a successful exec does not return. This one
        // searches PATH.
        execvpe(a[0], a.data(), e.data());
        // _exit leaves the parent's exit handlers and copied stdio buffers alone.
        _exit(127);
    }
    return pid;
}

int DevNull(int flags) {
    return open("/dev/null", flags | O_CLOEXEC);
}

void Terminate(pid_t &pid, bool group) {
    using namespace std::chrono_literals;
    // kill with 0 or -1 would signal this process's own group or nearly everything, so an unset
    // pid stops here. Setting pid to -1 at the end makes a second call harmless.
    if (pid <= 0)
        return;
    pid_t target = group ? -pid : pid;
    kill(target, SIGTERM);
    // 100 rounds of 20 ms make the two seconds of grace.
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            if (group)
                kill(target, SIGKILL); // helpers that outlived their leader
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(20ms);
    }
    kill(target, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

std::vector<std::pair<std::string, std::string>> PrivateHome(const std::string &dir) {
    const std::string home = dir + "/home", runtime = dir + "/run";
    std::error_code ignored;
    for (const char *sub : {"/.config", "/.local/share", "/.cache"})
        std::filesystem::create_directories(home + sub, ignored);
    // Needs dir to exist, which the loop above has seen to. Runtime folders are meant for their
    // owner alone, hence 0700.
    mkdir(runtime.c_str(), 0700);
    return {{"HOME", home},
            {"XDG_CONFIG_HOME", home + "/.config"},
            {"XDG_DATA_HOME", home + "/.local/share"},
            {"XDG_CACHE_HOME", home + "/.cache"},
            {"XDG_RUNTIME_DIR", runtime}};
}

int RunInChild(const std::function<int()> &body) {
    // Output still buffered would be copied into the child and could be printed twice if body
    // flushes.
    std::fflush(nullptr);
    const pid_t child = fork();
    // The child must not return into the test runner. Only the low 8 bits of the result survive,
    // so -1 arrives as 255.
    if (child == 0)
        _exit(body());
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
