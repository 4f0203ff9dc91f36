/*
 * Puts a rich text editor, with a toolbar if wanted, into one pane and hides which of two controls
 * drives it: ter_ when outside_ is set, otherwise richEdit_. Both supply editor_, which is null
 * until Create, and calls that need it return without effect before then. Loads by the program run
 * under a Programmatic guard, so OnUserEdited counts only the user's edits. It sets changed_, and
 * OnFocusLost colours the field later. Keys go through eventFilter to the host first, while
 * toolbar and context menu meet in OnCommand.
 */
#include "controls/xrichedit.h"

#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

#include "controls/richeditrules.h"
#include "controls/xeditbox.h"
#include "data/session.h"
#include "platform/rtf/notemarkup.h"
#include "resources/images.h"
#include "shell/tracelog.h"
#include "ui/menu/commandmenu.h"
#include "ui/menu/menuresource.h"
#include "ui/richtext/richtexteditor.h"

namespace dorvane {

using namespace richedit;
using valdo::ui::MenuEntry;

namespace {

// Menu 135, popup 0 ("RichEditCtrl_popup").
std::vector<MenuEntry> RichEditPopup() {
  return {
      MenuEntry::Item(kMenuCopy, QStringLiteral("&Copy")),
      MenuEntry::Item(kMenuCut, QStringLiteral("Cu&t")),
      MenuEntry::Item(kMenuPaste, QStringLiteral("&Paste")),
      MenuEntry::Item(kMenuPasteSpecial, QStringLiteral("Paste Special...")),
      MenuEntry::Item(kMenuDelete, QStringLiteral("&Delete")),
      MenuEntry::Separator(),
      MenuEntry::Item(kMenuBold, QStringLiteral("&Bold")),
      MenuEntry::Item(kMenuItalic, QStringLiteral("&Italic")),
      MenuEntry::Item(kMenuUnderline, QStringLiteral("&Underline")),
      MenuEntry::Item(kMenuColor, QStringLiteral("C&olor")),
      MenuEntry::Item(kChangeFont, QStringLiteral("Change &Font")),
      MenuEntry::Separator(),
      MenuEntry::Item(kInsertTable, QStringLiteral("Insert Table...")),
      MenuEntry::Item(kInsertRow, QStringLiteral("Insert Row")),
      MenuEntry::Item(kInsertColumn, QStringLiteral("Insert Column")),
      MenuEntry::Item(kDeleteCells, QStringLiteral("Delete Cells...")),
      MenuEntry::Separator(),
      MenuEntry::Item(kInsertObject, QStringLiteral("Insert Object")),
      MenuEntry::Separator(),
      MenuEntry::Item(kLeft, QStringLiteral("Left")),
      MenuEntry::Item(kCenter, QStringLiteral("Center")),
      MenuEntry::Item(kRight, QStringLiteral("Right")),
  };
}

// The toolbar's entries: image of bitmap 133 and command; 0 is a separator.
struct ToolEntry {
  // Index of a 16-pixel cell in the strip; the -1 of a separator is never used.
  int image;
  unsigned command;
  const char* tip;  // also the button's name for assistive clients
};
// The order here is the order on the toolbar; the image numbers need not follow it, as Font with
// image 8 shows.
constexpr ToolEntry kToolEntries[] = {
    {0, kToolBold, "Bold"},       {1, kToolItalic, "Italic"},       {2, kToolUnderline, "Underline"},
    {3, kToolTextColor, "Text Color"}, {8, kChangeFont, "Font"},    {-1, 0, nullptr},
    {4, kToolBullets, "Bullets"}, {5, kToolNumbering, "Numbering"}, {-1, 0, nullptr},
    {9, kInsertTable, "Insert Table"},
};

// Cuts out one cell, so index 3 starts at x = 48, and makes its grey background transparent.
// Without the bitmap the icon is empty and the action still has its text.
QIcon ToolbarImage(const QImage& strip, int index) {
  if (strip.isNull()) return QIcon();
  // The 32-bit format makes each pixel one QRgb, which the cast of the scan line below relies on.
  QImage image = strip.copy(index * 16, 0, 16, 16).convertToFormat(QImage::Format_ARGB32);
  const QRgb mask = qRgb(192, 192, 192);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if ((line[x] & 0xFFFFFF) == (mask & 0xFFFFFF)) line[x] = 0;
  }
  return QIcon(QPixmap::fromImage(image));
}

constexpr int kEditorId = 1016;
// Tab stop and the outside control's own bits for the pane.
constexpr uint32_t kTerPaneStyle = 0x10404;
// Visible, border, vertical scroll bar, tab stop, multi-line with automatic vertical scrolling
// and returns kept; without word wrap a horizontal scroll bar as well.
constexpr uint32_t kRichEditWrapStyle = 0x10A13044;
// Differs from the wrap style in two bits: 0x100000 for the horizontal scroll bar and 0x80 for
// automatic horizontal scrolling.
constexpr uint32_t kRichEditNoWrapStyle = 0x10B130C4;

double PointSize(const QFont& font, const QWidget& widget) {
  if (font.pointSizeF() > 0) return font.pointSizeF();
  // A font set in pixels has no point size, so it is computed from the screen: 16 pixels at 96 dpi
  // are 12 points.
  return font.pixelSize() * 72.0 / widget.logicalDpiY();
}

}  // namespace

