#pragma once
// The answer of the update service and the comparison of program versions.
//
// The answer is a short text: everything from the first "@@@@" on is the web page the service
// runs in and is dropped; every CR LF becomes "|", and the text is split at "|". Field 1 is the
// newest version, field 2 the address of the package, the fields after them the lines of what is
// new. A field beginning with a double quote is a quoted field: it runs to the closing quote
// (a doubled quote stands for one) and may hold "|".
#include <QByteArray>
#include <QString>
#include <QStringList>

struct UpdateAnswer {
  QString version;     // trimmed
  QString packageUrl;  // trimmed; may be empty when the version is not newer
  QStringList whatNew; // the description, one line a field
};

namespace UpdateAnswerLimits {
// An answer is a few lines; anything larger is not the update service speaking.
inline constexpr qsizetype MaxAnswerBytes = 1024 * 1024;
} // namespace UpdateAnswerLimits

// Splits at "|" alone, reading quoted fields as described above.
QStringList splitAnswerFields(const QString &text);

// Parses the body (UTF-8). Throws AppError when there is no "@@@@", no version, or a version
// that is not a decimal number.
UpdateAnswer parseUpdateAnswer(const QByteArray &body);

// Reads a version as a decimal number ("2.4" is 2.4, so newer than "2.35"; "2.100" is 2.1,
// so older). False for anything that is not a finite number.
bool parseVersion(const QString &text, double &value);

// True when `newest` is greater than `current`, both read as decimal numbers. Throws AppError
// when either is not a number.
bool isNewerVersion(const QString &newest, const QString &current);

namespace UpdateMessages {
inline const QString UpToDate = QStringLiteral("已经是最新版本了");
inline const QString WhatNewStart = QStringLiteral("已经是最新版本");
inline const QString NoEndMark = QStringLiteral("更新服务的回答无效：缺少结束标记\"@@@@\"");
inline const QString NoVersion = QStringLiteral("更新服务的回答无效：没有版本号");
// "%1" is the version text as received (shortened).
inline const QString BadVersion = QStringLiteral("更新服务的回答无效：版本号\"%1\"不是数字");
inline const QString NoPackageUrl = QStringLiteral("更新服务的回答无效：没有升级包地址");
inline const QString AnswerTooLong = QStringLiteral("更新服务的回答过长，不是有效的更新信息");
} // namespace UpdateMessages
