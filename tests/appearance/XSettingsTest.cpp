/*
 * Builds XSETTINGS properties byte by byte and checks what ParseXSettings makes of them. A Blob
 * grows one buffer through chained calls: Header first, because it replaces the buffer, then a
 * call for each setting, after which Bytes is handed to the parser. The ByteOrder tests run the
 * same content in both byte orders, while the last test feeds in an empty list and malformed data.
 */
#include "appearance/XSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes the property as a settings daemon does, in the byte order asked for.
class Blob {
public:
    explicit Blob(bool msbFirst) : msb_(msbFirst) {}
    // The first byte tells the reader the byte order, 1 for most significant first, and three
    // bytes pad it to four. The count is written as given and not checked against the settings
    // that follow, so callers must keep it in step, or break it on purpose.
    Blob &Header(uint32 serial, uint32 count) {
        bytes_ = {static_cast<unsigned char>(msb_ ? 1 : 0), 0, 0, 0};
        Card32(serial);
        Card32(count);
        return *this;
    }
    Blob &Integer(const std::string &name, uint32 value) {
        Name(0, name);
        Card32(value);
        return *this;
    }
    // The length written is that of the bare text; the padding after it is not counted.
    Blob &String(const std::string &name, const std::string &value) {
        Name(1, name);
        Card32(static_cast<uint32>(value.size()));
        Padded(value);
        return *this;
    }
    // A colour's value is four 16-bit channels. With all eight bytes equal, the byte order makes
    // no difference.
    Blob &Colour(const std::string &name) {
        Name(2, name);
        for (int i = 0; i < 8; i++)
            bytes_.push_back(0x7f);
        return *this;
    }
    // Writes just the part that settings of every type share and no value, so a test can use an
    // unknown type or append a malformed value itself.
    Blob &Type(unsigned char type, const std::string &name) {
        Name(type, name);
        return *this;
    }
    const std::vector<unsigned char> &Bytes() const { return bytes_; }

private:
    void Card16(uint16 v) {
        unsigned char b[2] = {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
        if (!msb_)
            std::swap(b[0], b[1]);
        bytes_.insert(bytes_.end(), b, b + 2);
    }
    // For the value 7 this gives 00 00 00 07 with the most significant byte first, and 07 00 00 00
    // otherwise.
    void Card32(uint32 v) {
        for (int i = 0; i < 4; i++)
            bytes_.push_back(static_cast<unsigned char>(v >> (msb_ ? 24 - 8 * i : 8 * i)));
    }
    // Pads the whole buffer to a multiple of four, which pads the string correctly because each
    // one starts on such a multiple. "Net/ThemeName" has 13 bytes and gets three zeros.
    void Padded(const std::string &s) {
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        while (bytes_.size() % 4)
            bytes_.push_back(0);
    }
    void Name(unsigned char type, const std::string &name) {
        bytes_.push_back(type);
        bytes_.push_back(0);
        Card16(static_cast<uint16>(name.size()));
        Padded(name);
        Card32(7); // last-change serial
    }
    bool msb_;
    std::vector<unsigned char> bytes_;
};

std::optional<XSettingsValues> Parse(const std::vector<unsigned char> &b, size_t size) {
    return ParseXSettings(b.data(), size);
}

class ByteOrder : public ::testing::TestWithParam<bool> {};

TEST_P(ByteOrder, ThemeNameAndDpiAmongOtherSettings) {
    Blob b(GetParam());
    // The theme name and the dpi sit behind settings of other types and lengths, so a wrong step
    // over any of those would misread what follows.
    b.Header(42, 5)
        .Integer("Net/DoubleClickTime", 400)
        .Colour("Gtk/Color")
        .String("Net/ThemeName", "Adwaita-dark")
        .Integer("Xft/DPI", 196608)
        .String("Gtk/FontName", "Cantarell 11");
    auto v = Parse(b.Bytes(), b.Bytes().size());
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->serial, 42u);
    EXPECT_EQ(v->themeName, std::optional<std::string>("Adwaita-dark"));
    EXPECT_EQ(v->xftDpi, std::optional<int32>(196608));
    EXPECT_EQ(v->fontName, std::optional<std::string>("Cantarell 11"));
}

