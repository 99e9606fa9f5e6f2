// recover over the fuzzer's seed databases and damaged copies of each: it ends, finds at least
// what the links reach, and what it writes passes check.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "data/recovered_file.h"
#include "data/recovery.h"
#include "data/tree_walk.h"
#include "latapi/database_file.h"
#include "tests/reliability/identity_util.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/test_db.h"
#include "viewer/cli/check.h"
#include "viewer/cli/exit_status.h"

namespace lat {
namespace {

constexpr int kCopies = 20;

// A damaged copy: records zeroed, runs of random bytes, links bent, the end cut off.
std::string Damaged(std::string bytes, std::mt19937& random) {
  if (bytes.empty()) return bytes;
  auto at = [&](size_t room) { return random() % (bytes.size() > room ? bytes.size() - room : 1); };
  for (int i = 0, n = 1 + static_cast<int>(random() % 4); i < n; ++i) {
    switch (random() % 4) {
      case 0:
        bytes.replace(at(256) / 256 * 256, 256, 256, '\0');
        break;
      case 1:
        for (size_t k = at(64), end = std::min(bytes.size(), k + random() % 600); k < end; ++k) {
          bytes[k] = static_cast<char>(random());
        }
        break;
      case 2: {
        const size_t k = at(4) & ~size_t{3};
        const uint32_t value = static_cast<uint32_t>(random() % (bytes.size() + 512));
        for (int b = 0; b < 4 && k + b < bytes.size(); ++b)
          bytes[k + b] = static_cast<char>(value >> (8 * b));
        break;
      }
      default:
        bytes.resize(bytes.size() - random() % (bytes.size() / 3 + 1));
    }
  }
  return bytes;
}

int64_t Reached(DatabaseFile& db) {
  int64_t n = 0;
  for (TreeWalk walk(db, 0); walk.Next();) ++n;
  return n;
}

class RecoverCorpusTest : public testing::FreshProcessTest {};

TEST_F(RecoverCorpusTest, FindsWhatTheLinksReachAndWritesASoundFile) {
  std::mt19937 random(2827);
  int files = 0;
  int scanned = 0;  // files where the scan found what no link reaches
  for (const auto& [name, seed] : testing::SeedDatabases()) {
    for (int copy = 0; copy <= kCopies; ++copy) {
      const std::string bytes = copy == 0 ? seed : Damaged(seed, random);
      SCOPED_TRACE(name + " copy " + std::to_string(copy));
      testing::MemoryFileSystem fs;
      fs.Install();
      fs.SetContents("in.pdb", bytes);
      DatabaseFile db;
      ASSERT_TRUE(testing::AttachExistingDatabase(db, "in.pdb", AccessMode::kReadOnly));
      Recovery recovery;
      ASSERT_TRUE(recovery.Run(db));
      EXPECT_GE(static_cast<int64_t>(recovery.records().size()), Reached(db));
      std::string written;
      std::string error;
      ASSERT_TRUE(WriteRecoveredFile(
          db, recovery,
          [&](const void* b, size_t n) {
            written.append(static_cast<const char*>(b), n);
            return true;
          },
          {}, &error))
          << error;
      fs.SetContents("out.pdb", written);
      std::ostringstream out, err;
      EXPECT_EQ(CheckCommand({"out.pdb"}, out, err), kExitOk) << out.str() << err.str();
      EXPECT_EQ(fs.Contents("in.pdb"), bytes);
      ++files;
      scanned += recovery.scanned() > 0 ? 1 : 0;
    }
  }
  EXPECT_GE(files, 300);
  EXPECT_GT(scanned, files / 4);
}

}  // namespace
}  // namespace lat
