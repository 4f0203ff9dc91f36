/*
 * Lets the user edit a requirement's tests, with an entry form above the splitter and the list of
 * tests below. ReadItems takes the tests from the requirement and keeps their collection in
 * tests_, LoadEntry copies one test into the widgets, and OnButtonUpdate writes the widgets back
 * to a new or an existing test. One text box serves four tabs: texts_ holds the four texts and
 * shownTab_ tells which one the box shows. The box has to be copied into texts_ before another tab
 * is shown or the entry is stored, or the last typing is lost.
 */
#include "editor/requesttestitem.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>
#include <algorithm>

#include "controls/dorvanecolorcombobox.h"
#include "controls/xedit.h"
#include "controls/xeditbox.h"
#include "data/datetext.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "editor/editorcontroller.h"
#include "editor/pagelist.h"
#include "resources/stringtable.h"
#include "shell/messagebox.h"
#include "shell/tracelog.h"
#include "tessaly/attached.h"

namespace dorvane {

namespace {

namespace com = valdo::com;
using tessaly::_TestItem;

constexpr uint32_t kTestEnterName = 144;
constexpr uint32_t kTestUnexpected = 502;
constexpr uint32_t kTestRemoveFailed = 407;
// The string ids must stay consecutive, since a category's text is found by adding: category 3 is
// string 541.
constexpr uint32_t kTestFirstCategory = 539;  // 539 Unit ... 543 Scenario
constexpr int kTestCategories = 5;
constexpr uint32_t kTestFirstStatus = 547;  // 547 Not Run ... 551 Cancelled
constexpr int kTestStatuses = 5;
// Tab i takes string 535 + i and shows texts_[i], so the order of the strings is tied to the order
// in which LoadEntry fills texts_.
constexpr uint32_t kTestFirstTab = 535;  // 535 Description ... 538 Results

// A function-local static: built at the first call, and the same object for each later caller.
ListSortFlags& TestSortFlags() {
  static ListSortFlags flags(4);
  return flags;
}

QString TestText(const std::string& text) { return QString::fromStdString(text); }

// Stored categories count from 1; a value outside 1 to 5, such as 0 for none chosen, gives an
// empty cell.
QString CategoryText(int32_t category) {
  return category >= 1 && category <= kTestCategories
             ? TestText(ResourceString(kTestFirstCategory + static_cast<uint32_t>(category - 1)))
             : QString();
}

// RowTexts, SortKey and LoadEntry use the result unchecked, so they may only be given test items,
// as ReadItems supplies.
com::ComPtr<_TestItem> TestOf(com::IDispatch& item) { return com::ComPtr<com::IDispatch>(&item).As<_TestItem>(); }

CDorvaneColorComboBox* TestBox(QWidget* parent, const char* id) {
  auto* box = new CDorvaneColorComboBox(parent);
  box->setObjectName(id);
  return box;
}

}  // namespace

CRequestTestitem::CRequestTestitem(int templateId, EditorController& editor, QWidget* parent)
    : CListEntryPage(templateId, "Test Items", editor, TestSortFlags(), parent) {
  m_nSplitterMinTop = 160;
  m_nSplitterMinBottom = 100;
  // Part of the key the splitter offset is stored under ("SplitterValueTestitem"); under another
  // name a stored offset would no longer be found.
  m_strPageName = "Testitem";

  auto* above = new QWidget(this);
  auto* below = new QWidget(this);
  auto* grid = new QGridLayout(above);
  grid->setContentsMargins(9, 9, 9, 3);
  name_ = new CXEdit(this);
  name_->setObjectName("1068");
  category_ = TestBox(this, "1035");
  type_ = TestBox(this, "1198");
  status_ = TestBox(this, "1067");
  lastRun_ = new QCheckBox("Last Run:", this);
  lastRun_->setObjectName("1055");
  date_ = new QDateTimeEdit(QDateTime::currentDateTime(), this);
  date_->setObjectName("1084");
  date_->setCalendarPopup(true);
  date_->setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
  runBy_ = TestBox(this, "1355");
  checkedBy_ = TestBox(this, "1032");
  grid->addWidget(new QLabel("Test:", this), 0, 0);
  grid->addWidget(name_, 0, 1, 1, 3);
  grid->addWidget(new QLabel("Category:", this), 1, 0);
  grid->addWidget(category_, 1, 1);
  grid->addWidget(new QLabel("Type:", this), 1, 2);
  grid->addWidget(type_, 1, 3);
  grid->addWidget(new QLabel("Status:", this), 2, 0);
  grid->addWidget(status_, 2, 1);
  grid->addWidget(lastRun_, 2, 2);
  grid->addWidget(date_, 2, 3);
  grid->addWidget(new QLabel("Run By:", this), 3, 0);
  grid->addWidget(runBy_, 3, 1);
  grid->addWidget(new QLabel("Checked By:", this), 3, 2);
  grid->addWidget(checkedBy_, 3, 3);
  tabs_ = new QTabBar(this);
  tabs_->setObjectName("1000");
  for (uint32_t i = 0; i < texts_.size(); ++i) tabs_->addTab(TestText(ResourceString(kTestFirstTab + i)));
  grid->addWidget(tabs_, 4, 0, 1, 4);
  box_ = new CXEditBox(Session(), this);
  box_->setObjectName("1160");
  box_->SetNotifyID(1160);
  grid->addWidget(box_, 5, 0, 1, 4);
  grid->setRowStretch(5, 1);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  auto* lower = new QGridLayout(below);
  lower->setContentsMargins(9, 3, 9, 9);
  lower->addLayout(MakeEntryButtons("Test Item List:"), 0, 0);
  QTreeWidget* list = MakePageList(this, "1002", {534, 554, 218, 180});
  lower->addWidget(list, 1, 0);
  lower->setRowStretch(1, 1);
  SplitInto(above, below, {480, 480}, 300);
  SetList(list, "TestItems", {98, 98, 98, 98});

  Filling([&] {
    // The order matters here: OnButtonUpdate stores the row's index + 1 as the category, so these
    // rows must not be sorted. Types and statuses are stored as text and may stand in any order.
    for (int i = 0; i < kTestCategories; ++i)
      category_->addItem(TestText(ResourceString(kTestFirstCategory + static_cast<uint32_t>(i))));
    // Sorted in a copy, so the shared list in Data() keeps its own order.
    std::vector<std::string> types = Data().m_aTestTypes;
    std::sort(types.begin(), types.end());
    for (const std::string& t : types) type_->addItem(TestText(t));
    for (int i = 0; i < kTestStatuses; ++i)
      status_->addItem(TestText(ResourceString(kTestFirstStatus + static_cast<uint32_t>(i))));
    ResetEntry();
  });
  SetEntryWidgets(box_, name_);
  FillLookups();

  // Connected only after the widgets are filled, so that the filling reaches none of these
  // handlers. clicked comes from the user and not from setChecked, which is why LoadEntry and
  // ResetEntry enable or disable the date themselves.
  connect(lastRun_, &QCheckBox::clicked, this, &CRequestTestitem::OnCheckLastRun);
  connect(name_, &QLineEdit::textChanged, this, &CRequestTestitem::OnEntryChanged);
  // The texts count even before a name is typed: they must not be lost without a question.
  connect(box_, &CXEditBox::editChanged, this, [this] { MarkEntryModified(); });
  for (CDorvaneColorComboBox* box : {category_, type_, status_, runBy_, checkedBy_})
    connect(box, &QComboBox::currentIndexChanged, this, &CRequestTestitem::OnEntryChanged);
  connect(date_, &QDateTimeEdit::dateTimeChanged, this, &CRequestTestitem::OnEntryChanged);
  connect(tabs_, &QTabBar::currentChanged, this, &CRequestTestitem::OnTabChanged);
  SetEntryButtons(0);
}

CRequestTestitem::~CRequestTestitem() = default;

void CRequestTestitem::FillLookups() {
  Filling([&] {
    for (CDorvaneColorComboBox* box : {runBy_, checkedBy_}) {
      box->ResetContent();
      // memberNames may be unset; both boxes then stay empty.
      if (Editor().Context().memberNames)
        for (const std::string& name : Editor().Context().memberNames()) box->addItem(TestText(name));
      // Qt selects the first item added to an empty combo box, which would name a member nobody
      // chose.
      box->SetCurSel(-1);
    }
  });
}

void CRequestTestitem::OnReloadLookups() { FillLookups(); }

// The signal brings only the new index, so shownTab_ remembers the tab being left. Going from tab
// 0 to 2 saves the box into texts_[0] first and then shows texts_[2]; the other order would
// overwrite the text just left.
void CRequestTestitem::OnTabChanged(int index) {
  if (shownTab_ >= 0 && shownTab_ < static_cast<int>(texts_.size()))
    texts_[static_cast<size_t>(shownTab_)] = box_->GetText();
  shownTab_ = index;
  if (index >= 0 && index < static_cast<int>(texts_.size()))
    Filling([&] { box_->SetText(texts_[static_cast<size_t>(index)]); });
}

void CRequestTestitem::OnCheckLastRun() { date_->setEnabled(lastRun_->isChecked()); }

// A change counts only while a name is present: choosing a status in an entry without a name does
// not mark it. The text box bypasses this check.
void CRequestTestitem::OnEntryChanged() {
  if (!name_->GetText().isEmpty()) MarkEntryModified();
}

// Clears tests_ first, so that the collection of an earlier requirement cannot be written to. No
// requirement is an empty list and a success; a requirement that yields no collection is a
// failure.
bool CRequestTestitem::ReadItems(tessaly::_Requirement* requirement, Items& items) {
  tests_ = nullptr;
  if (!requirement) return true;
  tests_ = requirement->GetTestItemList();
  if (!tests_) return false;
  for (int32_t i = 0, n = tests_->Count(); i < n; ++i) items.emplace_back(tests_->GetAt(i));
  return true;
}

void CRequestTestitem::AfterLoad() { OnCheckLastRun(); }

// The order of the cells is that of the list's columns and of the column numbers in SortKey.
QStringList CRequestTestitem::RowTexts(com::IDispatch& item) {
  com::ComPtr<_TestItem> t = TestOf(item);
  return {TestText(t->get_Name()), CategoryText(t->get_Class()), TestText(t->get_TestType()),
          TestText(t->get_Status())};
}

std::string CRequestTestitem::SortKey(com::IDispatch& item, int column) {
  com::ComPtr<_TestItem> t = TestOf(item);
  switch (column) {
    case 0: return t->get_Name();
    // As text: a category 10 sorts before 2.
    case 1: return std::to_string(t->get_Class());
    case 2: return t->get_TestType();
    case 3: return t->get_Status();
    default: return {};
  }
}

void CRequestTestitem::LoadEntry(com::IDispatch& item) {
  com::ComPtr<_TestItem> t = TestOf(item);
  name_->SetText(TestText(t->get_Name()));
  const int32_t category = t->get_Class();
  // Category 1 is row 0; a value out of range selects nothing, and storing that again writes 0.
  category_->SetCurSel(category >= 1 && category <= kTestCategories ? category - 1 : -1);
  type_->SelectOrSetText(TestText(t->get_TestType()));
  status_->SelectOrSetText(TestText(t->get_Status()));
  // A whole-day part of 0 is the date of a test that has not run.
  const double run = t->get_DateRun();
  // The cast drops the time of day: 0.75 counts as not run, 45000.5 as run.
  const bool hasRun = static_cast<int64_t>(run) != 0;
  lastRun_->setChecked(hasRun);
  date_->setEnabled(hasRun);
  // A test that has not run gets the present moment, a ready starting value should the user tick
  // the box.
  date_->setDateTime(hasRun ? DateTimeFromOle(run) : QDateTime::currentDateTime());
  runBy_->SelectOrSetText(TestText(t->get_RunBy()));
  checkedBy_->SelectOrSetText(TestText(t->get_CheckedBy()));
  texts_ = {TestText(t->get_Note()), TestText(t->get_TestInput()), TestText(t->get_AcceptanceCriteria()),
            TestText(t->get_TestResults())};
  // The current tab is kept from one test to the next. The clamp covers a shownTab_ of -1, which a
  // tab bar reports when no tab is current.
  box_->SetText(texts_[static_cast<size_t>(std::clamp(shownTab_, 0, 3))]);
}

void CRequestTestitem::ResetEntry() {
  name_->SetText(QString());
  for (CDorvaneColorComboBox* box : {category_, type_, status_, runBy_, checkedBy_}) box->SetText(QString());
  date_->setDateTime(QDateTime::currentDateTime());
  lastRun_->setChecked(false);
  date_->setEnabled(false);
  texts_ = {};
  {
    // The texts were just emptied: the tab left must not take the box's old text.
    const QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(0);
  }
  // With the signals blocked OnTabChanged did not run, so shownTab_ is set by hand to match tab 0.
  shownTab_ = 0;
  box_->SetText(QString());
}

void CRequestTestitem::OnButtonUpdate() {
  // Typing reaches texts_ only when the tab changes, so the text of the tab still showing is
  // fetched here.
  if (shownTab_ >= 0 && shownTab_ < static_cast<int>(texts_.size()))
    texts_[static_cast<size_t>(shownTab_)] = box_->GetText();
  // Checked before AddNew, so that a missing name leaves no new test in the collection.
  if (name_->GetText().isEmpty()) {
    ShowMessageBox(ResourceString(kTestEnterName));
    return;
  }
  // Without a list (a requirement not yet stored) there is nothing to add to.
  if (!tests_) return;
  com::ComPtr<_TestItem> t = entry_.IsAddMode() ? tests_->AddNew() : ItemAt<_TestItem>(entry_.Row());
  if (!t) {
    ShowMessageBox(ResourceString(kTestUnexpected));
    TraceLog("CRequestTestitem::OnButtonAdd NG2");
    return;
  }
  t->put_Name(name_->GetText().toStdString());
  // No selection is index -1 and is stored as 0, which LoadEntry shows as no category.
  t->put_Class(category_->currentIndex() + 1);
  t->put_TestType(type_->GetText().toStdString());
  t->put_Status(status_->GetText().toStdString());
  // 0.0 is what LoadEntry reads back as a test that has not run.
  t->put_DateRun(lastRun_->isChecked() ? OleDateFromDateTime(date_->dateTime()) : 0.0);
  t->put_RunBy(runBy_->GetText().toStdString());
  t->put_CheckedBy(checkedBy_->GetText().toStdString());
  t->put_Note(texts_[0].toStdString());
  t->put_TestInput(texts_[1].toStdString());
  t->put_AcceptanceCriteria(texts_[2].toStdString());
  t->put_TestResults(texts_[3].toStdString());
  if (!t->Update()) {
    StoreFailed(t->GetLastError(), "CRequestTestitem::OnButtonUpdate Update() ERROR [%s]");
    return;
  }
  StoreSucceeded(t, t->get_TLAID(), false);
}

// An entry in add mode has no stored test behind it, so there is nothing to delete.
void CRequestTestitem::OnButtonDelete() {
  com::ComPtr<_TestItem> t = entry_.IsAddMode() ? nullptr : ItemAt<_TestItem>(entry_.Row());
  if (!t || !tests_) return;
  // The test leaves the collection before RemoveSucceeded is told; after a refusal the page still
  // lists it.
  if (!tests_->DeleteByTLAID(t->get_TLAID())) {
    ShowMessageBox(ResourceString(kTestRemoveFailed));
    return;
  }
  RemoveSucceeded(t->get_TLAID());
}

}  // namespace dorvane

#include "moc_requesttestitem.cpp"
