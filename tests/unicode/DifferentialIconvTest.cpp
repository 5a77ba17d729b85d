// Our strict UTF-8 decoder against the C library's iconv on a large corpus of
// random and adversarial byte strings: both must agree on which strings are
// well-formed and on every code point of those that are.

#include "unicode/UTFInputAdapter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <random>
#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;

// Both decoders leave points empty when valid is false, so two rejections compare as equal.
struct Decoded {
    bool valid;
    std::vector<uint32> points;
};

class IconvDecoder {
public:
    // iconv_open takes the target first. Naming the byte order keeps a byte order mark out of the
    // output, which would otherwise count as a code point.
    IconvDecoder() : theHandle(iconv_open("UTF-32LE", "UTF-8")) {}
    ~IconvDecoder() {
        if (theHandle != reinterpret_cast<iconv_t>(-1))
            iconv_close(theHandle);
    }
    bool Usable() const { return theHandle != reinterpret_cast<iconv_t>(-1); }

    Decoded operator()(Bytes const &bytes) {
        // Null buffers put the converter back in its initial state, so that a broken string cannot
        // affect the next one.
        iconv(theHandle, nullptr, nullptr, nullptr, nullptr);
        // A code point takes at least one input byte and exactly four output bytes, so the output
        // cannot run out of room; the extra 16 keep the buffer non-empty for empty input.
        theOutput.assign(bytes.size() * 4 + 16, 0);
        // iconv's interface wants a pointer to non-const char, though it does not write to the
        // input.
        char *in = const_cast<char *>(reinterpret_cast<char const *>(bytes.data()));
        std::size_t inLeft = bytes.size();
        char *out = reinterpret_cast<char *>(theOutput.data());
        std::size_t outLeft = theOutput.size();
        std::size_t const result = iconv(theHandle, &in, &inLeft, &out, &outLeft);
        Decoded decoded;
        // iconv returns -1 for an ill-formed sequence as well as for one cut off at the end.
        decoded.valid = result != static_cast<std::size_t>(-1) && inLeft == 0;
        if (decoded.valid) {
            // outLeft has shrunk by the bytes written. The three bytes E2 82 AC get a buffer of
            // 28, leave 24, and so produce 1 point.
            std::size_t const produced = (theOutput.size() - outLeft) / 4;
            for (std::size_t i = 0; i < produced; ++i) {
                unsigned char const *p = theOutput.data() + 4 * i;
                // Put together byte by byte, so the host's byte order does not matter: AC 20 00 00
                // gives 0x20AC.
                decoded.points.push_back(uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 |
                                         uint32(p[3]) << 24);
            }
        }
        return decoded;
    }

private:
    iconv_t theHandle;
    // A member, so that its storage is reused from string to string.
    std::vector<unsigned char> theOutput;
};

Decoded Ours(Bytes const &bytes) {
    Decoded decoded;
    // Just InvalidTextEncoding counts as a rejection; another exception would escape and fail the
    // test.
    try {
        AutoUString<UTF32> const wide =
            UTFTranscode<UTF32>(UStringRef<UTF8>(bytes.data(), bytes.data() + bytes.size()));
        decoded.valid = true;
        decoded.points.assign(wide.begin(), wide.end());
    } catch (InvalidTextEncoding) {
        decoded.valid = false;
    }
    return decoded;
}

std::string Hex(Bytes const &bytes) {
    std::string text;
    // Two digits, a blank and the terminating NUL fill it exactly.
    char digits[4];
    for (unsigned char b : bytes) {
        std::snprintf(digits, sizeof digits, "%02X ", b);
        text += digits;
    }
    return text;
}

// Bytes at the edges of the UTF-8 classes.
unsigned char const cEdgeBytes[] = {0x00, 0x01, 0x41, 0x7F, 0x80, 0x81, 0x8F, 0x90, 0x9F,
                                    0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC,
                                    0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xF7,
                                    0xF8, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF};

