// A 100 MB message: the helper may show it or refuse it, but must not crash
// or hang, and answers with one line either way.

#include "tests/support/Expect.h"
#include "tests/support/Requests.h"
#include "tests/support/XHarness.h"

#include <gtest/gtest.h>

#include <iostream>

namespace {

// An ACTIONUI dialog that answers "OK" by itself after that many seconds.
ActionRequest Countdown(int64 seconds) {
    ActionRequest r;
    r.modifiers = ":CANCEL:AUTO";
    r.autoTime = seconds;
    return r;
}

std::string HugeText() {
    std::string line = "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod.\n";
    std::string text;
    text.reserve(100u << 20);
    while (text.size() + line.size() <= (100u << 20))
        text += line;
    text.append((100u << 20) - text.size(), 'x');
    return text;
}

void ExpectAnswerOrClearError(const Outcome &o, const char *answer) {
    std::cout << "ended: " << o << "\n"; // answered or refused, for the record
    if (o.out.rfind("Error: ", 0) == 0)
        ExpectError(o, o.out.substr(0, o.out.find('\n')));
    else
        ExpectAnswer(o, answer);
}

TEST(HugeMessage, ActionCountdownStillAnswers) {
    XServer server;
    Program p(RunOptions{server.Name()});
    ActionRequest r = Countdown(2);
    r.message = HugeText();
    p.Write(r.Bytes(), 180s);
    p.CloseStdin();
    ExpectAnswerOrClearError(p.Finish(280s), "OK");
}

TEST(HugeMessage, ProgressStillAnswersTheClose) {
    XServer server;
    Program p(RunOptions{server.Name()});
    ProgressRequest r;
    r.message = HugeText();
    p.Write(r.Bytes(), 180s);
    p.CloseStdin();
    XClient x(server.Name());
    XWindow w = x.Await("ORVProgress", p, 200s);
    if (w != 0)
        x.SendDeleteWindow(w);
    ExpectAnswerOrClearError(p.Finish(280s), "CLOSED");
}

} // namespace
