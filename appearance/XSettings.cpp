// Reading the XSETTINGS property and following its owner.

#include "appearance/XSettings.h"

#include "appearance/AppearanceState.h"
#include "desktop/ErrorTrap.h"

#include <X11/Intrinsic.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>

namespace {

// Decodes the settings property of the selection's owner and keeps the result in gAppearance,
// which all the functions outside Reader and ParseXSettings share. Read asks X for the owner,
// fetches its property and hands the bytes to ParseXSettings, which walks them with Reader.
// SessionXSettings interns the atoms and reads once, since Read needs the atoms. FollowXSettings
// then hooks three Xt dispatchers, which read again when the property changes, a new owner
// announces itself or the owner's window goes; other events pass to the dispatcher each one
// displaced.
class Reader {
public:
    Reader(const unsigned char *data, size_t size, bool msbFirst)
        : data_(data), size_(size), msbFirst_(msbFirst) {}
    bool Skip(size_t n) {
        // at_ stays at or below size_, so the subtraction cannot wrap, while at_ + n could for a
        // huge n.
        if (n > size_ - at_)
            return false;
        at_ += n;
        return true;
    }
    bool Card8(uint8 &v) {
        if (size_ - at_ < 1)
            return false;
        v = data_[at_++];
        return true;
    }
    bool Card16(uint16 &v) {
        if (size_ - at_ < 2)
            return false;
        const unsigned char *p = data_ + at_;
        v = msbFirst_ ? static_cast<uint16>(p[0] << 8 | p[1])
                      : static_cast<uint16>(p[1] << 8 | p[0]);
        at_ += 2;
        return true;
    }
    bool Card32(uint32 &v) {
        if (size_ - at_ < 4)
            return false;
        const unsigned char *p = data_ + at_;
        v = 0;
        // The first byte taken ends up highest: 01 02 03 04 gives 0x01020304 with msbFirst_, else
        // p[3] comes first and gives 0x04030201.
        for (int i = 0; i < 4; i++)
            v = v << 8 | p[msbFirst_ ? i : 3 - i];
        at_ += 4;
        return true;
    }
    // Names and strings are padded to a multiple of four bytes.
    bool Text(size_t length, std::string &text) {
        // A length of 5 takes 8 bytes. Where size_t has 32 bits, 0xFFFFFFFF would wrap to a padded
        // size of 0, so length is tested as well.
        size_t padded = (length + 3) & ~static_cast<size_t>(3);
        if (length > size_ - at_ || padded > size_ - at_)
            return false;
        text.assign(reinterpret_cast<const char *>(data_ + at_), length);
        at_ += padded;
        return true;
    }

private:
    const unsigned char *data_;
    size_t size_;
    size_t at_ = 0;
    bool msbFirst_;
};

enum : uint8 { cInteger = 0, cString = 1, cColour = 2 };

void InternAtoms(Display *display) {
    // A set atom marks the work as done, so later calls cost no round trip.
    if (gAppearance.settings != None)
        return;
    char selection[32];
    snprintf(selection, sizeof selection, "_XSETTINGS_S%d", DefaultScreen(display));
    char *names[] = {selection, const_cast<char *>("_XSETTINGS_SETTINGS"),
                     const_cast<char *>("MANAGER")};
    Atom atoms[3] = {None, None, None};
    XInternAtoms(display, names, 3, False, atoms);
    gAppearance.selection = atoms[0];
    gAppearance.settings = atoms[1];
    gAppearance.manager = atoms[2];
}

// The owner may go away between the questions; its BadWindow is no fault of ours.
void Read(Display *display) {
    // Cleared first, so that without an owner or with unreadable bytes the values of the last
    // owner do not linger.
    gAppearance.xsettings = XSettingsValues{};
    gAppearance.owner = XGetSelectionOwner(display, gAppearance.selection);
    if (gAppearance.owner == None)
        return;
    ErrorTrap trap(display);
    // Asked before reading, so that no change slips in between.
    XSelectInput(display, gAppearance.owner, PropertyChangeMask | StructureNotifyMask);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    // The length counts four-byte units, so up to 256 KiB are asked for. Format 8 makes items a
    // byte count, as ParseXSettings expects; an absent property also gives Success, but no data.
    if (XGetWindowProperty(display, gAppearance.owner, gAppearance.settings, 0, 0x10000, False,
                           gAppearance.settings, &type, &format, &items, &after,
                           &data) == Success &&
        data && format == 8) {
        if (auto parsed = ParseXSettings(data, items))
            gAppearance.xsettings = *parsed;
    }
    if (data)
        XFree(data);
}

// The values are stored before the callback runs, so SessionXSettings agrees with what it is
// given.
void Changed(Display *display) {
    Read(display);
    if (gAppearance.changed)
        gAppearance.changed(gAppearance.xsettings);
}

Boolean OnProperty(XEvent *event) {
    if (event->xproperty.window == gAppearance.owner && gAppearance.owner != None &&
        event->xproperty.atom == gAppearance.settings) {
        Changed(event->xany.display);
        return True;
    }
    return gAppearance.nextProperty ? gAppearance.nextProperty(event) : False;
}

// A new daemon announces itself on the root.
Boolean OnClientMessage(XEvent *event) {
    const XClientMessageEvent &m = event->xclient;
    // Managers of other selections announce themselves with the same message; l[1] names the
    // selection taken.
    if (m.message_type == gAppearance.manager && m.format == 32 &&
        static_cast<Atom>(m.data.l[1]) == gAppearance.selection) {
        Changed(event->xany.display);
        return True;
    }
    return gAppearance.nextClient ? gAppearance.nextClient(event) : False;
}

// Read looks for a successor; if there is none, the callback receives empty values.
Boolean OnDestroy(XEvent *event) {
    if (event->xdestroywindow.window == gAppearance.owner && gAppearance.owner != None) {
        Changed(event->xany.display);
        return True;
    }
    return gAppearance.nextDestroy ? gAppearance.nextDestroy(event) : False;
}

} // namespace

