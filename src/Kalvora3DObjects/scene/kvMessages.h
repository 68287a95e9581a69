#pragma once
// Window messages between the program's windows. A window that takes
// messages registers a handler; a posted message reaches it later, from the
// event loop, in the order of posting. Windows are taken in the order they
// registered; a window that is destroyed is forgotten.
#include <QtGlobal>

#include <functional>

class QObject;

// WM_USER: the first message number of the program's own messages.
constexpr unsigned KV_WM_USER = 0x400;

using TekKvMessageHandler = std::function<void(unsigned Msg, quintptr WParam, qintptr LParam)>;

// Registers a window (a form) with its handler. With AMainForm the window is
// the main form that PostMessageToMainForm reaches. Registering a window again
// replaces its handler.
void RegisterMessageWindow(QObject *AWindow, TekKvMessageHandler AHandler, bool AMainForm = false);
void UnregisterMessageWindow(QObject *AWindow);

// Posts the message to every registered window.
void PostMessageToAllForms(unsigned Msg, quintptr WParam, qintptr LParam);
// Posts the message to one window; nothing when it is not registered.
void PostMessageToWindow(QObject *AWindow, unsigned Msg, quintptr WParam, qintptr LParam);
// Posts the message to the main form; nothing when there is none.
void PostMessageToMainForm(unsigned Msg, quintptr WParam, qintptr LParam);
