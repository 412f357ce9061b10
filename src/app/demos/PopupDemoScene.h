#pragma once
// "popup-demo": the main scene with its popups opened one after another, for
// looking at them headless: the no-connection popup once the home screen's slot
// is up (1 s), then the message popup in its place (2 s).
void RegisterPopupDemoScene();
