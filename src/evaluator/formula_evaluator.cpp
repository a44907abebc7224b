#include "evaluator/formula_evaluator.h"

#include "common/app_error.h"

#include <charconv>
#include <cmath>

namespace {

class ValueStack {
public:
  void push(double v) { m_values.push_back(v); }
  double pop() {
    if (m_values.empty())
      throw AppError(EvaluatorMessages::Unbalanced);
    const double v = m_values.back();
    m_values.pop_back();
    return v;
  }

private:
  std::vector<double> m_values;
};

[[noreturn]] void fault(const QString &message) {
  throw AppError(message);
}

// A result that left the finite range although its operands were finite is an overflow.
double checked(double result) {
  if (std::isnan(result))
    fault(EvaluatorMessages::InvalidOperation);
  if (std::isinf(result))
    fault(EvaluatorMessages::Overflow);
  return result;
}

double power(double base, double exponent) {
  if (exponent == 0)
    return 1;
  if (base < 0 && exponent != std::trunc(exponent))
    fault(EvaluatorMessages::InvalidOperation);
  if (base == 0 && exponent < 0)
    fault(EvaluatorMessages::DivisionByZero);
  return checked(std::pow(base, exponent));
}

double logarithm(double base, double x) {
  if (!(x > 0) || !(base > 0))
    fault(EvaluatorMessages::InvalidOperation);
  const double lnBase = std::log(base);
  if (lnBase == 0)
    fault(EvaluatorMessages::DivisionByZero);
  return checked(std::log(x) / lnBase);
}

// Power of ten of the first significant digit of a plain decimal literal (digits, point, E,
// digits).
long decimalMagnitude(const char *first, const char *last) {
  long magnitude = 0;
  long exponent = 0;
  bool seenNonZero = false;
  bool afterPoint = false;
  long intDigits = 0;
  const char *p = first;
  for (; p < last && *p != 'e' && *p != 'E'; ++p) {
    if (*p == '.') {
      afterPoint = true;
      continue;
    }
    if (!afterPoint) {
      if (seenNonZero || *p != '0') {
        seenNonZero = true;
        ++intDigits;
      }
    } else if (!seenNonZero) {
      --magnitude;
      if (*p != '0')
        seenNonZero = true;
    }
  }
  if (intDigits > 0)
    magnitude = intDigits - 1;
  if (p < last)
    for (++p; p < last && exponent < 100000; ++p)
      exponent = exponent * 10 + (*p - '0');
  return magnitude + exponent;
}

} // namespace

TFormula::TFormula() {
  ConstValue.insert(QStringLiteral("∏"), 3.1415926);
  ConstValue.insert(QStringLiteral("e"), 2.71828);
}

TFormula::~TFormula() = default;

double TFormula::Calc(const QString &AFormulaStr) const {
  if (AFormulaStr.isEmpty())
    throw AppError(EvaluatorMessages::InvalidExpression);
  // Only a sign in the very first position is unary: -2^2 is read as 0-2^2.
  QString text;
  const bool leadingSign = AFormulaStr[0] == u'+' || AFormulaStr[0] == u'-';
  const bool hasSpace = AFormulaStr.contains(u' ');
  if (leadingSign || hasSpace) {
    text.reserve(AFormulaStr.size() + 1);
    if (leadingSign)
      text += u'0';
    for (QChar c : AFormulaStr)
      if (c != u' ')
        text += c;
  }
  // Spaces are skipped inside tokens too, so they are removed before tokens are cut out.
  const QStringView expression =
      (leadingSign || hasSpace) ? QStringView(text) : QStringView(AFormulaStr);
  try {
    Postfix postfix;
    ToPostfix(postfix, expression);
    return CalcPostfix(postfix);
  } catch (const AppError &e) {
    throw AppError(Messages::ErrorPrefix + e.message());
  }
}

namespace {
// Operator tokens in the postfix list are views of this text.
const QString &operatorChars() {
  static const QString chars = QStringLiteral("()*+-/^g");
  return chars;
}
QStringView operatorToken(QChar op) {
  const QString &chars = operatorChars();
  return QStringView(chars).mid(chars.indexOf(op), 1);
}
} // namespace

