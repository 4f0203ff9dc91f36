// CRequirementChangeCategory: the modal dialog "Change Requirement Category" with which the
// user picks a new category for one requirement or the ticked rows of a list. It only offers
// the project's categories and answers the choice; the opener applies it.
//
// The current category preselects the first category that begins with it (letter case
// ignored); an empty one preselects nothing. OK stays disabled until the user changes the
// selection. Controls by number: static 1407, combo box 1359, OK "1", Cancel "2".
// User-interface thread only.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

namespace dorvane {

class CRequirementChangeCategory : public QDialog {
  Q_OBJECT
 public:
  // categories: the project's category names in list order.
  explicit CRequirementChangeCategory(std::vector<std::string> categories, QWidget* parent = nullptr);

  void SetCurrentCategory(const std::string& category) { m_strCurrentCategory = category; }
  void SetRequirementLabel(const std::string& label) { m_strLabel = label; }
  // The category chosen with OK; empty after Cancel.
  std::string GetNewCategory() const { return m_strNewCategory; }

  // IDOK or IDCANCEL.
  int DoModal();

 private:
  void OnInitDialog();
  void OnOK();

  QPushButton* m_btnOK = nullptr;
  QComboBox* m_cmbCategory = nullptr;
  std::string m_strNewCategory;
  std::string m_strLabel;
  std::string m_strCurrentCategory;
  QLabel* m_label = nullptr;
  std::vector<std::string> m_categories;
};

}  // namespace dorvane
