#pragma once
// Date-times stored as days since 1899-12-30 (the fraction is the time of day),
// as the original files keep them.
#include <QDateTime>

namespace kv {

double dateTimeToDays(const QDateTime &dt);
QDateTime daysToDateTime(double days);

// With TZ unset the C library looks at the machine's zone file again for
// every local date-time it makes (a database read makes one per date). Named
// once here (TZ=:/etc/localtime when the file is there), it is read once.
// For the start of a program, before it makes threads.
void nameLocalTimeZone();

} // namespace kv
