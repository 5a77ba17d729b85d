/*
 * Checks how a FileItem pairs a FileLocation with the stat status of what it names. TryToGet takes
 * a new location and answers with a bool, while Get asks again about the location already held and
 * throws FileItemError on failure. Valid follows the latest attempt, but Status keeps the result
 * of the last one that succeeded.
 */
#include "files/FileItem.h"

#include "TestFiles.h"

#include <gtest/gtest.h>
#include <pwd.h>

namespace {

TEST(files_FileItem, StartsUnsetAndInvalid) {
    FileItem item;
    EXPECT_FALSE(item.Valid());
    EXPECT_FALSE(item.Location().IsSet());
}

TEST(files_FileItem, ExistingDirectoryAndFile) {
    TempDir dir;
    const std::string file = dir.Write("four", "abcd");
    FileItem item;
    EXPECT_TRUE(item.TryToGet(FileLocation(dir.Path().c_str())));
    EXPECT_TRUE(item.Valid());
    EXPECT_TRUE(S_ISDIR(item.Status().st_mode));

    EXPECT_TRUE(item.TryToGet(FileLocation(file.c_str())));
    EXPECT_TRUE(S_ISREG(item.Status().st_mode));
    EXPECT_EQ(item.Status().st_size, 4);
    EXPECT_STREQ(item.Location().FullPathName(), file.c_str());
}

TEST(files_FileItem, TakesTheTextOfTheLocationUnchanged) {
    TempDir dir;
    // Building from text would drop the slash, so the location is filled through SetFullPathName,
    // which keeps it.
    FileLocation withSlash;
    withSlash.SetFullPathName((dir.Path() + "/").c_str());
    FileItem item;
    EXPECT_TRUE(item.TryToGet(withSlash));
    EXPECT_EQ(std::string(item.Location().FullPathName()), dir.Path() + "/");
}

TEST(files_FileItem, FailuresAnswerFalseAndLeaveItInvalid) {
    TempDir dir;
    const std::string file = dir.Write("plain", "x");
    ASSERT_EQ(0, symlink((dir / "nowhere").c_str(), (dir / "dangling").c_str()));
    const std::string cases[] = {
        dir / "missing",       // no such file
        dir / "nodir/file",    // missing directory on the way
        file + "/below",       // a regular file used as a directory
        dir / "dangling",      // links are followed
        std::string(300, 'n'), // name too long
    };
    for (const std::string &path : cases) {
        SCOPED_TRACE(path);
        FileItem item;
        // A success comes first, so the false Valid() below shows that the failure reset it.
        EXPECT_TRUE(item.TryToGet(FileLocation(file.c_str())));
        EXPECT_FALSE(item.TryToGet(FileLocation(path.c_str())));
        EXPECT_FALSE(item.Valid());
        EXPECT_THROW(item.Get(), FileItemError);
        EXPECT_FALSE(item.Valid());
    }
}

TEST(files_FileItem, SymbolicLinksAreFollowed) {
    TempDir dir;
    dir.Write("target", "123456");
    ASSERT_EQ(symlink("target", (dir / "link").c_str()), 0);
    FileItem item;
    ASSERT_TRUE(item.TryToGet(FileLocation((dir / "link").c_str())));
    // The link's own text "target" is six bytes long as well, so the size alone would not tell
    // link and target apart; the file type does.
    EXPECT_TRUE(S_ISREG(item.Status().st_mode));
    EXPECT_EQ(item.Status().st_size, 6);
}

TEST(files_FileItem, StatusKeepsTheLastSuccessAndValidComesBack) {
    TempDir dir;
    const std::string file = dir.Write("six", "123456");
    FileItem item;
    ASSERT_TRUE(item.TryToGet(FileLocation(file.c_str())));
    EXPECT_FALSE(item.TryToGet(FileLocation((dir / "missing").c_str())));
    EXPECT_EQ(item.Status().st_size, 6);
    EXPECT_FALSE(item.Valid());

    // The failed attempt left its location in the item, so Get finds the file once it exists and
    // reads the new size, 8 instead of 6.
    dir.Write("missing", "now here");
    EXPECT_NO_THROW(item.Get());
    EXPECT_TRUE(item.Valid());
    EXPECT_EQ(item.Status().st_size, 8);
}

TEST(files_FileItem, ANameWithItsOwnLocationIsKept) {
    TempDir dir;
    FileItem item;
    ASSERT_TRUE(item.TryToGet(FileLocation(dir.Path().c_str())));
    EXPECT_TRUE(item.TryToGet(item.Location()));
    EXPECT_EQ(std::string(item.Location().FullPathName()), dir.Path());
}

} // namespace
