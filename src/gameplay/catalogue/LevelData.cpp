#include "gameplay/catalogue/LevelData.h"

#include "platform/data/Prefab.h"

std::string StageData::FoodTemplateName() const { return foodTemplate ? foodTemplate->rootName() : std::string(); }
