/*
 * Starts private D-Bus and AT-SPI buses for tests, and reads and works another program's
 * accessible tree through libatspi. UseAccessibilityBus ties this process to one AccessibilityBus
 * and has to run before the functions that read trees. AwaitApplication then finds the program by
 * process id, and Read copies its tree into A11yNode values, which AwaitTree repeats until a
 * predicate holds. Names and states in a node stay as read, while DoAction and SelectChild work on
 * the live object it keeps. HungBus is a bus that never answers, and Orca runs the screen reader
 * and searches its log for speech.
 */
#include "tests/accessibility/AtSpi.h"

#include "bus/SessionBus.h"
#include "tests/support/Process.h"

#include <atspi/atspi.h>

#include <algorithm>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Takes over the caller's reference and drops it with the last copy. A shared_ptr made from a null
// pointer and a deleter still runs the deleter, hence the check.
std::shared_ptr<_AtspiAccessible> Hold(AtspiAccessible *a) {
    return std::shared_ptr<_AtspiAccessible>(a, [](AtspiAccessible *p) {
        if (p)
            g_object_unref(p);
    });
}

// Copies a string the caller owns and frees it. Null becomes an empty string, so a call that
// failed looks like an empty text.
std::string Take(gchar *s) {
    std::string out = s ? s : "";
    g_free(s);
    return out;
}

std::string StateName(AtspiStateType s) {
    GEnumClass *klass = G_ENUM_CLASS(g_type_class_ref(ATSPI_TYPE_STATE_TYPE));
    GEnumValue *v = g_enum_get_value(klass, s);
    // The nick is the short form of the enum value, such as "read-only", and is what tests ask for
    // with Has. It belongs to the class, so it is copied before the class is released.
    std::string name = v ? v->value_nick : "?";
    g_type_class_unref(klass);
    return name;
}

} // namespace

AccessibilityBus::AccessibilityBus(bool accessibility, const std::string &display) {
    // The daemon prints its address into this pipe. Reading it also serves as the wait for the
    // daemon to come up.
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    int null = DevNull(O_RDWR);
    // Switching accessibility on writes the desktop's setting through the
    // settings service the bus starts: into this home, not the user's.
    auto env = PrivateHome(dir_);
    daemon_ = Spawn({"dbus-daemon", "--session", "--nofork", "--print-address=1",
                     "--address=unix:path=" + dir_ + "/session"},
                    MergedEnv(env, {"DISPLAY"}), null, fds[1], null, -1, true);
    // This copy of the write end has to go, or the loop below would wait forever for a daemon that
    // ended without printing a line.
    close(fds[1]);
    std::string line;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        line.push_back(c);
    close(fds[0]);
    if (line.empty()) {
        close(null);
        throw std::runtime_error("dbus-daemon gave no address");
    }
    session_ = line;
    // A plain session bus is complete at this point: no launcher is started and a11y_ stays empty.
    if (!accessibility) {
        close(null);
        return;
    }
    env.push_back({"DBUS_SESSION_BUS_ADDRESS", session_});
    // An address inherited from this process would name another accessibility bus, while the
    // launcher is to bring up its own.
    std::vector<std::string> unset = {"AT_SPI_BUS_ADDRESS"};
    if (display.empty())
        unset.push_back("DISPLAY");
    else
        env.push_back({"DISPLAY", display});
    launcher_ = Spawn({"/usr/libexec/at-spi-bus-launcher", "--launch-immediately", "--a11y=1"},
                      MergedEnv(env, unset), null, null, null, -1, true);
    close(null);
    auto deadline = Clock::now() + 20s;
    // A started launcher is not yet a usable bus. It counts as up when a probe is answered, says
    // enabled and names an address; this is tried every 50 ms until the 20 seconds are over.
    while (Clock::now() < deadline) {
        bus::AccessibilityStatus s = bus::ProbeAccessibilityStatusAt(session_.c_str(), 1000);
        if (s.answered && s.enabled && !s.busAddress.empty()) {
            a11y_ = s.busAddress;
            return;
        }
        std::this_thread::sleep_for(50ms);
    }
    throw std::runtime_error("the accessibility bus did not come up");
}

