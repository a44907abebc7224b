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
#include "sheets/title_block.h"

#include <QList>
#include <QString>
#include <utility>

namespace SettingsKeys {
inline const QString Options = QStringLiteral("OPTIONS");
inline const QString LastData = QStringLiteral("LASTDATA");

inline const QString ShowAreaDefine = QStringLiteral("显示适用范围图示");
inline const QString ScrollToEnd = QStringLiteral("计算书滚动至末尾");
inline const QString StandardChecks = QStringLiteral("规范校核");
inline const QString ShareFormula = QStringLiteral("分享新公式");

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
inline const QString BianPoXiShu = QStringLiteral("明沟边坡系数");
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
  QString sideSlope; // a trapezoidal ditch's side slope m; empty: the window's default stays
};

// Reads `path`. A missing, unreadable or damaged file, and every missing or bad value, give the
// defaults above; nothing is reported.
StoredSettings readSettingsFile(const QString &path);

// Writes `settings` in the order of SaveSettings (see above), keeping whatever else an existing
// readable file holds. Throws AppError naming the file when it cannot be written.
void writeSettingsFile(const QString &path, const StoredSettings &settings);

// Whether the formula dialog's share box was last left ticked (OPTIONS, 分享新公式); false when
// the file or the key is missing or unreadable. Written at once when the user changes it,
// keeping whatever else the file holds; throws AppError naming the file when it cannot be written.
bool readShareChoice(const QString &path);
void writeShareChoice(const QString &path, bool share);

// One text of a section of its own (the dialogs' folders, the window's place), read and written
// apart from SaveSettings and keeping whatever else the file holds. Reading a missing file or key
// gives an empty text; writing throws AppError naming the file when it cannot be written.
QString readSettingsText(const QString &path, const QString &section, const QString &key);
void writeSettingsTexts(const QString &path, const QString &section,
                        const QList<std::pair<QString, QString>> &values);

namespace WindowKeys {
inline const QString Section = QStringLiteral("WINDOW");
inline const QString Left = QStringLiteral("left");
inline const QString Top = QStringLiteral("top");
inline const QString Width = QStringLiteral("width");
inline const QString Height = QStringLiteral("height");
inline const QString Maximized = QStringLiteral("maximized");
} // namespace WindowKeys

namespace FolderKeys {
inline const QString Section = QStringLiteral("FOLDERS");
} // namespace FolderKeys

// The title block of the calculation sheets, in a section of its own (TITLEBLOCK) that the
// window writes when the user confirms the title block dialog, so nothing typed there is lost.
namespace TitleBlockKeys {
inline const QString Section = QStringLiteral("TITLEBLOCK");
inline const QString Project = QStringLiteral("工程名称");
inline const QString SubItem = QStringLiteral("子项");
inline const QString Designer = QStringLiteral("设计");
inline const QString Checker = QStringLiteral("校对");
inline const QString Date = QStringLiteral("日期");
// The day the date was confirmed: a date that was that very day follows the calendar.
inline const QString DateConfirmedOn = QStringLiteral("日期填写日");
} // namespace TitleBlockKeys

// The title block stored in `path`, the date as the dialog should offer it on `today`: a date
// the user set to another day stays; one left at the day it was confirmed on, or none, is
// `today`. A missing or unreadable file gives empty names.
TitleBlock readTitleBlock(const QString &path, const QString &today);

// Stores the title block confirmed on `today`, keeping whatever else the file holds. Throws
// AppError naming the file when it cannot be written.
void writeTitleBlock(const QString &path, const TitleBlock &block, const QString &today);
