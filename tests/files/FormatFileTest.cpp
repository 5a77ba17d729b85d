#include "format/FormatFile.h"
#include "files/FileReadingPath.h"

#include "TestFiles.h"

#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>

namespace {

UStringRef<UTF8> U(char const *text) {
    auto const *start = reinterpret_cast<UTF8::Unit const *>(text);
    return UStringRef<UTF8>(start, start + std::strlen(text));
}

std::string S(UStringRef<UTF8> text) {
    return std::string(reinterpret_cast<char const *>(text.begin()), text.size());
}

// The override of source, or "(none)" when the set has no entry for it.
std::string Lookup(FormatFile const &file, char const *source) {
    try {
        return S(file.overrides[U(source)]);
    } catch (FormatOverrideNotFound) {
        return "(none)";
    }
}

TEST(files_FormatFile, HoldsTheWholeFileAndShowsItsOverridesInPlace) {
    TempDir dir;
    const std::string text = "# German\r\n"
                             "Cancel\tAbbrechen\r\n"
                             "OK\tZu\n"
                             "OK\tJa\n"
                             "Remind Again\t\tSp\xC3\xA4ter erinnern"; // no final line end
    const std::string path = dir.Write("de.xlat", text);
    FormatFile file(FileLocation(path.c_str()));

    ASSERT_EQ(file.contents.Length(), text.size());
    EXPECT_EQ(std::string(file.contents.Start(), file.contents.End()), text);

    EXPECT_EQ(Lookup(file, "Cancel"), "Abbrechen");
    EXPECT_EQ(Lookup(file, "OK"), "Ja");
    EXPECT_EQ(Lookup(file, "Remind Again"), "Sp\xC3\xA4ter erinnern");
    EXPECT_EQ(Lookup(file, "# German"), "(none)");

    // No copy: every text of the set lies inside contents.
    for (char const *source : {"Cancel", "OK", "Remind Again"}) {
        SCOPED_TRACE(source);
        UStringRef<UTF8> const found = file.overrides[U(source)];
        EXPECT_GE(found.begin(), file.contents.Start());
        EXPECT_LE(found.end(), file.contents.End());
    }
    for (auto const &entry : file.overrides.Entries()) {
        EXPECT_GE(entry.first.begin(), file.contents.Start());
        EXPECT_LE(entry.first.end(), file.contents.End());
    }
}

TEST(files_FormatFile, AnEmptyFileGivesAnEmptySet) {
    TempDir dir;
    FormatFile file(FileLocation(dir.Write("empty.xlat", "").c_str()));
    EXPECT_EQ(file.contents.Length(), 0u);
    EXPECT_EQ(file.overrides.Entries().Length(), 0u);
    EXPECT_EQ(Lookup(file, "OK"), "(none)");
    EXPECT_EQ(Lookup(file, ""), "(none)");
}

TEST(files_FormatFile, TheFileIsClosedAfterReading) {
    TempDir dir;
    const std::string path = dir.Write("de.xlat", "OK\tJa\n");
    // The next descriptor the system hands out is the lowest free one, so a
    // descriptor left open by the reading would show as a changed number.
    const int before = open(path.c_str(), O_RDONLY);
    ASSERT_NE(before, -1);
    close(before);
    {
        FormatFile file(FileLocation(path.c_str()));
        const int after = open(path.c_str(), O_RDONLY);
        EXPECT_EQ(after, before);
        close(after);
    }
}

TEST(files_FormatFile, ReadingErrorsPassThrough) {
    TempDir dir;
    EXPECT_THROW(FormatFile(FileLocation((dir / "missing.xlat").c_str())), FileNotFoundError);
    const std::string plain = dir.Write("plain", "x");
    EXPECT_THROW(FormatFile(FileLocation((plain + "/de.xlat").c_str())), DirectoryNotFoundError);
    // A directory opens but does not read as a file.
    EXPECT_THROW(FormatFile(FileLocation(dir.Path().c_str())), FileIOError);
}

} // namespace
