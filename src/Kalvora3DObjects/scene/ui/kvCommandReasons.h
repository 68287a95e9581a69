#pragma once
// The reasons a window's commands give while its state leaves them disabled.
#include <QString>

#include <cstddef>
#include <functional>
#include <utility>

class QAction;

// A command (its object name) with what it waits for while disabled: short
// and plain, what to select or do first.
using TKvStateReason = std::pair<const char *, const char *>;

// Gives a command its reason as the tool tip while it is disabled and its
// own hint back once it is enabled. A command this program lacks (bound to a
// capability that is missing) keeps the capability table's reason. The hint
// is the tool tip the command came with or someone else set while it worked;
// a tool tip set by others while it is disabled is a more precise reason and
// stays. Called after each update of the command's state.
void KvShowStateReason(QAction *AAction, const QString &AReason);

// The same for each row of a window's table; ACommand finds a command by
// name (nullptr: the window has no such command now).
void KvShowStateReasons(const std::function<QAction *(const QString &)> &ACommand, const TKvStateReason *ARows,
                        std::size_t ACount);

template <std::size_t N>
void KvShowStateReasons(const std::function<QAction *(const QString &)> &ACommand, const TKvStateReason (&ARows)[N])
{
    KvShowStateReasons(ACommand, ARows, N);
}
