// CSearchReqDialog: the requirement find dialog (template 147) in its four modes: 0 Find, 1
// Search Tree (and the attribute trees' presets), 2 the requirement and relationship lists'
// filter, 3 the matrix filters. Its widgets fill a ReqConditionSet, which does the matching;
// the conditions survive from one opening to the next, the date pickers do not (they start
// at the current date and time at each opening).
//
// Controls by number as the find dialog's field table gives them (check box and value
// control per field), the labels between the rows 1215 to 1246, the buttons "1" "&Run",
// "1306" "Run (New &Tab)", "1410" "Add Check" and "2" "&Cancel".
#pragma once

#include <array>

#include "search/reqconditionmatcher.h"
#include "search/searchdialog.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace dorvane {

class DorvaneSession;

inline constexpr int kFindMode = 0;
inline constexpr int kSearchTreeMode = 1;
inline constexpr int kListFilterMode = 2;
inline constexpr int kMatrixFilterMode = 3;

class CSearchReqDialog : public CSearchDialog {
  Q_OBJECT

 public:
  CSearchReqDialog(int mode, DorvaneSession& session, QWidget* parent = nullptr);
  ~CSearchReqDialog() override;

  int GetMode() const { return m_mode; }
  const ReqConditionSet& Conditions() const { return m_set; }

  bool SetCondition(int attributeNumber, const std::string& value) override;
  void SetSearchOptions(bool useAnd, bool includeSubPackages, bool exclude, bool exactMatch) override;
  bool MatchRecord(const valdo::ui::ReportRecord* record, const valdo::ui::ReportColumn* checkColumn) override;
  bool MatchRequirement(valdo::com::ComPtr<tessaly::_Requirement> requirement) override;
  bool HasCondition() const override { return m_set.HasCondition(); }
  std::string BuildConditionText() const override;

 protected:
  void InitControls() override;
  void WriteControls() override;
  void ReadControls() override;
  void OnEnd(bool ok) override;

 private:
  struct Row {
    QCheckBox* check = nullptr;
    QComboBox* value = nullptr;
  };
  void Build();
  void OnConditionClicked();
  void UpdateEnables();
  void UpdateButtons();
  void RemakeMatcher() { m_matcher = ReqConditionMatcher(m_set); }

  int m_mode;
  DorvaneSession& m_session;
  ReqConditionSet m_set;
  ReqConditionMatcher m_matcher{m_set};  // made again whenever m_set changes

  std::array<Row, kReqTextFieldCount> m_text;
  QCheckBox* m_pUserAttr = nullptr;
  QComboBox* m_pUserAttrList = nullptr;
  QComboBox* m_pUserAttrValue = nullptr;
  Row m_review, m_lock, m_checkBox;
  QLabel* m_pCheckBoxLabel = nullptr;
  QCheckBox* m_pBefore = nullptr;
  QCheckBox* m_pAfter = nullptr;
  QDateTimeEdit* m_pBeforeDate = nullptr;
  QDateTimeEdit* m_pAfterDate = nullptr;
  QRadioButton* m_pCreated = nullptr;
  QRadioButton* m_pUpdated = nullptr;
  QRadioButton* m_pDue = nullptr;
  QCheckBox* m_pIgnoreCase = nullptr;
  QCheckBox* m_pExactMatch = nullptr;
  QCheckBox* m_pExclude = nullptr;
  QCheckBox* m_pSubPackages = nullptr;
  QCheckBox* m_pWholeWord = nullptr;
  QGroupBox* m_pDirection = nullptr;
  QRadioButton* m_pUp = nullptr;
  QRadioButton* m_pDown = nullptr;
  QPushButton* m_pRun = nullptr;
  QPushButton* m_pRunNewTab = nullptr;
  QPushButton* m_pAddCheck = nullptr;
  QPushButton* m_pCancel = nullptr;
};

}  // namespace dorvane
