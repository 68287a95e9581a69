// The form host for widgets, installed in every program that links the
// platform's user-interface library.
#include "kvFormHost.h"

#include <QTabWidget>
#include <QWidget>

namespace {
// Apart from SelectPage, the methods cast the form to QWidget; a null form or one of another kind
// makes them do nothing or return an empty string, 0 or false.
class TWidgetFormHost final : public IKvFormHost
{
public:
    QString Caption(QObject *AForm) override
    {
        auto *w = qobject_cast<QWidget *>(AForm);
        return w ? w->windowTitle() : QString();
    }
    void SetCaption(QObject *AForm, const QString &ACaption) override
    {
        if (auto *w = qobject_cast<QWidget *>(AForm))
            w->setWindowTitle(ACaption);
    }
    void Show(QObject *AForm) override
    {
        if (auto *w = qobject_cast<QWidget *>(AForm))
            w->show();
    }
    void BringToFront(QObject *AForm) override
    {
        if (auto *w = qobject_cast<QWidget *>(AForm)) {
            w->raise();
            w->activateWindow();
        }
    }
    void Close(QObject *AForm) override
    {
        if (auto *w = qobject_cast<QWidget *>(AForm))
            w->close();
    }
    // Looks at the form's direct children only, so a tab widget nested deeper is not found. A page
    // matches by its object name, not its tab text, and the first match wins.
    bool SelectPage(QObject *AForm, const QString &APageName) override
    {
        if (!AForm)
            return false;
        for (QObject *child : AForm->children()) {
            auto *pages = qobject_cast<QTabWidget *>(child);
            if (!pages)
                continue;
            for (int i = 0; i < pages->count(); ++i) {
                if (pages->widget(i)->objectName() == APageName) {
                    pages->setCurrentIndex(i);
                    return true;
                }
            }
        }
        return false;
    }
    int Height(QObject *AForm) override
    {
        auto *w = qobject_cast<QWidget *>(AForm);
        return w ? w->height() : 0;
    }
    bool IsVisible(QObject *AForm) override
    {
        auto *w = qobject_cast<QWidget *>(AForm);
        return w && w->isVisible();
    }
};

struct TInstall
{
    TWidgetFormHost Host;
    TInstall() { SetFormHost(&Host); }
    ~TInstall()
    {
        // Clears the host only while it is still this one: a host set later by other code stays,
        // and no pointer to the destroyed Host is left behind.
        if (FormHost() == &Host)
            SetFormHost(nullptr);
    }
} gInstall;
} // namespace
