#include "viewer/cli/info.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "common/text.h"
#include "latapi/database_file.h"
#include "tests/support/test_db.h"
#include "tests/viewer/viewer_util.h"
#include "viewer/cli/exit_status.h"

namespace lat {
namespace {

using testing::Field;

class InfoTest : public testing::CommandTest<InfoCommand> {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    DatabaseFile db;
    ASSERT_TRUE(testing::AttachNewDatabase(db, "shop.pdb"));
    made_ = testing::BuildTree(
        db, W("System\n  Version\n    Lattisan 1.0\n    Laget av Åse\nDefinitions\nData\n  Rad\n"));
    vare_ = testing::AddDefinition(db, "Vare", {Field("Nr", testing::kInteger, 4, 5)});
    kunde_ = testing::AddDefinition(db, "Kunde", {Field("Navn", testing::kString, 21, 12)});
  }

  std::string Size() { return std::to_string(fs_.Contents("shop.pdb").size()); }

  std::vector<int32_t> made_;
  int32_t vare_ = 0;
  int32_t kunde_ = 0;
};

TEST_F(InfoTest, VersionSizeAndCounts) {
  EXPECT_EQ(Run({"shop.pdb"}), kExitOk) << err_.str();
  EXPECT_EQ(out_.str(),
            "Versjon:\n"
            "  Lattisan 1.0\n"
            "  Laget av Åse\n"
            "Størrelse: " +
                Size() + " byte\n" +
                "Pekerposter: 10\n"
                "Lister: 4\n"
                "Definisjoner: 2\n"
                "  " +
                std::to_string(kunde_) + " Kunde\n" + "  " + std::to_string(vare_) + " Vare\n");
  EXPECT_EQ(err_.str(), "");
}

TEST_F(InfoTest, ADamagedFileCountsWhatCouldBeRead) {
  DatabaseFile db;
  ASSERT_TRUE(testing::AttachExistingDatabase(db, "shop.pdb"));
  db.Datapointer.Load(made_[1]);  // Version: its lines are gone
  db.Datapointer.Current.SetRight(1 << 30);
  db.Datapointer.Save();
  EXPECT_EQ(Run({"shop.pdb"}), kExitDamaged);
  EXPECT_EQ(out_.str(), "Versjon:\nStørrelse: " + Size() +
                            " byte\nPekerposter: 8\nLister: 3\nDefinisjoner: 2\n  " +
                            std::to_string(kunde_) + " Kunde\n  " + std::to_string(vare_) +
                            " Vare\n");
  EXPECT_EQ(err_.str(),
            "lattisan info: 1 lenke kunne ikke følges; tallene gjelder det som kunne leses (se "
            "lattisan check)\n");
}

TEST_F(InfoTest, AFileOfItsRootOnly) {
  DatabaseFile db;
  ASSERT_TRUE(testing::AttachNewDatabase(db, "root.pdb"));
  EXPECT_EQ(Run({"root.pdb"}), kExitOk);
  EXPECT_EQ(out_.str(),
            "Versjon:\nStørrelse: 256 byte\nPekerposter: 1\nLister: 0\nDefinisjoner: 0\n");
}

TEST_F(InfoTest, ARootWithoutItsMagicIsReadAndSaidToBeNeverWritten) {
  fs_.MutableContents("shop.pdb")[110] ^= 1;  // inside the magic at 104
  EXPECT_EQ(Run({"shop.pdb"}), kExitOk);
  EXPECT_EQ(out_.str().substr(0, 9), "Versjon:\n");
  EXPECT_EQ(err_.str(),
            "lattisan info: roten mangler kjennetegnet LATTISAN-POINTER-RECORD-H050962; filen "
            "leses, men skrives aldri (se lattisan check)\n");
}

TEST_F(InfoTest, AFileWithoutARootIsNoDatabase) {
  std::string elf(4096, '\0');
  elf.replace(0, 4,
              "\x7F"
              "ELF");
  const std::string cases[] = {"", std::string(1000, '\0'), elf, std::string(200, 'x')};
  for (const std::string& bytes : cases) {
    fs_.SetContents("odd.pdb", bytes);
    EXPECT_EQ(Run({"odd.pdb"}), kExitDamaged) << bytes.size();
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(err_.str(),
              "lattisan info: filen er ingen Lattisan-database: den begynner ikke med en rotpost "
              "(se lattisan check)\n");
  }
}

}  // namespace
}  // namespace lat
