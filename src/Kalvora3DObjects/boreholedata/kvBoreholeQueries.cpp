/*
 * Turns statement lines and parameters into an open query; text, parameters and cursor options
 * must all be set before Open.
 */
#include "kvBoreholeQueries.h"

#include "kvSQLDialects.h"
#include "kvSource.h"
#include "kvSourceADO.h"

std::unique_ptr<TSqlQuery> OpenSourceLines(TekKvSource *ASource, const QStringList &ASQL, const TSqlParams &AParams,
                                           bool AForwardOnly, bool AFirstStepAhead)
{
    if (ASQL.isEmpty())
        return nullptr;
    std::unique_ptr<TSqlQuery> q;
    QStringList *lines = nullptr;
    // A database source that gets no query here still supplies its own below.
    if (!GetSourceQuery(ASource, q, lines, true)) {
        auto *db = dynamic_cast<TekKvSourceDatabase *>(ASource);
        q = db ? db->GetQuery() : nullptr;
    }
    if (!q)
        throw ESourceError(QStringLiteral("Source not open: ") + ASource->SourceName());
    using ST = TekKvSourceType;
    const ST t = ASource->GetSourceType();
    // These types get a single line: "SELECT" and "X" become "SELECT X".
    if (t == ST::stNbAccess || t == ST::stNbFirebird || t == ST::stNbMSSQL || t == ST::stNbOracle
        || t == ST::stNbPostGreSQL)
        q->SQL() << ASQL.join(QLatin1Char(' '));
    else
        q->SQL() = ASQL;
    for (const auto &p : AParams)
        q->Params().push_back(p);
    q->SetUnidirectional(AForwardOnly);
    // Stepping ahead counts only together with a forward-only read.
    q->SetFirstStepAhead(AForwardOnly && AFirstStepAhead);
    q->Open();
    return q;
}
