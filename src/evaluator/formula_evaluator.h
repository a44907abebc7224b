#pragma once
// TFormula: the evaluator of formula expressions.
//
// The expression builder writes every formula for exactly this grammar: numbers, the constants
// "∏" (3.1415926) and "e" (2.71828), the binary operators + - * / ^ and g (a g b = log of b to the
// base a), parentheses, and a sign only as the very first character. All operators are
// left-associative, power included (2^3^2 = 64); a division by zero gives 0. Spaces are skipped and
// split nothing ("1 0 0" is 100).
//
// Failures throw AppError: "无效的表达式" for an empty text, otherwise "出错：" + one of
// "无法识别的数值!", an incomplete expression or an arithmetic fault, each said in Chinese (a
// caller that knows what was evaluated names it in front: Messages::withoutErrorPrefix).
#include <QHash>
#include <QString>
#include <QStringView>
#include <vector>

class TFormula {
public:
  TFormula();
  virtual ~TFormula();
  TFormula(const TFormula &) = delete;
  TFormula &operator=(const TFormula &) = delete;

  double Calc(const QString &AFormulaStr) const;

private:
  using Postfix = std::vector<QStringView>;

  void ToPostfix(Postfix &output, QStringView expression) const;
  double CalcPostfix(const Postfix &postfix) const;
  static double ApplyOperator(QChar op, double left, double right);
  double GetOperandValue(QStringView token) const;
  static bool IsNumber(QStringView token);
  static bool IsOperandChar(QChar c);
  static int Priority(QChar c);

  QHash<QString, double> ConstValue;
};

// The evaluator's messages: an expression it cannot read, and the arithmetic faults.
namespace EvaluatorMessages {
inline const QString InvalidExpression = QStringLiteral("无效的表达式");
inline const QString UnknownValue = QStringLiteral("无法识别的数值!");
inline const QString Unbalanced = QStringLiteral("表达式不完整（运算符缺少运算数）");
inline const QString InvalidOperation =
    QStringLiteral("无效的数值运算（负数的小数次方、非正数的对数或0/0）");
inline const QString DivisionByZero = QStringLiteral("除数为零");
inline const QString Overflow = QStringLiteral("数值超出可计算的范围");
} // namespace EvaluatorMessages
