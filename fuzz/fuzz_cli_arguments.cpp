// linsuan-cli's command line is outside input: any words must parse for a command or be refused
// with a usage error, and any typed province or city must resolve to a listed name or to the
// names that come closest, without a crash, a sanitizer report or a hang.
//
// The input is the words, one a line. The first byte chooses how many words the command takes.
#include "catalogue/name_resolution.h"
#include "cli/cli_arguments.h"

#include <cstdint>
#include <cstdlib>

namespace {
const QStringList ValueOptions{
    "--province", "--city",      "--csv",        "--depth",    "--designer",  "--diameter",
    "--digits",   "--duration",  "--export",     "--flow",     "--flow-unit", "--format",
    "--formula",  "--gradient",  "--kind",       "--material", "--pdf",       "--peak",
    "--project",  "--roughness", "--side-slope", "--slope",    "--step",      "--t",
    "--type",     "--unit",      "--width"};
const QStringList FlagOptions{"--allow-extrapolation", "--check",   "--initial", "--inner",
                              "--main-only",           "--no-inner"};
// Names of the pickers with the traps of resolution: one that begins another, the same initials,
// full-width brackets, names of one character.
const QStringList Names{
    QStringLiteral("广东"),         QStringLiteral("广西"),
    QStringLiteral("广州中心城区"), QStringLiteral("广州中心城区（单一重现期）"),
    QStringLiteral("广州从化区"),   QStringLiteral("湖北"),
    QStringLiteral("湖南"),         QStringLiteral("重庆"),
    QStringLiteral("雄安新区"),     QStringLiteral("A")};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size == 0)
    return 0;
  const int words = 1 + data[0] % 4;
  const QStringList args =
      QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)).split(u'\n');
  try {
    const Parsed p = parseArguments(args, words, ValueOptions, FlagOptions);
    if (p.positional.size() != words)
      std::abort();
    (void)optionalInt(p, QStringLiteral("--digits"), 3);
    for (auto it = p.values.cbegin(); it != p.values.cend(); ++it)
      try {
        (void)numberList(it.value(), it.key());
      } catch (const UsageError &) {
      }
  } catch (const UsageError &) {
  }
  for (const QString &typed : args) {
    const NameResolution r = resolveName(Names, typed);
    if (r.found() && !Names.contains(r.name))
      std::abort();
    for (const QString &candidate : r.candidates)
      if (!Names.contains(candidate))
        std::abort();
    (void)unresolvedProvinceText(typed, r.candidates);
    (void)unresolvedCityText(Names.first(), typed, r.candidates);
  }
  return 0;
}
