/*
 * Collects the settings of a file dialog and builds the Qt dialog only inside DoModal. The
 * constructor cleans the suggested name and converts the filter; a title has to be set before
 * DoModal. Path and filter index are written only after a file was accepted, so a cancel leaves
 * them as they were.
 */
#include "controls/xfiledialog.h"

#include <QDir>
#include <QFileDialog>

#include "controls/filedialogrules.h"
#include "platform/win/message_box.h"
#include "resources/stringtable.h"
#include "shell/tracelog.h"

namespace dorvane {

CXFileDialog::CXFileDialog(bool open, const QString& defaultExtension, const QString& initialFileName,
                           uint32_t flags, const QString& filter, QWidget* parent)
    : open_(open), defaultExtension_(defaultExtension), flags_(flags), parent_(parent) {
  const InitialFileName clean = CleanInitialFileName(initialFileName);
  folder_ = clean.folder;
  name_ = clean.name;
  nameFilters_ = QtNameFilters(filter);
}

void CXFileDialog::SetTitle(uint32_t stringId) {
  if (stringId != 0) title_ = QString::fromStdString(ResourceString(stringId));
}

int CXFileDialog::DoModal() {
  QFileDialog dialog(parent_);
  dialog.setObjectName(QStringLiteral("CXFileDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(open_ ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  // Only opening can demand an existing file; a name to save to may be new.
  if (open_) dialog.setFileMode((flags_ & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  // Qt's option is the opposite of the flag: without the prompt flag the question is switched off.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !(flags_ & OFN_OVERWRITEPROMPT));
  dialog.setOption(QFileDialog::DontResolveSymlinks, (flags_ & OFN_NODEREFERENCELINKS) != 0);
  if (!defaultExtension_.isEmpty()) dialog.setDefaultSuffix(defaultExtension_);
  if (!title_.isEmpty()) dialog.setWindowTitle(title_);
  if (!nameFilters_.isEmpty()) dialog.setNameFilters(nameFilters_);
  // The folder goes first, because selectFile looks for a bare name in the dialog's current
  // directory.
  if (!folder_.isEmpty()) dialog.setDirectory(folder_);
  if (!name_.isEmpty()) dialog.selectFile(name_);

  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    // Qt's dialog has no extended error of its own: every end without a file is a cancel.
    TraceLog("CXFileDialog::Do ERROR [%x]", 0u);
    return valdo::win::IDCANCEL;
  }
  path_ = QDir::toNativeSeparators(dialog.selectedFiles().front());
  // Looked up in the list given to the dialog, as Qt reports the chosen filter by its text.
  filterIndex_ = FilterIndexOf(nameFilters_, dialog.selectedNameFilter());
  return valdo::win::IDOK;
}

}  // namespace dorvane
