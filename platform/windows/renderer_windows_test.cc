/*
 * Checks the colour and glyph mappings on their own, then, in tests skipped when no console is
 * present, starts a real renderer and reads the console back. The drawing test shows that a sync
 * writes the whole model first and later only cells that changed, and that it places the cursor.
 * The other test shows that suspend, resume and the renderer's destruction switch between the
 * door's screen buffer and the sysop's, and that destruction brings back the sysop's input mode.
 */
#include "platform/windows/renderer_windows.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "platform/windows/console_test_support_windows.h"

namespace korvane {
namespace {

using testing::cell_at;
using testing::read_console_screen;
using testing::TestConsole;

TEST(ConsoleRendering, DosColoursAreConsoleAttributes) {
  struct Case {
    std::uint8_t foreground, background;
    WORD attribute;
  };
  const Case cases[] = {
      {7, 0, FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE},  // light grey on black
      {1, 0, FOREGROUND_BLUE},
      {4, 0, FOREGROUND_RED},
      {6, 0, FOREGROUND_RED | FOREGROUND_GREEN},  // brown
      {14, 0, FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_INTENSITY},  // yellow
      {11, 0, FOREGROUND_GREEN | FOREGROUND_BLUE | FOREGROUND_INTENSITY},  // light cyan
      {0, 3, BACKGROUND_GREEN | BACKGROUND_BLUE},  // black on cyan
      {15, 9, 0x0F | BACKGROUND_BLUE | BACKGROUND_INTENSITY},
      {16 + 12, 1, FOREGROUND_RED | FOREGROUND_INTENSITY | BACKGROUND_BLUE},  // blink dropped
  };
  for (const Case& c : cases)
    EXPECT_EQ(console_attribute({'x', c.foreground, c.background}), c.attribute)
        << int(c.foreground) << " on " << int(c.background);
}

TEST(ConsoleRendering, GlyphsAreTheirUnicodeCharacters) {
  struct Case {
    std::uint8_t byte;
    wchar_t glyph;
  };
  // Byte 0 expects a space, the substitute console_glyph gives when the code page yields a zero
  // glyph.
  const Case cases[] = {{'A', L'A'}, {0, L' '},      {24, L'↑'},    {0x82, L'é'},
                        {0xC9, L'╔'}, {0xDB, L'█'}, {0xB0, L'░'}, {0xFF, L'\u00A0'}};
  for (const Case& c : cases) EXPECT_EQ(console_glyph(c.byte), c.glyph) << int(c.byte);
}

class RenderedConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp skips the test body, so a run without a console reports skips, not
    // failures.
    if (!console.present()) GTEST_SKIP() << "no console: run the tests in a terminal";
  }
  TestConsole console;
};

// Every cell of the model, as the console shows it.
void expect_console_shows(const ConsoleModel& model) {
  const auto cells = read_console_screen();
  for (int row = 1; row <= ConsoleModel::rows; ++row)
    for (int column = 1; column <= ConsoleModel::columns; ++column) {
      const ConsoleModel::Cell& cell = model.cell(Row{row}, Column{column});
      // ASSERT rather than EXPECT stops at the first cell that differs.
      ASSERT_EQ(cell_at(cells, row, column).Char.UnicodeChar, console_glyph(cell.character))
          << row << "," << column;
      ASSERT_EQ(cell_at(cells, row, column).Attributes, console_attribute(cell))
          << row << "," << column;
    }
}

TEST_F(RenderedConsole, DrawsTheModelAndThenOnlyWhatChanged) {
  ConsoleModel model;
  model.set_colour({DosColour::yellow, DosColour::blue});
  model.print(cp437("╔══ Korvane ══╗"));
  model.move_to(Row{25}, Column{1});
  model.set_colour({DosColour::black, DosColour::cyan});
  model.print("Status line");
  ConsoleRenderer renderer;
  ASSERT_TRUE(renderer.start());
  renderer.sync(model);
  expect_console_shows(model);

  // A cell the renderer has drawn is overwritten behind its back: a drawing after a change
  // elsewhere leaves it alone.
  HANDLE screen = testing::open_console(L"CONOUT$");
  DWORD written = 0;
  ::WriteConsoleOutputCharacterW(screen, L"#", 1, {40, 10}, &written);
  model.move_to(Row{3}, Column{5});
  model.print("x");
  renderer.sync(model);
  const auto cells = read_console_screen();
  EXPECT_EQ(cell_at(cells, 3, 5).Char.UnicodeChar, L'x');
  EXPECT_EQ(cell_at(cells, 11, 41).Char.UnicodeChar, L'#');
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ASSERT_TRUE(::GetConsoleScreenBufferInfo(screen, &info));
  // Printing "x" at row 3, column 5 leaves the model's cursor at column 6, which sync turns into
  // zero-based X 5, Y 2.
  EXPECT_EQ(info.dwCursorPosition.X, 5);
  EXPECT_EQ(info.dwCursorPosition.Y, 2);
  ::CloseHandle(screen);
}

TEST_F(RenderedConsole, GivesTheSysopsScreenAndKeyboardBack) {
  DWORD mode_before = 0;
  ASSERT_TRUE(::GetConsoleMode(console.input, &mode_before));
  DWORD written = 0;
  ::WriteConsoleOutputCharacterW(console.active, L"mine", 4, {0, 0}, &written);
  ConsoleModel model;
  model.print("the door's screen");
  {
    ConsoleRenderer renderer;
    ASSERT_TRUE(renderer.start());
    renderer.sync(model);
    DWORD door_mode = 0;
    ASSERT_TRUE(::GetConsoleMode(console.input, &door_mode));
    EXPECT_EQ(door_mode & (ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_QUICK_EDIT_MODE), 0u);
    // The first cell reads 't' while the door's buffer shows and 'm' once the sysop's is back.
    EXPECT_EQ(read_console_screen()[0].Char.UnicodeChar, L't');
    renderer.suspend();  // as for the shell
    EXPECT_EQ(read_console_screen()[0].Char.UnicodeChar, L'm');
    renderer.resume();
    EXPECT_EQ(read_console_screen()[0].Char.UnicodeChar, L't');
  }
  // The destructor at the closing brace ran stop, so the mode must equal the one read before
  // start.
  DWORD mode_after = 0;
  ASSERT_TRUE(::GetConsoleMode(console.input, &mode_after));
  EXPECT_EQ(mode_after, mode_before);
  EXPECT_EQ(read_console_screen()[0].Char.UnicodeChar, L'm');
}

}  // namespace
}  // namespace korvane
