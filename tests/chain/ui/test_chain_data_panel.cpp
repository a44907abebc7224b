// 保存数据 and 载入数据 on the panel: the bytes written, the questions asked, and loads that keep
// the table, stop part-way or end with 复算.
#include "../chain_fixture.h"
#include "chain/network_data_file.h"
#include "chain/ui/chain_calc_panel.h"
#include "common/app_folders.h"
#include "common/ui/file_dialogs.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPushButton>
#include <QStringEncoder>
#include <QTableWidget>
#include <QTest>
#include <cmath>

using namespace DetailTest;

namespace {

QByteArray gbk(const QStringList &lines) {
  QStringEncoder encoder("GBK");
  const QByteArray bytes = encoder.encode(lines.join(QStringLiteral("\r\n")) + "\r\n");
  if (encoder.hasError())
    qFatal("fixture text outside GBK");
  return bytes;
}

QByteArray readAll(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    qFatal("fixture not written");
}

// A panel on the test session whose dialogs and boxes are answered by the test and recorded.
struct Panel {
  Fixture fixture;
  DetailCalcPanel panel;
  QStringList boxes; // "title|text" of every box shown, in order
  bool answer = true;
  QString chosenPath;
  QString proposedPath;
  QList<DetailFileLoad> applied;
  QHash<QString, QString> folders; // the dialogs' remembered folders

  ~Panel() { FileDialogs::setFolderStore({}); }
  Panel() {
    FileDialogs::setFolderStore(
        {[this](const QString &key) { return folders.value(key); },
         [this](const QString &key, const QString &folder) { folders.insert(key, folder); }});
    panel.setHost(
        {[this] { return &fixture.session; }, [this] { return fixture.inputs; },
         [this](CalcEdit, const QString &text) { boxes << QStringLiteral("balloon|") + text; }});
    panel.applyFileSettings = [this](const DetailFileLoad &load) {
      applied << load;
      applyDetailFileInputs(load, {Pipe}, fixture.inputs);
    };
    panel.askQuestion = [this](const QString &text, const QString &title) {
      boxes << title + u'|' + text;
      return answer;
    };
    panel.showInformation = [this](const QString &text, const QString &title) {
      boxes << title + u'|' + text;
    };
    panel.showError = [this](const QString &text) { boxes << QStringLiteral("错误|") + text; };
    panel.askSaveFileName = [this](const QString &proposed) {
      proposedPath = proposed;
      return chosenPath;
    };
    panel.askOpenFileName = [this](const QString &) { return chosenPath; };
    panel.askSwmmFileName = [this](const QString &proposed) {
      proposedPath = proposed;
      return chosenPath;
    };
    panel.modelRain = [](const CalcInputs &, double P, double duration) {
      SwmmRain rain;
      rain.gage = QStringLiteral("RG_T");
      rain.sections = QStringLiteral("[RAINGAGES]\nRG_T INTENSITY 0:05 1.0 TIMESERIES T\n\n"
                                     "[TIMESERIES]\nT 0:00 60\nT 0:05 0\n");
      rain.description = QStringLiteral("P=%1 T=%2").arg(P).arg(duration);
      rain.durationMin = duration;
      return rain;
    };
  }

  void add(const TDetailCalcData &d) {
    panel.detailState().DetailCalcList.push_back(d);
    panel.RefreshDetailGridRows(1, static_cast<int>(panel.detailState().DetailCalcList.size()));
  }
  QString cell(int row, int column) const {
    const QTableWidgetItem *item = panel.grid()->item(row - 1, column);
    return item ? item->text() : QString();
  }
  QString file(const QString &name) const {
    return QDir(fixture.session.userFilesFolder()).filePath(name);
  }
};

// A 1.30 file of two sized pipe segments of 测试钢管 at t1 = 12 min.
QStringList twoSegments130() {
  return {
      QStringLiteral("室外详细计算文件，版本号1.30，"),
      QStringLiteral("省=广东"),
      QStringLiteral("市=测试市"),
      QStringLiteral("重现期=3"),
      QStringLiteral("地面集水时间t1=12"),
      QStringLiteral("默认管道材质=测试钢管"),
      QStringLiteral("按内径计算=0"),
      QStringLiteral("默认坡度=4"),
      QStringLiteral("管段数=2"),
      QStringLiteral("1=50|1|0|2|0|0|0|0.65|0|0|0|0|测试钢管|0|0|0|0|DN|400|380|5|0|0|0|0|0|0|0"),
      QStringLiteral("2=60|1|0|2|0|0|0|0.65|0|0|0|0|测试钢管|0|0|0|0|DN|500|480|5|0|0|0|0|0|0|0")};
}

} // namespace

