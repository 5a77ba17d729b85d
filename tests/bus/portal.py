'''The settings portal as far as the dialogs read it. parameters:
settings: {"namespace key": ["u" or "b", value]}; readone: whether ReadOne
exists (older portals have only Read, whose answer is a variant in a variant).'''
import dbus

BUS_NAME = 'org.freedesktop.portal.Desktop'
MAIN_OBJ = '/org/freedesktop/portal/desktop'
MAIN_IFACE = 'org.freedesktop.portal.Settings'
SYSTEM_BUS = False


def load(mock, parameters):
    settings = {}
    for name, (kind, value) in parameters.get('settings', {}).items():
        settings[name] = dbus.UInt32(value) if kind == 'u' else dbus.Boolean(value)
    mock.portal_settings = settings
    lookup = ('key = args[0] + " " + args[1]\n'
              'if key not in self.portal_settings:\n'
              '    raise dbus.exceptions.DBusException("no such setting", '
              'name="org.freedesktop.portal.Error.NotFound")\n')
    mock.AddMethod(MAIN_IFACE, 'Read', 'ss', 'v',
                   lookup + 'ret = self.portal_settings[key].__class__(self.portal_settings[key], variant_level=2)')
    if parameters.get('readone', True):
        mock.AddMethod(MAIN_IFACE, 'ReadOne', 'ss', 'v',
                       lookup + 'ret = self.portal_settings[key]')
