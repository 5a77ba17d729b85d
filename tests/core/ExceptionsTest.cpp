#include "core/Exceptions.h"
#include "core/Buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <exception>
#include <type_traits>

namespace {

TEST(coreExceptions, WhatOfCaughtDataOverflowIsItsMangledTypeName) {
    try {
        throw DataOverflow();
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "12DataOverflow");
        return;
    }
    FAIL() << "DataOverflow was not caught as std::exception";
}

TEST(coreExceptions, WhatNamesTheMostDerivedClass) {
    class ClassWithLongerName : public DebuggableException {};
    const DebuggableException &e = ClassWithLongerName();
    // Mangled local class names vary with scope; they must name this class.
    EXPECT_NE(std::strstr(e.what(), "ClassWithLongerName"), nullptr) << e.what();
    EXPECT_EQ(std::strstr(e.what(), "DebuggableException"), nullptr) << e.what();
}

TEST(coreExceptions, DataOverflowFromBufferCanBeCaughtAsDebuggableException) {
    unsigned char area[1];
    Buffer out(Data(area, area + 1));
    out << (unsigned char)'x';
    EXPECT_THROW(out << (unsigned char)'y', DebuggableException);
}

// The classes' shapes, checked when this compiles.
static_assert(std::is_base_of_v<std::exception, DebuggableException>);
static_assert(std::is_base_of_v<DebuggableException, DataOverflow>);
static_assert(std::is_polymorphic_v<DataOverflow>);
// Private base: not convertible from outside.
static_assert(
    !std::is_convertible_v<DebuggableException *, UnixPlatform::ExceptionDebuggingInfo *>);
static_assert(std::is_empty_v<UnixPlatform::ExceptionDebuggingInfo>);
// Tag exception: empty, no base, not polymorphic, copyable.
static_assert(std::is_empty_v<StringyLengthTooLong>);
static_assert(!std::is_polymorphic_v<StringyLengthTooLong>);
static_assert(std::is_copy_constructible_v<StringyLengthTooLong>);
static_assert(noexcept(std::declval<const DataOverflow &>().what()));

} // namespace