class TestDetailDataPanel : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void buttonsAreLive() {
    Panel p;
    for (const char *name : {"btn_XiangSuan2", "btn_XiangSuan3"})
      QVERIFY(p.panel.findChild<QPushButton *>(QString::fromLatin1(name))->isEnabled());
  }

  // The bytes of a save: GBK, CR LF, the settings as typed, one record per segment; the name
  // proposed in the documents folder, then in the folder of the last data file; ".txt" forced.
  void savesTheFileBytes() {
    Panel p;
    p.panel.SaveDetailData();
    QCOMPARE(p.boxes, QStringList{QStringLiteral("提示|没有数据可以保存！")});

    p.boxes.clear();
    TDetailCalcData d = pipeSegment(0.25);
    d.D_管段长度_m = 30.5;
    d.D_附加流量_ls = 1.5;
    p.add(d);
    TDetailCalcData ditch = pipeSegment(2, QStringLiteral("矩形明沟"));
    ditch.D_粗糙系数 = 0.013;
    ditch.D_沟底宽_m = 0.4;
    ditch.D_沟深度_m = 0.25;
    ditch.D_支管汇水面积_ha = 0.5;
    ditch.D_支管径流系数 = 0.9;
    ditch.D_支管设计流量_ls = 20;
    p.add(ditch);
    p.fixture.inputs.EditRepeatYear = QStringLiteral("2");
    p.fixture.inputs.EditStormTime = QStringLiteral("10.0");
    p.fixture.inputs.pipeMaterial = Pipe;
    p.fixture.inputs.calcByInner = true;
    p.fixture.inputs.EditHengGuanPoDu = QStringLiteral("5");
    p.chosenPath = p.file(QStringLiteral("网络一"));
    p.panel.SaveDetailData();
    QVERIFY(p.boxes.isEmpty());
    const QString proposedName = QStringLiteral("室外详算数据") +
                                 QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                                 QStringLiteral(".txt");
    QCOMPARE(p.proposedPath, QDir(AppFolders::documentsFolder()).filePath(proposedName));
    QCOMPARE(p.folders.value(QStringLiteral("data")), QFileInfo(p.chosenPath).absolutePath());
    const QByteArray bytes = readAll(p.chosenPath + QStringLiteral(".txt"));
    const qsizetype headerEnd = bytes.indexOf("\r\n");
    const QByteArray header =
        QStringEncoder("GBK").encode(QStringLiteral("室外详细计算文件，版本号1.30，"));
    QVERIFY(bytes.left(headerEnd).startsWith(header));
    QCOMPARE(
        bytes.mid(headerEnd + 2),
        gbk({QStringLiteral("省=广东"), QStringLiteral("市=测试市"), QStringLiteral("重现期=2"),
             QStringLiteral("地面集水时间t1=10.0"), QStringLiteral("默认管道材质=测试钢管"),
             QStringLiteral("按内径计算=-1"), QStringLiteral("默认坡度=5"),
             QStringLiteral("管段数=2"),
             QStringLiteral("1=30.5|0.25|0|2|0|0|0|0.65|0|0|1.5|0|测试钢管|0|0|0|0||0|0|5|0|0|0|"
                            "0|0|0|0"),
             QStringLiteral("2=100|2|0|2|0|0|0|0.65|0|0|0|0|矩形明沟|0.013|0.4|0.25|0||0|0|5|"
                            "0|0|0|0.5|0.9|20|0")}));

    // Another name than the dialog asked about is not replaced unasked.
    write(p.file(QStringLiteral("旧.txt")), "old");
    p.chosenPath = p.file(QStringLiteral("旧.csv"));
    p.answer = false;
    p.panel.SaveDetailData();
    QCOMPARE(p.proposedPath, p.file(proposedName));
    QCOMPARE(p.boxes.size(), 1);
    QVERIFY(p.boxes.front().startsWith(QStringLiteral("询问|文件“")));
    QCOMPARE(readAll(p.file(QStringLiteral("旧.txt"))), QByteArray("old"));
    QVERIFY(!QFile::exists(p.chosenPath));

    // A cancelled dialog writes nothing.
    p.boxes.clear();
    p.chosenPath.clear();
    p.panel.SaveDetailData();
    QVERIFY(p.boxes.isEmpty());
  }

  // A loaded file replaces the table, takes the settings, and ends with 复算 and the success box:
  // the intensity comes from the file's t1, not from the window's before.
  void loadEndsWithRecalculation() {
    Panel p;
    p.chosenPath = p.file(QStringLiteral("two.txt"));
    write(p.chosenPath, gbk(twoSegments130()));
    p.panel.LoadDetailData();
    QCOMPARE(p.boxes, QStringList{QStringLiteral("提示|计算数据载入成功！")});
    QCOMPARE(p.applied.size(), 1);
    QCOMPARE(p.fixture.inputs.EditStormTime, QStringLiteral("12.00"));
    QCOMPARE(p.fixture.inputs.calcByInner, false);
    QCOMPARE(p.panel.grid()->rowCount(), 2);
    // 复算 keeps the file's diameters: 初算 would size the 1-2 for about 193 L/s as DN500 and the
    // 2-3 as DN600.
    QCOMPARE(p.cell(2, 18), QStringLiteral("DN500"));
    QCOMPARE(p.cell(2, 0), QStringLiteral("2-3"));
    QCOMPARE(p.cell(1, 18), QStringLiteral("DN400"));
    QCOMPARE(p.cell(1, 19), QStringLiteral("400")); // 按内径计算 off: the nominal diameter
    const double q = 2011 * (1 + 0.811 * std::log10(2.0)) / std::pow(12.0 + 8, 0.711);
    QCOMPARE(p.cell(1, 12), formatSignificant(3, 2, q));
    QCOMPARE(p.cell(1, 4), QStringLiteral("12.00"));
    QCOMPARE(p.cell(1, 23), QStringLiteral("0.25")); // 5‰ of 50 m
    QVERIFY(!p.cell(2, 21).isEmpty());
  }

  // Cancel at the question or the dialog, a foreign file, a version this program does not know,
  // a file that cannot be read whole: the table and the settings stay as they were.
  void loadsThatChangeNothing() {
    Panel p;
    p.add(pipeSegment(7));
    p.answer = false;
    p.panel.LoadDetailData();
    QCOMPARE(p.boxes, QStringList{QStringLiteral("询问|载入数据会使现有的数据丢失，继续吗？")});

    p.answer = true;
    p.boxes.clear();
    p.chosenPath = p.file(QStringLiteral("none.txt"));
    p.panel.LoadDetailData(); // a missing file ends the command silently
    QCOMPARE(p.boxes.size(), 1);

    const QString path = p.file(QStringLiteral("other.txt"));
    p.chosenPath = path;
    const struct {
      QStringList lines;
      QString box;
    } cases[] = {
        {{QStringLiteral("随便什么"), QStringLiteral("管段数=0")},
         QStringLiteral("错误|该文件不是室外详细计算数据文件！！")},
        {{QStringLiteral("室外详细计算文件，版本号1.60"), QStringLiteral("管段数=0")},
         QStringLiteral("错误|") + DetailFileMessages::UnknownVersion},
        {QStringList(twoSegments130())
             .replaceInStrings(QStringLiteral("版本号1.30"), QStringLiteral("版本号1.301")),
         QStringLiteral("错误|") + DetailFileMessages::UnknownVersion},
        // A network of several chains is named as such, not as a version of no program.
        {{QStringLiteral("室外详细计算文件，版本号1.50，"), QStringLiteral("管线数=0")},
         QStringLiteral("错误|") + NetworkFileInWindowText},
        // Files read only in part: nothing of them is taken.
        {QStringList(twoSegments130())
             .replaceInStrings(QStringLiteral("2=60|"), QStringLiteral("2=六十|")),
         QStringLiteral("错误|出错：数据文件第11行：管段2的管段长度“六十”不是有效的数值。"
                        "数据未载入，原有数据不变。")},
        {QStringList(twoSegments130())
             .replaceInStrings(QStringLiteral("管段数=2"), QStringLiteral("管段数=1")),
         QStringLiteral("错误|出错：数据文件第11行：有管段2的数据，但管段数只有1。"
                        "数据未载入，原有数据不变。")},
        {QStringList(twoSegments130())
             .replaceInStrings(QStringLiteral("2=60|1|"), QStringLiteral("2=60|-1|")),
         QStringLiteral("错误|出错：数据文件第11行：管段2的本段汇水面积-1超出范围（应在0～"
                        "10000ha之间）。数据未载入，原有数据不变。")},
    };
    for (const auto &c : cases) {
      p.boxes.clear();
      write(path, gbk(c.lines));
      p.panel.LoadDetailData();
      QCOMPARE(p.boxes.size(), 2);
      QCOMPARE(p.boxes[1], c.box);
      QCOMPARE(p.panel.detailState().DetailCalcList.size(), size_t(1));
      QCOMPARE(p.cell(1, 2), QStringLiteral("7.0000"));
    }
    QVERIFY(p.applied.isEmpty());
  }

  // 输出SWMM模型… writes the computed chain with the window's P; a chain changed since its
  // calculation is refused and nothing is written.
  void swmmModelOfTheChain() {
    Panel p;
    p.add(pipeSegment());
    p.add(pipeSegment(0.5));
    p.fixture.inputs.EditRepeatYear = QStringLiteral("3");
    p.chosenPath = p.file(QStringLiteral("模型"));
    const QString written = p.chosenPath + QStringLiteral(".inp");
    p.panel.exportSwmmModel();
    QCOMPARE(p.boxes.size(), 1);
    QVERIFY2(p.boxes[0].contains(QStringLiteral("请先初算或复算")), qPrintable(p.boxes[0]));
    QVERIFY(!QFile::exists(written));

    p.boxes.clear();
    p.panel.CalcDetailNetwork(false);
    p.panel.exportSwmmModel();
    QCOMPARE(p.boxes, QStringList{QStringLiteral("提示|SWMM模型已输出：") +
                                  QDir::toNativeSeparators(written)});
    QVERIFY(p.proposedPath.endsWith(QStringLiteral(".inp")));
    const QString text = QString::fromUtf8(readAll(written));
    QVERIFY(text.contains(QStringLiteral("降雨：P=3 T=120")));
    QVERIFY(text.contains(QStringLiteral("C1_L2 C1_N2 C1_N3 100.000 0.0130")));
  }
};

LINSUAN_TEST(TestDetailDataPanel)
#include "test_chain_data_panel.moc"