// What the program does to the editor while one lives is never a user change.
class CXRichEditCtrl::Programmatic {
 public:
  // A count and not a flag, because guards nest: ApplyDetailFont holds one while SettleDetailFont
  // calls SetFont, which takes another. The inner one must not end the outer one's protection.
  explicit Programmatic(CXRichEditCtrl& pane) : pane_(pane) { ++pane_.programmatic_; }
  ~Programmatic() { --pane_.programmatic_; }

 private:
  CXRichEditCtrl& pane_;
};

// Only the mode is settled here; the editor comes with Create. Members are initialised in the
// order of their declaration, so outside_ must be declared before wordWrap_, which reads it. The
// outside control wraps whatever the option says.
CXRichEditCtrl::CXRichEditCtrl(const DorvaneSession& session, QWidget* parent)
    : QWidget(parent),
      session_(session),
      changedColor_(GetSysColorRef(SystemColor::Window)),
      outside_(session.bUseExFormat == 1),
      wordWrap_(outside_ || WordWrapOption(session)) {}

CXRichEditCtrl::~CXRichEditCtrl() = default;

// Has an effect only before Create, which builds the toolbar or leaves it out.
void CXRichEditCtrl::SetUseToolBar(bool use) {
  if (!editor_) useToolBar_ = use;
}

// Works once; a second call returns false and leaves the existing editor alone.
bool CXRichEditCtrl::Create() {
  if (editor_) return false;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (useToolBar_) {
    CreateToolBar();
    layout->addWidget(toolBar_);
  }
  if (outside_) {
    ter_.Create(ter_.GetDefaultStyle() | kTerPaneStyle, this, kEditorId);
    editor_ = ter_.Window();
  } else {
    richEdit_.Create(wordWrap_ ? kRichEditWrapStyle : kRichEditNoWrapStyle, this, kEditorId);
    richEdit_.DisableDualFont();
    editor_ = richEdit_.Window();
  }
  editor_->SetWordWrap(wordWrap_);
  // Both filters are needed: keys arrive at the editor, mouse clicks at its viewport.
  editor_->installEventFilter(this);
  editor_->viewport()->installEventFilter(this);
  // The stretch of 1 gives the editor the height the toolbar leaves.
  layout->addWidget(editor_, 1);
  connect(editor_, &valdo::ui::RichTextEditor::userEdited, this, &CXRichEditCtrl::OnUserEdited);
  connect(editor_, &valdo::ui::RichTextEditor::editorFocusLost, this, &CXRichEditCtrl::OnFocusLost);
  // Text or format, by the user or the program: the content is no longer what it was built from.
  connect(editor_->document(), &QTextDocument::contentsChange, this, [this] { contentSource_.clear(); });
  return true;
}

