// Builders for the three requests, with defaults that open a plain dialog; every
// suite builds its requests with these.
#pragma once

#include "tests/support/XHarness.h"

#include <optional>
#include <string>

// Change the fields first and call Bytes() last: the text is put together anew on each call, so
// the lengths follow the values. modifiers goes in raw right behind the command word, so it brings
// its own colons.
struct RemindRequest {
    std::string modifiers;
    // Sent only when modifiers holds ":AUTO"; set alone, it does not change the request.
    int64 autoTime = 0;
    int64 remindTime = 7200, maxRemindTime = 86400;
    std::string title = "Software updates";
    std::string message = "Your administrator has scheduled updates for this computer.";
    int64 actionCount = 2;
    std::string button = "Run now";
    // Unset leaves XLATEPATH out, while an empty string still sends it, with length 0.
    std::optional<std::string> xlatePath;

    // The defaults give REMIND, REMINDTIME:7200, MAXREMINDTIME:86400, then TITLE:16 and the 16
    // bytes of the title.
    std::string Bytes() const {
        std::string r = "REMIND" + modifiers + "\n";
        if (modifiers.find(":AUTO") != std::string::npos)
            r += Field("AUTOTIME", autoTime);
        r += Field("REMINDTIME", remindTime) + Field("MAXREMINDTIME", maxRemindTime);
        r += Payload("TITLE", title) + Payload("MESSAGE", message);
        r += Field("ACTIONCOUNT", actionCount) + Payload("BUTTONTEXT", button);
        if (xlatePath)
            r += Payload("XLATEPATH", *xlatePath);
        return r;
    }
};

struct ActionRequest {
    std::string modifiers;
    int64 autoTime = 3;
    std::string autoMessage = "The action starts by itself in ";
    int64 remindTime = 7200, maxRemindTime = 86400;
    std::string button = "Install";
    std::string title = "Install Firefox";
    std::string message = "Firefox 128 is ready to be installed on this computer.";
    std::string preview = "Package firefox-esr 128.3\nSize 72 MB\nRestart needed: no";
    std::optional<std::string> xlatePath;

    // A plain substring search, so a longer word that begins with m counts too.
    bool Has(const char *m) const { return modifiers.find(m) != std::string::npos; }
    // Here the remind times depend on ":REMIND", while RemindRequest sends them at all times. With
    // ":AUTO:REMIND" the order is AUTOTIME, AUTOMESSAGE, the two times, then BUTTONTEXT.
    std::string Bytes() const {
        std::string r = "ACTIONUI" + modifiers + "\n";
        if (Has(":AUTO"))
            r += Field("AUTOTIME", autoTime) + Payload("AUTOMESSAGE", autoMessage);
        if (Has(":REMIND"))
            r += Field("REMINDTIME", remindTime) + Field("MAXREMINDTIME", maxRemindTime);
        r += Payload("BUTTONTEXT", button) + Payload("TITLE", title) + Payload("MESSAGE", message);
        if (Has(":PREVIEW"))
            r += Payload("ACTIONPREVIEW", preview);
        if (xlatePath)
            r += Payload("XLATEPATH", *xlatePath);
        return r;
    }
};

struct ProgressRequest {
    std::string modifiers;
    std::string title = "Working";
    std::string message = "Installing updates, please wait.";
    std::optional<std::string> xlatePath;

    // No field depends on modifiers here; they only extend the first line.
    std::string Bytes() const {
        std::string r =
            "PROGRESS" + modifiers + "\n" + Payload("TITLE", title) + Payload("MESSAGE", message);
        if (xlatePath)
            r += Payload("XLATEPATH", *xlatePath);
        return r;
    }
};
