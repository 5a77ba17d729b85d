// The scale factor's rules, without X, and the factor in effect.

#include "appearance/Scale.h"

#include "appearance/AppearanceState.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::optional<double> ParseNumber(const char *text) {
    if (!text)
        return std::nullopt;
    while (*text == ' ' || *text == '\t')
        text++;
    if (!*text)
        return std::nullopt;
    char *end = nullptr;
    // strtod sets errno on a range error but does not clear it, so an older error would otherwise
    // reject a good number.
    errno = 0;
    double value = strtod(text, &end);
    while (*end == ' ' || *end == '\t')
        end++;
    // The whole text must be one finite number above zero: "2 " passes, "2x" does not. Text
    // without a number leaves end at its start and fails here too.
    if (errno != 0 || *end != '\0' || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

double ToHalves(double value) {
    // Rounds to the nearest half: 1.3 doubles to 2.6, rounds to 3 and gives 1.5.
    double halves = std::round(value * 2) / 2;
    if (halves < 1)
        return 1;
    if (halves > cMaxDisplayScale)
        return cMaxDisplayScale;
    return halves;
}

} // namespace

std::string XSettingsDpiText(std::optional<int32> xftDpi) {
    if (!xftDpi || *xftDpi <= 0)
        return "";
    char text[32];
    // The setting counts in 1024ths of a dpi, so 98304 becomes "96".
    snprintf(text, sizeof text, "%g", *xftDpi / 1024.0);
    return text;
}

std::optional<double> ParseScaleSetting(const char *text) {
    std::optional<double> value = ParseNumber(text);
    if (!value)
        return std::nullopt;
    return ToHalves(*value);
}

std::optional<double> ScaleFromXftDpi(const char *text) {
    std::optional<double> dpi = ParseNumber(text);
    if (!dpi)
        return std::nullopt;
    // 96 dpi is scale 1; 144 gives 1.5.
    return ToHalves(*dpi / 96);
}

// A source that does not parse passes the choice on, but a small number does not: "0.5" is raised
// to 1 and ends the search.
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
    // Halves round away from zero, so 5 pixels at 1.5 become 8.
    return static_cast<int>(std::lround(n * scale));
}

int Scaled(int n) {
    return ScalePixels(n, gAppearance.displayScale);
}
