// SPDX-License-Identifier: GPL-3.0-or-later
// The value readers against slow models written from the value rules with std::from_chars,
// and the Start writer read back by its reader.
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/Check.h"
#include "settings/ValueSyntax.h"

using namespace zumbrelo;

namespace {

bool AllOf(std::string_view s, bool (*pred)(char)) {
  for (char c : s)
    if (!pred(c)) return false;
  return true;
}
bool IsDec(char c) {
  return c >= '0' && c <= '9';
}
bool IsHex(char c) {
  return IsDec(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Leading spaces; a signed decimal in the 32-bit range, or an unsigned hex pattern of 32 bits
// after "$", "x", "X", "0x" or "0X"; nothing after the last digit.
std::optional<std::int32_t> ModelInteger(std::string_view t) {
  std::size_t i = t.find_first_not_of(' ');
  if (i == std::string_view::npos) return std::nullopt;
  t.remove_prefix(i);
  std::string_view hex;
  bool isHex = false;
  if (t[0] == '$' || t[0] == 'x' || t[0] == 'X') {
    hex = t.substr(1);
    isHex = true;
  } else if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    hex = t.substr(2);
    isHex = true;
  }
  if (isHex) {
    if (hex.empty() || !AllOf(hex, IsHex)) return std::nullopt;
    std::uint64_t v = 0;
    auto r = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
    if (r.ec != std::errc() || v > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
  }
  bool negative = false;
  if (t[0] == '+' || t[0] == '-') {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  if (t.empty() || !AllOf(t, IsDec)) return std::nullopt;
  std::uint64_t v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v, 10);
  if (r.ec != std::errc()) return std::nullopt;
  if (negative ? v > 2147483648ull : v > 2147483647ull) return std::nullopt;
  return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(v)
                                            : static_cast<std::int64_t>(v));
}

// The Start reader's model. Returns false when the text is not a well-formed number; `lenient`
// marks forms whose outcome is left open (an exponent of four or more digits, an "E" without
// digits, a separator without digits).
struct StartModel {
  bool wellFormed = false;
  bool lenient = false;
  long double value = 0;
};

StartModel ModelStart(std::string_view t, char sep) {
  StartModel m;
  std::size_t b = t.find_first_not_of(' ');
  if (b == std::string_view::npos) return m;
  std::size_t e = t.find_last_not_of(' ');
  t = t.substr(b, e - b + 1);
  std::string norm;
  std::size_t i = 0;
  if (t[i] == '+' || t[i] == '-') norm += t[i++];
  int digits = 0, seps = 0;
  for (; i < t.size(); ++i) {
    if (IsDec(t[i])) {
      norm += t[i];
      ++digits;
    } else if (t[i] == sep || t[i] == '.' || t[i] == ',') {
      norm += '.';
      ++seps;
    } else {
      break;
    }
  }
  if (seps > 1) return m;
  if (digits == 0) {
    if (seps == 1) m.lenient = true;
    return m;
  }
  if (i < t.size()) {
    if (t[i] != 'e' && t[i] != 'E') return m;
    norm += 'e';
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) norm += t[i++];
    std::string_view exp = t.substr(i);
    if (!AllOf(exp, IsDec)) return m;
    if (exp.empty()) {
      m.lenient = true;
      return m;
    }
    std::size_t sig = exp.find_first_not_of('0');
    if (sig != std::string_view::npos && exp.size() - sig >= 4) m.lenient = true;
    norm.append(exp);
  }
  m.wellFormed = true;
  const char* first = norm.data() + (norm[0] == '+' ? 1 : 0);
  auto r = std::from_chars(first, norm.data() + norm.size(), m.value);
  if (r.ec == std::errc::result_out_of_range) m.lenient = true;  // beyond long double
  return m;
}

void CheckStartReader(std::string_view text, char sep) {
  StartValue got = ParseStart(text, sep);
  StartModel want = ModelStart(text, sep);
  if (!want.wellFormed) {
    CHECK(want.lenient || got.kind == StartValue::Bad);
    return;
  }
  if (want.lenient) {
    if (got.kind == StartValue::Ok) CHECK(std::isfinite(got.value));
    return;
  }
  long double mag = std::fabs(want.value);
  if (mag > static_cast<long double>(DBL_MAX) * (1 + 2.3e-16L)) {
    CHECK(got.kind == StartValue::OutOfRange);
    return;
  }
  if (mag < static_cast<long double>(DBL_MAX)) CHECK(got.kind == StartValue::Ok);
  if (got.kind != StartValue::Ok) return;
  // Within the double's own rounding (subnormals and the long double detour allowed for).
  long double err = std::fabs(static_cast<long double>(got.value) - want.value);
  CHECK(err <= mag * 2.3e-16L || err <= static_cast<long double>(DBL_MIN));
}

// Fixed form "-?D(sep D+)?" or exponent form "-?D(sep D+)?E-?D+" with at most 15 significant
// digits (17 next to the largest double), no trailing zeros in the fraction.
void CheckStartWriter(double v, char sep) {
  std::string s = FormatStart(v, sep);
  if (!std::isfinite(v)) return;
  if (v == 0) {
    CHECK(s == "0");
    return;
  }
  std::string_view t = s;
  if (t[0] == '-') {
    CHECK(v < 0);
    t.remove_prefix(1);
  } else {
    CHECK(v > 0);
  }
  std::size_t ePos = t.find('E');
  std::string_view mant = t.substr(0, ePos);
  std::size_t sepPos = mant.find(sep);
  std::string_view whole = mant.substr(0, sepPos);
  CHECK(!whole.empty() && AllOf(whole, IsDec));
  std::string digits(whole);
  if (sepPos != std::string_view::npos) {
    std::string_view frac = mant.substr(sepPos + 1);
    CHECK(!frac.empty() && AllOf(frac, IsDec) && frac.back() != '0');
    digits += frac;
  }
  std::size_t sigStart = digits.find_first_not_of('0');
  CHECK(sigStart != std::string::npos);
  std::size_t sigEnd = digits.find_last_not_of('0');
  double mag = std::fabs(v);
  CHECK(sigEnd - sigStart + 1 <= (mag >= 1.797693134862315e308 ? 17u : 15u));
  if (ePos != std::string_view::npos) {
    CHECK(whole.size() == 1 && whole[0] != '0');
    std::string_view exp = t.substr(ePos + 1);
    if (!exp.empty() && exp[0] == '-') exp.remove_prefix(1);
    CHECK(!exp.empty() && AllOf(exp, IsDec) && exp[0] != '0');
    CHECK(!(mag >= 1.0001e-4 && mag < 9.9999e14));
  } else {
    CHECK(whole.size() == 1 || whole[0] != '0');
    CHECK(!(mag < 0.9999e-4 || mag >= 1.0001e15));
  }
  // Read back within 15 significant digits (subnormals have fewer than 15 to give); the largest
  // doubles are written with 17 so that they stay within the double range.
  if (mag < DBL_MIN) return;
  StartValue back = ParseStart(s, sep);
  CHECK(back.kind == StartValue::Ok);
  // With 10^e <= mag < 10^(e+1), the written decimal w is v rounded at its 15th significant
  // digit, so |w - v| <= u = 0.5 * 10^(e-14) (a tie, as 1.000030517578125, reaches u); reading w
  // back rounds once more to the nearest double, by at most half an ulp of w <= |w| * 2^-53.
  // Hence |back - v| <= u + (mag + u) * 2^-53.
  int e = static_cast<int>(std::floor(std::log10(static_cast<long double>(mag))));
  if (std::pow(10.0L, e) > mag) --e;
  if (std::pow(10.0L, e + 1) <= mag) ++e;
  const long double u = 0.5L * std::pow(10.0L, e - 14);
  const long double bound = u + (mag + u) * std::ldexp(1.0L, -53);
  CHECK(std::fabs(static_cast<long double>(back.value) - v) <= bound);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // First byte: the locale's decimal separator; the rest is the value text.
  const char sep = (data[0] & 1) ? ',' : '.';
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

  auto integer = ParseInteger(text);
  CHECK(integer == ModelInteger(text));
  auto boolean = ParseBoolean(text);
  CHECK(boolean.has_value() == integer.has_value());
  if (integer) CHECK(*boolean == (*integer != 0));

  CheckStartReader(text, sep);
  StartValue start = ParseStart(text, sep);
  if (start.kind == StartValue::Ok) CheckStartWriter(start.value, sep);
  // The text's first eight bytes as a double: the writer on every bit pattern.
  if (text.size() >= 8) {
    double raw;
    std::memcpy(&raw, text.data(), sizeof raw);
    CheckStartWriter(raw, sep);
  }
  return 0;
}
