// COutDocumentDialog: "Export Document", which writes one package subtree of the requirements
// tree as an RTF document through a template of the modelling tool, or as HTML, and resolves
// the requirement references of an RTF result.
//
// The rules are outdocumentrules.h's; the dialog shows them and runs the export inside "&Run",
// with progress lines painted as they come. Controls by number: check boxes 1165, 1141, 1166,
// "&Run" "1", "&Close" "2", type 1198, template 1294, progress 1280, package name 1263, file
// name 1278, package "Browse" 1041, file "Browse" 1274. User-interface thread only.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "docoutput/outdocumentrules.h"
#include "platform/com/unknown.h"
#include "tessaly/package.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace dorvane {

class CDorvaneComboBox;
class CDorvaneData;
class DorvaneSession;
class PackageChooser;

class COutDocumentDialog : public QDialog {
  Q_OBJECT
 public:
  COutDocumentDialog(CDorvaneData& data, DorvaneSession& session, int type, QWidget* parent = nullptr);
  ~COutDocumentDialog() override;

  // The package to export (an element handle); by default the requirements root.
  void SetPackage(int32_t packageHandle);
  int DoModal();

  void AddProgress(const std::string& text);
  void AddProgress(uint32_t stringId);
  void UpdateRunButton();
  void GenerateDocument();

  // Tests: the save dialog replaced (extension, proposed name) -> path, "" for a cancel.
  std::function<std::string(const std::string& extension, const std::string& proposed)> m_chooseFile;
  // Where the tool keeps "LAST_DOC_TEMPLATE"; by default the tool's "OPTIONS" key.
  std::string m_strToolOptionsKey;

  int32_t GetPackageHandle() const { return m_nPackageHandle; }
  OutDocumentOptions GetOptions() const;
  std::string GetFileName() const;
  std::string GetTemplate() const;
  int GetType() const { return m_nType; }

 protected:
  void showEvent(QShowEvent* event) override;
  void OnInitDialog();
  void OnOK();
  void OnTypeChanged();
  void OnBrowsePackage();
  void OnBrowseFile();

 private:
  valdo::com::ComPtr<tessaly::_Package> Package();
  void ShowPackageName();

  CDorvaneData& m_data;
  DorvaneSession& m_session;
  int m_nType;
  int32_t m_nPackageHandle = 0;
  valdo::com::ComPtr<tessaly::_Package> m_pPackage;  // cached for m_nPackageHandle
  bool m_bHaveTemplates = false;
  bool m_bInitialized = false;
  std::unique_ptr<PackageChooser> m_pSelectPackage;

  QCheckBox* m_chkNumber = nullptr;
  QCheckBox* m_chkPackageID = nullptr;
  QCheckBox* m_chkHTMLTag = nullptr;
  QPushButton* m_btnRun = nullptr;
  CDorvaneComboBox* m_comboType = nullptr;
  CDorvaneComboBox* m_comboTemplate = nullptr;
  QListWidget* m_listProgress = nullptr;
  QLabel* m_staticPackage = nullptr;
  QLineEdit* m_editFileName = nullptr;
};

}  // namespace dorvane
