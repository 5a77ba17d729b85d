// An administrator's window icon read from a PAM file.
#include "files/IconFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The fields are pasted in as plain text without checks, so a case can ask for a width of "1x" or
// a depth that contradicts the type. The result ends right after the ENDHDR line, which is where
// the caller appends the pixel bytes.
std::string Header(const std::string &width, const std::string &height, const std::string &depth,
                   const std::string &maxval, const std::string &type) {
    return "P7\nWIDTH " + width + "\nHEIGHT " + height + "\nDEPTH " + depth + "\nMAXVAL " + maxval +
           "\nTUPLTYPE " + type + "\nENDHDR\n";
}

TEST(IconFile, ImagesWithAndWithoutAlphaBecomeARGB) {
    // 2x1 with alpha, then 1x1 opaque, a comment and a blank line between.
    std::string bytes = Header("2", "1", "4", "255", "RGB_ALPHA") +
                        std::string("\x10\x20\x30\x40\xff\x00\x80\x01", 8) + "\n" +
                        "P7\n# an opaque one\nWIDTH 1\nHEIGHT 1\nDEPTH 3\nMAXVAL 255\n"
                        "TUPLTYPE RGB\nENDHDR\n" +
                        std::string("\x01\x02\x03", 3);
    // Pixels lie in the file as red, green, blue, alpha, and the result carries alpha in the top
    // byte: 10 20 30 40 becomes 0x40102030. The opaque image has no alpha byte and gets 0xff
    // there. The first pixel string is built with an explicit length of 8 because its zero byte
    // would otherwise end it early.
    std::string why;
    auto images = ParseIconImages(bytes, why);
    ASSERT_EQ(images.size(), 2u) << why;
    EXPECT_EQ(images[0].width, 2u);
    EXPECT_EQ(images[0].height, 1u);
    EXPECT_EQ(images[0].argb, (std::vector<uint32>{0x40102030u, 0x01ff0080u}));
    EXPECT_EQ(images[1].width, 1u);
    EXPECT_EQ(images[1].argb, (std::vector<uint32>{0xff010203u}));
}

// One malformed image and the words its refusal must contain. The name also becomes the test's
// name suffix, so it has to be unique and made of letters and digits.
struct Bad {
    const char *name;
    std::string bytes;
    const char *why; // a part of the reason
};

class IconFileRefuses : public ::testing::TestWithParam<Bad> {};

TEST_P(IconFileRefuses, AMalformedFileWhole) {
    std::string why;
    // A good image first: one bad image refuses the file, not just itself.
    std::string good = Header("1", "1", "4", "255", "RGB_ALPHA") + std::string(4, '\x7f');
    // The good image parses by itself, so an empty result shows that it was discarded along with
    // the bad one that follows.
    EXPECT_TRUE(ParseIconImages(good + GetParam().bytes, why).empty());
    EXPECT_NE(why.find(GetParam().why), std::string::npos) << why;
}

// CutShort is one byte under the 2 * 2 * 4 = 16 that its header calls for. TooLarge carries no
// pixels at all yet expects the size message, so the sides must be judged before the pixel bytes
// are counted.
INSTANTIATE_TEST_SUITE_P(
    Cases, IconFileRefuses,
    ::testing::Values(
        Bad{"CutShort", Header("2", "2", "4", "255", "RGB_ALPHA") + std::string(15, 'x'),
            "cut short"},
        Bad{"SixteenBits", Header("1", "1", "4", "65535", "RGB_ALPHA") + std::string(8, 'x'),
            "MAXVAL"},
        Bad{"Grey", Header("1", "1", "1", "255", "GRAYSCALE") + "x", "TUPLTYPE"},
        Bad{"DepthOfAnotherType", Header("1", "1", "3", "255", "RGB_ALPHA") + "xyz", "TUPLTYPE"},
        Bad{"TooLarge", Header("513", "1", "4", "255", "RGB_ALPHA"), "pixels a side"},
        Bad{"Empty", Header("0", "1", "4", "255", "RGB_ALPHA"), "pixels a side"},
        Bad{"NoNumber", Header("1x", "1", "4", "255", "RGB_ALPHA") + "abcd", "WIDTH"},
        Bad{"NoEnd", "P7\nWIDTH 1\n", "ENDHDR"}, Bad{"Png", "\x89PNG\r\n", "P7"}),
    [](const ::testing::TestParamInfo<Bad> &info) { return std::string(info.param.name); });

TEST(IconFile, NoImageIsNoIcon) {
    std::string why;
    EXPECT_TRUE(ParseIconImages("\n", why).empty());
    EXPECT_NE(why.find("no image"), std::string::npos) << why;
}

TEST(IconFile, TooManyImages) {
    // The images are joined with nothing between them, so the next P7 directly follows the three
    // pixel bytes.
    std::string one = Header("1", "1", "3", "255", "RGB") + "abc";
    std::string why;
    std::string many;
    for (size_t i = 0; i < cMostIconImages; ++i)
        many += one;
    // The limit itself is accepted; one image more refuses the whole file instead of dropping the
    // surplus.
    EXPECT_EQ(ParseIconImages(many, why).size(), cMostIconImages) << why;
    EXPECT_TRUE(ParseIconImages(many + one, why).empty());
    EXPECT_NE(why.find("more than"), std::string::npos) << why;
}

TEST(IconFile, AMissingFileSaysWhy) {
    std::string why;
    EXPECT_TRUE(ReadIconFile("/nonexistent/orvui.pam", why).empty());
    EXPECT_NE(why.find("/nonexistent/orvui.pam"), std::string::npos) << why;
}

} // namespace
