// The end a session manager or a user's kill asks of the program: SIGTERM ends the event loop,
// so the program closes as after its main window, its pipe, temporary folder and project
// among what it leaves behind cleanly, rather than dying where it stands.
// Installed once, on the GUI thread, after the application object exists.
#pragma once

namespace dorvane {

void EndEventLoopOnTermination();

}  // namespace dorvane