void CXRichEditCtrl::CreateToolBar() {
  toolBar_ = new QToolBar(this);
  toolBar_->setObjectName(QStringLiteral("133"));
  toolBar_->setIconSize(QSize(16, 16));
  toolBar_->setMovable(false);
  const QImage strip = LoadResourceBitmap(kBitmapFormatToolbar);
  // Any value but 0 counts here, while outside_ asks for exactly 1.
  const bool extended = session_.bUseExFormat != 0;
  for (const ToolEntry& entry : kToolEntries) {
    if (entry.command == 0) {
      toolBar_->addSeparator();
      continue;
    }
    QAction* action = toolBar_->addAction(ToolbarImage(strip, entry.image), QString::fromUtf8(entry.tip));
    // ApplyToolbarRule finds the button again by this number, so the name must stay the plain
    // command id.
    action->setObjectName(QString::number(entry.command));
    if (entry.command == kChangeFont || entry.command == kInsertTable) action->setEnabled(extended);
    const unsigned command = entry.command;
    connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
  }
}

// Touches only the listed buttons and lets the rule weigh the request against the format mode. A
// pane without a toolbar has nothing to do.
void CXRichEditCtrl::ApplyToolbarRule(bool requested) {
  if (!toolBar_) return;
  for (unsigned button : kSwitchedToolbarButtons) {
    if (QAction* action = toolBar_->findChild<QAction*>(QString::number(button)))
      action->setEnabled(ToolbarButtonEnabled(button, requested, session_.bUseExFormat));
  }
}

// Must come after Create; dialogs given earlier are dropped.
void CXRichEditCtrl::SetDialogs(valdo::ui::RichTextDialogs* dialogs) {
  if (editor_) editor_->SetDialogs(dialogs);
}

void CXRichEditCtrl::SetRTFText(TextFormat format, std::string_view text) {
  if (!editor_) return;
  Programmatic guard(*this);
  if (outside_) {
    // UTF-8 kept: the control's byte buffer would pass plain text through the ANSI code page.
    editor_->SetRtf(text);
  } else {
    std::string consumed(text);
    richEdit_.StreamIn(format == TextFormat::Rtf ? COleRichEditCtrl::kRtf : COleRichEditCtrl::kPlainText, consumed);
  }
  // A fresh load counts as unchanged. The background is left as it is; SetModified(false) is what
  // resets that.
  changed_ = false;
}

// Unlike SetRTFText this leaves changed_ as it was, so a caller that needs a clean state has to
// clear it.
void CXRichEditCtrl::SetDetail(TextFormat format, std::string_view text) {
  if (!editor_) return;
  Programmatic guard(*this);
  if (!outside_) {
    std::string consumed(text);
    richEdit_.StreamIn(format == TextFormat::Rtf ? COleRichEditCtrl::kRtf : COleRichEditCtrl::kPlainText, consumed);
    return;
  }
  editor_->LoadText(format, text);
  editor_->SetCaret(0, 0);
  ter_.SetModify(false);
}

// The count depends on the mode: bytes of UTF-8 for the outside control, UTF-16 units for the rich
// edit. A text of one "é" gives 2 in the first and 1 in the second. Without an editor out is not
// touched.
int CXRichEditCtrl::GetRTFText(TextFormat format, std::string& out) const {
  if (!editor_) return 0;
  if (outside_) {
    out = editor_->GetText(format);
    return static_cast<int>(out.size());
  }
  std::string text;
  richEdit_.StreamOut(format == TextFormat::Rtf ? COleRichEditCtrl::kRtf : COleRichEditCtrl::kPlainText, text);
  // The text ends at the first zero byte; whatever the stream holds after it is dropped.
  const size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  out = std::move(text);
  return static_cast<int>(QString::fromUtf8(out.data(), static_cast<qsizetype>(out.size())).size());
}

