// Starting and ending the processes a test needs, the one way every suite does it.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

// This process's environment with names removed and variables set or replaced.
std::vector<std::string> MergedEnv(const std::vector<std::pair<std::string, std::string>> &vars,
                                   const std::vector<std::string> &remove = {});

// fork + exec with the given descriptors in place of 0, 1, 2 (and 3 when extra >= 0);
// in a process group of its own when asked, so that its helpers end with it. A
// name without a slash is looked up in PATH.
pid_t Spawn(const std::vector<std::string> &argv, const std::vector<std::string> &env, int in,
            int out, int err, int extra = -1, bool group = false);

// /dev/null, closed on exec.
int DevNull(int flags);

// SIGTERM, then SIGKILL after two seconds; a group leader takes its group along.
// Reaps it and sets pid to -1.
void Terminate(pid_t &pid, bool group = false);

// HOME, the XDG folders and a runtime folder, made inside dir (dir/home,
// dir/run), for whatever a test starts that keeps settings or state. A bus
// hands its own environment to the services it starts on demand (the
// settings service above all), so a bus needs these as much as its clients.
std::vector<std::pair<std::string, std::string>> PrivateHome(const std::string &dir);

// Runs body in a forked child, for what needs a fresh process, other rights or
// other limits; its exit status, 128 + signal when one ended it, -1 when it could
// not run.
int RunInChild(const std::function<int()> &body);
