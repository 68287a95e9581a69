#pragma once
// Date-times stored as days since 1899-12-30 (the fraction is the time of day),
// as the original files keep them.
#include <QDateTime>

namespace kv {

double dateTimeToDays(const QDateTime &dt);
QDateTime daysToDateTime(double days);

} // namespace kv
