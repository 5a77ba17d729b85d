#pragma once

#include <cstdint>

// Fixed-width integer names used throughout the libraries. "long" in older
// interfaces always meant 32 bits and "long long" 64 bits; these names make
// the width explicit so nothing depends on the platform's bare long.
typedef std::int8_t int8;
typedef std::uint8_t uint8;
typedef std::int16_t int16;
typedef std::uint16_t uint16;
typedef std::int32_t int32;
typedef std::uint32_t uint32;
typedef std::int64_t int64;
typedef std::uint64_t uint64;

constexpr uint8 maxuint8 = UINT8_MAX;
constexpr int8 maxint8 = INT8_MAX;
constexpr int8 minint8 = INT8_MIN;
constexpr uint16 maxuint16 = UINT16_MAX;
constexpr int16 maxint16 = INT16_MAX;
constexpr int16 minint16 = INT16_MIN;
constexpr uint32 maxuint32 = UINT32_MAX;
constexpr int32 maxint32 = INT32_MAX;
constexpr int32 minint32 = INT32_MIN;
constexpr uint64 maxuint64 = UINT64_MAX;
constexpr int64 maxint64 = INT64_MAX;
constexpr int64 minint64 = INT64_MIN;
