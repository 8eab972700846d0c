#include "platform/ui/NumberText.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// from_chars takes no '+'; a '+' is accepted in front of a digit only.
std::string_view StripPlus(std::string_view s) {
  if (s.size() > 1 && s.front() == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
  return s;
}

template <typename T>
bool ParseWhole(std::string_view text, T& value) {
  const std::string_view s = StripPlus(TrimBlanks(text));
  if (s.empty()) return false;
  T parsed{};
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), parsed);
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  value = parsed;
  return true;
}

}  // namespace

std::string FormatInt(std::int64_t value) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

std::string FormatUInt(std::uint64_t value) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

std::string FormatDouble(double value, int significantDigits) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general,
                               significantDigits < 1 ? 1 : significantDigits);
  if (r.ec != std::errc()) return {};
  return std::string(buf, r.ptr);
}

bool ParseInt32(std::string_view text, std::int32_t& value) { return ParseWhole(text, value); }

bool ParseUInt32(std::string_view text, std::uint32_t& value) {
  const std::string_view s = TrimBlanks(text);
  if (!s.empty() && s.front() == '-') return false;
  return ParseWhole(text, value);
}

bool ParseDouble(std::string_view text, double& value) {
  double parsed = 0;
  if (!ParseWhole(text, parsed) || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}