// Writes a file only in outside mode. Otherwise it answers true without creating one, so true
// alone does not prove that the file exists.
bool CXRichEditCtrl::SaveRTFFile(const std::string& path) {
  if (!editor_ || !outside_) return true;
  ter_.SetOutputFormat(CTer::kRtf);
  FileArchive archive(path, FileArchive::kStore);
  if (!archive.IsOpen()) return false;
  ter_.SerializeRaw(archive);
  // The result of closing is the answer, so a failure reported there reaches the caller.
  return archive.Close();
}

// The second parameter is not used. The rich edit takes the font itself; for the outside control
// only the editor's default font is set.
void CXRichEditCtrl::SetFont(const QFont& font, bool) {
  if (!editor_) return;
  Programmatic guard(*this);
  if (!outside_) {
    richEdit_.SetFont(font);
    return;
  }
  if (!editor_->SetDefaultFont(font.family(), PointSize(font, *this)))
    TraceLogText("CXRichEditCtrl::SetFont m_cRichEdit ERROR");
}

void CXRichEditCtrl::ApplyDetailFont(const QFont& font) {
  if (!editor_) return;
  {
    // Locals end in reverse order, so the edit cursor and the layout deferral are finished while
    // the guard still counts.
    Programmatic guard(*this);
    // Laid out once for all the format changes, as a new document.
    valdo::ui::RichTextEditor::LayoutDeferred deferred(*editor_);
    QTextCursor edit(editor_->document());
    // Groups the format changes into one step for undo and for the document's change signals.
    edit.beginEditBlock();
    const QString face = font.family();
    const double points = PointSize(font, *this);
    if (outside_)
      editor_->SelectLines(0, 9999);
    else
      editor_->selectAll();
    editor_->SetSelectionFont(face, points);
    // Also drops the selection made above, which would otherwise stay visible.
    SettleDetailFont(font);
    edit.endEditBlock();
  }
  changed_ = false;
}

// With a font, text and font are set in one call, so the selecting and reformatting of
// ApplyDetailFont is not needed. Without one it is a plain SetDetail, which does not clear
// changed_.
void CXRichEditCtrl::LoadDetail(std::string_view rtf, const QFont* font) {
  if (!editor_) return;
  if (!font) {
    SetDetail(TextFormat::Rtf, rtf);
    return;
  }
  {
    Programmatic guard(*this);
    editor_->SetRtf(rtf, font->family(), PointSize(*font, *this));
    SettleDetailFont(*font);
  }
  changed_ = false;
}

// The document is moved into the editor, so the caller must not count on its content afterwards.
// Before Create it is left untouched.
void CXRichEditCtrl::LoadDetail(valdo::rtf::Document&& doc, const QFont& font) {
  if (!editor_) return;
  {
    Programmatic guard(*this);
    editor_->SetDocument(std::move(doc), font.family(), PointSize(font, *this));
    SettleDetailFont(font);
  }
  changed_ = false;
}

// Shared end of the loads with a font: sets the default font and puts the caret at the start.
// Callers hold a Programmatic guard, as the outside branch takes none of its own.
void CXRichEditCtrl::SettleDetailFont(const QFont& font) {
  if (outside_) {
    editor_->SetDefaultFont(font.family(), PointSize(font, *this));
    editor_->SetCaret(0, 0);
    editor_->viewport()->update();
    // Last, so that the steps above cannot leave the control marked as modified.
    ter_.SetModify(false);
  } else {
    editor_->SelectRange(0, 0);
    SetFont(font, true);
  }
}

// Moves the caret to the start and clears the outside control's modified flag, but leaves changed_
// and the background alone.
void CXRichEditCtrl::RestartAsLoaded() {
  if (!editor_) return;
  editor_->moveCursor(QTextCursor::Start);
  if (outside_) ter_.SetModify(false);
}

bool CXRichEditCtrl::ReadsBackAsShown(const QFont& font) const {
  if (!editor_ || outside_) return false;
  const double points = PointSize(font, *this);
  // The size is passed in half points, rounded: 10.5 points become 21. A font without a usable
  // size is passed as 0.
  return valdo::rtf::ReadsBackFromNoteMarkup(editor_->ShownModel(), font.family().toStdString(),
                                             points > 0 ? static_cast<int>(std::lround(points * 2)) : 0);
}

