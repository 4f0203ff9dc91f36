/*
 * Edits exchange specifications by moving them between the form and the project's template list.
 * LoadSpecification fills the form from the entry selected in the name box, and SaveSpecification
 * writes the whole form back and loads it again. Which stored specification a save goes to depends
 * on the name box together with m_strLoadedName, which remembers the entry whose name is being
 * typed over. m_bLoading is set while code fills the controls, so that their signals do not count
 * as edits. The two field lists pass attributes to each other by number, and keyboard focus
 * decides which list's buttons work.
 */
#include "exchange/inoutlistsettingdialog.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "controls/namedcontrol.h"
#include "controls/xeditbox.h"
#include "controls/xfiledialog.h"
#include "data/columns/attributeitem.h"
#include "data/columns/attributelist.h"
#include "data/columns/attributelistrequirementfactory.h"
#include "data/columns/columnformats.h"
#include "data/dorvanedata.h"
#include "platform/win/message_box.h"
#include "tessaly/projectlists.h"
#include "resources/qtext.h"

namespace dorvane {

namespace com = valdo::com;
using namespace columns;

namespace {


// The attribute number is kept under this role; captions carry marks and cannot serve as the key.
constexpr int kIdRole = Qt::UserRole;
constexpr const char* kBrowseTitle = "Select Default Filename";
// Pairs of label and pattern parted by "|", with "||" as the end.
constexpr const char* kBrowseFilter = "CSV File (*.csv)|*.csv|XLSX File (*.xlsx)|*.xlsx|XLS File (*.xls)|*.xls||";

}  // namespace

// The signals are connected before the form is first filled, so the filling relies on m_bLoading
// to stay unmodified.
CInoutListSettingDialog::CInoutListSettingDialog(CDorvaneData& data, DorvaneSession& session, QWidget* parent)
    : QDialog(parent), m_data(data) {
  setObjectName(QStringLiteral("277"));
  setWindowTitle(QStringLiteral("CSV/Excel Import/Export File Specification"));

  m_cmbName = Named(new QComboBox(this), 1068);
  m_cmbName->setEditable(true);
  // A typed name must not become an entry by itself: the entries stand for stored specifications,
  // and SelectedNameIndex relies on that.
  m_cmbName->setInsertPolicy(QComboBox::NoInsert);
  m_cmbDelimiter = Named(new QComboBox(this), 1456);
  // The positions in this box and in the direction and key boxes are the stored values (";" is 1,
  // Export is 1, ID Value is 3). Reordering the texts would change the meaning of specifications
  // already saved.
  m_cmbDelimiter->addItems({QStringLiteral(","), QStringLiteral(";")});
  m_editNote = Named(new CXEditBox(session, this), 1075);
  m_editFileName = Named(new QLineEdit(this), 1278);
  auto* browse = Named(new QPushButton(QStringLiteral("Browse"), this), 1274);
  m_cmbDirection = Named(new QComboBox(this), 1224);
  m_cmbDirection->addItems({QStringLiteral("Import"), QStringLiteral("Export")});
  m_cmbKey = Named(new QComboBox(this), 1290);
  m_cmbKey->addItems({QStringLiteral("None"), QStringLiteral("GUID"), QStringLiteral("ID String"), QStringLiteral("ID Value")});
  m_listAvailable = Named(new QListWidget(this), 1281);
  m_listFile = Named(new QListWidget(this), 1282);
  for (QListWidget* list : {m_listAvailable, m_listFile}) {
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The filter sees each list gain focus, which is what switches the field buttons.
    list->installEventFilter(this);
  }
  m_btnUp = Named(new QPushButton(QStringLiteral("&Up"), this), 1183);
  m_btnDown = Named(new QPushButton(QStringLiteral("&Down"), this), 1184);
  m_btnAdd = Named(new QPushButton(QStringLiteral("&Add Field"), this), 1046);
  m_btnRemove = Named(new QPushButton(QStringLiteral("&Remove Field"), this), 1275);
  auto* newButton = Named(new QPushButton(QStringLiteral("&New"), this), 1200);
  m_btnSave = Named(new QPushButton(QStringLiteral("&Save"), this), 1);
  m_btnSave->setDefault(true);
  m_btnSaveAs = Named(new QPushButton(QStringLiteral("Save As"), this), 1273);
  m_btnDelete = Named(new QPushButton(QStringLiteral("&Delete"), this), 1201);
  auto* close = Named(new QPushButton(QStringLiteral("&Close"), this), 2);

  auto* form = new QGridLayout;
  form->addWidget(new QLabel(QStringLiteral("Specification Name:"), this), 0, 0);
  form->addWidget(m_cmbName, 0, 1, 1, 2);
  form->addWidget(new QLabel(QStringLiteral("Delimiter:"), this), 1, 0);
  form->addWidget(m_cmbDelimiter, 1, 1);
  form->addWidget(new QLabel(QStringLiteral("Note:"), this), 2, 0);
  form->addWidget(m_editNote, 2, 1, 1, 2);
  form->addWidget(new QLabel(QStringLiteral("Default Filename:"), this), 3, 0);
  form->addWidget(m_editFileName, 3, 1);
  form->addWidget(browse, 3, 2);
  form->addWidget(new QLabel(QStringLiteral("Default Direction:"), this), 4, 0);
  form->addWidget(m_cmbDirection, 4, 1);
  form->addWidget(new QLabel(QStringLiteral("Default Update Identify Item:"), this), 5, 0);
  form->addWidget(m_cmbKey, 5, 1);
  auto* fields = new QGridLayout;
  fields->addWidget(new QLabel(QStringLiteral("Available Fields:"), this), 0, 0);
  fields->addWidget(new QLabel(QStringLiteral("File Fields:"), this), 0, 2);
  fields->addWidget(m_listAvailable, 1, 0);
  auto* middle = new QVBoxLayout;
  middle->addStretch();
  middle->addWidget(m_btnAdd);
  middle->addWidget(m_btnRemove);
  middle->addStretch();
  fields->addLayout(middle, 1, 1);
  fields->addWidget(m_listFile, 1, 2);
  auto* order = new QVBoxLayout;
  order->addStretch();
  order->addWidget(m_btnUp);
  order->addWidget(m_btnDown);
  order->addStretch();
  fields->addLayout(order, 1, 3);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {newButton, m_btnSave, m_btnSaveAs, m_btnDelete}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(fields, 1);
  layout->addLayout(buttons);
  m_editNote->setMaximumHeight(90);
  resize(600, 600);

  // Picking an entry loads it at once, replacing what the form showed.
  connect(m_cmbName, &QComboBox::textActivated, this, [this] { LoadSpecification(); });
  connect(m_cmbName->lineEdit(), &QLineEdit::textEdited, this, [this] { OnNameEdited(); });
  connect(m_cmbDelimiter, &QComboBox::activated, this, [this] { SetModified(); });
  connect(m_cmbDirection, &QComboBox::activated, this, [this] { SetModified(); });
  connect(m_cmbKey, &QComboBox::activated, this, [this] { SetModified(); });
  connect(m_editNote, &CXEditBox::editChanged, this, [this] { SetModified(); });
  connect(m_editFileName, &QLineEdit::textEdited, this, [this] { SetModified(); });
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
  connect(m_btnAdd, &QPushButton::clicked, this, [this] { AddFields(); });
  connect(m_btnRemove, &QPushButton::clicked, this, [this] { RemoveFields(); });
  connect(m_btnUp, &QPushButton::clicked, this, [this] { MoveField(-1); });
  connect(m_btnDown, &QPushButton::clicked, this, [this] { MoveField(1); });
  connect(m_listFile, &QListWidget::itemSelectionChanged, this, [this] { UpdateMoveButtons(); });
  // AddFields works on the selected rows, so the selection is first cut down to the row that was
  // double-clicked.
  connect(m_listAvailable, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    m_listAvailable->clearSelection();
    item->setSelected(true);
    AddFields();
    m_btnAdd->setFocus();
  });
  connect(newButton, &QPushButton::clicked, this, [this] { NewSpecification(); });
  connect(m_btnSave, &QPushButton::clicked, this, [this] { SaveSpecification(); });
  connect(m_btnSaveAs, &QPushButton::clicked, this, [this] { SaveSpecificationAs(); });
  connect(m_btnDelete, &QPushButton::clicked, this, [this] { DeleteSpecification(); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  m_pList = m_data.GetTemplateItemList();
  // No name is selected at opening, so the load below takes its branch without a specification and
  // shows a blank form.
  FillNameBox("");
  m_bModified = false;
  LoadSpecification();
  // Add and Remove wait for a list to gain focus, Up and Down for a single selected file field.
  for (QPushButton* b : {m_btnAdd, m_btnRemove, m_btnUp, m_btnDown}) b->setEnabled(false);
}

CInoutListSettingDialog::~CInoutListSettingDialog() = default;

// Typing in an editable box can leave its current index standing, so the text is compared as well.
// With "Rev A" current and "Rev AB" typed the result is -1, and the form no longer counts as that
// entry's.
int CInoutListSettingDialog::SelectedNameIndex() const {
  const int index = m_cmbName->currentIndex();
  return index >= 0 && m_cmbName->currentText() == m_cmbName->itemText(index) ? index : -1;
}

std::string CInoutListSettingDialog::NameText() const { return S(m_cmbName->currentText()); }

void CInoutListSettingDialog::FillNameBox(const std::string& select) {
  // The flag is a plain bool and not a counter: a method that sets it must clear it before calling
  // another one that does the same, or the inner call ends the protection early.
  m_bLoading = true;
  std::vector<QString> names;
  for (int32_t i = 0; m_pList && i < m_pList->Count(); ++i)
    if (auto item = m_pList->GetAt(i)) names.push_back(Q(item->get_Name()));
  // Sorting also serves the prefix search below: "Plan" sorts before "Plan 2", so an exact name is
  // met before the longer names that begin with it.
  std::sort(names.begin(), names.end());
  m_cmbName->clear();
  for (const QString& name : names) m_cmbName->addItem(name);
  int index = -1;
  // An empty name has to be kept out of the search, since every string starts with it and the
  // first entry would be selected.
  if (!select.empty())
    for (int i = 0; i < m_cmbName->count() && index < 0; ++i)
      if (m_cmbName->itemText(i).startsWith(Q(select))) index = i;
  // Qt makes the first item added to an empty box current, so the index is set even when it is -1.
  m_cmbName->setCurrentIndex(index);
  if (index < 0) m_cmbName->setEditText(QString());
  m_nLastSelected = index;
  m_bLoading = false;
}

// Passing the list to the item's constructor appends the entry and makes the list its owner. The
// no-update mark is shown among the file fields but not among the available ones, so a field that
// changes sides gets a new entry instead of being moved.
QListWidgetItem* CInoutListSettingDialog::Entry(QListWidget* list, CAttributeItem& item, bool fileFields) {
  QString caption = Q(item.GetCaption());
  if (item.TestFlags(kFlagNeverImported)) caption += kExportOnlyMark;
  if (fileFields && item.TestFlags(kFlagImportNewOnly)) caption += kNoUpdateMark;
  auto* entry = new QListWidgetItem(caption, list);
  entry->setData(kIdRole, item.GetId());
  return entry;
}

// Fills the form from the selected entry, or with defaults when no entry is selected or its
// specification is not found. It also ends any rename in progress and resets the modified state,
// so unsaved changes are gone afterwards.
void CInoutListSettingDialog::LoadSpecification() {
  m_bLoading = true;
  const int selected = SelectedNameIndex();
  const std::string name = selected >= 0 ? S(m_cmbName->itemText(selected)) : std::string();
  com::ComPtr<tessaly::_TemplateItem> spec = !name.empty() && m_pList ? m_pList->GetByName(name) : nullptr;
  std::string fieldList;
  if (spec) {
    m_editNote->SetText(Q(spec->get_Note()));
    // Stored numbers are forced into the range of the box: a direction of 7 shows as Export, a
    // negative one as Import.
    m_cmbDirection->setCurrentIndex(std::clamp<int>(spec->get_Direction(), 0, 1));
    // The template object has no field of its own for these in name: Style holds the default file
    // name and Template the list of attribute numbers.
    m_editFileName->setText(Q(spec->get_Style()));
    fieldList = spec->get_Template();
    m_cmbKey->setCurrentIndex(std::clamp<int>(spec->get_UpdateItem(), 0, 3));
    // Any stored value other than 1 shows as a comma.
    m_cmbDelimiter->setCurrentIndex(spec->get_Delimiter() == 1 ? 1 : 0);
  } else {
    m_editNote->SetText(QString());
    m_editFileName->clear();
    for (QComboBox* box : {m_cmbDirection, m_cmbKey, m_cmbDelimiter}) box->setCurrentIndex(0);
  }
  m_listFile->clear();
  m_listAvailable->clear();
  // Without the requirement column set both lists stay empty.
  if (CAttributeListRequirementFactory* set = m_data.m_pRequirementAttributeFactory.get()) {
    std::unique_ptr<CAttributeList> inFile = set->ParseItemList(';', fieldList);
    // A never-exported attribute named in the specification gets no entry, so the next save leaves
    // it out of the stored list.
    for (CAttributeItem* item : inFile->Items())
      if (!item->TestFlags(kFlagNeverExported)) Entry(m_listFile, *item, true);
    for (CAttributeItem* item : set->AllItems().Items()) {
      if (item->TestFlags(kFlagNeverExported)) continue;
      // Placeholders stay available even when the file already has them, because they may be used
      // more than once.
      if (!inFile->HasAttr(item->GetId()) || item->TestFlags(kFlagPlaceholder)) Entry(m_listAvailable, *item, false);
    }
  }
  // From here a save goes to the selected entry, until typing in the name box starts a rename.
  m_strLoadedName.clear();
  m_nLastSelected = selected;
  m_bModified = false;
  m_bLoading = false;
  // Comes last because the button states depend on the name, m_strLoadedName and m_bModified, all
  // settled above.
  UpdateButtons();
}

// Finds its target in three steps: the selected entry, else the entry whose name was typed over,
// else a new one. If "Rev A" was selected and "Rev B" typed, the specification is fetched as "Rev
// A" and stored with the new name, which makes the save a rename. Without a list or a target it
// returns and leaves the form as it is.
void CInoutListSettingDialog::SaveSpecification() {
  if (!m_pList) return;
  const int selected = SelectedNameIndex();
  com::ComPtr<tessaly::_TemplateItem> spec;
  std::string name = NameText();
  if (selected >= 0) {
    name = S(m_cmbName->itemText(selected));
    spec = m_pList->GetByName(name);
  } else if (!m_strLoadedName.empty()) {
    spec = m_pList->GetByName(m_strLoadedName);
  }
  if (!spec) spec = m_pList->AddNew();
  if (!spec) return;
  spec->put_Name(name);
  spec->put_Note(S(m_editNote->GetText()));
  spec->put_Style(S(m_editFileName->text()));
  spec->put_Direction(static_cast<int16_t>(m_cmbDirection->currentIndex()));
  spec->put_UpdateItem(static_cast<int16_t>(m_cmbKey->currentIndex()));
  spec->put_Delimiter(static_cast<int16_t>(m_cmbDelimiter->currentIndex()));
  std::string fields;
  // The order of the rows is the order of the columns in the file. Each number is followed by a
  // semicolon, the last one too: 12 and 15 give "12;15;". This is independent of the delimiter
  // chosen for the file.
  for (int i = 0; i < m_listFile->count(); ++i) fields += std::to_string(m_listFile->item(i)->data(kIdRole).toInt()) + ";";
  spec->put_Template(fields);
  spec->Update();
  // The name may be new or changed, so the box is rebuilt and the entry selected by name before
  // the form is loaded from it.
  FillNameBox(name);
  LoadSpecification();
}

// Clears both things by which SaveSpecification finds an existing target, the remembered name and
// the selected entry, so that it goes on to AddNew.
void CInoutListSettingDialog::SaveSpecificationAs() {
  m_strLoadedName.clear();
  // A selected entry would take the save; Save As always makes a new one.
  const QString typed = m_cmbName->currentText();
  m_bLoading = true;
  // Dropping the index can empty the edit text, so the typed name is put back after it.
  m_cmbName->setCurrentIndex(-1);
  m_cmbName->setEditText(typed);
  m_bLoading = false;
  SaveSpecification();
}

// Deletes the stored specification but leaves the name text and the fields in the form, with no
// entry selected.
void CInoutListSettingDialog::DeleteSpecification() {
  const int selected = SelectedNameIndex();
  if (selected < 0 || !m_pList) return;
  // The box is sorted, so its index need not be the list's; the name links the two.
  if (!m_pList->DeleteByName(S(m_cmbName->itemText(selected)))) return;
  // The list object keeps a deleted one's slot: a fresh list has only what is stored.
  m_pList = m_data.GetTemplateItemList();
  m_bLoading = true;
  // Read before the removal, which changes the current entry and with it the text.
  const QString text = m_cmbName->currentText();
  m_cmbName->removeItem(selected);
  m_cmbName->setCurrentIndex(-1);
  m_cmbName->setEditText(text);
  m_nLastSelected = -1;
  m_bLoading = false;
  UpdateButtons();
}

// With no entry selected and no name, LoadSpecification takes its default branch and empties the
// form.
void CInoutListSettingDialog::NewSpecification() {
  m_bLoading = true;
  m_cmbName->setCurrentIndex(-1);
  m_cmbName->setEditText(QString());
  m_bLoading = false;
  LoadSpecification();
}

// The first keystroke over a selected entry stores its name and sets m_nLastSelected to -1; later
// keystrokes then leave the stored name alone. Going from "Rev A" over "Rev AB" to "Rev ABC" keeps
// "Rev A" as the save's target.
void CInoutListSettingDialog::OnNameEdited() {
  if (m_bLoading) return;
  // The entry that was selected when typing began keeps its specification for the save.
  if (m_nLastSelected >= 0) m_strLoadedName = S(m_cmbName->itemText(m_nLastSelected));
  m_nLastSelected = SelectedNameIndex();
  m_bModified = true;
  UpdateButtons();
}

void CInoutListSettingDialog::SetModified() {
  if (m_bLoading) return;
  m_bModified = true;
  UpdateButtons();
}

// Save needs a change and a name. Save As becomes available once the name of a loaded entry has
// been typed over, since that is when a rename and a copy differ.
void CInoutListSettingDialog::UpdateButtons() {
  m_btnSave->setEnabled(m_bModified && !NameText().empty());
  m_btnSaveAs->setEnabled(!m_strLoadedName.empty());
  m_btnDelete->setEnabled(SelectedNameIndex() >= 0);
}

// Moving works on exactly one field. With three fields, row 0 can go down, row 2 up and row 1 both
// ways; none or several selected give -1 and turn both buttons off.
void CInoutListSettingDialog::UpdateMoveButtons() {
  const QList<QListWidgetItem*> selected = m_listFile->selectedItems();
  const int row = selected.size() == 1 ? m_listFile->row(selected.front()) : -1;
  m_btnUp->setEnabled(row > 0);
  m_btnDown->setEnabled(row >= 0 && row < m_listFile->count() - 1);
}

namespace {

// True for placeholders, which may stand in a file several times. HasAttr is asked first because
// the attribute is dereferenced. Without a column set every number counts as not repeatable.
bool IsRepeatable(CDorvaneData& data, int id) {
  if (!data.m_pRequirementAttributeFactory) return false;
  const CAttributeList& all = data.m_pRequirementAttributeFactory->AllItems();
  return all.HasAttr(id) && all.GetAttrByID(id)->TestFlags(kFlagPlaceholder);
}

}  // namespace

// Appends the selected available fields to the file fields in the order of their rows. They are
// collected first because deleting an entry shifts the rows behind it.
void CInoutListSettingDialog::AddFields() {
  std::vector<QListWidgetItem*> chosen;
  for (int i = 0; i < m_listAvailable->count(); ++i)
    if (m_listAvailable->item(i)->isSelected()) chosen.push_back(m_listAvailable->item(i));
  const CAttributeList* all = m_data.m_pRequirementAttributeFactory ? &m_data.m_pRequirementAttributeFactory->AllItems() : nullptr;
  for (QListWidgetItem* entry : chosen) {
    const int id = entry->data(kIdRole).toInt();
    if (all && all->HasAttr(id)) Entry(m_listFile, *all->GetAttrByID(id), true);
    // Deleting a list item also takes it out of its list; a repeatable field keeps its entry for
    // the next use.
    if (!IsRepeatable(m_data, id)) delete entry;
  }
  m_btnAdd->setEnabled(false);
  SetModified();
}

// The reverse of AddFields. Returned fields go to the end of the available list; the next load
// puts them back in the column set's order.
void CInoutListSettingDialog::RemoveFields() {
  std::vector<QListWidgetItem*> chosen;
  for (int i = 0; i < m_listFile->count(); ++i)
    if (m_listFile->item(i)->isSelected()) chosen.push_back(m_listFile->item(i));
  const CAttributeList* all = m_data.m_pRequirementAttributeFactory ? &m_data.m_pRequirementAttributeFactory->AllItems() : nullptr;
  for (QListWidgetItem* entry : chosen) {
    const int id = entry->data(kIdRole).toInt();
    // A repeatable field never left the available list, so adding it again would show it twice.
    if (!IsRepeatable(m_data, id) && all && all->HasAttr(id)) Entry(m_listAvailable, *all->GetAttrByID(id), false);
    delete entry;
  }
  for (QPushButton* b : {m_btnRemove, m_btnUp, m_btnDown}) b->setEnabled(false);
  SetModified();
}

// Shifts the one selected field by step rows, -1 or 1 from the buttons, and does nothing at either
// end of the list.
void CInoutListSettingDialog::MoveField(int step) {
  const QList<QListWidgetItem*> selected = m_listFile->selectedItems();
  if (selected.size() != 1) return;
  const int row = m_listFile->row(selected.front());
  const int to = row + step;
  if (to < 0 || to >= m_listFile->count()) return;
  // takeItem gives up ownership until insertItem hands the entry back. The target row needs no
  // correction: moving B down in A B C leaves A C, and inserting at 2 gives A C B.
  QListWidgetItem* entry = m_listFile->takeItem(row);
  m_listFile->insertItem(to, entry);
  // Taking the entry out loses its selection; selecting it alone again lets the next click move
  // the same field.
  m_listFile->clearSelection();
  entry->setSelected(true);
  m_listFile->setCurrentItem(entry);
  UpdateMoveButtons();
  SetModified();
}

// Keeps the selection in one list at a time and enables the buttons that fit it. Losing focus is
// not handled on purpose of the buttons: clicking one takes focus from the list and must not
// disable it. The event is passed on in every case.
bool CInoutListSettingDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    if (watched == m_listFile) {
      m_btnAdd->setEnabled(false);
      m_btnRemove->setEnabled(m_listFile->count() > 0);
      m_listAvailable->clearSelection();
      // Arriving by keyboard may find a current row that is not selected; selecting it gives the
      // buttons something to work on.
      if (m_listFile->selectedItems().isEmpty() && m_listFile->currentItem()) m_listFile->currentItem()->setSelected(true);
      UpdateMoveButtons();
    } else if (watched == m_listAvailable) {
      m_btnAdd->setEnabled(true);
      for (QPushButton* b : {m_btnRemove, m_btnUp, m_btnDown}) b->setEnabled(false);
      m_listFile->clearSelection();
      if (m_listAvailable->selectedItems().isEmpty() && m_listAvailable->currentItem())
        m_listAvailable->currentItem()->setSelected(true);
    }
  }
  return QDialog::eventFilter(watched, event);
}

void CInoutListSettingDialog::OnBrowse() {
  std::string path;
  if (m_chooseFile) {
    path = m_chooseFile(NameText());
  } else {
    CXFileDialog dialog(true, QStringLiteral("csv"), m_cmbName->currentText(), OFN_HIDEREADONLY, kBrowseFilter, this);
    dialog.SetTitleText(QString::fromLatin1(kBrowseTitle));
    if (dialog.DoModal() == valdo::win::IDOK) path = S(dialog.GetPathName());
  }
  // An empty path is a cancel and leaves the file name and the modified state alone.
  if (path.empty()) return;
  m_editFileName->setText(Q(path));
  // setText does not emit textEdited, so the change is reported here.
  SetModified();
}

}  // namespace dorvane

#include "moc_inoutlistsettingdialog.cpp"
