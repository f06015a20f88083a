/*
 * Tests that CombinePath joins a relative path onto a base directory, and that the work-directory
 * functions keep and resolve the engine's current directory. The CombinePath tests are a table of
 * joins plus single cases for drive paths, missing arguments, the shared result buffer, a bounded
 * copy and the 259-character limit. The WorkDirTest fixture calls SetupModule(nullptr) before each
 * test, which makes the executable's directory both the module directory and the work directory.
 * It calls SetWorkDir(nullptr) afterwards, so no test leaves the work directory pointing into its
 * temporary directory.
 */
#include "engine/paths.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace {

// One row of the join table: the relative path, the directory it is joined to, and the exact text
// CombinePath must produce.
struct CombineCase {
  const char* path;
  const char* base;
  const char* expected;
};

// Each leading ".." removes one directory from the end of the base. For "..\\..\\x" on
// "C:\\a\\b\\c" the walk drops "c" and then "b", and appends "x" to "C:\\a". The grouped rows
// cover separators, empty bases, running past the root and drive-only bases.
const CombineCase kCombineCases[] = {
    {"..\\Skins\\theme\\GameList\\TreeView.xml", "C:\\Lobby\\Panels",
     "C:\\Lobby\\Skins\\theme\\GameList\\TreeView.xml"},
    {"Skins\\GameList.skin", "C:\\Lobby\\Panels", "C:\\Lobby\\Panels\\Skins\\GameList.skin"},
    {"..\\..\\x", "C:\\a\\b\\c", "C:\\a\\x"},
    {"x", "C:\\a\\", "C:\\a\\x"},
    // Base without a drive.
    {"x\\y", "\\a\\b", "\\a\\b\\x\\y"},
    {"x/y", "/usr/a", "/usr/a/x/y"},
    // A backslash anywhere chooses it for the whole result.
    {"x/y/z", "C:\\a", "C:\\a\\x\\y\\z"},
    {"x\\y", "/usr/a", "\\usr\\a\\x\\y"},
    // Empty base: the walk does not run, separators are unified.
    {"a/b\\c", "", "a\\b\\c"},
    {"a/b/c", "", "a/b/c"},
    {"..\\x", "", "..\\x"},
    // ".." past the root of the base stays at the root.
    {"..\\..\\..\\x", "C:\\a", "C:\\x"},
    // A relative base runs out: the remaining ".." parts are kept.
    {"..\\..\\x", "a", "..\\x"},
    // A last directory that is itself ".." gains another one.
    {"..\\x", "..", "..\\..\\x"},
    // A leading separator restarts from the root of the base's drive.
    {"\\root\\f", "C:\\a\\b", "C:\\root\\f"},
    // "." is skipped; the first ordinary part ends the walk.
    {".\\x\\.\\y", "C:\\a", "C:\\a\\x\\.\\y"},
    {"x\\..\\y", "C:\\a", "C:\\a\\x\\..\\y"},
    // A drive alone as the base is that drive's root.
    {"x", "C:", "C:\\x"},
    {"..\\x\\y", "C:", "C:\\x\\y"},
    {"x/y", "C:", "C:\\x\\y"},
};

TEST(CombinePath, Table) {
  for (const CombineCase& c : kCombineCases) {
    // The buffer starts empty, so a result that never reached out would not pass the string
    // comparison by accident.
    char out[VRN::PATH_BUFFER_SIZE] = "";
    const char* result = VRN::CombinePath(c.path, c.base, out, sizeof out);
    ASSERT_NE(nullptr, result) << c.path << " | " << c.base;
    // When out is given and the path has no drive, the result is out itself, not a copy somewhere
    // else.
    EXPECT_EQ(out, result) << c.path << " | " << c.base;
    EXPECT_STREQ(c.expected, result) << c.path << " | " << c.base;
  }
}

// A path that carries its own drive is returned as the very pointer passed in, and out keeps its
// old text.
TEST(CombinePath, PathWithDriveIsReturnedItself) {
  const char* path = "D:\\games\\list.zip";
  char out[VRN::PATH_BUFFER_SIZE] = "untouched";
  EXPECT_EQ(path, VRN::CombinePath(path, "C:\\a", out, sizeof out));
  EXPECT_STREQ("untouched", out);
}

