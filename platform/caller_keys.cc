// The caller's terminal keys: a state machine over escape sequences, driven by a table of
// (state, kind of character) transitions, and a table of the cursor keys it turns into
// keypad digits.
#include "platform/caller_keys.h"

#include <array>
#include <string_view>

namespace korvane {

namespace {

using State = CallerKeys::State;

constexpr char escape = 27;

// What a character is to the sequence grammar.
enum Kind : std::uint8_t {
  escape_byte,    // ESC
  bell,           // BEL: ends a string
  control,        // the other characters below 32, and DEL
  intermediate,   // 32 to 47
  parameter,      // 48 to 63: digits, ";" and the private markers
  bracket,        // "[": begins a CSI sequence after ESC
  letter_o,       // "O": begins an SS3 sequence after ESC
  string_opener,  // "]" "P" "X" "^" "_": begin OSC, DCS, SOS, PM and APC strings after ESC
  final_byte,     // the rest of 64 to 126
  high,           // 128 and above: the door's code-page-437 characters
  kinds,
};

Kind kind_of(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte == escape) return escape_byte;
  if (byte == 7) return bell;
  if (byte < 32 || byte == 127) return control;
  if (byte >= 128) return high;
  if (byte < 48) return intermediate;
  if (byte < 64) return parameter;
  if (c == '[') return bracket;
  if (c == 'O') return letter_o;
  if (std::string_view("]PX^_").find(c) != std::string_view::npos) return string_opener;
  return final_byte;
}

enum class Action : std::uint8_t {
  key,      // the character is a key
  begin,    // an ESC begins a sequence
  collect,  // the character belongs to the sequence
  finish,   // the sequence's last character: its key, when it has one
  drop,     // the sequence ends here and is no key
  release,  // the ESC began nothing: it is the ESC key, and the character is read afresh
  abandon,  // the sequence broke off: dropped, and the character read afresh
};

struct Step {
  Action action;
  State next;  // after key, begin and collect; the others go back to ground
};

constexpr Step key{Action::key, State::ground};
constexpr Step begin{Action::begin, State::escape};
constexpr Step drop{Action::drop, State::ground};
constexpr Step finish{Action::finish, State::ground};
constexpr Step release{Action::release, State::ground};
constexpr Step abandon{Action::abandon, State::ground};
constexpr Step collect(State next) { return {Action::collect, next}; }

constexpr int states = static_cast<int>(State::string) + 1;

// Rows by state, columns by kind: escape, bell, control, intermediate, parameter, bracket,
// letter O, string opener, final, high. A control character or ESC inside a sequence
// breaks it, as line noise would; inside a string everything but BEL and ESC is its text.
constexpr std::array<std::array<Step, kinds>, states> transitions{{
    /* ground */
    {begin, key, key, key, key, key, key, key, key, key},
    /* escape */
    {release, release, release, collect(State::escape_intermediate), drop,
     collect(State::csi_entry), collect(State::ss3), collect(State::string), drop, release},
    /* escape_intermediate */
    {abandon, abandon, abandon, collect(State::escape_intermediate), drop, drop, drop, drop,
     drop, abandon},
    /* csi_entry */
    {abandon, abandon, abandon, collect(State::csi), collect(State::csi),
     collect(State::csi_bracket), finish, finish, finish, abandon},
    /* csi */
    {abandon, abandon, abandon, collect(State::csi), collect(State::csi), finish, finish, finish,
     finish, abandon},
    /* csi_bracket */
    {abandon, abandon, abandon, drop, drop, drop, drop, drop, drop, abandon},
    /* ss3 */
    {abandon, abandon, abandon, collect(State::ss3), collect(State::ss3), finish, finish, finish,
     finish, abandon},
    /* string */
    {begin, drop, collect(State::string), collect(State::string), collect(State::string),
     collect(State::string), collect(State::string), collect(State::string),
     collect(State::string), collect(State::string)},
}};

// The cursor block as terminals send it, and the keypad digit that points the same way.
// A letter key takes a first parameter of 1 or none (the rest says which of Shift, Ctrl
// and Alt were held); a "~" key is named by its first parameter.
struct CursorKey {
  char final_byte;
  std::string_view first_parameter;
  char digit;
};
constexpr CursorKey cursor_keys[] = {
    {'A', "", '8'},  {'A', "1", '8'},  // Up
    {'B', "", '2'},  {'B', "1", '2'},  // Down
    {'C', "", '6'},  {'C', "1", '6'},  // Right
    {'D', "", '4'},  {'D', "1", '4'},  // Left
    {'H', "", '7'},  {'H', "1", '7'},  {'~', "1", '7'}, {'~', "7", '7'},  // Home
    {'F', "", '1'},  {'F', "1", '1'},  {'~', "4", '1'}, {'~', "8", '1'},  // End
    {'~', "5", '9'},                                                     // Page Up
    {'~', "6", '3'},                                                     // Page Down
};

}  // namespace

void CallerKeys::take(char received, std::string& keys) {
  // An endless sequence is dropped with the character that makes it too long.
  if (state_ != State::ground && static_cast<int>(sequence_.size()) + 2 > longest_sequence) {
    state_ = State::ground;
    sequence_.clear();
    return;
  }
  const Step step = transitions[static_cast<int>(state_)][kind_of(received)];
  const State was = state_;
  state_ = step.next;
  switch (step.action) {
    case Action::key:
      keys += received;
      break;
    case Action::begin:
      sequence_.clear();
      break;
    case Action::collect:
      sequence_ += received;
      break;
    case Action::finish:
      finish(received, keys);
      break;
    case Action::drop:
      break;
    case Action::release:
      keys += escape;
      take(received, keys);
      break;
    case Action::abandon:
      take(received, keys);
      break;
  }
  if (was != State::ground && state_ == State::ground) sequence_.clear();
}

// The sequence so far is its introducer ("[" or "O") and its parameters.
void CallerKeys::finish(char final_byte, std::string& keys) {
  const std::string_view parameters = std::string_view(sequence_).substr(1);
  if (parameters.find_first_not_of("0123456789;") != std::string_view::npos) return;
  const std::string_view first = parameters.substr(0, parameters.find(';'));
  // SS3 keys carry no key number; what parameters they have name the modifiers.
  const bool ss3 = sequence_.front() == 'O';
  if (ss3 && final_byte == '~') return;
  for (const CursorKey& k : cursor_keys)
    if (k.final_byte == final_byte && (ss3 || k.first_parameter == first)) {
      keys += k.digit;
      return;
    }
}

void CallerKeys::give_up(std::string& keys) {
  if (state_ == State::escape) keys += escape;
  state_ = State::ground;
  sequence_.clear();
}

}  // namespace korvane
