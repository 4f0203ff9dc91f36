// CConfirmRenumbering: "ID reassign", the question whether requirement IDs are given again
// after a change of the ID numbering, and from where.
//
// DoModal answers IDYES for "from 1" and for "from cur. value" (IsFromCurrentValue then 1),
// IDNO for "&No", IDCANCEL for "&Cancel" or Escape. "&Cancel" has the focus and is the
// default, so Enter at once cancels. Controls by number: static 1398, "6", "1468", "7", "2".
#pragma once

#include <QDialog>

namespace dorvane {

class CConfirmRenumbering : public QDialog {
  Q_OBJECT
 public:
  explicit CConfirmRenumbering(QWidget* parent = nullptr);

  int DoModal();
  int IsFromCurrentValue() const { return m_bFromCurrentValue; }

 private:
  int m_bFromCurrentValue = 0;
};

}  // namespace dorvane
