// The chain's data file is outside input: any bytes must read as a data file of some version, a
// foreign file or a read that stops with its message — without a crash, a sanitizer report or a
// hang — and whatever was read must write back and read again the same.
#include "chain/chain_data_file.h"
#include "common/app_error.h"
#include "common/text_file.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  QStringList lines;
  try {
    lines = splitLines(decodeText(bytes).text);
  } catch (const AppError &) { // UTF-16 without a byte-order mark
    return 0;
  }
  const DetailFileLoad load = readDetailDataLines(lines);
  if (load.status == DetailFileLoad::Status::Failed && load.errorText.isEmpty())
    std::abort();
  for (const TDetailCalcData &segment : load.segments) {
    // A record read back from its own text is the same record.
    TDetailCalcData again;
    detailDataFromText(again, DetailDataToText(segment));
    if (DetailDataToText(again) != DetailDataToText(segment))
      std::abort();
  }
  return 0;
}
