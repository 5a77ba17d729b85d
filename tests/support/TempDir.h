// A temporary folder that goes with everything in it, the one every suite uses.
#pragma once

#include <string>

// Readable by an unprivileged program too. No '.' or '_' in its name: tests put
// it inside locale names.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &Path() const { return path_; }
    std::string operator/(const std::string &name) const { return path_ + "/" + name; }
    // Creates the parent folders as needed; the file's path.
    std::string Write(const std::string &name, const std::string &bytes) const;
    std::string MakeDirectory(const std::string &name) const;

private:
    std::string path_;
};
