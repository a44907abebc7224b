#include "shell/settings_file.h"

#include "common/app_error.h"
#include "common/text_file.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <string>

// Byte mode: SimpleIni keeps the GB18030 bytes of keys and values as they are.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace {

// A settings file is a few hundred bytes; anything far larger is not ours.
constexpr qint64 MaxSettingsFileSize = 1 << 20;

std::string toBytes(const QString &text) {
  QStringEncoder encoder("GB18030");
  const QByteArray bytes = encoder.encode(text);
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString fromBytes(const char *bytes) {
  QStringDecoder decoder("GB18030");
  return decoder.decode(QByteArrayView(bytes));
}

class SettingsIni {
public:
  SettingsIni() {
    m_ini.SetUnicode(false);
    m_ini.SetSpaces(false); // key=value, as the private-profile writer puts it
  }

  // Loads `path` when it exists and can be read; otherwise the data stays empty.
  void load(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxSettingsFileSize)
      return;
    const QByteArray raw = file.readAll();
    QString text;
    try {
      text = decodeText(raw, path).text;
    } catch (const AppError &) {
      return; // unreadable: the defaults
    }
    // A file saved by an editor in UTF-8 is read as what it says and written back in GB18030.
    if (m_ini.LoadData(toBytes(text)) < 0)
      m_ini.Reset();
  }

  QString text(const QString &section, const QString &key, const QString &fallback) const {
    const char *value = m_ini.GetValue(toBytes(section).c_str(), toBytes(key).c_str(), nullptr);
    if (!value)
      return fallback;
    QString result = fromBytes(value);
    // The private-profile readers strip one pair of enclosing quotes.
    if (result.size() >= 2 && result.startsWith(u'"') && result.endsWith(u'"'))
      result = result.mid(1, result.size() - 2);
    return result;
  }

  int integer(const QString &section, const QString &key, int fallback) const {
    const char *value = m_ini.GetValue(toBytes(section).c_str(), toBytes(key).c_str(), nullptr);
    if (!value)
      return fallback;
    bool ok = false;
    const int number = fromBytes(value).trimmed().toInt(&ok, 10);
    return ok ? number : fallback;
  }

  bool boolean(const QString &section, const QString &key, bool fallback) const {
    return integer(section, key, fallback ? 1 : 0) != 0;
  }

  void setText(const QString &section, const QString &key, const QString &value) {
    // Blanks around a value, or a leading quote, would be lost on reading without quotes.
    const bool quote = value != value.trimmed() || value.startsWith(u'"');
    const QString stored = quote ? u'"' + value + u'"' : value;
    m_ini.SetValue(toBytes(section).c_str(), toBytes(key).c_str(), toBytes(stored).c_str());
  }
  void setInteger(const QString &section, const QString &key, int value) {
    setText(section, key, QString::number(value));
  }
  void setBoolean(const QString &section, const QString &key, bool value) {
    setText(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
  }

  QByteArray save() const {
    std::string out;
    if (m_ini.Save(out, false) < 0)
      throw AppError(QStringLiteral("无法生成设置文件的内容"));
    QByteArray bytes(out.data(), static_cast<qsizetype>(out.size()));
    // CR LF, as the program's text files have (GB18030 has no 0x0A inside a character).
    if (!bytes.contains("\r\n")) {
      // One empty line between sections.
      while (bytes.contains("\n\n\n"))
        bytes.replace("\n\n\n", "\n\n");
      bytes.replace("\n", "\r\n");
    }
    return bytes;
  }

private:
  CSimpleIniA m_ini;
};

} // namespace

StoredSettings readSettingsFile(const QString &path) {
  using namespace SettingsKeys;
  SettingsIni ini;
  ini.load(path);
  StoredSettings s;
  s.showAreaDefine = ini.boolean(Options, ShowAreaDefine, s.showAreaDefine);
  s.scrollCalcBookToBottom = ini.boolean(Options, ScrollToEnd, s.scrollCalcBookToBottom);
  s.standardChecks = ini.boolean(Options, StandardChecks, s.standardChecks);
  s.calcType = ini.integer(LastData, CalcType, s.calcType);
  s.showMainFOnly = ini.boolean(LastData, ShowMainOnly, s.showMainFOnly);
  s.calcByInner = ini.boolean(LastData, CalcByInner, s.calcByInner);
  s.province = ini.text(LastData, Province, s.province);
  s.city = ini.text(LastData, City, s.city);
  s.formulaIndex = ini.integer(LastData, FormulaIndex, s.formulaIndex);
  s.repeatYear = ini.text(LastData, RepeatYear, s.repeatYear);
  s.stormTime = ini.text(LastData, StormTime, s.stormTime);
  s.flowK = ini.text(LastData, FlowK, s.flowK);
  s.flowArea = ini.text(LastData, FlowArea, s.flowArea);
  s.runoffCoefficient = ini.text(LastData, Runoff, s.runoffCoefficient);
  s.hengGuanPoDu = ini.text(LastData, HengGuanPoDu, s.hengGuanPoDu);
  s.xuanDiaoGuanPoDu = ini.text(LastData, XuanDiaoGuanPoDu, s.xuanDiaoGuanPoDu);
  s.pipeNum = ini.text(LastData, PipeNum, s.pipeNum);
  s.pipeIndex = ini.integer(LastData, PipeIndex, s.pipeIndex);
  s.gouKuan = ini.text(LastData, GouKuan, s.gouKuan);
  s.gouCuCaoXiShu = ini.text(LastData, GouCuCaoXiShu, s.gouCuCaoXiShu);
  s.sideSlope = ini.text(LastData, BianPoXiShu, s.sideSlope);
  return s;
}

