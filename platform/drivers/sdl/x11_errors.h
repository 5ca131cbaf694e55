// The X library ends the process on any protocol error it has no handler for. SDL wakes a
// thread waiting for events by sending a message to the window through a connection of its
// own; when the window is being closed at that moment (the window thread's end, a wake from
// the engine's thread racing it), the server refuses the message, the window being gone,
// and SDL's shutdown would end the process with "X Error of failed request". Such a refusal
// means nothing: it is dropped. Every other error goes to the handler that was there before.
//
// Thread rule: call on the window thread before SDL starts its video; installs once per
// process, the handler itself runs on whatever thread Xlib reports an error on.
#pragma once

void ignoreMessagesToGoneWindows();
