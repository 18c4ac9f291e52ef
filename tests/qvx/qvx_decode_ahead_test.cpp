// A block of more than a megabyte is decoded ahead on a second thread while
// the library writes the files (on a machine with more than one processor,
// as the test bench has). The files, the errors and where they show must be
// exactly those of decoding in step: the fixture is a solid block of five
// files and some 4 MB (tests/CMakeLists.txt, "ahead").

#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "qvx/qvx_archive.h"
#include "tests/qvx/qvx_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using qm::test::read_file;
using qm::test::TempFolder;
using qm::test::write_file;

using namespace qvx_test;

std::uint64_t data_bytes(const std::map<std::string, std::string>& files) {
  std::uint64_t total = 0;
  for (const auto& [path, content] : files) {
    if (content != kFolder) total += content.size();
  }
  return total;
}

TEST(QvxDecodeAheadTest, TheMachineHasASecondProcessor) {
  // Otherwise nothing here is decoded ahead and the tests below prove less.
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  EXPECT_GT(info.dwNumberOfProcessors, 1u);
}

TEST_F(QvxTest, ABlockDecodedAheadGivesEveryFileAndTheWholeProgress) {
  const std::map<std::string, std::string> source = snapshot(staged("ahead"));
  ASSERT_GT(data_bytes(source), 4u << 20);
  const struct Case {
    const char* label;
    const char* archive;
    const char* password;
    std::vector<std::string> answers;
  } cases[] = {
      {"plain", "ahead.7z", nullptr, {}},
      {"password", "ahead_password.7z", kPassword, {}},
      // The block fails with the first password and is decoded again, from
      // its start, with the one the callback gives.
      {"wrong password, then the callback", "ahead_password.7z", "wrong", {kPassword}},
  };
  for (const Case& c : cases) {
    reset_calls();
    g_calls.passwords = c.answers;
    TempFolder folder;
    const std::string destination = folder.file("out");
    const Outcome outcome = Extraction{fixture(c.archive), destination, c.password}.run();
    ASSERT_TRUE(outcome.ok) << c.label << ": error " << outcome.error;
    EXPECT_TRUE(snapshot(destination + "\\") == source) << c.label;
    ASSERT_FALSE(g_calls.progress.empty()) << c.label;
    EXPECT_EQ(std::get<1>(g_calls.progress.back()), data_bytes(source)) << c.label;
  }
}

TEST_F(QvxTest, DamageInABlockDecodedAheadStopsAtItsPlace) {
  const std::map<std::string, std::string> source = snapshot(staged("ahead"));
  const std::string original = read_file(fixture("ahead.7z"));
  // The packed data lies between the 32-byte start header and the header at
  // the end (a few hundred bytes).
  const std::size_t data_end = original.size() - 1024;
  for (const int percent : {10, 50, 90}) {
    const std::string label = "damage at " + std::to_string(percent) + "% of the data";
    std::string bytes = original;
    const std::size_t at = 32 + (data_end - 32) * static_cast<std::size_t>(percent) / 100;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
    TempFolder folder;
    write_file(folder.file("damaged.7z"), bytes);
    reset_calls();
    const Outcome outcome = Extraction{folder.file("damaged.7z"), folder.file("out")}.run();
    EXPECT_FALSE(outcome.ok) << label;
    EXPECT_EQ(outcome.error, QVX_ERROR_DATA) << label;
    const std::map<std::string, std::string> written = snapshot(folder.file("out\\"));
    expect_only_whole_files(written, source, label);
    // The first file lies before any of these places.
    EXPECT_EQ(written.count("1 first.txt"), 1u) << label;
    EXPECT_LT(written.size(), source.size()) << label;
  }
}

TEST_F(QvxTest, AnExtractionThatEndsEarlyInABlockDecodedAheadEndsCleanly) {
  const std::map<std::string, std::string> source = snapshot(staged("ahead"));
  {
    // Only the first file: the rest of the block is never asked for.
    TempFolder folder;
    Extraction extraction{fixture("ahead.7z"), folder.file("out")};
    extraction.names = std::vector<std::string>{"1 first.txt"};
    ASSERT_TRUE(extraction.run().ok);
    const std::map<std::string, std::string> expected = {{"1 first.txt", source.at("1 first.txt")}};
    EXPECT_EQ(snapshot(folder.file("out\\")), expected);
  }
  for (const int stop_at : {0, 2, 4}) {
    // Stopped by the progress callback part-way, while the second thread is
    // decoding further on.
    reset_calls();
    g_calls.stop_progress_at = stop_at;
    TempFolder folder;
    const Outcome outcome = Extraction{fixture("ahead_password.7z"), folder.file("out"), kPassword}.run();
    EXPECT_EQ(outcome.error, QVX_ERROR_STOPPED) << "stopped at progress call " << stop_at;
    expect_only_whole_files(snapshot(folder.file("out\\")), source, "stopped at " + std::to_string(stop_at));
  }
}

}  // namespace
