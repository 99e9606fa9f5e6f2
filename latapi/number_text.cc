#include "latapi/number_text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <span>
#include <vector>

namespace lat {
namespace {

constexpr uint32_t kChunk = 1000000000;  // nine decimal digits

// Unsigned integer of any size, 32-bit limbs, least significant first. Extended reals reach
// 2^16384 and 2^-16445, far beyond any built-in type.
class BigUnsigned {
 public:
  explicit BigUnsigned(uint64_t v)
      : limbs_{static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32)} {
    Trim();
  }

  void Multiply(uint32_t m) {
    uint64_t carry = 0;
    for (uint32_t& limb : limbs_) {
      carry += uint64_t{limb} * m;
      limb = static_cast<uint32_t>(carry);
      carry >>= 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<uint32_t>(carry));
  }

  void MultiplyByPowerOfTen(int32_t n) {
    for (; n >= 9; n -= 9) Multiply(kChunk);
    for (; n > 0; --n) Multiply(10);
  }

  void ShiftLeft(int32_t bits) {
    if (limbs_.empty()) return;
    limbs_.insert(limbs_.begin(), static_cast<size_t>(bits / 32), 0);
    const int32_t rest = bits % 32;
    if (rest == 0) return;
    uint32_t carry = 0;
    for (uint32_t& limb : limbs_) {
      const uint32_t next = limb >> (32 - rest);
      limb = (limb << rest) | carry;
      carry = next;
    }
    if (carry != 0) limbs_.push_back(carry);
  }

  // Divides by 2^bits; when rounded, a remainder of at least half rounds up.
  void ShiftRight(int32_t bits, bool rounded) {
    const bool half = rounded && Bit(bits - 1);
    const auto whole = static_cast<size_t>(bits / 32);
    limbs_.erase(limbs_.begin(),
                 limbs_.begin() + static_cast<std::ptrdiff_t>(std::min(whole, limbs_.size())));
    const int32_t rest = bits % 32;
    if (rest != 0) {
      for (size_t i = 0; i < limbs_.size(); ++i) {
        const uint32_t high = i + 1 < limbs_.size() ? limbs_[i + 1] << (32 - rest) : 0;
        limbs_[i] = (limbs_[i] >> rest) | high;
      }
    }
    Trim();
    if (half) AddOne();
  }

  // Decimal digits, without leading zeros ("0" for zero). Consumes the value.
  Text TakeDecimal() {
    std::vector<uint32_t> chunks;
    while (!limbs_.empty()) chunks.push_back(Divide(kChunk));
    if (chunks.empty()) return "0";
    Text out = Dec(chunks.back());
    char buf[16];
    for (auto it = chunks.rbegin() + 1; it != chunks.rend(); ++it) {
      std::snprintf(buf, sizeof buf, "%09u", *it);
      out += buf;
    }
    return out;
  }

 private:
  bool Bit(int32_t n) const {
    const auto limb = static_cast<size_t>(n / 32);
    return n >= 0 && limb < limbs_.size() && ((limbs_[limb] >> (n % 32)) & 1) != 0;
  }

  void AddOne() {
    for (uint32_t& limb : limbs_) {
      if (++limb != 0) return;
    }
    limbs_.push_back(1);
  }

  uint32_t Divide(uint32_t d) {
    uint64_t rest = 0;
    for (auto it = limbs_.rbegin(); it != limbs_.rend(); ++it) {
      rest = (rest << 32) | *it;
      *it = static_cast<uint32_t>(rest / d);
      rest %= d;
    }
    Trim();
    return static_cast<uint32_t>(rest);
  }

  void Trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }

  std::vector<uint32_t> limbs_;
};

using Wide = unsigned __int128;

constexpr int32_t kWideChunkDigits = 19;
constexpr uint64_t kWideChunk = 10000000000000000000u;  // 10^19, below 2^64
constexpr size_t kMaxWideDigits = 40;                   // 2^128 has 39

uint64_t PowerOfTen(int32_t n) {
  uint64_t power = 1;
  for (; n > 0; --n) power *= 10;
  return power;
}

// |value| x 10^digits in 128 bits, rounded or cut off as BigUnsigned does it; false when it
// does not fit. Most values of a table are small enough, and this needs no allocation.
bool ScaledInWide(const RealValue& value, int32_t digits, bool rounded, Wide* result) {
  if (digits > kWideChunkDigits) return false;  // the product fits below 2^128
  Wide n = Wide{value.Significand} * PowerOfTen(digits);
  if (value.Exponent >= 0) {
    if (value.Exponent >= 128 || (value.Exponent > 0 && (n >> (128 - value.Exponent)) != 0)) {
      return false;
    }
    *result = n << value.Exponent;
    return true;
  }
  const int32_t shift = -value.Exponent;
  if (shift >= 128) return false;
  const bool half = rounded && ((n >> (shift - 1)) & 1) != 0;
  *result = (n >> shift) + (half ? 1 : 0);
  return true;
}

// Writes the decimal digits of n right to left, ending at end, with leading zeros to at least
// min_digits of them; returns where they start. A division of 128 bits only above 2^64.
char* WriteDigits(Wide n, size_t min_digits, char* end) {
  char* start = end;
  for (; n > UINT64_MAX; n /= kWideChunk) {
    auto chunk = static_cast<uint64_t>(n % kWideChunk);
    for (int32_t i = 0; i < kWideChunkDigits; ++i, chunk /= 10) {
      *--start = static_cast<char>('0' + chunk % 10);
    }
  }
  auto low = static_cast<uint64_t>(n);
  do {
    *--start = static_cast<char>('0' + low % 10);
    low /= 10;
  } while (low != 0);
  while (static_cast<size_t>(end - start) < min_digits) *--start = '0';
  return start;
}

