// CEnterName: the modal dialog that asks for one line of text, a name.
//
// The caller writes the title, the prompt and (when it likes) a preset name into the public
// members, shows it with DoModal and reads the name after IDOK, as typed (blanks kept). OK
// starts disabled, even with a preset name, and is enabled exactly while the name is not
// empty. Controls by number: static 1087, edit 1006, OK "1", Cancel "2".
#pragma once

#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace dorvane {

class CEnterName : public QDialog {
  Q_OBJECT
 public:
  explicit CEnterName(QWidget* parent = nullptr);

  std::string m_strTitle;
  QPushButton* m_btnOK = nullptr;
  std::string m_strPrompt;
  std::string m_strName;

  // IDOK or IDCANCEL (the platform's numbers).
  int DoModal();

 protected:
  void OnInitDialog();
  void OnChangeName();
  void OnOK();

 private:
  QLabel* m_prompt = nullptr;
  QLineEdit* m_edit = nullptr;
};

}  // namespace dorvane
