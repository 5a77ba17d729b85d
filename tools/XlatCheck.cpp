/*
 * Checks a translation file by installing one entry at a time, running the formatting calls the
 * dialogs use, and turning what was thrown into messages. Run looks for file-wide faults first,
 * then walks the entries: overridden duplicates and unknown texts get a warning and go no further,
 * the others go to Check. When Check catches a format or encoding error, a Describe method scans
 * the translation again for the place, which the exception type does not tell. Positions come from
 * pointers into the contents, so these must stay unchanged in memory during the run.
 */
#include "tools/XlatCheck.h"

#include "format/FormatExpression.h"
#include "format/FormatOverride.h"
#include "format/FormatPlusArguments.h"
#include "format/FormattedObject.h"
#include "format/TimeIntervalFormatter.h"
#include "format/UFormatIterator.h"
#include "tools/XlatCatalog.h"
#include "unicode/MBCSTextEncoding.h"
#include "unicode/UTFEncodedPoint.h"
#include "unicode/UTFInputAdapter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

typedef UTF8::Unit Unit;

std::string Text(UStringRef<UTF8> s) {
    return std::string(s.begin(), s.end());
}

std::string Quoted(UStringRef<UTF8> s) {
    return "'" + Text(s) + "'";
}

// Editors count CR LF as one line break, unlike the file parser, which sees
// an empty line after it; messages follow the editor.
class Lines {
public:
    explicit Lines(UStringRef<UTF8> contents) : theContents(contents) {}

    uint32 LineOf(Unit const *p) const {
        uint32 line = 1;
        for (Unit const *q = theContents.begin(); q != p; ++q)
            if (*q == '\n' || (*q == '\r' && (q + 1 == theContents.end() || q[1] != '\n')))
                ++line;
        return line;
    }

private:
    UStringRef<UTF8> theContents;
};

// What the dialog does with the text, through the same calls.
AutoUString<UTF8> RunAsTheHelper(XlatText const &t) {
    UStringRef<UTF8> const s = CStringRef(t.text);
    switch (t.use) {
    case XlatUse::Label:
        return MakeUString(UFormat(s, s));
    case XlatUse::Countdown: {
        // 90 seconds stand in for the remaining time, formatted before it goes into the sentence,
        // as in XlateCountdown.
        AutoUString<UTF8> remaining = ObjectFormatter<TimeInterval>()(TimeInterval::second * 90);
        return MakeUString(FormatPlusArguments<1>(UFormat(s, s), remaining));
    }
    case XlatUse::Interval:
        // The row's own span makes the formatter choose the template under check; another span
        // could pass without touching the translation.
        return ObjectFormatter<TimeInterval>()(TimeInterval::second * t.seconds);
    case XlatUse::Digit:
        // Contains each of the ten digits once, so whichever digit the entry translates is used.
        return ObjectFormatter<uint64>()(1234567890);
    case XlatUse::Minus:
        return ObjectFormatter<int64>()(-1);
    case XlatUse::Number:
        break;
    }
    // Nineteen digits and a sign fill the layout from {0} up to the 10^18 place; {j}, the 10^19
    // place, stays empty.
    return ObjectFormatter<int64>()(-1234567890123456789);
}

// Made for one Run: findings pile up in theFindings and are not cleared between calls.
class Checker {
public:
    Checker(UStringRef<UTF8> contents, char const *localeName, XlatGlyphs *glyphs)
        : theContents(contents), theLines(contents), theLocale(localeName), theGlyphs(glyphs),
          theSet(contents) {}

    std::vector<XlatFinding> Run() {
        // The size is tested first, so a file shorter than three bytes is not read past its end.
        if (theContents.size() >= 3 && theContents.begin()[0] == 0xEF &&
            theContents.begin()[1] == 0xBB && theContents.begin()[2] == 0xBF)
            Warn(1, "the file starts with a byte-order mark, which becomes part of the first "
                    "text; save it as UTF-8 without one");

        MissingTabs();
        FormatBindings const entries = theSet.Entries();
        for (FormatBinding const *e = entries.begin(); e != entries.end(); ++e) {
            UStringRef<UTF8> const winner = theSet[e->first];
            // Compares addresses, not wording, so two entries with identical translations are
            // still told apart. The one that lost is not checked further, as its faults cannot
            // reach a dialog.
            if (e->second.begin() != winner.begin()) {
                Warn(LineOf(*e), "ignored: line " +
                                     std::to_string(theLines.LineOf(winner.begin())) +
                                     " also translates " + Quoted(e->first) +
                                     " and the helper takes the translation that sorts first");
                continue;
            }
            XlatText const *known = FindXlatText(e->first);
            if (known == nullptr) {
                Unknown(*e);
                continue;
            }
            // An empty translation is a warning and still goes through Check below.
            if (e->second.empty())
                Warn(LineOf(*e),
                     "empty translation: the dialog shows nothing for " + Quoted(e->first));
            Check(*e, *known);
        }
        // Findings arrive out of line order, since missing tabs are collected before the entries.
        // The stable sort keeps several findings on one line in the order they were made, so
        // columns found left to right stay that way.
        std::stable_sort(
            theFindings.begin(), theFindings.end(),
            [](XlatFinding const &a, XlatFinding const &b) { return a.line < b.line; });
        return theFindings;
    }

private:
    uint32 LineOf(FormatBinding const &e) const { return theLines.LineOf(e.first.begin()); }

