// CSearchDialog: the base of the find dialog and the six list filters. It fixes what the list
// windows, the search-result lists, the matrix and the attribute trees ask of any search
// dialog (the virtual contract below, with the answers of a dialog that overrides nothing),
// the field history in the dialog's profile section, and how the dialog ends: "&Run" (IDOK),
// "Run (New &Tab)" and "Add Check" accept, Cancel and closing the window reject, and every end
// first saves the history and reads the controls into the members.
//
// A dialog object keeps its conditions in plain members that survive from one opening to the
// next; each opening loads the history and writes the members into the controls again. The
// dialog reads only the data-access objects it is handed and never queries the repository.
// User-interface thread only.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "controls/namedcontrol.h"
#include "platform/com/unknown.h"
#include "shell/pages/sheetpage.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;

namespace tessaly {
struct _Requirement;
}
namespace valdo::ui {
class ReportRecord;
class ReportColumn;
}  // namespace valdo::ui

namespace dorvane {

class CSearchDialog : public QDialog, public ListFilterDialog, public ListFindDialog {
  Q_OBJECT

 public:
  // section: the profile section of the dialog kind's history.
  CSearchDialog(std::string section, QWidget* parent = nullptr);
  ~CSearchDialog() override;

  // Presets one condition without the dialog being shown; FALSE when refused.
  virtual bool SetCondition(int attributeNumber, const std::string& value);
  virtual void SetSearchOptions(bool useAnd, bool includeSubPackages, bool exclude, bool exactMatch);
  // Whether the list row satisfies the conditions; checkColumn is the list's check-box column.
  virtual bool MatchRecord(const valdo::ui::ReportRecord* record, const valdo::ui::ReportColumn* checkColumn);
  // The requirement is handed over (released here).
  virtual bool MatchRequirement(valdo::com::ComPtr<tessaly::_Requirement> requirement);
  virtual bool HasCondition() const;
  virtual std::string BuildConditionText() const;

  bool IsNewTab() const override { return m_bNewTab; }
  bool IsAddCheck() const override { return m_bAddCheck; }
  bool IsSearchUpward() const { return m_bSearchUpward; }
  void SetSearchUpward(bool upward) { m_bSearchUpward = upward; }
  bool IsIncludeSubPackages() const { return m_bIncludeSubPackages; }

  // Opens the dialog modally: IDOK or IDCANCEL.
  int DoModal();
  // ListFilterDialog and ListFindDialog: DoModal over parent; true for IDOK.
  bool Run(QWidget* parent) override;
  // 0 forwards (Find Next), 1 backwards (Find Previous).
  void SetDirection(int direction) override { m_bSearchUpward = direction == 1; }
  int GetDirection() const override { return m_bSearchUpward ? 1 : 0; }

  // The steps of an opening, before the dialog is shown (DoModal runs it).
  void OnInitDialog();

  void accept() override;
  void reject() override;

 protected:
  // The members into the controls and back; the history fields are filled before WriteControls.
  virtual void InitControls() {}
  virtual void WriteControls() = 0;
  virtual void ReadControls() = 0;
  // After the history is saved and the controls read, before the dialog ends.
  virtual void OnEnd(bool ok) { (void)ok; }

  // A combo box whose values are kept under keyWord (stored names of the field table).
  void AddHistoryField(QComboBox* box, const char* keyWord);
  // A stored text into a combo box: the first entry that begins with it (ignoring case), or
  // typed text when none does.
  static void SetComboText(QComboBox* box, const std::string& text);
  static std::string ComboText(const QComboBox* box);

  // The connective: the group box "and/or" with "&and" (1210) and "&or" (1211), and the small
  // labels between the field rows that repeat the choice.
  QGroupBox* MakeConnective();
  QLabel* MakeConnectiveLabel(int id);
  void ShowConnective(bool useAnd);
  bool IsAndChosen() const;

  void EndWithNewTab();
  void EndWithAddCheck();

  bool m_bSearchUpward = false;
  bool m_bIncludeSubPackages = false;
  bool m_bNewTab = false;
  bool m_bAddCheck = false;

 private:
  struct HistoryField {
    QComboBox* box;
    const char* keyWord;
    bool typed = false;
  };
  void SetConnectiveLabels(bool useAnd);
  void LoadHistory();
  void SaveHistory();
  void End(bool ok);

  std::string m_section;
  std::vector<HistoryField> m_history;
  QRadioButton* m_pAnd = nullptr;
  QRadioButton* m_pOr = nullptr;
  std::vector<QLabel*> m_connectiveLabels;
};

}  // namespace dorvane
