// Messages as a bus writes them, in either byte order, for the tests' own
// servers and the reader's tests.
#pragma once

#include "core/Integers.h"

#include <functional>
#include <string>

class Wire {
public:
    explicit Wire(bool bigEndian = false) : big(bigEndian) {}
    Wire &Align(std::size_t n) {
        while (bytes.size() % n)
            bytes.push_back('\0');
        return *this;
    }
    Wire &U8(uint8 v) {
        bytes.push_back(static_cast<char>(v));
        return *this;
    }
    Wire &Uint(uint64 v, int size) {
        Align(static_cast<std::size_t>(size));
        for (int i = 0; i < size; i++)
            bytes.push_back(static_cast<char>(big ? (v >> (8 * (size - 1 - i))) & 0xff
                                                  : (v >> (8 * i)) & 0xff));
        return *this;
    }
    Wire &U32(uint32 v) { return Uint(v, 4); }
    Wire &Str(const std::string &s) {
        U32(static_cast<uint32>(s.size()));
        bytes += s;
        bytes.push_back('\0');
        return *this;
    }
    Wire &Sig(const std::string &s) {
        U8(static_cast<uint8>(s.size()));
        bytes += s;
        bytes.push_back('\0');
        return *this;
    }
    // A header field's code and type; its value follows.
    Wire &Field(uint8 code, const std::string &type) { return Align(8).U8(code).Sig(type); }
    // An array: its length patched once fill has written the elements.
    Wire &Array(std::size_t elementAlignment, const std::function<void(Wire &)> &fill) {
        U32(0);
        std::size_t lengthAt = bytes.size() - 4;
        Align(elementAlignment);
        std::size_t start = bytes.size();
        fill(*this);
        uint32 length = static_cast<uint32>(bytes.size() - start);
        Wire l(big);
        l.U32(length);
        bytes.replace(lengthAt, 4, l.bytes);
        return *this;
    }
    bool big;
    std::string bytes;
};

// A whole message: the fields written by fields (reply serial and the like),
// then the signature's field, then the body.
inline std::string Message(bool big, uint8 type, uint32 serial,
                           const std::function<void(Wire &)> &fields, const std::string &signature,
                           const std::function<void(Wire &)> &body) {
    Wire b(big);
    if (body)
        body(b);
    Wire m(big);
    m.U8(big ? 'B' : 'l').U8(type).U8(0).U8(1);
    m.U32(static_cast<uint32>(b.bytes.size())).U32(serial);
    m.Array(8, [&](Wire &w) {
        if (fields)
            fields(w);
        if (!signature.empty())
            w.Field(8, "g").Sig(signature);
    });
    m.Align(8);
    return m.bytes + b.bytes;
}
