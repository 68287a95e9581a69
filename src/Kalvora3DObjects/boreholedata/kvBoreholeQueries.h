#pragma once
// Running the statements of the borehole datasets on their sources.
#include "kvSqlConnection.h"

#include <QStringList>

#include <memory>

class TekKvSource;

// Opens the lines of a statement on a read-only query of ASource (names and
// condition texts of project files are in them), as one line for the cloud
// data service, with AParams bound. Null for no lines; ESourceError when the
// source gives no query. AForwardOnly opens it unidirectional, and
// AFirstStepAhead lets a streamed read take its first step on its thread
// (see TSqlQuery).
std::unique_ptr<TSqlQuery> OpenSourceLines(TekKvSource *ASource, const QStringList &ASQL, const TSqlParams &AParams,
                                           bool AForwardOnly = false, bool AFirstStepAhead = false);