void TFormula::ToPostfix(Postfix &output, QStringView expression) const {
  std::vector<QChar> ops;
  qsizetype tokenStart = -1;
  const auto flush = [&](qsizetype end) {
    if (tokenStart >= 0) {
      output.push_back(expression.mid(tokenStart, end - tokenStart));
      tokenStart = -1;
    }
  };
  for (qsizetype i = 0; i < expression.size(); ++i) {
    const QChar c = expression[i];
    if (IsOperandChar(c)) {
      if (tokenStart < 0)
        tokenStart = i;
      continue;
    }
    flush(i);
    if (c == u'(') {
      ops.push_back(c);
    } else if (c == u')') {
      // An unmatched closing parenthesis is ignored.
      while (!ops.empty()) {
        const QChar top = ops.back();
        ops.pop_back();
        if (top == u'(')
          break;
        output.push_back(operatorToken(top));
      }
    } else {
      // Pops every operator of equal or higher priority down to the nearest "(": all binary
      // operators are left-associative.
      const int priority = Priority(c);
      while (!ops.empty() && Priority(ops.back()) >= priority) {
        output.push_back(operatorToken(ops.back()));
        ops.pop_back();
      }
      ops.push_back(c);
    }
  }
  flush(expression.size());
  while (!ops.empty()) {
    output.push_back(operatorToken(ops.back()));
    ops.pop_back();
  }
}

double TFormula::CalcPostfix(const Postfix &postfix) const {
  if (postfix.size() == 1)
    return GetOperandValue(postfix.front());
  ValueStack values;
  double result = 0;
  for (const QStringView token : postfix) {
    if (token.size() == 1) {
      const QChar c = token[0];
      if (c == u'*' || c == u'+' || c == u'-' || c == u'/' || c == u'^' || c == u'g') {
        const double right = values.pop();
        const double left = values.pop();
        result = ApplyOperator(c, left, right);
        values.push(result);
        continue;
      }
    }
    values.push(GetOperandValue(token));
  }
  return result;
}

double TFormula::ApplyOperator(QChar op, double left, double right) {
  switch (op.unicode()) {
  case u'+':
    return checked(left + right);
  case u'-':
    return checked(left - right);
  case u'*':
    return checked(left * right);
  case u'/':
    return right == 0 ? 0 : checked(left / right);
  case u'^':
    return power(left, right);
  case u'g':
    return logarithm(left, right);
  default:
    return 0;
  }
}

double TFormula::GetOperandValue(QStringView token) const {
  if (IsNumber(token)) {
    char buf[128];
    std::string longToken;
    const char *first = buf;
    const char *last = nullptr;
    if (token.size() < qsizetype(sizeof buf)) {
      for (qsizetype i = 0; i < token.size(); ++i)
        buf[i] = static_cast<char>(token[i].unicode());
      last = buf + token.size();
    } else {
      longToken = token.toLatin1().toStdString();
      first = longToken.data();
      last = first + longToken.size();
    }
    double value = 0;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec == std::errc::result_out_of_range) {
      // Out of range: a tiny literal is zero, a huge one an overflow.
      if (decimalMagnitude(first, last) < 0)
        return 0;
      fault(EvaluatorMessages::Overflow);
    }
    if (ec != std::errc() || ptr != last)
      fault(EvaluatorMessages::UnknownValue);
    return value;
  }
  const auto it = ConstValue.constFind(token.toString());
  if (it != ConstValue.constEnd())
    return it.value();
  fault(EvaluatorMessages::UnknownValue);
}

bool TFormula::IsNumber(QStringView token) {
  qsizetype i = 0;
  const qsizetype n = token.size();
  const auto digit = [&](qsizetype k) { return k < n && token[k] >= u'0' && token[k] <= u'9'; };
  qsizetype mantissaDigits = 0;
  while (digit(i)) {
    ++i;
    ++mantissaDigits;
  }
  if (i < n && token[i] == u'.') {
    ++i;
    while (digit(i)) {
      ++i;
      ++mantissaDigits;
    }
  }
  // At least one digit: "." alone or "e5" are no numbers.
  if (mantissaDigits == 0)
    return false;
  if (i < n && (token[i] == u'e' || token[i] == u'E')) {
    ++i;
    if (!digit(i))
      return false;
    while (digit(i))
      ++i;
  }
  return i == n;
}

bool TFormula::IsOperandChar(QChar c) {
  switch (c.unicode()) {
  case u'(':
  case u')':
  case u'*':
  case u'+':
  case u'-':
  case u'/':
  case u'^':
  case u'g':
    return false;
  default:
    return true;
  }
}

int TFormula::Priority(QChar c) {
  switch (c.unicode()) {
  case u'+':
  case u'-':
    return 1;
  case u'*':
  case u'/':
    return 2;
  case u'^':
  case u'g':
    return 3;
  default:
    return 0;
  }
}
