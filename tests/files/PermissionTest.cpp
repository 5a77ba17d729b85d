#include "files/FileItem.h"
#include "files/FileReadingPath.h"

#include "TestFiles.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>

namespace {

// Runs body as a user who lacks the rights that root would bypass: as
// "nobody" in a child when the tests run as root, directly otherwise.
// Returns -2 when no such user exists.
int RunWithoutPrivileges(const std::function<int()> &body) {
    if (geteuid() != 0)
        return body();
    const passwd *nobody = getpwnam("nobody");
    if (!nobody)
        return -2;
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    return RunInChild([&] {
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)
            return 100;
        return body();
    });
}

class Unreadable : public ::testing::Test {
protected:
    void SetUp() override {
        // Others may search the directory itself; only the entries below are closed.
        chmod(dir.Path().c_str(), 0755);
        file = dir.Write("secret", "abcd");
        chmod(file.c_str(), 0);
        closed = dir.MakeDirectory("closed");
        dir.Write("closed/inside", "abcd");
        chmod(closed.c_str(), 0);
    }
    TempDir dir;
    std::string file, closed;
};
// "files" in every test name, so that ctest -R files selects this suite.
using files_Unreadable = Unreadable;

TEST_F(files_Unreadable, FileGivesFilePermissionError) {
    const int status = RunWithoutPrivileges([&] {
        try {
            FileReadingPath path{FileLocation(file.c_str())};
        } catch (const FilePermissionError &) {
            return 0;
        } catch (...) {
            return 2;
        }
        return 1;
    });
    if (status == -2)
        GTEST_SKIP() << "running as root and there is no user \"nobody\" to drop to";
    if (status == 100)
        GTEST_SKIP() << "running as root without the right to become \"nobody\"";
    EXPECT_EQ(status, 0) << "1: opened, 2: another error";
}

TEST_F(files_Unreadable, DirectoryOnTheWayGivesFilePermissionError) {
    const std::string inside = closed + "/inside";
    const int status = RunWithoutPrivileges([&] {
        FileItem item;
        if (item.TryToGet(FileLocation(inside.c_str())) || item.Valid())
            return 3;
        try {
            FileReadingPath path{FileLocation(inside.c_str())};
        } catch (const FilePermissionError &) {
            return 0;
        } catch (...) {
            return 2;
        }
        return 1;
    });
    if (status == -2)
        GTEST_SKIP() << "running as root and there is no user \"nobody\" to drop to";
    if (status == 100)
        GTEST_SKIP() << "running as root without the right to become \"nobody\"";
    EXPECT_EQ(status, 0) << "1: opened, 2: another error, 3: status obtained";
}

} // namespace
