#pragma once
// "language-demo": a panel of texts in the stored language with a list of the
// five languages that switches them all at once; "language-demo-CODE" (eng, rus,
// ukr, japanese, chinese) opens it in that language, for screenshots.
void RegisterLanguageDemo();
