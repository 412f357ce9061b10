// The language table, the texts that follow it, and the language files themselves.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "fixtures/GameFixture.h"
#include "platform/data/Codec.h"
#include "platform/data/SceneManager.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/WorldText.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Text.h"
#include "services/localisation/Languages.h"
#include "services/localisation/LayerOrder.h"
#include "services/localisation/LocalizationImage.h"
#include "services/localisation/LocalizationManager.h"
#include "services/localisation/LocalizedMesh.h"
#include "services/localisation/LocalizedText.h"

namespace fs = std::filesystem;
using engine::StoredSettings;
using testing_support::GameTest;
using testing_support::LogCapture;

namespace {

// Follows translated text from the language files to the screen. The first tests put localised
// components on live objects, switch language through the manager and look at text, font, size and
// stored setting. The plain functions after them need no running game: they collect the keys that
// scenes, prefabs and code name, and list those a language file lacks. The last tests swap in
// damaged Japanese files and check the report and what the player then sees.
class LocalisationTest : public GameTest {
 protected:
  // Made on first use and without running a frame, so a test can first see how texts behave with
  // no manager at all.
  LocalizationManager& Manager() {
    if (!manager_) manager_ = engine::GameObject::Create("LocalizationManager")->AddComponent<LocalizationManager>();
    return *manager_;
  }
  engine::ui::Text* AddText(const std::string& key) {
    engine::GameObject* o = engine::GameObject::Create("Text " + key);
    auto* text = o->AddComponent<engine::ui::Text>();
    // The key is set before the next frame, in which the component starts and looks it up.
    o->AddComponent<LocalizedText>()->key = key;
    return text;
  }
  LocalizationManager* manager_ = nullptr;
};

TEST_F(LocalisationTest, ASwitchOfLanguageRefreshesEveryLiveTextAtOnce) {
  Manager().LoadLocalizedText("eng");
  engine::ui::Text* play = AddText("play");
  engine::ui::Text* level = AddText("levelCaption");
  int fills = 0;
  // Runs after the component has put in the translated caption, so the 7 is added to fresh text
  // each time. If the old text were kept, the second run would give "Level 77" or a mix of
  // languages.
  level->GetComponent<LocalizedText>()->onLoadedLocalization = [&] {
    level->text += "7";
    ++fills;
  };
  engine::ui::Text* gone = AddText("shop");
  engine::GameObject* meshObject = engine::GameObject::Create("Banner");
  auto* mesh = meshObject->AddComponent<engine::WorldText>();
  auto* order = meshObject->AddComponent<LayerOrder>();
  order->_setOtherFontSizeForJapan = true;
  engine::GameObject* fixedObject = engine::GameObject::Create("Fixed");
  auto* fixed = fixedObject->AddComponent<engine::WorldText>();
  fixedObject->AddComponent<LocalizedMesh>()->key = "play";
  Frames(1);
  EXPECT_EQ(play->text, "Play");
  EXPECT_EQ(level->text, "Level 7");
  EXPECT_EQ(play->font, engine::kLatinFont);
  EXPECT_EQ(fixed->text, "Play");
  // This text has registered with the running game by now. Once it is destroyed, the switch below
  // must no longer reach it; the frame lets the destruction finish first.
  engine::Destroy(&gone->gameObject());
  Frames(1);

  Manager().LoadLocalizedText("japanese");
  EXPECT_EQ(StoredSettings::GetString("language"), "japanese");
  // Checked with no frame in between: the texts change inside LoadLocalizedText itself.
  EXPECT_EQ(play->text, "プレイ");
  EXPECT_EQ(level->text, "レベル 7");
  // One fill when the text started and one for the switch to Japanese.
  EXPECT_EQ(fills, 2);
  for (const std::string* font : {&play->font, &level->font, &mesh->font}) EXPECT_EQ(*font, engine::kCjkFont);
  // The flag set above gives Japanese its own size, 31. The switch to Russian must bring back 46,
  // so the original size has to be remembered.
  EXPECT_EQ(mesh->fontSize, 31);
  EXPECT_EQ(fixed->text, "Play");  // a 3D text keeps what it showed when it started
  Frames(1);
  EXPECT_EQ(mesh->sortingOrder, 6);

  Manager().LoadLocalizedText("rus");
  EXPECT_EQ(play->text, "Играть");
  // Cyrillic is drawn with the Latin font; of the languages tried here, only Japanese and Chinese
  // change it.
  EXPECT_EQ(play->font, engine::kLatinFont);
  EXPECT_EQ(mesh->fontSize, 46);
  Manager().LoadLocalizedText("chinese");
  EXPECT_EQ(StoredSettings::GetString("language"), "chinese");
  EXPECT_EQ(play->text, "开始");
  EXPECT_EQ(mesh->font, engine::kCjkFont);
  EXPECT_EQ(mesh->fontSize, 46);  // the smaller size is for Japanese only
}

TEST_F(LocalisationTest, MissingKeysFilesAndManagersAreReportedAndShowTheMissingText) {
  LogCapture log;
  engine::ui::Text* early = AddText("play");
  // The text starts in this frame and finds no manager, which logs the one error expected below.
  Frames(1);
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "Exception here"), 1);
  EXPECT_EQ(Texts::Of("play"), "play");  // no manager yet: the key itself

  // A manager that has loaded nothing is not ready, and lookups now give the missing text instead
  // of the key they gave without a manager.
  EXPECT_FALSE(Manager().GetIsReady());
  EXPECT_EQ(Manager().GetLocalizedValue("play"), "Localized text not found");
  EXPECT_EQ(Texts::Of("play"), "Localized text not found");
  Manager().LoadLocalizedText("ukr");
  EXPECT_TRUE(Manager().GetIsReady());
  EXPECT_EQ(Texts::Of("levelText"), "Рівень");
  EXPECT_EQ(Texts::Of("noSuchKey"), "Localized text not found");
  EXPECT_EQ(early->text, "");  // it started before the manager and does not follow it

  // An unknown language, a path that climbs out of the folder and back, an empty code and a nested
  // path: none may open a file, although Files/eng.json exists.
  for (const char* code : {"french", "../Files/eng", "", "Files/eng"}) {
    log.Clear();
    Manager().LoadLocalizedText(code);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "Cannot find file!"), 1) << code;
    // A failed load keeps the stored choice but not the loaded table: "levelText" was "Рівень"
    // before the loop and is missing after the first bad code.
    EXPECT_EQ(StoredSettings::GetString("language"), "ukr") << code;
    EXPECT_EQ(Texts::Of("levelText"), "Localized text not found") << code;
  }
}

