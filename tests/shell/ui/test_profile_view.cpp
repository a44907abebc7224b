// The profile view: what it draws for a hand-built profile at the scales chosen, its sheets, its
// three exports, the message in place of a drawing, and — in the main window — that 文件 →
// 纵断面图 opens it and every 初算 or 复算 of the chain redraws it.
#include "../../chain/profile_fixture.h"
#include "chain/ui/chain_calc_panel.h"
#include "common/app_error.h"
#include "sheets/ui/profile_view.h"
#include "test_registry.h"
#include "window_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

using namespace ProfileTest;

namespace {

// Dark pixels of the canvas as it paints now: a drawing has thousands, a message a few hundred.
int darkPixels(QWidget *canvas) {
  const QImage image = canvas->grab().toImage();
  int dark = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 100)
        ++dark;
  return dark;
}

} // namespace

class TestProfileView : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void drawsAtTheChosenScales() {
    ProfileView view;
    view.resize(900, 650);
    view.show();
    QWidget *canvas = view.findChild<QWidget *>(QStringLiteral("ProfileCanvas"));
    const int empty = darkPixels(canvas);
    view.setProfile(evenChain(10, 100));
    QVERIFY(view.drawing());
    QCOMPARE(view.drawing()->horizontalScale, 2000); // chosen: 1 km does not fit at 1:1000
    QCOMPARE(view.drawing()->pages.size(), size_t(2));
    QVERIFY(darkPixels(canvas) > empty + 2000);

    auto *h = view.findChild<QComboBox *>(QStringLiteral("cbb_ScaleH"));
    auto *sheet = view.findChild<QSpinBox *>(QStringLiteral("spn_Sheet"));
    h->setCurrentIndex(h->findData(1000));
    QCOMPARE(view.scales().horizontal, 1000);
    QCOMPARE(view.drawing()->pages.size(), size_t(4));
    QCOMPARE(sheet->maximum(), 4);
    sheet->setValue(4);
    QCOMPARE(view.sheet(), 3);

    // A vertical scale the heights do not fit: the reason instead of the drawing, no export.
    auto *v = view.findChild<QComboBox *>(QStringLiteral("cbb_ScaleV"));
    ChainProfile deep = threeSegments();
    deep.nodes[0].ground = 30.0;
    view.setProfile(deep);
    v->setCurrentIndex(v->findData(50));
    QVERIFY(!view.drawing());
    QVERIFY2(view.message().contains(QStringLiteral("按竖向比例 1:50 超出图幅")),
             qPrintable(view.message()));
    QVERIFY(!view.findChild<QPushButton *>(QStringLiteral("btn_ProfileDxf"))->isEnabled());
    v->setCurrentIndex(0);
    QVERIFY(view.drawing());
    QVERIFY(view.findChild<QPushButton *>(QStringLiteral("btn_ProfileDxf"))->isEnabled());
  }

  void exportsTheThreeFormats() {
    const QTemporaryDir dir;
    ProfileView view;
    view.setProfile(threeSegments());
    QString asked;
    QString answer;
    view.askSavePath = [&](const QString &suggested, const QString &) {
      asked = suggested;
      return answer;
    };
    QStringList errors;
    view.showError = [&errors](const QString &text) { errors << text; };

    const struct {
      const char *button;
      QString name;
      QString file;
      QByteArray start;
    } cases[] = {
        {"btn_ProfilePdf", QStringLiteral("a.pdf"), QStringLiteral("a.pdf"), "%PDF"},
        {"btn_ProfileSvg", QStringLiteral("b"), QStringLiteral("b.svg"), "<?xml"},
        {"btn_ProfileDxf", QStringLiteral("c.DXF"), QStringLiteral("c.DXF"), "999\ndxflib"},
    };
    for (const auto &c : cases) {
      answer = dir.filePath(c.name);
      view.findChild<QPushButton *>(QLatin1String(c.button))->click();
      QFile file(dir.filePath(c.file));
      QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(c.file));
      QVERIFY2(file.readAll().startsWith(c.start), c.button);
    }
    QCOMPARE(asked, QStringLiteral("雨水干管纵断面图.dxf"));
    QVERIFY(errors.isEmpty());

    // Cancelled: nothing written, nothing said; an unwritable place: the reason.
    answer.clear();
    view.btn_ProfileSvgClick();
    QVERIFY(errors.isEmpty());
    answer = dir.filePath(QStringLiteral("no/such/folder/x.svg"));
    view.btn_ProfileSvgClick();
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors[0].startsWith(QStringLiteral("出错：")));
  }

  void sourceWithoutElevationsShowsItsMessage() {
    ProfileView view;
    bool elevations = true;
    view.setSource([&elevations] {
      if (!elevations)
        throw AppError(QStringLiteral("此管网没有标高数据"));
      return threeSegments();
    });
    view.refresh();
    QVERIFY(view.drawing());
    elevations = false;
    view.refresh();
    QVERIFY(!view.drawing());
    QCOMPARE(view.message(), QStringLiteral("此管网没有标高数据"));
    QVERIFY(!view.findChild<QPushButton *>(QStringLiteral("btn_ProfilePdf"))->isEnabled());
  }

  // 文件 → 纵断面图 opens the view; a calculation of the chain makes it ask for the profile again.
  void mainWindowOpensAndFollowsTheChain() {
    WindowTest::Fixture f;
    QVERIFY(f.start());
    QAction *item = f.window->findChild<QAction *>(QStringLiteral("mni_ProfileView"));
    QVERIFY(item);
    QVERIFY(item->isEnabled());
    QCOMPARE(item->parent()->objectName(), QStringLiteral("menu_File"));
    item->trigger();
    auto *view = f.window->findChild<ProfileView *>();
    QVERIFY(view);
    QVERIFY(view->isVisible());
    QVERIFY(view->isWindow());
    // No chain with elevations yet.
    QCOMPARE(view->message(), QStringLiteral("此管网没有标高数据"));

    int asked = 0;
    view->setSource([&asked] {
      ++asked;
      return threeSegments();
    });
    auto *panel = f.window->findChild<DetailCalcPanel *>();
    QVERIFY(panel);
    panel->showError = [](const QString &) {};
    panel->CalcDetailNetwork(true);
    QCOMPARE(asked, 1);
    QVERIFY(view->drawing());
    QCOMPARE(view->drawing()->title, QStringLiteral("雨水干管"));
    item->trigger(); // opened again: the same view
    QCOMPARE(f.window->findChildren<ProfileView *>().size(), 1);
    view->close();
    QVERIFY(f.watchdog.unexpected.isEmpty());
    f.window->close();
  }
};

LINSUAN_TEST(TestProfileView)
#include "test_profile_view.moc"
