#pragma once
// Sharing a formula with the maker: the user's message, the formula's source, the one formula
// line being shared and the attachments the user picked, packed into one zip archive and posted
// to the sharing endpoint as a multipart form with the single file part "file". Nothing else of
// the custom formula file goes: not the user's other formulas, not their comments, not the
// list of hidden formulas. The window asks before sending, showing what goes and where.
//
// The work folder is a fresh private folder in the temporary folder (never one of a fixed name,
// which another user of the machine could have prepared), removed with everything in it however
// the sharing ends. The information file carries an empty "手机=" line: the program collects no
// phone number. The two time-outs (connecting and waiting for the answer) are 2000 ms each.
#include <QString>
#include <QStringList>
#include <QUrl>

struct SharedFormula {
  QString memo;            // 留言
  QString source;          // 出处
  QString formulaLine;     // the shared formula's line: id|province|city|type|a1|c|a1c|b|n
  QStringList attachments; // full paths; files that no longer exist are left out
};

namespace FormulaShare {
inline constexpr int TimeoutMs = 2000;
inline const QString InfoFileName = QStringLiteral("信息.txt");

// http://<LINSUAN_SHARE_HOST>/zb_users/upload/nimbolex/upload.php
QUrl defaultEndpoint();

// The formula line with `id` among the custom formula file's `lines` (the last one, as the
// lists read it); empty when there is none.
QString formulaLineWithId(const QStringList &lines, const QString &id);

// The question asked before sending: the address, and everything that goes (the formula line,
// the message, the source, the names of the attachments that still exist).
QString confirmationText(const SharedFormula &formula, const QUrl &endpoint);

// Added to the error of a share that failed: the formula itself is safe.
inline const QString SavedLocally = QStringLiteral("公式已保存在本机，只是没有分享出去。");

// Writes 信息.txt (GB18030, CR LF: 手机=, 留言=, 出处=, the formula line) and copies the
// attachments into `workFolder` (an attachment whose name is taken gets " (2)", " (3)" … before its
// suffix, so nothing is overwritten), then packs the folder's files with deflate into
// "<1000…9998>.zip" in the same folder and returns its path. Throws AppError when a file cannot be
// written, copied or packed.
QString packSharedFormula(const QString &workFolder, const SharedFormula &formula);

// Posts the archive to `endpoint` and returns the answer's body as UTF-8 text, whatever the HTTP
// status. Throws AppError when the server cannot be reached or does not answer in time.
QString uploadSharedFormula(const QString &zipPath, const QUrl &endpoint,
                            int timeoutMs = TimeoutMs);

// The whole share: work folder in `temporaryFolder` (empty: the system's), pack, upload, remove.
QString shareFormula(const SharedFormula &formula, const QUrl &endpoint,
                     const QString &temporaryFolder = QString());
} // namespace FormulaShare