// Builds 505,408 strings: 65,792 of one or two bytes, 202,752 of three, 36,864 of four, and two
// random sets of 100,000.
std::vector<Bytes> Corpus() {
    std::vector<Bytes> corpus;
    // Every string of one and two bytes.
    for (uint32 a = 0; a < 256; ++a) {
        corpus.push_back(Bytes{(unsigned char)a});
        for (uint32 b = 0; b < 256; ++b)
            corpus.push_back(Bytes{(unsigned char)a, (unsigned char)b});
    }
    // Every three- and four-byte lead with every second byte and edge bytes
    // after it (leads above F7 behave like F7).
    for (uint32 lead = 0xE0; lead <= 0xF7; ++lead)
        for (uint32 b1 = 0; b1 < 256; ++b1)
            for (unsigned char b2 : cEdgeBytes)
                corpus.push_back(Bytes{(unsigned char)lead, (unsigned char)b1, b2});
    // Four-byte leads were cut short at three bytes above; here they get their last byte, with
    // valid and invalid values in each place.
    for (uint32 lead = 0xF0; lead <= 0xF5; ++lead)
        for (uint32 b1 = 0; b1 < 256; ++b1)
            for (unsigned char b2 : {0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0x41, 0xC0})
                for (unsigned char b3 : {0x80, 0xBF, 0x41})
                    corpus.push_back(Bytes{(unsigned char)lead, (unsigned char)b1, b2, b3});
    // The fixed seed repeats the same corpus with the same standard library, so a mismatch can be
    // reproduced.
    std::mt19937 random(3629);
    // Random strings over all bytes and over the edge bytes.
    std::uniform_int_distribution<int> length(1, 16);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::uniform_int_distribution<std::size_t> edge(0, sizeof cEdgeBytes - 1);
    for (int i = 0; i < 100000; ++i) {
        // Odd rounds draw from all byte values, even ones from the edge bytes, which hit the class
        // limits far more often.
        Bytes bytes(length(random));
        for (auto &b : bytes)
            b = i % 2 ? (unsigned char)anyByte(random) : cEdgeBytes[edge(random)];
        corpus.push_back(bytes);
    }
    // Well-formed texts, kept as they are or broken by one change.
    std::uniform_int_distribution<uint32> scalar(0, 0x10FFFF - 0x800);
    std::uniform_int_distribution<int> points(1, 8);
    std::uniform_int_distribution<int> change(0, 7);
    for (int i = 0; i < 100000; ++i) {
        Bytes bytes;
        for (int n = points(random); n > 0; --n) {
            // The range is 0x800 short to leave out the surrogates, and values from 0xD800 up are
            // moved past them: 0xD800 becomes 0xE000 and 0x10F7FF becomes 0x10FFFF.
            uint32 cp = scalar(random);
            if (cp >= 0xD800)
                cp += 0x800;
            // Uniform values lie mostly above 0xFFFF and take four bytes. Masking some to below
            // 0x800 mixes in characters of one and two bytes, and cannot make a surrogate.
            if (n % 3 == 0)
                cp &= 0x7FF;
            UTFEncodedPoint<UTF8> const encoded(cp);
            bytes.insert(bytes.end(), encoded.begin(), encoded.end());
        }
        // At least one point was encoded, so bytes is not empty and the upper bound does not wrap
        // around.
        std::uniform_int_distribution<std::size_t> at(0, bytes.size() - 1);
        // Four of the eight values change the text, so about half of the texts stay as they are.
        switch (change(random)) {
        case 1:
            bytes[at(random)] = (unsigned char)anyByte(random);
            break;
        case 2:
            // May cut down to nothing, which puts the empty string in the corpus as well.
            bytes.resize(at(random));
            break;
        case 3:
            bytes.insert(bytes.begin() + at(random), (unsigned char)anyByte(random));
            break;
        case 4:
            bytes.erase(bytes.begin() + at(random));
            break;
        default: // kept well-formed
            break;
        }
        corpus.push_back(bytes);
    }
    return corpus;
}

} // namespace

TEST(unicodeDifferential, DecoderAgreesWithIconvOnLargeCorpus) {
    IconvDecoder theirs;
    ASSERT_TRUE(theirs.Usable());
    std::vector<Bytes> const corpus = Corpus();
    ASSERT_GT(corpus.size(), 400000u);
    std::size_t valid = 0, mismatches = 0;
    for (Bytes const &bytes : corpus) {
        Decoded const ours = Ours(bytes);
        Decoded const reference = theirs(bytes);
        if (ours.valid != reference.valid || ours.points != reference.points) {
            // The first 20 mismatches are printed, the rest just counted, so a broad failure stays
            // readable.
            if (++mismatches <= 20)
                ADD_FAILURE() << Hex(bytes) << ": ours " << (ours.valid ? "valid" : "invalid")
                              << ", iconv " << (reference.valid ? "valid" : "invalid");
        }
        valid += ours.valid;
    }
    EXPECT_EQ(0u, mismatches);
    // The corpus must exercise both outcomes in quantity.
    EXPECT_GT(valid, 50000u);
    // Without enough strings of each kind, a decoder that gave one answer to nearly everything
    // could look right.
    EXPECT_GT(corpus.size() - valid, 50000u);
    std::printf("differential corpus: %zu strings, %zu well-formed\n", corpus.size(), valid);
}
