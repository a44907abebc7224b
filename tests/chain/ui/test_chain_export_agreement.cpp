// The window's 输出结果 and linsuan-cli network --export write the same workbook for the same
// chain: a data file loaded into the panel (which computes it, 复算) and exported, and the same
// file given to the command line, on the shipped catalogue, give equal parts. A chain with a
// branch and a ditch covers every column of both sheets.
#include "chain/chain_data_file.h"
#include "chain/ui/chain_calc_panel.h"
#include "engine/calc_fields.h"
#include "program_run.h"
#include "session/calc_session.h"
#include "test_registry.h"
#include "test_support.h"
#include "zip_entries.h"

#include <QFile>
#include <QPushButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

QByteArray gbk(const QStringList &lines) {
  QStringEncoder encoder("GBK");
  const QByteArray bytes = encoder.encode(lines.join(QStringLiteral("\r\n")) + "\r\n");
  if (encoder.hasError())
    qFatal("fixture text outside GBK");
  return bytes;
}

// 重庆 江北区, t1 = 12 min: a plastic pipe (its inner diameter differs from the nominal one), a
// concrete pipe with a branch and an additional flow, and an open rectangular ditch with its
// depth.
QStringList chainFile(bool byInner) {
  return {QStringLiteral("室外详细计算文件，版本号1.30，"),
          QStringLiteral("省=重庆"),
          QStringLiteral("市=江北区"),
          QStringLiteral("重现期=3"),
          QStringLiteral("地面集水时间t1=12"),
          QStringLiteral("默认管道材质=钢筋混凝土管"),
          QStringLiteral("按内径计算=") + (byInner ? u'1' : u'0'),
          QStringLiteral("默认坡度=3"),
          QStringLiteral("管段数=3"),
          QStringLiteral(
              "1=50|0.5|0|3|0|0|0|0.6|0|0|0|0|PVC-U排水管|0|0|0|0|dn|200|200|3|0|0|0|0|0|0|0"),
          QStringLiteral("2=60|0.7|0|2|0|0|0|0.6|0|0|2|0|钢筋混凝土管|0|0|0|0|d|500|500|0|0|0|0|"
                         "0.4|0.8|15|0"),
          QStringLiteral(
              "3=80|0.8|0|3|0|0|0|0.6|0|0|0|0|矩形明沟|0.015|1.2|0.5|0||0|0|2|0|0|0|0|0|0|0")};
}

} // namespace

class TestChainExportAgreement : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QTemporaryDir m_exeFolder; // no custom files: the shipped catalogue alone
  QString m_program;

  QString fixture(const QString &name, const QByteArray &bytes) {
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
      qFatal("fixture not written");
    return path;
  }

private Q_SLOTS:
  void initTestCase() {
    QVERIFY(m_dir.isValid() && m_exeFolder.isValid());
    m_program = m_exeFolder.filePath(QStringLiteral("linsuan-cli"));
    QVERIFY(QFile::copy(QStringLiteral(LINSUAN_CLI_PATH), m_program));
    QFile::setPermissions(m_program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  }

  void windowAndCommandLineWriteTheSameWorkbook_data() {
    QTest::addColumn<bool>("byInner");
    QTest::newRow("nominal diameters") << false;
    QTest::newRow("inner diameters") << true;
  }
  void windowAndCommandLineWriteTheSameWorkbook() {
    QFETCH(bool, byInner);
    const QString data =
        fixture(QStringLiteral("chain%1.txt").arg(byInner), gbk(chainFile(byInner)));

    CalcSession::Sources sources;
    sources.exeFolder = m_exeFolder.path();
    sources.measure = TestSupport::simpleMeasurer();
    CalcSession session(sources);
    session.openOrThrow();
    CalcInputs inputs = designInputs();
    inputs.calcType = CalcType::OutdoorDetail;
    inputs.EditHengGuanPoDu = QStringLiteral("5");

    DetailCalcPanel panel;
    QStringList errors;
    panel.setHost({[&session] { return &session; }, [&inputs] { return inputs; }, {}});
    panel.showError = [&errors](const QString &text) { errors << text; };
    panel.showInformation = [](const QString &, const QString &) {};
    panel.askQuestion = [](const QString &, const QString &) { return true; };
    panel.askOpenFileName = [&data](const QString &) { return data; };
    // The main window's part of a load: the place and the three edits, the default material
    // and 按内径计算.
    panel.applyFileSettings = [&](const DetailFileLoad &load) {
      applyDetailFileInputs(load, {QStringLiteral("钢筋混凝土管")}, inputs);
      inputs.province = load.province.value_or(QString());
      inputs.city = load.city.value_or(QString());
      session.listCity(inputs.province, inputs.city, false);
    };
    const QString fromWindow = m_dir.filePath(QStringLiteral("window%1.xlsx").arg(byInner));
    CalcWorkbookCommand &command = panel.workbookCommand();
    command.askFileName = [&fromWindow](const QString &) { return fromWindow; };
    command.openFile = [](const QString &) {};
    command.showInfo = [&errors](const QString &text) { errors << text; };
    command.showError = [&errors](const QString &text) { errors << text; };

    panel.LoadDetailData(); // loads and computes (复算)
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    QVERIFY(panel.detailState().computed);
    QCOMPARE(inputs.calcByInner, byInner);
    auto *exportButton = panel.findChild<QPushButton *>(QStringLiteral("btn_XiangSuan5"));
    QVERIFY(exportButton);
    QTest::mouseClick(exportButton, Qt::LeftButton);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));

    const QString fromCli = m_dir.filePath(QStringLiteral("cli%1.xlsx").arg(byInner));
    const TestProcess::Run r =
        TestProcess::runProgram(m_program, {"network", data, "--export", fromCli});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));

    QString error;
    const QMap<QString, QByteArray> window = TestZip::readZip(fromWindow, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QMap<QString, QByteArray> cli = TestZip::readZip(fromCli, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(window.keys(), cli.keys());
    for (auto it = window.cbegin(); it != window.cend(); ++it)
      QVERIFY2(it.value() == cli.value(it.key()), qPrintable(it.key()));
    // Not two empty workbooks: the rows of all three segments, the ditch and the branch are in.
    const QByteArray strings = window.value(QStringLiteral("xl/sharedStrings.xml"));
    QVERIFY(strings.contains(QStringLiteral("矩形明沟 n=0.015").toUtf8()));
    QVERIFY(strings.contains(QStringLiteral("重庆-江北区").toUtf8()));
    const QByteArray checks = window.value(QStringLiteral("xl/worksheets/sheet2.xml"));
    QVERIFY(checks.contains("<c r=\"B4\""));
    QVERIFY(checks.contains(">0.4000<") || checks.contains(">0.4<"));
  }
};

LINSUAN_TEST(TestChainExportAgreement)
#include "test_chain_export_agreement.moc"
