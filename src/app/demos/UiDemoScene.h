#pragma once
// "ui-demo": a scene showing sprites, texts in three scripts and every widget.
namespace engine::ui {
void RegisterUiDemoScene();
}
