// The demo host on a copy of the sample lobby: scripted runs through the
// real panel, compared line by line; the recently-played tree; the
// screenshot; the failures a user can meet.
#include <windows.h>

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "program_runner.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Splits output into lines without their line ends.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // A trailing newline adds no empty last line. For "a\nb\n", start reaches 4 == size and stops,
  // giving {"a","b"}. "a\n\nb" keeps the empty middle line.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // A CR before the LF is dropped so CRLF output compares equal to the expected lines.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Text of this source (GBK) as the host prints it (UTF-8).
std::string Utf8(const char* gbk) {
  wchar_t wide[512];
  // Code page 936 is GBK. A length of -1 makes count include the terminator, so the UTF-8 buffer
  // is NUL-terminated when it is turned into the returned string.
  const int count = MultiByteToWideChar(936, 0, gbk, -1, wide, 512);
  char utf8[1024];
  WideCharToMultiByte(CP_UTF8, 0, wide, count, utf8, sizeof utf8, nullptr, nullptr);
  return utf8;
}

// The host's window size for a panel area of the given size.
SIZE WindowSize(int clientWidth, int clientHeight) {
  RECT rect = {0, 0, clientWidth, clientHeight};
  // Adds the frame and caption that a WS_OVERLAPPEDWINDOW without a menu puts around the panel
  // area. The screenshot covers the whole window, so its size must match this.
  AdjustWindowRectEx(&rect, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, FALSE, 0);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;

  // Clips the half-open box [x0,x1) by [y0,y1) to the image and returns true at the first pixel of
  // exactly this colour. A box wholly off the image gives false.
  bool Has(int x0, int y0, int x1, int y1, int r, int g, int b) const {
    for (int y = std::max(y0, 0); y < std::min(y1, height); ++y) {
      for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) {
        // Rows are packed three bytes per pixel with no padding, because stride 0 is passed to
        // png_image_finish_read.
        const unsigned char* p = &rgb[(y * width + x) * 3];
        if (p[0] == r && p[1] == g && p[2] == b) return true;
      }
    }
    return false;
  }
};

bool ReadPng(const std::string& path, RgbImage* image) {
  png_image png = {};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
  // Setting PNG_FORMAT_RGB after the header is read makes libpng deliver 8-bit RGB without alpha,
  // whatever the file holds, which is the layout Has indexes.
  png.format = PNG_FORMAT_RGB;
  image->width = png.width;
  image->height = png.height;
  image->rgb.resize(PNG_IMAGE_SIZE(png));
  return png_image_finish_read(&png, nullptr, image->rgb.data(), 0, nullptr) != 0;
}

class LobbyHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::error_code error;
    // Each test works on its own copy of the sample lobby, so files the host writes, such as the
    // favourites, stay inside that test.
    fs::copy(GAMELIST_LOBBY_DIR, lobby_.Path(), fs::copy_options::recursive, error);
    ASSERT_FALSE(error) << error.message();
    ASSERT_TRUE(fs::exists(lobby_.File("Panels\\GameList.dll"))) << "the sample lobby has no panel";
  }

  ProgramRun Host(const std::vector<std::string>& arguments,
                  const std::function<void(DWORD)>& whileRunning = {}) {
    // The host runs from the copy with the copy as its working directory. The box test uses the
    // callback's argument as the host's process id.
    return RunProgram(lobby_.File("lobbyhost.exe"), arguments, lobby_.Path(), whileRunning);
  }

  TempDir lobby_;
};

