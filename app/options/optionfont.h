// COptionFont: tab 2 of the local sheet, "App. Look": the look of the main window and the
// fonts of the program's six kinds of view, application settings saved to the registry.
// The texts follow LookOptionRules (lookoptionrules.h). User-interface thread.
#pragma once

#include <array>

#include "options/optiondialog.h"
#include "options/optionpage.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace dorvane {

class COptionFont : public OptionPage {
  Q_OBJECT
 public:
  // The six fonts in the order the page writes them.
  enum Font { kTree, kList, kMatrix, kPrint, kReqDetail, kDetail, kFontCount };

  explicit COptionFont(const OptionContext& context, QWidget* parent = nullptr);

  bool OnApply() override;

  QComboBox* LookBox() const { return look_; }
  QLineEdit* FontEdit(Font font) const { return fonts_[font].edit; }
  QPushButton* SelectButton(Font font) const { return fonts_[font].button; }

 protected:
  void MakeWidgets() override;
  void OnInitPage() override;

 private:
  struct FontField {
    std::string face, style;
    int size = 0;
    QLineEdit* edit = nullptr;
    QPushButton* button = nullptr;
  };
  void SelectFont(Font font);
  void MarkChanged();

  OptionContext context_;
  bool changed_ = false;
  QComboBox* look_ = nullptr;
  std::array<FontField, kFontCount> fonts_;
};

}  // namespace dorvane