TEST_F(LocalisationTest, OneManagerServesTheWholeRunAndALaterCopyRemovesItself) {
  LoadMain();
  LocalizationManager* first = LocalizationManager::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->GetIsReady());  // the main scene loads the stored language
  EXPECT_EQ(StoredSettings::GetString("language"), "eng");
  first->LoadLocalizedText("rus");
  // Loading the scene again brings a second manager with it. The frame gives that copy time to
  // remove itself, and the first must keep its Russian table.
  ASSERT_TRUE(engine::SceneManager::LoadScene("Main"));
  Frames(1);
  EXPECT_EQ(LocalizationManager::Instance(), first);
  EXPECT_EQ(Texts::Of("play"), "Играть");
  EXPECT_EQ(engine().FindObjectsOfType<LocalizationManager>(true).size(), 1u);
}

TEST_F(LocalisationTest, PicturesAndTextsWithOneVariantPerLanguage) {
  engine::GameObject* o = engine::GameObject::Create("Title");
  auto* picture = o->AddComponent<engine::SpriteRenderer>();
  picture->SetSprite("art/bomb/bomb.svg");
  auto* mesh = o->AddComponent<engine::WorldText>();
  // Switched off before the component is added, so it does not run until its pictures and texts
  // are filled in.
  o->SetActive(false);
  auto* image = o->AddComponent<LocalizationImage>();
  image->_spriteRenderer = picture;
  image->_textMesh = mesh;
  // The position is the language: Chinese is 0, English 1 and Russian 3, as the cases below show.
  // The texts must keep the same order.
  const std::vector<std::string> pictures = {"art/cat/body.svg", "art/cat/head.svg", "art/cat/tail.svg",
                                             "art/plate/plate.svg", "art/bomb/bomb.svg"};
  for (const std::string& p : pictures) image->_sprites.push_back({p});
  // Each "1" in the text is replaced by the level number. With 12, "Level 1" becomes "Level 12",
  // and the Russian entry, which has two of them, becomes "Уровень 1212".
  image->_texts = {"第1关", "Level 1", "レベル1", "Уровень 11", "Рівень 1"};
  struct Case {
    const char* language;
    const char* picture;
    const char* text;
  } cases[] = {
      {"rus", "art/plate/plate.svg", "Уровень 1212"},
      {"chinese", "art/cat/body.svg", "第12关"},
      {"eng", "art/cat/head.svg", "Level 12"},
      {"french", "art/cat/head.svg", ""},  // an unknown language leaves the picture as it was
  };
  // The order of the cases matters: the unknown language expects the picture that the English case
  // before it left behind.
  for (const Case& c : cases) {
    StoredSettings::SetString("language", c.language);
    // Every case switches the object on anew after storing the language, because the picture is
    // chosen on activation. The matching switch-off ends the loop body.
    o->SetActive(true);
    image->UdpateTextMesh(12);
    EXPECT_EQ(picture->sprite(), c.picture) << c.language;
    EXPECT_EQ(mesh->text, c.text) << c.language;
    o->SetActive(false);
  }
}