// Sets the property by running dbus-send and waiting for it to end. With --print-reply it waits
// for the bus to reply, so true means that the setting was taken and false that the command
// failed.
bool AccessibilityBus::SetEnabled(bool on) {
    int null = DevNull(O_RDWR);
    pid_t pid =
        Spawn({"dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
               "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:IsEnabled",
               std::string("variant:boolean:") + (on ? "true" : "false")},
              MergedEnv({{"DBUS_SESSION_BUS_ADDRESS", session_}}), null, null, null);
    close(null);
    int status = 0;
    // Repeated when a signal interrupts the wait: status would otherwise still be 0, which reads
    // as an exit with success.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

AccessibilityBus &ProcessAccessibilityBus() {
    // Ended at exit, with its daemons.
    static AccessibilityBus bus;
    // The comma expression runs UseAccessibilityBus once, when this static is first initialised. A
    // plain call here would throw the second time this function is entered.
    static const bool used = (UseAccessibilityBus(bus), true);
    (void)used;
    return bus;
}

// The launcher is ended first, as it is a client of the bus that the daemon runs.
AccessibilityBus::~AccessibilityBus() {
    Terminate(launcher_, true);
    Terminate(daemon_, true);
}

HungBus::HungBus() : path_(dir_ + "/bus") {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    // One byte less than the field, so the last byte stays zero from the initialisation and the
    // path is always terminated.
    strncpy(sa.sun_path, path_.c_str(), sizeof sa.sun_path - 1);
    // Listening without ever accepting: connections complete in the backlog
    // and whatever is written there is never read nor answered.
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0 ||
        listen(fd_, 16) != 0)
        throw std::runtime_error("cannot listen on " + path_);
}

HungBus::~HungBus() {
    close(fd_);
}

Orca::Orca(const std::string &display, const AccessibilityBus &bus) {
    mkdir((dir_ + "/prefs").c_str(), 0700);
    mkdir((dir_ + "/run").c_str(), 0700);
    // What the child writes to its terminal comes back through master_, where Drain collects it.
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ < 0)
        throw std::runtime_error("forkpty failed");
    if (pid_ == 0) {
        setpgid(0, 0);
        // Set in the child, after the fork, so the environment of the test process does not
        // change.
        setenv("DISPLAY", display.c_str(), 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", bus.SessionAddress().c_str(), 1);
        setenv("HOME", dir_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
        setenv("XDG_DATA_HOME", dir_.c_str(), 1);
        setenv("XDG_CACHE_HOME", dir_.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (dir_ + "/run").c_str(), 1);
        setenv("GSETTINGS_BACKEND", "memory", 1);
        unsetenv("AT_SPI_BUS_ADDRESS");
        // Speech on, but no speech server to reach: speech-dispatcher without
        // a sound card blocks Orca after its first words. Orca still logs
        // everything it would say.
        setenv("SPEECHD_ADDRESS", ("unix_socket:" + dir_ + "/no-speechd").c_str(), 1);
        execlp("orca", "orca", "-u", (dir_ + "/prefs").c_str(), "--debug-file", "/dev/stdout",
               nullptr);
        // Reached only if execlp fails. _exit leaves the copied process without running the exit
        // handlers and static destructors of the tests.
        _exit(127);
    }
}

Orca::~Orca() {
    Terminate(pid_, true);
    if (master_ >= 0)
        close(master_);
}

// Waits up to timeoutMs for the first output, then takes only what is already there, so Drain(0)
// does not wait at all. It also returns at the end of the output or on a read error.
void Orca::Drain(int timeoutMs) {
    pollfd p{master_, POLLIN, 0};
    while (poll(&p, 1, timeoutMs) > 0) {
        char chunk[65536];
        ssize_t n = read(master_, chunk, sizeof chunk);
        if (n <= 0)
            return;
        log_.append(chunk, static_cast<std::size_t>(n));
        timeoutMs = 0;
    }
}

const std::string &Orca::Log() {
    Drain(0);
    return log_;
}

// Goes through the whole log at each call. The log only grows, so the index of an utterance stays
// the same from call to call. A line still being written is taken as far as it has come.
std::vector<std::string> Orca::Speech() {
    Drain(0);
    // SPEECH OUTPUT: 'text' and, after the closing quote, the voice.
    std::vector<std::string> out;
    const std::string mark = "SPEECH OUTPUT: '";
    for (std::size_t at = log_.find(mark); at != std::string::npos; at = log_.find(mark, at + 1)) {
        std::size_t start = at + mark.size();
        std::size_t end = log_.find('\n', start);
        std::string line =
            log_.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // The last quote on the line ends the text, so apostrophes inside it are kept: "Don't
        // wait' voice" gives "Don't wait".
        std::size_t quote = line.rfind('\'');
        out.push_back(quote == std::string::npos ? line : line.substr(0, quote));
    }
    return out;
}

// from is the number of utterances to skip, so a caller can note the size of Speech() and wait for
// what is said later. The log is searched at least once, even with a bound of zero, and Drain(100)
// is the pause between rounds.
bool Orca::AwaitSpeech(const std::string &fragment, std::size_t from,
                       std::chrono::milliseconds bound) {
    auto deadline = Clock::now() + bound;
    do {
        std::vector<std::string> said = Speech();
        for (std::size_t i = from; i < said.size(); i++)
            if (said[i].find(fragment) != std::string::npos)
                return true;
        Drain(100);
    } while (Clock::now() < deadline);
    return false;
}

// Depth first, this node included; an empty n accepts every name. The result points into this tree
// and is good only as long as the tree is left alone.
const A11yNode *A11yNode::Find(const std::string &r, const std::string &n) const {
    if (role == r && (n.empty() || name == n))
        return this;
    for (const A11yNode &c : children)
        if (const A11yNode *found = c.Find(r, n))
            return found;
    return nullptr;
}

// Parents come before their children, and matches nested inside other matches are included.
std::vector<const A11yNode *> A11yNode::FindAll(const std::string &r) const {
    std::vector<const A11yNode *> out;
    if (role == r)
        out.push_back(this);
    for (const A11yNode &c : children)
        for (const A11yNode *found : c.FindAll(r))
            out.push_back(found);
    return out;
}

void UseAccessibilityBus(const AccessibilityBus &bus) {
    static bool done = false;
    if (done)
        throw std::runtime_error("libatspi talks to one bus per process");
    done = true;
    // The programs started later inherit the session bus and find the
    // accessibility bus through it, as in a desktop session.
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.SessionAddress().c_str(), 1);
    // libatspi can also take the bus address from this variable or from the X display, so both are
    // removed before atspi_init, leaving the session bus to lead to it.
    unsetenv("AT_SPI_BUS_ADDRESS");
    unsetenv("DISPLAY");
    atspi_init();
    // A hung application fails the test instead of stalling it.
    atspi_set_timeout(5000, 15000);
}

