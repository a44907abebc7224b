#pragma once
// The data file of the outdoor chain (室外详算数据): the segments and the main-window settings
// they were computed with, as text.
//
// The program writes version 1.30: a header line, name=value lines for the settings and the
// segment count, then one line "k=record" per segment, the record being the 28 fields joined by
// "|". A chain with elevation inputs (chain/chain_elevation.h: hasElevationData) is written as
// 1.40 instead: the same lines, the elevation settings among the named lines, and each record
// two fields longer (the ground elevations at its start and end, empty where unknown), so a
// chain without them still opens in programs that read 1.30 only. It reads 1.00 … 1.40: an older
// file is upgraded in memory one version at a time (1.00 gains the additional-flow column, 1.10's
// column lines become 1.20's records, 1.20's records gain four zero branch fields) and then read
// as 1.30; a 1.40 file is read as 1.30 with its elevation lines and fields. Files are GB18030 (GBK
// for every GBK character) without a byte-order mark, CR LF after every line; a file with a UTF-8
// or UTF-16 mark is read in that encoding.
//
// Reading never changes the program: it returns what the file holds, and a window or the
// command line applies it (applyDetailFileInputs). A file that fails part-way gives the settings
// and segments read before the failure and the error's text.
#include "chain/chain_calc_data.h"
#include "engine/storm_calc_state.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

inline constexpr int DetailRecordFields = 28;
// The fields of a record of version 1.40: the 28, then the ground at its start and end.
inline constexpr int DetailRecordFieldsWithGround = DetailRecordFields + 2;

// What a data file may hold. A real project has hundreds of segments; these limits are far above
// that and keep a damaged or hostile file from taking minutes and gigabytes. A file beyond them
// is refused with a message, the size before anything is read.
namespace DetailFileLimits {
inline constexpr int MaxSegments = 100'000;
inline constexpr qint64 MaxFileBytes = 64LL * 1024 * 1024; // 64 MiB
inline constexpr int MaxFieldChars = 4096;                 // one field or setting value
inline constexpr int MaxLines = MaxSegments + 1000;
// A record line: its number, "=" and 30 fields at their largest.
inline constexpr int MaxLineChars = 16 + DetailRecordFieldsWithGround * (MaxFieldChars + 1);
} // namespace DetailFileLimits

// The record text of one segment: the 28 fields in the file's order, numbers in the general
// form (formatGeneral), the material and the diameter prefix as they are; a text holding "|" or
// beginning with a double quote is written in double quotes, so that it reads back whole.
QString DetailDataToText(const TDetailCalcData &data);
// The names of the record's fields in the file's order, as its messages give them (the column
// schema's, chain/chain_grid.h).
QStringList detailRecordFieldLabels();
// Fills all 28 fields from a record text. Throws AppError naming the field when a number field is
// no number or the record has fewer than 28 fields; `data` then holds the fields read before.
void detailDataFromText(TDetailCalcData &data, const QString &text);

// The main-window settings a file stores, as the window shows them.
struct DetailFileSettings {
  QString province;         // "省": CurrentProvince
  QString city;             // "市": CurrentCity
  QString repeatYear;       // "重现期": EditRepeatYear as typed
  QString stormTime;        // "地面集水时间t1": EditStormTime as typed
  QString pipeMaterial;     // "默认管道材质": the material chosen in cbb_Pipe
  bool calcByInner = false; // "按内径计算"
  QString defaultSlope;     // "默认坡度": EditHengGuanPoDu as typed
};

// What a read gave. The settings are read in the order the window applies them; each one is
// set only when it was read before the read stopped.
struct DetailFileLoad {
  enum class Status {
    NotDataFile,    // line 1 lacks "室外详细计算文件": nothing may change
    UnknownVersion, // the marker without a version this program reads: nothing may change
    Loaded,         // every setting and every segment read
    Failed,         // stopped part-way: errorText; what was read before stays
  };
  Status status = Status::NotDataFile;
  QString version; // "1.00" … "1.40" as the header named it; empty when unknown
  std::optional<QString> province;
  std::optional<QString> city;
  std::optional<QString> repeatYear;   // formatted with 2 decimals, ready for EditRepeatYear
  std::optional<QString> stormTime;    // formatted with 2 decimals, ready for EditStormTime
  std::optional<QString> pipeMaterial; // chosen only where the material list holds it
  std::optional<bool> calcByInner;
  std::optional<QString> defaultSlope; // formatted with 3 decimals, ready for EditHengGuanPoDu
  // The elevation settings of a 1.40 file; the defaults for older files.
  ChainElevationSettings elevation;
  std::vector<TDetailCalcData> segments;
  QString errorText; // why the read stopped (Failed), without the "出错：" prefix
};

// The lines of the file, without line ends: version 1.40 when the chain has elevation inputs,
// else 1.30.
QStringList detailDataLines(const DetailFileSettings &settings,
                            const std::vector<TDetailCalcData> &segments,
                            const ChainElevationSettings &elevation = {});
// Writes them whole and atomically (a temporary file beside the target, then renamed) in
// GB18030 with CR LF; throws AppError when the file cannot be written.
void writeDetailDataFile(const QString &path, const DetailFileSettings &settings,
                         const std::vector<TDetailCalcData> &segments,
                         const ChainElevationSettings &elevation = {});

// Reads the lines of a file of any version. Besides unreadable numbers and short records, a read
// stops at a segment count smaller than the records the file holds, at a segment value outside
// its limits (detail_segment_limits.h) and at a file beyond DetailFileLimits.
DetailFileLoad readDetailDataLines(QStringList lines);
// Reads a file; a file that cannot be read or decoded, or is larger than
// DetailFileLimits::MaxFileBytes, throws AppError naming it.
DetailFileLoad readDetailDataFile(const QString &path);

// "室外详算数据YYYYMMDD.txt" for the date.
QString defaultDetailDataFileName(const QDate &date);
// The name with its extension replaced by ".txt" (added when it has none).
QString withTxtExtension(const QString &path);

// The window-independent part of applying a loaded file: the three edits, the default material
// (only one the list holds) and 按内径计算 go into `inputs`, each as far as the file was read.
// The province and the city need the pickers and are left to the caller (see
// chooseDetailFilePlace).
void applyDetailFileInputs(const DetailFileLoad &load, const QStringList &materials,
                           CalcInputs &inputs);

// The place a loaded file leaves selected, starting from `province` and `city`: the file's
// province when `provinces` lists it (with its first city, as the province change selects it),
// then the file's city when that province's cities list it.
struct DetailFilePlace {
  QString province;
  QString city;
};
DetailFilePlace chooseDetailFilePlace(const DetailFileLoad &load, DetailFilePlace current,
                                      const QStringList &provinces,
                                      const std::function<QStringList(const QString &)> &cities);

namespace DetailFileMessages {
inline const QString NothingToSave = QStringLiteral("没有数据可以保存！");
inline const QString ConfirmLoad = QStringLiteral("载入数据会使现有的数据丢失，继续吗？");
inline const QString NotDataFile = QStringLiteral("该文件不是室外详细计算数据文件！！");
inline const QString UnknownVersion =
    QStringLiteral("该文件的版本号无法识别，本程序只能读取版本号1.00、1.10、1.20、1.30、1.40的"
                   "室外详细计算数据文件，数据未载入！");
inline const QString Loaded = QStringLiteral("计算数据载入成功！");
} // namespace DetailFileMessages