// ---------------------------------------------------------------- the files

// The checkout's assets (the sources sit beside them).
fs::path SourceAssets() { return engine::Application::DefaultAssetsPath(); }

// A file that is absent or malformed gives a discarded value instead of an exception. It is
// neither object nor array, so the walk passes over it and the is_object checks reject it.
engine::Json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return engine::Json::parse(text.str(), nullptr, false);
}

// Only the key is compared; the place is there for the failure message.
struct NamedKey {
  std::string where;  // "scenes/Main.json at /objects/3/components/0/fields/key"
  std::string key;
};

// Every key a localised text names in the scenes and prefabs under `assets`.
std::vector<NamedKey> KeysOfScenesAndPrefabs(const fs::path& assets) {
  std::vector<NamedKey> found;
  // A std::function, because the lambda has to call itself. `at` grows by one step per level, so a
  // match already knows its JSON path.
  std::function<void(const engine::Json&, const std::string&, const std::string&)> walk =
      [&](const engine::Json& j, const std::string& file, const std::string& at) {
        if (j.is_object()) {
          // Only the shape of a component counts: a type name beside an object of fields. Anything
          // else is just walked through.
          if (j.contains("type") && j["type"].is_string() && j.contains("fields") && j["fields"].is_object()) {
            std::string type = j["type"];
            const engine::Json& fields = j["fields"];
            bool localised = type == "LocalizedText" || type == "LocalizedMesh";
            if (localised && fields.contains("key") && fields["key"].is_string())
              found.push_back({file + " at " + at + "/fields/key", fields["key"]});
          }
          // Goes on below a match as well, so children at any depth are found.
          for (auto& [k, v] : j.items()) walk(v, file, at + "/" + k);
        } else if (j.is_array()) {
          for (size_t i = 0; i < j.size(); ++i) walk(j[i], file, at + "/" + std::to_string(i));
        }
      };
  for (const char* folder : {"scenes", "prefabs"}) {
    // The directory iterator throws on a folder that does not exist, and the prefab test below
    // makes no "scenes" folder.
    if (!fs::exists(assets / folder)) continue;
    for (auto& entry : fs::recursive_directory_iterator(assets / folder)) {
      if (entry.path().extension() != ".json") continue;
      walk(ReadJson(entry.path()), fs::relative(entry.path(), assets).string(), "");
    }
  }
  return found;
}

