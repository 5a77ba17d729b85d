#include "accessibility/Accessibility.h"

#include "accessibility/ModuleInterface.h"
#include "bus/SessionBus.h"
#include "desktop/WindowTitle.h"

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

const AccessibilityModule *gModule = nullptr;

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

bool Start(XtAppContext app) {
    if (gModule)
        return true;
    Decision d = Decide();
    if (!d.on)
        return false;
    void *handle = OpenModule();
    if (!handle)
        return false;
    auto entry = reinterpret_cast<const AccessibilityModule *(*)()>(
        dlsym(handle, cAccessibilityModuleSymbol));
    const AccessibilityModule *module = entry ? entry() : nullptr;
    if (!module || module->version != cAccessibilityModuleVersion ||
        !module->start(app, d.busAddress.c_str(), d.sessionBus))
        return false; // the module stays mapped: the bridge may have started threads
    gModule = module;
    return true;
}

bool On() {
    return gModule != nullptr;
}

void Window(Widget shell, const char *title, const char *message) {
    if (gModule)
        gModule->window(shell, Utf8(title).c_str(), Utf8(message).c_str());
}

void Text(Widget widget, const char *text) {
    if (gModule)
        gModule->text(widget, Utf8(text).c_str(), false);
}

void Countdown(Widget label, const char *text) {
    if (gModule)
        gModule->text(label, Utf8(text).c_str(), true);
}

void CountdownChanged(Widget label, const char *text) {
    if (gModule)
        gModule->setText(label, Utf8(text).c_str());
}

void Button(Widget button, const char *label) {
    if (gModule)
        gModule->button(button, Utf8(label).c_str());
}

void List(Widget list, Widget labelledBy, const char *const *rows, int count) {
    if (!gModule)
        return;
    std::vector<std::string> texts = Rows(rows, count);
    gModule->list(list, labelledBy, Pointers(texts).data(), count);
}

void ListRowsChanged(Widget list, const char *const *rows, int count) {
    if (!gModule)
        return;
    std::vector<std::string> texts = Rows(rows, count);
    gModule->setRows(list, Pointers(texts).data(), count);
}

void Focus(Widget shell, Widget widget) {
    if (gModule)
        gModule->focus(shell, widget);
}

} // namespace accessibility
