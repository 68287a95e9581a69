#pragma once

// A header that uses QString without including it: compiled alone (the
// headers check), it must fail to build.
inline bool kvIncompleteHeaderProbeEmpty(const QString &AText)
{
    return AText.isEmpty();
}