TEST_F(LobbyHostTest, ScriptedRunPrintsOneLinePerNotificationAndTheHostsReactions) {
  // Clicking the game reports flag 1 like the branches, while the double click reports flag 0 and
  // the host then starts it. The right click on another game followed by menu gives the help
  // notification and the host's help line.
  const ProgramRun run = Host({"--do", "click 休闲竞技", "--do", "click 麻将", "--do", "dblclick 星辰中国象棋",
                               "--do", "rclick 川味血战麻将", "--do", "menu"});
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ("", run.err);
  // The host prints UTF-8 while this source is GBK, hence Utf8 on each line with Chinese text.
  const std::vector<std::string> expected = {
      Utf8("GTN_CLICK node=130 kind=3 flag=1 label=休闲竞技"),
      Utf8("GTN_CLICK node=120 kind=3 flag=1 label=麻将"),
      Utf8("GTN_CLICK node=131 kind=4 flag=1 label=星辰中国象棋"),
      Utf8("GTN_DBLCLK node=131 kind=4 flag=0 label=星辰中国象棋"),
      Utf8("host: start 星辰中国象棋 (game 1021, tree 1)"),
      Utf8("GTN_RCLICK node=122 kind=4 flag=0 label=川味血战麻将"),
      Utf8("GTN_GAMEHELP node=122 kind=4 flag=0 label=川味血战麻将"),
      "host: help http://lobby.example.com/help/?game=cwxzmj",
  };
  EXPECT_EQ(expected, Lines(run.out));
}

TEST_F(LobbyHostTest, AStartedGameJoinsTheRecentlyPlayedTree) {
  // Started from the category tree, then, with that branch closed, found
  // only in the recently-played tree (id 2009) and started from there.
  const ProgramRun run = Host({"--do", "click 休闲竞技", "--do", "dblclick 星辰中国象棋", "--do",
                               "click 休闲竞技", "--do", "dblclick 星辰中国象棋"});
  EXPECT_EQ(0, run.status) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(Utf8("host: start 星辰中国象棋 (game 1021, tree 1)"), lines[3]);
  EXPECT_EQ(Utf8("host: start 星辰中国象棋 (game 1021, tree 2009)"), lines.back());
  // Closing the panel wrote the list back, the new game first.
  const std::string favourites = ReadFileBytes(lobby_.File("Users\\10001\\Favorite.xml"));
  const size_t first = favourites.find("<Game ");
  ASSERT_NE(std::string::npos, first) << favourites;
  EXPECT_NE(std::string::npos, favourites.find("id=\"1021\"", first)) << favourites;
  // The new game's id appears before 1002's in the written list, so it was put first.
  EXPECT_LT(favourites.find("id=\"1021\"", first), favourites.find("id=\"1002\"", first)) << favourites;
}

TEST_F(LobbyHostTest, TheScreenshotShowsTheHeaderTextAndTheRowFills) {
  const int width = 300;
  const int height = 520;
  const std::string picture = lobby_.File("panel.png");
  const ProgramRun run = Host({"--size", "300x520", "--do", "rclick 金牌升级", "--screenshot", picture});
  ASSERT_EQ(0, run.status) << run.err;
  RgbImage image;
  ASSERT_TRUE(ReadPng(picture, &image));
  const SIZE window = WindowSize(width, height);
  EXPECT_EQ(window.cx, image.width);
  EXPECT_EQ(window.cy, image.height);
  // The client area sits at the bottom centre of the frame.
  const int left = (image.width - width) / 2;
  const int top = image.height - height - left;
  // The header line "同时在线人数：12345人" at (12, 9) in the header's colour.
  EXPECT_TRUE(image.Has(left + 12, top + 9, left + 212, top + 26, 0x2C, 0x3D, 0x3D));
  // The tree page's rows in their two alternating fills.
  EXPECT_TRUE(image.Has(left + 5, top + 29, left + width - 20, top + height - 4, 254, 254, 254));
  // Both row fills must appear in the page area below the header.
  EXPECT_TRUE(image.Has(left + 5, top + 29, left + width - 20, top + height - 4, 243, 243, 243));
}

