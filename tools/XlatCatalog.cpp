/*
 * Holds a fixed table of English dialog texts and answers questions about it: finding a text,
 * listing its placeholders, telling whether the dialogs show it, and printing the table as a
 * translation file to fill in. The printer walks the rows in order, starts a heading when the use
 * changes and a note when the description pointer changes, so the order and grouping of the rows
 * shape the output. Placeholders are parsed from the row's own text instead of being stored beside
 * it, so the two cannot disagree.
 */
#include "tools/XlatCatalog.h"

#include "format/FormatExpression.h"
#include "format/FormatPlusArguments.h"
#include "format/UFormatIterator.h"

#include <cstring>

namespace {

// Joined to its neighbours as a string literal, so "1 day, " CLOCK is one text. The spelling
// miniutes10 is part of the placeholder's name and has to stay: a translation must use it letter
// for letter.
#define CLOCK "{hours10}{hours1}:{miniutes10}{minutes1}:{seconds10}{seconds1}"

constexpr int64 cDay = 86400;

// One array shared by the timed list rows, so they carry the same pointer and WriteXlatTemplate
// prints this note once above them all.
char const cList[] = "Entry of the remind list (remind and action dialogs).";
char const cSpan[] = "Remaining time in a countdown line";

// Rows with the same use stand together, because a change of use starts a new heading. The number
// in an Interval row is a span in seconds that makes the formatter pick that row's template: 90 is
// 00:01:30, and 2 * cDay + 11045 is 2 days and 03:04:05. Rows of other uses leave it at 0.
XlatText const cCatalog[] = {
    {"Hide", XlatUse::Label, 0, "Button of the progress dialog and of the action preview window."},
    {"Cancel", XlatUse::Label, 0, "Cancel button of the action dialog."},
    {"Preview Action...", XlatUse::Label, 0,
     "Button of the action dialog that opens the preview window."},
    {"Remind Again", XlatUse::Label, 0,
     "Button to the left of the remind list (remind and action dialogs)."},
    {" immediately", XlatUse::Label, 0,
     "Only entry of the remind list once the request may no longer be put off."},
    {" in 1 minute", XlatUse::Label, 0, cList},
    {" in 5 minutes", XlatUse::Label, 0, cList},
    {" in 10 minutes", XlatUse::Label, 0, cList},
    {" in 15 minutes", XlatUse::Label, 0, cList},
    {" in 30 minutes", XlatUse::Label, 0, cList},
    {" in 45 minutes", XlatUse::Label, 0, cList},
    {" in 1 hour", XlatUse::Label, 0, cList},
    {" in 2 hours", XlatUse::Label, 0, cList},
    {" in 4 hours", XlatUse::Label, 0, cList},
    {" in 6 hours", XlatUse::Label, 0, cList},
    {" in 8 hours", XlatUse::Label, 0, cList},
    {" in 16 hours", XlatUse::Label, 0, cList},
    {" in 1 day", XlatUse::Label, 0, cList},
    {" in 2 days", XlatUse::Label, 0, cList},
    {" in 3 days", XlatUse::Label, 0, cList},
    {" in 4 days", XlatUse::Label, 0, cList},
    {" in 5 days", XlatUse::Label, 0, cList},
    {"The 'Remind again' button will automatically activate in {x}", XlatUse::Countdown, 0,
     "Countdown line of the remind dialog; {x} is the remaining time."},
    {CLOCK, XlatUse::Interval, 90, "Remaining time in a countdown line, less than a day."},
    {"1 day", XlatUse::Interval, cDay, "Remaining time in a countdown line, exactly one day."},
    {"{days} days", XlatUse::Interval, 2 * cDay,
     "Remaining time in a countdown line, whole days, two or more."},
    {"1 day, " CLOCK, XlatUse::Interval, cDay + 3600,
     "Remaining time in a countdown line, one day and a time of day."},
    {"{days} days, " CLOCK, XlatUse::Interval, 2 * cDay + 11045,
     "Remaining time in a countdown line, two or more days and a time of day."},
    {"-" CLOCK, XlatUse::Interval, -90, "Negative remaining time, less than a day."},
    {"-1 day", XlatUse::Interval, -cDay, "Negative remaining time, exactly one day."},
    {"-{days} days", XlatUse::Interval, -2 * cDay,
     "Negative remaining time, whole days, two or more."},
    {"-1 day, " CLOCK, XlatUse::Interval, -(cDay + 3600),
     "Negative remaining time, one day and a time of day."},
    {"-{days} days, " CLOCK, XlatUse::Interval, -(2 * cDay + 11045),
     "Negative remaining time, two or more days and a time of day."},
    {"0", XlatUse::Digit, 0, nullptr},
    {"1", XlatUse::Digit, 0, nullptr},
    {"2", XlatUse::Digit, 0, nullptr},
    {"3", XlatUse::Digit, 0, nullptr},
    {"4", XlatUse::Digit, 0, nullptr},
    {"5", XlatUse::Digit, 0, nullptr},
    {"6", XlatUse::Digit, 0, nullptr},
    {"7", XlatUse::Digit, 0, nullptr},
    {"8", XlatUse::Digit, 0, nullptr},
    {"9", XlatUse::Digit, 0, nullptr},
    {"-", XlatUse::Minus, 0, nullptr},
    {"{sign}{j}{i}{h}{g}{f}{e}{d}{c}{b}{a}{9}{8}{7}{6}{5}{4}{3}{2}{1}{0}", XlatUse::Number, 0,
     nullptr},
};

#undef CLOCK

bool Equal(UStringRef<UTF8> a, char const *b) {
    // The length of a is compared first, so memcmp stays inside both texts and a mere prefix does
    // not count as equal.
    std::size_t const n = std::strlen(b);
    return a.size() == n && std::memcmp(a.begin(), b, n) == 0;
}

void Line(std::ostream &out, char const *text) {
    out << "# " << text << '\n';
}

void Group(std::ostream &out, char const *title) {
    out << "\n# ---- " << title << '\n';
}

void Entry(std::ostream &out, XlatText const &t) {
    // Nothing follows the tab, so an entry left as printed is an empty translation, not a missing
    // one.
    out << t.text << "\t\n";
}

void Offers(std::ostream &out, XlatText const &t) {
    std::vector<UStringRef<UTF8>> const names = XlatPlaceholders(t);
    if (names.empty()) {
        Line(out, "No placeholders.");
        return;
    }
    std::string list;
    for (UStringRef<UTF8> const &n : names) {
        std::string const name(n.begin(), n.end());
        // Searched with its braces, so that a short name is not taken for part of a longer one: in
        // the number layout, a bare "i" would be found inside "{sign}" and dropped from the list.
        if (list.find("{" + name + "}") != std::string::npos)
            continue;
        if (!list.empty())
            list += " ";
        list += "{" + name + "}";
    }
    Line(out, ("Placeholders: " + list).c_str());
    Line(out, "A translation may use them in any order, repeat them or leave some out.");
}

} // namespace

