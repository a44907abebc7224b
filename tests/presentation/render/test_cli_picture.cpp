// linsuan-cli picture writes the picture the window's 保存公式图片 draws for the same formula.
#include "engine/calc_fields.h"
#include "presentation/render/formula_picture.h"
#include "session/calc_session.h"

#include "program_run.h"
#include "test_registry.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

class TestCliPicture : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QString m_program;
  std::unique_ptr<CalcSession> m_session;

  using Run = TestProcess::Run;
  Run run(const QStringList &args) { return TestProcess::runProgram(m_program, args); }

  // The panel texts the window shows for the city with its defaults.
  FormulaPanelTexts windowTexts(const QString &province, const QString &city) {
    m_session->listCity(province, city, false);
    CalcInputs in = defaultInputs(CalcType::RoofSingle);
    in.calcByInner = true;
    in.province = province;
    in.city = city;
    m_session->calculate(in);
    return m_session->state().Panel.texts;
  }

private Q_SLOTS:
  void initTestCase() {
    // A copy beside which no custom files lie, so the shipped catalogue alone counts.
    m_program = m_dir.filePath(QStringLiteral("linsuan-cli"));
    QVERIFY(TestProcess::copyCliProgram(m_program));
    CalcSession::Sources sources;
    sources.exeFolder = m_dir.path();
    m_session = std::make_unique<CalcSession>(sources);
    m_session->openOrThrow();
  }
  void cleanupTestCase() { m_session.reset(); }

  void sameAsTheWindowsPicture_data() {
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("file");
    QTest::newRow("北京 png") << QStringLiteral("北京") << QStringLiteral("北京")
                              << QStringLiteral("b.png");
    QTest::newRow("广州番禺区 bmp")
        << QStringLiteral("广东") << QStringLiteral("广州番禺区") << QStringLiteral("g.bmp");
  }
  void sameAsTheWindowsPicture() {
    QFETCH(QString, province);
    QFETCH(QString, city);
    QFETCH(QString, file);
    const QString path = m_dir.filePath(file);
    const Run r = run({QStringLiteral("picture"), province, city, path});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const FormulaPanelTexts texts = windowTexts(province, city);
    QVERIFY(!texts.top.isEmpty());
    const QImage expected = drawFormulaPicture(texts);
    const QImage written(path);
    QCOMPARE(written.size(), expected.size());
    QCOMPARE(written.convertToFormat(QImage::Format_RGB888), expected);
  }

  void refusals() {
    // No formula for an unknown city: exit 1 with the message, no file.
    const QString path = m_dir.filePath(QStringLiteral("none.png"));
    const Run none = run(
        {QStringLiteral("picture"), QStringLiteral("北京"), QStringLiteral("没有这个城市"), path});
    QCOMPARE(none.exitCode, 1);
    QVERIFY2(none.err.contains(QStringLiteral("出错：")), qPrintable(none.err));
    QVERIFY(!QFile::exists(path));
    // A file type the picture has not: a usage error.
    const Run gif = run({QStringLiteral("picture"), QStringLiteral("北京"), QStringLiteral("北京"),
                         m_dir.filePath(QStringLiteral("f.gif"))});
    QCOMPARE(gif.exitCode, 2);
  }
};

LINSUAN_TEST(TestCliPicture)
#include "test_cli_picture.moc"
