#pragma once
// Creates the well database model for a model-type name.
#include "ekGeoMardoc.h"

#include <memory>

namespace mardoc {

class TekGeoWellFactory
{
public:
    // "Access" gives the Qt SQL model; any other type tells the user and gives nil.
    std::shared_ptr<IGeoWellDBInterface> CreateWellDBModel(const QString &AModelType);
};

} // namespace mardoc
