// The glyph check: which characters a font set of the app-defaults lacks.

#include "tools/glyphs/FontSetGlyphs.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iconv.h>
#include <sstream>

namespace {

// ASCII only: in a Turkish locale toupper leaves 'i' alone.
std::string Upper(std::string s) {
    // Only a to z change; digits, dashes and bytes above 0x7F stay, so "iso8859-1" becomes
    // "ISO8859-1".
    for (char &c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

// Splits at runs of whitespace. A word is never empty, so a caller that has checked the vector's
// size may read w[0][0].
std::vector<std::string> Words(std::string const &line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// A variable that is set but empty counts as unset. The path is used without a final slash;
// callers add one.
std::string LocaleDirectory() {
    char const *dir = std::getenv("XLOCALEDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/usr/share/X11/locale";
}

// The first column of the line of locale.dir (or locale.alias) whose second
// column is name; the directory file has "path name", the alias file "alias: name".
std::string Lookup(std::string const &file, std::string const &name, bool aliases) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> const w = Words(line);
        // The size test comes first: it makes both columns and w[0][0] exist for the code below.
        if (w.size() < 2 || w[0][0] == '#')
            continue;
        // The two files hold the key in opposite columns. In the directory file
        // "iso8859-1/XLC_LOCALE en_US.ISO8859-1" the key is the second word; in the alias file
        // "de: de_DE.ISO8859-1" it is the first. A colon at the end of either word is dropped, so
        // lines with and without it match alike.
        std::string key = aliases ? w[0] : w[1], value = aliases ? w[1] : w[0];
        if (!key.empty() && key.back() == ':')
            key.pop_back();
        if (!value.empty() && value.back() == ':')
            value.pop_back();
        if (key == name)
            return value;
    }
    // Reached when no line matches and also when the file cannot be opened, as getline then fails
    // at once. Callers treat both as not found.
    return "";
}

// Xlib's charset names carry the side they use (ISO8859-1:GR); fonts and the
// converters go by the encoding alone.
std::string Encoding(std::string const &charset) {
    // Without a colon, find gives npos and substr keeps the whole name. Upper case is what
    // FontCodeOf and FontCharset compare with.
    return Upper(charset.substr(0, charset.find(':')));
}

// Converts one code point with iconv; empty when the charset lacks it.
std::string Iconv(char const *to, uint32 codePoint) {
    // Naming the byte order keeps iconv from expecting or guessing a byte order mark, and fits the
    // bytes laid out below on any host.
    iconv_t const cd = iconv_open(to, "UTF-32LE");
    if (cd == iconv_t(-1))
        return "";
    // Lowest byte first: U+20AC becomes AC 20 00 00.
    char in[4] = {char(codePoint & 0xFF), char((codePoint >> 8) & 0xFF),
                  char((codePoint >> 16) & 0xFF), char(codePoint >> 24)};
    char out[16];
    char *inp = in, *outp = out;
    size_t inLeft = sizeof in, outLeft = sizeof out;
    size_t const r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    // iconv returns the number of characters it converted in a non-reversible way, or -1 on
    // failure. Demanding zero therefore also refuses a substitute character, which would be looked
    // up as the wrong glyph.
    if (r != 0 || inLeft != 0)
        return "";
    return std::string(out, outp);
}

// Turns a two-byte conversion into a font code; code is left untouched on false. The EUC
// converters set the high bit of both bytes, while the fonts' tables go by seven bits, so sevenBit
// strips it: U+3042 is A4 A2 in EUC-JP and becomes 0x2422. Without sevenBit the bytes are joined
// as they are.
bool TwoBytes(std::string const &bytes, bool sevenBit, uint32 &code) {
    if (bytes.size() != 2)
        return false;
    auto const b1 = static_cast<unsigned char>(bytes[0]);
    auto const b2 = static_cast<unsigned char>(bytes[1]);
    // Keeps out two-byte sequences of other code sets, such as EUC-JP's half-width katakana, whose
    // first byte is 8E.
    if (sevenBit && (b1 < 0xA1 || b2 < 0xA1))
        return false;
    code = sevenBit ? uint32(b1 & 0x7F) << 8 | uint32(b2 & 0x7F) : uint32(b1) << 8 | b2;
    return true;
}

// The charset of a font by its name's last two fields.
std::string FontCharset(std::string const &name) {
    // A name ending in "-c-140-jisx0208.1983-0" gives "JISX0208.1983-0". The test for 0 keeps last
    // - 1 from wrapping round; a name with fewer than two dashes gives an empty string.
    std::size_t const last = name.rfind('-');
    if (last == std::string::npos || last == 0)
        return "";
    std::size_t const before = name.rfind('-', last - 1);
    return before == std::string::npos ? "" : Upper(name.substr(before + 1));
}

// The charset a loaded font indexes its glyphs by, from its properties; an
// alias can give a font a name of another charset. Empty when it does not say.
std::string IndexingOf(Display *display, XFontStruct *font) {
    // The value of these properties is an atom, and the text is the atom's name. A missing
    // property and a zero value both give an empty string.
    auto property = [&](char const *name) {
        unsigned long value = 0;
        if (!XGetFontProperty(font, XInternAtom(display, name, False), &value) || value == 0)
            return std::string();
        char *text = XGetAtomName(display, Atom(value));
        std::string const s = text != nullptr ? text : "";
        XFree(text);
        return s;
    };
    std::string const registry = property("CHARSET_REGISTRY");
    std::string const encoding = property("CHARSET_ENCODING");
    // Both halves are needed to form a charset. Otherwise the font's full name in its FONT
    // property is cut as any other name; if that is missing too, the result is empty.
    if (!registry.empty() && !encoding.empty())
        return Upper(registry + "-" + encoding);
    return FontCharset(property("FONT"));
}

// The same code table: equal, or one registry a version or extension of the
// other (BIG5.ETEN-0 for BIG5-0, JISX0208.1990-0 for JISX0208.1983-0).
bool SameIndexing(std::string const &a, std::string const &b) {
    // Cuts the registry at its first dot and keeps the last field: "JISX0208.1983-0" becomes
    // "JISX0208-0". The argument must contain a dash, since c.substr(npos) throws; the charsets
    // from FontCharset and IndexingOf do whenever they are not empty.
    auto base = [](std::string const &c) {
        std::size_t const dash = c.rfind('-');
        std::string registry = c.substr(0, dash);
        return registry.substr(0, registry.find('.')) + c.substr(dash);
    };
    return a == b || base(a) == base(b);
}

} // namespace

std::vector<std::string> LocaleFontCharsets() {
    // A null locale only asks for the current setting, so the caller must have called setlocale
    // before.
    char const *current = std::setlocale(LC_CTYPE, nullptr);
    std::string const name = current != nullptr ? current : "C";
    std::string const dir = LocaleDirectory();
    std::string path = Lookup(dir + "/locale.dir", name, false);
    if (path.empty()) {
        // An alias is followed one step only: the name it gives must itself stand in locale.dir.
        std::string const alias = Lookup(dir + "/locale.alias", name, true);
        if (!alias.empty())
            path = Lookup(dir + "/locale.dir", alias, false);
    }
    std::vector<std::string> charsets;
    if (path.empty())
        return charsets;
    std::ifstream in(dir + "/" + path);
    // inFontSets is set by the XLC_FONTSET line and stays set up to its END line; inCharset is
    // true between "charset {" and the next closing brace. Together they keep names from other
    // sections and blocks out of the list.
    bool inFontSets = false, inCharset = false;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> const w = Words(line);
        if (w.empty() || w[0][0] == '#')
            continue;
        if (!inFontSets) {
            inFontSets = w[0] == "XLC_FONTSET";
            continue;
        }
        if (w[0] == "END" && w.size() > 1 && w[1] == "XLC_FONTSET")
            break;
        std::vector<std::string> names;
        // The charset stands either on this line, as in "charset ISO8859-1:GL", or on a "name"
        // line inside a braced block.
        if (w[0] == "charset") {
            if (w.size() > 1 && w[1] != "{")
                names.assign(w.begin() + 1, w.end());
            else
                inCharset = true;
        } else if (w[0] == "}") {
            // Any closing brace clears the flag, whichever block it ends, so a "name" line counts
            // only directly after a charset block has opened.
            inCharset = false;
        } else if (inCharset && w[0] == "name") {
            names.assign(w.begin() + 1, w.end());
        }
        for (std::string const &list : names) {
            std::istringstream items(list);
            for (std::string item; std::getline(items, item, ';');) {
                std::string const encoding = Encoding(item);
                // GL and GR entries of one charset shrink to the same encoding and are kept once,
                // at the first position. The order must survive, because WhyNoGlyph settles on the
                // first charset that can encode the character.
                if (!encoding.empty() &&
                    std::find(charsets.begin(), charsets.end(), encoding) == charsets.end())
                    charsets.push_back(encoding);
            }
        }
    }
    return charsets;
}

// Expects the charset in upper case, as Encoding returns it. The value left in code means
// something only when the result is true.
bool FontCodeOf(std::string const &charset, uint32 codePoint, uint32 &code) {
    if (charset == "ISO8859-1") {
        code = codePoint;
        return codePoint < 0x100;
    }
    if (charset == "ISO10646-1") {
        code = codePoint;
        // Core X fonts are indexed by two bytes at most, so characters beyond U+FFFF cannot be
        // reached.
        return codePoint < 0x10000;
    }
    if (charset == "JISX0201.1976-0") {
        // Half-width katakana sit in one run from 0xA1: U+FF71 gives 0x10 + 0xA1 = 0xB1. This set
        // has the yen sign at 0x5C and the overline at 0x7E, so backslash and tilde are refused
        // further down.
        if (codePoint >= 0xFF61 && codePoint <= 0xFF9F)
            code = codePoint - 0xFF61 + 0xA1;
        else if (codePoint == 0xA5)
            code = 0x5C;
        else if (codePoint == 0x203E)
            code = 0x7E;
        else if (codePoint < 0x80 && codePoint != 0x5C && codePoint != 0x7E)
            code = codePoint;
        else
            return false;
        return true;
    }
    // Matching the prefix lets all editions of a set share one converter. ASCII comes out of the
    // EUC converters as a single byte, which TwoBytes refuses, so it has to be found in another
    // charset of the locale.
    if (charset.rfind("JISX0208", 0) == 0)
        return TwoBytes(Iconv("EUC-JP", codePoint), true, code);
    if (charset.rfind("KSC5601.1987", 0) == 0)
        return TwoBytes(Iconv("EUC-KR", codePoint), true, code);
    if (charset.rfind("GB2312", 0) == 0)
        return TwoBytes(Iconv("EUC-CN", codePoint), true, code);
    // These fonts are indexed by the encoding's own bytes, hence no stripping of the high bit.
    if (charset == "GBK-0")
        return TwoBytes(Iconv("GBK", codePoint), false, code);
    if (charset == "BIG5-0")
        return TwoBytes(Iconv("BIG5", codePoint), false, code);
    // The single-byte sets: ISO8859-n, KOI8-R, MICROSOFT-CP1251 and the like.
    std::string name = charset;
    // Changes X's spelling to one iconv knows: ISO8859-15 becomes ISO-8859-15 and MICROSOFT-CP1251
    // becomes CP1251. Names such as KOI8-R pass unchanged.
    if (name.rfind("ISO8859-", 0) == 0)
        name = "ISO-8859-" + name.substr(8);
    else if (name.rfind("MICROSOFT-", 0) == 0)
        name = name.substr(10);
    std::string const bytes = Iconv(name.c_str(), codePoint);
    // A charset iconv does not know gives no bytes and ends here too, as one that cannot encode
    // the character.
    if (bytes.size() != 1)
        return false;
    // The cast keeps bytes from 0x80 up from being sign-extended.
    code = static_cast<unsigned char>(bytes[0]);
    return true;
}

// A font loaded by FontFor. A null info records that loading failed. The struct does not free
// info; the destructor of FontSetGlyphs does, as that needs the display.
struct FontSetGlyphs::Font {
    std::string name;
    XFontStruct *info = nullptr;
    std::string indexing;
};

// The display is borrowed and must stay open for the life of the object. The charsets are read
// once here, so a later setlocale does not change them.
FontSetGlyphs::FontSetGlyphs(_XDisplay *display, std::string const &baseNames)
    : theDisplay(display), theCharsets(LocaleFontCharsets()) {
    char **missing = nullptr;
    int missingCount = 0;
    char *defaultString = nullptr;
    theSet = XCreateFontSet(display, baseNames.c_str(), &missing, &missingCount, &defaultString);
    for (int i = 0; i < missingCount; ++i)
        theMissing.push_back(missing[i]);
    if (missing != nullptr)
        XFreeStringList(missing);
    if (theSet == nullptr)
        return;
    XFontStruct **structs = nullptr;
    char **names = nullptr;
    // The arrays belong to the font set and must not be freed, so the names are copied.
    int const n = XFontsOfFontSet(theSet, &structs, &names);
    for (int i = 0; i < n; ++i)
        theFontNames.push_back(names[i]);
}

FontSetGlyphs::~FontSetGlyphs() {
    // An entry may itself be null, for a charset without a font, or hold a font that did not load.
    for (auto &f : theFonts)
        if (f.second && f.second->info != nullptr)
            XFreeFont(theDisplay, f.second->info);
    if (theSet != nullptr)
        XFreeFontSet(theDisplay, theSet);
}

// The font set's own choice for the charset; loaded here in full, since the
// font set may hold only its summary until it draws.
FontSetGlyphs::Font *FontSetGlyphs::FontFor(std::string const &charset) {
    // Null results are remembered as well, so each charset is searched and loaded once. The
    // returned pointer stays valid because theFonts owns the object.
    auto const known = theFonts.find(charset);
    if (known != theFonts.end())
        return known->second.get();
    std::unique_ptr<Font> font;
    // The first name of the charset decides, even if it then fails to load; later names are not
    // tried.
    for (std::string const &name : theFontNames)
        if (FontCharset(name) == charset) {
            font.reset(new Font{name, XLoadQueryFont(theDisplay, name.c_str()), ""});
            if (font->info != nullptr)
                font->indexing = IndexingOf(theDisplay, font->info);
            break;
        }
    return (theFonts[charset] = std::move(font)).get();
}

std::string FontSetGlyphs::WhyNoGlyph(uint32 codePoint) {
    if (theSet == nullptr)
        return "the font set cannot be created";
    std::string charset;
    uint32 code = 0;
    // The search ends at the first charset that can encode the character, even if no font serves
    // it, since the text is routed there regardless of fonts.
    for (std::string const &c : theCharsets)
        if (FontCodeOf(c, codePoint, code)) {
            charset = c;
            break;
        }
    if (charset.empty())
        return "no charset of the locale holds it";
    Font const *font = FontFor(charset);
    if (font == nullptr)
        return "no font of charset " + charset + " (the locale draws it with that charset)";
    XFontStruct const *f = font->info;
    if (f == nullptr)
        return "font " + font->name + " does not load";
    // An unknown indexing is let through; only a stated one that differs is reported.
    if (!font->indexing.empty() && !SameIndexing(font->indexing, charset))
        return "font " + font->name + " is named for " + charset + " but is indexed as " +
               font->indexing + ", so it draws other characters";
    // A single-byte code has byte1 0, which fits a one-row font, whose min_byte1 and max_byte1 are
    // both 0.
    unsigned const byte1 = code >> 8, byte2 = code & 0xFF;
    bool const inRange = byte1 >= f->min_byte1 && byte1 <= f->max_byte1 &&
                         byte2 >= f->min_char_or_byte2 && byte2 <= f->max_char_or_byte2;
    bool exists = inRange;
    // A null per_char means that all characters in the range share the same metrics, so the range
    // alone decides.
    if (inRange && f->per_char != nullptr) {
        // The server gives all-zero metrics for the codes a font has no glyph for.
        unsigned const columns = f->max_char_or_byte2 - f->min_char_or_byte2 + 1;
        // Rows lie one after another. With rows and columns both from 0x21 to 0x7E there are 94
        // columns, and code 0x2422 is entry 3 * 94 + 1 = 283.
        XCharStruct const &m =
            f->per_char[(byte1 - f->min_byte1) * columns + (byte2 - f->min_char_or_byte2)];
        // One nonzero value is enough, so a space, which has a width but no ink, counts as
        // present.
        exists =
            m.width != 0 || m.lbearing != 0 || m.rbearing != 0 || m.ascent != 0 || m.descent != 0;
    }
    return exists ? "" : "font " + font->name + " has no glyph for it";
}

namespace {

using Collected = std::vector<std::pair<std::string, std::string>>;

// Called by XrmEnumerateDatabase for each entry; closure is the list to append to. Quarks and
// bindings run in parallel up to NULLQUARK.
Bool CollectFontSet(XrmDatabase *, XrmBindingList bindings, XrmQuarkList quarks,
                    XrmRepresentation *, XrmValue *value, XPointer closure) {
    auto *c = reinterpret_cast<Collected *>(closure);
    std::string name;
    XrmQuark last = NULLQUARK;
    for (int i = 0; quarks[i] != NULLQUARK; ++i) {
        // Rebuilds the resource name with its separators. A tight binding before the first
        // component is implied and not written, while a loose one gives a leading "*".
        if (i > 0 || bindings[i] == XrmBindLoosely)
            name += bindings[i] == XrmBindLoosely ? "*" : ".";
        name += XrmQuarkToString(quarks[i]);
        last = quarks[i];
    }
    // Only the last component counts, whatever widget path precedes it. The value is copied
    // because the database is destroyed after the enumeration.
    if (last != NULLQUARK && std::strcmp(XrmQuarkToString(last), "fontSet") == 0 &&
        value->addr != nullptr)
        c->emplace_back(name, std::string(value->addr));
    // True would stop the enumeration at this entry.
    return False;
}

} // namespace

std::vector<std::pair<std::string, std::string>>
AppDefaultsFontSets(std::string const &directory, std::vector<std::string> const &classes) {
    XrmInitialize();
    std::vector<std::pair<std::string, std::string>> sets;
    for (std::string const &c : classes) {
        XrmDatabase db = XrmGetFileDatabase((directory + "/" + c).c_str());
        if (db == nullptr)
            continue;
        // An empty prefix for both names and classes makes the enumeration cover the whole
        // database.
        XrmQuark none[] = {NULLQUARK};
        XrmEnumerateDatabase(db, none, none, XrmEnumAllLevels, CollectFontSet,
                             reinterpret_cast<XPointer>(&sets));
        XrmDestroyDatabase(db);
    }
    return sets;
}

// Stops at the first obstacle and leaves theSets empty. Missing then returns no reasons for any
// character, so Problem has to be looked at first.
DialogGlyphs::DialogGlyphs(std::string const &appDefaultsDirectory) {
    std::vector<std::pair<std::string, std::string>> const sets =
        AppDefaultsFontSets(appDefaultsDirectory, {"OrvUI", "ORVProgress"});
    if (sets.empty()) {
        theProblem = "no fontSet resources in " + appDefaultsDirectory + "/OrvUI or /ORVProgress";
        return;
    }
    // Judges the current locale, so the caller must have set it before constructing this object.
    if (!XSupportsLocale()) {
        theProblem =
            std::string("Xlib does not support locale ") + std::setlocale(LC_CTYPE, nullptr);
        return;
    }
    theDisplay = XOpenDisplay(nullptr);
    if (theDisplay == nullptr) {
        theProblem = "no X display";
        return;
    }
    for (auto const &s : sets)
        theSets.emplace_back(
            s.first, std::unique_ptr<FontSetGlyphs>(new FontSetGlyphs(theDisplay, s.second)));
}

DialogGlyphs::~DialogGlyphs() {
    // Must come before XCloseDisplay: the destructors of the font sets still free their fonts
    // through the display.
    theSets.clear();
    if (theDisplay != nullptr)
        XCloseDisplay(theDisplay);
}

std::vector<std::string> DialogGlyphs::Missing(uint32 codePoint) {
    std::vector<std::string> reasons;
    for (auto &s : theSets) {
        std::string const why = s.second->WhyNoGlyph(codePoint);
        // An empty reason means this set has the glyph. The resource name in front tells which
        // font set lacks it.
        if (!why.empty())
            reasons.push_back(s.first + ": " + why);
    }
    return reasons;
}
