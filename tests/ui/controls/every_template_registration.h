#pragma once

namespace controlstest {

// Calls every registration function of res/dialogs/ (the list is made by the build from the
// functions' definitions).
void registerEveryTemplate();

}  // namespace controlstest