void CXRichEditCtrl::SettleAsStored() {
  if (!editor_) return;
  {
    Programmatic guard(*this);
    // Without this, undo could step back behind the state that now counts as stored.
    editor_->document()->clearUndoRedoStacks();
    editor_->SetCaret(0, 0);
  }
  // Clears changed_ and the editor's own flag, and gives the field its window colour back.
  SetModified(false);
}

bool CXRichEditCtrl::SetReadOnly(bool readOnly) {
  if (!editor_) return false;
  if (outside_) {
    ter_.SetReadOnly(readOnly);
    // The call gives no answer that is used, so the state is read back to see whether it took
    // effect.
    if (editor_->IsReadOnly() != readOnly) return false;
    editor_->SetBackgroundColor(GetSysColor(readOnly ? SystemColor::ButtonFace : SystemColor::Window));
  } else if (!richEdit_.SetReadOnly(readOnly)) {
    return false;
  }
  // Reached only when the editor accepted the change, so the buttons do not get ahead of it.
  ApplyToolbarRule(!readOnly);
  return true;
}

// Unlike SetReadOnly it reports true even without an editor.
bool CXRichEditCtrl::EnableWindow(bool enable) {
  if (editor_) editor_->setEnabled(enable);
  ApplyToolbarRule(enable);
  return true;
}

// Colours the field at once, whereas an edit by the user is coloured only when the focus leaves.
// The signal goes out only for true and only from a pane with a parent.
void CXRichEditCtrl::SetModified(bool modified) {
  changed_ = modified;
  if (editor_) {
    if (outside_)
      ter_.SetModify(modified);
    else
      editor_->SetModified(modified);
    editor_->SetBackgroundColor(modified ? ColorRefToQColor(changedColor_) : GetSysColor(SystemColor::Window));
  }
  if (modified && parentWidget()) emit richEditModified();
}

void CXRichEditCtrl::SetEditorFocus() {
  if (editor_) editor_->setFocus(Qt::OtherFocusReason);
}

// Each user edit is reported, not just the first. Edits made under a guard stop at the count.
void CXRichEditCtrl::OnUserEdited() {
  if (programmatic_ != 0) return;
  changed_ = true;
  if (parentWidget()) emit richEditModified();
}

void CXRichEditCtrl::OnFocusLost() {
  // The rich edit keeps a read-only field's colour; the outside control marks it anyway.
  if (changed_ && (outside_ || !editor_->IsReadOnly()))
    editor_->SetBackgroundColor(ColorRefToQColor(changedColor_));
}

// Without an editor the menu comes back as loaded, with no item greyed by the rules.
std::unique_ptr<valdo::ui::CommandMenu> CXRichEditCtrl::BuildContextMenu() const {
  auto menu = std::make_unique<valdo::ui::CommandMenu>();
  menu->Load(RichEditPopup());
  if (!editor_) return menu;
  MenuContext context;
  context.outsideControl = outside_;
  context.hasSelection = editor_->HasSelection();
  context.readOnly = editor_->IsReadOnly();
  const QClipboard* clipboard = QGuiApplication::clipboard();
  context.canPastePlainText = clipboard && !clipboard->text().isEmpty();
  context.accepts = [this](int command) { return editor_->IsCommandEnabled(command); };
  // The list is built again only for its ids; separators have no state to set.
  for (const MenuEntry& entry : RichEditPopup())
    if (entry.kind == MenuEntry::Kind::Item) menu->Enable(entry.id, !MenuItemGreyed(entry.id, context));
  return menu;
}

