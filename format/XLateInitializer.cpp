#include "format/XLateInitializer.h"

#include "files/FileItem.h"
#include "files/StoragePath.h"
#include "format/FormatFile.h"
#include "format/FormatOverride.h"

#include <clocale>
#include <string>

namespace {

// The candidate NAME.xlat in library when it exists.
bool Exists(FileLocation const &library, std::string const &name, FileLocation &candidate) {
    candidate = FileLocation(library, (name + ".xlat").c_str());
    FileItem item;
    return item.TryToGet(candidate);
}

void Install(FileLocation const &location) {
    // Exit actions run in reverse order of creation: the context is made
    // first so it outlives the scope, and the scope leaves the context
    // before the file it shows is freed.
    FormatOverrideContext &context = GlobalFormatOverrideContext();
    static FormatFile const file(location);
    static FormatOverrideScope const scope(file.overrides, context);
}

} // namespace

FileLocation ChooseXLateFile(char const *localeName, FileLocation const &library) {
    if (localeName == nullptr || *localeName == '\0')
        return FileLocation();
    std::string name(localeName);
    // The name comes from the environment and becomes part of a path.
    if (name.find('/') != std::string::npos || name == "." || name == "..")
        return FileLocation();
    const std::string::size_type dot = name.find('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    FileLocation candidate;
    if (Exists(library, name, candidate))
        return candidate;
    const std::string::size_type underscore = name.find('_');
    if (underscore == std::string::npos || underscore == 0)
        return FileLocation();
    name.erase(underscore);
    if (Exists(library, name, candidate))
        return candidate;
    return FileLocation();
}

XLateInitializer::XLateInitializer() {
    try {
        char const *name = std::setlocale(LC_CTYPE, "");
        if (name == nullptr || *name == '\0')
            return;
        FileLocation const chosen = ChooseXLateFile(name, StoragePath::GetLibLocation());
        if (chosen.IsSet())
            Install(chosen);
    } catch (...) {
        // Untranslated is the answer to every failure here.
    }
}

XLateInitializer &XLateInitializer::The() {
    static XLateInitializer instance;
    return instance;
}
