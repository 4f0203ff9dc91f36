// CXRichEditCtrl: the program's one rich-text editor pane, hosted inside a page or dialog: a
// format toolbar (object name "133", ten entries of bitmap 133) above one rich-text control
// (object name "1016"): the window of its CTer in the outside-control mode, of its
// COleRichEditCtrl otherwise.
//
// The mode is fixed at construction: the outside-control mode when the session's bUseExFormat
// is 1, the rich-edit mode otherwise (no font dialog, tables, objects, alignment or paste
// special; paste takes plain text). Word wrap follows the option WordWrap, and is always on in
// the outside-control mode.
//
// Calling order: construct, optionally SetUseToolBar(false), Create(), then any operation. Before
// Create every operation does nothing (GetRTFText answers 0 and leaves its text alone).
//
// Text is UTF-8 in and out; RTF carries every character as itself (\uN where needed), so no
// text passes through a code page. Text set by the program never counts as a change: the
// changed flag goes on only through user edits and SetModified(true). richEditModified() is
// emitted synchronously on every user change of the text and on SetModified(true), and only
// by a pane with a parent; the changed colour appears when the editor loses the focus.
//
// Inside the editor Ctrl+Tab and Alt keys go to the host, and the host's accelerators (Ctrl+N,
// Ctrl+U, Ctrl+F1 to Ctrl+F10) run the window's command actions (object names "cmd<number>")
// or, without one, are emitted as hostCommand. GUI thread only.
#pragma once

#include <QFont>
#include <QWidget>
#include <memory>
#include <string>
#include <string_view>

#include "controls/colorref.h"
#include "controls/olericheditctrl.h"
#include "controls/ter.h"
#include "ui/richtext/richtextcommands.h"

class QToolBar;
class QAction;

namespace valdo::rtf {
struct Document;
}

namespace valdo::ui {
class CommandMenu;
class RichTextEditor;
class RichTextDialogs;
}  // namespace valdo::ui

namespace dorvane {

class DorvaneSession;

// The pane's message to its host (WM_USER + 2), as a signal.
inline constexpr unsigned UM_RICHEDIT_MODIFIED = 0x0400 + 2;

class CXRichEditCtrl : public QWidget {
  Q_OBJECT

 public:
  using TextFormat = valdo::ui::TextFormat;

  // Reads bUseExFormat and WordWrap from the session now; the session must outlive the pane.
  explicit CXRichEditCtrl(const DorvaneSession& session, QWidget* parent = nullptr);
  ~CXRichEditCtrl() override;

  // Before Create: false means no format toolbar.
  void SetUseToolBar(bool use);
  // Makes the editor (and the toolbar); false when it exists already.
  bool Create();

  // Replaces the content; clears the changed flag. In the outside-control mode the text is
  // taken as RTF when it is RTF and as plain text otherwise.
  void SetRTFText(TextFormat format, std::string_view text);
  // Loads a requirement's detail; the changed flag stays as it is.
  void SetDetail(TextFormat format, std::string_view text);
  // The content in that format; the length in bytes (outside-control mode) or in characters.
  int GetRTFText(TextFormat format, std::string& out) const;
  // Outside-control mode: the content as an RTF file, written by the control's own archive (so
  // the control's modified flag is clear after it); false when it could not be written.
  // Rich-edit mode: writes nothing and answers true.
  bool SaveRTFFile(const std::string& path);
  // The editor's base font.
  void SetFont(const QFont& font, bool redraw = true);
  // The whole text in the font's face and size; clears the changed flag.
  void ApplyDetailFont(const QFont& font);
  // SetDetail of RTF and then ApplyDetailFont (font not null), in one build of the document;
  // a detail that shows as the pane shows already is not built again.
  void LoadDetail(std::string_view rtf, const QFont* font);
  // The same for a detail read already (its RTF form), with a font.
  void LoadDetail(valdo::rtf::Document&& doc, const QFont& font);
  // What the content was last built from, as its loader names it; empty once anything has
  // changed the content since, so that a loader can tell a rebuild would give the same.
  const std::string& ContentSource() const { return contentSource_; }
  void SetContentSource(std::string source) { contentSource_ = std::move(source); }
  // The caret at the start, as a load leaves it; the content stays.
  void RestartAsLoaded();
  // True when the content, stored as a detail (rich-text, not the outside-control file), reads
  // back exactly as shown with the font over it: loading the stored detail would build nothing.
  // False also when that is not sure.
  bool ReadsBackAsShown(const QFont& font) const;
  // After a save whose detail reads back as shown: the pane as a load of it leaves the pane,
  // without building it again (caret at the start, no undo history, not changed).
  void SettleAsStored();
  bool SetReadOnly(bool readOnly);
  bool EnableWindow(bool enable);
  void SetModified(bool modified);
  void SetModifiedColor(COLORREF color) { changedColor_ = color; }
  void SetEditorFocus();

  bool IsOutsideControlMode() const { return outside_; }
  bool WordWrap() const { return wordWrap_; }
  // True while the text counts as changed by the user since it was loaded or reset.
  bool ChangedFlag() const { return changed_; }
  valdo::ui::RichTextEditor* Editor() const { return editor_; }
  // The control of the mode; only that one has a window.
  const CTer& Ter() const { return ter_; }
  const COleRichEditCtrl& RichEdit() const { return richEdit_; }
  QToolBar* ToolBar() const { return toolBar_; }
  void SetDialogs(valdo::ui::RichTextDialogs* dialogs);

  // The context menu as it would show now, its items greyed by the rules.
  std::unique_ptr<valdo::ui::CommandMenu> BuildContextMenu() const;
  // Runs a toolbar button or context menu item.
  void OnCommand(unsigned command);
  // The host's command of a key inside the editor, run as the window's; 0 when not one.
  unsigned TranslateHostAccelerator(int key, Qt::KeyboardModifiers modifiers);

 signals:
  void richEditModified();
  void hostCommand(unsigned id);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Programmatic;
  void CreateToolBar();
  void ApplyToolbarRule(bool requested);
  // What the detail font sets besides the text's own format: the default font and the caret.
  void SettleDetailFont(const QFont& font);
  void OnUserEdited();
  void OnFocusLost();
  bool SendKeyToHost(QKeyEvent* event);
  void RunRichEditCommand(unsigned command);

  const DorvaneSession& session_;
  bool changed_ = false;
  COLORREF changedColor_;
  bool outside_;
  bool wordWrap_;
  bool useToolBar_ = true;
  int programmatic_ = 0;
  std::string contentSource_;
  QToolBar* toolBar_ = nullptr;
  CTer ter_;
  COleRichEditCtrl richEdit_;
  // The window of ter_ or richEdit_.
  valdo::ui::RichTextEditor* editor_ = nullptr;
};

}  // namespace dorvane