// The digits of |value| x 10^digits as an integer, rounded or cut off, with leading zeros to at
// least digits + 1 of them.
Text ScaledDigits(const RealValue& value, int32_t digits, bool rounded) {
  Wide wide = 0;
  Text out;
  if (ScaledInWide(value, digits, rounded, &wide)) {
    char text[kMaxWideDigits];
    out.assign(WriteDigits(wide, 1, std::end(text)), std::end(text));
  } else {
    BigUnsigned n(value.Significand);
    n.MultiplyByPowerOfTen(digits);
    if (value.Exponent >= 0) {
      n.ShiftLeft(value.Exponent);
    } else {
      n.ShiftRight(-value.Exponent, rounded);
    }
    out = n.TakeDecimal();
  }
  if (out.size() <= static_cast<size_t>(digits)) {
    out.insert(0, static_cast<size_t>(digits) + 1 - out.size(), '0');
  }
  return out;
}

// ScaledDigits rounded at `exact` decimals, of which only the first 255 can ever be seen: a
// tiny extended real asks for some 16,000, which takes long enough to stall a paint. Rounding
// that far right reaches back into the first 255 only through a run of nines, so the rest is
// worked out only when a run of nines follows them. *cut: the decimals left out at the end.
Text RoundedDigits(const RealValue& value, int32_t exact, int32_t* cut) {
  constexpr int32_t kGuard = 20;
  constexpr auto kShown = static_cast<int32_t>(kMaxValueText);
  *cut = 0;
  if (exact > kShown + kGuard) {
    Text digits = ScaledDigits(value, kShown + kGuard, false);
    if (digits.find_first_not_of('9', digits.size() - kGuard) != Text::npos) {
      digits.resize(digits.size() - kGuard);
      *cut = exact - kShown;
      return digits;
    }
  }
  return ScaledDigits(value, exact, true);
}

// The magnitude with its point; `missing` receives the trailing zeros left out beyond the
// 255 characters anyone can see.
Text FixedMagnitude(const RealValue& value, int32_t decimals, size_t* missing) {
  // A binary fraction of k bits has exactly k decimal digits; any further ones are zeros.
  const int32_t exact = std::min(decimals, std::max(0, -value.Exponent));
  int32_t cut = 0;
  Text digits = RoundedDigits(value, exact, &cut);
  if (decimals == 0) return digits;
  digits.insert(digits.size() - static_cast<size_t>(exact - cut), 1, '.');
  // Past a cut the text is full: the zeros would not be seen either.
  const auto zeros = static_cast<size_t>(decimals - exact);
  const size_t shown = cut == 0 ? std::min(zeros, kMaxValueText) : 0;
  digits.append(shown, '0');
  *missing = static_cast<size_t>(cut) + zeros - shown;
  return digits;
}

// The text of a finite value in one piece when its digits fit in 128 bits and its decimals in
// the buffer, the common case of a table's reals; false otherwise.
bool WideBody(const RealValue& value, uint16_t decimals, std::span<char> buffer,
              std::string_view* body) {
  constexpr uint16_t kMaxWideDecimals = 40;
  const int32_t exact = std::min<int32_t>(decimals, std::max(0, -value.Exponent));
  Wide scaled = 0;
  if (value.Class != RealValue::kFinite || decimals > kMaxWideDecimals ||
      buffer.size() < kMaxWideDecimals + kMaxWideDigits + 2 ||
      !ScaledInWide(value, exact, true, &scaled)) {
    return false;
  }
  char* end = buffer.data() + buffer.size();
  char* zeros = end - (decimals - exact);
  std::fill(zeros, end, '0');
  char* start = WriteDigits(scaled, static_cast<size_t>(exact) + 1, zeros);
  if (decimals > 0) {
    const auto whole = static_cast<size_t>(zeros - start - exact);
    std::memmove(start - 1, start, whole);
    --start;
    start[whole] = '.';
  }
  if (value.Negative && value.Significand != 0) *--start = '-';
  *body = std::string_view(start, static_cast<size_t>(end - start));
  return true;
}

// Blanks on the left to width, counting the characters left out, then the body, at out; cut
// to 255. Returns the end.
char* WritePadded(std::string_view body, size_t missing, uint16_t width, char* out) {
  const size_t length = body.size() + missing;
  const size_t pad = width > length ? std::min<size_t>(width - length, kMaxValueText) : 0;
  std::memset(out, ' ', pad);
  const std::string_view shown = body.substr(0, kMaxValueText - pad);
  std::memcpy(out + pad, shown.data(), shown.size());
  return out + pad + shown.size();
}

}  // namespace

char* WriteFixedPointText(const RealValue& value, uint16_t decimals, uint16_t width, char* out) {
  char buffer[96];
  std::string_view wide;
  if (WideBody(value, decimals, buffer, &wide)) return WritePadded(wide, 0, width, out);
  Text body;
  size_t missing = 0;
  if (value.Class == RealValue::kNaN) {
    body = "NaN";
  } else {
    const bool minus =
        value.Negative && (value.Class == RealValue::kInfinite || value.Significand != 0);
    body = minus ? "-" : "";
    body += value.Class == RealValue::kInfinite ? "Inf" : FixedMagnitude(value, decimals, &missing);
  }
  return WritePadded(body, missing, width, out);
}

void AppendFixedPointText(const RealValue& value, uint16_t decimals, uint16_t width, Text* out) {
  char text[kMaxValueText];
  out->append(text, WriteFixedPointText(value, decimals, width, text));
}

Text FixedPointText(const RealValue& value, uint16_t decimals, uint16_t width) {
  Text text;
  AppendFixedPointText(value, decimals, width, &text);
  return text;
}

}  // namespace lat
