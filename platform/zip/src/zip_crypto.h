/*
 * Hides and restores bytes by XOR with a key stream drawn from three keys. Every byte handled
 * changes those keys, so an object serves one stream in one direction, and its bytes must pass in
 * order from the first.
 */
#pragma once
// The classic PKWARE stream cipher ("ZipCrypto") and the CRC-32 it is built on.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform::zip {

const std::array<uint32_t, 256>& crcTable();
uint32_t crc32Update(uint32_t crc, const unsigned char* data, size_t size);

class ZipCrypto {
public:
    explicit ZipCrypto(std::string_view password);
    unsigned char encrypt(unsigned char plain) {
        // The stream byte is taken before update() changes the keys. Both directions feed update()
        // the plain byte, which keeps their keys in step.
        unsigned char cipher = plain ^ streamByte();
        update(plain);
        return cipher;
    }
    unsigned char decrypt(unsigned char cipher) {
        unsigned char plain = cipher ^ streamByte();
        update(plain);
        return plain;
    }
    void encrypt(unsigned char* data, size_t size) {
        for (size_t i = 0; i < size; ++i)
            data[i] = encrypt(data[i]);
    }
    void decrypt(unsigned char* data, size_t size) {
        for (size_t i = 0; i < size; ++i)
            data[i] = decrypt(data[i]);
    }

private:
    unsigned char streamByte() const {
        // The product fits 32 bits: at most 65535 * 65534 = 4294770690.
        uint32_t temp = (key2_ | 2) & 0xFFFF;
        return static_cast<unsigned char>((temp * (temp ^ 1)) >> 8);
    }
    void update(unsigned char plain) {
        const auto& table = crcTable();
        key0_ = table[(key0_ ^ plain) & 0xFF] ^ (key0_ >> 8);
        key1_ = (key1_ + (key0_ & 0xFF)) * 134775813u + 1;
        key2_ = table[(key2_ ^ (key1_ >> 24)) & 0xFF] ^ (key2_ >> 8);
    }
    uint32_t key0_ = 305419896u;
    uint32_t key1_ = 591751049u;
    uint32_t key2_ = 878082192u;
};

}  // namespace platform::zip