void CXRichEditCtrl::OnCommand(unsigned command) {
  if (!editor_) return;
  if (outside_) {
    switch (command) {
      case kMenuCut: ter_.Cut(); break;
      case kMenuCopy: ter_.Copy(); break;
      case kMenuPaste: ter_.Paste(); break;
      case kMenuDelete: ter_.Clear(); break;
      default:
        // A result of 0 means the outside control has no such command, and nothing happens.
        if (const int control = OutsideControlCommand(command)) ter_.DoCommand(control);
    }
    return;
  }
  RunRichEditCommand(command);
}

// Toolbar and menu have separate ids for the same action, so they are paired here. Copy comes
// before the read-only test, because it changes nothing and has to work there too.
void CXRichEditCtrl::RunRichEditCommand(unsigned command) {
  if (command == kMenuCopy) {
    editor_->copy();
    return;
  }
  // A read-only rich edit takes no edit.
  if (editor_->IsReadOnly()) return;
  switch (command) {
    case kToolBold:
    case kMenuBold: editor_->ToggleBold(); break;
    case kToolItalic:
    case kMenuItalic: editor_->ToggleItalic(); break;
    case kToolUnderline:
    case kMenuUnderline: editor_->ToggleUnderline(); break;
    case kToolTextColor:
    case kMenuColor: editor_->ChooseTextColor(); break;
    case kToolBullets: editor_->ToggleBullets(); break;
    case kToolNumbering: editor_->ToggleNumbering(); break;
    case kMenuCut: editor_->cut(); break;
    case kMenuDelete: editor_->DeleteSelection(); break;
    case kMenuPaste: editor_->PastePlainText(); break;
    default: break;  // fonts, tables, objects, alignment, paste special: not in this mode
  }
}

// Turns a key into a host command and returns its id, or 0 if the key is none. Id 57 would be
// looked up as the action "cmd57".
unsigned CXRichEditCtrl::TranslateHostAccelerator(int key, Qt::KeyboardModifiers modifiers) {
  const unsigned id = HostAcceleratorCommand(key, modifiers);
  if (id == 0) return 0;
  const QString name = QStringLiteral("cmd%1").arg(id);
  // The pane's window first, then the windows that own it (a dialog over the main window).
  for (QWidget* w = window(); w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
    if (QAction* action = w->findChild<QAction*>(name)) {
      // A disabled action still counts as found: the key is used up and does not reach the editor
      // as text.
      if (action->isEnabled()) action->trigger();
      return id;
    }
  }
  // No window on the way up has the action, so the owner gets the command as a signal.
  emit hostCommand(id);
  return id;
}

bool CXRichEditCtrl::SendKeyToHost(QKeyEvent* event) {
  QWidget* host = parentWidget();
  if (!host) return false;
  // A copy is sent, so the host's answer does not alter the event still being filtered.
  QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                 static_cast<ushort>(event->count()));
  // Key events start out accepted; without this a host that merely ignores the key by doing
  // nothing would seem to have taken it.
  copy.setAccepted(false);
  QCoreApplication::sendEvent(host, &copy);
  return copy.isAccepted();
}

// The order matters: the host's own keys first, then menu commands, and what neither takes goes on
// to the editor. Returning true stops an event here.
bool CXRichEditCtrl::eventFilter(QObject* watched, QEvent* event) {
  if (editor_ && watched == editor_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (HostHandlesKey(key->key(), key->modifiers(), !key->text().isEmpty())) {
      const bool taken = SendKeyToHost(key);
      // A character with Alt is the host's menu key, never text.
      return taken || (key->modifiers() & Qt::AltModifier);
    }
    if (TranslateHostAccelerator(key->key(), key->modifiers()) != 0) return true;
  }
  // A click reaches the viewport, the menu key the editor itself.
  if (editor_ && (watched == editor_->viewport() || watched == editor_) && event->type() == QEvent::ContextMenu) {
    std::unique_ptr<valdo::ui::CommandMenu> menu = BuildContextMenu();
    // TrackPopup gives 0 when the menu closes without a choice, and then no command runs.
    if (const unsigned id = menu->TrackPopup(QCursor::pos())) OnCommand(id);
    // Taken even without a choice, or the editor's own menu would open as well.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace dorvane

#include "moc_xrichedit.cpp"
