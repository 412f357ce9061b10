// Sharing a screenshot from the Main scene: the capture lands in the data folder
// under its fixed name, the share waits a second after it is there and saves a copy
// into the pictures folder; no picture within 5 s answers false; the sharing text
// is the language's, with "@" as line breaks.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "fixtures/GameFixture.h"
#include "platform/storage/DataFolder.h"
#include "services/localisation/Texts.h"
#include "services/screenshot/DesktopShare.h"
#include "services/screenshot/ScreenShotManager.h"

using namespace engine;
using testing_support::GameTest;
using testing_support::LogCapture;
namespace fs = std::filesystem;

namespace {

// Points `xdg-user-dir PICTURES` at `pictures` for as long as it lives.
class PicturesFolderAt {
 public:
  PicturesFolderAt(const fs::path& config, const fs::path& pictures) {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) old_ = old;
    fs::create_directories(config);
    std::ofstream(config / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << pictures.string() << "\"\n";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  }
  ~PicturesFolderAt() {
    if (old_)
      setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }

 private:
  std::optional<std::string> old_;
};

struct LanguageTexts : Texts {
  std::string GetLocalizedValue(const std::string& key) override {
    return key == "shareText" ? "Tabbymunch!@Beat my score@" : key;
  }
};

bool IsPng(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  char head[8] = {};
  in.read(head, 8);
  return in && std::string(head + 1, 3) == "PNG";
}

class ScreenshotShareTest : public GameTest {
 protected:
  void SetUp() override {
    pictures_ = dataDir_ / "home" / "Pictures";
    fs::create_directories(pictures_);
    LoadMain();
    manager = ScreenShotManager::Instance();
    ASSERT_NE(manager, nullptr);
  }
  fs::path Shot() const { return dataDir_ / ScreenShotManager::screenshotName; }
  // Asks for a share; the frames until it answered, or -1.
  int Share(int limit = 600) {
    int start = int(Time::frameCount());
    manager->ShareScreenshotWithText("Cool game.", [this](bool ok) { answers.push_back(ok); });
    if (!RunUntil([this] { return !answers.empty(); }, limit)) return -1;
    int took = int(Time::frameCount()) - start;
    Frames(30);  // no second answer
    return took;
  }
  std::vector<fs::path> Copies() const {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(pictures_)) out.push_back(e.path());
    return out;
  }

  fs::path pictures_;
  ScreenShotManager* manager = nullptr;
  std::vector<bool> answers;
};

TEST_F(ScreenshotShareTest, TheCaptureIsSharedASecondAfterItIsWrittenAsACopyInThePictures) {
  PicturesFolderAt xdg(dataDir_ / "config", pictures_);
  ASSERT_EQ(DesktopShare::PicturesFolder(), pictures_.string());
  LogCapture log;
  int took = Share();
  EXPECT_EQ(answers, std::vector<bool>{true});
  // The picture is written at the next frame, then a second of real time passes.
  EXPECT_GE(took, 60);
  EXPECT_LE(took, 66);
  EXPECT_TRUE(IsPng(Shot()));
  auto copies = Copies();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].string(), manager->lastSharedCopy());
  EXPECT_TRUE(IsPng(copies[0]));
  EXPECT_EQ(fs::file_size(copies[0]), fs::file_size(Shot()));
  EXPECT_TRUE(log.Has("with the text: I'm feeding a hungry cat in Tabbymunch!\nCan you beat my score?"));

  // A second share leaves the first copy alone.
  answers.clear();
  Share();
  EXPECT_EQ(answers, std::vector<bool>{true});
  EXPECT_EQ(Copies().size(), 2u);
}

TEST_F(ScreenshotShareTest, WithoutAPicturesFolderTheCopyGoesIntoTheDataFolder) {
  PicturesFolderAt xdg(dataDir_ / "config", dataDir_ / "no such folder");
  EXPECT_EQ(DesktopShare::PicturesFolder(), dataDir_.string());
  Share();
  EXPECT_EQ(answers, std::vector<bool>{true});
  ASSERT_FALSE(manager->lastSharedCopy().empty());
  EXPECT_EQ(fs::path(manager->lastSharedCopy()).parent_path(), dataDir_);
  EXPECT_TRUE(IsPng(manager->lastSharedCopy()));
}

TEST_F(ScreenshotShareTest, APictureOfAnEarlierShareDoesNotStandInForTheNewOne) {
  PicturesFolderAt xdg(dataDir_ / "config", pictures_);
  std::ofstream(Shot()) << "an old picture";
  Share();
  EXPECT_EQ(answers, std::vector<bool>{true});
  EXPECT_TRUE(IsPng(Shot()));
  EXPECT_TRUE(IsPng(manager->lastSharedCopy()));
}

TEST_F(ScreenshotShareTest, NoPictureWithinFiveSecondsAnswersFalseOnce) {
  // Something in the way: the capture cannot be written where the picture belongs.
  fs::create_directories(Shot());
  std::ofstream(Shot() / "keep") << "x";
  LogCapture log;
  int took = Share(900);
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_GE(took, 5 * 60);
  EXPECT_LE(took, 5 * 60 + 6);
  EXPECT_TRUE(log.Has("was not written in 5 s: nothing shared"));
  EXPECT_TRUE(Copies().empty());
}

class ReadOnlyShareTest : public GameTest {};

TEST_F(ReadOnlyShareTest, AFolderAnotherGameHoldsSharesNothing) {
  DataFolder otherGame(dataDir_.string());
  LoadMain();
  ASSERT_TRUE(Application::dataFolderReadOnly());
  std::vector<bool> answers;
  ScreenShotManager::Instance()->ShareScreenshotWithText("Cool game.", [&answers](bool ok) { answers.push_back(ok); });
  EXPECT_EQ(answers, std::vector<bool>{false});
  Frames(10);
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_FALSE(fs::exists(dataDir_ / ScreenShotManager::screenshotName));
}

TEST_F(ScreenshotShareTest, TheSharingTextBreaksLinesAtEachAt) {
  EXPECT_EQ(manager->GerShareText(), "I'm feeding a hungry cat in Tabbymunch!\nCan you beat my score?");
  LanguageTexts texts;
  Provided<Texts>::Provide(texts);
  EXPECT_EQ(manager->GerShareText(), "Tabbymunch!\nBeat my score\n");
}

}  // namespace
