#include "files/StoragePath.h"

#include <cstdlib>

const char *const cRESERVED_DIRECTORY_LIB = "ORVLib";

namespace {

FileLocation *gSlots[StoragePath::cSlotCount];

void EmptyAllSlots() {
    for (FileLocation *&slot : gSlots) {
        delete slot;
        slot = nullptr;
    }
}

} // namespace

void StoragePath::Store(Slot slot, FileLocation *location) {
    // Registered on the first fill, so the slots are emptied after the exit
    // actions of everything made later, which may still read them.
    static const bool registered = (std::atexit(EmptyAllSlots), true);
    (void)registered;
    delete gSlots[slot];
    gSlots[slot] = location;
}

void StoragePath::SetStorageLocation(const FileLocation &location) {
    Store(cStorageSlot, new FileLocation(location));
}

const FileLocation &StoragePath::GetStorageLocation() {
    if (!gSlots[cStorageSlot])
        throw UnsetStorageLocation();
    return *gSlots[cStorageSlot];
}

void StoragePath::SetLibLocation(const FileLocation &location) {
    Store(cLibSlot, new FileLocation(location));
}

const FileLocation &StoragePath::GetLibLocation() {
    if (!gSlots[cLibSlot])
        Store(cLibSlot, new FileLocation(GetStorageLocation(), cRESERVED_DIRECTORY_LIB));
    return *gSlots[cLibSlot];
}
