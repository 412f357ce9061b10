#pragma once
// The panel that says "No Internet Connection!", closed by its OK button. The
// screen registry shows it (noInternetConnectionPopup).
#include "shell/screens/popups/NoticePopup.h"
#include "shell/screens/popups/PopupView.h"

class NoInternetConnectionPopup : public NoticePopup {
 public:
  NoInternetConnectionPopup() {
    key = "noInternetConnection";
    english = "No Internet Connection!";
    sortingOrder = kPanelOrder;
  }
};