ConstArrayOf<XlatText> XlatCatalog() {
    // The end comes from the array's own size, so a new row needs no count changed elsewhere.
    return ConstArrayOf<XlatText>(cCatalog, cCatalog + sizeof cCatalog / sizeof cCatalog[0]);
}

bool XlatShownByDialogs(XlatText const &text) {
    // The sign of the sample span decides for intervals: "-1 day" with -86400 is not shown, "1
    // day" with 86400 is. The number layout counts as shown although it contains {sign}, since it
    // arranges positive numbers too.
    return text.use != XlatUse::Minus && !(text.use == XlatUse::Interval && text.seconds < 0);
}

XlatText const *FindXlatText(UStringRef<UTF8> source) {
    // The match is exact, byte for byte: "immediately" without its leading blank finds nothing.
    for (XlatText const &t : XlatCatalog())
        if (Equal(source, t.text))
            return &t;
    return nullptr;
}

std::vector<UStringRef<UTF8>> XlatPlaceholders(XlatText const &text) {
    std::vector<UStringRef<UTF8>> names;
    UStringRef<UTF8> const format = CStringRef(text.text);
    // Reserved names such as {_tab} are left out because they are not arguments of the text. A
    // name used twice is returned twice; Offers drops the repeats.
    for (UFormatIterator i = FormatBegin(format), e = FormatEnd(format); i != e; ++i)
        if (i->isExpression && !IsFormatVariableNameReserved(i->content))
            names.push_back(i->content);
    return names;
}

