// The question asked for each element of a multiple delete (dialog 343, "Delete"): Yes, Yes to
// All, No and Cancel. The caller reads the choice afterwards: 1 as asked, 2 yes to all, 3 the
// series is cancelled.
#pragma once

#include <QDialog>
#include <string>

class QLabel;

namespace dorvane {

class CMultiDeleteConfirm : public QDialog {
 public:
  explicit CMultiDeleteConfirm(QWidget* parent = nullptr);
  void SetMessageTexts(const std::string& label);
  int GetChoice() const { return choice_; }
  // Runs modally: IDYES or IDNO.
  int DoModal();

 private:
  QLabel* first_ = nullptr;
  QLabel* second_ = nullptr;
  int choice_ = 1;
};

}  // namespace dorvane
