/*
 * Pins down the text rules of FileLocation: when it is unset, when it is set but empty, and which
 * slashes survive. Building from text and joining a directory with a name drop trailing slashes,
 * while SetFullPathName and copying keep each byte. Two tables carry the text cases; the other
 * tests cover ownership, where a location must hold its own copy and survive being given its own
 * text.
 */
#include "files/FileLocation.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// The flag tells two kinds of empty path apart: a null text gives an unset location, while "/"
// gives a set one whose path is "" once its slash is gone.
struct BuildCase {
    const char *text;
    bool set;
    const char *path;
};

const BuildCase kBuildCases[] = {
    {"/opt/x/", true, "/opt/x"},
    {"/opt/x", true, "/opt/x"},
    {"/opt/x///", true, "/opt/x"},
    {"/", true, ""},
    {"///", true, ""},
    {"", true, ""},
    {"a//b//", true, "a//b"},
    {"rel/", true, "rel"},
    {nullptr, false, ""},
    {"/opt//x", true, "/opt//x"},
    {"./", true, "."},
};

TEST(files_FileLocation, DefaultIsUnsetAndReadsAsEmpty) {
    FileLocation location;
    EXPECT_FALSE(location.IsSet());
    ASSERT_NE(location.FullPathName(), nullptr);
    EXPECT_STREQ(location.FullPathName(), "");
}

TEST(files_FileLocation, BuildingFromTextDropsAllTrailingSlashes) {
    for (const BuildCase &c : kBuildCases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        FileLocation built(c.text);
        EXPECT_EQ(built.IsSet(), c.set);
        EXPECT_STREQ(built.FullPathName(), c.path);
        FileLocation made = MakeFileLocation(c.text);
        EXPECT_EQ(made.IsSet(), c.set);
        EXPECT_STREQ(made.FullPathName(), c.path);
    }
}

TEST(files_FileLocation, OwnsACopyOfItsText) {
    char text[] = "/opt/x/";
    FileLocation location(text);
    // Changing the caller's buffer after the build must not reach the location, which would
    // otherwise read "/Xpt/x".
    text[1] = 'X';
    EXPECT_STREQ(location.FullPathName(), "/opt/x");
    EXPECT_NE(location.FullPathName(), text);
}

TEST(files_FileLocation, CopyKeepsSetAndUnsetApart) {
    FileLocation unset;
    FileLocation unsetCopy(unset);
    EXPECT_FALSE(unsetCopy.IsSet());

    // Set but empty is the delicate state: a copy that judged by the text alone would turn it into
    // unset.
    FileLocation empty("/");
    FileLocation emptyCopy(empty);
    EXPECT_TRUE(emptyCopy.IsSet());
    EXPECT_STREQ(emptyCopy.FullPathName(), "");

    FileLocation source("/opt/lib");
    FileLocation copy(source);
    EXPECT_STREQ(copy.FullPathName(), "/opt/lib");
    EXPECT_NE(copy.FullPathName(), source.FullPathName());
}

TEST(files_FileLocation, CopyKeepsATrailingSlashSetByFullPathName) {
    FileLocation source;
    source.SetFullPathName("/opt/x/");
    // Copying must not run the text through the slash-dropping build, or "/opt/x/" would arrive as
    // "/opt/x".
    FileLocation copy(source);
    EXPECT_STREQ(copy.FullPathName(), "/opt/x/");
}

TEST(files_FileLocation, AssignmentCopiesAndSurvivesSelfAssignment) {
    FileLocation a("/a"), b("/b/c");
    a = b;
    EXPECT_STREQ(a.FullPathName(), "/b/c");
    EXPECT_NE(a.FullPathName(), b.FullPathName());
    a = FileLocation();
    EXPECT_FALSE(a.IsSet());
    FileLocation &alias = b;
    // Source and target are one object here, so an assignment that freed the old text before
    // copying would lose "/b/c".
    b = alias;
    EXPECT_STREQ(b.FullPathName(), "/b/c");
    FileLocation moved(std::move(b));
    EXPECT_STREQ(moved.FullPathName(), "/b/c");
}