    uint32 Column(FormatBinding const &e, Unit const *p) const {
        // Counted in bytes from 1, starting at the English text that opens the line. In "Hide", a
        // tab and "X{", the brace is in column 7. A character of several bytes moves the column by
        // as many.
        return uint32(p - e.first.begin()) + 1;
    }

    void Warn(uint32 line, std::string const &message) {
        theFindings.push_back(XlatFinding{line, false, message});
    }
    // Texts the dialogs never show cannot make them fail; their faults are
    // still worth knowing.
    void Fail(uint32 line, std::string const &message) {
        // Reads what Check set for the current entry, so a call before theShown is updated would
        // judge by the previous entry.
        if (theShown)
            theFindings.push_back(XlatFinding{line, true, message});
        else
            theFindings.push_back(
                XlatFinding{line, false, message + " (the dialogs never show this text)"});
    }

    // An editor that turns tabs into blanks leaves lines the helper reads as
    // comments; catch those that start with a dialog text and go on after a gap.
    void MissingTabs() {
        Unit const *const end = theContents.end();
        for (Unit const *line = theContents.begin(); line < end;) {
            Unit const *e = line;
            while (e != end && *e != '\n' && *e != '\r')
                ++e;
            // A line with a tab is an entry and is left to the loop in Run. The empty line seen
            // between CR and LF is too short to match below.
            if (std::find(line, e, '\t') == e) {
                for (XlatText const &t : XlatCatalog()) {
                    std::size_t const n = std::strlen(t.text);
                    // Two blanks and at least one more byte must follow: "Hide  Ausblenden" is
                    // reported, while a comment such as "Hide the window" is not. The length test
                    // comes first and keeps the comparison and line[n + 1] inside the line.
                    if (std::size_t(e - line) > n + 2 && std::equal(t.text, t.text + n, line) &&
                        line[n] == ' ' && line[n + 1] == ' ') {
                        Warn(theLines.LineOf(line),
                             "no tab on this line, so the helper takes it for a comment; put a "
                             "tab between '" +
                                 std::string(t.text) + "' and its translation");
                        break;
                    }
                }
            }
            line = e + 1;
        }
    }

    // Drops blanks and lowers letters, so "RemindAgain" and "remind again" compare equal. Other
    // spelling differences remain.
    static std::string Folded(UStringRef<UTF8> s) {
        std::string out;
        for (Unit c : s)
            if (c != ' ')
                out += char(std::tolower(c));
        return out;
    }

    void Unknown(FormatBinding const &e) {
        std::string message = "the helper never looks up " + Quoted(e.first) +
                              "; the entry is used only if the agent sends exactly this text";
        std::string const folded = Folded(e.first);
        // The exact lookup has already failed, so a match here differs in blanks or case alone:
        // "immediately" suggests " immediately". The first match is enough.
        for (XlatText const &t : XlatCatalog())
            if (Folded(CStringRef(t.text)) == folded) {
                message += " (did you mean '" + std::string(t.text) + "'?)";
                break;
            }
        Warn(LineOf(e), message);
    }

