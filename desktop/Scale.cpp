// The scale factor's rules and scaled font names, without X.

#include "desktop/Scale.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Turns text settings into a display scale in half steps, and rewrites X font names so that their
// pixel size follows a given scale. Setting texts go through one strict number parser, then
// rounding and clamping; text that does not parse yields nothing, so the next source is asked.
// Font lists are split at commas, and each name is split into XLFD fields, matched against the
// sizes the caller's lister reports, and joined again.
double gDisplayScale = 1.0;

namespace {

std::optional<double> ParseNumber(const char *text) {
    if (!text)
        return std::nullopt;
    while (*text == ' ' || *text == '\t')
        text++;
    if (!*text)
        return std::nullopt;
    char *end = nullptr;
    errno = 0;
    double value = strtod(text, &end);
    while (*end == ' ' || *end == '\t')
        end++;
    // The whole text must be one number: "2x" stops at the x and is refused, and errno catches
    // values out of a double's range.
    if (errno != 0 || *end != '\0' || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

// Rounds to the nearest half, then clamps: 1.3 gives 2.6, rounded 3, so 1.5; anything below 1
// becomes 1.
double ToHalves(double value) {
    double halves = std::round(value * 2) / 2;
    if (halves < 1)
        return 1;
    if (halves > cMaxDisplayScale)
        return cMaxDisplayScale;
    return halves;
}

} // namespace

// The setting counts in 1024ths of a dot per inch: 196608 gives "192". Empty text stands for no
// setting, which ParseNumber refuses.
std::string XSettingsDpiText(std::optional<int32> xftDpi) {
    if (!xftDpi || *xftDpi <= 0)
        return "";
    char text[32];
    snprintf(text, sizeof text, "%g", *xftDpi / 1024.0);
    return text;
}

namespace {

// The fields of an XLFD name: [0] is empty, [7] the pixel size.
const size_t cXlfdFields = 15;
const size_t cPixelSize = 7, cPointSize = 8, cResolutionX = 9, cResolutionY = 10,
             cAverageWidth = 12;

// The leading dash makes the first field empty, so a full name with 14 dashes gives 15 fields. A
// name without that dash, such as an alias, gives none.
std::vector<std::string> SplitXlfd(const std::string &name) {
    std::vector<std::string> fields;
    if (name.empty() || name[0] != '-')
        return fields;
    size_t start = 0;
    for (;;) {
        size_t dash = name.find('-', start);
        if (dash == std::string::npos) {
            fields.push_back(name.substr(start));
            break;
        }
        fields.push_back(name.substr(start, dash - start));
        start = dash + 1;
    }
    return fields;
}

std::string JoinXlfd(const std::vector<std::string> &fields) {
    std::string name;
    for (size_t i = 0; i < fields.size(); i++) {
        if (i)
            name += '-';
        name += fields[i];
    }
    return name;
}

// -1 for a wildcard, an empty field or anything but digits; at most four digits keep atoi in
// range.
int PixelSizeOf(const std::string &field) {
    if (field.empty() || field.size() > 4 ||
        field.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return atoi(field.c_str());
}

std::string Trim(const std::string &s) {
    size_t first = s.find_first_not_of(" \t\n");
    if (first == std::string::npos)
        return "";
    size_t last = s.find_last_not_of(" \t\n");
    return s.substr(first, last - first + 1);
}

} // namespace

std::optional<double> ParseScaleSetting(const char *text) {
    std::optional<double> value = ParseNumber(text);
    if (!value)
        return std::nullopt;
    return ToHalves(*value);
}

// 96 dpi is scale 1, so 144 gives 1.5.
std::optional<double> ScaleFromXftDpi(const char *text) {
    std::optional<double> dpi = ParseNumber(text);
    if (!dpi)
        return std::nullopt;
    return ToHalves(*dpi / 96);
}

// The first text that parses wins, even when it says 1; a malformed one falls through to the next.
double ChooseDisplayScale(const char *environment, const char *resource, const char *xftDpi) {
    if (std::optional<double> s = ParseScaleSetting(environment))
        return *s;
    if (std::optional<double> s = ParseScaleSetting(resource))
        return *s;
    if (std::optional<double> s = ScaleFromXftDpi(xftDpi))
        return *s;
    return 1;
}

int ScalePixels(int n, double scale) {
    if (scale == 1)
        return n;
    return static_cast<int>(std::lround(n * scale));
}

std::string ScaleFontName(const std::string &name, double scale, const FontSizeLister &sizes) {
    std::vector<std::string> fields = SplitXlfd(name);
    if (scale == 1 || fields.size() != cXlfdFields)
        return name;
    int size = PixelSizeOf(fields[cPixelSize]);
    if (size <= 0)
        return name;
    int target = ScalePixels(size, scale);
    // Read now, because the loop below overwrites the field with a wildcard.
    int averageWidth = PixelSizeOf(fields[cAverageWidth]);

    // Point size, resolution and average width follow from the pixel size:
    // the size wanted may exist only at another resolution.
    for (size_t i : {cPixelSize, cPointSize, cResolutionX, cResolutionY, cAverageWidth})
        fields[i] = "*";
    std::vector<int> found = sizes(JoinXlfd(fields));
    int nearest = 0;
    bool scalable = false;
    for (int s : found) {
        // A listed size of 0 marks a scalable font, not a size to compare.
        if (s == 0) {
            scalable = true;
            continue;
        }
        int d = std::abs(s - target), best = std::abs(nearest - target);
        // On a tie the larger size wins: for target 18, 19 beats 17.
        if (nearest == 0 || d < best || (d == best && s > nearest))
            nearest = s;
    }
    int chosen = nearest;
    // An existing size within an eighth of the target is preferred to scaling: for 24, 21 is kept
    // but 20 is not.
    if (scalable && (nearest == 0 || std::abs(nearest - target) * 8 > target)) {
        chosen = target;
        // The server keeps the proportions it is given; without them it may
        // scale from a wider source font.
        if (averageWidth > 0)
            fields[cAverageWidth] = std::to_string(ScalePixels(averageWidth, scale));
    }
    if (chosen == 0)
        return name; // nothing of the family exists; leave it as it was
    fields[cPixelSize] = std::to_string(chosen);
    return JoinXlfd(fields);
}

std::string ScaleFontSetNames(const std::string &names, double scale, const FontSizeLister &sizes) {
    if (scale == 1)
        return names;
    std::string out;
    size_t start = 0;
    for (;;) {
        size_t comma = names.find(',', start);
        std::string base = Trim(
            names.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!out.empty())
            out += ',';
        out += ScaleFontName(base, scale, sizes);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return out;
}
