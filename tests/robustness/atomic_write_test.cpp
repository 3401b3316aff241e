// A writer killed at random moments (the power cut, the task manager) never leaves a partial
// file: the file holds the old or the new content, and at most the one temporary file that was
// being written is left beside it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "core/files.h"

namespace {

namespace fs = std::filesystem;

std::string contentOf(char fill, std::size_t size) {
  std::string s(size, fill);
  // A distinct head and tail: a torn write shows as a mismatch at either end.
  s.replace(0, 8, std::string("HEAD-") + fill + "--");
  s.replace(size - 8, 8, std::string("--") + fill + "-TAIL");
  return s;
}

TEST(AtomicWrite, KilledWriterLeavesOldOrNewContentAndOneTemporaryAtMost) {
  const fs::path dir = fs::temp_directory_path() / ("pv-kill-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = (dir / "pl.us").string();
  const std::string a = contentOf('a', 3 << 20), b = contentOf('b', 3 << 20);
  const auto started = std::chrono::steady_clock::now();
  core::writeFileAtomic(path, a);
  // Kills land anywhere in the first three writes of each round, however fast this disk is:
  // some before the first write is done, some after.
  const auto oneWrite = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  const auto window = std::clamp<std::int64_t>(3 * oneWrite.count(), 40000, 2000000);

  std::mt19937 rng(12345);
  int sawA = 0, sawB = 0, caughtMidWrite = 0;
  constexpr int kRounds = 60;
  for (int round = 0; round < kRounds; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (bool newer = true;; newer = !newer) core::writeFileAtomic(path, newer ? b : a);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % window));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself";

    const std::string now = core::readWholeFile(path);
    ASSERT_TRUE(now == a || now == b) << "round " << round << ": a partial file of " << now.size() << " bytes";
    (now == a ? sawA : sawB) += 1;
    int temporaries = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.path().filename() == "pl.us") continue;
      ++temporaries;
      fs::remove(e.path());  // the dead writer's; a new run starts clean
    }
    ASSERT_LE(temporaries, 1) << "round " << round;
    caughtMidWrite += temporaries;
  }
  fs::remove_all(dir);
  // The kills must have landed at different moments for the test to mean anything: some in the
  // middle of a write, and some after a write had replaced the file. The writer starts with the
  // new content each round, so a file that never holds it means no write ever took its place.
  EXPECT_GT(caughtMidWrite, 0);
  EXPECT_GT(sawB, 0) << "no write replaced the file before its writer was killed";
  EXPECT_GT(sawA, 0) << "every kill found the new content: none landed before a write was done";
  RecordProperty("caught_mid_write", caughtMidWrite);
  RecordProperty("kept_old", sawA);
  RecordProperty("found_new", sawB);
}

}  // namespace
