'''GNOME Shell's idle monitor as far as the dialogs use it: the idle time and
the watches, each watch's WatchFired sent to the caller that added it alone,
as the shell does. parameters: idletime (ms). The test plays the person
through org.orv.Test.IdleMonitor: Input() (active watches fire once, the idle
time starts again), Rest(ms) (idle watches of that interval or less fire),
Watches() (how many watches are held).'''
import dbus
import dbus.lowlevel
import dbus.service

BUS_NAME = 'org.gnome.Mutter.IdleMonitor'
MAIN_OBJ = '/org/orv/Test'
MAIN_IFACE = 'org.orv.Test'
SYSTEM_BUS = False

PATH = '/org/gnome/Mutter/IdleMonitor/Core'
IFACE = 'org.gnome.Mutter.IdleMonitor'
TEST_IFACE = 'org.orv.Test.IdleMonitor'


class IdleMonitor(dbus.service.Object):
    # dbusmock looks methods up here first; empty, it falls back to dbus-python's.
    methods = {}
    interface = IFACE

    def __init__(self, connection, idletime):
        super().__init__(connection, PATH)
        self.idletime = idletime
        self.watches = {}  # id: (owner, interval, 0 for "active again"; fired since input)
        self.next_id = 1

    def fire(self, owner, watch):
        msg = dbus.lowlevel.SignalMessage(PATH, IFACE, 'WatchFired')
        msg.append(dbus.UInt32(watch), signature='u')
        msg.set_destination(owner)
        self.connection.send_message(msg)

    def add(self, owner, interval):
        watch = self.next_id
        self.next_id += 1
        self.watches[watch] = [owner, interval, False]
        return watch

    @dbus.service.method(IFACE, in_signature='', out_signature='t')
    def GetIdletime(self):
        return dbus.UInt64(self.idletime)

    @dbus.service.method(IFACE, in_signature='t', out_signature='u', sender_keyword='sender')
    def AddIdleWatch(self, interval, sender=None):
        watch = self.add(sender, int(interval))
        if self.idletime >= interval:
            self.watches[watch][2] = True
            self.fire(sender, watch)
        return dbus.UInt32(watch)

    @dbus.service.method(IFACE, in_signature='', out_signature='u', sender_keyword='sender')
    def AddUserActiveWatch(self, sender=None):
        return dbus.UInt32(self.add(sender, 0))

    @dbus.service.method(IFACE, in_signature='u', out_signature='')
    def RemoveWatch(self, watch):
        self.watches.pop(int(watch), None)

    @dbus.service.method(TEST_IFACE, in_signature='', out_signature='')
    def Input(self):
        self.idletime = 0
        for watch, (owner, interval, _) in list(self.watches.items()):
            if interval == 0:
                del self.watches[watch]
                self.fire(owner, watch)
            else:
                self.watches[watch][2] = False

    @dbus.service.method(TEST_IFACE, in_signature='t', out_signature='')
    def Rest(self, ms):
        self.idletime = int(ms)
        for watch, (owner, interval, fired) in list(self.watches.items()):
            if interval and interval <= ms and not fired:
                self.watches[watch][2] = True
                self.fire(owner, watch)

    @dbus.service.method(TEST_IFACE, in_signature='', out_signature='u')
    def Watches(self):
        return dbus.UInt32(len(self.watches))


def load(mock, parameters):
    mock.idle_monitor = IdleMonitor(mock.connection, int(parameters.get('idletime', 0)))
