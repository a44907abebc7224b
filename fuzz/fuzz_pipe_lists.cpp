// The diameter lists of a custom pipe (a file typed by hand, or what the pipe editor writes):
// any list must split and check without a crash, a sanitizer report or a hang, and a list the
// program accepts must read back from the file as the same entries.
//
// The input is a list text; after its first line feed, the inner-diameter list.
#include "common/app_error.h"
#include "common/text_file.h"
#include "hydraulics/custom_pipe_file.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
  const qsizetype cut = text.indexOf(u'\n');
  const QString outer = cut < 0 ? text : text.left(cut);
  const QString inner = cut < 0 ? text : text.mid(cut + 1);

  const QStringList entries = splitQuotedPipeList(outer);
  if (splitQuotedPipeList(joinPipeList(entries)) != entries)
    std::abort();

  CustomPipeSection section;
  section.name = QStringLiteral("自制管");
  section.diameters = joinPipeList(entries);
  section.innerDiameters = joinPipeList(splitQuotedPipeList(inner));
  section.prefix = QStringLiteral("DN");
  section.crudeRadio = QStringLiteral("0.013");
  section.pipeType = QStringLiteral("钢管");
  // Lists the program would use (numbers above 0, as many inner as outer diameters) must come
  // back from the file as written; others are refused before they are saved.
  if (!checkCustomPipeData(section).isEmpty() || !checkCustomPipeSectionText(section).isEmpty())
    return 0;
  QStringList lines;
  try {
    lines = withCustomPipeSection({QStringLiteral("[其他]"), QStringLiteral("Diamter=1")}, section);
  } catch (const AppError &) {
    std::abort(); // the section passed the check
  }
  const QByteArray written = encodeText(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"),
                                        TextEncoding::Utf8, true);
  const auto back = findCustomPipeSection(parseCustomPipeFile(written).sections, section.name);
  if (!back || splitQuotedPipeList(back->diameters) != entries ||
      splitQuotedPipeList(back->innerDiameters) != splitQuotedPipeList(section.innerDiameters))
    std::abort();
  return 0;
}
