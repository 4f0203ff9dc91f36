/*
 * Carries a search dialog from opening to closing and leaves its fields to the derived class.
 * Opening runs InitControls, loads the field histories, runs WriteControls and then enters the
 * modal loop. Closing, by accept or reject alike, saves the histories, reads the controls and
 * calls OnEnd before Qt closes the dialog. The history fields and the and/or labels are registered
 * while the controls are built, and the shared code then works through those lists.
 */
#include "search/searchdialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QWindow>
#include <QLineEdit>

#include "platform/win/message_box.h"
#include "search/searchhistory.h"
#include "tessaly/requirement.h"

namespace dorvane {

CSearchDialog::CSearchDialog(std::string section, QWidget* parent)
    : QDialog(parent), m_section(std::move(section)) {}

CSearchDialog::~CSearchDialog() = default;

bool CSearchDialog::SetCondition(int, const std::string&) { return false; }

void CSearchDialog::SetSearchOptions(bool, bool, bool, bool) {}

// The base matches nothing, so a derived dialog has to override the match for the kind of row it
// filters.
bool CSearchDialog::MatchRecord(const valdo::ui::ReportRecord*, const valdo::ui::ReportColumn*) { return false; }

bool CSearchDialog::MatchRequirement(valdo::com::ComPtr<tessaly::_Requirement>) { return false; }

// A dialog that does not override this counts as having a condition.
bool CSearchDialog::HasCondition() const { return true; }

std::string CSearchDialog::BuildConditionText() const { return {}; }

// Initializes before each exec, so a dialog kept between searches is refilled whenever it opens.
int CSearchDialog::DoModal() {
  OnInitDialog();
  return exec() == QDialog::Accepted ? valdo::win::IDOK : valdo::win::IDCANCEL;
}

bool CSearchDialog::Run(QWidget* parent) {
  // Its keeper (a list window, the frame) owns the dialog, so it never becomes a child of the
  // window it opens over: it only stands in front of it.
  if (parent && parent->window()->windowHandle()) {
    // Called for its side effect: it creates the native window, without which windowHandle() would
    // still be null.
    winId();
    windowHandle()->setTransientParent(parent->window()->windowHandle());
  }
  return DoModal() == valdo::win::IDOK;
}

// The order matters: LoadHistory clears the boxes, so WriteControls has to follow it or its values
// would be lost, and the most recent entry may fill only what is still empty after that.
void CSearchDialog::OnInitDialog() {
  InitControls();
  LoadHistory();
  WriteControls();
  // A field without a value of its own shows its most recent one.
  for (HistoryField& f : m_history) {
    if (f.box->currentText().isEmpty() && f.box->count() > 0) f.box->setCurrentIndex(0);
    f.typed = false;
  }
}

void CSearchDialog::AddHistoryField(QComboBox* box, const char* keyWord) {
  // The handlers capture the index because a reference into m_history could dangle once further
  // fields are added.
  const size_t index = m_history.size();
  m_history.push_back({box, keyWord});
  // Typing makes the text the user's own; choosing an entry takes it from the list.
  if (QLineEdit* edit = box->lineEdit())
    connect(edit, &QLineEdit::textEdited, this, [this, index] { m_history[index].typed = true; });
  connect(box, &QComboBox::activated, this, [this, index] { m_history[index].typed = false; });
}

void CSearchDialog::LoadHistory() {
  for (HistoryField& f : m_history) {
    f.box->clear();
    for (const std::string& v : search::LoadFieldHistory(m_section, f.keyWord))
      f.box->addItem(QString::fromStdString(v));
    // Qt selects the first item added to an empty combo box; this undoes it, so that WriteControls
    // starts from blank fields.
    f.box->setCurrentIndex(-1);
  }
}

void CSearchDialog::SaveHistory() {
  ReadControls();
  for (const HistoryField& f : m_history) {
    std::vector<std::string> entries;
    for (int i = 0; i < f.box->count(); ++i) entries.push_back(f.box->itemText(i).toStdString());
    const std::string text = ComboText(f.box);
    // Text counts as new if it was typed, if no entry is selected, or if it differs from the
    // selected entry, as after editing a chosen one. An entry taken unchanged passes an empty
    // string, with the present list alongside.
    const bool typed = !text.empty() && (f.typed || f.box->currentIndex() < 0 ||
                                         f.box->itemText(f.box->currentIndex()) != f.box->currentText());
    search::SaveFieldHistory(m_section, f.keyWord, typed ? text : std::string(), entries);
  }
}

// Takes the first entry that begins with text, ignoring case: "ab" selects "Abc" even if "ab"
// stands further down. An empty text fits the first entry. Without a match an editable box shows
// the text itself, a fixed list no selection.
void CSearchDialog::SetComboText(QComboBox* box, const std::string& text) {
  const QString t = QString::fromStdString(text);
  for (int i = 0; i < box->count(); ++i) {
    if (box->itemText(i).startsWith(t, Qt::CaseInsensitive)) {
      box->setCurrentIndex(i);
      return;
    }
  }
  if (box->isEditable()) {
    // Dropping the selection also clears the edit field, so the text must be set afterwards.
    box->setCurrentIndex(-1);
    box->setEditText(t);
  } else {
    box->setCurrentIndex(-1);
  }
}

std::string CSearchDialog::ComboText(const QComboBox* box) { return box->currentText().toStdString(); }

QGroupBox* CSearchDialog::MakeConnective() {
  auto* box = new QGroupBox("and/or", this);
  auto* layout = new QHBoxLayout(box);
  m_pAnd = Named(new QRadioButton("&and", box), 1210);
  m_pOr = Named(new QRadioButton("&or", box), 1211);
  layout->addWidget(m_pAnd);
  layout->addWidget(m_pOr);
  // clicked reports only the user's clicks, not setChecked, which is why ShowConnective updates
  // the labels itself.
  connect(m_pAnd, &QRadioButton::clicked, this, [this] { SetConnectiveLabels(true); });
  connect(m_pOr, &QRadioButton::clicked, this, [this] { SetConnectiveLabels(false); });
  return box;
}

QLabel* CSearchDialog::MakeConnectiveLabel(int id) {
  auto* label = Named(new QLabel("and", this), id);
  label->setAlignment(Qt::AlignCenter);
  m_connectiveLabels.push_back(label);
  return label;
}

// Needs MakeConnective to have run, as the buttons are used unchecked; IsAndChosen does without
// them and answers FALSE.
void CSearchDialog::ShowConnective(bool useAnd) {
  (useAnd ? m_pAnd : m_pOr)->setChecked(true);
  SetConnectiveLabels(useAnd);
}

bool CSearchDialog::IsAndChosen() const { return m_pAnd && m_pAnd->isChecked(); }

void CSearchDialog::SetConnectiveLabels(bool useAnd) {
  for (QLabel* l : m_connectiveLabels) l->setText(useAnd ? "and" : "or");
}

void CSearchDialog::EndWithNewTab() {
  // Set before accept(), which runs OnEnd, so that the flag is already readable there.
  m_bNewTab = true;
  accept();
}

void CSearchDialog::EndWithAddCheck() {
  m_bAddCheck = true;
  accept();
}

// Runs while the dialog is still open, and on cancelling too, so typed texts reach the history
// either way. OnEnd comes last and finds the values already read from the controls.
void CSearchDialog::End(bool ok) {
  SaveHistory();
  ReadControls();
  OnEnd(ok);
}

void CSearchDialog::accept() {
  End(true);
  QDialog::accept();
}

// Qt also comes here for Esc and for closing the window, so those end the dialog like "Cancel".
void CSearchDialog::reject() {
  End(false);
  QDialog::reject();
}

}  // namespace dorvane

#include "moc_searchdialog.cpp"
