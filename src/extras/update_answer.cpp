#include "extras/update_answer.h"

#include "common/app_error.h"
#include "common/number_format.h"
#include "common/text_file.h"

#include <cmath>

QStringList splitAnswerFields(const QString &text) {
  QStringList fields;
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    QString field;
    if (text[i] == u'"') {
      // A quoted field ends at its closing quote; "" inside stands for one quote. Without a
      // closing quote it runs to the end. What follows the closing quote up to the next "|" is
      // read as a field of its own, the way the service's answers have always been split.
      ++i;
      while (i < n) {
        if (text[i] == u'"') {
          if (i + 1 < n && text[i + 1] == u'"') {
            field += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += text[i++];
      }
    } else {
      const qsizetype bar = text.indexOf(u'|', i);
      const qsizetype end = bar < 0 ? n : bar;
      field = text.mid(i, end - i);
      i = end;
    }
    fields.append(field);
    if (i < n && text[i] == u'|') {
      ++i;
      // A "|" at the very end leaves an empty last field.
      if (i == n)
        fields.append(QString());
    }
  }
  return fields;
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