// The desktop is asked anew in each round, since a program appears there only after it has
// registered. Null when the bound passes without it.
std::shared_ptr<_AtspiAccessible> AwaitApplication(pid_t pid, std::chrono::milliseconds bound) {
    auto deadline = Clock::now() + bound;
    do {
        auto desktop = Hold(atspi_get_desktop(0));
        gint n = atspi_accessible_get_child_count(desktop.get(), nullptr);
        for (gint i = 0; i < n; i++) {
            auto app = Hold(atspi_accessible_get_child_at_index(desktop.get(), i, nullptr));
            // A program that left after the count was taken comes back as null.
            if (app &&
                atspi_accessible_get_process_id(app.get(), nullptr) == static_cast<guint>(pid)) {
                return app;
            }
        }
        std::this_thread::sleep_for(50ms);
    } while (Clock::now() < deadline);
    return nullptr;
}

A11yNode Read(const std::shared_ptr<_AtspiAccessible> &object) {
    A11yNode node;
    node.object = object;
    AtspiAccessible *a = object.get();
    // libatspi would otherwise answer from what it read earlier, and AwaitTree would not see the
    // program change.
    atspi_accessible_clear_cache(a);
    node.role = Take(atspi_accessible_get_role_name(a, nullptr));
    node.name = Take(atspi_accessible_get_name(a, nullptr));
    node.description = Take(atspi_accessible_get_description(a, nullptr));
    if (AtspiStateSet *set = atspi_accessible_get_state_set(a)) {
        GArray *states = atspi_state_set_get_states(set);
        for (guint i = 0; states && i < states->len; i++)
            node.states.insert(StateName(g_array_index(states, AtspiStateType, i)));
        if (states)
            g_array_free(states, TRUE);
        g_object_unref(set);
    }
    // Null when the object offers no text, so hasText tells a missing interface from an empty
    // text. Each interface obtained carries a reference that is dropped after use.
    if (AtspiText *text = atspi_accessible_get_text_iface(a)) {
        node.hasText = true;
        node.text = Take(atspi_text_get_text(text, 0, -1, nullptr));
        g_object_unref(text);
    }
    if (AtspiAction *action = atspi_accessible_get_action_iface(a)) {
        gint n = atspi_action_get_n_actions(action, nullptr);
        for (gint i = 0; i < n; i++)
            node.actions.push_back(Take(atspi_action_get_action_name(action, i, nullptr)));
        g_object_unref(action);
    }
    if (GArray *relations = atspi_accessible_get_relation_set(a, nullptr)) {
        for (guint i = 0; i < relations->len; i++) {
            AtspiRelation *r = g_array_index(relations, AtspiRelation *, i);
            if (atspi_relation_get_relation_type(r) == ATSPI_RELATION_LABELLED_BY)
                for (gint t = 0; t < atspi_relation_get_n_targets(r); t++) {
                    auto target = Hold(atspi_relation_get_target(r, t));
                    node.labelledBy.push_back(
                        Take(atspi_accessible_get_name(target.get(), nullptr)));
                }
            // g_array_free releases only the array's own storage, so each relation is released
            // here.
            g_object_unref(r);
        }
        g_array_free(relations, TRUE);
    }
    gint n = atspi_accessible_get_child_count(a, nullptr);
    // A child that vanished since the count is left out, so later nodes then move up by one. If
    // the count fails it is negative and the loop does not run.
    for (gint i = 0; i < n; i++)
        if (auto child = Hold(atspi_accessible_get_child_at_index(a, i, nullptr)))
            node.children.push_back(Read(child));
    return node;
}

