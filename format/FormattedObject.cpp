/*
 * Turns integers into text whose sign, digits and layout can each be translated. A value is
 * reduced to a sign flag and an unsigned magnitude, which is split into one text per decimal
 * digit, each looked up in the override context. With the built-in layout the pieces are simply
 * joined; a translated layout is expanded by placeholder name.
 */
#include "format/FormattedObject.h"

#include "format/FormatOverride.h"
#include "format/FormatPlusArguments.h"
#include "format/FormattedString.h"

#include <array>
#include <cstring>

namespace {

// Placeholder order must match the slots: {sign} is slot 0, {j} slot 1 for the 10^19 place, {0}
// slot 20 for the units.
char const integerFormat[] = "{sign}{j}{i}{h}{g}{f}{e}{d}{c}{b}{a}{9}{8}{7}{6}{5}{4}{3}{2}{1}{0}";
char const digitTexts[] = "0123456789";
char const minusText[] = "-";

AutoUString<UTF8> Concatenate(UStringRef<UTF8> const *first, UStringRef<UTF8> const *last) {
    std::size_t length = 0;
    for (UStringRef<UTF8> const *p = first; p != last; ++p)
        length += p->size();
    UTF8::Unit *const start = new UTF8::Unit[length + 1];
    UTF8::Unit *out = start;
    for (UStringRef<UTF8> const *p = first; p != last; ++p)
        if (!p->empty()) {
            std::memcpy(out, p->begin(), p->size());
            out += p->size();
        }
    *out = 0;
    return AutoUString<UTF8>::Seize(UStringBody<UTF8>(UTF8(), start, out));
}

// Slot 0 is the sign, slots 1 to 20 the digits from the 10^19 place down;
// places a number does not reach stay empty.
AutoUString<UTF8> IntegerText(bool negative, uint64 magnitude,
                              FormatOverrideContext const &context) {
    constexpr std::size_t slotCount = 21;
    std::array<UStringRef<UTF8>, slotCount> slots;
    if (negative) {
        UStringRef<UTF8> const minus = CStringRef(minusText);
        slots[0] = context.Override(minus, minus);
    }
    // Filled from the right: 42 puts 2 in slot 20 and 4 in slot 19. The loop runs at least once,
    // so 0 still gives a digit.
    std::size_t slot = slotCount;
    do {
        // Slot 0 belongs to the sign. The largest uint64 has 20 digits and just reaches slot 1.
        if (slot == 1)
            throw NumberCannotBeFormatted();
        UTF8::Unit const *digit = Reinterpret<UTF8::Unit const *>(digitTexts) + magnitude % 10;
        UStringRef<UTF8> const text(digit, digit + 1);
        slots[--slot] = context.Override(text, text);
        magnitude /= 10;
    } while (magnitude != 0);

    UStringRef<UTF8> const base = CStringRef(integerFormat);
    // With no match Override hands back base itself, so comparing pointers is enough to recognise
    // the built-in layout.
    UStringRef<UTF8> const chosen = context.Override(base, base);
    // The built-in arrangement expands to the slots in order, so only a
    // translated one needs the binding and the engine.
    if (chosen.begin() == base.begin() && chosen.end() == base.end())
        return Concatenate(slots.data(), slots.data() + slotCount);
    FormattedString<slotCount> formatted;
    formatted.format = chosen;
    // Names come from base, so all 21 slots are bound, empty ones included, whichever of them the
    // translation uses.
    MakeFormatParameterBindings(
        base, ConstArrayOf<UStringRef<UTF8>>(slots.data(), slots.data() + slotCount),
        ArrayOf<FormatBinding>(formatted.bindings.data(), formatted.bindings.data() + slotCount));
    return MakeUString(formatted);
}

} // namespace

AutoUString<UTF8> ObjectFormatter<uint64>::operator()(uint64 value) const {
    return IntegerText(false, value, GlobalFormatOverrideContext());
}

AutoUString<UTF8> ObjectFormatter<int64>::operator()(int64 value) const {
    if (value >= 0)
        return IntegerText(false, uint64(value), GlobalFormatOverrideContext());
    // Unsigned negation, so the most negative value gets its magnitude 2^63.
    return IntegerText(true, uint64(0) - uint64(value), GlobalFormatOverrideContext());
}
