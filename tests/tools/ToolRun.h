// Runs the translation tool as a user would from the shell, and switches the test's
// own locale for a while.
#pragma once

#include <clocale>
#include <cstdio>
#include <string>
#include <sys/wait.h>

#ifndef ORVUI_XLAT_PROGRAM
#error "the build passes ORVUI_XLAT_PROGRAM"
#endif

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err; // empty unless asked for
};

inline void AppendAll(std::FILE *from, std::string &to) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, from)) != 0)
        to.append(buffer, n);
}

// `environment` goes before the program ("env -u DISPLAY "); its stderr goes to errPath,
// which is read back, or is dropped when errPath is empty.
inline ToolRun RunXlat(std::string const &environment, std::string const &arguments,
                       std::string const &errPath = "") {
    std::string const command = environment + ORVUI_XLAT_PROGRAM + " " + arguments + " 2>" +
                                (errPath.empty() ? "/dev/null" : "'" + errPath + "'");
    ToolRun run;
    std::FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    AppendAll(pipe, run.out);
    int const status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (!errPath.empty()) {
        if (std::FILE *err = std::fopen(errPath.c_str(), "r")) {
            AppendAll(err, run.err);
            std::fclose(err);
        }
    }
    return run;
}

// LC_CTYPE set to a locale until the end of the scope.
class ScopedLocale {
public:
    explicit ScopedLocale(char const *name) : theOld(std::setlocale(LC_CTYPE, nullptr)) {
        theOk = std::setlocale(LC_CTYPE, name) != nullptr;
    }
    ~ScopedLocale() { std::setlocale(LC_CTYPE, theOld.c_str()); }
    ScopedLocale(ScopedLocale const &) = delete;
    ScopedLocale &operator=(ScopedLocale const &) = delete;
    bool Ok() const { return theOk; }

private:
    std::string theOld;
    bool theOk;
};
