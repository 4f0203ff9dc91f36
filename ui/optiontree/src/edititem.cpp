#include "ui/optiontree/edititem.h"

#include <QLineEdit>
#include <QValidator>

namespace valdo::ui {

namespace {

int NonDigits(const QString& text) {
  int count = 0;
  for (QChar c : text)
    if (c < u'0' || c > u'9') ++count;
  return count;
}

// Refuses every change that adds a character other than a digit, typed, pasted or dropped. A
// text loaded with such characters keeps them until the user removes them.
class DigitsValidator : public QValidator {
 public:
  explicit DigitsValidator(QLineEdit* edit) : QValidator(edit) {
    connect(edit, &QLineEdit::textChanged, this,
            [this](const QString& text) { allowed_ = std::min(allowed_, NonDigits(text)); });
  }
  void Load(const QString& text) { allowed_ = NonDigits(text); }

  State validate(QString& input, int&) const override {
    return NonDigits(input) <= allowed_ ? Acceptable : Invalid;
  }

 private:
  int allowed_ = 0;
};

}  // namespace

void EditItem::SetValueText(const QString& text) {
  text_ = text;
  Repaint();
}

QWidget* EditItem::CreateEditor(QWidget* parent) const {
  auto* edit = new QLineEdit(parent);
  edit->setFrame(false);
  if (numbersOnly_) edit->setValidator(new DigitsValidator(edit));
  return edit;
}

void EditItem::LoadEditor(QWidget* editor) const {
  auto* edit = static_cast<QLineEdit*>(editor);
  if (auto* digits = dynamic_cast<DigitsValidator*>(const_cast<QValidator*>(edit->validator())))
    digits->Load(text_);
  edit->setText(text_);
  edit->selectAll();
  edit->setModified(false);
}

bool EditItem::StoreEditor(QWidget* editor) {
  auto* edit = static_cast<QLineEdit*>(editor);
  if (!edit->isModified() || edit->text() == text_) return false;
  text_ = edit->text();
  return true;
}

}  // namespace valdo::ui
