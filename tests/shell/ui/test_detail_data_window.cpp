// 载入数据 and 保存数据 of the outdoor chain in the started window: the file's place, edits,
// material and 按内径计算 in the main window's fields, the grid after 复算, and the file saved
// back from them.
#include "chain/ui/chain_calc_panel.h"
#include "common/number_format.h"
#include "test_registry.h"
#include "window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTableWidget>
#include <cmath>

using namespace WindowTest;

namespace {

QByteArray gbk(const QStringList &lines) {
  return QStringEncoder("GBK").encode(lines.join(QStringLiteral("\r\n")) + "\r\n");
}

QString cell(const DetailCalcPanel *panel, int row, int column) {
  const QTableWidgetItem *item = panel->grid()->item(row - 1, column);
  return item ? item->text() : QString();
}

// Two sized pipes of 管材3 at 佛山, t1 = 12 min, 按内径计算 off, default material 管材2.
QStringList file130() {
  return {QStringLiteral("室外详细计算文件，版本号1.30，"),
          QStringLiteral("省=广东"),
          QStringLiteral("市=佛山"),
          QStringLiteral("重现期=3"),
          QStringLiteral("地面集水时间t1=12"),
          QStringLiteral("默认管道材质=管材2"),
          QStringLiteral("按内径计算=0"),
          QStringLiteral("默认坡度=4"),
          QStringLiteral("管段数=2"),
          QStringLiteral("1=50|1|0|2|0|0|0|0.65|0|0|0|0|管材3|0|0|0|0|dn|400|376|5|0|0|0|0|0|0|0"),
          QStringLiteral("2=60|1|0|2|0|0|0|0.65|0|0|0|0|管材3|0|0|0|0|dn|500|470|0|0|0|0|0|0|0|0")};
}

// The same two segments in the column layout of 1.10, with t1 = 15 min.
QStringList file110() {
  return {QStringLiteral("室外详细计算文件，版本号1.10，"),
          QStringLiteral("管段编号,1-2,2-3"),
          QStringLiteral("管段长度m,50.00,60.00"),
          QStringLiteral("汇水面积ha,1.0000,1.0000"),
          QStringLiteral("转输面积ha,,1.0000"),
          QStringLiteral("重现期Y,2.0,2.0"),
          QStringLiteral("降雨历时min,15.00,16.00"),
          QStringLiteral("管内时间min,,"),
          QStringLiteral("暴雨强度L/s.ha,,"),
          QStringLiteral("径流系数,0.650,0.650"),
          QStringLiteral("平均径流系数,,"),
          QStringLiteral("单位流量(L/s)/ha,,"),
          QStringLiteral("附加流量L/s,0.00,0.00"),
          QStringLiteral("设计流量L/s,,"),
          QStringLiteral("管(沟)材质,管材3,管材3"),
          QStringLiteral("管径|沟底宽(m),dn400,dn500"),
          QStringLiteral("内径mm|沟W×H(m),376,470"),
          QStringLiteral("坡度‰,5.00,4.00"),
          QStringLiteral("流速m/s,,"),
          QStringLiteral("排水能力L/s,,"),
          QStringLiteral("管道坡降m,,")};
}

} // namespace

class TestDetailDataWindow : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void loadIntoTheWindowAndSaveBack() {
    Fixture f;
    QVERIFY(f.start());
    f.window->RadioButton1Click(f.find<QRadioButton>(QStringLiteral("RadioButton4")));
    auto *panel = f.window->findChild<DetailCalcPanel *>();
    QVERIFY(panel);
    QString chosen;
    panel->askOpenFileName = [&chosen](const QString &) { return chosen; };
    panel->askSaveFileName = [&chosen](const QString &) { return chosen; };
    const auto write = [&f](const QString &name, const QByteArray &bytes) {
      QFile file(f.folder() + u'/' + name);
      QVERIFY(file.open(QIODevice::WriteOnly));
      QCOMPARE(file.write(bytes), bytes.size());
    };
    const auto text = [&f](const char *edit) {
      return f.find<QLineEdit>(QString::fromLatin1(edit))->text();
    };
    auto *byInner = f.find<QCheckBox>(QStringLiteral("chk_CalcByInner"));
    auto *pipes = f.find<QComboBox>(QStringLiteral("cbb_Pipe"));
    QVERIFY(byInner->isChecked());

