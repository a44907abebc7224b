#include "catalogue/custom_formula_file.h"
#include "common/app_error.h"
#include "test_registry.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <thread>

namespace {
QByteArray readBytes(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray gb(const QString &text) {
  return QStringEncoder("GB18030").encode(text);
}

CustomFormulaInput sample(const QString &city = QStringLiteral("拉萨")) {
  CustomFormulaInput in;
  in.province = QStringLiteral("西藏");
  in.city = city;
  in.a1 = QStringLiteral("2001");
  in.second = QStringLiteral("0.811");
  in.b = QStringLiteral("8");
  in.n = QStringLiteral("0.711");
  return in;
}

// The file at `path` loaded as the window loads it.
CustomFormulaList load(const QString &path) {
  CustomFormulaList list;
  loadCustomFormulaList(path, list);
  return list;
}
} // namespace

Q_DECLARE_METATYPE(ValidityRange)

class TestCustomFormulaEdit : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Added formulas take the smallest free id from 50001 up, whatever else the file holds.
  void nextId_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("next");
    const QString tail = QStringLiteral("|西藏|拉萨|4369|1|1||1|1");
    QTest::newRow("empty") << QStringList{} << 50001;
    QTest::newRow("one") << QStringList{"50001" + tail} << 50002;
    QTest::newRow("gap") << QStringList{"50001" + tail, "50003" + tail} << 50002;
    QTest::newRow("database ids and comments do not count")
        << QStringList{"12" + tail, "// 50001" + tail, "0|50001"} << 50001;
    QTest::newRow("a malformed line keeps its id") << QStringList{"50001|西藏|拉萨"} << 50002;
    QTest::newRow("an id that is no integer is passed over")
        << QStringList{"甲" + tail, "50001" + tail} << 50002;
  }
  void nextId() {
    QFETCH(QStringList, lines);
    QFETCH(int, next);
    QCOMPARE(nextCustomFormulaId(lines), next);
  }

  void typeCodesAndFieldPlaces_data() {
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("logarithm");
    QTest::addColumn<QString>("line");
    QTest::newRow("q 样式一 lg") << 0 << 0 << 0
                                 << QStringLiteral("50001|西藏|拉萨|4369|2001|0.811||8|0.711");
    QTest::newRow("i mm/h 样式二 ln")
        << 2 << 1 << 1 << QStringLiteral("50001|西藏|拉萨|8754|2001||0.811|8|0.711");
    QTest::newRow("i mm/min 样式一 ln")
        << 1 << 0 << 1 << QStringLiteral("50001|西藏|拉萨|8482|2001|0.811||8|0.711");
  }
  void typeCodesAndFieldPlaces() {
    QFETCH(int, unit);
    QFETCH(int, style);
    QFETCH(int, logarithm);
    QFETCH(QString, line);
    QTemporaryDir dir;
    const QString path = dir.filePath(CustomFormulaFileBaseName);
    CustomFormulaList list;
    CustomFormulaInput in = sample();
    in.unit = unit;
    in.style = style;
    in.logarithm = logarithm;
    in.a1 = QStringLiteral("  2001 "); // typed blanks are trimmed
    QCOMPARE(saveCustomFormula(path, list, in), QStringLiteral("50001"));
    QCOMPARE(list.lines, QStringList{line});
    // A new file: GB18030 without a mark, CR LF after the last line too.
    QCOMPARE(readBytes(path), gb(line + QStringLiteral("\r\n")));

    // The dialog's lists come back from the code.
    int u = -1, s = -1, g = -1;
    customFormulaTypeChoices(customFormulaTypeCode(unit, style, logarithm), u, s, g);
    QCOMPARE(u, unit);
    QCOMPARE(s, style);
    QCOMPARE(g, logarithm);
  }

  // Modify, add and delete keep comments, empty lines and the file's encoding with its mark.
  void editsKeepCommentsAndEncoding() {
    QTemporaryDir dir;
    const QString path = dir.filePath(CustomFormulaFileBaseName);
    const QString original =
        QStringLiteral("// 我的公式\r\n\r\n50001|西藏|拉萨|4369|1|2||3|4\r\n  // 备注 \r\n0|7\r\n");
    writeBytes(path, QByteArray("\xEF\xBB\xBF") + original.toUtf8());
    CustomFormulaList list = load(path);

    // Modify a user formula: its line goes, the new one is appended with the same id.
    CustomFormulaInput in = sample();
    in.unit = 2;
    QCOMPARE(saveCustomFormula(path, list, in, QStringLiteral("50001")), QStringLiteral("50001"));
    // Modify a database formula: a line with its id.
    QCOMPARE(saveCustomFormula(path, list, sample(QStringLiteral("日喀则")), QStringLiteral("12")),
             QStringLiteral("12"));
    // Delete a database formula: its id joins the hidden-id line.
    deleteCustomFormula(path, list, QStringLiteral("9"));
    // Delete a database formula the user had modified: the line and the formula both go.
    deleteCustomFormula(path, list, QStringLiteral("12"));
    // Delete a user formula: its line goes, nothing is hidden.
    QCOMPARE(saveCustomFormula(path, list, sample()), QStringLiteral("50002"));
    deleteCustomFormula(path, list, QStringLiteral("50002"));

    const QStringList expected{QStringLiteral("// 我的公式"), QString(),
                               QStringLiteral("  // 备注 "), QStringLiteral("0|7|9|12"),
                               QStringLiteral("50001|西藏|拉萨|4402|2001|0.811||8|0.711")};
    QCOMPARE(list.lines, expected);
    const QByteArray bytes = readBytes(path);
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(QString::fromUtf8(bytes.mid(3)), expected.join(QStringLiteral("\r\n")) + "\r\n");
    QCOMPARE(load(path).lines, expected);
  }

  void deletingMakesTheHiddenLineOnce() {
    QTemporaryDir dir;
    const QString path = dir.filePath(CustomFormulaFileBaseName);
    CustomFormulaList list;
    deleteCustomFormula(path, list, QStringLiteral("3"));
    deleteCustomFormula(path, list, QStringLiteral("4"));
    QCOMPARE(list.lines, QStringList{QStringLiteral("0|3|4")});
    QCOMPARE(hiddenFormulaIds(load(path).lines), (QStringList{"3", "4"}));
  }

  // Input that would break the line's fields, and ids that are no integers, change nothing.
  void refusedEditsWriteNothing_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("modifyId");
    QTest::newRow("bar in the city") << "city"
                                     << "拉|萨" << QString();
    QTest::newRow("quote first in b") << "b"
                                      << "\"8" << QString();
    QTest::newRow("line break in n") << "n"
                                     << "0.7\n11" << QString();
    QTest::newRow("scratch formula without id") << ""
                                                << ""
                                                << "临时";
  }
  void refusedEditsWriteNothing() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, modifyId);
    QTemporaryDir dir;
    const QString path = dir.filePath(CustomFormulaFileBaseName);
    const QByteArray before = gb(QStringLiteral("50001|西藏|拉萨|4369|1|2||3|4\r\n"));
    writeBytes(path, before);
    CustomFormulaList list = load(path);
    const QStringList linesBefore = list.lines;
    CustomFormulaInput in = sample();
    if (field == QLatin1String("city"))
      in.city = value;
    else if (field == QLatin1String("b"))
      in.b = value;
    else if (field == QLatin1String("n"))
      in.n = value;
    QVERIFY_THROWS_EXCEPTION(AppError, saveCustomFormula(path, list, in, modifyId));
    if (!modifyId.isEmpty())
      QVERIFY_THROWS_EXCEPTION(AppError, deleteCustomFormula(path, list, modifyId));
    QCOMPARE(list.lines, linesBefore);
    QCOMPARE(readBytes(path), before);
  }

  // A write that fails half-way (here: no room for the temporary file's name beside it) leaves
  // the old file and the list as they were.
  void failedWriteLeavesFileAndList() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QString(250, u'a') + QStringLiteral(".txt"));
    const QByteArray before = gb(QStringLiteral("// 旧\r\n50001|西藏|拉萨|4369|1|2||3|4\r\n"));
    writeBytes(path, before);
    CustomFormulaList list = load(path);
    const QStringList linesBefore = list.lines;
    QVERIFY_THROWS_EXCEPTION(AppError, saveCustomFormula(path, list, sample()));
    QVERIFY_THROWS_EXCEPTION(AppError, deleteCustomFormula(path, list, QStringLiteral("3")));
    QCOMPARE(list.lines, linesBefore);
    QCOMPARE(readBytes(path), before);
  }

  // Two windows on one folder each hold the file as they read it at start; every change is made
  // to what is on disk, so neither undoes the other and their ids never collide.
  void twoWindowsKeepEachOthersChanges() {
    QTemporaryDir dir;
    const QString path = dir.filePath(CustomFormulaFileBaseName);
    writeBytes(path, gb(QStringLiteral("// 我的公式\r\n")));
    CustomFormulaList a = load(path);
    CustomFormulaList b = load(path);

    const QString idA = saveCustomFormula(path, a, sample(QStringLiteral("拉萨")));
    const QString idB = saveCustomFormula(path, b, sample(QStringLiteral("日喀则")));
    QCOMPARE(idA, QStringLiteral("50001"));
    QCOMPARE(idB, QStringLiteral("50002"));

    // Meanwhile a text editor adds a line and mends the comment.
    QStringList edited = load(path).lines;
    edited[0] = QStringLiteral("// 我的公式（已校对）");
    edited.append(QStringLiteral("50003|西藏|林芝|4369|1|2||3|4"));
    writeBytes(path, gb(edited.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));

    // A deletes its formula and hides database formula 12 without undoing B's or the editor's.
    deleteCustomFormula(path, a, idA);
    deleteCustomFormula(path, a, QStringLiteral("12"));
    const QString idA2 = saveCustomFormula(path, a, sample(QStringLiteral("山南")));
    QCOMPARE(idA2, QStringLiteral("50001")); // the id freed on disk, not one B holds
    // B modifies its own formula, holding a list without any of that.
    CustomFormulaInput changed = sample(QStringLiteral("日喀则"));
    changed.b = QStringLiteral("9");
    QCOMPARE(saveCustomFormula(path, b, changed, idB), idB);

    const QStringList expected{
        QStringLiteral("// 我的公式（已校对）"), QStringLiteral("50003|西藏|林芝|4369|1|2||3|4"),
        QStringLiteral("0|12"), QStringLiteral("50001|西藏|山南|4369|2001|0.811||8|0.711"),
        QStringLiteral("50002|西藏|日喀则|4369|2001|0.811||9|0.711")};
    QCOMPARE(load(path).lines, expected);
    // Each window holds what it wrote: the file as it now stands.
    QCOMPARE(b.lines, expected);
  }

  // While another program holds the file's lock, a save waits for it and then applies its
  // change to what the other one wrote.
  void saveWaitsForTheLockAndRereads() {
    QTemporaryDir dir;
    const QString path = dir.filePath(CustomFormulaFileBaseName);
    CustomFormulaList list;
    QLockFile other(path + QStringLiteral(".lock"));
    QVERIFY(other.tryLock(0));
    QString id;
    std::thread window([&] { id = saveCustomFormula(path, list, sample()); });
    QThread::msleep(300);
    writeBytes(path, gb(QStringLiteral("50001|西藏|林芝|4369|1|2||3|4\r\n")));
    other.unlock();
    window.join();
    QCOMPARE(id, QStringLiteral("50002"));
    QCOMPARE(load(path).lines.size(), 2);
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".lock")));
  }

  // A stated range goes into four fields after the nine; a pair left empty stays empty, and a
  // formula without a range writes the nine fields as before.
  void rangeFieldsFollowTheNine_data() {
    QTest::addColumn<QStringList>("range"); // pMin, pMax, tMin, tMax as typed
    QTest::addColumn<QString>("tail");      // what follows n in the line
    QTest::addColumn<ValidityRange>("read");
    QTest::newRow("none") << QStringList{"", "", "", ""} << QString()
                          << ValidityRange{1, 100, 5, 180, true};
    QTest::newRow("both") << QStringList{"2", "50", "5", "1440"} << "|2|50|5|1440"
                          << ValidityRange{2, 50, 5, 1440, false};
    QTest::newRow("t only") << QStringList{"", "", " 5 ", "120"} << "|||5|120"
                            << ValidityRange{1, 100, 5, 120, false};
  }
  void rangeFieldsFollowTheNine() {
    QFETCH(QStringList, range);
    QFETCH(QString, tail);
    QFETCH(ValidityRange, read);
    QTemporaryDir dir;
    const QString path = dir.filePath(CustomFormulaFileBaseName);
    CustomFormulaList list;
    CustomFormulaInput in = sample();
    in.pMin = range[0];
    in.pMax = range[1];
    in.tMin = range[2];
    in.tMax = range[3];
    QCOMPARE(saveCustomFormula(path, list, in), QStringLiteral("50001"));
    QCOMPARE(list.lines,
             QStringList{QStringLiteral("50001|西藏|拉萨|4369|2001|0.811||8|0.711") + tail});
    const CustomFormulaLine line(list.lines.first());
    QVERIFY(line.isFormula());
    QCOMPARE(line.field(8), QStringLiteral("0.711"));
    QCOMPARE(customFormulaRange(line), read);
  }

  // Lines of older files (nine fields) read as stating no range; pairs a hand edit made unusable
  // count as not stated, as an older reader would take them, and never cost the line.
  void rangesOfLinesAsWritten_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<ValidityRange>("read");
    const QString head = QStringLiteral("50001|西藏|拉萨|4369|2001|0.811||8|0.711");
    QTest::newRow("nine fields") << head << ValidityRange{1, 100, 5, 180, true};
    QTest::newRow("ten fields") << head + "|2" << ValidityRange{1, 100, 5, 180, true};
    QTest::newRow("P falling") << head + "|50|2|5|120" << ValidityRange{1, 100, 5, 120, false};
    QTest::newRow("P not a number") << head + "|a|50||" << ValidityRange{1, 100, 5, 180, true};
    QTest::newRow("t beyond two days")
        << head + "|2|50|5|3000" << ValidityRange{2, 50, 5, 180, false};
  }
  void rangesOfLinesAsWritten() {
    QFETCH(QString, line);
    QFETCH(ValidityRange, read);
    const CustomFormulaLine parsed(line);
    QVERIFY(parsed.isFormula());
    QCOMPARE(customFormulaRange(parsed), read);
  }

  // A range the dialog cannot store is refused with a message naming the bound; nothing is
  // written.
  void badRangesAreRefused_data() {
    QTest::addColumn<QStringList>("range");
    QTest::addColumn<QString>("message");
    QTest::newRow("one bound") << QStringList{"2", "", "", ""}
                               << "适用范围的重现期上限未填写（上下限应同时填写或同时留空）";
    QTest::newRow("not a number") << QStringList{"", "", "5", "一天"}
                                  << "适用范围的降雨历时上限应为大于0且不大于2880分钟的数";
    QTest::newRow("zero") << QStringList{"0", "10", "", ""}
                          << "适用范围的重现期下限应为大于0且不大于1000年的数";
    QTest::newRow("falling") << QStringList{"", "", "180", "5"}
                             << "适用范围的降雨历时下限应小于上限";
  }
  void badRangesAreRefused() {
    QFETCH(QStringList, range);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(CustomFormulaFileBaseName);
    CustomFormulaList list;
    CustomFormulaInput in = sample();
    in.pMin = range[0];
    in.pMax = range[1];
    in.tMin = range[2];
    in.tMax = range[3];
    try {
      saveCustomFormula(path, list, in);
      QFAIL("saved");
    } catch (const AppError &e) {
      QCOMPARE(e.message(), message);
    }
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(list.lines.isEmpty());
  }
};

LINSUAN_TEST(TestCustomFormulaEdit)
#include "test_custom_formula_edit.moc"
