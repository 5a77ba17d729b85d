// Complete requests of the three kinds, as the agent writes them.
#pragma once

#include "tests/support/XHarness.h"

#include <string>

// Builds the request in the order in which it is sent: first line, title, message, and the
// translation path last. With the default message it reads "PROGRESS", "TITLE:8", "Progress",
// "MESSAGE:21" and then the text, each on its own line.
inline std::string ProgressRequest(const std::string &message = "Installing updates...",
                                   const char *xlatePath = nullptr) {
    // The modifier announces the XLATEPATH payload added below. Both hang on the same pointer, so
    // neither is sent without the other. An empty path that is not null still counts as given.
    std::string r = xlatePath ? "PROGRESS:XLATE\n" : "PROGRESS\n";
    // Payload takes the length from the string itself, so a message of any size, or one with line
    // breaks, needs no escaping.
    r += Payload("TITLE", "Progress") + Payload("MESSAGE", message);
    if (xlatePath)
        r += Payload("XLATEPATH", xlatePath);
    return r;
}

// Answers "REMIND:..." by itself after autoTime seconds when autoTime > 0.
inline std::string RemindRequest(int autoTime = 0, const char *xlatePath = nullptr) {
    std::string r = "REMIND";
    if (autoTime > 0)
        r += ":AUTO";
    if (xlatePath)
        r += ":XLATE";
    r += "\n";
    if (autoTime > 0)
        r += Field("AUTOTIME", autoTime);
    r += Field("REMINDTIME", 600) + Field("MAXREMINDTIME", 86400);
    r += Payload("TITLE", "Reminder") + Payload("MESSAGE", "{n} actions are waiting.");
    r += Field("ACTIONCOUNT", 2) + Payload("BUTTONTEXT", "Run all");
    if (xlatePath)
        r += Payload("XLATEPATH", xlatePath);
    return r;
}

// Answers "OK" by itself after autoTime seconds when autoTime > 0.
inline std::string ActionRequest(int autoTime = 0, const std::string &message = "Install it now?",
                                 const char *xlatePath = nullptr, bool everything = false) {
    std::string r = "ACTIONUI:CANCEL";
    if (everything)
        r += ":PREVIEW:REMIND";
    if (autoTime > 0)
        r += ":AUTO";
    if (xlatePath)
        r += ":XLATE";
    r += "\n";
    if (autoTime > 0)
        r += Field("AUTOTIME", autoTime) + Payload("AUTOMESSAGE", "Accepted in {x}");
    if (everything)
        r += Field("REMINDTIME", 600) + Field("MAXREMINDTIME", 86400);
    r +=
        Payload("BUTTONTEXT", "Install") + Payload("TITLE", "Action") + Payload("MESSAGE", message);
    if (everything)
        r += Payload("ACTIONPREVIEW", "copy a\nrun b\n");
    if (xlatePath)
        r += Payload("XLATEPATH", xlatePath);
    return r;
}
