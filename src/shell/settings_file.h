#pragma once
// options.ini: the window's last choices and inputs between runs.
//
// The file is a private-profile INI file in GB18030 (the ANSI code page of Chinese Windows) with
// two sections, OPTIONS (the two menu options) and LASTDATA (the last state of the window).
// Booleans are written "1"/"0" and read as integers, anything but 0 counting as true; a value
// that cannot be read as an integer gives its key's default, so a damaged or hand-edited file
// never stops the start. Texts are kept exactly as they stand in the controls: a text with
// blanks around it (or beginning with a double quote) is written between double quotes, which
// the private-profile readers strip again.
//
// Writing keeps what else the file holds (other keys, comments) and the order in which keys were
// first written; a new file gets the order of SaveSettings. The file is written whole and
// atomically.
#include <QString>

namespace SettingsKeys {
inline const QString Options = QStringLiteral("OPTIONS");
inline const QString LastData = QStringLiteral("LASTDATA");

inline const QString ShowAreaDefine = QStringLiteral("显示适用范围图示");
inline const QString ScrollToEnd = QStringLiteral("计算书滚动至末尾");
inline const QString StandardChecks = QStringLiteral("规范校核");

inline const QString CalcType = QStringLiteral("计算类型序号");
inline const QString ShowMainOnly = QStringLiteral("只显示总公式");
inline const QString CalcByInner = QStringLiteral("按内径计算");
inline const QString Province = QStringLiteral("省");
inline const QString City = QStringLiteral("市");
inline const QString FormulaIndex = QStringLiteral("公式编号");
inline const QString RepeatYear = QStringLiteral("重现期");
inline const QString StormTime = QStringLiteral("降雨历时");
inline const QString FlowK = QStringLiteral("流量校正系数");
inline const QString FlowArea = QStringLiteral("汇水面积");
inline const QString Runoff = QStringLiteral("综合径流系数");
inline const QString HengGuanPoDu = QStringLiteral("横管坡度");
inline const QString XuanDiaoGuanPoDu = QStringLiteral("悬吊管坡度");
inline const QString PipeNum = QStringLiteral("管道数量");
inline const QString PipeIndex = QStringLiteral("管材序号");
inline const QString GouKuan = QStringLiteral("明沟宽");
inline const QString GouCuCaoXiShu = QStringLiteral("明沟粗糙系数");
} // namespace SettingsKeys

// What the file holds, with the defaults a missing or unreadable value gives.
struct StoredSettings {
  bool showAreaDefine = true;
  bool scrollCalcBookToBottom = false;
  bool standardChecks = true; // the "[规范校核]" block below the calculation text
  // 1 to 4 as stored; any other number changes nothing on restore. 0 when the window had no
  // checked type (nothing is written then).
  int calcType = 1;
  bool showMainFOnly = false;
  bool calcByInner = true;
  QString province;
  QString city;
  int formulaIndex = 0; // −1: none selected
  QString repeatYear;
  QString stormTime;
  QString flowK;
  QString flowArea;
  QString runoffCoefficient;
  QString hengGuanPoDu;
  QString xuanDiaoGuanPoDu;
  QString pipeNum;
  int pipeIndex = -1;
  QString gouKuan = QStringLiteral("0.40");
  QString gouCuCaoXiShu = QStringLiteral("0.013");
};

// Reads `path`. A missing, unreadable or damaged file, and every missing or bad value, give the
// defaults above; nothing is reported.
StoredSettings ReadSettingsFile(const QString &path);

// Writes `settings` in the order of SaveSettings (see above), keeping whatever else an existing
// readable file holds. Throws AppError naming the file when it cannot be written.
void WriteSettingsFile(const QString &path, const StoredSettings &settings);
