// CInoutListSettingDialog: dialog 277, "CSV/Excel Import/Export File Specification": creates,
// changes, renames and deletes the project's exchange specifications (the data-access library's
// list templates, one tagged value "Template_<name>" each).
//
// The fields offered are the requirement column set's, never-exported ones left out; each list
// entry shows a caption with its marks and carries its attribute number. Controls by number:
// name 1068, delimiter 1456, note 1075, default file name 1278, Browse 1274, direction 1224,
// key 1290, Available Fields 1281, File Fields 1282, Up 1183, Down 1184, Add Field 1046, Remove
// Field 1275, New 1200, Save "1", Save As 1273, Delete 1201, Close "2". Library errors raised by
// the list objects pass to the caller. User-interface thread only.
#pragma once

#include <QDialog>

#include <functional>
#include <string>

#include "platform/com/unknown.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace tessaly {
struct _TemplateItemList;
}

namespace dorvane {

class CAttributeItem;
class CDorvaneData;
class CXEditBox;
class DorvaneSession;

// The marks of an entry.
inline constexpr const char* kExportOnlyMark = " (Export Only)";
inline constexpr const char* kNoUpdateMark = " (No Update when Import)";

class CInoutListSettingDialog : public QDialog {
  Q_OBJECT
 public:
  CInoutListSettingDialog(CDorvaneData& data, DorvaneSession& session, QWidget* parent = nullptr);
  ~CInoutListSettingDialog() override;

  int DoModal() { return exec(); }
  void LoadSpecification();
  void SaveSpecification();
  void SaveSpecificationAs();
  void DeleteSpecification();
  void NewSpecification();
  void UpdateButtons();

  void AddFields();
  void RemoveFields();
  void MoveField(int step);

  // The default file name chooser: the proposed name in, the chosen path out ("" cancels). By
  // default the program's open-file dialog.
  std::function<std::string(const std::string& proposed)> m_chooseFile;

  bool IsModified() const { return m_bModified; }
  const std::string& LoadedName() const { return m_strLoadedName; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The selected entry of the name box: the current one while its text stands in the box.
  int SelectedNameIndex() const;
  std::string NameText() const;
  void FillNameBox(const std::string& select);
  QListWidgetItem* Entry(QListWidget* list, CAttributeItem& item, bool fileFields);
  void UpdateMoveButtons();
  void SetModified();
  void OnNameEdited();
  void OnBrowse();

  CDorvaneData& m_data;
  valdo::com::ComPtr<tessaly::_TemplateItemList> m_pList;
  bool m_bModified = false;
  std::string m_strLoadedName;
  int m_nLastSelected = -1;
  bool m_bLoading = false;

  QComboBox* m_cmbName = nullptr;
  QComboBox* m_cmbDelimiter = nullptr;
  CXEditBox* m_editNote = nullptr;
  QLineEdit* m_editFileName = nullptr;
  QComboBox* m_cmbDirection = nullptr;
  QComboBox* m_cmbKey = nullptr;
  QListWidget* m_listAvailable = nullptr;
  QListWidget* m_listFile = nullptr;
  QPushButton* m_btnUp = nullptr;
  QPushButton* m_btnDown = nullptr;
  QPushButton* m_btnAdd = nullptr;
  QPushButton* m_btnRemove = nullptr;
  QPushButton* m_btnSave = nullptr;
  QPushButton* m_btnSaveAs = nullptr;
  QPushButton* m_btnDelete = nullptr;
};

}  // namespace dorvane
