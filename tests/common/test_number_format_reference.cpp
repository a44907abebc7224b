// The number texts against the first implementation, which took its digits from
// snprintf("%.14e"). The fast path must print every value byte for byte as that one did: the
// calculation texts, the workbooks and the sheets of earlier versions are compared with new ones.
#include "common/number_format.h"
#include "test_registry.h"

#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace reference {

struct Decimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

Decimal toDecimal(double value, int significant) {
  Decimal d;
  if (value == 0)
    return d;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", significant - 1, value);
  const char *p = buf;
  if (*p == '-') {
    d.negative = true;
    ++p;
  }
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9')
      d.digits.push_back(*p);
  d.exponent = (*p == 'e') ? std::atoi(p + 1) : 0;
  while (!d.digits.empty() && d.digits.back() == '0')
    d.digits.pop_back();
  if (d.digits.empty())
    d.negative = false;
  return d;
}

Decimal roundToDecimals(Decimal d, int decimals) {
  if (d.digits.empty())
    return d;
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

QString formatGeneral(double value) {
  if (!std::isfinite(value))
    return nonFiniteText(value);
  const Decimal d = toDecimal(value, 15);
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

QString formatSignificant(int decimals, int minimumSignificant, double value) {
  if (value == 0)
    return QStringLiteral("0");
  if (!std::isfinite(value))
    return nonFiniteText(value);
  const Decimal source = toDecimal(value, 15);
  int d = std::max(0, std::min(decimals, 255));
  QString text;
  for (;;) {
    text = QString::fromLatin1(fixedText(roundToDecimals(source, d), d));
    if (countSignificantChars(text) >= minimumSignificant || d >= 255)
      return text;
    ++d;
  }
}

QString formatUpToFiveDecimals(double value) {
  if (!std::isfinite(value))
    return nonFiniteText(value);
  return QString::fromLatin1(fixedText(roundToDecimals(toDecimal(value, 15), 5), 0));
}

} // namespace reference

namespace {

// Values of every kind the program meets and the ones where digit rounding is delicate.
std::vector<double> sampleValues(QRandomGenerator &random, int count) {
  std::vector<double> values = {0.0,
                                -0.0,
                                5e-324,
                                -5e-324,
                                2.2250738585072014e-308,
                                2.2250738585072009e-308,
                                1.7976931348623157e308,
                                1234567890123455.0,
                                1234567890123465.0,
                                999999999999999.5,
                                0.1 + 0.2,
                                2.5415,
                                9.9999999999999999,
                                std::nan(""),
                                INFINITY,
                                -INFINITY};
  for (int i = 0; i < count; ++i) {
    double v = 0;
    switch (i % 6) {
    case 0: // any bit pattern: subnormals, huge and tiny exponents
      v = std::bit_cast<double>(random.generate64());
      break;
    case 1: // a measured quantity with a few decimals, as typed into a field
      v = double(random.bounded(2000000)) / std::pow(10.0, random.bounded(7));
      break;
    case 2: // an intermediate result: full binary precision in the working range
      v = random.generateDouble() * std::pow(10.0, random.bounded(-6, 9));
      break;
    case 3: // a tie on the 15th or 16th digit and its neighbours
      v = double(random.bounded(1000000000000000LL, 9999999999999999LL) / 10 * 10 + 5) *
          std::pow(10.0, random.bounded(-20, 2));
      break;
    case 4: // just below and above a round decimal
      v = std::nextafter(double(random.bounded(1, 100000)) / 1000.0,
                         random.bounded(2) ? INFINITY : -INFINITY);
      break;
    default: // sums that carry representation noise
      v = double(random.bounded(1, 1000)) * 0.1 + double(random.bounded(1, 1000)) * 0.01;
      break;
    }
    if (std::isfinite(v) && random.bounded(3) == 0)
      v = -v;
    values.push_back(v);
  }
  return values;
}

} // namespace

class TestNumberFormatReference : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void sameTextsAsTheFirstImplementation() {
    const quint32 seed = 20261217;
    QRandomGenerator random(seed);
    const std::vector<double> values = sampleValues(random, 120000);
    int checked = 0;
    for (const double v : values) {
      const auto where = [&] {
        return QStringLiteral("value %1 (seed %2)").arg(v, 0, 'g', 17).arg(seed);
      };
      QVERIFY2(formatGeneral(v) == reference::formatGeneral(v), qPrintable(where()));
      QVERIFY2(formatUpToFiveDecimals(v) == reference::formatUpToFiveDecimals(v),
               qPrintable(where()));
      // Far outside the working range the texts run to hundreds of digits; the digits come from
      // the same 15-digit form that formatGeneral has already compared.
      if (std::isfinite(v) && v != 0 && (std::fabs(v) > 1e30 || std::fabs(v) < 1e-30))
        continue;
      for (const auto &[decimals, minimum] :
           {std::pair{0, 2}, std::pair{1, 1}, std::pair{2, 2}, std::pair{3, 2}, std::pair{4, 3},
            std::pair{random.bounded(0, 9), random.bounded(0, 7)}}) {
        const QString got = formatSignificant(decimals, minimum, v);
        const QString want = reference::formatSignificant(decimals, minimum, v);
        QVERIFY2(got == want, qPrintable(QStringLiteral("%1, formatSignificant(%2,%3): %4, was %5")
                                             .arg(where())
                                             .arg(decimals)
                                             .arg(minimum)
                                             .arg(got, want)));
        ++checked;
      }
    }
    QVERIFY(checked > 500000);
  }
};

LINSUAN_TEST(TestNumberFormatReference)
#include "test_number_format_reference.moc"