// out is replaced in each round, which ends the life of all pointers into it. After a failure it
// holds the last tree read, so a test can report what was there.
bool AwaitTree(const std::shared_ptr<_AtspiAccessible> &app,
               const std::function<bool(const A11yNode &)> &pred, A11yNode &out,
               std::chrono::milliseconds bound) {
    auto deadline = Clock::now() + bound;
    do {
        out = Read(app);
        if (pred(out))
            return true;
        std::this_thread::sleep_for(50ms);
    } while (Clock::now() < deadline);
    return false;
}

// Looks at the direct children only, which are the application's windows; the first with the name
// wins.
const A11yNode *WindowNamed(const A11yNode &app, const std::string &name) {
    for (const A11yNode &w : app.children)
        if (w.name == name)
            return &w;
    return nullptr;
}

// Actions are run by index, so the name is looked up first. False if the object has no actions, if
// none has this name, or if the call itself fails.
bool DoAction(const A11yNode &node, const std::string &name) {
    AtspiAction *action = atspi_accessible_get_action_iface(node.object.get());
    if (!action)
        return false;
    bool done = false;
    gint n = atspi_action_get_n_actions(action, nullptr);
    for (gint i = 0; i < n; i++)
        if (Take(atspi_action_get_action_name(action, i, nullptr)) == name) {
            done = atspi_action_do_action(action, i, nullptr);
            break;
        }
    g_object_unref(action);
    return done;
}

// row is the child's index from 0. False means that the object takes no selection or that the call
// was refused.
bool SelectChild(const A11yNode &list, int row) {
    AtspiSelection *selection = atspi_accessible_get_selection_iface(list.object.get());
    if (!selection)
        return false;
    bool done = atspi_selection_select_child(selection, row, nullptr);
    g_object_unref(selection);
    return done;
}

// Gives -1 unless exactly one child is selected. The 0 passed below picks the first of the
// selected children, not row 0; the row is that child's index in its parent.
int SelectedChildIndex(const A11yNode &list) {
    AtspiSelection *selection = atspi_accessible_get_selection_iface(list.object.get());
    if (!selection)
        return -1;
    int index = -1;
    if (atspi_selection_get_n_selected_children(selection, nullptr) == 1) {
        auto child = Hold(atspi_selection_get_selected_child(selection, 0, nullptr));
        if (child)
            index = atspi_accessible_get_index_in_parent(child.get(), nullptr);
    }
    g_object_unref(selection);
    return index;
}

// A library usually has several mappings, so each name is added only once, in the order of first
// appearance. A process that has ended also gives an empty list, so a caller has to know that the
// program is up.
std::vector<std::string> AccessibilityLibrariesMapped(pid_t pid) {
    // GLib is the text engine's and always there; these come with the module only.
    static const char *const names[] = {"libatk-1.0", "libatk-bridge", "libatspi", "libdbus-1",
                                        "orvui-a11y"};
    std::vector<std::string> found;
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(maps, line))
        for (const char *n : names)
            if (line.find(n) != std::string::npos &&
                std::find(found.begin(), found.end(), n) == found.end())
                found.push_back(n);
    return found;
}

// Under LeakSanitizer: libatspi, GLib and libdbus keep their process-wide
// state in the test process until exit.
extern "C" const char *__lsan_default_suppressions() {
    return "leak:libatspi.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libgio-2.0.so\n"
           "leak:libdbus-1.so\n";
}
