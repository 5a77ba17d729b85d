/*
 * Makes a uniquely named folder under /tmp and removes it with its contents. The constructor sets
 * path_, which the other methods put in front of the names they get, and the destructor first
 * gives the owner's rights back so that the removal can get through.
 */
#include "tests/support/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>

TempDir::TempDir() {
    char pattern[] = "/tmp/orvui-test-XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    // mkdtemp creates the folder with mode 0700, which shuts other users out.
    chmod(path_.c_str(), 0755);
}

TempDir::~TempDir() {
    // A test may have taken the rights away from what it put there.
    namespace fs = std::filesystem;
    // Errors go into a code because an exception leaving a destructor would end the test program.
    std::error_code ignored;
    // A folder gets its rights back before the iterator steps into it.
    for (auto it = fs::recursive_directory_iterator(path_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    if (fs::remove_all(path_, ignored) == static_cast<std::uintmax_t>(-1) || ignored)
        fprintf(stderr, "could not remove %s\n", path_.c_str());
}

std::string TempDir::Write(const std::string &name, const std::string &bytes) const {
    const std::string file = *this / name;
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ignored);
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
}

std::string TempDir::MakeDirectory(const std::string &name) const {
    const std::string full = *this / name;
    // This overload throws when the folder cannot be made.
    std::filesystem::create_directories(full);
    return full;
}
