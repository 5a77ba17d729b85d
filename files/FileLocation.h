#pragma once

// A path in the file system, owned as a NUL-terminated text. An unset
// location (no text at all) reads as "" wherever its text is asked for.
class FileLocation {
public:
    FileLocation() : path(nullptr) {}
    // Drops all trailing '/' characters; a null pointer gives an unset location.
    FileLocation(const char *path);
    FileLocation(const FileLocation &other);
    FileLocation(FileLocation &&other) noexcept : path(other.path) { other.path = nullptr; }
    // The directory joined with name (see the .cpp for the slash rules).
    FileLocation(const FileLocation &directory, const char *name);
    ~FileLocation() { delete[] path; }

    FileLocation &operator=(const FileLocation &other);
    FileLocation &operator=(FileLocation &&other) noexcept;

    // Copies path byte for byte (trailing slashes stay); null makes it unset.
    void SetFullPathName(const char *path);
    // Never a null pointer.
    const char *FullPathName() const { return path ? path : ""; }
    bool IsSet() const { return path != nullptr; }

private:
    char *path;
};

FileLocation MakeFileLocation(const char *path);
