#pragma once
// The program's start sequence: data module, first-start administrator, login, splash, main
// window and the other dialogs, then the message loop.

class QApplication;

namespace delvo {

int RunProgram(QApplication &app);

}  // namespace delvo
