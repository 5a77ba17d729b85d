#!/usr/bin/python3
# A person at work in a native Wayland program: a GTK window with a text view,
# filling the monitor, and the keys and clicks of a person through the
# compositor's own virtual devices (mutter's RemoteDesktop API). Mutter ends a
# remote-desktop session with the connection that made it, so this one
# process both owns the window and drives the input.
#
# Commands on stdin, one a line:
#   click                      a left click in the window (it takes the keyboard)
#   type MS PAUSE_MS TEXT      types TEXT ("\n" a line break), a key every MS,
#                              PAUSE_MS more after each blank
#   key NAME                   presses and releases the key of that keysym name
#   fullscreen | unfullscreen
#   state                      prints the state line
#   quit
# Lines it prints: "ready" (or "ready without input" where the compositor
# offers no remote desktop), "active 0|1" and "fullscreen 0|1" when they change,
# "typing" after the third key, "typed N" when done,
# "state active=A fullscreen=F keys=K1,K2,...".
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gio, GLib, Gtk  # noqa: E402

BTN_LEFT = 0x110


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


class Person:
    def __init__(self):
        self.keys = []
        self.window = Gtk.Window(title="Person's work")
        view = Gtk.TextView()
        self.window.add(view)
        self.window.connect("key-press-event", self.on_key)
        self.window.connect("notify::is-active", self.on_active)
        self.window.connect("window-state-event", self.on_state)
        self.window.maximize()
        self.fullscreen = False
        self.window.show_all()
        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        self.session = None
        try:
            remote = Gio.DBusProxy.new_sync(
                bus, Gio.DBusProxyFlags.DO_NOT_AUTO_START, None, "org.gnome.Mutter.RemoteDesktop",
                "/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop", None)
            path = remote.call_sync("CreateSession", None, 0, 5000, None).unpack()[0]
            self.session = Gio.DBusProxy.new_sync(
                bus, 0, None, "org.gnome.Mutter.RemoteDesktop", path,
                "org.gnome.Mutter.RemoteDesktop.Session", None)
            self.session.call_sync("Start", None, 0, 5000, None)
        except GLib.Error:
            # No remote desktop (KWin): the window only, without the person's input.
            self.session = None
        GLib.io_add_watch(GLib.IOChannel.unix_new(0), GLib.PRIORITY_DEFAULT,
                          GLib.IOCondition.IN | GLib.IOCondition.HUP, self.on_command)
        GLib.idle_add(lambda: say("ready" if self.session else "ready without input") and False)

    def call(self, method, args):
        self.session.call_sync(method, args, 0, 5000, None)

    def on_key(self, _widget, event):
        self.keys.append(Gdk.keyval_name(event.keyval))
        return False

    def on_active(self, *_):
        say("active %d" % self.window.is_active())

    def on_state(self, _widget, event):
        full = bool(event.new_window_state & Gdk.WindowState.FULLSCREEN)
        if full != self.fullscreen:
            self.fullscreen = full
            say("fullscreen %d" % full)
        return False

    def press(self, keysym):
        self.call("NotifyKeyboardKeysym", GLib.Variant("(ub)", (keysym, True)))
        self.call("NotifyKeyboardKeysym", GLib.Variant("(ub)", (keysym, False)))

    def type(self, interval, pause, text):
        keys = list(text)

        def next_key(count=[0]):
            if count[0] == len(keys):
                say("typed %d" % count[0])
                return False
            c = keys[count[0]]
            self.press(Gdk.KEY_Return if c == "\n" else Gdk.unicode_to_keyval(ord(c)))
            count[0] += 1
            if count[0] == 3:
                say("typing")
            delay = interval + (pause if c == " " else 0)
            GLib.timeout_add(delay, next_key)
            return False

        next_key()

    def on_command(self, channel, condition):
        line = sys.stdin.readline()
        if not line:
            Gtk.main_quit()
            return False
        words = line.rstrip("\n").split(" ", 3)
        if words[0] == "click":
            # From wherever the pointer is into the window, which fills the monitor.
            self.call("NotifyPointerMotionRelative", GLib.Variant("(dd)", (40.0, 40.0)))
            self.call("NotifyPointerButton", GLib.Variant("(ib)", (BTN_LEFT, True)))
            self.call("NotifyPointerButton", GLib.Variant("(ib)", (BTN_LEFT, False)))
        elif words[0] == "type":
            self.type(int(words[1]), int(words[2]), words[3].replace("\\n", "\n"))
        elif words[0] == "key":
            self.press(Gdk.keyval_from_name(words[1]))
        elif words[0] == "fullscreen":
            self.window.fullscreen()
        elif words[0] == "unfullscreen":
            self.window.unfullscreen()
        elif words[0] == "state":
            full = bool(self.window.get_window().get_state() & Gdk.WindowState.FULLSCREEN)
            say("state active=%d fullscreen=%d keys=%s" % (
                self.window.is_active(), full, ",".join(self.keys)))
        elif words[0] == "quit":
            Gtk.main_quit()
            return False
        return True


GLib.set_prgname("OrvTestPerson")
Person()
Gtk.main()
