#pragma once

// A time interval as a translatable format argument: days and clock digits
// bound to one of ten templates, each of which a translation may replace.

#include "format/FormattedObject.h"
#include "format/TimeInterval.h"
#include "unicode/UStringRef.h"

// Whole seconds only: the fraction is dropped. The placeholder names are
// days, hours10, hours1, miniutes10 (sic, translations must use it),
// minutes1, seconds10 and seconds1.
template <> struct ObjectFormatter<TimeInterval> {
    AutoUString<UTF8> operator()(TimeInterval t) const;
};
