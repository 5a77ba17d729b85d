// The kit's list of texts against the helper's own tables.

#include "dialogs/Countdown.h"
#include "dialogs/RemindChoices.h"
#include "tools/XlatCatalog.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The use has to match as well as the text: an entry listed under another use would be checked by
// other rules.
bool InCatalog(char const *text, XlatUse use) {
    XlatText const *t = FindXlatText(
        UStringRef<UTF8>(reinterpret_cast<UTF8::Unit const *>(text),
                         reinterpret_cast<UTF8::Unit const *>(text) + std::strlen(text)));
    return t != nullptr && t->use == use;
}

TEST(HelperTables, EveryRemindListTextIsInTheKit) {
    for (char const *text : gRemindEnglishTexts)
        EXPECT_TRUE(InCatalog(text, XlatUse::Label)) << "'" << text << "'";
    // Tested by itself because this text is a constant of its own beside the table.
    EXPECT_TRUE(InCatalog(cRemindImmediatelyText, XlatUse::Label));
}

// Compares the very constant the dialog code defines, so rewording it there without the catalog
// fails here.
TEST(HelperTables, TheCountdownSentenceIsInTheKit) {
    EXPECT_TRUE(InCatalog(cRemindCountdownFormat, XlatUse::Countdown)) << cRemindCountdownFormat;
}

} // namespace
