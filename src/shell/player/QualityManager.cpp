/*
 * Applies the class's fixed start level when the component starts.
 */
#include "shell/player/QualityManager.h"

#include "platform/render/QualitySettings.h"

void QualityManager::Start() { engine::QualitySettings::SetQualityLevel(kStartLevel); }
