// Window titles in UTF-8 and in the encodings older window managers read.

#include "desktop/WindowTitle.h"

#include "texts/LocaleText.h"
#include "unicode/MBCSTextEncoding.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <vector>

namespace {

// Decodes a title from the locale's encoding into UTF-8 and stores it on a realized shell as
// window properties. SetWindowTitle takes the text from TitleInUTF8 and writes it unchanged to the
// two _NET properties. The two older properties then get the first form that works: Latin-1,
// compound text, or ASCII with '?' for the rest. Latin1ToUTF8 serves the C locale, where a byte's
// value is its code point.
std::string Latin1ToUTF8(const char *text) {
    std::vector<uint32> points;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p)
        points.push_back(*p);
    AutoUString<UTF8> utf8 =
        MakeUTF8String(UStringRef<UTF32>(points.data(), points.data() + points.size()));
    return std::string(reinterpret_cast<const char *>(utf8.begin()), utf8.size());
}

// The Latin-1 bytes of a UTF-8 text, or false when a character lies beyond.
bool UTF8ToLatin1(const std::string &utf8, std::string &latin1) {
    latin1.clear();
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            latin1 += static_cast<char>(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
            // C2 and C3 lead exactly the characters U+0080 to U+00FF, and their low two bits
            // become the top two of the result: C3 A9 gives 0xC0 | 0x29 = 0xE9.
            latin1 += static_cast<char>(((c & 0x03) << 6) | (utf8[++i] & 0x3F));
        } else {
            // From here latin1 holds just the characters before this one, so a caller has to clear
            // it before using it again.
            return false;
        }
    }
    return true;
}

void SetTextProperty(Display *display, Window window, Atom property, const std::string &latin1) {
    XChangeProperty(display, window, property, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(latin1.data()),
                    static_cast<int>(latin1.size()));
}

} // namespace

std::string TitleInUTF8(const char *title) {
    if (!title)
        return std::string();
    if (MB_CUR_MAX == 1 && std::strcmp(nl_langinfo(CODESET), "ANSI_X3.4-1968") == 0)
        return Latin1ToUTF8(title);
    // ReplaceInvalidBytes works in place, so it gets a copy. The copy includes the NUL, which the
    // range handed to the conversion leaves out again.
    std::vector<char> copy(title, title + std::strlen(title) + 1);
    ReplaceInvalidBytes(copy.data());
    try {
        AutoUString<UTF8> utf8 = MakeUTF8String(
            UStringRef<MBCSTextEncoding>(copy.data(), copy.data() + copy.size() - 1));
        return std::string(reinterpret_cast<const char *>(utf8.begin()), utf8.size());
    } catch (...) {
        // A locale whose wide characters are not Unicode: keep what is ASCII.
        std::string ascii;
        for (const char *p = title; *p; ++p)
            ascii += static_cast<unsigned char>(*p) < 0x80 ? *p : '?';
        return ascii;
    }
}

void SetWindowTitle(Widget shell, const char *title) {
    // The properties belong to the X window, which does not exist before the shell is realized.
    if (!shell || !XtIsRealized(shell))
        return;
    Display *display = XtDisplay(shell);
    Window window = XtWindow(shell);
    std::string utf8 = TitleInUTF8(title);

    char *names[] = {const_cast<char *>("UTF8_STRING"), const_cast<char *>("_NET_WM_NAME"),
                     const_cast<char *>("_NET_WM_ICON_NAME")};
    Atom atoms[3];
    if (!XInternAtoms(display, names, 3, False, atoms))
        return;
    // atoms[0] is the type, UTF8_STRING; entries 1 and 2 are the properties, so the order in names
    // matters.
    for (int i = 1; i < 3; ++i)
        XChangeProperty(display, window, atoms[i], atoms[0], 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(utf8.data()),
                        static_cast<int>(utf8.size()));

    std::string latin1;
    if (UTF8ToLatin1(utf8, latin1)) {
        SetTextProperty(display, window, XA_WM_NAME, latin1);
        SetTextProperty(display, window, XA_WM_ICON_NAME, latin1);
        return;
    }
    char *list[] = {const_cast<char *>(utf8.c_str())};
    XTextProperty property;
    // A negative result is a failure. A positive one counts characters that could not be
    // converted, and the property is still filled and used.
    if (Xutf8TextListToTextProperty(display, list, 1, XCompoundTextStyle, &property) < Success) {
        // Nothing better to offer: the characters Latin-1 has, '?' for the rest.
        latin1.clear();
        // Continuation bytes are skipped, so a character gives one '?' however long it is: E2 82
        // AC becomes a single '?'.
        for (unsigned char c : utf8)
            if (c < 0x80)
                latin1 += static_cast<char>(c);
            else if ((c & 0xC0) != 0x80)
                latin1 += '?';
        SetTextProperty(display, window, XA_WM_NAME, latin1);
        SetTextProperty(display, window, XA_WM_ICON_NAME, latin1);
        return;
    }
    XSetWMName(display, window, &property);
    XSetWMIconName(display, window, &property);
    // Xlib allocated the value, and both calls above have already sent it.
    XFree(property.value);
}