TEST_P(ByteOrder, TheFontAndItsRendering) {
    Blob b(GetParam());
    b.Header(3, 5)
        .Integer("Xft/Antialias", 0)
        .Integer("Xft/Hinting", 1)
        .String("Xft/HintStyle", "hintslight")
        .String("Xft/RGBA", "rgb")
        .String("Gtk/FontName", "Noto Sans Bold 12");
    auto v = Parse(b.Bytes(), b.Bytes().size());
    ASSERT_TRUE(v.has_value());
    // A zero must arrive as a present value, distinct from a setting that is absent.
    EXPECT_EQ(v->xftAntialias, std::optional<int32>(0));
    EXPECT_EQ(v->xftHinting, std::optional<int32>(1));
    EXPECT_EQ(v->xftHintStyle, std::optional<std::string>("hintslight"));
    EXPECT_EQ(v->xftRgba, std::optional<std::string>("rgb"));
    EXPECT_EQ(v->fontName, std::optional<std::string>("Noto Sans Bold 12"));
    EXPECT_FALSE(v->themeName.has_value());
}

TEST_P(ByteOrder, EveryCutShortPropertyIsRejectedWithoutReadingBeyondIt) {
    Blob b(GetParam());
    b.Header(1, 2).String("Net/ThemeName", "HighContrast").Integer("Xft/DPI", 98304);
    const auto &bytes = b.Bytes();
    // The whole property has to parse first; otherwise the rejections below could have another
    // cause than the cut.
    ASSERT_TRUE(Parse(bytes, bytes.size()).has_value());
    // The property takes 12 + 40 + 20 = 72 bytes, so sizes 0 to 71 are tried. It ends in the
    // integer's value, without padding, so even the loss of one byte cuts into data.
    for (size_t size = 0; size < bytes.size(); size++) {
        // A copy of exactly that size, so that a read beyond it shows under the sanitizers.
        std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + static_cast<long>(size));
        EXPECT_FALSE(ParseXSettings(cut.data(), cut.size()).has_value()) << size;
    }
}

INSTANTIATE_TEST_SUITE_P(Both, ByteOrder, ::testing::Values(false, true));

TEST(XSettingsParse, NoSettingsSaysNothingAndStrangeDataIsRejected) {
    Blob empty(false);
    // The 12 header bytes alone are a valid property: the result is present, its fields are not.
    empty.Header(3, 0);
    auto v = Parse(empty.Bytes(), empty.Bytes().size());
    ASSERT_TRUE(v.has_value());
    EXPECT_FALSE(v->themeName.has_value());
    EXPECT_FALSE(v->xftDpi.has_value());

    Blob unknownType(false);
    // The name is a known one, so it is the type that must cause the rejection: without knowing
    // the type, a reader cannot tell how long the value is.
    unknownType.Header(1, 1).Type(9, "Net/ThemeName");
    EXPECT_FALSE(Parse(unknownType.Bytes(), unknownType.Bytes().size()).has_value());

    std::vector<unsigned char> badOrder = empty.Bytes();
    // Neither 0 nor 1, so no byte order can be chosen for the rest.
    badOrder[0] = 7;
    EXPECT_FALSE(Parse(badOrder, badOrder.size()).has_value());

    // More settings announced than there are.
    Blob tooMany(true);
    tooMany.Header(1, 3).String("Net/ThemeName", "Adwaita");
    EXPECT_FALSE(Parse(tooMany.Bytes(), tooMany.Bytes().size()).has_value());

    // A string length that runs past the end, even by wrapping around.
    Blob huge(false);
    huge.Header(1, 1).Type(1, "Net/ThemeName");
    std::vector<unsigned char> bytes = huge.Bytes();
    // The length becomes 0xffffffff in either byte order. Rounded up to a multiple of four in 32
    // bits it wraps to 0, which would pass a bounds check made after the rounding.
    for (int i = 0; i < 4; i++)
        bytes.push_back(0xff);
    bytes.push_back('x');
    EXPECT_FALSE(Parse(bytes, bytes.size()).has_value());
    EXPECT_FALSE(ParseXSettings(nullptr, 0).has_value());
}

} // namespace
