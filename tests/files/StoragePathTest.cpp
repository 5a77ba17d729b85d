/*
 * Exercises the two process-wide location slots, one for storage and one for the library, through
 * their static setters and getters. Reading an unset storage slot throws, while reading an unset
 * library slot derives a location from the storage one and keeps it. Since the slots outlast a
 * single test, the ordinary cases set what they read first, and the cases about empty slots run in
 * death-test children that report through their exit status.
 */
#include "files/StoragePath.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

namespace {

TEST(files_StoragePath, ReservedLibraryDirectoryName) {
    EXPECT_STREQ(cRESERVED_DIRECTORY_LIB, "ORVLib");
}

// Slots are process-wide and never emptied before exit, so the cases that
// need empty slots run in a fresh process of their own.
TEST(files_StoragePathDeathTest, NothingSetThrowsAndLeavesTheLibrarySlotEmpty) {
    // The threadsafe style starts the test binary afresh for the child, so slots filled by earlier
    // tests in this process are not inherited.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int failures = 0;
            try {
                StoragePath::GetStorageLocation();
                ++failures;
            } catch (const UnsetStorageLocation &) {
            }
            for (int attempt = 0; attempt < 2; ++attempt) {
                // The second attempt shows that a failed derivation leaves nothing behind: a
                // half-filled slot would make it return instead of throwing.
                try {
                    StoragePath::GetLibLocation();
                    ++failures;
                } catch (const UnsetStorageLocation &) {
                }
            }
            // Still empty: a storage location set now is what the library derives from.
            StoragePath::SetStorageLocation(FileLocation("/var/orv/"));
            if (std::string(StoragePath::GetLibLocation().FullPathName()) != "/var/orv/ORVLib")
                ++failures;
            // Derived once: the slot keeps it when the storage location moves.
            StoragePath::SetStorageLocation(FileLocation("/srv/elsewhere"));
            if (std::string(StoragePath::GetLibLocation().FullPathName()) != "/var/orv/ORVLib")
                ++failures;
            std::exit(failures);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(files_StoragePathDeathTest, SlotsAreEmptiedAtExit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The status tells where the child ended: 1 if the storage slot was still filled at exit, 2 if
    // setting it did not work, 3 if the exit action never took over. Only the action's own _exit
    // gives 0.
    EXPECT_EXIT(
        {
            // Registered before the first slot is filled, so it runs after the
            // registry's own exit action.
            std::atexit([] {
                // Exit actions run in reverse order of registration, hence this one sees the slots
                // after they were emptied. It leaves through _exit because calling std::exit again
                // during exit is undefined.
                try {
                    StoragePath::GetStorageLocation();
                    _exit(1);
                } catch (const UnsetStorageLocation &) {
                }
                _exit(0);
            });
            StoragePath::SetStorageLocation(FileLocation("/var/orv"));
            StoragePath::SetLibLocation(FileLocation("/opt/lib"));
            if (std::string(StoragePath::GetStorageLocation().FullPathName()) != "/var/orv")
                _exit(2);
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(files_StoragePath, SetLibLocationReplacesTheLocation) {
    StoragePath::SetStorageLocation(FileLocation("/var/orv"));
    StoragePath::SetLibLocation(FileLocation("/opt/first"));
    // The trailing slash is dropped on the way in, so "/opt/second/" reads back as "/opt/second".
    StoragePath::SetLibLocation(FileLocation("/opt/second/"));
    EXPECT_STREQ(StoragePath::GetLibLocation().FullPathName(), "/opt/second");
    EXPECT_STREQ(StoragePath::GetStorageLocation().FullPathName(), "/var/orv");
}

TEST(files_StoragePath, SetStoresACopy) {
    FileLocation location("/opt/copied");
    StoragePath::SetLibLocation(location);
    location.SetFullPathName("/changed");
    EXPECT_STREQ(StoragePath::GetLibLocation().FullPathName(), "/opt/copied");
    EXPECT_NE(&StoragePath::GetLibLocation(), &location);
}

TEST(files_StoragePath, AnUnsetLibraryLocationIsKeptNotDerived) {
    StoragePath::SetStorageLocation(FileLocation("/var/orv"));
    // Setting an unset location still fills the slot. Were it treated as empty, the getter would
    // derive "/var/orv/ORVLib" from the storage location set above.
    StoragePath::SetLibLocation(FileLocation());
    EXPECT_FALSE(StoragePath::GetLibLocation().IsSet());
    EXPECT_STREQ(StoragePath::GetLibLocation().FullPathName(), "");
}

TEST(files_StoragePath, SettingASlotFromItsOwnLocation) {
    StoragePath::SetLibLocation(FileLocation("/opt/self"));
    // The argument is a reference to the slot's own content, so the setter must not destroy the
    // old location before it has copied the new one.
    StoragePath::SetLibLocation(StoragePath::GetLibLocation());
    EXPECT_STREQ(StoragePath::GetLibLocation().FullPathName(), "/opt/self");
    StoragePath::SetStorageLocation(FileLocation("/var/self"));
    StoragePath::SetStorageLocation(StoragePath::GetStorageLocation());
    EXPECT_STREQ(StoragePath::GetStorageLocation().FullPathName(), "/var/self");
}

TEST(files_StoragePath, ReferencesStayValidUntilTheSlotIsSetAgain) {
    StoragePath::SetLibLocation(FileLocation("/opt/kept"));
    // The reference is taken before the other slot changes; both its address and its text must
    // survive that.
    const FileLocation &kept = StoragePath::GetLibLocation();
    StoragePath::SetStorageLocation(FileLocation("/var/other"));
    EXPECT_EQ(&kept, &StoragePath::GetLibLocation());
    EXPECT_STREQ(kept.FullPathName(), "/opt/kept");
}

} // namespace
