// The weapons screen and the shop as the player meets them: the stored weapon is
// the one thrown, buying with gold at the price and one coin short, the store-page
// weapon, the board's drag limits, the shop's videos and its way back to every
// place it opens from.
#include <fstream>

#include "fixtures/GameFixture.h"
#include "gameplay/level/GamePlayManager.h"
#include "gameplay/level/LevelEntry.h"
#include "gameplay/screens/GameOverChallangeScreen.h"
#include "gameplay/screens/GameOverScreen.h"
#include "gameplay/screens/GameScreen.h"
#include "gameplay/screens/LevelScreenKit.h"
#include "gameplay/weapons/Shooter.h"
#include "platform/animation/Animator.h"
#include "platform/storage/StoredSettings.h"
#include "services/ads/LocalVideoAds.h"
#include "shell/player/Player.h"
#include "shell/player/StoredKeys.h"
#include "shell/screens/DragItem.h"
#include "shell/screens/ScreenManager.h"
#include "shell/screens/ShopScreen.h"
#include "shell/screens/WeaponItem.h"
#include "shell/screens/WeaponsScreen.h"
#include "shell/shop/EarnedWeaponsStore.h"

using namespace engine;
using testing_support::GameTest;
using testing_support::LogCapture;

namespace {

class WeaponsShopTest : public GameTest {
 protected:
  // Has to run before the pointers below are used, and again after each restart, since the screens
  // they point to belong to the loaded scene.
  void Open() {
    LoadMain();
    Frames(40);  // the start-up screens are through
    screens = ScreenManager::Instance();
    // The cast gives null if the scene holds another kind of screen there, which the assertions
    // below catch.
    weapons = dynamic_cast<WeaponsScreen*>(screens->weaponsScreen.Get());
    shop = dynamic_cast<ShopScreen*>(screens->shopScreen.Get());
    ASSERT_NE(weapons, nullptr);
    ASSERT_NE(shop, nullptr);
  }
  WeaponItem& Tile(int id) {
    for (auto& t : weapons->_weaponItems)
      if (t && t->WeaponId() == id) return *t;
    // A reference cannot stand for a missing tile, so the search throws, and GoogleTest reports
    // the exception as a failure of the test.
    throw std::runtime_error("no tile " + std::to_string(id));
  }
  // Reads the name of the object actually held, not the stored id, and gives an empty string when
  // the hand is empty.
  std::string InHand() {
    GameObject* w = Shooter::Instance()->weapon.Get();
    return w ? w->name() : "";
  }
  static bool Shown(const Component* c) { return c && c->gameObject().activeInHierarchy(); }
  TBM::Player& player() { return TBM::Player::Instance(); }

