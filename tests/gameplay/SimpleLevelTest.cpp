// A simple level in the Main scene, with real physics: throws, stages, bombs, the boss.
#include <algorithm>

#include "fixtures/GameFixture.h"
#include "fixtures/LevelPlay.h"
#include "gameplay/autoplay/AutoPlayer.h"
#include "gameplay/autoplay/AutoThrower.h"
#include "gameplay/boss/Boss.h"
#include "gameplay/catalogue/CacheManager.h"
#include "gameplay/food/Food.h"
#include "gameplay/food/FoodPiece.h"
#include "gameplay/food/FoodTweener.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GamePlayManager.h"
#include "gameplay/level/LevelEvents.h"
#include "gameplay/level/LevelEntry.h"
#include "gameplay/weapons/Shooter.h"
#include "gameplay/weapons/Weapon.h"
#include "platform/animation/Animator.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Slider.h"
#include "shell/player/Player.h"
#include "platform/render/WorldText.h"
#include "shell/ui/FloatingTextController.h"

using namespace engine;
using testing_support::GameTest;
using testing_support::LogCapture;

namespace {

// Plays levels frame by frame and checks what throws, cuts, bombs, stage changes and the boss do
// to score, lives, gold and saved settings. Enter loads the scene, starts a level and sets gpm,
// which the piece helpers read, so it has to run before them. Some cases throw real weapons and
// wait for the outcome with RunUntil; others call OnHit on the pieces, which clears a stage
// without a flight. A cleared stage is followed by timeBeforeCreatingFood seconds of frames, plus
// two, before the next food is looked at. Player, shooter and managers are shared instances, so
// many checks compare with a value read beforehand.
class SimpleLevelTest : public GameTest {
 protected:
  // A failed ASSERT here returns only from Enter, not from the test that called it, and can leave
  // gpm null.
  void Enter(int level) {
    LoadMain();
    ASSERT_TRUE(EnterLevel(level));
    gpm = GamePlayManager::Instance();
    ASSERT_NE(gpm, nullptr);
    gpm->isAvailableToContinue = false;  // the continue counts as used: losing every life ends the level
  }
  // Looked up afresh on each call because gpm->food is replaced at every stage change. It needs a
  // food in play: between two stages the reference can be empty.
  Food& CurrentFood() { return *gpm->food->GetComponent<Food>(); }
  // Gives a snapshot of the pieces still in play, bombs or plain ones, so callers can hit them
  // while the food changes underneath. Pieces switched off, or under a holder that is, are left
  // out. The pointers stay owned by the food.
  std::vector<FoodPiece*> Pieces(bool bombs) {
    std::vector<FoodPiece*> out;
    for (auto& p : CurrentFood().foodsPieces) {
      FoodPiece* fp = p->GetComponent<FoodPiece>();
      if (fp->recreateAsBomb == bombs && p->activeInHierarchy()) out.push_back(fp);
    }
    return out;
  }
  // Stops the food and puts `count` plain pieces on the weapon's path, the others out of play.
  void LineUpPieces(int count) {
    FoodTweener& tweener = *gpm->foodTweener;
    // The tweener is stopped before its rotation is reset, or it could turn the food again while
    // the pieces are being placed.
    tweener.SetEnabled(false);
    tweener.transform().SetRotation(Quaternion(1, 0, 0, 0));
    float x = Shooter::Instance()->transform().position().x;
    int placed = 0;
    for (auto& p : CurrentFood().foodsPieces) {
      Transform* holder = p->transform().parent();
      if (placed < count) {
        // The holder is moved and the piece goes with it. Three pieces land 1.2 below the centre
        // of the food, on it and 1.2 above it, all at the shooter's x.
        holder->SetPosition({x, tweener.transform().position().y - 1.2f + 1.2f * placed, 0});
        holder->SetRotation(Quaternion(1, 0, 0, 0));
        ++placed;
      } else {
        // With a count of 0 this branch takes every holder, which leaves nothing to cut.
        holder->gameObject().SetActive(false);
      }
    }
  }
  // True only while a weapon waits to be thrown; an empty weapon reference counts as not settled.
  bool WeaponSettled() {
    Shooter* s = Shooter::Instance();
    Weapon* w = s->weapon ? s->weapon->GetComponent<Weapon>() : nullptr;
    return w && !w->isFired;
  }
  std::vector<std::string> texts;
  int textListener = 0;
  GamePlayManager* gpm = nullptr;
};

TEST_F(SimpleLevelTest, AThrowThroughThreePiecesShowsOneTwoThreeAndScoresSix) {
  Enter(1);
  LineUpPieces(3);
  Frames(2);
  int lives = TBM::Player::Instance().lifeCount;
  Shooter::Instance()->Shoot();
  Shooter::Instance()->Shoot();  // a tap while a weapon flies does nothing
  std::vector<std::string> shown;
  // Texts are collected in order of first appearance, and each only once, since one text can be
  // found in many frames. The wait ends with the first points, so the score of 6 = 1 + 2 + 3 has
  // to arrive in one go.
  ASSERT_TRUE(RunUntil([&] {
    for (FloatingText* t : engine().FindObjectsOfType<FloatingText>())
      if (std::find(shown.begin(), shown.end(), t->damageText) == shown.end()) shown.push_back(t->damageText);
    return TBM::Player::Instance().score > 0;
  }, 200));
  EXPECT_EQ(shown, (std::vector<std::string>{"+1", "+2", "+3"}));
  EXPECT_EQ(TBM::Player::Instance().score, 6);
  EXPECT_EQ(TBM::Player::Instance().lifeCount, lives);
  // Only the three cut pieces leave the count; those whose holders were switched off by hand still
  // belong to it.
  EXPECT_EQ(CurrentFood().pieceCount, int(CurrentFood().foodsPieces.size()) - 3);
  EXPECT_EQ(engine().FindObjectsOfType<Weapon>().size(), 1u);  // only the new one waits
}

TEST_F(SimpleLevelTest, TheTextsOfOneSpotStandInAColumnAndAreGoneSoon) {
  Enter(1);
  FloatingTextController& texts = *FloatingTextController::Instance();
  GameObject* spot = GameObject::Create("Spot");
  spot->transform().SetPosition({0.5f, 1.0f, 0});
  std::vector<FloatingText*> shown;
  // No frame runs between the three calls, so the spacing has to be in place as soon as each text
  // is created.
  for (const char* t : {"+1", "+2", "+3"}) shown.push_back(texts.CreateFloatingText(t, spot->transform()));
  ASSERT_EQ(shown.size(), 3u);
  for (size_t i = 1; i < shown.size(); ++i) {
    float below = shown[i - 1]->transform().position().y, above = shown[i]->transform().position().y;
    EXPECT_GE(above - below, texts.minimumSpacing - 1e-4f) << shown[i]->damageText;
    EXPECT_FLOAT_EQ(shown[i]->transform().position().x, 0.5f);
  }
  // A copy taken before the fade, to compare with the colour of the text when it is used again.
  const Color fresh = shown[0]->GetComponent<WorldText>()->color;
  // The lifetime is in seconds, so it is turned into frames, with two more for rounding down and
  // the removal itself.
  Frames(int(shown[0]->lifetime * 60) + 2);
  EXPECT_TRUE(engine().FindObjectsOfType<FloatingText>().empty());
  // A spot of its own starts where it is: one of the faded texts shows it, whole again.
  FloatingText* alone = texts.CreateFloatingText("+4", spot->transform());
  ASSERT_NE(alone, nullptr);
  EXPECT_NE(std::find(shown.begin(), shown.end(), alone), shown.end());
  EXPECT_FLOAT_EQ(alone->transform().position().y, 1.0f);
  EXPECT_EQ(alone->GetComponent<WorldText>()->text, "+4");
  EXPECT_EQ(alone->GetComponent<WorldText>()->color, fresh);
  EXPECT_EQ(engine().FindObjectsOfType<FloatingText>().size(), 1u);
  Frames(int(alone->lifetime * 60) + 2);
  EXPECT_TRUE(engine().FindObjectsOfType<FloatingText>().empty());
}

TEST_F(SimpleLevelTest, TheWeaponsShadowLiesOnlyUnderAWaitingWeapon) {
  LoadMain();
  ASSERT_NE(Shooter::Instance(), nullptr);
  Transform* found = Shooter::Instance()->transform().Find("Shadow");
  ASSERT_NE(found, nullptr);
  // The shadow hangs under the shooter and not under a weapon, so this pointer stays usable while
  // weapons come and go.
  GameObject* shadow = &found->gameObject();
  EXPECT_FALSE(shadow->activeInHierarchy()) << "on the home screen no weapon waits";
  ASSERT_TRUE(EnterLevel(1));
  gpm = GamePlayManager::Instance();
  EXPECT_TRUE(WeaponSettled());
  EXPECT_TRUE(shadow->activeInHierarchy());
  testing_support::TapToThrow(engine());
  engine().RunFrames(1);
  EXPECT_FALSE(shadow->activeInHierarchy()) << "the weapon flies";
  // Stops at the first frame with a waiting weapon, or after two seconds; in the second case the
  // next check fails.
  for (int i = 0; i < 120 && !WeaponSettled(); ++i) engine().RunFrames(1);
  EXPECT_TRUE(shadow->activeInHierarchy()) << "the next weapon waits";
  ASSERT_TRUE(testing_support::WinTheLevel(engine()));
  GameManager::Instance()->StopGameProcess();  // what the end screen does on the way back to the menus
  EXPECT_FALSE(shadow->activeInHierarchy()) << "the level is over and its weapon gone";
}

TEST_F(SimpleLevelTest, AThrowThatCutsNothingCostsALifeAndNoPoints) {
  Enter(1);
  LineUpPieces(0);
  Frames(2);
  int lives = TBM::Player::Instance().lifeCount;
  Shooter::Instance()->Shoot();
  // The cost comes only once the throw has missed, so the test waits for the drop, then checks
  // that it was exactly one life.
  ASSERT_TRUE(RunUntil([&] { return TBM::Player::Instance().lifeCount < lives; }, 200));
  EXPECT_EQ(TBM::Player::Instance().lifeCount, lives - 1);
  EXPECT_EQ(TBM::Player::Instance().score, 0);
  Frames(2);
  EXPECT_TRUE(WeaponSettled());
}

TEST_F(SimpleLevelTest, BombsNeverCountAndTheLastCutPaysOneGoldAndChangesTheStage) {
  Enter(5);  // its first stage hides bombs
  std::vector<FoodPiece*> bombs = Pieces(true);
  std::vector<FoodPiece*> plain = Pieces(false);
  ASSERT_FALSE(bombs.empty());
  for (FoodPiece* b : bombs) {
    EXPECT_EQ(b->gameObject().tag(), "Bomb");
    EXPECT_EQ(b->gameObject().layer(), 12);
  }
  // Bombs are left out of pieceCount, so cutting the plain pieces alone brings it to 0 and ends
  // the stage.
  EXPECT_EQ(CurrentFood().pieceCount, int(plain.size()));
  int gold = TBM::Player::Instance().gold;
  Ref<GameObject> firstFood = gpm->food;
  // The waiting weapon is passed as the one that hit; it is never thrown, so no flight can touch a
  // bomb.
  for (FoodPiece* p : plain) p->OnHit(*Shooter::Instance()->weapon);
  EXPECT_EQ(CurrentFood().pieceCount, 0);
  EXPECT_EQ(TBM::Player::Instance().gold, gold + 1);
  EXPECT_FALSE(gpm->shootPanel->activeSelf());  // no throws during the change
  Frames(int(gpm->timeBeforeCreatingFood * 60) + 2);
  EXPECT_EQ(gpm->activeStage, 2);
  EXPECT_TRUE(gpm->shootPanel->activeSelf());
  EXPECT_NE(gpm->food.Get(), nullptr);
}

TEST_F(SimpleLevelTest, ProgressOfAFourStageLevel) {
  Enter(2);
  ASSERT_EQ(gpm->StageCount(), 4);
  EXPECT_FLOAT_EQ(gpm->progressPercent, 0.0f);
  for (int stage = 2; stage <= 4; ++stage) {
    for (FoodPiece* p : Pieces(false)) p->OnHit(*Shooter::Instance()->weapon);
    Frames(int(gpm->timeBeforeCreatingFood * 60) + 2);
    EXPECT_EQ(gpm->activeStage, stage);
    // Only finished stages count here: entering stage 2 gives 0.25, stage 3 gives 0.5 and stage 4
    // gives 0.75.
    EXPECT_FLOAT_EQ(gpm->progressPercent, (stage - 1) / 4.0f);
  }
  // A cut share of a quarter shows as a fortieth more.
  gpm->stageProgress = 0.25f;
  gpm->CalculateProgressPercent();
  // The cut share adds 0.25 / 10 = 0.025 here, not its part of the stage's own quarter, which
  // would be 0.0625.
  EXPECT_FLOAT_EQ(gpm->progressPercent, 0.75f + 0.025f);
  for (FoodPiece* p : Pieces(false)) p->OnHit(*Shooter::Instance()->weapon);
  Frames(int(gpm->timeBeforeCreatingFood * 60) + 2);
  // Clearing the fourth stage leads to the boss instead of a fifth stage, and the bar is then
  // full.
  EXPECT_TRUE(gpm->bossFight);
  EXPECT_FLOAT_EQ(gpm->progressPercent, 1.0f);
}

TEST_F(SimpleLevelTest, ABombTakesEveryLifeAfterItsExplosion) {
  Enter(5);
  TBM::Player::Instance().lifeCount = 2;
  // The lives as the level ends (the game-over screen then gives the next run its 2).
  int livesAtTheEnd = -1;
  // The handler reads the lives at the moment of the event, as a check after the frames would see
  // the number already refilled. It writes to a local by reference, so the event has to come
  // before the test returns.
  LevelEvents::Of().hideGameScreen.Subscribe([&] { livesAtTheEnd = TBM::Player::Instance().lifeCount; });
  FoodPiece* bomb = Pieces(true).front();
  gpm->OnBombExplosion(bomb->gameObject());
  EXPECT_TRUE(gpm->touchBomb);
  EXPECT_FALSE(gpm->shootPanel->activeSelf());
  EXPECT_EQ(TBM::Player::Instance().lifeCount, 2);
  // 89 frames are 1.483 s, just short of the 1.5 s delay; the two after them reach 1.517 s.
  Frames(89);
  EXPECT_EQ(TBM::Player::Instance().lifeCount, 2);
  Frames(2);  // 1.5 s after the bomb
  EXPECT_EQ(livesAtTheEnd, 0);
  EXPECT_TRUE(gpm->gameOverChallange);  // the continue was used: the level is lost
}

TEST_F(SimpleLevelTest, ABombDuringAStageChangeCreatesNoNewFood) {
  Enter(5);
  TBM::Player::Instance().lifeCount = 5;
  gpm->immortality = true;  // keep the level going to see what the change does
  // Picked while the food is still in play, because the last cut starts handing it back.
  FoodPiece* bomb = Pieces(true).front();
  for (FoodPiece* p : Pieces(false)) p->OnHit(*Shooter::Instance()->weapon);
  // The order matters: the cuts have already started the stage change, so the bomb goes off while
  // it is pending.
  gpm->OnBombExplosion(bomb->gameObject());
  Frames(int(gpm->timeBeforeCreatingFood * 60) + 2);
  EXPECT_EQ(gpm->food.Get(), nullptr);  // handed back, nothing new
  // The change was dropped, so the stage number did not move on either.
  EXPECT_EQ(gpm->activeStage, 1);
  EXPECT_FALSE(gpm->gameOver);  // the change met it and cleared it
}

TEST_F(SimpleLevelTest, AShapeHandedBackComesBackPlainAndFull) {
  Enter(5);
  std::string shape = gpm->level->_stageData[0].FoodTemplateName();
  // Kept as a plain pointer to compare identity at the end, when the cache has to return this very
  // object.
  GameObject* food = gpm->food.Get();
  Food& f = *food->GetComponent<Food>();
  // One cut gives DeleteFood something to restore, besides the bombs of this stage.
  Pieces(false).front()->OnHit(*Shooter::Instance()->weapon);
  gpm->DeleteFood(food);
  // The full count covers the pieces that were bombs as well, since they are plain again.
  EXPECT_EQ(f.pieceCount, int(f.foodsPieces.size()));
  for (auto& p : f.foodsPieces) {
    EXPECT_FALSE(p->GetComponent<FoodPiece>()->recreateAsBomb);
    EXPECT_EQ(p->tag(), "FoodPiece");
    EXPECT_TRUE(p->transform().parent()->gameObject().activeSelf());
  }
  // The same address shows that the shape was reused and not built a second time.
  EXPECT_EQ(CacheManager::Instance()->InstantiateFoodFromCache(shape), food);
}

TEST_F(SimpleLevelTest, ThePoolHoldsEightBitsOfEachKindAndTheCatEatsThemInOneBatch) {
  Enter(1);
  Transform& pool = *CacheManager::Instance()->beatenPiecesParent;
  int kinds = int(gpm->level->_foodPieceTemplate.beatenFoodPieces.size());
  ASSERT_EQ(kinds, 3);
  ASSERT_EQ(pool.childCount(), 8 * kinds);
  for (Transform* bit : pool.children()) EXPECT_FALSE(bit->gameObject().activeSelf());

  Animator& cat = *gpm->catAnimator;
  Pieces(false).front()->OnHit(*Shooter::Instance()->weapon);
  EXPECT_EQ(gpm->beatenPieces.size(), size_t(kinds));
  EXPECT_EQ(cat.currentStateName(), "OpenMouth");
  // One bit of each kind leaves the pool for a cut piece: 24 - 3 = 21.
  EXPECT_EQ(pool.childCount(), 8 * kinds - kinds);
  // The list empties in one batch, and by then the bits have to be back under the pool for the
  // count of 24 to hold.
  ASSERT_TRUE(RunUntil([&] { return gpm->beatenPieces.empty(); }, 600));
  EXPECT_EQ(cat.currentStateName(), "CloseMouth");
  EXPECT_EQ(pool.childCount(), 8 * kinds);

  // A ninth cut piece of one kind while eight are on their way gets no bits; the cut still counts.
  for (int i = 0; i < 8; ++i) CacheManager::Instance()->TakeBeatenPiece(0)->transform().SetParent(nullptr);
  // Taking the parent away removed each of the eight bits from the pool, so kind 0 has none left.
  // The answer is null, not a newly made bit.
  EXPECT_EQ(CacheManager::Instance()->TakeBeatenPiece(0), nullptr);
}

// The boss is made with the level, out of sight: its bar shows, full, only as it arrives.
TEST_F(SimpleLevelTest, TheBossMadeAheadShowsItsFullBarOnlyWhenItArrives) {
  Enter(1);
  // Picks sliders by the name Health. The boss waiting out of sight is not found by this search,
  // so an empty list means that no bar is showing.
  auto bars = [&] {
    std::vector<ui::Slider*> shown;
    for (ui::Slider* s : engine().FindObjectsOfType<ui::Slider>())
      if (s->name() == "Health") shown.push_back(s);
    return shown;
  };
  EXPECT_TRUE(bars().empty());
  EXPECT_TRUE(engine().FindObjectsOfType<Boss>().empty());
  for (int stage = 0; stage < gpm->StageCount(); ++stage) {
    EXPECT_TRUE(bars().empty()) << stage;
    for (FoodPiece* p : Pieces(false)) p->OnHit(*Shooter::Instance()->weapon);
    Frames(int(gpm->timeBeforeCreatingFood * 60) + 2);
  }
  // The food reference can be empty between the last stage and the arrival, so it is tested before
  // its component is asked for.
  ASSERT_TRUE(RunUntil([&] { return gpm->food && gpm->food->GetComponent<Boss>(); }, 120));
  Frames(1);
  ASSERT_EQ(bars().size(), 1u);
  EXPECT_FLOAT_EQ(bars()[0]->value(), 1.0f);
  EXPECT_EQ(engine().FindObjectsOfType<Boss>().size(), 1u);
  EXPECT_EQ(gpm->food->transform().parent(), &gpm->transform());
}

TEST_F(SimpleLevelTest, TheBossDiesOnTheThirdWeaponAndWinsTheLevel) {
  Enter(1);
  for (int stage = 0; stage < gpm->StageCount(); ++stage) {
    for (FoodPiece* p : Pieces(false)) p->OnHit(*Shooter::Instance()->weapon);
    Frames(int(gpm->timeBeforeCreatingFood * 60) + 2);
  }
  ASSERT_TRUE(RunUntil([&] { return gpm->food && gpm->food->GetComponent<Boss>(); }, 120));
  Boss& boss = *gpm->food->GetComponent<Boss>();
  Frames(1);
  // Three hits have to use up the 300, and after two of them the boss must still be undefeated.
  EXPECT_FLOAT_EQ(boss.health, 300);
  int score = TBM::Player::Instance().score, gold = TBM::Player::Instance().gold;
  boss.OnTakeDamage();
  boss.OnTakeDamage();
  EXPECT_EQ(TBM::Player::Instance().bossFight, 0);
  boss.OnTakeDamage();
  // Each hit pays one point at once, while the gold and the win are checked only after the death.
  EXPECT_EQ(TBM::Player::Instance().score, score + 3);
  // 155 frames are 2.58 s, a little more than the death takes.
  Frames(60 * 2 + 35);  // the death takes 2.5 s in a simple level
  EXPECT_EQ(TBM::Player::Instance().bossFight, 1);
  EXPECT_EQ(TBM::Player::Instance().gold, gold + 3);
  EXPECT_EQ(StoredSettings::GetString("FirstLaunch"), "true");
  // Compared as exact text, so a change in the saved format fails here even if the levels are the
  // same.
  EXPECT_EQ(StoredSettings::GetString("UnlockedLevels"), "{\"unlockedLevels\":[1,2]}");
  // Lives left at the end of a won level carry over to the next one.
  TBM::Player::Instance().lifeCount = 3;
  ASSERT_TRUE(EnterLevel(2));
  EXPECT_EQ(TBM::Player::Instance().lifeCount, 3);
  EXPECT_EQ(gpm->activeLevel, 2);
}

TEST_F(SimpleLevelTest, ResultsAreSavedBestScoreOnlyWhenHigher) {
  Enter(7);
  TBM::Player& p = TBM::Player::Instance();
  p.score = 40;
  GameManager::Instance()->SaveGameData();
  EXPECT_EQ(StoredSettings::GetInt("score"), 40);
  EXPECT_EQ(StoredSettings::GetInt("level"), 7);  // started, not won
  EXPECT_EQ(p.theHighestLevel, 7);
  // Below the best of 40, so the stored score has to stay, while the gold saved by the same call
  // is written.
  p.score = 20;
  p.gold = 12;
  GameManager::Instance()->SaveGameData();
  EXPECT_EQ(StoredSettings::GetInt("score"), 40);
  EXPECT_EQ(StoredSettings::GetInt("gold"), 12);
}

TEST_F(SimpleLevelTest, CostumesFollowTheCountry) {
  // STREQ compares the characters; EQ on C strings would compare only addresses. These lookups
  // need no scene, which is loaded further down.
  EXPECT_STREQ(Cat::SkinOf(Countries::Boss), "boss");
  EXPECT_STREQ(Cat::SkinOf(Countries::Normal), "Normal");
  EXPECT_STREQ(Cat::SkinOf(Countries::Japan), "Sumo");
  // A value outside the named countries gives null, and SetSkin then keeps the skin it has.
  EXPECT_EQ(Cat::SkinOf(Countries(9)), nullptr);
  LoadMain();
  Cat::Instance()->SetSkin(Countries::France);
  EXPECT_EQ(Cat::Instance()->catSkeletonAnimation->skinName(), "french");
  Cat::Instance()->SetSkin(Countries(9));  // unknown: unchanged
  EXPECT_EQ(Cat::Instance()->catSkeletonAnimation->skinName(), "french");
}

TEST_F(SimpleLevelTest, TheBuiltInPlayerWinsTheFirstLevel) {
  Enter(1);
  auto* player = engine().FindWithTag("Cat")->AddComponent<AutoPlayer>();
  (void)player;
  // A quit request also ends the wait, so a run that gives up does not use the whole minute; the
  // check after it tells a win from a quit.
  ASSERT_TRUE(RunUntil([] { return TBM::Player::Instance().bossFight > 0 || engine::Engine::Current().quitRequested(); },
                       60 * 60));
  EXPECT_EQ(TBM::Player::Instance().bossFight, 1);
}

}  // namespace

