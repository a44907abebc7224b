#include "shell/help_sections.h"

#include <array>
#include <utility>

namespace HelpSections {

namespace {
const QString Start = QStringLiteral("快速入门");
const QString Chain = QStringLiteral("室外详算");

struct Entry {
  const char *window;
  const char *section;
};
constexpr std::array Windows{
    Entry{"FormStormCalc", "快速入门"},
    Entry{"TFormDetailCalc", "室外详算"},
    Entry{"FormAddDetailData", "输入和修改管段"},
    Entry{"FormPipeCalc", "雨水管优化计算"},
    Entry{"FormRectDitchCalc", "矩形(梯形)明沟计算"},
    Entry{"FormPipeInfo", "编辑管道参数"},
    Entry{"FormIntensity", "暴雨强度查算表、IDF 曲线和设计暴雨"},
    Entry{"FormAddModifyFormula", "自定义公式和分享"},
    Entry{"FormAreaDefine", "公式目录"},
    Entry{"FormUpdate", "安装和更新"},
    Entry{"FormAbout", "安装和更新"},
    Entry{"TitleBlockDialog", "计算书 PDF 和打印"},
};
} // namespace

QString forWindow(const QString &objectName, bool detailChain) {
  if (objectName == QLatin1String("FormStormCalc") && detailChain)
    return Chain;
  for (const Entry &entry : Windows)
    if (objectName == QLatin1String(entry.window))
      return QString::fromUtf8(entry.section);
  return Start;
}

QStringList all() {
  QStringList sections{Start, Chain};
  for (const Entry &entry : Windows)
    if (!sections.contains(QString::fromUtf8(entry.section)))
      sections.append(QString::fromUtf8(entry.section));
  return sections;
}

} // namespace HelpSections