TEST(CombinePath, MissingArgumentsGiveNothing) {
  // Uses the overload without out; a null path or a null base yields nullptr rather than a result.
  EXPECT_EQ(nullptr, VRN::CombinePath(nullptr, "C:\\a"));
  EXPECT_EQ(nullptr, VRN::CombinePath("x", nullptr));
}

TEST(CombinePath, WithoutOutUsesSharedBuffer) {
  // Without out the text lands in a buffer the library keeps; only the content is checked here.
  const char* first = VRN::CombinePath("x", "C:\\a");
  ASSERT_NE(nullptr, first);
  EXPECT_STREQ("C:\\a\\x", first);
}

// With outLen 5 the full join "C:\\dir\\file" is cut to 4 characters plus the terminator, giving
// "C:\\d". out[5] keeps its '#', which proves nothing past outLen is written.
TEST(CombinePath, CopyIsBoundedByOutLen) {
  char out[8];
  std::memset(out, '#', sizeof out);
  EXPECT_EQ(out, VRN::CombinePath("file", "C:\\dir", out, 5));
  EXPECT_STREQ("C:\\d", out);
  EXPECT_EQ('#', out[5]);
}

TEST(CombinePath, ResultsLongerThanTheBuffersAreRefused) {
  // 250 characters after "C:\\0123456789\\" (14 characters) make 264, past the 259 limit, so the
  // join returns nullptr.
  std::string longName(250, 'n');
  char out[VRN::PATH_BUFFER_SIZE] = "";
  EXPECT_EQ(nullptr, VRN::CombinePath(longName.c_str(), "C:\\0123456789", out, sizeof out));
  // Exactly 259 characters still fit.
  std::string fits(259 - std::strlen("C:\\a\\"), 'f');
  // "C:\\a\\" is 5 characters and the name is 254, making exactly 259, the longest join still
  // accepted.
  const char* result = VRN::CombinePath(fits.c_str(), "C:\\a", out, sizeof out);
  ASSERT_NE(nullptr, result);
  EXPECT_EQ(259u, std::strlen(result));
}

// Each test gets a fresh temporary directory in temp_; SetUp and TearDown keep the module and work
// directories from leaking between tests.
class WorkDirTest : public ::testing::Test {
 protected:
  void SetUp() override { VRN::SetupModule(nullptr); }
  void TearDown() override { VRN::SetWorkDir(nullptr); }
  TempDir temp_;
};

TEST_F(WorkDirTest, SetupMakesModuleDirTheWorkDir) {
  char exe[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, exe, sizeof exe);
  // Expected is the executable's path cut before its last backslash, i.e. its directory without a
  // trailing separator.
  std::string expected(exe, std::strrchr(exe, '\\'));
  EXPECT_EQ(GetModuleHandleA(nullptr), VRN::GetEngineModule());
  EXPECT_EQ(expected, VRN::GetModuleDir());
  EXPECT_EQ(expected, VRN::GetWorkDir());
}

TEST_F(WorkDirTest, ModuleDirOfAnotherModule) {
  // A module other than the executable: its directory must be non-empty, have no trailing
  // backslash, and hold kernel32.dll itself.
  const char* dir = VRN::GetModuleDir(GetModuleHandleA("kernel32.dll"));
  ASSERT_NE('\0', dir[0]);
  EXPECT_NE('\\', dir[std::strlen(dir) - 1]);
  std::string dll = std::string(dir) + "\\kernel32.dll";
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(dll.c_str()));
  char out[4];
  // A 4-byte out holds 3 characters plus the terminator, so it must equal the first 3 characters
  // of the module directory.
  VRN::GetModuleDir(nullptr, out, sizeof out);
  EXPECT_EQ(std::string(VRN::GetModuleDir()).substr(0, 3), out);
}

TEST_F(WorkDirTest, TrailingSeparatorsAreDropped) {
  // Both trailing backslashes are removed, and SetWorkDir returns 1 for an accepted directory.
  ASSERT_EQ(1, VRN::SetWorkDir((temp_.Path() + "\\\\").c_str()));
  EXPECT_EQ(temp_.Path(), VRN::GetWorkDir());
  ASSERT_EQ(1, VRN::SetWorkDir((temp_.Path() + "/").c_str()));
  EXPECT_EQ(temp_.Path(), VRN::GetWorkDir());
}

