#pragma once
// Scenes that open the main scene at one of the screens between levels, as play
// reaches them: "map-demo" (three levels won, the fourth just opened), "weapons-demo",
// "shop-demo" and "wheel-demo".
void RegisterShellScreensDemo();
