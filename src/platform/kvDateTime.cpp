#include "kvDateTime.h"

#include <QFile>

#include <cmath>

namespace kv {
namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
} // namespace

double dateTimeToDays(const QDateTime &dt)
{
    const double days = static_cast<double>(kEpoch.daysTo(dt.date()));
    const double frac = dt.time().msecsSinceStartOfDay() / kMsPerDay;
    // Before the epoch the fraction still counts forward from midnight but the
    // stored sign covers both parts (-1.25 is 1899-12-29 06:00).
    return days >= 0 ? days + frac : days - frac;
}

QDateTime daysToDateTime(double days)
{
    const double whole = std::trunc(days);
    const double frac = std::fabs(days - whole);
    const QDate date = kEpoch.addDays(static_cast<qint64>(whole));
    const auto ms = static_cast<int>(std::llround(frac * kMsPerDay));
    return QDateTime(date, QTime(0, 0).addMSecs(ms));
}

void nameLocalTimeZone()
{
    if (!qEnvironmentVariableIsSet("TZ") && QFile::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
}

} // namespace kv
