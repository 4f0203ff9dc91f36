/*
 * Lets the user edit the project's glossary one term at a time, beside a filtered and sortable
 * list. The row model decides order and current term, and the tree is redrawn from it, so an
 * item's index in the tree equals its row in the model. That current term decides what a save
 * does: with one it is changed, without one a new term is added. Field edits enable Save, and that
 * enabled state also serves as the mark for unsaved changes that New and Filter ask about.
 */
#include "glossary/termview.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QResizeEvent>
#include <QTreeWidget>

#include "controls/controlrules.h"
#include "controls/dorvanecolorcombobox.h"
#include "controls/dorvanecombobox.h"
#include "controls/xedit.h"
#include "controls/xeditbox.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "resources/stringtable.h"
#include "shell/messagebox.h"
#include "shell/profile.h"
#include "resources/qtext.h"

namespace dorvane {

namespace {

namespace win = valdo::win;

constexpr uint32_t kCaptionType = 218;
constexpr uint32_t kCaptionTerm = 335;
constexpr uint32_t kAllTypes = 336;
constexpr uint32_t kEnterName = 144;
constexpr uint32_t kSameName = 339;
constexpr uint32_t kLoseChanges = 338;
constexpr uint32_t kRemoveFailed = 407;
constexpr uint32_t kErrorOccurred = 287;
constexpr uint32_t kInternalError = 448;

// The frame writes the view's size under these same two names, spelled out there, so a change here
// has to be made there too.
constexpr const char* kWidthKey = "TermDlgCX";
constexpr const char* kHeightKey = "TermDlgCY";

QPushButton* Button(QWidget* parent, const char* id, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(id);
  b->setAutoDefault(false);
  return b;
}


constexpr int kDesignRows = 8;

}  // namespace

// Taken per dimension: a layout that needs 480 x 450 gives 520 x 450.
QSize CTermView::DesignSize() const { return minimumSizeHint().expandedTo(QSize(520, 400)); }

// Width and height fall back to the design separately when their entry is absent.
QSize CTermView::StoredSize() const {
  const QSize design = DesignSize();
  return {GetProfileInt(kSettingsSection, kWidthKey, design.width()),
          GetProfileInt(kSettingsSection, kHeightKey, design.height())};
}

CTermView::CTermView(CDorvaneData& data, DorvaneSession& session, QWidget* parent)
    : QWidget(parent), data_(data), session_(session) {
  setObjectName("195");
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("Glossary Term:", this), 0, 0);
  term_ = new QLineEdit(this);
  term_->setObjectName("1237");
  grid->addWidget(term_, 0, 1, 1, 2);
  auto* typeLabel = new QLabel("Glossary Type:", this);
  typeLabel->setObjectName("1225");
  grid->addWidget(typeLabel, 0, 3);
  type_ = new CDorvaneComboBox(this);
  type_->setObjectName("1198");
  type_->setEditable(true);
  // Text confirmed with Enter is not added to the list; a type enters it through SetRow, once a
  // term carries it.
  type_->setInsertPolicy(QComboBox::NoInsert);
  grid->addWidget(type_, 0, 4);
  grid->addWidget(new QLabel("Description:", this), 1, 0, Qt::AlignTop);
  description_ = new QPlainTextEdit(this);
  description_->setObjectName("1075");
  // The option is read once, here, so a later change shows in the next form opened.
  if (WordWrapOption(session_)) {
    description_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    description_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  } else {
    description_->setLineWrapMode(QPlainTextEdit::NoWrap);
    description_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  }
  grid->addWidget(description_, 1, 1, 2, 3);
  auto* buttons = new QVBoxLayout;
  QPushButton* newButton = Button(this, "1200", "&New");
  save_ = Button(this, "1031", "&Save");
  delete_ = Button(this, "1201", "&Delete");
  buttons->addWidget(newButton);
  buttons->addWidget(save_);
  buttons->addWidget(delete_);
  buttons->addStretch(1);
  grid->addLayout(buttons, 1, 4, 2, 1);

