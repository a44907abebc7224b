#pragma once
// The title block (图签) of a calculation sheet and the sheets' fixed texts. Kept apart from the
// sheet itself so the settings file can store the block without the calculation's types.
#include <QString>

struct TitleBlock {
  QString project;  // 工程名称
  QString subItem;  // 子项
  QString designer; // 设计
  QString checker;  // 校对
  QString date;     // 日期, as the user wrote it
};

namespace SheetTexts {
inline const QString Project = QStringLiteral("工程名称");
inline const QString SubItem = QStringLiteral("子项");
inline const QString Designer = QStringLiteral("设计");
inline const QString Checker = QStringLiteral("校对");
inline const QString Date = QStringLiteral("日期");
inline const QString TextHeading = QStringLiteral("雨水计算书");
inline const QString ChainHeading = QStringLiteral("室外雨水管渠水力计算表");
inline const QString NothingToPrint = QStringLiteral("没有可输出的计算书，请先完成计算");
inline const QString NoSegments = QStringLiteral("没有管段数据，请先输入管段并计算");
} // namespace SheetTexts
