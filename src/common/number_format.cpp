#include "common/number_format.h"

#include "common/app_error.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

// A finite non-zero value as sign, significant digits (no leading zeros) and the decimal
// exponent of the first digit: value = 0.d1d2d3... × 10^(exponent + 1).
struct Decimal {
  bool negative = false;
  std::string digits; // "" means zero
  int exponent = 0;   // power of ten of the first digit
};

// Reads to_chars' scientific form ("-1.2345e-07") into `d`.
void readScientific(const char *first, const char *last, Decimal &d) {
  d = Decimal();
  const char *p = first;
  if (p != last && *p == '-') {
    d.negative = true;
    ++p;
  }
  for (; p != last && *p != 'e'; ++p)
    if (*p != '.')
      d.digits.push_back(*p);
  if (p != last)
    std::from_chars(*(p + 1) == '+' ? p + 2 : p + 1, last, d.exponent);
  while (!d.digits.empty() && d.digits.back() == '0')
    d.digits.pop_back();
  if (d.digits.empty())
    d.negative = false;
}

// The value rounded to 15 significant digits (the binary value's exact decimal expansion rounded
// to nearest, ties to even), trailing zeros dropped.
Decimal toDecimal15(double value) {
  Decimal d;
  if (value == 0)
    return d;
  char buf[48];
  // The shortest digits that read back as the value: when there are at most 15 of them they are
  // the 15-digit rounding too, because a normal double's half step is below half a unit in the
  // 15th digit. Subnormals have wider steps and always take the rounding below.
  if (std::fabs(value) >= std::numeric_limits<double>::min()) {
    const auto shortest =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    readScientific(buf, shortest.ptr, d);
    if (d.digits.size() <= 15)
      return d;
  }
  const auto rounded =
      std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
  readScientific(buf, rounded.ptr, d);
  return d;
}

