// CXFileDialog: the program's one dialog for a file to open or a name to save to, on Qt's own
// file dialog (not the desktop's). A suggested name is split at its last "/" and cleaned
// before the dialog shows it (filedialogrules.h); the filter keeps the program's
// "description|pattern|...||" form. DoModal answers IDOK or IDCANCEL; a cancel (or any other
// end without a file) writes "CXFileDialog::Do ERROR [0]" to the program's log.
// Held on the stack for one dialog; GUI thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

class QWidget;

namespace dorvane {

// Option flags as the program's callers combine them.
inline constexpr uint32_t OFN_READONLY = 0x1;
inline constexpr uint32_t OFN_OVERWRITEPROMPT = 0x2;
inline constexpr uint32_t OFN_HIDEREADONLY = 0x4;
inline constexpr uint32_t OFN_PATHMUSTEXIST = 0x800;
inline constexpr uint32_t OFN_FILEMUSTEXIST = 0x1000;
inline constexpr uint32_t OFN_CREATEPROMPT = 0x2000;
// A link (shortcut) is chosen as itself, not as its target.
inline constexpr uint32_t OFN_NODEREFERENCELINKS = 0x100000;

class CXFileDialog {
 public:
  // defaultExtension without a dot ("csv"); empty for none.
  CXFileDialog(bool open, const QString& defaultExtension, const QString& initialFileName, uint32_t flags,
               const QString& filter, QWidget* parent);

  // A non-zero string id of the program's table becomes the title; 0 keeps the default.
  void SetTitle(uint32_t stringId);
  // A title of the caller's own.
  void SetTitleText(const QString& title) { title_ = title; }
  int DoModal();
  QString GetPathName() const { return path_; }
  int GetFilterIndex() const { return filterIndex_; }

  // What the dialog starts with.
  QString InitialFolder() const { return folder_; }
  QString InitialName() const { return name_; }
  QStringList NameFilters() const { return nameFilters_; }

 private:
  bool open_;
  QString defaultExtension_;
  uint32_t flags_;
  QWidget* parent_;
  QString folder_;
  QString name_;
  QStringList nameFilters_;
  QString title_;
  QString path_;
  int filterIndex_ = 0;
};

}  // namespace dorvane