TEST_F(WorkDirTest, ForwardSlashesBecomeBackslashes) {
  std::string sub = temp_.MakeDir("a\\b");
  std::string slashed = sub;
  for (char& c : slashed) {
    if (c == '\\') c = '/';
  }
  // The path is given with forward slashes only, yet GetWorkDir must return it with backslashes.
  ASSERT_EQ(1, VRN::SetWorkDir(slashed.c_str()));
  EXPECT_EQ(sub, VRN::GetWorkDir());
}

TEST_F(WorkDirTest, RefusedPathsLeaveTheWorkDir) {
  ASSERT_EQ(1, VRN::SetWorkDir(temp_.Path().c_str()));
  std::string file = temp_.Write("plain.txt", "x");
  // A 260-character last component pushes the whole path past the limit.
  std::string tooLong = temp_.Path() + "\\" + std::string(260, 'd');
  // Rejected inputs: a relative path, a path without a drive, a path that does not exist, a plain
  // file and an overlong path. Each must return 0 and leave the earlier work directory in place.
  const std::string refused[] = {
      "relative\\dir", "\\no\\drive", temp_.File("missing"), file, tooLong,
  };
  for (const std::string& path : refused) {
    EXPECT_EQ(0, VRN::SetWorkDir(path.c_str())) << path;
    EXPECT_EQ(temp_.Path(), VRN::GetWorkDir()) << path;
  }
}

TEST_F(WorkDirTest, EmptyTextEmptiesAndNullRestoresModuleDir) {
  // Empty text is accepted and makes the work directory empty; null then restores the module
  // directory.
  ASSERT_EQ(1, VRN::SetWorkDir(""));
  EXPECT_STREQ("", VRN::GetWorkDir());
  ASSERT_EQ(1, VRN::SetWorkDir(nullptr));
  EXPECT_STREQ(VRN::GetModuleDir(), VRN::GetWorkDir());
}

TEST_F(WorkDirTest, MakeEnginePathResolvesAgainstWorkDir) {
  ASSERT_EQ(1, VRN::SetWorkDir(temp_.Path().c_str()));
  char out[VRN::PATH_BUFFER_SIZE] = "";
  // Even with an outLen of 0, the result is written into out and joined to the work directory.
  const char* result = VRN::MakeEnginePath("Skins\\GameList.skin", out, 0);
  EXPECT_EQ(temp_.Path() + "\\Skins\\GameList.skin", result);
  EXPECT_STREQ(result, out);
}

// A drive's root is kept without its separator, like every other
// directory; paths made from it still start at that root.
TEST_F(WorkDirTest, RootWorkDirGivesAbsolutePaths) {
  // The drive letter and its colon, such as "C:".
  const std::string drive = temp_.Path().substr(0, 2);
  ASSERT_EQ(1, VRN::SetWorkDir((drive + "\\").c_str()));
  EXPECT_EQ(drive, VRN::GetWorkDir());
  EXPECT_EQ(drive + "\\Skins\\GameList.skin", VRN::MakeEnginePath("Skins\\GameList.skin"));
  // ".." from the root of a drive stays at that root, as in the CombinePath table.
  EXPECT_EQ(drive + "\\AppConfig.xml", VRN::MakeEnginePath("..\\AppConfig.xml"));
}

TEST_F(WorkDirTest, MakeEnginePathSharesOneResultBuffer) {
  ASSERT_EQ(1, VRN::SetWorkDir(temp_.Path().c_str()));
  // The text is copied into firstText at once, because the next call overwrites the same buffer.
  const char* first = VRN::MakeEnginePath("first.txt");
  std::string firstText = first;
  const char* second = VRN::MakeEnginePath("second.txt");
  // Both calls return one pointer; after the second call, first already reads "second.txt".
  EXPECT_EQ(first, second);
  EXPECT_EQ(temp_.Path() + "\\first.txt", firstText);
  EXPECT_EQ(temp_.Path() + "\\second.txt", first);
}

}  // namespace
