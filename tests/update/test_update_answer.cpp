#include "common/app_error.h"
#include "test_registry.h"
#include "update/update_answer.h"

#include <QTest>

class TestUpdateAnswer : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void parses_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QStringList>("whatNew");
    QTest::newRow("two lines, page text after the mark")
        << QByteArray("2.36\r\nhttp://h/u.zip\r\n修正了A\r\n新增了B@@@@<html>2.99|x</html>")
        << "2.36"
        << "http://h/u.zip" << QStringList{"修正了A", "新增了B"};
    QTest::newRow("bars and blanks around the first fields")
        << QByteArray(" 2.4 | http://h/u.zip |一行@@@@") << "2.4"
        << "http://h/u.zip" << QStringList{"一行"};
    QTest::newRow("quoted line holds a bar and a quote")
        << QByteArray("2.36|u|\"a|b \"\"c\"\"\"|d@@@@") << "2.36"
        << "u" << QStringList{"a|b \"c\"", "d"};
    QTest::newRow("text after a closing quote is a field of its own")
        << QByteArray("2.36|u|\"a\"b|c@@@@") << "2.36"
        << "u" << QStringList{"a", "b", "c"};
    QTest::newRow("empty lines kept, a bar at the end adds one")
        << QByteArray("2.36|u|a||b|@@@@") << "2.36"
        << "u" << QStringList{"a", "", "b", ""};
    QTest::newRow("version only") << QByteArray("2.30@@@@") << "2.30"
                                  << "" << QStringList{};
    QTest::newRow("a lone LF stays in the line") << QByteArray("2.36|u|a\nb@@@@") << "2.36"
                                                 << "u" << QStringList{"a\nb"};
  }
  void parses() {
    QFETCH(QByteArray, body);
    QFETCH(QString, version);
    QFETCH(QString, url);
    QFETCH(QStringList, whatNew);
    const UpdateAnswer answer = parseUpdateAnswer(body);
    QCOMPARE(answer.version, version);
    QCOMPARE(answer.packageUrl, url);
    QCOMPARE(answer.whatNew, whatNew);
  }

  void refuses_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("no end mark") << QByteArray("2.36\r\nhttp://h/u.zip\r\nA")
                                 << UpdateMessages::NoEndMark;
    QTest::newRow("empty before the mark") << QByteArray("@@@@2.36|u") << UpdateMessages::NoVersion;
    QTest::newRow("a web page") << QByteArray("<html>Not found</html>@@@@")
                                << UpdateMessages::BadVersion.arg("<html>Not found</html>");
    QTest::newRow("comma decimal")
        << QByteArray("2,36|u@@@@") << UpdateMessages::BadVersion.arg("2,36");
    QByteArray garbage(10 * 1024 * 1024, 'x');
    for (qsizetype i = 0; i < garbage.size(); i += 7)
      garbage[i] = char(i * 31);
    QTest::newRow("10 MB of garbage") << garbage << UpdateMessages::AnswerTooLong;
    QByteArray nearLimit(UpdateAnswerLimits::MaxAnswerBytes - 10, 'y');
    QTest::newRow("garbage under the limit with a mark")
        << nearLimit + "@@@@" << UpdateMessages::BadVersion.arg(QString(40, u'y') + u'…');
  }
  void refuses() {
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    try {
      parseUpdateAnswer(body);
      QFAIL("accepted");
    } catch (const AppError &e) {
      QCOMPARE(e.message(), message);
    }
  }

  void versionsAreDecimalNumbers_data() {
    QTest::addColumn<QString>("newest");
    QTest::addColumn<bool>("newer");
    QTest::newRow("2.36") << "2.36" << true;
    QTest::newRow("2.4 is 2.40") << "2.4" << true;
    QTest::newRow("2.100 is 2.1") << "2.100" << false;
    QTest::newRow("same") << "2.35" << false;
    QTest::newRow("same, written longer") << "2.350" << false;
    QTest::newRow("older") << "2.34" << false;
    QTest::newRow("3") << "3" << true;
  }
  void versionsAreDecimalNumbers() {
    QFETCH(QString, newest);
    QFETCH(bool, newer);
    QCOMPARE(isNewerVersion(newest, QStringLiteral("2.35")), newer);
  }

  void notANumberIsAnError() {
    QVERIFY_THROWS_EXCEPTION(AppError, isNewerVersion(QStringLiteral("v2.36"), "2.35"));
    QVERIFY_THROWS_EXCEPTION(AppError, isNewerVersion(QStringLiteral("inf"), "2.35"));
  }
};

LINSUAN_TEST(TestUpdateAnswer)
#include "test_update_answer.moc"
