#include "update/update_answer.h"

#include "common/app_error.h"
#include "common/number_format.h"
#include "common/quoted_fields.h"
#include "common/text_file.h"

#include <cmath>

QStringList splitAnswerFields(const QString &text) {
  return splitQuotedFields(text, u'|');
}

bool parseVersion(const QString &text, double &value) {
  double v = 0;
  if (!parseNumber(text.trimmed(), v) || !std::isfinite(v))
    return false;
  value = v;
  return true;
}

bool isNewerVersion(const QString &newest, const QString &current) {
  double a = 0;
  double b = 0;
  if (!parseVersion(newest, a))
    throw AppError(UpdateMessages::BadVersion.arg(quotedExcerpt(newest.trimmed(), 40)));
  if (!parseVersion(current, b))
    throw AppError(UpdateMessages::BadVersion.arg(quotedExcerpt(current.trimmed(), 40)));
  return a > b;
}

UpdateAnswer parseUpdateAnswer(const QByteArray &body) {
  if (body.size() > UpdateAnswerLimits::MaxAnswerBytes)
    throw AppError(UpdateMessages::AnswerTooLong);
  const qsizetype mark = body.indexOf("@@@@");
  if (mark < 0)
    throw AppError(UpdateMessages::NoEndMark);
  QString text = QString::fromUtf8(body.left(mark));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("|"));
  const QStringList fields = splitAnswerFields(text);

  UpdateAnswer answer;
  if (!fields.isEmpty())
    answer.version = fields[0].trimmed();
  if (answer.version.isEmpty())
    throw AppError(UpdateMessages::NoVersion);
  double v = 0;
  if (!parseVersion(answer.version, v))
    throw AppError(UpdateMessages::BadVersion.arg(quotedExcerpt(answer.version, 40)));
  if (fields.size() > 1)
    answer.packageUrl = fields[1].trimmed();
  if (fields.size() > 2)
    answer.whatNew = fields.mid(2);
  return answer;
}
