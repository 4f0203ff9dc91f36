// CReplaceDialog: the modal "Replace" dialog; it forwards its fields to ReplaceWalker. Controls
// by number: find 1003, replacement 1007, "Requirement Summary" 1303, "Requirement Detail"
// 1304, "Package Name" 1305, "Ignore Case" 1212 and "Match whole word only" 1213 (always
// disabled: matching is exact), "Replace All" "1", "&Cancel" "2".
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "controls/replacewalker.h"

class QCheckBox;
class QPushButton;

namespace dorvane {

class CXEdit;

class CReplaceDialog : public QDialog {
  Q_OBJECT

 public:
  // tempRtfPath: a fresh temporary path ending ".rtf" for each rewritten linked document.
  CReplaceDialog(CDorvaneData& data, DialogHost& host, std::function<std::string()> tempRtfPath,
                 QWidget* parent = nullptr);
  // IDOK after a run, IDCANCEL.
  int DoModal();
  // The outcome of the last run.
  const ReplaceOutcome& Outcome() const { return m_outcome; }

 private:
  void OnInitDialog();
  ReplaceOptions ReadOptions() const;
  void UpdateReplaceButton();
  void OnOK();

  CDorvaneData& m_data;
  DialogHost& m_host;
  std::function<std::string()> m_tempRtfPath;
  CXEdit* m_pFind = nullptr;
  CXEdit* m_pReplacement = nullptr;
  QCheckBox* m_pSummaries = nullptr;
  QCheckBox* m_pDetails = nullptr;
  QCheckBox* m_pPackageNames = nullptr;
  QPushButton* m_pReplaceAll = nullptr;
  ReplaceOutcome m_outcome;
};

}  // namespace dorvane
