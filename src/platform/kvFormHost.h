#pragma once
// Operations on the program's windows for code that holds them only as
// QObject (model code keeps an object's editor form, a legend form, a
// progress window). The user-interface library installs the host that knows
// widgets; without one (headless programs, which make no windows) every
// operation does nothing.
#include <QString>

class QObject;

class IKvFormHost
{
public:
    virtual ~IKvFormHost() = default;
    virtual QString Caption(QObject *AForm) = 0;
    virtual void SetCaption(QObject *AForm, const QString &ACaption) = 0;
    virtual void Show(QObject *AForm) = 0;
    // Raises the window and makes it the active one.
    virtual void BringToFront(QObject *AForm) = 0;
    virtual void Close(QObject *AForm) = 0;
    // Makes the page of that object name current in the form's page control.
    virtual bool SelectPage(QObject *AForm, const QString &APageName) = 0;
    virtual int Height(QObject *AForm) = 0;
    virtual bool IsVisible(QObject *AForm) = 0;
};

// The installed host, else one that does nothing. Never nullptr.
IKvFormHost *FormHost();
// Installs a host (not owned; nullptr: back to the one that does nothing);
// returns the previous one.
IKvFormHost *SetFormHost(IKvFormHost *AHost);