// Every key the game's code asks for by name.
std::vector<NamedKey> KeysOfTheCode(const fs::path& sources) {
  std::vector<NamedKey> found;
  // Finds calls whose first argument is a string literal, so Texts::Of("levelText") gives
  // levelText, while a key held in a variable is not seen. The backslash before the last quote is
  // needed: without it, the bracket and quote together would end the raw string early.
  const std::regex call(R"((?:Texts::Of|GetLocalizedValue|UiText)\(\s*"([^"]+)\")");
  for (auto& entry : fs::recursive_directory_iterator(sources)) {
    if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    // Kept in a named variable because the regex iterator and its matches point into this string.
    std::string s = text.str();
    for (std::sregex_iterator m(s.begin(), s.end(), call), end; m != end; ++m)
      found.push_back({fs::relative(entry.path(), sources).string(), (*m)[1]});
  }
  return found;
}

// One line per key that a language file lacks.
std::vector<std::string> MissingKeys(const fs::path& assets, const std::vector<NamedKey>& named) {
  // A key named in several places gives a line for each place. A language file that cannot be read
  // leaves its set empty, so every named key is reported against it.
  std::vector<std::string> missing;
  for (const char* code : languages::kVariantOrder) {
    std::set<std::string> keys;
    engine::Json file = ReadJson(assets / "Files" / (std::string(code) + ".json"));
    if (file.is_object() && file.contains("items") && file["items"].is_array())
      for (const engine::Json& item : file["items"])
        if (item.is_object() && item.contains("key") && item["key"].is_string()) keys.insert(item["key"]);
    for (const NamedKey& k : named)
      if (!keys.count(k.key)) missing.push_back(k.where + ": '" + k.key + "' is not in Files/" + code + ".json");
  }
  return missing;
}

TEST(LanguageFilesTest, EveryKeyOfTheScenesPrefabsAndCodeIsInEveryLanguage) {
  std::vector<NamedKey> named = KeysOfScenesAndPrefabs(SourceAssets());
  std::vector<NamedKey> code = KeysOfTheCode(SourceAssets().parent_path() / "src");
  // Guards against a scan of the wrong folder, which would find no keys and let the test pass
  // without checking anything.
  EXPECT_FALSE(code.empty());  // "levelText" at least
  named.insert(named.end(), code.begin(), code.end());
  // The keys the level screens, notifications and sharing ask for, also before their callers exist.
  for (const char* key :
       {"levelText", "timeText", "bossText", "levelComplete", "levelFailed", "localnotify", "shareText"})
    named.push_back({"the game's texts", key});
  // Every key of the English file is in every other one too.
  engine::Json english = ReadJson(SourceAssets() / "Files/eng.json");
  ASSERT_TRUE(english.is_object());
  for (const engine::Json& item : english["items"]) named.push_back({"Files/eng.json", item["key"]});
  // Adds a failure per line rather than stopping at the first, so one run shows all the gaps.
  for (const std::string& line : MissingKeys(SourceAssets(), named)) ADD_FAILURE() << line;
}

TEST(LanguageFilesTest, TheWalkFindsAKeyMissingFromOneLanguageInAPrefab) {
  // The process id keeps test runs that overlap out of each other's folder; whatever an earlier
  // run left under the same id is removed first.
  fs::path assets = fs::temp_directory_path() / ("tbm-languages-" + std::to_string(getpid()));
  fs::remove_all(assets);
  fs::create_directories(assets / "Files");
  fs::create_directories(assets / "prefabs/ui");
  for (const char* code : languages::kVariantOrder) {
    // Only Ukrainian goes without "shop", so exactly one line is expected from the whole check.
    bool lacks = std::string(code) == "ukr";
    std::ofstream(assets / "Files" / (std::string(code) + ".json"))
        << R"({"items": [{"key": "play", "value": "x"})" << (lacks ? "" : R"(, {"key": "shop", "value": "y"})") << "]}";
  }
  // The label is child 0 and its LocalizedText is component 1, after the plain Text. That gives
  // the path /children/0/components/1/fields/key expected below.
  std::ofstream(assets / "prefabs/ui/Button.json") << R"({"name": "Button", "children": [{"name": "Label",
      "components": [{"type": "Text"}, {"type": "LocalizedText", "fields": {"key": "shop"}}]}]})";
  std::vector<std::string> missing = MissingKeys(assets, KeysOfScenesAndPrefabs(assets));
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(missing[0],
            "prefabs/ui/Button.json at /children/0/components/1/fields/key: 'shop' is not in Files/ukr.json");
  fs::remove_all(assets);
}

