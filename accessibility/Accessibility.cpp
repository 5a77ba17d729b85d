#include "accessibility/Accessibility.h"

#include "widgets/MessageView.h"
#include "widgets/TextLabel.h"

#include "accessibility/ModuleInterface.h"
#include "bus/SessionBus.h"
#include "desktop/WindowTitle.h"

#include <X11/StringDefs.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>
#include <vector>

#ifndef ORV_A11Y_MODULE_FROM_BIN
#define ORV_A11Y_MODULE_FROM_BIN "../lib/orvui"
#endif

namespace accessibility {

namespace {

// Long enough for a loaded session bus, short enough not to be noticed.
constexpr int cStatusTimeoutMs = 250;

// What the dialogs said while the module was not loaded, replayed when it is.
struct Record {
    enum class Kind { Window, Text, Countdown, Button, List } kind;
    Widget widget;
    Widget labelledBy;
    std::string text, description;
    std::vector<std::string> rows;
};

// The module, the decision and what was said before loading: from Start to
// the end of the process; no test runs the loader in-process, so nothing
// resets it.
struct LoaderState {
    const AccessibilityModule *module = nullptr; // loaded and started
    XtAppContext app = nullptr;
    Decision decision;
    bool loadWanted = false; // on at start: loads once the first window shows
    bool loadTried = false;  // a module that failed to start is not tried again
    std::vector<Record> records;
    std::vector<std::pair<Widget, Widget>> focus; // shell, focused widget
};
LoaderState gState;

bool EnvIsOne(const char *name) {
    const char *value = getenv(name);
    return value && atoi(value) == 1;
}

// Next to the program (the build tree), else in the package's private folder
// beside the program's (/usr/bin/orvui: /usr/lib/<multiarch>/orvui).
void *OpenModule() {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return nullptr;
    std::string dir(self, static_cast<std::size_t>(n));
    dir.erase(dir.rfind('/') + 1);
    const std::string candidates[] = {
        dir + cAccessibilityModuleFile,
        dir + ORV_A11Y_MODULE_FROM_BIN "/" + cAccessibilityModuleFile,
    };
    for (const std::string &path : candidates)
        if (access(path.c_str(), R_OK) == 0)
            if (void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
                return handle;
    return nullptr;
}

std::string Utf8(const char *text) {
    return text ? TitleInUTF8(text) : std::string();
}

std::vector<std::string> Rows(const char *const *rows, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; i++)
        out.push_back(Utf8(rows[i]));
    return out;
}

std::vector<const char *> Pointers(const std::vector<std::string> &rows) {
    std::vector<const char *> out;
    for (const std::string &row : rows)
        out.push_back(row.c_str());
    return out;
}

} // namespace

Decision Decide() {
    Decision d;
    if (EnvIsOne("NO_AT_BRIDGE"))
        return d;
    bool forced = EnvIsOne("GNOME_ACCESSIBILITY");
    const bus::SessionFacts &facts = bus::AskSession(cStatusTimeoutMs);
    d.sessionBus = facts.answered;
    d.on = forced || facts.a11yEnabled || facts.screenReader;
    const char *given = getenv("AT_SPI_BUS_ADDRESS");
    d.busAddress = given && *given ? given : facts.a11yBusAddress;
    // Nowhere to serve the tree: off. The bridge's own first call on the
    // accessibility bus waits long, so that bus must answer in time too.
    if (d.busAddress.empty())
        d.on = false;
    else if (d.on &&
             !bus::ProbeAccessibilityStatusAt(d.busAddress.c_str(), cStatusTimeoutMs).answered)
        d.on = false;
    return d;
}

namespace {

Record *RecordOf(Widget w) {
    for (Record &r : gState.records)
        if (r.widget == w)
            return &r;
    return nullptr;
}

void Forget(Widget w, XtPointer, XtPointer) {
    gState.records.erase(std::remove_if(gState.records.begin(), gState.records.end(),
                                        [w](const Record &r) { return r.widget == w; }),
                         gState.records.end());
    gState.focus.erase(std::remove_if(gState.focus.begin(), gState.focus.end(),
                                      [w](const std::pair<Widget, Widget> &f) {
                                          return f.first == w || f.second == w;
                                      }),
                       gState.focus.end());
}

void Keep(Record record) {
    XtAddCallback(record.widget, XtNdestroyCallback, Forget, nullptr);
    gState.records.push_back(std::move(record));
}

void Replay(const AccessibilityModule &m) {
    for (const Record &r : gState.records) {
        switch (r.kind) {
        case Record::Kind::Window:
            m.window(r.widget, r.text.c_str(), r.description.c_str());
            break;
        case Record::Kind::Text:
        case Record::Kind::Countdown:
            m.text(r.widget, r.text.c_str(), r.kind == Record::Kind::Countdown);
            break;
        case Record::Kind::Button:
            m.button(r.widget, r.text.c_str());
            break;
        case Record::Kind::List:
            m.list(r.widget, r.labelledBy, Pointers(r.rows).data(),
                   static_cast<int>(r.rows.size()));
            break;
        }
    }
    for (const auto &[shell, widget] : gState.focus)
        m.focus(shell, widget);
    // Last, with the whole tree there: a window that has the keyboard already
    // is announced as its focus arriving would have been.
    for (const Record &r : gState.records)
        if (r.kind == Record::Kind::Window)
            m.ready(r.widget);
    gState.records.clear();
    gState.focus.clear();
}

// The laid-out text of a message or a label, and where its block is drawn.
const typeset::TextBlock *BlockOf(Widget w, int *x, int *y) {
    *x = *y = 0;
    if (const typeset::TextBlock *b = MessageBlock(w)) {
        MessageOrigin(w, x, y);
        return b;
    }
    const typeset::TextBlock *b = LabelBlock(w);
    if (b) {
        LabelOrigin(w, x, y);
    }
    return b;
}

int HostLineCount(Widget w) {
    int x = 0, y = 0;
    const typeset::TextBlock *b = BlockOf(w, &x, &y);
    return b ? static_cast<int>(b->Lines().size()) : 0;
}

bool HostLine(Widget w, int index, int *first, int *end) {
    int x = 0, y = 0;
    const typeset::TextBlock *b = BlockOf(w, &x, &y);
    if (!b || index < 0 || static_cast<size_t>(index) >= b->Lines().size())
        return false;
    *first = b->Lines()[static_cast<size_t>(index)].first;
    *end = b->Lines()[static_cast<size_t>(index)].end;
    return true;
}

int HostLineOf(Widget w, int character) {
    int x = 0, y = 0;
    const typeset::TextBlock *b = BlockOf(w, &x, &y);
    return b ? b->LineOf(character) : 0;
}

bool HostCharacterBox(Widget w, int character, int *x, int *y, int *width, int *height) {
    int ox = 0, oy = 0;
    const typeset::TextBlock *b = BlockOf(w, &ox, &oy);
    if (!b || character < 0 || character > b->CharacterCount())
        return false;
    typeset::Box box = b->CharacterBox(character);
    *x = ox + box.x;
    *y = oy + box.y;
    *width = box.width;
    *height = box.height;
    return true;
}

const AccessibilityHost cHost = {HostLineCount, HostLine, HostLineOf, HostCharacterBox};

bool Load(const Decision &d) {
    if (gState.module || gState.loadTried || !gState.app)
        return gState.module != nullptr;
    gState.loadTried = true;
    void *handle = OpenModule();
    if (!handle)
        return false;
    auto entry = reinterpret_cast<const AccessibilityModule *(*)()>(
        dlsym(handle, cAccessibilityModuleSymbol));
    const AccessibilityModule *module = entry ? entry() : nullptr;
    if (!module || module->version != cAccessibilityModuleVersion ||
        !module->start(gState.app, d.busAddress.c_str(), d.sessionBus, &cHost))
        return false; // the module stays mapped: the bridge may have started threads
    gState.module = module;
    Replay(*module);
    return true;
}

void LoadSoon(XtPointer, XtIntervalId *) {
    Load(gState.decision);
}

// The libraries take longer to load than the window to appear: it appears first.
void LoadOnceShown(Widget shell, XtPointer, XEvent *event, Boolean *) {
    if (event->type != MapNotify)
        return;
    XtRemoveEventHandler(shell, StructureNotifyMask, False, LoadOnceShown, nullptr);
    if (!gState.module && gState.loadWanted)
        XtAppAddTimeOut(gState.app, 0, LoadSoon, nullptr);
}

// Assistive technology switched on while a dialog waits (a screen reader or
// a magnifier started). Switched off, the module stays: the bridge cannot be
// taken down safely, and an idle tree costs nothing.
void StatusChanged(const bus::SessionFacts &facts) {
    if (gState.module || gState.loadTried || !(facts.a11yEnabled || facts.screenReader))
        return;
    Decision d;
    d.on = true;
    d.sessionBus = true;
    const char *given = getenv("AT_SPI_BUS_ADDRESS");
    d.busAddress = given && *given ? given : facts.a11yBusAddress;
    // The launcher may have started after the dialog asked for its bus.
    if (d.busAddress.empty())
        d.busAddress =
            bus::ProbeAccessibilityStatusAt(bus::SessionAddress().c_str(), cStatusTimeoutMs)
                .busAddress;
    if (d.busAddress.empty() ||
        !bus::ProbeAccessibilityStatusAt(d.busAddress.c_str(), cStatusTimeoutMs).answered)
        return;
    Load(d);
}

} // namespace

bool Start(XtAppContext app) {
    gState.app = app;
    if (gState.module || gState.loadWanted)
        return true;
    Decision d = Decide();
    if (d.on) {
        gState.decision = d;
        gState.loadWanted = true;
        return true;
    }
    if (!EnvIsOne("NO_AT_BRIDGE") && bus::WatchDescriptor() >= 0)
        bus::SetListener(bus::Change::Accessibility, StatusChanged);
    return false;
}

bool On() {
    return gState.module != nullptr;
}

void Window(Widget shell, const char *title, const char *message) {
    if (gState.module) {
        gState.module->window(shell, Utf8(title).c_str(), Utf8(message).c_str());
        return;
    }
    Keep({Record::Kind::Window, shell, nullptr, Utf8(title), Utf8(message), {}});
    if (gState.loadWanted)
        XtAddEventHandler(shell, StructureNotifyMask, False, LoadOnceShown, nullptr);
}

void Text(Widget widget, const char *text) {
    if (gState.module)
        gState.module->text(widget, Utf8(text).c_str(), false);
    else
        Keep({Record::Kind::Text, widget, nullptr, Utf8(text), {}, {}});
}

void Countdown(Widget label, const char *text) {
    if (gState.module)
        gState.module->text(label, Utf8(text).c_str(), true);
    else
        Keep({Record::Kind::Countdown, label, nullptr, Utf8(text), {}, {}});
}

void CountdownChanged(Widget label, const char *text) {
    if (gState.module)
        gState.module->setText(label, Utf8(text).c_str());
    else if (Record *r = RecordOf(label))
        r->text = Utf8(text);
}

void Button(Widget button, const char *label) {
    if (gState.module)
        gState.module->button(button, Utf8(label).c_str());
    else
        Keep({Record::Kind::Button, button, nullptr, Utf8(label), {}, {}});
}

void List(Widget list, Widget labelledBy, const char *const *rows, int count) {
    std::vector<std::string> texts = Rows(rows, count);
    if (gState.module)
        gState.module->list(list, labelledBy, Pointers(texts).data(), count);
    else
        Keep({Record::Kind::List, list, labelledBy, {}, {}, std::move(texts)});
}

void ListRowsChanged(Widget list, const char *const *rows, int count) {
    if (gState.module) {
        std::vector<std::string> texts = Rows(rows, count);
        gState.module->setRows(list, Pointers(texts).data(), count);
    } else if (Record *r = RecordOf(list)) {
        r->rows = Rows(rows, count);
    }
}

void Focus(Widget shell, Widget widget) {
    if (gState.module) {
        gState.module->focus(shell, widget);
        return;
    }
    for (auto &f : gState.focus)
        if (f.first == shell) {
            f.second = widget;
            return;
        }
    gState.focus.emplace_back(shell, widget);
}

} // namespace accessibility