    // The same text with only this one translation installed, so that a
    // failure belongs to this line and not to a digit or template it uses.
    void Check(FormatBinding const &e, XlatText const &t) {
        // Rebuilds the entry as a one-line file, so it is read by the same class as the whole one.
        // Declared before set and scope, the string is destroyed after them and its bytes outlive
        // both.
        std::string const alone = Text(e.first) + "\t" + Text(e.second);
        FormatOverrideSet const set(
            UStringRef<UTF8>(Reinterpret<Unit const *>(alone.data()),
                             Reinterpret<Unit const *>(alone.data()) + alone.size()));
        // Stays in force until Check returns, so the formatters called below find this translation
        // without being handed it.
        FormatOverrideScope const scope(set, GlobalFormatOverrideContext());
        // Set before anything can throw, because the handlers report through Fail, which reads it.
        theShown = XlatShownByDialogs(t);
        try {
            AutoUString<UTF8> const shown = RunAsTheHelper(t);
            // MakeMBCSString is not told the locale's name, so the caller must have set that
            // locale up; theLocale itself just goes into a message. Without a locale the text is
            // decoded to UTF32 and the result dropped, which still brings out malformed UTF-8.
            if (theLocale != nullptr)
                MakeMBCSString(shown);
            else
                Transcode<UTF32>(UStringRef<UTF8>(shown), UTF32());
            if (theGlyphs != nullptr)
                Glyphs(e, UStringRef<UTF8>(shown));
        } catch (BadFormatStringError const &) {
            DescribeFormat(e, t, "BadFormatStringError");
        } catch (ImproperFormatVariableName const &) {
            DescribeFormat(e, t, "ImproperFormatVariableName");
        } catch (UndefinedFormatVariable const &) {
            DescribeFormat(e, t, "UndefinedFormatVariable");
        } catch (InvalidTextEncoding const &) {
            DescribeEncoding(e);
        } catch (WideToMultiByteConvertError const &) {
            DescribeCharset(e);
        } catch (...) {
            Fail(LineOf(e), "the dialog fails showing this translation");
        }
    }

    static std::string Character(uint32 point, Unit const *p, uint32 size) {
        char code[16];
        // Pads to at least four hexadecimal digits: 0xE9 gives U+00E9. The buffer has room for the
        // eight digits of any 32-bit value.
        std::snprintf(code, sizeof code, "U+%04X", unsigned(point));
        return std::string(code) + " '" + std::string(p, p + size) + "'";
    }

    // Characters no font draws, in one warning for the entry.
    void Glyphs(FormatBinding const &e, UStringRef<UTF8> shown) {
        std::vector<uint32> seen;
        std::vector<std::string> missing;
        for (Unit const *p = shown.begin(); p != shown.end();) {
            uint32 const size = UTFEncodedPoint<UTF8>::CodePointSize(*p);
            uint32 const point = UTFEncodedPoint<UTF8>::GetCodePoint(p, shown.end());
            // A character that occurs again is skipped, so the font lookup runs once for each
            // different one and the warning names it once.
            if (std::find(seen.begin(), seen.end(), point) == seen.end()) {
                seen.push_back(point);
                if (!theGlyphs->Has(point))
                    missing.push_back(Character(point, p, size));
            }
            p += size;
        }
        if (missing.empty())
            return;
        std::string chars;
        for (std::size_t i = 0; i != missing.size(); ++i) {
            // Six characters are named and the rest counted: with nine missing, the text ends in "
            // and 3 more".
            if (i == 6) {
                chars += " and " + std::to_string(missing.size() - i) + " more";
                break;
            }
            chars += (i == 0 ? "" : ", ") + missing[i];
        }
        Warn(LineOf(e),
             "no installed font has a glyph for " + chars + ": the dialogs show a box instead");
    }

