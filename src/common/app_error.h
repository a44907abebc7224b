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

// Messages that more than one part of the program raises or shows.
namespace Messages {
inline const QString ErrorPrefix = QStringLiteral("出错：");
inline const QString ErrorTitle = QStringLiteral("错误");
} // namespace Messages