  auto* filter = new QGroupBox("Filter", this);
  filter->setObjectName("1388");
  auto* filterGrid = new QGridLayout(filter);
  filterGrid->addWidget(new QLabel("Type:", filter), 0, 0);
  filterType_ = new CDorvaneComboBox(filter);
  filterType_->setObjectName("1199");
  // Index 0 stands for no type filter: FillList takes only a higher index as a type, whatever this
  // text reads.
  filterType_->addItem(Q(ResourceString(kAllTypes)));
  filterGrid->addWidget(filterType_, 0, 1);
  filterGrid->addWidget(new QLabel("Description:", filter), 0, 2);
  filterDescription_ = new CXEdit(filter);
  filterDescription_->setObjectName("1386");
  filterGrid->addWidget(filterDescription_, 0, 3);
  filterGrid->setColumnStretch(3, 1);
  QPushButton* filterButton = Button(filter, "1387", "Filter");
  filterGrid->addWidget(filterButton, 0, 4);
  grid->addWidget(filter, 3, 0, 1, 5);

  list_ = new QTreeWidget(this);
  list_->setObjectName("1002");
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setHeaderLabels({Q(ResourceString(kCaptionType)), Q(ResourceString(kCaptionTerm))});
  list_->header()->setSectionsClickable(true);
  list_->header()->setStretchLastSection(false);
  {
    // The design size shows eight rows of the list, measured on a row of the list's own.
    auto* probe = new QTreeWidgetItem(list_, {QStringLiteral("Xy"), QStringLiteral("Xy")});
    // sizeHintForRow answers -1 for a list without rows, so the probe has to exist during the
    // call. Deleting the item also takes it out of the tree.
    const int row = list_->sizeHintForRow(0);
    delete probe;
    list_->setMinimumHeight(list_->header()->sizeHint().height() + kDesignRows * row + 2 * list_->frameWidth() +
                            list_->horizontalScrollBar()->sizeHint().height());
  }
  grid->addWidget(list_, 4, 0, 1, 5);
  auto* close = Button(this, "1321", "&Close");
  grid->addWidget(close, 5, 4);
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(4, 1);

  // The signals are connected before the first fill, so the code that fills the controls has to
  // block those that would look like user edits.
  connect(newButton, &QPushButton::clicked, this, &CTermView::NewTerm);
  connect(save_, &QPushButton::clicked, this, &CTermView::SaveTerm);
  connect(delete_, &QPushButton::clicked, this, &CTermView::DeleteTerm);
  connect(filterButton, &QPushButton::clicked, this, &CTermView::OnFilter);
  connect(close, &QPushButton::clicked, this, &CTermView::closeRequested);
  connect(term_, &QLineEdit::textChanged, this, &CTermView::OnFieldChanged);
  connect(description_, &QPlainTextEdit::textChanged, this, &CTermView::OnFieldChanged);
  connect(type_, &QComboBox::editTextChanged, this, &CTermView::OnFieldChanged);
  connect(type_, &QComboBox::currentIndexChanged, this, &CTermView::OnFieldChanged);
  connect(list_, &QTreeWidget::itemClicked, this, &CTermView::OnListClick);
  connect(list_->header(), &QHeaderView::sectionClicked, this, &CTermView::SortByColumn);
  list_->installEventFilter(this);

  setMinimumSize(DesignSize());
  // For a design 520 wide, w is 498: the first column gets 498 * 10 / 50 = 99 and the second 498 -
  // 99 - 2 = 397.
  const int w = DesignSize().width() - 20 - 2;
  list_->setColumnWidth(0, w * 10 / 50);
  list_->setColumnWidth(1, w - w * 10 / 50 - 2);
  list_->header()->setSortIndicatorShown(false);

  // The first fill runs without a filter and so learns every type in the glossary. The lines after
  // it leave no current term, which makes a first save an addition.
  FillList();
  save_->setEnabled(false);
  delete_->setEnabled(false);
  rows_.SetCurrent(0);
  term_->setFocus();
}

CTermView::~CTermView() = default;

// Asked again on each use rather than cached, so the handlers follow the flag as it is at that
// moment.
bool CTermView::ReadOnly() const { return data_.m_bReadOnly; }

// Rereads the glossary through the filter controls and redraws the list; the edit fields are not
// touched. Without a term list the rows stay as they are.
void CTermView::FillList() {
  TermFilter filter;
  if (filterType_->currentIndex() > 0) filter.type = filterType_->currentText().toStdString();
  filter.description = filterDescription_->text().toStdString();
  if (!data_.m_pTermList) return;
  rows_.Fill(*data_.m_pTermList, filter);
  ShowRows();
}

