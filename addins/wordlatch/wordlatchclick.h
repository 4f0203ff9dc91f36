// What the word-processor add-in does when its context-menu entry is clicked: the selected
// text goes to the running main program ("DorvaneWindow"), which makes a new requirement of
// it, and a message box tells the outcome. The office side is behind IWordHost, so the steps
// run the same in the office and in tests.
#pragma once

#include <string>

namespace dorvane::wordlatch {

// The add-in's texts by id, in the user's language (English, or Japanese where the locale
// says "ja"): 101 the caption of the entry and of every box, 102-106 the outcomes.
enum : int {
  IDS_CAPTION = 101,
  IDS_NOT_RUNNING = 102,
  IDS_NO_PROJECT = 103,
  IDS_SEND_TEXT_FAILED = 104,
  IDS_POST_FAILED = 105,
  IDS_POSTED = 106,
};
enum class Language { English, Japanese };
// The language of the user's locale (LC_ALL, LC_MESSAGES, then LANG).
Language UserLanguage();
std::string LoadString(int id, Language language = UserLanguage());

// One log line of the add-in: to the debugger output, and to the log monitor in the ANSI form.
void TraceLog(const std::string& line);

class IWordHost {
 public:
  virtual ~IWordHost() = default;
  // The text of the current selection, UTF-8; empty when nothing is selected.
  virtual std::string SelectionText() = 0;
  // One box with one OK button and no owner.
  virtual void ShowMessage(const std::string& caption, const std::string& text) = 0;
};

class CConnectorClick {
 public:
  explicit CConnectorClick(IWordHost& host, Language language = UserLanguage())
      : m_host(host), m_language(language) {}
  // Runs the click; answers the id of the message shown (102 to 106).
  int OnButtonClick();

 private:
  int Show(int id);
  IWordHost& m_host;
  Language m_language;
};

}  // namespace dorvane::wordlatch
