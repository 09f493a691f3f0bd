// CRC-32 and SHA-256 against published test vectors, and against Python's
// zlib and hashlib at the lengths where SHA-256's padding changes shape.
#include <gtest/gtest.h>

#include <string>

#include "support/Checksums.h"

namespace lpt {
namespace {

std::vector<uint8_t> Text(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

std::string Sha256Text(const std::vector<uint8_t>& bytes) {
  const std::array<uint8_t, 32> digest = Sha256(bytes);
  return HexDigits(digest.data(), digest.size());
}

// (i * 7 + 3) mod 256: no two neighbouring bytes alike.
std::vector<uint8_t> Ramp(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  return bytes;
}

TEST(Checksums, PublishedVectors) {
  struct Case {
    std::vector<uint8_t> input;
    uint32_t crc;
    const char* sha256;
  };
  const Case cases[] = {
      {{}, 0x00000000u, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {Text("abc"), 0x352441C2u,
       "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {Text("123456789"), 0xCBF43926u,
       "15e2b0d3c33891ebb0f1ef609ec419420c20e320ce94c65fbc8c3312448eb225"},
      {Text("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"), 0x171A3F5Fu,
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::vector<uint8_t>(1000000, 'a'), 0xDC25BFBCu,
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.size());
    EXPECT_EQ(Crc32(c.input), c.crc);
    EXPECT_EQ(Sha256Text(c.input), c.sha256);
  }
}

// 55 bytes leave room for the length in the last block, 56 do not; 64 fill
// a block exactly and 119 end one byte short of two.
TEST(Checksums, EveryPaddingShape) {
  struct Case {
    size_t size;
    uint32_t crc;
    const char* sha256;
  };
  const Case cases[] = {
      {55, 0x30C94412u, "e7313d333c272e639f790978283f9eb392e843d0f29b7016828bb1daa4aac70b"},
      {56, 0xCB5E10B8u, "4324d65f3c103567f5589c710bc08f8523f929a9272e3af36fc968e52abc6c27"},
      {63, 0xB7350C2Au, "81c80242132f230c3bd41b3e63bbcff16107339549214a99614ff26664625055"},
      {64, 0xCBD9ECF0u, "39e3d7b6b5d075d37d053ad89b24b41bef4f3c29760c84447cab3f3be1882241"},
      {119, 0xFD968703u, "9ce7368e4daf32341631b492e80359dc9f594b48453cd0dd5bf0b19279cc177e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(Crc32(Ramp(c.size)), c.crc);
    EXPECT_EQ(Sha256Text(Ramp(c.size)), c.sha256);
  }
}

}  // namespace
}  // namespace lpt
