#pragma once
// What the Intel HEX and S-record tables share: a text read into a range, the
// error it throws, and the files other tools wrote.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/ImageFile.h"
#include "support/RunErrors.h"

namespace lpt::test {

// A file from fixtures/, as its tool wrote it.
inline std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(LPT_FORMAT_FIXTURES) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<uint8_t> FixtureBytes(const std::string& name) {
  const std::string text = Fixture(name);
  return std::vector<uint8_t>(text.begin(), text.end());
}

// A refused text: the file's name, the line where that can be told and the
// words that say what is wrong.
struct RefusedText {
  const char* what;
  std::string text;
  std::vector<std::string> keyWords;
};

// The message that reading text as format into 512 bytes from 0 throws,
// or "" when it is taken.
inline std::string RefusalOf(ImageFormat format, const std::string& text, const char* name) {
  try {
    ParseImageText(format, text, name, 0, 512, "the range");
  } catch (const UsageError& error) {
    return error.what();
  }
  return "";
}

inline void ExpectEachRefused(ImageFormat format, const std::vector<RefusedText>& cases,
                              const char* name) {
  for (const RefusedText& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string message = RefusalOf(format, c.text, name);
    if (message.empty()) {
      ADD_FAILURE() << "taken";
      continue;
    }
    EXPECT_EQ(message.rfind(name, 0), 0u) << message;
    for (const std::string& word : c.keyWords) {
      EXPECT_NE(message.find(word), std::string::npos) << word << " in: " << message;
    }
  }
}

}  // namespace lpt::test
