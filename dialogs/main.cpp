// The program: reads the command word and hands the request to its dialog.

#include "dialogs/Dialogs.h"
#include "protocol/ExitCleanup.h"
#include "protocol/Request.h"

#include <csignal>
#include <cstring>

int main(int argc, char **argv) {
    // An agent that stops reading must not turn our answer into a death by
    // signal: the write fails quietly and the exit status still reaches it.
    signal(SIGPIPE, SIG_IGN);
    char line[cRequestLineSize];
    if (!GetNextLine(line, sizeof line))
        ExitCleanup(-1, badCommandError);
    const struct {
        const char *word;
        int (*handler)(const char *, int, char **);
    } commands[] = {
        {progressCommand, DoProgressMessage},
        {actionUICommand, DoActionUIMessage},
        {remindCommand, DoRemindMessage},
    };
    for (const auto &command : commands) {
        size_t length = strlen(command.word);
        if (strncmp(line, command.word, length) == 0)
            return command.handler(line + length, argc, argv);
    }
    ExitCleanup(-1, badCommandError);
}
