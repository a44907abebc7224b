#include "shell/ui/form_storm_calc.h"

#include "build_settings.h"

#include <QFont>

TFormStormCalc::TFormStormCalc(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FormStormCalc"));
  setWindowTitle(windowCaption());
  // 微软雅黑 12 px, with the CJK sans face as the fallback where it is not installed.
  QFont font;
  font.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("微软雅黑"),
                    QStringLiteral("Noto Sans CJK SC")});
  font.setPixelSize(12);
  setFont(font);
  // System menu and minimise button only: the window is not maximised.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  resize(466, 623);
}

TFormStormCalc::~TFormStormCalc() = default;

QString TFormStormCalc::windowCaption() {
  return QStringLiteral("霖算(") + QString::fromUtf8(BuildSettings::WebAddress) +
         QStringLiteral(")");
}
