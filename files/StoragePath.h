#pragma once

#include "core/Integers.h"
#include "files/FileLocation.h"

// Thrown when the storage location is asked for before it was set.
class UnsetStorageLocation {};

// The library directory's name below the storage location.
extern const char *const cRESERVED_DIRECTORY_LIB;

// The process-wide registry of the client's well-known locations. Each slot
// is filled by its setter or, when derived, on first request, and keeps its
// location until replaced; every slot is emptied at exit. References handed
// out stay valid until their slot is set again or the process ends.
class StoragePath {
public:
    StoragePath() = delete;

    static void SetStorageLocation(const FileLocation &location);
    // Throws UnsetStorageLocation when never set.
    static const FileLocation &GetStorageLocation();

    static void SetLibLocation(const FileLocation &location);
    // When not set, derived once from the storage location and
    // cRESERVED_DIRECTORY_LIB; throws UnsetStorageLocation (and stays
    // empty) when neither is set.
    static const FileLocation &GetLibLocation();

    // The client keeps twelve locations; this helper uses the first two.
    enum Slot : uint32 { cStorageSlot, cLibSlot, cSlotCount = 12 };

private:
    static void Store(Slot slot, FileLocation *location);
};