// Says how the directory of a join case is made: left at its default, built from text and so
// without trailing slashes, or set raw with its slashes kept.
enum DirectoryKind { kUnset, kBuilt, kSetRaw };

struct JoinCase {
    DirectoryKind kind;
    const char *directory;
    const char *name;
    bool set;
    const char *path;
};

// A separator goes in only when the directory has text and something is left of the name after its
// trailing slashes are dropped. So "/opt/lib" and "sub/" give "/opt/lib/sub", and an unset
// directory with "de.xlat" gives just "de.xlat". When both sides are empty the result is unset,
// even if the directory itself was set.
const JoinCase kJoinCases[] = {
    {kBuilt, "/opt/lib", "de.xlat", true, "/opt/lib/de.xlat"},
    {kBuilt, "/opt/lib", "sub/", true, "/opt/lib/sub"},
    {kBuilt, "/opt/lib", "sub///", true, "/opt/lib/sub"},
    {kUnset, nullptr, "de.xlat", true, "de.xlat"},
    {kBuilt, "/opt/lib", nullptr, true, "/opt/lib"},
    {kBuilt, "/opt/lib", "", true, "/opt/lib"},
    {kBuilt, "/opt/lib", "/", true, "/opt/lib"},
    {kUnset, nullptr, nullptr, false, ""},
    {kUnset, nullptr, "", false, ""},
    {kUnset, nullptr, "//", false, ""},
    // The root lost its only slash when it was built.
    {kBuilt, "/", "etc", true, "etc"},
    {kBuilt, "/", "/", false, ""},
    {kBuilt, "", "", false, ""},
    // Leading slashes of the name and a kept trailing slash of the directory stay.
    {kBuilt, "/opt/lib", "/etc", true, "/opt/lib//etc"},
    {kSetRaw, "/opt/lib/", "de.xlat", true, "/opt/lib//de.xlat"},
    {kSetRaw, "/opt/lib/", nullptr, true, "/opt/lib/"},
    {kBuilt, "relative", "x/y", true, "relative/x/y"},
};

TEST(files_FileLocation, JoinTable) {
    for (const JoinCase &c : kJoinCases) {
        SCOPED_TRACE(std::string(c.directory ? c.directory : "(unset)") + " + " +
                     (c.name ? c.name : "(null)"));
        FileLocation directory;
        if (c.kind == kBuilt)
            directory = FileLocation(c.directory);
        else if (c.kind == kSetRaw)
            directory.SetFullPathName(c.directory);
        FileLocation joined(directory, c.name);
        EXPECT_EQ(joined.IsSet(), c.set);
        EXPECT_STREQ(joined.FullPathName(), c.path);
    }
}

TEST(files_FileLocation, SetFullPathNameCopiesByteForByte) {
    FileLocation location("/old");
    location.SetFullPathName("/opt/x/");
    EXPECT_STREQ(location.FullPathName(), "/opt/x/");
    // An empty text still counts as set; only null, below, takes the location back to unset.
    location.SetFullPathName("");
    EXPECT_TRUE(location.IsSet());
    EXPECT_STREQ(location.FullPathName(), "");
    location.SetFullPathName(nullptr);
    EXPECT_FALSE(location.IsSet());
    EXPECT_STREQ(location.FullPathName(), "");
}

TEST(files_FileLocation, SetFullPathNameWithItsOwnTextChangesNothing) {
    FileLocation location("/opt/x");
    const char *own = location.FullPathName();
    location.SetFullPathName(own);
    // The address is compared as well as the text: given its own pointer, the location must keep
    // the same allocation.
    EXPECT_EQ(location.FullPathName(), own);
    EXPECT_STREQ(location.FullPathName(), "/opt/x");
}

TEST(files_FileLocation, SetFullPathNameWithATailOfItsOwnText) {
    // The new text lies inside the old allocation, so it must be copied
    // before the old one is freed (the sanitizer build sees the difference).
    FileLocation location("/opt/lib/de.xlat");
    // The offset 9 skips "/opt/lib/", so the new text starts at "de.xlat".
    location.SetFullPathName(location.FullPathName() + 9);
    EXPECT_STREQ(location.FullPathName(), "de.xlat");
}

} // namespace