std::optional<XSettingsValues> ParseXSettings(const unsigned char *data, size_t size) {
    // The header takes 12 bytes: byte order, three of padding, serial and count.
    if (!data || size < 12)
        return std::nullopt;
    // The spec's byte order values; some writers use Xlib's 'l' and 'B'.
    bool msbFirst = data[0] == 1 || data[0] == 'B';
    if (!msbFirst && data[0] != 0 && data[0] != 'l')
        return std::nullopt;
    Reader r(data, size, msbFirst);
    XSettingsValues values;
    uint32 count = 0;
    if (!r.Skip(4) || !r.Card32(values.serial) || !r.Card32(count))
        return std::nullopt;
    // Nothing is reserved from count, so one too large for the data just ends in a failed read.
    for (uint32 i = 0; i < count; i++) {
        uint8 type = 0;
        uint16 nameLength = 0;
        uint32 lastChange = 0;
        std::string name;
        if (!r.Card8(type) || !r.Skip(1) || !r.Card16(nameLength) || !r.Text(nameLength, name) ||
            !r.Card32(lastChange))
            return std::nullopt;
        // The value is consumed even under an unknown name, or the next setting would be read from
        // the wrong place.
        if (type == cInteger) {
            uint32 v = 0;
            if (!r.Card32(v))
                return std::nullopt;
            // The cast brings back the sign: 0xFFFFFFFF becomes -1.
            if (name == "Xft/DPI")
                values.xftDpi = static_cast<int32>(v);
            else if (name == "Xft/Antialias")
                values.xftAntialias = static_cast<int32>(v);
            else if (name == "Xft/Hinting")
                values.xftHinting = static_cast<int32>(v);
        } else if (type == cString) {
            uint32 length = 0;
            std::string text;
            if (!r.Card32(length) || !r.Text(length, text))
                return std::nullopt;
            if (name == "Net/ThemeName")
                values.themeName = text;
            else if (name == "Gtk/FontName")
                values.fontName = text;
            else if (name == "Xft/HintStyle")
                values.xftHintStyle = text;
            else if (name == "Xft/RGBA")
                values.xftRgba = text;
        } else if (type == cColour) {
            if (!r.Skip(8))
                return std::nullopt;
        } else {
            // The length of an unknown type's value is unknown, so the settings behind it cannot
            // be found.
            return std::nullopt;
        }
    }
    return values;
}

const XSettingsValues &SessionXSettings(Display *display) {
    if (!gAppearance.xsettingsRead) {
        // Set before reading, so that a missing daemon is not asked for again on each call.
        gAppearance.xsettingsRead = true;
        InternAtoms(display);
        Read(display);
    }
    return gAppearance.xsettings;
}

void FollowXSettings(Display *display, void (*changed)(const XSettingsValues &values)) {
    SessionXSettings(display);
    gAppearance.changed = changed;
    // XtSetEventDispatcher returned the earlier dispatcher, so a second call just replaces the
    // callback. Hooking twice would make each handler its own successor and recurse without end.
    if (gAppearance.nextProperty)
        return;
    Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    long mask = 0;
    // XSelectInput replaces this client's whole mask on the root, so the events already selected
    // are added back.
    if (XGetWindowAttributes(display, root, &attributes))
        mask = attributes.your_event_mask;
    XSelectInput(display, root, mask | StructureNotifyMask);
    gAppearance.nextProperty = XtSetEventDispatcher(display, PropertyNotify, OnProperty);
    gAppearance.nextClient = XtSetEventDispatcher(display, ClientMessage, OnClientMessage);
    gAppearance.nextDestroy = XtSetEventDispatcher(display, DestroyNotify, OnDestroy);
    // A daemon that came or changed while the dialog was being built.
    std::optional<std::string> theme = gAppearance.xsettings.themeName;
    Read(display);
    if (gAppearance.xsettings.themeName != theme)
        gAppearance.changed(gAppearance.xsettings);
}
