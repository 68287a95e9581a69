// The form, grid and action parts of the settings store: they read and
// write widgets.
#include "qmWidgetUtils.h"
#include "kvErrors.h"
#include "qmRegistry.h"

#include "qmWidgetUtils.h"

#include <QAction>
#include <QFont>
#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QTableView>
#include <QWidget>

namespace {
// Keeps form placement, table column widths, action shortcuts and single values per form in the
// settings store. The overloads that take a form turn it into a key name here and pass on to the
// overload that takes a key name, where the work is done. A grid or an action without a stored
// value stays as it is, while a form without stored bounds is centred. Grids need their model, and
// actions their object names, before these methods are called.
QString formKey(const QWidget *AForm)
{
    return TqmRegistry::GetFormKeyName(AForm);
}

// The key "\fMain" and the grid name "Grid" give "\fMain\Grid".
QString subKey(const QString &AKeyName, const QString &ASub)
{
    return AKeyName + QLatin1Char('\\') + ASub;
}
} // namespace

void TqmRegistry::SetValue(const QWidget *AForm, const QString &AValueName, int AValue)
{
    SetValue(formKey(AForm), AValueName, AValue);
}

void TqmRegistry::SetValue(const QWidget *AForm, const QString &AValueName, std::int64_t AValue)
{
    SetValue(formKey(AForm), AValueName, AValue);
}

void TqmRegistry::SetValue(const QWidget *AForm, const QString &AValueName, const QString &AValue)
{
    SetValue(formKey(AForm), AValueName, AValue);
}

// Needed for string literals: without this overload C++ would turn the pointer into a bool, a
// standard conversion that wins over the one to QString.
void TqmRegistry::SetValue(const QWidget *AForm, const QString &AValueName, const char *AValue)
{
    SetValue(formKey(AForm), AValueName, QString::fromUtf8(AValue));
}

void TqmRegistry::SetValue(const QWidget *AForm, const QString &AValueName, double AValue)
{
    SetValue(formKey(AForm), AValueName, AValue);
}

void TqmRegistry::SetValue(const QWidget *AForm, const QString &AValueName, bool AValue)
{
    SetValue(formKey(AForm), AValueName, AValue);
}

int TqmRegistry::GetValue(const QWidget *AForm, const QString &AValueName, int ADefault)
{
    return GetValue(formKey(AForm), AValueName, ADefault);
}

std::int64_t TqmRegistry::GetValue(const QWidget *AForm, const QString &AValueName, std::int64_t ADefault)
{
    return GetValue(formKey(AForm), AValueName, ADefault);
}

QString TqmRegistry::GetValue(const QWidget *AForm, const QString &AValueName, const QString &ADefault)
{
    return GetValue(formKey(AForm), AValueName, ADefault);
}

// Takes a literal as default, for the same reason as the SetValue overload for const char *;
// otherwise the bool overload would be chosen.
QString TqmRegistry::GetValue(const QWidget *AForm, const QString &AValueName, const char *ADefault)
{
    return GetValue(formKey(AForm), AValueName, QString::fromUtf8(ADefault));
}

double TqmRegistry::GetValue(const QWidget *AForm, const QString &AValueName, double ADefault)
{
    return GetValue(formKey(AForm), AValueName, ADefault);
}

bool TqmRegistry::GetValue(const QWidget *AForm, const QString &AValueName, bool ADefault)
{
    return GetValue(formKey(AForm), AValueName, ADefault);
}

void TqmRegistry::SetValue(const QWidget *AForm, const QString &AValueName, const QFont &AFont, TColor AFontColor)
{
    SetValue(formKey(AForm), AValueName, AFont, AFontColor);
}

void TqmRegistry::GetValue(const QWidget *AForm, const QString &AValueName, QFont &AFont, TColor *AFontColor)
{
    GetValue(formKey(AForm), AValueName, AFont, AFontColor);
}

// The name is cut at its first underscore, so that numbered instances of a form share one key:
// "fMain" and "fMain_1" both give "\fMain". Without a form the result is a single backslash.
QString TqmRegistry::GetFormKeyName(const QWidget *AForm)
{
    if (!AForm)
        return QStringLiteral("\\");
    const QString name = AForm->objectName();
    const qsizetype p = name.indexOf(QLatin1Char('_'));
    return QLatin1Char('\\') + (p >= 0 ? name.left(p) : name);
}

// ---------------------------------------------------------------- form placement

namespace {

// True after setFixedSize, which sets both limits to the same size. Such a form gets its stored
// position back but not its stored size.
bool isFixedSize(const QWidget *w)
{
    return w->minimumSize() == w->maximumSize();
}

// The number stored as "FormWindowState": 0 normal, 1 minimised, 2 maximised. Minimised is tested
// first, so a window with both flags counts as 1.
int stateOrdinal(Qt::WindowStates s)
{
    if (s & Qt::WindowMinimized)
        return 1;
    if (s & Qt::WindowMaximized)
        return 2;
    return 0;
}

void centreOnFirstMonitor(QWidget *AForm)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return;
    const QRect m = screens.first()->geometry();
    // The monitor's own origin is added, so the form lands on that monitor
    // also when it does not start at (0, 0).
    AForm->move(m.left() + m.width() / 2 - AForm->width() / 2, m.top() + m.height() / 2 - AForm->height() / 2);
}

} // namespace