TEST(LanguageFilesTest, EveryLanguageIsItsOwnTranslation) {
  // A copied file would show English words in another language: compare each with English.
  std::map<std::string, std::string> english;
  const engine::Json englishFile = ReadJson(SourceAssets() / "Files/eng.json");
  for (const engine::Json& item : englishFile["items"]) english[item["key"]] = item["value"];
  for (const char* code : {"rus", "ukr", "japanese", "chinese"}) {
    int same = 0, total = 0;
    const engine::Json file = ReadJson(SourceAssets() / "Files" / (std::string(code) + ".json"));
    for (const engine::Json& item : file["items"]) {
      ++total;
      // Adds one for an equal text. A key that English lacks compares with an empty string, so it
      // does not count as a copy unless its own text is empty.
      same += english[item["key"]] == item["value"].get<std::string>();
    }
    // One equal text is allowed, since a word may be the same in both languages.
    EXPECT_LE(same, 1) << code << ": " << same << " of " << total << " texts are the English ones";
  }
}

// ---------------------------------------------------------------- broken files

class BrokenLanguageTest : public GameTest {
 protected:
  // The packaged assets with Japanese replaced by `japanese`.
  void UseAssetsWithJapanese(const std::string& japanese) {
    // The restart ends the previous run with its objects, so each case has to create its own
    // manager afterwards.
    RestartWithAssets(testing_support::AssetsWith("japanese", {{"Files/japanese.json", japanese}}));
  }
};

TEST_F(BrokenLanguageTest, ABrokenFileIsReportedWithItsPlaceAndTheGameGoesOnInEnglish) {
  // The report must lead to the exact spot: the second entry's value, the entry without a value,
  // the root when the list itself is absent, and entry 1 when the file breaks off after the first
  // comma.
  struct Case {
    const char* file;
    const char* report;
  } cases[] = {
      {R"({"items": [{"key": "play", "value": "プレイ"}, {"key": "shop", "value": 7}]})",
       "Files/japanese.json at /items/1/value: "},
      {R"({"items": [{"key": "play"}]})", "Files/japanese.json at /items/0: missing field 'value'"},
      {R"({"entries": []})", "Files/japanese.json at /: "},
      {R"({"items": [{"key": "play", "value": "プレイ"},)", "Files/japanese.json at /items/1: invalid JSON"},
  };
  for (const Case& c : cases) {
    UseAssetsWithJapanese(c.file);
    LogCapture log;
    auto* manager = engine::GameObject::Create("LocalizationManager")->AddComponent<LocalizationManager>();
    manager->LoadLocalizedText("japanese");
    EXPECT_EQ(log.Count(engine::LogLevel::Error, c.report), 1) << c.file;
    EXPECT_EQ(log.Count("The language 'japanese' cannot be read: going on in English"), 1) << c.file;
    // In the first case "play" itself was readable in Japanese. One bad entry rejects the whole
    // file, so the player does not get a mix of two languages.
    EXPECT_EQ(Texts::Of("play"), "Play") << c.file;
    // The fallback is stored too, unlike with an unknown language code, which leaves the stored
    // choice alone.
    EXPECT_EQ(StoredSettings::GetString("language"), "eng") << c.file;
    EXPECT_EQ(manager->GetFont(), engine::kLatinFont) << c.file;
  }
}

TEST_F(BrokenLanguageTest, ARepeatedKeyIsReportedAndKeepsItsFirstText) {
  UseAssetsWithJapanese(R"({"items": [{"key": "play", "value": "プレイ"}, {"key": "play", "value": "あそぶ"}]})");
  LogCapture log;
  auto* manager = engine::GameObject::Create("LocalizationManager")->AddComponent<LocalizationManager>();
  manager->LoadLocalizedText("japanese");
  // A repeated key is reported but does not reject the file: Japanese stays loaded and stored, and
  // the second text is ignored.
  EXPECT_EQ(log.Count("Files/japanese.json at /items/1/key: the key 'play' is given again"), 1);
  EXPECT_EQ(Texts::Of("play"), "プレイ");
  EXPECT_EQ(StoredSettings::GetString("language"), "japanese");
}

}  // namespace
