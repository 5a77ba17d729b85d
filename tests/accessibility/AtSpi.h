// Reads the dialogs as assistive technology does: through libatspi, from the
// real registry on a private accessibility bus.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

struct _AtspiAccessible;

// A private session bus with the accessibility bus beside it, as a desktop
// session that has assistive technology on; or, with accessibility false, a
// bare session bus that has none.
class AccessibilityBus {
public:
    // display: the X display the registry watches for key events (Orca needs
    // them); empty for none.
    explicit AccessibilityBus(bool accessibility = true, const std::string &display = "");
    // Switches org.a11y.Status IsEnabled, as a desktop's accessibility switch
    // or a screen reader starting does; true when the launcher took it.
    bool SetEnabled(bool on);
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus &) = delete;
    AccessibilityBus &operator=(const AccessibilityBus &) = delete;
    const std::string &SessionAddress() const { return session_; }
    // Empty without accessibility.
    const std::string &AccessibilityAddress() const { return a11y_; }

private:
    pid_t daemon_ = -1, launcher_ = -1;
    std::string dir_, session_, a11y_;
};

// A socket that takes connections and never says a word.
class HungBus {
public:
    HungBus();
    ~HungBus();
    HungBus(const HungBus &) = delete;
    HungBus &operator=(const HungBus &) = delete;
    std::string Address() const { return "unix:path=" + path_; }

private:
    int fd_ = -1;
    std::string dir_, path_;
};

// One object of the tree as read at one moment.
struct A11yNode {
    std::shared_ptr<_AtspiAccessible> object;
    std::string role; // as AT-SPI names it: "dialog", "push button", ...
    std::string name, description;
    std::set<std::string> states; // "focused", "showing", ...
    bool hasText = false;
    std::string text;
    std::vector<std::string> actions;
    std::vector<std::string> labelledBy; // names of the objects that label it
    std::vector<A11yNode> children;

    bool Has(const std::string &state) const { return states.count(state) != 0; }
    // Depth first, itself included; null when none.
    const A11yNode *Find(const std::string &role, const std::string &name = "") const;
    std::vector<const A11yNode *> FindAll(const std::string &role) const;
};

// Talks to the registry on the bus of the given AccessibilityBus; once per process.
void UseAccessibilityBus(const AccessibilityBus &bus);
// The test program's one accessibility bus, started and talked to on first use.
AccessibilityBus &ProcessAccessibilityBus();

// Orca with its debug output on a terminal (it writes its log line by line
// only there), on the given display and bus, with fresh preferences.
class Orca {
public:
    Orca(const std::string &display, const AccessibilityBus &bus);
    ~Orca();
    Orca(const Orca &) = delete;
    Orca &operator=(const Orca &) = delete;
    // The texts of its SPEECH OUTPUT lines so far.
    std::vector<std::string> Speech();
    // Waits until a spoken text holds the fragment, among those after the
    // first `from`; false after the bound.
    bool AwaitSpeech(const std::string &fragment, std::size_t from = 0,
                     std::chrono::milliseconds bound = std::chrono::seconds(20));
    const std::string &Log();

private:
    void Drain(int timeoutMs);
    pid_t pid_ = -1;
    int master_ = -1;
    std::string dir_, log_;
};

// The application of that process, once it has registered; null after the bound.
std::shared_ptr<_AtspiAccessible>
AwaitApplication(pid_t pid, std::chrono::milliseconds bound = std::chrono::seconds(20));
A11yNode Read(const std::shared_ptr<_AtspiAccessible> &object);
// Reads the application again and again until the predicate holds; false after the bound.
bool AwaitTree(const std::shared_ptr<_AtspiAccessible> &app,
               const std::function<bool(const A11yNode &)> &pred, A11yNode &out,
               std::chrono::milliseconds bound = std::chrono::seconds(20));
// The window of that name among the application's children; null when none.
const A11yNode *WindowNamed(const A11yNode &app, const std::string &name);

// The "click" action. The bridge answers before it runs the action, so true
// says only that the object has it.
bool DoAction(const A11yNode &node, const std::string &action = "click");
// Selects a row of a list through AtkSelection.
bool SelectChild(const A11yNode &list, int row);
int SelectedChildIndex(const A11yNode &list);

// Names of the libraries mapped into a process that belong to assistive
// technology: GLib, ATK, D-Bus, the module.
std::vector<std::string> AccessibilityLibrariesMapped(pid_t pid);