    write(QStringLiteral("net.txt"), gbk(file130()));
    chosen = f.folder() + QStringLiteral("/net.txt");
    f.watchdog.expect(QStringLiteral("提示"));
    f.find<QPushButton>(QStringLiteral("btn_XiangSuan3"))->click();
    QCOMPARE(f.watchdog.answered.size(), 1);
    QCOMPARE(f.watchdog.answered[0].text, QStringLiteral("计算数据载入成功！"));
    QCOMPARE(f.watchdog.answered[0].icon, QMessageBox::Information);
    QCOMPARE(f.window->currentProvince(), QStringLiteral("广东"));
    QCOMPARE(f.window->currentCity(), QStringLiteral("佛山"));
    QCOMPARE(text("EditRepeatYear"), QStringLiteral("3.00"));
    QCOMPARE(text("EditStormTime"), QStringLiteral("12.00"));
    QCOMPARE(text("EditHengGuanPoDu"), QStringLiteral("4.000"));
    QCOMPARE(pipes->currentText(), QStringLiteral("管材2"));
    QVERIFY(!byInner->isChecked());
    // 复算 with the file's t1 and the city's formula, q = 2001(1+0.811 lg P)/(t+8)^0.711.
    QCOMPARE(panel->grid()->rowCount(), 2);
    QCOMPARE(cell(panel, 1, 4), QStringLiteral("12.00"));
    QCOMPARE(cell(panel, 1, 12),
             formatSignificant(3, 2, 2001 * (1 + 0.811 * std::log10(2.0)) / std::pow(20.0, 0.711)));
    QCOMPARE(cell(panel, 1, 18), QStringLiteral("dn400"));
    QCOMPARE(cell(panel, 1, 19), QStringLiteral("400"));
    QCOMPARE(cell(panel, 2, 20), QStringLiteral("4.00")); // the default slope for its 0
    QVERIFY(!cell(panel, 2, 22).isEmpty());

    // Saved back: the fields as they stand now, the records with what 复算 computed.
    chosen = f.folder() + QStringLiteral("/again");
    f.find<QPushButton>(QStringLiteral("btn_XiangSuan2"))->click();
    QFile saved(chosen + QStringLiteral(".txt"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString(QStringDecoder("GBK").decode(saved.readAll())).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 12);
    QCOMPARE(lines.mid(1, 8),
             (QStringList{QStringLiteral("省=广东"), QStringLiteral("市=佛山"),
                          QStringLiteral("重现期=3.00"), QStringLiteral("地面集水时间t1=12.00"),
                          QStringLiteral("默认管道材质=管材2"), QStringLiteral("按内径计算=0"),
                          QStringLiteral("默认坡度=4.000"), QStringLiteral("管段数=2")}));
    QVERIFY2(lines[9].startsWith(QStringLiteral("1=50|1|0|2|12|")), qPrintable(lines[9]));
    QVERIFY2(lines[10].contains(QStringLiteral("|管材3|0|0|0|0|dn|500|500|4|")),
             qPrintable(lines[10]));

    // A 1.10 file over it, after the question: no place in it, so 佛山 stays; 按内径计算 on.
    write(QStringLiteral("old.txt"), gbk(file110()));
    chosen = f.folder() + QStringLiteral("/old.txt");
    f.watchdog.expect(QStringLiteral("询问"));
    f.watchdog.expect(QStringLiteral("提示"));
    f.find<QPushButton>(QStringLiteral("btn_XiangSuan3"))->click();
    QCOMPARE(f.watchdog.answered.size(), 3);
    QCOMPARE(f.watchdog.answered[1].text, QStringLiteral("载入数据会使现有的数据丢失，继续吗？"));
    QCOMPARE(f.watchdog.answered[1].icon, QMessageBox::Question);
    QCOMPARE(f.window->currentCity(), QStringLiteral("佛山"));
    QVERIFY(byInner->isChecked());
    QCOMPARE(text("EditStormTime"), QStringLiteral("15.00"));
    QCOMPARE(cell(panel, 1, 4), QStringLiteral("15.00"));
    QCOMPARE(cell(panel, 1, 19), QStringLiteral("376")); // by the inner diameter now
    QVERIFY(f.watchdog.unexpected.isEmpty());
  }
};

LINSUAN_TEST(TestDetailDataWindow)
#include "test_detail_data_window.moc"