int CTermView::SetRow(int row, tessaly::_Term& term) {
  const QString type = Q(term.get_TermType());
  QTreeWidgetItem* item = row < 0 ? new QTreeWidgetItem(list_) : list_->topLevelItem(row);
  item->setText(0, type);
  item->setText(1, Q(term.get_Term()));
  // The type box alone is checked, because both boxes gain their types here together. An empty
  // type is skipped, and a type stays in the boxes after its last term is gone.
  if (!type.isEmpty() && FindExact(ComboItemTexts(*type_), type) < 0) {
    // Adding the first item to an empty box makes it current and replaces the edit text. The typed
    // text is therefore put back, and the blocked signals keep OnFieldChanged from enabling Save.
    const QSignalBlocker block(type_);
    const QString typed = type_->currentText();
    type_->addItem(type);
    type_->setEditText(typed);
    filterType_->addItem(type);
  }
  return list_->indexOfTopLevelItem(item);
}

// Rebuilds the items from nothing in model order, which keeps the indexes of tree and model equal
// after a fill or a sort.
void CTermView::ShowRows() {
  const QSignalBlocker block(list_);
  list_->clear();
  for (int i = 0; i < rows_.Count(); ++i) SetRow(-1, rows_.At(i));
  ShowCurrent();
}

// Brings the tree's selection in line with the model: current 3 selects item 2, and 0 leaves
// nothing selected. The form's fields keep their contents.
void CTermView::ShowCurrent() {
  const QSignalBlocker block(list_);
  list_->clearSelection();
  if (rows_.Current() > 0) {
    QTreeWidgetItem* item = list_->topLevelItem(rows_.Current() - 1);
    list_->setCurrentItem(item);
    item->setSelected(true);
  }
}

// Save needs a term name, so clearing that field disables it again. For a read-only project the
// button stays as the constructor left it, disabled.
void CTermView::OnFieldChanged() {
  if (ReadOnly()) return;
  save_->setEnabled(!term_->text().isEmpty());
}

void CTermView::OnListClick() {
  const QList<QTreeWidgetItem*> selected = list_->selectedItems();
  // A click that leaves nothing selected keeps the fields and the current term.
  if (selected.isEmpty()) return;
  const int row = list_->indexOfTopLevelItem(selected.front());
  // The tree index is used as the model row directly, which holds because both are in the same
  // order.
  rows_.SetCurrent(row + 1);
  tessaly::_Term& term = rows_.At(row);
  term_->setText(Q(term.get_Term()));
  description_->setPlainText(Q(term.get_Meaning()));
  type_->SelectOrSetText(Q(term.get_TermType()));
  // Makes sure the field ends up with the term's exact type, whichever entry the call before it
  // settled on.
  if (type_->currentText() != Q(term.get_TermType())) type_->setEditText(Q(term.get_TermType()));
  if (!ReadOnly()) delete_->setEnabled(true);
}

// Empties the form for a new term, asking first when Save is enabled. Any answer but Yes returns
// with fields, current term and buttons unchanged. The type field keeps its text, so several terms
// of one type can be entered in a row.
void CTermView::NewTerm() {
  if (save_->isEnabled() &&
      ShowMessageBox(ResourceString(kLoseChanges), win::MB_YESNO | win::MB_ICONINFORMATION) != win::IDYES)
    return;
  term_->clear();
  description_->clear();
  rows_.SetCurrent(0);
  ShowCurrent();
  save_->setEnabled(false);
  delete_->setEnabled(false);
}

// The refill runs whatever NewTerm was answered. After No, the term being edited stays current if
// it passes the new filter; if it does not, no term is current and a save adds the fields as a new
// one.
void CTermView::OnFilter() {
  NewTerm();
  FillList();
}

