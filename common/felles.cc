#include "common/felles.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace lat {
namespace {

// Days between 1 January 1970 and 30 December 1899.
constexpr int64_t kUnixEpochSerial = 25569;
constexpr double kMinSerial = -693593.0;  // 1 January 0001
constexpr double kMaxSerial = 2958466.0;  // 1 January 10000, exclusive

std::function<DateTime()>& ClockHook() {
  static std::function<DateTime()> hook;
  return hook;
}

// Days since 1 January 1970 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int* y, int* m, int* d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (*m <= 2));
}

Text TwoDigits(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v % 100);
  return buf;
}

}  // namespace

Text OemToWindows(std::string_view text) {
  Text out(text);
  for (char& ch : out) {
    switch (static_cast<unsigned char>(ch)) {
      case 0x86:
        ch = '\xE5';
        break;
      case 0x8F:
        ch = '\xC5';
        break;
      case 0x91:
        ch = '\xE6';
        break;
      case 0x92:
        ch = '\xC6';
        break;
      case 0x9B:
        ch = '\xF8';
        break;
      case 0x9D:
        ch = '\xD8';
        break;
      case 0xF8:
        ch = '\xB0';
        break;
      default:
        break;
    }
  }
  return out;
}

Text PackedDateText(uint32_t value) {
  if (value == 0) return Cut(ShortDateText(Now()), 12);
  auto part = [](uint32_t byte) {
    Text digits = Dec(byte);
    if (digits.size() > 2) digits.resize(2);
    if (digits.size() == 1) digits.insert(digits.begin(), '0');
    return digits;
  };
  return part(value & 0xFF) + "." + part((value >> 8) & 0xFF) + "." + part(value >> 24);
}

DateTime Now() {
  if (ClockHook()) return ClockHook()();
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return EncodeDateTime({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                         local.tm_min, local.tm_sec});
}

void SetClockForTesting(std::function<DateTime()> clock) {
  ClockHook() = std::move(clock);
}

DateTime EncodeDateTime(const CivilTime& t) {
  const int64_t days =
      DaysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) +
      kUnixEpochSerial;
  const double time = (t.hour * 3600.0 + t.minute * 60.0 + t.second) / 86400.0;
  // Before 30 December 1899 the fraction still counts forward from midnight.
  return days >= 0 ? static_cast<double>(days) + time : static_cast<double>(days) - time;
}

std::optional<CivilTime> DecodeDateTime(DateTime value) {
  if (!std::isfinite(value) || value < kMinSerial || value >= kMaxSerial) return std::nullopt;
  const double whole = std::trunc(value);
  // Round to the second, half away from zero, so that 0.99999999 of a day does not print as
  // 23:59:59 of noise. part is below 86400, so part - seconds is exact.
  const double part = std::fabs(value - whole) * 86400.0;
  auto seconds = static_cast<int64_t>(part);
  if (part - static_cast<double>(seconds) >= 0.5) ++seconds;
  int64_t days = static_cast<int64_t>(whole);
  if (seconds >= 86400) {
    seconds -= 86400;
    days += value >= 0 ? 1 : -1;
  }
  CivilTime t{};
  CivilFromDays(days - kUnixEpochSerial, &t.year, &t.month, &t.day);
  if (t.year < 1 || t.year > 9999) return std::nullopt;
  t.hour = static_cast<int>(seconds / 3600);
  t.minute = static_cast<int>(seconds / 60 % 60);
  t.second = static_cast<int>(seconds % 60);
  return t;
}

std::optional<CivilTime> DecodeDate(DateTime value) {
  if (!std::isfinite(value) || value < kMinSerial || value >= kMaxSerial) return std::nullopt;
  CivilTime t{};
  CivilFromDays(static_cast<int64_t>(std::trunc(value)) - kUnixEpochSerial, &t.year, &t.month,
                &t.day);
  if (t.year < 1 || t.year > 9999) return std::nullopt;
  return t;
}

Text ShortDateText(DateTime value) {
  auto t = DecodeDateTime(value);
  if (!t) return {};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", t->day, t->month, t->year);
  return buf;
}

Text LongTimeText(DateTime value) {
  auto t = DecodeDateTime(value);
  if (!t) return {};
  return TwoDigits(t->hour) + ":" + TwoDigits(t->minute) + ":" + TwoDigits(t->second);
}

Text DateTimeText(DateTime value) {
  auto t = DecodeDateTime(value);
  if (!t) return {};
  if (t->hour == 0 && t->minute == 0 && t->second == 0) return ShortDateText(value);
  return ShortDateText(value) + " " + LongTimeText(value);
}

Text StampText(DateTime value) {
  return ShortDateText(value) + " " + LongTimeText(value);
}

}  // namespace lat
