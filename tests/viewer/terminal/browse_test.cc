// lattisan browse driven in tmux as a user drives it: the screens against what lattisan show
// prints for the same keys, resizes, and the terminal given back however the program ends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "latapi/database_file.h"
#include "latapi/record_builder.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_db.h"
#include "tests/viewer/viewer_util.h"

namespace lat {
namespace {

using ::testing::HasSubstr;
using testing::Program;
using testing::ReadFile;
using Lines = std::vector<std::string>;

constexpr int kWidth = 80;
constexpr int kHeight = 20;
constexpr int kRowsShown = kHeight - 2;  // below the header, above the status line
constexpr int kLongList = 200000;

// What a command prints on its standard output.
std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[65536];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

Lines SplitLines(const std::string& text) {
  Lines lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(line);
  }
  return lines;
}

// The first `width` characters of a UTF-8 line.
std::string CutTo(const std::string& line, int width) {
  size_t at = 0;
  for (int n = 0; at < line.size() && n < width; ++n) {
    ++at;
    while (at < line.size() && (static_cast<unsigned char>(line[at]) & 0xc0) == 0x80) ++at;
  }
  std::string cut = line.substr(0, at);
  cut.erase(cut.find_last_not_of(' ') + 1);
  return cut;
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The databases of the tests, made once: the demo pair, a list of 200,000 rows, a damaged copy
// of the demo and a file that is no database.
class Files {
 public:
  Files() {
    const std::string dir = Quoted(folder_.path().string());
    std::system(("cd " + dir + " && APPDATA=appdata " + Quoted(Program("make-demo").string()) +
                 " >/dev/null")
                    .c_str());
    WriteLongList(folder_.File("liste.pdb"));
    std::string damaged = ReadFile(folder_.path() / "demo.pdb");
    // Links of the customers that lead past the end and into the middle of records.
    for (size_t at = 23500; at + 24 < damaged.size() && at < 24600; at += 256) {
      damaged.replace(at + 8, 4, "\xff\xff\xff\x7f");
      damaged.replace(at + 16, 4, "\x05\x01\x00\x00");
    }
    std::ofstream(folder_.path() / "skadet.pdb", std::ios::binary) << damaged;
    std::ofstream(folder_.path() / "annen.pdb", std::ios::binary) << std::string(4096, 'x');
    // Names that would retitle the window, clear the screen and ring the bell, were they sent.
    DatabaseFile db;
    EXPECT_TRUE(testing::AttachNewDatabase(db, folder_.File("styring.pdb")));
    testing::BuildTree(db,
                       "Data\n  \x1b]2;kapret\x07\n  \x1b[2J\x9b"
                       "31m\x7f\n");
  }
  const std::filesystem::path& dir() const { return folder_.path(); }

 private:
  static void WriteLongList(const Text& path) {
    DatabaseFile db;
    ASSERT_TRUE(testing::AttachNewDatabase(db, path));
    const std::vector<int32_t> top = testing::BuildTree(db, "Definitions\nData\n");
    const int32_t definition = AddDefinition(
        db, "Rad", {Field("Nummer", kIntegerType, 4, 8), Field("Navn", kStringType, 21, 20)});
    db.Datapointer.Load(top[1]);
    for (int i = 0; i < kLongList; ++i) {
      const Values values = Values().Integer(i + 1).String("rad " + std::to_string(i + 1), 21);
      ASSERT_GT(AddDataRecord(db, i == 0 ? kRight : kDown, definition, values), 0);
    }
  }

  testing::TempFolder folder_;
};

// One run of lattisan browse in a tmux server of its own, with the terminal's modes written
// down before and after it.
class Session {
 public:
  // What is run after the program: its status and the terminal's modes written down.
  static constexpr const char* kWriteEnd = "echo $? >status.txt; stty -g >after.txt";

  // job_control: in an interactive shell, which can stop and continue it.
  // env: the locale and terminal of the run.
  Session(const std::filesystem::path& dir, const std::string& args, int width = kWidth,
          int height = kHeight, bool job_control = false, const std::string& env = "LANG=C.UTF-8")
      : dir_(dir), socket_(dir / ("tmux-" + std::to_string(++count_))) {
    const std::string browse =
        "APPDATA=appdata " + env + " " + Quoted(Program("lattisan").string()) + " browse " + args;
    const std::string run = browse + "; " + kWriteEnd;
    const std::string script =
        "stty -g >before.txt; " +
        (job_control ? "exec bash --norc --noprofile -i" : run + "; exec sleep 600");
    for (const char* name : {"before.txt", "after.txt", "status.txt"}) {
      std::filesystem::remove(dir_ / name);
    }
    Tmux("-f /dev/null new-session -d -x " + std::to_string(width) + " -y " +
         std::to_string(height) + " -c " + Quoted(dir_.string()) + " " + Quoted(script));
    if (!job_control) return;
    Literal(browse);  // the one job, whose end the test writes down (kWriteEnd)
    Keys("Enter");
  }
  ~Session() { Tmux("kill-server"); }

  std::string Tmux(const std::string& args) const {
    return Output("tmux -S " + Quoted(socket_.string()) + " " + args + " 2>/dev/null");
  }
  void Keys(const std::string& keys) const { Tmux("send-keys " + keys); }
  void Literal(const std::string& bytes) const { Tmux("send-keys -l " + Quoted(bytes)); }
  Lines Screen() const { return SplitLines(Tmux("capture-pane -p")); }
  std::string Flags() const {
    return Tmux(
        "display -p '#{alternate_on} #{cursor_flag} #{keypad_cursor_flag} "
        "#{mouse_any_flag}'");
  }
  int Pid() const { return std::stoi(Output("pgrep -P " + Tmux("display -p '#{pane_pid}'"))); }

  // Waits up to 10 seconds for the screen to hold what wanted says; the screen of then.
  Lines WaitFor(const std::function<bool(const Lines&)>& wanted) const {
    Lines screen;
    for (int i = 0; i < 200; ++i) {
      screen = Screen();
      if (wanted(screen)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return screen;
  }
  // The exit status, once the program has ended.
  std::string Status() const {
    for (int i = 0; i < 200 && ReadFile(dir_ / "after.txt").empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::string status = ReadFile(dir_ / "status.txt");
    if (!status.empty()) status.pop_back();
    return status;
  }
  bool ModesGivenBack() const {
    return !ReadFile(dir_ / "before.txt").empty() &&
           ReadFile(dir_ / "before.txt") == ReadFile(dir_ / "after.txt");
  }

 private:
  static inline int count_ = 0;
  std::filesystem::path dir_;
  std::filesystem::path socket_;
};

// The screen browse should show for what show prints: the header, then the rows from the one
// the screen begins with, cut at the terminal's width.
Lines ScreenOfShow(const Lines& shown, int top, int width, int rows) {
  Lines screen{CutTo(shown.empty() ? "" : shown[0], width)};
  for (int i = 0; i < rows; ++i) {
    const size_t at = static_cast<size_t>(top + 1 + i);
    screen.push_back(at < shown.size() ? CutTo(shown[at], width) : "");
  }
  return screen;
}

// The list part of a browse screen (without its status line) and the row it begins with in
// show's print: the one whose line it shows first under the header.
struct ListPart {
  Lines lines;
  int top = -1;
};

ListPart ListOf(const Lines& screen, const Lines& shown, int width, int rows) {
  ListPart part;
  part.lines.assign(screen.begin(), screen.begin() + std::min<size_t>(screen.size(), rows + 1));
  part.lines.resize(static_cast<size_t>(rows + 1));
  for (size_t at = 1; at < shown.size(); ++at) {
    if (CutTo(shown[at], width) == part.lines[1]) {
      part.top = static_cast<int>(at) - 1;
      break;
    }
  }
  return part;
}

class BrowseTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (std::system("tmux -V >/dev/null 2>&1") == 0) files_ = new Files;
  }
  static void TearDownTestSuite() {
    delete files_;
    files_ = nullptr;
  }
  void SetUp() override {
    if (files_ == nullptr) GTEST_SKIP() << "tmux is not installed";
  }

  // What lattisan show prints for the file and its arguments.
  static Lines Show(const std::string& args) {
    return SplitLines(Output("cd " + Quoted(files_->dir().string()) + " && APPDATA=appdata " +
                             Quoted(Program("lattisan").string()) + " show " + args));
  }

  // Waits for browse's screen to be show's (for some first row with the selection on screen);
  // the first row.
  static int ExpectSameRows(const Session& session, const Lines& shown, int width = kWidth,
                            int rows = kRowsShown) {
    ListPart part;
    // A screen caught in the middle of a redraw (after a resize, say) may show the right rows
    // from another first row before the selection is brought back on it: wait for both.
    const auto selection_shown = [](const Lines& lines) {
      return std::any_of(lines.begin() + std::min<size_t>(1, lines.size()), lines.end(),
                         [](const std::string& line) { return line.size() > 1 && line[1] == '*'; });
    };
    session.WaitFor([&](const Lines& screen) {
      part = ListOf(screen, shown, width, rows);
      return part.top >= 0 && part.lines == ScreenOfShow(shown, part.top, width, rows) &&
             selection_shown(part.lines);
    });
    EXPECT_GE(part.top, 0) << ::testing::PrintToString(part.lines);
    if (part.top < 0) return -1;
    EXPECT_EQ(part.lines, ScreenOfShow(shown, part.top, width, rows));
    EXPECT_TRUE(selection_shown(part.lines)) << "the selection is off the screen";
    return part.top;
  }

  static inline Files* files_ = nullptr;
};

struct KeysCase {
  const char* name;
  std::string file;
  std::string keys;       // as tmux send-keys takes them
  std::string show_keys;  // what show is given for the same screen
};

void PrintTo(const KeysCase& c, std::ostream* os) {
  *os << c.name;
}

class BrowseKeysTest : public BrowseTest, public ::testing::WithParamInterface<KeysCase> {};

std::string Downs(int n, const char* key = "Down") {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += std::string(" --key ") + key;
  return keys;
}

TEST_P(BrowseKeysTest, ShowsTheRowsShowPrintsForTheSameKeys) {
  const KeysCase& c = GetParam();
  Session session(files_->dir(), c.file);
  ExpectSameRows(session, Show(c.file));  // the first screen, before any key
  if (c.keys.empty()) return;
  for (std::istringstream keys(c.keys); !keys.eof();) {
    std::string key;
    keys >> key;
    session.Keys(key);
  }
  ExpectSameRows(session, Show(c.file + c.show_keys));
  session.Keys("q");
  EXPECT_EQ(session.Status(), "0");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, BrowseKeysTest,
    ::testing::Values(KeysCase{"Start", "demo.pdb", "", ""},
                      KeysCase{"IntoSubList", "demo.pdb", "Down Right", " --key Down --key Right"},
                      KeysCase{"EnterThenEndUp", "demo.pdb", "Down Down Enter End Up",
                               " --key Down --key Down --key Enter --key End --key Up"},
                      KeysCase{"ThroughTheLink", "demo.pdb", "End Right", " --key End --key Right"},
                      KeysCase{"BackAfterTheLink", "demo.pdb", "End Right M-Left", " --key End"},
                      KeysCase{"UpWithBackspace", "demo.pdb", "Down Right Down BSpace",
                               " --key Down --key Right --key Down --key Backspace"},
                      KeysCase{"AtAPosition", "demo.pdb 23500", "Up Left", " --key Up --key Left"},
                      KeysCase{"LongListEnd", "liste.pdb", "End", " --key End"},
                      KeysCase{"LongListPageUpFromEnd", "liste.pdb", "End PageUp",
                               " --key End" + Downs(kRowsShown, "Up")},
                      KeysCase{"LongListPagesDown", "liste.pdb", "PageDown PageDown Down",
                               Downs(2 * kRowsShown + 1)},
                      KeysCase{"DamagedList", "skadet.pdb", "Down Right End Up Left",
                               " --key Down --key Right --key End --key Up --key Left"}),
    [](const ::testing::TestParamInfo<KeysCase>& info) { return std::string(info.param.name); });

// A click and the wheel as the terminal reports them (X10 mouse: button, column and line, each
// plus 32 and 1).
TEST_F(BrowseTest, ClickSelectsAndEntersAsShowsClick) {
  Session session(files_->dir(), "demo.pdb");
  ExpectSameRows(session, Show("demo.pdb"));
  session.Literal(std::string("\033[M ") + static_cast<char>(33 + 3) + static_cast<char>(33 + 2));
  ExpectSameRows(session, Show("demo.pdb --click 3,2"));
  session.Keys("q");
  Session wheel(files_->dir(), "liste.pdb");
  ExpectSameRows(wheel, Show("liste.pdb"));
  wheel.Literal("\033[Ma!!");  // wheel down: three rows, the selection stays
  // The first row shown is the fourth once the wheel is read (the line holds more than the
  // number: waiting for it to differ from "<*  1" alone passed before the wheel was read).
  const Lines screen = wheel.WaitFor([](const Lines& s) {
    return s.size() > 1 && s[1].find("4       rad 4") != std::string::npos;
  });
  ASSERT_GT(screen.size(), 1u);
  EXPECT_THAT(screen[1], HasSubstr("4       rad 4"));
}

TEST_F(BrowseTest, FindsNamesAndShownValuesWithNorwegianLettersFolded) {
  Session session(files_->dir(), "demo.pdb");
  ExpectSameRows(session, Show("demo.pdb"));
  session.Keys("/");
  session.Literal("ødegård");
  session.Keys("Enter");
  const Lines screen = session.WaitFor([](const Lines& s) {
    return std::any_of(s.begin(), s.end(), [](const std::string& l) {
      return l.find(" *") == 0 && l.find("Bjørn Ødegård") != std::string::npos;
    });
  });
  ASSERT_FALSE(screen.empty());
  const std::string status = screen.back();
  const size_t at = status.find("Posisjon ");
  ASSERT_NE(at, std::string::npos) << status;
  const std::string position = status.substr(at + 9, status.find(' ', at + 9) - at - 9);
  ExpectSameRows(session, Show("demo.pdb " + position));
  session.Keys("n");  // the only one: found again from the beginning
  EXPECT_THAT(
      session
          .WaitFor([](const Lines& s) { return s.back().find("fortsatte") != std::string::npos; })
          .back(),
      HasSubstr("Søket fortsatte fra begynnelsen"));
}

TEST_F(BrowseTest, DetailsPanelShowsTheFieldsAndTheBytes) {
  Session session(files_->dir(), "demo.pdb");
  ExpectSameRows(session, Show("demo.pdb"));
  session.Keys("Down Right d");
  const Lines screen = session.WaitFor([](const Lines& s) {
    return std::any_of(s.begin(), s.end(),
                       [](const std::string& l) { return l.find("  Navn ") == 0; });
  });
  const std::string all = ::testing::PrintToString(screen);
  EXPECT_THAT(all, HasSubstr("Ola Nordmann  (Tekst"));
  EXPECT_THAT(all, HasSubstr("Detaljer"));
  for (int i = 0; i < 40; ++i) session.Keys("S-Down");
  const Lines bytes = session.WaitFor([](const Lines& s) {
    return ::testing::PrintToString(s).find("Ola Nordman|") != std::string::npos;
  });
  // At the end of the panel, the data block's bytes: the name, a length byte before it.
  EXPECT_THAT(::testing::PrintToString(bytes),
              ::testing::ContainsRegex("0000[0-9a-f]{4}  .* 0c 4f 6c 61 20 4e 6f 72 64 6d 61 6e"));
}

TEST_F(BrowseTest, ExportsTheListAsTheExportCommandDoesAndChecksTheFile) {
  Session session(files_->dir(), "demo.pdb");
  std::filesystem::remove(files_->dir() / "demo.csv");
  ExpectSameRows(session, Show("demo.pdb"));
  session.Keys("Down Right m c");
  session.WaitFor([](const Lines& s) { return s.back().find("demo.csv") != std::string::npos; });
  session.Keys("Enter");
  session.WaitFor([](const Lines& s) { return s.back().find("eksportert") != std::string::npos; });
  const std::string expected =
      Output("cd " + Quoted(files_->dir().string()) + " && APPDATA=appdata " +
             Quoted(Program("lattisan").string()) + " export demo.pdb 23500 --format csv");
  EXPECT_EQ(ReadFile(files_->dir() / "demo.csv"), expected);
  session.Keys("m s");
  const Lines screen = session.WaitFor([](const Lines& s) {
    return ::testing::PrintToString(s).find("Sjekk databasen") != std::string::npos;
  });
  EXPECT_THAT(::testing::PrintToString(screen), HasSubstr("Sjekk databasen"));
}

// A file-size limit met by an export from the menu is a failed write in a message, the shell
// going on and nothing left in the folder; the terminal is not left in the program's modes.
TEST_F(BrowseTest, ExportPastTheFileSizeLimitFailsInAMessage) {
  Session session(files_->dir(), "demo.pdb");
  std::filesystem::remove(files_->dir() / "demo.csv");
  ExpectSameRows(session, Show("demo.pdb"));
  const std::string limit = "prlimit --pid " + std::to_string(session.Pid()) + " --fsize=16";
  ASSERT_EQ(std::system(limit.c_str()), 0);
  session.Keys("Down Right m c");
  session.WaitFor([](const Lines& s) { return s.back().find("demo.csv") != std::string::npos; });
  session.Keys("Enter");
  const Lines screen = session.WaitFor([](const Lines& s) {
    return ::testing::PrintToString(s).find("mislyktes") != std::string::npos;
  });
  EXPECT_THAT(::testing::PrintToString(screen), HasSubstr("Skrivingen til demo.csv mislyktes"));
  // Gone while the message shows, not only once the program ends.
  for (const auto& entry : std::filesystem::directory_iterator(files_->dir())) {
    EXPECT_NE(entry.path().filename().string().rfind(".lattisan-", 0), 0u) << entry.path();
  }
  EXPECT_FALSE(std::filesystem::exists(files_->dir() / "demo.csv"));
  session.Keys("q q");
  EXPECT_EQ(session.Status(), "0");
  EXPECT_TRUE(session.ModesGivenBack());
}

// However the program ends, the terminal is as it was: the same modes, the normal screen, the
// cursor shown, no keypad or mouse mode left on.
struct EndCase {
  const char* name;
  std::string file;
  std::string keys;
  std::string signal;  // sent to the program instead of keys
  std::string status;
};

void PrintTo(const EndCase& c, std::ostream* os) {
  *os << c.name;
}

class BrowseEndTest : public BrowseTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(BrowseEndTest, GivesTheTerminalBack) {
  const EndCase& c = GetParam();
  Session session(files_->dir(), c.file);
  session.WaitFor([](const Lines& s) {
    return s.size() > 2 && s.back().find("Posisjon") != std::string::npos;
  });
  EXPECT_EQ(session.Flags(), "1 0 1 1\n");  // taken: the alternate screen, keypad and mouse on
  if (c.signal.empty()) {
    session.Keys(c.keys);
  } else {
    kill(session.Pid(), std::stoi(c.signal));
  }
  EXPECT_EQ(session.Status(), c.status);
  EXPECT_TRUE(session.ModesGivenBack());
  EXPECT_EQ(session.Flags(), "0 1 0 0\n");
}

INSTANTIATE_TEST_SUITE_P(
    Ends, BrowseEndTest,
    ::testing::Values(EndCase{"Q", "demo.pdb", "q", "", "0"},
                      EndCase{"Escape", "demo.pdb", "Down Escape", "", "0"},
                      EndCase{"CtrlC", "demo.pdb", "C-c", "", "130"},
                      EndCase{"Term", "liste.pdb", "", "15", "143"},
                      EndCase{"HangUp", "demo.pdb", "", "1", "129"},
                      EndCase{"DamagedFile", "skadet.pdb", "Down Right End Enter q", "", "0"}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// Resized smaller and larger, the list is laid out again with the selection on the screen.
TEST_F(BrowseTest, ResizeKeepsTheSelectionOnTheScreen) {
  Session session(files_->dir(), "liste.pdb");
  session.Keys("End");
  const Lines end = Show("liste.pdb --key End");
  ExpectSameRows(session, end);
  for (const auto& [width, height] : {std::pair{40, 10}, std::pair{200, 60}, std::pair{80, 20}}) {
    session.Tmux("resize-window -x " + std::to_string(width) + " -y " + std::to_string(height));
    ExpectSameRows(session, end, width, height - 2);
  }
  session.Keys("Home");
  ExpectSameRows(session, Show("liste.pdb"));
  session.Tmux("resize-window -x 40 -y 10");
  ExpectSameRows(session, Show("liste.pdb"), 40, 8);
}

// Stopped by Ctrl+Z in a shell with job control, the terminal is the shell's; fg brings the list
// back as it was.
TEST_F(BrowseTest, CtrlZGivesTheTerminalToTheShellUntilFg) {
  Session session(files_->dir(), "demo.pdb", kWidth, kHeight, true);
  ExpectSameRows(session, Show("demo.pdb"));
  session.Keys("Down");
  ExpectSameRows(session, Show("demo.pdb --key Down"));
  session.Keys("C-z");
  session.WaitFor([](const Lines& s) {
    return ::testing::PrintToString(s).find("Stopped") != std::string::npos;
  });
  EXPECT_EQ(session.Flags(), "0 1 0 0\n");
  session.Literal(std::string("fg; ") + Session::kWriteEnd);
  session.Keys("Enter");
  ExpectSameRows(session, Show("demo.pdb --key Down"));
  EXPECT_EQ(session.Flags(), "1 0 1 1\n");
  session.Keys("q");
  EXPECT_EQ(session.Status(), "0");
  EXPECT_TRUE(session.ModesGivenBack());
}

// A locale that cannot write the letters shows '?' for them, and a terminal that cannot place
// its cursor is refused before anything is drawn.
TEST_F(BrowseTest, FollowsTheLocaleAndTheTerminal) {
  struct {
    std::string env;
    std::string line;  // what a line of the screen begins with
    std::string status;
  } const cases[] = {
      {"LANG=C LC_ALL=C", "    1002   Kari ?s                -310.25 Ja    02.11.2020", ""},
      {"LANG=C.UTF-8 NO_COLOR=1", "    1002   Kari Ås                -310.25 Ja    02.11.2020", ""},
      {"LANG=C.UTF-8 TERM=dumb", "lattisan browse: terminalen kan ikke flytte markøren (TERM=dumb)",
       "2"},
  };
  for (const auto& c : cases) {
    Session session(files_->dir(), "demo.pdb", kWidth, kHeight, false, c.env);
    if (c.status.empty()) {
      session.WaitFor([](const Lines& s) { return s.size() > 2 && !s[1].empty(); });
      session.Keys("Down Right");
    }
    const auto shown = [&](const Lines& s) {
      return std::any_of(s.begin(), s.end(),
                         [&](const std::string& l) { return l.find(c.line) == 0; });
    };
    EXPECT_TRUE(shown(session.WaitFor(shown))) << c.env << ": " << c.line;
    if (c.status.empty()) session.Keys("q");
    EXPECT_EQ(session.Status(), c.status.empty() ? "0" : c.status) << c.env;
  }
}

// A database's control bytes reach the terminal as '?', never as commands.
TEST_F(BrowseTest, ControlBytesOfTheDatabaseAreShownAsQuestionMarks) {
  Session session(files_->dir(), "styring.pdb");
  const Lines screen =
      session.WaitFor([](const Lines& s) { return s.size() > 2 && !s[2].empty(); });
  ASSERT_GT(screen.size(), 2u);
  EXPECT_EQ(screen[1], "<*  ?]2;kapret?");
  EXPECT_EQ(screen[2], "    ?[2J›31m?");  // 0x9b is a letter of Windows-1252, no C1 CSI
  EXPECT_THAT(session.Tmux("display -p '#{pane_title}'"), ::testing::Not(HasSubstr("kapret")));
  session.Keys("q");
  EXPECT_EQ(session.Status(), "0");
}

// Without tmux: before the screen is taken, a file that is no database ends with its message
// and status 1, and a run without a terminal says so; nothing reaches standard output.
class BrowseStartTest : public testing::ProgramTest {};

TEST_F(BrowseStartTest, RefusesBeforeTheScreenIsTaken) {
  ASSERT_EQ(Run("make-demo", "").status, 0);
  std::ofstream(File("annen.pdb"), std::ios::binary) << std::string(4096, 'x');
  struct {
    std::string args;
    int status;
    std::string message;
  } const cases[] = {
      {"browse annen.pdb", 1, "lattisan browse: filen er ingen Lattisan-database"},
      {"browse mangler.pdb", 1, "Kan ikke åpne databasen mangler.pdb"},
      {"browse demo.pdb 7", 2, "lattisan browse:"},
      {"browse demo.pdb", 2, "lattisan browse: standard inn og ut er ikke en terminal"},
      {"browse", 2, "lattisan browse:"},
  };
  for (const auto& c : cases) {
    const testing::Outcome outcome = Run("lattisan", c.args);
    EXPECT_EQ(outcome.status, c.status) << c.args;
    EXPECT_THAT(outcome.err, HasSubstr(c.message)) << c.args;
    EXPECT_EQ(outcome.out, "") << c.args;
  }
}

}  // namespace
}  // namespace lat
