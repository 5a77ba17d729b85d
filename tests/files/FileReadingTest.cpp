/*
 * Tests reading files in two layers: FileReadingPath owns a descriptor, and any number of
 * FileReaders read through it, each at its own 32-bit position. Both layers turn system error
 * numbers into classes derived from FileIOError, but by different mappings. The tests compare
 * those classes by name through one helper and check what a failure leaves behind: whether the
 * path is open, where the offset stands and how far a reader has moved. A path must be open before
 * a reader is made on it.
 */
#include "files/FileReader.h"
#include "files/FileReadingPath.h"

#include "TestFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>

namespace {

// The most derived class of a thrown file error, by name.
template <class Thrower> std::string Caught(Thrower thrower) {
    // Handlers are tried from top to bottom, so FileIOError, the base of all the others, must stay
    // below them. Placed higher, it would catch the derived errors and every name would come out
    // as "FileIOError".
    try {
        thrower();
    } catch (const FileNotOpenError &) {
        return "FileNotOpenError";
    } catch (const FilePermissionError &) {
        return "FilePermissionError";
    } catch (const DirectoryNotFoundError &) {
        return "DirectoryNotFoundError";
    } catch (const FileNotFoundError &) {
        return "FileNotFoundError";
    } catch (const FileResourceError &) {
        return "FileResourceError";
    } catch (const FileLockError &) {
        return "FileLockError";
    } catch (const EndOfFileError &) {
        return "EndOfFileError";
    } catch (const FileSeekError &) {
        return "FileSeekError";
    } catch (const FileIOError &) {
        return "FileIOError";
    } catch (...) {
        return "something else";
    }
    // Reached only when the call returned normally, which is how the mapping table expresses
    // success.
    return "nothing";
}

std::string OpenError(const std::string &path) {
    // The path lives only inside the lambda, so a successful open is closed again at once and
    // gives "nothing".
    return Caught([&] { FileReadingPath opened{FileLocation(path.c_str())}; });
}

bool DescriptorIsOpen(int descriptor) {
    // Asks the system, not the path object. The system reuses free numbers, so the answer says
    // something about an old descriptor only as long as nothing else has been opened since.
    return fcntl(descriptor, F_GETFD) != -1;
}

// One error number can mean different things to the two layers, so each row names both results.
// EINVAL is a plain FileIOError for the path but a FileSeekError for the reader; ENOENT is a
// FileNotFoundError for the path but a plain FileIOError for the reader.
struct MappingCase {
    int number;
    const char *byPath;
    const char *byReader;
};

// Zero is no error and must throw nothing. The rows from EIO down have no class of their own in
// either layer and fall back to FileIOError.
const MappingCase kMappingCases[] = {
    {0, "nothing", "nothing"},
    {EPERM, "FilePermissionError", "FilePermissionError"},
    {EACCES, "FilePermissionError", "FilePermissionError"},
    {ENOENT, "FileNotFoundError", "FileIOError"},
    {EAGAIN, "FileLockError", "FileIOError"},
    {ENOMEM, "FileResourceError", "FileIOError"},
    {ENFILE, "FileResourceError", "FileIOError"},
    {EMFILE, "FileResourceError", "FileIOError"},
    {ENOTDIR, "DirectoryNotFoundError", "FileIOError"},
    {ENAMETOOLONG, "DirectoryNotFoundError", "FileIOError"},
    {EINVAL, "FileIOError", "FileSeekError"},
    {cShortReadErrorNumber, "FileIOError", "EndOfFileError"},
    {EMSGSIZE, "FileIOError", "EndOfFileError"},
    {EIO, "FileIOError", "FileIOError"},
    {EBADF, "FileIOError", "FileIOError"},
    {EISDIR, "FileIOError", "FileIOError"},
    {ENOSPC, "FileIOError", "FileIOError"},
    {EOVERFLOW, "FileIOError", "FileIOError"},
};

TEST(files_FileErrors, MappingsOfErrorNumbers) {
    for (const MappingCase &c : kMappingCases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(Caught([&] { ThrowFileReadingPathError(c.number); }), c.byPath);
        EXPECT_EQ(Caught([&] { ThrowFileReaderError(c.number); }), c.byReader);
    }
}

// Callers may catch FileIOError alone and still get every one of these; a new error class has to
// keep to this.
TEST(files_FileErrors, AllDeriveFromFileIOError) {
    EXPECT_THROW(throw FileNotOpenError(), FileIOError);
    EXPECT_THROW(throw FilePermissionError(), FileIOError);
    EXPECT_THROW(throw DirectoryNotFoundError(), FileIOError);
    EXPECT_THROW(throw FileNotFoundError(), FileIOError);
    EXPECT_THROW(throw FileResourceError(), FileIOError);
    EXPECT_THROW(throw FileLockError(), FileIOError);
    EXPECT_THROW(throw EndOfFileError(), FileIOError);
    EXPECT_THROW(throw FileSeekError(), FileIOError);
}

TEST(files_FileReadingPath, OpeningFailuresByCause) {
    TempDir dir;
    const std::string file = dir.Write("plain", "abcd");
    // The class follows the error number, not the wording of the path. A missing directory on the
    // way gives ENOENT just like a missing file, hence FileNotFoundError. DirectoryNotFoundError
    // comes from ENOTDIR, when a regular file stands in a directory's place, and from
    // ENAMETOOLONG, here with a name of 300 characters.
    struct {
        std::string path;
        const char *error;
    } cases[] = {
        {dir / "missing", "FileNotFoundError"},
        {dir / "nodir/file", "FileNotFoundError"},
        {file + "/below", "DirectoryNotFoundError"},
        {dir / std::string(300, 'n'), "DirectoryNotFoundError"},
        {"", "FileNotFoundError"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(OpenError(c.path), c.error);
    }
}

TEST(files_FileReadingPath, AFailedOpenLeavesThePathClosed) {
    TempDir dir;
    // Built empty and opened in a second step, because a constructor that throws leaves no object
    // whose state could be examined.
    FileReadingPath path;
    EXPECT_THROW(path.OpenExisting(FileLocation((dir / "missing").c_str())), FileNotFoundError);
    EXPECT_FALSE(path.IsOpen());
    EXPECT_EQ(path.Descriptor(), -1);
    // A later open of an existing file works on the same object.
    const std::string file = dir.Write("later", "xyz");
    path.OpenExisting(FileLocation(file.c_str()));
    EXPECT_TRUE(path.IsOpen());
    EXPECT_EQ(path.Length(), 3u);
}

TEST(files_FileReadingPath, OpensReadOnlyAndCloseOnExec) {
    TempDir dir;
    const std::string file = dir.Write("plain", "abcd");
    FileReadingPath path{FileLocation(file.c_str())};
    ASSERT_TRUE(path.IsOpen());
    const int fdFlags = fcntl(path.Descriptor(), F_GETFD);
    ASSERT_NE(fdFlags, -1);
    // With this flag the descriptor does not pass to a program started by exec.
    EXPECT_TRUE(fdFlags & FD_CLOEXEC);
    const int statusFlags = fcntl(path.Descriptor(), F_GETFL);
    // The access mode is a field of several bits and O_RDONLY is zero, so it has to be masked and
    // compared; testing it with a plain "and" could never succeed.
    EXPECT_EQ(statusFlags & O_ACCMODE, O_RDONLY);
}

TEST(files_FileReadingPath, CloseClosesOnceAndTheDestructorCloses) {
    TempDir dir;
    const std::string file = dir.Write("plain", "abcd");
    int descriptor;
    {
        FileReadingPath path{FileLocation(file.c_str())};
        // The number is noted while the path is open, so that the system can be asked about it
        // afterwards.
        descriptor = path.Descriptor();
        path.Close();
        EXPECT_FALSE(path.IsOpen());
        EXPECT_FALSE(DescriptorIsOpen(descriptor));
        // Closing a closed path does nothing, so an explicit Close followed by the destructor is
        // fine.
        EXPECT_NO_THROW(path.Close());
    }
    {
        // No Close here: leaving the block must do it.
        FileReadingPath path{FileLocation(file.c_str())};
        descriptor = path.Descriptor();
        EXPECT_TRUE(DescriptorIsOpen(descriptor));
    }
    EXPECT_FALSE(DescriptorIsOpen(descriptor));
}

TEST(files_FileReadingPath, AFailingCloseThrowsAndKeepsTheDescriptor) {
    TempDir dir;
    const std::string file = dir.Write("plain", "abcd");
    FileReadingPath path{FileLocation(file.c_str())};
    const int descriptor = path.Descriptor();
    ASSERT_EQ(close(descriptor), 0); // behind the path's back: its close gets EBADF
    EXPECT_EQ(Caught([&] { path.Close(); }), "FileIOError");
    // After a failed close the path still counts as open and keeps its number, so IsOpen reflects
    // the last close that worked, not the state of the descriptor in the system.
    EXPECT_TRUE(path.IsOpen());
    EXPECT_EQ(path.Descriptor(), descriptor);
    // The destructor meets the same failure and drops it.
}

TEST(files_FileReadingPath, LengthSeeksButLeavesTheOffset) {
    TempDir dir;
    const std::string empty = dir.Write("empty", "");
    const std::string ten = dir.Write("ten", "0123456789");
    FileReadingPath emptyPath{FileLocation(empty.c_str())};
    EXPECT_EQ(emptyPath.Length(), 0u);
    EXPECT_EQ(lseek(emptyPath.Descriptor(), 0, SEEK_CUR), 0);

    FileReadingPath tenPath{FileLocation(ten.c_str())};
    // Offset 3 is neither the start nor the end, so a Length that rewound to 0 or stayed at 10
    // would be noticed.
    ASSERT_EQ(lseek(tenPath.Descriptor(), 3, SEEK_SET), 3);
    EXPECT_EQ(tenPath.Length(), 10u);
    EXPECT_EQ(lseek(tenPath.Descriptor(), 0, SEEK_CUR), 3);
}

TEST(files_FileReadingPath, LengthOfAClosedPath) {
    FileReadingPath never;
    // The path checks its own state first: passing descriptor -1 to the system would give EBADF,
    // which maps to a plain FileIOError.
    EXPECT_EQ(Caught([&] { never.Length(); }), "FileNotOpenError");
    TempDir dir;
    FileReadingPath closed{FileLocation(dir.Write("f", "x").c_str())};
    closed.Close();
    EXPECT_EQ(Caught([&] { closed.Length(); }), "FileNotOpenError");
}

TEST(files_FileReadingPath, AFileLongerThanAPositionCanHoldIsAnIOError) {
    TempDir dir;
    // The file gets 4294967297 bytes, while a uint32 ends at 4294967295. Cut to 32 bits that
    // length would read as 1, so it must be refused, both by Length and by a reader, which takes
    // the length when it is built.
    const std::string big = dir / "big";
    {
        const int fd = open(big.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_NE(fd, -1);
        // Sparse: costs no disk space.
        ASSERT_EQ(ftruncate(fd, off_t(0x100000000LL) + 1), 0);
        close(fd);
    }
    FileReadingPath path{FileLocation(big.c_str())};
    EXPECT_EQ(Caught([&] { path.Length(); }), "FileIOError");
    EXPECT_EQ(Caught([&] { FileReader reader(path, 0); }), "FileIOError");
    // The offset is put back even when the length is refused.
    EXPECT_EQ(lseek(path.Descriptor(), 0, SEEK_CUR), 0);
}

class FileReaderTest : public ::testing::Test {
protected:
    // Must stay the first member: the two files below are written into it while the fixture is
    // built, and members are initialised in the order of their declaration.
    TempDir dir;
    std::string four = dir.Write("four", "abcd");
    std::string empty = dir.Write("empty", "");
};
// "files" in every test name, so that ctest -R files selects this suite.
using files_FileReader = FileReaderTest;

TEST_F(files_FileReader, ReadsExactlyAtItsPosition) {
    FileReadingPath path{FileLocation(four.c_str())};
    // Even a const reader can read, and its position still moves. From 1 in "abcd", two bytes give
    // "bc" and position 3, then one byte gives 'd' and position 4. Arriving exactly at the end is
    // no error.
    const FileReader reader(path, 1);
    EXPECT_EQ(reader.Length(), 4u);
    EXPECT_EQ(reader.Position(), 1u);
    unsigned char two[2] = {};
    reader >> Data(two, 2);
    EXPECT_EQ(std::string(two, two + 2), "bc");
    EXPECT_EQ(reader.Position(), 3u);
    unsigned char one[1] = {};
    reader >> Data(one, 1);
    EXPECT_EQ(one[0], 'd');
    EXPECT_EQ(reader.Position(), 4u);
}

TEST_F(files_FileReader, ReadsChain) {
    FileReadingPath path{FileLocation(four.c_str())};
    FileReader reader(path, 0);
    unsigned char a[1], b[3];
    // Each read goes on where the one to its left stopped: 'a' from 0, then "bcd" from 1.
    reader >> Data(a, 1) >> Data(b, 3);
    EXPECT_EQ(a[0], 'a');
    EXPECT_EQ(std::string(b, b + 3), "bcd");
}

TEST_F(files_FileReader, ZeroBytesOfAnEmptyFile) {
    FileReadingPath path{FileLocation(empty.c_str())};
    FileReader reader(path, 0);
    EXPECT_EQ(reader.Length(), 0u);
    unsigned char none[1];
    // Asking for nothing at the end of a file succeeds; only a missing byte makes it an
    // EndOfFileError.
    EXPECT_NO_THROW(reader >> Data(none, 0));
    EXPECT_EQ(reader.Position(), 0u);
}

TEST_F(files_FileReader, AShortReadKeepsItsBytesAndAdvances) {
    FileReadingPath path{FileLocation(four.c_str())};
    FileReader reader(path, 0);
    unsigned char ten[10];
    std::memset(ten, '#', sizeof ten);
    // Four of the ten bytes arrive before the error is thrown. They stay in the buffer, the
    // remaining six are untouched, and the position moves by four, so a caller that catches this
    // must not assume that nothing happened.
    EXPECT_EQ(Caught([&] { reader >> Data(ten, 10); }), "EndOfFileError");
    EXPECT_EQ(std::string(ten, ten + 10), "abcd######");
    EXPECT_EQ(reader.Position(), 4u);
}

TEST_F(files_FileReader, ReadingAtOrAfterTheEnd) {
    FileReadingPath path{FileLocation(four.c_str())};
    // A start beyond the end is accepted when the reader is built and fails only on reading,
    // without moving. For maxuint32, adding the one byte asked for would wrap to 0 in 32 bits; the
    // untouched '#' shows that no byte was fetched from the front of the file.
    for (uint32 start : {4u, 5u, 1000u, maxuint32}) {
        SCOPED_TRACE(start);
        FileReader reader(path, start);
        unsigned char one[1] = {'#'};
        EXPECT_EQ(Caught([&] { reader >> Data(one, 1); }), "EndOfFileError");
        EXPECT_EQ(reader.Position(), start);
        EXPECT_EQ(one[0], '#');
    }
}

TEST_F(files_FileReader, OnAClosedPath) {
    FileReadingPath path{FileLocation(four.c_str())};
    path.Close();
    EXPECT_EQ(Caught([&] { FileReader reader(path, 0); }), "FileNotOpenError");
}

TEST_F(files_FileReader, ReadersShareAPathAtTheirOwnPositions) {
    FileReadingPath path{FileLocation(four.c_str())};
    // The descriptor has a single offset, so a reader has to seek to its own position before
    // reading. Without that, the first reader would get 'd' here, the byte after the second one's
    // 'c', instead of 'a'.
    FileReader first(path, 0), second(path, 2);
    unsigned char x[1];
    second >> Data(x, 1);
    EXPECT_EQ(x[0], 'c');
    first >> Data(x, 1);
    EXPECT_EQ(x[0], 'a');
    second >> Data(x, 1);
    EXPECT_EQ(x[0], 'd');
    first >> Data(x, 1);
    EXPECT_EQ(x[0], 'b');
}

TEST_F(files_FileReader, TheLengthIsTakenOnce) {
    FileReadingPath path{FileLocation(four.c_str())};
    FileReader reader(path, 0);
    dir.Write("four", "ab"); // shrinks the same file
    // The length stays at the 4 measured when the reader was built. The read goes by the file as
    // it is now: two bytes come, the position moves to 2 and the error follows.
    EXPECT_EQ(reader.Length(), 4u);
    unsigned char buffer[4];
    EXPECT_EQ(Caught([&] { reader >> Data(buffer, 4); }), "EndOfFileError");
    EXPECT_EQ(reader.Position(), 2u);
}

TEST_F(files_FileReader, FailingSeeksAndReadsOfTheSystem) {
    // The reader's descriptor is swapped under it for one that cannot
    // read (a directory) or cannot seek (a pipe).
    FileReadingPath path{FileLocation(four.c_str())};
    FileReader reader(path, 0);
    unsigned char buffer[4];

    const int directory = open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_NE(directory, -1);
    // dup2 puts the directory under the number the path already holds, so the path does not notice
    // the change. The first descriptor can then be closed, and the path's destructor closes the
    // copy.
    ASSERT_EQ(dup2(directory, path.Descriptor()), path.Descriptor());
    close(directory);
    EXPECT_EQ(Caught([&] { reader >> Data(buffer, 4); }), "FileIOError"); // EISDIR
    EXPECT_EQ(reader.Position(), 0u);

    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    ASSERT_EQ(dup2(pipeEnds[0], path.Descriptor()), path.Descriptor());
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    // Both original ends are closed, so a bare read of the pipe would just report the end of the
    // file. FileIOError instead of EndOfFileError shows that the seek comes first and that its
    // failure stops the read.
    EXPECT_EQ(Caught([&] { reader >> Data(buffer, 4); }), "FileIOError"); // ESPIPE
    EXPECT_EQ(Caught([&] { path.Length(); }), "FileIOError");
    EXPECT_EQ(reader.Position(), 0u);
}

} // namespace
