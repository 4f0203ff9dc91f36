// CInoutListDialog: dialog 276, "List Import/Export": a list page of the main view goes to a CSV
// file or a workbook, or a CSV file comes into requirements, through one CCsvListCtrl per Run.
// The dialog stays open between runs and shows every run's progress lines.
//
// Controls by number: page 1277, format 1198, List Items 1100, Spec. 1279, specification 1068,
// Edit/New.. 1272, the three flags 1363 1411 1479, Import 1094, Export 1097, the keys 1287 1288
// 1289 1426 in group 1290, file name 1278, Browse 1274, progress 1280, Open File 1250, Print
// Results 1271 (hidden), Run "1", Close "2". The pages are the main view's and are not owned.
// User-interface thread only.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

#include "exchange/csvlistctrl.h"
#include "platform/com/unknown.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace tessaly {
struct _TemplateItemList;
}

namespace dorvane {

class LongWork;

class SheetList;
class SheetProperty;

inline constexpr int kExchangeImport = 0;
inline constexpr int kExchangeExport = 1;
inline constexpr int kExchangeCsv = 0;
inline constexpr int kExchangeExcel = 1;

class CInoutListDialog : public QDialog, public ExchangeProgress {
  Q_OBJECT
 public:
  CInoutListDialog(int direction, int format, CDorvaneData& data, DorvaneSession& session, QWidget* parent = nullptr);
  ~CInoutListDialog() override;

  void SetListPages(const SheetList* pages, int current);
  int DoModal() { return exec(); }
  void AddProgressLine(const std::string& text) override;
  void KeepAlive() override;

  void UpdateControlStates();
  void ApplyDirectionAndKey();
  void OnRun();
  void OnBrowse();
  void OnOpenFile();

  int GetDirection() const { return m_nDirection; }
  int GetFormat() const { return m_nFormat; }
  int GetUpdateIdentifyItem() const { return m_nUpdateIdentifyItem; }
  std::vector<std::string> ProgressLines() const;

  // What a run asks of the main window.
  ImportHooks m_importHooks;
  // Opens a file with its program (the main window's file link); unset: nothing opens.
  std::function<void(const std::string& path)> m_openFile;
  // The file dialog: save or open, the filter ("a|*.a||"), the extension and the proposed name
  // in; the chosen path out, "" for a cancel. By default the program's file dialog.
  std::function<std::string(bool save, const std::string& filter, const std::string& extension,
                            const std::string& proposed)>
      m_chooseFile;
  // The editor of exchange specifications, modal; by default CInoutListSettingDialog.
  std::function<void()> m_editSpecifications;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OnInitDialog();
  SheetProperty* SelectedPage() const;
  bool IsListPage(const SheetProperty* page) const;
  void FillSpecificationBox();
  void OnTabName();
  void OnFormat();
  void OnListItems();
  void OnSpec();
  void OnImport();
  void OnExport();
  void OnKey(int key);
  void OnSpecificationChosen();
  void OnEditSpecifications();
  // Asks before an export replaces a file the save dialog did not choose; false: leave it.
  bool MayWrite(const std::string& path) const;
  void SetButtonsEnabledForRun(bool enabled);

  CDorvaneData& m_data;
  DorvaneSession& m_session;
  int m_nDirection;
  int m_nFormat;
  int m_nUpdateIdentifyItem = 0;
  const SheetList* m_pPages = nullptr;
  int m_nCurrentPage = -1;
  valdo::com::ComPtr<tessaly::_TemplateItemList> m_pSpecifications;
  bool m_bRunning = false;
  bool m_bInitialized = false;
  // The path the save dialog last chose (it asked about replacing it).
  std::string m_strConfirmedPath;
  // While a run lasts: the program repaints between its steps and starts no command.
  std::unique_ptr<LongWork> m_work;

  QComboBox* m_cmbTabName = nullptr;
  QComboBox* m_cmbFormat = nullptr;
  QRadioButton* m_radioListItems = nullptr;
  QRadioButton* m_radioSpec = nullptr;
  QComboBox* m_cmbSpec = nullptr;
  QPushButton* m_btnEditNew = nullptr;
  QCheckBox* m_chkDateAndPerson = nullptr;
  QCheckBox* m_chkLogicalValue = nullptr;
  QCheckBox* m_chkUtf8 = nullptr;
  QRadioButton* m_radioImport = nullptr;
  QRadioButton* m_radioExport = nullptr;
  QGroupBox* m_groupKey = nullptr;
  QRadioButton* m_radioKeys[4] = {};
  QLineEdit* m_editFileName = nullptr;
  QPushButton* m_btnBrowse = nullptr;
  QListWidget* m_listProgress = nullptr;
  QPushButton* m_btnOpenFile = nullptr;
  QPushButton* m_btnRun = nullptr;
  QPushButton* m_btnClose = nullptr;
};

}  // namespace dorvane