void writeSettingsFile(const QString &path, const StoredSettings &s) {
  using namespace SettingsKeys;
  SettingsIni ini;
  ini.load(path);
  ini.setBoolean(LastData, ShowMainOnly, s.showMainFOnly);
  ini.setBoolean(LastData, CalcByInner, s.calcByInner);
  ini.setText(LastData, Province, s.province);
  ini.setText(LastData, City, s.city);
  ini.setInteger(LastData, FormulaIndex, s.formulaIndex);
  ini.setText(LastData, RepeatYear, s.repeatYear);
  ini.setText(LastData, StormTime, s.stormTime);
  ini.setText(LastData, FlowK, s.flowK);
  ini.setText(LastData, FlowArea, s.flowArea);
  ini.setText(LastData, Runoff, s.runoffCoefficient);
  ini.setBoolean(Options, ShowAreaDefine, s.showAreaDefine);
  ini.setBoolean(Options, ScrollToEnd, s.scrollCalcBookToBottom);
  ini.setBoolean(Options, StandardChecks, s.standardChecks);
  ini.setText(LastData, HengGuanPoDu, s.hengGuanPoDu);
  ini.setText(LastData, XuanDiaoGuanPoDu, s.xuanDiaoGuanPoDu);
  ini.setText(LastData, PipeNum, s.pipeNum);
  ini.setInteger(LastData, PipeIndex, s.pipeIndex);
  ini.setText(LastData, GouKuan, s.gouKuan);
  ini.setText(LastData, GouCuCaoXiShu, s.gouCuCaoXiShu);
  ini.setText(LastData, BianPoXiShu, s.sideSlope);
  // Written only while one of the four types is checked.
  if (s.calcType >= 1 && s.calcType <= 4)
    ini.setInteger(LastData, CalcType, s.calcType);
  writeFileAtomically(path, ini.save());
}

bool readShareChoice(const QString &path) {
  SettingsIni ini;
  ini.load(path);
  return ini.boolean(SettingsKeys::Options, SettingsKeys::ShareFormula, false);
}

void writeShareChoice(const QString &path, bool share) {
  SettingsIni ini;
  ini.load(path);
  ini.setBoolean(SettingsKeys::Options, SettingsKeys::ShareFormula, share);
  writeFileAtomically(path, ini.save());
}

QString readSettingsText(const QString &path, const QString &section, const QString &key) {
  SettingsIni ini;
  ini.load(path);
  return ini.text(section, key, QString());
}

void writeSettingsTexts(const QString &path, const QString &section,
                        const QList<std::pair<QString, QString>> &values) {
  SettingsIni ini;
  ini.load(path);
  for (const auto &[key, value] : values)
    ini.setText(section, key, value);
  writeFileAtomically(path, ini.save());
}

TitleBlock readTitleBlock(const QString &path, const QString &today) {
  using namespace TitleBlockKeys;
  SettingsIni ini;
  ini.load(path);
  TitleBlock block;
  block.project = ini.text(Section, Project, QString());
  block.subItem = ini.text(Section, SubItem, QString());
  block.designer = ini.text(Section, Designer, QString());
  block.checker = ini.text(Section, Checker, QString());
  const QString date = ini.text(Section, Date, QString());
  const QString confirmedOn = ini.text(Section, DateConfirmedOn, QString());
  block.date = date.trimmed().isEmpty() || date == confirmedOn ? today : date;
  return block;
}

void writeTitleBlock(const QString &path, const TitleBlock &block, const QString &today) {
  using namespace TitleBlockKeys;
  SettingsIni ini;
  ini.load(path);
  ini.setText(Section, Project, block.project);
  ini.setText(Section, SubItem, block.subItem);
  ini.setText(Section, Designer, block.designer);
  ini.setText(Section, Checker, block.checker);
  ini.setText(Section, Date, block.date);
  ini.setText(Section, DateConfirmedOn, today);
  writeFileAtomically(path, ini.save());
}