// Checks the name, writes the fields to the current or a new term, and touches the list only after
// Update succeeded, so a refused save leaves the rows and Save as they were.
void CTermView::SaveTerm() {
  const std::string name = term_->text().toStdString();
  // The button is disabled for an empty name, but this method is public and can be called without
  // it.
  if (name.empty()) {
    ShowMessageBox(ResourceString(kEnterName), win::MB_OK | win::MB_ICONWARNING);
    return;
  }
  // Only the rows shown are compared: a name that the filter hides is accepted a second time.
  if (rows_.FindOther(name) >= 0) {
    ShowMessageBox(ResourceString(kSameName), win::MB_OK | win::MB_ICONWARNING);
    return;
  }
  if (!data_.m_pTermList) return;
  const bool adding = rows_.Current() == 0;
  TermRows::TermPtr term = adding ? data_.m_pTermList->AddNew(name) : TermRows::TermPtr(rows_.CurrentTerm());
  // Covers both ways of getting the term, a failed AddNew as well as a missing current one.
  if (!term) return;
  term->put_Term(name);
  term->put_Meaning(description_->toPlainText().toStdString());
  term->put_TermType(type_->currentText().toStdString());
  if (!term->Update()) {
    // The term's own reason first; the list's, then string 448, when it gave none.
    std::string reason = term->GetLastError();
    if (reason.empty()) reason = data_.m_pTermList->GetLastError();
    if (reason.empty()) reason = ResourceString(kInternalError);
    // A new term stays in the shared list from AddNew on: a refused one must leave it again.
    if (adding) data_.m_pTermList->DeleteByTermID(term->get_TermID());
    ShowMessageBox(FormatText(ResourceString(kErrorOccurred).c_str(), reason.c_str()), win::MB_OK | win::MB_ICONWARNING);
    return;
  }
  int row = rows_.Current() - 1;
  // Model and tree both append at the end, whatever the sort or filter: with two rows shown,
  // Append answers 2, the new item gets index 2 and the current position becomes 3.
  if (adding) row = rows_.Append(term);
  SetRow(adding ? -1 : row, *term);
  rows_.SetCurrent(row + 1);
  ShowCurrent();
  save_->setEnabled(false);
}

// Deletes in the shared list first; if that is refused, the row stays and remains current.
// Afterwards the fields keep their texts with no current term, so saving them adds a new term.
void CTermView::DeleteTerm() {
  tessaly::_Term* term = rows_.CurrentTerm();
  if (!term || !data_.m_pTermList) return;
  if (!data_.m_pTermList->DeleteByTermID(term->get_TermID())) {
    ShowMessageBox(FormatText("%s\n[%s]", ResourceString(kRemoveFailed).c_str(), data_.m_pTermList->GetLastError().c_str()),
                   win::MB_OK | win::MB_ICONWARNING);
    return;
  }
  const int row = rows_.Current() - 1;
  rows_.Remove(row);
  {
    const QSignalBlocker block(list_);
    // takeTopLevelItem hands the item over to the caller, so it has to be deleted here.
    delete list_->takeTopLevelItem(row);
  }
  rows_.SetCurrent(0);
  ShowCurrent();
  delete_->setEnabled(false);
}

// The tree's own sorting is not used: the model sorts, the tree is redrawn and the arrow is set to
// the direction just applied. The arrow is hidden until the first sort.
void CTermView::SortByColumn(int column) {
  if (column != TermRows::kColumnType && column != TermRows::kColumnTerm) return;
  const bool ascending = rows_.Sort(column);
  ShowRows();
  list_->header()->setSortIndicatorShown(true);
  list_->header()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// Keeps the columns' proportions when the list changes width. From 498 to 600, a first column of
// 99 becomes 99 * 600 / 498 = 119 and the last takes the rest, 600 - 119 - 2 = 479, but at least
// 10.
void CTermView::ScaleColumns(int oldWidth, int newWidth) {
  // A resize event can carry an invalid old size, which gives no ratio to scale by; the widths
  // then stay as set.
  if (oldWidth <= 0 || newWidth <= 0) return;
  const int count = list_->columnCount();
  int used = 0;
  for (int c = 0; c + 1 < count; ++c) {
    const int width = list_->columnWidth(c) * newWidth / oldWidth;
    list_->setColumnWidth(c, width);
    used += width;
  }
  list_->setColumnWidth(count - 1, std::max(newWidth - used - 2, 10));
}

bool CTermView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::Resize) {
    auto* resize = static_cast<QResizeEvent*>(event);
    ScaleColumns(resize->oldSize().width(), resize->size().width());
  }
  // The event is only observed and passed on, so the tree still handles its own resize.
  return QWidget::eventFilter(watched, event);
}

}  // namespace dorvane

#include "moc_termview.cpp"