// Rounds half away from zero to `decimals` places after the point, on the digits themselves.
Decimal roundToDecimals(Decimal d, int decimals) {
  if (d.digits.empty())
    return d;
  // Number of digits kept: those whose place is at or above 10^-decimals.
  const long keep = static_cast<long>(d.exponent) + 1 + decimals;
  if (keep >= static_cast<long>(d.digits.size()))
    return d;
  if (keep < 0) {
    d.digits.clear();
    d.negative = false;
    return d;
  }
  const bool roundUp = d.digits[static_cast<size_t>(keep)] >= '5';
  d.digits.resize(static_cast<size_t>(keep));
  if (roundUp) {
    long i = keep - 1;
    for (; i >= 0; --i) {
      if (d.digits[static_cast<size_t>(i)] == '9') {
        d.digits[static_cast<size_t>(i)] = '0';
      } else {
        ++d.digits[static_cast<size_t>(i)];
        break;
      }
    }
    if (i < 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.exponent;
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0')
    d.digits.pop_back();
  if (d.digits.empty())
    d.negative = false;
  return d;
}

// Fixed notation with at least `minDecimals` and at most `maxDecimals` decimals (digits beyond
// the stored ones are zeros).
std::string fixedText(const Decimal &d, int minDecimals) {
  std::string intPart;
  std::string fracPart;
  if (d.digits.empty()) {
    intPart = "0";
  } else if (d.exponent < 0) {
    intPart = "0";
    fracPart.assign(static_cast<size_t>(-d.exponent - 1), '0');
    fracPart += d.digits;
  } else {
    const size_t intDigits = static_cast<size_t>(d.exponent) + 1;
    if (d.digits.size() <= intDigits) {
      intPart = d.digits + std::string(intDigits - d.digits.size(), '0');
    } else {
      intPart = d.digits.substr(0, intDigits);
      fracPart = d.digits.substr(intDigits);
    }
  }
  if (static_cast<int>(fracPart.size()) < minDecimals)
    fracPart.append(static_cast<size_t>(minDecimals) - fracPart.size(), '0');
  std::string out = d.negative ? "-" : "";
  out += intPart;
  if (!fracPart.empty()) {
    out += '.';
    out += fracPart;
  }
  return out;
}

QString nonFiniteText(double value) {
  if (std::isnan(value))
    return QStringLiteral("NAN");
  return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

} // namespace

QString formatGeneral(double value) {
  if (!std::isfinite(value))
    return nonFiniteText(value);
  const Decimal d = toDecimal15(value);
  if (d.digits.empty())
    return QStringLiteral("0");
  if (d.exponent >= -5 && d.exponent < 15)
    return QString::fromLatin1(fixedText(d, 0));
  std::string out = d.negative ? "-" : "";
  out += d.digits[0];
  if (d.digits.size() > 1) {
    out += '.';
    out += d.digits.substr(1);
  }
  out += 'E';
  out += std::to_string(d.exponent);
  return QString::fromLatin1(out);
}

int countSignificantChars(const QString &text) {
  for (int i = 0; i < text.size(); ++i)
    if (text[i] != u'0' && text[i] != u'.')
      return static_cast<int>(text.size()) - i;
  return 0;
}

QString formatSignificant(int decimals, int minimumSignificant, double value) {
  if (value == 0)
    return QStringLiteral("0");
  if (!std::isfinite(value))
    return nonFiniteText(value);
  // The 15-digit form drops the representation noise of the binary value.
  const Decimal source = toDecimal15(value);
  int d = std::max(0, std::min(decimals, 255));
  QString text;
  for (;;) {
    text = QString::fromLatin1(fixedText(roundToDecimals(source, d), d));
    if (countSignificantChars(text) >= minimumSignificant || d >= 255)
      return text;
    ++d;
  }
}

double roundSignificant(int decimals, int minimumSignificant, double value) {
  double result = 0;
  parseNumber(formatSignificant(decimals, minimumSignificant, value), result);
  return result;
}

QString formatUpToFiveDecimals(double value) {
  if (!std::isfinite(value))
    return nonFiniteText(value);
  const Decimal d = roundToDecimals(toDecimal15(value), 5);
  return QString::fromLatin1(fixedText(d, 0));
}

QString formatPlainDecimal(double value) {
  if (!std::isfinite(value))
    return nonFiniteText(value);
  if (value == 0)
    return QStringLiteral("0");
  // Shortest round-trip digits in scientific form, e.g. "1.2345e-07".
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  if (ec != std::errc())
    return formatGeneral(value);
  Decimal d;
  readScientific(buf, end, d);
  return QString::fromLatin1(fixedText(d, 0));
}

bool parseNumber(const QString &text, double &value) {
  const QString t = text.trimmed();
  if (t.isEmpty() || t.size() > 400)
    return false;
  // Only the plain decimal grammar: [sign] digits [. digits] [e [sign] digits].
  std::string s;
  s.reserve(static_cast<size_t>(t.size()));
  int i = 0;
  const int n = static_cast<int>(t.size());
  auto ch = [&](int k) { return k < n ? t[k].unicode() : 0; };
  if (ch(i) == '+' || ch(i) == '-')
    s.push_back(static_cast<char>(ch(i++)));
  int mantissaDigits = 0;
  while (ch(i) >= '0' && ch(i) <= '9') {
    s.push_back(static_cast<char>(ch(i++)));
    ++mantissaDigits;
  }
  if (ch(i) == '.') {
    s.push_back('.');
    ++i;
    while (ch(i) >= '0' && ch(i) <= '9') {
      s.push_back(static_cast<char>(ch(i++)));
      ++mantissaDigits;
    }
  }
  if (mantissaDigits == 0)
    return false;
  if (ch(i) == 'e' || ch(i) == 'E') {
    s.push_back('e');
    ++i;
    if (ch(i) == '+' || ch(i) == '-')
      s.push_back(static_cast<char>(ch(i++)));
    int expDigits = 0;
    while (ch(i) >= '0' && ch(i) <= '9') {
      s.push_back(static_cast<char>(ch(i++)));
      ++expDigits;
    }
    if (expDigits == 0)
      return false;
  }
  if (i != n)
    return false;
  const char *first = s.data();
  if (*first == '+')
    ++first;
  double v = 0;
  const auto [ptr, ec] = std::from_chars(first, s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v))
    return false;
  value = v;
  return true;
}

double requireNumber(const QString &text) {
  double value = 0;
  if (!parseNumber(text, value))
    throw AppError(QStringLiteral("“%1”不是有效的数值").arg(text));
  return value;
}

QString padToWidth(const QString &text, int width, QChar fill, const TextWidthMeasurer &measure) {
  QString out = text;
  if (!measure)
    return out;
  // A fill character of no width would never reach the width.
  if (measure(QString(fill)) <= 0)
    return out;
  while (measure(out) < width)
    out += fill;
  return out;
}

int terminalTextWidth(const QString &text) {
  int columns = 0;
  for (QChar c : text)
    columns += c.unicode() < 0x1100 ? 1 : 2;
  return columns * 6;
}
