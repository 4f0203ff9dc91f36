/*
 * Holds the model behind a tabbed pane: pages that build their titles and own their windows, and
 * the list that keeps them in tab order with one current index. New pages come in through
 * AddByTabTitle or Open, which differ in how they look for a page to replace and then share Place.
 * The list touches no tab bar, so the pane must bring its own into step after each change.
 */
#include "shell/pages/sheetproperty.h"

#include <QWidget>

#include "shell/pages/sheetpage.h"

namespace dorvane {

namespace {
constexpr const char* kFiltered = " (Filtered)";
}

SheetProperty::SheetProperty(std::string title, std::string titleFormat, std::unique_ptr<SheetPageWindow> page, int type)
    : title_(std::move(title)), format_(std::move(titleFormat)), type_(type), page_(std::move(page)) {}

// The page window goes first: if its widget is a child of the bar, deleting the bar would delete
// it as well, and page_ would then free it a second time.
SheetProperty::~SheetProperty() {
  page_.reset();
  bar_.reset();
}

// The title "Tasks" gives "Tasks List" with the format "%s List" and also with " List". Just the
// first "%s" is replaced, and the title is inserted as it is, so a percent sign in it does no
// harm.
std::string SheetProperty::GetTitle() const {
  std::string text;
  size_t at = format_.find("%s");
  if (at != std::string::npos)
    text = format_.substr(0, at) + title_ + format_.substr(at + 2);
  else
    text = title_ + format_;
  return text + suffix_;
}

std::string SheetProperty::GetTabTitle() const {
  std::string title = GetTitle();
  // Cut by characters, not bytes, so a title never ends inside a character.
  size_t chars = 0;
  for (size_t i = 0; i < title.size(); ++i) {
    // UTF-8 continuation bytes (10xxxxxx) belong to the character before them and are not counted.
    if ((static_cast<unsigned char>(title[i]) & 0xC0) == 0x80) continue;
    // Reached at the start of the 15th character, so a title of exactly 14 stays whole;
    // "Requirements (Filtered)" becomes "Requirements (...".
    if (chars == kTabTitleLength) return title.substr(0, i) + "...";
    ++chars;
  }
  return title;
}

QWidget* SheetProperty::GetHostWnd() const {
  if (bar_) return bar_.get();
  return page_ ? page_->Window() : nullptr;
}

// Only ownership changes hands; no widget is reparented here. An earlier bar is deleted together
// with the children it still has.
void SheetProperty::SetSheetBase(std::unique_ptr<QWidget> bar) {
  bar_ = std::move(bar);
}

// The copy starts without a bar, so GetHostWnd answers the list window itself until SetSheetBase
// is called.
std::unique_ptr<SheetProperty> SheetProperty::Duplicate() const {
  auto* list = dynamic_cast<ListWindow*>(page_.get());
  if (!list) return nullptr;
  std::unique_ptr<ListWindow> copy = list->Duplicate();
  if (!copy) return nullptr;
  auto page = std::make_unique<SheetProperty>(title_, format_, std::move(copy), type_);
  page->suffix_ = suffix_;
  return page;
}

// The result is text to append, not the new suffix: no suffix gets " (Filtered)", that gets "*",
// and " (Filtered)*" gets nothing more, so repeated filtering stops changing the title.
std::string InPlaceFilterSuffix(const std::string& currentSuffix) {
  if (currentSuffix == kFiltered) return "*";
  if (currentSuffix == std::string(kFiltered) + "*") return "";
  return kFiltered;
}

// Unlike the in-place rule this one goes on adding: a copy that carries " (Filtered)*" gets
// another "*".
std::string NewTabFilterSuffix(const std::string& currentSuffix) {
  return currentSuffix.find(kFiltered) == std::string::npos ? kFiltered : "*";
}

// The range check also serves CurrentPage, which passes -1 when there are no pages and so gets
// null.
SheetProperty* SheetList::At(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return pages_[static_cast<size_t>(index)].get();
}

int SheetList::IndexOf(const SheetPageWindow* page) const {
  for (int i = 0; i < Count(); ++i)
    if (pages_[static_cast<size_t>(i)]->GetDialog() == page) return i;
  return -1;
}

int SheetList::Place(std::unique_ptr<SheetProperty> page, int match, bool* replaced) {
  if (replaced) *replaced = match >= 0;
  if (match >= 0) {
    // The assignment deletes the old page and its window at once; pointers to them must not be
    // used afterwards.
    pages_[static_cast<size_t>(match)] = std::move(page);
    current_ = match;
  } else {
    pages_.push_back(std::move(page));
    current_ = Count() - 1;
  }
  return current_;
}

// Compares the cut titles, so two long titles alike in their first 14 characters count as the same
// page.
int SheetList::AddByTabTitle(std::unique_ptr<SheetProperty> page, bool* replaced) {
  std::string tab = page->GetTabTitle();
  int match = -1;
  for (int i = 0; i < Count() && match < 0; ++i)
    if (pages_[static_cast<size_t>(i)]->GetTabTitle() == tab) match = i;
  return Place(std::move(page), match, replaced);
}

int SheetList::Open(std::unique_ptr<SheetProperty> page, bool replace, bool* replaced) {
  int match = -1;
  if (replace) {
    std::string title = page->GetTitle();
    for (int i = 0; i < Count() && match < 0; ++i)
      if (pages_[static_cast<size_t>(i)]->GetTitle() == title) match = i;
  }
  return Place(std::move(page), match, replaced);
}

bool SheetList::Close(int index) {
  if (index < 0 || index >= Count()) return false;
  pages_.erase(pages_.begin() + index);
  // The new index follows from the closed one, not from the former current one: closing 3 makes 2
  // current even if 0 was, and closing 0 leaves 0.
  if (pages_.empty())
    current_ = -1;
  else
    current_ = index > 0 ? index - 1 : 0;
  return true;
}

// Pages are deleted from the last to the first; current_ keeps its old value until all are gone.
void SheetList::CloseAll() {
  while (!pages_.empty()) pages_.pop_back();
  current_ = -1;
}

bool SheetList::Select(int index) {
  if (index < 0) return false;
  // With no pages this gives -1, which the next check turns away.
  if (index == kLastTab) index = Count() - 1;
  if (index < 0 || index >= Count()) return false;
  current_ = index;
  return true;
}

// At either end current_ stays as it was: with three pages and 2 current, forwards answers
// PastLast and 2 remains current.
SheetList::Step SheetList::Next(bool backwards) {
  if (pages_.empty()) return Step::NoTabs;
  int next = current_ + (backwards ? -1 : 1);
  if (next >= Count()) return Step::PastLast;
  if (next < 0) return Step::BeforeFirst;
  current_ = next;
  return Step::Moved;
}

}  // namespace dorvane