  // Borrowed from the scene and null until Open() has run.
  ScreenManager* screens = nullptr;
  WeaponsScreen* weapons = nullptr;
  ShopScreen* shop = nullptr;
};

TEST_F(WeaponsShopTest, TheStoredWeaponIsTheOneThrownWhenOwnedAndInTheCatalogue) {
  struct Case {
    const char* name;
    const char* earned;  // stored "earnedWeapons" (nullptr: absent)
    int active;
    const char* thrown;
    const char* logged;
  };
  const Case cases[] = {
      {"a fresh install", nullptr, 0, "Knife", nullptr},
      {"an owned fork", R"({"earnedWeaponsID":[1,2]})", 2, "Fork", nullptr},
      {"an id missing from the catalogue", R"({"earnedWeaponsID":[1,2]})", 99, "Knife",
       "The stored weapon 99 is not in the catalogue"},
      {"a cleaver not owned", R"({"earnedWeaponsID":[1]})", 3, "Knife", "The stored weapon 3 is not owned"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case begins with a restart and emptied settings, so neither the weapon in hand nor the
    // stored ids carry over from the case before. The settings are written before Open(), because
    // the stored weapon is picked up from them.
    RestartWithAssets(Application::DefaultAssetsPath());
    StoredSettings::DeleteAll();
    if (c.earned) StoredSettings::SetString(keys::kEarnedWeapons, c.earned);
    // A zero means the key is left absent, as on a fresh install.
    if (c.active) StoredSettings::SetInt(keys::kActiveWeapon, c.active);
    LogCapture log;
    Open();
    ASSERT_TRUE(EnterLevel(1));
    Frames(2);
    EXPECT_EQ(InHand(), c.thrown);
    if (c.logged) EXPECT_TRUE(log.Has(c.logged));
    EXPECT_EQ(StoredSettings::HasKey(keys::kEarnedWeapons), c.earned != nullptr);  // written only at a grant
  }
}

TEST_F(WeaponsShopTest, BuyingWithExactlyThePriceOwnsTheWeaponAndOneCoinShortBuysNothing) {
  // The two runs straddle the limit: at a price of 100 the player would hold 100 coins and then
  // 99.
  for (int shortBy : {0, 1}) {
    SCOPED_TRACE(shortBy);
    RestartWithAssets(Application::DefaultAssetsPath());
    StoredSettings::DeleteAll();
    LogCapture log;
    Open();
    weapons->Show();
    Frames(40);
    WeaponItem& fork = Tile(2);
    int price = fork._weaponData.priceInShop;
    // With a price of zero the second run would start from -1 coins and the first would prove
    // nothing about paying.
    ASSERT_GT(price, 0);
    player().gold = price - shortBy;
    TapOn(fork);  // a tap on a weapon not owned selects it and shows its buy button
    EXPECT_TRUE(fork._buyButton->gameObject().activeSelf());
    EXPECT_EQ(Shooter::Instance()->activeWeaponID, 1);  // the weapon in hand stays
    TapOn(*fork._buyButton);
    Frames(2);
    // Ownership is read back from the store, so a purchase that changed only the tile would fail.
    EarnedWeapon stored = EarnedWeaponsStore::Load();
    if (shortBy == 0) {
      EXPECT_EQ(player().gold, 0);
      EXPECT_EQ(StoredSettings::GetInt(keys::kGold), 0);
      EXPECT_TRUE(EarnedWeaponsStore::Owns(stored, 2));
      EXPECT_EQ(StoredSettings::GetInt(keys::kActiveWeapon), 2);
      EXPECT_EQ(Shooter::Instance()->activeWeaponID, 2);
      EXPECT_TRUE(fork._earned);
      EXPECT_FALSE(fork._buyButton->gameObject().activeSelf());
    } else {
      EXPECT_EQ(player().gold, price - 1);
      EXPECT_FALSE(EarnedWeaponsStore::Owns(stored, 2));
      EXPECT_TRUE(fork._animationNoMoney->IsInState("NoTMoney"));
      EXPECT_EQ(Shooter::Instance()->activeWeaponID, 1);
    }
  }
}

TEST_F(WeaponsShopTest, AStorePageWeaponIsGrantedWhateverTheGoldAndCostsNothing) {
  constexpr int kWhisk = 6;  // the catalogue's store-page weapon
  Open();
  weapons->Show();
  Frames(40);
  // With no coins at all, a grant that went through the gold purchase would be refused, so owning
  // the weapon afterwards shows that the price was not asked.
  player().gold = 0;
  WeaponItem& tile = Tile(kWhisk);
  EXPECT_TRUE(tile._adPriceText->gameObject().activeSelf());
  EXPECT_FALSE(tile._costText->gameObject().activeSelf());
  TapOn(tile);
  TapOn(*tile._buyButton);
  Frames(2);
  EXPECT_EQ(player().gold, 0);
  EXPECT_TRUE(EarnedWeaponsStore::Owns(EarnedWeaponsStore::Load(), kWhisk));
  EXPECT_EQ(Shooter::Instance()->activeWeaponID, kWhisk);
}

TEST_F(WeaponsShopTest, TappingAnOwnedWeaponPutsItInHandAtOnce) {
  // Stored before Open(), so the fork is already owned when the screens load, while the knife
  // stays in hand because no active weapon is stored.
  StoredSettings::SetString(keys::kEarnedWeapons, R"({"earnedWeaponsID":[1,2]})");
  Open();
  ASSERT_TRUE(EnterLevel(1));
  Frames(2);
  ASSERT_EQ(InHand(), "Knife");
  weapons->Show();
  Frames(40);
  TapOn(Tile(2));
  Frames(1);
  EXPECT_EQ(InHand(), "Fork");
  EXPECT_EQ(StoredSettings::GetInt(keys::kActiveWeapon), 2);
  EXPECT_TRUE(Tile(2)._selectImage->gameObject().activeSelf());
}

TEST_F(WeaponsShopTest, TheBoardFollowsTwiceTheFingerWithinItsLimitsAndADragSelectsNothing) {
  Open();
  weapons->Show();
  Frames(40);  // the board has slid in
  ui::RectTransform& board = *weapons->_boardParent;
  // Taken once the board is at rest; every limit below is measured from this position.
  float start = board.anchoredPosition.x;
  float delta = weapons->_dragItem->_deltaValue;
  WeaponItem& fork = Tile(2);
  ui::UiSystem::Of(engine()).Raycast({0, 0});
  const RectF& r = fork.GetComponent<ui::RectTransform>()->screenRect();
  glm::vec2 at{r.x + r.w / 2, r.y + r.h / 2};
  // The finger moves in ten equal steps, one per frame, as a real drag would: -30 becomes ten
  // moves of -3. All the drags start from the same screen point, wherever the board has gone
  // meanwhile.
  auto drag = [&](float dx) {
    engine().input().Press(at);
    Frames(1);
    for (int step = 1; step <= 10; ++step) {
      engine().input().Move(at + glm::vec2{dx * float(step) / 10, 0});
      Frames(1);
    }
    engine().input().Release(at + glm::vec2{dx, 0});
    Frames(1);
  };
  drag(-30);
  EXPECT_LT(board.anchoredPosition.x, start);
  // Twice the finger's 30 is 60, taken as an upper bound, so a drag that loses a little of its way
  // at the start still passes.
  EXPECT_GE(board.anchoredPosition.x, start - 2 * 30);
  EXPECT_FALSE(fork._isSelectedElement);  // a drag is no tap
  drag(-400);
  // Twice 400 would carry the board 800 to the left, so an exact stop at `delta` from the start
  // shows the left limit at work.
  EXPECT_FLOAT_EQ(board.anchoredPosition.x, start - delta);
  drag(600);
  // Twice 600 is more than the way back from the left limit, so the board must stop exactly where
  // it began.
  EXPECT_FLOAT_EQ(board.anchoredPosition.x, start);
  EXPECT_FALSE(fork._isSelectedElement);
}

TEST_F(WeaponsShopTest, TheShopGoesBackToWhereItWasOpenedFrom) {
  Open();
  GameOverScreen* over = levelscreens::TheGameOverScreen();
  auto* challengeEnd = dynamic_cast<GameOverChallangeScreen*>(screens->_gameOverChallangeScreen.Get());
  ASSERT_NE(over, nullptr);
  ASSERT_NE(challengeEnd, nullptr);
  struct Case {
    const char* name;
    std::function<void()> open;
    std::function<bool()> back;
  };
  const Case cases[] = {
      {"the weapons screen",
       [&] {
         weapons->Show();
         Frames(40);
         TapOn(*weapons->shopButton);
       },
       [&] { return Shown(weapons); }},
      {"a game over",
       [&] {
         over->Show();
         Frames(2);
         TapOn(*over->shopButton);
       },
       [&] { return Shown(over); }},
      {"a challenge's end",
       [&] {
         challengeEnd->Show();
         Frames(2);
         TapOn(*challengeEnd->shopButton);
       },
       [&] { return Shown(challengeEnd) && !Shown(over); }},
      {"the home screen",
       [&] {
         screens->homeScreen->Show();
         shop->Show();
       },
       [&] { return Shown(screens->homeScreen.Get()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.open();
    Frames(2);
    ASSERT_TRUE(Shown(shop));
    TapOn(*shop->backButton);
    Frames(2);
    EXPECT_FALSE(Shown(shop));
    EXPECT_TRUE(c.back());
    // The screens are hidden after each case, because one left open would satisfy a later case's
    // check without the back button having done anything.
    for (BaseScreen* s : {static_cast<BaseScreen*>(weapons), static_cast<BaseScreen*>(over),
                          static_cast<BaseScreen*>(challengeEnd)})
      s->Hide();
  }
  // From the challenge menu, back to it.
  shop->ShowFromChallange();
  // The origin is announced before the shop is shown, and the back button then has to lead to the
  // challenge menu instead of the places in the table.
  shop->Show();
  Frames(2);
  TapOn(*shop->backButton);
  Frames(2);
  EXPECT_FALSE(Shown(shop));
  EXPECT_TRUE(Shown(screens->challangeScreen.Get()));
}

TEST_F(WeaponsShopTest, TheShopsVideosPayTenGoldOrFullLivesOnlyWhenWatched) {
  Open();
  shop->Show();
  Frames(2);
  int gold = player().gold;
  LocalVideoAds::SetMode(AdsMode::fail);
  TapOn(*shop->coinVideoButton);
  // Ten seconds at 60 frames per second, so a reward that came late from the failed video would
  // still be noticed.
  Frames(600);
  EXPECT_EQ(player().gold, gold);
  LocalVideoAds::SetMode(AdsMode::ready);
  TapOn(*shop->coinVideoButton);
  // Waits for any change of the gold rather than for the expected sum, so a wrong payment is
  // caught by the exact comparison below.
  ASSERT_TRUE(RunUntil([&] { return player().gold != gold; }, 900));
  EXPECT_EQ(player().gold, gold + ShopScreen::kGoldForVideo);
  EXPECT_EQ(shop->goldText->text, std::to_string(player().gold));
  Frames(300);
  // The lives start below the full three; otherwise the wait below would end at once without a
  // video.
  player().lifeCount = 1;
  TapOn(*shop->lifeVideoButton);
  ASSERT_TRUE(RunUntil([&] { return player().lifeCount == 3; }, 900));
  EXPECT_EQ(player().gold, gold + ShopScreen::kGoldForVideo);  // the failed video left nothing to pay later
}

}  // namespace
