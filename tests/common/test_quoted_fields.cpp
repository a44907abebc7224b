// Splitting delimited text with quoted fields, under both rules for text after a closing quote.
#include "common/quoted_fields.h"

#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestQuotedFields : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void split_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("delimiter");
    QTest::addColumn<QStringList>("newField");  // AfterClosingQuote::NewField
    QTest::addColumn<QStringList>("sameField"); // AfterClosingQuote::SameField

    const QChar bar = u'|';
    const auto both = [](const QStringList &fields) { return std::pair{fields, fields}; };
    const auto row = [](const char *name, const QString &text, QChar delimiter,
                        const std::pair<QStringList, QStringList> &fields) {
      QTest::newRow(name) << text << delimiter << fields.first << fields.second;
    };
    row("empty text has no fields", QString(), bar, both({}));
    row("one field", u"0"_s, bar, both({u"0"_s}));
    row("blanks belong to the fields", u"1 |广东 省| 广州"_s, bar,
        both({u"1 "_s, u"广东 省"_s, u" 广州"_s}));
    row("empty fields between delimiters", u"a||b"_s, bar, both({u"a"_s, QString(), u"b"_s}));
    row("a trailing delimiter ends with an empty field", u"0|12|"_s, bar,
        both({u"0"_s, u"12"_s, QString()}));
    row("a leading delimiter starts with an empty field", u"|x"_s, bar, both({QString(), u"x"_s}));
    row("a quoted field keeps its delimiter", u"1|\"a|b\"|c"_s, bar,
        both({u"1"_s, u"a|b"_s, u"c"_s}));
    row("two quotes inside stand for one", u"\"say \"\"hi\"\"\"|x"_s, bar,
        both({u"say \"hi\""_s, u"x"_s}));
    row("text after the closing quote", u"\"ab\"cd|x"_s, bar,
        {{u"ab"_s, u"cd"_s, u"x"_s}, {u"abcd"_s, u"x"_s}});
    row("text after the closing quote at the end", u"\"ab\"cd"_s, bar,
        {{u"ab"_s, u"cd"_s}, {u"abcd"_s}});
    row("a quoted last field and a trailing delimiter", u"x|\"a,b\"|"_s, bar,
        both({u"x"_s, u"a,b"_s, QString()}));
    row("an unclosed quote runs to the end", u"1|\"a|b|c"_s, bar, both({u"1"_s, u"a|b|c"_s}));
    row("a quote inside a field is an ordinary character", u"a\"b|c"_s, bar,
        both({u"a\"b"_s, u"c"_s}));
    row("a blank before the quote makes it unquoted", u"1| \"a|b\""_s, bar,
        both({u"1"_s, u" \"a"_s, u"b\""_s}));
    row("an empty quoted field", u"\"\"|x"_s, bar, both({QString(), u"x"_s}));
    row("commas, as the data file's columns", u"1,\"a,b\",,3"_s, u',',
        both({u"1"_s, u"a,b"_s, QString(), u"3"_s}));
  }

  void split() {
    QFETCH(QString, text);
    QFETCH(QChar, delimiter);
    QFETCH(QStringList, newField);
    QFETCH(QStringList, sameField);
    QCOMPARE(splitQuotedFields(text, delimiter), newField);
    QCOMPARE(splitQuotedFields(text, delimiter, AfterClosingQuote::NewField), newField);
    QCOMPARE(splitQuotedFields(text, delimiter, AfterClosingQuote::SameField), sameField);
  }
};

LINSUAN_TEST(TestQuotedFields)
#include "test_quoted_fields.moc"