void TqmRegistry::SetValue(const QString &AKeyName, const QWidget *AForm)
{
    if (!AForm)
        return;
    // The current bounds, whatever the state.
    const QPoint pos = AForm->pos();
    // pos() includes the window frame and size() does not; move() and resize() use the same
    // measures when the form is restored, so the values need no conversion.
    const QSize r = AForm->size();
    writeValue(AKeyName, [&](kv::SettingsStore &s) {
        s.WriteInteger(QStringLiteral("FormTop"), pos.y());
        s.WriteInteger(QStringLiteral("FormLeft"), pos.x());
        s.WriteInteger(QStringLiteral("FormWidth"), r.width());
        s.WriteInteger(QStringLiteral("FormHeight"), r.height());
        s.WriteBinaryData(QStringLiteral("FormWindowState"), QByteArray(1, char(stateOrdinal(AForm->windowState()))));
    });
}

void TqmRegistry::SetValue(const QWidget *AForm)
{
    SetValue(formKey(AForm), AForm);
}

void TqmRegistry::GetValue(const QString &AKeyName, QWidget *AForm)
{
    if (!AForm)
        return;
    const int top = GetValue(AKeyName, QStringLiteral("FormTop"), 0);
    const int left = GetValue(AKeyName, QStringLiteral("FormLeft"), 0);
    const int width = GetValue(AKeyName, QStringLiteral("FormWidth"), 0);
    const int height = GetValue(AKeyName, QStringLiteral("FormHeight"), 0);

    // The form's present state holds when no state is stored.
    int state = stateOrdinal(AForm->windowState());
    {
        TKeyCloser closer(*FRegistry);
        if (openKey(AKeyName, false) && FRegistry->ValueExists(QStringLiteral("FormWindowState"))) {
            const QByteArray b = FRegistry->ReadBinaryData(QStringLiteral("FormWindowState"), 1);
            state = b.isEmpty() ? 0 : int(static_cast<unsigned char>(b[0]));
        }
    }
    // A form saved while minimised opens in the normal state.
    if (state == 1)
        state = 0;

    // 32-bit sum, as stored values of nothing add up to 0.
    const std::int32_t sum =
        std::int32_t(std::uint32_t(top) + std::uint32_t(left) + std::uint32_t(width) + std::uint32_t(height));
    // Added as unsigned, because signed overflow is undefined; 2147483647 + 1 becomes -2147483648
    // and the form is centred. The return comes before the state is applied, so a stored maximised
    // state has no effect without usable bounds.
    if (sum <= 0) {
        centreOnFirstMonitor(AForm);
        return;
    }

    // A stored state other than 0, 1 or 2 enters neither branch: the form keeps its own bounds and
    // only passes the checks below.
    if (state == 0) {
        if (isFixedSize(AForm)) {
            AForm->move(left, top);
        } else {
            AForm->move(left, top);
            AForm->resize(width, height);
        }
        // Clears just these two flags; others, such as full screen, stay.
        AForm->setWindowState(AForm->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    } else if (state == 2) {
        // The window system places a maximised window; moving it would end
        // the maximised state.
        AForm->setWindowState((AForm->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        return;
    }

    // Keep the form inside the desktop (all monitors).
    const QList<QScreen *> screens = QGuiApplication::screens();
    QRect desktop;
    // The smallest rectangle around all monitors. It may include areas that no monitor shows,
    // which is why the corners are tested afterwards.
    for (QScreen *s : screens)
        desktop = desktop.united(s->geometry());
    int x = AForm->x();
    int y = AForm->y();
    // Read back from the form, because its minimum and maximum size may have limited the resize
    // above.
    const int w = AForm->width();
    const int h = AForm->height();
    if (!desktop.isNull()) {
        // Left plus width, because QRect::right() is one less: 1919 for a monitor 1920 wide at 0.
        const int right = desktop.left() + desktop.width();
        const int bottom = desktop.top() + desktop.height();
        if (x + w > right)
            x = right - w;
        // Tested after the right edge, so the left edge wins when the form is wider than the
        // desktop: with width 2000 on a desktop of 1920, x = 100 first becomes -80 and then 0. Top
        // and bottom follow the same order.
        if (x < desktop.left())
            x = desktop.left();
        if (y + h > bottom)
            y = bottom - h;
        if (y < desktop.top())
            y = desktop.top();
        if (x != AForm->x() || y != AForm->y())
            AForm->move(x, y);
    }

    // Every corner on some monitor (bounds included), else centre.
    const QPoint corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    // Catches gaps beside unequal monitors. With 1920 x 1080 at (0, 0) and 1280 x 720 at (1920,
    // 0), a form of 800 x 600 at (2000, 300) is inside the desktop, but its lower corners at y =
    // 900 are on no monitor, so it is centred.
    for (const QPoint &c : corners) {
        bool held = false;
        for (QScreen *s : screens) {
            const QRect m = s->geometry();
            if (m.left() <= c.x() && c.x() <= m.left() + m.width() && m.top() <= c.y()
                && c.y() <= m.top() + m.height()) {
                held = true;
                break;
            }
        }
        if (!held) {
            centreOnFirstMonitor(AForm);
            break;
        }
    }
}

void TqmRegistry::GetValue(QWidget *AForm)
{
    GetValue(formKey(AForm), AForm);
}

// ---------------------------------------------------------------- column widths

void TqmRegistry::SetColWidths(const QString &AKeyName, QWidget *AGrid)
{
    // Declared before the key is opened, so its destructor runs on every way out, including the
    // exception below.
    TKeyCloser closer(*FRegistry);
    if (!openKey(AKeyName, true))
        return;
    auto *view = qobject_cast<QTableView *>(AGrid);
    // A view without a model is refused too, as the model gives the column count.
    if (!view || !view->model())
        throw kv::EKvError("TqmRegistry.SetColWidths: Unsupported grid type");
    const int n = view->model()->columnCount();
    for (int i = 0; i < n; ++i)
        FRegistry->WriteInteger(QStringLiteral("Col ") + QString::number(i), view->columnWidth(i));
}

void TqmRegistry::SetColWidths(const QWidget *AForm, const QString &GridName, QWidget *AGrid)
{
    SetColWidths(subKey(formKey(AForm), GridName), AGrid);
}

void TqmRegistry::GetColWidths(const QString &AKeyName, QWidget *AGrid)
{
    TKeyCloser closer(*FRegistry);
    if (!openKey(AKeyName, false))
        return;
    auto *view = qobject_cast<QTableView *>(AGrid);
    if (!view || !view->model())
        throw kv::EKvError("TqmRegistry.GetColWidths: Unsupported grid type");
    const int n = view->model()->columnCount();
    for (int i = 0; i < n; ++i) {
        const QString name = QStringLiteral("Col ") + QString::number(i);
        // A column with no stored width keeps its present one; stored widths beyond the last
        // column are not read.
        if (FRegistry->ValueExists(name))
            view->setColumnWidth(i, FRegistry->ReadInteger(name));
    }
}

void TqmRegistry::GetColWidths(const QWidget *AForm, const QString &GridName, QWidget *AGrid)
{
    GetColWidths(subKey(formKey(AForm), GridName), AGrid);
}

// ---------------------------------------------------------------- action shortcuts

namespace {

// The action's tag byte (flag 8: the user may change the shortcut).
bool shortcutEditable(const QAction *a)
{
    // A null entry counts as not editable, so both loops below skip it.
    return a && (GetActionTag(a) & kActionTagShortcutEditable) != 0;
}

} // namespace

void TqmRegistry::SetActionShortcuts(const QString &AKeyName, const QList<QAction *> &AActionList)
{
    TKeyCloser closer(*FRegistry);
    bool opened = false;
    for (QAction *a : AActionList) {
        if (!shortcutEditable(a))
            continue;
        // The key is opened at the first editable action; a list without one leaves the store
        // untouched.
        if (!opened) {
            if (!openKey(AKeyName, true))
                return;
            opened = true;
        }
        // The portable text does not depend on the user's language. An action without a shortcut
        // stores an empty text, so a removed shortcut stays removed after loading.
        FRegistry->WriteString(QStringLiteral("Action_") + a->objectName(),
                               a->shortcut().toString(QKeySequence::PortableText));
    }
}

void TqmRegistry::SetActionShortcuts(const QWidget *AForm, const QString &AKeyName, const QList<QAction *> &AActionList)
{
    SetActionShortcuts(subKey(formKey(AForm), AKeyName), AActionList);
}

void TqmRegistry::GetActionShortcuts(const QString &AKeyName, const QList<QAction *> &AActionList)
{
    TKeyCloser closer(*FRegistry);
    if (!openKey(AKeyName, false))
        return;
    for (QAction *a : AActionList) {
        if (!shortcutEditable(a))
            continue;
        const QString name = QStringLiteral("Action_") + a->objectName();
        // The action keeps the shortcut it has when none was stored under its name.
        if (!FRegistry->ValueExists(name))
            continue;
        const QKeySequence seq = QKeySequence::fromString(FRegistry->ReadString(name), QKeySequence::PortableText);
        // The empty test must come first, as seq[0] needs at least one key. Text that gives no
        // known key clears the shortcut.
        a->setShortcut(seq.isEmpty() || seq[0].key() == Qt::Key_unknown ? QKeySequence() : seq);
    }
}

void TqmRegistry::GetActionShortcuts(const QWidget *AForm, const QString &AKeyName, const QList<QAction *> &AActionList)
{
    GetActionShortcuts(subKey(formKey(AForm), AKeyName), AActionList);
}