    // Walks the whole translation and reports each placeholder fault it meets, not just the one
    // that threw. The exception's name is used when the walk finds nothing.
    void DescribeFormat(FormatBinding const &e, XlatText const &t, char const *thrown) {
        std::vector<UStringRef<UTF8>> const offered = XlatPlaceholders(t);
        std::string offers;
        for (UStringRef<UTF8> const &n : offered)
            if (offers.find("{" + Text(n) + "}") == std::string::npos)
                offers += (offers.empty() ? "" : " ") + ("{" + Text(n) + "}");
        // Compared with the count after the loop to tell whether any fault was found.
        std::size_t const before = theFindings.size();
        UStringRef<UTF8> const format = e.second;
        UFormatIterator i;
        i.text = format;
        // Placed by hand at the start, so that each call of GetNextSegment is inside the try below
        // and i.position can still be read for the column after a throw.
        i.position = i.nextPosition = format.begin();
        for (;;) {
            try {
                i.GetNextSegment();
            } catch (BadFormatStringError const &) {
                Fail(LineOf(e), "column " + std::to_string(Column(e, i.position)) +
                                    ": '{' is never closed; write {_obrace} for a brace");
                // An unclosed brace leaves no end from which to go on, so the walk stops here.
                break;
            }
            if (i.AtEnd())
                break;
            if (i->isExpression) {
                UStringRef<UTF8> const name = i->content;
                std::string const where = "column " + std::to_string(Column(e, i.position)) + ": ";
                // Tested first, so that an empty name is not looked up as a reserved or offered
                // one.
                if (name.empty()) {
                    Fail(LineOf(e), where + "empty placeholder {}");
                } else if (IsFormatVariableNameReserved(name)) {
                    try {
                        // The value is not needed; the lookup is made to see whether it throws for
                        // an unknown reserved name.
                        LookUpFormatVariable(name, ReservedFormatVariables());
                    } catch (UndefinedFormatVariable const &) {
                        Fail(LineOf(e), where + "{" + Text(name) +
                                            "} is no reserved name; they are {_obrace} "
                                            "{_cbrace} {_tab} {_lf} {_cr} {_crlf}");
                    }
                } else if (std::find_if(offered.begin(), offered.end(),
                                        [&](UStringRef<UTF8> const &n) {
                                            return Text(n) == Text(name);
                                        }) == offered.end()) {
                    Fail(LineOf(e),
                         where + "{" + Text(name) + "} is not a placeholder of " + Quoted(e.first) +
                             (offers.empty() ? ", which has none" : ", which offers " + offers));
                }
            }
            // Moves on to where this segment ended; without it the loop would read the same
            // segment again and not finish.
            i.position = i.nextPosition;
        }
        // Something was thrown although no fault was found above, and it must not go unreported.
        if (theFindings.size() == before)
            Fail(LineOf(e),
                 std::string("the dialog fails expanding this translation (") + thrown + ")");
    }

    // Stops at the first character that does not decode, because past a bad byte the character
    // borders are no longer known. The byte named is the one that starts the bad sequence, which
    // may not be the wrong one itself.
    void DescribeEncoding(FormatBinding const &e) {
        for (Unit const *p = e.second.begin(); p != e.second.end();) {
            try {
                UTFEncodedPoint<UTF8>::GetCodePoint(p, e.second.end());
            } catch (InvalidTextEncoding const &) {
                char byte[8];
                std::snprintf(byte, sizeof byte, "0x%02X", unsigned(*p));
                Fail(LineOf(e), "column " + std::to_string(Column(e, p)) +
                                    ": malformed UTF-8 (byte " + byte + ")");
                return;
            }
            // The size is taken from the first byte after GetCodePoint has accepted the character,
            // so the step lands on the next one.
            p += UTFEncodedPoint<UTF8>::CodePointSize(*p);
        }
        Fail(LineOf(e), "the dialog fails on malformed UTF-8 in this translation");
    }

    void DescribeCharset(FormatBinding const &e) {
        std::string missing;
        for (Unit const *p = e.second.begin(); p != e.second.end();) {
            uint32 const size = UTFEncodedPoint<UTF8>::CodePointSize(*p);
            // A zero follows the code point, but the range handed on covers point[0] alone, so one
            // character is converted at a time and a failure belongs to it.
            uint32 const point[2] = {UTFEncodedPoint<UTF8>::GetCodePoint(p, e.second.end()), 0};
            try {
                MakeMBCSString(UStringRef<UTF32>(point, point + 1, UTF32(), true));
            } catch (WideToMultiByteConvertError const &) {
                std::string const character(p, p + size);
                char code[16];
                std::snprintf(code, sizeof code, "U+%04X", unsigned(point[0]));
                std::string const item = std::string(code) + " '" + character + "'";
                // The item includes the closing quote, so a repeated character is found as a whole
                // and listed once.
                if (missing.find(item) == std::string::npos)
                    missing += (missing.empty() ? "" : ", ") + item;
            }
            p += size;
        }
        // theLocale is not null here: the error comes from MakeMBCSString, which Check calls just
        // when a locale was given. If each character converts by itself, the message blames the
        // translation as a whole.
        Fail(LineOf(e), "the character set of locale " + std::string(theLocale) +
                            " cannot represent " +
                            (missing.empty() ? std::string("this translation") : missing));
    }

    UStringRef<UTF8> theContents;
    Lines theLines;
    char const *theLocale;
    XlatGlyphs *theGlyphs;
    FormatOverrideSet theSet;
    std::vector<XlatFinding> theFindings;
    bool theShown = true;
};

} // namespace

// A null localeName skips the character set test and null glyphs skip the font test. Entries are
// installed in the global override context during the call, so other formatting should not run at
// the same time.
std::vector<XlatFinding> CheckXlat(UStringRef<UTF8> contents, char const *localeName,
                                   XlatGlyphs *glyphs) {
    return Checker(contents, localeName, glyphs).Run();
}
