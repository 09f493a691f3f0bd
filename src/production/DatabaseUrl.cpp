#include <cctype>

#include "production/Database.h"
#include "support/TextParse.h"

namespace lpt {

namespace {

constexpr const char* kMask = "***";

// Masks the value after each "password=" (any case) up to end.
std::string MaskParameters(std::string text, const std::string& ends) {
  const std::string key = "password=";
  for (size_t at = 0; (at = Lower(text).find(key, at)) != std::string::npos;) {
    const bool starts = at == 0 || !std::isalnum(static_cast<unsigned char>(text[at - 1]));
    at += key.size();
    if (!starts) continue;
    size_t end = at;
    if (end < text.size() && text[end] == '\'') {
      // libpq's quoted value: up to the closing quote, \' inside.
      for (++end; end < text.size() && text[end] != '\''; ++end) {
        if (text[end] == '\\') ++end;
      }
      end = std::min(end + 1, text.size());
    } else {
      end = text.find_first_of(ends, at);
      if (end == std::string::npos) end = text.size();
    }
    text.replace(at, end - at, kMask);
    at += 3;
  }
  return text;
}

}  // namespace

bool IsPostgresUrl(const std::string& text) {
  const std::string lower = Lower(text);
  return lower.rfind("postgresql://", 0) == 0 || lower.rfind("postgres://", 0) == 0;
}

std::string MaskPassword(const std::string& connection) {
  if (!IsPostgresUrl(connection)) return MaskParameters(connection, " \t");
  std::string text = connection;
  const size_t start = text.find("://") + 3;
  const size_t hostEnd = text.find_first_of("/?", start);
  const size_t at = text.rfind('@', hostEnd == std::string::npos ? std::string::npos : hostEnd);
  if (at != std::string::npos && at >= start) {
    const size_t colon = text.find(':', start);
    if (colon != std::string::npos && colon < at) text.replace(colon + 1, at - colon - 1, kMask);
  }
  const size_t query = text.find('?');
  if (query == std::string::npos) return text;
  return text.substr(0, query) + MaskParameters(text.substr(query), "&");
}

}  // namespace lpt
