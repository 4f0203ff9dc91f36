// What the file dialog makes of its caller's texts before it shows: the suggested name split
// into folder and name and cleaned of the characters a file name cannot hold, and the
// program's filter texts ("All files (*.*)|*.*||": description and pattern pairs, each
// followed by "|") as Qt name filters with the 1-based filter index kept. Pure functions.
#pragma once

#include <QString>
#include <QStringList>

namespace dorvane {

// Longest name or folder the dialog takes; longer texts are cut, never refused.
inline constexpr int kFileDialogTextLimit = 4095;

struct InitialFileName {
  QString folder;  // empty: none given
  QString name;
};
// Split at the last "/" (the folder separator here); without one the whole text is the name.
InitialFileName SplitInitialFileName(const QString& text);
// Without / * ? " < > | and ":", cut to the limit.
QString SanitizeFileName(const QString& name);
// The same, but "/" and ":" stay.
QString SanitizeFolderName(const QString& folder);
// Both, on a suggested text.
InitialFileName CleanInitialFileName(const QString& text);

struct FileFilter {
  QString description;
  QString patterns;  // as the caller wrote them, ";" between patterns
};
// The pairs of "a|b|c|d||"; an unpaired last description is dropped.
std::vector<FileFilter> ParseFilter(const QString& filter);
// Qt's name filter of a pair: the description with the patterns in parentheses, space between
// them, "*.*" as "*" (every name, as the program means it); a description that ends with its
// patterns in parentheses shows them once ("All files (*.*)" becomes "All files (*)").
QString QtNameFilter(const FileFilter& filter);
QStringList QtNameFilters(const QString& filter);
// The 1-based index of a name filter; 0 when it is not one of them.
int FilterIndexOf(const QStringList& nameFilters, const QString& nameFilter);

}  // namespace dorvane
