/*
 * Gives the shape of a language file as a list of key and text pairs; being a list, it can hold a
 * repeated key, which the code filling the table then reports.
 */
#pragma once
// A language file: {"items": [{"key": "levelText", "value": "Level "}, ...]}.
#include <string>
#include <vector>

#include "platform/data/Fields.h"

struct LocalizationaItem {
  std::string key;
  std::string value;
  static void Describe(engine::Fields<LocalizationaItem>& f) {
    f.Required("key", &LocalizationaItem::key).Required("value", &LocalizationaItem::value);
  }
};

struct LocalizationData {
  std::vector<LocalizationaItem> items;
  static void Describe(engine::Fields<LocalizationData>& f) { f.Required("items", &LocalizationData::items); }
};