TEST_F(LobbyHostTest, ARowThatIsNotShownEndsTheRunWithOneLine) {
  const ProgramRun run = Host({"--do", "click 没有这一行"});
  // A missing row ends the run with status 2, the same as bad usage, and one line on stderr.
  EXPECT_EQ(2, run.status);
  EXPECT_EQ(Utf8("lobbyhost: click 没有这一行: no row shows this label\n"), run.err);
}

TEST_F(LobbyHostTest, BadUsageEndsTheRunWithOneLine) {
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  const Case cases[] = {
      {{"--colour", "red"}, "lobbyhost: unknown option --colour (see --help)\n"},
      {{"--size", "20x20"}, "lobbyhost: bad value for --size: 20x20\n"},
      {{"--do", "jump 麻将"}, "lobbyhost: unknown action \"jump 麻将\" (see --help)\n"},
      {{"--do", "click"}, "lobbyhost: --do click needs the label of a row\n"},
      {{"--user"}, "lobbyhost: --user needs a value\n"},
  };
  // Each bad argument ends the run before anything is printed: status 2, exactly the one-line
  // message, and an empty stdout.
  for (const Case& c : cases) {
    const ProgramRun run = Host(c.arguments);
    EXPECT_EQ(2, run.status) << c.message;
    EXPECT_EQ(Utf8(c.message), run.err);
    EXPECT_EQ("", run.out);
  }
}

TEST_F(LobbyHostTest, HelpNamesEveryOption) {
  const ProgramRun run = Host({"--help"});
  EXPECT_EQ(0, run.status);
  // Only checks that each option name appears somewhere in the help text.
  for (const char* option : {"--user", "--online", "--size", "--do", "--screenshot", "--help"}) {
    EXPECT_NE(std::string::npos, run.out.find(option)) << option;
  }
}

// The box a program shows, seen from outside the program.
struct BoxSeen {
  std::string text;
  int count = 0;
};

BOOL CALLBACK AnswerBoxOf(HWND window, LPARAM param) {
  auto* seen = reinterpret_cast<std::pair<DWORD, BoxSeen*>*>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  char className[16] = "";
  GetClassNameA(window, className, sizeof className);
  // #32770 is the dialog class. Only visible dialogs of the host's process are taken, so boxes of
  // other programs are skipped.
  if (process != seen->first || lstrcmpA(className, "#32770") != 0 || !IsWindowVisible(window)) return TRUE;
  char text[256] = "";
  // The message is read from the box's child with ID 0xFFFF.
  GetWindowTextA(GetDlgItem(window, 0xFFFF), text, sizeof text);
  seen->second->text = text;
  ++seen->second->count;
  // Posting rather than sending lets this thread go on without waiting for the host to handle the
  // click. Returning FALSE stops the enumeration at this box.
  PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, IDOK)));
  return FALSE;
}

TEST_F(LobbyHostTest, WithoutTheNetworkLibraryThePanelsBoxShowsAndTheHostSaysWhy) {
  // Removing the network library from the copy makes the panel fail while it starts.
  ASSERT_TRUE(DeleteFileA(lobby_.File("Wirehub.dll").c_str()));
  BoxSeen box;
  const ProgramRun run = Host({}, [&](DWORD process) {
    // Once a box has been answered, later calls do nothing, so count stays at the number of boxes
    // found before the first answer.
    if (box.count > 0) return;
    std::pair<DWORD, BoxSeen*> search(process, &box);
    EnumWindows(AnswerBoxOf, reinterpret_cast<LPARAM>(&search));
  });
  EXPECT_EQ(1, box.count);
  EXPECT_EQ("加载网络通讯库失败!", box.text);
  EXPECT_EQ(1, run.status);
  EXPECT_EQ(0u, run.err.find("lobbyhost: the panel did not start: Wirehub.dll is missing from ")) << run.err;
  // The message must be a single line: its only newline is the last character.
  EXPECT_EQ(run.err.size() - 1, run.err.find('\n')) << "one line: " << run.err;
  EXPECT_EQ("", run.out);
}

}  // namespace
