/*
 * Wraps one multi-line edit in a plain widget and passes text, colour and font calls straight to
 * it. The wrap option is read once, at construction, so a later option change does not reach an
 * existing box. The edit's signals go out again with the owner's id.
 */
#include "controls/xeditbox.h"

#include <QApplication>
#include <QVBoxLayout>

#include "controls/xedit.h"
#include "data/session.h"
#include "options/optionboolstr.h"

namespace dorvane {

bool WordWrapOption(const DorvaneSession& session) {
  auto it = session.OptionMap.find("WordWrap");
  // The default goes through the same test as a stored value.
  return COptionBoolStr::IsTrue(it == session.OptionMap.end() ? std::string("true") : it->second);
}

CXEditBox::CXEditBox(const DorvaneSession& session, QWidget* parent)
    : QWidget(parent), edit_(new CXMultiLineEdit(this)), wordWrap_(WordWrapOption(session)) {
  edit_->setObjectName(QStringLiteral("1003"));
  edit_->SetWordWrap(wordWrap_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(edit_);
  // Focus given to the box lands in the edit.
  setFocusProxy(edit_);
  // The id is read when the signal fires, so SetNotifyID may be called after construction.
  connect(edit_, &CXMultiLineEdit::userChanged, this, [this] { emit editChanged(notifyId_); });
  connect(edit_, &CXMultiLineEdit::focusEntered, this, [this] { emit editFocusIn(notifyId_); });
  connect(edit_, &CXMultiLineEdit::focusLeft, this, [this] { emit editFocusOut(notifyId_); });
}

QString CXEditBox::GetText() const { return edit_->GetText(); }
void CXEditBox::SetText(const QString& text) { edit_->SetText(text); }
bool CXEditBox::SetReadOnly(bool readOnly) { return edit_->SetReadOnly(readOnly); }
void CXEditBox::SetModifiedBkColor(COLORREF color) { edit_->SetModifiedBkColor(color); }
void CXEditBox::SetFont(const QFont* font) { edit_->setFont(font ? *font : QApplication::font()); }

}  // namespace dorvane

#include "moc_xeditbox.cpp"
