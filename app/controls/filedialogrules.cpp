/*
 * Cleans suggested file names and translates filter texts by plain string work, without touching
 * the disk or a widget. A suggested text is split first and each half then cleaned by its own
 * rule. A filter text goes through ParseFilter into pairs, and QtNameFilter rewrites each pair for
 * Qt.
 */
#include "controls/filedialogrules.h"

#include <vector>

namespace dorvane {

namespace {

QString Without(const QString& text, const QString& removed) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text)
    if (!removed.contains(c)) out.append(c);
  return out;
}

QString Cut(QString text) {
  if (text.size() <= kFileDialogTextLimit) return text;
  // With the limit of 4095, a high surrogate at index 4094 would lose its partner, so the text is
  // then cut to 4094.
  int at = kFileDialogTextLimit;
  // Never half a character.
  if (text.at(at - 1).isHighSurrogate()) --at;
  text.truncate(at);
  return text;
}

}  // namespace

InitialFileName SplitInitialFileName(const QString& text) {
  const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
  if (slash < 0) return {QString(), text};
  return {text.left(slash), text.mid(slash + 1)};
}

QString SanitizeFileName(const QString& name) { return Cut(Without(name, QStringLiteral("/*?\"<>|:"))); }

QString SanitizeFolderName(const QString& folder) { return Cut(Without(folder, QStringLiteral("*?\"<>|"))); }

InitialFileName CleanInitialFileName(const QString& text) {
  // The split must come first, since SanitizeFileName removes the "/" it looks for.
  // "docs/a:b?.txt" becomes folder "docs" and name "ab.txt".
  InitialFileName split = SplitInitialFileName(text);
  return {SanitizeFolderName(split.folder), SanitizeFileName(split.name)};
}

std::vector<FileFilter> ParseFilter(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  std::vector<FileFilter> out;
  // "All files (*.*)|*.*||" splits into four parts, the last two empty: the first pair is taken
  // and the loop stops at the second.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) break;  // the closing "||"
    out.push_back({parts[i], parts[i + 1]});
  }
  return out;
}

QString QtNameFilter(const FileFilter& filter) {
  QStringList patterns = filter.patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  for (QString& p : patterns) {
    p = p.trimmed();
    if (p == QLatin1String("*.*")) p = QStringLiteral("*");
  }
  // Qt takes the patterns from the last parentheses of the text; the caller's own copy of
  // its patterns there gives way to them.
  const QString group = QLatin1Char('(') + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  QString description = filter.description.trimmed();
  // Compared with the patterns as the caller wrote them: "Text (*.txt;*.log)" with "*.txt;*.log"
  // loses its own group and becomes "Text (*.txt *.log)".
  const QString own = QLatin1Char('(') + filter.patterns + QLatin1Char(')');
  if (description.endsWith(own)) description = description.left(description.size() - own.size()).trimmed();
  if (description.isEmpty()) return group;
  return description + QLatin1Char(' ') + group;
}

QStringList QtNameFilters(const QString& filter) {
  QStringList out;
  for (const FileFilter& f : ParseFilter(filter)) out.push_back(QtNameFilter(f));
  return out;
}

int FilterIndexOf(const QStringList& nameFilters, const QString& nameFilter) {
  const qsizetype at = nameFilters.indexOf(nameFilter);
  // Counting from 1 leaves 0 free for "not found".
  return at < 0 ? 0 : static_cast<int>(at) + 1;
}

}  // namespace dorvane
