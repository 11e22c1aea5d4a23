// Notes to the sysop on standard error. A note is written with one WriteFile, so a note
// from the console-event thread and one from the door never mix within a line.
#include "platform/windows/sysop_notes_windows.h"

#include <windows.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace korvane::sysop_notes {

namespace {

// These entries are added after the caller's words, and words_of returns the first match, so a
// status that the caller also names gets the caller's words.
constexpr StatusWords console_event_words[] = {
    {console_event_status::closed, "the door's console was closed"},
    {console_event_status::interrupted, "the door was interrupted (Ctrl+C)"},
    {console_event_status::stopped, "the door was told to stop (log-off or shut-down)"},
    {console_event_status::broken, "the door was interrupted (Ctrl+Break)"},
};

// The mutex guards endings, hint and endings_ready. note() skips it because send writes each line
// with a single WriteFile.
std::mutex endings_mutex;
std::vector<std::pair<int, std::string>> endings;
std::string hint;
bool endings_ready = false;

void send(std::string_view body) {
  std::string line = "korvane: ";
  // Control characters and DEL become '_', so that a note stays on one line: "a\tb" is sent as
  // "a_b".
  for (const char c : body)
    line += static_cast<unsigned char>(c) < 32 || c == 127 ? '_' : c;
  line += "\r\n";
  HANDLE error_output = ::GetStdHandle(STD_ERROR_HANDLE);
  if (error_output == nullptr || error_output == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(error_output, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

// The caller must hold endings_mutex. An unknown status gives an empty view.
std::string_view words_of(int status) {
  for (const auto& [known, words] : endings)
    if (known == status) return words;
  return {};
}

void send_ending(std::string_view words, int status) {
  std::string body(words);
  // A negative status, such as the -1 from note_crash, leaves out the exit status. Words "x",
  // status 3 and hint "h" give "x; exit status 3; h".
  if (status >= 0) body += "; exit status " + std::to_string(status);
  if (!hint.empty()) body += "; " + hint;
  send(body);
}

}  // namespace

// Each call replaces the earlier table and hint.
void prepare_endings(std::span<const StatusWords> words, std::string_view hint_text) {
  const std::lock_guard lock(endings_mutex);
  endings.clear();
  for (const StatusWords& entry : words) endings.emplace_back(entry.first, entry.second);
  for (const StatusWords& entry : console_event_words)
    endings.emplace_back(entry.first, entry.second);
  hint = hint_text;
  endings_ready = true;
}

// The view points into endings, so it lasts only until the next prepare_endings clears the table.
std::string_view ending_words(int status) {
  const std::lock_guard lock(endings_mutex);
  return words_of(status);
}

void note(std::string_view text) { send(text); }

void note_ending(int status) {
  const std::lock_guard lock(endings_mutex);
  if (!endings_ready) return;
  const std::string_view words = words_of(status);
  send_ending(words.empty() ? "the visit ended" : words, status);
}

void note_crash(unsigned long exception_code) {
  char words[64];
  // The code is padded to eight hex digits: 5 gives 0x00000005.
  std::snprintf(words, sizeof words, "the door crashed on exception 0x%08lX", exception_code);
  const std::lock_guard lock(endings_mutex);
  if (!endings_ready) return;
  send_ending(words, -1);
}

}  // namespace korvane::sysop_notes
