#pragma once
// A colour panel beside its "Color..." button: a left click on the enabled
// panel acts as a click on the enabled button.
#include <QAbstractButton>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

class TKvPanelClick : public QObject
{
public:
    TKvPanelClick(QWidget *APanel, QAbstractButton *AButton) : QObject(APanel), FButton(AButton) {}

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::MouseButtonRelease) {
            auto *panel = static_cast<QWidget *>(AWatched);
            if (static_cast<QMouseEvent *>(AEvent)->button() == Qt::LeftButton && panel->isEnabled()
                && FButton->isEnabled()) {
                FButton->click();
                return true;
            }
        }
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    QAbstractButton *FButton;
};

inline void PanelActsAsButton(QWidget *APanel, QAbstractButton *AButton)
{
    APanel->installEventFilter(new TKvPanelClick(APanel, AButton));
}
