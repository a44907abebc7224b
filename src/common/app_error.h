#pragma once
// The one exception type of the core. It carries the message text that the window shows after
// "出错：" (or as it stands, where a message is specified without the prefix).
#include <QString>
#include <exception>

class AppError : public std::exception {
public:
  explicit AppError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
  const QString &message() const noexcept { return m_message; }
  const char *what() const noexcept override { return m_utf8.constData(); }

private:
  QString m_message;
  QByteArray m_utf8;
};

// The text of any exception a guard catches: an AppError's own message; for anything else the
// runtime's text, which is in the local 8-bit encoding.
inline QString errorMessage(const std::exception &e) {
  if (const auto *error = dynamic_cast<const AppError *>(&e))
    return error->message();
  return QString::fromLocal8Bit(e.what());
}

// Messages that more than one part of the program raises or shows.
namespace Messages {
inline const QString ErrorPrefix = QStringLiteral("出错：");
inline const QString ErrorTitle = QStringLiteral("错误");

// The message without the "出错：" that a lower layer may already have put in front of it (once
// or more), for a caller that names the context before the reason.
inline QString withoutErrorPrefix(QString message) {
  while (message.startsWith(ErrorPrefix))
    message.remove(0, ErrorPrefix.size());
  return message;
}
// The message with exactly one "出错：" in front.
inline QString withErrorPrefix(const QString &message) {
  return ErrorPrefix + withoutErrorPrefix(message);
}
} // namespace Messages
