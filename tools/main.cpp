// orvui-xlat: writes and checks the translation files of the dialog helper.

#include "core/Data.h"
#include "files/FileLocation.h"
#include "files/FileReader.h"
#include "files/FileReadingPath.h"
#include "tools/XlatCatalog.h"
#include "tools/XlatCheck.h"
#include "tools/glyphs/InstalledFontGlyphs.h"

#include <clocale>
#include <cstring>
#include <iostream>
#include <memory>
#include <vector>

namespace {

char const cUsage[] = "usage: orvui-xlat template\n"
                      "       orvui-xlat check FILE... [--locale NAME]\n";

// Adapts InstalledFontGlyphs to the interface CheckXlat takes. The member is built with its
// default argument, so the fonts come from the configuration fontconfig itself would load.
class FontGlyphs : public XlatGlyphs {
public:
    std::string const &Problem() const { return theGlyphs.Problem(); }
    bool Has(uint32 codePoint) override { return theGlyphs.Has(codePoint); }

private:
    InstalledFontGlyphs theGlyphs;
};

int Usage() {
    std::cerr << cUsage;
    // Status 2 stands for wrong usage and for work that could not be done; 1 is kept for errors
    // found in a translation file.
    return 2;
}

// Read as the helper reads it: the whole file in one go.
bool ReadWhole(char const *path, std::vector<unsigned char> &bytes) {
    try {
        FileReadingPath file{FileLocation(path)};
        bytes.resize(file.Length());
        // An empty file is not read at all and counts as success, so it still goes through the
        // check.
        if (!bytes.empty())
            FileReader(file, 0) >> Data(bytes.data(), bytes.data() + bytes.size());
        return true;
    } catch (...) {
        return false;
    }
}

int Check(std::vector<char const *> const &files, char const *locale) {
    // This changes the locale of the whole process. It must happen before CheckXlat, which expects
    // the named locale to be in force.
    if (locale != nullptr && std::setlocale(LC_CTYPE, locale) == nullptr) {
        std::cerr << "orvui-xlat: locale " << locale << " is not available\n";
        return 2;
    }
    // Only with --locale, where it has always been, so that a plain check
    // reports what it did before.
    std::unique_ptr<FontGlyphs> glyphs;
    if (locale != nullptr) {
        glyphs.reset(new FontGlyphs);
        if (!glyphs->Problem().empty()) {
            std::cerr << "orvui-xlat: cannot check glyphs: " << glyphs->Problem() << "\n";
            // Dropping the object passes null to CheckXlat, so the other checks still run and the
            // exit status is unaffected.
            glyphs.reset();
        }
    }
    int status = 0;
    for (char const *path : files) {
        std::vector<unsigned char> bytes;
        if (!ReadWhole(path, bytes)) {
            std::cerr << "orvui-xlat: cannot read " << path << "\n";
            // The remaining files are still checked, but the final status stays 2.
            status = 2;
            continue;
        }
        for (XlatFinding const &f :
             CheckXlat(UStringRef<UTF8>(bytes.data(), bytes.data() + bytes.size()), locale,
                       glyphs.get())) {
            std::cout << path << ":" << f.line << ": " << (f.error ? "error: " : "warning: ")
                      << f.message << "\n";
            // Only a status of 0 is raised, so an error never hides an earlier unreadable file: 2
            // then 1 stays 2. Warnings leave the status alone.
            if (f.error && status == 0)
                status = 1;
        }
    }
    return status;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 2 && std::strcmp(argv[1], "template") == 0) {
        WriteXlatTemplate(std::cout);
        // Flushing here makes a failed write, such as a full disk, show in the exit status.
        return std::cout.flush() ? 0 : 2;
    }
    if (argc >= 3 && std::strcmp(argv[1], "check") == 0) {
        std::vector<char const *> files;
        char const *locale = nullptr;
        for (int i = 2; i < argc; ++i) {
            if (std::strcmp(argv[i], "--locale") == 0) {
                // Steps on to the option's value, so the loop does not take it for a file. If the
                // option is given twice, the last one counts.
                if (++i == argc)
                    return Usage();
                locale = argv[i];
            } else if (std::strncmp(argv[i], "--locale=", 9) == 0) {
                locale = argv[i] + 9;
            } else if (std::strcmp(argv[i], "--app-defaults") == 0) {
                // Accepted and ignored: the font sets it named are gone, and
                // scripts may still pass it.
                if (++i == argc)
                    return Usage();
            } else if (std::strncmp(argv[i], "--app-defaults=", 15) == 0) {
            } else {
                // Whatever matched no option above is taken as a file name, even if it begins with
                // a dash.
                files.push_back(argv[i]);
            }
        }
        if (files.empty())
            return Usage();
        return Check(files, locale);
    }
    // Help that was asked for goes to standard output with status 0, whereas Usage writes to
    // standard error and gives 2.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << cUsage;
        return 0;
    }
    return Usage();
}