namespace {

TEST_F(SimpleLevelTest, APressOnTheTapPanelThrowsAndNothingThrowsWhileItIsOff) {
  Enter(1);
  Frames(2);
  // Not the opposite of WeaponSettled: both are false when there is no weapon at all.
  auto fired = [] {
    Shooter* s = Shooter::Instance();
    Weapon* w = s->weapon ? s->weapon->GetComponent<Weapon>() : nullptr;
    return w && w->isFired;
  };
  gpm->shootPanel->SetActive(false);
  // Press and release are both queued before a frame runs. The same point is used in both halves,
  // so only the panel's state differs.
  engine().input().Press({540, 1500});
  engine().input().Release({540, 1500});
  Frames(2);
  EXPECT_FALSE(fired());
  gpm->shootPanel->SetActive(true);
  engine().input().Press({540, 1500});
  engine().input().Release({540, 1500});
  Frames(1);
  EXPECT_TRUE(fired());
}

}  // namespace

namespace {

TEST_F(SimpleLevelTest, TheThrowerPlaysEveryLevelTheGameStartsAndTheRunGoesOn) {
  LoadMain();
  // Created once, before the first level, and kept through both, so one thrower has to pick up
  // each level by itself.
  engine::GameObject* host = engine::GameObject::Create("AutoThrower");
  host->AddComponent<AutoThrower>();
  for (int level : {1, 2}) {
    SCOPED_TRACE(level);
    ASSERT_TRUE(EnterLevel(level));
    GamePlayManager* manager = GamePlayManager::Instance();
    ASSERT_TRUE(RunUntil([&] { return manager->IsDecided(); }, 60 * 120));
    EXPECT_EQ(manager->state(), LevelState::won);
    EXPECT_EQ(TBM::Player::Instance().bossFight, level);
    // Five more seconds after the win, time in which a quit request would show.
    Frames(60 * 5);
    EXPECT_FALSE(engine::Engine::Current().quitRequested()) << "the run goes on to the next level";
    // The second level must not leave an extra AutoPlayer beside the first, or two would be
    // throwing.
    EXPECT_EQ(host->GetComponents<AutoPlayer>().size(), 1u);
  }
}

}  // namespace