void WriteXlatTemplate(std::ostream &out) {
    out << "# Translation file of the orvui dialogs.\n"
           "#\n"
           "# Save it as LANGUAGE.xlat (de.xlat, pt_BR.xlat) in the client library\n"
           "# directory. One entry per line: the English text exactly as below, a tab,\n"
           "# the translation. Lines without a tab, like this one, are comments.\n"
           "# Blanks belong to the texts; keep the leading blank of the list entries.\n"
           "# A translation cannot hold a tab or a line break; write {_tab}, {_lf},\n"
           "# {_cr} or {_crlf}, and a brace as {_obrace} or {_cbrace}.\n"
           "# Delete the entries you leave untranslated: an empty translation shows\n"
           "# nothing. Check the file with: orvui-xlat check FILE --locale ll_CC.UTF-8\n";

    // Starts with a use the first row does not have, so that row gets its heading. If the catalog
    // began with a Minus row, that heading would be lost.
    XlatUse group = XlatUse::Minus;
    char const *lastWhere = nullptr;
    for (XlatText const &t : XlatCatalog()) {
        if (t.use != group) {
            switch (t.use) {
            case XlatUse::Label:
                Group(out, "Buttons and the remind list");
                break;
            case XlatUse::Countdown:
                Group(out, "Countdown");
                break;
            case XlatUse::Interval:
                Group(out, "Remaining time");
                Line(out, "{days} is the count of days; {hours10}{hours1}, {miniutes10}{minutes1}");
                Line(out, "(spelled so) and {seconds10}{seconds1} are the clock, one digit each.");
                break;
            case XlatUse::Digit:
                Group(out, "Digits");
                Line(out, "Every digit of every number shown (counts, times). These are not");
                Line(out, "formats: a translation is put in as it is, braces included. Leave");
                Line(out, "them out where the language writes 0 to 9.");
                break;
            case XlatUse::Minus:
                Group(out, "Minus sign of negative numbers, put in as it is");
                Line(out,
                     "The dialogs show no negative numbers; the sign is here for completeness.");
                break;
            case XlatUse::Number:
                Group(out, "Number layout");
                Line(out, "How sign and digits are arranged: {sign} is the minus sign or nothing,");
                Line(out,
                     "{j} {i} ... {a} {9} ... {0} the digits from the 10^19 place down to the");
                Line(out, "units, empty above the number's first digit (so grouping marks between");
                Line(out, "them show even for short numbers). Leave it out to keep 1234567.");
                break;
            }
            group = t.use;
            // Forgets the previous group's note, so the first described row of a group prints its
            // own.
            lastWhere = nullptr;
        }
        // Digits and the minus sign are inserted as they are, so a line about placeholders would
        // mislead.
        bool const format = t.use != XlatUse::Digit && t.use != XlatUse::Minus;
        // True at the first negative row, where the previous note starts with "Remaining"; at the
        // later ones the previous note already starts with "Negative". The null test keeps strncmp
        // away from a null pointer.
        if (t.use == XlatUse::Interval && t.seconds < 0 && lastWhere != nullptr &&
            std::strncmp(lastWhere, "Negative", 8) != 0) {
            out << '\n';
            Line(out, "The dialogs count down to zero and never show the negative times below;");
            Line(out, "they are here for completeness.");
        }
        // Compares pointers, not wording. " in 1 minute" prints the list note and the rows after
        // it, which share cList, add just their entries. Placeholders are listed with the note
        // too, so rows that share a note must offer the same ones.
        if (t.where != nullptr && t.where != lastWhere) {
            out << '\n';
            Line(out, t.where);
            if (format)
                Offers(out, t);
        } else if (t.where == nullptr && t.use == XlatUse::Number) {
            // The number layout has no description of its own, but its placeholders still have to
            // be listed.
            Offers(out, t);
        }
        lastWhere = t.where;
        Entry(out, t);
    }
}
